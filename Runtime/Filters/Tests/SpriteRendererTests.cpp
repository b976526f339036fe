// The sprite renderer on a recording device: batches and their limits, the
// render-thread fence, single draws, colours, bounds, the property block and
// the stored form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "Runtime/Filters/Misc/SpriteRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/VertexData/GenericDynamicVBO.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Transform/RectTransform.h"
#include "Testing/GLTestSupport.h"
#include "Testing/RecordingGfxDevice.h"
#include "Testing/TransferTestSupport.h"
#include "Testing/TransformTestSupport.h"
#include "Testing/SettingsTestSupport.h"

namespace
{
// Adds to the recorder what the batching tests need to read back: one entry for each batch opened,
// the colour of each sprite added, and the fences waited on. The batching and fence overrides also
// call the base, so CountCalls still finds those calls.
class SpriteBatchDevice : public RecordingGfxDevice
{
public:
    struct Batch
    {
        // The limits are what the renderer announced when it opened the batch, and `sprites`
        // counts what then followed. Comparing the two shows whether the announced size matches
        // the sprites really sent.
        size_t maxVertices = 0, maxIndices = 0;
        int sprites = 0;
        uint32_t firstIndex = 0;
    };
    // A working buffer bound to this device, so a sprite drawn alone passes through real buffer
    // code and ends as a DrawBuffers call that the recorder can count.
    DynamicVBO* CreateDynamicVBO() override { return ORVIK_NEW(GenericDynamicVBO, kMemGfxDevice)(*this, kGfxBufferModeDynamic, 0, 0); }
    void BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelsInVBO, uint32_t stride, VertexDeclaration* decl,
                              size_t maxVertices, size_t maxIndices, GfxPrimitiveType topology) override
    {
        batches.push_back(Batch{maxVertices, maxIndices, 0, 0});
        RecordingGfxDevice::BeginDynamicBatching(channels, channelsInVBO, stride, decl, maxVertices, maxIndices, topology);
    }
    void DynamicBatchSprite(const Matrix4x4f& matrix, const SpriteVertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                            uint32_t indexCount, ColorRGBA32 color) override
    {
        // Counts towards the batch opened last. back() on an empty vector is undefined, so
        // BeginDynamicBatching has to come first.
        ++batches.back().sprites;
        colors.push_back(color);
        RecordingGfxDevice::DynamicBatchSprite(matrix, vertices, vertexCount, indices, indexCount, color);
    }
    // Tells the number the next InsertCPUFence will return without using it up, so a caller can
    // tag a sprite before the fence itself is inserted.
    uint32_t GetNextCPUFence() override { return m_NextFence; }
    uint32_t InsertCPUFence() override
    {
        RecordingGfxDevice::InsertCPUFence();
        // Post-increment keeps this in step with GetNextCPUFence: with m_NextFence at 7, both give
        // 7, and only then does the counter move to 8.
        return m_NextFence++;
    }
    void WaitOnCPUFence(uint32_t fence) override
    {
        waited.push_back(fence);
        RecordingGfxDevice::WaitOnCPUFence(fence);
    }

    std::vector<Batch> batches;
    std::vector<ColorRGBA32> colors;
    std::vector<uint32_t> waited;
    // The first fence is 7, not 0, so a test can tell a fence that was really inserted from a
    // zero-initialised value.
    uint32_t m_NextFence = 7;
};

// Installs the batch device as both current and real device for the life of a test. `keep` is
// declared before `device`, so it is constructed before the constructor body replaces the devices,
// and destroyed only after `device` is gone.
struct SpriteDeviceScope
{
    SpriteDeviceScope()
    {
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        device.BeginFrameStats();
    }
    ~SpriteDeviceScope()
    {
        // A destructor body runs before the members are destroyed, so the vertex declarations are
        // released while the device they were made on still exists. The manager may not exist,
        // hence the null test.
        if (MeshVertexFormatManager* formats = GetMeshVertexFormatManagerPtr())
            formats->ReleaseAll();
    }
    KeepGfxDevices keep;
    SpriteBatchDevice device;
};

// Position, colour and first UV set. Packed, that is 12 + 4 + 8 = 24 bytes a vertex, with the
// colour at offset 12 and the UV at 16; the tests that read captured bytes rely on this layout.
ChannelAssigns SpriteChannels()
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    return channels;
}

