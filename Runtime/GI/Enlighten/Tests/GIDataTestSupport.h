// What the GI data tests share: files put into the memory file system, a
// stream over bytes, hashes and the kit's allocator counted.
#pragma once

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "External/Enlighten/EnlightenKit.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Tools/GIDataWriter/GIDataWriter.h"

namespace gitest
{
inline const char* const kMemoryFolder = "mem:/gidata";

inline bool PutFile(const std::string& path, const std::string& bytes)
{
    GetFileSystem().MountMemoryFileSystem();
    FileAccessor file;
    uint64_t written = 0;
    return file.Open(path.c_str(), kWritePermission) && (bytes.empty() || file.Write(bytes.size(), bytes.data(), written)) &&
           written == bytes.size() && file.Close();
}

inline Hash128 MakeHash(uint8_t first, uint8_t second = 0x23)
{
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<uint8_t>(0x10 + i * 13);
    bytes[0] = first;
    bytes[1] = second;
    return Hash128(bytes, 16);
}

// Puts the kind's file of the hash into the memory folder.
inline bool PutGIFile(const Hash128& hash, GIDataKind kind, const std::string& bytes, const std::string& folder = kMemoryFolder)
{
    return PutFile(folder + "/" + GetGIDataRelativePath(hash.hashData.bytes, kind), bytes);
}

inline void RemoveMemoryFolder()
{
    FileSystemEntry(kMemoryFolder).Delete(true);
}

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
} // namespace gitest
