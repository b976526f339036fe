// The engine's class registry for tests: several test files of one program
// each need it, whichever of them sets up first builds it.
#pragma once

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

inline void RegisterEngineClassesOnce()
{
    if (Object::ClassIDToRTTI(CLASS_GameObject) != nullptr)
        return;
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    RegisterAllClasses();
    Object::InitializeAllClasses();
}
