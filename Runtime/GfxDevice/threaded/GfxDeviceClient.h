// The device the engine draws through when rendering is threaded (a render
// thread performs the calls) or runs through a client without a render
// thread. It answers getters from state it mirrors, writes the calls into
// the command ring for the render-thread worker, or calls the real device
// directly. Objects the caller gets (state objects, buffers, vertex
// declarations, render surfaces, combiners, compute programs and constant
// buffers) are the client's own, standing for the real device's. The few
// calls that need the real device itself (native pointers, recovery of a
// lost device) borrow its thread binding for the call (the worker has then
// executed everything written before).
#pragma once

#include <map>
#include <unordered_set>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

class GfxDeviceWorker;

class GfxDeviceClient : public GfxDevice
{
public:
    enum
    {
        kCommandRingSize = 8 * 1024 * 1024
    };
    // ringSize: bytes of the live command ring (threaded only).
    explicit GfxDeviceClient(bool threaded, uint32_t ringSize = kCommandRingSize);
    ~GfxDeviceClient() override;

    // Starts the worker and the real device; false when there is none.
    bool Startup(GfxDeviceRenderer renderer);

    // The device calls the client overrides are declared at the end of the
    // class.

    // Publishes everything written so far.
    void SubmitCommands();
    // Blocks until the worker signals (with a render thread).
    void WaitForSignal();
    void WaitForPendingPresent();
    // A block of bytes: by address (the caller keeps it alive until the
    // render thread has run the command), streamed when larger than half
    // the ring, else copied into the ring.
    void WriteBufferData(const void* data, uint32_t size, bool byAddress);

    bool IsThreaded() const { return m_HasRenderThread; }
    bool IsSerializing() const { return m_Serialize; }
    GfxDevice* GetRealDevice() const { return m_RealDevice; }
    GfxDeviceWorker* GetWorker() const { return m_DeviceWorker; }
    ThreadedStreamBuffer& GetCommandQueue() { return m_LiveStream; }
    uint32_t GetPresentFrameID() const { return m_PresentFrameID; }

    // Display lists: the stream commands go to now (the live ring, or the
    // recording), the context of the current recording level, and the state
    // a replayed list brings the client's mirror up to date with.
    ThreadedStreamBuffer& GetCurrentCommandQueue() { return *m_CommandQueue; }
    DisplayListContext& GetCurrentContext() { return *m_CurrentContext; }
    void UpdateFogDisabled();
    void UpdateFogEnabled(const GfxFogParams& fog);
    void UpdateShadersActive(const bool stages[kShaderTypeCount]);
    // A display list's call, written straight into the current queue: its
    // bytes and those of the commands it replays count as the commands
    // written one by one would, and go over in the same batches.
    void CountListCall(uint32_t callBytes, uint32_t replayedBytes)
    {
        m_UnsubmittedBytes += callBytes + replayedBytes;
        SubmitBatched();
    }

private:
    // Calls whose effect a display list cannot repeat: the list being
    // recorded is applied once and not kept.
    void FailRecording()
    {
        if (m_IsRecording)
            m_CurrentContext->recordFailed = true;
    }

    friend struct RealDeviceScope;
    struct RealDeviceScope
    {
        // A call made on the real device cannot be replayed: it fails a
        // display list being recorded, unless it belongs to no list anyway.
        explicit RealDeviceScope(GfxDeviceClient& client, bool failsRecording = true) : m_Client(client)
        {
            if (failsRecording && m_Client.m_IsRecording)
                m_Client.m_CurrentContext->recordFailed = true;
            m_Client.AcquireThreadOwnership();
        }
        ~RealDeviceScope() { m_Client.ReleaseThreadOwnership(); }
        GfxDeviceClient& m_Client;
    };

