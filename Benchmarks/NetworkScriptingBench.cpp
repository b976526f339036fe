// bindings/bitstream_serialize_10k: 10,000 floats written from C# in one
// serialization callback through the stream's packer, against an empty
// internal call taking a float by reference registered in the same runtime
// (the peer "mono": the runtime's own cost of the call).
#include <benchmark/benchmark.h>

#include "Benchmarks/BenchEngine.h"
#include "Benchmarks/BenchScripting.h"
#include "External/RakNet/BitStream.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"

namespace
{
const int kSerializedFloats = 10000;

void EmptySerialize(MonoObject*, float* value, float)
{
    benchmark::DoNotOptimize(*value);
}

MonoClass* BenchNetworkClass()
{
    StartEngineCoreForBenchmarks();
    MonoManager* manager = GetBenchMonoManager();
    static bool s_Registered = false;
    if (manager != nullptr && !s_Registered)
    {
        mono::dangerous_add_raw_internal_call("BenchNetwork::EmptySerialize", reinterpret_cast<const void*>(&EmptySerialize));
        s_Registered = true;
    }
    return manager != nullptr ? manager->GetMonoClassWithAssemblyName("BenchNetwork", "", "Assembly-CSharp.dll") : nullptr;
}

// One callback per iteration on a managed stream lent a writing packer, the
// stream emptied between callbacks.
void RunSerializeLoop(benchmark::State& state, const char* loop)
{
    MonoClass* klass = BenchNetworkClass();
    MonoMethod* method = klass != nullptr ? mono::class_get_method_from_name(klass, loop, 2) : nullptr;
    MonoClass* streamClass = GetCommonScriptingClasses().bitStream;
    if (method == nullptr || streamClass == nullptr)
    {
        state.SkipWithError("the managed runtime did not start");
        return;
    }
    RakNet::BitStream stream;
    BitstreamPacker packer(stream, false);
    MonoObject* managed = scripting_object_new(streamClass);
    const uint32_t handle = mono::gchandle_new(managed, 1);
    ScriptingObjectWithIntPtrField<BitstreamPacker>(managed).SetPtr(&packer);
    int count = kSerializedFloats;
    void* arguments[2] = {managed, &count};
    for (auto _ : state)
    {
        stream.Reset();
        if (!InvokeBenchMethod(state, method, arguments))
            break;
    }
    ScriptingObjectWithIntPtrField<BitstreamPacker>(managed).SetPtr(nullptr);
    mono::gchandle_free(handle);
    state.SetItemsProcessed(state.iterations() * kSerializedFloats);
}

void SerializeEngine(benchmark::State& state)
{
    RunSerializeLoop(state, "OnSerializeNetworkView");
}

void SerializeMono(benchmark::State& state)
{
    RunSerializeLoop(state, "EmptySerializes");
}
} // namespace

BENCHMARK(SerializeEngine)->Name("bindings/bitstream_serialize_10k/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(SerializeMono)->Name("bindings/bitstream_serialize_10k/mono")->Unit(benchmark::kMicrosecond);
