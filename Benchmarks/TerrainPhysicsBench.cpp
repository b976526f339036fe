// Rays onto a 513² terrain: 10,000 downward casts through the physics
// manager onto a terrain collider's height field, against the same rays cast
// into a Bullet collision world holding a height-field shape of the same
// heights (broad phase, narrow phase and the nearest-hit callback, as the
// manager's scene query does them).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>

#include "Benchmarks/BenchEngine.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsModuleRegistration.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Interfaces/ITerrainPhysics.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/TerrainPhysics/TerrainModule.h"

namespace
{
// Casts one batch of rays at the same ground through two collision back ends and times each whole
// batch. GroundHeight gives both sides their heights and RayStarts their rays, so the cast path is
// what differs. MakeTerrain brings up the job system, physics and the terrain modules in that
// order before it attaches a collider, while the Bullet side builds its small world from locals.
// Setup stays outside the timed loops, and a batch in which a ray misses ends the run with an
// error.
const int kSide = 513;
const int kRays = 10000;
const float kSize = 512.0f;
const float kHeight = 60.0f;

// Height as a fraction of kHeight. The waves keep it between 0.5 - 0.35 = 0.15 and 0.5 + 0.35 =
// 0.85, so the ground lies between 9 and 51 units, below the rays' start at 200.
float GroundHeight(int x, int z)
{
    return 0.5f + 0.3f * std::sin(x * 0.031f) * std::cos(z * 0.017f) + 0.05f * std::sin(x * 0.41f + z * 0.29f);
}

// The rays' start points: a spread over the terrain, high above it.
std::vector<Vector3f> RayStarts()
{
    std::vector<Vector3f> starts;
    // The remainder lies in 0 up to but not including 512, so no ray starts past the edge: ray 14
    // gets x = 527.8 - 512 = 15.8. Nothing is random, so both benchmarks cast identical rays.
    for (int i = 0; i < kRays; ++i)
        starts.push_back(Vector3f(std::fmod(i * 37.7f, kSize), 200.0f, std::fmod(i * 91.3f, kSize)));
    return starts;
}

TerrainData* MakeTerrain()
{
    StartEngineCoreForBenchmarks();
    // The exit handler is registered only for a job system made here; one that already exists is
    // left to whoever started it.
    if (!HasJobSystem())
    {
        CreateJobSystem();
        std::atexit(DestroyJobSystem);
    }
    PhysicsManager::InitializeClass();
    if (GetPhysicsManagerPtr() == nullptr)
        SetManagerPtrInContext(ManagerContext::kPhysicsManager,
                               Object::Produce(CLASS_PhysicsManager, 0, kMemBaseObject, kCreateRegistered));
    // The modules' initialisers, where the start did not run them.
    if (GetIPhysics() == nullptr)
        InitializeModule_Physics();
    if (GetITerrainManager() == nullptr)
        InitializeModule_Terrain();
    if (GetITerrainPhysics() == nullptr)
        InitializeModule_TerrainPhysics();
    // Tested before any terrain object is made, so a failed start returns null with no half-built
    // terrain in the scene.
    if (gPhysicsScene == nullptr || GetITerrainPhysics() == nullptr || GetITerrainManager() == nullptr)
        return nullptr;
    TerrainData* data = static_cast<TerrainData*>(Object::Produce(CLASS_TerrainData, 0, kMemBaseObject, kCreateRegistered));
    Heightmap& heightmap = data->GetHeightmap();
    heightmap.SetResolution(kSide);
    heightmap.SetSize(Vector3f(kSize, kHeight, kSize));
    const int w = heightmap.GetWidth(), h = heightmap.GetHeight();
    std::vector<float> values(static_cast<size_t>(w) * h);
    for (int z = 0; z < h; ++z)
        for (int x = 0; x < w; ++x)
            values[static_cast<size_t>(z) * w + x] = GroundHeight(x, z);
    heightmap.SetHeights(0, 0, w, h, values.data(), false);
    Orvik::GameObject& go = CreateGameObject("Terrain", "Transform", nullptr);
    GetITerrainPhysics()->AttachTerrainCollider(go, *data);
    return data;
}

void TerrainRaycastEngine(benchmark::State& state)
{
    // Static because the benchmark library may call this function several times to settle the
    // iteration count, and each further MakeTerrain would add another collider. A null result is
    // kept too, so later calls skip as well.
    static TerrainData* data = MakeTerrain();
    if (data == nullptr)
    {
        state.SkipWithError("the physics scene or the terrain modules did not start");
        return;
    }
    PhysicsManager& physics = GetPhysicsManager();
    const std::vector<Vector3f> starts = RayStarts();
    for (auto _ : state)
    {
        int hits = 0;
        for (const Vector3f& start : starts)
        {
            RaycastHit hit;
            // From 200, a length of 400 reaches down to -200, past the lowest possible ground at
            // 9.
            hits += physics.Raycast(Ray(start, Vector3f(0, -1, 0)), 400.0f, hit, 0xFFFFFFFFu) ? 1 : 0;
        }
        if (hits != kRays)
        {
            state.SkipWithError("a ray missed the terrain");
            return;
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(TerrainRaycastEngine)->Name("terrainphysics/terrain_raycast_10000/engine");

void TerrainRaycastBullet(benchmark::State& state)
{
    std::vector<short> heights(static_cast<size_t>(kSide) * kSide);
    short low = 32767, high = 0;
    for (int z = 0; z < kSide; ++z)
        for (int x = 0; x < kSide; ++x)
        {
            // Adding 0.5 before the floor rounds to the nearest step. The highest possible
            // fraction, 0.85, becomes 27851 and so fits a short; multiplied by scale, a raw 16383
            // stands for 30 units.
            const short raw = static_cast<short>(std::floor(GroundHeight(x, z) * 32766.0f + 0.5f));
            heights[static_cast<size_t>(z) * kSide + x] = raw;
            low = std::min(low, raw);
            high = std::max(high, raw);
        }
    const float scale = kHeight / 32766.0f;
    // Bullet keeps the pointer to the samples instead of copying them, so heights must outlive the
    // shape. Up axis 1 is y.
    btHeightfieldTerrainShape shape(kSide, kSide, heights.data(), scale, low * scale, high * scale, 1, true);
    const float cell = kSize / (kSide - 1);
    shape.setLocalScaling(btVector3(cell, 1.0f, cell));
    // Bullet centres a height field on the middle of its height range, so the object has to be
    // raised by that middle to put the ground at its true height. With low 4915 and high 27851 the
    // lift is 30 units.
    const btVector3 centre(kSize * 0.5f, (low + high) * 0.5f * scale, kSize * 0.5f);
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    btCollisionObject terrain;
    terrain.setCollisionShape(&shape);
    terrain.getWorldTransform().setOrigin(centre);
    world.addCollisionObject(&terrain);
    world.updateAabbs();
    const std::vector<Vector3f> starts = RayStarts();
    for (auto _ : state)
    {
        int hits = 0;
        for (const Vector3f& start : starts)
        {
            const btVector3 from(start.x, start.y, start.z);
            const btVector3 to = from - btVector3(0, 400.0f, 0);
            btCollisionWorld::ClosestRayResultCallback nearest(from, to);
            world.rayTest(from, to, nearest);
            hits += nearest.hasHit() ? 1 : 0;
        }
        if (hits != kRays)
        {
            state.SkipWithError("a ray missed the terrain");
            return;
        }
        benchmark::DoNotOptimize(hits);
    }
    // Locals are destroyed in reverse order, so terrain goes before world, whose destructor still
    // walks the objects it holds.
    world.removeCollisionObject(&terrain);
}
BENCHMARK(TerrainRaycastBullet)->Name("terrainphysics/terrain_raycast_10000/bullet");
} // namespace
