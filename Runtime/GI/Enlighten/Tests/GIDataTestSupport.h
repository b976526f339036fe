// What the GI data tests share: files put into the memory file system and
// hashes, beside the kit tests' stream over bytes and counted allocator.
#pragma once

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "External/Enlighten/EnlightenKit.h"
#include "Testing/EnlightenKitTestSupport.h"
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

using enlightentest::BytesStream;
using enlightentest::CountingAllocator;
} // namespace gitest
