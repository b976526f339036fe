// The OpenGL device: every state setter keeps the last value handed to GL and
// calls GL only on a difference. It draws into the current GL context (the
// master context, headless: its offscreen framebuffer).
//
// The null device is its base for the bookkeeping both share (state
// objects, buffer lists); everything that reaches the driver is GL's.
#pragma once

#include <unordered_map>
#include <unordered_set>

#include "PlatformDependent/Linux/GfxDeviceGL/DisplayManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DrawImmediate.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/GfxDevice/opengl/GLDispatch.h"
#include "Runtime/Utilities/dynamic_array.h"

struct TextureCombinersGL;

// The last vertex array given to one vertex input.
struct VertexPointerGL
{
    GLuint buffer;
    GLint dimension;
    GLenum type;
    GLsizei stride;
    const void* pointer;
    bool operator==(const VertexPointerGL& o) const
    {
        return buffer == o.buffer && dimension == o.dimension && type == o.type && stride == o.stride && pointer == o.pointer;
    }
};

// The last texture state of one texture unit. The enabled target matters
// for fixed-function drawing only: while a GLSL program is in use nothing is
// enabled and the target is unset.
struct TextureUnitStateGL
{
    // Bound texture name; -1 unset.
    int texID;
    // Enabled target as a texture dimension: kTexDimNone none, -1 unset.
    int texDim;
    // Last colour and alpha combiner words; -1 unset.
    int combColor;
    int combAlpha;
    float color[4];
    float bias;

    void Invalidate();
};

const int kMaxTextureUnitsGL = 32;
const int kMaxLightsGL = 8;

// The last state of one fixed-function light.
struct VertexLightStateGL
{
    int enabled;
    // -1.0 unset.
    float attenQuad;
    // -1000.0 unset.
    float spotAngle;
};

// The last values handed to GL; -1 (or a value no real one takes) = unset.
struct DeviceStateGL
{
    int depthFunc;
    int depthWrite;
    int blending;
    GLenum srcBlend, destBlend, srcBlendAlpha, destBlendAlpha;
    GLenum blendOp, blendOpAlpha;
    int alphaFunc;
    float alphaValue;
    int culling;
    int scissor;
    float offsetFactor, offsetUnits;
    int colorWriteMask;
    int polygonOffsetFill;
    int stencilRef;
    const DeviceBlendState* blendState;
    const DeviceDepthState* depthState;
    const DeviceStencilState* stencilState;
    const DeviceRasterState* rasterState;
    // Bound buffer names; -1 unset.
    GLuint arrayBuffer;
    GLuint elementArrayBuffer;
    int activeTextureUnit;
    // The GL program in use; -1 unset.
    GLuint program;
    // Whether a GLSL program is in use (1), none (-1).
    int shaderEnabled;
    TextureUnitStateGL textures[kMaxTextureUnitsGL];
    // The diffuse (and specular) colour last given to each fixed-function
    // light; NaN unset.
    float lightColors[8][4];
    // Fixed-function lighting, material and ambient; -1 unset.
    int lighting;
    int separateSpecular;
    int colorMaterial;
    float matAmbient[4], matDiffuse[4], matSpecular[4], matEmissive[4];
    float matShininess;
    float ambient[4];
    VertexLightStateGL vertexLights[kMaxLightsGL];
    int lightTypes[kMaxLightsGL];
    int activeLights;
    // Bit per texture unit whose texture matrix is the lightmap's.
    uint32_t lightmapUnitMask;
    // The vertex-input cache: enabled flag (-1 unset) and the last pointer.
    int8_t attribEnabled[kVertexCompCount];
    VertexPointerGL attribPointers[kVertexCompCount];

    void Invalidate();
    void InvalidateVertexAttribs();
};

