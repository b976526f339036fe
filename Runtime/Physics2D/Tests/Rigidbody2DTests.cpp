// The 2D body component: its stored form and clamps, a body-less component,
// moves and the velocities saved around them, following its transform, the
// kinematic switch, the mass rules, forces, and values that are not finite
// kept away from the library.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Interfaces/RootMotionData.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// The tests set values through the component and read them back from the library body, or the
// other way round, so that both sides of each rule are seen. This record mirrors the component's
// serialized fields, which lets a test feed in values the setters might not accept. Angles and
// angular velocities are in degrees on the component and in radians on the library body and the
// transform helpers. Many bodies have no fixture; where mass or spin matters, a box is attached
// directly to the library body.
struct StoredBody
{
    PPtr<Object> gameObject;
    float mass = 1.0f, linearDrag = 0.0f, angularDrag = 0.05f, gravityScale = 1.0f;
    bool fixedAngle = false, isKinematic = false;
    UInt8 interpolate = 0, sleepingMode = 1, collisionDetection = 0;
    static const char* GetTypeString() { return "Rigidbody2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(mass, "m_Mass");
        transfer.Transfer(linearDrag, "m_LinearDrag");
        transfer.Transfer(angularDrag, "m_AngularDrag");
        transfer.Transfer(gravityScale, "m_GravityScale");
        transfer.Transfer(fixedAngle, "m_FixedAngle");
        transfer.Transfer(isKinematic, "m_IsKinematic");
        transfer.Transfer(interpolate, "m_Interpolate");
        transfer.Transfer(sleepingMode, "m_SleepingMode");
        transfer.Transfer(collisionDetection, "m_CollisionDetection");
        transfer.Align();
    }
};

class Rigidbody2DTest : public Physics2DTest
{
public:
    // Takes half extents, so 0.5 and 0.5 make a 1 x 1 box. The library copies the shape, so the
    // local one may go out of scope. It is public because the mass cases call it through a plain
    // reference to the fixture class.
    b2Fixture* AddBox(Rigidbody2D& body, float halfWidth, float halfHeight, float density)
    {
        b2PolygonShape box;
        box.SetAsBox(halfWidth, halfHeight);
        b2FixtureDef def;
        def.shape = &box;
        def.density = density;
        return body.GetBody()->CreateFixture(&def);
    }
};
} // namespace

TEST_F(Rigidbody2DTest, StoredFormAndClampsOfReadValues)
{
    Rigidbody2D& body = MakeBody("body");
    TypeTree tree;
    GenerateObjectTree(body, tree);
    std::vector<std::string> names;
    for (TypeTreeIterator field = tree.Root().Children(); !field.IsNull(); field = field.Next())
        names.push_back(field.Name());
    const std::vector<std::string> expected = {"m_GameObject", "m_Mass",        "m_LinearDrag",  "m_AngularDrag",  "m_GravityScale",
                                               "m_FixedAngle", "m_IsKinematic", "m_Interpolate", "m_SleepingMode", "m_CollisionDetection"};
    // Compares the order as well as the names, since the stored form is a sequence of fields.
    EXPECT_EQ(names, expected);

    // Made without a game object and not recorded by the fixture, so the test destroys it itself
    // at the end.
    Rigidbody2D* loaded = static_cast<Rigidbody2D*>(Object::Produce(50, 0, kMemBaseObject, kCreateRegistered));
    StoredBody stored;
    // Each value breaks a different rule: too small a mass goes up to 0.0001, NaN and negative
    // drags become 0, and an infinite gravity scale stops at -1000000. Modes outside their range
    // fall back to a fixed choice instead of the nearest one, so an interpolation of 3 reads as
    // none.
    stored.mass = 0.0f;
    stored.linearDrag = kNaN;
    stored.angularDrag = -2.0f;
    stored.gravityScale = -kInf;
    stored.interpolate = 3;
    stored.sleepingMode = 9;
    stored.collisionDetection = 2;
    TypeTree storedTree;
    GenerateTree(stored, storedTree);
    // The tree describes the record above, not the component, so the values arrive through the
    // reading path that matches fields between two layouts.
    SafeReadObjectFromBytes(*loaded, storedTree, WriteToBytes(stored));
    EXPECT_FLOAT_EQ(loaded->GetMass(), 0.0001f);
    EXPECT_FLOAT_EQ(loaded->GetDrag(), 0.0f);
    EXPECT_FLOAT_EQ(loaded->GetAngularDrag(), 0.0f);
    EXPECT_FLOAT_EQ(loaded->GetGravityScale(), -1000000.0f);
    EXPECT_EQ(loaded->GetInterpolation(), kNoInterpolation2D);
    EXPECT_EQ(loaded->GetSleepMode(), kStartAwake2D);
    EXPECT_EQ(loaded->GetCollisionDetectionMode(), kDiscreteCollision2D);
    DestroySingleObject(loaded);
}

