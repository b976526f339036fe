// 100 character controllers on a ground box, each moved once per frame for
// 200 frames through the component's Move, against Bullet's kinematic
// character controllers making the same moves in a Bullet world of the same
// ground.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include "Benchmarks/BenchBulletWorld.h"
#include "Benchmarks/BenchEngine.h"
#include "Benchmarks/BenchPhysicsManagers.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/Dynamics3/CharacterController.h"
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
// The counts, frame time, motion and start positions are common to both benchmarks. Over 200
// frames the motion adds up to 10 in x and 6 in z, so a character starting at x = 8 ends near 18,
// well inside a ground that reaches to 30.
const int kControllerCount = 100;
const int kFrameCount = 200;
const float kFrameTime = 0.02f;
// Height 2, radius 0.3, skin 0.08: standing on y = 0.
const float kStandingCentre = 1.08f;
const Vector3f kMotion(0.05f, -0.02f, 0.03f);

// Lays the characters out on a 10 x 10 grid, 2 apart. Number 37 is column 7, row 3, which gives x
// = 4 and z = -4. With a radius of 0.3 there is a gap of 1.4 between neighbours, and as all make
// the same move it stays that way.
Vector3f Start(int i)
{
    return Vector3f((i % 10) * 2.0f - 10.0f, kStandingCentre, (i / 10) * 2.0f - 10.0f);
}

class ControllerWorld
{
    // Outlives the destructor's body, so Clear still has its managers when it destroys the
    // objects.
    BenchPhysicsManagers m_Managers;

public:
    // Fixes the frame time at the value that the Bullet side passes to its controllers.
    ControllerWorld() { m_Managers.Time().SetDeltaTimeHack(kFrameTime); }
    ~ControllerWorld() { Clear(); }
    bool Ready() const { return gPhysicsScene != nullptr && gControllerManager != nullptr; }

    void Build()
    {
        // Objects are created inactive, set up, and only then activated, so they wake with their
        // final place and size. The box is 1 high and centred at y = -0.5, which puts its top at y
        // = 0.
        Orvik::GameObject& ground = CreateGameObjectWithHideFlags("ground", false, 0, "Transform", "BoxCollider", nullptr);
        ground.GetTransform().SetPosition(Vector3f(0.0f, -0.5f, 0.0f));
        ground.QueryComponent<BoxCollider>()->SetSize(Vector3f(60.0f, 1.0f, 60.0f));
        ground.Activate();
        m_Objects.push_back(&ground);
        for (int i = 0; i < kControllerCount; ++i)
        {
            Orvik::GameObject& go = CreateGameObjectWithHideFlags("character", false, 0, "Transform", nullptr);
            go.GetTransform().SetPosition(Start(i));
            CharacterController* controller = static_cast<CharacterController*>(AddComponent(go, "CharacterController", nullptr));
            controller->SetRadius(0.3f);
            go.Activate();
            // A borrowed pointer: the component belongs to its object, so this list is valid only
            // until Clear destroys the objects.
            m_Controllers.push_back(controller);
            m_Objects.push_back(&go);
        }
    }
    void Clear()
    {
        // Goes backwards, so the characters are destroyed before the ground they stand on. Both
        // lists are emptied afterwards, which makes a second call, such as the destructor's, do
        // nothing.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObjectHighLevel(*it);
        m_Objects.clear();
        m_Controllers.clear();
    }
    const std::vector<CharacterController*>& Controllers() const { return m_Controllers; }

private:
    std::vector<Orvik::GameObject*> m_Objects;
    std::vector<CharacterController*> m_Controllers;
};

