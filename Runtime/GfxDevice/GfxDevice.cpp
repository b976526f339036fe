#include "Runtime/GfxDevice/GfxDevice.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/DrawImmediate.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Graphics/Mesh/VertexData/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/VertexData/SharedMeshData.h"
#include "Runtime/Graphics/Image/SharedTextureData.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"

// Read on the rendering thread and by whichever thread registers a plug-in.
std::atomic<GfxDevice*> GfxDeviceAccess::s_GfxDevice{nullptr};

void GfxDeviceAccess::AbortWithoutDevice()
{
    ErrorString("GetGfxDevice called without a graphics device");
    std::abort();
}

namespace
{
using GfxDeviceAccess::s_GfxDevice;
std::atomic<GfxDevice*> s_RealGfxDevice{nullptr};
std::atomic<std::thread::id> s_RealGfxDeviceThreadId{std::thread::id()};
std::atomic<int> s_GfxThreadingMode{kGfxThreadingModeDirect};
std::atomic<GfxDevicePluginEventFunc*> s_PluginDeviceEvent{nullptr};
std::atomic<GfxDevicePluginMarkerFunc*> s_PluginRenderMarker{nullptr};

// The next power of two of a 32-bit size (0 stays 0).
uint32_t NextPowerOfTwo(uint32_t v)
{
    if (v == 0)
        return 0;
    --v;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}

void DeleteDevice(GfxDevice* device)
{
    ORVIK_DELETE(device, kMemGfxDevice);
}

const char kNoRecordingMessage[] = "GfxDevice does not support recording";

std::atomic<uint32_t> s_LastDeviceSerial{0};
} // namespace

std::atomic<int> GfxDevice::ms_TextureIDGenerator{10};
std::atomic<uint32_t> GfxDevice::ms_ComputeBufferIDGenerator{0};
GfxDevice::CleanupResourcesCallback* GfxDevice::CleanupGfxDeviceResourcesCallbacks[kMaxResourceCallbacks];
GfxDevice::CleanupResourcesCallback* GfxDevice::InitializeGfxDeviceResourcesCallbacks[kMaxResourceCallbacks];

GfxDevice::GfxDevice() : m_GeometryJobIDs(kMemDynamicArray), m_DeviceSerial(++s_LastDeviceSerial)
{
    SetFogParamsUnknown();
    OnCreate();
}

GfxDevice::~GfxDevice()
{
    OnDelete();
    m_GeometryJobIDs.Cleanup();
    if (m_Immediate != nullptr)
        ORVIK_DELETE(m_Immediate, kMemGfxDevice);
}

void GfxDevice::OnCreate()
{
    m_Stats.ResetFrame();
    m_SavedStats.ResetFrame();
    m_ActiveRenderTexture = nullptr;
    m_GlobalDepthBias = 0.0f;
    m_GlobalSlopeDepthBias = 0.0f;
    m_StencilRefWhenStencilWasSkipped = 0;
    m_CurrentCubemapFace = kCubeFaceUnknown;
    m_InsideFrame = false;
    m_IsRecording = false;
    m_IsThreadable = false;
    m_InvertProjectionMatrix = false;
    m_UserBackfaceMode = false;
    m_ForceCullMode = kCullUnknown;
    m_FramebufferDepthFormat = kDepthFormatNone;
    for (int i = 0; i < kShaderTypeCount; ++i)
        m_BuiltinParamIndices[i] = &m_NullBuiltinParamIndices;
    m_DynamicVBO = nullptr;
    m_CustomIndexBuffer = nullptr;
    m_AllWhiteVertexStream = nullptr;
    // A second run (from an implementation's constructor) keeps one collector.
    if (m_Immediate == nullptr)
        m_Immediate = ORVIK_NEW(DrawImmediate, kMemGfxDevice)(this);
    TextureIdMap::Initialize();
}

