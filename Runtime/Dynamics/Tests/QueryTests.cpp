// Scene queries through the physics manager: rays from inside and outside,
// triggers as the settings say, capsule casts that start overlapping, the
// capsule of two points, all hits in the kit's order past the touch buffer,
// and body sweeps that skip the body and follow the layer matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "External/PhysX/PxActor.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsConversions.h"
#include "Runtime/Dynamics/Tests/StepTestSupport.h"

namespace
{
// Builds small scenes of boxes and asks the manager, or a body, what a ray, capsule, sphere or
// sweep meets. The fixture adds two helpers to SceneStepTest: one places a box without a
// Rigidbody, the other makes a ray straight down. Tests compare hit.collider by address with the
// collider the helper returned, and work out expected distances from the box faces, half a unit
// from the centre. Tests that change a manager setting put it back at the end.
class QueryTest : public SceneStepTest
{
protected:
    BoxCollider& StaticBox(const Vector3f& position, const char* name = "box")
    {
        GameObject& go = Make(name);
        go.GetTransform().SetPosition(position);
        return Add<BoxCollider>(go);
    }
    // The direction has unit length, so hit distances and ray lengths are in world units.
    static Ray Down(float x, float y, float z) { return Ray(Vector3f(x, y, z), Vector3f(0.0f, -1.0f, 0.0f)); }
};
} // namespace

TEST_F(QueryTest, ARayFromInsideABoxMissesItAndOneFromOutsideHitsItsNearFace)
{
    BoxCollider& box = StaticBox(Vector3f(0.0f, 0.0f, 0.0f));
    RaycastHit hit;
    ASSERT_TRUE(manager->Raycast(Down(0.0f, 3.0f, 0.0f), 10.0f, hit, ~0u));
    EXPECT_EQ(hit.collider, &box);
    // From y = 3 down to the top face at y = 0.5 is 2.5.
    EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);
    ExpectNear(hit.point, Vector3f(0.0f, 0.5f, 0.0f));
    ExpectNear(hit.normal, Vector3f(0.0f, 1.0f, 0.0f));
    // All bits set stands for no triangle, as a box has none to name.
    EXPECT_EQ(hit.triangleIndex, 0xFFFFFFFFu);

    hit.distance = -1.0f;
    // Starts at y = 0.2, within the box's half extent of 0.5. Leaving through the bottom face does
    // not count as a hit either, and the record keeps its -1.
    EXPECT_FALSE(manager->Raycast(Down(0.0f, 0.2f, 0.0f), 10.0f, hit, ~0u));
    EXPECT_EQ(hit.distance, -1.0f);
    EXPECT_FALSE(manager->RaycastTest(Down(0.0f, 0.2f, 0.0f), 10.0f, ~0u));
    EXPECT_TRUE(manager->RaycastAll(Down(0.0f, 0.2f, 0.0f), 10.0f, ~0u).empty());
    // Too short, or a layer the mask leaves out.
    EXPECT_FALSE(manager->RaycastTest(Down(0.0f, 3.0f, 0.0f), 2.0f, ~0u));
    // The complement of 1 drops bit 0, the layer the box is on; the next line keeps that bit alone
    // and also shows that an infinite length is accepted.
    EXPECT_FALSE(manager->RaycastTest(Down(0.0f, 3.0f, 0.0f), 10.0f, ~1u));
    EXPECT_TRUE(manager->RaycastTest(Down(0.0f, 3.0f, 0.0f), std::numeric_limits<float>::infinity(), 1u));
}

