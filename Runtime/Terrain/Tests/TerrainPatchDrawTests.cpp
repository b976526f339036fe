// Handing patches to the camera and drawing them: one patch renderer per
// splat material near the camera and one with the base map far away, the
// uploads of a still and of a moving camera, the oldest free vertex buffer
// reused first, the device's release, the 32-byte vertex layout, the white
// colour stream, the stitched index lists and the world positions along a
// seam between levels, and patch renderers whose terrain renderer went away
// before the camera drew them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/TerrainIndexGenerator.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

namespace
{
// Keeps what the terrain sends: each draw's buffers, stream count and index
// count, and the bytes of every upload.
class PatchRecordingDevice : public RecordingGfxDevice
{
public:
    // One recorded draw call. The pointers serve as identities for comparing draws and for looking
    // up the uploaded bytes; the tests never dereference them.
    struct Draw
    {
        IndexBuffer* indices;
        VertexBuffer* vertices;
        int streamCount;
        uint32_t indexCount;
    };
    // Notes the call, then passes it on so the base class still counts it. The record takes the
    // first stream and the first range without a check, so a call needs at least one of each. The
    // white colour stream shows up as a streamCount of 2, while vertices stays the patch's own
    // buffer.
    void DrawBuffers(IndexBuffer* indexBuf, const VertexStreamSource* vertexStreams, int vertexStreamCount,
                     const DrawBuffersRange* drawRanges, int drawRangeCount, VertexDeclaration* vertexDecl,
                     const ChannelAssigns& channels) override
    {
        draws.push_back({indexBuf, vertexStreams[0].buffer, vertexStreamCount, drawRanges[0].indexCount});
        RecordingGfxDevice::DrawBuffers(indexBuf, vertexStreams, vertexStreamCount, drawRanges, drawRangeCount, vertexDecl, channels);
    }
    void UpdateVertexBuffer(VertexBuffer* buffer, GfxBufferMode mode, GfxBufferLabel label, size_t size, const void* data,
                            uint32_t flags) override
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        // assign replaces the earlier bytes, so the map holds the last upload to each buffer. The
        // copy stays readable after the renderer has reclaimed the buffer, which the layout and
        // seam tests depend on.
        vertexData[buffer].assign(bytes, bytes + size);
        RecordingGfxDevice::UpdateVertexBuffer(buffer, mode, label, size, data, flags);
    }
    void UpdateIndexBuffer(IndexBuffer* buffer, GfxBufferMode mode, GfxBufferLabel label, size_t size, const void* data,
                           uint32_t flags) override
    {
        const uint16_t* indices = static_cast<const uint16_t*>(data);
        // The size arrives in bytes and the indices are 16 bits wide: 3072 bytes become 1536
        // indices, the 512 triangles of a full patch.
        indexData[buffer].assign(indices, indices + size / sizeof(uint16_t));
        RecordingGfxDevice::UpdateIndexBuffer(buffer, mode, label, size, data, flags);
    }

    std::vector<Draw> draws;
    std::map<VertexBuffer*, std::vector<uint8_t>> vertexData;
    std::map<IndexBuffer*, std::vector<uint16_t>> indexData;
};

// Runs a terrain renderer against the recording device without a real render loop. A test makes
// data and a renderer, calls Cull to choose levels and hand patch renderers to the first camera,
// then Draw to render and drop them, and reads the result from the device's records and call
// counts.
class TerrainPatchDraw : public ::testing::Test
{
protected:
    TerrainPatchDraw() : cameras(scope)
    {
        // The body runs after the member initialisers, so previousMain and previousReal already
        // hold the devices that were current before the test.
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        splat[0] = &scope.Produce<Material>(CLASS_Material);
        splat[1] = &scope.Produce<Material>(CLASS_Material);
        basemap = &scope.Produce<Material>(CLASS_Material);
    }
    ~TerrainPatchDraw() override
    {
        // The camera's patch renderers and the terrain renderers go while the recording device is
        // still current, so device calls made by their destruction reach it and not the restored
        // device.
        cameras.first->ClearIntermediateRenderers();
        renderers.clear();
        SetGfxDevice(previousMain);
        SetRealGfxDevice(previousReal);
    }

