// RenderMultipleMeshes deciding between dynamic batches and single draws on
// the recording device with a working dynamic buffer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/VertexData/GenericDynamicVBO.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Testing/FactoryClientScope.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/MeshDeviceTestSupport.h"
#include "Testing/TransferTestSupport.h"
#include "Testing/RecordingGfxDevice.h"
#include "Testing/TransformTestSupport.h"

namespace
{
class BatchingDevice : public RecordingGfxDevice
{
public:
    DynamicVBO* CreateDynamicVBO() override { return ORVIK_NEW(GenericDynamicVBO, kMemGfxDevice)(*this, kGfxBufferModeDynamic, 0, 0); }
};

struct BatchingScope
{
    BatchingScope()
    {
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        device.BeginFrameStats();
    }
    ~BatchingScope()
    {
        // Meshes leave this device before the previous one is back.
        UnloadAllMeshesFromGfxDevice();
    }
    const GfxDeviceStats::DrawStats& Stats() const { return device.GetFrameStats().GetDrawStats(); }
    KeepGfxDevices keep;
    BatchingDevice device;
};

// A fan of `vertexCount` vertices in one submesh, with position, normal and
// texture coordinates 0 of `uvDimension` components.
Mesh& FillFan(Mesh& mesh, uint32_t vertexCount, int uvDimension = 2)
{
    std::vector<Vector3f> positions(vertexCount), normals(vertexCount, Vector3f(0, 0, 1));
    std::vector<float> uvs(size_t(vertexCount) * uvDimension, 0.5f);
    for (uint32_t v = 0; v < vertexCount; ++v)
        positions[v] = Vector3f(float(v % 7), float(v / 7), 0);
    mesh.SetVertices(positions.data(), vertexCount);
    mesh.SetNormals(normals.data(), vertexCount);
    mesh.SetUv(0, uvs.data(), uvDimension, vertexCount);
    std::vector<uint16_t> indices;
    for (uint32_t v = 1; v + 1 < vertexCount; ++v)
        indices.insert(indices.end(), {0, uint16_t(v), uint16_t(v + 1)});
    mesh.SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles);
    mesh.AwakeFromLoad(kAwakeCreatedFromCode);
    return mesh;
}

Mesh& MakeFan(TestScene& scene, uint32_t vertexCount, int uvDimension = 2)
{
    return FillFan(scene.Produce<Mesh>(CLASS_Mesh), vertexCount, uvDimension);
}

// The real device under a render thread: it holds the render thread at the
// start of each dynamic batch until the main thread lets it go (the client
// may hand the batch over before the main thread has gone on), and keeps the
// indices each batched mesh brings.
class HeldBatchingDevice : public BatchingDevice
{
public:
    void BeginDynamicBatching(const ChannelAssigns& shaderChannels, uint32_t channelsInVBO, uint32_t stride, VertexDeclaration* vertexDecl,
                              size_t maxVertices, size_t maxIndices, GfxPrimitiveType topology) override
    {
        for (int waited = 0; !released.load() && waited < 10000; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        BatchingDevice::BeginDynamicBatching(shaderChannels, channelsInVBO, stride, vertexDecl, maxVertices, maxIndices, topology);
    }
    void DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex, uint32_t vertexCount,
                          const uint16_t* indices, uint32_t indexCount, uint32_t transformFlags) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            batchedIndices.emplace_back(indices, indices + indexCount);
        }
        BatchingDevice::DynamicBatchMesh(matrix, vertices, firstVertex, vertexCount, indices, indexCount, transformFlags);
    }
    std::atomic<bool> released{false};
    std::mutex mutex;
    std::vector<std::vector<uint16_t>> batchedIndices;
};

HeldBatchingDevice* s_HeldBatchingDevice = nullptr;

GfxDevice* MakeHeldBatchingDevice()
{
    s_HeldBatchingDevice = ORVIK_NEW(HeldBatchingDevice, kMemGfxDevice)();
    return s_HeldBatchingDevice;
}

ChannelAssigns PositionNormalUV()
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    return channels;
}

class RenderMultipleMeshesTest : public ::testing::Test
{
protected:
    // One mesh renderer per mesh, each instance moved along x.
    void Draw(const std::vector<Mesh*>& meshes, const std::vector<int>& mirrored = {}, bool allowBatching = true,
              const std::vector<int>& subsets = {})
    {
        std::vector<BatchInstanceData> instances(meshes.size());
        for (size_t i = 0; i < meshes.size(); ++i)
        {
            Transform& t = scene.Make("r", nullptr, false);
            MeshRenderer& r = scene.Produce<MeshRenderer>(CLASS_MeshRenderer);
            t.GetGameObject().AddComponentInternal(&r);
            r.SetSharedMesh(PPtr<Mesh>(meshes[i]));
            instances[i].xform.SetTranslate(Vector3f(float(i), 0, 0));
            instances[i].renderer = &r;
            instances[i].subsetIndex = i < subsets.size() ? subsets[i] : 0;
            instances[i].xformType = 0;
        }
        for (int m : mirrored)
            instances[m].xformType = kTransformMirrored;
        RenderMultipleMeshData data;
        data.instances = instances.data();
        data.count = static_cast<int>(instances.size());
        data.allowDynamicBatching = allowBatching;
        RenderMultipleMeshes(data, PositionNormalUV());
    }

