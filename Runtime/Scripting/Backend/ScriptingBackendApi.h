// Handles of the managed runtime that keep managed objects alive.
#pragma once

#include <cstdint>

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

// A pinned strong handle for the object; 0 when no runtime is loaded.
uint32_t scripting_gchandle_new(MonoObject* object);
// A weak handle that tracks resurrection; 0 when no runtime is loaded.
uint32_t scripting_gchandle_weak_new(MonoObject* object);
void scripting_gchandle_free(uint32_t handle);
// The handle's object, or null once a weak handle's target was collected.
MonoObject* scripting_gchandle_get_target(uint32_t handle);

// The current scripting domain; null while no runtime is loaded.
MonoDomain* scripting_domain_get();
// Attaches the calling thread to the domain (null: nothing to attach to).
MonoThread* scripting_thread_attach(MonoDomain* domain);
MonoThread* scripting_thread_current();
void scripting_thread_detach(MonoThread* thread);
