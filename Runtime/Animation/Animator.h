// The animator component (class 95): plays a controller on the transforms
// below its game object through an optional avatar. It owns the evaluation
// data of the animation core (built by CreateObject from the avatar and the
// controller, dropped by ClearObject whenever one of them changes), joins
// the animator manager while it has a controller, follows the visibility of
// the renderers below it, clones the controller's state machine behaviours
// and samples single clips. Stored as version 3 (older data's physics flag
// becomes the update mode). Main thread only.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/UserList.h"
#include "Runtime/gaitrix/generic/Memory.h"
#include "Runtime/gaitrix/statemachine/StateMachineBehaviourPlayer.h"

class AnimatorController;
class AnimatorOverrideController;
class Renderer;
namespace gaitrix
{
struct ValueConstant;
namespace animation
{
struct AnimationSetMemory;
struct AvatarInput;
struct AvatarMemory;
struct AvatarOutput;
struct AvatarWorkspace;
struct BlendTreeNodeConstant;
struct BlendTreeWorkspace;
} // namespace animation
namespace human
{
struct HumanGoal;
struct HumanPose;
} // namespace human
namespace skeleton
{
struct SkeletonPose;
}
} // namespace gaitrix

// What every parameter accessor of the animator answers.
enum GetSetValueResult
{
    kGetSetSuccess = 0,
    kParameterMismatchFailure = 1,
    kParameterDoesNotExist = 2,
    kAnimatorNotInitialized = 3,
    kParameterIsControlledByCurve = 4,
    kParameterIsPlayingBack = 5,
};

// How much of a match target's position (per world axis) and rotation the
// matched body part follows.
struct MatchTargetWeightMask
{
    MatchTargetWeightMask(const Vector3f& position = Vector3f(1.0f, 1.0f, 1.0f), float rotation = 1.0f)
        : m_PositionXYZWeight(position), m_RotationWeight(rotation)
    {
    }
    Vector3f m_PositionXYZWeight;
    float m_RotationWeight;
};

class Animator : public Behaviour, public IStateMachineBehaviourSender
{
public:
    enum CullingMode
    {
        kCullAlwaysAnimate = 0,
        kCullUpdateTransforms = 1,
        kCullCompletely = 2,
    };
    enum UpdateMode
    {
        kUpdateNormal = 0,
        // Advanced with the physics step.
        kUpdatePhysics = 1,
        kUpdateUnscaledTime = 2,
    };
    // Sent to the animator's event listeners when its evaluation data goes.
    static const int kAnimatorClearedEvent = 3;

    // The animation core's objects one evaluation needs.
    struct GaitrixDataSet
    {
        const gaitrix::animation::AvatarConstant* m_AvatarConstant = nullptr;
        gaitrix::animation::AvatarInput* m_AvatarInput = nullptr;
        gaitrix::animation::AvatarOutput* m_AvatarOutput = nullptr;
        gaitrix::animation::AvatarMemory* m_AvatarMemory = nullptr;
        gaitrix::animation::AvatarWorkspace* m_AvatarWorkspace = nullptr;
        const gaitrix::animation::ControllerConstant* m_ControllerConstant = nullptr;
        gaitrix::animation::AnimationSetMemory* m_AnimationSetMemory = nullptr;
        OrvikEngine::Animation::AnimatorGenericBindingConstant* m_GenericBindingConstant = nullptr;
        OrvikEngine::Animation::AvatarBindingConstant* m_AvatarBindingConstant = nullptr;
        const OrvikEngine::Animation::AnimationSetBindings* m_AnimationSetBindings = nullptr;
        // The controller's parameters as setting one finds them, read once
        // when the set is made: the layout's entries, and a bit for each of
        // the first 64 that a clip curve drives.
        const gaitrix::ValueConstant* m_ParameterEntries = nullptr;
        UInt32 m_ParameterCount = 0;
        bool m_HasParameterLayout = false;
        UInt64 m_CurveDrivenParameters = 0;
        // 0 while the memory is separate blocks; its length once it is one.
        size_t m_AvatarMemorySize = 0;
        bool m_OwnsAvatarConstant = false;

        void Reset() { *this = GaitrixDataSet(); }
    };
    // A data set whose objects all live in one chain of 262144-byte blocks,
    // released together.
    struct AutoGaitrixDataSet
    {
        AutoGaitrixDataSet();
        ~AutoGaitrixDataSet();
        void Reset();
        gaitrix::memory::ChainedAllocator m_Allocator;
        GaitrixDataSet m_DataSet;
    };

