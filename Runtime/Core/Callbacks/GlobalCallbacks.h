// Event lists that engine events fan out to; modules and classes register
// into them and the core never names a module.
#pragma once

#include <string>

#include "Runtime/Core/Callbacks/CallbackArray.h"

// Forward declarations are enough here, since the signatures take these types only by reference or
// pointer.
class AwakeFromLoadQueue;
class Camera;
struct IndexList;
struct RendererCullData;

// Each field is its own list with the default 20 entries, so a 21st registration on one list
// returns false and stores nothing. The type must stay trivially constructible, so a local
// instance needs braces to start empty.
struct GlobalCallbacks
{
    typedef void PlainCallback();
    // The queue is passed by non-const reference, so one callback can change what the next one
    // finds in it.
    typedef void SceneAwakeCallback(const std::string& scenePath, AwakeFromLoadQueue& queue, int loadingMode);
    typedef void CameraCallback(const Camera& camera);
    typedef void CullingOutputCallback(const IndexList* visibleLists, const RendererCullData* cullData);

    CallbackArray<PlainCallback> afterSceneLoaded;
    CallbackArray<PlainCallback> afterDomainReload;
    CallbackArray<PlainCallback> didUnloadScene;
    CallbackArray<SceneAwakeCallback> beforeSceneAwake;
    CallbackArray<SceneAwakeCallback> afterSceneAwake;
    CallbackArray<PlainCallback> cleanupAfterLoad;
    CallbackArray<PlainCallback> unusedList6;
    CallbackArray<PlainCallback> initializedPreloadedPlugins;
    CallbackArray<PlainCallback> initializedEngineGraphics;
    CallbackArray<PlainCallback> unusedList9;
    CallbackArray<PlainCallback> unusedList10;
    CallbackArray<PlainCallback> playerQuit;
    CallbackArray<PlainCallback> unusedList12;
    CallbackArray<PlainCallback> enterPlayModePostStart;
    CallbackArray<PlainCallback> exitPlayMode;
    CallbackArray<CameraCallback> beforeCameraRender;
    CallbackArray<CullingOutputCallback> afterCullingOutputReady;

    static GlobalCallbacks& Get();
};

// The global instance, zero-filled.
extern GlobalCallbacks gGlobalCallback;
