// The animator's internal calls and the controllers' and the hierarchy
// optimizer's, registered by the animation module's entry in this order:
// runtime controller, animator, utility, controller parameter (none), then
// (after the clip and avatar tables) the override controller.
#pragma once

#include <cstdint>

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

// The CRC-32 identifier of a managed string as a native name would give it:
// 0 for null and for the empty string; an all-ASCII string is hashed over the
// low byte of each unit, any other over its UTF-8 bytes.
uint32_t ScriptingStringToCRC32(MonoString* text);

void ExportRuntimeAnimatorControllerBindings();
// The 128 calls of "OrvikEngine.Animator" (with the clip info's one static
// call) in one table.
void ExportAnimatorBindings();
void ExportAnimatorUtilityBindings();
// The managed controller parameter is a plain class: nothing to register.
void ExportAnimatorControllerParameterBindings();
// The nine calls of "OrvikEngine.AnimatorOverrideController".
void ExportAnimatorOverrideControllerBindings();
