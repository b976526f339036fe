// The atlas textures the kit's systems write their outputs into, their
// rendering copies, and the debug textures of one system.
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIKitConversions.h"
#include "Runtime/GI/ExtractionHelpers.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include <algorithm>
#include <cstdio>
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/SpookyV2.h"

namespace
{
// Indexed by DynamicTextureType, so the order must follow that enum.
const char* const kAtlasTextureNames[kDynamicTextureTypeCount] = {"Orvik GI SystemTex RGBM", "Orvik GI SystemTex RGBM",
                                                                  "Orvik GI SystemTex Directionality"};

const EnlightenSceneMapping* GetSceneMapping()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? &settings->GetEnlightenSceneMapping() : nullptr;
}

// Textures are held by instance id rather than by pointer, and 0 marks a slot that has none.
// Callers must handle null for a nonzero id too.
Texture2D* ResolveTexture(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return PPtr<Texture2D>(instanceID);
}
} // namespace

// Every kit output other than the directional one lands in the irradiance slot.
DynamicTextureType RemapOutputTextureType(Enlighten::OutputTextureType type)
{
    return type == Enlighten::kOutputDirectional ? kDynamicTextureDirectional : kDynamicTextureIrradiance;
}

// Fills the system's rectangle of the kDynamicTextureDirectionality slot with its precomputed
// normals. That slot is not a kit output: what the kit writes as directional goes to
// kDynamicTextureDirectional.
void EnlightenRuntimeManager::CopyNormalTextureToDirectionality(DynamicOutputTextures& entry, const EnlightenSystemInformation& system,
                                                                int atlasSize)
{
    // Created before the data is checked, so the atlas has this texture even when the system
    // brings no normals.
    Texture2D* directionality = EnsureAtlasTexture(entry, kDynamicTextureDirectionality, atlasSize);
    const SystemCoreData* data = m_RadiosityData.GetSystemData(system.radiositySystemHash);
    if (directionality == nullptr || data == nullptr || data->normalTexture == nullptr || data->normalTexture->texels == nullptr)
        return;
    // The texture's size comes from its file: it is copied only when it lies
    // inside the atlas from the system's offset.
    const RadiosityNormalTexture& normals = *data->normalTexture;
    // 64-bit sums, so that a large offset or size from the data cannot wrap round and pass the
    // test.
    const int64_t x = system.atlasOffsetX, y = system.atlasOffsetY;
    if (x < 0 || y < 0 || x + static_cast<int64_t>(normals.width) > atlasSize || y + static_cast<int64_t>(normals.height) > atlasSize)
    {
        ErrorStringMsg("Real-time GI system %s: its normal texture does not fit its atlas and is not copied.",
                       Hash128ToString(system.inputSystemHash).c_str());
        return;
    }
    ImageReference target;
    if (!directionality->GetWriteImageReference(&target, 0, 0))
        return;
    const ImageReference source(static_cast<int>(normals.width), static_cast<int>(normals.height), static_cast<int>(normals.width) * 4,
                                kTexFormatRGBA32, normals.texels);
    target.BlitImage(static_cast<int>(x), static_cast<int>(y), source);
    entry.m_NeedsUpload[kDynamicTextureDirectionality].store(true);
}

// The lock guards the map, not the entry: callers go on using the returned reference after it is
// released, and ClearSystemAtlasArray ends the entry's life. An unknown hash gets a new entry, so
// lookups that must not add one use find instead.
DynamicOutputTextures& EnlightenRuntimeManager::FindOrInsertOutputTextures(const Hash128& atlasHash)
{
    std::lock_guard<std::mutex> lock(m_DynamicOutputTexturesLock);
    return m_DynamicOutputTextures[atlasHash];
}

// Returns the slot's texture, making it on first use or when the stored id no longer resolves.
// atlasSize matters only when a texture is made; an existing one is returned as it is.
Texture2D* EnlightenRuntimeManager::EnsureAtlasTexture(DynamicOutputTextures& entry, DynamicTextureType slot, int atlasSize)
{
    if (Texture2D* texture = ResolveTexture(entry.m_TextureIDs[slot]))
        return texture;
    Texture2D* texture = BuildSystemTexture(atlasSize, atlasSize, kTexFormatRGBA32, kAtlasTextureNames[slot]);
    // The two slots written by the kit hold RGBM colour; the normals are plain data and keep the
    // default usage.
    if (texture != nullptr && slot != kDynamicTextureDirectionality)
        texture->SetUsageMode(kTexUsageLightmapRGBM);
    // A failed build stores 0, so the next call tries again.
    entry.m_TextureIDs[slot] = texture != nullptr ? texture->GetInstanceID() : 0;
    entry.m_NeedsUpload[slot].store(true);
    return texture;
}

