// The particle renderer's draw on the recording device: billboard chunks,
// runs of batched renderers and their statistics, a root drawn together with
// its renderer-less child in world space, mesh batches within 16-bit
// indices, the sort left in a directly drawn system, and the draws that do
// not happen (a refusing buffer, unknown modes).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/VertexData/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/ParticleSystem/Modules/UVModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometry.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice.h"

namespace
{
// Hands out chunks and keeps every drawn one with the matrices it was
// drawn under.
class ParticleCapturingVBO : public DynamicVBO
{
public:
    // Holds copies, because the next GetChunk overwrites the buffers that the vertices and indices
    // were written to.
    struct Draw
    {
        uint32_t stride;
        uint32_t vertexCount;
        std::vector<uint8_t> vertices;
        std::vector<uint16_t> indices;
        GfxPrimitiveType topology;
        Matrix4x4f view;
        Matrix4x4f world;
    };

    bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType topology, void** outVertices,
                  void** outIndices) override
    {
        // Refused requests are counted too, which is how the tests see whether a draw tried again.
        ++requests;
        if (refuse)
            return false;
        m_Stride = stride;
        m_Topology = topology;
        // The buffer is filled with a non-zero pattern, so a vertex that is counted as written but
        // was not shows up as a wrong value instead of a plausible zero. The pointers given out
        // are good until the next GetChunk.
        m_Vertices.assign(static_cast<size_t>(stride) * maxVertices, 0xCD);
        m_Indices.assign(maxIndices, 0xCDCD);
        *outVertices = m_Vertices.data();
        // Billboards are drawn as quads without indices, so a caller may pass no index pointer.
        if (outIndices != nullptr)
            *outIndices = m_Indices.data();
        return true;
    }
    void ReleaseChunk(uint32_t verticesWritten, uint32_t indicesWritten) override
    {
        // Only the counts are kept here; DrawChunk uses them afterwards, so the order has to be
        // GetChunk, ReleaseChunk, DrawChunk.
        m_Released = verticesWritten;
        m_ReleasedIndices = indicesWritten;
    }
    void DrawChunk(const ChannelAssigns&, VertexDeclaration*) override
    {
        Draw draw;
        draw.stride = m_Stride;
        draw.vertexCount = m_Released;
        // Copies just the part reported as written, not the maximum asked for: 40 vertices of 52
        // bytes give 2,080 bytes. The written counts must not exceed those given to GetChunk.
        draw.vertices.assign(m_Vertices.begin(), m_Vertices.begin() + static_cast<size_t>(m_Stride) * m_Released);
        draw.indices.assign(m_Indices.begin(), m_Indices.begin() + m_ReleasedIndices);
        draw.topology = m_Topology;
        // The matrices are read at the moment of the draw, since the renderer sets them before it
        // and puts the view back after it.
        draw.view = GetGfxDevice().GetViewMatrix();
        draw.world = GetGfxDevice().GetWorldMatrix();
        draws.push_back(std::move(draw));
    }

    uint32_t vertexCountOf(size_t draw) const { return draws[draw].vertexCount; }
    // Fits billboard draws only, whose vertices are ParticleSystemVertex with four in a row per
    // particle. Mesh draws have another stride and have to be read as bytes.
    const ParticleSystemVertex* Corners(size_t draw) const
    {
        return reinterpret_cast<const ParticleSystemVertex*>(draws[draw].vertices.data());
    }

    std::vector<Draw> draws;
    int requests = 0;
    bool refuse = false;

private:
    std::vector<uint8_t> m_Vertices;
    std::vector<uint16_t> m_Indices;
    uint32_t m_Stride = 0;
    uint32_t m_Released = 0;
    uint32_t m_ReleasedIndices = 0;
    GfxPrimitiveType m_Topology = kPrimitiveTriangles;
};

class ParticleDrawDevice : public RecordingGfxDevice
{
public:
    DynamicVBO* CreateDynamicVBO() override { return ORVIK_NEW(ParticleCapturingVBO, kMemGfxDevice)(); }
    // The cast holds because CreateDynamicVBO of this device makes no other kind of buffer.
    ParticleCapturingVBO& Capture() { return static_cast<ParticleCapturingVBO&>(GetDynamicVBO()); }
};

