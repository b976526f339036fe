// File access through the engine's file system against the plain system
// calls on the same files (kept in the page cache): sequential reads through
// FileAccessor against read(), whole small files against open/read/close,
// asynchronous block reads against pread, and memory files against memcpy.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
// Registers pairs of benchmarks before main starts; in each pair the engine and a plain peer do
// the same work. The disk benchmarks share one temporary folder, made by the first of them that
// asks for it and deleted at exit, while the memory ones share a constant 1 MiB source and leave
// that folder alone. Buffers are prepared ahead of the state loop, because only the loop is timed.
// Where a byte rate is reported, it comes from the known sizes and the iteration count, not from
// what the calls return.
const size_t kLargeFileSize = 32 << 20;
const size_t kSmallFileSize = 4096;
const size_t kChunk = 64 << 10;
const size_t kMemoryFileSize = 1 << 20;
const size_t kMemoryChunk = 4096;

// Owns the folder and both files for the rest of the process. Its one instance is a static, so the
// destructor runs at normal exit, after the benchmarks.
struct Files
{
    std::string folder;
    std::string large;
    std::string small;

    Files()
    {
        // mkdtemp writes the chosen suffix over the X's in place, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/orvik-filebench-XXXXXX";
        folder = mkdtemp(pattern);
        large = folder + "/large.bin";
        small = folder + "/small.bin";
        std::vector<char> data(kLargeFileSize);
        // A fixed seed gives the same file contents on every run; each byte is the low 8 bits of
        // one generated value.
        std::mt19937 gen(7);
        for (char& c : data)
            c = static_cast<char>(gen());
        WriteBytesToFile(data.data(), data.size(), large);
        WriteBytesToFile(data.data(), kSmallFileSize, small);
    }
    ~Files()
    {
        // The read manager is cleaned up first, while the files named in its requests still exist.
        CleanupAsyncReadManager();
        DeleteFileOrDirectory(folder);
    }
};

// The files are written on the first call, which the disk benchmarks make before their loops, so
// the 32 MiB of setup is not timed. A run filtered to the memory benchmarks creates no files.
const Files& GetFiles()
{
    static Files s_Files;
    return s_Files;
}

void SequentialEngine(benchmark::State& state, size_t chunk)
{
    const Files& files = GetFiles();
    std::vector<char> buffer(chunk);
    for (auto _ : state)
    {
        FileAccessor file;
        file.Open(files.large.c_str(), kReadPermission);
        uint64_t got = 0;
        // Only a false result from Read ends this loop; the count in got is not looked at. Open
        // and Close are timed too, spread over 512 chunks at 64 KiB or 8192 at 4 KiB.
        while (file.Read(chunk, buffer.data(), got))
            benchmark::DoNotOptimize(buffer.data());
        file.Close();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeFileSize));
}

void SequentialRead(benchmark::State& state, size_t chunk)
{
    const Files& files = GetFiles();
    std::vector<char> buffer(chunk);
    for (auto _ : state)
    {
        int fd = open(files.large.c_str(), O_RDONLY);
        // read returns 0 at the end of the file and -1 on an error, and both stop the loop. A full
        // pass at 64 KiB is 512 reads with data and one more that returns 0.
        while (read(fd, buffer.data(), chunk) > 0)
            benchmark::DoNotOptimize(buffer.data());
        close(fd);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeFileSize));
}

void SmallFileEngine(benchmark::State& state)
{
    const Files& files = GetFiles();
    dynamic_array<uint8_t> buffer;
    for (auto _ : state)
    {
        ReadBufferFromFile(buffer, files.small);
        benchmark::DoNotOptimize(buffer.data());
    }
}

void SmallFileRead(benchmark::State& state)
{
    const Files& files = GetFiles();
    std::vector<char> buffer(kSmallFileSize);
    for (auto _ : state)
    {
        // The size is known beforehand, so the peer makes just three calls and never asks for the
        // file's length.
        int fd = open(files.small.c_str(), O_RDONLY);
        benchmark::DoNotOptimize(read(fd, buffer.data(), buffer.size()));
        close(fd);
    }
}

