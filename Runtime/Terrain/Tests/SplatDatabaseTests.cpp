// The splat database: alphamaps made and destroyed with the layers, weight
// reads and writes, the base map's mip choice and blend, the
// specular-metallic map's side, stored resolutions and references the
// database cannot use, and every message of its table.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// A null entry is allowed and becomes a layer without a texture, which several tests below depend
// on.
dynamic_array<SplatPrototype> Layers(std::initializer_list<Texture2D*> textures, const Vector2f& tileSize = Vector2f(15.0f, 15.0f))
{
    dynamic_array<SplatPrototype> layers(kMemTempAlloc);
    for (Texture2D* texture : textures)
    {
        SplatPrototype layer;
        layer.texture = PPtr<Texture2D>(texture);
        layer.tileSize = tileSize;
        layers.push_back(layer);
    }
    return layers;
}

// Terrain data of 33 samples and `size` (x and z) with the given resolutions.
TerrainData& MakeSplatData(TerrainScope& scope, float size = 32.0f, int alphamap = 16, int baseMap = 16)
{
    TerrainData& data = scope.MakeData();
    data.GetHeightmap().SetResolution(33);
    data.GetHeightmap().SetSize(Vector3f(size, 10.0f, size));
    data.GetSplatDatabase().Init(alphamap, baseMap);
    return data;
}

// Reads a single texel of one mip level, so tests can look into the smaller mips as well.
ColorRGBA32 TexelOf(Texture2D& texture, int x, int y, int mip = 0)
{
    ColorRGBA32 c;
    texture.GetPixels(x, y, 1, 1, mip, &c, 0);
    return c;
}

::testing::AssertionResult SameColor(const ColorRGBA32& expected, const ColorRGBA32& actual)
{
    if (expected.r == actual.r && expected.g == actual.g && expected.b == actual.b && expected.a == actual.a)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected (" << int(expected.r) << ", " << int(expected.g) << ", " << int(expected.b) << ", "
                                         << int(expected.a) << ") got (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b)
                                         << ", " << int(actual.a) << ")";
}

// The weighted channel as the blend gives it.
uint8_t Weighted(int channel, int weight)
{
    // The shift divides by 256 and not 255, so even full weight loses a little: 255 × 255 >> 8 is
    // 254, and 200 × 128 >> 8 is 100. Expected colours have to go through here instead of being
    // written as exact products.
    return static_cast<uint8_t>((channel * weight) >> 8);
}
} // namespace

TEST(SplatDatabase, WithoutLayersTheBaseMapIsWhiteAndTheSpecularMapZero)
{
    TerrainScope scope;
    TerrainData& data = MakeSplatData(scope, 32.0f, 64, 128);
    SplatDatabase& splats = data.GetSplatDatabase();
    // An empty list still triggers a build: both maps exist afterwards although there is no
    // alphamap to blend.
    splats.SetSplatPrototypes(Layers({}));
    EXPECT_EQ(0, splats.GetAlphaTextureCount());
    Texture2D* baseMap = splats.GetBasemap();
    Texture2D* specular = splats.GetSpecularMetallicMap();
    ASSERT_NE(nullptr, baseMap);
    ASSERT_NE(nullptr, specular);
    EXPECT_EQ(128, baseMap->GetDataWidth());
    // A quarter of the base map's 128, which is below the alphamap's 64.
    EXPECT_EQ(32, specular->GetDataWidth());
    EXPECT_EQ(61, baseMap->GetHideFlags());
    EXPECT_EQ(1, baseMap->GetSettings().m_WrapMode);
    EXPECT_TRUE(SameColor(ColorRGBA32(255, 255, 255, 255), TexelOf(*baseMap, 5, 77)));
    // Mip 3 is checked too, since white has to be in the smaller levels and not just in the
    // full-size one.
    EXPECT_TRUE(SameColor(ColorRGBA32(255, 255, 255, 255), TexelOf(*baseMap, 0, 0, 3)));
    EXPECT_TRUE(SameColor(ColorRGBA32(0, 0, 0, 0), TexelOf(*specular, 31, 2)));
    EXPECT_FALSE(splats.m_BaseMapDirty);
}