// The particle test world with the recording device as the device and a
// current camera at the origin; the device's view is the identity, so view
// space is world space and particles at negative z are in front.
struct DrawWorld
{
    DrawWorld()
    {
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        Orvik::GameObject& go = world.objects.MakeGameObject("Camera");
        world.objects.AddComponent<Transform>(go, CLASS_Transform).Reset();
        go.Activate();
        camera = &world.objects.AddComponent<Camera>(go, CLASS_Camera);
        camera->Reset();
        // The render manager is global and outlives this world, so the earlier camera is
        // remembered and put back by the destructor.
        previousCamera = GetRenderManager().GetCurrentCameraPtr();
        GetRenderManager().SetCurrentCamera(camera);
        device.SetViewMatrix(Matrix4x4f::identity);
        // The bound channels decide what a mesh vertex carries: 12 bytes of position and 4 of
        // colour, plus 8 for the uv if the mesh has one. Hence the strides 16 and 24 in the mesh
        // tests.
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelColor, kVertexCompColor);
        channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    }
    ~DrawWorld()
    {
        // The destructor's body runs before the members are destroyed, so the manager lets go of
        // the camera and the vertex formats are released while the world and the device still
        // exist.
        GetRenderManager().SetCurrentCamera(previousCamera);
        if (MeshVertexFormatManager* formats = GetMeshVertexFormatManagerPtr())
            formats->ReleaseAll();
    }

    // A system with its renderer and count particles at positions(i), size
    // 0.1 (never clamped here).
    template <class Position> ParticleSystemRenderer& System(const char* name, int count, Position position, ParticleSystem** out = nullptr)
    {
        ParticleSystem& system = world.MakeSystem(name);
        Fill(system, count, position);
        ParticleSystemRenderer& renderer =
            world.objects.AddComponent<ParticleSystemRenderer>(system.GetGameObject(), CLASS_ParticleSystemRenderer);
        // Puts the renderer at its defaults; tests change render mode, sort mode or mesh
        // afterwards.
        renderer.Reset();
        if (out != nullptr)
            *out = &system;
        return renderer;
    }
    template <class Position> static void Fill(ParticleSystem& system, int count, Position position)
    {
        std::vector<ParticleSystemParticle> records(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            ParticleSystemParticle& r = records[static_cast<size_t>(i)];
            r = ParticleSystemParticle();
            r.position = position(i);
            r.axisOfRotation = Vector3f(0, 1, 0);
            r.size = 0.1f;
            r.color = ColorRGBA32(255, 255, 255, 255);
            // Multiplying by an odd number, modulo 2^32, gives each index a different seed. The
            // wrap-around is well defined because the type is unsigned.
            r.randomSeed = static_cast<uint32_t>(i) * 2654435761u;
            r.lifetime = 1.0f;
            r.startLifetime = 2.0f;
        }
        system.SetParticlesExternal(records.data(), count);
    }

    // The declaration order matters: members are destroyed in reverse, so the device goes before
    // keep, and the world with its objects goes last. keep is also constructed before the
    // constructor's body replaces the global devices.
    ParticleTestWorld world;
    KeepGfxDevices keep;
    ParticleDrawDevice device;
    Camera* camera;
    Camera* previousCamera;
    ChannelAssigns channels;
};

Vector3f InFront(int i)
{
    // The x repeats every 100 particles, but z falls with each index, so no two particles share a
    // position. Particle 11999 lies at z = -21.999.
    return Vector3f(0.01f * static_cast<float>(i % 100), 0.0f, -10.0f - 0.001f * static_cast<float>(i));
}

// The centre of drawn billboard i.
Vector3f Centre(const ParticleSystemVertex* corners, size_t i)
{
    // Corners 0 and 2 lie diagonally opposite, so their mean is the centre whatever the
    // billboard's size.
    return 0.5f * (corners[4 * i].position + corners[4 * i + 2].position);
}

