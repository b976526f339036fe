// One generic character's step against Cal3D on the same data: a 60-bone
// skeleton blending two keyframed cycles (30 keys per bone, translation and
// rotation) at 0.75 and 0.25. The engine runs its state machine, samples
// both clips under a one-dimensional tree, blends and layers the values, and
// builds the local and global poses (EvaluateAvatarSM, EvaluateAvatarLayers,
// SkeletonPoseFromValue, SkeletonPoseComputeGlobal); the peer blends the two
// cycles with CalMixer::blendCycle and updates a model of the same skeleton
// and keys with CalModel::update.
#include <benchmark/benchmark.h>

#include <cal3d/cal3d.h>
#include <cal3d/corekeyframe.h>
#include <cal3d/coretrack.h>

#include <cmath>
#include <random>
#include <vector>

#include "Runtime/gaitrix/Tests/ClipStream.h"
#include "Runtime/gaitrix/animation/ControllerEvaluate.h"

namespace
{
using namespace gaitrix;
using namespace gaitrix::animation;

const int kBones = 60;
const int kKeys = 30;
const float kCycle = 1.0f;
// A step is 1/60 s and a key interval is 1/29 s, so playback stays between the same two keys for
// about two steps.
const float kStep = 1.0f / 60.0f;

// One function-local static serves the create and destroy calls on the engine side, since memory
// has to go back to the allocator it came from.
memory::GaitrixAllocator& CharacterAllocator()
{
    static memory::GaitrixAllocator s_Allocator(kMemTempAlloc);
    return s_Allocator;
}

// Per clip, per bone and key: a translation and a unit rotation.
struct Keys
{
    std::vector<math::float4> t, q; // [bone * kKeys + key]
};

// The seed alone decides the keys, so both benchmarks get the same motion by passing 1 and 2. Keys
// are pushed bone by bone, which gives the flat index: bone 2, key 5 is entry 65.
Keys MakeKeys(unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> offset(-0.1f, 0.1f), angle(-0.5f, 0.5f);
    Keys keys;
    for (int b = 0; b < kBones; ++b)
        for (int k = 0; k < kKeys; ++k)
        {
            // The keys scatter around (0, 0.2, 0), the same translation the Cal3D bones are given
            // at rest.
            keys.t.push_back(math::float4(offset(random), 0.2f + offset(random), offset(random), 0));
            const float a = angle(random);
            // The axis (0.6, 0.8, 0) has length 1, so this is a turn of 2a about it and Normalize
            // only takes out rounding. Since a stays within half a radian of zero, the dot product
            // of two keys is at least cos(1), about 0.54. Neighbouring keys therefore never have
            // opposite signs, and blending them lane by lane takes the short way round.
            keys.q.push_back(math::Normalize(math::float4(std::sin(a) * 0.6f, std::sin(a) * 0.8f, 0, std::cos(a))));
        }
    return keys;
}

// Dividing by kKeys - 1 puts key 0 at time 0 and key 29 exactly at kCycle, so the keys span the
// whole cycle.
float KeyTime(int k)
{
    return kCycle * float(k) / float(kKeys - 1);
}

// Seven curves per bone (translation, rotation), linear between the keys.
struct EngineClip
{
    // The stream words stay a member so that they live as long as the clip they are set on. The
    // struct is used in place: a copy would hold the same constant pointer and destroy it a second
    // time.
    std::vector<UInt32> words;
    Clip clip;
    ClipMuscleConstant* constant;

