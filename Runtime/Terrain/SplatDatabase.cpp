/*
 * Holds a terrain's texture layers and their weights, four layers to an alphamap texture, and
 * bakes them into a small base map and a specular and metallic map. RecalculateBasemap does the
 * baking: it prepares the two maps, sets up a sampler per layer, reads the weights as bytes,
 * blends, builds the mips and uploads. On the loading thread it stops before the upload and leaves
 * the maps with instance ID 0, which AwakeFromLoad takes as the sign that only UploadBasemap
 * remains. Changes to layers or resolutions bake at once, while SetAlphamaps only marks the base
 * map dirty for RecalculateBasemapIfDirty.
 */
#include "Runtime/Terrain/SplatDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
constexpr int kGeneratedHideFlags = 61;

// A float taken to a 64-bit integer: truncated, NaN as 0, clamped to the
// 32-bit range (a tile size of 0 gives an infinite repeat count).
int64_t ToInteger(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int64_t>(value);
}

// Rounds up: 4 layers need one alphamap, 5 need two, none needs none.
int LayersToAlphamaps(size_t layers)
{
    return static_cast<int>((layers + 3) / 4);
}

// Rounds to nearest, so 0.5 gives 128. NaN fails the first comparison and becomes 0.
uint8_t ToByte(float c)
{
    const float clamped = c > 0.0f ? (c < 1.0f ? c : 1.0f) : 0.0f;
    return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
}

// One layer's point sampler over its chosen mip, in 16.16 fixed point.
struct LayerSampler
{
    dynamic_array<ColorRGBA32> block{kMemTempAlloc};
    int64_t width = 1;
    // The masks cover a whole 16.16 position. With their default of 0 the position stays at 0,
    // which suits the single texel of a layer without a texture.
    int64_t xmask = 0;
    int64_t ymask = 0;
    int64_t xstep = 0;
    int64_t ystep = 0;
    int64_t xoff = 0;
    int64_t y = 0;
    int64_t x = 0;
    // Index of the first texel of the current row in the block, renewed for each row of the base
    // map.
    int64_t rowOffset = 0;
};

// Weighted sums of 8-bit channels, two channels per multiply, each sum in a
// 32-bit lane of its own so that no sum runs into its neighbour.
struct ChannelSums
{
    uint64_t lo = 0; // channels 0 and 2
    uint64_t hi = 0; // channels 1 and 3

    // p is a packed texel and q a weight of 0 to 255. A channel times a weight is at most 65025,
    // which fits 16 bits, so the two channels in one multiply cannot carry into each other. The
    // shift divides by 256, not 255: 200 at weight 128 adds 100, and 255 at weight 255 adds 254.
    void Add(uint32_t p, uint32_t q)
    {
        const uint32_t even = (((p & 0x00FF00FFu) * q) >> 8) & 0x00FF00FFu;
        const uint32_t odd = ((((p >> 8) & 0x00FF00FFu) * q) >> 8) & 0x00FF00FFu;
        lo += (even & 0xFFu) | (static_cast<uint64_t>(even >> 16) << 32);
        hi += (odd & 0xFFu) | (static_cast<uint64_t>(odd >> 16) << 32);
    }
    // Each sum saturated to its byte.
    void Store(uint8_t* texel) const
    {
        // Nothing forces the weights of a texel to total 255; two white layers at full weight sum
        // to 508 and are stored as 255.
        texel[0] = static_cast<uint8_t>(std::min<uint64_t>(lo & 0xFFFFFFFFu, 255));
        texel[1] = static_cast<uint8_t>(std::min<uint64_t>(hi & 0xFFFFFFFFu, 255));
        texel[2] = static_cast<uint8_t>(std::min<uint64_t>(lo >> 32, 255));
        texel[3] = static_cast<uint8_t>(std::min<uint64_t>(hi >> 32, 255));
    }
};

// Copies the bytes in memory order. On a little-endian platform the colour's first byte becomes
// the low byte, which ChannelSums counts as channel 0 and writes back first.
uint32_t PackTexel(const ColorRGBA32& c)
{
    uint32_t p;
    std::memcpy(&p, &c, 4);
    return p;
}
} // namespace

SplatDatabase::SplatDatabase(TerrainData* owner)
    : m_BaseMapDirty(true), m_Splats(kMemTerrain), m_AlphaTextures(kMemTerrain), m_BaseMap(nullptr), m_SpecularMetallicMap(nullptr),
      m_TerrainData(owner), m_AlphamapResolution(512), m_BaseMapResolution(512)
{
}

