/*
 * Loads the assemblies of a serialized name list into runtime images and keeps the tables that
 * lead from native class IDs to managed classes and back. Waking from load starts a reload in two
 * passes: the engine assembly first, then the script assemblies whose files exist, after which the
 * class tables and the common classes are rebuilt from the new images. Names and images share one
 * index, so a position in the list identifies an assembly throughout. The free functions reach the
 * manager through its context slot, and the pointer-based ones give null or an empty result when
 * the slot is empty.
 */
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "PlatformDependent/Linux/Foundation/TimeSinceStartup.h"

// Points into the current manager's m_ClassIDToVTable rather than owning memory. It has to be set
// again whenever that vector is refilled and nulled whenever the vector is cleared or its owner
// goes away, or it would dangle.
MonoVTable** gClassIDToVTable = nullptr;

namespace
{
const char* const kEngineAssemblyName = "OrvikEngine.dll";
const char* const kEngineNamespace = "OrvikEngine";
const char* const kEngineAudioNamespace = "OrvikEngine.Audio";

const CommonScriptingClasses s_NoCommonClasses{};

// Native class names carry no namespace, so the name is tried in the main engine namespace and
// then in the audio one. A class present in both resolves to the main namespace.
MonoClass* EngineClassOfName(const MonoManager& manager, const char* name)
{
    MonoClass* klass = manager.GetMonoClassWithAssemblyName(name, kEngineNamespace, kEngineAssemblyName);
    if (klass == nullptr)
        klass = manager.GetMonoClassWithAssemblyName(name, kEngineAudioNamespace, kEngineAssemblyName);
    return klass;
}
} // namespace

ScriptingManager::ScriptingManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    SetManagerPtrInContext(ManagerContext::kMonoManager, this);
}

ScriptingManager::~ScriptingManager() {}

// An ID without a managed class of its own answers with the class of its nearest ancestor that has
// one. Negative IDs, IDs past the table and gaps between registered IDs give null, as does any ID
// before the first rebuild.
MonoClass* ScriptingManager::ClassIDToScriptingClass(int classID) const
{
    if (classID < 0 || classID >= static_cast<int>(m_ScriptingClasses.size()))
        return nullptr;
    return m_ScriptingClasses[classID];
}

// Binary search in a vector sorted by class pointer; std::less is used because plain < on
// unrelated pointers has no guaranteed order. The comparison must stay the same as in the sort of
// RebuildClassIDToScriptingClass. Only exact classes match: a script class derived from an engine
// class gives -1, not its base's ID.
int ScriptingManager::ClassIDForScriptingClass(MonoClass* klass) const
{
    auto found =
        std::lower_bound(m_ScriptingClassToClassID.begin(), m_ScriptingClassToClassID.end(), klass,
                         [](const std::pair<MonoClass*, int>& entry, MonoClass* key) { return std::less<MonoClass*>()(entry.first, key); });
    return found != m_ScriptingClassToClassID.end() && found->first == klass ? found->second : -1;
}

MonoObject* ScriptingManager::CreateInstance(MonoClass* klass)
{
    return klass != nullptr ? scripting_object_new(klass) : nullptr;
}

// Fills both directions with different rules: ID to class falls back to ancestors, class to ID
// takes exact name matches only. The engine image must be loaded before this runs, because the
// classes are looked up in it by name.
void ScriptingManager::RebuildClassIDToScriptingClass()
{
    std::vector<int> classIDs;
    Object::FindAllDerivedClasses(CLASS_Object, &classIDs, false);
    int largest = 0;
    for (int id : classIDs)
        largest = std::max(largest, id);
    // The table is indexed by the ID itself, so its size follows the largest ID and not the number
    // of classes: a largest ID of 114 gives 115 slots, with null in those no class uses.
    m_ScriptingClasses.assign(static_cast<size_t>(largest) + 1, nullptr);
    m_ScriptingClassToClassID.clear();

    const MonoManager& manager = static_cast<const MonoManager&>(*this);
    MonoClass* engineObject = manager.GetMonoClassWithAssemblyName("Object", kEngineNamespace, kEngineAssemblyName);
    // Without the managed base class no candidate can be checked, so the forward table stays full
    // of nulls and the reverse one empty.
    if (engineObject == nullptr)
        return;
    for (int classID : classIDs)
    {
        // Climbs from the class towards the root and stops at the first ancestor with a managed
        // counterpart. If class 5 derives from 3 and 3 from 0, and only 0 has a managed class,
        // slot 5 receives the class of 0. ID 0 ends the walk without a request for its superclass.
        for (int current = classID; current != -1; current = current == 0 ? -1 : Object::GetSuperClassID(current))
        {
            const char* name = Object::ClassIDToString(current);
            MonoClass* klass = name != nullptr ? EngineClassOfName(manager, name) : nullptr;
            // The subclass test rejects a managed type that merely shares its name with a native
            // class but does not derive from the managed Object.
            if (klass != nullptr && scripting_class_is_subclass_of(klass, engineObject))
            {
                m_ScriptingClasses[classID] = klass;
                break;
            }
        }
        // The reverse entry uses the class's own name and no ancestor. Otherwise a managed class
        // could map back to a descendant that only borrowed it in the walk above.
        const char* ownName = Object::ClassIDToString(classID);
        MonoClass* own = ownName != nullptr ? EngineClassOfName(manager, ownName) : nullptr;
        if (own != nullptr && scripting_class_is_subclass_of(own, engineObject))
        {
            m_ScriptingClassToClassID.push_back(std::make_pair(own, classID));
            scripting_class_set_orvikclassinformation(own, classID, Object::IsClassIDSealed(classID));
        }
    }
    // The sort is stable so that, if two IDs resolve to the same managed class, the removal of
    // duplicates below keeps the one that came first in classIDs.
    std::stable_sort(m_ScriptingClassToClassID.begin(), m_ScriptingClassToClassID.end(),
                     [](const std::pair<MonoClass*, int>& a, const std::pair<MonoClass*, int>& b)
                     { return std::less<MonoClass*>()(a.first, b.first); });
    m_ScriptingClassToClassID.erase(std::unique(m_ScriptingClassToClassID.begin(), m_ScriptingClassToClassID.end(),
                                                [](const std::pair<MonoClass*, int>& a, const std::pair<MonoClass*, int>& b)
                                                { return a.first == b.first; }),
                                    m_ScriptingClassToClassID.end());
}