    explicit EngineClip(const Keys& keys)
    {
        std::vector<cliptest::Curve> curves;
        for (int b = 0; b < kBones; ++b)
            for (int c = 0; c < 7; ++c)
            {
                cliptest::Curve curve;
                curve.end = kCycle;
                // Thirty keys give 29 segments. The last key starts none; it is only the end value
                // of the segment before it, and curve.end closes the curve there.
                for (int k = 0; k + 1 < kKeys; ++k)
                {
                    // Curves 0 to 2 read translation lanes x, y, z and curves 3 to 6 read
                    // quaternion lanes 0 to 3, so c = 5 is lane 2 of q. The bindings in
                    // EngineCharacter rely on this order.
                    const math::float4& a = c < 3 ? keys.t[b * kKeys + k] : keys.q[b * kKeys + k];
                    const math::float4& n = c < 3 ? keys.t[b * kKeys + k + 1] : keys.q[b * kKeys + k + 1];
                    const int lane = c < 3 ? c : c - 3;
                    const float slope = (n[lane] - a[lane]) / (KeyTime(k + 1) - KeyTime(k));
                    // A segment is a cubic in the time since its start. With the two highest terms
                    // at 0 it is a straight line: going from 0.1 to 0.2 in 1/29 s gives a slope of
                    // 2.9 and a constant of 0.1.
                    curve.segments.push_back(cliptest::Segment{KeyTime(k), 0, 0, slope, a[lane]});
                }
                curves.push_back(curve);
            }
        words = cliptest::BuildKeyStream(curves);
        cliptest::SetStream(clip.m_StreamedClip, words, UInt32(curves.size()));
        constant = CreateClipMuscleConstant(&clip, CharacterAllocator());
        constant->m_StartTime = 0.0f;
        constant->m_StopTime = kCycle;
        constant->m_LoopTime = true;
        // This comes after the times and the loop flag, because the constant is all the call is
        // given to work from.
        InitClipMuscleDeltaValues(*constant);
    }
    ~EngineClip() { DestroyClipMuscleConstant(constant, CharacterAllocator()); }
};

// The bones form a binary tree in heap order: bone b has children 2b + 1 and 2b + 2, where those
// exist. Bone 59 goes up through 29, 14, 6 and 2 to the root. A parent's index is always lower
// than its child's, which the Cal3D setup needs when it looks up a parent that must already be
// added.
SInt32 Parent(int b)
{
    return b == 0 ? -1 : (b - 1) / 2;
}

// Owns one complete character as raw pointers. The constructor builds the constants first, then
// the per-instance memory that is sized from them, and the destructor releases them with the same
// allocator. Copying it would free everything twice.
struct EngineCharacter
{
    memory::Allocator& a = CharacterAllocator();
    EngineClip walk, run;
    std::vector<BlendTreeConstant*> trees;
    statemachine::StateConstant* state = nullptr;
    statemachine::StateMachineConstant* machine = nullptr;
    LayerConstant* layer = nullptr;
    ValueArrayConstant* parameters = nullptr;
    ValueArray* parameterDefaults = nullptr;
    ControllerConstant* controller = nullptr;
    AnimationSet* set = nullptr;
    ValueArray* defaults = nullptr;
    skeleton::Skeleton* rig = nullptr;
    skeleton::SkeletonPose* rigPose = nullptr;
    skeleton::SkeletonPose* local = nullptr;
    skeleton::SkeletonPose* global = nullptr;
    AvatarConstant* avatar = nullptr;
    // The binding keeps map.data(), so the map must be filled before the binding is set and must
    // not grow afterwards.
    std::vector<SkeletonTQSMap> map;
    bool rootMask = true;
    ControllerBindingConstant binding;
    AnimationSetMemory* setMemory = nullptr;
    AvatarInput* input = nullptr;
    AvatarMemory* avatarMemory = nullptr;
    AvatarWorkspace* workspace = nullptr;
    AvatarOutput* output = nullptr;
    ControllerMemory* controllerMemory = nullptr;
    ControllerWorkspace* controllerWorkspace = nullptr;

