/*
 * Joins an avatar and a controller to a game object: it builds their evaluation data, keeps the
 * animator in its update list, follows the visibility of the renderers below it and samples single
 * clips. Rebind is the common path, in which CreateObject tears down and rebuilds m_AvatarDataSet
 * before culling and the manager entry are refreshed. The avatar part must be set up before the
 * controller part, which hangs its memory, workspace and outputs on it. Sample runs the same two
 * set-up methods on the separate m_SampleDataSet, and ClearObject takes down both sets.
 */
#include "Runtime/Animation/Animator.h"

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/AnimationUtility.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Animation/AnimatorValueWriters.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Mono/CloneObject.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/gaitrix/animation/AnimationSet.h"
#include "Runtime/gaitrix/animation/Clip.h"
#include "Runtime/gaitrix/animation/ControllerEvaluate.h"
#include "Runtime/gaitrix/animation/MuscleClip.h"
#include "Runtime/gaitrix/human/HumanPose.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Runtime/gaitrix/statemachine/StateMachine.h"

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
// The meta flag the animator's option fields carry in its type tree.
const TransferMetaFlags kAnimatorOptionFlag = static_cast<TransferMetaFlags>(0x800000);

// A reference as the type tree shows it: the reference itself without
// flags, its two identifiers hidden.
template <class T> struct ReferenceLayout
{
    // Reports the type name of the real reference, so the type tree names the field as a PPtr
    // although this struct carries two plain integers.
    static const char* GetTypeString() { return GetPPtrTypeString(T::GetClassIDStatic()); }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // These zeros are not stored anywhere; the names, types and flags of the two fields are
        // what the call contributes.
        int fileID = 0;
        SInt64 pathID = 0;
        transfer.Transfer(fileID, "m_FileID", kHideInEditorMask);
        transfer.Transfer(pathID, "m_PathID", kHideInEditorMask);
    }
};

template <class T, class TransferFunction> void TransferReference(PPtr<T>& reference, const char* name, TransferFunction& transfer)
{
    // Decided at compile time: ProxyTransfer gets the layout, and each other transfer function
    // gets the actual reference.
    if constexpr (std::is_same_v<TransferFunction, ProxyTransfer>)
    {
        ReferenceLayout<T> layout;
        transfer.Transfer(layout, name);
    }
    else
        transfer.Transfer(reference, name);
}
} // namespace

Animator::AutoGaitrixDataSet::AutoGaitrixDataSet() : m_Allocator(262144) {}

Animator::AutoGaitrixDataSet::~AutoGaitrixDataSet()
{
    Reset();
}

// Nothing in the set is destroyed piece by piece: Sample takes it all from m_Allocator, and
// Release drops it in one go. The binding objects must be unregistered first, while the set still
// points at them and their memory still exists.
void Animator::AutoGaitrixDataSet::Reset()
{
    OrvikEngine::Animation::UnregisterAvatarBindingObjects(m_DataSet.m_AvatarBindingConstant);
    OrvikEngine::Animation::UnregisterGenericBindingObjects(m_DataSet.m_GenericBindingConstant);
    m_DataSet.Reset();
    m_Allocator.Release();
}

// A manager index of -1 means that the animator is not in that list. m_Allocator serves the live
// data set, whereas sampling brings its own allocator.
Animator::Animator(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_ManagerIndex(-1), m_FixedManagerIndex(-1), m_Visible(false), m_CullingMode(kCullAlwaysAnimate),
      m_UpdateMode(kUpdateNormal), m_Allocator(kMemAnimation), m_DeltaPosition(0, 0, 0), m_DeltaRotation(0, 0, 0, 1), m_Velocity(0, 0, 0),
      m_AngularVelocity(0, 0, 0), m_PivotPosition(0, 0, 0), m_TargetPosition(0, 0, 0), m_TargetRotation(0, 0, 0, 1),
      m_MatchPosition(0, 0, 0), m_MatchRotation(0, 0, 0, 1), m_MatchPositionWeight(1, 1, 1), m_ApplyRootMotion(false),
      m_LinearVelocityBlending(false), m_Speed(1), m_ContainedRenderers(kMemAnimation), m_StateMachineBehaviours(kMemAnimation),
      m_MultiThreadedStateMachine(true), m_AvatarUserNode(this), m_ControllerUserNode(this), m_AvatarPlayback(kMemAnimation),
      m_AllowConstantClipSamplingOptimization(true), m_HasTransformHierarchy(true), m_AnimationClips(kMemAnimation), m_CallbackFlags(0),
      m_MatchStartTime(-1), m_MatchStateID(-1), m_MatchRotationWeight(0), m_CompleteMatch(false), m_LogWarnings(true), m_FireEvents(true),
      m_RecorderMode(0), m_PlaybackDeltaTime(0), m_PlaybackTime(0)
{
}

Animator::~Animator()
{
    // Without a game object nothing was built but the lists may hold entries.
    ClearObject();
    // The renderers hold this animator as callback data, so the hooks must be removed before the
    // object is gone.
    ClearContainedRenderers();
}

// Puts back the defaults of four options. The avatar and controller references and the built data
// are not touched here.
void Animator::Reset()
{
    Behaviour::Reset();
    m_CullingMode = kCullAlwaysAnimate;
    m_UpdateMode = kUpdateNormal;
    m_ApplyRootMotion = false;
    m_HasTransformHierarchy = true;
}

Avatar* Animator::GetAvatar() const
{
    // Instance ID 0 is the null reference and skips the lookup. The cast also yields null for an
    // object of another type, so callers have to test the result.
    return m_Avatar.GetInstanceID() != 0 ? dynamic_pptr_cast<Avatar*>(m_Avatar) : nullptr;
}

RuntimeAnimatorController* Animator::GetRuntimeAnimatorController() const
{
    return m_Controller.GetInstanceID() != 0 ? dynamic_pptr_cast<RuntimeAnimatorController*>(m_Controller) : nullptr;
}

// One routine serves each transfer direction, so the order of the calls is the order of the stored
// fields. Moving, adding or removing a call changes the serialized layout and needs a thought for
// the version number below.
template <class TransferFunction> void Animator::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(3);
    TransferReference(m_Avatar, "m_Avatar", transfer);
    TransferReference(m_Controller, "m_Controller", transfer);
    transfer.Transfer(m_CullingMode, "m_CullingMode");
    transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", kAnimatorOptionFlag);
    transfer.Transfer(m_LinearVelocityBlending, "m_LinearVelocityBlending", kAnimatorOptionFlag);
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // Older data chose the physics step with a flag.
        if (transfer.IsVersionSmallerOrEqual(2))
        {
            bool animatePhysics = false;
            transfer.Transfer(animatePhysics, "m_AnimatePhysics");
            // Placed after the transfer of m_UpdateMode, so for old data the flag has the last
            // word: true gives kUpdatePhysics and false gives kUpdateNormal.
            m_UpdateMode = animatePhysics ? kUpdatePhysics : kUpdateNormal;
        }
    }
    // The single-byte flags above can leave the stream at an odd position. The padding is part of
    // the stored layout, so this call belongs to the format as much as the fields do.
    transfer.Align();
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", kAnimatorOptionFlag);
    transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Animator)

