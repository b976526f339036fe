// What one animated character is evaluated on: the avatar constant (its
// skeletons, the human and the root-motion chain), the controller constant
// with its layers and state machines, the animation set's creation, and the
// per-instance records the evaluation reads and writes (input, memory,
// workspace and output of the avatar and the controller, the blending states
// of layers and clip slots). Every buffer is sized at creation so that a step
// allocates nothing; every create has its destroy, and every destroy accepts
// null. Zero counts give null arrays.
#pragma once

#include <string>

#include "Runtime/gaitrix/animation/AnimationSet.h"
#include "Runtime/gaitrix/animation/Clip.h"
#include "Runtime/gaitrix/animation/MotionOutput.h"
#include "Runtime/gaitrix/human/Human.h"
#include "Runtime/gaitrix/human/HumanPose.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Runtime/gaitrix/statemachine/StateMachine.h"

namespace gaitrix
{
namespace animation
{
// Constants -----------------------------------------------------------------------------------

struct alignas(16) AvatarConstant
{
    OffsetPtr<skeleton::Skeleton> m_AvatarSkeleton; // every transform under the root, root first
    OffsetPtr<skeleton::SkeletonPose> m_AvatarSkeletonPose;
    OffsetPtr<skeleton::SkeletonPose> m_DefaultPose;
    UInt32 m_SkeletonNameIDCount;
    OffsetPtr<UInt32> m_SkeletonNameIDArray;
    OffsetPtr<human::Human> m_Human; // null for a generic avatar
    UInt32 m_HumanSkeletonIndexCount;
    OffsetPtr<SInt32> m_HumanSkeletonIndexArray; // human node -> avatar node
    UInt32 m_HumanSkeletonReverseIndexCount;
    OffsetPtr<SInt32> m_HumanSkeletonReverseIndexArray; // avatar node -> human node or -1
    SInt32 m_RootMotionBoneIndex;
    math::xform m_RootMotionBoneX;
    OffsetPtr<skeleton::Skeleton> m_RootMotionSkeleton; // root down to the bone, the bone last
    OffsetPtr<skeleton::SkeletonPose> m_RootMotionSkeletonPose;
    UInt32 m_RootMotionSkeletonIndexCount;
    OffsetPtr<SInt32> m_RootMotionSkeletonIndexArray; // its nodes in the avatar skeleton

    AvatarConstant()
        : m_SkeletonNameIDCount(0), m_HumanSkeletonIndexCount(0), m_HumanSkeletonReverseIndexCount(0), m_RootMotionBoneIndex(-1),
          m_RootMotionSkeletonIndexCount(0)
    {
    }

    // Lets stored data written under the older field names load.
    static void InitializeClass();

