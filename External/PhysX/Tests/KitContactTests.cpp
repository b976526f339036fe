// Filtering and reports: the filter shader asked once per new pair of shapes
// and again after re-filtering, suppressed pairs passing through each other
// without reports, the touch found, persisting and lost reports with their
// points, triggers, and shapes released while they touch.
#include <gtest/gtest.h>

#include <vector>

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include "External/PhysX/KitObjects.h"
#include "External/PhysX/PxSimulationEventCallback.h"
#include "External/PhysX/Tests/KitTestSupport.h"

using namespace physx;

namespace
{
// word0 1 on either shape suppresses the pair; every pair asks for every report.
int s_ShaderCalls = 0;
// Decides for a pair from the two filter words and the shapes' attributes. A suppressed pair
// leaves before the flags are written, so it asks for no report; it can be filtered again later,
// which the suppression test relies on.
PxFilterFlags ReportingShader(PxFilterObjectAttributes attributes0, PxFilterData data0, PxFilterObjectAttributes attributes1,
                              PxFilterData data1, PxPairFlags& flags, const void*, uint32_t)
{
    // Counted before any early return, so suppressed pairs are included.
    ++s_ShaderCalls;
    if (data0.word0 == 1 || data1.word0 == 1)
        return PxFilterFlag::eSUPPRESS;
    // Either shape may be the trigger, so the attributes of both are merged before the test.
    const bool trigger = ((attributes0 | attributes1) & PxFilterObjectAttribute::eTRIGGER_SHAPE) != 0;
    // A trigger pair asks for found and lost alone: no contact is resolved, and a shape staying
    // inside gives no repeated report.
    flags = trigger ? (PxPairFlag::eTOUCH_FOUND | PxPairFlag::eTOUCH_LOST)
                    : (PxPairFlag::eRESOLVE_CONTACTS | PxPairFlag::eDISCRETE_CONTACT | PxPairFlag::eTOUCH_FOUND |
                       PxPairFlag::eTOUCH_PERSISTS | PxPairFlag::eTOUCH_LOST | PxPairFlag::eCONTACT_POINTS);
    // word0 2 asks for swept contacts as well.
    if (data0.word0 == 2 || data1.word0 == 2)
        flags |= PxPairFlag::eLINEAR_CCD;
    return PxFilterFlag::eDEFAULT;
}

// Copies what the callbacks receive into plain vectors, since the arrays passed in are valid just
// during the call. The tests then compare the vectors after stepping.
struct Reports final : public PxSimulationEventCallback
{
    // The shape is kept as a bare pointer and may already be released when the report arrives, so
    // compare it but don't dereference it.
    struct Contact
    {
        PxPairFlags events;
        uint32_t flags, headerFlags, points;
        PxShape* firstShape;
        // The first contact point, or a default one when points is 0, as in a lost report.
        PxContactPairPoint first;
    };
    std::vector<Contact> contacts;
    std::vector<PxTriggerPair> triggers;
    std::vector<PxActor*> woken, slept;

    void onConstraintBreak(PxConstraintInfo*, uint32_t) override {}
    void onWake(PxActor** actors, uint32_t count) override { woken.insert(woken.end(), actors, actors + count); }
    void onSleep(PxActor** actors, uint32_t count) override { slept.insert(slept.end(), actors, actors + count); }
    void onContact(const PxContactPairHeader& header, const PxContactPair* pairs, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            // Eight entries are enough for one Bullet manifold, which holds at most 4 points.
            PxContactPairPoint points[8];
            const uint32_t n = pairs[i].extractContacts(points, 8);
            contacts.push_back(
                Contact{pairs[i].events, pairs[i].flags, header.flags, n, pairs[i].shapes[0], n > 0 ? points[0] : PxContactPairPoint()});
        }
    }
    void onTrigger(PxTriggerPair* pairs, uint32_t count) override { triggers.insert(triggers.end(), pairs, pairs + count); }
};

class KitContactTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The counter is a global that the plain function shader can reach, so it is put back to
        // zero for every test.
        s_ShaderCalls = 0;
        PxSceneDesc desc(kit.physics->getTolerancesScale());
        desc.cpuDispatcher = &dispatcher;
        desc.filterShader = ReportingShader;
        desc.gravity = PxVec3(0.0f, -9.81f, 0.0f);
        scene = kit.physics->createScene(desc);
        ASSERT_NE(scene, nullptr);
        scene->setSimulationEventCallback(&reports);
        // Reuses the first material the physics object already has. With none, the pointer keeps
        // its initial null and a material is made, with friction 0.5 and no bounce.
        kit.physics->getMaterials(&material, 1, 0);
        if (material == nullptr)
            material = kit.physics->createMaterial(0.5f, 0.5f, 0.0f);
    }
    // Steps of 0.02 s. The dispatcher runs tasks while fetchResults is polled without blocking,
    // until it returns true and the step's results are in.
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            scene->simulate(0.02f);
            dispatcher.RunUntil([this] { return scene->fetchResults(false); });
        }
    }
    // The box is 0.5 thick on either side of y = -0.5, so its top face lies at y = 0. The filter
    // word is set before the actor joins the scene, so the pair's first filtering already sees it.
    PxShape* Ground(uint32_t word0 = 0)
    {
        PxRigidStatic* ground = kit.physics->createRigidStatic(PxTransform(PxVec3(0.0f, -0.5f, 0.0f)));
        PxShape* shape = ground->createShape(PxBoxGeometry(PxVec3(10.0f, 0.5f, 10.0f)), &material, 1);
        shape->setSimulationFilterData(PxFilterData(word0, 0, 0, 0));
        scene->addActor(*ground);
        return shape;
    }
    // A unit cube that rests on the ground with its centre at y = 0.5. The shape is handed out on
    // request, for tests that compare it with a report.
    PxRigidDynamic* Box(const PxVec3& position, PxShape** shape = nullptr)
    {
        PxRigidDynamic* body = kit.physics->createRigidDynamic(PxTransform(position));
        PxShape* made = body->createShape(PxBoxGeometry(PxVec3(0.5f, 0.5f, 0.5f)), &material, 1);
        if (shape != nullptr)
            *shape = made;
        scene->addActor(*body);
        return body;
    }
    // Counts reports that contain any of the given bits, so one report with several events can
    // count for more than one query.
    int CountEvents(PxPairFlags event) const
    {
        int count = 0;
        for (const Reports::Contact& contact : reports.contacts)
            count += (contact.events & event) != 0;
        return count;
    }

    RecordingAllocator allocator;
    RecordingErrors errors;
    KitScope kit{allocator, errors};
    TestDispatcher dispatcher{0};
    Reports reports;
    PxScene* scene = nullptr;
    PxMaterial* material = nullptr;
};
} // namespace

TEST_F(KitContactTest, AResolvedPairIsFilteredOnceReportsFoundThenPersistsAndIsFilteredAgainAfterAReset)
{
    PxShape* ground = Ground();
    // Starts 0.02 above its resting height. Falling that far takes about 0.064 s, a little over
    // three steps, so ten steps leave room for the five or more persisting reports checked below.
    PxRigidDynamic* box = Box(PxVec3(0.0f, 0.52f, 0.0f));
    Step(10);
    EXPECT_EQ(s_ShaderCalls, 1);
    EXPECT_NEAR(box->getGlobalPose().p.y, 0.5f, 0.05f);
    ASSERT_FALSE(reports.contacts.empty());
    const Reports::Contact& first = reports.contacts.front();
    // Exact equality: the first report carries found alone, without persists.
    EXPECT_EQ(first.events, static_cast<PxPairFlags>(PxPairFlag::eTOUCH_FOUND));
    // Bullet's manifold: at most 4 points; the normal points from the
    // second shape to the first.
    EXPECT_GE(first.points, 1u);
    EXPECT_LE(first.points, 4u);
    // Which shape comes first is not fixed, so the expected sign follows from it. With the ground
    // first the normal points from box to ground, which is -1 in Y.
    EXPECT_NEAR(first.first.normal.y, first.firstShape == ground ? -1.0f : 1.0f, 1e-3f);
    EXPECT_EQ(CountEvents(PxPairFlag::eTOUCH_FOUND), 1);
    EXPECT_GE(CountEvents(PxPairFlag::eTOUCH_PERSISTS), 5);
    EXPECT_EQ(CountEvents(PxPairFlag::eTOUCH_LOST), 0);

    // Resetting drops the earlier answer for the box's pair, so the next step asks the shader a
    // second time.
    scene->resetFiltering(*box);
    Step();
    EXPECT_EQ(s_ShaderCalls, 2);
}