Object* Animator::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(Animator, label)(label, mode);
}

void Animator::RegisterClass()
{
    // The base class has to be known before a class can name it as its parent, and the test avoids
    // registering it twice.
    if (Object::ClassIDToRTTI(CLASS_Behaviour) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClass(CLASS_Animator, CLASS_Behaviour, "Animator", sizeof(Animator), PRODUCE, false, false);
}

void RegisterClass_Animator()
{
    RegisterInitializeClassCallback(CLASS_Animator, Animator::RegisterClass, Animator::InitializeClass, nullptr, Animator::CleanupClass);
}

// ---- Class set-up ----

namespace
{
void OnTransformChanged(void* receiver, int, MessageData& data)
{
    static_cast<Animator*>(receiver)->TransformChanged(data.GetData<int>());
}

// New controller, motion or avatar data leaves the built set pointing at outdated constants, so
// the set is dropped. Nothing is rebuilt here; that waits for a later CreateObject, for example
// through GetAvatarConstant or SetVisibleRenderers.
void OnModified(void* receiver, int, MessageData&)
{
    static_cast<Animator*>(receiver)->ClearObject();
}

void OnDidAddComponent(void* receiver, int, MessageData& data)
{
    static_cast<Animator*>(receiver)->OnAddComponent(data.GetData<Orvik::Component*>());
}

// Copies the world-space parts named in mask and leaves the others as they are. With
// kChangedPosition alone, the stored rotation and scale survive.
void StoreXform(math::xform& x, const Transform& transform, int mask)
{
    if (mask & kChangedPosition)
    {
        const Vector3f p = transform.GetPosition();
        x.t = math::float4(p.x, p.y, p.z, 0);
    }
    if (mask & kChangedRotation)
    {
        const Quaternionf q = transform.GetRotation();
        x.q = math::float4(q.x, q.y, q.z, q.w);
    }
    if (mask & kChangedScale)
    {
        const Vector3f s = transform.GetWorldScaleLossy();
        x.s = math::float4(s.x, s.y, s.z, 1);
    }
}

// A behaviour without a script cache counts as not shared. Set-up and clean-up must use this same
// test: a shared instance is not cloned, so an animator must not destroy it either.
bool IsSharedBehaviour(const ZeruVizorozud& behaviour)
{
    const MonoScriptCache* cache = behaviour.GetScriptCache();
    return cache != nullptr && cache->IsSharedBetweenAnimators();
}
} // namespace

void Animator::InitializeClass()
{
    // The last argument names the type of the message data and has to agree with the GetData call
    // in the handler: an int for the change mask, a component for kDidAddComponent. The three
    // modification messages are registered with 0, and their handler reads no data.
    Orvik::GameObject::RegisterMessageHandler(CLASS_Animator, kTransformChanged, OnTransformChanged, kMessageParamInt);
    Orvik::GameObject::RegisterMessageHandler(CLASS_Animator, kDidModifyAnimatorController, OnModified, 0);
    Orvik::GameObject::RegisterMessageHandler(CLASS_Animator, kDidModifyMotion, OnModified, 0);
    Orvik::GameObject::RegisterMessageHandler(CLASS_Animator, kDidModifyAvatar, OnModified, 0);
    Orvik::GameObject::RegisterMessageHandler(CLASS_Animator, kDidAddComponent, OnDidAddComponent, CLASS_Component);
    AnimatorManager::InitializeClass();
    InitializeAnimationCore();
    HumanTrait::InitializeClass();
}

void Animator::CleanupClass()
{
    AnimatorManager::CleanupClass();
    HumanTrait::CleanupClass();
}

// ---- Life cycle ----

void Animator::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Behaviour::AwakeFromLoad(mode);
    // Loading can change m_UpdateMode while the animator still sits in the list of the old mode.
    // If it was in the normal list and the mode is now kUpdatePhysics, m_FixedManagerIndex is -1,
    // so it is taken out here and Rebind can enter it again.
    if (!IsInCorrectManagerList())
        RemoveFromManager();
    Rebind();
}

// The shared follow-up to loading and to a new avatar or controller. On an inactive object the
// first two steps return early, and just the manager entry is brought up to date.
void Animator::Rebind()
{
    CreateObject();
    InitializeVisibilityCulling();
    UpdateInManager();
}

void Animator::UpdateInManager()
{
    // Acts on a difference between the wanted and the actual state alone, so repeated calls
    // neither add the animator twice nor remove it twice.
    const bool wanted = IsValid() && IsAddedToManager();
    const bool listed = IsInManagerList();
    if (wanted && !listed)
        AddToManager();
    else if (listed && !wanted)
        RemoveFromManager();
}

void Animator::AddToManager()
{
    if (AnimatorManager* manager = GetAnimatorManagerPtr())
        manager->AddAnimator(*this);
}

void Animator::RemoveFromManager()
{
    if (AnimatorManager* manager = GetAnimatorManagerPtr())
        manager->RemoveAnimator(*this);
    // Both indices are reset even when there is no manager, so the animator does not go on
    // claiming a place in a list.
    m_ManagerIndex = m_FixedManagerIndex = -1;
}

bool Animator::IsInCorrectManagerList() const
{
    // Normal and unscaled time share one list, and physics has the other. Any other mode value
    // belongs to no list and gives false.
    if (m_UpdateMode == kUpdateNormal || m_UpdateMode == kUpdateUnscaledTime)
        return m_ManagerIndex != -1;
    if (m_UpdateMode == kUpdatePhysics)
        return m_FixedManagerIndex != -1;
    return false;
}

// An inactive animator keeps neither evaluation data nor renderer hooks. CreateObject and
// InitializeVisibilityCulling both refuse an inactive game object, so neither comes back before it
// is active again.
void Animator::Deactivate(Orvik::DeactivateOperation operation)
{
    Behaviour::Deactivate(operation);
    ClearObject();
    ClearContainedRenderers();
}

void Animator::MainThreadCleanup()
{
    // The nodes link this animator into the user lists of its controller and avatar. They are
    // unlinked before the base clean-up, so that those lists do not keep an entry for an animator
    // that is going away.
    m_ControllerUserNode.Clear();
    m_AvatarUserNode.Clear();
    Behaviour::MainThreadCleanup();
}

