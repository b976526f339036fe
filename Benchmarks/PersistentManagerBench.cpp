// Loading a serialized file of 1,000,000 small objects through the persistent
// manager (open, produce, read, integrate and wake, as a scene load does on
// one thread) against memcpy of the same object bytes. The engine's case
// also reports its wall-clock rate: objects_per_s and ms_per_1m_objects
// (items_per_second counts CPU time only, without the waits for the file).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Benchmarks/SmallBenchAsset.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
const int kObjectCount = 1000000;

struct Fixture
{
    std::string folder;
    std::string path;
    std::vector<UInt8> objectBytes; // every object's bytes, one after another
    bool ok = false;

    // The engine must be initialized before the file is written. When no folder can be made, ok
    // stays false and the destructor has nothing to delete.
    Fixture()
    {
        InitializeSmallBenchAssetEngine();
        folder = MakeBenchFolder("orvik-pm-bench");
        if (folder.empty())
            return;
        path = folder + "/level1";
        ok = WriteSmallBenchAssetFile(path, kObjectCount, &objectBytes);
    }

    ~Fixture()
    {
        if (!folder.empty())
        {
            DeleteFile(path);
            DeleteFileOrDirectory(folder);
        }
    }
};

Fixture& GetFixture()
{
    // Built on first use, so the million-object file is written once and shared by both
    // benchmarks, then deleted when the program's statics are destroyed.
    static Fixture s_Fixture;
    return s_Fixture;
}

void LoadFileEngine(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    if (!fixture.ok)
    {
        state.SkipWithError("the fixture file could not be written");
        return;
    }
    PersistentManager& manager = GetPersistentManager();
    double seconds = 0;
    for (auto _ : state)
    {
        const std::chrono::steady_clock::time_point begin = std::chrono::steady_clock::now();
        // Must be read before the load, which raises the highest ID. The check below expects the
        // objects at every second ID after it: with a highest of 100, start is 102, object 1 is at
        // 104 and object 1,000,000 at 2,000,102.
        const int start = manager.GetRemapper().GetHighestInstanceID() + 2;
        LoadProgress progress;
        if (manager.LoadFileCompletelyThreaded(fixture.path, nullptr, nullptr, -1, true, progress) != 0)
        {
            state.SkipWithError("the file could not be loaded");
            return;
        }
        manager.IntegrateAllThreadedObjects();
        // The wall clock stops here, before the checks and unloading, so seconds covers the same
        // work as the benchmark's own timer.
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();

        state.PauseTiming();
        int loaded = 0;
        for (int i = 1; i <= kObjectCount; ++i)
        {
            // Counting and unloading share one pass: each object found is destroyed, so the next
            // iteration does not start with a million more alive.
            if (Object* object = Object::IDToPointer(start + 2 * i))
            {
                ++loaded;
                UnloadObject(object);
            }
        }
        // Dropping the stream makes the next iteration open and read the file again.
        manager.UnloadStream(fixture.path);
        if (loaded != kObjectCount)
            state.SkipWithError("not every object was loaded");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fixture.objectBytes.size()));
    // Stays zero if the first load failed. For 3 iterations in 1.5 seconds, objects is 3,000,000,
    // giving 2,000,000 objects a second and 500 ms per million.
    if (seconds > 0)
    {
        const double objects = static_cast<double>(state.iterations()) * kObjectCount;
        state.counters["objects_per_s"] = benchmark::Counter(objects / seconds);
        state.counters["ms_per_1m_objects"] = benchmark::Counter(seconds * 1000.0 * 1.0e6 / objects);
    }
}

void LoadFileMemcpy(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    // Allocated and zero-filled outside the loop, so the timing holds the copy alone and not the
    // first touch of its pages.
    std::vector<UInt8> destination(fixture.objectBytes.size());
    for (auto _ : state)
    {
        std::memcpy(destination.data(), fixture.objectBytes.data(), fixture.objectBytes.size());
        // Together with ClobberMemory this makes the compiler treat the copied bytes as read;
        // otherwise it could drop the memcpy.
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fixture.objectBytes.size()));
}
} // namespace

// The count is fixed because unloading a million objects runs with the timer paused: choosing
// iterations by measured time would not account for it.
BENCHMARK(LoadFileEngine)->Name("serialize/load_file_1m_objects/engine")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LoadFileMemcpy)->Name("serialize/load_file_1m_objects/memcpy")->Unit(benchmark::kMillisecond);