// Keeps the bytes written into its chunks and what was drawn.
class SpriteCapturingVBO : public DynamicVBO
{
public:
    // Hands out its own vectors as the chunk, so the contents stay readable after ReleaseChunk and
    // DrawChunk. A further granted request overwrites them and may move the storage.
    bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType topology, void** outVertices,
                  void** outIndices) override
    {
        // Counted before the refusal below, so a test can tell "never asked" from "asked and
        // refused".
        ++requests;
        chunkStride = stride;
        chunkTopology = topology;
        if (refuse)
            return false;
        // Filled with a pattern rather than zeros, so a vertex or index the caller failed to write
        // does not pass for a valid zero.
        vertexBytes.assign(size_t(stride) * maxVertices, 0xCD);
        indices.assign(maxIndices, 0xCDCD);
        *outVertices = vertexBytes.data();
        *outIndices = indices.data();
        return true;
    }
    void ReleaseChunk(uint32_t verticesWritten, uint32_t indicesWritten) override
    {
        // The caller may write less than it reserved. These are the counts it says it wrote, and
        // the tests check them before reading the chunk.
        releasedVertices = verticesWritten;
        releasedIndices = indicesWritten;
    }
    void DrawChunk(const ChannelAssigns&, VertexDeclaration* declaration) override
    {
        ++draws;
        drawnDeclaration = declaration;
    }

    int requests = 0, draws = 0;
    bool refuse = false;
    uint32_t chunkStride = 0, releasedVertices = 0, releasedIndices = 0;
    // Starts as quads, so a check for triangles can only pass once GetChunk has been given that
    // topology.
    GfxPrimitiveType chunkTopology = kPrimitiveQuads;
    VertexDeclaration* drawnDeclaration = nullptr;
    std::vector<uint8_t> vertexBytes;
    std::vector<uint16_t> indices;
};

// Swaps in the capturing buffer, for tests that look at vertex and index contents rather than at
// batch calls.
class SpriteCapturingDevice : public RecordingGfxDevice
{
public:
    DynamicVBO* CreateDynamicVBO() override { return ORVIK_NEW(SpriteCapturingVBO, kMemGfxDevice)(); }
    // The cast depends on CreateDynamicVBO above: the dynamic buffer of this device has to be a
    // SpriteCapturingVBO.
    SpriteCapturingVBO& Capture() { return static_cast<SpriteCapturingVBO&>(GetDynamicVBO()); }
};

// Builds sprites and renderers in a test scene and draws them on the device installed by
// `devices`.
class SpriteRendererTest : public ::testing::Test
{
protected:
    // A sprite whose render data holds `vertices` vertices and `indices`
    // indices (all 0: only the counts matter to batching).
    // `owned`: the scene destroys it; otherwise the test does.
    Sprite& MakeSprite(size_t vertices, size_t indices, bool owned = true)
    {
        Sprite& sprite = owned ? scene.Produce<Sprite>(CLASS_Sprite)
                               : *static_cast<Sprite*>(Object::Produce(CLASS_Sprite, 0, kMemBaseObject, kCreateRegistered));
        // A 32 x 16 rectangle without texture, at 100 pixels per unit. The render data is resized
        // afterwards, so the counts a test asks for need not be those of a quad.
        sprite.Initialize(nullptr, Rectf(0, 0, 32, 16), Vector2f(0.5f, 0.5f), 100.0f, 0, kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0));
        SpriteRenderData& rd = sprite.GetRenderData();
        rd.vertices.resize_initialized(vertices, SpriteVertex{Vector3f(0, 0, 0), Vector2f(0, 0)});
        rd.indices.resize_initialized(indices, 0);
        return sprite;
    }
    SpriteRenderer& MakeRenderer(Sprite* sprite)
    {
        // Each renderer gets a game object of its own, so a test can make many that share one
        // sprite.
        Transform& t = scene.Make("s", nullptr, false);
        SpriteRenderer& r = scene.Produce<SpriteRenderer>(CLASS_SpriteRenderer);
        t.GetGameObject().AddComponentInternal(&r);
        r.SetSprite(PPtr<Sprite>(sprite));
        return r;
    }
    // Draws the whole list through one RenderMultiple call on the first renderer, which handles
    // the others through the instance data. That first renderer may itself be without a sprite.
    void DrawAll(const std::vector<SpriteRenderer*>& renderers)
    {
        std::vector<BatchInstanceData> instances(renderers.size());
        for (size_t i = 0; i < renderers.size(); ++i)
        {
            instances[i].xform.SetTranslate(Vector3f(float(i), 0, 0));
            instances[i].renderer = renderers[i];
        }
        RenderMultipleMeshData data;
        // Points into the local vector without owning it, so `instances` has to outlive the
        // RenderMultiple call.
        data.instances = instances.data();
        data.count = int(instances.size());
        // An empty list has no renderers[0] to call, so nothing is drawn.
        renderers.empty() ? void() : renderers[0]->RenderMultiple(data, SpriteChannels());
    }

    // Members are destroyed in reverse order: the scene and its sprites go first, while the
    // recording device is still installed. Swapping the two would destroy sprites, which may still
    // have a fence to wait on, after their device.
    SpriteDeviceScope devices;
    TestScene scene;
};
} // namespace

