// Enumerations and small records of the graphics device interface, shared by
// the device, its callers and native plug-ins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector4.h"

// The graphics back end (0 to 14). 0 is OpenGL, the only one this player
// creates; 4 is the null device.
enum GfxDeviceRenderer : int
{
    kGfxRendererOpenGL = 0,
    kGfxRendererNull = 4,
    kGfxRendererCount = 15
};

// 0 direct (no client), 1 a threaded client with a render thread, 2 a client
// without a render thread.
enum GfxThreadingMode : int
{
    kGfxThreadingModeDirect = 0,
    kGfxThreadingModeThreaded = 1,
    kGfxThreadingModeNonThreaded = 2
};

// Events native plug-ins receive about the device.
enum GfxDeviceEventType
{
    kGfxDeviceEventInitialize = 0,
    kGfxDeviceEventShutdown = 1
};

// When the player loop presents a finished frame.
enum GfxPresentMode
{
    // Present just before the next frame's update starts.
    kPresentBeforeUpdate = 0,
    // Present right after the frame has been drawn.
    kPresentAfterDraw = 1
};

// The eye a stereoscopic frame renders into.
enum StereoscopicEye
{
    kStereoscopicEyeLeft = 0,
    kStereoscopicEyeRight = 1,
    kStereoscopicEyeDefault = 2
};

enum GfxPrimitiveType : int
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5
};

// The primitives a draw of `count` vertices (or indices) makes, for the frame
// statistics.
inline int GetPrimitiveCount(GfxPrimitiveType topology, int count)
{
    switch (topology)
    {
    case kPrimitiveTriangles:
        return count / 3;
    case kPrimitiveTriangleStrip:
        return count > 2 ? count - 2 : 0;
    case kPrimitiveQuads:
        return count / 4;
    case kPrimitiveLines:
        return count / 2;
    case kPrimitiveLineStrip:
        return count > 1 ? count - 1 : 0;
    default:
        return count;
    }
}

// 0 ordinary buffers, 1 the device's own; totals without a label count 0 only.
enum GfxBufferLabel : int
{
    kGfxBufferLabelDefault = 0,
    kGfxBufferLabelInternal = 1
};

// How a buffer is used: 0 written once; 1 rewritten often (dynamic meshes,
// CPU-skinned output); 2 written piece after piece, wrapping around (the
// dynamic vertex buffer); 3 written by the GPU (skinning output); 4 kept in
// main memory without a buffer object (the OpenGL device's dynamic buffer).
enum GfxBufferMode : int
{
    kGfxBufferModeImmutable = 0,
    kGfxBufferModeDynamic = 1,
    kGfxBufferModeCircular = 2,
    kGfxBufferModeStreamOut = 3,
    kGfxBufferModeClientMemory = 4
};

enum ShaderType : int
{
    kShaderNone = 0,
    kShaderVertex = 1,
    kShaderFragment = 2,
    kShaderGeometry = 3,
    kShaderHull = 4,
    kShaderDomain = 5,
    kShaderTypeCount = 6
};

enum TextureDimension : int
{
    kTexDimUnknown = -1,
    kTexDimNone = 0,
    kTexDim1D = 1,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCUBE = 4,
    kTexDimAny = 5
};

enum TextureFilterMode : int
{
    kTexFilterNearest = 0,
    kTexFilterBilinear = 1,
    kTexFilterTrilinear = 2
};

enum TextureWrapMode : int
{
    kTexWrapRepeat = 0,
    kTexWrapClamp = 1
};

enum TextureUsageMode : int
{
    kTexUsageNone = 0,
    // Lightmaps stored RGBM-encoded.
    kTexUsageLightmapRGBM = 2
};

// Flags of the texture uploads.
enum TextureUploadFlags
{
    // Allocate every level instead of replacing the levels' contents.
    kUploadTextureDontUseSubImage = 1 << 1
};

// Pixel formats of textures and images (only those used so far).
typedef int RenderTextureFormat;

// The named render-texture formats (values 10 and 17-21 have no layout on
// the OpenGL device and are reported unsupported).
enum RenderTextureFormatValue : int
{
    kRTFormatARGB32 = 0,
    kRTFormatDepth = 1,
    kRTFormatARGBHalf = 2,
    kRTFormatShadowMap = 3,
    kRTFormatRGB565 = 4,
    kRTFormatARGB4444 = 5,
    kRTFormatARGB1555 = 6,
    kRTFormatDefault = 7,
    kRTFormatARGB2101010 = 8,
    kRTFormatDefaultHDR = 9,
    kRTFormatARGBFloat = 11,
    kRTFormatRGFloat = 12,
    kRTFormatRGHalf = 13,
    kRTFormatRFloat = 14,
    kRTFormatRHalf = 15,
    kRTFormatR8 = 16,
    kRTFormatCount = 22
};

enum DepthBufferFormat : int
{
    kDepthFormatNone = 0,
    kDepthFormat16 = 1,
    kDepthFormat24 = 2
};

enum CubemapFace : int
{
    kCubeFaceUnknown = -1,
    kCubeFacePX = 0,
    kCubeFaceNX = 1,
    kCubeFacePY = 2,
    kCubeFaceNY = 3,
    kCubeFacePZ = 4,
    kCubeFaceNZ = 5
};

enum CullMode : int
{
    kCullUnknown = -1,
    kCullOff = 0,
    kCullFront = 1,
    kCullBack = 2
};

enum FogMode : int
{
    kFogUnknown = -1,
    kFogDisabled = 0,
    kFogLinear = 1,
    kFogExp = 2,
    kFogExp2 = 3
};

