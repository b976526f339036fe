// The closed form of particle systems: which settings allow it, the records
// of a fast-forward against the same fast-forward in steps, its bounds and
// the removal of records whose particles died.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/ParticleSystem/Modules/RotationModule.h"
#include "Runtime/ParticleSystem/Modules/SubModule.h"
#include "Runtime/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/Tests/ParticleModuleTestSupport.h"
#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/LogCapture.h"

namespace
{
// Keys only the general form holds.
std::vector<ModuleKey> WavyKeys(float a)
{
    // With a = 2 the values run 0, 2, -2, 1. The curve changes sign inside the life, so its
    // integral peaks somewhere in the middle, and a bound taken from the two ends alone would miss
    // the peak.
    return {ModuleCurveKey(0.0f, 0.0f, a), ModuleCurveKey(0.3f, a, 0.0f), ModuleCurveKey(0.7f, -a, 0.0f),
            ModuleCurveKey(1.0f, 0.5f * a, a)};
}

// A local, looping system of rate 40 with a fixed seed, gravity, the cone,
// and velocity, force and rotation curves in the states of `variant`,
// restarted so that its closed form is allowed.
ParticleSystem& ClosedFormSystem(ParticleTestWorld& world, int variant, const char* name)
{
    // Systems built here with the same variant share every setting and the seed, which lets two of
    // them be compared particle by particle.
    ParticleSystem& system = world.MakeSystem(name);
    system.GetReadOnlyState().randomSeed = 777;
    // True here means simulation in local space. With false the closed form is refused, as the
    // world space row of the settings test shows.
    system.GetReadOnlyState().moveWithTransform = true;
    system.GetReadOnlyState().lengthInSec = 2.0f;
    system.SetEmissionRate(40.0f);
    // Longer than the longest fast-forward in the comparison, 3.1 s, so no particle dies there and
    // the expected count is simply rate times seconds.
    system.SetStartLifeTime(5.0f);
    system.SetStartSpeed(2.0f);
    system.SetGravityModifier(0.1f);
    VelocityModule& velocity = system.GetVelocityModule();
    ForceModule& force = system.GetForceModule();
    RotationModule& rotation = system.GetRotationModule();
    velocity.SetEnabled(true);
    force.SetEnabled(true);
    rotation.SetEnabled(true);
    if (variant == 0)
    {
        velocity.x = ModuleCurve(kMinMaxScalar, 0.5f);
        // The other axes of velocity and force keep their defaults, so this variant mixes set and
        // unset axes as well as a constant with a sloped curve. Line(0, 2) passes 1 at its middle.
        force.y = ModuleCurve(kMinMaxCurve, 1.0f, Line(0.0f, 2.0f));
        rotation.curve = ModuleCurve(kMinMaxScalar, 1.5f);
    }
    else if (variant == 1)
    {
        // Random states on every axis: the steps draw per particle only then.
        velocity.x = velocity.y = velocity.z = ModuleCurve(kMinMaxTwoCurves, 1.0f, Line(0.0f, 1.0f), Line(1.0f, -1.0f));
        // Constant lines at 1 and -1 serve as the two ends of the random range.
        force.x = force.y = force.z = ModuleCurve(kMinMaxTwoScalars, 1.0f, Line(1.0f, 1.0f), Line(-1.0f, -1.0f));
        // The two curves cross: 2 - 2t equals -1 + 2t at t = 0.75, and after that the one passed
        // as the minimum is the larger. The velocity curves above cross in the same way at t =
        // 1/3, so neither curve can be taken as the upper limit for the whole life.
        rotation.curve = ModuleCurve(kMinMaxTwoCurves, 1.0f, Line(2.0f, 0.0f), Line(-1.0f, 1.0f));
    }
    else
    {
        // Velocity and rotation use one curve without a random draw, while force draws between two
        // wavy curves, so both cases meet the general form in one run.
        velocity.x = velocity.y = velocity.z = ModuleCurve(kMinMaxCurve, 1.0f, WavyKeys(1.0f));
        force.x = force.y = force.z = ModuleCurve(kMinMaxTwoCurves, 1.0f, WavyKeys(2.0f), WavyKeys(-1.0f));
        rotation.curve = ModuleCurve(kMinMaxCurve, 1.0f, WavyKeys(3.0f));
    }
    // Turned to face up, as fountains are: gravity and the curves' spaces differ.
    system.GetGameObject().GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), -1.5707964f));
    // Decided after the last setting and before Play. Taken earlier, the answer would describe a
    // system without these curves.
    system.GetState().supportsProcedural = ParticleSystem::DetermineSupportsProcedural(system);
    system.Play();
    return system;
}
} // namespace

