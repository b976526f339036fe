// The 2D joints: the base's lifecycle (when the library joint is made, kept,
// replaced and destroyed), the anchors, and the distance, spring, hinge,
// slider and wheel joints' settings, live changes, read-backs and old data.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Physics2D/Joints2D.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// Carries the version 1 layout of a slider, a lone angle, so that a test can write old bytes and
// read them into a live SliderJoint2D. The type string names the live class, so the generated tree
// describes the record as that type.
struct StoredSliderV1
{
    float angle = 0.0f;
    static const char* GetTypeString() { return "SliderJoint2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The reader tells old data from new by this version number. The upgrade that turns the
        // angle hangs on it, so it has to stay 1 whatever the live class moves on to.
        transfer.SetVersion(1);
        transfer.Transfer(angle, "m_Angle");
    }
};

// In version 1 the suspension direction is a vector, which the reader has to turn into an angle.
// The ratio and the frequency keep their meaning and must come through the upgrade unchanged.
struct StoredSuspensionV1
{
    float dampingRatio = 0.5f;
    float frequency = 3.0f;
    Vector2f axis{0.0f, 1.0f};
    static const char* GetTypeString() { return "JointSuspension2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(dampingRatio, "m_DampingRatio");
        transfer.Transfer(frequency, "m_Frequency");
        transfer.Transfer(axis, "m_LocalAxis");
    }
};

// Fixture for the joint tests. It turns gravity off so that bodies move only through joints,
// motors and the velocities a test gives them; HingeReadBacks switches gravity on again because it
// needs a load.
class Joint2DTest : public Physics2DTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, as the next line already uses the settings it holds.
        Physics2DTest::SetUp();
        settings->SetGravity(Vector2f(0.0f, 0.0f));
    }
    // The cast to T is unchecked, so the class ID must belong to T. The tests pair 231 with the
    // spring, 232 with the distance joint, 233 with the hinge, 234 with the slider and 235 with
    // the wheel.
    template <class T> T& AddJoint(Rigidbody2D& body, int classID)
    {
        Orvik::Component* component = AddComponent(body.GetGameObject(), classID, nullptr, nullptr);
        EXPECT_NE(component, nullptr);
        return *static_cast<T*>(component);
    }
    // Body A at the origin with a joint of the class to body B at `other`.
    template <class T> T& MakePair(int classID, Rigidbody2D** outB = nullptr, const Vector3f& other = Vector3f(1, 0, 0))
    {
        Rigidbody2D& a = MakeBody("a");
        Rigidbody2D& b = MakeBody("b", other);
        if (outB != nullptr)
            *outB = &b;
        T& joint = AddJoint<T>(a, classID);
        // Connecting comes last, with both bodies in place. Setting the connected body builds a
        // new library joint, and for a hinge it also measures the reference angle from the poses
        // the bodies have at that moment.
        joint.SetConnectedBody(&b);
        return joint;
    }
    // Runs whole fixed updates, so the component side takes part as well as the library's solver.
    // The period tests turn a count of these steps into seconds with kStep.
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            Manager().FixedUpdate();
    }
    // Reads the library body and not the transform, so the value is the solver's own. The body
    // must exist, which rules out calling this for a deactivated object.
    static b2Vec2 Pos(const Rigidbody2D& body) { return body.GetBody()->GetPosition(); }
    // Measures between body origins. That equals the joint's length only while the anchors sit at
    // the origins, and the tests that use it leave the anchors alone.
    static float Distance(const Rigidbody2D& a, const Rigidbody2D& b) { return (Pos(a) - Pos(b)).Length(); }
};
} // namespace

// ---- the base

TEST_F(Joint2DTest, ConnectedToItselfWarnsAndMakesNoJoint)
{
    Rigidbody2D& a = MakeBody("selfish");
    HingeJoint2D& hinge = AddJoint<HingeJoint2D>(a, 233);
    // The capture starts after the component is added, so the warning it finds comes from the
    // connect call alone.
    LogCapture log;
    hinge.SetConnectedBody(&a);
    // A hinge with no connected body is tied to the ground, as the next test shows. Null here
    // therefore means that connecting to itself leaves not even that joint behind.
    EXPECT_EQ(hinge.GetJoint(), nullptr);
    EXPECT_TRUE(log.Contains("Cannot create 2D joint on 'selfish' as it connects to itself."));
}

TEST_F(Joint2DTest, WithoutConnectedBodyTheConnectedAnchorIsAWorldPoint)
{
    Rigidbody2D& a = MakeBody("a");
    HingeJoint2D& hinge = AddJoint<HingeJoint2D>(a, 233);
    hinge.SetConnectedAnchor(Vector2f(3.0f, 4.0f));
    ASSERT_NE(hinge.GetJoint(), nullptr);
    // The library needs two bodies for a joint, so the shared ground body stands in as body B.
    EXPECT_EQ(hinge.GetJoint()->GetBodyB(), GetPhysicsGroundBody2D());
    // The body starts 5 units from the point (3, 4), and the solver closes such a gap bit by bit
    // over many steps. The body's anchor is its origin, so its position itself ends on the point.
    Step(200);
    EXPECT_NEAR(a.GetPosition().x, 3.0f, 0.01f);
    EXPECT_NEAR(a.GetPosition().y, 4.0f, 0.01f);
}

TEST_F(Joint2DTest, AnchorsAreScaledByTheLossyScale)
{
    Rigidbody2D& a = MakeBody("a");
    // The negative y scale checks that mirroring reaches the anchor too: (1, 1) becomes (1 * 2, 1
    // * -1) = (2, -1).
    a.GetTransform().SetLocalScale(Vector3f(2.0f, -1.0f, 1.0f));
    HingeJoint2D& hinge = AddJoint<HingeJoint2D>(a, 233);
    hinge.SetAnchor(Vector2f(1.0f, 1.0f));
    ASSERT_NE(hinge.GetJoint(), nullptr);
    // Library bodies have no scale, so the scale has to be worked into the local anchor before the
    // library gets it.
    const b2Vec2 local = static_cast<b2RevoluteJoint*>(hinge.GetJoint())->GetLocalAnchorA();
    EXPECT_FLOAT_EQ(local.x, 2.0f);
    EXPECT_FLOAT_EQ(local.y, -1.0f);
}

