// What the kit's tests and the engine's GI data tests share: a stream over
// a string of bytes and an allocator that counts the kit's blocks.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "External/Enlighten/EnlightenKit.h"

namespace enlightentest
{
// Counts the blocks of the kit allocator that are alive.
class CountingAllocator : public Geo::AnsiAllocator
{
public:
    void* Allocate(size_t size, size_t alignment) override
    {
        ++allocations;
        ++live;
        return Geo::AnsiAllocator::Allocate(size, alignment);
    }
    void Free(void* block) override
    {
        --live;
        Geo::AnsiAllocator::Free(block);
    }
    int allocations = 0;
    int live = 0;
};

// A stream over a string of bytes; a short read fails it for good.
class BytesStream : public Geo::IGeoStream
{
public:
    explicit BytesStream(std::string bytes) : m_Bytes(std::move(bytes)) {}
    size_t Write(const void* data, size_t size, size_t count) override
    {
        m_Bytes.resize(m_Position);
        m_Bytes.append(static_cast<const char*>(data), size * count);
        m_Position += size * count;
        return count;
    }
    size_t Read(void* data, size_t size, size_t count) override
    {
        const uint64_t n = size * count;
        if (m_Position > m_Bytes.size() || m_Bytes.size() - m_Position < n)
        {
            m_Ok = false;
            return 0;
        }
        std::memcpy(data, m_Bytes.data() + m_Position, n);
        m_Position += n;
        return count;
    }
    uint64_t GetPosition() const override { return m_Position; }
    bool SetPosition(uint64_t position) override
    {
        m_Position = position;
        return true;
    }
    bool IsEof() const override { return false; }
    bool IsOk() const override { return m_Ok; }
    const std::string& Bytes() const { return m_Bytes; }

private:
    std::string m_Bytes;
    uint64_t m_Position = 0;
    bool m_Ok = true;
};
} // namespace enlightentest
