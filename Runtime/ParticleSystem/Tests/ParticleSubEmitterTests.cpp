// Sub-emitters: the frame's data and the children it marks, birth emission
// along each parent particle's life, the emission at deaths and collisions,
// recorded commands (their estimate, capacity and order) and what a command
// starts in its child.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/ParticleSystem/Modules/SubModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/Tests/ParticleModuleTestSupport.h"
#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Indices into the sub module's array, two slots per trigger. A command does not use these
// numbers: it names a type and an index within that type, counted after the empty slots were
// squeezed out.
enum
{
    kBirth = 0,
    kBirth1 = 1,
    kCollision = 2,
    kCollision1 = 3,
    kDeath = 4,
    kDeath1 = 5,
};

// A child that emits only its one burst (count at time), world space, no
// shape, straight along its emit direction at speed 2, without gravity.
ParticleSystem& BurstChild(ParticleTestWorld& world, const char* name, int count, float time = 0.0f)
{
    // Made without being played, so a test that later finds the child playing knows that an
    // emission started it.
    ParticleSystem& child = world.MakeSystem(name);
    child.SetEmissionRate(0.0f);
    ParticleSystemEmissionData& emission = child.GetEmissionModule().GetEmissionData();
    emission.burstCount = 1;
    emission.burstTime[0] = time;
    // The count is narrowed to 16 bits, so a test can ask for at most 65535 particles per burst.
    emission.burstParticleCount[0] = static_cast<uint16_t>(count);
    child.GetShapeModule().SetEnabled(false);
    // In world space the child's positions can be compared directly with those of the parent
    // particle or the command. The test of local children turns this back on.
    child.GetReadOnlyState().moveWithTransform = false;
    child.SetStartSpeed(2.0f);
    child.SetStartLifeTime(5.0f);
    child.SetGravityModifier(0.0f);
    return child;
}

// A playing parent that emits nothing by itself, with n particles of the
// start lifetime at the origin.
ParticleSystem& Parent(ParticleTestWorld& world, int n, float lifetime)
{
    ParticleSystem& parent = world.MakePlayingSystem("Parent");
    parent.SetEmissionRate(0.0f);
    parent.SetStartLifeTime(lifetime);
    parent.SetGravityModifier(0.0f);
    // The limit is raised before Emit so that all n particles fit: 2000 for the test that fills
    // the command buffer, 1000 for the small ones.
    parent.SetMaxNumParticles(std::max(n, 1000));
    parent.Emit(n);
    // The module is enabled with no child set by this helper. Tests link theirs afterwards, so the
    // particles emitted above exist before any link does.
    parent.GetSubModule().SetEnabled(true);
    return parent;
}

// Stores the ID of the child's component, not of its game object, which the module would treat as
// an empty slot. Update0 gathers the children for a frame, so a link has to be made before it.
void Link(ParticleSystem& parent, int slot, ParticleSystem& child)
{
    parent.GetSubModule().subEmitters[slot] = PPtr<Object>(child.GetInstanceID());
}

// Update0 of the job path: the commands are recorded, not played.
void BeginRecordedUpdate(ParticleSystem& system, float dt)
{
    // The flag has to be set before Update1 kills or collides particles, because it decides
    // whether their emissions go into the command buffer or straight to the child. Update2 is left
    // to the caller: until it runs, the child has received nothing and the recorded commands can
    // be inspected.
    system.GetState().recordSubEmits = true;
    ParticleSystem::Update0(system, system.GetReadOnlyState(), system.GetState(), dt, false);
    ParticleSystem::Update1(system, system.GetParticles(), dt, false, false);
}

// Counts live and staged particles together, because an emission lands in one or the other
// depending on its mode. Tests that care only how many were emitted use this; those that check
// where they landed read the arrays themselves.
size_t AllParticles(ParticleSystem& system)
{
    return system.GetParticleCount() + system.GetStagingParticles().array_size();
}

// Compares addresses over the list of active emitters. A child that a command started has to be in
// it, while one whose game object is inactive must stay out.
bool IsListed(const ParticleSystem& system)
{
    for (ParticleSystem* listed : ParticleSystem::GetActiveEmitters())
        if (listed == &system)
            return true;
    return false;
}

