/*
 * Checks the detail renderer by painting grass on a small terrain, calling Render with a camera,
 * and reading back two results: the patch cache, which shows what was built, and the camera's
 * queue of intermediate renderers, which shows what was drawn. A Meadow sets up the data, shaders
 * and camera for each case; its Grass paints the cells, and its Place moves the camera before a
 * Render. The expected windows and vertex counts are worked out by hand from the meadow's fixed
 * sizes, so a change to those sizes changes the numbers in the tests. The last test goes through a
 * Terrain instead, to follow density and paint changes to the cached meshes.
 */
#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/Tests/DetailTestSupport.h"
#include "Runtime/Transform/Transform.h"

using namespace detailtest;

namespace
{
// With 64 cells along a side of 64, one cell is 1 unit wide and one patch 8, which the numbers in
// the tests rely on.
constexpr float kMeadowSide = 64.0f;

// A flat meadow of side 64: 8 × 8 patches of 8 cells, grass in every cell;
// the first camera looks along +z from where it is put.
struct Meadow
{
    // Members are built in declaration order, so scope exists before cameras and shaders take it.
    explicit Meadow(bool detailShaders = true, bool diffuse = true) : cameras(scope), shaders(scope, detailShaders, diffuse)
    {
        data = &scope.MakeData("Meadow");
        Heightmap& heightmap = data->GetHeightmap();
        heightmap.SetResolution(33);
        heightmap.SetSize(Vector3f(kMeadowSide, 10.0f, kMeadowSide));
        // 64 cells a side in patches of 8 gives the 8 × 8 grid, with patch indices 0 … 7.
        details().SetDetailResolution(64, 8);
        grass = &scope.MakeTexture(4, ColorRGBA32(0, 255, 0, 255));
        camera = cameras.first;
        // Far beyond the meadow's diagonal of about 91, so the far plane does not cut off patches
        // that the view distance lets through.
        camera->SetFar(500.0f);
    }
    DetailDatabase& details() { return data->GetDetailDatabase(); }
    // Replaces the prototype list with a single quad and gives every cell the same count. The
    // prototype is set before painting, as layer 0 stands for it.
    void Grass(int mode, int count = 1)
    {
        DetailPrototype quad = QuadPrototype(grass, mode);
        // Equal minimum and maximum leave no random spread in size, so the patch bounds can be
        // predicted.
        quad.minHeight = quad.maxHeight = 2.0f;
        quad.minWidth = quad.maxWidth = 1.0f;
        dynamic_array<DetailPrototype> list(kMemTempAlloc);
        list.push_back(quad);
        details().SetDetailPrototypes(list);
        PaintLayer(details(), 0, [count](int, int) { return count; });
    }
    // Angles are in degrees: yaw 0 looks along +z, 90 along +x and 180 along -z. The position is
    // in world space, not relative to the terrain.
    void Place(const Vector3f& position, float yawDegrees = 0.0f, float pitchDegrees = 0.0f)
    {
        Transform& transform = camera->GetComponent<Transform>();
        transform.SetPosition(position);
        transform.SetRotation(EulerToQuaternion(Vector3f(Deg2Rad(pitchDegrees), Deg2Rad(yawDegrees), 0.0f)));
    }
    // Counts what is in the camera's queue now; a test that renders twice clears the queue in
    // between if it wants the second call alone.
    size_t Queued() { return camera->GetIntermediateRenderers().GetRendererCount(); }
    // The patches held in one mode's cache, drawn or not. Positions come from the entries, and
    // patchY is the index along z.
    std::set<std::pair<int, int>> Cached(const DetailRenderer& renderer, int mode)
    {
        std::set<std::pair<int, int>> out;
        for (const auto& [key, entry] : renderer.GetPatchCache(mode))
            out.insert({entry.patchX, entry.patchY});
        return out;
    }
    // Both ends are included: Window(7, 7, 0, 2) holds the three patches (7, 0), (7, 1) and (7,
    // 2).
    static std::set<std::pair<int, int>> Window(int x0, int x1, int z0, int z1)
    {
        std::set<std::pair<int, int>> out;
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                out.insert({x, z});
        return out;
    }

