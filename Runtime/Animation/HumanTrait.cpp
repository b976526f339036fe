/*
 * Joins the separate body and hand tables of gaitrix into one numbering by adding or subtracting
 * the start offsets of each range. The two range mappings, from muscle to bone and from bone and
 * axis to muscle, carry the rest: the default limits go through both to find a set-up row and a
 * lane in it. The name lists are built once by InitializeClass and held in two static pointers
 * until CleanupClass; the getters still work outside that span by building a fresh list.
 */
#include "Runtime/Animation/HumanTrait.h"

#include <cmath>

#include "Runtime/Animation/Avatar.h"
#include "Runtime/gaitrix/animation/Controller.h"
#include "Runtime/gaitrix/human/Hand.h"
#include "Runtime/gaitrix/human/Human.h"

std::vector<OrvikStr>* HumanTrait::s_BoneNames = nullptr;
std::vector<OrvikStr>* HumanTrait::s_MuscleNames = nullptr;

// Indexed by human bone. Each parent has a lower index than its child, so one ascending pass meets
// parents first. Finger chains hang from 17 on the left and 18 on the right: bone 26 goes to 25,
// then 24, then 17.
const int humanParent[HumanTrait::kBoneCount] = {
    -1, 0,  0,  1,  2,  3,  4,  0,  7,  8,  9,  8,  8,  11, 12, 13, 14, 15, 16, 5,  6,  10, 10, 10, 17, 24, 25,
    17, 27, 28, 17, 30, 31, 17, 33, 34, 17, 36, 37, 18, 39, 40, 18, 42, 43, 18, 45, 46, 18, 48, 49, 18, 51, 52,
};

namespace
{
const char* SidePrefix(bool left)
{
    return left ? "Left " : "Right ";
}

OrvikStr FingerBoneName(bool left, int bone)
{
    OrvikStr name = SidePrefix(left);
    // An index outside the hand leaves just the side prefix, and the division below never sees a
    // negative value.
    if (bone < 0 || bone >= HumanTrait::kFingerBoneCount)
        return name;
    // Bones run finger by finger, three phalanges each: bone 7 is finger 2, phalange 1.
    name += gaitrix::hand::FingerName(static_cast<UInt32>(bone / gaitrix::hand::kLastPhalange));
    name += " ";
    name += gaitrix::hand::PhalangeName(static_cast<UInt32>(bone % gaitrix::hand::kLastPhalange));
    return name;
}

OrvikStr FingerMuscleName(bool left, int muscle)
{
    OrvikStr name = SidePrefix(left);
    if (muscle < 0 || muscle >= HumanTrait::kFingerMuscleCount)
        return name;
    // Four muscles per finger: muscle 7 is finger 1, finger muscle 3.
    name += gaitrix::hand::FingerName(static_cast<UInt32>(muscle / gaitrix::hand::kLastFingerDoF));
    name += " ";
    name += gaitrix::hand::FingerDoFName(static_cast<UInt32>(muscle % gaitrix::hand::kLastFingerDoF));
    return name;
}

std::vector<OrvikStr> BuildMuscleNames()
{
    std::vector<OrvikStr> names;
    names.reserve(HumanTrait::kMuscleCount);
    // The position in the list is the muscle's index, so the order must stay body (0 to 51), left
    // hand (52 to 71), right hand (72 to 91).
    for (int i = 0; i < HumanTrait::kBodyMuscleCount; ++i)
        names.push_back(HumanTrait::Body::GetMuscleName(i));
    for (int i = 0; i < HumanTrait::kFingerMuscleCount; ++i)
        names.push_back(FingerMuscleName(true, i));
    for (int i = 0; i < HumanTrait::kFingerMuscleCount; ++i)
        names.push_back(FingerMuscleName(false, i));
    return names;
}

std::vector<OrvikStr> BuildBoneNames()
{
    std::vector<OrvikStr> names;
    names.reserve(HumanTrait::kBoneCount);
    // Same rule as for the muscles: body 0 to 23, left hand 24 to 38, right hand 39 to 53.
    for (int i = 0; i < HumanTrait::kBodyBoneCount; ++i)
        names.push_back(HumanTrait::Body::GetBoneName(i));
    for (int i = 0; i < HumanTrait::kFingerBoneCount; ++i)
        names.push_back(FingerBoneName(true, i));
    for (int i = 0; i < HumanTrait::kFingerBoneCount; ++i)
        names.push_back(FingerBoneName(false, i));
    return names;
}

// The set-up row of the muscle's bone and the lane of the muscle in it.
const gaitrix::skeleton::SetupAxesInfo* MuscleSetupRow(int muscle, int& axis)
{
    const int bone = HumanTrait::BoneFromMuscle(muscle);
    if (bone < 0)
        return nullptr;
    // Looks for the axis by asking the inverse mapping about each of the three. The loop variable
    // is the caller's own, so the break leaves the answer in it, and 3 means that no axis maps
    // back to this muscle.
    for (axis = 0; axis < 3; ++axis)
    {
        if (HumanTrait::MuscleFromBone(bone, axis) == muscle)
            break;
    }
    if (axis == 3)
        return nullptr;
    if (bone < HumanTrait::kBodyBoneCount)
        return &gaitrix::human::GetAxeInfo(static_cast<UInt32>(bone));
    // Both hands read the same rows: bone 25 on the left and bone 40 on the right both give hand
    // bone 1.
    const int handBone =
        bone < HumanTrait::kRightHandBoneStart ? bone - HumanTrait::kLeftHandBoneStart : bone - HumanTrait::kRightHandBoneStart;
    return &gaitrix::hand::GetAxeInfo(static_cast<UInt32>(handBone));
}
} // namespace

