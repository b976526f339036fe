/*
 * Turns a plug-in name into a loaded library and passes device, render and audio requests on to
 * what was loaded. FindAndLoadOrvikPlugin resolves the name through a cached map, opens the
 * library, looks up its exports and hands them to AddPlugin, which appends a list entry; the event
 * functions then walk that list. The map and the list have separate locks, and loading lets go of
 * the map's before it takes the list's. Both containers are created on first use, so no start-up
 * call has to come first. UnloadAllPlugins empties both but leaves them usable.
 */
#include "Runtime/PluginInterface/Plugins.h"

#include <dlfcn.h>
#include <map>

#include "PlatformDependent/Linux/PluginInterface/PluginUtilities.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
struct Plugin
{
    void* library;
    PluginSetGraphicsDeviceFunc setGraphicsDeviceFunc;
    PluginRenderEventFunc renderEventFunc;
    PluginGetAudioEffectDefinitionsFunc getAudioEffectDefinitionsFunc;
};

typedef dynamic_array<Plugin> PluginList;

PluginList* s_Instance = nullptr;
// Recursive: a plug-in may load another plug-in from inside one of its calls.
Mutex s_RegistryLock;

typedef std::map<std::string, std::string, std::less<std::string>, stl_allocator<std::pair<const std::string, std::string>, kMemManagerId>>
    PathNameMap;

// Also holds names that resolved to themselves, so a name without a library is searched for once,
// not on every call.
PathNameMap* gPathNameMap = nullptr;
Mutex gPathNameMapLock;

// Callers hold s_RegistryLock. Also creates the list when the start-up
// table has not run (tools, tests).
PluginList& Registry()
{
    if (s_Instance == nullptr)
    {
        s_Instance = ORVIK_NEW(PluginList, kMemManager)(kMemManager);
        // From now on the device tells the registered plug-ins of its events.
        SetGfxDevicePluginCallbacks(PluginsSetGraphicsDevice, PluginsRenderMarker);
    }
    return *s_Instance;
}

// Callers hold gPathNameMapLock.
PathNameMap& PathNames()
{
    if (gPathNameMap == nullptr)
        gPathNameMap = ORVIK_NEW(PathNameMap, kMemManager)();
    return *gPathNameMap;
}

// False when the handle was registered already.
bool AddPlugin(void* library, const OrvikPluginFunctions& functions)
{
    // The search and the insertion share one hold of the lock, so two threads loading the same
    // library cannot both add it.
    Mutex::AutoLock lock(s_RegistryLock);
    PluginList& registry = Registry();
    for (const Plugin& plugin : registry)
    {
        // dlopen returns the same handle for a library that is already open, so comparing handles
        // is enough to find a duplicate.
        if (plugin.library == library)
            return false;
    }
    registry.push_back(
        Plugin{library, functions.setGraphicsDeviceFunc, functions.renderEventFunc, functions.getAudioEffectDefinitionsFunc});
    // Still under the lock: no render event reaches the plug-in before it
    // has heard of the device.
    if (IsGfxDevice() && functions.setGraphicsDeviceFunc != nullptr)
    {
        GfxDevice& device = GetGfxDevice();
        functions.setGraphicsDeviceFunc(device.GetNativeGfxDevice(), device.GetRenderer(), kGfxDeviceEventInitialize);
    }
    return true;
}

RegisterRuntimeInitializeAndCleanup s_RegistryCallbacks(OrvikPluginRegistry::StaticInitialize, OrvikPluginRegistry::StaticDestroy, 0);
RegisterRuntimeInitializeAndCleanup s_PathNameCallbacks(PluginPathNameContainer::StaticInitialize, PluginPathNameContainer::StaticDestroy,
                                                        0);
} // namespace

void OrvikPluginRegistry::StaticInitialize()
{
    Mutex::AutoLock lock(s_RegistryLock);
    Registry();
}

void OrvikPluginRegistry::StaticDestroy()
{
    Mutex::AutoLock lock(s_RegistryLock);
    ORVIK_DELETE(s_Instance, kMemManager);
}

void PluginPathNameContainer::StaticInitialize()
{
    Mutex::AutoLock lock(gPathNameMapLock);
    PathNames();
}

void PluginPathNameContainer::StaticDestroy()
{
    Mutex::AutoLock lock(gPathNameMapLock);
    ORVIK_DELETE(gPathNameMap, kMemManager);
}

