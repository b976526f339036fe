// Block destination over a growing byte array (256-byte blocks).
#pragma once

#include "Runtime/Serialize/SerializationCaching/CacheReaderBase.h"
#include "Runtime/Utilities/dynamic_array.h"

class MemoryCacheWriter : public CacheWriterBase
{
public:
    enum
    {
        kCacheSize = 256
    };

    explicit MemoryCacheWriter(dynamic_array<UInt8>& data) : m_Data(data) {}

    // Resizes the array to exactly `size`, releasing spare capacity.
    bool CompleteWriting(size_t size) override;
    // Grows the array to at least 256 (block + 1) bytes, capacity at least doubled.
    void LockCacheBlock(size_t block, UInt8** begin, UInt8** end) override;
    void UnlockCacheBlock(size_t) override {}
    size_t GetCacheSize() const override { return kCacheSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    size_t GetFileLength() const override { return m_Data.size(); }
    UInt8* GetAddressOfMemory() override { return m_Data.data(); }

private:
    dynamic_array<UInt8>& m_Data;
};
