// "OrvikEngine.AvatarBuilder", "OrvikEngine.Avatar" and
// "OrvikEngine.HumanTrait". Every call that takes an avatar raises the
// null-reference exception (empty message) for a null or destroyed one.
#include "Runtime/Export/AvatarBindings.h"

#include <string>
#include <vector>

#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The size is passed with the pointer, so the length comes from the converted string and not from
// a search for the first zero character.
OrvikStr ToOrvikStr(MonoString* text)
{
    const std::string converted = MonoStringToCpp(text);
    return OrvikStr(converted.c_str(), converted.size());
}

// Returned as a plain object because StoreReference and the array setter both take MonoObject*.
MonoObject* NewString(const OrvikStr& text)
{
    return reinterpret_cast<MonoObject*>(scripting_string_new(text.c_str(), static_cast<int>(text.size())));
}

// Writes one reference into a record. If the record lies inside a managed object, the collector
// has to hear about the store through its write barrier, or it could miss the new reference. A
// record on the native stack has no owner, and a plain write is enough.
void StoreReference(MonoObject* owner, void* slot, MonoObject* value)
{
    if (owner != nullptr)
        scripting_gc_wbarrier_set_field(owner, slot, value);
    else
        *static_cast<MonoObject**>(slot) = value;
}

// Replaces the list's contents with the converted elements. Clearing comes before the null test,
// so a reused list never keeps old entries when the script passes null. The records lie inline in
// the managed array, so sizeof(Mono) is the stride: with the 56-byte skeleton bone, element 2
// starts 112 bytes after element 0. A record that differs from the managed layout would shift
// every element after the first.
template <class Native, class Mono>
void ArrayFromMono(MonoArray* array, std::vector<Native>& natives, void (*convert)(const Mono&, Native&))
{
    natives.clear();
    if (array == nullptr)
        return;
    const int count = scripting_array_length_safe(array);
    natives.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        convert(*static_cast<const Mono*>(scripting_array_element_ptr(array, i, sizeof(Mono))), natives[static_cast<size_t>(i)]);
}

// The reverse of ArrayFromMono, but null and empty differ: an empty list gives a managed array of
// length 0, while null comes back only when the element class is missing or the allocation fails.
template <class Native, class Mono>
MonoArray* ArrayToMono(MonoClass* elementClass, const std::vector<Native>& natives, void (*convert)(const Native&, Mono&, MonoObject*))
{
    if (elementClass == nullptr)
        return nullptr;
    MonoArray* array = scripting_array_new(elementClass, sizeof(Mono), natives.size());
    if (array == nullptr)
        return nullptr;
    // The records are filled in place inside the new array, so the array itself is the owner
    // handed to the converter for its write barriers.
    for (size_t i = 0; i < natives.size(); ++i)
        convert(natives[i], *static_cast<Mono*>(scripting_array_element_ptr(array, static_cast<int>(i), sizeof(Mono))),
                reinterpret_cast<MonoObject*>(array));
    return array;
}

typedef ReadOnlyScriptingObjectOfType<Avatar> AvatarArg;
typedef ReadOnlyScriptingObjectOfType<Orvik::GameObject> GameObjectArg;