    // Heights of the world's sample column x + offsetX.
    TerrainData& MakeData(int resolution, int offsetX = 0, const char* name = "Ground")
    {
        TerrainData& data = scope.MakeData(name);
        Heightmap& heightmap = data.GetHeightmap();
        heightmap.SetResolution(resolution);
        // One unit between samples: at resolution 65 the terrain is 64 units wide, so sample
        // indices and terrain-space x and z are the same numbers. The layout, seam and mesh tests
        // compare them directly.
        heightmap.SetSize(Vector3f(float(resolution - 1), 50.0f, float(resolution - 1)));
        // Raw heights stay between 7000 and 25000. The offset shifts the wave along x, so column 0
        // of a terrain made with offset 64 equals column 64 of one made with offset 0, which gives
        // two neighbours a matching border.
        FillRawHeights(heightmap,
                       [offsetX](int x, int y) { return int(16000.0 + 9000.0 * std::sin((x + offsetX) * 0.37) * std::cos(y * 0.23)); });
        return data;
    }
    TerrainRenderer& MakeRenderer(TerrainData& data, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f))
    {
        // Held by pointer, so a returned reference stays valid when a later call grows the vector.
        // The seam test holds two of them at once.
        renderers.push_back(std::make_unique<TerrainRenderer>(0, PPtr<TerrainData>(&data), position));
        return *renderers.back();
    }
    // Steps 1 to 3 for the first camera at the position.
    void Cull(TerrainRenderer& renderer, const Vector3f& position, float levelFactor, float basemapDistance = 1e30f, int maximumLOD = 0)
    {
        // The position goes to the level choice alone; the camera object is not moved. With
        // basemapDistance at 1e30 the patches take the two splat materials, with 0 they take the
        // base map. Step 3 adds to the camera's list, so a test that culls twice without a Draw
        // between would count both sets.
        renderer.ChooseLevels(position, maximumLOD, levelFactor, basemapDistance);
        renderer.RenderStep2();
        renderer.RenderStep3(*cameras.first, 0, false, 0, nullptr, splat, 2, basemap);
    }
    // Draws the camera's patch renderers, then drops them as a camera does after its render.
    void Draw(bool withColor = false, bool clear = true)
    {
        // Without the colour channel a patch binds a single vertex stream; binding it as well
        // makes the terrain add the second one.
        ChannelAssigns channels;
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelNormal, kVertexCompNormal);
        channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord);
        if (withColor)
            channels.Bind(kShaderChannelColor, kVertexCompColor);
        IntermediateRenderers& list = cameras.first->GetIntermediateRenderers();
        for (size_t i = 0; i < list.GetRendererCount(); ++i)
            list.GetSceneNodes()[i].renderer->Render(0, channels);
        if (clear)
            cameras.first->ClearIntermediateRenderers();
    }
    size_t HandedOut() { return cameras.first->GetIntermediateRenderers().GetRendererCount(); }
    static int CountDrawn(const TerrainRenderer& renderer)
    {
        // Counts the quad tree nodes marked for drawing by the last Cull. It is a count of patches
        // and not of draws: with two splat materials each patch is drawn twice.
        int count = 0;
        for (const QuadTreeNode& node : renderer.GetNodes())
            count += node.visibility == QuadTreeNode::kDrawn ? 1 : 0;
        return count;
    }

    TerrainScope scope;
    GfxDevice* previousMain = GetUncheckedGfxDevice();
    GfxDevice* previousReal = GetUncheckedRealGfxDevice();
    TerrainCameraScope cameras;
    PatchRecordingDevice device;
    Material* splat[2];
    Material* basemap;
    std::vector<std::unique_ptr<TerrainRenderer>> renderers;
};

