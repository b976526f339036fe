// The runtime GI manager: drives the GI kit's update manager and hands its
// output atlases to renderers. Its life cycle, scene loading and per-frame
// update (EnlightenRuntimeManager.cpp), the kit's systems it keeps equal to
// the loaded data (EnlightenRuntimeSystems.cpp), and the atlas textures the kit's
// systems write into with the debug textures of one system
// (EnlightenOutputTextures.cpp).
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "External/Enlighten/EnlightenSystems.h"
#include "External/Enlighten/EnlightenUpdateManager.h"
#include "Runtime/GI/Enlighten/OrvikGPUTexture.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/GI/Enlighten/RadiosityDataManager.h"
#include "Runtime/GI/GISceneManager.h"
#include "Runtime/Interfaces/IEnlighten.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/Hash128.h"

class HLRTManager;
class LightProbes;
class Texture2D;
struct EnlightenSystemInformation;
struct EnlightenSystemAtlasInformation;

// The atlas textures of one output kind.
enum DynamicTextureType
{
    kDynamicTextureIrradiance = 0,
    kDynamicTextureDirectional = 1,
    kDynamicTextureDirectionality = 2,
    kDynamicTextureTypeCount = 3
};

// Types 0 and 1 keep their slot, every other output writes the irradiance.
DynamicTextureType RemapOutputTextureType(Enlighten::OutputTextureType type);

// The texture set of one atlas. The flags are set by the kit's threads and
// read and cleared on the main thread.
struct DynamicOutputTextures
{
    DynamicOutputTextures() = default;
    DynamicOutputTextures(const DynamicOutputTextures& other) { *this = other; }
    DynamicOutputTextures& operator=(const DynamicOutputTextures& other)
    {
        for (int i = 0; i < kDynamicTextureTypeCount; ++i)
        {
            m_TextureIDs[i] = other.m_TextureIDs[i];
            m_NeedsUpload[i].store(other.m_NeedsUpload[i].load());
        }
        return *this;
    }
    int m_TextureIDs[kDynamicTextureTypeCount] = {0, 0, 0};
    std::atomic<bool> m_NeedsUpload[kDynamicTextureTypeCount] = {false, false, false};
};

// A system the manager dealt with, with or without a kit system: its
// radiosity system hash (the key) and the kit system's GUID.
struct LoadedSystemData
{
    Hash128 systemHash;
    Hash128 guid;
};

// A probe set the manager added to the kit: its hash (the key) and the kit
// probe set's GUID.
struct LoadedProbeSetData
{
    Hash128 probeSetHash;
    Hash128 guid;
};

// A cube map the manager added to the kit: its hash (the key), the kit cube
// map's GUID and the cube map's id.
struct LoadedCubeMapData
{
    Hash128 cubeMapHash;
    Hash128 guid;
    int32_t id = 0;
};

// What renderers read of a GI cube map: its texture's instance ID (0 without
// one) and the transform recorded with its data.
struct CubeMapRuntimeData
{
    int32_t textureInstanceID = 0;
    Matrix4x4f transform = Matrix4x4f::identity;
};

// The kinds of debug texture of one system. Scripts set it by value, so any
// int is a valid (if unknown) value.
enum GITextureType : int
{
    kGITextureTypeCharting = 0,
    kGITextureTypeAlbedo = 1,
    kGITextureTypeEmissive = 2,
    kGITextureTypeIrradiance = 3,
    kGITextureTypeDirectionality = 4,
    kGITextureTypeBaked = 5,
    kGITextureTypeBakedDirectional = 6,
    kGITextureTypeSystems = 7
};

// One lit sample point of a system's input workspace.
struct EnlightenDebugPoint
{
    int32_t tag;
    float r, g, b, a;
    float px, py, pz;
    float nx, ny, nz;
};

class AtlasedSystem;

class EnlightenRuntimeManager : public GISceneManagerClient, public IEnlighten
{
public:
    typedef std::map<Hash128, DynamicOutputTextures, bool (*)(const Hash128&, const Hash128&)> OutputTextureMap;

    // The kit's allocator, the GI scene manager, then the manager, published
    // as the global one and as the engine's IEnlighten; cleanup undoes it.
    static void InitializeClass();
    static void CleanupClass();
    static bool IsAvailable() { return Get() != nullptr; }
    // Null while the manager does not exist.
    static EnlightenRuntimeManager* Get();

