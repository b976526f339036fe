// The terrain module's entries, named by the module table of the top engine
// library.
#pragma once

#include "Runtime/Modules/ModuleManager.h"

// TerrainData, Terrain and Tree, in that order.
void RegisterModuleClasses_Terrain(ClassRegistrationContext& context);
// Hooks the additive-load lightmap shift, makes the terrain manager and
// publishes it.
void InitializeModule_Terrain();
// Unhooks the shift, destroys the published manager and publishes null.
void CleanupModule_Terrain();
