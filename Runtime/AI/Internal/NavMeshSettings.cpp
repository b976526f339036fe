/*
 * Ties the nav mesh asset of a scene to the layers loaded in the navigation manager. A lone
 * settings object loads its asset when it wakes and records the layer under the scene's name; with
 * more than one alive, waking loads nothing. After an additive load, the active settings take over
 * the newcomer's asset under the new level's path and the newcomer is destroyed. The map of scene
 * keys to layers is thus what later unloading relies on. The class callbacks also create and
 * destroy the manager itself.
 */
#include "Runtime/AI/Internal/NavMeshSettings.h"

#include <cstdlib>
#include <set>

#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/AI/Internal/NavMeshObsolete.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/LoadLevelOperation.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Reference visitors with this flag (the unused-asset collection) also see
// every asset the navigation manager has loaded, so that the assets of
// additive scenes count as referenced by the active scene.
const uint32_t kVisitLoadedNavMeshData = 0x02000000u;
} // namespace

// Counts the settings objects not yet cleaned up; AwakeFromLoad loads only when it is exactly 1.
std::atomic<int> NavMeshSettings::m_InstanceCount(0);

NavMeshSettings::NavMeshSettings(MemLabelId label, ObjectCreationMode mode) : LevelGameManager(label, mode), m_Counted(true)
{
    m_InstanceCount.fetch_add(1, std::memory_order_relaxed);
}

NavMeshSettings::~NavMeshSettings()
{
    // An object deleted without its cleanup (an abandoned load) must not
    // keep the count up, or no later wake would load anything.
    ReleaseInstanceCount();
}

// Both the main-thread cleanup and the destructor come here; m_Counted makes the second call do
// nothing, so one object never lowers the count twice.
void NavMeshSettings::ReleaseInstanceCount()
{
    if (m_Counted)
    {
        m_InstanceCount.fetch_sub(1, std::memory_order_relaxed);
        m_Counted = false;
    }
}

void NavMeshSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    LevelGameManager::AwakeFromLoad(mode);
    // During an additive load the active settings are still counted, so the count is 2 and the
    // asset waits for PostLoadLevelAdditiveStatic.
    if (GetInstanceCount() != 1)
        return;
    if (GetNavMeshData() != nullptr)
        LoadNavMeshData(PlayerGetLoadedLevelName(), m_NavMeshData);
    else if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->Cleanup();
}

void NavMeshSettings::MainThreadCleanup()
{
    UnloadNavMeshData();
    ReleaseInstanceCount();
    LevelGameManager::MainThreadCleanup();
}

// A reference that does not resolve to a NavMeshData counts as no asset.
bool NavMeshSettings::ShouldWriteForBuild() const
{
    return GetNavMeshData() != nullptr;
}

// A key holds at most one layer: waking again with the same scene name does not load the asset
// twice.
void NavMeshSettings::LoadNavMeshData(const std::string& sceneKey, const PPtr<NavMeshData>& asset)
{
    if (m_LoadedScenes.count(sceneKey) != 0)
        return;
    NavMeshData* data = dynamic_pptr_cast<NavMeshData*>(asset);
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (data == nullptr || manager == nullptr)
        return;
    // Layer 0 means failure and is not recorded, so a later call with the same key can try again.
    if (const int layer = manager->LoadData(*data))
        m_LoadedScenes[sceneKey] = layer;
}

void NavMeshSettings::AcquireNavMeshData(const std::string& sceneKey, NavMeshSettings& other)
{
    if (other.GetNavMeshData() == nullptr)
        return;
    LoadNavMeshData(sceneKey, other.m_NavMeshData);
    // The other object gives up its reference whether or not the load succeeded; from here on only
    // this object's map knows the layer.
    other.m_NavMeshData = PPtr<NavMeshData>();
}

void NavMeshSettings::UnloadNavMeshData(const std::string& sceneKey)
{
    std::map<std::string, int>::iterator found = m_LoadedScenes.find(sceneKey);
    if (found == m_LoadedScenes.end())
        return;
    const int layer = found->second;
    // The layer was copied out first because erasing invalidates the iterator.
    m_LoadedScenes.erase(found);
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->UnloadData(layer);
}

