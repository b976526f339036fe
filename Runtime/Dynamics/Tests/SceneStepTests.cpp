// The fixed step and the frame's smoothing: the write-back by depth, the
// interpolation snapshot and its skip flag, extrapolation, sleeping and
// kinematic bodies, the deferred errors, the transform message switched off
// around the write-back, and gravity waking the scene.
#include <gtest/gtest.h>

#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxScene.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/Tests/StepTestSupport.h"

namespace
{
// The tests follow the manager's frame cycle: FixedUpdate steps the scene and writes poses to
// transforms, FrameAfterStep sets how long ago that step was, Update shows a smoothed pose, and
// ResetInterpolatedTransformPosition puts the body's own pose back. Most checks compare two poses
// that may differ on purpose, the one the body holds and the one its transform shows. The
// remaining tests cover what surrounds the cycle: depth lists, deferred errors, message callbacks
// and waking.
const char* const kTooDeep = "Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange";
} // namespace

TEST_F(SceneStepTest, ABodyTooDeepForItsOwnListIsWrittenAfterItsShallowAncestor)
{
    GameObject& root = Make("root");
    Rigidbody& top = Add<Rigidbody>(root);
    Transform* parent = &root.GetTransform();
    // Makes links at depths 1 to 69 below the root, which puts the leaf at depth 70, past the last
    // list.
    for (int depth = 1; depth < 70; ++depth)
        parent = &Make("link", parent).GetTransform();
    // Drops whatever was logged so far, so the message counted below comes from adding the leaf's
    // body.
    log.Clear();
    GameObject& leaf = Make("leaf", parent);
    Rigidbody& deep = Add<Rigidbody>(leaf);
    EXPECT_GE(log.Count(kTooDeep), 1);
    // Bodies too deep for a list of their own share list 63, and the leaf is the newest entry
    // there.
    ASSERT_EQ(manager->GetDepthList(63).back(), &deep.GetBodyNode());
    ASSERT_EQ(top.GetBodyNode().GetData(), &top);

    // Both fall; were the leaf written first, the root's write would carry
    // it down a second time.
    manager->FixedUpdate();
    const Vector3f rootPosition = root.GetTransform().GetPosition();
    EXPECT_LT(rootPosition.y, 0.0f);
    ExpectNear(leaf.GetTransform().GetPosition(), deep.GetPosition());
    ExpectNear(rootPosition, top.GetPosition());
    // The step switches the transform message off while it writes poses, and must leave it on
    // again.
    EXPECT_TRUE(manager->GetTransformMessageEnabled());
    EXPECT_DOUBLE_EQ(manager->m_SimulationTime, kTestFixedStep);
}

TEST_F(SceneStepTest, TheSmoothingFractionIsClampedAndTakenInDouble)
{
    struct Case
    {
        double current, lastFixed;
        float expected;
    };
    // The last case in float would be about 0.78: a float's step at 200000 s
    // is 0.0156 s.
    const Case cases[] = {{10.0, 10.0, 0.0f}, {10.01, 10.0, 0.5f}, {10.05, 10.0, 1.0f}, {9.9, 10.0, 0.0f}, {200000.01, 200000.0, 0.5f}};
    for (const Case& c : cases)
    {
        float elapsed = -1.0f;
        EXPECT_NEAR(PhysicsManager::InterpolationFraction(c.current, c.lastFixed, kTestFixedStep, &elapsed), c.expected, 1e-3f)
            << c.current;
        // The elapsed time is returned unclamped, such as 0.05 or -0.1, because extrapolation
        // needs the real span.
        EXPECT_NEAR(elapsed, static_cast<float>(c.current - c.lastFixed), 1e-6f);
    }
}