TEST_F(KitContactTest, ASuppressedPairPassesThroughWithoutReportsUntilItIsFilteredAgain)
{
    PxShape* ground = Ground(1);
    PxRigidDynamic* box = Box(PxVec3(0.0f, 0.6f, 0.0f));
    Step(15);
    // In 0.3 s the box falls about 0.44, to roughly 0.16. The limit of 0.45 is below the 0.5 where
    // the ground would have held it.
    EXPECT_LT(box->getGlobalPose().p.y, 0.45f);
    EXPECT_TRUE(reports.contacts.empty());
    // Allowed again while overlapping: the next step touches.
    ground->setSimulationFilterData(PxFilterData(0, 0, 0, 0));
    // Changing the shape's filter data is enough to have the pair filtered again; nothing here
    // calls resetFiltering.
    Step();
    EXPECT_EQ(CountEvents(PxPairFlag::eTOUCH_FOUND), 1);
}

TEST_F(KitContactTest, ATriggerReportsFoundAndLostOnceAndAReleasedShapeEndsItsPairsAsRemoved)
{
    PxRigidStatic* zone = kit.physics->createRigidStatic(PxTransform(PxVec3(0.0f, 0.0f, 0.0f)));
    PxShape* trigger = zone->createShape(PxBoxGeometry(PxVec3(1.0f, 1.0f, 1.0f)), &material, 1, PxShapeFlag::eTRIGGER_SHAPE);
    scene->addActor(*zone);
    PxShape* boxShape = nullptr;
    PxRigidDynamic* box = Box(PxVec3(-3.0f, 0.0f, 0.0f), &boxShape);
    box->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, true);
    // At 10 m/s from x = -3 the cube overlaps the zone between x = -1.5 and 1.5, so it enters
    // after about 0.15 s and leaves after 0.45 s. The 50 steps make 1 s. Each step moves it 0.2,
    // so it cannot jump over the zone.
    box->setLinearVelocity(PxVec3(10.0f, 0.0f, 0.0f));
    Step(50);
    ASSERT_EQ(reports.triggers.size(), 2u);
    EXPECT_EQ(reports.triggers[0].status, static_cast<PxPairFlags>(PxPairFlag::eTOUCH_FOUND));
    EXPECT_EQ(reports.triggers[0].triggerShape, trigger);
    EXPECT_EQ(reports.triggers[0].otherShape, boxShape);
    EXPECT_EQ(reports.triggers[1].status, static_cast<PxPairFlags>(PxPairFlag::eTOUCH_LOST));
    // No flags, because both shapes still exist when this touch ends.
    EXPECT_EQ(reports.triggers[1].flags, 0u);
    EXPECT_TRUE(reports.contacts.empty());
    // Released outside the trigger: nothing more.
    box->release();
    Step();
    EXPECT_EQ(reports.triggers.size(), 2u);

    // A box resting on the ground, released: one loss, flagged removed.
    Ground();
    PxShape* restingShape = nullptr;
    // At x = 5 this box is well clear of the trigger, which ends at x = 1.
    PxRigidDynamic* resting = Box(PxVec3(5.0f, 0.5f, 0.0f), &restingShape);
    Step(3);
    // The touch must exist before the release, or there would be no loss to report.
    ASSERT_EQ(CountEvents(PxPairFlag::eTOUCH_FOUND), 1);
    // Cleared so that whatever arrives from here on belongs to the release.
    reports.contacts.clear();
    resting->release();
    Step();
    ASSERT_EQ(reports.contacts.size(), 1u);
    EXPECT_EQ(reports.contacts[0].events, static_cast<PxPairFlags>(PxPairFlag::eTOUCH_LOST));
    // Either flag is accepted, since the order of the two shapes in the report is not fixed.
    EXPECT_NE(reports.contacts[0].flags & (PxContactPairFlag::eSHAPE_0_REMOVED | PxContactPairFlag::eSHAPE_1_REMOVED), 0u);
    EXPECT_EQ(reports.contacts[0].points, 0u);
}