    Animator(MemLabelId label, ObjectCreationMode mode);
    ~Animator() override;

    // Culling and update mode 0, no root motion, a transform hierarchy.
    void Reset() override;
    void CheckConsistency() override {}
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void Deactivate(Orvik::DeactivateOperation operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void TransformChanged(int changeMask);

    // IStateMachineBehaviourSender
    bool IsInitialize() const override;
    const StateMachineBehaviourVector* GetStateMachineBehaviours() const override { return &m_StateMachineBehaviours; }
    const StateMachineBehaviourVectorDescription* GetStateMachineBehaviourVectorDescription() const override;
    Object* GetObjectPointer() const override { return const_cast<Animator*>(this); }

    void Rebind();
    void CreateObject();
    void ClearObject();
    void SetupAvatarGaitrixDataSet(const gaitrix::animation::AvatarConstant* constant, gaitrix::memory::Allocator& allocator,
                                   GaitrixDataSet& set);
    void SetupControllerGaitrixDataSet(const gaitrix::animation::ControllerConstant* constant,
                                       const OrvikEngine::Animation::AnimationSetBindings* bindings, gaitrix::memory::Allocator& allocator,
                                       GaitrixDataSet& set);
    // Reads the set's parameter layout and which parameters curves drive
    // into the set (again once its bindings are made).
    static void CacheParameterLayout(GaitrixDataSet& set);

    // Null when unset, not loadable, or of another class.
    Avatar* GetAvatar() const;
    RuntimeAnimatorController* GetRuntimeAnimatorController() const;
    AnimatorController* GetAnimatorController() const;
    AnimatorOverrideController* GetAnimatorOverrideController() const;
    // An unchanged instance ID does nothing; another one rebinds.
    void SetAvatar(PPtr<Avatar> avatar);
    void SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController> controller);
    const gaitrix::animation::AvatarConstant* GetAvatarConstant();
    const OrvikEngine::Animation::AnimationSetBindings* GetAnimationSetBindings() const;

    int GetCullingMode() const { return m_CullingMode; }
    int GetUpdateMode() const { return m_UpdateMode; }
    bool GetApplyRootMotion() const { return m_ApplyRootMotion; }
    bool GetLinearVelocityBlending() const { return m_LinearVelocityBlending; }
    bool GetHasTransformHierarchy() const { return m_HasTransformHierarchy; }
    bool GetAllowConstantClipSamplingOptimization() const { return m_AllowConstantClipSamplingOptimization; }
    float GetSpeed() const { return m_Speed; }
    bool IsVisible() const { return m_Visible; }
    void SetCullingMode(int mode);
    void SetUpdateMode(int mode);
    void SetHasTransformHierarchy(bool hasHierarchy);
    void SetApplyRootMotion(bool apply) { m_ApplyRootMotion = apply; }
    void SetLinearVelocityBlending(bool blending) { m_LinearVelocityBlending = blending; }
    void SetAllowConstantClipSamplingOptimization(bool allow) { m_AllowConstantClipSamplingOptimization = allow; }
    void SetSpeed(float speed) { m_Speed = speed; }

    bool IsValid() const { return m_Controller.GetInstanceID() != 0; }
    bool IsInManagerList() const { return m_ManagerIndex != -1 || m_FixedManagerIndex != -1; }
    bool IsInCorrectManagerList() const;
    bool IsAvatarInitialize() const { return m_AvatarDataSet.m_AvatarMemory != nullptr; }
    bool IsHuman() const;
    bool IsOptimizable() const;
    bool HasRootMotion() const;
    float GetHumanScale() const;
    bool IsRootTranslationOrRotationControllerByCurves() const;
    int GetManagerIndex() const { return m_ManagerIndex; }
    int GetFixedManagerIndex() const { return m_FixedManagerIndex; }
    void SetManagerIndex(int index) { m_ManagerIndex = index; }
    void SetFixedManagerIndex(int index) { m_FixedManagerIndex = index; }

    Transform& GetAvatarRoot();
    // The output pose when the write step made it global, else a temporary
    // one (returned in poseToFree too) from the default pose and the root.
    gaitrix::skeleton::SkeletonPose* GetGlobalSpaceSkeletonPose(gaitrix::skeleton::SkeletonPose** poseToFree) const;
    static void FreeGlobalSpaceSkeletonPose(gaitrix::skeleton::SkeletonPose* pose);
    JobFence& GetGlobalSpacePoseFence() { return m_GlobalSpacePoseFence; }
    const GaitrixDataSet& GetDataSet() const { return m_AvatarDataSet; }
    const GaitrixDataSet& GetSampleDataSet() const { return m_SampleDataSet.m_DataSet; }

