/*
 * Builds, upgrades, checks and frees the records that avatars and controllers run on: constants,
 * the animation set, per-instance memory, workspaces and outputs. The larger create functions
 * gather failures in one Maker flag, and on failure hand the partly built record to the matching
 * destroy function and return null. Those destroy functions therefore have to cope with
 * half-filled records, which is why most counts are stored after their arrays exist. Stored
 * avatars take a second path: UpgradeStoredAvatarConstant derives index maps, and
 * FindAvatarConstantFault returns the first inconsistency as text. Sizes flow from the controller
 * constant to the animation set, whose m_MaxBlendState then sizes the blend slots of the
 * controller workspace.
 */
#include "Runtime/gaitrix/animation/Controller.h"

#include <algorithm>

#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/gaitrix/animation/BlendTree.h"

namespace gaitrix
{
namespace animation
{
namespace
{
// Arrays of one create call; a failed allocation marks the whole record
// failed, and the create then destroys what it made.
struct Maker
{
    // Filled by brace initialisation, as in Maker make{allocator}, so this has to stay the first
    // member, while ok keeps its default.
    memory::Allocator& allocator;
    // Sticky: the helpers below only and into it, so one failure keeps it false whatever succeeds
    // later. That lets a create run several allocations in a row and test once at the end.
    bool ok = true;

