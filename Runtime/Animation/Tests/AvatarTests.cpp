// The human traits (index spaces, names, parents, required bones, default
// muscle ranges) and the avatar asset on the test rig: its queries, setters,
// the rebuild of a short human index array, its stored form with the path
// table, and the users told of every change.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/GaitrixUtility.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/gaitrix/animation/Controller.h"
#include "Testing/HumanRig.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

using gaitrix::animation::AvatarConstant;

namespace
{
const char* const kExpectedBoneNames[] = {
    "Hips",
    "LeftUpperLeg",
    "RightUpperLeg",
    "LeftLowerLeg",
    "RightLowerLeg",
    "LeftFoot",
    "RightFoot",
    "Spine",
    "Chest",
    "Neck",
    "Head",
    "LeftShoulder",
    "RightShoulder",
    "LeftUpperArm",
    "RightUpperArm",
    "LeftLowerArm",
    "RightLowerArm",
    "LeftHand",
    "RightHand",
    "LeftToes",
    "RightToes",
    "LeftEye",
    "RightEye",
    "Jaw",
    "Left Thumb Proximal",
    "Left Thumb Intermediate",
    "Left Thumb Distal",
    "Left Index Proximal",
    "Left Index Intermediate",
    "Left Index Distal",
    "Left Middle Proximal",
    "Left Middle Intermediate",
    "Left Middle Distal",
    "Left Ring Proximal",
    "Left Ring Intermediate",
    "Left Ring Distal",
    "Left Little Proximal",
    "Left Little Intermediate",
    "Left Little Distal",
    "Right Thumb Proximal",
    "Right Thumb Intermediate",
    "Right Thumb Distal",
    "Right Index Proximal",
    "Right Index Intermediate",
    "Right Index Distal",
    "Right Middle Proximal",
    "Right Middle Intermediate",
    "Right Middle Distal",
    "Right Ring Proximal",
    "Right Ring Intermediate",
    "Right Ring Distal",
    "Right Little Proximal",
    "Right Little Intermediate",
    "Right Little Distal",
};
const char* const kExpectedMuscleNames[] = {
    "Spine Front-Back",
    "Spine Left-Right",
    "Spine Twist Left-Right",
    "Chest Front-Back",
    "Chest Left-Right",
    "Chest Twist Left-Right",
    "Neck Nod Down-Up",
    "Neck Tilt Left-Right",
    "Neck Turn Left-Right",
    "Head Nod Down-Up",
    "Head Tilt Left-Right",
    "Head Turn Left-Right",
    "Left Eye Down-Up",
    "Left Eye In-Out",
    "Right Eye Down-Up",
    "Right Eye In-Out",
    "Jaw Close",
    "Jaw Left-Right",
    "Left Upper Leg Front-Back",
    "Left Upper Leg In-Out",
    "Left Upper Leg Twist In-Out",
    "Left Lower Leg Stretch",
    "Left Lower Leg Twist In-Out",
    "Left Foot Up-Down",
    "Left Foot Twist In-Out",
    "Left Toes Up-Down",
    "Right Upper Leg Front-Back",
    "Right Upper Leg In-Out",
    "Right Upper Leg Twist In-Out",
    "Right Lower Leg Stretch",
    "Right Lower Leg Twist In-Out",
    "Right Foot Up-Down",
    "Right Foot Twist In-Out",
    "Right Toes Up-Down",
    "Left Shoulder Down-Up",
    "Left Shoulder Front-Back",
    "Left Arm Down-Up",
    "Left Arm Front-Back",
    "Left Arm Twist In-Out",
    "Left Forearm Stretch",
    "Left Forearm Twist In-Out",
    "Left Hand Down-Up",
    "Left Hand In-Out",
    "Right Shoulder Down-Up",
    "Right Shoulder Front-Back",
    "Right Arm Down-Up",
    "Right Arm Front-Back",
    "Right Arm Twist In-Out",
    "Right Forearm Stretch",
    "Right Forearm Twist In-Out",
    "Right Hand Down-Up",
    "Right Hand In-Out",
    "Left Thumb 1 Stretched",
    "Left Thumb Spread",
    "Left Thumb 2 Stretched",
    "Left Thumb 3 Stretched",
    "Left Index 1 Stretched",
    "Left Index Spread",
    "Left Index 2 Stretched",
    "Left Index 3 Stretched",
    "Left Middle 1 Stretched",
    "Left Middle Spread",
    "Left Middle 2 Stretched",
    "Left Middle 3 Stretched",
    "Left Ring 1 Stretched",
    "Left Ring Spread",
    "Left Ring 2 Stretched",
    "Left Ring 3 Stretched",
    "Left Little 1 Stretched",
    "Left Little Spread",
    "Left Little 2 Stretched",
    "Left Little 3 Stretched",
    "Right Thumb 1 Stretched",
    "Right Thumb Spread",
    "Right Thumb 2 Stretched",
    "Right Thumb 3 Stretched",
    "Right Index 1 Stretched",
    "Right Index Spread",
    "Right Index 2 Stretched",
    "Right Index 3 Stretched",
    "Right Middle 1 Stretched",
    "Right Middle Spread",
    "Right Middle 2 Stretched",
    "Right Middle 3 Stretched",
    "Right Ring 1 Stretched",
    "Right Ring Spread",
    "Right Ring 2 Stretched",
    "Right Ring 3 Stretched",
    "Right Little 1 Stretched",
    "Right Little Spread",
    "Right Little 2 Stretched",
    "Right Little 3 Stretched",
};

// A user of avatars, as an animator is: counts the changes it hears of.
const int kAvatarUserClassID = 24;

class AvatarUser : public NamedObject
{
public:
    AvatarUser(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), dependencies(this, kMemDynamicArray) {}
    int GetClassIDVirtualInternal() const override { return kAvatarUserClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(AvatarUser, label)(label, mode); }
    static void OnDidModifyAvatar(void* receiver, int, MessageData&) { ++static_cast<AvatarUser*>(receiver)->changes; }