    // The global manager's update manager, prepared first when there is
    // none; null when that fails.
    static HLRTManager* GetUpdateManager();

    // Attaches itself to the GI scene manager when there is one.
    EnlightenRuntimeManager();
    ~EnlightenRuntimeManager();

    // The scene client.
    int GetClientProcessingOrder() const override { return 3; }
    int GetCallbackFlags() override;
    bool IsDone() const override { return true; }
    void ClearIsDone() override {}
    bool BuildPlayerData(BuildTargetPlatform, const std::string&, std::set<std::string>&) override { return false; }
    void UpdateMaterials(const JobArray<MaterialData, MaterialData>&, int) override {}
    int GetLightsTypeFilter() const override;
    // The per-frame update: the update manager (re)made when needed, the
    // worker settings, the kit's update and the uploads of written atlases.
    void PostUpdate() override;
    void ComputeMaterialHashes(UniqueMaterialMap&) const override {}
    int GetLightmapType() const override { return 1; }
    // Frees every system's albedo and emission buffers; the next
    // regeneration rebuilds them.
    void InvalidateMaterialHashes() override;

    // The lights, the environment and the surfaces (EnlightenRuntimeUpdates.cpp).
    void UpdateLights(const JobArray<LightData, LightData>& changes, int lightCount) override;
    void UpdateEnvironmentLighting(const Hash128& hash) override;
    Hash128 ComputeHashForEnvironmentLighting() const override;
    // Sets one renderer's part of its system's emission without rendering;
    // the system's buffers reach the kit at the next update.
    bool FastUpdateEmissive(Renderer* renderer, const ColorRGBAf& colour) override;
    // The renderer's system regenerates its albedo and emission at the next
    // update; false for a renderer without a real-time GI system.
    bool ScheduleMaterialUpdate(int rendererInstanceID) override;
    // The debug overlays of the overlay manager, when it exists.
    void RenderCameraOverlays(const Camera& camera) override;
    // The chunks of a terrain under the rectangle (normalised terrain space).
    bool ScheduleTerrainMaterialUpdate(int terrainInstanceID, const Rectf& rect);
    // The environment is sent again at the next update.
    bool ScheduleEnvironmentUpdate();
    bool UpdateMaterialsScheduled();
    bool UpdateAllMaterials();
    bool UpdateAllAlbedoAndSystems() { return UpdateAllMaterials(); }
    bool UpdateMaterialsForSystem(const Geo::GeoGuid& guid);
    // Hands the system's albedo and emission buffers to the kit.
    bool ApplyAlbedoData(const Geo::GeoGuid& guid);

    bool IsRealtimeGIAllowed() const;
    bool ShouldForceRealtimeGI() const;
    void SetIsBakingLightmaps(bool baking) { m_IsBakingLightmaps = baking; }
    // Every system's lighting is static and no written atlas awaits upload.
    bool IsConverged();
    // Runs the synchronous update until converged; the mode is restored.
    void UpdateUntilLightingHasConverged();
    void Repaint() {}
    void Clear() override;
    // Forgets which kit objects exist, without talking to the kit.
    void ClearHashes();
    // Loads the real-time GI data of a scene from "Lightmaps" beside it.
    void SceneLoadedRuntime(const std::string& scenePath) override;
    void LoadRuntimeData(const std::string& folder);

    // The systems (EnlightenRuntimeSystems.cpp).
    typedef SortedHashArray<LoadedSystemData> LoadedSystemList;
    typedef SortedHashArray<Hash128> SystemHashList;
    void LoadSystemsData(const std::string& folder, const dynamic_array<Hash128>& hashes);
    void UpdateSystems();
    void RepairSystemState(const LoadedSystemList& loaded, const SystemHashList& wanted, int* changes);
    bool IssueSystemUpdates(const JobArray<Hash128, LoadedSystemData>& jobs);
    void RemoveAllSystems();
    Hash128 GetSystemHash(const Geo::GeoGuid& guid) const;
    bool GetInputWorkspace(const Hash128& systemHash, const Enlighten::InputWorkspace** out) const;
    // A copy of the kit's input lighting of the system, owned by the caller.
    bool GetInputLightingData(const Hash128& systemHash, const Enlighten::InputWorkspace** workspace,
                              Enlighten::InputLightingBuffer** buffer);

