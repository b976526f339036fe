// The emission module's counts (the rate over time and over distance, the
// carried fraction, bursts in their windows and at the wrap) and the
// system's emission: spreading over the step, bursts every cycle, the end of
// a one-shot cycle, and a rate far beyond the integer range.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "Runtime/ParticleSystem/Modules/EmissionModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// BuildCurves is handed the scalar, so the rate has to be set before the call.
ParticleSystemEmissionData EmissionRateOf(float rate)
{
    ParticleSystemEmissionData data;
    data.rate.scalar = rate;
    BuildCurves(data.rate.polyCurves, data.rate.editorCurves, data.rate.scalar, data.rate.minMaxState);
    return data;
}

// Emits for an emitter that stands still and returns the whole particles of one step. The state
// belongs to the caller, so successive calls carry the fraction on. A window with from greater
// than to has wrapped past the cycle's end at length.
uint64_t CountEmission(ParticleSystemEmissionState& state, const ParticleSystemEmissionData& data, float from, float to, float dt,
                       float length = 5.0f, uint64_t* continuous = nullptr)
{
    uint64_t amount = 0, numContinuous = 0;
    EmissionModule::Emit(state, amount, numContinuous, data, Vector3f::zero, from, to, dt, length);
    if (continuous != nullptr)
        *continuous = numContinuous;
    return amount;
}
} // namespace

TEST(ParticleEmission, ARateOfTenInStepsOfThirtyMillisecondsCarriesItsFraction)
{
    const ParticleSystemEmissionData data = EmissionRateOf(10.0f);
    ParticleSystemEmissionState state;
    // Each step adds 10 * 0.03 = 0.3. The sum goes 0.3, 0.6, 0.9, 1.2, which emits one and keeps
    // 0.2, then 0.5, 0.8, 1.1, which emits the next and keeps 0.1.
    const uint64_t expected[] = {0, 0, 0, 1, 0, 0, 1};
    uint64_t total = 0;
    for (int k = 0; k < 100; ++k)
    {
        // Multiplying rather than summing keeps rounding from piling up in the window's start. The
        // length of 10 holds all three seconds in one cycle, so no step wraps.
        const float from = static_cast<float>(k) * 0.03f;
        const uint64_t n = CountEmission(state, data, from, from + 0.03f, 0.03f, 10.0f);
        // Only these steps have a certain count. After ten steps the sum is 3.0, and rounding
        // alone decides on which side of the whole number it falls.
        if (k < 7)
        {
            EXPECT_EQ(expected[k], n) << "step " << k;
        }
        // What is carried is a fraction below one particle: a whole one left here would be emitted
        // a step late.
        EXPECT_GE(state.toEmitAccumulator, 0.0f);
        EXPECT_LT(state.toEmitAccumulator, 1.0f);
        total += n;
    }
    // Ten a second over three seconds, nothing lost but float rounding.
    EXPECT_NEAR(30.0, static_cast<double>(total) + state.toEmitAccumulator, 1e-3);
    // Spacing is the distance between two particles in steps, the inverse of the 0.3 particles
    // that a step adds.
    EXPECT_NEAR(1.0f / 0.3f, state.particleSpacing, 1e-4f);
}

