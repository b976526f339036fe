// Fuzzes the controllers from data, read by the reader the first byte picks
// (streamed in either byte order, or by name against the record's type tree
// in either order). A bare controller constant is read into its owner's
// chained allocator and checked; a constant that passes is walked along
// every index the state machines and blend trees follow, so that a walk
// leaving the blob shows as a sanitizer report. A whole controller asset,
// override controller or animator is read beside the fixture's clips and
// controller and woken; the animation set bindings they build are walked
// along every slot, curve index, mask and parameter entry, and the
// behaviour description along every range, and the override's clip calls
// run.
#include <cstddef>
#include <cstdint>

#include "Fuzz/FuzzControllerRecord.h"
#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/gaitrix/animation/AnimationSet.h"
#include "Runtime/gaitrix/animation/BlendTree.h"

namespace
{
using namespace gaitrix::animation;
using namespace gaitrix::statemachine;

// Builds the type tree of FuzzControllerOwner on the first call and hands the same one back
// afterwards. The tree is never freed, so references to it stay good for the whole run.
const TypeTree& OwnerTree()
{
    static TypeTree* s_Tree = nullptr;
    if (s_Tree == nullptr)
    {
        s_Tree = new TypeTree();
        // The proxy transfer writes the owner's fields into the tree instead of reading data, so a
        // throwaway owner on the stack is enough. The root name "Base" is the one the entry point
        // uses when it reads an owner.
        FuzzControllerOwner owner;
        ProxyTransfer proxy(*s_Tree, kNoTransferInstructionFlags, &owner, sizeof(owner));
        proxy.Transfer(owner, "Base");
    }
    return *s_Tree;
}

// Follows a controller constant from layers to machines, states, transitions and blend tree nodes.
// It tests sentinels and null masks but no index against its array's length, so it may only be
// given a constant that its owner has accepted.
struct Walk
{
    // The total has no meaning and may wrap. It gives every load a use, and the entry point stores
    // it in a volatile so that the compiler can't drop the reads.
    UInt64 sum = 0;

    void Conditions(const OffsetPtr<OffsetPtr<ConditionConstant>>& array, UInt32 count)
    {
        for (UInt32 c = 0; c < count; ++c)
            sum += array[c]->m_ConditionMode + array[c]->m_EventID;
    }

    // States and selector states share one number range: below kSelectorStateBase the value
    // indexes the states, from there on the selector states, so kSelectorStateBase + 2 reads
    // selector state 2. The "no state" value has to be tested first, or it would be used as an
    // index.
    void Destination(const StateMachineConstant& machine, UInt32 destination)
    {
        if (destination == kNoStateIndex)
            return;
        if (destination < kSelectorStateBase)
            sum += machine.m_StateConstantArray[destination]->m_NameID;
        else
            sum += machine.m_SelectorStateConstantArray[destination - kSelectorStateBase]->m_FullPathID;
    }

    // Serves both a state's own transitions and the machine's any-state ones. The machine is
    // passed along because destinations index its arrays, not the state's.
    void Transitions(const StateMachineConstant& machine, const OffsetPtr<OffsetPtr<TransitionConstant>>& array, UInt32 count)
    {
        for (UInt32 t = 0; t < count; ++t)
        {
            const TransitionConstant& transition = *array[t];
            Conditions(transition.m_ConditionConstantArray, transition.m_ConditionConstantCount);
            Destination(machine, transition.m_DestinationState);
        }
    }

