/*
 * Builds detail meshes from small painted terrains and checks their vertices, indices and bounds
 * against values worked out in the tests. A fixture holds the terrain data, a texture and a
 * material; a test gives it prototypes, paints one layer for each and then builds patches by mode
 * and density. Helpers read the finished mesh back as second UVs, objects per cell, raw vertex
 * bytes or indices. Prototypes come before the build, and a mesh lives as long as its fixture. The
 * last test folds whole patches into hashes, so it catches changes that the specific checks let
 * through.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/VertexData/VertexData.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Terrain/Tests/DetailTestSupport.h"

using namespace detailtest;

namespace
{
constexpr float kSide = 64.0f;

// Terrain data of side 64 with a detail grid and the given prototypes.
struct DetailMeshFixture
{
    // The references are bound in the order the members are declared: the scope makes the data,
    // and the data holds the detail database. By default the grid is a single patch of eight by
    // eight cells, each 8 units wide.
    explicit DetailMeshFixture(int resolution = 8, int perPatch = 8)
        : data(scope.MakeData("Meadow")), details(data.GetDetailDatabase()), shaders(scope)
    {
        Heightmap& heightmap = data.GetHeightmap();
        heightmap.SetResolution(33);
        heightmap.SetSize(Vector3f(kSide, 20.0f, kSide));
        details.SetDetailResolution(resolution, perPatch);
        grass = &scope.MakeTexture(4, ColorRGBA32(0, 255, 0, 255));
        material = &MakeDetailMaterial(scope, *shaders.vertexLit, grass);
    }
    Orvik::GameObject* Prefab(int vertices, bool withNormals = false)
    {
        return &MakeDetailPrefab(scope, "Pebble", &MakeDetailMesh(scope, vertices, withNormals), {material});
    }
    void Use(std::initializer_list<DetailPrototype> prototypes)
    {
        dynamic_array<DetailPrototype> list(kMemTempAlloc);
        for (const DetailPrototype& p : prototypes)
            list.push_back(p);
        // Replaces the whole prototype list but leaves the painted layers, which one of the tests
        // uses to leave a layer without its prototype.
        details.SetDetailPrototypes(list);
    }
    Mesh* Build(int x, int y, DetailRenderMode mode, float density)
    {
        // BuildMesh gives null when the patch holds no object of the mode at this density. A mesh
        // that was made is handed to the scope, so tests may build many and delete none.
        Mesh* mesh = details.BuildMesh(x, y, data.GetHeightmap().GetSize(), mode, density);
        if (mesh != nullptr)
            scope.Adopt(mesh);
        return mesh;
    }

    // Declared first and so destroyed last, after the members that refer to objects it made.
    TerrainScope scope;
    TerrainData& data;
    DetailDatabase& details;
    DetailShaders shaders;
    Texture2D* grass = nullptr;
    Material* material = nullptr;
};

// The second UV set holds the spot of each vertex's object on the terrain, from 0 to 1 on both
// axes. Multiplied by kSide it gives the object's x and z.
std::vector<Vector2f> SecondUVs(const Mesh& mesh)
{
    std::vector<Vector2f> uvs(mesh.GetVertexCount());
    mesh.ExtractUvArray(1, reinterpret_cast<float*>(uvs.data()), 2);
    return uvs;
}

// Objects per global detail cell, from each object's second UV (a quad's
// four vertices share it).
std::map<int, int> ObjectsPerCell(const Mesh& mesh, int resolution, int verticesPerObject)
{
    std::map<int, int> cells;
    const std::vector<Vector2f> uvs = SecondUVs(mesh);
    // Looks at the first vertex of each object, so the mesh may hold only objects of the given
    // vertex count. With resolution 8, a UV of (0.4, 0.7) becomes (3.2, 5.6), cell (3, 5) and key
    // 43.
    for (size_t v = 0; v < uvs.size(); v += verticesPerObject)
    {
        const int x = static_cast<int>(uvs[v].x * resolution), y = static_cast<int>(uvs[v].y * resolution);
        ++cells[y * resolution + x];
    }
    return cells;
}

std::vector<uint8_t> VertexBytes(const Mesh& mesh)
{
    // Takes the entire vertex buffer, so a difference in any channel shows in a comparison.
    const VertexData& data = mesh.GetVertexData();
    return std::vector<uint8_t>(data.GetDataPtr(), data.GetDataPtr() + data.GetDataSize());
}

std::vector<uint32_t> Indices(const Mesh& mesh)
{
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    mesh.GetTriangles(indices);
    return std::vector<uint32_t>(indices.begin(), indices.end());
}
} // namespace

TEST(DetailMeshGeneration, TheDitherTableIsTheTransposedBayerMatrixPlusOne)
{
    // The first index is x, so one row of the table holds a column of the matrix: 0, 48, 12, 60,
    // 3, 51, 15, 63, each plus one.
    EXPECT_EQ((std::vector<float>{1, 49, 13, 61, 4, 52, 16, 64}), std::vector<float>(kDitherTable[0], kDitherTable[0] + 8));
    std::set<float> values;
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y)
            values.insert(kDitherTable[x][y]);
    // With 64 different thresholds, cells of equal count gain their next object one after another
    // as the density rises, not in groups.
    EXPECT_EQ(64u, values.size());
    EXPECT_EQ(1.0f, *values.begin());
    EXPECT_EQ(64.0f, *values.rbegin());
    // Transposed: the second entry of the first column is B[0][1] + 1 = 33.
    EXPECT_EQ(33.0f, kDitherTable[1][0]);
}

TEST(DetailMeshGeneration, DensityThinsCellsInTheDitherOrder)
{
    struct Case
    {
        int count;
        float density;
    };
    // A count of 200 stands for a single full cell at (3, 5). The other counts fill every cell of
    // the patch.
    const Case cases[] = {{1, 0.5f}, {1, 1.0f}, {3, 1.0f}, {200, 1.0f}, {1, 0.0f}, {7, 0.25f}};
    for (const Case& c : cases)
    {
        DetailMeshFixture f;
        f.Use({QuadPrototype(f.grass, kDetailGrassMesh)});
        PaintLayer(f.details, 0, [&](int x, int y) { return c.count == 200 ? (x == 3 && y == 5 ? 200 : 0) : c.count; });
        Mesh* mesh = f.Build(0, 0, kDetailGrassMesh, c.density);
        std::map<int, int> expected;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                const int n = c.count == 200 ? (x == 3 && y == 5 ? 200 : 0) : c.count;
                // The threshold adds a fraction between 0.008 and 0.992 before the cut to a whole
                // number. For one object at density 0.5, threshold 33 gives 0.508 + 0.5, so 1,
                // while 32 gives 0.492 + 0.5, so 0. Seven objects at 0.25 make 1.75, which becomes
                // 2 from threshold 17 on and 1 below it.
                const int objects = static_cast<int>((kDitherTable[x][y] - 0.5f) / 64.0f + n * c.density);
                if (n > 0 && objects > 0)
                    expected[y * 8 + x] = objects;
            }
        if (c.count == 1 && c.density == 0.5f)
        {
            // Exactly the cells whose threshold is above 32.5: half of them.
            EXPECT_EQ(32u, expected.size());
            for (const auto& [cell, n] : expected)
                EXPECT_GT(kDitherTable[cell % 8][cell / 8], 32.5f);
        }
        // At full density the fraction stays below one, so no cell gains or loses an object.
        if (c.density == 1.0f)
        {
            for (const auto& [cell, n] : expected)
                EXPECT_EQ(c.count, n);
        }
        // Reached with density 0, where the fraction alone never makes an object. Null is expected
        // then, not an empty mesh.
        if (expected.empty())
        {
            EXPECT_EQ(nullptr, mesh) << c.count << " at " << c.density;
            continue;
        }
        ASSERT_NE(nullptr, mesh);
        EXPECT_EQ(expected, ObjectsPerCell(*mesh, 8, 4)) << c.count << " at " << c.density;
        int vertices = 0, indices = 0;
        // The counting pass and the build must agree exactly. Its last result counts indices,
        // three for each triangle.
        f.details.ComputeVertexAndTriangleCount(f.details.GetPatch(0, 0), kDetailGrassMesh, c.density, &vertices, &indices);
        EXPECT_EQ(static_cast<uint32_t>(vertices), mesh->GetVertexCount());
        EXPECT_EQ(static_cast<uint32_t>(indices), mesh->GetTotalIndexCount());
    }
}

TEST(DetailMeshGeneration, OnlyLayersOfTheRequestedModeAndOfLivePrototypesCount)
{
    // Sixteen cells in patches of eight give two by two patches, so layer 0 fills the left pair,
    // layer 1 the right pair and layer 2 only patch (0, 0).
    DetailMeshFixture f(16, 8);
    f.Use({QuadPrototype(f.grass, kDetailGrassMesh), QuadPrototype(f.grass, kDetailBillboardGrass),
           QuadPrototype(f.grass, kDetailGrassMesh)});
    PaintLayer(f.details, 0, [](int x, int) { return x < 8 ? 2 : 0; });
    PaintLayer(f.details, 1, [](int x, int) { return x >= 8 ? 2 : 0; });
    PaintLayer(f.details, 2, [](int x, int y) { return x < 8 && y < 8 ? 1 : 0; });
    EXPECT_EQ(nullptr, f.Build(1, 0, kDetailGrassMesh, 1.0f)) << "patch (1, 0) has billboard grass only";
    // No prototype uses the vertex-lit mode, so the painted cells of the other modes must not leak
    // into it.
    EXPECT_EQ(nullptr, f.Build(0, 0, kDetailVertexLit, 1.0f));
    ASSERT_NE(nullptr, f.Build(1, 0, kDetailBillboardGrass, 1.0f));
    Mesh* both = f.Build(0, 0, kDetailGrassMesh, 1.0f);
    ASSERT_NE(nullptr, both);
    // Both grass-mesh layers go into one mesh: 64 cells with two objects and 64 with one make 192
    // quads, or 768 vertices.
    EXPECT_EQ((64u * 2 + 64u) * 4, both->GetVertexCount());

    // After the list lost prototype 2 (before validation) its layer gives nothing.
    f.Use({QuadPrototype(f.grass, kDetailGrassMesh), QuadPrototype(f.grass, kDetailBillboardGrass)});
    Mesh* shorter = f.Build(0, 0, kDetailGrassMesh, 1.0f);
    ASSERT_NE(nullptr, shorter);
    // Only layer 0 is left, with 128 quads. The cells of layer 2 are still painted, but their
    // index is past the end of the list and must not be used to read a prototype.
    EXPECT_EQ(64u * 2 * 4, shorter->GetVertexCount());
}

TEST(DetailMeshGeneration, AMeshStopsAtFiftyThousandVerticesAndNeverPastItsCount)
{
    // Both densities overshoot the limit: 64 cells of 255 objects with ten vertices make 163200
    // vertices at 1.0, and still about 60000 at 0.37.
    const float densities[] = {1.0f, 0.37f};
    for (float density : densities)
    {
        DetailMeshFixture f;
        f.Use({MeshPrototype(f.Prefab(10), kDetailVertexLit)});
        PaintLayer(f.details, 0, [](int, int) { return 255; });
        int vertices = 0, indices = 0;
        f.details.ComputeVertexAndTriangleCount(f.details.GetPatch(0, 0), kDetailVertexLit, density, &vertices, &indices);
        EXPECT_EQ(50000, vertices) << density;
        Mesh* mesh = f.Build(0, 0, kDetailVertexLit, density);
        ASSERT_NE(nullptr, mesh);
        EXPECT_LE(mesh->GetVertexCount(), 50000u) << density;
        if (density == 1.0f)
        {
            // Ten divides 50000 evenly, so 5000 whole objects fill the mesh to the last vertex.
            EXPECT_EQ(50000u, mesh->GetVertexCount());
        }
        EXPECT_LE(mesh->GetTotalIndexCount(), static_cast<uint32_t>(indices)) << density;
        // A prefab of ten vertices has eight triangles, thus 24 indices. The equation holds only
        // if objects are added whole, never cut off at the limit.
        EXPECT_EQ(mesh->GetVertexCount() / 10 * 24, mesh->GetTotalIndexCount()) << density;
        const std::vector<uint32_t> all = Indices(*mesh);
        // An index at or above the vertex count would make the draw read past the end of the
        // vertex data.
        EXPECT_LT(*std::max_element(all.begin(), all.end()), mesh->GetVertexCount());
    }
}

TEST(DetailMeshGeneration, RebuildingAPatchGivesTheSameBytes)
{
    DetailMeshFixture f(32, 16);
    f.Use({QuadPrototype(f.grass, kDetailBillboardGrass), MeshPrototype(f.Prefab(6, true), kDetailVertexLit)});
    // The remainder keeps the raw heights from 0 to 32765 while neighbouring samples still differ.
    FillRawHeights(f.data.GetHeightmap(), [](int x, int y) { return (x * 700 + y * 300) % 32766; });
    PaintLayer(f.details, 0, [](int x, int y) { return (x * 3 + y) % 4; });
    PaintLayer(f.details, 1, [](int x, int y) { return (x + y) % 3; });
    for (DetailRenderMode mode : {kDetailBillboardGrass, kDetailVertexLit})
    {
        Mesh* first = f.Build(1, 0, mode, 0.8f);
        // Another patch is built in between, so a result that depended on state left by the
        // previous build would differ in the second mesh.
        f.Build(0, 1, mode, 0.8f);
        Mesh* second = f.Build(1, 0, mode, 0.8f);
        ASSERT_NE(nullptr, first);
        ASSERT_NE(nullptr, second);
        EXPECT_EQ(VertexBytes(*first), VertexBytes(*second)) << mode;
        EXPECT_EQ(Indices(*first), Indices(*second)) << mode;
        // Patches differ from one another.
        EXPECT_NE(VertexBytes(*first), VertexBytes(*f.Build(1, 1, mode, 0.8f))) << mode;
    }
}

TEST(DetailMeshGeneration, BillboardGrassSitsAtItsBaseWithCornersInTheTangentAndGrownBounds)
{
    DetailMeshFixture f;
    DetailPrototype quad = QuadPrototype(f.grass, kDetailBillboardGrass);
    // Equal minimum and maximum take the noise out of the size, so the expected corners are exact:
    // half of width 3 to each side and 2 upwards.
    quad.minHeight = quad.maxHeight = 2.0f;
    quad.minWidth = quad.maxWidth = 3.0f;
    // A prototype of six vertices takes the corner table round again.
    DetailPrototype six = MeshPrototype(f.Prefab(6), kDetailBillboardGrass);
    six.minHeight = six.maxHeight = 2.0f;
    six.minWidth = six.maxWidth = 3.0f;
    f.Use({quad, six});
    FillRawHeights(f.data.GetHeightmap(), [](int x, int) { return x * 1000; });
    // The quads fill the odd columns, 32 objects with 128 vertices. The six-vertex object has cell
    // (2, 2) to itself and comes last, as its layer does.
    PaintLayer(f.details, 0, [](int x, int) { return x % 2; });
    PaintLayer(f.details, 1, [](int x, int y) { return x == 2 && y == 2 ? 1 : 0; });
    Mesh* mesh = f.Build(0, 0, kDetailBillboardGrass, 1.0f);
    ASSERT_NE(nullptr, mesh);
    const uint32_t n = mesh->GetVertexCount();
    std::vector<Vector3f> positions(n);
    std::vector<Vector4f> tangents(n);
    mesh->ExtractVertexArray(positions.data());
    mesh->ExtractTangentArray(tangents.data());
    const std::vector<Vector2f> spots = SecondUVs(*mesh);
    MinMaxAABB base;
    // The corners run from left foot to left top, right top and right foot, as offsets from the
    // base point. The shader can then turn the quad towards the camera.
    const Vector4f corners[4] = {Vector4f(-1.5f, 0, 0, 0), Vector4f(-1.5f, 2, 0, 0), Vector4f(1.5f, 2, 0, 0), Vector4f(1.5f, 0, 0, 0)};
    for (uint32_t v = 0; v < n; ++v)
    {
        // Collects the box of the base points alone, against which the growth of the mesh's bounds
        // is measured below.
        base.Encapsulate(positions[v]);
        // All vertices of a billboard object share its base point, which stands on the
        // interpolated ground. Its extent is found in the tangents alone.
        EXPECT_NEAR(spots[v].x * kSide, positions[v].x, 1e-4f);
        EXPECT_NEAR(spots[v].y * kSide, positions[v].z, 1e-4f);
        EXPECT_NEAR(f.data.GetHeightmap().GetInterpolatedHeight(spots[v].x, spots[v].y), positions[v].y, 1e-4f);
    }
    // The quads' four corners, then the six-vertex object's 0 … 3, 0, 1.
    const uint32_t sixStart = n - 6;
    for (uint32_t v = 0; v < sixStart; ++v)
        EXPECT_EQ(corners[v % 4], tangents[v]) << v;
    for (uint32_t v = 0; v < 6; ++v)
        EXPECT_EQ(corners[v % 4], tangents[sixStart + v]) << v;
    const AABB& bounds = mesh->GetLocalAABB();
    // Positions alone would give a box without the height of the grass, and culling would drop
    // patches too early. The box grows by 2 upwards and sideways but not downwards, since nothing
    // reaches below the base.
    EXPECT_NEAR(base.GetMax().y + 2.0f, bounds.GetMax().y, 1e-4f);
    EXPECT_NEAR(base.GetMin().y, bounds.GetMin().y, 1e-4f);
    EXPECT_NEAR(base.GetMax().x + 2.0f, bounds.GetMax().x, 1e-4f);
    EXPECT_NEAR(base.GetMin().z - 2.0f, bounds.GetMin().z, 1e-4f);
}

TEST(DetailMeshGeneration, NormalsFollowTheModeAndMissingOnesPointUp)
{
    DetailMeshFixture f;
    f.Use({QuadPrototype(f.grass, kDetailVertexLit), MeshPrototype(f.Prefab(5, true), kDetailVertexLit),
           MeshPrototype(f.Prefab(5, true), kDetailGrassMesh)});
    // The slope along x makes the ground normal differ from straight up, so a normal taken from
    // the terrain can be told from the default one.
    FillRawHeights(f.data.GetHeightmap(), [](int x, int) { return x * 900; });
    for (int layer = 0; layer < 3; ++layer)
        PaintLayer(f.details, layer, [layer](int x, int) { return x == layer ? 1 : 0; });
    Mesh* lit = f.Build(0, 0, kDetailVertexLit, 1.0f);
    Mesh* waving = f.Build(0, 0, kDetailGrassMesh, 1.0f);
    ASSERT_NE(nullptr, lit);
    ASSERT_NE(nullptr, waving);
    std::vector<Vector3f> normals(lit->GetVertexCount());
    lit->ExtractNormalArray(normals.data());
    // Each layer fills one column of eight cells. The quads of layer 0 come first with 32
    // vertices, followed by the eight five-vertex meshes with 40.
    ASSERT_EQ(8u * 4 + 8u * 5, normals.size());
    // The quad has no normals: up, which a turn about y keeps.
    for (size_t v = 0; v < 32; ++v)
        EXPECT_NEAR(1.0f, normals[v].y, 1e-5f) << v;
    // The mesh's (1, 0, 0) turned about y: still level and of unit length,
    // not scaled with the object.
    for (size_t v = 32; v < normals.size(); ++v)
    {
        EXPECT_NEAR(0.0f, normals[v].y, 1e-5f);
        EXPECT_NEAR(1.0f, Magnitude(normals[v]), 1e-5f);
    }
    std::vector<Vector3f> terrainNormals(waving->GetVertexCount());
    waving->ExtractNormalArray(terrainNormals.data());
    const std::vector<Vector2f> spots = SecondUVs(*waving);
    for (size_t v = 0; v < spots.size(); ++v)
    {
        // In the waving mode the prefab's own normals give way to the ground normal at the
        // object's spot, so the grass is lit like the terrain under it.
        const Vector3f expected = f.data.GetHeightmap().GetInterpolatedNormal(spots[v].x, spots[v].y);
        EXPECT_NEAR(expected.x, terrainNormals[v].x, 1e-6f);
        EXPECT_LT(terrainNormals[v].y, 0.999f) << "the slope tilts the normal";
    }
}

TEST(DetailMeshGeneration, NoiseAboveOneGrowsObjectsPastTheirMaximumWhileColoursStayClamped)
{
    // One patch of 64 by 64 cells with three quads each has 49152 vertices, just under the limit
    // of 50000, so no object is cut off.
    DetailMeshFixture f(64, 64);
    DetailPrototype quad = QuadPrototype(f.grass, kDetailBillboardGrass);
    quad.minHeight = 1.0f;
    quad.maxHeight = 2.0f;
    // Dry and healthy differ only in red, from 0 to 1, so the red channel shows the noise after
    // clamping. The height shows it unclamped: a noise of 1.2 gives 1 + 1.2 = 2.2 in height, but
    // red stays at 255.
    quad.dryColor = ColorRGBAf(0.0f, 0.5f, 0.0f, 1.0f);
    quad.healthyColor = ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f);
    quad.noiseSpread = 0.45f;
    f.Use({quad});
    // Noise above 0.793 is rare: three objects a cell find some.
    PaintLayer(f.details, 0, [](int, int) { return 3; });
    Mesh* mesh = f.Build(0, 0, kDetailBillboardGrass, 1.0f);
    ASSERT_NE(nullptr, mesh);
    const uint32_t n = mesh->GetVertexCount();
    std::vector<Vector4f> tangents(n);
    std::vector<ColorRGBA32> colors(n);
    mesh->ExtractTangentArray(tangents.data());
    mesh->ExtractColorArray(colors.data());
    int beyond = 0, below = 0;
    for (uint32_t v = 1; v < n; v += 4)
    {
        // Vertex 1 of each quad: its top corner, prototype colour white.
        const float height = tangents[v].y;
        if (height > 2.0f)
        {
            ++beyond;
            EXPECT_EQ(255, colors[v].r) << height;
        }
        // The opposite end: noise below zero shrinks the quad under its minimum height, while red
        // stops at 0 instead of wrapping round.
        if (height < 1.0f)
        {
            ++below;
            EXPECT_EQ(0, colors[v].r) << height;
        }
        // Green is 0.5 in both colours, so the noise must leave it at 128 on every quad.
        EXPECT_EQ(128, colors[v].g);
    }
    // Both ends have to occur, or the checks inside the two branches would pass without having
    // run.
    EXPECT_GT(beyond, 0);
    EXPECT_GT(below, 0);
}

TEST(DetailMeshGeneration, ColoursAreWrittenInTheDevicesByteOrder)
{
    std::vector<std::vector<uint8_t>> raw;
    std::vector<std::vector<ColorRGBA32>> logical;
    // The capability flag is global, so its value is kept and put back after both rounds.
    const bool saved = gGraphicsCaps.needsVertexColorSwizzle;
    for (bool swap : {false, true})
    {
        // Set before the build, because the byte order is chosen when the vertices are written.
        gGraphicsCaps.needsVertexColorSwizzle = swap;
        DetailMeshFixture f;
        DetailPrototype quad = QuadPrototype(f.grass, kDetailGrassMesh);
        quad.dryColor = quad.healthyColor = ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f);
        f.Use({quad});
        PaintLayer(f.details, 0, [](int x, int) { return x == 1 ? 1 : 0; });
        Mesh* mesh = f.Build(0, 0, kDetailGrassMesh, 1.0f);
        ASSERT_NE(nullptr, mesh);
        EXPECT_EQ(swap, mesh->GetColorsInDeviceOrder());
        const VertexData& data = mesh->GetVertexData();
        // Reads the stored bytes straight from the channel, stepping by its stride, because the
        // extract functions would hide the order in which they lie in memory.
        const uint8_t* color = data.GetChannelDataPtr(kShaderChannelColor);
        std::vector<uint8_t> bytes;
        for (uint32_t v = 0; v < mesh->GetVertexCount(); ++v)
            bytes.insert(bytes.end(), color + v * data.GetChannelStride(kShaderChannelColor),
                         color + v * data.GetChannelStride(kShaderChannelColor) + 4);
        raw.push_back(bytes);
        std::vector<ColorRGBA32> colors(mesh->GetVertexCount());
        // The extracted colours are in logical order whatever the storage, so both rounds must
        // give the same ones.
        mesh->ExtractColorArray(colors.data());
        logical.push_back(colors);
    }
    gGraphicsCaps.needsVertexColorSwizzle = saved;
    ASSERT_EQ(raw[0].size(), raw[1].size());
    // The top corner: (255, 128, 0) times white.
    EXPECT_EQ((std::vector<uint8_t>{255, 128, 0, 255}), std::vector<uint8_t>(raw[0].begin() + 4, raw[0].begin() + 8));
    // Red and blue change places, while green and alpha keep theirs.
    EXPECT_EQ((std::vector<uint8_t>{0, 128, 255, 255}), std::vector<uint8_t>(raw[1].begin() + 4, raw[1].begin() + 8));
    // The foot: (160, 160, 160, 0) times the tint.
    EXPECT_EQ((std::vector<uint8_t>{160, 80, 0, 0}), std::vector<uint8_t>(raw[0].begin(), raw[0].begin() + 4));
    EXPECT_EQ(logical[0], logical[1]);
}

// Whole patches, every byte of their vertices (positions, normals, colours,
// UVs, billboard corners), their indices and bounds, against the figures the
// generation gave when these were written: any change in how an object is
// placed, sized, coloured or lit shows here, down to one bit.
TEST(DetailMeshGeneration, PatchesKeepEveryByte)
{
    // Thirty-two cells in patches of eight make four by four patches, with all three modes present
    // and two prototypes sharing the grass-mesh mode.
    DetailMeshFixture f(32, 8);
    f.Use({QuadPrototype(f.grass, kDetailBillboardGrass), QuadPrototype(f.grass, kDetailGrassMesh),
           MeshPrototype(f.Prefab(6, true), kDetailVertexLit), MeshPrototype(f.Prefab(5, true), kDetailGrassMesh)});
    // The product term bends the ground, so heights and normals vary from cell to cell and not
    // just along one slope.
    FillRawHeights(f.data.GetHeightmap(), [](int x, int y) { return (x * 1931 + y * 977 + x * y * 37) % 32766; });
    PaintLayer(f.details, 0, [](int x, int y) { return (x * 3 + y) % 5; });
    PaintLayer(f.details, 1, [](int x, int y) { return 1 + (x + 2 * y) % 7; });
    PaintLayer(f.details, 2, [](int x, int y) { return (x * y) % 4; });
    PaintLayer(f.details, 3, [](int x, int y) { return (x + y) % 3; });
    // The 64-bit FNV-1a hash: the byte is mixed in first and the product taken after it. The
    // running value is passed in, so several buffers can be chained into one figure.
    auto fnv = [](uint64_t hash, const uint8_t* bytes, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ull;
        return hash;
    };
    struct Case
    {
        DetailRenderMode mode;
        int x, y;
        float density;
        uint64_t expected;
    };
    // A corner patch, where the normals read past the grid, and an inner one.
    const Case cases[] = {
        {kDetailBillboardGrass, 0, 0, 1.0f, 15372328348645765287ull}, {kDetailBillboardGrass, 2, 1, 0.7f, 6075442307151922336ull},
        {kDetailGrassMesh, 0, 3, 1.0f, 5604124041107046893ull},       {kDetailGrassMesh, 1, 2, 0.6f, 2161759562771880869ull},
        {kDetailVertexLit, 3, 3, 1.0f, 10111743506836730132ull},      {kDetailVertexLit, 2, 1, 0.8f, 13602914412039655645ull},
    };
    for (const Case& c : cases)
    {
        Mesh* mesh = f.Build(c.x, c.y, c.mode, c.density);
        ASSERT_NE(nullptr, mesh);
        const std::vector<uint8_t> vertices = VertexBytes(*mesh);
        const std::vector<uint32_t> indices = Indices(*mesh);
        // Starts from the standard offset basis. The order of vertices, indices and bounds is part
        // of the figure, so swapping the steps changes each expected value.
        uint64_t hash = fnv(14695981039346656037ull, vertices.data(), vertices.size());
        // The indices are hashed as 32-bit values, whatever width the mesh stores them in.
        hash = fnv(hash, reinterpret_cast<const uint8_t*>(indices.data()), indices.size() * sizeof(uint32_t));
        const AABB bounds = mesh->GetLocalAABB();
        // Six plain floats leave no padding between them, so only the values of the box enter the
        // hash.
        const float box[6] = {bounds.GetCenter().x, bounds.GetCenter().y, bounds.GetCenter().z,
                              bounds.GetExtent().x, bounds.GetExtent().y, bounds.GetExtent().z};
        hash = fnv(hash, reinterpret_cast<const uint8_t*>(box), sizeof(box));
        EXPECT_EQ(c.expected, hash) << c.mode << " patch " << c.x << ", " << c.y << " (" << mesh->GetVertexCount() << " vertices)";
    }
}
