// The terrain manager: the active list, height queries of navigation (the
// far edge, beyond it, a terrain of size 0 and positions that are not
// finite) and the culling-output callback it holds while it exists.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kUnwritten = -12345.0f;

TEST(TerrainManager, TerrainsAreListedOnceInTheOrderTheyWereAdded)
{
    TerrainManager manager;
    Terrain* a = reinterpret_cast<Terrain*>(0x1000);
    Terrain* b = reinterpret_cast<Terrain*>(0x2000);
    EXPECT_EQ(nullptr, manager.GetActiveTerrain());
    manager.AddTerrain(b);
    manager.AddTerrain(a);
    manager.AddTerrain(b);
    ASSERT_EQ(2u, manager.GetActiveTerrains().size());
    EXPECT_EQ(b, manager.GetActiveTerrains()[0]);
    EXPECT_EQ(a, manager.GetActiveTerrains()[1]);
    EXPECT_EQ(b, manager.GetActiveTerrain());
    manager.RemoveTerrain(b);
    manager.RemoveTerrain(b);
    ASSERT_EQ(1u, manager.GetActiveTerrains().size());
    EXPECT_EQ(a, manager.GetActiveTerrain());
}

TEST(TerrainManager, HeightQueriesAnswerInsideTheSquareAndLeaveTheHeightAloneOutside)
{
    TerrainScope scope;
    TerrainData& data = scope.MakeData();
    Heightmap& heightmap = data.GetHeightmap();
    heightmap.SetResolution(33);
    heightmap.SetSize(Vector3f(64.0f, 32766.0f, 32.0f));
    // Raw height = x, so the world height is 2 × world x over the terrain.
    FillRawHeights(heightmap, [](int x, int) { return x; });
    TerrainData& flat = scope.MakeData("Flat");
    flat.GetHeightmap().SetResolution(33);
    flat.GetHeightmap().SetSize(Vector3f(0.0f, 10.0f, 0.0f));
    Orvik::GameObject& notData = scope.MakeUser("NotData", false, false);

    const Vector3f origin(100.0f, 5.0f, -50.0f);
    struct Case
    {
        const char* what;
        const Object* object;
        Vector3f world;
        bool found;
        float height;
    } cases[] = {
        {"the near corner", &data, Vector3f(100.0f, 0.0f, -50.0f), true, 5.0f},
        {"the far edge, u = 1", &data, Vector3f(164.0f, 0.0f, -40.0f), true, 5.0f + 32.0f},
        {"the far edge, v = 1", &data, Vector3f(132.0f, 0.0f, -18.0f), true, 5.0f + 16.0f},
        {"one unit beyond u = 1", &data, Vector3f(165.0f, 0.0f, -40.0f), false, 0.0f},
        {"one unit before u = 0", &data, Vector3f(99.0f, 0.0f, -40.0f), false, 0.0f},
        {"one unit beyond v = 1", &data, Vector3f(132.0f, 0.0f, -17.0f), false, 0.0f},
        {"a NaN world position", &data, Vector3f(kNaN, 0.0f, kNaN), false, 0.0f},
        {"a NaN z alone", &data, Vector3f(132.0f, 0.0f, kNaN), false, 0.0f},
        {"a terrain of size 0 at its own position", &flat, origin, false, 0.0f},
        {"not terrain data", &notData, Vector3f(132.0f, 0.0f, -40.0f), false, 0.0f},
        {"no object", nullptr, Vector3f(132.0f, 0.0f, -40.0f), false, 0.0f},
    };
    TerrainManager manager;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        float height = kUnwritten;
        EXPECT_EQ(c.found, manager.GetInterpolatedHeight(c.object, origin, c.world, height));
        if (c.found)
            EXPECT_NEAR(c.height, height, 1e-3f);
        else
            EXPECT_EQ(kUnwritten, height);
    }
}

TEST(TerrainManager, TheModuleHoldsTheCullingOutputCallbackWhileTheManagerExists)
{
    GlobalCallbacks::CullingOutputCallback* callback = &TerrainManager::AfterCullingOutputReady;
    ASSERT_FALSE(GlobalCallbacks::Get().afterCullingOutputReady.Contains(callback));
    InitializeModule_Terrain();
    EXPECT_TRUE(GlobalCallbacks::Get().afterCullingOutputReady.Contains(callback));
    CleanupModule_Terrain();
    EXPECT_FALSE(GlobalCallbacks::Get().afterCullingOutputReady.Contains(callback));
    EXPECT_EQ(nullptr, GetITerrainManager());
}
} // namespace