TEST(ParticleClosedForm, OnlySettingsItCanIntegrateAllowIt)
{
    // Each row makes one change to a fresh local system, so a failing row points to the setting
    // that caused it.
    struct Case
    {
        const char* name;
        std::function<void(ParticleSystem&)> change;
        bool allowed;
    } cases[] = {
        {"local defaults", [](ParticleSystem&) {}, true},
        {"world space", [](ParticleSystem& s) { s.GetReadOnlyState().moveWithTransform = false; }, false},
        {"random lifetime", [](ParticleSystem& s) { s.GetInitialModule().GetLifeTimeCurve().minMaxState = kMinMaxTwoScalars; }, false},
        {"lifetime curve", [](ParticleSystem& s) { s.GetInitialModule().GetLifeTimeCurve().minMaxState = kMinMaxCurve; }, true},
        {"distance emission", [](ParticleSystem& s) { s.GetEmissionModule().GetEmissionData().type = 1; }, false},
        {"external forces", [](ParticleSystem& s) { s.GetExternalForcesModule().SetEnabled(true); }, false},
        {"speed limit", [](ParticleSystem& s) { s.GetClampVelocityModule().SetEnabled(true); }, false},
        {"rotation by speed", [](ParticleSystem& s) { s.GetRotationBySpeedModule().SetEnabled(true); }, false},
        {"collision", [](ParticleSystem& s) { s.GetCollisionModule().SetEnabled(true); }, false},
        {"sub-emitters", [](ParticleSystem& s) { s.GetSubModule().SetEnabled(true); }, false},
        {"force drawn per frame",
         [](ParticleSystem& s)
         {
             // The last row enables the same module without this flag and is allowed, so the
             // refusal here comes from the draw per frame and not from force as such.
             s.GetForceModule().SetEnabled(true);
             s.GetForceModule().randomizePerFrame = true;
         },
         false},
        {"integrable curves",
         [](ParticleSystem& s)
         {
             s.GetForceModule().SetEnabled(true);
             s.GetVelocityModule().SetEnabled(true);
             s.GetRotationModule().SetEnabled(true);
             // Four keys with changing slopes still count as integrable, so needing the general
             // form is no reason to refuse.
             s.GetRotationModule().curve = ModuleCurve(kMinMaxCurve, 1.0f, WavyKeys(1.0f));
         },
         true},
    };
    for (const Case& c : cases)
    {
        ParticleTestWorld world;
        ParticleSystem& system = world.MakeSystem();
        // Set before the row's change runs, because the world space row has to be able to switch
        // it off again.
        system.GetReadOnlyState().moveWithTransform = true;
        c.change(system);
        EXPECT_EQ(c.allowed, ParticleSystem::DetermineSupportsProcedural(system)) << c.name;
    }
}

