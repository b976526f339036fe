// The external forces: the frame's snapshot of the scene's wind zones (on
// game objects of their own) and the zones' pushes on particles, in a
// system's step and while the update group runs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/Tests/ParticleModuleTestSupport.h"
#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/Terrain/Wind/WindZone.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// An enabled zone on an active game object of its own, in the manager's
// list; no pulse unless asked for.
WindZone& MakeZone(ParticleTestObjects& objects, int mode, const Vector3f& position = Vector3f::zero, float windMain = 1.0f)
{
    Orvik::GameObject& go = objects.MakeGameObject("Wind");
    Transform& transform = objects.AddComponent<Transform>(go, CLASS_Transform);
    transform.Reset();
    transform.SetPosition(position);
    WindZone& zone = objects.AddComponent<WindZone>(go, CLASS_WindZone);
    zone.SetMode(mode);
    zone.SetWindMain(windMain);
    // With no pulse magnitude the strength in the snapshot is exactly windMain, which the fixed
    // numbers expected below depend on.
    zone.SetWindPulseMagnitude(0.0f);
    go.Activate();
    // The reference stays open for changes: tests set radius, scale or strength on it afterwards,
    // and a snapshot taken later picks those up.
    return zone;
}

// The module's step on bare particles with the snapshot of the listed zones.
struct WindStep
{
    explicit WindStep(bool local = false, const Matrix4x4f& localToWorld = Matrix4x4f::identity)
    {
        readOnly.moveWithTransform = local;
        state.localToWorld = localToWorld;
        // The box is wide enough to reach the zones these tests place, so no zone is ruled out by
        // the bounds unless a test narrows it.
        state.minMaxAABB = MinMaxAABB(Vector3f(-100, -100, -100), Vector3f(100, 100, 100));
    }
    // Run takes snapshots but never frees one, so the last one is still held by the state and is
    // released here.
    ~WindStep() { ExternalForcesModule::FreeCache(state); }

    void Run(ParticleSystemParticles& particles, float dt)
    {
        // A new snapshot on each run, so changes made to zones or bounds between two runs on the
        // same state count in the second.
        module.AllocateAndCache(readOnly, state);
        module.Update(readOnly, state, particles, 0, particles.array_size(), dt);
    }

    ExternalForcesModule module;
    ParticleSystemReadOnlyState readOnly;
    ParticleSystemState state;
};

ParticleSystem& MakeWindySystem(ParticleTestWorld& world)
{
    ParticleSystem& system = world.MakePlayingSystem();
    // Without gravity, wind is the only force that changes the velocities. The long lifetime keeps
    // the particles alive over the few steps a test takes, so their indices still mean the same
    // particles.
    system.SetGravityModifier(0.0f);
    system.SetStartLifeTime(10.0f);
    system.SetStartSpeed(1.0f);
    system.GetShapeModule().SetEnabled(false); // along +z from the origin
    system.GetExternalForcesModule().SetEnabled(true);
    return system;
}
} // namespace

// The gain per step is multiplier times strength times the length of the forward axis times dt.
// With multiplier 2 and strength 1 that is 2 * 0.02 = 0.04 along z; a z scale of 3 stretches the
// axis, and the same step then gives 6 * 0.02 = 0.12.
TEST(ExternalForcesModule, DirectionalZonesPushAlongTheirScaledForwardAxisInTheSystemStep)
{
    ParticleTestWorld world;
    ParticleSystem& system = MakeWindySystem(world);
    system.GetExternalForcesModule().multiplier = 2.0f;
    system.Emit(2);
    // With the shape off both particles leave with the same velocity, so particle 0's start also
    // serves as the reference for particle 1 below.
    const Vector3f start = system.GetParticles().velocity[0];

    // No zones: nothing changes, and no snapshot is kept.
    ParticleSystem::Update(system, 0.02f, false, false);
    EXPECT_EQ(start, system.GetParticles().velocity[0]);

    WindZone& zone = MakeZone(world.objects, WindZone::kDirectional);
    ParticleSystem::Update(system, 0.02f, false, false);
    ExpectVectorNear(start + Vector3f(0, 0, 2.0f * 0.02f), system.GetParticles().velocity[1], 1e-6f);
    EXPECT_EQ(nullptr, system.GetState().windZones) << "freed after the step";
    EXPECT_EQ(0, system.GetState().numWindZones);

    zone.GetGameObject().GetTransform().SetLocalScale(Vector3f(1, 1, 3));
    const Vector3f before = system.GetParticles().velocity[1];
    ParticleSystem::Update(system, 0.02f, false, false);
    ExpectVectorNear(before + Vector3f(0, 0, 6.0f * 0.02f), system.GetParticles().velocity[1], 1e-6f);
}

