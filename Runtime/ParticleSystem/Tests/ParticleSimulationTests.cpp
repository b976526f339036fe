// One system's update: sub-steps, the start delay, bounds, gravity against
// a semi-implicit oracle, kills, inherited velocity, seeds, the limit on
// sub-steps and the particle limit; the initial module's start values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticleSystem/Modules/RotationModule.h"
#include "Runtime/ParticleSystem/Modules/SubModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/LogCapture.h"

namespace
{
// Semi-implicit steps: velocity gains g·dt, then position moves by velocity·dt.
void OracleStep(Vector3f& position, Vector3f& velocity, const Vector3f& g, float dt)
{
    // Velocity goes first, so the position moves by the velocity already updated. The other order
    // would lag g·dt² per step: at 0.025 s over 200 steps that adds up to about 1.23 units, far
    // beyond the tolerances used below.
    velocity += g * dt;
    position += velocity * dt;
}
} // namespace

// The step count is the frame time divided by 0.03 s, rounded up, and the steps share the frame
// equally: 0.1 s gives 3.33, so four steps of 0.025 s. Nothing is carried over to the next frame
// in this mode.
TEST(ParticleSimulation, FrameTimesAreCutIntoEqualStepsOfAtMostThirtyMilliseconds)
{
    struct Case
    {
        float dt;
        int steps;
        float t;
        float remainder;
    };
    // A frame of exactly 0.03 s sits on the limit and must stay a single step, so a rounding error
    // in the division may not push it to two.
    const Case cases[] = {{0.1f, 4, 0.1f, 0.0f}, {0.02f, 1, 0.02f, 0.0f}, {0.03f, 1, 0.03f, 0.0f}, {0.005f, 1, 0.005f, 0.0f}};
    ParticleTestWorld world;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dt);
        // The expected t is the case's own dt, which holds only for a clock that starts at zero,
        // so a system is requested for each case.
        ParticleSystem& system = world.MakePlayingSystem();
        ParticleSystem::Update(system, c.dt, false, false);
        EXPECT_EQ(c.steps, system.GetLastSubStepCountForTesting());
        EXPECT_NEAR(c.t, system.GetState().t, 1e-6f);
        EXPECT_NEAR(c.remainder, system.GetState().accumulatedDt, 1e-7f);
    }
}

// The delay uses up frame time before any step runs: 0.05 s shrinks to 0.03 and then 0.01. The
// third frame spends 0.01 on the rest and keeps the other 0.01, and the fourth has 0.01 + 0.02 =
// 0.03 s, enough for one step with 0.01 left.
TEST(ParticleSimulation, AStartDelayIsWaitedFrameByFrame)
{
    ParticleTestWorld world;
    ParticleSystem& system = world.MakeSystem();
    system.SetStartDelay(0.05f);
    system.Play();
    // Fixed steps of 0.02 s: waiting, waiting, the delay ends with 0.01 s
    // kept, then the first step.
    const int steps[] = {0, 0, 0, 1};
    const float kept[] = {0.0f, 0.0f, 0.01f, 0.01f};
    for (int frame = 0; frame < 4; ++frame)
    {
        SCOPED_TRACE(frame);
        // With the third argument true, time that does not fill a whole step stays in
        // accumulatedDt for the next frame instead of being simulated as a shorter step.
        ParticleSystem::Update(system, 0.02f, true, false);
        EXPECT_EQ(steps[frame], system.GetLastSubStepCountForTesting());
        EXPECT_NEAR(kept[frame], system.GetState().accumulatedDt, 1e-6f);
    }
    // The clock counts only simulated steps. The time spent waiting and the time still kept are
    // not in it.
    EXPECT_NEAR(0.02f, system.GetState().t, 1e-6f);
}

TEST(ParticleSimulation, BoundsAreThePositionsWithTheSizeMarginOrThePointWithoutParticles)
{
    ParticleTestWorld world;
    ParticleSystem& system = world.MakePlayingSystem();
    ParticleSystem::Update(system, 0.02f, false, false);
    // Without particles the box collapses to a single point, here the origin where the emitter
    // stands, and not to an inverted or infinite box.
    EXPECT_EQ(Vector3f::zero, system.GetState().minMaxAABB.m_Min);
    EXPECT_EQ(Vector3f::zero, system.GetState().minMaxAABB.m_Max);

    system.SetStartSize(2.0f);
    system.Emit(1);
    ParticleSystem::Update(system, 0.02f, false, false);
    // The position is read after the update, since the box has to enclose the place the particle
    // moved to in that step.
    const Vector3f p = system.GetParticles().position[0];
    // The margin scales with the particle's size and is added on both sides: size 2 gives 1.42
    // below the minimum and 1.42 above the maximum.
    const float e = 2.0f * 0.71f;
    EXPECT_NEAR(p.x - e, system.GetState().minMaxAABB.m_Min.x, 1e-5f);
    EXPECT_NEAR(p.z + e, system.GetState().minMaxAABB.m_Max.z, 1e-5f);
}