// A batch takes at most 2048 indices and 65535 vertices. Two sprites of 1000 indices fit (2000)
// and a third would make 3000, so it opens a new batch. A sprite of 3000 indices still gets drawn,
// in a batch of its own. For the vertices, 40000 + 40000 is too many, while 40000 + 25535 is
// exactly 65535 and stays together.
TEST_F(SpriteRendererTest, BatchesCloseAtTheIndexAndVertexLimits)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<size_t, size_t>> sprites; // vertices, indices; (0, 0) = no sprite
        std::vector<std::pair<size_t, int>> batches;    // indices, sprites
    } cases[] = {
        {"1000 x 3", {{4, 1000}, {4, 1000}, {4, 1000}}, {{2000, 2}, {1000, 1}}},
        {"3000 between two small", {{4, 6}, {600, 3000}, {4, 6}}, {{6, 1}, {3000, 1}, {6, 1}}},
        {"a renderer without sprite is passed over", {{4, 6}, {0, 0}, {4, 6}}, {{12, 2}}},
        {"exactly 2048", {{4, 2000}, {4, 48}, {4, 3}}, {{2048, 2}, {3, 1}}},
        // Many vertices, few indices: 16-bit indices offset by the vertices
        // already in the batch would wrap.
        {"vertex total", {{40000, 3}, {40000, 3}, {25535, 3}}, {{3, 1}, {6, 2}}},
    };
    for (const Case& c : cases)
    {
        // The device lives through all the cases, so the batches of the previous one have to go
        // first.
        devices.device.batches.clear();
        std::vector<SpriteRenderer*> renderers;
        for (auto [v, i] : c.sprites)
            renderers.push_back(&MakeRenderer(v == 0 ? nullptr : &MakeSprite(v, i)));
        DrawAll(renderers);
        // Fatal on a mismatch, because the loop below indexes both lists by the same number.
        ASSERT_EQ(devices.device.batches.size(), c.batches.size()) << c.what;
        for (size_t b = 0; b < c.batches.size(); ++b)
        {
            // The announced index count must equal the sum for the sprites in the batch, not
            // merely cover it.
            EXPECT_EQ(devices.device.batches[b].maxIndices, c.batches[b].first) << c.what << " batch " << b;
            EXPECT_EQ(devices.device.batches[b].sprites, c.batches[b].second) << c.what << " batch " << b;
            EXPECT_LE(devices.device.batches[b].maxVertices, 65535u) << c.what;
        }
    }
}

// One quad has 6 indices, so 341 make 2046 and one more would make 2052, past the limit of 2048.
// The remaining 400 - 341 = 59 quads need 354. The renderer without sprite inside the run must
// neither close the batch nor be counted.
TEST_F(SpriteRendererTest, RunsOfOneSpriteFillEachBatchToItsLimit)
{
    // 100 quads, a renderer without sprite, 300 more of the same quad, two
    // sprites too large for any batch, then two quads: 341 quads fill the
    // first batch (2,046 indices), the rest of the run the second.
    Sprite& quad = MakeSprite(4, 6);
    Sprite& large = MakeSprite(600, 3000);
    std::vector<SpriteRenderer*> renderers;
    for (int i = 0; i < 100; ++i)
        renderers.push_back(&MakeRenderer(&quad));
    renderers.push_back(&MakeRenderer(nullptr));
    for (int i = 0; i < 300; ++i)
        renderers.push_back(&MakeRenderer(&quad));
    renderers.push_back(&MakeRenderer(&large));
    // The same large sprite twice in a row: being a run of one sprite does not let them share a
    // batch, since each alone is already past the limit.
    renderers.push_back(&MakeRenderer(&large));
    renderers.push_back(&MakeRenderer(&quad));
    renderers.push_back(&MakeRenderer(&quad));
    DrawAll(renderers);
    const std::vector<std::pair<size_t, int>> expected = {{2046, 341}, {354, 59}, {3000, 1}, {3000, 1}, {12, 2}};
    ASSERT_EQ(expected.size(), devices.device.batches.size());
    for (size_t b = 0; b < expected.size(); ++b)
    {
        EXPECT_EQ(expected[b].first, devices.device.batches[b].maxIndices) << "batch " << b;
        EXPECT_EQ(expected[b].second, devices.device.batches[b].sprites) << "batch " << b;
    }
}