void GfxDevice::OnDelete()
{
    EndGeometryJobFrame();
    DeleteDynamicVBO();
    TextureIdMap::Uninitialize();
}

void GfxDevice::SetFogParamsUnknown()
{
    m_FogParams.mode = kFogUnknown;
    m_FogParams.color = ColorRGBAf(-1.0f, -1.0f, -1.0f, -1.0f);
    m_FogParams.start = -1.0f;
    m_FogParams.end = -1.0f;
    m_FogParams.density = -1.0f;
}

void GfxDevice::InvalidateState()
{
    m_UserBackfaceMode = false;
    m_ForceCullMode = kCullUnknown;
    SetFogParamsUnknown();
    if (m_Immediate != nullptr)
        m_Immediate->Invalidate();
}

void GfxDevice::BeforePluginRender()
{
    InvalidateState();
}

void GfxDevice::AfterPluginRender()
{
    InvalidateState();
}

void GfxDevice::SetMaxBufferedFrames(int bufferSize)
{
    m_MaxBufferedFrames = bufferSize;
}

void GfxDevice::SetInvertProjectionMatrix(bool enable)
{
    if (enable == m_InvertProjectionMatrix)
        return;
    m_InvertProjectionMatrix = enable;
    m_BuiltinParamValues.GetWritableVectorParam(kShaderVecProjectionParams).x = enable ? -1.0f : 1.0f;
    Matrix4x4f& projection = m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatProj);
    projection.Get(1, 1) = -projection.Get(1, 1);
    projection.Get(1, 3) = -projection.Get(1, 3);
}

void GfxDevice::RecordSetBlendState(const DeviceBlendState*, const Kromel::FloatVal&, const Kromel::PropertySheet*,
                                    Kromel::ShaderPassContext&)
{
    ErrorString(kNoRecordingMessage);
}

void GfxDevice::SetStencilRefWhenStencilWasSkipped(int stencilRef)
{
    m_StencilRefWhenStencilWasSkipped = stencilRef;
}

void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, TransformType type)
{
    SetWorldMatrix(matrix);
    SetBackfaceMode((type & kTransformMirrored) != 0);
}

void GfxDevice::SetLODFade(float value)
{
    float steps = std::floor(value * 16.0f);
    if (steps > 15.0f)
        steps = 15.0f;
    m_BuiltinParamValues.SetVectorParam(kShaderVecLODFade, Vector4f(value, steps / 16.0f, 0.0f, 0.0f));
}

void GfxDevice::SetFFLightmapScaleOffset(const Vector4f& scaleOffset)
{
    m_BuiltinParamValues.SetVectorParam(kShaderVecLightmapST, scaleOffset);
}

void GfxDevice::RecordSetFFMaterial(const Kromel::VectorVal&, const Kromel::VectorVal&, const Kromel::VectorVal&, const Kromel::VectorVal&,
                                    const Kromel::FloatVal&, const Kromel::PropertySheet*, Kromel::ShaderPassContext&)
{
    ErrorString(kNoRecordingMessage);
}

void GfxDevice::RecordSetFFColor(const Kromel::VectorVal&, const Kromel::PropertySheet*, Kromel::ShaderPassContext&)
{
    ErrorString(kNoRecordingMessage);
}

void GfxDevice::RecordEnableFFFog(FogMode, const Kromel::FloatVal&, const Kromel::FloatVal&, const Kromel::FloatVal&,
                                  const Kromel::VectorVal&, const Kromel::PropertySheet*, Kromel::ShaderPassContext&)
{
    ErrorString(kNoRecordingMessage);
}

GpuProgram* GfxDevice::CreateGpuProgram(const char* source, CreateGpuProgramOutput& output)
{
    return ::CreateGpuProgram(source, output);
}

void GfxDevice::DestroyGpuProgram(const GpuProgram* program)
{
    if (program != nullptr)
    {
        GpuProgram* writable = const_cast<GpuProgram*>(program);
        ORVIK_DELETE(writable, kMemGfxDevice);
    }
}

