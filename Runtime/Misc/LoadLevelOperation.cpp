#include "Runtime/Misc/LoadLevelOperation.h"

#include <algorithm>

#include "Runtime/Graphics/Substance/SubstanceSystem.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/AssetBundleManager.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/UnloadUnusedAssetsOperation.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The local file ID of the PreloadData in every shared-assets file.
const SInt64 kPreloadDataFileID = 1;
} // namespace

LoadLevelOperation::LoadLevelOperation()
    : m_AllowSceneActivation(true), m_PreloadAssets(kMemDynamicArray), m_LevelIndex(-1), m_LoadingMode(kLoadLevel),
      m_MustCompleteNextFrame(false), m_AwakeQueue(kMemSerialization)
{
}

LoadLevelOperation::~LoadLevelOperation()
{
    ForgetAssetsOnDemand();
}

bool LoadLevelOperation::IsSupportedLoadingMode(int mode)
{
    return mode == kLoadLevel || mode == kLoadMainData || IsAdditiveLoadingMode(mode);
}

LoadLevelOperation* LoadLevelOperation::LoadLevel(const std::string& levelPath, const std::string& assetPath, int levelIndex,
                                                  LoadingMode mode, bool mustCompleteNextFrame)
{
    if (!IsSupportedLoadingMode(mode))
    {
        ErrorStringMsg("Loading mode %d is not supported; the scene '%s' is not loaded.", static_cast<int>(mode), levelPath.c_str());
        return nullptr;
    }

    LoadLevelOperation* operation = new LoadLevelOperation();
    operation->m_LevelPath.assign(levelPath.c_str(), levelPath.size());
    operation->m_AssetPath.assign(assetPath.c_str(), assetPath.size());
    operation->m_LoadingMode = mode;
    operation->m_LevelIndex = levelIndex;
    operation->m_MustCompleteNextFrame = mustCompleteNextFrame;
    GetPreloadManager().AddToQueue(operation);

    // Queued after the load with the same priority, so it runs once the old
    // scene is gone.
    if (mode == kLoadLevel)
    {
        if (AsyncOperation* unload = CreateUnloadUnusedAssetsOperation(true))
            unload->Release();
    }
    return operation;
}

void LoadLevelOperation::CollectPreloadAssets()
{
    if (m_AssetPath.empty())
        return;
    PersistentManager& manager = GetPersistentManager();
    const int preloadID = manager.GetInstanceIDFromPathAndFileID(std::string(m_AssetPath.c_str(), m_AssetPath.size()), kPreloadDataFileID);
    if (preloadID == 0)
        return;

    LockObjectCreation();
    Object* object = Object::IDToPointer(preloadID);
    UnlockObjectCreation();
    if (object == nullptr)
        object = manager.ReadObjectThreaded(preloadID);
    // Object 1 of a damaged or foreign file may be anything: only a
    // PreloadData gives a list.
    if (object == nullptr || !object->IsDerivedFrom(CLASS_PreloadData))
        return;

    const PreloadData& preload = *static_cast<PreloadData*>(object);
    m_PreloadAssets.resize_uninitialized(preload.m_Assets.size());
    for (size_t i = 0; i < preload.m_Assets.size(); ++i)
        m_PreloadAssets[i] = preload.m_Assets[i].GetInstanceID();
    if (AssetBundleManager* bundles = GetAssetBundleManagerPtr())
        bundles->CollectPreloadData(preload.m_Dependencies, m_PreloadAssets, false, false);
}

