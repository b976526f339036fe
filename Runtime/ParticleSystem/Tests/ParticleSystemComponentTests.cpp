// The particle system component: its play states and their transitions,
// wake-up, external particles and the property setters' side effects.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"

namespace
{
// Builds a record for the external calls from zeroed memory, so position and velocity are zero
// unless a test sets them. Lifetime and start lifetime are separate arguments because the tests
// need inconsistent pairs, such as more life left than the start lifetime allows, or none.
ParticleSystemParticle Record(float lifetime, float startLifetime, float size = 1.0f)
{
    ParticleSystemParticle record = {};
    record.lifetime = lifetime;
    record.startLifetime = startLifetime;
    record.size = size;
    record.color = ColorRGBA32(255, 255, 255, 255);
    record.axisOfRotation = Vector3f(0.0f, 0.0f, 1.0f);
    return record;
}
} // namespace

TEST(ParticleSystemComponent, PlayWithAStartDelayWaitsAndPlayWhenPausedKeepsTheClock)
{
    ParticleTestWorld world;
    ParticleSystem& system = world.MakeSystem();
    system.SetStartDelay(0.5f);
    system.Play();
    EXPECT_TRUE(system.IsPlaying());
    // Play loads the delay into delayT, which has to run down before the cycle clock t moves.
    EXPECT_EQ(0.5f, system.GetState().delayT);
    // The frame is longer than the delay of 0.5 s, so the clock gets to start within it.
    world.SetDeltaTime(0.6f);
    world.Frame();
    const float t = system.GetState().t;
    EXPECT_GT(t, 0.0f);
    system.Pause();
    // A value that differs from the start delay of 0.5 s reveals what the second Play does:
    // starting over would put 0.5 back and reset t, while resuming leaves both as they are.
    system.GetState().delayT = 0.25f;
    system.Play();
    EXPECT_EQ(t, system.GetState().t);
    EXPECT_EQ(0.25f, system.GetState().delayT);
    EXPECT_EQ(0, system.GetEmittersIndex());
}

TEST(ParticleSystemComponent, AStoppedSystemStaysAliveUntilEndUpdateDrainedItsParticles)
{
    ParticleTestWorld world;
    ParticleSystem& system = world.MakeSystem();
    system.GetInitialModule().GetLifeTimeCurve().scalar = 0.05f;
    system.Play();
    system.Emit(3);
    // Stop ends the emission but not the system. The three particles still have to age, so it
    // stays on the active list at index 0 and keeps being updated.
    system.Stop();
    EXPECT_TRUE(system.IsAlive());
    world.Frame();
    EXPECT_TRUE(system.IsAlive());
    EXPECT_EQ(0, system.GetEmittersIndex());
    world.Frame();
    world.Frame();
    EXPECT_EQ(0u, system.GetParticleCount());
    EXPECT_FALSE(system.IsAlive());
    EXPECT_TRUE(system.IsStopped());
    // Once the last particle has gone the system leaves the list, and its index becomes -1.
    // Removing it earlier would freeze the remaining particles.
    EXPECT_EQ(-1, system.GetEmittersIndex());
}

TEST(ParticleSystemComponent, APausedSystemIsAliveWithoutParticles)
{
    ParticleTestWorld world;
    ParticleSystem& system = world.MakeSystem();
    system.Play();
    system.Pause();
    EXPECT_TRUE(system.IsPaused());
    EXPECT_FALSE(system.IsStopped());
    EXPECT_TRUE(system.IsAlive());
    // Pausing takes the system off the active list, so frames pass it by. It still counts as
    // alive, because it can be resumed.
    EXPECT_EQ(-1, system.GetEmittersIndex());
}

TEST(ParticleSystemComponent, ClearingAStoppingSystemStopsItWithPointBounds)
{
    ParticleTestWorld world;
    ParticleSystem& system = world.MakeSystem();
    system.Play();
    system.Emit(5);
    // The frame is needed to compute bounds from the particles; the assertion after it makes sure
    // that there is something for Clear to reset.
    world.Frame();
    ASSERT_NE(Vector3f::zero, system.GetState().minMaxAABB.m_Max);
    system.Stop();
    // With its particles gone a stopping system has nothing left to wait for, so Clear completes
    // the stop at once, with no further frame. The box shrinks to a point at zero instead of
    // keeping the old extent.
    system.Clear(true);
    EXPECT_TRUE(system.IsStopped());
    EXPECT_EQ(0u, system.GetParticleCount());
    EXPECT_EQ(-1, system.GetEmittersIndex());
    EXPECT_EQ(Vector3f::zero, system.GetState().minMaxAABB.m_Min);
    EXPECT_EQ(Vector3f::zero, system.GetState().minMaxAABB.m_Max);
}

