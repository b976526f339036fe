/*
 * Wraps an unnamed POSIX semaphore, private to the process and starting at zero; signalling or
 * waiting without a created one does nothing.
 */
#include "PlatformDependent/Linux/PlatformSemaphore.h"

#include <cerrno>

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
    // A signal handler can interrupt the wait without any post.
    while (sem_wait(&m_Semaphore) != 0 && errno == EINTR)
    {
    }
}

void PlatformSemaphore::Reset()
{
    Destroy();
    Create();
}
