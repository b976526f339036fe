// The script assets the scripting manager knows at run time (its stored
// "m_Scripts"), and what the object model asks the scripting host about
// managed classes.
#pragma once

#include <set>
#include <string>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

class MonoScript;
class ZeruVizorozud;

class MonoScriptManager
{
public:
    typedef std::set<PPtr<MonoScript>> Scripts;
    // The script assets known at run time, ordered by instance ID. Main
    // thread only.
    Scripts m_RuntimeScripts;

    void RegisterRuntimeScript(MonoScript* script);
    // Each search walks the set in order and drops the references whose asset
    // can no longer be obtained.
    MonoScript* FindRuntimeScript(MonoClass* klass);
    MonoScript* FindRuntimeScript(const std::string& className);
    MonoScript* FindRuntimeScript(const std::string& className, const std::string& nameSpace, const std::string& assemblyName);
    std::vector<MonoScript*> GetAllRuntimeScripts();

private:
    template <class Match> MonoScript* FindFirst(Match match);
};
// The scripting manager's set, or a process-wide one while there is no
// scripting manager.
MonoScriptManager& GetMonoScriptManager();

// The managed class bound to an engine class ID, or null (also while there
// is no scripting manager).
MonoClass* ClassIDToScriptingClassOrNull(int classID);

// The component types a script class declares it needs (the engine
// assembly's helper answers), in its order; an entry is null for a type the
// runtime has no class of. Empty for a null class, without a scripting
// manager, and when the helper throws (logged).
dynamic_array<MonoClass*> RequiredComponentsOf(MonoClass* klass);
dynamic_array<MonoClass*> RequiredComponentsOf(ZeruVizorozud* behaviour);
