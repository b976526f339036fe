// The character controller: its stored form, setters and their messages, the
// kit capsule's scaled size, moves that carry the transform, gravity and
// ground in the simple move, teleports, its own children, refused motions
// and the kit manager following the scene.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxController.h"
#include "Runtime/Dynamics/Dynamics3/CharacterController.h"
#include "Runtime/Dynamics/Dynamics3/MeshCollider.h"
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"
#include "Runtime/Dynamics/Dynamics3/PrimitiveColliders.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/Tests/StepTestSupport.h"
#include "Runtime/Interfaces/RootMotionData.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// Stands a character on a wide floor whose top is at y = 0 and checks its settings, moves and hit
// messages both on the component and on the kit controller behind it. Component and kit each hold
// a position and sizes of their own, so many checks read both sides. Hits run through CountHit,
// which counts them and then calls whatever a test put in gOnHit. The suite set-up registers the
// message handlers before any character is made, and each test starts with the count at zero.
const float kControllerTestNaN = std::numeric_limits<float>::quiet_NaN();
const float kControllerTestInf = std::numeric_limits<float>::infinity();
// Height 2, skin 0.08: the centre of a controller standing on y = 0.
const float kStandingCentre = 1.08f;

// A controller as a given version stored it.
struct StoredController
{
    // Written as the data's version, so the same struct can stand for older and newer data.
    int version = 2;
    PPtr<Object> gameObject;
    PPtr<Object> material;
    bool isTrigger = false, enabled = true;
    float height = 2.0f, radius = 0.3f, slopeLimit = 60.0f, stepOffset = 0.3f, skinWidth = 0.08f, minMoveDistance = 0.0f;
    Vector3f center = Vector3f(0.0f, 0.0f, 0.0f);
    static const char* GetTypeString() { return "CharacterController"; }
    // The type tree and the bytes both come from this function, so they agree in names and order.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(material, "m_Material");
        transfer.Transfer(isTrigger, "m_IsTrigger");
        transfer.Transfer(enabled, "m_Enabled");
        // The two bools take a byte each, and the padding brings the floats after them back to a
        // four byte boundary.
        transfer.Align();
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(radius, "m_Radius");
        transfer.Transfer(slopeLimit, "m_SlopeLimit");
        transfer.Transfer(stepOffset, "m_StepOffset");
        transfer.Transfer(skinWidth, "m_SkinWidth");
        transfer.Transfer(minMoveDistance, "m_MinMoveDistance");
        transfer.Transfer(center, "m_Center");
    }
};

int gDeliveredHits = 0;
// What a receiver does with each hit.
std::function<void(CharacterController&, const CharacterController::Hit&)> gOnHit;
// Counts before calling the receiver, so hits from a move started inside it add to the same total.
// An empty gOnHit leaves plain counting.
void CountHit(CharacterController& controller, const CharacterController::Hit& hit)
{
    ++gDeliveredHits;
    if (gOnHit)
        gOnHit(controller, hit);
}
// Makes a box collider a receiver of controller hits.
void IgnoreHit(void*, int, MessageData&) {}

class CharacterControllerTest : public SceneStepTest
{
public:
    static void SetUpTestSuite()
    {
        SceneStepTest::SetUpTestSuite();
        // Building the handler table forgets the registrations it was built
        // from, so every class this suite needs registers again first.
        Rigidbody::InitializeClass();
        Collider::InitializeClass();
        MeshCollider::InitializeClass();
        CharacterController::InitializeClass();
        // Gives every box collider a handler for controller hits, so adding one to the character's
        // object is enough to make that object a receiver. It has to be registered before the
        // table is built on the next line.
        GameObject::RegisterMessageHandler(BoxCollider::GetClassIDStatic(), kControllerColliderHit, IgnoreHit, kMessageParamMonoObject);
        GameObject::InitializeMessageHandlers();
    }

protected:
    void SetUp() override
    {
        SceneStepTest::SetUp();
        // A fixed frame of 0.02 s, on which the expected speeds and distances below are worked
        // out.
        m_Time->SetDeltaTimeHack(0.02f);
        GameObject& ground = Make("ground");
        ground.GetTransform().SetPosition(Vector3f(0.0f, -0.5f, 0.0f));
        Add<BoxCollider>(ground).SetSize(Vector3f(40.0f, 1.0f, 40.0f));
        gDeliveredHits = 0;
        CharacterController::SetHitDelivery(CountHit);
    }
    void TearDown() override
    {
        CharacterController::SetHitDelivery(nullptr);
        // A receiver may hold references to the locals of the test that set it, so it must not
        // stay for the next test.
        gOnHit = nullptr;
        SceneStepTest::TearDown();
    }

