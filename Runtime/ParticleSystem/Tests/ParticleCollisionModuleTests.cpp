// The collision module: planes from transforms, the bounce, lifetime loss
// and kills, and world collision through a test ray-cast interface that
// answers against the ground plane y = 0 and records every batch.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/Tests/ParticleModuleTestSupport.h"
#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Segments crossing y = 0 downwards hit it with normal +y and the collider
// ID given; every batch is kept. `answer` may replace the results.
class GroundRaycast : public IRaycast
{
public:
    int BatchIntersect(const dynamic_array<BatchedRaycast>& rays, dynamic_array<BatchedRaycastResult>& results, uint32_t layerMask,
                       bool staticOnly) const override
    {
        // The lock covers both the recording and the answer, since several workers may cast at
        // once. It is not recursive, so an answer must not cast rays through this object.
        std::lock_guard<std::mutex> lock(mutex);
        batches.emplace_back(rays.begin(), rays.end());
        masks.push_back(layerMask);
        staticFlags.push_back(staticOnly);
        if (answer)
            return answer(rays, results);
        int hits = 0;
        for (size_t i = 0; i < rays.size(); ++i)
        {
            const Vector3f a = rays[i].start, b = rays[i].end;
            // A hit needs a start strictly above the ground and an end on or below it, so a ray
            // that starts at y = 0 passes through.
            if (!(a.y > 0.0f && b.y <= 0.0f) || Magnitude(b - a) <= kMinBatchRayLength)
                continue;
            // The fraction of the ray at which it meets y = 0: from 0.01 down to -0.01 it is 0.01
            // / 0.02 = 0.5. The condition above keeps the divisor positive.
            const float f = a.y / (a.y - b.y);
            BatchedRaycastResult& r = results[hits++];
            // The position in this batch, not the ray's own index, which names a particle. The two
            // differ when the batch starts at a later particle, such as 300.
            r.index = static_cast<int32_t>(i);
            r.point = a + (b - a) * f;
            r.normal = Vector3f(0, 1, 0);
            r.colliderInstanceID = collider;
            // Differs from the collider ID so that code taking one for the other is noticed.
            r.rigidBodyOrColliderInstanceID = collider + 1;
        }
        return hits;
    }

    int collider = 42;
    std::function<int(const dynamic_array<BatchedRaycast>&, dynamic_array<BatchedRaycastResult>&)> answer;
    mutable std::mutex mutex;
    mutable std::vector<std::vector<BatchedRaycast>> batches;
    mutable std::vector<uint32_t> masks;
    mutable std::vector<bool> staticFlags;
};

// Puts the previous interface back on leaving the scope, also when an ASSERT returns early. It
// must be declared after the interface it installs, so that it is destroyed first and the global
// pointer does not outlive its target.
struct RaycastScope
{
    explicit RaycastScope(IRaycast* raycast) : previous(GetRaycastInterface()) { SetRaycastInterface(raycast); }
    ~RaycastScope() { SetRaycastInterface(previous); }
    IRaycast* previous;
};

// A bare state in world or local simulation with the given local-to-world.
struct CollisionSpace
{
    explicit CollisionSpace(bool local = false, const Matrix4x4f& localToWorld = Matrix4x4f::identity)
    {
        readOnly.moveWithTransform = local;
        state.localToWorld = localToWorld;
        // Derived from the given matrix so the two stay inverse to each other; otherwise a bounce
        // found in world space would land elsewhere in local space.
        InvertMatrix4x4_General3D(localToWorld.GetPtr(), state.worldToLocal.GetPtr());
    }
    // Frees what AllocateAndCache built. The world collision tests do not call that, so FreeCache
    // has to accept a state without cached planes too.
    ~CollisionSpace() { CollisionModule::FreeCache(state); }
    ParticleSystemReadOnlyState readOnly;
    ParticleSystemState state;
};