// Index and vertex buffers: a GL buffer object, or for the client-memory
// mode bytes in memory.
template <class Base, GLenum Target> class GLBuffer : public Base
{
public:
    GfxBufferMode mode = kGfxBufferModeImmutable;
    size_t size = 0;
    GLuint name = 0;
    dynamic_array<uint8_t> clientCopy = dynamic_array<uint8_t>(kMemGfxDevice);
    bool hasClientCopy = false;
    uint32_t mappedOffset = 0;
    uint32_t mappedSize = 0;
    bool explicitFlush = false;

    ~GLBuffer() override;
    void Update(GfxBufferMode newMode, GfxBufferLabel label, size_t newSize, const void* data);
    void* Map(size_t offset, size_t bytes);
    void Unmap();
    bool IsEmpty() const { return name == 0 && !hasClientCopy; }
    // Client-memory data, or null for a GL buffer.
    const uint8_t* ClientData() const { return hasClientCopy ? clientCopy.data() : nullptr; }

private:
    void UpdateGLBuffer(size_t newSize, const void* data);
};
typedef GLBuffer<IndexBuffer, GL_ELEMENT_ARRAY_BUFFER> IndexBufferGL;
typedef GLBuffer<VertexBuffer, GL_ARRAY_BUFFER> VertexBufferGL;

class VertexDeclarationGL : public VertexDeclaration
{
public:
    explicit VertexDeclarationGL(const VertexChannelsInfo& info) : channels(info) {}
    VertexChannelsInfo channels;
};

class VertexDeclarationCacheGL : public VertexDeclarationCache
{
protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& key) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
};

class GlslGpuProgram;

class GfxDeviceGL : public GfxDeviceNull
{
public:
    GfxDeviceGL();
    ~GfxDeviceGL() override;

