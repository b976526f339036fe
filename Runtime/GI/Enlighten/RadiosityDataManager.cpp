/*
 * Loads precomputed GI data from hashed files and owns it in three maps keyed by hash: systems,
 * probe sets and cube maps. Beside each map stands a list of hashes, and the two are changed
 * separately: the Add methods fill both, the Remove methods touch only the map, and the Purge
 * methods only the list. Probe set hashes wait in a pending list until AppendPendingProbeSets
 * moves them over. A system record is put together from several parts, each read from its own file
 * type and stored through AddDataToStruct.
 */
#include "Runtime/GI/Enlighten/RadiosityDataManager.h"

#include <cmath>
#include <cstring>

#include "External/Enlighten/EnlightenSystems.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/Graphics/Texture2D.h"

namespace
{
void FreeTexels(uint8_t*& texels)
{
    Geo::AlignedFree(texels);
    texels = nullptr;
}

// One overload per kind of part, so that Store can free a field by its type alone.
void Release(Enlighten::InputWorkspace*& p)
{
    Enlighten::DeleteInputWorkspace(p);
}
void Release(Enlighten::PrecomputedVisibilityData*& p)
{
    Enlighten::DeletePrecomputedVisibilityData(p);
}
void Release(Enlighten::RadSystemCore*& p)
{
    Enlighten::DeleteRadSystemCore(p);
}
void Release(Enlighten::TextureAlbedoWorkspaceMaterialData*& p)
{
    Enlighten::DeleteTextureAlbedoWorkspaceMaterialData(p);
}
void Release(RadiosityNormalTexture*& p)
{
    DeleteRadiosityNormalTexture(p);
    p = nullptr;
}
void Release(ChartMask*& p)
{
    if (p != nullptr)
        p->Release();
    p = nullptr;
}

// Takes ownership of the data and frees what the field held before. Storing the pointer already
// held frees nothing, since the field would otherwise be left pointing at freed memory.
template <class T> void Store(T*& field, T* data)
{
    if (field != data)
        Release(field);
    field = data;
}

uint8_t ColourByte(float component)
{
    // Written as a negated comparison so that NaN also gives 0. Both ends are handled before the
    // cast, because converting a float outside the byte's range is undefined; in between the
    // fraction is dropped, so 0.5 gives 127.5 and then 127.
    if (!(component > 0.0f))
        return 0;
    if (component >= 1.0f)
        return 255;
    return static_cast<uint8_t>(component * 255.0f);
}

// Works for plain hashes and for records that carry one, since H turns a record into the hash to
// remove. The records to drop are first collected in the job list, so the list is not changed
// while it is being walked.
template <class T, class H> void PurgeList(SortedHashArray<T, H>& list, const SortedHashArray<Hash128>& keep)
{
    JobArray<Hash128, T> jobs(kMemTempAlloc);
    CompareHashes(list, keep, jobs);
    H hash;
    for (const T& record : jobs.m_Remove)
        list.remove(hash(record));
}
} // namespace

// Frees the parts, both texel buffers and the lookup workspace, but leaves the record in its map;
// the manager erases it afterwards.
void SystemCoreData::ReleaseData()
{
    Release(inputWorkspace);
    Release(precomputedVisibilityData);
    Release(radSystemCore);
    Release(albedoWorkspaceMaterialData);
    Release(normalTexture);
    Release(chartMask);
    ReleaseTextureData();
    ReleaseMaterialLookupWorkspace();
}

// The size depends on the albedo material data, so that part must be loaded first; without it the
// current pointer is returned unchanged. At least one byte is requested, so a computed size of 0
// still asks for a real block.
void* SystemCoreData::MakeMaterialLookupWorkspace()
{
    if (albedoWorkspaceMaterialData != nullptr)
    {
        const size_t size = Enlighten::CalcMaterialGuidsLookupWorkspaceSize(albedoWorkspaceMaterialData);
        materialLookupWorkspace = Geo::AlignedMalloc(size > 0 ? size : 1, 16);
    }
    return materialLookupWorkspace;
}

void SystemCoreData::ReleaseMaterialLookupWorkspace()
{
    Geo::AlignedFree(materialLookupWorkspace);
    materialLookupWorkspace = nullptr;
}

void SystemCoreData::ReleaseTextureData()
{
    FreeTexels(albedoTextureData);
    FreeTexels(emissiveTextureData);
}

