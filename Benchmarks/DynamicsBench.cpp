// One step of the empty start-up scene through the wait for a simulation
// (the completion task, simulate, queued jobs run on the main thread until
// it has run, fetchResults) against Bullet stepping an empty world alone;
// waking objects with a body and a box against Bullet making the bodies.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "Benchmarks/BenchBulletWorld.h"
#include "Benchmarks/BenchEngine.h"
#include "External/PhysX/KitObjects.h"
#include "External/PhysX/PxScene.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/Dynamics3/Collider.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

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
    BenchBulletWorld peer;
    btDiscreteDynamicsWorld& world = peer.world;
    for (auto _ : state)
        benchmark::DoNotOptimize(world.stepSimulation(kStep, 0, kStep));
}
BENCHMARK(EmptyStepBullet)->Name("dynamics/empty_step/bullet");
} // namespace

namespace
{
const int kBodyCount = 1000;

// The body and collider classes' messages, once.
void StartBodyMessages()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    Rigidbody::InitializeClass();
    Collider::InitializeClass();
    Orvik::GameObject::InitializeMessageHandlers();
    s_Started = true;
}

// Waking 1,000 inactive objects that each carry a body and a box: each body
// makes its actor in the scene, each box finds its body and attaches its
// shape with its filter words, the body's mass is recomputed from it, and
// the body joins its depth list.
void CreateBodiesEngine(benchmark::State& state)
{
    if (!StartPhysicsForBenchmarks())
    {
        state.SkipWithError("the physics scene did not start");
        return;
    }
    StartBodyMessages();
    PhysicsManager* manager = static_cast<PhysicsManager*>(Object::Produce(CLASS_PhysicsManager, 0, kMemBaseObject, kCreateRegistered));
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, manager);
    std::vector<Orvik::GameObject*> objects;
    objects.reserve(kBodyCount);
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < kBodyCount; ++i)
        {
            Orvik::GameObject& go = CreateGameObjectWithHideFlags("body", false, 0, "Transform", "Rigidbody", "BoxCollider", nullptr);
            go.GetTransform().SetPosition(Vector3f(static_cast<float>(i % 32) * 2.0f, static_cast<float>(i / 32) * 2.0f, 0.0f));
            objects.push_back(&go);
        }
        state.ResumeTiming();
        for (Orvik::GameObject* go : objects)
            go->Activate();
        // The bodies enter Bullet's world when it is next looked at: that
        // is part of their wake.
        benchmark::DoNotOptimize(physx::GetKitSceneWorld(*gPhysicsScene));
        state.PauseTiming();
        for (Orvik::GameObject* go : objects)
            DestroyObjectHighLevel(go);
        objects.clear();
        // The objects are freed on the deleting thread: that teardown is
        // over before the next wake is timed.
        while (HasBatchDeleteObjects())
            std::this_thread::yield();
        state.ResumeTiming();
    }
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
    DestroySingleObject(manager);
    state.SetItemsProcessed(state.iterations() * kBodyCount);
}
BENCHMARK(CreateBodiesEngine)->Name("dynamics/create_bodies_1000/engine")->Unit(benchmark::kMillisecond);

// The same 1,000 unit boxes as Bullet bodies with their inertia, added to a world.
void CreateBodiesBullet(benchmark::State& state)
{
    BenchBulletWorld peer;
    btDiscreteDynamicsWorld& world = peer.world;
    std::vector<btRigidBody*> bodies;
    std::vector<btCollisionShape*> shapes;
    for (auto _ : state)
    {
        for (int i = 0; i < kBodyCount; ++i)
        {
            btBoxShape* box = new btBoxShape(btVector3(0.5f, 0.5f, 0.5f));
            btVector3 inertia;
            box->calculateLocalInertia(1.0f, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, box, inertia);
            info.m_startWorldTransform.setOrigin(btVector3(static_cast<float>(i % 32) * 2.0f, static_cast<float>(i / 32) * 2.0f, 0.0f));
            btRigidBody* body = new btRigidBody(info);
            world.addRigidBody(body);
            bodies.push_back(body);
            shapes.push_back(box);
        }
        state.PauseTiming();
        for (btRigidBody* body : bodies)
        {
            world.removeRigidBody(body);
            delete body;
        }
        for (btCollisionShape* shape : shapes)
            delete shape;
        bodies.clear();
        shapes.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBodyCount);
}
BENCHMARK(CreateBodiesBullet)->Name("dynamics/create_bodies_1000/bullet")->Unit(benchmark::kMillisecond);
} // namespace
