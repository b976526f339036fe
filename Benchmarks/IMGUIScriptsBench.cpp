// imgui/ongui_100_scripts: 100 script components whose OnGUI draws one button
// (automatic layout, so every event is a layout pass and the event), one
// mouse-down and one repaint per frame through the GUI manager, on a
// recording device; against a bare loop of mono_runtime_invoke of the same
// OnGUI methods on the same instances, four times per frame (layout and
// event, layout and repaint), as often as the manager calls them.
#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Benchmarks/BenchScripting.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/RecordingGfxDevice.h"

namespace
{
// Two benchmarks share one set of script objects, built by the first of them to run and kept for
// the other. One sends a frame's events through the GUI manager, the other calls the same managed
// method directly on the same instances. Both put a recording device in place for the length of
// the run and clear its recorded calls in each iteration, so the record doesn't grow with the
// iteration count. The engine core has to be started before the fixture is first asked for,
// because its constructor looks up the mono manager.
const int kGUIScripts = 100;

struct GUIScriptsFixture
{
    std::vector<ZeruVizorozud*> behaviours;
    MonoMethod* onGUI = nullptr;
    bool ready = false;

    // Each early return leaves ready false, and the benchmarks test ready before they touch onGUI
    // or the instances.
    GUIScriptsFixture()
    {
        MonoManager* manager = GetBenchMonoManager();
        if (manager == nullptr)
            return;
        MonoClass* klass = manager->GetMonoClassWithAssemblyName("BenchGUIButton", "", "Assembly-CSharp.dll");
        if (klass == nullptr)
            return;
        onGUI = mono::class_get_method_from_name(klass, "OnGUI", 0);
        InitGUIManager();
        Behaviour::InitializeClass();
        MonoScript* script = CreateMonoScriptFromScriptingType(klass);
        for (int i = 0; i < kGUIScripts; ++i)
        {
            Orvik::GameObject& go =
                *static_cast<Orvik::GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
            go.Reset();
            go.AwakeFromLoad(kAwakeCreatedFromCode);
            Transform& transform = *static_cast<Transform*>(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered));
            transform.Reset();
            go.AddComponentInternal(&transform);
            ZeruVizorozud& behaviour =
                *static_cast<ZeruVizorozud*>(Object::Produce(CLASS_ZeruVizorozud, 0, kMemBaseObject, kCreateRegistered));
            behaviour.Reset();
            // The script is set before AwakeFromLoad, and the game object is activated only after
            // its transform and behaviour are both attached.
            behaviour.SetScript(script, nullptr);
            go.AddComponentInternal(&behaviour);
            behaviour.AwakeFromLoad(kAwakeCreatedFromCode);
            go.Activate();
            behaviours.push_back(&behaviour);
        }
        // back() needs a non-empty vector, which holds because kGUIScripts is above zero. Only the
        // last instance is tested; the others are built by the same steps from the same script.
        ready = onGUI != nullptr && behaviours.back()->GetInstance() != nullptr;
    }
};

GUIScriptsFixture& GetGUIScriptsFixture()
{
    // Built once, on the first call. A failed start is not retried: ready then stays false and
    // both benchmarks report the error.
    static GUIScriptsFixture s_Fixture;
    return s_Fixture;
}

// One frame: a mouse-down away from every button, then the repaint.
void GUIFrame(GUIManager& manager)
{
    InputEvent down;
    down.Init();
    down.type = InputEvent::kMouseDown;
    down.mousePosition = Vector2f(-100, -100);
    manager.DoGUIEvent(down, true);
    InputEvent repaint;
    repaint.Init();
    repaint.type = InputEvent::kRepaint;
    repaint.mousePosition = Vector2f(-100, -100);
    manager.DoGUIEvent(repaint, false);
}

// The member initializers store the current devices before the constructor body replaces them. The
// destructor body puts them back before the device member is destroyed, so the globals never point
// at a dead device.
struct RecordingDeviceScope
{
    RecordingGfxDevice device;
    GfxDevice* savedMain = GetUncheckedGfxDevice();
    GfxDevice* savedReal = GetUncheckedRealGfxDevice();
    RecordingDeviceScope()
    {
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
    }
    ~RecordingDeviceScope()
    {
        SetGfxDevice(savedMain);
        SetRealGfxDevice(savedReal);
    }
};

void OnGUIScriptsEngine(benchmark::State& state)
{
    StartEngineCoreForBenchmarks();
    GUIScriptsFixture& fixture = GetGUIScriptsFixture();
    if (!fixture.ready)
    {
        state.SkipWithError("the managed runtime did not start");
        return;
    }
    RecordingDeviceScope device;
    GUIManager& manager = GetGUIManager();
    GUIFrame(manager); // warm: control IDs, the plain skin
    for (auto _ : state)
    {
        GUIFrame(manager);
        device.device.ClearCalls();
    }
    // An item is one script in one frame, not one OnGUI call, so the figure compares directly with
    // the mono benchmark, which makes 400 calls for its 100 items.
    state.SetItemsProcessed(state.iterations() * kGUIScripts);
}
BENCHMARK(OnGUIScriptsEngine)->Name("imgui/ongui_100_scripts/engine");

void OnGUIScriptsMono(benchmark::State& state)
{
    StartEngineCoreForBenchmarks();
    GUIScriptsFixture& fixture = GetGUIScriptsFixture();
    if (!fixture.ready)
    {
        state.SkipWithError("the managed runtime did not start");
        return;
    }
    // Collected before the timed loop, so that looking up the instances is not part of the
    // measured time.
    std::vector<MonoObject*> instances;
    for (ZeruVizorozud* behaviour : fixture.behaviours)
        instances.push_back(behaviour->GetInstance());
    RecordingDeviceScope device;
    for (auto _ : state)
    {
        for (int pass = 0; pass < 4; ++pass)
            for (MonoObject* instance : instances)
            {
                // With an exception slot passed in, mono stores a managed exception there instead
                // of letting it propagate out of the call. The slot is cleared for each call.
                MonoObject* exception = nullptr;
                mono::runtime_invoke(fixture.onGUI, instance, nullptr, &exception);
                benchmark::DoNotOptimize(exception);
            }
        device.device.ClearCalls();
    }
    state.SetItemsProcessed(state.iterations() * kGUIScripts);
}
BENCHMARK(OnGUIScriptsMono)->Name("imgui/ongui_100_scripts/mono");
} // namespace