// Gives the record zeroed albedo and emissive buffers of 4 bytes per texel, sized by the system
// core. It ends with both buffers or neither once the size is known; when there is no core or no
// size, it returns false and leaves the existing buffers alone.
bool SystemCoreData::AllocateTextureData()
{
    int width = 0, height = 0;
    if (radSystemCore == nullptr || !Enlighten::GetTextureAlbedoSize(radSystemCore, width, height))
        return false;
    ReleaseTextureData();
    // The limits are checked before the product is formed. A 256 × 128 texture then needs 256 *
    // 128 * 4 = 131072 bytes for each buffer.
    if (width < 1 || height < 1 || width > Texture2D::kMaxTextureSize || height > Texture2D::kMaxTextureSize)
        return false;
    const size_t bytes = static_cast<size_t>(static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4);
    albedoTextureData = static_cast<uint8_t*>(Geo::AlignedMalloc(bytes, 16));
    emissiveTextureData = static_cast<uint8_t*>(Geo::AlignedMalloc(bytes, 16));
    if (albedoTextureData == nullptr || emissiveTextureData == nullptr)
    {
        ReleaseTextureData();
        return false;
    }
    std::memset(albedoTextureData, 0, bytes);
    std::memset(emissiveTextureData, 0, bytes);
    return true;
}

// The overloads let AddSystemPart pick the field from the type of the data; the record owns the
// data from here on.
void AddDataToStruct(SystemCoreData& record, Enlighten::InputWorkspace* data)
{
    Store(record.inputWorkspace, data);
}
void AddDataToStruct(SystemCoreData& record, Enlighten::PrecomputedVisibilityData* data)
{
    Store(record.precomputedVisibilityData, data);
}
void AddDataToStruct(SystemCoreData& record, Enlighten::RadSystemCore* data)
{
    Store(record.radSystemCore, data);
}
void AddDataToStruct(SystemCoreData& record, Enlighten::TextureAlbedoWorkspaceMaterialData* data)
{
    // The workspace was sized for the workspace replaced.
    if (record.albedoWorkspaceMaterialData != data)
        record.ReleaseMaterialLookupWorkspace();
    Store(record.albedoWorkspaceMaterialData, data);
}
void AddDataToStruct(SystemCoreData& record, RadiosityNormalTexture* data)
{
    Store(record.normalTexture, data);
}
void AddDataToStruct(SystemCoreData& record, ChartMask* data)
{
    Store(record.chartMask, data);
}

// The type cannot be deduced from the record, so callers name the part they ask about and the
// matching specialization tests its field.
template <> bool HasDataInStruct<Enlighten::InputWorkspace>(const SystemCoreData& record)
{
    return record.inputWorkspace != nullptr;
}
template <> bool HasDataInStruct<Enlighten::PrecomputedVisibilityData>(const SystemCoreData& record)
{
    return record.precomputedVisibilityData != nullptr;
}
template <> bool HasDataInStruct<Enlighten::RadSystemCore>(const SystemCoreData& record)
{
    return record.radSystemCore != nullptr;
}
template <> bool HasDataInStruct<Enlighten::TextureAlbedoWorkspaceMaterialData>(const SystemCoreData& record)
{
    return record.albedoWorkspaceMaterialData != nullptr;
}
template <> bool HasDataInStruct<RadiosityNormalTexture>(const SystemCoreData& record)
{
    return record.normalTexture != nullptr;
}
template <> bool HasDataInStruct<ChartMask>(const SystemCoreData& record)
{
    return record.chartMask != nullptr;
}

void ProbeSetCoreData::ReleaseData()
{
    Enlighten::DeleteRadProbeSetCore(radProbeSetCore);
}

void CubeMapCoreData::ReleaseData()
{
    Enlighten::DeleteRadCubeMapCore(radCubeMapCore);
}

// The count is in texels, so the destination must hold count * 4 bytes. Colour (1, 0.5, 0, 1) is
// written as the bytes 255, 127, 0, 255 for each texel.
void FillAlbedoWithColour(const ColorRGBAf& colour, uint8_t* destination, int count)
{
    if (destination == nullptr || count <= 0)
        return;
    const uint8_t texel[4] = {ColourByte(colour.r), ColourByte(colour.g), ColourByte(colour.b), ColourByte(colour.a)};
    // The index is widened before the multiplication so that a large count does not overflow int.
    for (int i = 0; i < count; ++i)
        std::memcpy(destination + static_cast<size_t>(i) * 4, texel, 4);
}

