// Instance-ID lookups against std::unordered_map with the same keys, typed
// references resolved with their class test against the same lookups cast
// unchecked, and message dispatch through the message handler against a
// plain virtual call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Misc/RegisterAllClasses.h"

namespace
{
// Setup lives in two fixtures held in function-local statics, so it runs on first use and outside
// the timed loops. The lookup fixture brings up the runtime and classes, creates the objects and
// fixes the key lists. The lookup cases pick one of those lists and hand it to a shared loop, so
// an engine case and its peer walk the same keys in the same order. The dispatch fixture asks for
// the lookup fixture first, because its handler needs the runtime, and then builds receivers that
// both dispatch cases walk.
const int kObjectCount = 20000;
const int kLookupCount = 4096;

// Objects made once for every lookup benchmark, with a shuffled lookup order
// over existing IDs (hits) and over IDs no object has (misses).
struct LookupFixture
{
    std::vector<Object*> objects;
    std::vector<int> hits;
    std::vector<int> misses;
    // Holds the same IDs and pointers as the engine's own table, so both sides search for equal
    // keys among the objects made here.
    std::unordered_map<int, Object*> peer;

    // Order matters: the runtime initialisers run first, then class registration, and only then
    // can objects be produced by class ID.
    LookupFixture()
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        // A missing RTTI entry means the classes are not registered yet. The test lets the fixture
        // work in a process where something else has already registered them.
        if (Object::ClassIDToRTTI(CLASS_GameObject) == nullptr)
        {
            RegisterAllClasses();
            Object::InitializeAllClasses();
        }
        for (int i = 0; i < kObjectCount; ++i)
        {
            Object* object = Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered);
            objects.push_back(object);
            peer[object->GetInstanceID()] = object;
        }
        // The fixed seed gives the same key sequence on each run, so timings of separate runs
        // compare like with like.
        std::mt19937 random(1234);
        for (int i = 0; i < kLookupCount; ++i)
        {
            // Drawn with replacement: an object can appear twice, and at most 4,096 of the 20,000
            // objects are ever looked up.
            hits.push_back(objects[random() % objects.size()]->GetInstanceID());
            // Yields even IDs from 2 to 2,000,000; a draw of 7 after the modulo gives 2 + 2 * 7 =
            // 16.
            misses.push_back(2 + 2 * static_cast<int>(random() % 1000000)); // persistent IDs, none loaded
        }
    }
};

LookupFixture& GetLookupFixture()
{
    // Built on the first call, whichever benchmark makes it; later calls return the same objects
    // and key lists.
    static LookupFixture s_Fixture;
    return s_Fixture;
}

void LookupEngine(benchmark::State& state, const std::vector<int>& keys)
{
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Object::IDToPointer(keys[i]));
        // Wraps to the first key after the last. The key list must not be empty, since the modulo
        // would divide by zero. The other lookup loops step the same way, so this cost weighs
        // equally on both sides of a comparison.
        i = (i + 1) % keys.size();
    }
}

void LookupStd(benchmark::State& state, const std::unordered_map<int, Object*>& map, const std::vector<int>& keys)
{
    size_t i = 0;
    for (auto _ : state)
    {
        auto found = map.find(keys[i]);
        // A miss becomes a null pointer, so the end iterator is never dereferenced and hits and
        // misses both produce an Object pointer.
        benchmark::DoNotOptimize(found != map.end() ? found->second : nullptr);
        i = (i + 1) % keys.size();
    }
}

// The map alone, without the thread check in front of it.
void LookupEngineMapOnly(benchmark::State& state, const std::vector<int>& keys)
{
    // The table pointer is read once, before timing. Callers pass a list from GetLookupFixture(),
    // and that argument is evaluated before this body runs, so the objects are already registered
    // here.
    const InstanceIdToObjectPtrHashMap& map = *Object::ms_IDToPointer;
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.Lookup(keys[i]));
        i = (i + 1) % keys.size();
    }
}

