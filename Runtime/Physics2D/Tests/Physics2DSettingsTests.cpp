// The 2D settings and material: the stored form and what reading makes of
// bad data, the clamps of the setters, the library tunables each float setter
// writes, gravity waking bodies, and the layer collision matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Physics2D/Physics2DMaterial.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// The settings as a file stores them; the flag name and the matrix size vary.
struct StoredSettings
{
    Vector2f gravity = Vector2f(0.0f, -9.81f);
    PPtr<Object> defaultMaterial;
    int velocityIterations = 8, positionIterations = 3;
    // Values run in the order of the names table in Transfer, so a case that changes one by index
    // relies on that order: 3 is the translation speed, 8 the time to sleep. Rotations are in
    // degrees.
    float tunables[11] = {1.0f, 0.2f, 8.0f, 100.0f, 360.0f, 0.01f, 0.2f, 0.75f, 0.5f, 0.01f, 2.0f};
    bool hitTriggers = true, startInColliders = true, changeStops = false;
    // A pointer rather than a literal in Transfer, so that a case can store the flag under its
    // older name.
    const char* changeStopsName = "m_ChangeStopsCallbacks";
    // One word per layer. A vector rather than a fixed array lets a case store too few or too
    // many.
    std::vector<UInt32> matrix = std::vector<UInt32>(32, 0xFFFFFFFFu);

    static const char* GetTypeString() { return "Physics2DSettings"; }
    // Both the type tree and the bytes come from this one function, so they agree on order and
    // layout whatever a case has changed.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Parallel to tunables: entry i names value i, and both must stay at eleven entries in the
        // same order.
        static const char* const names[11] = {"m_VelocityThreshold",    "m_MaxLinearCorrection",        "m_MaxAngularCorrection",
                                              "m_MaxTranslationSpeed",  "m_MaxRotationSpeed",           "m_MinPenetrationForPenalty",
                                              "m_BaumgarteScale",       "m_BaumgarteTimeOfImpactScale", "m_TimeToSleep",
                                              "m_LinearSleepTolerance", "m_AngularSleepTolerance"};
        transfer.Transfer(gravity, "m_Gravity");
        transfer.Transfer(defaultMaterial, "m_DefaultMaterial");
        transfer.Transfer(velocityIterations, "m_VelocityIterations");
        transfer.Transfer(positionIterations, "m_PositionIterations");
        for (int i = 0; i < 11; ++i)
            transfer.Transfer(tunables[i], names[i]);
        transfer.Transfer(hitTriggers, "m_RaycastsHitTriggers");
        transfer.Transfer(startInColliders, "m_RaycastsStartInColliders");
        transfer.Transfer(changeStops, changeStopsName);
        // Pads the stream after the three flags, before the 32-bit matrix data begins.
        transfer.Align();
        transfer.Transfer(matrix, "m_LayerCollisionMatrix");
    }
};

// The material's stored form. Its defaults are valid, so a case spoils only the fields it is
// about.
struct StoredMaterial
{
    std::string name = "ice";
    float friction = 0.4f, bounciness = 0.0f;
    static const char* GetTypeString() { return "PhysicsMaterial2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(friction, "friction");
        transfer.Transfer(bounciness, "bounciness");
    }
};

// Describes the stored struct by its own tree, writes it to bytes, and has the object read those
// bytes through that tree. That is how a field under an older name, or a matrix of another length,
// reaches the reading code. AwakeFromLoad is not called here; the test that needs it does so
// itself.
template <class Stored> void Load(Object& object, Stored& stored)
{
    TypeTree tree;
    GenerateTree(stored, tree);
    SafeReadObjectFromBytes(object, tree, WriteToBytes(stored));
    // Called before any check, so the tests see the state after both reading and the consistency
    // pass.
    object.CheckConsistency();
}

// Eleven float setters feed thirteen globals, because the translation and rotation limits are each
// kept a second time as a square. The minimum penetration setting goes to b2_polygonRadius.
float* const kGlobals[13] = {&b2_polygonRadius,        &b2_velocityThreshold,  &b2_maxLinearCorrection,
                             &b2_maxAngularCorrection, &b2_maxTranslation,     &b2_maxTranslationSquared,
                             &b2_maxRotation,          &b2_maxRotationSquared, &b2_baumgarte,
                             &b2_toiBaugarte,          &b2_timeToSleep,        &b2_linearSleepTolerance,
                             &b2_angularSleepTolerance};