TEST(ParticleSystemComponent, WakingAPlayOnAwakeSystemPlaysItExceptForAnAnimatedWakeUp)
{
    ParticleTestWorld world;
    ParticleSystem& system = world.MakeSystem();
    ASSERT_TRUE(system.GetPlayOnAwake());
    // The system was made active but not played. Switching its object off and on again sends it
    // through a real wake-up, which is where play on awake takes effect.
    system.GetGameObject().SetSelfActive(false);
    EXPECT_FALSE(system.IsPlaying());
    system.GetGameObject().SetSelfActive(true);
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_EQ(0, system.GetEmittersIndex());

    ParticleSystem& animated = world.MakeSystem("animated");
    // The same system goes through three wake-up modes in turn. The first two must leave it idle,
    // so that the last check shows the load from disk alone starting it.
    animated.AwakeFromLoad(kAwakeAnimated);
    EXPECT_FALSE(animated.IsPlaying());
    // A plain wake-up (mode 0) stops before any set-up.
    animated.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FALSE(animated.IsPlaying());
    animated.AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_TRUE(animated.IsPlaying());
}

TEST(ParticleSystemComponent, ExternalParticlesKeepAtMostTheirStartLifetime)
{
    ParticleTestWorld world;
    ParticleSystem& system = world.MakeSystem();
    // The lifetime of 9 is cut to the start lifetime of 2, so the particle's age cannot be
    // negative. The size of 3 has to reach maxSize.
    ParticleSystemParticle longer = Record(9.0f, 2.0f, 3.0f);
    system.EmitParticleExternal(&longer);
    ASSERT_EQ(1u, system.GetParticleCount());
    EXPECT_EQ(2.0f, system.GetParticles().lifetime[0]);
    EXPECT_EQ(3.0f, system.GetState().maxSize);
    EXPECT_TRUE(system.IsPlaying());
    // A record with no life left is not added, so the count stays at 1.
    ParticleSystemParticle dead = Record(0.0f, 2.0f);
    system.EmitParticleExternal(&dead);
    EXPECT_EQ(1u, system.GetParticleCount());

    // Replacing all: a record below zero lifetime goes, the others stay in order.
    std::vector<ParticleSystemParticle> records = {Record(1.0f, 1.0f), Record(-1.0f, 1.0f), Record(4.0f, 0.5f)};
    records[0].position = Vector3f(1, 0, 0);
    records[2].position = Vector3f(3, 0, 0);
    // This replaces the particle already present rather than adding to it: of the three records,
    // the one at -1 is removed and 2 remain. The last one's lifetime of 4 is cut to 0.5.
    system.SetParticlesExternal(records.data(), 3);
    ASSERT_EQ(2u, system.GetParticleCount());
    std::vector<ParticleSystemParticle> out(2);
    system.GetParticlesExternal(out.data(), 2);
    EXPECT_EQ(1.0f, out[0].position.x);
    EXPECT_EQ(3.0f, out[1].position.x);
    EXPECT_EQ(0.5f, out[1].lifetime);
}

TEST(ParticleSystemComponent, ManyExternalParticlesAreClampedCountedAndBoundedAcrossTheWholeArray)
{
    // Enough records that the work is split; the interesting ones sit late.
    ParticleTestWorld world;
    ParticleSystem& system = world.MakeSystem();
    system.Stop();
    // Each record has more life left than its start lifetime, so every part of the split work has
    // lifetimes to clamp.
    std::vector<ParticleSystemParticle> records(300, Record(5.0f, 2.0f, 0.25f));
    // The position encodes the index, which shows later which particle ended up where and gives
    // the box a known extent.
    for (size_t i = 0; i < records.size(); ++i)
        records[i].position = Vector3f(static_cast<float>(i), -static_cast<float>(i), 0.0f);
    // The largest size sits in the middle of the later records, so the maxima found by the
    // separate parts have to be combined to find it.
    records[250].size = 7.0f;
    records[270] = Record(-1.0f, 2.0f);
    // The dead record lies far outside the others, so including it in the bounds would be obvious.
    records[270].position = Vector3f(1000.0f, 1000.0f, 1000.0f);
    system.SetParticlesExternal(records.data(), static_cast<int>(records.size()));

    ASSERT_EQ(299u, system.GetParticleCount());
    EXPECT_EQ(7.0f, system.GetState().maxSize);
    // The callers' records carry the clamped lifetimes.
    EXPECT_EQ(2.0f, records[0].lifetime);
    EXPECT_EQ(2.0f, records[299].lifetime);
    // The removed particle's place went to the last one.
    EXPECT_EQ(299.0f, system.GetParticles().position[270].x);
    const MinMaxAABB& box = system.GetState().minMaxAABB;
    // The live particles span 0 to 299 in x and -299 to 0 in y. The checks are inequalities
    // because the box may be widened by particle size. The last leaves room for the largest size,
    // 7, around x = 1000 and so fails if the removed particle was counted.
    EXPECT_LE(box.m_Min.x, 0.0f);
    EXPECT_GE(box.m_Max.x, 299.0f);
    EXPECT_LE(box.m_Min.y, -299.0f);
    EXPECT_LT(box.m_Max.x, 1000.0f - 7.0f);
}

