// The frame of all listed systems: the list, the two job groups, SyncJobs,
// the ray budgets, and what receivers of collision messages may do to the
// list while it is walked.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/ParticleSystem/Modules/SubModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/Transform/Transform.h"

namespace
{
Transform& TransformOf(ParticleSystem& system)
{
    return system.GetGameObject().GetTransform();
}

// Writes the budget to every quality level, so a test does not depend on which level is current.
void SetRaycastBudget(ParticleTestWorld& world, int budget)
{
    for (QualitySettings::QualitySetting& level : world.quality->GetQualitySettingsMutable())
        level.particleRaycastBudget = budget;
}

// The tests below show the three qualities: 0 gives a ray for each particle, 1 shares the budget
// every frame, and 2 lets a system cast only on some frames.
void MakeWorldCollider(ParticleSystem& system, int quality)
{
    CollisionModule& collision = system.GetCollisionModule();
    collision.SetEnabled(true);
    collision.type = CollisionModule::kCollisionWorld;
    collision.quality = quality;
}
} // namespace

TEST(ParticleFrame, AnEmptyListStillSetsNeedSyncAndEndUpdateClearsIt)
{
    ParticleTestWorld world;
    // The list is shared by the whole process, so a system left listed by another test would make
    // this one meaningless.
    ASSERT_TRUE(ParticleSystem::GetActiveEmitters().empty());
    ParticleSystem::BeginUpdateAll();
    EXPECT_TRUE(ParticleSystem::GetNeedSync());
    ParticleSystem::EndUpdateAll();
    EXPECT_FALSE(ParticleSystem::GetNeedSync());
}

TEST(ParticleFrame, ADeltaBelowTheSmallestFrameUpdatesNothingAndKeepsNeedSync)
{
    ParticleTestWorld world;
    ParticleSystem& system = world.MakePlayingSystem();
    world.SetDeltaTime(5e-5f);
    ParticleSystem::BeginUpdateAll();
    // The frame is skipped before any job is scheduled, so there is nothing to wait for, unlike
    // the empty list at a normal delta.
    EXPECT_FALSE(ParticleSystem::GetNeedSync());
    ParticleSystem::EndUpdateAll();
    EXPECT_EQ(0, system.GetUpdate2CountForTesting());
    EXPECT_EQ(0.0f, system.GetState().t);

    // Pending jobs of a normal frame stay pending across a tiny one.
    world.SetDeltaTime(0.02f);
    ParticleSystem::BeginUpdateAll();
    world.SetDeltaTime(5e-5f);
    // Three calls matter here: the normal frame schedules the job, the tiny frame must not drop or
    // replace it, and SyncJobs under the tiny delta must not finish it. The count therefore stays
    // 0 until EndUpdateAll runs with a normal delta again.
    ParticleSystem::BeginUpdateAll();
    ParticleSystem::SyncJobs();
    EXPECT_TRUE(ParticleSystem::GetNeedSync());
    EXPECT_EQ(0, system.GetUpdate2CountForTesting());
    world.SetDeltaTime(0.02f);
    ParticleSystem::EndUpdateAll();
    EXPECT_FALSE(ParticleSystem::GetNeedSync());
    EXPECT_EQ(1, system.GetUpdate2CountForTesting());
}

