// The emitter base and the ellipsoid emitter: timed emission with its carry,
// pauses, one-shot bursts, the particle limit, explicit emits, the script
// reads and writes, the live list and its walk, and the fixed-seed streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/ParticlesLegacy/ParticlesLegacyModule.h"
#include "Runtime/ParticlesLegacy/Tests/LegacyParticleTestSupport.h"
#include "Testing/LogCapture.h"

// Steps legacy emitters by hand and checks counts, energies, positions and the shared random
// stream after the steps. Each test takes its emitters from a LegacyParticleWorld, which also
// holds the frame time that UpdateAllParticleSystems uses, while UpdateParticleSystem is given its
// step directly. Where particles must age and die, a ParticleAnimator is added before the first
// update. The random stream, the callbacks and the destroy requests are global, so results depend
// on their starting state.
TEST(LegacyParticleEmitter, PauseBelowATenThousandthOfASecondFreezesEverything)
{
    LegacyParticleWorld world;
    EllipsoidParticleEmitter& emitter = world.MakeEmitter();
    world.Add<ParticleAnimator>(emitter, 12);
    ParticleEmitter::UpdateAllParticleSystems();
    ASSERT_GT(emitter.GetParticleCount(), 0);
    const Particle before = emitter.GetParticles()[0];
    const int count = emitter.GetParticleCount();
    // This is half of the 0.0001 s threshold, so the update must neither emit nor age. The exact
    // energy comparison below would catch even so small a step.
    world.SetDeltaTime(0.00005f);
    ParticleEmitter::UpdateAllParticleSystems();
    EXPECT_EQ(count, emitter.GetParticleCount());
    EXPECT_EQ(before.energy, emitter.GetParticles()[0].energy);
}

// At 50 a second a 0.016 s step is worth 0.8 particles. Only whole particles can be added, so the
// rest is kept for the next call: totals of 0.8, 1.6, 2.4, 3.2 and 4.0 round down to 0, 1, 2, 3
// and 4. Dropping the fraction would emit nothing at all.
TEST(LegacyParticleEmitter, FiftyASecondAtSixteenMillisecondsCarriesTheFraction)
{
    LegacyParticleWorld world;
    world.SetDeltaTime(0.016f);
    EllipsoidParticleEmitter& emitter = world.MakeEmitter();
    std::vector<int> counts;
    int previous = 0;
    for (int frame = 1; frame <= 20; ++frame)
    {
        emitter.UpdateParticleSystem(0.016f);
        counts.push_back(emitter.GetParticleCount() - previous);
        previous = emitter.GetParticleCount();
        EXPECT_EQ(static_cast<int>(std::floor(frame * 0.8 + 1e-4)), previous) << frame;
    }
    EXPECT_EQ((std::vector<int>{0, 1, 1, 1, 1}), std::vector<int>(counts.begin(), counts.begin() + 5));
}

// For a one-shot emitter the emission value is the size of a burst, not a rate: 10 gives ten
// particles at once, even in a 0.02 s step.
TEST(LegacyParticleEmitter, OneShotEmitsAgainOnlyOnceEveryParticleDied)
{
    LegacyParticleWorld world;
    EllipsoidParticleEmitter& emitter = world.MakeEmitter();
    emitter.m_OneShot = true;
    emitter.minEmission = emitter.maxEmission = 10.0f;
    // Equal limits leave no random spread, so all ten live for 0.05 s: they survive two steps of
    // 0.02 s, and the 0.1 s step outlasts them.
    emitter.minEnergy = emitter.maxEnergy = 0.05f;
    world.Add<ParticleAnimator>(emitter, 12);
    emitter.UpdateParticleSystem(0.02f);
    EXPECT_EQ(10, emitter.GetParticleCount());
    emitter.UpdateParticleSystem(0.02f);
    EXPECT_EQ(10, emitter.GetParticleCount());
    emitter.UpdateParticleSystem(0.1f); // every particle dies
    EXPECT_EQ(0, emitter.GetParticleCount());
    // The call that kills the last particle does not refill the emitter; the next burst comes one
    // call later.
    emitter.UpdateParticleSystem(0.02f);
    EXPECT_EQ(10, emitter.GetParticleCount());
}

