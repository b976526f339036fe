#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <atomic>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Graphics/Mesh/GenericDynamicVBO.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const int kClientMaxCallDepth = 4;

template <class Buffer> auto ClientRealBuffer(Buffer* buffer) -> decltype(buffer->internalBuffer)
{
    return buffer != nullptr ? buffer->internalBuffer : nullptr;
}

VertexStreamSource RealStream(const VertexStreamSource& source)
{
    VertexStreamSource real;
    real.buffer = ClientRealBuffer(static_cast<ThreadedVertexBuffer*>(source.buffer));
    real.stride = source.stride;
    return real;
}

const DeviceBlendState* MakeBlend(GfxDevice& d, const GfxBlendState& s)
{
    return d.CreateBlendState(s);
}
const DeviceDepthState* MakeDepth(GfxDevice& d, const GfxDepthState& s)
{
    return d.CreateDepthState(s);
}
const DeviceStencilState* MakeStencil(GfxDevice& d, const GfxStencilState& s)
{
    return d.CreateStencilState(s);
}
const DeviceRasterState* MakeRaster(GfxDevice& d, const GfxRasterState& s)
{
    return d.CreateRasterState(s);
}
} // namespace

GfxDevice* CreateClientGfxDevice(GfxDeviceRenderer renderer, uint32_t flags)
{
    if ((flags & kGfxCreateRealDevice) != 0)
        return CreateRealGfxDevice(renderer, 0);
    const bool threaded = (flags & kGfxCreateThreaded) != 0;
    printf_console("GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
    SetGfxThreadingMode(threaded ? kGfxThreadingModeThreaded : kGfxThreadingModeNonThreaded);
    GfxDeviceClient* client = ORVIK_NEW(GfxDeviceClient, kMemGfxDevice)(threaded);
    if (!client->Startup(renderer))
    {
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        ORVIK_DELETE(client, kMemGfxDevice);
        return nullptr;
    }
    return client;
}

GfxDeviceClient::GfxDeviceClient(bool threaded, uint32_t ringSize)
    : m_Threaded(threaded), m_Serialize(threaded), m_CommandQueue(&m_LiveStream), m_SubmitThreshold(ringSize / 4)
{
    if (threaded)
        m_LiveStream.Create(ThreadedStreamBuffer::kModeThreaded, ringSize);
    m_DisplayListStack[1].stream->Create(ThreadedStreamBuffer::kModeGrowable, 0);
    m_WorldMatrix.SetIdentity();
    m_ViewMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_DeviceProjectionMatrix.SetIdentity();
    m_WorldViewMatrix.SetIdentity();
    m_DeviceWorker = ORVIK_NEW(GfxDeviceWorker, kMemGfxThread)(kClientMaxCallDepth, &m_LiveStream);
    OnCreate();
}

bool GfxDeviceClient::Startup(GfxDeviceRenderer renderer)
{
    GfxDevice* real = m_DeviceWorker->Startup(renderer, m_Threaded, false);
    if (real == nullptr)
        return false;
    m_RealDevice = static_cast<GfxThreadableDevice*>(real);
    m_Renderer = real->GetRenderer();
    m_UsesOpenGLTextureCoords = real->UsesOpenGLTextureCoords();
    m_UsesHalfTexelOffset = real->UsesHalfTexelOffset();
    m_MaxBufferedFrames = real->GetMaxBufferedFrames();
    m_FramebufferDepthFormat = real->GetFramebufferDepthFormat();
    m_CurrentGPU = real->GetCurrentGPU();
    // Render surfaces are the real device's own for now: the back buffer too.
    SetBackBufferColorSurface(real->GetBackBufferColorSurface());
    SetBackBufferDepthSurface(real->GetBackBufferDepthSurface());
    {
        RealDeviceScope scope(*this);
        m_Viewport = real->GetViewport();
        if (real->IsThreadable())
            m_RealDevice->OnDeviceCreated(false);
    }
    return true;
}

GfxDeviceClient::~GfxDeviceClient()
{
    CleanupSharedBuffers();
    // The base's release still reaches the real device.
    if (m_RealDevice != nullptr)
        OnDelete();
    if (m_Threaded && m_RealDevice != nullptr)
    {
        WriteCommand(kGfxCmd_Quit);
        SubmitCommands();
        WaitForSignal();
    }
    for (auto& entry : m_VertexDeclCache)
        ORVIK_DELETE(entry.second, kMemGfxThread);
    m_VertexDeclCache.clear();
    ORVIK_DELETE(m_DeviceWorker, kMemGfxThread);
    m_DeviceWorker = nullptr;
}

void GfxDeviceClient::SubmitCommands()
{
    m_UnsubmittedBytes = 0;
    if (m_Serialize)
        m_CommandQueue->WriteSubmitData();
}

void GfxDeviceClient::WaitForSignal()
{
    if (m_Threaded)
        m_DeviceWorker->WaitForSignal();
}

void GfxDeviceClient::WaitForPendingPresent()
{
    if (m_PresentPending)
    {
        m_DeviceWorker->WaitForEvent();
        m_PresentPending = false;
    }
}

void GfxDeviceClient::WriteBufferData(const void* data, uint32_t size, bool byAddress)
{
    ThreadedStreamBuffer& stream = *m_CommandQueue;
    if (byAddress)
    {
        gfxstream::Write<const void*>(stream, data);
        stream.WriteSubmitData();
        return;
    }
    if (size > stream.GetMaxNonStreamSize() && !m_IsRecording && stream.GetMode() == ThreadedStreamBuffer::kModeThreaded)
    {
        stream.WriteStreamingData(data, size, 4, 4096);
        return;
    }
    stream.WriteSubmitData();
    void* target = stream.GetWriteDataPointer(size, 4);
    if (size > 0)
        std::memcpy(target, data, size);
    stream.WriteSubmitData();
}

// ---- Whole-state operations ----

void GfxDeviceClient::InvalidateState()
{
    if (m_Serialize)
        WriteCommand(kGfxCmd_InvalidateState);
    else
        m_RealDevice->InvalidateState();
}

void GfxDeviceClient::BeforePluginRender() {}

void GfxDeviceClient::AfterPluginRender() {}

void GfxDeviceClient::SetMaxBufferedFrames(int bufferSize)
{
    m_MaxBufferedFrames = bufferSize;
    if (m_Serialize)
    {
        WriteCommand(kGfxCmd_SetMaxBufferedFrames);
        WriteValue<int>(bufferSize);
    }
    else
        m_RealDevice->SetMaxBufferedFrames(bufferSize);
}

void GfxDeviceClient::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    if (!m_Serialize)
    {
        m_RealDevice->Clear(clearFlags, color, depth, stencil);
        return;
    }
    WriteCommand(kGfxCmd_Clear);
    WriteValue<uint32_t>(clearFlags);
    WriteValue<ColorRGBAf>(color, 4);
    WriteValue<float>(depth);
    WriteValue<uint32_t>(stencil);
    SubmitCommands();
}

void GfxDeviceClient::SetInvertProjectionMatrix(bool enable)
{
    if (enable == m_InvertProjectionMatrix)
        return;
    GfxDevice::SetInvertProjectionMatrix(enable);
    if (m_Serialize)
    {
        WriteCommand(kGfxCmd_SetInvertProjectionMatrix);
        WriteValue<uint32_t>(enable ? 1 : 0);
    }
    else
        m_RealDevice->SetInvertProjectionMatrix(enable);
}

// ---- State objects ----