TEST_F(KitContactTest, BodiesThatAskAreReportedOnceWhenTheyFallAsleepAndWhenTheyWake)
{
    Ground();
    PxRigidDynamic* asking = Box(PxVec3(0.0f, 0.5f, 0.0f));
    asking->setActorFlag(PxActorFlag::eSEND_SLEEP_NOTIFIES, true);
    PxRigidDynamic* silent = Box(PxVec3(3.0f, 0.5f, 0.0f));
    // Bounded at 60 steps, 1.2 s, so that a body that stays awake fails the check below instead of
    // looping forever.
    for (int i = 0; i < 60 && !(asking->isSleeping() && silent->isSleeping()); ++i)
        Step();
    ASSERT_TRUE(asking->isSleeping());
    EXPECT_EQ(reports.slept, std::vector<PxActor*>{asking});
    EXPECT_TRUE(reports.woken.empty());
    // Staying asleep is not a new event, so more steps add nothing to the list.
    Step(3);
    EXPECT_EQ(reports.slept.size(), 1u);
    // Both bodies are woken, but just the one with the notify flag may show up in the report.
    asking->wakeUp();
    silent->wakeUp();
    Step();
    EXPECT_EQ(reports.woken, std::vector<PxActor*>{asking});
}

TEST_F(KitContactTest, APairTakesOneFrictionAndOneRestitutionByTheHigherCombineMode)
{
    // The expected values come from the stronger of the two modes, rising from average through min
    // and multiply to max. Average with average gives (0.8 + 0.4) / 2 = 0.6, min with multiply
    // gives 0.8 * 0.4 = 0.32, and max with multiply gives 0.8.
    struct Case
    {
        PxCombineMode::Enum groundMode, boxMode;
        float friction, restitution;
    };
    // Ground 0.8 / 0.4, box 0.4 / 0.2 (dynamic friction / restitution).
    const Case cases[] = {
        {PxCombineMode::eAVERAGE, PxCombineMode::eAVERAGE, 0.6f, 0.3f},
        {PxCombineMode::eMIN, PxCombineMode::eAVERAGE, 0.4f, 0.2f},
        {PxCombineMode::eMIN, PxCombineMode::eMULTIPLY, 0.32f, 0.08f},
        {PxCombineMode::eMAX, PxCombineMode::eMULTIPLY, 0.8f, 0.4f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.groundMode << " " << c.boxMode);
        // The static frictions, 0.1 and 0.9, are far from the dynamic ones. No mode turns them
        // into an expected value, so using them by mistake would fail the test.
        PxMaterial* groundMaterial = kit.physics->createMaterial(0.1f, 0.8f, 0.4f);
        PxMaterial* boxMaterial = kit.physics->createMaterial(0.9f, 0.4f, 0.2f);
        for (PxMaterial* m : {groundMaterial, boxMaterial})
        {
            const PxCombineMode::Enum mode = m == groundMaterial ? c.groundMode : c.boxMode;
            m->setFrictionCombineMode(mode);
            m->setRestitutionCombineMode(mode);
        }
        PxRigidStatic* ground = kit.physics->createRigidStatic(PxTransform(PxVec3(0.0f, -0.5f, 0.0f)));
        ground->createShape(PxBoxGeometry(PxVec3(10.0f, 0.5f, 10.0f)), &groundMaterial, 1);
        scene->addActor(*ground);
        PxRigidDynamic* box = kit.physics->createRigidDynamic(PxTransform(PxVec3(0.0f, 0.5f, 0.0f)));
        box->createShape(PxBoxGeometry(PxVec3(0.5f, 0.5f, 0.5f)), &boxMaterial, 1);
        scene->addActor(*box);
        Step(2);
        // Reads the Bullet world behind the scene, because the combined values are stored on its
        // contact points.
        btDispatcher* dispatcher = GetKitSceneWorld(*scene)->getDispatcher();
        int points = 0;
        for (int m = 0; m < dispatcher->getNumManifolds(); ++m)
        {
            const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
            for (int p = 0; p < manifold->getNumContacts(); ++p, ++points)
            {
                EXPECT_NEAR(manifold->getContactPoint(p).m_combinedFriction, c.friction, 1e-5f);
                EXPECT_NEAR(manifold->getContactPoint(p).m_combinedRestitution, c.restitution, 1e-5f);
            }
        }
        // Without this, a run with no contacts at all would skip both loops and pass.
        EXPECT_GT(points, 0);
        // The actors go before the materials their shapes use, and before the next case, so that
        // each case finds just its own contacts.
        box->release();
        ground->release();
        groundMaterial->release();
        boxMaterial->release();
    }
}