TEST_F(Joint2DTest, EnablingMakesTheJointAndDisablingDestroysIt)
{
    b2World& world = *GetPhysicsWorld2D();
    // Counting relative to this value keeps the test independent of joints that are already in the
    // world.
    const int before = world.GetJointCount();
    Rigidbody2D* b = nullptr;
    HingeJoint2D& hinge = MakePair<HingeJoint2D>(233, &b);
    EXPECT_NE(hinge.GetJoint(), nullptr);
    hinge.SetEnabled(false);
    EXPECT_EQ(hinge.GetJoint(), nullptr);
    // A disabled joint only stores a new anchor.
    hinge.SetAnchor(Vector2f(0.5f, 0.0f));
    EXPECT_EQ(hinge.GetJoint(), nullptr);
    EXPECT_EQ(hinge.GetAnchor(), Vector2f(0.5f, 0.0f));
    EXPECT_EQ(world.GetJointCount(), before);
    hinge.SetEnabled(true);
    ASSERT_NE(hinge.GetJoint(), nullptr);
    EXPECT_EQ(world.GetJointCount(), before + 1);
    // The anchor set while the joint was disabled must show up in the new library joint, which is
    // built from the stored settings.
    EXPECT_FLOAT_EQ(static_cast<b2RevoluteJoint*>(hinge.GetJoint())->GetLocalAnchorA().x, 0.5f);
}

TEST_F(Joint2DTest, ConnectedBodyAndCollideConnectedReplaceTheJointAndWakeBothBodies)
{
    Rigidbody2D* b = nullptr;
    HingeJoint2D& hinge = MakePair<HingeJoint2D>(233, &b);
    Rigidbody2D& a = *hinge.GetGameObject().QueryComponent<Rigidbody2D>();
    // A mark on the live joint that a new one would not carry.
    static_cast<b2RevoluteJoint*>(hinge.GetJoint())->SetMotorSpeed(123.0f);
    // The bodies go to sleep after the mark is made, because changing a motor speed in the library
    // wakes both bodies. In the other order the wake checks below would start with bodies already
    // awake.
    a.SetSleeping(true);
    b->SetSleeping(true);
    hinge.SetCollideConnected(true);
    ASSERT_NE(hinge.GetJoint(), nullptr);
    // The mark was put on the library joint behind the component's back, so a rebuild from the
    // component's settings loses it. A speed of 0 proves that the joint was replaced and not
    // edited.
    EXPECT_EQ(static_cast<b2RevoluteJoint*>(hinge.GetJoint())->GetMotorSpeed(), 0.0f);
    EXPECT_TRUE(hinge.GetJoint()->GetCollideConnected());
    EXPECT_FALSE(a.IsSleeping());
    EXPECT_FALSE(b->IsSleeping());

    static_cast<b2RevoluteJoint*>(hinge.GetJoint())->SetMotorSpeed(123.0f);
    // This is the body already connected, and the joint is still replaced. There is no shortcut
    // for an equal value, and callers can use that to have the joint measured anew.
    hinge.SetConnectedBody(b);
    EXPECT_EQ(static_cast<b2RevoluteJoint*>(hinge.GetJoint())->GetMotorSpeed(), 0.0f);
}

TEST_F(Joint2DTest, DeactivatingTheConnectedObjectRemovesTheJointForGood)
{
    Rigidbody2D* b = nullptr;
    HingeJoint2D& hinge = MakePair<HingeJoint2D>(233, &b);
    ASSERT_NE(hinge.GetJoint(), nullptr);
    // Deactivating the object takes its library body away, and a library joint cannot outlive
    // either of its bodies. The component must drop its pointer at the same time.
    b->GetGameObject().SetSelfActive(false);
    EXPECT_EQ(hinge.GetJoint(), nullptr);
    // The hinge is not rebuilt when the other object returns, nor by the step below. A joint comes
    // back only when something on the hinge's side makes it, such as setting the connected body
    // again.
    b->GetGameObject().SetSelfActive(true);
    EXPECT_EQ(hinge.GetJoint(), nullptr);
    Step();
    EXPECT_EQ(hinge.GetJoint(), nullptr);
}

TEST_F(Joint2DTest, AJointFreedWithoutDeactivationLeavesNoLibraryJoint)
{
    b2World& world = *GetPhysicsWorld2D();
    const int before = world.GetJointCount();
    Rigidbody2D* b = nullptr;
    HingeJoint2D& hinge = MakePair<HingeJoint2D>(233, &b);
    HingeJoint2D& back = AddJoint<HingeJoint2D>(*b, 233);
    // The second joint runs the other way, from b to a, so each body carries one joint it owns and
    // one owned by the other object. That gives the two joints counted below.
    back.SetConnectedBody(hinge.GetGameObject().QueryComponent<Rigidbody2D>());
    ASSERT_EQ(world.GetJointCount(), before + 2);
    // A wholesale unload frees the objects without deactivating them; the
    // second body's clean-up must meet no joint of a freed component.
    UnloadGameObjectAndComponents(hinge.GetGameObject());
    // Both joints are gone after only a's object was freed: the one its hinge owned, and the one
    // b's hinge had attached to a's body.
    EXPECT_EQ(world.GetJointCount(), before);
    UnloadGameObjectAndComponents(b->GetGameObject());
    // Stepping makes the world walk its bodies and joints, which would touch any that were left
    // pointing at freed memory.
    Step(2);
    EXPECT_EQ(world.GetJointCount(), before);
}