TEST(SplatDatabase, GeneratedMapsDestroyedElsewhereAreMadeAgainAndNotDestroyedTwice)
{
    // A script or an unload may destroy the registered maps like any object.
    for (int which = 0; which < 2; ++which)
    {
        SCOPED_TRACE(which);
        TerrainScope scope;
        TerrainData& data = MakeSplatData(scope, 32.0f, 64, 128);
        SplatDatabase& splats = data.GetSplatDatabase();
        splats.SetSplatPrototypes(Layers({}));
        Texture2D* doomed = which == 0 ? splats.GetBasemap() : splats.GetSpecularMetallicMap();
        ASSERT_NE(nullptr, doomed);
        DestroySingleObject(doomed);
        // Both kinds of getter must notice that the object is gone and return null instead of the
        // old pointer. Neither makes a new map by itself; that is left to the recalculation below.
        EXPECT_EQ(nullptr, which == 0 ? splats.GetBasemap() : splats.GetSpecularMetallicMap());
        EXPECT_EQ(nullptr, which == 0 ? splats.GetBasemapObject() : splats.GetSpecularMetallicMapObject());
        splats.RecalculateBasemap(false);
        ASSERT_NE(nullptr, splats.GetBasemap());
        ASSERT_NE(nullptr, splats.GetSpecularMetallicMap());
        EXPECT_EQ(128, splats.GetBasemap()->GetDataWidth());
        // The data's clean-up destroys the new maps only (the scope's end).
    }
}

TEST(SplatDatabase, AlphamapsFollowTheLayerCount)
{
    TerrainScope scope;
    TerrainData& data = MakeSplatData(scope);
    SplatDatabase& splats = data.GetSplatDatabase();
    Texture2D& grey = scope.MakeTexture(4, ColorRGBA32(100, 100, 100, 255));
    // An alphamap holds one layer per channel, four in all, so six layers need two of them.
    splats.SetSplatPrototypes(Layers({&grey, &grey, &grey, &grey, &grey, &grey}));
    ASSERT_EQ(2, splats.GetAlphaTextureCount());
    Texture2D* first = splats.GetAlphaTexture(0);
    Texture2D* second = splats.GetAlphaTexture(1);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_STREQ("SplatAlpha 0", first->GetName());
    EXPECT_STREQ("SplatAlpha 1", second->GetName());
    EXPECT_EQ(kTexFormatARGB32, first->GetTextureFormat());
    EXPECT_EQ(16, first->GetDataWidth());
    // Fresh alphamaps give the first layer full weight everywhere and the others none: red of
    // alphamap 0 is 255 and all else is 0.
    EXPECT_TRUE(SameColor(ColorRGBA32(255, 0, 0, 0), TexelOf(*first, 3, 9)));
    EXPECT_TRUE(SameColor(ColorRGBA32(0, 0, 0, 0), TexelOf(*second, 3, 9)));
    EXPECT_EQ(nullptr, splats.GetAlphaTexture(-1));
    EXPECT_EQ(nullptr, splats.GetAlphaTexture(2));

    // The ID is taken now because the next call destroys this texture. Its pointer must not be
    // used after that, whereas looking up the ID is still valid and returns null.
    const int secondID = second->GetInstanceID();
    splats.SetSplatPrototypes(Layers({&grey, &grey, &grey}));
    EXPECT_EQ(1, splats.GetAlphaTextureCount());
    EXPECT_EQ(nullptr, InstanceIDToObject(secondID));
    // Only the first alphamap is left to hand to the scope; the second no longer exists.
    scope.Adopt(first);
}

