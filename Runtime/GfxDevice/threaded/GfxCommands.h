// The commands the device client writes and the render-thread worker reads,
// and the client-side objects the commands point to. Writer and reader live
// in one process: payloads hold raw pointers in native byte order.
#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/VertexChannelsInfo.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

enum GfxCommand : uint32_t
{
    kGfxCmd_InvalidateState = 10001,
    kGfxCmd_SetMaxBufferedFrames = 10003,
    kGfxCmd_Clear = 10004,
    kGfxCmd_SetUserBackfaceMode = 10005,
    kGfxCmd_SetForceCullMode = 10006,
    kGfxCmd_SetInvertProjectionMatrix = 10007,
    kGfxCmd_CreateBlendState = 10009,
    kGfxCmd_CreateDepthState = 10010,
    kGfxCmd_CreateStencilState = 10011,
    kGfxCmd_CreateRasterState = 10012,
    kGfxCmd_SetBlendState = 10013,
    kGfxCmd_SetDepthState = 10014,
    kGfxCmd_SetStencilState = 10015,
    kGfxCmd_SetRasterState = 10016,
    kGfxCmd_SetSRGBWrite = 10017,
    kGfxCmd_SetWorldMatrix = 10018,
    kGfxCmd_SetViewMatrix = 10019,
    kGfxCmd_SetProjectionMatrix = 10020,
    kGfxCmd_SetLODFade = 10021,
    kGfxCmd_SetFFLightmapScaleOffset = 10022,
    kGfxCmd_SetBackfaceMode = 10023,
    kGfxCmd_SetFFLighting = 10024,
    kGfxCmd_SetFFMaterial = 10025,
    kGfxCmd_SetFFColor = 10026,
    kGfxCmd_SetViewport = 10027,
    kGfxCmd_SetScissorRect = 10028,
    kGfxCmd_DisableScissor = 10029,
    kGfxCmd_CreateTextureCombiners = 10030,
    kGfxCmd_DeleteTextureCombiners = 10031,
    kGfxCmd_SetTextureCombiners = 10032,
    kGfxCmd_SetTexture = 10033,
    kGfxCmd_SetTextureParams = 10034,
    kGfxCmd_SetMaterialProperties = 10035,
    kGfxCmd_CreateGpuProgram = 10036,
    kGfxCmd_SetShadersMainThread = 10037,
    kGfxCmd_DestroySubProgram = 10038,
    kGfxCmd_SetConstantBufferInfo = 10039,
    kGfxCmd_DisableLights = 10040,
    kGfxCmd_SetLight = 10041,
    kGfxCmd_SetAmbient = 10042,
    kGfxCmd_EnableFFFog = 10043,
    kGfxCmd_DisableFFFog = 10044,
    kGfxCmd_EndGeometryJobFrame = 10045,
    kGfxCmd_SyncGeometryJob = 10046,
    kGfxCmd_ScheduleGeometryJobsInternal = 10047,
    kGfxCmd_BeginDynamicBatching = 10048,
    kGfxCmd_AddStaticBatchStats = 10049,
    kGfxCmd_DynamicBatchMesh = 10050,
    kGfxCmd_DynamicBatchBillboards = 10051,
    kGfxCmd_DynamicBatchSprite = 10052,
    kGfxCmd_EndDynamicBatching = 10053,
    kGfxCmd_AddBatchingStats = 10054,
    kGfxCmd_AddSetPassStat = 10055,
    kGfxCmd_ReleaseSharedMeshData = 10056,
    kGfxCmd_ReleaseSharedTextureData = 10057,
    kGfxCmd_CreateGPUSkinPoseBuffer = 10058,
    kGfxCmd_DeleteGPUSkinPoseBuffer = 10059,
    kGfxCmd_UpdateSkinPoseBuffer = 10060,
    kGfxCmd_SkinOnGPU = 10061,
    kGfxCmd_CreateRenderColorSurface = 10062,
    kGfxCmd_CreateRenderDepthSurface = 10063,
    kGfxCmd_DestroyRenderSurface = 10064,
    kGfxCmd_DiscardContents = 10065,
    kGfxCmd_SetRenderTargets = 10066,
    kGfxCmd_ResolveColorSurface = 10067,
    kGfxCmd_ResolveDepthIntoTexture = 10068,
    kGfxCmd_SetSurfaceFlags = 10069,
    kGfxCmd_RegisterNativeTexture = 10070,
    kGfxCmd_UnregisterNativeTexture = 10071,
    kGfxCmd_UploadTexture2D = 10072,
    kGfxCmd_UploadTextureSubData2D = 10073,
    kGfxCmd_UploadTextureCube = 10074,
    kGfxCmd_UploadTexture3D = 10075,
    kGfxCmd_DeleteTexture = 10076,
    kGfxCmd_CreateSparseTexture = 10077,
    kGfxCmd_UploadSparseTextureTile = 10078,
    kGfxCmd_BeginFrame = 10079,
    kGfxCmd_EndFrame = 10080,
    kGfxCmd_PresentFrame = 10081,
    kGfxCmd_FinishRendering = 10083,
    kGfxCmd_InsertCPUFence = 10084,
    kGfxCmd_ImmediateVertex = 10085,
    kGfxCmd_ImmediateNormal = 10086,
    kGfxCmd_ImmediateColor = 10087,
    kGfxCmd_ImmediateTexCoordAll = 10088,
    kGfxCmd_ImmediateTexCoord = 10089,
    kGfxCmd_ImmediateBegin = 10090,
    kGfxCmd_ImmediateEnd = 10091,
    kGfxCmd_CaptureScreenshot = 10092,
    kGfxCmd_ReadbackImage = 10093,
    kGfxCmd_GrabIntoRenderTexture = 10094,
    kGfxCmd_SetActiveContext = 10095,
    kGfxCmd_ResetFrameStats = 10096,
    kGfxCmd_BeginFrameStats = 10097,
    kGfxCmd_EndFrameStats = 10098,
    kGfxCmd_SaveDrawStats = 10099,
    kGfxCmd_RestoreDrawStats = 10100,
    kGfxCmd_SynchronizeStats = 10101,
    kGfxCmd_SetGlobalDepthBias = 10102,
    kGfxCmd_SetWireframe = 10104,
    kGfxCmd_Quit = 10105,
    kGfxCmd_CreateIndexBuffer = 10106,
    kGfxCmd_UpdateIndexBuffer = 10107,
    kGfxCmd_EndWriteIndices = 10108,
    kGfxCmd_DeleteIndexBuffer = 10109,
    kGfxCmd_CreateVertexBuffer = 10110,
    kGfxCmd_UpdateVertexBuffer = 10111,
    kGfxCmd_EndWriteVertices = 10112,
    kGfxCmd_DeleteVertexBuffer = 10113,
    kGfxCmd_GetVertexDeclaration = 10114,
    kGfxCmd_DrawBuffers = 10115,
    kGfxCmd_DynamicVBOReleaseChunk = 10116,
    kGfxCmd_DynamicVBODrawChunk = 10117,
    kGfxCmd_CallDisplayList = 10118,
    kGfxCmd_EndDisplayList = 10119,
    kGfxCmd_ReleaseThreadOwnership = 10126,
    kGfxCmd_AcquireThreadOwnership = 10127,
    kGfxCmd_InsertCustomMarker = 10137,
    kGfxCmd_SetComputeBufferData = 10138,
    kGfxCmd_GetComputeBufferData = 10139,
    kGfxCmd_CopyComputeBufferCount = 10140,
    kGfxCmd_SetRandomWriteTargetTexture = 10141,
    kGfxCmd_SetRandomWriteTargetBuffer = 10142,
    kGfxCmd_ClearRandomWriteTargets = 10143,
    kGfxCmd_CreateComputeProgram = 10144,
    kGfxCmd_DestroyComputeProgram = 10145,
    kGfxCmd_CreateComputeConstantBuffers = 10146,
    kGfxCmd_DestroyComputeConstantBuffers = 10147,
    kGfxCmd_CreateComputeBuffer = 10148,
    kGfxCmd_DestroyComputeBuffer = 10149,
    kGfxCmd_UpdateComputeConstantBuffers = 10150,
    kGfxCmd_SetComputeProgram = 10151,
    kGfxCmd_UpdateComputeResources = 10152,
    kGfxCmd_DispatchComputeProgram = 10153,
    kGfxCmd_DrawNullGeometry = 10154,
    kGfxCmd_DrawNullGeometryIndirect = 10155,
    kGfxCmd_SetStereoTarget = 10158,
    kGfxCmd_SetDisplayTarget = 10159,