    // Must stay the first member: cameras and shaders hold on to it, and since members are
    // destroyed in reverse order they are gone before it is.
    TerrainScope scope;
    TerrainCameraScope cameras;
    DetailShaders shaders;
    TerrainData* data = nullptr;
    Texture2D* grass = nullptr;
    Camera* camera = nullptr;
};

// The index must be below the queue's count and the renderer must carry a property block. The
// reference points into that renderer, so use it before the queue is cleared.
const MaterialPropertyBlock& BlockOf(Camera& camera, size_t index)
{
    const SceneNode& node = camera.GetIntermediateRenderers().GetSceneNodes()[index];
    return *node.renderer->GetCustomProperties();
}
} // namespace

TEST(DetailRenderer, TheMaterialsUseTheDetailShadersOrFallBackWithOneError)
{
    struct Case
    {
        bool detailShaders, diffuse;
        int errors;
    };
    for (const Case c : {Case{true, true, 0}, Case{false, true, 1}, Case{false, false, 1}})
    {
        Meadow meadow(c.detailShaders, c.diffuse);
        // Starts after the meadow has made its shaders and before the renderer exists, so what it
        // records comes from constructing the renderer.
        LogRecorder log;
        DetailRenderer renderer(PPtr<TerrainData>(meadow.data), Vector3f(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(c.errors,
                  log.Count("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics "
                            "settings."));
        // The total equals the count of this one message, so three missing shaders give a single
        // error and no other error joins it.
        EXPECT_EQ(static_cast<size_t>(c.errors), log.Errors().size());
        // In the order of the render modes, since the loop uses the mode as the index.
        Shader* expected[3] = {meadow.shaders.billboard, meadow.shaders.vertexLit, meadow.shaders.waving};
        for (int mode = 0; mode < 3; ++mode)
        {
            Material* material = renderer.GetMaterial(mode);
            ASSERT_NE(nullptr, material);
            EXPECT_EQ(DetailDatabase::kHideFlags, material->GetHideFlags());
            if (c.detailShaders)
            {
                EXPECT_EQ(expected[mode], material->GetShader());
                // The test shaders declare a default of 0.5, so 0.375 shows that the material's
                // value was set and not just taken from the shader.
                EXPECT_FLOAT_EQ(0.375f, material->GetFloat(Kromel::FastPropertyName("_Cutoff")));
            }
            else if (c.diffuse)
                EXPECT_EQ(meadow.shaders.diffuse, material->GetShader());
            else
                EXPECT_EQ(0, material->GetShaderInstanceID());
        }
    }
}

TEST(DetailRenderer, AViewDistanceOfZeroDrawsOnlyThePatchWhoseBoundsHoldTheCamera)
{
    Meadow meadow;
    meadow.Grass(kDetailBillboardGrass);
    DetailRenderer renderer(PPtr<TerrainData>(meadow.data), Vector3f(0.0f, 0.0f, 0.0f));
    // Patch (1, 1) covers 8 … 16; its grass bounds reach 2 past its base points.
    meadow.Place(Vector3f(12.0f, 0.5f, 12.0f));
    // The arguments are the camera, the view distance, the layer, the density and whether patches
    // outside the window are collected. Layer 3 is looked for in the queued node below.
    renderer.Render(*meadow.camera, 0.0f, 3, 1.0f, true);
    // 12 / 8 + 0.5 gives patch 2, and the reach at distance 0 is 0 + 1, so patches 1 … 3 are built
    // on both axes. Building is wider than drawing: nine patches are cached and one is queued.
    EXPECT_EQ(Meadow::Window(1, 3, 1, 3), meadow.Cached(renderer, kDetailBillboardGrass)) << "the camera's patch is (2, 2) after + 0.5";
    ASSERT_EQ(1u, meadow.Queued());
    const SceneNode& node = meadow.camera->GetIntermediateRenderers().GetSceneNodes()[0];
    EXPECT_EQ(renderer.GetMaterial(kDetailBillboardGrass), static_cast<Material*>(node.renderer->GetMaterial(0)));
    EXPECT_EQ(3u, node.layer);
    const Vector4f* position = BlockOf(*meadow.camera, 0).FindVector(Kromel::FastPropertyName("_CameraPosition"));
    ASSERT_NE(nullptr, position);
    EXPECT_EQ(12.0f, position->x);
    // The fourth component becomes infinite at a view distance of zero, and the test accepts that
    // as the expected value.
    EXPECT_TRUE(std::isinf(position->w));
    EXPECT_EQ(meadow.details().GetAtlasTexture(), renderer.GetMaterial(0)->GetTexture(Kromel::FastPropertyName("_MainTex")));
}

TEST(DetailRenderer, TheWindowFollowsTheCameraAndIsClampedToTheGrid)
{
    // The window is centred on floor(position / 8 + 0.5) on each axis, extended by the reach both
    // ways and then cut to 0 … 7.
    struct Case
    {
        Vector3f position;
        float distance;
        std::set<std::pair<int, int>> window;
    };
    // P = 8 over 64: one patch is 8 wide; reach = ceil(D / 8) + 1 patches.
    const Case cases[] = {
        {Vector3f(-10.0f, 1.0f, 20.0f), 4.0f, Meadow::Window(0, 1, 1, 5)},
        {Vector3f(30.0f, 1.0f, 30.0f), 12.0f, Meadow::Window(1, 7, 1, 7)},
        {Vector3f(70.0f, 1.0f, -3.0f), 1.0f, Meadow::Window(7, 7, 0, 2)},
    };
    // A new meadow and renderer for each case, so that no patch cached by an earlier case can show
    // up in the window.
    for (const Case& c : cases)
    {
        Meadow meadow;
        meadow.Grass(kDetailGrassMesh);
        DetailRenderer renderer(PPtr<TerrainData>(meadow.data), Vector3f(0.0f, 0.0f, 0.0f));
        meadow.Place(c.position);
        renderer.Render(*meadow.camera, c.distance, 0, 1.0f, true);
        EXPECT_EQ(c.window, meadow.Cached(renderer, kDetailGrassMesh)) << c.position.x << ", " << c.position.z;
    }
}

TEST(DetailRenderer, ATerrainOfSizeZeroOrAHugeDistanceKeepsTheWindowInTheGrid)
{
    Meadow meadow;
    meadow.Grass(kDetailGrassMesh);
    DetailRenderer renderer(PPtr<TerrainData>(meadow.data), Vector3f(0.0f, 0.0f, 0.0f));
    meadow.Place(Vector3f(30.0f, 1.0f, 30.0f));
    // The largest float divided by 8 is still far outside the range of int, where a plain
    // conversion is undefined, so the reach has to be limited before it becomes an index. Infinity
    // below needs the same.
    renderer.Render(*meadow.camera, std::numeric_limits<float>::max(), 0, 1.0f, true);
    EXPECT_EQ(Meadow::Window(0, 7, 0, 7), meadow.Cached(renderer, kDetailGrassMesh));
    renderer.Render(*meadow.camera, std::numeric_limits<float>::infinity(), 0, 1.0f, true);
    EXPECT_EQ(Meadow::Window(0, 7, 0, 7), meadow.Cached(renderer, kDetailGrassMesh));

    // A patch is now 0 wide, so dividing the camera's position by it gives no finite index; cached
    // patches must still lie in the grid.
    meadow.data->GetHeightmap().SetSize(Vector3f(0.0f, 0.0f, 0.0f));
    renderer.ReloadAllDetails();
    renderer.Render(*meadow.camera, 20.0f, 0, 1.0f, true);
    for (const auto& patch : meadow.Cached(renderer, kDetailGrassMesh))
    {
        EXPECT_GE(patch.first, 0);
        EXPECT_LT(patch.first, 8);
    }
}

TEST(DetailRenderer, CollectedPatchesAreFreedWhenTheyLeaveTheWindowAndKeptOtherwise)
{
    for (bool collect : {false, true})
    {
        Meadow meadow;
        meadow.Grass(kDetailGrassMesh);
        DetailRenderer renderer(PPtr<TerrainData>(meadow.data), Vector3f(0.0f, 0.0f, 0.0f));
        meadow.Place(Vector3f(4.0f, 1.0f, 4.0f));
        renderer.Render(*meadow.camera, 4.0f, 0, 1.0f, collect);
        const std::set<std::pair<int, int>> first = meadow.Cached(renderer, kDetailGrassMesh);
        meadow.Place(Vector3f(60.0f, 1.0f, 60.0f), 180.0f);
        // Drops what the first Render queued; otherwise the bounds checked below would include
        // patches near the first corner.
        meadow.camera->ClearIntermediateRenderers();
        renderer.Render(*meadow.camera, 4.0f, 0, 1.0f, collect);
        // Looking back (-z) from the far corner: only patches near the
        // camera are drawn, none of the first window.
        const IntermediateRenderers& queued = meadow.camera->GetIntermediateRenderers();
        EXPECT_GT(queued.GetRendererCount(), 0u) << collect;
        // Patches 0 … 3 of the first window end at x = 32, well short of 40 even with the width of
        // the grass, while patches 6 and 7 start at 48.
        for (size_t i = 0; i < queued.GetRendererCount(); ++i)
            EXPECT_GT(queued.GetBoundingBoxes()[i].GetMax().x, 40.0f) << collect;
        if (!collect)
        {
            // Every patch is built and kept, wherever the camera is.
            EXPECT_EQ(Meadow::Window(0, 7, 0, 7), first);
            EXPECT_EQ(Meadow::Window(0, 7, 0, 7), meadow.Cached(renderer, kDetailGrassMesh));
        }
        else
        {
            // At 4 the centre is patch 1 and the reach 2, so -1 … 3 is cut to 0 … 3. At 60 the
            // centre is 8, so 6 … 10 is cut to 6 … 7, and the first window's patches are gone.
            EXPECT_EQ(Meadow::Window(0, 3, 0, 3), first);
            EXPECT_EQ(Meadow::Window(6, 7, 6, 7), meadow.Cached(renderer, kDetailGrassMesh));
        }
    }
}

TEST(DetailRenderer, OnlyPatchesInReachAndInTheFrustumAreDrawnWithTheWaveProperties)
{
    Meadow meadow;
    meadow.Grass(kDetailGrassMesh);
    meadow.details().SetWavingGrassSpeed(0.5f);
    meadow.details().SetWavingGrassAmount(0.25f);
    // The terrain stands at x = 100, so the test also covers taking the terrain's position off the
    // camera's before choosing patches.
    DetailRenderer renderer(PPtr<TerrainData>(meadow.data), Vector3f(100.0f, 0.0f, 0.0f));
    renderer.SetLightmapIndex(5, 0);
    renderer.SetLightmapST(Vector4f(0.5f, 0.5f, 0.25f, 0.0f), 0);
    // At the terrain's west edge, in the middle, looking east (+x).
    meadow.Place(Vector3f(100.0f, 1.0f, 32.0f), 90.0f);
    renderer.Render(*meadow.camera, 20.0f, 0, 1.0f, false);
    const size_t drawn = meadow.Queued();
    // Ahead within 20: patches x 0 … 2 of the rows 1 … 6 that the cone reaches.
    EXPECT_GT(drawn, 3u);
    // Three columns by six rows make 18 patches; fewer must be drawn because the view cone misses
    // the corners beside the camera.
    EXPECT_LT(drawn, 18u);
    for (size_t i = 0; i < drawn; ++i)
    {
        const SceneNode& node = meadow.camera->GetIntermediateRenderers().GetSceneNodes()[i];
        const AABB bounds = meadow.camera->GetIntermediateRenderers().GetBoundingBoxes()[i];
        EXPECT_GE(bounds.GetMax().x, 100.0f);
        EXPECT_LE(bounds.GetMin().x - 100.0f, 20.0f);
        // The distance from the camera's row to the nearer side of the bounds, not to their
        // centre, must be within the view distance.
        EXPECT_LE(std::fabs(bounds.GetCenter().z - 32.0f) - bounds.GetExtent().z, 20.0f);
        EXPECT_EQ(5, node.renderer->GetLightmapIndexInt(kStaticLightmap));
        // Only the static lightmap was given an index, so the dynamic one must keep -1.
        EXPECT_EQ(-1, node.renderer->GetLightmapIndexInt(kDynamicLightmap));
        EXPECT_EQ(Vector4f(0.5f, 0.5f, 0.25f, 0.0f), node.renderer->GetLightmapST(kStaticLightmap));
        EXPECT_EQ(kShadowCastingOff, node.renderer->GetShadowCastingMode());
        const MaterialPropertyBlock& block = BlockOf(*meadow.camera, i);
        const Vector4f* wave = block.FindVector(Kromel::FastPropertyName("_WaveAndDistance"));
        ASSERT_NE(nullptr, wave);
        EXPECT_FLOAT_EQ(0.2f, wave->y);
        EXPECT_FLOAT_EQ(1.5f, wave->z);
        // The view distance squared, 20 × 20, which _maxDistanceSqr repeats as a single float.
        EXPECT_FLOAT_EQ(400.0f, wave->w);
        EXPECT_FLOAT_EQ(400.0f, *block.FindFloat(Kromel::FastPropertyName("_maxDistanceSqr")));
        const Vector4f* right = block.FindVector(Kromel::FastPropertyName("_CameraRight"));
        const Vector4f* up = block.FindVector(Kromel::FastPropertyName("_CameraUp"));
        ASSERT_NE(nullptr, right);
        ASSERT_NE(nullptr, up);
        // Looking along +x: up is world up, right is the cross of back and up.
        EXPECT_NEAR(1.0f, up->y, 1e-5f);
        EXPECT_NEAR(0.0f, right->x, 1e-5f);
        EXPECT_NEAR(1.0f, std::fabs(right->z), 1e-5f);
    }
}

TEST(DetailRenderer, WithoutSupportForTheBillboardShaderBillboardGrassIsNeitherBuiltNorDrawn)
{
    // Starts without detail shaders, so that the ones registered below are the only ones under
    // those names.
    Meadow meadow(false, true);
    LogRecorder quiet;
    // Make first gives the shader a working script; this one replaces it with a pass that does not
    // parse, while the name stays registered. The shader can be found but is not supported.
    meadow.shaders.Make("Hidden/TerrainEngine/Details/BillboardWavingDoublePass")
        .SetScript("Shader \"Hidden/TerrainEngine/Details/BillboardWavingDoublePass\" { SubShader { Pass { not a pass } } }");
    meadow.shaders.Make("Hidden/TerrainEngine/Details/Vertexlit");
    meadow.shaders.Make("Hidden/TerrainEngine/Details/WavingDoublePass");
    meadow.Grass(kDetailBillboardGrass);
    DetailRenderer renderer(PPtr<TerrainData>(meadow.data), Vector3f(0.0f, 0.0f, 0.0f));
    ASSERT_FALSE(renderer.GetMaterial(kDetailBillboardGrass)->GetShader() != nullptr &&
                 renderer.GetMaterial(kDetailBillboardGrass)->GetShader()->IsSupported());
    // Inside the meadow and looking along +z over painted grass, so an empty queue cannot come
    // from the view.
    meadow.Place(Vector3f(32.0f, 1.0f, 2.0f));
    renderer.Render(*meadow.camera, 30.0f, 0, 1.0f, true);
    // An empty cache shows that the mode is skipped before its meshes are built, not just before
    // they are queued.
    EXPECT_TRUE(renderer.GetPatchCache(kDetailBillboardGrass).empty());
    EXPECT_EQ(0u, meadow.Queued());
}

TEST(DetailRenderer, TheWaveTimeGrowsWithDeltaTimeAndStrength)
{
    Meadow meadow;
    meadow.Grass(kDetailGrassMesh);
    meadow.details().SetWavingGrassStrength(2.0f);
    DetailRenderer renderer(PPtr<TerrainData>(meadow.data), Vector3f(0.0f, 0.0f, 0.0f));
    GetTimeManager().SetDeltaTimeHack(0.5f);
    renderer.Render(*meadow.camera, 10.0f, 0, 1.0f, true);
    // Each Render adds delta time × strength × 0.05: 0.5 × 2 × 0.05 = 0.05 here, then 0.25 × 2 ×
    // 0.05 = 0.025 for each of the next two calls.
    EXPECT_FLOAT_EQ(0.05f, renderer.GetWaveTime());
    GetTimeManager().SetDeltaTimeHack(0.25f);
    renderer.Render(*meadow.camera, 10.0f, 0, 1.0f, true);
    EXPECT_FLOAT_EQ(0.075f, renderer.GetWaveTime());
    EXPECT_EQ(2, renderer.GetRenderCount());
    // A grid of no patches still moves the waves.
    meadow.details().SetDetailResolution(0, 8);
    renderer.Render(*meadow.camera, 10.0f, 0, 1.0f, true);
    EXPECT_FLOAT_EQ(0.1f, renderer.GetWaveTime());
}

TEST(DetailRenderer, TheTerrainRebuildsItsDetailsWhenTheDensityOrThePaintChanges)
{
    Meadow meadow;
    meadow.Grass(kDetailGrassMesh, 4);
    Orvik::GameObject& go = meadow.scope.MakeUser("Field", true, true);
    Terrain& terrain = TerrainOf(go);
    terrain.SetTerrainData(PPtr<TerrainData>(meadow.data));
    meadow.data->AddUser(&go);
    // The test's component calls only record: the terrain hears the change here.
    TerrainChangedHook() = [&terrain](int flags) { terrain.OnTerrainChanged(flags); };
    terrain.SetDetailObjectDensity(1.0f);
    Terrain::Renderers* record = terrain.GetRenderer();
    ASSERT_NE(nullptr, record);
    meadow.Place(Vector3f(4.0f, 1.0f, 4.0f));
    // Zero stands both for a patch that is not cached and for one without a mesh. The key is 8 × y
    // + x because the grid is 8 patches wide.
    auto verticesOf = [&](int x, int y)
    {
        const DetailRenderer::PatchCache& cache = record->details->GetPatchCache(kDetailGrassMesh);
        auto it = cache.find(static_cast<UInt32>(8 * y + x));
        return it != cache.end() && it->second.mesh != nullptr ? it->second.mesh->GetVertexCount() : 0u;
    };
    record->details->Render(*meadow.camera, 4.0f, 0, 1.0f, true);
    // 64 cells × 4 quads × 4 vertices = 1024 at full density.
    EXPECT_EQ(64u * 4 * 4, verticesOf(0, 0));

    // A lower density alone keeps the cached meshes; through the terrain every patch is rebuilt.
    record->details->Render(*meadow.camera, 4.0f, 0, 0.5f, true);
    EXPECT_EQ(64u * 4 * 4, verticesOf(0, 0));
    terrain.SetDetailObjectDensity(0.5f);
    record->details->Render(*meadow.camera, 4.0f, 0, 0.5f, true);
    // Half the density leaves 2 of the 4 quads in each cell, so 512 vertices.
    EXPECT_EQ(64u * 2 * 4, verticesOf(0, 0));

    // Painting one patch rebuilds that patch only.
    const Mesh* untouched = record->details->GetPatchCache(kDetailGrassMesh).at(1).mesh;
    const std::vector<int> ones(8 * 8, 1);
    // Cells 0 … 7 on both axes are exactly patch (0, 0).
    meadow.details().SetLayer(0, 0, 8, 8, 0, ones.data());
    EXPECT_EQ(0u, verticesOf(0, 0)) << "dropped on the change";
    EXPECT_EQ(untouched, record->details->GetPatchCache(kDetailGrassMesh).at(1).mesh);
    record->details->Render(*meadow.camera, 4.0f, 0, 0.5f, true);
    // One quad per cell at density 0.5 gives 32 quads over the 64 cells, so 128 vertices.
    EXPECT_EQ(32u * 4, verticesOf(0, 0));
    // The hook outlives the test and refers to this terrain, so it is cleared before the terrain
    // is destroyed with the meadow.
    TerrainChangedHook() = nullptr;
}
