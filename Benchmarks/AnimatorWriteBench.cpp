// Writing an animator's evaluated values into its scene: 1,000 bound
// transforms (a position and a rotation each) written by the write step and
// sent in one change sweep, against the transforms' notifying setters one by
// one; and 10,000 float curves on 100 components written with one wake-up
// per component, against plain stores into the same fields followed by one
// AwakeFromLoad per component. Peer `naive`.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/Animation/AnimatorValueWriters.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/gaitrix/animation/AnimationSet.h"
#include "Runtime/gaitrix/generic/ValueArray.h"
#include "Testing/TestHierarchy.h"

using namespace OrvikEngine::Animation;

namespace
{
// Times two ways of moving animated values into scene objects, with the engine and the plain
// version of a pair sharing one scene and one value array. Transforms() and Floats() build their
// scene on the first call, create the generic bindings from a BenchLayout, and hand the same scene
// back afterwards. A run then fills the bindings' default value array inside the timed loop, so
// both sides of a pair pay for the fill, and writes it out through the bindings or by index. The
// plain loops depend on the order in which the bindings were appended, so that order and the index
// arithmetic have to change together.
const int kWriteProbeClassID = 296;
// Curves are numbered component by component, so field f of probe p is value p * kProbeFields + f,
// and 100 fields on 100 probes give the 10,000 curves.
const int kProbeFields = 100;
const int kProbeCount = 100;
const int kBoundTransforms = 1000;

// A component of a hundred animated floats, counting its wake-ups.
class BenchWriteProbe : public Orvik::Component
{
public:
    BenchWriteProbe(MemLabelId label, ObjectCreationMode mode) : Orvik::Component(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kWriteProbeClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(BenchWriteProbe, label)(label, mode); }
    // The override only counts, so the float benchmarks time the writes and the call itself rather
    // than any work done on waking.
    void AwakeFromLoad(AwakeFromLoadMode) override { ++awakeCount; }
    DECLARE_OBJECT_SERIALIZE()
    float m_Values[kProbeFields] = {};
    int awakeCount = 0;
};

// Both Transfer and the bindings in Floats() take their names from here, so the serialized name
// and the hashed attribute of a field agree; field 7 is "m_F7" in both.
std::string FieldName(int i)
{
    return "m_F" + std::to_string(i);
}

template <class TransferFunction> void BenchWriteProbe::Transfer(TransferFunction& transfer)
{
    Orvik::Component::Transfer(transfer);
    // The list is filled once per transfer type and not changed afterwards. The c_str() pointers
    // are taken only after the filling loop, because growing the vector could move the strings and
    // leave earlier pointers dangling.
    static std::vector<std::string> s_Names;
    if (s_Names.empty())
        for (int i = 0; i < kProbeFields; ++i)
            s_Names.push_back(FieldName(i));
    for (int i = 0; i < kProbeFields; ++i)
        transfer.Transfer(m_Values[i], s_Names[i].c_str());
}
} // namespace

IMPLEMENT_OBJECT_SERIALIZE(BenchWriteProbe)

namespace
{
Transform& MakeObject(const std::string& name, Transform* parent)
{
    return MakeTestGameObject(name.c_str(), parent);
}

// A layout of the given bindings and its value layout, as a controller's.
struct BenchLayout
{
    gaitrix::memory::ChainedAllocator chain{1 << 16};
    std::vector<GenericBinding> floats;
    std::vector<TransformBinding> transforms;
    AnimationSetBindings bindings{};
    gaitrix::animation::AnimationSet set;

