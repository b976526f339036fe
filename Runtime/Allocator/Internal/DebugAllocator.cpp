/*
 * Gives each block its own anonymous mapping, with a 16-byte header right before the user pointer
 * that leads back to the mapping. Allocate places the block, writes the header, enters the pointer
 * in m_Live and then protects the outer pages. Deallocate and Contains consult m_Live before
 * reading a header; m_Mutex guards that set and the counter.
 */
#include "Runtime/Allocator/Internal/DebugAllocator.h"

#include <cstring>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

DebugAllocator::DebugAllocator(const char* name) : BaseAllocator(name), m_AllocationCounter(1)
{
    long pageSize = sysconf(_SC_PAGESIZE);
    m_PageSize = pageSize > 0 ? static_cast<size_t>(pageSize) : 4096;
    m_Live = new (std::malloc(sizeof(PointerSet))) PointerSet();
}

DebugAllocator::~DebugAllocator()
{
    m_Live->~PointerSet();
    std::free(m_Live);
}

void* DebugAllocator::Allocate(size_t size, int align)
{
    if (size >= kMaxAllocationSize)
        return nullptr;
    size_t alignment = align < 16 ? 16 : static_cast<size_t>(align);
    // Rounding down after adding three pages leaves at least size + alignment + 16 bytes between
    // the guard pages, enough for header and alignment loss. With 4096-byte pages, size 100 and
    // alignment 16, 12419 becomes 12288.
    size_t mappingSize = (size + alignment + 3 * m_PageSize + 15) / m_PageSize * m_PageSize;
    if (mappingSize - size > 0xFFFF)
        return nullptr; // the header keeps the extra bytes in 16 bits
    void* mapping = mmap(nullptr, mappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        return nullptr;
    madvise(mapping, mappingSize, MADV_WILLNEED);

    char* start = static_cast<char*>(mapping);
    uint32_t count;
    {
        Mutex::AutoLock lock(m_Mutex);
        count = ++m_AllocationCounter;
    }
    bool againstEnd = (count & 1) != 0;
    char* user;
    // In that example the end placement takes 8192 - 100 = 8092 and aligns it down to offset 8080.
    if (againstEnd)
        user =
            reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start + mappingSize - m_PageSize) - size) & ~(uintptr_t(alignment) - 1));
    else
        user = reinterpret_cast<char*>(AlignAddress(reinterpret_cast<uintptr_t>(start + m_PageSize), alignment));

    DebugAllocatorHeader header;
    header.size = size;
    // Fits in 16 bits because the offset cannot exceed extra, which was checked above.
    header.offset = static_cast<uint16_t>(user - start);
    header.extra = static_cast<uint16_t>(mappingSize - size);
    header.marker = kMarker | (againstEnd ? 1u : 0u);
    std::memcpy(user - sizeof(header), &header, sizeof(header));

    RegisterAllocation(user, header);
    // A front-placed block can have its header in this page, so the header must be written before
    // the page becomes read-only.
    mprotect(start, m_PageSize, PROT_READ);
    mprotect(start + mappingSize - m_PageSize, m_PageSize, PROT_NONE);
    return user;
}

void DebugAllocator::RegisterAllocation(const void* p, const DebugAllocatorHeader& header)
{
    Mutex::AutoLock lock(m_Mutex);
    m_Live->Insert(p);
    Add(m_TotalReservedBytes, header.size + header.extra);
    RegisterAllocationData(header.size, header.extra);
}

// The caller must hold m_Mutex; RegisterAllocation takes it itself.
void DebugAllocator::RegisterDeallocation(const void* p, const DebugAllocatorHeader& header)
{
    m_Live->Erase(p);
    Sub(m_TotalReservedBytes, header.size + header.extra);
    RegisterDeallocationData(header.size, header.extra);
}

void DebugAllocator::Deallocate(void* p)
{
    if (p == nullptr)
        return;
    DebugAllocatorHeader header;
    {
        Mutex::AutoLock lock(m_Mutex);
        if (!m_Live->Contains(p))
            return; // not ours, or released already
        // Copied out because the mapping's contents are dropped below. Erasing under the same lock
        // makes a second release of p return early.
        std::memcpy(&header, HeaderOf(p), sizeof(header));
        RegisterDeallocation(p, header);
    }
    char* start = static_cast<char*>(p) - header.offset;
    size_t mappingSize = header.size + header.extra;
    madvise(start, mappingSize, MADV_DONTNEED);
    mprotect(start, mappingSize, PROT_NONE);
}

void* DebugAllocator::Reallocate(void* p, size_t size, int align)
{
    if (p == nullptr)
        return Allocate(size, align);
    if (size == 0)
    {
        Deallocate(p);
        return nullptr;
    }
    // If this fails, p stays live and unchanged.
    void* q = Allocate(size, align);
    if (q == nullptr)
        return nullptr;
    size_t oldSize = GetPtrSize(p);
    std::memcpy(q, p, oldSize < size ? oldSize : size);
    Deallocate(p);
    return q;
}

bool DebugAllocator::Contains(const void* p)
{
    Mutex::AutoLock lock(m_Mutex);
    // The low four bits are masked off because bit 0 varies with the placement.
    return m_Live->Contains(p) && (HeaderOf(p)->marker & ~0xFu) == (kMarker & ~0xFu);
}

size_t DebugAllocator::GetPtrSize(const void* p)
{
    return static_cast<size_t>(HeaderOf(p)->size);
}