// A mesh of vertexCount vertices on the x axis (one sub-mesh of indices).
Mesh& NewParticleMesh(uint32_t vertexCount, const std::vector<uint16_t>& indices)
{
    // The mesh belongs to no test world: whoever calls this has to destroy it with
    // DestroySingleObject.
    Mesh& mesh = *static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
    std::vector<Vector3f> vertices(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i)
        vertices[i] = Vector3f(0.001f * static_cast<float>(i), 0.5f, 0.0f);
    mesh.SetVertices(vertices.data(), vertices.size());
    // The sub-mesh has to exist before SetIndices can fill sub-mesh 0.
    mesh.GetWritableSubMeshes().resize_initialized(1);
    mesh.SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles);
    return mesh;
}
// The channel stored as half floats.
void AsHalfFloats(Mesh& mesh, ShaderChannel channel, uint8_t dimension)
{
    VertexChannelsLayout layout = VertexLayouts::kVertexChannelsDefault;
    layout.channels[channel].format = kFormatFloat16;
    layout.channels[channel].dimension = dimension;
    mesh.ResizeVertices(mesh.GetVertexCount(), mesh.GetAvailableChannels(), 1u << channel, layout);
    // Confirms that the conversion took effect, since the tests using it would otherwise draw an
    // ordinary float mesh. A failing ASSERT leaves only this helper, not the calling test.
    ASSERT_EQ(kFormatFloat16, mesh.GetVertexData().GetChannel(channel).format);
}
} // namespace

TEST(ParticleDraw, ALargeSystemDrawsInChunksOfAtMost5333UnderTheIdentityView)
{
    DrawWorld w;
    ParticleSystemRenderer& renderer = w.System("Large", 12000, InFront);
    Matrix4x4f view;
    view.SetTR(Vector3f(0, 0, -1), Quaternionf::identity());
    w.device.SetViewMatrix(view);
    renderer.Render(0, w.channels);
    const ParticleCapturingVBO& vbo = w.device.Capture();
    ASSERT_EQ(3u, vbo.draws.size());
    // 12,000 particles are 2 × 5333 + 1334, with four corners each.
    const uint32_t want[3] = {4 * 5333, 4 * 5333, 4 * 1334};
    for (size_t d = 0; d < 3; ++d)
    {
        EXPECT_EQ(want[d], vbo.draws[d].vertexCount);
        EXPECT_EQ(52u, vbo.draws[d].stride);
        EXPECT_EQ(kPrimitiveQuads, vbo.draws[d].topology);
        EXPECT_TRUE(vbo.draws[d].indices.empty());
        EXPECT_TRUE(vbo.draws[d].view.IsIdentity()) << "view-space vertices are drawn as they are";
    }
    // The last chunk ends with the last particle, moved into view space.
    const ParticleSystemParticles& particles = renderer.QueryComponent<ParticleSystem>()->GetParticles();
    // Billboard 1333 of the third chunk is particle 2 × 5333 + 1333 = 11999. The view moves it by
    // -1, from z = -21.999 to -22.999.
    const Vector3f last = Centre(vbo.Corners(2), 1333);
    EXPECT_NEAR(particles.position[11999].z - 1.0f, last.z, 1e-4f);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(view[k], w.device.GetViewMatrix()[k]) << "the view is set back";
}

TEST(ParticleDraw, ARefusingBufferEndsTheFramesDrawWithOneError)
{
    DrawWorld w;
    ParticleSystemRenderer& renderer = w.System("Starved", 10, InFront);
    w.device.Capture().refuse = true;
    // The capture covers all three draws below, so the error count at the end also shows that the
    // refused batch and the refused mesh draw add no message.
    LogCapture log;
    renderer.Render(0, w.channels);
    EXPECT_EQ(2, w.device.Capture().requests) << "asked once more, then given up";
    EXPECT_TRUE(w.device.Capture().draws.empty());
    ASSERT_EQ(1u, log.Errors().size());
    EXPECT_NE(std::string::npos, log.Errors()[0].find("Starved"));

    // A batch's refused chunk draws nothing of the batch, once.
    BatchInstanceData instances[2] = {};
    instances[0].renderer = &renderer;
    instances[1].renderer = &w.System("Starved too", 10, InFront);
    RenderMultipleMeshData batch;
    batch.instances = instances;
    batch.count = 2;
    renderer.RenderMultiple(batch, w.channels);
    // The counter runs on through the test: two requests by the single draw, then one by the
    // batch, which does not ask again. The mesh draw below adds the fourth.
    EXPECT_EQ(3, w.device.Capture().requests);
    EXPECT_TRUE(w.device.Capture().draws.empty());

    // A refused mesh chunk ends the system's mesh draw for the frame.
    Mesh& mesh = NewParticleMesh(3, {0, 1, 2});
    renderer.GetData().renderMode = kParticleRenderMesh;
    renderer.GetMeshReference(0) = PPtr<Mesh>(&mesh);
    // Drawing uses the cached mesh, so the cache has to be renewed after the reference is set.
    renderer.UpdateCachedMesh();
    renderer.Render(0, w.channels);
    EXPECT_EQ(4, w.device.Capture().requests);
    EXPECT_TRUE(w.device.Capture().draws.empty());
    EXPECT_EQ(1u, log.Errors().size());
    DestroySingleObject(&mesh);
}

