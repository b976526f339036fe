/*
 * Keeps the uncontended path in the header: only a failed first try reaches the blocking-wait
 * runner, and waiting for release is itself a full lock and unlock.
 */
#include "Runtime/Threads/Mutex.h"

#include "Runtime/Threads/BlockingWait.h"

void Mutex::LockContended()
{
    RunBlockingWait([](void* mutex) { static_cast<PlatformMutex*>(mutex)->Lock(); }, &m_Mutex);
}

bool Mutex::IsLocked()
{
    if (m_Mutex.TryLock())
    {
        m_Mutex.Unlock();
        return false;
    }
    return true;
}

void Mutex::BlockUntilUnlocked()
{
    Lock();
    m_Mutex.Unlock();
}