MonoManager::MonoManager(MemLabelId label, ObjectCreationMode mode) : ScriptingManager(label, mode)
{
    mono::set_find_plugin_callback(nullptr);
    // Mono turns to these handlers when its own search for a native library fails;
    // mono_fallback_dlopen then looks in the native library folder. They can be registered only
    // once the runtime library is loaded.
    if (mono::IsRuntimeLibraryLoaded())
        mono::dl_fallback_register(mono_fallback_dlopen, mono_fallback_lookup_symbol, mono_fallback_close, nullptr);
    // Class lookup for code below the scripting host (the invocation helpers).
    Scripting::SetClassFromFullNameFunction(scripting_class_from_fullname);
    // Also resets the global vtable pointer, which may still refer to the table of an earlier
    // manager.
    CleanupClassIDMaps();
}

MonoManager::~MonoManager() {}

Object* MonoManager::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(MonoManager, label)(label, mode);
}

void MonoManager::RegisterClass()
{
    // The parent class has to be known before a class that names it, and the test keeps it from
    // being registered again if another manager has already done so.
    if (Object::ClassIDToRTTI(CLASS_GlobalGameManager) == nullptr)
        GlobalGameManager::RegisterClass();
    Object::RegisterClass(CLASS_MonoManager, CLASS_GlobalGameManager, "MonoManager", sizeof(MonoManager), PRODUCE, false, false);
}

void RegisterClass_MonoManager()
{
    RegisterInitializeClassCallback(CLASS_MonoManager, MonoManager::RegisterClass, nullptr, nullptr, nullptr);
}

template <class TransferFunction> void MonoManager::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_MonoScriptManager.m_RuntimeScripts, "m_Scripts");
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        // Version 1 named the engine and editor assemblies differently and
        // kept the game's own assemblies in a set.
        if (transfer.IsOldVersion(1))
        {
            // Slot 1 is blanked and not erased, since assemblies are addressed by index and
            // erasing it would shift the script assemblies. For example, {A, B, Game.dll} with the
            // set {Extra.dll, Game.dll} becomes {OrvikEngine.dll, empty, Game.dll, Extra.dll}.
            if (m_AssemblyNames.size() >= 2)
            {
                m_AssemblyNames[0] = kEngineAssemblyName;
                m_AssemblyNames[1].clear();
            }
            std::set<std::string> customDlls;
            transfer.Transfer(customDlls, "m_CustomDlls");
            for (const std::string& name : customDlls)
            {
                // A name may stand both in the list and in the old set; adding it twice would load
                // the same assembly into two slots.
                if (std::find(m_AssemblyNames.begin(), m_AssemblyNames.end(), name) == m_AssemblyNames.end())
                    m_AssemblyNames.push_back(name);
            }
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(MonoManager)

void MonoManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    ScriptingManager::AwakeFromLoad(mode);
    // Has to come after the transfer, because the reload takes its work from m_AssemblyNames. The
    // result is not passed on; failed loads show up as error messages.
    ReloadAssembly();
}

