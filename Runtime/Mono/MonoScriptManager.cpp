#include "Runtime/Mono/MonoScriptManager.h"

MonoScript* MonoScriptManager::FindRuntimeScript(MonoClass*) const
{
    return nullptr;
}

MonoScript* MonoScriptManager::FindRuntimeScript(const std::string&) const
{
    return nullptr;
}

MonoScriptManager& GetMonoScriptManager()
{
    static MonoScriptManager s_Manager;
    return s_Manager;
}

MonoClass* ScriptingManager::ClassIDToScriptingClass(int) const
{
    return nullptr;
}

ScriptingManager& GetScriptingManager()
{
    static ScriptingManager s_Manager;
    return s_Manager;
}

dynamic_array<MonoClass*> RequiredComponentsOf(MonoClass*)
{
    return dynamic_array<MonoClass*>(kMemTempAlloc);
}

bool scripting_class_is_subclass_of(MonoClass* a, MonoClass* b)
{
    return a != nullptr && a == b;
}

const char* scripting_class_get_name(MonoClass*)
{
    return "";
}

const char* scripting_class_get_namespace(MonoClass*)
{
    return "";
}
