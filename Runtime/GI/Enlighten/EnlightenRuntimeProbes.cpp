// The runtime manager's probe sets and cube maps: the kit's probe sets and
// cube maps kept equal to the loaded data, the light-probe coefficients the
// kit's probe sets write, and the cube maps' textures.
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIKitConversions.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/OrvikGPUTexture.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Utilities/LogAssert.h"

// Keeps the kit's probe sets and cube maps equal to the baked data held in m_RadiosityData. An
// update compares the combined hashes of the loaded and the wanted list, turns a difference into
// add and remove jobs, and works through the removals before the additions. Probe sets write
// straight into m_PendingCoefficients, so that array must have its size before a set is allocated,
// and the sets must be detached before its storage moves. The GUID maps are updated along with the
// kit commands, and m_GuidToHash is shared with the systems.
void EnlightenRuntimeManager::LoadProbeSetsData(const std::string& folder, LightProbes* probes)
{
    if (probes == nullptr)
        return;
    for (const ProbeSetIndex& set : probes->GetData().m_ProbeSets)
        m_RadiosityData.AddProbeSetData(folder, set.m_Hash);
    ReallocatePendingCoefficients(probes->GetNumProbes());
}

void EnlightenRuntimeManager::ReallocatePendingCoefficients(int count)
{
    // The kit's probe sets write into the array that is about to move.
    if (m_UpdateManager != nullptr)
        DetachAllProbeSetsFromUpdateManager();
    // A negative count is treated as 0, which leaves an empty array.
    const size_t size = count > 0 ? static_cast<size_t>(count) : 0;
    if (m_PendingCoefficients.capacity() < size)
        m_PendingCoefficients.reserve(size);
    m_PendingCoefficients.resize_uninitialized(size);
    // The resize leaves the records uninitialised, so they are cleared here; until a probe set has
    // written its stretch, its probes read as zero.
    if (size > 0)
        std::memset(m_PendingCoefficients.data(), 0, size * sizeof(SphericalHarmonicsL1));
}

// Must run after the coefficients were sized for the probes of this index map, because a set that
// does not fit the array is refused.
void EnlightenRuntimeManager::UpdateProbeSets(const ProbeSetIndexMap& indexMap)
{
    int changes = 0;
    RepairProbeSetState(m_LoadedProbeSets, m_RadiosityData.GetProbeSetHashes(), &changes, indexMap);
    // The count covers the jobs that were issued, not those that succeeded, so the counters are
    // also reset when some of the sets were refused.
    if (changes >= 1)
        if (HLRTManager* kit = GetUpdateManager())
            kit->EnqueueSetAllUpdateCounters(-1);
}

// The loaded argument is usually m_LoadedProbeSets itself, which the jobs change while they run.
// The comparison is therefore finished, and the count taken from the jobs, before anything is
// issued.
void EnlightenRuntimeManager::RepairProbeSetState(const LoadedProbeSetList& loaded, const SystemHashList& wanted, int* changes,
                                                  const ProbeSetIndexMap& indexMap)
{
    if (loaded.GetCombinedHash() == wanted.GetCombinedHash())
    {
        if (changes != nullptr)
            *changes = 0;
        return;
    }
    JobArray<Hash128, LoadedProbeSetData> jobs(kMemTempAlloc);
    const int found = CompareHashes(loaded, wanted, jobs);
    // Two new sets and one that is no longer wanted give a count of 3. A set whose data changed
    // its hash counts twice, as one removal and one addition.
    const int count = static_cast<int>(jobs.m_Add.size() + jobs.m_Remove.size());
    if (found > 0 && count >= 1 && !IssueProbeSetUpdates(jobs, indexMap))
        ErrorString("EnlightenRuntimeManager::RepairProbeSetState - Failed to update light probes.");
    if (changes != nullptr)
        *changes = count;
}

