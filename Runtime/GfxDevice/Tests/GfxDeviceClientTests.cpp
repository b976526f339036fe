// The device client with and without a render thread, in front of a null
// device that records which thread each call arrives on: calls, data and
// frames reach the real device in order, the present handshake, CPU fences,
// the thread-ownership hand-over and unknown commands.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Math/Color.h"
#include "Testing/LogCapture.h"

namespace
{
// A null device that notes the thread and kind of the calls it gets.
class RecordingDevice : public GfxDeviceNull
{
public:
    struct Call
    {
        std::string name;
        std::thread::id thread;
    };

    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) override
    {
        Note("Clear");
        lastClearColor = color;
        GfxDeviceNull::Clear(clearFlags, color, depth, stencil);
    }
    void SetWorldMatrix(const Matrix4x4f& matrix) override
    {
        Note("SetWorldMatrix");
        GfxDeviceNull::SetWorldMatrix(matrix);
    }
    void UpdateVertexBuffer(VertexBuffer* buffer, GfxBufferMode mode, GfxBufferLabel label, size_t size, const void* data,
                            uint32_t flags) override
    {
        Note("UpdateVertexBuffer");
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        lastVertexData.assign(bytes, bytes + (data != nullptr ? size : 0));
        GfxDeviceNull::UpdateVertexBuffer(buffer, mode, label, size, data, flags);
    }
    void DrawBuffers(IndexBuffer* indexBuf, const VertexStreamSource* vertexStreams, int vertexStreamCount,
                     const DrawBuffersRange* drawRanges, int drawRangeCount, VertexDeclaration* vertexDecl,
                     const ChannelAssigns& channels) override
    {
        Note("DrawBuffers");
        drawnStreamBuffer = vertexStreamCount > 0 ? vertexStreams[0].buffer : nullptr;
        drawnRangeCount = drawRangeCount;
        GfxDeviceNull::DrawBuffers(indexBuf, vertexStreams, vertexStreamCount, drawRanges, drawRangeCount, vertexDecl, channels);
    }
    void PresentFrame() override { Note("PresentFrame"); }
    void SetTextureParams(TextureID texture, TextureDimension texDim, TextureFilterMode filter, TextureWrapMode wrap, int anisoLevel,
                          bool hasMipMap, TextureColorSpace colorSpace) override
    {
        Note("SetTextureParams");
        GfxDeviceNull::SetTextureParams(texture, texDim, filter, wrap, anisoLevel, hasMipMap, colorSpace);
    }
    void AcquireThreadOwnership() override { Note("AcquireThreadOwnership"); }
    void ReleaseThreadOwnership() override { Note("ReleaseThreadOwnership"); }

    std::vector<Call> AllCalls()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Calls;
    }
    std::vector<Call> Calls(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::vector<Call> found;
        for (const Call& call : m_Calls)
            if (call.name == name)
                found.push_back(call);
        return found;
    }

    ColorRGBAf lastClearColor;
    std::vector<uint8_t> lastVertexData;
    VertexBuffer* drawnStreamBuffer = nullptr;
    int drawnRangeCount = 0;

private:
    void Note(const char* name)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Calls.push_back(Call{name, std::this_thread::get_id()});
    }
    std::mutex m_Mutex;
    std::vector<Call> m_Calls;
};

RecordingDevice* s_Recording = nullptr;

GfxDevice* MakeRecordingDevice()
{
    s_Recording = ORVIK_NEW(RecordingDevice, kMemGfxDevice)();
    return s_Recording;
}