void GfxDevice::DrawBuffersCustomIndices(const uint16_t* indices, uint32_t indexCount, GfxPrimitiveType topology,
                                         const VertexStreamSource* vertexStreams, int vertexStreamCount, uint32_t firstVertex,
                                         uint32_t vertexCount, VertexDeclaration* vertexDecl, const ChannelAssigns& channels)
{
    const size_t bytes = static_cast<size_t>(indexCount) * sizeof(uint16_t);
    IndexBuffer* buffer = AcquireCustomIndexBuffer(bytes);
    if (buffer == nullptr)
        return;
    void* mapped = BeginWriteIndices(buffer, 0, bytes);
    if (mapped == nullptr)
    {
        ErrorString("Failed to lock custom index buffer");
        return;
    }
    std::memcpy(mapped, indices, bytes);
    EndWriteIndices(buffer, bytes);

    DrawBuffersRange range;
    range.topology = topology;
    range.firstIndexByte = 0;
    range.indexCount = indexCount;
    range.baseVertex = 0;
    range.firstVertex = firstVertex;
    range.vertexCount = vertexCount;
    DrawBuffers(buffer, vertexStreams, vertexStreamCount, &range, 1, vertexDecl, channels);
}

IndexBuffer* GfxDevice::AcquireCustomIndexBuffer(size_t bytes)
{
    if (m_CustomIndexBuffer == nullptr)
    {
        m_CustomIndexBuffer = CreateIndexBuffer();
        if (m_CustomIndexBuffer == nullptr)
            return nullptr;
    }
    // Sizes beyond 32 bits round to 0 and are refused below.
    const uint32_t rounded = bytes > 0x80000000u ? 0u : NextPowerOfTwo(static_cast<uint32_t>(bytes));
    if (m_CustomIndexBuffer->GetBufferSize() < rounded)
        UpdateIndexBuffer(m_CustomIndexBuffer, kGfxBufferModeDynamic, kGfxBufferLabelInternal, rounded, nullptr, 0);
    if (m_CustomIndexBuffer->GetBufferSize() < rounded || (rounded == 0 && bytes != 0))
    {
        ErrorString(Format("Could not create custom index buffer of size %ld", static_cast<long>(rounded)));
        return nullptr;
    }
    return m_CustomIndexBuffer;
}

VertexStreamSource GfxDevice::GetAllWhiteVertexStream(uint32_t vertexCount)
{
    VertexStreamSource stream;
    if (m_AllWhiteVertexStream == nullptr)
    {
        m_AllWhiteVertexStream = CreateVertexBuffer();
        if (m_AllWhiteVertexStream == nullptr)
            return stream;
    }
    if (m_AllWhiteVertexStream->GetBufferSize() < static_cast<size_t>(vertexCount) * 4)
    {
        const size_t rounded = vertexCount > 0x80000000u ? 0 : NextPowerOfTwo(vertexCount);
        const size_t bytes = rounded * 4;
        if (bytes != 0)
        {
            void* white = ORVIK_MALLOC(kMemTempAlloc, bytes);
            std::memset(white, 0xFF, bytes);
            UpdateVertexBuffer(m_AllWhiteVertexStream, kGfxBufferModeImmutable, kGfxBufferLabelInternal, bytes, white, 0);
            ORVIK_FREE(kMemTempAlloc, white);
        }
    }
    stream.buffer = m_AllWhiteVertexStream;
    stream.stride = sizeof(ColorRGBA32);
    return stream;
}

void GfxDevice::ScheduleGeometryJobsInternal(GeometryJobFunc* jobFunction, const GeometryJobInstruction* instructions, uint32_t count)
{
    m_GeometryJobs.ScheduleGeometryJobs(*this, jobFunction, instructions, count);
}

void GfxDevice::SyncGeometryJob(UniqueSmallID fence)
{
    if (!m_GeometryJobIDs.Exists(fence))
        return;
    m_GeometryJobIDs.DestroyID(fence);
    m_GeometryJobs.SyncGeometryJob(*this, fence.index);
}

