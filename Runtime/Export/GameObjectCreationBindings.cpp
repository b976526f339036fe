// "OrvikEngine.GameObject": creating game objects and components and the tag
// searches, which are the player core's (the scripting host registers the
// class's other members).
#include <cstdio>
#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectSearches.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
typedef ReadOnlyScriptingObjectOfType<Orvik::GameObject> GameObjectArg;

// Game objects made by scripts carry exactly one Transform.
Object* MonoCreateGameObject(const char* name)
{
    // Only a null name gets the default text; an empty string is not null and is used as the name.
    return &CreateGameObject(name != nullptr ? name : "New Game Object", "Transform", nullptr);
}

// Adds by class name. When AddComponent gives no component, the reason it wrote into error is
// logged together with the game object's instance ID, and the script receives null instead of an
// exception.
MonoObject* MonoAddComponent(Orvik::GameObject& go, const char* className)
{
    std::string error;
    Orvik::Component* component = AddComponent(go, className, &error);
    if (component == nullptr)
    {
        DebugStringToFile(error.c_str(), 0, __FILE__, __LINE__, kLog, go.GetInstanceID());
        return nullptr;
    }
    return Scripting::ScriptingWrapperFor(component);
}

// Turns a managed type into a class ID, plus a script class when it is a behaviour, then adds the
// component. A type that can't be resolved ends in a warning or log line and a null result.
MonoObject* MonoAddComponentWithType(Orvik::GameObject& go, MonoObject* type)
{
    MonoClass* klass = Scripting::ClassFromSystemType(type);
    if (klass == nullptr)
    {
        WarningString("AddComponent asking for invalid type");
        return nullptr;
    }
    int classID;
    MonoClass* scriptClass = nullptr;
    MonoClass* behaviourClass = GetCommonScriptingClasses().zeruVizorozud;
    // The behaviour class itself and everything derived from it take the script path. The null
    // test comes first because the subclass query needs a class to compare with.
    if (behaviourClass != nullptr && (klass == behaviourClass || scripting_class_is_subclass_of(klass, behaviourClass)))
    {
        // A behaviour class without a script object gets one made now, before AddComponent is
        // asked for a component of that class.
        if (GetMonoScriptManager().FindRuntimeScript(klass) == nullptr)
            CreateMonoScriptFromScriptingType(klass);
        // Every behaviour shares this one class ID; scriptClass is what tells them apart in the
        // AddComponent call below.
        classID = CLASS_ZeruVizorozud;
        scriptClass = klass;
    }
    else
    {
        // Engine types are matched by class name. A managed class called Foo that the engine
        // doesn't know gives -1, and the script gets the warning naming "Foo" and a null.
        classID = Object::StringToClassID(scripting_class_get_name(klass));
        if (classID == -1)
        {
            WarningString(std::string("AddComponent asking for \"") + scripting_class_get_name(klass) +
                          "\" which is not a Orvik engine type.");
            return nullptr;
        }
    }
    std::string error;
    Orvik::Component* component = AddComponent(go, classID, scriptClass, &error);
    if (component == nullptr)
    {
        DebugStringToFile(error.c_str(), 0, __FILE__, __LINE__, kLog, go.GetInstanceID());
        return nullptr;
    }
    // A behaviour has its own managed instance, an object of the script's class, and that is what
    // the script must receive. Other components are returned through their wrapper.
    return component->GetClassID() == CLASS_ZeruVizorozud ? static_cast<ZeruVizorozud*>(component)->GetInstance()
                                                          : Scripting::ScriptingWrapperFor(component);
}

MonoObject* GameObject_CUSTOM_CreatePrimitive(int type)
{
    // Types 0 to 5 are accepted. For -1 or 6, CreatePrimitive isn't called and a null object goes
    // to the wrapper lookup.
    const bool valid = type >= 0 && type <= 5;
    return Scripting::ScriptingWrapperFor(valid ? CreatePrimitive(type) : nullptr);
}