    static const char* GetTypeString() { return "AvatarConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        transfer.Transfer(m_AvatarSkeleton, "m_AvatarSkeleton");
        transfer.Transfer(m_AvatarSkeletonPose, "m_AvatarSkeletonPose");
        transfer.Transfer(m_DefaultPose, "m_DefaultPose");
        TransferBlobCount(transfer, m_SkeletonNameIDCount, "m_SkeletonNameIDCount");
        TransferBlobArray(transfer, m_SkeletonNameIDArray, m_SkeletonNameIDCount, "m_SkeletonNameIDArray");
        transfer.Transfer(m_Human, "m_Human");
        TransferBlobCount(transfer, m_HumanSkeletonIndexCount, "m_HumanSkeletonIndexCount");
        TransferBlobArray(transfer, m_HumanSkeletonIndexArray, m_HumanSkeletonIndexCount, "m_HumanSkeletonIndexArray");
        TransferBlobCount(transfer, m_HumanSkeletonReverseIndexCount, "m_HumanSkeletonReverseIndexCount");
        TransferBlobArray(transfer, m_HumanSkeletonReverseIndexArray, m_HumanSkeletonReverseIndexCount, "m_HumanSkeletonReverseIndexArray");
        transfer.Transfer(m_RootMotionBoneIndex, "m_RootMotionBoneIndex");
        transfer.Transfer(m_RootMotionBoneX, "m_RootMotionBoneX");
        transfer.Transfer(m_RootMotionSkeleton, "m_RootMotionSkeleton");
        transfer.Transfer(m_RootMotionSkeletonPose, "m_RootMotionSkeletonPose");
        TransferBlobCount(transfer, m_RootMotionSkeletonIndexCount, "m_RootMotionSkeletonIndexCount");
        TransferBlobArray(transfer, m_RootMotionSkeletonIndexArray, m_RootMotionSkeletonIndexCount, "m_RootMotionSkeletonIndexArray");
        transfer.Align();
        if constexpr (TransferFunction::IsReading())
        {
            // Older data lacks arrays the current version stores: they are
            // built from what it has, in the blob's allocator.
            if (transfer.IsVersionSmallerOrEqual(2) && !transfer.GetCachedReader().IsOutOfBounds())
            {
                memory::Allocator* allocator = static_cast<memory::Allocator*>(transfer.GetUserData());
                if (allocator != nullptr)
                    UpgradeStoredAvatarConstant(*this, transfer.IsVersionSmallerOrEqual(1), *allocator);
            }
        }
    }
};

// Builds what data of an older version lacks: from version 1 with a
// root-motion bone, the root-motion skeleton, pose and index array (the whole
// avatar skeleton); from versions 1 and 2 with a human skeleton, the reverse
// index array. The skeletons are checked first, a human index array of the
// wrong count is rebuilt, and one with an entry outside the avatar skeleton
// leaves the constant as it is (the load check then refuses it). False when
// an allocation failed.
bool UpgradeStoredAvatarConstant(AvatarConstant& avatar, bool fromFirstVersion, memory::Allocator& allocator);

// Rebuilds the human index array when its count differs from the human
// skeleton's node count (the array from the allocator). False when the
// skeletons are missing or the allocation failed.
bool RebuildHumanSkeletonIndexArray(AvatarConstant& avatar, memory::Allocator& allocator);

// "" when the queries and the evaluation can trust the avatar constant;
// otherwise what the first bad field is.
std::string FindAvatarConstantFault(const AvatarConstant& avatar);

// A human whose skeleton has at least one node.
bool AvatarHasHuman(const AvatarConstant& avatar);
// No human, and a root-motion bone or clips that carry root curves.
bool AvatarHasGenericRootMotion(const AvatarConstant& avatar, const AnimationSet& animationSet);

const SInt32 kLayerBlendingOverride = 0;
const SInt32 kLayerBlendingAdditive = 1;
const UInt32 kLayerNoStateMachine = 0xFFFFFFFFu;

struct LayerConstant
{
    UInt32 m_StateMachineIndex;          // kLayerNoStateMachine: the layer is skipped
    UInt32 m_StateMachineMotionSetIndex; // 0 for the machine's own layer
    human::HumanPoseMask m_BodyMask;
    OffsetPtr<skeleton::SkeletonMask> m_SkeletonMask; // null or empty: no mask
    UInt32 m_Binding;
    SInt32 m_LayerBlendingMode;
    float m_DefaultWeight;
    bool m_IKPass;
    bool m_SyncedLayerAffectsTiming;

    // A new record (one a writer makes for a null pointer, or one read from
    // data without these fields) plays machine 0's first motion set.
    LayerConstant()
        : m_StateMachineIndex(0), m_StateMachineMotionSetIndex(0), m_Binding(0), m_LayerBlendingMode(kLayerBlendingOverride),
          m_DefaultWeight(0), m_IKPass(true), m_SyncedLayerAffectsTiming(false)
    {
    }

