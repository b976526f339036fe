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

class EnlightenRuntimeManager
{
public:
    typedef std::map<Hash128, DynamicOutputTextures, bool (*)(const Hash128&, const Hash128&)> OutputTextureMap;

    static void InitializeClass();
    static void CleanupClass();
    // Null while the manager does not exist.
    static EnlightenRuntimeManager* Get();

    // The global manager's update manager, prepared first when there is
    // none; null when that fails.
    static HLRTManager* GetUpdateManager();

    EnlightenRuntimeManager();
    ~EnlightenRuntimeManager();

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
    int m_WorkerThreadCount = 1;
    HLRTManager* m_UpdateManager = nullptr;
    Enlighten::UpdateManagerWorkerProperties m_WorkerProperties;
    OrvikGPUTextureAllocator m_TextureAllocator;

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
    // The entry of an atlas, inserted zeroed when there is none; main thread.
    DynamicOutputTextures& FindOrInsertOutputTextures(const Hash128& atlasHash);
    // The texture of the slot, built (and flagged for upload) when it does not resolve.
    Texture2D* EnsureAtlasTexture(DynamicOutputTextures& entry, DynamicTextureType slot, int atlasSize);

    std::mutex m_DynamicOutputTexturesLock;
    OutputTextureMap m_DynamicOutputTextures;
};
