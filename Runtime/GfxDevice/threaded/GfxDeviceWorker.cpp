#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include <atomic>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The command executed last, on whichever thread runs commands; only for the
// message about a command without a handler.
std::atomic<int> s_LastCommand{0};

// Vertex streams one draw may name on the render thread.
const int kMaxWorkerVertexStreams = 8;

using gfxstream::Read;

template <class Buffer> auto RealBuffer(const void* record) -> decltype(static_cast<const Buffer*>(record)->internalBuffer)
{
    return record != nullptr ? static_cast<const Buffer*>(record)->internalBuffer : nullptr;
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
    stream.ReadStreamingData(m_Scratch.data(), size, 4, 4096);
    return m_Scratch.data();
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
        stream.ReadReleaseData();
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
        device.SetWorldMatrix(Read<Matrix4x4f>(stream, 4));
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
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_ImmediateColor:
    {
        const float r = Read<float>(stream), g = Read<float>(stream), b = Read<float>(stream), a = Read<float>(stream);
        device.ImmediateColor(r, g, b, a);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_ImmediateTexCoord:
    {
        const int unit = Read<int>(stream);
        const float x = Read<float>(stream), y = Read<float>(stream), z = Read<float>(stream);
        device.ImmediateTexCoord(unit, x, y, z);
        stream.ReadReleaseData();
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
        stream.ReadReleaseData();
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
        const ChannelAssigns channels = Read<ChannelAssigns>(stream, 4);
        Read<uint32_t>(stream);
        VertexStreamSource streams[kMaxWorkerVertexStreams];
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
        device.DrawBuffers(RealBuffer<ThreadedIndexBuffer>(indexBuffer), streams, streamCount, ranges, rangeCount,
                           decl != nullptr ? decl->internalDecl : nullptr, channels);
        stream.ReadReleaseData();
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
    default:
        RunCommandExt(s_LastCommand.load(std::memory_order_relaxed), command, stream);
        break;
    }
    s_LastCommand.store(command, std::memory_order_relaxed);
}
