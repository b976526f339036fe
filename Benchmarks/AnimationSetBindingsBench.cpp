// The controller's clip merge and the animator's memory copy.
// animation_set_bindings_100: CreateAnimationSetBindings over 100 clips of 60
// bindings each (positions, rotations and scales of 10 paths out of 40, some
// constant, and 30 float curves) against the same merge written with a
// std::map in the same key order and std::vector index arrays.
// copy_avatar_memory: CopyBlob of a humanoid's memory playing 4 layers with
// root motion against a deep copy of the same records, one allocation each.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/gaitrix/animation/AnimationSet.h"
#include "Runtime/gaitrix/animation/Controller.h"
#include "Runtime/gaitrix/generic/BlobTransfer.h"
#include "Runtime/gaitrix/statemachine/StateMachine.h"
#include "Testing/ControllerFixtures.h"
#include "Testing/HumanRig.h"

using namespace controllerfixtures;
using OrvikEngine::Animation::GenericBindingLayoutOrder;

namespace
{
const int kBenchClips = 100;

struct SetBindingsData
{
    ControllerBuilder builder;
    gaitrix::animation::ControllerConstant* controller = nullptr;
    dynamic_array<PPtr<AnimationClip>> clips{kMemDynamicArray};

    SetBindingsData()
    {
        StartEngineCoreForBenchmarks();
        // The four parameter IDs fall inside the attributes 1000 to 1049 used by the float curves
        // below. Clip 0 puts attributes 1000 to 1003 on CLASS_Animator, so the merge has
        // parameters to link to curves.
        controller = builder.Build({1000, 1001, 1002, 1003}, {{}, {{3, 1.0f}, {7, 1.0f}}});
        for (int c = 0; c < kBenchClips; ++c)
        {
            std::vector<Curve> varying, constant;
            for (int p = 0; p < 10; ++p)
            {
                // Neighbouring clips overlap in seven paths: clip 0 covers paths 0 to 9 and clip 1
                // covers 3 to 12, while clip 13 wraps round to 39, 0, 1 and so on. Ten consecutive
                // paths out of 40 cannot repeat within one clip.
                const UInt32 path = UInt32((c * 3 + p) % 40);
                for (UInt32 kind = 1; kind <= 3; ++kind)
                {
                    // Seven paths vary and three are constant, so a path can be both: path 7 is
                    // constant in clip 0 (p = 7) and varying in clip 1 (p = 4). The constant value
                    // alternates between 0 and 1 with the clip's parity, which makes constants
                    // disagree between clips as well.
                    if (p < 7)
                        varying.push_back(Varying(TransformAt(path, kind)));
                    else
                        constant.push_back(Constant(TransformAt(path, kind), std::vector<float>(kind == 2 ? 4 : 3, float(c % 2))));
                }
            }
            // Thirty consecutive attributes out of 50 stay distinct within a clip, and clips whose
            // numbers differ by 50 use the same ones. The first four floats are on CLASS_Animator.
            for (int f = 0; f < 30; ++f)
                varying.push_back(Varying(FloatAt(UInt32(f % 5), UInt32(1000 + (c + f) % 50), f < 4 ? CLASS_Animator : 23)));
            // Constants go last because the merge tells a constant binding by its curve position,
            // past the streamed and dense curves.
            varying.insert(varying.end(), constant.begin(), constant.end());
            AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(CLASS_AnimationClip, 0, kMemBaseObject, kCreateRegistered));
            FillClip(*clip, varying);
            clips.push_back(PPtr<AnimationClip>(clip));
        }
    }
};

// Built on the first call and then shared, so both benchmarks merge the same clips and the setup
// stays outside the timed loops. The object is not deleted, so no destructor runs for it at exit.
SetBindingsData& BindingsData()
{
    static SetBindingsData* s_Data = new SetBindingsData();
    return *s_Data;
}