// Gives these tests a suite name of their own and adds nothing to the base fixture.
class Physics2DSettingsTest : public Physics2DTest
{
};
} // namespace

TEST_F(Physics2DSettingsTest, StoredFormAndDefaults)
{
    TypeTree tree;
    GenerateObjectTree(*settings, tree);
    std::vector<std::string> names;
    // Walks only the direct children of the root, so the nodes nested inside gravity or the matrix
    // are not listed.
    for (TypeTreeIterator field = tree.Root().Children(); !field.IsNull(); field = field.Next())
        names.push_back(field.Name());
    const std::vector<std::string> expected = {"m_Gravity",
                                               "m_DefaultMaterial",
                                               "m_VelocityIterations",
                                               "m_PositionIterations",
                                               "m_VelocityThreshold",
                                               "m_MaxLinearCorrection",
                                               "m_MaxAngularCorrection",
                                               "m_MaxTranslationSpeed",
                                               "m_MaxRotationSpeed",
                                               "m_MinPenetrationForPenalty",
                                               "m_BaumgarteScale",
                                               "m_BaumgarteTimeOfImpactScale",
                                               "m_TimeToSleep",
                                               "m_LinearSleepTolerance",
                                               "m_AngularSleepTolerance",
                                               "m_RaycastsHitTriggers",
                                               "m_RaycastsStartInColliders",
                                               "m_ChangeStopsCallbacks",
                                               "m_LayerCollisionMatrix"};
    // Vector equality compares order and count as well as spelling, so a field that is added,
    // moved or renamed fails here.
    EXPECT_EQ(names, expected);
    EXPECT_EQ(settings->GetLayerCollisionMatrix().size(), 32u);
    EXPECT_EQ(settings->GetVelocityIterations(), 8);
    EXPECT_EQ(settings->GetPositionIterations(), 3);
    EXPECT_FALSE(settings->GetChangeStopsCallbacks());

    // Once the settings exist the library's per-step rotation limit is 360 degrees, not its initial 50 pi.
    EXPECT_NEAR(b2_maxRotation, 2.0f * kPi, 1e-5f);
    // The square is about 39.48, so its tolerance is wider than the one for the limit itself.
    EXPECT_NEAR(b2_maxRotationSquared, 4.0f * kPi * kPi, 1e-3f);
    EXPECT_FLOAT_EQ(b2_maxTranslation, 100.0f);
    // The setting is 2 degrees and the library wants radians, about 0.0349.
    EXPECT_NEAR(b2_angularSleepTolerance, 2.0f * kPi / 180.0f, 1e-7f);
}

