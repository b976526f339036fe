/*
 * Implements a graphics device that draws nothing but keeps the state callers can ask for again:
 * matrices, scissor, render targets, state objects and buffer contents. Setters store values that
 * the getters return later, while calls with only a visual effect have empty bodies. Buffers live
 * in ordinary memory, so writing and mapping them works without a driver. The creation function at
 * the end picks between this device and one made by a registered OpenGL factory, so a factory has
 * to be registered before the device is created.
 */
#include "Runtime/GfxDevice/GfxDeviceNull.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Mesh/VertexData/DynamicVBO.h"
#include "Runtime/Shaders/ShaderState/SubProgram.h"

namespace
{
// Buffers kept in memory, so that what is written can be read back.
template <class Base> class MemoryBuffer : public Base
{
public:
    // The base destructor is virtual, so deleting through the buffer type also gets here and frees
    // the storage.
    ~MemoryBuffer() override { Resize(0); }

    // A buffer resized every frame (dynamic buffers follow the size of each
    // chunk) keeps its storage while it fits, so that no frame pays for fresh
    // pages; it is given back when the buffer is emptied.
    void Resize(size_t size)
    {
        // With a capacity of 1000, a request for 600 returns here and leaves the capacity at 1000,
        // a request for 1500 allocates a new block, and 0 falls through to the release below. The
        // block can therefore be larger than the size last requested.
        if (size != 0 && size <= m_Capacity)
            return;
        void* data = size != 0 ? ORVIK_MALLOC(kMemGfxDevice, size) : nullptr;
        if (m_Data != nullptr)
        {
            // A nonzero size gets this far only when it exceeds the capacity, so the whole old
            // block is carried over. Bytes beyond it stay uninitialized until someone writes them.
            if (data != nullptr)
                std::memcpy(data, m_Data, size < m_Capacity ? size : m_Capacity);
            ORVIK_FREE(kMemGfxDevice, m_Data);
        }
        m_Data = static_cast<uint8_t*>(data);
        m_Capacity = size;
    }
    uint8_t* GetData() { return m_Data; }

private:
    uint8_t* m_Data = nullptr;
    // Bytes allocated, not bytes in use; the size in use is recorded separately through
    // SetLabelAndSize.
    size_t m_Capacity = 0;
};

typedef MemoryBuffer<IndexBuffer> NullIndexBuffer;
typedef MemoryBuffer<VertexBuffer> NullVertexBuffer;

// Shared by index and vertex buffers. Null data only sets the size and leaves the contents to be
// filled later, for instance through MapMemoryBuffer.
template <class Buffer> void UpdateMemoryBuffer(Buffer* buffer, GfxBufferLabel label, size_t size, const void* data)
{
    buffer->Resize(size);
    // Must follow every resize, because MapMemoryBuffer checks its range against the recorded size
    // and not against the capacity.
    buffer->SetLabelAndSize(label, size);
    if (data != nullptr && size != 0)
        std::memcpy(buffer->GetData(), data, size);
}

template <class Buffer> void* MapMemoryBuffer(Buffer* buffer, size_t offset, size_t size)
{
    // The offset is tested first so that the unsigned subtraction cannot wrap, and offset + size
    // is never formed because it could overflow. For a buffer of 100 bytes, offset 60 with size 50
    // fails since only 40 remain; offset 60 with size 40 passes.
    if (buffer == nullptr || offset > buffer->GetBufferSize() || size > buffer->GetBufferSize() - offset)
        return nullptr;
    return buffer->GetData() + offset;
}

// A dynamic vertex buffer that refuses every chunk, so callers have no memory to fill and nothing
// to draw.
class NullDynamicVBO : public DynamicVBO
{
public:
    bool GetChunk(uint32_t, uint32_t, uint32_t, GfxPrimitiveType, void** outVertices, void** outIndices) override
    {
        *outVertices = nullptr;
        // The index pointer is optional and may be null; the vertex pointer is written
        // unconditionally and must not be.
        if (outIndices != nullptr)
            *outIndices = nullptr;
        return false;
    }
    void ReleaseChunk(uint32_t, uint32_t) override {}
    void DrawChunk(const ChannelAssigns&, VertexDeclaration*) override {}
};
} // namespace

// Returns the one object for a description, creating it on first use. Equal descriptions give the
// same pointer, so callers may compare states by address. The cache keeps ownership, and the
// pointers stay valid until Clear.
template <class Description, class State> State* GfxDeviceNull::StateCache<Description, State>::Get(const Description& description)
{
    auto found = states.find(description);
    if (found != states.end())
        return found->second;
    State* state = ORVIK_NEW(State, kMemGfxDevice)();
    // The object carries its own copy of the description, so it can be read back from the state
    // alone.
    state->sourceState = description;
    states.insert(std::make_pair(description, state));
    return state;
}

