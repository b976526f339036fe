// Binding 2,000 float curves over 200 components of five classes (40 game
// objects with one of each), the classes' property tables already built:
// the binding cache's BindGeneric against an unordered_map from attribute to
// the same cached entries per class, found and filled the same way.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"

using namespace OrvikEngine::Animation;

namespace
{
// The three counts multiply to the curves of a run: 5 * 10 * 40 = 2,000. Both benchmarks compare
// with a literal 2000, which must change along with them.
const int kBenchClassCount = 5;
const int kBenchFieldCount = 10;
const int kBenchGameObjects = 40;

// A component of ten floats; five classes of it under their own IDs.
class BenchBindingProbeBase : public Orvik::Component
{
public:
    BenchBindingProbeBase(MemLabelId label, ObjectCreationMode mode) : Orvik::Component(label, mode) {}
    DECLARE_OBJECT_SERIALIZE()
    float m_Values[kBenchFieldCount] = {};
};

// The instantiations share the base's layout and Transfer and differ in the class ID they report,
// so one body of code yields five separate classes to bind.
template <int kClassID> class BenchBindingProbe : public BenchBindingProbeBase
{
public:
    BenchBindingProbe(MemLabelId label, ObjectCreationMode mode) : BenchBindingProbeBase(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kClassID; }
    // The factory handed to RegisterClass; Object::Produce reaches it through the class ID.
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(BenchBindingProbe, label)(label, mode); }
};

template <class TransferFunction> void BenchBindingProbeBase::Transfer(TransferFunction& transfer)
{
    Orvik::Component::Transfer(transfer);
    // These names must equal kBenchFieldNames below, whose hashes become the bindings' attributes.
    // A name changed in one list only would leave its curves unbound and the runs would report an
    // error.
    static const char* const kNames[kBenchFieldCount] = {"m_A", "m_B", "m_C", "m_D", "m_E", "m_F", "m_G", "m_H", "m_I", "m_J"};
    for (int i = 0; i < kBenchFieldCount; ++i)
        transfer.Transfer(m_Values[i], kNames[i]);
}
} // namespace

IMPLEMENT_OBJECT_SERIALIZE(BenchBindingProbeBase)

namespace
{
// The position in this list is the class index used for the peer's maps, and the IDs must be the
// ones registered in Scene.
const int kBenchClassIDs[kBenchClassCount] = {291, 292, 293, 294, 295};
const char* const kBenchFieldNames[kBenchFieldCount] = {"m_A", "m_B", "m_C", "m_D", "m_E", "m_F", "m_G", "m_H", "m_I", "m_J"};

template <int kClassID> void RegisterProbe(const char* name)
{
    // An ID that already has a type is left alone, so a class is not registered twice.
    if (Object::ClassIDToRTTI(kClassID) == nullptr)
        Object::RegisterClass(kClassID, CLASS_Component, name, sizeof(BenchBindingProbe<kClassID>), BenchBindingProbe<kClassID>::PRODUCE,
                              false, false);
}

struct BindingScene
{
    GenericAnimationBindingCache cache;
    std::vector<Transform*> targets;
    std::vector<GenericBinding> bindings;
    // Runs parallel to bindings: targetOf[i] is the index in targets of the transform that
    // bindings[i] is bound on.
    std::vector<size_t> targetOf;
    // One map per class, in the order of kBenchClassIDs, from attribute hash to a copy of the
    // cache's entry.
    std::unordered_map<uint32_t, CachedBinding> peer[kBenchClassCount];
};

BindingScene& Scene()
{
    // Made on the first call and kept for both benchmarks. Later calls return at once, so the
    // start-up, the objects and the tables are built a single time.
    static BindingScene* s_Scene = nullptr;
    if (s_Scene != nullptr)
        return *s_Scene;
    StartEngineCoreForBenchmarks();
    RegisterProbe<291>("BenchBindingProbeA");
    RegisterProbe<292>("BenchBindingProbeB");
    RegisterProbe<293>("BenchBindingProbeC");
    RegisterProbe<294>("BenchBindingProbeD");
    RegisterProbe<295>("BenchBindingProbeE");
    // Has to follow the five registrations and come before the first Produce of a probe.
    Object::InitializeAllClasses();
    s_Scene = new BindingScene();
    BindingScene& scene = *s_Scene;
    for (int g = 0; g < kBenchGameObjects; ++g)
    {
        GameObject& go = *static_cast<GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
        go.Reset();
        go.SetName(("Bench" + std::to_string(g)).c_str());
        Transform& t = *static_cast<Transform*>(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered));
        t.Reset();
        // The transform goes in first and the probes follow in list order. The peer's scan
        // therefore passes the transform each time and, if components keep the order they were
        // added in, finds class c at index c + 1.
        go.AddComponentInternal(&t);
        for (int classID : kBenchClassIDs)
        {
            Orvik::Component& c = *static_cast<Orvik::Component*>(Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered));
            c.Reset();
            go.AddComponentInternal(&c);
        }
        scene.targets.push_back(&t);
        for (int c = 0; c < kBenchClassCount; ++c)
        {
            for (int f = 0; f < kBenchFieldCount; ++f)
            {
                // Bindings are ordered by game object, class and field, so g = 3, c = 2, f = 7
                // lands at 3 * 50 + 2 * 10 + 7 = 177, with targetOf[177] = 3.
                GenericBinding binding;
                // Paths run from 1 to 40, so no binding has path 0. The target is handed to the
                // binders directly through targetOf.
                binding.path = static_cast<uint32_t>(g + 1);
                binding.attribute = ComputeBindingHash(kBenchFieldNames[f]);
                binding.classID = static_cast<uint16_t>(kBenchClassIDs[c]);
                scene.bindings.push_back(binding);
                scene.targetOf.push_back(static_cast<size_t>(g));
            }
        }
    }
    // Build the tables once, then copy their entries into the peer's maps.
    for (size_t i = 0; i < scene.bindings.size(); ++i)
    {
        BoundCurve out;
        // The result is dropped; the call is made for the property tables it leaves in the cache,
        // which the timed loops then find ready.
        scene.cache.BindGeneric(scene.bindings[i], *scene.targets[scene.targetOf[i]], out);
    }
    for (int c = 0; c < kBenchClassCount; ++c)
    {
        // Dereferenced without a check, which relies on the loop above having bound curves of each
        // class.
        const CachedComponentBindings& table = *scene.cache.GetClassBindings(kBenchClassIDs[c]);
        // Copying the cache's own entries gives the peer the same offsets and types, so the
        // comparison is about the lookup alone. If two entries had the same attribute, emplace
        // would keep the first.
        for (size_t i = 0; i < table.bindingCount; ++i)
            scene.peer[c].emplace(table.bindings[i].attribute, table.bindings[i]);
    }
    return scene;
}