// Particles at the positions, all with the velocity, start lifetime 1 and age 0.5.
ParticleSystemParticles Falling(const std::vector<Vector3f>& positions, const Vector3f& velocity = Vector3f(0, -1, 0))
{
    ParticleSystemParticles p = ModuleParticles(positions.size(), 0.5f);
    for (size_t i = 0; i < positions.size(); ++i)
    {
        p.position[i] = positions[i];
        p.velocity[i] = velocity;
    }
    return p;
}

// A plane's transform: its up axis is the normal.
Transform& PlaneObject(ParticleTestWorld& world, const Vector3f& position, float degreesAboutZ = 0.0f)
{
    Orvik::GameObject& go = world.objects.MakeGameObject("Plane");
    Transform& transform = world.objects.AddComponent<Transform>(go, CLASS_Transform);
    transform.Reset();
    transform.SetPosition(position);
    // The angle is converted to radians. A turn of 90 degrees about z carries the up axis from +y
    // to -x, which makes a wall facing -x.
    transform.SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), degreesAboutZ * 0.017453292f));
    return transform;
}
} // namespace

TEST(CollisionModule, TheDefaultsTouchNothing)
{
    ParticleTestWorld world;
    CollisionModule module;
    CollisionSpace space;
    module.AllocateAndCache(space.readOnly, space.state);
    EXPECT_EQ(0, space.state.numCollisionPlanes);
    // One particle just above y = 0 and one below it, both moving down: with no plane assigned,
    // neither may change.
    ParticleSystemParticles p = Falling({Vector3f(0, 0.001f, 0), Vector3f(0, -3, 0)});
    module.Update(space.readOnly, space.state, p, 0, 0.02f);
    ASSERT_EQ(2u, p.array_size());
    EXPECT_EQ(Vector3f(0, 0.001f, 0), p.position[0]);
    EXPECT_EQ(Vector3f(0, -1, 0), p.velocity[1]);
}

TEST(CollisionModule, APlaneAtTheOriginMirrorsAParticleWithinTheRadius)
{
    ParticleTestWorld world;
    CollisionModule module;
    // Slot 1 is used with slot 0 empty. The cached planes are packed, so an index into them is not
    // the slot number.
    module.planes[1] = &PlaneObject(world, Vector3f::zero);
    CollisionSpace space;
    module.AllocateAndCache(space.readOnly, space.state);
    ASSERT_EQ(1, space.state.numCollisionPlanes) << "an empty slot leaves no gap";
    // Falling at 0.005; at the radius moving along the plane; above it.
    ParticleSystemParticles p = Falling({Vector3f(0, 0.005f, 0), Vector3f(0, 0.01f, 0), Vector3f(0, 0.5f, 0)});
    // It has no speed into the plane, so touching at the radius must not change it.
    p.velocity[1] = Vector3f(2, 0, 0);
    module.Update(space.readOnly, space.state, p, 0, 0.02f);
    // The bounce mirrors about the radius, not the plane itself: with a radius of 0.01, a height
    // of 0.005 becomes 2 * 0.01 - 0.005 = 0.015.
    ExpectVectorNear(Vector3f(0, 0.015f, 0), p.position[0], 1e-6f);
    ExpectVectorNear(Vector3f(0, 1, 0), p.velocity[0], 1e-6f);
    EXPECT_EQ(Vector3f(0, 0.01f, 0), p.position[1]);
    EXPECT_EQ(Vector3f(2, 0, 0), p.velocity[1]);
    EXPECT_EQ(Vector3f(0, 0.5f, 0), p.position[2]);
    EXPECT_EQ(0.5f, p.lifetime[0]) << "no lifetime lost by default";
}

