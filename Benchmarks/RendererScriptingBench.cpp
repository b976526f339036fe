// bindings/mpb_setfloat: MaterialPropertyBlock.SetFloat called from C#
// against an empty internal call with the same arguments registered in the
// same runtime (the peer "mono": the runtime's own cost of the call).
#include <benchmark/benchmark.h>

#include "Benchmarks/BenchScripting.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace
{
const int kSetFloatCallsPerRun = 1000;

// The runtime calls this through an untyped pointer, so the parameters must match the managed
// declaration of EmptySetFloat.
void EmptyPropertyBlockSetFloat(MonoObject*, int, float) {}

// Any failed step leaves block null, and RunManagedBenchLoop turns a null class or subject into a
// skipped benchmark with a message.
struct PropertyBlockScriptingFixture
{
    MonoClass* bench = nullptr;
    MonoObject* block = nullptr;
    uint32_t blockHandle = 0;

    PropertyBlockScriptingFixture()
    {
        MonoManager* manager = GetBenchMonoManager();
        if (manager == nullptr)
            return;
        // Registered before any managed loop runs, so the runtime can find the function when
        // EmptySetFloatLoop first calls it.
        mono::dangerous_add_raw_internal_call("BenchPropertyBlock::EmptySetFloat",
                                              reinterpret_cast<const void*>(&EmptyPropertyBlockSetFloat));
        bench = manager->GetMonoClassWithAssemblyName("BenchPropertyBlock", "", "Assembly-CSharp.dll");
        MonoClass* blockClass = manager->GetMonoClassWithAssemblyName("MaterialPropertyBlock", "OrvikEngine", "OrvikEngine.dll");
        if (bench == nullptr || blockClass == nullptr)
            return;
        // A block made the way scripts make one: its constructor creates the native block.
        block = scripting_object_new(blockClass);
        MonoException* exception = nullptr;
        // Allocation alone does not run the constructor. If it throws, the half-made block is
        // dropped, so no loop uses it.
        mono_runtime_object_init_exception(block, &exception);
        if (exception != nullptr)
        {
            block = nullptr;
            return;
        }
        // The handle is kept for the rest of the program and stops the collector from reclaiming
        // the block between runs.
        blockHandle = scripting_gchandle_new(block);
    }
};

// Built on first use and shared by both benchmarks; a failed start is kept as well and not
// repeated.
PropertyBlockScriptingFixture& PropertyBlockScriptingData()
{
    static PropertyBlockScriptingFixture s_Fixture;
    return s_Fixture;
}

// Both sides run with the same block and call count, so they differ only in the managed loop
// named.
void RunPropertyBlockLoop(benchmark::State& state, const char* loop)
{
    PropertyBlockScriptingFixture& fixture = PropertyBlockScriptingData();
    RunManagedBenchLoop(state, fixture.bench, loop, fixture.block, kSetFloatCallsPerRun);
}

void ScriptPropertyBlockSetFloatEngine(benchmark::State& state)
{
    RunPropertyBlockLoop(state, "SetFloat");
}
BENCHMARK(ScriptPropertyBlockSetFloatEngine)->Name("bindings/mpb_setfloat/engine");

void ScriptPropertyBlockSetFloatMono(benchmark::State& state)
{
    RunPropertyBlockLoop(state, "EmptySetFloatLoop");
}
BENCHMARK(ScriptPropertyBlockSetFloatMono)->Name("bindings/mpb_setfloat/mono");
} // namespace
