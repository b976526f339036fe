#include "Runtime/Threads/Mutex.h"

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
    m_Mutex.Lock();
    m_Mutex.Unlock();
}
