// "OrvikEngine.Object".
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
typedef ReadOnlyScriptingObjectOfType<Object> ObjectArg;

MonoObject* Object_CUSTOM_Internal_CloneSingle(MonoObject* data)
{
    Object& source = *ObjectArg(data);
    Object* copy = GetBindingsHooks().cloneObject != nullptr ? GetBindingsHooks().cloneObject(source) : nullptr;
    return Scripting::ScriptingWrapperFor(copy);
}
MonoObject* Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle(MonoObject* data, const Vector3f& position, const Quaternionf& rotation)
{
    Object& source = *ObjectArg(data);
    Object* copy =
        GetBindingsHooks().instantiateObject != nullptr ? GetBindingsHooks().instantiateObject(source, position, rotation) : nullptr;
    return Scripting::ScriptingWrapperFor(copy);
}
void Object_CUSTOM_Destroy(MonoObject* object, float delay)
{
    Scripting::DestroyObjectFromScripting(Scripting::GetInstanceIDFromScriptingWrapper(object), delay);
}
void Object_CUSTOM_DestroyImmediate(MonoObject* object, bool allowDestroyingAssets)
{
    Scripting::DestroyObjectFromScriptingImmediate(ObjectArg(object).GetPtr(), allowDestroyingAssets);
}
MonoArray* Object_CUSTOM_FindObjectsOfType(MonoObject* type)
{
    return Scripting::FindObjectsOfType(type, Scripting::kFindActiveSceneObjects);
}
MonoArray* Object_CUSTOM_FindObjectsOfTypeIncludingAssets(MonoObject* type)
{
    return Scripting::FindObjectsOfType(type, Scripting::kFindAssets);
}
MonoString* Object_Get_Custom_PropName(MonoObject* self)
{
    return scripting_string_new(ObjectArg(self)->GetName());
}
void Object_Set_Custom_PropName(MonoObject* self, MonoString* value)
{
    Object& object = *ObjectArg(self);
    const std::string name = ICallString(value);
    object.SetName(name.c_str());
}
int Object_Get_Custom_PropHideFlags(MonoObject* self)
{
    return ObjectArg(self)->GetHideFlags();
}
void Object_Set_Custom_PropHideFlags(MonoObject* self, int flags)
{
    ObjectArg(self)->SetHideFlags(flags);
}
void Object_CUSTOM_DontDestroyOnLoad(MonoObject* target)
{
    Object* object = ObjectArg(target).GetPtr();
    if (object != nullptr && GetBindingsHooks().dontDestroyOnLoad != nullptr)
        GetBindingsHooks().dontDestroyOnLoad(*object);
}
MonoString* Object_CUSTOM_ToString(MonoObject* target)
{
    Object* object = ObjectArg(target).GetPtr();
    if (object == nullptr)
        return scripting_string_new("null");
    std::string className;
    if (ZeruVizorozud* script = dynamic_cast<ZeruVizorozud*>(object); script != nullptr && script->GetClass() != nullptr)
    {
        const std::string nameSpace = scripting_class_get_namespace(script->GetClass());
        className = (nameSpace.empty() ? "" : nameSpace + ".") + scripting_class_get_name(script->GetClass());
    }
    else
        className = std::string("OrvikEngine.") + Object::ClassIDToString(object->GetClassID());
    return scripting_string_new(std::string(object->GetName()) + " (" + className + ")");
}
bool Object_CUSTOM_DoesObjectWithInstanceIDExist(int instanceID)
{
    if (instanceID == 0)
        return false;
    LockObjectCreation();
    const bool found = Object::IDToPointer(instanceID) != nullptr;
    UnlockObjectCreation();
    return found || GetPersistentManager().IsObjectAvailable(instanceID);
}
} // namespace

#define ICALL(name) reinterpret_cast<const void*>(&name)
void ExportOrvikEngineObject()
{
    Scripting::RegisterInternalCall("OrvikEngine.Object::Internal_CloneSingle", ICALL(Object_CUSTOM_Internal_CloneSingle));
    Scripting::RegisterInternalCall("OrvikEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle",
                                    ICALL(Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle));
    Scripting::RegisterInternalCall("OrvikEngine.Object::Destroy", ICALL(Object_CUSTOM_Destroy));
    Scripting::RegisterInternalCall("OrvikEngine.Object::DestroyObject", ICALL(Object_CUSTOM_Destroy));
    Scripting::RegisterInternalCall("OrvikEngine.Object::DestroyImmediate", ICALL(Object_CUSTOM_DestroyImmediate));
    Scripting::RegisterInternalCall("OrvikEngine.Object::FindObjectsOfType", ICALL(Object_CUSTOM_FindObjectsOfType));
    Scripting::RegisterInternalCall("OrvikEngine.Object::FindSceneObjectsOfType", ICALL(Object_CUSTOM_FindObjectsOfType));
    Scripting::RegisterInternalCall("OrvikEngine.Object::FindObjectsOfTypeIncludingAssets",
                                    ICALL(Object_CUSTOM_FindObjectsOfTypeIncludingAssets));
    Scripting::RegisterInternalCall("OrvikEngine.Object::get_name", ICALL(Object_Get_Custom_PropName));
    Scripting::RegisterInternalCall("OrvikEngine.Object::set_name", ICALL(Object_Set_Custom_PropName));
    Scripting::RegisterInternalCall("OrvikEngine.Object::get_hideFlags", ICALL(Object_Get_Custom_PropHideFlags));
    Scripting::RegisterInternalCall("OrvikEngine.Object::set_hideFlags", ICALL(Object_Set_Custom_PropHideFlags));
    Scripting::RegisterInternalCall("OrvikEngine.Object::DontDestroyOnLoad", ICALL(Object_CUSTOM_DontDestroyOnLoad));
    Scripting::RegisterInternalCall("OrvikEngine.Object::ToString", ICALL(Object_CUSTOM_ToString));
    Scripting::RegisterInternalCall("OrvikEngine.Object::DoesObjectWithInstanceIDExist",
                                    ICALL(Object_CUSTOM_DoesObjectWithInstanceIDExist));
}
#undef ICALL