TEST_F(Joint2DTest, StoredFormAndNaNAnchors)
{
    // The object is produced on its own, without a game object or a body, so this test concerns
    // stored data and no library joint.
    HingeJoint2D* stored = static_cast<HingeJoint2D*>(Object::Produce(233, 0, kMemBaseObject, kCreateRegistered));
    stored->SetAnchor(Vector2f(kNaN, 1.0f));
    stored->SetConnectedAnchor(Vector2f(2.0f, kInf));
    HingeJoint2D* loaded = static_cast<HingeJoint2D*>(Object::Produce(233, 0, kMemBaseObject, kCreateRegistered));
    ReadObjectFromBytes(*loaded, WriteObjectToBytes(*stored));
    // One bad component discards the whole anchor: (NaN, 1) loads as (0, 0) and not as (0, 1). The
    // infinite y of the connected anchor does the same to its sound x of 2.
    EXPECT_EQ(loaded->GetAnchor(), Vector2f(0.0f, 0.0f));
    EXPECT_EQ(loaded->GetConnectedAnchor(), Vector2f(0.0f, 0.0f));

    TypeTree tree;
    GenerateObjectTree(*stored, tree);
    std::vector<std::string> names;
    for (TypeTreeIterator field = tree.Root().Children(); !field.IsNull(); field = field.Next())
    {
        names.push_back(field.Name());
        if (names.back() == "m_Anchor" || names.back() == "m_ConnectedAnchor")
        {
            EXPECT_NE(field.GetNode()->m_MetaFlag & 0x200000u, 0u) << names.back();
        }
    }
    // Comparing vectors checks the order as well as the names. Adding, renaming or moving a stored
    // field breaks this list, and such a change has to be weighed against data already written.
    EXPECT_EQ(names, (std::vector<std::string>{"m_GameObject", "m_Enabled", "m_CollideConnected", "m_ConnectedRigidBody", "m_Anchor",
                                               "m_ConnectedAnchor", "m_UseMotor", "m_Motor", "m_UseLimits", "m_AngleLimits"}));
    // Nothing else owns the two produced objects, so the test destroys them itself.
    DestroySingleObject(loaded);
    DestroySingleObject(stored);
}

// ---- distance and spring

TEST_F(Joint2DTest, DistancesAreClampedOnBothJoints)
{
    // Each row is the distance given and the distance read back. Zero and negative lengths rise to
    // 0.005, lengths above a million fall to a million, and 2.5 passes through.
    const float cases[][2] = {{0.0f, 0.005f}, {-1.0f, 0.005f}, {2000000.0f, 1000000.0f}, {2.5f, 2.5f}};
    DistanceJoint2D& distance = MakePair<DistanceJoint2D>(232);
    SpringJoint2D& spring = MakePair<SpringJoint2D>(231);
    for (const auto& c : cases)
    {
        distance.SetDistance(c[0]);
        spring.SetDistance(c[0]);
        EXPECT_FLOAT_EQ(distance.GetDistance(), c[1]) << c[0];
        EXPECT_FLOAT_EQ(spring.GetDistance(), c[1]) << c[0];
    }
    // The damping ratio is held to the range 0 to 1, so 1.5 reads back as 1 and -0.2 as 0.
    spring.SetDampingRatio(1.5f);
    EXPECT_EQ(spring.GetDampingRatio(), 1.0f);
    spring.SetDampingRatio(-0.2f);
    EXPECT_EQ(spring.GetDampingRatio(), 0.0f);
}

TEST_F(Joint2DTest, DistanceJointIsARodOrARopeAndChangesLengthInPlace)
{
    DistanceJoint2D& joint = MakePair<DistanceJoint2D>(232);
    joint.SetDistance(2.0f);
    b2DistanceJoint* rod = static_cast<b2DistanceJoint*>(joint.GetJoint());
    ASSERT_NE(rod, nullptr);
    // Equal minimum and maximum lengths with no stiffness make a rigid rod: the solver allows
    // neither a shorter nor a longer distance.
    EXPECT_FLOAT_EQ(rod->GetMinLength(), 2.0f);
    EXPECT_FLOAT_EQ(rod->GetMaxLength(), 2.0f);
    EXPECT_EQ(rod->GetStiffness(), 0.0f);
    // The same value changes nothing: the mark stays.
    rod->SetDamping(7.0f);
    joint.SetMaxDistanceOnly(false);
    EXPECT_EQ(static_cast<b2DistanceJoint*>(joint.GetJoint())->GetDamping(), 7.0f);
    joint.SetDistance(1.5f);
    EXPECT_EQ(static_cast<b2DistanceJoint*>(joint.GetJoint())->GetDamping(), 7.0f);
    // Shrinking from 2 to 1.5 is the delicate case. The library does not let the maximum fall
    // below the minimum, so lowering the maximum first would leave it at 2. Reading both ends back
    // shows that the new length reached each.
    EXPECT_FLOAT_EQ(static_cast<b2DistanceJoint*>(joint.GetJoint())->GetMinLength(), 1.5f);
    EXPECT_FLOAT_EQ(static_cast<b2DistanceJoint*>(joint.GetJoint())->GetMaxLength(), 1.5f);

    joint.SetMaxDistanceOnly(true);
    // Switching between rod and rope replaces the library joint, so the old pointer is dead and
    // must be fetched again. The lost damping mark on the next line confirms the rebuild.
    b2DistanceJoint* rope = static_cast<b2DistanceJoint*>(joint.GetJoint());
    EXPECT_EQ(rope->GetDamping(), 0.0f);
    // The library raises a smaller minimum length to its linear slop, so this is as close to no
    // minimum as the joint can get.
    EXPECT_FLOAT_EQ(rope->GetMinLength(), b2_linearSlop);
    EXPECT_FLOAT_EQ(rope->GetMaxLength(), 1.5f);
    joint.SetDistance(3.0f);
    // The pointer fetched above is still used here, which holds only because a change of length
    // edits the joint in place.
    EXPECT_FLOAT_EQ(rope->GetMaxLength(), 3.0f);
    EXPECT_FLOAT_EQ(rope->GetMinLength(), b2_linearSlop);
}