const char* FindAndLoadOrvikPlugin(const char* name)
{
    if (name == nullptr)
        return nullptr;

    const char* stored;
    std::string path;
    {
        // Released before dlopen and AddPlugin. A plug-in called under s_RegistryLock may come
        // back here and take this lock, so taking the two in the opposite order could deadlock.
        Mutex::AutoLock lock(gPathNameMapLock);
        PathNameMap& names = PathNames();
        PathNameMap::iterator found = names.find(name);
        if (found == names.end())
            found = names.emplace(name, FindPluginExecutable(name)).first;
        // Map nodes stay put until UnloadAllPlugins.
        stored = found->second.c_str();
        // A copy, because UnloadAllPlugins on another thread may clear the map once the lock is
        // released.
        path = found->second;
    }

    // A name with no library resolves to itself: "libc.so.6" stays "libc.so.6" and is returned
    // without being opened here.
    if (!path.empty() && path != name)
    {
        // RTLD_NOW binds every symbol at once, so a library with an unresolved one fails here
        // instead of in the middle of a later call.
        void* library = dlopen(path.c_str(), RTLD_NOW);
        if (library == nullptr)
        {
            const char* error = dlerror();
            ErrorStringMsg("Couldn't open %s, error: %s", path.c_str(), error != nullptr ? error : "");
        }
        else
        {
            OrvikPluginFunctions functions;
            functions.setGraphicsDeviceFunc = reinterpret_cast<PluginSetGraphicsDeviceFunc>(dlsym(library, "OrvikSetGraphicsDevice"));
            functions.renderEventFunc = reinterpret_cast<PluginRenderEventFunc>(dlsym(library, "OrvikRenderEvent"));
            functions.getAudioEffectDefinitionsFunc =
                reinterpret_cast<PluginGetAudioEffectDefinitionsFunc>(dlsym(library, "OrvikGetAudioEffectDefinitions"));
            // Each call opens the library again; the registry keeps one
            // reference, so that UnloadAllPlugins really unloads it.
            if (!AddPlugin(library, functions))
                dlclose(library);
        }
    }
    return stored;
}

void RegisterPlugin(void* library, OrvikPluginFunctions& functions)
{
    // The result is dropped: for a duplicate the caller still holds its own reference, while a
    // newly added handle is closed by UnloadAllPlugins.
    AddPlugin(library, functions);
}

void PluginsSetGraphicsDevice(void* device, int deviceType, GfxDeviceEventType event)
{
    Mutex::AutoLock lock(s_RegistryLock);
    PluginList& registry = Registry();
    // By index: a plug-in may register another one from inside its call.
    for (size_t i = 0; i < registry.size(); ++i)
    {
        // The pointer is copied out before the call, since a registration inside it can grow the
        // array and move the entries.
        if (PluginSetGraphicsDeviceFunc function = registry[i].setGraphicsDeviceFunc)
            function(device, deviceType, event);
    }
}

void PluginsRenderMarker(int eventID)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetRealGfxDevice();
    Mutex::AutoLock lock(s_RegistryLock);
    PluginList& registry = Registry();
    // The size is read again on each pass, so a plug-in registered during this event is appended
    // and receives it too.
    for (size_t i = 0; i < registry.size(); ++i)
    {
        if (PluginRenderEventFunc function = registry[i].renderEventFunc)
        {
            device.BeforePluginRender();
            function(eventID);
            device.AfterPluginRender();
        }
    }
}

size_t PluginsGetCount()
{
    Mutex::AutoLock lock(s_RegistryLock);
    return Registry().size();
}

int GetAudioEffectDefinitions(size_t index, OrvikAudioEffectDefinition*** definitions)
{
    Mutex::AutoLock lock(s_RegistryLock);
    PluginList& registry = Registry();
    // The index is unsigned, so PluginsGetCount() - 1 on an empty registry wraps to the largest
    // size_t and is refused here.
    if (index >= registry.size() || registry[index].getAudioEffectDefinitionsFunc == nullptr)
        return 0;
    return registry[index].getAudioEffectDefinitionsFunc(definitions);
}

void PluginsInitializePreloadedPlugins(const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        FindAndLoadOrvikPlugin(name.c_str());
}

void UnloadAllPlugins()
{
    {
        Mutex::AutoLock lock(s_RegistryLock);
        // Taken out first: a library's teardown may call back into the registry.
        PluginList closing(kMemManager);
        closing.swap(Registry());
        for (const Plugin& plugin : closing)
            dlclose(plugin.library);
    }
    // Ends the life of the pointers FindAndLoadOrvikPlugin returned; the next lookup resolves the
    // name anew.
    Mutex::AutoLock lock(gPathNameMapLock);
    PathNames().clear();
}

std::string GetApplicationNativeLibsPath()
{
    return AppendPathName(GetApplicationPath(), "Contents/Frameworks/MonoEmbedRuntime/osx");
}
