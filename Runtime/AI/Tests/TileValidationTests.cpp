// A tile from an asset or a bundle is checked in full before the mesh links
// or reads anything: one valid tile with every section, and single
// corruptions of it, each refused with failure and invalid-parameter while
// the mesh stays empty.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "Runtime/AI/Internal/NavMesh/NavMeshTileFormat.h"
#include "Runtime/AI/Tests/NavigationTestSupport.h"

namespace
{
// A blob taken apart: its header and each section's bytes.
struct TileParts
{
    // The header's counts and the sections' lengths are independent once the blob is apart. A test
    // can change one without the other, and nothing here brings them back into step.
    dtTileHeader header;
    std::vector<uint8_t> vertices, polygons, detailMeshes, detailVertices, detailTriangles, bvNodes;

    explicit TileParts(const std::vector<uint8_t>& blob)
    {
        // The counts are used as they stand to cut the sections, so the blob must be well formed;
        // corruptions are made afterwards, on the parts.
        std::memcpy(&header, blob.data(), sizeof(header));
        size_t at = sizeof(header);
        // Cuts the next bytes off the blob and moves on, so the order of the calls below is the
        // order of the sections in the blob.
        auto take = [&](std::vector<uint8_t>& section, size_t bytes)
        {
            section.assign(blob.begin() + at, blob.begin() + at + bytes);
            at += bytes;
        };
        // The factors are the bytes of one entry: three floats make 12, and a detail triangle's
        // four 16-bit values make 8. Four polygons of 32 bytes, for example, take 128.
        take(vertices, 12 * header.vertexCount);
        take(polygons, 32 * header.polygonCount);
        take(detailMeshes, 12 * header.detailMeshCount);
        take(detailVertices, 12 * header.detailVertexCount);
        take(detailTriangles, 8 * header.detailTriangleCount);
        take(bvNodes, 16 * header.bvNodeCount);
    }

    std::vector<uint8_t> Join() const
    {
        // Writes the header as it is and the sections in the order they were cut, so unchanged
        // parts give back the same tile and a corrupted count reaches the mesh unrepaired.
        std::vector<uint8_t> blob(sizeof(header));
        std::memcpy(blob.data(), &header, sizeof(header));
        for (const std::vector<uint8_t>* section : {&vertices, &polygons, &detailMeshes, &detailVertices, &detailTriangles, &bvNodes})
            blob.insert(blob.end(), section->begin(), section->end());
        return blob;
    }

