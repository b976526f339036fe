// The graphics device: the abstract object every drawing subsystem reaches
// through GetGfxDevice. Its virtual operations are the lines of
// GfxDeviceCalls.h, in the order of the dispatch table, which binds every
// implementation (the OpenGL device, the threaded client, the null device).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceCallMacros.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/UniqueIDGenerator.h"

class ChannelAssigns;
class CreateGpuProgramOutput;
class DrawImmediate;
class DynamicVBO;
class GfxDisplayList;
class GpuProgram;
class GpuProgramParameters;
class ImageReference;
class MaterialPropertyBlock;
class SharedMeshData;
class SharedTextureData;
struct SpriteVertex;
struct VertexBufferData;
class VertexChannelsInfo;
namespace Kromel
{
struct FloatVal;
struct VectorVal;
class PropertySheet;
class ShaderPassContext;
struct TextureBinding;
class SubProgram;
} // namespace Kromel

class GfxDevice
{
public:
    GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    virtual ~GfxDevice();

    // The device calls (its virtual operations) follow at the end of the
    // class.

    // Non-virtual members.
    // Puts the base state back to its start; run by the constructor and once
    // more by the implementations' constructors.
    void OnCreate();
    // Ends the geometry-job frame and releases what OnCreate made; run by an
    // implementation's destructor.
    void OnDelete();
    DynamicVBO& GetDynamicVBO();
    void DeleteDynamicVBO();
    void OnCreateIndexBuffer(IndexBuffer* buffer) { LinkBuffer(m_IndexBufferList, buffer); }
    void OnCreateVertexBuffer(VertexBuffer* buffer) { LinkBuffer(m_VertexBufferList, buffer); }
    void OnDeleteIndexBuffer(IndexBuffer* buffer) { UnlinkBuffer(buffer); }
    void OnDeleteVertexBuffer(VertexBuffer* buffer) { UnlinkBuffer(buffer); }
    int GetTotalVBOCount() const;
    size_t GetTotalVBOBytes() const;
    int GetTotalIndexBufferCount(GfxBufferLabel label) const { return CountBuffers(m_IndexBufferList, label); }
    int GetTotalVertexBufferCount(GfxBufferLabel label) const { return CountBuffers(m_VertexBufferList, label); }
    size_t GetTotalIndexBufferBytes(GfxBufferLabel label) const { return SumBuffers(m_IndexBufferList, label); }
    size_t GetTotalVertexBufferBytes(GfxBufferLabel label) const { return SumBuffers(m_VertexBufferList, label); }
    void CleanupSharedBuffers();
    // The scratch index buffer of at least bytes bytes, or null.
    IndexBuffer* AcquireCustomIndexBuffer(size_t bytes);
    // A stream of vertexCount all-white ColorRGBA32 colours (stride 4).
    VertexStreamSource GetAllWhiteVertexStream(uint32_t vertexCount);
    int GetMaxStaticBatchIndices() const { return 32000; }
    // Fills the built-in light vectors of light index (0-7).
    void SetupVertexLightParams(int light, const GfxVertexLight& data);
    UniqueSmallID CreateGeometryJobID() { return m_GeometryJobIDs.CreateID(); }
    // The geometry-job tasks themselves, for a client whose ids name them.
    GeometryJobTasks& GetGeometryJobTasks() { return m_GeometryJobs; }
    void ScheduleGeometryJobs(GeometryJobFunc* jobFunction, const GeometryJobInstruction* instructions, uint32_t count)
    {
        ScheduleGeometryJobsInternal(jobFunction, instructions, count);
    }