void MonoManager::MainThreadCleanup()
{
    // The table behind this pointer is a member of this object, so the pointer must be gone before
    // the object is.
    gClassIDToVTable = nullptr;
    RegisterLogPreprocessor(nullptr);
    // The process-wide hooks belong to the manager in the context slot.
    if (GetMonoManagerPtr() == this)
    {
        Scripting::SetClassFromFullNameFunction(nullptr);
        scripting_set_stack_trace_methods(ScriptingMethodMono::Null(), ScriptingMethodMono::Null());
        Scripting::SetEngineImageForExceptions(nullptr);
    }
    ScriptingManager::MainThreadCleanup();
}

// A failure in the engine pass ends the reload, as the script assemblies and class tables depend
// on that image. A failure in the script pass is reported, but the tables are still built from
// whatever loaded. If the runtime was not initialized, nothing is touched and the engine failure
// is returned.
MonoManager::AssemblyLoadFailure MonoManager::ReloadAssembly()
{
    if (!IsMonoInitialized())
        return kFailedLoadingEngineAssembly;
    if (!BeginReloadAssembly())
        return kFailedLoadingEngineAssembly;
    return EndReloadAssembly(GetAvailableDllAssemblyMask()) ? kFailedLoadingScriptAssemblies : kEverythingLoaded;
}

// Detaches native objects from the managed side, then loads the engine assembly alone. The
// detaching comes first because script classes, cached wrappers and common classes all refer to
// the images about to be replaced. Returns false on failure, with the images and class tables
// emptied; EndReloadAssembly must follow only a true result.
bool MonoManager::BeginReloadAssembly()
{
    printf_console("Begin MonoManager ReloadAssembly\n");
    m_ReloadStartTime = GetTimeSinceStartup();
    RemoveErrorWithIdentifierFromConsole(GetInstanceID());
    if (!m_ScriptImages.empty())
        ErrorString("Reload Assembly may not be called multiple times in the player");

    std::vector<Object*> objects;
    Object::FindObjectsOfType(CLASS_ZeruVizorozud, &objects, false);
    for (Object* object : objects)
        static_cast<ZeruVizorozud*>(object)->SetClass(nullptr, nullptr);
    objects.clear();
    Object::FindObjectsOfType(CLASS_Object, &objects, false);
    for (Object* object : objects)
    {
        if (object->GetCachedScriptingObject() != nullptr)
            object->SetCachedScriptingObject(nullptr);
    }

    ClearCommonScriptingClasses(m_CommonScriptingClasses);
    // The nulls matter to LoadAssemblies, which skips an engine-level slot that still has an
    // image. Without them the engine assembly would not be read again.
    std::fill(m_ScriptImages.begin(), m_ScriptImages.end(), nullptr);
    mono::security_set_core_clr_platform_callback(isPlatformCodeCallback);
    mono::security_set_mode(0);
    mono::verifier_set_mode(0);
    mono::orvik_socket_security_enabled_set(0);

    // LoadAssemblies stops at the shorter of the name list and the mask, so a mask of one entry
    // limits this pass to index 0.
    std::vector<bool> engineOnly(1, true);
    const bool failed = LoadAssemblies(engineOnly);
    mono::gc_collect(mono::gc_max_generation());
    if (failed)
    {
        std::fill(m_ScriptImages.begin(), m_ScriptImages.end(), nullptr);
        CleanupClassIDMaps();
        return false;
    }
    return true;
}

// Order matters: the images must be in place before classes can be looked up in them, and the
// class tables come before the managed call that RebuildCommonMonoClasses makes. The return value
// is true on failure, as in LoadAssemblies.
bool MonoManager::EndReloadAssembly(const std::vector<bool>& mask)
{
    const bool failed = LoadAssemblies(mask);
    RebuildClassIDToScriptingClass();
    RebuildCommonMonoClasses();
    if (Object::FindAllDerivedObjects(CLASS_ZeruVizorozud, nullptr, false) != 0)
        ErrorString("Object::FindAllDerivedObjects (ClassID(ZeruVizorozud), NULL) != 0");
    if (Object::FindAllDerivedObjects(CLASS_MonoScript, nullptr, false) != 0)
        ErrorString("Object::FindAllDerivedObjects (ClassID(MonoScript), NULL) != 0");
    printf_console("- Completed reload, in %6.3f seconds\n", GetTimeSinceStartup() - m_ReloadStartTime);
    return failed;
}

