// bindings/light_getlights_1000: Light.GetLights(point, 1) from C# over 1,000
// lights (half point, half spot; every other light on layer 1) against a plain
// native loop that filters the same list by type and mask into a vector (the
// peer "naive": the least work the question needs, without the managed array).
// bindings/light_intensity: Light.intensity set from C# against an empty
// internal call with the same arguments registered in the same runtime (the
// peer "mono": the runtime's own cost of the call).
#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/BenchScripting.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const int kBenchLightCount = 1000;
// Passed to the managed GetLights as its loop count and used again for the items processed, so the
// item rate counts single calls and not runs.
const int kGetLightsCallsPerRun = 100;
const int kIntensityCallsPerRun = 1000;

// Its parameters have to match the managed declaration, the object first and then the float,
// because the runtime passes them by that signature.
void EmptySetIntensity(MonoObject*, float) {}

// Builds a game object with a transform and an enabled light, then sets the type and mask on the
// light once its object is active. It gets no position, since the queries here look only at type
// and mask.
Light* MakeScriptBenchLight(int type, UInt32 mask)
{
    Orvik::GameObject* go = static_cast<Orvik::GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
    go->Reset();
    Transform* transform = static_cast<Transform*>(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered));
    transform->Reset();
    go->AddComponentInternal(transform);
    Light* light = static_cast<Light*>(Object::Produce(CLASS_Light, 0, kMemBaseObject, kCreateRegistered));
    light->Reset();
    go->AddComponentInternal(light);
    light->SetEnabled(true);
    go->Activate();
    light->SetType(type);
    light->SetCullingMask(mask);
    return light;
}

// Managed class, lights and wrapper shared by the four benchmarks. If the runtime or the class is
// unavailable, the constructor returns early and leaves bench null and lights empty, which the
// benchmarks test before they use them.
struct LightScriptingFixture
{
    MonoClass* bench = nullptr;
    std::vector<Light*> lights;
    // Keeps the wrapper alive: the garbage collector does not count the raw pointer below as a
    // reference.
    uint32_t wrapperHandle = 0;
    MonoObject* wrapper = nullptr;

    LightScriptingFixture()
    {
        MonoManager* manager = GetBenchMonoManager();
        if (manager == nullptr)
            return;
        // Registered before any managed code of the class runs, so the runtime can resolve the
        // internal call when it is first needed.
        mono::dangerous_add_raw_internal_call("BenchLights::EmptySetIntensity", reinterpret_cast<const void*>(&EmptySetIntensity));
        bench = manager->GetMonoClassWithAssemblyName("BenchLights", "", "Assembly-CSharp.dll");
        if (bench == nullptr)
            return;
        // The pattern repeats every four lights: point on layer 1, spot on layer 1, point on layer
        // 2, spot on layer 2. A query for point lights on layer 1 therefore keeps 250 of the
        // 1,000.
        for (int i = 0; i < kBenchLightCount; ++i)
            lights.push_back(MakeScriptBenchLight(i % 2 == 0 ? kLightPoint : kLightSpot, (i / 2) % 2 == 0 ? 1u << 1 : 1u << 2));
        // All intensity calls go to this one light, so its wrapper is looked up once here and not
        // in the loops.
        wrapper = Scripting::ScriptingWrapperFor(lights[0]);
        if (wrapper != nullptr)
            wrapperHandle = scripting_gchandle_new(wrapper);
    }

    // Other benchmarks of the program keep lights of their own in the manager.
    void UseLights() const
    {
        LightManager& manager = GetLightManager();
        // Emptying the list first also lets each benchmark call this again without adding a light
        // twice.
        manager.GetAllLights().clear();
        for (Light* light : lights)
            manager.AddLight(light);
    }
};

// The fixture is built when a benchmark first asks for it, not during static initialization, when
// the registrations below run.
LightScriptingFixture& LightScriptingData()
{
    static LightScriptingFixture s_Fixture;
    return s_Fixture;
}

void ScriptGetLightsEngine(benchmark::State& state)
{
    LightScriptingFixture& fixture = LightScriptingData();
    // A missing class and a missing method both end as null, so one test covers both.
    MonoMethod* method = fixture.bench != nullptr ? mono::class_get_method_from_name(fixture.bench, "GetLights", 1) : nullptr;
    if (method == nullptr)
    {
        state.SkipWithError("the managed runtime did not start");
        return;
    }
    fixture.UseLights();
    int count = kGetLightsCallsPerRun;
    // Mono takes a value type argument as a pointer to the value, so count has to outlive every
    // invocation below.
    void* arguments[1] = {&count};
    // The lights' wrappers are made once, before the timing.
    if (!InvokeBenchMethod(state, method, arguments))
        return;
    for (auto _ : state)
    {
        if (!InvokeBenchMethod(state, method, arguments))
            return;
    }
    state.SetItemsProcessed(state.iterations() * kGetLightsCallsPerRun);
}
BENCHMARK(ScriptGetLightsEngine)->Name("bindings/light_getlights_1000/engine");

void ScriptGetLightsNaive(benchmark::State& state)
{
    LightScriptingFixture& fixture = LightScriptingData();
    // This loop calls no managed code, but the lights exist only if the runtime started and the
    // class was found.
    if (fixture.lights.empty())
    {
        state.SkipWithError("the managed runtime did not start");
        return;
    }
    fixture.UseLights();
    const int type = kLightPoint;
    // The mask form of layer 1 is bit 1, the value 2. It matches the lights made with 1u << 1 and
    // rejects those made with 1u << 2.
    const UInt32 mask = 1u << 1;
    for (auto _ : state)
    {
        for (int call = 0; call < kGetLightsCallsPerRun; ++call)
        {
            // A new vector for each call, so the allocations for a fresh result are part of the
            // measured time.
            std::vector<Light*> kept;
            for (LightManager::Lights::Node& node : GetLightManager().GetAllLights())
            {
                Light* light = node.GetData();
                if (light->GetType() == type && (light->GetCullingMask() & mask) != 0)
                    kept.push_back(light);
            }
            benchmark::DoNotOptimize(kept.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kGetLightsCallsPerRun);
}
BENCHMARK(ScriptGetLightsNaive)->Name("bindings/light_getlights_1000/naive");

// The two intensity benchmarks differ only in the managed method named here. Wrapper and call
// count are the same, so the gap between their times is the cost of the real setter.
void RunIntensityLoop(benchmark::State& state, const char* loop)
{
    LightScriptingFixture& fixture = LightScriptingData();
    RunManagedBenchLoop(state, fixture.bench, loop, fixture.wrapper, kIntensityCallsPerRun);
}

void ScriptLightIntensityEngine(benchmark::State& state)
{
    RunIntensityLoop(state, "SetIntensity");
}
BENCHMARK(ScriptLightIntensityEngine)->Name("bindings/light_intensity/engine");

void ScriptLightIntensityMono(benchmark::State& state)
{
    RunIntensityLoop(state, "EmptyIntensity");
}
BENCHMARK(ScriptLightIntensityMono)->Name("bindings/light_intensity/mono");
} // namespace