void BM_InstanceIDLookupHitEngine(benchmark::State& state)
{
    LookupEngine(state, GetLookupFixture().hits);
}
void BM_InstanceIDLookupHitStd(benchmark::State& state)
{
    LookupFixture& fixture = GetLookupFixture();
    LookupStd(state, fixture.peer, fixture.hits);
}
void BM_InstanceIDLookupMissEngine(benchmark::State& state)
{
    LookupEngine(state, GetLookupFixture().misses);
}
void BM_InstanceIDLookupMissStd(benchmark::State& state)
{
    LookupFixture& fixture = GetLookupFixture();
    LookupStd(state, fixture.peer, fixture.misses);
}
void BM_InstanceIDMapHitEngine(benchmark::State& state)
{
    LookupEngineMapOnly(state, GetLookupFixture().hits);
}
// Does the same work as BM_InstanceIDLookupHitStd; it exists so that the map-only engine case has
// a peer under its own name.
void BM_InstanceIDMapHitStd(benchmark::State& state)
{
    LookupFixture& fixture = GetLookupFixture();
    LookupStd(state, fixture.peer, fixture.hits);
}
void BM_InstanceIDMapMissEngine(benchmark::State& state)
{
    LookupEngineMapOnly(state, GetLookupFixture().misses);
}
void BM_InstanceIDMapMissStd(benchmark::State& state)
{
    LookupFixture& fixture = GetLookupFixture();
    LookupStd(state, fixture.peer, fixture.misses);
}

// A reference of the objects' own class (the exact-class test) and of a base
// class (the derived-from test), against the resolution without a test.
template <class T> void ResolveEngine(benchmark::State& state)
{
    const std::vector<int>& keys = GetLookupFixture().hits;
    size_t i = 0;
    for (auto _ : state)
    {
        // A temporary reference is built from the ID on each pass, and its conversion to T* does
        // the lookup, so the time covers both steps.
        benchmark::DoNotOptimize(static_cast<T*>(PPtr<T>(keys[i])));
        i = (i + 1) % keys.size();
    }
}

template <class T> void ResolveUnchecked(benchmark::State& state)
{
    const std::vector<int>& keys = GetLookupFixture().hits;
    size_t i = 0;
    for (auto _ : state)
    {
        // The cast is valid only because hits holds nothing but GameObject IDs and T is GameObject
        // or a base of it. Another key list or T would need a check first.
        benchmark::DoNotOptimize(static_cast<T*>(InstanceIDToObject(keys[i])));
        i = (i + 1) % keys.size();
    }
}

void BM_PPtrResolveExactEngine(benchmark::State& state)
{
    ResolveEngine<Orvik::GameObject>(state);
}
void BM_PPtrResolveExactUnchecked(benchmark::State& state)
{
    ResolveUnchecked<Orvik::GameObject>(state);
}
void BM_PPtrResolveBaseEngine(benchmark::State& state)
{
    ResolveEngine<EditorExtension>(state);
}
void BM_PPtrResolveBaseUnchecked(benchmark::State& state)
{
    ResolveUnchecked<EditorExtension>(state);
}

// The names of a pair differ only after the last slash, which lets a filter on the shared part run
// both.
BENCHMARK(BM_InstanceIDLookupHitEngine)->Name("baseclasses/instance_id_lookup_hit/engine");
BENCHMARK(BM_InstanceIDLookupHitStd)->Name("baseclasses/instance_id_lookup_hit/std");
BENCHMARK(BM_InstanceIDLookupMissEngine)->Name("baseclasses/instance_id_lookup_miss/engine");
BENCHMARK(BM_InstanceIDLookupMissStd)->Name("baseclasses/instance_id_lookup_miss/std");
BENCHMARK(BM_InstanceIDMapHitEngine)->Name("baseclasses/instance_id_map_only_hit/engine");
BENCHMARK(BM_InstanceIDMapHitStd)->Name("baseclasses/instance_id_map_only_hit/std");
BENCHMARK(BM_InstanceIDMapMissEngine)->Name("baseclasses/instance_id_map_only_miss/engine");
BENCHMARK(BM_InstanceIDMapMissStd)->Name("baseclasses/instance_id_map_only_miss/std");
BENCHMARK(BM_PPtrResolveExactEngine)->Name("baseclasses/pptr_resolve_exact/engine");
BENCHMARK(BM_PPtrResolveExactUnchecked)->Name("baseclasses/pptr_resolve_exact/unchecked");
BENCHMARK(BM_PPtrResolveBaseEngine)->Name("baseclasses/pptr_resolve_base/engine");
BENCHMARK(BM_PPtrResolveBaseUnchecked)->Name("baseclasses/pptr_resolve_base/unchecked");

