// "OrvikEngine.AssetBundleCreateRequest", "OrvikEngine.AssetBundle" and
// "OrvikEngine.AssetBundleManifest": bundles made from memory and files, the
// loads scripts make from a bundle, and the manifest of a bundle set.
#include "Runtime/Export/BindingsRegistration.h"

#include <string>
#include <vector>

#include "Runtime/Export/ScriptingAsyncOperations.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/AssetBundleManager.h"
#include "Runtime/Misc/AssetBundleManifest.h"
#include "Runtime/Misc/AssetBundleUtility.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Utilities/AsciiCase.h"

namespace
{
// Both argument types turn a managed wrapper into its native object at the point of use; the
// bindings below dereference them first, before they read names or build arrays.
typedef ReadOnlyScriptingObjectOfType<AssetBundle> BundleArg;
typedef ReadOnlyScriptingObjectOfType<AssetBundleManifest> ManifestArg;

// The request behind the managed object ("GetRef" when released).
AssetBundleCreateRequest& CreateRequestOf(MonoObject* self)
{
    // The managed object stores a plain AsyncOperation pointer, so the downcast holds only because
    // CreateFromMemory puts an AssetBundleCreateRequest behind this managed class. Another kind of
    // operation stored there would make the cast invalid.
    return static_cast<AssetBundleCreateRequest&>(ScriptingObjectWithIntPtrField<AsyncOperation>(self).GetRef());
}

// Copies native strings into a new managed string array, in order and with duplicates kept. An
// empty vector gives an array of length 0, not null, so scripts can loop over the result without a
// null test.
MonoArray* NewStringArray(const std::vector<std::string>& texts)
{
    MonoArray* array = scripting_array_new(GetCommonScriptingClasses().string, sizeof(void*), texts.size());
    // Each string is a managed allocation of its own, stored in the array as soon as it is made.
    // The setter takes an object reference, hence the cast from the string type.
    for (size_t i = 0; i < texts.size(); ++i)
        Scripting::SetScriptingArrayObjectElementImpl(array, static_cast<int>(i),
                                                      reinterpret_cast<MonoObject*>(scripting_string_new(texts[i])));
    return array;
}

// The bytes of a managed byte array; false for a null array.
bool BytesOf(MonoArray* array, const void*& bytes, int& size)
{
    if (array == nullptr)
        return false;
    // The length is in elements, which are bytes here, as the element size of 1 below says.
    size = scripting_array_length_safe(array);
    // An empty array has no first element to point at, so it gives null bytes and size 0 and still
    // returns true. Only a null array makes the two callers answer null; an empty one goes on to
    // the bundle code.
    bytes = size > 0 ? scripting_array_element_ptr(array, 0, 1) : nullptr;
    return true;
}

// An "AssetBundleRequest" over a bundle load, its fields after the pointer
// the bundle's wrapper, the name as the script passed it and the type.
MonoObject* NewAssetBundleRequest(MonoObject* self, MonoString* name, MonoObject* type, bool withSubAssets)
{
    // Shared by both asynchronous loads, which differ only in withSubAssets. The load is started
    // first and the managed request is wrapped round it afterwards.
    AssetBundle& bundle = *BundleArg(self);
    LoadAssetBundleOperation* operation = nullptr;
    {
        // The native copy of the name lives only inside this block and is gone before the managed
        // request is allocated. The request keeps the script's own string instead.
        const std::string path = ICallString(name);
        operation = LoadAssetBundleOperation::LoadAssetBundle(bundle, path, withSubAssets);
    }
    // This call takes over the operation's reference. If the managed object can't be made, it has
    // already released the operation, so nothing is left to free here.
    MonoObject* request = NewScriptingAsyncOperation(GetCommonScriptingClasses().assetBundleRequest, operation);
    if (request != nullptr)
    {
        // These fields are managed references, so the request keeps the bundle's wrapper, the name
        // and the type reachable for as long as the script holds it. The field names must match
        // those of the managed class: a name that isn't found is skipped without an error.
        SetScriptingRequestField(request, "m_AssetBundle", self);
        SetScriptingRequestField(request, "m_Path", reinterpret_cast<MonoObject*>(name));
        SetScriptingRequestField(request, "m_Type", type);
    }
    return request;
}

// ---------------------------------------------------------------------------
// AssetBundleCreateRequest

MonoObject* AssetBundleCreateRequest_Get_Custom_PropAssetBundle(MonoObject* self)
{
    // The request hands out an instance ID, not a pointer, so the bundle is looked up again on
    // every read of the property.
    const int instanceID = CreateRequestOf(self).GetAssetBundleInstanceID();
    // An ID of 0 means there is no bundle to give, and the script sees null.
    if (instanceID == 0)
        return nullptr;
    // The first lookup finds an object already in memory. Only when that fails is the object read
    // through the persistent manager under the same ID.
    Object* bundle = Object::IDToPointer(instanceID);
    if (bundle == nullptr)
        bundle = ReadObjectFromPersistentManager(instanceID);
    return Scripting::ScriptingWrapperFor(bundle);
}
void AssetBundleCreateRequest_CUSTOM_DisableCompatibilityChecks(MonoObject* self)
{
    CreateRequestOf(self).DisableCompatibilityChecks();
}

// ---------------------------------------------------------------------------
// AssetBundle

MonoObject* AssetBundle_CUSTOM_CreateFromMemory(MonoArray* binary)
{
    const void* bytes = nullptr;
    int size = 0;
    if (!BytesOf(binary, bytes, size))
        return nullptr;
    // The new request's reference passes straight to the managed object, whose InternalDestroy
    // releases it later.
    return NewScriptingAsyncOperation(GetCommonScriptingClasses().assetBundleCreateRequest, AssetBundleCreateRequest::Create(bytes, size));
}
MonoObject* AssetBundle_CUSTOM_CreateFromMemoryImmediate(MonoArray* binary)
{
    const void* bytes = nullptr;
    int size = 0;
    if (!BytesOf(binary, bytes, size))
        return nullptr;
    // Unlike CreateFromMemory, this finishes the extraction before it returns, so the script gets
    // the bundle itself and not a request to wait for.
    return Scripting::ScriptingWrapperFor(ExtractAssetBundle(bytes, size, true));
}
MonoObject* AssetBundle_CUSTOM_CreateFromFile(MonoString* path)
{
    AssetBundle* bundle = nullptr;
    {
        // The path string is dropped at the end of the block; only the bundle pointer is carried
        // out to be wrapped.
        const std::string text = ICallString(path);
        bundle = ExtractAssetBundle(text);
    }
    return Scripting::ScriptingWrapperFor(bundle);
}
MonoObject* AssetBundle_Get_Custom_PropMainAsset(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(LoadMainObjectFromAssetBundle(*BundleArg(self)));
}
bool AssetBundle_CUSTOM_Contains(MonoObject* self, MonoString* name)
{
    AssetBundle& bundle = *BundleArg(self);
    // The lookup key is the name in lower case, so "Props/Crate.PREFAB" is searched as
    // "props/crate.prefab". Only ASCII letters are folded; other characters stay as the script
    // wrote them.
    const std::string lowered = ToLowerASCII(ICallString(name).AsUTF8());
    // The range is a first and last pair of entries, as one name can have several. Equal ends mean
    // no entry, so the name is not in the bundle. Nothing is loaded to find this out.
    const AssetBundle::range entries = bundle.GetPathRange(lowered);
    return entries.first != entries.second;
}
// The old loads answer null whatever they are given.
MonoObject* AssetBundle_CUSTOM_Load(MonoObject*, MonoString*, MonoObject*)
{
    return nullptr;
}
// Null stands in place of a request here, so a caller has no operation to wait on.
MonoObject* AssetBundle_CUSTOM_LoadAsync(MonoObject*, MonoString*, MonoObject*)
{
    return nullptr;
}
// The answer is null and not an empty array, so a caller must test it before reading its length.
MonoArray* AssetBundle_CUSTOM_LoadAll(MonoObject*, MonoObject*)
{
    return nullptr;
}
MonoObject* AssetBundle_CUSTOM_LoadAsset_Internal(MonoObject* self, MonoString* name, MonoObject* type)
{
    AssetBundle& bundle = *BundleArg(self);
    Object* found = nullptr;
    {
        const std::string path = ICallString(name);
        // The system type is turned into a scripting class, which the bundle code receives along
        // with the name. The name is passed in the case the script used; unlike Contains, this
        // binding does not lower it.
        found = LoadNamedObjectFromAssetBundle(bundle, path, Scripting::ClassFromSystemType(type));
    }
    return Scripting::ScriptingWrapperFor(found);
}
MonoObject* AssetBundle_CUSTOM_LoadAssetAsync_Internal(MonoObject* self, MonoString* name, MonoObject* type)
{
    return NewAssetBundleRequest(self, name, type, false);
}
MonoArray* AssetBundle_CUSTOM_LoadAssetWithSubAssets_Internal(MonoObject* self, MonoString* name, MonoObject* type)
{
    AssetBundle& bundle = *BundleArg(self);
    MonoArray* array = nullptr;
    {
        const std::string path = ICallString(name);
        std::vector<Object*> objects;
        // The bundle code fills the vector, and the array is built from it while the vector is
        // still alive.
        LoadAssetWithSubAssetFromAssetBundle(bundle, path, Scripting::ClassFromSystemType(type), objects);
        // The array's element class is the base Object whatever type was asked for, so the managed
        // caller has to convert the elements if it wants a narrower array.
        array = Scripting::CreateScriptingArrayFromOrvikObjects(objects, CLASS_Object);
    }
    return array;
}
MonoObject* AssetBundle_CUSTOM_LoadAssetWithSubAssetsAsync_Internal(MonoObject* self, MonoString* name, MonoObject* type)
{
    return NewAssetBundleRequest(self, name, type, true);
}
void AssetBundle_CUSTOM_Unload(MonoObject* self, bool unloadAllLoadedObjects)
{
    UnloadAssetBundle(*BundleArg(self), unloadAllLoadedObjects);
}
MonoArray* AssetBundle_CUSTOM_GetAllAssetNames(MonoObject* self)
{
    AssetBundle& bundle = *BundleArg(self);
    MonoArray* array = nullptr;
    {
        std::vector<std::string> names;
        GetAllAssetNamesFromAssetBundle(bundle, names);
        array = NewStringArray(names);
    }
    return array;
}
MonoArray* AssetBundle_CUSTOM_GetAllScenePaths(MonoObject* self)
{
    AssetBundle& bundle = *BundleArg(self);
    MonoArray* array = nullptr;
    {
        std::vector<std::string> paths;
        GetAllScenePathsFromAssetBundle(bundle, paths);
        array = NewStringArray(paths);
    }
    return array;
}

// ---------------------------------------------------------------------------
// AssetBundleManifest

typedef void (AssetBundleManifest::*ManifestList)(std::vector<std::string>&) const;
// Both argument-free lists of the manifest run through here; the member pointer picks which one is
// collected. A manifest with nothing to list gives an empty array.
MonoArray* ManifestNames(MonoObject* self, ManifestList list)
{
    AssetBundleManifest& manifest = *ManifestArg(self);
    MonoArray* array = nullptr;
    {
        std::vector<std::string> names;
        (manifest.*list)(names);
        array = NewStringArray(names);
    }
    return array;
}
// The same scheme for lists that depend on a bundle name. Direct and full dependencies have the
// same signature, so a single helper serves both and the caller only names the collecting method.
typedef void (AssetBundleManifest::*ManifestDependencies)(const std::string&, std::vector<std::string>&) const;
MonoArray* ManifestDependencyNames(MonoObject* self, MonoString* bundleName, ManifestDependencies collect)
{
    AssetBundleManifest& manifest = *ManifestArg(self);
    MonoArray* array = nullptr;
    {
        const std::string name = ICallString(bundleName);
        std::vector<std::string> names;
        (manifest.*collect)(name, names);
        array = NewStringArray(names);
    }
    return array;
}
MonoArray* AssetBundleManifest_CUSTOM_GetAllAssetBundles(MonoObject* self)
{
    return ManifestNames(self, &AssetBundleManifest::GetAllAssetBundles);
}
MonoArray* AssetBundleManifest_CUSTOM_GetAllAssetBundlesWithVariant(MonoObject* self)
{
    return ManifestNames(self, &AssetBundleManifest::GetAllAssetBundlesWithVariant);
}
// The hash goes back by value as a struct, so the managed declaration must have the same layout as
// Hash128.
Hash128 AssetBundleManifest_CUSTOM_GetAssetBundleHash(MonoObject* self, MonoString* bundleName)
{
    AssetBundleManifest& manifest = *ManifestArg(self);
    const std::string name = ICallString(bundleName);
    return manifest.GetAssetBundleHash(name);
}
MonoArray* AssetBundleManifest_CUSTOM_GetDirectDependencies(MonoObject* self, MonoString* bundleName)
{
    return ManifestDependencyNames(self, bundleName, &AssetBundleManifest::CollectDirectDependencies);
}
MonoArray* AssetBundleManifest_CUSTOM_GetAllDependencies(MonoObject* self, MonoString* bundleName)
{
    return ManifestDependencyNames(self, bundleName, &AssetBundleManifest::CollectAllDependencies);
}
} // namespace

