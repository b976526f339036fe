// The commands the device client writes and the render-thread worker reads,
// and the client-side objects the commands point to. Writer and reader live
// in one process: payloads hold raw pointers in native byte order.
#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/VertexChannelsInfo.h"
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
    kGfxCmd_SetTexture = 10033,
    kGfxCmd_DisableLights = 10040,
    kGfxCmd_SetLight = 10041,
    kGfxCmd_SetAmbient = 10042,
    kGfxCmd_EnableFFFog = 10043,
    kGfxCmd_DisableFFFog = 10044,
    kGfxCmd_DeleteTexture = 10076,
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
    kGfxCmd_DrawNullGeometry = 10154,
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

// Byte-level helpers shared by writer and reader: every value takes a
// multiple of 4 bytes; pointers and 64-bit values start on 8 bytes.
namespace gfxstream
{
inline uint32_t AlignFor(uint32_t alignment)
{
    return alignment > 4 ? alignment : 4;
}

template <class T> inline void Write(ThreadedStreamBuffer& stream, const T& value, uint32_t alignment = alignof(T) >= 8 ? 8 : 4)
{
    std::memcpy(stream.GetWriteDataPointer(sizeof(T), AlignFor(alignment)), &value, sizeof(T));
}

template <class T> inline T Read(ThreadedStreamBuffer& stream, uint32_t alignment = alignof(T) >= 8 ? 8 : 4)
{
    T value{};
    if (const void* p = stream.GetReadDataPointer(sizeof(T), AlignFor(alignment)))
        std::memcpy(&value, p, sizeof(T));
    return value;
}

// A record read in place; null past the end of a non-threaded stream.
template <class T> inline const T* ReadInPlace(ThreadedStreamBuffer& stream, uint32_t alignment = alignof(T) >= 8 ? 8 : 4)
{
    return static_cast<const T*>(stream.GetReadDataPointer(sizeof(T), AlignFor(alignment)));
}
} // namespace gfxstream