void LoadLevelOperation::Perform()
{
    if (SubstanceSystem* substances = GetSubstanceSystemPtr())
        substances->IncrementLoadOperationCounter();
    CollectPreloadAssets();

    PersistentManager& manager = GetPersistentManager();
    const std::string levelPath(m_LevelPath.c_str(), m_LevelPath.size());
    const std::string assetPath(m_AssetPath.c_str(), m_AssetPath.size());

    // The scene's objects to read, and the positions among them of those woken
    // together on the main thread (the others are integrated in time slices).
    dynamic_array<SInt64> loadFileIDs(kMemTempAlloc);
    dynamic_array<int> awakePositions(kMemTempAlloc);
    if (!levelPath.empty())
    {
        dynamic_array<SInt64> fileIDs(kMemTempAlloc);
        dynamic_array<int> classIDs(kMemTempAlloc);
        const bool additive = IsAdditiveLoadingMode(m_LoadingMode);
        manager.Lock();
        manager.GetAllFileIDsAndClassIDsFromPath(levelPath, fileIDs, classIDs);
        const size_t count = std::min(fileIDs.size(), classIDs.size());
        for (size_t i = 0; i < count; ++i)
        {
            const int classID = classIDs[i];
            // Project-wide managers come from "mainData" only.
            if (Object::IsDerivedFromClassID(classID, CLASS_GlobalGameManager))
                continue;
            // An added scene keeps the current scene's managers, except its
            // lightmaps and navigation data, which are merged.
            if (additive && Object::IsDerivedFromClassID(classID, CLASS_LevelGameManager) && classID != CLASS_LightmapSettings &&
                classID != CLASS_NavMeshSettings)
                continue;
            loadFileIDs.push_back(fileIDs[i]);
            if (!IsTimeslicableAsset(classID))
                awakePositions.push_back(static_cast<int>(loadFileIDs.size() - 1));
        }
        manager.Unlock();
    }

    // A cancelled load (a quit) is abandoned, never integrated: what it read
    // is left in the activation queue, which the quit empties, instead of
    // being sorted out for the integration.
    LoadProgress& progress = BeginLoadProgress(static_cast<float>(m_PreloadAssets.size() + loadFileIDs.size()));
    manager.LoadObjectsThreaded(m_PreloadAssets.data(), static_cast<int>(m_PreloadAssets.size()), progress);
    if (!assetPath.empty())
        manager.LoadFileCompletelyThreaded(assetPath, nullptr, nullptr, -1, false, progress);
    if (!manager.IsLoadingCancelled())
        manager.ExtractTimeSliceAwakeFromLoadQueue(m_TimeSliceAwakeQueue);

    manager.Lock();
    // An empty list must not reach the whole-file load, which reads every
    // object (global managers included) when it gets none.
    if (!loadFileIDs.empty())
    {
        dynamic_array<int> instanceIDs(kMemTempAlloc);
        instanceIDs.resize_initialized(loadFileIDs.size(), 0);
        manager.LoadFileCompletelyThreaded(levelPath, loadFileIDs.data(), instanceIDs.data(), static_cast<int>(loadFileIDs.size()), true,
                                           progress);
        if (!manager.IsLoadingCancelled())
        {
            dynamic_array<int> awakeIDs(kMemTempAlloc);
            awakeIDs.reserve(awakePositions.size());
            for (int position : awakePositions)
                awakeIDs.push_back(instanceIDs[static_cast<size_t>(position)]);
            // The scene's own packages and shaders stay reachable for its
            // materials, which are woken first (in time slices).
            manager.ExtractAwakeFromLoadQueue(awakeIDs.data(), static_cast<int>(awakeIDs.size()), m_AwakeQueue, true);
        }
    }
    if (!manager.IsLoadingCancelled())
        manager.ExtractTimeSliceAwakeFromLoadQueue(m_TimeSliceAwakeQueue);
    UnloadStreams();
    manager.Unlock();

    SetProgress(0.9f);
}

void LoadLevelOperation::UnloadStreams()
{
    PersistentManager& manager = GetPersistentManager();
    const std::string paths[] = {std::string(m_LevelPath.c_str(), m_LevelPath.size()),
                                 std::string(m_AssetPath.c_str(), m_AssetPath.size())};
    for (const std::string& path : paths)
    {
        if (!path.empty() && !manager.HasMemoryOrCachedSerializedFile(path))
            manager.UnloadStream(path);
    }
}

void LoadLevelOperation::CleanupMemory()
{
    m_PreloadAssets.clear_dealloc();
    m_AwakeQueue.Clear();
    m_TimeSliceAwakeQueue.FreeBuffers();
}

void LoadLevelOperation::ForgetAssetsOnDemand()
{
    if (PersistentManager* manager = GetPersistentManagerPtr())
        manager->ForgetAssetsOnDemand(m_AwakeQueue);
}

void LoadLevelOperation::Abandon()
{
    ForgetAssetsOnDemand();
    m_AwakeQueue.DeleteUnregisteredObjects();
    CleanupMemory();
}

void LoadLevelOperation::IntegrateMainThread()
{
    LoadOperation::IntegrateMainThread();
    // From here the scene's objects are registered and woken together.
    ForgetAssetsOnDemand();

    const std::string levelPath(m_LevelPath.c_str(), m_LevelPath.size());
    switch (m_LoadingMode)
    {
    case kLoadLevel:
        PlayerLoadLevelFromThread(m_LevelIndex, levelPath, m_AwakeQueue);
        break;
    case kLoadAdditiveLevel:
    case kLoadAdditiveLevelAlias:
        PostLoadLevelAdditive(levelPath, m_AwakeQueue, m_LoadingMode);
        break;
    case kLoadMainData:
        CompletePreloadMainData(m_AwakeQueue);
        break;
    }

    CleanupMemory();
    SetProgress(1.0f);
}
