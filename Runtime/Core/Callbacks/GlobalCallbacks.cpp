/*
 * Defines the one shared set of event lists and hands out a reference to it.
 */
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"

#include <type_traits>

static_assert(std::is_trivially_default_constructible_v<GlobalCallbacks>, "the lists are zero-filled before any static initialiser runs");

constinit GlobalCallbacks gGlobalCallback{};

GlobalCallbacks& GlobalCallbacks::Get()
{
    return gGlobalCallback;
}
