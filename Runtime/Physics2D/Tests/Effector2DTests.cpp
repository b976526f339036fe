// The 2D effectors: the base's contact records, mask and update list (with a
// recording effector), and the area, point, platform and surface effectors
// acting on real bodies in the world.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Colliders2D.h"
#include "Runtime/Physics2D/Effectors2D.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// The registration, GetClassIDVirtualInternal and the tests' MakeEffector calls must all use this
// same number.
const int kRecordingEffectorClassID = 16;

// Counts what the effector is told; whether it keeps its contacts is a
// member, so one class serves both kinds.
class RecordingEffector2D final : public Effector2D
{
public:
    RecordingEffector2D(MemLabelId label, ObjectCreationMode mode) : Effector2D(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kRecordingEffectorClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(RecordingEffector2D, label)(label, mode); }

    void BeginContactCallback(EffectorContact&) override { ++begins; }
    void PreSolveContactCallback(EffectorContact&) override { ++preSolves; }
    void ContactUpdateCallback(float) override { ++updates; }
    bool UseContactUpdate() const override { return keepContacts; }
    bool DesignedForTrigger() const override { return true; }
    bool DesignedForNonTrigger() const override { return true; }

    // Being static, it can be set before MakeEffector creates the object, but it also outlives the
    // test that changes it.
    static bool keepContacts;
    int begins = 0;
    int preSolves = 0;
    int updates = 0;
};
bool RecordingEffector2D::keepContacts = true;

void RegisterRecordingEffector2D()
{
    // The base must be in the registry before a class can name it as its parent. The check keeps
    // it from being registered twice when it is already there.
    if (Object::ClassIDToRTTI(CLASS_Effector2D) == nullptr)
        Effector2D::RegisterClass();
    Object::RegisterClass(kRecordingEffectorClassID, CLASS_Effector2D, "RecordingEffector2D", sizeof(RecordingEffector2D),
                          RecordingEffector2D::PRODUCE, false, false);
}

// The class joins the registry before the shared start-up initialises it.
class RecordingEffectorEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // This only hands over the callback; the registration itself runs later, when the classes
        // are initialised. The environment object belongs to gtest, which deletes it.
        RegisterInitializeClassCallback(kRecordingEffectorClassID, RegisterRecordingEffector2D, nullptr, nullptr, nullptr);
    }
};
::testing::Environment* const s_RecordingEffectorEnvironment = ::testing::AddGlobalTestEnvironment(new RecordingEffectorEnvironment);

class Effector2DTest : public Physics2DTest
{
protected:
    void SetUp() override
    {
        Physics2DTest::SetUp();
        // One test turns this static off, so it is set back here to keep the tests independent of
        // their order.
        RecordingEffector2D::keepContacts = true;
        settings->SetGravity(Vector2f(0.0f, 0.0f));
    }

    template <class T> T& Add(Orvik::GameObject& go, int classID)
    {
        // The engine's reason for refusing a component lands in this string and is printed with
        // the failure. T must be the class that classID stands for, as the cast does not check it.
        std::string error;
        Orvik::Component* component = AddComponent(go, classID, nullptr, &error);
        EXPECT_NE(component, nullptr) << error;
        return *static_cast<T*>(component);
    }
    BoxCollider2D& AddBox(Orvik::GameObject& go, const Vector2f& size, bool trigger = false, bool usedByEffector = false)
    {
        BoxCollider2D& box = Add<BoxCollider2D>(go, 61);
        box.SetSize(size);
        box.SetIsTrigger(trigger);
        box.SetUsedByEffector(usedByEffector);
        return box;
    }
    // A static effector: a box used by an effector of the class, without body.
    template <class T>
    T& MakeEffector(int classID, const Vector3f& position, const Vector2f& size, bool trigger, BoxCollider2D** outBox = nullptr)
    {
        Orvik::GameObject& go = Make("effector");
        go.GetTransform().SetPosition(position);
        // The collider goes on first and is already marked as used by an effector when the
        // effector arrives. Trigger must suit the effector: the area and point effectors are made
        // for triggers, the platform for solid colliders.
        BoxCollider2D& box = AddBox(go, size, trigger, true);
        if (outBox != nullptr)
            *outBox = &box;
        return Add<T>(go, classID);
    }
    Rigidbody2D& MakeBoxBody(const Vector3f& position, const Vector2f& size = Vector2f(1.0f, 1.0f))
    {
        Rigidbody2D& body = MakeBody("body", position);
        AddBox(body.GetGameObject(), size);
        return body;
    }
    // Unlike the constant force, effectors need no run of the fixed-update list: their contact
    // updates happen inside the manager's own FixedUpdate.
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            Manager().FixedUpdate();
    }
    // Reads the library body directly, so the checks see the solver's own value.
    static b2Vec2 Velocity(const Rigidbody2D& body) { return body.GetBody()->GetLinearVelocity(); }
};

