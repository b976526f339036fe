/*
 * Keeps the registry of loaded asset bundles by name and works out which objects must be read
 * along with a requested asset. A load starts from preload ranges of the bundle itself; the
 * manager then looks those instance IDs up in the dependency bundles, found by name in the
 * registry, and widens the list with what it finds there. The load operation either queues the
 * finished list or reads it on the spot. Registration also maps stream and cached files under the
 * archive root, and a dependency takes part in the walk only while it is registered.
 */
#include "Runtime/Misc/AssetBundleManager.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/AssetBundleUtility.h"
#include "Runtime/Misc/OrvikWebStream.h"
#include "Runtime/Misc/WWWCached.h"
#include "Runtime/Misc/WebStreamFileStream.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/AssetBundleFileSystem.h"

namespace
{
// Null until the first StaticInitialize and again after StaticDestroy. GetAssetBundleManagerPtr
// hands it out as it is, while GetAssetBundleManager creates the manager when it is null.
AssetBundleManager* s_AssetBundleManager = nullptr;

RegisterRuntimeInitializeAndCleanup s_AssetBundleManagerCallbacks(AssetBundleManager::StaticInitialize, AssetBundleManager::StaticDestroy,
                                                                  1);
} // namespace

void AssetBundleManager::StaticInitialize()
{
    // GetAssetBundleManager may have created the manager before the runtime callback runs; without
    // this test that instance and its registrations would be lost.
    if (s_AssetBundleManager == nullptr)
        s_AssetBundleManager = ORVIK_NEW(AssetBundleManager, kMemManager)();
}

void AssetBundleManager::StaticDestroy()
{
    ORVIK_DELETE(s_AssetBundleManager, kMemManager);
    // Reset so that GetAssetBundleManagerPtr reports null after the shutdown instead of a freed
    // manager.
    s_AssetBundleManager = nullptr;
}

AssetBundleManager* GetAssetBundleManagerPtr()
{
    return s_AssetBundleManager;
}

AssetBundleManager& GetAssetBundleManager()
{
    if (s_AssetBundleManager == nullptr)
        AssetBundleManager::StaticInitialize();
    return *s_AssetBundleManager;
}

// The registry entry and the file mapping are independent steps: a bundle without a name is not
// entered, but its files are still mapped.
void AssetBundleManager::RegisterAssetBundle(AssetBundle* bundle)
{
    if (bundle == nullptr)
        return;
    if (bundle->m_AssetBundleName.c_str()[0] != '\0')
    {
        // The lock covers the registry alone and is released before the file system calls below.
        // The map stores plain pointers and does not own the bundles.
        Mutex::AutoLock lock(m_Mutex);
        m_Registry[bundle->m_AssetBundleName.c_str()] = bundle;
    }
    FileStream* files = bundle->m_WebStream != nullptr ? bundle->m_WebStream->GetFileStream() : nullptr;
    if (files != nullptr && files->IsKeptInMemory())
    {
        // The first entry's name decides the prefix for all files, hence the test for an empty
        // list. With a first entry "CAB-1", an entry "CAB-1.resS" is mapped as
        // "archive:/CAB-1/CAB-1.resS" to the path it was written to.
        const std::vector<FileStream::Data> entries = files->GetEntries();
        if (entries.empty())
            return;
        const std::string prefix = GetAbsoluteAssetBundlePrefix(entries[0].name);
        for (const FileStream::Data& entry : entries)
            GetAssetBundleFileSystem()->AddPath((prefix + entry.name).c_str(), entry.writtenPath.c_str());
    }
    else if (bundle->m_CachedWebStream != nullptr && !bundle->m_CachedWebStream->m_FileNames.empty())
    {
        // Files restored from the disk cache get the same kind of virtual path, but point into the
        // cache folder.
        const CachedOrvikWebStream& cached = *bundle->m_CachedWebStream;
        const std::string prefix = GetAbsoluteAssetBundlePrefix(cached.m_FileNames[0]);
        for (const std::string& name : cached.m_FileNames)
            GetAssetBundleFileSystem()->AddPath((prefix + name).c_str(), AppendPathName(cached.m_Folder, name).c_str());
    }
}

void AssetBundleManager::UnloadAssetBundle(AssetBundle* bundle)
{
    // An unnamed bundle was never entered by RegisterAssetBundle, so there is nothing to erase.
    if (bundle == nullptr || bundle->m_AssetBundleName.c_str()[0] == '\0')
        return;
    Mutex::AutoLock lock(m_Mutex);
    m_Registry.erase(bundle->m_AssetBundleName.c_str());
}

