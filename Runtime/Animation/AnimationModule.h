// The animation module's entries, named by the module table of the top
// engine library (its internal calls live there too,
// RegisterModuleICalls_Animation).
#pragma once

#include "Runtime/Modules/ModuleManager.h"

// Registers Animation, AnimationClip, RuntimeAnimatorController,
// AnimatorController, Animator, Avatar, Motion and AnimatorOverrideController,
// in this order.
void RegisterModuleClasses_Animation(ClassRegistrationContext& context);
// Sets up the animation core's tables (once per process), then creates the
// module's IAnimation under kMemAnimation and publishes it.
void InitializeModule_Animation();
// The animation core's tables and former field names, once per process (the
// animator's class set-up runs it).
void InitializeAnimationCore();
// Destroys the published IAnimation and publishes null.
void CleanupModule_Animation();
