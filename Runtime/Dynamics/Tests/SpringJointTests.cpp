// Spring joints: the reset values and flags the kit receives, the order in
// which the range is handed over, and a chain of bodies hanging on springs.
#include <gtest/gtest.h>

#include "External/PhysX/PxJoint.h"
#include "Runtime/Dynamics/Dynamics3/SpringJoint.h"
#include "Runtime/Dynamics/Tests/StepTestSupport.h"

namespace
{
// Checks spring joints against the kit's distance joint that stands behind each one. BodyObject
// makes a sphere with a body, a test adds a SpringJoint to it, and Kit gives the kit's view to
// compare with what the component was told. The first two tests read values without stepping; the
// last lets the springs work for 150 fixed steps. The fixture's teardown destroys the objects and
// skips those a test has already destroyed.
class SpringJointTest : public SceneStepTest
{
protected:
    GameObject& BodyObject(const char* name, const Vector3f& position, bool gravity)
    {
        GameObject& go = Make(name);
        go.GetTransform().SetPosition(position);
        Rigidbody& body = Add<Rigidbody>(go);
        body.SetUseGravity(gravity);
        Add<SphereCollider>(go).SetRadius(0.2f);
        return go;
    }
    // An unchecked cast: the joint must already have its kit joint, or the reference is bound to
    // null.
    static physx::PxDistanceJoint& Kit(SpringJoint& joint) { return *static_cast<physx::PxDistanceJoint*>(joint.GetKitJoint()); }
};
} // namespace

TEST_F(SpringJointTest, TheResetValuesReachTheKitWithTheThreeFlagsAndBothAnchorsMeet)
{
    GameObject& go = BodyObject("a", Vector3f(1.0f, 2.0f, 3.0f), false);
    SpringJoint& joint = Add<SpringJoint>(go);
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    EXPECT_EQ(Kit(joint).getStiffness(), 10.0f);
    EXPECT_FLOAT_EQ(Kit(joint).getDamping(), 0.2f);
    EXPECT_EQ(Kit(joint).getMinDistance(), 0.0f);
    EXPECT_EQ(Kit(joint).getMaxDistance(), 0.0f);
    const physx::PxDistanceJointFlags all = physx::PxDistanceJointFlag::eMAX_DISTANCE_ENABLED |
                                            physx::PxDistanceJointFlag::eMIN_DISTANCE_ENABLED | physx::PxDistanceJointFlag::eSPRING_ENABLED;
    EXPECT_EQ(Kit(joint).getDistanceJointFlags() & all, all);
    // Actor 0 is the joint's own body and actor 1 the world, as no body is connected. The body is
    // unrotated, so adding its position turns its local anchor into a world point.
    const physx::PxTransform own = joint.GetKitJoint()->getLocalPose(physx::PxJointActorIndex::eACTOR0);
    const physx::PxTransform world = joint.GetKitJoint()->getLocalPose(physx::PxJointActorIndex::eACTOR1);
    ExpectNear(Vector3f(own.p.x, own.p.y, own.p.z) + Vector3f(1.0f, 2.0f, 3.0f), Vector3f(world.p.x, world.p.y, world.p.z));
    joint.SetSpring(4.0f);
    joint.SetDamper(1.0f);
    EXPECT_EQ(Kit(joint).getStiffness(), 4.0f);
    EXPECT_EQ(Kit(joint).getDamping(), 1.0f);
}

TEST_F(SpringJointTest, TheRangeIsHandedOverInAnOrderThatKeepsTheKitsEndsApart)
{
    struct Case
    {
        float newMax;
        float kitMin, kitMax;
    };
    // From a range of 2 to 5, a new maximum of 1 reaches the kit as 1 to 2, the ends swapped; 8
    // gives 2 to 8.
    for (const Case& c : {Case{1.0f, 1.0f, 2.0f}, Case{8.0f, 2.0f, 8.0f}})
    {
        SCOPED_TRACE(c.newMax);
        GameObject& go = BodyObject("a", Vector3f(0.0f, 0.0f, 0.0f), false);
        SpringJoint& joint = Add<SpringJoint>(go);
        // The maximum goes first because both ends start at 0; a minimum of 2 set first would lie
        // above it.
        joint.SetMaxDistance(5.0f);
        joint.SetMinDistance(2.0f);
        ASSERT_EQ(Kit(joint).getMinDistance(), 2.0f);
        ASSERT_EQ(Kit(joint).getMaxDistance(), 5.0f);
        joint.SetMaxDistance(c.newMax);
        EXPECT_EQ(Kit(joint).getMinDistance(), c.kitMin);
        EXPECT_EQ(Kit(joint).getMaxDistance(), c.kitMax);
        // The component keeps both values as given, even when the minimum exceeds the maximum.
        EXPECT_EQ(joint.GetMinDistance(), 2.0f);
        EXPECT_EQ(joint.GetMaxDistance(), c.newMax);
        DestroyObjectHighLevel(&go);
    }
}

TEST_F(SpringJointTest, AChainOfThreeHangsOnItsSprings)
{
    // A fixed top and three links 1 m apart, each free up to 1 m.
    GameObject& top = BodyObject("top", Vector3f(0.0f, 10.0f, 0.0f), false);
    // Without this the links would drag the top down; turning gravity off does not stop a spring's
    // pull.
    top.GetComponent<Rigidbody>().SetIsKinematic(true);
    GameObject* above = &top;
    std::vector<GameObject*> links;
    for (int i = 1; i <= 3; ++i)
    {
        GameObject& link = BodyObject("link", Vector3f(0.0f, 10.0f - i, 0.0f), true);
        SpringJoint& joint = Add<SpringJoint>(link);
        joint.SetConnectedBody(&above->GetComponent<Rigidbody>());
        // Measured from the origin of the body above.
        joint.SetAutoConfigureConnectedAnchor(false);
        joint.SetConnectedAnchor(Vector3f(0.0f, 0.0f, 0.0f));
        joint.SetMaxDistance(1.0f);
        joint.SetSpring(500.0f);
        joint.SetDamper(20.0f);
        links.push_back(&link);
        above = &link;
    }
    for (int i = 0; i < 150; ++i)
        manager->FixedUpdate();
    // Each spring stretches a little past its range under what hangs below it.
    float y = 10.0f;
    for (GameObject* link : links)
    {
        const float gap = y - link->GetTransform().GetPosition().y;
        // With links of 1 kg the top spring would carry 3 × 9.81 = 29.4 N, a stretch of about 0.06
        // m at 500 N/m.
        EXPECT_GT(gap, 1.0f);
        EXPECT_LT(gap, 1.2f);
        EXPECT_NEAR(link->GetTransform().GetPosition().x, 0.0f, 1e-3f);
        y = link->GetTransform().GetPosition().y;
    }
}