TEST_F(TerrainPatchDraw, NearPatchesDrawOncePerSplatMaterialAndFarOnesWithTheBaseMap)
{
    // The two extremes of the base map distance: 1e30 puts all patches inside it, so each is
    // handed out once per splat material, and 0 puts even the nearest one outside, so each is
    // handed out once.
    struct Case
    {
        float basemapDistance;
        int perPatch;
        bool near;
    } cases[] = {{1e30f, 2, true}, {0.0f, 1, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.basemapDistance);
        TerrainRenderer& renderer = MakeRenderer(MakeData(65));
        Cull(renderer, Vector3f(5.0f, 60.0f, 5.0f), 40.0f, c.basemapDistance);
        const int drawn = CountDrawn(renderer);
        // The root alone would give 1. More than one patch proves the tree was split, so the
        // counts below say something about several patches.
        ASSERT_GT(drawn, 1);
        IntermediateRenderers& list = cameras.first->GetIntermediateRenderers();
        ASSERT_EQ(size_t(drawn * c.perPatch), list.GetRendererCount());
        // A multiset, because the same material is expected once for each drawn patch and its
        // number of occurrences is what is checked.
        std::multiset<int> materials;
        for (size_t i = 0; i < list.GetRendererCount(); ++i)
        {
            BaseRenderer* patch = list.GetSceneNodes()[i].renderer;
            materials.insert(patch->GetMaterial(0).GetInstanceID());
            EXPECT_EQ(0, patch->GetLayer());
        }
        if (c.near)
        {
            EXPECT_EQ(size_t(drawn), materials.count(splat[0]->GetInstanceID()));
            EXPECT_EQ(size_t(drawn), materials.count(splat[1]->GetInstanceID()));
        }
        else
        {
            EXPECT_EQ(size_t(drawn), materials.count(basemap->GetInstanceID()));
        }
        // Draw also empties the camera's list, so the second case starts from zero even though the
        // first case's terrain renderer is still alive.
        Draw();
        EXPECT_EQ(size_t(drawn * c.perPatch), device.draws.size());
        device.draws.clear();
    }
}

TEST_F(TerrainPatchDraw, AStillCameraUploadsNothingAfterTheFirstFrame)
{
    TerrainRenderer& renderer = MakeRenderer(MakeData(129));
    Cull(renderer, Vector3f(10.0f, 40.0f, 10.0f), 40.0f);
    Draw();
    const int drawn = CountDrawn(renderer);
    ASSERT_GT(drawn, 4);
    // Each drawn patch got its own buffer; each edge mask in use one index list.
    EXPECT_EQ(drawn, device.CountCalls("UpdateVertexBuffer"));
    // Both splat draws of a patch share its vertex buffer, so the distinct buffers number as many
    // as the patches, half the draws. Index lists are shared between patches with the same edge
    // mask.
    std::set<IndexBuffer*> indexBuffers;
    std::set<VertexBuffer*> vertexBuffers;
    for (const PatchRecordingDevice::Draw& d : device.draws)
        indexBuffers.insert(d.indices), vertexBuffers.insert(d.vertices);
    EXPECT_EQ(size_t(drawn), vertexBuffers.size());
    EXPECT_EQ(int(indexBuffers.size()), device.CountCalls("UpdateIndexBuffer"));

    // The call counts and the draw list are separate records and both need clearing, or the first
    // frame would be counted again.
    device.ClearCalls();
    device.draws.clear();
    for (int frame = 0; frame < 3; ++frame)
    {
        Cull(renderer, Vector3f(10.0f, 40.0f, 10.0f), 40.0f);
        Draw();
    }
    EXPECT_EQ(0, device.CountCalls("UpdateVertexBuffer"));
    EXPECT_EQ(0, device.CountCalls("UpdateIndexBuffer"));
    EXPECT_EQ(0, device.CountCalls("CreateVertexBuffer"));
    // Three frames with two materials per patch: the draws go on in full while the uploads stay at
    // zero.
    EXPECT_EQ(size_t(3 * drawn * 2), device.draws.size());
}