TEST(SplatDatabase, FiveLayersUseOneChannelOfTheSecondAlphamap)
{
    TerrainScope scope;
    TerrainData& data = MakeSplatData(scope);
    SplatDatabase& splats = data.GetSplatDatabase();
    Texture2D& grey = scope.MakeTexture(4, ColorRGBA32(100, 100, 100, 255));
    splats.SetSplatPrototypes(Layers({&grey, &grey, &grey, &grey, &grey}));
    ASSERT_EQ(2, splats.GetAlphaTextureCount());
    // Two texels, five weights each; written, then read back quantised to 1/255.
    const std::vector<float> in = {0.1f, 0.2f, 0.3f, 0.15f, 0.25f, 0.5f, 0.0f, 0.123f, 0.2f, 0.177f};
    splats.SetAlphamaps(3, 4, 2, 1, in.data());
    EXPECT_TRUE(splats.m_BaseMapDirty);
    std::vector<float> out(10, -1.0f);
    splats.GetAlphamaps(3, 4, 2, 1, out.data());
    for (size_t i = 0; i < in.size(); ++i)
    {
        // A value read back must be a whole number of 255ths, and at most half a step from the
        // input. That requires rounding: 0.25 × 255 = 63.75 has to be stored as 64, since 63 would
        // be off by 0.75.
        const float steps = out[i] * 255.0f;
        EXPECT_NEAR(std::round(steps), steps, 1e-3) << i;
        EXPECT_NEAR(in[i], out[i], 0.5f / 255.0f + 1e-6f) << i;
    }
    // The second alphamap's other channels are written as 0.
    Texture2D* second = splats.GetAlphaTexture(1);
    // Layer 4 is the red channel of the second alphamap, and the remaining three channels belong
    // to no layer.
    const ColorRGBA32 texel = TexelOf(*second, 3, 4);
    EXPECT_NE(0, texel.r);
    EXPECT_EQ(0, texel.g);
    EXPECT_EQ(0, texel.b);
    EXPECT_EQ(0, texel.a);
    scope.Adopt(splats.GetAlphaTexture(0));
    scope.Adopt(second);
}

TEST(SplatDatabase, TheSpecularMapSideIsAQuarterOfTheBaseMapAtMostTheAlphamaps)
{
    TerrainScope scope;
    struct Case
    {
        int baseMap, alphamap, side;
    };
    // The three cases cover each side of the minimum: 512 / 4 = 128 is limited to 64, then 128 and
    // 4 are taken as they are because the alphamap is larger.
    for (const Case& c : {Case{512, 64, 64}, Case{512, 512, 128}, Case{16, 16, 4}})
    {
        TerrainData& data = MakeSplatData(scope, 32.0f, c.alphamap, c.baseMap);
        data.GetSplatDatabase().RecalculateBasemap(false);
        ASSERT_NE(nullptr, data.GetSplatDatabase().GetSpecularMetallicMap());
        EXPECT_EQ(c.side, data.GetSplatDatabase().GetSpecularMetallicMap()->GetDataWidth()) << c.baseMap << ", " << c.alphamap;
        EXPECT_EQ(c.baseMap, data.GetSplatDatabase().GetBasemap()->GetDataWidth());
    }
}

TEST(SplatDatabase, EachLayerIsReadAtTheMipOfItsRepeats)
{
    TerrainScope scope;
    // Mip k of the layer texture holds grey 10 × (k + 1).
    Texture2D& layer = scope.MakeTexture(
        1024, [](int mip) { return ColorRGBA32(uint8_t(10 * (mip + 1)), 0, 0, 255); }, true);
    struct Case
    {
        float repeats;
        int mip;
    };
    // Tiled once: a = B, mip trunc(0.5 × log2(1024² div 512²)) = 1. 32
    // repeats: a = 16, quotient 4096, mip 6. A repeat smaller than a texel
    // takes the smallest mip.
    for (const Case& c : {Case{1.0f, 1}, Case{32.0f, 6}, Case{4.0f, 3}, Case{2048.0f, 10}})
    {
        TerrainData& data = MakeSplatData(scope, 256.0f, 16, 512);
        SplatDatabase& splats = data.GetSplatDatabase();
        // The terrain is 256 units wide, so a tile of 256 / repeats fits exactly that many times.
        splats.SetSplatPrototypes(Layers({&layer}, Vector2f(256.0f / c.repeats, 256.0f / c.repeats)));
        const ColorRGBA32 texel = TexelOf(*splats.GetBasemap(), 100, 200);
        // A lone layer has weight 255, and the shift takes one off each value: mip 1 holds 20 and
        // shows up as 19. The mips remain distinguishable.
        EXPECT_EQ(Weighted(10 * (c.mip + 1), 255), texel.r) << c.repeats;
        scope.Adopt(splats.GetAlphaTexture(0));
    }
}

