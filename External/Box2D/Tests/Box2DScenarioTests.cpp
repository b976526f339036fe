// Scenarios where the tree's patched library differs from the system's stock
// one. The same file builds box2d_tests (patched headers and library) and
// box2d_stock_tests (the stock ones): each scenario asserts the outcome of the
// library it is built against.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>

#if defined(ORVIK_EXPECT_PATCHED) && !defined(ORVIK_BOX2D_PATCHED)
#error "box2d_tests must see the patched headers before the system's stock ones"
#endif
#if !defined(ORVIK_EXPECT_PATCHED) && defined(ORVIK_BOX2D_PATCHED)
#error "box2d_stock_tests must see only the system's stock headers"
#endif

namespace
{
constexpr float kStep = 1.0f / 50.0f;

#if defined(ORVIK_BOX2D_PATCHED)
// Restores every tunable a scenario changes.
struct TunableGuard
{
    // Read when the guard is made and written back by position in the destructor, so both lists
    // must name the tunables in the same order. The destructor also runs when an ASSERT leaves the
    // test early, so a changed limit does not reach the next scenario.
    float values[13] = {b2_polygonRadius,        b2_velocityThreshold,  b2_maxLinearCorrection,
                        b2_maxAngularCorrection, b2_maxTranslation,     b2_maxTranslationSquared,
                        b2_maxRotation,          b2_maxRotationSquared, b2_baumgarte,
                        b2_toiBaugarte,          b2_timeToSleep,        b2_linearSleepTolerance,
                        b2_angularSleepTolerance};
    ~TunableGuard()
    {
        float* globals[13] = {&b2_polygonRadius,        &b2_velocityThreshold,  &b2_maxLinearCorrection,
                              &b2_maxAngularCorrection, &b2_maxTranslation,     &b2_maxTranslationSquared,
                              &b2_maxRotation,          &b2_maxRotationSquared, &b2_baumgarte,
                              &b2_toiBaugarte,          &b2_timeToSleep,        &b2_linearSleepTolerance,
                              &b2_angularSleepTolerance};
        for (int i = 0; i < 13; ++i)
            *globals[i] = values[i];
    }
};
#endif

b2Body* MakeBody(b2World& world, b2BodyType type, b2Vec2 position)
{
    b2BodyDef def;
    def.type = type;
    def.position = position;
    return world.CreateBody(&def);
}

b2Fixture* AddBox(b2Body* body, float halfWidth, float halfHeight, bool sensor = false, float density = 1.0f)
{
    // The sizes are half extents: 0.5 and 0.5 make a 1 x 1 box. CreateFixture clones the shape, so
    // a local one is enough.
    b2PolygonShape box;
    box.SetAsBox(halfWidth, halfHeight);
    b2FixtureDef def;
    def.shape = &box;
    def.density = density;
    def.isSensor = sensor;
    return body->CreateFixture(&def);
}

b2Fixture* AddCircle(b2Body* body, float radius, float restitution = 0.0f)
{
    b2CircleShape circle;
    circle.m_radius = radius;
    b2FixtureDef def;
    def.shape = &circle;
    def.density = 1.0f;
    def.restitution = restitution;
    def.friction = 0.0f;
    return body->CreateFixture(&def);
}

float StepDistance(b2World& world, b2Body* body)
{
    b2Vec2 before = body->GetPosition();
    world.Step(kStep, 8, 3);
    return (body->GetPosition() - before).Length();
}

} // namespace

