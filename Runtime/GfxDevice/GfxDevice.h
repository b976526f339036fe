// The graphics device: the abstract object every drawing subsystem reaches
// through GetGfxDevice. The order of the virtual operations below is the
// order of the dispatch table and binds every implementation (the OpenGL
// device, the threaded client, the null device). Operations declared pure
// have no base behaviour; the others carry the base's.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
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

    // Lifetime and whole-state operations.
    virtual ~GfxDevice();
    // Drops every cached render state so that the next set reaches the driver.
    virtual void InvalidateState();
    // Around a native plug-in's own rendering.
    virtual void BeforePluginRender() { InvalidateState(); }
    virtual void AfterPluginRender() { InvalidateState(); }
    virtual void SetMaxBufferedFrames(int bufferSize) { m_MaxBufferedFrames = bufferSize; }
    virtual void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) = 0;
    virtual void SetInvertProjectionMatrix(bool enable);

    // Render state objects: equal descriptions give the same object.
    virtual DeviceBlendState* CreateBlendState(const GfxBlendState& state) = 0;
    virtual DeviceDepthState* CreateDepthState(const GfxDepthState& state) = 0;
    virtual DeviceStencilState* CreateStencilState(const GfxStencilState& state) = 0;
    virtual DeviceRasterState* CreateRasterState(const GfxRasterState& state) = 0;
    virtual void RecordSetBlendState(const DeviceBlendState* state, const Kromel::FloatVal& alphaRef, const Kromel::PropertySheet* props,
                                     Kromel::ShaderPassContext& passContext);
    virtual void SetBlendState(const DeviceBlendState* state, float alphaRef) = 0;
    virtual void SetRasterState(const DeviceRasterState* state) = 0;
    virtual void SetDepthState(const DeviceDepthState* state) = 0;
    virtual void SetStencilState(const DeviceStencilState* state, int stencilRef) = 0;
    virtual void SetStencilRefWhenStencilWasSkipped(int stencilRef) { m_StencilRefWhenStencilWasSkipped = stencilRef; }
    virtual void SetSRGBWrite(bool enable) = 0;
    virtual bool GetSRGBWrite() = 0;
    virtual void SetUserBackfaceMode(bool enable) = 0;
    virtual void SetForceCullMode(CullMode mode) = 0;
    virtual void SetWireframe(bool wire) = 0;
    virtual bool GetWireframe() const = 0;

    // Transforms.
    virtual void SetWorldMatrixAndType(const Matrix4x4f& matrix, TransformType type);
    virtual void SetWorldMatrix(const Matrix4x4f& matrix) = 0;
    virtual void SetViewMatrix(const Matrix4x4f& matrix) = 0;
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix) = 0;
    virtual const Matrix4x4f& GetWorldViewMatrix() const = 0;
    virtual const Matrix4x4f& GetWorldMatrix() const = 0;
    virtual const Matrix4x4f& GetViewMatrix() const = 0;
    virtual const Matrix4x4f& GetProjectionMatrix() const = 0;
    // The projection sent to the driver.
    virtual const Matrix4x4f& GetDeviceProjectionMatrix() const = 0;
    virtual void SetLODFade(float value);
    virtual void SetFFLightmapScaleOffset(const Vector4f& scaleOffset);
    // Inverts culling for mirrored geometry.
    virtual void SetBackfaceMode(bool backface) = 0;

    // Fixed-function lighting, material and fog.
    virtual void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial);
    virtual void RecordSetFFMaterial(const Kromel::VectorVal& ambient, const Kromel::VectorVal& diffuse, const Kromel::VectorVal& specular,
                                     const Kromel::VectorVal& emissive, const Kromel::FloatVal& shininess,
                                     const Kromel::PropertySheet* props, Kromel::ShaderPassContext& passContext);
    virtual void SetFFMaterial(const GfxMaterialParams& params);
    virtual void RecordSetFFColor(const Kromel::VectorVal& color, const Kromel::PropertySheet* props,
                                  Kromel::ShaderPassContext& passContext);
    virtual void SetFFColor(const ColorRGBAf& color);
    virtual void RecordEnableFFFog(FogMode mode, const Kromel::FloatVal& start, const Kromel::FloatVal& end,
                                   const Kromel::FloatVal& density, const Kromel::VectorVal& color, const Kromel::PropertySheet* props,
                                   Kromel::ShaderPassContext& passContext);
    virtual void EnableFFFog(const GfxFogParams& fog);
    virtual void DisableFFFog();

    // Viewport, scissor, texture combiners, textures, programs, lights.
    virtual void SetViewport(const RectT<int>& rect) = 0;
    virtual RectT<int> GetViewport() const = 0;
    virtual void SetScissorRect(const RectT<int>& rect) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() const = 0;
    virtual RectT<int> GetScissorRect() const = 0;
    virtual TextureCombinersHandle CreateTextureCombiners(int count, const Kromel::TextureBinding* texEnvs,
                                                          const Kromel::PropertySheet* props, bool hasVertexColorOrLighting,
                                                          bool usesAddSpecular) = 0;
    virtual void DeleteTextureCombiners(TextureCombinersHandle& textureCombiners) = 0;
    virtual void SetTextureCombiners(TextureCombinersHandle textureCombiners, const Kromel::PropertySheet* props,
                                     Kromel::ShaderPassContext& passContext);
    virtual void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dim, float bias) = 0;
    virtual void SetTextureParams(TextureID texture, TextureDimension texDim, TextureFilterMode filter, TextureWrapMode wrap,
                                  int anisoLevel, bool hasMipMap, TextureColorSpace colorSpace) = 0;
    virtual void SetMaterialProperties(const MaterialPropertyBlock& block) = 0;
    virtual GpuProgram* CreateGpuProgram(const char* source, CreateGpuProgramOutput& output);
    virtual void SetShadersMainThread(Kromel::SubProgram* programs[kShaderTypeCount], const Kromel::PropertySheet* props,
                                      Kromel::ShaderPassContext& passContext) = 0;
    virtual bool IsShaderActive(ShaderType type) const = 0;
    virtual void DestroySubProgram(Kromel::SubProgram* subprogram) = 0;
    virtual void DestroyGpuProgram(const GpuProgram* program);
    virtual void SetConstantBufferInfo(int id, int size);
    virtual void DisableLights(int startLight) = 0;
    virtual void SetLight(int light, const GfxVertexLight& data) = 0;
    virtual void SetAmbient(const ColorRGBAf& ambient) = 0;

    // Buffers and drawing.
    virtual IndexBuffer* CreateIndexBuffer();
    virtual void UpdateIndexBuffer(IndexBuffer* buffer, GfxBufferMode mode, GfxBufferLabel label, size_t size, const void* data,
                                   uint32_t flags);
    virtual void* BeginWriteIndices(IndexBuffer* buffer, size_t offset, size_t size);
    virtual void EndWriteIndices(IndexBuffer* buffer, size_t bytesWritten);
    virtual void DeleteIndexBuffer(IndexBuffer* buffer);
    virtual VertexBuffer* CreateVertexBuffer();
    virtual void UpdateVertexBuffer(VertexBuffer* buffer, GfxBufferMode mode, GfxBufferLabel label, size_t size, const void* data,
                                    uint32_t flags);
    virtual void* BeginWriteVertices(VertexBuffer* buffer, size_t offset, size_t size);
    virtual void EndWriteVertices(VertexBuffer* buffer, size_t bytesWritten);
    virtual void DeleteVertexBuffer(VertexBuffer* buffer);
    virtual VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& declKey);
    virtual void DrawBuffers(IndexBuffer* indexBuf, const VertexStreamSource* vertexStreams, int vertexStreamCount,
                             const DrawBuffersRange* drawRanges, int drawRangeCount, VertexDeclaration* vertexDecl,
                             const ChannelAssigns& channels);
    virtual void DrawBuffersCustomIndices(const uint16_t* indices, uint32_t indexCount, GfxPrimitiveType topology,
                                          const VertexStreamSource* vertexStreams, int vertexStreamCount, uint32_t firstVertex,
                                          uint32_t vertexCount, VertexDeclaration* vertexDecl, const ChannelAssigns& channels);
    virtual void ScheduleGeometryJobsInternal(GeometryJobFunc* jobFunction, const GeometryJobInstruction* instructions, uint32_t count);
    virtual void SyncGeometryJob(UniqueSmallID fence);
    virtual void EndGeometryJobFrame();
    virtual void AddStaticBatchStats(int batchedCalls, int batchedTris, int batchedVerts);
    virtual void BeginDynamicBatching(const ChannelAssigns& shaderChannels, uint32_t channelsInVBO, size_t maxVertices, size_t maxIndices,
                                      GfxPrimitiveType topology);
    virtual void DynamicBatchMesh(const Matrix4x4f& matrix, const VertexStreamSource& vertices, uint32_t firstVertex, uint32_t vertexCount,
                                  const uint16_t* indices, uint32_t indexCount);
    virtual void EndDynamicBatching(TransformType transformType);
    virtual void DynamicBatchBillboards(const void* billboards, uint32_t count);
    virtual void DynamicBatchSprite(const Matrix4x4f* matrix, const void* sprite, ColorRGBA32 color);
    virtual void AddBatchingStats(int batchedTris, int batchedVerts, int batchedCalls);
    virtual void AddSetPassStat();
    virtual void ReleaseSharedMeshData(SharedMeshData* data);
    virtual void ReleaseSharedTextureData(SharedTextureData* data);
    virtual void* CreateGPUSkinPoseBuffer();
    virtual void DeleteGPUSkinPoseBuffer(void* poseBuffer);
    virtual void UpdateSkinPoseBuffer(void* poseBuffer, const Matrix4x4f* boneMatrices, uint32_t boneCount);
    virtual void SkinOnGPU(const VertexStreamSource& source, VertexBuffer* destination, void* poseBuffer, VertexBuffer* secondSource,
                           uint32_t vertexCount, uint32_t boneCount, uint32_t channelMask, bool lastThisFrame);

    // Render surfaces and textures.
    virtual RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth,
                                                         TextureDimension dim, RenderTextureFormat format, uint32_t createFlags) = 0;
    virtual RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples, TextureDimension dim,
                                                         DepthBufferFormat depthFormat, uint32_t createFlags) = 0;
    virtual void DestroyRenderSurface(RenderSurfaceHandle& rs) = 0;
    virtual void SetRenderTargets(const GfxRenderTargetSetup& setup) = 0;
    virtual void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) = 0;
    virtual void DiscardContents(RenderSurfaceHandle& rs) = 0;
    virtual void IgnoreNextUnresolveOnCurrentRenderTarget();
    virtual void IgnoreNextUnresolveOnRS(RenderSurfaceHandle rs);
    virtual void ResolveDepthIntoTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle);
    virtual RenderSurfaceHandle GetActiveRenderColorSurface(int index) const = 0;
    virtual RenderSurfaceHandle GetActiveRenderDepthSurface() const = 0;
    virtual int GetActiveRenderTargetCount() const = 0;
    virtual RenderSurfaceBase* GetBackBufferColorSurface() { return m_BackBufferColor; }
    virtual RenderSurfaceBase* GetBackBufferDepthSurface() { return m_BackBufferDepth; }
    virtual void SetBackBufferColorSurface(RenderSurfaceBase* color) { m_BackBufferColor = color; }
    virtual void SetBackBufferDepthSurface(RenderSurfaceBase* depth) { m_BackBufferDepth = depth; }
    virtual bool IsRenderTargetConfigValid(int width, int height, RenderTextureFormat colorFormat, DepthBufferFormat depthFormat);
    virtual void SetSurfaceFlags(RenderSurfaceHandle surf, uint32_t flags, uint32_t keepFlags) = 0;
    virtual TextureID CreateTextureID();
    virtual void FreeTextureID(TextureID texture);
    virtual void RegisterNativeTexture(TextureID texture, intptr_t nativeTex);
    virtual void UnregisterNativeTexture(TextureID texture);
    virtual void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* srcData, int srcSize, int width, int height,
                                 TextureFormat format, int mipCount, uint32_t uploadFlags, TextureUsageMode usageMode,
                                 TextureColorSpace colorSpace) = 0;
    virtual void UploadTextureSubData2D(TextureID texture, const uint8_t* srcData, int srcSize, int mipLevel, int x, int y, int width,
                                        int height, TextureFormat format, TextureColorSpace colorSpace) = 0;
    virtual void UploadTextureCube(TextureID texture, const uint8_t* srcData, int srcSize, int faceDataSize, int size, TextureFormat format,
                                   int mipCount, uint32_t uploadFlags, TextureColorSpace colorSpace) = 0;
    virtual void UploadTexture3D(TextureID texture, const uint8_t* srcData, int srcSize, int width, int height, int depth,
                                 TextureFormat format, int mipCount, uint32_t uploadFlags) = 0;
    virtual void DeleteTexture(TextureID texture) = 0;
    // Returns the tile size (1 x 1 in the base).
    virtual void CreateSparseTexture(TextureID texture, int width, int height, TextureFormat format, int mipCount,
                                     TextureColorSpace colorSpace, int* tileWidth, int* tileHeight);
    virtual void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* srcData, int srcSize,
                                         int srcPitch);

    // Frames and presentation.
    virtual GfxPresentMode GetPresentMode() = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void PresentFrame() = 0;
    // Channels are those of the screen blit pass, or null.
    virtual void PresentFrame(const ChannelAssigns* channels);
    // False while the device is lost.
    virtual bool IsValidState() = 0;
    // Tries to recover a lost device.
    virtual bool HandleInvalidState() { return true; }
    virtual void ResetDynamicResources();
    // Waits until the GPU is done.
    virtual void FinishRendering() = 0;
    virtual uint32_t InsertCPUFence() { return 0; }
    virtual uint32_t GetNextCPUFence() { return 0; }
    virtual void WaitOnCPUFence(uint32_t fence);
    virtual void AcquireThreadOwnership();
    virtual void ReleaseThreadOwnership();

    // Immediate mode.
    virtual void ImmediateShape(float x, float y, float z, float scale, ImmediateShapeType shape);
    virtual void ImmediateVertex(float x, float y, float z);
    virtual void ImmediateNormal(float x, float y, float z);
    virtual void ImmediateColor(float r, float g, float b, float a);
    virtual void ImmediateTexCoordAll(float x, float y, float z);
    virtual void ImmediateTexCoord(int unit, float x, float y, float z);
    virtual void ImmediateBegin(GfxPrimitiveType type, const ChannelAssigns* channels);
    virtual void ImmediateEnd();

    // Recording, read-back, draw hooks, statistics and the rest.
    virtual bool BeginRecording() { return false; }
    virtual bool EndRecording(GfxDisplayList** outDisplayList, const Kromel::ShaderPassContext& passContext);
    // Reads the rectangle (from the bottom left) of the back buffer as 4-byte
    // RGBA, bottom row first. False when the device cannot read it.
    virtual bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) = 0;
    virtual bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY) = 0;
    virtual void GrabIntoRenderTexture(RenderSurfaceHandle rs, RenderSurfaceHandle rd, int x, int y, int width, int height) = 0;
    // The implementation uploads pending matrices and parameters.
    virtual void BeforeDrawCall() = 0;
    virtual void AfterDrawCall();
    virtual void SetActiveContext(void* context);
    virtual void ResetFrameStats();
    virtual void BeginFrameStats();
    virtual void EndFrameStats();
    virtual void SaveDrawStats();
    virtual void RestoreDrawStats();
    virtual void SynchronizeStats();
    virtual void SetGlobalDepthBias(float bias, float slopeBias);
    virtual void CalculateDeviceProjectionMatrix(Matrix4x4f& m, bool usesOpenGLTextureCoords, bool invertY) const;
    virtual void UnbindObjects();
    virtual RenderTextureFormat GetDefaultRTFormat() const { return 0; }
    virtual RenderTextureFormat GetDefaultHDRRTFormat() const { return 2; }
    // The native interface's device object; OpenGL has none.
    virtual void* GetNativeGfxDevice() { return nullptr; }
    virtual void* GetNativeTexturePointer(TextureID id);
    virtual uint32_t GetNativeTextureID(TextureID id);
    // Hands a render event to the native plug-ins, around each the real
    // device's BeforePluginRender and AfterPluginRender.
    virtual void InsertCustomMarker(int eventID);

    // Compute, procedural geometry, stereo and displays.
    virtual ComputeBufferID CreateComputeBufferID();
    virtual void FreeComputeBufferID(ComputeBufferID id);
    virtual void SetComputeBufferData(ComputeBufferID bufferHandle, const void* data, size_t size);
    virtual void GetComputeBufferData(ComputeBufferID bufferHandle, void* dest, size_t destSize);
    virtual void CopyComputeBufferCount(ComputeBufferID srcBuffer, ComputeBufferID dstBuffer, uint32_t dstOffset);
    virtual void SetRandomWriteTargetTexture(int index, TextureID tid);
    virtual void SetRandomWriteTargetBuffer(int index, ComputeBufferID bufferHandle);
    virtual void ClearRandomWriteTargets();
    virtual ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t codeSize);
    virtual void DestroyComputeProgram(ComputeProgramHandle& cpHandle);
    virtual void CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes, ConstantBufferHandle* outCBs);
    virtual void DestroyComputeConstantBuffers(unsigned count, ConstantBufferHandle* cbs);
    virtual void CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags);
    virtual void DestroyComputeBuffer(ComputeBufferID handle);
    virtual void UpdateComputeConstantBuffers(unsigned count, ConstantBufferHandle* cbs, uint32_t cbDirty, size_t dataSize,
                                              const uint8_t* data, const uint32_t* cbSizes, const uint32_t* cbOffsets,
                                              const int* bindPoints);
    virtual void UpdateComputeResources(unsigned texCount, const TextureID* textures, const int* texBindPoints, unsigned samplerCount,
                                        const unsigned* samplers, unsigned inBufferCount, const ComputeBufferID* inBuffers,
                                        const int* inBufferBindPoints, unsigned outBufferCount, const ComputeBufferID* outBuffers,
                                        const TextureID* outTextures, const uint32_t* outBufferBindPoints);
    virtual void SetComputeProgram(ComputeProgramHandle cpHandle);
    virtual void DispatchComputeProgram(ComputeProgramHandle cpHandle, unsigned threadsX, unsigned threadsY, unsigned threadsZ);
    virtual void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount);
    virtual void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID bufferHandle, uint32_t bufferOffset);
    virtual void SetStereoTarget(StereoscopicEye eye);
    virtual int GetMultiGPUCount() const { return 1; }
    virtual int GetCurrentGPU() const { return 0; }
    virtual void ActivateDisplay(uint32_t displayId);
    virtual void SetDisplayTarget(uint32_t displayId);
    // A new dynamic vertex buffer for this device.
    virtual DynamicVBO* CreateDynamicVBO() = 0;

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
    static void LinkBuffer(GfxBufferListNode& list, GfxBuffer* buffer);
    static void UnlinkBuffer(GfxBuffer* buffer);
    static int CountBuffers(const GfxBufferListNode& list, GfxBufferLabel label);
    static size_t SumBuffers(const GfxBufferListNode& list, GfxBufferLabel label);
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
GfxDevice& GetGfxDevice();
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