TEST(ParticleFrame, AdjacentInactiveSystemsLeaveInOneBeginUpdateAndTheMovedOneIsPreparedOnce)
{
    ParticleTestWorld world;
    ParticleSystem& first = world.MakePlayingSystem("first");
    ParticleSystem& inactiveA = world.MakePlayingSystem("inactive a");
    ParticleSystem& inactiveB = world.MakePlayingSystem("inactive b");
    ParticleSystem& last = world.MakePlayingSystem("last");
    last.SetSimulationSpace(1);
    // A full frame first gives each system a stored position, from which the velocity of the next
    // frame is measured.
    world.Frame();
    ASSERT_EQ(4u, ParticleSystem::GetActiveEmitters().size());
    // The list has room for 32 from its first listing.
    EXPECT_GE(ParticleSystem::GetActiveEmitters().capacity(), 32u);
    // The last entry of the list fills the gap of a removed one. Taking out the first inactive
    // system puts the last system in slot 1, and the second inactive one then leaves from the end.
    // A walk that moved on without looking at slot 1 again would miss what was moved there.
    inactiveA.GetGameObject().SetSelfActive(false);
    inactiveB.GetGameObject().SetSelfActive(false);
    // Moved by 1 in one frame of 0.02 s: prepared once, its emitter
    // velocity is 50; prepared twice, it would read 0.
    TransformOf(last).SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
    ParticleSystem::BeginUpdateAll();
    const dynamic_array<ParticleSystem*>& list = ParticleSystem::GetActiveEmitters();
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(&first, list[0]);
    EXPECT_EQ(&last, list[1]);
    // Each system stores its own place in the list, and this must follow when the system is moved.
    // -1 means not listed.
    EXPECT_EQ(1, last.GetEmittersIndex());
    EXPECT_EQ(-1, inactiveA.GetEmittersIndex());
    EXPECT_EQ(-1, inactiveB.GetEmittersIndex());
    EXPECT_NEAR(50.0f, last.GetState().emitterVelocity.x, 1e-3f);
    ParticleSystem::EndUpdateAll();
}

TEST(ParticleFrame, SyncJobsTwiceInAFrameFinishesOnce)
{
    ParticleTestWorld world;
    ParticleSystem& system = world.MakePlayingSystem();
    ParticleSystem::BeginUpdateAll();
    ParticleSystem::SyncJobs();
    // The first call finishes the frame and clears the pending state, so neither this call nor
    // EndUpdateAll may run the finishing step again.
    ParticleSystem::SyncJobs();
    EXPECT_EQ(1, system.GetUpdate2CountForTesting());
    ParticleSystem::EndUpdateAll();
    EXPECT_EQ(1, system.GetUpdate2CountForTesting());
}

TEST(ParticleFrame, ManyListedSystemsAllRunAndTheirJobListsAreFreed)
{
    // An even and an odd count split into groups of 62 and 62, then 63 and 62, so both groups are
    // long.
    for (int count : {124, 125})
    {
        SCOPED_TRACE(count);
        ParticleTestWorld world;
        std::vector<ParticleSystem*> systems;
        for (int i = 0; i < count; ++i)
        {
            systems.push_back(&world.MakePlayingSystem());
            // Every other one in the collision group.
            systems.back()->GetCollisionModule().SetEnabled(i % 2 == 0);
        }
        BaseAllocator* temp = GetMemoryManager().GetAllocator(kMemTempAlloc);
        // Taken after the systems are made, so their own allocations do not count. The number must
        // be back to this when BeginUpdateAll returns, even though jobs may still be running.
        const uint32_t before = temp->GetNumberOfAllocations();
        ParticleSystem::BeginUpdateAll();
        EXPECT_EQ(before, temp->GetNumberOfAllocations());
        ParticleSystem::EndUpdateAll();
        for (ParticleSystem* system : systems)
            EXPECT_FLOAT_EQ(0.02f, system->GetState().t);
    }
}

TEST(ParticleFrame, ASystemWithCollisionHasFinishedItsUpdateWhenBeginUpdateReturns)
{
    // With real workers the job could still be running when BeginUpdateAll returns, unless it
    // waits for the collision group.
    ParticleWorkerScope workers(7);
    ParticleTestWorld world;
    ParticleSystem& colliding = world.MakePlayingSystem();
    colliding.GetCollisionModule().SetEnabled(true);
    // A system without collision fills the other group. Its job may still be running below, so
    // nothing of it is read before EndUpdateAll.
    world.MakePlayingSystem();
    ParticleSystem::BeginUpdateAll();
    // Read before any sync: the time has already advanced, and the 0.02 s were taken as a single
    // sub-step.
    EXPECT_FLOAT_EQ(0.02f, colliding.GetState().t);
    EXPECT_EQ(1, colliding.GetLastSubStepCountForTesting());
    ParticleSystem::EndUpdateAll();
}