// Every block of the file requested at once, then waited for, as a reader
// that reads ahead does.
void AsyncBlocksEngine(benchmark::State& state, size_t block)
{
    const Files& files = GetFiles();
    // The block size must divide the file size, or the tail would go unread while still being
    // counted in the byte rate. 64 KiB gives exactly 512 blocks.
    const size_t count = kLargeFileSize / block;
    std::vector<char> buffer(kLargeFileSize);
    std::unique_ptr<AsyncReadCommand[]> commands(new AsyncReadCommand[count]);
    for (size_t i = 0; i < count; ++i)
    {
        commands[i].fileName = files.large;
        // Each command has its own slice of the buffer, at the same position as in the file, so
        // blocks may complete in any order. Block 3 of 64 KiB goes to byte 196608.
        commands[i].buffer = buffer.data() + i * block;
        commands[i].offset = i * block;
        commands[i].size = block;
    }
    for (auto _ : state)
    {
        for (size_t i = 0; i < count; ++i)
            AsyncReadRequest(&commands[i]);
        // Every command must be done before the next iteration, which submits the same command
        // objects and buffer slices again.
        for (size_t i = 0; i < count; ++i)
            AsyncReadWaitDone(&commands[i]);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeFileSize));
}

void AsyncBlocksPread(benchmark::State& state, size_t block)
{
    const Files& files = GetFiles();
    const size_t count = kLargeFileSize / block;
    std::vector<char> buffer(kLargeFileSize);
    int fd = open(files.large.c_str(), O_RDONLY);
    for (auto _ : state)
    {
        // pread takes its offset as an argument and leaves the descriptor's position alone, so one
        // open file serves all iterations without seeking back.
        for (size_t i = 0; i < count; ++i)
            benchmark::DoNotOptimize(pread(fd, buffer.data() + i * block, block, static_cast<off_t>(i * block)));
    }
    close(fd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeFileSize));
}

// One block requested and waited for at a time, as a direct read does.
void AsyncOneBlockEngine(benchmark::State& state, size_t block)
{
    const Files& files = GetFiles();
    std::vector<char> buffer(block);
    AsyncReadCommand command;
    command.fileName = files.large;
    command.buffer = buffer.data();
    command.size = block;
    size_t offset = 0;
    for (auto _ : state)
    {
        // The single command is reused, so its offset may change only once the previous wait has
        // returned.
        command.offset = offset;
        AsyncReadRequest(&command);
        AsyncReadWaitDone(&command);
        // The modulus keeps offset below file size minus block, so a whole block always fits. With
        // 7168 the last offset of the first lap is 33546240; the next sum, 33553408, wraps to 6144
        // and not to 0, so later laps read at other positions.
        offset = (offset + block) % (kLargeFileSize - block);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * block));
}

void AsyncOneBlockPread(benchmark::State& state, size_t block)
{
    const Files& files = GetFiles();
    std::vector<char> buffer(block);
    int fd = open(files.large.c_str(), O_RDONLY);
    size_t offset = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(pread(fd, buffer.data(), block, static_cast<off_t>(offset)));
        // The same walk as in the engine's version, so both read the same offsets in the same
        // order.
        offset = (offset + block) % (kLargeFileSize - block);
    }
    close(fd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * block));
}

const std::vector<char>& MemorySource()
{
    static std::vector<char> s_Source(kMemoryFileSize, 'm');
    return s_Source;
}

// Overwrites a memory file in place (its blocks exist after the first pass).
void MemoryWriteEngine(benchmark::State& state)
{
    GetFileSystem().MountMemoryFileSystem();
    const std::vector<char>& source = MemorySource();
    FileAccessor file;
    file.Open("mem:/bench/write.bin", kReadWritePermission);
    for (auto _ : state)
    {
        uint64_t written = 0;
        // Explicit offsets make each pass start again at byte 0 with 256 writes of 4 KiB; the file
        // does not grow from one iteration to the next.
        for (size_t at = 0; at < kMemoryFileSize; at += kMemoryChunk)
            file.Write(at, kMemoryChunk, source.data() + at, written);
        benchmark::ClobberMemory();
    }
    // Closed before the delete, so no accessor is still open on the file. The library may call
    // this function several times while it settles on an iteration count, and each call opens and
    // deletes the file anew.
    file.Close();
    GetFileSystem().Delete("mem:/bench/write.bin", false);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMemoryFileSize));
}