// Reads the bytes of one batch back and checks each vertex for its transform, tint and UV, and
// each index for the offset of its sprite within the batch.
TEST_F(SpriteRendererTest, ABatchHoldsEachSpriteMovedTintedAndItsIndicesRebased)
{
    // In gamma space the tint is stored without conversion, so 0.5 becomes 128 in the expected
    // bytes below.
    ScopedColorSpace colorSpace(kGammaColorSpace);
    SpriteCapturingDevice device;
    // Takes the place of the fixture's device until the end of the test. The device is a local, so
    // the fixture's has to be put back before it goes out of scope.
    SetGfxDevice(&device);
    SetRealGfxDevice(&device);
    // A quad, and a sprite of 9 vertices and 15 indices (rebased in groups of
    // 8, 4, 2 and 1), each vertex and index its own.
    Sprite& quad = MakeSprite(4, 6);
    Sprite& odd = MakeSprite(9, 15);
    for (Sprite* sprite : {&quad, &odd})
    {
        // Gives every vertex its own values, so a swapped or repeated vertex shows: vertex 3
        // becomes position (3, 5, 1.5) with UV (0.3, 0.7).
        SpriteRenderData& rd = sprite->GetRenderData();
        const size_t n = rd.vertices.size();
        for (size_t k = 0; k < n; ++k)
            rd.vertices[k] = SpriteVertex{Vector3f(float(k), 2.0f * float(k) - 1.0f, 0.5f * float(k)),
                                          Vector2f(0.1f * float(k), 1.0f - 0.1f * float(k))};
        // The modulo keeps each index below the vertex count while leaving them out of order. The
        // quad gets 3, 2, 1, 0, 3, 2 and the larger sprite starts 3, 1, 8, 6.
        for (size_t k = 0; k < rd.indices.size(); ++k)
            rd.indices[k] = uint16_t((k * 7 + 3) % n);
    }
    // One draw with the bytes its tint must turn into. The list has two equal neighbours, changes
    // of sprite and tint, and a renderer without sprite in the middle, which must not shift the
    // offsets of those after it.
    struct Drawn
    {
        Sprite* sprite;
        ColorRGBAf tint;
        ColorRGBA32 bytes;
    } const drawn[] = {
        {&quad, {1, 1, 1, 1}, {255, 255, 255, 255}}, {&quad, {1, 1, 1, 1}, {255, 255, 255, 255}},
        {&odd, {1, 0, 0, 0.5f}, {255, 0, 0, 128}},   {nullptr, {1, 1, 1, 1}, {}},
        {&quad, {1, 0, 0, 0.5f}, {255, 0, 0, 128}},  {&odd, {0, 0.5f, 1, 1}, {0, 128, 255, 255}},
    };
    std::vector<BatchInstanceData> instances;
    std::vector<Matrix4x4f> matrices;
    for (size_t i = 0; i < std::size(drawn); ++i)
    {
        SpriteRenderer& r = MakeRenderer(drawn[i].sprite);
        r.SetColor(drawn[i].tint);
        BatchInstanceData instance{};
        // Translation, rotation and uneven scale differ for each instance, so using a neighbour's
        // matrix, or leaving out part of one, moves the vertices.
        instance.xform.SetTRS(Vector3f(float(i), -float(i), 2.0f), AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.3f * float(i)),
                              Vector3f(1.0f + float(i), 1.0f, 0.5f));
        instance.renderer = &r;
        instances.push_back(instance);
    }
    RenderMultipleMeshData data;
    data.instances = instances.data();
    data.count = int(instances.size());
    static_cast<SpriteRenderer*>(instances[0].renderer)->RenderMultiple(data, SpriteChannels());

    SpriteCapturingVBO& vbo = device.Capture();
    // All five sprites come to 48 indices and 30 vertices, far below the limits, so a single draw
    // has to hold them.
    ASSERT_EQ(1, vbo.draws);
    ASSERT_EQ(24u, vbo.chunkStride);
    ASSERT_EQ(4u + 4u + 9u + 4u + 9u, vbo.releasedVertices);
    ASSERT_EQ(6u + 6u + 15u + 6u + 15u, vbo.releasedIndices);
    // `base` is the number of vertices, and `at` the number of indices, written by the sprites
    // before the current one. For the five sprites drawn, `base` runs 0, 4, 8, 17, 21 and `at`
    // runs 0, 6, 12, 27, 33.
    uint32_t base = 0, at = 0;
    for (size_t i = 0; i < std::size(drawn); ++i)
    {
        if (drawn[i].sprite == nullptr)
            continue;
        const SpriteRenderData& rd = drawn[i].sprite->GetRenderData();
        for (size_t v = 0; v < rd.vertices.size(); ++v)
        {
            const uint8_t* bytes = vbo.vertexBytes.data() + (base + v) * 24;
            float position[3], uv[2];
            ColorRGBA32 colour;
            // Copied out with memcpy because the chunk is plain bytes: position at 0, colour at
            // 12, UV at 16.
            std::memcpy(position, bytes, 12);
            std::memcpy(&colour, bytes + 12, 4);
            std::memcpy(uv, bytes + 16, 8);
            // The expected position is worked out with the instance's own matrix. The small
            // tolerance allows for a different order of float operations in the batching code.
            const Vector3f want = instances[i].xform.MultiplyPoint3(rd.vertices[v].pos);
            EXPECT_NEAR(want.x, position[0], 1e-5f) << "sprite " << i << " vertex " << v;
            EXPECT_NEAR(want.y, position[1], 1e-5f) << "sprite " << i << " vertex " << v;
            EXPECT_NEAR(want.z, position[2], 1e-5f) << "sprite " << i << " vertex " << v;
            EXPECT_EQ(drawn[i].bytes.AsUInt32(), colour.AsUInt32()) << "sprite " << i;
            EXPECT_EQ(rd.vertices[v].uv, Vector2f(uv[0], uv[1])) << "sprite " << i << " vertex " << v;
        }
        // Each stored index is the sprite's own plus `base`: index 3 of the third sprite, which
        // begins at vertex 8, must read 11.
        for (size_t k = 0; k < rd.indices.size(); ++k)
            EXPECT_EQ(rd.indices[k] + base, vbo.indices[at + k]) << "sprite " << i << " index " << k;
        base += uint32_t(rd.vertices.size());
        at += uint32_t(rd.indices.size());
    }

    // Releases the declarations while the local device is still alive, and only then gives the
    // fixture's device its place back.
    if (MeshVertexFormatManager* formats = GetMeshVertexFormatManagerPtr())
        formats->ReleaseAll();
    SetGfxDevice(&devices.device);
    SetRealGfxDevice(&devices.device);
}

