/*
 * Ties the terrain code to engine start-up and shutdown: it registers the classes and pairs the
 * manager's creation and destruction with one scene-load callback.
 */
#include "Runtime/Terrain/TerrainModule.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainManager.h"

void RegisterModuleClasses_Terrain(ClassRegistrationContext&)
{
    RegisterClass_TerrainData();
    RegisterClass_Terrain();
    RegisterClass_Tree();
}

void InitializeModule_Terrain()
{
    GlobalCallbacks::Get().afterSceneAwake.Register(&TerrainManager::PostLoadLevelAdditiveStatic);
    SetITerrainManager(ORVIK_NEW(TerrainManager, kMemTerrain)());
}

void CleanupModule_Terrain()
{
    GlobalCallbacks::Get().afterSceneAwake.Unregister(&TerrainManager::PostLoadLevelAdditiveStatic);
    ITerrainManager* manager = GetITerrainManager();
    // Cleared before the delete, so code that asks for the interface during the destructor gets
    // null and not a half-destroyed manager.
    SetITerrainManager(nullptr);
    ORVIK_DELETE(manager, kMemTerrain);
}
