// 200 fixed steps of 1,000 boxes settling on a ground box through the
// physics manager (the filter shader, the reports' comparison, the
// write-back to the transforms) against the same world stepped by Bullet
// with each body's transform read; 10,000 closest-hit rays through the
// manager against Bullet's closest-hit ray test of the same rays on the
// same world.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "Benchmarks/BenchBulletWorld.h"
#include "Benchmarks/BenchEngine.h"
#include "Benchmarks/BenchPhysicsManagers.h"
#include "External/PhysX/KitObjects.h"
#include "External/PhysX/PxScene.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/Dynamics3/Collider.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Dynamics/Dynamics3/PrimitiveColliders.h"
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const int kBoxCount = 1000;
const int kStepCount = 200;
const int kRayCount = 10000;
const float kFixedStep = 0.02f;
// The solver iterations the bodies ask of the kit's world.
const int kSolverIterations = 6;
// Bullet multiplies the two objects' frictions; the kit averages the two
// materials' 0.6: each object gets the square root.
const float kPeerFriction = 0.7745967f;

// Where box i starts: ten stacks of ten in each of ten rows, a little apart.
btVector3 BoxStart(int i)
{
    const int column = i % 10, row = (i / 10) % 10, level = i / 100;
    return btVector3(column * 1.5f - 7.0f, 0.5f + level * 1.05f, row * 1.5f - 7.0f);
}

// The kit, the job system, the message handlers, a physics manager and a
// time manager, as the player has them.
class SteppingWorld
{
    BenchPhysicsManagers m_Managers;

public:
    SteppingWorld() { m_Managers.Time().SetFixedDeltaTime(kFixedStep); }
    ~SteppingWorld() { Clear(); }
    bool Ready() const { return gPhysicsScene != nullptr; }

    void Build(bool bodies)
    {
        Orvik::GameObject& ground = CreateGameObjectWithHideFlags("ground", true, 0, "Transform", "BoxCollider", nullptr);
        ground.GetTransform().SetPosition(Vector3f(0.0f, -0.5f, 0.0f));
        ground.QueryComponent<BoxCollider>()->SetSize(Vector3f(100.0f, 1.0f, 100.0f));
        m_Objects.push_back(&ground);
        for (int i = 0; i < kBoxCount; ++i)
        {
            const btVector3 at = BoxStart(i);
            Orvik::GameObject& go = bodies
                                        ? CreateGameObjectWithHideFlags("box", false, 0, "Transform", "Rigidbody", "BoxCollider", nullptr)
                                        : CreateGameObjectWithHideFlags("box", false, 0, "Transform", "BoxCollider", nullptr);
            go.GetTransform().SetPosition(Vector3f(at.x(), at.y(), at.z()));
            go.Activate();
            m_Objects.push_back(&go);
        }
    }
    void Clear()
    {
        for (Orvik::GameObject* go : m_Objects)
            DestroyObjectHighLevel(go);
        m_Objects.clear();
    }
    PhysicsManager& Manager() { return m_Managers.Manager(); }

private:
    std::vector<Orvik::GameObject*> m_Objects;
};

void BoxesEngine(benchmark::State& state)
{
    SteppingWorld world;
    if (!world.Ready())
    {
        state.SkipWithError("the physics scene did not start");
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        world.Build(true);
        state.ResumeTiming();
        for (int step = 0; step < kStepCount; ++step)
            world.Manager().FixedUpdate();
        state.PauseTiming();
        world.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kStepCount);
}
BENCHMARK(BoxesEngine)->Name("dynamics/boxes_1000/engine")->Unit(benchmark::kMillisecond);

