/*
 * Serves blocks straight out of memory: locking hands out pointers into the source itself, so
 * nothing is loaded or copied until a caller does a direct read. One source is a single array cut
 * into fixed blocks, the other a table of separate blocks; both answer a block past the end with
 * null pointers.
 */
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Utilities/LogAssert.h"

MemoryCacheReader::~MemoryCacheReader()
{
    AssertMsg(m_LockCount == 0, "A memory stream block is still locked (%d)", m_LockCount);
}

void MemoryCacheReader::DirectRead(void* destination, size_t position, size_t size)
{
    // The reader checked the range; a caller that did not gets zeros past the end.
    size_t available = position < m_Size ? std::min(size, m_Size - position) : 0;
    if (available != 0)
        std::memcpy(destination, m_Data + position, available);
    if (available < size)
        std::memset(static_cast<UInt8*>(destination) + available, 0, size - available);
}

void MemoryCacheReader::LockCacheBlock(size_t block, UInt8** begin, UInt8** end)
{
    // Counted before the range check, so a lock that returns null pointers needs its unlock too.
    ++m_LockCount;
    const size_t start = block * kCacheSize;
    // The division rejects huge block numbers whose product would wrap. The second test catches an
    // exact end: with 512 bytes, block 2 passes the first test but starts at 512.
    if (block > m_Size / kCacheSize || start >= m_Size)
    {
        *begin = nullptr;
        *end = nullptr;
        return;
    }
    *begin = const_cast<UInt8*>(m_Data) + start;
    *end = const_cast<UInt8*>(m_Data) + std::min(start + kCacheSize, m_Size);
}

void MemoryCacherReadBlocks::DirectRead(void* destination, size_t position, size_t size)
{
    // The blocks need not be adjacent in memory, so one memcpy over the range would not do.
    ReadFileCache(*this, destination, position, size);
}

void MemoryCacherReadBlocks::LockCacheBlock(size_t block, UInt8** begin, UInt8** end)
{
    // The zero test must come first, as the next one divides by the block size.
    if (m_CacheSize == 0 || block > m_Size / m_CacheSize || block * m_CacheSize >= m_Size)
    {
        *begin = nullptr;
        *end = nullptr;
        return;
    }
    const size_t start = block * m_CacheSize;
    *begin = m_Blocks[block];
    *end = m_Blocks[block] + std::min(m_CacheSize, m_Size - start);
}
