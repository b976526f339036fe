// Checked adding, removing and destroying of components and game objects,
// as scripts ask for them: requirements are added first, conflicts and
// illegal cases are refused with the messages scripts show. Main thread only.
#pragma once

#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class MonoScript;

// One planned addition: an engine class, or class 114 with a script class.
struct AddComponentData
{
    int classID;
    MonoClass* scriptClass;
};

// Adds the component and, before it, everything it needs. Null on failure,
// with the reason in `error` when given.
Orvik::Component* AddComponent(Orvik::GameObject& go, int classID, MonoClass* scriptClass, std::string* error);
// By class name; a leading "OrvikEngine." is cut.
Orvik::Component* AddComponent(Orvik::GameObject& go, const char* className, std::string* error);
// A null-terminated list of class names; each failure is logged and the rest added.
void AddComponents(Orvik::GameObject& go, const char* first, ...);
void AddComponentsFromVAList(Orvik::GameObject& go, const char* first, va_list list);

// Creates and attaches one component without consulting the requirement table.
Orvik::Component* AddComponentUnchecked(Orvik::GameObject& go, int classID, MonoClass* scriptClass, MonoScript* script, std::string* error);
Orvik::Component* AddComponentUnchecked(Orvik::GameObject& go, int classID, MonoScript* script, std::string* error);
Orvik::Component* AddComponentUnchecked(Orvik::GameObject& go, int classID, MonoClass* scriptClass, std::string* error);

bool CanAddComponent(Orvik::GameObject& go, int classID);
bool CanAddScript(Orvik::GameObject& go, MonoClass* scriptClass, MonoClass** disallowingType, MonoClass** existingType);
MonoClass* GetParentTypeDisallowingMultipleInclusion(MonoClass* scriptClass);
bool CheckForAbstractClass(Orvik::GameObject& go, int classID, std::string* error);
bool IsComponentSubclassOfMonoClass(Orvik::Component& component, MonoClass* type);
bool WillAddComponentChangeTransform(Orvik::GameObject& go, int classID, MonoClass* scriptClass);

bool CanRemoveComponent(Orvik::Component& component, std::string* error);
bool CanReplaceComponent(Orvik::Component& component, int replacementClassID, std::string* error);

Object* CreateScriptableObjectUnchecked(int classID, MonoScript* script, std::string* error);

// Immediate destruction as a script asks for it; refusals are logged.
void DestroyObjectHighLevel(Object* object, bool forceDestroy = false);
void DestroyGameObjectHierarchy(Orvik::GameObject& go);
void DestroyTransformComponentAndChildHierarchy(Transform& transform);
// Frees at once under the creation lock: no deactivation, no messages, no batch.
void UnloadGameObjectAndComponents(Orvik::GameObject& go);
bool UnloadGameObjectHierarchy(Orvik::GameObject& go);

// A script component's class name followed by " (Script)", else the class name.
std::string GetComponentOrScriptName(Orvik::Component& component);