// The same boxes and ground in a Bullet world of the kit's settings and
// make-up (a body is a compound of its shapes, a static shape an object of
// its own), each step followed by reading every body's transform.
void BoxesBullet(benchmark::State& state)
{
    gDeactivationTime = 0.4f;
    for (auto _ : state)
    {
        state.PauseTiming();
        BenchBulletWorld peer;
        btDiscreteDynamicsWorld& world = peer.world;
        world.getSolverInfo().m_numIterations = kSolverIterations;
        btBoxShape groundShape(btVector3(50.0f, 0.5f, 50.0f));
        btCollisionObject ground;
        ground.setCollisionShape(&groundShape);
        ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0.0f, -0.5f, 0.0f)));
        ground.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        ground.setFriction(kPeerFriction);
        world.addCollisionObject(&ground);
        btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
        btVector3 inertia;
        box.calculateLocalInertia(1.0f, inertia);
        std::vector<btRigidBody*> bodies;
        std::vector<btCompoundShape*> compounds;
        for (int i = 0; i < kBoxCount; ++i)
        {
            btCompoundShape* compound = new btCompoundShape();
            compound->addChildShape(btTransform::getIdentity(), &box);
            compounds.push_back(compound);
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, compound, inertia);
            info.m_startWorldTransform.setOrigin(BoxStart(i));
            info.m_friction = kPeerFriction;
            info.m_angularDamping = 0.05f;
            info.m_linearSleepingThreshold = 0.1f;
            info.m_angularSleepingThreshold = 0.1f;
            btRigidBody* body = new btRigidBody(info);
            world.addRigidBody(body);
            bodies.push_back(body);
        }
        state.ResumeTiming();
        btScalar sink = 0.0f;
        for (int step = 0; step < kStepCount; ++step)
        {
            world.stepSimulation(kFixedStep, 0, kFixedStep);
            for (btRigidBody* body : bodies)
            {
                const btTransform& t = body->getWorldTransform();
                sink += t.getOrigin().y() + t.getRotation().w();
            }
        }
        benchmark::DoNotOptimize(sink);
        state.PauseTiming();
        for (btRigidBody* body : bodies)
        {
            world.removeRigidBody(body);
            delete body;
        }
        world.removeCollisionObject(&ground);
        for (btCompoundShape* compound : compounds)
            delete compound;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kStepCount);
}
BENCHMARK(BoxesBullet)->Name("dynamics/boxes_1000/bullet")->Unit(benchmark::kMillisecond);

// 10,000 rays down onto the static boxes and the ground from seeded points.
std::vector<Ray> DownRays()
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-9.0f, 9.0f);
    std::vector<Ray> rays;
    rays.reserve(kRayCount);
    for (int i = 0; i < kRayCount; ++i)
        rays.emplace_back(Vector3f(spread(random), 20.0f, spread(random)), Vector3f(0.0f, -1.0f, 0.0f));
    return rays;
}

void RaycastEngine(benchmark::State& state)
{
    SteppingWorld world;
    if (!world.Ready())
    {
        state.SkipWithError("the physics scene did not start");
        return;
    }
    world.Build(false);
    const std::vector<Ray> rays = DownRays();
    int hits = 0;
    for (auto _ : state)
    {
        for (const Ray& ray : rays)
        {
            RaycastHit hit;
            hits += world.Manager().Raycast(ray, 100.0f, hit, ~0u);
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kRayCount);
}
BENCHMARK(RaycastEngine)->Name("dynamics/raycast_10000/engine")->Unit(benchmark::kMillisecond);

// The same rays through Bullet's closest-hit test on the kit scene's own world.
void RaycastBullet(benchmark::State& state)
{
    SteppingWorld world;
    if (!world.Ready())
    {
        state.SkipWithError("the physics scene did not start");
        return;
    }
    world.Build(false);
    btDiscreteDynamicsWorld* library = physx::GetKitSceneWorld(*gPhysicsScene);
    const std::vector<Ray> rays = DownRays();
    int hits = 0;
    for (auto _ : state)
    {
        for (const Ray& ray : rays)
        {
            const btVector3 from(ray.GetOrigin().x, ray.GetOrigin().y, ray.GetOrigin().z);
            const btVector3 to = from + btVector3(0.0f, -100.0f, 0.0f);
            btCollisionWorld::ClosestRayResultCallback closest(from, to);
            library->rayTest(from, to, closest);
            hits += closest.hasHit();
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kRayCount);
}
BENCHMARK(RaycastBullet)->Name("dynamics/raycast_10000/bullet")->Unit(benchmark::kMillisecond);
} // namespace