// Two systems with equal settings cover the same time, one in steps and one by records, and are
// then compared index by index. Three variants and three lengths make nine runs, each in its own
// world.
TEST(ParticleClosedForm, TheRecordsRebuildWhatTheSameFastForwardInStepsGives)
{
    for (int variant = 0; variant < 3; ++variant)
    {
        for (float seconds : {0.5f, 1.7f, 3.1f})
        {
            ParticleTestWorld world;
            // The stepped result is a sum over small steps and approaches the exact integral as
            // the step shrinks. At 0.002 s, 3.1 s take 1550 steps; a coarser step would bring
            // errors that the tolerances below don't allow for.
            world.time->SetFixedDeltaTime(0.002f);
            ParticleSystem& stepped = ClosedFormSystem(world, variant, "Stepped");
            ParticleSystem& closed = ClosedFormSystem(world, variant, "Closed");
            // Checked first, since a system that may not use the closed form gives this comparison
            // no meaning.
            ASSERT_TRUE(ParticleSystem::CheckSupportsProcedural(closed)) << variant;
            // The two calls differ in their last argument alone: false goes in steps, true asks
            // for the closed form.
            ParticleSystem::Update(stepped, seconds, true, false);
            ParticleSystem::Update(closed, seconds, true, true);
            const ParticleSystemParticles& a = stepped.GetParticles();
            const ParticleSystemParticles& b = closed.GetParticles();
            // Keeps the loops below from passing on empty buffers. The shortest run, 0.5 s at rate
            // 40, should give about 20.
            ASSERT_GT(a.array_size(), 10u);
            ASSERT_EQ(a.array_size(), b.array_size()) << variant << " " << seconds;
            // The runs expect 20, 68 and 124 particles. The tolerance of one covers an emission
            // that falls right at the end of the time.
            EXPECT_NEAR(40.0f * seconds, float(a.array_size()), 1.0f) << "nothing died yet";
            float worst = 0.0f;
            for (size_t i = 0; i < a.array_size(); ++i)
            {
                ExpectVectorNear(a.position[i], b.position[i], 0.03f);
                // The sum of both velocities is compared, so the two ways may divide it between
                // the two fields differently.
                ExpectVectorNear(a.velocity[i] + a.animatedVelocity[i], b.velocity[i] + b.animatedVelocity[i], 0.03f);
                EXPECT_NEAR(a.rotation[i], b.rotation[i], 0.02f) << variant << " " << seconds << " " << i;
                EXPECT_NEAR(a.lifetime[i], b.lifetime[i], 1e-3f);
                // The length of the error is a stricter test than the axes one by one: 0.03 off on
                // all three would pass there but is about 0.052 long.
                worst = std::max(worst, Magnitude(a.position[i] - b.position[i]));
            }
            EXPECT_LT(worst, 0.03f) << variant << " " << seconds;
            // The closed-form box holds every stepped particle.
            MinMaxAABB box;
            // The box comes from the closed system's settings but is tested against the stepped
            // particles, so an error in the records can't hide an error in the box.
            ParticleSystem::CalculateProceduralBounds(closed, closed.GetState(), box);
            for (size_t i = 0; i < a.array_size(); ++i)
            {
                for (int axis = 0; axis < 3; ++axis)
                {
                    EXPECT_GE(a.position[i][axis], box.m_Min[axis] - 1e-3f) << variant << " " << i;
                    EXPECT_LE(a.position[i][axis], box.m_Max[axis] + 1e-3f) << variant << " " << i;
                }
            }
        }
    }
}

