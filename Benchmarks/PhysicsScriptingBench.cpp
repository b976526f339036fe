// bindings/physics_raycast_1000: 1,000 Physics.Raycast calls from C# over a
// field of 100 static boxes, against the same rays cast natively through
// PhysicsManager::Raycast (the peer "naive": the kit's work without the
// managed call, the direction rule or the hit's copy).
// bindings/rigidbody_addforce: Rigidbody.AddForce from C# on an awake body,
// against an empty internal call with the same arguments registered in the
// same runtime (the peer "mono": the runtime's own cost of the call).
#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/BenchPhysicsManagers.h"
#include "Benchmarks/BenchScripting.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Dynamics3/PrimitiveColliders.h"
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Both raycast benchmarks report items as iterations times this count, so the managed loop and the
// native loop have to cast the same number of rays for their rates to compare.
const int kRaysPerRun = 1000;
const int kAddForcesPerRun = 1000;

void EmptyAddForce(MonoObject*, const Vector3f*, int) {}

// The managers, a 10 x 10 field of static boxes and one awake body, for the
// length of one benchmark.
struct PhysicsScriptingScene
{
    // Being a member, this is constructed before the constructor body reads gPhysicsScene and
    // destroyed after the destructor body has run, so the objects are created and destroyed while
    // the managers are alive.
    BenchPhysicsManagers managers;
    std::vector<Orvik::GameObject*> objects;
    // This and body stay null when setup stops early; the benchmarks test for null instead of a
    // separate status flag.
    MonoClass* bench = nullptr;
    Rigidbody* body = nullptr;

    PhysicsScriptingScene()
    {
        MonoManager* scripting = GetBenchMonoManager();
        // Returning here leaves objects empty, so the destructor has nothing to destroy.
        if (scripting == nullptr || gPhysicsScene == nullptr)
            return;
        // Each benchmark function builds its own scene, but the runtime keeps the registration, so
        // it is done once per process.
        static bool s_Registered = false;
        if (!s_Registered)
        {
            mono::dangerous_add_raw_internal_call("BenchPhysics::EmptyAddForce", reinterpret_cast<const void*>(&EmptyAddForce));
            s_Registered = true;
        }
        for (int i = 0; i < 100; ++i)
        {
            Orvik::GameObject& box = CreateGameObject("bench box", "Transform", "BoxCollider", nullptr);
            // Boxes stand 2 units apart in a grid centred on the origin, from -9 to 9 on x and z.
            // For example, i = 37 gives x = 7 * 2 - 9 = 5 and z = 3 * 2 - 9 = -3.
            box.GetTransform().SetPosition(
                Vector3f(static_cast<float>(i % 10) * 2.0f - 9.0f, 0.0f, static_cast<float>(i / 10) * 2.0f - 9.0f));
            objects.push_back(&box);
        }
        Orvik::GameObject& moving = CreateGameObject("bench body", "Transform", "Rigidbody", "SphereCollider", nullptr);
        // The native rays start at y = 20 and point down, so a body up here stays out of their
        // way.
        moving.GetTransform().SetPosition(Vector3f(0.0f, 50.0f, 0.0f));
        objects.push_back(&moving);
        body = moving.QueryComponent<Rigidbody>();
        // Assigned last, so a non-null bench also means that the boxes and the body were created.
        bench = scripting->GetMonoClassWithAssemblyName("BenchPhysics", "", "Assembly-CSharp.dll");
    }
    ~PhysicsScriptingScene()
    {
        for (Orvik::GameObject* go : objects)
            DestroyObjectHighLevel(go, true);
    }
    // A copy would hold the same object pointers and destroy them a second time.
    PhysicsScriptingScene(const PhysicsScriptingScene&) = delete;
    PhysicsScriptingScene& operator=(const PhysicsScriptingScene&) = delete;
};

void RaycastsEngine(benchmark::State& state)
{
    PhysicsScriptingScene scene;
    MonoMethod* method = scene.bench != nullptr ? mono::class_get_method_from_name(scene.bench, "Raycasts", 1) : nullptr;
    if (method == nullptr)
    {
        state.SkipWithError("the managed runtime or the physics scene did not start");
        return;
    }
    int count = kRaysPerRun;
    // The array holds the address of count, not its value, so count must outlive every invocation
    // below.
    void* arguments[1] = {&count};
    // The boxes' wrappers are made once, before the timing.
    if (!InvokeBenchMethod(state, method, arguments))
        return;
    for (auto _ : state)
    {
        if (!InvokeBenchMethod(state, method, arguments))
            return;
    }
    state.SetItemsProcessed(state.iterations() * kRaysPerRun);
}
BENCHMARK(RaycastsEngine)->Name("bindings/physics_raycast_1000/engine");

void RaycastsNaive(benchmark::State& state)
{
    PhysicsScriptingScene scene;
    // No managed method is called here, but bench tells whether the whole scene was set up.
    if (scene.bench == nullptr)
    {
        state.SkipWithError("the managed runtime or the physics scene did not start");
        return;
    }
    PhysicsManager& manager = scene.managers.Manager();
    int hits = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kRaysPerRun; ++i)
        {
            // Since 40 * 25 = 1000, each ray of a run gets its own origin, with x from -10 to 9.5
            // and z from -10 to 9.2. For i = 437, x = 37 * 0.5 - 10 = 8.5 and z = 10 * 0.8 - 10 =
            // -2.
            const Vector3f origin(static_cast<float>(i % 40) * 0.5f - 10.0f, 20.0f, static_cast<float>(i / 40 % 25) * 0.8f - 10.0f);
            // The tilt cycles through 7 values on x and 5 on z; i = 437 gives 0 for both, which is
            // straight down.
            const Vector3f direction(static_cast<float>(i % 7 - 3) * 0.1f, -1.0f, static_cast<float>(i % 5 - 2) * 0.1f);
            RaycastHit hit;
            // The mask sets every bit except bit 2. Even the steepest tilt reaches y = 0 after
            // about 21.3 units, well within the 100 allowed.
            hits += manager.Raycast(Ray(origin, Normalize(direction)), 100.0f, hit, ~(1u << 2));
        }
    }
    // Keeps the summed results observable, so the compiler cannot discard them as unused.
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kRaysPerRun);
}
BENCHMARK(RaycastsNaive)->Name("bindings/physics_raycast_1000/naive");

void RunAddForceLoop(benchmark::State& state, const char* loop)
{
    PhysicsScriptingScene scene;
    MonoObject* wrapper = scene.body != nullptr ? Scripting::ScriptingWrapperFor(scene.body) : nullptr;
    // The wrapper is otherwise held only by a native local, so the handle keeps the collector from
    // reclaiming it while the loop runs. Zero stands for no handle and skips the free.
    const uint32_t handle = wrapper != nullptr ? scripting_gchandle_new(wrapper) : 0;
    RunManagedBenchLoop(state, scene.bench, loop, wrapper, kAddForcesPerRun);
    if (handle != 0)
        scripting_gchandle_free(handle);
}

void AddForceEngine(benchmark::State& state)
{
    RunAddForceLoop(state, "AddForces");
}
BENCHMARK(AddForceEngine)->Name("bindings/rigidbody_addforce/engine");

void AddForceMono(benchmark::State& state)
{
    // Takes the same path as AddForceEngine with only the managed method name changed, so scene,
    // wrapper and call count match.
    RunAddForceLoop(state, "EmptyAddForces");
}
BENCHMARK(AddForceMono)->Name("bindings/rigidbody_addforce/mono");
} // namespace
