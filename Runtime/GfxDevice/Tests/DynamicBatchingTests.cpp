// Dynamic batching on the null device: index rebasing with strip joins and
// quads, vertex transforms, sprite vertices, and a batch whose chunk is
// refused writing and drawing nothing.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/Graphics/Mesh/VertexData/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/VertexData/GenericDynamicVBO.h"
#include "Testing/RecordingGfxDevice.h"

namespace
{
// The recording device with a working dynamic buffer (the null device's
// refuses every chunk).
class BatchingDevice : public RecordingGfxDevice
{
public:
    DynamicVBO* CreateDynamicVBO() override { return ORVIK_NEW(GenericDynamicVBO, kMemGfxDevice)(*this, kGfxBufferModeDynamic, 0, 0); }
};

std::vector<uint16_t> Written(const uint16_t* begin, uint32_t count)
{
    return std::vector<uint16_t>(begin, begin + count);
}

TEST(DynamicBatching, IndicesAreRebasedAndStripsJoinWithTheirWindingKept)
{
    struct Case
    {
        std::vector<uint16_t> source;
        // An index becomes source - firstVertex + verticesInBatch in 16 bits: 10 - 10 + 4 = 4 in
        // the second case, and 65535 - 0 + 1 wraps to 0 in the third.
        uint32_t firstVertex;
        uint32_t verticesInBatch;
        std::vector<uint16_t> expected;
    };
    const Case cases[] = {
        {{0, 1, 2, 2, 1, 3}, 0, 0, {0, 1, 2, 2, 1, 3}},
        {{10, 11, 12}, 10, 4, {4, 5, 6}},
        // Odd counts take the last index alone; both halves rebase alone.
        {{65535, 0, 7}, 0, 1, {0, 1, 8}},
        {{300, 301, 302, 303, 304}, 300, 0, {0, 1, 2, 3, 4}},
    };
    // Long enough for the wide steps, with a remainder of both kinds, and
    // lanes that wrap past 65535.
    std::vector<Case> all(std::begin(cases), std::end(cases));
    for (const uint32_t count : {16u, 19u})
    {
        // The shift is 65530 - 3, so the first index, 3, becomes 65530 and the fourth, 9, reaches
        // 65536 and wraps to 0. A count of 19 leaves three indices after the first 16, an odd
        // remainder.
        Case wide{{}, 3, 65530, {}};
        for (uint32_t i = 0; i < count; ++i)
        {
            wide.source.push_back(uint16_t(3 + i * 2));
            wide.expected.push_back(uint16_t(65530 + i * 2));
        }
        all.push_back(wide);
    }
    for (const Case& c : all)
    {
        std::vector<uint16_t> out(c.source.size() + 3, 0xAAAA);
        const uint32_t n = TransformIndices(out.data(), c.source.data(), 0, static_cast<uint32_t>(c.source.size()), c.firstVertex,
                                            c.verticesInBatch, false);
        // Only the n entries reported as written are compared, so a wrong count shows up as a
        // difference in length.
        EXPECT_EQ(Written(out.data(), n), c.expected);
    }

    // Strips of 5 and 4 indices: 5, the winding fix, two degenerates, 4.
    std::vector<uint16_t> out(16, 0xAAAA);
    const uint16_t first[5] = {0, 1, 2, 3, 4};
    const uint16_t second[4] = {0, 1, 2, 3};
    // Five indices is an odd count, so the last one is written twice. The total of 6 lets whatever
    // follows start at an even position, which keeps the winding of the next strip.
    uint32_t n = TransformIndices(out.data(), first, 0, 5, 0, 0, true);
    EXPECT_EQ(n, 6u);
    // The second strip is written straight after the first. Its join is the 4 that ended the first
    // strip and its own first index, 0 + 5 = 5; then come its four indices as 5 to 8. That makes 2
    // + 4 = 6 more entries, and the strip proper starts at position 8, again even. The triangles
    // across the join repeat an index and so cover no area.
    n += TransformIndices(out.data() + n, second, 0, 4, 0, 5, true);
    EXPECT_EQ(Written(out.data(), n), (std::vector<uint16_t>{0, 1, 2, 3, 4, 4, 4, 5, 5, 6, 7, 8}));

    // A byte offset into the source.
    const uint16_t withHeader[4] = {99, 5, 6, 7};
    // The offset counts bytes, not indices: 2 skips the single 16-bit value 99, and 5, 6, 7 less
    // the first vertex 5 give 0, 1, 2.
    n = TransformIndices(out.data(), withHeader, 2, 3, 5, 0, false);
    EXPECT_EQ(Written(out.data(), n), (std::vector<uint16_t>{0, 1, 2}));
}

// Four float positions in one stream.
struct QuadData
{
    Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    VertexBufferData data;
    QuadData()
    {
        data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kFormatFloat32, 3};
        data.streams[0].channelBits = 1u << kShaderChannelVertex;
        // Three 4-byte floats, tightly packed, with no other channel in the stream.
        data.streams[0].bytesPerVertex = 12;
        // The pointer leads into this object's own array, so a copied QuadData would still refer
        // to the positions of the original.
        data.buffer = reinterpret_cast<uint8_t*>(positions);
        data.bufferSize = sizeof(positions);
        data.vertexCount = 4;
    }
};