    UserList dependencies;
    int changes = 0;
};

class AvatarTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterClass_Avatar();
        if (Object::ClassIDToRTTI(CLASS_Avatar) == nullptr)
            Avatar::RegisterClass();
        if (Object::ClassIDToRTTI(kAvatarUserClassID) == nullptr)
            Object::RegisterClass(kAvatarUserClassID, CLASS_NamedObject, "AvatarUser", sizeof(AvatarUser), AvatarUser::PRODUCE, false,
                                  false);
        if (GameObject::GetMessageHandlerPtr() == nullptr)
            GameObject::InitializeMessageIdentifiers();
        GameObject::RegisterMessageHandler(kAvatarUserClassID, kDidModifyAvatar, AvatarUser::OnDidModifyAvatar, 0);
        GameObject::InitializeMessageHandlers();
        HumanTrait::InitializeClass();
    }
    void SetUp() override
    {
        avatar = Make<Avatar>(CLASS_Avatar);
        user = Make<AvatarUser>(kAvatarUserClassID);
        avatar->GetObjectUsers().AddUser(user->dependencies);
    }
    void TearDown() override
    {
        for (Object* object : made)
        {
            if (object != nullptr)
                DestroySingleObject(object);
        }
        gaitrix::animation::DestroyAvatarConstant(constant, humanrig::RigAllocator());
    }
    template <class T> T* Make(int classID)
    {
        T* object = static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered));
        made.push_back(object);
        return object;
    }
    // The rig as a humanoid avatar constant (its skeleton serving as the
    // avatar and the human skeleton), handed to the avatar.
    void GiveRig(bool leftHand = true)
    {
        if (!leftHand)
            rig.human->m_LeftHand = nullptr;
        constant = gaitrix::animation::CreateAvatarConstant(rig.skeleton, rig.global, rig.local, rig.human, nullptr, -1, math::xform(),
                                                            humanrig::RigAllocator());
        names.assign(rig.skeleton->m_Count, 7u);
        constant->m_SkeletonNameIDArray = names.data();
        constant->m_SkeletonNameIDCount = rig.skeleton->m_Count;
        Avatar::TOSVector tos;
        tos[0x1234u] = "Root/Hips";
        tos[0x0042u] = "Root";
        avatar->SetAsset(constant, tos);
    }
    const math::Axes& NodeAxes(int bone)
    {
        const gaitrix::skeleton::Skeleton& skeleton = *avatar->GetAsset()->m_Human->m_Skeleton;
        return skeleton.m_AxesArray[skeleton.m_Node[HumanTrait::GetBoneId(*avatar, bone)].m_AxesId];
    }

    humanrig::Rig rig;
    std::vector<UInt32> names;
    AvatarConstant* constant = nullptr;
    Avatar* avatar = nullptr;
    AvatarUser* user = nullptr;
    std::vector<Object*> made;
};

