// The runtime GI manager: drives the GI kit's update manager and hands its
// output atlases to renderers. This far it creates the kit's update manager
// with its worker threads and pushes the worker settings
// (EnlightenRuntimeManager.cpp), and holds the atlas textures the kit's
// systems write into (EnlightenOutputTextures.cpp); the systems, the scene
// client and the per-frame update join it next.
#pragma once

#include <atomic>
#include <map>
#include <mutex>

#include "External/Enlighten/EnlightenSystems.h"
#include "External/Enlighten/EnlightenUpdateManager.h"
#include "Runtime/GI/Enlighten/OrvikGPUTexture.h"
#include "Runtime/GI/GISceneManager.h"
#include "Runtime/Interfaces/IEnlighten.h"
#include "Runtime/Utilities/Hash128.h"

class HLRTManager;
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
    int m_TextureIDs[kDynamicTextureTypeCount] = {0, 0, 0};
    std::atomic<bool> m_NeedsUpload[kDynamicTextureTypeCount] = {false, false, false};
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

    // Not lit by the kit yet: nothing is updated.
    bool FastUpdateEmissive(Renderer*, const ColorRGBAf&) override { return false; }
    bool ScheduleMaterialUpdate(int) override { return false; }

    bool IsRealtimeGIAllowed() const;
    bool ShouldForceRealtimeGI() const;
    void SetIsBakingLightmaps(bool baking) { m_IsBakingLightmaps = baking; }
    // Every system's lighting is static and no written atlas awaits upload.
    bool IsConverged();
    // Runs the synchronous update until converged; the mode is restored.
    void UpdateUntilLightingHasConverged();
    void Repaint() {}

    // max(1, min(P, trunc(clamp(U / 100, 0, 1) x P))) in single precision.
    static int ComputeWorkerThreadCount(float runtimeCPUUsage, int processorCount);
    // From the lightmap settings' CPU usage (25 without them) and the processors online.
    static int GetWantedWorkerThreadCount();
    // Replaces the kit's update manager by a new one with a new thread group
    // and pushes the worker settings; false when the kit refused either.
    bool Prepare();
    // Pushes the GI settings to the kit when they changed (or when forced)
    // and resets every update counter after them.
    bool SetWorkerProperties(bool force);

    bool m_SynchronousMode = false;
    int32_t m_OutputUpdateCounter = 0;
    int m_WorkerThreadCount = 1;
    HLRTManager* m_UpdateManager = nullptr;
    Enlighten::UpdateManagerWorkerProperties m_WorkerProperties;
    OrvikGPUTextureAllocator m_TextureAllocator;
    std::map<std::pair<uint64_t, uint64_t>, AtlasedSystem*> m_SystemsByGuid;
    bool m_IsBakingLightmaps = false;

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

private:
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