// Gives a reset avatar that is registered and has its instance id, but has not been awakened;
// BuildNewAvatar does that after the build. A caller that gives up on it must destroy it.
Avatar* NewAvatar()
{
    Avatar* avatar = ORVIK_NEW(Avatar, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    Object::AllocateAndAssignInstanceID(avatar);
    avatar->Reset();
    return avatar;
}

// Builds into a new avatar; a failed build logs its text and leaves the avatar
// without a constant. Null when the game object is null or destroyed (the
// caller raises).
Avatar* BuildNewAvatar(MonoObject* gameObjectWrapper, const HumanDescription& description, AvatarBuilder::Options options)
{
    Avatar* avatar = NewAvatar();
    Orvik::GameObject* gameObject = GameObjectArg(gameObjectWrapper).GetPtr();
    if (gameObject == nullptr)
    {
        // The avatar already has an instance id at this point, so it is destroyed here and not
        // simply dropped.
        DestroySingleObject(avatar);
        return nullptr;
    }
    const std::string error = AvatarBuilder::BuildAvatar(*avatar, *gameObject, false, description, options);
    // An error does not end the function: the avatar is awakened and returned either way, so the
    // script receives an object even from a failed build. Null therefore means only a missing game
    // object.
    if (!error.empty())
        ErrorString(error);
    avatar->AwakeFromLoad(kAwakeCreatedFromCode);
    return avatar;
}

// Without a managed description the build runs on a default-constructed one. Unlike the generic
// build, this one turns the skeleton filter on and leaves the root-motion bone name at its
// default.
MonoObject* AvatarBuilder_CUSTOM_INTERNAL_CALL_BuildHumanAvatar(MonoObject* gameObject, MonoHumanDescription* monoDescription)
{
    // The inner block limits the lifetime of the description. Its lists and strings are destroyed
    // before the raise below, so they are released however the raise leaves this function. Only
    // the raw avatar pointer crosses the block's end.
    Avatar* avatar = nullptr;
    {
        HumanDescription description;
        if (monoDescription != nullptr)
            HumanDescriptionFromMono(*monoDescription, description);
        AvatarBuilder::Options options;
        options.m_AvatarType = AvatarBuilder::kHumanoid;
        options.m_ReadLocalPose = false;
        options.m_UseSkeletonFilter = true;
        avatar = BuildNewAvatar(gameObject, description, options);
    }
    // The raise has to leave the function, since the wrapper is otherwise requested for a null
    // avatar.
    if (avatar == nullptr)
        Scripting::RaiseNullExceptionObject(gameObject);
    return Scripting::ScriptingWrapperFor(avatar);
}

// The root-motion bone name is the only part of the description a script supplies here; the human
// and skeleton lists keep their defaults. The block and the late raise serve the same purpose as
// in the human build.
MonoObject* AvatarBuilder_CUSTOM_BuildGenericAvatar(MonoObject* gameObject, MonoString* rootMotionTransformName)
{
    Avatar* avatar = nullptr;
    {
        HumanDescription description;
        description.m_RootMotionBoneName = ToOrvikStr(rootMotionTransformName);
        AvatarBuilder::Options options;
        options.m_AvatarType = AvatarBuilder::kGeneric;
        options.m_ReadLocalPose = false;
        options.m_UseSkeletonFilter = false;
        avatar = BuildNewAvatar(gameObject, description, options);
    }
    if (avatar == nullptr)
        Scripting::RaiseNullExceptionObject(gameObject);
    return Scripting::ScriptingWrapperFor(avatar);
}

bool Avatar_Get_Custom_PropIsValid(MonoObject* self)
{
    return AvatarArg(self)->IsValid();
}

bool Avatar_Get_Custom_PropIsHuman(MonoObject* self)
{
    Avatar& avatar = *AvatarArg(self);
    // Validity is asked first, so an avatar that is not valid answers false and IsHuman is not
    // called on it.
    return avatar.IsValid() && avatar.IsHuman();
}

void Avatar_CUSTOM_SetMuscleMinMax(MonoObject* self, int muscle, float min, float max)
{
    AvatarArg(self)->SetMuscleMinMax(muscle, min, max);
}

void Avatar_CUSTOM_SetParameter(MonoObject* self, int index, float value)
{
    AvatarArg(self)->SetParameter(index, value);
}

float Avatar_CUSTOM_GetAxisLength(MonoObject* self, int bone)
{
    return AvatarArg(self)->GetAxisLength(bone);
}

Quaternionf Avatar_CUSTOM_GetPreRotation(MonoObject* self, int bone)
{
    return AvatarArg(self)->GetPreRotation(bone);
}

Quaternionf Avatar_CUSTOM_GetPostRotation(MonoObject* self, int bone)
{
    return AvatarArg(self)->GetPostRotation(bone);
}

// Both rotations arrive by reference, so the managed declaration has to pass them by ref, while
// the result comes back by value.
Quaternionf Avatar_CUSTOM_INTERNAL_CALL_GetZYPostQ(MonoObject* self, int bone, const Quaternionf& parentRotation,
                                                   const Quaternionf& rotation)
{
    return AvatarArg(self)->GetZYPostQ(bone, parentRotation, rotation);
}

Quaternionf Avatar_CUSTOM_INTERNAL_CALL_GetZYRoll(MonoObject* self, int bone, const Vector3f& values)
{
    return AvatarArg(self)->GetZYRoll(bone, values);
}

Vector3f Avatar_CUSTOM_GetLimitSign(MonoObject* self, int bone)
{
    return AvatarArg(self)->GetLimitSign(bone);
}

// The managed index equals the native one: names[i] becomes element i, so a script can use a
// muscle or bone number directly as an index into the returned names. Every call builds a new
// array with new strings, so a script that changes its copy does not affect later callers.
MonoArray* NewNameArray(const std::vector<OrvikStr>& names)
{
    MonoArray* array = scripting_array_new(GetCommonScriptingClasses().string, sizeof(void*), names.size());
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < names.size(); ++i)
        Scripting::SetScriptingArrayObjectElementImpl(array, static_cast<int>(i), NewString(names[i]));
    return array;
}

