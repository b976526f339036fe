// The memory manager: label routing, owner search, custom allocators, totals,
// the out-of-memory report and the replaced global operator new/delete.
#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

#include "Runtime/Allocator/Internal/BucketAllocator.h"
#include "Runtime/Allocator/Internal/DualThreadAllocator.h"
#include "Runtime/Allocator/Internal/DynamicHeapAllocator.h"
#include "Runtime/Allocator/Internal/MemoryStatistics.h"
#include "Runtime/Allocator/Internal/PoolPageCache.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Allocator/Internal/ThreadsafeLinearAllocator.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

// Sanitizer builds serve every label from the system allocator so that the
// sanitizers see every block; the label tables are still built and kept.
#if defined(ORVIK_ALLOCATOR_PASSTHROUGH)
#define ORVIK_SYSTEM_ALLOCATIONS 1
#endif

namespace
{
// These are the concrete types built below. A DualAllocator is constructed from the shared bucket
// allocator, a main heap and a thread heap, and the routing code casts back to it for labels that
// carry kBucketsFirstFlag.
typedef DynamicHeapAllocator<LowLevelAllocator> HeapAllocator;
typedef DualThreadAllocator<HeapAllocator> DualAllocator;
typedef TLSAllocator<StackAllocator> TempAllocator;

// Rounds up to a multiple of 16, so objects packed one after another stay 16-byte aligned: 1 gives
// 16, 16 stays 16, 17 gives 32. The size sum below and GetPreallocatedMemory must round the same
// way, or the block would not match what is taken from it.
constexpr size_t Piece(size_t size)
{
    return (size + 15) & ~size_t(15);
}

// The manager, its mutex and the allocators it creates: the fallback heap and
// ten other heaps, the bucket allocator, five dual-thread allocators, the
// temporary and the job-temporary allocators.
constexpr size_t kStaticBlockSize = Piece(sizeof(MemoryManager)) + Piece(sizeof(Mutex)) + 11 * Piece(sizeof(HeapAllocator)) +
                                    Piece(sizeof(BucketAllocator)) + 5 * Piece(sizeof(DualAllocator)) + Piece(sizeof(TempAllocator)) +
                                    Piece(sizeof(ThreadsafeLinearAllocator));

// Static storage lets the manager and its allocators be built before any heap exists. Only the
// start is 64-byte aligned; later pieces are guaranteed no more than 16.
alignas(64) char s_StaticBlock[kStaticBlockSize];
// Offset of the first unused byte of the block. It only grows, as pieces are never handed back,
// and it is changed without a lock.
size_t s_StaticBlockUsed = 0;
// Null until the first use creates the manager. It is not cleared in ThreadCleanup, so late
// releases during shutdown still reach a manager object.
std::atomic<MemoryManager*> s_MemoryManager{nullptr};

const size_t kKiB = 1024;
const size_t kMiB = 1024 * 1024;
const size_t kOutOfMemoryReportSize = 30720;

// Gives a power of two of at least 16, which the routing code relies on when it compares with 16.
inline int NormalizeAlignment(int align)
{
    if (align < 1)
        align = 1;
    // Setting the low four bits and adding one rounds up to a multiple of 16: 1 gives 16, 17 gives
    // 32, 33 gives 48. The next step turns 48 into 64, since its highest bit is bit 5 and the
    // shift is 6.
    int normalized = ((align - 1) | 15) + 1;
    // Alignments are powers of two; round anything else up to one.
    if ((normalized & (normalized - 1)) != 0)
        normalized = 1 << (32 - __builtin_clz(static_cast<unsigned>(normalized)));
    return normalized;
}

// The slow half of GetMemoryManager. The function-local static makes concurrent first callers wait
// for one construction; each of them then stores the same pointer.
MemoryManager& CreateMemoryManager()
{
    static MemoryManager* created = []
    {
        // The labels are set up before the constructor runs, and placement new into the static
        // block keeps the manager from needing an operator new that would call back into this
        // function.
        CheckAtomic128LockFree();
        InitializeMemoryLabels();
        return new (GetPreallocatedMemory(sizeof(MemoryManager))) MemoryManager();
    }();
    // The release store pairs with the acquire loads, so a thread that sees the pointer also sees
    // the constructed manager.
    s_MemoryManager.store(created, std::memory_order_release);
    return *created;
}

#if ORVIK_SYSTEM_ALLOCATIONS
// Returns null on failure and leaves the report to the caller.
void* SystemAllocate(size_t size, int align)
{
    // malloc(0) may return null, which callers would take for a failure.
    if (size == 0)
        size = 1;
    size_t alignment = static_cast<size_t>(NormalizeAlignment(align));
    if (alignment <= 16)
        return std::malloc(size);
    void* p = nullptr;
    // posix_memalign wants a power of two that is a multiple of the pointer size, which the
    // normalised alignment is. It reports failure through its result, not through errno.
    if (posix_memalign(&p, alignment, size) != 0)
        return nullptr;
    return p;
}

// realloc does not keep alignments above 16, so those blocks are moved by hand. When the new block
// cannot be had, the old one is left valid.
void* SystemReallocate(void* ptr, size_t size, int align)
{
    size_t alignment = static_cast<size_t>(NormalizeAlignment(align));
    if (alignment <= 16)
        return std::realloc(ptr, size);
    void* q = SystemAllocate(size, align);
    if (q == nullptr)
        return nullptr;
    // The usable size may exceed what was asked for, but it is readable. Taking the smaller size
    // keeps both ends in bounds: 40 usable bytes grown to 100 copy 40, shrunk to 24 copy 24.
    size_t old = malloc_usable_size(ptr);
    std::memcpy(q, ptr, old < size ? old : size);
    std::free(ptr);
    return q;
}
#endif

size_t AppendFormat(char* buffer, size_t capacity, size_t used, const char* format, ...) __attribute__((format(printf, 4, 5)));
// Appends at offset used and returns the new text length without the terminator. The result stays
// below capacity as long as used did, so calls can be chained without checking for truncation.
size_t AppendFormat(char* buffer, size_t capacity, size_t used, const char* format, ...)
{
    // There is no room for even one character before the terminator, so the text stays as it is.
    if (used + 1 >= capacity)
        return used;
    va_list args;
    va_start(args, format);
    int written = std::vsnprintf(buffer + used, capacity - used, format, args);
    va_end(args);
    if (written < 0)
        return used;
    size_t total = used + static_cast<size_t>(written);
    // vsnprintf returns the length the full text would have had. With capacity 10, used 4 and 8
    // characters to add, the total of 12 is cut to 9, the index of the terminator.
    return total < capacity ? total : capacity - 1;
}
} // namespace

