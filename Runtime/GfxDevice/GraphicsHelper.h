// Device calls that need shader-property resolution or a small drawing
// recipe: clears (directly or by drawing a quad with the screen-clear
// shader), a textured full quad, render targets with their surfaces'
// one-shot actions, and state setters whose values may come from shader
// properties. While the device records a display list the setters hand the
// unresolved values to its Record operations so the recording can patch
// them; otherwise they resolve the values and call the plain operations.
// Also the matrix set-ups every drawing path shares, and the scopes that
// save and restore the device's matrices.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"

class ChannelAssigns;
class GfxDevice;
struct DeviceBlendState;
namespace Kromel
{
class SubProgram;
struct FloatVal;
struct VectorVal;
class PropertySheet;
class ShaderPassContext;
} // namespace Kromel

// The screen-clear shader as the helper uses it: the passes of its first
// sub-shader (one per combination of colour, depth and stencil clearing).
class ScreenClearShader
{
public:
    virtual ~ScreenClearShader() {}
    virtual int GetPassCount() const = 0;
    // Applies the pass's state and programs; its channel assignments.
    virtual const ChannelAssigns* ApplyPass(int pass, Kromel::ShaderPassContext& passContext) = 0;
};

// The shaders sit above the device: they install the getter of the built-in
// screen-clear shader (none: ClearByDrawingQuad draws nothing).
typedef ScreenClearShader* GetScreenClearShaderFunc();
void SetScreenClearShaderHook(GetScreenClearShaderFunc* hook);

// The object's matrix and its transform type (a TransformType).
void SetupObjectMatrix(const Matrix4x4f& m, int transformType);
// A projection over (0, 0)-(1, 1) with the half-texel offset of the current
// viewport (unless noTexelOffset), and an identity view.
void LoadFullScreenOrthoMatrix(float nearPlane, float farPlane, bool noTexelOffset, GfxDevice& device);
// The six planes of the device's projection times view, to orvik_CameraWorldClipPlanes0..5.
void SetClippingPlaneShaderProps(GfxDevice& device);

// Saves world, view and projection; restores projection, view, world and
// then the clip planes.
class DeviceMVPMatricesState
{
public:
    explicit DeviceMVPMatricesState(GfxDevice& device);
    ~DeviceMVPMatricesState();
    DeviceMVPMatricesState(const DeviceMVPMatricesState&) = delete;
    DeviceMVPMatricesState& operator=(const DeviceMVPMatricesState&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

// Saves view and projection; restores projection, view and the clip planes.
class DeviceViewProjMatricesState
{
public:
    explicit DeviceViewProjMatricesState(GfxDevice& device);
    ~DeviceViewProjMatricesState();
    DeviceViewProjMatricesState(const DeviceViewProjMatricesState&) = delete;
    DeviceViewProjMatricesState& operator=(const DeviceViewProjMatricesState&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

namespace GraphicsHelper
{
void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil, Kromel::ShaderPassContext& passContext);
// Draws a full-screen quad in the clear colour with the screen-clear
// shader's pass number (clearFlags & 7); depth and stencil are what that
// pass writes.
void ClearByDrawingQuad(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil,
                        Kromel::ShaderPassContext& passContext);
// A white quad over (0, 0)-(1, 1) at z 0.1 with texture coordinates up to
// (u, v), flipped vertically on request.
// Hands one variant per stage (or null) to the device: prepared parameter
// values for a threadable device, the variants themselves for the client.
void SetShaders(GfxDevice& device, Kromel::SubProgram* programs[kShaderTypeCount], const Kromel::PropertySheet* props,
                Kromel::ShaderPassContext& passContext);
void DrawQuad(GfxDevice& device, const ChannelAssigns* channels, bool flipV, float u, float v);
// Fills a set-up from surfaces, consuming their one-shot actions (a load
// action of 2 for every colour or for the depth surface when asked). The
// count is clamped to the set-up's colour slots.
void FillRenderTargetSetup(GfxRenderTargetSetup& setup, int colorCount, RenderSurfaceHandle* colorSurfaces,
                           RenderSurfaceHandle depthSurface, int mipLevel, CubemapFace face, uint32_t flags, bool colorLoadAction2 = false,
                           bool depthLoadAction2 = false);
// Consumes the surfaces' one-shot actions into the set-up.
void SetRenderTargets(GfxDevice& device, int colorCount, RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface, int mipLevel,
                      CubemapFace face, uint32_t flags);
void SetBlendState(const DeviceBlendState* state, const Kromel::FloatVal& alphaRef, const Kromel::PropertySheet* props,
                   Kromel::ShaderPassContext& passContext);
void SetFFMaterial(const Kromel::VectorVal& ambient, const Kromel::VectorVal& diffuse, const Kromel::VectorVal& specular,
                   const Kromel::VectorVal& emissive, const Kromel::FloatVal& shininess, const Kromel::PropertySheet* props,
                   Kromel::ShaderPassContext& passContext);
void SetFFColor(const Kromel::VectorVal& color, const Kromel::PropertySheet* props, Kromel::ShaderPassContext& passContext);
void EnableFFFog(FogMode mode, const Kromel::FloatVal& start, const Kromel::FloatVal& end, const Kromel::FloatVal& density,
                 const Kromel::VectorVal& color, const Kromel::PropertySheet* props, Kromel::ShaderPassContext& passContext);
} // namespace GraphicsHelper