TEST(ParticleFrame, ARayBudgetIsSharedThenItsRemainderGoesInListOrder)
{
    ParticleTestWorld world;
    SetRaycastBudget(world, 10);
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 3; ++i)
    {
        ParticleSystem& system = world.MakePlayingSystem();
        MakeWorldCollider(system, 1);
        // Each system has more particles than its share, so the budget sets the limit and not the
        // particle count.
        system.Emit(100);
        systems.push_back(&system);
    }
    ParticleSystem::AssignRayBudgets();
    // 10 / 3 gives each system 3 rays, and the one left over goes to the first in the list.
    EXPECT_EQ(4, systems[0]->GetRayBudget());
    EXPECT_EQ(3, systems[1]->GetRayBudget());
    EXPECT_EQ(3, systems[2]->GetRayBudget());

    // At high quality every particle may cast; a budget of none shares nothing.
    MakeWorldCollider(*systems[0], 0);
    // A negative budget counts as 0. The high quality system does not draw on it and gets one ray
    // for each of its 100 particles.
    SetRaycastBudget(world, -7);
    ParticleSystem::AssignRayBudgets();
    EXPECT_EQ(100, systems[0]->GetRayBudget());
    EXPECT_EQ(0, systems[1]->GetRayBudget());
    EXPECT_EQ(0, systems[2]->GetRayBudget());
}

TEST(ParticleFrame, ALoneLowQualitySystemRayCastsOnOneFrameInFive)
{
    ParticleTestWorld world;
    ParticleSystem& system = world.MakePlayingSystem();
    MakeWorldCollider(system, 2);
    system.Emit(10);
    std::vector<int> casting;
    for (int frame = 0; frame < 15; ++frame)
    {
        // A frame here is only this assignment and the question after it; no update runs. The turn
        // comes on the fifth assignment and every fifth after that, hence 4, 9 and 14.
        ParticleSystem::AssignRayBudgets();
        if (ParticleSystem::SystemWillRayCast(system))
            casting.push_back(frame);
    }
    EXPECT_EQ((std::vector<int>{4, 9, 14}), casting);
}

TEST(ParticleFrame, AnyNumberOfWorkersGivesTheSameParticles)
{
    std::vector<std::vector<UInt8>> results;
    for (int workers : {0, 1, 7})
    {
        ParticleWorkerScope scope(workers);
        ParticleTestWorld world;
        std::vector<ParticleSystem*> systems;
        for (int i = 0; i < 6; ++i)
        {
            ParticleSystem& system = world.MakePlayingSystem();
            system.SetRandomSeed(11 + i);
            // Seeding again after the seed is set makes each run start from the same random
            // numbers. Otherwise the three runs could differ for reasons that have nothing to do
            // with the workers.
            system.GetInitialModule().ResetSeed(system.GetReadOnlyState());
            system.SetGravityModifier(0.5f * i);
            system.SetStartLifeTime(10.0f);
            // Systems 0 and 3 collide and the other four do not, so both job groups take part.
            system.GetCollisionModule().SetEnabled(i % 3 == 0);
            system.Emit(64);
            systems.push_back(&system);
        }
        for (int frame = 0; frame < 100; ++frame)
            world.Frame();
        // The raw bytes are compared, without tolerance, because even a last-bit difference would
        // mean that the result depends on how the work was divided. A differing particle count
        // shows up as a differing length.
        std::vector<UInt8> bytes;
        for (ParticleSystem* system : systems)
        {
            const ParticleSystemParticles& p = system->GetParticles();
            const UInt8* begin = reinterpret_cast<const UInt8*>(p.position.data());
            bytes.insert(bytes.end(), begin, begin + p.array_size() * sizeof(Vector3f));
            const UInt8* v = reinterpret_cast<const UInt8*>(p.velocity.data());
            bytes.insert(bytes.end(), v, v + p.array_size() * sizeof(Vector3f));
        }
        // Three empty results would also be equal and prove nothing.
        EXPECT_FALSE(bytes.empty());
        results.push_back(bytes);
    }
    EXPECT_TRUE(results[0] == results[1]);
    EXPECT_TRUE(results[0] == results[2]);
}