float QuatDistance(const Quaternionf& a, const Quaternionf& b)
{
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    return 1.0f - std::fabs(dot);
}
} // namespace

TEST(HumanTrait, TheNamesAreTheListedOnesInIndexOrder)
{
    HumanTrait::InitializeClass();
    const std::vector<OrvikStr> bones = HumanTrait::GetBoneName();
    const std::vector<OrvikStr> muscles = HumanTrait::GetMuscleName();
    ASSERT_EQ(bones.size(), 54u);
    ASSERT_EQ(muscles.size(), 92u);
    for (size_t i = 0; i < bones.size(); ++i)
        EXPECT_EQ(bones[i], kExpectedBoneNames[i]) << i;
    for (size_t i = 0; i < muscles.size(); ++i)
        EXPECT_EQ(muscles[i], kExpectedMuscleNames[i]) << i;
    EXPECT_EQ(HumanTrait::LeftFinger::GetBoneName(15), "Left ");
    EXPECT_EQ(HumanTrait::RightFinger::GetMuscleName(20), "Right ");
    EXPECT_EQ(HumanTrait::RightFinger::GetBoneName(14), "Right Little Distal");
    EXPECT_TRUE(HumanTrait::LeftFinger::IsLeftHand());
    EXPECT_FALSE(HumanTrait::RightFinger::IsLeftHand());
    EXPECT_EQ(HumanTrait::Body::GetMuscleName(51), "Right Hand In-Out");
    // The lists come back after a clean-up and a new set-up.
    HumanTrait::CleanupClass();
    HumanTrait::InitializeClass();
    EXPECT_EQ(HumanTrait::GetBoneName()[23], "Jaw");
}