// The cast drops the function's type, so the compiler can't compare a binding's parameters with
// its managed declaration. A changed signature has to be changed on both sides by hand.
#define ICALL(name) reinterpret_cast<const void*>(&name)
// Ties each managed method name to its native function. The text before "::" is the full class
// name and the text after it the method, and both must match the managed side exactly.
void ExportAssetBundleBindings()
{
    // The table is static, so its entries remain valid after this function returns.
    static const Scripting::InternalCall s_AssetBundleBindings_InternalCalls[] = {
        {"OrvikEngine.AssetBundleCreateRequest::get_assetBundle", ICALL(AssetBundleCreateRequest_Get_Custom_PropAssetBundle)},
        {"OrvikEngine.AssetBundleCreateRequest::DisableCompatibilityChecks",
         ICALL(AssetBundleCreateRequest_CUSTOM_DisableCompatibilityChecks)},
        {"OrvikEngine.AssetBundle::CreateFromMemory", ICALL(AssetBundle_CUSTOM_CreateFromMemory)},
        {"OrvikEngine.AssetBundle::CreateFromMemoryImmediate", ICALL(AssetBundle_CUSTOM_CreateFromMemoryImmediate)},
        {"OrvikEngine.AssetBundle::CreateFromFile", ICALL(AssetBundle_CUSTOM_CreateFromFile)},
        {"OrvikEngine.AssetBundle::get_mainAsset", ICALL(AssetBundle_Get_Custom_PropMainAsset)},
        {"OrvikEngine.AssetBundle::Contains", ICALL(AssetBundle_CUSTOM_Contains)},
        {"OrvikEngine.AssetBundle::Load", ICALL(AssetBundle_CUSTOM_Load)},
        {"OrvikEngine.AssetBundle::LoadAsync", ICALL(AssetBundle_CUSTOM_LoadAsync)},
        {"OrvikEngine.AssetBundle::LoadAll", ICALL(AssetBundle_CUSTOM_LoadAll)},
        {"OrvikEngine.AssetBundle::LoadAsset_Internal", ICALL(AssetBundle_CUSTOM_LoadAsset_Internal)},
        {"OrvikEngine.AssetBundle::LoadAssetAsync_Internal", ICALL(AssetBundle_CUSTOM_LoadAssetAsync_Internal)},
        {"OrvikEngine.AssetBundle::LoadAssetWithSubAssets_Internal", ICALL(AssetBundle_CUSTOM_LoadAssetWithSubAssets_Internal)},
        {"OrvikEngine.AssetBundle::LoadAssetWithSubAssetsAsync_Internal", ICALL(AssetBundle_CUSTOM_LoadAssetWithSubAssetsAsync_Internal)},
        {"OrvikEngine.AssetBundle::Unload", ICALL(AssetBundle_CUSTOM_Unload)},
        {"OrvikEngine.AssetBundle::GetAllAssetNames", ICALL(AssetBundle_CUSTOM_GetAllAssetNames)},
        {"OrvikEngine.AssetBundle::GetAllScenePaths", ICALL(AssetBundle_CUSTOM_GetAllScenePaths)},
    };
    Scripting::RegisterInternalCalls(s_AssetBundleBindings_InternalCalls);
}

// The manifest's calls have a table and an export function of their own, so whoever registers the
// bundle calls must run this one as well.
void ExportAssetBundleManifestBindings()
{
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.AssetBundleManifest::GetAllAssetBundles", ICALL(AssetBundleManifest_CUSTOM_GetAllAssetBundles)},
        {"OrvikEngine.AssetBundleManifest::GetAllAssetBundlesWithVariant", ICALL(AssetBundleManifest_CUSTOM_GetAllAssetBundlesWithVariant)},
        {"OrvikEngine.AssetBundleManifest::GetAssetBundleHash", ICALL(AssetBundleManifest_CUSTOM_GetAssetBundleHash)},
        {"OrvikEngine.AssetBundleManifest::GetDirectDependencies", ICALL(AssetBundleManifest_CUSTOM_GetDirectDependencies)},
        {"OrvikEngine.AssetBundleManifest::GetAllDependencies", ICALL(AssetBundleManifest_CUSTOM_GetAllDependencies)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}
#undef ICALL
