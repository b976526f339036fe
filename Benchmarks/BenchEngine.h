// The engine started from code for the benchmarks that run player frames
// without a data folder: runtime, classes, message identifiers, the update
// managers, the persistent manager, batch delete and the render buffers. Safe
// to call again in the same process.
#pragma once

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

inline void StartEngineCoreForBenchmarks()
{
    RuntimeInitialize();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    if (Object::ClassIDToRTTI(CLASS_GameObject) == nullptr)
    {
        RegisterAllClasses();
        Object::InitializeAllClasses();
    }
    Orvik::GameObject::InitializeMessageIdentifiers();
    // The four update managers (made once; a second call keeps them).
    Behaviour::InitializeClass();
    ManagerContextInitializeClasses();
    if (GetPersistentManagerPtr() == nullptr)
        InitPathNamePersistentManager();
    InitializeBatchDelete();
    RenderBufferManager::InitRenderBufferManager();
}
