#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include <atomic>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The command executed last, on whichever thread runs commands; only for the
// message about a command without a handler.
std::atomic<int> s_LastCommand{0};

using gfxstream::Read;

template <class Buffer> auto RealBuffer(const void* record) -> decltype(static_cast<const Buffer*>(record)->internalBuffer)
{
    return record != nullptr ? static_cast<const Buffer*>(record)->internalBuffer : nullptr;
}

RenderSurfaceBase* RealSurface(const ClientDeviceRenderSurface* surface)
{
    return surface != nullptr ? surface->internalHandle : nullptr;
}

// A count read from the stream that sizes a local table: the entries past
// the table are read and dropped, so the stream stays in step.
uint32_t ClampStreamCount(uint32_t count, const char* what)
{
    if (count <= kGfxMaxLocalTableEntries)
        return count;
    ErrorString(Format("Too many %s in one device command: %u (at most %u)", what, count, kGfxMaxLocalTableEntries));
    return kGfxMaxLocalTableEntries;
}
} // namespace

GfxDeviceWorker::GfxDeviceWorker(int maxCallDepth, ThreadedStreamBuffer* commandQueue)
    : m_CommandQueue(commandQueue), m_MaxCallDepth(maxCallDepth), m_CallStack(ORVIK_NEW(DisplayListCallStack, kMemGfxThread)(maxCallDepth))
{
    m_PresentEvent.Create();
    m_SignalSemaphore.Create();
}

GfxDeviceWorker::~GfxDeviceWorker()
{
    const bool hadThread = m_Thread != nullptr;
    if (hadThread)
    {
        m_Thread->WaitForExit(true);
        ORVIK_DELETE(m_Thread, kMemGfxThread);
        m_Thread = nullptr;
    }
    if (m_Device != nullptr)
    {
        SetRealGfxDeviceThreadOwnership();
        // The render thread gave the binding up as it ended; without one the
        // calling thread holds it already.
        if (hadThread)
            m_Device->AcquireThreadOwnership();
        DestroyRealGfxDevice();
        m_Device = nullptr;
    }
    ORVIK_DELETE(m_CallStack, kMemGfxThread);
    m_SignalSemaphore.Destroy();
    m_PresentEvent.Destroy();
}

void GfxDeviceWorker::CallImmediate(ThreadedDisplayList* list)
{
    m_CallStack->CallImmediate(*this, list);
}

int GfxDeviceWorker::GetCallDepth() const
{
    return m_CallStack->GetDepth();
}

GfxDevice* GfxDeviceWorker::Startup(GfxDeviceRenderer renderer, bool threaded, bool realDeviceFlag)
{
    GfxDevice* device = CreateRealGfxDevice(renderer, realDeviceFlag ? 1u : 0u);
    if (device == nullptr)
        return nullptr;
    m_Device = device;
    SetRealGfxDevice(device);
    if (threaded)
    {
        m_Thread = ORVIK_NEW(Thread, kMemGfxThread)();
        m_Thread->SetName("OrvikGfxDeviceWorker");
        device->ReleaseThreadOwnership();
        m_Thread->Run(RunGfxDeviceWorker, this, 0, GetDeviceWorkerProcessor());
        m_Thread->SetPriority(GetDeviceWorkerPriority());
    }
    return device;
}

void* GfxDeviceWorker::RunGfxDeviceWorker(void* data)
{
    GfxDeviceWorker* worker = static_cast<GfxDeviceWorker*>(data);
    worker->m_Device->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwnership();
    if (worker->m_Device->IsThreadable())
        static_cast<GfxThreadableDevice*>(worker->m_Device)->OnDeviceCreated(true);
    worker->Run();
    worker->m_Device->ReleaseThreadOwnership();
    return nullptr;
}

void GfxDeviceWorker::Run()
{
    while (!m_Quit)
        RunCommand(*m_CommandQueue);
}

void GfxDeviceWorker::WaitOnCPUFence(uint32_t fence)
{
    while (static_cast<int32_t>(fence - m_FenceCounter.load(std::memory_order_acquire)) > 0)
        Thread::Sleep(0.001);
}

void GfxDeviceWorker::RunCommandExt(int lastCommand, int command, ThreadedStreamBuffer& stream)
{
    (void)stream;
    ErrorString(Format("Gfx command not handled: %d (Last command: %d)", command, lastCommand));
}

const void* GfxDeviceWorker::ReadBufferData(ThreadedStreamBuffer& stream, uint32_t size, bool byPointer)
{
    if (byPointer)
    {
        const void* data = Read<const void*>(stream);
        stream.ReadReleaseData();
        return data;
    }
    if (size <= stream.GetMaxNonStreamSize() || stream.GetMode() != ThreadedStreamBuffer::kModeThreaded)
    {
        stream.ReadReleaseData();
        return stream.GetReadDataPointer(size, 4);
    }
    m_Scratch.resize(size);
    stream.ReadStreamingData(m_Scratch.data(), size, 4, gfxstream::StreamedChunkSize(stream));
    return m_Scratch.data();
}

const void* GfxDeviceWorker::ReadStreamedBlock(ThreadedStreamBuffer& stream, uint64_t size)
{
    if (size == 0)
        return nullptr;
    if (stream.GetMode() != ThreadedStreamBuffer::kModeThreaded)
        return stream.GetReadDataPointer(static_cast<uint32_t>(size), 4);
    m_Scratch.resize(size);
    stream.ReadStreamingData(m_Scratch.data(), static_cast<uint32_t>(size), 4, gfxstream::StreamedChunkSize(stream));
    return m_Scratch.data();
}

void GfxDeviceWorker::GetLastFrameStats(GfxDeviceStats& stats)
{
    m_StatsMutex.Lock();
    stats = m_LastFrameStats;
    m_StatsMutex.Unlock();
}

GfxRenderTargetSetup GfxDeviceWorker::RealRenderTargets(const GfxRenderTargetSetup& setup, GfxDevice& device)
{
    GfxRenderTargetSetup real = setup;
    if (real.colorCount < 0 || real.colorCount > GfxRenderTargetSetup::kMaxColorSurfaces)
        real.colorCount = real.colorCount < 0 ? 0 : GfxRenderTargetSetup::kMaxColorSurfaces;
    for (int i = 0; i < real.colorCount; ++i)
    {
        RenderSurfaceBase* surface = RealSurface(static_cast<ClientDeviceRenderSurface*>(setup.color[i]));
        real.color[i] = surface != nullptr ? surface : device.GetBackBufferColorSurface();
    }
    RenderSurfaceBase* depth = RealSurface(static_cast<ClientDeviceRenderSurface*>(setup.depth));
    real.depth = depth != nullptr ? depth : device.GetBackBufferDepthSurface();
    return real;
}

