// The OpenGL device: every state setter keeps the last value handed to GL and
// calls GL only on a difference. It draws into the current GL context (the
// master context, headless: its offscreen framebuffer).
//
// Buffers, textures, render surfaces, programs and immediate mode still take
// the null device's bookkeeping (its base); the render states, clears,
// transforms, viewport and scissor, frames, presentation and read-back are
// GL's.
#pragma once

#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/opengl/GLDispatch.h"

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

    void Invalidate();
};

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

    const DeviceStateGL& GetState() const { return m_State; }

private:
    void ApplyFrontFace();
    void ApplyCullMode(int mode);
    // Whether the active render target has colour (the back buffer does).
    bool IsActiveRenderTargetWithColor() const;

    DeviceStateGL m_State;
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