// Hands out the next piece of the static block. Pieces are never returned, so each allocator can
// be created only once per process, and kStaticBlockSize must grow with every allocator added to
// the manager.
void* GetPreallocatedMemory(size_t size)
{
    size = Piece(size);
    // The check comes before the offset moves. Running out is a mismatch between the size sum and
    // the objects created, so the program stops, with a message that needs no allocation.
    if (s_StaticBlockUsed + size > kStaticBlockSize)
    {
        std::fputs("The memory manager's static block is too small for its allocators.\n", stderr);
        std::abort();
    }
    void* p = s_StaticBlock + s_StaticBlockUsed;
    s_StaticBlockUsed += size;
    return p;
}

// May be called from any point of the program, including constructors of globals, because the
// first call creates the manager. After that it costs one atomic load.
MemoryManager& GetMemoryManager()
{
    MemoryManager* manager = s_MemoryManager.load(std::memory_order_acquire);
    if (__builtin_expect(manager != nullptr, 1))
        return *manager;
    return CreateMemoryManager();
}

// Builds the object in the static block with placement new. It must not be deleted; ThreadCleanup
// calls the destructors explicitly where they are to run.
template <class T, class... Args> T* MemoryManager::CreatePreallocated(Args&&... args)
{
    return new (GetPreallocatedMemory(sizeof(T))) T(std::forward<Args>(args)...);
}

// Leaves the manager usable but inactive: until InitializeMainThreadAllocators has run, each label
// is served by the fallback heap.
MemoryManager::MemoryManager()
    : m_NumAllocators(0), m_LogAllocations(false), m_IsInitializedMainThreadAllocators(false), m_IsActive(false),
      m_FrameTempAllocator(nullptr), m_BucketAllocator(nullptr), m_BucketMaxSize(0), m_InitialFallbackAllocator(nullptr),
      m_NextFreeCustomAllocatorIndex(0), m_LogAllocationsThreshold(0)
{
    for (int i = 0; i < kMaxAllocators; ++i)
    {
        m_Allocators[i] = nullptr;
        m_MainAllocators[i] = nullptr;
        m_ThreadAllocators[i] = nullptr;
    }
    m_CustomAllocatorMutex = CreatePreallocated<Mutex>();
    // This heap is not registered in m_Allocators, which is why the owner search asks it
    // separately. ThreadCleanup does not destroy it, so it can serve allocations after the others
    // are gone.
    m_InitialFallbackAllocator = CreatePreallocated<HeapAllocator>(static_cast<uint32_t>(1 * kMiB), 0, true, nullptr, "ALLOC_FALLBACK");
    // Free slots form a linked list inside the array: slot 0 holds 1, slot 1 holds 2, and the last
    // holds kMaxCustomAllocators, the end mark. A value up to kMaxCustomAllocators is thus a link,
    // a larger one an allocator's address.
    for (int i = 0; i < kMaxCustomAllocators; ++i)
        m_CustomAllocators[i] = static_cast<uintptr_t>(i + 1);
    for (int i = 0; i < kMemLabelCount; ++i)
    {
        m_AllocatorMap[i].alloc = m_InitialFallbackAllocator;
        m_AllocatorMap[i].flags = 0;
    }
}

BaseAllocator* MemoryManager::GetFallbackAllocator() const
{
    return m_InitialFallbackAllocator;
}

// The three arrays share one index. The heaps are null for an allocator that has none of its own;
// they are recorded so that ThreadCleanup can destroy them after the allocator built on them.
int MemoryManager::RegisterAllocator(BaseAllocator* allocator, BaseAllocator* mainHeap, BaseAllocator* threadHeap)
{
    int index = m_NumAllocators++;
    m_Allocators[index] = allocator;
    m_MainAllocators[index] = mainHeap;
    m_ThreadAllocators[index] = threadHeap;
    return index;
}

// Size 0 asks ThreadInitialize for its default stack size. On the main thread this call also
// creates the allocators.
void MemoryManager::StaticInitialize()
{
    GetMemoryManager().ThreadInitialize(0);
}

