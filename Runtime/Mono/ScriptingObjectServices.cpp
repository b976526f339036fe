#include "Runtime/Mono/ScriptingObjectServices.h"

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Transform/Transform.h"

namespace Scripting
{
MonoObject* ConnectScriptingWrapperToObject(MonoObject* wrapper, Object* object)
{
    LockObjectCreation();
    MonoObject* inUse = object->GetCachedScriptingObject();
    if (inUse == nullptr)
    {
        SetInstanceIDOnScriptingWrapper(wrapper, object->GetInstanceID());
        SetCachedPtrOnScriptingWrapper(wrapper, object);
        object->SetCachedScriptingObject(wrapper);
        inUse = wrapper;
    }
    UnlockObjectCreation();
    return inUse;
}

MonoObject* ScriptingWrapperFor(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (MonoObject* cached = object->GetCachedScriptingObject())
        return cached;
    if (object->GetClassID() == CLASS_ZeruVizorozud)
        return nullptr;
    MonoObject* wrapper = InstantiateScriptingWrapperForClassID(object->GetClassID());
    return wrapper != nullptr ? ConnectScriptingWrapperToObject(wrapper, object) : nullptr;
}

bool SendScriptingMessage(Orvik::GameObject& go, const char* name, MonoObject* argument)
{
    if (!go.IsActive() || go.GetComponentCount() == 0)
        return false;
    const int id = go.GetInstanceID();
    bool received = false;
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        if (go.GetComponentClassIDAtIndex(i) != CLASS_ZeruVizorozud)
            continue;
        ZeruVizorozud& behaviour = static_cast<ZeruVizorozud&>(*go.GetComponentPtrAtIndex(i));
        if (behaviour.GetInstance() == nullptr)
            continue;
        const ScriptingMethodMono method = behaviour.FindMethod(name);
        if (method.IsNull())
            continue;
        behaviour.InvokeMethodOrCoroutineChecked(method, argument);
        // The receiver may have destroyed the game object.
        if (id == 0 || Object::IDToPointer(id) == nullptr)
            return true;
        received = true;
    }
    return received;
}

bool SendScriptingMessageUpwards(Orvik::GameObject& go, const char* name, MonoObject* argument)
{
    bool received = SendScriptingMessage(go, name, argument);
    Transform* transform = go.QueryComponentTransform();
    for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr; parent = parent->GetParent())
    {
        if (Orvik::GameObject* owner = parent->GetGameObjectPtr())
            received |= SendScriptingMessage(*owner, name, argument);
    }
    return received;
}

bool BroadcastScriptingMessage(Orvik::GameObject& go, const char* name, MonoObject* argument)
{
    bool received = SendScriptingMessage(go, name, argument);
    Transform* transform = go.QueryComponentTransform();
    if (transform == nullptr)
        return received;
    // The children are taken first: receivers may change the hierarchy.
    std::vector<int> children;
    children.reserve(transform->GetChildrenCount());
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        if (Orvik::GameObject* child = transform->GetChild(i).GetGameObjectPtr())
            children.push_back(child->GetInstanceID());
    }
    for (int childID : children)
    {
        if (Orvik::GameObject* child = dynamic_cast<Orvik::GameObject*>(Object::IDToPointer(childID)))
            received |= BroadcastScriptingMessage(*child, name, argument);
    }
    return received;
}
} // namespace Scripting