// A batch may still be reading a sprite's geometry after RenderMultiple returns, so the sprites in
// it carry a fence, and destroying one has to wait for that fence first.
TEST_F(SpriteRendererTest, BatchedSpritesWaitForTheirFenceBeforeGoing)
{
    // Not owned by the scene, because the test destroys this sprite itself further down.
    Sprite& a = MakeSprite(4, 6, false);
    Sprite& b = MakeSprite(4, 6);
    SpriteRenderer& ra = MakeRenderer(&a);
    SpriteRenderer& rb = MakeRenderer(&b);
    DrawAll({&ra, &rb});
    // One fence serves the whole batch; both sprites are marked with it.
    EXPECT_EQ(devices.device.CountCalls("InsertCPUFence"), 1);
    EXPECT_TRUE(a.HasRenderThreadFence());
    EXPECT_TRUE(b.HasRenderThreadFence());
    DestroySingleObject(&a);
    // Drops the renderer's reference to the destroyed sprite. The single wait checked next is that
    // of `a`; `b` is still alive and has not waited.
    ra.SetSprite(PPtr<Sprite>());
    ASSERT_EQ(devices.device.waited.size(), 1u);
    EXPECT_EQ(devices.device.waited[0], 7u) << "the fence inserted after the batch";
    // A sprite drawn alone is copied at once: no fence.
    Sprite& c = MakeSprite(4, 6);
    SpriteRenderer& rc = MakeRenderer(&c);
    rc.Render(0, SpriteChannels());
    EXPECT_FALSE(c.HasRenderThreadFence());
}

TEST_F(SpriteRendererTest, SingleDrawThroughTheDynamicBuffer)
{
    Sprite& sprite = MakeSprite(4, 6);
    SpriteRenderer& r = MakeRenderer(&sprite);
    // Making the sprite and renderer may already have reached the device, so the count starts
    // afresh just before the draw.
    devices.device.ClearCalls();
    r.Render(0, SpriteChannels());
    EXPECT_EQ(devices.device.CountCalls("DrawBuffers"), 1);
    // Nothing to draw: no draw call.
    SpriteRenderer& empty = MakeRenderer(nullptr);
    devices.device.ClearCalls();
    empty.Render(0, SpriteChannels());
    EXPECT_EQ(devices.device.CountCalls("DrawBuffers"), 0);
}

