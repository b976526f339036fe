/*
 * Forwards structure questions down a chain of base controllers and substitutes clips on the way
 * back. Each forwarded call resolves the base afresh through GetBaseController, so nothing here
 * caches a base pointer. Clip lists come from joining the base's list with m_Clips by instance ID,
 * while lookups by name first go through FindOriginalByName. Changes to the base or to a pair end
 * in OnInvalidateAnimatorController, which frees the bindings and tells the users; the next
 * GetAnimationSetBindings rebuilds them through BuildAsset. Messages from the base arrive through
 * m_AnimatorControllerNode, so that node has to follow m_Controller on every change and load.
 */
#include "Runtime/Animation/AnimatorOverrideController.h"

#include <cstring>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
AnimationClip* LoadClip(const PPtr<AnimationClip>& reference)
{
    // ID 0 is the null reference and is answered without a lookup; a nonzero ID can still give
    // null when the object is not an AnimationClip or cannot be resolved.
    return reference.GetInstanceID() != 0 ? dynamic_pptr_cast<AnimationClip*>(reference) : nullptr;
}

bool HasName(const AnimationClip* clip, const std::string& name)
{
    return clip != nullptr && name == clip->GetName();
}

// The cast from void* holds because InitializeClass registers this handler for
// CLASS_AnimatorOverrideController alone. The handler notifies this controller's own users in
// turn, so a change at the bottom of a chain of overrides climbs through each override above it.
void OnBaseOrClipChanged(void* receiver, int, MessageData&)
{
    static_cast<AnimatorOverrideController*>(receiver)->OnInvalidateAnimatorController();
}

const StateMachineBehaviourVector& EmptyBehaviourList()
{
    // GetBehaviours returns a reference, so the empty list must outlive the call; one static
    // instance serves every controller without a base.
    static const StateMachineBehaviourVector empty(kMemAnimation);
    return empty;
}
} // namespace

AnimationClip* AnimationClipOverride::GetOriginal() const
{
    return LoadClip(m_OriginalClip);
}

AnimationClip* AnimationClipOverride::GetOverride() const
{
    return LoadClip(m_OverrideClip);
}

PPtr<AnimationClip> AnimationClipOverride::GetEffectiveClip() const
{
    // Tests the loaded clip and not the ID, so a nonzero reference whose clip is gone also falls
    // back to the original.
    return GetOverride() != nullptr ? m_OverrideClip : m_OriginalClip;
}

AnimatorOverrideController::AnimatorOverrideController(MemLabelId label, ObjectCreationMode mode)
    : RuntimeAnimatorController(label, mode), m_AnimationSetBindings(nullptr), m_Allocator(label), m_AnimatorControllerNode(this)
{
}

AnimatorOverrideController::~AnimatorOverrideController()
{
    // The bindings go first, while the m_Allocator that made them is still alive. ClearAsset is
    // virtual, but inside the destructor the call runs this class's version.
    ClearAsset();
    m_AnimatorControllerNode.Clear();
    m_AnimationClips.clear_dealloc();
    m_Clips.clear_dealloc();
}

bool AnimatorOverrideController::ReachesItself(RuntimeAnimatorController* base) const
{
    // Each controller of the chain is visited once: a repeat is a loop.
    dynamic_array<const Object*> visited(kMemTempAlloc);
    // Starting the list with this controller makes a base equal to itself count as a loop. For A
    // with bases B, C, A the list grows A, B, C and the next A is found: true. B, C, B is caught
    // the same way even though A is not in that loop.
    visited.push_back(this);
    for (RuntimeAnimatorController* at = base; at != nullptr;)
    {
        for (const Object* seen : visited)
            if (seen == at)
                return true;
        visited.push_back(at);
        // Only an override controller has a further base, so any other kind ends the chain without
        // a loop.
        if (!at->IsDerivedFrom(CLASS_AnimatorOverrideController))
            return false;
        const PPtr<RuntimeAnimatorController> next = static_cast<AnimatorOverrideController*>(at)->m_Controller;
        at = next.GetInstanceID() != 0 ? dynamic_pptr_cast<RuntimeAnimatorController*>(next) : nullptr;
    }
    return false;
}