// ---- the base

TEST_F(Effector2DTest, ColliderWithoutBodyMakesNoContact)
{
    // The 1 by 1 wall lies well inside the 4 by 4 trigger, so overlap is not what is missing;
    // neither side has a rigidbody.
    RecordingEffector2D& effector = MakeEffector<RecordingEffector2D>(kRecordingEffectorClassID, Vector3f(0, 0, 0), Vector2f(4, 4), true);
    Orvik::GameObject& wall = Make("wall");
    AddBox(wall, Vector2f(1.0f, 1.0f));
    Step(2);
    EXPECT_EQ(effector.begins, 0);
    EXPECT_TRUE(effector.GetContacts().empty());
}

TEST_F(Effector2DTest, TheMaskRefusesOnlyCollidersWithoutARigidbody)
{
    BoxCollider2D* effectorBox = nullptr;
    MakeEffector<RecordingEffector2D>(kRecordingEffectorClassID, Vector3f(0, 0, 0), Vector2f(4, 4), true, &effectorBox);
    Orvik::GameObject& wall = Make("wall");
    BoxCollider2D& wallBox = AddBox(wall, Vector2f(1.0f, 1.0f));
    Rigidbody2D& body = MakeBoxBody(Vector3f(0, 0, 0));
    BoxCollider2D& bodyBox = *body.GetGameObject().QueryComponent<BoxCollider2D>();
    // What counts is whether the collider has a Rigidbody2D, not how that body moves: dynamic,
    // kinematic and static bodies all pass, the bare wall does not.
    EXPECT_FALSE(Effector2D::CheckEffectorColliderMask(effectorBox, &wallBox));
    EXPECT_TRUE(Effector2D::CheckEffectorColliderMask(effectorBox, &bodyBox));
    body.SetIsKinematic(true);
    EXPECT_TRUE(Effector2D::CheckEffectorColliderMask(effectorBox, &bodyBox));
    // A rigidbody whose library body is static is still a rigidbody.
    body.GetBody()->SetType(b2_staticBody);
    EXPECT_TRUE(Effector2D::CheckEffectorColliderMask(effectorBox, &bodyBox));
    body.GetBody()->SetType(b2_dynamicBody);
}

TEST_F(Effector2DTest, MaskZeroTouchesNothingAndRefiltersWhenSetBack)
{
    RecordingEffector2D& effector = MakeEffector<RecordingEffector2D>(kRecordingEffectorClassID, Vector3f(0, 0, 0), Vector2f(4, 4), true);
    effector.SetColliderMask(0);
    MakeBoxBody(Vector3f(0, 0, 0));
    Step(2);
    EXPECT_EQ(effector.begins, 0);
    // All bits are set again while the boxes already overlap and nobody moves. A begin on the very
    // next step shows that changing the mask makes the world filter existing pairs again.
    effector.SetColliderMask(-1);
    Step();
    EXPECT_EQ(effector.begins, 1);
    EXPECT_EQ(effector.GetContacts().size(), 1u);
}

