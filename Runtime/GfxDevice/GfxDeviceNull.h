// The null device: draws nothing, keeps the state it is given (matrices,
// viewport, scissor, render states, buffers in memory) so that callers read
// back what they set, is never lost and cannot read the back buffer. It is
// the real device until the OpenGL device exists, and the base of test
// devices and (for now) of the OpenGL device, hence threadable in type; its
// threadable operations do nothing and it reports no combiner mode.
#pragma once

#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/GfxDevice.h"

// The fields and caches are private, so a derived device can change them only through the
// functions here. An override of SetViewport that doesn't call GfxDeviceNull::SetViewport leaves
// GetViewport returning the older rectangle unless that is overridden as well; the other inline
// setter and getter pairs behave alike.
class GfxDeviceNull : public GfxThreadableDevice
{
public:
    GfxDeviceNull();
    ~GfxDeviceNull() override;

    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) override;
    // Equal descriptions give the same object, so several callers may hold one result and none of
    // them may delete or change it.
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    // alphaRef comes apart from the state because GfxBlendState has no field for it: one state
    // object serves any reference value, and animating the reference adds no cache entries.
    // stencilRef in SetStencilState works the same way.
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool enable) override { m_UserBackfaceMode = enable; }
    void SetForceCullMode(CullMode mode) override { m_ForceCullMode = mode; }
    void SetWireframe(bool wire) override { m_Wireframe = wire; }
    bool GetWireframe() const override { return m_Wireframe; }
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    // Nothing is multiplied here: m_WorldView is returned as it stands, so whatever changes
    // m_World or m_View has to bring it up to date. Like the other matrix getters it returns a
    // reference into the device; a caller that needs the old matrix after a later set must copy
    // it.
    const Matrix4x4f& GetWorldViewMatrix() const override { return m_WorldView; }
    const Matrix4x4f& GetWorldMatrix() const override { return m_World; }
    const Matrix4x4f& GetViewMatrix() const override { return m_View; }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Projection; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_DeviceProjection; }
    void SetBackfaceMode(bool backface) override { m_Backface = backface; }
    void SetViewport(const RectT<int>& rect) override { m_Viewport = rect; }
    RectT<int> GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const RectT<int>& rect) override;
    // Clears the flag and leaves m_Scissor alone, so GetScissorRect goes on returning the stored
    // rectangle; test IsScissorEnabled before relying on it.
    void DisableScissor() override { m_ScissorEnabled = false; }
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    RectT<int> GetScissorRect() const override { return m_Scissor; }
    TextureCombinersHandle CreateTextureCombiners(int count, const Kromel::TextureBinding* texEnvs, const Kromel::PropertySheet* props,
                                                  bool hasVertexColorOrLighting, bool usesAddSpecular) override;
    // Only nulls the caller's handle and frees nothing; other copies of the handle keep their
    // pointer. A derived device whose CreateTextureCombiners allocates must override this too, or
    // its object leaks.
    void DeleteTextureCombiners(TextureCombinersHandle& textureCombiners) override { textureCombiners.Reset(); }
    void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dim, float bias) override;
    void SetTextureParams(TextureID texture, TextureDimension texDim, TextureFilterMode filter, TextureWrapMode wrap, int anisoLevel,
                          bool hasMipMap, TextureColorSpace colorSpace) override;
    void SetMaterialProperties(const MaterialPropertyBlock& block) override;
    void SetShadersMainThread(Kromel::SubProgram* programs[kShaderTypeCount], const Kromel::PropertySheet* props,
                              Kromel::ShaderPassContext& passContext) override;
    bool IsShaderActive(ShaderType type) const override;
    bool IsCombineModeSupported(unsigned int) override { return false; }
    void DestroySubProgram(Kromel::SubProgram* subprogram) override;
    void DisableLights(int startLight) override;
    void SetLight(int light, const GfxVertexLight& data) override;
    void SetAmbient(const ColorRGBAf& ambient) override;

    IndexBuffer* CreateIndexBuffer() override;
    void UpdateIndexBuffer(IndexBuffer* buffer, GfxBufferMode mode, GfxBufferLabel label, size_t size, const void* data,
                           uint32_t flags) override;
    void* BeginWriteIndices(IndexBuffer* buffer, size_t offset, size_t size) override;
    void DeleteIndexBuffer(IndexBuffer* buffer) override;
    VertexBuffer* CreateVertexBuffer() override;
    void UpdateVertexBuffer(VertexBuffer* buffer, GfxBufferMode mode, GfxBufferLabel label, size_t size, const void* data,
                            uint32_t flags) override;
    void* BeginWriteVertices(VertexBuffer* buffer, size_t offset, size_t size) override;
    void DeleteVertexBuffer(VertexBuffer* buffer) override;
    void DrawBuffers(IndexBuffer* indexBuf, const VertexStreamSource* vertexStreams, int vertexStreamCount,
                     const DrawBuffersRange* drawRanges, int drawRangeCount, VertexDeclaration* vertexDecl,
                     const ChannelAssigns& channels) override;

    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth, TextureDimension dim,
                                                 RenderTextureFormat format, uint32_t createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples, TextureDimension dim,
                                                 DepthBufferFormat depthFormat, uint32_t createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& rs) override;
    void SetRenderTargets(const GfxRenderTargetSetup& setup) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void DiscardContents(RenderSurfaceHandle& rs) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override;
    // The depth surface has its own field in the setup and is not part of colorCount, so a
    // depth-only setup with colorCount 0 gives 0.
    int GetActiveRenderTargetCount() const override { return m_ActiveTargets.colorCount; }
    void SetSurfaceFlags(RenderSurfaceHandle surf, uint32_t flags, uint32_t keepFlags) override;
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

    GfxPresentMode GetPresentMode() override { return kPresentBeforeUpdate; }
    // A flag and not a counter, so frames don't nest: after two BeginFrame calls a single EndFrame
    // already leaves it false.
    void BeginFrame() override { m_InsideFrame = true; }
    void EndFrame() override { m_InsideFrame = false; }
    // Declaring this override hides every base function of the same name; the using-declaration
    // after it makes the base overloads callable through this class again.
    void PresentFrame() override {}
    using GfxDevice::PresentFrame;
    bool IsValidState() override { return true; }
    void FinishRendering() override {}
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle rs, RenderSurfaceHandle rd, int x, int y, int width, int height) override;
    void BeforeDrawCall() override {}
    DynamicVBO* CreateDynamicVBO() override;

