// Loading a serialized file of 1,000,000 small objects through the persistent
// manager (open, produce, read, integrate and wake, as a scene load does on
// one thread) against memcpy of the same object bytes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/FileVFS.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
const int kObjectCount = 1000000;
const int kBenchAssetClassID = 296;
// m_Value, m_Weight, m_Ref (file index, local ID).
const size_t kObjectBytes = 4 + 4 + 4 + 8;

class BenchAsset : public EditorExtension
{
public:
    BenchAsset(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kBenchAssetClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(BenchAsset, label)(label, mode); }
    static void RegisterClass()
    {
        Object::RegisterClass(kBenchAssetClassID, CLASS_EditorExtension, "PersistentBenchAsset", sizeof(BenchAsset), &PRODUCE, false,
                              false);
    }
    DECLARE_OBJECT_SERIALIZE()

    SInt32 m_Value = 0;
    float m_Weight = 0;
    PPtr<Object> m_Ref;
};

template <class TransferFunction> void BenchAsset::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Weight, "m_Weight");
    transfer.Transfer(m_Ref, "m_Ref");
}

struct Fixture
{
    std::string folder;
    std::string path;
    std::vector<UInt8> objectBytes; // every object's bytes, one after another
    bool ok = false;

    Fixture()
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        if (Object::ClassIDToRTTI(CLASS_EditorExtension) == nullptr)
            RegisterAllClasses();
        RegisterInitializeClassCallback(kBenchAssetClassID, &BenchAsset::RegisterClass, nullptr, nullptr, nullptr);
        Object::InitializeAllClasses();
        InitPathNamePersistentManager();

        char pattern[] = "/tmp/orvik-pm-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return;
        folder = pattern;
        path = folder + "/level1";

        // Without type trees: every object is read streamed.
        SerializedFileWriter writer(14, false, false);
        objectBytes.reserve(static_cast<size_t>(kObjectCount) * kObjectBytes);
        for (int i = 1; i <= kObjectCount; ++i)
        {
            const SInt32 value = i;
            const float weight = i * 0.5f;
            const SInt32 fileIndex = 0;
            const SInt64 localID = i % kObjectCount + 1;
            std::vector<UInt8> bytes(kObjectBytes);
            std::memcpy(&bytes[0], &value, 4);
            std::memcpy(&bytes[4], &weight, 4);
            std::memcpy(&bytes[8], &fileIndex, 4);
            std::memcpy(&bytes[12], &localID, 8);
            objectBytes.insert(objectBytes.end(), bytes.begin(), bytes.end());
            writer.AddRawObject(i, kBenchAssetClassID, bytes);
        }
        ok = writer.WriteToFile(path);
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
    for (auto _ : state)
    {
        const int start = manager.GetRemapper().GetHighestInstanceID() + 2;
        LoadProgress progress;
        if (manager.LoadFileCompletelyThreaded(fixture.path, nullptr, nullptr, -1, true, progress) != 0)
        {
            state.SkipWithError("the file could not be loaded");
            return;
        }
        manager.IntegrateAllThreadedObjects();

        state.PauseTiming();
        int loaded = 0;
        for (int i = 1; i <= kObjectCount; ++i)
        {
            if (Object* object = Object::IDToPointer(start + 2 * i))
            {
                ++loaded;
                UnloadObject(object);
            }
        }
        manager.UnloadStream(fixture.path);
        if (loaded != kObjectCount)
            state.SkipWithError("not every object was loaded");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fixture.objectBytes.size()));
}

void LoadFileMemcpy(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    std::vector<UInt8> destination(fixture.objectBytes.size());
    for (auto _ : state)
    {
        std::memcpy(destination.data(), fixture.objectBytes.data(), fixture.objectBytes.size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fixture.objectBytes.size()));
}
} // namespace

IMPLEMENT_OBJECT_SERIALIZE(BenchAsset)

BENCHMARK(LoadFileEngine)->Name("serialize/load_file_1m_objects/engine")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LoadFileMemcpy)->Name("serialize/load_file_1m_objects/memcpy")->Unit(benchmark::kMillisecond);
