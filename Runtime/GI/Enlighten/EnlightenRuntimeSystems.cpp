// The runtime manager's systems: the kit's systems kept equal to the systems
// whose baked data loaded.
#include "Runtime/GI/Enlighten/AtlasedSystem.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIKitConversions.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Keeps the kit's systems equal to the systems whose baked data loaded. LoadSystemsData fills
// m_RadiosityData, UpdateSystems derives the wanted hashes from it and the lightmap settings, and
// RepairSystemState turns the difference from m_LoadedSystems into jobs for IssueSystemUpdates. A
// system gets a kit object only if the scene mapping knows its hash; otherwise it is merely
// recorded. The lookups at the end go through the same records, GUID map and baked data.
const EnlightenSceneMapping* GetMapping()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? &settings->GetEnlightenSceneMapping() : nullptr;
}

// Without lightmap settings there is no mapping and the answer is false, so no kit system is made.
bool RadiositySystemExists(const Hash128& hash)
{
    const EnlightenSceneMapping* mapping = GetMapping();
    return mapping != nullptr && mapping->RadiositySystemExists(hash);
}

// Binary search by system hash. The pointer leads into the list and holds only until the list is
// next changed or sorted.
const LoadedSystemData* FindLoaded(const EnlightenRuntimeManager::LoadedSystemList& loaded, const Hash128& hash)
{
    // Records are appended with push_back, so the order lower_bound relies on has to be restored
    // first.
    loaded.sort();
    const LoadedSystemData* found =
        std::lower_bound(loaded.begin(), loaded.end(), hash,
                         [](const LoadedSystemData& record, const Hash128& key) { return SortByHash(record.systemHash, key); });
    // lower_bound stops at the first record not below the key, which can be a different system,
    // hence the test for equality.
    return found != loaded.end() && found->systemHash == hash ? found : nullptr;
}
} // namespace

void EnlightenRuntimeManager::LoadSystemsData(const std::string& folder, const dynamic_array<Hash128>& hashes)
{
    for (const Hash128& hash : hashes)
    {
        // All four are attempted, whatever the others gave.
        const bool workspace = m_RadiosityData.AddInputWorkspace(folder, hash);
        const bool visibility = m_RadiosityData.AddVisibilityData(folder, hash);
        const bool radiosity = m_RadiosityData.AddRadiosityData(folder, hash);
        const bool albedo = m_RadiosityData.AddAlbedoData(folder, hash);
        // One message per hash, whichever parts failed, and the loop goes on with the next system.
        if (!workspace || !visibility || !radiosity || !albedo)
            ErrorStringMsg("Failed loading system data for hash: 0x%s", Hash128ToString(hash).c_str());
    }
}

void EnlightenRuntimeManager::UpdateSystems()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    SystemHashList wanted;
    // With real-time lightmaps off, or without settings, the wanted list stays empty and all
    // loaded systems are removed. Their baked data stays in m_RadiosityData, so switching the
    // setting back on adds them again without loading.
    if (settings != nullptr && settings->GetGISettings().m_EnableRealtimeLightmaps)
        for (const Hash128& hash : m_RadiosityData.GetSystemHashes())
            wanted.push_back(hash);
    int changes = 0;
    RepairSystemState(m_LoadedSystems, wanted, &changes);
    if (changes > 0)
        if (HLRTManager* kit = GetUpdateManager())
            kit->EnqueueSetAllUpdateCounters(-1);
}

// The loaded argument is usually m_LoadedSystems, which IssueSystemUpdates changes, so the jobs
// are complete before the first of them runs.
void EnlightenRuntimeManager::RepairSystemState(const LoadedSystemList& loaded, const SystemHashList& wanted, int* changes)
{
    if (loaded.GetCombinedHash() == wanted.GetCombinedHash())
    {
        if (changes != nullptr)
            *changes = 0;
        return;
    }
    JobArray<Hash128, LoadedSystemData> jobs(kMemTempAlloc);
    const int found = CompareHashes(loaded, wanted, jobs);
    const int count = static_cast<int>(jobs.m_Add.size() + jobs.m_Remove.size());
    if (found > 0 && count > 0 && !IssueSystemUpdates(jobs))
        ErrorString("EnlightenRuntimeManager::RepairSystemState - Failed to update GI systems.");
    if (changes != nullptr)
        *changes = count;
}