// A client over a recording device; destroys both at the end of the scope.
struct ClientScope
{
    explicit ClientScope(bool threaded)
    {
        SetOpenGLGfxDeviceFactory(MakeRecordingDevice);
        LogCapture console(LogCapture::kConsole);
        client = static_cast<GfxDeviceClient*>(CreateClientGfxDevice(kGfxRendererOpenGL, threaded ? kGfxCreateThreaded : 0));
        EXPECT_EQ(std::vector<std::string>{threaded ? "GfxDevice: creating device client; threaded=1\n"
                                                    : "GfxDevice: creating device client; threaded=0\n"},
                  console.Lines());
        real = s_Recording;
    }
    ~ClientScope()
    {
        ORVIK_DELETE(client, kMemGfxDevice);
        SetOpenGLGfxDeviceFactory(nullptr);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        s_Recording = nullptr;
    }
    GfxDeviceClient* client = nullptr;
    RecordingDevice* real = nullptr;
};

TEST(GfxDeviceClient, CallsReachTheRealDeviceOnTheRenderThreadOrDirectly)
{
    for (bool threaded : {false, true})
    {
        ClientScope scope(threaded);
        GfxDeviceClient& client = *scope.client;
        EXPECT_EQ(threaded ? kGfxThreadingModeThreaded : kGfxThreadingModeNonThreaded, GetGfxThreadingMode());
        EXPECT_EQ(scope.real, &GetRealGfxDevice());
        EXPECT_EQ(threaded ? 1 : 0, static_cast<int>(client.GetPresentMode())) << threaded;

        Matrix4x4f world;
        world.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
        client.SetWorldMatrix(world);
        EXPECT_EQ(0, std::memcmp(&world, &client.GetWorldMatrix(), sizeof(world))) << "answered by the client";
        client.Clear(kGfxClearColor, ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f), 1.0f, 0);

        // 4 MiB plus one byte crosses the 8 MiB ring in chunks; a small
        // block is copied into the ring.
        for (size_t size : {size_t(100), size_t(4 * 1024 * 1024 + 1)})
        {
            std::vector<uint8_t> data(size);
            for (size_t i = 0; i < size; ++i)
                data[i] = static_cast<uint8_t>(i * 7 + i / 4096);
            VertexBuffer* buffer = client.CreateVertexBuffer();
            client.UpdateVertexBuffer(buffer, kGfxBufferModeDynamic, kGfxBufferLabelDefault, size, data.data(), 0);
            VertexStreamSource stream;
            stream.buffer = buffer;
            stream.stride = 4;
            DrawBuffersRange range;
            range.vertexCount = 3;
            ChannelAssigns channels;
            client.DrawBuffers(nullptr, &stream, 1, &range, 1, nullptr, channels);
            client.FinishRendering();
            EXPECT_TRUE(scope.real->lastVertexData == data) << size << " " << threaded;
            EXPECT_EQ(static_cast<ThreadedVertexBuffer*>(buffer)->internalBuffer, scope.real->drawnStreamBuffer);
            EXPECT_EQ(1, scope.real->drawnRangeCount);
            client.DeleteVertexBuffer(buffer);
        }
        EXPECT_EQ(ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f), scope.real->lastClearColor);
        EXPECT_EQ(0, std::memcmp(&world, &scope.real->GetWorldMatrix(), sizeof(world)));

        const std::thread::id main = std::this_thread::get_id();
        for (const char* name : {"Clear", "SetWorldMatrix", "UpdateVertexBuffer", "DrawBuffers"})
        {
            const std::vector<RecordingDevice::Call> calls = scope.real->Calls(name);
            ASSERT_FALSE(calls.empty()) << name;
            for (const RecordingDevice::Call& call : calls)
                EXPECT_EQ(!threaded, call.thread == main) << name << " threaded=" << threaded;
        }
    }
}

