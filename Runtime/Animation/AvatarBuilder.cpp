/*
 * Builds an avatar from a game object's transform hierarchy and a description that maps human
 * bones to transform names. BuildAvatar drives it: GenerateAvatarMap validates the input and lists
 * the transforms, and a transform's place in that list then serves as its node number in the
 * skeleton and the poses. A humanoid gets a second, smaller skeleton with axes, hands and limits,
 * while other types may get a root motion chain. The pieces live in a temporary allocator until
 * Avatar::SetAsset copies them. Errors come back as text, and an empty string means success.
 */
#include "Runtime/Animation/AvatarBuilder.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/GaitrixUtility.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/gaitrix/animation/Controller.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/gaitrix/human/Hand.h"
#include "Runtime/gaitrix/human/Human.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"

using gaitrix::skeleton::Skeleton;
using gaitrix::skeleton::SkeletonPose;

namespace AvatarBuilder
{
namespace
{
const size_t kBuilderBlockSize = 30720;
// The description gives limits in degrees, while the axes hold radians.
const float kDegreesToRadians = 0.017453292f;

// An empty filter keeps every name, so a description without skeleton bones lists the whole
// hierarchy.
bool FilterKeeps(const std::vector<OrvikStr>& filter, const char* name)
{
    return filter.empty() || std::find(filter.begin(), filter.end(), OrvikStr(name)) != filter.end();
}

// Lists a transform before its children, so a parent always has a lower index than its
// descendants; BuildHumanSkeleton depends on that. A transform the filter rejects is still
// descended into, and its children keep their full path through it.
void GetAllChildren(Transform& transform, NamedTransforms& transforms, const std::vector<OrvikStr>& filter, const OrvikStr& path)
{
    if (FilterKeeps(filter, transform.GetName()))
    {
        NamedTransform entry;
        entry.m_Name = transform.GetName();
        entry.m_Path = path;
        entry.m_Transform = &transform;
        transforms.push_back(entry);
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        Transform& child = transform.GetChild(i);
        // Each child starts from a fresh copy of the parent's path, otherwise a sibling's name
        // would stay in it.
        OrvikStr childPath = path;
        AppendTransformPath(childPath, child.GetName());
        GetAllChildren(child, transforms, filter, childPath);
    }
}

// Returns the first entry with that human name, even one whose transform name is empty, so callers
// that need a transform must look at m_BoneName too. The pointer is into the description.
const HumanBone* FindHumanBone(const HumanDescription& description, const OrvikStr& humanName)
{
    for (const HumanBone& bone : description.m_Human)
    {
        if (bone.m_HumanName == humanName)
            return &bone;
    }
    return nullptr;
}

// When several listed transforms share a name, the first in list order is taken.
Transform* FindTransformNamed(const NamedTransforms& transforms, const OrvikStr& name)
{
    const int index = GetIndexFromBoneName(transforms.begin(), transforms.end(), name);
    return index >= 0 ? transforms[index].m_Transform : nullptr;
}

// Compares pointers rather than names, so equal names cannot be confused. A null transform, such
// as the parent of a topmost one, or one the filter left out gives -1.
int FindTransformIndex(const NamedTransforms& transforms, const Transform* transform)
{
    for (size_t i = 0; i < transforms.size(); ++i)
    {
        if (transforms[i].m_Transform == transform)
            return static_cast<int>(i);
    }
    return -1;
}

math::xform LocalX(const Transform& transform)
{
    const Vector3f& t = transform.GetLocalPosition();
    const Quaternionf& q = transform.GetLocalRotation();
    const Vector3f& s = transform.GetLocalScale();
    math::xform x;
    x.t = math::float4(t.x, t.y, t.z, 0.0f);
    x.q = math::float4(q.x, q.y, q.z, q.w);
    x.s = math::float4(s.x, s.y, s.z, 1.0f);
    return x;
}

// Uses the same lane layout as LocalX, because BuildAvatar mixes values of both in one T-pose.
math::xform BoneX(const SkeletonBone& bone)
{
    math::xform x;
    x.t = math::float4(bone.m_Position.x, bone.m_Position.y, bone.m_Position.z, 0.0f);
    x.q = math::float4(bone.m_Rotation.x, bone.m_Rotation.y, bone.m_Rotation.z, bone.m_Rotation.w);
    x.s = math::float4(bone.m_Scale.x, bone.m_Scale.y, bone.m_Scale.z, 1.0f);
    return x;
}

// The transforms mapped to one part's bones: per bone, every listed
// transform with the bone's transform name.
struct PartMap
{
    std::vector<std::vector<int>> bones; // list indices per bone