void AnimationSetBindings100Engine(benchmark::State& state)
{
    SetBindingsData& data = BindingsData();
    // One allocator serves the whole run and is released after each pass, so memory does not pile
    // up over the iterations.
    gaitrix::memory::ChainedAllocator chain(16384);
    for (auto _ : state)
    {
        OrvikEngine::Animation::AnimationSetBindings* bindings =
            OrvikEngine::Animation::CreateAnimationSetBindings(data.controller, data.clips, chain);
        // An empty result would time a merge that did nothing. SkipWithError does not leave the
        // function, so the rest of this pass still runs, including the release.
        if (bindings == nullptr || bindings->transformBindingCount == 0)
            state.SkipWithError("no bindings");
        benchmark::DoNotOptimize(bindings);
        // The bindings were allocated from the chain, so they must not be read after this.
        chain.Release();
    }
}

// The same merge over standard containers.
struct PeerEntry
{
    // 10 stands for no slot: it matches none of the types tested when the clip arrays are filled.
    int valueType = 10;
    int index = -1;
    int curveCount = -1;
    // 0 is not seen yet, 2 is constant with the same values in the clips so far, and 3 must be
    // evaluated. The state only rises, so one varying clip settles it.
    int state = 0;
    // Meaningful in state 2 only; a move to state 3 leaves the old values behind.
    float values[4] = {};
};

// For one clip, the arrays map a value's index within its type to the first curve of that value in
// the clip, or -1 where the clip does not animate it. needed is one past the last curve that has
// to be evaluated.
struct PeerClipSlot
{
    std::vector<int16_t> position, rotation, scale, floats, objects;
    int needed = 0;
};

struct PeerBindings
{
    std::vector<GenericBinding> floats, objects;
    std::vector<std::pair<UInt32, UInt32>> transforms;
    std::vector<float> constants;
    // Length of the leading part of transforms that must be evaluated. The transforms after it
    // have their values in constants, packed in the same order.
    size_t nonConstant = 0;
    std::vector<PeerClipSlot> clips;
    std::vector<gaitrix::ValueConstant> layout;
    std::vector<std::vector<bool>> masks;
    // For each controller parameter, the index in floats of the curve that drives it, or -1.
    std::vector<int> parameters;
};

