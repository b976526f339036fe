// Calls across the managed boundary. scripting/invoke: a static managed
// method with two int arguments called through ScriptingInvocation (argument
// pack, exception check) against a bare mono_runtime_invoke of the same
// method with the same arguments. scripting/internalcall: a managed loop of
// 1,000 reads of Object.name, which the engine answers by taking the native
// object from the wrapper's cached pointer and making a managed string of its
// name, against the same loop
// calling an internal call that returns null. scripting/update_1000: 100
// frames of the Update list holding 1,000 script components (the method
// taken from each script's cache, no name lookups) against a bare loop of
// mono_runtime_invoke of the same methods on the same instances.
// scripting/coroutines_10000: one frame of 10,000 coroutines that yield null,
// resumed by the delayed-call manager's pass after Update (no peer).
// scripting/transform_position: a managed loop of 1,000 reads of
// Transform.position (the wrapper's cached pointer, the transform's world
// position written into the out vector) against the same loop calling an
// internal call of the same signature that does nothing (empty_icall).
// scripting/wrapper_for_existing: ScriptingWrapperFor of an object that has
// its wrapper, 1,000 times, with the managed and engine bytes allocated
// meanwhile as counters (no peer; both counters must read 0).
// scripting/field_read_10k: see the end of the file. bindings/input_getkey and
// bindings/systeminfo_device_name: see after the coroutines.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "Benchmarks/BenchScripting.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/Serialization/SerializationCommandQueue.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
// Shared by the managed loops, which receive it as their count, and by the native loops in this
// file, so that items per second can be compared.
const int kInternalCallsPerRun = 1000;

// Returns a null string, so the peer loop pays for crossing the boundary but not for making a
// string.
MonoString* EmptyName(MonoObject*)
{
    return nullptr;
}

// Leaves the out vector as it was; the peer measures only the passing of the two pointers.
void EmptyPosition(MonoObject*, Vector3f*) {}

// The runtime, started once for the program, with the engine assembly and
// the benchmarks' scripts of the "Managed" folder beside the program.
struct ScriptingFixture
{
    // Members are filled in the order of the start-up steps, and a failed step leaves the later
    // ones null. A set manager therefore does not prove that bench or wrapper is set, and users
    // test the member they need.
    MonoClass* bench = nullptr;
    MonoObject* wrapper = nullptr;
    uint32_t wrapperHandle = 0;
    MonoScript* named = nullptr;
    MonoManager* manager = nullptr;