bool EnlightenRuntimeManager::IssueProbeSetUpdates(const JobArray<Hash128, LoadedProbeSetData>& jobs, const ProbeSetIndexMap& indexMap)
{
    HLRTManager* kit = GetUpdateManager();
    for (const LoadedProbeSetData& removed : jobs.m_Remove)
    {
        const Geo::GeoGuid guid = Hash128ToGuid(removed.guid);
        // The kit is only told to remove the set while the GUID still maps to this record's hash.
        // After DetachAllProbeSetsFromUpdateManager the mapping is gone, so only the record is
        // dropped and no second removal is queued.
        auto mapped = m_GuidToHash.find(GuidKey(guid));
        if (mapped != m_GuidToHash.end() && mapped->second == removed.probeSetHash)
        {
            if (kit != nullptr)
            {
                kit->EnqueueRemoveProbeSet(guid, 0);
                kit->FlushCommands();
            }
            m_GuidToHash.erase(mapped);
            m_ProbeSetsByGuid.erase(GuidKey(guid));
        }
        m_LoadedProbeSets.remove(removed.probeSetHash);
    }

    bool result = true;
    for (const Hash128& hash : jobs.m_Add)
    {
        const ProbeSetCoreData* data = m_RadiosityData.GetProbeSetData(hash);
        if (data == nullptr || data->radProbeSetCore == nullptr)
        {
            ErrorString("Error adding probeSet: No precomputed data present.");
            result = false;
            continue;
        }
        Enlighten::RadProbeSetCoreInfo info;
        const bool readable = Enlighten::GetRadProbeSetCoreInfo(data->radProbeSetCore, info);
        // The GUID comes from the baked data, so it is known before the kit allocates anything.
        // Unreadable data gives the invalid GUID and skips the check for a set already present.
        const Geo::GeoGuid guid = readable ? info.probeSetGuid : Geo::GeoGuid::Invalid;
        // New data can carry the GUID of a set the kit still holds under another hash. The old set
        // has to leave first, since both the kit and the maps here identify a set by its GUID.
        if (readable && kit != nullptr && kit->HasProbeSet(guid))
        {
            kit->EnqueueRemoveProbeSet(guid, 0);
            kit->FlushCommands();
            m_GuidToHash.erase(GuidKey(guid));
            m_ProbeSetsByGuid.erase(GuidKey(guid));
        }
        if (!AllocateAndEnqueProbeSet(hash, data, indexMap))
            continue;
        // The record is written only once the kit took the set. A refused set stays out of the
        // loaded list, so the next comparison sees a difference again.
        LoadedProbeSetData record;
        record.probeSetHash = hash;
        record.guid = GuidToHash128(guid);
        m_LoadedProbeSets.push_back(record);
    }
    return result;
}

// Checks the range first, then allocates, checks the environment resolution, and adds. Until
// EnqueueAddProbeSet succeeds the probe set belongs to this method, so each failure after the
// allocation releases it.
bool EnlightenRuntimeManager::AllocateAndEnqueProbeSet(const Hash128& hash, const ProbeSetCoreData* data, const ProbeSetIndexMap& indexMap)
{
    HLRTManager* kit = GetUpdateManager();
    const Enlighten::RadProbeSetCore* core = data != nullptr ? data->radProbeSetCore : nullptr;
    // The kit writes the set's probes from its offset on: a hash the index
    // map lacks (-1) or a set running past the coefficients gets nothing.
    const int offset = LightProbes::GetPendingCoefficientsOffset(indexMap, hash);
    Enlighten::RadProbeSetCoreInfo info;
    // With 64 coefficients and an offset of 40, a set of 24 probes ends exactly at 64 and fits,
    // while one of 25 is refused. The sum is made in 64 bits so that it cannot overflow, and a
    // negative offset stops the test before the core is read.
    const bool fits = offset >= 0 && Enlighten::GetRadProbeSetCoreInfo(core, info) &&
                      int64_t(offset) + int64_t(info.probeCount) <= int64_t(m_PendingCoefficients.size());
    Enlighten::BaseProbeSet* probeSet = nullptr;
    // The kit gets a raw pointer into the array's storage, which is why
    // ReallocatePendingCoefficients detaches the sets before it resizes.
    if (fits && kit != nullptr)
        probeSet = kit->AllocateProbeSet(core, false, nullptr, Enlighten::kProbeSetOrderL1, m_PendingCoefficients.data() + offset);
    if (probeSet == nullptr)
    {
        ErrorString("Error adding probe set: Failed to allocate probe set.");
        return false;
    }
    // The info is filled in whenever a probe set exists, because the allocation is only tried when
    // the range test, which reads it, has passed.
    if (info.environmentResolution != m_EnvironmentResolution)
    {
        probeSet->Release();
        ErrorString("Error adding probe set: Environment resolution is not matching.");
        return false;
    }
    if (!kit->EnqueueAddProbeSet(probeSet))
    {
        probeSet->Release();
        ErrorString("Error adding probe set: Failed to add probe set to manager.");
        return false;
    }
    const Geo::GeoGuid guid = probeSet->GetProbeSetGuid();
    // The parameter is addressed by GUID, so it is queued behind the command that adds the set.
    kit->EnqueueSetObjectParameter(guid, &Enlighten::BaseProbeSet::SetEmissiveEnvironment, m_EnvironmentGuid);
    m_ProbeSetsByGuid[GuidKey(guid)] = probeSet;
    m_GuidToHash[GuidKey(guid)] = hash;
    return true;
}