// Works in passes that depend on each other: classify each binding over all clips, order and
// number the bindings, fill the curve arrays of each clip, then derive the value layout, the layer
// masks and the parameter links from that numbering.
PeerBindings MergeWithStd(const gaitrix::animation::ControllerConstant& controller, const dynamic_array<PPtr<AnimationClip>>& list)
{
    PeerBindings out;
    std::vector<AnimationClip*> clips;
    for (const PPtr<AnimationClip>& reference : list)
    {
        AnimationClip* clip = dynamic_pptr_cast<AnimationClip*>(reference);
        // An unusable clip stays in the list as null, so that out.clips keeps the same indices as
        // the input list.
        clips.push_back(clip != nullptr && clip->GetRuntimeAsset() != nullptr ? clip : nullptr);
    }
    std::map<GenericBinding, PeerEntry, GenericBindingLayoutOrder> map;
    for (AnimationClip* clip : clips)
    {
        if (clip == nullptr)
            continue;
        const gaitrix::animation::Clip& data = *clip->m_MuscleClip->m_Clip;
        // Curves are numbered through the streamed, then the dense, then the constant data. With
        // constantStart at 100, a rotation starting at curve 103 reads its four floats from index
        // 3 of the constant data.
        const UInt32 constantStart = data.m_StreamedClip.curveCount + data.m_DenseClip.m_CurveCount;
        UInt32 curve = 0;
        for (const GenericBinding& binding : clip->m_ClipBindingConstant.genericBindings)
        {
            PeerEntry& entry = map[binding];
            const int count = CurvesOf(binding);
            // A binding outside CLASS_Transform counts as evaluated even when its curve is
            // constant; constant values are kept for transforms alone.
            if (curve < constantStart || binding.classID != CLASS_Transform)
                entry.state = 3;
            else
            {
                const float* values = data.m_ConstantClip.data.Get() + (curve - constantStart);
                if (entry.state == 0)
                {
                    entry.state = 2;
                    memcpy(entry.values, values, sizeof(float) * count);
                }
                else if (entry.state == 2 && memcmp(entry.values, values, sizeof(float) * count) != 0)
                    entry.state = 3;
            }
            // Advances for every binding, whatever its state, since the next binding's position in
            // the curve data depends on it.
            curve += count;
        }
    }
    // Pointers into the map stay valid because nothing is inserted after this point. Two walks put
    // the evaluated bindings first and the constant ones after them, each group in key order;
    // nonConstant relies on that split.
    std::vector<std::pair<const GenericBinding, PeerEntry>*> order;
    for (auto& entry : map)
        if (entry.second.state == 3)
            order.push_back(&entry);
    for (auto& entry : map)
        if (entry.second.state != 3)
            order.push_back(&entry);
    int counts[3] = {};
    for (auto* item : order)
    {
        const GenericBinding& binding = item->first;
        PeerEntry& entry = item->second;
        // Set before the checks that may give the binding no slot, because the clip pass below
        // steps over the curves of such bindings too.
        entry.curveCount = CurvesOf(binding);
        if (binding.classID == CLASS_Transform)
        {
            if (binding.attribute < 1 || binding.attribute > 3)
                continue;
            // Attributes 1, 2 and 3 become types 6, 7 and 8, each with its own running index. The
            // second rotation met gets type 7 and index 1, however many positions came before it.
            entry.valueType = binding.attribute == 3 ? 8 : binding.attribute == 2 ? 7 : 6;
            entry.index = counts[binding.attribute - 1]++;
            out.transforms.emplace_back(binding.path, binding.attribute);
            // Evaluated transforms come first, so the last write here leaves their count: five
            // evaluated followed by three constant ones gives 5.
            if (entry.state == 3)
                out.nonConstant = out.transforms.size();
            else
                out.constants.insert(out.constants.end(), entry.values, entry.values + entry.curveCount);
        }
        else if (binding.isPPtrCurve)
        {
            entry.valueType = 3;
            entry.index = int(out.objects.size());
            out.objects.push_back(binding);
        }
        else if (!(binding.classID == CLASS_Animator && binding.customType == 8))
        {
            // A CLASS_Animator binding with customType 8 does not get here. It keeps type 10 and
            // gets no slot, though its curves are still counted.
            entry.valueType = 1;
            entry.index = int(out.floats.size());
            out.floats.push_back(binding);
        }
    }
    // A null clip keeps empty arrays and a needed count of 0.
    out.clips.resize(clips.size());
    for (size_t c = 0; c < clips.size(); ++c)
    {
        if (clips[c] == nullptr)
            continue;
        PeerClipSlot& slot = out.clips[c];
        // Sized by the merged totals rather than by this clip's own bindings, so the same index
        // means the same value in every usable clip.
        slot.position.assign(counts[0], -1);
        slot.rotation.assign(counts[1], -1);
        slot.scale.assign(counts[2], -1);
        slot.floats.assign(out.floats.size(), -1);
        slot.objects.assign(out.objects.size(), -1);
        int start = 0;
        for (const GenericBinding& binding : clips[c]->m_ClipBindingConstant.genericBindings)
        {
            // The lookup cannot miss: the first pass inserted every binding of every usable clip.
            const PeerEntry& entry = map.find(binding)->second;
            std::vector<int16_t>* target = entry.valueType == 1   ? &slot.floats
                                           : entry.valueType == 3 ? &slot.objects
                                           : entry.valueType == 6 ? &slot.position
                                           : entry.valueType == 7 ? &slot.rotation
                                           : entry.valueType == 8 ? &slot.scale
                                                                  : nullptr;
            if (target != nullptr)
                (*target)[entry.index] = int16_t(start);
            start += entry.curveCount;
            // Uses the merged state, so a curve constant in this clip still counts if another clip
            // varies it. Evaluated bindings of 3 and 4 curves followed by a constant one of 3
            // leave needed at 7, and the tail can be skipped.
            if (entry.state == 3)
                slot.needed = start;
        }
        // The clip's own index array can raise the count further: index 12 requires 13 curves,
        // while -1 gives 0 and changes nothing.
        for (SInt32 index : clips[c]->m_MuscleClip->m_IndexArray)
            slot.needed = std::max(slot.needed, int(index) + 1);
    }
    // Indexed by the type itself, the highest being 8. Each type counts from 0 on its own, which
    // for transforms repeats the indices handed out above because the order is the same.
    int next[9] = {};
    auto add = [&](UInt32 id, UInt32 type)
    {
        gaitrix::ValueConstant value;
        value.m_ID = id;
        value.m_Type = type;
        value.m_Index = UInt32(next[type]++);
        out.layout.push_back(value);
    };
    // Floats go first, so entry i of the layout is also entry i of out.floats. Floats and objects
    // are identified by attribute, transforms by path.
    for (const GenericBinding& binding : out.floats)
        add(binding.attribute, 1);
    for (const GenericBinding& binding : out.objects)
        add(binding.attribute, 3);
    for (const auto& transform : out.transforms)
        add(transform.first, transform.second == 3 ? 8 : transform.second == 2 ? 7 : 6);
    for (UInt32 l = 0; l < controller.m_LayerCount; ++l)
    {
        const gaitrix::animation::LayerConstant& layer = *controller.m_LayerArray[l];
        const gaitrix::skeleton::SkeletonMask* mask = layer.m_SkeletonMask.IsNull() ? nullptr : layer.m_SkeletonMask.Get();
        std::vector<bool> flags(out.layout.size());
        for (size_t v = 0; v < out.layout.size(); ++v)
        {
            // A missing or empty mask lets everything through, and floats pass whatever the mask
            // holds.
            bool enabled = mask == nullptr || mask->m_Count == 0 || out.layout[v].m_Type == 1;
            // Stops at the first entry that enables the value. With positive weights on paths 3
            // and 7, a transform on path 3 passes and one on path 5 does not; an ID of 0 passes
            // with any entry of positive weight.
            for (UInt32 e = 0; mask != nullptr && e < mask->m_Count && !enabled; ++e)
                enabled = mask->m_Data[e].m_Weight > 0 && (out.layout[v].m_ID == 0 || out.layout[v].m_ID == mask->m_Data[e].m_PathHash);
            flags[v] = enabled;
        }
        out.masks.push_back(std::move(flags));
    }
    const gaitrix::ValueArrayConstant& parameters = *controller.m_Values;
    out.parameters.assign(parameters.m_Count, -1);
    for (size_t i = 0; i < out.floats.size(); ++i)
    {
        if (out.floats[i].classID != CLASS_Animator)
            continue;
        for (UInt32 p = 0; p < parameters.m_Count; ++p)
        {
            if (parameters.m_ValueArray[p].m_ID == out.floats[i].attribute)
            {
                // The search ends at the first parameter with this ID. If several CLASS_Animator
                // floats share the attribute, the last of them in out.floats is kept.
                out.parameters[p] = int(i);
                break;
            }
        }
    }
    return out;
}