// Builds the real allocators and switches the labels over to them. m_IsActive stays false until
// the end, so allocations made meanwhile still go to the fallback heap and never see a half-filled
// label table.
void MemoryManager::InitializeMainThreadAllocators()
{
    if (m_IsInitializedMainThreadAllocators)
        return;

    // Created first because the dual-thread allocators below all take it. It is not registered, so
    // totals and cleanup handle it by name.
    m_BucketAllocator = CreatePreallocated<BucketAllocator>("ALLOC_BUCKET", 16, 8, 4 * kMiB, 1);

    HeapAllocator* defaultMain =
        CreatePreallocated<HeapAllocator>(static_cast<uint32_t>(4 * kMiB), 1024, false, nullptr, "ALLOC_DEFAULT_MAIN");
    HeapAllocator* defaultThread =
        CreatePreallocated<HeapAllocator>(static_cast<uint32_t>(1 * kMiB), 1024, true, nullptr, "ALLOC_DEFAULT_THREAD");
    defaultMain->EnableSizeClasses();
    defaultThread->EnableSizeClasses();
    DualAllocator* defaultAllocator = CreatePreallocated<DualAllocator>("ALLOC_DEFAULT", m_BucketAllocator, defaultMain, defaultThread);
    RegisterAllocator(defaultAllocator, defaultMain, defaultThread);
    // Every label gets the default allocator first, and the assignments after this replace it for
    // particular labels. Moved further down, this loop would undo them.
    for (int i = 0; i < kMemLabelCount; ++i)
        m_AllocatorMap[i].alloc = defaultAllocator;

    // The temporary allocator is kept out of the registered list too; cleanup, maintenance and
    // totals reach it through m_FrameTempAllocator.
    m_FrameTempAllocator = CreatePreallocated<TempAllocator>("ALLOC_TEMP_THREAD");
    m_AllocatorMap[kMemTempAllocId].alloc = m_FrameTempAllocator;

    ThreadsafeLinearAllocator* tempJob = CreatePreallocated<ThreadsafeLinearAllocator>(static_cast<int>(256 * kKiB), 64, "ALLOC_TEMP_JOB");
    RegisterAllocator(tempJob, nullptr, nullptr);
    m_AllocatorMap[kMemTempJobAllocId].alloc = tempJob;
    // On release these labels skip the ownership question put to other labels' allocators.
    // kMemTempOverflowId keeps the default allocator from the loop above and differs from its
    // neighbours only in this flag.
    m_AllocatorMap[kMemTempAllocId].flags |= kDirectReleaseFlag;
    m_AllocatorMap[kMemTempJobAllocId].flags |= kDirectReleaseFlag;
    m_AllocatorMap[kMemTempOverflowId].flags |= kDirectReleaseFlag;

    struct DualSetup
    {
        const char* mainName;
        const char* threadName;
        const char* name;
        size_t mainPool;
        size_t threadPool;
    };
    // The order matters: the label assignments below pick the pairs by position, 0 to 3, so a row
    // inserted in the middle would shift labels to other allocators.
    const DualSetup setups[] = {
        {"ALLOC_GFX_MAIN", "ALLOC_GFX_THREAD", "ALLOC_GFX", 4 * kMiB, 1 * kMiB},
        {"ALLOC_CACHEOBJECTS_MAIN", "ALLOC_CACHEOBJECTS_THREAD", "ALLOC_CACHEOBJECTS", 8 * kMiB, 2 * kMiB},
        {"ALLOC_TYPETREE_MAIN", "ALLOC_TYPETREE_THREAD", "ALLOC_TYPETREE", 4 * kMiB, 1 * kMiB},
        {"ALLOC_PROFILER_MAIN", "ALLOC_PROFILER_THREAD", "ALLOC_PROFILER", 4 * kMiB, 4 * kMiB},
    };
    DualAllocator* duals[4];
    // Kept because kMemGfxThreadId is mapped straight to the first of these heaps, past its
    // dual-thread allocator.
    HeapAllocator* threadHeaps[4];
    for (int i = 0; i < 4; ++i)
    {
        HeapAllocator* mainHeap =
            CreatePreallocated<HeapAllocator>(static_cast<uint32_t>(setups[i].mainPool), 0, false, nullptr, setups[i].mainName);
        threadHeaps[i] =
            CreatePreallocated<HeapAllocator>(static_cast<uint32_t>(setups[i].threadPool), 0, true, nullptr, setups[i].threadName);
        mainHeap->EnableSizeClasses();
        threadHeaps[i]->EnableSizeClasses();
        duals[i] = CreatePreallocated<DualAllocator>(setups[i].name, m_BucketAllocator, mainHeap, threadHeaps[i]);
        RegisterAllocator(duals[i], mainHeap, threadHeaps[i]);
    }

    for (MemLabelIdentifier id :
         {kMemDynamicGeometryId, kMemVertexDataId, kMemImmediateGeometryId, kMemGeometryId, kMemBatchedGeometryId, kMemTextureId})
        m_AllocatorMap[id].alloc = duals[0];
    for (MemLabelIdentifier id : {kMemTextureCacheId, kMemSerializationId, kMemFileId})
        m_AllocatorMap[id].alloc = duals[1];
    for (MemLabelIdentifier id : {kMemProfilerId, kMemMemoryProfilerId, kMemMemoryProfilerStringId})
        m_AllocatorMap[id].alloc = duals[3];
    m_AllocatorMap[kMemTypeTreeId].alloc = duals[2];
    // These two labels name a thread heap directly, so they do not get kBucketsFirstFlag below and
    // their allocations are not offered to the buckets first.
    m_AllocatorMap[kMemThreadId].alloc = defaultThread;
    m_AllocatorMap[kMemGfxThreadId].alloc = threadHeaps[0];
    // Must follow all label assignments. The flag is set exactly where the allocator is one of the
    // five dual-thread allocators, which is what makes the cast to DualAllocator in AllocateRouted
    // valid.
    for (LabelInfo& info : m_AllocatorMap)
    {
        if (info.alloc == defaultAllocator || std::find(duals, duals + 4, info.alloc) != duals + 4)
            info.flags |= kBucketsFirstFlag;
    }

    // A copy for the fast path, which can then compare sizes without asking the bucket allocator.
    m_BucketMaxSize = m_BucketAllocator->GetMaxBucketSize();
    m_IsInitializedMainThreadAllocators = true;
    // Set last: from here on the fast paths and the label routing use the table and the pointers
    // filled in above.
    m_IsActive = true;
}

// Gives the calling thread its temporary stack; repeated calls do nothing once it has one. A
// thread that arrives before the main thread has created m_FrameTempAllocator gets no stack from
// this call.
void MemoryManager::ThreadInitialize(size_t size)
{
    // Default of 64 KiB, raised to 512 KiB for the main-thread call that creates the allocators. A
    // non-zero size overrides both.
    size_t stackSize = 64 * kKiB;
    if (Thread::CurrentThreadIsMainThread() && !m_IsInitializedMainThreadAllocators)
    {
        InitializeMainThreadAllocators();
        stackSize = 512 * kKiB;
    }
    if (size != 0)
        stackSize = size;
    // No temporary allocator yet (or any more), or this thread has its stack.
    if (m_FrameTempAllocator == nullptr || m_FrameTempAllocator->GetCurrentAllocator() != nullptr)
        return;
    StackAllocator* stack = ORVIK_NEW(StackAllocator, kMemManager)(stackSize, "ALLOC_TEMP_THREAD");
    m_FrameTempAllocator->ThreadInitialize(stack);
}