TEST(ParticleDraw, ColoursComeWithRedAndBlueExchangedWhereTheDeviceAsksForIt)
{
    DrawWorld w;
    ParticleSystem* system = nullptr;
    ParticleSystemRenderer& renderer = w.System("Swizzled", 2, InFront, &system);
    system->GetParticles().color[1] = ColorRGBA32(10, 20, 30, 40);
    const bool previous = gGraphicsCaps.needsVertexColorSwizzle;
    for (bool swizzle : {false, true})
    {
        gGraphicsCaps.needsVertexColorSwizzle = swizzle;
        w.device.Capture().draws.clear();
        renderer.Render(0, w.channels);
        ASSERT_EQ(1u, w.device.Capture().draws.size());
        // Vertex 4 is the first corner of the second billboard, the particle given its own colour
        // above.
        const ColorRGBA32 c = w.device.Capture().Corners(0)[4].color;
        EXPECT_EQ(swizzle ? 30 : 10, c.r);
        EXPECT_EQ(20, c.g);
        EXPECT_EQ(swizzle ? 10 : 30, c.b);
        EXPECT_EQ(40, c.a);
        EXPECT_EQ(10, system->GetParticles().color[1].r) << "the stored colour is left as it was";
    }
    gGraphicsCaps.needsVertexColorSwizzle = previous;
}

TEST(ParticleDraw, BatchedRenderersShareChunksOfUpTo5333Particles)
{
    struct Case
    {
        std::vector<int> counts;
        std::vector<uint32_t> drawnParticles;
        int batchedRuns;
    };
    // A renderer that fits in a chunk is not split: 3000 + 2000 share one, and the next 1000 would
    // make 6000, over 5333, so it starts another. The 6000 exceed a chunk by themselves and are
    // drawn as 5333 + 667. That also parts the renderers around them, so no run holds two and none
    // counts as batched.
    const Case cases[] = {
        {{3000, 2000, 1000}, {5000, 1000}, 1},
        {{3000, 6000, 100}, {3000, 5333, 667, 100}, 0}, // the 6000 alone, in its own chunks
        {{10, 0, 20}, {30}, 1},                         // an empty renderer is carried along
    };
    for (const Case& c : cases)
    {
        DrawWorld w;
        std::vector<BatchInstanceData> instances;
        for (size_t i = 0; i < c.counts.size(); ++i)
        {
            ParticleSystemRenderer& renderer = w.System("Batched", c.counts[i], InFront);
            if (i == 0)
            {
                MaterialPropertyBlock block;
                renderer.SetPropertyBlock(block);
            }
            BatchInstanceData instance;
            instance.xform = Matrix4x4f::identity;
            instance.renderer = &renderer;
            instance.subsetIndex = 0;
            instance.xformType = 0;
            instances.push_back(instance);
        }
        RenderMultipleMeshData batch;
        batch.instances = instances.data();
        batch.count = static_cast<int>(instances.size());
        // Statistics and recorded calls are reset after the setup, so that they cover the batched
        // draw alone.
        w.device.GetFrameStats().BeginFrameStats();
        w.device.ClearCalls();
        static_cast<ParticleSystemRenderer*>(instances[0].renderer)->RenderMultiple(batch, w.channels);
        const ParticleCapturingVBO& vbo = w.device.Capture();
        ASSERT_EQ(c.drawnParticles.size(), vbo.draws.size()) << c.counts[1];
        for (size_t d = 0; d < vbo.draws.size(); ++d)
            EXPECT_EQ(4 * c.drawnParticles[d], vbo.draws[d].vertexCount) << c.counts[1] << " draw " << d;
        EXPECT_EQ(c.batchedRuns, w.device.GetFrameStats().GetDrawStats().dynamicBatches) << c.counts[1];
        EXPECT_EQ(1, w.device.CountCalls("SetMaterialProperties")) << "the first run's first renderer carries the block";
        if (c.batchedRuns == 1 && c.counts[0] == 3000)
        {
            // Only the run of 3000 and 2000 counts as batched, with two triangles and four
            // vertices per particle and one call for each of its two renderers. The last 1000
            // stand alone and add nothing.
            EXPECT_EQ(2 * 5000, w.device.GetFrameStats().GetDrawStats().dynamicBatchedTris);
            EXPECT_EQ(4 * 5000, w.device.GetFrameStats().GetDrawStats().dynamicBatchedVerts);
            EXPECT_EQ(2, w.device.GetFrameStats().GetDrawStats().dynamicBatchedCalls);
        }
    }
}