TEST_F(SceneStepTest, AnInterpolatedBodyShowsThePreviousPoseAtTheStepAndItsOwnAfterAWholeStep)
{
    GameObject& go = Make("body");
    go.GetTransform().SetPosition(Vector3f(0.0f, 5.0f, 0.0f));
    Rigidbody& body = Add<Rigidbody>(go);
    body.SetInterpolation(kInterpolate);
    body.SetVelocity(Vector3f(1.0f, 0.0f, 0.0f));
    manager->FixedUpdate();
    const InterpolationInfo* info = body.GetInterpolationInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->disabled, 0);
    // The snapshot holds the pose from before the step, not the one the step produced.
    ExpectNear(info->position, Vector3f(0.0f, 5.0f, 0.0f));
    // Makes sure the step moved the body (1 unit/s for 0.02 s is 0.02); otherwise the old and new
    // poses could not be told apart below.
    ASSERT_GT(body.GetPosition().x, 0.01f);

    FrameAfterStep(0.0);
    manager->Update();
    ExpectNear(go.GetTransform().GetPosition(), Vector3f(0.0f, 5.0f, 0.0f));
    FrameAfterStep(0.01);
    manager->Update();
    // Half a step after the last one, the transform shows the midpoint of the snapshot and the
    // body's pose.
    ExpectNear(go.GetTransform().GetPosition(), (Vector3f(0.0f, 5.0f, 0.0f) + body.GetPosition()) * 0.5f);
    FrameAfterStep(0.05);
    manager->Update();
    ExpectNear(go.GetTransform().GetPosition(), body.GetPosition());
    // The smoothing moved the transform only: the body stays where it was.
    EXPECT_NEAR(body.GetPosition().y, info->position.y + body.GetVelocity().y * kTestFixedStep, 1e-3f);

    // Put back before the next steps of a frame.
    manager->ResetInterpolatedTransformPosition();
    // The reset leaves the snapshot usable: a frame at the step shows the previous pose again, and
    // the second reset undoes that too.
    FrameAfterStep(0.0);
    manager->Update();
    ExpectNear(go.GetTransform().GetPosition(), Vector3f(0.0f, 5.0f, 0.0f));
    manager->ResetInterpolatedTransformPosition();
    ExpectNear(go.GetTransform().GetPosition(), body.GetPosition());
}

TEST_F(SceneStepTest, AnInterpolatedBodyTeleportedBetweenStepsKeepsTheNewPoseUntilTheNextStep)
{
    GameObject& go = Make("body");
    Rigidbody& body = Add<Rigidbody>(go);
    body.SetInterpolation(kInterpolate);
    manager->FixedUpdate();
    // Moving the transform between steps makes the snapshot stale. If smoothing went on, the
    // frames below would blend back towards the old pose.
    go.GetTransform().SetPosition(Vector3f(20.0f, 1.0f, 0.0f));
    for (double since : {0.005, 0.01})
    {
        FrameAfterStep(since);
        manager->Update();
        ExpectNear(go.GetTransform().GetPosition(), Vector3f(20.0f, 1.0f, 0.0f));
    }
    manager->FixedUpdate();
    // The next step takes a new snapshot at the teleported pose and switches smoothing back on.
    EXPECT_EQ(body.GetInterpolationInfo()->disabled, 0);
    ExpectNear(body.GetInterpolationInfo()->position, Vector3f(20.0f, 1.0f, 0.0f));
}

TEST_F(SceneStepTest, AnExtrapolatedBodyTurnsByItsAngularVelocityOnlyWhenItHasOne)
{
    for (float spin : {0.0f, 3.14159265f})
    {
        SCOPED_TRACE(spin);
        GameObject& go = Make("body");
        Rigidbody& body = Add<Rigidbody>(go);
        body.SetUseGravity(false);
        body.SetInterpolation(kExtrapolate);
        // Steps while the body is at rest. The velocities are set afterwards, so no step has
        // integrated them and the movement seen below is extrapolation alone.
        manager->FixedUpdate();
        const Quaternionf before = body.GetRotation();
        body.SetVelocity(Vector3f(2.0f, 0.0f, 0.0f));
        body.SetAngularVelocity(Vector3f(0.0f, spin, 0.0f));
        FrameAfterStep(0.5);
        manager->Update();
        // 2 units/s over 0.5 s is 1 unit. The time is far longer than a step, so this also shows
        // that extrapolation is not clamped to one.
        ExpectNear(go.GetTransform().GetPosition(), body.GetPosition() + Vector3f(1.0f, 0.0f, 0.0f));
        // Half a second at pi rad/s is a quarter turn about y, applied in world space and so on
        // the left. At zero spin there is no axis to turn about, and the rotation must stay as it
        // was.
        const Quaternionf expected = spin > 0.0f ? AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 1.57079633f) * before : before;
        ExpectSameRotation(go.GetTransform().GetRotation(), expected);
    }
}

