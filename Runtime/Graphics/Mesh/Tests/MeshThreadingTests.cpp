// Copy-on-write across threads: a job and the device's render thread keep
// reading the data they hold while the main thread edits and destroys the
// mesh; the last reference frees it. (These tests also run under
// ThreadSanitizer, and the AddressSanitizer build sees any read of freed
// data.)
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Testing/FactoryClientScope.h"
#include "Testing/LogCapture.h"

namespace
{
using namespace meshbits;

std::vector<float> Ramp(size_t count, float start)
{
    std::vector<float> values(count);
    for (size_t i = 0; i < count; ++i)
        values[i] = start + float(i);
    return values;
}

struct HeldReader
{
    SharedMeshData* data = nullptr;
    std::atomic<int> stage{0};
    std::vector<float> seen;
};

// Waits (bounded) until the main thread has edited and destroyed the mesh,
// then reads the data it holds and gives its reference back.
void ReadHeldData(void* user)
{
    HeldReader& reader = *static_cast<HeldReader*>(user);
    for (int waited = 0; reader.stage.load() == 0 && waited < 30000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const VertexData& vertices = reader.data->m_VertexData;
    const float* p = reinterpret_cast<const float*>(vertices.GetDataPtr());
    reader.seen.assign(p, p + vertices.GetVertexCount() * 3);
    reader.data->Release(kMemVertexData);
}

TEST(MeshThreading, AJobReadsTheOldDataWhileTheMeshIsEditedAndDestroyed)
{
    RecordingDeviceScope scope;
    const bool ownJobSystem = !HasJobSystem();
    if (ownJobSystem)
        CreateJobSystem(2);
    Mesh& mesh = NewMesh("Shared");
    mesh.ResizeVertices(100, kPosition);
    WriteFloatChannel(mesh, kShaderChannelVertex, Ramp(300, 0.0f));

    HeldReader reader;
    reader.data = mesh.AcquireSharedMeshData();
    JobFence fence;
    ScheduleJobInternal(fence, ReadHeldData, &reader);
    WriteFloatChannel(mesh, kShaderChannelVertex, Ramp(300, 1000.0f));
    EXPECT_EQ(1000.0f, ReadPositions(mesh)[0].x);
    DestroyObject(mesh);
    EXPECT_EQ(1, reader.data->GetRefCount()) << "only the job holds the old data";
    reader.stage = 1;
    CompleteFenceInternal(fence);
    EXPECT_EQ(Ramp(300, 0.0f), reader.seen);
    if (ownJobSystem)
        DestroyJobSystem();
}

CapturingGfxDevice* s_ThreadingRealDevice = nullptr;

GfxDevice* MakeCapturingRealDevice()
{
    s_ThreadingRealDevice = ORVIK_NEW(CapturingGfxDevice, kMemGfxDevice)();
    return s_ThreadingRealDevice;
}

// Draws a mesh through a client over the capturing device, edits and
// destroys it right after, and returns what the real device was given.
std::vector<CapturingGfxDevice::Upload> DrawThenEditAndDestroy(bool threaded, size_t& draws, std::vector<uint16_t>& drawnIndices)
{
    KeepGfxDevices keep;
    FactoryClientScope scope(MakeCapturingRealDevice);
    GfxDevice* client = scope.Create(threaded);
    EXPECT_NE(nullptr, client);
    if (client == nullptr)
        return {};
    SetGfxDevice(client);
    ForgetCachedDeclarations();

    Mesh& mesh = NewMesh("Drawn");
    mesh.ResizeVertices(20000, kPosition);
    WriteFloatChannel(mesh, kShaderChannelVertex, Ramp(60000, 0.0f));
    SetSubMeshes(mesh, {{kPrimitiveTriangles, {0, 1, 2, 19999, 5, 7}}});
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    const MeshBuffers buffers = mesh.GetMeshBuffers(kPosition);
    const DrawBuffersRange range = mesh.GetSubMeshDrawBuffersRange(0, false);
    client->DrawBuffers(buffers.indexBufferHandle, buffers.streams, buffers.streamCount, &range, 1, buffers.declaration, channels);
    // At once: the render thread may not have read the upload yet.
    WriteFloatChannel(mesh, kShaderChannelVertex, Ramp(60000, -5.0f));
    SetSubMeshes(mesh, {{kPrimitiveTriangles, {3, 3, 3}}});
    DestroyObject(mesh);

    client->FinishRendering();
    std::vector<CapturingGfxDevice::Upload> uploads = s_ThreadingRealDevice->TakeUploads();
    const std::vector<CapturingGfxDevice::Draw> drawn = s_ThreadingRealDevice->TakeDraws();
    draws = drawn.size();
    if (!drawn.empty())
        drawnIndices = drawn[0].indices;
    ForgetCachedDeclarations();
    scope.Delete();
    s_ThreadingRealDevice = nullptr;
    return uploads;
}

TEST(MeshThreading, TheRenderThreadDrawsTheDataOfTheUploadEvenAfterTheMeshIsGone)
{
    for (bool threaded : {true, false})
    {
        SCOPED_TRACE(threaded ? "render thread" : "no render thread");
        size_t draws = 0;
        std::vector<uint16_t> indices;
        const std::vector<CapturingGfxDevice::Upload> uploads = DrawThenEditAndDestroy(threaded, draws, indices);
        ASSERT_EQ(2u, uploads.size());
        ASSERT_EQ(60000u * 4, uploads[0].bytes.size());
        const float* uploaded = reinterpret_cast<const float*>(uploads[0].bytes.data());
        EXPECT_EQ(0.0f, uploaded[0]);
        EXPECT_EQ(59999.0f, uploaded[59999]);
        EXPECT_EQ(1u, draws);
        EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 19999, 5, 7}), indices);
    }
}
} // namespace