    void InvalidateState() override;
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) override;
    void SetInvertProjectionMatrix(bool) override {}
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override;
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(CullMode mode) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return m_Wireframe; }
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    const Matrix4x4f& GetWorldViewMatrix() const override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_WorldMatrix; }
    const Matrix4x4f& GetViewMatrix() const override;
    const Matrix4x4f& GetProjectionMatrix() const override;
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return GetProjectionMatrix(); }
    void SetBackfaceMode(bool backface) override;
    void SetViewport(const RectT<int>& rect) override;
    RectT<int> GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const RectT<int>& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_State.scissor == 1; }
    RectT<int> GetScissorRect() const override { return m_ScissorRect; }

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
    // Outside a frame the buffer-binding caches are not trusted.
    void ExecWorkaroundBufferBindingTracking();
    // Bind only when the cached name differs.
    void BindArrayBuffer(GLuint name);
    void BindElementArrayBuffer(GLuint name);
    void UnbindVertexBuffersGL();
    void UnbindObjects() override;
    // glUseProgram only when the program in use differs.
    void UseProgramGL(GLuint program);
    // A deleted program is no longer the one in use.
    void ForgetProgramGL(GLuint program);

    // Immediate mode goes to the device's collector. The per-vertex calls
    // are final and inline: a caller holding the GL device itself (the render
    // thread, drawing code given the concrete device) writes each vertex
    // without a virtual call.
    void ImmediateVertex(float x, float y, float z) final { m_Immediate->Vertex(x, y, z); }
    void ImmediateNormal(float x, float y, float z) final { m_Immediate->Normal(x, y, z); }
    void ImmediateColor(float r, float g, float b, float a) final { m_Immediate->Color(r, g, b, a); }
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type, const ChannelAssigns* channels) override;
    void ImmediateEnd() override;
    // A dynamic vertex buffer over this device's client-memory buffers.
    DynamicVBO* CreateDynamicVBO() override;

    GfxPresentMode GetPresentMode() override { return kPresentBeforeUpdate; }
    void BeginFrame() override { m_InsideFrame = true; }
    void EndFrame() override { m_InsideFrame = false; }
    void PresentFrame() override;
    using GfxDevice::PresentFrame;
    bool IsValidState() override { return true; }
    void FinishRendering() override { gGL.Finish(); }
    // The context is current on one thread at a time: taking ownership
    // makes it current on the calling thread, releasing unbinds it.
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    void SetActiveContext(void* context) override;
    RenderTextureFormat GetDefaultRTFormat() const override { return 0; }
    RenderTextureFormat GetDefaultHDRRTFormat() const override { return 2; }

    DeviceStateGL& GetState() { return m_State; }

    // Fixed-function lighting, material, fog and texture combiners.
    void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) override;
    void SetFFMaterial(const GfxMaterialParams& params) override;
    void SetFFColor(const ColorRGBAf& color) override;
    void EnableFFFog(const GfxFogParams& fog) override;
    void DisableFFFog() override;
    void SetAmbient(const ColorRGBAf& ambient) override;
    void SetLight(int light, const GfxVertexLight& data) override;
    void DisableLights(int startLight) override;
    bool IsCombineModeSupported(unsigned int combiner) override;
    TextureCombinersHandle CreateTextureCombiners(int count, const Kromel::TextureBinding* texEnvs, const Kromel::PropertySheet* props,
                                                  bool hasVertexColorOrLighting, bool usesAddSpecular) override;
    void SetTextureCombiners(TextureCombinersHandle textureCombiners, const Kromel::PropertySheet* props,
                             Kromel::ShaderPassContext& passContext) override;
    void DeleteTextureCombiners(TextureCombinersHandle& textureCombiners) override;
    void SetTextureCombinersThreadable(TextureCombinersHandle textureCombiners, const TexEnvData* texEnvData, const Vector4f* scaleOffsets,
                                       const ColorRGBAf* constantColors) override;

    // Texture units and programs.
    void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dim, float bias) override;
    void SetTextureParams(TextureID texture, TextureDimension texDim, TextureFilterMode filter, TextureWrapMode wrap, int anisoLevel,
                          bool hasMipMap, TextureColorSpace colorSpace) override;
    void DeleteTexture(TextureID texture) override;
    void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* srcData, int srcSize, int width, int height,
                         TextureFormat format, int mipCount, uint32_t uploadFlags, TextureUsageMode usageMode,
                         TextureColorSpace colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* srcData, int srcSize, int mipLevel, int x, int y, int width, int height,
                                TextureFormat format, TextureColorSpace colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* srcData, int srcSize, int faceDataSize, int size, TextureFormat format,
                           int mipCount, uint32_t uploadFlags, TextureColorSpace colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* srcData, int srcSize, int width, int height, int depth, TextureFormat format,
                         int mipCount, uint32_t uploadFlags) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY) override;
    // The GL texture name as a pointer-sized value, or null.
    void* GetNativeTexturePointer(TextureID id) override;
    void CreateSparseTexture(TextureID texture, int width, int height, TextureFormat format, int mipCount, TextureColorSpace colorSpace,
                             int* tileWidth, int* tileHeight) override;
    void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* srcData, int srcSize,
                                 int srcPitch) override;

    // Render surfaces over the device's render-target framebuffer.
    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth, TextureDimension dim,
                                                 RenderTextureFormat format, uint32_t createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples, TextureDimension dim,
                                                 DepthBufferFormat depthFormat, uint32_t createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& rs) override;
    void SetRenderTargets(const GfxRenderTargetSetup& setup) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle) override;
    void DiscardContents(RenderSurfaceHandle&) override {}
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override;
    int GetActiveRenderTargetCount() const override;
    void SetSurfaceFlags(RenderSurfaceHandle, uint32_t, uint32_t) override {}
    void GrabIntoRenderTexture(RenderSurfaceHandle rs, RenderSurfaceHandle rd, int x, int y, int width, int height) override;
    // The render-target and auxiliary framebuffers, made on first need.
    GLuint EnsureRenderTargetFramebufferGL();
    GLuint EnsureAuxFramebufferGL();
    // Binds the GLSL program of the vertex entry (none: fixed function) and
    // applies each stage's prepared values.
    void SetShadersThreadable(GpuProgram* programs[kShaderTypeCount], const GpuProgramParameters* params[kShaderTypeCount],
                              uint8_t const* const paramsBuffer[kShaderTypeCount]) override;
    bool IsShaderActive(ShaderType type) const override;
    // Per-draw overrides for the program in use: textures and values it
    // reads by name and kind, through the uniform cache; nothing without one.
    void SetMaterialProperties(const MaterialPropertyBlock& block) override;
    // Forgets the program in use when it is the variant's, then destroys and
    // frees the variant.
    void DestroySubProgram(Kromel::SubProgram* subprogram) override;
    // Uploads the per-draw world matrices to the program in use, or the
    // vertex-light colours to fixed-function lighting.
    void BeforeDrawCall() override;
    // Makes the main context current on the calling thread.
    void OnDeviceCreated(bool callingFromRenderThread) override;
    // The GL name of a texture, made when it has none yet.
    static GLuint QueryOrCreateTextureNameGL(TextureID texture);
    GlslGpuProgram* GetCurrentProgramGL() const { return m_CurrentProgram; }

    // Compute (ComputeGL.cpp): GLSL compute programs, constant buffers as
    // uniform buffers, compute buffers as shader storage buffers (with an
    // atomic-counter buffer for the counter types), dispatches followed by a
    // memory barrier. Without compute support every call does nothing.
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t codeSize) override;
    void DestroyComputeProgram(ComputeProgramHandle& cpHandle) override;
    void CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes, ConstantBufferHandle* outCBs) override;
    void DestroyComputeConstantBuffers(unsigned count, ConstantBufferHandle* cbs) override;
    void UpdateComputeConstantBuffers(unsigned count, ConstantBufferHandle* cbs, uint32_t cbDirty, size_t dataSize, const uint8_t* data,
                                      const uint32_t* cbSizes, const uint32_t* cbOffsets, const int* bindPoints) override;
    void CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(ComputeBufferID handle) override;
    void SetComputeBufferData(ComputeBufferID bufferHandle, const void* data, size_t size) override;
    void GetComputeBufferData(ComputeBufferID bufferHandle, void* dest, size_t destSize) override;
    void CopyComputeBufferCount(ComputeBufferID srcBuffer, ComputeBufferID dstBuffer, uint32_t dstOffset) override;
    void UpdateComputeResources(unsigned texCount, const TextureID* textures, const int* texBindPoints, unsigned samplerCount,
                                const unsigned* samplers, unsigned inBufferCount, const ComputeBufferID* inBuffers,
                                const int* inBufferBindPoints, unsigned outBufferCount, const ComputeBufferID* outBuffers,
                                const TextureID* outTextures, const uint32_t* outBufferBindPoints) override;
    void SetComputeProgram(ComputeProgramHandle cpHandle) override;
    void DispatchComputeProgram(ComputeProgramHandle cpHandle, unsigned threadsX, unsigned threadsY, unsigned threadsZ) override;
    // The GL buffer of a compute buffer and of its counter; 0 when none.
    GLuint GetComputeBufferNameGL(ComputeBufferID id) const;
    GLuint GetComputeCounterNameGL(ComputeBufferID id) const;
    size_t GetComputeBufferCountGL() const { return m_ComputeBuffers.size(); }
    // The texture combiners made through CreateTextureCombiners and not yet
    // deleted.
    size_t GetTextureCombinersCountGL() const { return m_TextureCombiners.size(); }
    // The GL program of a compute program; 0 for none.
    static GLuint GetComputeProgramNameGL(ComputeProgramHandle cpHandle);

    // Secondary outputs, indexed like the display list.
    void ActivateDisplay(uint32_t displayId) override;
    void SetDisplayTarget(uint32_t displayId) override;
    bool IsDisplayActiveGL(uint32_t displayId) const { return displayId < kMaxDisplayDevices && m_Displays[displayId].window; }

