// Terrain data with details loaded from a file by the loading thread: the
// prototype atlas is packed there, without an instance ID, and registered,
// remapped into and uploaded when the main thread wakes the asset.
#include <gtest/gtest.h>

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/LoadOperation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Terrain/Tests/DetailTestSupport.h"
#include "Runtime/Terrain/Tests/TerrainLoadingTestSupport.h"
#include "Testing/TestAssets/TestAsset.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
class DetailLoadingTest : public TerrainLoadingFixture
{
protected:
    DetailLoadingTest() : TerrainLoadingFixture("detailload") {}
};
} // namespace

TEST_F(DetailLoadingTest, TheLoadingThreadPacksTheAtlasAndTheWakeRemapsFreesAndUploads)
{
    const std::string path = DataPath("detailassets0.assets");
    {
        // The sources live only in this block. They are gone once the file is written, so
        // everything checked later was read from the file.
        TerrainScope scope;
        Texture2D& grass = scope.MakeTexture(8, ColorRGBA32(20, 200, 40, 255));
        Texture2D& flowers = scope.MakeTexture(16, ColorRGBA32(220, 40, 200, 255));
        TerrainData& source = scope.MakeData("Loaded");
        source.GetHeightmap().SetResolution(33);
        DetailDatabase& details = source.GetDetailDatabase();
        details.SetDetailResolution(16, 8);
        details.m_DetailPrototypes.push_back(detailtest::QuadPrototype(&grass, kDetailBillboardGrass));
        details.m_DetailPrototypes.push_back(detailtest::QuadPrototype(&flowers, kDetailGrassMesh));
        // The list of atlas textures is filled by hand in the order of the prototypes: rectangle 1
        // of the atlas then belongs to prototype 1, which the UV checks below depend on.
        details.m_PreloadTextureAtlasData.push_back(PPtr<Texture2D>(&grass));
        details.m_PreloadTextureAtlasData.push_back(PPtr<Texture2D>(&flowers));
        SerializedFileWriter writer;
        writer.AddObject(1, grass);
        writer.AddObject(2, flowers);
        // The terrain data gets local ID 3, by which it is looked up after the load.
        writer.AddObject(3, source);
        std::string error;
        ASSERT_TRUE(writer.WriteToFile(path, &error)) << error;
    }

    TerrainDeviceScope device;
    LoadOperation* operation = nullptr;
    ASSERT_TRUE(LoadOnTheLoadingThread(path, operation));
    const int dataID = IDOf(path, 3);
    // The main thread has not yet woken the asset, so it is fetched through the lookup that also
    // finds partially loaded objects.
    TerrainData* loaded = static_cast<TerrainData*>(InstanceIDToObjectPartiallyLoadedThreadSafe(dataID, true));
    ASSERT_NE(nullptr, loaded);
    DetailDatabase& details = loaded->GetDetailDatabase();
    ASSERT_TRUE(details.DidThreadedLoadCreateTextureAtlas());
    ASSERT_NE(nullptr, details.m_PreloadAtlasRects);
    // Copied by value, because the wake frees the array of rectangles.
    const Rectf second = details.m_PreloadAtlasRects[1];
    // Still dirty: the atlas is packed, but the prototypes' UVs do not point into it yet.
    EXPECT_TRUE(details.ArePrototypesDirty());
    Texture2D* atlas = details.GetAtlasTexture();

    // The frame limit turns a load that never finishes into a failed assertion instead of a
    // hanging test.
    for (int frame = 0; frame < 100000 && !operation->IsDone(); ++frame)
        GetPreloadManager().UpdatePreloading();
    ASSERT_TRUE(operation->IsDone());
    EXPECT_EQ(atlas, details.GetAtlasTexture()) << "the packed atlas is kept, not made again";
    EXPECT_NE(0, atlas->GetInstanceID());
    EXPECT_EQ(DetailDatabase::kHideFlags, atlas->GetHideFlags());
    EXPECT_TRUE(atlas->IsUploaded());
    EXPECT_EQ(nullptr, details.m_PreloadAtlasRects);
    EXPECT_FALSE(details.ArePrototypesDirty());
    // The second quad's UVs are its rectangle's corners, which show its colour.
    const DetailPrototype& flowers = details.GetDetailPrototypes()[1];
    ASSERT_EQ(4u, flowers.uvs.size());
    EXPECT_EQ(Vector2f(second.x, second.y), flowers.uvs[0]);
    EXPECT_EQ(Vector2f(second.x + second.width, second.y + second.height), flowers.uvs[2]);
    // The texel is taken from the middle of the rectangle, away from its edges. The flowers'
    // colour gives red 220/255 = 0.86 and green 40/255 = 0.16, whereas the grass, with red 0.08
    // and green 0.78, would fail both checks.
    const ColorRGBAf texel = atlas->GetPixel(0, static_cast<int>((second.x + second.width * 0.5f) * atlas->GetDataWidth()),
                                             static_cast<int>((second.y + second.height * 0.5f) * atlas->GetDataHeight()));
    EXPECT_GT(texel.r, 0.8f);
    EXPECT_LT(texel.g, 0.2f);
    operation->Release();
    // Gone before the next test's persistent manager hands out the same IDs.
    for (SInt64 local = 3; local >= 1; --local)
        DestroySingleObject(InstanceIDToObject(IDOf(path, local)));
}