TEST(ParticleSimulation, AStoredSpeedBelowZeroLoadsAsZeroAndStepsNothing)
{
    ParticleTestWorld world;
    ParticleSystem& system = world.MakePlayingSystem();
    // The value is written straight into the state, as loading would do, and CheckConsistency then
    // raises it to zero.
    system.GetReadOnlyState().speed = -1.0f;
    system.GetReadOnlyState().CheckConsistency();
    EXPECT_EQ(0.0f, system.GetPlaybackSpeed());
    system.Emit(1);
    // A box that a particle starting near the origin could not produce. If it is still there after
    // the update, the update left before the bounds were computed, although a live particle was
    // there to measure.
    const MinMaxAABB marked(Vector3f(7, 7, 7), Vector3f(8, 8, 8));
    system.GetState().minMaxAABB = marked;
    ParticleSystem::Update(system, 0.02f, false, false);
    EXPECT_EQ(0.0f, system.GetState().t);
    EXPECT_EQ(marked.m_Min, system.GetState().minMaxAABB.m_Min) << "not even the bounds";
}

// Fifty frames of 0.1 s make 200 steps of 0.025 s. The semi-implicit sum falls 123.24 units in y,
// where the exact parabola falls 122.63, so the tolerance of 0.001 tells this integrator from
// others.
TEST(ParticleSimulation, EmittedParticlesFollowTheSemiImplicitSumOfTheFixedSteps)
{
    ParticleTestWorld world;
    ParticleSystem& system = world.MakePlayingSystem();
    system.SetGravityModifier(1.0f);
    // The life is far longer than the 5 s simulated, so no particle dies and index i names the
    // same particle throughout.
    system.SetStartLifeTime(100.0f);
    system.SetStartSpeed(2.0f);
    system.GetShapeModule().SetEnabled(false); // along +z from the origin
    system.Emit(3);
    // With the shape off, the three particles start alike, so one oracle started from the first
    // serves for each of them.
    Vector3f position = system.GetParticles().position[0];
    Vector3f velocity = system.GetParticles().velocity[0];
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 2.0f), velocity);
    const Vector3f g(0.0f, -9.81f, 0.0f);
    for (int frame = 0; frame < 50; ++frame)
    {
        ParticleSystem::Update(system, 0.1f, false, false);
        // Has to match the way the update cuts a frame of 0.1 s: four steps of 0.025 s. A
        // different step limit would change both this loop and its dt.
        for (int k = 0; k < 4; ++k)
            OracleStep(position, velocity, g, 0.025f);
    }
    for (size_t i = 0; i < system.GetParticleCount(); ++i)
    {
        EXPECT_NEAR(position.y, system.GetParticles().position[i].y, 1e-3f);
        EXPECT_NEAR(position.z, system.GetParticles().position[i].z, 1e-3f);
        EXPECT_NEAR(velocity.y, system.GetParticles().velocity[i].y, 1e-4f);
    }
}

// A kill moves the last particle into the freed slot, so the loop must look at that slot again
// before going on. Otherwise the particle moved there would skip its step and could outlive its
// life.
TEST(ParticleSimulation, AKillExaminesTheSlotAgain)
{
    ParticleTestWorld world;
    ParticleSystem& system = world.MakePlayingSystem();
    system.GetShapeModule().SetEnabled(false); // along +z from the origin
    system.Emit(4);
    ParticleSystemParticles& p = system.GetParticles();
    // Traced with a step of 0.02 s: particle 0 dies and 3 takes its slot, 3 dies there and 2 takes
    // it, 2 survives, and then 1 dies in slot 1. Only particle 2 is left, with 1.0 - 0.02 = 0.98
    // s.
    const float lifetimes[] = {0.01f, 0.01f, 1.0f, 0.005f};
    for (int i = 0; i < 4; ++i)
    {
        p.lifetime[i] = lifetimes[i];
        // The x coordinate serves as the particle's name. Motion is along z only, so the value 2
        // found at the end identifies particle 2.
        p.position[i] = Vector3f(static_cast<float>(i), 0, 0);
    }
    ParticleSystem::SimulateParticles(system.GetReadOnlyState(), system.GetState(), p, 0, 0.02f);
    ASSERT_EQ(1u, p.array_size());
    EXPECT_FLOAT_EQ(0.98f, p.lifetime[0]);
    EXPECT_NEAR(2.0f, p.position[0].x, 1e-6f);
}