void AnimationSetBindings100Std(benchmark::State& state)
{
    SetBindingsData& data = BindingsData();
    for (auto _ : state)
    {
        // The result is destroyed at the end of each pass, so freeing is timed here just as the
        // chain's release is on the engine side.
        PeerBindings bindings = MergeWithStd(*data.controller, data.clips);
        if (bindings.transforms.empty())
            state.SkipWithError("no bindings");
        benchmark::DoNotOptimize(bindings.layout.data());
    }
}

BENCHMARK(AnimationSetBindings100Engine)->Name("animation/animation_set_bindings_100/engine");
BENCHMARK(AnimationSetBindings100Std)->Name("animation/animation_set_bindings_100/std");

// The animator's memory ------------------------------------------------------------------

struct AvatarMemoryData
{
    humanrig::Rig rig;
    // Holds the avatar, the controller and the memory built below, so it has to live as long as
    // the memory pointer is used.
    gaitrix::memory::ChainedAllocator chain{65536};
    gaitrix::animation::AvatarMemory* memory = nullptr;

    AvatarMemoryData()
    {
        gaitrix::animation::AvatarConstant* avatar =
            gaitrix::animation::CreateAvatarConstant(rig.skeleton, rig.global, rig.local, rig.human, nullptr, -1, math::xform(), chain);
        gaitrix::ValueArrayConstant* values = gaitrix::CreateValueArrayConstant(gaitrix::kValueTypeFloat, 40, chain);
        std::vector<gaitrix::statemachine::StateMachineConstant*> machines;
        std::vector<gaitrix::animation::LayerConstant*> layers;
        // Each layer gets its own state machine with a single state and no transitions.
        for (UInt32 i = 0; i < 4; ++i)
        {
            gaitrix::animation::BlendTreeConstant* trees[1] = {gaitrix::animation::CreateBlendTreeConstant(0, chain)};
            gaitrix::statemachine::StateConstant* state =
                gaitrix::statemachine::CreateStateConstant(nullptr, 0, 1.0f, false, true, false, 0.0f, trees, 1, 1, 1, 1, 0, true, chain);
            machines.push_back(gaitrix::statemachine::CreateStateMachineConstant(&state, 1, 0, nullptr, 0, nullptr, 0, 1, chain));
            layers.push_back(gaitrix::animation::CreateLayerConstant(i, 0, chain));
        }
        gaitrix::animation::ControllerConstant* controller = gaitrix::animation::CreateControllerConstant(
            4, layers.data(), 4, machines.data(), values, gaitrix::CreateValueArray(values, chain), chain);
        memory = gaitrix::animation::CreateAvatarMemory(avatar, chain);
        // Both copies start from an AvatarMemory with its controller memory attached; NaiveCopy
        // dereferences that pointer without a test.
        memory->m_ControllerMemory = gaitrix::animation::CreateControllerMemory(controller, avatar, nullptr, values, true, chain);
    }
};