// Each edge of the chain is a contact of its own. The 2 by 2 box at the origin spans the point
// where the edges meet and so touches both, and the effector pushes once per record, not once per
// body.
TEST_F(Effector2DTest, ChainAcrossTwoEdgesGivesTwoRecordsAndTwoPushes)
{
    Orvik::GameObject& go = Make("effector");
    EdgeCollider2D& edge = Add<EdgeCollider2D>(go, 68);
    const Vector2f points[] = {Vector2f(-2, 0), Vector2f(0, 0), Vector2f(2, 0)};
    ASSERT_TRUE(edge.SetPoints(points, 3));
    edge.SetIsTrigger(true);
    edge.SetUsedByEffector(true);
    AreaEffector2D& area = Add<AreaEffector2D>(go, 249);
    area.SetForceDirection(0.0f);
    Rigidbody2D& body = MakeBoxBody(Vector3f(0, 0, 0), Vector2f(2, 2));
    // This step only creates the records. The speed is read after it, so the difference below
    // covers exactly one step of pushing.
    Step();
    ASSERT_EQ(area.GetContacts().size(), 2u);
    const float before = Velocity(body).x;
    Step();
    // Two pushes of 10 on a mass of 1 over one step.
    EXPECT_NEAR(Velocity(body).x - before, 2.0f * 10.0f * kStep, 1e-4f);
}

TEST_F(Effector2DTest, TypeWithoutContactUpdateGetsCallbacksButKeepsNoList)
{
    RecordingEffector2D::keepContacts = false;
    RecordingEffector2D& effector = MakeEffector<RecordingEffector2D>(kRecordingEffectorClassID, Vector3f(0, 0, 0), Vector2f(4, 1), false);
    // The half heights add up to 1, so at 0.9 the boxes overlap by 0.1 and touch from the first
    // step. Both colliders are solid, as pre-solve is not called for triggers.
    Rigidbody2D& body = MakeBoxBody(Vector3f(0, 0.9f, 0));
    body.SetVelocity(Vector2f(0.0f, -1.0f));
    Step(3);
    EXPECT_EQ(effector.begins, 1);
    EXPECT_GT(effector.preSolves, 0);
    EXPECT_TRUE(effector.GetContacts().empty());
    EXPECT_EQ(effector.updates, 0);
}

TEST_F(Effector2DTest, DisablingStopsUpdatesButNotPreSolves)
{
    RecordingEffector2D& effector = MakeEffector<RecordingEffector2D>(kRecordingEffectorClassID, Vector3f(0, 0, 0), Vector2f(4, 1), false);
    settings->SetGravity(Vector2f(0.0f, -9.81f));
    // An overlap of 0.01 together with gravity keeps the box resting on the effector, so the
    // contact lasts through both runs of steps.
    MakeBoxBody(Vector3f(0, 0.99f, 0));
    Step(3);
    ASSERT_GT(effector.updates, 0);
    effector.SetEnabled(false);
    // Both counts are taken after disabling, so any later change comes from the disabled state.
    // The contact still lives in the world, which goes on reporting pre-solves for it.
    const int updates = effector.updates;
    const int preSolves = effector.preSolves;
    Step(3);
    EXPECT_EQ(effector.updates, updates);
    EXPECT_GT(effector.preSolves, preSolves);
}

TEST_F(Effector2DTest, NoContactsMeansNoUpdateCall)
{
    RecordingEffector2D& effector = MakeEffector<RecordingEffector2D>(kRecordingEffectorClassID, Vector3f(0, 0, 0), Vector2f(1, 1), true);
    // Ten units away from a 1 by 1 trigger, the body never touches it, so the list stays empty and
    // the update is skipped although the effector is enabled.
    MakeBoxBody(Vector3f(10, 0, 0));
    Step(3);
    EXPECT_EQ(effector.updates, 0);
}

