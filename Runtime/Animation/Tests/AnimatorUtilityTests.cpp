// Optimising and deoptimising a character: a skeleton of five nodes, a sword
// with a renderer under the hand, and two skinned renderers beside the hips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorUtility.h"
#include "Runtime/Animation/Tests/AnimatorBindingFixtures.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Testing/GLTestSupport.h"
#include "Testing/RecordingGfxDevice.h"
#include "Testing/TransferTestSupport.h"

namespace optimizetests
{
using AvatarFixture = animatorfixtures::AvatarFixture;
using animatorfixtures::PathHash;

// The index of a path here is also the index of its bone in SetUp's local and bones arrays and of
// its node in the avatar. The empty path is the root itself.
const char* const kPaths[] = {"", "Hips", "Hips/Spine", "Hips/Spine/Hand", "Hips/Leg"};

// "parent/child" names of the hierarchy below a transform, depth first.
std::string Layout(Transform& transform)
{
    std::string out;
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        Transform& child = transform.GetChild(i);
        // Each entry ends in a space, so the strings the tests expect end in one too. Siblings
        // come out in child order, so comparing this string pins their order as well as their
        // parents.
        out += transform.GetGameObject().GetName() + std::string("/") + child.GetGameObject().GetName() + " ";
        out += Layout(child);
    }
    return out;
}

void ExpectNear(const Vector3f& expected, const Vector3f& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f);
    EXPECT_NEAR(expected.y, actual.y, 1e-5f);
    EXPECT_NEAR(expected.z, actual.z, 1e-5f);
}