void HumanTrait::InitializeClass()
{
    // The null tests make a repeated call harmless: a list that exists is neither rebuilt nor
    // leaked.
    if (s_MuscleNames == nullptr)
        s_MuscleNames = new std::vector<OrvikStr>(BuildMuscleNames());
    if (s_BoneNames == nullptr)
        s_BoneNames = new std::vector<OrvikStr>(BuildBoneNames());
}

void HumanTrait::CleanupClass()
{
    delete s_MuscleNames;
    // Nulling the pointers sends later getter calls to the fallback and lets InitializeClass build
    // the lists again.
    s_MuscleNames = nullptr;
    delete s_BoneNames;
    s_BoneNames = nullptr;
}

int HumanTrait::BoneFromMuscle(int muscle)
{
    int bone = -1;
    if (muscle >= 0 && muscle < kLeftHandMuscleStart)
        return gaitrix::human::BoneFromMuscle(muscle);
    if (muscle >= kLeftHandMuscleStart && muscle < kRightHandMuscleStart)
    {
        bone = gaitrix::hand::BoneFromMuscle(muscle - kLeftHandMuscleStart);
        // The -1 must be caught before the offset is added, or it would turn into 23, a valid body
        // bone.
        return bone < 0 ? -1 : kLeftHandBoneStart + bone;
    }
    if (muscle >= kRightHandMuscleStart && muscle < kMuscleCount)
    {
        // Muscle 75 becomes hand muscle 3, and the hand bone found for it is moved up by 39.
        bone = gaitrix::hand::BoneFromMuscle(muscle - kRightHandMuscleStart);
        return bone < 0 ? -1 : kRightHandBoneStart + bone;
    }
    return -1;
}

int HumanTrait::MuscleFromBone(int bone, int axis)
{
    // Checked once here for all three ranges, so the gaitrix lookups get an axis from 0 to 2.
    if (axis < 0 || axis > 2)
        return -1;
    int muscle = -1;
    if (bone >= 0 && bone < kBodyBoneCount)
        return gaitrix::human::MuscleFromBone(bone, axis);
    if (bone >= kLeftHandBoneStart && bone < kRightHandBoneStart)
    {
        muscle = gaitrix::hand::MuscleFromBone(bone - kLeftHandBoneStart, axis);
        // Without the test, a finger bone with no muscle on this axis would report 51, the last
        // body muscle.
        return muscle < 0 ? -1 : kLeftHandMuscleStart + muscle;
    }
    if (bone >= kRightHandBoneStart && bone < kBoneCount)
    {
        muscle = gaitrix::hand::MuscleFromBone(bone - kRightHandBoneStart, axis);
        return muscle < 0 ? -1 : kRightHandMuscleStart + muscle;
    }
    return -1;
}