void ControllersEngine(benchmark::State& state)
{
    ControllerWorld world;
    if (!world.Ready())
    {
        state.SkipWithError("the physics scene did not start");
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        // Rebuilt for each iteration, so the walk always starts from the grid instead of carrying
        // on from where the last one ended.
        world.Build();
        state.ResumeTiming();
        // All characters finish a frame before any begins the next, as they would in a running
        // game.
        for (int frame = 0; frame < kFrameCount; ++frame)
            for (CharacterController* controller : world.Controllers())
                benchmark::DoNotOptimize(controller->Move(kMotion));
        state.PauseTiming();
        // Every controller walked: none was left without its kit controller.
        for (CharacterController* controller : world.Controllers())
            if (controller->GetController() == nullptr || !controller->IsGrounded())
                state.SkipWithError("a controller did not walk");
        state.ResumeTiming();
        state.PauseTiming();
        world.Clear();
        state.ResumeTiming();
    }
    // An item is one move of one character: 20,000 of them in an iteration.
    state.SetItemsProcessed(state.iterations() * kFrameCount * kControllerCount);
}
BENCHMARK(ControllersEngine)->Name("dynamics/controllers_100/engine")->Unit(benchmark::kMillisecond);

// The same capsules as ghost objects with Bullet's kinematic controller, the
// same step height, each given the frame's motion and stepped once a frame.
void ControllersBullet(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        BenchBulletWorld peer;
        btGhostPairCallback ghostPairs;
        // Ghost objects learn of their overlaps through this callback. It has to be in place
        // before the first ghost is added, or pairs made earlier would not reach the ghost's own
        // cache.
        peer.broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
        // Bullet takes half extents, so this is the engine's 60 x 1 x 60 ground.
        btBoxShape groundShape(btVector3(30.0f, 0.5f, 30.0f));
        btCollisionObject ground;
        ground.setCollisionShape(&groundShape);
        ground.getWorldTransform().setOrigin(btVector3(0.0f, -0.5f, 0.0f));
        peer.world.addCollisionObject(&ground, btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter);
        // The height here covers only the cylinder between the caps: 1.4 + 2 * 0.3 = 2, the full
        // height of the character. All ghosts share this one shape.
        btCapsuleShape capsule(0.3f, 1.4f);
        std::vector<std::unique_ptr<btPairCachingGhostObject>> ghosts;
        std::vector<std::unique_ptr<btKinematicCharacterController>> controllers;
        for (int i = 0; i < kControllerCount; ++i)
        {
            const Vector3f at = Start(i);
            auto ghost = std::make_unique<btPairCachingGhostObject>();
            ghost->getWorldTransform().setOrigin(btVector3(at.x, at.y, at.z));
            ghost->setCollisionShape(&capsule);
            ghost->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
            // The mask leaves out the character group, so the ghosts do not pair with one another,
            // only with the ground.
            peer.world.addCollisionObject(ghost.get(), btBroadphaseProxy::CharacterFilter,
                                          btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter);
            auto controller = std::make_unique<btKinematicCharacterController>(ghost.get(), &capsule, 0.3f);
            controller->setMaxSlope(45.0f * 0.017453292f);
            // Moving the pointer leaves the ghost at its address on the heap, so the raw pointers
            // held by the world and the controller stay valid as the vector grows.
            ghosts.push_back(std::move(ghost));
            controllers.push_back(std::move(controller));
        }
        state.ResumeTiming();
        for (int frame = 0; frame < kFrameCount; ++frame)
            for (auto& controller : controllers)
            {
                // The walk direction is a displacement for each step and not a velocity, so the
                // motion goes in without being divided by the frame time.
                controller->setWalkDirection(btVector3(kMotion.x, 0.0f, kMotion.z));
                // Called directly for each controller; the world itself is not stepped, so only
                // the character work is timed.
                controller->updateAction(&peer.world, kFrameTime);
            }
        state.PauseTiming();
        // The world keeps raw pointers, so the ghosts leave it before they are freed. The
        // controllers are freed ahead of the ghosts they refer to.
        for (auto& ghost : ghosts)
            peer.world.removeCollisionObject(ghost.get());
        peer.world.removeCollisionObject(&ground);
        controllers.clear();
        ghosts.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFrameCount * kControllerCount);
}
BENCHMARK(ControllersBullet)->Name("dynamics/controllers_100/bullet")->Unit(benchmark::kMillisecond);
} // namespace
