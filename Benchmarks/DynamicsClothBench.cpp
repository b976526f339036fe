// One batch of 10,000 short segments through the batched ray casts in a
// field of 200 boxes, against 10,000 closest-hit ray tests of the same
// segments on the same Bullet world; 200 frames of a 32 x 32 cloth hanging
// from its top row with 10 solver iterations a frame through the clothing
// scene, against a Bullet soft-body patch of the same mesh and iterations.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletSoftBody/btDefaultSoftBodySolver.h>
#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include "Benchmarks/BenchPhysicsManagers.h"
#include "External/PhysX/KitObjects.h"
#include "External/PhysX/PxCloth.h"
#include "External/PhysX/PxScene.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Dynamics/Dynamics3/PrimitiveColliders.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Each engine and Bullet pair shares these sizes, so both sides do the same amount of work. A side
// of 32 gives 1,024 vertices, and the largest index, 1,023, fits the 16-bit indices the sheet is
// built with.
const int kFieldBoxes = 200;
const int kSegments = 10000;
const int kSide = 32;
const int kFrames = 200;
const int kIterations = 10;
const float kFrame = 1.0f / 60.0f;
const float kSpacing = 0.05f;

// 200 static boxes scattered over a 40 x 40 field, and the physics managers.
class BoxField
{
    // Declared ahead of the object list and torn down after the destructor's body has run, so the
    // managers still exist while the boxes are destroyed.
    BenchPhysicsManagers m_Managers;

public:
    BoxField()
    {
        // The fixed seed makes the field repeatable: both ray benchmarks construct it here, so
        // they cast against the same 200 boxes.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> spread(-20.0f, 20.0f);
        for (int i = 0; i < kFieldBoxes; ++i)
        {
            Orvik::GameObject& go = CreateGameObjectWithHideFlags("box", true, 0, "Transform", "BoxCollider", nullptr);
            go.GetTransform().SetPosition(Vector3f(spread(random), 0.5f, spread(random)));
            m_Objects.push_back(&go);
        }
    }
    ~BoxField()
    {
        for (Orvik::GameObject* go : m_Objects)
            DestroyObjectHighLevel(go);
    }
    // Must be checked before use: the benchmarks dereference both the scene and the ray cast
    // interface without testing them again.
    bool Ready() const { return gPhysicsScene != nullptr && GetRaycastInterface() != nullptr; }

private:
    std::vector<Orvik::GameObject*> m_Objects;
};

// Segments of length 1 to 2 down through the field's height, as particles
// moving over a frame would cast them.
dynamic_array<BatchedRaycast> FieldSegments()
{
    // A seed of its own, again fixed, so both benchmarks cast identical segments.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> spread(-20.0f, 20.0f), height(0.5f, 2.0f), drift(-0.5f, 0.5f);
    dynamic_array<BatchedRaycast> segments(kMemDynamicArray);
    segments.reserve(kSegments);
    for (int i = 0; i < kSegments; ++i)
    {
        // A start height of 0.5 to 2 and a drop of 1.5 make each segment pass the height of the
        // box centres, y = 0.5: one from 2.0 ends at 0.5, one from 0.5 ends at -1.0. Whether it
        // hits then depends on where it falls in x and z.
        const Vector3f start(spread(random), height(random), spread(random));
        segments.push_back(BatchedRaycast{i, start, start + Vector3f(drift(random), -1.5f, drift(random))});
    }
    return segments;
}

void BatchRaycastEngine(benchmark::State& state)
{
    BoxField field;
    if (!field.Ready())
    {
        state.SkipWithError("the physics scene did not start");
        return;
    }
    const dynamic_array<BatchedRaycast> segments = FieldSegments();
    dynamic_array<BatchedRaycastResult> results(kMemDynamicArray);
    // One slot for each segment, enough if all of them hit. The memory is sized before the timed
    // loop and left unset, since the benchmark reads the returned count and not the slots.
    results.resize_uninitialized(segments.size());
    const IRaycast& raycast = *GetRaycastInterface();
    int hits = 0;
    for (auto _ : state)
        hits += raycast.BatchIntersect(segments, results, ~0u, false);
    // The running total is handed over once after the loop, which keeps the compiler from dropping
    // the casts as unused work.
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kSegments);
}
BENCHMARK(BatchRaycastEngine)->Name("dynamics/batch_raycast_10000/engine")->Unit(benchmark::kMillisecond);