    EngineCharacter(const Keys& walkKeys, const Keys& runKeys) : walk(walkKeys), run(runKeys)
    {
        InitializeMuscleClipTables();
        // The root's children are given as indices into nodes, so 1 and 2 are the two leaves. With
        // thresholds 0 and 1, a parameter of 0.25 gives the first leaf 1 - 0.25 = 0.75 and the
        // second 0.25, the weights Cal3D gets through blendCycle.
        const UInt32 children[] = {1, 2};
        const float thresholds[] = {0.0f, 1.0f};
        BlendTreeNodeConstant* nodes[] = {CreateBlendTreeNodeConstant(1u, 2, children, thresholds, a),
                                          CreateBlendTreeNodeConstant(100u, 1.0f, false, 0.0f, a),
                                          CreateBlendTreeNodeConstant(101u, 1.0f, false, 0.0f, a)};
        trees.push_back(CreateBlendTreeConstant(nodes, 3, a));
        state = statemachine::CreateStateConstant(nullptr, 0, 1.0f, false, true, false, 0.0f, &trees[0], 1, 1, 2, 3, 0, true, a);
        machine = statemachine::CreateStateMachineConstant(&state, 1, 0, nullptr, 0, nullptr, 0, 1, a);
        layer = CreateLayerConstant(0, 0, a);
        layer->m_DefaultWeight = 1.0f;
        const UInt32 parameterTypes[] = {kValueTypeFloat};
        parameters = CreateValueArrayConstant(parameterTypes, 1, a);
        // The ID has to equal the 1u passed to the root blend node, which is how the tree finds
        // its parameter.
        parameters->m_ValueArray[0].m_ID = 1;
        parameterDefaults = CreateValueArray(parameters, a);
        parameterDefaults->m_FloatValues[0] = 0.25f;
        controller = CreateControllerConstant(1, &layer, 1, &machine, parameters, parameterDefaults, a);

        set = CreateAnimationSet(controller, 2, a);
        std::vector<UInt32> types;
        for (int b = 0; b < kBones; ++b)
        {
            types.push_back(kValueTypePosition);
            types.push_back(kValueTypeQuaternion);
        }
        // The value layout that came with the set is released and replaced by a position and a
        // quaternion for each bone, 120 values in all. Defaults, output values and controller
        // memory are all created from this layout, so the swap has to come before them.
        DestroyValueArrayConstant(set->m_DynamicFullValuesConstant, a);
        set->m_DynamicFullValuesConstant = CreateValueArrayConstant(types.data(), UInt32(types.size()), a);
        for (UInt32 e = 0; e < 2; ++e)
        {
            AnimationSetClip& entry = set->m_ClipConstant[e];
            entry.m_Clip = e == 0 ? walk.constant : run.constant;
            entry.m_ClipIndex = SInt32(e);
            entry.m_Bindings.m_PositionIndex = memory::ConstructArray<SInt16>(kBones, a);
            entry.m_Bindings.m_QuaternionIndex = memory::ConstructArray<SInt16>(kBones, a);
            for (int b = 0; b < kBones; ++b)
            {
                // Each index names the first curve of a value in the clip's stream: bone 2 has its
                // position in curves 14 to 16 and its rotation in 17 to 20. The highest index is
                // 416, well within SInt16.
                entry.m_Bindings.m_PositionIndex[b] = SInt16(7 * b);
                entry.m_Bindings.m_QuaternionIndex[b] = SInt16(7 * b + 3);
            }
        }
        defaults = CreateValueArray(set->m_DynamicFullValuesConstant, a);

        rig = skeleton::CreateSkeleton(kBones, 0, a);
        for (int b = 0; b < kBones; ++b)
        {
            rig->m_Node[b].m_ParentId = Parent(b);
            rig->m_ID[b] = 1000 + b;
            SkeletonTQSMap entry;
            // Indices count within one value type, not across the mixed list of 120. Bone b is the
            // b-th position and also the b-th quaternion, so both are b.
            entry.m_TIndex = b;
            entry.m_QIndex = b;
            map.push_back(entry);
        }
        rigPose = skeleton::CreateSkeletonPose(*rig, a);
        local = skeleton::CreateSkeletonPose(*rig, a);
        global = skeleton::CreateSkeletonPose(*rig, a);
        // The same rigPose serves as both poses here. The destructor frees it once, after the
        // avatar that refers to it.
        avatar = CreateAvatarConstant(rig, rigPose, rigPose, nullptr, nullptr, -1, math::xform(), a);
        // The binding only borrows. What it points to is owned by this struct or by the set, and
        // must stay alive for as long as Step is called.
        binding.m_DynamicValuesConstant = set->m_DynamicFullValuesConstant;
        binding.m_DynamicValuesDefault = defaults;
        binding.m_SkeletonTQSMap = map.data();
        binding.m_SkeletonTQSMapCount = kBones;
        binding.m_RootMotionLayerMask = &rootMask;
        binding.m_RootMotionLayerMaskCount = 1;
        binding.m_Avatar = avatar;
        binding.m_Controller = controller;
        binding.m_AnimationSet = set;

        setMemory = CreateAnimationSetMemory(set, false, a);
        input = CreateAvatarInput(avatar, a);
        input->m_GotoStateInfos = memory::ConstructArray<statemachine::GotoStateInfo>(1, a);
        avatarMemory = CreateAvatarMemory(avatar, a);
        workspace = CreateAvatarWorkspace(avatar, a);
        output = CreateAvatarOutput(avatar, false, a);
        // CreateAvatarOutput is not told the value layout, so the array that Step reads the pose
        // from is attached here.
        output->m_DynamicValues = CreateValueArray(binding.m_DynamicValuesConstant, a);
        controllerMemory = CreateControllerMemory(controller, avatar, set, binding.m_DynamicValuesConstant, false, a);
        // Seeds the blending values of the only layer with the defaults before the first step.
        ValueArrayCopy(defaults, controllerMemory->m_BlendingStateArray[0].m_DynamicValuesBlending.Get());
        controllerWorkspace = CreateControllerWorkspace(controller, avatar, set, binding.m_DynamicValuesConstant, false, a);
        // Memory and workspace reach the controller's parts through these pointers, so they must
        // be joined before the first Step.
        avatarMemory->m_ControllerMemory = controllerMemory;
        workspace->m_ControllerWorkspace = controllerWorkspace;
        input->m_DeltaTime = kStep;
    }