    // The probe sets and cube maps (EnlightenRuntimeProbes.cpp).
    typedef SortedHashArray<LoadedProbeSetData> LoadedProbeSetList;
    typedef SortedHashArray<LoadedCubeMapData> LoadedCubeMapList;
    typedef LightProbes::PendingProbeSetMap ProbeSetIndexMap;
    // The asset's probe sets' data, then the coefficients sized for its
    // probes; nothing for a null asset.
    void LoadProbeSetsData(const std::string& folder, LightProbes* probes);
    // `count` zeroed records (none below 1); the kit's probe sets are
    // detached first, as they write into the array.
    void ReallocatePendingCoefficients(int count);
    void UpdateProbeSets(const ProbeSetIndexMap& indexMap);
    void RepairProbeSetState(const LoadedProbeSetList& loaded, const SystemHashList& wanted, int* changes,
                             const ProbeSetIndexMap& indexMap);
    bool IssueProbeSetUpdates(const JobArray<Hash128, LoadedProbeSetData>& jobs, const ProbeSetIndexMap& indexMap);
    // The kit's probe set of the data, writing from the set's first probe of
    // the coefficients; refused (nothing allocated) when the hash is not in
    // the index map or the set's probes do not fit the coefficients from there.
    bool AllocateAndEnqueProbeSet(const Hash128& hash, const ProbeSetCoreData* data, const ProbeSetIndexMap& indexMap);
    void RemoveAllProbeSets(const ProbeSetIndexMap& indexMap);
    void DetachAllProbeSetsFromUpdateManager();
    void SetRenderingLightProbesCoefficients(LightProbes* probes);
    void UpdateCubeMaps();
    bool UpdateCubeMaps(const JobArray<CubeMapHash, LoadedCubeMapData>& jobs);
    // Null when the id or its data is unknown.
    const CubeMapRuntimeData* GetCubemap(int id) const;
    // Every cube map's data in cube map hash order.
    void GetCubemaps(dynamic_array<CubeMapRuntimeData>& out) const;
    // The player loads no cube maps: nothing.
    void LoadCubeMapData(const std::string&) {}

    // max(1, min(P, trunc(clamp(U / 100, 0, 1) x P))) in single precision.
    static int ComputeWorkerThreadCount(float runtimeCPUUsage, int processorCount);
    // From the lightmap settings' CPU usage (25 without them) and the processors
    // the process may run on (read once).
    static int GetWantedWorkerThreadCount();
    // Replaces the kit's update manager by a new one with a new thread group
    // and pushes the worker settings; false when the kit refused either.
    bool Prepare();
    // Pushes the GI settings to the kit when they changed (or when forced)
    // and resets every update counter after them.
    bool SetWorkerProperties(bool force);

    bool m_SynchronousMode = false;
    int32_t m_OutputUpdateCounter = 0;
    // How often a debug texture's hash was asked for (the overlay asks once
    // per draw and rebuilds its texture only when the hash changed).
    mutable int m_RuntimeTextureHashQueries = 0;
    int m_WorkerThreadCount = 1;
    HLRTManager* m_UpdateManager = nullptr;
    Enlighten::UpdateManagerWorkerProperties m_WorkerProperties;
    OrvikGPUTextureAllocator m_TextureAllocator;
    RadiosityDataManager m_RadiosityData;
    std::map<std::pair<uint64_t, uint64_t>, Hash128> m_GuidToHash;
    std::map<std::pair<uint64_t, uint64_t>, AtlasedSystem*> m_SystemsByGuid;
    std::vector<DynamicOutputTextures> m_RenderingAtlases;
    LoadedSystemList m_LoadedSystems;
    LoadedProbeSetList m_LoadedProbeSets;
    LoadedCubeMapList m_LoadedCubeMaps;
    std::map<std::pair<uint64_t, uint64_t>, Enlighten::BaseProbeSet*> m_ProbeSetsByGuid;
    std::map<std::pair<uint64_t, uint64_t>, Enlighten::BaseCubeMap*> m_CubeMapsByGuid;
    // One record per probe of the scene's light probes, in their order; the
    // kit writes each probe set's stretch.
    dynamic_array<SphericalHarmonicsL1> m_PendingCoefficients;
    std::map<int32_t, Hash128> m_CubeMapIdToHash;
    std::map<Hash128, CubeMapRuntimeData> m_CubeMapRuntimeData;
    int32_t m_EnvironmentResolution = 8;
    Geo::GeoGuid m_EnvironmentGuid = MakeEnvironmentGuid();
    bool m_IsBakingLightmaps = false;
    int32_t m_AlbedoUpdateCounter = 0;
    // System GUIDs (their words), sorted and without duplicates.
    typedef std::set<std::pair<uint64_t, uint64_t>> GuidSet;
    GuidSet m_ScheduledMaterialUpdates;
    GuidSet m_UpdatedAlbedoSystems;
    // The environment cube sent to the kit (kMemGI, 16-byte aligned).
    float* m_EnvironmentData = nullptr;
    size_t m_EnvironmentDataSize = 0;