    // A count of zero gives null without marking a failure. A null result is therefore no proof of
    // failure: callers test ok for that, and test the pointer before they write through it if the
    // count may have been zero.
    template <class T> T* Array(UInt32 count)
    {
        if (count == 0)
            return nullptr;
        T* array = memory::ConstructArray<T>(count, allocator);
        ok = ok && array != nullptr;
        return array;
    }
    // Unlike Array, null here is always a failure. The create functions still test their first
    // record by itself, because the lines after it write through the pointer.
    template <class T> T* Record()
    {
        T* record = memory::Construct<T>(allocator);
        ok = ok && record != nullptr;
        return record;
    }
    // Folds the result of another create function into ok and passes the pointer through, so it
    // can be stored in the same statement. Use it only where null means failure, since a
    // legitimately null result would fail the whole create.
    template <class T> T* Check(T* made)
    {
        ok = ok && made != nullptr;
        return made;
    }
};

// A skeleton without nodes counts as absent, the same as a null one.
bool HasSkeletonNodes(const OffsetPtr<skeleton::Skeleton>& skeleton)
{
    return !skeleton.IsNull() && skeleton->m_Count > 0;
}

MotionOutput* CreateMotionOutput(Maker& make)
{
    // Zeroed with identity transforms.
    return make.Record<MotionOutput>();
}

// Fills a state that is embedded in a larger record, with one object per field rather than an
// array of slots. Nothing is freed here on failure: the pointers made so far stay in the state,
// and the destroy function of the owning record releases them through DestroyLayerBlendingState.
bool CreateLayerBlendingState(BlendingState<false>& state, const ValueArrayConstant* values, bool withMask, bool rootMotion, bool hasHuman,
                              Maker& make)
{
    state.m_DynamicValuesBlending = make.Check(CreateValueArray(values, make.allocator));
    if (withMask)
        state.m_DynamicValuesBlendingMask = make.Check(CreateValueArrayMask(values, make.allocator));
    if (rootMotion)
        state.m_MotionBlending = CreateMotionOutput(make);
    if (hasHuman)
        state.m_HumanPoseBlending = make.Record<human::HumanPose>();
    // Also false when an earlier allocation of the same maker failed, not just one made here.
    return make.ok;
}

// Frees what the state points to but not the state itself, which lives inside its owner. The
// pointers are reset because that storage still exists after this call.
void DestroyLayerBlendingState(BlendingState<false>& state, memory::Allocator& allocator)
{
    DestroyValueArray(state.m_DynamicValuesBlending.Get(), allocator);
    DestroyValueArrayMask(state.m_DynamicValuesBlendingMask.Get(), allocator);
    memory::Destroy(state.m_MotionBlending.Get(), allocator);
    memory::Destroy(state.m_HumanPoseBlending.Get(), allocator);
    state.m_DynamicValuesBlending = nullptr;
    state.m_DynamicValuesBlendingMask = nullptr;
    state.m_MotionBlending = nullptr;
    state.m_HumanPoseBlending = nullptr;
}

// Gives the highest m_Index of a bool or trigger plus one, not the number of such values. It is
// the length an array needs so that each of those indices fits.
UInt32 BoolCount(const ValueArrayConstant* values)
{
    UInt32 count = 0;
    if (values == nullptr)
        return 0;
    for (UInt32 i = 0; i < values->m_Count; ++i)
    {
        const ValueConstant& value = values->m_ValueArray[i];
        // Bools and triggers share one index range here. A bool at index 0 and a trigger at index
        // 3 give 4, although there are two values.
        if (value.m_Type == kValueTypeBool || value.m_Type == kValueTypeTrigger)
            count = std::max(count, value.m_Index + 1);
    }
    return count;
}

// One weight array serves all state machines, so the largest count decides: machines with 1, 3 and
// 2 motion sets give 3. Without machines the result is 0.
UInt32 MaxMotionSetCount(const ControllerConstant* controller)
{
    UInt32 count = 0;
    for (UInt32 i = 0; i < controller->m_StateMachineCount; ++i)
        count = std::max(count, controller->m_StateMachineArray[i]->m_MotionSetCount);
    return count;
}
} // namespace

// True also guarantees that m_Human and its m_Skeleton can be dereferenced, which the create
// functions rely on. A human whose skeleton has no nodes counts as no human.
bool AvatarHasHuman(const AvatarConstant& avatar)
{
    return !avatar.m_Human.IsNull() && HasSkeletonNodes(avatar.m_Human->m_Skeleton);
}

// A usable human rules this out even if a root-motion bone is set. Otherwise either source is
// enough: a bone index other than -1, or root curves in the animation set.
bool AvatarHasGenericRootMotion(const AvatarConstant& avatar, const AnimationSet& animationSet)
{
    return !AvatarHasHuman(avatar) && (avatar.m_RootMotionBoneIndex != -1 || animationSet.m_HasRootCurves);
}

// Maps the stored names m_Skeleton and m_AvatarSkeleton, and likewise the pose names, onto each
// other. The names are plain strings, so renaming a field does not update them.
void AvatarConstant::InitializeClass()
{
    RegisterAllowNameConversion("AvatarConstant", "m_Skeleton", "m_AvatarSkeleton");
    RegisterAllowNameConversion("AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose");
}

namespace
{
// The null test has to come first, because the validity check takes a reference.
bool SkeletonUsable(const OffsetPtr<skeleton::Skeleton>& skeleton)
{
    return !skeleton.IsNull() && skeleton::IsSkeletonValid(*skeleton);
}

// Accepts indices from 0 to limit - 1, and -1 as well when noneAllowed is set. With a count of 0
// the array is never read, so it may be null. With a limit of 0 and noneAllowed, -1 is the one
// value that passes.
bool IndicesBelow(const SInt32* index, UInt32 count, UInt32 limit, bool noneAllowed)
{
    for (UInt32 i = 0; i < count; ++i)
    {
        if (index[i] == -1 && noneAllowed)
            continue;
        // The sign is tested before the cast, so the unsigned comparison sees non-negative values
        // only.
        if (index[i] < 0 || static_cast<UInt32>(index[i]) >= limit)
            return false;
    }
    return true;
}
} // namespace

// Makes sure the avatar has one index entry per human skeleton node. Returns false when a skeleton
// is missing or the allocation fails, and in both cases leaves the avatar unchanged.
bool RebuildHumanSkeletonIndexArray(AvatarConstant& avatar, memory::Allocator& allocator)
{
    if (avatar.m_Human.IsNull() || avatar.m_Human->m_Skeleton.IsNull() || avatar.m_AvatarSkeleton.IsNull())
        return false;
    const skeleton::Skeleton& humanSkeleton = *avatar.m_Human->m_Skeleton;
    // A matching count keeps the stored array without looking at its entries. With 25 human nodes,
    // a stored count of 25 and an array return here, while a stored count of 0 leads to a new
    // array of 25 entries. An empty human skeleton needs no array.
    if (avatar.m_HumanSkeletonIndexCount == humanSkeleton.m_Count &&
        (humanSkeleton.m_Count == 0 || !avatar.m_HumanSkeletonIndexArray.IsNull()))
        return true;
    SInt32* index = nullptr;
    if (humanSkeleton.m_Count > 0)
    {
        index = memory::ConstructArray<SInt32>(humanSkeleton.m_Count, allocator);
        if (index == nullptr)
            return false;
        skeleton::SkeletonBuildIndexArray(index, humanSkeleton, *avatar.m_AvatarSkeleton);
    }
    // Pointer and count change together, and only once the entries have been built.
    avatar.m_HumanSkeletonIndexArray = index;
    avatar.m_HumanSkeletonIndexCount = humanSkeleton.m_Count;
    return true;
}

// Fills in derived data that a stored avatar may lack. False means that a create or an allocation
// returned null. Data that does not hold together is skipped and still gives true, so true is no
// sign that the avatar is consistent: FindAvatarConstantFault answers that.
bool UpgradeStoredAvatarConstant(AvatarConstant& avatar, bool fromFirstVersion, memory::Allocator& allocator)
{
    // The passes below index with the stored counts: they run only on
    // skeletons that hold together.
    if (!SkeletonUsable(avatar.m_AvatarSkeleton))
        return true;
    const skeleton::Skeleton& avatarSkeleton = *avatar.m_AvatarSkeleton;
    // A first-version avatar with a root-motion bone gets a full copy of its avatar skeleton as
    // the root-motion skeleton. The pose is checked against the skeleton beforehand, because it is
    // copied into a pose of that size below.
    if (fromFirstVersion && avatar.m_RootMotionBoneIndex != -1 && !avatar.m_AvatarSkeletonPose.IsNull() &&
        skeleton::IsSkeletonPoseValid(avatarSkeleton, *avatar.m_AvatarSkeletonPose))
    {
        skeleton::Skeleton* rootMotion = skeleton::CreateSkeleton(avatarSkeleton.m_Count, avatarSkeleton.m_AxesCount, allocator);
        if (rootMotion == nullptr)
            return false;
        skeleton::SkeletonCopy(avatarSkeleton, *rootMotion);
        skeleton::SkeletonPose* pose = skeleton::CreateSkeletonPose(*rootMotion, allocator);
        SInt32* index = avatarSkeleton.m_Count > 0 ? memory::ConstructArray<SInt32>(avatarSkeleton.m_Count, allocator) : nullptr;
        if (pose == nullptr || (avatarSkeleton.m_Count > 0 && index == nullptr))
            return false;
        skeleton::SkeletonPoseCopy(*avatar.m_AvatarSkeletonPose, *pose);
        // The root-motion skeleton is a node-for-node copy, so node i maps to node i: three nodes
        // give 0, 1, 2.
        for (UInt32 i = 0; i < avatarSkeleton.m_Count; ++i)
            index[i] = static_cast<SInt32>(i);
        // The fields are assigned only after the skeleton, the pose and the index array all exist,
        // so a failure above leaves the avatar's root-motion fields as they were.
        avatar.m_RootMotionSkeleton = rootMotion;
        avatar.m_RootMotionSkeletonPose = pose;
        avatar.m_RootMotionSkeletonIndexArray = index;
        avatar.m_RootMotionSkeletonIndexCount = avatarSkeleton.m_Count;
    }
    // Without a human skeleton that has nodes there is nothing to map. The root-motion fields set
    // above stay in place.
    if (avatar.m_Human.IsNull() || !SkeletonUsable(avatar.m_Human->m_Skeleton) || avatar.m_Human->m_Skeleton->m_Count == 0)
        return true;
    if (!RebuildHumanSkeletonIndexArray(avatar, allocator))
        return false;
    const skeleton::Skeleton& humanSkeleton = *avatar.m_Human->m_Skeleton;
    // The rebuild may have kept a stored array whose entries were never checked. If one is out of
    // range, the reverse map is not built and the stored reverse fields stay as they are. The
    // count already equals the human node count here, so the test covers the whole array.
    if (!IndicesBelow(avatar.m_HumanSkeletonIndexArray.Get(), avatar.m_HumanSkeletonIndexCount, avatarSkeleton.m_Count, true))
        return true;
    SInt32* reverse = avatarSkeleton.m_Count > 0 ? memory::ConstructArray<SInt32>(avatarSkeleton.m_Count, allocator) : nullptr;
    if (avatarSkeleton.m_Count > 0 && reverse == nullptr)
        return false;
    if (reverse != nullptr)
        skeleton::SkeletonBuildReverseIndexArray(reverse, avatar.m_HumanSkeletonIndexArray.Get(), humanSkeleton, avatarSkeleton);
    // The reverse map has one entry per avatar node, not per human node: 25 human nodes in a
    // 60-node avatar give 25 forward and 60 reverse entries.
    avatar.m_HumanSkeletonReverseIndexArray = reverse;
    avatar.m_HumanSkeletonReverseIndexCount = avatarSkeleton.m_Count;
    return true;
}

// Returns the first fault found, or an empty string when there is none. The order matters: the
// avatar skeleton comes first because its node count bounds nearly everything after it, and each
// array's count is compared before its entries are read.
std::string FindAvatarConstantFault(const AvatarConstant& avatar)
{
    if (!SkeletonUsable(avatar.m_AvatarSkeleton))
        return "m_AvatarSkeleton is not a valid skeleton";
    const skeleton::Skeleton& avatarSkeleton = *avatar.m_AvatarSkeleton;
    const UInt32 nodeCount = avatarSkeleton.m_Count;
    // Both avatar poses are required, unlike the root-motion pose further down, which may be
    // missing.
    if (avatar.m_AvatarSkeletonPose.IsNull() || !skeleton::IsSkeletonPoseValid(avatarSkeleton, *avatar.m_AvatarSkeletonPose))
        return "m_AvatarSkeletonPose does not fit the avatar skeleton";
    if (avatar.m_DefaultPose.IsNull() || !skeleton::IsSkeletonPoseValid(avatarSkeleton, *avatar.m_DefaultPose))
        return "m_DefaultPose does not fit the avatar skeleton";
    // One name ID is needed per node. The array may be null only when the skeleton has no nodes.
    if (avatar.m_SkeletonNameIDCount != nodeCount || (nodeCount > 0 && avatar.m_SkeletonNameIDArray.IsNull()))
        return Format("m_SkeletonNameIDArray holds %u entries for %u nodes", avatar.m_SkeletonNameIDCount, nodeCount);
    // Stays 0 without a human, and the index array must then be empty too.
    UInt32 humanCount = 0;
    if (!avatar.m_Human.IsNull())
    {
        const human::Human& human = *avatar.m_Human;
        // A valid human has a valid skeleton, so that is checked apart only
        // for an empty human skeleton or to tell which of the two failed.
        const bool populated = !human.m_Skeleton.IsNull() && human.m_Skeleton->m_Count > 0;
        if (!populated || !human::IsHumanValid(human))
        {
            if (!SkeletonUsable(human.m_Skeleton))
                return "m_Human's skeleton is not a valid skeleton";
            // If populated is false at this point, the human skeleton is valid but has no nodes.
            // That is accepted, and humanCount becomes 0.
            if (populated)
                return "m_Human is not a valid human";
        }
        // The skeleton cannot be null here: either populated was true, or SkeletonUsable has just
        // accepted it.
        humanCount = human.m_Skeleton->m_Count;
    }
    if (avatar.m_HumanSkeletonIndexCount != humanCount || (humanCount > 0 && avatar.m_HumanSkeletonIndexArray.IsNull()))
        return Format("m_HumanSkeletonIndexArray holds %u entries for %u human nodes", avatar.m_HumanSkeletonIndexCount, humanCount);
    // The stored count was matched to humanCount just above, so the loop stays within the count
    // the array claims. An entry of -1 is allowed for a human node.
    if (!IndicesBelow(avatar.m_HumanSkeletonIndexArray.Get(), humanCount, nodeCount, true))
        return "m_HumanSkeletonIndexArray names a node outside the avatar skeleton";
    // With human nodes the reverse map is required. Without them it is optional, but if its count
    // is above 0 it must still have one entry per avatar node, and the limit of 0 means that each
    // entry has to be -1.
    if (humanCount > 0)
    {
        if (avatar.m_HumanSkeletonReverseIndexCount != nodeCount || (nodeCount > 0 && avatar.m_HumanSkeletonReverseIndexArray.IsNull()))
            return Format("m_HumanSkeletonReverseIndexArray holds %u entries for %u nodes", avatar.m_HumanSkeletonReverseIndexCount,
                          nodeCount);
        if (!IndicesBelow(avatar.m_HumanSkeletonReverseIndexArray.Get(), nodeCount, humanCount, true))
            return "m_HumanSkeletonReverseIndexArray names a node outside the human skeleton";
    }
    else if (avatar.m_HumanSkeletonReverseIndexCount > 0 &&
             (avatar.m_HumanSkeletonReverseIndexCount != nodeCount || avatar.m_HumanSkeletonReverseIndexArray.IsNull() ||
              !IndicesBelow(avatar.m_HumanSkeletonReverseIndexArray.Get(), nodeCount, 0, true)))
        return "m_HumanSkeletonReverseIndexArray does not fit an avatar without a human";
    // -1 stands for no root-motion bone, and other negative values are rejected before the cast.
    // With 60 nodes the accepted values are -1 and 0 to 59.
    if (avatar.m_RootMotionBoneIndex != -1 &&
        (avatar.m_RootMotionBoneIndex < 0 || static_cast<UInt32>(avatar.m_RootMotionBoneIndex) >= nodeCount))
        return Format("m_RootMotionBoneIndex %d is outside the %u nodes", avatar.m_RootMotionBoneIndex, nodeCount);
    // Stays 0 without a root-motion skeleton, so a leftover index array with a count above 0 is
    // reported below.
    UInt32 rootMotionCount = 0;
    if (!avatar.m_RootMotionSkeleton.IsNull())
    {
        if (!skeleton::IsSkeletonValid(*avatar.m_RootMotionSkeleton))
            return "m_RootMotionSkeleton is not a valid skeleton";
        rootMotionCount = avatar.m_RootMotionSkeleton->m_Count;
        // A missing pose and a pose with a count of 0 both count as not stored. A pose that has
        // entries must fit the skeleton.
        if (!avatar.m_RootMotionSkeletonPose.IsNull() && avatar.m_RootMotionSkeletonPose->m_Count != 0 &&
            !skeleton::IsSkeletonPoseValid(*avatar.m_RootMotionSkeleton, *avatar.m_RootMotionSkeletonPose))
            return "m_RootMotionSkeletonPose does not fit the root-motion skeleton";
    }
    if (avatar.m_RootMotionSkeletonIndexCount != rootMotionCount || (rootMotionCount > 0 && avatar.m_RootMotionSkeletonIndexArray.IsNull()))
        return Format("m_RootMotionSkeletonIndexArray holds %u entries for %u root-motion nodes", avatar.m_RootMotionSkeletonIndexCount,
                      rootMotionCount);
    if (!IndicesBelow(avatar.m_RootMotionSkeletonIndexArray.Get(), rootMotionCount, nodeCount, true))
        return "m_RootMotionSkeletonIndexArray names a node outside the avatar skeleton";
    return std::string();
}

void ControllerConstant::InitializeClass()
{
    RegisterAllowNameConversion("ControllerConstant", "m_HumanLayerCount", "m_LayerCount");
    RegisterAllowNameConversion("ControllerConstant", "m_HumanLayerArray", "m_LayerArray");
}

// Constants -----------------------------------------------------------------------------------

AvatarConstant* CreateAvatarConstant(skeleton::Skeleton* skeleton, skeleton::SkeletonPose* skeletonPose,
                                     skeleton::SkeletonPose* defaultPose, human::Human* human, skeleton::Skeleton* rootMotionSkeleton,
                                     SInt32 rootMotionBoneIndex, const math::xform& rootMotionBoneX, memory::Allocator& allocator)
{
    // The skeletons, poses and human are stored as passed in. DestroyAvatarConstant frees the
    // index arrays and the record but none of these inputs, so they remain the caller's to
    // release, also when this returns null.
    Maker make{allocator};
    AvatarConstant* constant = make.Record<AvatarConstant>();
    if (constant == nullptr)
        return nullptr;
    constant->m_AvatarSkeleton = skeleton;
    constant->m_AvatarSkeletonPose = skeletonPose;
    constant->m_DefaultPose = defaultPose;
    constant->m_Human = human;
    constant->m_RootMotionSkeleton = rootMotionSkeleton;
    constant->m_RootMotionBoneIndex = rootMotionBoneIndex;
    constant->m_RootMotionBoneX = rootMotionBoneX;
    // The two branches exclude each other. A human gets the forward and reverse maps between its
    // skeleton and the avatar's, while the root-motion map is built only without a human and with
    // a root-motion bone set.
    if (human != nullptr && skeleton != nullptr && !human->m_Skeleton.IsNull())
    {
        const skeleton::Skeleton& humanSkeleton = *human->m_Skeleton;
        SInt32* index = make.Array<SInt32>(humanSkeleton.m_Count);
        SInt32* reverse = make.Array<SInt32>(skeleton->m_Count);
        // Stored before ok is tested, so that if just one of the two allocations worked, the
        // destroy call below can still find and free it.
        constant->m_HumanSkeletonIndexArray = index;
        constant->m_HumanSkeletonReverseIndexArray = reverse;
        if (make.ok)
        {
            constant->m_HumanSkeletonIndexCount = humanSkeleton.m_Count;
            constant->m_HumanSkeletonReverseIndexCount = skeleton->m_Count;
            if (index != nullptr)
                skeleton::SkeletonBuildIndexArray(index, humanSkeleton, *skeleton);
            // The reverse map is derived from the entries of the forward map, so the forward map
            // has to be filled first.
            if (reverse != nullptr)
                skeleton::SkeletonBuildReverseIndexArray(reverse, index, humanSkeleton, *skeleton);
        }
    }
    else if (human == nullptr && rootMotionBoneIndex != -1 && rootMotionSkeleton != nullptr && skeleton != nullptr)
    {
        SInt32* index = make.Array<SInt32>(rootMotionSkeleton->m_Count);
        constant->m_RootMotionSkeletonIndexArray = index;
        // A root-motion skeleton without nodes gives a null array with ok still true. Nothing is
        // built then, and the count keeps its default.
        if (make.ok && index != nullptr)
        {
            constant->m_RootMotionSkeletonIndexCount = rootMotionSkeleton->m_Count;
            skeleton::SkeletonBuildIndexArray(index, *rootMotionSkeleton, *skeleton);
        }
    }
    if (!make.ok)
    {
        DestroyAvatarConstant(constant, allocator);
        return nullptr;
    }
    return constant;
}

// Also runs on records that CreateAvatarConstant filled only in part, so Deallocate can receive
// null pointers here. The arrays are reached through the record, which therefore goes last.
void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    allocator.Deallocate(constant->m_HumanSkeletonIndexArray.Get());
    allocator.Deallocate(constant->m_HumanSkeletonReverseIndexArray.Get());
    allocator.Deallocate(constant->m_RootMotionSkeletonIndexArray.Get());
    memory::Destroy(constant, allocator);
}

void ClearAvatarConstant(AvatarConstant*, memory::Allocator&) {}

ControllerConstant* CreateControllerConstant(UInt32 layerCount, LayerConstant* const* layers, UInt32 stateMachineCount,
                                             statemachine::StateMachineConstant* const* stateMachines, ValueArrayConstant* values,
                                             ValueArray* defaultValues, memory::Allocator& allocator)
{
    // The layers, state machines and values are referenced, not copied, and have to outlive the
    // constant. The two pointer arrays must hold as many entries as their counts say, with no null
    // layer or machine, since the loops below dereference them. The machines are also written to:
    // their leaf infos receive clip offsets.
    Maker make{allocator};
    ControllerConstant* constant = make.Record<ControllerConstant>();
    if (constant == nullptr)
        return nullptr;
    OffsetPtr<LayerConstant>* layerArray = make.Array<OffsetPtr<LayerConstant>>(layerCount);
    OffsetPtr<statemachine::StateMachineConstant>* machineArray =
        make.Array<OffsetPtr<statemachine::StateMachineConstant>>(stateMachineCount);
    constant->m_LayerArray = layerArray;
    constant->m_StateMachineArray = machineArray;
    if (!make.ok)
    {
        DestroyControllerConstant(constant, allocator);
        return nullptr;
    }
    // The counts are set only when both arrays exist, so a constant never claims entries that it
    // does not have.
    constant->m_LayerCount = layerCount;
    constant->m_StateMachineCount = stateMachineCount;
    for (UInt32 i = 0; i < layerCount; ++i)
        layerArray[i] = layers[i];
    for (UInt32 i = 0; i < stateMachineCount; ++i)
        machineArray[i] = stateMachines[i];
    constant->m_Values = values;
    constant->m_DefaultValues = defaultValues;

    // Every (layer, state, leaf) gets its own clip entry.
    UInt32 offset = 0;
    // The offsets run on across layers. If layer 0 has two states with 2 and 3 leaves, and layer 1
    // has one state with 4, they become 0, 2 and 5, and the next free entry is 9. The offset is
    // stored once per state and motion set, so layers need distinct pairs of machine and motion
    // set to keep entries of their own.
    for (UInt32 i = 0; i < layerCount; ++i)
    {
        const LayerConstant& layer = *layerArray[i];
        // A layer whose index lies past the machines has no state machine and takes no clip
        // entries. CreateAnimationSet skips such layers by the same test.
        if (layer.m_StateMachineIndex >= stateMachineCount)
            continue;
        statemachine::StateMachineConstant& machine = *machineArray[layer.m_StateMachineIndex];
        const UInt32 m = layer.m_StateMachineMotionSetIndex;
        for (UInt32 s = 0; s < machine.m_StateConstantCount; ++s)
        {
            statemachine::StateConstant& state = *machine.m_StateConstantArray[s];
            // A state without this motion set has no leaf info for the layer, so the offset does
            // not advance.
            if (m >= state.m_MotionSetCount)
                continue;
            statemachine::LeafInfoConstant& leafInfo = state.m_LeafInfoArray[m];
            leafInfo.m_IndexOffset = offset;
            offset += leafInfo.m_Count;
        }
    }
    return constant;
}

// Frees the two pointer arrays and the record. The layers, state machines and values they point to
// are left alone, as the create function only borrowed them.
void DestroyControllerConstant(ControllerConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    allocator.Deallocate(constant->m_LayerArray.Get());
    allocator.Deallocate(constant->m_StateMachineArray.Get());
    memory::Destroy(constant, allocator);
}

// Sets only the two indices and leaves the other fields at their constructed values. Among those
// is m_DefaultWeight, which CreateControllerMemory later copies as the layer's starting weight.
LayerConstant* CreateLayerConstant(UInt32 stateMachineIndex, UInt32 motionSetIndex, memory::Allocator& allocator)
{
    LayerConstant* layer = memory::Construct<LayerConstant>(allocator);
    if (layer == nullptr)
        return nullptr;
    layer->m_StateMachineIndex = stateMachineIndex;
    layer->m_StateMachineMotionSetIndex = motionSetIndex;
    return layer;
}

void DestroyLayerConstant(LayerConstant* layer, memory::Allocator& allocator)
{
    memory::Destroy(layer, allocator);
}

// Sizes the set for a controller but binds no clips: the clip entries keep their constructed
// state, the additional indices start at -1 and the layer masks start as null.
AnimationSet* CreateAnimationSet(const ControllerConstant* controller, UInt32 clipCount, memory::Allocator& allocator)
{
    Maker make{allocator};
    AnimationSet* set = make.Record<AnimationSet>();
    if (set == nullptr)
        return nullptr;
    set->m_LayerCount = controller->m_LayerCount;
    set->m_ClipConstant = make.Array<AnimationSetClip>(clipCount);
    // A controller without values has no parameters, and the additional index array is then null
    // with a count of 0.
    const UInt32 parameters = controller->m_Values.IsNull() ? 0 : controller->m_Values->m_Count;
    set->m_AdditionalIndexArray = make.Array<SInt32>(parameters);
    set->m_DynamicValuesMaskArray = make.Array<ValueArrayMask*>(controller->m_LayerCount);
    set->m_DynamicFullValuesConstant = make.Record<ValueArrayConstant>();
    if (!make.ok)
    {
        DestroyAnimationSet(set, allocator);
        return nullptr;
    }
    set->m_ClipCount = clipCount;
    set->m_AdditionalCount = parameters;
    for (UInt32 i = 0; i < parameters; ++i)
        set->m_AdditionalIndexArray[i] = -1;
    for (UInt32 i = 0; i < controller->m_LayerCount; ++i)
        set->m_DynamicValuesMaskArray[i] = nullptr;

    // Finds the largest blend count over the trees of all states that some layer can reach. The
    // trees of every motion set are counted, not just those of the layer's own set, so the result
    // is an upper bound. A maximum of 5 gives 10 slots below, and a maximum of 0 gives 2.
    UInt32 most = 0;
    for (UInt32 i = 0; i < controller->m_LayerCount; ++i)
    {
        const LayerConstant& layer = *controller->m_LayerArray[i];
        if (layer.m_StateMachineIndex >= controller->m_StateMachineCount)
            continue;
        const statemachine::StateMachineConstant& machine = *controller->m_StateMachineArray[layer.m_StateMachineIndex];
        for (UInt32 s = 0; s < machine.m_StateConstantCount; ++s)
        {
            const statemachine::StateConstant& state = *machine.m_StateConstantArray[s];
            for (UInt32 t = 0; t < state.m_BlendTreeCount; ++t)
                most = std::max(most, GetMaxBlendCount(*state.m_BlendTreeConstantArray[t]));
        }
    }
    // Two slots at least: a transition blends two states.
    set->m_MaxBlendState = most != 0 ? 2 * most : 2;
    return set;
}

// The set owns its layer masks, the binding arrays of each clip entry and the full values
// constant. The clips that the entries refer to are not freed here.
void DestroyAnimationSet(AnimationSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    // The null test is needed because m_LayerCount is set before this array is allocated: after a
    // failed allocation the count may be 3 while the array is null.
    if (set->m_DynamicValuesMaskArray != nullptr)
        for (UInt32 i = 0; i < set->m_LayerCount; ++i)
            DestroyValueArrayMask(set->m_DynamicValuesMaskArray[i], allocator);
    if (set->m_ClipConstant != nullptr)
        for (UInt32 i = 0; i < set->m_ClipCount; ++i)
        {
            // The binding arrays hang off the clip entries, so they have to go before
            // m_ClipConstant itself.
            ClipBindings& bindings = set->m_ClipConstant[i].m_Bindings;
            allocator.Deallocate(bindings.m_PositionIndex);
            allocator.Deallocate(bindings.m_QuaternionIndex);
            allocator.Deallocate(bindings.m_ScaleIndex);
            allocator.Deallocate(bindings.m_FloatIndex);
            allocator.Deallocate(bindings.m_IntIndex);
        }
    allocator.Deallocate(set->m_ClipConstant);
    allocator.Deallocate(set->m_AdditionalIndexArray);
    allocator.Deallocate(set->m_DynamicValuesMaskArray);
    DestroyValueArrayConstant(set->m_DynamicFullValuesConstant, allocator);
    memory::Destroy(set, allocator);
}

// Makes one clip memory per clip entry and a single output buffer for the whole set.
// useKeptCurveCount selects whether a clip memory is sized by the entry's
// m_TotalUsedOptimizedCurveCount or by the clip's full curve count.
AnimationSetMemory* CreateAnimationSetMemory(const AnimationSet* set, bool useKeptCurveCount, memory::Allocator& allocator)
{
    Maker make{allocator};
    AnimationSetMemory* setMemory = make.Record<AnimationSetMemory>();
    if (setMemory == nullptr)
        return nullptr;
    setMemory->m_ClipMemory = make.Array<ClipMemory*>(set->m_ClipCount);
    // If the array allocation failed, the count keeps its default, which the loop below and the
    // destroy function both use as their bound.
    if (make.ok)
        setMemory->m_ClipCount = set->m_ClipCount;
    // One output serves all clips, so it takes the maximum and not the sum. A clip with 10
    // streamed, 4 dense and 3 kept constant curves needs 17 places, even if its count is 12.
    // Starting at 0 covers a set in which no entry has a clip.
    int largest = 0;
    for (UInt32 i = 0; i < setMemory->m_ClipCount && make.ok; ++i)
    {
        const AnimationSetClip& entry = set->m_ClipConstant[i];
        // An entry without a clip keeps a null memory, so that clip memories and clip entries
        // share the same index.
        setMemory->m_ClipMemory[i] = nullptr;
        if (entry.m_Clip == nullptr)
            continue;
        const Clip* clip = entry.m_Clip->m_Clip.Get();
        const int count = int(useKeptCurveCount ? entry.m_TotalUsedOptimizedCurveCount : GetClipCurveCount(*entry.m_Clip));
        ClipMemory* clipMemory = make.Check(CreateClipMemory(clip, count, allocator));
        setMemory->m_ClipMemory[i] = clipMemory;
        // The output holds every curve the clip's evaluation writes: all it
        // samples and the constants its memory keeps, even past the count.
        // (A loaded clip holds at most INT_MAX curves.)
        if (clipMemory != nullptr)
            largest = std::max(
                {largest, count, int(clip->m_StreamedClip.curveCount + clip->m_DenseClip.m_CurveCount + clipMemory->m_ConstantCount)});
    }
    if (make.ok)
    {
        setMemory->m_ClipOutput = make.Check(CreateClipOutput(largest, allocator));
    }
    if (!make.ok)
    {
        DestroyAnimationSetMemory(setMemory, allocator);
        return nullptr;
    }
    return setMemory;
}

// Entries without a clip pass null to DestroyClipMemory, and a failed create can pass a null
// output to DestroyClipOutput, so both have to keep accepting null.
void DestroyAnimationSetMemory(AnimationSetMemory* setMemory, memory::Allocator& allocator)
{
    if (setMemory == nullptr)
        return;
    for (UInt32 i = 0; i < setMemory->m_ClipCount; ++i)
        DestroyClipMemory(setMemory->m_ClipMemory[i], allocator);
    allocator.Deallocate(setMemory->m_ClipMemory);
    DestroyClipOutput(setMemory->m_ClipOutput, allocator);
    memory::Destroy(setMemory, allocator);
}

// Per instance --------------------------------------------------------------------------------

AvatarInput* CreateAvatarInput(const AvatarConstant*, memory::Allocator& allocator)
{
    return memory::Construct<AvatarInput>(allocator);
}

// CreateAvatarInput does not allocate m_GotoStateInfos, yet it is freed here. Whoever fills it has
// to use the same allocator and give up ownership.
void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator)
{
    if (input == nullptr)
        return;
    allocator.Deallocate(input->m_GotoStateInfos);
    memory::Destroy(input, allocator);
}