void GfxDeviceWorker::ReadBufferDataComplete()
{
    m_Scratch.clear();
    m_Scratch.shrink_to_fit();
}

void GfxDeviceWorker::RunCommand(ThreadedStreamBuffer& stream)
{
    GfxDevice& device = *m_Device;
    const int command = static_cast<int>(Read<uint32_t>(stream));
    switch (command)
    {
    case kGfxCmd_InvalidateState:
        device.InvalidateState();
        break;
    case kGfxCmd_SetMaxBufferedFrames:
        device.SetMaxBufferedFrames(Read<int>(stream));
        break;
    case kGfxCmd_Clear:
    {
        const uint32_t flags = Read<uint32_t>(stream);
        const ColorRGBAf color = Read<ColorRGBAf>(stream, 4);
        const float depth = Read<float>(stream);
        const uint32_t stencil = Read<uint32_t>(stream);
        device.Clear(flags, color, depth, stencil);
        gfxstream::ReleaseReadBatched(stream);
        break;
    }
    case kGfxCmd_SetUserBackfaceMode:
        device.SetUserBackfaceMode(Read<uint32_t>(stream) != 0);
        break;
    case kGfxCmd_SetForceCullMode:
        device.SetForceCullMode(static_cast<CullMode>(Read<int>(stream)));
        break;
    case kGfxCmd_SetInvertProjectionMatrix:
        device.SetInvertProjectionMatrix(Read<uint32_t>(stream) != 0);
        break;
    case kGfxCmd_CreateBlendState:
    {
        ClientDeviceBlendState* state = Read<ClientDeviceBlendState*>(stream);
        state->internalState = device.CreateBlendState(state->description);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_CreateDepthState:
    {
        ClientDeviceDepthState* state = Read<ClientDeviceDepthState*>(stream);
        state->internalState = device.CreateDepthState(state->description);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_CreateStencilState:
    {
        ClientDeviceStencilState* state = Read<ClientDeviceStencilState*>(stream);
        state->internalState = device.CreateStencilState(state->description);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_CreateRasterState:
    {
        ClientDeviceRasterState* state = Read<ClientDeviceRasterState*>(stream);
        state->internalState = device.CreateRasterState(state->description);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_SetBlendState:
    {
        const ClientDeviceBlendState* state = Read<const ClientDeviceBlendState*>(stream);
        const float alphaRef = Read<float>(stream);
        device.SetBlendState(state != nullptr ? state->internalState : nullptr, alphaRef);
        break;
    }
    case kGfxCmd_SetDepthState:
    {
        const ClientDeviceDepthState* state = Read<const ClientDeviceDepthState*>(stream);
        device.SetDepthState(state != nullptr ? state->internalState : nullptr);
        break;
    }
    case kGfxCmd_SetStencilState:
    {
        const ClientDeviceStencilState* state = Read<const ClientDeviceStencilState*>(stream);
        const int stencilRef = Read<int>(stream);
        device.SetStencilState(state != nullptr ? state->internalState : nullptr, stencilRef);
        break;
    }
    case kGfxCmd_SetRasterState:
    {
        const ClientDeviceRasterState* state = Read<const ClientDeviceRasterState*>(stream);
        device.SetRasterState(state != nullptr ? state->internalState : nullptr);
        break;
    }
    case kGfxCmd_SetSRGBWrite:
        device.SetSRGBWrite(Read<uint32_t>(stream) != 0);
        break;
    case kGfxCmd_SetWorldMatrix:
        if (const Matrix4x4f* matrix = gfxstream::ReadInPlace<Matrix4x4f>(stream, 4))
            device.SetWorldMatrix(*matrix);
        break;
    case kGfxCmd_SetViewMatrix:
        device.SetViewMatrix(Read<Matrix4x4f>(stream, 4));
        break;
    case kGfxCmd_SetProjectionMatrix:
        device.SetProjectionMatrix(Read<Matrix4x4f>(stream, 4));
        break;
    case kGfxCmd_SetLODFade:
        device.SetLODFade(Read<float>(stream));
        break;
    case kGfxCmd_SetFFLightmapScaleOffset:
        device.SetFFLightmapScaleOffset(Read<Vector4f>(stream, 4));
        break;
    case kGfxCmd_SetBackfaceMode:
        device.SetBackfaceMode(Read<uint32_t>(stream) != 0);
        break;
    case kGfxCmd_SetFFLighting:
    {
        const uint32_t flags = Read<uint32_t>(stream);
        const int colorMaterial = Read<int>(stream);
        device.SetFFLighting((flags & 0xFF) != 0, ((flags >> 8) & 0xFF) != 0, static_cast<ColorMaterialMode>(colorMaterial));
        break;
    }
    case kGfxCmd_SetFFMaterial:
        device.SetFFMaterial(Read<GfxMaterialParams>(stream, 4));
        break;
    case kGfxCmd_SetFFColor:
        device.SetFFColor(Read<ColorRGBAf>(stream, 4));
        break;
    case kGfxCmd_SetViewport:
        device.SetViewport(Read<RectT<int>>(stream, 4));
        break;
    case kGfxCmd_SetScissorRect:
        device.SetScissorRect(Read<RectT<int>>(stream, 4));
        break;
    case kGfxCmd_DisableScissor:
        device.DisableScissor();
        break;
    case kGfxCmd_SetTexture:
    {
        const int stage = Read<int>(stream, 8);
        const int unit = Read<int>(stream);
        const int sampler = Read<int>(stream);
        const TextureID texture = Read<TextureID>(stream, 8);
        const int dim = Read<int>(stream);
        const float bias = Read<float>(stream);
        device.SetTexture(static_cast<ShaderType>(stage), unit, sampler, texture, static_cast<TextureDimension>(dim), bias);
        break;
    }
    case kGfxCmd_DisableLights:
        device.DisableLights(Read<int>(stream));
        break;
    case kGfxCmd_SetLight:
    {
        const int light = Read<int>(stream);
        device.SetLight(light, Read<GfxVertexLight>(stream, 4));
        break;
    }
    case kGfxCmd_SetAmbient:
        device.SetAmbient(Read<ColorRGBAf>(stream, 4));
        break;
    case kGfxCmd_EnableFFFog:
        device.EnableFFFog(Read<GfxFogParams>(stream, 4));
        break;
    case kGfxCmd_DisableFFFog:
        device.DisableFFFog();
        break;
    case kGfxCmd_DeleteTexture:
        device.DeleteTexture(Read<TextureID>(stream, 8));
        stream.ReadReleaseData();
        break;
    case kGfxCmd_BeginFrame:
        device.BeginFrame();
        break;
    case kGfxCmd_EndFrame:
        device.EndFrame();
        break;
    case kGfxCmd_PresentFrame:
    {
        const uint32_t flags = Read<uint32_t>(stream);
        Read<uint32_t>(stream); // the client's frame number
        if (((flags >> 8) & 0xFF) != 0)
        {
            const ChannelAssigns channels = Read<ChannelAssigns>(stream, 4);
            device.PresentFrame(&channels);
        }
        else
            device.PresentFrame();
        if ((flags & 0xFF) != 0)
            m_PresentEvent.Signal();
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_FinishRendering:
        device.FinishRendering();
        stream.ReadReleaseData();
        Signal();
        break;
    case kGfxCmd_InsertCPUFence:
        stream.ReadReleaseData();
        m_FenceCounter.fetch_add(1, std::memory_order_acq_rel);
        break;
    case kGfxCmd_ImmediateVertex:
    case kGfxCmd_ImmediateNormal:
    case kGfxCmd_ImmediateTexCoordAll:
    {
        const float x = Read<float>(stream), y = Read<float>(stream), z = Read<float>(stream);
        if (command == kGfxCmd_ImmediateVertex)
            device.ImmediateVertex(x, y, z);
        else if (command == kGfxCmd_ImmediateNormal)
            device.ImmediateNormal(x, y, z);
        else
            device.ImmediateTexCoordAll(x, y, z);
        gfxstream::ReleaseReadBatched(stream);
        break;
    }
    case kGfxCmd_ImmediateColor:
    {
        const float r = Read<float>(stream), g = Read<float>(stream), b = Read<float>(stream), a = Read<float>(stream);
        device.ImmediateColor(r, g, b, a);
        gfxstream::ReleaseReadBatched(stream);
        break;
    }
    case kGfxCmd_ImmediateTexCoord:
    {
        const int unit = Read<int>(stream);
        const float x = Read<float>(stream), y = Read<float>(stream), z = Read<float>(stream);
        device.ImmediateTexCoord(unit, x, y, z);
        gfxstream::ReleaseReadBatched(stream);
        break;
    }
    case kGfxCmd_ImmediateBegin:
    {
        const int type = Read<int>(stream);
        if (Read<uint32_t>(stream) != 0)
        {
            const ChannelAssigns channels = Read<ChannelAssigns>(stream, 4);
            device.ImmediateBegin(static_cast<GfxPrimitiveType>(type), &channels);
        }
        else
            device.ImmediateBegin(static_cast<GfxPrimitiveType>(type), nullptr);
        break;
    }
    case kGfxCmd_ImmediateEnd:
        device.ImmediateEnd();
        gfxstream::ReleaseReadBatched(stream);
        break;
    case kGfxCmd_CaptureScreenshot:
    {
        const int left = Read<int>(stream, 8);
        const int bottom = Read<int>(stream);
        const int width = Read<int>(stream);
        const int height = Read<int>(stream);
        uint8_t* destination = Read<uint8_t*>(stream);
        bool* result = Read<bool*>(stream);
        *result = device.CaptureScreenshot(left, bottom, width, height, destination);
        stream.ReadReleaseData();
        Signal();
        break;
    }
    case kGfxCmd_SetGlobalDepthBias:
    {
        const float bias = Read<float>(stream);
        device.SetGlobalDepthBias(bias, Read<float>(stream));
        break;
    }
    case kGfxCmd_SetWireframe:
        device.SetWireframe(Read<uint32_t>(stream) != 0);
        break;
    case kGfxCmd_Quit:
        m_Quit = true;
        stream.ReadReleaseData();
        Signal();
        break;
    case kGfxCmd_CreateIndexBuffer:
    {
        ThreadedIndexBuffer* buffer = Read<ThreadedIndexBuffer*>(stream);
        buffer->internalBuffer = device.CreateIndexBuffer();
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_CreateVertexBuffer:
    {
        ThreadedVertexBuffer* buffer = Read<ThreadedVertexBuffer*>(stream);
        buffer->internalBuffer = device.CreateVertexBuffer();
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_UpdateIndexBuffer:
    case kGfxCmd_UpdateVertexBuffer:
    {
        void* record = Read<void*>(stream);
        const GfxBufferMode mode = static_cast<GfxBufferMode>(Read<int>(stream));
        const GfxBufferLabel label = static_cast<GfxBufferLabel>(Read<int>(stream));
        const uint64_t size = Read<uint64_t>(stream);
        const uint32_t flags = Read<uint32_t>(stream);
        const bool hasData = Read<uint32_t>(stream) != 0;
        const void* data = hasData ? ReadBufferData(stream, static_cast<uint32_t>(size), (flags & 1) != 0) : nullptr;
        if (command == kGfxCmd_UpdateIndexBuffer)
            device.UpdateIndexBuffer(RealBuffer<ThreadedIndexBuffer>(record), mode, label, size, data, flags);
        else
            device.UpdateVertexBuffer(RealBuffer<ThreadedVertexBuffer>(record), mode, label, size, data, flags);
        break;
    }
    case kGfxCmd_EndWriteIndices:
    case kGfxCmd_EndWriteVertices:
    {
        void* record = Read<void*>(stream);
        const uint64_t offset = Read<uint64_t>(stream);
        const uint64_t size = Read<uint64_t>(stream);
        const void* data = ReadBufferData(stream, static_cast<uint32_t>(size), false);
        const bool indices = command == kGfxCmd_EndWriteIndices;
        GfxBuffer* real = indices ? static_cast<GfxBuffer*>(RealBuffer<ThreadedIndexBuffer>(record))
                                  : static_cast<GfxBuffer*>(RealBuffer<ThreadedVertexBuffer>(record));
        const uint64_t bufferSize = real != nullptr ? real->GetBufferSize() : 0;
        if (offset > bufferSize || size > bufferSize || offset + size > bufferSize)
        {
            ErrorString(indices ? "Illegal offset/size in BeginWriteIndices()" : "Illegal offset/size in BeginWriteVertices()");
            break;
        }
        void* target = indices ? device.BeginWriteIndices(static_cast<IndexBuffer*>(real), offset, size)
                               : device.BeginWriteVertices(static_cast<VertexBuffer*>(real), offset, size);
        if (target == nullptr)
            break;
        if (data != nullptr)
            std::memcpy(target, data, size);
        if (indices)
            device.EndWriteIndices(static_cast<IndexBuffer*>(real), size);
        else
            device.EndWriteVertices(static_cast<VertexBuffer*>(real), size);
        break;
    }
    case kGfxCmd_DeleteIndexBuffer:
    {
        ThreadedIndexBuffer* buffer = Read<ThreadedIndexBuffer*>(stream);
        if (buffer->internalBuffer != nullptr)
            device.DeleteIndexBuffer(buffer->internalBuffer);
        ORVIK_DELETE(buffer, kMemGfxThread);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_DeleteVertexBuffer:
    {
        ThreadedVertexBuffer* buffer = Read<ThreadedVertexBuffer*>(stream);
        if (buffer->internalBuffer != nullptr)
            device.DeleteVertexBuffer(buffer->internalBuffer);
        ORVIK_DELETE(buffer, kMemGfxThread);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_GetVertexDeclaration:
    {
        ThreadedVertexDeclaration* decl = Read<ThreadedVertexDeclaration*>(stream);
        const VertexChannelsInfo info = Read<VertexChannelsInfo>(stream, 4);
        decl->internalDecl = device.GetVertexDeclaration(info);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_DrawBuffers:
    {
        const ThreadedIndexBuffer* indexBuffer = Read<const ThreadedIndexBuffer*>(stream);
        int streamCount = Read<int>(stream);
        int rangeCount = Read<int>(stream);
        const ThreadedVertexDeclaration* decl = Read<const ThreadedVertexDeclaration*>(stream);
        const ChannelAssigns* channels = gfxstream::ReadInPlace<ChannelAssigns>(stream, 4);
        Read<uint32_t>(stream);
        // A table kept by the worker: a fresh one per draw would be cleared
        // every time.
        VertexStreamSource* streams = m_DrawStreams;
        if (streamCount < 0)
            streamCount = 0;
        for (int i = 0; i < streamCount; ++i)
        {
            const VertexStreamSource source = Read<VertexStreamSource>(stream);
            if (i < kMaxWorkerVertexStreams)
            {
                streams[i].buffer = RealBuffer<ThreadedVertexBuffer>(source.buffer);
                streams[i].stride = source.stride;
            }
        }
        if (streamCount > kMaxWorkerVertexStreams)
        {
            ErrorString(Format("Too many vertex streams in a draw: %d (at most %d)", streamCount, kMaxWorkerVertexStreams));
            streamCount = kMaxWorkerVertexStreams;
        }
        const DrawBuffersRange* ranges = nullptr;
        if (rangeCount > 0)
            ranges = static_cast<const DrawBuffersRange*>(stream.GetReadDataPointer(sizeof(DrawBuffersRange) * rangeCount, 4));
        if (ranges == nullptr)
            rangeCount = 0;
        if (channels != nullptr)
            device.DrawBuffers(RealBuffer<ThreadedIndexBuffer>(indexBuffer), streams, streamCount, ranges, rangeCount,
                               decl != nullptr ? decl->internalDecl : nullptr, *channels);
        gfxstream::ReleaseReadBatched(stream);
        break;
    }
    case kGfxCmd_DynamicVBOReleaseChunk:
        ThreadedDynamicVBO::RunChunkCommand(device, stream);
        break;
    case kGfxCmd_DynamicVBODrawChunk:
        ThreadedDynamicVBO::RunDrawChunkCommand(device, stream);
        break;
    case kGfxCmd_CallDisplayList:
        m_CallStack->Call(*this, stream);
        break;
    case kGfxCmd_EndDisplayList:
        m_CallStack->Return();
        break;
    case kGfxCmd_ReleaseThreadOwnership:
        device.AcquireThreadOwnership();
        SetRealGfxDeviceThreadOwnership();
        stream.ReadReleaseData();
        Signal();
        break;
    case kGfxCmd_AcquireThreadOwnership:
        device.ReleaseThreadOwnership();
        stream.ReadReleaseData();
        Signal();
        break;
    case kGfxCmd_InsertCustomMarker:
        device.InsertCustomMarker(Read<int>(stream));
        break;
    case kGfxCmd_DrawNullGeometry:
    {
        const int topology = Read<int>(stream);
        const int vertexCount = Read<int>(stream);
        device.DrawNullGeometry(static_cast<GfxPrimitiveType>(topology), vertexCount, Read<int>(stream));
        break;
    }
    case kGfxCmd_SetStereoTarget:
        device.SetStereoTarget(static_cast<StereoscopicEye>(Read<int>(stream)));
        break;
    case kGfxCmd_SetDisplayTarget:
        device.SetDisplayTarget(Read<uint32_t>(stream));
        stream.ReadReleaseData();
        break;
    case kGfxCmd_CreateTextureCombiners:
    {
        ClientDeviceTextureCombiners* combiners = Read<ClientDeviceTextureCombiners*>(stream);
        const int count = Read<int>(stream);
        const uint32_t flags = Read<uint32_t>(stream);
        combiners->internalHandle =
            device.CreateTextureCombiners(count, combiners->bindings, nullptr, (flags & 0xFF) != 0, ((flags >> 8) & 0xFF) != 0);
        break;
    }
    case kGfxCmd_DeleteTextureCombiners:
    {
        ClientDeviceTextureCombiners* combiners = Read<ClientDeviceTextureCombiners*>(stream);
        if (combiners->internalHandle.IsValid())
            device.DeleteTextureCombiners(combiners->internalHandle);
        ORVIK_DELETE(combiners, kMemGfxThread);
        break;
    }
    case kGfxCmd_SetTextureCombiners:
    {
        const ClientDeviceTextureCombiners* combiners = Read<const ClientDeviceTextureCombiners*>(stream);
        const uint32_t n = static_cast<uint32_t>(combiners->count);
        const uint8_t* block = n > 0 ? static_cast<const uint8_t*>(stream.GetReadDataPointer(n * 48, 16)) : nullptr;
        if (combiners->internalHandle.IsValid() && block != nullptr)
            static_cast<GfxThreadableDevice&>(device).SetTextureCombinersThreadable(
                combiners->internalHandle, reinterpret_cast<const TexEnvData*>(block), reinterpret_cast<const Vector4f*>(block + n * 16),
                reinterpret_cast<const ColorRGBAf*>(block + n * 32));
        gfxstream::ReleaseReadBatched(stream);
        break;
    }
    case kGfxCmd_SetTextureParams:
    {
        const gfxcmd::SetTextureParams p = Read<gfxcmd::SetTextureParams>(stream, 8);
        device.SetTextureParams(p.texture, static_cast<TextureDimension>(p.dimension), static_cast<TextureFilterMode>(p.filter),
                                static_cast<TextureWrapMode>(p.wrap), p.anisoLevel, p.hasMipMap != 0,
                                static_cast<TextureColorSpace>(p.colorSpace));
        gfxstream::ReleaseReadBatched(stream);
        break;
    }
    case kGfxCmd_SetMaterialProperties:
    {
        const int propertyCount = Read<int>(stream);
        const int floatCount = Read<int>(stream);
        auto* properties = static_cast<MaterialPropertyBlock::Property*>(
            propertyCount > 0 ? const_cast<void*>(stream.GetReadDataPointer(propertyCount * sizeof(MaterialPropertyBlock::Property), 4))
                              : nullptr);
        float* values =
            static_cast<float*>(floatCount > 0 ? const_cast<void*>(stream.GetReadDataPointer(floatCount * sizeof(float), 4)) : nullptr);
        MaterialPropertyBlock block(properties, properties != nullptr ? propertyCount : 0, values, values != nullptr ? floatCount : 0);
        device.SetMaterialProperties(block);
        break;
    }
    case kGfxCmd_CreateGpuProgram:
    {
        const gfxcmd::CreateGpuProgram p = Read<gfxcmd::CreateGpuProgram>(stream, 8);
        GpuProgram* program = device.CreateGpuProgram(p.source, *p.output);
        *p.result = program;
        std::atomic_thread_fence(std::memory_order_release);
        stream.ReadReleaseData();
        Signal();
        break;
    }
    case kGfxCmd_SetShadersMainThread:
    {
        gfxcmd::SetShaders p = Read<gfxcmd::SetShaders>(stream, 8);
        const uint8_t* blocks[kShaderTypeCount] = {};
        for (int i = 0; i < kShaderTypeCount; ++i)
            if (p.sizes[i] > 0)
                blocks[i] = static_cast<const uint8_t*>(stream.GetReadDataPointer(p.sizes[i], 4));
        static_cast<GfxThreadableDevice&>(device).SetShadersThreadable(p.programs, p.params, blocks);
        break;
    }
    case kGfxCmd_DestroySubProgram:
        device.DestroySubProgram(Read<Kromel::SubProgram*>(stream));
        break;
    case kGfxCmd_SetConstantBufferInfo:
    {
        const int id = Read<int>(stream);
        device.SetConstantBufferInfo(id, Read<int>(stream));
        break;
    }
    case kGfxCmd_EndGeometryJobFrame:
        device.GetGeometryJobTasks().EndGeometryJobFrame(device);
        stream.ReadReleaseData();
        break;
    case kGfxCmd_SyncGeometryJob:
        device.GetGeometryJobTasks().SyncGeometryJob(device, Read<uint32_t>(stream));
        break;
    case kGfxCmd_ScheduleGeometryJobsInternal:
    {
        const gfxcmd::ScheduleGeometryJobs p = Read<gfxcmd::ScheduleGeometryJobs>(stream, 8);
        const GeometryJobInstruction* instructions =
            p.count > 0 ? static_cast<const GeometryJobInstruction*>(stream.GetReadDataPointer(p.count * sizeof(GeometryJobInstruction), 8))
                        : nullptr;
        if (instructions != nullptr)
            device.GetGeometryJobTasks().ScheduleGeometryJobs(device, reinterpret_cast<GeometryJobFunc*>(p.jobFunction), instructions,
                                                              p.count);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_BeginDynamicBatching:
    {
        const gfxcmd::BeginDynamicBatching* p = gfxstream::ReadInPlace<gfxcmd::BeginDynamicBatching>(stream, 8);
        if (p != nullptr)
            device.BeginDynamicBatching(p->channels, p->channelsInVBO, p->maxVertices, p->maxIndices,
                                        static_cast<GfxPrimitiveType>(p->topology));
        break;
    }
    case kGfxCmd_AddStaticBatchStats:
    {
        const int calls = Read<int>(stream), tris = Read<int>(stream), verts = Read<int>(stream);
        device.AddStaticBatchStats(calls, tris, verts);
        gfxstream::ReleaseReadBatched(stream);
        break;
    }
    case kGfxCmd_DynamicBatchMesh:
    {
        const gfxcmd::DynamicBatchMesh* p = gfxstream::ReadInPlace<gfxcmd::DynamicBatchMesh>(stream, 8);
        if (p != nullptr)
        {
            VertexStreamSource vertices;
            vertices.buffer = RealBuffer<ThreadedVertexBuffer>(p->vertices.buffer);
            vertices.stride = p->vertices.stride;
            device.DynamicBatchMesh(p->matrix, vertices, p->firstVertex, p->vertexCount, p->indices, p->indexCount);
        }
        gfxstream::ReleaseReadBatched(stream);
        break;
    }
    case kGfxCmd_DynamicBatchBillboards:
    {
        const uint32_t count = Read<uint32_t>(stream);
        device.DynamicBatchBillboards(Read<const void*>(stream), count);
        gfxstream::ReleaseReadBatched(stream);
        break;
    }
    case kGfxCmd_DynamicBatchSprite:
    {
        const gfxcmd::DynamicBatchSprite* p = gfxstream::ReadInPlace<gfxcmd::DynamicBatchSprite>(stream, 8);
        if (p != nullptr)
            device.DynamicBatchSprite(p->hasMatrix != 0 ? &p->matrix : nullptr, p->sprite, p->color);
        gfxstream::ReleaseReadBatched(stream);
        break;
    }
    case kGfxCmd_EndDynamicBatching:
        device.EndDynamicBatching(static_cast<TransformType>(Read<int>(stream)));
        gfxstream::ReleaseReadBatched(stream);
        break;
    case kGfxCmd_AddBatchingStats:
    {
        const int tris = Read<int>(stream), verts = Read<int>(stream), calls = Read<int>(stream);
        device.AddBatchingStats(tris, verts, calls);
        gfxstream::ReleaseReadBatched(stream);
        break;
    }
    case kGfxCmd_AddSetPassStat:
        device.AddSetPassStat();
        break;
    case kGfxCmd_ReleaseSharedMeshData:
        device.ReleaseSharedMeshData(Read<SharedMeshData*>(stream));
        break;
    case kGfxCmd_ReleaseSharedTextureData:
        device.ReleaseSharedTextureData(Read<SharedTextureData*>(stream));
        break;
    case kGfxCmd_CreateGPUSkinPoseBuffer:
        Read<ThreadedGPUSkinPoseBuffer*>(stream)->internalBuffer = device.CreateGPUSkinPoseBuffer();
        break;
    case kGfxCmd_DeleteGPUSkinPoseBuffer:
    {
        ThreadedGPUSkinPoseBuffer* buffer = Read<ThreadedGPUSkinPoseBuffer*>(stream);
        if (buffer->internalBuffer != nullptr)
            device.DeleteGPUSkinPoseBuffer(buffer->internalBuffer);
        ORVIK_DELETE(buffer, kMemGfxThread);
        break;
    }
    case kGfxCmd_UpdateSkinPoseBuffer:
    {
        const ThreadedGPUSkinPoseBuffer* buffer = Read<const ThreadedGPUSkinPoseBuffer*>(stream);
        const uint32_t boneCount = Read<uint32_t>(stream);
        const void* matrices = ReadBufferData(stream, boneCount * static_cast<uint32_t>(sizeof(Matrix4x4f)), false);
        device.UpdateSkinPoseBuffer(buffer->internalBuffer, static_cast<const Matrix4x4f*>(matrices), boneCount);
        break;
    }
    case kGfxCmd_SkinOnGPU:
    {
        const gfxcmd::SkinOnGPU p = Read<gfxcmd::SkinOnGPU>(stream, 8);
        VertexStreamSource source;
        source.buffer = RealBuffer<ThreadedVertexBuffer>(p.source.buffer);
        source.stride = p.source.stride;
        device.SkinOnGPU(source, RealBuffer<ThreadedVertexBuffer>(p.destination),
                         p.poseBuffer != nullptr ? p.poseBuffer->internalBuffer : nullptr, RealBuffer<ThreadedVertexBuffer>(p.secondSource),
                         p.vertexCount, p.boneCount, p.channelMask, p.lastThisFrame != 0);
        gfxstream::ReleaseReadBatched(stream);
        break;
    }
    case kGfxCmd_CreateRenderColorSurface:
    {
        const gfxcmd::CreateRenderColorSurface p = Read<gfxcmd::CreateRenderColorSurface>(stream, 8);
        p.surface->internalHandle = static_cast<RenderSurfaceBase*>(
            device
                .CreateRenderColorSurface(p.texture, p.width, p.height, p.samples, p.depth, static_cast<TextureDimension>(p.dimension),
                                          p.format, p.createFlags)
                .object);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_CreateRenderDepthSurface:
    {
        const gfxcmd::CreateRenderDepthSurface p = Read<gfxcmd::CreateRenderDepthSurface>(stream, 8);
        p.surface->internalHandle = static_cast<RenderSurfaceBase*>(
            device
                .CreateRenderDepthSurface(p.texture, p.width, p.height, p.samples, static_cast<TextureDimension>(p.dimension),
                                          static_cast<DepthBufferFormat>(p.depthFormat), p.createFlags)
                .object);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_DestroyRenderSurface:
    {
        ClientDeviceRenderSurface* surface = Read<ClientDeviceRenderSurface*>(stream);
        if (surface->internalHandle != nullptr)
        {
            RenderSurfaceHandle real(surface->internalHandle);
            device.DestroyRenderSurface(real);
        }
        ORVIK_DELETE(surface, kMemGfxThread);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_DiscardContents:
    {
        RenderSurfaceHandle real(RealSurface(Read<ClientDeviceRenderSurface*>(stream)));
        device.DiscardContents(real);
        gfxstream::ReleaseReadBatched(stream);
        break;
    }
    case kGfxCmd_SetRenderTargets:
    {
        const GfxRenderTargetSetup setup = Read<GfxRenderTargetSetup>(stream, 8);
        device.SetRenderTargets(RealRenderTargets(setup, device));
        gfxstream::ReleaseReadBatched(stream);
        break;
    }
    case kGfxCmd_ResolveColorSurface:
    {
        RenderSurfaceBase* source = RealSurface(Read<ClientDeviceRenderSurface*>(stream));
        RenderSurfaceBase* destination = RealSurface(Read<ClientDeviceRenderSurface*>(stream));
        device.ResolveColorSurface(RenderSurfaceHandle(source), RenderSurfaceHandle(destination));
        gfxstream::ReleaseReadBatched(stream);
        break;
    }
    case kGfxCmd_ResolveDepthIntoTexture:
    {
        const gfxcmd::SurfacePair p = Read<gfxcmd::SurfacePair>(stream, 8);
        device.ResolveDepthIntoTexture(RenderSurfaceHandle(RealSurface(p.first)), RenderSurfaceHandle(RealSurface(p.second)));
        gfxstream::ReleaseReadBatched(stream);
        break;
    }
    case kGfxCmd_SetSurfaceFlags:
    {
        const gfxcmd::SetSurfaceFlags p = Read<gfxcmd::SetSurfaceFlags>(stream, 8);
        device.SetSurfaceFlags(RenderSurfaceHandle(RealSurface(p.surface)), p.flags, p.keepFlags);
        gfxstream::ReleaseReadBatched(stream);
        break;
    }
    case kGfxCmd_RegisterNativeTexture:
    {
        const gfxcmd::RegisterNativeTexture p = Read<gfxcmd::RegisterNativeTexture>(stream, 8);
        device.RegisterNativeTexture(p.texture, static_cast<intptr_t>(p.nativeTexture));
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_UnregisterNativeTexture:
        device.UnregisterNativeTexture(Read<TextureID>(stream, 8));
        stream.ReadReleaseData();
        break;
    case kGfxCmd_UploadTexture2D:
    {
        const gfxcmd::UploadTexture2D p = Read<gfxcmd::UploadTexture2D>(stream, 8);
        const void* data = p.hasData != 0 ? ReadBufferData(stream, p.dataSize, (p.uploadFlags & 1) != 0) : nullptr;
        device.UploadTexture2D(p.texture, static_cast<TextureDimension>(p.dimension), static_cast<const uint8_t*>(data), p.dataSize,
                               p.width, p.height, static_cast<TextureFormat>(p.format), p.mipCount, p.uploadFlags,
                               static_cast<TextureUsageMode>(p.usageMode), static_cast<TextureColorSpace>(p.colorSpace));
        stream.ReadReleaseData();
        ReadBufferDataComplete();
        break;
    }
    case kGfxCmd_UploadTextureSubData2D:
    {
        const gfxcmd::UploadTextureSubData2D p = Read<gfxcmd::UploadTextureSubData2D>(stream, 8);
        const void* data = p.hasData != 0 ? ReadBufferData(stream, p.dataSize, false) : nullptr;
        device.UploadTextureSubData2D(p.texture, static_cast<const uint8_t*>(data), p.dataSize, p.mipLevel, p.x, p.y, p.width, p.height,
                                      static_cast<TextureFormat>(p.format), static_cast<TextureColorSpace>(p.colorSpace));
        stream.ReadReleaseData();
        ReadBufferDataComplete();
        break;
    }
    case kGfxCmd_UploadTextureCube:
    {
        const gfxcmd::UploadTextureCube p = Read<gfxcmd::UploadTextureCube>(stream, 8);
        const void* data = p.hasData != 0 ? ReadBufferData(stream, p.dataSize, (p.uploadFlags & 1) != 0) : nullptr;
        device.UploadTextureCube(p.texture, static_cast<const uint8_t*>(data), p.dataSize, p.faceDataSize, p.size,
                                 static_cast<TextureFormat>(p.format), p.mipCount, p.uploadFlags,
                                 static_cast<TextureColorSpace>(p.colorSpace));
        stream.ReadReleaseData();
        ReadBufferDataComplete();
        break;
    }
    case kGfxCmd_UploadTexture3D:
    {
        const gfxcmd::UploadTexture3D p = Read<gfxcmd::UploadTexture3D>(stream, 8);
        const void* data = p.hasData != 0 ? ReadBufferData(stream, p.dataSize, (p.uploadFlags & 1) != 0) : nullptr;
        device.UploadTexture3D(p.texture, static_cast<const uint8_t*>(data), p.dataSize, p.width, p.height, p.depth,
                               static_cast<TextureFormat>(p.format), p.mipCount, p.uploadFlags);
        stream.ReadReleaseData();
        ReadBufferDataComplete();
        break;
    }
    case kGfxCmd_CreateSparseTexture:
    {
        const gfxcmd::CreateSparseTexture p = Read<gfxcmd::CreateSparseTexture>(stream, 8);
        device.CreateSparseTexture(p.texture, p.width, p.height, static_cast<TextureFormat>(p.format), p.mipCount,
                                   static_cast<TextureColorSpace>(p.colorSpace), p.tileWidth, p.tileHeight);
        stream.ReadReleaseData();
        Signal();
        break;
    }
    case kGfxCmd_UploadSparseTextureTile:
    {
        const gfxcmd::UploadSparseTextureTile p = Read<gfxcmd::UploadSparseTextureTile>(stream, 8);
        const void* data = p.hasData != 0 ? ReadBufferData(stream, p.dataSize, false) : nullptr;
        device.UploadSparseTextureTile(p.texture, p.tileX, p.tileY, p.mip, static_cast<const uint8_t*>(data), p.dataSize, p.pitch);
        stream.ReadReleaseData();
        ReadBufferDataComplete();
        break;
    }
    case kGfxCmd_ReadbackImage:
    {
        const gfxcmd::ReadbackImage p = Read<gfxcmd::ReadbackImage>(stream, 8);
        *p.result = device.ReadbackImage(*p.image, p.left, p.bottom, p.width, p.height, p.destX, p.destY);
        stream.ReadReleaseData();
        Signal();
        break;
    }
    case kGfxCmd_GrabIntoRenderTexture:
    {
        const gfxcmd::GrabIntoRenderTexture p = Read<gfxcmd::GrabIntoRenderTexture>(stream, 8);
        device.GrabIntoRenderTexture(RenderSurfaceHandle(RealSurface(p.color)), RenderSurfaceHandle(RealSurface(p.depth)), p.x, p.y,
                                     p.width, p.height);
        gfxstream::ReleaseReadBatched(stream);
        break;
    }
    case kGfxCmd_SetActiveContext:
        device.SetActiveContext(Read<void*>(stream));
        stream.ReadReleaseData();
        Signal();
        break;
    case kGfxCmd_ResetFrameStats:
        device.ResetFrameStats();
        break;
    case kGfxCmd_BeginFrameStats:
        m_ConsumerBlockedAtFrameStart = stream.GetConsumerBlockedSeconds();
        device.GetFrameStats().BeginFrameStats();
        break;
    case kGfxCmd_EndFrameStats:
        device.GetFrameStats().EndRenderFrameStats();
        device.GetFrameStats().SubtractRenderFrameTime(
            static_cast<float>(stream.GetConsumerBlockedSeconds() - m_ConsumerBlockedAtFrameStart));
        break;
    case kGfxCmd_SaveDrawStats:
        device.SaveDrawStats();
        break;
    case kGfxCmd_RestoreDrawStats:
        device.RestoreDrawStats();
        break;
    case kGfxCmd_SynchronizeStats:
        m_StatsMutex.Lock();
        device.GetFrameStats().AccumulateUsedTextureUsage();
        m_LastFrameStats = device.GetFrameStats();
        m_StatsMutex.Unlock();
        break;
    case kGfxCmd_SetComputeBufferData:
    {
        const ComputeBufferID id = static_cast<ComputeBufferID>(Read<uint64_t>(stream));
        const uint64_t size = Read<uint64_t>(stream);
        const void* data = ReadStreamedBlock(stream, size);
        device.SetComputeBufferData(id, data, data != nullptr ? size : 0);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_GetComputeBufferData:
    {
        const ComputeBufferID id = static_cast<ComputeBufferID>(Read<uint64_t>(stream));
        const uint64_t size = Read<uint64_t>(stream);
        device.GetComputeBufferData(id, Read<void*>(stream), size);
        stream.ReadReleaseData();
        Signal();
        break;
    }
    case kGfxCmd_CopyComputeBufferCount:
    {
        const ComputeBufferID source = static_cast<ComputeBufferID>(Read<uint64_t>(stream));
        const ComputeBufferID destination = static_cast<ComputeBufferID>(Read<uint64_t>(stream));
        device.CopyComputeBufferCount(source, destination, Read<uint32_t>(stream));
        break;
    }
    case kGfxCmd_SetRandomWriteTargetTexture:
    {
        const int index = Read<int>(stream);
        device.SetRandomWriteTargetTexture(index, Read<TextureID>(stream, 8));
        break;
    }
    case kGfxCmd_SetRandomWriteTargetBuffer:
    {
        const int index = Read<int>(stream);
        device.SetRandomWriteTargetBuffer(index, static_cast<ComputeBufferID>(Read<uint64_t>(stream)));
        break;
    }
    case kGfxCmd_ClearRandomWriteTargets:
        device.ClearRandomWriteTargets();
        break;
    case kGfxCmd_CreateComputeProgram:
    {
        ClientDeviceComputeProgram* program = Read<ClientDeviceComputeProgram*>(stream);
        const uint64_t size = Read<uint64_t>(stream);
        const void* code = ReadStreamedBlock(stream, size);
        program->internalHandle = device.CreateComputeProgram(static_cast<const uint8_t*>(code), code != nullptr ? size : 0);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_DestroyComputeProgram:
    {
        ClientDeviceComputeProgram* program = Read<ClientDeviceComputeProgram*>(stream);
        if (program->internalHandle.IsValid())
            device.DestroyComputeProgram(program->internalHandle);
        ORVIK_DELETE(program, kMemGfxThread);
        break;
    }
    case kGfxCmd_CreateComputeConstantBuffers:
    {
        const uint32_t count = Read<uint32_t>(stream);
        ClientDeviceConstantBuffer* buffers[kGfxMaxLocalTableEntries] = {};
        uint32_t sizes[kGfxMaxLocalTableEntries] = {};
        const uint32_t used = ClampStreamCount(count, "constant buffers");
        for (uint32_t i = 0; i < count; ++i)
        {
            ClientDeviceConstantBuffer* buffer = Read<ClientDeviceConstantBuffer*>(stream);
            if (i < used)
            {
                buffers[i] = buffer;
                sizes[i] = buffer != nullptr ? buffer->size : 0;
            }
        }
        ConstantBufferHandle handles[kGfxMaxLocalTableEntries];
        device.CreateComputeConstantBuffers(used, sizes, handles);
        for (uint32_t i = 0; i < used; ++i)
            if (buffers[i] != nullptr)
                buffers[i]->internalHandle = handles[i];
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_DestroyComputeConstantBuffers:
    {
        const uint32_t count = Read<uint32_t>(stream);
        const uint32_t used = ClampStreamCount(count, "constant buffers");
        ConstantBufferHandle handles[kGfxMaxLocalTableEntries];
        for (uint32_t i = 0; i < count; ++i)
        {
            ClientDeviceConstantBuffer* buffer = Read<ClientDeviceConstantBuffer*>(stream);
            if (i < used && buffer != nullptr)
                handles[i] = buffer->internalHandle;
            ORVIK_DELETE(buffer, kMemGfxThread);
        }
        device.DestroyComputeConstantBuffers(used, handles);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_CreateComputeBuffer:
    {
        const ComputeBufferID id = static_cast<ComputeBufferID>(Read<uint64_t>(stream));
        const uint64_t count = Read<uint64_t>(stream);
        const uint64_t stride = Read<uint64_t>(stream);
        device.CreateComputeBuffer(id, count, stride, Read<uint32_t>(stream));
        break;
    }
    case kGfxCmd_DestroyComputeBuffer:
        device.DestroyComputeBuffer(static_cast<ComputeBufferID>(Read<uint64_t>(stream)));
        break;
    case kGfxCmd_UpdateComputeConstantBuffers:
    {
        const uint32_t count = Read<uint32_t>(stream);
        const uint32_t dirty = Read<uint32_t>(stream);
        const uint32_t used = ClampStreamCount(count, "constant buffers");
        ConstantBufferHandle handles[kGfxMaxLocalTableEntries];
        uint32_t sizes[kGfxMaxLocalTableEntries] = {}, offsets[kGfxMaxLocalTableEntries] = {};
        int bindPoints[kGfxMaxLocalTableEntries] = {};
        for (uint32_t i = 0; i < count; ++i)
        {
            const gfxcmd::ConstantBufferEntry entry = Read<gfxcmd::ConstantBufferEntry>(stream, 8);
            if (i >= used)
                continue;
            if (entry.buffer != nullptr)
                handles[i] = entry.buffer->internalHandle;
            sizes[i] = entry.size;
            offsets[i] = entry.offset;
            bindPoints[i] = entry.bindPoint;
        }
        const uint64_t size = Read<uint64_t>(stream);
        const void* data = ReadStreamedBlock(stream, size);
        device.UpdateComputeConstantBuffers(used, handles, dirty, data != nullptr ? size : 0, static_cast<const uint8_t*>(data), sizes,
                                            offsets, bindPoints);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_SetComputeProgram:
        device.SetComputeProgram(Read<const ClientDeviceComputeProgram*>(stream)->internalHandle);
        break;
    case kGfxCmd_UpdateComputeResources:
    {
        TextureID textures[kGfxMaxLocalTableEntries], outTextures[kGfxMaxLocalTableEntries];
        int texBindPoints[kGfxMaxLocalTableEntries] = {}, inBindPoints[kGfxMaxLocalTableEntries] = {};
        unsigned samplers[kGfxMaxLocalTableEntries] = {};
        ComputeBufferID inBuffers[kGfxMaxLocalTableEntries] = {}, outBuffers[kGfxMaxLocalTableEntries] = {};
        uint32_t outBindPoints[kGfxMaxLocalTableEntries] = {};
        const uint32_t texCount = Read<uint32_t>(stream);
        const uint32_t texUsed = ClampStreamCount(texCount, "textures");
        for (uint32_t i = 0; i < texCount; ++i)
        {
            const TextureID texture = Read<TextureID>(stream, 8);
            const int bindPoint = Read<int>(stream);
            if (i < texUsed)
            {
                textures[i] = texture;
                texBindPoints[i] = bindPoint;
            }
        }
        const uint32_t samplerCount = Read<uint32_t>(stream);
        const uint32_t samplerUsed = ClampStreamCount(samplerCount, "samplers");
        for (uint32_t i = 0; i < samplerCount; ++i)
        {
            const uint32_t sampler = Read<uint32_t>(stream);
            if (i < samplerUsed)
                samplers[i] = sampler;
        }
        const uint32_t inCount = Read<uint32_t>(stream);
        const uint32_t inUsed = ClampStreamCount(inCount, "compute buffers");
        for (uint32_t i = 0; i < inCount; ++i)
        {
            const ComputeBufferID buffer = static_cast<ComputeBufferID>(Read<uint64_t>(stream));
            const int bindPoint = Read<int>(stream);
            if (i < inUsed)
            {
                inBuffers[i] = buffer;
                inBindPoints[i] = bindPoint;
            }
        }
        const uint32_t outCount = Read<uint32_t>(stream);
        const uint32_t outUsed = ClampStreamCount(outCount, "random-write targets");
        for (uint32_t i = 0; i < outCount; ++i)
        {
            const ComputeBufferID buffer = static_cast<ComputeBufferID>(Read<uint64_t>(stream));
            const TextureID texture = Read<TextureID>(stream, 8);
            const uint32_t bindPoint = Read<uint32_t>(stream);
            if (i < outUsed)
            {
                outBuffers[i] = buffer;
                outTextures[i] = texture;
                outBindPoints[i] = bindPoint;
            }
        }
        device.UpdateComputeResources(texUsed, textures, texBindPoints, samplerUsed, samplers, inUsed, inBuffers, inBindPoints, outUsed,
                                      outBuffers, outTextures, outBindPoints);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_DispatchComputeProgram:
    {
        const ClientDeviceComputeProgram* program = Read<const ClientDeviceComputeProgram*>(stream);
        const uint32_t x = Read<uint32_t>(stream), y = Read<uint32_t>(stream), z = Read<uint32_t>(stream);
        device.DispatchComputeProgram(program->internalHandle, x, y, z);
        break;
    }
    case kGfxCmd_DrawNullGeometryIndirect:
    {
        const int topology = Read<int>(stream);
        const ComputeBufferID buffer = static_cast<ComputeBufferID>(Read<uint64_t>(stream));
        device.DrawNullGeometryIndirect(static_cast<GfxPrimitiveType>(topology), buffer, Read<uint32_t>(stream));
        break;
    }
    default:
        RunCommandExt(s_LastCommand.load(std::memory_order_relaxed), command, stream);
        break;
    }
    s_LastCommand.store(command, std::memory_order_relaxed);
}