    GfxDeviceRenderer GetRenderer() const { return m_Renderer; }
    bool IsInsideFrame() const { return m_InsideFrame; }
    bool IsRecording() const { return m_IsRecording; }
    bool IsThreadable() const { return m_IsThreadable; }
    // Whether a render thread runs this device's calls later: only then must
    // memory handed to a call stay alive after it returns (shared mesh and
    // texture data is released through the device, after the calls that read it).
    bool HasRenderThread() const { return m_HasRenderThread; }
    bool GetInvertProjectionMatrix() const { return m_InvertProjectionMatrix; }
    bool UsesOpenGLTextureCoords() const { return m_UsesOpenGLTextureCoords; }
    bool UsesHalfTexelOffset() const { return m_UsesHalfTexelOffset; }
    int GetMaxBufferedFrames() const { return m_MaxBufferedFrames; }
    DepthBufferFormat GetFramebufferDepthFormat() const { return m_FramebufferDepthFormat; }
    int GetStencilRefWhenStencilWasSkipped() const { return m_StencilRefWhenStencilWasSkipped; }
    float GetGlobalDepthBias() const { return m_GlobalDepthBias; }
    float GetGlobalSlopeDepthBias() const { return m_GlobalSlopeDepthBias; }
    CubemapFace GetCurrentCubemapFace() const { return m_CurrentCubemapFace; }
    const GfxFogParams& GetFogParams() const { return m_FogParams; }
    bool GetUserBackfaceMode() const { return m_UserBackfaceMode; }
    CullMode GetForceCullMode() const { return m_ForceCullMode; }
    void* GetActiveRenderTexture() const { return m_ActiveRenderTexture; }
    void SetActiveRenderTexture(void* rt) { m_ActiveRenderTexture = rt; }
    BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParamValues; }
    const BuiltinShaderParamValues& GetBuiltinParamValues() const { return m_BuiltinParamValues; }
    const BuiltinShaderParamIndices& GetBuiltinParamIndices(ShaderType stage) const { return *m_BuiltinParamIndices[stage]; }
    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    const GfxDeviceStats& GetFrameStats() const { return m_Stats; }
    const GfxDeviceStats& GetSavedStats() const { return m_SavedStats; }
    // A number no other device of the process has, not even one made later
    // at the same address: it tells the device that made an object from the
    // one drawing now.
    uint32_t GetDeviceSerial() const { return m_DeviceSerial; }

    // Hooks run when every device resource is released and re-created.
    typedef void CleanupResourcesCallback();
    enum
    {
        kMaxResourceCallbacks = 20
    };
    static CleanupResourcesCallback* CleanupGfxDeviceResourcesCallbacks[kMaxResourceCallbacks];
    static CleanupResourcesCallback* InitializeGfxDeviceResourcesCallbacks[kMaxResourceCallbacks];

    // The last texture and compute-buffer IDs handed out (process-wide).
    static std::atomic<int> ms_TextureIDGenerator;
    static std::atomic<uint32_t> ms_ComputeBufferIDGenerator;

protected:
    void SetFogParamsUnknown();

    BuiltinShaderParamValues m_BuiltinParamValues;
    GfxFogParams m_FogParams;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    bool m_InsideFrame = false;
    bool m_IsRecording = false;
    bool m_IsThreadable = false;
    bool m_HasRenderThread = false;
    void* m_ActiveRenderTexture = nullptr;
    CubemapFace m_CurrentCubemapFace = kCubeFaceUnknown;
    IndexBuffer* m_CustomIndexBuffer = nullptr;
    VertexBuffer* m_AllWhiteVertexStream = nullptr;
    const BuiltinShaderParamIndices* m_BuiltinParamIndices[kShaderTypeCount];
    BuiltinShaderParamIndices m_NullBuiltinParamIndices;
    float m_GlobalDepthBias = 0.0f;
    float m_GlobalSlopeDepthBias = 0.0f;
    int m_StencilRefWhenStencilWasSkipped = 0;
    bool m_InvertProjectionMatrix = false;
    bool m_UserBackfaceMode = false;
    CullMode m_ForceCullMode = kCullUnknown;
    GfxDeviceRenderer m_Renderer = kGfxRendererOpenGL;
    bool m_UsesOpenGLTextureCoords = false;
    bool m_UsesHalfTexelOffset = false;
    int m_MaxBufferedFrames = -1;
    DepthBufferFormat m_FramebufferDepthFormat = kDepthFormatNone;
    RenderSurfaceBase* m_BackBufferColor = nullptr;
    RenderSurfaceBase* m_BackBufferDepth = nullptr;
    DrawImmediate* m_Immediate = nullptr;
    GeometryJobTasks m_GeometryJobs;
    UniqueIDGenerator m_GeometryJobIDs;
    DynamicVBO* m_DynamicVBO = nullptr;
    GfxBufferListNode m_IndexBufferList;
    GfxBufferListNode m_VertexBufferList;

private:
    const uint32_t m_DeviceSerial;

    static void LinkBuffer(GfxBufferListNode& list, GfxBuffer* buffer);
    static void UnlinkBuffer(GfxBuffer* buffer);
    static int CountBuffers(const GfxBufferListNode& list, GfxBufferLabel label);
    static size_t SumBuffers(const GfxBufferListNode& list, GfxBufferLabel label);

public:
    // The device calls, in dispatch order (GfxDeviceCalls.h).