RadiosityDataManager::RadiosityDataManager()
    : m_SystemHashes(kMemDefault), m_ProbeSetHashes(kMemDefault), m_PendingProbeSetHashes(kMemDefault), m_CubeMapHashes(kMemDefault)
{
}

RadiosityDataManager::~RadiosityDataManager()
{
    Clear();
}

// Reads the file before touching the map, so a failed read creates no empty record. The subscript
// makes the record on first use, which lets the parts of one system be added one at a time.
template <class T> bool RadiosityDataManager::AddSystemPart(const std::string& folder, const Hash128& hash)
{
    T* data = nullptr;
    if (!ReadHashedData(data, folder, hash, -1) || data == nullptr)
        return false;
    AddDataToStruct(m_SystemData[hash], data);
    return true;
}

bool RadiosityDataManager::AddInputWorkspace(const std::string& folder, const Hash128& hash)
{
    return AddSystemPart<Enlighten::InputWorkspace>(folder, hash);
}

bool RadiosityDataManager::AddVisibilityData(const std::string& folder, const Hash128& hash)
{
    return AddSystemPart<Enlighten::PrecomputedVisibilityData>(folder, hash);
}

bool RadiosityDataManager::AddAlbedoData(const std::string& folder, const Hash128& hash)
{
    return AddSystemPart<Enlighten::TextureAlbedoWorkspaceMaterialData>(folder, hash);
}

// Needs three parts: core, normal texture and chart mask. If the core fails, the record stays as
// it was; if a later part fails, the whole record goes, including an input workspace, visibility
// or albedo data added earlier.
bool RadiosityDataManager::AddRadiosityData(const std::string& folder, const Hash128& hash)
{
    if (!AddSystemPart<Enlighten::RadSystemCore>(folder, hash))
        return false;
    if (!AddSystemPart<RadiosityNormalTexture>(folder, hash) || !AddSystemPart<ChartMask>(folder, hash))
    {
        RemoveSystemCoreData(hash);
        return false;
    }
    // Listed only now, so a hash does not enter the list through a half-loaded system.
    m_SystemHashes.push_back(hash);
    return true;
}

bool RadiosityDataManager::AddProbeSetData(const std::string& folder, const Hash128& hash)
{
    Enlighten::RadProbeSetCore* core = nullptr;
    if (!ReadHashedData(core, folder, hash, -1) || core == nullptr)
        return false;
    ProbeSetCoreData& record = m_ProbeSetData[hash];
    // Loading the same hash again replaces the core, and the old one is freed before its pointer
    // is overwritten.
    record.ReleaseData();
    record.radProbeSetCore = core;
    // PurgeProbeSets works on the main list, so it does not see this hash until
    // AppendPendingProbeSets has run.
    m_PendingProbeSetHashes.push_back(hash);
    return true;
}

bool RadiosityDataManager::AddCubeMapData(const std::string& folder, const Hash128& hash, int32_t id, const Matrix4x4f& transform)
{
    Enlighten::RadCubeMapCore* core = nullptr;
    if (!ReadHashedData(core, folder, hash, -1) || core == nullptr)
        return false;
    CubeMapCoreData& record = m_CubeMapData[hash];
    record.ReleaseData();
    record.radCubeMapCore = core;
    // The transform lives in the record under the hash, while the id goes only into the list
    // entry; adding one hash again with another transform overwrites the first.
    record.transform = transform;
    CubeMapHash entry;
    entry.hash = hash;
    entry.id = id;
    m_CubeMapHashes.push_back(entry);
    return true;
}

// Frees the data before erasing the record that points to it; an unknown hash is ignored. The hash
// stays in m_SystemHashes, so a caller that also wants it off the list must see to that
// separately.
void RadiosityDataManager::RemoveSystemCoreData(const Hash128& hash)
{
    SystemMap::iterator it = m_SystemData.find(hash);
    if (it == m_SystemData.end())
        return;
    it->second.ReleaseData();
    m_SystemData.erase(it);
}

void RadiosityDataManager::RemoveProbeSetData(const Hash128& hash)
{
    ProbeSetMap::iterator it = m_ProbeSetData.find(hash);
    if (it == m_ProbeSetData.end())
        return;
    it->second.ReleaseData();
    m_ProbeSetData.erase(it);
}

void RadiosityDataManager::RemoveCubeMapData(const Hash128& hash)
{
    CubeMapMap::iterator it = m_CubeMapData.find(hash);
    if (it == m_CubeMapData.end())
        return;
    it->second.ReleaseData();
    m_CubeMapData.erase(it);
}