TEST(ParticleClosedForm, ASystemItCanRebuildIsBoundedByItsSettingsAndAnotherByItsParticles)
{
    ParticleTestWorld world;
    ParticleSystem& system = ClosedFormSystem(world, 0, "Bounded");
    // An ordinary update, not a fast-forward. At rate 40, 0.3 s give about 12 particles.
    ParticleSystem::Update(system, 0.3f, false, false);
    ASSERT_GT(system.GetParticleCount(), 0u);
    MinMaxAABB settings;
    ParticleSystem::CalculateProceduralBounds(system, system.GetState(), settings);
    // This is a reference into the live state, which the second Update changes. The margin below
    // is a value of its own and stays usable after that.
    const MinMaxAABB& box = system.GetState().minMaxAABB;
    // The box of the settings, widened by the same size margin on every side.
    const Vector3f margin = settings.m_Min - box.m_Min;
    EXPECT_GT(margin.x, 0.0f);
    ExpectVectorNear(Vector3f(margin.x, margin.x, margin.x), margin, 1e-5f);
    ExpectVectorNear(settings.m_Max + margin, box.m_Max, 1e-5f);

    // A setter's change: the particles' own box.
    system.SetStartSpeed(3.0f);
    ParticleSystem::Update(system, 0.02f, false, false);
    // Holds bare positions without particle sizes, so the margin measured above has to be added
    // before it can match the state's box. That works because the start size stays the same
    // between the two updates.
    MinMaxAABB exact;
    for (size_t i = 0; i < system.GetParticleCount(); ++i)
        exact.Encapsulate(system.GetParticles().position[i]);
    ExpectVectorNear(exact.m_Min - margin, system.GetState().minMaxAABB.m_Min, 1e-5f);
    ExpectVectorNear(exact.m_Max + margin, system.GetState().minMaxAABB.m_Max, 1e-5f);
}

TEST(ParticleClosedForm, RecordsWhoseParticlesDiedAreRemoved)
{
    ParticleTestWorld world;
    world.time->SetFixedDeltaTime(0.02f);
    ParticleSystem& system = world.MakeSystem();
    system.GetReadOnlyState().moveWithTransform = true;
    system.GetReadOnlyState().lengthInSec = 1.0f;
    // With a lifetime of 0.5 s about 10 particles are alive at once, while the 3 s below emit
    // about 60. Some 50 records therefore have to go.
    system.SetEmissionRate(20.0f);
    system.SetStartLifeTime(0.5f);
    system.GetState().supportsProcedural = ParticleSystem::DetermineSupportsProcedural(system);
    system.Play();
    ParticleSystem::Update(system, 3.0f, true, true);
    const ParticleSystemState& state = system.GetState();
    // Only the emissions of the last half second are left, each with its particle.
    ASSERT_FALSE(state.emitReplay.empty());
    // Ten emissions fit into half a second; the eleventh allows for one right on the edge.
    EXPECT_LE(state.emitReplay.size(), 11u);
    // A step of 0.02 s at rate 20 is worth 0.4 particles, so no step emits two and records can be
    // counted against particles one to one.
    EXPECT_EQ(state.emitReplay.size(), system.GetParticles().array_size());
    for (const ParticleSystemEmitReplay& replay : state.emitReplay)
        EXPECT_LE(replay.aliveTime, 0.5f + 1e-4f);
    for (size_t i = 0; i < system.GetParticles().array_size(); ++i)
        EXPECT_GE(system.GetParticles().lifetime[i], 0.0f);
}

TEST(ParticleClosedForm, ARateSetterStopsTheClosedFormUntilTheNextRestart)
{
    ParticleTestWorld world;
    ParticleSystem& system = world.MakeSystem();
    system.GetReadOnlyState().moveWithTransform = true;
    system.GetState().supportsProcedural = ParticleSystem::DetermineSupportsProcedural(system);
    system.Play();
    EXPECT_TRUE(ParticleSystem::CheckSupportsProcedural(system));
    // Rebuilding from settings needs them to have held since the start. A rate changed midway
    // would be applied to emissions that happened under the old one.
    system.SetEmissionRate(50.0f);
    EXPECT_FALSE(ParticleSystem::CheckSupportsProcedural(system));
    // Stop and Clear leave nothing that was emitted at the old rate, so after Play one set of
    // settings describes all particles again.
    system.Stop();
    system.Clear();
    system.Play();
    EXPECT_TRUE(ParticleSystem::CheckSupportsProcedural(system));
}

// Fast-forwards and prewarm.

