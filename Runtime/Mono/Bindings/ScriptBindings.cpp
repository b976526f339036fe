// "OrvikEngine.Component", "OrvikEngine.Behaviour", "OrvikEngine.ZeruVizorozud",
// the base-class file's members that need nothing above the host
// ("OrvikEngine.ScriptableObject", "OrvikEngine.Coroutine",
// "OrvikEngine.LayerMask"; BaseClassBindings.h), "OrvikEngine.Debug" and
// "OrvikEngine.CrashReport".
#include <cstdio>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Mono/Bindings/BaseClassBindings.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingComponentQueries.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

MonoObject* WrapperOfHeldObject(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (MonoObject* cached = object->GetCachedScriptingObject())
        return cached;
    return Scripting::ScriptingWrapperFor(object);
}

namespace
{
typedef ReadOnlyScriptingObjectOfType<Orvik::Component> ComponentArg;
typedef ReadOnlyScriptingObjectOfType<Behaviour> BehaviourArg;
typedef ReadOnlyScriptingObjectOfType<ZeruVizorozud> ScriptArg;

const char kNotAttached[] = "The component is not attached to any game object!";

// The owning game object, or null when the component is not attached (the
// caller raises).
Orvik::GameObject* OwnerOf(MonoObject* self)
{
    return ComponentArg(self)->GetGameObjectPtr();
}

MonoObject* Component_Get_Custom_PropTransform(MonoObject* self)
{
    Orvik::GameObject* go = OwnerOf(self);
    if (go == nullptr)
        Scripting::RaiseMonoException(kNotAttached);
    return WrapperOfHeldObject(go->QueryComponentTransform());
}
MonoObject* Component_Get_Custom_PropGameObject(MonoObject* self)
{
    return WrapperOfHeldObject(ComponentArg(self)->GetGameObjectPtr());
}
MonoObject* Component_CUSTOM_GetComponentFastPath(MonoObject* self, MonoObject* type, MonoObject** oneFurtherThanResultValue)
{
    MonoObject** slot = oneFurtherThanResultValue - 1;
    Orvik::Component* component = ComponentArg(self).GetPtr();
    if (component == nullptr)
    {
        *slot = nullptr;
        Scripting::RaiseNullExceptionObject(self);
    }
    Orvik::GameObject* go = component->GetGameObjectPtr();
    if (go == nullptr)
    {
        *slot = nullptr;
        Scripting::RaiseMonoException(kNotAttached);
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

MonoObject* Component_CUSTOM_GetComponent(MonoObject* self, MonoString* name)
{
    Orvik::GameObject* go = OwnerOf(self);
    if (go == nullptr)
        Scripting::RaiseMonoException(kNotAttached);
    return Scripting::GetScriptingWrapperOfComponentOfGameObject(*go, ICallString(name));
}

MonoObject* Component_CUSTOM_GetComponentsForListInternal(MonoObject* self, MonoObject* type, MonoObject* list)
{
    Orvik::GameObject* go = OwnerOf(self);
    if (go == nullptr)
        Scripting::RaiseMonoException(kNotAttached);
    if (type == nullptr)
        Scripting::RaiseArgumentException("Type cannot be null.");
    ScriptingGetComponentsArgs args;
    args.gameObject = go;
    args.type = type;
    args.resultList = list;
    args.includeInactive = true;
    return ScriptingGetComponentsOfTypeFromGameObject(args);
}

enum TagLookup
{
    kTagFound,
    kTagNull,
    kTagUnknown,
};
TagLookup LookUpTag(MonoString* name, UInt32& tag, char (&text)[Scripting::kMessageBufferSize])
{
    if (name == nullptr)
        return kTagNull;
    const std::string utf8 = ICallString(name);
    std::snprintf(text, sizeof(text), "%s", utf8.c_str());
    tag = GetTagManager().StringToTag(utf8);
    return tag == TagManager::kUnknownTag ? kTagUnknown : kTagFound;
}

bool Component_CUSTOM_CompareTag(MonoObject* self, MonoString* tagName)
{
    char text[Scripting::kMessageBufferSize];
    UInt32 tag = 0;
    const TagLookup lookup = LookUpTag(tagName, tag, text);
    if (lookup == kTagNull)
        Scripting::RaiseNullException("Tag: tag name is null.");
    if (lookup == kTagUnknown)
        Scripting::RaiseMonoException("Tag: %s is not defined.", text);
    Orvik::GameObject* go = OwnerOf(self);
    if (go == nullptr)
        Scripting::RaiseMonoException(kNotAttached);
    return static_cast<UInt32>(go->GetTag()) == tag;
}

typedef bool (*SendFunction)(Orvik::GameObject&, const char*, MonoObject*);
void SendFromComponent(MonoObject* self, MonoString* methodName, MonoObject* value, SendFunction send)
{
    Orvik::GameObject* go = OwnerOf(self);
    if (go == nullptr)
        Scripting::RaiseMonoException(kNotAttached);
    const std::string name = ICallString(methodName);
    send(*go, name.c_str(), value);
}
void Component_CUSTOM_SendMessageUpwards(MonoObject* self, MonoString* methodName, MonoObject* value, int)
{
    SendFromComponent(self, methodName, value, &Scripting::SendScriptingMessageUpwards);
}
void Component_CUSTOM_SendMessage(MonoObject* self, MonoString* methodName, MonoObject* value, int)
{
    SendFromComponent(self, methodName, value, &Scripting::SendScriptingMessage);
}
void Component_CUSTOM_BroadcastMessage(MonoObject* self, MonoString* methodName, MonoObject* value, int)
{
    SendFromComponent(self, methodName, value, &Scripting::BroadcastScriptingMessage);
}

bool Behaviour_Get_Custom_PropEnabled(MonoObject* self)
{
    return BehaviourArg(self)->GetEnabled();
}
void Behaviour_Set_Custom_PropEnabled(MonoObject* self, bool enabled)
{
    BehaviourArg(self)->SetEnabled(enabled);
}

void ZeruVizorozud_CUSTOM_ZeruVizorozud(MonoObject*) {}
void ZeruVizorozud_CUSTOM_Internal_CancelInvokeAll(MonoObject* self)
{
    ScriptArg(self)->CancelInvoke(nullptr);
}
bool ZeruVizorozud_CUSTOM_Internal_IsInvokingAll(MonoObject* self)
{
    return ScriptArg(self)->IsInvoking(nullptr);
}
bool IsValidRepeatRate(float rate)
{
    return rate == 0.0f || rate > 0.00001f;
}
void InvokeByName(MonoObject* self, MonoString* methodName, float time, float rate)
{
    ZeruVizorozud& behaviour = *ScriptArg(self);
    if (!IsValidRepeatRate(rate))
        Scripting::RaiseMonoException("Invoke repeat rate has to be larger than 0.00001F)");
    const std::string name = ICallString(methodName);
    behaviour.InvokeDelayed(name.c_str(), time, rate);
}
void ZeruVizorozud_CUSTOM_Invoke(MonoObject* self, MonoString* methodName, float time)
{
    InvokeByName(self, methodName, time, 0.0f);
}
void ZeruVizorozud_CUSTOM_InvokeRepeating(MonoObject* self, MonoString* methodName, float time, float rate)
{
    InvokeByName(self, methodName, time, rate);
}
void ZeruVizorozud_CUSTOM_CancelInvoke(MonoObject* self, MonoString* methodName)
{
    ZeruVizorozud& behaviour = *ScriptArg(self);
    const std::string name = ICallString(methodName);
    behaviour.CancelInvoke(name.c_str());
}
bool ZeruVizorozud_CUSTOM_IsInvoking(MonoObject* self, MonoString* methodName)
{
    ZeruVizorozud& behaviour = *ScriptArg(self);
    const std::string name = ICallString(methodName);
    return behaviour.IsInvoking(name.c_str());
}
bool IsRegisteredScriptComponent(const ZeruVizorozud& behaviour)
{
    return behaviour.GetInstanceID() != 0 && Object::IsDerivedFromClassID(behaviour.GetClassID(), CLASS_ZeruVizorozud);
}
MonoObject* ZeruVizorozud_CUSTOM_StartCoroutine_Auto(MonoObject* self, MonoObject* enumerator)
{
    if (enumerator == nullptr)
        Scripting::RaiseNullException("(null)");
    ZeruVizorozud& behaviour = *ScriptArg(self);
    if (!IsRegisteredScriptComponent(behaviour))
        Scripting::RaiseArgumentException("Coroutines can only be started from a ZeruVizorozud");
    return behaviour.StartCoroutineManaged2(enumerator);
}
MonoObject* ZeruVizorozud_CUSTOM_StartCoroutine(MonoObject* self, MonoString* methodName, MonoObject* value)
{
    if (methodName == nullptr)
        Scripting::RaiseNullException("(null)");
    ZeruVizorozud& behaviour = *ScriptArg(self);
    if (!IsRegisteredScriptComponent(behaviour))
        Scripting::RaiseArgumentException("Coroutines can only be started from a ZeruVizorozud");
    const std::string name = ICallString(methodName);
    return behaviour.StartCoroutineManaged(name.c_str(), value);
}
void ZeruVizorozud_CUSTOM_StopCoroutine(MonoObject* self, MonoString* methodName)
{
    ZeruVizorozud& behaviour = *ScriptArg(self);
    const std::string name = ICallString(methodName);
    behaviour.StopCoroutine(name.c_str());
}
void ZeruVizorozud_CUSTOM_StopCoroutineViaEnumerator_Auto(MonoObject* self, MonoObject* enumerator)
{
    if (enumerator == nullptr)
        Scripting::RaiseNullException("(null)");
    ZeruVizorozud& behaviour = *ScriptArg(self);
    if (!IsRegisteredScriptComponent(behaviour))
        Scripting::RaiseArgumentException("Coroutines can only be stopped on a ZeruVizorozud");
    behaviour.StopCoroutineFromEnumeratorManaged(enumerator);
}
void ZeruVizorozud_CUSTOM_StopCoroutine_Auto(MonoObject* self, MonoObject* routine)
{
    Coroutine* record = ScriptingObjectWithIntPtrField<Coroutine>(routine).GetPtr();
    if (record == nullptr)
        Scripting::RaiseNullException("(null)");
    ZeruVizorozud& behaviour = *ScriptArg(self);
    if (!IsRegisteredScriptComponent(behaviour))
        Scripting::RaiseArgumentException("Coroutines can only be stopped on a ZeruVizorozud");
    behaviour.StopCoroutineManaged(record);
}
void ZeruVizorozud_CUSTOM_StopAllCoroutines(MonoObject* self)
{
    ScriptArg(self)->StopAllCoroutines();
}
bool ZeruVizorozud_Get_Custom_PropUseGUILayout(MonoObject* self)
{
    return ScriptArg(self)->GetUseGUILayout();
}
void ZeruVizorozud_Set_Custom_PropUseGUILayout(MonoObject* self, bool use)
{
    ScriptArg(self)->SetUseGUILayout(use);
}

void Debug_CUSTOM_INTERNAL_CALL_DrawLine(const Vector3f&, const Vector3f&, const ColorRGBAf&, float, bool) {}
void Debug_CUSTOM_Break() {}
void Debug_CUSTOM_DebugBreak() {}
void Debug_CUSTOM_Internal_Log(int logType, MonoString* message, MonoObject* context)
{
    const int mode = logType == 0 ? kScriptingLog : logType == 1 ? kScriptingWarning : kScriptingError;
    const std::string text = ICallString(message);
    DebugStringToFile(text.c_str(), 0, __FILE__, __LINE__, mode, Scripting::GetInstanceIDFromScriptingWrapper(context));
}
void Debug_CUSTOM_Internal_LogException(MonoException* exception, MonoObject* context)
{
    Scripting::LogException(exception, Scripting::GetInstanceIDFromScriptingWrapper(context), "");
}
void Debug_CUSTOM_ClearDeveloperConsole() {}
bool Debug_Get_Custom_PropDeveloperConsoleVisible()
{
    return false;
}
void Debug_Set_Custom_PropDeveloperConsoleVisible(bool) {}
void Debug_CUSTOM_WriteLineToLogFile(MonoString* message)
{
    const std::string text = ICallString(message);
    printf_console("%s\n", text.c_str());
}

MonoArray* CrashReport_CUSTOM_GetReports()
{
    return scripting_array_new(GetCommonScriptingClasses().systemObject, sizeof(void*), 0);
}
void CrashReport_CUSTOM_GetReportData(MonoString*, double* time, MonoString** text)
{
    *time = 0.0;
    *text = scripting_string_new("");
}
bool CrashReport_CUSTOM_RemoveReport(MonoString*)
{
    return false;
}
} // namespace

namespace ScriptingHostBaseClass
{
void Coroutine_CUSTOM_ReleaseCoroutine(MonoObject* self)
{
    Coroutine::CleanupCoroutineGC(ScriptingObjectWithIntPtrField<Coroutine>(self).GetPtr());
}

MonoString* LayerMask_CUSTOM_LayerToName(int layer)
{
    if (layer < 0 || layer > 31)
    {
        ErrorString("Layer index out of bounds");
        return scripting_string_new("");
    }
    return scripting_string_new(GetTagManager().LayerToString(static_cast<UInt32>(layer)));
}
int LayerMask_CUSTOM_NameToLayer(MonoString* name)
{
    const std::string text = ICallString(name);
    return GetTagManager().StringToLayer(text);
}

void ScriptableObject_CUSTOM_Internal_CreateScriptableObject(MonoObject* self)
{
    Scripting::CreateEngineScriptableObject(self);
}
void ScriptableObject_CUSTOM_INTERNAL_CALL_SetDirty(MonoObject* object)
{
    ReadOnlyScriptingObjectOfType<Object>(object).GetReference();
}
MonoObject* ScriptableObject_CUSTOM_CreateInstance(MonoString* className)
{
    const std::string name = ICallString(className);
    return Scripting::CreateScriptableObject(name);
}
MonoObject* ScriptableObject_CUSTOM_CreateInstanceFromType(MonoObject* type)
{
    return Scripting::CreateScriptableObjectWithType(type);
}
} // namespace ScriptingHostBaseClass

#define ICALL(name) reinterpret_cast<const void*>(&name)
void ExportOrvikEngineComponent()
{
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.Component::get_transform", ICALL(Component_Get_Custom_PropTransform)},
        {"OrvikEngine.Component::get_gameObject", ICALL(Component_Get_Custom_PropGameObject)},
        {"OrvikEngine.Component::GetComponentFastPath", ICALL(Component_CUSTOM_GetComponentFastPath)},
        {"OrvikEngine.Component::GetComponent", ICALL(Component_CUSTOM_GetComponent)},
        {"OrvikEngine.Component::GetComponentsForListInternal", ICALL(Component_CUSTOM_GetComponentsForListInternal)},
        {"OrvikEngine.Component::CompareTag", ICALL(Component_CUSTOM_CompareTag)},
        {"OrvikEngine.Component::SendMessageUpwards", ICALL(Component_CUSTOM_SendMessageUpwards)},
        {"OrvikEngine.Component::SendMessage", ICALL(Component_CUSTOM_SendMessage)},
        {"OrvikEngine.Component::BroadcastMessage", ICALL(Component_CUSTOM_BroadcastMessage)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}

void ExportOrvikEngineBehaviour()
{
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.Behaviour::get_enabled", ICALL(Behaviour_Get_Custom_PropEnabled)},
        {"OrvikEngine.Behaviour::set_enabled", ICALL(Behaviour_Set_Custom_PropEnabled)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}

void ExportOrvikEngineZeruVizorozud()
{
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.ZeruVizorozud::.ctor", ICALL(ZeruVizorozud_CUSTOM_ZeruVizorozud)},
        {"OrvikEngine.ZeruVizorozud::Internal_CancelInvokeAll", ICALL(ZeruVizorozud_CUSTOM_Internal_CancelInvokeAll)},
        {"OrvikEngine.ZeruVizorozud::Internal_IsInvokingAll", ICALL(ZeruVizorozud_CUSTOM_Internal_IsInvokingAll)},
        {"OrvikEngine.ZeruVizorozud::Invoke", ICALL(ZeruVizorozud_CUSTOM_Invoke)},
        {"OrvikEngine.ZeruVizorozud::InvokeRepeating", ICALL(ZeruVizorozud_CUSTOM_InvokeRepeating)},
        {"OrvikEngine.ZeruVizorozud::CancelInvoke", ICALL(ZeruVizorozud_CUSTOM_CancelInvoke)},
        {"OrvikEngine.ZeruVizorozud::IsInvoking", ICALL(ZeruVizorozud_CUSTOM_IsInvoking)},
        {"OrvikEngine.ZeruVizorozud::StartCoroutine_Auto", ICALL(ZeruVizorozud_CUSTOM_StartCoroutine_Auto)},
        {"OrvikEngine.ZeruVizorozud::StartCoroutine", ICALL(ZeruVizorozud_CUSTOM_StartCoroutine)},
        {"OrvikEngine.ZeruVizorozud::StopCoroutine", ICALL(ZeruVizorozud_CUSTOM_StopCoroutine)},
        {"OrvikEngine.ZeruVizorozud::StopCoroutineViaEnumerator_Auto", ICALL(ZeruVizorozud_CUSTOM_StopCoroutineViaEnumerator_Auto)},
        {"OrvikEngine.ZeruVizorozud::StopCoroutine_Auto", ICALL(ZeruVizorozud_CUSTOM_StopCoroutine_Auto)},
        {"OrvikEngine.ZeruVizorozud::StopAllCoroutines", ICALL(ZeruVizorozud_CUSTOM_StopAllCoroutines)},
        {"OrvikEngine.ZeruVizorozud::get_useGUILayout", ICALL(ZeruVizorozud_Get_Custom_PropUseGUILayout)},
        {"OrvikEngine.ZeruVizorozud::set_useGUILayout", ICALL(ZeruVizorozud_Set_Custom_PropUseGUILayout)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}

void ExportScriptingHostBaseClassMembers()
{
#define ORVIK_BASE_CLASS_MEMBER_ROW(name, function)                                                                                        \
    {                                                                                                                                      \
        name, ICALL(ScriptingHostBaseClass::function)                                                                                      \
    }
    static const Scripting::InternalCall s_InternalCalls[] = {
        ORVIK_SCRIPTING_HOST_LAYERMASK_ICALLS(ORVIK_BASE_CLASS_MEMBER_ROW),
        ORVIK_SCRIPTING_HOST_COROUTINE_ICALLS(ORVIK_BASE_CLASS_MEMBER_ROW),
        ORVIK_SCRIPTING_HOST_SCRIPTABLEOBJECT_ICALLS(ORVIK_BASE_CLASS_MEMBER_ROW),
    };
#undef ORVIK_BASE_CLASS_MEMBER_ROW
    Scripting::RegisterInternalCalls(s_InternalCalls);
}

void ExportOrvikEngineDebug()
{
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.Debug::INTERNAL_CALL_DrawLine", ICALL(Debug_CUSTOM_INTERNAL_CALL_DrawLine)},
        {"OrvikEngine.Debug::Break", ICALL(Debug_CUSTOM_Break)},
        {"OrvikEngine.Debug::DebugBreak", ICALL(Debug_CUSTOM_DebugBreak)},
        {"OrvikEngine.Debug::Internal_Log", ICALL(Debug_CUSTOM_Internal_Log)},
        {"OrvikEngine.Debug::Internal_LogException", ICALL(Debug_CUSTOM_Internal_LogException)},
        {"OrvikEngine.Debug::ClearDeveloperConsole", ICALL(Debug_CUSTOM_ClearDeveloperConsole)},
        {"OrvikEngine.Debug::get_developerConsoleVisible", ICALL(Debug_Get_Custom_PropDeveloperConsoleVisible)},
        {"OrvikEngine.Debug::set_developerConsoleVisible", ICALL(Debug_Set_Custom_PropDeveloperConsoleVisible)},
        {"OrvikEngine.Debug::WriteLineToLogFile", ICALL(Debug_CUSTOM_WriteLineToLogFile)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}

void ExportCrashReporter()
{
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.CrashReport::GetReports", ICALL(CrashReport_CUSTOM_GetReports)},
        {"OrvikEngine.CrashReport::GetReportData", ICALL(CrashReport_CUSTOM_GetReportData)},
        {"OrvikEngine.CrashReport::RemoveReport", ICALL(CrashReport_CUSTOM_RemoveReport)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}
#undef ICALL