TEST(GfxDeviceClient, ASmallRingWrapsAndStreamsALargeUpload)
{
    SetOpenGLGfxDeviceFactory(MakeRecordingDevice);
    GfxDeviceClient* client = ORVIK_NEW(GfxDeviceClient, kMemGfxDevice)(true, 1024 * 1024);
    ASSERT_TRUE(client->Startup(kGfxRendererOpenGL));
    RecordingDevice* real = s_Recording;
    // Enough matrices to go round the 1 MiB ring several times.
    Matrix4x4f world;
    world.SetIdentity();
    for (int i = 0; i < 50000; ++i)
    {
        world.Get(0, 3) = static_cast<float>(i);
        client->SetWorldMatrix(world);
    }
    // 3 MiB is more than half the ring: it crosses in 4 KiB chunks.
    std::vector<uint8_t> data(3 * 1024 * 1024);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i ^ (i >> 12));
    VertexBuffer* buffer = client->CreateVertexBuffer();
    client->UpdateVertexBuffer(buffer, kGfxBufferModeDynamic, kGfxBufferLabelDefault, data.size(), data.data(), 0);
    client->FinishRendering();
    EXPECT_EQ(50000u, real->Calls("SetWorldMatrix").size());
    EXPECT_EQ(49999.0f, real->GetWorldMatrix().Get(0, 3));
    EXPECT_TRUE(real->lastVertexData == data);
    client->DeleteVertexBuffer(buffer);
    ORVIK_DELETE(client, kMemGfxDevice);
    SetOpenGLGfxDeviceFactory(nullptr);
    SetGfxThreadingMode(kGfxThreadingModeDirect);
    s_Recording = nullptr;
}

TEST(GfxDeviceClient, StateObjectsAreMadeOnceAndReachTheRealDevice)
{
    ClientScope scope(true);
    GfxDeviceClient& client = *scope.client;
    GfxDepthState a, b;
    b.depthFunc = static_cast<uint8_t>(a.depthFunc + 1);
    const DeviceDepthState* first = client.CreateDepthState(a);
    EXPECT_EQ(first, client.CreateDepthState(a));
    EXPECT_NE(first, client.CreateDepthState(b)) << "either byte of the description makes another key";
    client.SetDepthState(first);
    client.FinishRendering();
    EXPECT_NE(nullptr, reinterpret_cast<const ClientDeviceDepthState*>(first)->internalState);
}

TEST(GfxDeviceClient, TwoPresentsAskForOneEventAndTheNextFrameWaitsOnce)
{
    ClientScope scope(true);
    GfxDeviceClient& client = *scope.client;
    client.BeginFrame();
    client.EndFrame();
    client.PresentFrame();
    client.PresentFrame();
    EXPECT_EQ(2u, client.GetPresentFrameID());
    // Waits for exactly the one event the first present asked for; a second
    // wait would never return.
    client.BeginFrame();
    client.EndFrame();
    client.PresentFrame();
    client.WaitForPendingPresent();
    client.WaitForPendingPresent();
    EXPECT_EQ(3u, scope.real->Calls("PresentFrame").size());
}

TEST(GfxDeviceClient, CPUFencesWaitUntilTheRenderThreadPassedThem)
{
    {
        ClientScope scope(true);
        GfxDeviceClient& client = *scope.client;
        EXPECT_EQ(1u, client.GetNextCPUFence());
        LogCapture log;
        client.WaitOnCPUFence(client.GetNextCPUFence());
        EXPECT_EQ(std::vector<std::string>{"CPU fence is invalid or very old!"}, log.Lines(LogType_Error));
        client.Clear(kGfxClearColor, ColorRGBAf(), 1.0f, 0);
        const uint32_t fence = client.InsertCPUFence();
        EXPECT_EQ(1u, fence);
        client.WaitOnCPUFence(fence);
        EXPECT_GE(client.GetWorker()->GetExecutedCPUFence(), fence);
        EXPECT_EQ(1u, scope.real->Calls("Clear").size()) << "the work before the fence is done";
        client.WaitOnCPUFence(fence);
    }
    ClientScope direct(false);
    EXPECT_EQ(0u, direct.client->InsertCPUFence());
    EXPECT_EQ(0u, direct.client->GetNextCPUFence());
    direct.client->WaitOnCPUFence(5);
}