TEST(HumanTrait, BonesMusclesParentsAndRequiredFlags)
{
    struct MuscleCase
    {
        int muscle, bone;
    };
    for (const MuscleCase& c : {MuscleCase{52, 24}, MuscleCase{72, 39}, MuscleCase{92, -1}, MuscleCase{-1, -1}, MuscleCase{20, 1},
                                MuscleCase{91, 53}, MuscleCase{71, 38}})
        EXPECT_EQ(HumanTrait::BoneFromMuscle(c.muscle), c.bone) << c.muscle;
    struct BoneCase
    {
        int bone, axis, muscle;
    };
    for (const BoneCase& c : {BoneCase{24, 2, 52}, BoneCase{24, 1, 53}, BoneCase{1, 0, 20}, BoneCase{54, 0, -1}, BoneCase{-1, 0, -1},
                              BoneCase{0, 0, -1}, BoneCase{39, 2, 72}, BoneCase{53, 2, 91}, BoneCase{24, 3, -1}})
        EXPECT_EQ(HumanTrait::MuscleFromBone(c.bone, c.axis), c.muscle) << c.bone << " " << c.axis;
    // Every muscle's bone has that muscle on one of its axes.
    for (int muscle = 0; muscle < HumanTrait::kMuscleCount; ++muscle)
    {
        const int bone = HumanTrait::BoneFromMuscle(muscle);
        ASSERT_GE(bone, 0) << muscle;
        const bool found = HumanTrait::MuscleFromBone(bone, 0) == muscle || HumanTrait::MuscleFromBone(bone, 1) == muscle ||
                           HumanTrait::MuscleFromBone(bone, 2) == muscle;
        EXPECT_TRUE(found) << muscle;
    }
    struct ParentCase
    {
        int bone, parent;
    };
    for (const ParentCase& c :
         {ParentCase{0, -1}, ParentCase{54, -1}, ParentCase{-3, -1}, ParentCase{7, 0}, ParentCase{12, 8}, ParentCase{19, 5},
          ParentCase{23, 10}, ParentCase{24, 17}, ParentCase{26, 25}, ParentCase{36, 17}, ParentCase{39, 18}, ParentCase{53, 52}})
        EXPECT_EQ(HumanTrait::GetParent(c.bone), c.parent) << c.bone;
    EXPECT_EQ(HumanTrait::RequiredBoneCount(), 15);
    EXPECT_FALSE(HumanTrait::RequiredBone(8));
    EXPECT_TRUE(HumanTrait::RequiredBone(0));
    EXPECT_TRUE(HumanTrait::RequiredBone(18));
    EXPECT_FALSE(HumanTrait::RequiredBone(24));
    EXPECT_FALSE(HumanTrait::RequiredBone(-1));
}

TEST(HumanTrait, DefaultMuscleRangesComeFromTheSetupTablesInDegrees)
{
    for (int muscle = 0; muscle < HumanTrait::kMuscleCount; ++muscle)
    {
        const float min = HumanTrait::GetMuscleDefaultMin(muscle), max = HumanTrait::GetMuscleDefaultMax(muscle);
        // Degrees, not radians: every range spans more than a few degrees.
        EXPECT_LT(min, max) << muscle;
        EXPECT_LE(min, 0.0f) << muscle;
        EXPECT_GE(max, 0.0f) << muscle;
        EXPECT_GT(max - min, 3.5f) << muscle;
        EXPECT_LE(max - min, 360.0f) << muscle;
    }
    // The left and right hands share one table.
    EXPECT_EQ(HumanTrait::GetMuscleDefaultMin(53), HumanTrait::GetMuscleDefaultMin(73));
    EXPECT_EQ(HumanTrait::GetMuscleDefaultMax(52), gaitrix::hand::GetAxeInfo(0).m_Max[2]);
    EXPECT_EQ(HumanTrait::GetMuscleDefaultMin(20), gaitrix::human::GetAxeInfo(gaitrix::human::kLeftUpperLeg).m_Min[0]);
    EXPECT_EQ(HumanTrait::GetMuscleDefaultMin(92), 0.0f);
    EXPECT_EQ(HumanTrait::GetMuscleDefaultMax(-1), 0.0f);
}

TEST_F(AvatarTest, AnAvatarWithoutABlobAnswersAsForUnmappedBones)
{
    EXPECT_FALSE(avatar->IsValid());
    EXPECT_FALSE(avatar->IsHuman());
    EXPECT_FALSE(avatar->HasRootMotion());
    EXPECT_EQ(avatar->GetHumanScale(), 1.0f);
    EXPECT_EQ(avatar->GetLeftFeetBottomHeight(), 0.0f);
    EXPECT_EQ(avatar->GetAxisLength(5), 0.0f);
    const Quaternionf pre = avatar->GetPreRotation(5);
    EXPECT_EQ(pre.w, 1.0f);
    EXPECT_EQ(avatar->GetLimitSign(5), Vector3f(1, 1, 1));
    EXPECT_EQ(avatar->GetZYRoll(5, Vector3f(0.3f, 0.2f, 0.1f)).w, 1.0f);
    EXPECT_EQ(HumanTrait::GetBoneId(*avatar, 0), -1);
    EXPECT_FALSE(HumanTrait::HasCollider(*avatar, 0));
    avatar->SetParameter(0, 1.0f);
    avatar->SetMuscleMinMax(20, -10, 10);
    EXPECT_EQ(avatar->GetClassIDVirtualInternal(), 90);
    const Object::RTTI* rtti = Object::ClassIDToRTTI(CLASS_Avatar);
    ASSERT_NE(rtti, nullptr);
    EXPECT_STREQ(rtti->className, "Avatar");
    ASSERT_NE(rtti->base, nullptr);
    EXPECT_EQ(rtti->base, Object::ClassIDToRTTI(CLASS_NamedObject));
}