template <class Description, class Real>
const Real* GfxDeviceClient::FindOrCreateState(StateMap<Description, Real>& map, const Description& description, GfxCommand command,
                                               const Real* (*create)(GfxDevice&, const Description&))
{
    auto found = map.find(description);
    if (found != map.end())
        return reinterpret_cast<const Real*>(&found->second);
    ClientDeviceState<Description, Real>& state = map[description];
    state.description = description;
    if (m_Serialize)
    {
        WriteCommand(command);
        WriteValue<void*>(&state);
        SubmitCommands();
    }
    else
        state.internalState = create(*m_RealDevice, description);
    return reinterpret_cast<const Real*>(&state);
}

DeviceBlendState* GfxDeviceClient::CreateBlendState(const GfxBlendState& state)
{
    return const_cast<DeviceBlendState*>(FindOrCreateState(m_BlendStates, state, kGfxCmd_CreateBlendState, MakeBlend));
}

DeviceDepthState* GfxDeviceClient::CreateDepthState(const GfxDepthState& state)
{
    return const_cast<DeviceDepthState*>(FindOrCreateState(m_DepthStates, state, kGfxCmd_CreateDepthState, MakeDepth));
}

DeviceStencilState* GfxDeviceClient::CreateStencilState(const GfxStencilState& state)
{
    return const_cast<DeviceStencilState*>(FindOrCreateState(m_StencilStates, state, kGfxCmd_CreateStencilState, MakeStencil));
}

DeviceRasterState* GfxDeviceClient::CreateRasterState(const GfxRasterState& state)
{
    return const_cast<DeviceRasterState*>(FindOrCreateState(m_RasterStates, state, kGfxCmd_CreateRasterState, MakeRaster));
}

void GfxDeviceClient::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    const ClientDeviceBlendState* client = reinterpret_cast<const ClientDeviceBlendState*>(state);
    if (m_Serialize)
    {
        WriteCommand(kGfxCmd_SetBlendState);
        WriteValue<const void*>(client);
        WriteValue<float>(alphaRef);
    }
    else
        m_RealDevice->SetBlendState(client != nullptr ? client->internalState : nullptr, alphaRef);
}

void GfxDeviceClient::SetRasterState(const DeviceRasterState* state)
{
    const ClientDeviceRasterState* client = reinterpret_cast<const ClientDeviceRasterState*>(state);
    if (m_Serialize)
    {
        WriteCommand(kGfxCmd_SetRasterState);
        WriteValue<const void*>(client);
    }
    else
        m_RealDevice->SetRasterState(client != nullptr ? client->internalState : nullptr);
}

void GfxDeviceClient::SetDepthState(const DeviceDepthState* state)
{
    const ClientDeviceDepthState* client = reinterpret_cast<const ClientDeviceDepthState*>(state);
    if (m_Serialize)
    {
        WriteCommand(kGfxCmd_SetDepthState);
        WriteValue<const void*>(client);
    }
    else
        m_RealDevice->SetDepthState(client != nullptr ? client->internalState : nullptr);
}

void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    const ClientDeviceStencilState* client = reinterpret_cast<const ClientDeviceStencilState*>(state);
    if (m_Serialize)
    {
        WriteCommand(kGfxCmd_SetStencilState);
        WriteValue<const void*>(client);
        WriteValue<int>(stencilRef);
    }
    else
        m_RealDevice->SetStencilState(client != nullptr ? client->internalState : nullptr, stencilRef);
}

void GfxDeviceClient::SetStencilRefWhenStencilWasSkipped(int stencilRef)
{
    m_StencilRefWhenStencilWasSkipped = stencilRef;
    m_CurrentContext->stencilRefWhenSkipped = stencilRef;
}

// ---- Simple values ----

#define ORVIK_CLIENT_BOOL_SETTER(Name, Command, Member)                                                                                    \
    void GfxDeviceClient::Name(bool value)                                                                                                 \
    {                                                                                                                                      \
        Member = value;                                                                                                                    \
        if (m_Serialize)                                                                                                                   \
        {                                                                                                                                  \
            WriteCommand(Command);                                                                                                         \
            WriteValue<uint32_t>(value ? 1 : 0);                                                                                           \
        }                                                                                                                                  \
        else                                                                                                                               \
            m_RealDevice->Name(value);                                                                                                     \
    }
ORVIK_CLIENT_BOOL_SETTER(SetSRGBWrite, kGfxCmd_SetSRGBWrite, m_SRGBWrite)
ORVIK_CLIENT_BOOL_SETTER(SetUserBackfaceMode, kGfxCmd_SetUserBackfaceMode, m_UserBackfaceMode)
ORVIK_CLIENT_BOOL_SETTER(SetWireframe, kGfxCmd_SetWireframe, m_Wireframe)
#undef ORVIK_CLIENT_BOOL_SETTER

bool GfxDeviceClient::GetSRGBWrite()
{
    return m_SRGBWrite;
}

bool GfxDeviceClient::GetWireframe() const
{
    return m_Wireframe;
}

void GfxDeviceClient::SetForceCullMode(CullMode mode)
{
    m_ForceCullMode = mode;
    if (m_Serialize)
    {
        WriteCommand(kGfxCmd_SetForceCullMode);
        WriteValue<int>(mode);
    }
    else
        m_RealDevice->SetForceCullMode(mode);
}

void GfxDeviceClient::SetBackfaceMode(bool backface)
{
    if (m_Serialize)
    {
        WriteCommand(kGfxCmd_SetBackfaceMode);
        WriteValue<uint32_t>(backface ? 1 : 0);
    }
    else
        m_RealDevice->SetBackfaceMode(backface);
}

// ---- Transforms ----

void GfxDeviceClient::UpdateWorldView()
{
    m_WorldViewMatrix = m_ViewMatrix * m_WorldMatrix;
}

void GfxDeviceClient::WriteMatrix(GfxCommand command, const Matrix4x4f& matrix)
{
    WriteCommand(command);
    WriteValue<Matrix4x4f>(matrix, 4);
}

void GfxDeviceClient::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_WorldMatrix = matrix;
    UpdateWorldView();
    if (m_Serialize)
        WriteMatrix(kGfxCmd_SetWorldMatrix, matrix);
    else
        m_RealDevice->SetWorldMatrix(matrix);
}

void GfxDeviceClient::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_ViewMatrix = matrix;
    m_WorldMatrix.SetIdentity();
    UpdateWorldView();
    if (m_Serialize)
        WriteMatrix(kGfxCmd_SetViewMatrix, matrix);
    else
        m_RealDevice->SetViewMatrix(matrix);
}

void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_DeviceProjectionMatrix = matrix;
    m_RealDevice->CalculateDeviceProjectionMatrix(m_DeviceProjectionMatrix, m_UsesOpenGLTextureCoords, m_InvertProjectionMatrix);
    if (m_Serialize)
        WriteMatrix(kGfxCmd_SetProjectionMatrix, matrix);
    else
        m_RealDevice->SetProjectionMatrix(matrix);
}

const Matrix4x4f& GfxDeviceClient::GetWorldViewMatrix() const
{
    return m_WorldViewMatrix;
}

const Matrix4x4f& GfxDeviceClient::GetWorldMatrix() const
{
    return m_WorldMatrix;
}

const Matrix4x4f& GfxDeviceClient::GetViewMatrix() const
{
    return m_ViewMatrix;
}

const Matrix4x4f& GfxDeviceClient::GetProjectionMatrix() const
{
    return m_ProjectionMatrix;
}

const Matrix4x4f& GfxDeviceClient::GetDeviceProjectionMatrix() const
{
    return m_DeviceProjectionMatrix;
}