RuntimeAnimatorController* AnimatorOverrideController::GetBaseController() const
{
    if (m_Controller.GetInstanceID() == 0)
        return nullptr;
    RuntimeAnimatorController* base = dynamic_pptr_cast<RuntimeAnimatorController*>(m_Controller);
    // The loop test is repeated on each read because Transfer fills m_Controller without passing
    // through SetAnimatorController. Without it, forwarding calls such as GetAsset would recurse
    // forever round a loaded loop.
    return base != nullptr && !ReachesItself(base) ? base : nullptr;
}

gaitrix::animation::ControllerConstant* AnimatorOverrideController::GetAsset()
{
    RuntimeAnimatorController* base = GetBaseController();
    return base != nullptr ? base->GetAsset() : nullptr;
}

OrvikEngine::Animation::AnimationSetBindings* AnimatorOverrideController::GetAnimationSetBindings()
{
    // The result can still be null when the base has no asset; the pointer then stays null and the
    // next call tries the build again.
    if (m_AnimationSetBindings == nullptr)
        BuildAsset();
    return m_AnimationSetBindings;
}

RuntimeAnimatorController::AnimationClipVector AnimatorOverrideController::GetOriginalClips() const
{
    // When the base is itself an override, its GetAnimationClips returns the clips after its own
    // replacement. If the inner controller turns clip 20 into 99, a pair in this controller must
    // name 99 as its original, not 20.
    RuntimeAnimatorController* base = GetBaseController();
    return base != nullptr ? base->GetAnimationClips() : AnimationClipVector(kMemDynamicArray);
}

const AnimationClipOverride* AnimatorOverrideController::FindPair(int originalInstanceID) const
{
    // Compares IDs without loading clips, and the first match wins. The pointer leads into
    // m_Clips, so it must not be kept across an insertion or erasure.
    for (const AnimationClipOverride& pair : m_Clips)
        if (pair.m_OriginalClip.GetInstanceID() == originalInstanceID)
            return &pair;
    return nullptr;
}

RuntimeAnimatorController::AnimationClipVector AnimatorOverrideController::GetAnimationClips() const
{
    const AnimationClipVector originals = GetOriginalClips();
    // The member array is refilled on each call and returned by value. Order and length follow the
    // base's list: originals 10, 20, 30 with the pair 20 to 99 give 10, 99, 30, and 20 stays in
    // place if 99 does not load.
    m_AnimationClips.clear();
    m_AnimationClips.reserve(originals.size());
    for (const PPtr<AnimationClip>& original : originals)
    {
        const AnimationClipOverride* pair = FindPair(original.GetInstanceID());
        m_AnimationClips.push_back(pair != nullptr ? pair->GetEffectiveClip() : original);
    }
    return m_AnimationClips;
}

RuntimeAnimatorController::AnimationClipVector AnimatorOverrideController::GetOverrideClips() const
{
    const AnimationClipVector originals = GetOriginalClips();
    AnimationClipVector clips(kMemDynamicArray);
    clips.reserve(originals.size());
    for (const PPtr<AnimationClip>& original : originals)
    {
        const AnimationClipOverride* pair = FindPair(original.GetInstanceID());
        // Takes the override as stored, even when it is null. With originals 10, 20 and a pair
        // from 20 to null, this list is 10, null while GetAnimationClips gives 10, 20.
        clips.push_back(pair != nullptr ? pair->m_OverrideClip : original);
    }
    return clips;
}

RuntimeAnimatorController::AnimationClipVector AnimatorOverrideController::GetAnimationClipsToRegister() const
{
    return GetOverrideClips();
}

OrvikStr AnimatorOverrideController::StringFromID(unsigned int id) const
{
    RuntimeAnimatorController* base = GetBaseController();
    return base != nullptr ? base->StringFromID(id) : OrvikStr();
}

const StateMachineBehaviourVector& AnimatorOverrideController::GetBehaviours() const
{
    RuntimeAnimatorController* base = GetBaseController();
    return base != nullptr ? base->GetBehaviours() : EmptyBehaviourList();
}

const StateMachineBehaviourVectorDescription* AnimatorOverrideController::GetStateMachineBehaviourVectorDescription() const
{
    RuntimeAnimatorController* base = GetBaseController();
    return base != nullptr ? base->GetStateMachineBehaviourVectorDescription() : nullptr;
}

bool AnimatorOverrideController::HasMultiThreadedStateMachine() const
{
    RuntimeAnimatorController* base = GetBaseController();
    return base != nullptr && base->HasMultiThreadedStateMachine();
}

