#include "Runtime/Misc/AssetBundleManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
AssetBundleManager* s_AssetBundleManager = nullptr;

RegisterRuntimeInitializeAndCleanup s_AssetBundleManagerCallbacks(AssetBundleManager::StaticInitialize, AssetBundleManager::StaticDestroy,
                                                                  1);
} // namespace

void AssetBundleManager::StaticInitialize()
{
    if (s_AssetBundleManager == nullptr)
        s_AssetBundleManager = ORVIK_NEW(AssetBundleManager, kMemManager)();
}

void AssetBundleManager::StaticDestroy()
{
    ORVIK_DELETE(s_AssetBundleManager, kMemManager);
    s_AssetBundleManager = nullptr;
}

void AssetBundleManager::CollectPreloadData(const std::vector<ConstantString>&, dynamic_array<int>&, bool, bool)
{
    // Nothing registers bundles yet: every dependency name is unknown and is skipped.
}

AssetBundleManager* GetAssetBundleManagerPtr()
{
    return s_AssetBundleManager;
}
