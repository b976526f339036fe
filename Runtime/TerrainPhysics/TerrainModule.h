// The terrain physics module's entries, named by the module table of the top
// engine library, and the interface it publishes.
#pragma once

#include "Runtime/Interfaces/ITerrainPhysics.h"
#include "Runtime/Modules/ModuleManager.h"

class TerrainPhysicsModule : public ITerrainPhysics
{
public:
    // Adds a "TerrainCollider" to the game object and gives it the data.
    void AttachTerrainCollider(Orvik::GameObject& gameObject, TerrainData& data) override;
};

// The terrain collider class.
void RegisterModuleClasses_TerrainPhysics(ClassRegistrationContext& context);
// The collider's internal calls; defined beside them in the bindings.
void RegisterModuleICalls_TerrainPhysics();
// Makes the module's interface and publishes it.
void InitializeModule_TerrainPhysics();
// Frees the published interface and publishes null.
void CleanupModule_TerrainPhysics();
void SetupTerrainPhysicsModule();
void CleanupTerrainPhysicsModule();