// Builds a command made of burst particles only: with numContinuous, deltaTime and t at zero, the
// whole amount starts at one moment. timeAlive is the time in seconds since the command was
// recorded, which the emission then simulates to catch up.
SubEmitterEmitCommand Command(int type, int index, const Vector3f& position, const Vector3f& velocity, int amount, float timeAlive = 0.0f)
{
    SubEmitterEmitCommand command;
    command.position = position;
    command.velocity = velocity;
    command.subEmitterType = type;
    command.subEmitterIndex = index;
    command.particlesToEmit = amount;
    command.numContinuous = 0;
    command.deltaTime = 0.0f;
    command.t = 0.0f;
    command.timeAlive = timeAlive;
    return command;
}
} // namespace

// Both children sit in the second slot of their pair, so a compaction that left them there would
// fail: each has to come out at index 0 of its type.
TEST(SubEmitters, ReferencesAreCompactedPerTypeAndTheChildrenMarked)
{
    ParticleTestWorld world;
    ParticleSystem& parent = Parent(world, 1, 5.0f);
    ParticleSystem& child = world.MakeSystem("Child");
    child.SetEmissionRate(30.0f);
    child.SetStartDelay(0.25f);
    ParticleSystem& death = world.MakeSystem("Death");
    death.GetReadOnlyState().looping = false;
    Link(parent, kBirth1, child);
    Link(parent, kDeath1, death);
    // A reference to a game object counts as absent.
    parent.GetSubModule().subEmitters[kDeath] = PPtr<Object>(death.GetGameObjectInstanceID());

    // Of repeated entries only the last stays.
    ParticleSystem* list[SubModule::kNumSubEmitters] = {&child, &death, nullptr, &child, &death, &parent};
    // Entries are cleared in place, not shifted. The child at 0 gives way to the one at 3 and the
    // death system at 1 to the one at 4, while slots 3 to 5 keep their contents.
    SubModule::RemoveDuplicatePtrs(list);
    const ParticleSystem* const kept[SubModule::kNumSubEmitters] = {nullptr, nullptr, nullptr, &child, &death, &parent};
    for (int i = 0; i < SubModule::kNumSubEmitters; ++i)
        EXPECT_EQ(kept[i], list[i]) << i;

    // The getter packs the children it finds to the front, returns their number and sets the rest
    // to null, so a caller may read both entries whatever the count.
    ParticleSystem* pair[2];
    EXPECT_EQ(1, parent.GetSubModule().GetSubEmitterPtrsBirth(pair));
    EXPECT_EQ(&child, pair[0]);
    EXPECT_EQ(nullptr, pair[1]);
    EXPECT_EQ(0, parent.GetSubModule().GetSubEmitterPtrsCollision(pair));

    ParticleSystemState& state = parent.GetState();
    // Update0 is called alone because its sub-emitter data lives only until Update2. The checks
    // that follow have to read it in between.
    ParticleSystem::Update0(parent, parent.GetReadOnlyState(), state, 0.075f, false);
    ASSERT_EQ(1, state.numBirthSubEmitters);
    EXPECT_EQ(&child, state.birthSubEmitters[0].emitter);
    // The record carries the child's rate and delay, so the emission along a parent particle's
    // life can work from the record.
    EXPECT_EQ(30.0f, state.birthSubEmitters[0].emissionData.rate.scalar);
    EXPECT_EQ(0.25f, state.birthSubEmitters[0].startDelay);
    EXPECT_EQ(FLT_MAX, state.birthSubEmitters[0].lengthInSec) << "a looping child runs for the parent particle's life";
    ASSERT_EQ(1, state.numDeathSubEmitters);
    EXPECT_EQ(&death, state.deathSubEmitters[0].emitter);
    EXPECT_EQ(0, state.numCollisionSubEmitters);
    // Each parent particle needs its own fraction of a particle for each birth child, hence one
    // accumulator for the one birth child. The death child needs none, as its burst is a whole
    // number.
    EXPECT_EQ(1, parent.GetParticles().numEmitAccumulators);
    // A marked child must not run its own emission as well, which stopEmitting prevents; its
    // particles then come from the parent's.
    for (ParticleSystem* marked : {&child, &death})
    {
        EXPECT_TRUE(marked->GetState().isSubEmitter);
        EXPECT_TRUE(marked->GetState().stopEmitting);
        EXPECT_TRUE(marked->GetState().invalidateProcedural);
    }

    // Three steps of 0.025 s at 30 a second, from age 0.25 on: nothing yet.
    ParticleSystem::Update1(parent, parent.GetParticles(), 0.075f, false, false);
    // The parent particle is only 0.075 s old at the end of this frame, below the child's delay of
    // 0.25 s.
    ParticleSystem::Update2(parent, parent.GetReadOnlyState(), state, false);
    EXPECT_EQ(0u, AllParticles(child));
    EXPECT_EQ(nullptr, state.birthSubEmitters) << "the frame's data is freed";
    // Past the delay: 0.75 a step, carried in the parent particle's accumulator 0.
    parent.GetParticles().lifetime[0] -= 0.25f;
    // The age now runs from 0.325 s to 0.4 s, past the delay throughout. Three steps of 0.75 make
    // 2.25: two whole particles are emitted and 0.25 stays for the next frame.
    ParticleSystem::Update(parent, 0.075f, false, false);
    EXPECT_EQ(2u, AllParticles(child));
    EXPECT_NEAR(0.25f, parent.GetParticles().emitAccumulator[0][0], 1e-4f);
}