TEST_F(Joint2DTest, RopeHoldsOnlyTheMaximum)
{
    Rigidbody2D* b = nullptr;
    // The pair starts 0.5 apart under a maximum of 1, so the rope is slack at first. A rod of
    // length 1 would push the bodies apart here.
    DistanceJoint2D& rope = MakePair<DistanceJoint2D>(232, &b, Vector3f(0.5f, 0, 0));
    rope.SetMaxDistanceOnly(true);
    rope.SetDistance(1.0f);
    Rigidbody2D& a = *rope.GetGameObject().QueryComponent<Rigidbody2D>();
    b->SetVelocity(Vector2f(-0.5f, 0.0f));
    Step(10);
    // Closer is free...
    EXPECT_LT(Distance(a, *b), 0.45f);
    b->SetVelocity(Vector2f(5.0f, 0.0f));
    // At 5 units a second b would soon be far away. The taut rope makes it drag a along instead,
    // and the bound of 1.02 leaves the solver a little stretch.
    Step(60);
    // ...further is not.
    EXPECT_LT(Distance(a, *b), 1.02f);
}

TEST_F(Joint2DTest, SpringPeriodFollowsTheFrequencyAndNoLimitHoldsAtRest)
{
    Rigidbody2D* b = nullptr;
    // Starting at 0.8 with a rest length of 1 squeezes the spring by 0.2. Undamped, it should
    // swing between about 0.8 and 1.2.
    SpringJoint2D& spring = MakePair<SpringJoint2D>(231, &b, Vector3f(0.8f, 0, 0));
    spring.SetDistance(1.0f);
    spring.SetFrequency(1.0f);
    spring.SetDampingRatio(0.0f);
    Rigidbody2D& a = *spring.GetGameObject().QueryComponent<Rigidbody2D>();
    ASSERT_NE(spring.GetJoint(), nullptr);
    // Crossings of the rest length upwards, one per period.
    std::vector<float> crossings;
    float previous = Distance(a, *b) - 1.0f;
    float longest = 0.0f;
    for (int i = 1; i <= 200; ++i)
    {
        Step();
        const float now = Distance(a, *b) - 1.0f;
        longest = std::max(longest, now + 1.0f);
        // A change of sign from below marks an upward crossing, and the time within the step is
        // interpolated. With previous at -0.03 and now at 0.01 the crossing lies 0.03 / 0.04 =
        // 0.75 of the way through step i.
        if (previous < 0.0f && now >= 0.0f)
            crossings.push_back((i - 1 + previous / (previous - now)) * kStep);
        previous = now;
    }
    ASSERT_GE(crossings.size(), 3u);
    // There is one period fewer than there are crossings. Crossings at 0.25, 1.25 and 2.25 seconds
    // give 2 / 2 = 1 second, and averaging over the run evens out the error of each interpolation.
    const float period = (crossings.back() - crossings.front()) / static_cast<float>(crossings.size() - 1);
    EXPECT_NEAR(period, 1.0f, 0.02f);
    // Pushed together they fly apart past the rest length.
    EXPECT_GT(longest, 1.1f);
}

TEST_F(Joint2DTest, SpringWithoutFrequencyIsRigidAndSpringsAgainWhenSetBack)
{
    Rigidbody2D* b = nullptr;
    SpringJoint2D& spring = MakePair<SpringJoint2D>(231, &b, Vector3f(1.3f, 0, 0));
    spring.SetDistance(1.0f);
    // A frequency of 0 gives no stiffness, and a spring without stiffness would hold nothing. The
    // joint becomes a rod of the rest length instead, which pulls the pair in from 1.3.
    spring.SetFrequency(0.0f);
    Rigidbody2D& a = *spring.GetGameObject().QueryComponent<Rigidbody2D>();
    b2DistanceJoint* joint = static_cast<b2DistanceJoint*>(spring.GetJoint());
    EXPECT_EQ(joint->GetStiffness(), 0.0f);
    EXPECT_FLOAT_EQ(joint->GetMinLength(), 1.0f);
    EXPECT_FLOAT_EQ(joint->GetMaxLength(), 1.0f);
    Step(30);
    const float held = Distance(a, *b);
    EXPECT_NEAR(held, 1.0f, 0.01f);
    Step(10);
    // After the pull-in the distance must stay put. A soft spring would still be swinging through
    // these ten steps.
    EXPECT_NEAR(Distance(a, *b), held, 0.002f);

    b->SetVelocity(Vector2f(2.0f, 0.0f));
    spring.SetFrequency(1.0f);
    // The library pointer was fetched before the change, so the frequency has to be applied to the
    // live joint without replacing it.
    EXPECT_GT(joint->GetStiffness(), 0.0f);
    Step(10);
    // A rod would hold the distance near 1 whatever the speed. Stretching past 1.1 shows that the
    // length limits were opened again and not only the stiffness restored.
    EXPECT_GT(Distance(a, *b), 1.1f);
}