TEST_F(Rigidbody2DTest, ComponentOnAnInactiveObjectHasNoBody)
{
    Orvik::GameObject& go = Make("inactive");
    go.GetTransform().SetPosition(Vector3f(3.0f, 4.0f, 0.0f));
    go.GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), 0.5f));
    go.SetSelfActive(false);
    Rigidbody2D& body = AddBody(go);
    EXPECT_EQ(body.GetBody(), nullptr);
    // Without a body the pose is read from the transform: 0.5 radians comes back as about 28.65
    // degrees. Velocities and inertia read as 0.
    EXPECT_EQ(body.GetPosition().x, 3.0f);
    EXPECT_NEAR(body.GetRotation(), 0.5f * kRadToDeg2D, 1e-3f);
    EXPECT_EQ(body.GetVelocity().x, 0.0f);
    EXPECT_EQ(body.GetAngularVelocity(), 0.0f);
    EXPECT_EQ(body.GetInertia(), 0.0f);
    EXPECT_FALSE(body.GetSimulated());
    EXPECT_FALSE(body.IsSleeping());
    // These calls have no body to act on and must simply return.
    body.AddForce(Vector2f(1.0f, 0.0f), kImpulse2D);
    body.MovePosition(Vector2f(1.0f, 1.0f));
    EXPECT_EQ(body.GetPointVelocity(Vector2f(1.0f, 0.0f)).x, 0.0f);

    go.SetSelfActive(true);
    ASSERT_NE(body.GetBody(), nullptr);
    // Activation builds the body from the transform. A y of 4 also shows that the earlier move to
    // (1, 1) was dropped, not kept for later.
    EXPECT_NEAR(body.GetPosition().y, 4.0f, 1e-6f);
    go.SetSelfActive(false);
    EXPECT_EQ(body.GetBody(), nullptr);
}

TEST_F(Rigidbody2DTest, SecondMoveWinsAndTheFirstSavedVelocityReturns)
{
    Rigidbody2D& body = MakeBody("body");
    body.SetGravityScale(0.0f);
    body.SetVelocity(Vector2f(1.0f, 0.0f));
    body.MovePosition(Vector2f(5.0f, 0.0f));
    body.MovePosition(Vector2f(0.0f, 2.0f));
    // While a move is pending, the getter reports the saved velocity, not the one that carries the
    // body to its target.
    EXPECT_EQ(body.GetVelocity().x, 1.0f);
    Manager().FixedUpdate();
    EXPECT_NEAR(body.GetPosition().x, 0.0f, 1e-4f);
    EXPECT_NEAR(body.GetPosition().y, 2.0f, 1e-4f);
    // Covering 5 units in one 0.02 s step takes 250 units per second. Had the second move saved
    // the velocity again, the first move's speed could have come back here instead of 1.
    EXPECT_EQ(body.GetBody()->GetLinearVelocity().x, 1.0f);
    EXPECT_EQ(body.GetBody()->GetLinearVelocity().y, 0.0f);
    EXPECT_FALSE(body.GetMovementState().m_LinearMovePending);
}

TEST_F(Rigidbody2DTest, VelocitiesSetDuringAMoveTakeEffectAfterIt)
{
    Rigidbody2D& body = MakeBody("body");
    body.SetGravityScale(0.0f);
    body.MovePosition(Vector2f(1.0f, 0.0f));
    // With a move pending, this replaces the saved velocity, so the move still reaches x = 1 and
    // the 3 shows only afterwards. The angular pair below works the same way.
    body.SetVelocity(Vector2f(0.0f, 3.0f));
    body.MoveRotation(45.0f);
    body.SetAngularVelocity(90.0f);
    Manager().FixedUpdate();
    EXPECT_NEAR(body.GetPosition().x, 1.0f, 1e-4f);
    EXPECT_NEAR(body.GetRotation(), 45.0f, 1e-2f);
    EXPECT_NEAR(body.GetVelocity().y, 3.0f, 1e-5f);
    EXPECT_NEAR(body.GetAngularVelocity(), 90.0f, 1e-3f);
    const float before = body.GetRotation();
    Manager().FixedUpdate();
    // The second step has no move left, so the body turns freely by 90 * 0.02 = 1.8 degrees.
    EXPECT_NEAR(body.GetRotation() - before, 90.0f * kStep, 1e-2f);
    EXPECT_NEAR(body.GetBody()->GetGravityScale(), 0.0f, 0.0f);
}