TEST(ParticleSimulation, NewParticlesInheritTheEmitterVelocityOnlyInWorldSpace)
{
    ParticleTestWorld world;
    for (int space : {0, 1})
    {
        SCOPED_TRACE(space);
        ParticleSystem& system = world.MakeSystem();
        system.SetSimulationSpace(space);
        system.GetInitialModule().SetInheritVelocity(0.5f);
        // Without a start speed of its own, a particle's velocity can come only from the emitter.
        system.SetStartSpeed(0.0f);
        system.Play();
        // This update runs with the emitter at the origin, which gives the next one an earlier
        // position to measure the movement from.
        ParticleSystem::Update(system, 0.02f, false, false);
        system.GetGameObject().GetTransform().SetPosition(Vector3f(0.2f, 0.0f, 0.0f));
        // Moving 0.2 in 0.02 s gives an emitter velocity of 10, of which half is inherited in
        // world space. The preparation alone is called, so no step alters the particles before the
        // check.
        ParticleSystem::Update0(system, system.GetReadOnlyState(), system.GetState(), 0.02f, false);
        system.Emit(1);
        const float expected = space == 1 ? 0.5f * 10.0f : 0.0f;
        EXPECT_NEAR(expected, system.GetParticles().velocity[0].x, 1e-4f);
    }
}

TEST(ParticleSimulation, EmitStartsParticlesAtTheCurrentTransformAndLeavesTheFramesTransformAlone)
{
    ParticleTestWorld world;
    ParticleSystem& system = world.MakePlayingSystem();
    system.SetSimulationSpace(1);
    system.GetShapeModule().SetEnabled(false); // at the emitter's origin
    ParticleSystem::Update0(system, system.GetReadOnlyState(), system.GetState(), 0.02f, false);
    // A copy taken before the emitter moves, so the check below compares against the frame's own
    // matrix and not against whatever the state holds by then.
    const Matrix4x4f frame = system.GetState().localToWorld;
    system.GetGameObject().GetTransform().SetPosition(Vector3f(4.0f, 5.0f, 6.0f));
    system.Emit(2);
    // World-space particles start at the transform as it is during Emit, not at the one the frame
    // prepared. The equality can be exact because no step has run since.
    EXPECT_EQ(Vector3f(4.0f, 5.0f, 6.0f), system.GetParticles().position[1]);
    // Emit may use the new transform for its own particles, but the state's matrices belong to the
    // frame and must be the same afterwards, in both directions.
    EXPECT_EQ(frame.GetPosition(), system.GetState().localToWorld.GetPosition());
    EXPECT_EQ(Vector3f::zero, system.GetState().worldToLocal.GetPosition());
    // A count of 0 emits nothing.
    system.Emit(0);
    EXPECT_EQ(2u, system.GetParticleCount());
}

TEST(ParticleSimulation, ALocalSystemTurnedAboutZFeelsGravityAlongItsOwnAxes)
{
    ParticleTestWorld world;
    ParticleSystem& system = world.MakeSystem();
    system.SetGravityModifier(1.0f);
    // A quarter turn about z points the system's x axis at world up, so world down becomes its
    // negative x. Gravity of (0, -9.81, 0) therefore reads (-9.81, 0, 0) in local space.
    system.GetGameObject().GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.5707963f));
    ParticleSystem::Update0(system, system.GetReadOnlyState(), system.GetState(), 0.02f, false);
    const Vector3f g = system.GetInitialModule().GetGravity(system.GetReadOnlyState(), system.GetState());
    EXPECT_NEAR(-9.81f, g.x, 1e-4f);
    EXPECT_NEAR(0.0f, g.y, 1e-4f);
    EXPECT_NEAR(0.0f, g.z, 1e-4f);
    // Without a physics module there is none.
    SetIPhysics(nullptr);
    ParticleSystem::Update0(system, system.GetReadOnlyState(), system.GetState(), 0.02f, false);
    // The modifier is still 1 and the rotation is the same, so only the missing physics module can
    // account for the zero.
    EXPECT_EQ(Vector3f::zero, system.GetInitialModule().GetGravity(system.GetReadOnlyState(), system.GetState()));
}