    kGfxCmd_First = 10001,
    kGfxCmd_Last = 10159
};

// Client state objects: the description the caller receives, and the real
// device's object once it is made.
template <class Description, class Real> struct ClientDeviceState
{
    Description description;
    const Real* internalState = nullptr;
};
typedef ClientDeviceState<GfxBlendState, DeviceBlendState> ClientDeviceBlendState;
typedef ClientDeviceState<GfxDepthState, DeviceDepthState> ClientDeviceDepthState;
typedef ClientDeviceState<GfxStencilState, DeviceStencilState> ClientDeviceStencilState;
typedef ClientDeviceState<GfxRasterState, DeviceRasterState> ClientDeviceRasterState;

class ThreadedIndexBuffer : public IndexBuffer
{
public:
    void* stagingData = nullptr;
    uint64_t stagingOffset = 0;
    uint64_t stagingSize = 0;
    IndexBuffer* internalBuffer = nullptr;
};

class ThreadedVertexBuffer : public VertexBuffer
{
public:
    void* stagingData = nullptr;
    uint64_t stagingOffset = 0;
    uint64_t stagingSize = 0;
    VertexBuffer* internalBuffer = nullptr;
};

class ThreadedVertexDeclaration : public VertexDeclaration
{
public:
    VertexDeclaration* internalDecl = nullptr;
    bool created = false;
};

