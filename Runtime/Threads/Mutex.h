// Recursive mutex: the thread that holds it may lock it again and must unlock
// it as often. A contended lock waits as a blocking wait (BlockingWait.h).
#pragma once

#include "Runtime/Threads/Posix/PlatformMutex.h"

class Mutex
{
public:
    constexpr Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock()
    {
        if (!m_Mutex.TryLock())
            LockContended();
    }
    void Unlock() { m_Mutex.Unlock(); }
    bool TryLock() { return m_Mutex.TryLock(); }

    // True when another thread holds the lock (the holder itself gets false,
    // as its recursive try succeeds).
    bool IsLocked();
    // Returns once any current holder has let go.
    void BlockUntilUnlocked();

    class AutoLock
    {
    public:
        explicit AutoLock(Mutex& m) : m_Mutex(m) { m_Mutex.Lock(); }
        ~AutoLock() { m_Mutex.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        Mutex& m_Mutex;
    };

private:
    void LockContended();

    PlatformMutex m_Mutex;
};