// This takes three calls. The first emits and marks the animator as having had particles, the
// second kills them and leaves the emitter empty, and the third finds it empty and files the
// destroy request instead of a new burst.
TEST(LegacyParticleEmitter, AutodestructingOneShotEmitsNothingOnceEmptyAndAsksForDestruction)
{
    LegacyParticleWorld world;
    EllipsoidParticleEmitter& emitter = world.MakeEmitter();
    emitter.m_OneShot = true;
    emitter.minEnergy = emitter.maxEnergy = 0.05f;
    ParticleAnimator& animator = world.Add<ParticleAnimator>(emitter, 12);
    animator.SetAutodestruct(true);
    emitter.UpdateParticleSystem(0.02f);
    ASSERT_GT(emitter.GetParticleCount(), 0);
    EXPECT_EQ(ParticleAnimator::kAutodestructHadParticles, animator.GetAutodestructState());
    emitter.UpdateParticleSystem(0.1f);
    EXPECT_EQ(0, emitter.GetParticleCount());
    EXPECT_TRUE(LegacyDestroyRequests().empty());
    emitter.UpdateParticleSystem(0.02f);
    EXPECT_EQ(0, emitter.GetParticleCount());
    ASSERT_EQ(1u, LegacyDestroyRequests().size());
    EXPECT_EQ(emitter.GetGameObjectPtr(), LegacyDestroyRequests()[0].object);
    EXPECT_EQ(-100.0f, LegacyDestroyRequests()[0].delay);
}

// Disabling freezes the emitter but leaves it linked, unlike deactivating its game object, which
// takes it out of the live list.
TEST(LegacyParticleEmitter, DisabledEmitterKeepsItsParticlesUnaged)
{
    LegacyParticleWorld world;
    EllipsoidParticleEmitter& emitter = world.MakeEmitter();
    world.Add<ParticleAnimator>(emitter, 12);
    emitter.UpdateParticleSystem(0.1f);
    const int count = emitter.GetParticleCount();
    const float energy = emitter.GetParticles()[0].energy;
    emitter.SetEnabled(false);
    emitter.UpdateParticleSystem(0.1f);
    EXPECT_EQ(count, emitter.GetParticleCount());
    EXPECT_EQ(energy, emitter.GetParticles()[0].energy);
    EXPECT_TRUE(emitter.IsInLiveList());
}