    // The transform is placed before the component is added, so the controller begins at that
    // point. The default height stands it on the floor with its skin just touching.
    CharacterController& Standing(const Vector3f& at = Vector3f(0.0f, kStandingCentre, 0.0f))
    {
        GameObject& go = Make("character");
        go.GetTransform().SetPosition(at);
        CharacterController& controller = Add<CharacterController>(go);
        controller.SetRadius(0.3f);
        // A fatal assertion needs a function that returns nothing, so a missing kit controller is
        // reported here and the test goes on.
        EXPECT_NE(controller.GetController(), nullptr);
        return controller;
    }
};

TEST_F(CharacterControllerTest, OlderDataKeepsTheSlopeLimitAtFortyFive)
{
    for (const int version : {1, 2})
    {
        StoredController stored;
        stored.version = version;
        TypeTree tree;
        GenerateTree(stored, tree);
        CharacterController* controller = ProduceObject<CharacterController>();
        SafeReadObjectFromBytes(*controller, tree, WriteToBytes(stored));
        // Both versions store 60. Version 1 data reads as 45 whatever it stored, and version 2
        // data keeps its value.
        EXPECT_EQ(controller->GetSlopeLimit(), version == 1 ? 45.0f : 60.0f) << version;
        DestroySingleObject(controller);
    }
}

TEST_F(CharacterControllerTest, SettersCorrectWhatTheyCannotTakeWithTheirMessages)
{
    CharacterController& controller = Standing();
    struct Case
    {
        float asked;
        float stored;
        const char* message;
    };
    // With a height of 2, an offset of 5 is cut to 2 and -1 is raised to 0, each with an error.
    // The last row is accepted as asked.
    const Case cases[] = {
        {5.0f, 2.0f, "Step offset can't be greater than the height of the character controller"},
        {-1.0f, 0.0f, "Step offset can't be negative"},
        {0.5f, 0.5f, nullptr},
    };
    for (const Case& c : cases)
    {
        log.Clear();
        controller.SetStepOffset(c.asked);
        EXPECT_EQ(controller.GetStepOffset(), c.stored) << c.asked;
        EXPECT_EQ(controller.GetController()->getStepOffset(), c.stored) << c.asked;
        // Compares the whole list, so an extra error fails the case as much as a missing one.
        EXPECT_EQ(log.Errors(), c.message != nullptr ? std::vector<std::string>{c.message} : std::vector<std::string>{}) << c.asked;
    }
    log.Clear();
    controller.SetIsTrigger(true);
    EXPECT_FALSE(controller.GetIsTrigger());
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"A Character Controller cannot be a trigger."});
}

TEST_F(CharacterControllerTest, ASkinOfZeroLeavesTheControllerWithoutAKitController)
{
    CharacterController& controller = Standing();
    controller.SetSkinWidth(0.0f);
    // Cleared so that the list below holds just what Create logs.
    log.Clear();
    controller.Create(nullptr);
    EXPECT_EQ(controller.GetController(), nullptr);
    EXPECT_EQ(controller.GetShape(), nullptr);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"CharacterController settings are invalid."});
    // Without a kit controller a move does nothing and reports no collision.
    EXPECT_EQ(controller.Move(Vector3f(1.0f, 0.0f, 0.0f)), 0);
}

TEST_F(CharacterControllerTest, TheKitCapsuleTakesTheWiderHorizontalScaleAndAtLeastATinyCylinder)
{
    CharacterController& controller = Standing();
    controller.GetTransform().SetLocalScale(Vector3f(2.0f, 1.0f, 3.0f));
    // The larger of the x and z scales counts: 3 * 0.3 = 0.9. The kit's height is the cylinder
    // between the two caps, so it is 2 - 2 * 0.9 = 0.2.
    EXPECT_FLOAT_EQ(controller.GetController()->getRadius(), 3.0f * 0.3f);
    EXPECT_NEAR(controller.GetController()->getHeight(), 2.0f - 2.0f * 0.9f, 1e-6f);
    controller.SetHeight(1.0f);
    // 1 - 2 * 0.9 would be negative, so the cylinder is held at a tiny positive length. The
    // capsule is then almost a sphere, which is why the extents below are 0.9 in x and y alike.
    EXPECT_FLOAT_EQ(controller.GetController()->getHeight(), 0.00001f);
    const AABB bounds = controller.GetBounds();
    EXPECT_NEAR(bounds.GetExtent().x, 0.9f, 1e-5f);
    EXPECT_NEAR(bounds.GetExtent().y, 0.9f, 1e-4f);
}