// Deletes the objects before dropping the entries that point to them. Every pointer handed out by
// Get dangles afterwards.
template <class Description, class State> void GfxDeviceNull::StateCache<Description, State>::Clear()
{
    for (auto& entry : states)
        ORVIK_DELETE(entry.second, kMemGfxDevice);
    states.clear();
}

// Starts with identity matrices and empty rectangles so that the getters return defined values
// before any setter has run.
GfxDeviceNull::GfxDeviceNull()
{
    OnCreate();
    m_Renderer = kGfxRendererNull;
    m_UsesOpenGLTextureCoords = true;
    m_UsesHalfTexelOffset = false;
    m_FramebufferDepthFormat = kDepthFormat24;
    m_World.SetIdentity();
    m_View.SetIdentity();
    m_WorldView.SetIdentity();
    m_Projection.SetIdentity();
    m_DeviceProjection.SetIdentity();
    m_Viewport = RectT<int>(0, 0, 0, 0);
    m_Scissor = RectT<int>(0, 0, 0, 0);
    // A virtual call made during construction does not reach an override in a further derived
    // class.
    InvalidateState();
}

// The state objects die with the device, so no state pointer may be used after this.
GfxDeviceNull::~GfxDeviceNull()
{
    OnDelete();
    CleanupSharedBuffers();
    m_BlendStates.Clear();
    m_DepthStates.Clear();
    m_StencilStates.Clear();
    m_RasterStates.Clear();
}

void GfxDeviceNull::Clear(uint32_t, const ColorRGBAf&, float, uint32_t) {}

DeviceBlendState* GfxDeviceNull::CreateBlendState(const GfxBlendState& state)
{
    return m_BlendStates.Get(state);
}

DeviceDepthState* GfxDeviceNull::CreateDepthState(const GfxDepthState& state)
{
    return m_DepthStates.Get(state);
}

DeviceStencilState* GfxDeviceNull::CreateStencilState(const GfxStencilState& state)
{
    return m_StencilStates.Get(state);
}

DeviceRasterState* GfxDeviceNull::CreateRasterState(const GfxRasterState& state)
{
    return m_RasterStates.Get(state);
}

void GfxDeviceNull::SetBlendState(const DeviceBlendState*, float) {}

void GfxDeviceNull::SetRasterState(const DeviceRasterState*) {}

void GfxDeviceNull::SetDepthState(const DeviceDepthState*) {}

void GfxDeviceNull::SetStencilState(const DeviceStencilState*, int) {}

// The combined matrix is recomputed here and in SetViewMatrix, so it matches its two factors
// whichever is set last.
void GfxDeviceNull::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_World = matrix;
    m_WorldView = m_View * m_World;
}

void GfxDeviceNull::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_View = matrix;
    m_BuiltinParamValues.SetMatrixParam(kShaderMatView, matrix);
    // View times world: a vertex is taken to world space first and then to view space.
    m_WorldView = m_View * m_World;
}

// Keeps two versions: the matrix as given, which also goes to the built-in shader parameter, and
// the device version.
void GfxDeviceNull::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_Projection = matrix;
    m_BuiltinParamValues.SetMatrixParam(kShaderMatProj, matrix);
    m_DeviceProjection = matrix;
    // Adjusts its first argument in place, which is why the matrix is copied there just before.
    CalculateDeviceProjectionMatrix(m_DeviceProjection, m_UsesOpenGLTextureCoords, m_InvertProjectionMatrix);
}

// Setting a rectangle also turns the scissor test on; there is no separate enable step.
void GfxDeviceNull::SetScissorRect(const RectT<int>& rect)
{
    m_Scissor = rect;
    m_ScissorEnabled = true;
}

TextureCombinersHandle GfxDeviceNull::CreateTextureCombiners(int count, const Kromel::TextureBinding*, const Kromel::PropertySheet*, bool,
                                                             bool)
{
    // Draws nothing, so any stage count a pass may have (up to four) is
    // accepted; the handle only has to be valid.
    static int s_NullCombiners;
    // Every accepted call returns a handle to the same static, so handles do not tell combiners
    // apart and there is nothing to free behind them. A count of 0 or 4 gives a valid handle, 5 or
    // -1 an empty one.
    return count >= 0 && count <= 4 ? TextureCombinersHandle(&s_NullCombiners) : TextureCombinersHandle();
}