void GfxDevice::EndGeometryJobFrame()
{
    m_GeometryJobs.EndGeometryJobFrame(*this);
    m_GeometryJobIDs.DestroyAllIndices();
}

void GfxDevice::AddStaticBatchStats(int batchedTris, int batchedVerts, int batchedCalls)
{
    if (!m_Stats.IsGathering())
        return;
    GfxDeviceStats::DrawStats& draw = m_Stats.GetDrawStats();
    ++draw.staticBatches;
    draw.staticBatchedCalls += batchedCalls;
    draw.staticBatchedTris += batchedTris;
    draw.staticBatchedVerts += batchedVerts;
}

void GfxDevice::AddBatchingStats(int batchedTris, int batchedVerts, int batchedCalls)
{
    if (!m_Stats.IsGathering())
        return;
    GfxDeviceStats::DrawStats& draw = m_Stats.GetDrawStats();
    ++draw.dynamicBatches;
    draw.dynamicBatchedCalls += batchedCalls;
    draw.dynamicBatchedTris += batchedTris;
    draw.dynamicBatchedVerts += batchedVerts;
}

void GfxDevice::AddSetPassStat()
{
    m_Stats.AddSetPassCall();
}

void GfxDevice::ReleaseSharedMeshData(SharedMeshData* data)
{
    data->Release(kMemVertexData);
}

void GfxDevice::ReleaseSharedTextureData(SharedTextureData* data)
{
    data->Release(kMemTexture);
}

RenderSurfaceBase* GfxDevice::GetBackBufferColorSurface()
{
    return m_BackBufferColor;
}

RenderSurfaceBase* GfxDevice::GetBackBufferDepthSurface()
{
    return m_BackBufferDepth;
}

void GfxDevice::SetBackBufferColorSurface(RenderSurfaceBase* color)
{
    m_BackBufferColor = color;
}

void GfxDevice::SetBackBufferDepthSurface(RenderSurfaceBase* depth)
{
    m_BackBufferDepth = depth;
}

bool GfxDevice::IsRenderTargetConfigValid(int width, int height, RenderTextureFormat, DepthBufferFormat)
{
    return width <= gGraphicsCaps.maxRenderTextureSize && height <= gGraphicsCaps.maxRenderTextureSize;
}

TextureID GfxDevice::CreateTextureID()
{
    return TextureID(ms_TextureIDGenerator.fetch_add(1, std::memory_order_seq_cst) + 1);
}

void GfxDevice::RegisterNativeTexture(TextureID texture, intptr_t nativeTex)
{
    TextureIdMap::UpdateTexture(texture, nativeTex);
}

void GfxDevice::UnregisterNativeTexture(TextureID texture)
{
    TextureIdMap::RemoveTexture(texture);
}

void GfxDevice::CreateSparseTexture(TextureID, int, int, TextureFormat, int, TextureColorSpace, int* tileWidth, int* tileHeight)
{
    if (tileWidth != nullptr)
        *tileWidth = 1;
    if (tileHeight != nullptr)
        *tileHeight = 1;
}

void GfxDevice::PresentFrame(const ChannelAssigns*)
{
    PresentFrame();
}

bool GfxDevice::HandleInvalidState()
{
    return true;
}

namespace
{
// The box: six faces in the order z-, z+, x-, x+, y-, y+; per corner the
// signs of the x, y and z offsets.
const signed char kCubeCorners[24][3] = {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1},   {-1, -1, 1},  {1, -1, 1},
                                         {1, 1, 1},   {-1, 1, 1},   {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1},  {-1, 1, 1},
                                         {1, -1, -1}, {1, 1, -1},   {1, 1, 1},   {1, -1, 1},   {-1, -1, -1}, {1, -1, -1},
                                         {1, -1, 1},  {-1, -1, 1},  {1, 1, -1},  {-1, 1, -1},  {-1, 1, 1},   {1, 1, 1}};

