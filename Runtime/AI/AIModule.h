// The navigation module's entries, named by the module table of the top
// engine library; its internal calls are registered beside their bindings
// (RegisterModuleICalls_AI, Runtime/Export).
#pragma once

#include "Runtime/Modules/ModuleManager.h"

// NavMeshAreas, NavMeshData, NavMeshObsolete, NavMeshAgent, NavMeshSettings,
// OffMeshLink and NavMeshObstacle, in this order.
void RegisterModuleClasses_AI(ClassRegistrationContext& context);
void RegisterModuleICalls_AI();
// Puts PostLoadLevelAdditiveStatic into the first free slot of the
// before-awake list of additive loads.
void InitializeModule_AI();
// Nothing: the navigation manager goes with the NavMeshSettings class.
void CleanupModule_AI();