// Conversion of a float colour to the bytes a vertex stores. In linear space 0.5 becomes about
// 0.214, stored as 55, while alpha keeps its plain 0.5 as 128. Values outside 0 to 1 are clamped
// (-2 to 0, 7 to 255), and 0.02 is so small in linear space that it rounds to 0. The swizzle
// exchanges red and blue.
TEST_F(SpriteRendererTest, DeviceColors)
{
    // The capabilities are global, so they are saved here and put back at the end, or the swizzle
    // setting would leak into later tests.
    GraphicsCaps saved = gGraphicsCaps;
    ScopedColorSpace colorSpace;
    struct Case
    {
        ColorRGBAf colour;
        ColorSpace space;
        bool swizzle;
        ColorRGBA32 bytes;
    } cases[] = {
        {{1, 0.5f, 0, 1}, kGammaColorSpace, false, {255, 128, 0, 255}},    {{1, 0.5f, 0, 1}, kLinearColorSpace, false, {255, 55, 0, 255}},
        {{1, 0.5f, 0, 0.5f}, kLinearColorSpace, false, {255, 55, 0, 128}}, {{1, 0.5f, 0, 1}, kGammaColorSpace, true, {0, 128, 255, 255}},
        {{-2, 7, 0.02f, 1}, kLinearColorSpace, false, {0, 255, 0, 255}},
    };
    for (const Case& c : cases)
    {
        colorSpace.Set(c.space);
        gGraphicsCaps.needsVertexColorSwizzle = c.swizzle;
        ColorRGBA32 got = GetDeviceColor(c.colour, devices.device);
        EXPECT_EQ(got.AsUInt32(), c.bytes.AsUInt32()) << int(got.r) << "," << int(got.g) << "," << int(got.b) << "," << int(got.a);
    }
    gGraphicsCaps = saved;
}

