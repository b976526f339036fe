// The editing interface: vertex limits and resizing, channel setters and
// their refusals, raw streams, indices and submeshes with the index-setting
// flags, triangle lists of every topology, counts, copy-on-write, normals.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/Tests/MeshEditingTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
using namespace meshbits;

// Places the vertices at x = 0, 1, ..., count - 1 with one shared y, so a test can work out the
// bounds by hand and tell each vertex by its x. Line(3, 5) gives (0, 5, 0), (1, 5, 0) and (2, 5,
// 0), with bounds centred at (1, 5, 0) and extents (1, 0, 0).
std::vector<Vector3f> Line(size_t count, float y = 0.0f)
{
    std::vector<Vector3f> positions(count);
    for (size_t i = 0; i < count; ++i)
        positions[i] = Vector3f(float(i), y, 0.0f);
    return positions;
}

// Checks both sides of the limit on one mesh. The refused second call must leave the 65535
// vertices of the first in place, so a refusal that had already resized or cleared the mesh would
// fail the last count.
TEST_F(MeshEditingTest, VertexCountLimitIs65535WhileTheMessageSays65000)
{
    Mesh& mesh = Make();
    LogCapture log;
    const std::vector<Vector3f> most = Line(65535);
    mesh.SetVertices(most.data(), most.size());
    EXPECT_EQ(65535u, mesh.GetVertexCount());
    EXPECT_TRUE(log.Errors().empty());
    const std::vector<Vector3f> tooMany = Line(65536);
    mesh.SetVertices(tooMany.data(), tooMany.size());
    EXPECT_EQ(65535u, mesh.GetVertexCount());
    EXPECT_EQ((std::vector<std::string>{"Mesh.vertices is too large. A mesh may not have more than 65000 vertices."}), log.Errors());
}

// Walks one mesh through the outcomes of a second SetVertices: refusal, same count, and a smaller
// count. The steps build on each other: index 3 blocks the shrink at first, and the shrink
// succeeds once SetIndices has replaced that index.
TEST_F(MeshEditingTest, ShrinkingGrowingAndReassigningVertices)
{
    Mesh& mesh = Make();
    User(mesh);
    BuildMesh(mesh, Line(4), {0, 1, 3});
    LogCapture log;
    // Below an index in use: refused.
    const std::vector<Vector3f> three = Line(3, 5.0f);
    mesh.SetVertices(three.data(), three.size());
    EXPECT_EQ(4u, mesh.GetVertexCount());
    EXPECT_EQ(
        1,
        log.Count("Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the triangles array."));
    // The same count with new positions keeps the old bounds.
    const AABB before = mesh.GetLocalAABB();
    // These positions lie at y = 10, outside the box built from y = 0, so the unchanged bounds
    // show that an equal count skips the recomputation. Callers that move vertices this way get a
    // modified message but no bounds message.
    const std::vector<Vector3f> moved = Line(4, 10.0f);
    MeshMessages().clear();
    mesh.SetVertices(moved.data(), moved.size());
    EXPECT_EQ(before, mesh.GetLocalAABB());
    EXPECT_EQ(Vector3f(2, 10, 0), ReadPositions(mesh)[2]);
    EXPECT_EQ((std::vector<std::string>{"u modified Edited"}), MeshMessages());
    // Shrinking above every index in use works and recomputes the bounds.
    const std::vector<uint32_t> first = {0, 1, 2};
    ASSERT_TRUE(mesh.SetIndices(first.data(), 3, 0, kPrimitiveTriangles));
    // SetIndices sends messages of its own, so they are cleared here to leave just those of the
    // shrinking SetVertices.
    MeshMessages().clear();
    mesh.SetVertices(three.data(), three.size());
    EXPECT_EQ(3u, mesh.GetVertexCount());
    // The three vertices span x = 0 to 2 at y = 5, hence centre (1, 5, 0) and extents (1, 0, 0).
    EXPECT_EQ(AABB(Vector3f(1, 5, 0), Vector3f(1, 0, 0)), mesh.GetLocalAABB());
    // The order matters to this comparison: SetVertices reports modified first and bounds second,
    // while SetIndices reports them the other way round.
    EXPECT_EQ((std::vector<std::string>{"u modified Edited", "u bounds Edited"}), MeshMessages());
}

