// "OrvikEngine.Object": what needs nothing above the scripting host; the
// bindings library on top registers copies, destruction and the objects kept
// across scene loads, which are the player core's.
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
typedef ReadOnlyScriptingObjectOfType<Object> ObjectArg;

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
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.Object::FindObjectsOfType", ICALL(Object_CUSTOM_FindObjectsOfType)},
        {"OrvikEngine.Object::FindSceneObjectsOfType", ICALL(Object_CUSTOM_FindObjectsOfType)},
        {"OrvikEngine.Object::FindObjectsOfTypeIncludingAssets", ICALL(Object_CUSTOM_FindObjectsOfTypeIncludingAssets)},
        {"OrvikEngine.Object::get_name", ICALL(Object_Get_Custom_PropName)},
        {"OrvikEngine.Object::set_name", ICALL(Object_Set_Custom_PropName)},
        {"OrvikEngine.Object::get_hideFlags", ICALL(Object_Get_Custom_PropHideFlags)},
        {"OrvikEngine.Object::set_hideFlags", ICALL(Object_Set_Custom_PropHideFlags)},
        {"OrvikEngine.Object::ToString", ICALL(Object_CUSTOM_ToString)},
        {"OrvikEngine.Object::DoesObjectWithInstanceIDExist", ICALL(Object_CUSTOM_DoesObjectWithInstanceIDExist)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}
#undef ICALL