    ScriptingFixture()
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        // Another benchmark may have registered the engine's classes already; a known GameObject
        // type is taken as the sign of that, and the registration is not done twice.
        if (Object::ClassIDToRTTI(CLASS_GameObject) == nullptr)
        {
            RegisterAllClasses();
            Object::InitializeAllClasses();
        }
        char self[4096] = {};
        // readlink does not end the text with a zero. The zero-filled buffer, read one byte short
        // of its size, provides the terminator. An error gives -1 and ends the set-up.
        if (readlink("/proc/self/exe", self, sizeof(self) - 1) <= 0)
            return;
        std::string folder = self;
        // Swaps the program's name for the folder: "/opt/bench/run" becomes "/opt/bench/Managed".
        folder = folder.substr(0, folder.rfind('/')) + "/Managed";
        InstallEngineBindings();
        if (!InitializeMonoFromMain({folder}, folder + "/etc", 0, nullptr, false))
            return;
        // The empty peers are registered once the runtime is up and before any managed loop that
        // calls them.
        mono::dangerous_add_raw_internal_call("Bench::EmptyName", reinterpret_cast<const void*>(&EmptyName));
        mono::dangerous_add_raw_internal_call("Bench::EmptyPosition", reinterpret_cast<const void*>(&EmptyPosition));
        // The scripting manager loads the engine and game assemblies from
        // "Managed/" of the data folder (here the program's folder), as the
        // player's does.
        FileSystem::SetCurrentDirectory(folder.substr(0, folder.rfind('/')));
        manager = static_cast<MonoManager*>(Object::Produce(CLASS_MonoManager, 0, kMemBaseObject, kCreateRegistered));
        // The names must be in place before AwakeFromLoad, which loads the assemblies; the class
        // lookups below depend on that.
        manager->GetAssemblyNames() = {"OrvikEngine.dll", "OrvikEditor.dll", "Assembly-CSharp.dll"};
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        bench = manager->GetMonoClassWithAssemblyName("Bench", "", "Assembly-CSharp.dll");
        MonoClass* object = manager->GetMonoClassWithAssemblyName("Object", "OrvikEngine", "OrvikEngine.dll");
        if (bench == nullptr || object == nullptr)
            return;
        // Any engine object with a name would do for the Object.name loop; a MonoScript is used
        // here, with an instance ID so that the wrapper can refer to it.
        named = static_cast<MonoScript*>(
            Object::AllocateAndAssignInstanceID(ORVIK_NEW(MonoScript, kMemBaseObject)(kMemBaseObject, kCreateRegistered)));
        named->SetName("Bench Object");
        // The wrapper is allocated without a constructor call and then tied to the native object
        // by hand below.
        wrapper = scripting_object_new(object);
        wrapperHandle = scripting_gchandle_new(wrapper);
        // Stores the instance ID and the pointer in the wrapper. The internal call finds the
        // native object through this, so it must be done before the first loop runs.
        Scripting::SetReferenceDataOnScriptingWrapper(wrapper, {named->GetInstanceID(), named});
    }
};

// The first caller pays for starting the runtime. Benchmarks fetch the fixture before their timed
// loop, so that cost stays out of the results.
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
        // Made anew for each call, so building the argument pack is part of what is measured.
        ScriptingInvocation invocation(method);
        // The low byte of the running sum goes back in as an argument, so each call depends on the
        // one before: a sum of 300 passes 44. The mono peer does the same.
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
    // The 2 is the parameter count, which tells this method from others of the same name.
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
        // The runtime takes value-type arguments by address, so a and b are locals that stay alive
        // across the call.
        void* arguments[2] = {&a, &b};
        MonoObject* exception = nullptr;
        // The instance is null because the method is static. The int comes back boxed, and
        // unboxing gives a pointer to the value inside that object.
        MonoObject* result = mono::runtime_invoke(method, nullptr, arguments, &exception);
        // After an exception the result is not read, and the call adds 0.
        sum += exception == nullptr ? *static_cast<int*>(mono::object_unbox(result)) : 0;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(InvokeMono)->Name("scripting/invoke/mono");

} // namespace

// Runs a static method once. An exception is recorded as the benchmark's error, with its managed
// text, and false tells the caller to leave its loop.
bool InvokeBenchMethod(benchmark::State& state, MonoMethod* method, void** arguments)
{
    MonoObject* exception = nullptr;
    benchmark::DoNotOptimize(mono::runtime_invoke(method, nullptr, arguments, &exception));
    if (exception == nullptr)
        return true;
    state.SkipWithError(SimpleGetExceptionString(reinterpret_cast<MonoException*>(exception)).c_str());
    return false;
}

// The common timed loop for managed benchmarks, outside the unnamed namespace because
// RendererScriptingBench.cpp calls it too. The named method must be static and take an object and
// an int count. A null class or subject is how fixtures report that their set-up failed, so
// callers can pass their members on without checking them.
void RunManagedBenchLoop(benchmark::State& state, MonoClass* benchClass, const char* loop, MonoObject* subject, int count)
{
    MonoMethod* method = benchClass != nullptr ? mono::class_get_method_from_name(benchClass, loop, 2) : nullptr;
    if (method == nullptr || subject == nullptr)
    {
        state.SkipWithError("the managed runtime did not start");
        return;
    }
    // A managed reference is passed as it is, while the int goes by address, so count must stay in
    // scope for the whole loop.
    void* arguments[2] = {subject, &count};
    for (auto _ : state)
    {
        // The error is already recorded, and returning here also leaves the item count unset.
        if (!InvokeBenchMethod(state, method, arguments))
            return;
    }
    // One invocation covers count calls, so 50 iterations of 1,000 count as 50,000 items and the
    // time per item is that of a single call.
    state.SetItemsProcessed(state.iterations() * count);
}