TEST(ParticleDraw, ARootAndItsRendererlessChildDrawTogetherInWorldSpace)
{
    for (bool childSheet : {false, true})
    {
        DrawWorld w;
        ParticleSystem* root = nullptr;
        // The root's particles lie at z = 0 to -18 and move to -10 to -28 with its transform. The
        // child ends up at (3, 0, -11), so its own lie between -11.5 and -27.5: the two sets
        // interleave, and drawing one after the other would break the order.
        ParticleSystemRenderer& renderer = w.System(
            "Root", 10, [](int i) { return Vector3f(0, 0, static_cast<float>(-2 * i)); }, &root);
        renderer.GetData().sortMode = kParticleSortByDistance;
        root->GetGameObject().GetTransform().SetPosition(Vector3f(0, 0, -10));
        ParticleSystem& child = w.world.MakeSystem("Child");
        child.GetGameObject().GetTransform().SetParent(&root->GetGameObject().GetTransform(), kKeepLocalValues);
        child.GetGameObject().GetTransform().SetLocalPosition(Vector3f(3, 0, -1));
        DrawWorld::Fill(child, 5, [](int i) { return Vector3f(0, 0, static_cast<float>(-4 * i) - 0.5f); });
        child.GetUVModule().SetEnabled(childSheet);
        child.GetUVModule().tilesX = 4; // the root's tile counts stand for every particle

        renderer.Render(0, w.channels);
        const ParticleCapturingVBO& vbo = w.device.Capture();
        ASSERT_EQ(1u, vbo.draws.size());
        ASSERT_EQ(4u * 15u, vbo.draws[0].vertexCount);
        const ParticleSystemVertex* corners = vbo.Corners(0);
        int fromChild = 0;
        for (size_t i = 0; i < 15; ++i)
        {
            const Vector3f centre = Centre(corners, i);
            if (i > 0)
            {
                EXPECT_LE(Centre(corners, i - 1).z, centre.z) << "sorted together, back to front";
            }
            // The root's particles are centred at x = 0 and the child's at x = 3, so x tells them
            // apart after the sort.
            fromChild += centre.x > 2.5f ? 1 : 0;
            EXPECT_FLOAT_EQ(1.0f, corners[4 * i + 1].uv.x) << "one tile across";
            // With a sheet anywhere in the tree every particle reads a
            // frame; the next frame of frame 0 of a 1 × 1 sheet lies below it.
            EXPECT_FLOAT_EQ(childSheet ? 0.0f : 1.0f, corners[4 * i].nextFrame.y) << i;
        }
        EXPECT_EQ(5, fromChild) << "the child's particles moved by its transform";
        // Particle 9 of the root: -18 locally, -10 from the transform.
        EXPECT_NEAR(-28.0f, Centre(corners, 0).z, 1e-4f) << "the farthest is the root's last, moved by its transform";
        // Combined particles are copies: the systems keep their own order.
        EXPECT_FLOAT_EQ(0.0f, root->GetParticles().position[0].z);
    }
}

TEST(ParticleDraw, SortByDistanceLeavesADirectlyDrawnSystemBackToFront)
{
    DrawWorld w;
    ParticleSystem* system = nullptr;
    const float depths[5] = {-2, -10, -5, -7, -3};
    ParticleSystemRenderer& renderer = w.System(
        "Sorted", 5, [&](int i) { return Vector3f(0, 0, depths[i]); }, &system);
    renderer.GetData().sortMode = kParticleSortByDistance;
    renderer.Render(0, w.channels);
    // The sort works on the stored arrays themselves, so drawing changes the order of the system's
    // particles: an index held across a draw may then name another particle.
    const float want[5] = {-10, -7, -5, -3, -2};
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(want[i], system->GetParticles().position[static_cast<size_t>(i)].z);
}

