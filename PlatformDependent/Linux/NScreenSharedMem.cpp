#include "PlatformDependent/Linux/NScreenSharedMem.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <mutex>

#include "Runtime/Utilities/LogAssert.h"

static_assert(sizeof(pthread_mutex_t) <= sizeof(NScreenHeader::mutex), "the mutex fits its field");
// The client takes the owner's mutex through its lock word alone: glibc's
// pthread_mutex_t begins with it (a robust mutex holds its owner's thread ID
// there, with FUTEX_WAITERS and FUTEX_OWNER_DIED as the kernel defines them).
static_assert(offsetof(pthread_mutex_t, __data.__lock) == 0, "the lock word begins the mutex");

namespace
{
pthread_mutex_t* MutexOf(NScreenHeader* header)
{
    return reinterpret_cast<pthread_mutex_t*>(header->mutex);
}

uint32_t* LockWordOf(NScreenHeader* header)
{
    return reinterpret_cast<uint32_t*>(header->mutex);
}

const long long kLockSliceNanoseconds = 10000000LL;

long Futex(uint32_t* word, int operation, uint32_t value, const timespec* timeout)
{
    // Shared futexes (no FUTEX_PRIVATE_FLAG): the other process waits on the same word.
    return syscall(SYS_futex, word, operation, value, timeout, nullptr, 0);
}

// ---------------------------------------------------------------------------
// Mappings that a shrink of their object must not turn into a crash: a
// SIGBUS inside one puts a private zero page over the faulting page, marks
// the mapping cut, and the access goes on; any other SIGBUS goes to the
// handler that was there before.

struct GuardedRange
{
    std::atomic<uintptr_t> start{0};
    std::atomic<uintptr_t> end{0};
    std::atomic<int> cut{0};
};
const int kGuardedRangeCount = 8;
GuardedRange s_GuardedRanges[kGuardedRangeCount];
struct sigaction s_PreviousBusAction;
std::once_flag s_BusHandlerInstalled;

void OnBusError(int signal, siginfo_t* info, void* context)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
    for (GuardedRange& range : s_GuardedRanges)
    {
        const uintptr_t start = range.start.load(std::memory_order_acquire);
        if (start == 0 || address < start || address >= range.end.load(std::memory_order_acquire))
            continue;
        const uintptr_t page = address & ~(static_cast<uintptr_t>(sysconf(_SC_PAGESIZE)) - 1);
        if (mmap(reinterpret_cast<void*>(page), static_cast<size_t>(sysconf(_SC_PAGESIZE)), PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED)
            break;
        range.cut.store(1, std::memory_order_release);
        return;
    }
    if ((s_PreviousBusAction.sa_flags & SA_SIGINFO) != 0 && s_PreviousBusAction.sa_sigaction != nullptr)
    {
        s_PreviousBusAction.sa_sigaction(signal, info, context);
        return;
    }
    if (s_PreviousBusAction.sa_handler != SIG_DFL && s_PreviousBusAction.sa_handler != SIG_IGN)
    {
        s_PreviousBusAction.sa_handler(signal);
        return;
    }
    // The default: the fault repeats on return and ends the process.
    ::signal(SIGBUS, SIG_DFL);
}

void InstallBusHandler()
{
    struct sigaction action = {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &s_PreviousBusAction);
}

GuardedRange* GuardRange(void* base, size_t length)
{
    std::call_once(s_BusHandlerInstalled, InstallBusHandler);
    for (GuardedRange& range : s_GuardedRanges)
    {
        uintptr_t expected = 0;
        if (range.start.load() != 0)
            continue;
        range.cut.store(0);
        range.end.store(reinterpret_cast<uintptr_t>(base) + length, std::memory_order_release);
        if (range.start.compare_exchange_strong(expected, reinterpret_cast<uintptr_t>(base)))
            return &range;
    }
    return nullptr;
}

void ReleaseRange(GuardedRange* range)
{
    if (range == nullptr)
        return;
    range->start.store(0, std::memory_order_release);
    range->end.store(0, std::memory_order_release);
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
    m_Fd = shm_open(m_Name.c_str(), flags | O_CLOEXEC, 0600);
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
    else if (!HasFullSize())
    {
        // Only the owner sizes the block: a client maps no more than exists.
        struct stat status = {};
        fstat(m_Fd, &status);
        printf_console("NScreenSharedMem: Shared memory %s is too small: %lld bytes, %zu needed\n", m_Name.c_str(),
                       static_cast<long long>(status.st_size), m_Size);
        Close();
        return false;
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
    // The owner may shrink the object under a client's mapping at any time.
    if (!m_Owner)
        m_Guard = GuardRange(base, m_Size);
    if (m_Owner)
        InitializeMutex();
    return true;
}

bool NScreenSharedMem::HasFullSize() const
{
    struct stat status = {};
    return m_Fd >= 0 && fstat(m_Fd, &status) == 0 && status.st_size >= 0 && static_cast<unsigned long long>(status.st_size) >= m_Size;
}

bool NScreenSharedMem::WasCut() const
{
    return m_Guard != nullptr && static_cast<GuardedRange*>(m_Guard)->cut.load(std::memory_order_acquire) != 0;
}

bool NScreenSharedMem::IsUsable() const
{
    return m_Header != nullptr && !WasCut() && HasFullSize();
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
    if (!IsUsable() || !IsMutexReady())
        return false;
    if (m_Owner)
    {
        // The owner's own mutex (tests and tools): the pthread calls.
        timespec deadline;
        clock_gettime(CLOCK_REALTIME, &deadline);
        deadline.tv_nsec += static_cast<long>(kLockWaitMilliseconds) * 1000000L;
        deadline.tv_sec += deadline.tv_nsec / 1000000000L;
        deadline.tv_nsec %= 1000000000L;
        const int result = pthread_mutex_timedlock(MutexOf(m_Header), &deadline);
        if (result == EOWNERDEAD)
            pthread_mutex_consistent(MutexOf(m_Header));
        return result == 0 || result == EOWNERDEAD;
    }
    // A client never hands the peer's mutex to the pthread calls: they read
    // and write where the mutex's list words point (the robust list), and the
    // peer can write any value there. The client takes the lock word alone,
    // the way the owner's robust mutex does: its thread ID stored into a
    // free word, a wait on the word while another holds it. Every value the
    // peer may leave there only makes the wait end unsuccessfully.
    uint32_t* word = LockWordOf(m_Header);
    const uint32_t self = static_cast<uint32_t>(syscall(SYS_gettid)) & FUTEX_TID_MASK;
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    const long long deadline = start.tv_sec * 1000000000LL + start.tv_nsec + kLockWaitMilliseconds * 1000000LL;
    uint32_t waiters = 0;
    for (;;)
    {
        uint32_t value = __atomic_load_n(word, __ATOMIC_ACQUIRE);
        if ((value & FUTEX_TID_MASK) == 0)
        {
            // Free, or its holder died (the kernel cleared the ID and set
            // FUTEX_OWNER_DIED): every field is checked before use anyway.
            const uint32_t taken = self | waiters | (value & FUTEX_WAITERS);
            if (__atomic_compare_exchange_n(word, &value, taken, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED))
            {
                m_LockValue = taken;
                return true;
            }
            continue;
        }
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long left = deadline - (now.tv_sec * 1000000000LL + now.tv_nsec);
        if (left <= 0)
            return false;
        if ((value & FUTEX_WAITERS) == 0 &&
            !__atomic_compare_exchange_n(word, &value, value | FUTEX_WAITERS, false, __ATOMIC_RELAXED, __ATOMIC_RELAXED))
            continue;
        waiters = FUTEX_WAITERS;
        // In slices: a peer that frees the word without a wake-up is seen soon.
        const long long slice = left < kLockSliceNanoseconds ? left : kLockSliceNanoseconds;
        const timespec timeout = {static_cast<time_t>(slice / 1000000000LL), static_cast<long>(slice % 1000000000LL)};
        Futex(word, FUTEX_WAIT, value | FUTEX_WAITERS, &timeout);
        if (!IsUsable())
            return false;
    }
}

void NScreenSharedMem::Unlock()
{
    if (m_Header == nullptr)
        return;
    if (m_Owner)
    {
        pthread_mutex_unlock(MutexOf(m_Header));
        return;
    }
    uint32_t* word = LockWordOf(m_Header);
    const uint32_t self = m_LockValue & FUTEX_TID_MASK;
    m_LockValue = 0;
    uint32_t value = __atomic_load_n(word, __ATOMIC_RELAXED);
    // Released only while it still holds this thread's ID: a word the peer
    // overwrote meanwhile is the peer's.
    while ((value & FUTEX_TID_MASK) == self)
    {
        if (__atomic_compare_exchange_n(word, &value, 0u, false, __ATOMIC_RELEASE, __ATOMIC_RELAXED))
        {
            if ((value & FUTEX_WAITERS) != 0)
                Futex(word, FUTEX_WAKE, 1, nullptr);
            return;
        }
    }
}

void NScreenSharedMem::Close()
{
    if (m_Header != nullptr)
    {
        if (m_Owner)
            ShutdownMutex();
        munmap(m_Header, m_Size);
        ReleaseRange(static_cast<GuardedRange*>(m_Guard));
        m_Guard = nullptr;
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