TEST_F(Effector2DTest, SecondEffectorDropsTheFirstOnesRecords)
{
    Orvik::GameObject& go = Make("effector");
    AddBox(go, Vector2f(4, 4), true, true);
    AreaEffector2D& first = Add<AreaEffector2D>(go, 249);
    Rigidbody2D& body = MakeBoxBody(Vector3f(0, 0, 0));
    Step();
    ASSERT_EQ(first.GetContacts().size(), 1u);
    // The collider now names the second effector (which only data can
    // bring, effectors exclude each other): the first keeps nothing of
    // contacts whose end it would never hear of.
    Orvik::Component* component = AddComponentUnchecked(go, 250, nullptr, nullptr, nullptr);
    ASSERT_NE(component, nullptr);
    PointEffector2D& second = *static_cast<PointEffector2D*>(component);
    EXPECT_TRUE(first.GetContacts().empty());
    // Moving the body far off ends the overlap. Neither list may then hold a record, or it would
    // point to a contact the world has already destroyed.
    body.SetPosition(Vector2f(50.0f, 0.0f));
    Step(2);
    EXPECT_TRUE(first.GetContacts().empty());
    EXPECT_TRUE(second.GetContacts().empty());
}

TEST_F(Effector2DTest, StoredMaskAndClamps)
{
    AreaEffector2D& area = MakeEffector<AreaEffector2D>(249, Vector3f(0, 0, 0), Vector2f(1, 1), true);
    EXPECT_EQ(area.GetColliderMask(), -1);
    area.SetColliderMask(0x5);
    // Direction, drag and magnitude are checked right after their setters, without
    // CheckConsistency. Direction is clamped, not wrapped: 400 becomes 359.9999, not 40. A
    // negative drag becomes 0, and after NaN the magnitude still reads 10.
    area.SetForceDirection(400.0f);
    area.SetDrag(-3.0f);
    area.SetForceTarget(7);
    area.SetForceMagnitude(kNaN);
    EXPECT_FLOAT_EQ(area.GetForceDirection(), 359.9999f);
    EXPECT_EQ(area.GetDrag(), 0.0f);
    EXPECT_EQ(area.GetForceMagnitude(), 10.0f);
    // Target and mode are read after CheckConsistency, and they fall back differently: target 7
    // goes to 0, while mode 9 goes to 2.
    area.CheckConsistency();
    EXPECT_EQ(area.GetForceTarget(), 0);

    PointEffector2D& point = MakeEffector<PointEffector2D>(250, Vector3f(0, 0, 0), Vector2f(1, 1), true);
    point.SetForceMode(9);
    point.SetDistanceScale(0.0f);
    point.CheckConsistency();
    EXPECT_EQ(point.GetForceMode(), 2);
    EXPECT_FLOAT_EQ(point.GetDistanceScale(), 0.0001f);

    PlatformEffector2D& platform = MakeEffector<PlatformEffector2D>(251, Vector3f(0, 0, 0), Vector2f(1, 1), false);
    platform.SetSideAngleVariance(120.0f);
    EXPECT_FLOAT_EQ(platform.GetSideAngleVariance(), 89.9999f);
    EXPECT_TRUE(area.DesignedForTrigger() && !area.DesignedForNonTrigger());
    EXPECT_TRUE(platform.DesignedForNonTrigger() && !platform.DesignedForTrigger());
}

// ---- area

TEST_F(Effector2DTest, AreaPushesEveryBodyInsideAlongItsDirection)
{
    AreaEffector2D& area = MakeEffector<AreaEffector2D>(249, Vector3f(0, 0, 0), Vector2f(10, 10), true);
    area.SetForceDirection(90.0f);
    area.SetForceMagnitude(10.0f);
    Rigidbody2D& a = MakeBoxBody(Vector3f(-2, 0, 0));
    Rigidbody2D& b = MakeBoxBody(Vector3f(2, 0, 0));
    Rigidbody2D& outside = MakeBoxBody(Vector3f(20, 0, 0));
    Step();
    Step();
    for (Rigidbody2D* body : {&a, &b})
    {
        EXPECT_NEAR(Velocity(*body).x, 0.0f, 1e-6f);
        EXPECT_NEAR(Velocity(*body).y, 10.0f * kStep, 1e-5f);
    }
    EXPECT_EQ(Velocity(outside).y, 0.0f);
}