namespace
{
// A local looping system of rate 50, duration 2 and start lifetime 3 with a
// fixed seed; the start speed grows over the cycle, so that where a
// fast-forward starts shows in the particles.
ParticleSystem& FastForwardSystem(ParticleTestWorld& world, const char* name = "Particles")
{
    ParticleSystem& system = world.MakeSystem(name);
    system.GetReadOnlyState().randomSeed = 99;
    system.GetReadOnlyState().moveWithTransform = true;
    system.GetReadOnlyState().lengthInSec = 2.0f;
    // The lifetime of 3 s is longer than the 2 s cycle, so living particles come from more than
    // one cycle and a fast-forward has to carry the loop correctly.
    system.SetEmissionRate(50.0f);
    system.SetStartLifeTime(3.0f);
    // The speed is 1 at the start of a cycle, 2 after one second and close to 3 at its end. A
    // window started at the wrong cycle time thus gives visibly different positions.
    system.GetInitialModule().GetSpeedCurve() = ModuleCurve(kMinMaxCurve, 1.0f, Line(1.0f, 3.0f));
    system.GetState().supportsProcedural = ParticleSystem::DetermineSupportsProcedural(system);
    // Returned without Play, since some tests start it and others go straight to Simulate or
    // AutoPrewarm.
    return system;
}

void ExpectSameParticles(const ParticleSystem& a, const ParticleSystem& b)
{
    // A failed ASSERT leaves this helper but not the calling test. It is needed here because the
    // loop indexes both buffers by the first one's count.
    ASSERT_EQ(a.GetParticleCount(), b.GetParticleCount());
    for (size_t i = 0; i < a.GetParticleCount(); ++i)
    {
        ExpectVectorNear(a.GetParticles().position[i], b.GetParticles().position[i], 1e-4f);
        EXPECT_NEAR(a.GetParticles().lifetime[i], b.GetParticles().lifetime[i], 1e-4f);
    }
}
} // namespace

TEST(ParticleFastForward, TheWindowOfALoopingSystemStartsOneLifetimeBack)
{
    ParticleTestWorld world;
    world.time->SetFixedDeltaTime(0.02f);
    ParticleSystem& system = FastForwardSystem(world);
    float prewarmTime = 0.0f;
    ASSERT_TRUE(system.ComputePrewarmStartParameters(prewarmTime, 10.0f));
    // As a float, 0.02 is slightly under its decimal value, so the remainder is about 2e-7 and not
    // 0. Computing it in floats gives the same small excess the window carries.
    const float remainder = std::fmod(10.0f, 0.02f);
    EXPECT_FLOAT_EQ(3.0f + remainder, prewarmTime);
    // The window begins at 10 - 3 = 7 s, which is 1 s into the fourth cycle of 2 s.
    EXPECT_NEAR(1.0f, system.GetState().t, 1e-4f);

    system.Simulate(10.0f, true);
    EXPECT_TRUE(system.IsPaused());
    // Three seconds of rate 50 with lifetime 3: about 150 alive.
    EXPECT_NEAR(150.0f, float(system.GetParticleCount()), 3.0f);
    const float t = system.GetState().t;
    // Ten seconds are exactly five cycles, so rounding may leave the clock just after the wrap or
    // just before it. Both ends are accepted.
    EXPECT_TRUE(t < 0.05f || t > 1.95f) << t;
}

TEST(ParticleFastForward, ANonLoopingSystemPastItsLastParticleEndsStoppedAndEmpty)
{
    ParticleTestWorld world;
    ParticleSystem& system = FastForwardSystem(world);
    // Without looping, emission ends at 2 s and the last particle dies by 5 s, well before the 10
    // s asked for.
    system.GetReadOnlyState().looping = false;
    system.Play();
    system.Simulate(10.0f, true);
    EXPECT_TRUE(system.IsStopped());
    EXPECT_EQ(0u, system.GetParticleCount());
}

