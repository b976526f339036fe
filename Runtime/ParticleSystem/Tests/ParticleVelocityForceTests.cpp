// The modules that change velocities each step: velocity over lifetime, the
// speed limit and the force, on bare buffers and in a system's step; their
// closed forms against small steps.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/Tests/ParticleModuleTestSupport.h"
#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"

namespace
{
// A system state without a transform of its own: world simulation unless
// local is asked for, localToWorld as given.
struct ModuleSpace
{
    ModuleSpace(bool local, const Matrix4x4f& localToWorld)
    {
        readOnly.moveWithTransform = local;
        state.localToWorld = localToWorld;
        // The inverse is filled in here so that the state holds a matching pair; a module that
        // turns world vectors into local space would otherwise work with a matrix unrelated to
        // localToWorld.
        InvertMatrix4x4_General3D(localToWorld.GetPtr(), state.worldToLocal.GetPtr());
    }
    ParticleSystemReadOnlyState readOnly;
    ParticleSystemState state;
};

// Keys the optimized form cannot hold: the general form and the slow loops.
std::vector<ModuleKey> FourKeys(float a)
{
    // The curve passes through 0, a, -a and half of a at ages 0, 0.3, 0.7 and 1. FourKeys(4) thus
    // climbs to 4, falls to -4 and ends at 2, which brings sign changes into the tests as well.
    return {ModuleCurveKey(0.0f, 0.0f, a), ModuleCurveKey(0.3f, a, 0.0f), ModuleCurveKey(0.7f, -a, 0.0f),
            ModuleCurveKey(1.0f, 0.5f * a, a)};
}
} // namespace

// Velocity over lifetime.

TEST(VelocityModule, ScalarsGiveEveryParticleTheSameAnimatedVelocityEachStepWithoutAccumulating)
{
    ParticleTestWorld world;
    ParticleSystem& system = world.MakePlayingSystem();
    system.SetGravityModifier(0.0f);
    // Ten seconds of life keep the five particles alive through the 0.1 s update, so that the
    // count below holds.
    system.SetStartLifeTime(10.0f);
    VelocityModule& velocity = system.GetVelocityModule();
    velocity.SetEnabled(true);
    velocity.x = ModuleCurve(kMinMaxScalar, 0.0f);
    velocity.y = ModuleCurve(kMinMaxScalar, 2.0f);
    velocity.z = ModuleCurve(kMinMaxScalar, 0.0f);
    system.Emit(5);
    // The sub-steps are what makes accumulation visible: if a step added to the animated velocity
    // of the one before, y would end at 4 × 2 = 8 and not at 2.
    ParticleSystem::Update(system, 0.1f, false, false); // four sub-steps
    ASSERT_EQ(5u, system.GetParticleCount());
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(Vector3f(0.0f, 2.0f, 0.0f), system.GetParticles().animatedVelocity[i]);
}

TEST(VelocityModule, CurvesOfOneSpaceTurnIntoTheOther)
{
    // The curves give (1, 0, 0) in their own space, and the expected vector is that velocity in
    // simulation space. The turn takes local x to world -z, its inverse takes world x to local +z,
    // and equal spaces leave the vector as it is.
    struct Case
    {
        bool localSimulation;
        bool curvesInWorld;
        Vector3f expected;
    };
    // Turned 90° about y: local x is world -z.
    const Case cases[] = {
        {false, false, Vector3f(0.0f, 0.0f, -1.0f)}, // local curves, world simulation
        {true, true, Vector3f(0.0f, 0.0f, 1.0f)},    // world curves, local simulation
        {true, false, Vector3f(1.0f, 0.0f, 0.0f)},   // both local
        {false, true, Vector3f(1.0f, 0.0f, 0.0f)},   // both world
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.localSimulation << c.curvesInWorld);
        // The translation (3, 4, 5) is there to be ignored: a velocity is a direction, so none of
        // it may show up in the result.
        ModuleSpace space(c.localSimulation, TurnedAboutY(90.0f, Vector3f(3, 4, 5)));
        VelocityModule velocity;
        velocity.x = ModuleCurve(kMinMaxCurve, 1.0f);
        velocity.y = ModuleCurve(kMinMaxCurve, 0.0f);
        velocity.z = ModuleCurve(kMinMaxCurve, 0.0f);
        velocity.inWorldSpace = c.curvesInWorld;
        ParticleSystemParticles p = ModuleParticles(1, 0.5f);
        velocity.Update(space.readOnly, space.state, p, 0, 1);
        ExpectVectorNear(c.expected, p.animatedVelocity[0], 1e-6f);
    }
}