// A render surface handed out by the client: the caller reads the base
// fields; internalHandle is the real device's surface (null until made, and
// null for the back buffer, which a render-target setup then stands for).
class ClientDeviceRenderSurface : public RenderSurfaceBase
{
public:
    RenderSurfaceBase* internalHandle = nullptr;
    int dimension = 2;
    int depthFormat = 0;
    // 0 contents not needed, 1 cleared, 2 drawn into, 3 left holding drawn
    // contents when the render target changed.
    int loadState = 0;
};

namespace Kromel
{
struct TextureBinding;
}

struct ClientDeviceTextureCombiners
{
    TextureCombinersHandle internalHandle;
    // The caller's bindings (they live with the shader pass that made the
    // combiners) and their count.
    const Kromel::TextureBinding* bindings = nullptr;
    int count = 0;
};

struct ClientDeviceComputeProgram
{
    ComputeProgramHandle internalHandle;
};

struct ClientDeviceConstantBuffer
{
    ConstantBufferHandle internalHandle;
    uint32_t size = 0;
};

struct ThreadedGPUSkinPoseBuffer
{
    void* internalBuffer = nullptr;
    uint32_t boneCount = 0;
};

// Local tables the reader and the direct road fill from counts given by
// callers or the stream hold at most this many entries.
const unsigned kGfxMaxLocalTableEntries = 16;

class CreateGpuProgramOutput;
class GpuProgram;
class GpuProgramParameters;
class ImageReference;
struct GeometryJobInstruction;

// Payload records of the commands that carry more than a value or two. The
// writer stores each whole (8-byte aligned when it holds pointers), the
// reader takes it from the same place.
namespace gfxcmd
{
struct SetTextureParams
{
    TextureID texture;
    int dimension, filter, wrap, anisoLevel;
    uint32_t hasMipMap;
    int colorSpace;
};
struct UploadTexture2D
{
    TextureID texture;
    int dimension, dataSize, width, height, format, mipCount;
    uint32_t uploadFlags;
    int usageMode, colorSpace;
    uint32_t hasData;
};
struct UploadTextureSubData2D
{
    TextureID texture;
    int dataSize, mipLevel, x, y, width, height, format, colorSpace;
    uint32_t hasData;
};
struct UploadTextureCube
{
    TextureID texture;
    int dataSize, faceDataSize, size, format, mipCount;
    uint32_t uploadFlags;
    int colorSpace;
    uint32_t hasData;
};
struct UploadTexture3D
{
    TextureID texture;
    int dataSize, width, height, depth, format, mipCount;
    uint32_t uploadFlags;
    uint32_t hasData;
};
struct CreateSparseTexture
{
    TextureID texture;
    int width, height, format, mipCount, colorSpace;
    int* tileWidth;
    int* tileHeight;
};
struct UploadSparseTextureTile
{
    TextureID texture;
    int tileX, tileY, mip, dataSize, pitch;
    uint32_t hasData;
};
struct RegisterNativeTexture
{
    TextureID texture;
    int64_t nativeTexture;
};
struct CreateRenderColorSurface
{
    ClientDeviceRenderSurface* surface;
    TextureID texture;
    int width, height, samples, depth, dimension, format;
    uint32_t createFlags;
};
struct CreateRenderDepthSurface
{
    ClientDeviceRenderSurface* surface;
    TextureID texture;
    int width, height, samples, dimension, depthFormat;
    uint32_t createFlags;
};
struct SurfacePair
{
    ClientDeviceRenderSurface* first;
    ClientDeviceRenderSurface* second;
};
struct SetSurfaceFlags
{
    ClientDeviceRenderSurface* surface;
    uint32_t flags, keepFlags;
};
struct GrabIntoRenderTexture
{
    ClientDeviceRenderSurface* color;
    ClientDeviceRenderSurface* depth;
    int x, y, width, height;
};
struct ReadbackImage
{
    ImageReference* image;
    int left, bottom, width, height, destX, destY;
    bool* result;
};
struct CreateGpuProgram
{
    const char* source;
    CreateGpuProgramOutput* output;
    GpuProgram** result;
};
struct SetShaders
{
    GpuProgram* programs[6];
    const GpuProgramParameters* params[6];
    int sizes[6];
};
struct ScheduleGeometryJobs
{
    void* jobFunction;
    uint32_t count;
};
struct BeginDynamicBatching
{
    ChannelAssigns channels;
    uint32_t channelsInVBO;
    uint64_t maxVertices, maxIndices;
    int topology;
};
struct DynamicBatchMesh
{
    Matrix4x4f matrix;
    VertexStreamSource vertices;
    uint32_t firstVertex, vertexCount;
    const uint16_t* indices;
    uint32_t indexCount;
};
struct DynamicBatchSprite
{
    Matrix4x4f matrix;
    uint32_t hasMatrix;
    const void* sprite;
    ColorRGBA32 color;
};
struct SkinOnGPU
{
    VertexStreamSource source;
    void* destination;
    ThreadedGPUSkinPoseBuffer* poseBuffer;
    void* secondSource;
    uint32_t vertexCount, boneCount, channelMask, lastThisFrame;
};
struct ConstantBufferEntry
{
    ClientDeviceConstantBuffer* buffer;
    uint32_t size, offset;
    int bindPoint;
};
} // namespace gfxcmd

