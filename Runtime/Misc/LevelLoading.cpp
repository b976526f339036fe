#include "Runtime/Misc/LevelLoading.h"

#include <set>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GI/GISceneManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/GameObjectSearches.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Objects with this hide flag survive the destruction of the scene.
const int kKeepAcrossLoadHideFlag = 4;

Object* FindOrLoad(int instanceID)
{
    return InstanceIDToObject(instanceID);
}

void RunDelayedCallsAfterLevelLoad()
{
    if (Object* manager = GetManagerPtrFromContext(ManagerContext::kDelayedCallManager))
        static_cast<DelayedCallManager*>(manager)->Update(DelayedCallManager::kDelayedAfterLevelLoad);
}

void AwakePhysicsManager()
{
    if (Object* physics = GetManagerPtrFromContext(ManagerContext::kPhysicsManager))
        physics->AwakeFromLoad(kDefaultAwakeFromLoad);
}

// The first lightmap settings among the queue's managers.
LightmapSettings* GetLightmapSettingsFromQueue(AwakeFromLoadQueue& queue)
{
    for (const AwakeFromLoadQueue::Item& item : queue.GetItems(AwakeFromLoadQueue::kManagersQueue))
    {
        Object* object = FindOrLoad(item.objectPPtr);
        if (object != nullptr && object->IsDerivedFrom(CLASS_LightmapSettings))
            return dynamic_cast<LightmapSettings*>(object);
    }
    return nullptr;
}

bool HasLightmap(int index)
{
    // GetLightmapIndexInt reads 0xFFFF as -1; 0xFFFE also means none.
    return index != -1 && index != 0xFFFF && index != 0xFFFE;
}

void ApplyQualitySettings()
{
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->ApplySettings(-1, false);
}
} // namespace

LevelLoading gLoadLevel;

LevelLoading::LevelLoading() : loadedLevelIndex(-1), dontDestroyOnLoadList(kMemDynamicArray), loadedFromAssetBundle(false) {}

void LevelLoading::ResetLoadLevel(int levelIndex)
{
    dontDestroyOnLoadList.clear_dealloc();
    loadedLevelIndex = levelIndex;
    loadedLevelPath.clear();
    loadedFromAssetBundle = false;
    loadedLateBoundLevelName.clear();
    pendingLateBoundLevelName.clear();
}

void LevelLoading::LoadLevel(int levelIndex, const std::string& levelPath, AwakeFromLoadQueue& queue)
{
    // What the kept objects hold on to is kept with them.
    std::set<SInt32> keep;
    for (size_t i = 0; i < dontDestroyOnLoadList.size();)
    {
        Object* object = FindOrLoad(dontDestroyOnLoadList[i]);
        if (object == nullptr)
        {
            dontDestroyOnLoadList[i] = dontDestroyOnLoadList.back();
            dontDestroyOnLoadList.pop_back();
            continue;
        }
        CollectPPtrs(*object, &keep);
        ++i;
    }

    // Only the flags set here are cleared again: objects that carried the
    // flag before keep it.
    std::vector<int> marked;
    for (SInt32 id : keep)
    {
        Object* object = FindOrLoad(id);
        if (object == nullptr || (object->GetHideFlags() & kKeepAcrossLoadHideFlag) != 0)
            continue;
        object->SetHideFlags(object->GetHideFlags() | kKeepAcrossLoadHideFlag);
        marked.push_back(id);
    }

    if (IAudio* audio = GetIAudio())
        audio->PauseVideoTextures();

    UnloadGameScene();

    for (int id : marked)
    {
        if (Object* object = FindOrLoad(id))
            object->SetHideFlags(object->GetHideFlags() & ~kKeepAcrossLoadHideFlag);
    }

    loadedLevelIndex = levelIndex;
    loadedLevelPath = levelPath;
    loadedFromAssetBundle = levelIndex < 0;
    if (loadedFromAssetBundle)
    {
        loadedLateBoundLevelName = pendingLateBoundLevelName;
        pendingLateBoundLevelName.clear();
    }

    CompletePreloadManagerLoadLevel(levelPath, queue);

    MessageData data;
    data.SetData(levelIndex, kMessageParamInt);
    SendMessageToEveryone(kLevelWasLoaded, data);
    if (GISceneManager::IsAvailable())
        GISceneManager::Get()->SceneLoadedRuntime(levelPath);

    gGlobalCallback.afterSceneLoaded.Invoke();

    if (Object* time = GetManagerPtrFromContext(ManagerContext::kTimeManager))
        static_cast<TimeManager*>(time)->DidFinishLoadingLevel();
}

// ---------------------------------------------------------------------------
// Naming

std::string GetLateBoundLevelPath(const std::string& levelName)
{
    const std::string component = Format("BuildPlayer-%s", levelName.c_str());
    return AppendPathName(AppendPathName("archive:/", component), component);
}

