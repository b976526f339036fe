// What scripts and the engine share about objects: the managed wrapper of an
// engine object, and messages sent to script components by method name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class Object;
namespace Orvik
{
class GameObject;
}

namespace Scripting
{
// The object's wrapper, made on first use (null for null, and for a script
// component, whose wrapper is its script instance); linked under the
// object-creation lock, so that two threads never link two wrappers.
MonoObject* ScriptingWrapperFor(Object* object);
// Links the managed object to the engine object unless it has a wrapper
// already; returns the wrapper in use.
MonoObject* ConnectScriptingWrapperToObject(MonoObject* wrapper, Object* object);

// Native objects that are not engine objects (an animation state) are seen by
// scripts through a managed object of the class whose first field is the
// native pointer: made on first use and kept alive by the strong handle the
// native object stores, the same one afterwards; null for null (or a missing
// class). When the native object goes away it releases the handle: the
// managed object's pointer is cleared first, so later calls raise instead of
// reading freed memory.
MonoObject* TrackedReferenceBaseToScriptingObjectImpl(void* native, uint32_t& handle, MonoClass* klass);
void ReleaseTrackedReference(uint32_t& handle);

// Calls the method of that name on every script component of the game
// object that has one (one optional argument, converted to the parameter);
// true when some component received it.
bool SendScriptingMessage(Orvik::GameObject& go, const char* name, MonoObject* argument);
// The same on the game object and then each parent up to the root.
bool SendScriptingMessageUpwards(Orvik::GameObject& go, const char* name, MonoObject* argument);
// The same on the game object and then its whole subtree.
bool BroadcastScriptingMessage(Orvik::GameObject& go, const char* name, MonoObject* argument);

// A new array of the managed class of the class ID (OrvikEngine.Object for
// class ID 0) holding each object's wrapper in order; an element is null for
// a null object and one without a managed class.
MonoArray* CreateScriptingArrayFromOrvikObjects(const std::vector<Object*>& objects, int classID);
// Stores the wrapper of each object, loaded by its instance ID when needed
// (null when it cannot be), from element 0; the array is as long as the list.
void FillScriptingArrayFromOrvikObjects(MonoArray* array, const std::vector<int>& instanceIDs);

// Script-backed assets: a new script object of the class (its instance), or
// null after the logged error.
MonoObject* CreateScriptableObject(const std::string& className);
MonoObject* CreateScriptableObjectWithType(MonoObject* type);
// The managed constructor's path: the object's instance ID, making a native
// script object bound to this very object when it has none.
int CreateEngineScriptableObject(MonoObject* object);

// The engine class ID of a managed class (its own or its nearest engine
// base's; 114 for script classes), or -1.
int GetClassIDFromScriptingClass(MonoClass* klass);

enum FindMode
{
    kFindAssets = 0,
    kFindActiveSceneObjects = 1,
    kFindAnything = 2,
};
// Every loaded object of the managed type as a managed array in ascending
// instance-ID order, or null after the logged error.
MonoArray* FindObjectsOfType(MonoObject* type, FindMode mode);
} // namespace Scripting