AvatarMemory* CreateAvatarMemory(const AvatarConstant*, memory::Allocator& allocator)
{
    return memory::Construct<AvatarMemory>(allocator);
}

void DestroyAvatarMemory(AvatarMemory* avatarMemory, memory::Allocator& allocator)
{
    memory::Destroy(avatarMemory, allocator);
}

// Makes the scratch poses for one kind of avatar: three human skeleton poses and a reference human
// pose, or two root-motion poses. An avatar that matches neither branch gets a workspace with no
// poses.
AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant* constant, memory::Allocator& allocator)
{
    Maker make{allocator};
    AvatarWorkspace* workspace = make.Record<AvatarWorkspace>();
    if (workspace == nullptr)
        return nullptr;
    // The human branch also needs an avatar skeleton. A human avatar without one falls through to
    // the root-motion test.
    if (AvatarHasHuman(*constant) && !constant->m_AvatarSkeleton.IsNull())
    {
        const skeleton::Skeleton& humanSkeleton = *constant->m_Human->m_Skeleton;
        workspace->m_HumanLocalPose = make.Check(skeleton::CreateSkeletonPose(humanSkeleton, allocator));
        workspace->m_HumanGlobalPose = make.Check(skeleton::CreateSkeletonPose(humanSkeleton, allocator));
        workspace->m_HumanScratchPose = make.Check(skeleton::CreateSkeletonPose(humanSkeleton, allocator));
        workspace->m_ReferenceHumanPose = make.Record<human::HumanPose>();
    }
    else if (constant->m_RootMotionBoneIndex != -1 && !constant->m_RootMotionSkeleton.IsNull())
    {
        workspace->m_RootMotionLocalPose = make.Check(skeleton::CreateSkeletonPose(*constant->m_RootMotionSkeleton, allocator));
        workspace->m_RootMotionGlobalPose = make.Check(skeleton::CreateSkeletonPose(*constant->m_RootMotionSkeleton, allocator));
    }
    if (!make.ok)
    {
        DestroyAvatarWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    skeleton::DestroySkeletonPose(workspace->m_HumanLocalPose, allocator);
    skeleton::DestroySkeletonPose(workspace->m_HumanGlobalPose, allocator);
    skeleton::DestroySkeletonPose(workspace->m_HumanScratchPose, allocator);
    skeleton::DestroySkeletonPose(workspace->m_RootMotionLocalPose, allocator);
    skeleton::DestroySkeletonPose(workspace->m_RootMotionGlobalPose, allocator);
    memory::Destroy(workspace->m_ReferenceHumanPose, allocator);
    memory::Destroy(workspace, allocator);
}

AvatarOutput* CreateAvatarOutput(const AvatarConstant* constant, bool hierarchyKept, memory::Allocator& allocator)
{
    Maker make{allocator};
    AvatarOutput* output = make.Record<AvatarOutput>();
    if (output == nullptr)
        return nullptr;
    // The skeleton pose is left out when the hierarchy is kept and there is no human, so
    // m_SkeletonPose can be null in a successful result. An avatar skeleton without nodes never
    // gets a pose.
    if (HasSkeletonNodes(constant->m_AvatarSkeleton) && (!hierarchyKept || !constant->m_Human.IsNull()))
        output->m_SkeletonPose = make.Check(skeleton::CreateSkeletonPose(*constant->m_AvatarSkeleton, allocator));
    // This tests m_Human alone, which is wider than AvatarHasHuman: a human whose skeleton has no
    // nodes still gets both poses.
    if (!constant->m_Human.IsNull())
    {
        output->m_HumanPoseBase = make.Record<human::HumanPose>();
        output->m_HumanPose = make.Record<human::HumanPose>();
    }
    if (!make.ok)
    {
        DestroyAvatarOutput(output, allocator);
        return nullptr;
    }
    return output;
}

// m_DynamicValues and m_MotionOutput are not made by CreateAvatarOutput but are owned by the
// output all the same, so whoever sets them has to use the same allocator.
void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    DestroyValueArray(output->m_DynamicValues, allocator);
    skeleton::DestroySkeletonPose(output->m_SkeletonPose, allocator);
    memory::Destroy(output->m_MotionOutput, allocator);
    memory::Destroy(output->m_HumanPoseBase, allocator);
    memory::Destroy(output->m_HumanPose, allocator);
    memory::Destroy(output, allocator);
}

