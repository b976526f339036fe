// LZMA decoding of a 128 MiB payload ("OrvikWeb" container with one entry)
// fed to a web stream in 128 KiB pieces, decoded on its decompression thread
// and written under "mem:/", against `xz --format=lzma -dc` (one thread) on
// the same LZMA stream, its output read from a pipe and dropped. The stream
// is encoded once with `lzma_alone e` (8 MiB dictionary, fast mode) into a temporary
// folder under /tmp, deleted at exit.
//   bundles/lzma_stream_128m/engine       the stream thread woken as data arrives
//   bundles/lzma_stream_128m/xz           the peer
//   bundles/lzma_stream_128m_fixed_sleep/engine
//                                         the thread polling every 0.05 s
// Counter "extra_peak_MiB": the largest resident growth during the first run
// beyond the output already written to memory files (sampled every 1 ms).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Benchmarks/BenchFiles.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/OrvikWebStream.h"
#include "Runtime/Misc/WebStreamFileStream.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tools/ContainerWriter/ContainerWriter.h"

namespace
{
const size_t kPayloadSize = size_t(128) << 20;
const size_t kPieceSize = size_t(128) << 10;

// Builds the compressed container in its constructor. ok turns true at the very end, so a return
// at an earlier step leaves it false and the benchmarks skip themselves.
struct Payload
{
    std::string folder;
    std::string lzmaPath;
    std::vector<uint8_t> container;
    bool ok = false;

    Payload()
    {
        char pattern[] = "/tmp/orvik-bundlesbench-XXXXXX";
        folder = mkdtemp(pattern);
        const std::string rawPath = folder + "/payload.raw";
        lzmaPath = folder + "/payload.lzma";
        // Text-like data: words of a small vocabulary, about 4:1 with LZMA.
        static const char* const kWords[] = {"orvik ",   "stream ", "bundle ", "asset ", "level ", "scene ",     "the ",    "of ",
                                             "texture ", "mesh ",   "shader ", "0x1f ",  "\n",     "transform ", "object ", "id "};
        std::vector<ContainerEntry> entries(1);
        entries[0].name = "CAB-bench";
        // An empty entry is laid out first to learn the directory's length, and the entry then
        // gets what remains of the 128 MiB. This holds as long as the directory's length does not
        // depend on the entry's size.
        const std::vector<uint8_t> directory = BuildContainerDirectory({{"CAB-bench", std::vector<uint8_t>()}});
        const size_t entrySize = kPayloadSize - directory.size();
        std::vector<uint8_t> data = BuildContainerDirectory({{"CAB-bench", std::vector<uint8_t>(entrySize)}});
        data.reserve(kPayloadSize);
        uint32_t x = 12345;
        while (data.size() < kPayloadSize)
        {
            // The seed is fixed, so each run gets the same text. The word comes from bits 20 to
            // 23, because the low bits of such a generator repeat quickly: the lowest one just
            // alternates.
            x = x * 1664525u + 1013904223u;
            const char* word = kWords[(x >> 20) & 15];
            // The size test inside the word cuts the last one short, so the payload ends at
            // exactly kPayloadSize, which the benchmarks check for.
            for (const char* c = word; *c != 0 && data.size() < kPayloadSize; ++c)
                data.push_back(uint8_t(*c));
        }
        FILE* raw = std::fopen(rawPath.c_str(), "wb");
        if (raw == nullptr || std::fwrite(data.data(), 1, data.size(), raw) != data.size() || std::fclose(raw) != 0)
            return;
        const std::string command = "lzma_alone e '" + rawPath + "' '" + lzmaPath + "' -d23 -a0 -mfhc4 >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return;
        std::remove(rawPath.c_str());
        const std::vector<uint8_t> stream = ReadAll(lzmaPath);
        // An .lzma file opens with a 13-byte header, 5 bytes of properties and 8 of unpacked size;
        // anything shorter cannot be a stream.
        if (stream.size() < 13)
            return;
        ContainerOptions options;
        container = WriteContainerHeader(options, {{uint32_t(stream.size()), uint32_t(data.size())}}, stream.size());
        container.insert(container.end(), stream.begin(), stream.end());
        ok = true;
    }
    // Runs at exit, as the payload is a static. rmdir removes nothing but an empty folder, so the
    // file goes first.
    ~Payload()
    {
        std::remove(lzmaPath.c_str());
        rmdir(folder.c_str());
    }
};

Payload& GetPayload()
{
    static Payload payload;
    return payload;
}

// The second field of statm is the resident size in pages, hence the multiplication. A file that
// cannot be read counts as 0.
int64_t ResidentBytes()
{
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr)
        return 0;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    std::fclose(statm);
    return int64_t(resident) * sysconf(_SC_PAGESIZE);
}