TEST_F(Rigidbody2DTest, TransformMovesTheBodyUnlessItIsTheInterpolatedPose)
{
    Rigidbody2D& body = MakeBody("body", Vector3f(1.0f, 1.0f, 0.0f));
    // A change of the transform reaches the body at once, with no step in between.
    body.GetTransform().SetPosition(Vector3f(2.0f, 1.0f, 0.0f));
    EXPECT_NEAR(body.GetPosition().x, 2.0f, 1e-6f);
    body.GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), 0.25f));
    EXPECT_NEAR(body.GetBody()->GetAngle(), 0.25f, 1e-5f);

    body.SetInterpolation(kInterpolate2D);
    RigidbodyMovementState2D& state = body.GetMovementState();
    state.m_InterpolationValid = true;
    // Pretends that the frame update last wrote this pose, which is what incoming transform
    // changes are compared with.
    state.m_LastWrittenPosition = Vector3f(2.0f, 1.0f, 0.0f);
    // Only 0.00005 from the last written pose, so it counts as the interpolated pose coming back
    // and the body stays at exactly 2. Without this allowance, interpolation would drag the body
    // along behind itself.
    body.GetTransform().SetPosition(Vector3f(2.00005f, 1.0f, 0.0f));
    EXPECT_NEAR(body.GetPosition().x, 2.0f, 1e-7f);
    // Half a unit away is a real move: the body follows, and the recorded poses are no longer
    // valid for blending.
    body.GetTransform().SetPosition(Vector3f(2.5f, 1.0f, 0.0f));
    EXPECT_NEAR(body.GetPosition().x, 2.5f, 1e-6f);
    EXPECT_FALSE(state.m_InterpolationValid);

    // Values that are not finite never reach the library.
    body.GetTransform().SetPosition(Vector3f(kNaN, 1.0f, 0.0f));
    EXPECT_NEAR(body.GetPosition().x, 2.5f, 1e-6f);
}

TEST_F(Rigidbody2DTest, KinematicSwitchStopsAMovingBody)
{
    Rigidbody2D& body = MakeBody("body");
    body.SetVelocity(Vector2f(4.0f, 1.0f));
    body.SetAngularVelocity(30.0f);
    body.SetIsKinematic(true);
    EXPECT_EQ(body.GetBody()->GetType(), b2_kinematicBody);
    EXPECT_EQ(body.GetVelocity().x, 0.0f);
    EXPECT_EQ(body.GetAngularVelocity(), 0.0f);
    const Vector2f before = body.GetPosition();
    Manager().FixedUpdate();
    // Gravity does not act on a kinematic body and its velocity was cleared, so y must be exactly
    // unchanged.
    EXPECT_EQ(body.GetPosition().y, before.y);
    body.AddForce(Vector2f(10.0f, 0.0f), kImpulse2D);
    EXPECT_EQ(body.GetVelocity().x, 0.0f);
}