// Drops the layers of every recorded scene, additive ones included, and the asset reference too.
// The map is cleared even without a manager.
void NavMeshSettings::UnloadNavMeshData()
{
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
    {
        for (const std::pair<const std::string, int>& scene : m_LoadedScenes)
            manager->UnloadData(scene.second);
    }
    m_LoadedScenes.clear();
    m_NavMeshData = PPtr<NavMeshData>();
}

// Only stores the new reference after unloading everything; the loading itself is left to
// AwakeFromLoad.
void NavMeshSettings::SetNavMeshData(NavMeshData* asset)
{
    UnloadNavMeshData();
    m_NavMeshData = PPtr<NavMeshData>(asset);
}

NavMeshData* NavMeshSettings::GetNavMeshData() const
{
    return dynamic_pptr_cast<NavMeshData*>(m_NavMeshData);
}

template <class TransferFunction> void NavMeshSettings::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    LevelGameManager::Transfer(transfer);
    transfer.Transfer(m_NavMeshData, "m_NavMeshData");
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        // The older asset is not converted: the scene has no navigation
        // until it is baked again.
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            PPtr<NavMeshObsolete> old;
            transfer.Transfer(old, "m_NavMesh");
            // Tests the stored id rather than the object, so the message appears even if the old
            // asset cannot be loaded.
            if (old.GetInstanceID() != 0)
                ErrorString("NavMesh asset format has changed. Please rebake the NavMesh data.");
        }
    }
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        NavMeshManager* manager = GetNavMeshManagerPtr();
        // The manager exists only between the class's initialisation and cleanup, hence the null
        // test.
        if ((transfer.GetFlags() & kVisitLoadedNavMeshData) != 0 && manager != nullptr)
        {
            std::set<int> loaded;
            manager->GetReferencedInstanceIDs(loaded);
            for (int instanceID : loaded)
            {
                // The reference is a temporary: the visitor sees the id, and anything it writes
                // back is discarded.
                PPtr<Object> reference(instanceID);
                transfer.Transfer(reference, "");
            }
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(NavMeshSettings)

Object* NavMeshSettings::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(NavMeshSettings, label)(label, mode);
}

void NavMeshSettings::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_LevelGameManager) == nullptr)
        LevelGameManager::RegisterClass();
    Object::RegisterClass(CLASS_NavMeshSettings, CLASS_LevelGameManager, "NavMeshSettings", sizeof(NavMeshSettings), PRODUCE, false, false);
}

void NavMeshSettings::InitializeClass()
{
    InitializeNavMeshManager();
}

void NavMeshSettings::CleanupClass()
{
    CleanupNavMeshManager();
}

// Null when the context holds no settings or an object of another class; GetNavMeshSettings aborts
// in that case, so code that may run without a scene should use this one.
NavMeshSettings* GetNavMeshSettingsPtr()
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kNavMeshSettings);
    return manager != nullptr && manager->IsDerivedFrom(CLASS_NavMeshSettings) ? static_cast<NavMeshSettings*>(manager) : nullptr;
}

NavMeshSettings& GetNavMeshSettings()
{
    NavMeshSettings* settings = GetNavMeshSettingsPtr();
    if (settings == nullptr)
        std::abort();
    return *settings;
}

// Leaves one settings object after an additive load. Keying by the level's path lets
// UnloadNavMeshData later remove just that level's layer.
void PostLoadLevelAdditiveStatic(const std::string& levelPath, AwakeFromLoadQueue& queue, int loadingMode)
{
    if (!LoadLevelOperation::IsAdditiveLoadingMode(loadingMode))
        return;
    NavMeshSettings* added = queue.GetManagerFromQueue<NavMeshSettings>();
    if (added == nullptr)
        return;
    NavMeshSettings* active = GetNavMeshSettingsPtr();
    if (active != nullptr && active != added)
        active->AcquireNavMeshData(levelPath, *added);
    // It loaded nothing itself, so its cleanup unloads nothing.
    DestroyObjectHighLevel(added);
}

void RegisterClass_NavMeshSettings()
{
    RegisterInitializeClassCallback(CLASS_NavMeshSettings, NavMeshSettings::RegisterClass, NavMeshSettings::InitializeClass, nullptr,
                                    NavMeshSettings::CleanupClass);
}