TEST(ParticleDraw, UnknownRenderAndSortModesDrawNothing)
{
    struct Case
    {
        int renderMode, sortMode;
    };
    // Each case puts just one of the modes out of range, so a check on one cannot hide a missing
    // check on the other. The negative values catch a test of the upper bound alone.
    const Case cases[] = {{5, 0}, {-1, 0}, {0, 4}, {0, -1}};
    for (const Case& c : cases)
    {
        DrawWorld w;
        ParticleSystemRenderer& renderer = w.System("Unknown", 10, InFront);
        renderer.GetData().renderMode = c.renderMode;
        renderer.GetData().sortMode = c.sortMode;
        renderer.Render(0, w.channels);
        EXPECT_TRUE(w.device.Capture().draws.empty()) << c.renderMode << " " << c.sortMode;
    }
}

TEST(ParticleDraw, MeshParticlesBatchByTheirIndexCountUnderTheTransformsMatrix)
{
    DrawWorld w;
    ParticleSystem* system = nullptr;
    ParticleSystemRenderer& renderer = w.System("Meshes", 10000, InFront, &system);
    std::vector<uint16_t> indices(36);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<uint16_t>((i * 5) % 24);
    Mesh& cube = NewParticleMesh(24, indices);
    renderer.GetData().renderMode = kParticleRenderMesh;
    renderer.GetMeshReference(1) = PPtr<Mesh>(&cube); // m_Mesh stays empty
    renderer.UpdateCachedMesh();
    Transform& transform = system->GetGameObject().GetTransform();
    transform.SetPosition(Vector3f(1, 2, 3));
    transform.SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.5f));
    transform.SetLocalScale(Vector3f(2, 2, 2));

    renderer.Render(0, w.channels);
    const ParticleCapturingVBO& vbo = w.device.Capture();
    ASSERT_EQ(12u, vbo.draws.size()) << "11 batches of 889 and the rest";
    for (size_t d = 0; d < vbo.draws.size(); ++d)
    {
        // The index count sets the batch here: 889 meshes have 32,004 indices but only 21,336
        // vertices, far from the 16-bit limit. The last batch holds the remaining 10,000 - 9,779 =
        // 221.
        const uint32_t particles = d < 11 ? 889 : 10000 - 11 * 889;
        EXPECT_EQ(24 * particles, vbo.draws[d].vertexCount);
        EXPECT_EQ(36 * particles, vbo.draws[d].indices.size());
        EXPECT_EQ(kPrimitiveTriangles, vbo.draws[d].topology);
    }
    // The transform is scaled by 2, but the expected matrix has position and rotation only. With
    // the scale included, the entry for the y axis would be 2 instead of 1.
    Matrix4x4f withoutScale;
    withoutScale.SetTR(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.5f));
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(withoutScale[k], vbo.draws[0].world[k], 1e-5f) << "the local-space system's world matrix, no scale";
    DestroySingleObject(&cube);
}