AssetBundle* AssetBundleManager::FindAssetBundle(const std::string& name)
{
    Mutex::AutoLock lock(m_Mutex);
    auto found = m_Registry.find(name);
    return found == m_Registry.end() ? nullptr : found->second;
}

size_t AssetBundleManager::GetRegisteredCount()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Registry.size();
}

AssetBundle* AssetBundleManager::CollectPreloadData(int instanceID, const std::vector<ConstantString>& names,
                                                    dynamic_array<int>& instanceIDs)
{
    // Held for the whole search, since the bundles are reached through the registry.
    Mutex::AutoLock lock(m_Mutex);
    for (const ConstantString& name : names)
    {
        // A dependency that is not loaded is skipped, not reported. The order of the names decides
        // when several bundles list the same object, because the search ends at the first match.
        auto found = m_Registry.find(name.c_str());
        if (found == m_Registry.end())
            continue;
        if (found->second->GetPreloadData(instanceID, instanceIDs))
            return found->second;
    }
    return nullptr;
}

// Looks each ID up in the named bundles, then looks the IDs found there up in that bundle's own
// dependencies. The visited set is both the result and the guard against cycles. If object 10 is
// found in a bundle whose range holds 10 and 20, 10 is already visited and 20 is searched next
// among that bundle's dependencies.
void AssetBundleManager::CollectPreloadDataRecursively(const std::vector<ConstantString>& names, const dynamic_array<int>& instanceIDs,
                                                       std::set<int>& visited)
{
    // An explicit stack: dependency chains come from data.
    struct Pending
    {
        // Points at the caller's list or at a bundle's m_Dependencies without copying, so those
        // lists must stay unchanged during the walk.
        const std::vector<ConstantString>* names;
        dynamic_array<int> ids;
    };
    std::vector<Pending> stack;
    stack.push_back(Pending{&names, dynamic_array<int>(kMemTempAlloc)});
    stack.back().ids = instanceIDs;
    while (!stack.empty())
    {
        // Moved out before the pop, because the pushes below can reallocate the stack and would
        // invalidate a reference into it.
        Pending current = std::move(stack.back());
        stack.pop_back();
        for (int id : current.ids)
        {
            // An ID is expanded once, with the names of the step that reached it first.
            if (!visited.insert(id).second)
                continue;
            Pending found{nullptr, dynamic_array<int>(kMemTempAlloc)};
            if (AssetBundle* bundle = CollectPreloadData(id, *current.names, found.ids))
            {
                found.names = &bundle->m_Dependencies;
                stack.push_back(std::move(found));
            }
        }
    }
}

void AssetBundleManager::CollectPreloadData(const std::vector<ConstantString>& dependencies, dynamic_array<int>& instanceIDs,
                                            bool onlyScripts, bool sort)
{
    // With dependencies, the list is rebuilt and sorted when the walk's set is larger than the
    // list, and otherwise keeps its order; the sort flag plays no part. Without dependencies,
    // onlyScripts filters the list and sort orders it, each on request.
    if (instanceIDs.empty())
        return;
    std::vector<PreloadData> records;
    if (!dependencies.empty())
    {
        std::set<int> visited;
        CollectPreloadDataRecursively(dependencies, instanceIDs, visited);
        if (visited.size() > instanceIDs.size())
        {
            // The visited set already contains the starting IDs, so the rebuilt list covers both
            // the request and what the dependencies added.
            for (int id : visited)
                AddPreloadData(id, records, onlyScripts);
            SortPreloadDataArray(records, instanceIDs);
        }
        return;
    }
    if (onlyScripts)
    {
        // The filter keeps the relative order of the scripts that remain.
        dynamic_array<int> scripts(kMemTempAlloc);
        for (int id : instanceIDs)
            if (GetPersistentManager().GetSerializedClassID(id) == CLASS_MonoScript)
                scripts.push_back(id);
        instanceIDs = scripts;
    }
    if (sort)
    {
        for (int id : instanceIDs)
            AddPreloadData(id, records, onlyScripts);
        SortPreloadDataArray(records, instanceIDs);
    }
}