void GfxDeviceNull::SetTexture(ShaderType, int, int, TextureID, TextureDimension, float) {}

void GfxDeviceNull::SetTextureParams(TextureID, TextureDimension, TextureFilterMode, TextureWrapMode, int, bool, TextureColorSpace) {}

void GfxDeviceNull::SetMaterialProperties(const MaterialPropertyBlock&) {}

void GfxDeviceNull::SetShadersMainThread(Kromel::SubProgram**, const Kromel::PropertySheet*, Kromel::ShaderPassContext&) {}

// SetShadersMainThread stores nothing, so no stage ever counts as active.
bool GfxDeviceNull::IsShaderActive(ShaderType) const
{
    return false;
}

void GfxDeviceNull::DestroySubProgram(Kromel::SubProgram* subprogram)
{
    // The device owns the variants handed to it for destruction.
    if (subprogram != nullptr)
        ORVIK_DELETE(subprogram, kMemShader);
}

void GfxDeviceNull::DisableLights(int) {}

void GfxDeviceNull::SetLight(int light, const GfxVertexLight& data)
{
    // Eight light slots, 0 to 7; any other index is ignored.
    if (light >= 0 && light < 8)
        SetupVertexLightParams(light, data);
}

void GfxDeviceNull::SetAmbient(const ColorRGBAf& ambient)
{
    m_BuiltinParamValues.SetVectorParam(kShaderVecLightModelAmbient, Vector4f(ambient.r, ambient.g, ambient.b, ambient.a));
}

IndexBuffer* GfxDeviceNull::CreateIndexBuffer()
{
    IndexBuffer* buffer = ORVIK_NEW(NullIndexBuffer, kMemGfxDevice)();
    OnCreateIndexBuffer(buffer);
    return buffer;
}

void GfxDeviceNull::UpdateIndexBuffer(IndexBuffer* buffer, GfxBufferMode, GfxBufferLabel label, size_t size, const void* data, uint32_t)
{
    // The cast relies on the buffer having come from this device's CreateIndexBuffer; a buffer of
    // another device has a different concrete type.
    UpdateMemoryBuffer(static_cast<NullIndexBuffer*>(buffer), label, size, data);
}

void* GfxDeviceNull::BeginWriteIndices(IndexBuffer* buffer, size_t offset, size_t size)
{
    return MapMemoryBuffer(static_cast<NullIndexBuffer*>(buffer), offset, size);
}

void GfxDeviceNull::DeleteIndexBuffer(IndexBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // The base class hook runs while the buffer still exists, mirroring the one in
    // CreateIndexBuffer.
    OnDeleteIndexBuffer(buffer);
    // Cast back to the type that was allocated, so that the delete matches the new.
    NullIndexBuffer* memory = static_cast<NullIndexBuffer*>(buffer);
    ORVIK_DELETE(memory, kMemGfxDevice);
}

VertexBuffer* GfxDeviceNull::CreateVertexBuffer()
{
    VertexBuffer* buffer = ORVIK_NEW(NullVertexBuffer, kMemGfxDevice)();
    OnCreateVertexBuffer(buffer);
    return buffer;
}

void GfxDeviceNull::UpdateVertexBuffer(VertexBuffer* buffer, GfxBufferMode, GfxBufferLabel label, size_t size, const void* data, uint32_t)
{
    UpdateMemoryBuffer(static_cast<NullVertexBuffer*>(buffer), label, size, data);
}

void* GfxDeviceNull::BeginWriteVertices(VertexBuffer* buffer, size_t offset, size_t size)
{
    // Returns a pointer straight into the buffer's storage, so a later update that grows or
    // empties the buffer invalidates it.
    return MapMemoryBuffer(static_cast<NullVertexBuffer*>(buffer), offset, size);
}

void GfxDeviceNull::DeleteVertexBuffer(VertexBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    OnDeleteVertexBuffer(buffer);
    NullVertexBuffer* memory = static_cast<NullVertexBuffer*>(buffer);
    ORVIK_DELETE(memory, kMemGfxDevice);
}

void GfxDeviceNull::DrawBuffers(IndexBuffer*, const VertexStreamSource*, int, const DrawBuffersRange* drawRanges, int drawRangeCount,
                                VertexDeclaration*, const ChannelAssigns&)
{
    // Only the statistics notice a draw. Three ranges add three draw calls with their vertex
    // counts, and the last argument is true for the first range alone; zero ranges add nothing.
    for (int i = 0; i < drawRangeCount; ++i)
        m_Stats.AddDrawCall(0, static_cast<int>(drawRanges[i].vertexCount), i == 0);
}