    // Called by the kit's systems while they allocate (main thread): the
    // start of the system's rectangle in its atlas texture of that output,
    // or null when the system or its atlas is unknown or the rectangle of
    // width x height texels does not fit the atlas.
    uint8_t* GetSystemTexturePointer(const Geo::GeoGuid& guid, Enlighten::OutputTextureType type, int width, int height);
    // The atlas texture's row length in bytes; 0 for an unknown atlas.
    int32_t GetSystemTexturePitch(const Geo::GeoGuid& guid, Enlighten::OutputTextureType type);
    // The kit wrote new output into the rectangle (any thread).
    void MarkSystemTextureUpdate(const Geo::GeoGuid& guid, Enlighten::OutputTextureType type);

    // The atlas texture of a system, or null.
    Texture2D* GetSystemTexture(const Hash128& inputSystemHash, DynamicTextureType type);
    // Whether an upload of that atlas texture is pending (false for an unknown atlas).
    bool IsUploadPending(const Hash128& atlasHash, DynamicTextureType type);
    // One record per atlas of the scene mapping into the lightmap settings:
    // the atlas's three textures, black where there is none.
    void PatchLightmapsOnLightmapSettings();
    // Empties the atlas map, destroying its textures first when asked.
    void ClearSystemAtlasArray(bool destroyTextures);
    void CopyAtlasesToRenderingAtlases();
    void FreeRenderingAtlases();

    // The debug textures of one system (named by its input system hash).
    bool GetRuntimeTextureSize(const Hash128& inputSystemHash, GITextureType type, int& width, int& height);
    // Writes at most `count` pixels.
    bool GetRuntimeTextureData(const Hash128& inputSystemHash, GITextureType type, ColorRGBA32* pixels, int count);
    // A new texture the caller owns, or null.
    Texture2D* CreateRuntimeTexture(const Hash128& inputSystemHash, GITextureType type);
    Hash128 GetRuntimeTextureHash(const Hash128& inputSystemHash, GITextureType type) const;
    int32_t GetNumLitDusterPoints(const Hash128& inputSystemHash) const;
    bool GetLitDusterPoints(const Hash128& inputSystemHash, dynamic_array<EnlightenDebugPoint>& points);

private:
    static Geo::GeoGuid MakeEnvironmentGuid()
    {
        Geo::GeoGuid guid;
        guid.A = 0;
        guid.B = 8;
        return guid;
    }
    // Makes the atlas's directionality texture and copies the system's
    // normal texture into it at the system's offset.
    void CopyNormalTextureToDirectionality(DynamicOutputTextures& entry, const EnlightenSystemInformation& system, int atlasSize);
    // The system data of a debug texture's system, or null.
    const SystemCoreData* FindDebugSystemData(const Hash128& inputSystemHash) const;
    void ReleaseUpdateManager();
    // Uploads every atlas texture flagged as written; whether any was flagged.
    bool UploadWrittenAtlases();
    // The entry of an atlas, inserted zeroed when there is none; main thread.
    DynamicOutputTextures& FindOrInsertOutputTextures(const Hash128& atlasHash);
    // The texture of the slot, built (and flagged for upload) when it does not resolve.
    Texture2D* EnsureAtlasTexture(DynamicOutputTextures& entry, DynamicTextureType slot, int atlasSize);

    std::mutex m_DynamicOutputTexturesLock;
    OutputTextureMap m_DynamicOutputTextures;
};