bool GetHasLateBoundLevelFromAssetBundle(const std::string& levelName)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr && manager->HasMemoryOrCachedSerializedFile(GetLateBoundLevelPath(levelName));
}

bool GetLevelAndAssetPath(const std::string& levelName, int levelIndex, std::string* levelPath, std::string* assetPath, int* loadedIndex)
{
    levelPath->clear();
    assetPath->clear();
    *loadedIndex = -1;

    BuildSettings* settings = GetBuildSettingsPtr();
    int index = levelIndex;
    if (levelIndex == -1)
    {
        if (GetHasLateBoundLevelFromAssetBundle(levelName))
        {
            *levelPath = GetLateBoundLevelPath(levelName);
            *assetPath = *levelPath + ".sharedAssets";
            gLoadLevel.pendingLateBoundLevelName = levelName.c_str();
            return true;
        }
        index = settings != nullptr ? settings->GetLevelIndex(levelName) : -1;
    }

    const std::string path = settings != nullptr ? settings->GetLevelPathName(index) : std::string();
    if (!path.empty() && IsFileCreated(path))
    {
        *levelPath = path;
        *loadedIndex = index;
        *assetPath = Format("sharedassets%d.assets", index);
        return true;
    }

    ErrorStringMsg("Level '%s' (%d) couldn't be loaded because it has not been added to the build settings.\nTo add a level to the build "
                   "settings use the menu File->Build Settings...",
                   levelName.c_str(), index);
    return false;
}

void DontDestroyOnLoad(Object& object)
{
    gLoadLevel.dontDestroyOnLoadList.push_back(object.GetInstanceID());
}

// ---------------------------------------------------------------------------
// The main-thread steps of a load

void PlayerLoadLevelFromThread(int levelIndex, const std::string& levelPath, AwakeFromLoadQueue& queue)
{
    gLoadLevel.LoadLevel(levelIndex, levelPath, queue);
}

void CompletePreloadManagerLoadLevel(const std::string& levelPath, AwakeFromLoadQueue& queue)
{
    ResetInput();
    queue.RegisterObjectInstanceIDs();
    LoadManagers(queue);
    gGlobalCallback.beforeSceneAwake.Invoke(levelPath, queue, static_cast<int>(LoadLevelOperation::kLoadLevel));
    queue.PersistentManagerAwakeFromLoad();
    gGlobalCallback.afterSceneAwake.Invoke(levelPath, queue, static_cast<int>(LoadLevelOperation::kLoadLevel));
    CleanupAfterLoad();
}

void CleanupAfterLoad()
{
    gGlobalCallback.cleanupAfterLoad.Invoke();
    if (RenderBufferManager* renderBuffers = GetRenderBufferManagerPtr())
        renderBuffers->GarbageCollect(0);
    if (IsGfxDevice())
        GetGfxDevice().InvalidateState();
    ClearRepeatingLogMessageState();
    // What the previous scene's scripts left behind is collected now, at a
    // load, rather than in a later frame.
    if (scripting_domain_get() != nullptr)
        scripting_gc_collect(scripting_gc_maxgeneration());
    GetRenderManager().UpdateAllRenderers();
    AwakePhysicsManager();
    RunDelayedCallsAfterLevelLoad();
    ApplyQualitySettings();
}

void CompletePreloadMainData(AwakeFromLoadQueue& queue)
{
    const std::string path = "mainData";
    ResetInput();
    DestroyLevelManagers();
    queue.RegisterObjectInstanceIDs();
    LoadManagers(queue);

    const int mode = static_cast<int>(LoadLevelOperation::kLoadMainData);
    gGlobalCallback.beforeSceneAwake.Invoke(path, queue, mode);
    queue.PersistentManagerAwakeFromLoad();
    gGlobalCallback.afterSceneAwake.Invoke(path, queue, mode);

    AwakePhysicsManager();
    RunDelayedCallsAfterLevelLoad();
    ApplyQualitySettings();
    GetRenderManager().UpdateAllRenderers();
    if (GISceneManager::IsAvailable())
        GISceneManager::Get()->SceneLoadedRuntime(path);
}

void PostLoadLevelAdditive(const std::string& levelPath, AwakeFromLoadQueue& queue, LoadLevelOperation::LoadingMode mode)
{
    queue.RegisterObjectInstanceIDs();
    gGlobalCallback.beforeSceneAwake.Invoke(levelPath, queue, static_cast<int>(mode));
    queue.PersistentManagerAwakeFromLoad();
    gGlobalCallback.afterSceneAwake.Invoke(levelPath, queue, static_cast<int>(mode));
    MergeLightmapData(queue);
}

// ---------------------------------------------------------------------------
// Lightmaps of additive loads

