// Until the managed runtime is embedded no handle can be made: every call
// answers "no handle" and no managed object is ever kept alive here. There is
// no domain either, so no thread is ever attached.
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"

uint32_t scripting_gchandle_new(MonoObject*)
{
    return 0;
}

uint32_t scripting_gchandle_weak_new(MonoObject*)
{
    return 0;
}

void scripting_gchandle_free(uint32_t) {}

MonoObject* scripting_gchandle_get_target(uint32_t)
{
    return nullptr;
}

MonoDomain* scripting_domain_get()
{
    return nullptr;
}

MonoThread* scripting_thread_attach(MonoDomain*)
{
    return nullptr;
}

MonoThread* scripting_thread_current()
{
    return nullptr;
}

void scripting_thread_detach(MonoThread*) {}
