// bindings/navmesh_calculate_path: 1,000 paths from the demo's navigation
// ground onto its island (across the jump link), each with its corners read
// as a new array, by NavMesh.CalculatePath from C#, against the same paths
// and corners computed by native code (the peer "native").
// bindings/agent_set_destination: 100,000 NavMeshAgent.SetDestination calls
// from C# on an agent placed on the ground, against an empty internal call
// with the same arguments in the same runtime (the peer "mono"), and against
// the same calls of the component from native code ("native").
#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Benchmarks/BenchScripting.h"
#include "Runtime/AI/Internal/Components/NavMeshAgent.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshQuery.h"
#include "Runtime/AI/Internal/NavMeshData.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/AI/Internal/NavMeshPath.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Testing/TransferTestSupport.h"
#include "Tools/DemoGame/DemoNavigation.h"

namespace
{
// The native loop reports this count through SetItemsProcessed and the managed loop is given it as
// its length, so both contenders must share it for their rates to compare.
const int kPathsPerRun = 1000;
const int kDestinationsPerRun = 100000;

// Raw internal calls get no marshalling, so the parameters must match what the runtime passes: the
// object, then the vector by address. The result is one byte wide, like a managed bool.
unsigned char EmptySetDestination(MonoObject*, const Vector3f*)
{
    return 1;
}

// The demo's ground loaded for the run.
struct BenchNavigationGround
{
    NavMeshData* asset = nullptr;
    int layer = 0;
    BenchNavigationGround()
    {
        StartEngineCoreForBenchmarks();
        // The ground is built anew by each benchmark run in the same process, so the manager is
        // created only when none exists yet.
        if (GetNavMeshManagerPtr() == nullptr)
            InitializeNavMeshManager();
        asset = static_cast<NavMeshData*>(Object::Produce(CLASS_NavMeshData, 0, kMemBaseObject, kCreateRegistered));
        // The demo ground is serialized to bytes and read back into the registered asset, so the
        // asset is filled by the object's own reading code.
        const std::vector<uint8_t> written = WriteNavMeshDataObject(MakeDemoNavigationGround());
        ReadObjectFromBytes(*asset, dynamic_array<UInt8>(written.begin(), written.end(), kMemTempAlloc));
        // Users of this struct take a layer below 1 as a failed load and skip their run; the
        // destructor unloads only a layer above 0.
        layer = GetNavMeshManager().LoadData(*asset);
    }
    ~BenchNavigationGround()
    {
        // The data leaves the manager before the asset it was loaded from is destroyed.
        if (layer > 0)
            GetNavMeshManager().UnloadData(layer);
        DestroySingleObject(asset);
    }
    // A copy would unload the same layer and destroy the same asset a second time.
    BenchNavigationGround(const BenchNavigationGround&) = delete;
    BenchNavigationGround& operator=(const BenchNavigationGround&) = delete;
};

MonoClass* BenchNavigationClass()
{
    MonoManager* manager = GetBenchMonoManager();
    // Registration happens once per process, on the first call that finds a runtime. A call
    // without a runtime leaves the flag clear, so a later one can still register.
    static bool s_Registered = false;
    if (manager != nullptr && !s_Registered)
    {
        // The name has to match the managed class and method exactly, and must be known before the
        // managed loop first calls it.
        mono::dangerous_add_raw_internal_call("BenchNavigation::EmptySetDestination", reinterpret_cast<const void*>(&EmptySetDestination));
        s_Registered = true;
    }
    return manager != nullptr ? manager->GetMonoClassWithAssemblyName("BenchNavigation", "", "Assembly-CSharp.dll") : nullptr;
}

// Runs a static factory without arguments. A null class, a missing method and a thrown exception
// all end as null, so callers have one case to test. The result is not rooted here.
MonoObject* MakeSubject(MonoClass* klass, const char* factory)
{
    MonoMethod* make = klass != nullptr ? mono::class_get_method_from_name(klass, factory, 0) : nullptr;
    MonoObject* exception = nullptr;
    MonoObject* subject = make != nullptr ? mono::runtime_invoke(make, nullptr, nullptr, &exception) : nullptr;
    return exception == nullptr ? subject : nullptr;
}

void RunNavigationLoop(benchmark::State& state, const char* factory, const char* loop, int count)
{
    // Declared first so that it outlives everything below: the subject is made on a loaded ground,
    // and the agent is destroyed before the ground is unloaded on return.
    BenchNavigationGround ground;
    if (ground.layer < 1)
    {
        state.SkipWithError("the demo's navigation ground did not load");
        return;
    }
    MonoClass* klass = BenchNavigationClass();
    MonoObject* subject = MakeSubject(klass, factory);
    // Only a native local refers to the subject, so a handle keeps it alive through the loop. The
    // 0 asks for an unpinned handle, and a handle value of 0 means there was no subject.
    const uint32_t handle = subject != nullptr ? mono::gchandle_new(subject, 0) : 0;
    RunManagedBenchLoop(state, klass, loop, subject, count);
    if (handle != 0)
        mono::gchandle_free(handle);
    // This runs after both factories, MakePath included. An exception is caught in the local and
    // dropped, as the timing is already over.
    MonoMethod* destroy = klass != nullptr ? mono::class_get_method_from_name(klass, "DestroyAgentObject", 0) : nullptr;
    MonoObject* exception = nullptr;
    if (destroy != nullptr)
        mono::runtime_invoke(destroy, nullptr, nullptr, &exception);
}

void CalculatePathEngine(benchmark::State& state)
{
    RunNavigationLoop(state, "MakePath", "Paths", kPathsPerRun);
}

void CalculatePathNative(benchmark::State& state)
{
    BenchNavigationGround ground;
    if (ground.layer < 1)
    {
        state.SkipWithError("the demo's navigation ground did not load");
        return;
    }
    NavMeshManager& manager = GetNavMeshManager();
    // The filter and the path are reused for all iterations; the corner array alone is allocated
    // per path, to match the new array read in C#.
    const dtQueryFilter filter;
    NavMeshPath path;
    const Vector3f source(1, 0, 2);
    const Vector3f target(14, 2, 6);
    int corners = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kPathsPerRun; ++i)
        {
            const int polygons = manager.CalculatePolygonPath(path, source, target, filter);
            // The same polygons + 2 sizes the array and limits the corners written, so a path of 3
            // polygons gets room for 5. With no polygons the array still holds 2 and its pointer
            // stays valid.
            std::vector<Vector3f> found(static_cast<size_t>(polygons + 2));
            corners += manager.CalculatePathCorners(found.data(), polygons + 2, path);
            benchmark::DoNotOptimize(found.data());
        }
    }
    benchmark::DoNotOptimize(corners);
    state.SetItemsProcessed(state.iterations() * kPathsPerRun);
}