// A move made while the object is inactive must not count as movement. Activation sets both the
// current and the previous position to 7, so the jump from 1 is not handed to new particles as
// speed.
TEST(LegacyParticleEmitter, ActivationRelinksAndResetsThePositions)
{
    LegacyParticleWorld world;
    EllipsoidParticleEmitter& emitter = world.MakeEmitter(Vector3f(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(emitter.IsInLiveList());
    emitter.GetGameObject().Deactivate(Orvik::kDeactivateNormal);
    EXPECT_FALSE(emitter.IsInLiveList());
    emitter.GetTransform().SetLocalPosition(Vector3f(7.0f, 0.0f, 0.0f));
    emitter.GetGameObject().Activate();
    EXPECT_TRUE(emitter.IsInLiveList());
    EXPECT_EQ(Vector3f(7.0f, 0.0f, 0.0f), emitter.GetEmitterPos());
    EXPECT_EQ(Vector3f(7.0f, 0.0f, 0.0f), emitter.GetPrevEmitterPos());
}

TEST(LegacyParticleEmitter, FastWorldEmitterPassesOnItsMovementAndALocalOneNothing)
{
    for (bool worldSpace : {true, false})
    {
        LegacyParticleWorld world;
        EllipsoidParticleEmitter& emitter = world.MakeEmitter();
        emitter.useWorldSpace = worldSpace;
        emitter.m_Ellipsoid = Vector3f::zero;
        emitter.emitterVelocityScale = 0.5f;
        emitter.minEmission = emitter.maxEmission = 1000.0f;
        emitter.UpdateParticleSystem(0.1f);
        // Each step adds about 100 particles at the end of the list, and without an animator none
        // is removed. This index is therefore the first particle emitted during the move.
        const int before = emitter.GetParticleCount();
        emitter.GetTransform().SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
        emitter.UpdateParticleSystem(0.1f);
        ASSERT_GT(emitter.GetParticleCount(), before);
        // 1 unit in 0.1 s at half the speed: 5 units per second.
        EXPECT_FLOAT_EQ(worldSpace ? 5.0f : 0.0f, emitter.GetParticles()[before].velocity.x) << worldSpace;
    }
}

// Converting a negative or NaN float to an unsigned count is undefined in C++, so such a value has
// to be stopped before it becomes an array size.
TEST(LegacyParticleEmitter, CapacityTargetThatIsNegativeOrNotANumberEmitsNothing)
{
    for (float maxEmission : {-1e9f, std::numeric_limits<float>::quiet_NaN()})
    {
        LegacyParticleWorld world;
        EllipsoidParticleEmitter& emitter = world.MakeEmitter();
        emitter.maxEmission = maxEmission;
        for (bool oneShot : {false, true})
        {
            emitter.m_OneShot = oneShot;
            emitter.TimedEmit(0.5f);
            EXPECT_EQ(0, emitter.GetParticleCount()) << maxEmission << oneShot;
            // The count alone would miss a bad target that reserves memory and then emits nothing.
            EXPECT_EQ(0u, emitter.GetParticles().capacity()) << maxEmission << oneShot;
        }
    }
}

// In 32 bits, 5 + 0xFFFFFFFE wraps to 3, and read as a signed int the request is -2. Either could
// pass a plain comparison with the limit, so the request must be cut to the room left: 16250 - 5 =
// 16245.
TEST(LegacyParticleEmitter, HugeEmitCountFillsTheEmitterInsteadOfWrapping)
{
    LegacyParticleWorld world;
    EllipsoidParticleEmitter& emitter = world.MakeEmitter();
    emitter.Emit(5u, 1.0f);
    ASSERT_EQ(5, emitter.GetParticleCount());
    emitter.Emit(0xFFFFFFFEu, 1.0f);
    EXPECT_EQ(16250, emitter.GetParticleCount());
    // An explicit emit on a full emitter does nothing.
    emitter.Emit(Vector3f::zero, Vector3f::zero, 1.0f, 1.0f, ColorRGBA32(1, 2, 3, 4), 0.0f, 0.0f);
    EXPECT_EQ(16250, emitter.GetParticleCount());
}

// The cap comes before the removal of the dead: of 20000 entries the first 16250 are taken, and
// half of those have no energy, which leaves 8125. Filtering first would have left 10000.
TEST(LegacyParticleEmitter, ScriptWritesAreCappedAndDropDeadParticles)
{
    LegacyParticleWorld world;
    EllipsoidParticleEmitter& emitter = world.MakeEmitter();
    std::vector<SimpleParticle> in(20000);
    for (size_t i = 0; i < in.size(); ++i)
    {
        in[i] = SimpleParticle();
        in[i].energy = (i % 2 == 0) ? 1.0f : 0.0f;
        in[i].position = Vector3f(static_cast<float>(i), 0.0f, 0.0f);
        in[i].rotation = 90.0f;
        in[i].color = ColorRGBAf(2.0f, -1.0f, 0.5f, 1.0f);
    }
    {
        LogCapture log;
        emitter.WriteParticles(in.data(), static_cast<int>(in.size()));
        EXPECT_TRUE(log.Contains("You are assigning more than 16250 particles"));
    }
    ASSERT_EQ(8125, emitter.GetParticleCount());
    // Survivors close up in their old order, so slot 1 holds source entry 2.
    EXPECT_EQ(Vector3f(2.0f, 0.0f, 0.0f), emitter.GetParticles()[1].position);
    // Channels are clamped, then rounded: 2 becomes 255, -1 becomes 0, and 0.5 x 255 = 127.5 goes
    // up to 128.
    EXPECT_EQ(ColorRGBA32(255, 0, 128, 255), emitter.GetParticles()[0].color);
    SimpleParticle out[2];
    emitter.ReadParticles(out, 0, 2);
    EXPECT_NEAR(90.0f, out[0].rotation, 1e-4f);
    LogCapture log;
    emitter.ReadParticles(out, 8124, 2);
    EXPECT_TRUE(log.Contains("Reading out of bounds particles"));
}

TEST(LegacyParticleEmitter, ScriptParticlesConvertEveryFieldExactly)
{
    // Colour channels at every edge the byte conversion has, each in every
    // channel position of some particle.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> channels = {nan,   -inf, -1.0f,           -0.0f,  0.0f, 0.5f / 255.0f, 0.49f / 255.0f,
                                         0.2f,  0.5f, 127.5f / 255.0f, 0.999f, 1.0f, 1.0000001f,    2.0f,
                                         1e30f, inf};
    LegacyParticleWorld world;
    EllipsoidParticleEmitter& emitter = world.MakeEmitter();
    std::vector<SimpleParticle> in(channels.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        const float f = static_cast<float>(i);
        in[i] = SimpleParticle();
        in[i].position = Vector3f(f, f + 0.5f, -f);
        in[i].velocity = Vector3f(2 * f, 3.0f, 4.0f);
        in[i].size = 0.1f * f;
        in[i].rotation = 30.0f + f;
        in[i].angularVelocity = -45.0f;
        // Energy starts at 1 so that no entry counts as dead; a dropped one would shift every
        // later index.
        in[i].energy = 1.0f + f;
        // Covers both outcomes of the maximum checked below: entry 0 has energy 1 and reads back a
        // start energy of 100, while entry 1 has energy 2 and reads back 2 instead of 0.5.
        in[i].startEnergy = i % 2 == 0 ? 100.0f : 0.5f;
        const size_t n = channels.size();
        // The offsets rotate the 16 values so that each particle mixes different edges: particle 0
        // gets NaN, 0.5 / 255, 127.5 / 255 and 2.
        in[i].color = ColorRGBAf(channels[i], channels[(i + 5) % n], channels[(i + 9) % n], channels[(i + 13) % n]);
    }
    emitter.WriteParticles(in.data(), static_cast<int>(in.size()));
    ASSERT_EQ(static_cast<int>(in.size()), emitter.GetParticleCount());
    // The bounds are those of every written position.
    const float last = static_cast<float>(in.size() - 1);
    EXPECT_EQ(Vector3f(0.0f, 0.5f, -last), emitter.GetPrivateInfo().aabb.m_Min);
    EXPECT_EQ(Vector3f(last, last + 0.5f, 0.0f), emitter.GetPrivateInfo().aabb.m_Max);
    std::vector<SimpleParticle> out(in.size());
    emitter.ReadParticles(out.data(), 0, static_cast<int>(out.size()));
    for (size_t i = 0; i < in.size(); ++i)
    {
        const Particle& p = emitter.GetParticles()[i];
        const ColorRGBAf& c = in[i].color;
        EXPECT_EQ(ColorRGBA32(LegacyChannelToByte(c.r), LegacyChannelToByte(c.g), LegacyChannelToByte(c.b), LegacyChannelToByte(c.a)),
                  p.color)
            << i;
        EXPECT_EQ(in[i].position, out[i].position) << i;
        EXPECT_EQ(in[i].velocity, out[i].velocity) << i;
        EXPECT_EQ(in[i].size, out[i].size) << i;
        EXPECT_EQ(in[i].energy, out[i].energy) << i;
        EXPECT_EQ(std::max(in[i].energy, in[i].startEnergy), out[i].startEnergy) << i;
        EXPECT_NEAR(in[i].rotation, out[i].rotation, 1e-4f) << i;
        EXPECT_NEAR(-45.0f, out[i].angularVelocity, 1e-4f) << i;
        // Read back as the byte over 255, to the last bit.
        EXPECT_EQ(p.color.r / 255.0f, out[i].color.r) << i;
        EXPECT_EQ(p.color.a / 255.0f, out[i].color.a) << i;
    }
    // Every byte value reads back as its quotient.
    std::vector<SimpleParticle> bytes(256);
    for (int b = 0; b < 256; ++b)
    {
        bytes[static_cast<size_t>(b)] = SimpleParticle();
        bytes[static_cast<size_t>(b)].energy = 1.0f;
        bytes[static_cast<size_t>(b)].color = ColorRGBAf(b / 255.0f, 0.0f, 1.0f, b / 255.0f);
    }
    emitter.WriteParticles(bytes.data(), 256);
    emitter.ReadParticles(bytes.data(), 0, 256);
    for (int b = 0; b < 256; ++b)
        ASSERT_EQ(b / 255.0f, bytes[static_cast<size_t>(b)].color.r) << b;
}

// Both runs draw from the same global streams, and the scene-loaded callback sets these back to
// their start. Without it the second run would go on where the first one stopped.
TEST(LegacyParticleEmitter, ALevelLoadReplaysTheSameParticles)
{
    LegacyParticleWorld world;
    auto run = [&](const char* name)
    {
        EllipsoidParticleEmitter& emitter = world.MakeEmitter(Vector3f::zero, name);
        emitter.rndVelocity = Vector3f(1.0f, 2.0f, 3.0f);
        emitter.minEmission = 10.0f;
        world.Add<ParticleAnimator>(emitter, 12).rndForce = Vector3f(1.0f, 1.0f, 1.0f);
        GlobalCallbacks::Get().afterSceneLoaded.Invoke();
        for (int i = 0; i < 5; ++i)
            emitter.UpdateParticleSystem(0.05f);
        std::vector<Particle> particles(emitter.GetParticles().begin(), emitter.GetParticles().end());
        emitter.GetGameObject().Deactivate(Orvik::kDeactivateNormal);
        return particles;
    };
    const std::vector<Particle> first = run("first");
    const std::vector<Particle> second = run("second");
    ASSERT_EQ(first.size(), second.size());
    ASSERT_FALSE(first.empty());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(0, std::memcmp(&first[i], &second[i], sizeof(Particle))) << i;
}

// A minimum range of 1 puts the particles on the surface, here 2 units from the centre, and a
// minimum of 0 fills the whole volume.
TEST(EllipsoidParticleEmitter, ShellRangeAndZeroEllipsoid)
{
    LegacyParticleWorld world;
    EllipsoidParticleEmitter& emitter = world.MakeEmitter(Vector3f(1.0f, 2.0f, 3.0f));
    emitter.m_MinEmitterRange = 1.0f;
    emitter.m_Ellipsoid = Vector3f(2.0f, 2.0f, 2.0f);
    emitter.ResetEmitterPos();
    emitter.Emit(500u, 1.0f);
    for (const Particle& p : emitter.GetParticles())
        EXPECT_NEAR(2.0f, Magnitude(p.position - Vector3f(1.0f, 2.0f, 3.0f)), 1e-4f);

    // A filled unit sphere: the share inside radius 0.5 is an eighth.
    emitter.ClearParticles();
    emitter.m_MinEmitterRange = 0.0f;
    emitter.m_Ellipsoid = Vector3f(1.0f, 1.0f, 1.0f);
    emitter.Emit(8000u, 1.0f);
    int inner = 0;
    for (const Particle& p : emitter.GetParticles())
        inner += Magnitude(p.position - Vector3f(1.0f, 2.0f, 3.0f)) < 0.5f ? 1 : 0;
    // 0.5 cubed is 1/8, so 1000 of 8000 are expected. The standard deviation is sqrt(8000 x 1/8 x
    // 7/8), about 30, so 120 allows roughly four of them.
    EXPECT_NEAR(1000, inner, 120);

    emitter.ClearParticles();
    emitter.m_Ellipsoid = Vector3f::zero;
    // A zero ellipsoid has no surface to take a tangent from. Dividing by its size would give NaN,
    // which would fail both exact comparisons below.
    emitter.tangentVelocity = Vector3f(1.0f, 1.0f, 1.0f);
    emitter.Emit(20u, 1.0f);
    for (const Particle& p : emitter.GetParticles())
    {
        EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), p.position);
        EXPECT_EQ(Vector3f::zero, p.velocity);
    }
}