void Animator::TransformChanged(int changeMask)
{
    // Without avatar memory there is nothing to keep in step. The change is not lost, since
    // SetupAvatarGaitrixDataSet stores position, rotation and scale afresh when the memory is
    // built.
    if (m_AvatarDataSet.m_AvatarMemory == nullptr || GetGameObjectPtr() == nullptr)
        return;
    StoreXform(m_AvatarDataSet.m_AvatarMemory->m_AvatarX, GetComponent<Transform>(), changeMask);
}

// ---- References ----

AnimatorController* Animator::GetAnimatorController() const
{
    RuntimeAnimatorController* controller = GetRuntimeAnimatorController();
    // The reference may hold either kind of controller. An override controller gives null here,
    // and a plain one gives null in GetAnimatorOverrideController, so a null does not mean that no
    // controller is set.
    return controller != nullptr && controller->IsDerivedFrom(CLASS_AnimatorController) ? static_cast<AnimatorController*>(controller)
                                                                                        : nullptr;
}

AnimatorOverrideController* Animator::GetAnimatorOverrideController() const
{
    RuntimeAnimatorController* controller = GetRuntimeAnimatorController();
    return controller != nullptr && controller->IsDerivedFrom(CLASS_AnimatorOverrideController)
               ? static_cast<AnimatorOverrideController*>(controller)
               : nullptr;
}

void Animator::SetAvatar(PPtr<Avatar> avatar)
{
    // Rebind discards the controller memory and with it the running state, so assigning the same
    // avatar again must stop here.
    if (avatar.GetInstanceID() == m_Avatar.GetInstanceID())
        return;
    m_Avatar = avatar;
    Rebind();
}

void Animator::SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController> controller)
{
    // As with the avatar, the same controller must not trigger a rebuild that would restart its
    // state machines.
    if (controller.GetInstanceID() == m_Controller.GetInstanceID())
        return;
    m_Controller = controller;
    Rebind();
}

void Animator::SetCullingMode(int mode)
{
    if (mode == m_CullingMode)
        return;
    m_CullingMode = mode;
    // Culling affects just the renderer hooks and m_Visible, so the evaluation data can stay.
    InitializeVisibilityCulling();
}

void Animator::SetUpdateMode(int mode)
{
    if (mode == m_UpdateMode)
        return;
    m_UpdateMode = mode;
    // The mode decides which of the two lists the animator belongs to, so it leaves the old one
    // and is entered anew. Removal also sets both indices to -1 before the manager adds it again.
    RemoveFromManager();
    AddToManager();
}

void Animator::SetHasTransformHierarchy(bool hasHierarchy)
{
    if (hasHierarchy == m_HasTransformHierarchy)
        return;
    m_HasTransformHierarchy = hasHierarchy;
    // The output and the bindings are built differently with and without a transform hierarchy, so
    // the old ones cannot be kept. The next CreateObject builds the matching kind.
    ClearObject();
}

const gaitrix::animation::AvatarConstant* Animator::GetAvatarConstant()
{
    // Builds the data on demand. On an inactive object CreateObject does nothing, so the result
    // can still be null.
    if (m_AvatarDataSet.m_AvatarMemory == nullptr)
        CreateObject();
    return m_AvatarDataSet.m_AvatarConstant;
}

const OrvikEngine::Animation::AnimationSetBindings* Animator::GetAnimationSetBindings() const
{
    RuntimeAnimatorController* controller = GetRuntimeAnimatorController();
    return controller != nullptr ? controller->GetAnimationSetBindings() : nullptr;
}

bool Animator::IsInitialize() const
{
    // Takes both parts of the set: an animator with an avatar but no controller has avatar memory
    // and still counts as not initialised.
    return m_AvatarDataSet.m_AvatarMemory != nullptr && !m_AvatarDataSet.m_AvatarMemory->m_ControllerMemory.IsNull();
}

const StateMachineBehaviourVectorDescription* Animator::GetStateMachineBehaviourVectorDescription() const
{
    RuntimeAnimatorController* controller = GetRuntimeAnimatorController();
    return controller != nullptr ? controller->GetStateMachineBehaviourVectorDescription() : nullptr;
}

bool Animator::IsHuman() const
{
    Avatar* avatar = GetAvatar();
    return avatar != nullptr && avatar->IsHuman();
}

bool Animator::IsOptimizable() const
{
    Avatar* avatar = GetAvatar();
    return avatar != nullptr && avatar->IsValid();
}

bool Animator::HasRootMotion() const
{
    Avatar* avatar = GetAvatar();
    return avatar != nullptr && avatar->HasRootMotion();
}

float Animator::GetHumanScale() const
{
    Avatar* avatar = GetAvatar();
    return avatar != nullptr ? avatar->GetHumanScale() : 1.0f;
}

bool Animator::IsRootTranslationOrRotationControllerByCurves() const
{
    const OrvikEngine::Animation::AnimatorGenericBindingConstant* generic = m_AvatarDataSet.m_GenericBindingConstant;
    // An index of -1 means that no animated value drives that part of the root; one of the two
    // being driven is enough.
    return generic != nullptr && (generic->rootPositionValueIndex != -1 || generic->rootRotationValueIndex != -1);
}

// The skeleton may match a transform further down, so the whole tree below the animator is
// searched. A missing avatar, an empty skeleton or a search without a match falls back to the
// animator's own transform, so there is always a transform to return.
Transform& Animator::GetAvatarRoot()
{
    Transform& transform = GetComponent<Transform>();
    Avatar* avatar = GetAvatar();
    const gaitrix::animation::AvatarConstant* constant = avatar != nullptr ? avatar->GetAsset() : nullptr;
    if (constant == nullptr || constant->m_AvatarSkeleton.IsNull() || constant->m_AvatarSkeleton->m_Count == 0)
        return transform;
    Transform* found =
        FindAvatarRoot(*constant->m_AvatarSkeleton, constant->m_SkeletonNameIDArray.Get(), transform, m_HasTransformHierarchy);
    return found != nullptr ? *found : transform;
}

// ---- Data set ----