// A compile-time constant, as is the bone count below, so neither needs an avatar.
int HumanTrait_Get_Custom_PropMuscleCount()
{
    return HumanTrait::kMuscleCount;
}

MonoArray* HumanTrait_Get_Custom_PropMuscleName()
{
    return NewNameArray(HumanTrait::GetMuscleName());
}

int HumanTrait_Get_Custom_PropBoneCount()
{
    return HumanTrait::kBoneCount;
}

MonoArray* HumanTrait_Get_Custom_PropBoneName()
{
    return NewNameArray(HumanTrait::GetBoneName());
}

int HumanTrait_CUSTOM_MuscleFromBone(int bone, int axis)
{
    return HumanTrait::MuscleFromBone(bone, axis);
}

int HumanTrait_CUSTOM_BoneFromMuscle(int muscle)
{
    return HumanTrait::BoneFromMuscle(muscle);
}

bool HumanTrait_CUSTOM_RequiredBone(int bone)
{
    return HumanTrait::RequiredBone(bone);
}

int HumanTrait_Get_Custom_PropRequiredBoneCount()
{
    return HumanTrait::RequiredBoneCount();
}

// The one HumanTrait call that needs an avatar; the wrapper is dereferenced before the native test
// runs, so a null avatar raises and does not answer false.
bool HumanTrait_CUSTOM_HasCollider(MonoObject* avatar, int bone)
{
    return HumanTrait::HasCollider(*AvatarArg(avatar), bone);
}

float HumanTrait_CUSTOM_GetMuscleDefaultMin(int muscle)
{
    return HumanTrait::GetMuscleDefaultMin(muscle);
}

float HumanTrait_CUSTOM_GetMuscleDefaultMax(int muscle)
{
    return HumanTrait::GetMuscleDefaultMax(muscle);
}