TEST_F(KitContactTest, AKinematicBodyAndAStaticShapeNeverReachTheShader)
{
    Ground();
    // Placed 0.1 deep in the ground, so the shapes do overlap and it is the kinematic flag that
    // keeps the pair from the shader.
    PxRigidDynamic* box = kit.physics->createRigidDynamic(PxTransform(PxVec3(0.0f, 0.4f, 0.0f)));
    box->createShape(PxBoxGeometry(PxVec3(0.5f, 0.5f, 0.5f)), &material, 1);
    box->setRigidDynamicFlag(PxRigidDynamicFlag::eKINEMATIC, true);
    scene->addActor(*box);
    Step(3);
    EXPECT_EQ(s_ShaderCalls, 0);
    EXPECT_TRUE(reports.contacts.empty());
}

TEST_F(KitContactTest, AFastSweptBodyStopsAtAThinWallOnlyOnPairsGivenSweptContacts)
{
    // Bullet's swept-sphere test: without it a step carries the sphere through.
    for (bool swept : {false, true})
    {
        SCOPED_TRACE(swept);
        PxRigidStatic* wall = kit.physics->createRigidStatic(PxTransform(PxVec3(0.0f, 0.0f, 0.0f)));
        PxShape* wallShape = wall->createShape(PxBoxGeometry(PxVec3(5.0f, 0.05f, 5.0f)), &material, 1);
        // The ball asks for swept motion in both rounds, so the wall's filter word is the one
        // difference. This shows that the body's flag does nothing without the pair's.
        wallShape->setSimulationFilterData(PxFilterData(swept ? 2u : 0u, 0, 0, 0));
        scene->addActor(*wall);
        PxRigidDynamic* ball = kit.physics->createRigidDynamic(PxTransform(PxVec3(0.0f, 3.0f, 0.0f)));
        ball->createShape(PxSphereGeometry(0.25f), &material, 1);
        ball->setRigidBodyFlag(PxRigidBodyFlag::eENABLE_CCD, true);
        scene->addActor(*ball);
        // 150 m/s makes 3 m per step of 0.02 s against a wall 0.1 thick. Unswept, two steps take
        // the ball from y = 3 to about -3.
        ball->setLinearVelocity(PxVec3(0.0f, -150.0f, 0.0f));
        Step(2);
        if (swept)
            EXPECT_GT(ball->getGlobalPose().p.y, -0.5f);
        else
            EXPECT_LT(ball->getGlobalPose().p.y, -2.0f);
        ball->release();
        wall->release();
    }
}