// Finds the system's rectangle through the scene mapping, makes sure the atlas texture exists and
// returns the address of the rectangle's first texel. Null at any step means the system has
// nowhere to write. The address points into the texture's own pixels, so it is valid only while
// that texture and its data live.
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
    // A rectangle may touch the edge but not cross it: in a 512 atlas, x 496 with width 16 ends at
    // 512 and passes, while x 500 ends at 516 and is refused.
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
    // The normals go with the directional output, so they are copied each time that output's
    // rectangle is requested.
    if (slot == kDynamicTextureDirectional)
        CopyNormalTextureToDirectionality(entry, *system, atlas->atlasSize);
    // Unsharing has to come before the address is taken: the kit writes through the pointer, and
    // those writes must reach this texture's data alone.
    texture->UnshareTextureData();
    uint8_t* pixels = texture->GetTextureData() != nullptr ? texture->GetRawImageData(0) : nullptr;
    if (pixels == nullptr)
        return nullptr;
    const int64_t rowBytes = GetRowBytesFromWidthAndFormat(atlas->atlasSize, kTexFormatRGBA32);
    // In a 512 atlas a row has 2048 bytes, so a system at (16, 8) starts at byte 8 * 2048 + 4 * 16
    // = 16448.
    return pixels + rowBytes * y + 4 * x;
}

// The pitch is that of the whole atlas row, not of the system's rectangle, and is the same for
// each output because all slots are RGBA32 at one size. A rectangle that does not fit still gets a
// pitch; only the null from GetSystemTexturePointer tells.
int32_t EnlightenRuntimeManager::GetSystemTexturePitch(const Geo::GeoGuid& guid, Enlighten::OutputTextureType)
{
    const EnlightenSceneMapping* mapping = GetSceneMapping();
    const EnlightenSystemAtlasInformation* atlas =
        mapping != nullptr ? mapping->GetSystemAtlasForInputSystemHash(GuidToHash128(guid)) : nullptr;
    if (atlas == nullptr || atlas->atlasSize < 1)
        return 0;
    return GetRowBytesFromWidthAndFormat(atlas->atlasSize, kTexFormatRGBA32);
}

// Only raises the atlas slot's flag, and the flag covers the whole atlas: several systems sharing
// it lead to one pending upload. An unknown system is ignored.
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

// A pure lookup that creates nothing. It takes m_DynamicOutputTexturesLock itself, so a caller
// must not hold that lock: std::mutex is not recursive.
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
    // The range test stands before the array access and relies on short-circuit evaluation.
    return it != m_DynamicOutputTextures.end() && type >= 0 && type < kDynamicTextureTypeCount && it->second.m_NeedsUpload[type].load();
}

// Builds one record per atlas, in the mapping's atlas order, and hands the list to the lightmap
// settings. It has to run again after atlas textures are created or replaced, because the records
// hold ids taken at this moment.
void EnlightenRuntimeManager::PatchLightmapsOnLightmapSettings()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const size_t atlasCount = mapping.GetSystemAtlases().size();
    std::vector<RealtimeLightmapIDData> records(atlasCount);
    for (size_t i = 0; i < atlasCount; ++i)
    {
        const int first = mapping.GetSystemAtlases()[i].firstSystemId;
        Hash128 hash;
        // GetSystemTexture is keyed by system, so the atlas is reached through its first system.
        // An id outside the list leaves the hash at its default, and a texture that is not found
        // gives the black fallback.
        if (first >= 0 && static_cast<size_t>(first) < mapping.GetSystems().size())
            hash = mapping.GetSystems()[static_cast<size_t>(first)].inputSystemHash;
        records[i].m_Lightmap = GetTextureIDOrBlackFallback(GetSystemTexture(hash, kDynamicTextureIrradiance));
        // The slot names shift here: the directional slot fills m_Directionality, and the
        // directionality slot, which holds the normals, fills m_Normal.
        records[i].m_Directionality = GetTextureIDOrBlackFallback(GetSystemTexture(hash, kDynamicTextureDirectional));
        records[i].m_Normal = GetTextureIDOrBlackFallback(GetSystemTexture(hash, kDynamicTextureDirectionality));
    }
    settings->SetDynamicGILightmapTextures(records.data(), static_cast<unsigned>(atlasCount));
}