// Converts a function to the untyped pointer a table row holds. The signature is lost, so a
// mismatch with the managed declaration compiles without complaint and shows up only when a script
// makes the call.
#define ICALL(name) reinterpret_cast<const void*>(&name)
// Avatar and HumanTrait share this one table, which ExportAvatar registers in a single step; the
// AvatarBuilder calls have their own.
const Scripting::InternalCall kAvatarCalls[] = {
    {"OrvikEngine.Avatar::get_isValid", ICALL(Avatar_Get_Custom_PropIsValid)},
    {"OrvikEngine.Avatar::get_isHuman", ICALL(Avatar_Get_Custom_PropIsHuman)},
    {"OrvikEngine.Avatar::SetMuscleMinMax", ICALL(Avatar_CUSTOM_SetMuscleMinMax)},
    {"OrvikEngine.Avatar::SetParameter", ICALL(Avatar_CUSTOM_SetParameter)},
    {"OrvikEngine.Avatar::GetAxisLength", ICALL(Avatar_CUSTOM_GetAxisLength)},
    {"OrvikEngine.Avatar::GetPreRotation", ICALL(Avatar_CUSTOM_GetPreRotation)},
    {"OrvikEngine.Avatar::GetPostRotation", ICALL(Avatar_CUSTOM_GetPostRotation)},
    {"OrvikEngine.Avatar::INTERNAL_CALL_GetZYPostQ", ICALL(Avatar_CUSTOM_INTERNAL_CALL_GetZYPostQ)},
    {"OrvikEngine.Avatar::INTERNAL_CALL_GetZYRoll", ICALL(Avatar_CUSTOM_INTERNAL_CALL_GetZYRoll)},
    {"OrvikEngine.Avatar::GetLimitSign", ICALL(Avatar_CUSTOM_GetLimitSign)},
    {"OrvikEngine.HumanTrait::get_MuscleCount", ICALL(HumanTrait_Get_Custom_PropMuscleCount)},
    {"OrvikEngine.HumanTrait::get_MuscleName", ICALL(HumanTrait_Get_Custom_PropMuscleName)},
    {"OrvikEngine.HumanTrait::get_BoneCount", ICALL(HumanTrait_Get_Custom_PropBoneCount)},
    {"OrvikEngine.HumanTrait::get_BoneName", ICALL(HumanTrait_Get_Custom_PropBoneName)},
    {"OrvikEngine.HumanTrait::MuscleFromBone", ICALL(HumanTrait_CUSTOM_MuscleFromBone)},
    {"OrvikEngine.HumanTrait::BoneFromMuscle", ICALL(HumanTrait_CUSTOM_BoneFromMuscle)},
    {"OrvikEngine.HumanTrait::RequiredBone", ICALL(HumanTrait_CUSTOM_RequiredBone)},
    {"OrvikEngine.HumanTrait::get_RequiredBoneCount", ICALL(HumanTrait_Get_Custom_PropRequiredBoneCount)},
    {"OrvikEngine.HumanTrait::HasCollider", ICALL(HumanTrait_CUSTOM_HasCollider)},
    {"OrvikEngine.HumanTrait::GetMuscleDefaultMin", ICALL(HumanTrait_CUSTOM_GetMuscleDefaultMin)},
    {"OrvikEngine.HumanTrait::GetMuscleDefaultMax", ICALL(HumanTrait_CUSTOM_GetMuscleDefaultMax)},
};
// 10 Avatar rows plus 11 HumanTrait rows. Adding or removing a call means changing this number as
// well, which catches a row lost in an edit.
static_assert(std::size(kAvatarCalls) == 21, "the avatar's table has 21 calls");
} // namespace

// Two fields change their names on the way: the managed center is the native value, and the
// managed axis length is the native length.
void HumanLimitFromMono(const MonoHumanLimit& mono, SkeletonBoneLimit& limit)
{
    limit.m_Min = mono.m_Min;
    limit.m_Max = mono.m_Max;
    limit.m_Value = mono.m_Center;
    limit.m_Length = mono.m_AxisLength;
    // Only 1 counts as "use defaults": 1 gives not modified, while 0 and 2 both give modified.
    limit.m_Modified = mono.m_UseDefaultValues != 1;
}

// Mirrors HumanLimitFromMono, so both must change together. The flag is normalized: a 2 read from
// a script becomes modified and is written back as 0.
void HumanLimitToMono(const SkeletonBoneLimit& limit, MonoHumanLimit& mono)
{
    mono.m_Min = limit.m_Min;
    mono.m_Max = limit.m_Max;
    mono.m_Center = limit.m_Value;
    mono.m_AxisLength = limit.m_Length;
    mono.m_UseDefaultValues = limit.m_Modified ? 0 : 1;
}

void HumanBoneFromMono(const MonoHumanBone& mono, HumanBone& bone)
{
    bone.m_BoneName = ToOrvikStr(mono.m_BoneName);
    bone.m_HumanName = ToOrvikStr(mono.m_HumanName);
    HumanLimitFromMono(mono.m_Limit, bone.m_Limit);
}

// Only the two strings need `owner`; the limit holds plain numbers and is copied without a
// barrier.
void HumanBoneToMono(const HumanBone& bone, MonoHumanBone& mono, MonoObject* owner)
{
    StoreReference(owner, &mono.m_BoneName, NewString(bone.m_BoneName));
    StoreReference(owner, &mono.m_HumanName, NewString(bone.m_HumanName));
    HumanLimitToMono(bone.m_Limit, mono.m_Limit);
}