// Fills two vertices with values that differ from every default, then grows the mesh to four.
// Vertex 1 must keep its values, and vertices 2 and 3 must get the fill values, which depend on
// the channel: 255 in each colour byte, zero in normals and texture coordinates.
TEST_F(MeshEditingTest, GrowthGivesWhiteColoursAndZeroNormalsAndUVs)
{
    Mesh& mesh = Make();
    const std::vector<Vector3f> two = Line(2);
    mesh.SetVertices(two.data(), two.size());
    const std::vector<Vector3f> normals = {Vector3f(0, 1, 0), Vector3f(0, 1, 0)};
    const std::vector<Vector2f> uvs = {Vector2f(0.5f, 0.5f), Vector2f(1, 1)};
    const std::vector<ColorRGBA32> colors = {ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8)};
    mesh.SetNormals(normals.data(), 2);
    mesh.SetUv(0, uvs.data(), 2);
    mesh.SetColors(colors.data(), 2);
    const std::vector<Vector3f> four = Line(4);
    mesh.SetVertices(four.data(), four.size());
    ASSERT_EQ(4u, mesh.GetVertexCount());
    std::vector<ColorRGBA32> outColors(4);
    mesh.ExtractColorArray(outColors.data());
    // Two floats for each of the four vertices, so vertex v starts at outUv[v * 2].
    std::vector<float> outUv(8);
    mesh.ExtractUvArray(0, outUv.data(), 2);
    const std::vector<Vector3f> outNormals = ReadNormals(mesh);
    EXPECT_EQ(ColorRGBA32(5, 6, 7, 8), outColors[1]);
    EXPECT_EQ(Vector3f(0, 1, 0), outNormals[1]);
    for (int v = 2; v < 4; ++v)
    {
        EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), outColors[v]);
        EXPECT_EQ(Vector3f::zero, outNormals[v]);
        EXPECT_EQ(0.0f, outUv[v * 2]);
        EXPECT_EQ(0.0f, outUv[v * 2 + 1]);
    }
}

// Runs every setter with two elements against three vertices. A refusal must report one error, add
// no channel and leave the existing normals as they were. The later steps cover the inputs that
// are ignored without a message and the null array that removes a channel.
TEST_F(MeshEditingTest, ChannelSettersRefuseWrongLengthsByName)
{
    Mesh& mesh = Make();
    const std::vector<Vector3f> three = Line(3);
    mesh.SetVertices(three.data(), three.size());
    const std::vector<Vector3f> normals(3, Vector3f(0, 0, 1));
    mesh.SetNormals(normals.data(), 3);
    const std::vector<Vector3f> two(2, Vector3f(1, 0, 0));
    const std::vector<Vector4f> tangents(2, Vector4f(1, 0, 0, 1));
    const std::vector<Vector2f> uvs(2, Vector2f(1, 1));
    const std::vector<ColorRGBA32> colors(2, ColorRGBA32(1, 1, 1, 1));
    struct Case
    {
        std::function<void()> call;
        const char* name;
    };
    // The name in the message is not simply the set number: set 1 is reported as uv2, while sets
    // 0, 2 and 3 are all reported as uv.
    const Case cases[] = {
        {[&] { mesh.SetNormals(two.data(), 2); }, "normals"},  {[&] { mesh.SetTangents(tangents.data(), 2); }, "tangents"},
        {[&] { mesh.SetColors(colors.data(), 2); }, "colors"}, {[&] { mesh.SetUv(0, uvs.data(), 2); }, "uv"},
        {[&] { mesh.SetUv(1, uvs.data(), 2); }, "uv2"},        {[&] { mesh.SetUv(2, uvs.data(), 2); }, "uv"},
        {[&] { mesh.SetUv(3, uvs.data(), 2); }, "uv"},
    };
    for (const Case& c : cases)
    {
        // A capture for each case, so the comparison proves that the call logged exactly this one
        // error and nothing left over from the case before.
        LogCapture log;
        c.call();
        EXPECT_EQ((std::vector<std::string>{std::string("Mesh.") + c.name +
                                            " is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array."}),
                  log.Errors());
    }
    EXPECT_EQ(kPosition | kNormal, mesh.GetAvailableChannels());
    // The normals were (0, 0, 1) and the refused array held (1, 0, 0), so a partial copy would
    // show here.
    EXPECT_EQ(normals, ReadNormals(mesh));

    // Dimension 5 or set 4: nothing at all, silently.
    LogCapture log;
    // Fifteen floats are three vertices of five components, which also covers the smaller
    // dimensions used below.
    const std::vector<float> five(15, 1.0f);
    mesh.SetUv(0, five.data(), 5, 3);
    mesh.SetUv(4, five.data(), 2, 3);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(kPosition | kNormal, mesh.GetAvailableChannels());

    // A null array removes the channel.
    mesh.SetNormals(nullptr, 0);
    EXPECT_EQ(kPosition, mesh.GetAvailableChannels());
    mesh.SetUv(2, five.data(), 3, 3);
    EXPECT_EQ(3, mesh.GetVertexData().GetChannel(kShaderChannelTexCoord2).dimension);
    // The null pointer alone decides on removal here: the count of 3 matches the mesh, and the
    // dimension of 2 differs from the stored 3.
    mesh.SetUv(2, nullptr, 2, 3);
    EXPECT_EQ(kPosition, mesh.GetAvailableChannels());
}