AvatarMemoryData& MemoryData()
{
    static AvatarMemoryData* s_Data = new AvatarMemoryData();
    return *s_Data;
}

void CopyAvatarMemoryEngine(benchmark::State& state)
{
    gaitrix::animation::AvatarMemory& memory = *MemoryData().memory;
    gaitrix::memory::GaitrixAllocator allocator(kMemAnimation);
    for (auto _ : state)
    {
        size_t size = 0;
        gaitrix::animation::AvatarMemory* copy = gaitrix::CopyBlob(memory, allocator, size);
        benchmark::DoNotOptimize(copy);
        // Freed with the allocator that made the copy, and inside the loop, so both sides time a
        // copy plus its release.
        gaitrix::animation::DestroyAvatarMemory(copy, allocator);
    }
}

// A deep copy record by record, each in its own allocation.
template <class T> T* CopyArray(const OffsetPtr<T>& source, UInt32 count)
{
    // An empty list becomes null, which the delete[] in FreeArray accepts.
    if (source.IsNull() || count == 0)
        return nullptr;
    T* copy = new T[count];
    // Copies bytes, so T must not own further records. State machines and blending states do, and
    // are therefore copied field by field.
    memcpy(static_cast<void*>(copy), source.Get(), sizeof(T) * count);
    return copy;
}

// A value array or a mask of one (the same six counted lists, of values or
// of flags), copied list by list.
template <class Values> Values* CopyValueLists(const Values& source)
{
    // Each count is copied beside its list, as the list's length is known from nowhere else.
    Values* copy = new Values();
    copy->m_BoolCount = source.m_BoolCount;
    copy->m_BoolValues = CopyArray(source.m_BoolValues, source.m_BoolCount);
    copy->m_IntCount = source.m_IntCount;
    copy->m_IntValues = CopyArray(source.m_IntValues, source.m_IntCount);
    copy->m_FloatCount = source.m_FloatCount;
    copy->m_FloatValues = CopyArray(source.m_FloatValues, source.m_FloatCount);
    copy->m_PositionCount = source.m_PositionCount;
    copy->m_PositionValues = CopyArray(source.m_PositionValues, source.m_PositionCount);
    copy->m_QuaternionCount = source.m_QuaternionCount;
    copy->m_QuaternionValues = CopyArray(source.m_QuaternionValues, source.m_QuaternionCount);
    copy->m_ScaleCount = source.m_ScaleCount;
    copy->m_ScaleValues = CopyArray(source.m_ScaleValues, source.m_ScaleCount);
    return copy;
}