    // Users go before what they use: the avatar before its skeleton and pose, the set before the
    // controller, the controller before its layer, machine and state. The clips walk and run are
    // members, so they are destroyed after this body and outlast the set entries that point to
    // them.
    ~EngineCharacter()
    {
        DestroyControllerWorkspace(controllerWorkspace, a);
        DestroyControllerMemory(controllerMemory, a);
        DestroyAvatarOutput(output, a);
        DestroyAvatarWorkspace(workspace, a);
        DestroyAvatarMemory(avatarMemory, a);
        DestroyAvatarInput(input, a);
        DestroyAnimationSetMemory(setMemory, a);
        DestroyAvatarConstant(avatar, a);
        skeleton::DestroySkeletonPose(global, a);
        skeleton::DestroySkeletonPose(local, a);
        skeleton::DestroySkeletonPose(rigPose, a);
        skeleton::DestroySkeleton(rig, a);
        DestroyValueArray(defaults, a);
        DestroyAnimationSet(set, a);
        DestroyControllerConstant(controller, a);
        DestroyValueArray(parameterDefaults, a);
        DestroyValueArrayConstant(parameters, a);
        DestroyLayerConstant(layer, a);
        statemachine::DestroyStateMachineConstant(machine, a);
        statemachine::DestroyStateConstant(state, a);
        for (BlendTreeConstant* t : trees)
            DestroyBlendTreeConstant(t, a);
    }

    // The order is fixed, as each call reads what the one before it wrote: the dynamic values in
    // output feed the local pose, and the local pose feeds the global one. The avatar memory
    // carries over between calls, so repeated steps play on through the cycle.
    void Step()
    {
        EvaluateAvatarSM(avatar, input, output, avatarMemory, workspace, controller, *set);
        EvaluateAvatarLayers(binding, input, output, avatarMemory, workspace, setMemory);
        SkeletonPoseFromValue(*rig, *rigPose, *output->m_DynamicValues, map.data(), *local, nullptr, false);
        skeleton::SkeletonPoseComputeGlobal(*rig, *local, *global);
    }
};

// The same skeleton and keys as a Cal3D model (bones listed parents first).
struct Cal3DCharacter
{
    CalCoreModel core{"character"};
    CalModel* model = nullptr;