    // Call this after both binding lists are complete. The result points into this object's own
    // vectors and set, so growing a list or moving the layout afterwards would leave it with stale
    // pointers.
    const AnimationSetBindings& Build()
    {
        // Value slots follow the binding order, floats first and then transforms. For the bone
        // scene that is no floats, 1,000 positions and then 1,000 quaternions.
        std::vector<UInt32> types(floats.size(), gaitrix::kValueTypeFloat);
        std::vector<UInt32> ids(floats.size(), 0);
        for (const TransformBinding& t : transforms)
        {
            // Kind 1 becomes a position slot and any other kind a quaternion slot; this code only
            // appends kinds 1 and 2.
            types.push_back(t.kind == 1 ? gaitrix::kValueTypePosition : gaitrix::kValueTypeQuaternion);
            ids.push_back(t.path);
        }
        gaitrix::ValueArrayConstant* layout = gaitrix::CreateValueArrayConstant(types.data(), UInt32(types.size()), chain);
        for (size_t i = 0; i < ids.size(); ++i)
            layout->m_ValueArray[i].m_ID = ids[i];
        set.m_DynamicFullValuesConstant = layout;
        bindings.floatBindingCount = floats.size();
        bindings.floatBindings = floats.empty() ? nullptr : floats.data();
        bindings.transformBindingCount = transforms.size();
        // The non-constant size equals the full count, so no transform binding is set apart as
        // constant.
        bindings.transformBindingsNonConstantSize = transforms.size();
        bindings.transformBindings = transforms.empty() ? nullptr : transforms.data();
        bindings.animationSet = &set;
        return bindings;
    }
};

// Entry i of bound is the bone behind both position value i and quaternion value i.
struct TransformScene
{
    Transform* root = nullptr;
    std::vector<Transform*> bound;
    BenchLayout layout;
    gaitrix::memory::GaitrixAllocator allocator{kMemAnimation};
    AnimatorGenericBindingConstant* generic = nullptr;
    AvatarBindingConstant avatar;
};

// The scene is allocated once and never deleted here, so the bones and the bindings made for them
// stay valid for whichever transform benchmark runs next.
TransformScene& Transforms()
{
    static TransformScene* s_Scene = nullptr;
    if (s_Scene != nullptr)
        return *s_Scene;
    StartEngineCoreForBenchmarks();
    s_Scene = new TransformScene();
    TransformScene& scene = *s_Scene;
    scene.root = &MakeObject("Character", nullptr);
    for (int i = 0; i < kBoundTransforms; ++i)
    {
        const std::string name = "Bone" + std::to_string(i);
        scene.bound.push_back(&MakeObject(name, scene.root));
        // The bones sit directly under the root, so the hashed path is just the bone's name.
        scene.layout.transforms.push_back({ComputeBindingHash(name.c_str()), 1});
    }
    // Rotations go in a second pass over the same bones, after all positions. Bone 5 thus has
    // binding 5 for its position and binding 1005 for its rotation, and index 5 in both value
    // arrays.
    for (int i = 0; i < kBoundTransforms; ++i)
        scene.layout.transforms.push_back({scene.layout.transforms[i].path, 2});
    scene.generic = CreateAnimatorGenericBindings(scene.layout.Build(), *scene.root, nullptr, nullptr, false, scene.allocator);
    return scene;
}

// The frame's values: every transform moves a little each frame.
void FillTransformValues(gaitrix::ValueArray& values, int frame)
{
    // The step runs from 0 to 0.63 and wraps, so frame 65 gives 0.01 again; values stay small
    // however many iterations are run, and consecutive frames differ.
    const float step = float(frame % 64) * 0.01f;
    for (UInt32 i = 0; i < values.m_PositionCount; ++i)
        values.m_PositionValues[i] = math::float4(float(i) * 0.1f, step, 0, 0);
    // Sine and cosine of the same angle make (0, s, 0, c) a unit quaternion, a turn about y by
    // twice the step: 0.63 gives 1.26 radians.
    const float s = std::sin(step), c = std::cos(step);
    for (UInt32 i = 0; i < values.m_QuaternionCount; ++i)
        values.m_QuaternionValues[i] = math::float4(0, s, 0, c);
}

void WriteTransforms1000Engine(benchmark::State& state)
{
    TransformScene& scene = Transforms();
    gaitrix::ValueArray& values = *scene.generic->controllerBindingConstant->m_DynamicValuesDefault;
    int frame = 0;
    for (auto _ : state)
    {
        FillTransformValues(values, ++frame);
        SetGenericTransformPropertyValues(*scene.generic, values, scene.root);
        SetTransformPropertyApplyMainThread(*scene.root, *scene.generic, scene.avatar);
    }
    // The x of a position is i * 0.1 on every frame, so the expected value for bone 5, 0.5, does
    // not depend on the iteration count. The value is stored and not recomputed, which allows an
    // exact comparison.
    if (scene.bound[5]->GetLocalPosition().x != values.m_PositionValues[5].x)
        state.SkipWithError("the transforms were not written");
}

void WriteTransforms1000Naive(benchmark::State& state)
{
    TransformScene& scene = Transforms();
    gaitrix::ValueArray& values = *scene.generic->controllerBindingConstant->m_DynamicValuesDefault;
    int frame = 0;
    for (auto _ : state)
    {
        FillTransformValues(values, ++frame);
        for (int i = 0; i < kBoundTransforms; ++i)
        {
            const math::float4& p = values.m_PositionValues[i];
            const math::float4& q = values.m_QuaternionValues[i];
            scene.bound[i]->SetLocalPosition(Vector3f(p.x, p.y, p.z));
            // The rotation is normalised before it reaches the setter, while the position just
            // drops its fourth component.
            scene.bound[i]->SetLocalRotation(NormalizeAnimatedRotation(q));
        }
    }
}

struct FloatScene
{
    std::vector<BenchWriteProbe*> probes;
    BenchLayout layout;
    gaitrix::memory::GaitrixAllocator allocator{kMemAnimation};
    AnimatorGenericBindingConstant* generic = nullptr;
};

FloatScene& Floats()
{
    static FloatScene* s_Scene = nullptr;
    if (s_Scene != nullptr)
        return *s_Scene;
    StartEngineCoreForBenchmarks();
    // The class has to be registered before Object::Produce can make a probe from its ID, and the
    // test keeps it from being registered twice.
    if (Object::ClassIDToRTTI(kWriteProbeClassID) == nullptr)
    {
        Object::RegisterClass(kWriteProbeClassID, CLASS_Component, "BenchWriteProbe", sizeof(BenchWriteProbe), BenchWriteProbe::PRODUCE,
                              false, false);
        Object::InitializeAllClasses();
    }
    s_Scene = new FloatScene();
    FloatScene& scene = *s_Scene;
    Transform& root = MakeObject("Panel", nullptr);
    for (int p = 0; p < kProbeCount; ++p)
    {
        const std::string name = "Gauge" + std::to_string(p);
        Transform& t = MakeObject(name, &root);
        BenchWriteProbe& probe = *static_cast<BenchWriteProbe*>(Object::Produce(kWriteProbeClassID, 0, kMemBaseObject, kCreateRegistered));
        probe.Reset();
        t.GetGameObject().AddComponentInternal(&probe);
        scene.probes.push_back(&probe);
        // The hundred bindings of one probe are appended next to each other, in field order, which
        // gives the numbering the check and the plain loop rely on.
        for (int f = 0; f < kProbeFields; ++f)
        {
            GenericBinding binding;
            binding.path = ComputeBindingHash(name.c_str());
            binding.attribute = ComputeBindingHash(FieldName(f).c_str());
            binding.classID = kWriteProbeClassID;
            scene.layout.floats.push_back(binding);
        }
    }
    scene.generic = CreateAnimatorGenericBindings(scene.layout.Build(), root, nullptr, nullptr, false, scene.allocator);
    return scene;
}

void FillFloatValues(gaitrix::ValueArray& values, int frame)
{
    // The value is the curve index plus the frame, so every curve changes on every frame and
    // neighbours differ; curve 307 is 308 on frame 1.
    for (UInt32 i = 0; i < values.m_FloatCount; ++i)
        values.m_FloatValues[i] = float(i + UInt32(frame));
}

void WriteFloats10kEngine(benchmark::State& state)
{
    FloatScene& scene = Floats();
    gaitrix::ValueArray& values = *scene.generic->controllerBindingConstant->m_DynamicValuesDefault;
    int frame = 0;
    for (auto _ : state)
    {
        FillFloatValues(values, ++frame);
        SetGenericFloatPropertyValues(*scene.generic, values);
    }
    // Curve 307 is field 7 of probe 3, from 3 * 100 + 7, so a shifted binding order would show up
    // here.
    if (scene.probes[3]->m_Values[7] != values.m_FloatValues[307])
        state.SkipWithError("the fields were not written");
}

void WriteFloats10kNaive(benchmark::State& state)
{
    FloatScene& scene = Floats();
    gaitrix::ValueArray& values = *scene.generic->controllerBindingConstant->m_DynamicValuesDefault;
    int frame = 0;
    for (auto _ : state)
    {
        FillFloatValues(values, ++frame);
        for (int p = 0; p < kProbeCount; ++p)
        {
            BenchWriteProbe& probe = *scene.probes[p];
            for (int f = 0; f < kProbeFields; ++f)
                probe.m_Values[f] = values.m_FloatValues[p * kProbeFields + f];
            // The wake-up follows the hundred stores, so the component sees all its new values at
            // once and is woken once per frame.
            probe.AwakeFromLoad(kDefaultAwakeFromLoad);
        }
        // Makes the compiler treat the stored fields as read, so it cannot drop the stores.
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK(WriteTransforms1000Engine)->Name("animation/write_transforms_1000/engine");
BENCHMARK(WriteTransforms1000Naive)->Name("animation/write_transforms_1000/naive");
BENCHMARK(WriteFloats10kEngine)->Name("animation/write_floats_10k/engine");
BENCHMARK(WriteFloats10kNaive)->Name("animation/write_floats_10k/naive");
