// Counting semaphore over a POSIX semaphore. Starts at 0 after Create, so the
// first wait blocks until a signal; signals given before a wait are kept.
#pragma once

#include <semaphore.h>

class PlatformSemaphore
{
public:
    PlatformSemaphore() = default;
    PlatformSemaphore(const PlatformSemaphore&) = delete;
    PlatformSemaphore& operator=(const PlatformSemaphore&) = delete;

    void Create();
    // Only for a semaphore no thread waits on.
    void Destroy();
    void Signal();
    void WaitForSignal();
    // Takes a signal already given, without blocking; false when there is none.
    bool TryWait();
    // Back to 0: pending signals are dropped (another thread may signal
    // meanwhile). Not while a thread waits.
    void Reset();

private:
    sem_t m_Semaphore;
    bool m_Created = false;
};