TEST(SubEmitters, EachDyingParticleRecordsOneCommandOfTheDeathBurst)
{
    ParticleTestWorld world;
    ParticleSystem& parent = Parent(world, 100, 0.01f);
    ParticleSystem& child = BurstChild(world, "Child", 5);
    Link(parent, kDeath, child);
    // The particles live 0.01 s and the update covers 0.02 s, so all 100 die within Update1, each
    // recording its own command.
    BeginRecordedUpdate(parent, 0.02f);
    ParticleSystemState& state = parent.GetState();
    EXPECT_EQ(0u, parent.GetParticleCount());
    ASSERT_EQ(100, state.numSubEmitterCommands);
    for (int i = 0; i < state.numSubEmitterCommands; ++i)
    {
        const SubEmitterEmitCommand& command = state.subEmitterCommands[i];
        EXPECT_EQ(kParticleSystemSubTypeDeath, command.subEmitterType);
        EXPECT_EQ(0, command.subEmitterIndex);
        EXPECT_EQ(5, command.particlesToEmit);
        EXPECT_EQ(0, command.numContinuous);
    }
    EXPECT_EQ(0u, AllParticles(child)) << "nothing reaches the child inside the job";
    // Playback turns the 100 commands of 5 into 500 particles in the child's live array, starts
    // the child and puts it on the active list. These touch data outside the parent, which is why
    // they wait until the parent's job is over.
    ParticleSystem::Update2(parent, parent.GetReadOnlyState(), state, false);
    EXPECT_EQ(500u, child.GetParticleCount());
    EXPECT_TRUE(child.IsPlaying());
    EXPECT_TRUE(IsListed(child));
    EXPECT_EQ(0, state.numSubEmitterCommands);
}

TEST(SubEmitters, ALaterBurstFiresOnlyAlongTheParentParticlesLife)
{
    ParticleTestWorld world;
    // At death and at collision the child's schedule is only [0, 1e-4).
    ParticleSystem& dying = Parent(world, 10, 0.01f);
    ParticleSystem& late = BurstChild(world, "Late", 3, 0.5f);
    Link(dying, kDeath, late);
    ParticleSystem::Update(dying, 0.02f, false, false);
    EXPECT_EQ(0u, dying.GetParticleCount());
    EXPECT_EQ(0u, AllParticles(late));

    // Along a parent particle's life, 0.5 s after its birth plus the child's 0.2 s delay.
    ParticleSystem& living = Parent(world, 1, 5.0f);
    ParticleSystem& trail = BurstChild(world, "Trail", 3, 0.5f);
    trail.SetStartDelay(0.2f);
    trail.GetReadOnlyState().looping = false;
    // With an end to its cycle the child can fire its burst once per parent particle. The loop
    // below covers 2 s, long enough for a repeated cycle to show up as more than 3 particles.
    trail.GetReadOnlyState().lengthInSec = 1.0f;
    Link(living, kBirth, trail);
    float firedAt = -1.0f;
    for (int step = 0; step < 200; ++step)
    {
        ParticleSystem::Update(living, 0.01f, false, false);
        // Only the first sighting is kept. The time is the parent particle's age, its start
        // lifetime less what remains, since the child's schedule runs on that age and not on the
        // child's own clock.
        if (firedAt < 0.0f && AllParticles(trail) > 0)
            firedAt = living.GetParticles().startLifetime[0] - living.GetParticles().lifetime[0];
    }
    // The burst is due at 0.5 + 0.2 = 0.7 s but is seen only after a whole step of 0.01 s. The
    // tolerance admits 0.70 and 0.71, so rounding at the step's edge does not matter.
    EXPECT_NEAR(0.705f, firedAt, 0.006f);
    // The trail's particles live 5 s, so none has expired in these 2 s and the count is the total
    // ever emitted.
    EXPECT_EQ(3u, AllParticles(trail)) << "once per parent particle";
}