    TestScene scene;
};

TEST_F(RenderMultipleMeshesTest, SmallMeshesBatchAndTheLimitsSplitRuns)
{
    struct Case
    {
        const char* what;
        std::vector<uint32_t> vertexCounts;
        std::vector<int> uvDimensions;
        std::vector<int> mirrored;
        bool allow;
        int draws;
        int batches;
        int batchedObjects;
    };
    const Case cases[] = {
        {"three small meshes", {4, 5, 6}, {2, 2, 2}, {}, true, 1, 1, 3},
        {"batching not allowed", {4, 5, 6}, {2, 2, 2}, {}, false, 3, 0, 0},
        {"one instance is drawn alone", {4}, {2}, {}, true, 1, 0, 0},
        {"301 vertices are drawn alone", {301, 301}, {2, 2}, {}, true, 2, 0, 0},
        // 300 vertices x 3 channels is the most a mesh may bring.
        {"300 vertices batch", {300, 300}, {2, 2}, {}, true, 1, 1, 2},
        {"a mirrored instance ends the run", {4, 4, 4, 4}, {2, 2, 2, 2}, {1}, true, 3, 1, 2},
        {"2- and 3-component UVs stay apart", {4, 4, 4}, {2, 3, 3}, {}, true, 2, 1, 2},
    };
    for (const Case& c : cases)
    {
        BatchingScope batching;
        std::vector<Mesh*> meshes;
        for (size_t i = 0; i < c.vertexCounts.size(); ++i)
            meshes.push_back(&MakeFan(scene, c.vertexCounts[i], c.uvDimensions[i]));
        Draw(meshes, c.mirrored, c.allow);
        EXPECT_EQ(batching.device.CountCalls("DrawBuffers"), c.draws) << c.what;
        EXPECT_EQ(batching.Stats().dynamicBatches, c.batches) << c.what;
        EXPECT_EQ(batching.Stats().dynamicBatchedCalls, c.batchedObjects) << c.what;
    }
}

TEST_F(RenderMultipleMeshesTest, InstancesOfOneMeshAreJudgedByTheirOwnMeshAndSubmesh)
{
    // Mesh 0 is shared: submesh 0 triangles, submesh 1 a line strip (never
    // batched). Mesh 1 has 3-component texture coordinates (never batched
    // with mesh 0).
    struct Case
    {
        const char* what;
        std::vector<int> meshes;
        std::vector<int> subsets;
        int draws;
        int batches;
        int batchedObjects;
        std::vector<int> mirrored = {};
    };
    const Case cases[] = {
        {"a line strip between triangles", {0, 0, 0, 0, 0}, {0, 0, 1, 0, 0}, 3, 2, 4},
        {"a line strip first", {0, 0, 0}, {1, 0, 0}, 2, 1, 2},
        {"another layout between two of one mesh", {0, 1, 0}, {0, 0, 0}, 3, 0, 0},
        {"another layout after a run", {0, 0, 1, 1}, {0, 0, 0, 0}, 2, 2, 4},
        {"a mirrored instance of the mesh ends its run", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 3, 2, 4, {2}},
    };
    for (const Case& c : cases)
    {
        BatchingScope batching;
        Mesh& shared = MakeFan(scene, 6);
        shared.SetSubMeshCount(2);
        const uint16_t strip[3] = {0, 1, 2};
        shared.SetIndices(strip, 3, 1, kPrimitiveLineStrip);
        Mesh& other = MakeFan(scene, 6, 3);
        std::vector<Mesh*> meshes;
        for (int m : c.meshes)
            meshes.push_back(m == 0 ? &shared : &other);
        Draw(meshes, c.mirrored, true, c.subsets);
        EXPECT_EQ(batching.device.CountCalls("DrawBuffers"), c.draws) << c.what;
        EXPECT_EQ(batching.Stats().dynamicBatches, c.batches) << c.what;
        EXPECT_EQ(batching.Stats().dynamicBatchedCalls, c.batchedObjects) << c.what;
    }
}