    // Visibility of the renderers below.
    void InitializeVisibilityCulling();
    void RecomputeContainedRenderersRecurse(Transform& transform);
    void ClearContainedRenderers();
    void RemoveContainedRenderer(void* renderer);
    bool IsAnyRendererVisible() const;
    void SetVisibleRenderers(bool visible);
    static void AnimatorVisibilityCallback(void* animator, Object* renderer, int event);
    const dynamic_array<Renderer*>& GetContainedRenderers() const { return m_ContainedRenderers; }
    void OnAddComponent(Orvik::Component* component);

    const dynamic_array<AnimationClip*>& GetAnimationClips();
    void SetupAnimationClipsCache();

    void SetupStateMachineBehaviours();
    void CleanupStateMachineBehaviours();
    ZeruVizorozud* GetBehaviour(MonoClass* klass) const;
    StateMachineBehaviourVector GetBehaviours(MonoClass* klass) const;

    // One clip onto the hierarchy, outside the evaluation state; false for a
    // legacy clip, without a controller, or when the controller builds no
    // one-clip controller (then nothing is written).
    bool Sample(AnimationClip& clip, float time);
    AnimationClipStats GetClipStats();
    std::string GetStats();
    std::string GetPerformanceHints();

    AvatarPlayback& GetAvatarPlayback() { return m_AvatarPlayback; }

