/*
 * Defines both global slot tables and fixes the first at 31 pointers.
 */
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"

static_assert(sizeof(PlayerLookCallbacks) == 31 * sizeof(void*), "the frame loop's 31 slots");

constinit PlayerLookCallbacks gPlayerLoopCallbacks;
constinit PlayerLoopModuleStages gPlayerLoopModuleStages;
