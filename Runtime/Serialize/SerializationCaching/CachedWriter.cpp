#include "Runtime/Serialize/SerializationCaching/CachedWriter.h"

#include <algorithm>

void CachedWriter::InitActiveWriter(ActiveWriter& writer, CacheWriterBase& destination)
{
    writer.cacher = &destination;
    writer.block = 0;
    destination.LockCacheBlock(0, &writer.blockBegin, &writer.blockEnd);
    writer.cursor = writer.blockBegin;
}

void CachedWriter::InitWrite(CacheWriterBase& destination)
{
    InitActiveWriter(m_Writer, destination);
}

void CachedWriter::MoveToBlock(SInt32 block)
{
    m_Writer.cacher->UnlockCacheBlock(static_cast<size_t>(m_Writer.block));
    m_Writer.block = block;
    m_Writer.cacher->LockCacheBlock(static_cast<size_t>(block), &m_Writer.blockBegin, &m_Writer.blockEnd);
    m_Writer.cursor = m_Writer.blockBegin;
}

void CachedWriter::WriteSlow(const void* data, size_t size)
{
    const size_t cacheSize = m_Writer.cacher->GetCacheSize();
    const UInt8* in = static_cast<const UInt8*>(data);
    while (size != 0)
    {
        const size_t piece = std::min(size, cacheSize);
        UpdateWriteCache(in, piece);
        in += piece;
        size -= piece;
    }
}

void CachedWriter::UpdateWriteCache(const void* data, size_t size)
{
    const size_t cacheSize = m_Writer.cacher->GetCacheSize();
    if (size > cacheSize)
        return;
    const UInt8* in = static_cast<const UInt8*>(data);
    const size_t room = static_cast<size_t>(m_Writer.blockEnd - m_Writer.cursor);
    const size_t first = std::min(size, room);
    std::memcpy(m_Writer.cursor, in, first);
    m_Writer.cursor += first;
    if (m_Writer.cursor == m_Writer.blockEnd)
    {
        MoveToBlock(m_Writer.block + 1);
        std::memcpy(m_Writer.cursor, in + first, size - first);
        m_Writer.cursor += size - first;
    }
}

void CachedWriter::Align4Write()
{
    static const UInt8 kZeros[4] = {0, 0, 0, 0};
    const size_t padding = (4 - (GetPosition() & 3)) & 3;
    if (padding != 0)
        Write(kZeros, padding);
}

void CachedWriter::SetPosition(size_t position)
{
    const size_t cacheSize = m_Writer.cacher->GetCacheSize();
    const size_t block = position / cacheSize;
    const size_t current = static_cast<size_t>(m_Writer.block);
    if (block == current)
        m_Writer.cursor = m_Writer.blockBegin + (position - block * cacheSize);
    else if (block == current + 1)
    {
        MoveToBlock(static_cast<SInt32>(block));
        m_Writer.cursor = m_Writer.blockBegin + (position - block * cacheSize);
    }
}

bool CachedWriter::CompleteWriting()
{
    const size_t position = GetPosition();
    m_Writer.cacher->UnlockCacheBlock(static_cast<size_t>(m_Writer.block));
    return m_Writer.cacher->CompleteWriting(position);
}
