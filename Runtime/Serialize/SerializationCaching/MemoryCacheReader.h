// Block sources over memory: a byte array (MemoryCacheReader, 256-byte
// blocks) and a list of memory blocks (MemoryCacherReadBlocks).
#pragma once

#include "Runtime/Serialize/SerializationCaching/CacheReaderBase.h"
#include "Runtime/Utilities/dynamic_array.h"

// Borrows the bytes: they are neither copied nor freed here and must outlive the reader.
class MemoryCacheReader : public CacheReaderBase
{
public:
    enum
    {
        kCacheSize = 256
    };

    // Pointer and size are taken now, so the array must not be resized or reallocated while the
    // reader is in use.
    explicit MemoryCacheReader(const dynamic_array<UInt8>& data) : m_Data(data.data()), m_Size(data.size()), m_LockCount(0) {}
    MemoryCacheReader(const void* data, size_t size) : m_Data(static_cast<const UInt8*>(data)), m_Size(size), m_LockCount(0) {}
    ~MemoryCacheReader() override;

    void DirectRead(void* destination, size_t position, size_t size) override;
    void LockCacheBlock(size_t block, UInt8** begin, UInt8** end) override;
    void UnlockCacheBlock(size_t) override { --m_LockCount; }
    size_t GetCacheSize() const override { return kCacheSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    size_t GetFileLength() const override { return m_Size; }
    // The const is cast away only to fit the interface; the bytes were handed in as const.
    UInt8* GetAddressOfMemory() override { return const_cast<UInt8*>(m_Data); }

    int GetLockCount() const { return m_LockCount; }

private:
    const UInt8* m_Data;
    size_t m_Size;
    // Locks not yet given back; the destructor asserts that it is zero.
    int m_LockCount;
};

class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    // blocks[b] holds bytes [b * cacheSize, min((b + 1) * cacheSize, size)).
    MemoryCacherReadBlocks(UInt8** blocks, size_t size, size_t cacheSize) : m_Blocks(blocks), m_Size(size), m_CacheSize(cacheSize) {}

    void DirectRead(void* destination, size_t position, size_t size) override;
    void LockCacheBlock(size_t block, UInt8** begin, UInt8** end) override;
    // Locks are not counted for this source, so there is nothing to undo.
    void UnlockCacheBlock(size_t) override {}
    size_t GetCacheSize() const override { return m_CacheSize; }
    std::string GetPathName() const override { return "none"; }
    size_t GetFileLength() const override { return m_Size; }
    // Only the first block lies at this address; bytes from m_CacheSize on must be reached through
    // the block table.
    UInt8* GetAddressOfMemory() override { return m_Blocks[0]; }

private:
    // The caller owns both the table and the blocks it points to.
    UInt8** m_Blocks;
    size_t m_Size;
    size_t m_CacheSize;
};