TEST_F(CharacterControllerTest, AMoveCarriesTheTransformAndTheFirstPassesNoElapsedTime)
{
    CharacterController& controller = Standing();
    // The small downward part presses the capsule to the floor. Without it the move would have
    // nothing below to collide with and could not report the ground.
    EXPECT_EQ(controller.Move(Vector3f(0.5f, -0.01f, 0.0f)), physx::PxControllerCollisionFlag::eCOLLISION_DOWN);
    EXPECT_EQ(controller.GetController()->getLastElapsedTime(), 0.0f);
    EXPECT_TRUE(controller.IsGrounded());
    ExpectNear(controller.GetTransform().GetPosition(), Vector3f(0.5f, kStandingCentre, 0.0f), 2e-3f);
    // The speed is the distance moved over the frame, 0.5 / 0.02 = 25.
    EXPECT_NEAR(controller.GetVelocity().x, 0.5f / 0.02f, 0.1f);
    // Without a receiver on the game object nothing was recorded.
    EXPECT_EQ(gDeliveredHits, 0);
}

TEST_F(CharacterControllerTest, MotionsThatAreNotFiniteLeaveTheControllerAndTransformWhereTheyAre)
{
    CharacterController& controller = Standing();
    const Vector3f start = controller.GetTransform().GetPosition();
    // Each motion spoils a different axis, with a NaN and with an infinity of either sign, and
    // goes through all three ways of moving.
    for (const Vector3f motion :
         {Vector3f(kControllerTestNaN, 0.0f, 0.0f), Vector3f(0.0f, kControllerTestInf, 0.0f), Vector3f(0.0f, 0.0f, -kControllerTestInf)})
    {
        EXPECT_EQ(controller.Move(motion), 0);
        controller.SimpleMove(motion);
        RootMotionData root;
        root.deltaPosition = motion;
        controller.ApplyRootMotionBuiltin(&root);
        EXPECT_EQ(controller.GetTransform().GetPosition(), start);
        const physx::PxExtendedVec3& kit = controller.GetController()->getPosition();
        // The kit keeps its own position, so an unchanged transform alone would not show that a
        // NaN had got in there.
        EXPECT_TRUE(std::isfinite(kit.x) && std::isfinite(kit.y) && std::isfinite(kit.z));
    }
}