TEST(VelocityModule, MixedStatesUseTheMaxCurvesOnlyAndRandomStatesSpreadByTheSeed)
{
    ModuleSpace space(true, Matrix4x4f::identity);
    VelocityModule velocity;
    // x between 0 and the line up to 4; y and z single lines.
    velocity.x = ModuleCurve(kMinMaxTwoCurves, 1.0f, Line(0.0f, 4.0f), Line(0.0f, 0.0f));
    velocity.y = ModuleCurve(kMinMaxCurve, 1.0f, Line(0.0f, 2.0f));
    velocity.z = ModuleCurve(kMinMaxCurve, 1.0f, Line(0.0f, 2.0f));
    // Guards the path under test: were one of these curves not optimized, the checks below could
    // still pass while covering other loops.
    ASSERT_TRUE(velocity.x.isOptimizedCurve && velocity.y.isOptimizedCurve && velocity.z.isOptimizedCurve);
    ParticleSystemParticles p = ModuleParticles(16, 0.5f);
    // The axes differ in state, so x is read from its max curve alone. At age 0.5 that is 4 × 0.5
    // = 2 for the 16 particles whatever their seeds, and y and z give 2 × 0.5 = 1.
    velocity.Update(space.readOnly, space.state, p, 0, 16);
    for (size_t i = 0; i < 16; ++i)
        ExpectVectorNear(Vector3f(2.0f, 1.0f, 1.0f), p.animatedVelocity[i], 1e-5f);

    // Every axis random: each particle between its curves, the seeds spread them.
    struct Case
    {
        const char* name;
        std::vector<ModuleKey> maxKeys;
    };
    const Case cases[] = {{"optimized", Line(0.0f, 4.0f)}, {"slow", FourKeys(4.0f)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        velocity.x = velocity.y = velocity.z = ModuleCurve(kMinMaxTwoCurves, 1.0f, Line(2.0f, 2.0f), Line(-2.0f, -2.0f));
        // One axis in the general form is enough for the slow case. x and y keep their range from
        // -2 to 2, so the checks on x hold for both cases.
        if (std::string(c.name) == "slow")
            velocity.z = ModuleCurve(kMinMaxTwoCurves, 1.0f, c.maxKeys, Line(-2.0f, -2.0f));
        ParticleSystemParticles q = ModuleParticles(64, 0.5f);
        for (size_t i = 32; i < 64; ++i)
            q.randomSeed[i] = q.randomSeed[i - 32]; // the same seeds again
        velocity.Update(space.readOnly, space.state, q, 0, 64);
        std::set<float> xs;
        for (size_t i = 0; i < 64; ++i)
        {
            EXPECT_LE(-2.0f, q.animatedVelocity[i].x);
            EXPECT_GE(2.0f, q.animatedVelocity[i].x);
            xs.insert(q.animatedVelocity[i].x);
            if (i >= 32)
            {
                // Particle 40 carries the seed of particle 8, for example. The value comes from
                // the seed and not from the index, so the match has to be exact.
                EXPECT_EQ(q.animatedVelocity[i - 32], q.animatedVelocity[i]);
            }
        }
        // Of the 64 particles 32 share a seed with an earlier one, so 32 distinct values show that
        // the seeds spread and that the repeats add nothing new.
        EXPECT_EQ(32u, xs.size()) << "each seed its own value";
        // x and y have identical curves in both cases, so a difference between them can come only
        // from separate random draws.
        EXPECT_NE(q.animatedVelocity[0].x, q.animatedVelocity[0].y) << "each axis its own draw";
    }
}

// The speed limit.

TEST(ClampVelocityModule, TheMagnitudeLimitTakesTheDampenShareOfTheExcessAndLeavesTheAnimatedVelocity)
{
    ModuleSpace space(true, Matrix4x4f::identity);
    // An update removes dampen × (speed - limit) from the speed, with a limit of 2. At dampen 0.5
    // a speed of 10 has an excess of 8 and loses 4, giving 6; the next update finds an excess of 4
    // and loses 2, giving 4. At dampen 1 the first update already reaches the limit.
    struct Case
    {
        float dampen;
        Vector3f velocity;
        Vector3f animated;
        Vector3f afterOne;
        Vector3f afterTwo;
    };
    const Case cases[] = {
        {1.0f, Vector3f(10, 0, 0), Vector3f::zero, Vector3f(2, 0, 0), Vector3f(2, 0, 0)},
        {0.5f, Vector3f(10, 0, 0), Vector3f::zero, Vector3f(6, 0, 0), Vector3f(4, 0, 0)},
        // The total (0, 6, 0) limited to (0, 2, 0), the animated (0, 4, 0) kept.
        {1.0f, Vector3f(0, 2, 0), Vector3f(0, 4, 0), Vector3f(0, -2, 0), Vector3f(0, -2, 0)},
        {1.0f, Vector3f(1, 0, 0), Vector3f::zero, Vector3f(1, 0, 0), Vector3f(1, 0, 0)}, // below the limit
        {1.0f, Vector3f::zero, Vector3f::zero, Vector3f::zero, Vector3f::zero},          // at rest
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.dampen << " " << c.velocity.x << c.velocity.y);
        ClampVelocityModule limit;
        limit.magnitude = ModuleCurve(kMinMaxScalar, 2.0f);
        limit.dampen = c.dampen;
        ParticleSystemParticles p = ModuleParticles(1, 0.5f);
        p.velocity[0] = c.velocity;
        p.animatedVelocity[0] = c.animated;
        limit.Update(space.readOnly, space.state, p, 0, 1);
        ExpectVectorNear(c.afterOne, p.velocity[0], 1e-5f);
        // Starts from the result of the first update, so it shows that a velocity already at the
        // limit stays put while a partly dampened one keeps closing in.
        limit.Update(space.readOnly, space.state, p, 0, 1);
        ExpectVectorNear(c.afterTwo, p.velocity[0], 1e-5f);
        // The animated velocity counts towards the speed, but the correction goes into the
        // particle's own velocity alone, which may therefore turn negative.
        EXPECT_EQ(c.animated, p.animatedVelocity[0]);
    }
}