TEST(ParticleSimulation, AFixedSeedGivesTheSameStartValuesAndSeedZeroFreshOnes)
{
    ParticleTestWorld world;
    auto startValues = [&](uint32_t seed)
    {
        ParticleSystem& system = world.MakeSystem();
        system.SetRandomSeed(seed);
        MinMaxCurve& size = system.GetInitialModule().GetSizeCurve();
        // The size is now drawn between two values for each particle. With a constant curve the
        // sizes would be equal for any seed and would prove nothing.
        size.minMaxState = kMinMaxTwoScalars;
        // Follows SetRandomSeed so that the module's generator starts from the seed just given.
        system.AwakeFromLoad(kDefaultAwakeFromLoad);
        system.Emit(5);
        std::vector<float> values;
        for (size_t i = 0; i < 5; ++i)
        {
            values.push_back(system.GetParticles().size[i]);
            // The cast may round a large seed, but it rounds equal seeds alike, so the comparison
            // of two runs with a fixed seed is not disturbed.
            values.push_back(static_cast<float>(system.GetParticles().randomSeed[i]));
        }
        return values;
    };
    EXPECT_EQ(startValues(7), startValues(7));
    // The lists are compared as a whole, so a single differing size or seed is enough here, while
    // the line above needs all ten values equal.
    EXPECT_NE(startValues(0), startValues(0));
}

// Particles that would be dead by now still use up their random numbers. If the draws were
// skipped, the particles of later replays would get other start values.
TEST(ParticleSimulation, AReplayThatOutlivedItsLifeAppendsNothingAndDrawsOncePerParticle)
{
    ParticleTestWorld world;
    ParticleSystem& system = world.MakeSystem();
    system.SetRandomSeed(3);
    system.AwakeFromLoad(kDefaultAwakeFromLoad);
    ParticleSystemEmitReplay replay = {0.5f, 10.0f, 0.0f, 0.01f, 6, 4};
    // A second generator with the same seed, moved on by one draw for each of the six particles.
    // Its next number equals the module's next only if the module drew as often.
    Rand expected(3);
    for (int i = 0; i < 6; ++i)
        expected.Get();
    system.GetInitialModule().GenerateProcedural(system.GetReadOnlyState(), system.GetState(), system.GetParticles(), replay);
    EXPECT_EQ(0u, system.GetParticleCount());
    EXPECT_EQ(expected.Get(), system.GetInitialModule().GetRandom().Get());

    // Younger than its life: appended with the remaining lifetime.
    replay.aliveTime = 0.25f;
    replay.numContinuous = 0;
    system.GetInitialModule().GenerateProcedural(system.GetReadOnlyState(), system.GetState(), system.GetParticles(), replay);
    ASSERT_EQ(6u, system.GetParticleCount());
    // The start lifetime is 1.0 and the particle is already 0.25 s old, so 0.75 s remain. The
    // start lifetime itself stays whole, since age is the difference of the two.
    EXPECT_FLOAT_EQ(0.75f, system.GetParticles().lifetime[0]);
    EXPECT_FLOAT_EQ(1.0f, system.GetParticles().startLifetime[0]);
}

TEST(ParticleSimulation, AnUpdateTakesAtMostTheLongestRunOfSubSteps)
{
    struct Case
    {
        const char* name;
        float speed;
        float dt;
        bool fixed;
        // A range and not one number, because 1310 / 0.02 = 65,500 is reached through float sums
        // whose rounding can shift the count a little.
        int minSteps, maxSteps;
        int calls;
        int warnings;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"65,500 steps of 0.02 s", 1.0f, 1310.0f, true, 65400, 65536, 1, 0},
        // Warned once, however often it happens.
        {"100,000 s", 1.0f, 100000.0f, false, 65536, 65536, 2, 1},
        {"speed 1e30", 1e30f, 0.02f, false, 65536, 65536, 1, 1},
        {"speed +infinity", inf, 0.02f, false, 0, 0, 1, 0},
    };
    ParticleTestWorld world;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystem& system = world.MakePlayingSystem();
        system.SetPlaybackSpeed(c.speed);
        system.SetGravityModifier(1.0f);
        system.SetStartLifeTime(100000.0f);
        system.Emit(1);
        // The capture starts afresh for each case, so the third case's own warning also shows that
        // the second did not silence it.
        LogCapture log;
        for (int call = 0; call < c.calls; ++call)
        {
            ParticleSystem::Update(system, c.dt, c.fixed, false);
            EXPECT_GE(system.GetLastSubStepCountForTesting(), c.minSteps);
            EXPECT_LE(system.GetLastSubStepCountForTesting(), c.maxSteps);
            // The clock stays within the system's length however many steps ran, and it must not
            // become infinite or NaN.
            EXPECT_LE(system.GetState().t, system.GetLengthInSec());
            EXPECT_TRUE(std::isfinite(system.GetState().t));
        }
        EXPECT_EQ(c.warnings, log.Count("needs more than 65536 simulation steps"));
        // Infinite time cannot be cut into steps, so the update takes none, leaves the clock alone
        // and does not warn.
        if (c.speed == inf)
        {
            EXPECT_EQ(0.0f, system.GetState().t);
        }
        // A particle that lives longer than the time simulated is still there.
        if (c.dt * c.speed * c.calls < 100000.0f)
        {
            // Only the first case gets here, with 1,310 s against a life of 100,000 s. The others
            // ask for 200,000 s, 2e28 s and infinity.
            EXPECT_EQ(1u, system.GetParticleCount());
        }
    }
}

