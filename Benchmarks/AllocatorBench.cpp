// The memory manager against glibc malloc, mimalloc and jemalloc:
//  - small: alloc+free pairs of 16-128 bytes through kMemDefault;
//  - mixed: 100,000 live blocks of 16 B to 64 KiB (log-uniform sizes), each
//    step replacing a random one, on 1, 2, 4 and 8 threads (the live blocks
//    are split between the threads; the minor page faults of the timed loop
//    are reported per 1,000 steps as faultsPerKStep, the threads' average);
//  - temp: a nest of eight temporary blocks (64 B to 8 KiB) allocated and
//    released last-in-first-out through kMemTempAlloc.
// mimalloc and jemalloc are loaded with dlopen(RTLD_LOCAL) and called through
// their own entry points (mi_malloc/mi_free, mallocx/dallocx): both libraries
// export malloc, and linking them would replace glibc malloc for the whole
// program, including the "glibc" peer. jemalloc needs more static TLS than
// glibc keeps for libraries loaded at run time, so the program runs itself
// again with the tunable that reserves it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Thread.h"

namespace
{
const bool s_StaticTlsReserved = []
{
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables && std::strstr(tunables, "glibc.rtld.optional_static_tls"))
        return true;
    std::string commandLine;
    if (FILE* file = std::fopen("/proc/self/cmdline", "rb"))
    {
        char buffer[4096];
        size_t read;
        while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
            commandLine.append(buffer, read);
        std::fclose(file);
    }
    std::vector<char*> arguments;
    for (size_t start = 0; start < commandLine.size(); start = commandLine.find('\0', start) + 1)
        arguments.push_back(&commandLine[start]);
    if (arguments.empty())
        return false;
    arguments.push_back(nullptr);
    std::string value = tunables ? std::string(tunables) + ":" : std::string();
    value += "glibc.rtld.optional_static_tls=65536";
    setenv("GLIBC_TUNABLES", value.c_str(), 1);
    execv("/proc/self/exe", arguments.data());
    return false; // could not run again: the jemalloc cases report an error
}();

struct AllocatorApi
{
    void* (*allocate)(size_t size);
    void (*release)(void* p);
    const char* error;
};