TEST(ParticleEmission, BurstsFallInTheWindowClosedAtItsStartAndAtTheWrap)
{
    struct Case
    {
        const char* name;
        float times[4];
        uint8_t burstCount;
        float from, to;
        uint64_t amount;
    };
    // Bursts of 1, 2, 4 and 8 particles tell which were counted; no rate.
    const Case cases[] = {
        {"wrapped step catches 0 and the cycle's end", {0.0f, 2.0f, 1.0f, 0.5f}, 4, 1.99f, 0.01f, 1 + 2},
        {"burst at 0.5 opens its window", {0.5f, 9.0f, 9.0f, 9.0f}, 4, 0.5f, 0.53f, 1},
        {"burst at 0.5 is not in the window ending there", {0.5f, 9.0f, 9.0f, 9.0f}, 4, 0.47f, 0.5f, 0},
        {"a burst count of 0 ignores every record", {0.5f, 0.5f, 0.5f, 0.5f}, 0, 0.4f, 0.6f, 0},
        {"only the bursts in use", {0.5f, 0.5f, 0.5f, 0.5f}, 2, 0.4f, 0.6f, 1 + 2},
        {"a burst count of 200 reads the four records only", {0.5f, 0.5f, 0.5f, 0.5f}, 200, 0.4f, 0.6f, 1 + 2 + 4 + 8},
        {"negative window ends count from 0", {0.0f, 9.0f, 9.0f, 9.0f}, 1, -1.0f, -0.5f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystemEmissionData data = EmissionRateOf(0.0f);
        for (int i = 0; i < 4; ++i)
        {
            data.burstTime[i] = c.times[i];
            // Powers of two give each set of bursts its own sum: 3 can only be the first two
            // records.
            data.burstParticleCount[i] = static_cast<uint16_t>(1u << i);
        }
        data.burstCount = c.burstCount;
        ParticleSystemEmissionState state;
        uint64_t continuous = 99;
        EXPECT_EQ(c.amount, CountEmission(state, data, c.from, c.to, 0.02f, 2.0f, &continuous));
        EXPECT_EQ(0u, continuous) << "bursts are not continuous";
    }
}

TEST(ParticleEmission, TheWrappedRateCoversBothEndsOfTheCycle)
{
    // Rate 100 over [1.9, 2) and [0, 0.1): twenty particles.
    const ParticleSystemEmissionData data = EmissionRateOf(100.0f);
    ParticleSystemEmissionState state;
    // The window is 0.1 s before the wrap and 0.1 s after it. The fraction is added in the check
    // because rounding may leave 19 whole particles and almost one carried.
    const uint64_t n = CountEmission(state, data, 1.9f, 0.1f, 0.2f, 2.0f);
    EXPECT_NEAR(20.0, static_cast<double>(n) + state.toEmitAccumulator, 1e-4);
}

TEST(ParticleEmission, DistanceEmissionCountsTheEmittersTravel)
{
    ParticleSystemEmissionData data = EmissionRateOf(2.0f);
    data.type = 1;
    data.burstCount = 1; // bursts never count over distance
    ParticleSystemEmissionState state;
    // Both counts start at 7 and must end as 4, which shows that Emit replaces what it is given
    // instead of adding to it.
    uint64_t amount = 7, continuous = 7;
    EmissionModule::Emit(state, amount, continuous, data, Vector3f::zero, 0.0f, 0.0f, 0.5f, 5.0f);
    EXPECT_EQ(0u, amount);
    // Without travel there is no count to invert, so the spacing falls back to 1.
    EXPECT_EQ(1.0f, state.particleSpacing);
    // 4 units a second for half a second at two particles a unit.
    EmissionModule::Emit(state, amount, continuous, data, Vector3f(0.0f, 4.0f, 0.0f), 0.0f, 0.0f, 0.5f, 5.0f);
    EXPECT_EQ(4u, amount);
    EXPECT_EQ(4u, continuous);
    EXPECT_FLOAT_EQ(0.25f, state.particleSpacing);
}

TEST(ParticleEmission, ACountBeyondTheIntegerRangeSaturatesAndCarriesNothing)
{
    // 1e30 * 0.03 is far above INT32_MAX but finite. Infinity is tried as well because taking a
    // whole part from it would leave NaN as the fraction, and that would spoil each later step.
    for (const float rate : {1e30f, std::numeric_limits<float>::infinity()})
    {
        SCOPED_TRACE(rate);
        const ParticleSystemEmissionData data = EmissionRateOf(rate);
        ParticleSystemEmissionState state;
        // A fraction is waiting beforehand, so the 0 below proves that saturation drops it.
        state.toEmitAccumulator = 0.5f;
        EXPECT_EQ(static_cast<uint64_t>(INT32_MAX), CountEmission(state, data, 0.0f, 0.03f, 0.03f));
        EXPECT_EQ(0.0f, state.toEmitAccumulator);
    }
}

TEST(ParticleEmission, RateParticlesOfOneStepAreSpreadOverItByTheSpacing)
{
    ParticleTestWorld world;
    ParticleSystem& system = world.MakePlayingSystem();
    system.SetStartLifeTime(4.0f);
    // 640 a second over a step of 1/64 s: ten particles, spacing 0.1.
    system.SetEmissionRate(640.0f);
    // A power of two makes 640 * dt exactly 10, so rounding cannot cost the tenth particle.
    const float dt = 1.0f / 64.0f;
    ParticleSystem::Update(system, dt, false, false);
    ASSERT_EQ(10u, system.GetParticleCount());
    // Particle k has already lived k tenths of the step when the update ends. The last has aged
    // 0.9 / 64 s, about 0.014 s; without spreading all ten would share one lifetime.
    for (size_t k = 0; k < 10; ++k)
        EXPECT_NEAR(4.0f - 0.1f * static_cast<float>(k) * dt, system.GetParticles().lifetime[k], 1e-6f) << k;
}

TEST(ParticleEmission, ABurstAtZeroComesAgainAtEveryWrap)
{
    ParticleTestWorld world;
    ParticleSystem& system = world.MakeSystem();
    system.GetReadOnlyState().lengthInSec = 1.0f;
    system.GetReadOnlyState().looping = true;
    // Nothing dies during the 2.5 s of the test, so the particle count is the sum of all bursts so
    // far.
    system.SetStartLifeTime(100.0f);
    system.SetEmissionRate(0.0f);
    ParticleSystemEmissionData& data = system.GetEmissionModule().GetEmissionData();
    data.burstTime[0] = 0.0f;
    data.burstParticleCount[0] = 10;
    data.burstCount = 1;
    system.Play();
    std::vector<size_t> perCycle;
    for (int frame = 0; frame < 125; ++frame)
    {
        ParticleSystem::Update(system, 0.02f, false, false);
        // A cycle is 50 frames. Frames 10, 60 and 110 are sampled well after each start, so it
        // does not matter on which side of a wrap rounding puts a frame.
        if (frame % 50 == 10)
            perCycle.push_back(system.GetParticleCount());
    }
    EXPECT_EQ((std::vector<size_t>{10, 20, 30}), perCycle);
}

TEST(ParticleEmission, TheStepThatEndsAOneShotCycleEmitsNothing)
{
    for (const bool looping : {false, true})
    {
        SCOPED_TRACE(looping);
        ParticleTestWorld world;
        ParticleSystem& system = world.MakeSystem();
        system.GetReadOnlyState().lengthInSec = 1.0f;
        system.GetReadOnlyState().looping = looping;
        system.SetEmissionRate(0.0f);
        ParticleSystemEmissionData& data = system.GetEmissionModule().GetEmissionData();
        data.burstTime[0] = 0.995f;
        data.burstCount = 1;
        system.Play();
        // The step runs from 0.99 to 1.01 and so crosses both the burst at 0.995 and the cycle's
        // end. Looping, the burst counts with its default 30 particles; in one shot the same step
        // gives none.
        system.GetState().t = 0.99f;
        ParticleSystem::Update(system, 0.02f, false, false);
        EXPECT_EQ(looping ? 30u : 0u, system.GetParticleCount());
    }
}

TEST(ParticleEmission, AHugeRateFillsTheSystemAndARateOfTenThenEmitsTenASecond)
{
    ParticleTestWorld world;
    ParticleSystem& system = world.MakePlayingSystem();
    system.SetMaxNumParticles(500);
    system.SetStartLifeTime(100.0f);
    system.SetEmissionRate(1e30f);
    ParticleSystem::Update(system, 0.03f, false, false);
    EXPECT_EQ(500u, system.GetParticleCount());
    // A remainder kept from the huge rate would flood the frames after the rate is lowered.
    EXPECT_EQ(0.0f, system.GetState().emissionState.toEmitAccumulator);

    // The 500 particles live for 100 s and would otherwise hold the system at its maximum, leaving
    // no room for new ones.
    system.Clear();
    system.SetEmissionRate(10.0f);
    for (int frame = 0; frame < 100; ++frame)
        ParticleSystem::Update(system, 0.02f, false, false);
    // 100 frames of 0.02 s at ten a second make 20; the tolerance of one allows for the carried
    // fraction.
    EXPECT_NEAR(20.0, static_cast<double>(system.GetParticleCount()), 1.0);
}

TEST(ParticleEmission, DistanceEmissionFollowsTheTransformOncePerFrame)
{
    ParticleTestWorld world;
    ParticleSystem& system = world.MakeSystem();
    system.SetSimulationSpace(1);
    system.SetStartLifeTime(100.0f);
    system.SetEmissionRate(1.0f);
    system.GetEmissionModule().GetEmissionData().type = 1;
    system.Play();
    for (int frame = 0; frame < 5; ++frame)
        ParticleSystem::Update(system, 0.1f, false, false);
    EXPECT_EQ(0u, system.GetParticleCount()) << "standing still";
    Transform& transform = system.GetGameObject().GetTransform();
    for (int frame = 1; frame <= 10; ++frame)
    {
        // One unit in 0.1 s is a speed of 10, and 10 * 0.1 s at one a unit gives one particle a
        // frame.
        transform.SetPosition(Vector3f(static_cast<float>(frame), 0.0f, 0.0f));
        ParticleSystem::Update(system, 0.1f, false, false);
    }
    // Ten units at one a unit, counted once a frame (per sub-step it would be
    // four times as many).
    EXPECT_NEAR(10.0, static_cast<double>(system.GetParticleCount()), 1.0);
}