    static const char* GetTypeString() { return "LayerConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateMachineIndex, "m_StateMachineIndex");
        transfer.Transfer(m_StateMachineMotionSetIndex, "m_StateMachineMotionSetIndex");
        transfer.Transfer(m_BodyMask, "m_BodyMask");
        transfer.Transfer(m_SkeletonMask, "m_SkeletonMask");
        transfer.Transfer(m_Binding, "m_Binding");
        // Stored under the name of the cast the field was once written with.
        transfer.Transfer(m_LayerBlendingMode, "(int&)m_LayerBlendingMode");
        transfer.Transfer(m_DefaultWeight, "m_DefaultWeight");
        transfer.Transfer(m_IKPass, "m_IKPass");
        transfer.Transfer(m_SyncedLayerAffectsTiming, "m_SyncedLayerAffectsTiming");
        transfer.Align();
    }
};

struct ControllerConstant
{
    UInt32 m_LayerCount;
    OffsetPtr<OffsetPtr<LayerConstant>> m_LayerArray;
    UInt32 m_StateMachineCount;
    OffsetPtr<OffsetPtr<statemachine::StateMachineConstant>> m_StateMachineArray;
    OffsetPtr<ValueArrayConstant> m_Values; // the parameters
    OffsetPtr<ValueArray> m_DefaultValues;

    ControllerConstant() : m_LayerCount(0), m_StateMachineCount(0) {}

    static void InitializeClass();

    static const char* GetTypeString() { return "ControllerConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBlobCount(transfer, m_LayerCount, "m_LayerCount");
        TransferBlobArray(transfer, m_LayerArray, m_LayerCount, "m_LayerArray");
        TransferBlobCount(transfer, m_StateMachineCount, "m_StateMachineCount");
        TransferBlobArray(transfer, m_StateMachineArray, m_StateMachineCount, "m_StateMachineArray");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_DefaultValues, "m_DefaultValues");
    }
};

// Per instance --------------------------------------------------------------------------------

struct AnimationSetMemory
{
    UInt32 m_ClipCount;
    ClipMemory** m_ClipMemory; // null for an empty entry
    ClipOutput* m_ClipOutput;  // sized for the largest clip

    AnimationSetMemory() : m_ClipCount(0), m_ClipMemory(nullptr), m_ClipOutput(nullptr) {}
};

struct AvatarInput
{
    statemachine::GotoStateInfo* m_GotoStateInfos; // one per layer
    float m_DeltaTime;
    SInt32 m_TargetIndex;
    float m_TargetTime;
    float m_FeetPivotActive;
    bool m_StabilizeFeet;
    bool m_LayersAffectMassCenter;
    bool m_LinearVelocityBlending;
    StateMachineBehaviourPlayer* m_BehaviourPlayer;

    AvatarInput()
        : m_GotoStateInfos(nullptr), m_DeltaTime(0), m_TargetIndex(-1), m_TargetTime(1.0f), m_FeetPivotActive(1.0f), m_StabilizeFeet(false),
          m_LayersAffectMassCenter(false), m_LinearVelocityBlending(false), m_BehaviourPlayer(nullptr)
    {
    }
};

// One layer's blended result (false), or the clip slots one layer blends (true).
template <bool kSlots> struct BlendingState;

template <> struct BlendingState<false>
{
    OffsetPtr<ValueArray> m_DynamicValuesBlending;
    OffsetPtr<ValueArrayMask> m_DynamicValuesBlendingMask;
    OffsetPtr<MotionOutput> m_MotionBlending;        // with root motion only
    OffsetPtr<human::HumanPose> m_HumanPoseBlending; // with a human only
    float m_BlendFactor;

    BlendingState() : m_BlendFactor(0) {}

    static const char* GetTypeString() { return "BlendingState"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_DynamicValuesBlending, "m_DynamicValuesBlending");
        transfer.Transfer(m_DynamicValuesBlendingMask, "m_DynamicValuesBlendingMask");
        transfer.Transfer(m_MotionBlending, "m_MotionBlending");
        transfer.Transfer(m_HumanPoseBlending, "m_HumanPoseBlending");
        transfer.Transfer(m_BlendFactor, "m_BlendFactor");
    }
};

template <> struct BlendingState<true>
{
    ValueArray** m_DynamicValuesBlending;
    MotionOutput** m_MotionBlending;        // no array without root motion
    human::HumanPose** m_HumanPoseBlending; // no array without a human
    float* m_BlendFactor;
    UInt32 m_Size;

    BlendingState()
        : m_DynamicValuesBlending(nullptr), m_MotionBlending(nullptr), m_HumanPoseBlending(nullptr), m_BlendFactor(nullptr), m_Size(0)
    {
    }
};

