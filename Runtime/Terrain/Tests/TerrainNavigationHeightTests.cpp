// The navigation height query over real terrain data: heights on a terrain
// through the terrain manager, beside and under height meshes, terrains that
// are not in memory, and the query run from worker jobs over a loaded
// terrain (also under ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <vector>

#include "Runtime/AI/Internal/HeightMesh/HeightMeshQuery.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

namespace
{
// A 33 x 33 terrain of 32 x 8 x 32 units at (10, 2, 20): a ramp along x and
// a bump along z.
TerrainData& MakeRampTerrain(TerrainScope& scope)
{
    TerrainData& data = scope.MakeData("Ramp");
    Heightmap& heightmap = data.GetHeightmap();
    heightmap.SetResolution(33);
    heightmap.SetSize(Vector3f(32.0f, 8.0f, 32.0f));
    std::vector<float> values(33 * 33);
    for (int y = 0; y < 33; ++y)
        for (int x = 0; x < 33; ++x)
            values[y * 33 + x] = 0.5f * static_cast<float>(x) / 32.0f + 0.1f * std::sin(static_cast<float>(y) * 0.3f);
    heightmap.SetHeights(0, 0, 33, 33, values.data(), false);
    return data;
}

const Vector3f kTerrainPosition(10.0f, 2.0f, 20.0f);

float TerrainHeightAt(const TerrainData& data, float x, float z)
{
    return kTerrainPosition.y +
           data.GetHeightmap().GetInterpolatedHeight((x - kTerrainPosition.x) / 32.0f, (z - kTerrainPosition.z) / 32.0f);
}

struct HeightJob
{
    const HeightMeshQuery* query;
    const TerrainData* data;
    std::atomic<int> wrong;
};

void SetHeightsInJob(void* userData, unsigned index)
{
    HeightJob& job = *static_cast<HeightJob*>(userData);
    for (int k = 0; k < 64; ++k)
    {
        const float x = 11.0f + static_cast<float>((index * 7 + k) % 30);
        const float z = 21.0f + static_cast<float>((index * 3 + k * 5) % 30);
        Vector3f p(x, 20.0f, z);
        if (!job.query->SetPositionHeight(p) || std::fabs(p.y - TerrainHeightAt(*job.data, x, z)) > 1e-4f)
            ++job.wrong;
    }
}
} // namespace

TEST(TerrainNavigationHeight, PositionsTakeTheTerrainHeightUnlessAHeightMeshIsStrictlyCloser)
{
    TerrainScope scope;
    InitializeModule_Terrain();
    TerrainData& data = MakeRampTerrain(scope);
    NavMeshData::Heightmaps heightmaps(kMemAI);
    heightmaps.resize_initialized(1);
    heightmaps[0].position = kTerrainPosition;
    heightmaps[0].terrainData = PPtr<Object>(&data);
    // A floor at y = 5 over x in [20, 24] (above the ramp there).
    NavMeshData::HeightMeshes meshes(kMemAI);
    meshes.resize_initialized(1);
    HeightMeshData& floor = meshes[0];
    for (const Vector3f& v : {Vector3f(20, 5.0f, 20), Vector3f(20, 5.0f, 52), Vector3f(24, 5.0f, 52), Vector3f(24, 5.0f, 20)})
        floor.m_Vertices.push_back(v);
    for (int index : {0, 1, 2, 0, 2, 3})
        floor.m_Indices.push_back(index);
    floor.m_Bounds = AABB(Vector3f(22, 5.0f, 36), Vector3f(2, 0, 16));

    HeightMeshQuery query;
    query.Init(0.42f, 0.5f);
    query.AddHeightData(1, meshes, heightmaps, "Ramp");
    ASSERT_LT(TerrainHeightAt(data, 22.0f, 30.0f), 4.5f);
    const struct
    {
        const char* what;
        float x, y, z;
        bool onFloor;
    } cases[] = {
        {"on the open terrain", 14.3f, 2.5f, 31.7f, false},
        {"far above the terrain", 35.0f, 80.0f, 40.0f, false},
        {"on the floor above the terrain", 22.0f, 5.0f, 30.0f, true},
        {"under the floor, on the terrain", 22.0f, -1.0f, 30.0f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // y -1: just above the terrain.
        Vector3f p(c.x, c.y >= 0.0f ? c.y : TerrainHeightAt(data, c.x, c.z) + 0.01f, c.z);
        ASSERT_TRUE(query.SetPositionHeight(p));
        if (c.onFloor)
            EXPECT_FLOAT_EQ(p.y, 5.0f);
        else
            EXPECT_NEAR(p.y, TerrainHeightAt(data, c.x, c.z), 1e-4f);
    }
    // Off the terrain and the floor: nothing.
    Vector3f off(5.0f, 3.0f, 30.0f);
    EXPECT_FALSE(query.SetPositionHeight(off));
    EXPECT_EQ(off.y, 3.0f);

    // A terrain that is not in memory gives no height, and nothing loads.
    NavMeshData::Heightmaps missing(kMemAI);
    missing.resize_initialized(1);
    missing[0].position = kTerrainPosition;
    missing[0].terrainData = PPtr<Object>(data.GetInstanceID() + 1000);
    HeightMeshQuery elsewhere;
    elsewhere.Init(0.42f, 0.5f);
    elsewhere.AddHeightData(1, NavMeshData::HeightMeshes(kMemAI), missing);
    ASSERT_TRUE(elsewhere.HasHeightData(1));
    Vector3f p(14.0f, 5.0f, 30.0f);
    EXPECT_FALSE(elsewhere.SetPositionHeight(p));
    float height = 0.0f;
    EXPECT_FALSE(elsewhere.GetTerrainHeight(Vector3f(14.0f, 5.0f, 30.0f), height));
    EXPECT_EQ(height, 5.0f);
    CleanupModule_Terrain();
    // Without the terrain manager, no terrain height at all.
    EXPECT_FALSE(query.GetTerrainHeight(Vector3f(14.0f, 5.0f, 30.0f), height));
}

TEST(TerrainNavigationHeight, WorkerJobsQueryHeightsOverALoadedTerrain)
{
    TerrainScope scope;
    InitializeModule_Terrain();
    TerrainData& data = MakeRampTerrain(scope);
    NavMeshData::Heightmaps heightmaps(kMemAI);
    heightmaps.resize_initialized(1);
    heightmaps[0].position = kTerrainPosition;
    heightmaps[0].terrainData = PPtr<Object>(&data);
    HeightMeshQuery query;
    query.Init(0.42f, 0.5f);
    query.AddHeightData(1, NavMeshData::HeightMeshes(kMemAI), heightmaps);

    const bool ownJobs = !HasJobSystem();
    if (ownJobs)
        CreateJobSystem(3);
    HeightJob job{&query, &data, {0}};
    JobFence fence;
    ScheduleJobForEachInternal(fence, &SetHeightsInJob, &job, 12, nullptr);
    CompleteFenceInternal(fence);
    if (ownJobs)
        DestroyJobSystem();
    EXPECT_EQ(job.wrong.load(), 0);
    CleanupModule_Terrain();
}