TEST_F(Joint2DTest, SpringKeepsItsFrequencyWhenTheBodysMassOrTypeChanges)
{
    // A body held by a 1 Hz spring to a world point 1.3 away, rest length 1:
    // it swings about x = 0.3.
    Rigidbody2D& a = MakeBody("a");
    SpringJoint2D& spring = AddJoint<SpringJoint2D>(a, 231);
    spring.SetConnectedAnchor(Vector2f(1.3f, 0.0f));
    spring.SetDistance(1.0f);
    spring.SetFrequency(1.0f);
    spring.SetDampingRatio(0.0f);
    ASSERT_NE(spring.GetJoint(), nullptr);
    // Each call carries on from wherever the last one left the body, so the second measures a
    // swing already under way. Only the spacing of the crossings counts, so the starting phase
    // does not matter.
    auto period = [&](int steps)
    {
        // Crossings of the rest position upwards, one per period.
        std::vector<float> crossings;
        float previous = a.GetPosition().x - 0.3f;
        for (int i = 1; i <= steps; ++i)
        {
            Step();
            const float now = a.GetPosition().x - 0.3f;
            if (previous < 0.0f && now >= 0.0f)
                crossings.push_back((i - 1 + previous / (previous - now)) * kStep);
            previous = now;
        }
        // The lambda returns a value, so it cannot use the ASSERT form, which needs a void
        // function. The next line guards the division for itself: with fewer than two crossings it
        // answers 0, which fails the caller's check.
        EXPECT_GE(crossings.size(), 3u);
        return crossings.size() < 2 ? 0.0f : (crossings.back() - crossings.front()) / static_cast<float>(crossings.size() - 1);
    };
    EXPECT_NEAR(period(200), 1.0f, 0.02f);
    // With the stiffness left as it was, four times the mass would double the period, as it grows
    // with the square root of the mass. Staying at 1 second means that the stiffness is worked out
    // again from the new mass.
    a.SetMass(4.0f);
    EXPECT_NEAR(period(200), 1.0f, 0.02f);

    // Made on a kinematic body the spring has no mass to work with; it pulls
    // once the body is dynamic.
    Rigidbody2D& k = MakeBody("k", Vector3f(0.0f, 5.0f, 0.0f));
    // The body turns kinematic before the spring is added, so the library joint is first built
    // while there is no mass to derive a stiffness from.
    k.SetIsKinematic(true);
    SpringJoint2D& held = AddJoint<SpringJoint2D>(k, 231);
    held.SetConnectedAnchor(Vector2f(1.5f, 5.0f));
    held.SetDistance(1.0f);
    ASSERT_NE(held.GetJoint(), nullptr);
    k.SetIsKinematic(false);
    Step(10);
    // The anchor is 1.5 away against a rest length of 1, so the spring should draw the body
    // towards x = 0.5. A stiffness left over from the kinematic state would leave it at 0.
    EXPECT_GT(k.GetPosition().x, 0.1f);
}

TEST_F(Joint2DTest, WheelSuspensionFollowsTheBodiesMasses)
{
    Rigidbody2D& a = MakeBody("a");
    Rigidbody2D& b = MakeBody("b", Vector3f(0, -1, 0));
    WheelJoint2D& wheel = AddJoint<WheelJoint2D>(a, 235);
    JointSuspension2D suspension;
    suspension.m_Frequency = 2.0f;
    suspension.m_DampingRatio = 0.5f;
    // Set before connecting, since the wheel has no library joint until then and the first one is
    // built with these values.
    wheel.SetSuspension(suspension);
    wheel.SetConnectedBody(&b);
    ASSERT_NE(wheel.GetJoint(), nullptr);
    // This reference is read again after each change below, so it relies on mass and type changes
    // updating the live joint and not replacing it.
    const b2WheelJoint& joint = *static_cast<b2WheelJoint*>(wheel.GetJoint());
    // Stiffness m (2 pi f)^2 and damping 2 m ratio (2 pi f) of the bodies'
    // reduced mass m: 1/2, then 4/5 with b at 4, then b's own 4 with a kinematic.
    const float omega = 2.0f * kPi * 2.0f;
    // Two bodies of mass 1 have a reduced mass of 1 * 1 / (1 + 1) = 0.5. With omega about 12.57
    // the stiffness is near 79.
    EXPECT_NEAR(joint.GetStiffness(), 0.5f * omega * omega, 1e-3f);
    b.SetMass(4.0f);
    EXPECT_NEAR(joint.GetStiffness(), 0.8f * omega * omega, 1e-3f);
    EXPECT_NEAR(joint.GetDamping(), 2.0f * 0.8f * 0.5f * omega, 1e-4f);
    a.SetIsKinematic(true);
    // A kinematic body counts as infinitely heavy, so its share of the reduced mass drops out and
    // b's 4 remains. The stiffness is then near 632.
    EXPECT_NEAR(joint.GetStiffness(), 4.0f * omega * omega, 1e-2f);
}

// ---- hinge

TEST_F(Joint2DTest, HingeMotorAndLimitsReachTheLibraryInRadians)
{
    HingeJoint2D& hinge = MakePair<HingeJoint2D>(233);
    JointMotor2D motor;
    motor.m_MotorSpeed = 180.0f;
    motor.m_MaximumMotorForce = 5.0f;
    hinge.SetMotor(motor);
    JointAngleLimits2D limits;
    // The limits are given the wrong way round on purpose. The component hands them back as
    // written, while the library, which asserts that the lower is not above the upper, must
    // receive them in order.
    limits.m_LowerAngle = 90.0f;
    limits.m_UpperAngle = -90.0f;
    hinge.SetLimits(limits);
    // Setting a motor or limits also switches their use on; the test has not asked for either.
    EXPECT_TRUE(hinge.GetUseMotor());
    EXPECT_TRUE(hinge.GetUseLimits());
    EXPECT_EQ(hinge.GetLimits().m_LowerAngle, 90.0f);
    EXPECT_EQ(hinge.GetLimits().m_UpperAngle, -90.0f);
    const b2RevoluteJoint& joint = *static_cast<b2RevoluteJoint*>(hinge.GetJoint());
    EXPECT_NEAR(joint.GetMotorSpeed(), kPi, 1e-5f);
    // Only angles are converted: 180 degrees a second becomes pi, while the torque of 5 passes
    // through as it is.
    EXPECT_EQ(joint.GetMaxMotorTorque(), 5.0f);
    EXPECT_TRUE(joint.IsMotorEnabled() && joint.IsLimitEnabled());
    EXPECT_NEAR(joint.GetLowerLimit(), -kPi / 2.0f, 1e-5f);
    EXPECT_NEAR(joint.GetUpperLimit(), kPi / 2.0f, 1e-5f);
}