TEST_F(AvatarTest, AHumanoidAnswersFromItsBlobAndTellsItsUsers)
{
    GiveRig();
    EXPECT_EQ(user->changes, 1);
    ASSERT_TRUE(avatar->IsValid());
    EXPECT_NE(avatar->GetAsset(), constant);
    EXPECT_TRUE(avatar->IsHuman());
    EXPECT_FALSE(avatar->HasRootMotion());
    EXPECT_GT(avatar->GetAvatarSize(), 0u);
    EXPECT_EQ(avatar->GetTOS().size(), 2u);
    EXPECT_EQ(avatar->GetHumanScale(), rig.human->m_Scale);
    EXPECT_EQ(avatar->GetLeftFeetBottomHeight(), gaitrix::human::HumanGetFootHeight(rig.human, true));
    const int foot = rig.Node(gaitrix::human::kLeftFoot);
    EXPECT_EQ(HumanTrait::GetBoneId(*avatar, gaitrix::human::kLeftFoot), foot);
    EXPECT_EQ(avatar->GetAxisLength(gaitrix::human::kLeftFoot), rig.skeleton->m_AxesArray[rig.skeleton->m_Node[foot].m_AxesId].m_Length);
    EXPECT_GT(avatar->GetAxisLength(gaitrix::human::kLeftFoot), 0.0f);
    EXPECT_EQ(HumanTrait::GetBoneId(*avatar, 24), rig.left->m_HandBoneIndex[0]);
    EXPECT_EQ(HumanTrait::GetBoneId(*avatar, 54), -1);
    EXPECT_TRUE(HumanTrait::HasCollider(*avatar, gaitrix::human::kHips));
    const Quaternionf pre = avatar->GetPreRotation(gaitrix::human::kLeftUpperArm);
    EXPECT_NEAR(pre.x * pre.x + pre.y * pre.y + pre.z * pre.z + pre.w * pre.w, 1.0f, 1e-5f);

    // Setters change the blob in place and tell nobody.
    for (int index = 0; index < 7; ++index)
        avatar->SetParameter(index, 0.1f * static_cast<float>(index + 1));
    const gaitrix::human::Human& human = *avatar->GetAsset()->m_Human;
    const float settings[7] = {human.m_ArmTwist,   human.m_ForeArmTwist, human.m_UpperLegTwist, human.m_LegTwist,
                               human.m_ArmStretch, human.m_LegStretch,   human.m_FeetSpacing};
    for (int index = 0; index < 7; ++index)
        EXPECT_FLOAT_EQ(settings[index], 0.1f * static_cast<float>(index + 1)) << index;
    avatar->SetParameter(7, 9.0f);
    avatar->SetParameter(-1, 9.0f);
    EXPECT_FLOAT_EQ(human.m_FeetSpacing, 0.7f);
    EXPECT_FLOAT_EQ(human.m_ArmTwist, 0.1f);

    // Left Upper Leg Twist In-Out is the upper leg's X lane.
    const math::Axes before = NodeAxes(gaitrix::human::kLeftUpperLeg);
    avatar->SetMuscleMinMax(20, -30, 45);
    const math::Axes& after = NodeAxes(gaitrix::human::kLeftUpperLeg);
    EXPECT_FLOAT_EQ(after.m_Limit.m_Min.x, -0.5235988f);
    EXPECT_FLOAT_EQ(after.m_Limit.m_Max.x, 0.7853982f);
    EXPECT_EQ(after.m_Limit.m_Min.y, before.m_Limit.m_Min.y);
    EXPECT_EQ(after.m_Limit.m_Max.z, before.m_Limit.m_Max.z);
    EXPECT_EQ(user->changes, 1);

    avatar->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(user->changes, 2);
    DestroySingleObject(avatar);
    made[0] = nullptr;
    EXPECT_EQ(user->changes, 3);
}