SplatDatabase::~SplatDatabase()
{
    // Normally gone with the main-thread clean-up already.
    DropDestroyedMaps();
    DestroySingleObject(m_BaseMap);
    DestroySingleObject(m_SpecularMetallicMap);
}

void SplatDatabase::Init(int alphamapResolution, int baseMapResolution)
{
    m_AlphamapResolution = alphamapResolution;
    m_BaseMapResolution = baseMapResolution;
}

int SplatDatabase::GetContextID() const
{
    return m_TerrainData ? m_TerrainData->GetInstanceID() : 0;
}

// Gives null for an empty reference, an object that is not found and an object that is no
// Texture2D, so callers need one check only. mainThread must tell the truth about the calling
// thread, since it picks the lookup.
Texture2D* SplatDatabase::FindTexture(const PPtr<Texture2D>& reference, bool mainThread) const
{
    const int id = reference.GetInstanceID();
    if (id == 0)
        return nullptr;
    Object* object = mainThread ? InstanceIDToObject(id) : InstanceIDToObjectPartiallyLoadedThreadSafe(id, true);
    return object && object->IsDerivedFrom(CLASS_Texture2D) ? static_cast<Texture2D*>(object) : nullptr;
}

// Stored resolutions size textures and divide fixed-point steps, so they are brought into range
// before use. Values already in range pass without a message.
void SplatDatabase::MakeConsistentAfterLoad()
{
    const int alphamap = std::clamp(m_AlphamapResolution, kMinResolution, kMaxResolution);
    const int baseMap = std::clamp(m_BaseMapResolution, kMinResolution, kMaxResolution);
    if (alphamap == m_AlphamapResolution && baseMap == m_BaseMapResolution)
        return;
    DebugStringToFile(Format("Terrain data '%s' stores the alphamap resolution %d and the base map resolution %d; they are taken as %d "
                             "and %d.",
                             m_TerrainData ? m_TerrainData->GetName() : "", m_AlphamapResolution, m_BaseMapResolution, alphamap, baseMap)
                          .c_str(),
                      0, __FILE__, __LINE__, kScriptingWarning, GetContextID());
    m_AlphamapResolution = alphamap;
    m_BaseMapResolution = baseMap;
}

// --- Alphamaps -------------------------------------------------------------

