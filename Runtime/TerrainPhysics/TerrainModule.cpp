/*
 * Publishes one TerrainPhysicsModule behind the ITerrainPhysics interface from initialisation to
 * clean-up, so that callers can put a collider on terrain through the interface alone.
 */
#include "Runtime/TerrainPhysics/TerrainModule.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/TerrainPhysics/Dynamics3/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"

void TerrainPhysicsModule::AttachTerrainCollider(Orvik::GameObject& gameObject, TerrainData& data)
{
    Orvik::Component* component = AddComponent(gameObject, "TerrainCollider", nullptr);
    // The class check guards the cast; if the component is null or of another class, the data is
    // left unset and the caller is not told.
    if (component != nullptr && component->IsDerivedFrom(154))
        static_cast<TerrainCollider*>(component)->SetTerrainData(&data);
}

void RegisterModuleClasses_TerrainPhysics(ClassRegistrationContext&)
{
    RegisterClass_TerrainCollider();
}

void SetupTerrainPhysicsModule()
{
    SetITerrainPhysics(ORVIK_NEW(TerrainPhysicsModule, kMemTerrainPhysics)());
}

void CleanupTerrainPhysicsModule()
{
    // The slot is emptied before the delete, so it never holds a freed module.
    ITerrainPhysics* module = GetITerrainPhysics();
    SetITerrainPhysics(nullptr);
    ORVIK_DELETE(module, kMemTerrainPhysics);
}

void InitializeModule_TerrainPhysics()
{
    SetupTerrainPhysicsModule();
}

void CleanupModule_TerrainPhysics()
{
    CleanupTerrainPhysicsModule();
}