void Animator::CreateObject()
{
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActive())
        return;
    // The set-up methods overwrite the pointers in the set without freeing what they held, so the
    // old data has to go first. This also unlinks both user nodes before they are added again.
    ClearObject();
    const gaitrix::animation::AvatarConstant* constant = nullptr;
    if (Avatar* avatar = GetAvatar())
    {
        constant = avatar->GetAsset();
        avatar->GetObjectUsers().AddUser(m_AvatarUserNode);
    }
    // Runs without an avatar too: a null constant makes the method build an empty one, so a
    // controller can still animate plain transforms and properties.
    SetupAvatarGaitrixDataSet(constant, m_Allocator, m_AvatarDataSet);
    RuntimeAnimatorController* controller = GetRuntimeAnimatorController();
    if (controller == nullptr)
        return;
    controller->GetObjectUsers().AddUser(m_ControllerUserNode);
    const gaitrix::animation::ControllerConstant* controllerConstant = controller->GetAsset();
    const OrvikEngine::Animation::AnimationSetBindings* bindings = controller->GetAnimationSetBindings();
    // Leaving here keeps the avatar part alive without controller memory, and IsInitialize reports
    // false.
    if (bindings == nullptr)
        return;
    SetupControllerGaitrixDataSet(controllerConstant, bindings, m_Allocator, m_AvatarDataSet);
    SetupStateMachineBehaviours();
    SetupAnimationClipsCache();
}

void Animator::SetupAvatarGaitrixDataSet(const gaitrix::animation::AvatarConstant* constant, gaitrix::memory::Allocator& allocator,
                                         GaitrixDataSet& set)
{
    set.m_AvatarConstant = constant;
    if (constant == nullptr)
    {
        set.m_AvatarConstant =
            gaitrix::animation::CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, math::xform(), allocator);
        // Records who frees the constant. One built here belongs to the set and is destroyed in
        // ClearObject, while one taken from an avatar stays with that avatar.
        set.m_OwnsAvatarConstant = set.m_AvatarConstant != nullptr;
    }
    set.m_AvatarMemorySize = 0;
    if (set.m_AvatarConstant == nullptr)
        return;
    set.m_AvatarMemory = gaitrix::animation::CreateAvatarMemory(set.m_AvatarConstant, allocator);
    set.m_AvatarInput = gaitrix::animation::CreateAvatarInput(set.m_AvatarConstant, allocator);
    set.m_AvatarWorkspace = gaitrix::animation::CreateAvatarWorkspace(set.m_AvatarConstant, allocator);
    set.m_AvatarOutput = gaitrix::animation::CreateAvatarOutput(set.m_AvatarConstant, m_HasTransformHierarchy, allocator);
    Transform& root = GetAvatarRoot();
    // The transform argument is the matched avatar root, which need not be the animator's own
    // transform. The second variant serves animators whose transform hierarchy is not present.
    set.m_AvatarBindingConstant = m_HasTransformHierarchy
                                      ? OrvikEngine::Animation::CreateAvatarBindingConstant(root, set.m_AvatarConstant, allocator)
                                      : OrvikEngine::Animation::CreateAvatarBindingConstantOpt(root, set.m_AvatarConstant, allocator);
    // Starts from the full current world transform; afterwards TransformChanged updates just the
    // parts that moved.
    if (set.m_AvatarMemory != nullptr)
        StoreXform(set.m_AvatarMemory->m_AvatarX, GetComponent<Transform>(), kChangedPosition | kChangedRotation | kChangedScale);
}

void Animator::SetupControllerGaitrixDataSet(const gaitrix::animation::ControllerConstant* constant,
                                             const OrvikEngine::Animation::AnimationSetBindings* bindings,
                                             gaitrix::memory::Allocator& allocator, GaitrixDataSet& set)
{
    set.m_ControllerConstant = constant;
    set.m_AnimationSetBindings = bindings;
    // Called before the checks below, so the cached layout belongs to the new constant and
    // bindings even if the method leaves early.
    CacheParameterLayout(set);
    // Without a constant, bindings or the avatar part there is nothing to
    // evaluate: the set stays uninitialised.
    if (constant == nullptr || bindings == nullptr || set.m_AvatarMemory == nullptr || set.m_AvatarOutput == nullptr ||
        set.m_AvatarInput == nullptr || set.m_AvatarWorkspace == nullptr)
        return;
    Transform& root = GetAvatarRoot();
    set.m_GenericBindingConstant =
        m_HasTransformHierarchy ? OrvikEngine::Animation::CreateAnimatorGenericBindings(*bindings, root, set.m_AvatarConstant, constant,
                                                                                        m_AllowConstantClipSamplingOptimization, allocator)
                                : OrvikEngine::Animation::CreateAnimatorGenericBindingsOpt(
                                      *bindings, root, set.m_AvatarConstant, constant, m_AllowConstantClipSamplingOptimization, allocator);
    // Repeated because m_GenericBindingConstant was not yet set at the first call.
    CacheParameterLayout(set);
    if (set.m_GenericBindingConstant == nullptr || set.m_GenericBindingConstant->controllerBindingConstant == nullptr)
        return;
    const OrvikEngine::Animation::ControllerBindingConstant& binding = *set.m_GenericBindingConstant->controllerBindingConstant;
    const gaitrix::ValueArrayConstant* layout = binding.m_DynamicValuesConstant;
    const gaitrix::ValueArray* defaults = binding.m_DynamicValuesDefault;
    const gaitrix::animation::AnimationSet* animationSet = bindings->animationSet;
    const gaitrix::animation::AvatarConstant* avatar = set.m_AvatarConstant;
    // Root motion needs a humanoid, a root motion bone or root curves in the clips. A generic
    // avatar with bone index -1 and clips without root curves gives false, and m_MotionOutput then
    // stays null.
    const bool motion =
        !avatar->m_Human.IsNull() || avatar->m_RootMotionBoneIndex != -1 || (animationSet != nullptr && animationSet->m_HasRootCurves);

    gaitrix::animation::ControllerMemory* controllerMemory =
        gaitrix::animation::CreateControllerMemory(constant, avatar, animationSet, layout, motion, allocator);
    // Hanging the controller memory on the avatar memory is what turns IsInitialize true, provided
    // the creation gave a result.
    set.m_AvatarMemory->m_ControllerMemory = controllerMemory;
    set.m_AnimationSetMemory = gaitrix::animation::CreateAnimationSetMemory(
        animationSet, set.m_GenericBindingConstant->allowConstantClipSamplingOptimization, allocator);
    set.m_AvatarWorkspace->m_ControllerWorkspace =
        gaitrix::animation::CreateControllerWorkspace(constant, avatar, animationSet, layout, motion, allocator);
    set.m_AvatarOutput->m_MotionOutput = motion ? gaitrix::memory::Construct<gaitrix::animation::MotionOutput>(allocator) : nullptr;
    set.m_AvatarOutput->m_DynamicValues = layout != nullptr ? gaitrix::CreateValueArray(layout, allocator) : nullptr;
    // One entry per layer, taken directly from the allocator; ClearObject gives the array back
    // separately from the avatar input that points at it.
    set.m_AvatarInput->m_GotoStateInfos =
        gaitrix::memory::ConstructArray<gaitrix::statemachine::GotoStateInfo>(constant->m_LayerCount, allocator);
    // The output and the blending buffer of each layer start from the default values, so a value
    // that no clip writes holds its default rather than whatever the new array contained.
    if (defaults != nullptr)
    {
        if (set.m_AvatarOutput->m_DynamicValues != nullptr)
            gaitrix::ValueArrayCopy(defaults, set.m_AvatarOutput->m_DynamicValues);
        if (controllerMemory != nullptr)
            for (UInt32 l = 0; l < controllerMemory->m_LayerCount; ++l)
            {
                gaitrix::animation::BlendingState<false>& state = controllerMemory->m_BlendingStateArray[l];
                if (!state.m_DynamicValuesBlending.IsNull())
                    gaitrix::ValueArrayCopy(defaults, state.m_DynamicValuesBlending.Get());
            }
    }
}

