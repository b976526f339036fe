// bindings/animator_setfloat_id: 100,000 Animator.SetFloat calls by a
// parameter's ID from C# on an animator playing a controller with one float
// parameter, against an empty internal call with the same arguments
// registered in the same runtime (the peer "mono": the runtime's own cost of
// the call).
// bindings/animator_setfloat_string: the same by the parameter's
// 12-character name, hashed on every call, against the same empty call
// taking the string.
#include <benchmark/benchmark.h>

#include "Benchmarks/BenchEngine.h"
#include "Benchmarks/BenchScripting.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Testing/ControllerFixtures.h"
#include "Testing/TestHierarchy.h"
#include "Testing/TransferTestSupport.h"

namespace
{
const int kAnimatorCallsPerRun = 100000;
// The parameter's name, as BenchAnimator.cs names it.
const char* const kBenchParameterName = "ForwardSpeed";

void EmptySetFloatID(MonoObject*, int, float) {}

void EmptySetFloatString(MonoObject*, MonoString*, float) {}

struct BenchAnimatorSubject
{
    controllerfixtures::ControllerBuilder builder;
    TestHierarchy scene;
    Animator* animator = nullptr;
};

// An animator of a controller with the one float parameter, made once.
Animator* BenchAnimator()
{
    static BenchAnimatorSubject* s_Subject = nullptr;
    if (s_Subject != nullptr)
        return s_Subject->animator;
    StartEngineCoreForBenchmarks();
    Animator::InitializeClass();
    Orvik::GameObject::InitializeMessageHandlers();
    s_Subject = new BenchAnimatorSubject();
    AnimatorController& controller = *ProduceObject<AnimatorController>();
    controllerfixtures::ControllerImage image;
    image.controller = s_Subject->builder.Build({gaitrix::processCRC32(kBenchParameterName)});
    controllerfixtures::LoadController(controller, image, s_Subject->builder);
    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    Transform& root = s_Subject->scene.Add("Bench Animator");
    Animator& animator = s_Subject->scene.AddComponent<Animator>(root, CLASS_Animator);
    animator.SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>(&controller));
    s_Subject->animator = animator.IsInitialize() ? &animator : nullptr;
    return s_Subject->animator;
}

MonoClass* BenchAnimatorClass()
{
    StartEngineCoreForBenchmarks();
    MonoManager* manager = GetBenchMonoManager();
    static bool s_Registered = false;
    if (manager != nullptr && !s_Registered)
    {
        mono::dangerous_add_raw_internal_call("BenchAnimator::EmptySetFloatID", reinterpret_cast<const void*>(&EmptySetFloatID));
        mono::dangerous_add_raw_internal_call("BenchAnimator::EmptySetFloatString", reinterpret_cast<const void*>(&EmptySetFloatString));
        s_Registered = true;
    }
    return manager != nullptr ? manager->GetMonoClassWithAssemblyName("BenchAnimator", "", "Assembly-CSharp.dll") : nullptr;
}

void RunAnimatorLoop(benchmark::State& state, const char* loop)
{
    MonoClass* klass = BenchAnimatorClass();
    Animator* animator = BenchAnimator();
    MonoObject* subject = animator != nullptr ? Scripting::ScriptingWrapperFor(animator) : nullptr;
    const uint32_t handle = subject != nullptr ? mono::gchandle_new(subject, 0) : 0;
    RunManagedBenchLoop(state, klass, loop, subject, kAnimatorCallsPerRun);
    if (handle != 0)
        mono::gchandle_free(handle);
}

void SetFloatIDEngine(benchmark::State& state)
{
    RunAnimatorLoop(state, "SetFloatsByID");
}

void SetFloatIDMono(benchmark::State& state)
{
    RunAnimatorLoop(state, "EmptySetFloatsByID");
}

void SetFloatStringEngine(benchmark::State& state)
{
    RunAnimatorLoop(state, "SetFloatsByName");
}

void SetFloatStringMono(benchmark::State& state)
{
    RunAnimatorLoop(state, "EmptySetFloatsByName");
}
} // namespace

BENCHMARK(SetFloatIDEngine)->Name("bindings/animator_setfloat_id/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(SetFloatIDMono)->Name("bindings/animator_setfloat_id/mono")->Unit(benchmark::kMicrosecond);
BENCHMARK(SetFloatStringEngine)->Name("bindings/animator_setfloat_string/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(SetFloatStringMono)->Name("bindings/animator_setfloat_string/mono")->Unit(benchmark::kMicrosecond);