    // The evaluation of a batch of animators: the forward stage (state
    // machines, clips, events, behaviours, root motion) and the retarget, IK
    // and write stage, each worker stage one batch of jobs joined before the
    // main thread goes on. A mode-2 animator advances by unscaledDeltaTime
    // while the world plays.
    static void UpdateAvatars(Animator** animators, size_t count, float deltaTime, bool runFKMove, bool runRetargetIKWrite,
                              float unscaledDeltaTime);
    // Its stages and the steps of the second: the per-layer IK passes and
    // the main thread's apply of what the write jobs left.
    static void UpdateForwardStage(Animator** animators, size_t count, Job* jobs, float deltaTime, float unscaledDeltaTime);
    static void UpdateRetargetIKWriteStage(Animator** animators, size_t count, Job* jobs, float deltaTime, float unscaledDeltaTime);
    static void RunIKPasses(Job* jobs, const dynamic_array<Animator*>& humans, int maxLayers);
    static void ApplyWritesMainThread(const dynamic_array<Animator*>& written, float deltaTime, float unscaledDeltaTime);
    // This animator alone, both stages (a script's manual update).
    void Update(float deltaTime);
    using Behaviour::Update;
    // CreateObject when needed; whether the animator can be evaluated.
    bool Prepare();
    void InitStep(float deltaTime);
    void SetPlaybackTimeInternal(float time);
    void EvaluateSM();
    void EvaluateSMInternal();
    void FKStep();
    void RetargetStep();
    void AvatarIKAndEndStep();
    void AvatarWriteStep();
    void Record(float deltaTime);
    void FireAnimationEvents();
    bool FireBehaviours(UInt32 messageMask);
    // Root motion on the main thread: a script's "OnAnimatorMove" or an
    // "OnStateMove" behaviour takes over; otherwise, with root motion
    // applied, ApplyBuiltinRootMotion. The avatar's root then follows the
    // transform. During playback the recorded root is set instead.
    void ApplyOnAnimatorMove();
    // "OnAnimatorMoveBuiltin" to a component that moves the object, else
    // the transform is placed at the avatar's root.
    void ApplyBuiltinRootMotion();
    Vector3f GetDeltaPosition() const;
    Quaternionf GetDeltaRotation() const;
    Vector3f GetVelocity() const;
    Vector3f GetAngualrVelocity() const;
    Vector3f GetPivotPosition() const;
    Vector3f GetTargetPosition() const;
    Quaternionf GetTargetRotation() const;
    float GetGravityWeight() const;
    float GetPivotWeight() const;
    // Target matching (index 0 root, 1 body, 2 to 5 the feet and hands):
    // over the state's normalized window from start to target, now when the
    // state is inside it, in the next cycle when past it (looping states
    // only).
    void MatchTarget(const Vector3f& position, const Quaternionf& rotation, int targetIndex, const MatchTargetWeightMask& mask,
                     float startNormalizedTime, float targetNormalizedTime);
    void InterruptMatchTarget(bool completeMatch);
    bool IsMatchingTarget() const;
    bool IsInMatchTargetState() const;
    bool ShouldInterruptMatchTarget() const;
    void SetTarget(int targetIndex, float targetNormalizedTime);
    bool ValidateTargetIndex(int targetIndex) const;
    // The avatar's root transform; neutral without evaluation memory.
    Vector3f GetAvatarPosition() const;
    void SetAvatarPosition(const Vector3f& position);
    Quaternionf GetAvatarRotation() const;
    void SetAvatarRotation(const Quaternionf& rotation);
    Vector3f GetAvatarScale() const;
    void SetAvatarScale(const Vector3f& scale);
    // Humanoid IK, read and written on the IK pose only while "OnAnimatorIK"
    // runs (bit kInIKPassCallback): goals and hints 0 left foot (knee), 1
    // right foot, 2 left hand (elbow), 3 right hand. A bad index logs
    // "Invalid Goal Index" first; any other missing condition answers the
    // neutral value (zero, identity, weight 0) or does nothing, silently.
    // Weights are kept as given.
    static bool ValidateGoalIndex(int goal);
    Vector3f GetGoalPosition(int goal) const;
    void SetGoalPosition(int goal, const Vector3f& position);
    // As scripts see it: the pose holds it without the goal's fixed offset.
    Quaternionf GetGoalRotation(int goal) const;
    void SetGoalRotation(int goal, const Quaternionf& rotation);
    float GetGoalWeightPosition(int goal) const;
    void SetGoalWeightPosition(int goal, float weight);
    float GetGoalWeightRotation(int goal) const;
    void SetGoalWeightRotation(int goal, float weight);
    Vector3f GetHintPosition(int hint) const;
    void SetHintPosition(int hint, const Vector3f& position);
    float GetHintWeightPosition(int hint) const;
    void SetHintWeightPosition(int hint, float weight);
    void SetLookAtPosition(const Vector3f& position);
    void SetLookAtClampWeight(float weight);
    void SetLookAtBodyWeight(float weight);
    void SetLookAtHeadWeight(float weight);
    void SetLookAtEyesWeight(float weight);
    // The body (centre of mass) of the IK pose, at any time on a humanoid
    // with evaluation memory; the next evaluation overwrites a write made
    // outside the IK callback.
    Vector3f GetBodyPosition() const;
    void SetBodyPosition(const Vector3f& position);
    Quaternionf GetBodyRotation() const;
    void SetBodyRotation(const Quaternionf& rotation);
    // The transform of a human bone (0 to 53): the bound bone, or on an
    // optimised hierarchy the exposed transform of its node; null for a bone
    // outside the numbering, unmapped, or without a skeleton node.
    Transform* GetBoneTransform(int humanBone);
    bool IsBoneTransform(const Transform* transform) const;
    // The avatar input's foot settings, rebuilt with the data set.
    float GetFeetPivotActive() const;
    void SetFeetPivotActive(float value);
    bool GetStabilizeFeet() const;
    void SetStabilizeFeet(bool value);
    bool GetLayersAffectMassCenter() const;
    void SetLayersAffectMassCenter(bool value);
    float GetLeftFeetBottomHeight() const;
    float GetRightFeetBottomHeight() const;
    // Whether the curve identifier is a muscle of a humanoid; its value from
    // the last Sample when that bound a controller.
    bool GetMuscleValue(int curveID, float* out) const;
    bool ApplyOnAnimatorIK(int layer);
    bool SupportsOnAnimatorMove();
    bool HasMultiThreadedStateMachine() const { return m_MultiThreadedStateMachine; }
    int GetLayerCount() const;
    UInt32 GetCallbackFlags() const { return m_CallbackFlags; }