void GfxDeviceClient::SetLODFade(float value)
{
    GfxDevice::SetLODFade(value);
    if (m_Serialize)
    {
        WriteCommand(kGfxCmd_SetLODFade);
        WriteValue<float>(value);
    }
    else
        m_RealDevice->SetLODFade(value);
}

void GfxDeviceClient::SetFFLightmapScaleOffset(const Vector4f& scaleOffset)
{
    if (m_Serialize)
    {
        WriteCommand(kGfxCmd_SetFFLightmapScaleOffset);
        WriteValue<Vector4f>(scaleOffset, 4);
    }
    else
        m_RealDevice->SetFFLightmapScaleOffset(scaleOffset);
}

// ---- Fixed-function lighting and fog ----

void GfxDeviceClient::SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial)
{
    if (m_Serialize)
    {
        WriteCommand(kGfxCmd_SetFFLighting);
        WriteValue<uint32_t>((on ? 1u : 0u) | (separateSpecular ? 0x100u : 0u));
        WriteValue<int>(colorMaterial);
    }
    else
        m_RealDevice->SetFFLighting(on, separateSpecular, colorMaterial);
}

void GfxDeviceClient::SetFFMaterial(const GfxMaterialParams& params)
{
    if (m_Serialize)
    {
        WriteCommand(kGfxCmd_SetFFMaterial);
        WriteValue<GfxMaterialParams>(params, 4);
    }
    else
        m_RealDevice->SetFFMaterial(params);
}

void GfxDeviceClient::SetFFColor(const ColorRGBAf& color)
{
    if (m_Serialize)
    {
        WriteCommand(kGfxCmd_SetFFColor);
        WriteValue<ColorRGBAf>(color, 4);
    }
    else
        m_RealDevice->SetFFColor(color);
}

void GfxDeviceClient::EnableFFFog(const GfxFogParams& fog)
{
    m_FogParams = fog;
    if (m_Serialize)
    {
        WriteCommand(kGfxCmd_EnableFFFog);
        if (m_IsRecording)
            m_CurrentContext->fogOffset = static_cast<int>(m_CommandQueue->GetCurrentSize());
        WriteValue<GfxFogParams>(fog, 4);
    }
    else
        m_RealDevice->EnableFFFog(fog);
}

void GfxDeviceClient::DisableFFFog()
{
    m_FogParams.mode = 0;
    if (m_IsRecording)
        m_CurrentContext->fogOffset = DisplayListContext::kFogDisabled;
    if (m_Serialize)
        WriteCommand(kGfxCmd_DisableFFFog);
    else
        m_RealDevice->DisableFFFog();
}

void GfxDeviceClient::DisableLights(int startLight)
{
    if (m_Serialize)
    {
        WriteCommand(kGfxCmd_DisableLights);
        WriteValue<int>(startLight);
    }
    else
        m_RealDevice->DisableLights(startLight);
}

void GfxDeviceClient::SetLight(int light, const GfxVertexLight& data)
{
    if (light < 0 || light > 7)
        return;
    SetupVertexLightParams(light, data);
    if (m_Serialize)
    {
        WriteCommand(kGfxCmd_SetLight);
        WriteValue<int>(light);
        WriteValue<GfxVertexLight>(data, 4);
    }
    else
        m_RealDevice->SetLight(light, data);
}

void GfxDeviceClient::SetAmbient(const ColorRGBAf& ambient)
{
    if (m_Serialize)
    {
        WriteCommand(kGfxCmd_SetAmbient);
        WriteValue<ColorRGBAf>(ambient, 4);
    }
    else
        m_RealDevice->SetAmbient(ambient);
}

// ---- Viewport and scissor ----

void GfxDeviceClient::SetViewport(const RectT<int>& rect)
{
    m_Viewport = rect;
    if (m_Serialize)
    {
        WriteCommand(kGfxCmd_SetViewport);
        WriteValue<RectT<int>>(rect, 4);
    }
    else
        m_RealDevice->SetViewport(rect);
}

RectT<int> GfxDeviceClient::GetViewport() const
{
    return m_Viewport;
}

void GfxDeviceClient::SetScissorRect(const RectT<int>& rect)
{
    m_ScissorRect = rect;
    m_ScissorEnabled = 1;
    if (m_Serialize)
    {
        WriteCommand(kGfxCmd_SetScissorRect);
        WriteValue<RectT<int>>(rect, 4);
    }
    else
        m_RealDevice->SetScissorRect(rect);
}

void GfxDeviceClient::DisableScissor()
{
    m_ScissorEnabled = 0;
    if (m_Serialize)
        WriteCommand(kGfxCmd_DisableScissor);
    else
        m_RealDevice->DisableScissor();
}

bool GfxDeviceClient::IsScissorEnabled() const
{
    return m_ScissorEnabled == 1;
}

RectT<int> GfxDeviceClient::GetScissorRect() const
{
    return m_ScissorRect;
}

// ---- Textures ----

void GfxDeviceClient::SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dim, float bias)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetTexture(shaderType, unit, samplerUnit, texture, dim, bias);
        return;
    }
    WriteCommand(kGfxCmd_SetTexture);
    WriteValue<int>(shaderType, 8);
    WriteValue<int>(unit);
    WriteValue<int>(samplerUnit);
    WriteValue<TextureID>(texture, 8);
    WriteValue<int>(dim);
    WriteValue<float>(bias);
}

void GfxDeviceClient::DeleteTexture(TextureID texture)
{
    if (!m_Serialize)
    {
        m_RealDevice->DeleteTexture(texture);
        return;
    }
    WriteCommand(kGfxCmd_DeleteTexture);
    WriteValue<TextureID>(texture, 8);
}

void GfxDeviceClient::DestroyGpuProgram(const GpuProgram* program)
{
    GfxDevice::DestroyGpuProgram(program);
}

bool GfxDeviceClient::IsShaderActive(ShaderType type) const
{
    // Read from the real device, whose shader state is only changed by calls
    // that have already reached it when they borrow its binding.
    return m_RealDevice->IsShaderActive(type);
}

// ---- Buffers ----

IndexBuffer* GfxDeviceClient::CreateIndexBuffer()
{
    ThreadedIndexBuffer* buffer = ORVIK_NEW(ThreadedIndexBuffer, kMemGfxThread)();
    OnCreateIndexBuffer(buffer);
    if (m_Serialize)
    {
        WriteCommand(kGfxCmd_CreateIndexBuffer);
        WriteValue<void*>(buffer);
        SubmitCommands();
    }
    else
        buffer->internalBuffer = m_RealDevice->CreateIndexBuffer();
    return buffer;
}

VertexBuffer* GfxDeviceClient::CreateVertexBuffer()
{
    ThreadedVertexBuffer* buffer = ORVIK_NEW(ThreadedVertexBuffer, kMemGfxThread)();
    OnCreateVertexBuffer(buffer);
    if (m_Serialize)
    {
        WriteCommand(kGfxCmd_CreateVertexBuffer);
        WriteValue<void*>(buffer);
        SubmitCommands();
    }
    else
        buffer->internalBuffer = m_RealDevice->CreateVertexBuffer();
    return buffer;
}

void GfxDeviceClient::WriteUpdateBuffer(GfxCommand command, void* record, GfxBufferMode mode, GfxBufferLabel label, size_t size,
                                        const void* data, uint32_t flags)
{
    WriteCommand(command);
    WriteValue<void*>(record);
    WriteValue<int>(mode);
    WriteValue<int>(label);
    WriteValue<uint64_t>(size);
    WriteValue<uint32_t>(flags);
    WriteValue<uint32_t>(data != nullptr ? 1 : 0);
    if (data != nullptr)
        WriteBufferData(data, static_cast<uint32_t>(size), (flags & 1) != 0);
}