    // Resolves count human bones starting at first; entry 2 of the left hand is human bone
    // kLeftHandBoneStart + 2. A bone that is not described, or described without a transform name,
    // keeps an empty list. Where names repeat, all matches are stored, but BuildHuman takes entry
    // 0 as the bone's node.
    void Build(const HumanDescription& description, const NamedTransforms& transforms, int first, int count)
    {
        const std::vector<OrvikStr> names = HumanTrait::GetBoneName();
        bones.assign(static_cast<size_t>(count), std::vector<int>());
        for (int bone = 0; bone < count; ++bone)
        {
            const HumanBone* human = FindHumanBone(description, names[static_cast<size_t>(first + bone)]);
            if (human == nullptr || human->m_BoneName.empty())
                continue;
            for (size_t i = 0; i < transforms.size(); ++i)
            {
                if (transforms[i].m_Name == human->m_BoneName)
                    bones[static_cast<size_t>(bone)].push_back(static_cast<int>(i));
            }
        }
    }
    // Decides whether a hand is created at all: a single mapped finger bone is enough.
    bool Any() const
    {
        for (const std::vector<int>& mapped : bones)
        {
            if (!mapped.empty())
                return true;
        }
        return false;
    }
};
} // namespace

// Paths are counted from the hierarchy's root, not from the given transform, so a nested start
// keeps its ancestors in every path. Entries are appended to whatever the list already holds.
void GetAllChildren(Transform& transform, NamedTransforms& transforms, const std::vector<OrvikStr>& filter)
{
    const Transform& root = transform.GetRoot();
    const std::string path = CalculateTransformPath(transform, &root);
    GetAllChildren(transform, transforms, filter, OrvikStr(path.c_str()));
}

void GetAllParent(Transform& transform, NamedTransforms& transforms, const std::vector<OrvikStr>& filter, bool includeSelf)
{
    std::vector<Transform*> chain;
    for (Transform* parent = transform.GetParent(); parent != nullptr; parent = parent->GetParent())
        chain.push_back(parent);
    // The climb collects the nearest parent first; reversing gives the same parent-before-child
    // order as GetAllChildren, with the transform itself last.
    std::reverse(chain.begin(), chain.end());
    if (includeSelf)
        chain.push_back(&transform);
    const Transform& root = transform.GetRoot();
    for (Transform* link : chain)
    {
        if (!FilterKeeps(filter, link->GetName()))
            continue;
        NamedTransform entry;
        entry.m_Name = link->GetName();
        entry.m_Path = CalculateTransformPath(*link, &root).c_str();
        entry.m_Transform = link;
        transforms.push_back(entry);
    }
}

// Human bone 0 is the hips.
Transform* GetHipsNode(const HumanDescription& description, const NamedTransforms& transforms)
{
    return GetTransform(0, description, transforms, HumanTrait::GetBoneName());
}

Transform* GetRootMotionNode(const HumanDescription& description, const NamedTransforms& transforms)
{
    return FindTransformNamed(transforms, description.m_RootMotionBoneName);
}

// Goes from bone index to human name, then to the described transform name and the listed
// transform; a miss at any step gives null. The names are passed in so that a loop over the bones
// fetches them once.
Transform* GetTransform(int humanBone, const HumanDescription& description, const NamedTransforms& transforms,
                        const std::vector<OrvikStr>& boneNames)
{
    if (humanBone < 0 || static_cast<size_t>(humanBone) >= boneNames.size())
        return nullptr;
    const HumanBone* bone = FindHumanBone(description, boneNames[static_cast<size_t>(humanBone)]);
    return bone != nullptr ? FindTransformNamed(transforms, bone->m_BoneName) : nullptr;
}

// Looks at the description alone, before any transform is listed: required bones must be present,
// then human names and transform names must be unique. It stops at the first failure and writes
// error only then.
bool IsValidHumanDescription(const HumanDescription& description, std::string& error)
{
    for (int bone = 0; bone < HumanTrait::Body::GetBoneCount(); ++bone)
    {
        if (HumanTrait::RequiredBone(bone) && FindHumanBone(description, HumanTrait::Body::GetBoneName(bone)) == nullptr)
        {
            error = Format("Required human bone '%s' not found", HumanTrait::Body::GetBoneName(bone).c_str());
            return false;
        }
    }
    const std::vector<HumanBone>& bones = description.m_Human;
    for (size_t j = 0; j < bones.size(); ++j)
    {
        if (bones[j].m_BoneName.empty())
            continue;
        for (size_t k = j + 1; k < bones.size(); ++k)
        {
            if (bones[k].m_HumanName == bones[j].m_HumanName)
            {
                error = Format("Found duplicate human bone '%s' with transform '%s' and '%s'", bones[j].m_HumanName.c_str(),
                               bones[k].m_BoneName.c_str(), bones[j].m_BoneName.c_str());
                return false;
            }
        }
    }
    for (size_t l = 0; l < bones.size(); ++l)
    {
        // Several human bones may be left without a transform; their empty names would otherwise
        // count as duplicates of each other.
        if (bones[l].m_BoneName.empty())
            continue;
        for (size_t k = l + 1; k < bones.size(); ++k)
        {
            if (bones[k].m_BoneName == bones[l].m_BoneName)
            {
                error = Format("Found duplicate transform '%s' for human bone '%s' and '%s'", bones[l].m_BoneName.c_str(),
                               bones[k].m_HumanName.c_str(), bones[l].m_HumanName.c_str());
                return false;
            }
        }
    }
    return true;
}

// Checks the description against the listed transforms. GenerateAvatarMap passes the filtered
// list, so a required bone that exists in the hierarchy but was filtered out fails here.
bool IsValidHuman(const HumanDescription& description, const NamedTransforms& transforms, std::string& error)
{
    for (int bone = 0; bone < HumanTrait::Body::GetBoneCount(); ++bone)
    {
        if (!HumanTrait::RequiredBone(bone))
            continue;
        const OrvikStr name = HumanTrait::Body::GetBoneName(bone);
        const HumanBone* human = FindHumanBone(description, name);
        if (human == nullptr)
        {
            error = Format("Required human bone '%s' not found", name.c_str());
            return false;
        }
        if (FindTransformNamed(transforms, human->m_BoneName) == nullptr)
        {
            error = Format("Transform '%s' for human bone '%s' not found", human->m_BoneName.c_str(), name.c_str());
            return false;
        }
    }
    Transform* hips = GetHipsNode(description, transforms);
    if (hips == nullptr)
        return true;
    // BuildHumanSkeleton puts a root node in place of the hips' parent and takes its ID from the
    // skeleton, so the parent must both exist and be listed.
    Transform* parent = hips->GetParent();
    if (parent == nullptr)
    {
        error = Format("Hips bone '%s' must have a parent", hips->GetName());
        return false;
    }
    if (FindTransformIndex(transforms, parent) < 0)
    {
        error = Format("Hips bone parent '%s' must be included in the HumanDescription Skeleton", parent->GetName());
        return false;
    }
    const std::vector<OrvikStr> names = HumanTrait::GetBoneName();
    for (int bone = 0; bone < HumanTrait::kBoneCount; ++bone)
    {
        Transform* transform = GetTransform(bone, description, transforms, names);
        if (transform == nullptr)
            continue;
        // Optional bones may be unmapped, so the climb passes over them to the nearest required
        // one. If a bone's parent is optional and its grandparent required, the grandparent is
        // what the bone is tested against.
        int ancestor = HumanTrait::GetParent(bone);
        while (ancestor != -1 && !HumanTrait::RequiredBone(ancestor))
            ancestor = HumanTrait::GetParent(ancestor);
        if (ancestor == -1)
            continue;
        Transform* above = GetTransform(ancestor, description, transforms, names);
        // The bone need not be a direct child: other transforms may lie between it and the
        // required one above.
        if (above != nullptr && !IsChildOrSameTransform(*transform, *above))
        {
            error = Format("Transform '%s' is not an ancestor of '%s'", above->GetName(), transform->GetName());
            return false;
        }
    }
    return true;
}

// One pass removes listed transforms that have no listed child and no human bone. A parent comes
// before its children, so it is still kept when its last child goes. For a chain A, B, C without
// human bones the first call removes C, the second B, the third A, and the fourth returns false.
// Repeat until false to prune fully.
bool RemoveAllNoneHumanLeaf(NamedTransforms& transforms, const HumanDescription& description)
{
    bool removed = false;
    for (size_t i = 0; i < transforms.size();)
    {
        Transform& transform = *transforms[i].m_Transform;
        bool leaf = true;
        // Children are looked up by name, so a child also counts as listed when another entry has
        // its name.
        for (int c = 0; c < transform.GetChildrenCount() && leaf; ++c)
            leaf = GetIndexFromBoneName(transforms.begin(), transforms.end(), OrvikStr(transform.GetChild(c).GetName())) < 0;
        bool human = false;
        for (const HumanBone& bone : description.m_Human)
            human = human || bone.m_BoneName == transforms[i].m_Name;
        if (leaf && !human)
        {
            transforms.erase(transforms.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
            // The erase moved the next entry to index i, so i must not advance.
            continue;
        }
        ++i;
    }
    return removed;
}

// Entry i goes to node i, so the list must be in the order the skeleton was built from. The
// shorter of the two sets the end.
void ReadFromLocalTransformToSkeletonPose(SkeletonPose& pose, const NamedTransforms& transforms)
{
    for (size_t i = 0; i < transforms.size() && i < pose.m_Count; ++i)
        pose.m_X[i] = LocalX(*transforms[i].m_Transform);
}

// Compares the transforms' present local positions with the avatar's stored human pose; rotations
// and scales are not compared. The list must be in avatar skeleton order. An avatar without a
// human matches trivially.
bool TPoseMatch(const gaitrix::animation::AvatarConstant& avatar, const NamedTransforms& transforms, std::string& error)
{
    if (!gaitrix::animation::AvatarHasHuman(avatar))
        return true;
    const gaitrix::human::Human& human = *avatar.m_Human;
    const Skeleton& humanSkeleton = *human.m_Skeleton;
    const Skeleton& avatarSkeleton = *avatar.m_AvatarSkeleton;
    gaitrix::memory::GaitrixAllocator allocator(kMemTempAlloc);
    SkeletonPose* avatarPose = gaitrix::skeleton::CreateSkeletonPose(avatarSkeleton, allocator);
    SkeletonPose* humanPose = gaitrix::skeleton::CreateSkeletonPose(humanSkeleton, allocator);
    bool match = true;
    if (avatarPose != nullptr && humanPose != nullptr)
    {
        ReadFromLocalTransformToSkeletonPose(*avatarPose, transforms);
        // Brings the pose from avatar nodes to human nodes, so that both poses below can be
        // compared node by node.
        gaitrix::skeleton::SkeletonPoseCopy(avatarSkeleton, *avatarPose, humanSkeleton, *humanPose);
        // Nodes before that of human bone 1 are not compared; when that bone is unmapped the loop
        // starts at node 0.
        const SInt32 first = std::max(human.m_HumanBoneIndex[1], 0);
        for (UInt32 node = static_cast<UInt32>(first); node < humanSkeleton.m_Count; ++node)
        {
            const math::float4 d = human.m_SkeletonPose->m_X[node].t - humanPose->m_X[node].t;
            const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            // Dividing by the human's scale makes the tolerance relative to its size. An offset of
            // 0.003 is 3 mm at scale 1 and 1.5 mm at scale 2; both exceed the limit of 1 mm.
            const float millimetres = distance / human.m_Scale * 1000.0f;
            if (millimetres > 1.0f)
            {
                // The way back from human node to avatar node to list entry serves only the
                // message; a node without a mapping is reported with an empty name.
                const SInt32 avatarNode = node < avatar.m_HumanSkeletonIndexCount ? avatar.m_HumanSkeletonIndexArray[node] : -1;
                const char* name = avatarNode >= 0 && static_cast<size_t>(avatarNode) < transforms.size()
                                       ? transforms[static_cast<size_t>(avatarNode)].m_Name.c_str()
                                       : "";
                // Each mismatch adds a line, so the caller sees all the nodes that are off and not
                // just the first.
                error += Format("'%s' : position error = %f mm\n", name, millimetres);
                match = false;
            }
        }
    }
    gaitrix::skeleton::DestroySkeletonPose(avatarPose, allocator);
    gaitrix::skeleton::DestroySkeletonPose(humanPose, allocator);
    return match;
}

// Lists the hierarchy twice: unfiltered, to tell whether the hips or the root motion transform
// exist at all, then filtered into transforms, which becomes the skeleton. The list is appended
// to, so the caller should pass an empty one. The description is checked before the hierarchy is
// walked.
std::string GenerateAvatarMap(Orvik::GameObject& gameObject, NamedTransforms& transforms, const HumanDescription& description, bool,
                              AvatarType type, bool useSkeletonFilter)
{
    std::string error;
    if (type == kHumanoid && !IsValidHumanDescription(description, error))
        return error;
    Transform& root = gameObject.GetTransform();
    NamedTransforms all;
    GetAllChildren(root, all, std::vector<OrvikStr>());
    if (type == kHumanoid)
    {
        if (GetHipsNode(description, all) == nullptr)
        {
            const HumanBone* hips = FindHumanBone(description, HumanTrait::Body::GetBoneName(0));
            return Format("Transform '%s' for human bone '%s' not found", hips != nullptr ? hips->m_BoneName.c_str() : "",
                          HumanTrait::Body::GetBoneName(0).c_str());
        }
    }
    else if (type == kGeneric && !description.m_RootMotionBoneName.empty() && GetRootMotionNode(description, all) == nullptr)
        return Format("Cannot find root motion transform '%s'", description.m_RootMotionBoneName.c_str());
    std::vector<OrvikStr> filter;
    if (useSkeletonFilter)
    {
        for (const SkeletonBone& bone : description.m_Skeleton)
            filter.push_back(bone.m_Name);
    }
    GetAllChildren(root, transforms, filter);
    // Validation uses the filtered list, because the skeleton is built from it.
    if (type == kHumanoid && !IsValidHuman(description, transforms, error))
        return error;
    return std::string();
}

namespace
{
// The human's skeleton: every mapped bone and the transforms from it up to
// the hips, under a root that stands for the hips' parent, each mapped bone
// with its axes. Null when memory ran out.
Skeleton* BuildHumanSkeleton(const Skeleton* skeleton, UInt32 count, const PartMap& body, const PartMap& left, const PartMap& right,
                             UInt32& mappedCount, gaitrix::memory::ChainedAllocator& allocator)
{
    // A mapped transform belongs to a human bone and gets axes; a marked one becomes a node, which
    // includes the unmapped transforms in between.
    std::vector<bool> mapped(count, false), marked(count, false);
    for (const PartMap* part : {&body, &left, &right})
    {
        for (const std::vector<int>& indices : part->bones)
        {
            for (int index : indices)
                mapped[static_cast<size_t>(index)] = true;
        }
    }
    const int hips = body.bones[0].empty() ? -1 : body.bones[0][0];
    for (UInt32 i = 0; i < count; ++i)
    {
        if (!mapped[i])
            continue;
        // Climbs to the hips and marks them too, so no link between a bone and the hips is missing
        // from the human skeleton.
        for (int at = static_cast<int>(i); at >= 0; at = skeleton->m_Node[at].m_ParentId)
        {
            marked[static_cast<size_t>(at)] = true;
            if (at == hips)
                break;
        }
    }
    // With hips, spine and chest mapped and one unmapped transform between spine and chest, four
    // are marked and three mapped; the skeleton then gets five nodes, counting the root, and three
    // axes.
    UInt32 markedCount = 0;
    mappedCount = 0;
    for (UInt32 i = 0; i < count; ++i)
    {
        markedCount += marked[i] ? 1 : 0;
        mappedCount += mapped[i] ? 1 : 0;
    }
    Skeleton* humanSkeleton = gaitrix::skeleton::CreateSkeleton(markedCount + 1, mappedCount, allocator);
    if (humanSkeleton == nullptr)
        return nullptr;
    const int hipsParent = skeleton->m_Node[hips].m_ParentId;
    // The root takes the ID of the hips' parent, so the parent lookup below finds node 0 for the
    // hips.
    humanSkeleton->m_ID[0] = hipsParent >= 0 ? skeleton->m_ID[hipsParent] : 0;
    humanSkeleton->m_Node[0].m_ParentId = -1;
    humanSkeleton->m_Node[0].m_AxesId = -1;
    UInt32 node = 1;
    SInt32 axes = 0;
    for (UInt32 i = 0; i < count; ++i)
    {
        if (!marked[i])
            continue;
        humanSkeleton->m_ID[node] = skeleton->m_ID[i];
        const int parent = skeleton->m_Node[i].m_ParentId;
        // The parent is searched by ID in the nodes written so far. This works because the list
        // has parents before children.
        humanSkeleton->m_Node[node].m_ParentId =
            parent >= 0 ? gaitrix::skeleton::SkeletonFindNode(*humanSkeleton, skeleton->m_ID[parent]) : -1;
        // Axes are numbered in list order from 0 to mappedCount - 1; nodes that only connect bones
        // have none.
        humanSkeleton->m_Node[node].m_AxesId = mapped[i] ? axes++ : -1;
        ++node;
    }
    return humanSkeleton;
}

// The described limits of the human's bones, in radians.
void SetHumanBoneLimits(gaitrix::human::Human* human, Skeleton* humanSkeleton, const HumanDescription& description)
{
    const std::vector<OrvikStr> names = HumanTrait::GetBoneName();
    for (int bone = 0; bone < HumanTrait::kBoneCount; ++bone)
    {
        const HumanBone* described = FindHumanBone(description, names[static_cast<size_t>(bone)]);
        // Only limits marked as modified are written; the others keep what the axis setup gave
        // them.
        if (described == nullptr || !described->m_Limit.m_Modified)
            continue;
        SInt32 humanIndex = -1;
        // Body and hands have separate index tables, and a hand's table starts at 0: human bone
        // kRightHandBoneStart + 4 is entry 4 of the right hand. Without that hand the index stays
        // -1 and the bone is skipped.
        if (bone < HumanTrait::kBodyBoneCount)
            humanIndex = human->m_HumanBoneIndex[bone];
        else if (bone < HumanTrait::kRightHandBoneStart && human->m_LeftHand.Get() != nullptr)
            humanIndex = human->m_LeftHand->m_HandBoneIndex[bone - HumanTrait::kLeftHandBoneStart];
        else if (bone >= HumanTrait::kRightHandBoneStart && human->m_RightHand.Get() != nullptr)
            humanIndex = human->m_RightHand->m_HandBoneIndex[bone - HumanTrait::kRightHandBoneStart];
        if (humanIndex < 0 || humanSkeleton->m_Node[humanIndex].m_AxesId < 0)
            continue;
        math::Axes& limits = humanSkeleton->m_AxesArray[humanSkeleton->m_Node[humanIndex].m_AxesId];
        const SkeletonBoneLimit& limit = described->m_Limit;
        // The axes take radians, so a described minimum of -40 degrees is stored as about -0.698.
        limits.m_Limit.m_Min =
            math::float4(limit.m_Min.x * kDegreesToRadians, limit.m_Min.y * kDegreesToRadians, limit.m_Min.z * kDegreesToRadians, 0.0f);
        limits.m_Limit.m_Max =
            math::float4(limit.m_Max.x * kDegreesToRadians, limit.m_Max.y * kDegreesToRadians, limit.m_Max.z * kDegreesToRadians, 0.0f);
    }
}

// The human over its skeleton: its pose, hands and bone indices, the
// description's twists and stretches, then its mass, axes and collider from
// the global T-pose, and the described limits. Null when memory ran out.
gaitrix::human::Human* BuildHuman(const Skeleton* skeleton, const SkeletonPose* globalTPose, const NamedTransforms& transforms,
                                  const HumanDescription& description, gaitrix::memory::ChainedAllocator& allocator)
{
    const UInt32 count = static_cast<UInt32>(transforms.size());
    PartMap body, left, right;
    body.Build(description, transforms, 0, HumanTrait::kBodyBoneCount);
    left.Build(description, transforms, HumanTrait::kLeftHandBoneStart, HumanTrait::kFingerBoneCount);
    right.Build(description, transforms, HumanTrait::kRightHandBoneStart, HumanTrait::kFingerBoneCount);
    UInt32 mappedCount = 0;
    Skeleton* humanSkeleton = BuildHumanSkeleton(skeleton, count, body, left, right, mappedCount, allocator);
    if (humanSkeleton == nullptr)
        return nullptr;
    SkeletonPose* humanPose = gaitrix::skeleton::CreateSkeletonPose(*humanSkeleton, allocator);
    gaitrix::human::Human* human =
        humanPose != nullptr ? gaitrix::human::CreateHuman(humanSkeleton, humanPose, 0, mappedCount, allocator) : nullptr;
    if (human == nullptr)
        return nullptr;
    if (left.Any())
        human->m_LeftHand = gaitrix::hand::CreateHand(allocator);
    if (right.Any())
        human->m_RightHand = gaitrix::hand::CreateHand(allocator);
    // A hand that is needed but could not be allocated fails the whole build rather than giving a
    // human without it.
    if ((left.Any() && human->m_LeftHand.IsNull()) || (right.Any() && human->m_RightHand.IsNull()))
        return nullptr;
    human->m_HasLeftHand = left.Any();
    human->m_HasRightHand = right.Any();
    // List indices do not fit the smaller human skeleton, so a bone's node is found again through
    // its ID, the hash of its path.
    const auto humanNode = [&](int index) { return gaitrix::skeleton::SkeletonFindNode(*humanSkeleton, skeleton->m_ID[index]); };
    for (int bone = 0; bone < HumanTrait::kBodyBoneCount; ++bone)
    {
        // Unmapped bones are skipped and keep the index CreateHuman gave them.
        if (!body.bones[static_cast<size_t>(bone)].empty())
            human->m_HumanBoneIndex[bone] = humanNode(body.bones[static_cast<size_t>(bone)][0]);
    }
    for (int bone = 0; bone < HumanTrait::kFingerBoneCount; ++bone)
    {
        if (human->m_LeftHand.Get() != nullptr && !left.bones[static_cast<size_t>(bone)].empty())
            human->m_LeftHand->m_HandBoneIndex[bone] = humanNode(left.bones[static_cast<size_t>(bone)][0]);
        if (human->m_RightHand.Get() != nullptr && !right.bones[static_cast<size_t>(bone)].empty())
            human->m_RightHand->m_HandBoneIndex[bone] = humanNode(right.bones[static_cast<size_t>(bone)][0]);
    }
    human->m_ArmTwist = description.m_ArmTwist;
    human->m_ForeArmTwist = description.m_ForeArmTwist;
    human->m_UpperLegTwist = description.m_UpperLegTwist;
    human->m_LegTwist = description.m_LegTwist;
    human->m_ArmStretch = description.m_ArmStretch;
    human->m_LegStretch = description.m_LegStretch;
    human->m_FeetSpacing = description.m_FeetSpacing;

    // A working copy of the T-pose in global space, arranged by human nodes; the setup calls below
    // read it.
    SkeletonPose* humanGlobal = gaitrix::skeleton::CreateSkeletonPose(*humanSkeleton, allocator);
    if (humanGlobal == nullptr)
        return nullptr;
    gaitrix::skeleton::SkeletonPoseCopy(*skeleton, *globalTPose, *humanSkeleton, *humanGlobal);
    // Node 0 only stands for the hips' parent, so the placement copied for it is replaced by a
    // default transform.
    humanGlobal->m_X[0] = math::xform();
    gaitrix::human::HumanAdjustMass(human);
    gaitrix::human::HumanSetupAxes(human, humanGlobal);
    gaitrix::human::HumanSetupCollider(human, humanGlobal);
    if (human->m_LeftHand.Get() != nullptr)
        gaitrix::hand::HandSetupAxes(*human->m_LeftHand, *humanGlobal, *humanSkeleton, true);
    if (human->m_RightHand.Get() != nullptr)
        gaitrix::hand::HandSetupAxes(*human->m_RightHand, *humanGlobal, *humanSkeleton, false);

    // Must come after the axis setup of body and hands, which could otherwise overwrite the
    // described limits.
    SetHumanBoneLimits(human, humanSkeleton, description);
    return human;
}

// The chain of transforms from the root down to the root motion transform,
// and that transform's global T-pose. False when memory ran out.
bool BuildRootMotionSkeleton(const Skeleton* skeleton, const SkeletonPose* globalTPose, const NamedTransforms& transforms,
                             const HumanDescription& description, Skeleton*& rootMotionSkeleton, SInt32& rootMotionIndex,
                             math::xform& rootMotionX, gaitrix::memory::ChainedAllocator& allocator)
{
    // A name that is not listed gives -1; no skeleton is made then, and the call still succeeds.
    rootMotionIndex = GetIndexFromBoneName(transforms.begin(), transforms.end(), description.m_RootMotionBoneName);
    if (rootMotionIndex >= 0)
    {
        rootMotionX = globalTPose->m_X[rootMotionIndex];
        std::vector<int> chain;
        // Climbing from transform 5 through 2 to 0 gives 5, 2, 0; reversed it is 0, 2, 5, which
        // become nodes 0, 1, 2 with parents -1, 0, 1.
        for (int at = rootMotionIndex; at >= 0; at = skeleton->m_Node[at].m_ParentId)
            chain.push_back(at);
        std::reverse(chain.begin(), chain.end());
        rootMotionSkeleton = gaitrix::skeleton::CreateSkeleton(static_cast<UInt32>(chain.size()), 0, allocator);
        if (rootMotionSkeleton == nullptr)
            return false;
        for (size_t i = 0; i < chain.size(); ++i)
        {
            rootMotionSkeleton->m_ID[i] = skeleton->m_ID[chain[i]];
            rootMotionSkeleton->m_Node[i].m_ParentId = static_cast<SInt32>(i) - 1;
            rootMotionSkeleton->m_Node[i].m_AxesId = -1;
        }
    }
    return true;
}
} // namespace

// An error found while listing or building leaves the avatar untouched, because SetAsset is called
// only with a finished constant. If the copy inside SetAsset fails, however, the old content is
// already gone and the avatar is left empty.
std::string BuildAvatar(Avatar& avatar, Orvik::GameObject& gameObject, bool doOptimizeTransformHierarchy,
                        const HumanDescription& description, Options options)
{
    NamedTransforms transforms;
    const std::string mapError = GenerateAvatarMap(gameObject, transforms, description, doOptimizeTransformHierarchy, options.m_AvatarType,
                                                   options.m_UseSkeletonFilter);
    if (!mapError.empty())
        return Format("AvatarBuilder '%s': %s", gameObject.GetName(), mapError.c_str());

    // Holds every piece of the build until the avatar has copied it; the release on each exit
    // frees them together.
    gaitrix::memory::ChainedAllocator allocator(kBuilderBlockSize);
    std::map<UInt32, OrvikStr> tos;
    const UInt32 count = static_cast<UInt32>(transforms.size());
    // Every piece comes from the chain; when one cannot be had the build
    // stops and the avatar stays as it was.
    const auto outOfMemory = [&]()
    {
        allocator.Release();
        return Format("AvatarBuilder '%s': %s", gameObject.GetName(), "not enough memory to build the avatar");
    };

    // The avatar skeleton: one node per listed transform.
    Skeleton* skeleton = gaitrix::skeleton::CreateSkeleton(count, 0, allocator);
    UInt32* nameIDs = count > 0 ? gaitrix::memory::ConstructArray<UInt32>(count, allocator) : nullptr;
    if (skeleton == nullptr || (count > 0 && nameIDs == nullptr))
        return outOfMemory();
    for (UInt32 i = 0; i < count; ++i)
    {
        // Parents are found by identity. The first transform's parent lies outside the list and
        // gives -1, and so does a parent the filter removed, so more than one node can be without
        // a parent.
        skeleton->m_Node[i].m_ParentId = FindTransformIndex(transforms, transforms[i].m_Transform->GetParent());
        skeleton->m_Node[i].m_AxesId = -1;
        // The ID hashes the whole path and is recorded in tos, while the name ID below hashes only
        // the last component. Two transforms called Hand under different parents thus differ in
        // m_ID but share a name ID.
        skeleton->m_ID[i] = OrvikEngine::Animation::ProccessString(tos, transforms[i].m_Path);
        nameIDs[i] = gaitrix::processCRC32(GetLastPathNameComponent(std::string(transforms[i].m_Path.c_str())).c_str());
    }

    // The T-pose: the skeleton bones named like listed transforms, the
    // first listed one of a name winning.
    SkeletonPose* tpose = gaitrix::skeleton::CreateSkeletonPose(*skeleton, allocator);
    if (tpose == nullptr)
        return outOfMemory();
    // Gives nodes the description does not name their present local values; bones matched below
    // overwrite them.
    if (options.m_ReadLocalPose)
        ReadFromLocalTransformToSkeletonPose(*tpose, transforms);
    const std::vector<SkeletonBone>& bones = description.m_Skeleton;
    // The first described bone is compared with the first transform only, and the remaining bones
    // search from the second on, so none of them can overwrite node 0.
    if (!bones.empty() && count > 0 && bones[0].m_Name == transforms[0].m_Name)
        tpose->m_X[0] = BoneX(bones[0]);
    for (size_t i = 1; i < bones.size() && count > 1; ++i)
    {
        const int index = GetIndexFromBoneName(transforms.begin() + 1, transforms.end(), bones[i].m_Name);
        // The index counts from the second transform: a match at list position 3 is returned as 2
        // and belongs to node 3.
        if (index >= 0)
            tpose->m_X[index + 1] = BoneX(bones[i]);
    }
    SkeletonPose* globalTPose = gaitrix::skeleton::CreateSkeletonPose(*skeleton, allocator);
    SkeletonPose* defaultPose = gaitrix::skeleton::CreateSkeletonPose(*skeleton, allocator);
    if (globalTPose == nullptr || defaultPose == nullptr)
        return outOfMemory();
    // The human's axes and the root motion transform are taken from the global T-pose, so it must
    // be computed before either is built.
    gaitrix::skeleton::SkeletonPoseComputeGlobal(*skeleton, *tpose, *globalTPose);
    // The default pose is the hierarchy as it stands now, whatever T-pose the description gives.
    ReadFromLocalTransformToSkeletonPose(*defaultPose, transforms);

    gaitrix::human::Human* human = nullptr;
    Skeleton* rootMotionSkeleton = nullptr;
    SInt32 rootMotionIndex = -1;
    math::xform rootMotionX;
    // A humanoid ignores the root motion name; other types without such a name keep index -1 and
    // no chain.
    if (options.m_AvatarType == kHumanoid)
    {
        human = BuildHuman(skeleton, globalTPose, transforms, description, allocator);
        if (human == nullptr)
            return outOfMemory();
    }
    else if (!description.m_RootMotionBoneName.empty() &&
             !BuildRootMotionSkeleton(skeleton, globalTPose, transforms, description, rootMotionSkeleton, rootMotionIndex, rootMotionX,
                                      allocator))
        return outOfMemory();

    gaitrix::animation::AvatarConstant* constant = gaitrix::animation::CreateAvatarConstant(
        skeleton, tpose, defaultPose, human, rootMotionSkeleton, rootMotionIndex, rootMotionX, allocator);
    if (constant == nullptr)
        return outOfMemory();
    // The name IDs are attached before SetAsset, since changes to the constant after the copy
    // would not reach the avatar.
    constant->m_SkeletonNameIDArray = nameIDs;
    constant->m_SkeletonNameIDCount = count;
    // Copies constant and paths into the avatar and notifies its users. It must run before the
    // release below, which frees the constant.
    avatar.SetAsset(constant, tos);
    allocator.Release();
    // The avatar's copy of the constant is one block of its own.
    if (!avatar.IsValid())
        return Format("AvatarBuilder '%s': %s", gameObject.GetName(), "not enough memory to build the avatar");
    return std::string();
}
} // namespace AvatarBuilder

// The index counts from begin, so a caller that starts further in must add its offset. The first
// match wins; an empty range or an unknown name gives -1.
int GetIndexFromBoneName(AvatarBuilder::NamedTransforms::const_iterator begin, AvatarBuilder::NamedTransforms::const_iterator end,
                         const OrvikStr& name)
{
    for (AvatarBuilder::NamedTransforms::const_iterator it = begin; it != end; ++it)
    {
        if (it->m_Name == name)
            return static_cast<int>(it - begin);
    }
    return -1;
}