private:
    // The map holds raw pointers, and destroying a std::map doesn't delete what its values point
    // to, so the states have to be released before the map goes.
    template <class Description, class State> struct StateCache
    {
        // Keys are ordered by the descriptions' operator<, a memcmp of the whole struct. The order
        // serves lookup only and isn't numeric: on a little-endian machine a sliceDepthBias of 256
        // sorts before 1. Slopes of 0.0f and -0.0f differ in their bytes and so make two entries.
        // A new field that brings padding into a description would let equal descriptions miss
        // each other.
        std::map<Description, State*, std::less<Description>, stl_allocator<std::pair<const Description, State*>, kMemGfxDeviceId>> states;
        State* Get(const Description& description);
        void Clear();
    };

    StateCache<GfxBlendState, DeviceBlendState> m_BlendStates;
    StateCache<GfxDepthState, DeviceDepthState> m_DepthStates;
    StateCache<GfxStencilState, DeviceStencilState> m_StencilStates;
    StateCache<GfxRasterState, DeviceRasterState> m_RasterStates;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_WorldView;
    Matrix4x4f m_Projection;
    // Separate from m_Projection, so the matrix for the device can differ while
    // GetProjectionMatrix still returns its own.
    Matrix4x4f m_DeviceProjection;
    RectT<int> m_Viewport;
    RectT<int> m_Scissor;
    // Holds plain surface pointers and owns none of them, so a surface that is destroyed while it
    // is active must also be taken out of here, or the pointer dangles.
    GfxRenderTargetSetup m_ActiveTargets;
    bool m_ScissorEnabled = false;
    bool m_Wireframe = false;
    bool m_SRGBWrite = false;
    bool m_Backface = false;
};

// The real device for a renderer: for renderer 0 the OpenGL device when its
// library installed its factory (null when it cannot be made), else the null
// device; null for other renderers. The flags are not used.
GfxDevice* CreateRealGfxDevice(GfxDeviceRenderer renderer, uint32_t flags);
// The OpenGL device's library sits above this one and installs its maker
// here (null restores the null device).
typedef GfxDevice* OpenGLGfxDeviceFactory();
// OpenGLGfxDeviceFactory is a function type, so this takes an ordinary function pointer. Install
// it before InitializeGfxDevice: that function keeps a device that already exists, and a factory
// set later doesn't replace it.
void SetOpenGLGfxDeviceFactory(OpenGLGfxDeviceFactory* factory);