TEST_F(SceneStepTest, ASleepingBodyIsNeitherWrittenNorSmoothed)
{
    GameObject& go = Make("body");
    go.GetTransform().SetPosition(Vector3f(0.0f, 3.0f, 0.0f));
    Rigidbody& body = Add<Rigidbody>(go);
    body.SetInterpolation(kInterpolate);
    manager->FixedUpdate();
    body.Sleep();
    // The actor moves without waking; its transform does not follow.
    body.GetActor()->setGlobalPose(physx::PxTransform(physx::PxVec3(4.0f, 4.0f, 4.0f)), false);
    ASSERT_TRUE(body.IsSleeping());
    const Vector3f shown = go.GetTransform().GetPosition();
    manager->FixedUpdate();
    ExpectNear(go.GetTransform().GetPosition(), shown);
    FrameAfterStep(0.05);
    manager->Update();
    ExpectNear(go.GetTransform().GetPosition(), shown);
    manager->ResetInterpolatedTransformPosition();
    ExpectNear(go.GetTransform().GetPosition(), shown);
}

TEST_F(SceneStepTest, AKinematicBodyMovedThroughItsTransformKeepsTheTransformsPose)
{
    GameObject& go = Make("body");
    Rigidbody& body = Add<Rigidbody>(go);
    Add<BoxCollider>(go);
    body.SetIsKinematic(true);
    go.GetTransform().SetPosition(Vector3f(3.0f, 2.0f, 1.0f));
    // The step must take the kinematic body to the transform's pose and not write an older pose
    // back over it.
    manager->FixedUpdate();
    ExpectNear(go.GetTransform().GetPosition(), Vector3f(3.0f, 2.0f, 1.0f));
    ExpectNear(body.GetPosition(), Vector3f(3.0f, 2.0f, 1.0f));
}

TEST_F(SceneStepTest, WithoutTheKitADeferredErrorIsLoggedOnceAndNothingElseHappens)
{
    GameObject& go = Make("body");
    Rigidbody& body = Add<Rigidbody>(go);
    body.SetInterpolation(kInterpolate);
    DeferredPhysicsError error;
    error.message = "The mesh could not be made for the kit.";
    error.contextInstanceID = go.GetInstanceID();
    // The list links the node inside the local error object and does not copy the message, so the
    // error must outlive its place in the list.
    manager->m_DeferredErrors.push_back(error.node);
    {
        ScopedNoKit noKit;
        manager->FixedUpdate();
        // The first step logs the error and unlinks it; the second must find nothing left to log.
        manager->FixedUpdate();
    }
    int seen = 0;
    for (const LogRecorder::Entry& entry : log.Entries())
    {
        if (entry.message == error.message)
        {
            ++seen;
            EXPECT_EQ(entry.context, go.GetInstanceID());
            EXPECT_TRUE(entry.mode & kError);
        }
    }
    EXPECT_EQ(seen, 1);
    EXPECT_FALSE(error.node.IsInList());
    // Without the kit the step does not count: simulation time stays at zero, and no snapshot is
    // taken, so smoothing remains disabled.
    EXPECT_EQ(manager->m_SimulationTime, 0.0);
    EXPECT_EQ(body.GetInterpolationInfo()->disabled, 1);
}

TEST_F(SceneStepTest, TheTransformMessageIsSwitchedOffForTheColliderClassesAndBackOn)
{
    MessageHandler& handler = GameObject::GetMessageHandler();
    const int message = kTransformChanged.messageID;
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(manager->GetColliderClasses().empty());
    manager->SetTransformMessageEnabled(false);
    EXPECT_FALSE(manager->GetTransformMessageEnabled());
    for (int classID : manager->GetColliderClasses())
        EXPECT_FALSE(handler.HasMessageCallback(classID, message)) << classID;
    // Rigidbody keeps its callback; the switch applies to the collider classes alone.
    EXPECT_TRUE(handler.HasMessageCallback(Rigidbody::GetClassIDStatic(), message));
    manager->SetTransformMessageEnabled(true);
    for (int classID : {65, 135, 136})
        EXPECT_TRUE(handler.HasMessageCallback(classID, message)) << classID;
}

TEST_F(SceneStepTest, OnlyAChangedGravityWakesTheSleepingBodies)
{
    GameObject& a = Make("a");
    GameObject& b = Make("b");
    Rigidbody& first = Add<Rigidbody>(a);
    Rigidbody& second = Add<Rigidbody>(b);
    first.Sleep();
    second.Sleep();
    // Setting the value that is already there must not wake anything.
    manager->SetGravity(manager->GetGravity());
    EXPECT_TRUE(first.IsSleeping());
    EXPECT_TRUE(second.IsSleeping());
    manager->SetGravity(Vector3f(0.0f, -3.0f, 0.0f));
    EXPECT_FALSE(first.IsSleeping());
    EXPECT_FALSE(second.IsSleeping());
    // Puts the usual gravity back after the change.
    manager->SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
}