void MemoryReadEngine(benchmark::State& state)
{
    GetFileSystem().MountMemoryFileSystem();
    const std::vector<char>& source = MemorySource();
    WriteBytesToFile(source.data(), source.size(), "mem:/bench/read.bin");
    // The vector zero-fills its memory, so the target's pages are already touched when timing
    // starts.
    std::vector<char> target(kMemoryFileSize);
    FileAccessor file;
    file.Open("mem:/bench/read.bin", kReadPermission);
    for (auto _ : state)
    {
        uint64_t got = 0;
        for (size_t at = 0; at < kMemoryFileSize; at += kMemoryChunk)
            file.Read(at, kMemoryChunk, target.data() + at, got);
        benchmark::DoNotOptimize(target.data());
    }
    file.Close();
    GetFileSystem().Delete("mem:/bench/read.bin", false);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMemoryFileSize));
}

// Copies in the same 4 KiB steps as the engine's versions, so the difference is the cost per call
// and not the chunk size.
void MemoryMemcpy(benchmark::State& state)
{
    const std::vector<char>& source = MemorySource();
    std::vector<char> target(kMemoryFileSize);
    for (auto _ : state)
    {
        for (size_t at = 0; at < kMemoryFileSize; at += kMemoryChunk)
            std::memcpy(target.data() + at, source.data() + at, kMemoryChunk);
        // This lets the target's address escape, and the clobber after it makes the compiler
        // assume that memory is read; without the pair the copies could be dropped.
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMemoryFileSize));
}

// The initialiser runs the lambda during static initialisation, so the names are known before main
// runs the benchmarks. The 0 only gives the constant a value.
const int s_RegisterFileBenchmarks = []()
{
    using benchmark::RegisterBenchmark;
    RegisterBenchmark("virtualfilesystem/sequential-64KiB/engine", [](benchmark::State& s) { SequentialEngine(s, kChunk); });
    RegisterBenchmark("virtualfilesystem/sequential-64KiB/read", [](benchmark::State& s) { SequentialRead(s, kChunk); });
    RegisterBenchmark("virtualfilesystem/sequential-4KiB/engine", [](benchmark::State& s) { SequentialEngine(s, 4096); });
    RegisterBenchmark("virtualfilesystem/sequential-4KiB/read", [](benchmark::State& s) { SequentialRead(s, 4096); });
    RegisterBenchmark("virtualfilesystem/small-file-4KiB/engine", SmallFileEngine);
    RegisterBenchmark("virtualfilesystem/small-file-4KiB/read", SmallFileRead);
    // By default rates use the calling thread's CPU time, which leaves out time spent blocked and
    // work on other threads. Both sides of the async pairs use wall time so that they compare.
    RegisterBenchmark("virtualfilesystem/async-blocks-64KiB/engine", [](benchmark::State& s) { AsyncBlocksEngine(s, kChunk); })
        ->UseRealTime();
    RegisterBenchmark("virtualfilesystem/async-blocks-64KiB/pread", [](benchmark::State& s) { AsyncBlocksPread(s, kChunk); })
        ->UseRealTime();
    RegisterBenchmark("virtualfilesystem/async-one-block-7KiB/engine", [](benchmark::State& s) { AsyncOneBlockEngine(s, 7168); })
        ->UseRealTime();
    RegisterBenchmark("virtualfilesystem/async-one-block-7KiB/pread", [](benchmark::State& s) { AsyncOneBlockPread(s, 7168); })
        ->UseRealTime();
    RegisterBenchmark("virtualfilesystem/memfile-write-1MiB/engine", MemoryWriteEngine);
    RegisterBenchmark("virtualfilesystem/memfile-write-1MiB/memcpy", MemoryMemcpy);
    RegisterBenchmark("virtualfilesystem/memfile-read-1MiB/engine", MemoryReadEngine);
    // The same function is registered under a second name, so that the read case also has its peer
    // beside it.
    RegisterBenchmark("virtualfilesystem/memfile-read-1MiB/memcpy", MemoryMemcpy);
    return 0;
}();
} // namespace