TEST_F(Effector2DTest, AreaTargetColliderAddsTorqueAboutTheCentreOfMass)
{
    AreaEffector2D& area = MakeEffector<AreaEffector2D>(249, Vector3f(0, 0, 0), Vector2f(10, 10), true);
    area.SetForceDirection(90.0f);
    area.SetForceTarget(kEffectorSelectCollider2D);
    Rigidbody2D& body = MakeBoxBody(Vector3f(0, 0, 0));
    // The collider's position stays at the origin while the centre of mass moves to x = -1, which
    // leaves a lever arm of 1. The upward force of 10 then gives a torque of 10, and with inertia
    // 1 the spin grows by 10 * kStep per step.
    body.SetCenterOfMass(Vector2f(-1.0f, 0.0f));
    body.SetInertia(1.0f);
    body.SetAngularDrag(0.0f);
    Step();
    const float before = body.GetBody()->GetAngularVelocity();
    Step();
    EXPECT_NEAR(body.GetBody()->GetAngularVelocity() - before, 10.0f * kStep, 1e-4f);
}

TEST_F(Effector2DTest, AreaDragScalesVelocityEachStep)
{
    AreaEffector2D& area = MakeEffector<AreaEffector2D>(249, Vector3f(0, 0, 0), Vector2f(100, 100), true);
    // With no push left, the change in speed is the drag's alone.
    area.SetForceMagnitude(0.0f);
    area.SetDrag(1.0f);
    Rigidbody2D& body = MakeBoxBody(Vector3f(0, 0, 0));
    body.SetVelocity(Vector2f(5.0f, 0.0f));
    Step();
    const float before = Velocity(body).x;
    Step();
    // The divisor is 1 plus drag times step, here 1 + 1 * 0.02. A speed of 5 would fall to about
    // 4.902.
    EXPECT_NEAR(Velocity(body).x, before / 1.02f, 1e-5f);
}

// Each effector owns its random state and starts from the same fixed seed, so equal numbers of
// updates leave equal states wherever the effectors stand. The last check makes sure the updates
// really drew numbers; otherwise the comparison would hold trivially.
TEST_F(Effector2DTest, EffectorsMadeAlikeVaryAlike)
{
    AreaEffector2D& a = MakeEffector<AreaEffector2D>(249, Vector3f(0, 0, 0), Vector2f(4, 4), true);
    AreaEffector2D& b = MakeEffector<AreaEffector2D>(249, Vector3f(20, 0, 0), Vector2f(4, 4), true);
    EXPECT_EQ(a.GetRandom().w, 1900727103u);
    EXPECT_EQ(a.GetRandom().z, 1812433254u);
    for (int i = 0; i < 5; ++i)
    {
        a.ContactUpdateCallback(kStep);
        b.ContactUpdateCallback(kStep);
    }
    EXPECT_EQ(a.GetRandom().w, b.GetRandom().w);
    EXPECT_EQ(a.GetRandom().x, b.GetRandom().x);
    EXPECT_NE(a.GetRandom().w, 1900727103u);
}

TEST(EffectorRandom2D, FirstDrawFollowsTheXorshiftStep)
{
    EffectorRandom2D random;
    // The state's x starts at 0, so t is 0 and the first new w depends on the old w alone. The
    // words then shift down by one, which is why x becomes 1, the old y.
    const UInt32 t = 0u ^ (0u << 11);
    const UInt32 w = 1900727103u ^ (1900727103u >> 19) ^ t ^ (t >> 8);
    const float r = random.Next();
    EXPECT_EQ(random.w, w);
    EXPECT_EQ(random.x, 1u);
    // The low 23 bits of w are scaled down to a fraction; the higher bits do not affect the
    // result.
    EXPECT_FLOAT_EQ(r, static_cast<float>(w & 0x7FFFFFu) * 1.192093e-7f);
    for (int i = 0; i < 1000; ++i)
    {
        const float next = random.Next();
        ASSERT_GE(next, 0.0f);
        ASSERT_LT(next, 1.0f);
    }
}

