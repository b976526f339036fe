// The avatar builder on a small humanoid hierarchy made of game objects: the
// description's checks and their messages, generic builds with and without a
// root-motion transform, the T-pose from skeleton bones, and a humanoid whose
// human matches the hierarchy's reference pose.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/gaitrix/animation/Controller.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Testing/HumanoidHierarchy.h"

using gaitrix::animation::AvatarConstant;
using Orvik::GameObject;

namespace
{
using humanoidhierarchy::kRig;
using humanoidhierarchy::kRigCount;

// Turns the kRig table into game objects and a matching description. Object i is row i of the
// table, and the tests also use that index for the avatar's nodes, for example 11 for spine_02.
// One avatar object serves all builds of a test, so a later build replaces the result of an
// earlier one.
class AvatarBuilderTest : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        RegisterClass_Avatar();
        // The class is registered just once per process, so this is skipped when its type
        // information already exists.
        if (Object::ClassIDToRTTI(CLASS_Avatar) == nullptr)
            Avatar::RegisterClass();
        HumanTrait::InitializeClass();
    }
    void SetUp() override
    {
        // Parents must come before their children in the table, because the parent is looked up
        // among the transforms made so far.
        for (int i = 0; i < kRigCount; ++i)
        {
            GameObject& go = *static_cast<GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
            go.Reset();
            go.SetName(kRig[i].name);
            go.AwakeFromLoad(kAwakeCreatedFromCode);
            Transform& t = *static_cast<Transform*>(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered));
            t.Reset();
            go.AddComponentInternal(&t);
            go.Activate();
            // The first row has no parent and becomes the root. The local position is set after
            // the parent, so it is relative to it.
            if (kRig[i].parent >= 0)
                t.SetParent(transforms[static_cast<size_t>(kRig[i].parent)], kKeepLocalValues);
            t.SetLocalPosition(Vector3f(kRig[i].x, kRig[i].y, kRig[i].z));
            transforms.push_back(&t);
            objects.push_back(&go);
        }
        avatar = static_cast<Avatar*>(Object::Produce(CLASS_Avatar, 0, kMemBaseObject, kCreateRegistered));
        humanoidhierarchy::DescribeRig(description);
    }
    void TearDown() override
    {
        DestroySingleObject(avatar);
        // Destroying the root takes the whole hierarchy with it, so the other objects are not
        // destroyed one by one.
        DestroyObjectHighLevel(objects[0], true);
    }
    GameObject& Root() { return *objects[0]; }
    // Finds the first entry with this human name, or null if there is none. The callers use the
    // result without a check, so the name must be in the description. The pointer goes into the
    // vector and is no longer valid once entries are inserted or erased.
    HumanBone* Described(const char* human)
    {
        for (HumanBone& bone : description.m_Human)
        {
            if (bone.m_HumanName == human)
                return &bone;
        }
        return nullptr;
    }
    // Returns the builder's message, which is empty when the build succeeded. The generic tests
    // turn the filter off so that all transforms of the rig become nodes, whether the description
    // lists them or not.
    std::string Build(AvatarBuilder::AvatarType type, bool filter = true, bool readLocal = false)
    {
        AvatarBuilder::Options options;
        options.m_AvatarType = type;
        options.m_UseSkeletonFilter = filter;
        options.m_ReadLocalPose = readLocal;
        return AvatarBuilder::BuildAvatar(*avatar, Root(), false, description, options);
    }

    std::vector<Transform*> transforms;
    std::vector<GameObject*> objects;
    HumanDescription description;
    Avatar* avatar = nullptr;
};
} // namespace

