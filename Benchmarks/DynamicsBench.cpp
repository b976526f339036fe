// One step of the empty start-up scene through the wait for a simulation
// (the completion task, simulate, queued jobs run on the main thread until
// it has run, fetchResults) against Bullet stepping an empty world alone.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include "Benchmarks/BenchEngine.h"
#include "External/PhysX/PxScene.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Jobs/JobSystem.h"

namespace
{
const float kStep = 0.02f;

// The engine with its job system and the kit as the player starts them.
bool StartPhysicsForBenchmarks()
{
    StartEngineCoreForBenchmarks();
    if (!HasJobSystem())
    {
        CreateJobSystem();
        std::atexit(DestroyJobSystem);
    }
    PhysicsManager::InitializeClass();
    return gPhysicsScene != nullptr;
}

void EmptyStepEngine(benchmark::State& state)
{
    if (!StartPhysicsForBenchmarks())
    {
        state.SkipWithError("the physics scene did not start");
        return;
    }
    for (auto _ : state)
    {
        WaitForSimulation(*gPhysicsScene, s_SceneCompletionTask, kStep);
        benchmark::DoNotOptimize(gPhysicsScene->fetchResults(true));
    }
}
BENCHMARK(EmptyStepEngine)->Name("dynamics/empty_step/engine");

// The same step of the same (empty) world, called directly.
void EmptyStepBullet(benchmark::State& state)
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
    for (auto _ : state)
        benchmark::DoNotOptimize(world.stepSimulation(kStep, 0, kStep));
}
BENCHMARK(EmptyStepBullet)->Name("dynamics/empty_step/bullet");
} // namespace