// The number of draws per particle is part of the replay: one draw more or less shifts the values
// that every later particle gets.
TEST(EllipsoidParticleEmitter, RandomRotationTakesOneDrawMore)
{
    for (bool rotate : {false, true})
    {
        LegacyParticleWorld world;
        EllipsoidParticleEmitter& emitter = world.MakeEmitter();
        emitter.rndRotation = rotate;
        emitter.Emit(3u, 1.0f);
        // A second generator with the same seed skips 33 or 36 draws for the three particles. If
        // its next value matches the stream's, the emitter took exactly that many.
        Rand expected(3);
        for (int i = 0; i < 3 * (rotate ? 12 : 11); ++i)
            expected.Get();
        EXPECT_EQ(expected.Get(), gEllipsoidEmitterRand.Get()) << rotate;
        if (!rotate)
        {
            EXPECT_EQ(0.0f, emitter.GetParticles()[0].rotation);
        }
    }
}

// The loop slot and the after-load list each run one update worth 100 x 0.02 = 2 particles. If the
// second initialisation had registered the list entry again, the last count would be 6 instead of
// 4.
TEST(LegacyParticlesModule, TheFramesSlotAndTheAfterLoadListUpdateTheLiveEmitters)
{
    LegacyParticleWorld world;
    PlayerLookCallbacks::Callback* const previousSlot = gPlayerLoopCallbacks.ParticlesLegacyUpdateAllParticleSystems;
    InitializeModule_ParticlesLegacy();
    InitializeModule_ParticlesLegacy(); // a second start adds nothing twice
    EllipsoidParticleEmitter& emitter = world.MakeEmitter();
    emitter.minEmission = emitter.maxEmission = 100.0f;
    ASSERT_NE(nullptr, gPlayerLoopCallbacks.ParticlesLegacyUpdateAllParticleSystems);
    gPlayerLoopCallbacks.ParticlesLegacyUpdateAllParticleSystems();
    EXPECT_EQ(2, emitter.GetParticleCount()); // 100 a second for 0.02 s
    GlobalCallbacks::Get().cleanupAfterLoad.Invoke();
    EXPECT_EQ(4, emitter.GetParticleCount());
    gPlayerLoopCallbacks.ParticlesLegacyUpdateAllParticleSystems = previousSlot;
}