TEST(Box2DScenario, TranslationPerStepIsCappedByTheLimitInForce)
{
    b2World world(b2Vec2(0.0f, 0.0f));
    b2Body* body = MakeBody(world, b2_dynamicBody, b2Vec2(0.0f, 0.0f));
    AddCircle(body, 0.5f);
    // 500 units a second over 1/50 s asks for 10 units in a step.
    body->SetLinearVelocity(b2Vec2(500.0f, 0.0f));
#if defined(ORVIK_BOX2D_PATCHED)
    TunableGuard guard;
    EXPECT_NEAR(StepDistance(world, body), 10.0f, 1e-3f);
    // Box2D's solver compares against the square and scales the velocity with the plain limit.
    // They are separate variables, so both have to change together.
    b2_maxTranslation = 5.0f;
    b2_maxTranslationSquared = 25.0f;
    EXPECT_NEAR(StepDistance(world, body), 5.0f, 1e-3f);
#else
    // The stock limit is 2. The solver scales the velocity itself, from 500 to 100, so the second
    // step covers 100 / 50 = 2 units again.
    EXPECT_NEAR(StepDistance(world, body), 2.0f, 1e-3f);
    EXPECT_NEAR(StepDistance(world, body), 2.0f, 1e-3f);
#endif
}

TEST(Box2DScenario, RotationPerStepIsCappedByTheLimitInForce)
{
    b2World world(b2Vec2(0.0f, 0.0f));
    b2Body* body = MakeBody(world, b2_dynamicBody, b2Vec2(0.0f, 0.0f));
    AddCircle(body, 0.5f);
    body->SetAngularVelocity(100.0f); // 2 radians a step
    float before = body->GetAngle();
    world.Step(kStep, 8, 3);
#if defined(ORVIK_BOX2D_PATCHED)
    TunableGuard guard;
    EXPECT_NEAR(body->GetAngle() - before, 2.0f, 1e-3f);
    b2_maxRotation = 1.0f;
    b2_maxRotationSquared = 1.0f;
    before = body->GetAngle();
    world.Step(kStep, 8, 3);
    EXPECT_NEAR(body->GetAngle() - before, 1.0f, 1e-3f);
#else
    // The stock limit is half of pi, 1.5708, which is less than the 2 radians asked for.
    EXPECT_NEAR(body->GetAngle() - before, 0.5f * b2_pi, 1e-3f);
#endif
}

TEST(Box2DScenario, SlowBallBouncesOnlyBelowTheGlobalThreshold)
{
#if defined(ORVIK_BOX2D_PATCHED)
    TunableGuard guard;
    // Box2D applies restitution only when the approach speed exceeds the threshold. The ball comes
    // in at 0.5: above 0.2 it bounces, below the stock 1.0 it is stopped.
    b2_velocityThreshold = 0.2f;
#endif
    b2World world(b2Vec2(0.0f, 0.0f));
    b2Body* ground = MakeBody(world, b2_staticBody, b2Vec2(0.0f, 0.0f));
    AddBox(ground, 5.0f, 0.5f);
    // The ground's top is at 0.5 and the ball's lowest point at 0.52. The gap of 0.02 closes by
    // 0.01 a step, so the impact falls well inside the ten steps.
    b2Body* ball = MakeBody(world, b2_dynamicBody, b2Vec2(0.0f, 1.02f));
    AddCircle(ball, 0.5f, 1.0f);
    ball->SetLinearVelocity(b2Vec2(0.0f, -0.5f));
    for (int i = 0; i < 10; ++i)
        world.Step(kStep, 8, 3);
#if defined(ORVIK_BOX2D_PATCHED)
    EXPECT_GT(ball->GetLinearVelocity().y, 0.4f);
#else
    EXPECT_NEAR(ball->GetLinearVelocity().y, 0.0f, 1e-3f);
#endif
}

namespace
{
struct DisableOnce : b2ContactListener
{
    int preSolves = 0;
    void PreSolve(b2Contact* contact, const b2Manifold*) override
    {
        // Only the first call disables; a later PreSolve leaves the flag as it finds it, which
        // lets the test see whether the library has set it again.
        if (preSolves++ == 0)
            contact->SetEnabled(false);
    }
};

struct BeginCounter : b2ContactListener
{
    int begins = 0;
    void BeginContact(b2Contact*) override { ++begins; }
};
} // namespace

