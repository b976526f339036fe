// Avatars and human descriptions as scripts exchange them: the records of
// the managed HumanDescription, HumanBone, HumanLimit and SkeletonBone, field
// for field as the managed runtime lays them out, and their conversions to
// and from the builder's description.
#pragma once

#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

// A limit's use-default-values is 1 exactly when the native limit is not
// modified; any other value read from a script marks it modified.
struct MonoHumanLimit
{
    Vector3f m_Min;
    Vector3f m_Max;
    Vector3f m_Center;
    float m_AxisLength;
    SInt32 m_UseDefaultValues;
};

struct MonoHumanBone
{
    MonoString* m_BoneName;
    MonoString* m_HumanName;
    MonoHumanLimit m_Limit;
};

// Transform-modified: any non-zero value read, 0 or 1 written.
struct MonoSkeletonBone
{
    MonoString* m_Name;
    Vector3f m_Position;
    Quaternionf m_Rotation;
    Vector3f m_Scale;
    SInt32 m_TransformModified;
};

struct MonoHumanDescription
{
    MonoArray* m_Human;    // HumanBone[]
    MonoArray* m_Skeleton; // SkeletonBone[]
    float m_ArmTwist;
    float m_ForeArmTwist;
    float m_UpperLegTwist;
    float m_LegTwist;
    float m_ArmStretch;
    float m_LegStretch;
    float m_FeetSpacing;
};

static_assert(sizeof(MonoHumanLimit) == 44, "the managed HumanLimit is 44 bytes");
static_assert(sizeof(MonoHumanBone) == 64, "the managed HumanBone is 64 bytes");
static_assert(sizeof(MonoSkeletonBone) == 56, "the managed SkeletonBone is 56 bytes");

void HumanLimitFromMono(const MonoHumanLimit& mono, SkeletonBoneLimit& limit);
void HumanLimitToMono(const SkeletonBoneLimit& limit, MonoHumanLimit& mono);
void HumanBoneFromMono(const MonoHumanBone& mono, HumanBone& bone);
void SkeletonBoneFromMono(const MonoSkeletonBone& mono, SkeletonBone& bone);
// The record's string references are stored through the collector's write
// barrier of `owner`, the managed object that holds the record (null for a
// record on the native stack).
void HumanBoneToMono(const HumanBone& bone, MonoHumanBone& mono, MonoObject* owner);
void SkeletonBoneToMono(const SkeletonBone& bone, MonoSkeletonBone& mono, MonoObject* owner);

// A null array gives an empty list; the root-motion name is not part of the
// managed record and is left as it was.
void HumanDescriptionFromMono(const MonoHumanDescription& mono, HumanDescription& description);
// New managed arrays of the two lists; `owner` as above.
void HumanDescriptionToMono(const HumanDescription& description, MonoHumanDescription& mono, MonoObject* owner);

// The internal calls of "OrvikEngine.AvatarBuilder", then of
// "OrvikEngine.Avatar" and "OrvikEngine.HumanTrait".
void ExportAvatarBuilderBindings();
void ExportAvatar();
