// A test device: the null device with every call of the device interface
// recorded by name in call order, for tests of code that drives the device.
// Its state (matrices, buffers, built-in values) is the null device's.
#pragma once

#include <cstring>
#include <mutex>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceNull.h"

class RecordingGfxDevice : public GfxDeviceNull
{
public:
    // The names of the calls made so far, oldest first.
    std::vector<const char*> GetCalls() const
    {
        std::lock_guard<std::mutex> lock(m_CallsMutex);
        return m_Calls;
    }
    // How many times the operation was called.
    int CountCalls(const char* name) const
    {
        std::lock_guard<std::mutex> lock(m_CallsMutex);
        int count = 0;
        for (const char* call : m_Calls)
            count += std::strcmp(call, name) == 0 ? 1 : 0;
        return count;
    }
    void ClearCalls()
    {
        std::lock_guard<std::mutex> lock(m_CallsMutex);
        m_Calls.clear();
    }

    void InvalidateState() override
    {
        Record("InvalidateState");
        GfxDeviceNull::InvalidateState();
    }
    void BeforePluginRender() override
    {
        Record("BeforePluginRender");
        GfxDeviceNull::BeforePluginRender();
    }
    void AfterPluginRender() override
    {
        Record("AfterPluginRender");
        GfxDeviceNull::AfterPluginRender();
    }
    void SetMaxBufferedFrames(int bufferSize) override
    {
        Record("SetMaxBufferedFrames");
        GfxDeviceNull::SetMaxBufferedFrames(bufferSize);
    }
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) override
    {
        Record("Clear");
        GfxDeviceNull::Clear(clearFlags, color, depth, stencil);
    }
    void SetInvertProjectionMatrix(bool enable) override
    {
        Record("SetInvertProjectionMatrix");
        GfxDeviceNull::SetInvertProjectionMatrix(enable);
    }
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override
    {
        Record("CreateBlendState");
        return GfxDeviceNull::CreateBlendState(state);
    }
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override
    {
        Record("CreateDepthState");
        return GfxDeviceNull::CreateDepthState(state);
    }
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override
    {
        Record("CreateStencilState");
        return GfxDeviceNull::CreateStencilState(state);
    }
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override
    {
        Record("CreateRasterState");
        return GfxDeviceNull::CreateRasterState(state);
    }
    void RecordSetBlendState(const DeviceBlendState* state, const Kromel::FloatVal& alphaRef, const Kromel::PropertySheet* props,
                             Kromel::ShaderPassContext& passContext) override
    {
        Record("RecordSetBlendState");
        GfxDeviceNull::RecordSetBlendState(state, alphaRef, props, passContext);
    }
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override
    {
        Record("SetBlendState");
        GfxDeviceNull::SetBlendState(state, alphaRef);
    }
    void SetRasterState(const DeviceRasterState* state) override
    {
        Record("SetRasterState");
        GfxDeviceNull::SetRasterState(state);
    }
    void SetDepthState(const DeviceDepthState* state) override
    {
        Record("SetDepthState");
        GfxDeviceNull::SetDepthState(state);
    }
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override
    {
        Record("SetStencilState");
        GfxDeviceNull::SetStencilState(state, stencilRef);
    }
    void SetStencilRefWhenStencilWasSkipped(int stencilRef) override
    {
        Record("SetStencilRefWhenStencilWasSkipped");
        GfxDeviceNull::SetStencilRefWhenStencilWasSkipped(stencilRef);
    }
    void SetSRGBWrite(bool enable) override
    {
        Record("SetSRGBWrite");
        GfxDeviceNull::SetSRGBWrite(enable);
    }
    bool GetSRGBWrite() override
    {
        Record("GetSRGBWrite");
        return GfxDeviceNull::GetSRGBWrite();
    }
    void SetUserBackfaceMode(bool enable) override
    {
        Record("SetUserBackfaceMode");
        GfxDeviceNull::SetUserBackfaceMode(enable);
    }
    void SetForceCullMode(CullMode mode) override
    {
        Record("SetForceCullMode");
        GfxDeviceNull::SetForceCullMode(mode);
    }
    void SetWireframe(bool wire) override
    {
        Record("SetWireframe");
        GfxDeviceNull::SetWireframe(wire);
    }
    bool GetWireframe() const override
    {
        Record("GetWireframe");
        return GfxDeviceNull::GetWireframe();
    }
    void SetWorldMatrixAndType(const Matrix4x4f& matrix, TransformType type) override
    {
        Record("SetWorldMatrixAndType");
        GfxDeviceNull::SetWorldMatrixAndType(matrix, type);
    }
    void SetWorldMatrix(const Matrix4x4f& matrix) override
    {
        Record("SetWorldMatrix");
        GfxDeviceNull::SetWorldMatrix(matrix);
    }
    void SetViewMatrix(const Matrix4x4f& matrix) override
    {
        Record("SetViewMatrix");
        GfxDeviceNull::SetViewMatrix(matrix);
    }
    void SetProjectionMatrix(const Matrix4x4f& matrix) override
    {
        Record("SetProjectionMatrix");
        GfxDeviceNull::SetProjectionMatrix(matrix);
    }
    const Matrix4x4f& GetWorldViewMatrix() const override
    {
        Record("GetWorldViewMatrix");
        return GfxDeviceNull::GetWorldViewMatrix();
    }
    const Matrix4x4f& GetWorldMatrix() const override
    {
        Record("GetWorldMatrix");
        return GfxDeviceNull::GetWorldMatrix();
    }
    const Matrix4x4f& GetViewMatrix() const override
    {
        Record("GetViewMatrix");
        return GfxDeviceNull::GetViewMatrix();
    }
    const Matrix4x4f& GetProjectionMatrix() const override
    {
        Record("GetProjectionMatrix");
        return GfxDeviceNull::GetProjectionMatrix();
    }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override
    {
        Record("GetDeviceProjectionMatrix");
        return GfxDeviceNull::GetDeviceProjectionMatrix();
    }
    void SetLODFade(float value) override
    {
        Record("SetLODFade");
        GfxDeviceNull::SetLODFade(value);
    }
    void SetFFLightmapScaleOffset(const Vector4f& scaleOffset) override
    {
        Record("SetFFLightmapScaleOffset");
        GfxDeviceNull::SetFFLightmapScaleOffset(scaleOffset);
    }
    void SetBackfaceMode(bool backface) override
    {
        Record("SetBackfaceMode");
        GfxDeviceNull::SetBackfaceMode(backface);
    }
    void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) override
    {
        Record("SetFFLighting");
        GfxDeviceNull::SetFFLighting(on, separateSpecular, colorMaterial);
    }
    void RecordSetFFMaterial(const Kromel::VectorVal& ambient, const Kromel::VectorVal& diffuse, const Kromel::VectorVal& specular,
                             const Kromel::VectorVal& emissive, const Kromel::FloatVal& shininess, const Kromel::PropertySheet* props,
                             Kromel::ShaderPassContext& passContext) override
    {
        Record("RecordSetFFMaterial");
        GfxDeviceNull::RecordSetFFMaterial(ambient, diffuse, specular, emissive, shininess, props, passContext);
    }
    void SetFFMaterial(const GfxMaterialParams& params) override
    {
        Record("SetFFMaterial");
        GfxDeviceNull::SetFFMaterial(params);
    }
    void RecordSetFFColor(const Kromel::VectorVal& color, const Kromel::PropertySheet* props,
                          Kromel::ShaderPassContext& passContext) override
    {
        Record("RecordSetFFColor");
        GfxDeviceNull::RecordSetFFColor(color, props, passContext);
    }
    void SetFFColor(const ColorRGBAf& color) override
    {
        Record("SetFFColor");
        GfxDeviceNull::SetFFColor(color);
    }
    void RecordEnableFFFog(FogMode mode, const Kromel::FloatVal& start, const Kromel::FloatVal& end, const Kromel::FloatVal& density,
                           const Kromel::VectorVal& color, const Kromel::PropertySheet* props,
                           Kromel::ShaderPassContext& passContext) override
    {
        Record("RecordEnableFFFog");
        GfxDeviceNull::RecordEnableFFFog(mode, start, end, density, color, props, passContext);
    }
    void EnableFFFog(const GfxFogParams& fog) override
    {
        Record("EnableFFFog");
        GfxDeviceNull::EnableFFFog(fog);
    }
    void DisableFFFog() override
    {
        Record("DisableFFFog");
        GfxDeviceNull::DisableFFFog();
    }
    void SetViewport(const RectT<int>& rect) override
    {
        Record("SetViewport");
        GfxDeviceNull::SetViewport(rect);
    }
    RectT<int> GetViewport() const override
    {
        Record("GetViewport");
        return GfxDeviceNull::GetViewport();
    }
    void SetScissorRect(const RectT<int>& rect) override
    {
        Record("SetScissorRect");
        GfxDeviceNull::SetScissorRect(rect);
    }
    void DisableScissor() override
    {
        Record("DisableScissor");
        GfxDeviceNull::DisableScissor();
    }
    bool IsScissorEnabled() const override
    {
        Record("IsScissorEnabled");
        return GfxDeviceNull::IsScissorEnabled();
    }
    RectT<int> GetScissorRect() const override
    {
        Record("GetScissorRect");
        return GfxDeviceNull::GetScissorRect();
    }
    TextureCombinersHandle CreateTextureCombiners(int count, const Kromel::TextureBinding* texEnvs, const Kromel::PropertySheet* props,
                                                  bool hasVertexColorOrLighting, bool usesAddSpecular) override
    {
        Record("CreateTextureCombiners");
        return GfxDeviceNull::CreateTextureCombiners(count, texEnvs, props, hasVertexColorOrLighting, usesAddSpecular);
    }
    void DeleteTextureCombiners(TextureCombinersHandle& textureCombiners) override
    {
        Record("DeleteTextureCombiners");
        GfxDeviceNull::DeleteTextureCombiners(textureCombiners);
    }
    void SetTextureCombiners(TextureCombinersHandle textureCombiners, const Kromel::PropertySheet* props,
                             Kromel::ShaderPassContext& passContext) override
    {
        Record("SetTextureCombiners");
        GfxDeviceNull::SetTextureCombiners(textureCombiners, props, passContext);
    }
    void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dim, float bias) override
    {
        Record("SetTexture");
        GfxDeviceNull::SetTexture(shaderType, unit, samplerUnit, texture, dim, bias);
    }
    void SetTextureParams(TextureID texture, TextureDimension texDim, TextureFilterMode filter, TextureWrapMode wrap, int anisoLevel,
                          bool hasMipMap, TextureColorSpace colorSpace) override
    {
        Record("SetTextureParams");
        GfxDeviceNull::SetTextureParams(texture, texDim, filter, wrap, anisoLevel, hasMipMap, colorSpace);
    }
    void SetMaterialProperties(const MaterialPropertyBlock& block) override
    {
        Record("SetMaterialProperties");
        GfxDeviceNull::SetMaterialProperties(block);
    }
    GpuProgram* CreateGpuProgram(const char* source, CreateGpuProgramOutput& output) override
    {
        Record("CreateGpuProgram");
        return GfxDeviceNull::CreateGpuProgram(source, output);
    }
    void SetShadersMainThread(Kromel::SubProgram* programs[kShaderTypeCount], const Kromel::PropertySheet* props,
                              Kromel::ShaderPassContext& passContext) override
    {
        Record("SetShadersMainThread");
        GfxDeviceNull::SetShadersMainThread(programs, props, passContext);
    }
    bool IsShaderActive(ShaderType type) const override
    {
        Record("IsShaderActive");
        return GfxDeviceNull::IsShaderActive(type);
    }
    void DestroySubProgram(Kromel::SubProgram* subprogram) override
    {
        Record("DestroySubProgram");
        GfxDeviceNull::DestroySubProgram(subprogram);
    }
    void DestroyGpuProgram(const GpuProgram* program) override
    {
        Record("DestroyGpuProgram");
        GfxDeviceNull::DestroyGpuProgram(program);
    }
    void SetConstantBufferInfo(int id, int size) override
    {
        Record("SetConstantBufferInfo");
        GfxDeviceNull::SetConstantBufferInfo(id, size);
    }
    void DisableLights(int startLight) override
    {
        Record("DisableLights");
        GfxDeviceNull::DisableLights(startLight);
    }
    void SetLight(int light, const GfxVertexLight& data) override
    {
        Record("SetLight");
        GfxDeviceNull::SetLight(light, data);
    }
    void SetAmbient(const ColorRGBAf& ambient) override
    {
        Record("SetAmbient");
        GfxDeviceNull::SetAmbient(ambient);
    }
    IndexBuffer* CreateIndexBuffer() override
    {
        Record("CreateIndexBuffer");
        return GfxDeviceNull::CreateIndexBuffer();
    }
    void UpdateIndexBuffer(IndexBuffer* buffer, GfxBufferMode mode, GfxBufferLabel label, size_t size, const void* data,
                           uint32_t flags) override
    {
        Record("UpdateIndexBuffer");
        GfxDeviceNull::UpdateIndexBuffer(buffer, mode, label, size, data, flags);
    }
    void* BeginWriteIndices(IndexBuffer* buffer, size_t offset, size_t size) override
    {
        Record("BeginWriteIndices");
        return GfxDeviceNull::BeginWriteIndices(buffer, offset, size);
    }
    void EndWriteIndices(IndexBuffer* buffer, size_t bytesWritten) override
    {
        Record("EndWriteIndices");
        GfxDeviceNull::EndWriteIndices(buffer, bytesWritten);
    }
    void DeleteIndexBuffer(IndexBuffer* buffer) override
    {
        Record("DeleteIndexBuffer");
        GfxDeviceNull::DeleteIndexBuffer(buffer);
    }
    VertexBuffer* CreateVertexBuffer() override
    {
        Record("CreateVertexBuffer");
        return GfxDeviceNull::CreateVertexBuffer();
    }
    void UpdateVertexBuffer(VertexBuffer* buffer, GfxBufferMode mode, GfxBufferLabel label, size_t size, const void* data,
                            uint32_t flags) override
    {
        Record("UpdateVertexBuffer");
        GfxDeviceNull::UpdateVertexBuffer(buffer, mode, label, size, data, flags);
    }
    void* BeginWriteVertices(VertexBuffer* buffer, size_t offset, size_t size) override
    {
        Record("BeginWriteVertices");
        return GfxDeviceNull::BeginWriteVertices(buffer, offset, size);
    }
    void EndWriteVertices(VertexBuffer* buffer, size_t bytesWritten) override
    {
        Record("EndWriteVertices");
        GfxDeviceNull::EndWriteVertices(buffer, bytesWritten);
    }
    void DeleteVertexBuffer(VertexBuffer* buffer) override
    {
        Record("DeleteVertexBuffer");
        GfxDeviceNull::DeleteVertexBuffer(buffer);
    }
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& declKey) override
    {
        Record("GetVertexDeclaration");
        return GfxDeviceNull::GetVertexDeclaration(declKey);
    }
    void DrawBuffers(IndexBuffer* indexBuf, const VertexStreamSource* vertexStreams, int vertexStreamCount,
                     const DrawBuffersRange* drawRanges, int drawRangeCount, VertexDeclaration* vertexDecl,
                     const ChannelAssigns& channels) override
    {
        Record("DrawBuffers");
        GfxDeviceNull::DrawBuffers(indexBuf, vertexStreams, vertexStreamCount, drawRanges, drawRangeCount, vertexDecl, channels);
    }
    void DrawBuffersCustomIndices(const uint16_t* indices, uint32_t indexCount, GfxPrimitiveType topology,
                                  const VertexStreamSource* vertexStreams, int vertexStreamCount, uint32_t firstVertex,
                                  uint32_t vertexCount, VertexDeclaration* vertexDecl, const ChannelAssigns& channels) override
    {
        Record("DrawBuffersCustomIndices");
        GfxDeviceNull::DrawBuffersCustomIndices(indices, indexCount, topology, vertexStreams, vertexStreamCount, firstVertex, vertexCount,
                                                vertexDecl, channels);
    }
    void ScheduleGeometryJobsInternal(GeometryJobFunc* jobFunction, const GeometryJobInstruction* instructions, uint32_t count) override
    {
        Record("ScheduleGeometryJobsInternal");
        GfxDeviceNull::ScheduleGeometryJobsInternal(jobFunction, instructions, count);
    }
    void SyncGeometryJob(UniqueSmallID fence) override
    {
        Record("SyncGeometryJob");
        GfxDeviceNull::SyncGeometryJob(fence);
    }
    void EndGeometryJobFrame() override
    {
        Record("EndGeometryJobFrame");
        GfxDeviceNull::EndGeometryJobFrame();
    }
    void AddStaticBatchStats(int batchedCalls, int batchedTris, int batchedVerts) override
    {
        Record("AddStaticBatchStats");
        GfxDeviceNull::AddStaticBatchStats(batchedCalls, batchedTris, batchedVerts);
    }
    void BeginDynamicBatching(const ChannelAssigns& shaderChannels, uint32_t channelsInVBO, size_t maxVertices, size_t maxIndices,
                              GfxPrimitiveType topology) override
    {
        Record("BeginDynamicBatching");
        GfxDeviceNull::BeginDynamicBatching(shaderChannels, channelsInVBO, maxVertices, maxIndices, topology);
    }
    void DynamicBatchMesh(const Matrix4x4f& matrix, const VertexStreamSource& vertices, uint32_t firstVertex, uint32_t vertexCount,
                          const uint16_t* indices, uint32_t indexCount) override
    {
        Record("DynamicBatchMesh");
        GfxDeviceNull::DynamicBatchMesh(matrix, vertices, firstVertex, vertexCount, indices, indexCount);
    }
    void EndDynamicBatching(TransformType transformType) override
    {
        Record("EndDynamicBatching");
        GfxDeviceNull::EndDynamicBatching(transformType);
    }
    void DynamicBatchBillboards(const void* billboards, uint32_t count) override
    {
        Record("DynamicBatchBillboards");
        GfxDeviceNull::DynamicBatchBillboards(billboards, count);
    }
    void DynamicBatchSprite(const Matrix4x4f* matrix, const void* sprite, ColorRGBA32 color) override
    {
        Record("DynamicBatchSprite");
        GfxDeviceNull::DynamicBatchSprite(matrix, sprite, color);
    }
    void AddBatchingStats(int batchedTris, int batchedVerts, int batchedCalls) override
    {
        Record("AddBatchingStats");
        GfxDeviceNull::AddBatchingStats(batchedTris, batchedVerts, batchedCalls);
    }
    void AddSetPassStat() override
    {
        Record("AddSetPassStat");
        GfxDeviceNull::AddSetPassStat();
    }
    void ReleaseSharedMeshData(SharedMeshData* data) override
    {
        Record("ReleaseSharedMeshData");
        GfxDeviceNull::ReleaseSharedMeshData(data);
    }
    void ReleaseSharedTextureData(SharedTextureData* data) override
    {
        Record("ReleaseSharedTextureData");
        GfxDeviceNull::ReleaseSharedTextureData(data);
    }
    void* CreateGPUSkinPoseBuffer() override
    {
        Record("CreateGPUSkinPoseBuffer");
        return GfxDeviceNull::CreateGPUSkinPoseBuffer();
    }
    void DeleteGPUSkinPoseBuffer(void* poseBuffer) override
    {
        Record("DeleteGPUSkinPoseBuffer");
        GfxDeviceNull::DeleteGPUSkinPoseBuffer(poseBuffer);
    }
    void UpdateSkinPoseBuffer(void* poseBuffer, const Matrix4x4f* boneMatrices, uint32_t boneCount) override
    {
        Record("UpdateSkinPoseBuffer");
        GfxDeviceNull::UpdateSkinPoseBuffer(poseBuffer, boneMatrices, boneCount);
    }
    void SkinOnGPU(const VertexStreamSource& source, VertexBuffer* destination, void* poseBuffer, VertexBuffer* secondSource,
                   uint32_t vertexCount, uint32_t boneCount, uint32_t channelMask, bool lastThisFrame) override
    {
        Record("SkinOnGPU");
        GfxDeviceNull::SkinOnGPU(source, destination, poseBuffer, secondSource, vertexCount, boneCount, channelMask, lastThisFrame);
    }
    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth, TextureDimension dim,
                                                 RenderTextureFormat format, uint32_t createFlags) override
    {
        Record("CreateRenderColorSurface");
        return GfxDeviceNull::CreateRenderColorSurface(textureID, width, height, samples, depth, dim, format, createFlags);
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples, TextureDimension dim,
                                                 DepthBufferFormat depthFormat, uint32_t createFlags) override
    {
        Record("CreateRenderDepthSurface");
        return GfxDeviceNull::CreateRenderDepthSurface(textureID, width, height, samples, dim, depthFormat, createFlags);
    }
    void DestroyRenderSurface(RenderSurfaceHandle& rs) override
    {
        Record("DestroyRenderSurface");
        GfxDeviceNull::DestroyRenderSurface(rs);
    }
    void SetRenderTargets(const GfxRenderTargetSetup& setup) override
    {
        Record("SetRenderTargets");
        GfxDeviceNull::SetRenderTargets(setup);
    }
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override
    {
        Record("ResolveColorSurface");
        GfxDeviceNull::ResolveColorSurface(source, destination);
    }
    void DiscardContents(RenderSurfaceHandle& rs) override
    {
        Record("DiscardContents");
        GfxDeviceNull::DiscardContents(rs);
    }
    void IgnoreNextUnresolveOnCurrentRenderTarget() override
    {
        Record("IgnoreNextUnresolveOnCurrentRenderTarget");
        GfxDeviceNull::IgnoreNextUnresolveOnCurrentRenderTarget();
    }
    void IgnoreNextUnresolveOnRS(RenderSurfaceHandle rs) override
    {
        Record("IgnoreNextUnresolveOnRS");
        GfxDeviceNull::IgnoreNextUnresolveOnRS(rs);
    }
    void ResolveDepthIntoTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle) override
    {
        Record("ResolveDepthIntoTexture");
        GfxDeviceNull::ResolveDepthIntoTexture(colorHandle, depthHandle);
    }
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override
    {
        Record("GetActiveRenderColorSurface");
        return GfxDeviceNull::GetActiveRenderColorSurface(index);
    }
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override
    {
        Record("GetActiveRenderDepthSurface");
        return GfxDeviceNull::GetActiveRenderDepthSurface();
    }
    int GetActiveRenderTargetCount() const override
    {
        Record("GetActiveRenderTargetCount");
        return GfxDeviceNull::GetActiveRenderTargetCount();
    }
    RenderSurfaceBase* GetBackBufferColorSurface() override
    {
        Record("GetBackBufferColorSurface");
        return GfxDeviceNull::GetBackBufferColorSurface();
    }
    RenderSurfaceBase* GetBackBufferDepthSurface() override
    {
        Record("GetBackBufferDepthSurface");
        return GfxDeviceNull::GetBackBufferDepthSurface();
    }
    void SetBackBufferColorSurface(RenderSurfaceBase* color) override
    {
        Record("SetBackBufferColorSurface");
        GfxDeviceNull::SetBackBufferColorSurface(color);
    }
    void SetBackBufferDepthSurface(RenderSurfaceBase* depth) override
    {
        Record("SetBackBufferDepthSurface");
        GfxDeviceNull::SetBackBufferDepthSurface(depth);
    }
    bool IsRenderTargetConfigValid(int width, int height, RenderTextureFormat colorFormat, DepthBufferFormat depthFormat) override
    {
        Record("IsRenderTargetConfigValid");
        return GfxDeviceNull::IsRenderTargetConfigValid(width, height, colorFormat, depthFormat);
    }
    void SetSurfaceFlags(RenderSurfaceHandle surf, uint32_t flags, uint32_t keepFlags) override
    {
        Record("SetSurfaceFlags");
        GfxDeviceNull::SetSurfaceFlags(surf, flags, keepFlags);
    }
    TextureID CreateTextureID() override
    {
        Record("CreateTextureID");
        return GfxDeviceNull::CreateTextureID();
    }
    void FreeTextureID(TextureID texture) override
    {
        Record("FreeTextureID");
        GfxDeviceNull::FreeTextureID(texture);
    }
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTex) override
    {
        Record("RegisterNativeTexture");
        GfxDeviceNull::RegisterNativeTexture(texture, nativeTex);
    }
    void UnregisterNativeTexture(TextureID texture) override
    {
        Record("UnregisterNativeTexture");
        GfxDeviceNull::UnregisterNativeTexture(texture);
    }
    void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* srcData, int srcSize, int width, int height,
                         TextureFormat format, int mipCount, uint32_t uploadFlags, TextureUsageMode usageMode,
                         TextureColorSpace colorSpace) override
    {
        Record("UploadTexture2D");
        GfxDeviceNull::UploadTexture2D(texture, dimension, srcData, srcSize, width, height, format, mipCount, uploadFlags, usageMode,
                                       colorSpace);
    }
    void UploadTextureSubData2D(TextureID texture, const uint8_t* srcData, int srcSize, int mipLevel, int x, int y, int width, int height,
                                TextureFormat format, TextureColorSpace colorSpace) override
    {
        Record("UploadTextureSubData2D");
        GfxDeviceNull::UploadTextureSubData2D(texture, srcData, srcSize, mipLevel, x, y, width, height, format, colorSpace);
    }
    void UploadTextureCube(TextureID texture, const uint8_t* srcData, int srcSize, int faceDataSize, int size, TextureFormat format,
                           int mipCount, uint32_t uploadFlags, TextureColorSpace colorSpace) override
    {
        Record("UploadTextureCube");
        GfxDeviceNull::UploadTextureCube(texture, srcData, srcSize, faceDataSize, size, format, mipCount, uploadFlags, colorSpace);
    }
    void UploadTexture3D(TextureID texture, const uint8_t* srcData, int srcSize, int width, int height, int depth, TextureFormat format,
                         int mipCount, uint32_t uploadFlags) override
    {
        Record("UploadTexture3D");
        GfxDeviceNull::UploadTexture3D(texture, srcData, srcSize, width, height, depth, format, mipCount, uploadFlags);
    }
    void DeleteTexture(TextureID texture) override
    {
        Record("DeleteTexture");
        GfxDeviceNull::DeleteTexture(texture);
    }
    void CreateSparseTexture(TextureID texture, int width, int height, TextureFormat format, int mipCount, TextureColorSpace colorSpace,
                             int* tileWidth, int* tileHeight) override
    {
        Record("CreateSparseTexture");
        GfxDeviceNull::CreateSparseTexture(texture, width, height, format, mipCount, colorSpace, tileWidth, tileHeight);
    }
    void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* srcData, int srcSize,
                                 int srcPitch) override
    {
        Record("UploadSparseTextureTile");
        GfxDeviceNull::UploadSparseTextureTile(texture, tileX, tileY, mip, srcData, srcSize, srcPitch);
    }
    GfxPresentMode GetPresentMode() override
    {
        Record("GetPresentMode");
        return GfxDeviceNull::GetPresentMode();
    }
    void BeginFrame() override
    {
        Record("BeginFrame");
        GfxDeviceNull::BeginFrame();
    }
    void EndFrame() override
    {
        Record("EndFrame");
        GfxDeviceNull::EndFrame();
    }
    void PresentFrame() override
    {
        Record("PresentFrame");
        GfxDeviceNull::PresentFrame();
    }
    void PresentFrame(const ChannelAssigns* channels) override
    {
        Record("PresentFrame");
        GfxDeviceNull::PresentFrame(channels);
    }
    bool IsValidState() override
    {
        Record("IsValidState");
        return GfxDeviceNull::IsValidState();
    }
    bool HandleInvalidState() override
    {
        Record("HandleInvalidState");
        return GfxDeviceNull::HandleInvalidState();
    }
    void ResetDynamicResources() override
    {
        Record("ResetDynamicResources");
        GfxDeviceNull::ResetDynamicResources();
    }
    void FinishRendering() override
    {
        Record("FinishRendering");
        GfxDeviceNull::FinishRendering();
    }
    uint32_t InsertCPUFence() override
    {
        Record("InsertCPUFence");
        return GfxDeviceNull::InsertCPUFence();
    }
    uint32_t GetNextCPUFence() override
    {
        Record("GetNextCPUFence");
        return GfxDeviceNull::GetNextCPUFence();
    }
    void WaitOnCPUFence(uint32_t fence) override
    {
        Record("WaitOnCPUFence");
        GfxDeviceNull::WaitOnCPUFence(fence);
    }
    void AcquireThreadOwnership() override
    {
        Record("AcquireThreadOwnership");
        GfxDeviceNull::AcquireThreadOwnership();
    }
    void ReleaseThreadOwnership() override
    {
        Record("ReleaseThreadOwnership");
        GfxDeviceNull::ReleaseThreadOwnership();
    }
    void ImmediateShape(float x, float y, float z, float scale, ImmediateShapeType shape) override
    {
        Record("ImmediateShape");
        GfxDeviceNull::ImmediateShape(x, y, z, scale, shape);
    }
    void ImmediateVertex(float x, float y, float z) override
    {
        Record("ImmediateVertex");
        GfxDeviceNull::ImmediateVertex(x, y, z);
    }
    void ImmediateNormal(float x, float y, float z) override
    {
        Record("ImmediateNormal");
        GfxDeviceNull::ImmediateNormal(x, y, z);
    }
    void ImmediateColor(float r, float g, float b, float a) override
    {
        Record("ImmediateColor");
        GfxDeviceNull::ImmediateColor(r, g, b, a);
    }
    void ImmediateTexCoordAll(float x, float y, float z) override
    {
        Record("ImmediateTexCoordAll");
        GfxDeviceNull::ImmediateTexCoordAll(x, y, z);
    }
    void ImmediateTexCoord(int unit, float x, float y, float z) override
    {
        Record("ImmediateTexCoord");
        GfxDeviceNull::ImmediateTexCoord(unit, x, y, z);
    }
    void ImmediateBegin(GfxPrimitiveType type, const ChannelAssigns* channels) override
    {
        Record("ImmediateBegin");
        GfxDeviceNull::ImmediateBegin(type, channels);
    }
    void ImmediateEnd() override
    {
        Record("ImmediateEnd");
        GfxDeviceNull::ImmediateEnd();
    }
    bool BeginRecording() override
    {
        Record("BeginRecording");
        return GfxDeviceNull::BeginRecording();
    }
    bool EndRecording(GfxDisplayList** outDisplayList, const Kromel::ShaderPassContext& passContext) override
    {
        Record("EndRecording");
        return GfxDeviceNull::EndRecording(outDisplayList, passContext);
    }
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override
    {
        Record("CaptureScreenshot");
        return GfxDeviceNull::CaptureScreenshot(left, bottom, width, height, rgba32);
    }
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY) override
    {
        Record("ReadbackImage");
        return GfxDeviceNull::ReadbackImage(image, left, bottom, width, height, destX, destY);
    }
    void GrabIntoRenderTexture(RenderSurfaceHandle rs, RenderSurfaceHandle rd, int x, int y, int width, int height) override
    {
        Record("GrabIntoRenderTexture");
        GfxDeviceNull::GrabIntoRenderTexture(rs, rd, x, y, width, height);
    }
    void BeforeDrawCall() override
    {
        Record("BeforeDrawCall");
        GfxDeviceNull::BeforeDrawCall();
    }
    void AfterDrawCall() override
    {
        Record("AfterDrawCall");
        GfxDeviceNull::AfterDrawCall();
    }
    void SetActiveContext(void* context) override
    {
        Record("SetActiveContext");
        GfxDeviceNull::SetActiveContext(context);
    }
    void ResetFrameStats() override
    {
        Record("ResetFrameStats");
        GfxDeviceNull::ResetFrameStats();
    }
    void BeginFrameStats() override
    {
        Record("BeginFrameStats");
        GfxDeviceNull::BeginFrameStats();
    }
    void EndFrameStats() override
    {
        Record("EndFrameStats");
        GfxDeviceNull::EndFrameStats();
    }
    void SaveDrawStats() override
    {
        Record("SaveDrawStats");
        GfxDeviceNull::SaveDrawStats();
    }
    void RestoreDrawStats() override
    {
        Record("RestoreDrawStats");
        GfxDeviceNull::RestoreDrawStats();
    }
    void SynchronizeStats() override
    {
        Record("SynchronizeStats");
        GfxDeviceNull::SynchronizeStats();
    }
    void SetGlobalDepthBias(float bias, float slopeBias) override
    {
        Record("SetGlobalDepthBias");
        GfxDeviceNull::SetGlobalDepthBias(bias, slopeBias);
    }
    void CalculateDeviceProjectionMatrix(Matrix4x4f& m, bool usesOpenGLTextureCoords, bool invertY) const override
    {
        Record("CalculateDeviceProjectionMatrix");
        GfxDeviceNull::CalculateDeviceProjectionMatrix(m, usesOpenGLTextureCoords, invertY);
    }
    void UnbindObjects() override
    {
        Record("UnbindObjects");
        GfxDeviceNull::UnbindObjects();
    }
    RenderTextureFormat GetDefaultRTFormat() const override
    {
        Record("GetDefaultRTFormat");
        return GfxDeviceNull::GetDefaultRTFormat();
    }
    RenderTextureFormat GetDefaultHDRRTFormat() const override
    {
        Record("GetDefaultHDRRTFormat");
        return GfxDeviceNull::GetDefaultHDRRTFormat();
    }
    void* GetNativeGfxDevice() override
    {
        Record("GetNativeGfxDevice");
        return GfxDeviceNull::GetNativeGfxDevice();
    }
    void* GetNativeTexturePointer(TextureID id) override
    {
        Record("GetNativeTexturePointer");
        return GfxDeviceNull::GetNativeTexturePointer(id);
    }
    uint32_t GetNativeTextureID(TextureID id) override
    {
        Record("GetNativeTextureID");
        return GfxDeviceNull::GetNativeTextureID(id);
    }
    void InsertCustomMarker(int eventID) override
    {
        Record("InsertCustomMarker");
        GfxDeviceNull::InsertCustomMarker(eventID);
    }
    ComputeBufferID CreateComputeBufferID() override
    {
        Record("CreateComputeBufferID");
        return GfxDeviceNull::CreateComputeBufferID();
    }
    void FreeComputeBufferID(ComputeBufferID id) override
    {
        Record("FreeComputeBufferID");
        GfxDeviceNull::FreeComputeBufferID(id);
    }
    void SetComputeBufferData(ComputeBufferID bufferHandle, const void* data, size_t size) override
    {
        Record("SetComputeBufferData");
        GfxDeviceNull::SetComputeBufferData(bufferHandle, data, size);
    }
    void GetComputeBufferData(ComputeBufferID bufferHandle, void* dest, size_t destSize) override
    {
        Record("GetComputeBufferData");
        GfxDeviceNull::GetComputeBufferData(bufferHandle, dest, destSize);
    }
    void CopyComputeBufferCount(ComputeBufferID srcBuffer, ComputeBufferID dstBuffer, uint32_t dstOffset) override
    {
        Record("CopyComputeBufferCount");
        GfxDeviceNull::CopyComputeBufferCount(srcBuffer, dstBuffer, dstOffset);
    }
    void SetRandomWriteTargetTexture(int index, TextureID tid) override
    {
        Record("SetRandomWriteTargetTexture");
        GfxDeviceNull::SetRandomWriteTargetTexture(index, tid);
    }
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID bufferHandle) override
    {
        Record("SetRandomWriteTargetBuffer");
        GfxDeviceNull::SetRandomWriteTargetBuffer(index, bufferHandle);
    }
    void ClearRandomWriteTargets() override
    {
        Record("ClearRandomWriteTargets");
        GfxDeviceNull::ClearRandomWriteTargets();
    }
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t codeSize) override
    {
        Record("CreateComputeProgram");
        return GfxDeviceNull::CreateComputeProgram(code, codeSize);
    }
    void DestroyComputeProgram(ComputeProgramHandle& cpHandle) override
    {
        Record("DestroyComputeProgram");
        GfxDeviceNull::DestroyComputeProgram(cpHandle);
    }
    void CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes, ConstantBufferHandle* outCBs) override
    {
        Record("CreateComputeConstantBuffers");
        GfxDeviceNull::CreateComputeConstantBuffers(count, sizes, outCBs);
    }
    void DestroyComputeConstantBuffers(unsigned count, ConstantBufferHandle* cbs) override
    {
        Record("DestroyComputeConstantBuffers");
        GfxDeviceNull::DestroyComputeConstantBuffers(count, cbs);
    }
    void CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags) override
    {
        Record("CreateComputeBuffer");
        GfxDeviceNull::CreateComputeBuffer(id, count, stride, flags);
    }
    void DestroyComputeBuffer(ComputeBufferID handle) override
    {
        Record("DestroyComputeBuffer");
        GfxDeviceNull::DestroyComputeBuffer(handle);
    }
    void UpdateComputeConstantBuffers(unsigned count, ConstantBufferHandle* cbs, uint32_t cbDirty, size_t dataSize, const uint8_t* data,
                                      const uint32_t* cbSizes, const uint32_t* cbOffsets, const int* bindPoints) override
    {
        Record("UpdateComputeConstantBuffers");
        GfxDeviceNull::UpdateComputeConstantBuffers(count, cbs, cbDirty, dataSize, data, cbSizes, cbOffsets, bindPoints);
    }
    void UpdateComputeResources(unsigned texCount, const TextureID* textures, const int* texBindPoints, unsigned samplerCount,
                                const unsigned* samplers, unsigned inBufferCount, const ComputeBufferID* inBuffers,
                                const int* inBufferBindPoints, unsigned outBufferCount, const ComputeBufferID* outBuffers,
                                const TextureID* outTextures, const uint32_t* outBufferBindPoints) override
    {
        Record("UpdateComputeResources");
        GfxDeviceNull::UpdateComputeResources(texCount, textures, texBindPoints, samplerCount, samplers, inBufferCount, inBuffers,
                                              inBufferBindPoints, outBufferCount, outBuffers, outTextures, outBufferBindPoints);
    }
    void SetComputeProgram(ComputeProgramHandle cpHandle) override
    {
        Record("SetComputeProgram");
        GfxDeviceNull::SetComputeProgram(cpHandle);
    }
    void DispatchComputeProgram(ComputeProgramHandle cpHandle, unsigned threadsX, unsigned threadsY, unsigned threadsZ) override
    {
        Record("DispatchComputeProgram");
        GfxDeviceNull::DispatchComputeProgram(cpHandle, threadsX, threadsY, threadsZ);
    }
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override
    {
        Record("DrawNullGeometry");
        GfxDeviceNull::DrawNullGeometry(topology, vertexCount, instanceCount);
    }
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID bufferHandle, uint32_t bufferOffset) override
    {
        Record("DrawNullGeometryIndirect");
        GfxDeviceNull::DrawNullGeometryIndirect(topology, bufferHandle, bufferOffset);
    }
    void SetStereoTarget(StereoscopicEye eye) override
    {
        Record("SetStereoTarget");
        GfxDeviceNull::SetStereoTarget(eye);
    }
    int GetMultiGPUCount() const override
    {
        Record("GetMultiGPUCount");
        return GfxDeviceNull::GetMultiGPUCount();
    }
    int GetCurrentGPU() const override
    {
        Record("GetCurrentGPU");
        return GfxDeviceNull::GetCurrentGPU();
    }
    void ActivateDisplay(uint32_t displayId) override
    {
        Record("ActivateDisplay");
        GfxDeviceNull::ActivateDisplay(displayId);
    }
    void SetDisplayTarget(uint32_t displayId) override
    {
        Record("SetDisplayTarget");
        GfxDeviceNull::SetDisplayTarget(displayId);
    }
    DynamicVBO* CreateDynamicVBO() override
    {
        Record("CreateDynamicVBO");
        return GfxDeviceNull::CreateDynamicVBO();
    }

private:
    // Geometry jobs run on workers, but only the device thread calls the
    // device; the lock keeps readers on other threads safe.
    void Record(const char* name) const
    {
        std::lock_guard<std::mutex> lock(m_CallsMutex);
        m_Calls.push_back(name);
    }

    mutable std::mutex m_CallsMutex;
    mutable std::vector<const char*> m_Calls;
};