void SkeletonBoneFromMono(const MonoSkeletonBone& mono, SkeletonBone& bone)
{
    bone.m_Name = ToOrvikStr(mono.m_Name);
    bone.m_Position = mono.m_Position;
    bone.m_Rotation = mono.m_Rotation;
    bone.m_Scale = mono.m_Scale;
    // The flag has the same sense on both sides, unlike the human limit's, which is inverted. A 5
    // read here becomes true and goes back as 1.
    bone.m_TransformModified = mono.m_TransformModified != 0;
}

void SkeletonBoneToMono(const SkeletonBone& bone, MonoSkeletonBone& mono, MonoObject* owner)
{
    StoreReference(owner, &mono.m_Name, NewString(bone.m_Name));
    mono.m_Position = bone.m_Position;
    mono.m_Rotation = bone.m_Rotation;
    mono.m_Scale = bone.m_Scale;
    mono.m_TransformModified = bone.m_TransformModified ? 1 : 0;
}

// Both lists are replaced, never appended to, so the function can be run on a description that
// already holds bones. The seven floats are copied as they are, without clamping.
void HumanDescriptionFromMono(const MonoHumanDescription& mono, HumanDescription& description)
{
    ArrayFromMono<HumanBone, MonoHumanBone>(mono.m_Human, description.m_Human, &HumanBoneFromMono);
    ArrayFromMono<SkeletonBone, MonoSkeletonBone>(mono.m_Skeleton, description.m_Skeleton, &SkeletonBoneFromMono);
    description.m_ArmTwist = mono.m_ArmTwist;
    description.m_ForeArmTwist = mono.m_ForeArmTwist;
    description.m_UpperLegTwist = mono.m_UpperLegTwist;
    description.m_LegTwist = mono.m_LegTwist;
    description.m_ArmStretch = mono.m_ArmStretch;
    description.m_LegStretch = mono.m_LegStretch;
    description.m_FeetSpacing = mono.m_FeetSpacing;
}

// Ownership has two levels. The array references belong to `owner`, while the strings inside the
// elements belong to the new arrays. With a null owner the two array slots are written plainly,
// yet the strings still go through the barrier, because the arrays are managed objects in any
// case.
void HumanDescriptionToMono(const HumanDescription& description, MonoHumanDescription& mono, MonoObject* owner)
{
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    // ArrayToMono finishes before the store happens, so the record never refers to a half-filled
    // array. If the bone class is missing, the slot is set to null.
    StoreReference(owner, &mono.m_Skeleton,
                   reinterpret_cast<MonoObject*>(
                       ArrayToMono<SkeletonBone, MonoSkeletonBone>(classes.skeletonBone, description.m_Skeleton, &SkeletonBoneToMono)));
    StoreReference(
        owner, &mono.m_Human,
        reinterpret_cast<MonoObject*>(ArrayToMono<HumanBone, MonoHumanBone>(classes.humanBone, description.m_Human, &HumanBoneToMono)));
    mono.m_ArmTwist = description.m_ArmTwist;
    mono.m_ForeArmTwist = description.m_ForeArmTwist;
    mono.m_UpperLegTwist = description.m_UpperLegTwist;
    mono.m_LegTwist = description.m_LegTwist;
    mono.m_ArmStretch = description.m_ArmStretch;
    mono.m_LegStretch = description.m_LegStretch;
    mono.m_FeetSpacing = description.m_FeetSpacing;
}

// Registers only the two build calls; the avatar's own calls need ExportAvatar as well.
void ExportAvatarBuilderBindings()
{
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.AvatarBuilder::INTERNAL_CALL_BuildHumanAvatar", ICALL(AvatarBuilder_CUSTOM_INTERNAL_CALL_BuildHumanAvatar)},
        {"OrvikEngine.AvatarBuilder::BuildGenericAvatar", ICALL(AvatarBuilder_CUSTOM_BuildGenericAvatar)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}

void ExportAvatar()
{
    // The table is passed without a count and has no terminating row, so it has to be given as the
    // array itself, whose type carries the 21.
    Scripting::RegisterInternalCalls(kAvatarCalls);
}
#undef ICALL
