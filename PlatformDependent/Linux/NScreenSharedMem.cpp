#include "PlatformDependent/Linux/NScreenSharedMem.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "Runtime/Utilities/LogAssert.h"

static_assert(sizeof(pthread_mutex_t) <= sizeof(NScreenHeader::mutex), "the mutex fits its field");

namespace
{
pthread_mutex_t* MutexOf(NScreenHeader* header)
{
    return reinterpret_cast<pthread_mutex_t*>(header->mutex);
}
} // namespace

NScreenSharedMem::NScreenSharedMem(int pixelCapacity, bool owner, const std::string& name)
    : m_PixelCapacity(pixelCapacity > 0 ? static_cast<size_t>(pixelCapacity) : 0), m_Size(m_PixelCapacity + kNScreenHeaderSize),
      m_Name(name), m_Owner(owner)
{
}

NScreenSharedMem::~NScreenSharedMem()
{
    Close();
}

bool NScreenSharedMem::Init()
{
    m_Name = "/" + m_Name;
    const int flags = m_Owner ? (O_RDWR | O_CREAT) : O_RDWR;
    m_Fd = shm_open(m_Name.c_str(), flags, 0600);
    if (m_Fd < 0)
    {
        printf_console("NScreenSharedMem: Unable to open shared memory: %d, errno: %s\n", m_Fd, strerror(errno));
        m_Fd = -1;
        return false;
    }
    if (m_Owner)
    {
        if (ftruncate(m_Fd, static_cast<off_t>(m_Size)) != 0)
        {
            printf_console("NScreenSharedMem: Unable to size shared memory: %d, errno: %s\n", m_Fd, strerror(errno));
            Close();
            return false;
        }
    }
    else
    {
        // Only the owner sizes the block: a client maps no more than exists.
        struct stat status = {};
        if (fstat(m_Fd, &status) != 0 || status.st_size < 0 || static_cast<unsigned long long>(status.st_size) < m_Size)
        {
            printf_console("NScreenSharedMem: Shared memory %s is too small: %lld bytes, %zu needed\n", m_Name.c_str(),
                           static_cast<long long>(status.st_size), m_Size);
            Close();
            return false;
        }
    }
    void* base = mmap(nullptr, m_Size, PROT_READ | PROT_WRITE, MAP_SHARED, m_Fd, 0);
    if (base == MAP_FAILED)
    {
        printf_console("NScreenSharedMem: Unable to map shared memory: %d, errno: %s\n", m_Fd, strerror(errno));
        Close();
        return false;
    }
    m_Header = static_cast<NScreenHeader*>(base);
    m_Data = static_cast<unsigned char*>(base) + kNScreenHeaderSize;
    if (m_Owner)
        InitializeMutex();
    return true;
}

void NScreenSharedMem::InitializeMutex()
{
    if (!m_Owner || m_Header == nullptr)
        return;
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(MutexOf(m_Header), &attributes);
    pthread_mutexattr_destroy(&attributes);
    __atomic_store_n(&m_Header->mutexReady, static_cast<uint32_t>(kNScreenMutexReady), __ATOMIC_RELEASE);
}

void NScreenSharedMem::ShutdownMutex()
{
    if (!m_Owner || m_Header == nullptr || !IsMutexReady())
        return;
    __atomic_store_n(&m_Header->mutexReady, 0u, __ATOMIC_RELEASE);
    pthread_mutex_destroy(MutexOf(m_Header));
}

bool NScreenSharedMem::IsMutexReady() const
{
    return m_Header != nullptr && __atomic_load_n(&m_Header->mutexReady, __ATOMIC_ACQUIRE) == kNScreenMutexReady;
}

bool NScreenSharedMem::Lock()
{
    if (!IsMutexReady())
        return false;
    timespec deadline;
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_nsec += static_cast<long>(kLockWaitMilliseconds) * 1000000L;
    deadline.tv_sec += deadline.tv_nsec / 1000000000L;
    deadline.tv_nsec %= 1000000000L;
    const int result = pthread_mutex_timedlock(MutexOf(m_Header), &deadline);
    if (result == 0)
        return true;
    if (result == EOWNERDEAD)
    {
        // The other process died holding the lock: the block's fields are
        // plain values, every one of which is checked before use.
        pthread_mutex_consistent(MutexOf(m_Header));
        return true;
    }
    return false;
}

void NScreenSharedMem::Unlock()
{
    if (m_Header != nullptr)
        pthread_mutex_unlock(MutexOf(m_Header));
}

void NScreenSharedMem::Close()
{
    if (m_Header != nullptr)
    {
        if (m_Owner)
            ShutdownMutex();
        munmap(m_Header, m_Size);
        m_Header = nullptr;
        m_Data = nullptr;
    }
    if (m_Fd >= 0)
    {
        close(m_Fd);
        m_Fd = -1;
        if (m_Owner)
            shm_unlink(m_Name.c_str());
    }
}