namespace
{

// Adds this file's bench class and call count; the subject is left to the caller, since the loops
// need different wrappers.
void RunManagedLoop(benchmark::State& state, const char* loop, MonoObject* wrapper)
{
    RunManagedBenchLoop(state, GetScriptingFixture().bench, loop, wrapper, kInternalCallsPerRun);
}

// For loops over Object.name, whose subject is the wrapper of the named script object.
void RunInternalCalls(benchmark::State& state, const char* loop)
{
    RunManagedLoop(state, loop, GetScriptingFixture().wrapper);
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

// A game object's transform at (1, 2, 3) with its wrapper.
struct TransformFixture
{
    // Stays null along with the wrapper when the scripting manager is missing; the null wrapper
    // then makes the position loops report an error.
    Transform* transform = nullptr;
    MonoObject* wrapper = nullptr;
    uint32_t wrapperHandle = 0;

    TransformFixture()
    {
        ScriptingFixture& scripting = GetScriptingFixture();
        if (scripting.manager == nullptr)
            return;
        transform = static_cast<Transform*>(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered));
        transform->Reset();
        // No parent is set here, so the world position that the loop reads equals this local one.
        transform->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
        wrapper = Scripting::ScriptingWrapperFor(transform);
        // The handle keeps the wrapper alive between runs and is taken only when there is a
        // wrapper to hold.
        if (wrapper != nullptr)
            wrapperHandle = scripting_gchandle_new(wrapper);
    }
};

TransformFixture& GetTransformFixture()
{
    static TransformFixture s_Fixture;
    return s_Fixture;
}

void RunPositions(benchmark::State& state, const char* loop)
{
    RunManagedLoop(state, loop, GetTransformFixture().wrapper);
}

void TransformPositionEngine(benchmark::State& state)
{
    RunPositions(state, "Positions");
}
BENCHMARK(TransformPositionEngine)->Name("scripting/transform_position/engine");

void TransformPositionEmpty(benchmark::State& state)
{
    RunPositions(state, "EmptyPositions");
}
BENCHMARK(TransformPositionEmpty)->Name("scripting/transform_position/empty_icall");

// The wrapper of an object that has one, handed out again: counted managed
// and engine bytes allocated meanwhile (both must stay 0).
void WrapperForExisting(benchmark::State& state)
{
    ScriptingFixture& scripting = GetScriptingFixture();
    TransformFixture& fixture = GetTransformFixture();
    // Looked up with no parameters. The lambda below unboxes its result as a 64-bit integer, so
    // the managed method must return a long.
    MonoMethod* bytes = scripting.bench != nullptr ? mono::class_get_method_from_name(scripting.bench, "AllocatedBytes", 0) : nullptr;
    if (bytes == nullptr || fixture.wrapper == nullptr)
    {
        state.SkipWithError("the managed runtime did not start");
        return;
    }
    const auto managedBytes = [bytes]()
    {
        MonoObject* exception = nullptr;
        MonoObject* result = mono::runtime_invoke(bytes, nullptr, nullptr, &exception);
        // An exception gives -1 instead of a byte count.
        return exception == nullptr ? *static_cast<int64_t*>(mono::object_unbox(result)) : int64_t(-1);
    };
    int64_t managed = 0;
    int64_t engine = 0;
    bool same = true;
    for (auto _ : state)
    {
        // Reading the counter allocates (the boxed result): one empty reading
        // gives that cost, which is taken off.
        const int64_t managedStart = managedBytes();
        // The difference to the first reading is the cost of one reading. With readings of 1000,
        // 1024 and, after the loop, 1048, the sum below is (1048 - 1024) - (1024 - 1000) = 0.
        const int64_t managedBefore = managedBytes();
        // Taken after the managed reading and compared before the next one, so the engine's window
        // holds the wrapper calls and no runtime_invoke.
        const size_t engineBefore = GetMemoryManager().GetTotalAllocatedMemory();
        // Comparing each result with the first wrapper shows that the same object is handed out,
        // and it also uses the result of every call.
        for (int i = 0; i < kInternalCallsPerRun; ++i)
            same &= Scripting::ScriptingWrapperFor(fixture.transform) == fixture.wrapper;
        // Both totals are made signed before subtracting, so memory freed meanwhile gives a
        // negative number and not a huge one.
        engine += static_cast<int64_t>(GetMemoryManager().GetTotalAllocatedMemory()) - static_cast<int64_t>(engineBefore);
        managed += (managedBytes() - managedBefore) - (managedBefore - managedStart);
    }
    if (!same)
        state.SkipWithError("a second wrapper was made");
    // Sums over all iterations, not averages, so even a single allocation shows up as a value
    // other than 0.
    state.counters["managed_bytes"] = static_cast<double>(managed);
    state.counters["engine_bytes"] = static_cast<double>(engine);
    state.SetItemsProcessed(state.iterations() * kInternalCallsPerRun);
}
BENCHMARK(WrapperForExisting)->Name("scripting/wrapper_for_existing/engine");

// With 100 frames in a run, one iteration makes 100,000 Update calls on either side.
const int kScriptComponents = 1000;
const int kFramesPerRun = 100;

// 1,000 active game objects, each with one script component of BenchUpdater.
struct UpdateFixture
{
    // Plain pointers to registered engine objects; the fixture never destroys them, so they stay
    // valid for both update benchmarks.
    std::vector<ZeruVizorozud*> behaviours;
    bool ready = false;