TEST(SplatDatabase, WeightsBlendTheLayersAndSaturatePerChannel)
{
    TerrainScope scope;
    Texture2D& white = scope.MakeTexture(4, ColorRGBA32(255, 255, 255, 255));
    Texture2D& red = scope.MakeTexture(4, ColorRGBA32(200, 0, 0, 255));
    Texture2D& blue = scope.MakeTexture(4, ColorRGBA32(0, 0, 240, 100));
    struct Case
    {
        const char* name;
        std::vector<Texture2D*> layers;
        std::vector<int> weights;
        ColorRGBA32 expected;
    };
    // Worked through, the first case gives (100, 0, 119, 127 + 49 = 176). For two whites each
    // share is 199, and their sum of 398 stops at 255. With the null layer counted as white the
    // result is (99 + 39, 99, 99, 99 + 49).
    std::vector<Case> cases = {
        {"red and blue",
         {&red, &blue},
         {128, 127},
         ColorRGBA32(Weighted(200, 128), 0, Weighted(240, 127), Weighted(255, 128) + Weighted(100, 127))},
        // 400 in total: each channel stops at 255 instead of running into the next.
        {"two whites of 200", {&white, &white}, {200, 200}, ColorRGBA32(255, 255, 255, 255)},
        {"a missing layer counts as white",
         {nullptr, &red},
         {100, 50},
         ColorRGBA32(Weighted(255, 100) + Weighted(200, 50), Weighted(255, 100), Weighted(255, 100),
                     Weighted(255, 100) + Weighted(255, 50))},
    };
    for (const Case& c : cases)
    {
        LogRecorder log;
        TerrainData& data = MakeSplatData(scope);
        SplatDatabase& splats = data.GetSplatDatabase();
        dynamic_array<SplatPrototype> layers(kMemTempAlloc);
        for (Texture2D* texture : c.layers)
            layers.push_back(Layers({texture})[0]);
        splats.SetSplatPrototypes(layers);
        std::vector<float> weights;
        // The same weights go into all 256 texels, so the base map is one flat colour and the
        // texel chosen for the check does not matter.
        for (int i = 0; i < 16 * 16; ++i)
            for (int w : c.weights)
                weights.push_back(w / 255.0f);
        splats.SetAlphamaps(0, 0, 16, 16, weights.data());
        // SetAlphamaps only marks the base map as out of date; the blend is done here, and the
        // mark is cleared with it.
        splats.RecalculateBasemapIfDirty();
        EXPECT_FALSE(splats.m_BaseMapDirty);
        EXPECT_TRUE(SameColor(c.expected, TexelOf(*splats.GetBasemap(), 7, 9))) << c.name;
        if (c.layers[0] == nullptr)
        {
            // The message appears once per build: when the layers are set, and again when the new
            // weights are blended.
            EXPECT_EQ(2, log.Count("Terrain splat 0 is null."));
        }
        scope.Adopt(splats.GetAlphaTexture(0));
    }
}