// Takes the set apart from the inside out: what hangs on the avatar workspace, output, input and
// memory is freed before its owner, since the pointers to it are lost with the owner. It also runs
// on objects that were never fully built, which is why owners are tested before their members are
// read.
void Animator::ClearObject()
{
    m_AnimationClips.clear_dealloc();
    // Listeners are told while the data set still exists, before the first part of it is freed.
    InvokeEvent(kAnimatorClearedEvent);
    // A job may still be working on the global pose, so the fence has to complete before the
    // memory below is released.
    if (m_GlobalSpacePoseFence.HasFenceBeenUsed())
        CompleteFenceInternal(m_GlobalSpacePoseFence);
    GaitrixDataSet& set = m_AvatarDataSet;
    gaitrix::animation::DestroyAnimationSetMemory(set.m_AnimationSetMemory, m_Allocator);
    OrvikEngine::Animation::DestroyAnimatorGenericBindings(set.m_GenericBindingConstant, m_Allocator);
    OrvikEngine::Animation::DestroyAvatarBindingConstant(set.m_AvatarBindingConstant, m_Allocator);
    if (set.m_AvatarWorkspace != nullptr)
        gaitrix::animation::DestroyControllerWorkspace(set.m_AvatarWorkspace->m_ControllerWorkspace, m_Allocator);
    if (set.m_AvatarOutput != nullptr)
    {
        gaitrix::DestroyValueArray(set.m_AvatarOutput->m_DynamicValues, m_Allocator);
        set.m_AvatarOutput->m_DynamicValues = nullptr;
        gaitrix::memory::Destroy(set.m_AvatarOutput->m_MotionOutput, m_Allocator);
        set.m_AvatarOutput->m_MotionOutput = nullptr;
    }
    gaitrix::animation::DestroyAvatarOutput(set.m_AvatarOutput, m_Allocator);
    if (set.m_AvatarInput != nullptr)
    {
        m_Allocator.Deallocate(set.m_AvatarInput->m_GotoStateInfos);
        set.m_AvatarInput->m_GotoStateInfos = nullptr;
    }
    gaitrix::animation::DestroyAvatarInput(set.m_AvatarInput, m_Allocator);
    // Controller memory is destroyed on its own just while m_AvatarMemorySize is 0, the value that
    // SetupAvatarGaitrixDataSet leaves behind.
    if (set.m_AvatarMemory != nullptr && set.m_AvatarMemorySize == 0 && !set.m_AvatarMemory->m_ControllerMemory.IsNull())
        gaitrix::animation::DestroyControllerMemory(set.m_AvatarMemory->m_ControllerMemory.Get(), m_Allocator);
    gaitrix::animation::DestroyAvatarMemory(set.m_AvatarMemory, m_Allocator);
    gaitrix::animation::DestroyAvatarWorkspace(set.m_AvatarWorkspace, m_Allocator);
    // An avatar's own constant is shared with whoever else uses that avatar and must survive this.
    // The cast removes the const that the set puts on both kinds.
    if (set.m_OwnsAvatarConstant)
        gaitrix::animation::DestroyAvatarConstant(const_cast<gaitrix::animation::AvatarConstant*>(set.m_AvatarConstant), m_Allocator);
    // Clears the freed pointers, so that a second call, such as the destructor's after Deactivate,
    // does not meet them again.
    set.Reset();
    m_ControllerUserNode.Clear();
    m_AvatarUserNode.Clear();
    m_SampleDataSet.Reset();
    // The behaviour clones were made for this set-up and go with it; CreateObject makes new ones.
    CleanupStateMachineBehaviours();
}

// ---- Global pose ----

gaitrix::skeleton::SkeletonPose* Animator::GetGlobalSpaceSkeletonPose(gaitrix::skeleton::SkeletonPose** poseToFree) const
{
    *poseToFree = nullptr;
    // The result has two kinds of owner. A finished output pose is lent from the data set and
    // poseToFree stays null; otherwise a temporary pose is built, and the caller must pass
    // poseToFree to FreeGlobalSpaceSkeletonPose.
    const GaitrixDataSet& set = m_AvatarDataSet;
    if (set.m_AvatarOutput == nullptr || set.m_AvatarOutput->m_SkeletonPose == nullptr || set.m_AvatarMemory == nullptr)
        return nullptr;
    if (set.m_AvatarMemory->m_SkeletonPoseOutputReady)
        return set.m_AvatarOutput->m_SkeletonPose;
    const gaitrix::animation::AvatarConstant& avatar = *set.m_AvatarConstant;
    if (avatar.m_AvatarSkeleton.IsNull() || avatar.m_DefaultPose.IsNull())
        return nullptr;
    // The pose outlives this allocator object. FreeGlobalSpaceSkeletonPose makes another one with
    // the same label, so the two labels must stay equal.
    gaitrix::memory::GaitrixAllocator temp(kMemTempAlloc);
    gaitrix::skeleton::SkeletonPose* pose = gaitrix::skeleton::CreateSkeletonPose(*avatar.m_AvatarSkeleton, temp);
    if (pose == nullptr)
        return nullptr;
    gaitrix::skeleton::SkeletonPoseCopy(*avatar.m_DefaultPose, *pose);
    // The root entry is replaced by the animator's world transform before the global pass, so the
    // computed pose lands where the object stands instead of at the origin.
    if (pose->m_Count != 0)
        pose->m_X[0] = set.m_AvatarMemory->m_AvatarX;
    // Source and destination are the same pose, so the local values are gone after this call.
    gaitrix::skeleton::SkeletonPoseComputeGlobal(*avatar.m_AvatarSkeleton, *pose, *pose);
    *poseToFree = pose;
    return pose;
}

void Animator::FreeGlobalSpaceSkeletonPose(gaitrix::skeleton::SkeletonPose* pose)
{
    // Null is accepted, so callers can pass poseToFree on without checking which kind of pose they
    // received.
    if (pose == nullptr)
        return;
    gaitrix::memory::GaitrixAllocator temp(kMemTempAlloc);
    gaitrix::skeleton::DestroySkeletonPose(pose, temp);
}

