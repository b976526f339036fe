// The byte source of every streamed read: keeps one block of a
// CacheReaderBase locked and moves from block to block. Reads are confined to
// the range given to InitRead; a read outside it is reported once, yields
// zeros and moves nothing.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/SerializationCaching/CacheReaderBase.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

class CachedReader
{
public:
    CachedReader();

    // Permits [position, position + size) and places the cursor at position.
    void InitRead(CacheReaderBase& source, size_t position, size_t size);
    // Checks the final position, unlocks the block and returns the position.
    size_t End();

    void Read(void* destination, size_t size)
    {
        if (size <= static_cast<size_t>(m_CacheEnd - m_CacheCursor))
        {
            std::memcpy(destination, m_CacheCursor, size);
            m_CacheCursor += size;
            return;
        }
        ReadSlow(destination, size);
    }
    template <class T> void Read(T& value) { Read(&value, sizeof(T)); }

    // The next `size` bytes in place when they lie wholly in the current
    // block (then a Read of them would copy exactly these), else null. The
    // cursor stays; SkipInBlock moves it past bytes a peek gave.
    const UInt8* PeekInBlock(size_t size) const
    {
        return size <= static_cast<size_t>(m_CacheEnd - m_CacheCursor) ? m_CacheCursor : nullptr;
    }
    void SkipInBlock(size_t size) { m_CacheCursor += size; }
    // How far (0 to 3 bytes) the cursor is past a 4-byte boundary, as Align4Read counts them.
    size_t GetOffsetPastAlign4() const { return static_cast<size_t>(m_CacheCursor - m_CacheBegin) & 3; }

    // Reads `size` bytes at an absolute position and leaves the cursor after
    // them. Positions outside the permitted range yield zeros.
    void ReadAt(void* destination, size_t size, SInt64 position)
    {
        const size_t blockStart = m_BlockStart;
        if (position >= static_cast<SInt64>(m_MinimumPosition) && static_cast<size_t>(position) >= blockStart)
        {
            const size_t offset = static_cast<size_t>(position) - blockStart;
            const size_t available = static_cast<size_t>(m_CacheEnd - m_CacheBegin);
            if (offset <= available && size <= available - offset)
            {
                std::memcpy(destination, m_CacheBegin + offset, size);
                m_CacheCursor = m_CacheBegin + offset + size;
                return;
            }
        }
        ReadAtSlow(destination, size, position);
    }

    void Skip(SInt64 bytes);
    void SetPosition(size_t position);
    size_t GetPosition() const { return m_BlockStart + static_cast<size_t>(m_CacheCursor - m_CacheBegin); }
    // Advances to the next multiple of 4 of the absolute position.
    void Align4Read()
    {
        const size_t offset = static_cast<size_t>(m_CacheCursor - m_CacheBegin);
        const size_t aligned = (offset + 3) & ~static_cast<size_t>(3);
        if (aligned <= static_cast<size_t>(m_CacheEnd - m_CacheBegin))
            m_CacheCursor = m_CacheBegin + aligned;
        else
            SetPosition(m_BlockStart + aligned);
    }

    // Bytes between the cursor and the end of what may be read.
    size_t GetRemainingBytes() const
    {
        const size_t position = GetPosition();
        return position < m_ReadLimit ? m_ReadLimit - position : 0;
    }
    size_t GetMinimumPosition() const { return m_MinimumPosition; }
    size_t GetMaximumPosition() const { return m_MaximumPosition; }
    bool IsOutOfBounds() const { return m_OutOfBounds; }
    // Sets the out-of-bounds flag and logs the corruption message, once.
    void OutOfBoundsError(size_t position, size_t size);
    // Sets the out-of-bounds flag without a message, for a caller that found
    // the data unusable and logged why itself.
    void StopReading() { m_OutOfBounds = true; }

    // Resource images.
    void InitResourceImages(const ResourceImageGroup& group) { m_ResourceImageGroup = group; }
    void SetActiveResourceImage(ResourceImageGroupIndex index) { m_ActiveResourceImage = m_ResourceImageGroup.resourceImages[index]; }
    ResourceImage* GetActiveResourceImage() const { return m_ActiveResourceImage; }
    void ClearActiveResourceImage() { m_ActiveResourceImage = nullptr; }
    // The active image's bytes at [offset, offset + size), or null (logged)
    // without an active image or when the range passes the image's end.
    UInt8* FetchResourceImageData(size_t offset, size_t size);
    void GetStreamingInfo(size_t offset, size_t size, StreamingInfo* info) const;

    CacheReaderBase* GetCacher() const { return m_Cacher; }
    std::string GetSerializedFilePathName() const;
    static std::string GetNicePath(CacheReaderBase& source) { return source.GetPathName(); }

private:
    void ReadSlow(void* destination, size_t size);
    void ReadAtSlow(void* destination, size_t size, SInt64 position);
    // Copies a value of at most one block that is not wholly inside the current block.
    void UpdateReadCache(void* destination, size_t size);
    bool CheckReadRange(size_t position, size_t size);
    void SwitchToBlock(size_t block);
    void LockCacheBlockBounded();
    void UnlockCurrentBlock();
    // Moves the cursor without checking the range.
    void MoveToPosition(size_t position);

    UInt8* m_CacheCursor;
    UInt8* m_CacheBegin;
    UInt8* m_CacheEnd;
    CacheReaderBase* m_Cacher;
    SInt32 m_Block;
    size_t m_CacheSize;
    size_t m_MinimumPosition;
    size_t m_MaximumPosition;
    bool m_OutOfBounds;
    ResourceImage* m_ActiveResourceImage;
    ResourceImageGroup m_ResourceImageGroup;
    // Derived: the current block's first absolute position, and the end of
    // what may be read (the permitted end or the source's length, the smaller).
    size_t m_BlockStart;
    size_t m_ReadLimit;
};