// Without destroyTextures only the entries go and the textures live on, which suits a caller that
// has put them in m_RenderingAtlases first; otherwise nothing here remembers their ids.
void EnlightenRuntimeManager::ClearSystemAtlasArray(bool destroyTextures)
{
    std::vector<int> doomed;
    {
        std::lock_guard<std::mutex> lock(m_DynamicOutputTexturesLock);
        if (destroyTextures)
            for (const auto& entry : m_DynamicOutputTextures)
                for (int id : entry.second.m_TextureIDs)
                    doomed.push_back(id);
        m_DynamicOutputTextures.clear();
    }
    // The ids were gathered under the lock and the textures are destroyed after it is released, so
    // destruction never runs with the map locked. Empty slots hold 0 and resolve to null.
    for (int id : doomed)
        if (Texture2D* texture = ResolveTexture(id))
            DestroySingleObject(texture);
}

// Appends to what is already there. The copies carry the same texture ids as the map's entries,
// not new textures, so both refer to the same pixels.
void EnlightenRuntimeManager::CopyAtlasesToRenderingAtlases()
{
    std::lock_guard<std::mutex> lock(m_DynamicOutputTexturesLock);
    m_RenderingAtlases.reserve(m_RenderingAtlases.size() + m_DynamicOutputTextures.size());
    for (const auto& entry : m_DynamicOutputTextures)
        m_RenderingAtlases.push_back(entry.second);
}

// Destroys the textures behind the copies. Map entries still holding these ids lose their textures
// as well, and EnsureAtlasTexture then builds new ones. The swap empties the member before the
// first texture is destroyed.
void EnlightenRuntimeManager::FreeRenderingAtlases()
{
    std::vector<DynamicOutputTextures> atlases;
    atlases.swap(m_RenderingAtlases);
    for (const DynamicOutputTextures& atlas : atlases)
        for (int id : atlas.m_TextureIDs)
            if (Texture2D* texture = ResolveTexture(id))
                DestroySingleObject(texture);
}

// Two steps: the input system hash, as a GUID split into its halves, gives the hash the system was
// loaded under, and that hash finds the data. Null means the system is not registered or its data
// is not there.
const SystemCoreData* EnlightenRuntimeManager::FindDebugSystemData(const Hash128& inputSystemHash) const
{
    auto it = m_GuidToHash.find(std::make_pair(Hash128ToGuid(inputSystemHash).A, Hash128ToGuid(inputSystemHash).B));
    if (it == m_GuidToHash.end())
        return nullptr;
    return m_RadiosityData.GetSystemData(it->second);
}

namespace
{
// The texture limit on both sides, in 64 bits.
bool FitsTexture(int64_t width, int64_t height)
{
    return width >= 1 && height >= 1 && width <= Texture2D::kMaxTextureSize && height <= Texture2D::kMaxTextureSize;
}
} // namespace

// For a terrain this is the size of one chunk's system; CreateRuntimeTexture works out the full
// size. On false, width and height must not be used.
bool EnlightenRuntimeManager::GetRuntimeTextureSize(const Hash128& inputSystemHash, GITextureType type, int& width, int& height)
{
    if (type == kGITextureTypeCharting)
        type = kGITextureTypeIrradiance;
    switch (type)
    {
    case kGITextureTypeAlbedo:
    case kGITextureTypeEmissive:
    case kGITextureTypeIrradiance:
    case kGITextureTypeDirectionality:
    {
        const SystemCoreData* data = FindDebugSystemData(inputSystemHash);
        if (data == nullptr || data->radSystemCore == nullptr)
            return false;
        if (type == kGITextureTypeAlbedo || type == kGITextureTypeEmissive)
        {
            // A buffer that has not been made yet counts as no texture, even though its size may
            // already be known.
            if ((type == kGITextureTypeAlbedo ? data->albedoTextureData : data->emissiveTextureData) == nullptr)
                return false;
            return data->GetAlbedoSize(width, height);
        }
        Enlighten::RadSystemCoreInfo info;
        if (!Enlighten::GetRadSystemCoreInfo(data->radSystemCore, info))
            return false;
        width = info.outputWidth;
        height = info.outputHeight;
        return true;
    }
    case kGITextureTypeSystems:
    {
        const int points = GetNumLitDusterPoints(inputSystemHash);
        if (points <= 0)
            return false;
        // Lays the points out in a nearly square grid with room for all of them: 10 points give
        // width 3 and height int(10 / 3 + 1) = 4, so 12 texels. A perfect square gets a spare row:
        // 9 points give 3 x 4.
        width = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(points))));
        height = static_cast<int>(static_cast<double>(points) / width + 1.0);
        return true;
    }
    default:
        return false;
    }
}