// Unlike a batch, this path applies no transform and leaves the indices as they are. The tint also
// skips the conversion tested in DeviceColors: under linear space 0.5 still gives 128, not 55.
TEST_F(SpriteRendererTest, DrawSpriteRawCopiesTheMeshAsItStandsWithItsTint)
{
    GraphicsCaps saved = gGraphicsCaps;
    ScopedColorSpace colorSpace(kLinearColorSpace); // the tint is not converted
    SpriteCapturingDevice device;
    SetGfxDevice(&device);
    SetRealGfxDevice(&device);
    // Uses the geometry that Initialize builds for a full rectangle, four vertices and six
    // indices, instead of the uniform vertices MakeSprite asks for.
    Sprite& sprite = scene.Produce<Sprite>(CLASS_Sprite);
    sprite.Initialize(nullptr, Rectf(10, 20, 64, 32), Vector2f(0.5f, 0.5f), 100.0f, 0, kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0));
    const SpriteRenderData& rd = sprite.GetRenderData();
    ASSERT_EQ(4u, rd.vertices.size());
    // The tint is clamped before it becomes bytes: 2 gives 255, -1 gives 0, and NaN has to come
    // out as 0 too. 0.25 is 63.75 of 255 and rounds to 64.
    struct Case
    {
        ColorRGBAf tint;
        bool swizzle;
        ColorRGBA32 bytes; // in stored order
    } cases[] = {
        {{1, 0.5f, 0, 0.25f}, false, {255, 128, 0, 64}},
        {{2, -1, NAN, 1}, false, {255, 0, 0, 255}},
        {{1, 0.5f, 0, 1}, true, {0, 128, 255, 255}},
    };
    for (const Case& c : cases)
    {
        gGraphicsCaps.needsVertexColorSwizzle = c.swizzle;
        // The same capturing buffer serves every case, so its draw count is reset for the check
        // below.
        device.Capture().draws = 0;
        DrawUtil::DrawSpriteRaw(SpriteChannels(), sprite, c.tint);
        SpriteCapturingVBO& vbo = device.Capture();
        ASSERT_EQ(1, vbo.draws);
        EXPECT_EQ(kPrimitiveTriangles, vbo.chunkTopology);
        // Position, colour, UV.
        ASSERT_EQ(24u, vbo.chunkStride);
        ASSERT_EQ(4u, vbo.releasedVertices);
        ASSERT_EQ(6u, vbo.releasedIndices);
        for (size_t v = 0; v < 4; ++v)
        {
            const uint8_t* at = vbo.vertexBytes.data() + v * 24;
            float position[3], uv[2];
            ColorRGBA32 colour;
            std::memcpy(position, at, 12);
            std::memcpy(&colour, at + 12, 4);
            std::memcpy(uv, at + 16, 8);
            EXPECT_EQ(rd.vertices[v].pos, Vector3f(position[0], position[1], position[2])) << v;
            EXPECT_EQ(c.bytes.AsUInt32(), colour.AsUInt32())
                << int(colour.r) << "," << int(colour.g) << "," << int(colour.b) << "," << int(colour.a);
            EXPECT_EQ(rd.vertices[v].uv, Vector2f(uv[0], uv[1])) << v;
        }
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(rd.indices[i], vbo.indices[i]) << i;
    }
    // A shader that reads normals gets them (facing -z) after the position.
    ChannelAssigns lit = SpriteChannels();
    // The normal adds three floats, so the stride grows from 24 to 36 bytes and the normal is read
    // at offset 12, where the colour was before.
    lit.Bind(kShaderChannelNormal, kVertexCompNormal);
    DrawUtil::DrawSpriteRaw(lit, sprite, ColorRGBAf(1, 1, 1, 1));
    ASSERT_EQ(36u, device.Capture().chunkStride);
    float normal[3];
    std::memcpy(normal, device.Capture().vertexBytes.data() + 12, 12);
    EXPECT_EQ(Vector3f(0, 0, -1), Vector3f(normal[0], normal[1], normal[2]));

    // No indices: no chunk asked for; no chunk granted: no draw.
    device.Capture().requests = device.Capture().draws = 0;
    Sprite& bare = MakeSprite(4, 0);
    DrawUtil::DrawSpriteRaw(SpriteChannels(), bare, ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(0, device.Capture().requests);
    // The request is counted although it is refused. One request and no draw therefore shows that
    // the sprite was tried and the draw given up.
    device.Capture().refuse = true;
    DrawUtil::DrawSpriteRaw(SpriteChannels(), sprite, ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(1, device.Capture().requests);
    EXPECT_EQ(0, device.Capture().draws);

    // Declarations made for this device go with it.
    if (MeshVertexFormatManager* formats = GetMeshVertexFormatManagerPtr())
        formats->ReleaseAll();
    SetGfxDevice(&devices.device);
    SetRealGfxDevice(&devices.device);
    gGraphicsCaps = saved;
}

// Follows one renderer from having no sprite, through taking a textured one, to being written out
// and read back by another.
TEST_F(SpriteRendererTest, BoundsPropertiesAndStoredForm)
{
    SpriteRenderer& r = MakeRenderer(nullptr);
    EXPECT_EQ(r.GetShadowCastingMode(), 0);
    EXPECT_FALSE(r.GetReceiveShadows());
    // Without a sprite the box has to collapse to zero size.
    r.UpdateLocalAABB();
    EXPECT_EQ(r.GetTransformInfo().localAABB.GetExtent(), Vector3f(0, 0, 0));

    Texture2D& texture = scene.Produce<Texture2D>(CLASS_Texture2D);
    ASSERT_TRUE(texture.InitTexture(64, 32, kTexFormatRGBA32));
    Sprite& sprite = scene.Produce<Sprite>(CLASS_Sprite);
    sprite.Initialize(&texture, Rectf(0, 0, 64, 32), Vector2f(0.5f, 0.5f), 100.0f, 0, kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0));
    r.SetSprite(&sprite);
    r.UpdateLocalAABB();
    EXPECT_EQ(r.GetTransformInfo().localAABB.GetExtent(), sprite.GetBounds().GetExtent());
    // Setting the sprite fills the renderer's property block with the sprite's texture, so the
    // shader receives it without a change to the material.
    ASSERT_TRUE(r.HasPropertyBlock());
    const MaterialPropertyBlock& block = *r.GetCustomProperties();
    const Vector4f* texel = block.FindVector(Kromel::FastPropertyName("_MainTex_TexelSize"));
    ASSERT_NE(texel, nullptr);
    // Width and height follow their reciprocals. Both sizes are powers of two, so 1/64 and 1/32
    // are exact floats and can be compared with ==.
    EXPECT_EQ(*texel, Vector4f(1 / 64.0f, 1 / 32.0f, 64, 32));
    EXPECT_EQ(block.FindTexture(Kromel::FastPropertyName("_MainTex")), texture.GetUnscaledTextureID());

    // The same sprite again leaves the bounds alone.
    r.RefreshTransformInfo();
    // The refresh just before cleared the dirty flag, so a flag set now could only come from this
    // call.
    r.SetSprite(&sprite);
    EXPECT_FALSE(r.IsTransformInfoDirty());

    // All four components are exact in binary, so the value read back can be compared without a
    // tolerance.
    r.SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
    dynamic_array<UInt8> bytes = WriteObjectToBytes(r);
    SpriteRenderer& copy = scene.Produce<SpriteRenderer>(CLASS_SpriteRenderer);
    ReadObjectFromBytes(copy, bytes);
    // The reference to the sprite is stored as an identifier, so the copy points at the same
    // sprite and not at a duplicate.
    EXPECT_EQ(copy.GetSprite().GetInstanceID(), sprite.GetInstanceID());
    EXPECT_EQ(copy.GetColor().b, 0.75f);
}

