// Calls across the managed boundary. scripting/invoke: a static managed
// method with two int arguments called through ScriptingInvocation (argument
// pack, exception check) against a bare mono_runtime_invoke of the same
// method with the same arguments. scripting/internalcall: a managed loop of
// 1,000 reads of Object.name, which the engine answers by taking the native
// object from the wrapper's cached pointer and making a managed string of its
// name, against the same loop
// calling an internal call that returns null.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
const int kInternalCallsPerRun = 1000;

MonoString* EmptyName(MonoObject*)
{
    return nullptr;
}

// The runtime, started once for the program, with the engine assembly and
// the benchmarks' scripts of the "Managed" folder beside the program.
struct ScriptingFixture
{
    MonoClass* bench = nullptr;
    MonoObject* wrapper = nullptr;
    uint32_t wrapperHandle = 0;
    MonoScript* named = nullptr;

    ScriptingFixture()
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        if (Object::ClassIDToRTTI(CLASS_GameObject) == nullptr)
        {
            RegisterAllClasses();
            Object::InitializeAllClasses();
        }
        char self[4096] = {};
        if (readlink("/proc/self/exe", self, sizeof(self) - 1) <= 0)
            return;
        std::string folder = self;
        folder = folder.substr(0, folder.rfind('/')) + "/Managed";
        if (!InitializeMonoFromMain({folder}, folder + "/etc", 0, nullptr, false))
            return;
        mono::add_internal_call("Bench::EmptyName", reinterpret_cast<const void*>(&EmptyName));
        MonoDomain* domain = mono::domain_get();
        MonoAssembly* engine = mono::domain_assembly_open(domain, (folder + "/OrvikEngine.dll").c_str());
        MonoAssembly* scripts = mono::domain_assembly_open(domain, (folder + "/Assembly-CSharp.dll").c_str());
        if (engine == nullptr || scripts == nullptr)
            return;
        bench = mono::class_from_name(mono::assembly_get_image(scripts), "", "Bench");
        MonoClass* object = mono::class_from_name(mono::assembly_get_image(engine), "OrvikEngine", "Object");
        named = static_cast<MonoScript*>(
            Object::AllocateAndAssignInstanceID(ORVIK_NEW(MonoScript, kMemBaseObject)(kMemBaseObject, kCreateRegistered)));
        named->SetName("Bench Object");
        wrapper = scripting_object_new(object);
        wrapperHandle = scripting_gchandle_new(wrapper);
        Scripting::SetReferenceDataOnScriptingWrapper(wrapper, {named->GetInstanceID(), named});
    }
};

ScriptingFixture& GetScriptingFixture()
{
    static ScriptingFixture s_Fixture;
    return s_Fixture;
}

void InvokeEngine(benchmark::State& state)
{
    ScriptingFixture& fixture = GetScriptingFixture();
    const ScriptingMethodMono method = Scripting::GetMethod(fixture.bench, "Add");
    if (method.IsNull())
    {
        state.SkipWithError("the managed runtime did not start");
        return;
    }
    int sum = 0;
    for (auto _ : state)
    {
        ScriptingInvocation invocation(method);
        invocation.Arguments().AddInt(sum & 0xFF);
        invocation.Arguments().AddInt(1);
        sum += MonoObjectToInt(invocation.Invoke());
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(InvokeEngine)->Name("scripting/invoke/engine");

void InvokeMono(benchmark::State& state)
{
    ScriptingFixture& fixture = GetScriptingFixture();
    MonoMethod* method = fixture.bench != nullptr ? mono::class_get_method_from_name(fixture.bench, "Add", 2) : nullptr;
    if (method == nullptr)
    {
        state.SkipWithError("the managed runtime did not start");
        return;
    }
    int sum = 0;
    for (auto _ : state)
    {
        int a = sum & 0xFF;
        int b = 1;
        void* arguments[2] = {&a, &b};
        MonoObject* exception = nullptr;
        MonoObject* result = mono::runtime_invoke(method, nullptr, arguments, &exception);
        sum += exception == nullptr ? *static_cast<int*>(mono::object_unbox(result)) : 0;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(InvokeMono)->Name("scripting/invoke/mono");

void RunInternalCalls(benchmark::State& state, const char* loop)
{
    ScriptingFixture& fixture = GetScriptingFixture();
    MonoMethod* method = fixture.bench != nullptr ? mono::class_get_method_from_name(fixture.bench, loop, 2) : nullptr;
    if (method == nullptr)
    {
        state.SkipWithError("the managed runtime did not start");
        return;
    }
    int count = kInternalCallsPerRun;
    for (auto _ : state)
    {
        void* arguments[2] = {fixture.wrapper, &count};
        MonoObject* exception = nullptr;
        benchmark::DoNotOptimize(mono::runtime_invoke(method, nullptr, arguments, &exception));
        if (exception != nullptr)
        {
            state.SkipWithError(SimpleGetExceptionString(reinterpret_cast<MonoException*>(exception)).c_str());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kInternalCallsPerRun);
}

void InternalCallEngine(benchmark::State& state)
{
    RunInternalCalls(state, "Names");
}
BENCHMARK(InternalCallEngine)->Name("scripting/internalcall/engine");

void InternalCallEmpty(benchmark::State& state)
{
    RunInternalCalls(state, "EmptyNames");
}
BENCHMARK(InternalCallEmpty)->Name("scripting/internalcall/empty");
} // namespace