    // Child indices point into the whole tree's node array. The children are read but not
    // descended into, since State calls this for each node in turn; child links that form a loop
    // therefore can't keep the walk going.
    void Node(const BlendTreeConstant& tree, const BlendTreeNodeConstant& node)
    {
        const UInt32 n = node.m_ChildCount;
        for (UInt32 c = 0; c < n; ++c)
            sum += tree.m_NodeArray[node.m_ChildIndices[c]]->m_ClipID;
        // A node without children leaves here, before any blend data pointer is followed, so it
        // needs no blend data.
        if (n == 0)
            return;
        // Only the data block that belongs to the node's blend type is dereferenced; the others
        // are left alone.
        if (node.m_BlendType == kBlend1d)
        {
            for (UInt32 c = 0; c < n; ++c)
                sum += static_cast<UInt64>(node.m_Blend1dData->m_ChildThresholdArray[c] != 0);
            return;
        }
        if (node.m_BlendType == kBlendDirect)
        {
            for (UInt32 c = 0; c < n; ++c)
                sum += node.m_BlendDirectData->m_ChildBlendEventIDArray[c];
            return;
        }
        // Every type other than the 1D and direct ones is read as 2D. Simple directional stops
        // after the positions, freeform directional adds the magnitudes, and whatever is left goes
        // straight on to the pair and neighbour tables.
        const Blend2dDataConstant& data = *node.m_Blend2dData;
        for (UInt32 c = 0; c < n; ++c)
            sum += static_cast<UInt64>(data.m_ChildPositionArray[c].x != 0);
        if (node.m_BlendType == kBlendSimpleDirectional)
            return;
        if (node.m_BlendType == kBlendFreeformDirectional)
        {
            for (UInt32 c = 0; c < n; ++c)
                sum += static_cast<UInt64>(data.m_ChildMagnitudeArray[c] != 0);
        }
        // The pair tables hold n * n entries, one for each ordered pair of children. The product
        // is taken in 64 bits: 65536 children would give 0 in 32 bits, and the loop would then
        // read nothing.
        for (UInt64 p = 0; p < static_cast<UInt64>(n) * n; ++p)
            sum += static_cast<UInt64>(data.m_ChildPairVectorArray[p].y != 0) + static_cast<UInt64>(data.m_ChildPairAvgMagInvArray[p] != 0);
        for (UInt32 c = 0; c < n; ++c)
        {
            // Neighbour entries are child indices themselves, so each one is followed into the
            // position array and not just read.
            const MotionNeighborList& list = data.m_ChildNeighborListArray[c];
            for (UInt32 k = 0; k < list.m_Count; ++k)
                sum += static_cast<UInt64>(data.m_ChildPositionArray[list.m_NeighborArray[k]].y != 0);
        }
    }

    // The leaf lists and the blend tree indices have one entry for each motion set. Their length
    // comes from the machine, as the state is not asked for a count of its own.
    void State(const StateMachineConstant& machine, const StateConstant& state)
    {
        Transitions(machine, state.m_TransitionConstantArray, state.m_TransitionConstantCount);
        for (UInt32 m = 0; m < machine.m_MotionSetCount; ++m)
        {
            const LeafInfoConstant& leaves = state.m_LeafInfoArray[m];
            for (UInt32 i = 0; i < leaves.m_Count; ++i)
                sum += leaves.m_IDArray[i];
            // A negative index means that this motion set has no blend tree in the state. The test
            // must come before the index is used.
            const SInt32 index = state.m_BlendTreeConstantIndexArray[m];
            if (index < 0)
                continue;
            const BlendTreeConstant& tree = *state.m_BlendTreeConstantArray[index];
            for (UInt32 i = 0; i < tree.m_NodeCount; ++i)
                Node(tree, *tree.m_NodeArray[i]);
        }
    }