TEST(DynamicBatching, AQuadBatchOfOneQuadDrawsTwoTriangles)
{
    BatchingDevice device;
    QuadData quad;
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    const uint16_t indices[4] = {0, 1, 2, 3};
    Matrix4x4f move;
    move.SetTranslate(Vector3f(5, 0, 0));
    device.BeginFrameStats();
    // The index count asked for is in quads, 4 for one quad, although 6 triangle indices get
    // written for it.
    device.BeginDynamicBatching(channels, 1u << kShaderChannelVertex, 12, nullptr, 4, 4, kPrimitiveQuads);
    ASSERT_TRUE(GetDynamicBatchState().chunkHeld);
    // Both write pointers are saved before the mesh is added, so they mark the start of the chunk
    // wherever the call leaves the state's own pointers.
    const Vector3f* written = reinterpret_cast<const Vector3f*>(GetDynamicBatchState().vertexWrite);
    const uint16_t* writtenIndices = GetDynamicBatchState().indexWrite;
    device.DynamicBatchMesh(move, quad.data, 0, 4, indices, 4, 0);
    EXPECT_EQ(GetDynamicBatchState().writtenIndices, 6u);
    // The quad is split along the diagonal from corner 0 to corner 2, and both triangles keep its
    // winding.
    EXPECT_EQ(Written(writtenIndices, 6), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    // Corner 2 is (1, 1, 0); the move by 5 along x takes it to (6, 1, 0).
    EXPECT_EQ(written[2].x, 6.0f);
    EXPECT_EQ(written[2].y, 1.0f);
    device.EndDynamicBatching(kTransformNoScale);
    device.EndFrameStats();
    const GfxDeviceStats::DrawStats& draw = device.GetFrameStats().GetDrawStats();
    EXPECT_EQ(draw.dynamicBatches, 1);
    // Triangles are counted after the split: 6 indices / 3 = 2.
    EXPECT_EQ(draw.dynamicBatchedTris, 2);
    EXPECT_EQ(draw.dynamicBatchedVerts, 4);
    EXPECT_EQ(draw.dynamicBatchedCalls, 1);
    EXPECT_EQ(device.CountCalls("DrawBuffers"), 1);
}

TEST(DynamicBatching, MeshesThatDoNotFitOrLieOutsideTheirDataAreLeftOut)
{
    BatchingDevice device;
    QuadData quad;
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    Matrix4x4f identity;
    identity.SetIdentity();
    // Room for 6 vertices and 12 indices. The indices of two meshes would fit exactly, so it is
    // the vertex limit alone, 4 + 4 = 8 against 6, that keeps the second one out.
    device.BeginDynamicBatching(channels, 1u << kShaderChannelVertex, 12, nullptr, 6, 12, kPrimitiveTriangles);
    // Vertices 2..5 are past the data's four.
    device.DynamicBatchMesh(identity, quad.data, 2, 4, indices, 6, 0);
    // The mesh is dropped whole: vertices 2 and 3 do exist, yet they are not written either.
    EXPECT_EQ(GetDynamicBatchState().writtenVertices, 0u);
    device.DynamicBatchMesh(identity, quad.data, 0, 4, indices, 6, 0);
    // A second mesh would pass the six vertices asked for.
    device.DynamicBatchMesh(identity, quad.data, 0, 4, indices, 6, 0);
    EXPECT_EQ(GetDynamicBatchState().writtenVertices, 4u);
    // Meshes left out are not counted as batched objects.
    EXPECT_EQ(GetDynamicBatchState().batchedObjects, 1u);
    device.EndDynamicBatching(kTransformNoScale);
}

TEST(DynamicBatching, ARefusedChunkWritesAndDrawsNothing)
{
    BatchingDevice device;
    QuadData quad;
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    // A chunk left open makes the buffer refuse the next one.
    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_TRUE(device.GetDynamicVBO().GetChunk(12, 4, 6, kPrimitiveTriangles, &vertices, &indices));
    const uint16_t quadIndices[6] = {0, 1, 2, 0, 2, 3};
    Matrix4x4f identity;
    identity.SetIdentity();
    device.BeginFrameStats();
    device.BeginDynamicBatching(channels, 1u << kShaderChannelVertex, 12, nullptr, 4, 6, kPrimitiveTriangles);
    EXPECT_FALSE(GetDynamicBatchState().chunkHeld);
    // Meshes and sprites take separate paths into the batch, so both are tried without a chunk.
    device.DynamicBatchMesh(identity, quad.data, 0, 4, quadIndices, 6, 0);
    const SpriteVertex sprite[3] = {};
    device.DynamicBatchSprite(identity, sprite, 3, quadIndices, 3, ColorRGBA32(1, 2, 3, 4));
    // Cleared only now, so that the count of draw calls below covers EndDynamicBatching alone.
    device.ClearCalls();
    device.EndDynamicBatching(kTransformNoScale);
    EXPECT_EQ(GetDynamicBatchState().writtenVertices, 0u);
    EXPECT_EQ(device.CountCalls("DrawBuffers"), 0);
    EXPECT_EQ(device.GetFrameStats().GetDrawStats().dynamicBatches, 0);
    // Gives back the chunk this test opened itself, with no vertices and no indices used.
    device.GetDynamicVBO().ReleaseChunk(0, 0);
}

TEST(DynamicBatching, SpriteVerticesGetConstantNormalsTangentsAndTheColour)
{
    const SpriteVertex sprite[2] = {{Vector3f(1, 2, 3), Vector2f(0.5f, 0.25f)}, {Vector3f(4, 5, 6), Vector2f(1, 0)}};
    const uint16_t indices[3] = {0, 1, 0};
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelColor) |
                          (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTangent);
    // position 12, normal 12, colour 4, uv 8, tangent 16.
    std::vector<uint8_t> out(2 * 52);
    // One vertex takes 12 + 12 + 4 + 8 + 16 = 52 bytes, so the second one starts at byte 52.
    uint16_t outIndices[3];
    Matrix4x4f move;
    move.SetTranslate(Vector3f(10, 0, 0));
    TransformSprite(out.data(), outIndices, mask, &move, sprite, 2, indices, 3, ColorRGBA32(9, 8, 7, 6), 5);
    float f[13];
    // These 24 bytes are position and normal: f[0] is the moved x, 4 + 10 = 14, and f[5] is the
    // normal's z.
    std::memcpy(f, out.data() + 52, 24);
    EXPECT_EQ(f[0], 14.0f);
    EXPECT_EQ(f[5], -1.0f);
    ColorRGBA32 color;
    std::memcpy(&color, out.data() + 52 + 24, 4);
    EXPECT_EQ(color.g, 8);
    // The 28 bytes skipped are position, normal and colour. f[0] and f[1] are then the texture
    // coordinates (1, 0), and f[2] to f[5] the tangent, with x = 1 and w = -1.
    std::memcpy(f, out.data() + 52 + 28, 24);
    EXPECT_EQ(f[0], 1.0f);
    EXPECT_EQ(f[2], 1.0f);
    EXPECT_EQ(f[5], -1.0f);
    // The last argument of TransformSprite is added to each index: 0, 1, 0 become 5, 6, 5.
    EXPECT_EQ((std::vector<uint16_t>(outIndices, outIndices + 3)), (std::vector<uint16_t>{5, 6, 5}));
}