// Follows one vertex colour through both colour forms. The byte form is stored in the order the
// device wants and turned back on extraction, and the flag on the mesh records which order is
// stored. The float form replaces the channel's format and must clear that flag, or extraction
// would swap components that were never swapped.
TEST_F(MeshEditingTest, ColoursFollowTheDeviceOrderAndFloatColoursClearIt)
{
    KeepGraphicsCaps keep;
    Mesh& mesh = Make();
    const std::vector<Vector3f> one = Line(1);
    mesh.SetVertices(one.data(), 1);
    // Has to be set before SetColors, which picks the stored order as it writes.
    gGraphicsCaps.needsVertexColorSwizzle = true;
    const ColorRGBA32 color(10, 20, 30, 40);
    mesh.SetColors(&color, 1);
    EXPECT_TRUE(mesh.GetColorsInDeviceOrder());
    uint8_t stored[4];
    std::memcpy(stored, mesh.GetVertexData().GetChannelDataPtr(kShaderChannelColor), 4);
    // Red and blue change places while green and alpha stay: 10, 20, 30, 40 is stored as 30, 20,
    // 10, 40.
    EXPECT_EQ((std::vector<uint8_t>{30, 20, 10, 40}), std::vector<uint8_t>(stored, stored + 4));
    ColorRGBA32 back;
    mesh.ExtractColorArray(&back);
    EXPECT_EQ(color, back);
    // Each component is an exact binary fraction, so the comparison after the round trip can be
    // exact.
    const ColorRGBAf floatColor(0.25f, 0.5f, 0.75f, 1.0f);
    mesh.SetColors(&floatColor, 1);
    EXPECT_FALSE(mesh.GetColorsInDeviceOrder());
    EXPECT_EQ(kFormatFloat32, mesh.GetVertexData().GetChannel(kShaderChannelColor).format);
    ColorRGBAf floatBack;
    mesh.ExtractColorArray(&floatBack);
    EXPECT_EQ(floatColor, floatBack);
}

// The element size is in bytes, while count and offset are in vertices. The stream here holds
// position alone, so its elements are 12 bytes. Each refusal must leave the stream unchanged, and
// the following write ends exactly at the last vertex to show that the range check is not one too
// strict.
TEST_F(MeshEditingTest, RawStreamsAreCheckedBeforeTheyAreCopied)
{
    Mesh& mesh = Make();
    const std::vector<Vector3f> four = Line(4);
    mesh.SetVertices(four.data(), four.size());
    const Vector3f replacement[2] = {Vector3f(7, 7, 7), Vector3f(8, 8, 8)};
    struct Case
    {
        size_t elementSize, count, offset;
        int stream;
        const char* message;
    };
    // With four vertices, offset 5 is refused even though the count is 0, so the offset is checked
    // by itself. Offset 3 with count 2 would end at 5, one past the last vertex, and is refused
    // for its count.
    const Case refused[] = {
        {12, 1, 0, 4, "Invalid stream index in SetVertexData"},
        {16, 1, 0, 0, "Array in SetVertexData() has wrong element size. Got 16 but expected 12."},
        {12, 0, 5, 0, "Invalid destOffset in SetVertexDataRange()"},
        {12, 2, 3, 0, "Invalid count in SetVertexDataRange()"},
    };
    for (const Case& c : refused)
    {
        LogCapture log;
        EXPECT_FALSE(mesh.SetVertexData(replacement, c.elementSize, c.count, c.offset, c.stream));
        EXPECT_EQ((std::vector<std::string>{c.message}), log.Errors());
    }
    EXPECT_EQ(four, ReadPositions(mesh));
    // Offset 2 plus count 2 is 4, the vertex count, so vertices 2 and 3 are replaced and 0 and 1
    // stay.
    EXPECT_TRUE(mesh.SetVertexData(replacement, 12, 2, 2, 0));
    std::vector<Vector3f> all(4);
    EXPECT_TRUE(mesh.GetVertexData(all.data(), 12, 4, 0));
    EXPECT_EQ((std::vector<Vector3f>{four[0], four[1], replacement[0], replacement[1]}), all);
    LogCapture log;
    // Reading has no partial form: the count must equal the vertex count, so 3 is refused although
    // the stream holds more than that. The next two calls fail on the element size and on the
    // stream index.
    EXPECT_FALSE(mesh.GetVertexData(all.data(), 12, 3, 0));
    EXPECT_FALSE(mesh.GetVertexData(all.data(), 8, 4, 0));
    EXPECT_FALSE(mesh.GetVertexData(all.data(), 12, 4, 4));
    EXPECT_EQ(3u, log.Errors().size());
    EXPECT_EQ(1, log.Count("Array in GetVertexData() has wrong size. Got 3 but expected 4."));
    EXPECT_EQ(1, log.Count("Array in GetVertexData() has wrong element size. Got 8 but expected 12."));
}