void* EngineAllocate(size_t size)
{
    return malloc_internal(size, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
}
void EngineRelease(void* p)
{
    free_alloc_internal(p, kMemDefault);
}
void* EngineTempAllocate(size_t size)
{
    return malloc_internal(size, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
}
void EngineTempRelease(void* p)
{
    free_alloc_internal(p, kMemTempAlloc);
}

void* (*s_MiMalloc)(size_t) = nullptr;
void (*s_MiFree)(void*) = nullptr;
void* (*s_MallocX)(size_t, int) = nullptr;
void (*s_DallocX)(void*, int) = nullptr;

void* JemallocAllocate(size_t size)
{
    return s_MallocX(size, 0);
}
void JemallocRelease(void* p)
{
    s_DallocX(p, 0);
}

AllocatorApi Glibc()
{
    return {&std::malloc, &std::free, nullptr};
}

AllocatorApi Mimalloc()
{
    static const char* error = []() -> const char*
    {
        void* library = dlopen("libmimalloc.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return "libmimalloc.so.2 not found";
        s_MiMalloc = reinterpret_cast<void* (*)(size_t)>(dlsym(library, "mi_malloc"));
        s_MiFree = reinterpret_cast<void (*)(void*)>(dlsym(library, "mi_free"));
        return s_MiMalloc && s_MiFree ? nullptr : "mi_malloc not found";
    }();
    return {s_MiMalloc, s_MiFree, error};
}

AllocatorApi Jemalloc()
{
    static const char* error = []() -> const char*
    {
        void* library = dlopen("libjemalloc.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return "libjemalloc.so.2 could not be loaded";
        s_MallocX = reinterpret_cast<void* (*)(size_t, int)>(dlsym(library, "mallocx"));
        s_DallocX = reinterpret_cast<void (*)(void*, int)>(dlsym(library, "dallocx"));
        return s_MallocX && s_DallocX ? nullptr : "mallocx not found";
    }();
    return {&JemallocAllocate, &JemallocRelease, error};
}

AllocatorApi Engine()
{
    return {&EngineAllocate, &EngineRelease, nullptr};
}

AllocatorApi EngineTemp()
{
    return {&EngineTempAllocate, &EngineTempRelease, nullptr};
}

// The benchmark program's main thread is the engine's main thread, with the
// manager started as the player starts it.
const bool s_MemoryStarted = []
{
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    MemoryManager::StaticInitialize();
    return true;
}();

void SmallPairs(benchmark::State& state, AllocatorApi (*api)())
{
    AllocatorApi a = api();
    if (a.error)
    {
        state.SkipWithError(a.error);
        return;
    }
    size_t size = 16;
    for (auto _ : state)
    {
        void* p = a.allocate(size);
        benchmark::DoNotOptimize(p);
        a.release(p);
        size = size == 128 ? 16 : size + 16;
    }
    state.SetItemsProcessed(state.iterations());
}

const int kLiveBlocks = 100000;
const int kSteps = 1 << 16;

void MixedSizes(benchmark::State& state, AllocatorApi (*api)())
{
    AllocatorApi a = api();
    if (a.error)
    {
        state.SkipWithError(a.error);
        return;
    }
    int live = kLiveBlocks / state.threads();
    std::mt19937 random(static_cast<uint32_t>(state.thread_index() + 1) * 7919u);
    auto randomSize = [&random]
    {
        unsigned bits = 4 + random() % 12; // 16 B ... 64 KiB
        size_t size = (size_t(1) << bits) + random() % (size_t(1) << bits);
        return size > 65536 ? size_t(65536) : size;
    };
    std::vector<size_t> sizes(kSteps);
    std::vector<int> slots(kSteps);
    for (int i = 0; i < kSteps; ++i)
    {
        sizes[i] = randomSize();
        slots[i] = static_cast<int>(random() % static_cast<unsigned>(live));
    }
    std::vector<void*> blocks(static_cast<size_t>(live));
    for (void*& block : blocks)
        block = a.allocate(randomSize());

    rusage usage;
    getrusage(RUSAGE_THREAD, &usage);
    long faults = usage.ru_minflt;
    int step = 0;
    for (auto _ : state)
    {
        void*& block = blocks[static_cast<size_t>(slots[step])];
        a.release(block);
        block = a.allocate(sizes[step]);
        benchmark::DoNotOptimize(block);
        step = (step + 1) & (kSteps - 1);
    }
    getrusage(RUSAGE_THREAD, &usage);
    double steps = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["faultsPerKStep"] =
        benchmark::Counter(static_cast<double>(usage.ru_minflt - faults) * 1000.0 / steps, benchmark::Counter::kAvgThreads);
    if (a.allocate == &EngineAllocate && state.thread_index() == 0)
        state.counters["reservedMiB"] = static_cast<double>(GetMemoryManager().GetTotalReservedMemory()) / (1024.0 * 1024.0);
    for (void* block : blocks)
        a.release(block);
    state.SetItemsProcessed(state.iterations());
}

void TemporaryNest(benchmark::State& state, AllocatorApi (*api)())
{
    AllocatorApi a = api();
    if (a.error)
    {
        state.SkipWithError(a.error);
        return;
    }
    const size_t sizes[8] = {64, 256, 1024, 4096, 128, 512, 2048, 8192};
    void* blocks[8];
    for (auto _ : state)
    {
        for (int i = 0; i < 8; ++i)
        {
            blocks[i] = a.allocate(sizes[i]);
            benchmark::DoNotOptimize(blocks[i]);
        }
        for (int i = 7; i >= 0; --i)
            a.release(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * 8);
}
} // namespace

BENCHMARK_CAPTURE(SmallPairs, engine, Engine)->Name("allocator/small/engine");
BENCHMARK_CAPTURE(SmallPairs, glibc, Glibc)->Name("allocator/small/glibc");
BENCHMARK_CAPTURE(SmallPairs, mimalloc, Mimalloc)->Name("allocator/small/mimalloc");
BENCHMARK_CAPTURE(SmallPairs, jemalloc, Jemalloc)->Name("allocator/small/jemalloc");

#define MIXED(who, api)                                                                                                                    \
    BENCHMARK_CAPTURE(MixedSizes, who, api)->Name("allocator/mixed/" #who)->Threads(1)->Threads(2)->Threads(4)->Threads(8)->UseRealTime()
MIXED(engine, Engine);
MIXED(glibc, Glibc);
MIXED(mimalloc, Mimalloc);
MIXED(jemalloc, Jemalloc);

BENCHMARK_CAPTURE(TemporaryNest, engine, EngineTemp)->Name("allocator/temp/engine");
BENCHMARK_CAPTURE(TemporaryNest, glibc, Glibc)->Name("allocator/temp/glibc");
BENCHMARK_CAPTURE(TemporaryNest, mimalloc, Mimalloc)->Name("allocator/temp/mimalloc");
BENCHMARK_CAPTURE(TemporaryNest, jemalloc, Jemalloc)->Name("allocator/temp/jemalloc");
