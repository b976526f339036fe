// Every baked real-time GI record the player loads: per radiosity system the
// kit's input workspace, visibility, system core and albedo workspace with
// the engine's normal texture and chart mask, and the system's albedo and
// emission buffers; per probe set its core; per GI cube map its core and
// transform. Beside them, sorted hash lists of what is loaded, which the
// runtime GI manager compares with what it handed to the kit. Main thread
// only; records are read from the data files of a folder by hash.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "External/Enlighten/EnlightenKit.h"
#include "Runtime/GI/Enlighten/GIDataFormats.h"
#include "Runtime/GI/SortedHashArray.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/Hash128.h"

// A gamma-space channel value (its bits) and GammaToLinearSpace of it: a
// system's emission updates keep one per colour channel, so a channel that
// keeps its value is not converted again. Zero to start (zero's own value).
struct GammaToLinearMemo
{
    uint32_t gammaBits = 0;
    float linear = 0.0f;
};

// One radiosity system. A plain record of owning pointers, null when built;
// its owner frees them with ReleaseData.
struct SystemCoreData
{
    Enlighten::InputWorkspace* inputWorkspace = nullptr;
    Enlighten::PrecomputedVisibilityData* precomputedVisibilityData = nullptr;
    Enlighten::RadSystemCore* radSystemCore = nullptr;
    Enlighten::TextureAlbedoWorkspaceMaterialData* albedoWorkspaceMaterialData = nullptr;
    RadiosityNormalTexture* normalTexture = nullptr;
    ChartMask* chartMask = nullptr;
    // RGBA8 texels, albedo width × height × 4 bytes each, 16-byte aligned.
    uint8_t* albedoTextureData = nullptr;
    uint8_t* emissiveTextureData = nullptr;
    // The kit's lookup workspace for the albedo workspace's material updates,
    // made at the first one and kept with it (16-byte aligned).
    void* materialLookupWorkspace = nullptr;
    // The last emission colour's red, green and blue in linear space.
    GammaToLinearMemo emissionChannels[3];

    // Frees every field, in field order; all null afterwards.
    void ReleaseData();
    // Frees both texel buffers.
    void ReleaseTextureData();
    // Both buffers, zeroed, for the core's albedo size; false without a core,
    // or for a width or height below 1 or above Texture2D::kMaxTextureSize,
    // or when memory runs out (no buffer then).
    bool AllocateTextureData();
    // The buffer, allocated first when missing; null when that fails.
    uint8_t* GetAlbedoTextureData() { return albedoTextureData != nullptr || AllocateTextureData() ? albedoTextureData : nullptr; }
    uint8_t* GetEmissiveTextureData() { return emissiveTextureData != nullptr || AllocateTextureData() ? emissiveTextureData : nullptr; }
    const uint8_t* GetAlbedoTextureData() const { return albedoTextureData; }
    const uint8_t* GetEmissiveTextureData() const { return emissiveTextureData; }
    // The core's albedo size; false (outputs untouched) without a core.
    bool GetAlbedoSize(int& width, int& height) const
    {
        return radSystemCore != nullptr && Enlighten::GetTextureAlbedoSize(radSystemCore, width, height);
    }
    // The workspace, made first when missing (the kit's size for the albedo
    // workspace, at least 1 byte); null without an albedo workspace or memory.
    void* GetMaterialLookupWorkspace()
    {
        return materialLookupWorkspace != nullptr ? materialLookupWorkspace : MakeMaterialLookupWorkspace();
    }
    void ReleaseMaterialLookupWorkspace();

private:
    void* MakeMaterialLookupWorkspace();
};

// Stores the pointer into the field of its kind (a record it replaces is
// freed), or tells whether that field is set.
void AddDataToStruct(SystemCoreData& record, Enlighten::InputWorkspace* data);
void AddDataToStruct(SystemCoreData& record, Enlighten::PrecomputedVisibilityData* data);
void AddDataToStruct(SystemCoreData& record, Enlighten::RadSystemCore* data);
void AddDataToStruct(SystemCoreData& record, Enlighten::TextureAlbedoWorkspaceMaterialData* data);
void AddDataToStruct(SystemCoreData& record, RadiosityNormalTexture* data);
void AddDataToStruct(SystemCoreData& record, ChartMask* data);
template <class T> bool HasDataInStruct(const SystemCoreData& record);
template <> bool HasDataInStruct<Enlighten::InputWorkspace>(const SystemCoreData& record);
template <> bool HasDataInStruct<Enlighten::PrecomputedVisibilityData>(const SystemCoreData& record);
template <> bool HasDataInStruct<Enlighten::RadSystemCore>(const SystemCoreData& record);
template <> bool HasDataInStruct<Enlighten::TextureAlbedoWorkspaceMaterialData>(const SystemCoreData& record);
template <> bool HasDataInStruct<RadiosityNormalTexture>(const SystemCoreData& record);
template <> bool HasDataInStruct<ChartMask>(const SystemCoreData& record);

