// bindings/procedural_setfloat: ProceduralMaterial.SetProceduralFloat from C#
// on a material of three inputs (its kit handle not made yet, so the value
// goes straight to the input's record under the input lock), against an empty
// internal call with the same arguments registered in the same runtime (the
// peer "mono": the runtime's own cost of the call).
#include <benchmark/benchmark.h>

#include "Benchmarks/BenchEngine.h"
#include "Benchmarks/BenchScripting.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Substance/ProceduralMaterial.h"
#include "Runtime/Graphics/Substance/SubstanceArchive.h"
#include "Runtime/Graphics/Substance/SubstanceSystem.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"

namespace
{
const int kSetFloatCallsPerRun = 1000;

void EmptySetProceduralFloat(MonoObject*, MonoString*, float) {}

struct ProceduralScriptingFixture
{
    MonoClass* bench = nullptr;
    ProceduralMaterial* material = nullptr;
    MonoObject* wrapper = nullptr;
    uint32_t wrapperHandle = 0;

    ProceduralScriptingFixture()
    {
        MonoManager* manager = GetBenchMonoManager();
        if (manager == nullptr)
            return;
        if (GetSubstanceSystemPtr() == nullptr)
            SubstanceArchive::PostInitializeClass();
        mono::dangerous_add_raw_internal_call("BenchProcedural::EmptySetFloat", reinterpret_cast<const void*>(&EmptySetProceduralFloat));
        bench = manager->GetMonoClassWithAssemblyName("BenchProcedural", "", "Assembly-CSharp.dll");
        material = static_cast<ProceduralMaterial*>(Object::Produce(CLASS_ProceduralMaterial, 0, kMemBaseObject, kCreateRegistered));
        material->SetName("bench");
        const char* const names[] = {"$outputsize", "$randomseed", "roughness"};
        for (int i = 0; i < 3; ++i)
        {
            SubstanceInput input;
            input.name = names[i];
            input.internalType = i == 2 ? 0 : 4;
            input.internalIdentifier = static_cast<uint32_t>(100 + i);
            material->GetSubstanceInputs().push_back(input);
        }
        wrapper = Scripting::ScriptingWrapperFor(material);
        // Kept alive for the whole program.
        if (wrapper != nullptr)
            wrapperHandle = scripting_gchandle_new(wrapper);
    }
};

ProceduralScriptingFixture& ProceduralScriptingData()
{
    static ProceduralScriptingFixture s_Fixture;
    return s_Fixture;
}

void ScriptProceduralSetFloatEngine(benchmark::State& state)
{
    ProceduralScriptingFixture& fixture = ProceduralScriptingData();
    RunManagedBenchLoop(state, fixture.bench, "SetFloat", fixture.wrapper, kSetFloatCallsPerRun);
}
BENCHMARK(ScriptProceduralSetFloatEngine)->Name("bindings/procedural_setfloat/engine");

void ScriptProceduralSetFloatMono(benchmark::State& state)
{
    ProceduralScriptingFixture& fixture = ProceduralScriptingData();
    RunManagedBenchLoop(state, fixture.bench, "EmptyFloat", fixture.wrapper, kSetFloatCallsPerRun);
}
BENCHMARK(ScriptProceduralSetFloatMono)->Name("bindings/procedural_setfloat/mono");
} // namespace