TEST(SplatDatabase, SpecularColoursBlendByTheirWeights)
{
    TerrainScope scope;
    TerrainData& data = MakeSplatData(scope, 32.0f, 16, 64);
    SplatDatabase& splats = data.GetSplatDatabase();
    Texture2D& white = scope.MakeTexture(4, ColorRGBA32(255, 255, 255, 255));
    dynamic_array<SplatPrototype> layers = Layers({&white, &white});
    // Components are limited to the range 0 to 1 before they become bytes, so 2.0 counts as 255,
    // and 0.5 is rounded up to 128. The blend then makes them 254 and 127.
    layers[0].specularMetallic = Vector4f(1.0f, 0.5f, 0.0f, 2.0f);
    // In a fresh alphamap this layer weighs 0, so its full blue must not appear in the result.
    layers[1].specularMetallic = Vector4f(0.0f, 0.0f, 1.0f, -1.0f);
    splats.SetSplatPrototypes(layers);
    Texture2D* specular = splats.GetSpecularMetallicMap();
    ASSERT_NE(nullptr, specular);
    // A quarter of 64 is 16, equal to the alphamap's side.
    EXPECT_EQ(16, specular->GetDataWidth());
    // Layer 0 weighs 255 in a fresh alphamap.
    EXPECT_TRUE(SameColor(ColorRGBA32(Weighted(255, 255), Weighted(128, 255), 0, Weighted(255, 255)), TexelOf(*specular, 3, 3)));
    scope.Adopt(splats.GetAlphaTexture(0));
}

TEST(SplatDatabase, AnAlphamapOfAnotherSideIsAdoptedOnceWithAWarning)
{
    TerrainScope scope;
    TerrainData& data = MakeSplatData(scope, 32.0f, 512, 64);
    SplatDatabase& splats = data.GetSplatDatabase();
    Texture2D& grey = scope.MakeTexture(4, ColorRGBA32(100, 100, 100, 255));
    splats.SetSplatPrototypes(Layers({&grey, &grey, &grey, &grey, &grey}));
    Texture2D* first = splats.GetAlphaTexture(0);
    Texture2D* second = splats.GetAlphaTexture(1);
    scope.Adopt(first);
    scope.Adopt(second);
    // Both alphamaps are resized without telling the database, which still expects 512. They agree
    // with each other, so this is a changed resolution and not a mismatch between alphamaps.
    first->ResizeWithFormat(256, 256, kTexFormatARGB32, Texture2D::kMipmapMask);
    second->ResizeWithFormat(256, 256, kTexFormatARGB32, Texture2D::kMipmapMask);
    LogRecorder log;
    dynamic_array<UInt8> weights(kMemTempAlloc);
    splats.GetAlphamaps(weights, true);
    const char* warning =
        "splatdatabase alphamap 0 texture size doesn't match alphamap resolution setting: please resave the terrain asset.";
    // Once the database has taken 256 from alphamap 0, the second one fits. That is why there is a
    // single warning for two textures, and no error.
    EXPECT_EQ(1, log.Count(warning));
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(256, splats.GetAlphamapResolution());
    // One byte per layer and texel, for five layers at the adopted side.
    EXPECT_EQ(5u * 256u * 256u, weights.size());
    for (const LogRecorder::Entry& entry : log.Entries())
        EXPECT_EQ(data.GetInstanceID(), entry.context);
    log.Clear();
    // The setting now agrees with the textures, so the same call has nothing to warn about.
    splats.GetAlphamaps(weights, true);
    EXPECT_EQ(0, log.Count(warning));
}

