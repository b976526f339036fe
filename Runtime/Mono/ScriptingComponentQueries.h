// Component lookups by managed type for scripts: the first component or all
// of them, on one game object or in its children or parents, as wrappers.
// A managed class that mirrors an engine class matches by class ID; any other
// type (script classes, interfaces) matches the script class of each script
// component.
#pragma once

#include <string>

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

namespace Orvik
{
class GameObject;
}

struct ScriptingGetComponentsArgs
{
    Orvik::GameObject* gameObject = nullptr;
    MonoObject* type = nullptr;
    MonoObject* resultList = nullptr;
    bool recursive = false;
    bool single = false;
    bool includeInactive = false;
    // For a recursive search: 0 children, 1 parents.
    int direction = 0;
    // The result array's element class is the requested type, else Component.
    bool useSearchTypeAsArrayReturnType = false;
};

// Single: the first match's wrapper or null. Several: a new array of the
// matches' wrappers, or null when a result list is given (the list is filled
// instead). The type must not be null (the caller raises).
MonoObject* ScriptingGetComponentsOfTypeFromGameObject(const ScriptingGetComponentsArgs& args);
// The first component of the type on the game object alone, active or not.
MonoObject* ScriptingGetComponentsOfTypeFromGameObjectFastPath(Orvik::GameObject& go, MonoObject* type);
namespace Scripting
{
// The first component whose engine class or script class has that name
// (script classes also by their namespace-qualified name), or null.
MonoObject* GetScriptingWrapperOfComponentOfGameObject(Orvik::GameObject& go, const std::string& name);
} // namespace Scripting