TEST_F(AvatarBuilderTest, TheDescriptionsChecksFailWithTheirMessages)
{
    struct Case
    {
        const char* what;
        std::function<void(AvatarBuilderTest&)> change;
        const char* message;
    };
    // Each case spoils a fresh description in one respect, so the message belongs to that one
    // check.
    const std::vector<Case> cases = {
        {"required bone missing", [](AvatarBuilderTest& t) { t.description.m_Human.erase(t.description.m_Human.begin() + 2); },
         "AvatarBuilder 'Rig': Required human bone 'LeftLowerLeg' not found"},
        {"one transform twice", [](AvatarBuilderTest& t) { t.Described("Chest")->m_BoneName = "spine_01"; },
         "AvatarBuilder 'Rig': Found duplicate transform 'spine_01' for human bone 'Chest' and 'Spine'"},
        {"one human name twice",
         [](AvatarBuilderTest& t)
         {
             HumanBone again("Neck");
             // The added entry comes last, so the message names its transform 'jaw' first and that
             // of the earlier entry, 'neck', second.
             again.m_BoneName = "jaw";
             t.description.m_Human.push_back(again);
         },
         "AvatarBuilder 'Rig': Found duplicate human bone 'Neck' with transform 'jaw' and 'neck'"},
        {"hips transform missing", [](AvatarBuilderTest& t) { t.Described("Hips")->m_BoneName = "nowhere"; },
         "AvatarBuilder 'Rig': Transform 'nowhere' for human bone 'Hips' not found"},
        {"hips parent filtered out", [](AvatarBuilderTest& t) { t.description.m_Skeleton.erase(t.description.m_Skeleton.begin()); },
         "AvatarBuilder 'Rig': Hips bone parent 'Rig' must be included in the HumanDescription Skeleton"},
        {"bone outside its parent",
         [](AvatarBuilderTest& t)
         {
             // Frees toe_R before the left foot takes it; otherwise two human bones would share a
             // transform and the duplicate check would answer instead.
             t.Described("RightToes")->m_BoneName = "";
             t.Described("LeftFoot")->m_BoneName = "toe_R";
         },
         "AvatarBuilder 'Rig': Transform 'calf_L' is not an ancestor of 'toe_R'"},
    };
    // Rebuilds the fixture within one test. The vectors and the description must be emptied in
    // between, because SetUp appends to them and index 0 would otherwise still be a destroyed
    // object. The framework's own TearDown later destroys the last set.
    const auto fresh = [this]()
    {
        AvatarBuilderTest::TearDown();
        transforms.clear();
        objects.clear();
        description = HumanDescription();
        AvatarBuilderTest::SetUp();
    };
    for (const Case& c : cases)
    {
        c.change(*this);
        EXPECT_EQ(Build(AvatarBuilder::kHumanoid), c.message) << c.what;
        EXPECT_FALSE(avatar->IsValid()) << c.what;
        fresh();
    }
    // A duplicate human name whose first entry names no transform passes that check.
    HumanBone unnamed("Neck");
    // It must go in front: the exemption holds for a first entry without a transform, while the
    // entry appended in the case above was refused.
    description.m_Human.insert(description.m_Human.begin(), unnamed);
    EXPECT_EQ(Build(AvatarBuilder::kHumanoid), "");
    // The hips at the top of the hierarchy.
    Described("Hips")->m_BoneName = "Rig";
    std::string error;
    AvatarBuilder::NamedTransforms listed;
    // Called directly rather than through BuildAvatar, so the message lacks the prefix with the
    // avatar builder's and the root's names.
    EXPECT_EQ(AvatarBuilder::GenerateAvatarMap(Root(), listed, description, false, AvatarBuilder::kHumanoid, false),
              "Hips bone 'Rig' must have a parent");
}

