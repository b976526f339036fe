// The POSIX side of Thread: creation, join, priority bookkeeping.
#pragma once

#include <atomic>
#include <cstdint>
#include <pthread.h>

class Thread;

enum ThreadPriority
{
    kLowPriority = 0,
    kBelowNormalPriority = 1,
    kNormalPriority = 2,
    kHighPriority = 4,
};

// The scheduling value a priority maps to within a policy's range [min, max]
// for a thread whose default value is defaultValue.
int ComputeThreadPriority(ThreadPriority priority, int minValue, int maxValue, int defaultValue);

class PlatformThread
{
public:
    PlatformThread() = default;
    PlatformThread(const PlatformThread&) = delete;
    PlatformThread& operator=(const PlatformThread&) = delete;

    // Starts Thread::RunThreadWrapper(thread) on a new platform thread.
    bool Create(Thread* thread, uint32_t stackSize, int processor);
    // Priorities are computed and kept; this platform does not apply them.
    void UpdatePriority(const Thread* thread);
    // Runs on the new thread before its entry function.
    void Enter(const Thread* thread);
    void Exit(const Thread* thread, void* result);
    void Join(const Thread* thread);

    bool HasHandle() const { return m_HasHandle.load(std::memory_order_acquire); }
    pthread_t GetHandle() const { return m_Thread.load(std::memory_order_acquire); }
    int GetDefaultPriority() const { return m_DefaultPriority; }
    int GetCurrentPriority() const { return m_CurrentPriority; }
    int GetProcessor() const { return m_Processor; }

private:
    // Atomic: the thread itself may read them (a join of itself) while its
    // creator stores them.
    std::atomic<pthread_t> m_Thread{0};
    std::atomic<bool> m_HasHandle{false};
    int m_DefaultPriority = 0;
    int m_CurrentPriority = 0;
    int m_Processor = -1;
};
