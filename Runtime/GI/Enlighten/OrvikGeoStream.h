// The GI kit's stream over an open file of the engine's file system, with one
// 4096-byte cache used either for reading or for writing. A writer calls
// FlushWriteCache before the stream goes: the destructor writes nothing.
#pragma once

#include <cstdint>

#include "External/Enlighten/EnlightenKit.h"

class FileAccessor;

class OrvikGeoStream : public Geo::IGeoStream
{
public:
    enum
    {
        kCacheSize = 4096
    };

    explicit OrvikGeoStream(FileAccessor& file) : m_File(file) {}
    ~OrvikGeoStream() override {}

    size_t Write(const void* data, size_t size, size_t count) override;
    size_t Read(void* data, size_t size, size_t count) override;
    uint64_t GetPosition() const override { return m_Position; }
    // Moves the position; the cache stays as it is.
    bool SetPosition(uint64_t position) override
    {
        m_Position = position;
        return true;
    }
    bool IsEof() const override { return m_Eof; }
    bool IsOk() const override { return m_Ok; }

    // Writes the pending bytes; true when none were pending or all went out.
    bool FlushWriteCache();

private:
    // size × count and the end of the range at the position, false (and the
    // stream failed) when either does not fit in 64 bits.
    bool RangeAtPosition(size_t size, size_t count, uint64_t& bytes, uint64_t& end);

    FileAccessor& m_File;
    bool m_Ok = true;
    bool m_Eof = false;
    uint64_t m_Position = 0;
    uint64_t m_CacheStart = 0;
    uint64_t m_CacheSize = 0;
    uint8_t m_Cache[kCacheSize];
};
