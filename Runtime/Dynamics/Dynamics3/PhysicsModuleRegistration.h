// The 3D physics module's entries, named by the module table of the top
// engine library: its classes, its initialisation (the module object
// published as IPhysics) and its clean-up; its internal calls are registered
// beside their bindings (Runtime/Export). The kit itself starts with the physics manager's class initialisation.
#pragma once

struct ClassRegistrationContext;

void RegisterModuleClasses_Physics(ClassRegistrationContext& context);
void InitializeModule_Physics();
void CleanupModule_Physics();
