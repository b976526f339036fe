// The dynamic vertex buffer over the recording device: the allocation rule
// per mode, circular placement, quad emulation, drawing the last chunk again,
// and steady frames that allocate nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/VertexData/GenericDynamicVBO.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"

namespace
{
// Drives GenericDynamicVBO through its reserve, write, release and draw cycle and checks what
// reaches a capturing device. Chunk performs the first three steps, so a test needs just DrawChunk
// afterwards and then TakeDraws, which hands over the recorded draws and empties the list. Byte
// sizes follow from stride times count, and the expected offsets and allocations are derived from
// them. The graphics capabilities are global state, so the fixture starts each test without native
// quads and a test that wants them switches them on itself.
struct DynamicVBOTest : ::testing::Test
{
    // Members are constructed before this body runs, so caps already exists when the global is
    // changed.
    DynamicVBOTest() { gGraphicsCaps.hasNativeQuad = false; }
    KeepGraphicsCaps caps;
    CapturingGfxDevice device;
    ChannelAssigns channels;

    // One chunk of count vertices (and the indices given), released whole.
    bool Chunk(DynamicVBO& vbo, uint32_t stride, uint32_t count, GfxPrimitiveType topology, const std::vector<uint16_t>& indices = {})
    {
        void* vertices = nullptr;
        void* out = nullptr;
        // A refused reservation returns before the write and the release, because ReleaseChunk
        // belongs to a successful GetChunk.
        if (!vbo.GetChunk(stride, count, uint32_t(indices.size()), topology, &vertices, &out))
            return false;
        // The cast widens the product before the multiplication, so a large stride and count do
        // not wrap at 32 bits.
        std::memset(vertices, 0, size_t(stride) * count);
        if (!indices.empty())
            std::memcpy(out, indices.data(), indices.size() * 2);
        vbo.ReleaseChunk(count, uint32_t(indices.size()));
        return true;
    }
};

TEST_F(DynamicVBOTest, TheAllocationRuleGrowsToPowersOfTwoOrSizesExactly)
{
    VertexBuffer* buffer = device.CreateVertexBuffer();
    // These 600 bytes are the current size that each request below is measured against; a result
    // of 0 means the buffer is kept.
    device.UpdateVertexBuffer(buffer, kGfxBufferModeImmutable, kGfxBufferLabelDefault, 600, nullptr, 0);
    GenericDynamicVBO general(device, kGfxBufferModeImmutable, 0, 0);
    // 1000 exceeds 600, so the size becomes the next power of two, 1024.
    EXPECT_EQ(1024u, general.GetAllocateSize(buffer, 1000));
    EXPECT_EQ(0u, general.GetAllocateSize(buffer, 500)) << "never shrinks";
    GenericDynamicVBO exact(device, kGfxBufferModeClientMemory, 0, 0);
    EXPECT_EQ(1000u, exact.GetAllocateSize(buffer, 1000));
    // Exact mode also shrinks: 500 differs from 600 and is returned unrounded, while an equal size
    // gives 0.
    EXPECT_EQ(500u, exact.GetAllocateSize(buffer, 500));
    EXPECT_EQ(0u, exact.GetAllocateSize(buffer, 600));
    device.DeleteVertexBuffer(buffer);

    // Mode 4 (the OpenGL device's): chunks of 200 and 100 bytes.
    EXPECT_TRUE(Chunk(exact, 20, 10, kPrimitiveTriangles));
    EXPECT_EQ(200u, exact.GetVertexBuffer()->GetBufferSize());
    EXPECT_TRUE(Chunk(exact, 20, 5, kPrimitiveTriangles));
    EXPECT_EQ(100u, exact.GetVertexBuffer()->GetBufferSize());
    EXPECT_EQ(0u, exact.GetChunkVertexStart()) << "every chunk starts at 0";
}

TEST_F(DynamicVBOTest, CircularChunksFollowOneAnotherAlignedToTheirStride)
{
    GenericDynamicVBO vbo(device, kGfxBufferModeCircular, 1024, 0);
    ASSERT_EQ(1024u, vbo.GetVertexBuffer()->GetBufferSize());
    // 5 vertices of 10 bytes fill bytes 0 to 49, leaving the write offset at 50.
    EXPECT_TRUE(Chunk(vbo, 10, 5, kPrimitiveTriangles));
    EXPECT_EQ(0u, vbo.GetChunkVertexStart());
    EXPECT_EQ(50u, vbo.GetVertexWriteOffset());
    EXPECT_TRUE(Chunk(vbo, 20, 3, kPrimitiveTriangles));
    EXPECT_EQ(60u, vbo.GetChunkVertexStart()) << "50 rounded up to a multiple of 20";
    // 60 + 60 = 120; a chunk of 904 bytes would end exactly at the end.
    EXPECT_TRUE(Chunk(vbo, 8, 113, kPrimitiveTriangles));
    // The previous chunk ended at 120, already a multiple of 8, and 120 + 8 * 113 = 1024. Start 0
    // shows that a chunk must end before the last byte of capacity is used up; reaching 1024
    // exactly wraps.
    EXPECT_EQ(0u, vbo.GetChunkVertexStart());

    device.TakeDraws();
    vbo.DrawChunk(channels, nullptr);
    const std::vector<CapturingGfxDevice::Draw> draws = device.TakeDraws();
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ(0u, draws[0].ranges[0].firstVertex);
    EXPECT_EQ(113u, draws[0].ranges[0].vertexCount);
}

TEST_F(DynamicVBOTest, QuadsWithoutANativePrimitiveBecomeIndexedTriangles)
{
    // A quad a, b, c, d becomes a, b, c and a, c, d. Incomplete quads are dropped: 6 vertices give
    // one quad, and so do 5 indices. With indices present the vertex count does not matter, so 7
    // vertices still yield the quad 3, 4, 5, 6.
    const struct
    {
        uint32_t vertices;
        std::vector<uint16_t> indices;
        std::vector<uint16_t> expected;
    } cases[] = {
        {8, {}, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}},
        {6, {}, {0, 1, 2, 0, 2, 3}},
        {7, {3, 4, 5, 6}, {3, 4, 5, 3, 5, 6}},
        {7, {3, 4, 5, 6, 1}, {3, 4, 5, 3, 5, 6}},
    };
    // One buffer serves all the cases, so nothing from an earlier, longer chunk may show up in a
    // later draw.
    GenericDynamicVBO vbo(device, kGfxBufferModeClientMemory, 0, 0);
    for (const auto& c : cases)
    {
        ASSERT_TRUE(Chunk(vbo, 12, c.vertices, kPrimitiveQuads, c.indices));
        vbo.DrawChunk(channels, nullptr);
        const std::vector<CapturingGfxDevice::Draw> draws = device.TakeDraws();
        ASSERT_EQ(1u, draws.size());
        EXPECT_EQ(kPrimitiveTriangles, draws[0].ranges[0].topology);
        EXPECT_EQ(c.expected, draws[0].indices);
    }