// Byte-level helpers shared by writer and reader: every value takes a
// multiple of 4 bytes; pointers and 64-bit values start on 8 bytes.
#if defined(__GNUC__)
#define GFXSTREAM_INLINE inline __attribute__((always_inline))
#else
#define GFXSTREAM_INLINE inline
#endif

namespace gfxstream
{
GFXSTREAM_INLINE uint32_t AlignFor(uint32_t alignment)
{
    return alignment > 4 ? alignment : 4;
}

template <class T> GFXSTREAM_INLINE void Write(ThreadedStreamBuffer& stream, const T& value, uint32_t alignment = alignof(T) >= 8 ? 8 : 4)
{
    std::memcpy(stream.GetWriteDataPointer(sizeof(T), AlignFor(alignment)), &value, sizeof(T));
}

template <class T> GFXSTREAM_INLINE T Read(ThreadedStreamBuffer& stream, uint32_t alignment = alignof(T) >= 8 ? 8 : 4)
{
    T value{};
    if (const void* p = stream.GetReadDataPointer(sizeof(T), AlignFor(alignment)))
        std::memcpy(&value, p, sizeof(T));
    return value;
}

// The chunk size of a block streamed through a threaded ring: 1/256 of the
// ring, at least 4 KiB. Larger chunks mean fewer hand-overs per large block
// while the ring still holds many of them. Writer and reader share the ring,
// so both sides compute the same value.
GFXSTREAM_INLINE uint32_t StreamedChunkSize(const ThreadedStreamBuffer& stream)
{
    const uint32_t chunk = stream.GetBufferSize() / 256;
    return chunk > 4096 ? chunk & ~3u : 4096;
}

// A record read in place; null past the end of a non-threaded stream.
template <class T> GFXSTREAM_INLINE const T* ReadInPlace(ThreadedStreamBuffer& stream, uint32_t alignment = alignof(T) >= 8 ? 8 : 4)
{
    return static_cast<const T*>(stream.GetReadDataPointer(sizeof(T), AlignFor(alignment)));
}
// Lays out values from a position by the rules of Write, into memory
// reserved with ThreadedStreamBuffer::TryReserveContiguous.
struct ContiguousWriter
{
    uint8_t* buffer;
    uint32_t position;
    template <class T> GFXSTREAM_INLINE void Put(const T& value, uint32_t alignment = alignof(T) >= 8 ? 8 : 4)
    {
        const uint32_t align = AlignFor(alignment);
        position = (position + align - 1) & ~(align - 1);
        std::memcpy(buffer + position, &value, sizeof(T));
        position += (static_cast<uint32_t>(sizeof(T)) + align - 1) & ~(align - 1);
    }
    GFXSTREAM_INLINE void PutBytes(const void* data, uint32_t size)
    {
        std::memcpy(buffer + position, data, size);
        position += (size + 3) & ~3u;
    }
};

// Gives the read space back to the writer once at least minBytes were read
// since the last time (and always before the reader waits for data), so that
// frequent small commands do not each publish.
GFXSTREAM_INLINE void ReleaseReadBatched(ThreadedStreamBuffer& stream, uint32_t minBytes = 4096)
{
    if (stream.GetUnreleasedReadBytes() >= minBytes)
        stream.ReadReleaseData();
}
} // namespace gfxstream
