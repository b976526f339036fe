#include "Runtime/Serialize/SerializationCaching/CachedReader.h"

#include <algorithm>

#include "Runtime/Utilities/LogAssert.h"

CachedReader::CachedReader()
    : m_CacheCursor(nullptr), m_CacheBegin(nullptr), m_CacheEnd(nullptr), m_Cacher(nullptr), m_Block(-1), m_CacheSize(0),
      m_MinimumPosition(0), m_MaximumPosition(0), m_OutOfBounds(false), m_ActiveResourceImage(nullptr), m_BlockStart(0), m_ReadLimit(0)
{
}

void CachedReader::InitRead(CacheReaderBase& source, size_t position, size_t size)
{
    if (m_Block != -1)
        UnlockCurrentBlock();
    m_Block = -1;
    m_Cacher = &source;
    m_CacheSize = source.GetCacheSize();
    m_MinimumPosition = position;
    m_MaximumPosition = size > SIZE_MAX - position ? SIZE_MAX : position + size;
    m_ReadLimit = std::min(m_MaximumPosition, source.GetFileLength());
    m_OutOfBounds = false;
    m_ActiveResourceImage = nullptr;
    if (m_CacheSize == 0)
    {
        // A source without blocks can give nothing.
        m_ReadLimit = position;
        m_CacheBegin = m_CacheEnd = m_CacheCursor = nullptr;
        m_BlockStart = position;
        OutOfBoundsError(position, size);
        return;
    }
    m_Block = static_cast<SInt32>(position / m_CacheSize);
    LockCacheBlockBounded();
    if (position > m_ReadLimit)
        OutOfBoundsError(position, 0);
    MoveToPosition(position);
}

size_t CachedReader::End()
{
    const size_t position = GetPosition();
    if (position > m_MaximumPosition)
        OutOfBoundsError(position, 0);
    if (m_Block != -1)
        UnlockCurrentBlock();
    m_Block = -1;
    return position;
}

void CachedReader::LockCacheBlockBounded()
{
    UInt8* begin = nullptr;
    UInt8* end = nullptr;
    const size_t block = static_cast<size_t>(m_Block);
    m_Cacher->LockCacheBlock(block, &begin, &end);
    m_BlockStart = block * m_CacheSize;
    size_t available = begin != nullptr && end > begin ? static_cast<size_t>(end - begin) : 0;
    available = std::min(available, m_CacheSize);
    // Every block ends at the permitted range, so the fast paths never read
    // past it.
    if (m_BlockStart >= m_ReadLimit)
        available = 0;
    else
        available = std::min(available, m_ReadLimit - m_BlockStart);
    m_CacheBegin = begin;
    m_CacheEnd = begin + available;
    m_CacheCursor = begin;
}

void CachedReader::UnlockCurrentBlock()
{
    m_Cacher->UnlockCacheBlock(static_cast<size_t>(m_Block));
}

void CachedReader::SwitchToBlock(size_t block)
{
    if (m_Block != -1 && static_cast<size_t>(m_Block) == block)
        return;
    if (m_Block != -1)
        UnlockCurrentBlock();
    m_Block = static_cast<SInt32>(block);
    LockCacheBlockBounded();
}

void CachedReader::MoveToPosition(size_t position)
{
    const size_t available = static_cast<size_t>(m_CacheEnd - m_CacheBegin);
    if (m_Block == -1 || position < m_BlockStart || position - m_BlockStart > available)
    {
        SwitchToBlock(position / m_CacheSize);
    }
    const size_t offset = std::min(position - m_BlockStart, static_cast<size_t>(m_CacheEnd - m_CacheBegin));
    m_CacheCursor = m_CacheBegin + offset;
}

bool CachedReader::CheckReadRange(size_t position, size_t size)
{
    if (m_OutOfBounds)
        return false;
    if (position < m_MinimumPosition || size > m_ReadLimit || position > m_ReadLimit - size)
    {
        OutOfBoundsError(position, size);
        return false;
    }
    return true;
}

void CachedReader::OutOfBoundsError(size_t, size_t)
{
    if (m_OutOfBounds)
        return;
    m_OutOfBounds = true;
    const std::string path = m_Cacher != nullptr ? m_Cacher->GetPathName() : std::string();
    ErrorString("The file '" + path + "' is corrupted! Remove it and launch orvik again!\n[Position out of bounds!]");
}

