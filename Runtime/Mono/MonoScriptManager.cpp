#include "Runtime/Mono/MonoScriptManager.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"

void MonoScriptManager::RegisterRuntimeScript(MonoScript* script)
{
    m_RuntimeScripts.insert(PPtr<MonoScript>(script != nullptr ? script->GetInstanceID() : 0));
}

template <class Match> MonoScript* MonoScriptManager::FindFirst(Match match)
{
    for (Scripts::iterator i = m_RuntimeScripts.begin(); i != m_RuntimeScripts.end();)
    {
        MonoScript* script = i->GetInstanceID() != 0 ? dynamic_pptr_cast<MonoScript*>(*i) : nullptr;
        if (script == nullptr)
        {
            i = m_RuntimeScripts.erase(i);
            continue;
        }
        if (match(*script))
            return script;
        ++i;
    }
    return nullptr;
}

MonoScript* MonoScriptManager::FindRuntimeScript(MonoClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    return FindFirst([klass](MonoScript& script) { return script.GetClass() == klass; });
}

MonoScript* MonoScriptManager::FindRuntimeScript(const std::string& className)
{
    return FindFirst([&className](MonoScript& script) { return script.GetScriptClassName() == className; });
}

MonoScript* MonoScriptManager::FindRuntimeScript(const std::string& className, const std::string& nameSpace,
                                                 const std::string& assemblyName)
{
    return FindFirst(
        [&](MonoScript& script) {
            return script.GetScriptClassName() == className && script.GetNameSpace() == nameSpace &&
                   script.GetAssemblyName() == assemblyName;
        });
}

std::vector<MonoScript*> MonoScriptManager::GetAllRuntimeScripts()
{
    std::vector<MonoScript*> all;
    FindFirst(
        [&all](MonoScript& script)
        {
            all.push_back(&script);
            return false;
        });
    return all;
}

MonoScriptManager& GetMonoScriptManager()
{
    if (MonoManager* manager = GetMonoManagerPtr())
        return manager->GetMonoScriptManager();
    static MonoScriptManager s_Manager;
    return s_Manager;
}

dynamic_array<MonoClass*> RequiredComponentsOf(MonoClass*)
{
    return dynamic_array<MonoClass*>(kMemTempAlloc);
}