void MergeLightmapData(AwakeFromLoadQueue& queue)
{
    LightmapSettings* loaded = GetLightmapSettingsFromQueue(queue);
    if (loaded == nullptr)
        return;

    LightmapSettings* current = GetLightmapSettingsPtr();
    if (loaded->GetLightmapCount() > 0 && current != nullptr && current != loaded)
    {
        const int currentMode = current->GetLightmapsModeLegacy();
        const int loadedMode = loaded->GetLightmapsModeLegacy();
        if (currentMode != loadedMode)
            WarningStringMsg("The loaded level has a different lightmaps mode than the current one. Current: %d. Loaded: %d. Will use: %d.",
                             currentMode, loadedMode, currentMode);
        PatchRendererLightmapIndices(queue);
        current->AppendLightmaps(loaded->GetLightmaps());
    }
    // The added scene's settings are merged (or empty): the current ones stay in charge.
    if (loaded != current)
        DestroyObjectHighLevel(loaded, false);
}

void PatchRendererLightmapIndices(AwakeFromLoadQueue& queue)
{
    LightmapSettings* current = GetLightmapSettingsPtr();
    const int offset = current != nullptr ? current->GetLightmapCount() : 0;
    if (offset == 0)
        return;

    for (const AwakeFromLoadQueue::Item& item : queue.GetItems(AwakeFromLoadQueue::kGameObjectAndComponentQueue))
    {
        Object* object = FindOrLoad(item.objectPPtr);
        if (object == nullptr || !object->IsDerivedFrom(CLASS_Renderer))
            continue;
        Renderer* renderer = dynamic_cast<Renderer*>(object);
        if (renderer == nullptr)
            continue;
        const int baked = renderer->GetLightmapIndexInt(kStaticLightmap);
        if (HasLightmap(baked))
            renderer->SetLightmapIndexInt(baked + offset, kStaticLightmap);
        const int realtime = renderer->GetLightmapIndexInt(kDynamicLightmap);
        if (HasLightmap(realtime))
            renderer->SetLightmapIndexInt(realtime + offset, kDynamicLightmap);
    }
}

// ---------------------------------------------------------------------------
// Destroying the scene

void CollectSceneGameObjects(dynamic_array<int>& ids)
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(CLASS_GameObject, &objects, false);
    for (Object* object : objects)
    {
        if (object->IsPersistent() || (object->GetHideFlags() & kKeepAcrossLoadHideFlag) != 0)
            continue;
        ids.push_back(object->GetInstanceID());
    }
}

void DestroyGameObjectsRootsFirst(const dynamic_array<int>& ids)
{
    // Roots first: destroying a root takes its children with it.
    for (int id : ids)
    {
        Object* object = Object::IDToPointer(id);
        if (object == nullptr || !object->IsDerivedFrom(CLASS_GameObject))
            continue;
        Transform* transform = static_cast<Orvik::GameObject*>(object)->QueryComponentTransform();
        if (transform == nullptr || transform->GetParent() == nullptr)
            DestroyObjectHighLevel(object, false);
    }
    for (int id : ids)
    {
        if (Object* object = Object::IDToPointer(id))
            DestroyObjectHighLevel(object, false);
    }
}

void UnloadGameScene()
{
    const ABSOLUTE_TIME start = GetAbsoluteTime();

    dynamic_array<int> ids(kMemTempAlloc);
    CollectSceneGameObjects(ids);

    DestroyGameObjectsRootsFirst(ids);

    dynamic_array<int> managers(kMemTempAlloc);
    CollectLevelGameManagers(managers, false);
    for (int id : managers)
    {
        if (Object* manager = Object::IDToPointer(id))
            DestroyObjectHighLevel(manager, false);
    }

    gGlobalCallback.didUnloadScene.Invoke();

    const ABSOLUTE_TIME elapsed = GetAbsoluteTime() - start;
    printf_console("UnloadTime: %f ms\n", static_cast<float>(static_cast<double>(GetProfileTime(elapsed)) * 1e-9) * 1000.0f);
}

// ---------------------------------------------------------------------------
// Queries

bool IsLoadingLevel()
{
    PreloadManager* manager = GetPreloadManagerPtr();
    return manager != nullptr && manager->IsLoadingOrQueued();
}

int PlayerGetLoadedLevel()
{
    return gLoadLevel.loadedLevelIndex;
}

std::string PlayerGetLoadedLevelName()
{
    if (gLoadLevel.loadedLevelIndex >= 0)
    {
        BuildSettings* settings = GetBuildSettingsPtr();
        return settings != nullptr ? settings->GetLevelName(gLoadLevel.loadedLevelIndex) : std::string();
    }
    if (gLoadLevel.loadedFromAssetBundle)
        return std::string(gLoadLevel.loadedLateBoundLevelName.c_str());
    return std::string();
}

std::string PlayerGetLoadedLevelPath()
{
    return gLoadLevel.loadedLevelPath;
}

int PlayerGetLevelCount()
{
    BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr ? settings->GetLevelCount() : 0;
}

void LevelLoadingLoop()
{
    Thread::Sleep(0.01);
}
