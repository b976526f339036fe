// The constant force: its pushes in world and body space each fixed step,
// the message while its body is missing, switching it off, the stored form.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Dynamics/Dynamics3/ConstantForce.h"
#include "Runtime/Dynamics/Tests/StepTestSupport.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// This wording is matched against the recorded log, so it changes only together with the message
// the component logs.
const char* const kNoBody = "ConstantForce requires a Rigidbody component, but non is present.";

class ConstantForceTest : public SceneStepTest
{
public:
    static void SetUpTestSuite()
    {
        SceneStepTest::SetUpTestSuite();
        // The function-local static makes the initializer run once per process, even if the suite
        // is set up again. The comma expression drops the call's result and supplies the value to
        // store.
        static const bool s_Lists = (Behaviour::InitializeClass(), true);
        (void)s_Lists;
    }

protected:
    // One fixed step as the frame loop runs it: the behaviours, then physics.
    void Steps(int count)
    {
        // The behaviours must come first. A force or torque they add is then integrated by the
        // physics step of the same round, which is why a single round is enough to see a spin in
        // the torque test.
        for (int i = 0; i < count; ++i)
        {
            GetFixedBehaviourManager().Update();
            manager->FixedUpdate();
        }
    }
    Rigidbody& Body(GameObject& go)
    {
        Rigidbody& body = Add<Rigidbody>(go);
        // With a mass of 1 a force in newtons equals the acceleration, so an upward force of 9.81
        // exactly cancels gravity.
        body.SetMass(1.0f);
        return body;
    }
};
} // namespace

TEST_F(ConstantForceTest, ItPushesInWorldAndBodySpaceAndNotWhileDisabled)
{
    struct Case
    {
        const char* label;
        Vector3f force, relativeForce;
        float turnDegrees;
        bool enabled;
        // Ten steps make 0.2 s, so each value is (gravity + force) * 0.2. In the turned case 90
        // degrees about y carries the body's z onto world x, and 1 * 0.2 gives 0.2 there. The
        // disabled case keeps only gravity: -9.81 * 0.2 = -1.962, and a leaking relative force
        // would show as 0.2 in z.
        Vector3f velocityAfter; // from rest, after 10 steps of 0.02 s
    };
    // Gravity is (0, -9.81, 0) throughout.
    const Case cases[] = {
        {"lifts against gravity", Vector3f(0.0f, 9.81f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 0.0f, true, Vector3f(0.0f, 0.0f, 0.0f)},
        {"relative, turned about y", Vector3f(0.0f, 9.81f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f), 90.0f, true, Vector3f(0.2f, 0.0f, 0.0f)},
        {"disabled", Vector3f(0.0f, 9.81f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f), 0.0f, false, Vector3f(0.0f, -1.962f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        GameObject& go = Make(c.label);
        go.GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), c.turnDegrees * kTestDegree));
        Rigidbody& body = Body(go);
        ConstantForce& force = Add<ConstantForce>(go);
        force.SetForce(c.force);
        force.SetRelativeForce(c.relativeForce);
        force.SetEnabled(c.enabled);
        Steps(10);
        ExpectNear(body.GetVelocity(), c.velocityAfter, 1e-3f);
        // Each case's object goes before the next one is built, so later steps move one body only.
        // The references taken above are dead from here on.
        DestroyObjectHighLevel(&go);
    }
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(ConstantForceTest, TorquesTurnTheBodyInWorldAndBodySpace)
{
    GameObject& go = Make("spinner");
    // A quarter turn about z carries the body's x axis onto world y. A relative torque applied
    // without this rotation would spin the body about world x and fail the check on x below.
    go.GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), 90.0f * kTestDegree));
    Rigidbody& body = Body(go);
    body.SetUseGravity(false);
    ConstantForce& force = Add<ConstantForce>(go);
    // The body's own x is the world's y: both torques spin about world y.
    force.SetTorque(Vector3f(0.0f, 1.0f, 0.0f));
    force.SetRelativeTorque(Vector3f(1.0f, 0.0f, 0.0f));
    Steps(1);
    const Vector3f spin = body.GetAngularVelocity();
    // Only the direction is checked, because the size of the spin depends on the body's inertia as
    // well as on the torque.
    EXPECT_GT(spin.y, 0.0f);
    EXPECT_NEAR(spin.x, 0.0f, 1e-5f);
    EXPECT_NEAR(spin.z, 0.0f, 1e-5f);
}

TEST_F(ConstantForceTest, WithoutItsBodyEveryStepLogsAndTheBodyBackResumesQuietly)
{
    GameObject& go = Make("pushed");
    // A pointer is used because it is set again later. Between the forced removal and the second
    // call to Body it points at a destroyed component.
    Rigidbody* body = &Body(go);
    ConstantForce& force = Add<ConstantForce>(go);
    force.SetForce(Vector3f(0.0f, 9.81f, 0.0f));
    // A plain removal is refused while the force needs the body; a forced
    // one (or data stored without a body) leaves the force without it.
    DestroyObjectHighLevel(body, true);
    ASSERT_EQ(go.QueryComponent<Rigidbody>(), nullptr);
    Steps(3);
    EXPECT_EQ(log.Count(kNoBody), 3);
    // The loop covers every recorded entry, so an additional message from another object would
    // fail here too.
    for (const LogRecorder::Entry& entry : log.Entries())
    {
        EXPECT_EQ(entry.context, force.GetInstanceID());
        EXPECT_EQ(entry.file, "");
    }
    // Without this the three expected messages would still be in the recorder when the errors are
    // checked after the body is back.
    log.Clear();
    body = &Body(go);
    Steps(5);
    EXPECT_TRUE(log.Errors().empty());
    // The new body starts at rest, so staying at zero shows that the force acts again. Under
    // gravity alone five steps would give -9.81 * 0.1 = -0.981 in y.
    ExpectNear(body->GetVelocity(), Vector3f(0.0f, 0.0f, 0.0f), 1e-3f);
}

TEST_F(ConstantForceTest, TheStoredFormHoldsTheFourVectorsAfterTheBehaviour)
{
    GameObject& go = Make("stored");
    ConstantForce& force = Add<ConstantForce>(go);
    TypeTree tree;
    GenerateObjectTree(force, tree);
    std::string text;
    tree.Root().DebugPrint(text);
    // The leading tab and the trailing " Type:" make the search match a whole field name and not a
    // part of a longer one.
    const auto at = [&](const char* name) { return text.find(std::string("\t") + name + " Type:"); };
    const char* order[] = {"m_Enabled", "m_Force", "m_RelativeForce", "m_Torque", "m_RelativeTorque"};
    // Each name is compared with its successor, so the loop ends one short of the array's size.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
    {
        ASSERT_NE(at(order[i]), std::string::npos) << order[i];
        EXPECT_LT(at(order[i]), at(order[i + 1])) << order[i];
    }
    // Three different components are used so that a swapped or repeated one would show up in the
    // copy.
    force.SetRelativeTorque(Vector3f(1.0f, 2.0f, 3.0f));
    const dynamic_array<UInt8> bytes = WriteObjectToBytes(force);
    ConstantForce& copy = Add<ConstantForce>(Make("copy"));
    ReadObjectFromBytes(copy, bytes);
    EXPECT_EQ(copy.GetRelativeTorque(), Vector3f(1.0f, 2.0f, 3.0f));
    copy.Reset();
    EXPECT_EQ(copy.GetRelativeTorque(), Vector3f(0.0f, 0.0f, 0.0f));
}
