#include "Runtime/Misc/GameObjectSearches.h"

#include <algorithm>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

using Orvik::Component;
using Orvik::GameObject;

namespace
{
enum
{
    // The built-in tag "MainCamera".
    kMainCameraTag = 5,
};

template <class Visit> void ForEachTaggedActive(UInt32 tag, Visit visit)
{
    Orvik::GameObjectManager* manager = Orvik::GetGameObjectManagerPtr();
    if (manager == nullptr)
        return;
    Orvik::GameObjectManager::GameObjectList& list = manager->m_TaggedActiveNodes;
    for (Orvik::GameObjectManager::GameObjectList::iterator i = list.begin(); i != list.end(); ++i)
    {
        GameObject& go = *i->GetData();
        if (static_cast<UInt32>(go.GetTag()) == tag && !visit(go))
            return;
    }
}

template <bool kExactType> bool Matches(int componentClassID, int classID)
{
    return kExactType ? componentClassID == classID : Object::IsDerivedFromClassID(componentClassID, classID);
}

template <bool kExactType> void AppendMatching(const GameObject& go, int classID, dynamic_array<Component*>& out)
{
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        if (Matches<kExactType>(go.GetComponentClassIDAtIndex(i), classID))
            out.push_back(go.GetComponentPtrAtIndex(i));
    }
}

// Pre-order walk with its own stack: a deep hierarchy cannot exhaust the thread's.
template <class Visit> void WalkHierarchy(const GameObject& root, Visit visit)
{
    dynamic_array<const GameObject*> pending(kMemTempAlloc);
    pending.push_back(&root);
    while (!pending.empty())
    {
        const GameObject& go = *pending.back();
        pending.pop_back();
        visit(go);
        Transform* transform = go.QueryComponentTransform();
        if (transform == nullptr)
            continue;
        for (int i = transform->GetChildrenCount() - 1; i >= 0; --i)
        {
            if (const GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                pending.push_back(child);
        }
    }
}

template <bool kExactType> Component* FindAncestorComponent(GameObject& go, int classID)
{
    for (Transform* t = go.QueryComponentTransform(); t != nullptr; t = t->GetParent())
    {
        GameObject* owner = t->GetGameObjectPtr();
        if (owner == nullptr)
            return nullptr;
        GameObject& current = *owner;
        for (int i = 0; i < current.GetComponentCount(); ++i)
        {
            if (Matches<kExactType>(current.GetComponentClassIDAtIndex(i), classID))
                return current.GetComponentPtrAtIndex(i);
        }
    }
    return nullptr;
}
} // namespace

GameObject* FindGameObjectWithTag(UInt32 tag)
{
    GameObject* found = nullptr;
    ForEachTaggedActive(tag,
                        [&](GameObject& go)
                        {
                            found = &go;
                            return false;
                        });
    return found;
}

void FindGameObjectsWithTag(UInt32 tag, dynamic_array<GameObject*>& out)
{
    ForEachTaggedActive(tag,
                        [&](GameObject& go)
                        {
                            out.push_back(&go);
                            return true;
                        });
}

Component* FindMainCamera()
{
    dynamic_array<GameObject*> tagged(kMemTempAlloc);
    FindGameObjectsWithTag(kMainCameraTag, tagged);
    for (GameObject* go : tagged)
    {
        Component* camera = go->QueryComponentExactTypeImplementation(CLASS_Camera);
        if (camera != nullptr && static_cast<Behaviour*>(camera)->GetEnabled())
            return camera;
    }
    return nullptr;
}

void GetComponentsInChildren(const GameObject& go, bool includeInactive, int classID, dynamic_array<Component*>& out)
{
    WalkHierarchy(go,
                  [&](const GameObject& current)
                  {
                      if (includeInactive || current.IsActive())
                          AppendMatching<false>(current, classID, out);
                  });
}

template <bool kExactType> void GetComponentsInChildrenImpl(const GameObject& go, int classID, dynamic_array<Component*>& out)
{
    WalkHierarchy(go, [&](const GameObject& current) { AppendMatching<kExactType>(current, classID, out); });
}
template void GetComponentsInChildrenImpl<true>(const GameObject&, int, dynamic_array<Component*>&);
template void GetComponentsInChildrenImpl<false>(const GameObject&, int, dynamic_array<Component*>&);

Component* FindAncestorComponentImpl(GameObject& go, int classID)
{
    return FindAncestorComponent<false>(go, classID);
}

Component* FindAncestorComponentExactTypeImpl(GameObject& go, int classID)
{
    return FindAncestorComponent<true>(go, classID);
}

Component* GetComponentWithScript(GameObject& go, int classID, MonoScript* script)
{
    if (classID != CLASS_ZeruVizorozud)
        return go.QueryComponentImplementation(classID);
    MonoClass* scriptClass = script != nullptr ? script->GetClass() : nullptr;
    if (scriptClass == nullptr)
        return nullptr;
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        if (!Object::IsDerivedFromClassID(go.GetComponentClassIDAtIndex(i), CLASS_ZeruVizorozud))
            continue;
        Component* component = go.GetComponentPtrAtIndex(i);
        if (component->GetCachedScriptingObject() != nullptr && IsComponentSubclassOfMonoClass(*component, scriptClass))
            return component;
    }
    return nullptr;
}

void SendMessageToEveryone(const MessageIdentifier& message, MessageData data)
{
    dynamic_array<Object*> all(kMemTempAlloc);
    Object::FindObjectsOfType(CLASS_GameObject, &all, false);
    dynamic_array<int> ids(kMemTempAlloc);
    ids.reserve(all.size());
    for (Object* object : all)
    {
        if (static_cast<GameObject*>(object)->IsActive())
            ids.push_back(object->GetInstanceID());
    }
    std::sort(ids.begin(), ids.end());
    all.clear_dealloc();

    // A receiver may destroy or deactivate others: each is looked up again at its turn.
    for (int id : ids)
    {
        Object* object = Object::IDToPointer(id);
        if (object == nullptr || object->GetClassID() != CLASS_GameObject)
            continue;
        GameObject& go = *static_cast<GameObject*>(object);
        if (go.IsActive())
            go.SendMessageAny(message, data);
    }
}

UInt32 ExtractTagThrowing(ICallString& name)
{
    if (name.IsNull())
    {
        Scripting::RaiseNullException("Tag: tag name is null.");
        return TagManager::kUnknownTag;
    }
    const std::string text = name;
    TagManager* tags = static_cast<TagManager*>(GetManagerPtrFromContext(ManagerContext::kTagManager));
    const UInt32 tag = tags != nullptr ? tags->StringToTag(text) : TagManager::kUnknownTag;
    if (tag == TagManager::kUnknownTag)
        Scripting::RaiseMonoException("Tag: %s is not defined.", text.c_str());
    return tag;
}

std::string OrvikObjectToString(Object* o)
{
    if (o == nullptr)
        return "null";
    std::string type;
    if (o->GetClassID() == CLASS_ZeruVizorozud)
        type = static_cast<ZeruVizorozud*>(o)->GetScriptFullClassName();
    else
        type = std::string("OrvikEngine.") + o->GetClassName();
    return Format("%s (%s)", o->GetName(), type.c_str());
}