// On an ordinary thread this only drops that thread's state. On the main thread it tears the whole
// manager down and puts it back into its inactive state, so other threads must no longer be using
// the allocators by then.
void MemoryManager::ThreadCleanup()
{
    for (int i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->ThreadCleanup();

    if (!Thread::CurrentThreadIsMainThread())
    {
        if (m_BucketAllocator)
            m_BucketAllocator->ThreadCleanup();
        if (m_FrameTempAllocator)
            m_FrameTempAllocator->ThreadCleanup();
        return;
    }

    // The pointer is held locally because the member is cleared before the teardown, while the
    // object itself is destroyed only after the heaps and the buckets.
    TempAllocator* temp = m_FrameTempAllocator;
    if (temp)
        temp->ThreadCleanup();
    m_FrameTempAllocator = nullptr;
    // From here on new allocations go to the fallback heap, including those made by the
    // destructors below. m_IsInitializedMainThreadAllocators stays true, so the allocators are not
    // built a second time.
    m_IsActive = false;

    // Goes backwards through the registrations, and within each one destroys the allocator before
    // the main and thread heaps it refers to.
    for (int i = m_NumAllocators - 1; i >= 0; --i)
    {
        BaseAllocator* allocators[3] = {m_Allocators[i], m_MainAllocators[i], m_ThreadAllocators[i]};
        // Cleared before the destructors run, so an owner search started from one of them skips
        // this entry. m_NumAllocators still counts it until the loop is done, hence the null test
        // in that search.
        m_Allocators[i] = m_MainAllocators[i] = m_ThreadAllocators[i] = nullptr;
        for (BaseAllocator* allocator : allocators)
        {
            if (allocator)
                allocator->~BaseAllocator();
        }
    }
    m_NumAllocators = 0;
    // The buckets go after the dual-thread allocators, which hold a pointer to them.
    if (m_BucketAllocator)
    {
        BucketAllocator* bucket = m_BucketAllocator;
        m_BucketAllocator = nullptr;
        bucket->~BucketAllocator();
    }
    if (temp)
        temp->~TempAllocator();
    // GetAllocator can still be called after shutdown, and must not return an allocator that has
    // been destroyed.
    for (int i = 0; i < kMemLabelCount; ++i)
    {
        m_AllocatorMap[i].alloc = m_InitialFallbackAllocator;
        m_AllocatorMap[i].flags = 0;
    }
    // The pools of the heaps just destroyed.
    PoolPageCache::ReleaseAll();
}

// Looks up built-in labels in the table without a lock; custom labels take the mutex. The result
// is not null, even for a custom label that has been removed.
BaseAllocator* MemoryManager::GetAllocator(MemLabelId label)
{
    int id = label.label;
    // The unsigned comparison rejects negative ids as well: -1 becomes 4294967295, far above the
    // label count.
    if (static_cast<unsigned>(id) < static_cast<unsigned>(kMemLabelCount))
        return m_AllocatorMap[id].alloc;
    if (IsCustomLabel(label))
    {
        if (BaseAllocator* custom = GetCustomAllocator(label))
            return custom;
    }
    // A label that names no allocator is served like kMemDefault.
    return m_AllocatorMap[kMemDefaultId].alloc;
}

uint32_t MemoryManager::GetLabelFlags(MemLabelId label) const
{
    int id = label.label;
    return static_cast<unsigned>(id) < static_cast<unsigned>(kMemLabelCount) ? m_AllocatorMap[id].flags : 0;
}

BaseAllocator* MemoryManager::GetAllocatorAtIndex(int index) const
{
    return index >= 0 && index < m_NumAllocators ? m_Allocators[index] : nullptr;
}

// An allocator that is not registered gives m_NumAllocators, one past the last index.
// GetAllocatorName turns that into "Custom" and GetAllocatorAtIndex into null.
int MemoryManager::GetAllocatorIndex(const BaseAllocator* allocator) const
{
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        if (m_Allocators[i] == allocator)
            return i;
    }
    return m_NumAllocators;
}

const char* MemoryManager::GetAllocatorName(int index) const
{
    return index >= 0 && index < m_NumAllocators ? m_Allocators[index]->GetName() : "Custom";
}

const char* MemoryManager::GetMemcatName(MemLabelId label)
{
    int id = label.label;
    return static_cast<unsigned>(id) < static_cast<unsigned>(kMemLabelCount) ? MemLabelName[id] : "Custom";
}

// Takes the first slot off the free list and returns its label, kMemFirstCustomLabel plus the
// slot. The manager stores the pointer but does not own the allocator: removing it does not
// destroy it.
MemLabelId MemoryManager::AddCustomAllocator(BaseAllocator* allocator)
{
    {
        Mutex::AutoLock lock(*m_CustomAllocatorMutex);
        if (allocator != nullptr && m_NextFreeCustomAllocatorIndex < kMaxCustomAllocators)
        {
            // The slot's link becomes the new head before the pointer overwrites it. On a fresh
            // list slot 0 is taken and the head becomes 1; once the last slot is taken, the head
            // equals kMaxCustomAllocators and the list is empty.
            int slot = m_NextFreeCustomAllocatorIndex;
            m_NextFreeCustomAllocatorIndex = static_cast<int>(m_CustomAllocators[slot]);
            m_CustomAllocators[slot] = reinterpret_cast<uintptr_t>(allocator);
            return MemLabelId(static_cast<int32_t>(kMemFirstCustomLabel + slot));
        }
    }
    // Reported after the lock is released, so that whatever logging allocates can pass through
    // functions that take this mutex. The caller gets a label that works in any case.
    ErrorString(Format("Cannot add custom allocator '%s': all %d custom allocator slots are in use", allocator ? allocator->GetName() : "",
                       kMaxCustomAllocators));
    return MemLabelId(kMemDefaultId);
}

// Null for a built-in label and for a free slot. The mutex covers only the lookup, so the
// allocator must stay alive while the caller uses the result.
BaseAllocator* MemoryManager::GetCustomAllocator(MemLabelId label)
{
    if (!IsCustomLabel(label))
        return nullptr;
    Mutex::AutoLock lock(*m_CustomAllocatorMutex);
    uintptr_t value = m_CustomAllocators[label.label - kMemFirstCustomLabel];
    return value > static_cast<uintptr_t>(kMaxCustomAllocators) ? reinterpret_cast<BaseAllocator*>(value) : nullptr;
}

// Puts the slot at the front of the free list: with the head at 5, removing slot 2 stores 5 in it
// and makes 2 the head. The next AddCustomAllocator therefore returns the same label again, now
// for another allocator.
void MemoryManager::RemoveCustomAllocator(MemLabelId label)
{
    if (!IsCustomLabel(label))
        return;
    Mutex::AutoLock lock(*m_CustomAllocatorMutex);
    int slot = label.label - kMemFirstCustomLabel;
    // Pushing a free slot a second time would tie the list into a loop and hand one slot to two
    // allocators.
    if (m_CustomAllocators[slot] <= static_cast<uintptr_t>(kMaxCustomAllocators))
        return; // already free
    m_CustomAllocators[slot] = static_cast<uintptr_t>(m_NextFreeCustomAllocatorIndex);
    m_NextFreeCustomAllocatorIndex = slot;
}

// Finds the owner by asking the allocators one after another, so it is much slower than going by
// label and serves only as the last resort. Null means that no allocator claims the address.
BaseAllocator* MemoryManager::GetAllocatorContainingPtr(const void* ptr)
{
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        BaseAllocator* allocator = m_Allocators[i];
        if (allocator && allocator->IsAssigned() && allocator->Contains(ptr))
            return allocator;
    }
    if (m_InitialFallbackAllocator->Contains(ptr))
        return m_InitialFallbackAllocator;
    {
        // Contains of a custom allocator is called with the mutex held, which keeps the slot from
        // being removed in the middle of the call.
        Mutex::AutoLock lock(*m_CustomAllocatorMutex);
        for (int i = 0; i < kMaxCustomAllocators; ++i)
        {
            uintptr_t value = m_CustomAllocators[i];
            if (value > static_cast<uintptr_t>(kMaxCustomAllocators) && reinterpret_cast<BaseAllocator*>(value)->Contains(ptr))
                return reinterpret_cast<BaseAllocator*>(value);
        }
    }
    if (m_FrameTempAllocator && m_FrameTempAllocator->Contains(ptr))
        return m_FrameTempAllocator;
    return nullptr;
}