TEST_F(Rigidbody2DTest, MassRules)
{
    struct Case
    {
        const char* name;
        // A plain function pointer, so the lambdas capture nothing and receive the test as an
        // argument in order to reach AddBox.
        void (*prepare)(Rigidbody2DTest&, Rigidbody2D&);
        float mass, inertia, invInertia, centerX;
    };
    // The 1 x 1 box of density 1 has mass 1 and inertia 1/6 about its centre.
    const float boxInertia = 1.0f / 6.0f;
    // Setting the mass scales the box's inertia with it: mass 4 gives 4 / 6, about 0.667. Without
    // a fixture the inertia stays 1 even at mass 2, and a custom centre or inertia has no effect.
    // A fixed angle makes the inertia 0 but leaves the mass at 1.
    const Case cases[] = {
        {"no fixture", [](Rigidbody2DTest&, Rigidbody2D& b) { b.SetMass(2.0f); }, 2.0f, 1.0f, 1.0f, 0.0f},
        {"fixed angle",
         [](Rigidbody2DTest& t, Rigidbody2D& b)
         {
             t.AddBox(b, 0.5f, 0.5f, 1.0f);
             b.SetFixedAngle(true);
         },
         1.0f, 0.0f, 0.0f, 0.0f},
        {"box with mass 4",
         [](Rigidbody2DTest& t, Rigidbody2D& b)
         {
             t.AddBox(b, 0.5f, 0.5f, 1.0f);
             b.SetMass(4.0f);
         },
         4.0f, 4.0f * boxInertia, 1.0f / (4.0f * boxInertia), 0.0f},
        {"custom inertia",
         [](Rigidbody2DTest& t, Rigidbody2D& b)
         {
             t.AddBox(b, 0.5f, 0.5f, 1.0f);
             b.SetInertia(3.0f);
         },
         1.0f, 3.0f, 1.0f / 3.0f, 0.0f},
        {"custom centre",
         [](Rigidbody2DTest& t, Rigidbody2D& b)
         {
             t.AddBox(b, 0.5f, 0.5f, 1.0f);
             b.SetCenterOfMass(Vector2f(0.5f, 0.0f));
         },
         1.0f, boxInertia, 6.0f, 0.5f},
        {"custom values without fixture inertia",
         [](Rigidbody2DTest&, Rigidbody2D& b)
         {
             b.SetCenterOfMass(Vector2f(0.5f, 0.0f));
             b.SetInertia(3.0f);
         },
         1.0f, 1.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets a new body at the same place. No step runs in this test, so the
        // overlapping boxes never collide.
        Rigidbody2D& body = MakeBody(c.name);
        c.prepare(*this, body);
        b2MassData data;
        body.GetBody()->GetMassData(&data);
        EXPECT_NEAR(data.mass, c.mass, 1e-5f);
        // The library reports inertia about the body's origin, so the shift is taken off again.
        // With the centre at 0.5 it reports 1/6 + 1 * 0.25 = 0.417, and subtracting 0.25 gives
        // back 1/6.
        const float aboutCentre = data.I - data.mass * b2Dot(data.center, data.center);
        EXPECT_NEAR(aboutCentre, c.inertia, 1e-4f);
        if (c.invInertia == 0.0f)
        {
            EXPECT_EQ(body.GetBody()->GetInertia(), 0.0f);
        }
        EXPECT_NEAR(body.GetCenterOfMass().x, c.centerX, 1e-5f);
    }
}

TEST_F(Rigidbody2DTest, ImpulsesAtAPointSpinOnlyOffTheCentre)
{
    Rigidbody2D& body = MakeBody("body");
    body.SetGravityScale(0.0f);
    AddBox(body, 0.5f, 0.5f, 1.0f);
    body.SetMass(2.0f);
    const Vector2f centre = body.GetWorldCenterOfMass();
    body.AddForceAtPosition(Vector2f(0.0f, 2.0f), centre, kImpulse2D);
    // An impulse of 2 on a mass of 2 changes the velocity by 1; through the centre it has no lever
    // arm and gives no spin.
    EXPECT_NEAR(body.GetVelocity().y, 1.0f, 1e-5f);
    EXPECT_EQ(body.GetAngularVelocity(), 0.0f);

    body.AddForceAtPosition(Vector2f(0.0f, 2.0f), centre + Vector2f(0.5f, 0.0f), kImpulse2D);
    const float invI = 1.0f / (2.0f / 6.0f);
    // The box's inertia at mass 2 is 2/6, so the arm of 0.5 and impulse of 2 give 3 radians per
    // second, about 172 degrees per second from the getter.
    EXPECT_NEAR(body.GetAngularVelocity() * kDegToRad2D, invI * (0.5f * 2.0f), 1e-3f);
}

TEST_F(Rigidbody2DTest, ValuesThatAreNotFiniteChangeNothing)
{
    Orvik::GameObject& go = Make("nan");
    // Plants the bad position without notifying anyone, so the body is first met with it when it
    // is created. It then starts at the origin in both axes, although y was a usable 1.
    go.GetTransform().SetPositionAndRotationSafeWithoutNotification(Vector3f(kNaN, 1.0f, 0.0f), Quaternionf::identity());
    Rigidbody2D& atOrigin = AddBody(go);
    ASSERT_NE(atOrigin.GetBody(), nullptr);
    EXPECT_EQ(atOrigin.GetPosition().x, 0.0f);
    EXPECT_EQ(atOrigin.GetPosition().y, 0.0f);

    Rigidbody2D& body = MakeBody("body", Vector3f(1.0f, 2.0f, 0.0f));
    // Each setter, force and move drops its bad argument whole, so the velocities stay 0, no move
    // becomes pending and x stays 1.
    body.SetVelocity(Vector2f(kNaN, 0.0f));
    body.SetAngularVelocity(kInf);
    body.AddForce(Vector2f(kInf, 0.0f), kForce2D);
    body.AddTorque(kNaN, kImpulse2D);
    body.MovePosition(Vector2f(kNaN, 0.0f));
    body.MoveRotation(kInf);
    body.SetPosition(Vector2f(kNaN, 0.0f));
    body.SetRotation(kNaN);
    EXPECT_EQ(body.GetVelocity().x, 0.0f);
    EXPECT_EQ(body.GetAngularVelocity(), 0.0f);
    EXPECT_FALSE(body.GetMovementState().m_LinearMovePending);
    EXPECT_FALSE(body.GetMovementState().m_AngularMovePending);
    EXPECT_FLOAT_EQ(body.GetPosition().x, 1.0f);
    // Unlike NaN, an infinite position is not refused: it is held at the limit of 1000000 on the
    // side of its sign.
    body.SetPosition(Vector2f(kInf, -kInf));
    EXPECT_EQ(body.GetPosition().x, 1000000.0f);
    EXPECT_EQ(body.GetPosition().y, -1000000.0f);
    // A step afterwards would bring out a bad value that had slipped into the library body unseen.
    Manager().FixedUpdate();
    EXPECT_TRUE(std::isfinite(body.GetPosition().x));
    EXPECT_TRUE(std::isfinite(body.GetRotation()));
}

TEST_F(Rigidbody2DTest, RootMotionMovesKinematicAndDynamicBodies)
{
    Rigidbody2D& kinematic = MakeBody("kinematic", Vector3f(1.0f, 1.0f, 0.0f));
    kinematic.SetIsKinematic(true);
    RootMotionData data;
    // A kinematic body takes the offset at once: 1 + 0.5 = 1.5 and 1 - 0.25 = 0.75, without a
    // step. The z part has no place in the 2D pose.
    data.deltaPosition = Vector3f(0.5f, -0.25f, 3.0f);
    data.targetRotation = AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), 30.0f * kDegToRad2D);
    kinematic.ApplyRootMotionBuiltin(&data);
    EXPECT_TRUE(data.didApply);
    EXPECT_NEAR(kinematic.GetPosition().x, 1.5f, 1e-5f);
    EXPECT_NEAR(kinematic.GetPosition().y, 0.75f, 1e-5f);
    EXPECT_NEAR(kinematic.GetRotation(), 30.0f, 1e-3f);
    // An applied record is left alone.
    kinematic.ApplyRootMotionBuiltin(&data);
    EXPECT_NEAR(kinematic.GetPosition().x, 1.5f, 1e-5f);

    // A dynamic body without gravity weight takes the animation's velocity
    // and turns towards the target within the next fixed step.
    Rigidbody2D& dynamic = MakeBody("dynamic");
    dynamic.SetGravityScale(0.0f);
    // The frame time is set apart from the 0.02 fixed step on purpose: 0.1 / 0.05 gives the
    // expected 2, while dividing by the fixed step would give 5.
    time->SetDeltaTimeHack(0.05f);
    RootMotionData walk;
    walk.deltaPosition = Vector3f(0.1f, 0.05f, 0.0f);
    walk.targetRotation = AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), 45.0f * kDegToRad2D);
    dynamic.ApplyRootMotionBuiltin(&walk);
    EXPECT_NEAR(dynamic.GetBody()->GetLinearVelocity().x, 2.0f, 1e-4f);
    EXPECT_NEAR(dynamic.GetBody()->GetLinearVelocity().y, 1.0f, 1e-4f);
    // The turn is queued as a pending move, so the body reaches 45 degrees only after the fixed
    // step below.
    EXPECT_TRUE(dynamic.GetMovementState().m_AngularMovePending);
    Manager().FixedUpdate();
    EXPECT_NEAR(dynamic.GetRotation(), 45.0f, 1e-2f);
}