TEST_F(TerrainPatchDraw, MergedPatchesFreeTheirBuffersAndTheOldestIsReusedFirst)
{
    TerrainRenderer& renderer = MakeRenderer(MakeData(65));
    Cull(renderer, Vector3f(5.0f, 40.0f, 5.0f), 40.0f);
    Draw();
    const int drawn = CountDrawn(renderer);
    // More than one drawn patch means the root was split and has no buffer yet, so it must take
    // one when it is drawn from afar.
    ASSERT_GT(drawn, 1);
    EXPECT_EQ(0u, renderer.GetFreeVertexBufferCount());

    // From far away only the root is drawn: every patch buffer is freed.
    device.ClearCalls();
    Cull(renderer, Vector3f(5000.0f, 40.0f, 5000.0f), 40.0f);
    ASSERT_EQ(1, CountDrawn(renderer));
    // Culling alone returns the buffers of the merged patches; the root takes its own when it is
    // drawn. That is why the free list is read between Cull and Draw, when it still holds all of
    // them.
    ASSERT_EQ(size_t(drawn), renderer.GetFreeVertexBufferCount());
    VertexBuffer* oldest = renderer.GetFreeVertexBuffers()[0];
    VertexBuffer* second = renderer.GetFreeVertexBuffers()[1];
    Draw();
    EXPECT_EQ(oldest, renderer.GetRoot().vertexBuffer);
    // The list is used from the front: the root took entry 0 and the former entry 1 moved up, with
    // one upload and no new buffer.
    EXPECT_EQ(second, renderer.GetFreeVertexBuffers()[0]);
    EXPECT_EQ(size_t(drawn - 1), renderer.GetFreeVertexBufferCount());
    EXPECT_EQ(0, device.CountCalls("CreateVertexBuffer"));
    EXPECT_EQ(1, device.CountCalls("UpdateVertexBuffer"));
}