// The full path for every size, label and alignment. OutOfMemoryError is called unless the option
// suppresses it; if it returns, the caller still gets null.
void* MemoryManager::Allocate(size_t size, int align, MemLabelId label, uint32_t options, const char* file, int line)
{
#if ORVIK_SYSTEM_ALLOCATIONS
    void* p = SystemAllocate(size, align);
    if (p == nullptr && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
        OutOfMemoryError(size, NormalizeAlignment(align), label, line, file);
    return p;
#else
    return AllocateRouted(size, align, label, options, file, line);
#endif
}

#if ORVIK_SYSTEM_ALLOCATIONS
// With these two stubs malloc_internal and free_alloc_internal take the full path each time, so no
// block bypasses the system allocator.
inline void* MemoryManager::TryAllocateFast(size_t, int, MemLabelId)
{
    return nullptr;
}

inline bool MemoryManager::TryDeallocateFast(void*, MemLabelId)
{
    return false;
}
#else
// Null means only that the fast path does not apply, not that memory is out; the caller must then
// go through Allocate. For size 0 the subtraction wraps to the largest size_t, so the same
// comparison turns it away.
__attribute__((always_inline)) inline void* MemoryManager::TryAllocateFast(size_t size, int align, MemLabelId label)
{
    // Sizes from 1, alignments up to 16 (0 and negative alignments mean 1),
    // on an active manager.
    if (!m_IsActive || size - 1 >= kMaxAllocationSize || align > 16 ||
        static_cast<unsigned>(label.label) >= static_cast<unsigned>(kMemLabelCount))
        return nullptr;
    if (label.label == kMemTempAllocId)
    {
        // Without a stack here the full path decides, which can fall back to kMemDefault.
        StackAllocator* stack = static_cast<StackAllocator*>(m_UniqueThreadAllocator);
        return stack ? stack->AllocateInBlock(size, 16) : nullptr;
    }
    if (size > m_BucketMaxSize || (m_AllocatorMap[label.label].flags & kBucketsFirstFlag) == 0)
        return nullptr;
    return m_BucketAllocator->TryAllocateCached(m_BucketAllocator->GetBucketIndex(size));
}

// False means that nothing was released and the block still has to go through Deallocate.
__attribute__((always_inline)) inline bool MemoryManager::TryDeallocateFast(void* ptr, MemLabelId label)
{
    if (!m_IsActive || static_cast<unsigned>(label.label) >= static_cast<unsigned>(kMemLabelCount))
        return false;
    if (label.label == kMemTempAllocId)
    {
        StackAllocator* stack = static_cast<StackAllocator*>(m_UniqueThreadAllocator);
        return stack && stack->TryDeallocateTop(ptr);
    }
    // The label alone does not prove that a block is in the buckets: large blocks, and those
    // allocated while the buckets were full, come from the label's heaps. The address decides.
    if ((m_AllocatorMap[label.label].flags & kBucketsFirstFlag) == 0 || !m_BucketAllocator->IsInLargeBlocks(ptr))
        return false;
    return m_BucketAllocator->TryDeallocateCached(ptr, m_BucketAllocator->GetBucketIndexOf(ptr));
}
#endif

namespace
{
// Kept out of line so that the callers, which have the fast path inlined, stay small.
// GetMemoryManager also covers the very first allocation, when there is no manager yet.
__attribute__((noinline)) void* AllocateFull(size_t size, int align, MemLabelId label, uint32_t options, const char* file, int line)
{
    return GetMemoryManager().Allocate(size, align, label, options, file, line);
}

__attribute__((noinline)) void DeallocateFull(void* ptr, MemLabelId label)
{
    GetMemoryManager().Deallocate(ptr, label);
}
} // namespace

// Tries in order the fallback heap while inactive, the temporary stack, the buckets, and then the
// label's own allocator.
void* MemoryManager::AllocateRouted(size_t size, int align, MemLabelId label, uint32_t options, const char* file, int line)
{
    // A request for nothing still gets a block of its own, so null keeps meaning failure.
    if (size == 0)
        size = 1;
    align = NormalizeAlignment(align);
    // The label is ignored here. If such a block is released after activation, its label's
    // allocator does not own it, and the search in ReleaseUnowned finds the fallback heap.
    if (!m_IsActive)
        return m_InitialFallbackAllocator->Allocate(size, align);

    if (label.label == kMemTempAllocId)
    {
        // The retry goes one level deep, since kMemDefault is not the temporary label.
        // DeallocateRouted mirrors it by trying the default allocator for temporary blocks that
        // are not on the stack.
        if (void* p = m_FrameTempAllocator->Allocate(size, align))
            return p;
        // No temporary stack on this thread (or no room anywhere for it).
        return AllocateRouted(size, align, kMemDefault, options, file, line);
    }

    BaseAllocator* allocator;
    if (static_cast<unsigned>(label.label) < static_cast<unsigned>(kMemLabelCount))
    {
        const LabelInfo& info = m_AllocatorMap[label.label];
        // align is normalised: 16 is the smallest.
        if ((info.flags & kBucketsFirstFlag) && align == 16 && size <= m_BucketAllocator->GetMaxBucketSize())
        {
            if (void* p = m_BucketAllocator->AllocateChecked(size))
                return p;
            // The buckets just said no (they are full): the label's
            // dual-thread allocator goes straight to its heaps rather than
            // asking them again.
            void* p = static_cast<DualAllocator*>(info.alloc)->AllocateInHeaps(size, align);
            if (p == nullptr && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
                OutOfMemoryError(size, align, label, line, file);
            return p;
        }
        allocator = info.alloc;
    }
    else
    {
        // Custom labels, and ids that name no allocator, which come back as the default allocator.
        allocator = GetAllocator(label);
    }
    void* p = allocator->Allocate(size, align);
    if (p == nullptr && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
        OutOfMemoryError(size, align, label, line, file);
    return p;
}

void MemoryManager::Deallocate(void* ptr, MemLabelId label)
{
#if ORVIK_SYSTEM_ALLOCATIONS
    (void)label;
    std::free(ptr);
#else
    DeallocateRouted(ptr, label);
#endif
}

// Goes from the cheapest test to the dearest: bucket address, the label's allocator, then the
// search through all allocators. A block whose label's allocator turns it down can therefore still
// find its owner.
void MemoryManager::DeallocateRouted(void* ptr, MemLabelId label)
{
    if (ptr == nullptr)
        return;
    if (m_IsActive)
    {
        int id = label.label;
        if (static_cast<unsigned>(id) < static_cast<unsigned>(kMemLabelCount))
        {
            const LabelInfo* info = &m_AllocatorMap[id];
            // Tested first because small blocks of flagged labels usually end here and need no
            // further question.
            if ((info->flags & kBucketsFirstFlag) && m_BucketAllocator->IsInLargeBlocks(ptr))
            {
                m_BucketAllocator->DeallocateChecked(ptr);
                return;
            }
            if (info->flags & kDirectReleaseFlag)
            {
                if (id != kMemTempAllocId)
                {
                    info->alloc->Deallocate(ptr);
                    return;
                }
                // A block that this thread's stack does not accept may have come from the
                // kMemDefault retry in AllocateRouted, so the default allocator is asked next.
                if (m_FrameTempAllocator->TryDeallocate(ptr))
                    return;
                info = &m_AllocatorMap[kMemDefaultId];
            }
            if (info->alloc->TryDeallocate(ptr))
                return;
        }
        else if (GetAllocator(label)->TryDeallocate(ptr))
        {
            return;
        }
    }
    // Reached when the manager is inactive or the label's allocator turned the block down.
    ReleaseUnowned(ptr);
}

// Releases a block by address alone. The order of the tests matters, as std::free must see only
// blocks that no allocator and no temporary stack holds.
void MemoryManager::ReleaseUnowned(void* ptr)
{
    if (BaseAllocator* owner = GetAllocatorContainingPtr(ptr))
    {
        owner->Deallocate(ptr);
        return;
    }
    // Before start-up and after shutdown an unclaimed block is left alone: it may lie in a heap
    // that has already been destroyed, and std::free cannot take such an address.
    if (!m_IsActive)
        return;
    // A block of another thread's temporary stack must not reach the system
    // allocator; it stays where it is.
    if (m_FrameTempAllocator && m_FrameTempAllocator->IsInOtherThreadStack(ptr))
    {
        ErrorString(Format("Temporary memory %p was released on a thread that does not own it; it is not released", ptr));
        return;
    }
    // Whatever is left is taken for a block of the system allocator, so it must have come from
    // malloc or one of its relatives.
    std::free(ptr);
}

// Without a label there is no shortcut, so each call pays for the owner search. Prefer the
// labelled overload where the label is known.
void MemoryManager::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
#if ORVIK_SYSTEM_ALLOCATIONS
    std::free(ptr);
#else
    ReleaseUnowned(ptr);
#endif
}

// A null ptr makes this an allocation and size 0 a release, so null is also the normal result of
// shrinking to nothing and not always a failure.
void* MemoryManager::Reallocate(void* ptr, size_t size, int align, MemLabelId label, uint32_t options, const char* file, int line)
{
#if ORVIK_SYSTEM_ALLOCATIONS
    if (ptr == nullptr)
        return Allocate(size, align, label, options, file, line);
    // Handled here because the result of realloc with size 0 differs between implementations.
    if (size == 0)
    {
        std::free(ptr);
        return nullptr;
    }
    void* q = SystemReallocate(ptr, size, align);
    if (q == nullptr && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
        OutOfMemoryError(size, NormalizeAlignment(align), label, line, file);
    return q;
#else
    return ReallocateRouted(ptr, size, align, label, options, file, line);
#endif
}

// Tries to resize within the label's allocator and otherwise moves the block: allocate, copy,
// release. The new block may thus belong to another allocator than the old one.
void* MemoryManager::ReallocateRouted(void* ptr, size_t size, int align, MemLabelId label, uint32_t options, const char* file, int line)
{
    if (ptr == nullptr)
        return AllocateRouted(size, align, label, options, file, line);
    if (size == 0)
    {
        DeallocateRouted(ptr, label);
        return nullptr;
    }
    align = NormalizeAlignment(align);
    if (!m_IsActive)
        return m_InitialFallbackAllocator->Reallocate(ptr, size, align);

    int id = label.label;
    bool builtin = static_cast<unsigned>(id) < static_cast<unsigned>(kMemLabelCount);
    // If the temporary allocator holds the block and can resize it, it stays there. Otherwise the
    // label becomes kMemDefault and the code below moves the block out, since the default
    // allocator does not contain it.
    if (builtin && (m_AllocatorMap[id].flags & kDirectReleaseFlag))
    {
        BaseAllocator* allocator = id == kMemTempAllocId ? m_FrameTempAllocator : m_AllocatorMap[id].alloc;
        if (allocator->Contains(ptr))
        {
            if (void* q = allocator->Reallocate(ptr, size, align))
                return q;
        }
        label = kMemDefault;
    }

    BaseAllocator* allocator = GetAllocator(label);
    if (allocator->Contains(ptr))
    {
        void* q = allocator->Reallocate(ptr, size, align);
        if (q == nullptr && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
            OutOfMemoryError(size, align, label, line, file);
        return q;
    }

    // The block was allocated under another label: move it.
    BaseAllocator* owner = GetAllocatorContainingPtr(ptr);
    // Checked before anything is allocated, so there is nothing to undo and the other thread's
    // block stays untouched.
    if (owner == nullptr && m_FrameTempAllocator && m_FrameTempAllocator->IsInOtherThreadStack(ptr))
    {
        ErrorString(Format("Temporary memory %p was reallocated on a thread that does not own it", ptr));
        return nullptr;
    }
    void* q = AllocateRouted(size, align, label, options, file, line);
    // The old block is released only after the copy, so it is still valid here.
    if (q == nullptr)
        return nullptr;
    // With no owner the block is taken for one of malloc's, and its size comes from there. The
    // smaller size bounds the copy: 64 bytes shrunk to 48 copy 48, grown to 200 copy 64.
    size_t oldSize = owner ? owner->GetPtrSize(ptr) : malloc_usable_size(ptr);
    std::memcpy(q, ptr, oldSize < size ? oldSize : size);
    if (owner)
        owner->Deallocate(ptr);
    else
        std::free(ptr);
    return q;
}

// Does nothing before the allocators are created and after shutdown.
void MemoryManager::SetTempAllocatorSize(size_t size)
{
    if (m_FrameTempAllocator)
        m_FrameTempAllocator->SetCurrentBlockSize(size);
}

// The temporary allocator needs its own call because it is not among the registered ones. A
// cleanup is passed on to each allocator before the page cache is emptied, so pages they give up
// can go with it.
void MemoryManager::FrameMaintenance(bool cleanup)
{
    if (m_FrameTempAllocator)
        m_FrameTempAllocator->FrameMaintenance(cleanup);
    for (int i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->FrameMaintenance(cleanup);
    // Pool pages kept past their time go back to the system, all of them on
    // a cleanup.
    if (cleanup)
        PoolPageCache::ReleaseAll();
    else
        PoolPageCache::Decay();
}

// The part of FrameMaintenance that concerns temporary memory, without touching the shared
// allocators or the page cache.
void MemoryManager::ThreadTempAllocFrameMaintenance()
{
    if (m_FrameTempAllocator)
        m_FrameTempAllocator->FrameMaintenance(false);
}

// Adds the temporary and bucket allocators by hand, as neither is registered, then the registered
// and the custom ones. The fallback heap is not part of the sum.
size_t MemoryManager::GetTotalAllocatedMemory()
{
    size_t total = m_FrameTempAllocator ? m_FrameTempAllocator->GetAllocatedMemorySize() : 0;
    if (m_BucketAllocator)
        total += m_BucketAllocator->GetAllocatedMemorySize();
    for (int i = 0; i < m_NumAllocators; ++i)
        total += m_Allocators[i]->GetAllocatedMemorySize();
    Mutex::AutoLock lock(*m_CustomAllocatorMutex);
    for (int i = 0; i < kMaxCustomAllocators; ++i)
    {
        if (m_CustomAllocators[i] > static_cast<uintptr_t>(kMaxCustomAllocators))
            total += reinterpret_cast<BaseAllocator*>(m_CustomAllocators[i])->GetAllocatedMemorySize();
    }
    return total;
}

// Must cover the same allocators as GetTotalAllocatedMemory, because GetTotalUnusedReservedMemory
// subtracts one from the other.
size_t MemoryManager::GetTotalReservedMemory()
{
    size_t total = m_FrameTempAllocator ? m_FrameTempAllocator->GetReservedMemorySize() : 0;
    if (m_BucketAllocator)
        total += m_BucketAllocator->GetReservedMemorySize();
    for (int i = 0; i < m_NumAllocators; ++i)
        total += m_Allocators[i]->GetReservedMemorySize();
    Mutex::AutoLock lock(*m_CustomAllocatorMutex);
    for (int i = 0; i < kMaxCustomAllocators; ++i)
    {
        if (m_CustomAllocators[i] > static_cast<uintptr_t>(kMaxCustomAllocators))
            total += reinterpret_cast<BaseAllocator*>(m_CustomAllocators[i])->GetReservedMemorySize();
    }
    return total;
}

size_t MemoryManager::GetTotalUnusedReservedMemory()
{
    size_t reserved = GetTotalReservedMemory();
    size_t allocated = GetTotalAllocatedMemory();
    // The two totals are taken one after the other while other threads may allocate, so they are
    // no snapshot. With 100 reserved and 120 allocated the unsigned difference would wrap to a
    // huge number; it is reported as 0.
    return reserved > allocated ? reserved - allocated : 0;
}

// Once the manager is active this includes the memory profiler's labels, which share the
// allocator. Before that it is the figure of the whole fallback heap.
size_t MemoryManager::GetTotalProfilerMemory()
{
    return GetAllocator(kMemProfiler)->GetAllocatedMemorySize();
}

void MemoryManager::StartLoggingAllocations(size_t threshold)
{
    m_LogAllocations = true;
    m_LogAllocationsThreshold = threshold;
}

void MemoryManager::StopLoggingAllocations()
{
    m_LogAllocations = false;
    m_LogAllocationsThreshold = 0;
}

// These four functions go straight to the C library. They are not routed by label, so memory taken
// here does not pass through the manager's allocators.
void* MemoryManager::LowLevelAllocate(size_t size)
{
    return std::malloc(size);
}

void* MemoryManager::LowLevelCAllocate(size_t count, size_t size)
{
    return std::calloc(count, size);
}

// The last argument is not needed, as realloc knows the old size. On failure it returns null and
// the old block stays valid.
void* MemoryManager::LowLevelReallocate(void* ptr, size_t size, size_t)
{
    return std::realloc(ptr, size);
}

void MemoryManager::LowLevelFree(void* ptr, size_t)
{
    if (ptr)
        std::free(ptr);
}

// Checks the whole allocator behind the label, so other labels that share it are checked too.
bool ValidateAllocatorIntegrity(MemLabelId label)
{
    return GetMemoryManager().GetAllocator(label)->CheckIntegrity();
}

// Writes only into the caller's buffer, which lets OutOfMemoryError use it when nothing can be
// allocated. Returns the text length without the terminator.
size_t PrintShortMemoryStats(char* buffer, size_t capacity)
{
    // With no room for even the terminator the buffer must not be touched.
    if (capacity == 0)
        return 0;
    buffer[0] = '\0';
    MemoryManager& manager = GetMemoryManager();
    size_t used = AppendFormat(buffer, capacity, 0, "Memory overview\n\n");
    // Lists the registered allocators only; the buckets, the temporary allocator, the fallback
    // heap and custom allocators get no line of their own. Once the buffer is full, further lines
    // leave it unchanged.
    for (int i = 0; i < manager.GetAllocatorCount(); ++i)
    {
        BaseAllocator* allocator = manager.GetAllocatorAtIndex(i);
        if (allocator == nullptr)
            continue;
        used =
            AppendFormat(buffer, capacity, used, "[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n", allocator->GetName(),
                         allocator->GetAllocatedMemorySize(), allocator->GetPeakAllocatedMemorySize(), allocator->GetReservedMemorySize());
    }
    return used;
}

void PrintShortMemoryStats(TempString& str, MemLabelId)
{
    // Text beyond 4095 characters is cut off. The label argument is not used.
    char buffer[4096];
    PrintShortMemoryStats(buffer, sizeof(buffer));
    str += buffer;
}

// Prints and logs a report but does not itself end the program or free memory, so callers must be
// ready for it to return.
void OutOfMemoryError(size_t size, int align, MemLabelId label, int line, const char* file)
{
    // Memory is exhausted: the report is built in static memory, and a report
    // whose own output runs out of memory does not start another.
    static std::atomic<bool> s_Reporting{false};
    static char s_Report[kOutOfMemoryReportSize];
    // The exchange lets one caller through at a time, which also protects the shared buffer. A
    // second thread that runs out meanwhile returns without a report of its own.
    if (s_Reporting.exchange(true, std::memory_order_acq_rel))
        return;

    size_t used = AppendFormat(s_Report, sizeof(s_Report), 0, "Could not allocate memory: System out of memory!\n");
    used = AppendFormat(s_Report, sizeof(s_Report), used, "Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n", size, align,
                        MemoryManager::GetMemcatName(label));
    // Passing a null pointer for %s is undefined, so a missing file name is printed as empty text.
    used = AppendFormat(s_Report, sizeof(s_Report), used, "Allocation happend at: Line:%d in %s\n", line, file ? file : "");
    // used is at most the buffer size less one, so the remaining capacity is at least 1 and the
    // text can be continued in place.
    used += PrintShortMemoryStats(s_Report + used, sizeof(s_Report) - used);

    // The report goes through %s so that a percent sign in a name or path is not read as a format.
    printf_console("%s", s_Report);
    DebugStringToFile(s_Report, 0, "", 963, 0x8011);
    s_Reporting.store(false, std::memory_order_release);
}

// Tries the inlined fast path and falls back to the full one, which also creates the manager if
// this is the first allocation.
void* malloc_internal(size_t size, int align, MemLabelId label, uint32_t options, const char* file, int line)
{
    MemoryManager* manager = s_MemoryManager.load(std::memory_order_acquire);
    if (__builtin_expect(manager != nullptr, 1))
    {
        if (void* p = manager->TryAllocateFast(size, align, label))
            return p;
    }
    return AllocateFull(size, align, label, options, file, line);
}

void* calloc_internal(size_t count, size_t size, int align, MemLabelId label, uint32_t options, const char* file, int line)
{
    // Detects a product that does not fit before it is computed. With a 64-bit size_t, 2^33
    // elements of 2^31 bytes would wrap to 0 and yield a tiny block; here 2^33 exceeds the
    // quotient 2^33 - 1. The test for 0 avoids a division by zero.
    if (size != 0 && count > SIZE_MAX / size)
    {
        // The true size cannot be expressed, so the report shows the largest size_t.
        if ((options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
            OutOfMemoryError(SIZE_MAX, NormalizeAlignment(align), label, line, file);
        return nullptr;
    }
    void* p = GetMemoryManager().Allocate(count * size, align, label, options, file, line);
    // Blocks may be reused and hold old contents, so the memory is cleared explicitly.
    if (p)
        std::memset(p, 0, count * size);
    return p;
}

void* realloc_internal(void* ptr, size_t size, int align, MemLabelId label, uint32_t options, const char* file, int line)
{
    return GetMemoryManager().Reallocate(ptr, size, align, label, options, file, line);
}

// The counterpart of malloc_internal. A null ptr is allowed, since the full path ignores it.
void free_alloc_internal(void* ptr, MemLabelId label)
{
    MemoryManager* manager = s_MemoryManager.load(std::memory_order_acquire);
    if (__builtin_expect(manager != nullptr, 1) && manager->TryDeallocateFast(ptr, label))
        return;
    DeallocateFull(ptr, label);
}

void free_internal(void* ptr)
{
    GetMemoryManager().Deallocate(ptr);
}

void* operator new(size_t size, MemLabelId label, bool, int align, const char* file, int line)
{
    return GetMemoryManager().Allocate(size, align, label, kAllocateOptionNone, file, line);
}

// The language calls this form by itself, with the arguments given to new, when a constructor
// throws in a labelled new expression. Without it that memory would not be released.
void operator delete(void* ptr, MemLabelId label, bool, int, const char*, int)
{
    GetMemoryManager().Deallocate(ptr, label);
}

#if !ORVIK_SYSTEM_ALLOCATIONS
// Every plain new and delete of the program goes through the manager under
// kMemNewDelete. (The sanitizer builds keep the system's operators, whose
// checks of mismatched new/delete pairs they rely on.)
namespace
{
// The text passed as file takes the place of a source file in the out-of-memory report, and the
// line is 0, because a plain new does not know where it was called.
void* NewDeleteAllocate(size_t size, int align, const char* file)
{
    return GetMemoryManager().Allocate(size, align, kMemNewDelete, kAllocateOptionNone, file, 0);
}
// Adds what the throwing operators must do: they may not return null, so failure becomes
// std::bad_alloc. The nothrow operators call NewDeleteAllocate directly and pass the null on.
void* NewOrThrow(size_t size, int align, const char* file)
{
    if (size == 0)
        size = 4;
    void* p = NewDeleteAllocate(size, align, file);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}
} // namespace

// An alignment of 16 keeps small objects eligible for the buckets.
void* operator new(size_t size)
{
    return NewOrThrow(size, 16, "Overloaded New");
}
void* operator new[](size_t size)
{
    return NewOrThrow(size, 16, "Overloaded New[]");
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return NewDeleteAllocate(size, 16, "Overloaded New");
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return NewDeleteAllocate(size, 16, "Overloaded New[]");
}
// Chosen by the compiler for types aligned more strictly than plain new guarantees. Alignments
// above 16 bypass the buckets in AllocateRouted.
void* operator new(size_t size, std::align_val_t align)
{
    return NewOrThrow(size, static_cast<int>(align), "Overloaded New");
}
void* operator new[](size_t size, std::align_val_t align)
{
    return NewOrThrow(size, static_cast<int>(align), "Overloaded New[]");
}
void* operator new(size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return NewDeleteAllocate(size, static_cast<int>(align), "Overloaded New");
}
void* operator new[](size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return NewDeleteAllocate(size, static_cast<int>(align), "Overloaded New[]");
}

// All forms of delete end in the same call. They need the same label as the new operators, so that
// the release is routed to the allocator that most likely owns the block.
void operator delete(void* ptr) noexcept
{
    GetMemoryManager().Deallocate(ptr, kMemNewDelete);
}
void operator delete[](void* ptr) noexcept
{
    GetMemoryManager().Deallocate(ptr, kMemNewDelete);
}
void operator delete(void* ptr, const std::nothrow_t&) noexcept
{
    GetMemoryManager().Deallocate(ptr, kMemNewDelete);
}
void operator delete[](void* ptr, const std::nothrow_t&) noexcept
{
    GetMemoryManager().Deallocate(ptr, kMemNewDelete);
}
// The size, like the alignment in the forms below, is not passed on: the owner is found from the
// label and the address.
void operator delete(void* ptr, size_t) noexcept
{
    GetMemoryManager().Deallocate(ptr, kMemNewDelete);
}
void operator delete[](void* ptr, size_t) noexcept
{
    GetMemoryManager().Deallocate(ptr, kMemNewDelete);
}
void operator delete(void* ptr, std::align_val_t) noexcept
{
    GetMemoryManager().Deallocate(ptr, kMemNewDelete);
}
void operator delete[](void* ptr, std::align_val_t) noexcept
{
    GetMemoryManager().Deallocate(ptr, kMemNewDelete);
}
void operator delete(void* ptr, size_t, std::align_val_t) noexcept
{
    GetMemoryManager().Deallocate(ptr, kMemNewDelete);
}
void operator delete[](void* ptr, size_t, std::align_val_t) noexcept
{
    GetMemoryManager().Deallocate(ptr, kMemNewDelete);
}
// The nothrow forms of delete are called by the language when a constructor throws after a
// matching nothrow new.
void operator delete(void* ptr, std::align_val_t, const std::nothrow_t&) noexcept
{
    GetMemoryManager().Deallocate(ptr, kMemNewDelete);
}
void operator delete[](void* ptr, std::align_val_t, const std::nothrow_t&) noexcept
{
    GetMemoryManager().Deallocate(ptr, kMemNewDelete);
}
#endif

#undef ORVIK_SYSTEM_ALLOCATIONS