TEST(ParticleFrame, DeactivatingASystemWhileTheUpdateGroupRunsWaitsForIt)
{
    ParticleWorkerScope workers(7);
    ParticleTestWorld world;
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 8; ++i)
    {
        ParticleSystem& system = world.MakePlayingSystem();
        system.SetGravityModifier(1.0f);
        // With the shape off, particles start without any speed along y, so the y velocity checked
        // at the end comes from gravity alone.
        system.GetShapeModule().SetEnabled(false); // along +z from the origin
        system.Emit(500);
        systems.push_back(&system);
    }
    ParticleSystem::BeginUpdateAll();
    // The physics gravity may change while the jobs run: they read the frame's copy.
    world.physics.gravity = Vector3f(0.0f, -1.0f, 0.0f);
    // Deactivation clears the particles, so it must finish the jobs first; a job still stepping
    // the 500 particles would be working on arrays that are being emptied.
    systems[3]->GetGameObject().SetSelfActive(false);
    EXPECT_FALSE(ParticleSystem::GetNeedSync());
    EXPECT_EQ(0u, systems[3]->GetParticleCount());
    EXPECT_TRUE(systems[3]->IsStopped());
    // The wait covers the whole group and not just the deactivated system, and each system is
    // finished exactly once.
    for (ParticleSystem* system : systems)
        EXPECT_EQ(1, system->GetUpdate2CountForTesting());
    ParticleSystem::EndUpdateAll();
    // The frame's step used the gravity taken before the change.
    EXPECT_NEAR(-9.81f * 0.02f, systems[0]->GetParticles().velocity[0].y, 1e-5f);
}

TEST(ParticleFrame, ScriptsEmittingOrSimulatingWhileTheUpdateGroupRunsWaitForIt)
{
    // What a script's late update may call while the jobs of the frame
    // still run: each finishes them first (and their children's).
    struct Case
    {
        const char* what;
        // The lambdas capture nothing and so convert to plain function pointers, which lets the
        // loop below tell the child's case by comparing them.
        void (*call)(ParticleSystem& parent, ParticleSystem& child);
    };
    const Case cases[] = {
        {"Emit on a parent", [](ParticleSystem& parent, ParticleSystem&) { parent.Emit(100); }},
        {"Emit on a child", [](ParticleSystem&, ParticleSystem& child) { child.Emit(100); }},
        {"Simulate on", [](ParticleSystem& parent, ParticleSystem&) { parent.Simulate(0.1f, false); }},
        {"Simulate from the start", [](ParticleSystem& parent, ParticleSystem&) { parent.Simulate(0.5f, true); }},
    };
    for (const Case& c : cases)
    {
        ParticleWorkerScope workers(7);
        ParticleTestWorld world;
        std::vector<ParticleSystem*> parents, children;
        for (int i = 0; i < 4; ++i)
        {
            // The child is made first because the parent refers to it by instance ID. It is not
            // played by the test itself.
            ParticleSystem& child = world.MakeSystem("Child");
            child.SetEmissionRate(50.0f);
            ParticleSystem& parent = world.MakePlayingSystem("Parent");
            parent.SetEmissionRate(200.0f);
            parent.SetStartLifeTime(10.0f);
            parent.GetSubModule().SetEnabled(true);
            parent.GetSubModule().subEmitters[0] = PPtr<Object>(child.GetInstanceID());
            parent.Emit(400);
            parents.push_back(&parent);
            children.push_back(&child);
        }
        // One complete frame brings each count to 1, so 2 after the call means that the pending
        // frame was finished too.
        world.Frame();
        ParticleSystem::BeginUpdateAll();
        c.call(*parents[2], *children[2]);
        EXPECT_FALSE(ParticleSystem::GetNeedSync()) << c.what;
        // Every system's job of this frame was finished (a simulated one
        // steps again on its own).
        for (ParticleSystem* parent : parents)
            EXPECT_GE(parent->GetUpdate2CountForTesting(), 2) << c.what;
        // The first parent is not the one called on, so it must have been finished once and no
        // more.
        EXPECT_EQ(2, parents[0]->GetUpdate2CountForTesting()) << c.what;
        if (c.call == cases[1].call)
        {
            // At least 100, since the parent's sub emission may have added particles of its own.
            EXPECT_GE(children[2]->GetParticleCount(), 100u) << c.what;
        }
        ParticleSystem::EndUpdateAll();
        for (ParticleSystem* child : children)
            EXPECT_GT(child->GetParticleCount(), 0u) << c.what;
    }
}

