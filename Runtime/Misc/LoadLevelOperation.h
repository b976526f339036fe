// Loading one scene in the background: the loading thread reads the assets
// the scene's PreloadData lists, the whole shared-assets file and the scene
// file's objects; textures, meshes and clips are integrated a few per frame,
// everything else is woken at once by the level code on the main thread.
#pragma once

#include <string>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Misc/LoadOperation.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Utilities/dynamic_array.h"

class LoadLevelOperation : public LoadOperation
{
public:
    enum LoadingMode : int
    {
        // Replaces the current scene; an unload of unused assets follows.
        kLoadLevel = 0,
        kLoadAdditiveLevel = 1,
        // The first scene at start-up, read from "mainData".
        kLoadMainData = 2,
        // A second additive value, handled exactly like kLoadAdditiveLevel.
        kLoadAdditiveLevelAlias = 5,
    };

    // Queues the load (and, for kLoadLevel, an unload of unused assets right
    // after it). The caller owns one reference of the result. Modes 3 and 4
    // (and any other value) are refused with an error: the scene would be
    // read and then never woken. The result is null then.
    static LoadLevelOperation* LoadLevel(const std::string& levelPath, const std::string& assetPath, int levelIndex, LoadingMode mode,
                                         bool mustCompleteNextFrame);

    // Whether a value is a mode this operation handles.
    static bool IsSupportedLoadingMode(int mode);
    static bool IsAdditiveLoadingMode(int mode) { return mode == kLoadAdditiveLevel || mode == kLoadAdditiveLevelAlias; }

    bool GetAllowSceneActivation() override { return m_AllowSceneActivation; }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation = allow; }
    bool MustCompleteNextFrame() override { return m_MustCompleteNextFrame; }

    // Loading thread.
    void Perform() override;
    // Main thread, once the time-sliced queue is empty and activation is allowed.
    void IntegrateMainThread() override;
    // A quit drops the scene read so far: a scene of many objects would
    // otherwise be woken (and destroyed again) before the player can end.
    bool GetAbandonOnQuit() const override { return true; }
    // Deletes the scene's objects read for waking on the main thread (the
    // time-sliced ones stay in the persistent manager's activation queue).
    void Abandon() override;

    // Drops the scene's and the shared-assets file's streams, except those the
    // persistent manager keeps as memory or cached files.
    void UnloadStreams();
    // Frees the preload list, the awake queue and the time-sliced queue's buffers.
    void CleanupMemory();
    // The awake queue's assets stop being woken on demand.
    void ForgetAssetsOnDemand();

    int GetLevelIndex() const { return m_LevelIndex; }
    const OrvikStr& GetLevelPath() const { return m_LevelPath; }
    const OrvikStr& GetAssetPath() const { return m_AssetPath; }
    LoadingMode GetLoadingMode() const { return m_LoadingMode; }
    // The preload list as Perform left it; empty again after integration.
    const dynamic_array<int>& GetPreloadAssets() const { return m_PreloadAssets; }
    AwakeFromLoadQueue& GetAwakeQueue() { return m_AwakeQueue; }

protected:
    LoadLevelOperation();
    ~LoadLevelOperation() override;

private:
    void CollectPreloadAssets();

    bool m_AllowSceneActivation;
    dynamic_array<int> m_PreloadAssets;
    int m_LevelIndex;
    OrvikStr m_LevelPath;
    OrvikStr m_AssetPath;
    LoadingMode m_LoadingMode;
    bool m_MustCompleteNextFrame;
    AwakeFromLoadQueue m_AwakeQueue;
};
