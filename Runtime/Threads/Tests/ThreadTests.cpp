/*
 * Runs Thread against real platform threads to check start parameters, quitting, joining, reuse,
 * priorities, CPU time and main-thread identity. Entry functions get a pointer to a local object
 * of the test and report through it, so that object has to outlive the thread. Plain results are
 * read after WaitForExit, whose join makes the thread's writes visible; counters and flags polled
 * while a thread runs are atomic.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <pthread.h>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadHelper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Testing/LogCapture.h"

namespace
{
struct Observed
{
    size_t stackSize = 0;
    char name[32] = {};
    bool hasTempStack = false;
    int affinityTag = 0;
};

// Has to run on the thread under test, because the name, temporary allocator and affinity tag are
// looked up for the caller. If the attributes cannot be read, stackSize stays 0 and the lower
// bound check fails.
void* Observe(void* data)
{
    Observed* observed = static_cast<Observed*>(data);
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0)
    {
        pthread_attr_getstacksize(&attr, &observed->stackSize);
        pthread_attr_destroy(&attr);
    }
    pthread_getname_np(pthread_self(), observed->name, sizeof(observed->name));
    TLSAllocator<StackAllocator>* temp = GetMemoryManager().GetTempAllocator();
    observed->hasTempStack = temp && temp->GetCurrentAllocator() != nullptr;
    observed->affinityTag = ThreadHelper::GetCurrentThreadAffinityTag();
    return nullptr;
}

// Takes the Thread itself as user data and ends only after SignalQuit, so joining it without a
// signal would block forever.
void* LoopUntilQuit(void* data)
{
    Thread* self = static_cast<Thread*>(data);
    while (!self->IsQuitSignaled())
        Thread::Sleep(0.0005);
    return nullptr;
}
} // namespace

TEST(Thread, RunsWithTheRequestedStackNameAndProcessor)
{
    Observed observed;
    Thread thread;
    thread.SetName("AVeryLongThreadNameIndeed");
    // 0x20000 is 131072 bytes, the 128 KiB checked below. Processor hints are kept as processor +
    // 1, so 3 is read back as tag 4.
    thread.Run(Observe, &observed, 0x20000, 3);
    thread.WaitForExit();
    // At least the size asked for (sanitizers add a little), far below the default.
    EXPECT_GE(observed.stackSize, 128u * 1024);
    EXPECT_LT(observed.stackSize, 256u * 1024);
    // The name has 25 characters; the system keeps 15 plus the terminator.
    EXPECT_STREQ(observed.name, "AVeryLongThread");
    EXPECT_EQ(observed.affinityTag, 4);
    EXPECT_FALSE(thread.IsRunning());
}

TEST(Thread, EngineThreadsGetATemporaryStack)
{
    // Set up only when absent, so the test works alone as well as after others in the same
    // process.
    if (GetMemoryManager().GetTempAllocator() == nullptr)
        MemoryManager::StaticInitialize();
    Observed observed;
    Thread thread;
    thread.Run(Observe, &observed);
    thread.WaitForExit();
    EXPECT_TRUE(observed.hasTempStack);
}

TEST(Thread, WaitForExitWaitsForTheQuitSignal)
{
    Thread thread;
    thread.Run(LoopUntilQuit, &thread);
    std::atomic<bool> returned{false};
    Thread waiter;
    struct Wait
    {
        Thread* thread;
        std::atomic<bool>* returned;
    } wait = {&thread, &returned};
    // WaitForExit blocks its caller, so a second thread makes the call and this one stays free to
    // check and then signal.
    waiter.Run(
        [](void* data) -> void*
        {
            Wait* w = static_cast<Wait*>(data);
            // Passing false leaves the quit flag alone; only the SignalQuit below can end the
            // wait.
            w->thread->WaitForExit(false);
            w->returned->store(true);
            return nullptr;
        },
        &wait);
    Thread::Sleep(0.02);
    EXPECT_FALSE(returned.load());
    EXPECT_TRUE(thread.IsRunning());
    thread.SignalQuit();
    // Once the waiter is joined, its WaitForExit on the first thread has returned, so both checks
    // below are settled.
    waiter.WaitForExit();
    EXPECT_TRUE(returned.load());
    EXPECT_FALSE(thread.IsRunning());
}

TEST(Thread, DestroyingARunningThreadWaitsForIt)
{
    std::atomic<int> state{0};
    {
        Thread thread;
        thread.Run(
            [](void* data) -> void*
            {
                std::atomic<int>* s = static_cast<std::atomic<int>*>(data);
                s->store(1);
                Thread::Sleep(0.05);
                s->store(2);
                return nullptr;
            },
            &state);
        // Leaving the scope before the function has started would prove little. From state 1 on,
        // the destructor meets a thread in its 50 ms sleep and must join it for the final value to
        // be 2.
        while (state.load() == 0)
            Thread::Sleep(0.0001);
    }
    EXPECT_EQ(state.load(), 2);
}

TEST(Thread, ObjectIsReusableAfterItsThreadEnded)
{
    Thread thread;
    std::atomic<int> runs{0};
    // Captures nothing, since only such a lambda converts to the plain function pointer Run takes.
    auto entry = [](void* data) -> void*
    {
        static_cast<std::atomic<int>*>(data)->fetch_add(1);
        return nullptr;
    };
    thread.Run(entry, &runs);
    // Polls instead of calling WaitForExit, so that the ended thread is still unjoined when Run is
    // called again.
    while (thread.IsRunning())
        Thread::Sleep(0.0001);
    thread.Run(entry, &runs); // joins the ended thread first
    thread.WaitForExit();
    EXPECT_EQ(runs.load(), 2);
}

#if !defined(ORVIK_THREAD_SANITIZER) // its pthread_join interceptor cannot take a join of the calling thread
TEST(Thread, JoiningItselfIsReported)
{
    LogCapture log;
    Thread thread;
    thread.SetName("SelfJoin");
    thread.Run(
        [](void* data) -> void*
        {
            Thread* self = static_cast<Thread*>(data);
            // The entry function can be running before the creating thread has stored the handle.
            while (!self->GetPlatformThread().HasHandle())
                Thread::Sleep(0.0001);
            self->WaitForExit();
            return nullptr;
        },
        &thread);
    while (thread.IsRunning())
        Thread::Sleep(0.0005);
    EXPECT_TRUE(log.Contains("***Thread 'SelfJoin' tried to join itself!***"));
    EXPECT_TRUE(log.Contains("Error joining threads: "));
}

#endif

TEST(Thread, PriorityMapping)
{
    struct Case
    {
        ThreadPriority priority;
        int expected;
    };
    // Below normal lies halfway between the lowest and the default: (15 + 31) / 2 = 23. The raw
    // value 3 is expected to give the lowest, 15.
    for (Case c : {Case{kLowPriority, 15}, Case{kBelowNormalPriority, 23}, Case{kNormalPriority, 31}, Case{kHighPriority, 47},
                   Case{static_cast<ThreadPriority>(3), 15}})
        EXPECT_EQ(ComputeThreadPriority(c.priority, 15, 47, 31), c.expected) << c.priority;

    Thread thread;
    // Before Run this only stores the priority; the second SetPriority below finds the thread
    // running and updates it directly.
    thread.SetPriority(kHighPriority);
    thread.Run(LoopUntilQuit, &thread);
    int policy = 0;
    sched_param param{};
    pthread_getschedparam(thread.GetPlatformThread().GetHandle(), &policy, &param);
    EXPECT_EQ(thread.GetPlatformThread().GetCurrentPriority(), sched_get_priority_max(policy));
    thread.SetPriority(kNormalPriority);
    EXPECT_EQ(thread.GetPlatformThread().GetCurrentPriority(), thread.GetPlatformThread().GetDefaultPriority());
    thread.WaitForExit(true);
}

TEST(Thread, SleepAndRunningTime)
{
    auto start = std::chrono::steady_clock::now();
    ThreadHelper::Sleep(0.0015);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::microseconds(1500));
    double before = Thread::GetThreadRunningTime(pthread_self());
    // volatile keeps the compiler from dropping the loop, which has to use up measurable CPU time.
    volatile double sink = 0;
    for (int i = 0; i < 2000000; ++i)
        sink = sink + i;
    EXPECT_GT(Thread::GetThreadRunningTime(pthread_self()), before);
}

TEST(Thread, MainThreadIdentity)
{
    EXPECT_TRUE(Thread::CurrentThreadIsMainThread());
    // Starts as true so that the test passes only if the other thread really wrote false.
    bool onOther = true;
    Thread thread;
    thread.Run(
        [](void* data) -> void*
        {
            *static_cast<bool*>(data) = Thread::CurrentThreadIsMainThread();
            return nullptr;
        },
        &onOther);
    thread.WaitForExit();
    EXPECT_FALSE(onOther);
}