struct ProbeSetCoreData
{
    Enlighten::RadProbeSetCore* radProbeSetCore = nullptr;
    void ReleaseData();
};

struct CubeMapCoreData
{
    Enlighten::RadCubeMapCore* radCubeMapCore = nullptr;
    Matrix4x4f transform = Matrix4x4f::identity;
    // Frees the core; the transform stays.
    void ReleaseData();
};

// An entry of the cube map list: ordered and combined by its hash alone.
struct CubeMapHash
{
    Hash128 hash;
    int32_t id = 0;
    bool operator<(const CubeMapHash& o) const { return SortByHash(hash, o.hash); }
};

// Writes `count` RGBA8 texels of the colour, each component × 255 truncated
// (components clamped to [0, 1], NaN as 0); nothing for count ≤ 0.
void FillAlbedoWithColour(const ColorRGBAf& colour, uint8_t* destination, int count);

class RadiosityDataManager
{
public:
    typedef SortedHashArray<Hash128> HashList;
    typedef SortedHashArray<CubeMapHash> CubeMapHashList;
    typedef std::map<Hash128, SystemCoreData> SystemMap;
    typedef std::map<Hash128, ProbeSetCoreData> ProbeSetMap;
    typedef std::map<Hash128, CubeMapCoreData> CubeMapMap;

    RadiosityDataManager();
    ~RadiosityDataManager();
    RadiosityDataManager(const RadiosityDataManager&) = delete;
    RadiosityDataManager& operator=(const RadiosityDataManager&) = delete;

    // Each reads the hash's file of its kind from the folder (the player's
    // variant) into the hash's record (made when missing); false, nothing
    // stored, when it cannot be read.
    bool AddInputWorkspace(const std::string& folder, const Hash128& hash);
    bool AddVisibilityData(const std::string& folder, const Hash128& hash);
    bool AddAlbedoData(const std::string& folder, const Hash128& hash);
    // The system core, then the normal texture and the chart mask; the hash
    // is listed when all three loaded. A missing core leaves the record as it
    // was; a missing texture or mask removes the whole record.
    bool AddRadiosityData(const std::string& folder, const Hash128& hash);
    // Listed as pending until AppendPendingProbeSets.
    bool AddProbeSetData(const std::string& folder, const Hash128& hash);
    bool AddCubeMapData(const std::string& folder, const Hash128& hash, int32_t id, const Matrix4x4f& transform);

    // Release and erase the record; the hash lists stay.
    void RemoveSystemCoreData(const Hash128& hash);
    void RemoveProbeSetData(const Hash128& hash);
    void RemoveCubeMapData(const Hash128& hash);

    SystemCoreData* GetSystemData(const Hash128& hash);
    const SystemCoreData* GetSystemData(const Hash128& hash) const;
    ProbeSetCoreData* GetProbeSetData(const Hash128& hash);
    CubeMapCoreData* GetCubeMapData(const Hash128& hash);
    const CubeMapCoreData* GetCubeMapData(const Hash128& hash) const;
    // A borrowed copy of the record's fields; false when there is none.
    bool FindSystemCoreData(const Hash128& hash, SystemCoreData& out) const;

    // Moves the pending probe sets, sorted, to the end of the probe set list.
    void AppendPendingProbeSets();
    // Drop from the list every hash that `keep` lacks; the records stay.
    void PurgeSystems(const HashList& keep);
    void PurgeProbeSets(const HashList& keep);
    void PurgeCubeMaps(const HashList& keep);
    void ClearSystemHashes();

    // Frees every system's texel buffers; they come back on next use.
    void ReleaseTextureData();
    void ClearSystemData();
    void ClearProbeSetData();
    void ClearCubeMapData();
    void Clear();

    const HashList& GetSystemHashes() const { return m_SystemHashes; }
    const HashList& GetProbeSetHashes() const { return m_ProbeSetHashes; }
    const HashList& GetPendingProbeSetHashes() const { return m_PendingProbeSetHashes; }
    const CubeMapHashList& GetCubeMapHashes() const { return m_CubeMapHashes; }
    const SystemMap& GetAllSystemData() const { return m_SystemData; }

private:
    template <class T> bool AddSystemPart(const std::string& folder, const Hash128& hash);

    HashList m_SystemHashes;
    SystemMap m_SystemData;
    HashList m_ProbeSetHashes;
    HashList m_PendingProbeSetHashes;
    ProbeSetMap m_ProbeSetData;
    CubeMapHashList m_CubeMapHashes;
    CubeMapMap m_CubeMapData;
};
