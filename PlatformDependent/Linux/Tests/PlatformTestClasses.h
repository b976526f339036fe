// The classes of the platform tests' libraries: the object model's, the
// input managers' (the screen manager and the quit signals reach them) and
// the remote-device bridge's.
#pragma once

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"

inline void RegisterPlatformTestClasses()
{
    RegisterObjectModelClasses();
    RegisterClass_TimeManager();
    RegisterClass_InputManager();
    RegisterClass_NScreenBridge();
}