enum ColorMaterialMode : int
{
    kColorMatUnknown = -1,
    kColorMatDisabled = 0,
    kColorMatEmission = 1,
    kColorMatAmbientAndDiffuse = 2
};

// Shapes of GfxDevice::ImmediateShape (values from callers are checked).
enum ImmediateShapeType : int
{
    kImmediateShapeCube = 0,
    kImmediateShapeSphere = 1
};

// Clear flags of GfxDevice::Clear.
enum GfxClearFlags
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearAll = 7
};

// The random-write slots SetRandomWriteTargetTexture and
// SetRandomWriteTargetBuffer bind: 0 to kGfxRandomWriteSlotCount - 1.
enum
{
    kGfxRandomWriteSlotCount = 8
};

// An engine texture as the device knows it (CreateTextureID); 0 is none.
struct TextureID
{
    TextureID() : m_ID(0) {}
    explicit TextureID(int id) : m_ID(id) {}
    bool IsValid() const { return m_ID != 0; }
    bool operator==(const TextureID& o) const { return m_ID == o.m_ID; }
    bool operator!=(const TextureID& o) const { return m_ID != o.m_ID; }
    int m_ID;
};

// A compute buffer as the device knows it (CreateComputeBufferID); 0 is none.
typedef uint32_t ComputeBufferID;

// The 16 bytes a draw needs of one bound texture.
struct TexEnvData
{
    TextureID textureID;
    float mipBias;
    int32_t texDim;
    uint32_t flags;
};
static_assert(sizeof(TexEnvData) == 16, "the prepared value block holds 16 bytes per texture");

// An opaque handle to a device object.
struct ObjectHandle
{
    ObjectHandle() : object(nullptr) {}
    explicit ObjectHandle(void* o) : object(o) {}
    bool IsValid() const { return object != nullptr; }
    void Reset() { object = nullptr; }
    void* object;
};
typedef ObjectHandle TextureCombinersHandle;
typedef ObjectHandle RenderSurfaceHandle;
typedef ObjectHandle ComputeProgramHandle;
typedef ObjectHandle ConstantBufferHandle;

// Render state descriptions; equal descriptions give the same device object.
struct GfxBlendState
{
    uint8_t srcBlend = 1, dstBlend = 0, srcBlendAlpha = 1, dstBlendAlpha = 0;
    uint8_t blendOp = 0, blendOpAlpha = 0, renderTargetWriteMask = 15, alphaTest = 0;
    bool alphaToMask = false;
    bool operator<(const GfxBlendState& o) const { return std::memcmp(this, &o, sizeof(*this)) < 0; }
};

struct GfxDepthState
{
    bool depthWrite = true;
    int8_t depthFunc = 4;
    bool operator<(const GfxDepthState& o) const { return std::memcmp(this, &o, sizeof(*this)) < 0; }
};

struct GfxStencilState
{
    bool stencilEnable = false;
    uint8_t readMask = 255, writeMask = 255;
    uint8_t stencilFuncFront = 8, stencilPassOpFront = 0, stencilFailOpFront = 0, stencilZFailOpFront = 0;
    uint8_t stencilFuncBack = 8, stencilPassOpBack = 0, stencilFailOpBack = 0, stencilZFailOpBack = 0;
    bool operator<(const GfxStencilState& o) const { return std::memcmp(this, &o, sizeof(*this)) < 0; }
};

struct GfxRasterState
{
    int cullMode = kCullBack;
    int sliceDepthBias = 0;
    float slopeScaledDepthBias = 0.0f;
    bool operator<(const GfxRasterState& o) const { return std::memcmp(this, &o, sizeof(*this)) < 0; }
};

// The device objects made from those descriptions.
struct DeviceBlendState
{
    GfxBlendState sourceState;
};
struct DeviceDepthState
{
    GfxDepthState sourceState;
};
struct DeviceStencilState
{
    GfxStencilState sourceState;
};
struct DeviceRasterState
{
    GfxRasterState sourceState;
};

struct GfxFogParams
{
    int mode;
    ColorRGBAf color;
    float start;
    float end;
    float density;
};

struct GfxMaterialParams
{
    Vector4f ambient;
    Vector4f diffuse;
    Vector4f specular;
    Vector4f emissive;
    float shininess;
};

enum LightType
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2
};

// One fixed-function vertex light.
struct GfxVertexLight
{
    Vector4f position; // direction for directional lights
    Vector4f spotDirection;
    Vector4f color;
    float range;
    float quadAtten;
    float spotAngle; // degrees; 0 or below: not a spot
    int type;
};

// One range of a DrawBuffers call.
struct DrawBuffersRange
{
    GfxPrimitiveType topology = kPrimitiveTriangles;
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0;
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
};

class VertexBuffer;
class IndexBuffer;

struct VertexStreamSource
{
    VertexBuffer* buffer = nullptr;
    uint32_t stride = 0;
};

class RenderSurfaceBase;

struct GfxRenderTargetSetup
{
    enum
    {
        kMaxColorSurfaces = 8
    };
    RenderSurfaceBase* color[kMaxColorSurfaces] = {};
    RenderSurfaceBase* depth = nullptr;
    int colorCount = 0;
    int mipLevel = 0;
    CubemapFace cubemapFace = kCubeFaceUnknown;
    uint32_t flags = 0;
    // The surfaces' one-shot load and store actions.
    uint8_t colorLoadAction[kMaxColorSurfaces] = {};
    uint8_t colorStoreAction[kMaxColorSurfaces] = {};
    uint8_t depthLoadAction = 0;
    uint8_t depthStoreAction = 0;
};