TEST(CollisionModule, TheFirstPlaneWithinTheRadiusWinsInSlotOrder)
{
    ParticleTestWorld world;
    CollisionModule module;
    module.particleRadius = 0.1f;
    // Slot 0 the ground; slot 1 a wall x = 0.05 facing -x, deeper for the particle.
    module.planes[0] = &PlaneObject(world, Vector3f::zero);
    module.planes[1] = &PlaneObject(world, Vector3f(0.05f, 0, 0), 90.0f);
    CollisionSpace space;
    module.AllocateAndCache(space.readOnly, space.state);
    ASSERT_EQ(2, space.state.numCollisionPlanes);
    ExpectVectorNear(Vector3f(-1, 0, 0), space.state.collisionPlanes[1].normal, 1e-6f);
    // The particle is 0.05 above the ground, within the radius of 0.1, and 0.45 behind the wall.
    // Were the wall handled as well, or chosen for its depth, the x speed would turn to -1.
    ParticleSystemParticles p = Falling({Vector3f(0.5f, 0.05f, 0)}, Vector3f(1, -1, 0));
    module.Update(space.readOnly, space.state, p, 0, 0.02f);
    // Bounced off the ground only.
    ExpectVectorNear(Vector3f(1, 1, 0), p.velocity[0], 1e-6f);
}

TEST(CollisionModule, LifetimeLossAndSpeedDecideKillsStrictly)
{
    ParticleTestWorld world;
    struct Case
    {
        // A collision takes energyLoss times the start lifetime of 1 from what is left and kills
        // only below 0: 0.5 - 0.5 = 0 survives, 0.5 - 1 = -0.5 does not. The kill speed is strict
        // too, so a particle stopped dead survives a kill speed of 0, while a speed of 1 dies at
        // 1.5 and lives at 0.5.
        const char* name;
        float energyLoss, minKillSpeed, lifetime, dampen;
        bool survives;
    } cases[] = {
        {"defaults", 0.0f, 0.0f, 0.5f, 0.0f, true},
        {"stopped dead, no kill speed", 0.0f, 0.0f, 0.5f, 1.0f, true},
        {"lifetime left exactly 0", 0.5f, 0.0f, 0.5f, 0.0f, true},
        {"all energy lost", 1.0f, 0.0f, 0.5f, 0.0f, false},
        {"below the kill speed", 0.0f, 1.5f, 0.5f, 0.0f, false},
        {"above the kill speed", 0.0f, 0.5f, 0.5f, 0.0f, true},
    };
    for (const Case& c : cases)
    {
        CollisionModule module;
        module.planes[0] = &PlaneObject(world, Vector3f::zero);
        module.energyLossOnCollision = c.energyLoss;
        module.minKillSpeed = c.minKillSpeed;
        module.dampen = c.dampen;
        CollisionSpace space;
        module.AllocateAndCache(space.readOnly, space.state);
        ParticleSystemParticles p = Falling({Vector3f(0, 0.005f, 0), Vector3f(0, 3, 0)});
        p.lifetime[0] = c.lifetime;
        module.Update(space.readOnly, space.state, p, 0, 0.02f);
        EXPECT_EQ(c.survives ? 2u : 1u, p.array_size()) << c.name;
        // Removal closes the gap: once particle 0 is killed, the distant one is found in slot 0. A
        // loop that removes particles must not step over the one that moved in.
        EXPECT_EQ(Vector3f(0, 3, 0), p.position[c.survives ? 1 : 0]) << c.name << ": the other particle stays";
    }
}

TEST(CollisionModule, ConsistencyClampsTheResponse)
{
    CollisionModule module;
    module.particleRadius = 0.0f;
    module.bounce = 3.0f;
    module.dampen = -1.0f;
    module.energyLossOnCollision = 2.0f;
    module.minKillSpeed = -5.0f;
    // The radius is raised to 0.01, the bounce limited to 2, and dampen and energy loss brought
    // into 0 to 1. Values assigned to the fields directly are not limited until this call.
    module.CheckConsistency();
    EXPECT_EQ(0.01f, module.particleRadius);
    EXPECT_EQ(2.0f, module.bounce);
    EXPECT_EQ(0.0f, module.dampen);
    EXPECT_EQ(1.0f, module.energyLossOnCollision);
    EXPECT_EQ(-5.0f, module.minKillSpeed) << "not clamped";
}