    // motionSet is the calling layer's choice among the machine's motion sets. It is used to index
    // every state's blend tree list, which shows whether the layer's value fits them all.
    void Machine(const StateMachineConstant& machine, UInt32 motionSet)
    {
        // The default state is an index like the others, and in a machine without states it has
        // nothing to refer to.
        if (machine.m_StateConstantCount > 0)
            sum += machine.m_StateConstantArray[machine.m_DefaultState]->m_PathID;
        Transitions(machine, machine.m_AnyStateTransitionConstantArray, machine.m_AnyStateTransitionConstantCount);
        for (UInt32 s = 0; s < machine.m_SelectorStateConstantCount; ++s)
        {
            const SelectorStateConstant& selector = *machine.m_SelectorStateConstantArray[s];
            for (UInt32 t = 0; t < selector.m_TransitionConstantCount; ++t)
            {
                // Selector transitions are a type of their own, so they can't go through
                // Transitions, but their destinations use the same split number range.
                const SelectorTransitionConstant& transition = *selector.m_TransitionConstantArray[t];
                Conditions(transition.m_ConditionConstantArray, transition.m_ConditionConstantCount);
                Destination(machine, transition.m_Destination);
            }
        }
        for (UInt32 s = 0; s < machine.m_StateConstantCount; ++s)
        {
            const StateConstant& state = *machine.m_StateConstantArray[s];
            sum += static_cast<UInt64>(state.m_BlendTreeConstantIndexArray[motionSet]);
            State(machine, state);
        }
    }