TEST(ParticleFastForward, AWindowTooLongToStepLogsOnceAndStopsAtOnce)
{
    ParticleTestWorld world;
    world.time->SetFixedDeltaTime(0.02f);
    ParticleSystem& system = FastForwardSystem(world);
    system.GetReadOnlyState().lengthInSec = 0.1f;
    system.GetReadOnlyState().prewarm = true;
    // 100000 × a curve reaching 100: a start lifetime of 1e7 s.
    system.GetInitialModule().GetLifeTimeCurve() = ModuleCurve(kMinMaxCurve, 100000.0f, Line(100.0f, 100.0f));
    // Created before Simulate so that it is listening when the message comes.
    LogCapture log;
    // Zero seconds are requested, so the huge window comes from prewarm and the lifetime alone. At
    // 0.02 s a step it would need 5e8 steps.
    system.Simulate(0.0f, true);
    EXPECT_EQ(1, log.Count("Precision issue while prewarming particle system"));
    EXPECT_TRUE(system.IsStopped());
    EXPECT_EQ(0u, system.GetParticleCount());
}

TEST(ParticleFastForward, PrewarmOnPlayLeavesTheClockAtZeroWithTheParticles)
{
    ParticleTestWorld world;
    world.time->SetFixedDeltaTime(0.02f);
    ParticleSystem& system = FastForwardSystem(world);
    system.GetReadOnlyState().prewarm = true;
    // Prewarm has to be on before this call, as Play is what runs it.
    system.Play();
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_EQ(0.0f, system.GetState().t);
    EXPECT_NEAR(150.0f, float(system.GetParticleCount()), 3.0f);
    // The same particles as the explicit fast-forward of one window.
    ParticleSystem& reference = FastForwardSystem(world, "Reference");
    reference.GetReadOnlyState().prewarm = true;
    reference.AutoPrewarm();
    ExpectSameParticles(system, reference);
}

TEST(ParticleFastForward, ACulledSystemSeenAgainCatchesUpOverItsWholeTime)
{
    ParticleTestWorld world;
    world.time->SetFixedDeltaTime(0.02f);
    world.time->SetTime(100.0);
    ParticleSystem& system = FastForwardSystem(world);
    system.Play();
    // Written directly in place of running updates: one finished loop and half a second stand for
    // 2.5 s of play.
    system.GetState().t = 0.5f;
    system.GetState().numLoops = 1;
    system.Cull();
    EXPECT_TRUE(system.GetState().culled);
    // Culling drops the particles, so whatever is there after the system is seen again was
    // rebuilt.
    EXPECT_EQ(0u, system.GetParticleCount());
    world.time->SetTime(103.5);
    system.RendererBecameVisible();
    EXPECT_FALSE(system.GetState().culled);
    EXPECT_TRUE(system.IsPlaying());
    // 3.5 s unseen + one loop of 2 s + 0.5 s into this one.
    ParticleSystem& reference = FastForwardSystem(world, "Reference");
    reference.Simulate(6.0f, true);
    ExpectSameParticles(system, reference);
}

TEST(ParticleFastForward, ACulledSystemWithAStartDelayCatchesUpWithTheDelayItHadWaited)
{
    // A start delay of 1 s; culled at 100 s, seen again later.
    struct Case
    {
        const char* what;
        // delayLeft is what remains of the delay, not what has passed: 0.4 left of 1 s means 0.6 s
        // waited, the first term of that row's total.
        float delayLeft, t;
        int numLoops;
        double seenAt;
        float simulated; // the whole time since play
    };
    const Case cases[] = {
        {"in its delay", 0.4f, 0.0f, 0, 103.5, 0.6f + 3.5f},
        {"after its delay", 0.0f, 0.5f, 1, 103.5, 1.0f + 2.0f + 0.5f + 3.5f},
        {"still in its delay when seen", 0.9f, 0.0f, 0, 100.3, 0.1f + 0.3f},
    };
    for (const Case& c : cases)
    {
        ParticleTestWorld world;
        world.time->SetFixedDeltaTime(0.02f);
        world.time->SetTime(100.0);
        ParticleSystem& system = FastForwardSystem(world);
        system.SetStartDelay(1.0f);
        system.Play();
        // Set after Play, so that starting the system can't replace the values the row asks for.
        system.GetState().delayT = c.delayLeft;
        system.GetState().t = c.t;
        system.GetState().numLoops = c.numLoops;
        system.Cull();
        world.time->SetTime(c.seenAt);
        system.RendererBecameVisible();
        EXPECT_TRUE(system.IsPlaying()) << c.what;
        ParticleSystem& reference = FastForwardSystem(world, "Reference");
        // The reference needs the same delay, because the simulated time counts from Play and
        // includes the wait. In the first row 4.1 s are 1 s of waiting and 3.1 s of emission.
        reference.SetStartDelay(1.0f);
        reference.Simulate(c.simulated, true);
        // This carries the third row: 0.4 s after Play, 0.6 s of delay remain and neither system
        // has emitted, so comparing particles alone would show nothing.
        EXPECT_NEAR(reference.GetState().delayT, system.GetState().delayT, 1e-5f) << c.what;
        ExpectSameParticles(system, reference);
    }
}