TEST_F(AvatarTest, ALeftHandBoneWithoutALeftHandIsUnmapped)
{
    GiveRig(false);
    ASSERT_TRUE(avatar->IsHuman());
    EXPECT_EQ(HumanTrait::GetBoneId(*avatar, 24), -1);
    EXPECT_EQ(HumanTrait::GetBoneId(*avatar, 38), -1);
    EXPECT_EQ(HumanTrait::GetBoneId(*avatar, 39), rig.right->m_HandBoneIndex[0]);
    EXPECT_EQ(avatar->GetAxisLength(24), 0.0f);
    rig.human->m_LeftHand = rig.left;
}

TEST_F(AvatarTest, ThePostRotationOfAPureTwistIsTheParentTimesThePreRotation)
{
    GiveRig();
    const int bone = gaitrix::human::kLeftLowerArm;
    const math::Axes& axes = NodeAxes(bone);
    const Quaternionf parent(0.1f, 0.2f, -0.3f, 0.927362f);
    // A twist of 0.4 rad about the axes' X, taken back into the parent's frame.
    const math::float4 twist(std::sin(0.2f), 0.0f, 0.0f, std::cos(0.2f));
    const math::float4 local = math::QuatMul(math::QuatMul(axes.m_PreQ, twist), math::QuatConj(axes.m_PostQ));
    const math::float4 rotation = math::QuatMul(math::float4(parent.x, parent.y, parent.z, parent.w), local);
    const Quaternionf result = avatar->GetZYPostQ(bone, parent, Quaternionf(rotation.x, rotation.y, rotation.z, rotation.w));
    const math::float4 expected = math::Normalize(math::QuatMul(math::float4(parent.x, parent.y, parent.z, parent.w), axes.m_PreQ));
    EXPECT_LT(QuatDistance(result, Quaternionf(expected.x, expected.y, expected.z, expected.w)), 1e-5f);
    // No muscle values: no rotation in the axes' frame.
    EXPECT_LT(QuatDistance(avatar->GetZYRoll(bone, Vector3f(0, 0, 0)), Quaternionf(0, 0, 0, 1)), 1e-6f);
    // The upper arm moves on all three axes.
    const Quaternionf roll = avatar->GetZYRoll(gaitrix::human::kLeftUpperArm, Vector3f(0, 0.5f, 0));
    EXPECT_NEAR(roll.x * roll.x + roll.y * roll.y + roll.z * roll.z + roll.w * roll.w, 1.0f, 1e-5f);
    EXPECT_GT(std::fabs(roll.y) + std::fabs(roll.z), 0.01f);
}