// Samples the resident size every millisecond while a stream runs: the
// largest growth beyond the output already written to memory files.
struct ExtraMemorySampler
{
    std::atomic<bool> stop{false};
    std::atomic<OrvikWebStream*> stream{nullptr};
    int64_t base = ResidentBytes();
    // Plain, not atomic: the sampling thread writes it and Finish reads it after the join.
    int64_t peak = 0;
    // Declared last because members are initialised in this order: the thread starts at once and
    // reads the ones above, base included.
    std::thread thread{[this]
                       {
                           while (!stop.load())
                           {
                               const int64_t resident = ResidentBytes();
                               int64_t written = 0;
                               if (OrvikWebStream* current = stream.load())
                                   if (FileStream* files = current->GetFileStream())
                                       written = int64_t(files->GetProcessedBytes());
                               // Output bytes are held in memory too, so they are taken off: 70
                               // MiB of growth with 60 MiB written counts as 10. Before the stream
                               // is set, written stays 0.
                               peak = std::max(peak, resident - base - written);
                               std::this_thread::sleep_for(std::chrono::milliseconds(1));
                           }
                       }};
    // Has to be called before the sampler is destroyed, since destroying a joinable std::thread
    // ends the program.
    int64_t Finish()
    {
        stop = true;
        thread.join();
        return peak;
    }
};

void RunEngine(benchmark::State& state, bool wakeOnData)
{
    Payload& payload = GetPayload();
    if (!payload.ok)
    {
        state.SkipWithError("lzma_alone could not encode the payload");
        return;
    }
    GetFileSystem().MountMemoryFileSystem();
    // A static switch, not tied to one stream, so it goes back to true after the loop for whatever
    // runs next.
    OrvikWebStream::SetWakeOnData(wakeOnData);
    bool first = true;
    for (auto _ : state)
    {
        // Made before the stream, so the base excludes whatever the stream allocates.
        std::unique_ptr<ExtraMemorySampler> sampler;
        if (first)
            sampler.reset(new ExtraMemorySampler());
        OrvikWebStream* stream = ORVIK_NEW(OrvikWebStream, kMemFile)(nullptr, Hash128(), 0);
        if (sampler)
            sampler->stream = stream;
        const std::vector<uint8_t>& bytes = payload.container;
        for (size_t at = 0; at < bytes.size(); at += kPieceSize)
            stream->FeedDownloadData(bytes.data() + at, std::min(kPieceSize, bytes.size() - at), false);
        stream->FeedDownloadData(nullptr, 0, true);
        stream->WaitForThreadDecompression();
        // The failure test comes first, so the file stream is asked for its size just when
        // decoding succeeded.
        if (stream->IsFailed() || stream->GetFileStream()->GetProcessedBytes() != kPayloadSize)
            state.SkipWithError(stream->IsFailed() ? stream->GetError().c_str() : "short output");
        // The sampler's thread still reads the stream through its pointer, so it is joined before
        // Release.
        if (sampler)
        {
            state.counters["extra_peak_MiB"] = double(sampler->Finish()) / double(1 << 20);
            first = false;
        }
        stream->Release();
    }
    OrvikWebStream::SetWakeOnData(true);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPayloadSize));
}

void BM_LzmaStreamEngine(benchmark::State& state)
{
    RunEngine(state, true);
}

void BM_LzmaStreamFixedSleep(benchmark::State& state)
{
    RunEngine(state, false);
}

void BM_LzmaStreamXz(benchmark::State& state)
{
    Payload& payload = GetPayload();
    if (!payload.ok)
    {
        state.SkipWithError("lzma_alone could not encode the payload");
        return;
    }
    const std::string command = "xz --format=lzma -T1 -dc '" + payload.lzmaPath + "'";
    std::vector<uint8_t> buffer(kPieceSize);
    for (auto _ : state)
    {
        FILE* pipe = popen(command.c_str(), "r");
        size_t total = 0;
        size_t got;
        // Reading to the end keeps xz from blocking on a full pipe; pclose then waits for it and
        // gives its exit status. Starting the process is part of the measured time.
        while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            total += got;
        if (pclose(pipe) != 0 || total != kPayloadSize)
            state.SkipWithError("xz failed");
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPayloadSize));
}
} // namespace

// Real time, because the decoding happens on another thread or in another process, which this
// thread's CPU time would leave out.
BENCHMARK(BM_LzmaStreamEngine)->Name("bundles/lzma_stream_128m/engine")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_LzmaStreamXz)->Name("bundles/lzma_stream_128m/xz")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_LzmaStreamFixedSleep)
    ->Name("bundles/lzma_stream_128m_fixed_sleep/engine")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
