#include "PlatformDependent/Linux/Foundation/PlatformSemaphore.h"

#include <cerrno>

#include "Runtime/Threads/BlockingWait.h"

void PlatformSemaphore::Create()
{
    if (m_Created)
        Destroy();
    m_Created = sem_init(&m_Semaphore, 0, 0) == 0;
}

void PlatformSemaphore::Destroy()
{
    if (!m_Created)
        return;
    sem_destroy(&m_Semaphore);
    m_Created = false;
}

void PlatformSemaphore::Signal()
{
    if (m_Created)
        sem_post(&m_Semaphore);
}

void PlatformSemaphore::WaitForSignal()
{
    if (!m_Created)
        return;
    // A signal already given is taken at once; otherwise the wait blocks.
    int taken;
    while ((taken = sem_trywait(&m_Semaphore)) != 0 && errno == EINTR)
    {
    }
    if (taken == 0)
        return;
    RunBlockingWait(
        [](void* semaphore)
        {
            while (sem_wait(static_cast<sem_t*>(semaphore)) != 0 && errno == EINTR)
            {
            }
        },
        &m_Semaphore);
}

bool PlatformSemaphore::TryWait()
{
    if (!m_Created)
        return false;
    int taken;
    while ((taken = sem_trywait(&m_Semaphore)) != 0 && errno == EINTR)
    {
    }
    return taken == 0;
}

void PlatformSemaphore::Reset()
{
    // The pending signals are taken rather than the semaphore made anew: a
    // thread may be signalling it at this moment (a stream's other side),
    // and a semaphore destroyed under a post is undefined.
    if (!m_Created)
    {
        Create();
        return;
    }
    while (TryWait())
    {
    }
}