    // Controller parameters of this instance. Triggers are bools; the
    // getters answer the type's zero on any failure.
    template <class T> GetSetValueResult SetValue(UInt32 id, T value);
    template <class T> GetSetValueResult GetValue(UInt32 id, T& value, bool fromSampleDataSet);
    GetSetValueResult SetFloat(int id, float value);
    GetSetValueResult SetInteger(int id, int value);
    GetSetValueResult SetBool(int id, bool value);
    GetSetValueResult SetTrigger(int id);
    GetSetValueResult ResetTrigger(int id);
    // Moves by |delta| / (|delta| + dampTime) of the gap; at once without a
    // damp time.
    GetSetValueResult SetFloatDamp(int id, float value, float dampTime, float deltaTime);
    GetSetValueResult GetFloat(int id, float& value, bool fromSampleDataSet);
    GetSetValueResult GetBool(int id, bool& value);
    GetSetValueResult GetInteger(int id, int& value);
    bool HasParameter(int id) const;
    GetSetValueResult ParameterControlledByCurve(int id) const;
    std::vector<AnimatorControllerParameter> GetParameters() const;
    std::string ResolveHash(int id) const;
    void ValidateParameterID(GetSetValueResult result, int id);
    void ValidateParameterString(GetSetValueResult result, const std::string& name);
    void WarningStringIfLoggingActive(const std::string& text) const;
    void WarningStringIfLoggingActive(const char* text) const;

    // Layers: "Invalid Layer Index" for one outside the count; false
    // without a message when not initialised or for a layer without a state
    // machine.
    bool ValidateLayerIndex(int layer) const;
    std::string GetLayerName(int layer) const;
    // By the CRC-32 of at most the name's first 127 bytes; -1 when none.
    int GetLayerIndex(const std::string& name) const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    // States of a layer's state machine.
    enum StateInfoIndex
    {
        kCurrentState = 0,
        // Only during a transition.
        kNextState = 1,
        // The state being left.
        kExitState = 2,
    };
    bool GetAnimatorStateInfo(int layer, StateInfoIndex which, AnimatorStateInfo& info) const;
    // The current, next or exit state whose full path is the one given.
    bool FindAnimatorStateInfo(int layer, int fullPathID, AnimatorStateInfo& info) const;
    bool IsInTransition(int layer) const;
    bool IsInTransitionInternal(int layer) const;
    // False outside a transition; a transition without a constant (one
    // requested by GotoState) has no identifiers and counts as any-state.
    bool GetAnimatorTransitionInfo(int layer, AnimatorTransitionInfo& info) const;
    bool HasState(int layer, int stateID) const;
    std::string GetAnimatorStateName(int layer, bool current) const;
    // The leaves of the current or next state with their weights; a clip
    // index past the clip cache answers clip 0.
    bool GetAnimatorClipInfo(int layer, bool current, dynamic_array<AnimatorClipInfo>& out);
    // Asks the next evaluation to jump; a normalized time of negative
    // infinity leaves a state that is already playing.
    void GotoState(int layer, int stateID, float normalizedTime, float transitionDuration, float transitionTime);
    // The root node of the blend tree the layer's motion set plays in a
    // state named by its full-path, path or name identifier, and that
    // tree's workspace; both left as they are when there is none.
    void GetRootBlendTreeConstantAndWorkspace(int layer, int stateID, const gaitrix::animation::BlendTreeNodeConstant*& node,
                                              gaitrix::animation::BlendTreeWorkspace*& workspace);

    // Whether the animator's warnings are wanted, and whether its clip events
    // fire.
    bool GetLogWarnings() const { return m_LogWarnings; }
    void SetLogWarnings(bool logWarnings) { m_LogWarnings = logWarnings; }
    bool GetFireEvents() const { return m_FireEvents; }
    void SetFireEvents(bool fireEvents) { m_FireEvents = fireEvents; }

    int GetRecorderMode() const { return m_RecorderMode; }
    void SetRecorderModeForTesting(int mode) { m_RecorderMode = mode; }
    // Recorder mode 1, or recording with a negative speed.
    bool IsPlayingBack() const;
    bool IsAutoPlayingBack() const;
    // The recorder: frames of the evaluation memory, which becomes one
    // block first (PrepareForPlayback); playback copies a recorded frame
    // back into that block, or into a new one when it does not fit.
    void StartRecording(int frameCount);
    void StopRecording();
    void StartPlayback();
    void StopPlayback();
    float GetRecorderStartTime() const;
    float GetRecorderStopTime() const;
    // -1 outside playback.
    float GetPlaybackTime() const;
    // Only during playback.
    void SetPlaybackTime(float time);
    bool PrepareForPlayback();