// Gives each of four submeshes its own topology and reads them through every route: the whole-mesh
// list, the static worker, raw indices, single triangles and the counts. The routes treat leftover
// indices and degenerate triangles differently, and the expected numbers below pin those
// differences.
TEST_F(MeshEditingTest, TrianglesOfEveryTopology)
{
    Mesh& mesh = Make();
    const std::vector<Vector3f> eight = Line(8);
    mesh.SetVertices(eight.data(), eight.size());
    mesh.SetSubMeshCount(4);
    // The quad list has a fifth index that completes no quad. The strip repeats index 2, which
    // makes its second and third triangles degenerate.
    const std::vector<uint32_t> triangles = {4, 5, 6}, quads = {0, 1, 2, 3, 7}, lines = {0, 1}, strip = {0, 1, 2, 2, 3, 4};
    ASSERT_TRUE(mesh.SetIndices(triangles.data(), 3, 0, kPrimitiveTriangles));
    ASSERT_TRUE(mesh.SetIndices(quads.data(), 5, 1, kPrimitiveQuads));
    ASSERT_TRUE(mesh.SetIndices(lines.data(), 2, 2, kPrimitiveLines));
    ASSERT_TRUE(mesh.SetIndices(strip.data(), 6, 3, kPrimitiveTriangleStrip));
    LogCapture log;
    dynamic_array<uint32_t> all;
    mesh.GetTriangles(all);
    // The quad 0, 1, 2, 3 becomes 0, 1, 2 and 0, 2, 3, and the spare 7 is dropped. The strip's
    // windows are (0, 1, 2), (1, 2, 2), (2, 2, 3) and (2, 3, 4). The middle two are skipped, and
    // the last stands at an odd position, so its first two corners swap to keep the winding: 3, 2,
    // 4. The line submesh logs its error without stopping the strip after it.
    EXPECT_EQ((std::vector<uint32_t>{4, 5, 6, 0, 1, 2, 0, 2, 3, 0, 1, 2, 3, 2, 4}), std::vector<uint32_t>(all.begin(), all.end()));
    EXPECT_EQ((std::vector<std::string>{"Failed getting triangles. Submesh topology is lines or points."}), log.Errors());
    // The worker reports without logging.
    dynamic_array<uint32_t> out;
    EXPECT_EQ(Mesh::kAppendTrianglesCannotConvert, Mesh::AppendTriangles(out, 2, mesh.GetSubMeshes(), mesh.GetSharedMeshData()));
    EXPECT_EQ(Mesh::kAppendTrianglesSubMeshOutOfRange, Mesh::AppendTriangles(out, 4, mesh.GetSubMeshes(), mesh.GetSharedMeshData()));
    EXPECT_EQ(Mesh::kAppendTrianglesDone, Mesh::AppendTriangles(out, 0, mesh.GetSubMeshes(), mesh.GetSharedMeshData()));
    // Three indices come from the one successful call, so the two failing ones appended nothing.
    EXPECT_EQ(3u, out.size());
    EXPECT_FALSE(mesh.GetTriangles(out, 4));
    EXPECT_EQ(1, log.Count("Failed getting triangles. Submesh index is out of bounds."));
    // Raw indices whatever the topology.
    EXPECT_TRUE(mesh.GetIndices(out, 1));
    EXPECT_EQ(quads, std::vector<uint32_t>(out.begin(), out.end()));
    EXPECT_FALSE(mesh.GetIndices(out, 9));
    EXPECT_EQ(1, log.Count("Failed getting indices. Submesh index is out of bounds."));
    // Single triangles over the converted list: the last one, then none.
    uint32_t triangle[3] = {};
    // The position counts through all submeshes in order: 0 is (4, 5, 6), 1 and 2 are the quad's
    // halves, 3 and 4 are the strip's two real triangles. The lines take up no position, so 5 is
    // already past the end.
    EXPECT_TRUE(mesh.ExtractTriangle(2, triangle));
    EXPECT_EQ((std::vector<uint32_t>{0, 2, 3}), std::vector<uint32_t>(triangle, triangle + 3));
    EXPECT_TRUE(mesh.ExtractTriangle(4, triangle));
    EXPECT_EQ((std::vector<uint32_t>{3, 2, 4}), std::vector<uint32_t>(triangle, triangle + 3));
    EXPECT_FALSE(mesh.ExtractTriangle(5, triangle));
    // Counts: quads count 2 each as primitives, 0 as triangles.
    EXPECT_EQ(1u + 2u + 1u + 4u, mesh.GetPrimitiveCount());
    // The strip adds 2 here because its two degenerate triangles are left out.
    EXPECT_EQ(1u + 2u, mesh.CalculateTriangleCount());
}