private:
    void ApplyFrontFace();
    void ApplyCullMode(int mode);
    // Whether the active render target has colour (the back buffer does).
    bool IsActiveRenderTargetWithColor() const;

    // Points the vertex inputs the channels name at the streams and disables
    // every other input.
    void BindDefaultVertexArray(const ChannelAssigns& channels, const VertexDeclarationGL* declaration, const VertexStreamSource* streams,
                                int streamCount);
    void DisableVertexAttribs(uint32_t keepMask);

    void ActivateTextureUnitGL(int unit);

    // One compute buffer: its storage, its counter (types 2 and 4) and bytes.
    struct ComputeBufferGL
    {
        GLuint buffer = 0;
        GLuint counter = 0;
        size_t size = 0;
    };
    const ComputeBufferGL* FindComputeBufferGL(ComputeBufferID id) const;
    void DeleteComputeBufferGL(ComputeBufferGL& buffer);
    // The limits of compute bindings and dispatches, read on first need.
    struct ComputeLimitsGL
    {
        bool read = false;
        int uniformBuffers = 0, storageBuffers = 0, imageUnits = 0, atomicCounterBuffers = 0, textureUnits = 0;
        unsigned groups[3] = {0, 0, 0};
    };
    const ComputeLimitsGL& GetComputeLimitsGL();

    std::unordered_map<ComputeBufferID, ComputeBufferGL> m_ComputeBuffers;
    // The combiners this device made: those still alive when it ends (a
    // pass keeps its own, and lets them go only through the device that made
    // them) are freed with it.
    std::unordered_set<TextureCombinersGL*> m_TextureCombiners;
    ComputeLimitsGL m_ComputeLimits;
    // The textures of the next dispatch: texture unit and GL name.
    struct PendingComputeTextureGL
    {
        int unit;
        GLuint name;
    };
    PendingComputeTextureGL m_ComputeTextures[16] = {};
    unsigned m_ComputeTextureCount = 0;
    DeviceStateGL m_State;
    GLuint m_RenderTargetFBO = 0;
    GLuint m_AuxFBO = 0;
    GfxDisplayGL m_Displays[kMaxDisplayDevices];
    GlslGpuProgram* m_CurrentProgram = nullptr;
    const GpuProgramParameters* m_CurrentProgramParams = nullptr;
    VertexDeclarationCacheGL m_VertexDeclarations;
    Matrix4x4f m_WorldMatrix;
    RectT<int> m_Viewport;
    RectT<int> m_ScissorRect;
    bool m_DeviceBackface = false;
    bool m_Wireframe = false;
};

