// The runtime GI manager: drives the GI kit's update manager and hands its
// output atlases to renderers. This far it holds the atlas textures the
// kit's systems write into (EnlightenOutputTextures.cpp); the kit's update
// manager, the systems and the per-frame update join it next.
#pragma once

#include <atomic>
#include <map>
#include <mutex>

#include "External/Enlighten/EnlightenSystems.h"
#include "Runtime/Utilities/Hash128.h"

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

    EnlightenRuntimeManager();
    ~EnlightenRuntimeManager();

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
    // The entry of an atlas, inserted zeroed when there is none; main thread.
    DynamicOutputTextures& FindOrInsertOutputTextures(const Hash128& atlasHash);
    // The texture of the slot, built (and flagged for upload) when it does not resolve.
    Texture2D* EnsureAtlasTexture(DynamicOutputTextures& entry, DynamicTextureType slot, int atlasSize);

    std::mutex m_DynamicOutputTexturesLock;
    OutputTextureMap m_DynamicOutputTextures;
};