// Holds one character and its avatar, built anew for each test. The default pose repeats the
// scene's local positions but not the spine's rotation, so a test can tell a bone rebuilt from the
// default pose from one that kept its old place.
class AnimatorUtilityTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (Orvik::GameObject::GetMessageHandlerPtr() == nullptr)
            Orvik::GameObject::InitializeMessageIdentifiers();
        Animator::InitializeClass();
        Orvik::GameObject::InitializeMessageHandlers();
    }
    void SetUp() override
    {
        // The device is in place before the scene is built, because the renderers and meshes below
        // are created against whatever device is current.
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        root = &scene.Add("Character");
        // The root stands off the origin so that local and world positions differ: the hips at
        // local (0, 1, 0) are at (2, 1, 0) in the world.
        root->SetPosition(Vector3f(2.0f, 0.0f, 0.0f));
        hips = &scene.Add("Hips", root);
        spine = &scene.Add("Spine", hips);
        hand = &scene.Add("Hand", spine);
        leg = &scene.Add("Leg", hips);
        const Vector3f local[] = {Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0.5f, 0.1f), Vector3f(0.4f, 0.2f, 0),
                                  Vector3f(0.1f, -0.5f, 0)};
        Transform* bones[] = {root, hips, spine, hand, leg};
        // Starts at 1 so that the root keeps its place at x = 2; local[0] only goes into the
        // avatar's poses.
        for (int i = 1; i < 5; ++i)
            bones[i]->SetLocalPosition(local[i]);
        // Set on the scene alone, not in the avatar's poses. The rebuild test relies on this
        // difference when it expects the identity.
        spine->SetLocalRotation(NormalizeSafe(Quaternionf(0.0f, 0.0f, 0.3f, 0.95f)));
        // The sword has no entry in kPaths, so the avatar does not know it, yet it hangs under a
        // bone and carries a renderer.
        sword = &scene.Add("Sword", hand);
        scene.AddComponent<MeshRenderer>(*sword, CLASS_MeshRenderer);

        // The second value is the parent's index: the leg has 1, so it hangs under the hips
        // although it is listed after the hand.
        fixture.Build({{kPaths[0], -1}, {kPaths[1], 0}, {kPaths[2], 1}, {kPaths[3], 2}, {kPaths[4], 1}});
        Avatar::TOSVector table;
        for (int i = 0; i < 5; ++i)
        {
            fixture.Pose().m_X[i].t = math::float4(local[i].x, local[i].y, local[i].z, 0);
            fixture.avatar->m_DefaultPose->m_X[i].t = math::float4(local[i].x, local[i].y, local[i].z, 0);
            table[PathHash(kPaths[i])] = kPaths[i];
        }
        avatar = ProduceObject<Avatar>();
        avatar->SetAsset(fixture.avatar, table);

        body = &Skin("Body", hips, {hips, spine}, {"Hips", "Hips/Spine"});
        cape = &Skin("Cape", spine, {spine, hand}, {"Hips/Spine", "Hips/Spine/Hand"});

        animator = &scene.AddComponent<Animator>(*root, CLASS_Animator);
        animator->SetAvatar(PPtr<Avatar>(avatar));
    }
    void TearDown() override
    {
        // The avatar and the meshes are not part of the scene, so they are destroyed separately,
        // after the components that refer to them.
        scene.DestroyAll();
        for (Object* object : std::vector<Object*>{avatar, meshes[0], meshes[1]})
            if (object != nullptr)
                DestroyObjectHighLevel(object, true);
    }
    // The skin's object goes under the root, not under a bone. The bones and paths must be in the
    // same order, and rootBone must be the transform at paths[0], because that path gives the mesh
    // its root bone hash.
    SkinnedMeshRenderer& Skin(const char* name, Transform* rootBone, std::vector<Transform*> bones, std::vector<const char*> paths)
    {
        Transform& owner = scene.Add(name, root);
        SkinnedMeshRenderer& renderer = scene.AddComponent<SkinnedMeshRenderer>(owner, CLASS_SkinnedMeshRenderer);
        Mesh& mesh = *ProduceObject<Mesh>();
        // The first call fills slot 0 and a later one slot 1, so there is room for two skins, and
        // TearDown destroys just the meshes held here.
        meshes[meshes[0] == nullptr ? 0 : 1] = &mesh;
        for (const char* path : paths)
            mesh.GetWritableBoneNameHashes().push_back(PathHash(path));
        mesh.SetRootBoneNameHash(PathHash(paths[0]));
        renderer.SetMesh(&mesh);
        dynamic_array<PPtr<Transform>> list;
        for (Transform* bone : bones)
            list.push_back(PPtr<Transform>(bone));
        renderer.SetBones(list);
        renderer.SetRootBone(PPtr<Transform>(rootBone));
        return renderer;
    }
    Transform& Own(SkinnedMeshRenderer& renderer) { return renderer.GetComponent<Transform>(); }

    // Declared before the device, so it is destroyed after it.
    KeepGfxDevices keep;
    RecordingGfxDevice device;
    AvatarFixture fixture;
    TestHierarchy scene;
    Avatar* avatar = nullptr;
    Mesh* meshes[2] = {nullptr, nullptr};
    Transform *root = nullptr, *hips = nullptr, *spine = nullptr, *hand = nullptr, *leg = nullptr, *sword = nullptr;
    SkinnedMeshRenderer *body = nullptr, *cape = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorUtilityTest, OptimisingKeepsTheSwordsHandAndTheExposedBoneFlatUnderTheRoot)
{
    // Read before the call, since the hips and the spine are no longer in the hierarchy
    // afterwards.
    const Vector3f hipsAt = hips->GetPosition(), spineAt = spine->GetPosition(), swordAt = sword->GetPosition();
    const Quaternionf spineTurn = spine->GetRotation();
    // The second path names no transform and must have no effect on the result.
    const OrvikStr exposed[] = {"Hips/Leg", "Hips/Nothing"};
    OptimizeTransformHierarchy(root->GetGameObject(), exposed, 2);
    EXPECT_FALSE(animator->GetHasTransformHierarchy());
    // The hand stays because the sword hangs under it, the leg because it was exposed; both now
    // sit directly under the root.
    EXPECT_EQ("Character/Body Character/Cape Character/Hand Hand/Sword Character/Leg ", Layout(*root));
    ExpectNear(swordAt, sword->GetPosition());
    for (SkinnedMeshRenderer* renderer : {body, cape})
    {
        EXPECT_TRUE(renderer->GetBones().empty());
        EXPECT_EQ(0, renderer->GetRootBone().GetInstanceID());
    }
    // Each skin's own transform has taken the world place of its former root bone: the body is at
    // the hips, the cape at the spine.
    ExpectNear(hipsAt, Own(*body).GetPosition());
    ExpectNear(spineAt, Own(*cape).GetPosition());
    // A quaternion and its negative are the same rotation, hence the absolute value of the dot
    // product.
    EXPECT_NEAR(1.0f, std::fabs(Dot(spineTurn, Own(*cape).GetRotation())), 1e-5f);

    // Again, and the other way round on a hierarchy never optimised: nothing.
    const std::string once = Layout(*root);
    // The leg is not exposed this time, so a second pass that did any work would show up as a
    // missing leg.
    OptimizeTransformHierarchy(root->GetGameObject(), nullptr, 0);
    EXPECT_EQ(once, Layout(*root));
}