// Each setter is expected to write the whole set of globals, not just its own, and to write none
// of them when given NaN.
TEST_F(Physics2DSettingsTest, EveryFloatSetterClampsAndWritesAllThirteenGlobals)
{
    struct Case
    {
        const char* name;
        void (Physics2DSettings::*set)(float);
        float (Physics2DSettings::*get)() const;
        // Where the two differ the setter must clamp: 0 rises to 0.0001, 5e6 drops to 1e6, and
        // infinity counts as too large and also becomes 1e6. Where they match, the value is in
        // range and must pass unchanged.
        float given, stored;
    };
    const Case cases[] = {
        {"velocity threshold", &Physics2DSettings::SetVelocityThreshold, &Physics2DSettings::GetVelocityThreshold, 0.0f, 0.0001f},
        {"linear correction", &Physics2DSettings::SetMaxLinearCorrection, &Physics2DSettings::GetMaxLinearCorrection, 0.5f, 0.5f},
        {"angular correction", &Physics2DSettings::SetMaxAngularCorrection, &Physics2DSettings::GetMaxAngularCorrection, 4.0f, 4.0f},
        {"translation", &Physics2DSettings::SetMaxTranslationSpeed, &Physics2DSettings::GetMaxTranslationSpeed, 5e6f, 1e6f},
        {"rotation", &Physics2DSettings::SetMaxRotationSpeed, &Physics2DSettings::GetMaxRotationSpeed, 90.0f, 90.0f},
        {"penetration", &Physics2DSettings::SetMinPenetrationForPenalty, &Physics2DSettings::GetMinPenetrationForPenalty, 5.0f, 1.0f},
        {"baumgarte", &Physics2DSettings::SetBaumgarteScale, &Physics2DSettings::GetBaumgarteScale, -1.0f, 0.0001f},
        {"time of impact", &Physics2DSettings::SetBaumgarteTOIScale, &Physics2DSettings::GetBaumgarteTOIScale, 0.5f, 0.5f},
        {"time to sleep", &Physics2DSettings::SetTimeToSleep, &Physics2DSettings::GetTimeToSleep, kInf, 1e6f},
        {"linear sleep", &Physics2DSettings::SetLinearSleepTolerance, &Physics2DSettings::GetLinearSleepTolerance, 0.05f, 0.05f},
        {"angular sleep", &Physics2DSettings::SetAngularSleepTolerance, &Physics2DSettings::GetAngularSleepTolerance, 4.0f, 4.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts each case from the defaults, so that one setter's value does not carry over into
        // the next case.
        settings->Reset();
        // The tunables are expected to be positive, so -1 marks a global that has not been
        // written. One still negative after the call was missed by the setter.
        for (float* global : kGlobals)
            *global = -1.0f;
        (settings->*c.set)(c.given);
        EXPECT_FLOAT_EQ((settings->*c.get)(), c.stored);
        for (float* global : kGlobals)
            EXPECT_GT(*global, 0.0f);
        // NaN changes nothing, neither the field nor the library.
        for (float* global : kGlobals)
            *global = -1.0f;
        (settings->*c.set)(kNaN);
        EXPECT_FLOAT_EQ((settings->*c.get)(), c.stored);
        // One global can speak for all thirteen, since the loop above has shown that a setter
        // which writes at all writes every one. Exact comparison is right, as the marker must be
        // untouched.
        EXPECT_EQ(b2_timeToSleep, -1.0f);
    }
    // The last NaN call left the globals at -1. The setter below writes all of them again.
    settings->Reset();
    settings->SetMaxRotationSpeed(90.0f);
    // 90 degrees is half pi, about 1.571, and its square is about 2.467.
    EXPECT_NEAR(b2_maxRotation, 0.5f * kPi, 1e-5f);
    EXPECT_NEAR(b2_maxRotationSquared, 0.25f * kPi * kPi, 1e-4f);
    settings->SetMinPenetrationForPenalty(0.02f);
    EXPECT_FLOAT_EQ(b2_polygonRadius, 0.02f);

    // Iteration counts have a lower bound of 1, so both zero and a negative count end there.
    settings->SetVelocityIterations(0);
    settings->SetPositionIterations(-5);
    EXPECT_EQ(settings->GetVelocityIterations(), 1);
    EXPECT_EQ(settings->GetPositionIterations(), 1);
    settings->Reset();
}

// A body should wake only if it is dynamic, has a gravity scale other than zero, and the new
// gravity is not zero. One body of each kind is set up to tell these conditions apart.
TEST_F(Physics2DSettingsTest, GravityWakesOnlyTheBodiesItMoves)
{
    b2Body* falling = MakeRawBody(b2_dynamicBody, b2Vec2(0.0f, 0.0f));
    b2Body* floating = MakeRawBody(b2_dynamicBody, b2Vec2(5.0f, 0.0f));
    floating->SetGravityScale(0.0f);
    b2Body* kinematic = MakeRawBody(b2_kinematicBody, b2Vec2(10.0f, 0.0f));
    // All three are put to sleep first, so a body found awake later was woken by SetGravity. The
    // world is not stepped in between.
    for (b2Body* body : {falling, floating, kinematic})
        body->SetAwake(false);

    // Zero gravity still has to reach the world, but it moves nothing, so even the falling body
    // sleeps on.
    settings->SetGravity(Vector2f(0.0f, 0.0f));
    EXPECT_EQ(GetPhysicsWorld2D()->GetGravity().y, 0.0f);
    EXPECT_FALSE(falling->IsAwake());

    settings->SetGravity(Vector2f(0.0f, -9.81f));
    EXPECT_FLOAT_EQ(GetPhysicsWorld2D()->GetGravity().y, -9.81f);
    EXPECT_TRUE(falling->IsAwake());
    EXPECT_FALSE(floating->IsAwake());
    EXPECT_FALSE(kinematic->IsAwake());

    // One bad component rejects the whole vector: y stays at -9.81 and does not become 1.
    settings->SetGravity(Vector2f(kNaN, 1.0f));
    EXPECT_FLOAT_EQ(settings->GetGravity().y, -9.81f);
    EXPECT_FLOAT_EQ(GetPhysicsWorld2D()->GetGravity().y, -9.81f);
}

TEST_F(Physics2DSettingsTest, LayerCollisionMatrixStaysSymmetricAndRefusesBadLayers)
{
    // Setting the pair as (3, 5) must show when it is asked for in either order, and must leave
    // the pair (3, 4) alone.
    settings->IgnoreLayerCollision(3, 5, true);
    EXPECT_TRUE(settings->GetIgnoreLayerCollision(5, 3));
    EXPECT_TRUE(settings->GetIgnoreLayerCollision(3, 5));
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(3, 4));

    // Has to be a copy, taken after the valid change above. A reference would compare the matrix
    // with itself below.
    const dynamic_array<UInt32> before = settings->GetLayerCollisionMatrix();
    LogCapture log(LogCapture::kConsole);
    // 32 is one past the last layer and -1 is one below the first. The bad value comes once as the
    // first argument and once as the second, so both must be checked.
    settings->IgnoreLayerCollision(32, 0, true);
    settings->IgnoreLayerCollision(0, -1, true);
    // A refused query answers false, the same as for a pair that does collide; only the log tells
    // them apart.
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(0, 32));
    EXPECT_EQ(log.Count("Failed IgnoreLayerCollision : layer numbers must be between 0 and 31"), 2);
    EXPECT_EQ(log.Count("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31"), 1);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), settings->GetLayerCollisionMatrix().begin()));

    // Undone in the opposite order from the one that set it, so clearing must be symmetric too.
    settings->IgnoreLayerCollision(5, 3, false);
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(3, 5));
}

