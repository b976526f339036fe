// Cloning a 1,000-game-object hierarchy (each with a transform and one data
// component that links to its parent) against streaming the same data
// components through the streamed write and read visitors alone, into
// objects that already exist: no structure, no remapping, no waking.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/CloneObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializationCaching/CachedReader.h"
#include "Runtime/Serialize/SerializationCaching/CachedWriter.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Misc/RegisterAllClasses.h"

using Orvik::GameObject;

namespace
{
// A lazily built fixture makes a tree of live game objects once, and both benchmarks draw on it.
// The engine run hands the tree's root to CloneObject and destroys each copy with the clock
// stopped. The naive run walks the flat source list and sends each data component through a byte
// array into the destination of the same index. Both count one game object as one item, so their
// rates compare directly.
const int kCloneBenchClassID = 297;
const int kGameObjectCount = 1000;
const int kBranching = 8;

class CloneBenchData : public Orvik::Component
{
public:
    CloneBenchData(MemLabelId label, ObjectCreationMode mode) : Orvik::Component(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kCloneBenchClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(CloneBenchData, label)(label, mode); }

    DECLARE_OBJECT_SERIALIZE()

    PPtr<GameObject> m_Parent;
    float m_Values[4] = {};
    std::vector<SInt32> m_Indices;
};

// One body serves both directions: the write and the read visitor each run it, so the fields are
// read back in the order they were written. A field added here changes the work of both
// benchmarks.
template <class TransferFunction> void CloneBenchData::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_Parent, "m_Parent");
    for (float& value : m_Values)
        transfer.Transfer(value, "value");
    transfer.Transfer(m_Indices, "m_Indices");
}
} // namespace

// Stands at file scope and still finds the class, since names in an unnamed namespace are visible
// in the scope around it.
IMPLEMENT_OBJECT_SERIALIZE(CloneBenchData)

namespace
{
// The order matters: runtime initializers first, then the engine's classes, then the benchmark's
// own class, which names CLASS_Component as its base. Each registration is followed by
// InitializeAllClasses, and the lookups skip classes that other code in the process has already
// registered.
void EnsureCloneClasses()
{
    static bool s_Done = false;
    if (s_Done)
        return;
    s_Done = true;
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    if (Object::ClassIDToRTTI(CLASS_GameObject) == nullptr)
    {
        RegisterAllClasses();
        Object::InitializeAllClasses();
    }
    if (Object::ClassIDToRTTI(kCloneBenchClassID) == nullptr)
    {
        Object::RegisterClass(kCloneBenchClassID, CLASS_Component, "CloneBenchData", sizeof(CloneBenchData), CloneBenchData::PRODUCE, false,
                              false);
        Object::InitializeAllClasses();
    }
    Orvik::GameObjectManager::StaticInitialize();
    GameObject::InitializeMessageHandlers();
}

// Holds plain pointers and has no destructor, so the objects stay in place for every later run.
// Entry i of sources and entry i of destinations belong together.
struct CloneFixture
{
    GameObject* root = nullptr;
    std::vector<CloneBenchData*> sources;
    std::vector<CloneBenchData*> destinations;

    CloneFixture()
    {
        EnsureCloneClasses();
        std::vector<GameObject*> gos;
        for (int i = 0; i < kGameObjectCount; ++i)
        {
            GameObject& go = *static_cast<GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
            go.Reset();
            go.SetName("Node");
            go.AwakeFromLoad(kAwakeCreatedFromCode);
            Transform& t = *static_cast<Transform*>(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered));
            t.Reset();
            // The transform goes in before the node can serve as a parent, because later nodes
            // call GetTransform on it.
            go.AddComponentInternal(&t);
            CloneBenchData& data = *static_cast<CloneBenchData*>(Object::Produce(kCloneBenchClassID, 0, kMemBaseObject, kCreateRegistered));
            go.AddComponentInternal(&data);
            go.Activate();
            // Node 0 is the root and keeps an unset m_Parent. The parent index is always below i,
            // so that node already exists: nodes 1 to 8 hang under 0, node 9 under 1, and node 999
            // under 998 / 8 = 124.
            if (i > 0)
            {
                GameObject& parent = *gos[static_cast<size_t>((i - 1) / kBranching)];
                t.SetParent(&parent.GetTransform(), kKeepLocalValues);
                data.m_Parent = &parent;
            }
            t.SetLocalPosition(Vector3f(static_cast<float>(i), 1.0f, 2.0f));
            // Gives each component its own values: node 2 gets 8, 9, 10 and 11. The largest, 3999,
            // is exact in a float.
            for (int k = 0; k < 4; ++k)
                data.m_Values[k] = static_cast<float>(i * 4 + k);
            data.m_Indices.assign(8, i);
            gos.push_back(&go);
            sources.push_back(&data);
            // Destinations are never added to a game object; they serve only as targets for the
            // read.
            destinations.push_back(static_cast<CloneBenchData*>(Object::Produce(kCloneBenchClassID, 0, kMemBaseObject, kCreateRegistered)));
        }
        root = gos[0];
    }
};

// The static is built on the first call. Both benchmarks call this before their loop, so building
// the tree is not timed.
CloneFixture& GetCloneFixture()
{
    static CloneFixture s_Fixture;
    return s_Fixture;
}

void Clone1000Engine(benchmark::State& state)
{
    CloneFixture& fixture = GetCloneFixture();
    for (auto _ : state)
    {
        Object* copy = CloneObject(*fixture.root);
        benchmark::DoNotOptimize(copy);
        // Destroying the copy is left out of the time, and doing it in each iteration keeps the
        // copies from piling up.
        state.PauseTiming();
        DestroyObjectHighLevel(copy, true);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kGameObjectCount);
}
BENCHMARK(Clone1000Engine)->Name("gamecode/clone_1000/engine")->Unit(benchmark::kMicrosecond);

// Each data component written to one reused byte array and read back into
// its waiting destination.
void Clone1000Naive(benchmark::State& state)
{
    CloneFixture& fixture = GetCloneFixture();
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    for (auto _ : state)
    {
        for (size_t i = 0; i < fixture.sources.size(); ++i)
        {
            // Starting from an empty array makes bytes.size() below the length of this component
            // alone.
            bytes.resize_uninitialized(0);
            MemoryCacheWriter memoryWriter(bytes);
            StreamedBinaryWrite<false> write;
            write.Init(kCopySerializedMode, BuildTargetSelection::NoTarget());
            write.GetCachedWriter().InitWrite(memoryWriter);
            fixture.sources[i]->VirtualRedirectTransfer(write);
            // Has to come before the reader is set up, which takes bytes.size() as the end of its
            // data.
            write.GetCachedWriter().CompleteWriting();

            MemoryCacheReader memoryReader(bytes);
            StreamedBinaryRead<false> read;
            read.Init(kCopySerializedMode).InitRead(memoryReader, 0, bytes.size());
            fixture.destinations[i]->VirtualRedirectTransfer(read);
            read.GetCachedReader().End();
        }
        // Makes the compiler treat the destinations as observed, so the stores into them are kept.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kGameObjectCount);
}
BENCHMARK(Clone1000Naive)->Name("gamecode/clone_1000/naive")->Unit(benchmark::kMicrosecond);
} // namespace