TEST(ClampVelocityModule, TheLimitCurveIsReadAtTheParticleAge)
{
    ModuleSpace space(true, Matrix4x4f::identity);
    ClampVelocityModule limit;
    // The line from 0 to 4 read at age 0.25 gives a limit of 1. The dampen is left at its default,
    // which takes the whole excess, so the speed falls from 10 to 1 in one update.
    limit.magnitude = ModuleCurve(kMinMaxCurve, 1.0f, Line(0.0f, 4.0f));
    ParticleSystemParticles p = ModuleParticles(1, 0.25f);
    p.velocity[0] = Vector3f(0, 0, 10);
    limit.Update(space.readOnly, space.state, p, 0, 1);
    ExpectVectorNear(Vector3f(0, 0, 1), p.velocity[0], 1e-5f);
}

TEST(ClampVelocityModule, PerAxisLimitsKeepTheSignAndApplyInTheirOwnSpace)
{
    // Only the x limit of 1 is tight; the y and z limits of 100 lie above the inputs. A limited z
    // in the last two rows is therefore the x limit seen through the turn between the spaces.
    struct Case
    {
        bool localSimulation;
        bool limitsInWorld;
        Vector3f velocity;
        Vector3f expected;
    };
    const Case cases[] = {
        {true, false, Vector3f(5, 0, 0), Vector3f(1, 0, 0)},
        {true, false, Vector3f(-5, 0, 0), Vector3f(-1, 0, 0)},
        {true, false, Vector3f(5, 50, -50), Vector3f(1, 50, -50)},
        // Turned 90° about y: local (0, 0, 5) is world (5, 0, 0), limited
        // along world x to 1.
        {true, true, Vector3f(0, 0, 5), Vector3f(0, 0, 1)},
        // World simulation with local limits: world (0, 0, -5) is local (5, 0, 0).
        {false, false, Vector3f(0, 0, -5), Vector3f(0, 0, -1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.localSimulation << c.limitsInWorld << " " << c.velocity.x << c.velocity.z);
        // In the first three rows the simulation and the limits share local space, so the turn
        // must leave their results alone.
        ModuleSpace space(c.localSimulation, TurnedAboutY(90.0f, Vector3f(1, 2, 3)));
        ClampVelocityModule limit;
        limit.separateAxis = true;
        limit.inWorldSpace = c.limitsInWorld;
        limit.x = ModuleCurve(kMinMaxScalar, 1.0f);
        limit.y = ModuleCurve(kMinMaxScalar, 100.0f);
        limit.z = ModuleCurve(kMinMaxScalar, 100.0f);
        ParticleSystemParticles p = ModuleParticles(1, 0.5f);
        p.velocity[0] = c.velocity;
        limit.Update(space.readOnly, space.state, p, 0, 1);
        ExpectVectorNear(c.expected, p.velocity[0], 1e-5f);
    }
}

TEST(ClampVelocityModule, ANegativeStoredLimitBecomesZeroAndStopsParticles)
{
    ModuleSpace space(true, Matrix4x4f::identity);
    for (bool separate : {false, true})
    {
        SCOPED_TRACE(separate);
        ClampVelocityModule limit;
        limit.separateAxis = separate;
        // The limits are set for both modes at once, so whichever mode is on finds a negative
        // value to repair.
        limit.magnitude = limit.x = limit.y = limit.z = ModuleCurve(kMinMaxScalar, -3.0f);
        limit.dampen = 7.0f;
        // Has to run before the update: it lifts the limits from -3 to 0 and brings the dampen
        // from 7 down to 1. The magnitude is repaired even when the separate axes are in use, as
        // the next check shows in both rounds.
        limit.CheckConsistency();
        EXPECT_EQ(0.0f, limit.magnitude.scalar);
        EXPECT_EQ(1.0f, limit.dampen);
        ParticleSystemParticles p = ModuleParticles(1, 0.5f);
        p.velocity[0] = Vector3f(3, -4, 5);
        limit.Update(space.readOnly, space.state, p, 0, 1);
        // With a limit of 0 the whole speed is excess, and a dampen of 1 takes it away entirely,
        // so the comparison can be exact.
        EXPECT_EQ(Vector3f::zero, p.velocity[0]);
    }
}

// The force.

TEST(ForceModule, TheDefaultForceAddsDtOnEveryAxisInTheSystemStep)
{
    ParticleTestWorld world;
    ParticleSystem& system = world.MakePlayingSystem();
    // Without gravity and start speed the velocity holds nothing but the force. The curves are
    // left at their defaults, a force of 1 per axis, so a step of 0.02 s adds 1 × 0.02.
    system.SetGravityModifier(0.0f);
    system.SetStartSpeed(0.0f);
    system.SetStartLifeTime(10.0f);
    system.GetForceModule().SetEnabled(true);
    system.Emit(3);
    ParticleSystem::Update(system, 0.02f, false, false);
    for (size_t i = 0; i < 3; ++i)
        ExpectVectorNear(Vector3f(0.02f, 0.02f, 0.02f), system.GetParticles().velocity[i], 1e-7f);
}

TEST(ForceModule, AWorldForceInALocalSystemIsTurnedIntoLocalSpace)
{
    // The local z axis points along world +x.
    ModuleSpace space(true, TurnedAboutY(90.0f, Vector3f(7, 0, 0)));
    ForceModule force;
    force.inWorldSpace = true;
    force.x = ModuleCurve(kMinMaxScalar, 1.0f);
    force.y = ModuleCurve(kMinMaxScalar, 0.0f);
    force.z = ModuleCurve(kMinMaxScalar, 0.0f);
    ParticleSystemParticles p = ModuleParticles(1, 0.5f);
    // A dt of 1 makes the velocity gained equal to the force, so the turned vector can be read off
    // directly. The matrix's translation of 7 must not leak into it.
    force.Update(space.readOnly, space.state, p, 0, 1, 1.0f);
    ExpectVectorNear(Vector3f(0, 0, 1), p.velocity[0], 1e-6f);
}

TEST(ForceModule, EqualSeedsGetEqualForcesInEveryMode)
{
    ModuleSpace space(true, Matrix4x4f::identity);
    const MinMaxCurve random = ModuleCurve(kMinMaxTwoCurves, 1.0f, Line(1.0f, 3.0f), Line(-1.0f, -1.0f));
    const MinMaxCurve slow = ModuleCurve(kMinMaxTwoCurves, 1.0f, FourKeys(3.0f), Line(-1.0f, -1.0f));
    const MinMaxCurve line = ModuleCurve(kMinMaxCurve, 1.0f, Line(1.0f, 3.0f));
    // The columns are x, y and z. The rows cover random curves on the three axes, random curves
    // with one in the general form, and a random axis between single curves.
    const MinMaxCurve* cases[][3] = {{&random, &random, &random}, {&random, &slow, &random}, {&line, &random, &line}};
    for (const auto& c : cases)
    {
        ForceModule force;
        force.x = *c[0];
        force.y = *c[1];
        force.z = *c[2];
        ParticleSystemParticles p = ModuleParticles(8, 0.5f);
        // Particles 4 to 7 get one common seed while the first four keep theirs. The group is
        // compared exactly, so equal seeds must lead to the same arithmetic as well as the same
        // draw.
        for (size_t i = 4; i < 8; ++i)
            p.randomSeed[i] = 99;
        force.Update(space.readOnly, space.state, p, 0, 8, 0.5f);
        for (size_t i = 5; i < 8; ++i)
            EXPECT_EQ(p.velocity[4], p.velocity[i]);
    }
}

TEST(ForceModule, DrawsPerFrameAdvanceTheModulesGeneratorThreeTimesAParticle)
{
    ModuleSpace space(true, Matrix4x4f::identity);
    ForceModule force;
    force.randomizePerFrame = true;
    force.x = ModuleCurve(kMinMaxScalar, 1.0f);
    force.y = ModuleCurve(kMinMaxScalar, 2.0f);
    force.z = ModuleCurve(kMinMaxScalar, 3.0f);
    ParticleSystemParticles p = ModuleParticles(5, 0.5f);
    force.Update(space.readOnly, space.state, p, 0, 5, 1.0f);
    // Fixed scalars have nothing to randomize, so two updates with dt 1 simply add (1, 2, 3)
    // twice. The generator moves on all the same, which is what the check further down relies on.
    force.Update(space.readOnly, space.state, p, 0, 5, 1.0f);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(Vector3f(2, 4, 6), p.velocity[i]);
    // A generator seeded 0 and advanced 2 × 5 × 3 times is where the module's is.
    Rand expected(0);
    for (int k = 0; k < 30; ++k)
        expected.Get();
    // Equal next values stand for equal generator positions. The comparison itself draws once from
    // the module's generator, so the updates below start one step further on.
    EXPECT_EQ(expected.Get(), force.random.Get());

    // Random states: fresh values every update, not the seed's.
    force.x = force.y = force.z = ModuleCurve(kMinMaxTwoScalars, 1.0f, Line(1, 1), Line(0, 0));
    ParticleSystemParticles q = ModuleParticles(2, 0.5f);
    // With equal seeds, values taken from the seed would be the same for both particles; a
    // difference shows that they come from the module's generator.
    q.randomSeed[1] = q.randomSeed[0];
    force.Update(space.readOnly, space.state, q, 0, 2, 1.0f);
    EXPECT_NE(q.velocity[0], q.velocity[1]);
}

TEST(ForceModule, TheClosedFormOfAConstantForceIsTheUniformlyAcceleratedMotion)
{
    ModuleSpace space(true, Matrix4x4f::identity);
    ForceModule force;
    force.x = ModuleCurve(kMinMaxScalar, 0.0f);
    force.y = ModuleCurve(kMinMaxScalar, 1.0f);
    force.z = ModuleCurve(kMinMaxScalar, 0.0f);
    // Age 0.5 of a 2 s life is 1 s of motion. A force of 1 then gives a velocity of 1 × 1 = 1 and
    // a position of 1 × 1² / 2 = 0.5.
    ParticleSystemParticles p = ModuleParticles(1, 0.5f, 2.0f);
    force.UpdateProcedural(space.readOnly, space.state, p);
    ExpectVectorNear(Vector3f(0, 1, 0), p.velocity[0], 1e-6f);
    ExpectVectorNear(Vector3f(0, 0.5f, 0), p.position[0], 1e-6f);
}

// The closed forms against small steps.

namespace
{
// One curve per axis, shared by the velocity and the force tests, so that both modules are
// measured against the same shapes.
struct CurveStateCase
{
    const char* name;
    MinMaxCurve x, y, z;
};

// The first four cases keep one curve state across the axes; the last puts a two-curve axis
// between single curves and brings in the general form. Negative values and sign changes are
// included so that bounds and integrals cannot lean on curves that stay above zero.
std::vector<CurveStateCase> CurveStateCases()
{
    return {
        {"scalars", ModuleCurve(kMinMaxScalar, 2.0f), ModuleCurve(kMinMaxScalar, -1.0f), ModuleCurve(kMinMaxScalar, 0.5f)},
        {"curves", ModuleCurve(kMinMaxCurve, 1.5f, {ModuleCurveKey(0, 0, 2), ModuleCurveKey(0.5f, 1, 0), ModuleCurveKey(1, -1, -4)}),
         ModuleCurve(kMinMaxCurve, 1.0f, Line(-1.0f, 2.0f)), ModuleCurve(kMinMaxCurve, 2.0f, Line(1.0f, 1.0f))},
        {"two curves", ModuleCurve(kMinMaxTwoCurves, 1.0f, Line(0.0f, 3.0f), Line(-2.0f, 1.0f)),
         ModuleCurve(kMinMaxTwoCurves, 2.0f, {ModuleCurveKey(0, 1, 0), ModuleCurveKey(0.4f, 2, 0), ModuleCurveKey(1, 0, 0)},
                     Line(0.0f, 0.0f)),
         ModuleCurve(kMinMaxTwoCurves, 1.0f, Line(1.0f, -1.0f), Line(-1.0f, -1.0f))},
        {"two scalars", ModuleCurve(kMinMaxTwoScalars, 1.0f, Line(3.0f, 3.0f), Line(-1.0f, -1.0f)),
         ModuleCurve(kMinMaxTwoScalars, 2.0f, Line(1.0f, 1.0f), Line(0.5f, 0.5f)),
         ModuleCurve(kMinMaxTwoScalars, -1.0f, Line(2.0f, 2.0f), Line(1.0f, 1.0f))},
        {"general", ModuleCurve(kMinMaxCurve, 1.0f, FourKeys(2.0f)), ModuleCurve(kMinMaxTwoCurves, 1.0f, FourKeys(-1.0f), Line(1, 1)),
         ModuleCurve(kMinMaxCurve, 1.0f, FourKeys(1.0f))},
    };
}

void ExpectRelativelyNear(const Vector3f& expected, const Vector3f& actual, float scale)
{
    // The tolerance is 0.5 percent of the given scale, so a length of 2 allows 0.01. The floor of
    // 1e-3 keeps it at 5e-6 or more, since a zero length would otherwise demand an exact match.
    const float tolerance = 5e-3f * std::max(scale, 1e-3f);
    ExpectVectorNear(expected, actual, tolerance);
}

void ExpectInside(const MinMaxAABB& box, const Vector3f& p, float margin)
{
    // The margin widens the box on both sides of an axis, which leaves room for the stepping error
    // of a particle that runs along the edge.
    for (int a = 0; a < 3; ++a)
    {
        EXPECT_LE(box.m_Min[a] - margin, p[a]) << "axis " << a;
        EXPECT_GE(box.m_Max[a] + margin, p[a]) << "axis " << a;
    }
}

// 1400 steps of 0.001 s cover 1.4 s of the 2 s life, so the particles are still alive at the
// comparison. When one of these three constants changes, steps × step length has to stay below the
// lifetime.
const float kStep = 1e-3f;
const float kLifetime = 2.0f;
const int kSteps = 1400; // normalized age 0.7
} // namespace

TEST(ParticleClosedForms, VelocityCurvesStepInSmallStepsToTheirClosedForm)
{
    for (bool world : {false, true})
    {
        for (const CurveStateCase& c : CurveStateCases())
        {
            SCOPED_TRACE(testing::Message() << c.name << (world ? " world" : " local"));
            ModuleSpace space(true, TurnedAboutY(30.0f, Vector3f(1, 2, 3)));
            VelocityModule velocity;
            velocity.x = c.x;
            velocity.y = c.y;
            velocity.z = c.z;
            velocity.inWorldSpace = world;
            MinMaxAABB bounds;
            // The box is asked for the whole lifetime, so it has to contain the particle after
            // each of the steps, not just at the last.
            velocity.CalculateProceduralBounds(bounds, space.state.localToWorld, kLifetime);
            ParticleSystemParticles stepped = ModuleParticles(4, 0.0f, kLifetime);
            // 0.2 percent of the box diagonal, so that the allowance grows with the size of the
            // motion.
            const float margin = 2e-3f * Magnitude(bounds.m_Max - bounds.m_Min);
            for (int k = 0; k < kSteps; ++k)
            {
                // Cleared before the update, so that the animated velocity holds the value of this
                // step alone when it moves the position.
                for (size_t i = 0; i < 4; ++i)
                    stepped.animatedVelocity[i] = Vector3f::zero;
                velocity.Update(space.readOnly, space.state, stepped, 0, 4);
                for (size_t i = 0; i < 4; ++i)
                {
                    // The curve was read at the age before the step, and the age moves on
                    // afterwards. The position is thus a sum of left-hand values, whose distance
                    // from the true integral shrinks with kStep.
                    stepped.lifetime[i] -= kStep;
                    stepped.position[i] += stepped.animatedVelocity[i] * kStep;
                    ExpectInside(bounds, stepped.position[i], margin);
                }
            }
            // Made with the same arguments as the stepped set, as the random cases can agree only
            // when both sets carry the same seeds.
            ParticleSystemParticles closed = ModuleParticles(4, 0.0f, kLifetime);
            // Copied and not computed as 2 - 1.4, because 1400 float subtractions gather rounding
            // that would otherwise put the two sets at slightly different ages.
            for (size_t i = 0; i < 4; ++i)
                closed.lifetime[i] = stepped.lifetime[i];
            // One call goes from age zero straight to the current age, so it needs no earlier step
            // and no dt.
            velocity.UpdateProcedural(space.readOnly, space.state, closed);
            for (size_t i = 0; i < 4; ++i)
            {
                ExpectRelativelyNear(closed.position[i], stepped.position[i], Magnitude(closed.position[i]));
                ExpectRelativelyNear(closed.animatedVelocity[i], stepped.animatedVelocity[i], Magnitude(closed.animatedVelocity[i]));
            }
        }
    }
}

TEST(ParticleClosedForms, ForceCurvesStepInSmallStepsToTheirClosedForm)
{
    for (bool world : {false, true})
    {
        for (const CurveStateCase& c : CurveStateCases())
        {
            SCOPED_TRACE(testing::Message() << c.name << (world ? " world" : " local"));
            ModuleSpace space(true, TurnedAboutY(30.0f, Vector3f(1, 2, 3)));
            ForceModule force;
            force.x = c.x;
            force.y = c.y;
            force.z = c.z;
            force.inWorldSpace = world;
            MinMaxAABB bounds;
            // The box of the force must hold positions that come from integrating twice, from
            // force to velocity and from velocity to position.
            force.CalculateProceduralBounds(bounds, space.state.localToWorld, kLifetime);
            ParticleSystemParticles stepped = ModuleParticles(4, 0.0f, kLifetime);
            const float margin = 2e-3f * Magnitude(bounds.m_Max - bounds.m_Min);
            for (int k = 0; k < kSteps; ++k)
            {
                // Velocities carry over from step to step here, so nothing is cleared: the force
                // adds its share times kStep to what is already there.
                force.Update(space.readOnly, space.state, stepped, 0, 4, kStep);
                for (size_t i = 0; i < 4; ++i)
                {
                    stepped.lifetime[i] -= kStep;
                    // Uses the velocity just updated, so a constant force overshoots slightly: the
                    // factor is (n + 1) / n, which for 1400 steps is about 0.07 percent and well
                    // within the 0.5 percent allowed.
                    stepped.position[i] += stepped.velocity[i] * kStep;
                    ExpectInside(bounds, stepped.position[i], margin);
                }
            }
            ParticleSystemParticles closed = ModuleParticles(4, 0.0f, kLifetime);
            // The closed form must be read at exactly the age the steps reached, including their
            // rounding.
            for (size_t i = 0; i < 4; ++i)
                closed.lifetime[i] = stepped.lifetime[i];
            force.UpdateProcedural(space.readOnly, space.state, closed);
            for (size_t i = 0; i < 4; ++i)
            {
                ExpectRelativelyNear(closed.position[i], stepped.position[i], Magnitude(closed.position[i]));
                ExpectRelativelyNear(closed.velocity[i], stepped.velocity[i], Magnitude(closed.velocity[i]));
            }
        }
    }
}

TEST(ParticleClosedForms, AParticleOfAgeZeroHasNotMovedYet)
{
    ModuleSpace space(true, Matrix4x4f::identity);
    for (const CurveStateCase& c : CurveStateCases())
    {
        SCOPED_TRACE(c.name);
        VelocityModule velocity;
        velocity.x = c.x;
        velocity.y = c.y;
        velocity.z = c.z;
        ForceModule force;
        force.x = c.x;
        force.y = c.y;
        force.z = c.z;
        // The age is zero while the lifetime is not, so the closed forms cover a span of no
        // length. The two modules share these particles, and neither may shift them.
        ParticleSystemParticles p = ModuleParticles(3, 0.0f, 3.0f);
        velocity.UpdateProcedural(space.readOnly, space.state, p);
        force.UpdateProcedural(space.readOnly, space.state, p);
        for (size_t i = 0; i < 3; ++i)
        {
            // An integral from 0 to 0 must come out as exactly zero, so no tolerance is given, not
            // even for the random or general curves.
            EXPECT_EQ(Vector3f::zero, p.position[i]);
            // The animated velocity is left out on purpose: it is the curve's value at age zero,
            // which for the scalar case is (2, -1, 0.5) and not zero.
            EXPECT_EQ(Vector3f::zero, p.velocity[i]);
        }
    }
}