    static void FKStepStatic(void* animator);
    static void RetargetStepStatic(void* animator);
    static void AvatarIKAndEndStepStatic(void* animator);
    static void AvatarWriteStepStatic(void* animator);
    // The jobs of a batch that leaves an animator's own main-thread steps to
    // them (UpdateAvatars): InitStep when no script runs before the
    // evaluation, then FKStep, then the avatar's root taken from the
    // transform when nothing takes the root motion over; AvatarWriteStep,
    // then the change sweep and the end of the first evaluation when the
    // sweep reaches no receiver.
    static void FKStepOwnStatic(void* animator);
    static void AvatarWriteStepOwnStatic(void* animator);
    // Bit of m_CallbackFlags while the IK callbacks of a layer run.
    static const UInt32 kInIKPassCallback = 1u << 4;

    int GetClassIDVirtualInternal() const override { return CLASS_Animator; }
    static int GetClassIDStatic() { return CLASS_Animator; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

private:
    void UpdateInManager();
    float BatchDeltaTime(float deltaTime, float unscaledDeltaTime) const;
    // The step's world-space root outputs and the avatar's integrated root.
    void ComputeRootMotionOutputs();
    void WriteRootProperties();
    // Whether the forward stage's main-thread steps after the evaluation
    // (clip events, behaviours, root motion) only take the avatar's root
    // from the transform (TakeRootFromTransform).
    bool MovesOnlyItsOwnRoot() const;
    void TakeRootFromTransform();
    // The avatar's root at the transform's world position and rotation.
    void StoreRootFromTransform(const Transform& transform);
    // Whether the main-thread apply only sweeps the hierarchy's changes and
    // ends the first evaluation.
    bool AppliesOnlyTransformChanges() const;
    void FKStepOwn();
    void AvatarWriteStepOwn();
    // The IK pose on a humanoid with memory; IKPose also needs the IK callback.
    gaitrix::human::HumanPose* BodyPose() const;
    gaitrix::human::HumanPose* IKPose() const;
    gaitrix::human::HumanGoal* IKGoal(int goal) const;
    void SetLookAtWeightComponent(int component, float weight);
    // Corrects the step's root delta towards the match target; a zero-length
    // state or window completes the match, a zero scale takes no part.
    void TargetMatch();

    int m_ManagerIndex;
    int m_FixedManagerIndex;
    bool m_Visible;
    int m_CullingMode;
    int m_UpdateMode;
    PPtr<Avatar> m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;
    gaitrix::memory::GaitrixAllocator m_Allocator;
    GaitrixDataSet m_AvatarDataSet;
    JobFence m_GlobalSpacePoseFence;
    AutoGaitrixDataSet m_SampleDataSet;
    Vector3f m_DeltaPosition;
    Quaternionf m_DeltaRotation;
    Vector3f m_Velocity;
    Vector3f m_AngularVelocity;
    Vector3f m_PivotPosition;
    Vector3f m_TargetPosition;
    Quaternionf m_TargetRotation;
    Vector3f m_MatchPosition;
    Quaternionf m_MatchRotation;
    Vector3f m_MatchPositionWeight;
    bool m_ApplyRootMotion;
    bool m_LinearVelocityBlending;
    float m_Speed;
    dynamic_array<Renderer*> m_ContainedRenderers;
    StateMachineBehaviourVector m_StateMachineBehaviours;
    bool m_MultiThreadedStateMachine;
    UserListNode m_AvatarUserNode;
    UserListNode m_ControllerUserNode;
    AvatarPlayback m_AvatarPlayback;
    bool m_AllowConstantClipSamplingOptimization;
    bool m_HasTransformHierarchy;
    dynamic_array<AnimationClip*> m_AnimationClips;
    // What UpdateAvatars leaves to this animator's jobs of the running
    // batch, and what they did.
    float m_JobDeltaTime = 0.0f;
    bool m_JobRunsInitStep = false;
    bool m_JobTakesRoot = false;
    bool m_JobEndsFirstEval = false;
    bool m_AppliedInJob = false;

protected:
    // Read and written by the evaluation, root motion, target matching and
    // the recorder's interface.
    UInt32 m_CallbackFlags;
    float m_MatchStartTime;
    int m_MatchStateID;
    float m_MatchRotationWeight;
    bool m_CompleteMatch;
    bool m_LogWarnings;
    bool m_FireEvents;
    int m_RecorderMode;
    float m_PlaybackDeltaTime;
    float m_PlaybackTime;
};

// The first layer owning its state machine in which the state is found.
bool GetLayerAndStateIndex(const gaitrix::animation::ControllerConstant* constant, UInt32 stateID, int* layer, int* state);