TEST(ParticleDraw, MeshBatchesKeepEveryIndexWithinTheirSixteenBitRange)
{
    DrawWorld w;
    ParticleSystem* system = nullptr;
    ParticleSystemRenderer& renderer = w.System(
        "Large meshes", 200, [](int i) { return Vector3f(static_cast<float>(i), 0, -5); }, &system);
    system->SetSimulationSpace(1);
    for (size_t i = 0; i < 200; ++i)
        system->GetParticles().size[i] = 1.0f;
    // Many vertices and few indices: 65 meshes need 65,000 vertices but only 195 indices, so here
    // the range of the 16-bit indices ends the batch. The 200 particles split into 65, 65, 65 and
    // 5.
    Mesh& mesh = NewParticleMesh(1000, {0, 500, 999});
    renderer.GetData().renderMode = kParticleRenderMesh;
    renderer.GetMeshReference(0) = PPtr<Mesh>(&mesh);
    renderer.UpdateCachedMesh();
    renderer.Render(0, w.channels);

    const ParticleCapturingVBO& vbo = w.device.Capture();
    ASSERT_EQ(4u, vbo.draws.size()) << "65 particles a batch: a 66th would pass 65,536 vertices";
    size_t particle = 0;
    for (const ParticleCapturingVBO::Draw& draw : vbo.draws)
    {
        ASSERT_EQ(16u, draw.stride) << "position and colour";
        EXPECT_LE(draw.vertexCount, 65536u);
        for (uint16_t index : draw.indices)
            ASSERT_LT(index, draw.vertexCount);
        // Particle by particle: its copy of each triangle corner.
        for (size_t k = 0; k < draw.indices.size(); ++k, particle += k % 3 == 0 ? 1 : 0)
        {
            const size_t p = particle;
            Vector3f got;
            // The vertices are plain bytes here, so the position, the first 12 bytes of the
            // vertex, is copied out rather than read through a cast pointer.
            std::memcpy(&got, draw.vertices.data() + draw.indices[k] * draw.stride, sizeof(got));
            const uint32_t meshVertex = k % 3 == 0 ? 0 : (k % 3 == 1 ? 500 : 999);
            // Particle 70's third corner is expected at x = 70 + 0.999. It is the sixth mesh of
            // the second draw, so its index there is 5 × 1000 + 999 = 5999: indices count from the
            // start of their own draw.
            const Vector3f want(static_cast<float>(p) + 0.001f * static_cast<float>(meshVertex), 0.5f, -5.0f);
            ASSERT_NEAR(want.x, got.x, 1e-4f) << "particle " << p << " corner " << k % 3;
            ASSERT_NEAR(want.y, got.y, 1e-4f);
            ASSERT_NEAR(want.z, got.z, 1e-4f);
        }
    }
    // All particles were met once across the draws, so none was lost or doubled where one batch
    // ends and the next begins.
    EXPECT_EQ(200u, particle);
    DestroySingleObject(&mesh);
}

