// A scene's navigation settings (class 196, manager-context slot 22): the
// scene's baked NavMeshData, loaded into the navigation manager when the
// scene wakes, and the asset of every scene loaded additively, which the
// active scene's settings take over; all are unloaded when the settings go.
// The class's initialisation creates the navigation manager and its cleanup
// destroys it. Main thread only (objects may be read on the loading thread).
#pragma once

#include <atomic>
#include <map>
#include <string>

#include "Runtime/AI/Internal/NavMeshData.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"

class AwakeFromLoadQueue;

class NavMeshSettings : public LevelGameManager
{
public:
    NavMeshSettings(MemLabelId label, ObjectCreationMode mode);
    ~NavMeshSettings() override;

    // Loads the asset when this is the only settings object, else nothing; a
    // scene without an asset (or with one that cannot be loaded) leaves no
    // nav mesh behind.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void Reset() override {}
    bool ShouldWriteForBuild() const override;

    // Loads the asset under the scene key, once per key; a refused asset's
    // key is not recorded.
    void LoadNavMeshData(const std::string& sceneKey, const PPtr<NavMeshData>& asset);
    // Loads another settings object's asset under the key and clears its
    // reference.
    void AcquireNavMeshData(const std::string& sceneKey, NavMeshSettings& other);
    void UnloadNavMeshData(const std::string& sceneKey);
    // Every recorded layer, then the reference.
    void UnloadNavMeshData();
    // Unloads everything; the asset loads at the next wake.
    void SetNavMeshData(NavMeshData* asset);
    NavMeshData* GetNavMeshData() const;
    const std::map<std::string, int>& GetLoadedScenes() const { return m_LoadedScenes; }

    // Settings objects alive.
    static int GetInstanceCount() { return m_InstanceCount.load(std::memory_order_relaxed); }

    int GetClassIDVirtualInternal() const override { return CLASS_NavMeshSettings; }
    static int GetClassIDStatic() { return CLASS_NavMeshSettings; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

private:
    void ReleaseInstanceCount();

    PPtr<NavMeshData> m_NavMeshData;
    std::map<std::string, int> m_LoadedScenes;
    bool m_Counted;
    // Raised at construction (possibly on the loading thread), lowered at the
    // object's cleanup.
    static std::atomic<int> m_InstanceCount;
};

// The current scene's settings, or null.
NavMeshSettings* GetNavMeshSettingsPtr();
NavMeshSettings& GetNavMeshSettings();

// Global-callback list 3 of an additive load, before the loaded objects
// wake: the active scene's settings load the added scene's asset under the
// level path, and the added scene's settings are destroyed.
void PostLoadLevelAdditiveStatic(const std::string& levelPath, AwakeFromLoadQueue& queue, int loadingMode);