TEST(ParticleSystemComponent, TheSimulationSpaceSwitchesAtTheNextUpdate)
{
    ParticleTestWorld world;
    ParticleSystem& system = world.MakeSystem();
    EXPECT_EQ(0, system.GetSimulationSpace());
    // Space 1 corresponds to moveWithTransform being off, and 0, the initial value, to its being
    // on. Both getters show the change right after the call, with no frame run in between.
    system.SetSimulationSpace(1);
    EXPECT_EQ(1, system.GetSimulationSpace());
    EXPECT_FALSE(system.GetReadOnlyState().moveWithTransform);
}

TEST(ParticleSystemComponent, SettersInvalidateOrRebuildAsTheyShould)
{
    // One row per setter: how to set and read the value, where its curve lives, and whether the
    // change must raise invalidateProcedural. The lambdas capture nothing, so they convert to
    // plain function pointers. A null curve marks a setting without one to check, as for gravity.
    struct Case
    {
        const char* name;
        void (*set)(ParticleSystem&, float);
        float (*get)(const ParticleSystem&);
        const MinMaxCurve* (*curve)(ParticleSystem&);
        bool invalidates;
    };
    const Case cases[] = {
        {"rate", [](ParticleSystem& s, float v) { s.SetEmissionRate(v); }, [](const ParticleSystem& s) { return s.GetEmissionRate(); },
         [](ParticleSystem& s) -> const MinMaxCurve* { return &s.GetEmissionModule().GetEmissionData().rate; }, true},
        {"start speed", [](ParticleSystem& s, float v) { s.SetStartSpeed(v); }, [](const ParticleSystem& s) { return s.GetStartSpeed(); },
         [](ParticleSystem& s) -> const MinMaxCurve* { return &s.GetInitialModule().GetSpeedCurve(); }, true},
        {"start lifetime", [](ParticleSystem& s, float v) { s.SetStartLifeTime(v); },
         [](const ParticleSystem& s) { return s.GetStartLifeTime(); },
         [](ParticleSystem& s) -> const MinMaxCurve* { return &s.GetInitialModule().GetLifeTimeCurve(); }, true},
        {"start size", [](ParticleSystem& s, float v) { s.SetStartSize(v); }, [](const ParticleSystem& s) { return s.GetStartSize(); },
         [](ParticleSystem& s) -> const MinMaxCurve* { return &s.GetInitialModule().GetSizeCurve(); }, false},
        {"start rotation", [](ParticleSystem& s, float v) { s.SetStartRotation(v); },
         [](const ParticleSystem& s) { return s.GetStartRotation(); },
         [](ParticleSystem& s) -> const MinMaxCurve* { return &s.GetInitialModule().GetRotationCurve(); }, false},
        {"gravity modifier", [](ParticleSystem& s, float v) { s.SetGravityModifier(v); },
         [](const ParticleSystem& s) { return s.GetGravityModifier(); }, nullptr, true},
    };
    ParticleTestWorld world;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystem& system = world.MakeSystem(c.name);
        // The flag is cleared first, so that what is read below was caused by the setter alone.
        // Start size and rotation must leave it clear.
        system.GetState().invalidateProcedural = false;
        // Setters store what they are given, unclamped.
        c.set(system, -3.0f);
        EXPECT_EQ(-3.0f, c.get(system));
        EXPECT_EQ(c.invalidates, system.GetState().invalidateProcedural);
        if (c.curve != nullptr)
        {
            // A constant has the same value at any time, so one sample is enough. Writing the
            // scalar without rebuilding the polynomial would leave the old value here.
            EXPECT_FLOAT_EQ(-3.0f, c.curve(system)->polyCurves.max.Evaluate(0.5f)) << "the polynomial form follows the scalar";
        }
    }
    ParticleSystem& system = world.MakeSystem("colour");
    system.SetStartColor(ColorRGBAf(1.5f, -0.2f, 0.5f, 1.0f));
    // Colour, unlike the other settings, is stored in 8 bits per channel and is clamped: 1.5
    // becomes 255, -0.2 becomes 0, and 0.5 * 255 = 127.5 rounds to 128. It therefore reads back as
    // 128/255, about 0.502, and not as 0.5.
    EXPECT_EQ(ColorRGBA32(255, 0, 128, 255), system.GetInitialModule().GetColor().maxColor);
    EXPECT_FLOAT_EQ(128.0f / 255.0f, system.GetStartColor().b);
    system.SetMaxNumParticles(-5);
    EXPECT_EQ(-5, system.GetMaxNumParticles());
}