// Returns true when an assembly that the mask asked for did not load, and false for an empty name
// list. One failure does not stop the loop, so later assemblies still get their chance. With the
// names {engine, empty, Game.dll, Extra.dll} and the mask {true, false, true, false}, a second
// pass keeps the engine image, skips slot 1, loads Game.dll and leaves Extra.dll without an image.
bool MonoManager::LoadAssemblies(std::vector<bool> mask)
{
    if (m_AssemblyNames.empty())
        return false;
    bool failed = false;
    bool engineLevelAttempted = false;
    for (size_t i = 0; i < m_AssemblyNames.size() && i < mask.size(); ++i)
    {
        if (!mask[i])
        {
            // The image vector is not grown for a skipped entry, so it can end up shorter than the
            // name list. Code that takes an index from the names has to check it against the
            // images too.
            if (i < m_ScriptImages.size())
                m_ScriptImages[i] = nullptr;
            continue;
        }
        if (m_ScriptImages.size() < i + 1)
            m_ScriptImages.resize(i + 1, nullptr);
        if (i < kScriptAssemblies)
        {
            // An engine-level image from the first pass is kept. The flag below then stays false,
            // which also keeps the class library initializer from running a second time in the
            // script pass.
            if (m_ScriptImages[i] != nullptr)
                continue;
            engineLevelAttempted = true;
        }

        const std::string relativePath = GetAssemblyPath(static_cast<int>(i));
        // Cleared before the attempt, so that a failed load leaves null behind and not the image
        // of an earlier load.
        m_ScriptImages[i] = nullptr;
        std::string absolutePath = PathToAbsolutePath(relativePath);
        ConvertSeparatorsToPlatform(absolutePath.data());

        MonoAssembly* assembly = nullptr;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        if (ReadBufferFromFile(bytes, absolutePath) && !bytes.empty())
        {
            MonoImageOpenStatus status = MONO_IMAGE_OK;
            // The third argument makes Mono copy the data, which is why the temporary buffer can
            // be freed below while the image lives on. The path is passed as the image's name
            // because an image opened from memory has none of its own.
            MonoImage* image = mono::image_open_from_data_with_name(
                reinterpret_cast<char*>(bytes.data()), static_cast<uint32_t>(bytes.size()), 1, &status, 0, absolutePath.c_str());
            if (status != MONO_IMAGE_OK || image == nullptr)
                printf_console("Failed loading assembly %s\n", relativePath.c_str());
            else
            {
                printf_console("Loading %s into Orvik Child Domain\n", absolutePath.c_str());
                assembly = mono::assembly_load_from_full(image, absolutePath.c_str(), &status, 0);
                if (status != MONO_IMAGE_OK || assembly == nullptr)
                {
                    printf_console("Failed loading assembly '%s'\n", relativePath.c_str());
                    assembly = nullptr;
                }
                // Gives back the reference taken by opening the image. A loaded assembly holds its
                // own reference, so its image survives; after a failed load this releases the
                // image.
                mono::image_close(image);
            }
        }
        bytes.clear_dealloc();
        if (assembly != nullptr)
        {
            m_ScriptImages[i] = mono::assembly_get_image(assembly);
            if (m_ScriptImages[i] != nullptr)
                continue;
        }
        // A missing file, an empty file, a rejected image and a failed assembly load all arrive
        // here, since success continues the loop above.
        ErrorStringObjectRef("Loading script assembly \"" + relativePath + "\" failed!", *this);
        failed = true;
    }

    // Runs in the pass that read an engine-level assembly, so in a normal reload the managed
    // initializer has finished before script assemblies are loaded.
    if (engineLevelAttempted)
    {
        MonoClass* initializer = GetMonoClassWithAssemblyName("ClassLibraryInitializer", kEngineNamespace, kEngineAssemblyName);
        const ScriptingMethodMono init = Scripting::GetMethod(initializer, "Init");
        if (!init.IsNull())
        {
            ScriptingInvocation invocation(init);
            invocation.logException = false;
            invocation.Invoke();
        }
        Scripting::SetEngineImageForExceptions(m_ScriptImages.empty() ? nullptr : m_ScriptImages[kEngineAssembly]);
    }
    return failed;
}

void MonoManager::RebuildClassIDToScriptingClass()
{
    ScriptingManager::RebuildClassIDToScriptingClass();
    // Sized like the class table, so one class ID is valid as an index into both. The global
    // pointer is taken after the assignment because assigning may move the storage.
    m_ClassIDToVTable.assign(m_ScriptingClasses.size(), nullptr);
    gClassIDToVTable = m_ClassIDToVTable.data();
    for (size_t i = 0; i < m_ScriptingClasses.size(); ++i)
    {
        if (m_ScriptingClasses[i] != nullptr)
            m_ClassIDToVTable[i] = mono::class_vtable(mono::domain_get(), m_ScriptingClasses[i]);
    }
}