struct ControllerMemory
{
    UInt32 m_StateMachineCount;
    OffsetPtr<OffsetPtr<statemachine::StateMachineMemory>> m_StateMachineMemory;
    UInt32 m_LayerCount;
    OffsetPtr<BlendingState<false>> m_InteruptedTransitionsBlendingStateArray; // frozen result of an interrupted transition
    OffsetPtr<BlendingState<false>> m_BlendingStateArray;                      // each layer's last result
    OffsetPtr<float> m_LayerWeights;
    OffsetPtr<ValueArray> m_Values; // the parameters
    UInt32 m_FirstEval;             // 0, then 1 on the first step that moves, 2 once applied

    ControllerMemory() : m_StateMachineCount(0), m_LayerCount(0), m_FirstEval(0) {}

    static const char* GetTypeString() { return "ControllerMemory"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBlobCount(transfer, m_StateMachineCount, "m_StateMachineCount");
        TransferBlobArray(transfer, m_StateMachineMemory, m_StateMachineCount, "m_StateMachineMemory");
        TransferBlobCount(transfer, m_LayerCount, "m_LayerCount");
        TransferBlobArray(transfer, m_InteruptedTransitionsBlendingStateArray, m_LayerCount, "m_InteruptedTransitionsBlendingStateArray");
        TransferBlobArray(transfer, m_BlendingStateArray, m_LayerCount, "m_BlendingStateArray", kBlobCountOfEarlierArray);
        TransferBlobArray(transfer, m_LayerWeights, m_LayerCount, "m_LayerWeights", kBlobCountOfEarlierArray);
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_FirstEval, "m_FirstEval");
    }
};

struct alignas(16) AvatarMemory
{
    OffsetPtr<ControllerMemory> m_ControllerMemory;
    math::xform m_AvatarX;
    math::xform m_LeftFootX;
    math::xform m_RightFootX;
    math::float4 m_Pivot;
    float m_PivotWeight;
    bool m_FirstEval;
    bool m_SkeletonPoseOutputReady;

    AvatarMemory() : m_Pivot(0, 0, 0, 0), m_PivotWeight(0.5f), m_FirstEval(true), m_SkeletonPoseOutputReady(false) {}

    // The memory-layout visitors only: CopyBlob lays an animator's memory
    // out as one relocatable block.
    static const char* GetTypeString() { return "AvatarMemory"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ControllerMemory, "m_ControllerMemory");
        transfer.Transfer(m_AvatarX, "m_AvatarX");
        transfer.Transfer(m_LeftFootX, "m_LeftFootX");
        transfer.Transfer(m_RightFootX, "m_RightFootX");
        transfer.Transfer(m_Pivot, "m_Pivot");
        transfer.Transfer(m_PivotWeight, "m_PivotWeight");
        transfer.Transfer(m_FirstEval, "m_FirstEval");
        transfer.Transfer(m_SkeletonPoseOutputReady, "m_SkeletonPoseOutputReady");
    }
};

// One clip slot evaluated in a step, for clip events and queries.
struct ClipInfo
{
    SInt32 m_ClipIndex;
    SInt32 m_LayerIndex;
    float m_Weight;
    float m_PreviousTime;
    float m_Time;
    float m_Speed;
    UInt32 m_StateID;
    bool m_FirstEval;

    ClipInfo()
        : m_ClipIndex(-1), m_LayerIndex(-1), m_Weight(0), m_PreviousTime(0), m_Time(0), m_Speed(1.0f), m_StateID(0), m_FirstEval(false)
    {
    }
};

struct ControllerWorkspace
{
    statemachine::StateMachineWorkspace** m_StateMachineWorkspaces;
    statemachine::StateMachineOutput** m_StateMachineOutputs;
    UInt32 m_StateMachineCount;
    UInt32 m_MotionSetCount;
    float* m_MotionSetWeights;
    BlendingState<true>* m_BlendingStates;
    BlendingState<false> m_LayerBlendingState;
    UInt32 m_ClipInfoCount;
    UInt32 m_ClipInfoCapacity;
    ClipInfo* m_ClipInfos;
    ValueArray* m_StartValues;
    ValueArray* m_StopValues;
    ValueArrayMask* m_ClipReadMask;
    ValueArrayMask* m_LayerReadMask;
    ValueArrayMask* m_UnwrittenMask;
    UInt32 m_ConsumedTriggerCount;
    UInt8* m_ConsumedTriggers; // a byte per bool parameter slot
    bool m_IKHints;
    bool m_IKPassRequested;
    bool m_WritePending;

