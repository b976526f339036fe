/*
 * Implements a graphics device that callers use in place of the real one: a call is either encoded
 * as a command in a stream for the render thread or passed straight to the real device. The switch
 * is m_Serialize, in places combined with m_HasRenderThread; taking thread ownership turns it off.
 * Objects handed to callers are client records whose address travels in commands and whose
 * internal field holds the real object. State that callers read back is mirrored here, so getters
 * need no round trip. Commands reach the reader at a submit, and calls that return results from
 * the render thread also wait for its signal.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Shaders/ShaderState/SubProgram.h"
#include "Runtime/Shaders/ShaderState/TextureBinding.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Graphics/Mesh/VertexData/GenericDynamicVBO.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const int kClientMaxCallDepth = 4;

// Maps a client buffer record to the real device's buffer, with null giving null. The trailing
// decltype lets one template serve index and vertex records, whose internalBuffer fields have
// different types. The field is meaningful on the calling thread just in the direct paths, where
// it was filled in at creation.
template <class Buffer> auto ClientRealBuffer(Buffer* buffer) -> decltype(buffer->internalBuffer)
{
    return buffer != nullptr ? buffer->internalBuffer : nullptr;
}

// FindOrCreateState takes a plain function pointer, so these four wrappers turn the real device's
// member calls into free functions of one shape, with the description as the single varying
// argument.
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

// Builds the device in two steps, because the constructor cannot report failure: construct, then
// Startup, which returns false when no real device came up. On that failure the client is deleted
// again and the caller gets null, so the result has to be tested before use.
GfxDevice* CreateClientGfxDevice(GfxDeviceRenderer renderer, uint32_t flags)
{
    // A request for the real device leaves before the threading mode is touched and before a
    // client exists; of the flags, nothing is passed on.
    if ((flags & kGfxCreateRealDevice) != 0)
        return CreateRealGfxDevice(renderer, 0);
    const bool threaded = (flags & kGfxCreateThreaded) != 0;
    printf_console("GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
    // The mode is published before the client is constructed and started, so code that runs during
    // start-up already sees it.
    SetGfxThreadingMode(threaded ? kGfxThreadingModeThreaded : kGfxThreadingModeNonThreaded);
    GfxDeviceClient* client = ORVIK_NEW(GfxDeviceClient, kMemGfxDevice)(threaded);
    if (!client->Startup(renderer))
    {
        // The mode set above no longer holds without a client, so it goes back to direct before
        // the deletion. The destructor then finds no real device and skips the quit command and
        // the base's release.
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        ORVIK_DELETE(client, kMemGfxDevice);
        return nullptr;
    }
    return client;
}

// Sets up the streams, the identity matrices and the worker, but no real device yet; m_RealDevice
// is filled in by Startup. Commands go to the live ring at first. The submit threshold is a
// quarter of the ring, so a ring of 8 MB gives 2 MB, and DrawBuffers uses it to choose between its
// two ways of writing.
GfxDeviceClient::GfxDeviceClient(bool threaded, uint32_t ringSize)
    : m_Serialize(threaded), m_CommandQueue(&m_LiveStream), m_SubmitThreshold(ringSize / 4)
{
    m_HasRenderThread = threaded;
    // The live ring gets memory just for the threaded case. Without a render thread m_Serialize
    // starts out false as well, so calls go to the real device and the ring is not needed.
    if (threaded)
        m_LiveStream.Create(ThreadedStreamBuffer::kModeThreaded, ringSize);
    // This stream grows instead of wrapping, so what is written to it stays in place from the
    // start. Offsets into a recording, such as the fog offset and the shader patches, rely on
    // that.
    m_DisplayListStack[1].stream->Create(ThreadedStreamBuffer::kModeGrowable, 0);
    m_WorldMatrix.SetIdentity();
    m_ViewMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_DeviceProjectionMatrix.SetIdentity();
    m_WorldViewMatrix.SetIdentity();
    m_DeviceWorker = ORVIK_NEW(GfxDeviceWorker, kMemGfxThread)(kClientMaxCallDepth, &m_LiveStream);
    OnCreate();
}

// Starts the worker and copies from the real device what getters and matrix code need later, so
// that they can answer without asking it again. Returns false with the client unchanged when the
// worker yields no device; the client may then just be destroyed.
bool GfxDeviceClient::Startup(GfxDeviceRenderer renderer)
{
    GfxDevice* real = m_DeviceWorker->Startup(renderer, m_HasRenderThread, false);
    if (real == nullptr)
        return false;
    m_RealDevice = static_cast<GfxThreadableDevice*>(real);
    m_Renderer = real->GetRenderer();
    m_UsesOpenGLTextureCoords = real->UsesOpenGLTextureCoords();
    m_UsesHalfTexelOffset = real->UsesHalfTexelOffset();
    m_MaxBufferedFrames = real->GetMaxBufferedFrames();
    m_FramebufferDepthFormat = real->GetFramebufferDepthFormat();
    m_CurrentGPU = real->GetCurrentGPU();
    // The back buffer: client surfaces without a real surface, which a
    // render-target setup turns into the real device's back buffer.
    for (int color = 1; color >= 0; --color)
    {
        // The loop runs for colour first and depth second. A real surface lends its size when
        // there is one; otherwise the client surface keeps its default width and height.
        ClientDeviceRenderSurface* surface = ORVIK_NEW(ClientDeviceRenderSurface, kMemGfxThread)();
        RenderSurfaceBase* realSurface = color ? real->GetBackBufferColorSurface() : real->GetBackBufferDepthSurface();
        surface->colorSurface = color != 0;
        surface->backBuffer = true;
        surface->samples = 1;
        surface->dimension = kTexDim2D;
        if (realSurface != nullptr)
        {
            surface->width = realSurface->width;
            surface->height = realSurface->height;
        }
        (color ? m_ClientBackBufferColor : m_ClientBackBufferDepth) = surface;
    }
    // The base class holds the same two pointers as the client's own fields. The destructor
    // therefore clears them in the base before it deletes the surfaces.
    SetBackBufferColorSurface(m_ClientBackBufferColor);
    SetBackBufferDepthSurface(m_ClientBackBufferDepth);
    {
        // Reading the viewport and announcing the new device touch the real device from this
        // thread, so both happen inside the scope, which ends with the block before the function
        // returns.
        RealDeviceScope scope(*this);
        m_Viewport = real->GetViewport();
        if (real->IsThreadable())
            m_RealDevice->OnDeviceCreated(false);
    }
    return true;
}

// Tears down in an order that later steps depend on: combiners, shared buffers and the base's
// resources first, while commands can still be run, then the quit command and its signal, then the
// records that queued commands may refer to, then the worker and the back-buffer surfaces.
GfxDeviceClient::~GfxDeviceClient()
{
    // Before the worker quits: the real device's combiners are deleted
    // through it, in order with the calls written before.
    std::unordered_set<ClientDeviceTextureCombiners*> combiners;
    // DeleteTextureCombiners erases from m_TextureCombiners, which would invalidate an iterator
    // over it. Swapping the set into a local first lets the loop run over a container that does
    // not change; the erase inside then finds nothing.
    combiners.swap(m_TextureCombiners);
    for (ClientDeviceTextureCombiners* left : combiners)
    {
        // The loop needs a handle of its own because DeleteTextureCombiners resets the one it
        // gets. Without a real device no command may be written, so the record is deleted
        // directly.
        TextureCombinersHandle handle(left);
        if (m_RealDevice != nullptr)
            DeleteTextureCombiners(handle);
        else
            ORVIK_DELETE(left, kMemGfxThread);
    }
    CleanupSharedBuffers();
    // The base's release still reaches the real device.
    if (m_RealDevice != nullptr)
        OnDelete();
    if (m_HasRenderThread && m_RealDevice != nullptr)
    {
        // Quit goes last in the stream, so the commands written before it are run first. The wait
        // matters: without it the declarations and the worker below would be deleted while the
        // render thread could still use them.
        WriteCommand(kGfxCmd_Quit);
        SubmitCommands();
        WaitForSignal();
    }
    // These records are freed here and nowhere earlier, since GetVertexDeclaration hands out the
    // same pointer for the same key during the device's whole life.
    for (auto& entry : m_VertexDeclCache)
        ORVIK_DELETE(entry.second, kMemGfxThread);
    m_VertexDeclCache.clear();
    ORVIK_DELETE(m_DeviceWorker, kMemGfxThread);
    m_DeviceWorker = nullptr;
    SetBackBufferColorSurface(nullptr);
    SetBackBufferDepthSurface(nullptr);
    ORVIK_DELETE(m_ClientBackBufferColor, kMemGfxThread);
    ORVIK_DELETE(m_ClientBackBufferDepth, kMemGfxThread);
}

// Makes what was written so far visible to the reader and starts a new batch count. It can be
// called without sending too; then just the counters are reset. It also restores the normal batch
// size after WaitForPendingPresent has set the one for the first batch.
void GfxDeviceClient::SubmitCommands()
{
    m_UnsubmittedBytes = 0;
    m_BatchBytes = kSubmitBatchBytes;
    if (m_Serialize)
        m_CommandQueue->WriteSubmitData();
}

// Waits until the render thread signals. The command that leads to the signal must be submitted
// first, or the wait would not end; hence the pair SubmitCommands and WaitForSignal throughout.
// Without a render thread it returns at once.
void GfxDeviceClient::WaitForSignal()
{
    if (m_HasRenderThread)
        m_DeviceWorker->WaitForSignal();
}

// Holds the caller back until a present written earlier has been reached. One wait settles any
// number of presents written since the last one, because PresentFrame marks just the first of
// them.
void GfxDeviceClient::WaitForPendingPresent()
{
    if (m_PresentPending)
    {
        m_DeviceWorker->WaitForEvent();
        m_PresentPending = false;
        // The first batch after the wait gets its own size limit, which lasts until the next
        // SubmitCommands.
        m_BatchBytes = kFirstBatchBytes;
    }
}

// Writes a block of data after a command's fixed values, in one of three ways: as a bare address,
// streamed in chunks, or copied in one piece. The choice is not recorded here, so the reader has
// to come to the same one from the command's flags and the size.
void GfxDeviceClient::WriteBufferData(const void* data, uint32_t size, bool byAddress)
{
    ThreadedStreamBuffer& stream = *m_CommandQueue;
    if (byAddress)
    {
        // Nothing is copied, so the memory must stay valid and unchanged until the render thread
        // has read it, which is after this call returns. Callers ask for this through bit 0 of
        // their flags.
        gfxstream::Write<const void*>(stream, data);
        stream.WriteSubmitData();
        return;
    }
    // A block larger than the stream takes in one piece goes over in chunks, which needs a reader
    // that drains the ring meanwhile. A recording has no such reader, so there the block is copied
    // whole into the growing stream, whatever its size.
    if (size > stream.GetMaxNonStreamSize() && !m_IsRecording && stream.GetMode() == ThreadedStreamBuffer::kModeThreaded)
    {
        stream.WriteStreamingData(data, size, 4, gfxstream::StreamedChunkSize(stream));
        return;
    }
    stream.WriteSubmitData();
    // For an empty block the pointer is still requested, so the stream has the same shape as for
    // other sizes. The copy is skipped, because data may be null then, as with
    // DynamicBatchBillboards without instance data.
    void* target = stream.GetWriteDataPointer(size, 4);
    if (size > 0)
        std::memcpy(target, data, size);
    stream.WriteSubmitData();
}

// ---- The commands encoded from the list (GfxDeviceCalls.h) ----
// WriteName writes the command and hands it over as the line's send column
// says; RouteName writes it while the call is to be sent, else calls the
// real device with real objects; a GEN line's override only routes.

#define GFX_CALL(base, client, send, id, ret, name, qual, ...) GFX_CLIENT_ROUTE_##send(client, name, __VA_ARGS__)
// For NONE and HAND lines nothing is generated here; a HAND command is written by a method in the
// code below.
#define GFX_CLIENT_ROUTE_NONE(...)
#define GFX_CLIENT_ROUTE_HAND(...)
// REC lines write whenever m_Serialize is set, whether the stream is the live ring or a recording.
// The suffix chooses what follows the write: nothing, a submit once enough has gathered, a submit
// at once, or a submit and a wait for the signal.
#define GFX_CLIENT_ROUTE_REC(...) GFX_CLIENT_ROUTE(m_Serialize, , __VA_ARGS__)
#define GFX_CLIENT_ROUTE_REC_BATCH(...) GFX_CLIENT_ROUTE(m_Serialize, SubmitBatched(), __VA_ARGS__)
#define GFX_CLIENT_ROUTE_REC_NOW(...) GFX_CLIENT_ROUTE(m_Serialize, SubmitCommands(), __VA_ARGS__)
#define GFX_CLIENT_ROUTE_REC_WAIT(...) GFX_CLIENT_ROUTE(m_Serialize, SubmitCommands(); WaitForSignal(), __VA_ARGS__)
// RT lines also require a render thread. With m_Serialize set but no render thread, a REC line
// writes a command while an RT line calls the real device.
#define GFX_CLIENT_ROUTE_RT(...) GFX_CLIENT_ROUTE((m_HasRenderThread && m_Serialize), , __VA_ARGS__)
#define GFX_CLIENT_ROUTE_RT_BATCH(...) GFX_CLIENT_ROUTE((m_HasRenderThread && m_Serialize), SubmitBatched(), __VA_ARGS__)
#define GFX_CLIENT_ROUTE_RT_NOW(...) GFX_CLIENT_ROUTE((m_HasRenderThread && m_Serialize), SubmitCommands(), __VA_ARGS__)
// Translates one parameter for a direct call: the parameter's type description supplies Real,
// which turns a client object into the real device's. Commands carry the untranslated value
// instead, since the real object may not exist yet when they are written.
#define GFX_CLIENT_REAL_ARG(p) GFXCALL_ARG(p)::Real(GFXCALL_NAME(p))
// Generates WriteName and RouteName for one line of the list. __VA_OPT__ drops the comma after the
// command id for calls without parameters, which would not compile otherwise. The hand-over runs
// in WriteName, so a method that calls WriteName directly, such as SetTextureParams, gets it as
// well.
#define GFX_CLIENT_ROUTE(sending, handOver, client, name, ...)                                                                             \
    void GfxDeviceClient::Write##name(GFXCALL_LIST(GFXCALL_DECL, __VA_ARGS__))                                                             \
    {                                                                                                                                      \
        WriteCall<GFXCALL_LIST(GFXCALL_ARG, __VA_ARGS__)>(kGfxCmd_##name __VA_OPT__(, GFXCALL_LIST(GFXCALL_NAME, __VA_ARGS__)));           \
        handOver;                                                                                                                          \
    }                                                                                                                                      \
    void GfxDeviceClient::Route##name(GFXCALL_LIST(GFXCALL_DECL, __VA_ARGS__))                                                             \
    {                                                                                                                                      \
        if (!(sending))                                                                                                                    \
            return m_RealDevice->name(GFXCALL_LIST(GFX_CLIENT_REAL_ARG, __VA_ARGS__));                                                     \
        Write##name(GFXCALL_LIST(GFXCALL_NAME, __VA_ARGS__));                                                                              \
    }                                                                                                                                      \
    GFX_CLIENT_OVERRIDE_##client(name, __VA_ARGS__)
// OWN lines have their override written by hand, mostly to update a mirrored value before routing.
// Moving a line from GEN to OWN therefore needs a matching method body, and moving it back needs
// that body removed.
#define GFX_CLIENT_OVERRIDE_OWN(...)
#define GFX_CLIENT_OVERRIDE_GEN(name, ...)                                                                                                 \
    void GfxDeviceClient::name(GFXCALL_LIST(GFXCALL_DECL, __VA_ARGS__))                                                                    \
    {                                                                                                                                      \
        Route##name(GFXCALL_LIST(GFXCALL_NAME, __VA_ARGS__));                                                                              \
    }
#include "Runtime/GfxDevice/GfxDeviceCalls.h"
#undef GFX_CLIENT_ROUTE_NONE
#undef GFX_CLIENT_ROUTE_HAND
#undef GFX_CLIENT_ROUTE_REC
#undef GFX_CLIENT_ROUTE_REC_BATCH
#undef GFX_CLIENT_ROUTE_REC_NOW
#undef GFX_CLIENT_ROUTE_REC_WAIT
#undef GFX_CLIENT_ROUTE_RT
#undef GFX_CLIENT_ROUTE_RT_BATCH
#undef GFX_CLIENT_ROUTE_RT_NOW
#undef GFX_CLIENT_REAL_ARG
#undef GFX_CLIENT_ROUTE
#undef GFX_CLIENT_OVERRIDE_OWN
#undef GFX_CLIENT_OVERRIDE_GEN

// ---- Whole-state operations ----

void GfxDeviceClient::InvalidateState()
{
    // The mirrored cull, backface and fog values are forgotten as the real
    // device forgets its own.
    GfxDevice::InvalidateState();
    RouteInvalidateState();
}

void GfxDeviceClient::BeforePluginRender() {}

void GfxDeviceClient::AfterPluginRender() {}

// The mirror and the real device both need the new limit, so the value is stored before it is
// routed.
void GfxDeviceClient::SetMaxBufferedFrames(int bufferSize)
{
    m_MaxBufferedFrames = bufferSize;
    RouteSetMaxBufferedFrames(bufferSize);
}

// Repeating the current value costs nothing: the early return keeps redundant commands out of the
// stream. The base call updates the flag that SetProjectionMatrix passes on when it works out the
// device matrix.
void GfxDeviceClient::SetInvertProjectionMatrix(bool enable)
{
    if (enable == m_InvertProjectionMatrix)
        return;
    GfxDevice::SetInvertProjectionMatrix(enable);
    RouteSetInvertProjectionMatrix(enable);
}

// ---- State objects ----

template <class Description, class Real>
const Real* GfxDeviceClient::FindOrCreateState(StateMap<Description, Real>& map, const Description& description, GfxCommand command,
                                               const Real* (*create)(GfxDevice&, const Description&))
{
    auto found = map.find(description);
    if (found != map.end())
        return reinterpret_cast<const Real*>(&found->second);
    // The entry's address goes into the command and out to callers, so entries must not move or be
    // erased while the device can still be used. The description is stored before the command is
    // written, because the reader gets nothing but the address.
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

// This and the next three methods differ just in map, command and wrapper. The const_cast merely
// fits the interface; callers have no reason to write through the pointer.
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

// Kept in the device and in the current display-list context; no command is written for it.
void GfxDeviceClient::SetStencilRefWhenStencilWasSkipped(int stencilRef)
{
    m_StencilRefWhenStencilWasSkipped = stencilRef;
    m_CurrentContext->stencilRefWhenSkipped = stencilRef;
}

// ---- Simple values ----

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    RouteSetSRGBWrite(enable);
}

void GfxDeviceClient::SetUserBackfaceMode(bool enable)
{
    m_UserBackfaceMode = enable;
    RouteSetUserBackfaceMode(enable);
}

void GfxDeviceClient::SetWireframe(bool wire)
{
    m_Wireframe = wire;
    RouteSetWireframe(wire);
}

// Answers from the mirror, so the result is the value last set here, even if the render thread has
// not reached that command yet. The other getters of mirrored state work the same way.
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
    RouteSetForceCullMode(mode);
}

// ---- Transforms ----

void GfxDeviceClient::UpdateWorldView()
{
    // Bit 0: the world matrix changed, bit 1: the view matrix did.
    m_TransformDirty |= 1;
}

void GfxDeviceClient::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_WorldMatrix = matrix;
    UpdateWorldView();
    RouteSetWorldMatrix(matrix);
}

// Setting the view also resets the world matrix to identity, so the world matrix has to be set
// after the view, not before. Both dirty bits are raised since both factors changed.
void GfxDeviceClient::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_ViewMatrix = matrix;
    m_WorldMatrix.SetIdentity();
    m_TransformDirty |= 3;
    RouteSetViewMatrix(matrix);
}

// Keeps the matrix as given and a second one converted for the device's conventions. The
// conversion runs on the real device object from this thread even while commands are queued; the
// flags it needs are passed in as arguments from the client's mirrors.
void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_DeviceProjectionMatrix = matrix;
    m_RealDevice->CalculateDeviceProjectionMatrix(m_DeviceProjectionMatrix, m_UsesOpenGLTextureCoords, m_InvertProjectionMatrix);
    RouteSetProjectionMatrix(matrix);
}

// Recomputes the cached product when either factor changed and clears both bits. For example,
// SetViewMatrix leaves 3 in the low bits, the first call here multiplies and leaves 0, and a
// second call returns the cached matrix. The reference stays valid but its content changes with
// later calls.
const Matrix4x4f& GfxDeviceClient::GetWorldViewMatrix() const
{
    if ((m_TransformDirty & 3) != 0)
    {
        m_WorldViewMatrix = m_ViewMatrix * m_WorldMatrix;
        m_TransformDirty &= ~3u;
    }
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
    RouteSetLODFade(value);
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

// Mirrors the fog values and sends them. While a display list is recorded, the place of the values
// inside the recording is noted in the context as well.
void GfxDeviceClient::EnableFFFog(const GfxFogParams& fog)
{
    m_FogParams = fog;
    if (m_Serialize)
    {
        WriteCommand(kGfxCmd_EnableFFFog);
        // Taken after the command id and before the values, so the offset points at the parameters
        // and not at the command. A later EnableFFFog in the same recording overwrites it, so the
        // last one counts.
        if (m_IsRecording)
            m_CurrentContext->fogOffset = static_cast<int>(m_CommandQueue->GetCurrentSize());
        WriteValue<GfxFogParams>(fog, 4);
    }
    else
        m_RealDevice->EnableFFFog(fog);
}

// Mode 0 marks the mirrored fog as off while the other parameters stay as they were. In a
// recording the special offset replaces one noted by an earlier EnableFFFog, so that the context
// reflects the last fog call.
void GfxDeviceClient::DisableFFFog()
{
    m_FogParams.mode = 0;
    if (m_IsRecording)
        m_CurrentContext->fogOffset = DisplayListContext::kFogDisabled;
    RouteDisableFFFog();
}

// Accepts the light indices 0 to 7; others are ignored without an error, and neither the mirrored
// light parameters nor the stream change.
void GfxDeviceClient::SetLight(int light, const GfxVertexLight& data)
{
    if (light < 0 || light > 7)
        return;
    SetupVertexLightParams(light, data);
    RouteSetLight(light, data);
}

// ---- Viewport and scissor ----

void GfxDeviceClient::SetViewport(const RectT<int>& rect)
{
    m_Viewport = rect;
    RouteSetViewport(rect);
}

RectT<int> GfxDeviceClient::GetViewport() const
{
    return m_Viewport;
}

// Setting a rectangle also enables the scissor. DisableScissor clears just the flag, so
// GetScissorRect goes on returning the last rectangle.
void GfxDeviceClient::SetScissorRect(const RectT<int>& rect)
{
    m_ScissorRect = rect;
    m_ScissorEnabled = 1;
    RouteSetScissorRect(rect);
}

void GfxDeviceClient::DisableScissor()
{
    m_ScissorEnabled = 0;
    RouteDisableScissor();
}

// The state is compared with 1 instead of being tested for non-zero, so a value other than 0 or 1
// counts as not enabled.
bool GfxDeviceClient::IsScissorEnabled() const
{
    return m_ScissorEnabled == 1;
}

RectT<int> GfxDeviceClient::GetScissorRect() const
{
    return m_ScissorRect;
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

// Works like CreateIndexBuffer, with a vertex record and its own registration call.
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

// Writes the shared form of both buffer updates. The order and widths of the values are a contract
// with the reader. The last value says whether a data block follows, so an update without data,
// which just sets the size, can be told from one that carries some. Bit 0 of the flags sends the
// data by address, and the caller must then keep it alive.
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

// Label and size are noted on the client record before the update is sent. BeginWriteIndices needs
// the size to stage a whole buffer without asking the render thread.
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

// Sends the staged bytes of a finished write. An empty write produces no command. The data is
// copied and not passed by address, because both callers free the staging memory as soon as this
// returns.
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

// Returns memory the caller may fill until EndWriteIndices. Without sending it is the real
// buffer's memory; otherwise it is a temporary block, because the real buffer belongs to the
// render thread. The block is not preloaded with the buffer's contents, so the caller must write
// every byte it later reports as written.
void* GfxDeviceClient::BeginWriteIndices(IndexBuffer* buffer, size_t offset, size_t size)
{
    ThreadedIndexBuffer* client = static_cast<ThreadedIndexBuffer*>(buffer);
    if (!m_Serialize)
        return m_RealDevice->BeginWriteIndices(client->internalBuffer, offset, size);
    // Offset 0 with size 0 stands for the whole buffer: after an update to 4096 bytes, such a call
    // stages 4096 bytes.
    if (offset == 0 && size == 0)
        size = client->GetBufferSize();
    // At least one byte is requested, so an empty buffer still gets a pointer. A non-null
    // stagingData is what marks a write as open.
    client->stagingData = ORVIK_MALLOC_ALIGNED(kMemGfxThread, size > 0 ? size : 1, 32);
    client->stagingOffset = offset;
    client->stagingSize = size;
    return client->stagingData;
}

// Closes a write begun with BeginWriteIndices. Just the reported bytes are sent, starting at the
// staged offset: after a begin at offset 64 for 256 bytes, with 100 written, the command carries
// offset 64 and size 100. Clearing the staging fields makes the record ready for the next begin.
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

// The vertex counterpart of BeginWriteIndices, with the same rules for the whole-buffer request
// and the staging block.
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

// Null is accepted and ignored. The buffer is taken out of the base's bookkeeping first, on this
// thread, in both paths.
void GfxDeviceClient::DeleteIndexBuffer(IndexBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    ThreadedIndexBuffer* client = static_cast<ThreadedIndexBuffer*>(buffer);
    OnDeleteIndexBuffer(client);
    // The record is not freed here, because this command and earlier ones still in the stream
    // refer to it. Ownership passes to the reader with the command, and the caller must not use
    // the pointer again.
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

// Returns the cached client declaration for a channel layout, creating it on first use. The
// reference to the map's slot lets the new record be stored in place. Callers do not own the
// result.
VertexDeclaration* GfxDeviceClient::GetVertexDeclaration(const VertexChannelsInfo& declKey)
{
    ThreadedVertexDeclaration*& decl = m_VertexDeclCache[declKey];
    if (decl == nullptr)
        decl = ORVIK_NEW(ThreadedVertexDeclaration, kMemGfxThread)();
    if (decl->created)
        return decl;
    if (m_HasRenderThread && m_Serialize)
    {
        WriteCommand(kGfxCmd_GetVertexDeclaration);
        WriteValue<void*>(decl);
        WriteValue<VertexChannelsInfo>(declKey, 4);
        SubmitCommands();
    }
    else
        decl->internalDecl = m_RealDevice->GetVertexDeclaration(declKey);
    // Set as soon as the creation has been requested, not when the render thread has done it. A
    // second call for the same layout thus returns at once and writes no second command; later
    // draws are read after the creation, so the real declaration exists by then.
    decl->created = true;
    return decl;
}

// Sends a draw as one command: the id, a fixed record, the vertex streams and the ranges. Small
// draws go through a single reservation in the ring, others through the general writers. Both ways
// must produce the same layout, since the reader sees one command id and cannot tell them apart.
void GfxDeviceClient::DrawBuffers(IndexBuffer* indexBuf, const VertexStreamSource* vertexStreams, int vertexStreamCount,
                                  const DrawBuffersRange* drawRanges, int drawRangeCount, VertexDeclaration* vertexDecl,
                                  const ChannelAssigns& channels)
{
    ThreadedIndexBuffer* indices = static_cast<ThreadedIndexBuffer*>(indexBuf);
    ThreadedVertexDeclaration* decl = static_cast<ThreadedVertexDeclaration*>(vertexDecl);
    if (m_HasRenderThread && m_Serialize)
    {
        // Counts below zero reserve and copy nothing.
        const uint32_t streamCount = vertexStreamCount > 0 ? static_cast<uint32_t>(vertexStreamCount) : 0;
        const uint32_t rangeCount = drawRangeCount > 0 ? static_cast<uint32_t>(drawRangeCount) : 0;
        // One reservation for the whole command when it fits as it is: the
        // id, the record (8-aligned), the streams, the ranges.
        const uint64_t maxBytes = 4 + 4 + sizeof(gfxcmd::DrawBuffers) + uint64_t(sizeof(VertexStreamSource)) * streamCount +
                                  uint64_t(sizeof(DrawBuffersRange)) * rangeCount;
        uint32_t position;
        uint8_t* buffer = nullptr;
        // The short way is tried while little is waiting to be submitted and the command itself
        // stays under the threshold. TryReserveContiguous may still return null, for which the
        // general way below is the fallback; position has a meaning just after a success.
        if (m_UnsubmittedBytes <= m_SubmitThreshold && maxBytes < m_SubmitThreshold)
            buffer = m_CommandQueue->TryReserveContiguous(static_cast<uint32_t>(maxBytes), position);
        if (buffer != nullptr)
        {
            gfxstream::ContiguousWriter out{buffer, position};
            out.Put<uint32_t>(kGfxCmd_DrawBuffers);
            // The record's fields stored where they go, without a copy made
            // first.
            uint8_t* record = out.Reserve(sizeof(gfxcmd::DrawBuffers), 8);
            // The record's spare field is written too, so that no leftover bytes of the ring end
            // up in the command.
            const uint32_t unused = 0;
            std::memcpy(record + offsetof(gfxcmd::DrawBuffers, indexBuffer), &indices, sizeof(indices));
            std::memcpy(record + offsetof(gfxcmd::DrawBuffers, streamCount), &vertexStreamCount, sizeof(int));
            std::memcpy(record + offsetof(gfxcmd::DrawBuffers, rangeCount), &drawRangeCount, sizeof(int));
            std::memcpy(record + offsetof(gfxcmd::DrawBuffers, declaration), &decl, sizeof(decl));
            std::memcpy(record + offsetof(gfxcmd::DrawBuffers, channels), &channels, sizeof(ChannelAssigns));
            std::memcpy(record + offsetof(gfxcmd::DrawBuffers, unused), &unused, sizeof(unused));
            for (uint32_t i = 0; i < streamCount; ++i)
                out.Put<VertexStreamSource>(vertexStreams[i]);
            // A single range, stored as one typed value, has to land exactly where PutBytes would
            // place it; the alignment of 4 is spelled out for that reason.
            if (rangeCount == 1)
                out.Put<DrawBuffersRange>(*drawRanges, 4);
            else if (rangeCount > 0)
                out.PutBytes(drawRanges, static_cast<uint32_t>(sizeof(DrawBuffersRange)) * rangeCount);
            // Counts the bytes really used, from the start of the reservation to the writer's end.
            // The commit uses the same end, so unused space at the tail of the reservation is
            // given back.
            m_UnsubmittedBytes += out.position - position;
            m_CommandQueue->CommitWrite(out.position);
        }
        else
        {
            gfxcmd::DrawBuffers record;
            record.indexBuffer = indices;
            record.streamCount = vertexStreamCount;
            record.rangeCount = drawRangeCount;
            record.declaration = decl;
            record.channels = channels;
            record.unused = 0;
            WriteCommand(kGfxCmd_DrawBuffers);
            WriteValue(record, 8);
            for (uint32_t i = 0; i < streamCount; ++i)
                WriteValue<VertexStreamSource>(vertexStreams[i]);
            if (rangeCount > 0)
                WriteBytes(drawRanges, uint64_t(sizeof(DrawBuffersRange)) * rangeCount);
        }
        SubmitBatched();
        return;
    }
    DrawBuffersDirect(indices, vertexStreams, vertexStreamCount, drawRanges, drawRangeCount, decl, channels);
}

// Draws on the real device from this thread, after replacing the client records of index buffer,
// streams and declaration by the real objects. Missing ones become null. The ranges and channels
// hold nothing that needs translating and go through as they are.
void GfxDeviceClient::DrawBuffersDirect(ThreadedIndexBuffer* indices, const VertexStreamSource* vertexStreams, int vertexStreamCount,
                                        const DrawBuffersRange* drawRanges, int drawRangeCount, ThreadedVertexDeclaration* decl,
                                        const ChannelAssigns& channels)
{
    const int kMaxStreams = 8;
    VertexStreamSource streams[kMaxStreams];
    // The translated streams live in a fixed array of eight. With ten streams the error is logged
    // and the draw goes on with the first eight.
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

// This and the two default-format queries below go to the real device directly in either mode,
// with no command and no wait.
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
    return m_HasRenderThread ? static_cast<GfxPresentMode>(1) : m_RealDevice->GetPresentMode();
}

// When sending, a present still pending is waited for before the new frame starts, which keeps the
// calling thread from running ahead of the render thread without limit.
void GfxDeviceClient::BeginFrame()
{
    m_InsideFrame = true;
    if (m_Serialize)
        WaitForPendingPresent();
    RouteBeginFrame();
    // GetCurrentGPU answers with the value taken here, so it stays the same for the rest of the
    // frame.
    m_CurrentGPU = m_RealDevice->GetCurrentGPU();
}

// Without an open frame nothing happens, so a second call in a row is harmless. HandleInvalidState
// relies on this when it leaves the frame closed after a failed recovery.
void GfxDeviceClient::EndFrame()
{
    if (!m_InsideFrame)
        return;
    m_InsideFrame = false;
    RouteEndFrame();
}

void GfxDeviceClient::PresentFrame()
{
    PresentFrame(nullptr);
}

// Writes the present and submits it at once, without waiting; the wait comes in
// WaitForPendingPresent at the next frame's start. The optional channels follow the fixed values,
// and 0x100 in the flags tells the reader that they do.
void GfxDeviceClient::PresentFrame(const ChannelAssigns* channels)
{
    if (!m_Serialize)
    {
        m_RealDevice->PresentFrame();
        return;
    }
    // Read before the flag is set. Bit 0 goes just with the first present since the last wait: two
    // presents in a row with no channels carry 1 and 0, which matches the single wait that
    // follows.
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

// Before a real device exists there is nothing that could be invalid, so the answer is true.
bool GfxDeviceClient::IsValidState()
{
    return m_RealDevice == nullptr || m_RealDevice->IsValidState();
}

// Recovers a lost device. An open frame is ended first and begun again after a success, so the
// caller finds itself inside a frame as before. After a failure the frame stays closed.
bool GfxDeviceClient::HandleInvalidState()
{
    if (IsValidState())
        return true;
    const bool insideFrame = m_InsideFrame;
    if (insideFrame)
        EndFrame();
    bool recovered;
    {
        // The recovery runs on the real device from this thread and so needs the scope. The inner
        // block ends it before BeginFrame, which may have to send commands to the render thread
        // again.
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

// Writes a fence command and returns its number, which counts the fence commands written so far.
// Without a render thread calls are finished when they return, so no fence is needed and 0 is
// returned.
uint32_t GfxDeviceClient::InsertCPUFence()
{
    if (!m_HasRenderThread)
        return 0;
    WriteCommand(kGfxCmd_InsertCPUFence);
    SubmitCommands();
    return ++m_CurrentCPUFence;
}

// The number the next InsertCPUFence will return: with the counter at 7 this gives 8, and so does
// the insert that follows. It lets a caller note a fence before it is written.
uint32_t GfxDeviceClient::GetNextCPUFence()
{
    return m_HasRenderThread ? m_CurrentCPUFence + 1 : 0;
}

void GfxDeviceClient::WaitOnCPUFence(uint32_t fence)
{
    if (!m_HasRenderThread)
        return;
    // The signed difference keeps the comparison right when the counter wraps. With the counter at
    // 5, fence 6 gives 1 and is refused, since its command was not written and the wait could not
    // end. With the counter at 2 after a wrap, fence 0xFFFFFFFF gives -3 and is accepted.
    if (static_cast<int32_t>(fence - m_CurrentCPUFence) > 0)
    {
        ErrorString("CPU fence is invalid or very old!");
        return;
    }
    m_DeviceWorker->WaitOnCPUFence(fence);
}

// Moves the real device from the render thread to this one, until the matching release. Calls nest
// and just the outermost one does the work. Afterwards m_Serialize is false, so device calls go
// directly to the real device.
void GfxDeviceClient::AcquireThreadOwnership()
{
    if (!m_HasRenderThread)
        return;
    if (m_ThreadOwnershipCount++ > 0)
        return;
    // Through the live ring, also while a display list is recorded.
    gfxstream::Write<uint32_t>(m_LiveStream, kGfxCmd_AcquireThreadOwnership);
    m_LiveStream.WriteSubmitData();
    // The render thread must have let go before this thread takes the device, hence the wait
    // before AcquireThreadOwnership. Commands already in the ring were written earlier and are
    // finished by then too.
    WaitForSignal();
    m_RealDevice->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwnership();
    m_Serialize = false;
}

void GfxDeviceClient::ReleaseThreadOwnership()
{
    if (!m_HasRenderThread)
        return;
    // The old count decides: at 2 an outer owner remains, so the count drops to 1 and nothing else
    // happens; at 1 this is the last release and the device goes back.
    if (m_ThreadOwnershipCount-- >= 2)
        return;
    // The reverse order of the acquisition: this thread gives the device up first, then the
    // command asks the render thread to take it. The wait makes sure it has done so before further
    // calls are made.
    m_RealDevice->ReleaseThreadOwnership();
    m_Serialize = true;
    gfxstream::Write<uint32_t>(m_LiveStream, kGfxCmd_ReleaseThreadOwnership);
    m_LiveStream.WriteSubmitData();
    WaitForSignal();
}

// ---- Read-back, statistics, markers and the rest ----

bool GfxDeviceClient::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    if (!m_Serialize)
        return m_RealDevice->CaptureScreenshot(left, bottom, width, height, rgba32);
    bool result = false;
    WriteCommand(kGfxCmd_CaptureScreenshot);
    // The alignment of 8 puts the four ints on 16 bytes that end on an 8-byte boundary, as the two
    // pointers after them need.
    WriteValue<int>(left, 8);
    WriteValue<int>(bottom);
    WriteValue<int>(width);
    WriteValue<int>(height);
    WriteValue<uint8_t*>(rgba32);
    // The address of a local variable goes to the render thread, as does the caller's pixel
    // memory. Leaving before the signal would let it write into a dead stack frame, so the submit
    // and the wait must stay.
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
    RouteSetGlobalDepthBias(bias, slopeBias);
}

int GfxDeviceClient::GetMultiGPUCount() const
{
    return m_RealDevice->GetMultiGPUCount();
}

int GfxDeviceClient::GetCurrentGPU() const
{
    return m_CurrentGPU;
}

// The pointer comes from the real device and not from the client. The scope covers the call,
// because the return value is computed before the scope's destructor runs.
void* GfxDeviceClient::GetNativeGfxDevice()
{
    RealDeviceScope scope(*this, false);
    return m_RealDevice->GetNativeGfxDevice();
}

// ---- Programs and shader values ----

GpuProgram* GfxDeviceClient::CreateGpuProgram(const char* source, CreateGpuProgramOutput& output)
{
    if (!(m_HasRenderThread && m_Serialize))
        return m_RealDevice->CreateGpuProgram(source, output);
    // Always into the live ring, so that a program compiled while a display
    // list is recorded reaches the render thread at once.
    GpuProgram* result = nullptr;
    // The record holds addresses only: the source text, the caller's output and the local result.
    // None of it is copied, which works because all three outlive the wait below.
    gfxcmd::CreateGpuProgram record{source, &output, &result};
    gfxstream::Write<uint32_t>(m_LiveStream, kGfxCmd_CreateGpuProgram);
    gfxstream::Write(m_LiveStream, record, 8);
    m_LiveStream.WriteSubmitData();
    m_UnsubmittedBytes = 0;
    WaitForSignal();
    // Makes what the render thread stored in result and output visible here before they are read.
    std::atomic_thread_fence(std::memory_order_acquire);
    return result;
}

// Binds one program per shader stage. The first loop compiles what is missing, makes the
// parameters ready and collects sizes; then the values are worked out on this thread from the
// property sheet and pass context. They go either into a temporary block for the real device or
// into the command stream behind the record.
void GfxDeviceClient::SetShadersMainThread(Kromel::SubProgram* programs[kShaderTypeCount], const Kromel::PropertySheet* props,
                                           Kromel::ShaderPassContext& passContext)
{
    gfxcmd::SetShaders record{};
    GpuProgramParameters* params[kShaderTypeCount] = {};
    int total = 0;
    for (int i = 0; i < kShaderTypeCount; ++i)
    {
        Kromel::SubProgram* program = programs[i];
        // Cleared first, so a stage without a program ends up inactive. Its program, parameters
        // and size stay at the zeros the record was initialised with.
        m_ActiveShaders[i] = false;
        if (program == nullptr)
            continue;
        program->EnsureCompiled();
        params[i] = &program->GetParams();
        // Parameters must be ready before their size is asked for, as that size decides how much
        // space is set aside for the values.
        if (params[i]->GetStatus() != GpuProgramParameters::kStatusReady)
            params[i]->MakeReady();
        record.programs[i] = program->GetGpuProgram();
        record.params[i] = params[i];
        record.sizes[i] = params[i]->GetValuesSize();
        // Rounds each size up to a multiple of 4: sizes of 20, 0 and 10 count as 20, 0 and 12, 32
        // bytes together. The direct path then places the third stage's block at offset 20, and
        // the second stage's pointer stays null.
        total += (record.sizes[i] + 3) & ~3;
        m_ActiveShaders[i] = record.programs[i] != nullptr;
    }
    // Block starts have to advance by the same rounding as in the total, or the last block would
    // run past the temporary array. With no values at all one byte is still allocated.
    if (!m_Serialize)
    {
        dynamic_array<uint8_t> values(kMemTempAlloc);
        values.resize_uninitialized(total > 0 ? total : 1);
        const uint8_t* blocks[kShaderTypeCount] = {};
        uint8_t* at = values.data();
        for (int i = 0; i < kShaderTypeCount; ++i)
        {
            if (record.sizes[i] <= 0)
                continue;
            blocks[i] = at;
            params[i]->PrepareValues(props, passContext, at, at, nullptr, nullptr);
            at += (record.sizes[i] + 3) & ~3;
        }
        m_RealDevice->SetShadersThreadable(record.programs, record.params, blocks);
        return;
    }
    WriteCommand(kGfxCmd_SetShadersMainThread);
    WriteValue(record, 8);
    // While a display list is recorded, values from the global properties are
    // noted as patches (offsets from the recording's start), so that each
    // call of the list sends the values of that moment.
    DisplayListContext* recording = m_IsRecording ? m_CurrentContext : nullptr;
    for (int i = 0; i < kShaderTypeCount; ++i)
    {
        if (record.sizes[i] <= 0)
            continue;
        // Values are prepared right in the stream, which saves a copy. Stages without values write
        // no block, and the reader knows that from the sizes in the record.
        uint8_t* block = static_cast<uint8_t*>(m_CommandQueue->GetWriteDataPointer(record.sizes[i], 4));
        m_UnsubmittedBytes += record.sizes[i] + 4;
        // Read after the write pointer: a recording's stream may have grown.
        const uint8_t* streamStart = m_CommandQueue->GetBuffer();
        params[i]->PrepareValues(props, passContext, block, recording != nullptr ? streamStart : block,
                                 recording != nullptr ? &recording->patchInfo : nullptr,
                                 recording != nullptr ? &recording->recordFailed : nullptr);
    }
    // Notes in the context which stages the recording leaves active, as the device's own flags
    // describe the present moment and not a later call of the list.
    if (recording != nullptr)
    {
        recording->shadersSet = true;
        for (int i = 0; i < kShaderTypeCount; ++i)
            recording->shaderStageActive[i] = m_ActiveShaders[i];
    }
}

bool GfxDeviceClient::IsShaderActive(ShaderType type) const
{
    return type >= 0 && type < kShaderTypeCount && m_ActiveShaders[type];
}

// A recording in progress is given up first: a list that holds this call would repeat the
// destruction each time it is run.
void GfxDeviceClient::DestroySubProgram(Kromel::SubProgram* subprogram)
{
    FailRecording();
    RouteDestroySubProgram(subprogram);
}

// Sends both counts ahead of the two arrays. An empty array writes nothing at all, so the reader
// must go by the counts and not expect a block for it.
void GfxDeviceClient::SetMaterialProperties(const MaterialPropertyBlock& block)
{
    if (!m_Serialize)
        return m_RealDevice->SetMaterialProperties(block);
    const int propertyCount = static_cast<int>(block.GetPropertiesEnd() - block.GetPropertiesBegin());
    const int floatCount = static_cast<int>(block.GetValueCount());
    WriteCommand(kGfxCmd_SetMaterialProperties);
    WriteValue<int>(propertyCount);
    WriteValue<int>(floatCount);
    WriteBytes(block.GetPropertiesBegin(), propertyCount * sizeof(MaterialPropertyBlock::Property));
    WriteBytes(block.GetValuesBegin(), floatCount * sizeof(float));
}

// ---- Texture combiners ----

// The client object keeps its own copy of a pass's bindings.
static_assert(std::is_trivially_copyable_v<Kromel::TextureBinding>);

// Makes a client record for a pass's texture stages. A count below zero or above the number of
// texture units returns an empty handle. When sending, the command names just the record, the
// count and the flags, and stays in the stream until a later submit.
TextureCombinersHandle GfxDeviceClient::CreateTextureCombiners(int count, const Kromel::TextureBinding* texEnvs,
                                                               const Kromel::PropertySheet* props, bool hasVertexColorOrLighting,
                                                               bool usesAddSpecular)
{
    FailRecording();
    if (count < 0 || count > gGraphicsCaps.maxTexUnits)
        return TextureCombinersHandle();
    ClientDeviceTextureCombiners* combiners = ORVIK_NEW(ClientDeviceTextureCombiners, kMemGfxThread)();
    if (count > 0)
    {
        const size_t size = static_cast<size_t>(count) * sizeof(Kromel::TextureBinding);
        // The caller's array need not outlive this call, yet SetTextureCombiners has to evaluate
        // the bindings each time the pass is used, so they are copied. The plain memory copy is
        // allowed because the type is trivially copyable.
        combiners->bindings = static_cast<Kromel::TextureBinding*>(ORVIK_MALLOC_ALIGNED(kMemGfxThread, size, 16));
        std::memcpy(combiners->bindings, texEnvs, size);
    }
    combiners->count = count;
    // Remembered so that the destructor can delete combiners nobody released.
    m_TextureCombiners.insert(combiners);
    if (m_Serialize)
    {
        WriteCommand(kGfxCmd_CreateTextureCombiners);
        WriteValue<void*>(combiners);
        WriteValue<int>(count);
        WriteValue<uint32_t>((hasVertexColorOrLighting ? 1u : 0u) | (usesAddSpecular ? 0x100u : 0u));
    }
    else
        combiners->internalHandle = m_RealDevice->CreateTextureCombiners(count, texEnvs, props, hasVertexColorOrLighting, usesAddSpecular);
    return TextureCombinersHandle(combiners);
}

// Resets the caller's handle and forgets the record before anything is deleted, so neither leads
// to it afterwards. When sending, the record is left to the reader, since commands in the stream
// still refer to it.
void GfxDeviceClient::DeleteTextureCombiners(TextureCombinersHandle& textureCombiners)
{
    ClientDeviceTextureCombiners* combiners = static_cast<ClientDeviceTextureCombiners*>(textureCombiners.object);
    if (combiners == nullptr)
        return;
    textureCombiners.Reset();
    m_TextureCombiners.erase(combiners);
    if (m_Serialize)
    {
        WriteCommand(kGfxCmd_DeleteTextureCombiners);
        WriteValue<void*>(combiners);
        return;
    }
    if (combiners->internalHandle.IsValid())
        m_RealDevice->DeleteTextureCombiners(combiners->internalHandle);
    ORVIK_DELETE(combiners, kMemGfxThread);
}

// Applies a pass's texture stages. An empty handle is ignored, which covers the case where
// CreateTextureCombiners refused the count.
void GfxDeviceClient::SetTextureCombiners(TextureCombinersHandle textureCombiners, const Kromel::PropertySheet* props,
                                          Kromel::ShaderPassContext& passContext)
{
    ClientDeviceTextureCombiners* combiners = static_cast<ClientDeviceTextureCombiners*>(textureCombiners.object);
    if (combiners == nullptr)
        return;
    if (!m_Serialize)
        return m_RealDevice->SetTextureCombiners(combiners->internalHandle, props, passContext);
    // The stages' textures, scales and offsets and constant colours are
    // resolved here, on the main thread, and travel as prepared entries.
    const uint32_t n = static_cast<uint32_t>(combiners->count);
    WriteCommand(kGfxCmd_SetTextureCombiners);
    WriteValue<void*>(combiners);
    if (n > 0)
    {
        // Three arrays share the block, 16 bytes per entry in each: for two stages the texture
        // entries start at 0, the scales and offsets at 32 and the colours at 64, 96 bytes in all.
        // The alignment of 16 holds for the later arrays too, as their offsets are multiples of
        // 16.
        uint8_t* block = static_cast<uint8_t*>(m_CommandQueue->GetWriteDataPointer(n * 48, 16));
        // Zeroed first, so that a stage for which nothing is prepared sends zeros and not leftover
        // stream bytes.
        std::memset(block, 0, n * 48);
        if (combiners->bindings != nullptr)
            Kromel::PrepareTextureCombinerValues(combiners->bindings, combiners->count, props, passContext,
                                                 reinterpret_cast<TexEnvData*>(block), reinterpret_cast<Vector4f*>(block + n * 16),
                                                 reinterpret_cast<ColorRGBAf*>(block + n * 32));
        m_UnsubmittedBytes += n * 48 + 16;
    }
    SubmitBatched();
}

// ---- Textures ----

void GfxDeviceClient::SetTextureParams(TextureID texture, TextureDimension texDim, TextureFilterMode filter, TextureWrapMode wrap,
                                       int anisoLevel, bool hasMipMap, TextureColorSpace colorSpace)
{
    if (!(m_HasRenderThread || m_Serialize))
        return m_RealDevice->SetTextureParams(texture, texDim, filter, wrap, anisoLevel, hasMipMap, colorSpace);
    if (!m_Serialize)
    {
        RealDeviceScope scope(*this);
        return m_RealDevice->SetTextureParams(texture, texDim, filter, wrap, anisoLevel, hasMipMap, colorSpace);
    }
    WriteSetTextureParams(texture, texDim, filter, wrap, anisoLevel, hasMipMap, colorSpace);
}

// The pattern of the texture uploads: give up a recording, call the real device directly or write
// a record, then the pixels, and submit at once. Bit 0 of the upload flags passes the pixels by
// address, and the caller must then keep them until the render thread has read them.
void GfxDeviceClient::UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* srcData, int srcSize, int width,
                                      int height, TextureFormat format, int mipCount, uint32_t uploadFlags, TextureUsageMode usageMode,
                                      TextureColorSpace colorSpace)
{
    FailRecording();
    if (!m_Serialize)
        return m_RealDevice->UploadTexture2D(texture, dimension, srcData, srcSize, width, height, format, mipCount, uploadFlags, usageMode,
                                             colorSpace);
    // A null pointer or a negative size becomes size 0, so the record and the block agree. The
    // record's last field says whether a block follows; a non-null pointer with size 0 still
    // writes an empty one, and the reader has to consume it.
    srcSize = srcData != nullptr && srcSize > 0 ? srcSize : 0;
    gfxcmd::UploadTexture2D record{
        texture, dimension, srcSize, width, height, format, mipCount, uploadFlags, usageMode, colorSpace, srcData != nullptr ? 1u : 0u};
    WriteCommand(kGfxCmd_UploadTexture2D);
    WriteValue(record, 8);
    if (srcData != nullptr)
        WriteBufferData(srcData, srcSize, (uploadFlags & 1) != 0);
    SubmitCommands();
}

// Has no upload flags, so the pixels are copied or streamed and the caller may reuse its memory
// right after the call.
void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const uint8_t* srcData, int srcSize, int mipLevel, int x, int y, int width,
                                             int height, TextureFormat format, TextureColorSpace colorSpace)
{
    FailRecording();
    if (!m_Serialize)
        return m_RealDevice->UploadTextureSubData2D(texture, srcData, srcSize, mipLevel, x, y, width, height, format, colorSpace);
    srcSize = srcData != nullptr && srcSize > 0 ? srcSize : 0;
    gfxcmd::UploadTextureSubData2D record{texture, srcSize, mipLevel, x,          y,
                                          width,   height,  format,   colorSpace, srcData != nullptr ? 1u : 0u};
    WriteCommand(kGfxCmd_UploadTextureSubData2D);
    WriteValue(record, 8);
    if (srcData != nullptr)
        WriteBufferData(srcData, srcSize, false);
    SubmitCommands();
}

void GfxDeviceClient::UploadTextureCube(TextureID texture, const uint8_t* srcData, int srcSize, int faceDataSize, int size,
                                        TextureFormat format, int mipCount, uint32_t uploadFlags, TextureColorSpace colorSpace)
{
    FailRecording();
    if (!m_Serialize)
        return m_RealDevice->UploadTextureCube(texture, srcData, srcSize, faceDataSize, size, format, mipCount, uploadFlags, colorSpace);
    srcSize = srcData != nullptr && srcSize > 0 ? srcSize : 0;
    gfxcmd::UploadTextureCube record{
        texture, srcSize, faceDataSize, size, format, mipCount, uploadFlags, colorSpace, srcData != nullptr ? 1u : 0u};
    WriteCommand(kGfxCmd_UploadTextureCube);
    WriteValue(record, 8);
    if (srcData != nullptr)
        WriteBufferData(srcData, srcSize, (uploadFlags & 1) != 0);
    SubmitCommands();
}

void GfxDeviceClient::UploadTexture3D(TextureID texture, const uint8_t* srcData, int srcSize, int width, int height, int depth,
                                      TextureFormat format, int mipCount, uint32_t uploadFlags)
{
    FailRecording();
    if (!m_Serialize)
        return m_RealDevice->UploadTexture3D(texture, srcData, srcSize, width, height, depth, format, mipCount, uploadFlags);
    srcSize = srcData != nullptr && srcSize > 0 ? srcSize : 0;
    gfxcmd::UploadTexture3D record{texture, srcSize, width, height, depth, format, mipCount, uploadFlags, srcData != nullptr ? 1u : 0u};
    WriteCommand(kGfxCmd_UploadTexture3D);
    WriteValue(record, 8);
    if (srcData != nullptr)
        WriteBufferData(srcData, srcSize, (uploadFlags & 1) != 0);
    SubmitCommands();
}

// The tile size is an answer from the render thread, so this creation has to wait, unlike the
// uploads.
void GfxDeviceClient::CreateSparseTexture(TextureID texture, int width, int height, TextureFormat format, int mipCount,
                                          TextureColorSpace colorSpace, int* tileWidth, int* tileHeight)
{
    FailRecording();
    if (!m_Serialize)
        return m_RealDevice->CreateSparseTexture(texture, width, height, format, mipCount, colorSpace, tileWidth, tileHeight);
    // The render thread writes to these locals and not to the caller's pointers, either of which
    // may be null. They start at 1, which is what the caller gets if nothing is stored.
    int tile[2] = {1, 1};
    gfxcmd::CreateSparseTexture record{texture, width, height, format, mipCount, colorSpace, &tile[0], &tile[1]};
    WriteCommand(kGfxCmd_CreateSparseTexture);
    WriteValue(record, 8);
    SubmitCommands();
    WaitForSignal();
    if (tileWidth != nullptr)
        *tileWidth = tile[0];
    if (tileHeight != nullptr)
        *tileHeight = tile[1];
}

void GfxDeviceClient::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* srcData, int srcSize,
                                              int srcPitch)
{
    FailRecording();
    if (!m_Serialize)
        return m_RealDevice->UploadSparseTextureTile(texture, tileX, tileY, mip, srcData, srcSize, srcPitch);
    // Null data and an empty or negative size are treated alike here: the record then carries size
    // 0 and a cleared flag, and no block follows.
    const bool hasData = srcData != nullptr && srcSize > 0;
    gfxcmd::UploadSparseTextureTile record{texture, tileX, tileY, mip, hasData ? srcSize : 0, srcPitch, hasData ? 1u : 0u};
    WriteCommand(kGfxCmd_UploadSparseTextureTile);
    WriteValue(record, 8);
    if (hasData)
    {
        WriteBufferData(srcData, srcSize, false);
        SubmitCommands();
    }
}

// ---- Geometry jobs, batching and statistics counters ----

void GfxDeviceClient::ScheduleGeometryJobsInternal(GeometryJobFunc* jobFunction, const GeometryJobInstruction* instructions, uint32_t count)
{
    if (!(m_HasRenderThread && m_Serialize))
    {
        // The instructions name this client's buffers; the real device maps its own.
        dynamic_array<GeometryJobInstruction> real(kMemTempAlloc);
        // The instructions are copied because the caller's array is const and the buffer pointers
        // have to be replaced. Instructions without a vertex buffer keep their null.
        real.assign(instructions, instructions + count);
        for (GeometryJobInstruction& instruction : real)
            if (instruction.vertexBuffer != nullptr)
                instruction.vertexBuffer = static_cast<ThreadedVertexBuffer*>(instruction.vertexBuffer)->internalBuffer;
        return m_RealDevice->ScheduleGeometryJobsInternal(jobFunction, real.data(), count);
    }
    // When sending, the instructions keep the client's buffer records: the real buffers may not
    // exist yet at this point, so the mapping is left to the reader. Their copy is aligned to 8
    // because they contain pointers.
    WriteCommand(kGfxCmd_ScheduleGeometryJobsInternal);
    WriteValue(gfxcmd::ScheduleGeometryJobs{reinterpret_cast<void*>(jobFunction), count}, 8);
    if (count > 0)
    {
        const uint32_t bytes = count * static_cast<uint32_t>(sizeof(GeometryJobInstruction));
        std::memcpy(m_CommandQueue->GetWriteDataPointer(bytes, 8), instructions, bytes);
    }
    SubmitCommands();
}

// Waits for or orders the end of one geometry job. The id is destroyed before the call goes out,
// so a second sync of the same fence finds nothing and returns.
void GfxDeviceClient::SyncGeometryJob(UniqueSmallID fence)
{
    if (!m_GeometryJobIDs.Exists(fence))
        return;
    m_GeometryJobIDs.DestroyID(fence);
    if (!(m_HasRenderThread && m_Serialize))
        return m_RealDevice->GetGeometryJobTasks().SyncGeometryJob(*m_RealDevice, fence.index & 0xFFFFFF);
    // Just the low 24 bits of the index identify the job to the other side: an index of 0x05000012
    // is sent as 0x12. The direct path masks in the same way.
    WriteCommand(kGfxCmd_SyncGeometryJob);
    WriteValue<uint32_t>(fence.index & 0xFFFFFF);
}

// Drops all outstanding fence ids at the end of the frame, so those not synced by then no longer
// exist for SyncGeometryJob.
void GfxDeviceClient::EndGeometryJobFrame()
{
    m_GeometryJobIDs.DestroyAllIndices();
    if (!(m_HasRenderThread && m_Serialize))
        return m_RealDevice->GetGeometryJobTasks().EndGeometryJobFrame(*m_RealDevice);
    WriteCommand(kGfxCmd_EndGeometryJobFrame);
    SubmitCommands();
}

// ---- Skinning ----

void* GfxDeviceClient::CreateGPUSkinPoseBuffer()
{
    ThreadedGPUSkinPoseBuffer* buffer = ORVIK_NEW(ThreadedGPUSkinPoseBuffer, kMemGfxThread)();
    if (m_HasRenderThread && m_Serialize)
    {
        WriteCommand(kGfxCmd_CreateGPUSkinPoseBuffer);
        WriteValue<void*>(buffer);
        SubmitCommands();
    }
    else
        buffer->internalBuffer = m_RealDevice->CreateGPUSkinPoseBuffer();
    return buffer;
}

void GfxDeviceClient::DeleteGPUSkinPoseBuffer(void* poseBuffer)
{
    ThreadedGPUSkinPoseBuffer* buffer = static_cast<ThreadedGPUSkinPoseBuffer*>(poseBuffer);
    if (buffer == nullptr)
        return;
    if (m_HasRenderThread && m_Serialize)
    {
        WriteCommand(kGfxCmd_DeleteGPUSkinPoseBuffer);
        WriteValue<void*>(buffer);
        SubmitCommands();
        return;
    }
    if (buffer->internalBuffer != nullptr)
        m_RealDevice->DeleteGPUSkinPoseBuffer(buffer->internalBuffer);
    ORVIK_DELETE(buffer, kMemGfxThread);
}

// Notes the bone count on the record and sends the matrices as a copy, so the caller may change
// its array afterwards. With 64 bytes per matrix, 30 bones make a block of 1920 bytes.
void GfxDeviceClient::UpdateSkinPoseBuffer(void* poseBuffer, const Matrix4x4f* boneMatrices, uint32_t boneCount)
{
    ThreadedGPUSkinPoseBuffer* buffer = static_cast<ThreadedGPUSkinPoseBuffer*>(poseBuffer);
    if (buffer == nullptr)
        return;
    buffer->boneCount = boneCount;
    if (!(m_HasRenderThread && m_Serialize))
        return m_RealDevice->UpdateSkinPoseBuffer(buffer->internalBuffer, boneMatrices, boneCount);
    WriteCommand(kGfxCmd_UpdateSkinPoseBuffer);
    WriteValue<void*>(buffer);
    WriteValue<uint32_t>(boneCount);
    WriteBufferData(boneMatrices, boneCount * static_cast<uint32_t>(sizeof(Matrix4x4f)), false);
}

void GfxDeviceClient::DynamicBatchBillboards(const void* const* billboards, uint32_t count, const float* instanceData, uint32_t floatCount)
{
    if (!(m_HasRenderThread && m_Serialize))
        return m_RealDevice->DynamicBatchBillboards(billboards, count, instanceData, floatCount);
    // The pointers go as they are (the caller's fence keeps what they point
    // at alive); the instance records are copied, the caller reuses them.
    if (billboards == nullptr)
        count = 0;
    // A missing array counts as empty, so the counts written below match what follows them, and
    // nothing is read through a null pointer.
    if (instanceData == nullptr)
        floatCount = 0;
    WriteCommand(kGfxCmd_DynamicBatchBillboards);
    WriteValue<uint32_t>(count);
    for (uint32_t i = 0; i < count; ++i)
        WriteValue<const void*>(billboards[i], 8);
    WriteValue<uint32_t>(floatCount);
    WriteBufferData(instanceData, floatCount * static_cast<uint32_t>(sizeof(float)), false);
}

// ---- Render surfaces ----

RenderSurfaceHandle GfxDeviceClient::CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth,
                                                              TextureDimension dim, RenderTextureFormat format, uint32_t createFlags)
{
    ClientDeviceRenderSurface* surface = ORVIK_NEW(ClientDeviceRenderSurface, kMemGfxThread)();
    surface->textureID = textureID;
    surface->width = width;
    surface->height = height;
    surface->samples = samples;
    surface->colorSurface = true;
    surface->dimension = dim;
    if (m_Serialize)
    {
        WriteCommand(kGfxCmd_CreateRenderColorSurface);
        WriteValue(gfxcmd::CreateRenderColorSurface{surface, textureID, width, height, samples, depth, dim, format, createFlags}, 8);
        SubmitCommands();
    }
    else
        surface->internalHandle = static_cast<RenderSurfaceBase*>(
            m_RealDevice->CreateRenderColorSurface(textureID, width, height, samples, depth, dim, format, createFlags).object);
    return RenderSurfaceHandle(static_cast<RenderSurfaceBase*>(surface));
}

RenderSurfaceHandle GfxDeviceClient::CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples, TextureDimension dim,
                                                              DepthBufferFormat depthFormat, uint32_t createFlags)
{
    ClientDeviceRenderSurface* surface = ORVIK_NEW(ClientDeviceRenderSurface, kMemGfxThread)();
    surface->textureID = textureID;
    surface->width = width;
    surface->height = height;
    surface->samples = samples;
    surface->colorSurface = false;
    surface->dimension = dim;
    surface->depthFormat = depthFormat;
    if (m_Serialize)
    {
        WriteCommand(kGfxCmd_CreateRenderDepthSurface);
        WriteValue(gfxcmd::CreateRenderDepthSurface{surface, textureID, width, height, samples, dim, depthFormat, createFlags}, 8);
        SubmitCommands();
    }
    else
        surface->internalHandle = static_cast<RenderSurfaceBase*>(
            m_RealDevice->CreateRenderDepthSurface(textureID, width, height, samples, dim, depthFormat, createFlags).object);
    return RenderSurfaceHandle(static_cast<RenderSurfaceBase*>(surface));
}

// Destroys a surface and resets the caller's handle; an empty handle is ignored.
void GfxDeviceClient::DestroyRenderSurface(RenderSurfaceHandle& rs)
{
    ClientDeviceRenderSurface* surface = ClientSurface(rs);
    if (surface == nullptr)
        return;
    rs.Reset();
    // The active slots may still name this surface. They are cleared so that the getters do not
    // return a pointer to a record about to be freed.
    for (RenderSurfaceBase*& active : m_ActiveRenderColorSurfaces)
        if (active == surface)
            active = nullptr;
    if (m_ActiveRenderDepthSurface == surface)
        m_ActiveRenderDepthSurface = nullptr;
    if (m_Serialize)
    {
        WriteCommand(kGfxCmd_DestroyRenderSurface);
        WriteValue<void*>(surface);
        SubmitCommands();
        return;
    }
    if (surface->internalHandle != nullptr)
    {
        RenderSurfaceHandle real(surface->internalHandle);
        m_RealDevice->DestroyRenderSurface(real);
    }
    ORVIK_DELETE(surface, kMemGfxThread);
}

// Records the new targets as the active ones and passes them on. It works on a copy, so a count
// outside the table can be corrected without touching the caller's setup; a negative count becomes
// 0, too large a one the table's size. Slots past the count are set to null, so no target of an
// earlier setup remains.
void GfxDeviceClient::SetRenderTargets(const GfxRenderTargetSetup& setup)
{
    GfxRenderTargetSetup checked = setup;
    if (checked.colorCount < 0 || checked.colorCount > GfxRenderTargetSetup::kMaxColorSurfaces)
    {
        ErrorString(Format("Too many colour surfaces in a render-target setup: %d (at most %d)", checked.colorCount,
                           static_cast<int>(GfxRenderTargetSetup::kMaxColorSurfaces)));
        checked.colorCount = checked.colorCount < 0 ? 0 : GfxRenderTargetSetup::kMaxColorSurfaces;
    }
    for (int i = 0; i < GfxRenderTargetSetup::kMaxColorSurfaces; ++i)
        m_ActiveRenderColorSurfaces[i] = i < checked.colorCount ? checked.color[i] : nullptr;
    m_ActiveRenderDepthSurface = checked.depth;
    m_ActiveRenderTargetCount = checked.colorCount;
    m_CurrentCubemapFace = checked.cubemapFace;
    RenderSurfaceBase* color = checked.colorCount > 0 ? checked.color[0] : nullptr;
    // A size mismatch is reported but does not stop the call. A back-buffer colour surface is left
    // out of the comparison.
    if (color != nullptr && !color->backBuffer && checked.depth != nullptr &&
        (checked.depth->width != color->width || checked.depth->height != color->height))
        ErrorString("Dimensions of color surface does not match dimensions of depth surface");
    // The real device needs its own surfaces, so a direct call translates the setup first. A
    // command carries the client surfaces, whose real ones may not have been created yet.
    if (!m_Serialize)
        return m_RealDevice->SetRenderTargets(GfxDeviceWorker::RealRenderTargets(checked, *m_RealDevice));
    WriteCommand(kGfxCmd_SetRenderTargets);
    WriteValue(checked, 8);
    SubmitBatched();
}

void GfxDeviceClient::DiscardContents(RenderSurfaceHandle& rs)
{
    ClientDeviceRenderSurface* surface = ClientSurface(rs);
    if (surface == nullptr)
        return;
    surface->loadState = 0;
    RouteDiscardContents(rs);
}

// The image reference and the local result are both passed by address, so the call has to wait
// until the render thread is done with them.
bool GfxDeviceClient::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY)
{
    if (!m_Serialize)
        return m_RealDevice->ReadbackImage(image, left, bottom, width, height, destX, destY);
    bool result = false;
    WriteCommand(kGfxCmd_ReadbackImage);
    WriteValue(gfxcmd::ReadbackImage{&image, left, bottom, width, height, destX, destY, &result}, 8);
    SubmitCommands();
    WaitForSignal();
    return result;
}

// ---- Statistics ----

void GfxDeviceClient::ResetFrameStats()
{
    m_Stats.ResetClientStats();
    RouteResetFrameStats();
}

// Starts a frame's figures here and on the real device. The back buffers' load state goes back to
// 0 at this point, as DiscardContents does for a single surface.
void GfxDeviceClient::BeginFrameStats()
{
    for (RenderSurfaceBase* surface : {m_BackBufferColor, m_BackBufferDepth})
        if (surface != nullptr)
            static_cast<ClientDeviceRenderSurface*>(surface)->loadState = 0;
    m_Stats.BeginFrameStats();
    if (!m_Serialize)
        return m_RealDevice->BeginFrameStats();
    // Remembers how long this thread has been blocked on the ring so far, for EndFrameStats to
    // subtract.
    m_ProducerBlockedAtFrameStart = m_LiveStream.GetProducerBlockedSeconds();
    WriteCommand(kGfxCmd_BeginFrameStats);
}

void GfxDeviceClient::EndFrameStats()
{
    m_Stats.EndClientFrameStats();
    if (!m_Serialize)
        return m_RealDevice->EndFrameStats();
    // Time spent waiting for room in the ring is not the client's own work. If the counter stood
    // at 1.000 s at the frame's start and at 1.002 s now, 0.002 s are taken off the client's frame
    // time.
    m_Stats.SubtractClientFrameTime(static_cast<float>(m_LiveStream.GetProducerBlockedSeconds() - m_ProducerBlockedAtFrameStart));
    WriteCommand(kGfxCmd_EndFrameStats);
}

// Keeps a copy of the figures for RestoreDrawStats, so that draws made in between can be left out.
// There is one copy, so a second save overwrites the first and the pairs cannot be nested.
void GfxDeviceClient::SaveDrawStats()
{
    m_SavedStats.CopyClientStats(m_Stats);
    m_SavedStats.CopyAllDrawStats(m_Stats);
    RouteSaveDrawStats();
}

void GfxDeviceClient::RestoreDrawStats()
{
    m_Stats.CopyClientStats(m_SavedStats);
    m_Stats.CopyAllDrawStats(m_SavedStats);
    RouteRestoreDrawStats();
}

// With a render thread the figures come from the last frame the worker has recorded, and the
// command is written after they were fetched. They therefore lag behind the calls made here, in
// return for not waiting. In the direct case they are up to date.
void GfxDeviceClient::SynchronizeStats()
{
    if (m_HasRenderThread && m_Serialize)
    {
        GfxDeviceStats last;
        m_DeviceWorker->GetLastFrameStats(last);
        m_Stats.CopyAllDrawStats(last);
        WriteCommand(kGfxCmd_SynchronizeStats);
        return;
    }
    m_RealDevice->SynchronizeStats();
    m_Stats.CopyAllDrawStats(m_RealDevice->GetFrameStats());
}

// ---- Compute ----

void GfxDeviceClient::WriteStreamedBlock(const void* data, uint64_t size)
{
    if (m_CommandQueue->GetMode() == ThreadedStreamBuffer::kModeThreaded)
    {
        m_CommandQueue->WriteStreamingData(data, static_cast<uint32_t>(size), 4, gfxstream::StreamedChunkSize(*m_CommandQueue));
        m_UnsubmittedBytes = 0;
    }
    else
        WriteBytes(data, size);
}

// Copies a block into the stream in one piece, aligned to 4, and writes nothing for size 0. The
// counter grows by the size plus 4, which leaves room for padding.
void GfxDeviceClient::WriteBytes(const void* data, uint64_t size)
{
    if (size == 0)
        return;
    std::memcpy(m_CommandQueue->GetWriteDataPointer(static_cast<uint32_t>(size), 4), data, size);
    m_UnsubmittedBytes += static_cast<uint32_t>(size) + 4;
}

// Null data is sent as size 0 without a block, whatever size was passed.
void GfxDeviceClient::SetComputeBufferData(ComputeBufferID bufferHandle, const void* data, size_t size)
{
    FailRecording();
    if (!m_Serialize)
        return m_RealDevice->SetComputeBufferData(bufferHandle, data, size);
    WriteCommand(kGfxCmd_SetComputeBufferData);
    WriteValue<uint64_t>(bufferHandle);
    WriteValue<uint64_t>(data != nullptr ? size : 0);
    if (data != nullptr)
        WriteStreamedBlock(data, size);
    SubmitCommands();
}

// Returns a client handle at once. When sending, the compile result is not known here, so a valid
// handle does not mean that the real program was created.
ComputeProgramHandle GfxDeviceClient::CreateComputeProgram(const uint8_t* code, size_t codeSize)
{
    FailRecording();
    ClientDeviceComputeProgram* program = ORVIK_NEW(ClientDeviceComputeProgram, kMemGfxThread)();
    if (!m_Serialize)
        program->internalHandle = m_RealDevice->CreateComputeProgram(code, codeSize);
    else
    {
        WriteCommand(kGfxCmd_CreateComputeProgram);
        WriteValue<void*>(program);
        WriteValue<uint64_t>(code != nullptr ? codeSize : 0);
        if (code != nullptr)
            WriteStreamedBlock(code, codeSize);
        SubmitCommands();
    }
    return ComputeProgramHandle(program);
}

// Writes the command without a submit, so the real program goes away when a later call hands the
// stream over. The handle is reset either way, and an empty one is ignored.
void GfxDeviceClient::DestroyComputeProgram(ComputeProgramHandle& cpHandle)
{
    ClientDeviceComputeProgram* program = static_cast<ClientDeviceComputeProgram*>(cpHandle.object);
    if (program == nullptr)
        return;
    cpHandle.Reset();
    if (m_Serialize)
    {
        WriteCommand(kGfxCmd_DestroyComputeProgram);
        WriteValue<void*>(program);
        return;
    }
    if (program->internalHandle.IsValid())
        m_RealDevice->DestroyComputeProgram(program->internalHandle);
    ORVIK_DELETE(program, kMemGfxThread);
}

namespace
{
// Guards the fixed-size local tables in the compute calls. A larger count is reported and cut to
// the limit; the call then goes on with the entries that fit and ignores the rest.
unsigned ClampLocalTable(unsigned count, const char* what)
{
    if (count <= kGfxMaxLocalTableEntries)
        return count;
    ErrorString(Format("Too many %s in one device call: %u (at most %u)", what, count, kGfxMaxLocalTableEntries));
    return kGfxMaxLocalTableEntries;
}
} // namespace

// Creates the client records and fills in the caller's handles before the real buffers exist. The
// sizes are not written to the stream: they sit in the records, so they must be set before the
// command is written. Handles past the limit are not touched.
void GfxDeviceClient::CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes, ConstantBufferHandle* outCBs)
{
    count = ClampLocalTable(count, "constant buffers");
    ClientDeviceConstantBuffer* buffers[kGfxMaxLocalTableEntries] = {};
    for (unsigned i = 0; i < count; ++i)
    {
        buffers[i] = ORVIK_NEW(ClientDeviceConstantBuffer, kMemGfxThread)();
        buffers[i]->size = sizes[i];
        outCBs[i] = ConstantBufferHandle(buffers[i]);
    }
    if (m_Serialize)
    {
        WriteCommand(kGfxCmd_CreateComputeConstantBuffers);
        WriteValue<uint32_t>(count);
        for (unsigned i = 0; i < count; ++i)
            WriteValue<void*>(buffers[i]);
        return;
    }
    // The real device fills a table of its own, which is then copied into the client records entry
    // by entry in the same order.
    ConstantBufferHandle real[kGfxMaxLocalTableEntries];
    m_RealDevice->CreateComputeConstantBuffers(count, sizes, real);
    for (unsigned i = 0; i < count; ++i)
        buffers[i]->internalHandle = real[i];
}

// The handles are reset at the very end, because both paths still read the records out of them.
// For a count of 0 no command is written.
void GfxDeviceClient::DestroyComputeConstantBuffers(unsigned count, ConstantBufferHandle* cbs)
{
    count = ClampLocalTable(count, "constant buffers");
    if (m_Serialize)
    {
        if (count > 0)
        {
            WriteCommand(kGfxCmd_DestroyComputeConstantBuffers);
            WriteValue<uint32_t>(count);
            for (unsigned i = 0; i < count; ++i)
                WriteValue<void*>(cbs[i].object);
        }
    }
    else
    {
        ConstantBufferHandle real[kGfxMaxLocalTableEntries];
        for (unsigned i = 0; i < count; ++i)
        {
            ClientDeviceConstantBuffer* buffer = static_cast<ClientDeviceConstantBuffer*>(cbs[i].object);
            // An empty handle leaves its slot in the real table empty, so positions stay the same.
            // The real handle is copied out before the record that holds it is deleted.
            if (buffer != nullptr)
                real[i] = buffer->internalHandle;
            ORVIK_DELETE(buffer, kMemGfxThread);
        }
        m_RealDevice->DestroyComputeConstantBuffers(count, real);
    }
    for (unsigned i = 0; i < count; ++i)
        cbs[i].Reset();
}

// A handle of 0 names no buffer and is dropped here. Compute buffers have plain ids and no client
// record, so nothing else needs cleaning up.
void GfxDeviceClient::DestroyComputeBuffer(ComputeBufferID handle)
{
    if (handle == 0)
        return;
    RouteDestroyComputeBuffer(handle);
}

// Updates constant buffers from one shared data block, into which each entry's offset points. When
// sending, an entry combines record, size, offset and bind point, so the caller's four arrays are
// needed just during the call. The data follows the entries.
void GfxDeviceClient::UpdateComputeConstantBuffers(unsigned count, ConstantBufferHandle* cbs, uint32_t cbDirty, size_t dataSize,
                                                   const uint8_t* data, const uint32_t* cbSizes, const uint32_t* cbOffsets,
                                                   const int* bindPoints)
{
    if (count == 0)
        return;
    count = ClampLocalTable(count, "constant buffers");
    if (!m_Serialize)
    {
        // Empty handles stay empty in the translated table, so an index, and with it the matching
        // size, offset and bind point, keeps its meaning.
        ConstantBufferHandle real[kGfxMaxLocalTableEntries];
        for (unsigned i = 0; i < count; ++i)
            if (ClientDeviceConstantBuffer* buffer = static_cast<ClientDeviceConstantBuffer*>(cbs[i].object))
                real[i] = buffer->internalHandle;
        return m_RealDevice->UpdateComputeConstantBuffers(count, real, cbDirty, dataSize, data, cbSizes, cbOffsets, bindPoints);
    }
    WriteCommand(kGfxCmd_UpdateComputeConstantBuffers);
    WriteValue<uint32_t>(count);
    WriteValue<uint32_t>(cbDirty);
    for (unsigned i = 0; i < count; ++i)
        WriteValue(
            gfxcmd::ConstantBufferEntry{static_cast<ClientDeviceConstantBuffer*>(cbs[i].object), cbSizes[i], cbOffsets[i], bindPoints[i]},
            8);
    WriteValue<uint64_t>(data != nullptr ? dataSize : 0);
    if (data != nullptr)
        WriteStreamedBlock(data, dataSize);
    SubmitCommands();
}

// Sends four lists, each as a count followed by its entries, so the reader can walk them without a
// size up front. The counts are limited one by one before either path uses them. Texture and
// buffer ids are plain values and need no translation in the direct call.
void GfxDeviceClient::UpdateComputeResources(unsigned texCount, const TextureID* textures, const int* texBindPoints, unsigned samplerCount,
                                             const unsigned* samplers, unsigned inBufferCount, const ComputeBufferID* inBuffers,
                                             const int* inBufferBindPoints, unsigned outBufferCount, const ComputeBufferID* outBuffers,
                                             const TextureID* outTextures, const uint32_t* outBufferBindPoints)
{
    texCount = ClampLocalTable(texCount, "textures");
    samplerCount = ClampLocalTable(samplerCount, "samplers");
    inBufferCount = ClampLocalTable(inBufferCount, "compute buffers");
    outBufferCount = ClampLocalTable(outBufferCount, "random-write targets");
    if (!m_Serialize)
        return m_RealDevice->UpdateComputeResources(texCount, textures, texBindPoints, samplerCount, samplers, inBufferCount, inBuffers,
                                                    inBufferBindPoints, outBufferCount, outBuffers, outTextures, outBufferBindPoints);
    WriteCommand(kGfxCmd_UpdateComputeResources);
    WriteValue<uint32_t>(texCount);
    for (unsigned i = 0; i < texCount; ++i)
    {
        WriteValue<TextureID>(textures[i], 8);
        WriteValue<int>(texBindPoints[i]);
    }
    WriteValue<uint32_t>(samplerCount);
    for (unsigned i = 0; i < samplerCount; ++i)
        WriteValue<uint32_t>(samplers[i]);
    WriteValue<uint32_t>(inBufferCount);
    for (unsigned i = 0; i < inBufferCount; ++i)
    {
        WriteValue<uint64_t>(inBuffers[i]);
        WriteValue<int>(inBufferBindPoints[i]);
    }
    WriteValue<uint32_t>(outBufferCount);
    // A random-write entry carries a buffer id and a texture id together with one bind point, so
    // outBuffers and outTextures must both have outBufferCount elements.
    for (unsigned i = 0; i < outBufferCount; ++i)
    {
        WriteValue<uint64_t>(outBuffers[i]);
        WriteValue<TextureID>(outTextures[i], 8);
        WriteValue<uint32_t>(outBufferBindPoints[i]);
    }
    SubmitCommands();
}

// An empty handle is ignored, so the program set before stays in place; it is not a way to unbind.
void GfxDeviceClient::SetComputeProgram(ComputeProgramHandle cpHandle)
{
    if (cpHandle.object == nullptr)
        return;
    RouteSetComputeProgram(cpHandle);
}

// Like SetComputeProgram, this skips an empty handle before anything is written, so the reader
// gets a program record with each dispatch.
void GfxDeviceClient::DispatchComputeProgram(ComputeProgramHandle cpHandle, unsigned threadsX, unsigned threadsY, unsigned threadsZ)
{
    if (cpHandle.object == nullptr)
        return;
    RouteDispatchComputeProgram(cpHandle, threadsX, threadsY, threadsZ);
}

// ---- Calls made on the real device under its borrowed thread binding
// (directly without a render thread). ----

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