void CachedReader::ReadSlow(void* destination, size_t size)
{
    size_t position = GetPosition();
    if (!CheckReadRange(position, size))
    {
        std::memset(destination, 0, size);
        return;
    }
    if (size > m_CacheSize)
    {
        // A read larger than a block goes to the source in one piece: a key
        // list or a blob array is one copy instead of a walk over its blocks.
        m_Cacher->DirectRead(destination, position, size);
        MoveToPosition(position + size);
        return;
    }
    UInt8* out = static_cast<UInt8*>(destination);

    // Up to the next block boundary. The cursor lies in the current block
    // or at its end, so its offset there is its place in its block.
    const size_t cursorOffset = static_cast<size_t>(m_CacheCursor - m_CacheBegin);
    const size_t inBlock = cursorOffset < m_CacheSize ? cursorOffset : position % m_CacheSize;
    if (inBlock != 0)
    {
        const size_t piece = std::min(size, m_CacheSize - inBlock);
        UpdateReadCache(out, piece);
        out += piece;
        size -= piece;
        position += piece;
    }

    // Whole blocks bypass the cache.
    const size_t wholeBytes = (size / m_CacheSize) * m_CacheSize;
    if (wholeBytes != 0 && !m_OutOfBounds)
    {
        m_Cacher->DirectRead(out, position, wholeBytes);
        out += wholeBytes;
        size -= wholeBytes;
        position += wholeBytes;
        MoveToPosition(position);
    }

    while (size != 0)
    {
        const size_t piece = std::min(size, m_CacheSize);
        UpdateReadCache(out, piece);
        out += piece;
        size -= piece;
    }
}

void CachedReader::UpdateReadCache(void* destination, size_t size)
{
    const size_t position = GetPosition();
    UInt8* out = static_cast<UInt8*>(destination);
    if (!CheckReadRange(position, size))
    {
        std::memset(out, 0, size);
        return;
    }
    // The current block's number when the position lies in it.
    const size_t block = m_Block != -1 && position - m_BlockStart < m_CacheSize ? static_cast<size_t>(m_Block) : position / m_CacheSize;
    SwitchToBlock(block);
    const size_t offset = position - m_BlockStart;
    const size_t available = static_cast<size_t>(m_CacheEnd - m_CacheBegin);
    const size_t first = offset < available ? std::min(size, available - offset) : 0;
    if (first != 0)
        std::memcpy(out, m_CacheBegin + offset, first);
    m_CacheCursor = m_CacheBegin + std::min(offset + first, available);
    if (first == size)
        return;

    // The value continues in the next block; a source that delivered less
    // than its length promised leaves a gap, which reads as out of bounds.
    const size_t rest = size - first;
    if (offset + first != m_CacheSize)
    {
        OutOfBoundsError(position + first, rest);
        std::memset(out + first, 0, rest);
        return;
    }
    SwitchToBlock(block + 1);
    const size_t nextAvailable = static_cast<size_t>(m_CacheEnd - m_CacheBegin);
    if (rest > nextAvailable)
    {
        OutOfBoundsError(position + first, rest);
        std::memset(out + first, 0, rest);
        return;
    }
    std::memcpy(out + first, m_CacheBegin, rest);
    m_CacheCursor = m_CacheBegin + rest;
}

void CachedReader::ReadAtSlow(void* destination, size_t size, SInt64 position)
{
    if (position < 0 || !CheckReadRange(static_cast<size_t>(position), size))
    {
        if (position < 0)
            OutOfBoundsError(0, size);
        std::memset(destination, 0, size);
        return;
    }
    MoveToPosition(static_cast<size_t>(position));
    Read(destination, size);
}

void CachedReader::Skip(SInt64 bytes)
{
    if (m_OutOfBounds)
        return;
    const SInt64 position = static_cast<SInt64>(GetPosition());
    // Positions stay far below 2^63, so this cannot wrap.
    const SInt64 target = position + bytes;
    if (target < static_cast<SInt64>(m_MinimumPosition) || static_cast<size_t>(target) > m_ReadLimit)
    {
        OutOfBoundsError(static_cast<size_t>(position), 0);
        return;
    }
    MoveToPosition(static_cast<size_t>(target));
}

void CachedReader::SetPosition(size_t position)
{
    if (m_OutOfBounds)
        return;
    if (position < m_MinimumPosition || position > m_ReadLimit)
    {
        OutOfBoundsError(position, 0);
        return;
    }
    MoveToPosition(position);
}

UInt8* CachedReader::FetchResourceImageData(size_t offset, size_t size)
{
    if (m_ActiveResourceImage == nullptr)
    {
        ErrorString("Resource image for '" + GetSerializedFilePathName() + "' couldn't be loaded!");
        return nullptr;
    }
    const size_t imageSize = m_ActiveResourceImage->GetSize();
    if (m_ActiveResourceImage->GetData() == nullptr || offset > imageSize || size > imageSize - offset)
    {
        ErrorStringMsg("Resource image data for '%s' is out of range (offset %zu, size %zu, image size %zu)",
                       GetSerializedFilePathName().c_str(), offset, size, imageSize);
        return nullptr;
    }
    return m_ActiveResourceImage->GetData() + offset;
}

void CachedReader::GetStreamingInfo(size_t offset, size_t size, StreamingInfo* info) const
{
    info->offset = offset;
    info->size = size;
    info->path = m_ActiveResourceImage != nullptr ? m_ActiveResourceImage->GetPath() : std::string();
}

std::string CachedReader::GetSerializedFilePathName() const
{
    return m_Cacher != nullptr ? m_Cacher->GetPathName() : std::string();
}