TEST_F(CharacterControllerTest, AnAirborneSimpleMoveKeepsTheLastGroundedSpeedAndLandingStopsTheFall)
{
    CharacterController& controller = Standing();
    // Grounded, so this speed of 2 is the one remembered for the fall.
    EXPECT_TRUE(controller.SimpleMove(Vector3f(2.0f, 0.0f, 0.0f)));
    // Off a ledge: carried up high, it falls with the speed it had.
    controller.GetTransform().SetPosition(Vector3f(0.0f, 3.0f, 0.0f));
    EXPECT_EQ(controller.GetVerticalSpeed(), 0.0f);
    controller.SimpleMove(Vector3f(2.0f, 0.0f, 0.0f));
    const float x = controller.GetTransform().GetPosition().x;
    EXPECT_FALSE(controller.SimpleMove(Vector3f(-5.0f, 0.0f, 0.0f)));
    // The -5 asked for in the air is ignored: the step covers 2 * 0.02 = 0.04 along x.
    EXPECT_NEAR(controller.GetTransform().GetPosition().x - x, 2.0f * 0.02f, 1e-4f);
    EXPECT_LT(controller.GetVerticalSpeed(), 0.0f);
    bool grounded = false;
    // Falling from 3 to 1.08 takes about 0.63 s, or some 32 steps, so 200 is a generous bound that
    // still ends the loop if the ground is never reached.
    for (int i = 0; i < 200 && !grounded; ++i)
        grounded = controller.SimpleMove(Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(grounded);
    EXPECT_EQ(controller.GetVerticalSpeed(), 0.0f);
    EXPECT_NEAR(controller.GetTransform().GetPosition().y, kStandingCentre, 2e-3f);
}

TEST_F(CharacterControllerTest, AChildColliderNeverBlocksItsController)
{
    CharacterController& controller = Standing();
    GameObject& shield = Make("shield", &controller.GetTransform());
    // The shield covers 0.5 to 1.5 ahead of the character and travels with it, right in the way of
    // every move.
    shield.GetTransform().SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
    Add<BoxCollider>(shield);
    GameObject& wall = Make("wall");
    wall.GetTransform().SetPosition(Vector3f(3.0f, 1.0f, 0.0f));
    Add<BoxCollider>(wall).SetSize(Vector3f(1.0f, 2.0f, 10.0f));
    // The 30 moves ask for 3.0 in all, more than the 2.12 that the wall allows, so the wall is
    // what ends the walk.
    for (int i = 0; i < 30; ++i)
        controller.Move(Vector3f(0.1f, -0.01f, 0.0f));
    // Through its own shield, up to the wall's face at 2.5.
    EXPECT_NEAR(controller.GetTransform().GetPosition().x, 2.5f - 0.3f - 0.08f, 0.02f);
}

TEST_F(CharacterControllerTest, ANewSceneTakesTheControllersWithTheOldManager)
{
    CharacterController& controller = Standing();
    // Replacing the manager releases the kit controllers it owned, so the component must drop its
    // pointers to them. Create then makes a new one under the new manager.
    CharacterController::UpdateControllerManager();
    EXPECT_EQ(controller.GetController(), nullptr);
    EXPECT_EQ(controller.GetShape(), nullptr);
    ASSERT_NE(gControllerManager, nullptr);
    EXPECT_EQ(gControllerManager->getNbControllers(), 0u);
    controller.Create(nullptr);
    EXPECT_NE(controller.GetController(), nullptr);
    EXPECT_EQ(gControllerManager->getNbControllers(), 1u);
}
TEST_F(CharacterControllerTest, AReceiverThatTakesTheControllerAwayStopsTheHitsAndTheTransformStays)
{
    CharacterController& controller = Standing();
    // A receiver on the controller's own object, which never blocks it.
    Add<BoxCollider>(controller.GetGameObject());
    GameObject& wall = Make("wall");
    wall.GetTransform().SetPosition(Vector3f(1.0f, 1.0f, 0.0f));
    Add<BoxCollider>(wall).SetSize(Vector3f(0.2f, 2.0f, 10.0f));
    // The wall's face is at 0.9, so the character stops near 0.9 - 0.38 = 0.52. Eight moves ask
    // for 0.8 and leave it pressed against the wall, touching the floor too.
    for (int i = 0; i < 8; ++i)
        controller.Move(Vector3f(0.1f, -0.01f, 0.0f));
    const int plain = gDeliveredHits;
    ASSERT_GE(plain, 8);

    gDeliveredHits = 0;
    const Vector3f before = controller.GetTransform().GetPosition();
    gOnHit = [](CharacterController& hit, const CharacterController::Hit&) { hit.GetGameObject().Deactivate(Orvik::kDeactivateNormal); };
    controller.Move(Vector3f(0.1f, -0.01f, 0.0f));
    // The move touches both floor and wall, but the first delivery deactivates the object, and the
    // hits still waiting are dropped.
    EXPECT_EQ(gDeliveredHits, 1);
    EXPECT_EQ(controller.GetController(), nullptr);
    // With the kit controller gone, the move must not write a position to the transform.
    EXPECT_EQ(controller.GetTransform().GetPosition(), before);
}

TEST_F(CharacterControllerTest, AMoveFromInsideAReceiverDeliversOnlyItsOwnHits)
{
    CharacterController& controller = Standing();
    Add<BoxCollider>(controller.GetGameObject());
    // One plain move: its hits.
    controller.Move(Vector3f(0.1f, -0.01f, 0.0f));
    const int perMove = gDeliveredHits;
    ASSERT_GE(perMove, 1);

    gDeliveredHits = 0;
    // The depth tells hits of the outer move from those of a nested one. Nested hits are counted
    // and return at once, otherwise each would start yet another move without end.
    int depth = 0, inner = 0;
    gOnHit = [&](CharacterController& hit, const CharacterController::Hit&)
    {
        if (depth > 0)
        {
            ++inner;
            return;
        }
        ++depth;
        hit.Move(Vector3f(0.1f, -0.01f, 0.0f));
        --depth;
    };
    controller.Move(Vector3f(0.1f, -0.01f, 0.0f));
    // Each outer hit started one inner move, which delivered its own hits alone.
    const int outer = gDeliveredHits - inner;
    EXPECT_EQ(outer, perMove);
    // If a plain move gives 2 hits, 2 outer hits start 2 inner moves with 2 hits each, so inner is
    // 4. Outer hits delivered again by an inner move would break this product.
    EXPECT_EQ(inner, outer * perMove);
}
} // namespace