// ---- Visibility ----

void Animator::InitializeVisibilityCulling()
{
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActive())
        return;
    // The old hooks go first; a renderer found again by the scan would otherwise be listed and
    // hooked twice.
    ClearContainedRenderers();
    if (m_CullingMode == kCullAlwaysAnimate)
    {
        // This mode ignores visibility, so the animator counts as visible for good and no renderer
        // needs a hook.
        m_Visible = true;
        return;
    }
    RecomputeContainedRenderersRecurse(GetComponent<Transform>());
    // Without a renderer no callback could ever report a change, so the animator is set to not
    // visible. With renderers, m_Visible keeps its value until one of them reports.
    if (m_ContainedRenderers.empty())
        m_Visible = false;
}

void Animator::RecomputeContainedRenderersRecurse(Transform& transform)
{
    // Takes the one renderer component the query returns for each game object. Children are
    // visited whether or not their parent has a renderer.
    if (Orvik::GameObject* go = transform.GetGameObjectPtr())
        if (Orvik::Component* component = go->QueryComponentImplementation(CLASS_Renderer))
        {
            Renderer* renderer = static_cast<Renderer*>(component);
            m_ContainedRenderers.push_back(renderer);
            renderer->AddEvent(AnimatorVisibilityCallback, this);
        }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        RecomputeContainedRenderersRecurse(transform.GetChild(i));
}

void Animator::ClearContainedRenderers()
{
    for (Renderer* renderer : m_ContainedRenderers)
        renderer->RemoveEvent(AnimatorVisibilityCallback, this);
    m_ContainedRenderers.clear_dealloc();
}

void Animator::RemoveContainedRenderer(void* renderer)
{
    for (size_t i = 0; i < m_ContainedRenderers.size(); ++i)
        if (m_ContainedRenderers[i] == renderer)
        {
            // The last entry fills the gap, so the order of the list is not kept. The event hook
            // is not removed here, because the renderer itself is being destroyed.
            m_ContainedRenderers[i] = m_ContainedRenderers.back();
            m_ContainedRenderers.pop_back();
            return;
        }
}

bool Animator::IsAnyRendererVisible() const
{
    for (const Renderer* renderer : m_ContainedRenderers)
        if (renderer->IsVisibleInScene())
            return true;
    return false;
}

void Animator::AnimatorVisibilityCallback(void* animatorData, Object* renderer, int event)
{
    Animator& animator = *static_cast<Animator*>(animatorData);
    // Event 0 means that one renderer came into view, which is enough. After event 1 others may
    // still be visible, so the whole list is asked.
    if (event == 0)
        animator.SetVisibleRenderers(true);
    else if (event == 1)
        animator.SetVisibleRenderers(animator.IsAnyRendererVisible());
    else if (event == kObjectDestroyingEvent)
    {
        // The renderer must leave the list before the visibility query, which would otherwise call
        // into an object under destruction.
        animator.RemoveContainedRenderer(renderer);
        animator.SetVisibleRenderers(animator.IsAnyRendererVisible());
    }
}

void Animator::SetVisibleRenderers(bool visible)
{
    // Worked out before m_Visible is overwritten. Just the step from hidden to visible goes on;
    // staying visible or becoming hidden merely stores the flag.
    const bool became = visible && !m_Visible;
    m_Visible = visible;
    if (!became || !IsWorldPlaying())
        return;
    TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the delta counts as 0, which ends the method below just as a paused
    // game does.
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    if (!IsInManagerList() || deltaTime == 0.0f)
        return;
    // The data may have been dropped by a modification message while the animator was hidden, so
    // one attempt is made to build it.
    if (!IsInitialize())
        CreateObject();
    if (!IsInitialize())
        return;
    gaitrix::animation::AvatarMemory& memory = *m_AvatarDataSet.m_AvatarMemory;
    // Must be read before the next line sets m_FirstEval, or it would be true in each culling
    // mode.
    const bool runFK = m_CullingMode == kCullCompletely || memory.m_FirstEval;
    memory.m_FirstEval = true;
    // The stored pose dates from before the animator was hidden. With the flag cleared,
    // GetGlobalSpaceSkeletonPose does not hand it out as current.
    memory.m_SkeletonPoseOutputReady = false;
    Animator* self = this;
    // UpdateAvatars takes an array of animators, here a single one. Evaluating at once spares the
    // object from appearing in the pose it had when it went out of view.
    UpdateAvatars(&self, 1, deltaTime, runFK, true, 0.0f);
}

void Animator::OnAddComponent(Orvik::Component* component)
{
    // A new renderer needs a hook, and the full rescan adds it while keeping the list free of
    // duplicates.
    if (component != nullptr && component->IsDerivedFrom(CLASS_Renderer))
        InitializeVisibilityCulling();
}

// ---- Clips and behaviours ----

const dynamic_array<AnimationClip*>& Animator::GetAnimationClips()
{
    // An empty list stands for "not cached", so a controller without clips is asked again on each
    // call. The returned reference shows an empty list after ClearObject.
    if (m_AnimationClips.empty())
        SetupAnimationClipsCache();
    return m_AnimationClips;
}

void Animator::SetupAnimationClipsCache()
{
    RuntimeAnimatorController* controller = GetRuntimeAnimatorController();
    if (controller == nullptr)
        return;
    const RuntimeAnimatorController::AnimationClipVector clips = controller->GetAnimationClips();
    // Skipping initialisation works because the loop writes each slot. A missing clip is stored as
    // null to keep the positions equal to the controller's list, so users must test the entries.
    m_AnimationClips.resize_uninitialized(clips.size());
    for (size_t i = 0; i < clips.size(); ++i)
        m_AnimationClips[i] = clips[i].GetInstanceID() != 0 ? dynamic_pptr_cast<AnimationClip*>(clips[i]) : nullptr;
}

void Animator::SetupStateMachineBehaviours()
{
    RuntimeAnimatorController* controller = GetRuntimeAnimatorController();
    if (controller == nullptr)
        return;
    const StateMachineBehaviourVector& behaviours = controller->GetBehaviours();
    // The list is copied because entries are replaced by clones below, and the controller's own
    // list must not change.
    if (&behaviours != &m_StateMachineBehaviours)
        m_StateMachineBehaviours.assign(behaviours.begin(), behaviours.end());
    m_MultiThreadedStateMachine = controller->HasMultiThreadedStateMachine();
    for (PPtr<ZeruVizorozud>& entry : m_StateMachineBehaviours)
    {
        ZeruVizorozud* behaviour = entry.GetInstanceID() != 0 ? static_cast<ZeruVizorozud*>(entry) : nullptr;
        // Skipped entries go on pointing at the controller's instance: shared behaviours on
        // purpose, and those without a class because there is no script object to clone.
        if (behaviour == nullptr || behaviour->GetClass() == nullptr || IsSharedBehaviour(*behaviour))
            continue;
        Object* clone = CloneObject(*behaviour);
        ZeruVizorozud* cloned =
            clone != nullptr && clone->IsDerivedFrom(CLASS_ZeruVizorozud) ? static_cast<ZeruVizorozud*>(clone) : nullptr;
        // The entry is replaced even if cloning failed. A null is skipped by the clean-up, whereas
        // the original left in place would be destroyed there although it belongs to the
        // controller.
        entry = PPtr<ZeruVizorozud>(cloned);
        if (cloned != nullptr)
            cloned->SetHideFlags(61);
    }
}