    ControllerWorkspace()
        : m_StateMachineWorkspaces(nullptr), m_StateMachineOutputs(nullptr), m_StateMachineCount(0), m_MotionSetCount(0),
          m_MotionSetWeights(nullptr), m_BlendingStates(nullptr), m_ClipInfoCount(0), m_ClipInfoCapacity(0), m_ClipInfos(nullptr),
          m_StartValues(nullptr), m_StopValues(nullptr), m_ClipReadMask(nullptr), m_LayerReadMask(nullptr), m_UnwrittenMask(nullptr),
          m_ConsumedTriggerCount(0), m_ConsumedTriggers(nullptr), m_IKHints(false), m_IKPassRequested(false), m_WritePending(false)
    {
    }
};

struct alignas(16) AvatarWorkspace
{
    skeleton::SkeletonPose* m_HumanLocalPose;
    skeleton::SkeletonPose* m_HumanGlobalPose;
    skeleton::SkeletonPose* m_HumanScratchPose;
    skeleton::SkeletonPose* m_RootMotionLocalPose;
    skeleton::SkeletonPose* m_RootMotionGlobalPose;
    human::HumanPose* m_ReferenceHumanPose;
    ControllerWorkspace* m_ControllerWorkspace;
    math::xform m_PredictedAvatarX;
    float m_LeftFootSpeedT;
    float m_LeftFootSpeedQ;
    float m_RightFootSpeedT;
    float m_RightFootSpeedQ;
    bool m_IKOnFeet;

    AvatarWorkspace()
        : m_HumanLocalPose(nullptr), m_HumanGlobalPose(nullptr), m_HumanScratchPose(nullptr), m_RootMotionLocalPose(nullptr),
          m_RootMotionGlobalPose(nullptr), m_ReferenceHumanPose(nullptr), m_ControllerWorkspace(nullptr), m_LeftFootSpeedT(0),
          m_LeftFootSpeedQ(0), m_RightFootSpeedT(0), m_RightFootSpeedQ(0), m_IKOnFeet(false)
    {
    }
};

struct AvatarOutput
{
    ValueArray* m_DynamicValues; // made by the animator from the set's layout
    skeleton::SkeletonPose* m_SkeletonPose;
    MotionOutput* m_MotionOutput; // made by the animator when root motion is evaluated
    human::HumanPose* m_HumanPoseBase;
    human::HumanPose* m_HumanPose;

    AvatarOutput()
        : m_DynamicValues(nullptr), m_SkeletonPose(nullptr), m_MotionOutput(nullptr), m_HumanPoseBase(nullptr), m_HumanPose(nullptr)
    {
    }
};

// Creation ------------------------------------------------------------------------------------

// Refers to the given parts (the caller's) and builds its own index arrays.
AvatarConstant* CreateAvatarConstant(skeleton::Skeleton* skeleton, skeleton::SkeletonPose* skeletonPose,
                                     skeleton::SkeletonPose* defaultPose, human::Human* human, skeleton::Skeleton* rootMotionSkeleton,
                                     SInt32 rootMotionBoneIndex, const math::xform& rootMotionBoneX, memory::Allocator& allocator);
void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator);
void ClearAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator);
// Numbers the clip leaves of every layer's motion set, across layers.
ControllerConstant* CreateControllerConstant(UInt32 layerCount, LayerConstant* const* layers, UInt32 stateMachineCount,
                                             statemachine::StateMachineConstant* const* stateMachines, ValueArrayConstant* values,
                                             ValueArray* defaultValues, memory::Allocator& allocator);