// The stack trace methods come out of the common classes, so those are filled first. The managed
// stack trace code is then told the current folder.
void MonoManager::RebuildCommonMonoClasses()
{
    FillCommonScriptingClasses(m_CommonScriptingClasses);
    scripting_set_stack_trace_methods(m_CommonScriptingClasses.stackTraceUtility_ExtractStringFromExceptionInternal,
                                      m_CommonScriptingClasses.stackTraceUtility_PostprocessStacktrace);
    const ScriptingMethodMono setProjectFolder = m_CommonScriptingClasses.stackTraceUtility_SetProjectFolder;
    if (setProjectFolder.IsNull())
        return;
    std::string folder = GetCurrentDirectory();
    // The folder is passed with a closing separator: /home/game becomes /home/game/. An empty
    // result stays empty, as a lone slash would mean the file system root.
    if (!folder.empty())
        folder += "/";
    ConvertSeparatorsToPlatform(folder.data());
    if (!scripting_thread_is_attached())
    {
        ErrorString("Thread is not attached to scripting runtime");
        return;
    }
    ScriptingInvocation invocation(setProjectFolder);
    invocation.Arguments().AddString(folder);
    invocation.Invoke();
}

void MonoManager::CleanupClassIDMaps()
{
    m_ScriptingClasses.clear();
    m_ClassIDToVTable.clear();
    gClassIDToVTable = nullptr;
    ClearCommonScriptingClasses(m_CommonScriptingClasses);
}

// The path is relative, such as Managed/Game.dll, and callers make it absolute. The index is not
// checked and must lie within the name list.
std::string MonoManager::GetAssemblyPath(int index) const
{
    return AppendPathName("Managed", m_AssemblyNames[index]);
}

MonoAssembly* MonoManager::GetAssembly(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_ScriptImages.size()) || m_ScriptImages[index] == nullptr)
        return nullptr;
    return mono::image_get_assembly(m_ScriptImages[index]);
}

int MonoManager::GetAssemblyIndexFromAssemblyName(const std::string& name) const
{
    auto found = std::find(m_AssemblyNames.begin(), m_AssemblyNames.end(), name);
    return found != m_AssemblyNames.end() ? static_cast<int>(found - m_AssemblyNames.begin()) : -1;
}

// The image must not be null: slots without a loaded assembly hold null, and the first of them
// would match.
int MonoManager::GetAssemblyIndexFromImage(MonoImage* image) const
{
    auto found = std::find(m_ScriptImages.begin(), m_ScriptImages.end(), image);
    return found != m_ScriptImages.end() ? static_cast<int>(found - m_ScriptImages.begin()) : -1;
}

std::string MonoManager::GetAssemblyIdentifierFromImage(MonoImage* image) const
{
    const int index = GetAssemblyIndexFromImage(image);
    return index >= 0 && index < static_cast<int>(m_AssemblyNames.size()) ? m_AssemblyNames[index] : std::string();
}

// Only script assemblies count, so the path of an engine-level one gives false. Both sides are
// compared as absolute paths, and backslashes in the argument are turned round first, so a
// relative path with either separator can match.
bool MonoManager::IsThisFileAnAssemblyThatCouldChange(const std::string& path) const
{
    std::string absolute = PathToAbsolutePath(path);
    std::replace(absolute.begin(), absolute.end(), '\\', '/');
    for (size_t i = kScriptAssemblies; i < m_AssemblyNames.size(); ++i)
    {
        if (PathToAbsolutePath(GetAssemblyPath(static_cast<int>(i))) == absolute)
            return true;
    }
    return false;
}

// The mask has two entries and LoadAssemblies stops at its end, so assemblies from index 2 on are
// neither loaded nor cleared by it.
std::vector<bool> MonoManager::GetSystemAssemblyMask(bool load) const
{
    return std::vector<bool>{load, false};
}

// The engine assembly is requested without looking for its file, so its absence is reported as a
// failed load. A script assembly with no file is left out quietly instead. Other engine-level
// slots stay false.
std::vector<bool> MonoManager::GetAvailableDllAssemblyMask() const
{
    std::vector<bool> mask(m_AssemblyNames.size(), false);
    for (size_t i = 0; i < mask.size(); ++i)
    {
        if (i == kEngineAssembly)
            mask[i] = true;
        else if (i >= kScriptAssemblies)
            mask[i] = IsFileCreated(PathToAbsolutePath(GetAssemblyPath(static_cast<int>(i))));
    }
    return mask;
}

// The assembly is sought in three places: the core library by its fixed name, the manager's own
// list, then whatever else the runtime has loaded. A name found in the list is final: if its image
// is missing the answer is null, with no search among the other loaded assemblies.
MonoClass* MonoManager::GetMonoClassWithAssemblyName(const char* className, const char* nameSpace, const char* assemblyName) const
{
    if (!scripting_runtime_is_running())
        return nullptr;
    MonoImage* image = nullptr;
    if (std::strcmp(assemblyName, "mscorlib.dll") == 0)
        image = mono::get_corlib();
    else
    {
        const int index = GetAssemblyIndexFromAssemblyName(assemblyName);
        if (index != -1)
        {
            if (index >= static_cast<int>(m_ScriptImages.size()))
                return nullptr;
            image = m_ScriptImages[index];
        }
        else
        {
            std::string name = assemblyName;
            // Mono knows assemblies by name without the file extension, so System.Core.dll is
            // looked up as System.Core. The lookup finds assemblies that are already loaded and
            // does not load one.
            if (GetPathNameExtension(name) == "dll")
                name = DeletePathNameExtension(name);
            MonoAssemblyName* parsed = mono::assembly_name_new(name.c_str());
            if (parsed == nullptr)
                return nullptr;
            MonoAssembly* loaded = mono::assembly_loaded(parsed);
            mono::assembly_name_free(parsed);
            image = loaded != nullptr ? mono::assembly_get_image(loaded) : nullptr;
        }
    }
    return image != nullptr ? mono::class_from_name(image, nameSpace, className) : nullptr;
}