TEST(SplatDatabase, EveryMessageNamesTheAssetAndTheRestIsStillBuilt)
{
    TerrainScope scope;
    Texture2D& grey = scope.MakeTexture(4, ColorRGBA32(100, 100, 100, 255));
    // Reset leaves a texture object without pixels. It is not null, so it takes the path of a
    // texture that exists but cannot be read.
    Texture2D& empty = scope.Produce<Texture2D>(CLASS_Texture2D);
    empty.Reset();
    // `cause` provokes the message on fresh data. `mode` is the flag the log entry has to carry,
    // and `namesTheAsset` tells whether its context is the terrain data or 0.
    struct Case
    {
        const char* message;
        int mode;
        std::function<void(TerrainData&)> cause;
        bool namesTheAsset = true;
    };
    const std::vector<Case> cases = {
        // An alphamap whose pixels are gone cannot be cleared for the new side.
        {"Unable to retrieve image reference", kError,
         [&](TerrainData& data)
         {
             SplatDatabase& splats = data.GetSplatDatabase();
             splats.SetSplatPrototypes(Layers({&grey}));
             // The second argument drops the readable pixels after the upload, so the change from
             // 16 to 32 finds no image to work on.
             splats.GetAlphaTexture(0)->Apply(false, true);
             splats.SetAlphamapResolution(32);
         },
         false},
        {"Unable to create base map", kError,
         [](TerrainData& data)
         {
             // A base map of side 0 cannot be created.
             data.GetSplatDatabase().Init(16, 0);
             data.GetSplatDatabase().RecalculateBasemap(false);
         }},
        {"Terrain splat 0 is null.", kError, [](TerrainData& data) { data.GetSplatDatabase().SetSplatPrototypes(Layers({nullptr})); }},
        {"Failed to get pixels of splat texture", kError,
         [&](TerrainData& data) { data.GetSplatDatabase().SetSplatPrototypes(Layers({&empty})); }},
        {"splatdatabase alphamap 1 texture size doesn't match to other alphamap textures.", kError,
         [&](TerrainData& data)
         {
             // Five layers are the fewest that need a second alphamap, which is then given a side
             // of 32 while the first keeps 16.
             SplatDatabase& splats = data.GetSplatDatabase();
             splats.SetSplatPrototypes(Layers({&grey, &grey, &grey, &grey, &grey}));
             splats.GetAlphaTexture(1)->ResizeWithFormat(32, 32, kTexFormatARGB32, Texture2D::kMipmapMask);
             splats.RecalculateBasemap(false);
         }},
        {"splatdatabase alphamap 1 is invalid", kError,
         [&](TerrainData& data)
         {
             // The same set-up as the case before, because one recalculation logs both messages;
             // each case looks for its own.
             SplatDatabase& splats = data.GetSplatDatabase();
             splats.SetSplatPrototypes(Layers({&grey, &grey, &grey, &grey, &grey}));
             splats.GetAlphaTexture(1)->ResizeWithFormat(32, 32, kTexFormatARGB32, Texture2D::kMipmapMask);
             splats.RecalculateBasemap(false);
         }},
        {"splatdatabase alphamap 1 is null", kError,
         [&](TerrainData& data)
         {
             SplatDatabase& splats = data.GetSplatDatabase();
             splats.SetSplatPrototypes(Layers({&grey, &grey, &grey, &grey, &grey}));
             // The database still lists the destroyed alphamap, so it counts two while the second
             // resolves to null. The buffer below holds one texel with five weights.
             DestroySingleObject(splats.GetAlphaTexture(1));
             float weights[5] = {};
             splats.GetAlphamaps(0, 0, 1, 1, weights);
         }},
    };
    for (const Case& c : cases)
    {
        TerrainData& data = MakeSplatData(scope);
        // The recorder starts after the data is made, so only what `cause` logs is searched.
        LogRecorder log;
        c.cause(data);
        bool found = false;
        // Other messages may be logged alongside. The case passes if the expected one is among
        // them, and each entry with that text must have the right mode and context.
        for (const LogRecorder::Entry& entry : log.Entries())
            if (entry.message == c.message)
            {
                found = true;
                EXPECT_NE(0, entry.mode & c.mode) << c.message;
                EXPECT_EQ(c.namesTheAsset ? data.GetInstanceID() : 0, entry.context) << c.message;
            }
        EXPECT_TRUE(found) << c.message;
        // Some cases destroy an alphamap that is still counted, so null entries are skipped before
        // the rest are handed to the scope.
        for (int i = 0; i < data.GetSplatDatabase().GetAlphaTextureCount(); ++i)
            if (Texture2D* alphamap = data.GetSplatDatabase().GetAlphaTexture(i))
                scope.Adopt(alphamap);
    }
}