TEST(ParticleFrame, ReceiversThatDestroySystemsDoNotDisturbTheWalk)
{
    ParticleTestWorld world;
    std::vector<ParticleSystem*> systems;
    std::vector<int> ids;
    for (int i = 0; i < 4; ++i)
    {
        ParticleSystem& system = world.MakePlayingSystem();
        system.GetCollisionModule().collisionMessages = true;
        system.Emit(1);
        systems.push_back(&system);
        // IDs are kept because two of the system pointers will dangle once the callback has run,
        // and the final check still has to name those objects.
        ids.push_back(system.GetGameObjectInstanceID());
    }
    Orvik::GameObject& wallGO = world.objects.MakeGameObject("wall");
    ParticleTestListener& wall = world.objects.AddComponent<ParticleTestListener>(wallGO, kParticleTestListenerClassID);
    // The first system's message destroys it and the third.
    bool destroyed = false;
    wall.onCollision = [&](ParticleTestListener&)
    {
        // The wall hears the surviving systems later in the same walk; without this guard the
        // callback would destroy the same two systems again through dangling pointers.
        if (destroyed)
            return;
        destroyed = true;
        ParticleTestObjects::DestroyComponent(*systems[2]);
        ParticleTestObjects::DestroyComponent(*systems[0]);
    };
    ParticleSystem::BeginUpdateAll();
    // The events are added between the sync and the end of the frame: after it no job uses the
    // particle arrays, and EndUpdateAll then sends the messages.
    ParticleSystem::SyncJobs();
    for (ParticleSystem* system : systems)
    {
        system->GetParticles().collisionEvents.AddEvent(
            ParticleCollisionEvent(Vector3f::zero, Vector3f(0, 1, 0), Vector3f::zero, 0, wallGO.GetInstanceID()));
    }
    ParticleSystem::EndUpdateAll();
    // Every surviving system's pair arrives once; the first system's first
    // message went out before it was destroyed.
    std::vector<int> toWall;
    for (const HeardCollision& heard : HeardCollisions())
    {
        // Both sides of a collision hear of it. Keeping only what the wall received leaves one
        // entry for each system, in sending order.
        if (heard.receiverGameObject == wallGO.GetInstanceID())
            toWall.push_back(heard.parameterGameObject);
    }
    // Destroying the third system leaves 0, 1, 3. Destroying the first then puts the last in its
    // place, leaving 3, 1. The walk must look at slot 0 again, so the wall hears 0, 3 and 1, and
    // the third system is never heard.
    EXPECT_EQ((std::vector<int>{ids[0], ids[3], ids[1]}), toWall);
}