// The core library is searched first and the images follow in list order, so a script class with
// the same namespace and name as a core class is not found here.
MonoClass* MonoManager::GetMonoClass(const char* className, const char* nameSpace) const
{
    if (!scripting_runtime_is_running())
        return nullptr;
    if (MonoClass* klass = mono::class_from_name(mono::get_corlib(), nameSpace, className))
        return klass;
    for (MonoImage* image : m_ScriptImages)
    {
        if (image == nullptr)
            continue;
        if (MonoClass* klass = mono::class_from_name(image, nameSpace, className))
            return klass;
    }
    return nullptr;
}

MonoClass* MonoManager::GetMonoClassCaseInsensitive(const char* className, const char* nameSpace) const
{
    if (!scripting_runtime_is_running())
        return nullptr;
    for (MonoImage* image : m_ScriptImages)
    {
        if (image == nullptr)
            continue;
        if (MonoClass* klass = mono::class_from_name_case(image, nameSpace, className))
            return klass;
    }
    return nullptr;
}

// Without a namespace there is no direct lookup, so every type definition of each loaded image is
// visited and compared by name. This resolves each class on the way, which makes it far slower
// than the other lookups. Matches from several namespaces or assemblies are all returned.
std::vector<MonoClass*> MonoManager::GetMonoClassesCaseInsensitive(const char* className) const
{
    std::vector<MonoClass*> found;
    if (!scripting_runtime_is_running())
        return found;
    for (MonoImage* image : m_ScriptImages)
    {
        if (image == nullptr)
            continue;
        const int rows = mono::image_get_table_rows(image, MONO_TABLE_TYPEDEF);
        // Metadata rows count from 1, and a token is the table's tag combined with the row: row 3
        // of the type definitions is 0x02000003.
        for (int row = 1; row <= rows; ++row)
        {
            MonoClass* klass = mono::class_get(image, MONO_TOKEN_TYPE_DEF | static_cast<uint32_t>(row));
            if (klass != nullptr && StrICmp(mono::class_get_name(klass), className) == 0)
                found.push_back(klass);
        }
    }
    return found;
}

MonoClass* MonoManager::GetBuiltinMonoClass(const char* className, bool optional) const
{
    return GetBuiltinMonoClass(className, kEngineNamespace, optional);
}

// Looks in the image at index 0 and nowhere else. The optional flag only silences the message; a
// missing class gives null either way.
MonoClass* MonoManager::GetBuiltinMonoClass(const char* className, const char* nameSpace, bool optional) const
{
    MonoClass* klass =
        !m_ScriptImages.empty() && m_ScriptImages[0] != nullptr ? mono::class_from_name(m_ScriptImages[0], nameSpace, className) : nullptr;
    if (klass == nullptr && !optional)
        ErrorString(Format("Mono Class %s couldn't be found! This might lead to random crashes later on!", className));
    return klass;
}

MonoMethod* MonoManager::FindStaticMonoMethod(MonoImage* image, const char* className, const char* nameSpace, const char* methodName) const
{
    MonoClass* klass = image != nullptr ? mono::class_from_name(image, nameSpace, className) : nullptr;
    // A parameter count of -1 accepts any number of parameters, so this lookup cannot choose
    // between overloads.
    return klass != nullptr ? mono::class_get_method_from_name(klass, methodName, -1) : nullptr;
}

MonoMethod* MonoManager::FindStaticMonoMethod(const char* nameSpace, const char* className, const char* methodName) const
{
    MonoClass* klass = GetMonoClass(className, nameSpace);
    return klass != nullptr ? mono::class_get_method_from_name(klass, methodName, -1) : nullptr;
}

// The namespaces are tried in the order listed and the first method found wins. A class that
// exists without the method does not end the search.
MonoMethod* MonoManager::FindStaticMonoMethod(const char* className, const char* methodName) const
{
    for (const char* nameSpace : {"OrvikEngine", "OrvikEditor", "OrvikEditorInternal"})
    {
        if (MonoMethod* method = FindStaticMonoMethod(nameSpace, className, methodName))
            return method;
    }
    return nullptr;
}