// The same segments as closest-hit ray tests on the kit scene's own world.
void BatchRaycastBullet(benchmark::State& state)
{
    BoxField field;
    if (!field.Ready())
    {
        state.SkipWithError("the physics scene did not start");
        return;
    }
    // Taken once, outside the timed loop, so that bringing the scene's world up to date with the
    // new boxes is not counted as ray test time.
    btDiscreteDynamicsWorld* library = physx::GetKitSceneWorld(*gPhysicsScene);
    const dynamic_array<BatchedRaycast> segments = FieldSegments();
    int hits = 0;
    for (auto _ : state)
    {
        for (const BatchedRaycast& segment : segments)
        {
            const btVector3 from(segment.start.x, segment.start.y, segment.start.z);
            const btVector3 to(segment.end.x, segment.end.y, segment.end.z);
            // A fresh callback for each ray, because it remembers the closest hit fraction so far.
            // Reused, a hit at 0.3 on one ray would hide a hit at 0.6 on the next.
            btCollisionWorld::ClosestRayResultCallback closest(from, to);
            library->rayTest(from, to, closest);
            hits += closest.hasHit();
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kSegments);
}
BENCHMARK(BatchRaycastBullet)->Name("dynamics/batch_raycast_10000/bullet")->Unit(benchmark::kMillisecond);

// The sheet in the XZ plane, its row 0 pinned.
void SheetParticles(std::vector<physx::PxClothParticle>& particles, std::vector<uint16_t>& indices)
{
    // Vertices go row by row, so a vertex's index is row * 32 + column. Row 2, column 3 is vertex
    // 67 at (0.15, 0, 0.10). An inverse weight of 0 means infinite mass, which is what pins row 0.
    for (int row = 0; row < kSide; ++row)
    {
        for (int column = 0; column < kSide; ++column)
            particles.emplace_back(physx::PxVec3(column * kSpacing, 0.0f, row * kSpacing), row == 0 ? 0.0f : 1.0f);
    }
    for (int row = 0; row + 1 < kSide; ++row)
    {
        for (int column = 0; column + 1 < kSide; ++column)
        {
            // The corners of one quad: a and b on this row, c and d below them on the next. The
            // first quad has 0, 1, 32, 33 and yields triangles (0, 1, 32) and (1, 33, 32), which
            // share the edge from b to c. The 31 x 31 quads give 1,922 triangles.
            const uint16_t a = static_cast<uint16_t>(row * kSide + column), b = static_cast<uint16_t>(a + 1),
                           c = static_cast<uint16_t>(a + kSide), d = static_cast<uint16_t>(c + 1);
            indices.insert(indices.end(), {a, b, c, b, d, c});
        }
    }
}

void Cloth32Engine(benchmark::State& state)
{
    BenchPhysicsManagers managers;
    if (gPhysicsSDK == nullptr)
    {
        state.SkipWithError("the kit did not start");
        return;
    }
    std::vector<physx::PxClothParticle> particles;
    std::vector<uint16_t> indices;
    SheetParticles(particles, indices);
    // The description only points into the two vectors, so they must stay alive and unresized
    // until the fabric has been created.
    physx::PxClothMeshDesc desc;
    desc.points.count = static_cast<uint32_t>(particles.size());
    desc.points.stride = sizeof(physx::PxClothParticle);
    desc.points.data = particles.data();
    // Positions and inverse weights are interleaved in one particle array. Both views therefore
    // step by a whole particle, and this one merely starts at the weight of the first.
    desc.invMasses.stride = sizeof(physx::PxClothParticle);
    desc.invMasses.data = &particles[0].invWeight;
    desc.triangles.count = static_cast<uint32_t>(indices.size() / 3);
    desc.triangles.stride = sizeof(uint16_t) * 3;
    desc.triangles.data = indices.data();
    // Has to agree with the 6-byte triangle stride above: without the flag the indices would be
    // read as 32-bit values.
    desc.flags = physx::PxMeshFlag::e16_BIT_INDICES;
    physx::PxClothFabric* fabric = physx::PxClothFabricCreate(*gPhysicsSDK, desc, physx::PxVec3(0.0f, -1.0f, 0.0f), true);
    physx::PxScene* scene = managers.Manager().GetClothingScene();
    if (fabric == nullptr || scene == nullptr)
    {
        state.SkipWithError("the cloth could not be made");
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        // A new cloth each iteration, so the 200 frames start from the same flat sheet. The fabric
        // is shared by all of them and is released only after the loop.
        physx::PxCloth* cloth = gPhysicsSDK->createCloth(physx::PxTransform(), *fabric, particles.data(), 0);
        // The frequency is in solver iterations per second: 10 / (1/60) = 600, which comes to 10
        // for each frame of 1/60 s.
        cloth->setSolverFrequency(kIterations / kFrame);
        // Zero stiffness switches the bending constraints off; the Bullet patch is not given any
        // either.
        cloth->setStretchConfig(physx::PxClothFabricPhaseType::eBENDING, physx::PxClothStretchConfig(0.0f));
        scene->addActor(*cloth);
        state.ResumeTiming();
        for (int frame = 0; frame < kFrames; ++frame)
        {
            // Results are fetched only when the wait reports true, and before the next frame
            // starts its own simulation.
            if (WaitForSimulation(*scene, s_ClothCompletionTask, kFrame))
                scene->fetchResults(true);
        }
        state.PauseTiming();
        benchmark::DoNotOptimize(cloth->getWorldBounds(1.0f));
        cloth->release();
        state.ResumeTiming();
    }
    // The cloths are gone by now, so the fabric and then the scene can go. The global is cleared
    // afterwards so that the managers, destroyed on return, do not find a released scene in it.
    fabric->release();
    scene->release();
    gClothingScene = nullptr;
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(Cloth32Engine)->Name("dynamics/cloth_32x32/engine")->Unit(benchmark::kMillisecond);

// A soft-body patch of the same 32 x 32 vertices (two triangles a quad, the
// top row fixed) in a soft-body world, stepped with the same iterations.
void Cloth32Bullet(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        // The world keeps pointers to the objects declared before it. As locals are destroyed in
        // reverse order, it goes first and they outlive it.
        btSoftBodyRigidBodyCollisionConfiguration configuration;
        btCollisionDispatcher dispatcher(&configuration);
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        btDefaultSoftBodySolver softSolver;
        btSoftRigidDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration, &softSolver);
        world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
        btSoftBodyWorldInfo& info = world.getWorldInfo();
        // Soft bodies take their gravity from this block and not from the world's own setting, so
        // it has to be set in both places.
        info.m_gravity = btVector3(0.0f, -9.81f, 0.0f);
        info.m_sparsesdf.Initialize();
        // 32 vertices have 31 gaps between them: 31 * 0.05 = 1.55, the same edge length as the
        // engine's sheet.
        const float extent = (kSide - 1) * kSpacing;
        // Corners 00, 10, 01, 11: row 0 runs along x at z = 0, as the engine's sheet.
        btSoftBody* patch =
            btSoftBodyHelpers::CreatePatch(info, btVector3(0.0f, 0.0f, 0.0f), btVector3(extent, 0.0f, 0.0f), btVector3(0.0f, 0.0f, extent),
                                           btVector3(extent, 0.0f, extent), kSide, kSide, 0, true);
        // The patch numbers its nodes with x running fastest, so nodes 0 to 31 are the row at z =
        // 0. A mass of zero fixes them in place.
        for (int column = 0; column < kSide; ++column)
            patch->setMass(column, 0.0f);
        patch->m_cfg.piterations = kIterations;
        patch->m_cfg.kDP = 0.0f;
        patch->getCollisionShape()->setMargin(0.01f);
        world.addSoftBody(patch);
        state.ResumeTiming();
        // With zero substeps allowed, Bullet advances by exactly the time given in a single step,
        // without saving up remainders between calls.
        for (int frame = 0; frame < kFrames; ++frame)
            world.stepSimulation(kFrame, 0, kFrame);
        state.PauseTiming();
        benchmark::DoNotOptimize(patch->m_nodes[kSide * kSide - 1].m_x);
        // The world holds a plain pointer to the patch, so it must be taken out before it is
        // deleted.
        world.removeSoftBody(patch);
        delete patch;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(Cloth32Bullet)->Name("dynamics/cloth_32x32/bullet")->Unit(benchmark::kMillisecond);
} // namespace