// A linear search through five IDs, part of the peer's timed work. It gives -1 for a class outside
// the list, which PeerBind must reject before indexing its maps.
int PeerClassIndex(int classID)
{
    for (int c = 0; c < kBenchClassCount; ++c)
    {
        if (kBenchClassIDs[c] == classID)
            return c;
    }
    return -1;
}

// The peer: the first component of the class on the target's game object,
// then the attribute in the class's map; the same curve filled.
int PeerBind(BindingScene& scene, const GenericBinding& binding, Transform& target, BoundCurve& out)
{
    GameObject& go = target.GetGameObject();
    Object* component = nullptr;
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        // Stops at the first match, so a second component of the same class would never be bound.
        if (go.GetComponentAtIndex(i).IsDerivedFrom(binding.classID))
        {
            component = &go.GetComponentAtIndex(i);
            break;
        }
    }
    const int c = PeerClassIndex(binding.classID);
    // Both failures leave before the map is touched, and out keeps whatever it held.
    if (component == nullptr || c < 0)
        return kAnimationBindingNotBound;
    const auto it = scene.peer[c].find(binding.attribute);
    if (it == scene.peer[c].end())
        return kAnimationBindingNotBound;
    // The curve writes straight into the component: its address plus the field's byte offset. The
    // pointer is good only as long as the component exists.
    out.targetPtr = reinterpret_cast<uint8_t*>(component) + it->second.offset;
    out.bindType = it->second.bindType;
    out.customBinding = nullptr;
    out.targetObject = component;
    // Entries of another type still fill out but count as not bound, so the benchmark's total
    // covers float curves only.
    return it->second.bindType == kBindFloat ? kAnimationBindingFloat : kAnimationBindingNotBound;
}

void BindProperties2000Engine(benchmark::State& state)
{
    BindingScene& scene = Scene();
    for (auto _ : state)
    {
        int bound = 0;
        for (size_t i = 0; i < scene.bindings.size(); ++i)
        {
            BoundCurve out;
            // The comparison adds 1 for a curve bound as a float and 0 for anything else, so 2,000
            // means that all of them succeeded.
            bound += scene.cache.BindGeneric(scene.bindings[i], *scene.targets[scene.targetOf[i]], out) == kAnimationBindingFloat;
            benchmark::DoNotOptimize(out);
        }
        // Without this check, a lookup that fails early would pass for a fast one.
        if (bound != 2000)
            state.SkipWithError("not every binding bound");
    }
}

void BindProperties2000Std(benchmark::State& state)
{
    // The same scene, order and check as the engine's run; the binding call is the one difference
    // between the two loops.
    BindingScene& scene = Scene();
    for (auto _ : state)
    {
        int bound = 0;
        for (size_t i = 0; i < scene.bindings.size(); ++i)
        {
            BoundCurve out;
            bound += PeerBind(scene, scene.bindings[i], *scene.targets[scene.targetOf[i]], out) == kAnimationBindingFloat;
            benchmark::DoNotOptimize(out);
        }
        if (bound != 2000)
            state.SkipWithError("not every binding bound");
    }
}
} // namespace

BENCHMARK(BindProperties2000Engine)->Name("animation/bind_properties_2000/engine");
BENCHMARK(BindProperties2000Std)->Name("animation/bind_properties_2000/std");