// Removals come first, so that a GUID given up by old data is free when new data with the same
// GUID is added. A failed addition is reported and skipped, and the others still run.
bool EnlightenRuntimeManager::IssueSystemUpdates(const JobArray<Hash128, LoadedSystemData>& jobs)
{
    HLRTManager* kit = GetUpdateManager();

    for (const LoadedSystemData& removed : jobs.m_Remove)
    {
        const Hash128 hash = removed.systemHash;
        if (RadiositySystemExists(hash) && FindLoaded(m_LoadedSystems, hash) != nullptr)
        {
            const Geo::GeoGuid guid = Hash128ToGuid(removed.guid);
            auto mapped = m_GuidToHash.find(GuidKey(guid));
            // The GUID may by now belong to another hash; only the system that still owns the
            // mapping is taken out of the kit.
            if (mapped != m_GuidToHash.end() && mapped->second == hash)
            {
                if (kit != nullptr)
                {
                    kit->EnqueueRemoveSystem(guid, 0);
                    kit->FlushCommands();
                }
                m_GuidToHash.erase(mapped);
                m_SystemsByGuid.erase(GuidKey(guid));
            }
        }
        m_LoadedSystems.remove(hash);
    }

    bool result = true;
    for (const Hash128& hash : jobs.m_Add)
    {
        const SystemCoreData* data = m_RadiosityData.GetSystemData(hash);
        Enlighten::RadSystemCoreInfo info;
        if (data == nullptr || data->radSystemCore == nullptr || !Enlighten::GetRadSystemCoreInfo(data->radSystemCore, info))
        {
            ErrorString("Error adding system: No precomputed data present.");
            result = false;
            continue;
        }
        const Geo::GeoGuid guid = info.systemGuid;
        LoadedSystemData record;
        record.systemHash = hash;
        record.guid = GuidToHash128(guid);
        // A system outside the scene mapping is recorded without a kit system. If A and B are
        // wanted and only A is mapped, both end up in the loaded list, which then matches the
        // wanted one and stops the jobs from being issued again.
        if (!RadiositySystemExists(hash))
        {
            m_LoadedSystems.push_back(record);
            continue;
        }
        // Tested before the allocation, from the baked data alone, so there is nothing to release
        // on a mismatch.
        if (info.environmentResolution != m_EnvironmentResolution)
        {
            ErrorString("Error adding system: Environment resolution is not matching.");
            result = false;
            continue;
        }
        if (kit == nullptr)
        {
            ErrorString("Error adding system: Failed to allocate system.");
            result = false;
            continue;
        }
        // The kit can still hold this GUID under another hash. It is removed and flushed before
        // the new system with that GUID is allocated.
        if (kit->HasSystem(guid))
        {
            kit->EnqueueRemoveSystem(guid, 0);
            kit->FlushCommands();
            m_GuidToHash.erase(GuidKey(guid));
            m_SystemsByGuid.erase(GuidKey(guid));
        }
        Enlighten::CpuSystem* system = kit->AllocateSystem(data->radSystemCore, data->inputWorkspace, data->precomputedVisibilityData, 1);
        if (system == nullptr)
        {
            ErrorString("Error adding system: Failed to allocate system.");
            result = false;
            continue;
        }
        if (!kit->EnqueueAddSystem(system))
        {
            // The kit never took it: it is ours to free.
            kit->EnqueueRemoveSystem(guid, 0);
            system->Release();
            ErrorString("Error adding system: Failed to add system to manager.");
            result = false;
            continue;
        }
        kit->EnqueueSetObjectParameter(guid, Enlighten::kParameterEmissiveEnvironment, m_EnvironmentGuid);
        m_LoadedSystems.push_back(record);
        // The cast is unchecked and relies on the kit's allocation producing an AtlasedSystem.
        m_SystemsByGuid[GuidKey(guid)] = static_cast<AtlasedSystem*>(system);
        m_GuidToHash[GuidKey(guid)] = hash;
        // Its surface, handed to the kit by the update that added it.
        UpdateMaterialsForSystem(guid);
    }
    return result;
}

void EnlightenRuntimeManager::RemoveAllSystems()
{
    // An empty wanted list turns every record into a removal. The baked data is kept, so a later
    // UpdateSystems can bring the systems back.
    SystemHashList none;
    RepairSystemState(m_LoadedSystems, none, nullptr);
}

// An unknown GUID gives a default hash. The map also holds probe sets and cube maps, so the GUID
// passed in has to be a system's.
Hash128 EnlightenRuntimeManager::GetSystemHash(const Geo::GeoGuid& guid) const
{
    auto it = m_GuidToHash.find(GuidKey(guid));
    return it != m_GuidToHash.end() ? it->second : Hash128();
}

bool EnlightenRuntimeManager::GetInputWorkspace(const Hash128& systemHash, const Enlighten::InputWorkspace** out) const
{
    const SystemCoreData* data = m_RadiosityData.GetSystemData(systemHash);
    if (data == nullptr || data->inputWorkspace == nullptr)
        return false;
    // The output may be null when the caller only asks whether a workspace exists. The workspace
    // stays owned by the radiosity data.
    if (out != nullptr)
        *out = data->inputWorkspace;
    return true;
}

bool EnlightenRuntimeManager::GetInputLightingData(const Hash128& systemHash, const Enlighten::InputWorkspace** workspace,
                                                   Enlighten::InputLightingBuffer** buffer)
{
    HLRTManager* kit = GetUpdateManager();
    const LoadedSystemData* record = FindLoaded(m_LoadedSystems, systemHash);
    // On the early failures neither output is written.
    if (kit == nullptr || record == nullptr || buffer == nullptr)
        return false;
    const Geo::GeoGuid guid = Hash128ToGuid(record->guid);
    const SystemCoreData* data = m_RadiosityData.GetSystemData(systemHash);
    if (data == nullptr || data->inputWorkspace == nullptr)
        return false;
    Enlighten::InputLightingBuffer* copy = nullptr;
    kit->EnqueueCopyInputLightingBuffer(guid, &copy);
    // The queued command writes through the address of a local variable, so it must have run
    // before this method returns.
    kit->FlushCommands();
    // From here on both outputs are set even if no copy was made; the buffer is then null and the
    // result false.
    if (workspace != nullptr)
        *workspace = data->inputWorkspace;
    *buffer = copy;
    return copy != nullptr;
}