int HumanTrait::GetBoneId(const gaitrix::animation::AvatarConstant* avatar, int bone)
{
    // Has to come first, since the human is dereferenced right after it.
    if (avatar == nullptr || !gaitrix::animation::AvatarHasHuman(*avatar))
        return -1;
    const gaitrix::human::Human& human = *avatar->m_Human;
    if (bone >= 0 && bone < kBodyBoneCount)
        return human.m_HumanBoneIndex[bone];
    // A human may lack either hand; the bones of a missing hand give -1 while the body bones still
    // resolve.
    if (bone >= kLeftHandBoneStart && bone < kRightHandBoneStart)
        return human.m_LeftHand.IsNull() ? -1 : human.m_LeftHand->m_HandBoneIndex[bone - kLeftHandBoneStart];
    if (bone >= kRightHandBoneStart && bone < kBoneCount)
        return human.m_RightHand.IsNull() ? -1 : human.m_RightHand->m_HandBoneIndex[bone - kRightHandBoneStart];
    return -1;
}

int HumanTrait::GetBoneId(const Avatar& avatar, int bone)
{
    return GetBoneId(avatar.GetAsset(), bone);
}

int HumanTrait::GetColliderId(const Avatar& avatar, int bone)
{
    const gaitrix::animation::AvatarConstant* constant = avatar.GetAsset();
    // Colliders are indexed by body bone alone, so finger bones give -1 here although GetBoneId
    // accepts them.
    if (constant == nullptr || !gaitrix::animation::AvatarHasHuman(*constant) || bone < 0 || bone >= kBodyBoneCount)
        return -1;
    return constant->m_Human->m_ColliderIndex[bone];
}

bool HumanTrait::HasCollider(const Avatar& avatar, int bone)
{
    return GetColliderId(avatar, bone) != -1;
}

int HumanTrait::GetParent(int bone)
{
    return bone >= 0 && bone < kBoneCount ? humanParent[bone] : -1;
}

bool HumanTrait::RequiredBone(int bone)
{
    // The range test precedes the cast, which would turn -1 into a huge unsigned index. Finger
    // bones are never required.
    return bone >= 0 && bone < kBodyBoneCount && gaitrix::human::RequiredBone(static_cast<UInt32>(bone));
}

int HumanTrait::RequiredBoneCount()
{
    int count = 0;
    // Body bones are enough to count, as RequiredBone is false for the rest.
    for (int bone = 0; bone < kBodyBoneCount; ++bone)
        count += RequiredBone(bone) ? 1 : 0;
    return count;
}

std::vector<OrvikStr> HumanTrait::GetBoneName()
{
    // Returns a copy, so the caller may change it and keep it past CleanupClass.
    return s_BoneNames != nullptr ? *s_BoneNames : BuildBoneNames();
}

std::vector<OrvikStr> HumanTrait::GetMuscleName()
{
    return s_MuscleNames != nullptr ? *s_MuscleNames : BuildMuscleNames();
}

float HumanTrait::GetMuscleDefaultMin(int muscle)
{
    int axis = 0;
    const gaitrix::skeleton::SetupAxesInfo* row = MuscleSetupRow(muscle, axis);
    // The axis is meaningful only with a row; a muscle without one has 0 for both limits.
    return row != nullptr ? row->m_Min[axis] : 0.0f;
}

float HumanTrait::GetMuscleDefaultMax(int muscle)
{
    int axis = 0;
    const gaitrix::skeleton::SetupAxesInfo* row = MuscleSetupRow(muscle, axis);
    return row != nullptr ? row->m_Max[axis] : 0.0f;
}

OrvikStr HumanTrait::Body::GetBoneName(int bone)
{
    // Both arms are spelled as OrvikStr so the conditional has one type; an index out of range
    // gives an empty string.
    return bone >= 0 && bone < kBodyBoneCount ? OrvikStr(gaitrix::human::BoneName(static_cast<UInt32>(bone))) : OrvikStr();
}

OrvikStr HumanTrait::Body::GetMuscleName(int muscle)
{
    return muscle >= 0 && muscle < kBodyMuscleCount ? OrvikStr(gaitrix::human::MuscleName(static_cast<UInt32>(muscle))) : OrvikStr();
}

template <bool kLeft> OrvikStr HumanTrait::Finger<kLeft>::GetBoneName(int bone)
{
    return FingerBoneName(kLeft, bone);
}

template <bool kLeft> OrvikStr HumanTrait::Finger<kLeft>::GetMuscleName(int muscle)
{
    return FingerMuscleName(kLeft, muscle);
}

// The member definitions are in this source file, so both sides are instantiated here for other
// files to link against.
template class HumanTrait::Finger<true>;
template class HumanTrait::Finger<false>;