TEST_F(QueryTest, TriggersAreHitOrSkippedAsTheSettingsSay)
{
    BoxCollider& trigger = StaticBox(Vector3f(0.0f, 0.0f, 0.0f), "trigger");
    trigger.SetIsTrigger(true);
    for (bool hitTriggers : {true, false})
    {
        SCOPED_TRACE(hitTriggers);
        // Switches the setting on an existing trigger, so it must take effect at the next query
        // without the collider being made again.
        manager->SetRaycastsHitTriggers(hitTriggers);
        RaycastHit hit;
        EXPECT_EQ(manager->Raycast(Down(0.0f, 3.0f, 0.0f), 10.0f, hit, ~0u), hitTriggers);
        EXPECT_EQ(manager->RaycastAll(Down(0.0f, 3.0f, 0.0f), 10.0f, ~0u).size(), hitTriggers ? 1u : 0u);
        EXPECT_EQ(manager->SphereTest(Vector3f(0.0f, 0.0f, 0.0f), 0.3f, ~0u), hitTriggers);
        EXPECT_EQ(manager->OverlapSphere(Vector3f(0.0f, 0.0f, 0.0f), 0.3f, ~0u).size(), hitTriggers ? 1u : 0u);
        EXPECT_EQ(manager->CapsuleCast(Vector3f(0.0f, 3.0f, 0.0f), Vector3f(0.0f, 4.0f, 0.0f), 0.2f, Vector3f(0.0f, -1.0f, 0.0f), 10.0f,
                                       hit, ~0u),
                  hitTriggers);
    }
    // The loop ends with the setting off, so it is turned back on.
    manager->SetRaycastsHitTriggers(true);
}

TEST_F(QueryTest, OnlyTheCastOfAllHitsReportsWhatTheCapsuleStartsIn)
{
    BoxCollider& inside = StaticBox(Vector3f(0.0f, 0.0f, 0.0f), "inside");
    BoxCollider& below = StaticBox(Vector3f(0.0f, -3.0f, 0.0f), "below");
    // The capsule lies wholly inside the first box: 0.2 to each end plus the radius of 0.1 reaches
    // 0.3, short of the face at 0.5.
    const Vector3f p1(0.0f, 0.0f, -0.2f), p2(0.0f, 0.0f, 0.2f), down(0.0f, -1.0f, 0.0f);
    RaycastHit hit;
    ASSERT_TRUE(manager->CapsuleCast(p1, p2, 0.1f, down, 10.0f, hit, ~0u));
    EXPECT_EQ(hit.collider, &below);
    // The capsule's underside is at y = -0.1 and the lower box's top at y = -2.5, which leaves
    // 2.4.
    EXPECT_NEAR(hit.distance, 2.4f, 0.02f);
    EXPECT_EQ(hit.barycentric.x, 0.0f);
    const dynamic_array<RaycastHit>& all = manager->CapsuleCastAll(p1, p2, 0.1f, down, 10.0f, ~0u);
    ASSERT_EQ(all.size(), 2u);
    // The order of the two hits is not part of the promise, so they are sorted out by collider.
    const RaycastHit& first = all[0].collider == &inside ? all[0] : all[1];
    const RaycastHit& second = all[0].collider == &inside ? all[1] : all[0];
    EXPECT_EQ(first.collider, &inside);
    // A shape the cast starts in is reported at distance zero.
    EXPECT_EQ(first.distance, 0.0f);
    EXPECT_EQ(second.collider, &below);
    EXPECT_TRUE(manager->CapsuleTest(p1, p2, 0.1f, ~0u));
    EXPECT_FALSE(manager->CapsuleTest(Vector3f(5.0f, 0.0f, 0.0f), Vector3f(5.0f, 1.0f, 0.0f), 0.1f, ~0u));
}

