// The device the engine draws through when rendering is threaded (a render
// thread performs the calls) or runs through a client without a render
// thread. It answers getters from state it mirrors, writes the calls into
// the command ring for the render-thread worker, or calls the real device
// directly. Objects the caller gets (state objects, buffers, vertex
// declarations, render surfaces, combiners, compute programs and constant
// buffers) are the client's own, standing for the real device's. The few
// calls that need the real device itself (native pointers, recovery of a
// lost device) borrow its thread binding for the call (the worker has then
// executed everything written before).
#pragma once

#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"

class GfxDeviceWorker;

class GfxDeviceClient : public GfxDevice
{
public:
    enum
    {
        kCommandRingSize = 8 * 1024 * 1024
    };
    // ringSize: bytes of the live command ring (threaded only).
    explicit GfxDeviceClient(bool threaded, uint32_t ringSize = kCommandRingSize);
    ~GfxDeviceClient() override;

    // Starts the worker and the real device; false when there is none.
    bool Startup(GfxDeviceRenderer renderer);

    void InvalidateState() override;
    void BeforePluginRender() override;
    void AfterPluginRender() override;
    void SetMaxBufferedFrames(int bufferSize) override;
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) override;
    void SetInvertProjectionMatrix(bool enable) override;
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void RecordSetBlendState(const DeviceBlendState* state, const Kromel::FloatVal& alphaRef, const Kromel::PropertySheet* props,
                             Kromel::ShaderPassContext& passContext) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetStencilRefWhenStencilWasSkipped(int stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override;
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(CullMode mode) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override;
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    const Matrix4x4f& GetWorldViewMatrix() const override;
    const Matrix4x4f& GetWorldMatrix() const override;
    const Matrix4x4f& GetViewMatrix() const override;
    const Matrix4x4f& GetProjectionMatrix() const override;
    const Matrix4x4f& GetDeviceProjectionMatrix() const override;
    void SetLODFade(float value) override;
    void SetFFLightmapScaleOffset(const Vector4f& scaleOffset) override;
    void SetBackfaceMode(bool backface) override;
    void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) override;
    void RecordSetFFMaterial(const Kromel::VectorVal& ambient, const Kromel::VectorVal& diffuse, const Kromel::VectorVal& specular,
                             const Kromel::VectorVal& emissive, const Kromel::FloatVal& shininess, const Kromel::PropertySheet* props,
                             Kromel::ShaderPassContext& passContext) override;
    void SetFFMaterial(const GfxMaterialParams& params) override;
    void RecordSetFFColor(const Kromel::VectorVal& color, const Kromel::PropertySheet* props,
                          Kromel::ShaderPassContext& passContext) override;
    void SetFFColor(const ColorRGBAf& color) override;
    void RecordEnableFFFog(FogMode mode, const Kromel::FloatVal& start, const Kromel::FloatVal& end, const Kromel::FloatVal& density,
                           const Kromel::VectorVal& color, const Kromel::PropertySheet* props,
                           Kromel::ShaderPassContext& passContext) override;
    void EnableFFFog(const GfxFogParams& fog) override;
    void DisableFFFog() override;
    void SetViewport(const RectT<int>& rect) override;
    RectT<int> GetViewport() const override;
    void SetScissorRect(const RectT<int>& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override;
    RectT<int> GetScissorRect() const override;
    TextureCombinersHandle CreateTextureCombiners(int count, const Kromel::TextureBinding* texEnvs, const Kromel::PropertySheet* props,
                                                  bool hasVertexColorOrLighting, bool usesAddSpecular) override;
    void DeleteTextureCombiners(TextureCombinersHandle& textureCombiners) override;
    void SetTextureCombiners(TextureCombinersHandle textureCombiners, const Kromel::PropertySheet* props,
                             Kromel::ShaderPassContext& passContext) override;
    void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dim, float bias) override;
    void SetTextureParams(TextureID texture, TextureDimension texDim, TextureFilterMode filter, TextureWrapMode wrap, int anisoLevel,
                          bool hasMipMap, TextureColorSpace colorSpace) override;
    void SetMaterialProperties(const MaterialPropertyBlock& block) override;
    GpuProgram* CreateGpuProgram(const char* source, CreateGpuProgramOutput& output) override;
    void SetShadersMainThread(Kromel::SubProgram* programs[kShaderTypeCount], const Kromel::PropertySheet* props,
                              Kromel::ShaderPassContext& passContext) override;
    bool IsShaderActive(ShaderType type) const override;
    void DestroySubProgram(Kromel::SubProgram* subprogram) override;
    void DestroyGpuProgram(const GpuProgram* program) override;
    void SetConstantBufferInfo(int id, int size) override;
    void DisableLights(int startLight) override;
    void SetLight(int light, const GfxVertexLight& data) override;
    void SetAmbient(const ColorRGBAf& ambient) override;
    IndexBuffer* CreateIndexBuffer() override;
    void UpdateIndexBuffer(IndexBuffer* buffer, GfxBufferMode mode, GfxBufferLabel label, size_t size, const void* data,
                           uint32_t flags) override;
    void* BeginWriteIndices(IndexBuffer* buffer, size_t offset, size_t size) override;
    void EndWriteIndices(IndexBuffer* buffer, size_t bytesWritten) override;
    void DeleteIndexBuffer(IndexBuffer* buffer) override;
    VertexBuffer* CreateVertexBuffer() override;
    void UpdateVertexBuffer(VertexBuffer* buffer, GfxBufferMode mode, GfxBufferLabel label, size_t size, const void* data,
                            uint32_t flags) override;
    void* BeginWriteVertices(VertexBuffer* buffer, size_t offset, size_t size) override;
    void EndWriteVertices(VertexBuffer* buffer, size_t bytesWritten) override;
    void DeleteVertexBuffer(VertexBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& declKey) override;
    void DrawBuffers(IndexBuffer* indexBuf, const VertexStreamSource* vertexStreams, int vertexStreamCount,
                     const DrawBuffersRange* drawRanges, int drawRangeCount, VertexDeclaration* vertexDecl,
                     const ChannelAssigns& channels) override;
    void ScheduleGeometryJobsInternal(GeometryJobFunc* jobFunction, const GeometryJobInstruction* instructions, uint32_t count) override;
    void SyncGeometryJob(UniqueSmallID fence) override;
    void EndGeometryJobFrame() override;
    void AddStaticBatchStats(int batchedCalls, int batchedTris, int batchedVerts) override;
    void BeginDynamicBatching(const ChannelAssigns& shaderChannels, uint32_t channelsInVBO, size_t maxVertices, size_t maxIndices,
                              GfxPrimitiveType topology) override;
    void DynamicBatchMesh(const Matrix4x4f& matrix, const VertexStreamSource& vertices, uint32_t firstVertex, uint32_t vertexCount,
                          const uint16_t* indices, uint32_t indexCount) override;
    void EndDynamicBatching(TransformType transformType) override;
    void DynamicBatchBillboards(const void* billboards, uint32_t count) override;
    void DynamicBatchSprite(const Matrix4x4f* matrix, const void* sprite, ColorRGBA32 color) override;
    void AddBatchingStats(int batchedTris, int batchedVerts, int batchedCalls) override;
    void AddSetPassStat() override;
    void ReleaseSharedMeshData(SharedMeshData* data) override;
    void ReleaseSharedTextureData(SharedTextureData* data) override;
    void* CreateGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(void* poseBuffer) override;
    void UpdateSkinPoseBuffer(void* poseBuffer, const Matrix4x4f* boneMatrices, uint32_t boneCount) override;
    void SkinOnGPU(const VertexStreamSource& source, VertexBuffer* destination, void* poseBuffer, VertexBuffer* secondSource,
                   uint32_t vertexCount, uint32_t boneCount, uint32_t channelMask, bool lastThisFrame) override;
    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth, TextureDimension dim,
                                                 RenderTextureFormat format, uint32_t createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples, TextureDimension dim,
                                                 DepthBufferFormat depthFormat, uint32_t createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& rs) override;
    void SetRenderTargets(const GfxRenderTargetSetup& setup) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void DiscardContents(RenderSurfaceHandle& rs) override;
    void IgnoreNextUnresolveOnCurrentRenderTarget() override;
    void IgnoreNextUnresolveOnRS(RenderSurfaceHandle rs) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override;
    int GetActiveRenderTargetCount() const override;
    bool IsRenderTargetConfigValid(int width, int height, RenderTextureFormat colorFormat, DepthBufferFormat depthFormat) override;
    void SetSurfaceFlags(RenderSurfaceHandle surf, uint32_t flags, uint32_t keepFlags) override;
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTex) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* srcData, int srcSize, int width, int height,
                         TextureFormat format, int mipCount, uint32_t uploadFlags, TextureUsageMode usageMode,
                         TextureColorSpace colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* srcData, int srcSize, int mipLevel, int x, int y, int width, int height,
                                TextureFormat format, TextureColorSpace colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* srcData, int srcSize, int faceDataSize, int size, TextureFormat format,
                           int mipCount, uint32_t uploadFlags, TextureColorSpace colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* srcData, int srcSize, int width, int height, int depth, TextureFormat format,
                         int mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;
    void CreateSparseTexture(TextureID texture, int width, int height, TextureFormat format, int mipCount, TextureColorSpace colorSpace,
                             int* tileWidth, int* tileHeight) override;
    void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* srcData, int srcSize,
                                 int srcPitch) override;
    GfxPresentMode GetPresentMode() override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void ResetDynamicResources() override;
    void FinishRendering() override;
    uint32_t InsertCPUFence() override;
    uint32_t GetNextCPUFence() override;
    void WaitOnCPUFence(uint32_t fence) override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type, const ChannelAssigns* channels) override;
    void ImmediateEnd() override;
    bool BeginRecording() override;
    bool EndRecording(GfxDisplayList** outDisplayList, const Kromel::ShaderPassContext& passContext) override;
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle rs, RenderSurfaceHandle rd, int x, int y, int width, int height) override;
    void BeforeDrawCall() override;
    void SetActiveContext(void* context) override;
    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;
    void SaveDrawStats() override;
    void RestoreDrawStats() override;
    void SynchronizeStats() override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;
    RenderTextureFormat GetDefaultRTFormat() const override;
    RenderTextureFormat GetDefaultHDRRTFormat() const override;
    void* GetNativeGfxDevice() override;
    void* GetNativeTexturePointer(TextureID id) override;
    uint32_t GetNativeTextureID(TextureID id) override;
    void InsertCustomMarker(int eventID) override;
    void SetComputeBufferData(ComputeBufferID bufferHandle, const void* data, size_t size) override;
    void GetComputeBufferData(ComputeBufferID bufferHandle, void* dest, size_t destSize) override;
    void CopyComputeBufferCount(ComputeBufferID srcBuffer, ComputeBufferID dstBuffer, uint32_t dstOffset) override;
    void SetRandomWriteTargetTexture(int index, TextureID tid) override;
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID bufferHandle) override;
    void ClearRandomWriteTargets() override;
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t codeSize) override;
    void DestroyComputeProgram(ComputeProgramHandle& cpHandle) override;
    void CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes, ConstantBufferHandle* outCBs) override;
    void DestroyComputeConstantBuffers(unsigned count, ConstantBufferHandle* cbs) override;
    void CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(ComputeBufferID handle) override;
    void UpdateComputeConstantBuffers(unsigned count, ConstantBufferHandle* cbs, uint32_t cbDirty, size_t dataSize, const uint8_t* data,
                                      const uint32_t* cbSizes, const uint32_t* cbOffsets, const int* bindPoints) override;
    void UpdateComputeResources(unsigned texCount, const TextureID* textures, const int* texBindPoints, unsigned samplerCount,
                                const unsigned* samplers, unsigned inBufferCount, const ComputeBufferID* inBuffers,
                                const int* inBufferBindPoints, unsigned outBufferCount, const ComputeBufferID* outBuffers,
                                const TextureID* outTextures, const uint32_t* outBufferBindPoints) override;
    void SetComputeProgram(ComputeProgramHandle cpHandle) override;
    void DispatchComputeProgram(ComputeProgramHandle cpHandle, unsigned threadsX, unsigned threadsY, unsigned threadsZ) override;
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override;
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID bufferHandle, uint32_t bufferOffset) override;
    void SetStereoTarget(StereoscopicEye eye) override;
    int GetMultiGPUCount() const override;
    int GetCurrentGPU() const override;
    void SetDisplayTarget(uint32_t displayId) override;
    DynamicVBO* CreateDynamicVBO() override;

    void PresentFrame(const ChannelAssigns* channels) override;

    // Publishes everything written so far.
    void SubmitCommands();
    // Blocks until the worker signals (with a render thread).
    void WaitForSignal();
    void WaitForPendingPresent();
    // A block of bytes: by address (the caller keeps it alive until the
    // render thread has run the command), streamed when larger than half
    // the ring, else copied into the ring.
    void WriteBufferData(const void* data, uint32_t size, bool byAddress);

    bool IsThreaded() const { return m_Threaded; }
    bool IsSerializing() const { return m_Serialize; }
    GfxDevice* GetRealDevice() const { return m_RealDevice; }
    GfxDeviceWorker* GetWorker() const { return m_DeviceWorker; }
    ThreadedStreamBuffer& GetCommandQueue() { return m_LiveStream; }
    uint32_t GetPresentFrameID() const { return m_PresentFrameID; }

