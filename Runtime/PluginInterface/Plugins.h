// Native plug-ins: shared libraries that scripts call through the managed
// runtime's native imports and that may hook into rendering and audio. A
// plug-in is found by name in the game's "Contents/Plugins" folder, loaded,
// and registered with whichever of its three entry points it exports.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"

struct OrvikAudioEffectDefinition;

// "OrvikSetGraphicsDevice", "OrvikRenderEvent", "OrvikGetAudioEffectDefinitions".
typedef void (*PluginSetGraphicsDeviceFunc)(void* device, int deviceType, int eventType);
typedef void (*PluginRenderEventFunc)(int eventID);
typedef int (*PluginGetAudioEffectDefinitionsFunc)(OrvikAudioEffectDefinition*** definitions);

// The entry points a library exports; null when missing.
struct OrvikPluginFunctions
{
    PluginSetGraphicsDeviceFunc setGraphicsDeviceFunc = nullptr;
    PluginRenderEventFunc renderEventFunc = nullptr;
    PluginGetAudioEffectDefinitionsFunc getAudioEffectDefinitionsFunc = nullptr;
};

// The loaded plug-ins in registration order. Registration happens on the
// thread that resolves a native import, render events arrive on the
// rendering thread: every access holds the registry's lock, and so do the
// calls into the plug-ins, so that a library is never closed under a call.
class OrvikPluginRegistry
{
public:
    static void StaticInitialize();
    static void StaticDestroy();
};

// The name → resolved path cache, guarded by its own lock.
class PluginPathNameContainer
{
public:
    static void StaticInitialize();
    static void StaticDestroy();
};

// Resolves the name (FindPluginExecutable) once and caches the answer; when
// it names a library, opens it and registers it. Returns the resolved path,
// valid until UnloadAllPlugins; the name itself when no library was found
// (the caller then loads the name on its own). A library that cannot be
// opened logs "Couldn't open %s, error: %s" and is not registered.
const char* FindAndLoadOrvikPlugin(const char* name);
// Adds a loaded library (a handle already registered is ignored). When a
// graphics device exists, the plug-in gets the device event at once.
void RegisterPlugin(void* library, OrvikPluginFunctions& functions);
// Forwards a device event to every plug-in, in registration order.
void PluginsSetGraphicsDevice(void* device, int deviceType, GfxDeviceEventType event);
// Forwards a render event to every plug-in, each call bracketed by the real
// device's BeforePluginRender / AfterPluginRender. Nothing without a device.
void PluginsRenderMarker(int eventID);
size_t PluginsGetCount();
// The effect definitions of the plug-in at index; 0 when there is no such
// plug-in or it exports no definitions.
int GetAudioEffectDefinitions(size_t index, OrvikAudioEffectDefinition*** definitions);
// Loads every named plug-in (the build settings' preloaded list), in order;
// a missing one is skipped.
void PluginsInitializePreloadedPlugins(const std::vector<std::string>& names);
// Closes every library and forgets every resolved name.
void UnloadAllPlugins();
// The folder of the scripting runtime's own native libraries.
std::string GetApplicationNativeLibsPath();