TEST(CollisionModule, HighQualityCastsEveryParticleWhateverTheBudget)
{
    ParticleTestWorld world;
    GroundRaycast ground;
    RaycastScope scope(&ground);
    CollisionModule module;
    module.type = CollisionModule::kCollisionWorld;
    module.collidesWith.m_Bits = 0x5u;
    CollisionSpace space;
    // Far fewer than the 1000 particles. The default quality casts them all the same and leaves
    // the unsigned budget at 0 instead of wrapping below it.
    space.state.rayBudget = 10;
    std::vector<Vector3f> positions;
    // Even particles have already crossed the ground and odd ones are well above it, so the even
    // ones are those that must bounce.
    for (int i = 0; i < 1000; ++i)
        positions.push_back(Vector3f(float(i), i % 2 == 0 ? -0.01f : 0.5f, 0));
    ParticleSystemParticles p = Falling(positions);
    module.Update(space.readOnly, space.state, p, 0, 0.02f);
    ASSERT_EQ(1u, ground.batches.size());
    ASSERT_EQ(1000u, ground.batches[0].size());
    EXPECT_EQ(0x5u, ground.masks[0]);
    EXPECT_FALSE(ground.staticFlags[0]);
    for (size_t i = 0; i < 1000; ++i)
    {
        EXPECT_EQ(int32_t(i), ground.batches[0][i].index);
        // A ray starts where the step began, at position - velocity * dt: a particle at -0.01
        // falling at 1 for 0.02 began at 0.01.
        ExpectVectorNear(positions[i] + Vector3f(0, 0.02f, 0), ground.batches[0][i].start, 1e-5f);
    }
    EXPECT_EQ(0u, space.state.rayBudget);
    // Every particle that crossed the ground bounced back above it.
    for (size_t i = 0; i < 1000; i += 2)
    {
        EXPECT_GT(p.position[i].y, 0.0f) << i;
        EXPECT_NEAR(1.0f, p.velocity[i].y, 1e-5f) << i;
    }
}

TEST(CollisionModule, MediumQualityCastsItsWindowReadsTheCacheAndMovesOn)
{
    ParticleTestWorld world;
    GroundRaycast ground;
    RaycastScope scope(&ground);
    CollisionModule module;
    module.type = CollisionModule::kCollisionWorld;
    module.quality = 1;
    CollisionSpace space;
    std::vector<Vector3f> positions;
    for (int i = 0; i < 1000; ++i)
        positions.push_back(Vector3f(0.1f, 0.5f, 0.1f)); // one voxel, all moving down
    ParticleSystemParticles p = Falling(positions);
    // The window starts at this particle and is as long as the budget, so it covers 300 to 399.
    // The other 900 particles rely on the cache.
    space.state.nextParticleToTrace = 300;
    space.state.rayBudget = 100;
    module.Update(space.readOnly, space.state, p, 0, 0.02f);
    ASSERT_EQ(1u, ground.batches.size());
    ASSERT_EQ(100u, ground.batches[0].size());
    EXPECT_TRUE(ground.staticFlags[0]) << "the cache keeps static colliders only";
    EXPECT_EQ(300, ground.batches[0].front().index);
    EXPECT_EQ(399, ground.batches[0].back().index);
    // Each ray is four voxels long from the step's start.
    EXPECT_NEAR(2.0f, Magnitude(ground.batches[0][0].end - ground.batches[0][0].start), 1e-5f);
    EXPECT_EQ(400u, space.state.nextParticleToTrace);
    EXPECT_EQ(0u, space.state.rayBudget);
    // All particles share a voxel and a direction, so the 100 hits end up in one cache entry.
    EXPECT_EQ(1u, module.planeColliderCache.Size());
    // The next pass of the frame has no budget left: only the cache.
    module.Update(space.readOnly, space.state, p, 0, 0.02f);
    // No budget means no batch at all, and the window stays at 400, where the next cast goes on.
    EXPECT_EQ(1u, ground.batches.size());
    space.state.rayBudget = 100;
    module.Update(space.readOnly, space.state, p, 0, 0.02f);
    ASSERT_EQ(2u, ground.batches.size());
    EXPECT_EQ(400, ground.batches[1].front().index);
}

