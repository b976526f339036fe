// The fixed step and the per-frame update: the world steps with or without
// bodies, bodies are written back parent first, the interpolation list, the
// blend of interpolation and extrapolation, sleeping bodies, tilted
// transforms, a pending move's write-back and poses that are not finite.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// The tests play the frame loop by hand: they make bodies through the shared fixture, call the
// manager's FixedUpdate or DynamicUpdate, and compare the pose the library body holds with the one
// the transform shows. Where a case needs a state that the component's own calls would refuse or
// pass on, it is planted directly in the library body, the transform or the movement state. The
// manager and its world outlive a single test, so a test that swaps something global has to put it
// back.
Quaternionf AboutAxis(const Vector3f& axis, float degrees)
{
    return AxisAngleToQuaternion(axis, degrees * kPi / 180.0f);
}

class Physics2DStepTest : public Physics2DTest
{
protected:
    // Reads the transform's side of the pose, while Rigidbody2D::GetPosition gives the library
    // body's; the tests lean on the two being separate.
    Vector3f PositionOf(Rigidbody2D& body) { return body.GetTransform().GetPosition(); }
};
} // namespace

TEST_F(Physics2DStepTest, FixedStepWithoutComponentsStepsTheWorld)
{
    b2Body* raw = MakeRawBody(b2_dynamicBody, b2Vec2(0.0f, 0.0f));
    raw->SetLinearVelocity(b2Vec2(1.0f, 0.0f));
    Manager().FixedUpdate();
    // At 1 unit per second one step of 0.02 s carries the body to x = 0.02, which also shows that
    // the manager steps once per call.
    EXPECT_NEAR(raw->GetPosition().x, kStep, 1e-6f);
    EXPECT_TRUE(Manager().GetTransformMessageEnabled());
}

TEST_F(Physics2DStepTest, ChildBodyIsWrittenAfterItsParent)
{
    Rigidbody2D& parent = MakeBody("parent", Vector3f(0.0f, 10.0f, 0.0f));
    // The position is a world position, so the child sits 1 to the right of its parent. It has no
    // sideways velocity of its own and its body must stay at x = 1 while the parent moves.
    Rigidbody2D& child = MakeBody("child", Vector3f(1.0f, 10.0f, 0.0f), &parent.GetTransform());
    EXPECT_EQ(Manager().GetDepthBucket(0).front()->GetData(), &parent);
    EXPECT_EQ(Manager().GetDepthBucket(1).front()->GetData(), &child);
    // The parent gains 3 * 0.02 = 0.06 a step. A child written before its parent would end each
    // step 0.06 away from its own body, far outside the tolerance.
    parent.SetVelocity(Vector2f(3.0f, 0.0f));
    for (int i = 0; i < 3; ++i)
        Manager().FixedUpdate();
    // Had the child been written first, its parent's write would have moved it on.
    EXPECT_NEAR(PositionOf(child).x, child.GetPosition().x, 1e-5f);
    EXPECT_NEAR(PositionOf(child).y, child.GetPosition().y, 1e-5f);
    EXPECT_NEAR(PositionOf(parent).x, parent.GetPosition().x, 1e-5f);
}

TEST_F(Physics2DStepTest, BodyWithoutInterpolationIsWrittenOnlyByTheFixedStep)
{
    Rigidbody2D& body = MakeBody("body", Vector3f(0.0f, 5.0f, 0.0f));
    Manager().FixedUpdate();
    const Vector3f written = PositionOf(body);
    EXPECT_LT(written.y, 5.0f);
    EXPECT_NEAR(written.y, body.GetPosition().y, 1e-6f);
    EXPECT_TRUE(Manager().GetInterpolationList().empty());
    SetElapsed(0.5f * kStep);
    // Plants a pose the body is not told about. If the frame update wrote this body, the 9 would
    // be replaced by the body's own x of 0.
    body.GetTransform().SetPositionAndRotationSafeWithoutNotification(Vector3f(9.0f, 9.0f, 0.0f), Quaternionf::identity());
    Manager().DynamicUpdate();
    EXPECT_EQ(PositionOf(body).x, 9.0f);
}

