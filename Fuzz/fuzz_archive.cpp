// Fuzzes the archive container parser and everything a mounted archive
// serves: the input is mounted from memory, listed, and every entry is opened,
// sought and read (a bounded amount per entry).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Fuzz/FuzzSupport.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

namespace
{
const uint64_t kMaxBytesPerEntry = 1 << 16;

void Initialize()
{
    InitializeFuzzEngine(kFuzzRuntimeOnly);
}

void ReadEntry(ArchiveFileSystem& handler, const char* path)
{
    FileSystemEntry entry(path, &handler);
    entry.IsDir();
    FileAccessor file;
    if (!file.Open(entry, kReadPermission))
        return;
    uint8_t buffer[4096];
    uint64_t total = 0;
    uint64_t got = 0;
    while (total < kMaxBytesPerEntry && file.Read(sizeof(buffer), buffer, got) && got != 0)
        total += got;
    if (file.Seek(1, kEnd))
        file.Read(sizeof(buffer), buffer, got);
    file.Read(file.Size() / 2, 16, buffer, got);
    file.Close();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    std::vector<uint8_t> copy(data, data + size);
    ArchiveFileSystem handler("archive:");
    if (!handler.MountArchiveFromMemory(copy.data(), copy.size(), false))
        return 0;
    FileEntryInfoList listing(kMemDynamicArray);
    handler.Enumerate("archive:/", listing, true, nullptr, 0);
    for (const FileEntryInfo& info : listing)
        ReadEntry(handler, info.path);
    handler.UnmountArchiveFromMemory(copy.data());
    return 0;
}