TEST(SubEmitters, AFullCommandBufferKeepsTheCommandsRecordedFirst)
{
    ParticleTestWorld world;
    ParticleSystem& parent = Parent(world, 2000, 0.01f);
    ParticleSystem& child = BurstChild(world, "Child", 1);
    // The child's limit is well above the 2000 deaths, so only the command buffer can hold the
    // number down.
    child.SetMaxNumParticles(5000);
    Link(parent, kDeath, child);
    // A copy is needed because the kills below reorder the parent's arrays and then empty them.
    std::vector<Vector3f> positions(parent.GetParticles().position.begin(), parent.GetParticles().position.end());
    BeginRecordedUpdate(parent, 0.02f);
    ParticleSystemState& state = parent.GetState();
    ASSERT_EQ(1024, state.maxSubEmitterCommands);
    // The 2000 deaths meet a buffer of 1024 entries, so the last 976 are dropped without
    // overwriting earlier commands.
    ASSERT_EQ(1024, state.numSubEmitterCommands);
    // The kills run from slot 0, each moving the last particle into it: 0, 1999, 1998, …
    EXPECT_EQ(positions[0], state.subEmitterCommands[0].position);
    EXPECT_EQ(positions[1999], state.subEmitterCommands[1].position);
    // From the second command on, command k comes from original particle 2000 - k, here 977. A
    // change in the order of the kills would change which deaths are kept.
    EXPECT_EQ(positions[2000 - 1023], state.subEmitterCommands[1023].position);
    ParticleSystem::Update2(parent, parent.GetReadOnlyState(), state, false);
    EXPECT_EQ(1024u, child.GetParticleCount());
}

TEST(SubEmitters, TheCommandEstimateCountsParticlesAliveAndBornStepByStep)
{
    ParticleTestWorld world;
    ParticleSystem& parent = Parent(world, 10, 5.0f);
    parent.GetEmissionModule().SetEnabled(true);
    // At 128 a second a step of 0.015625 s gives exactly 2 particles, with no rounding in the
    // binary fractions, so the estimates can be compared for equality.
    parent.GetEmissionModule().GetEmissionData().rate = ModuleCurve(kMinMaxScalar, 128.0f);
    struct Case
    {
        float dt;
        bool fixed;
        uint64_t estimate;
    } cases[] = {
        // One step of 2 particles: 12 alive, + 12 summed, + 5.
        {0.015625f, false, 29},
        // Two steps of 0.015625 s, 2 each, each counted from zero: 14 + (12 + 14) + 5.
        {0.03125f, false, 45},
        // A frame shorter than the fixed step: the particles and 5.
        {0.01f, true, 15},
    };
    // One parent serves all three cases, so the estimate must leave its particles and accumulator
    // alone: every case starts from 10 alive. The first gives 12 + 12 + 5 = 29, the second 14 + 26
    // + 5 = 45. In the third no step runs, so 10 + 5 = 15 remain.
    for (const Case& c : cases)
        EXPECT_EQ(c.estimate, ParticleSystem::CalculateMaximumSubEmitterEmitCount(parent, parent.GetState(), c.dt, c.fixed)) << c.dt;
}

