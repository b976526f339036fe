// The legacy particles module's entries, named by the module table of the
// top engine library.
#pragma once

#include "Runtime/Modules/ModuleManager.h"

// Registers the animator, the ellipsoid emitter, the renderer, the world
// collider, the mesh emitter and the emitter base, in that order.
void RegisterModuleClasses_ParticlesLegacy(ClassRegistrationContext& context);
// The components' scripting calls; defined beside them in the bindings.
void RegisterModuleICalls_ParticlesLegacy();
// Fills the frame's legacy-particles slot and adds the after-load update.
void InitializeModule_ParticlesLegacy();
void CleanupModule_ParticlesLegacy();
