// "OrvikEngine.Resources" (the Resources-folder table, built-in resources and
// the unloads), "OrvikEngine.TextAsset" (the text of text assets) and the
// undo calls of "OrvikEngine.RuntimeUndo", which do nothing in the player.
#include "Runtime/Export/BindingsRegistration.h"

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/ScriptingAsyncOperations.h"
#include "Runtime/BaseClasses/BuiltinResourceManager.h"
#include "Runtime/Misc/LoadOperation.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/UnloadUnusedAssetsOperation.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingComponentQueries.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/AsciiCase.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
// An entry's object is in memory or can be read from its file.
bool IsLoadedOrLoadable(int instanceID)
{
    // Zero is turned away before either lookup, so a table entry that names no object is skipped
    // by both Load and LoadAll.
    if (instanceID == 0)
        return false;
    // Memory is asked first: an object that is already loaded passes even if the persistent
    // manager is absent or has no record of it.
    if (Object::IDToPointer(instanceID) != nullptr)
        return true;
    PersistentManager* persistent = GetPersistentManagerPtr();
    return persistent != nullptr && persistent->IsObjectAvailable(instanceID);
}

// The entry's wrapper when it is of the type, or the first component of the
// type when it is a game object; null otherwise. Its dependencies are loaded
// first.
MonoObject* LoadResourceOfType(ResourceManager& manager, int instanceID, MonoClass* klass, MonoObject* type)
{
    // This guard keeps the preload and the lookup below from running for an entry whose object can
    // no longer be had.
    if (!IsLoadedOrLoadable(instanceID))
        return nullptr;
    manager.PreloadDependencies(instanceID);
    Object* object = InstanceIDToObject(instanceID);
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(object);
    // The class test below reads the class of the wrapper, so an object without one has to leave
    // here.
    if (wrapper == nullptr)
        return nullptr;
    // The object itself is tested before its components. A request for a base type that a game
    // object also satisfies therefore returns the game object, not something attached to it.
    if (scripting_class_is_subclass_of(scripting_object_get_class(wrapper), klass))
        return wrapper;
    // An object of the wrong type that is not a game object has no components to search, so the
    // entry simply does not match.
    Orvik::GameObject* go = dynamic_cast<Orvik::GameObject*>(object);
    if (go == nullptr)
        return nullptr;
    // The search takes one component, not a list, and inactive ones count too: a prefab stored
    // inactive still yields its component.
    ScriptingGetComponentsArgs args;
    args.gameObject = go;
    args.type = type;
    args.single = true;
    args.includeInactive = true;
    args.useSearchTypeAsArrayReturnType = true;
    return ScriptingGetComponentsOfTypeFromGameObject(args);
}

// The instance IDs of the entries whose key is exactly the path (lower-cased)
// or, for a whole folder, lies at or below it; copies, as loading may run
// code that changes the table.
std::vector<int> ResourceEntries(const ResourceManager& manager, const std::string& path, bool folder)
{
    std::vector<int> ids;
    // Lowering once here makes both branches ignore ASCII case: "Textures/Wood" is looked up as
    // "textures/wood".
    const std::string lowered = ToLowerASCII(path);
    if (!folder)
    {
        // One key can have several entries, for instance assets of different types stored under
        // the same name, so the whole range is gathered and the caller picks by type.
        const ResourceManager::range entries = manager.GetPathRange(lowered);
        for (ResourceManager::iterator i = entries.first; i != entries.second; ++i)
            ids.push_back(i->second.GetInstanceID());
        return ids;
    }
    // A folder request walks the entire table, so its cost grows with the number of entries and
    // not with the size of the folder.
    const ResourceManager::range entries = manager.GetAll();
    for (ResourceManager::iterator i = entries.first; i != entries.second; ++i)
    {
        if (StartsWithPath(std::string(i->first.c_str(), i->first.size()), lowered))
            ids.push_back(i->second.GetInstanceID());
    }
    return ids;
}

// ---------------------------------------------------------------------------
// Resources