void Animator::CleanupStateMachineBehaviours()
{
    for (PPtr<ZeruVizorozud>& entry : m_StateMachineBehaviours)
    {
        ZeruVizorozud* behaviour = entry.GetInstanceID() != 0 ? static_cast<ZeruVizorozud*>(entry) : nullptr;
        // Mirrors the test in SetupStateMachineBehaviours, so what reaches the destroy call is a
        // clone that this animator made.
        if (behaviour == nullptr || behaviour->GetClass() == nullptr || IsSharedBehaviour(*behaviour))
            continue;
        DestroyObjectHighLevel(behaviour, true);
    }
    m_StateMachineBehaviours.clear_dealloc();
}

ZeruVizorozud* Animator::GetBehaviour(MonoClass* klass) const
{
    // The first match in list order wins; GetBehaviours applies the same test and collects them
    // all.
    for (const PPtr<ZeruVizorozud>& entry : m_StateMachineBehaviours)
    {
        ZeruVizorozud* behaviour = entry.GetInstanceID() != 0 ? static_cast<ZeruVizorozud*>(entry) : nullptr;
        if (behaviour != nullptr && behaviour->GetClass() != nullptr && scripting_class_is_subclass_of(behaviour->GetClass(), klass))
            return behaviour;
    }
    return nullptr;
}

StateMachineBehaviourVector Animator::GetBehaviours(MonoClass* klass) const
{
    // The list lives in temporary memory, so the caller should use it up quickly and copy what it
    // wants to keep.
    StateMachineBehaviourVector found(kMemTempAlloc);
    for (const PPtr<ZeruVizorozud>& entry : m_StateMachineBehaviours)
    {
        ZeruVizorozud* behaviour = entry.GetInstanceID() != 0 ? static_cast<ZeruVizorozud*>(entry) : nullptr;
        if (behaviour != nullptr && behaviour->GetClass() != nullptr && scripting_class_is_subclass_of(behaviour->GetClass(), klass))
            found.push_back(entry);
    }
    return found;
}

// ---- Sampling ----

bool Animator::Sample(AnimationClip& clip, float time)
{
    RuntimeAnimatorController* controller = GetRuntimeAnimatorController();
    // A false result sends SampleAnimation on to the legacy curves; true tells it that the clip
    // has been applied in full.
    if (clip.IsLegacy() || controller == nullptr || GetGameObjectPtr() == nullptr)
        return false;
    // Frees the data of the previous sample. The data built below stays until the next call,
    // ClearObject or destruction, while the live set of a running animator is not rebuilt.
    m_SampleDataSet.Reset();
    GaitrixDataSet& set = m_SampleDataSet.m_DataSet;
    gaitrix::memory::ChainedAllocator& chain = m_SampleDataSet.m_Allocator;
    Avatar* avatar = GetAvatar();
    SetupAvatarGaitrixDataSet(avatar != nullptr ? avatar->GetAsset() : nullptr, chain, set);

    // Controllers that build no one-clip controller (the player's own) leave
    // the clip to the legacy curves.
    gaitrix::animation::ControllerConstant* custom = controller->BuildCustomController(clip, chain);
    if (custom == nullptr)
        return false;
    // The list holds just this clip, which is why index 0 is used for the clip constant further
    // down.
    dynamic_array<PPtr<AnimationClip>> clips(kMemTempAlloc);
    clips.push_back(PPtr<AnimationClip>(&clip));
    OrvikEngine::Animation::AnimationSetBindings* bindings = OrvikEngine::Animation::CreateAnimationSetBindings(custom, clips, chain);
    if (bindings == nullptr)
        return false;
    SetupControllerGaitrixDataSet(custom, bindings, chain, set);
    if (set.m_GenericBindingConstant == nullptr || set.m_AvatarOutput == nullptr || set.m_AvatarOutput->m_DynamicValues == nullptr)
        return false;

    gaitrix::animation::ClipMuscleConstant* muscle = clip.GetRuntimeAsset();
    const gaitrix::animation::AnimationSet* animationSet = bindings->animationSet;
    gaitrix::animation::AvatarOutput& output = *set.m_AvatarOutput;
    // A human avatar alone is not enough: both human poses, the skeleton pose and the avatar
    // binding are used without further tests in the humanoid branches.
    const bool humanoid = !set.m_AvatarConstant->m_Human.IsNull() && output.m_HumanPose != nullptr && output.m_HumanPoseBase != nullptr &&
                          output.m_SkeletonPose != nullptr && set.m_AvatarBindingConstant != nullptr;
    Transform& root = GetAvatarRoot();
    if (muscle == nullptr || muscle->m_Clip.IsNull() || animationSet == nullptr || animationSet->m_ClipCount == 0 ||
        set.m_AnimationSetMemory == nullptr || set.m_AnimationSetMemory->m_ClipOutput == nullptr)
    {
        // Without a muscle clip a humanoid takes its default pose.
        if (humanoid)
        {
            *output.m_HumanPoseBase = gaitrix::human::HumanPose();
            gaitrix::human::HumanPoseCopy(*output.m_HumanPose, *output.m_HumanPoseBase);
            // The default pose is evaluated with an identity root instead of the transform that
            // the set-up stored.
            set.m_AvatarMemory->m_AvatarX = math::xform();
            gaitrix::animation::EvaluateAvatarRetarget(set.m_AvatarConstant, set.m_AvatarInput, &output, set.m_AvatarMemory,
                                                       set.m_AvatarWorkspace, custom);
            gaitrix::animation::EvaluateAvatarEnd(set.m_AvatarConstant, set.m_AvatarInput, &output, set.m_AvatarMemory,
                                                  set.m_AvatarWorkspace, nullptr);
            OrvikEngine::Animation::SetHumanTransformPropertyValues(*set.m_AvatarBindingConstant, *output.m_SkeletonPose);
            OrvikEngine::Animation::SetTransformPropertyApplyMainThread(root, *set.m_GenericBindingConstant, *set.m_AvatarBindingConstant);
        }
        // Also false after the default pose was applied, so the legacy curves still run on top of
        // it.
        return false;
    }
    const gaitrix::animation::Clip* data = muscle->m_Clip.Get();
    gaitrix::animation::ClipMemory* clipMemory = gaitrix::animation::CreateClipMemory(data, chain);
    gaitrix::animation::ClipInput input;
    // The time goes in as given; SampleAnimation passes the unwrapped one.
    input.m_Time = time;
    gaitrix::animation::EvaluateClip(data, &input, clipMemory, set.m_AnimationSetMemory->m_ClipOutput);
    const OrvikEngine::Animation::ControllerBindingConstant& binding = *set.m_GenericBindingConstant->controllerBindingConstant;
    gaitrix::ValueArray& values = *set.m_AvatarOutput->m_DynamicValues;
    gaitrix::ValueArrayMask* readMask = gaitrix::CreateValueArrayMask(binding.m_DynamicValuesConstant, chain);
    if (readMask == nullptr)
        return false;
    gaitrix::SetValueMask(readMask, false);
    // Combines the defaults with the clip's output into values. The mask starts out all false, so
    // what it marks afterwards comes from this call.
    gaitrix::animation::ValuesFromClip(*binding.m_DynamicValuesDefault, *muscle, *set.m_AnimationSetMemory->m_ClipOutput,
                                       animationSet->m_ClipConstant[0].m_Bindings, animationSet->m_IntegerRemapStride, values, *readMask,
                                       false);
    gaitrix::animation::ControllerMemory* controllerMemory = set.m_AvatarMemory->m_ControllerMemory.Get();

    if (humanoid)
    {
        // The pose is read into the base and copied, since retargeting works on the output's
        // poses. Retargeting has to come before the end step, and both before the skeleton pose is
        // written to the binding below.
        gaitrix::animation::GetHumanPose(*muscle, set.m_AnimationSetMemory->m_ClipOutput->m_Values, *output.m_HumanPoseBase);
        gaitrix::human::HumanPoseCopy(*output.m_HumanPose, *output.m_HumanPoseBase);
        gaitrix::animation::EvaluateAvatarRetarget(set.m_AvatarConstant, set.m_AvatarInput, &output, set.m_AvatarMemory,
                                                   set.m_AvatarWorkspace, custom);
        gaitrix::animation::EvaluateAvatarEnd(set.m_AvatarConstant, set.m_AvatarInput, &output, set.m_AvatarMemory, set.m_AvatarWorkspace,
                                              custom);
    }
    // Carries clip values over to controller values through the index array. Each pointer is
    // tested because a controller without values or a set without an index array is a valid case
    // that needs no copy.
    if (controllerMemory != nullptr && !controllerMemory->m_Values.IsNull() && !custom->m_Values.IsNull() &&
        animationSet->m_AdditionalIndexArray != nullptr)
        gaitrix::ValueArrayCopy(binding.m_DynamicValuesConstant, &values, custom->m_Values.Get(), controllerMemory->m_Values.Get(),
                                animationSet->m_AdditionalIndexArray);

    if (humanoid)
        OrvikEngine::Animation::SetHumanTransformPropertyValues(*set.m_AvatarBindingConstant, *output.m_SkeletonPose);
    OrvikEngine::Animation::SetGenericTransformPropertyValues(*set.m_GenericBindingConstant, values, &root);
    // Comes after both setters above, so that human and generic transform values are applied
    // together, from the matched avatar root down.
    if (set.m_AvatarBindingConstant != nullptr)
        OrvikEngine::Animation::SetTransformPropertyApplyMainThread(root, *set.m_GenericBindingConstant, *set.m_AvatarBindingConstant);
    OrvikEngine::Animation::SetGenericFloatPropertyValues(*set.m_GenericBindingConstant, values);
    OrvikEngine::Animation::SetGenericPPtrPropertyValues(*set.m_GenericBindingConstant, values);
    return true;
}