// The "sphere": a regular dodecahedron. Its corner directions, and its
// faces as corners in counter-clockwise order seen from outside.
const float kDodecahedronRadius = 1.258408f;
const float kDodecahedronCorners[20][3] = {
    {0.607f, 0.0f, 0.795f},      {0.188f, 0.577f, 0.795f},  {-0.491f, 0.357f, 0.795f},   {-0.491f, -0.357f, 0.795f},
    {0.188f, -0.577f, 0.795f},   {0.982f, 0.0f, 0.188f},    {0.795f, 0.577f, -0.188f},   {0.304f, 0.934f, 0.188f},
    {-0.304f, 0.934f, -0.188f},  {-0.795f, 0.577f, 0.188f}, {-0.982f, 0.0f, -0.188f},    {-0.795f, -0.577f, 0.188f},
    {-0.304f, -0.934f, -0.188f}, {0.304f, -0.934f, 0.188f}, {0.795f, -0.577f, -0.188f},  {0.491f, 0.357f, -0.795f},
    {-0.188f, 0.577f, -0.795f},  {-0.607f, 0.0f, -0.795f},  {-0.188f, -0.577f, -0.795f}, {0.491f, -0.357f, -0.795f}};
const unsigned char kDodecahedronFaces[12][5] = {{3, 4, 0, 1, 2},    {7, 1, 0, 5, 6},      {14, 5, 0, 4, 13},    {9, 2, 1, 7, 8},
                                                 {11, 3, 2, 9, 10},  {13, 4, 3, 11, 12},   {15, 6, 5, 14, 19},   {8, 7, 6, 15, 16},
                                                 {10, 9, 8, 16, 17}, {12, 11, 10, 17, 18}, {14, 13, 12, 18, 19}, {17, 16, 15, 19, 18}};
} // namespace

void GfxDevice::ImmediateShape(float x, float y, float z, float scale, ImmediateShapeType shape)
{
    if (shape == kImmediateShapeCube)
    {
        ImmediateBegin(kPrimitiveQuads, nullptr);
        ImmediateNormal(0.0f, 0.0f, 0.0f);
        for (const signed char* corner : kCubeCorners)
            ImmediateVertex(x + corner[0] * scale, y + corner[1] * scale, z + corner[2] * scale);
        ImmediateEnd();
        return;
    }
    if (shape == kImmediateShapeSphere)
    {
        const float r = kDodecahedronRadius * scale;
        ImmediateBegin(kPrimitiveTriangles, nullptr);
        ImmediateNormal(0.0f, 0.0f, 0.0f);
        // Each pentagon as a fan of three triangles.
        for (const unsigned char* face : kDodecahedronFaces)
            for (int t = 1; t <= 3; ++t)
                for (int corner : {face[0], face[t], face[t + 1]})
                {
                    const float* d = kDodecahedronCorners[corner];
                    ImmediateVertex(x + d[0] * r, y + d[1] * r, z + d[2] * r);
                }
        ImmediateEnd();
        return;
    }
    ErrorString("Unknown ImmediateShape");
}

void GfxDevice::ResetFrameStats()
{
    m_Stats.ResetFrame();
}

void GfxDevice::BeginFrameStats()
{
    m_Stats.BeginFrameStats();
}

void GfxDevice::EndFrameStats()
{
    m_Stats.EndClientFrameStats();
}

void GfxDevice::SaveDrawStats()
{
    m_SavedStats.CopyAllDrawStats(m_Stats);
    m_SavedStats.CopyClientStats(m_Stats);
}

void GfxDevice::RestoreDrawStats()
{
    m_Stats.CopyAllDrawStats(m_SavedStats);
    m_Stats.CopyClientStats(m_SavedStats);
}