void DestroyControllerConstant(ControllerConstant* constant, memory::Allocator& allocator);
LayerConstant* CreateLayerConstant(UInt32 stateMachineIndex, UInt32 motionSetIndex, memory::Allocator& allocator);
void DestroyLayerConstant(LayerConstant* layer, memory::Allocator& allocator);
AnimationSet* CreateAnimationSet(const ControllerConstant* controller, UInt32 clipCount, memory::Allocator& allocator);
void DestroyAnimationSet(AnimationSet* animationSet, memory::Allocator& allocator);
AnimationSetMemory* CreateAnimationSetMemory(const AnimationSet* animationSet, bool useKeptCurveCount, memory::Allocator& allocator);
void DestroyAnimationSetMemory(AnimationSetMemory* memory, memory::Allocator& allocator);

AvatarInput* CreateAvatarInput(const AvatarConstant* constant, memory::Allocator& allocator);
void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator);
AvatarMemory* CreateAvatarMemory(const AvatarConstant* constant, memory::Allocator& allocator);
void DestroyAvatarMemory(AvatarMemory* avatarMemory, memory::Allocator& allocator);
AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant* constant, memory::Allocator& allocator);
void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator);
AvatarOutput* CreateAvatarOutput(const AvatarConstant* constant, bool hierarchyKept, memory::Allocator& allocator);
void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator);
// The root-motion flag is the caller's (a human, a root-motion bone or root
// curves); the value layout is the binding constant's.
ControllerMemory* CreateControllerMemory(const ControllerConstant* controller, const AvatarConstant* avatar,
                                         const AnimationSet* animationSet, const ValueArrayConstant* values, bool rootMotion,
                                         memory::Allocator& allocator);
void DestroyControllerMemory(ControllerMemory* controllerMemory, memory::Allocator& allocator);
BlendingState<true>* CreateBlendingState(UInt32 size, bool hasHuman, bool rootMotion, memory::Allocator& allocator);
void DestroyBlendingState(BlendingState<true>* state, memory::Allocator& allocator);
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant* controller, const AvatarConstant* avatar,
                                               const AnimationSet* animationSet, const ValueArrayConstant* values, bool rootMotion,
                                               memory::Allocator& allocator);
void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator);
} // namespace animation

// An animator's memory as one relocatable block, laid out as the generic
// copy lays it (the same bytes), written straight into the allocator's
// block: a size pass, then one zero-filled block and the fields.
template <>
animation::AvatarMemory* CopyBlob<animation::AvatarMemory>(animation::AvatarMemory& source, memory::Allocator& allocator, size_t& size);
} // namespace gaitrix

namespace OrvikEngine
{
namespace Animation
{
// Per avatar skeleton node: the value slots of its position, rotation and
// scale, each -1 when not animated.
struct SkeletonTQSMap
{
    SInt32 m_TIndex;
    SInt32 m_QIndex;
    SInt32 m_SIndex;

    SkeletonTQSMap() : m_TIndex(-1), m_QIndex(-1), m_SIndex(-1) {}
};

// What ties a controller's values to one character; the animator's bindings
// fill it.
struct ControllerBindingConstant
{
    gaitrix::ValueArrayConstant* m_DynamicValuesConstant;
    gaitrix::ValueArray* m_DynamicValuesDefault;
    UInt32 m_SkeletonTQSMapCount;
    SkeletonTQSMap* m_SkeletonTQSMap;
    UInt32 m_RootMotionLayerMaskCount;
    bool* m_RootMotionLayerMask; // per layer
    const gaitrix::animation::AvatarConstant* m_Avatar;
    const gaitrix::animation::ControllerConstant* m_Controller;
    const gaitrix::animation::AnimationSet* m_AnimationSet;

    ControllerBindingConstant()
        : m_DynamicValuesConstant(nullptr), m_DynamicValuesDefault(nullptr), m_SkeletonTQSMapCount(0), m_SkeletonTQSMap(nullptr),
          m_RootMotionLayerMaskCount(0), m_RootMotionLayerMask(nullptr), m_Avatar(nullptr), m_Controller(nullptr), m_AnimationSet(nullptr)
    {
    }
};
} // namespace Animation
} // namespace OrvikEngine