// Makes the master context, loads GL, runs the capability probe and the
// debug output, and makes the device; null without a master context.
GfxDeviceGL* CreateGLGfxDevice();
// Lets CreateRealGfxDevice make the OpenGL device for renderer 0.
void InstallGLGfxDeviceFactory();

// The bytes of freed heap the C allocator keeps rather than handing back to
// the system: the software rasterizer takes a 64 KiB block of scratch for
// every draw whose state changed and frees them all at the end of each batch;
// handed back, each draw of the next batch faults its pages in again, which
// costs more than the draw (and whether it happens depends on whether some
// other block sits above them, so frame times jump between two levels). Set
// when the device is made, with the size above which blocks get a mapping of
// their own fixed where the allocator would let it grow (fixing the first
// stops the allocator from moving the second).
const size_t kGLKeptFreedHeapBytes = 128u << 20;
const size_t kGLLargeBlockMappedBytes = 32u << 20;
void KeepFreedHeapForGL();

// Disables a unit's enabled texture target (while a program is in use the
// unit only becomes unset).
void ClearTextureUnitGL(DeviceStateGL& state, int unit);

// Reads pixels of the current framebuffer; from the offscreen default
// framebuffer through a temporary texture and a blit.
void GLReadPixelsWrapper(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* data);

// GL error reporting: the driver's debug messages go to the console when it
// offers them; CheckErrorGL logs a pending glGetError code.
void initDebugOutputGL();
void GLAPIENTRY DebugOutputGL(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length, const GLchar* message,
                              const void* userParam);
void CheckErrorGL(const char* prefix, const char* file, long line);
const char* GetGLErrorText(GLenum error, char* buffer, size_t bufferSize);

// The real device's state record (the OpenGL device must be the real one).
DeviceStateGL& GetDeviceStateGL();
GfxDeviceGL& GetRealGfxDeviceGL();