    UpdateFixture()
    {
        ScriptingFixture& scripting = GetScriptingFixture();
        if (scripting.manager == nullptr)
            return;
        MonoClass* klass = scripting.manager->GetMonoClassWithAssemblyName("BenchUpdater", "", "Assembly-CSharp.dll");
        if (klass == nullptr)
            return;
        Behaviour::InitializeClass();
        // One script object serves all the components, which therefore share its class.
        MonoScript* script = CreateMonoScriptFromScriptingType(klass);
        for (int i = 0; i < kScriptComponents; ++i)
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
            // The script is set before the component is added and awakened, because the managed
            // instance tested at the end is made from the script's class.
            behaviour.SetScript(script, nullptr);
            go.AddComponentInternal(&behaviour);
            behaviour.AwakeFromLoad(kAwakeCreatedFromCode);
            // Activation comes last, when the transform and the script component are both
            // attached, so the component is there to be enabled with its object.
            go.Activate();
            behaviours.push_back(&behaviour);
        }
        // The managed instance of the last component made is the sign that the runtime could
        // create them.
        ready = behaviours.back()->GetInstance() != nullptr;
    }
};

UpdateFixture& GetUpdateFixture()
{
    static UpdateFixture s_Fixture;
    return s_Fixture;
}

// Times the behaviour manager's own pass over its list, with a frame being one call of Update.
void UpdateEngine(benchmark::State& state)
{
    if (!GetUpdateFixture().ready)
    {
        state.SkipWithError("the managed runtime did not start");
        return;
    }
    BaseBehaviourManager& updates = GetBehaviourManager();
    for (auto _ : state)
    {
        for (int frame = 0; frame < kFramesPerRun; ++frame)
            updates.Update();
    }
    state.SetItemsProcessed(state.iterations() * kFramesPerRun * kScriptComponents);
}
BENCHMARK(UpdateEngine)->Name("scripting/update_1000/engine");