TEST(Box2DScenario, ContactDisabledInPreSolveStaysDisabledAtTheNextUpdate)
{
    b2World world(b2Vec2(0.0f, 0.0f));
    DisableOnce listener;
    world.SetContactListener(&listener);
    b2Body* ground = MakeBody(world, b2_staticBody, b2Vec2(0.0f, 0.0f));
    AddBox(ground, 2.0f, 0.5f);
    // The boxes overlap from the start: centres 0.95 apart, half heights adding to 1. A contact
    // therefore exists from the first step.
    b2Body* box = MakeBody(world, b2_dynamicBody, b2Vec2(0.0f, 0.95f));
    AddBox(box, 0.5f, 0.5f);
    world.Step(kStep, 8, 3);
    world.Step(kStep, 8, 3);
    ASSERT_NE(world.GetContactList(), nullptr);
    // Two calls prove that the contact was updated again after being disabled; without that the
    // flag below would tell nothing.
    ASSERT_GE(listener.preSolves, 2);
#if defined(ORVIK_BOX2D_PATCHED)
    // Stock Box2D enables a contact again at the start of each update; the patched library keeps
    // the listener's choice.
    EXPECT_FALSE(world.GetContactList()->IsEnabled());
#else
    EXPECT_TRUE(world.GetContactList()->IsEnabled());
#endif
}

TEST(Box2DScenario, BodyMovedIntoASensorTouchesItInTheSameStep)
{
    b2World world(b2Vec2(0.0f, 0.0f));
    BeginCounter listener;
    world.SetContactListener(&listener);
    b2Body* sensor = MakeBody(world, b2_staticBody, b2Vec2(0.0f, 0.0f));
    AddBox(sensor, 0.5f, 0.5f, true);
    // The ball's right side starts at -0.75, clear of the sensor's left side at -0.5. After a step
    // its centre is at -0.4, so the overlap comes from the movement.
    b2Body* ball = MakeBody(world, b2_dynamicBody, b2Vec2(-1.0f, 0.0f));
    AddCircle(ball, 0.25f);
    ball->SetLinearVelocity(b2Vec2(30.0f, 0.0f)); // 0.6 a step: inside the sensor after one
    world.Step(kStep, 8, 3);
#if defined(ORVIK_BOX2D_PATCHED)
    EXPECT_EQ(listener.begins, 1);
#else
    // The stock library looks for touching pairs before it moves the bodies, so the step that
    // brings the ball in does not report it; the next one does.
    EXPECT_EQ(listener.begins, 0);
#endif
    world.Step(kStep, 8, 3);
    EXPECT_EQ(listener.begins, 1);
}

