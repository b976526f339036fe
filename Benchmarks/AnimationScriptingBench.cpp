// bindings/animationcurve_evaluate: 100,000 AnimationCurve.Evaluate calls
// from C# on a 16-key curve, against an empty internal call with the same
// arguments registered in the same runtime (the peer "mono": the runtime's
// own cost of the call).
// bindings/animationstate_time: a legacy state's time set and read back
// 100,000 times from C#, against the same pair of empty internal calls.
#include <benchmark/benchmark.h>

#include "Benchmarks/BenchEngine.h"
#include "Benchmarks/BenchScripting.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"

namespace
{
const int kAnimationCallsPerRun = 100000;

float EmptyEvaluate(MonoObject*, float time)
{
    return time;
}

void EmptySetTime(MonoObject*, float) {}

float EmptyGetTime(MonoObject*)
{
    return 1.0f;
}

MonoClass* BenchAnimationClass()
{
    StartEngineCoreForBenchmarks();
    MonoManager* manager = GetBenchMonoManager();
    static bool s_Registered = false;
    if (manager != nullptr && !s_Registered)
    {
        mono::dangerous_add_raw_internal_call("BenchAnimation::EmptyEvaluate", reinterpret_cast<const void*>(&EmptyEvaluate));
        mono::dangerous_add_raw_internal_call("BenchAnimation::EmptySetTime", reinterpret_cast<const void*>(&EmptySetTime));
        mono::dangerous_add_raw_internal_call("BenchAnimation::EmptyGetTime", reinterpret_cast<const void*>(&EmptyGetTime));
        s_Registered = true;
    }
    return manager != nullptr ? manager->GetMonoClassWithAssemblyName("BenchAnimation", "", "Assembly-CSharp.dll") : nullptr;
}

// The loop over a subject the benchmark class's factory makes, held by a
// handle for the run.
void RunAnimationLoop(benchmark::State& state, const char* factory, const char* loop)
{
    MonoClass* klass = BenchAnimationClass();
    MonoMethod* make = klass != nullptr ? mono::class_get_method_from_name(klass, factory, 0) : nullptr;
    MonoObject* exception = nullptr;
    MonoObject* subject = make != nullptr ? mono::runtime_invoke(make, nullptr, nullptr, &exception) : nullptr;
    if (exception != nullptr)
        subject = nullptr;
    const uint32_t handle = subject != nullptr ? mono::gchandle_new(subject, 0) : 0;
    RunManagedBenchLoop(state, klass, loop, subject, kAnimationCallsPerRun);
    if (handle != 0)
        mono::gchandle_free(handle);
}

void CurveEvaluateEngine(benchmark::State& state)
{
    RunAnimationLoop(state, "MakeCurve", "Evaluates");
}

void CurveEvaluateMono(benchmark::State& state)
{
    RunAnimationLoop(state, "MakeCurve", "EmptyEvaluates");
}

// A legacy state is made at the time manager's time: the benchmarks' engine
// core has none, so one is made for the run.
struct BenchTimeManager
{
    Object* previous = nullptr;
    TimeManager* time = nullptr;
    BenchTimeManager()
    {
        previous = GetManagerPtrFromContext(ManagerContext::kTimeManager);
        if (previous != nullptr)
            return;
        time = static_cast<TimeManager*>(Object::Produce(CLASS_TimeManager, 0, kMemBaseObject, kCreateRegistered));
        time->Reset();
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    }
    ~BenchTimeManager()
    {
        if (time == nullptr)
            return;
        SetManagerPtrInContext(ManagerContext::kTimeManager, previous);
        DestroySingleObject(time);
    }
    BenchTimeManager(const BenchTimeManager&) = delete;
    BenchTimeManager& operator=(const BenchTimeManager&) = delete;
};

void RunStateLoop(benchmark::State& state, const char* loop)
{
    MonoClass* klass = BenchAnimationClass();
    BenchTimeManager time;
    RunAnimationLoop(state, "MakeState", loop);
    MonoMethod* destroy = klass != nullptr ? mono::class_get_method_from_name(klass, "DestroyStateObject", 0) : nullptr;
    MonoObject* exception = nullptr;
    if (destroy != nullptr)
        mono::runtime_invoke(destroy, nullptr, nullptr, &exception);
}

void StateTimeEngine(benchmark::State& state)
{
    RunStateLoop(state, "StateTimes");
}

void StateTimeMono(benchmark::State& state)
{
    RunStateLoop(state, "EmptyStateTimes");
}
} // namespace

BENCHMARK(CurveEvaluateEngine)->Name("bindings/animationcurve_evaluate/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(CurveEvaluateMono)->Name("bindings/animationcurve_evaluate/mono")->Unit(benchmark::kMicrosecond);
BENCHMARK(StateTimeEngine)->Name("bindings/animationstate_time/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(StateTimeMono)->Name("bindings/animationstate_time/mono")->Unit(benchmark::kMicrosecond);