TEST(ParticleDraw, ATriangleNamingAMissingVertexCollapses)
{
    DrawWorld w;
    ParticleSystemRenderer& renderer = w.System("Short mesh", 2, InFront);
    Mesh& mesh = NewParticleMesh(4, {0, 1, 2, 1, 3, 2});
    renderer.GetData().renderMode = kParticleRenderMesh;
    renderer.GetMeshReference(0) = PPtr<Mesh>(&mesh);
    renderer.UpdateCachedMesh();
    // A script gives the mesh one triangle and a vertex fewer after its
    // indices were cached (the cache follows deletions only).
    const uint16_t one[3] = {0, 1, 2};
    // The indices are shortened first, so the mesh at no time names a vertex it has lost.
    mesh.SetIndices(one, 3, 0, kPrimitiveTriangles);
    const Vector3f three[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    mesh.SetVertices(three, 3);
    ASSERT_EQ(3u, mesh.GetVertexCount());
    renderer.Render(0, w.channels);
    const ParticleCapturingVBO& vbo = w.device.Capture();
    ASSERT_EQ(1u, vbo.draws.size());
    ASSERT_EQ(6u, vbo.vertexCountOf(0));
    // The cached second triangle 1, 3, 2 names vertex 3 of a mesh that now has three. It becomes
    // the particle's first vertex three times, which covers no area, while each particle keeps its
    // six indices. Left as it was, index 3 would reach the next particle's first vertex.
    const std::vector<uint16_t> want = {0, 1, 2, 0, 0, 0, 3, 4, 5, 3, 3, 3};
    EXPECT_EQ(want, vbo.draws[0].indices);
    DestroySingleObject(&mesh);
}

TEST(ParticleDraw, MeshesThatCannotBeDrawnAreLeftOut)
{
    DrawWorld w;
    ParticleSystem* system = nullptr;
    ParticleSystemRenderer& renderer = w.System("Odd meshes", 3, InFront, &system);
    Mesh& halfPositions = NewParticleMesh(3, {0, 1, 2});
    AsHalfFloats(halfPositions, kShaderChannelVertex, 3);
    Mesh& halfUVs = NewParticleMesh(3, {0, 1, 2});
    // Each u is non-zero, so a zero read back cannot be the mesh's own value.
    const Vector2f uvs[3] = {Vector2f(0.5f, 0.5f), Vector2f(1, 1), Vector2f(1, 0)};
    halfUVs.SetUv(0, uvs, 3);
    AsHalfFloats(halfUVs, kShaderChannelTexCoord0, 2);
    renderer.GetData().renderMode = kParticleRenderMesh;
    renderer.GetMeshReference(0) = PPtr<Mesh>(&halfPositions);
    renderer.UpdateCachedMesh();
    renderer.Render(0, w.channels);
    EXPECT_TRUE(w.device.Capture().draws.empty()) << "positions that are not floats";

    renderer.GetMeshReference(0) = PPtr<Mesh>(&halfUVs);
    renderer.UpdateCachedMesh();
    renderer.Render(0, w.channels);
    const ParticleCapturingVBO& vbo = w.device.Capture();
    ASSERT_EQ(1u, vbo.draws.size());
    ASSERT_EQ(24u, vbo.draws[0].stride) << "position, colour and the bound uv";
    for (uint32_t v = 0; v < vbo.draws[0].vertexCount; ++v)
    {
        float uv[2];
        // The uv follows 12 bytes of position and 4 of colour, hence the offset 16. It has to be
        // written as zero, as otherwise the buffer's fill pattern would be found there.
        std::memcpy(uv, vbo.draws[0].vertices.data() + v * 24 + 16, sizeof(uv));
        EXPECT_EQ(0.0f, uv[0]) << "a uv set that is not floats reads zeros";
        EXPECT_EQ(0.0f, uv[1]);
    }
    DestroySingleObject(&halfPositions);
    DestroySingleObject(&halfUVs);
}

TEST(ParticleDraw, DrawingWhileTheUpdateGroupRunsWaitsForItsJobs)
{
    // Seven workers update twenty emitting systems; each draw, batched or
    // alone, first finishes the frame's jobs and draws every particle alive
    // after them (the ThreadSanitizer build runs this too).
    ParticleWorkerScope workers(7);
    DrawWorld w;
    std::vector<ParticleSystemRenderer*> renderers;
    std::vector<BatchInstanceData> instances;
    for (int i = 0; i < 20; ++i)
    {
        ParticleSystem* system = nullptr;
        ParticleSystemRenderer& renderer = w.System("In flight", 50, InFront, &system);
        system->SetEmissionRate(500.0f);
        system->SetStartSpeed(1.0f);
        system->Play();
        // This sort rearranges the stored particles in place, so drawing before the jobs have
        // finished would have two threads writing to the same arrays.
        renderer.GetData().sortMode = kParticleSortByDistance;
        renderer.GetData().renderMode = i % 2 == 0 ? kParticleRenderBillboard : kParticleRenderStretchedBillboard;
        renderers.push_back(&renderer);
        BatchInstanceData instance{};
        instance.xform = Matrix4x4f::identity;
        instance.renderer = &renderer;
        instances.push_back(instance);
    }
    for (int frame = 0; frame < 3; ++frame)
    {
        ParticleSystem::BeginUpdateAll();
        w.device.Capture().draws.clear();
        renderers[0]->Render(0, w.channels);
        EXPECT_FALSE(ParticleSystem::GetNeedSync()) << frame;
        // Read only after the draw: the jobs emit and retire particles, so an earlier count could
        // be out of date and reading it would race with them.
        const size_t alone = renderers[0]->QueryComponent<ParticleSystem>()->GetParticleCount();
        ASSERT_EQ(1u, w.device.Capture().draws.size());
        EXPECT_EQ(4 * alone, w.device.Capture().draws[0].vertexCount);
        // Each BeginUpdateAll is paired with an EndUpdateAll before the next begins, even though
        // the draw has already waited for the jobs.
        ParticleSystem::EndUpdateAll();

        ParticleSystem::BeginUpdateAll();
        w.device.Capture().draws.clear();
        RenderMultipleMeshData batch;
        batch.instances = instances.data();
        batch.count = static_cast<int>(instances.size());
        renderers[0]->RenderMultiple(batch, w.channels);
        size_t total = 0;
        for (ParticleSystemRenderer* renderer : renderers)
            total += renderer->QueryComponent<ParticleSystem>()->GetParticleCount();
        uint32_t drawn = 0;
        for (const ParticleCapturingVBO::Draw& draw : w.device.Capture().draws)
            drawn += draw.vertexCount;
        // Compares sums over all draws, because how the particles divide into chunks depends on
        // how many each system has after its update.
        EXPECT_EQ(4 * total, drawn) << frame;
        ParticleSystem::EndUpdateAll();
    }
}