void AssetBundleManager::AddPreloadData(int instanceID, std::vector<PreloadData>& records, bool onlyScripts)
{
    const int classID = GetPersistentManager().GetSerializedClassID(instanceID);
    if (onlyScripts && classID != CLASS_MonoScript)
        return;
    PreloadData record;
    record.instanceID = instanceID;
    GetPersistentManager().InstanceIDToSerializedObjectIdentifier(instanceID, record.identifier);
    // The lower key puts scripts ahead of other objects in SortPreloadDataArray.
    record.scriptKey = classID == CLASS_MonoScript ? -1 : 0;
    records.push_back(record);
}

void AssetBundleManager::SortPreloadDataArray(std::vector<PreloadData>& records, dynamic_array<int>& instanceIDs)
{
    // Orders by script key, then file, then local ID, which keeps the objects of one file
    // together. A script in file 3 comes before a texture in file 1, and local ID 2 before local
    // ID 7 of the same file.
    std::sort(records.begin(), records.end(),
              [](const PreloadData& a, const PreloadData& b)
              {
                  if (a.scriptKey != b.scriptKey)
                      return a.scriptKey < b.scriptKey;
                  if (a.identifier.serializedFileIndex != b.identifier.serializedFileIndex)
                      return a.identifier.serializedFileIndex < b.identifier.serializedFileIndex;
                  return a.identifier.localIdentifierInFile < b.identifier.localIdentifierInFile;
              });
    // The list is replaced, so IDs that AddPreloadData left out disappear from it.
    instanceIDs.clear();
    for (const PreloadData& record : records)
        instanceIDs.push_back(record.instanceID);
}

// ---------------------------------------------------------------------------

LoadAssetBundleOperation::~LoadAssetBundleOperation() {}

// Fills the list of IDs to read. A name, or the request for all, returns 0 because the caller
// wants no single object back; an empty name without all means the main asset and returns its ID.
int LoadAssetBundleOperation::CalculatePreloadAssetsAndObjectToLoad(AssetBundle& bundle, const std::string& name, bool all,
                                                                    dynamic_array<int>& instanceIDs)
{
    instanceIDs.clear();
    if (!name.empty() || all)
    {
        const AssetBundle::range entries = name.empty() ? bundle.GetAll() : bundle.GetPathRange(name);
        for (AssetBundle::iterator i = entries.first; i != entries.second; ++i)
        {
            // The range of an asset already in memory is not added. Without all, the loop ends
            // after the first entry even then, which leaves an empty list.
            if (Object::IDToPointer(i->second.asset.GetInstanceID()) == nullptr)
                bundle.AppendPreloadRange(i->second, instanceIDs);
            if (!all)
                break;
        }
        GetAssetBundleManager().CollectPreloadData(bundle.m_Dependencies, instanceIDs, false, all);
        return 0;
    }
    // An empty preload range stands for a bundle without a main asset.
    if (bundle.m_MainAsset.preloadSize == 0)
        return 0;
    const int mainID = bundle.m_MainAsset.asset.GetInstanceID();
    // The main asset is already loaded: its ID comes back with an empty list, so nothing is read.
    if (Object::IDToPointer(mainID) != nullptr)
        return mainID;
    bundle.AppendPreloadRange(bundle.m_MainAsset, instanceIDs);
    GetAssetBundleManager().CollectPreloadData(bundle.m_Dependencies, instanceIDs, false, false);
    return mainID;
}

LoadAssetBundleOperation* LoadAssetBundleOperation::LoadAssetBundle(AssetBundle& bundle, const std::string& name, bool withSubAssets)
{
    LoadAssetBundleOperation* operation = new LoadAssetBundleOperation();
    CalculatePreloadAssetsAndObjectToLoad(bundle, name, withSubAssets, operation->m_LoadInstanceIDs);
    // With nothing to read the operation is marked as finished and never enters the queue.
    if (operation->m_LoadInstanceIDs.empty())
        operation->SetNoWorkToDo();
    else
        GetPreloadManager().AddToQueue(operation);
    return operation;
}

int LoadAssetBundleOperation::PreloadSyncAndGetMainObject(AssetBundle& bundle)
{
    dynamic_array<int> instanceIDs(kMemTempAlloc);
    const int mainID = CalculatePreloadAssetsAndObjectToLoad(bundle, std::string(), false, instanceIDs);
    // Without a main asset nothing is read. Null IDs and objects already in memory are skipped.
    if (mainID != 0)
        for (int id : instanceIDs)
            if (id != 0 && Object::IDToPointer(id) == nullptr)
                ReadObjectFromPersistentManager(id);
    return mainID;
}
