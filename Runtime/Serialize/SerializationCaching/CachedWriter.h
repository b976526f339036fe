// The byte destination of every streamed write: keeps one block of a
// CacheWriterBase locked and moves on to the next block as it fills.
#pragma once

#include <cstddef>
#include <cstring>

#include "Runtime/Serialize/SerializationCaching/CacheReaderBase.h"

class CachedWriter
{
public:
    // A second cursor into the same destination.
    struct ActiveWriter
    {
        UInt8* cursor = nullptr;
        UInt8* blockBegin = nullptr;
        UInt8* blockEnd = nullptr;
        SInt32 block = -1;
        CacheWriterBase* cacher = nullptr;

        size_t GetPosition() const
        {
            return block < 0 ? 0 : static_cast<size_t>(block) * cacher->GetCacheSize() + static_cast<size_t>(cursor - blockBegin);
        }
    };

    CachedWriter() {}

    // Locks block 0 and places the cursor at its begin.
    void InitWrite(CacheWriterBase& destination);
    static void InitActiveWriter(ActiveWriter& writer, CacheWriterBase& destination);

    void Write(const void* data, size_t size)
    {
        if (size < static_cast<size_t>(m_Writer.blockEnd - m_Writer.cursor))
        {
            std::memcpy(m_Writer.cursor, data, size);
            m_Writer.cursor += size;
            return;
        }
        WriteSlow(data, size);
    }
    template <class T> void Write(const T& value) { Write(&value, sizeof(T)); }

    // A piece larger than one block is refused (nothing written).
    void UpdateWriteCache(const void* data, size_t size);
    void Align4Write();
    size_t GetPosition() const { return m_Writer.GetPosition(); }
    // Positions in the current block and the next one; others are ignored.
    void SetPosition(size_t position);
    // Unlocks the block and tells the destination the final length.
    bool CompleteWriting();

    CacheWriterBase* GetCacher() const { return m_Writer.cacher; }

private:
    void WriteSlow(const void* data, size_t size);
    void MoveToBlock(SInt32 block);

    ActiveWriter m_Writer;
};
