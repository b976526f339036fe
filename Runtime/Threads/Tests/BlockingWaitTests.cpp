// Which waits go through the blocking-wait runner: those that block on
// another thread, not those that need none.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "PlatformDependent/Linux/Foundation/PlatformSemaphore.h"
#include "Runtime/Threads/BlockingWait.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// The waits the calling thread ran through the runner.
thread_local int t_RunnerWaits = 0;
// Set when any thread enters the runner.
std::atomic<bool> s_RunnerEntered{false};

void CountingRunner(BlockingWaitFunction* wait, void* userData)
{
    ++t_RunnerWaits;
    s_RunnerEntered = true;
    wait(userData);
}

// Until another thread waits in the runner (bounded, so that a wait that
// never comes fails the test instead of hanging it).
void AwaitRunnerEntered()
{
    for (int waited = 0; waited < 10000 && !s_RunnerEntered.load(); ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

class BlockingWaitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        t_RunnerWaits = 0;
        s_RunnerEntered = false;
        SetBlockingWaitRunner(CountingRunner);
    }
    void TearDown() override { SetBlockingWaitRunner(nullptr); }
};

void* EndAtOnce(void*)
{
    return nullptr;
}
} // namespace

TEST_F(BlockingWaitTest, ContendedLockWaitsThroughTheRunner)
{
    Mutex mutex;
    mutex.Lock();
    mutex.Lock(); // the holder's own lock does not wait
    mutex.Unlock();
    mutex.Unlock();
    EXPECT_EQ(0, t_RunnerWaits);

    std::atomic<bool> held{false};
    std::thread holder(
        [&]
        {
            Mutex::AutoLock lock(mutex);
            held = true;
            AwaitRunnerEntered();
        });
    while (!held.load())
        std::this_thread::yield();
    mutex.Lock();
    EXPECT_EQ(1, t_RunnerWaits);
    EXPECT_FALSE(mutex.IsLocked()); // held by this thread once the wait returned
    mutex.Unlock();
    holder.join();
}

TEST_F(BlockingWaitTest, SemaphoreWaitsThroughTheRunnerOnlyWithoutASignal)
{
    PlatformSemaphore semaphore;
    semaphore.Create();
    semaphore.Signal();
    semaphore.WaitForSignal();
    EXPECT_EQ(0, t_RunnerWaits);

    std::thread signaller(
        [&]
        {
            AwaitRunnerEntered();
            semaphore.Signal();
        });
    semaphore.WaitForSignal();
    EXPECT_EQ(1, t_RunnerWaits);
    signaller.join();
    semaphore.Destroy();
}

TEST_F(BlockingWaitTest, SleepAndJoinWaitThroughTheRunner)
{
    Thread::Sleep(0.0);
    EXPECT_EQ(0, t_RunnerWaits);
    Thread::Sleep(0.001);
    EXPECT_EQ(1, t_RunnerWaits);

    Thread thread;
    thread.Run(EndAtOnce, nullptr);
    thread.WaitForExit();
    EXPECT_EQ(2, t_RunnerWaits);
}

TEST(BlockingWait, WithoutARunnerTheWaitRunsDirectly)
{
    SetBlockingWaitRunner(nullptr);
    int ran = 0;
    RunBlockingWait([](void* count) { ++*static_cast<int*>(count); }, &ran);
    EXPECT_EQ(1, ran);
}

// A semaphore reset by its waiting side while the other side signals it (a
// stream's reader and writer): the reset only drops the signals pending, so
// the signaller never posts to a semaphore being made anew. Run under
// ThreadSanitizer with the threading tests.
TEST(PlatformSemaphoreReset, AResetWhileAnotherThreadSignalsDropsOnlyPendingSignals)
{
    PlatformSemaphore semaphore;
    semaphore.Create();
    std::atomic<bool> done{false};
    std::thread signaller(
        [&]
        {
            for (int i = 0; i < 20000; ++i)
                semaphore.Signal();
            done = true;
        });
    while (!done.load())
        semaphore.Reset();
    signaller.join();
    semaphore.Reset();
    EXPECT_FALSE(semaphore.TryWait());
    semaphore.Signal();
    EXPECT_TRUE(semaphore.TryWait());
    semaphore.Destroy();
}