// Covers the sample points, albedo and emission. Irradiance and directionality are refused, since
// CreateRuntimeTexture reads them from the atlas.
bool EnlightenRuntimeManager::GetRuntimeTextureData(const Hash128& inputSystemHash, GITextureType type, ColorRGBA32* pixels, int count)
{
    if (pixels == nullptr || count < 0)
        return false;
    if (type == kGITextureTypeSystems)
    {
        dynamic_array<EnlightenDebugPoint> points(kMemTempAlloc);
        if (!GetLitDusterPoints(inputSystemHash, points))
            return false;
        // The grid usually has more texels than there are points, so the rest needs a defined
        // value.
        std::fill(pixels, pixels + count, ColorRGBA32());
        auto channel = [](float v) -> uint8_t
        {
            // The comparison also turns NaN into 0, so the cast to a byte gets a value in range.
            // 0.5 gives 127.5 + 0.5 = 128, and anything from 1 up gives 255.
            const float c = v > 0.0f ? v : 0.0f;
            return static_cast<uint8_t>((c > 1.0f ? 255.0f : c * 255.0f) + 0.5f);
        };
        const size_t written = std::min(points.size(), static_cast<size_t>(count));
        for (size_t i = 0; i < written; ++i)
        {
            pixels[i].r = channel(points[i].r);
            pixels[i].g = channel(points[i].g);
            pixels[i].b = channel(points[i].b);
            pixels[i].a = channel(points[i].a);
        }
        return true;
    }
    if (type != kGITextureTypeAlbedo && type != kGITextureTypeEmissive)
        return false;
    const SystemCoreData* data = FindDebugSystemData(inputSystemHash);
    if (data == nullptr || data->radSystemCore == nullptr)
        return false;
    const uint8_t* source = type == kGITextureTypeAlbedo ? data->albedoTextureData : data->emissiveTextureData;
    int width = 0, height = 0;
    if (source == nullptr || !data->GetAlbedoSize(width, height))
        return false;
    const int64_t texels = static_cast<int64_t>(width) * height;
    // The smaller of the two sizes bounds the copy: neither the source nor the caller's array is
    // overrun. Pixels beyond the source's texels keep what they held.
    std::memcpy(pixels, source, static_cast<size_t>(std::min<int64_t>(texels, count)) * 4);
    return true;
}