TEST_F(TerrainPatchDraw, AfterTheDeviceReleaseTheSamePatchesDrawFromNewBuffers)
{
    TerrainRenderer& renderer = MakeRenderer(MakeData(65));
    const Vector3f camera(20.0f, 30.0f, 3.0f);
    Cull(renderer, camera, 40.0f);
    Draw();
    // Draws are remembered with their index counts because the buffers are deleted below; after
    // the reload, the counts are what can still be compared.
    std::vector<std::pair<IndexBuffer*, uint32_t>> before;
    for (const PatchRecordingDevice::Draw& d : device.draws)
        before.push_back({d.indices, d.indexCount});
    const int drawn = CountDrawn(renderer);

    device.ClearCalls();
    device.draws.clear();
    renderer.UnloadFromGfxDevice();
    renderer.ReloadToGfxDevice();
    EXPECT_EQ(drawn, device.CountCalls("DeleteVertexBuffer"));
    // Many draws share an index list, so the set reduces them to the distinct ones, each of which
    // must be deleted once.
    EXPECT_EQ(int(std::set<std::pair<IndexBuffer*, uint32_t>>(before.begin(), before.end()).size()),
              device.CountCalls("DeleteIndexBuffer"));
    EXPECT_EQ(0u, renderer.GetFreeVertexBufferCount());

    Cull(renderer, camera, 40.0f);
    Draw();
    EXPECT_EQ(drawn, CountDrawn(renderer));
    // The count runs from before the release, so it also shows that the reload creates no vertex
    // buffers of its own beyond the one per drawn patch.
    EXPECT_EQ(drawn, device.CountCalls("CreateVertexBuffer"));
    EXPECT_EQ(drawn, device.CountCalls("UpdateVertexBuffer"));
    ASSERT_EQ(before.size(), device.draws.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(before[i].second, device.draws[i].indexCount);
}

TEST_F(TerrainPatchDraw, PatchVerticesAreInterleavedInThirtyTwoBytes)
{
    TerrainData& data = MakeData(65);
    TerrainRenderer& renderer = MakeRenderer(data, Vector3f(100.0f, 0.0f, 0.0f));
    int count = 0;
    int stride = 0;
    // Patch x 1, y 2 at level 0: 17 x 17 vertices, 289 in all, starting at sample (16, 32). The
    // buffer belongs to no node here, so the test has to hand it back itself.
    VertexBuffer* buffer = renderer.GetPatchVertexStream(1, 2, 0, count, stride);
    EXPECT_EQ(289, count);
    EXPECT_EQ(32, stride);
    // The renderer frees the buffer with its others.
    renderer.ReclaimPatchVertexBuffer(buffer);
    const std::vector<uint8_t>& bytes = device.vertexData[buffer];
    ASSERT_EQ(size_t(289 * 32), bytes.size());
    const Heightmap& heightmap = data.GetHeightmap();
    const struct
    {
        int i, j;
    } samples[] = {{0, 0}, {3, 5}, {16, 16}};
    for (const auto& s : samples)
    {
        SCOPED_TRACE(testing::Message() << s.i << ", " << s.j);
        float v[8];
        // Vertices run with x outer and z inner. Sample (3, 5) is vertex 3 * 17 + 5 = 56 at byte
        // 1792, which is heightmap sample (19, 37) with texture coordinates 19/64 and 37/64. The
        // eight floats are position, normal and texture coordinates.
        std::memcpy(v, &bytes[size_t(s.i * 17 + s.j) * 32], sizeof(v));
        const int sx = 16 + s.i;
        const int sy = 32 + s.j;
        // Terrain space: the object matrix adds the terrain's position.
        EXPECT_FLOAT_EQ(float(sx), v[0]);
        EXPECT_FLOAT_EQ(heightmap.GetHeight(sx, sy), v[1]);
        EXPECT_FLOAT_EQ(float(sy), v[2]);
        EXPECT_NEAR(1.0f, std::sqrt(v[3] * v[3] + v[4] * v[4] + v[5] * v[5]), 1e-4f);
        EXPECT_GT(v[4], 0.0f);
        EXPECT_FLOAT_EQ(sx / 64.0f, v[6]);
        EXPECT_FLOAT_EQ(sy / 64.0f, v[7]);
    }
    const VertexChannelsInfo& channels = renderer.GetPatchChannels();
    // Both texture coordinate channels read the same bytes, so a second set costs no space in the
    // vertex. Colour is not in this layout and has to come from the second stream.
    EXPECT_EQ(channels[kShaderChannelTexCoord0], channels[kShaderChannelTexCoord1]);
    EXPECT_FALSE(channels[kShaderChannelColor].IsValid());
}

TEST_F(TerrainPatchDraw, APassThatBindsColourGetsTheWhiteSecondStream)
{
    TerrainRenderer& renderer = MakeRenderer(MakeData(65));
    for (bool color : {false, true})
    {
        SCOPED_TRACE(color);
        device.draws.clear();
        Cull(renderer, Vector3f(5.0f, 40.0f, 5.0f), 40.0f);
        Draw(color);
        // Without this check an empty list would let the loop below pass without looking at
        // anything.
        ASSERT_FALSE(device.draws.empty());
        for (const PatchRecordingDevice::Draw& d : device.draws)
            EXPECT_EQ(color ? 2 : 1, d.streamCount);
    }
}

TEST_F(TerrainPatchDraw, IndexListsFollowTheEdgeMask)
{
    TerrainRenderer& renderer = MakeRenderer(MakeData(65));
    // A full patch has 16 x 16 x 2 = 512 triangles. A stitched side has 8 border segments in place
    // of 16 and loses 8 triangles, so four of them leave 480. Masks 31 and 16 give the same lists
    // as 15 and 0: the bit above the four sides has no effect, and four requests cause two
    // uploads.
    const struct
    {
        int mask;
        unsigned int indices;
    } cases[] = {{15, 512 * 3}, {0, 480 * 3}, {31, 512 * 3}, {16, 480 * 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mask);
        unsigned int count = 0;
        IndexBuffer* buffer = renderer.GetPatchIndexBuffer(c.mask, count);
        EXPECT_EQ(c.indices, count);
        EXPECT_EQ(size_t(count), device.indexData[buffer].size());
    }
    // One list per mask and renderer.
    EXPECT_EQ(2, device.CountCalls("UpdateIndexBuffer"));
}

// The world positions of the triangle edges along one side of a patch.
std::set<std::pair<float, float>> SideEdges(const std::vector<uint8_t>& vertices, const std::vector<uint16_t>& indices,
                                            const Vector3f& offset, float sideX)
{
    // Collects the z ranges of triangle edges that lie on the plane x = sideX. Expects 32-byte
    // vertices with the position first, and a triangle list. Comparing x exactly works because the
    // sample positions are whole numbers.
    std::set<std::pair<float, float>> edges;
    auto position = [&](uint16_t index)
    {
        float v[3];
        std::memcpy(v, &vertices[size_t(index) * 32], sizeof(v));
        return Vector3f(v[0] + offset.x, v[1] + offset.y, v[2] + offset.z);
    };
    for (size_t t = 0; t + 2 < indices.size(); t += 3)
        for (int e = 0; e < 3; ++e)
        {
            const Vector3f a = position(indices[t + e]);
            const Vector3f b = position(indices[t + (e + 1) % 3]);
            // Equal z values are skipped, so degenerate triangles add no edge. Ordering the pair
            // by z makes an edge the same whichever way its triangle winds, which matters as the
            // two patches lie on opposite sides of the seam.
            if (a.x == sideX && b.x == sideX && a.z != b.z)
                edges.insert({std::min(a.z, b.z), std::max(a.z, b.z)});
        }
    return edges;
}

TEST_F(TerrainPatchDraw, AStitchedEdgeMeetsTheCoarserPatchAtTheSameWorldPositions)
{
    // A level-0 patch on the east terrain's west border is stitched (left
    // bit clear) to the level-1 patch on the west terrain's east border.
    TerrainRenderer& west = MakeRenderer(MakeData(65, 0, "West"), Vector3f(0.0f, 0.0f, 0.0f));
    // The height offset of 64 and the position of 64 belong together: the first column of this
    // terrain has the heights and the world x of the last column of the west one.
    TerrainRenderer& east = MakeRenderer(MakeData(65, 64, "East"), Vector3f(64.0f, 0.0f, 0.0f));
    int count = 0;
    int stride = 0;
    VertexBuffer* fineBuffer = east.GetPatchVertexStream(0, 0, 0, count, stride);
    // Patch (1, 0) at level 1 takes every second sample, so it covers x 32 to 64 and z 0 to 32 and
    // its last column lies on the seam.
    VertexBuffer* coarseBuffer = west.GetPatchVertexStream(1, 0, 1, count, stride);
    east.ReclaimPatchVertexBuffer(fineBuffer);
    west.ReclaimPatchVertexBuffer(coarseBuffer);
    const std::vector<uint8_t> fine = device.vertexData[fineBuffer];
    const std::vector<uint8_t> coarse = device.vertexData[coarseBuffer];
    unsigned int indexCount = 0;
    // Mask 14 stitches the left side alone. The fine patch then skips its odd border samples and
    // has the edges 0-2, 2-4 and so on up to 14-16, eight in all.
    const std::vector<uint16_t> stitched = device.indexData[east.GetPatchIndexBuffer(15 & ~1, indexCount)];
    const std::vector<uint16_t> full = device.indexData[west.GetPatchIndexBuffer(15, indexCount)];

    const auto fineEdges = SideEdges(fine, stitched, Vector3f(64.0f, 0.0f, 0.0f), 64.0f);
    const auto coarseEdges = SideEdges(coarse, full, Vector3f(0.0f, 0.0f, 0.0f), 64.0f);
    ASSERT_EQ(8u, fineEdges.size());
    // The coarse patch spans 32 units of the seam; the fine one the first 16.
    std::set<std::pair<float, float>> coarseOverlap;
    for (const auto& e : coarseEdges)
        if (e.second <= 16.0f)
            coarseOverlap.insert(e);
    EXPECT_EQ(coarseOverlap, fineEdges);
    // And the heights at those positions agree.
    for (int j = 0; j <= 16; j += 2)
    {
        float f[3];
        float c[3];
        std::memcpy(f, &fine[size_t(0 * 17 + j) * 32], sizeof(f));
        // A coarse vertex is two units from the next, so fine sample j matches coarse sample j / 2
        // in the last column. For j = 6 that is fine vertex 6 and coarse vertex 16 * 17 + 3 = 275,
        // both at z = 6.
        std::memcpy(c, &coarse[size_t(16 * 17 + j / 2) * 32], sizeof(c));
        EXPECT_FLOAT_EQ(c[1], f[1]) << "sample " << j;
        EXPECT_FLOAT_EQ(c[2], f[2]) << "sample " << j;
    }
}

TEST_F(TerrainPatchDraw, PatchRenderersOfAGoneTerrainRendererDrawNothing)
{
    // The terrain renderer is destroyed, or rebuilds its nodes, between
    // culling and the camera's draw (a camera callback flushing the terrain).
    for (int rebuild = 0; rebuild < 2; ++rebuild)
    {
        SCOPED_TRACE(rebuild);
        device.draws.clear();
        TerrainData& data = MakeData(65);
        TerrainRenderer& renderer = MakeRenderer(data);
        Cull(renderer, Vector3f(5.0f, 40.0f, 5.0f), 40.0f);
        // Patch renderers must be waiting in the camera's list, or drawing nothing afterwards
        // would prove nothing.
        ASSERT_GT(HandedOut(), 0u);
        EXPECT_EQ(HandedOut(), renderer.GetHandedOutRendererCount());
        if (rebuild == 1)
        {
            // The new resolution changes the quad tree, so the nodes behind the patch renderers
            // already handed out are no longer the ones the terrain has.
            data.GetHeightmap().SetResolution(129);
            renderer.ReloadAll();
        }
        else
        {
            // From here the renderer reference dangles; the code after the draw uses it in the
            // rebuild case alone.
            renderers.pop_back();
        }
        // The camera's list still holds the patch renderers and Render is called on each. They
        // have to notice for themselves that their terrain renderer or its nodes are gone.
        Draw();
        EXPECT_TRUE(device.draws.empty());
        if (rebuild == 1)
        {
            // The next frame draws again, and dropping the drawn renderers
            // leaves none listed.
            Cull(renderer, Vector3f(5.0f, 40.0f, 5.0f), 40.0f);
            Draw();
            EXPECT_FALSE(device.draws.empty());
            EXPECT_EQ(0u, renderer.GetHandedOutRendererCount());
        }
    }
}
} // namespace