    Cal3DCharacter(const Keys& walkKeys, const Keys& runKeys)
    {
        CalCoreSkeleton* skeleton = new CalCoreSkeleton();
        for (int b = 0; b < kBones; ++b)
        {
            // The parent must be set before addCoreBone, which records a bone without a parent as
            // a root.
            CalCoreBone* bone = new CalCoreBone("bone" + std::to_string(b));
            bone->setParentId(Parent(b));
            bone->setCoreSkeleton(skeleton);
            bone->setTranslation(CalVector(0, 0.2f, 0));
            // Bones are added in index order, so id equals b. The tracks below depend on that when
            // they name their bone by b.
            const int id = skeleton->addCoreBone(bone);
            skeleton->mapCoreBoneName(id, bone->getName());
            if (Parent(b) >= 0)
                skeleton->getCoreBone(Parent(b))->addChildId(id);
        }
        // Works from the roots down through the child ids, so it must wait until all bones are
        // linked.
        skeleton->calculateState();
        core.setCoreSkeleton(skeleton);
        // The order sets the animation ids: walk becomes 0 and run becomes 1, as the blendCycle
        // calls expect.
        for (const Keys* keys : {&walkKeys, &runKeys})
        {
            CalCoreAnimation* animation = new CalCoreAnimation();
            animation->setDuration(kCycle);
            for (int b = 0; b < kBones; ++b)
            {
                CalCoreTrack* track = new CalCoreTrack();
                track->create();
                track->setCoreBoneId(b);
                for (int k = 0; k < kKeys; ++k)
                {
                    CalCoreKeyframe* frame = new CalCoreKeyframe();
                    frame->create();
                    frame->setTime(KeyTime(k));
                    const math::float4& t = keys->t[b * kKeys + k];
                    const math::float4& q = keys->q[b * kKeys + k];
                    frame->setTranslation(CalVector(t.x, t.y, t.z));
                    frame->setRotation(CalQuaternion(q.x, q.y, q.z, q.w));
                    track->addCoreKeyframe(frame);
                }
                animation->addCoreTrack(track);
            }
            core.addCoreAnimation(animation);
        }
        // The model builds its skeleton and mixer from the core, so the core has to be complete by
        // now. The destructor deletes the model before the core member goes away.
        model = new CalModel(&core);
        // A delay of 0 means no fade-in, so the full weights apply from the first update.
        model->getMixer()->blendCycle(0, 0.75f, 0.0f);
        model->getMixer()->blendCycle(1, 0.25f, 0.0f);
    }
    ~Cal3DCharacter() { delete model; }
};

// Setup stays outside the timed loop. The character is not reset between iterations, so they
// sample successive times. Bone 59 is among the deepest, so reading its global position keeps the
// whole chain of work alive.
void GenericCharacterStepEngine(benchmark::State& state)
{
    const Keys walk = MakeKeys(1), run = MakeKeys(2);
    EngineCharacter character(walk, run);
    for (auto _ : state)
    {
        character.Step();
        benchmark::DoNotOptimize(character.global->m_X[kBones - 1]);
    }
}

void GenericCharacterStepCal3D(benchmark::State& state)
{
    const Keys walk = MakeKeys(1), run = MakeKeys(2);
    Cal3DCharacter character(walk, run);
    for (auto _ : state)
    {
        // Advances by the same kStep as the engine side, so both play through the cycle at the
        // same rate.
        character.model->update(kStep);
        benchmark::DoNotOptimize(character.model->getSkeleton()->getBone(kBones - 1)->getTranslationAbsolute());
    }
}
} // namespace

BENCHMARK(GenericCharacterStepEngine)->Name("gaitrix/generic_character_step/engine");
BENCHMARK(GenericCharacterStepCal3D)->Name("gaitrix/generic_character_step/cal3d");