TEST_F(Physics2DStepTest, InterpolationJoinsTheListAtAStepAfterTheBucketsChange)
{
    Rigidbody2D& body = MakeBody("body");
    // This step uses up the list change that making the body caused, so the later change of mode
    // meets unchanged buckets.
    Manager().FixedUpdate();
    // Set by hand so that the next call can be seen to clear it: poses recorded under the old mode
    // must not be blended under the new one.
    body.GetMovementState().m_InterpolationValid = true;
    body.SetInterpolation(kInterpolate2D);
    EXPECT_FALSE(body.GetMovementState().m_InterpolationValid);
    Manager().FixedUpdate();
    EXPECT_TRUE(Manager().GetInterpolationList().empty());
    // Another body joining the buckets rebuilds the list.
    MakeBody("other");
    EXPECT_TRUE(Manager().GetListsChanged());
    Manager().FixedUpdate();
    ASSERT_FALSE(Manager().GetInterpolationList().empty());
    // The list's nodes carry the movement state, not the body component.
    EXPECT_EQ(Manager().GetInterpolationList().front()->GetData(), &body.GetMovementState());
    Manager().FixedUpdate();
    EXPECT_TRUE(body.GetMovementState().m_InterpolationValid);
}

TEST_F(Physics2DStepTest, SleepingBodyIsNotWritten)
{
    Rigidbody2D& body = MakeBody("body", Vector3f(2.0f, 0.0f, 0.0f));
    body.SetSleeping(true);
    // Moves only the library body, which stays asleep. The transform still says 2, so a write-back
    // would show up as 7.
    body.GetBody()->SetTransform(b2Vec2(7.0f, 7.0f), 0.0f);
    Manager().FixedUpdate();
    EXPECT_TRUE(body.IsSleeping());
    EXPECT_EQ(PositionOf(body).x, 2.0f);
}