TEST(DynamicBatching, SpriteVerticesPackEachChannelMixAndUseTheWholeMatrix)
{
    const SpriteVertex sprite[2] = {{Vector3f(1, 2, 3), Vector2f(0.5f, 0.25f)}, {Vector3f(-1, 0, 2), Vector2f(1, 0)}};
    const uint16_t indices[3] = {1, 0, 1};
    // Every element of the 3x4 part differs, so a swapped row or column shows.
    Matrix4x4f matrix;
    // The values are listed column by column, with the translation (10, 20, 30) in the last four.
    const float columns[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 20, 30, 1};
    std::memcpy(matrix.GetPtr(), columns, sizeof(columns));
    // Each sum is a row of the matrix times the vertex: x of (1, 2, 3) is 1 * 1 + 4 * 2 + 7 * 3 +
    // 10 = 40. Small whole numbers like these are exact in a float, so the checks can ask for
    // equality.
    const float expectedPositions[2][3] = {{1 + 8 + 21 + 10, 2 + 10 + 24 + 20, 3 + 12 + 27 + 30},
                                           {-1 + 14 + 10, -2 + 16 + 20, -3 + 18 + 30}};
    const ColorRGBA32 tint(9, 8, 7, 6);
    struct Case
    {
        bool normal;
        bool color;
        bool uv;
    };
    for (const Case& c : {Case{false, false, false}, Case{false, true, false}, Case{false, false, true}, Case{false, true, true},
                          Case{true, true, true}, Case{true, false, false}})
    {
        // Names the channel mix in the output of a failing check, which otherwise would not tell
        // which pass of the loop it came from.
        SCOPED_TRACE(testing::Message() << "normal " << c.normal << " colour " << c.color << " uv " << c.uv);
        const uint32_t mask = (1u << kShaderChannelVertex) | (c.normal ? 1u << kShaderChannelNormal : 0u) |
                              (c.color ? 1u << kShaderChannelColor : 0u) | (c.uv ? 1u << kShaderChannelTexCoord0 : 0u);
        // Channels that are absent leave no gap: position, colour and texture coordinates give 12
        // + 4 + 8 = 24 bytes.
        const size_t stride = 12 + (c.normal ? 12 : 0) + (c.color ? 4 : 0) + (c.uv ? 8 : 0);
        // One spare vertex after the two: nothing may be written past them.
        std::vector<uint8_t> out(3 * stride, 0xAB);
        uint16_t outIndices[3];
        TransformSprite(out.data(), outIndices, mask, &matrix, sprite, 2, indices, 3, tint, 7);
        for (int v = 0; v < 2; ++v)
        {
            const uint8_t* vertex = out.data() + v * stride;
            float position[3];
            std::memcpy(position, vertex, 12);
            EXPECT_EQ(position[0], expectedPositions[v][0]);
            EXPECT_EQ(position[1], expectedPositions[v][1]);
            EXPECT_EQ(position[2], expectedPositions[v][2]);
            // Walks the vertex in its packed order of normal, colour and texture coordinates. Each
            // block has to advance the offset by its own size, or the channels after it would be
            // read from the wrong place.
            size_t offset = 12;
            if (c.normal)
            {
                float normal[3];
                std::memcpy(normal, vertex + offset, 12);
                EXPECT_EQ(normal[0], 0.0f);
                EXPECT_EQ(normal[2], -1.0f);
                offset += 12;
            }
            if (c.color)
            {
                ColorRGBA32 color;
                std::memcpy(&color, vertex + offset, 4);
                EXPECT_EQ(color.r, 9);
                EXPECT_EQ(color.a, 6);
                offset += 4;
            }
            if (c.uv)
            {
                float uv[2];
                std::memcpy(uv, vertex + offset, 8);
                EXPECT_EQ(uv[0], sprite[v].uv.x);
                EXPECT_EQ(uv[1], sprite[v].uv.y);
            }
        }
        EXPECT_EQ(std::vector<uint8_t>(out.begin() + 2 * stride, out.end()), std::vector<uint8_t>(stride, 0xAB));
        EXPECT_EQ((std::vector<uint16_t>(outIndices, outIndices + 3)), (std::vector<uint16_t>{8, 7, 8}));
    }
}
} // namespace