void GfxDevice::SetGlobalDepthBias(float bias, float slopeBias)
{
    m_GlobalDepthBias = bias;
    m_GlobalSlopeDepthBias = slopeBias;
}

void GfxDevice::CalculateDeviceProjectionMatrix(Matrix4x4f& m, bool usesOpenGLTextureCoords, bool invertY) const
{
    if (usesOpenGLTextureCoords)
        return;
    if (invertY)
    {
        for (int column = 0; column < 4; ++column)
            m.Get(1, column) = -m.Get(1, column);
    }
    // Depth from -1..1 to 0..1.
    for (int column = 0; column < 4; ++column)
        m.Get(2, column) = 0.5f * m.Get(2, column) + 0.5f * m.Get(3, column);
}

RenderTextureFormat GfxDevice::GetDefaultHDRRTFormat() const
{
    return 2;
}

uint32_t GfxDevice::GetNativeTextureID(TextureID id)
{
    return static_cast<uint32_t>(TextureIdMap::QueryNativeTexture(id));
}

void GfxDevice::InsertCustomMarker(int eventID)
{
    if (GfxDevicePluginMarkerFunc* renderMarker = s_PluginRenderMarker.load(std::memory_order_acquire))
        renderMarker(eventID);
}

ComputeBufferID GfxDevice::CreateComputeBufferID()
{
    return ms_ComputeBufferIDGenerator.fetch_add(1, std::memory_order_seq_cst) + 1;
}

int GfxDevice::GetMultiGPUCount() const
{
    return 1;
}

DynamicVBO& GfxDevice::GetDynamicVBO()
{
    if (m_DynamicVBO == nullptr)
        m_DynamicVBO = CreateDynamicVBO();
    return *m_DynamicVBO;
}

void GfxDevice::DeleteDynamicVBO()
{
    if (m_DynamicVBO != nullptr)
        ORVIK_DELETE(m_DynamicVBO, kMemGfxDevice);
}

void GfxDevice::LinkBuffer(GfxBufferListNode& list, GfxBuffer* buffer)
{
    if (buffer == nullptr || static_cast<GfxBufferListNode*>(buffer) == &list)
        return;
    buffer->InsertAfter(list);
}

void GfxDevice::UnlinkBuffer(GfxBuffer* buffer)
{
    if (buffer != nullptr && buffer->IsLinked())
        buffer->RemoveFromList();
}

int GfxDevice::CountBuffers(const GfxBufferListNode& list, GfxBufferLabel label)
{
    int count = 0;
    for (const GfxBufferListNode* node = list.next; node != &list; node = node->next)
        count += static_cast<const GfxBuffer*>(node)->GetLabel() == label ? 1 : 0;
    return count;
}

size_t GfxDevice::SumBuffers(const GfxBufferListNode& list, GfxBufferLabel label)
{
    size_t bytes = 0;
    for (const GfxBufferListNode* node = list.next; node != &list; node = node->next)
    {
        const GfxBuffer* buffer = static_cast<const GfxBuffer*>(node);
        if (buffer->GetLabel() == label)
            bytes += buffer->GetBufferSize();
    }
    return bytes;
}

int GfxDevice::GetTotalVBOCount() const
{
    return GetTotalIndexBufferCount(kGfxBufferLabelDefault) + GetTotalVertexBufferCount(kGfxBufferLabelDefault);
}

size_t GfxDevice::GetTotalVBOBytes() const
{
    return GetTotalIndexBufferBytes(kGfxBufferLabelDefault) + GetTotalVertexBufferBytes(kGfxBufferLabelDefault);
}

void GfxDevice::CleanupSharedBuffers()
{
    if (m_Immediate != nullptr)
        ORVIK_DELETE(m_Immediate, kMemGfxDevice);
    if (m_CustomIndexBuffer != nullptr)
    {
        DeleteIndexBuffer(m_CustomIndexBuffer);
        m_CustomIndexBuffer = nullptr;
    }
    if (m_AllWhiteVertexStream != nullptr)
    {
        DeleteVertexBuffer(m_AllWhiteVertexStream);
        m_AllWhiteVertexStream = nullptr;
    }
}