TEST(SubEmitters, CommandsPlayInOrderIntoTheChildrenTheyName)
{
    ParticleTestWorld world;
    // With no particles of its own the parent triggers nothing, so whatever the children hold came
    // from the commands written by hand below.
    ParticleSystem& parent = Parent(world, 0, 5.0f);
    ParticleSystem& first = BurstChild(world, "First", 1);
    ParticleSystem& second = BurstChild(world, "Second", 1);
    Link(parent, kCollision, first);
    Link(parent, kCollision1, second);
    // A child whose game object is inactive.
    ParticleSystem& asleep = BurstChild(world, "Asleep", 1);
    Link(parent, kDeath, asleep);
    asleep.GetGameObject().Deactivate(Orvik::kDeactivateNormal);

    ParticleSystemState& state = parent.GetState();
    AllocateSubEmitterCommandBuffer(state, 1, 8);
    // The x coordinate numbers the commands, so a child's positions tell which ones reached it and
    // in what order. Types and children are interleaved on purpose.
    const SubEmitterEmitCommand commands[] = {
        Command(kParticleSystemSubTypeCollision, 1, Vector3f(1, 0, 0), Vector3f(0, 0, 1), 1),
        Command(kParticleSystemSubTypeCollision, 0, Vector3f(2, 0, 0), Vector3f(0, 0, 1), 1),
        Command(kParticleSystemSubTypeCollision, 1, Vector3f(3, 0, 0), Vector3f(0, 0, 1), 2),
        Command(kParticleSystemSubTypeBirth, 0, Vector3f(4, 0, 0), Vector3f(0, 0, 1), 1), // no birth child
        Command(7, 0, Vector3f(5, 0, 0), Vector3f(0, 0, 1), 1),                           // no such type
        Command(kParticleSystemSubTypeDeath, 0, Vector3f(6, 0, 0), Vector3f(0, 0, 1), 1),
    };
    // Entries are appended the way recording does it, with the count as the next free index. The
    // buffer has to be allocated before this.
    for (const SubEmitterEmitCommand& command : commands)
        state.subEmitterCommands[state.numSubEmitterCommands++] = command;
    // Playback looks up each command's child by type and index. The birth command finds no child
    // and type 7 no list, so both are passed over and the commands after them still play.
    ParticleSystem::PlaybackSubEmitterCommandBuffer(parent, state, false);
    EXPECT_EQ(0, state.numSubEmitterCommands);
    ASSERT_EQ(3u, second.GetParticleCount());
    // Command order is kept within a child: the first particle comes from the command at x = 1,
    // the other two from the later command of 2 at x = 3.
    EXPECT_EQ(Vector3f(1, 0, 0), second.GetParticles().position[0]);
    EXPECT_EQ(Vector3f(3, 0, 0), second.GetParticles().position[1]);
    EXPECT_EQ(Vector3f(3, 0, 0), second.GetParticles().position[2]);
    ASSERT_EQ(1u, first.GetParticleCount());
    EXPECT_EQ(Vector3f(2, 0, 0), first.GetParticles().position[0]);
    EXPECT_TRUE(IsListed(first) && IsListed(second));
    EXPECT_EQ(1u, asleep.GetParticleCount()) << "an inactive child still receives particles";
    EXPECT_FALSE(IsListed(asleep));
    EXPECT_FALSE(asleep.IsPlaying());
    // Playback resets the count but keeps the memory for reuse. No Update2 follows here, so the
    // test releases the buffer itself.
    state.ClearSubEmitterCommandBuffer();
}

