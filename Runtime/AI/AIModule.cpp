/*
 * Registers the navigation classes and hooks PostLoadLevelAdditiveStatic into the before-awake
 * callbacks.
 */
#include "Runtime/AI/AIModule.h"

#include "Runtime/AI/Internal/NavMeshSettings.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"

void RegisterModuleClasses_AI(ClassRegistrationContext&)
{
    RegisterClass_NavMeshAreas();
    RegisterClass_NavMeshData();
    RegisterClass_NavMeshObsolete();
    RegisterClass_NavMeshAgent();
    RegisterClass_NavMeshSettings();
    RegisterClass_OffMeshLink();
    RegisterClass_NavMeshObstacle();
}

void InitializeModule_AI()
{
    // The Contains test keeps a repeated initialization from entering the callback twice, which
    // would run it twice per event.
    if (!GlobalCallbacks::Get().beforeSceneAwake.Contains(PostLoadLevelAdditiveStatic))
        GlobalCallbacks::Get().beforeSceneAwake.Register(PostLoadLevelAdditiveStatic);
}

void CleanupModule_AI() {}