TEST_F(AvatarTest, TheStoredAvatarReadsBackWithItsPathsAndAShortIndexArrayIsRebuilt)
{
    GiveRig();
    avatar->SetName("Hero");
    AvatarConstant& stored = *avatar->GetAsset();
    const std::vector<SInt32> index(stored.m_HumanSkeletonIndexArray.Get(),
                                    stored.m_HumanSkeletonIndexArray.Get() + stored.m_HumanSkeletonIndexCount);
    stored.m_HumanSkeletonIndexCount = 4;
    const dynamic_array<UInt8> bytes = WriteObjectToBytes(*avatar);
    Avatar* read = Make<Avatar>(CLASS_Avatar);
    LogCapture log;
    ReadObjectFromBytes(*read, bytes);
    ASSERT_TRUE(read->IsValid());
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_STREQ(read->GetName(), "Hero");
    EXPECT_EQ(read->GetTOS().size(), 2u);
    EXPECT_EQ(read->GetTOS().at(0x1234u), "Root/Hips");
    EXPECT_EQ(read->GetAvatarSize(), avatar->GetAvatarSize());
    ASSERT_EQ(read->GetAsset()->m_HumanSkeletonIndexCount, index.size());
    EXPECT_EQ(std::vector<SInt32>(read->GetAsset()->m_HumanSkeletonIndexArray.Get(),
                                  read->GetAsset()->m_HumanSkeletonIndexArray.Get() + index.size()),
              index);
    // The engine's own rebuild after loading gives the same.
    stored.m_HumanSkeletonIndexCount = 4;
    avatar->CheckConsistency();
    EXPECT_EQ(stored.m_HumanSkeletonIndexCount, index.size());
    EXPECT_EQ(stored.m_HumanSkeletonIndexArray[5], index[5]);
    // Reading again empties the path table first.
    Avatar::TOSVector other;
    other[9u] = "Other";
    read->SetAsset(nullptr, other);
    EXPECT_FALSE(read->IsValid());
    ReadObjectFromBytes(*read, bytes);
    EXPECT_EQ(read->GetTOS().count(9u), 0u);
    EXPECT_EQ(read->GetTOS().size(), 2u);

    // A damaged blob leaves the avatar without one, and one error names it.
    stored.m_HumanSkeletonIndexCount = static_cast<UInt32>(index.size());
    stored.m_HumanSkeletonReverseIndexArray[0] = 500;
    const dynamic_array<UInt8> damaged = WriteObjectToBytes(*avatar);
    log.Clear();
    Avatar* refused = Make<Avatar>(CLASS_Avatar);
    ReadObjectFromBytes(*refused, damaged);
    EXPECT_FALSE(refused->IsValid());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("'Hero'"), std::string::npos);
}

TEST(GaitrixUtility, ProccessStringRecordsEachPathOnceUnderItsCrc)
{
    std::map<UInt32, OrvikStr> table;
    const UInt32 id = OrvikEngine::Animation::ProccessString(table, "123456789");
    EXPECT_EQ(id, 0xCBF43926u);
    EXPECT_EQ(OrvikEngine::Animation::ProccessString(table, "123456789"), id);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[id], "123456789");
    const UInt32 hips = OrvikEngine::Animation::ProccessString(table, "Root/Hips");
    EXPECT_NE(hips, id);
    EXPECT_EQ(table.size(), 2u);
    // An entry already under the identifier stays.
    table[hips] = "kept";
    OrvikEngine::Animation::ProccessString(table, "Root/Hips");
    EXPECT_EQ(table[hips], "kept");
    EXPECT_EQ(OrvikEngine::Animation::FindString(table, hips), "kept");
    EXPECT_EQ(OrvikEngine::Animation::FindString(table, 12345u), "");
    EXPECT_EQ(gaitrix::processCRC32(""), 0u);
}

TEST(GaitrixUtility, TransitionAndFileNames)
{
    using namespace OrvikEngine::Animation;
    const struct
    {
        const char* source;
        const char* destination;
        const char* name;
    } transitions[] = {{"", "", "Entry -> Exit"}, {"A", "B", "A -> B"}, {"", "Run", "Entry -> Run"}, {"Walk", "", "Walk -> Exit"}};
    for (const auto& t : transitions)
        EXPECT_EQ(BuildTransitionName(t.source, t.destination), t.name);
    const struct
    {
        const char* path;
        const char* name;
        const char* bare;
    } files[] = {
        {"a\\b/c.anim", "c.anim", "c"}, {"c.anim", "c.anim", "c"}, {"dir\\walk", "walk", "walk"}, {"x/y.z/run.fbx", "run.fbx", "run"}};
    for (const auto& f : files)
    {
        EXPECT_EQ(FileName(f.path), f.name) << f.path;
        EXPECT_EQ(FileNameNoExt(f.path), f.bare) << f.path;
    }
}