TEST_F(AvatarBuilderTest, GenericBuildsFindTheirRootMotionTransform)
{
    EXPECT_EQ(Build(AvatarBuilder::kGeneric, false), "");
    ASSERT_TRUE(avatar->IsValid());
    EXPECT_FALSE(avatar->IsHuman());
    EXPECT_FALSE(avatar->HasRootMotion());
    EXPECT_EQ(avatar->GetAsset()->m_AvatarSkeleton->m_Count, static_cast<UInt32>(kRigCount));
    EXPECT_EQ(avatar->GetTOS().size(), static_cast<size_t>(kRigCount));
    // The table's keys are hashes of the path below the root, and the root's own name is not part
    // of the path.
    EXPECT_EQ(avatar->GetTOS().at(gaitrix::processCRC32("pelvis/spine_01/spine_02")), "pelvis/spine_01/spine_02");
    // This array hashes the bare name instead of the path, for the same node 11.
    EXPECT_EQ(avatar->GetAsset()->m_SkeletonNameIDArray[11], gaitrix::processCRC32("spine_02"));
    EXPECT_EQ(avatar->GetAsset()->m_AvatarSkeleton->m_Node[11].m_ParentId, 10);

    description.m_RootMotionBoneName = "spine_02";
    EXPECT_EQ(Build(AvatarBuilder::kGeneric, false), "");
    ASSERT_TRUE(avatar->HasRootMotion());
    EXPECT_EQ(avatar->GetAsset()->m_RootMotionBoneIndex, 11);
    // The chain runs from the root down to the bone: Rig, pelvis, spine_01 and spine_02 make 4
    // nodes.
    EXPECT_EQ(avatar->GetAsset()->m_RootMotionSkeleton->m_Count, 4u);
    // This transform is relative to the root, so the offsets along the chain add up to 1.3, while
    // the spine_02 node alone has a local offset of 0.2.
    EXPECT_FLOAT_EQ(avatar->GetAsset()->m_RootMotionBoneX.t.y, 1.3f);

    description.m_RootMotionBoneName = "tail";
    EXPECT_EQ(Build(AvatarBuilder::kGeneric, false), "AvatarBuilder 'Rig': Cannot find root motion transform 'tail'");
    // The earlier avatar stays.
    EXPECT_TRUE(avatar->HasRootMotion());
}

TEST_F(AvatarBuilderTest, TheTPoseComesFromMatchingSkeletonBones)
{
    // Leaves entries for the first two transforms and a third that matches none, so node 5 has no
    // entry of its own.
    description.m_Skeleton.resize(3);
    description.m_Skeleton[2].m_Name = "no such transform";
    // A value that is neither the identity nor the described one, so the source of the pose can be
    // read off the result.
    transforms[5]->SetLocalPosition(Vector3f(0, 0, 0.5f));
    ASSERT_EQ(Build(AvatarBuilder::kGeneric, false), "");
    const gaitrix::skeleton::SkeletonPose& tpose = *avatar->GetAsset()->m_AvatarSkeletonPose;
    EXPECT_FLOAT_EQ(tpose.m_X[1].t.y, 1.0f);
    // Unnamed transforms keep the identity, or their local transform.
    EXPECT_EQ(tpose.m_X[5].t.z, 0.0f);
    // The default pose follows the hierarchy even where the T-pose has only the identity.
    EXPECT_FLOAT_EQ(avatar->GetAsset()->m_DefaultPose->m_X[5].t.z, 0.5f);
    ASSERT_EQ(Build(AvatarBuilder::kGeneric, false, true), "");
    // Fetched from the avatar again, because the second build has replaced the asset that tpose
    // refers to.
    EXPECT_FLOAT_EQ(avatar->GetAsset()->m_AvatarSkeletonPose->m_X[5].t.z, 0.5f);
}

