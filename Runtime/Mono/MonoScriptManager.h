// What the object model asks the scripting host about scripts and managed
// classes. No script is loaded and no managed class is known until the host
// exists, so every lookup answers null or empty.
#pragma once

#include <string>

#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

class MonoScript;

class MonoScriptManager
{
public:
    MonoScript* FindRuntimeScript(MonoClass* klass) const;
    MonoScript* FindRuntimeScript(const std::string& className) const;
};
MonoScriptManager& GetMonoScriptManager();

class ScriptingManager
{
public:
    // The managed class bound to an engine class ID, or null.
    MonoClass* ClassIDToScriptingClass(int classID) const;
};
ScriptingManager& GetScriptingManager();

// The component types a script class declares it needs.
dynamic_array<MonoClass*> RequiredComponentsOf(MonoClass* klass);
// a derives from b (or is b).
bool scripting_class_is_subclass_of(MonoClass* a, MonoClass* b);
const char* scripting_class_get_name(MonoClass* klass);
const char* scripting_class_get_namespace(MonoClass* klass);