TEST_F(Physics2DSettingsTest, ReadingMakesBadDataConsistent)
{
    struct Case
    {
        const char* name;
        // Plain function pointers are enough because the lambdas capture nothing. The first spoils
        // a valid stored form, and the second looks at the settings after reading.
        void (*store)(StoredSettings&);
        void (*check)(const Physics2DSettings&);
    };
    const Case cases[] = {
        {"three matrix entries",
         [](StoredSettings& s) {
             s.matrix = {0x1u, 0x2u, 0x4u};
         },
         [](const Physics2DSettings& p)
         {
             // ASSERT rather than EXPECT, since the indexing below needs all 32 entries. It leaves
             // only this lambda, so the remaining cases still run.
             ASSERT_EQ(p.GetLayerCollisionMatrix().size(), 32u);
             EXPECT_EQ(p.GetLayerCollisionMatrix()[1], 0x2u);
             // Entries that were stored are kept, and the missing ones from index 3 on are filled
             // with all bits set.
             EXPECT_EQ(p.GetLayerCollisionMatrix()[3], 0xFFFFFFFFu);
             EXPECT_EQ(p.GetLayerCollisionMatrix()[31], 0xFFFFFFFFu);
         }},
        {"forty matrix entries", [](StoredSettings& s) { s.matrix.assign(40, 0x5u); },
         [](const Physics2DSettings& p)
         {
             // Entries beyond the 32nd are dropped.
             ASSERT_EQ(p.GetLayerCollisionMatrix().size(), 32u);
             EXPECT_EQ(p.GetLayerCollisionMatrix()[31], 0x5u);
         }},
        {"NaN tunables",
         [](StoredSettings& s)
         {
             for (float& t : s.tunables)
                 t = kNaN;
         },
         [](const Physics2DSettings& p)
         {
             // NaN falls back to the default rather than to a bound: the velocity threshold
             // becomes 1, not its minimum of 0.0001.
             EXPECT_FLOAT_EQ(p.GetVelocityThreshold(), 1.0f);
             EXPECT_FLOAT_EQ(p.GetMaxRotationSpeed(), 360.0f);
             EXPECT_FLOAT_EQ(p.GetMinPenetrationForPenalty(), 0.01f);
             EXPECT_FLOAT_EQ(p.GetAngularSleepTolerance(), 2.0f);
         }},
        {"infinite time to sleep", [](StoredSettings& s) { s.tunables[8] = kInf; },
         [](const Physics2DSettings& p) { EXPECT_FLOAT_EQ(p.GetTimeToSleep(), 1000000.0f); }},
        {"gravity not finite", [](StoredSettings& s) { s.gravity = Vector2f(kInf, 2.0f); },
         [](const Physics2DSettings& p) { EXPECT_FLOAT_EQ(p.GetGravity().y, -9.81f); }},
        {"huge iteration counts", [](StoredSettings& s) { s.velocityIterations = s.positionIterations = 2147483647; },
         [](const Physics2DSettings& p)
         {
             // 2147483647 is the largest int. Reading caps it at 10000, and the next case shows
             // that 10000 itself is allowed.
             EXPECT_EQ(p.GetVelocityIterations(), 10000);
             EXPECT_EQ(p.GetPositionIterations(), 10000);
         }},
        {"the bound itself", [](StoredSettings& s) { s.velocityIterations = 10000; },
         [](const Physics2DSettings& p) { EXPECT_EQ(p.GetVelocityIterations(), 10000); }},
        {"no iterations", [](StoredSettings& s) { s.positionIterations = -3; },
         [](const Physics2DSettings& p) { EXPECT_EQ(p.GetPositionIterations(), 1); }},
        {"older flag name",
         [](StoredSettings& s)
         {
             // The value stored under the older name must arrive in the current flag. It is set to
             // true because false is the default and would prove nothing.
             s.changeStopsName = "m_DeleteStopsCallbacks";
             s.changeStops = true;
         },
         [](const Physics2DSettings& p) { EXPECT_TRUE(p.GetChangeStopsCallbacks()); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Reading goes into the same object every time, so without this a field that reading
        // leaves alone could still hold the previous case's value.
        settings->Reset();
        StoredSettings stored;
        c.store(stored);
        Load(*settings, stored);
        c.check(*settings);
    }
    settings->Reset();
}

TEST_F(Physics2DSettingsTest, AwakeFromLoadPutsGravityAndTunablesInForce)
{
    StoredSettings stored;
    stored.gravity = Vector2f(1.0f, -2.0f);
    stored.tunables[3] = 7.0f; // translation
    Load(*settings, stored);
    // Cleared after loading, so the 7 found below can only have been written by AwakeFromLoad.
    b2_maxTranslation = 0.0f;
    settings->AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_FLOAT_EQ(GetPhysicsWorld2D()->GetGravity().x, 1.0f);
    EXPECT_FLOAT_EQ(b2_maxTranslation, 7.0f);
    // The square must follow the limit: 7 gives 49.
    EXPECT_FLOAT_EQ(b2_maxTranslationSquared, 49.0f);
    settings->Reset();
    // Puts the defaults in force again, so this test's gravity and limits do not stay behind in
    // the world and the library.
    settings->AwakeFromLoad(kDefaultAwakeFromLoad);
}

TEST_F(Physics2DSettingsTest, MaterialClampsItsValues)
{
    PhysicsMaterial2D* material = static_cast<PhysicsMaterial2D*>(Object::Produce(62, 0, kMemBaseObject, kCreateRegistered));
    material->Reset();
    EXPECT_FLOAT_EQ(material->GetFriction(), 0.4f);
    EXPECT_FLOAT_EQ(material->GetBounciness(), 0.0f);

    StoredMaterial stored;
    // The two kinds of bad value are treated differently: a negative friction is clamped to 0,
    // while NaN becomes the default.
    stored.friction = -1.0f;
    stored.bounciness = kNaN;
    Load(*material, stored);
    EXPECT_FLOAT_EQ(material->GetFriction(), 0.0f);
    EXPECT_FLOAT_EQ(material->GetBounciness(), 0.0f);
    stored.friction = kNaN;
    stored.bounciness = kInf;
    Load(*material, stored);
    // The material held 0 from the load before, so 0.4 shows that NaN takes the default and does
    // not keep the old value. Infinity is clamped to the upper bound of 100000.
    EXPECT_FLOAT_EQ(material->GetFriction(), 0.4f);
    EXPECT_FLOAT_EQ(material->GetBounciness(), 100000.0f);

    material->SetFriction(2.0f);
    // Unlike reading, the setter ignores NaN and keeps the value it has, here 2. That value also
    // shows that friction may exceed 1.
    material->SetFriction(kNaN);
    // Bounciness stood at 100000, so the 0 below comes from clamping this negative value.
    material->SetBounciness(-3.0f);
    EXPECT_FLOAT_EQ(material->GetFriction(), 2.0f);
    EXPECT_FLOAT_EQ(material->GetBounciness(), 0.0f);
    DestroySingleObject(material);
}