TEST(SubEmitters, ACommandStartsAlongTheTriggeringMotionAndCatchesUp)
{
    ParticleTestWorld world;
    ParticleSystem& worldChild = BurstChild(world, "World", 1);
    ParticleSystem& localChild = BurstChild(world, "Local", 1);
    localChild.GetReadOnlyState().moveWithTransform = true;
    Transform& transform = localChild.GetGameObject().GetTransform();
    transform.SetPosition(Vector3f(10, 0, 0));
    // A quarter turn about y and an offset of 10 make local and world values differ in position as
    // well as direction, so a missing conversion cannot pass unnoticed.
    transform.SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f));
    // A frame of zero length refreshes the matrices from the transform without advancing time.
    // Without it worldToLocal would not yet reflect the pose set above.
    ParticleSystem::Update0(localChild, localChild.GetReadOnlyState(), localChild.GetState(), 0.0f, false);
    const Matrix4x4f worldToLocal = localChild.GetState().worldToLocal;

    // Moving along x, and straight down (up then along y), and at rest.
    const Vector3f motions[] = {Vector3f(3, 0, 0), Vector3f(0, -4, 0), Vector3f::zero};
    for (const Vector3f& motion : motions)
    {
        SCOPED_TRACE(motion.y);
        const Vector3f at(1, 2, 3);
        const SubEmitterEmitCommand command = Command(kParticleSystemSubTypeDeath, 0, at, motion, 1);
        ParticleSystem::Emit(worldChild, command, kParticleSystemEmitStaging);
        ParticleSystem::Emit(localChild, command, kParticleSystemEmitLive);
        ASSERT_EQ(1u, worldChild.GetStagingParticles().array_size());
        ASSERT_EQ(1u, localChild.GetParticleCount());
        EXPECT_EQ(0u, worldChild.GetParticleCount()) << "mode 1 fills the staging buffer";
        // Only the direction of the motion is used, not its speed: (3, 0, 0) gives a velocity of
        // (2, 0, 0) and (0, -4, 0) gives (0, -2, 0), at the child's start speed of 2. A motion of
        // zero has no direction and falls back to z.
        const Vector3f direction = SqrMagnitude(motion) > 0.0f ? Normalize(motion) : Vector3f(0, 0, 1);
        ExpectVectorNear(at, worldChild.GetStagingParticles().position[0], 1e-5f);
        ExpectVectorNear(direction * 2.0f, worldChild.GetStagingParticles().velocity[0], 1e-5f);
        ExpectVectorNear(worldToLocal.MultiplyPoint3(at), localChild.GetParticles().position[0], 1e-5f);
        // A velocity is converted as a vector, which leaves out the transform's offset; the
        // position above is converted as a point, which includes it.
        ExpectVectorNear(worldToLocal.MultiplyVector3(direction * 2.0f), localChild.GetParticles().velocity[0], 1e-5f);
        // Both arrays are emptied so that the next motion is again found at index 0.
        worldChild.GetStagingParticles().array_resize(0);
        localChild.GetParticles().array_resize(0);
    }

    // Recorded 0.1 s of parent time ago: five fixed steps of 0.02 s.
    ASSERT_EQ(0.02f, world.time->GetFixedDeltaTime());
    const SubEmitterEmitCommand late = Command(kParticleSystemSubTypeDeath, 0, Vector3f::zero, Vector3f(1, 0, 0), 1, 0.1f);
    ParticleSystem::Emit(worldChild, late, kParticleSystemEmitLive);
    ASSERT_EQ(1u, worldChild.GetParticleCount());
    // The five steps take 0.1 s off the lifetime of 5 s and carry the particle 2 * 0.1 = 0.2 along
    // x, as if it had been emitted on time.
    EXPECT_NEAR(4.9f, worldChild.GetParticles().lifetime[0], 1e-5f);
    ExpectVectorNear(Vector3f(0.2f, 0, 0), worldChild.GetParticles().position[0], 1e-5f);
}

TEST(SubEmitters, ManySmallCommandsGrowTheChildByDoublingUpToItsLimit)
{
    ParticleTestWorld world;
    ParticleSystem& child = BurstChild(world, "Child", 1);
    child.SetMaxNumParticles(3000);
    int growths = 0;
    size_t capacity = child.GetParticles().position.capacity();
    for (int i = 0; i < 4000; ++i)
    {
        ParticleSystem::Emit(child, Command(kParticleSystemSubTypeDeath, 0, Vector3f::zero, Vector3f(0, 1, 0), 1), kParticleSystemEmitLive);
        // Each change of capacity stands for one reallocation, and so for one copy of the
        // particles present.
        growths += child.GetParticles().position.capacity() != capacity ? 1 : 0;
        capacity = child.GetParticles().position.capacity();
    }
    // Of 4000 commands with one particle each, the last 1000 find the child full and add nothing.
    EXPECT_EQ(3000u, child.GetParticleCount());
    EXPECT_LE(capacity, 3000u) << "never beyond the limit";
    // Going from 1 to 2048 takes 11 doublings, one more step is cut off at 3000 and one may be
    // needed to leave zero, 13 in all. Growing to the exact size each time would need about 3000.
    EXPECT_LE(growths, 14) << "a copy of every particle per command would be quadratic";
}