TEST_F(RenderMultipleMeshesTest, BatchedVerticesAreInWorldSpace)
{
    BatchingScope batching;
    Mesh& a = MakeFan(scene, 3);
    Mesh& b = MakeFan(scene, 3);
    Draw({&a, &b});
    ASSERT_EQ(batching.Stats().dynamicBatches, 1);
    // The chunk holds position, normal and uv: 32 bytes a vertex; the
    // second mesh moved one along x.
    const DynamicBatchState& state = GetDynamicBatchState();
    EXPECT_EQ(state.stride, 32u);
    EXPECT_EQ(state.writtenVertices, 6u);
    EXPECT_EQ(state.writtenIndices, 6u);
    const float* second = reinterpret_cast<const float*>(state.vertexWrite + 3 * 32);
    EXPECT_EQ(second[0], 1.0f);
    EXPECT_EQ(second[5], 1.0f); // the normal's z
}
TEST_F(RenderMultipleMeshesTest, AMeshWhoseIndicesPassItsVerticesLoadsEmptyAndIsNeitherDrawnNorBatched)
{
    BatchingScope batching;
    // Written with an index past its four vertices, then read back as a
    // file would be.
    Mesh& written = MakeFan(scene, 4);
    const uint16_t hostile[6] = {0, 1, 2, 0, 2, 999};
    written.SetIndexData(0, 6, hostile, kPrimitiveTriangles, Mesh::kSetIndicesSource16Bit);
    const dynamic_array<UInt8> bytes = WriteObjectToBytes(written);
    std::vector<Mesh*> loaded;
    for (int i = 0; i < 2; ++i)
    {
        Mesh* mesh = ProduceObject<Mesh>();
        scene.Adopt(mesh);
        LogCapture log;
        ReadObjectFromBytes(*mesh, bytes);
        mesh->AwakeFromLoad(kAwakeLoadedFromDisk);
        EXPECT_EQ(log.Count("is corrupt and was loaded empty"), 1);
        loaded.push_back(mesh);
    }
    Draw(loaded);
    EXPECT_EQ(batching.device.CountCalls("DrawBuffers"), 0);
    EXPECT_EQ(batching.Stats().dynamicBatches, 0);
    EXPECT_EQ(batching.device.CountCalls("BeginDynamicBatching"), 0);

    Transform& t = scene.Make("one", nullptr, false);
    MeshRenderer& r = scene.Produce<MeshRenderer>(CLASS_MeshRenderer);
    t.GetGameObject().AddComponentInternal(&r);
    r.SetSharedMesh(PPtr<Mesh>(loaded[0]));
    r.Render(0, PositionNormalUV());
    EXPECT_EQ(batching.device.CountCalls("DrawBuffers"), 0);
}

// The render thread reads a batched mesh's indices and vertices after the
// draw call has returned: editing and destroying the mesh right after it
// must not change or free what the render thread reads.
TEST_F(RenderMultipleMeshesTest, TheRenderThreadBatchesTheDataOfTheDrawEvenAfterTheMeshIsEditedAndDestroyed)
{
    KeepGfxDevices keep;
    FactoryClientScope scope(MakeHeldBatchingDevice);
    GfxDevice* client = scope.Create(true);
    ASSERT_NE(nullptr, client);
    SetGfxDevice(client);

    Mesh* doomed = ProduceObject<Mesh>();
    FillFan(*doomed, 4);
    Mesh& kept = MakeFan(scene, 3);
    // The uploads' hold on the data ends first.
    s_HeldBatchingDevice->released = true;
    client->FinishRendering();
    s_HeldBatchingDevice->released = false;
    Draw({doomed, &kept});
    // The batch reaches the render thread later: the mesh changes and goes now.
    const uint16_t reversed[6] = {3, 2, 0, 2, 1, 0};
    doomed->SetIndices(reversed, 6, 0, kPrimitiveTriangles);
    DestroySingleObject(doomed);
    s_HeldBatchingDevice->released = true;
    client->FinishRendering();

    ASSERT_EQ(s_HeldBatchingDevice->batchedIndices.size(), 2u);
    EXPECT_EQ(s_HeldBatchingDevice->batchedIndices[0], (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(s_HeldBatchingDevice->batchedIndices[1], (std::vector<uint16_t>{0, 1, 2}));

    UnloadAllMeshesFromGfxDevice();
    scope.Delete();
    s_HeldBatchingDevice = nullptr;
}
} // namespace

TEST_F(RenderMultipleMeshesTest, OneFrameMeshDrawsAreDrawnAloneOrBatchedLikeMeshRenderers)
{
    for (bool allow : {false, true})
    {
        BatchingScope batching;
        Mesh& small = MakeFan(scene, 5);
        Mesh& large = MakeFan(scene, 400);
        std::vector<BatchInstanceData> instances(3);
        Mesh* meshes[3] = {&small, &small, &large};
        std::vector<std::unique_ptr<MeshIntermediateRenderer>> renderers;
        for (size_t i = 0; i < 3; ++i)
        {
            Matrix4x4f place;
            place.SetTranslate(Vector3f(float(i), 0, 0));
            renderers.emplace_back(new MeshIntermediateRenderer());
            renderers.back()->Initialize(place, meshes[i], meshes[i]->GetLocalAABB(), PPtr<Material>(), 0, 0, true, 0);
            instances[i].xform = place;
            instances[i].renderer = renderers.back().get();
            instances[i].subsetIndex = 0;
            instances[i].xformType = 0;
        }
        RenderMultipleMeshData data;
        data.instances = instances.data();
        data.count = 3;
        data.allowDynamicBatching = allow;
        RenderMultipleMeshes(data, PositionNormalUV());
        // The two small draws join a batch when allowed; the large one is drawn alone.
        EXPECT_EQ(allow ? 2 : 3, batching.device.CountCalls("DrawBuffers")) << allow;
        EXPECT_EQ(allow ? 1 : 0, batching.Stats().dynamicBatches) << allow;
    }
}