// ---- point

struct PointCase
{
    float distance;
    // Stated as a positive size; the test negates it, since a pull towards the origin from
    // positive x runs along negative x.
    float expectedPull;
};

class PointEffector2DTest : public Effector2DTest, public ::testing::WithParamInterface<PointCase>
{
};

TEST_P(PointEffector2DTest, InverseSquaredPullHoldsDistanceAtOne)
{
    PointEffector2D& point = MakeEffector<PointEffector2D>(250, Vector3f(0, 0, 0), Vector2f(20, 20), true);
    // A negative magnitude pulls towards the effector, a positive one pushes away.
    point.SetForceMagnitude(-10.0f);
    point.SetForceMode(kEffectorForceInverseSquared2D);
    point.SetDistanceScale(1.0f);
    Rigidbody2D& body = MakeBoxBody(Vector3f(GetParam().distance, 0, 0), Vector2f(0.1f, 0.1f));
    Step();
    // The contact exists from here on, so the next step's change in velocity is one full
    // application of the force.
    const b2Vec2 before = Velocity(body);
    Step();
    EXPECT_NEAR(Velocity(body).x - before.x, -GetParam().expectedPull * kStep, 1e-5f);
    EXPECT_NEAR(Velocity(body).y - before.y, 0.0f, 1e-6f);
}

// At distance 4 the pull is 10 / 16 = 0.625. At 0.5 the plain formula would give 40, but the
// distance counts as 1 and the pull stays 10. At 0 there is no direction to pull in, so nothing is
// applied.
INSTANTIATE_TEST_SUITE_P(Distances, PointEffector2DTest,
                         ::testing::Values(PointCase{4.0f, 10.0f / 16.0f}, PointCase{0.5f, 10.0f}, PointCase{0.0f, 0.0f}));

// ---- platform

TEST_F(Effector2DTest, OneWayPlatformPassesRisingBodiesAndCatchesResting)
{
    // Platform and box are both 0.25 high from their centres, so y = -0.5 means just touching from
    // below and y = 0.5 just touching from above.
    MakeEffector<PlatformEffector2D>(251, Vector3f(0, 0, 0), Vector2f(4, 0.5f), false);
    Rigidbody2D& rising = MakeBoxBody(Vector3f(-1, -0.5f, 0), Vector2f(0.5f, 0.5f));
    rising.SetVelocity(Vector2f(0.0f, 1.0f));
    // At speed 1, sixty steps of 0.02 cover 1.2 units, from -0.5 to about 0.7: clear of the
    // platform, with no speed lost on the way.
    Step(60);
    EXPECT_NEAR(Velocity(rising).y, 1.0f, 1e-4f);
    EXPECT_GT(rising.GetPosition().y, 0.5f);

    // Gravity comes on only now, since it would have slowed the rising body and spoilt the speed
    // check above.
    settings->SetGravity(Vector2f(0.0f, -9.81f));
    Rigidbody2D& resting = MakeBoxBody(Vector3f(1, 0.5f, 0), Vector2f(0.5f, 0.5f));
    Step(50);
    EXPECT_NEAR(resting.GetPosition().y, 0.5f, 0.02f);
}