void GfxDeviceClient::UpdateIndexBuffer(IndexBuffer* buffer, GfxBufferMode mode, GfxBufferLabel label, size_t size, const void* data,
                                        uint32_t flags)
{
    ThreadedIndexBuffer* client = static_cast<ThreadedIndexBuffer*>(buffer);
    client->SetLabelAndSize(label, size);
    if (m_Serialize)
        WriteUpdateBuffer(kGfxCmd_UpdateIndexBuffer, client, mode, label, size, data, flags);
    else
        m_RealDevice->UpdateIndexBuffer(client->internalBuffer, mode, label, size, data, flags);
}

void GfxDeviceClient::UpdateVertexBuffer(VertexBuffer* buffer, GfxBufferMode mode, GfxBufferLabel label, size_t size, const void* data,
                                         uint32_t flags)
{
    ThreadedVertexBuffer* client = static_cast<ThreadedVertexBuffer*>(buffer);
    client->SetLabelAndSize(label, size);
    if (m_Serialize)
        WriteUpdateBuffer(kGfxCmd_UpdateVertexBuffer, client, mode, label, size, data, flags);
    else
        m_RealDevice->UpdateVertexBuffer(client->internalBuffer, mode, label, size, data, flags);
}

void GfxDeviceClient::WriteEndWrite(GfxCommand command, void* record, uint64_t offset, uint64_t size, const void* data)
{
    if (size == 0)
        return;
    WriteCommand(command);
    WriteValue<void*>(record);
    WriteValue<uint64_t>(offset);
    WriteValue<uint64_t>(size);
    WriteBufferData(data, static_cast<uint32_t>(size), false);
}

void* GfxDeviceClient::BeginWriteIndices(IndexBuffer* buffer, size_t offset, size_t size)
{
    ThreadedIndexBuffer* client = static_cast<ThreadedIndexBuffer*>(buffer);
    if (!m_Serialize)
        return m_RealDevice->BeginWriteIndices(client->internalBuffer, offset, size);
    if (offset == 0 && size == 0)
        size = client->GetBufferSize();
    client->stagingData = ORVIK_MALLOC_ALIGNED(kMemGfxThread, size > 0 ? size : 1, 32);
    client->stagingOffset = offset;
    client->stagingSize = size;
    return client->stagingData;
}

void GfxDeviceClient::EndWriteIndices(IndexBuffer* buffer, size_t bytesWritten)
{
    ThreadedIndexBuffer* client = static_cast<ThreadedIndexBuffer*>(buffer);
    if (!m_Serialize || client->stagingData == nullptr)
    {
        m_RealDevice->EndWriteIndices(client->internalBuffer, bytesWritten);
        return;
    }
    WriteEndWrite(kGfxCmd_EndWriteIndices, client, client->stagingOffset, bytesWritten, client->stagingData);
    ORVIK_FREE(kMemGfxThread, client->stagingData);
    client->stagingData = nullptr;
    client->stagingOffset = client->stagingSize = 0;
}

void* GfxDeviceClient::BeginWriteVertices(VertexBuffer* buffer, size_t offset, size_t size)
{
    ThreadedVertexBuffer* client = static_cast<ThreadedVertexBuffer*>(buffer);
    if (!m_Serialize)
        return m_RealDevice->BeginWriteVertices(client->internalBuffer, offset, size);
    if (offset == 0 && size == 0)
        size = client->GetBufferSize();
    client->stagingData = ORVIK_MALLOC_ALIGNED(kMemGfxThread, size > 0 ? size : 1, 32);
    client->stagingOffset = offset;
    client->stagingSize = size;
    return client->stagingData;
}

void GfxDeviceClient::EndWriteVertices(VertexBuffer* buffer, size_t bytesWritten)
{
    ThreadedVertexBuffer* client = static_cast<ThreadedVertexBuffer*>(buffer);
    if (!m_Serialize || client->stagingData == nullptr)
    {
        m_RealDevice->EndWriteVertices(client->internalBuffer, bytesWritten);
        return;
    }
    WriteEndWrite(kGfxCmd_EndWriteVertices, client, client->stagingOffset, bytesWritten, client->stagingData);
    ORVIK_FREE(kMemGfxThread, client->stagingData);
    client->stagingData = nullptr;
    client->stagingOffset = client->stagingSize = 0;
}

void GfxDeviceClient::DeleteIndexBuffer(IndexBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    ThreadedIndexBuffer* client = static_cast<ThreadedIndexBuffer*>(buffer);
    OnDeleteIndexBuffer(client);
    if (m_Serialize)
    {
        WriteCommand(kGfxCmd_DeleteIndexBuffer);
        WriteValue<void*>(client);
        SubmitCommands();
        return;
    }
    if (client->internalBuffer != nullptr)
        m_RealDevice->DeleteIndexBuffer(client->internalBuffer);
    ORVIK_DELETE(client, kMemGfxThread);
}

void GfxDeviceClient::DeleteVertexBuffer(VertexBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    ThreadedVertexBuffer* client = static_cast<ThreadedVertexBuffer*>(buffer);
    OnDeleteVertexBuffer(client);
    if (m_Serialize)
    {
        WriteCommand(kGfxCmd_DeleteVertexBuffer);
        WriteValue<void*>(client);
        SubmitCommands();
        return;
    }
    if (client->internalBuffer != nullptr)
        m_RealDevice->DeleteVertexBuffer(client->internalBuffer);
    ORVIK_DELETE(client, kMemGfxThread);
}

VertexDeclaration* GfxDeviceClient::GetVertexDeclaration(const VertexChannelsInfo& declKey)
{
    ThreadedVertexDeclaration*& decl = m_VertexDeclCache[declKey];
    if (decl == nullptr)
        decl = ORVIK_NEW(ThreadedVertexDeclaration, kMemGfxThread)();
    if (decl->created)
        return decl;
    if (m_Threaded && m_Serialize)
    {
        WriteCommand(kGfxCmd_GetVertexDeclaration);
        WriteValue<void*>(decl);
        WriteValue<VertexChannelsInfo>(declKey, 4);
        SubmitCommands();
    }
    else
        decl->internalDecl = m_RealDevice->GetVertexDeclaration(declKey);
    decl->created = true;
    return decl;
}

void GfxDeviceClient::DrawBuffers(IndexBuffer* indexBuf, const VertexStreamSource* vertexStreams, int vertexStreamCount,
                                  const DrawBuffersRange* drawRanges, int drawRangeCount, VertexDeclaration* vertexDecl,
                                  const ChannelAssigns& channels)
{
    ThreadedIndexBuffer* indices = static_cast<ThreadedIndexBuffer*>(indexBuf);
    ThreadedVertexDeclaration* decl = static_cast<ThreadedVertexDeclaration*>(vertexDecl);
    if (m_Threaded && m_Serialize)
    {
        WriteCommand(kGfxCmd_DrawBuffers);
        WriteValue<void*>(indices);
        WriteValue<int>(vertexStreamCount);
        WriteValue<int>(drawRangeCount);
        WriteValue<void*>(decl);
        WriteValue<ChannelAssigns>(channels, 4);
        WriteValue<uint32_t>(0);
        for (int i = 0; i < vertexStreamCount; ++i)
            WriteValue<VertexStreamSource>(vertexStreams[i]);
        if (drawRangeCount > 0)
            std::memcpy(m_CommandQueue->GetWriteDataPointer(sizeof(DrawBuffersRange) * drawRangeCount, 4), drawRanges,
                        sizeof(DrawBuffersRange) * drawRangeCount);
        SubmitCommands();
        return;
    }
    const int kMaxStreams = 8;
    VertexStreamSource streams[kMaxStreams];
    if (vertexStreamCount > kMaxStreams)
    {
        ErrorString(Format("Too many vertex streams in a draw: %d (at most %d)", vertexStreamCount, kMaxStreams));
        vertexStreamCount = kMaxStreams;
    }
    for (int i = 0; i < vertexStreamCount; ++i)
    {
        streams[i].buffer = ClientRealBuffer(static_cast<ThreadedVertexBuffer*>(vertexStreams[i].buffer));
        streams[i].stride = vertexStreams[i].stride;
    }
    m_RealDevice->DrawBuffers(ClientRealBuffer(indices), streams, vertexStreamCount, drawRanges, drawRangeCount,
                              decl != nullptr ? decl->internalDecl : nullptr, channels);
}

