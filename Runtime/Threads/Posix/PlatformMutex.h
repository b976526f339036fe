// The POSIX side of Mutex: a recursive pthread mutex. Statically initialised,
// so that global mutexes work before and during static construction.
#pragma once

#include <pthread.h>

class PlatformMutex
{
public:
    constexpr PlatformMutex() : m_Mutex(PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP) {}
    ~PlatformMutex() { pthread_mutex_destroy(&m_Mutex); }
    PlatformMutex(const PlatformMutex&) = delete;
    PlatformMutex& operator=(const PlatformMutex&) = delete;

    void Lock() { pthread_mutex_lock(&m_Mutex); }
    void Unlock() { pthread_mutex_unlock(&m_Mutex); }
    bool TryLock() { return pthread_mutex_trylock(&m_Mutex) == 0; }

private:
    pthread_mutex_t m_Mutex;
};