TEST(ParticleSimulation, ANegativeParticleLimitEmitsNothingAndIsKept)
{
    ParticleTestWorld world;
    ParticleSystem& system = world.MakePlayingSystem();
    system.SetMaxNumParticles(-5);
    system.Emit(10);
    EXPECT_EQ(0u, system.GetParticleCount());
    // Not even memory is reserved: the negative limit acts as zero before the buffer would grow.
    EXPECT_EQ(0u, system.GetParticles().position.capacity());
    // The limit is cut to zero where it is used, not where it is stored, so the value set can be
    // read back unchanged.
    EXPECT_EQ(-5, system.GetMaxNumParticles());
}

TEST(ParticleSimulation, StartValuesAreClampedAndLoadedNaNsTakeTheLowerEnd)
{
    ParticleTestWorld world;
    ParticleSystem& system = world.MakePlayingSystem();
    InitialModule& initial = system.GetInitialModule();
    // Set directly on the curves, as loaded data would arrive, so that only CheckConsistency
    // stands between these values and the simulation.
    initial.GetLifeTimeCurve().scalar = std::numeric_limits<float>::quiet_NaN();
    initial.GetSizeCurve().scalar = -std::numeric_limits<float>::infinity();
    initial.CheckConsistency();
    // NaN compares false with everything, so a clamp has to be written in a way that sends it to
    // the lower end instead of letting it through.
    EXPECT_EQ(0.05f, initial.GetLifeTimeCurve().scalar);
    EXPECT_EQ(0.0f, initial.GetSizeCurve().scalar);
    system.SetGravityModifier(1.0f);
    system.Emit(10);
    for (int frame = 0; frame < 100; ++frame)
    {
        ParticleSystem::Update(system, 0.02f, false, false);
        // A life of 0.05 s outlasts two steps of 0.02 s with 0.01 s left and ends in the third, so
        // all ten particles are still there after the second update.
        if (frame == 1)
        {
            EXPECT_EQ(10u, system.GetParticleCount());
        }
    }
    EXPECT_EQ(0u, system.GetParticleCount());
}

TEST(ParticleSimulation, ThePreparationGivesBothBuffersTheChannelsTheEnabledModulesNeed)
{
    ParticleTestWorld world;
    ParticleSystem& system = world.MakePlayingSystem();
    system.Emit(3);
    ParticleSystem::Update0(system, system.GetReadOnlyState(), system.GetState(), 0.02f, false);
    // No enabled module asks for the optional channels yet, so neither is paid for.
    EXPECT_FALSE(system.GetParticles().usesRotationalSpeed);
    EXPECT_EQ(0, system.GetParticles().numEmitAccumulators);

    system.GetRotationBySpeedModule().SetEnabled(true);
    ParticleSystem& child = world.MakeSystem("child");
    system.GetSubModule().SetEnabled(true);
    // The first reference leads to a particle system and the second to a game object, so one
    // accumulator is needed and not two.
    system.GetSubModule().subEmitters[0] = PPtr<Object>(child.GetInstanceID());
    // A reference to another class counts as absent.
    system.GetSubModule().subEmitters[1] = PPtr<Object>(child.GetGameObjectInstanceID());
    ParticleSystem::Update0(system, system.GetReadOnlyState(), system.GetState(), 0.02f, false);
    for (ParticleSystemParticles* buffer : {&system.GetParticles(), &system.GetStagingParticles()})
    {
        EXPECT_TRUE(buffer->usesRotationalSpeed);
        EXPECT_EQ(1, buffer->numEmitAccumulators);
    }
    // The channel was switched on over three living particles and must reach their count at once,
    // since modules index it by particle.
    EXPECT_EQ(3u, system.GetParticles().rotationalSpeed.size());
}
