// Making game objects from code: with a name and a list of component class
// names, and the built-in primitive shapes. Main thread only.
#pragma once

#include <cstdarg>
#include <string>

namespace Orvik
{
class GameObject;
}
class Object;

enum PrimitiveType
{
    kPrimitiveSphere = 0,
    kPrimitiveCapsule = 1,
    kPrimitiveCylinder = 2,
    kPrimitiveCube = 3,
    kPrimitivePlane = 4,
    kPrimitiveQuad = 5,
};

// An active game object with the null-terminated list of components added
// (failures are logged and skipped).
Orvik::GameObject& CreateGameObject(const std::string& name, const char* firstComponent, ...);
Orvik::GameObject& CreateGameObjectWithVAList(const std::string& name, const char* firstComponent, va_list list);
// The same with hide flags, activated only when `activate` is set.
Orvik::GameObject& CreateGameObjectWithHideFlags(const std::string& name, bool activate, int hideFlags, const char* firstComponent, ...);

// Reset, name, wake as created from code, and activate.
void ActivateGameObject(Orvik::GameObject& go, const std::string& name);
// The same without activating.
void SetNameAndResetGameObject(Orvik::GameObject& go, const std::string& name);
// Reset, SmartReset, then wake with no particular reason.
void SmartResetObject(Object& o);

// One of the six primitive shapes, named after its type; null for another type.
Orvik::GameObject* CreatePrimitive(int type);
Orvik::GameObject* CreatePrimitive(const std::string& name, int type);