ControllerMemory* CreateControllerMemory(const ControllerConstant* controller, const AvatarConstant* avatar, const AnimationSet*,
                                         const ValueArrayConstant* values, bool rootMotion, memory::Allocator& allocator)
{
    // Two value layouts are in play: the values argument shapes the per-layer blending states,
    // while controller->m_Values shapes the parameter array made at the end.
    Maker make{allocator};
    ControllerMemory* controllerMemory = make.Record<ControllerMemory>();
    if (controllerMemory == nullptr)
        return nullptr;
    const bool hasHuman = AvatarHasHuman(*avatar);
    OffsetPtr<statemachine::StateMachineMemory>* machines =
        make.Array<OffsetPtr<statemachine::StateMachineMemory>>(controller->m_StateMachineCount);
    controllerMemory->m_StateMachineMemory = machines;
    if (make.ok)
    {
        controllerMemory->m_StateMachineCount = controller->m_StateMachineCount;
        // Stops at the first machine that fails. The count is already set, so the destroy function
        // still visits the memories made up to then.
        for (UInt32 i = 0; i < controller->m_StateMachineCount && make.ok; ++i)
            machines[i] = make.Check(statemachine::CreateStateMachineMemory(controller->m_StateMachineArray[i].Get(), allocator));
    }
    const UInt32 layers = controller->m_LayerCount;
    // Every layer gets two blending states of the same shape, one for interrupted transitions and
    // one for normal blending, both with a mask.
    BlendingState<false>* interrupted = make.Array<BlendingState<false>>(layers);
    BlendingState<false>* blending = make.Array<BlendingState<false>>(layers);
    float* weights = make.Array<float>(layers);
    controllerMemory->m_InteruptedTransitionsBlendingStateArray = interrupted;
    controllerMemory->m_BlendingStateArray = blending;
    controllerMemory->m_LayerWeights = weights;
    if (make.ok)
    {
        // Set before the states are filled, so that after a failure in the middle of the loop the
        // destroy function reaches the layers already made. This relies on constructed states
        // starting out with null pointers.
        controllerMemory->m_LayerCount = layers;
        for (UInt32 i = 0; i < layers && make.ok; ++i)
        {
            weights[i] = controller->m_LayerArray[i]->m_DefaultWeight;
            CreateLayerBlendingState(interrupted[i], values, true, rootMotion, hasHuman, make);
            CreateLayerBlendingState(blending[i], values, true, rootMotion, hasHuman, make);
        }
    }
    if (make.ok)
    {
        ValueArray* parameters = make.Check(CreateValueArray(controller->m_Values.Get(), allocator));
        controllerMemory->m_Values = parameters;
        // Without default values the parameters keep what CreateValueArray put there.
        if (parameters != nullptr && !controller->m_DefaultValues.IsNull())
            ValueArrayCopy(controller->m_DefaultValues.Get(), parameters);
    }
    if (!make.ok)
    {
        DestroyControllerMemory(controllerMemory, allocator);
        return nullptr;
    }
    return controllerMemory;
}