    // Layers that name the same machine each walk it again, because each brings its own motion set
    // index.
    void Controller(const ControllerConstant& controller)
    {
        for (UInt32 l = 0; l < controller.m_LayerCount; ++l)
        {
            const LayerConstant& layer = *controller.m_LayerArray[l];
            if (layer.m_StateMachineIndex != kLayerNoStateMachine)
                Machine(*controller.m_StateMachineArray[layer.m_StateMachineIndex], layer.m_StateMachineMotionSetIndex);
            if (!layer.m_SkeletonMask.IsNull())
                for (UInt32 i = 0; i < layer.m_SkeletonMask->m_Count; ++i)
                    sum += layer.m_SkeletonMask->m_Data[i].m_PathHash;
        }
        // m_Index counts within the default array of the value's type, not within the value list.
        // A float value with m_Index 1 reads m_FloatValues[1], wherever it stands in the list.
        // Bools and triggers share one array.
        const gaitrix::ValueArray& defaults = *controller.m_DefaultValues;
        for (UInt32 v = 0; v < controller.m_Values->m_Count; ++v)
        {
            const gaitrix::ValueConstant& value = controller.m_Values->m_ValueArray[v];
            switch (value.m_Type)
            {
            case gaitrix::kValueTypeFloat:
                sum += static_cast<UInt64>(defaults.m_FloatValues[value.m_Index] != 0);
                break;
            case gaitrix::kValueTypeInt:
                sum += static_cast<UInt64>(defaults.m_IntValues[value.m_Index]);
                break;
            case gaitrix::kValueTypeBool:
            case gaitrix::kValueTypeTrigger:
                sum += static_cast<UInt64>(defaults.m_BoolValues[value.m_Index]);
                break;
            default:
                break;
            }
        }
    }
};

// A curve index outside its clip, a slot outside its list: the bindings
// would send sampling past the clip's values.
UInt64 WalkBindings(const OrvikEngine::Animation::AnimationSetBindings* bindings)
{
    // Callers pass on what the controller returned without testing it, so null is accepted here
    // and adds nothing.
    if (bindings == nullptr)
        return 0;
    UInt64 sum = 0;
    const gaitrix::animation::AnimationSet& set = *bindings->animationSet;
    const gaitrix::ValueArrayConstant& layout = *set.m_DynamicFullValuesConstant;
    FuzzCheck(layout.m_Count == bindings->floatBindingCount + bindings->pptrBindingCount + bindings->transformBindingCount);
    // Counts the layout's values by type. A type of 9 or more is put in slot 0, so type 12 raises
    // counts[0] and the index stays inside the array.
    UInt32 counts[9] = {};
    for (UInt32 v = 0; v < layout.m_Count; ++v)
        ++counts[layout.m_ValueArray[v].m_Type < 9 ? layout.m_ValueArray[v].m_Type : 0];
    for (size_t i = 0; i < bindings->constantValueCount; ++i)
        sum += static_cast<UInt64>(bindings->constantValues[i] != 0);
    for (UInt32 c = 0; c < set.m_ClipCount; ++c)
    {
        const gaitrix::animation::AnimationSetClip& slot = set.m_ClipConstant[c];
        if (slot.m_Clip == nullptr)
            continue;
        const UInt32 curves = gaitrix::animation::GetClipCurveCount(*slot.m_Clip->m_Clip);
        FuzzCheck(slot.m_TotalUsedOptimizedCurveCount <= curves);
        // Each index list is taken to be as long as the number of layout values of its type, which
        // is why the counts are made before the clips are visited.
        const struct
        {
            const SInt16* indices;
            UInt32 count;
        } lists[] = {{slot.m_Bindings.m_FloatIndex, counts[gaitrix::kValueTypeFloat]},
                     {slot.m_Bindings.m_IntIndex, counts[gaitrix::kValueTypeInt]},
                     {slot.m_Bindings.m_PositionIndex, counts[gaitrix::kValueTypePosition]},
                     {slot.m_Bindings.m_QuaternionIndex, counts[gaitrix::kValueTypeQuaternion]},
                     {slot.m_Bindings.m_ScaleIndex, counts[gaitrix::kValueTypeScale]}};
        // The comparison is signed so that negative entries pass. With 5 curves, 4 and -1 pass and
        // 5 fails; compared unsigned, -1 would become a huge number and fail.
        for (const auto& list : lists)
            for (UInt32 i = 0; i < list.count; ++i)
                FuzzCheck(list.indices[i] < SInt32(curves));
    }
    for (UInt32 l = 0; l < set.m_LayerCount; ++l)
    {
        const gaitrix::ValueArrayMask& mask = *set.m_DynamicValuesMaskArray[l];
        for (UInt32 i = 0; i < mask.m_FloatCount; ++i)
            sum += mask.m_FloatValues[i];
        for (UInt32 i = 0; i < mask.m_PositionCount; ++i)
            sum += mask.m_PositionValues[i];
    }
    // These entries and the gravity weight index refer to the float bindings, and here too a
    // negative value passes.
    for (UInt32 p = 0; p < set.m_AdditionalCount; ++p)
        FuzzCheck(set.m_AdditionalIndexArray[p] < SInt32(bindings->floatBindingCount));
    FuzzCheck(set.m_GravityWeightIndex < SInt32(bindings->floatBindingCount));
    return sum;
}

// Asks the controller for its bindings anew on each call, so calling it again after a change walks
// what the controller holds by then.
UInt64 WalkController(RuntimeAnimatorController& controller)
{
    UInt64 sum = WalkBindings(controller.GetAnimationSetBindings());
    // Both ids are fixed and not taken from the record, so the lookup has to cope with ids the
    // controller doesn't know.
    sum += controller.StringFromID(0x51u).size() + controller.StringFromID(0).size();
    sum += controller.GetAnimationClips().size() + static_cast<UInt64>(controller.HasMultiThreadedStateMachine());
    if (const StateMachineBehaviourVectorDescription* description = controller.GetStateMachineBehaviourVectorDescription())
    {
        const StateMachineBehaviourVector& behaviours = controller.GetBehaviours();
        for (const auto& range : description->m_StateMachineBehaviourRanges)
        {
            for (UInt32 i = 0; i < range.second.m_Count; ++i)
            {
                // Two steps: a range picks entries of the index list, and each entry is a position
                // among the behaviours. Start 2 and count 3 read entries 2, 3 and 4. The position
                // is tested because the behaviours are a separate list that may be shorter.
                const UInt32 position = description->m_StateMachineBehaviourIndices[range.second.m_StartIndex + i];
                if (position < behaviours.size())
                    sum += static_cast<UInt64>(behaviours[position].GetInstanceID());
            }
        }
    }
    return sum;
}

// Walks the controller three times: as it came, after a clip has been replaced, and after the
// override list has been cleaned up, so that the bindings are looked at in each of these states.
UInt64 PlayOverride(AnimatorOverrideController& overrides)
{
    FuzzControllerFixture& fixture = GetFuzzControllerFixture();
    UInt64 sum = WalkController(overrides);
    sum += static_cast<UInt64>(overrides.GetClip("A", true).GetInstanceID());
    overrides.SetClip("A", PPtr<AnimationClip>(fixture.clips[2]));
    sum += WalkController(overrides);
    sum += overrides.GetOverrideClips().size();
    overrides.PerformOverrideClipListCleanup();
    return sum + WalkController(overrides);
}

// Produces an object, fills it from the record and only then wakes it. The caller owns the result
// and has to destroy it with DestroySingleObject.
template <class T> T* ReadObject(FuzzRecordReader reader, const uint8_t* data, size_t size)
{
    T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateRegistered));
    ReadFuzzedRecord(reader, FuzzTypeTreeOf(T::GetClassIDStatic()), data, size, [&](auto& read) { object->VirtualRedirectTransfer(read); });
    object->AwakeFromLoad(kAwakeLoadedFromDisk);
    return object;
}

