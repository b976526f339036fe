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

dynamic_array<MonoClass*> RequiredComponentsOf(MonoClass*)
{
    return dynamic_array<MonoClass*>(kMemTempAlloc);
}