// ---- Render targets (the real device's surfaces) ----

void GfxDeviceClient::SetRenderTargets(const GfxRenderTargetSetup& setup)
{
    for (int i = 0; i < GfxRenderTargetSetup::kMaxColorSurfaces; ++i)
        m_ActiveRenderColorSurfaces[i] = i < setup.colorCount ? setup.color[i] : nullptr;
    m_ActiveRenderDepthSurface = setup.depth;
    m_ActiveRenderTargetCount = setup.colorCount;
    m_CurrentCubemapFace = setup.cubemapFace;
    RenderSurfaceBase* color = setup.colorCount > 0 ? setup.color[0] : nullptr;
    if (color != nullptr && !color->backBuffer && setup.depth != nullptr &&
        (setup.depth->width != color->width || setup.depth->height != color->height))
        ErrorString("Dimensions of color surface does not match dimensions of depth surface");
    RealDeviceScope scope(*this);
    m_RealDevice->SetRenderTargets(setup);
}

RenderSurfaceHandle GfxDeviceClient::GetActiveRenderColorSurface(int index) const
{
    return index >= 0 && index < GfxRenderTargetSetup::kMaxColorSurfaces ? RenderSurfaceHandle(m_ActiveRenderColorSurfaces[index])
                                                                         : RenderSurfaceHandle();
}

RenderSurfaceHandle GfxDeviceClient::GetActiveRenderDepthSurface() const
{
    return RenderSurfaceHandle(m_ActiveRenderDepthSurface);
}

int GfxDeviceClient::GetActiveRenderTargetCount() const
{
    return m_ActiveRenderTargetCount;
}

void GfxDeviceClient::IgnoreNextUnresolveOnCurrentRenderTarget() {}

void GfxDeviceClient::IgnoreNextUnresolveOnRS(RenderSurfaceHandle rs)
{
    (void)rs;
}

bool GfxDeviceClient::IsRenderTargetConfigValid(int width, int height, RenderTextureFormat colorFormat, DepthBufferFormat depthFormat)
{
    return m_RealDevice->IsRenderTargetConfigValid(width, height, colorFormat, depthFormat);
}

RenderTextureFormat GfxDeviceClient::GetDefaultRTFormat() const
{
    return m_RealDevice->GetDefaultRTFormat();
}

RenderTextureFormat GfxDeviceClient::GetDefaultHDRRTFormat() const
{
    return m_RealDevice->GetDefaultHDRRTFormat();
}

// ---- Frames ----

GfxPresentMode GfxDeviceClient::GetPresentMode()
{
    return m_Threaded ? static_cast<GfxPresentMode>(1) : m_RealDevice->GetPresentMode();
}

void GfxDeviceClient::BeginFrame()
{
    m_InsideFrame = true;
    if (m_Serialize)
    {
        WaitForPendingPresent();
        WriteCommand(kGfxCmd_BeginFrame);
    }
    else
        m_RealDevice->BeginFrame();
    m_CurrentGPU = m_RealDevice->GetCurrentGPU();
}

void GfxDeviceClient::EndFrame()
{
    if (!m_InsideFrame)
        return;
    m_InsideFrame = false;
    if (m_Serialize)
        WriteCommand(kGfxCmd_EndFrame);
    else
        m_RealDevice->EndFrame();
}

void GfxDeviceClient::PresentFrame()
{
    PresentFrame(nullptr);
}

void GfxDeviceClient::PresentFrame(const ChannelAssigns* channels)
{
    if (!m_Serialize)
    {
        m_RealDevice->PresentFrame();
        return;
    }
    const bool alreadyPending = m_PresentPending;
    m_PresentPending = true;
    ++m_PresentFrameID;
    WriteCommand(kGfxCmd_PresentFrame);
    WriteValue<uint32_t>((alreadyPending ? 0u : 1u) | (channels != nullptr ? 0x100u : 0u));
    WriteValue<uint32_t>(m_PresentFrameID);
    if (channels != nullptr)
        WriteValue<ChannelAssigns>(*channels, 4);
    SubmitCommands();
}

bool GfxDeviceClient::IsValidState()
{
    return m_RealDevice == nullptr || m_RealDevice->IsValidState();
}

bool GfxDeviceClient::HandleInvalidState()
{
    if (IsValidState())
        return true;
    const bool insideFrame = m_InsideFrame;
    if (insideFrame)
        EndFrame();
    bool recovered;
    {
        RealDeviceScope scope(*this);
        recovered = m_RealDevice->HandleInvalidState();
    }
    if (recovered && insideFrame)
        BeginFrame();
    return recovered;
}

void GfxDeviceClient::ResetDynamicResources()
{
    GetRealGfxDevice().ResetDynamicResources();
}

void GfxDeviceClient::FinishRendering()
{
    if (!m_Serialize)
    {
        m_RealDevice->FinishRendering();
        return;
    }
    WriteCommand(kGfxCmd_FinishRendering);
    SubmitCommands();
    WaitForSignal();
}

uint32_t GfxDeviceClient::InsertCPUFence()
{
    if (!m_Threaded)
        return 0;
    WriteCommand(kGfxCmd_InsertCPUFence);
    SubmitCommands();
    return ++m_CurrentCPUFence;
}

uint32_t GfxDeviceClient::GetNextCPUFence()
{
    return m_Threaded ? m_CurrentCPUFence + 1 : 0;
}

void GfxDeviceClient::WaitOnCPUFence(uint32_t fence)
{
    if (!m_Threaded)
        return;
    if (static_cast<int32_t>(fence - m_CurrentCPUFence) > 0)
    {
        ErrorString("CPU fence is invalid or very old!");
        return;
    }
    m_DeviceWorker->WaitOnCPUFence(fence);
}

void GfxDeviceClient::AcquireThreadOwnership()
{
    if (!m_Threaded)
        return;
    if (m_ThreadOwnershipCount++ > 0)
        return;
    // Through the live ring, also while a display list is recorded.
    gfxstream::Write<uint32_t>(m_LiveStream, kGfxCmd_AcquireThreadOwnership);
    m_LiveStream.WriteSubmitData();
    WaitForSignal();
    m_RealDevice->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwnership();
    m_Serialize = false;
}

void GfxDeviceClient::ReleaseThreadOwnership()
{
    if (!m_Threaded)
        return;
    if (m_ThreadOwnershipCount-- >= 2)
        return;
    m_RealDevice->ReleaseThreadOwnership();
    m_Serialize = true;
    gfxstream::Write<uint32_t>(m_LiveStream, kGfxCmd_ReleaseThreadOwnership);
    m_LiveStream.WriteSubmitData();
    WaitForSignal();
}

// ---- Immediate mode ----