gaitrix::animation::ControllerConstant* AnimatorOverrideController::BuildCustomController(const AnimationClip& clip,
                                                                                          gaitrix::memory::Allocator& allocator) const
{
    RuntimeAnimatorController* base = GetBaseController();
    return base != nullptr ? base->BuildCustomController(clip, allocator) : nullptr;
}

void AnimatorOverrideController::ClearAsset()
{
    OrvikEngine::Animation::DestroyAnimationSetBindings(m_AnimationSetBindings, m_Allocator);
    // Resetting the pointer is what makes GetAnimationSetBindings build again; left as it was, it
    // would hand out destroyed bindings.
    m_AnimationSetBindings = nullptr;
}

void AnimatorOverrideController::BuildAsset()
{
    // Clearing first means that a build which stops early leaves null and not bindings for an
    // earlier base.
    ClearAsset();
    RuntimeAnimatorController* base = GetBaseController();
    gaitrix::animation::ControllerConstant* asset = base != nullptr ? base->GetAsset() : nullptr;
    if (asset == nullptr)
    {
        m_Clips.clear_dealloc();
        return;
    }
    RegisterAnimationClips();
    m_AnimationSetBindings = OrvikEngine::Animation::CreateAnimationSetBindings(asset, GetAnimationClips(), m_Allocator);
}

void AnimatorOverrideController::SetAnimatorController(PPtr<RuntimeAnimatorController> controller)
{
    // Setting the same reference again changes nothing and sends no message.
    if (controller.GetInstanceID() == m_Controller.GetInstanceID())
        return;
    RuntimeAnimatorController* base = controller.GetInstanceID() != 0 ? dynamic_pptr_cast<RuntimeAnimatorController*>(controller) : nullptr;
    // Refusal comes before any member is touched, so the current base and its user link survive.
    if (base != nullptr && ReachesItself(base))
    {
        ErrorString(Format("The override controller '%s' cannot play '%s': it would play itself", GetName(), base->GetName()));
        return;
    }
    // The node leaves the old base's user list before it joins the new one, or changes to the old
    // base would keep arriving. A reference that does not resolve is still stored, but then no
    // link is made. The pairs stay in m_Clips; those whose original is not in the new base are
    // simply not matched.
    m_AnimatorControllerNode.Clear();
    m_Controller = controller;
    if (base != nullptr)
        base->GetObjectUsers().AddUser(m_AnimatorControllerNode);
    OnInvalidateAnimatorController();
}

AnimationClip* AnimatorOverrideController::FindOriginalByName(const std::string& name) const
{
    // Names need not be unique in the base: the first loaded clip with an exactly equal name is
    // taken, and later ones cannot be reached by name.
    for (const PPtr<AnimationClip>& original : GetOriginalClips())
    {
        AnimationClip* clip = LoadClip(original);
        if (HasName(clip, name))
            return clip;
    }
    return nullptr;
}

PPtr<AnimationClip> AnimatorOverrideController::GetClip(const std::string& name, bool returnEffectiveClip) const
{
    AnimationClip* original = FindOriginalByName(name);
    if (original == nullptr)
        return PPtr<AnimationClip>();
    const AnimationClipOverride* pair = FindPair(original->GetInstanceID());
    if (pair == nullptr)
        return PPtr<AnimationClip>(original);
    // For a pair with a null override, true gives the original and false gives the null reference.
    // An original without a pair is returned in both modes.
    return returnEffectiveClip ? pair->GetEffectiveClip() : pair->m_OverrideClip;
}

PPtr<AnimationClip> AnimatorOverrideController::GetClip(PPtr<AnimationClip> original, bool returnEffectiveClip) const
{
    AnimationClip* clip = LoadClip(original);
    // Goes through the name, so the argument need not be one of the base's clips; a different clip
    // with the same name finds the same original.
    return clip != nullptr ? GetClip(std::string(clip->GetName()), returnEffectiveClip) : PPtr<AnimationClip>();
}

PPtr<AnimationClip> AnimatorOverrideController::GetOriginalClip(const std::string& name) const
{
    return PPtr<AnimationClip>(FindOriginalByName(name));
}

void AnimatorOverrideController::SetClip(const std::string& name, PPtr<AnimationClip> overrideClip)
{
    AnimationClip* original = FindOriginalByName(name);
    if (original == nullptr)
        return;
    // The cast only removes the const added by FindPair; m_Clips belongs to this non-const object.
    // Updating the found pair in place keeps a second pair for the same original from being added.
    AnimationClipOverride* pair = const_cast<AnimationClipOverride*>(FindPair(original->GetInstanceID()));
    if (pair != nullptr)
        pair->m_OverrideClip = overrideClip;
    else
        m_Clips.push_back(AnimationClipOverride{PPtr<AnimationClip>(original), overrideClip});
    OnInvalidateAnimatorController();
}