Texture2D* SplatDatabase::AllocateAlphamap(const ColorRGBAf& color)
{
    Texture2D* texture = ORVIK_NEW(Texture2D, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    Object::AllocateAndAssignInstanceID(texture);
    texture->Reset();
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    // The format fixes the byte order that ClearAlphaMap writes, so the two must change together.
    texture->ResizeWithFormat(m_AlphamapResolution, m_AlphamapResolution, kTexFormatARGB32, Texture2D::kMipmapMask);
    texture->SetWrapMode(1);
    ClearAlphaMap(*texture, color);
    texture->SetName(Format("SplatAlpha %u", static_cast<unsigned>(m_AlphaTextures.size())).c_str());
    return texture;
}

// Fills mip 0 and then updates the texture. The texture must have four bytes per texel in the
// order alpha, red, green, blue: the colour (1, 0, 0, 0) is written as 0, 255, 0, 0.
void SplatDatabase::ClearAlphaMap(Texture2D& texture, const ColorRGBAf& color)
{
    ImageReference image;
    if (!texture.GetWriteImageReference(&image, 0, 0))
    {
        ErrorString("Unable to retrieve image reference");
        return;
    }
    const uint8_t argb[4] = {ToByte(color.a), ToByte(color.r), ToByte(color.g), ToByte(color.b)};
    for (int row = 0; row < image.GetHeight(); ++row)
    {
        uint8_t* texel = image.GetRowPtr(row);
        for (int x = 0; x < image.GetWidth(); ++x, texel += 4)
            std::memcpy(texel, argb, 4);
    }
    texture.UpdateImageData();
}

// Replaces missing alphamaps so that each layer has a channel to read. References beyond the
// needed count are left as they are.
void SplatDatabase::CheckConsistency()
{
    // Data with fewer references than its layers need is completed.
    const size_t needed = static_cast<size_t>(LayersToAlphamaps(m_Splats.size()));
    if (m_AlphaTextures.size() < needed)
        m_AlphaTextures.resize_initialized(needed, PPtr<Texture2D>());
    for (size_t i = 0; i < needed; ++i)
    {
        if (FindTexture(m_AlphaTextures[i], true))
            continue;
        // Red in the first alphamap is layer 0 at full weight, so a new terrain shows its first
        // layer. Later alphamaps start at zero and add nothing to the blend.
        Texture2D* made = AllocateAlphamap(i == 0 ? ColorRGBAf(1.0f, 0.0f, 0.0f, 0.0f) : ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
        m_AlphaTextures[i] = PPtr<Texture2D>(made);
        m_BaseMapDirty = true;
    }
}

// Weights belong to the layer's position, not to its texture: layer i keeps channel i % 4 of
// alphamap i / 4 whatever prototype now stands there. Going from 4 to 5 layers adds a cleared
// second alphamap, and going back destroys it with its weights.
void SplatDatabase::SetSplatPrototypes(const dynamic_array<SplatPrototype>& prototypes)
{
    const size_t needed = static_cast<size_t>(LayersToAlphamaps(prototypes.size()));
    while (m_AlphaTextures.size() < needed)
    {
        const bool first = m_AlphaTextures.empty();
        Texture2D* made = AllocateAlphamap(first ? ColorRGBAf(1.0f, 0.0f, 0.0f, 0.0f) : ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
        m_AlphaTextures.push_back(PPtr<Texture2D>(made));
    }
    if (m_AlphaTextures.size() > needed)
    {
        // The surplus textures are destroyed before the list shrinks, as the references are what
        // finds them.
        for (size_t i = needed; i < m_AlphaTextures.size(); ++i)
            if (Texture2D* surplus = FindTexture(m_AlphaTextures[i], true))
                DestroySingleObject(surplus);
        m_AlphaTextures.resize_uninitialized(needed);
    }
    m_Splats.assign(prototypes.begin(), prototypes.end());
    RecalculateBasemap(false);
}

Texture2D* SplatDatabase::GetAlphaTexture(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_AlphaTextures.size())
        return nullptr;
    return FindTexture(m_AlphaTextures[index], true);
}

// Discards the painted weights: each alphamap is resized and cleared, and layer 0 gets full weight
// everywhere.
void SplatDatabase::SetAlphamapResolution(int resolution)
{
    m_AlphamapResolution = std::clamp(resolution, kMinResolution, kMaxResolution);
    for (size_t i = 0; i < m_AlphaTextures.size(); ++i)
        if (Texture2D* texture = FindTexture(m_AlphaTextures[i], true))
        {
            texture->ResizeWithFormat(m_AlphamapResolution, m_AlphamapResolution, kTexFormatARGB32, Texture2D::kMipmapMask);
            ClearAlphaMap(*texture, i == 0 ? ColorRGBAf(1.0f, 0.0f, 0.0f, 0.0f) : ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
        }
    RecalculateBasemap(false);
}

void SplatDatabase::SetBaseMapResolution(int resolution)
{
    m_BaseMapResolution = std::clamp(resolution, kMinResolution, kMaxResolution);
    RecalculateBasemap(false);
}

// out needs width x height x layers floats and holds all the layers of one texel together. With 5
// layers, layer 4 of texel 2 lands at 2 x 5 + 4 = 14 and comes from the red channel of the second
// alphamap. With no layers or an empty rectangle nothing is written.
void SplatDatabase::GetAlphamaps(int x, int y, int width, int height, float* out)
{
    const size_t layers = m_Splats.size();
    if (width <= 0 || height <= 0 || layers == 0)
        return;
    const size_t texels = static_cast<size_t>(width) * static_cast<size_t>(height);
    dynamic_array<ColorRGBAf> block(texels, kMemTempAlloc);
    for (int t = 0; t < LayersToAlphamaps(layers); ++t)
    {
        Texture2D* texture = static_cast<size_t>(t) < m_AlphaTextures.size() ? FindTexture(m_AlphaTextures[t], true) : nullptr;
        bool read = false;
        if (!texture)
            DebugStringToFile(Format("splatdatabase alphamap %d is null", t).c_str(), 0, __FILE__, __LINE__, kError, GetContextID());
        else
            read = texture->GetPixels(x, y, width, height, 0, block.data(), 0);
        // A rectangle the texture refuses reads as zero weights.
        if (!read)
            std::fill(block.begin(), block.end(), ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
        for (size_t j = 0; j < texels; ++j)
        {
            const float channels[4] = {block[j].r, block[j].g, block[j].b, block[j].a};
            // The last alphamap may have unused channels; writing them would run into the next
            // texel's weights, or past the end of out.
            for (size_t k = 0; k < 4 && 4 * static_cast<size_t>(t) + k < layers; ++k)
                out[j * layers + 4 * t + k] = channels[k];
        }
    }
}

// The reverse of GetAlphamaps, with the same layout. The weights are stored as given, without
// being made to total 1.
void SplatDatabase::SetAlphamaps(int x, int y, int width, int height, const float* in)
{
    const size_t layers = m_Splats.size();
    if (width > 0 && height > 0 && layers > 0)
    {
        const size_t texels = static_cast<size_t>(width) * static_cast<size_t>(height);
        dynamic_array<ColorRGBAf> block(texels, kMemTempAlloc);
        for (int t = 0; t < LayersToAlphamaps(layers); ++t)
        {
            for (size_t j = 0; j < texels; ++j)
            {
                // Channels without a layer are written as zero.
                float channels[4] = {0.0f, 0.0f, 0.0f, 0.0f};
                for (size_t k = 0; k < 4 && 4 * static_cast<size_t>(t) + k < layers; ++k)
                    channels[k] = in[j * layers + 4 * t + k];
                block[j] = ColorRGBAf(channels[0], channels[1], channels[2], channels[3]);
            }
            Texture2D* texture = static_cast<size_t>(t) < m_AlphaTextures.size() ? FindTexture(m_AlphaTextures[t], true) : nullptr;
            if (!texture)
            {
                DebugStringToFile(Format("splatdatabase alphamap %d is null", t).c_str(), 0, __FILE__, __LINE__, kError, GetContextID());
                // A missing alphamap loses its four layers' weights, but the others are still
                // written.
                continue;
            }
            texture->SetPixels(x, y, width, height, static_cast<int>(texels), block.data(), 0, 0);
            texture->UpdateImageData();
        }
    }
    // Marking instead of baking lets several edits share one rebuild.
    m_BaseMapDirty = true;
}

// Reads the weights of the whole terrain as bytes, in the layout of the float version. It may
// change m_AlphamapResolution, so a caller has to read the resolution after the call, not before.
void SplatDatabase::GetAlphamaps(dynamic_array<UInt8>& out, bool mainThread)
{
    const size_t layers = m_Splats.size();
    const int count = LayersToAlphamaps(layers);
    dynamic_array<Texture2D*> textures(static_cast<size_t>(count), kMemTempAlloc);
    for (int t = 0; t < count; ++t)
    {
        textures[t] = static_cast<size_t>(t) < m_AlphaTextures.size() ? FindTexture(m_AlphaTextures[t], mainThread) : nullptr;
        if (!textures[t])
        {
            DebugStringToFile(Format("splatdatabase alphamap %d is null", t).c_str(), 0, __FILE__, __LINE__, kError, GetContextID());
            continue;
        }
        const int width = textures[t]->GetDataWidth();
        if (width == m_AlphamapResolution)
            continue;
        if (t == 0)
        {
            DebugStringToFile(
                Format("splatdatabase alphamap %d texture size doesn't match alphamap resolution setting: please resave the terrain asset.",
                       t)
                    .c_str(),
                0, __FILE__, __LINE__, kScriptingWarning, GetContextID());
            // The first alphamap's real width wins over the stored setting. The later ones are
            // then measured against it, and one that differs is read as zero weights below.
            m_AlphamapResolution = width;
        }
        else
        {
            DebugStringToFile(Format("splatdatabase alphamap %d texture size doesn't match to other alphamap textures.", t).c_str(), 0,
                              __FILE__, __LINE__, kError, GetContextID());
        }
    }

    const int64_t resolution = std::max(m_AlphamapResolution, 0);
    const size_t texels = static_cast<size_t>(resolution * resolution);
    // With no layers this is empty, which RecalculateBasemap checks before it blends.
    out.resize_initialized(layers * texels, 0);
    if (texels == 0)
        return;
    dynamic_array<ColorRGBA32> block(texels, kMemTempAlloc);
    for (int t = 0; t < count; ++t)
    {
        Texture2D* texture = textures[t];
        // Both sides must match, because the block is sized and indexed as a square of the
        // resolution.
        bool read = texture && texture->GetDataWidth() == resolution && texture->GetDataHeight() == resolution &&
                    texture->GetPixels32(0, block.data(), static_cast<int>(texels));
        if (!read)
        {
            DebugStringToFile(Format("splatdatabase alphamap %d is invalid", t).c_str(), 0, __FILE__, __LINE__, kError, GetContextID());
            std::fill(block.begin(), block.end(), ColorRGBA32(0, 0, 0, 0));
        }
        for (size_t j = 0; j < texels; ++j)
        {
            const uint8_t channels[4] = {block[j].r, block[j].g, block[j].b, block[j].a};
            for (size_t k = 0; k < 4 && 4 * static_cast<size_t>(t) + k < layers; ++k)
                out[j * layers + 4 * t + k] = channels[k];
        }
    }
}

// --- Base map --------------------------------------------------------------

Texture2D* SplatDatabase::Live(Texture2D* map, int id)
{
    // ID 0 means the map was never registered, so no lookup can find it and it is taken as alive.
    // For a registered map the pointer may be stale, so it is only compared with what the ID finds
    // and not dereferenced.
    if (map == nullptr || id == 0)
        return map;
    return Object::IDToPointer(id) == map ? map : nullptr;
}

// A destroyed map's ID is cleared along with its pointer, so that a map made in its place counts
// as unregistered until UploadBasemap has seen it.
void SplatDatabase::DropDestroyedMaps()
{
    m_BaseMap = Live(m_BaseMap, m_BaseMapID);
    if (m_BaseMap == nullptr)
        m_BaseMapID = 0;
    m_SpecularMetallicMap = Live(m_SpecularMetallicMap, m_SpecularMetallicMapID);
    if (m_SpecularMetallicMap == nullptr)
        m_SpecularMetallicMapID = 0;
}

// Returns a square RGBA map with mips, reusing the given one if it fits. Null means failure; the
// caller then keeps its old pointer, so nothing may be destroyed here but a map made in this call.
Texture2D* SplatDatabase::PrepareGeneratedMap(Texture2D* map, int side)
{
    if (!map)
    {
        // Unregistered: the main thread gives it an instance ID on upload.
        map = ORVIK_NEW(Texture2D, kMemBaseObject)(kMemBaseObject, kCreateOnLoadingThread);
        map->Reset();
        if (!map->InitTexture(side, side, kTexFormatRGBA32, Texture2D::kMipmapMask, 1))
        {
            DestroySingleObject(map);
            return nullptr;
        }
        return map;
    }
    // A map that already fits keeps its storage, so repeated bakes at one size do not allocate
    // again.
    const SharedTextureData* data = map->GetTextureData();
    if (data && map->GetDataWidth() == side && map->GetDataHeight() == side && map->GetTextureFormat() == kTexFormatRGBA32 &&
        map->CountDataMipmaps() > 1)
        return map;
    if (side <= 0 || !map->ResizeWithFormat(side, side, kTexFormatRGBA32, Texture2D::kMipmapMask))
        return nullptr;
    return map;
}

namespace
{
// A layer's sampler over its texture: the mip whose texels match the base
// map's at the layer's tiling, read as 32-bit colours, and the fixed-point
// steps and offsets that walk it. False when its pixels could not be read
// (the block is then clear).
bool FillLayerSampler(LayerSampler& sampler, Texture2D* texture, const SplatPrototype& splat, const Vector3f& size, int baseSide)
{
    const int64_t w = texture->GetDataWidth();
    const int64_t h = texture->GetDataHeight();
    // Repeats of the layer across the terrain: a size of 1000 with tiles of 10 gives 100.
    const double tilesX = static_cast<double>(size.x / splat.tileSize.x);
    const double tilesZ = static_cast<double>(size.z / splat.tileSize.y);
    // Base map texels covered by one tile, at least 1 so that the division below has no zero. With
    // a 512 base map and 100 tiles this is 5.
    const int64_t a = std::max<int64_t>(1, ToInteger(static_cast<double>(baseSide) / tilesX));
    const int64_t b = std::max<int64_t>(1, ToInteger(static_cast<double>(baseSide) / tilesZ));
    // Each mip level quarters the texel count, hence half the base-2 logarithm. A 1024 x 1024
    // texture over 5 x 5 texels gives 41943, half its logarithm is 7.68, and mip 7 with 8 x 8
    // texels is taken.
    const int64_t quotient = (w * h) / (a * b);
    int64_t mip = quotient > 0 ? ToInteger(0.5 * std::log2(static_cast<double>(quotient))) : 0;
    mip = std::clamp<int64_t>(mip, 0, std::max(texture->CountDataMipmaps() - 1, 0));
    // Some formats do not store mips below a minimum side, so the block is sized by that minimum
    // where plain halving would go under it.
    const int minimum = GetMinimumTextureMipSizeForFormat(texture->HasTextureData() ? texture->GetTextureFormat() : kTexFormatARGB32);
    const int64_t mw = std::max<int64_t>(w >> mip, minimum);
    const int64_t mh = std::max<int64_t>(h >> mip, minimum);
    sampler.block.resize_initialized(static_cast<size_t>(mw * mh), ColorRGBA32(0, 0, 0, 0));
    const bool read = texture->GetPixels32(static_cast<int>(mip), sampler.block.data(), static_cast<int>(mw * mh));
    if (!read)
        std::fill(sampler.block.begin(), sampler.block.end(), ColorRGBA32(0, 0, 0, 0));
    sampler.width = mw;
    // Anding with the mask wraps a position for sides that are powers of two, negative positions
    // included: with 8 texels the mask is 524287 and -1 texel becomes texel 7. The result cannot
    // exceed the mask for any side, so the index stays inside the block.
    sampler.xmask = mw * 65536 - 1;
    sampler.ymask = mh * 65536 - 1;
    // Source texels per base map texel: 100 tiles x 8 texels / 512 is 1.5625, stored as 102400.
    sampler.xstep = ToInteger(tilesX * static_cast<double>(mw) / baseSide * 65536.0);
    sampler.ystep = ToInteger(tilesZ * static_cast<double>(mh) / baseSide * 65536.0);
    // The terrain size cancels out, leaving the offset in tiles times the mip's width: an offset
    // of 2.5 with tiles of 10 and 8 texels shifts by 2 texels.
    sampler.xoff = ToInteger(static_cast<double>(splat.tileOffset.x / size.x) * tilesX * static_cast<double>(mw) * 65536.0);
    // Half a step is added to sample at the middle of a base map texel. y already includes it
    // because it runs on over all rows, while x is started again for each row.
    sampler.y =
        (sampler.ystep / 2 + ToInteger(static_cast<double>(splat.tileOffset.y / size.z) * tilesZ * static_cast<double>(mh) * 65536.0)) &
        sampler.ymask;
    return read;
}

// The base map's texels: each the layers' texels under it, weighted by the
// alphamap.
void BlendBasemapTexels(ImageReference& image, dynamic_array<LayerSampler>& samplers, const dynamic_array<UInt8>& weights, size_t layers,
                        int64_t resolution, int baseSide)
{
    // Alphamap texels per base map texel in 16.16. A 512 alphamap under a 1024 base map gives
    // 32768, so each weight serves two texels. The division rounds down, which keeps the last
    // position below the resolution.
    const int64_t astep = (resolution * 65536) / baseSide;
    int64_t rowAccumulator = 0;
    for (int row = 0; row < baseSide; ++row, rowAccumulator += astep)
    {
        const int64_t arow = rowAccumulator >> 16;
        for (LayerSampler& sampler : samplers)
        {
            // All layers return to their left edge here; without this each row would start where
            // the one before ended.
            sampler.x = (sampler.xstep / 2 + sampler.xoff) & sampler.xmask;
            sampler.rowOffset = (sampler.y >> 16) * sampler.width;
        }
        uint8_t* texel = image.GetRowPtr(row);
        int64_t columnAccumulator = 0;
        for (int column = 0; column < baseSide; ++column, columnAccumulator += astep, texel += 4)
        {
            // Nearest weight texel, without filtering; w then points at one byte per layer.
            const UInt8* w = weights.data() + static_cast<size_t>((columnAccumulator >> 16) + resolution * arow) * layers;
            ChannelSums sums;
            for (size_t i = 0; i < layers; ++i)
            {
                LayerSampler& sampler = samplers[i];
                // A single texel, as for a layer without a texture, needs no position.
                const ColorRGBA32& p = sampler.block.size() == 1
                                           ? sampler.block[0]
                                           : sampler.block[static_cast<size_t>((sampler.x >> 16) + sampler.rowOffset)];
                sums.Add(PackTexel(p), w[i]);
                sampler.x = (sampler.x + sampler.xstep) & sampler.xmask;
            }
            // The bytes go out in red, green, blue, alpha order, so the image must be RGBA32 as
            // PrepareGeneratedMap makes it.
            sums.Store(texel);
        }
        for (LayerSampler& sampler : samplers)
            sampler.y = (sampler.y + sampler.ystep) & sampler.ymask;
    }
}

// The specular and metallic map's texels: the layers' values weighted by the
// alphamap.
void BlendSpecularTexels(ImageReference& specular, const dynamic_array<SplatPrototype>& splats, const dynamic_array<UInt8>& weights,
                         size_t layers, int64_t resolution, int specularSide)
{
    // Each layer has one constant value here, so it is packed once and no sampler is needed.
    dynamic_array<uint32_t> colors(layers, kMemTempAlloc);
    for (size_t i = 0; i < layers; ++i)
    {
        const Vector4f& k = splats[i].specularMetallic;
        colors[i] = PackTexel(ColorRGBA32(ToByte(k.x), ToByte(k.y), ToByte(k.z), ToByte(k.w)));
    }
    // With a side of 256 and 512 weights the step is 131072, so every second weight is read.
    const int64_t mstep = (resolution * 65536) / specularSide;
    int64_t rowAccumulator = 0;
    for (int row = 0; row < specularSide; ++row, rowAccumulator += mstep)
    {
        const int64_t arow = rowAccumulator >> 16;
        uint8_t* texel = specular.GetRowPtr(row);
        int64_t columnAccumulator = 0;
        for (int column = 0; column < specularSide; ++column, columnAccumulator += mstep, texel += 4)
        {
            const UInt8* w = weights.data() + static_cast<size_t>((columnAccumulator >> 16) + resolution * arow) * layers;
            ChannelSums sums;
            for (size_t i = 0; i < layers; ++i)
                sums.Add(colors[i], w[i]);
            sums.Store(texel);
        }
    }
}
} // namespace

void SplatDatabase::RecalculateBasemap(bool onLoadingThread)
{
    // Gives up without an error if a texture is not there yet. No map is made then, and
    // AwakeFromLoad bakes on the main thread instead.
    if (onLoadingThread && !CheckResourcesAvailable())
        return;
    if (!onLoadingThread)
        DropDestroyedMaps();

    const int baseSide = m_BaseMapResolution;
    Texture2D* baseMap = baseSide > 0 ? PrepareGeneratedMap(m_BaseMap, baseSide) : nullptr;
    if (!baseMap)
    {
        ErrorStringObject("Unable to create base map", m_TerrainData);
        return;
    }
    // Stored only on success, so a failed preparation does not lose the map that was there.
    m_BaseMap = baseMap;
    // A quarter of the base map's side but no finer than the weights: 1024 with a 512 alphamap
    // gives 256. A base map side under 4 gives 0 and ends in the error below.
    const int specularSide = std::min(baseSide / 4, m_AlphamapResolution);
    Texture2D* specularMap = specularSide > 0 ? PrepareGeneratedMap(m_SpecularMetallicMap, specularSide) : nullptr;
    if (!specularMap)
    {
        ErrorStringObject("Unable to create base map", m_TerrainData);
        return;
    }
    m_SpecularMetallicMap = specularMap;

    const Vector3f size = m_TerrainData ? m_TerrainData->GetHeightmap().GetSize() : Vector3f(1.0f, 1.0f, 1.0f);
    const size_t layers = m_Splats.size();
    dynamic_array<LayerSampler> samplers(layers, kMemTempAlloc);
    bool anySRGB = false;
    for (size_t i = 0; i < layers; ++i)
    {
        const SplatPrototype& splat = m_Splats[i];
        LayerSampler& sampler = samplers[i];
        Texture2D* texture = FindTexture(splat.texture, !onLoadingThread);
        if (!texture)
        {
            DebugStringToFile(Format("Terrain splat %d is null.", static_cast<int>(i)).c_str(), 0, __FILE__, __LINE__, kError,
                              GetContextID());
            // A missing layer takes part as white with its usual weight, so the other layers'
            // indices and weights stay valid.
            sampler.block.push_back(ColorRGBA32(255, 255, 255, 255));
            continue;
        }
        // One layer that is not linear makes the whole base map sRGB. The texel values are blended
        // as stored, without conversion between the two.
        if (texture->GetStoredColorSpace() != kTexColorSpaceLinear)
            anySRGB = true;
        if (!FillLayerSampler(sampler, texture, splat, size, baseSide))
            DebugStringToFile("Failed to get pixels of splat texture", 0, __FILE__, __LINE__, kError, GetContextID());
    }
    m_BaseMap->SetStoredColorSpaceNoDirtyNoApply(anySRGB ? kTexColorSpaceSRGB : kTexColorSpaceLinear);

    dynamic_array<UInt8> weights(kMemTempAlloc);
    GetAlphamaps(weights, !onLoadingThread);
    // Must follow GetAlphamaps, which may have corrected the resolution; the blends index the
    // weights by it.
    const int64_t resolution = m_AlphamapResolution;

    // Must come before the write reference, so that the texels written belong to this map alone.
    m_BaseMap->UnshareTextureData();
    ImageReference image;
    if (m_BaseMap->GetWriteImageReference(&image, 0, 0))
    {
        if (layers == 0 || weights.empty())
        {
            // Without layers or weights the base map is plain white, and the specular map below is
            // all zero.
            for (int row = 0; row < image.GetHeight(); ++row)
                std::memset(image.GetRowPtr(row), 255, static_cast<size_t>(image.GetWidth()) * 4);
        }
        else
            BlendBasemapTexels(image, samplers, weights, layers, resolution, baseSide);
    }

    m_SpecularMetallicMap->UnshareTextureData();
    ImageReference specular;
    if (m_SpecularMetallicMap->GetWriteImageReference(&specular, 0, 0))
    {
        if (layers == 0 || weights.empty())
        {
            for (int row = 0; row < specular.GetHeight(); ++row)
                std::memset(specular.GetRowPtr(row), 0, static_cast<size_t>(specular.GetWidth()) * 4);
        }
        else
            BlendSpecularTexels(specular, m_Splats, weights, layers, resolution, specularSide);
    }

    // The mips are derived from level 0, so they come after both blends and before the upload.
    m_BaseMap->RebuildMipMap();
    m_SpecularMetallicMap->RebuildMipMap();
    if (!onLoadingThread)
        UploadBasemap();
    // Reached only after a full bake; the early returns leave the flag as it was.
    m_BaseMapDirty = false;
}

void SplatDatabase::RecalculateBasemapIfDirty()
{
    if (m_BaseMapDirty)
        RecalculateBasemap(false);
}

// Registers new maps and hands both to the device. Runs on the main thread after each bake; if
// either map is missing it does nothing.
void SplatDatabase::UploadBasemap()
{
    DropDestroyedMaps();
    if (!m_BaseMap || !m_SpecularMetallicMap)
        return;
    // Each map is registered once (one of them may have been made again).
    for (Texture2D* map : {m_BaseMap, m_SpecularMetallicMap})
    {
        if (map->GetInstanceID() != 0)
            continue;
        Object::AllocateAndAssignInstanceID(map);
        map->SetHideFlags(kGeneratedHideFlags);
        map->SetWrapMode(1);
    }
    // From here on the IDs are not 0, so the getters return the maps and DropDestroyedMaps can
    // notice their destruction.
    m_BaseMapID = m_BaseMap->GetInstanceID();
    m_SpecularMetallicMapID = m_SpecularMetallicMap->GetInstanceID();
    m_BaseMap->AwakeFromLoad(kDefaultAwakeFromLoad);
    m_SpecularMetallicMap->AwakeFromLoad(kDefaultAwakeFromLoad);
}

// A map still waiting for its upload is reported as null, as is one destroyed elsewhere.
Texture2D* SplatDatabase::GetBasemap() const
{
    return m_BaseMapID != 0 ? Live(m_BaseMap, m_BaseMapID) : nullptr;
}

Texture2D* SplatDatabase::GetSpecularMetallicMap() const
{
    return m_SpecularMetallicMapID != 0 ? Live(m_SpecularMetallicMap, m_SpecularMetallicMapID) : nullptr;
}

// True between a bake on the loading thread and the upload that gives the map its ID.
bool SplatDatabase::DidCreateOnLoadingThread() const
{
    return m_BaseMap && m_BaseMapID == 0;
}

// Asked before a bake on the loading thread, which would otherwise put white layers and zero
// weights into the map for textures that are merely not loaded yet.
bool SplatDatabase::CheckResourcesAvailable() const
{
    if (m_AlphaTextures.size() < static_cast<size_t>(LayersToAlphamaps(m_Splats.size())))
        return false;
    for (const SplatPrototype& splat : m_Splats)
        if (!FindTexture(splat.texture, false))
            return false;
    return CheckAlphamaps(false);
}

bool SplatDatabase::CheckAlphamaps(bool mainThread) const
{
    // Goes over all references, including any beyond the number the layers need.
    for (const PPtr<Texture2D>& alphamap : m_AlphaTextures)
        if (!FindTexture(alphamap, mainThread))
            return false;
    return true;
}

// --- Lifecycle -------------------------------------------------------------

void SplatDatabase::AwakeFromLoadThreaded()
{
    // The result stays unregistered, so AwakeFromLoad has to follow on the main thread.
    RecalculateBasemap(true);
}

void SplatDatabase::AwakeFromLoad(int)
{
    DropDestroyedMaps();
    // Comes before the bake, which reads the alphamaps that this call may have to create.
    CheckConsistency();
    // A map with ID 0 was baked on the loading thread and needs only the upload. No map, or one
    // already registered, means a full bake.
    if (!m_BaseMap || m_BaseMap->GetInstanceID() != 0)
        RecalculateBasemap(false);
    else
        UploadBasemap();
}

void SplatDatabase::MainThreadCleanup()
{
    // Maps destroyed elsewhere are dropped first so that they are not destroyed twice. Clearing
    // the pointers and IDs afterwards lets the destructor run later without touching them again.
    DropDestroyedMaps();
    DestroySingleObject(m_BaseMap);
    m_BaseMap = nullptr;
    DestroySingleObject(m_SpecularMetallicMap);
    m_SpecularMetallicMap = nullptr;
    m_BaseMapID = m_SpecularMetallicMapID = 0;
}
