// The constant 2D force: the fixed-update list it joins, the force, relative
// force and torque it adds to its own object's body, and its stored form.
#include <gtest/gtest.h>

#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Physics2D/ConstantForce2D.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// Gravity is zero throughout, so a velocity the tests read comes from the added component alone.
class ConstantForce2DTest : public Physics2DTest
{
protected:
    void SetUp() override
    {
        Physics2DTest::SetUp();
        settings->SetGravity(Vector2f(0.0f, 0.0f));
    }
    ConstantForce2D& AddForce(Orvik::GameObject& go)
    {
        // The cast is unchecked, so 247 has to be the number registered for ConstantForce2D.
        Orvik::Component* component = AddComponent(go, 247, nullptr, nullptr);
        EXPECT_NE(component, nullptr);
        return *static_cast<ConstantForce2D*>(component);
    }
    // One frame's fixed part: the fixed-update list, then the world.
    void Step()
    {
        // The list runs first because it puts the forces on the body, and the world step then
        // turns them into velocity. Swapped, the first step would show no change and the one-step
        // expectations would fail.
        GetFixedBehaviourManager().Update();
        Manager().FixedUpdate();
    }
};
} // namespace

// A torque of 90 must act as pi/2, about 1.5707964. With inertia 1 and no drag, that times kStep
// is the gain per step. The second step shows the torque is added anew each time and does not
// build up.
TEST_F(ConstantForce2DTest, TorqueIsAppliedInRadians)
{
    Rigidbody2D& body = MakeBody("body");
    body.SetInertia(1.0f);
    body.SetAngularDrag(0.0f);
    AddForce(body.GetGameObject()).SetTorque(90.0f);
    Step();
    EXPECT_NEAR(body.GetBody()->GetAngularVelocity(), 1.5707964f * kStep, 1e-6f);
    Step();
    EXPECT_NEAR(body.GetBody()->GetAngularVelocity(), 2.0f * 1.5707964f * kStep, 1e-6f);
}

// At 90 degrees the relative force (1, 0) becomes (0, 1). Added to the world force (0, 2) it gives
// (0, 3), hence 3 * kStep on y and nothing on x.
TEST_F(ConstantForce2DTest, RelativeForceTurnsWithTheBody)
{
    Rigidbody2D& body = MakeBody("body");
    body.SetRotation(90.0f);
    ConstantForce2D& force = AddForce(body.GetGameObject());
    force.SetRelativeForce(Vector2f(1.0f, 0.0f));
    force.SetForce(Vector2f(0.0f, 2.0f));
    Step();
    EXPECT_NEAR(body.GetVelocity().x, 0.0f, 1e-6f);
    EXPECT_NEAR(body.GetVelocity().y, 3.0f * kStep, 1e-6f);
}

// The component does not look up the hierarchy for a body: the parent's velocity stays exactly
// zero.
TEST_F(ConstantForce2DTest, ChildOfTheBodysObjectDoesNothing)
{
    Rigidbody2D& body = MakeBody("body");
    Orvik::GameObject& child = Make("child", &body.GetTransform());
    // Only data can put it there: the component asks for a body of its own.
    ConstantForce2D* force = static_cast<ConstantForce2D*>(AddComponentUnchecked(child, 247, nullptr, nullptr, nullptr));
    ASSERT_NE(force, nullptr);
    force->SetForce(Vector2f(5.0f, 0.0f));
    Step();
    EXPECT_EQ(body.GetVelocity().x, 0.0f);
}

TEST_F(ConstantForce2DTest, DisabledJoinsNoListAndLoadedInfinitiesAreZero)
{
    Rigidbody2D& body = MakeBody("body");
    ConstantForce2D& force = AddForce(body.GetGameObject());
    EXPECT_TRUE(force.IsAddedToManager());
    force.SetEnabled(false);
    EXPECT_FALSE(force.IsAddedToManager());

    ConstantForce2D* stored = static_cast<ConstantForce2D*>(Object::Produce(247, 0, kMemBaseObject, kCreateRegistered));
    // One bad component clears the whole vector: (kInf, 1) loads as (0, 0), not as (0, 1).
    stored->SetForce(Vector2f(kInf, 1.0f));
    stored->SetRelativeForce(Vector2f(1.0f, kNaN));
    stored->SetTorque(-kInf);
    ConstantForce2D* loaded = static_cast<ConstantForce2D*>(Object::Produce(247, 0, kMemBaseObject, kCreateRegistered));
    ReadObjectFromBytes(*loaded, WriteObjectToBytes(*stored));
    EXPECT_EQ(loaded->GetForce(), Vector2f(0.0f, 0.0f));
    EXPECT_EQ(loaded->GetRelativeForce(), Vector2f(0.0f, 0.0f));
    EXPECT_EQ(loaded->GetTorque(), 0.0f);

    TypeTree tree;
    GenerateObjectTree(*stored, tree);
    std::vector<std::string> names;
    for (TypeTreeIterator field = tree.Root().Children(); !field.IsNull(); field = field.Next())
        names.push_back(field.Name());
    // The order counts as well as the names, so moving a field in the transfer code fails here.
    EXPECT_EQ(names, (std::vector<std::string>{"m_GameObject", "m_Enabled", "m_Force", "m_RelativeForce", "m_Torque"}));
    DestroySingleObject(loaded);
    DestroySingleObject(stored);
}