void EnlightenRuntimeManager::RemoveAllProbeSets(const ProbeSetIndexMap& indexMap)
{
    // Against an empty wanted list every loaded record becomes a removal. Nothing is added, so the
    // index map is passed on but not consulted.
    SystemHashList none;
    RepairProbeSetState(m_LoadedProbeSets, none, nullptr, indexMap);
}

void EnlightenRuntimeManager::DetachAllProbeSetsFromUpdateManager()
{
    // Reads the member instead of calling GetUpdateManager, which would prepare a new update
    // manager just to detach from it.
    if (m_UpdateManager == nullptr)
        return;
    for (const LoadedProbeSetData& record : m_LoadedProbeSets)
    {
        const Geo::GeoGuid guid = Hash128ToGuid(record.guid);
        m_UpdateManager->EnqueueRemoveProbeSet(guid, 0);
        m_GuidToHash.erase(GuidKey(guid));
        m_ProbeSetsByGuid.erase(GuidKey(guid));
    }
    // No worker writes into the coefficients after this.
    m_UpdateManager->FlushCommands();
}

void EnlightenRuntimeManager::SetRenderingLightProbesCoefficients(LightProbes* probes)
{
    // Passes the address of the array object, not of its storage, so the pointer still names the
    // right array after a reallocation. The manager keeps ownership.
    if (probes != nullptr)
        probes->SetRealtimeCoefficients(&m_PendingCoefficients);
}

void EnlightenRuntimeManager::UpdateCubeMaps()
{
    const RadiosityDataManager::CubeMapHashList& wanted = m_RadiosityData.GetCubeMapHashes();
    if (m_LoadedCubeMaps.GetCombinedHash() == wanted.GetCombinedHash())
        return;
    JobArray<CubeMapHash, LoadedCubeMapData> jobs(kMemTempAlloc);
    if (CompareHashes(m_LoadedCubeMaps, wanted, jobs) <= 0)
        return;
    if (UpdateCubeMaps(jobs))
    {
        if (HLRTManager* kit = GetUpdateManager())
            kit->EnqueueSetAllUpdateCounters(-1);
    }
    else
        ErrorString("EnlightenRuntimeManager::UpdateCubeMaps - Failed to update cube maps.");
}

namespace
{
// The instance ID of the engine cube map behind a kit cube map's texture, 0
// when it does not resolve.
int CubeMapTextureInstanceID(Enlighten::IGpuTexture* texture)
{
    // The texture must not be null. An updater of another class fails the cast and gives 0, the
    // value that stands for no texture.
    OrvikGPUCubeMapTextureUpdater* updater = dynamic_cast<OrvikGPUCubeMapTextureUpdater*>(texture->GetUpdater());
    if (updater == nullptr)
        return 0;
    const int id = updater->m_Cubemap.GetInstanceID();
    // An ID alone does not prove that the object exists, so it is resolved before it is handed
    // out.
    return id != 0 && Object::IDToPointer(id) != nullptr ? id : 0;
}
} // namespace