private:
    friend struct RealDeviceScope;
    struct RealDeviceScope
    {
        explicit RealDeviceScope(GfxDeviceClient& client) : m_Client(client) { m_Client.AcquireThreadOwnership(); }
        ~RealDeviceScope() { m_Client.ReleaseThreadOwnership(); }
        GfxDeviceClient& m_Client;
    };

    // Commands that do not publish are handed over at the latest after a
    // quarter of the ring, so that the writer never waits for space the
    // reader cannot free because it has not seen the data.
    GFXSTREAM_INLINE void WriteCommand(GfxCommand command)
    {
        if (m_UnsubmittedBytes > m_SubmitThreshold)
            SubmitCommands();
        m_UnsubmittedBytes += 4;
        gfxstream::Write<uint32_t>(*m_CommandQueue, command);
    }
    template <class T> GFXSTREAM_INLINE void WriteValue(const T& value, uint32_t alignment = alignof(T) >= 8 ? 8 : 4)
    {
        m_UnsubmittedBytes += sizeof(T) + 8;
        gfxstream::Write<T>(*m_CommandQueue, value, alignment);
    }
    // Frequent commands (draws, clears, immediate geometry, render-target
    // changes) hand what is written over in batches of this many bytes; the
    // frame, data and synchronous commands hand everything over at once.
    enum
    {
        kSubmitBatchBytes = 4096
    };
    void SubmitBatched()
    {
        if (m_UnsubmittedBytes >= kSubmitBatchBytes)
            SubmitCommands();
    }
    void WriteMatrix(GfxCommand command, const Matrix4x4f& matrix);
    // A byte block copied into the stream (a multiple of 4 bytes).
    void WriteBytes(const void* data, uint64_t size);
    // A block that always crosses a threaded ring in chunks (copied into a
    // recording).
    void WriteStreamedBlock(const void* data, uint64_t size);
    static ClientDeviceRenderSurface* ClientSurface(RenderSurfaceHandle handle)
    {
        return static_cast<ClientDeviceRenderSurface*>(static_cast<RenderSurfaceBase*>(handle.object));
    }
    static RenderSurfaceHandle RealSurfaceHandle(RenderSurfaceHandle handle)
    {
        ClientDeviceRenderSurface* surface = ClientSurface(handle);
        return RenderSurfaceHandle(surface != nullptr ? surface->internalHandle : nullptr);
    }
    void WriteUpdateBuffer(GfxCommand command, void* record, GfxBufferMode mode, GfxBufferLabel label, size_t size, const void* data,
                           uint32_t flags);
    void WriteEndWrite(GfxCommand command, void* record, uint64_t offset, uint64_t size, const void* data);
    void UpdateWorldView();

    template <class Description, class Real>
    using StateMap = std::map<Description, ClientDeviceState<Description, Real>, std::less<Description>,
                              stl_allocator<std::pair<const Description, ClientDeviceState<Description, Real>>, kMemGfxThreadId>>;
    template <class Description, class Real>
    const Real* FindOrCreateState(StateMap<Description, Real>& map, const Description& description, GfxCommand command,
                                  const Real* (*create)(GfxDevice&, const Description&));

    struct ChannelsLess
    {
        bool operator()(const VertexChannelsInfo& a, const VertexChannelsInfo& b) const { return a < b; }
    };

    GfxDeviceWorker* m_DeviceWorker = nullptr;
    GfxThreadableDevice* m_RealDevice = nullptr;
    bool m_Threaded;
    bool m_Serialize;
    int m_RecordDepth = 0;
    ThreadedStreamBuffer m_LiveStream;
    ThreadedStreamBuffer* m_CommandQueue;
    uint32_t m_UnsubmittedBytes = 0;
    uint32_t m_SubmitThreshold;
    StateMap<GfxBlendState, DeviceBlendState> m_BlendStates;
    StateMap<GfxDepthState, DeviceDepthState> m_DepthStates;
    StateMap<GfxStencilState, DeviceStencilState> m_StencilStates;
    StateMap<GfxRasterState, DeviceRasterState> m_RasterStates;
    Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_ViewMatrix;
    Matrix4x4f m_ProjectionMatrix;
    Matrix4x4f m_DeviceProjectionMatrix;
    mutable Matrix4x4f m_WorldViewMatrix;
    mutable uint32_t m_TransformDirty = 7;
    RectT<int> m_Viewport;
    RectT<int> m_ScissorRect;
    int m_ScissorEnabled = -1;
    RenderSurfaceBase* m_ActiveRenderColorSurfaces[GfxRenderTargetSetup::kMaxColorSurfaces] = {};
    RenderSurfaceBase* m_ActiveRenderDepthSurface = nullptr;
    int m_ActiveRenderTargetCount = 1;
    int m_ThreadOwnershipCount = 0;
    uint32_t m_CurrentCPUFence = 0;
    int m_CurrentGPU = 0;
    uint32_t m_PresentFrameID = 0;
    bool m_PresentPending = false;
    bool m_Wireframe = false;
    bool m_SRGBWrite = false;
    bool m_ActiveShaders[kShaderTypeCount] = {};
    double m_ProducerBlockedAtFrameStart = 0.0;
    ClientDeviceRenderSurface* m_ClientBackBufferColor = nullptr;
    ClientDeviceRenderSurface* m_ClientBackBufferDepth = nullptr;
    std::map<VertexChannelsInfo, ThreadedVertexDeclaration*, ChannelsLess,
             stl_allocator<std::pair<const VertexChannelsInfo, ThreadedVertexDeclaration*>, kMemGfxThreadId>>
        m_VertexDeclCache;
};