void AnimatorOverrideController::SetClip(PPtr<AnimationClip> original, PPtr<AnimationClip> overrideClip)
{
    AnimationClip* clip = LoadClip(original);
    if (clip != nullptr)
        SetClip(std::string(clip->GetName()), overrideClip);
}

void AnimatorOverrideController::PerformOverrideClipListCleanup()
{
    dynamic_array<int> stale(kMemTempAlloc);
    for (const AnimationClipOverride& pair : m_Clips)
    {
        AnimationClip* original = pair.GetOriginal();
        // A pair is stale when either clip fails to load or the base no longer has a clip with the
        // original's name. IDs are gathered first and erased afterwards, so m_Clips is not changed
        // while it is being walked.
        if (original == nullptr || pair.GetOverride() == nullptr || FindOriginalByName(original->GetName()) == nullptr)
            stale.push_back(pair.m_OriginalClip.GetInstanceID());
    }
    for (int id : stale)
    {
        for (size_t i = 0; i < m_Clips.size(); ++i)
        {
            if (m_Clips[i].m_OriginalClip.GetInstanceID() == id)
            {
                m_Clips.erase(m_Clips.begin() + i);
                break;
            }
        }
    }
    if (!stale.empty())
        ClearAsset();
    NotifyObjectUsers(kDidModifyAnimatorController);
}

void AnimatorOverrideController::OnInvalidateAnimatorController()
{
    // The bindings are dropped before the message goes out, so a user that asks for them while
    // handling it gets rebuilt ones.
    ClearAsset();
    NotifyObjectUsers(kDidModifyAnimatorController);
}

void AnimatorOverrideController::AwakeFromLoad(AwakeFromLoadMode)
{
    // Loading writes m_Controller directly, so the link to the base is made here. Clearing the
    // node first lets this run again on an already linked object.
    m_AnimatorControllerNode.Clear();
    if (RuntimeAnimatorController* base = GetBaseController())
        base->GetObjectUsers().AddUser(m_AnimatorControllerNode);
    NotifyObjectUsers(kDidModifyAnimatorController);
}

void AnimatorOverrideController::MainThreadCleanup()
{
    m_AnimatorControllerNode.Clear();
    RuntimeAnimatorController::MainThreadCleanup();
}

template <class TransferFunction> void AnimatorOverrideController::Transfer(TransferFunction& transfer)
{
    // The base class's data comes first, and this order is part of the streamed layout. The
    // bindings and m_AnimationClips are left out because they are derived from these two fields.
    RuntimeAnimatorController::Transfer(transfer);
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_Clips, "m_Clips");
}

IMPLEMENT_OBJECT_SERIALIZE(AnimatorOverrideController)

Object* AnimatorOverrideController::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW_ALIGNED(AnimatorOverrideController, label, 16)(label, mode);
}

void AnimatorOverrideController::RegisterClass()
{
    // The parent class has to be known before a class that names it as its parent; the test avoids
    // registering it twice.
    if (Object::ClassIDToRTTI(CLASS_RuntimeAnimatorController) == nullptr)
        RuntimeAnimatorController::RegisterClass();
    Object::RegisterClass(CLASS_AnimatorOverrideController, CLASS_RuntimeAnimatorController, "AnimatorOverrideController",
                          sizeof(AnimatorOverrideController), PRODUCE, false, false);
}

void AnimatorOverrideController::InitializeClass()
{
    // A changed base and a changed clip both outdate the bindings, so both messages share one
    // handler.
    Orvik::GameObject::RegisterMessageHandler(CLASS_AnimatorOverrideController, kDidModifyAnimatorController, OnBaseOrClipChanged, 0);
    Orvik::GameObject::RegisterMessageHandler(CLASS_AnimatorOverrideController, kDidModifyMotion, OnBaseOrClipChanged, 0);
}

void RegisterClass_AnimatorOverrideController()
{
    RegisterInitializeClassCallback(CLASS_AnimatorOverrideController, AnimatorOverrideController::RegisterClass,
                                    AnimatorOverrideController::InitializeClass, nullptr, AnimatorOverrideController::CleanupClass);
}
