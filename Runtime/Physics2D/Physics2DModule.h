// The 2D physics module's entries, named by the module table of the top
// engine library, and the one 2D world: the record that holds it with its
// ground body, contact listener and contact filter, and the calls that make
// and delete it (from the 2D settings' class initialisation and clean-up).
// Main thread only.
#pragma once

#include "Runtime/Physics2D/Box2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"

struct ClassRegistrationContext;
class IPhysics2D;
class Physics2DManager;

struct Physics2DState
{
    IPhysics2D* manager = nullptr;
    b2World* world = nullptr;
    b2Body* groundBody = nullptr;
    CollisionListener2D listener;
    ContactFilter2D filter;

    // Records the installed manager, creates the world with gravity (0, -9.81),
    // installs the listener and the filter, creates the static ground body at
    // the origin and fills the frame loop's two 2D physics slots.
    void Initialize();
    // Deletes the world (with everything in it) and clears both pointers.
    void Cleanup();
};

extern Physics2DState g_Physics2DState;

Physics2DManager* GetPhysicsManager2D();
b2World* GetPhysicsWorld2D();
b2Body* GetPhysicsGroundBody2D();
void InitializePhysicsManager2D();
void CleanupPhysicsManager2D();

void RegisterModuleClasses_Physics2D(ClassRegistrationContext& context);
void RegisterModuleICalls_Physics2D();
void InitializeModule_Physics2D();
void CleanupModule_Physics2D();
