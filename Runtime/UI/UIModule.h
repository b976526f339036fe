// The UI module's entries, named by the module table of the top engine
// library (its internal calls live there too, RegisterModuleICalls_UI).
#pragma once

#include "Runtime/Modules/ModuleManager.h"

// Registers CanvasRenderer, CanvasGroup and Canvas.
void RegisterModuleClasses_UI(ClassRegistrationContext& context);
// Nothing to do: the canvas manager comes and goes with the canvas class.
void InitializeModule_UI();
void CleanupModule_UI();
