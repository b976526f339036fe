#include "Runtime/Mono/MonoScriptManager.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"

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

dynamic_array<MonoClass*> RequiredComponentsOf(MonoClass* klass)
{
    dynamic_array<MonoClass*> required(kMemTempAlloc);
    const ScriptingMethodMono method = GetCommonScriptingClasses().attributeHelperEngine_GetRequiredComponents;
    if (klass == nullptr || method.IsNull())
        return required;
    ScriptingInvocation invocation(method);
    invocation.Arguments().AddObject(scripting_class_get_object(klass));
    MonoArray* types = reinterpret_cast<MonoArray*>(invocation.Invoke());
    const int count = scripting_array_length_safe(types);
    required.reserve(count);
    for (int i = 0; i < count; ++i)
    {
        MonoObject* type = Scripting::GetScriptingArrayObjectElementNoRefImpl(types, i);
        required.push_back(type != nullptr ? scripting_class_from_systemtypeinstance(type) : nullptr);
    }
    return required;
}

dynamic_array<MonoClass*> RequiredComponentsOf(ZeruVizorozud* behaviour)
{
    return RequiredComponentsOf(behaviour != nullptr ? behaviour->GetClass() : nullptr);
}
