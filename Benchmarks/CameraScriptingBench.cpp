// bindings/world_to_screen: Camera.WorldToScreenPoint called from C# against
// an empty internal call with the same arguments registered in the same
// runtime (the peer "mono": the runtime's own cost of the call).
#include <benchmark/benchmark.h>

#include "Benchmarks/BenchScripting.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const int kWorldToScreenCallsPerRun = 1000;

// The signature has to match the managed declaration: the object comes first, then the position by
// pointer, and the result goes back by value. Registration takes a bare address, so the compiler
// cannot catch a mismatch.
Vector3f EmptyWorldToScreenPoint(MonoObject*, const Vector3f* position)
{
    return *position;
}

// Set up once for both benchmarks. When the runtime or the class is not there, the constructor
// returns early and wrapper stays null, which RunManagedBenchLoop turns into a skip.
struct CameraScriptingFixture
{
    MonoClass* bench = nullptr;
    MonoObject* wrapper = nullptr;
    uint32_t wrapperHandle = 0;

    CameraScriptingFixture()
    {
        MonoManager* manager = GetBenchMonoManager();
        if (manager == nullptr)
            return;
        // Mono finds internal calls by this name, so it has to equal the managed class and method,
        // and be registered before the first call.
        mono::dangerous_add_raw_internal_call("BenchCamera::EmptyWorldToScreenPoint",
                                              reinterpret_cast<const void*>(&EmptyWorldToScreenPoint));
        bench = manager->GetMonoClassWithAssemblyName("BenchCamera", "", "Assembly-CSharp.dll");
        if (bench == nullptr)
            return;
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 1280.0f, 720.0f));
        Orvik::GameObject* go = static_cast<Orvik::GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
        go->Reset();
        Transform* transform = static_cast<Transform*>(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered));
        transform->Reset();
        go->AddComponentInternal(transform);
        Camera* camera = static_cast<Camera*>(Object::Produce(CLASS_Camera, 0, kMemBaseObject, kCreateRegistered));
        camera->Reset();
        go->AddComponentInternal(camera);
        transform->SetPosition(Vector3f(1.0f, 2.0f, -3.0f));
        wrapper = Scripting::ScriptingWrapperFor(camera);
        // The handle keeps the managed object alive between benchmarks, as the pointer itself sits
        // in native memory; nothing in the fixture frees it.
        if (wrapper != nullptr)
            wrapperHandle = scripting_gchandle_new(wrapper);
    }
};

CameraScriptingFixture& CameraScriptingData()
{
    static CameraScriptingFixture s_Fixture;
    return s_Fixture;
}

// Both benchmarks pass through here with the same object and call count and differ in the managed
// loop alone, so the gap between them is the engine's part of the call.
void RunCameraScriptingLoop(benchmark::State& state, const char* loop)
{
    CameraScriptingFixture& fixture = CameraScriptingData();
    RunManagedBenchLoop(state, fixture.bench, loop, fixture.wrapper, kWorldToScreenCallsPerRun);
}

void ScriptWorldToScreenEngine(benchmark::State& state)
{
    RunCameraScriptingLoop(state, "WorldToScreen");
}
BENCHMARK(ScriptWorldToScreenEngine)->Name("bindings/world_to_screen/engine");

void ScriptWorldToScreenMono(benchmark::State& state)
{
    RunCameraScriptingLoop(state, "EmptyWorldToScreen");
}
BENCHMARK(ScriptWorldToScreenMono)->Name("bindings/world_to_screen/mono");
} // namespace