void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateVertex(x, y, z);
    WriteCommand(kGfxCmd_ImmediateVertex);
    WriteValue<float>(x);
    WriteValue<float>(y);
    WriteValue<float>(z);
    SubmitCommands();
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateNormal(x, y, z);
    WriteCommand(kGfxCmd_ImmediateNormal);
    WriteValue<float>(x);
    WriteValue<float>(y);
    WriteValue<float>(z);
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateColor(r, g, b, a);
    WriteCommand(kGfxCmd_ImmediateColor);
    WriteValue<float>(r);
    WriteValue<float>(g);
    WriteValue<float>(b);
    WriteValue<float>(a);
}

void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateTexCoordAll(x, y, z);
    WriteCommand(kGfxCmd_ImmediateTexCoordAll);
    WriteValue<float>(x);
    WriteValue<float>(y);
    WriteValue<float>(z);
}

void GfxDeviceClient::ImmediateTexCoord(int unit, float x, float y, float z)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateTexCoord(unit, x, y, z);
    WriteCommand(kGfxCmd_ImmediateTexCoord);
    WriteValue<int>(unit);
    WriteValue<float>(x);
    WriteValue<float>(y);
    WriteValue<float>(z);
}

void GfxDeviceClient::ImmediateBegin(GfxPrimitiveType type, const ChannelAssigns* channels)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateBegin(type, channels);
    WriteCommand(kGfxCmd_ImmediateBegin);
    WriteValue<int>(type);
    WriteValue<uint32_t>(channels != nullptr ? 1 : 0);
    if (channels != nullptr)
        WriteValue<ChannelAssigns>(*channels, 4);
    SubmitCommands();
}

void GfxDeviceClient::ImmediateEnd()
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateEnd();
    WriteCommand(kGfxCmd_ImmediateEnd);
    SubmitCommands();
}

// ---- Read-back, statistics, markers and the rest ----

bool GfxDeviceClient::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    if (!m_Serialize)
        return m_RealDevice->CaptureScreenshot(left, bottom, width, height, rgba32);
    bool result = false;
    WriteCommand(kGfxCmd_CaptureScreenshot);
    WriteValue<int>(left, 8);
    WriteValue<int>(bottom);
    WriteValue<int>(width);
    WriteValue<int>(height);
    WriteValue<uint8_t*>(rgba32);
    WriteValue<bool*>(&result);
    SubmitCommands();
    WaitForSignal();
    return result;
}

void GfxDeviceClient::BeforeDrawCall() {}

void GfxDeviceClient::SetGlobalDepthBias(float bias, float slopeBias)
{
    m_GlobalDepthBias = bias;
    m_GlobalSlopeDepthBias = slopeBias;
    if (!m_Serialize)
        return m_RealDevice->SetGlobalDepthBias(bias, slopeBias);
    WriteCommand(kGfxCmd_SetGlobalDepthBias);
    WriteValue<float>(bias);
    WriteValue<float>(slopeBias);
}

void GfxDeviceClient::InsertCustomMarker(int eventID)
{
    if (!m_Serialize)
        return m_RealDevice->InsertCustomMarker(eventID);
    WriteCommand(kGfxCmd_InsertCustomMarker);
    WriteValue<int>(eventID);
}

void GfxDeviceClient::DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    if (!m_Serialize)
        return m_RealDevice->DrawNullGeometry(topology, vertexCount, instanceCount);
    WriteCommand(kGfxCmd_DrawNullGeometry);
    WriteValue<int>(topology);
    WriteValue<int>(vertexCount);
    WriteValue<int>(instanceCount);
}

void GfxDeviceClient::SetStereoTarget(StereoscopicEye eye)
{
    if (!m_Serialize)
        return m_RealDevice->SetStereoTarget(eye);
    WriteCommand(kGfxCmd_SetStereoTarget);
    WriteValue<int>(eye);
}

void GfxDeviceClient::SetDisplayTarget(uint32_t displayId)
{
    if (!m_Serialize)
        return m_RealDevice->SetDisplayTarget(displayId);
    WriteCommand(kGfxCmd_SetDisplayTarget);
    WriteValue<uint32_t>(displayId);
    SubmitCommands();
}

int GfxDeviceClient::GetMultiGPUCount() const
{
    return m_RealDevice->GetMultiGPUCount();
}

int GfxDeviceClient::GetCurrentGPU() const
{
    return m_CurrentGPU;
}

void* GfxDeviceClient::GetNativeGfxDevice()
{
    RealDeviceScope scope(*this, false);
    return m_RealDevice->GetNativeGfxDevice();
}

void GfxDeviceClient::SynchronizeStats()
{
    RealDeviceScope scope(*this);
    m_RealDevice->SynchronizeStats();
    m_Stats = m_RealDevice->GetFrameStats();
}

// ---- Calls not encoded as commands: made on the real device under its
// borrowed thread binding (directly without a render thread). ----

TextureCombinersHandle GfxDeviceClient::CreateTextureCombiners(int count, const Kromel::TextureBinding* texEnvs,
                                                               const Kromel::PropertySheet* props, bool hasVertexColorOrLighting,
                                                               bool usesAddSpecular)
{
    RealDeviceScope scope(*this);
    return m_RealDevice->CreateTextureCombiners(count, texEnvs, props, hasVertexColorOrLighting, usesAddSpecular);
}

void GfxDeviceClient::DeleteTextureCombiners(TextureCombinersHandle& textureCombiners)
{
    RealDeviceScope scope(*this);
    m_RealDevice->DeleteTextureCombiners(textureCombiners);
}

void GfxDeviceClient::SetTextureCombiners(TextureCombinersHandle textureCombiners, const Kromel::PropertySheet* props,
                                          Kromel::ShaderPassContext& passContext)
{
    RealDeviceScope scope(*this);
    m_RealDevice->SetTextureCombiners(textureCombiners, props, passContext);
}

void GfxDeviceClient::SetTextureParams(TextureID texture, TextureDimension texDim, TextureFilterMode filter, TextureWrapMode wrap,
                                       int anisoLevel, bool hasMipMap, TextureColorSpace colorSpace)
{
    RealDeviceScope scope(*this);
    m_RealDevice->SetTextureParams(texture, texDim, filter, wrap, anisoLevel, hasMipMap, colorSpace);
}

void GfxDeviceClient::SetMaterialProperties(const MaterialPropertyBlock& block)
{
    RealDeviceScope scope(*this);
    m_RealDevice->SetMaterialProperties(block);
}

GpuProgram* GfxDeviceClient::CreateGpuProgram(const char* source, CreateGpuProgramOutput& output)
{
    RealDeviceScope scope(*this, false);
    return m_RealDevice->CreateGpuProgram(source, output);
}

void GfxDeviceClient::SetShadersMainThread(Kromel::SubProgram* programs[kShaderTypeCount], const Kromel::PropertySheet* props,
                                           Kromel::ShaderPassContext& passContext)
{
    RealDeviceScope scope(*this);
    m_RealDevice->SetShadersMainThread(programs, props, passContext);
}

void GfxDeviceClient::DestroySubProgram(Kromel::SubProgram* subprogram)
{
    RealDeviceScope scope(*this);
    m_RealDevice->DestroySubProgram(subprogram);
}

void GfxDeviceClient::SetConstantBufferInfo(int id, int size)
{
    RealDeviceScope scope(*this);
    m_RealDevice->SetConstantBufferInfo(id, size);
}