TEST_F(Joint2DTest, HingeKeepsItsReferenceAngleUnlessTheConnectedBodyChanges)
{
    Rigidbody2D* b = nullptr;
    HingeJoint2D& hinge = MakePair<HingeJoint2D>(233, &b);
    // Turning the library body directly leaves the joint alone. A move through the transform would
    // remake it, as MovingABodyFromOutsideRemakesItsJoints shows.
    b->GetBody()->SetTransform(b->GetBody()->GetPosition(), 30.0f * kDegToRad2D);
    EXPECT_NEAR(hinge.GetJointAngle(), 30.0f, 1e-3f);
    hinge.SetEnabled(false);
    hinge.SetEnabled(true);
    // The joint angle is b's angle less a's less the reference. Enabling builds a new library
    // joint, but the stored reference of 0 is reused, so the hinge still reads 30 degrees.
    EXPECT_NEAR(hinge.GetJointAngle(), 30.0f, 1e-3f);
    EXPECT_NEAR(hinge.GetReferenceAngle(), 0.0f, 1e-4f);
    hinge.SetConnectedBody(b);
    // Connecting again, even to the same body, takes the present pose as the new zero. The 30
    // degrees move from the joint angle into the reference.
    EXPECT_NEAR(hinge.GetJointAngle(), 0.0f, 1e-4f);
    EXPECT_NEAR(hinge.GetReferenceAngle(), 30.0f, 1e-3f);
}

TEST_F(Joint2DTest, HingeReadBacks)
{
    Rigidbody2D& a = MakeBody("a");
    HingeJoint2D& hinge = AddJoint<HingeJoint2D>(a, 233);
    // A disabled hinge has no library joint to ask, so each read-back has to answer zero by
    // itself.
    hinge.SetEnabled(false);
    EXPECT_EQ(hinge.GetLimitState(), 0);
    EXPECT_EQ(hinge.GetReferenceAngle(), 0.0f);
    EXPECT_EQ(hinge.GetJointAngle(), 0.0f);
    EXPECT_EQ(hinge.GetJointSpeed(), 0.0f);
    EXPECT_EQ(hinge.GetReactionForce(0.02f), Vector2f(0.0f, 0.0f));

    hinge.SetEnabled(true);
    // With the anchor away from the body's origin and gravity on, the hinge has to carry the body,
    // which gives a reaction force worth comparing.
    hinge.SetAnchor(Vector2f(0.0f, 1.0f));
    settings->SetGravity(Vector2f(0.0f, -9.81f));
    Step(3);
    // The library takes the inverse of the time step while the component takes the step itself: 1
    // / 0.02 = 50.
    const b2Vec2 expected = hinge.GetJoint()->GetReactionForce(50.0f);
    ASSERT_GT(expected.Length(), 0.1f);
    EXPECT_EQ(hinge.GetReactionForce(0.02f), Vector2f(expected.x, expected.y));
    EXPECT_EQ(hinge.GetReactionForce(0.0f), Vector2f(0.0f, 0.0f));
    // A step of 0 cannot be inverted, and a tiny one would blow the impulse up into a huge force.
    // Both are answered with zero.
    EXPECT_EQ(hinge.GetReactionForce(0.00005f), Vector2f(0.0f, 0.0f));
    EXPECT_EQ(hinge.GetReactionTorque(0.0f), 0.0f);
    EXPECT_EQ(hinge.GetMotorTorque(0.00005f), 0.0f);
}

TEST_F(Joint2DTest, HingeLimitStates)
{
    struct
    {
        bool useLimits;
        float lower, upper, angle;
        // The states are 0 for free or unlimited, 1 at or below the lower limit, 2 at or above the
        // upper, and 3 when the limits nearly coincide. A gap of 3.9 degrees is just under twice
        // the library's angular slop of 2 degrees, so it gives 3 even with the angle between the
        // limits.
        int state;
    } cases[] = {
        {true, -10.0f, 10.0f, -10.0f, 1}, {true, -10.0f, 10.0f, -20.0f, 1}, {true, -10.0f, 10.0f, 20.0f, 2},
        {true, -10.0f, 10.0f, 0.0f, 0},   {true, 0.0f, 3.9f, 1.0f, 3},      {false, -10.0f, 10.0f, -20.0f, 0},
    };
    Rigidbody2D* b = nullptr;
    HingeJoint2D& hinge = MakePair<HingeJoint2D>(233, &b);
    for (const auto& c : cases)
    {
        JointAngleLimits2D limits;
        limits.m_LowerAngle = c.lower;
        limits.m_UpperAngle = c.upper;
        hinge.SetLimits(limits);
        // This must follow SetLimits, which switches the limits on and would undo the false of the
        // last row.
        hinge.SetUseLimits(c.useLimits);
        // No step follows, so the solver has no chance to push an angle such as -20 back to the
        // limit before it is read.
        b->GetBody()->SetTransform(b->GetBody()->GetPosition(), c.angle * kDegToRad2D);
        EXPECT_EQ(hinge.GetLimitState(), c.state) << c.lower << " " << c.upper << " " << c.angle;
    }
}

// ---- slider