// The result points into the map, not at a copy, and must not be used after the record is removed
// or the map cleared. An unknown hash gives null and creates no record.
SystemCoreData* RadiosityDataManager::GetSystemData(const Hash128& hash)
{
    SystemMap::iterator it = m_SystemData.find(hash);
    return it == m_SystemData.end() ? nullptr : &it->second;
}

const SystemCoreData* RadiosityDataManager::GetSystemData(const Hash128& hash) const
{
    SystemMap::const_iterator it = m_SystemData.find(hash);
    return it == m_SystemData.end() ? nullptr : &it->second;
}

ProbeSetCoreData* RadiosityDataManager::GetProbeSetData(const Hash128& hash)
{
    ProbeSetMap::iterator it = m_ProbeSetData.find(hash);
    return it == m_ProbeSetData.end() ? nullptr : &it->second;
}

CubeMapCoreData* RadiosityDataManager::GetCubeMapData(const Hash128& hash)
{
    CubeMapMap::iterator it = m_CubeMapData.find(hash);
    return it == m_CubeMapData.end() ? nullptr : &it->second;
}

const CubeMapCoreData* RadiosityDataManager::GetCubeMapData(const Hash128& hash) const
{
    CubeMapMap::const_iterator it = m_CubeMapData.find(hash);
    return it == m_CubeMapData.end() ? nullptr : &it->second;
}

// On an unknown hash the output is left untouched.
bool RadiosityDataManager::FindSystemCoreData(const Hash128& hash, SystemCoreData& out) const
{
    const SystemCoreData* record = GetSystemData(hash);
    if (record == nullptr)
        return false;
    out = *record;
    return true;
}

void RadiosityDataManager::AppendPendingProbeSets()
{
    // Sorting first makes the order of appending independent of the order in which the probe sets
    // were loaded.
    m_PendingProbeSetHashes.sort();
    for (const Hash128& hash : m_PendingProbeSetHashes)
        m_ProbeSetHashes.push_back(hash);
    m_PendingProbeSetHashes.clear_dealloc();
}

// Drops list entries only. The records stay in m_SystemData and keep their memory until
// RemoveSystemCoreData or ClearSystemData frees them.
void RadiosityDataManager::PurgeSystems(const HashList& keep)
{
    PurgeList(m_SystemHashes, keep);
}

void RadiosityDataManager::PurgeProbeSets(const HashList& keep)
{
    PurgeList(m_ProbeSetHashes, keep);
}

void RadiosityDataManager::PurgeCubeMaps(const HashList& keep)
{
    PurgeList(m_CubeMapHashes, keep);
}

// Empties the list while every loaded system stays available through GetSystemData.
void RadiosityDataManager::ClearSystemHashes()
{
    m_SystemHashes.clear_dealloc();
}

// Frees just the albedo and emissive texels; the loaded parts stay, so AllocateTextureData can
// make the buffers again from the system core.
void RadiosityDataManager::ReleaseTextureData()
{
    for (SystemMap::value_type& entry : m_SystemData)
        entry.second.ReleaseTextureData();
}

void RadiosityDataManager::ClearSystemData()
{
    // The data is freed while the records can still be reached, before the map is emptied.
    for (SystemMap::value_type& entry : m_SystemData)
        entry.second.ReleaseData();
    m_SystemData.clear();
    m_SystemHashes.clear_dealloc();
}

void RadiosityDataManager::ClearProbeSetData()
{
    for (ProbeSetMap::value_type& entry : m_ProbeSetData)
        entry.second.ReleaseData();
    m_ProbeSetData.clear();
    m_ProbeSetHashes.clear_dealloc();
    // Pending hashes go too; otherwise a later AppendPendingProbeSets would list probe sets whose
    // records are gone.
    m_PendingProbeSetHashes.clear_dealloc();
}

void RadiosityDataManager::ClearCubeMapData()
{
    for (CubeMapMap::value_type& entry : m_CubeMapData)
        entry.second.ReleaseData();
    m_CubeMapData.clear();
    m_CubeMapHashes.clear_dealloc();
}

// Also run by the destructor. Calling it again is harmless to the maps and lists, which are then
// already empty.
void RadiosityDataManager::Clear()
{
    ClearSystemData();
    ClearProbeSetData();
    ClearCubeMapData();
}