TEST(Box2DScenario, SensorPairsWithoutADynamicBodyMakeContactsUnlessBothAreStatic)
{
    struct Case
    {
        const char* name;
        b2BodyType typeA;
        b2BodyType typeB;
        bool patchedContact;
    };
    const Case cases[] = {
        {"kinematic-kinematic", b2_kinematicBody, b2_kinematicBody, true},
        {"kinematic-static", b2_kinematicBody, b2_staticBody, true},
        {"static-static", b2_staticBody, b2_staticBody, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        b2World world(b2Vec2(0.0f, 0.0f));
        BeginCounter listener;
        world.SetContactListener(&listener);
        AddBox(MakeBody(world, c.typeA, b2Vec2(0.0f, 0.0f)), 0.5f, 0.5f, true);
        // Centres 0.5 apart with half widths adding to 1: the boxes overlap in each case, so a
        // missing contact comes from the body types alone.
        AddBox(MakeBody(world, c.typeB, b2Vec2(0.5f, 0.0f)), 0.5f, 0.5f);
        world.Step(kStep, 8, 3);
#if defined(ORVIK_BOX2D_PATCHED)
        EXPECT_EQ(world.GetContactCount(), c.patchedContact ? 1 : 0);
        EXPECT_EQ(listener.begins, c.patchedContact ? 1 : 0);
#else
        EXPECT_EQ(world.GetContactCount(), 0);
        EXPECT_EQ(listener.begins, 0);
#endif
    }
}

TEST(Box2DScenario, WithoutAMassHookMassComesFromTheFixtures)
{
#if defined(ORVIK_BOX2D_PATCHED)
    ASSERT_EQ(b2GetMassHook(), nullptr);
#endif
    b2World world(b2Vec2(0.0f, -10.0f));
    b2Body* body = MakeBody(world, b2_dynamicBody, b2Vec2(1.0f, 0.0f));
    // No fixture: this release leaves a dynamic body massless.
    EXPECT_FLOAT_EQ(body->GetMass(), 0.0f);
    EXPECT_FLOAT_EQ(body->GetInertia(), 0.0f);
    AddBox(body, 0.5f, 0.5f, false, 2.0f); // 1 x 1, density 2
    EXPECT_FLOAT_EQ(body->GetMass(), 2.0f);
    // Mass times (width squared + height squared) / 12: 2 x 2 / 12 = 0.333. The box is centred on
    // the body's origin, so no offset term is added.
    EXPECT_NEAR(body->GetInertia(), 2.0f * (1.0f + 1.0f) / 12.0f, 1e-5f);
    body->SetFixedRotation(true);
    EXPECT_FLOAT_EQ(body->GetInertia(), 0.0f);
}

#if defined(ORVIK_BOX2D_PATCHED)
namespace
{
// The hook is a plain function that gets no user data, so what it saw reaches the tests through
// these globals.
b2Body* g_hookedBody = nullptr;
int g_hookCalls = 0;

void FixedMass(b2Body* body, b2BodyMass* mass)
{
    g_hookedBody = body;
    ++g_hookCalls;
    mass->mass = 7.0f;
    mass->invMass = 1.0f / 7.0f;
    mass->localCenter = b2Vec2(0.25f, 0.0f);
    mass->I = 3.0f;
    mass->invI = 1.0f / 3.0f;
}

struct MassHookGuard
{
    MassHookGuard() { b2SetMassHook(FixedMass); }
    ~MassHookGuard() { b2SetMassHook(nullptr); }
};

// Reads back what FixedMass gave. The inertia moves from centre to origin by mass times the
// squared offset: 3 + 7 x 0.25 x 0.25 = 3.4375.
void ExpectHookedMass(b2Body* body)
{
    EXPECT_EQ(g_hookedBody, body);
    EXPECT_FLOAT_EQ(body->GetMass(), 7.0f);
    EXPECT_FLOAT_EQ(body->GetLocalCenter().x, 0.25f);
    // The inertia the body reports is about its origin; the hook's is about the centre.
    EXPECT_FLOAT_EQ(body->GetInertia(), 3.0f + 7.0f * 0.0625f);
    b2MassData data;
    body->GetMassData(&data);
    EXPECT_FLOAT_EQ(data.mass, 7.0f);
}
} // namespace

TEST(Box2DScenario, MassHookGivesTheMassOfDynamicBodies)
{
    MassHookGuard hook;
    b2World world(b2Vec2(0.0f, 0.0f));
    // A new body has no mass data until something resets it.
    b2Body* body = MakeBody(world, b2_dynamicBody, b2Vec2(1.0f, 2.0f));
    EXPECT_EQ(g_hookCalls, 0);

    struct Step
    {
        const char* name;
        // The fixture pointer is passed by reference, so that the step that destroys the fixture
        // gets the one the first step made; creation must therefore stay ahead of destruction.
        void (*change)(b2Body*, b2Fixture*&);
    };
    const Step steps[] = {
        {"fixture created", [](b2Body* b, b2Fixture*& f) { f = AddBox(b, 0.5f, 0.5f); }},
        {"zero-density fixture created", [](b2Body* b, b2Fixture*&) { AddBox(b, 0.5f, 0.5f, false, 0.0f); }},
        {"fixture destroyed",
         [](b2Body* b, b2Fixture*& f)
         {
             b->DestroyFixture(f);
             f = nullptr;
         }},
        {"fixed rotation", [](b2Body* b, b2Fixture*&) { b->SetFixedRotation(true); }},
        {"reset", [](b2Body* b, b2Fixture*&) { b->ResetMassData(); }},
    };
    b2Fixture* fixture = nullptr;
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.name);
        const int calls = g_hookCalls;
        // Cleared before each change, so that the body recorded by the step before cannot satisfy
        // the check.
        g_hookedBody = nullptr;
        s.change(body, fixture);
        EXPECT_GT(g_hookCalls, calls);
        // The fixed rotation step expects the full inertia too: the hook's value stands where mass
        // data from the fixtures would give 0.
        ExpectHookedMass(body);
        // The centre of mass moves with the hook's local centre.
        EXPECT_FLOAT_EQ(body->GetWorldCenter().x, 1.25f);
    }

    // Kinematic bodies compute as stock; turning dynamic again asks the hook.
    body->SetType(b2_kinematicBody);
    // The hook is still installed, yet a kinematic body has a mass of 0; so does the static body
    // at the end.
    EXPECT_FLOAT_EQ(body->GetMass(), 0.0f);
    g_hookedBody = nullptr;
    body->SetType(b2_dynamicBody);
    ExpectHookedMass(body);

    b2Body* ground = MakeBody(world, b2_staticBody, b2Vec2(0.0f, 0.0f));
    AddBox(ground, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(ground->GetMass(), 0.0f);
}