TEST(ParticleFastForward, ANonLoopingSystemCulledInItsDelayIsOverOnlyOnceTheDelayAndItsLifePassed)
{
    ParticleTestWorld world;
    world.time->SetTime(100.0);
    ParticleSystem& system = FastForwardSystem(world);
    system.GetReadOnlyState().looping = false;
    system.SetStartDelay(1.0f);
    system.Play();
    system.GetState().delayT = 0.5f;
    system.Cull();
    // 5.2 s unseen: 0.5 s of delay, then 4.7 s of the 2 s duration and the 3 s lifetime.
    world.time->SetTime(105.2);
    // Leaving the delay out would compare 5.2 s with a life of 5 s and end the system too early.
    // At 4.7 s the particles emitted in the last 0.3 s of the duration are still alive.
    system.RendererBecameVisible();
    EXPECT_FALSE(system.IsStopped());
    EXPECT_GT(system.GetParticleCount(), 0u);
}

TEST(ParticleFastForward, TheSubEmitterWindowFollowsEachChainOnceWhereverItReturns)
{
    ParticleTestWorld world;
    ParticleSystem& a = world.MakeSystem("A");
    ParticleSystem& b = world.MakeSystem("B");
    ParticleSystem& c = world.MakeSystem("C");
    // Lifetimes of 1, 2 and 4 give every combination its own sum, so a result tells which systems
    // were counted.
    a.SetStartLifeTime(1.0f);
    b.SetStartLifeTime(2.0f);
    c.SetStartLifeTime(4.0f);
    // Writes the slot directly, so linking a slot again replaces its former target. The test uses
    // this to turn B's slot 4 from A to C.
    const auto link = [](ParticleSystem& from, int slot, ParticleSystem* to) { from.GetSubModule().subEmitters[slot] = to; };
    // A → A: the system naming itself adds nothing.
    link(a, 0, &a);
    // The argument is the lifetime of the system itself. It enters the sum once a chain leads to
    // another system, so here the result is 0 and not 1.
    EXPECT_EQ(0.0f, a.CalculateSubEmitterMaximumLifeTime(1.0f));
    // A → B → A gives what A → B gives: 1 + 2.
    link(a, 0, &b);
    // This closes a ring. Following it without remembering the systems on the way would never end.
    link(b, 4, &a);
    EXPECT_EQ(3.0f, a.CalculateSubEmitterMaximumLifeTime(1.0f));
    // A → B → C → A: 1 + 2 + 4, and C named twice on the way counts once.
    link(b, 4, &c);
    // Adding C for each slot that names it would give 1 + 2 + 4 + 4 = 11.
    link(b, 5, &c);
    link(c, 2, &a);
    EXPECT_EQ(7.0f, a.CalculateSubEmitterMaximumLifeTime(1.0f));
    // From B: 2 + 4 + 1 by C and A; A's return to B is not followed.
    EXPECT_EQ(7.0f, b.CalculateSubEmitterMaximumLifeTime(2.0f));
}