// Allocates the object without running a managed constructor. The vtable found during the rebuild
// spares a class lookup for each new wrapper.
MonoObject* MonoManager::MonoInstantiateScriptingWrapperForClassID(int classID) const
{
    if (classID < 0 || classID >= static_cast<int>(m_ClassIDToVTable.size()) || m_ClassIDToVTable[classID] == nullptr)
        return nullptr;
    return mono::object_new_alloc_specific(m_ClassIDToVTable[classID]);
}

namespace
{
UnloadDomainCallback s_UnloadDomainCallback = nullptr;

// A managed exception is logged here and also handed out when the caller gave a place for it, so
// callers need not log it again. A null result alone does not tell a failure from a method that
// returned null or nothing; exceptionOut does so for exceptions.
MonoObject* CallFoundStaticMethod(MonoMethod* method, void** arguments, MonoException** exceptionOut)
{
    if (!scripting_thread_is_attached())
    {
        DebugStringToFile("Thread is not attached to scripting runtime", 0, "", 0, kError | kDontExtractStacktrace);
        return nullptr;
    }
    MonoException* thrown = nullptr;
    MonoObject* result = scripting_method_invoke(scripting_produce_method_from_backend(method), nullptr, arguments, &thrown);
    if (thrown == nullptr)
        return result;
    Scripting::LogException(thrown, 0);
    if (exceptionOut != nullptr)
        *exceptionOut = thrown;
    return nullptr;
}
} // namespace

MonoObject* CallStaticMonoMethod(const char* className, const char* methodName, void** arguments, MonoException** exceptionOut)
{
    // Cleared before the early returns, so a caller never reads a stale exception after a call
    // that did not take place.
    if (exceptionOut != nullptr)
        *exceptionOut = nullptr;
    // Passing a null method is fine here: the callee repeats the thread check before it uses the
    // method, and the call serves to log the message.
    if (!scripting_thread_is_attached())
        return CallFoundStaticMethod(nullptr, arguments, exceptionOut);
    MonoManager* manager = GetMonoManagerPtr();
    MonoMethod* method = manager != nullptr ? manager->FindStaticMonoMethod(className, methodName) : nullptr;
    if (method == nullptr)
    {
        ErrorString(Format("Couldn't call method %s because the class %s or method couldn't be found.", methodName, className));
        return nullptr;
    }
    return CallFoundStaticMethod(method, arguments, exceptionOut);
}

MonoObject* CallStaticMonoMethod(const char* className, const char* nameSpace, const char* methodName, void** arguments,
                                 MonoException** exceptionOut)
{
    if (exceptionOut != nullptr)
        *exceptionOut = nullptr;
    if (!scripting_thread_is_attached())
        return CallFoundStaticMethod(nullptr, arguments, exceptionOut);
    MonoManager* manager = GetMonoManagerPtr();
    MonoMethod* method = manager != nullptr ? manager->FindStaticMonoMethod(nameSpace, className, methodName) : nullptr;
    if (method == nullptr)
    {
        ErrorString(Format(exceptionOut != nullptr ? "Couldn't call method %s because the class %s couldn't be found."
                                                   : "Couldn't call method %s because the class %s or method couldn't be found.",
                           methodName, className));
        return nullptr;
    }
    return CallFoundStaticMethod(method, arguments, exceptionOut);
}

MonoObject* InstantiateScriptingWrapperForClassID(int classID)
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->MonoInstantiateScriptingWrapperForClassID(classID) : nullptr;
}

void RegisterUnloadDomainCallback(UnloadDomainCallback callback)
{
    s_UnloadDomainCallback = callback;
}

void ClearLogCallback()
{
    RegisterLogCallback(nullptr, false);
}

void MonoPrintfRedirect(const char* format, va_list arguments)
{
    printf_consolev(LogType_Debug, format, arguments);
}

std::string MdbFile(const std::string& assemblyPath)
{
    return AppendPathNameExtension(assemblyPath, "mdb");
}

// Debug files follow two naming schemes: MdbFile adds to the full file name, Game.dll.mdb, while
// this one replaces the ending, Game.pdb. A path without .dll keeps its whole name before the new
// extension.
std::string PdbFile(const std::string& assemblyPath)
{
    const size_t dll = assemblyPath.find(".dll");
    return AppendPathNameExtension(dll == std::string::npos ? assemblyPath : assemblyPath.substr(0, dll), "pdb");
}

// Takes assembly, namespace and class in the order the installed hook is called with; the
// manager's method wants them the other way round. All are plain strings, so a mix-up would
// compile.
MonoClass* scripting_class_from_fullname(const char* assemblyName, const char* nameSpace, const char* className)
{
    const MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetMonoClassWithAssemblyName(className, nameSpace, assemblyName) : nullptr;
}