UInt64 FuzzObject(FuzzControllerKind kind, FuzzRecordReader reader, const uint8_t* data, size_t size)
{
    UInt64 sum = 0;
    if (kind == kFuzzControllerAsset)
    {
        AnimatorController* controller = ReadObject<AnimatorController>(reader, data, size);
        sum += WalkController(*controller);
        // The controller just read is also used as the base of a new override controller. That one
        // refers to it, so it is destroyed first.
        AnimatorOverrideController* overrides = static_cast<AnimatorOverrideController*>(
            Object::Produce(CLASS_AnimatorOverrideController, 0, kMemBaseObject, kCreateRegistered));
        overrides->SetAnimatorController(PPtr<RuntimeAnimatorController>(controller));
        sum += PlayOverride(*overrides);
        DestroySingleObject(overrides);
        DestroySingleObject(controller);
    }
    else if (kind == kFuzzOverrideController)
    {
        AnimatorOverrideController* overrides = ReadObject<AnimatorOverrideController>(reader, data, size);
        sum += PlayOverride(*overrides);
        DestroySingleObject(overrides);
    }
    else
    {
        // Reached for every kind not handled above. The animator may have no controller, and one
        // that it returns is not destroyed here.
        Animator* animator = ReadObject<Animator>(reader, data, size);
        if (RuntimeAnimatorController* controller = animator->GetRuntimeAnimatorController())
            sum += WalkController(*controller);
        sum += static_cast<UInt64>(animator->GetAvatar() != nullptr) + static_cast<UInt64>(animator->GetUpdateMode());
        DestroySingleObject(animator);
    }
    return sum;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeFuzzControllerEngine();
    static const TypeTree& ownerTree = OwnerTree();
    if (size < 1)
        return 0;
    // The lowest two bits pick the reader and the next two the kind: 14 gives reader 2 and kind 3.
    // The upper four bits have no effect, so 30 picks the same pair. The record starts at the
    // second byte and may be empty.
    const FuzzRecordReader reader = static_cast<FuzzRecordReader>(data[0] % 4);
    const FuzzControllerKind kind = static_cast<FuzzControllerKind>((data[0] / 4) % 4);
    if (kind != kFuzzControllerConstant)
    {
        volatile UInt64 sink = FuzzObject(kind, reader, data + 1, size - 1);
        (void)sink;
        return 0;
    }
    // The constant lives in this owner's allocator, so the walk has to finish before the owner
    // goes out of scope.
    FuzzControllerOwner owner;
    ReadFuzzedRecord(reader, ownerTree, data + 1, size - 1, [&](auto& read) { read.Transfer(owner, "Base"); });
    if (owner.m_Accepted && owner.m_Controller != nullptr)
    {
        Walk walk;
        walk.Controller(*owner.m_Controller);
        volatile UInt64 sink = walk.sum;
        (void)sink;
    }
    return 0;
}
