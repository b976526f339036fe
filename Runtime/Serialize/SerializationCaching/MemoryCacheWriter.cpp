/*
 * Grows a caller's byte array block by block during writing and cuts it to the final length at the
 * end.
 */
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"

#include <algorithm>

bool MemoryCacheWriter::CompleteWriting(size_t size)
{
    size = std::min(size, m_Data.size());
    // Built under the same memory label and swapped in, so the array ends without the unused tail
    // of its last block.
    dynamic_array<UInt8> exact(m_Data.get_memory_label());
    exact.reserve(size);
    exact.assign(m_Data.begin(), m_Data.begin() + size);
    m_Data.swap(exact);
    return true;
}

void MemoryCacheWriter::LockCacheBlock(size_t block, UInt8** begin, UInt8** end)
{
    // Locking block 2 needs 768 bytes. Growth can move the storage, so pointers from an earlier
    // lock must not be used afterwards.
    const size_t required = (block + 1) * kCacheSize;
    if (m_Data.size() < required)
    {
        if (m_Data.capacity() < required)
            m_Data.reserve(std::max(required, m_Data.capacity() * 2));
        // The added bytes are undefined until the writer fills them.
        m_Data.resize_uninitialized(required);
    }
    *begin = m_Data.data() + block * kCacheSize;
    *end = *begin + kCacheSize;
}
