// What the object model asks the scripting host about scripts and managed
// classes. No script is loaded and no managed class is known until the host
// exists, so every lookup answers null or empty.
#pragma once

#include <string>

#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

class MonoScript;

#include <set>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/MonoScript.h"

class MonoScriptManager
{
public:
    // The script assets known at run time.
    std::set<PPtr<MonoScript>> m_RuntimeScripts;

    MonoScript* FindRuntimeScript(MonoClass* klass) const;
    MonoScript* FindRuntimeScript(const std::string& className) const;
};
MonoScriptManager& GetMonoScriptManager();

// The managed class bound to an engine class ID, or null (also while there
// is no scripting manager).
MonoClass* ClassIDToScriptingClassOrNull(int classID);

// The component types a script class declares it needs.
dynamic_array<MonoClass*> RequiredComponentsOf(MonoClass* klass);