TEST(SplatDatabase, StoredResolutionsAreClampedAndMissingAlphamapsMade)
{
    TerrainScope scope;
    Texture2D& grey = scope.MakeTexture(4, ColorRGBA32(100, 100, 100, 255));
    struct Case
    {
        int stored, taken;
    };
    // The limits are 16 and 2048, and a value between them is taken unchanged. Both resolutions
    // are stored with the same number, so one case covers both.
    for (const Case& c : {Case{0, 16}, Case{-5, 16}, Case{100000, 2048}, Case{64, 64}})
    {
        TerrainData& source = MakeSplatData(scope);
        // Init keeps the number as given, which puts a value outside the limits into the stored
        // bytes. The limiting being tested happens on reading.
        source.GetSplatDatabase().Init(c.stored, c.stored);
        const dynamic_array<UInt8> bytes = WriteObjectToBytes(source);
        LogRecorder log;
        TerrainData& read = scope.MakeData("Stored");
        ReadObjectFromBytes(read, bytes);
        EXPECT_EQ(c.taken, read.GetSplatDatabase().GetAlphamapResolution()) << c.stored;
        EXPECT_EQ(c.taken, read.GetSplatDatabase().GetBaseMapResolution()) << c.stored;
        // Two resolutions are corrected but only one entry is logged, and none at all when nothing
        // had to change.
        EXPECT_EQ(c.stored == c.taken ? 0u : 1u, log.Entries().size()) << c.stored;
        for (const LogRecorder::Entry& entry : log.Entries())
        {
            // The object was made under the name "Stored", yet the message must contain "Ground",
            // so it cannot come from the name given to MakeData here.
            EXPECT_NE(std::string::npos, entry.message.find("Ground"));
            EXPECT_EQ(read.GetInstanceID(), entry.context);
        }
    }

    // Six layers, one stored reference (to a live alphamap), a tile size of
    // 0: the wake-up makes the second alphamap and builds the base map.
    TerrainData& source = MakeSplatData(scope);
    SplatDatabase& sourceSplats = source.GetSplatDatabase();
    // Setting one layer first creates alphamap 0 alone. Growing to six layers below adds the
    // second and keeps this one, so `kept` stays valid.
    sourceSplats.SetSplatPrototypes(Layers({&grey}, Vector2f(0.0f, 0.0f)));
    Texture2D* kept = sourceSplats.GetAlphaTexture(0);
    scope.Adopt(kept);
    sourceSplats.SetSplatPrototypes(Layers({&grey, &grey, &grey, &grey, &grey, &grey}, Vector2f(0.0f, 0.0f)));
    scope.Adopt(sourceSplats.GetAlphaTexture(1));
    dynamic_array<UInt8> bytes = WriteObjectToBytes(source);
    TerrainData& read = scope.MakeData("Partial");
    ReadObjectFromBytes(read, bytes);
    // Cut the stored list to its first reference.
    SplatDatabase& splats = read.GetSplatDatabase();
    // The list is available only as const, and the cast lets the test shorten it. That leaves six
    // layers with a single reference, which needs completing.
    dynamic_array<PPtr<Texture2D>>& references = const_cast<dynamic_array<PPtr<Texture2D>>&>(splats.GetAlphaTextureReferences());
    references.resize_uninitialized(1);
    // Cleared so that finding it set after CheckConsistency shows that the check itself asked for
    // a rebuild.
    splats.m_BaseMapDirty = false;
    splats.CheckConsistency();
    EXPECT_EQ(2, splats.GetAlphaTextureCount());
    EXPECT_EQ(kept, splats.GetAlphaTexture(0));
    ASSERT_NE(nullptr, splats.GetAlphaTexture(1));
    // The added alphamap is blank: the full weight of layer 0 belongs in the first alphamap, which
    // was kept with its contents.
    EXPECT_TRUE(SameColor(ColorRGBA32(0, 0, 0, 0), TexelOf(*splats.GetAlphaTexture(1), 1, 1)));
    EXPECT_TRUE(splats.m_BaseMapDirty);
    scope.Adopt(splats.GetAlphaTexture(1));
    // The layers have a tile size of 0, which cannot serve as a divisor for the number of repeats.
    // The build must still finish and leave a base map.
    splats.RecalculateBasemapIfDirty();
    ASSERT_NE(nullptr, splats.GetBasemap());
    EXPECT_EQ(nullptr, splats.GetAlphaTexture(-1));
    EXPECT_EQ(nullptr, splats.GetAlphaTexture(2));
}