    // Commands that do not publish are handed over at the latest after a
    // quarter of the ring, so that the writer never waits for space the
    // reader cannot free because it has not seen the data.
    GFXSTREAM_INLINE void WriteCommand(GfxCommand command)
    {
        if (m_UnsubmittedBytes > m_SubmitThreshold)
            SubmitCommands();
        m_UnsubmittedBytes += 4;
        gfxstream::Write<uint32_t>(*m_CommandQueue, command);
    }
    template <class T> GFXSTREAM_INLINE void WriteValue(const T& value, uint32_t alignment = alignof(T) >= 8 ? 8 : 4)
    {
        m_UnsubmittedBytes += sizeof(T) + 8;
        gfxstream::Write<T>(*m_CommandQueue, value, alignment);
    }
    // Frequent commands (draws, clears, immediate geometry, render-target
    // changes) hand what is written over in batches of this many bytes; the
    // frame, data and synchronous commands hand everything over at once.
    // The batches are large: a render thread on another processor catches up
    // with each at once, and while it reads the ring right behind the writer
    // its processor fetches the lines the writer is still filling, which the
    // writer must then take back one by one. After a wait for the present
    // the render thread has nothing to do: the first batch is small, so that
    // it starts at once (and falls behind the writer again).
    enum
    {
        kSubmitBatchBytes = 16384,
        kFirstBatchBytes = 2048
    };
    void SubmitBatched()
    {
        if (m_UnsubmittedBytes >= m_BatchBytes)
            SubmitCommands();
    }
    // A command whose values are laid out by their encodings A (gfxcall::Arg):
    // in one reservation when they fit before the writable end, else value
    // by value.
    template <class... A> GFXSTREAM_INLINE void WriteCall(GfxCommand command, const typename A::Value&... values)
    {
        constexpr uint32_t kMaxBytes = 4 + (0u + ... + A::kMaxBytes);
        if (m_UnsubmittedBytes > m_SubmitThreshold)
            SubmitCommands();
        uint32_t position;
        if (uint8_t* buffer = m_CommandQueue->TryReserveContiguous(kMaxBytes, position))
        {
            gfxstream::ContiguousWriter out{buffer, position};
            out.Put<uint32_t>(command);
            (A::Write(out, values), ...);
            m_UnsubmittedBytes += out.position - position;
            m_CommandQueue->CommitWrite(out.position);
            return;
        }
        gfxstream::StreamWriter out{*m_CommandQueue};
        out.Put<uint32_t>(command);
        (A::Write(out, values), ...);
        m_UnsubmittedBytes += kMaxBytes;
    }
    // A byte block copied into the stream (a multiple of 4 bytes).
    void WriteBytes(const void* data, uint64_t size);
    // A block that always crosses a threaded ring in chunks (copied into a
    // recording).
    void WriteStreamedBlock(const void* data, uint64_t size);
    static ClientDeviceRenderSurface* ClientSurface(RenderSurfaceHandle handle)
    {
        return static_cast<ClientDeviceRenderSurface*>(static_cast<RenderSurfaceBase*>(handle.object));
    }
    static RenderSurfaceHandle RealSurfaceHandle(RenderSurfaceHandle handle)
    {
        ClientDeviceRenderSurface* surface = ClientSurface(handle);
        return RenderSurfaceHandle(surface != nullptr ? surface->internalHandle : nullptr);
    }
    void WriteUpdateBuffer(GfxCommand command, void* record, GfxBufferMode mode, GfxBufferLabel label, size_t size, const void* data,
                           uint32_t flags);
    void WriteEndWrite(GfxCommand command, void* record, uint64_t offset, uint64_t size, const void* data);
    void UpdateWorldView();
    // DrawBuffers on the real device, with the real buffers and declaration.
    void DrawBuffersDirect(ThreadedIndexBuffer* indices, const VertexStreamSource* vertexStreams, int vertexStreamCount,
                           const DrawBuffersRange* drawRanges, int drawRangeCount, ThreadedVertexDeclaration* decl,
                           const ChannelAssigns& channels);

    template <class Description, class Real>
    using StateMap = std::map<Description, ClientDeviceState<Description, Real>, std::less<Description>,
                              stl_allocator<std::pair<const Description, ClientDeviceState<Description, Real>>, kMemGfxThreadId>>;
    template <class Description, class Real>
    const Real* FindOrCreateState(StateMap<Description, Real>& map, const Description& description, GfxCommand command,
                                  const Real* (*create)(GfxDevice&, const Description&));

    struct ChannelsLess
    {
        bool operator()(const VertexChannelsInfo& a, const VertexChannelsInfo& b) const { return a < b; }
    };

