// The registry of loaded asset bundles by name, the walk that finds what the
// dependency bundles must load with a set of objects, and the asset loads
// from a bundle (asynchronous `LoadAssetBundleOperation`, the synchronous
// main-asset load).
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Misc/LoadOperation.h"
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"

class AssetBundle;

class AssetBundleManager
{
public:
    struct PreloadData
    {
        int instanceID = 0;
        SerializedObjectIdentifier identifier;
        int scriptKey = 0;
    };

    // Created and destroyed with the runtime.
    static void StaticInitialize();
    static void StaticDestroy();

    // Enters the bundle under its name (replacing another of that name) and
    // maps its in-memory stream files under "archive:/".
    void RegisterAssetBundle(AssetBundle* bundle);
    // Removes the registry entry of the bundle's name.
    void UnloadAssetBundle(AssetBundle* bundle);
    // The registered bundle of that name, or null.
    AssetBundle* FindAssetBundle(const std::string& name);
    size_t GetRegisteredCount();

    // Finds the first named dependency bundle that lists the object and
    // appends the object's preload range from it.
    AssetBundle* CollectPreloadData(int instanceID, const std::vector<ConstantString>& names, dynamic_array<int>& instanceIDs);
    void CollectPreloadDataRecursively(const std::vector<ConstantString>& names, const dynamic_array<int>& instanceIDs,
                                       std::set<int>& visited);
    // Extends a list of objects to load with everything the dependency
    // bundles need for them, scripts first, then by file and local ID.
    void CollectPreloadData(const std::vector<ConstantString>& dependencies, dynamic_array<int>& instanceIDs, bool onlyScripts, bool sort);

    static void AddPreloadData(int instanceID, std::vector<PreloadData>& records, bool onlyScripts);
    static void SortPreloadDataArray(std::vector<PreloadData>& records, dynamic_array<int>& instanceIDs);

private:
    // Registrations and reads come from the main and the loading thread.
    Mutex m_Mutex;
    std::map<std::string, AssetBundle*> m_Registry;
};

// Null outside the runtime's life.
AssetBundleManager* GetAssetBundleManagerPtr();
// Started on first use.
AssetBundleManager& GetAssetBundleManager();

class LoadAssetBundleOperation : public LoadOperation
{
public:
    ~LoadAssetBundleOperation() override;

    // Starts the load of an asset (with its sub-assets when asked; every
    // asset for an empty name with sub-assets). One reference for the caller.
    static LoadAssetBundleOperation* LoadAssetBundle(AssetBundle& bundle, const std::string& name, bool withSubAssets);
    // Loads the main asset's objects at once; its instance ID, or 0.
    static int PreloadSyncAndGetMainObject(AssetBundle& bundle);

private:
    static int CalculatePreloadAssetsAndObjectToLoad(AssetBundle& bundle, const std::string& name, bool all,
                                                     dynamic_array<int>& instanceIDs);
};