MonoManager* GetMonoManagerPtr()
{
    return static_cast<MonoManager*>(GetManagerPtrFromContext(ManagerContext::kMonoManager));
}

// A reference cannot express that there is no manager, so code that may run without one should use
// GetMonoManagerPtr and test the result.
MonoManager& GetMonoManager()
{
    return static_cast<MonoManager&>(GetManagerFromContext(ManagerContext::kMonoManager));
}

ScriptingManager& GetScriptingManager()
{
    return GetMonoManager();
}

const CommonScriptingClasses& GetCommonScriptingClasses()
{
    const MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetCommonClasses() : s_NoCommonClasses;
}

MonoClass* ClassIDToScriptingClassOrNull(int classID)
{
    const MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->ClassIDToScriptingClass(classID) : nullptr;
}

// The common classes.

MonoClass* RequireOrvikEngineType(const char* name)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* klass = manager != nullptr ? manager->GetMonoClassWithAssemblyName(name, kEngineNamespace, kEngineAssemblyName) : nullptr;
    if (klass == nullptr)
        ErrorString(Format("Unable to find type [%s]%s.%s", kEngineAssemblyName, kEngineNamespace, name));
    return klass;
}

namespace
{
MonoClass* RequireType(const MonoManager& manager, const char* assembly, const char* nameSpace, const char* name)
{
    MonoClass* klass = manager.GetMonoClassWithAssemblyName(name, nameSpace, assembly);
    if (klass == nullptr)
        ErrorString(Format("Unable to find type [%s]%s.%s", assembly, nameSpace, name));
    return klass;
}

// A missing class and a missing method end in the same error and a null method, so callers can
// test the result with IsNull alone.
ScriptingMethodMono RequireMethod(const MonoManager& manager, const char* assembly, const char* nameSpace, const char* className,
                                  const char* methodName)
{
    MonoClass* klass = manager.GetMonoClassWithAssemblyName(className, nameSpace, assembly);
    const ScriptingMethodMono method = Scripting::GetMethod(klass, methodName);
    if (method.IsNull())
        ErrorString(Format("Unable to find method %s in [%s]%s.%s", methodName, assembly, nameSpace, className));
    return method;
}

// The type of the member selects the branch at compile time, because methods, images and classes
// need different lookups and an assignment for one would not compile for another. Within the
// classes, kind decides where to look and whether a miss is an error.
template <class T>
void FillEntry(T& entry, CommonScriptingEntry::Kind kind, const MonoManager& manager, CommonScriptingClasses& common, const char* nameSpace,
               const char* className, const char* methodName)
{
    using namespace CommonScriptingEntry;
    if constexpr (std::is_same_v<T, ScriptingMethodMono>)
        entry = RequireMethod(manager, kind == kCoreMethod ? "mscorlib.dll" : kEngineAssemblyName, nameSpace, className, methodName);
    else if constexpr (std::is_same_v<T, MonoImage*>)
    {
        // The image of the engine's Object class (its entry comes later).
        MonoClass* object = manager.GetMonoClassWithAssemblyName("Object", kEngineNamespace, kEngineAssemblyName);
        entry = object != nullptr ? scripting_class_get_image(object) : nullptr;
    }
    else
    {
        switch (kind)
        {
        case kEngineType:
            entry = RequireType(manager, kEngineAssemblyName, nameSpace, className);
            break;
        case kOptionalEngineType:
            entry = manager.GetMonoClassWithAssemblyName(className, nameSpace, kEngineAssemblyName);
            break;
        case kBuiltinEngineType:
            entry = manager.GetBuiltinMonoClass(className, nameSpace, false);
            break;
        case kCoreType:
            entry = RequireType(manager, "mscorlib.dll", nameSpace, className);
            break;
        case kEnumClass:
            entry = mono::get_enum_class();
            break;
        case kSingleArrayClass:
            // Built from another member of the same structure, so floatSingle must stand before
            // this entry in the list; otherwise the array class would be null.
            entry = common.floatSingle != nullptr ? scripting_array_class_get(common.floatSingle, 1) : nullptr;
            break;
        default:
            break;
        }
    }
}
} // namespace

// The list macro expands to one FillEntry call per member, in list order, so entries can rely on
// those before them. Without a manager the structure is left as it was.
void FillCommonScriptingClasses(CommonScriptingClasses& common)
{
    const MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return;
#define ORVIK_COMMON_ENTRY_FILL(member, kind, nameSpace, className, methodName)                                                            \
    FillEntry(common.member, CommonScriptingEntry::kind, *manager, common, nameSpace, className, methodName);
    ORVIK_COMMON_SCRIPTING_CLASSES(ORVIK_COMMON_ENTRY_FILL)
#undef ORVIK_COMMON_ENTRY_FILL
}

void ClearCommonScriptingClasses(CommonScriptingClasses& common)
{
    common = CommonScriptingClasses();
}