TEST_F(AvatarBuilderTest, AHumanoidMatchesItsHierarchy)
{
    Described("LeftUpperLeg")->m_Limit.m_Modified = true;
    // Limits are given in degrees and stored in radians, so -40 becomes about -0.698 below. Each
    // component has its own value, so a mix-up of axes would be noticed.
    Described("LeftUpperLeg")->m_Limit.m_Min = Vector3f(-30, -40, -50);
    Described("LeftUpperLeg")->m_Limit.m_Max = Vector3f(30, 40, 50);
    ASSERT_EQ(Build(AvatarBuilder::kHumanoid), "");
    ASSERT_TRUE(avatar->IsHuman());
    const AvatarConstant& constant = *avatar->GetAsset();
    const gaitrix::human::Human& human = *constant.m_Human;
    EXPECT_TRUE(human.m_HasLeftHand);
    EXPECT_FALSE(human.m_HasRightHand);
    EXPECT_TRUE(human.m_RightHand.IsNull());
    // Bone numbers from 24 on belong to the left hand, so 27 is its entry 3. Number 30 is entry 6,
    // which the rig does not map.
    EXPECT_EQ(HumanTrait::GetBoneId(*avatar, 27), human.m_LeftHand->m_HandBoneIndex[3]);
    EXPECT_GE(HumanTrait::GetBoneId(*avatar, 27), 0);
    EXPECT_EQ(HumanTrait::GetBoneId(*avatar, 30), -1);
    // Node 0 of the human skeleton stands for the hips' parent.
    EXPECT_EQ(human.m_Skeleton->m_ID[0], gaitrix::processCRC32(""));
    // The hips are therefore node 1, directly below it.
    EXPECT_EQ(human.m_HumanBoneIndex[0], 1);
    EXPECT_NEAR(avatar->GetAxisLength(gaitrix::human::kLeftLowerLeg), 0.44f, 0.01f);
    EXPECT_NEAR(avatar->GetHumanScale(), 1.0f, 0.3f);
    EXPECT_GT(avatar->GetHumanScale(), 0.5f);
    // Three steps lead to the axes: the human bone 1 gives a node, the node gives an axes index,
    // and that index selects the entry.
    const math::Axes& axes = human.m_Skeleton->m_AxesArray[human.m_Skeleton->m_Node[human.m_HumanBoneIndex[1]].m_AxesId];
    EXPECT_FLOAT_EQ(axes.m_Limit.m_Min.y, -40 * 0.017453292f);
    EXPECT_FLOAT_EQ(axes.m_Limit.m_Max.z, 50 * 0.017453292f);
    EXPECT_EQ(constant.m_HumanSkeletonIndexCount, human.m_Skeleton->m_Count);

    AvatarBuilder::NamedTransforms listed;
    // The empty list means no filter, so all transforms of the rig are listed, in the order of the
    // table.
    AvatarBuilder::GetAllChildren(Root().GetTransform(), listed, std::vector<OrvikStr>());
    // Every path is in the table, and the feet's axes reach the ground.
    ASSERT_EQ(listed.size(), static_cast<size_t>(kRigCount));
    for (const AvatarBuilder::NamedTransform& entry : listed)
        EXPECT_EQ(avatar->GetTOS().count(gaitrix::processCRC32(entry.m_Path.c_str())), 1u) << entry.m_Path;
    EXPECT_EQ(listed[4].m_Path, "pelvis/thigh_L/calf_L/foot_L");
    // What is left of the hips' height of 1.0 after the offsets down the leg: 0.08.
    EXPECT_NEAR(avatar->GetAxisLength(gaitrix::human::kLeftFoot), 1.0f - 0.05f - 0.43f - 0.44f, 1e-4f);
    EXPECT_NEAR(avatar->GetAxisLength(gaitrix::human::kRightFoot), 1.0f - 0.05f - 0.43f - 0.44f, 1e-4f);
    std::string error;
    EXPECT_TRUE(AvatarBuilder::TPoseMatch(constant, listed, error)) << error;
    EXPECT_EQ(error, "");
    // Moves the calf off its described place by 0.01 forward and a little upward, enough for the
    // match to fail.
    transforms[3]->SetLocalPosition(Vector3f(0, -0.43f + 0.002f * human.m_Scale, 0.01f));
    EXPECT_FALSE(AvatarBuilder::TPoseMatch(constant, listed, error));
    // Searching backwards from position 0 can only match at the start, so this tests the beginning
    // of the message.
    EXPECT_EQ(error.rfind("'calf_L' : position error = ", 0), 0u) << error;
    EXPECT_NE(error.find(" mm\n"), std::string::npos);
}

TEST_F(AvatarBuilderTest, WhereTransformsShareANameTheFirstWinsForThePoseAndRootMotion)
{
    // Now nodes 11 and 16 share a name. Without entry 16 the description has a single spine_02
    // entry for the two of them.
    objects[16]->SetName("spine_02");
    description.m_Skeleton.erase(description.m_Skeleton.begin() + 16);
    description.m_RootMotionBoneName = "spine_02";
    ASSERT_EQ(Build(AvatarBuilder::kGeneric, false), "");
    const AvatarConstant& constant = *avatar->GetAsset();
    EXPECT_EQ(constant.m_RootMotionBoneIndex, 11);
    EXPECT_FLOAT_EQ(constant.m_AvatarSkeletonPose->m_X[11].t.y, 0.2f);
    // The second transform of that name got no described pose and keeps the identity.
    EXPECT_EQ(constant.m_AvatarSkeletonPose->m_X[16].t.y, 0.0f);
}
