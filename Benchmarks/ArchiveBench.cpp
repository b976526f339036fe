// Reading every entry of a 512 MiB archive (kind-0 chunk blocks of the
// default size, header last) through "archive:/" paths, against pread of the
// same byte ranges from the archive file. The archive is written once into a
// temporary folder under /tmp and kept in the page cache; it is deleted at
// exit.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/File/File.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystemCreator.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystemStorage.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/AssetBundleFileSystem.h"

namespace
{
const size_t kEntrySize = 1 << 20;
const size_t kEntryCount = 512;

struct Archive
{
    std::string folder;
    std::string path;
    std::vector<std::string> entries;  // "archive:/..." paths
    std::vector<uint64_t> fileOffsets; // where each entry's bytes lie in the file
    bool ok = false;

    Archive()
    {
        char pattern[] = "/tmp/orvik-archivebench-XXXXXX";
        folder = mkdtemp(pattern);
        path = folder + "/bench.archive";
        ArchiveFileSystemCreator creator;
        ok = creator.Initialize(path, true) && creator.BeginBlock(kCompressionNone, ArchiveFileSystemStorage::kDefaultChunkSize);
        std::vector<char> data(kEntrySize);
        uint32_t x = 1;
        for (size_t i = 0; ok && i < kEntryCount; ++i)
        {
            for (char& c : data)
            {
                x = x * 1664525u + 1013904223u;
                c = static_cast<char>(x >> 24);
            }
            // Each source gets its own path (the writer shares the bytes of a
            // repeated source path) and is removed at once, so the folder
            // never holds more than the archive and one source.
            char name[32];
            std::snprintf(name, sizeof(name), "CAB-bench/e%03zu", i);
            const std::string source = folder + "/source" + std::to_string(i);
            ok = WriteBytesToFile(data.data(), data.size(), source) && creator.AppendFile(source, name);
            std::remove(source.c_str());
            entries.push_back(std::string("archive:/") + name);
        }
        ok = ok && creator.Finalize();
        ArchiveFileSystemStorage storage;
        ok = ok && storage.Initialize(path.c_str());
        for (size_t i = 0; ok && i < kEntryCount; ++i)
        {
            const ArchiveFileSystemStorage::Node* node = storage.FindNode(entries[i].substr(9));
            ok = node != nullptr;
            if (ok)
                fileOffsets.push_back(storage.GetHeader().m_DataOffset + node->offset);
        }
        ok = ok && GetAssetBundleFileSystem()->AddArchive(path.c_str());
    }
    ~Archive()
    {
        GetAssetBundleFileSystem()->RemoveArchive(path.c_str());
        DeleteFileOrDirectory(folder);
    }
};

const Archive& GetArchive()
{
    static Archive s_Archive;
    return s_Archive;
}

void ArchiveReadEngine(benchmark::State& state)
{
    const Archive& archive = GetArchive();
    if (!archive.ok)
    {
        state.SkipWithError("could not write the archive");
        return;
    }
    std::vector<char> buffer(kEntrySize);
    for (auto _ : state)
    {
        for (const std::string& entry : archive.entries)
        {
            File file;
            file.Open(entry, File::kReadPermission);
            benchmark::DoNotOptimize(file.Read(buffer.data(), kEntrySize));
            file.Close();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kEntrySize * kEntryCount));
}

void ArchiveReadPread(benchmark::State& state)
{
    const Archive& archive = GetArchive();
    if (!archive.ok)
    {
        state.SkipWithError("could not write the archive");
        return;
    }
    std::vector<char> buffer(kEntrySize);
    const int fd = open(archive.path.c_str(), O_RDONLY);
    for (auto _ : state)
    {
        for (uint64_t offset : archive.fileOffsets)
            benchmark::DoNotOptimize(pread(fd, buffer.data(), kEntrySize, static_cast<off_t>(offset)));
    }
    close(fd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kEntrySize * kEntryCount));
}

const int s_RegisterArchiveBenchmarks = []()
{
    using benchmark::RegisterBenchmark;
    RegisterBenchmark("virtualfilesystem/archive_read_512m/engine", ArchiveReadEngine)->Unit(benchmark::kMillisecond);
    RegisterBenchmark("virtualfilesystem/archive_read_512m/pread", ArchiveReadPread)->Unit(benchmark::kMillisecond);
    return 0;
}();
} // namespace