bool EnlightenRuntimeManager::UpdateCubeMaps(const JobArray<CubeMapHash, LoadedCubeMapData>& jobs)
{
    HLRTManager* kit = GetUpdateManager();
    for (const LoadedCubeMapData& removed : jobs.m_Remove)
    {
        const Geo::GeoGuid guid = Hash128ToGuid(removed.guid);
        if (kit != nullptr && kit->HasCubeMap(guid))
        {
            kit->EnqueueRemoveCubeMap(guid, 0);
            kit->FlushCommands();
        }
        m_RadiosityData.RemoveCubeMapData(removed.cubeMapHash);
        m_CubeMapsByGuid.erase(GuidKey(guid));
        // The entry is erased only if it still names this cube map's hash; one that was taken over
        // by other data is kept.
        auto mapped = m_GuidToHash.find(GuidKey(guid));
        if (mapped != m_GuidToHash.end() && mapped->second == removed.cubeMapHash)
            m_GuidToHash.erase(mapped);
        m_LoadedCubeMaps.remove(removed.cubeMapHash);
        m_CubeMapRuntimeData.erase(removed.cubeMapHash);
        // The same guard for the id: if id 7 now leads to another hash, removing the old cube map
        // must not break the lookup of the new one.
        auto id = m_CubeMapIdToHash.find(removed.id);
        if (id != m_CubeMapIdToHash.end() && id->second == removed.cubeMapHash)
            m_CubeMapIdToHash.erase(id);
    }

    bool result = true;
    for (const CubeMapHash& added : jobs.m_Add)
    {
        const CubeMapCoreData* data = m_RadiosityData.GetCubeMapData(added.hash);
        if (data == nullptr || data->radCubeMapCore == nullptr)
        {
            ErrorString("Error adding cubeMap: No precomputed data present.");
            result = false;
            continue;
        }
        Enlighten::RadCubeMapCoreInfo info;
        const bool readable = Enlighten::GetRadCubeMapCoreInfo(data->radCubeMapCore, info);
        const Geo::GeoGuid guid = readable ? info.cubeMapGuid : Geo::GeoGuid::Invalid;
        if (readable && kit != nullptr && kit->HasCubeMap(guid))
        {
            kit->EnqueueRemoveCubeMap(guid, 0);
            kit->FlushCommands();
            m_CubeMapsByGuid.erase(GuidKey(guid));
            LogStringMsg("EnlightenRuntimeManager: Cube map already present, removing Guid: %s\n", Geo::ToHexString(guid).GetCString());
        }
        Geo::Matrix identity;
        // Writes the diagonal: x of v[0], then the second component of v[1], and so on up to the
        // fourth of v[3].
        for (int i = 0; i < 4; ++i)
            (&identity.v[i].x)[i] = 1.0f;
        // A missing update manager and a failed allocation both end as null and share the error
        // path below.
        Enlighten::BaseCubeMap* cubeMap = kit != nullptr ? kit->AllocateCubeMap(data->radCubeMapCore, nullptr, 1, identity) : nullptr;
        if (cubeMap == nullptr)
        {
            ErrorStringMsg("Error adding cube map: Failed to allocate cube map: 0x%s", Hash128ToString(added.hash).c_str());
            result = false;
            continue;
        }
        // Compared only after the allocation, so a mismatch has to release the cube map, which the
        // kit's manager has not taken yet.
        if (info.environmentResolution != m_EnvironmentResolution)
        {
            cubeMap->Release();
            ErrorString("Error adding cube map: Environment resolution is not matching.");
            result = false;
            continue;
        }
        if (!kit->EnqueueAddCubeMap(cubeMap))
        {
            cubeMap->Release();
            ErrorString("Error adding cube map: Failed to add cube map to manager.");
            result = false;
            continue;
        }
        kit->EnqueueSetObjectParameter(guid, &Enlighten::BaseCubeMap::SetEmissiveEnvironment, m_EnvironmentGuid);
        LoadedCubeMapData record;
        record.cubeMapHash = added.hash;
        record.guid = GuidToHash128(guid);
        record.id = added.id;
        m_LoadedCubeMaps.push_back(record);
        m_CubeMapsByGuid[GuidKey(guid)] = cubeMap;
        // A cube map without a texture still counts as loaded, but it gets no runtime data and no
        // id entry, so GetCubemap returns null for it.
        if (Enlighten::IGpuTexture* texture = cubeMap->GetGpuTexture())
        {
            CubeMapRuntimeData runtime;
            runtime.textureInstanceID = CubeMapTextureInstanceID(texture);
            runtime.transform = data->transform;
            m_CubeMapRuntimeData[added.hash] = runtime;
            m_CubeMapIdToHash[added.id] = added.hash;
        }
        else
            ErrorStringMsg("Failed to allocate texture for cube map: 0x%s", Hash128ToString(added.hash).c_str());
        m_GuidToHash[GuidKey(guid)] = added.hash;
    }
    return result;
}

// Looks up the id's hash, then the hash's data. The pointer leads into the map and holds only
// until that cube map's entry is erased, so callers should not keep it across an update.
const CubeMapRuntimeData* EnlightenRuntimeManager::GetCubemap(int id) const
{
    auto hash = m_CubeMapIdToHash.find(id);
    if (hash == m_CubeMapIdToHash.end())
        return nullptr;
    auto data = m_CubeMapRuntimeData.find(hash->second);
    return data != m_CubeMapRuntimeData.end() ? &data->second : nullptr;
}

void EnlightenRuntimeManager::GetCubemaps(dynamic_array<CubeMapRuntimeData>& out) const
{
    // Earlier contents of the array are dropped. The entries are copies, so unlike GetCubemap's
    // pointer they outlive a removal.
    out.clear();
    out.reserve(m_CubeMapRuntimeData.size());
    for (const auto& entry : m_CubeMapRuntimeData)
        out.push_back(entry.second);
}