TEST_F(Physics2DStepTest, TiltAboutXAndYIsKeptWhenTheAngleIsWritten)
{
    Rigidbody2D& body = MakeBody("body", Vector3f(0.0f, 0.0f, 3.0f));
    body.SetGravityScale(0.0f);
    // The local z axis ends up with a world z part of cos 30 * cos 20, about 0.814. That part is
    // what a turn about world z has to leave alone.
    const Quaternionf tilt = AboutAxis(Vector3f(1.0f, 0.0f, 0.0f), 30.0f) * AboutAxis(Vector3f(0.0f, 1.0f, 0.0f), 20.0f);
    body.GetTransform().SetRotation(tilt);
    const Vector3f upBefore = RotateVectorByQuat(body.GetTransform().GetRotation(), Vector3f(0.0f, 0.0f, 1.0f));
    // The angle is set in radians on the library body itself, so the transform can learn of it
    // only through the step's write-back.
    body.GetBody()->SetTransform(body.GetBody()->GetPosition(), 1.0f);
    Manager().FixedUpdate();
    const Quaternionf written = body.GetTransform().GetRotation();
    EXPECT_NEAR(AngleAboutZ2D(written), 1.0f, 1e-4f);
    // Turning about world z keeps the local z axis's tilt from the world z axis.
    const Vector3f upAfter = RotateVectorByQuat(written, Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(upAfter.z, upBefore.z, 1e-5f);
    // The library body has no z, so the write-back must take the depth from the transform.
    EXPECT_EQ(PositionOf(body).z, 3.0f);
}

TEST_F(Physics2DStepTest, PendingMoveWritesThePositionAheadByOneStepOfGravity)
{
    Rigidbody2D& body = MakeBody("body", Vector3f(0.0f, 0.0f, 0.0f));
    body.MovePosition(Vector2f(1.0f, 0.0f));
    Manager().FixedUpdate();
    // One step is enough to reach the target, and sideways the body and the transform agree on it.
    EXPECT_NEAR(body.GetPosition().x, 1.0f, 1e-5f);
    EXPECT_NEAR(PositionOf(body).x, 1.0f, 1e-5f);
    EXPECT_NEAR(PositionOf(body).y, body.GetPosition().y - 9.81f * kStep, 1e-5f);
}

TEST_F(Physics2DStepTest, BlendOfInterpolationAndExtrapolation)
{
    Rigidbody2D& body = MakeBody("body");
    body.SetGravityScale(0.0f);
    Manager().FixedUpdate();
    struct Case
    {
        const char* name;
        int mode;
        float elapsed;
        Vector2f velocity;
        float angularVelocity;
        Vector3f position;
        float angleDegrees;
    };
    const Vector3f previous(0.0f, 0.0f, 0.0f), current(1.0f, 2.0f, 0.0f);
    // Interpolation goes from previous to current by elapsed / step: 0.01 / 0.02 gives 0.5, hence
    // (0.5, 1) and 20 degrees, and a ratio of 3 is held at 1. Extrapolation starts from current
    // and adds velocity * elapsed: 1 + 2 * 0.01 = 1.02 and 40 + 90 * 0.01 = 40.9 degrees.
    const Case cases[] = {
        {"interpolate half a step", kInterpolate2D, 0.5f * kStep, Vector2f(0.0f, 0.0f), 0.0f, Vector3f(0.5f, 1.0f, 0.0f), 20.0f},
        {"interpolate a whole step", kInterpolate2D, kStep, Vector2f(0.0f, 0.0f), 0.0f, current, 40.0f},
        {"interpolate past the step", kInterpolate2D, 3.0f * kStep, Vector2f(0.0f, 0.0f), 0.0f, current, 40.0f},
        {"extrapolate", kExtrapolate2D, 0.01f, Vector2f(2.0f, 0.0f), 90.0f, Vector3f(1.02f, 2.0f, 0.0f), 40.9f},
        {"extrapolate at rest", kExtrapolate2D, 0.01f, Vector2f(0.0f, 0.0f), 0.0f, current, 40.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The mode has to be set before the extra body joins, because the list is rebuilt from the
        // modes in force at the next step.
        body.SetInterpolation(c.mode);
        MakeBody("joins"); // the next step rebuilds the interpolation list
        Manager().FixedUpdate();
        // Velocities are set after the fixed step, so that they feed the extrapolation without
        // having moved the body.
        body.SetVelocity(c.velocity);
        body.SetAngularVelocity(c.angularVelocity);
        RigidbodyMovementState2D& state = body.GetMovementState();
        // The recorded poses are replaced after the step as well, since they must be the known
        // ones when the frame update blends them. The valid flag is raised by hand because
        // changing the mode clears it.
        state.m_PreviousPosition = previous;
        state.m_PreviousRotation = AboutAxis(Vector3f(0.0f, 0.0f, 1.0f), 0.0f);
        state.m_CurrentPosition = current;
        state.m_CurrentRotation = AboutAxis(Vector3f(0.0f, 0.0f, 1.0f), 40.0f);
        state.m_InterpolationValid = true;
        SetElapsed(c.elapsed);
        Manager().DynamicUpdate();
        EXPECT_NEAR(PositionOf(body).x, c.position.x, 1e-4f);
        EXPECT_NEAR(PositionOf(body).y, c.position.y, 1e-4f);
        EXPECT_NEAR(AngleAboutZ2D(body.GetTransform().GetRotation()) * kRadToDeg2D, c.angleDegrees, 1e-3f);
        // The frame's writes do not move the body.
        EXPECT_NEAR(body.GetPosition().x, 0.0f, 1e-5f);
        // Puts the body back at rest at the origin; otherwise the next case's fixed step would
        // carry it 2 * 0.02 = 0.04 along x and fail the check above.
        body.SetVelocity(Vector2f(0.0f, 0.0f));
        body.SetAngularVelocity(0.0f);
        body.GetBody()->SetTransform(b2Vec2(0.0f, 0.0f), 0.0f);
    }
    EXPECT_TRUE(Manager().GetTransformMessageEnabled());
}

TEST_F(Physics2DStepTest, PoseThatIsNotFiniteIsResetSilently)
{
    Rigidbody2D& body = MakeBody("body", Vector3f(4.0f, 4.0f, 0.0f));
    // Goes straight to the library body, because the component's SetVelocity drops values that are
    // not finite.
    body.GetBody()->SetLinearVelocity(b2Vec2(kNaN, 0.0f));
    LogCapture log;
    Manager().FixedUpdate();
    EXPECT_EQ(body.GetPosition().x, 0.0f);
    // The start was y = 4 and only the x velocity was bad, so a 0 here shows that the whole
    // position is reset, not just the broken coordinate.
    EXPECT_EQ(body.GetPosition().y, 0.0f);
    EXPECT_EQ(body.GetVelocity().x, 0.0f);
    EXPECT_EQ(PositionOf(body).x, 0.0f);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(Physics2DStepTest, FreeFallFollowsTheSemiImplicitSteps)
{
    Rigidbody2D& body = MakeBody("body", Vector3f(0.0f, 100.0f, 0.0f));
    body.SetAngularDrag(0.0f);
    const int steps = 50;
    for (int i = 0; i < steps; ++i)
        Manager().FixedUpdate();
    // v_k = k g dt, y_n = y_0 + dt (v_1 + ... + v_n).
    const float expected = 100.0f - 9.81f * kStep * kStep * steps * (steps + 1) / 2.0f;
    EXPECT_NEAR(PositionOf(body).y, expected, 1e-3f);
    EXPECT_NEAR(body.GetVelocity().y, -9.81f * kStep * steps, 1e-3f);
}

TEST_F(Physics2DStepTest, RaycastHitNamesTheColliderBodysGameObject)
{
    Rigidbody2D& body = MakeBody("body");
    // Has a collider but no body of its own, so a hit on it must resolve to the parent that
    // carries the body.
    Orvik::GameObject& child = Make("child", &body.GetTransform());
    Orvik::GameObject& plain = Make("plain");
    Collider2D* childCollider = static_cast<Collider2D*>(AddComponent(child, CLASS_BoxCollider2D, nullptr, nullptr));
    Collider2D* plainCollider = static_cast<Collider2D*>(AddComponent(plain, CLASS_BoxCollider2D, nullptr, nullptr));
    ASSERT_NE(childCollider, nullptr);
    ASSERT_NE(plainCollider, nullptr);
    struct Case
    {
        const char* name;
        Collider2D* collider;
        Orvik::GameObject* expected;
    };
    const Case cases[] = {
        {"collider under a body", childCollider, &body.GetGameObject()},
        {"collider without a body", plainCollider, &plain},
        {"no collider", nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Everything but the collider is zeroed, so the answer can come from the collider alone; a
        // null one must give null.
        RaycastHit2D hit{};
        hit.collider = c.collider;
        EXPECT_EQ(Manager().GetGameObjectForRaycastHit(hit), c.expected);
    }
}

TEST_F(Physics2DStepTest, ModuleCleanupToleratesAMissingManager)
{
    IPhysics2D* installed = GetIPhysics2D();
    SetIPhysics2D(nullptr);
    CleanupModule_Physics2D();
    EXPECT_EQ(GetIPhysics2D(), nullptr);
    // The manager is installed only once for the whole run, so leaving the slot null would break
    // the tests that follow.
    SetIPhysics2D(installed);
    // The frame loop's slots forward to the manager the world recorded.
    ASSERT_NE(gPlayerLoopCallbacks.Physics2DFixedUpdate, nullptr);
    b2Body* raw = MakeRawBody(b2_dynamicBody, b2Vec2(0.0f, 0.0f));
    raw->SetLinearVelocity(b2Vec2(0.0f, 2.0f));
    gPlayerLoopCallbacks.Physics2DFixedUpdate();
    EXPECT_NEAR(raw->GetPosition().y, 2.0f * kStep, 1e-6f);
}