TEST(GfxDeviceClient, OwnershipMovesTheRealDeviceToTheMainThreadAndBack)
{
    ClientScope scope(true);
    GfxDeviceClient& client = *scope.client;
    const std::thread::id main = std::this_thread::get_id();
    const size_t acquiresBefore = scope.real->Calls("AcquireThreadOwnership").size();
    client.AcquireThreadOwnership();
    client.AcquireThreadOwnership();
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
    EXPECT_FALSE(client.IsSerializing());
    client.Clear(kGfxClearColor, ColorRGBAf(), 1.0f, 0);
    client.ReleaseThreadOwnership();
    EXPECT_FALSE(client.IsSerializing()) << "the inner release keeps the device";
    client.ReleaseThreadOwnership();
    EXPECT_TRUE(client.IsSerializing());
    EXPECT_FALSE(IsRealGfxDeviceThreadOwner());
    client.Clear(kGfxClearColor, ColorRGBAf(), 1.0f, 0);
    client.FinishRendering();

    const std::vector<RecordingDevice::Call> clears = scope.real->Calls("Clear");
    ASSERT_EQ(2u, clears.size());
    EXPECT_TRUE(clears[0].thread == main);
    EXPECT_FALSE(clears[1].thread == main);
    // One hand-over each way for the nested pair: the main thread took the
    // binding once, the render thread took it back once.
    const std::vector<RecordingDevice::Call> acquires = scope.real->Calls("AcquireThreadOwnership");
    ASSERT_EQ(acquiresBefore + 2, acquires.size());
    EXPECT_TRUE(acquires[acquiresBefore].thread == main);
    EXPECT_FALSE(acquires[acquiresBefore + 1].thread == main);
}

TEST(GfxDeviceClient, CallsWithoutACommandRunOnTheMainThreadAfterEverythingQueued)
{
    ClientScope scope(true);
    GfxDeviceClient& client = *scope.client;
    client.Clear(kGfxClearColor, ColorRGBAf(), 1.0f, 0);
    Matrix4x4f world;
    world.SetIdentity();
    client.SetWorldMatrix(world);
    client.SetTextureParams(TextureID(5), static_cast<TextureDimension>(2), static_cast<TextureFilterMode>(0),
                            static_cast<TextureWrapMode>(0), 1, false, static_cast<TextureColorSpace>(0));
    EXPECT_TRUE(client.IsSerializing()) << "the borrowed binding went back to the render thread";
    client.Clear(kGfxClearColor, ColorRGBAf(), 1.0f, 0);
    client.FinishRendering();
    const std::thread::id main = std::this_thread::get_id();
    std::vector<std::string> order;
    for (const RecordingDevice::Call& call : scope.real->AllCalls())
        if (call.name == "Clear" || call.name == "SetWorldMatrix" || call.name == "SetTextureParams")
            order.push_back(call.name + (call.thread == main ? " on main" : " on render"));
    EXPECT_EQ((std::vector<std::string>{"Clear on render", "SetWorldMatrix on render", "SetTextureParams on main", "Clear on render"}),
              order);
}

TEST(GfxDeviceClient, CommandsWithoutAHandlerAreReportedAndSkipped)
{
    ClientScope scope(true);
    GfxDeviceClient& client = *scope.client;
    const uint32_t unknown[] = {10002, 10008, 10103, 10120, 10125, 10128, 10136, 10156, 10157, 10000, 10160};
    ThreadedStreamBuffer& ring = client.GetCommandQueue();
    LogCapture log;
    client.Clear(kGfxClearColor, ColorRGBAf(), 1.0f, 0);
    for (uint32_t id : unknown)
        gfxstream::Write<uint32_t>(ring, id);
    client.FinishRendering();
    std::vector<std::string> expected;
    uint32_t last = kGfxCmd_Clear;
    for (uint32_t id : unknown)
    {
        expected.push_back("Gfx command not handled: " + std::to_string(id) + " (Last command: " + std::to_string(last) + ")");
        last = id;
    }
    EXPECT_EQ(expected, log.Lines(LogType_Error));
    EXPECT_EQ(1u, scope.real->Calls("Clear").size()) << "the stream stays in step";
}
} // namespace
