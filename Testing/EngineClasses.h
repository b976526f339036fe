// The engine's class registry for tests: several test files of one program
// each need it, whichever of them sets up first builds it. A test program
// registers what its libraries hold: the object model's classes by default,
// or a function that adds the classes of the libraries above it (the player
// core's tests pass RegisterAllClasses).
#pragma once

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

inline void RegisterEngineClassesOnce(void (*registerClasses)() = RegisterObjectModelClasses)
{
    if (Object::ClassIDToRTTI(CLASS_GameObject) != nullptr)
        return;
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    registerClasses();
    Object::InitializeAllClasses();
}