TEST_F(Joint2DTest, SliderAxisLimitsAndMotor)
{
    Rigidbody2D* b = nullptr;
    SliderJoint2D& slider = MakePair<SliderJoint2D>(234, &b, Vector3f(0, 1, 0));
    // An angle of 90 degrees points the axis along (cos 90, sin 90) = (0, 1).
    slider.SetAngle(90.0f);
    const b2PrismaticJoint& axis = *static_cast<b2PrismaticJoint*>(slider.GetJoint());
    EXPECT_NEAR(axis.GetLocalAxisA().x, 0.0f, 1e-6f);
    EXPECT_NEAR(axis.GetLocalAxisA().y, 1.0f, 1e-6f);
    // The 3 across the axis must be cancelled by the joint, while the 2 along it carries b onward
    // from its starting 1.
    b->SetVelocity(Vector2f(3.0f, 2.0f));
    Step(5);
    // Only along body A's y axis (the pair may turn together).
    const b2Vec2 local = slider.GetGameObject().QueryComponent<Rigidbody2D>()->GetBody()->GetLocalPoint(Pos(*b));
    EXPECT_NEAR(local.x, 0.0f, 0.01f);
    EXPECT_GT(local.y, 1.05f);

    JointTranslationLimits2D limits;
    limits.m_LowerTranslation = 5.0f;
    limits.m_UpperTranslation = -5.0f;
    slider.SetLimits(limits);
    EXPECT_EQ(slider.GetLimits().m_LowerTranslation, 5.0f);
    // Reversed slider limits are mended as they are stored: the upper is raised to the lower, 5.
    // The hinge differs here, as it keeps what it was given and sorts only for the library.
    EXPECT_EQ(slider.GetLimits().m_UpperTranslation, 5.0f);
    EXPECT_TRUE(slider.GetUseLimits());
    JointMotor2D motor;
    motor.m_MotorSpeed = 1.0f;
    slider.SetMotor(motor);
    EXPECT_TRUE(slider.GetUseMotor());
    const b2PrismaticJoint& joint = *static_cast<b2PrismaticJoint*>(slider.GetJoint());
    // The speed goes through the conversion from degrees to radians although a slider moves in a
    // line, so 1 becomes pi / 180.
    EXPECT_FLOAT_EQ(joint.GetMotorSpeed(), 0.017453292f);
    EXPECT_TRUE(joint.IsLimitEnabled());
    EXPECT_EQ(slider.GetMotorForce(0.0f), 0.0f);
}

TEST_F(Joint2DTest, SliderMotorSpeedIsScaledLikeAnAngle)
{
    SliderJoint2D& slider = MakePair<SliderJoint2D>(234);
    JointMotor2D motor;
    motor.m_MotorSpeed = 1.0f;
    slider.SetMotor(motor);
    Step(5);
    // 0.017453292 units a second, which reads back as 1.
    EXPECT_NEAR(static_cast<b2PrismaticJoint*>(slider.GetJoint())->GetJointSpeed(), 0.017453292f, 1e-6f);
    EXPECT_NEAR(slider.GetJointSpeed(), 1.0f, 1e-3f);
    // The travel is positive too, so the motor's direction and the read-back agree in sign.
    EXPECT_GT(slider.GetJointTranslation(), 0.0f);
}

TEST_F(Joint2DTest, MovingABodyFromOutsideRemakesItsJoints)
{
    Rigidbody2D* b = nullptr;
    HingeJoint2D& hinge = MakePair<HingeJoint2D>(233, &b);
    static_cast<b2RevoluteJoint*>(hinge.GetJoint())->SetMotorSpeed(123.0f);
    // The move is made on b, whose object does not own the hinge. The joint must be remade all the
    // same, so a body's change has to reach joints that merely connect to it.
    b->GetTransform().SetPosition(Vector3f(1.5f, 0.0f, 0.0f));
    ASSERT_NE(hinge.GetJoint(), nullptr);
    EXPECT_EQ(static_cast<b2RevoluteJoint*>(hinge.GetJoint())->GetMotorSpeed(), 0.0f);
    // Deactivating body A's own object takes the joint with the body.
    const int joints = GetPhysicsWorld2D()->GetJointCount();
    hinge.GetGameObject().SetSelfActive(false);
    EXPECT_EQ(hinge.GetJoint(), nullptr);
    EXPECT_EQ(GetPhysicsWorld2D()->GetJointCount(), joints - 1);
}

TEST_F(Joint2DTest, SliderAngleChangeMeasuresTheReferenceAfresh)
{
    Rigidbody2D* b = nullptr;
    SliderJoint2D& slider = MakePair<SliderJoint2D>(234, &b);
    EXPECT_NEAR(slider.GetReferenceAngle(), 0.0f, 1e-5f);
    b->GetBody()->SetTransform(b->GetBody()->GetPosition(), 0.5f);
    // Disabling keeps the reference; a new angle measures it again.
    slider.SetEnabled(false);
    slider.SetEnabled(true);
    // The new library joint is built from the stored reference, although b has turned by 0.5
    // radians since it was measured.
    EXPECT_NEAR(slider.GetReferenceAngle(), 0.0f, 1e-5f);
    slider.SetAngle(45.0f);
    // A new axis angle does measure the present pose: 0.5 radians is about 28.65 degrees.
    EXPECT_NEAR(slider.GetReferenceAngle(), 0.5f * kRadToDeg2D, 1e-3f);
}

TEST_F(Joint2DTest, OldSliderDataTurnsTheAngle)
{
    SliderJoint2D* slider = static_cast<SliderJoint2D*>(Object::Produce(234, 0, kMemBaseObject, kCreateRegistered));
    StoredSliderV1 stored;
    TypeTree tree;
    GenerateTree(stored, tree);
    // The tree describes the stored layout, so the reader matches fields by it and can run the
    // version upgrade. The stored angle of 0 comes out as 90.
    SafeReadObjectFromBytes(*slider, tree, WriteToBytes(stored));
    EXPECT_EQ(slider->GetAngle(), 90.0f);
    DestroySingleObject(slider);
}