// Message dispatch: eight receivers of four classes, one message that two of
// the classes handle; every receiver is asked, as a game object asks its
// components.
const int kReceiverCount = 8;
const int kClassIDs[4] = {CLASS_Transform, CLASS_Camera, CLASS_MeshRenderer, CLASS_Light};

struct Receiver
{
    virtual ~Receiver() = default;
    virtual void OnTransformChanged(int) {}
    // The message handler selects its callback by this number, while the plain call goes through
    // the vtable and ignores it.
    int classID = 0;
    int count = 0;
};
struct HandlingReceiver : Receiver
{
    void OnTransformChanged(int value) override { count += value; }
};

// The pointer must have been passed as a Receiver*, because a cast back from void* adjusts
// nothing. The data must hold an int, matching the kMessageParamInt given at registration.
void HandleTransformChanged(void* receiver, int, MessageData& data)
{
    static_cast<Receiver*>(receiver)->count += data.GetData<int>();
}

struct DispatchFixture
{
    MessageHandler handler;
    std::vector<Receiver*> receivers;

    DispatchFixture()
    {
        GetLookupFixture(); // runtime and classes
        handler.InitializeMessageIdentifiers();
        // The table is indexed by class ID, so it needs a slot for each ID below the bound even
        // though only two slots get a callback.
        std::vector<MessageForwarder> forwarders(kLargestClassIDBound);
        forwarders[CLASS_Transform].RegisterMessageCallback(kTransformChanged.messageID, HandleTransformChanged, kMessageParamInt);
        forwarders[CLASS_MeshRenderer].RegisterMessageCallback(kTransformChanged.messageID, HandleTransformChanged, kMessageParamInt);
        handler.Initialize(forwarders);
        for (int i = 0; i < kReceiverCount; ++i)
        {
            // The four classes repeat twice. Receivers 0 and 4 are transforms, 2 and 6 mesh
            // renderers, so four of the eight handle the message.
            int classID = kClassIDs[i % 4];
            Receiver* receiver = (classID == CLASS_Transform || classID == CLASS_MeshRenderer) ? new HandlingReceiver : new Receiver;
            receiver->classID = classID;
            receivers.push_back(receiver);
        }
    }
};

DispatchFixture& GetDispatchFixture()
{
    static DispatchFixture s_Fixture;
    return s_Fixture;
}

void BM_MessageDispatchEngine(benchmark::State& state)
{
    DispatchFixture& fixture = GetDispatchFixture();
    const int messageID = kTransformChanged.messageID;
    MessageData data;
    // The payload is filled once outside the loop; its value of 1 matches the argument of the
    // plain virtual call, so counts grow equally in both cases.
    data.SetData(1, kMessageParamInt);
    for (auto _ : state)
    {
        for (Receiver* receiver : fixture.receivers)
        {
            // All eight receivers pay for this query, but only the four with a registered callback
            // go on to HandleMessage.
            if (fixture.handler.HasMessageCallback(receiver->classID, messageID))
                fixture.handler.HandleMessage(receiver, receiver->classID, messageID, data);
        }
        // Makes the compiler treat the count updates as observed, so it cannot merge or drop them
        // across iterations.
        benchmark::ClobberMemory();
    }
}

void BM_MessageDispatchNaive(benchmark::State& state)
{
    DispatchFixture& fixture = GetDispatchFixture();
    for (auto _ : state)
    {
        // Also calls all eight receivers; for four of them the call lands in the empty base
        // method.
        for (Receiver* receiver : fixture.receivers)
            receiver->OnTransformChanged(1);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_MessageDispatchEngine)->Name("baseclasses/message_dispatch/engine");
BENCHMARK(BM_MessageDispatchNaive)->Name("baseclasses/message_dispatch/naive");
} // namespace