MonoObject* GameObject_CUSTOM_AddComponentInternal(MonoObject* self, MonoString* className)
{
    Orvik::GameObject& go = *GameObjectArg(self);
    // A local copy, because the c_str pointer handed on below points into it and must stay valid
    // for the whole call.
    const std::string name = ICallString(className);
    return MonoAddComponent(go, name.c_str());
}

MonoObject* GameObject_CUSTOM_FindGameObjectWithTag(MonoString* value)
{
    // The macro turns the managed string into the tag variable used below.
    ORVIK_EXTRACT_SCRIPTING_TAG(value, tag)
    return Scripting::ScriptingWrapperFor(FindGameObjectWithTag(tag));
}

MonoArray* GameObject_CUSTOM_FindGameObjectsWithTag(MonoString* value)
{
    ORVIK_EXTRACT_SCRIPTING_TAG(value, tag)
    dynamic_array<Orvik::GameObject*> found(kMemTempAlloc);
    // The search runs to its end before the managed array is made, because the array's length is
    // fixed when it is created.
    FindGameObjectsWithTag(tag, found);
    // The elements are references, hence the pointer size. With no match the script gets an array
    // of length 0, not null.
    MonoArray* array = scripting_array_new(GetScriptingManager().ClassIDToScriptingClass(CLASS_GameObject), sizeof(void*), found.size());
    for (size_t i = 0; i < found.size(); ++i)
        scripting_array_set_reference(array, static_cast<int>(i), Scripting::ScriptingWrapperFor(found[i]));
    return array;
}

MonoObject* GameObject_CUSTOM_Internal_AddComponentWithType(MonoObject* self, MonoObject* type)
{
    return MonoAddComponentWithType(*GameObjectArg(self), type);
}

void GameObject_CUSTOM_Internal_CreateGameObject(MonoObject* mono, MonoString* name)
{
    // Declared outside the block so that it outlives the text. The two string objects are released
    // at the inner brace, before the wrapper is connected.
    Object* go;
    {
        const ICallString text(name);
        const std::string utf8 = text;
        // A std::string can't tell null from empty, so the managed string is asked instead. Null
        // becomes nullptr, which selects the default name; an empty string stays an empty name.
        go = MonoCreateGameObject(text.IsNull() ? nullptr : utf8.c_str());
    }
    // The managed object exists already and is passed in, so the new native object is tied to it.
    // Asking for a wrapper, as the other calls do, wouldn't link this one.
    Scripting::ConnectScriptingWrapperToObject(mono, go);
}
} // namespace

#define ICALL(name) reinterpret_cast<const void*>(&name)
void ExportOrvikEngineGameObjectCreation()
{
    static const Scripting::InternalCall s_GameObjectCreation_InternalCalls[] = {
        {"OrvikEngine.GameObject::CreatePrimitive", ICALL(GameObject_CUSTOM_CreatePrimitive)},
        {"OrvikEngine.GameObject::AddComponentInternal", ICALL(GameObject_CUSTOM_AddComponentInternal)},
        {"OrvikEngine.GameObject::FindGameObjectWithTag", ICALL(GameObject_CUSTOM_FindGameObjectWithTag)},
        {"OrvikEngine.GameObject::FindGameObjectsWithTag", ICALL(GameObject_CUSTOM_FindGameObjectsWithTag)},
        {"OrvikEngine.GameObject::Internal_AddComponentWithType", ICALL(GameObject_CUSTOM_Internal_AddComponentWithType)},
        {"OrvikEngine.GameObject::Internal_CreateGameObject", ICALL(GameObject_CUSTOM_Internal_CreateGameObject)},
    };
    // The table is static, so its rows keep their addresses after this function returns.
    Scripting::RegisterInternalCalls(s_GameObjectCreation_InternalCalls);
}
#undef ICALL