void UpdateMono(benchmark::State& state)
{
    UpdateFixture& fixture = GetUpdateFixture();
    if (!fixture.ready)
    {
        state.SkipWithError("the managed runtime did not start");
        return;
    }
    // Methods and instances are collected before timing starts, so the peer's loop holds nothing
    // but walking the pairs and invoking.
    std::vector<std::pair<MonoMethod*, MonoObject*>> calls;
    for (ZeruVizorozud* behaviour : fixture.behaviours)
        calls.push_back({behaviour->GetScriptCache()->GetMethod(kUpdate).method, behaviour->GetInstance()});
    for (auto _ : state)
    {
        for (int frame = 0; frame < kFramesPerRun; ++frame)
        {
            for (const auto& call : calls)
            {
                // Given a place for the exception, the runtime stores it there; the value is not
                // looked at, and the loop goes on.
                MonoObject* exception = nullptr;
                mono::runtime_invoke(call.first, call.second, nullptr, &exception);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kFramesPerRun * kScriptComponents);
}
BENCHMARK(UpdateMono)->Name("scripting/update_1000/mono");

const int kCoroutines = 10000;

// Takes the same steps in the same order as UpdateFixture, for a single object. The component goes
// out through the reference parameter, and the game object is the return value.
Orvik::GameObject& MakeScriptObject(MonoScript* script, ZeruVizorozud*& behaviourOut)
{
    Orvik::GameObject& go = *static_cast<Orvik::GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
    go.Reset();
    go.AwakeFromLoad(kAwakeCreatedFromCode);
    Transform& transform = *static_cast<Transform*>(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered));
    transform.Reset();
    go.AddComponentInternal(&transform);
    ZeruVizorozud& behaviour = *static_cast<ZeruVizorozud*>(Object::Produce(CLASS_ZeruVizorozud, 0, kMemBaseObject, kCreateRegistered));
    behaviour.Reset();
    behaviour.SetScript(script, nullptr);
    go.AddComponentInternal(&behaviour);
    behaviour.AwakeFromLoad(kAwakeCreatedFromCode);
    go.Activate();
    behaviourOut = &behaviour;
    return go;
}

// The time and delayed-call managers (made here when no other benchmark
// made them) and one script component running 10,000 coroutines.
struct CoroutineFixture
{
    ZeruVizorozud* behaviour = nullptr;
    bool ready = false;

    // The managers must stand in their context slots before the script object is made and its
    // coroutines start, which is why the slots are filled first.
    CoroutineFixture()
    {
        ScriptingFixture& scripting = GetScriptingFixture();
        if (scripting.manager == nullptr)
            return;
        MonoClass* klass = scripting.manager->GetMonoClassWithAssemblyName("BenchCoroutines", "", "Assembly-CSharp.dll");
        if (klass == nullptr)
            return;
        for (const auto& slot : {std::make_pair(int(ManagerContext::kTimeManager), int(CLASS_TimeManager)),
                                 std::make_pair(int(ManagerContext::kDelayedCallManager), int(CLASS_DelayedCallManager))})
        {
            // A manager that is already in its slot is kept, so state set up by other code is not
            // replaced.
            if (GetManagerPtrFromContext(slot.first) != nullptr)
                continue;
            // Reset and awakened before it is put in the slot, so code that asks the context never
            // gets a manager that is not set up.
            Object* manager = Object::Produce(slot.second, 0, kMemBaseObject, kCreateRegistered);
            manager->Reset();
            manager->AwakeFromLoad(kDefaultAwakeFromLoad);
            SetManagerPtrInContext(slot.first, manager);
        }
        Behaviour::InitializeClass();
        MakeScriptObject(CreateMonoScriptFromScriptingType(klass), behaviour);
        // Calls the instance method StartMany once with 10,000; the coroutines start inside this
        // one call.
        ScriptingInvocation start(behaviour->GetInstance(), "StartMany");
        start.Arguments().AddInt(kCoroutines);
        start.Invoke();
        // The count has to match exactly: a coroutine that ended at once or did not start would
        // leave less work per frame than the item count claims.
        ready = behaviour->GetCoroutineCount() == static_cast<size_t>(kCoroutines);
    }
};

void CoroutinesEngine(benchmark::State& state)
{
    // The library may enter this function several times to settle the number of iterations; the
    // static makes the coroutines start only once.
    static CoroutineFixture s_Fixture;
    if (!s_Fixture.ready)
    {
        state.SkipWithError("the coroutines did not start");
        return;
    }
    for (auto _ : state)
    {
        // Time moves on before the delayed calls run, as in a frame, so each iteration is one
        // frame for the waiting coroutines.
        GetTimeManager().Update();
        GetDelayedCallManager().Update(DelayedCallManager::kDelayedAfterUpdate);
    }
    state.SetItemsProcessed(state.iterations() * kCoroutines);
}
BENCHMARK(CoroutinesEngine)->Name("scripting/coroutines_10000/engine")->Unit(benchmark::kMicrosecond);

// bindings/input_getkey: Input.GetKey(KeyCode.X) from C#, 1,000 times (the
// key's bits of the input manager), against an empty internal call of the
// same signature registered in the same runtime.
bool EmptyKey(int)
{
    // A fixed answer, with no look at any key state.
    return false;
}

// An input manager in its context slot, with the key held.
struct InputFixture
{
    bool ready = false;

    // Can run more than once, since both key benchmarks hold their own static copy: a second run
    // registers the same function, finds the manager in its slot and sets the key again.
    InputFixture()
    {
        if (GetScriptingFixture().manager == nullptr)
            return;
        mono::dangerous_add_raw_internal_call("Bench::EmptyKey", reinterpret_cast<const void*>(&EmptyKey));
        if (GetInputManagerPtr() == nullptr)
        {
            Object* input = Object::Produce(CLASS_InputManager, 0, kMemBaseObject, kCreateRegistered);
            input->Reset();
            input->AwakeFromLoad(kDefaultAwakeFromLoad);
            SetManagerPtrInContext(ManagerContext::kInputManager, input);
        }
        // The key is held and not released here, so each call in the managed loop asks about a
        // pressed key.
        GetInputManager().SetKeyState('x', true);
        ready = true;
    }
};

void InputGetKeyEngine(benchmark::State& state)
{
    static InputFixture s_Input;
    // The wrapper only fills the loop's object parameter. Passing null when the set-up failed
    // makes RunManagedBenchLoop report the error.
    RunManagedLoop(state, "Keys", s_Input.ready ? GetScriptingFixture().wrapper : nullptr);
}
BENCHMARK(InputGetKeyEngine)->Name("bindings/input_getkey/engine");

void InputGetKeyMono(benchmark::State& state)
{
    static InputFixture s_Input;
    RunManagedLoop(state, "EmptyKeys", s_Input.ready ? GetScriptingFixture().wrapper : nullptr);
}
BENCHMARK(InputGetKeyMono)->Name("bindings/input_getkey/mono");

// bindings/systeminfo_device_name: SystemInfo.graphicsDeviceName from C#,
// 1,000 times (a new managed string of the renderer text each time), against
// a plain native loop making the same strings with the runtime's own call.
const char kRendererText[] = "llvmpipe (LLVM 15.0.6, 256 bits)";

void DeviceNameEngine(benchmark::State& state)
{
    // Replaces the text the engine reports, so both sides make managed strings from the same
    // characters. It stays replaced after the benchmark.
    gGraphicsCaps.rendererString = kRendererText;
    RunManagedLoop(state, "DeviceNames", GetScriptingFixture().wrapper);
}
BENCHMARK(DeviceNameEngine)->Name("bindings/systeminfo_device_name/engine");

void DeviceNameMono(benchmark::State& state)
{
    // This loop is native and does not go through RunManagedBenchLoop, so it needs its own check
    // that the runtime is up.
    if (GetScriptingFixture().manager == nullptr)
    {
        state.SkipWithError("the managed runtime did not start");
        return;
    }
    MonoDomain* domain = mono::domain_get();
    // sizeof counts the closing zero, which must not become part of the string: 33 bytes give a
    // length of 32.
    const int length = static_cast<int>(sizeof(kRendererText) - 1);
    for (auto _ : state)
    {
        int total = 0;
        // Adding up the lengths uses every string made, 32 * 1,000 = 32,000 in total, so none of
        // the calls can be dropped as unused.
        for (int i = 0; i < kInternalCallsPerRun; ++i)
            total += mono::string_length(mono::string_new_len(domain, kRendererText, length));
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kInternalCallsPerRun);
}
BENCHMARK(DeviceNameMono)->Name("bindings/systeminfo_device_name/mono");
} // namespace