TEST(CollisionModule, WorldHitsReachTheirParticlesAndBadResultsAreIgnored)
{
    ParticleTestWorld world;
    GroundRaycast ground;
    RaycastScope scope(&ground);
    CollisionModule module;
    module.type = CollisionModule::kCollisionWorld;
    CollisionSpace space;
    ParticleSystemParticles p = Falling({Vector3f(0, 0.5f, 0), Vector3f(1, -0.01f, 0), Vector3f(2, 0.5f, 0)});
    // Indices -1 and the ray count, then more results than rays: only the
    // one good result (ray 1) counts.
    ground.answer = [](const dynamic_array<BatchedRaycast>& rays, dynamic_array<BatchedRaycastResult>& results)
    {
        // The good result comes last, so a module that stopped at the first bad index would miss
        // it.
        const int32_t indices[] = {-1, static_cast<int32_t>(rays.size()), 1};
        for (size_t i = 0; i < 3; ++i)
        {
            results[i].index = indices[i];
            results[i].point = Vector3f(1, 0, 0);
            results[i].normal = Vector3f(0, 1, 0);
            results[i].colliderInstanceID = results[i].rigidBodyOrColliderInstanceID = 5;
        }
        // Far more than the three rays cast. The module has to limit the count before it walks the
        // results, or it would read past them.
        return 1000;
    };
    module.Update(space.readOnly, space.state, p, 0, 0.02f);
    ASSERT_EQ(3u, p.array_size());
    EXPECT_EQ(Vector3f(0, -1, 0), p.velocity[0]);
    EXPECT_NEAR(1.0f, p.velocity[1].y, 1e-5f);
    EXPECT_EQ(Vector3f(0, -1, 0), p.velocity[2]);
}

TEST(CollisionModule, EventsAreInWorldSpaceAndNoneComesFromColliderZero)
{
    ParticleTestWorld world;
    GroundRaycast ground;
    RaycastScope scope(&ground);
    // A local system 10 above the ground: its particles at local y -9.99.
    Matrix4x4f raised;
    // Local y -10.01 becomes world y -0.01, just through the ground, so the hit is found only if
    // the rays are moved into world space.
    raised.SetTranslate(Vector3f(0, 10, 0));
    for (int collider : {42, 0})
    {
        ground.collider = collider;
        CollisionModule module;
        module.type = CollisionModule::kCollisionWorld;
        module.collisionMessages = true;
        CollisionSpace space(true, raised);
        ParticleSystemParticles p = Falling({Vector3f(3, -10.01f, 0)});
        module.Update(space.readOnly, space.state, p, 0, 0.02f);
        ASSERT_EQ(1u, ground.batches.back().size());
        // Rays in world space.
        ExpectVectorNear(Vector3f(3, -0.01f + 0.02f, 0), ground.batches.back()[0].start, 1e-4f);
        const CollisionEvents::EventArray& events = p.collisionEvents.GetCollisionEventThreadArray();
        // With collider ID 0 the ground still answers with a hit, whose body ID is 1, but no event
        // may be stored for it.
        if (collider == 0)
        {
            EXPECT_TRUE(events.empty());
            continue;
        }
        ASSERT_EQ(1u, events.size());
        ExpectVectorNear(Vector3f(3, 1e-5f, 0), events[0].intersection, 1e-4f);
        ExpectVectorNear(Vector3f(0, 1, 0), events[0].normal, 1e-6f);
        EXPECT_EQ(42, events[0].colliderInstanceID);
        EXPECT_GT(p.position[0].y, -10.0f) << "back above the ground in local space";
    }
}