// SmartReset sizes the rect from the sprite on the same game object. Three states are run in turn:
// no renderer, a renderer without sprite (1 x 1), and a renderer with one.
TEST_F(SpriteRendererTest, RectTransformFitsItsSprite)
{
    UI::RectTransform& rect = scene.MakeRect("ui", nullptr, false);
    rect.SmartReset(); // no sprite renderer: nothing changes
    const Vector2f sizeBefore = rect.GetSizeDelta();

    SpriteRenderer& r = scene.Produce<SpriteRenderer>(CLASS_SpriteRenderer);
    rect.GetGameObject().AddComponentInternal(&r);
    rect.SmartReset();
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(1, 1)) << "a renderer without sprite";
    (void)sizeBefore;

    Sprite& sprite = scene.Produce<Sprite>(CLASS_Sprite);
    sprite.Initialize(nullptr, Rectf(0, 0, 64, 32), Vector2f(0.25f, 0.75f), 100.0f, 0, kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0));
    r.SetSprite(&sprite);
    rect.SmartReset();
    // Size in units is pixels divided by pixels per unit: 64 / 100 = 0.64 and 32 / 100 = 0.32. The
    // pivot is taken over from the sprite as a fraction of its rectangle.
    EXPECT_NEAR(rect.GetSizeDelta().x, 0.64f, 1e-6f);
    EXPECT_NEAR(rect.GetSizeDelta().y, 0.32f, 1e-6f);
    EXPECT_NEAR(rect.GetPivot().x, 0.25f, 1e-5f);
    EXPECT_NEAR(rect.GetPivot().y, 0.75f, 1e-5f);
}

// Animation can drive the sprite only through the exact name m_Sprite and only as an object
// reference. Another case, a trailing space or a plain value is refused.
TEST_F(SpriteRendererTest, AnimationBindingTakesOnlyTheSpriteReference)
{
    SpriteRendererAnimationBinding binding;
    struct Case
    {
        const char* attribute;
        bool pptr;
        bool accepted;
    } cases[] = {{"m_Sprite", true, true},
                 {"m_Sprite", false, false},
                 {"m_sprite", true, false},
                 {"m_Sprite ", true, false},
                 {"m_Color", true, false}};
    for (const Case& c : cases)
    {
        OrvikEngine::Animation::GenericBinding generic;
        // A marker value: a refused name must leave the binding untouched at 1234, while an
        // accepted one sets the attribute to 0.
        generic.attribute = 1234;
        EXPECT_EQ(binding.GenerateBinding(c.attribute, c.pptr, generic), c.accepted) << c.attribute << " " << c.pptr;
        EXPECT_EQ(generic.attribute, c.accepted ? 0u : 1234u) << c.attribute;
    }

    SpriteRenderer& r = MakeRenderer(nullptr);
    Sprite& sprite = MakeSprite(4, 6);
    OrvikEngine::Animation::GenericBinding generic;
    OrvikEngine::Animation::BoundCurve bound;
    bound.targetObject = &r;
    // The bind returns the class of object the curve has to supply, here a sprite.
    EXPECT_EQ(binding.BindValue(r, generic, bound), CLASS_Sprite);
    // The curve carries an instance ID rather than a pointer. Writing it must change the
    // renderer's sprite, and reading the value back must give the same ID.
    binding.SetPPtrValue(bound, sprite.GetInstanceID());
    EXPECT_EQ(r.GetSprite().GetInstanceID(), sprite.GetInstanceID());
    EXPECT_EQ(binding.GetPPtrValue(bound), sprite.GetInstanceID());
}

// Start-up runs every class's post-initialisation after the initialisation:
// the renderer's hooks (here the rect transform's sprite fit) outlive it.
TEST_F(SpriteRendererTest, TheClassHooksOutliveThePostInitialisationOfTheClasses)
{
    // Runs the post-initialisation before any object of the test exists, so the fit below depends
    // on the hooks still being registered after it.
    Object::CallPostInitializeClass();
    UI::RectTransform& rect = scene.MakeRect("ui", nullptr, false);
    SpriteRenderer& r = scene.Produce<SpriteRenderer>(CLASS_SpriteRenderer);
    rect.GetGameObject().AddComponentInternal(&r);
    Sprite& sprite = scene.Produce<Sprite>(CLASS_Sprite);
    // The same rectangle, pivot and scale as in RectTransformFitsItsSprite, so the same 0.64 x
    // 0.32 is expected.
    sprite.Initialize(nullptr, Rectf(0, 0, 64, 32), Vector2f(0.25f, 0.75f), 100.0f, 0, kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0));
    r.SetSprite(&sprite);
    rect.SmartReset();
    EXPECT_NEAR(rect.GetSizeDelta().x, 0.64f, 1e-6f) << "the sprite fit was dropped after the class's initialisation";
    EXPECT_NEAR(rect.GetSizeDelta().y, 0.32f, 1e-6f);
}
