// Builds an avatar constant from a transform hierarchy and a human
// description, and stores it in an Avatar: a humanoid (every required body
// bone named, the hips below a listed parent) or a generic rig that may name
// a root-motion transform. Failures are texts returned to the caller, and
// leave the avatar as it was. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class Avatar;
class Transform;
namespace Orvik
{
class GameObject;
}
namespace gaitrix
{
namespace animation
{
struct AvatarConstant;
}
namespace skeleton
{
struct SkeletonPose;
}
} // namespace gaitrix

// Degrees for the minimum and maximum; only a modified limit is applied.
struct SkeletonBoneLimit
{
    Vector3f m_Min = Vector3f(0, 0, 0);
    Vector3f m_Max = Vector3f(0, 0, 0);
    Vector3f m_Value = Vector3f(0, 0, 0);
    float m_Length = 0.0f;
    bool m_Modified = false;
};

struct HumanBone
{
    OrvikStr m_BoneName;  // the transform's name
    OrvikStr m_HumanName; // one of HumanTrait's bone names
    SkeletonBoneLimit m_Limit;

    HumanBone() {}
    explicit HumanBone(const OrvikStr& humanName) : m_HumanName(humanName) {}
};

struct SkeletonBone
{
    OrvikStr m_Name;
    Vector3f m_Position = Vector3f(0, 0, 0);
    Quaternionf m_Rotation = Quaternionf(0, 0, 0, 1);
    Vector3f m_Scale = Vector3f(1, 1, 1);
    bool m_TransformModified = false;
};

struct HumanDescription
{
    std::vector<HumanBone> m_Human;
    std::vector<SkeletonBone> m_Skeleton;
    float m_ArmTwist = 0.0f;
    float m_ForeArmTwist = 0.0f;
    float m_UpperLegTwist = 0.0f;
    float m_LegTwist = 0.0f;
    float m_ArmStretch = 0.0f;
    float m_LegStretch = 0.0f;
    float m_FeetSpacing = 0.0f;
    OrvikStr m_RootMotionBoneName;
};

namespace AvatarBuilder
{
enum AvatarType
{
    kGeneric = 2,
    kHumanoid = 3,
};

struct NamedTransform
{
    OrvikStr m_Name;
    OrvikStr m_Path; // from the root of its hierarchy
    Transform* m_Transform = nullptr;
};
typedef std::vector<NamedTransform> NamedTransforms;

struct Options
{
    AvatarType m_AvatarType = kGeneric;
    bool m_ReadLocalPose = false;
    bool m_UseSkeletonFilter = false;
};

// "" on success; otherwise "AvatarBuilder '<game object>': <why>".
std::string BuildAvatar(Avatar& avatar, Orvik::GameObject& gameObject, bool doOptimizeTransformHierarchy,
                        const HumanDescription& description, Options options = Options());
std::string GenerateAvatarMap(Orvik::GameObject& gameObject, NamedTransforms& transforms, const HumanDescription& description,
                              bool doOptimizeTransformHierarchy, AvatarType type, bool useSkeletonFilter);

// The transform and its descendants, parents first, children in order,
// kept when the filter is empty or names them.
void GetAllChildren(Transform& transform, NamedTransforms& transforms, const std::vector<OrvikStr>& filter);
// The transform's ancestors from the root down, then the transform itself
// when asked, under the same filter rule.
void GetAllParent(Transform& transform, NamedTransforms& transforms, const std::vector<OrvikStr>& filter, bool includeSelf);
Transform* GetHipsNode(const HumanDescription& description, const NamedTransforms& transforms);
Transform* GetRootMotionNode(const HumanDescription& description, const NamedTransforms& transforms);
Transform* GetTransform(int humanBone, const HumanDescription& description, const NamedTransforms& transforms,
                        const std::vector<OrvikStr>& boneNames);

bool IsValidHumanDescription(const HumanDescription& description, std::string& error);
bool IsValidHuman(const HumanDescription& description, const NamedTransforms& transforms, std::string& error);
// One pass; true when a leaf that is no human bone was removed.
bool RemoveAllNoneHumanLeaf(NamedTransforms& transforms, const HumanDescription& description);
// True when every human node of the listed transforms' local pose lies
// within 1 mm (relative to the human scale) of the stored reference pose;
// each node further away appends a line to the error text.
bool TPoseMatch(const gaitrix::animation::AvatarConstant& avatar, const NamedTransforms& transforms, std::string& error);
void ReadFromLocalTransformToSkeletonPose(gaitrix::skeleton::SkeletonPose& pose, const NamedTransforms& transforms);
} // namespace AvatarBuilder

// The first entry of the range named `name`, or -1.
int GetIndexFromBoneName(AvatarBuilder::NamedTransforms::const_iterator begin, AvatarBuilder::NamedTransforms::const_iterator end,
                         const OrvikStr& name);