void CopyBlending(gaitrix::animation::BlendingState<false>& copy, const gaitrix::animation::BlendingState<false>& source)
{
    copy.m_DynamicValuesBlending = source.m_DynamicValuesBlending.IsNull() ? nullptr : CopyValueLists(*source.m_DynamicValuesBlending);
    copy.m_DynamicValuesBlendingMask =
        source.m_DynamicValuesBlendingMask.IsNull() ? nullptr : CopyValueLists(*source.m_DynamicValuesBlendingMask);
    // Null stays null. The motion output and the human pose are single records, copied by their
    // copy constructors.
    copy.m_MotionBlending = source.m_MotionBlending.IsNull() ? nullptr : new gaitrix::animation::MotionOutput(*source.m_MotionBlending);
    copy.m_HumanPoseBlending = source.m_HumanPoseBlending.IsNull() ? nullptr : new gaitrix::human::HumanPose(*source.m_HumanPoseBlending);
    copy.m_BlendFactor = source.m_BlendFactor;
}

// Makes each record and each list a separate allocation, owned by the returned copy and released
// by NaiveFree. A pointer field added here needs its own copy and a matching delete there.
gaitrix::animation::AvatarMemory* NaiveCopy(const gaitrix::animation::AvatarMemory& source)
{
    gaitrix::animation::AvatarMemory* copy = new gaitrix::animation::AvatarMemory();
    copy->m_AvatarX = source.m_AvatarX;
    copy->m_LeftFootX = source.m_LeftFootX;
    copy->m_RightFootX = source.m_RightFootX;
    copy->m_Pivot = source.m_Pivot;
    copy->m_PivotWeight = source.m_PivotWeight;
    copy->m_FirstEval = source.m_FirstEval;
    copy->m_SkeletonPoseOutputReady = source.m_SkeletonPoseOutputReady;
    const gaitrix::animation::ControllerMemory& from = *source.m_ControllerMemory;
    gaitrix::animation::ControllerMemory* to = new gaitrix::animation::ControllerMemory();
    copy->m_ControllerMemory = to;
    to->m_StateMachineCount = from.m_StateMachineCount;
    // An array of pointers, with every machine allocated on its own in the loop below.
    OffsetPtr<gaitrix::statemachine::StateMachineMemory>* machines =
        new OffsetPtr<gaitrix::statemachine::StateMachineMemory>[from.m_StateMachineCount];
    to->m_StateMachineMemory = machines;
    for (UInt32 i = 0; i < from.m_StateMachineCount; ++i)
    {
        const gaitrix::statemachine::StateMachineMemory& machine = *from.m_StateMachineMemory[i];
        gaitrix::statemachine::StateMachineMemory* machineCopy = new gaitrix::statemachine::StateMachineMemory();
        machineCopy->m_CurrentStateIndex = machine.m_CurrentStateIndex;
        machineCopy->m_NextStateIndex = machine.m_NextStateIndex;
        machineCopy->m_ExitStateIndex = machine.m_ExitStateIndex;
        machineCopy->m_TransitionIndex = machine.m_TransitionIndex;
        machineCopy->m_TransitionSourceStateIndex = machine.m_TransitionSourceStateIndex;
        machineCopy->m_TransitionType = machine.m_TransitionType;
        machineCopy->m_CurrentStatePreviousTime = machine.m_CurrentStatePreviousTime;
        machineCopy->m_NextStatePreviousTime = machine.m_NextStatePreviousTime;
        machineCopy->m_CurrentStateDuration = machine.m_CurrentStateDuration;
        machineCopy->m_NextStateDuration = machine.m_NextStateDuration;
        machineCopy->m_ExitStateDuration = machine.m_ExitStateDuration;
        machineCopy->m_TransitionStartTime = machine.m_TransitionStartTime;
        machineCopy->m_TransitionTime = machine.m_TransitionTime;
        machineCopy->m_TransitionDuration = machine.m_TransitionDuration;
        machineCopy->m_TransitionOffset = machine.m_TransitionOffset;
        machineCopy->m_InInterruptedTransition = machine.m_InInterruptedTransition;
        machineCopy->m_InTransition = machine.m_InTransition;
        machineCopy->m_InDynamicTransition = machine.m_InDynamicTransition;
        machineCopy->m_ActiveGotoState = machine.m_ActiveGotoState;
        machineCopy->m_MotionSetCount = machine.m_MotionSetCount;
        machineCopy->m_MotionSetAutoWeightArray = CopyArray(machine.m_MotionSetAutoWeightArray, machine.m_MotionSetCount);
        machines[i] = machineCopy;
    }
    to->m_LayerCount = from.m_LayerCount;
    // Two parallel arrays with one blending state per layer, filled completely before the copy is
    // pointed at them.
    gaitrix::animation::BlendingState<false>* interrupted = new gaitrix::animation::BlendingState<false>[from.m_LayerCount];
    gaitrix::animation::BlendingState<false>* blending = new gaitrix::animation::BlendingState<false>[from.m_LayerCount];
    for (UInt32 i = 0; i < from.m_LayerCount; ++i)
    {
        CopyBlending(interrupted[i], from.m_InteruptedTransitionsBlendingStateArray[i]);
        CopyBlending(blending[i], from.m_BlendingStateArray[i]);
    }
    to->m_InteruptedTransitionsBlendingStateArray = interrupted;
    to->m_BlendingStateArray = blending;
    to->m_LayerWeights = CopyArray(from.m_LayerWeights, from.m_LayerCount);
    to->m_Values = from.m_Values.IsNull() ? nullptr : CopyValueLists(*from.m_Values);
    to->m_FirstEval = from.m_FirstEval;
    return copy;
}