namespace
{
TEST_F(TerrainPatchDraw, MeshPatchesCoverTheFinestLevelRowByRow)
{
    TerrainData& data = MakeData(65, 0, "Hills");
    TerrainRenderer& renderer = MakeRenderer(data);
    dynamic_array<Mesh*> meshes = renderer.GetMeshPatches();
    // The meshes go to the scope before the first ASSERT, which would return from the test early.
    for (Mesh* mesh : meshes)
        scope.Adopt(mesh);
    ASSERT_EQ(16u, meshes.size());
    // Row y outer, column x inner.
    EXPECT_STREQ("Hills[0][0]", meshes[0]->GetName());
    EXPECT_STREQ("Hills[1][0]", meshes[1]->GetName());
    EXPECT_STREQ("Hills[0][1]", meshes[4]->GetName());
    // With four patches a row, index 6 is row 1, column 2. The patch therefore starts at sample
    // (32, 16) and ends at (48, 32), the first and last vertex checked below.
    const Mesh& mesh = *meshes[6]; // patch (2, 1)
    EXPECT_EQ(61, mesh.GetHideFlags());
    // Has to stop the test on a mismatch, since the extraction below writes into an array of
    // exactly 289 positions.
    ASSERT_EQ(289u, mesh.GetVertexCount());
    ASSERT_EQ(1u, mesh.GetSubMeshCount());
    EXPECT_EQ(kPrimitiveTriangleStrip, mesh.GetSubMesh(0).topology);
    std::vector<Vector3f> positions(289);
    mesh.ExtractVertexArray(positions.data());
    EXPECT_EQ(Vector3f(32.0f, data.GetHeightmap().GetHeight(32, 16), 16.0f), positions[0]);
    EXPECT_EQ(Vector3f(48.0f, data.GetHeightmap().GetHeight(48, 32), 32.0f), positions[288]);
}
} // namespace
