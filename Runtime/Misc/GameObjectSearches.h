// Finding game objects and components: by tag among the active tagged game
// objects, the main camera, components down a hierarchy or up the parent
// chain; sending a message to every active game object; and the helpers the
// scripting bindings use for tags and display texts. Main thread only.
#pragma once

#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Utilities/dynamic_array.h"

class ICallString;
class MonoScript;

// The first active game object with the tag, in tagged-list order, or null.
Orvik::GameObject* FindGameObjectWithTag(UInt32 tag);
// Appends every active game object with the tag, in tagged-list order.
void FindGameObjectsWithTag(UInt32 tag, dynamic_array<Orvik::GameObject*>& out);
// The enabled camera (exactly class 20) of the first "MainCamera"-tagged game
// object that has one, as a component, or null.
Orvik::Component* FindMainCamera();

// Depth first, a game object before its children: the components derived
// from classID of every game object that is active (or of all of them with
// includeInactive). Inactive game objects' children are still visited.
void GetComponentsInChildren(const Orvik::GameObject& go, bool includeInactive, int classID, dynamic_array<Orvik::Component*>& out);
// The same walk without the activity test, matching the class exactly or by
// derivation.
template <bool kExactType>
void GetComponentsInChildrenImpl(const Orvik::GameObject& go, int classID, dynamic_array<Orvik::Component*>& out);
// From go up the parents: the first component derived from (exactly of) classID.
Orvik::Component* FindAncestorComponentImpl(Orvik::GameObject& go, int classID);
Orvik::Component* FindAncestorComponentExactTypeImpl(Orvik::GameObject& go, int classID);
// For class 114 the first script component running the script's class (or a subclass).
Orvik::Component* GetComponentWithScript(Orvik::GameObject& go, int classID, MonoScript* script);

// Every game object active when the call starts and still active at its
// turn, in ascending instance-ID order.
void SendMessageToEveryone(const MessageIdentifier& message, MessageData data);

// The tag number of a name from a script; a null or unknown name raises a
// managed exception.
UInt32 ExtractTagThrowing(ICallString& name);
// "null", or "<name> (<type>)" with the type "OrvikEngine.<class>" or a
// script's full class name.
std::string OrvikObjectToString(Object* o);
