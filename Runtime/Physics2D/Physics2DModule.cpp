/*
 * Ties 2D physics to the engine: it creates and destroys the manager, owns the Box2D world through
 * g_Physics2DState, and hooks the fixed and per-frame updates into the player loop.
 * InitializeModule_Physics2D publishes the manager first, and InitializePhysicsManager2D then
 * picks it up and builds the world. Teardown goes the other way round, world before manager.
 */
#include "Runtime/Physics2D/Physics2DModule.h"

#include <cstdlib>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

Physics2DState g_Physics2DState;

namespace
{
void FixedUpdate2D()
{
    // The callbacks stay installed after Cleanup, so this test is what turns later ticks into
    // no-ops.
    if (g_Physics2DState.manager != nullptr)
        g_Physics2DState.manager->FixedUpdate();
}

void DynamicUpdate2D()
{
    if (g_Physics2DState.manager != nullptr)
        g_Physics2DState.manager->DynamicUpdate();
}

// The library's memory comes from the 2D physics label.
void* Alloc2D(int32 size)
{
    // A request of zero or less is raised to one byte, which also keeps a negative size from
    // turning into a huge size_t.
    return ORVIK_MALLOC(kMemPhysics2D, static_cast<size_t>(size > 0 ? size : 1));
}

void Free2D(void* memory)
{
    ORVIK_FREE(kMemPhysics2D, memory);
}
} // namespace

void Physics2DState::Initialize()
{
    manager = GetIPhysics2D();
    // A second call keeps the existing world and only refreshes the manager and the callbacks.
    if (world == nullptr)
    {
        // Set before the world is created, so that memory the library allocates while building it
        // is also released through Free2D.
        b2SetAllocHooks(Alloc2D, Free2D);
        b2SetMassHook(Rigidbody2D::ComputeBodyMass);
        world = new b2World(b2Vec2(0.0f, -9.81f));
        world->SetContactListener(&listener);
        world->SetContactFilter(&filter);
        // A default b2BodyDef describes a static body at the origin.
        b2BodyDef ground;
        groundBody = world->CreateBody(&ground);
    }
    gPlayerLoopCallbacks.Physics2DFixedUpdate = FixedUpdate2D;
    gPlayerLoopCallbacks.Physics2DUpdate = DynamicUpdate2D;
}

void Physics2DState::Cleanup()
{
    // Deleting the world also destroys its bodies, so groundBody only needs to be cleared.
    delete world;
    world = nullptr;
    groundBody = nullptr;
    manager = nullptr;
    // With no library object left, the library computes and allocates as stock.
    b2SetMassHook(nullptr);
    // Must follow the deletion of the world, since blocks obtained from Alloc2D have to go back
    // through Free2D.
    b2SetAllocHooks(nullptr, nullptr);
}

Physics2DManager* GetPhysicsManager2D()
{
    return static_cast<Physics2DManager*>(g_Physics2DState.manager);
}

b2World* GetPhysicsWorld2D()
{
    return g_Physics2DState.world;
}

b2Body* GetPhysicsGroundBody2D()
{
    return g_Physics2DState.groundBody;
}

void InitializePhysicsManager2D()
{
    g_Physics2DState.Initialize();
}

void CleanupPhysicsManager2D()
{
    g_Physics2DState.Cleanup();
}

// The collider classes need to be registered before InitializeModule_Physics2D runs, because the
// manager's constructor looks up the classes derived from Collider2D.
void RegisterModuleClasses_Physics2D(ClassRegistrationContext&)
{
    RegisterClass_Physics2DSettings();
    RegisterClass_Rigidbody2D();
    RegisterClass_PhysicsMaterial2D();
    RegisterClass_Collider2D();
    RegisterClass_CircleCollider2D();
    RegisterClass_PolygonCollider2D();
    RegisterClass_BoxCollider2D();
    RegisterClass_EdgeCollider2D();
    RegisterClass_Joint2D();
    RegisterClass_AnchoredJoint2D();
    RegisterClass_SpringJoint2D();
    RegisterClass_DistanceJoint2D();
    RegisterClass_HingeJoint2D();
    RegisterClass_SliderJoint2D();
    RegisterClass_WheelJoint2D();
    RegisterClass_PhysicsUpdateBehaviour2D();
    RegisterClass_ConstantForce2D();
    RegisterClass_Effector2D();
    RegisterClass_AreaEffector2D();
    RegisterClass_PointEffector2D();
    RegisterClass_PlatformEffector2D();
    RegisterClass_SurfaceEffector2D();
}

void InitializeModule_Physics2D()
{
    Physics2DManager* manager = ORVIK_NEW(Physics2DManager, kMemPhysics2D)();
    SetIPhysics2D(manager);
}

void CleanupModule_Physics2D()
{
    IPhysics2D* manager = GetIPhysics2D();
    // Unpublished before it is destroyed, so GetIPhysics2D cannot hand out a dying manager.
    // g_Physics2DState holds its own pointer, which CleanupPhysicsManager2D clears and which must
    // therefore run first.
    SetIPhysics2D(nullptr);
    if (manager != nullptr)
        ORVIK_DELETE(manager, kMemPhysics2D);
}