// Starts the runtime if needed and returns null when the start failed before the manager was made.
// It stands outside the unnamed namespaces so that RendererScriptingBench.cpp can reach it.
MonoManager* GetBenchMonoManager()
{
    return GetScriptingFixture().manager;
}

// scripting/field_read_10k: reading the stored fields of 10,000 managed
// objects of a class with 20 mixed fields (numbers, bools, vectors, a colour,
// a string, an int array and a float list) through the class's cached command
// queue, against the native Transfer of an engine-side struct with the same
// fields read from the same bytes.
namespace
{
const int kFieldObjects = 10000;

// The native counterpart of the managed BenchFields class. It is filled from bytes that
// TransferScriptingObject wrote, so types and order must follow the managed fields; one field
// moved or resized would shift everything read after it.
struct NativeFields
{
    SInt32 a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    float g = 0, h = 0, i = 0, j = 0;
    UInt8 k = 0, l = 0;
    Vector3f m, n;
    ColorRGBAf o;
    SInt64 p = 0;
    double q = 0;
    std::string r;
    dynamic_array<SInt32> s{kMemTempAlloc};
    dynamic_array<float> t{kMemTempAlloc};

    static const char* GetTypeString() { return "BenchFields"; }
    // Holds true because no field is a reference to an engine object; adding one would make this
    // answer wrong.
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
        transfer.Transfer(c, "c");
        transfer.Transfer(d, "d");
        transfer.Transfer(e, "e");
        transfer.Transfer(f, "f");
        transfer.Transfer(g, "g");
        transfer.Transfer(h, "h");
        transfer.Transfer(i, "i");
        transfer.Transfer(j, "j");
        transfer.Transfer(k, "k");
        // Each single-byte field is padded on its own. The six ints and four floats take 40 bytes,
        // k follows them, and l begins only at the next aligned position, not right behind k.
        transfer.Align();
        transfer.Transfer(l, "l");
        transfer.Align();
        transfer.Transfer(m, "m");
        transfer.Transfer(n, "n");
        transfer.Transfer(o, "o");
        transfer.Transfer(p, "p");
        transfer.Transfer(q, "q");
        // From here on sizes depend on the contents, so the start of the next object is known only
        // after this one has been read to its end.
        transfer.Transfer(r, "r");
        transfer.Transfer(s, "s");
        transfer.Transfer(t, "t");
    }
};

