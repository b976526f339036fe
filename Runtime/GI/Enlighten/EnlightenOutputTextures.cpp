// The atlas textures the kit's systems write their outputs into.
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIKitConversions.h"
#include "Runtime/GI/ExtractionHelpers.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kAtlasTextureNames[kDynamicTextureTypeCount] = {"Orvik GI SystemTex RGBM", "Orvik GI SystemTex RGBM",
                                                                  "Orvik GI SystemTex Directionality"};

const EnlightenSceneMapping* GetSceneMapping()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? &settings->GetEnlightenSceneMapping() : nullptr;
}

Texture2D* ResolveTexture(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return PPtr<Texture2D>(instanceID);
}
} // namespace

DynamicTextureType RemapOutputTextureType(Enlighten::OutputTextureType type)
{
    return type == Enlighten::kOutputDirectional ? kDynamicTextureDirectional : kDynamicTextureIrradiance;
}

DynamicOutputTextures& EnlightenRuntimeManager::FindOrInsertOutputTextures(const Hash128& atlasHash)
{
    std::lock_guard<std::mutex> lock(m_DynamicOutputTexturesLock);
    return m_DynamicOutputTextures[atlasHash];
}

Texture2D* EnlightenRuntimeManager::EnsureAtlasTexture(DynamicOutputTextures& entry, DynamicTextureType slot, int atlasSize)
{
    if (Texture2D* texture = ResolveTexture(entry.m_TextureIDs[slot]))
        return texture;
    Texture2D* texture = BuildSystemTexture(atlasSize, atlasSize, kTexFormatRGBA32, kAtlasTextureNames[slot]);
    if (texture != nullptr && slot != kDynamicTextureDirectionality)
        texture->SetUsageMode(kTexUsageLightmapRGBM);
    entry.m_TextureIDs[slot] = texture != nullptr ? texture->GetInstanceID() : 0;
    entry.m_NeedsUpload[slot].store(true);
    return texture;
}

uint8_t* EnlightenRuntimeManager::GetSystemTexturePointer(const Geo::GeoGuid& guid, Enlighten::OutputTextureType type, int width,
                                                          int height)
{
    const EnlightenSceneMapping* mapping = GetSceneMapping();
    if (mapping == nullptr)
        return nullptr;
    const Hash128 hash = GuidToHash128(guid);
    const EnlightenSystemInformation* system = mapping->GetEnlightenSystemForInputSystemHash(hash);
    const EnlightenSystemAtlasInformation* atlas = system != nullptr ? mapping->GetSystemAtlas(system) : nullptr;
    if (atlas == nullptr || atlas->atlasSize < 1)
        return nullptr;

    // The rectangle comes from data: the kit writes width x height texels
    // from its start, so it must lie inside the atlas.
    const int64_t size = atlas->atlasSize;
    const int64_t x = system->atlasOffsetX, y = system->atlasOffsetY;
    if (x < 0 || y < 0 || width < 0 || height < 0 || x + width > size || y + height > size)
    {
        ErrorStringMsg("Real-time GI system %s does not fit its atlas: its output is not written.", Hash128ToString(hash).c_str());
        return nullptr;
    }

    const DynamicTextureType slot = RemapOutputTextureType(type);
    DynamicOutputTextures& entry = FindOrInsertOutputTextures(atlas->atlasHash);
    Texture2D* texture = EnsureAtlasTexture(entry, slot, atlas->atlasSize);
    if (texture == nullptr)
        return nullptr;
    texture->UnshareTextureData();
    uint8_t* pixels = texture->GetTextureData() != nullptr ? texture->GetRawImageData(0) : nullptr;
    if (pixels == nullptr)
        return nullptr;
    const int64_t rowBytes = GetRowBytesFromWidthAndFormat(atlas->atlasSize, kTexFormatRGBA32);
    return pixels + rowBytes * y + 4 * x;
}

int32_t EnlightenRuntimeManager::GetSystemTexturePitch(const Geo::GeoGuid& guid, Enlighten::OutputTextureType)
{
    const EnlightenSceneMapping* mapping = GetSceneMapping();
    const EnlightenSystemAtlasInformation* atlas =
        mapping != nullptr ? mapping->GetSystemAtlasForInputSystemHash(GuidToHash128(guid)) : nullptr;
    if (atlas == nullptr || atlas->atlasSize < 1)
        return 0;
    return GetRowBytesFromWidthAndFormat(atlas->atlasSize, kTexFormatRGBA32);
}

void EnlightenRuntimeManager::MarkSystemTextureUpdate(const Geo::GeoGuid& guid, Enlighten::OutputTextureType type)
{
    const EnlightenSceneMapping* mapping = GetSceneMapping();
    const EnlightenSystemAtlasInformation* atlas =
        mapping != nullptr ? mapping->GetSystemAtlasForInputSystemHash(GuidToHash128(guid)) : nullptr;
    if (atlas == nullptr || atlas->atlasSize < 1)
        return;
    // The entry exists once the system allocated; it is inserted here only
    // when the kit marks an output it never asked a rectangle for.
    FindOrInsertOutputTextures(atlas->atlasHash).m_NeedsUpload[RemapOutputTextureType(type)].store(true);
}

Texture2D* EnlightenRuntimeManager::GetSystemTexture(const Hash128& inputSystemHash, DynamicTextureType type)
{
    const EnlightenSceneMapping* mapping = GetSceneMapping();
    const EnlightenSystemAtlasInformation* atlas =
        mapping != nullptr ? mapping->GetSystemAtlasForInputSystemHash(inputSystemHash) : nullptr;
    if (atlas == nullptr || type < 0 || type >= kDynamicTextureTypeCount)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_DynamicOutputTexturesLock);
    OutputTextureMap::const_iterator it = m_DynamicOutputTextures.find(atlas->atlasHash);
    return it != m_DynamicOutputTextures.end() ? ResolveTexture(it->second.m_TextureIDs[type]) : nullptr;
}

bool EnlightenRuntimeManager::IsUploadPending(const Hash128& atlasHash, DynamicTextureType type)
{
    std::lock_guard<std::mutex> lock(m_DynamicOutputTexturesLock);
    OutputTextureMap::const_iterator it = m_DynamicOutputTextures.find(atlasHash);
    return it != m_DynamicOutputTextures.end() && type >= 0 && type < kDynamicTextureTypeCount && it->second.m_NeedsUpload[type].load();
}