TEST(SubEmitters, CollisionsEmitWhereTheParticleBounced)
{
    ParticleTestWorld world;
    ParticleSystem& parent = Parent(world, 1, 5.0f);
    parent.GetReadOnlyState().moveWithTransform = false;
    ParticleSystem& child = BurstChild(world, "Sparks", 4);
    Link(parent, kCollision, child);
    Orvik::GameObject& ground = world.objects.MakeGameObject("Ground");
    Transform& plane = world.objects.AddComponent<Transform>(ground, CLASS_Transform);
    plane.Reset();
    CollisionModule& collision = parent.GetCollisionModule();
    collision.SetEnabled(true);
    collision.planes[0] = &plane;
    // The particle starts 0.005 above the plane and would fall 0.02 in this update, ending at
    // -0.015, so it has to cross the plane. The parent is in world space, so these are world
    // coordinates.
    parent.GetParticles().position[0] = Vector3f(0, 0.005f, 0);
    parent.GetParticles().velocity[0] = Vector3f(0, -1, 0);
    ParticleSystem::Update(parent, 0.02f, false, false);
    ASSERT_EQ(4u, AllParticles(child));
    const ParticleSystemParticles& sparks = child.GetStagingParticles();
    // Bounced up: the sparks leave upwards from above the plane.
    EXPECT_GT(sparks.position[0].y, 0.0f);
    // The child takes only the direction of the velocity after the bounce, straight up, and its
    // own start speed of 2. How much speed the bounce kept does not matter.
    ExpectVectorNear(Vector3f(0, 2, 0), sparks.velocity[0], 1e-5f);
}

TEST(SubEmitters, ASystemNamingItselfDoesNotFeedItsOwnNewbornsAtOnce)
{
    ParticleTestWorld world;
    // Each newborn would at once give birth to the next: a chain as long as
    // the limit, one call deeper per particle.
    ParticleSystem& system = BurstChild(world, "Self", 1);
    // The limit is set far above what the frames can produce, so that it does not hide a runaway
    // chain.
    system.SetMaxNumParticles(200000);
    system.GetSubModule().SetEnabled(true);
    Link(system, kBirth, system);
    Link(system, kDeath, system);
    // This replaces the helper's 5 s: at 0.02 s a frame a particle dies after about five frames,
    // so deaths as well as births feed the system during the 20 frames.
    system.SetStartLifeTime(0.1f);
    system.Emit(1);
    size_t previous = 1;
    for (int frame = 0; frame < 20; ++frame)
    {
        ParticleSystem::Update(system, 0.02f, false, false);
        // At most one birth and one death emission per particle and step.
        ASSERT_LE(AllParticles(system), 2 * previous + 2) << frame;
        previous = AllParticles(system);
    }
    EXPECT_GT(previous, 1u);
    // The system appends to the arrays it is reading from, so this checks that each particle still
    // has a start lifetime of its own afterwards.
    for (size_t i = 0; i < system.GetParticleCount(); ++i)
        EXPECT_GT(system.GetParticles().startLifetime[i], 0.0f);
}

TEST(SubEmitters, ParentsRecordOnWorkersAndTheirChildrenReceiveAfterTheJobs)
{
    ParticleTestWorld world;
    // With seven workers, the eight parents' jobs can overlap while they all name the same child.
    // Recording keeps them from writing to it concurrently.
    ParticleWorkerScope workers(7);
    world.SetDeltaTime(0.02f);
    ParticleSystem& child = BurstChild(world, "Shared", 2);
    child.SetMaxNumParticles(10000);
    for (int i = 0; i < 8; ++i)
    {
        // Lifetimes run from 0.05 s to 0.19 s, so the parents' deaths fall in different frames.
        // The 12 frames cover 0.24 s and outlast the longest.
        ParticleSystem& parent = Parent(world, 50, 0.05f + 0.02f * static_cast<float>(i));
        Link(parent, kDeath, child);
    }
    size_t received = 0;
    for (int frame = 0; frame < 12; ++frame)
    {
        world.Frame();
        received = child.GetParticleCount();
    }
    // The child's particles live 5 s and its limit is 10000, so none is lost to age or lack of
    // room: one missing or doubled command changes the total of 800.
    EXPECT_EQ(8u * 50u * 2u, received);
}
