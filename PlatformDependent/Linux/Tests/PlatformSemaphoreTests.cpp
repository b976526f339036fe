/*
 * Checks a counting semaphore and two processor counts against what the kernel and a second thread
 * show. In the semaphore tests a waiter thread blocks, is seen to stay blocked for a short while,
 * and is then signalled and joined. The processor tests compare with the affinity mask from
 * sched_getaffinity and narrow that mask only inside a short-lived thread, so the main thread
 * keeps its own.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <sched.h>
#include <thread>

#include "PlatformDependent/Linux/Foundation/PlatformSemaphore.h"
#include "PlatformDependent/Linux/Foundation/SystemInfo.h"

TEST(PlatformSemaphore, SignalsAreCountedAndWaitsBlockUntilSignalled)
{
    PlatformSemaphore semaphore;
    semaphore.Create();
    // Signals given before the waits are kept.
    semaphore.Signal();
    semaphore.Signal();
    semaphore.WaitForSignal();
    semaphore.WaitForSignal();

    std::atomic<int> woken{0};
    std::thread waiter(
        [&]
        {
            semaphore.WaitForSignal();
            woken = 1;
        });
    // Gives the waiter time to get past a wait that returns too early. A waiter that starts late
    // can only hide such an error, it cannot make the test fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(woken.load(), 0);
    semaphore.Signal();
    waiter.join();
    EXPECT_EQ(woken.load(), 1);
    semaphore.Destroy();
    // Destroying a semaphore that is already destroyed has to be accepted.
    semaphore.Destroy();
}

TEST(PlatformSemaphore, ResetDropsPendingSignals)
{
    PlatformSemaphore semaphore;
    semaphore.Create();
    semaphore.Signal();
    semaphore.Signal();
    semaphore.Reset();
    std::atomic<int> woken{0};
    std::thread waiter(
        [&]
        {
            semaphore.WaitForSignal();
            woken = 1;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(woken.load(), 0);
    // Both earlier signals are gone, so this one lets the waiter finish; without it join() would
    // hang.
    semaphore.Signal();
    waiter.join();
    EXPECT_EQ(woken.load(), 1);
    semaphore.Destroy();
}

TEST(SystemInfo, CoresAreTheProcessorsThisProcessMayUse)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof(set), &set), 0);
    EXPECT_EQ(systeminfo::GetNumberOfCores(), CPU_COUNT(&set));

    // A narrower mask is seen at once.
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    {
        if (CPU_ISSET(cpu, &set))
        {
            CPU_SET(cpu, &one);
            break;
        }
    }
    int cores = 0;
    std::thread narrowed(
        [&]
        {
            // Pid 0 means the calling thread, so the mask is narrowed for this thread alone.
            sched_setaffinity(0, sizeof(one), &one);
            cores = systeminfo::GetNumberOfCores();
        });
    narrowed.join();
    EXPECT_EQ(cores, 1);
}

TEST(SystemInfo, WorkerProcessorCountIsTheFirstMaskKept)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof(set), &set), 0);
    // Has to run before the narrowing below, because the count of the first call is the one kept.
    const int first = systeminfo::GetWorkerProcessorCount();
    EXPECT_EQ(first, CPU_COUNT(&set));

    // A thread narrowed to one processor afterwards still gets the first count.
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set))
        {
            CPU_SET(cpu, &one);
            break;
        }
    int later = 0, cores = 0;
    std::thread narrowed(
        [&]
        {
            sched_setaffinity(0, sizeof(one), &one);
            cores = systeminfo::GetNumberOfCores();
            later = systeminfo::GetWorkerProcessorCount();
        });
    narrowed.join();
    EXPECT_EQ(cores, 1);
    EXPECT_EQ(later, first);
}