TEST_F(AnimatorUtilityTest, DeoptimisingANeverOptimisedHierarchyChangesNothing)
{
    const std::string before = Layout(*root);
    // Far from the default pose, so a rebuild would visibly move the spine back to (0, 0.5, 0.1).
    spine->SetLocalPosition(Vector3f(9, 9, 9));
    DeoptimizeTransformHierarchy(root->GetGameObject());
    EXPECT_TRUE(animator->GetHasTransformHierarchy());
    EXPECT_EQ(before, Layout(*root));
    EXPECT_EQ(Vector3f(9, 9, 9), spine->GetLocalPosition());
    EXPECT_EQ(2u, body->GetBones().size());
}

TEST_F(AnimatorUtilityTest, DeoptimisingRebuildsTheBonesAtTheDefaultPoseAndRebindsTheSkins)
{
    OptimizeTransformHierarchy(root->GetGameObject(), nullptr, 0);
    ASSERT_EQ("Character/Body Character/Cape Character/Hand Hand/Sword ", Layout(*root));
    DeoptimizeTransformHierarchy(root->GetGameObject());
    EXPECT_TRUE(animator->GetHasTransformHierarchy());
    EXPECT_EQ("Character/Body Character/Cape Character/Hips Hips/Spine Spine/Hand Hand/Sword Hips/Leg ", Layout(*root));
    // The bones are looked up by path because the rebuilt ones are new objects; of the old bone
    // pointers only the hand's is still used.
    Transform* newHips = FindRelativeTransformWithPath(*root, "Hips", false);
    Transform* newSpine = FindRelativeTransformWithPath(*root, "Hips/Spine", false);
    Transform* newHand = FindRelativeTransformWithPath(*root, "Hips/Spine/Hand", false);
    ASSERT_NE(nullptr, newHips);
    ASSERT_NE(nullptr, newSpine);
    ASSERT_EQ(hand, newHand) << "the kept hand is found by its name";
    EXPECT_EQ(0, newHips->GetGameObject().GetHideFlags());
    // The one component is the transform, so a rebuilt bone carries nothing else.
    EXPECT_EQ(1, newHips->GetGameObject().GetComponentCount());
    ExpectNear(Vector3f(0, 0.5f, 0.1f), newSpine->GetLocalPosition());
    // While flat under the root the hand had another local position; back under the spine it has
    // the one of the default pose.
    ExpectNear(Vector3f(0.4f, 0.2f, 0), hand->GetLocalPosition());
    EXPECT_EQ(Quaternionf::identity(), newSpine->GetLocalRotation()) << "the default pose, not the pose before";
    EXPECT_EQ(hand, sword->GetParent());

    ASSERT_EQ(2u, body->GetBones().size());
    // The bones must come back in the order of the mesh's name hashes, since vertex weights refer
    // to bones by index.
    EXPECT_EQ(newHips->GetInstanceID(), body->GetBones()[0].GetInstanceID());
    EXPECT_EQ(newSpine->GetInstanceID(), body->GetBones()[1].GetInstanceID());
    EXPECT_EQ(newHips->GetInstanceID(), body->GetRootBone().GetInstanceID());
    ASSERT_EQ(2u, cape->GetBones().size());
    EXPECT_EQ(hand->GetInstanceID(), cape->GetBones()[1].GetInstanceID());
    EXPECT_EQ(newSpine->GetInstanceID(), cape->GetRootBone().GetInstanceID());
}
} // namespace optimizetests