TEST(CollisionModule, AZeroVoxelSizeStoresNothingAndDoesNotCrash)
{
    ParticleTestWorld world;
    GroundRaycast ground;
    RaycastScope scope(&ground);
    // A wall every ray of some length hits; with a voxel size of 0 the
    // cached rays have none. The particle outside the window moves along +x
    // from a start whose voxel is the lowest: its lookup has the key of the
    // table's empty slots.
    ground.answer = [](const dynamic_array<BatchedRaycast>& rays, dynamic_array<BatchedRaycastResult>& results)
    {
        int hits = 0;
        for (size_t i = 0; i < rays.size(); ++i)
        {
            if (Magnitude(rays[i].end - rays[i].start) <= IRaycast::kMinBatchRayLength)
                continue;
            results[hits].index = static_cast<int32_t>(i);
            results[hits].point = rays[i].end;
            results[hits].normal = Vector3f(-1, 0, 0);
            results[hits].colliderInstanceID = results[hits].rigidBodyOrColliderInstanceID = 3;
            ++hits;
        }
        return hits;
    };
    CollisionModule module;
    module.type = CollisionModule::kCollisionWorld;
    module.quality = 1;
    module.voxelSize = 0.0f;
    CollisionSpace space;
    // Two rays for three particles: the first two are cast and the third has only the cache to go
    // by.
    space.state.rayBudget = 2;
    ParticleSystemParticles p = Falling({Vector3f(0.3f, 0.2f, 0.1f), Vector3f(5, 1, 2), Vector3f(-1, 0, 0)}, Vector3f(1, 0, 0));
    module.Update(space.readOnly, space.state, p, 0, 0.02f);
    EXPECT_EQ(0u, module.planeColliderCache.Size());
    ASSERT_EQ(3u, p.array_size());
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(Vector3f(1, 0, 0), p.velocity[i]) << i;
    // Far starts key the same slot at the ordinary size; other keys still work.
    module.voxelSize = 0.5f;
    // At a speed of 50 for 0.02 a particle moves 1 in the step, so the ordinary one starts at (0,
    // 1, 1), the point looked up below.
    ParticleSystemParticles far = Falling({Vector3f(1e10f, 1e10f, 1e10f), Vector3f(1, 1, 1)}, Vector3f(50, 0, 0));
    // The first update used up the budget and moved the window, so both are set again to have the
    // two particles cast.
    space.state.rayBudget = 2;
    space.state.nextParticleToTrace = 0;
    module.Update(space.readOnly, space.state, far, 0, 0.02f);
    EXPECT_EQ(1u, module.planeColliderCache.Size()) << "only the ordinary start";
    Plane plane;
    int collider = 0, body = 0;
    EXPECT_TRUE(module.planeColliderCache.Find(Vector3f(0, 1, 1), Vector3f(1, 0, 0), plane, collider, body, 0.5f));
    EXPECT_EQ(3, collider);
}

TEST(CollisionModule, SystemsCastTheirBatchesFromSeveralWorkersAtOnce)
{
    ParticleTestWorld world;
    GroundRaycast ground;
    RaycastScope scope(&ground);
    // Workers let the systems' updates overlap, so BatchIntersect can be entered from several
    // threads; its lock keeps the recorded batches whole.
    ParticleWorkerScope workers(7);
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 8; ++i)
    {
        ParticleSystem& system = world.MakePlayingSystem();
        // A long life and no start speed: the particles last through the ten frames to be counted,
        // and gravity alone brings them to the ground.
        system.SetStartLifeTime(10.0f);
        system.SetStartSpeed(0.0f);
        CollisionModule& collision = system.GetCollisionModule();
        collision.SetEnabled(true);
        collision.type = CollisionModule::kCollisionWorld;
        system.Emit(200);
        // The emitted positions are overwritten with one row per system, 0.1 above the ground and
        // low enough to reach it within the ten frames.
        for (size_t k = 0; k < 200; ++k)
            system.GetParticles().position[k] = Vector3f(float(k), 0.1f, float(i));
        systems.push_back(&system);
    }
    for (int frame = 0; frame < 10; ++frame)
        world.Frame();
    // Gravity pulled every particle into the ground; each bounced and stays above it.
    EXPECT_GE(ground.batches.size(), 8u);
    for (ParticleSystem* system : systems)
    {
        ASSERT_EQ(200u, system->GetParticleCount());
        for (size_t k = 0; k < 200; ++k)
            EXPECT_GE(system->GetParticles().position[k].y, 0.0f);
    }
}
