// Engine threads. A Thread runs one entry function on its own platform thread,
// with the thread's memory state (temporary stack) set up around it.
#pragma once

#include <atomic>
#include <cstdint>
#include <pthread.h>

#include "Runtime/Threads/Posix/PlatformThread.h"

typedef pthread_t ThreadId;

class Thread
{
public:
    typedef void* (*EntryPoint)(void* userData);

    Thread() = default;
    // Waits for a thread that is still running (after asking it to quit):
    // the platform thread reads this object until it ends.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    void Run(EntryPoint entry, void* userData, uint32_t stackSize = 0, int processor = -1);
    bool IsRunning() const { return m_Running.load(std::memory_order_seq_cst); }
    void WaitForExit(bool signalQuit = false);
    void SignalQuit() { m_ShouldQuit.store(true, std::memory_order_seq_cst); }
    bool IsQuitSignaled() const { return m_ShouldQuit.load(std::memory_order_seq_cst); }

    void SetPriority(ThreadPriority priority);
    ThreadPriority GetPriority() const { return m_Priority; }
    // The name is not copied; it must outlive the thread.
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }
    const PlatformThread& GetPlatformThread() const { return m_Thread; }

    static void Sleep(double seconds);
    // Offers the processor to another ready thread; returns at once when
    // none is waiting for it.
    static void YieldProcessor();
    static void SetCurrentThreadProcessor(int processor);
    static double GetThreadRunningTime(ThreadId thread);

    static ThreadId mainThreadId;
    static ThreadId GetCurrentThreadID() { return pthread_self(); }
    static bool EqualsCurrentThreadID(ThreadId id) { return pthread_equal(id, pthread_self()) != 0; }
    static bool CurrentThreadIsMainThread() { return EqualsCurrentThreadID(mainThreadId); }
    // Whether the calling thread was started by a Thread (a thread of the
    // engine's own, whose waits are blocking waits) rather than by a library.
    static bool CurrentThreadIsEngineThread();

private:
    friend class PlatformThread;
    static void* RunThreadWrapper(void* thread);

    PlatformThread m_Thread;
    void* m_UserData = nullptr;
    EntryPoint m_EntryPoint = nullptr;
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_ShouldQuit{false};
    ThreadPriority m_Priority = kNormalPriority;
    const char* m_Name = nullptr;
};