// Works from the inside out: the contents of the states and machine memories go first, then the
// arrays that hold them, and the record last, because each step reads its pointers from the next
// one.
void DestroyControllerMemory(ControllerMemory* controllerMemory, memory::Allocator& allocator)
{
    if (controllerMemory == nullptr)
        return;
    for (UInt32 i = 0; i < controllerMemory->m_LayerCount; ++i)
    {
        DestroyLayerBlendingState(controllerMemory->m_InteruptedTransitionsBlendingStateArray[i], allocator);
        DestroyLayerBlendingState(controllerMemory->m_BlendingStateArray[i], allocator);
    }
    for (UInt32 i = 0; i < controllerMemory->m_StateMachineCount; ++i)
        statemachine::DestroyStateMachineMemory(controllerMemory->m_StateMachineMemory[i].Get(), allocator);
    allocator.Deallocate(controllerMemory->m_StateMachineMemory.Get());
    allocator.Deallocate(controllerMemory->m_InteruptedTransitionsBlendingStateArray.Get());
    allocator.Deallocate(controllerMemory->m_BlendingStateArray.Get());
    allocator.Deallocate(controllerMemory->m_LayerWeights.Get());
    DestroyValueArray(controllerMemory->m_Values.Get(), allocator);
    memory::Destroy(controllerMemory, allocator);
}

