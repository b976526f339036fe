// "OrvikEngine.Object": copies, destruction and the objects kept across scene
// loads, which are the player core's (the scripting host registers the
// class's other members).
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Mono/CloneObject.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Script calls enter through the functions below, which turn a wrapper into a native Object and
// hand it to the engine's clone, destroy or keep routines. The accessor decides how an empty
// argument behaves: dereferencing it, as the clone calls do, insists on a live object, while
// GetPtr yields a pointer that the callee tests for null.
typedef ReadOnlyScriptingObjectOfType<Object> ObjectArg;

void DisableBehavioursOf(Orvik::GameObject& go)
{
    // The count is read again on each pass, so the index stays in range if disabling a behaviour
    // changes the component list.
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        if (Behaviour* behaviour = dynamic_cast<Behaviour*>(go.GetComponentPtrAtIndex(i)))
            behaviour->SetEnabled(false);
    }
}

// Disables the object's behaviours now (a game object's and its direct
// children's when the delay is not positive) and queues the destruction;
// refused outside play mode.
void DestroyObjectFromScripting(int instanceID, float delay)
{
    // This test comes before the lookup, so in edit mode even a null argument logs the error and
    // nothing is disabled or queued.
    if (!IsWorldPlaying())
    {
        ErrorString(
            "Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice if you really want to destroy "
            "something in edit mode. Since this will destroy objects permanently.");
        return;
    }
    // Id 0 stands for no object and skips the lookup. Either way a missing object ends the call
    // quietly, with no exception.
    Object* object = instanceID != 0 ? InstanceIDToObject(instanceID) : nullptr;
    if (object == nullptr)
        return;
    // With a delay of 0 or -1 the behaviours stop at once; with 2.5 this block is skipped and they
    // are still enabled when the call returns.
    if (delay <= 0.0f)
    {
        if (Behaviour* behaviour = dynamic_cast<Behaviour*>(object))
            behaviour->SetEnabled(false);
        else if (Orvik::GameObject* go = dynamic_cast<Orvik::GameObject*>(object))
        {
            DisableBehavioursOf(*go);
            if (Transform* transform = go->QueryComponentTransform())
            {
                // One level only: for A with child B and grandchild C, the behaviours on A and B
                // are disabled here and those on C are not.
                for (int i = 0; i < transform->GetChildrenCount(); ++i)
                {
                    if (Orvik::GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                        DisableBehavioursOf(*child);
                }
            }
        }
    }
    DestroyObjectDelayed(object, delay);
}

void DestroyObjectFromScriptingImmediate(Object* object, bool)
{
    if (object != nullptr)
        DestroyObjectHighLevel(object, false);
}

MonoObject* Object_CUSTOM_Internal_CloneSingle(MonoObject* data)
{
    Object& source = *ObjectArg(data);
    Object* copy = CloneObject(source);
    return Scripting::ScriptingWrapperFor(copy);
}

MonoObject* Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle(MonoObject* data, const Vector3f& position, const Quaternionf& rotation)
{
    Object& source = *ObjectArg(data);
    Object* copy = InstantiateObject(source, position, rotation);
    return Scripting::ScriptingWrapperFor(copy);
}

void Object_CUSTOM_Destroy(MonoObject* object, float delay)
{
    // Passes an id rather than a pointer, so the wrapper is never dereferenced here and the lookup
    // above decides whether the object still exists.
    DestroyObjectFromScripting(Scripting::GetInstanceIDFromScriptingWrapper(object), delay);
}

void Object_CUSTOM_DestroyImmediate(MonoObject* object, bool allowDestroyingAssets)
{
    DestroyObjectFromScriptingImmediate(ObjectArg(object).GetPtr(), allowDestroyingAssets);
}

void Object_CUSTOM_DontDestroyOnLoad(MonoObject* target)
{
    Object* object = ObjectArg(target).GetPtr();
    if (object != nullptr)
        DontDestroyOnLoad(*object);
}
} // namespace

// The cast drops the function's signature, so the compiler cannot check it against the script-side
// declaration; change both together.
#define ICALL(name) reinterpret_cast<const void*>(&name)
void ExportOrvikEngineObjectLifetime()
{
    // Destroy and DestroyObject share one function, so a change to it affects both script names.
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.Object::Internal_CloneSingle", ICALL(Object_CUSTOM_Internal_CloneSingle)},
        {"OrvikEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle", ICALL(Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle)},
        {"OrvikEngine.Object::Destroy", ICALL(Object_CUSTOM_Destroy)},
        {"OrvikEngine.Object::DestroyObject", ICALL(Object_CUSTOM_Destroy)},
        {"OrvikEngine.Object::DestroyImmediate", ICALL(Object_CUSTOM_DestroyImmediate)},
        {"OrvikEngine.Object::DontDestroyOnLoad", ICALL(Object_CUSTOM_DontDestroyOnLoad)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}
#undef ICALL