// ---- Statistics ----

AnimationClipStats Animator::GetClipStats()
{
    AnimationClipStats total = {};
    // An animator that is not initialised reports zeros; unlike GetStats, this method does not try
    // to build the data.
    if (!IsInitialize())
        return total;
    for (AnimationClip* clip : GetAnimationClips())
    {
        // The cache keeps null for clips that could not be resolved. A clip that is listed twice
        // is counted twice.
        if (clip == nullptr)
            continue;
        AnimationClipStats stats = {};
        clip->GetStats(stats);
        total.size += stats.size;
        total.positionCurves += stats.positionCurves;
        total.rotationCurves += stats.rotationCurves;
        total.scaleCurves += stats.scaleCurves;
        total.muscleCurves += stats.muscleCurves;
        total.genericCurves += stats.genericCurves;
        total.pptrCurves += stats.pptrCurves;
        total.totalCurves += stats.totalCurves;
        total.constantCurves += stats.constantCurves;
        total.denseCurves += stats.denseCurves;
        total.streamCurves += stats.streamCurves;
    }
    return total;
}

std::string Animator::GetStats()
{
    // Asking for statistics may build the whole data set. If that fails, as on an inactive object,
    // the text below says so.
    if (!IsInitialize())
        CreateObject();
    if (!IsInitialize())
        return "Not initialized";
    const AnimationClipStats stats = GetClipStats();
    // Guards the division for a controller without curves, which gives 0. With 200 curves in
    // total, a count of 25 gives 12.5.
    auto percent = [&](int count) { return stats.totalCurves < 1 ? 0.0f : float(count) / float(stats.totalCurves) * 100.0f; };
    // Counts the slots of the cache, including null ones, so the number can exceed the clips that
    // add to the sums.
    std::string text = Format("Clip Count: %d\n", int(GetAnimationClips().size()));
    text += Format("Curves Pos: %d Rot: %d Scale: %d Muscles: %d Generic: %d PPtr: %d\n", stats.positionCurves, stats.rotationCurves,
                   stats.scaleCurves, stats.muscleCurves, stats.genericCurves, stats.pptrCurves);
    text += Format("Curves Count: %d Constant: %d (%.1f%%) Dense: %d (%.1f%%) Stream: %d (%.1f%%)\n", stats.totalCurves,
                   stats.constantCurves, percent(stats.constantCurves), stats.denseCurves, percent(stats.denseCurves), stats.streamCurves,
                   percent(stats.streamCurves));
    return text;
}

std::string Animator::GetPerformanceHints()
{
    // Tests the bindings instead of calling IsInitialize, and builds nothing on demand.
    if (m_AvatarDataSet.m_GenericBindingConstant == nullptr)
        return "Not initialized";
    return std::string("Instance memory: ") + FormatBytes(int64_t(GetRuntimeMemorySize())).c_str();
}