// Readers must clamp to the bytes the buffer really has, not trust the submesh's indexCount.
// Indices take two bytes each, so from byte 6 of 12 there is room for three of the six claimed.
TEST_F(MeshEditingTest, ASubmeshRunningPastTheIndexBufferIsReadOnlyAsFarAsItGoes)
{
    Mesh& mesh = Make();
    BuildMesh(mesh, Line(4), {0, 1, 2, 1, 2, 3});
    // As damaged data may leave it: six indices from byte 6 of a 12-byte buffer.
    mesh.GetWritableSubMeshes()[0].firstByte = 6;
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3}), Triangles(mesh, 0));
    dynamic_array<uint32_t> indices;
    EXPECT_TRUE(mesh.GetIndices(indices, 0));
    EXPECT_EQ(3u, indices.size());
    uint32_t triangle[3];
    // Just one whole triangle lies inside the buffer, so triangle 1 fails although indexCount
    // still allows for it.
    EXPECT_FALSE(mesh.ExtractTriangle(1, triangle));
    // Setting new indices replaces what lies in the buffer.
    const std::vector<uint32_t> one = {3, 2, 1};
    ASSERT_TRUE(mesh.SetIndices(one.data(), 3, 0, kPrimitiveTriangles));
    EXPECT_EQ(one, Triangles(mesh, 0));
    // The total follows the buffer, not the submesh: the first three indices, before byte 6, stay
    // where they are, and the new three replace those after them.
    EXPECT_EQ(6u, mesh.GetTotalIndexCount());
}

// Covers the rounding of incomplete primitives and the short strips. Seven quad indices make one
// quad, which counts as 2. A strip of no indices and a line strip of one must give 0, where a
// plain subtraction on unsigned values would wrap to a huge number.
TEST_F(MeshEditingTest, PrimitiveCountsPerTopology)
{
    struct Case
    {
        GfxPrimitiveType topology;
        uint32_t indices;
        uint32_t primitives;
    };
    const Case cases[] = {
        {kPrimitiveTriangles, 6, 2},     {kPrimitiveQuads, 8, 4},         {kPrimitiveQuads, 7, 2},
        {kPrimitiveTriangleStrip, 0, 0}, {kPrimitiveTriangleStrip, 5, 3}, {kPrimitiveLines, 5, 2},
        {kPrimitiveLineStrip, 1, 0},     {kPrimitiveLineStrip, 4, 3},     {kPrimitivePoints, 3, 3},
    };
    Mesh& mesh = Make();
    const std::vector<Vector3f> eight = Line(8);
    mesh.SetVertices(eight.data(), eight.size());
    const std::vector<uint32_t> indices = {0, 1, 2, 3, 4, 5, 6, 7};
    // All cases reuse submesh 0 of one mesh, since SetIndices replaces the indices and topology of
    // the case before.
    for (const Case& c : cases)
    {
        ASSERT_TRUE(mesh.SetIndices(indices.data(), c.indices, 0, c.topology));
        EXPECT_EQ(c.primitives, mesh.GetPrimitiveCount()) << c.topology << " " << c.indices;
    }
    // Seven triangle indices (set directly, as loading may): two triangles.
    mesh.GetWritableSubMeshes()[0].topology = kPrimitiveTriangles;
    // SetIndices refuses a triangle count that is no multiple of 3, so the field is written
    // directly. The buffer still holds the three point indices of the last case, so a result of 2
    // shows that the count comes from indexCount alone: 7 / 3 = 2.
    mesh.GetWritableSubMeshes()[0].indexCount = 7;
    EXPECT_EQ(2u, mesh.GetPrimitiveCount());
}

