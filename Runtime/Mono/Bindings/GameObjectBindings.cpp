// "OrvikEngine.GameObject": what needs nothing above the scripting host; the
// bindings library on top registers creating game objects and components and
// the tag searches, which are the player core's.
#include <cstdio>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/ScriptingComponentQueries.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

ScriptingTagResult ScriptingTagFromName(MonoString* name, UInt32& tag, char (&text)[Scripting::kMessageBufferSize])
{
    if (name == nullptr)
        return kScriptingTagNameNull;
    const std::string utf8 = ICallString(name);
    std::snprintf(text, sizeof(text), "%s", utf8.c_str());
    tag = GetTagManager().StringToTag(utf8);
    return tag == TagManager::kUnknownTag ? kScriptingTagNotDefined : kScriptingTagOk;
}

namespace
{
typedef ReadOnlyScriptingObjectOfType<Orvik::GameObject> GameObjectArg;

MonoObject* GameObject_CUSTOM_GetComponent(MonoObject* self, MonoObject* type)
{
    Orvik::GameObject& go = *GameObjectArg(self);
    if (type == nullptr)
        Scripting::RaiseArgumentException("Type cannot be null.");
    return ScriptingGetComponentsOfTypeFromGameObjectFastPath(go, type);
}
MonoObject* GameObject_CUSTOM_GetComponentFastPath(MonoObject* self, MonoObject* type, MonoObject** oneFurtherThanResultValue)
{
    MonoObject** slot = oneFurtherThanResultValue - 1;
    Orvik::GameObject* go = GameObjectArg(self).GetPtr();
    if (go == nullptr)
    {
        *slot = nullptr;
        Scripting::RaiseNullExceptionObject(self);
    }
    if (type == nullptr)
    {
        *slot = nullptr;
        Scripting::RaiseArgumentException("Type cannot be null.");
    }
    MonoObject* found = ScriptingGetComponentsOfTypeFromGameObjectFastPath(*go, type);
    *slot = found;
    return found;
}
MonoObject* GameObject_CUSTOM_GetComponentByName(MonoObject* self, MonoString* name)
{
    Orvik::GameObject& go = *GameObjectArg(self);
    return Scripting::GetScriptingWrapperOfComponentOfGameObject(go, ICallString(name));
}
MonoObject* GameObject_CUSTOM_GetComponentsInternal(MonoObject* self, MonoObject* type, bool useSearchTypeAsArrayReturnType, bool recursive,
                                                    bool includeInactive, bool reverse, MonoObject* resultList)
{
    Orvik::GameObject& go = *GameObjectArg(self);
    if (type == nullptr)
        Scripting::RaiseArgumentException("Type cannot be null.");
    ScriptingGetComponentsArgs args;
    args.gameObject = &go;
    args.type = type;
    args.resultList = resultList;
    args.recursive = recursive;
    args.includeInactive = includeInactive;
    args.direction = reverse ? 1 : 0;
    args.useSearchTypeAsArrayReturnType = useSearchTypeAsArrayReturnType;
    return ScriptingGetComponentsOfTypeFromGameObject(args);
}
MonoObject* GameObject_Get_Custom_PropTransform(MonoObject* self)
{
    return WrapperOfHeldObject(GameObjectArg(self)->QueryComponentTransform());
}
int GameObject_Get_Custom_PropLayer(MonoObject* self)
{
    return GameObjectArg(self)->GetLayer();
}
void GameObject_Set_Custom_PropLayer(MonoObject* self, int layer)
{
    GameObjectArg(self)->SetLayer(layer);
}
bool GameObject_Get_Custom_PropActive(MonoObject* self)
{
    return GameObjectArg(self)->IsActive();
}
void GameObject_Set_Custom_PropActive(MonoObject* self, bool value)
{
    GameObjectArg(self)->SetSelfActive(value);
}
bool GameObject_Get_Custom_PropActiveSelf(MonoObject* self)
{
    return GameObjectArg(self)->IsSelfActive();
}
void GameObject_CUSTOM_SetActiveRecursively(MonoObject* self, bool value)
{
    GameObjectArg(self)->SetActiveRecursivelyDeprecated(value);
}
bool GameObject_Get_Custom_PropIsStatic(MonoObject* self)
{
    return GameObjectArg(self)->GetIsStaticDeprecated();
}
void GameObject_Set_Custom_PropIsStatic(MonoObject* self, bool value)
{
    GameObjectArg(self)->SetIsStaticDeprecated(value);
}
bool GameObject_Get_Custom_PropIsStaticBatchable(MonoObject* self)
{
    return GameObjectArg(self)->IsStaticBatchable();
}
MonoString* GameObject_Get_Custom_PropTag(MonoObject* self)
{
    Orvik::GameObject& go = *GameObjectArg(self);
    MonoString* name = nullptr;
    {
        const std::string text = GetTagManager().TagToString(static_cast<UInt32>(go.GetTag()));
        if (!text.empty())
            name = scripting_string_new(text);
    }
    if (name == nullptr)
        Scripting::RaiseMonoException("GameObject has undefined tag!");
    return name;
}
void GameObject_Set_Custom_PropTag(MonoObject* self, MonoString* value)
{
    Orvik::GameObject& go = *GameObjectArg(self);
    ORVIK_EXTRACT_SCRIPTING_TAG(value, tag)
    go.SetTag(tag);
}
bool GameObject_CUSTOM_CompareTag(MonoObject* self, MonoString* value)
{
    ORVIK_EXTRACT_SCRIPTING_TAG(value, tag)
    return static_cast<UInt32>(GameObjectArg(self)->GetTag()) == tag;
}
typedef bool (*GameObjectSend)(Orvik::GameObject&, const char*, MonoObject*);
void SendFromGameObject(MonoObject* self, MonoString* methodName, MonoObject* value, GameObjectSend send)
{
    Orvik::GameObject& go = *GameObjectArg(self);
    const std::string name = ICallString(methodName);
    send(go, name.c_str(), value);
}
void GameObject_CUSTOM_SendMessageUpwards(MonoObject* self, MonoString* methodName, MonoObject* value, int)
{
    SendFromGameObject(self, methodName, value, &Scripting::SendScriptingMessageUpwards);
}
void GameObject_CUSTOM_SendMessage(MonoObject* self, MonoString* methodName, MonoObject* value, int)
{
    SendFromGameObject(self, methodName, value, &Scripting::SendScriptingMessage);
}
void GameObject_CUSTOM_BroadcastMessage(MonoObject* self, MonoString* methodName, MonoObject* value, int)
{
    SendFromGameObject(self, methodName, value, &Scripting::BroadcastScriptingMessage);
}
MonoObject* GameObject_CUSTOM_Find(MonoString* name)
{
    Transform* found;
    {
        const std::string path = ICallString(name);
        found = FindActiveTransformWithPath(path.c_str());
    }
    return Scripting::ScriptingWrapperFor(found != nullptr ? found->GetGameObjectPtr() : nullptr);
}

#define ICALL(name) reinterpret_cast<const void*>(&name)
const Scripting::InternalCall s_GameObject_InternalCalls[] = {
    {"OrvikEngine.GameObject::GetComponent", ICALL(GameObject_CUSTOM_GetComponent)},
    {"OrvikEngine.GameObject::GetComponentFastPath", ICALL(GameObject_CUSTOM_GetComponentFastPath)},
    {"OrvikEngine.GameObject::GetComponentByName", ICALL(GameObject_CUSTOM_GetComponentByName)},
    {"OrvikEngine.GameObject::GetComponentsInternal", ICALL(GameObject_CUSTOM_GetComponentsInternal)},
    {"OrvikEngine.GameObject::get_transform", ICALL(GameObject_Get_Custom_PropTransform)},
    {"OrvikEngine.GameObject::get_layer", ICALL(GameObject_Get_Custom_PropLayer)},
    {"OrvikEngine.GameObject::set_layer", ICALL(GameObject_Set_Custom_PropLayer)},
    {"OrvikEngine.GameObject::get_active", ICALL(GameObject_Get_Custom_PropActive)},
    {"OrvikEngine.GameObject::set_active", ICALL(GameObject_Set_Custom_PropActive)},
    {"OrvikEngine.GameObject::SetActive", ICALL(GameObject_Set_Custom_PropActive)},
    {"OrvikEngine.GameObject::get_activeSelf", ICALL(GameObject_Get_Custom_PropActiveSelf)},
    {"OrvikEngine.GameObject::get_activeInHierarchy", ICALL(GameObject_Get_Custom_PropActive)},
    {"OrvikEngine.GameObject::SetActiveRecursively", ICALL(GameObject_CUSTOM_SetActiveRecursively)},
    {"OrvikEngine.GameObject::get_isStatic", ICALL(GameObject_Get_Custom_PropIsStatic)},
    {"OrvikEngine.GameObject::set_isStatic", ICALL(GameObject_Set_Custom_PropIsStatic)},
    {"OrvikEngine.GameObject::get_isStaticBatchable", ICALL(GameObject_Get_Custom_PropIsStaticBatchable)},
    {"OrvikEngine.GameObject::get_tag", ICALL(GameObject_Get_Custom_PropTag)},
    {"OrvikEngine.GameObject::set_tag", ICALL(GameObject_Set_Custom_PropTag)},
    {"OrvikEngine.GameObject::CompareTag", ICALL(GameObject_CUSTOM_CompareTag)},
    {"OrvikEngine.GameObject::SendMessageUpwards", ICALL(GameObject_CUSTOM_SendMessageUpwards)},
    {"OrvikEngine.GameObject::SendMessage", ICALL(GameObject_CUSTOM_SendMessage)},
    {"OrvikEngine.GameObject::BroadcastMessage", ICALL(GameObject_CUSTOM_BroadcastMessage)},
    {"OrvikEngine.GameObject::Find", ICALL(GameObject_CUSTOM_Find)},
};
} // namespace

void ExportOrvikEngineGameObject()
{
    Scripting::RegisterInternalCalls(s_GameObject_InternalCalls);
}
#undef ICALL