    // With native quads the chunk is drawn as it was written.
    gGraphicsCaps.hasNativeQuad = true;
    ASSERT_TRUE(Chunk(vbo, 12, 8, kPrimitiveQuads));
    vbo.DrawChunk(channels, nullptr);
    const std::vector<CapturingGfxDevice::Draw> draws = device.TakeDraws();
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ(kPrimitiveQuads, draws[0].ranges[0].topology);
    EXPECT_EQ(nullptr, draws[0].indexBuffer);
}

TEST_F(DynamicVBOTest, TheLastChunkDrawsUntilTheNextOneAndEmptyChunksDrawNothing)
{
    GenericDynamicVBO vbo(device, kGfxBufferModeClientMemory, 0, 0);
    ASSERT_TRUE(Chunk(vbo, 16, 3, kPrimitiveTriangles, {0, 1, 2}));
    for (int i = 0; i < 3; ++i)
        vbo.DrawChunk(channels, nullptr);
    std::vector<CapturingGfxDevice::Draw> draws = device.TakeDraws();
    ASSERT_EQ(3u, draws.size());
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2}), draws[2].indices);
    EXPECT_EQ(16u, draws[2].streams[0].stride);

    void* vertices = nullptr;
    void* indices = nullptr;
    // Calls GetChunk directly because Chunk releases as much as it reserves, and here 3 vertices
    // are reserved and 0 released.
    ASSERT_TRUE(vbo.GetChunk(16, 3, 3, kPrimitiveTriangles, &vertices, &indices));
    vbo.ReleaseChunk(0, 0);
    vbo.DrawChunk(channels, nullptr);
    EXPECT_TRUE(device.TakeDraws().empty());

    // Nothing to reserve, or a size past what offsets hold: refused untouched.
    device.ClearCalls();
    EXPECT_FALSE(vbo.GetChunk(16, 0, 0, kPrimitiveTriangles, &vertices, &indices));
    // 255 * 0xFFFFFFFF is about 1.1 * 10^12, far beyond 32 bits; a wrapped product could pass for
    // a small size.
    EXPECT_FALSE(vbo.GetChunk(255, 0xFFFFFFFFu, 0, kPrimitiveTriangles, &vertices, &indices));
    EXPECT_TRUE(device.GetCalls().empty());
    vbo.DrawChunk(channels, nullptr);
    EXPECT_TRUE(device.TakeDraws().empty());
}

TEST_F(DynamicVBOTest, SteadyFramesAllocateNothing)
{
    // The growing modes keep their buffers across chunks of any size; the
    // exact mode (the OpenGL device's) keeps them while the chunks repeat.
    for (GfxBufferMode mode : {kGfxBufferModeImmutable, kGfxBufferModeCircular, kGfxBufferModeClientMemory})
    {
        SCOPED_TRACE(mode);
        GenericDynamicVBO vbo(device, mode, 0, 0);
        const bool exact = mode == kGfxBufferModeClientMemory;
        // The growing modes mix 960 and 384 vertex bytes, and the 24 quad indices turn into 36.
        // Exact mode repeats one size, since any change would reallocate.
        auto frame = [&]
        {
            ASSERT_TRUE(Chunk(vbo, 24, 40, kPrimitiveTriangles, std::vector<uint16_t>(60, 1)));
            vbo.DrawChunk(channels, nullptr);
            ASSERT_TRUE(
                Chunk(vbo, 24, exact ? 40 : 16, exact ? kPrimitiveTriangles : kPrimitiveQuads, std::vector<uint16_t>(exact ? 60 : 24, 2)));
            vbo.DrawChunk(channels, nullptr);
        };
        // Two warm-up frames let the buffers reach their final sizes before the calls are counted.
        frame();
        frame();
        device.ClearCalls();
        for (int i = 0; i < 5; ++i)
            frame();
        EXPECT_EQ(0, device.CountCalls("UpdateVertexBuffer") + device.CountCalls("UpdateIndexBuffer") +
                         device.CountCalls("CreateVertexBuffer") + device.CountCalls("CreateIndexBuffer"));
        // Two draws in each of five frames.
        EXPECT_EQ(10, device.CountCalls("DrawBuffers"));
        device.TakeDraws();
    }
}
} // namespace