// Builds a new texture showing one system's data, taking the pixels one of three ways: from the
// atlas for irradiance and directionality, directly from the system otherwise, or put together
// from chunk systems for a terrain. The texture is made only after all pixels are there, so a
// failure before that leaves nothing to destroy.
Texture2D* EnlightenRuntimeManager::CreateRuntimeTexture(const Hash128& inputSystemHash, GITextureType type)
{
    int width = 0, height = 0;
    const EnlightenSceneMapping* mapping = GetSceneMapping();
    if (!GetRuntimeTextureSize(inputSystemHash, type, width, height) || mapping == nullptr)
        return nullptr;
    const EnlightenSystemInformation* system = mapping->GetEnlightenSystemForInputSystemHash(inputSystemHash);
    if (system == nullptr)
        return nullptr;
    int chunksX = 0, chunksY = 0;
    const bool terrain = mapping->GetTerrainNumChunks(chunksX, chunksY, inputSystemHash) && chunksX > 0 && chunksY > 0;

    std::vector<ColorRGBA32> pixels;
    int64_t fullWidth = width, fullHeight = height;
    if (type == kGITextureTypeIrradiance || type == kGITextureTypeDirectionality)
    {
        Texture2D* atlas =
            GetSystemTexture(inputSystemHash, type == kGITextureTypeIrradiance ? kDynamicTextureIrradiance : kDynamicTextureDirectional);
        if (atlas == nullptr)
            return nullptr;
        if (terrain)
        {
            // Neighbouring chunks share their border texels in the atlas: 4 chunks of width 17
            // cover 16 * 4 + 1 = 65 columns, not 68.
            fullWidth = (static_cast<int64_t>(width) - 1) * chunksX + 1;
            fullHeight = (static_cast<int64_t>(height) - 1) * chunksY + 1;
        }
        if (!FitsTexture(fullWidth, fullHeight))
            return nullptr;
        pixels.resize(static_cast<size_t>(fullWidth * fullHeight));
        // One read covers the whole terrain, so the system asked for must be the chunk at the
        // start of the terrain's block in the atlas.
        if (!atlas->GetPixels(system->atlasOffsetX, system->atlasOffsetY, static_cast<int>(fullWidth), static_cast<int>(fullHeight), 0,
                              pixels.data(), 0))
            return nullptr;
    }
    else if (!terrain)
    {
        if (!FitsTexture(fullWidth, fullHeight))
            return nullptr;
        pixels.resize(static_cast<size_t>(fullWidth * fullHeight));
        if (!GetRuntimeTextureData(inputSystemHash, type, pixels.data(), static_cast<int>(pixels.size())))
            return nullptr;
    }
    else
    {
        // Unlike the atlas outputs, these buffers share no border, so the chunks are set side by
        // side: 4 chunks of width 17 make 68 columns.
        fullWidth = static_cast<int64_t>(width) * chunksX;
        fullHeight = static_cast<int64_t>(height) * chunksY;
        if (!FitsTexture(fullWidth, fullHeight))
            return nullptr;
        pixels.resize(static_cast<size_t>(fullWidth * fullHeight));
        // The chunks are taken to be consecutive systems, starting with the one asked for. Its
        // first renderer stands for the terrain in each chunk lookup below.
        const int first = mapping->GetSystemIdFromInputSystemHash(inputSystemHash);
        const EnlightenRendererInformation* renderer = first >= 0 ? mapping->GetRenderersBegin(first) : nullptr;
        if (renderer == nullptr || mapping->GetRenderersSize(first) < 1)
            return nullptr;
        std::vector<ColorRGBA32> chunk(static_cast<size_t>(width) * height);
        const int64_t chunkCount = static_cast<int64_t>(chunksX) * chunksY;
        for (int64_t k = 0; k < chunkCount; ++k)
        {
            const int64_t index = first + k;
            if (index < 0 || static_cast<size_t>(index) >= mapping->GetSystems().size())
                return nullptr;
            const Hash128 chunkHash = mapping->GetSystems()[static_cast<size_t>(index)].inputSystemHash;
            Vector4f st;
            // One missing chunk gives up the whole texture rather than leaving a hole in it.
            if (!GetRuntimeTextureData(chunkHash, type, chunk.data(), static_cast<int>(chunk.size())) ||
                !mapping->GetTerrainChunkUVST(st, renderer->renderer.GetInstanceID(), chunkHash))
                return nullptr;
            // The place comes from data: a scale or offset that gives no
            // finite cell, or a cell outside the grid, gives no texture.
            const double column = std::floor(static_cast<double>(st.z) / st.x + 0.5);
            // The offset counted in chunk scales is the cell: scale 0.25 and offset 0.5 give row
            // 2. Adding 0.5 before the floor rounds to the nearest cell, so 1.9999 also gives 2. A
            // scale of 0 yields infinity or NaN, which the test below refuses.
            const double row = std::floor(static_cast<double>(st.w) / st.y + 0.5);
            if (!std::isfinite(column) || !std::isfinite(row) || column < 0 || row < 0 || column >= chunksX || row >= chunksY)
                return nullptr;
            // The placement comes from each chunk's own scale and offset, not from k, so the order
            // of the systems does not have to match the grid.
            const int64_t x0 = static_cast<int64_t>(column) * width, y0 = static_cast<int64_t>(row) * height;
            for (int y = 0; y < height; ++y)
                std::memcpy(&pixels[static_cast<size_t>((y0 + y) * fullWidth + x0)], &chunk[static_cast<size_t>(y) * width],
                            static_cast<size_t>(width) * sizeof(ColorRGBA32));
        }
    }

    char name[96];
    std::snprintf(name, sizeof(name), "Orvik GI textype:%d (%dx%d)", static_cast<int>(type), static_cast<int>(fullWidth),
                  static_cast<int>(fullHeight));
    Texture2D* texture = BuildSystemTexture(static_cast<int>(fullWidth), static_cast<int>(fullHeight), kTexFormatRGBA32, name);
    if (texture == nullptr)
        return nullptr;
    if (type == kGITextureTypeEmissive || type == kGITextureTypeIrradiance)
        texture->SetUsageMode(kTexUsageLightmapRGBM);
    else
        texture->SetStoredColorSpace(kTexColorSpaceSRGB);
    texture->SetPixels32(0, pixels.data(), static_cast<int>(pixels.size()));
    texture->UpdateImageDataDontTouchMipmap();
    if (type == kGITextureTypeCharting || type == kGITextureTypeAlbedo || type == kGITextureTypeEmissive || type == kGITextureTypeSystems)
        texture->SetFilterMode(0);
    return texture;
}