struct FieldReadFixture
{
    MonoClass* klass = nullptr;
    MonoScriptCache* cache = nullptr;
    std::vector<uint32_t> handles;
    // Written once by the constructor and then only read, by both field benchmarks.
    dynamic_array<UInt8> bytes{kMemTempAlloc};
    std::vector<NativeFields> natives;
    bool ready = false;

    FieldReadFixture()
    {
        ScriptingFixture& scripting = GetScriptingFixture();
        if (scripting.manager == nullptr)
            return;
        klass = scripting.manager->GetMonoClassWithAssemblyName("BenchFields", "", "Assembly-CSharp.dll");
        if (klass == nullptr)
            return;
        cache = FindOrCreateMonoScriptCache(klass, kScriptCacheComponent, nullptr);
        // Holds a reference to the cache for the rest of the program, since the engine loop uses
        // it in every transfer.
        cache->Retain();
        MemoryCacheWriter memory(bytes);
        StreamedBinaryWrite<false> write;
        write.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
        // The writer is attached to the memory block after Init and before the first transfer;
        // everything written goes into bytes.
        write.GetCachedWriter().InitWrite(memory);
        for (int index = 0; index < kFieldObjects; ++index)
        {
            MonoObject* object = scripting_object_new(klass);
            // Fill is called without an instance and gets the new object as its first argument;
            // the index lets the contents differ between objects.
            ScriptingInvocation fill(klass, "Fill");
            fill.Arguments().AddObject(object);
            fill.Arguments().AddInt(index);
            fill.Invoke();
            // Objects are written back to back in the order of handles, with no table of offsets,
            // so readers must go through them in the same order.
            TransferScriptingObject(write, object, klass, cache);
            handles.push_back(scripting_gchandle_new(object));
        }
        // Must come before anything reads bytes, as the cached writer may still hold the last part
        // of the data.
        write.GetCachedWriter().CompleteWriting();
        natives.resize(kFieldObjects);
        // Set only after the last step, so true means that bytes, handles and natives are all
        // complete.
        ready = true;
    }
};

