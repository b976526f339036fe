// bindings/particlesystem_particles_10000: a script reading the 10,000
// particles of a system with GetParticles and writing them back with
// SetParticles, against copying the same 840,000 bytes twice between buffers
// made beforehand (the peer "memcpy").
// bindings/legacy_particles_16250: a script reading a legacy emitter's 16,250
// particles (a new array) and assigning them back, against copying the same
// 975,000 bytes twice (the peer "memcpy"); "mono_array" is the runtime making
// the fresh array alone, the share of the round trip no copy can win back.
// bindings/particlesystem_isplaying: ParticleSystem.isPlaying from C#,
// against an empty internal call with the same argument registered in the
// same runtime (the peer "mono": the runtime's own cost of the call).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Benchmarks/BenchScripting.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticlesLegacy/ParticleEmitter.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"

namespace
{
// This count and the next serve as the array length, the expected return value and the bytes
// reported, so a change here carries through both sides of a comparison.
const int kBenchSystemParticles = 10000;
const int kBenchLegacyParticles = 16250;
const int kIsPlayingCallsPerRun = 1000;

// Does no work, so the loop that calls it measures the crossing from managed to native code and
// back. One byte is the width Mono uses for a managed bool.
unsigned char EmptyIsPlaying(MonoObject*)
{
    return 1;
}

// Gives null when there is no Mono manager, which callers test before they look up methods. The
// internal call is registered before the class is handed out, so it is in place before a managed
// loop can reach it.
MonoClass* BenchParticlesClass()
{
    StartEngineCoreForBenchmarks();
    MonoManager* manager = GetBenchMonoManager();
    // The benchmarks each come through here, and the library may run one of them several times;
    // the flag keeps the registration to one. It stays false while the manager is null, so a later
    // call can still register.
    static bool s_Registered = false;
    if (manager != nullptr && !s_Registered)
    {
        mono::dangerous_add_raw_internal_call("BenchParticles::EmptyIsPlaying", reinterpret_cast<const void*>(&EmptyIsPlaying));
        s_Registered = true;
    }
    return manager != nullptr ? manager->GetMonoClassWithAssemblyName("BenchParticles", "", "Assembly-CSharp.dll") : nullptr;
}

// One game object with a stopped particle system (or a legacy emitter), for
// the length of one benchmark.
struct BenchParticleObject
{
    Orvik::GameObject* go = nullptr;
    explicit BenchParticleObject(const char* component) { go = &CreateGameObject("bench particles", "Transform", component, nullptr); }
    ~BenchParticleObject() { DestroyObjectHighLevel(go, true); }
    // The destructor destroys go, so two holders of the same pointer would destroy it twice.
    BenchParticleObject(const BenchParticleObject&) = delete;
    BenchParticleObject& operator=(const BenchParticleObject&) = delete;
};

// For set-up calls of static managed methods. A missing method gives null, and that or a managed
// exception marks the run as failed with the method's name as the message. The timed loops look
// their method up once and call the runtime directly, which keeps the lookup out of the
// measurement.
MonoObject* Invoke(benchmark::State& state, MonoClass* klass, const char* name, int argumentCount, void** arguments)
{
    MonoMethod* method = mono::class_get_method_from_name(klass, name, argumentCount);
    MonoObject* exception = nullptr;
    MonoObject* result = method != nullptr ? mono::runtime_invoke(method, nullptr, arguments, &exception) : nullptr;
    if (method == nullptr || exception != nullptr)
        state.SkipWithError(name);
    return result;
}

// Fills the system from a managed array, then times one managed call per iteration that works on
// that same array.
void SystemParticlesEngine(benchmark::State& state)
{
    MonoClass* klass = BenchParticlesClass();
    if (klass == nullptr)
    {
        state.SkipWithError("the managed runtime did not start");
        return;
    }
    BenchParticleObject object("ParticleSystem");
    ParticleSystem& system = *object.go->QueryComponent<ParticleSystem>();
    // Emptied before the records go in, so the count tested after each round trip can be exactly
    // the 10,000 put in below.
    system.Stop();
    system.Clear();
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(&system);
    int count = kBenchSystemParticles;
    // The runtime takes a value type as a pointer to the value, hence &count, but a managed object
    // as the object pointer itself.
    void* makeArguments[1] = {&count};
    MonoObject* records = Invoke(state, klass, "MakeRecords", 1, makeArguments);
    if (records == nullptr)
        return;
    // The array is used across many managed calls, so a strong handle keeps it from being
    // collected. A failed iteration only breaks out of the loop and still reaches the free at the
    // end.
    const uint32_t handle = mono::gchandle_new(records, 0);
    // The managed elements are read directly as native records, which holds only while both have
    // the same layout and size, 84 bytes each.
    system.SetParticlesExternal(static_cast<ParticleSystemParticle*>(
                                    scripting_array_element_ptr(reinterpret_cast<MonoArray*>(records), 0, sizeof(ParticleSystemParticle))),
                                kBenchSystemParticles);
    MonoMethod* roundTrip = mono::class_get_method_from_name(klass, "ParticlesRoundTrip", 2);
    for (auto _ : state)
    {
        void* arguments[2] = {wrapper, records};
        MonoObject* exception = nullptr;
        MonoObject* result = mono::runtime_invoke(roundTrip, nullptr, arguments, &exception);
        // The exception is tested first, so a call that threw never has its result unboxed.
        if (exception != nullptr || *static_cast<int*>(mono::object_unbox(result)) != kBenchSystemParticles)
        {
            state.SkipWithError("the particles did not come back");
            break;
        }
    }
    // Read and write both count: 10,000 * 84 * 2 = 1,680,000 bytes an iteration.
    state.SetBytesProcessed(state.iterations() * kBenchSystemParticles * int64_t(sizeof(ParticleSystemParticle)) * 2);
    mono::gchandle_free(handle);
}

// Two copies of the same bytes between buffers made beforehand.
void CopyTwice(benchmark::State& state, size_t bytes)
{
    std::vector<unsigned char> source(bytes), stored(bytes), read(bytes);
    // Gives the source varying bytes; the product wraps to one byte, so i = 37 gives 259 and
    // stores 3.
    for (size_t i = 0; i < bytes; ++i)
        source[i] = static_cast<unsigned char>(i * 7);
    for (auto _ : state)
    {
        std::memcpy(stored.data(), source.data(), bytes);
        // Makes the compiler treat the first copy as seen by others, so it can't drop that copy or
        // read straight from source in the second.
        benchmark::ClobberMemory();
        std::memcpy(read.data(), stored.data(), bytes);
        benchmark::DoNotOptimize(read.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes) * 2);
}

// Takes its size from the same count and record type as the engine side, so the two keep moving
// equal amounts.
void SystemParticlesMemcpy(benchmark::State& state)
{
    CopyTwice(state, kBenchSystemParticles * sizeof(ParticleSystemParticle));
}

void LegacyParticlesEngine(benchmark::State& state)
{
    MonoClass* klass = BenchParticlesClass();
    if (klass == nullptr)
    {
        state.SkipWithError("the managed runtime did not start");
        return;
    }
    BenchParticleObject object("EllipsoidParticleEmitter");
    ParticleEmitter& emitter = *object.go->QueryComponent<ParticleEmitter>();
    // Keeps the emitter from adding particles of its own to the exact count tested below.
    emitter.SetEmit(false);
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(&emitter);
    int count = kBenchLegacyParticles;
    void* setArguments[2] = {wrapper, &count};
    Invoke(state, klass, "SetLegacyParticles", 2, setArguments);
    // The native count is the test here because it catches a set-up call that threw as well as one
    // that stored a different number.
    if (emitter.GetParticleCount() != kBenchLegacyParticles)
    {
        state.SkipWithError("the particles were not set");
        return;
    }
    // Takes the emitter alone, with no array to reuse, unlike the round trip of the particle
    // system.
    MonoMethod* roundTrip = mono::class_get_method_from_name(klass, "LegacyParticlesRoundTrip", 1);
    for (auto _ : state)
    {
        void* arguments[1] = {wrapper};
        MonoObject* exception = nullptr;
        MonoObject* result = mono::runtime_invoke(roundTrip, nullptr, arguments, &exception);
        if (exception != nullptr || *static_cast<int*>(mono::object_unbox(result)) != kBenchLegacyParticles)
        {
            state.SkipWithError("the particles did not come back");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * kBenchLegacyParticles * int64_t(sizeof(SimpleParticle)) * 2);
}

// The fresh 16,250-particle array alone, made by the same runtime: how much
// of the engine's round trip the array the getter must return costs.
void LegacyParticlesArrayOnly(benchmark::State& state)
{
    MonoClass* klass = BenchParticlesClass();
    // No runtime and no such method both end as a null method, so one test covers them.
    MonoMethod* make = klass != nullptr ? mono::class_get_method_from_name(klass, "LegacyParticlesArrayOnly", 1) : nullptr;
    if (make == nullptr)
    {
        state.SkipWithError("the managed runtime did not start");
        return;
    }
    int count = kBenchLegacyParticles;
    for (auto _ : state)
    {
        void* arguments[1] = {&count};
        MonoObject* exception = nullptr;
        MonoObject* result = mono::runtime_invoke(make, nullptr, arguments, &exception);
        if (exception != nullptr || *static_cast<int*>(mono::object_unbox(result)) != kBenchLegacyParticles)
        {
            state.SkipWithError("the array was not made");
            break;
        }
    }
    // Counted once, since nothing is copied back: 16,250 * 60 = 975,000 bytes, half of what the
    // round trip reports.
    state.SetBytesProcessed(state.iterations() * kBenchLegacyParticles * int64_t(sizeof(SimpleParticle)));
}

void LegacyParticlesMemcpy(benchmark::State& state)
{
    CopyTwice(state, kBenchLegacyParticles * sizeof(SimpleParticle));
}

// Both sides share this set-up and call count and differ only in the managed loop they name, so
// the gap between them comes from the call itself.
void RunIsPlayingLoop(benchmark::State& state, const char* loop)
{
    MonoClass* klass = BenchParticlesClass();
    BenchParticleObject object("ParticleSystem");
    ParticleSystem& system = *object.go->QueryComponent<ParticleSystem>();
    MonoObject* wrapper = klass != nullptr ? Scripting::ScriptingWrapperFor(&system) : nullptr;
    // Zero stands for no handle made, and the free below is skipped for it.
    const uint32_t handle = wrapper != nullptr ? mono::gchandle_new(wrapper, 0) : 0;
    RunManagedBenchLoop(state, klass, loop, wrapper, kIsPlayingCallsPerRun);
    if (handle != 0)
        mono::gchandle_free(handle);
}

void IsPlayingEngine(benchmark::State& state)
{
    RunIsPlayingLoop(state, "IsPlayings");
}

void IsPlayingMono(benchmark::State& state)
{
    RunIsPlayingLoop(state, "EmptyIsPlayings");
}
} // namespace

// The last part of each name is the side and the rest is shared, so one filter picks out a whole
// comparison.
BENCHMARK(SystemParticlesEngine)->Name("bindings/particlesystem_particles_10000/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(SystemParticlesMemcpy)->Name("bindings/particlesystem_particles_10000/memcpy")->Unit(benchmark::kMicrosecond);
BENCHMARK(LegacyParticlesEngine)->Name("bindings/legacy_particles_16250/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(LegacyParticlesMemcpy)->Name("bindings/legacy_particles_16250/memcpy")->Unit(benchmark::kMicrosecond);
BENCHMARK(LegacyParticlesArrayOnly)->Name("bindings/legacy_particles_16250/mono_array")->Unit(benchmark::kMicrosecond);
BENCHMARK(IsPlayingEngine)->Name("bindings/particlesystem_isplaying/engine");
BENCHMARK(IsPlayingMono)->Name("bindings/particlesystem_isplaying/mono");