// A key for noticing when a debug texture is out of date: the system hash is the seed, and the
// type and an update counter are mixed in. The same system and type keep their key until the
// matching counter moves.
Hash128 EnlightenRuntimeManager::GetRuntimeTextureHash(const Hash128& inputSystemHash, GITextureType type) const
{
    ++m_RuntimeTextureHashQueries;
    uint64_t seeds[2];
    std::memcpy(seeds, inputSystemHash.hashData.bytes, 16);
    const int32_t typeValue = static_cast<int32_t>(type);
    SpookyHash::Hash128(&typeValue, 4, &seeds[0], &seeds[1]);
    // Each type follows the counter of what it shows, so an albedo update leaves the irradiance
    // key unchanged. A type outside both groups depends on the system hash and the type alone.
    if (type == kGITextureTypeAlbedo || type == kGITextureTypeEmissive)
        SpookyHash::Hash128(&m_AlbedoUpdateCounter, 4, &seeds[0], &seeds[1]);
    else if (type == kGITextureTypeIrradiance || type == kGITextureTypeDirectionality || type == kGITextureTypeSystems)
        SpookyHash::Hash128(&m_OutputUpdateCounter, 4, &seeds[0], &seeds[1]);
    Hash128 result;
    std::memcpy(result.hashData.bytes, seeds, 16);
    return result;
}

// -1 says there is no system or workspace, which differs from a workspace with 0 points;
// GetRuntimeTextureSize treats both as no texture.
int32_t EnlightenRuntimeManager::GetNumLitDusterPoints(const Hash128& inputSystemHash) const
{
    const SystemCoreData* data = FindDebugSystemData(inputSystemHash);
    if (data == nullptr || data->inputWorkspace == nullptr)
        return -1;
    return Enlighten::GetNumberOfPointsInInputWorkspace(data->inputWorkspace);
}

// Appends each readable sample point with its current light to the array, which is not cleared
// first. Points that cannot be read are skipped, so the array may end up shorter than
// GetNumLitDusterPoints says and its indices may differ from the workspace's.
bool EnlightenRuntimeManager::GetLitDusterPoints(const Hash128& inputSystemHash, dynamic_array<EnlightenDebugPoint>& points)
{
    const SystemCoreData* data = FindDebugSystemData(inputSystemHash);
    HLRTManager* kit = GetUpdateManager();
    if (data == nullptr || data->inputWorkspace == nullptr || kit == nullptr)
        return false;
    Enlighten::InputLightingBuffer* copy = nullptr;
    // The command receives the address of a local variable, so the queue is flushed before that
    // variable is read and before this function returns.
    kit->EnqueueCopyInputLightingBuffer(Hash128ToGuid(inputSystemHash), &copy);
    kit->FlushCommands();
    const int count = Enlighten::GetNumberOfPointsInInputWorkspace(data->inputWorkspace);
    for (int i = 0; i < count; ++i)
    {
        Enlighten::InputSamplePoint point;
        // Starts black, so a point for which the lookup writes nothing is reported unlit.
        float rgb[3] = {0.0f, 0.0f, 0.0f};
        if (!Enlighten::GetInputWorkspaceDebugPoint(data->inputWorkspace, i, point))
            continue;
        Enlighten::GetInputWorkspaceLitDebugPoint(data->inputWorkspace, copy, i, rgb);
        EnlightenDebugPoint out;
        // Keeps the low 24 bits of the tag and sets the top byte to 1: 0xAB123456 becomes
        // 0x01123456.
        out.tag = static_cast<int32_t>((point.tag & 0xFFFFFFu) | (1u << 24));
        out.r = rgb[0];
        out.g = rgb[1];
        out.b = rgb[2];
        out.a = 1.0f;
        out.px = point.position[0];
        out.py = point.position[1];
        out.pz = point.position[2];
        out.nx = point.normal[0];
        out.ny = point.normal[1];
        out.nz = point.normal[2];
        points.push_back(out);
    }
    // The copy belongs to this function. It is released by an explicit destructor call and
    // AlignedFree, so a return added above this point must release it too.
    if (copy != nullptr)
    {
        copy->~InputLightingBuffer();
        Geo::AlignedFree(copy);
    }
    return true;
}
