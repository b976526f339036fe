#include "Runtime/Serialize/SerializationCaching/CacheReaderBase.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Utilities/LogAssert.h"

UInt8* CacheReaderBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}

bool CacheWriterBase::WriteHeaderAndCloseFile(void*, size_t, size_t)
{
    return false;
}

UInt8* CacheWriterBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}

void ReadFileCache(CacheReaderBase& source, void* destination, size_t position, size_t size)
{
    if (size == 0)
        return;
    const size_t cacheSize = source.GetCacheSize();
    UInt8* out = static_cast<UInt8*>(destination);
    const size_t first = position / cacheSize;
    const size_t last = (position + size - 1) / cacheSize;
    for (size_t block = first; block <= last; ++block)
    {
        const size_t blockStart = block * cacheSize;
        const size_t from = std::max(position, blockStart);
        const size_t to = std::min(position + size, blockStart + cacheSize);
        UInt8* begin = nullptr;
        UInt8* end = nullptr;
        source.LockCacheBlock(block, &begin, &end);
        const size_t available = begin != nullptr ? static_cast<size_t>(end - begin) : 0;
        const size_t offset = from - blockStart;
        size_t copied = 0;
        if (offset < available)
            copied = std::min(to - from, available - offset);
        if (copied != 0)
            std::memcpy(out + (from - position), begin + offset, copied);
        if (copied < to - from)
            std::memset(out + (from - position) + copied, 0, to - from - copied);
        source.UnlockCacheBlock(block);
    }
}