void GfxDeviceClient::ScheduleGeometryJobsInternal(GeometryJobFunc* jobFunction, const GeometryJobInstruction* instructions, uint32_t count)
{
    RealDeviceScope scope(*this);
    m_RealDevice->ScheduleGeometryJobsInternal(jobFunction, instructions, count);
}

void GfxDeviceClient::SyncGeometryJob(UniqueSmallID fence)
{
    RealDeviceScope scope(*this);
    m_RealDevice->SyncGeometryJob(fence);
}

void GfxDeviceClient::EndGeometryJobFrame()
{
    RealDeviceScope scope(*this);
    m_RealDevice->EndGeometryJobFrame();
}

void GfxDeviceClient::AddStaticBatchStats(int batchedCalls, int batchedTris, int batchedVerts)
{
    RealDeviceScope scope(*this);
    m_RealDevice->AddStaticBatchStats(batchedCalls, batchedTris, batchedVerts);
}

void GfxDeviceClient::BeginDynamicBatching(const ChannelAssigns& shaderChannels, uint32_t channelsInVBO, size_t maxVertices,
                                           size_t maxIndices, GfxPrimitiveType topology)
{
    RealDeviceScope scope(*this);
    m_RealDevice->BeginDynamicBatching(shaderChannels, channelsInVBO, maxVertices, maxIndices, topology);
}

void GfxDeviceClient::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexStreamSource& vertices, uint32_t firstVertex,
                                       uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount)
{
    RealDeviceScope scope(*this);
    m_RealDevice->DynamicBatchMesh(matrix, RealStream(vertices), firstVertex, vertexCount, indices, indexCount);
}

void GfxDeviceClient::EndDynamicBatching(TransformType transformType)
{
    RealDeviceScope scope(*this);
    m_RealDevice->EndDynamicBatching(transformType);
}

void GfxDeviceClient::DynamicBatchBillboards(const void* billboards, uint32_t count)
{
    RealDeviceScope scope(*this);
    m_RealDevice->DynamicBatchBillboards(billboards, count);
}

void GfxDeviceClient::DynamicBatchSprite(const Matrix4x4f* matrix, const void* sprite, ColorRGBA32 color)
{
    RealDeviceScope scope(*this);
    m_RealDevice->DynamicBatchSprite(matrix, sprite, color);
}

void GfxDeviceClient::AddBatchingStats(int batchedTris, int batchedVerts, int batchedCalls)
{
    RealDeviceScope scope(*this);
    m_RealDevice->AddBatchingStats(batchedTris, batchedVerts, batchedCalls);
}

void GfxDeviceClient::AddSetPassStat()
{
    RealDeviceScope scope(*this);
    m_RealDevice->AddSetPassStat();
}

void GfxDeviceClient::ReleaseSharedMeshData(SharedMeshData* data)
{
    RealDeviceScope scope(*this);
    m_RealDevice->ReleaseSharedMeshData(data);
}

void GfxDeviceClient::ReleaseSharedTextureData(SharedTextureData* data)
{
    RealDeviceScope scope(*this);
    m_RealDevice->ReleaseSharedTextureData(data);
}

void* GfxDeviceClient::CreateGPUSkinPoseBuffer()
{
    RealDeviceScope scope(*this);
    return m_RealDevice->CreateGPUSkinPoseBuffer();
}

void GfxDeviceClient::DeleteGPUSkinPoseBuffer(void* poseBuffer)
{
    RealDeviceScope scope(*this);
    m_RealDevice->DeleteGPUSkinPoseBuffer(poseBuffer);
}

void GfxDeviceClient::UpdateSkinPoseBuffer(void* poseBuffer, const Matrix4x4f* boneMatrices, uint32_t boneCount)
{
    RealDeviceScope scope(*this);
    m_RealDevice->UpdateSkinPoseBuffer(poseBuffer, boneMatrices, boneCount);
}

void GfxDeviceClient::SkinOnGPU(const VertexStreamSource& source, VertexBuffer* destination, void* poseBuffer, VertexBuffer* secondSource,
                                uint32_t vertexCount, uint32_t boneCount, uint32_t channelMask, bool lastThisFrame)
{
    RealDeviceScope scope(*this);
    m_RealDevice->SkinOnGPU(RealStream(source), ClientRealBuffer(static_cast<ThreadedVertexBuffer*>(destination)), poseBuffer,
                            ClientRealBuffer(static_cast<ThreadedVertexBuffer*>(secondSource)), vertexCount, boneCount, channelMask,
                            lastThisFrame);
}

RenderSurfaceHandle GfxDeviceClient::CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth,
                                                              TextureDimension dim, RenderTextureFormat format, uint32_t createFlags)
{
    RealDeviceScope scope(*this);
    return m_RealDevice->CreateRenderColorSurface(textureID, width, height, samples, depth, dim, format, createFlags);
}

RenderSurfaceHandle GfxDeviceClient::CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples, TextureDimension dim,
                                                              DepthBufferFormat depthFormat, uint32_t createFlags)
{
    RealDeviceScope scope(*this);
    return m_RealDevice->CreateRenderDepthSurface(textureID, width, height, samples, dim, depthFormat, createFlags);
}

void GfxDeviceClient::DestroyRenderSurface(RenderSurfaceHandle& rs)
{
    RealDeviceScope scope(*this);
    m_RealDevice->DestroyRenderSurface(rs);
}

void GfxDeviceClient::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    RealDeviceScope scope(*this);
    m_RealDevice->ResolveColorSurface(source, destination);
}

void GfxDeviceClient::DiscardContents(RenderSurfaceHandle& rs)
{
    RealDeviceScope scope(*this);
    m_RealDevice->DiscardContents(rs);
}

void GfxDeviceClient::ResolveDepthIntoTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle)
{
    RealDeviceScope scope(*this);
    m_RealDevice->ResolveDepthIntoTexture(colorHandle, depthHandle);
}

void GfxDeviceClient::SetSurfaceFlags(RenderSurfaceHandle surf, uint32_t flags, uint32_t keepFlags)
{
    RealDeviceScope scope(*this);
    m_RealDevice->SetSurfaceFlags(surf, flags, keepFlags);
}

void GfxDeviceClient::RegisterNativeTexture(TextureID texture, intptr_t nativeTex)
{
    RealDeviceScope scope(*this);
    m_RealDevice->RegisterNativeTexture(texture, nativeTex);
}

void GfxDeviceClient::UnregisterNativeTexture(TextureID texture)
{
    RealDeviceScope scope(*this);
    m_RealDevice->UnregisterNativeTexture(texture);
}

void GfxDeviceClient::UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* srcData, int srcSize, int width,
                                      int height, TextureFormat format, int mipCount, uint32_t uploadFlags, TextureUsageMode usageMode,
                                      TextureColorSpace colorSpace)
{
    RealDeviceScope scope(*this);
    m_RealDevice->UploadTexture2D(texture, dimension, srcData, srcSize, width, height, format, mipCount, uploadFlags, usageMode,
                                  colorSpace);
}

void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const uint8_t* srcData, int srcSize, int mipLevel, int x, int y, int width,
                                             int height, TextureFormat format, TextureColorSpace colorSpace)
{
    RealDeviceScope scope(*this);
    m_RealDevice->UploadTextureSubData2D(texture, srcData, srcSize, mipLevel, x, y, width, height, format, colorSpace);
}

void GfxDeviceClient::UploadTextureCube(TextureID texture, const uint8_t* srcData, int srcSize, int faceDataSize, int size,
                                        TextureFormat format, int mipCount, uint32_t uploadFlags, TextureColorSpace colorSpace)
{
    RealDeviceScope scope(*this);
    m_RealDevice->UploadTextureCube(texture, srcData, srcSize, faceDataSize, size, format, mipCount, uploadFlags, colorSpace);
}

