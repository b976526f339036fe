// bindings/dynamicgi_setemissive: DynamicGI.SetEmissive from C# on a renderer
// the scene mapping places in a GI system with baked data (the write of its
// emission texels included) against an empty internal call with the same
// arguments registered in the same runtime (the peer "mono": the runtime's
// own cost of the call).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "Benchmarks/BenchScripting.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/GIDataWriter/GIDataWriter.h"

namespace
{
const int kEmissiveCallsPerRun = 1000;

void EmptySetEmissive(MonoObject*, const ColorRGBAf*) {}

// Builds hashes that differ only in their second word, so kind 1 (the system's input hash) and
// kind 2 (its radiosity hash) cannot collide. The first word is a fixed tag, and the last two
// words stay as the default constructor leaves them.
Hash128 BenchGIHash(uint32_t kind)
{
    Hash128 hash;
    hash.hashData.u32[0] = 0x6265u;
    hash.hashData.u32[1] = kind;
    return hash;
}

// The constructor returns at the first step that fails, which leaves the later fields at their
// null defaults. A non-null wrapper therefore means that the runtime, the scene mapping and the
// baked data were all set up.
struct GIScriptingFixture
{
    MonoClass* bench = nullptr;
    MonoObject* wrapper = nullptr;
    // A GC handle that keeps the managed wrapper alive while native code holds it by pointer. It
    // is held for the life of the process, like the fixture.
    uint32_t wrapperHandle = 0;

    GIScriptingFixture()
    {
        MonoManager* manager = GetBenchMonoManager();
        if (manager == nullptr)
            return;
        // Mono resolves an internal call by its "Class::Method" name when managed code first calls
        // it, so the name must be registered before the loop runs.
        mono::dangerous_add_raw_internal_call("BenchGI::EmptySetEmissive", reinterpret_cast<const void*>(&EmptySetEmissive));
        bench = manager->GetMonoClassWithAssemblyName("BenchGI", "", "Assembly-CSharp.dll");
        if (bench == nullptr)
            return;
        // Guarded because the manager is global to the process and may already exist when this
        // fixture is built.
        if (!EnlightenRuntimeManager::IsAvailable())
            EnlightenRuntimeManager::InitializeClass();
        // Settings already in the manager context are reused; a new object is made and registered
        // only when there is none.
        LightmapSettings* settings = GetLightmapSettingsPtr();
        if (settings == nullptr)
        {
            settings = static_cast<LightmapSettings*>(Object::Produce(CLASS_LightmapSettings, 0, kMemBaseObject, kCreateRegistered));
            settings->Reset();
            SetManagerPtrInContext(ManagerContext::kLightmapSettings, settings);
        }

        Orvik::GameObject* go = static_cast<Orvik::GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
        go->Reset();
        Transform* transform = static_cast<Transform*>(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered));
        transform->Reset();
        go->AddComponentInternal(transform);
        MeshRenderer* renderer = static_cast<MeshRenderer*>(Object::Produce(CLASS_MeshRenderer, 0, kMemBaseObject, kCreateRegistered));
        renderer->Reset();
        go->AddComponentInternal(renderer);

        // One system whose baked albedo workspace gives half its texels to
        // the renderer's instance.
        const Hash128 inputHash = BenchGIHash(1), radiosityHash = BenchGIHash(2);
        EnlightenSceneMapping mapping;
        EnlightenRendererInformation record;
        record.renderer = PPtr<Object>(renderer->GetInstanceID());
        record.instanceHash = inputHash;
        // Must follow the copy above, which would otherwise overwrite this byte.
        record.instanceHash.hashData.bytes[15] = 1;
        mapping.m_Renderers.push_back(record);
        EnlightenSystemInformation system;
        // Matches the single renderer record pushed above; a second record would need a larger
        // size here.
        system.rendererSize = 1;
        system.inputSystemHash = inputHash;
        system.radiositySystemHash = radiosityHash;
        mapping.m_Systems.push_back(system);
        // Both lists have to be complete before the tables are built from them, and the tables
        // have to exist before the settings receive the mapping.
        mapping.BuildRemapTables();
        settings->SetEnlightenSceneMapping(mapping);

        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char folder[] = "/tmp/orvik-bench-gi-XXXXXX";
        if (mkdtemp(folder) == nullptr)
            return;
        GIDataDescription description;
        // The description carries the input hash, while the files are written and loaded under the
        // radiosity hash, the same pairing as in the system record above.
        std::memcpy(description.systemGuid, inputHash.hashData.bytes, 16);
        description.albedoWidth = 16;
        description.albedoHeight = 16;
        // The order of the conditions matters: the files are written first, and the two loads then
        // read them from the same folder. The first failure stops the rest.
        if (!WriteGISystemFiles(folder, radiosityHash.hashData.bytes, description) ||
            !EnlightenRuntimeManager::Get()->m_RadiosityData.AddRadiosityData(folder, radiosityHash) ||
            !EnlightenRuntimeManager::Get()->m_RadiosityData.AddAlbedoData(folder, radiosityHash))
            return;
        wrapper = Scripting::ScriptingWrapperFor(renderer);
        if (wrapper != nullptr)
            wrapperHandle = scripting_gchandle_new(wrapper);
    }
};

// The fixture is built on first use, so a run that filters out both cases never starts the runtime
// for it. Both cases then share the one wrapper and scene.
GIScriptingFixture& GIScriptingData()
{
    static GIScriptingFixture s_Fixture;
    return s_Fixture;
}

// Both cases go through the same runner with the same wrapper and call count and differ only in
// the managed loop they name, so the difference in time comes from the call itself.
void RunEmissiveLoop(benchmark::State& state, const char* loop)
{
    GIScriptingFixture& fixture = GIScriptingData();
    RunManagedBenchLoop(state, fixture.bench, loop, fixture.wrapper, kEmissiveCallsPerRun);
}

void ScriptSetEmissiveEngine(benchmark::State& state)
{
    RunEmissiveLoop(state, "SetEmissive");
}
BENCHMARK(ScriptSetEmissiveEngine)->Name("bindings/dynamicgi_setemissive/engine");

void ScriptSetEmissiveMono(benchmark::State& state)
{
    RunEmissiveLoop(state, "EmptyEmissive");
}
BENCHMARK(ScriptSetEmissiveMono)->Name("bindings/dynamicgi_setemissive/mono");
} // namespace