// This and the empty variant differ only in the managed loop they name, so the gap between their
// times is the work behind the real call.
void SetDestinationEngine(benchmark::State& state)
{
    RunNavigationLoop(state, "MakeAgent", "Destinations", kDestinationsPerRun);
}

void SetDestinationMono(benchmark::State& state)
{
    RunNavigationLoop(state, "MakeAgent", "EmptyDestinations", kDestinationsPerRun);
}

// The same destinations given by native code to the same agent: the
// component's own cost (the nearest polygon of each point), for comparison.
void SetDestinationNative(benchmark::State& state)
{
    BenchNavigationGround ground;
    MonoClass* klass = BenchNavigationClass();
    MonoObject* subject = ground.layer >= 1 ? MakeSubject(klass, "MakeAgent") : nullptr;
    NavMeshAgent* agent = subject != nullptr ? ReadOnlyScriptingObjectOfType<NavMeshAgent>(subject).GetPtr() : nullptr;
    // Timing starts only for an agent that has joined the crowd system; a null subject, a null
    // component and an unplaced agent all end here.
    if (agent == nullptr || !agent->InCrowdSystem())
    {
        state.SkipWithError("the agent was not placed on the demo's navigation ground");
        return;
    }
    int set = 0;
    for (auto _ : state)
    {
        // i & 3 cycles x through 6, 7, 8 and 9 (i = 5 gives 7), so two calls in a row never ask
        // for the same point.
        for (int i = 0; i < kDestinationsPerRun; ++i)
            set += agent->SetDestination(Vector3f(static_cast<float>(6 + (i & 3)), 0.0f, 3.0f)) ? 1 : 0;
    }
    benchmark::DoNotOptimize(set);
    state.SetItemsProcessed(state.iterations() * kDestinationsPerRun);
    // The agent goes while the ground is still loaded. The class needs no null test here, since an
    // agent could not have been made without it.
    MonoMethod* destroy = mono::class_get_method_from_name(klass, "DestroyAgentObject", 0);
    MonoObject* exception = nullptr;
    if (destroy != nullptr)
        mono::runtime_invoke(destroy, nullptr, nullptr, &exception);
}
} // namespace

BENCHMARK(CalculatePathEngine)->Name("bindings/navmesh_calculate_path/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(CalculatePathNative)->Name("bindings/navmesh_calculate_path/native")->Unit(benchmark::kMicrosecond);
BENCHMARK(SetDestinationEngine)->Name("bindings/agent_set_destination/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(SetDestinationMono)->Name("bindings/agent_set_destination/mono")->Unit(benchmark::kMicrosecond);
BENCHMARK(SetDestinationNative)->Name("bindings/agent_set_destination/native")->Unit(benchmark::kMicrosecond);
