// Terrain data loaded from a file by the loading thread: the base map is built
// there, without an instance ID, and registered, hidden and uploaded when the
// main thread wakes the asset.
#include <gtest/gtest.h>

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/LoadOperation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Terrain/Tests/TerrainLoadingTestSupport.h"
#include "Testing/TestAssets/TestAsset.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// Drives one terrain data asset through a file and back: the test writes a layer texture, an
// alphamap and the data that refers to them, has the fixture queue them for the loading thread
// alone, and then pumps the preload manager itself. The split lets it look at the base map between
// the two threads' halves of the load.
class TerrainLoadingTest : public TerrainLoadingFixture
{
protected:
    TerrainLoadingTest() : TerrainLoadingFixture("terrainload") {}
};
} // namespace

TEST_F(TerrainLoadingTest, TheLoadingThreadBuildsTheBaseMapAndTheWakeRegistersIt)
{
    const std::string path = DataPath("sharedassets0.assets");
    {
        // The source objects belong to an inner block that closes before the load starts.
        TerrainScope scope;
        Texture2D& layer = scope.MakeTexture(8, ColorRGBA32(90, 60, 30, 255));
        TerrainData& source = scope.MakeData("Loaded");
        source.GetHeightmap().SetResolution(33);
        dynamic_array<SplatPrototype> layers(1, SplatPrototype(), kMemTempAlloc);
        layers[0].texture = PPtr<Texture2D>(&layer);
        source.GetSplatDatabase().Init(16, 32);
        source.GetSplatDatabase().SetSplatPrototypes(layers);
        Texture2D* alphamap = source.GetSplatDatabase().GetAlphaTexture(0);
        scope.Adopt(alphamap);
        SerializedFileWriter writer;
        // Local IDs must run from 1 to 3, the range the fixture queues; the terrain data is looked
        // up again below as 3.
        writer.AddObject(1, layer);
        writer.AddObject(2, *alphamap);
        writer.AddObject(3, source);
        std::string error;
        ASSERT_TRUE(writer.WriteToFile(path, &error)) << error;
    }

    TerrainDeviceScope device;
    LoadOperation* operation = nullptr;
    ASSERT_TRUE(LoadOnTheLoadingThread(path, operation));
    const int dataID = IDOf(path, 3);
    // Read and woken on the loading thread, not yet on the main thread.
    TerrainData* loaded = static_cast<TerrainData*>(InstanceIDToObjectPartiallyLoadedThreadSafe(dataID, true));
    ASSERT_NE(nullptr, loaded);
    Texture2D* built = loaded->GetSplatDatabase().GetBasemapObject();
    ASSERT_NE(nullptr, built);
    EXPECT_TRUE(loaded->GetSplatDatabase().DidCreateOnLoadingThread());
    EXPECT_EQ(0, built->GetInstanceID());
    // GetBasemapObject already gives the texture, while GetBasemap stays null until the main
    // thread has woken the asset.
    EXPECT_EQ(nullptr, loaded->GetSplatDatabase().GetBasemap());

    // The cap on updates turns a load that never finishes into a failed assertion instead of a
    // hang.
    for (int frame = 0; frame < 100000 && !operation->IsDone(); ++frame)
        GetPreloadManager().UpdatePreloading();
    ASSERT_TRUE(operation->IsDone());
    SplatDatabase& splats = loaded->GetSplatDatabase();
    EXPECT_EQ(built, splats.GetBasemap());
    EXPECT_NE(0, built->GetInstanceID());
    EXPECT_EQ(61, built->GetHideFlags());
    EXPECT_TRUE(built->IsUploaded());
    EXPECT_FALSE(splats.m_BaseMapDirty);
    ColorRGBA32 texel;
    built->GetPixels(3, 3, 1, 1, 0, &texel, 0);
    // The layer's red of 90 comes back as 22950 >> 8 = 89, not 90.
    EXPECT_EQ((90 * 255) >> 8, texel.r);
    operation->Release();
}