    // These accessors point straight into the section's bytes without a range check. A resize of
    // that section invalidates what they returned.
    dtPoly& Poly(int i) { return reinterpret_cast<dtPoly*>(polygons.data())[i]; }
    dtDetailMesh& Detail(int i) { return reinterpret_cast<dtDetailMesh*>(detailMeshes.data())[i]; }
    uint16_t* Triangle(int i) { return reinterpret_cast<uint16_t*>(detailTriangles.data()) + 4 * i; }
    dtTileBVNode& Node(int i) { return reinterpret_cast<dtTileBVNode*>(bvNodes.data())[i]; }
    float* Vertex(int i) { return reinterpret_cast<float*>(vertices.data()) + 3 * i; }
    float* DetailVertex(int i) { return reinterpret_cast<float*>(detailVertices.data()) + 3 * i; }
};

// Two by two quads with detail vertices and a BV tree: every section there.
std::vector<uint8_t> ValidTile()
{
    // The refusal cases index into detail vertices and BV nodes, so these sections must not be
    // empty.
    NavMeshFixtureTile tile = MakeGridTile(0, 0, 8, 2);
    tile.detailVertices = true;
    tile.slopeZ = 0.1f;
    tile.bvTree = true;
    return WriteNavMeshTile(tile, NavMeshFixtureParams());
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();
} // namespace

TEST(NavMeshTileCheck, EverySingleCorruptionOfAValidTileIsRefused)
{
    // Several values sit right at a limit: 2 and 7 vertices enclose the accepted 3 to 6, and 2^24
    // + 1 is the first whole number a float can't hold. With a quantization factor of 20000, any
    // extent over about 3.28 exceeds 65535. The most negative escape has its own case because
    // negating it overflows 32 bits.
    const struct
    {
        const char* what;
        std::function<void(TileParts&)> corrupt;
    } cases[] = {
        {"two vertices", [](TileParts& t) { t.Poly(0).vertexCount = 2; }},
        {"seven vertices", [](TileParts& t) { t.Poly(1).vertexCount = 7; }},
        {"area 32", [](TileParts& t) { t.Poly(2).area = 32; }},
        {"a vertex index past the vertices", [](TileParts& t) { t.Poly(0).vertices[3] = static_cast<uint16_t>(t.header.vertexCount); }},
        {"a neighbour past the polygons", [](TileParts& t) { t.Poly(0).neighbours[2] = static_cast<uint16_t>(t.header.polygonCount + 1); }},
        {"a border side 8", [](TileParts& t) { t.Poly(0).neighbours[0] = kNavMeshExternalEdge | 8; }},
        {"a border word with high bits", [](TileParts& t) { t.Poly(0).neighbours[0] = kNavMeshExternalEdge | 0x100; }},
        {"detail vertices past the array", [](TileParts& t) { t.Detail(3).vertexCount += 1; }},
        {"detail triangles past the array", [](TileParts& t) { t.Detail(3).firstTriangle += 1; }},
        {"a detail index past the polygon's points",
         [](TileParts& t) { t.Triangle(0)[1] = static_cast<uint16_t>(4 + t.Detail(0).vertexCount); }},
        {"a BV leaf past the polygons", [](TileParts& t) { t.Node(1).index = t.header.polygonCount; }},
        {"a BV escape past the nodes", [](TileParts& t) { t.Node(0).index = -(t.header.bvNodeCount + 1); }},
        {"the most negative BV escape", [](TileParts& t) { t.Node(0).index = std::numeric_limits<int32_t>::min(); }},
        {"NaN bounds", [](TileParts& t) { t.header.boundsMin[1] = kNaN; }},
        {"a maximum below the minimum", [](TileParts& t) { t.header.boundsMax[0] = t.header.boundsMin[0] - 1.0f; }},
        {"an infinite quantization factor", [](TileParts& t) { t.header.quantizationFactor = kInfinity; }},
        {"quantized bounds over 16 bits", [](TileParts& t) { t.header.quantizationFactor = 20000.0f; }},
        {"a cell beyond 2^24", [](TileParts& t) { t.header.cellX = (1 << 24) + 1; }},
        {"a NaN vertex", [](TileParts& t) { t.Vertex(4)[2] = kNaN; }},
        {"an infinite detail vertex", [](TileParts& t) { t.DetailVertex(0)[1] = -kInfinity; }},
        {"one detail mesh fewer than polygons",
         [](TileParts& t)
         {
             // The sizes still agree: the detail mesh's 12 bytes become a detail vertex.
             t.detailMeshes.resize(t.detailMeshes.size() - 12);
             // Twelve zero bytes are the vertex (0, 0, 0), which is finite, so the check for NaN
             // and infinity can't be what refuses this tile.
             t.detailVertices.insert(t.detailVertices.end(), 12, 0);
             // Both counts follow the moved bytes. The total size still matches, and what is left
             // wrong is the number of detail meshes against the number of polygons.
             t.header.detailMeshCount -= 1;
             t.header.detailVertexCount += 1;
         }},
    };
    {
        // The untouched tile must be accepted first; otherwise the refusals below could come from
        // the fixture and prove nothing.
        TestNavMesh mesh;
        EXPECT_EQ(mesh.Add(ValidTile()), kNavSuccess);
    }
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Taken apart anew for each case, so that corruptions don't add up.
        TileParts parts(ValidTile());
        c.corrupt(parts);
        TestNavMesh mesh;
        EXPECT_EQ(mesh.Add(parts.Join()), kNavFailure | kNavInvalidParam);
        EXPECT_EQ(mesh->getTileCount(), 0);
    }
}

TEST(NavMeshTileCheck, EntriesPastAPolygonsVertexCountAreNotRead)
{
    TileParts parts(ValidTile());
    for (int i = 0; i < parts.header.polygonCount; ++i)
    {
        // The polygons are quads and use entries 0 to 3, so entry 5 is unused. In a used entry
        // 0xFFFF would be an index far past the vertices, so acceptance shows that the check stops
        // at the polygon's vertex count.
        parts.Poly(i).vertices[5] = 0xFFFF;
        parts.Poly(i).neighbours[5] = 0xFFFF;
    }
    TestNavMesh mesh;
    EXPECT_EQ(mesh.Add(parts.Join()), kNavSuccess);
}

TEST(NavMeshTileCheck, ANegativeCountThatBalancesTheSizeIsRefused)
{
    // Eight vertices fewer than none balance three polygons more: the 32-bit
    // sum of the counts matches the blob.
    TileParts parts(ValidTile());
    parts.vertices.clear();
    // In bytes: -8 * 12 is -96 and 3 * 32 is +96, so the sum equals what the blob holds now that
    // its vertices are cleared. A comparison of totals alone would let this header through.
    parts.header.vertexCount = -8;
    parts.header.polygonCount += 3;
    const std::vector<uint8_t> blob = parts.Join();
    // The size function has to report the negative count itself, with -1, instead of returning the
    // balanced sum.
    ASSERT_EQ(NavMeshTileDataSize(parts.header), -1);
    TestNavMesh mesh;
    EXPECT_EQ(mesh.Add(blob), kNavFailure | kNavInvalidParam);

    // And a blob shorter than a header is refused before its magic is read.
    const std::vector<uint8_t> stub(blob.begin(), blob.begin() + 40);
    EXPECT_EQ(mesh.Add(stub), kNavFailure | kNavInvalidParam);
    EXPECT_EQ(mesh->getTileCount(), 0);
}
