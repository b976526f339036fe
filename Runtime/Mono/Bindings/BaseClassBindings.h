// The base-class bindings file's members that need nothing above the
// scripting host: "OrvikEngine.LayerMask", "OrvikEngine.Coroutine" and
// "OrvikEngine.ScriptableObject". The file's one table (with the system
// information, the profiler and the reproduction class, which read the
// device and the platform) is assembled above the host, where all its
// functions are visible; each list below names the members of one class once,
// as (registered name, native function) pairs in the file's order, the
// entries separated by commas.
#pragma once

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

#define ORVIK_SCRIPTING_HOST_LAYERMASK_ICALLS(X)                                                                                           \
    X("OrvikEngine.LayerMask::LayerToName", LayerMask_CUSTOM_LayerToName),                                                                 \
        X("OrvikEngine.LayerMask::NameToLayer", LayerMask_CUSTOM_NameToLayer)

#define ORVIK_SCRIPTING_HOST_COROUTINE_ICALLS(X) X("OrvikEngine.Coroutine::ReleaseCoroutine", Coroutine_CUSTOM_ReleaseCoroutine)

#define ORVIK_SCRIPTING_HOST_SCRIPTABLEOBJECT_ICALLS(X)                                                                                    \
    X("OrvikEngine.ScriptableObject::Internal_CreateScriptableObject", ScriptableObject_CUSTOM_Internal_CreateScriptableObject),           \
        X("OrvikEngine.ScriptableObject::INTERNAL_CALL_SetDirty", ScriptableObject_CUSTOM_INTERNAL_CALL_SetDirty),                         \
        X("OrvikEngine.ScriptableObject::CreateInstance", ScriptableObject_CUSTOM_CreateInstance),                                         \
        X("OrvikEngine.ScriptableObject::CreateInstanceFromType", ScriptableObject_CUSTOM_CreateInstanceFromType)

namespace ScriptingHostBaseClass
{
MonoString* LayerMask_CUSTOM_LayerToName(int layer);
int LayerMask_CUSTOM_NameToLayer(MonoString* name);
// Runs on the runtime's finalizer thread: only queues the record.
void Coroutine_CUSTOM_ReleaseCoroutine(MonoObject* self);
void ScriptableObject_CUSTOM_Internal_CreateScriptableObject(MonoObject* self);
void ScriptableObject_CUSTOM_INTERNAL_CALL_SetDirty(MonoObject* object);
MonoObject* ScriptableObject_CUSTOM_CreateInstance(MonoString* className);
MonoObject* ScriptableObject_CUSTOM_CreateInstanceFromType(MonoObject* type);
} // namespace ScriptingHostBaseClass

// Registers only these members: the entry of the host's own list, for a
// process that runs without the engine's list (the host's tests).
void ExportScriptingHostBaseClassMembers();