void GfxDeviceClient::UploadTexture3D(TextureID texture, const uint8_t* srcData, int srcSize, int width, int height, int depth,
                                      TextureFormat format, int mipCount, uint32_t uploadFlags)
{
    RealDeviceScope scope(*this);
    m_RealDevice->UploadTexture3D(texture, srcData, srcSize, width, height, depth, format, mipCount, uploadFlags);
}

void GfxDeviceClient::CreateSparseTexture(TextureID texture, int width, int height, TextureFormat format, int mipCount,
                                          TextureColorSpace colorSpace, int* tileWidth, int* tileHeight)
{
    RealDeviceScope scope(*this);
    m_RealDevice->CreateSparseTexture(texture, width, height, format, mipCount, colorSpace, tileWidth, tileHeight);
}

void GfxDeviceClient::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* srcData, int srcSize,
                                              int srcPitch)
{
    RealDeviceScope scope(*this);
    m_RealDevice->UploadSparseTextureTile(texture, tileX, tileY, mip, srcData, srcSize, srcPitch);
}

bool GfxDeviceClient::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY)
{
    RealDeviceScope scope(*this);
    return m_RealDevice->ReadbackImage(image, left, bottom, width, height, destX, destY);
}

void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceHandle rs, RenderSurfaceHandle rd, int x, int y, int width, int height)
{
    RealDeviceScope scope(*this);
    m_RealDevice->GrabIntoRenderTexture(rs, rd, x, y, width, height);
}

void GfxDeviceClient::SetActiveContext(void* context)
{
    RealDeviceScope scope(*this);
    m_RealDevice->SetActiveContext(context);
}

void GfxDeviceClient::ResetFrameStats()
{
    RealDeviceScope scope(*this);
    m_RealDevice->ResetFrameStats();
}

void GfxDeviceClient::BeginFrameStats()
{
    RealDeviceScope scope(*this);
    m_RealDevice->BeginFrameStats();
}

void GfxDeviceClient::EndFrameStats()
{
    RealDeviceScope scope(*this);
    m_RealDevice->EndFrameStats();
}

void GfxDeviceClient::SaveDrawStats()
{
    RealDeviceScope scope(*this);
    m_RealDevice->SaveDrawStats();
}

void GfxDeviceClient::RestoreDrawStats()
{
    RealDeviceScope scope(*this);
    m_RealDevice->RestoreDrawStats();
}

void* GfxDeviceClient::GetNativeTexturePointer(TextureID id)
{
    RealDeviceScope scope(*this, false);
    return m_RealDevice->GetNativeTexturePointer(id);
}

uint32_t GfxDeviceClient::GetNativeTextureID(TextureID id)
{
    RealDeviceScope scope(*this, false);
    return m_RealDevice->GetNativeTextureID(id);
}

void GfxDeviceClient::SetComputeBufferData(ComputeBufferID bufferHandle, const void* data, size_t size)
{
    RealDeviceScope scope(*this);
    m_RealDevice->SetComputeBufferData(bufferHandle, data, size);
}

void GfxDeviceClient::GetComputeBufferData(ComputeBufferID bufferHandle, void* dest, size_t destSize)
{
    RealDeviceScope scope(*this);
    m_RealDevice->GetComputeBufferData(bufferHandle, dest, destSize);
}

void GfxDeviceClient::CopyComputeBufferCount(ComputeBufferID srcBuffer, ComputeBufferID dstBuffer, uint32_t dstOffset)
{
    RealDeviceScope scope(*this);
    m_RealDevice->CopyComputeBufferCount(srcBuffer, dstBuffer, dstOffset);
}

void GfxDeviceClient::SetRandomWriteTargetTexture(int index, TextureID tid)
{
    RealDeviceScope scope(*this);
    m_RealDevice->SetRandomWriteTargetTexture(index, tid);
}

void GfxDeviceClient::SetRandomWriteTargetBuffer(int index, ComputeBufferID bufferHandle)
{
    RealDeviceScope scope(*this);
    m_RealDevice->SetRandomWriteTargetBuffer(index, bufferHandle);
}

void GfxDeviceClient::ClearRandomWriteTargets()
{
    RealDeviceScope scope(*this);
    m_RealDevice->ClearRandomWriteTargets();
}

ComputeProgramHandle GfxDeviceClient::CreateComputeProgram(const uint8_t* code, size_t codeSize)
{
    RealDeviceScope scope(*this);
    return m_RealDevice->CreateComputeProgram(code, codeSize);
}

void GfxDeviceClient::DestroyComputeProgram(ComputeProgramHandle& cpHandle)
{
    RealDeviceScope scope(*this);
    m_RealDevice->DestroyComputeProgram(cpHandle);
}

void GfxDeviceClient::CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes, ConstantBufferHandle* outCBs)
{
    RealDeviceScope scope(*this);
    m_RealDevice->CreateComputeConstantBuffers(count, sizes, outCBs);
}

void GfxDeviceClient::DestroyComputeConstantBuffers(unsigned count, ConstantBufferHandle* cbs)
{
    RealDeviceScope scope(*this);
    m_RealDevice->DestroyComputeConstantBuffers(count, cbs);
}

void GfxDeviceClient::CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags)
{
    RealDeviceScope scope(*this);
    m_RealDevice->CreateComputeBuffer(id, count, stride, flags);
}

void GfxDeviceClient::DestroyComputeBuffer(ComputeBufferID handle)
{
    RealDeviceScope scope(*this);
    m_RealDevice->DestroyComputeBuffer(handle);
}

void GfxDeviceClient::UpdateComputeConstantBuffers(unsigned count, ConstantBufferHandle* cbs, uint32_t cbDirty, size_t dataSize,
                                                   const uint8_t* data, const uint32_t* cbSizes, const uint32_t* cbOffsets,
                                                   const int* bindPoints)
{
    RealDeviceScope scope(*this);
    m_RealDevice->UpdateComputeConstantBuffers(count, cbs, cbDirty, dataSize, data, cbSizes, cbOffsets, bindPoints);
}

void GfxDeviceClient::UpdateComputeResources(unsigned texCount, const TextureID* textures, const int* texBindPoints, unsigned samplerCount,
                                             const unsigned* samplers, unsigned inBufferCount, const ComputeBufferID* inBuffers,
                                             const int* inBufferBindPoints, unsigned outBufferCount, const ComputeBufferID* outBuffers,
                                             const TextureID* outTextures, const uint32_t* outBufferBindPoints)
{
    RealDeviceScope scope(*this);
    m_RealDevice->UpdateComputeResources(texCount, textures, texBindPoints, samplerCount, samplers, inBufferCount, inBuffers,
                                         inBufferBindPoints, outBufferCount, outBuffers, outTextures, outBufferBindPoints);
}

void GfxDeviceClient::SetComputeProgram(ComputeProgramHandle cpHandle)
{
    RealDeviceScope scope(*this);
    m_RealDevice->SetComputeProgram(cpHandle);
}

void GfxDeviceClient::DispatchComputeProgram(ComputeProgramHandle cpHandle, unsigned threadsX, unsigned threadsY, unsigned threadsZ)
{
    RealDeviceScope scope(*this);
    m_RealDevice->DispatchComputeProgram(cpHandle, threadsX, threadsY, threadsZ);
}

void GfxDeviceClient::DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID bufferHandle, uint32_t bufferOffset)
{
    RealDeviceScope scope(*this);
    m_RealDevice->DrawNullGeometryIndirect(topology, bufferHandle, bufferOffset);
}