// The pull is 1 - (d / radius)² towards the centre. At distance 5 of 10 that is 1 - 0.25 = 0.75,
// at distance 2 it is 0.96, and from the radius outwards it is 0. At the centre itself there is no
// direction to pull in, so the gain is zero rather than NaN.
TEST(ExternalForcesModule, SphericalZonesPullTowardsTheirCentreWithAFalloff)
{
    ParticleTestObjects objects;
    MakeZone(objects, WindZone::kSpherical).SetRadius(10.0f);
    struct Case
    {
        Vector3f position;
        Vector3f gain;
    };
    const Case cases[] = {
        {Vector3f(5, 0, 0), Vector3f(-0.75f, 0, 0)},
        {Vector3f(0, -2, 0), Vector3f(0, 0.96f, 0)},
        {Vector3f(20, 0, 0), Vector3f::zero},
        {Vector3f(0, 0, 10), Vector3f::zero},
        {Vector3f::zero, Vector3f::zero},
    };
    ParticleSystemParticles p = ModuleParticles(5, 0.5f);
    for (size_t i = 0; i < 5; ++i)
        p.position[i] = cases[i].position;
    WindStep step;
    step.Run(p, 0.5f);
    // The table holds accelerations, so half a second gives half of each: the first particle ends
    // at -0.375 along x.
    for (size_t i = 0; i < 5; ++i)
        ExpectVectorNear(cases[i].gain * 0.5f, p.velocity[i], 1e-6f);
}

TEST(ExternalForcesModule, ASphericalZoneOutsideTheLastBoundsPullsNothing)
{
    ParticleTestObjects objects;
    MakeZone(objects, WindZone::kSpherical).SetRadius(10.0f);
    ParticleSystemParticles p = ModuleParticles(1, 0.5f);
    p.position[0] = Vector3f(5, 0, 0);
    WindStep step;
    // The particle has moved in since the bounds were taken far away.
    step.state.minMaxAABB = MinMaxAABB(Vector3f(30, 0, 0), Vector3f(31, 1, 1));
    step.Run(p, 1.0f);
    EXPECT_EQ(Vector3f::zero, p.velocity[0]);
    // This box starts at x = 9, inside the radius of 10, so the zone counts again. The particle at
    // x = 5 is outside the box and is still pulled: the bounds decide about the zone as a whole,
    // not about single particles.
    step.state.minMaxAABB = MinMaxAABB(Vector3f(9, 0, 0), Vector3f(31, 1, 1));
    step.Run(p, 1.0f);
    ExpectVectorNear(Vector3f(-0.75f, 0, 0), p.velocity[0], 1e-6f);
}

TEST(ExternalForcesModule, TheSnapshotHoldsEveryZoneInListOrderWithItsPulsingStrength)
{
    ParticleTestWorld world;
    WindZone& steady = MakeZone(world.objects, WindZone::kDirectional, Vector3f(1, 2, 3), 2.0f);
    WindZone& pulsing = MakeZone(world.objects, WindZone::kSpherical, Vector3f(4, 5, 6), 2.0f);
    pulsing.SetWindPulseMagnitude(1.0f);
    // A frequency of 0 lets the test expect one fixed strength although the magnitude is not 0: 2
    // * 1.999 = 3.998.
    pulsing.SetWindPulseFrequency(0.0f);
    pulsing.SetRadius(7.0f);
    pulsing.GetGameObject().GetTransform().SetLocalScale(Vector3f(1, 1, 2));
    MakeZone(world.objects, 5); // a mode of no kind
    // A frequency alone must not make the steady zone pulse; its strength is expected to stay
    // exactly 2.
    steady.SetWindPulseFrequency(1.0f);

    WindStep step;
    // Called without Run, so that the snapshot can be inspected before the update uses it. The
    // count is asserted first because the checks below index three entries.
    step.module.AllocateAndCache(step.readOnly, step.state);
    ASSERT_EQ(3, step.state.numWindZones);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(step.state.windZones) % 16u);
    const ParticleSystemWindZone* zones = step.state.windZones;
    EXPECT_EQ(Vector3f(1, 2, 3), zones[0].position);
    EXPECT_EQ(Vector3f(4, 5, 6), zones[1].position);
    EXPECT_EQ(Vector3f(0, 0, 2), zones[1].direction) << "not normalized";
    EXPECT_EQ(1, zones[1].mode);
    EXPECT_EQ(7.0f, zones[1].radius);
    EXPECT_FLOAT_EQ(2.0f * 1.999f, zones[1].strength);
    EXPECT_EQ(2.0f, zones[0].strength) << "no pulse magnitude, no pulse";
    EXPECT_EQ(5, zones[2].mode);

    // Only the directional zone pushes: the spherical one is far away and
    // the third is of no kind.
    ParticleSystemParticles p = ModuleParticles(1, 0.5f);
    // About 78 units from the spherical zone's centre, far past its radius of 7. What remains is
    // the directional strength of 2 over one second.
    p.position[0] = Vector3f(50, 50, 50);
    step.state.minMaxAABB = MinMaxAABB(Vector3f(49, 49, 49), Vector3f(51, 51, 51));
    step.module.Update(step.readOnly, step.state, p, 0, 1, 1.0f);
    ExpectVectorNear(Vector3f(0, 0, 2), p.velocity[0], 1e-6f);

    // An inactive game object takes its zone out of the list, so a second snapshot on the same
    // state holds two.
    steady.GetGameObject().SetSelfActive(false);
    step.module.AllocateAndCache(step.readOnly, step.state);
    EXPECT_EQ(2, step.state.numWindZones);
}