void GfxThreadableDevice::SetShadersMainThread(Kromel::SubProgram**, const Kromel::PropertySheet*, Kromel::ShaderPassContext&)
{
    ErrorString("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

void GfxThreadableDevice::OnDeviceCreated(bool) {}

void GfxThreadableDevice::SetTextureCombinersThreadable(TextureCombinersHandle, const TexEnvData*, const Vector4f*, const ColorRGBAf*) {}

void GfxThreadableDevice::SetShadersThreadable(GpuProgram**, const GpuProgramParameters**, uint8_t const* const*) {}

bool IsGfxDevice()
{
    return s_GfxDevice.load(std::memory_order_acquire) != nullptr;
}

GfxDevice* GetUncheckedGfxDevice()
{
    return s_GfxDevice.load(std::memory_order_acquire);
}

void SetGfxDevice(GfxDevice* device)
{
    s_GfxDevice.store(device, std::memory_order_release);
}

void DestroyGfxDevice()
{
    GfxDevice* device = s_GfxDevice.load(std::memory_order_acquire);
    if (device == nullptr)
        return;
    SendGfxDevicePluginEvent(kGfxDeviceEventShutdown);
    SetGfxDevice(nullptr);
    DeleteDevice(device);
}

GfxDevice* GetUncheckedRealGfxDevice()
{
    GfxDevice* real = s_RealGfxDevice.load(std::memory_order_acquire);
    return real != nullptr ? real : s_GfxDevice.load(std::memory_order_acquire);
}

GfxDevice& GetRealGfxDevice()
{
    GfxDevice* device = GetUncheckedRealGfxDevice();
    if (device == nullptr)
    {
        ErrorString("GetRealGfxDevice called without a graphics device");
        std::abort();
    }
    return *device;
}

void SetRealGfxDevice(GfxDevice* device)
{
    s_RealGfxDevice.store(device, std::memory_order_release);
    SetRealGfxDeviceThreadOwnership();
}

void SetRealGfxDeviceThreadOwnership()
{
    s_RealGfxDeviceThreadId.store(std::this_thread::get_id(), std::memory_order_release);
}

bool IsRealGfxDeviceThreadOwner()
{
    if (s_RealGfxDevice.load(std::memory_order_acquire) == nullptr)
        return true;
    return s_RealGfxDeviceThreadId.load(std::memory_order_acquire) == std::this_thread::get_id();
}

void DestroyRealGfxDevice()
{
    GfxDevice* device = s_RealGfxDevice.exchange(nullptr, std::memory_order_acq_rel);
    if (device != nullptr)
        DeleteDevice(device);
}

void SetGfxThreadingMode(GfxThreadingMode mode)
{
    s_GfxThreadingMode.store(mode, std::memory_order_release);
}

GfxThreadingMode GetGfxThreadingMode()
{
    return static_cast<GfxThreadingMode>(s_GfxThreadingMode.load(std::memory_order_acquire));
}

bool IsThreadableGfxDevice(GfxDeviceRenderer renderer)
{
    return renderer >= 0 && renderer <= 14 && ((0x7047u >> renderer) & 1u) != 0;
}

void SetGfxDevicePluginCallbacks(GfxDevicePluginEventFunc* deviceEvent, GfxDevicePluginMarkerFunc* renderMarker)
{
    s_PluginDeviceEvent.store(deviceEvent, std::memory_order_release);
    s_PluginRenderMarker.store(renderMarker, std::memory_order_release);
}

void SendGfxDevicePluginEvent(GfxDeviceEventType event)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    if (GfxDevicePluginEventFunc* deviceEvent = s_PluginDeviceEvent.load(std::memory_order_acquire))
        deviceEvent(device->GetNativeGfxDevice(), device->GetRenderer(), event);
}