MonoArray* Resources_CUSTOM_FindObjectsOfTypeAll(MonoObject* type)
{
    return Scripting::FindObjectsOfType(type, Scripting::kFindAnything);
}
MonoObject* Resources_CUSTOM_Load(MonoString* path, MonoObject* systemTypeInstance)
{
    // The type is checked before the vector of IDs exists, so the raise has no native memory to
    // leave behind.
    if (systemTypeInstance == nullptr)
        Scripting::RaiseNullException("(null)");
    MonoClass* klass = scripting_class_from_systemtypeinstance(systemTypeInstance);
    ResourceManager* manager = GetResourceManagerPtr();
    // Without a manager or a class the script gets null, the same answer as for an unknown path,
    // and no exception.
    if (manager == nullptr || klass == nullptr)
        return nullptr;
    const std::vector<int> ids = ResourceEntries(*manager, ICallString(path).AsUTF8(), false);
    // The first entry that fits wins. With IDs 10 (a texture) and 11 (a sprite) under one path, a
    // sprite request rejects 10 and returns 11.
    for (int id : ids)
    {
        if (MonoObject* found = LoadResourceOfType(*manager, id, klass, systemTypeInstance))
            return found;
    }
    return nullptr;
}
MonoObject* Resources_CUSTOM_LoadAsync(MonoString* path, MonoObject* type)
{
    // Declared outside the block so that it outlives the native string, which is freed before the
    // managed request is created.
    LoadOperation* operation = nullptr;
    {
        const std::string text = ICallString(path);
        operation = LoadResourceOperation::LoadResource(text);
    }
    MonoObject* request = NewScriptingAsyncOperation(GetCommonScriptingClasses().resourceRequest, operation);
    if (request != nullptr)
    {
        // The operation was given the path alone. The wanted type is kept only on the request, so
        // both field names must match those of the managed class.
        SetScriptingRequestField(request, "m_Path", reinterpret_cast<MonoObject*>(path));
        SetScriptingRequestField(request, "m_Type", type);
    }
    return request;
}
MonoArray* Resources_CUSTOM_LoadAll(MonoString* path, MonoObject* systemTypeInstance)
{
    if (systemTypeInstance == nullptr)
        Scripting::RaiseNullException("(null)");
    MonoClass* klass = scripting_class_from_systemtypeinstance(systemTypeInstance);
    MonoArray* array = nullptr;
    {
        // Instance IDs are collected, not wrappers: managed references held in a native vector
        // would be out of the garbage collector's sight while later entries load.
        std::vector<int> collected;
        ResourceManager* manager = GetResourceManagerPtr();
        if (manager != nullptr && klass != nullptr)
        {
            for (int id : ResourceEntries(*manager, ICallString(path).AsUTF8(), true))
            {
                // An entry adds one element at most: a game object with three matching components
                // contributes only the first.
                MonoObject* found = LoadResourceOfType(*manager, id, klass, systemTypeInstance);
                if (found != nullptr)
                    collected.push_back(Scripting::GetInstanceIDFromScriptingWrapper(found));
            }
        }
        // The element type is the base object class whatever type was asked for. With no manager,
        // class or match the size is 0, so the script receives an empty array and not null.
        array = scripting_array_new(GetMonoManager().ClassIDToScriptingClass(CLASS_Object), sizeof(void*), collected.size());
        Scripting::FillScriptingArrayFromOrvikObjects(array, collected);
    }
    return array;
}
MonoObject* Resources_CUSTOM_GetBuiltinResource(MonoObject* type, MonoString* path)
{
    if (type == nullptr)
        Scripting::RaiseNullException("(null)");
    // An empty path raises "Invalid path" there: nothing may own memory yet.
    if (ICallString(path).Length() == 0)
        Scripting::RaiseArgumentException("Invalid path");
    // Built-in resources are looked up by native class ID and name, so the managed type is
    // translated first.
    const int classID = Scripting::GetClassIDFromScriptingClass(scripting_class_from_systemtypeinstance(type));
    Object* resource = nullptr;
    {
        const std::string text = ICallString(path);
        resource = GetScriptingBuiltinResource(classID, text);
    }
    return Scripting::ScriptingWrapperFor(resource);
}
void Resources_CUSTOM_UnloadAsset(MonoObject* assetToUnload)
{
    Object* asset = ReadOnlyScriptingObjectOfType<Object>(assetToUnload).GetPtr();
    // A null native object makes the call do nothing; no exception is raised here.
    if (asset != nullptr)
        UnloadObject(asset);
}
MonoObject* Resources_CUSTOM_UnloadUnusedAssets()
{
    // The script gets an operation object for the unload, created without the extra request fields
    // that LoadAsync fills in.
    return NewScriptingAsyncOperation(CreateUnloadUnusedAssetsOperation(true));
}