// Each refused call must log one message and store no index. The second case breaks two rules at
// once, a null array and a submesh out of range, and fixes that the null check comes first.
TEST_F(MeshEditingTest, SetIndicesRefusalsInOrder)
{
    Mesh& mesh = Make();
    const std::vector<Vector3f> four = Line(4);
    mesh.SetVertices(four.data(), four.size());
    // With four vertices the highest valid index is 3, so the 4 in far is the first value out of
    // range.
    const std::vector<uint32_t> quad = {0, 1, 2, 3}, far = {0, 1, 4};
    // In 16 bits, the one index past the vertices last of a longer list.
    const std::vector<uint16_t> farLast = {0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 4};
    struct Case
    {
        const void* data;
        uint32_t count, submesh;
        GfxPrimitiveType topology;
        int flags;
        const char* message;
    };
    const Case cases[] = {
        {nullptr, 3, 0, kPrimitiveTriangles, 0, "failed setting triangles. triangles is NULL"},
        {nullptr, 3, 1, kPrimitiveTriangles, 0, "failed setting triangles. triangles is NULL"},
        {quad.data(), 3, 1, kPrimitiveTriangles, 0, "Failed setting triangles. Submesh index is out of bounds."},
        {quad.data(), 4, 0, kPrimitiveTriangles, 0,
         "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."},
        {far.data(), 3, 0, kPrimitiveTriangles, 0,
         "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 3, VertexCount: 4"},
        {farLast.data(), 12, 0, kPrimitiveTriangles, Mesh::kSetIndicesSource16Bit,
         "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 12, VertexCount: 4"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_FALSE(mesh.SetIndicesComplex(c.data, c.count, c.submesh, c.topology, c.flags));
        EXPECT_EQ((std::vector<std::string>{c.message}), log.Errors());
        EXPECT_EQ(0u, mesh.GetTotalIndexCount());
    }
    // The same four indices that were refused as triangles are accepted as quads, so the
    // multiple-of-3 rule belongs to the topology.
    EXPECT_TRUE(mesh.SetIndicesComplex(quad.data(), 4, 0, kPrimitiveQuads, 0));
    EXPECT_EQ(kPrimitiveQuads, mesh.GetSubMesh(0).topology);
    EXPECT_EQ(4u, mesh.GetSubMesh(0).vertexCount);
}

// Submeshes lie one after another in a single index buffer, so a change of length in one must
// shift the firstByte of those behind it. Reading submesh 1 after each change shows that its data
// moved along with its offset.
TEST_F(MeshEditingTest, SubmeshesStayPackedAsTheirIndicesChange)
{
    Mesh& mesh = Make();
    const std::vector<Vector3f> six = Line(6);
    mesh.SetVertices(six.data(), six.size());
    mesh.SetSubMeshCount(2);
    const std::vector<uint16_t> first = {0, 1, 2}, second = {3, 4, 5}, longer = {5, 4, 3, 2, 1, 0};
    ASSERT_TRUE(mesh.SetIndices(first.data(), 3, 0, kPrimitiveTriangles));
    ASSERT_TRUE(mesh.SetIndices(second.data(), 3, 1, kPrimitiveTriangles));
    EXPECT_EQ(6u, mesh.GetSubMesh(1).firstByte);
    ASSERT_TRUE(mesh.SetIndices(longer.data(), 6, 0, kPrimitiveTriangles));
    // Six indices of two bytes now come before submesh 1, so it starts at byte 12 instead of 6.
    EXPECT_EQ(12u, mesh.GetSubMesh(1).firstByte);
    EXPECT_EQ((std::vector<uint32_t>{3, 4, 5}), Triangles(mesh, 1));
    // Shrinking removes bytes from the submesh's start.
    ASSERT_TRUE(mesh.SetIndices(first.data(), 3, 0, kPrimitiveTriangles));
    EXPECT_EQ(6u, mesh.GetSubMesh(1).firstByte);
    EXPECT_EQ((std::vector<uint32_t>{3, 4, 5}), Triangles(mesh, 1));
    EXPECT_EQ(6u, mesh.GetTotalIndexCount());

    // Growing appends empty triangle submeshes at the end of the buffer.
    mesh.SetSubMeshCount(1);
    // Lowering the count also cuts the removed submesh's indices out of the buffer, leaving the
    // three of submesh 0.
    EXPECT_EQ(3u, mesh.GetTotalIndexCount());
    mesh.SetSubMeshCount(3);
    ASSERT_EQ(3u, mesh.GetSubMeshCount());
    for (uint32_t i = 1; i < 3; ++i)
    {
        EXPECT_EQ(kPrimitiveTriangles, mesh.GetSubMesh(i).topology);
        // Both new submeshes start at byte 6, the end of the three remaining indices. They can
        // share that offset because they are empty.
        EXPECT_EQ(6u, mesh.GetSubMesh(i).firstByte);
        EXPECT_EQ(0u, mesh.GetSubMesh(i).indexCount);
    }
    mesh.SetSubMeshCount(0);
    EXPECT_EQ(0u, mesh.GetSubMeshCount());
    EXPECT_EQ(0u, mesh.GetTotalIndexCount());
}

// Runs the flag combinations on one mesh, checking the vertex range, bounds and messages each
// leaves. The order of the cases matters: the last passes no data and works on the indices that
// the case before it stored.
TEST_F(MeshEditingTest, IndexFlagsAsTheirCallersUseThem)
{
    Mesh& mesh = Make();
    User(mesh);
    // Vertex 3 lies far from the triangle and is not used by it. Bounds over the triangle are
    // centred at (2, 2, 0), those over the whole mesh at (-2, -2, -4), so the result tells which
    // of the two was taken.
    const std::vector<Vector3f> positions = {Vector3f(0, 0, 0), Vector3f(4, 0, 0), Vector3f(0, 4, 0), Vector3f(-8, -8, -8)};
    mesh.SetVertices(positions.data(), positions.size());
    const std::vector<uint16_t> triangle = {0, 1, 2};
    struct Case
    {
        int flags;
        bool withData;
        uint32_t count, firstVertex, vertexCount;
        AABB bounds;
        std::vector<std::string> messages;
    };
    const AABB triangleBox(Vector3f(2, 2, 0), Vector3f(2, 2, 0));
    // Set before each call, so a call that leaves the bounds alone is seen by this box still being
    // there.
    const AABB stale(Vector3f(9, 9, 9), Vector3f(1, 1, 1));
    // The whole-mesh box is read while this array is built, before the loop starts changing
    // bounds.
    const Case cases[] = {
        // Static batching, text: 16-bit source.
        {1, true, 3, 0, 3, triangleBox, {"u bounds Edited", "u modified Edited"}},
        // Mesh.SetIndices.
        {5, true, 3, 0, 3, triangleBox, {"u bounds Edited", "u modified Edited"}},
        // Terrain patches: the whole mesh without a scan.
        {17, true, 3, 0, 4, mesh.GetLocalAABB(), {"u modified Edited"}},
        // UI batches: reserve room for three more, no bounds.
        {41, false, 6, 0, 3, stale, {"u modified Edited"}},
    };
    for (const Case& c : cases)
    {
        mesh.SetBounds(0, stale);
        // Drops anything sent by SetBounds, so the comparison sees the messages of
        // SetIndicesComplex.
        MeshMessages().clear();
        // With flags 41 the null pointer is accepted, whereas with flags 0 it is refused. The
        // count of 6 is then the new length of the range, made of the three indices already there
        // and three zeros.
        ASSERT_TRUE(mesh.SetIndicesComplex(c.withData ? triangle.data() : nullptr, c.count, 0, kPrimitiveTriangles, c.flags)) << c.flags;
        const SubMesh& sm = mesh.GetSubMesh(0);
        EXPECT_EQ(c.firstVertex, sm.firstVertex) << c.flags;
        // For the last case the range goes from the 4 of the case before back to 3, as the indices
        // 0, 1, 2, 0, 0, 0 reach no further than vertex 2.
        EXPECT_EQ(c.vertexCount, sm.vertexCount) << c.flags;
        EXPECT_EQ(c.bounds, sm.localAABB) << c.flags;
        EXPECT_EQ(c.messages, MeshMessages()) << c.flags;
        EXPECT_TRUE(mesh.IsIndexUploadPending());
    }
    // Flag 8 grew the range with zeros; the caller fills them.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 0, 0, 0}), Triangles(mesh, 0));
}

// Holding a second reference makes the mesh's data shared, and comparing pointers shows when the
// mesh makes its own copy. SetVertices checks the count first, so its refusal leaves the sharing
// alone. SetNormals copies first and checks the length afterwards, so even its refused call
// separates the two.
TEST_F(MeshEditingTest, ASharedMeshIsCopiedBeforeAWriteButNotBeforeSetVerticesRefuses)
{
    Mesh& mesh = Make();
    BuildMesh(mesh, Line(3), {0, 1, 2});
    const std::vector<Vector3f> normals(3, Vector3f(0, 0, 1));
    mesh.SetNormals(normals.data(), 3);

    SharedMeshData* held = mesh.AcquireSharedMeshData();
    const std::vector<Vector3f> tooMany = Line(65536);
    mesh.SetVertices(tooMany.data(), tooMany.size());
    EXPECT_EQ(held, &mesh.GetSharedMeshData());

    LogCapture log;
    const Vector3f one(1, 0, 0);
    mesh.SetNormals(&one, 1);
    EXPECT_EQ(1u, log.Errors().size());
    // The contents must be equal in the copy, since the refused call changed nothing but the
    // ownership.
    EXPECT_NE(held, &mesh.GetSharedMeshData());
    EXPECT_EQ(normals, ReadNormals(mesh));
    EXPECT_EQ(Line(3), ReadPositions(mesh));
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2}), Triangles(mesh, 0));
    // The holder still sees the data as it was.
    EXPECT_EQ(3u, held->m_VertexData.GetVertexCount());
    // AcquireSharedMeshData gave the test a reference of its own, which has to be given back here.
    held->Release(kMemVertexData);
}