// Pairs with the new[] in CopyArray and NaiveCopy; a null array is accepted.
template <class T> void FreeArray(const OffsetPtr<T>& array)
{
    delete[] array.Get();
}

template <class T> void FreeLists(T* values)
{
    // Value lists are optional in the source, so a null record is expected here.
    if (values == nullptr)
        return;
    FreeArray(values->m_BoolValues);
    FreeArray(values->m_IntValues);
    FreeArray(values->m_FloatValues);
    FreeArray(values->m_PositionValues);
    FreeArray(values->m_QuaternionValues);
    FreeArray(values->m_ScaleValues);
    delete values;
}

// Undoes NaiveCopy from the leaves up, since each pointer has to be read before the record holding
// it is deleted.
void NaiveFree(gaitrix::animation::AvatarMemory* copy)
{
    gaitrix::animation::ControllerMemory* memory = copy->m_ControllerMemory.Get();
    for (UInt32 i = 0; i < memory->m_StateMachineCount; ++i)
    {
        FreeArray(memory->m_StateMachineMemory[i]->m_MotionSetAutoWeightArray);
        delete memory->m_StateMachineMemory[i].Get();
    }
    FreeArray(memory->m_StateMachineMemory);
    for (UInt32 i = 0; i < memory->m_LayerCount; ++i)
    {
        // Handles the interrupted and the current blending state of a layer with the same code.
        for (gaitrix::animation::BlendingState<false>* state :
             {&memory->m_InteruptedTransitionsBlendingStateArray[i], &memory->m_BlendingStateArray[i]})
        {
            FreeLists(state->m_DynamicValuesBlending.Get());
            FreeLists(state->m_DynamicValuesBlendingMask.Get());
            delete state->m_MotionBlending.Get();
            delete state->m_HumanPoseBlending.Get();
        }
    }
    // The arrays go after the loop, which still reads the pointers stored in their elements.
    FreeArray(memory->m_InteruptedTransitionsBlendingStateArray);
    FreeArray(memory->m_BlendingStateArray);
    FreeArray(memory->m_LayerWeights);
    FreeLists(memory->m_Values.Get());
    delete memory;
    delete copy;
}

void CopyAvatarMemoryNaive(benchmark::State& state)
{
    gaitrix::animation::AvatarMemory& memory = *MemoryData().memory;
    for (auto _ : state)
    {
        gaitrix::animation::AvatarMemory* copy = NaiveCopy(memory);
        benchmark::DoNotOptimize(copy);
        NaiveFree(copy);
    }
}

BENCHMARK(CopyAvatarMemoryEngine)->Name("animation/copy_avatar_memory/engine");
BENCHMARK(CopyAvatarMemoryNaive)->Name("animation/copy_avatar_memory/naive");
} // namespace