// ---------------------------------------------------------------------------
// TextAsset (text assets loaded from data stay placeholders until their
// class is built: they have no text)

const std::string* TextOf(MonoObject* self)
{
    TextAsset* asset = dynamic_cast<TextAsset*>(&*ReadOnlyScriptingObjectOfType<Object>(self));
    // The pointer refers to the string inside the asset, not to a copy, so callers use it at once
    // and do not keep it.
    return asset != nullptr ? &asset->GetScript() : nullptr;
}
MonoString* TextAsset_Get_Custom_PropText(MonoObject* self)
{
    const std::string* text = TextOf(self);
    // As null-terminated text: up to the first zero byte.
    return scripting_string_new(text != nullptr ? text->c_str() : "");
}
MonoArray* TextAsset_Get_Custom_PropBytes(MonoObject* self)
{
    const std::string* text = TextOf(self);
    // The full length counts here, zero bytes included: for the five bytes a, b, 0, c, d this
    // returns all five, while the text property stops at "ab".
    const size_t size = text != nullptr ? text->size() : 0;
    MonoArray* array = scripting_array_new(GetCommonScriptingClasses().byte, 1, size);
    // An empty array has no element 0 whose address could be taken, so the copy is skipped.
    if (size != 0)
        std::memcpy(scripting_array_element_ptr(array, 0, 1), text->data(), size);
    return array;
}

// ---------------------------------------------------------------------------
// RuntimeUndo: no undo in the player

void RuntimeUndo_CUSTOM_SetTransformParent(MonoObject*, MonoObject*, MonoString*) {}
void RuntimeUndo_CUSTOM_RecordObject(MonoObject*, MonoString*) {}
void RuntimeUndo_CUSTOM_RecordObjects(MonoArray*, MonoString*) {}
} // namespace

// The cast drops the function's type, so the compiler cannot compare a signature with its managed
// declaration; a change to one must be made in the other.
#define ICALL(name) reinterpret_cast<const void*>(&name)
void ExportResourcesBindings()
{
    // The text of each row has to equal the managed namespace, class and method name, since the
    // row is what ties the script call to its function.
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.Resources::FindObjectsOfTypeAll", ICALL(Resources_CUSTOM_FindObjectsOfTypeAll)},
        {"OrvikEngine.Resources::Load", ICALL(Resources_CUSTOM_Load)},
        {"OrvikEngine.Resources::LoadAsync", ICALL(Resources_CUSTOM_LoadAsync)},
        {"OrvikEngine.Resources::LoadAll", ICALL(Resources_CUSTOM_LoadAll)},
        {"OrvikEngine.Resources::GetBuiltinResource", ICALL(Resources_CUSTOM_GetBuiltinResource)},
        {"OrvikEngine.Resources::UnloadAsset", ICALL(Resources_CUSTOM_UnloadAsset)},
        {"OrvikEngine.Resources::UnloadUnusedAssets", ICALL(Resources_CUSTOM_UnloadUnusedAssets)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}

void ExportScriptAssets()
{
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.TextAsset::get_text", ICALL(TextAsset_Get_Custom_PropText)},
        {"OrvikEngine.TextAsset::get_bytes", ICALL(TextAsset_Get_Custom_PropBytes)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}

void ExportRuntimeUndoBindings()
{
    // The empty functions are registered all the same, so that a script calling them in the player
    // finds a target and carries on.
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.RuntimeUndo::SetTransformParent", ICALL(RuntimeUndo_CUSTOM_SetTransformParent)},
        {"OrvikEngine.RuntimeUndo::RecordObject", ICALL(RuntimeUndo_CUSTOM_RecordObject)},
        {"OrvikEngine.RuntimeUndo::RecordObjects", ICALL(RuntimeUndo_CUSTOM_RecordObjects)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}
#undef ICALL