    GfxDeviceWorker* m_DeviceWorker = nullptr;
    GfxThreadableDevice* m_RealDevice = nullptr;
    bool m_Serialize;
    int m_RecordDepth = 0;
    ThreadedStreamBuffer m_LiveStream;
    ThreadedStreamBuffer* m_CommandQueue;
    // Level 0 writes to the live ring, level 1 records a display list.
    DisplayListContext m_DisplayListStack[2] = {DisplayListContext(&m_LiveStream), DisplayListContext(nullptr)};
    DisplayListContext* m_CurrentContext = &m_DisplayListStack[0];
    uint32_t m_UnsubmittedBytes = 0;
    uint32_t m_BatchBytes = kSubmitBatchBytes;
    uint32_t m_SubmitThreshold;
    StateMap<GfxBlendState, DeviceBlendState> m_BlendStates;
    StateMap<GfxDepthState, DeviceDepthState> m_DepthStates;
    StateMap<GfxStencilState, DeviceStencilState> m_StencilStates;
    StateMap<GfxRasterState, DeviceRasterState> m_RasterStates;
    Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_ViewMatrix;
    Matrix4x4f m_ProjectionMatrix;
    Matrix4x4f m_DeviceProjectionMatrix;
    mutable Matrix4x4f m_WorldViewMatrix;
    mutable uint32_t m_TransformDirty = 7;
    RectT<int> m_Viewport;
    RectT<int> m_ScissorRect;
    int m_ScissorEnabled = -1;
    RenderSurfaceBase* m_ActiveRenderColorSurfaces[GfxRenderTargetSetup::kMaxColorSurfaces] = {};
    RenderSurfaceBase* m_ActiveRenderDepthSurface = nullptr;
    int m_ActiveRenderTargetCount = 1;
    int m_ThreadOwnershipCount = 0;
    uint32_t m_CurrentCPUFence = 0;
    int m_CurrentGPU = 0;
    uint32_t m_PresentFrameID = 0;
    bool m_PresentPending = false;
    bool m_Wireframe = false;
    bool m_SRGBWrite = false;
    bool m_ActiveShaders[kShaderTypeCount] = {};
    double m_ProducerBlockedAtFrameStart = 0.0;
    ClientDeviceRenderSurface* m_ClientBackBufferColor = nullptr;
    ClientDeviceRenderSurface* m_ClientBackBufferDepth = nullptr;
    std::map<VertexChannelsInfo, ThreadedVertexDeclaration*, ChannelsLess,
             stl_allocator<std::pair<const VertexChannelsInfo, ThreadedVertexDeclaration*>, kMemGfxThreadId>>
        m_VertexDeclCache;
    // The combiners this client made and not yet deleted: those a pass still
    // holds when the client ends go with it (a pass lets its combiners go
    // only through the device that made them).
    std::unordered_set<ClientDeviceTextureCombiners*> m_TextureCombiners;

public:
    // The device calls the client overrides (GfxDeviceCalls.h).
#define GFX_CALL(base, client, send, id, ret, name, qual, ...) GFX_CLIENT_DECLARE_##client(ret, name, qual, __VA_ARGS__)
#define GFX_CLIENT_DECLARE_KEEP(...)
#define GFX_CLIENT_DECLARE_OWN(ret, name, qual, ...) ret name(GFXCALL_LIST(GFXCALL_DECL, __VA_ARGS__)) qual override;
#define GFX_CLIENT_DECLARE_GEN(ret, name, qual, ...) ret name(GFXCALL_LIST(GFXCALL_DECL, __VA_ARGS__)) qual override;
#include "Runtime/GfxDevice/GfxDeviceCalls.h"
#undef GFX_CLIENT_DECLARE_KEEP
#undef GFX_CLIENT_DECLARE_OWN
#undef GFX_CLIENT_DECLARE_GEN

private:
    // For each command encoded from the list: WriteName writes it (and hands
    // it over as the list says), RouteName writes it when the call is to be
    // sent, else makes the call on the real device with real objects.
#define GFX_CALL(base, client, send, id, ret, name, qual, ...)                                                                             \
    GFXCALL_IF_ENCODED(send, void Write##name(GFXCALL_LIST(GFXCALL_DECL, __VA_ARGS__));                                                    \
                       void Route##name(GFXCALL_LIST(GFXCALL_DECL, __VA_ARGS__));)
#include "Runtime/GfxDevice/GfxDeviceCalls.h"
};