TEST_F(Effector2DTest, PlatformTurnedOverActsDownwards)
{
    Orvik::GameObject& go = Make("platform");
    // Half a turn about z points the platform's top downwards, so the one-way rule must follow the
    // object's rotation and not the world's up. A body coming from below now meets the solid face
    // and is stopped near its start.
    go.GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), kPi));
    AddBox(go, Vector2f(4, 0.5f), false, true);
    Add<PlatformEffector2D>(go, 251);
    Rigidbody2D& rising = MakeBoxBody(Vector3f(0, -0.5f, 0), Vector2f(0.5f, 0.5f));
    rising.SetVelocity(Vector2f(0.0f, 1.0f));
    Step(30);
    EXPECT_LT(Velocity(rising).y, 0.1f);
    EXPECT_LT(rising.GetPosition().y, -0.4f);
}

struct SideCase
{
    float variance;
    Vector3f position;
    // Whether the contact should count as a side contact, and therefore have no friction.
    bool side;
};

class PlatformSide2DTest : public Effector2DTest, public ::testing::WithParamInterface<SideCase>
{
};

TEST_P(PlatformSide2DTest, SideContactsLoseFriction)
{
    PlatformEffector2D& platform = MakeEffector<PlatformEffector2D>(251, Vector3f(0, 0, 0), Vector2f(2, 2), false);
    // One-way handling is off so that it cannot disable the contacts before their friction is
    // read.
    platform.SetOneWay(false);
    platform.SetSideAngleVariance(GetParam().variance);
    Rigidbody2D& body = MakeBoxBody(GetParam().position);
    // The box keeps its angle: with no variance, a side contact's normal must
    // lie along the platform's top, and a turn of rounding size (the solver's
    // order of the contact points, which earlier bodies of the world decide)
    // would tilt it.
    body.SetFixedAngle(true);
    // The velocity points at the platform's centre. The half sizes add up to 1.5, so a start at
    // 1.49 already overlaps by 0.01, and this motion keeps the boxes in touch.
    body.SetVelocity(Vector2f(-GetParam().position.x, -GetParam().position.y));
    Step(2);
    // This has to stop the test on an empty list, as the next line reads the first record.
    ASSERT_FALSE(platform.GetContacts().empty());
    const float friction = platform.GetContacts()[0].contact->GetFriction();
    if (GetParam().side)
        EXPECT_EQ(friction, 0.0f);
    else
        EXPECT_NEAR(friction, 0.4f, 1e-6f);
}

// With variance 0 the box on top keeps its friction of 0.4, while the one exactly to the right
// loses it. At 89.9999 the side range reaches almost to the top's own direction, so even the
// contact from above counts as a side.
INSTANTIATE_TEST_SUITE_P(Variances, PlatformSide2DTest,
                         ::testing::Values(SideCase{0.0f, Vector3f(0, 1.49f, 0), false}, SideCase{0.0f, Vector3f(1.49f, 0, 0), true},
                                           SideCase{89.9999f, Vector3f(0, 1.49f, 0), true}));

// ---- surface

TEST_F(Effector2DTest, SurfaceSetsTheVelocityAlongItsTop)
{
    settings->SetGravity(Vector2f(0.0f, -9.81f));
    SurfaceEffector2D& surface = MakeEffector<SurfaceEffector2D>(252, Vector3f(0, 0, 0), Vector2f(10, 1), false);
    surface.SetSpeed(2.0f);
    Rigidbody2D& box = MakeBoxBody(Vector3f(0, 1.0f, 0));
    // The box starts level with the surface, at 0.5 + 0.5 = 1, and these steps let gravity settle
    // it so that a contact is on record.
    Step(10);
    ASSERT_FALSE(surface.GetContacts().empty());
    box.SetVelocity(Vector2f(0.0f, 5.0f));
    // Calling the update directly leaves the solver out, so the result is the effector's work
    // alone. It replaces the velocity rather than adding to it: the 5 upwards is gone and 2 along
    // the top remains.
    surface.ContactUpdateCallback(kStep);
    EXPECT_NEAR(Velocity(box).x, 2.0f, 1e-4f);
    EXPECT_NEAR(Velocity(box).y, 0.0f, 1e-4f);
}
} // namespace