// Makes the slot arrays and leaves the pointer slots null. CreateControllerWorkspace fills them,
// but DestroyBlendingState frees the contents too, so a slot hands its object over to the state.
BlendingState<true>* CreateBlendingState(UInt32 size, bool hasHuman, bool rootMotion, memory::Allocator& allocator)
{
    Maker make{allocator};
    BlendingState<true>* state = make.Record<BlendingState<true>>();
    if (state == nullptr)
        return nullptr;
    state->m_DynamicValuesBlending = make.Array<ValueArray*>(size);
    // Without root motion the array stays null, and the loops here and in DestroyBlendingState
    // test for that. The human pose array works the same way.
    if (rootMotion)
        state->m_MotionBlending = make.Array<MotionOutput*>(size);
    if (hasHuman)
        state->m_HumanPoseBlending = make.Array<human::HumanPose*>(size);
    state->m_BlendFactor = make.Array<float>(size);
    if (!make.ok)
    {
        DestroyBlendingState(state, allocator);
        return nullptr;
    }
    // Set only after every array exists. DestroyBlendingState reads m_DynamicValuesBlending[i] up
    // to this size without a null test, so setting the size earlier would make it read through a
    // null array after a failed allocation.
    state->m_Size = size;
    for (UInt32 i = 0; i < size; ++i)
    {
        state->m_DynamicValuesBlending[i] = nullptr;
        if (state->m_MotionBlending != nullptr)
            state->m_MotionBlending[i] = nullptr;
        if (state->m_HumanPoseBlending != nullptr)
            state->m_HumanPoseBlending[i] = nullptr;
        state->m_BlendFactor[i] = 0.0f;
    }
    return state;
}

