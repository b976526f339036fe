/*
 * Holds the two link lists of a controller and the script-side parameter code.
 * RegisterAnimationClips makes the controller a user of its clips through one list, while
 * NotifyObjectUsers passes messages on to its own users through the other. Parameter setters reach
 * those users indirectly, by invalidating the owning AnimatorController when a value really
 * changes. The conversion functions at the end copy records to and from their managed forms
 * without any notification.
 */
#include "Runtime/Animation/RuntimeAnimatorController.h"

#include <cmath>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

RuntimeAnimatorController::RuntimeAnimatorController(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_ObjectUsers(this, kMemDynamicArray), m_AnimationClipLinks(this, kMemDynamicArray)
{
}

RuntimeAnimatorController::~RuntimeAnimatorController() {}

gaitrix::animation::ControllerConstant* RuntimeAnimatorController::BuildCustomController(const AnimationClip&,
                                                                                         gaitrix::memory::Allocator&) const
{
    // The default for kinds that build no such controller; callers must be ready for null.
    return nullptr;
}

void RuntimeAnimatorController::RegisterAnimationClips()
{
    // The concrete class supplies the list, so this can't run from this class's constructor, where
    // that override is not yet in place.
    AnimationClipVector clips = GetAnimationClipsToRegister();
    // Starting from an empty list keeps a repeated call from leaving links to clips that are no
    // longer listed.
    m_AnimationClipLinks.Clear();
    m_AnimationClipLinks.Reserve(clips.size());
    for (const PPtr<AnimationClip>& reference : clips)
    {
        // An unset slot is skipped before any attempt to resolve it.
        if (reference.GetInstanceID() == 0)
            continue;
        AnimationClip* clip = dynamic_pptr_cast<AnimationClip*>(reference);
        // A reference that does not resolve to a clip is passed over, and the remaining clips are
        // still linked.
        if (clip == nullptr)
            continue;
        // The clip gets the link list as its user, not m_ObjectUsers, so clip links can be cleared
        // without touching the animators and overrides.
        clip->AddObjectUser(m_AnimationClipLinks);
    }
}

void RuntimeAnimatorController::MainThreadCleanup()
{
    // Must come before the clears: once m_ObjectUsers is empty the message would reach no one.
    NotifyObjectUsers(kDidModifyAnimatorController);
    m_AnimationClipLinks.Clear();
    m_ObjectUsers.Clear();
    NamedObject::MainThreadCleanup();
}

void RuntimeAnimatorController::NotifyObjectUsers(const MessageIdentifier& message)
{
    m_ObjectUsers.SendMessage(message);
}

template <class TransferFunction> void RuntimeAnimatorController::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(RuntimeAnimatorController)

Object* RuntimeAnimatorController::PRODUCE(MemLabelId, ObjectCreationMode)
{
    // There is nothing to create, since the class has pure virtual methods.
    return nullptr;
}

void RuntimeAnimatorController::RegisterClass()
{
    // NamedObject is named as the base below, so it has to be known by then; the test keeps it
    // from being registered twice.
    if (Object::ClassIDToRTTI(CLASS_NamedObject) == nullptr)
        NamedObject::RegisterClass();
    Object::RegisterClass(CLASS_RuntimeAnimatorController, CLASS_NamedObject, "RuntimeAnimatorController",
                          sizeof(RuntimeAnimatorController), PRODUCE, true, false);
}

void RegisterClass_RuntimeAnimatorController()
{
    RegisterInitializeClassCallback(CLASS_RuntimeAnimatorController, RuntimeAnimatorController::RegisterClass, nullptr, nullptr,
                                    RuntimeAnimatorController::CleanupClass);
}

// Parameters ------------------------------------------------------------------------------

namespace
{
bool IsBoolType(int type)
{
    // Triggers share the bool default, so both types pass the bool accessors.
    return type == AnimatorControllerParameterTypeBool || type == AnimatorControllerParameterTypeTrigger;
}

const char* const kGetFloatError = "Can't get DefaultFloat for a Parameter that is not of type AnimatorControllerParameterTypeFloat";
const char* const kSetFloatError = "Can't set DefaultFloat for a Parameter that is not of type AnimatorControllerParameterTypeFloat";
const char* const kGetIntError = "Can't get DefaultInt for a Parameter that is not of type AnimatorControllerParameterTypeInt";
const char* const kSetIntError = "Can't set DefaultInt for a Parameter that is not of type AnimatorControllerParameterTypeInt";
const char* const kGetBoolError = "Can't get DefaultBool for a Parameter that is not of type AnimatorControllerParameterTypeBool or "
                                  "AnimatorControllerParameterTypeTrigger";
const char* const kSetBoolError = "Can't set DefaultBool for a Parameter that is not of type AnimatorControllerParameterTypeBool or "
                                  "AnimatorControllerParameterTypeTrigger";
} // namespace

AnimatorController* AnimatorControllerParameter::GetController() const
{
    // Resolved anew on each call, so the result is null when the reference is unset or is not an
    // AnimatorController.
    return dynamic_pptr_cast<AnimatorController*>(m_Controller);
}

void AnimatorControllerParameter::SetController(AnimatorController* controller)
{
    // Only the reference changes; neither the old nor the new controller is invalidated.
    m_Controller = PPtr<AnimatorController>(controller);
}

void AnimatorControllerParameter::Invalidate()
{
    // A parameter without a controller can still be edited; the change then simply notifies no
    // one.
    if (AnimatorController* controller = GetController())
        controller->OnInvalidateAnimatorController();
}

void AnimatorControllerParameter::SetName(const char* name)
{
    // Null counts as an empty name, so passing null to an unnamed parameter is no change.
    const char* text = name != nullptr ? name : "";
    if (m_Name == text)
        return;
    m_Name = text;
    Invalidate();
}

void AnimatorControllerParameter::SetType(AnimatorControllerParameterType type)
{
    // Setting the current type again must not invalidate the controller.
    if (m_Type == type)
        return;
    // The defaults are kept apart per kind and are not converted: a float default of 1.5 survives
    // a switch to int and back, while GetDefaultInt meanwhile returns the int field.
    m_Type = type;
    Invalidate();
}

float AnimatorControllerParameter::GetDefaultFloat() const
{
    // A wrong type is logged and gives 0, even if the float field still holds a value from an
    // earlier type.
    if (m_Type != AnimatorControllerParameterTypeFloat)
    {
        ErrorString(kGetFloatError);
        return 0.0f;
    }
    return m_DefaultFloat;
}

void AnimatorControllerParameter::SetDefaultFloat(float value)
{
    // Refused before the field is touched, so a wrong call neither changes the default nor
    // invalidates the controller.
    if (m_Type != AnimatorControllerParameterTypeFloat)
    {
        ErrorString(kSetFloatError);
        return;
    }
    // Compared as floats: a NaN is always a change.
    if (m_DefaultFloat == value)
        return;
    m_DefaultFloat = value;
    Invalidate();
}

int AnimatorControllerParameter::GetDefaultInt() const
{
    // Strict as well: a float parameter is not rounded to an int but logged and answered with 0.
    if (m_Type != AnimatorControllerParameterTypeInt)
    {
        ErrorString(kGetIntError);
        return 0;
    }
    return m_DefaultInt;
}

void AnimatorControllerParameter::SetDefaultInt(int value)
{
    if (m_Type != AnimatorControllerParameterTypeInt)
    {
        ErrorString(kSetIntError);
        return;
    }
    // An equal value returns early, which spares the controller an invalidation.
    if (m_DefaultInt == value)
        return;
    m_DefaultInt = value;
    Invalidate();
}

bool AnimatorControllerParameter::GetDefaultBool() const
{
    // False can therefore mean a stored false or a refused type; only the logged error tells them
    // apart.
    if (!IsBoolType(m_Type))
    {
        ErrorString(kGetBoolError);
        return false;
    }
    return m_DefaultBool;
}

void AnimatorControllerParameter::SetDefaultBool(bool value)
{
    if (!IsBoolType(m_Type))
    {
        ErrorString(kSetBoolError);
        return;
    }
    if (m_DefaultBool == value)
        return;
    // For a trigger this sets the same field as for a bool.
    m_DefaultBool = value;
    Invalidate();
}

void AnimatorControllerParameterToMono(const AnimatorControllerParameter& parameter, MonoAnimatorControllerParameter& mono)
{
    mono.name = MonoStringNewLength(parameter.m_Name.c_str(), static_cast<int>(parameter.m_Name.size()));
    // All three defaults are copied whatever the type, so the managed copy can switch type and
    // come back with nothing lost.
    mono.type = parameter.m_Type;
    mono.defaultFloat = parameter.m_DefaultFloat;
    mono.defaultInt = parameter.m_DefaultInt;
    mono.defaultBool = parameter.m_DefaultBool;
}

void AnimatorControllerParameterToCpp(const MonoAnimatorControllerParameter& mono, AnimatorControllerParameter& parameter)
{
    // The fields are written directly because the setters would refuse defaults of the other types
    // and invalidate once per change.
    parameter.m_Name = MonoStringToCpp(mono.name);
    // The number is stored as it comes, with no check that it is one of the four types.
    parameter.m_Type = mono.type;
    parameter.m_DefaultFloat = mono.defaultFloat;
    parameter.m_DefaultInt = mono.defaultInt;
    parameter.m_DefaultBool = mono.defaultBool;
}

void AnimatorClipInfoToMono(const AnimatorClipInfo& info, MonoAnimatorClipInfo& mono)
{
    mono.weight = info.weight;
    // Cleared first, so a record that is reused does not keep the identifier of an earlier clip.
    mono.clipInstanceID = 0;
    // Zero is tested first to skip the lookup for an unset clip.
    if (info.clipInstanceID != 0 && InstanceIDToObject(info.clipInstanceID) != nullptr)
        mono.clipInstanceID = info.clipInstanceID;
}