// The system sits at world (5, 0, 0). Particle 0 at the local origin is therefore 5 from the
// zone's centre and gets 1 - 0.25 = 0.75 towards it; particle 1 at local (-5, 0, 0) lies on the
// centre.
TEST(ExternalForcesModule, ALocalSystemSeesWorldZonesInItsOwnSpace)
{
    ParticleTestObjects objects;
    MakeZone(objects, WindZone::kSpherical).SetRadius(10.0f);
    Matrix4x4f moved;
    moved.SetTranslate(Vector3f(5, 0, 0));
    WindStep step(true, moved);
    ParticleSystemParticles p = ModuleParticles(2, 0.5f);
    p.position[1] = Vector3f(-5, 0, 0); // the zone's centre
    step.Run(p, 1.0f);
    ExpectVectorNear(Vector3f(-0.75f, 0, 0), p.velocity[0], 1e-6f);
    EXPECT_EQ(Vector3f::zero, p.velocity[1]);
}

TEST(ExternalForcesModule, ZonesWithoutARadiusPullNothingAndGiveNoNaN)
{
    ParticleTestObjects objects;
    const float radii[] = {0.0f, std::numeric_limits<float>::quiet_NaN()};
    for (float radius : radii)
    {
        SCOPED_TRACE(radius);
        ParticleSystemParticles p = ModuleParticles(3, 0.5f);
        // One particle on the centre, one a hair off it and one well away, to cover both a zero
        // distance and a zero radius as divisors.
        p.position[1] = Vector3f(3e-6f, 0, 0);
        p.position[2] = Vector3f(4, 0, 0);
        // Starting from a nonzero velocity shows that it is left untouched, and a NaN would fail
        // the comparison because it equals nothing.
        for (size_t i = 0; i < 3; ++i)
            p.velocity[i] = Vector3f(1, 2, 3);
        ApplyRadialForce(p, 0, 3, Vector3f::zero, radius, 1.0f, 0.5f);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(Vector3f(1, 2, 3), p.velocity[i]);
    }
    // A negative radius keeps the full pull everywhere and stays finite.
    ParticleSystemParticles p = ModuleParticles(1, 0.5f);
    p.position[0] = Vector3f(4, 0, 0);
    // The falloff formula would give 1 - (4 / 10)² = 0.84 here; the expected gain of 1 shows that
    // no falloff is applied.
    ApplyRadialForce(p, 0, 1, Vector3f::zero, -10.0f, 1.0f, 1.0f);
    ExpectVectorNear(Vector3f(-1, 0, 0), p.velocity[0], 1e-6f);
}

// BeginUpdateAll takes the snapshot, so changes made before EndUpdateAll must not reach the
// running jobs. The first frame adds 1 * 0.02 along z; the next adds 5 * 0.02 = 0.1 along x and
// leaves z at 1.02.
TEST(ExternalForcesModule, ZonesMovedWhileTheUpdateGroupRunsActOnTheNextFrame)
{
    // Declared before the world and so destroyed after it: the workers outlast the systems whose
    // jobs they run.
    ParticleWorkerScope workers(7);
    ParticleTestWorld world;
    WindZone& zone = MakeZone(world.objects, WindZone::kDirectional);
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 8; ++i)
    {
        ParticleSystem& system = MakeWindySystem(world);
        system.Emit(200);
        systems.push_back(&system);
    }
    Transform& transform = zone.GetGameObject().GetTransform();
    ParticleSystem::BeginUpdateAll();
    // Turned to blow along +x while the jobs read the snapshot.
    transform.SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f));
    transform.SetPosition(Vector3f(3, 0, 0));
    zone.SetWindMain(5.0f);
    ParticleSystem::EndUpdateAll();
    for (ParticleSystem* system : systems)
        ExpectVectorNear(Vector3f(0, 0, 1.0f + 0.02f), system->GetParticles().velocity[199], 1e-5f);
    world.Frame();
    for (ParticleSystem* system : systems)
        ExpectVectorNear(Vector3f(5.0f * 0.02f, 0, 1.0f + 0.02f), system->GetParticles().velocity[0], 1e-5f);
}