#define GFX_CALL(base, client, send, id, ret, name, qual, ...) GFX_DEVICE_DECLARE_##base(ret, name, qual, __VA_ARGS__)
#define GFX_DEVICE_DECLARE_PURE(ret, name, qual, ...) virtual ret name(GFXCALL_LIST(GFXCALL_DECL, __VA_ARGS__)) qual = 0;
#define GFX_DEVICE_DECLARE_BASE(ret, name, qual, ...) virtual ret name(GFXCALL_LIST(GFXCALL_DECL, __VA_ARGS__)) qual;
#define GFX_DEVICE_DECLARE_NOOP(ret, name, qual, ...)                                                                                      \
    virtual ret name(GFXCALL_LIST(GFXCALL_UNUSED_DECL, __VA_ARGS__)) qual                                                                  \
    {                                                                                                                                      \
        return gfxcall::Default<ret>();                                                                                                    \
    }
#include "Runtime/GfxDevice/GfxDeviceCalls.h"
#undef GFX_DEVICE_DECLARE_PURE
#undef GFX_DEVICE_DECLARE_BASE
#undef GFX_DEVICE_DECLARE_NOOP
};

// A device that can run behind a render thread (the OpenGL device): the
// client prepares shader values and combiners and hands them over.
class GfxThreadableDevice : public GfxDevice
{
public:
    void SetShadersMainThread(Kromel::SubProgram* programs[kShaderTypeCount], const Kromel::PropertySheet* props,
                              Kromel::ShaderPassContext& passContext) override;

    virtual void OnDeviceCreated(bool callingFromRenderThread);
    virtual bool IsCombineModeSupported(unsigned int combiner) = 0;
    // One entry per stage of the combiners: the bound texture, the texture's
    // scale and offset, the constant colour.
    virtual void SetTextureCombinersThreadable(TextureCombinersHandle textureCombiners, const TexEnvData* texEnvData,
                                               const Vector4f* scaleOffsets, const ColorRGBAf* constantColors);
    virtual void SetShadersThreadable(GpuProgram* programs[kShaderTypeCount], const GpuProgramParameters* params[kShaderTypeCount],
                                      uint8_t const* const paramsBuffer[kShaderTypeCount]);
};

// The device the main thread draws with (the client when rendering is
// threaded); GetGfxDevice requires one.
bool IsGfxDevice();
namespace GfxDeviceAccess
{
extern std::atomic<GfxDevice*> s_GfxDevice;
[[noreturn]] void AbortWithoutDevice();
} // namespace GfxDeviceAccess
// Inline: immediate-mode and other per-vertex callers fetch it per call.
inline GfxDevice& GetGfxDevice()
{
    GfxDevice* device = GfxDeviceAccess::s_GfxDevice.load(std::memory_order_acquire);
    if (device == nullptr) [[unlikely]]
        GfxDeviceAccess::AbortWithoutDevice();
    return *device;
}
GfxDevice* GetUncheckedGfxDevice();
void SetGfxDevice(GfxDevice* device);
// Destroys the device (freed under kMemGfxDevice) and clears it.
void DestroyGfxDevice();

// The device that talks to the driver when a client sits in front of it;
// the main device otherwise.
GfxDevice& GetRealGfxDevice();
GfxDevice* GetUncheckedRealGfxDevice();
// Stores the real device and makes the calling thread its owner.
void SetRealGfxDevice(GfxDevice* device);
void SetRealGfxDeviceThreadOwnership();
// True when no real device is set, else whether the calling thread owns it.
bool IsRealGfxDeviceThreadOwner();
void DestroyRealGfxDevice();

void SetGfxThreadingMode(GfxThreadingMode mode);
GfxThreadingMode GetGfxThreadingMode();
// Renderers that can run behind a render thread.
bool IsThreadableGfxDevice(GfxDeviceRenderer renderer);

// How device events and custom markers reach the native plug-ins: the plug-in
// registry, which sits above the device, installs both when it is made.
// Without them the device tells nobody.
typedef void GfxDevicePluginEventFunc(void* nativeDevice, int deviceType, GfxDeviceEventType event);
typedef void GfxDevicePluginMarkerFunc(int eventID);
void SetGfxDevicePluginCallbacks(GfxDevicePluginEventFunc* deviceEvent, GfxDevicePluginMarkerFunc* renderMarker);
// Tells the native plug-ins that the device was made or is going away.
void SendGfxDevicePluginEvent(GfxDeviceEventType event);
