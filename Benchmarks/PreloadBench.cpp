// Loading a list of 200,000 small objects as a queued LoadOperation (read on
// the "OrvikPreload" thread, integrated on the calling thread in time slices
// until done) against reading and integrating the same objects on the calling
// thread through the persistent manager (naive). Wall time: the engine reads
// on another thread.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Benchmarks/SmallBenchAsset.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/LoadOperation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
const int kObjectCount = 200000;

struct Fixture
{
    std::string folder;
    std::string path;
    std::vector<int> instanceIDs;
    bool ok = false;

    Fixture()
    {
        InitializeSmallBenchAssetEngine();
        folder = MakeBenchFolder("orvik-preload-bench");
        if (folder.empty())
            return;
        path = folder + "/sharedassets1.assets";
        ok = WriteSmallBenchAssetFile(path, kObjectCount, nullptr);
        // Instance IDs of a file stay the same across unloads of its stream.
        for (int i = 1; i <= kObjectCount && ok; ++i)
            instanceIDs.push_back(GetPersistentManager().GetInstanceIDFromPathAndFileID(path, i));
    }

    ~Fixture()
    {
        ReleasePreloadManager();
        if (!folder.empty())
        {
            DeleteFile(path);
            DeleteFileOrDirectory(folder);
        }
    }

    // Unloads what an iteration loaded; false when not every object was.
    bool UnloadAll()
    {
        int loaded = 0;
        for (int id : instanceIDs)
        {
            if (Object* object = Object::IDToPointer(id))
            {
                ++loaded;
                UnloadObject(object);
            }
        }
        GetPersistentManager().UnloadStream(path);
        return loaded == kObjectCount;
    }
};

Fixture& GetFixture()
{
    static Fixture s_Fixture;
    return s_Fixture;
}

void LoadListEngine(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    if (!fixture.ok)
    {
        state.SkipWithError("the fixture file could not be written");
        return;
    }
    PreloadManager& preload = GetPreloadManager();
    for (auto _ : state)
    {
        LoadOperation* operation = new LoadOperation();
        operation->GetLoadInstanceIDs().assign(fixture.instanceIDs.begin(), fixture.instanceIDs.end());
        preload.AddToQueue(operation);
        // One frame after another, as the player loop does; the rest of the
        // frame is a yield, so the frames do not starve the loading thread of a core.
        while (!operation->IsDone())
        {
            preload.UpdatePreloading();
            std::this_thread::yield();
        }
        operation->Release();

        state.PauseTiming();
        if (!fixture.UnloadAll())
            state.SkipWithError("not every object was loaded");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}

void LoadListNaive(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    if (!fixture.ok)
    {
        state.SkipWithError("the fixture file could not be written");
        return;
    }
    PersistentManager& manager = GetPersistentManager();
    for (auto _ : state)
    {
        LoadProgress progress;
        manager.Lock();
        manager.LoadObjectsThreaded(fixture.instanceIDs.data(), kObjectCount, progress);
        manager.Unlock();
        manager.IntegrateAllThreadedObjects();

        state.PauseTiming();
        if (!fixture.UnloadAll())
            state.SkipWithError("not every object was loaded");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
} // namespace

BENCHMARK(LoadListEngine)->Name("misc/load_list_200k_objects/engine")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(LoadListNaive)->Name("misc/load_list_200k_objects/naive")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