TEST(Box2DScenario, TunablesStartAtTheEngineValues)
{
    EXPECT_FLOAT_EQ(b2_polygonRadius, 0.01f);
    EXPECT_FLOAT_EQ(b2_velocityThreshold, 1.0f);
    EXPECT_FLOAT_EQ(b2_maxTranslation, 100.0f);
    EXPECT_FLOAT_EQ(b2_maxTranslationSquared, 10000.0f);
    EXPECT_NEAR(b2_maxRotation, 157.07964f, 1e-3f);
    // The tolerance is wider because the value is large: floats near 24,674 are about 0.002 apart.
    EXPECT_NEAR(b2_maxRotationSquared, 24674.012f, 0.05f);
    EXPECT_NEAR(b2_maxAngularCorrection, 0.13962635f, 1e-6f);
    EXPECT_NEAR(b2_angularSleepTolerance, 0.034906588f, 1e-7f);
    EXPECT_FLOAT_EQ(b2_toiBaugarte, 0.75f);
}

TEST(Box2DScenario, NewShapesTakeTheSkinRadiusInForce)
{
    TunableGuard guard;
    // Set before the shapes are constructed, as each one has its radius from construction on.
    b2_polygonRadius = 0.03f;
    b2PolygonShape box;
    b2EdgeShape edge;
    b2ChainShape chain;
    EXPECT_FLOAT_EQ(box.m_radius, 0.03f);
    EXPECT_FLOAT_EQ(edge.m_radius, 0.03f);
    EXPECT_FLOAT_EQ(chain.m_radius, 0.03f);
}

namespace
{
int g_allocations = 0;
void* CountingAlloc(int32 size)
{
    ++g_allocations;
    return b2Alloc_Default(size);
}
} // namespace

TEST(Box2DScenario, AllocationGoesThroughTheHooks)
{
    // The world is built and destroyed inside the inner scope, so its memory is freed before the
    // hooks are changed back.
    b2SetAllocHooks(CountingAlloc, b2Free_Default);
    {
        b2World world(b2Vec2(0.0f, 0.0f));
        AddBox(MakeBody(world, b2_dynamicBody, b2Vec2(0.0f, 0.0f)), 0.5f, 0.5f);
        world.Step(kStep, 8, 3);
    }
    b2SetAllocHooks(nullptr, nullptr);
    EXPECT_GT(g_allocations, 0);
    EXPECT_EQ(b2_allocHook, &b2Alloc_Default);
}
#endif