// ---- wheel

TEST_F(Joint2DTest, OldSuspensionAxisBecomesAnAngle)
{
    struct
    {
        Vector2f axis;
        float angle;
    } cases[] = {{Vector2f(0, 1), 90.0f}, {Vector2f(1, 0), 0.0f}, {Vector2f(kNaN, 1), 90.0f}};
    for (const auto& c : cases)
    {
        StoredSuspensionV1 stored;
        stored.axis = c.axis;
        TypeTree tree;
        GenerateTree(stored, tree);
        JointSuspension2D suspension;
        SafeReadFromBytes(suspension, tree, WriteToBytes(stored));
        EXPECT_NEAR(suspension.m_Angle, c.angle, 1e-4f) << c.axis.x << " " << c.axis.y;
        EXPECT_EQ(suspension.m_Frequency, 3.0f);
        EXPECT_EQ(suspension.m_DampingRatio, 0.5f);
    }
}

TEST_F(Joint2DTest, WheelNeedsAConnectedBodyOnAnActiveObject)
{
    Rigidbody2D& a = MakeBody("a");
    WheelJoint2D& wheel = AddJoint<WheelJoint2D>(a, 235);
    // Unlike the hinge, a wheel without a connected body is not tied to the ground and simply has
    // no library joint.
    EXPECT_EQ(wheel.GetJoint(), nullptr);
    Rigidbody2D& b = MakeBody("b", Vector3f(0, -1, 0));
    b.GetGameObject().SetSelfActive(false);
    wheel.SetConnectedBody(&b);
    EXPECT_EQ(wheel.GetJoint(), nullptr);
    EXPECT_EQ(wheel.GetJointSpeed(), 0.0f);
    EXPECT_EQ(wheel.GetJointTranslation(), 0.0f);
    b.GetGameObject().SetSelfActive(true);
    // Activating b does not call the wheel back, so the body has to be set again before a joint
    // can be made.
    wheel.SetConnectedBody(&b);
    ASSERT_NE(wheel.GetJoint(), nullptr);
    // The default axis is body A's up.
    const b2Vec2 axis = static_cast<b2WheelJoint*>(wheel.GetJoint())->GetLocalAxisA();
    EXPECT_NEAR(axis.x, 0.0f, 1e-6f);
    EXPECT_NEAR(axis.y, 1.0f, 1e-6f);
    EXPECT_EQ(wheel.GetMotorTorque(0.0f), 0.0f);
}

TEST_F(Joint2DTest, WheelSuspensionRebuildsMotorDoesNot)
{
    Rigidbody2D& a = MakeBody("a");
    Rigidbody2D& b = MakeBody("b", Vector3f(0, -1, 0));
    WheelJoint2D& wheel = AddJoint<WheelJoint2D>(a, 235);
    wheel.SetConnectedBody(&b);
    ASSERT_NE(wheel.GetJoint(), nullptr);
    // A mark only the live joint carries.
    static_cast<b2WheelJoint*>(wheel.GetJoint())->EnableLimit(true);
    JointMotor2D motor;
    motor.m_MotorSpeed = 90.0f;
    wheel.SetMotor(motor);
    // The limit flag was set only on the library joint, so finding it still there shows that the
    // motor was changed in place.
    EXPECT_TRUE(static_cast<b2WheelJoint*>(wheel.GetJoint())->IsLimitEnabled());
    EXPECT_NEAR(static_cast<b2WheelJoint*>(wheel.GetJoint())->GetMotorSpeed(), kPi / 2.0f, 1e-5f);
    JointSuspension2D suspension;
    suspension.m_Frequency = 4.0f;
    wheel.SetSuspension(suspension);
    // A new suspension builds a new joint, and the flag is gone. Pointers to the library joint
    // must not be kept across this call.
    EXPECT_FALSE(static_cast<b2WheelJoint*>(wheel.GetJoint())->IsLimitEnabled());
    EXPECT_GT(static_cast<b2WheelJoint*>(wheel.GetJoint())->GetStiffness(), 0.0f);
}

TEST_F(Joint2DTest, WheelSpringValuesAreAlwaysFinite)
{
    Rigidbody2D& a = MakeBody("a");
    Rigidbody2D& b = MakeBody("b", Vector3f(0, -1, 0));
    WheelJoint2D& wheel = AddJoint<WheelJoint2D>(a, 235);
    wheel.SetConnectedBody(&b);
    struct
    {
        float frequency, dampingRatio;
        // Rows with a negative or NaN frequency must end with no stiffness. A bad damping ratio
        // must not cost the spring its stiffness, only be brought to something finite and not
        // negative.
        bool sprung;
    } cases[] = {{-1.0f, 0.7f, false}, {kNaN, 0.7f, false}, {2.0f, 5.0f, true}, {2.0f, kNaN, true}};
    for (const auto& c : cases)
    {
        JointSuspension2D suspension;
        suspension.m_Frequency = c.frequency;
        suspension.m_DampingRatio = c.dampingRatio;
        wheel.SetSuspension(suspension);
        // The joint is fetched anew for each row, because setting the suspension replaces it.
        const b2WheelJoint& joint = *static_cast<b2WheelJoint*>(wheel.GetJoint());
        EXPECT_TRUE(std::isfinite(joint.GetStiffness()) && std::isfinite(joint.GetDamping())) << c.frequency;
        EXPECT_EQ(joint.GetStiffness() > 0.0f, c.sprung) << c.frequency;
        EXPECT_GE(joint.GetDamping(), 0.0f) << c.frequency;
        // A NaN in the spring would spread to the body in a single step and then stay there for
        // the rows that follow.
        Step();
        EXPECT_TRUE(std::isfinite(b.GetPosition().y)) << c.frequency;
    }
}