TEST_F(QueryTest, TheCapsuleOfTwoPointsLiesBetweenThemAlongTheirLine)
{
    struct Case
    {
        Vector3f a, b, axis;
    };
    const Case cases[] = {
        {Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 2.0f), Vector3f(0.0f, 0.0f, 1.0f)},
        {Vector3f(1.0f, 0.0f, 0.0f), Vector3f(3.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f)},
        // Along -x the shortest arc is a half turn about z.
        {Vector3f(2.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), Vector3f(-1.0f, 0.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        physx::PxTransform pose;
        const physx::PxCapsuleGeometry capsule = ToPxCapsule(c.a, c.b, 0.5f, pose);
        EXPECT_EQ(capsule.radius, 0.5f);
        // The points are 2 apart in each case, so half the distance between them is 1; the radius
        // is not included.
        EXPECT_NEAR(capsule.halfHeight, 1.0f, 1e-5f);
        ExpectNear(FromPx(pose.p), (c.a + c.b) * 0.5f);
        // The kit's capsule runs along its local x axis, so rotating x by the pose must give the
        // direction from a to b.
        ExpectNear(FromPx(pose.q.rotate(physx::PxVec3(1.0f, 0.0f, 0.0f))), c.axis);
    }
    physx::PxTransform pose;
    ToPxCapsule(Vector3f(1.0f, 1.0f, 1.0f), Vector3f(1.0f, 1.0f, 1.0f), 0.5f, pose);
    // Two equal points give no direction. The pose must still be a valid rotation: z = 1 in a unit
    // quaternion is a half turn about z.
    EXPECT_EQ(pose.q.z, 1.0f);
}

TEST_F(QueryTest, AllHitsComeBackInTheKitsOrderPastTheTouchBuffer)
{
    for (int i = 0; i < 3; ++i)
        StaticBox(Vector3f(0.0f, -2.0f * i, 0.0f));
    const dynamic_array<RaycastHit>& three = manager->RaycastAll(Down(0.0f, 5.0f, 0.0f), 100.0f, ~0u);
    ASSERT_EQ(three.size(), 3u);
    for (const RaycastHit& hit : three)
        EXPECT_EQ(hit.triangleIndex, 0xFFFFFFFFu);
    for (int i = 3; i < 200; ++i)
        StaticBox(Vector3f(0.0f, -2.0f * i, 0.0f));
    // The last box is centred at y = -398, well within reach. 200 hits are more than one buffer of
    // 128 holds, so the manager has to gather them in several rounds.
    EXPECT_EQ(manager->RaycastAll(Down(0.0f, 5.0f, 0.0f), 1000.0f, ~0u).size(), 200u);
    // The sphere spans y = -450 to 50 and so covers the whole column.
    EXPECT_EQ(manager->OverlapSphere(Vector3f(0.0f, -200.0f, 0.0f), 250.0f, ~0u).size(), 200u);

    // A body's sweep of all hits takes one buffer of 128.
    GameObject& go = Make("sweeper");
    go.GetTransform().SetPosition(Vector3f(0.0f, 5.0f, 0.0f));
    Rigidbody& body = Add<Rigidbody>(go);
    SphereCollider& sphere = Add<SphereCollider>(go);
    sphere.SetRadius(0.2f);
    // Unlike the manager's queries, this one is cut off: 200 boxes lie in the path and 128 come
    // back.
    EXPECT_EQ(body.SweepTestAll(Vector3f(0.0f, -1.0f, 0.0f), 1000.0f).size(), 128u);
}

TEST_F(QueryTest, ABodySweepSkipsItsOwnCollidersAndLayersItsLayerDoesNotMeet)
{
    GameObject& go = Make("body");
    go.SetLayer(9);
    go.GetTransform().SetPosition(Vector3f(0.0f, 3.0f, 0.0f));
    Rigidbody& body = Add<Rigidbody>(go);
    Add<SphereCollider>(go);
    GameObject& child = Make("own", &go.GetTransform());
    child.GetTransform().SetLocalPosition(Vector3f(0.0f, -1.0f, 0.0f));
    // The child has no Rigidbody of its own, so its box belongs to the body above. It sits at y =
    // 2, right in the sweep's path, and would be hit first if it were not skipped.
    Add<BoxCollider>(child);
    BoxCollider& other = StaticBox(Vector3f(0.0f, -2.0f, 0.0f), "other");
    other.GetGameObject().SetLayer(8);

    RaycastHit hit;
    ASSERT_TRUE(body.SweepTest(Vector3f(0.0f, -1.0f, 0.0f), 20.0f, hit));
    EXPECT_EQ(hit.collider, &other);
    EXPECT_GT(hit.distance, 0.0f);
    for (const RaycastHit& all : body.SweepTestAll(Vector3f(0.0f, -1.0f, 0.0f), 20.0f))
        EXPECT_EQ(all.collider, &other);

    // Layer 9 is the body's and 8 the other box's. With the pair ignored the sweep finds nothing,
    // though no object has moved.
    manager->IgnoreCollision(8, 9, true);
    EXPECT_FALSE(body.SweepTest(Vector3f(0.0f, -1.0f, 0.0f), 20.0f, hit));
    EXPECT_TRUE(body.SweepTestAll(Vector3f(0.0f, -1.0f, 0.0f), 20.0f).empty());
    manager->IgnoreCollision(8, 9, false);
}
