// bindings/audiosource_volume: AudioSource.volume set and read from C#
// against empty internal calls with the same arguments registered in the
// same runtime (the peer "mono": the runtime's own cost of the calls).
// bindings/audioclip_getdata_44100: AudioClip.GetData of a script-made clip
// of 44,100 stereo frames into a C# array against a memcpy of the same
// converted floats (the peer "memcpy").
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Benchmarks/BenchAudioSources.h"
#include "Benchmarks/BenchScripting.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"

namespace
{
const int kVolumeCallsPerRun = 1000;
// These have to agree with the clip that MakeClip builds: the reported bytes and the size of the
// memcpy are worked out from them, not read from the clip.
const int kClipFrames = 44100;
const int kClipChannels = 2;

// With an empty body, what remains to measure is the runtime's passage into native code and back.
// The first parameter receives the managed object.
void EmptySetVolume(MonoObject*, float) {}
float EmptyGetVolume(MonoObject*)
{
    return 0.5f;
}

// Holds what the managed benchmarks share. Whatever could not be made stays null, and there is no
// destructor: the objects and their handles stay for the rest of the process.
struct AudioScriptingFixture
{
    MonoClass* bench = nullptr;
    MonoObject* source = nullptr;
    MonoObject* clip = nullptr;
    uint32_t sourceHandle = 0;
    uint32_t clipHandle = 0;
    Object* previous = nullptr;

    AudioScriptingFixture()
    {
        MonoManager* manager = GetBenchMonoManager();
        if (manager == nullptr)
            return;
        // The audio manager is made before any source or clip, so that they find one when they are
        // created.
        MakeBenchAudioManager(48000, 1024, previous);
        // Registered before any managed code of the class is run, because the runtime looks up an
        // internal call by its name when it is needed. The names must match the class and methods
        // in C#.
        mono::dangerous_add_raw_internal_call("BenchAudio::EmptySetVolume", reinterpret_cast<const void*>(&EmptySetVolume));
        mono::dangerous_add_raw_internal_call("BenchAudio::EmptyGetVolume", reinterpret_cast<const void*>(&EmptyGetVolume));
        bench = manager->GetMonoClassWithAssemblyName("BenchAudio", "", "Assembly-CSharp.dll");
        if (bench == nullptr)
            return;
        source = Make("MakeSource", sourceHandle);
        clip = Make("MakeClip", clipHandle);
    }
    // Calls a static factory without parameters. The handle is written only on success, where it
    // keeps the object from being collected; after a missing method or an exception it stays 0 and
    // null is returned.
    MonoObject* Make(const char* name, uint32_t& handle)
    {
        MonoMethod* method = mono::class_get_method_from_name(bench, name, 0);
        MonoObject* exception = nullptr;
        MonoObject* made = method != nullptr ? mono::runtime_invoke(method, nullptr, nullptr, &exception) : nullptr;
        if (made != nullptr && exception == nullptr)
            handle = scripting_gchandle_new(made);
        return exception == nullptr ? made : nullptr;
    }
};

AudioScriptingFixture& AudioScriptingData()
{
    // Built on the first call rather than at program start, so runs that skip these benchmarks do
    // not pay for the scripting setup. Later calls get the same objects.
    static AudioScriptingFixture s_Fixture;
    return s_Fixture;
}

void ScriptSourceVolumeEngine(benchmark::State& state)
{
    AudioScriptingFixture& fixture = AudioScriptingData();
    RunManagedBenchLoop(state, fixture.bench, "Volume", fixture.source, kVolumeCallsPerRun);
}
BENCHMARK(ScriptSourceVolumeEngine)->Name("bindings/audiosource_volume/engine");

void ScriptSourceVolumeMono(benchmark::State& state)
{
    AudioScriptingFixture& fixture = AudioScriptingData();
    // Same source object and same call count as the engine's run; only the managed method differs,
    // so the difference between the two is the cost of the real property.
    RunManagedBenchLoop(state, fixture.bench, "EmptyVolume", fixture.source, kVolumeCallsPerRun);
}
BENCHMARK(ScriptSourceVolumeMono)->Name("bindings/audiosource_volume/mono");

void ScriptClipGetDataEngine(benchmark::State& state)
{
    AudioScriptingFixture& fixture = AudioScriptingData();
    RunManagedBenchLoop(state, fixture.bench, "GetData", fixture.clip, 1);
    // One iteration is one GetData call: 44,100 * 2 * 4 = 352,800 bytes.
    state.SetBytesProcessed(state.iterations() * kClipFrames * kClipChannels * int64_t(sizeof(float)));
}
BENCHMARK(ScriptClipGetDataEngine)->Name("bindings/audioclip_getdata_44100/engine");

void ScriptClipGetDataMemcpy(benchmark::State& state)
{
    std::vector<float> converted(size_t(kClipFrames) * kClipChannels);
    // The values do not affect the speed of the copy. Filling both vectors before the loop keeps
    // the first touch of their memory out of the timing.
    for (size_t i = 0; i < converted.size(); ++i)
        converted[i] = float(i % 1000) / 1000.0f;
    std::vector<float> target(converted.size());
    for (auto _ : state)
    {
        std::memcpy(target.data(), converted.data(), converted.size() * sizeof(float));
        // Together with the clobber below, this makes the copy count as used, so the compiler
        // cannot remove it.
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t(converted.size() * sizeof(float)));
}
BENCHMARK(ScriptClipGetDataMemcpy)->Name("bindings/audioclip_getdata_44100/memcpy");
} // namespace