FieldReadFixture& GetFieldReadFixture()
{
    static FieldReadFixture s_Fixture;
    return s_Fixture;
}

void FieldReadEngine(benchmark::State& state)
{
    FieldReadFixture& fixture = GetFieldReadFixture();
    if (!fixture.ready)
    {
        state.SkipWithError("the managed runtime did not start");
        return;
    }
    // Handles are turned into pointers before the timing starts; the handles themselves keep the
    // objects alive.
    std::vector<MonoObject*> objects;
    for (uint32_t handle : fixture.handles)
        objects.push_back(scripting_gchandle_get_target(handle));
    for (auto _ : state)
    {
        // A new reader starts at byte 0 in each iteration, so its set-up is timed on both sides,
        // spread over 10,000 objects.
        MemoryCacheReader memory(fixture.bytes);
        StreamedBinaryRead<false> read;
        CachedReader& reader = read.Init(kNoTransferInstructionFlags);
        reader.InitRead(memory, 0, fixture.bytes.size());
        // Fills the same objects again each time, in the order they were written, so every record
        // lands in the object it came from.
        for (MonoObject* object : objects)
            TransferScriptingObject(read, object, fixture.klass, fixture.cache);
        reader.End();
    }
    state.SetItemsProcessed(state.iterations() * kFieldObjects);
}
BENCHMARK(FieldReadEngine)->Name("scripting/field_read_10k/engine")->Unit(benchmark::kMicrosecond);

void FieldReadNative(benchmark::State& state)
{
    FieldReadFixture& fixture = GetFieldReadFixture();
    if (!fixture.ready)
    {
        state.SkipWithError("the managed runtime did not start");
        return;
    }
    for (auto _ : state)
    {
        MemoryCacheReader memory(fixture.bytes);
        StreamedBinaryRead<false> read;
        CachedReader& reader = read.Init(kNoTransferInstructionFlags);
        reader.InitRead(memory, 0, fixture.bytes.size());
        // Uses the same kind of reader on the same bytes as the engine side; only the target
        // differs, a C++ struct in place of a managed object driven by the cache. The structs are
        // reused from one iteration to the next.
        for (NativeFields& native : fixture.natives)
            read.Transfer(native, "Base");
        reader.End();
    }
    state.SetItemsProcessed(state.iterations() * kFieldObjects);
}
BENCHMARK(FieldReadNative)->Name("scripting/field_read_10k/native")->Unit(benchmark::kMicrosecond);
} // namespace