void DestroyBlendingState(BlendingState<true>* state, memory::Allocator& allocator)
{
    if (state == nullptr)
        return;
    for (UInt32 i = 0; i < state->m_Size; ++i)
    {
        DestroyValueArray(state->m_DynamicValuesBlending[i], allocator);
        if (state->m_MotionBlending != nullptr)
            memory::Destroy(state->m_MotionBlending[i], allocator);
        if (state->m_HumanPoseBlending != nullptr)
            memory::Destroy(state->m_HumanPoseBlending[i], allocator);
    }
    allocator.Deallocate(state->m_DynamicValuesBlending);
    allocator.Deallocate(state->m_MotionBlending);
    allocator.Deallocate(state->m_HumanPoseBlending);
    allocator.Deallocate(state->m_BlendFactor);
    memory::Destroy(state, allocator);
}

ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant* controller, const AvatarConstant* avatar,
                                               const AnimationSet* animationSet, const ValueArrayConstant* values, bool rootMotion,
                                               memory::Allocator& allocator)
{
    Maker make{allocator};
    ControllerWorkspace* workspace = make.Record<ControllerWorkspace>();
    if (workspace == nullptr)
        return nullptr;
    const bool hasHuman = AvatarHasHuman(*avatar);
    // Taken from the animation set, so the set has to be created first. A largest blend count of 3
    // gives 6 slots, and the machine workspaces and outputs are sized by the same number.
    const UInt32 slots = animationSet->m_MaxBlendState;
    const UInt32 machines = controller->m_StateMachineCount;
    workspace->m_StateMachineWorkspaces = make.Array<statemachine::StateMachineWorkspace*>(machines);
    workspace->m_StateMachineOutputs = make.Array<statemachine::StateMachineOutput*>(machines);
    if (make.ok)
    {
        workspace->m_StateMachineCount = machines;
        // All slots are cleared before the first machine is created. If machine 1 of 4 fails, the
        // destroy function still walks all four and must find null in the untouched ones.
        for (UInt32 i = 0; i < machines; ++i)
        {
            workspace->m_StateMachineWorkspaces[i] = nullptr;
            workspace->m_StateMachineOutputs[i] = nullptr;
        }
        for (UInt32 i = 0; i < machines && make.ok; ++i)
        {
            const statemachine::StateMachineConstant* machine = controller->m_StateMachineArray[i].Get();
            workspace->m_StateMachineWorkspaces[i] = make.Check(statemachine::CreateStateMachineWorkspace(machine, slots, allocator));
            workspace->m_StateMachineOutputs[i] = make.Check(statemachine::CreateStateMachineOutput(machine, slots, allocator));
        }
    }
    const UInt32 motionSets = MaxMotionSetCount(controller);
    workspace->m_MotionSetWeights = make.Array<float>(motionSets);
    if (make.ok)
    {
        workspace->m_MotionSetCount = motionSets;
        for (UInt32 m = 0; m < motionSets; ++m)
            workspace->m_MotionSetWeights[m] = 0.0f;
        // Made only while ok holds. The loop below runs under ok as well, so it never dereferences
        // a blending state that could not be created.
        workspace->m_BlendingStates = make.Check(CreateBlendingState(slots, hasHuman, rootMotion, allocator));
    }
    // Gives each slot its own value array, plus a motion output and a human pose where the avatar
    // needs them. These match the optional arrays that CreateBlendingState made from the same two
    // flags.
    for (UInt32 k = 0; k < slots && make.ok; ++k)
    {
        BlendingState<true>& state = *workspace->m_BlendingStates;
        state.m_DynamicValuesBlending[k] = make.Check(CreateValueArray(values, allocator));
        if (rootMotion)
            state.m_MotionBlending[k] = CreateMotionOutput(make);
        if (hasHuman)
            state.m_HumanPoseBlending[k] = make.Record<human::HumanPose>();
    }
    // This per-layer state has no mask, unlike the ones in the controller memory, so its mask
    // pointer stays null.
    if (make.ok)
        CreateLayerBlendingState(workspace->m_LayerBlendingState, values, false, rootMotion, hasHuman, make);
    if (make.ok)
    {
        workspace->m_StartValues = make.Check(CreateValueArray(values, allocator));
        workspace->m_StopValues = make.Check(CreateValueArray(values, allocator));
        workspace->m_ClipReadMask = make.Check(CreateValueArrayMask(values, allocator));
        workspace->m_LayerReadMask = make.Check(CreateValueArrayMask(values, allocator));
        workspace->m_UnwrittenMask = make.Check(CreateValueArrayMask(values, allocator));
        // One clip info per slot and layer: 6 slots and 2 layers give 12. The capacity is stored
        // only if the array exists.
        const UInt32 infos = slots * controller->m_LayerCount;
        workspace->m_ClipInfos = make.Array<ClipInfo>(infos);
        if (make.ok)
            workspace->m_ClipInfoCapacity = infos;
        // Sized by the highest bool or trigger index and not by the number of parameters, so any
        // such m_Index fits.
        const UInt32 bools = BoolCount(controller->m_Values.Get());
        workspace->m_ConsumedTriggers = make.Array<UInt8>(bools);
        if (make.ok)
        {
            workspace->m_ConsumedTriggerCount = bools;
            // With no bools the array is null and the range is empty, so the fill does nothing.
            std::fill(workspace->m_ConsumedTriggers, workspace->m_ConsumedTriggers + bools, UInt8(0));
        }
    }
    if (!make.ok)
    {
        DestroyControllerWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

// Also receives workspaces that failed part-way, so the pointers passed on below can be null.
// m_LayerBlendingState is embedded in the workspace, which is why its contents are freed here and
// its storage goes with the record.
void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    for (UInt32 i = 0; i < workspace->m_StateMachineCount; ++i)
    {
        statemachine::DestroyStateMachineWorkspace(workspace->m_StateMachineWorkspaces[i], allocator);
        statemachine::DestroyStateMachineOutput(workspace->m_StateMachineOutputs[i], allocator);
    }
    allocator.Deallocate(workspace->m_StateMachineWorkspaces);
    allocator.Deallocate(workspace->m_StateMachineOutputs);
    allocator.Deallocate(workspace->m_MotionSetWeights);
    // Frees the slot contents along with the slot arrays, so the objects made per slot need no
    // loop here.
    DestroyBlendingState(workspace->m_BlendingStates, allocator);
    DestroyLayerBlendingState(workspace->m_LayerBlendingState, allocator);
    allocator.Deallocate(workspace->m_ClipInfos);
    DestroyValueArray(workspace->m_StartValues, allocator);
    DestroyValueArray(workspace->m_StopValues, allocator);
    DestroyValueArrayMask(workspace->m_ClipReadMask, allocator);
    DestroyValueArrayMask(workspace->m_LayerReadMask, allocator);
    DestroyValueArrayMask(workspace->m_UnwrittenMask, allocator);
    allocator.Deallocate(workspace->m_ConsumedTriggers);
    memory::Destroy(workspace, allocator);
}
} // namespace animation
} // namespace gaitrix