RenderSurfaceHandle GfxDeviceNull::CreateRenderColorSurface(TextureID, int, int, int, int, TextureDimension, RenderTextureFormat, uint32_t)
{
    // No surface exists behind the null device, so callers get an empty handle and have to cope
    // with it.
    return RenderSurfaceHandle();
}

RenderSurfaceHandle GfxDeviceNull::CreateRenderDepthSurface(TextureID, int, int, int, TextureDimension, DepthBufferFormat, uint32_t)
{
    return RenderSurfaceHandle();
}

void GfxDeviceNull::DestroyRenderSurface(RenderSurfaceHandle& rs)
{
    rs.Reset();
}

void GfxDeviceNull::SetRenderTargets(const GfxRenderTargetSetup& setup)
{
    // Stored whole so that the two getters below can report the active surfaces.
    m_ActiveTargets = setup;
    m_CurrentCubemapFace = setup.cubemapFace;
}

void GfxDeviceNull::ResolveColorSurface(RenderSurfaceHandle, RenderSurfaceHandle) {}

void GfxDeviceNull::DiscardContents(RenderSurfaceHandle&) {}

RenderSurfaceHandle GfxDeviceNull::GetActiveRenderColorSurface(int index) const
{
    // The index goes directly into a fixed array, so anything outside it yields an empty handle
    // instead.
    if (index < 0 || index >= GfxRenderTargetSetup::kMaxColorSurfaces)
        return RenderSurfaceHandle();
    return RenderSurfaceHandle(m_ActiveTargets.color[index]);
}

RenderSurfaceHandle GfxDeviceNull::GetActiveRenderDepthSurface() const
{
    return RenderSurfaceHandle(m_ActiveTargets.depth);
}

void GfxDeviceNull::SetSurfaceFlags(RenderSurfaceHandle, uint32_t, uint32_t) {}

// The uploads neither read nor keep the source data.
void GfxDeviceNull::UploadTexture2D(TextureID, TextureDimension, const uint8_t*, int, int, int, TextureFormat, int, uint32_t,
                                    TextureUsageMode, TextureColorSpace)
{
}

void GfxDeviceNull::UploadTextureSubData2D(TextureID, const uint8_t*, int, int, int, int, int, int, TextureFormat, TextureColorSpace) {}

void GfxDeviceNull::UploadTextureCube(TextureID, const uint8_t*, int, int, int, TextureFormat, int, uint32_t, TextureColorSpace) {}

void GfxDeviceNull::UploadTexture3D(TextureID, const uint8_t*, int, int, int, int, TextureFormat, int, uint32_t) {}

void GfxDeviceNull::DeleteTexture(TextureID) {}

bool GfxDeviceNull::CaptureScreenshot(int, int, int, int, uint8_t*)
{
    // False tells the caller that the pixel buffer was not written.
    return false;
}

bool GfxDeviceNull::ReadbackImage(ImageReference&, int, int, int, int, int, int)
{
    return false;
}

void GfxDeviceNull::GrabIntoRenderTexture(RenderSurfaceHandle, RenderSurfaceHandle, int, int, int, int) {}

DynamicVBO* GfxDeviceNull::CreateDynamicVBO()
{
    return ORVIK_NEW(NullDynamicVBO, kMemGfxDevice)();
}

namespace
{
// Null until a factory is registered; CreateRealGfxDevice takes that as the signal to use the null
// device.
OpenGLGfxDeviceFactory* s_OpenGLDeviceFactory = nullptr;
}

void SetOpenGLGfxDeviceFactory(OpenGLGfxDeviceFactory* factory)
{
    s_OpenGLDeviceFactory = factory;
}

// Only the OpenGL renderer is accepted; any other value gives null, which the caller must handle.
// Without a factory the result is a null device, whose m_Renderer says kGfxRendererNull although
// OpenGL was requested.
GfxDevice* CreateRealGfxDevice(GfxDeviceRenderer renderer, uint32_t flags)
{
    (void)flags;
    if (renderer != kGfxRendererOpenGL)
        return nullptr;
    // The factory's result is returned as it is; a null from it does not fall back to the null
    // device.
    if (s_OpenGLDeviceFactory != nullptr)
        return s_OpenGLDeviceFactory();
    return ORVIK_NEW(GfxDeviceNull, kMemGfxDevice)();
}