// Also fixes which messages each call sends: none for bind poses, bounds alone for SetBounds, and
// modified alone for RecalculateNormals.
TEST_F(MeshEditingTest, BindPosesBoundsAndNormals)
{
    Mesh& mesh = Make();
    MeshUser& user = User(mesh);
    (void)user;
    const Matrix4x4f poses[2] = {Matrix4x4f::identity, Matrix4x4f::identity};
    mesh.SetBindposes(poses, 2);
    EXPECT_EQ(2u, mesh.GetBindposeCount());
    mesh.SetBindposes(nullptr, 0);
    EXPECT_EQ(0u, mesh.GetBindposeCount());
    EXPECT_TRUE(MeshMessages().empty());

    const AABB box(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    mesh.SetBounds(box);
    EXPECT_EQ(box, mesh.GetLocalAABB());
    EXPECT_EQ((std::vector<std::string>{"u bounds Edited"}), MeshMessages());

    // Two triangles of opposite winding and a vertex no triangle uses.
    const std::vector<Vector3f> positions = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(5, 0, 0),
                                             Vector3f(6, 0, 0), Vector3f(5, 1, 0), Vector3f(9, 9, 9)};
    // The first triangle runs counter-clockwise seen from +z and gets (0, 0, 1). The second lists
    // its corners as 3, 5, 4, the other way round, and gets (0, 0, -1). Vertex 6 gathers no face
    // normal, and its sum must stay zero instead of being divided by a zero length.
    BuildMesh(mesh, positions, {0, 1, 2, 3, 5, 4});
    MeshMessages().clear();
    mesh.RecalculateNormals();
    const std::vector<Vector3f> normals = ReadNormals(mesh);
    EXPECT_EQ((std::vector<Vector3f>{Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, -1), Vector3f(0, 0, -1),
                                     Vector3f(0, 0, -1), Vector3f(0, 0, 0)}),
              normals);
    EXPECT_EQ((std::vector<std::string>{"u modified Edited"}), MeshMessages());
}
} // namespace
