/*
 * Helpers between the rendering code and the graphics device: they resolve material values, set up
 * matrices, gather shader parameter blocks and draw simple quads. State setters resolve
 * property-driven values on the spot for a device that executes directly, but hand them over
 * unresolved to one that is recording. SetShaders makes a similar choice, packing values into a
 * temporary block for a threadable device and leaving the work to the device otherwise. The matrix
 * savers restore device state when their scope ends and then refresh the clip planes, which are
 * derived from the matrices.
 */
#include "Runtime/GfxDevice/GraphicsHelper.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/SubProgram.h"

namespace
{
// Null until SetScreenClearShaderHook is called; ClearByDrawingQuad draws nothing while it is
// null.
GetScreenClearShaderFunc* s_GetScreenClearShader = nullptr;

int ClipPlaneParamIndex()
{
    static int s_Index = -1;
    // Only a found index is kept. A negative one leaves the static below zero, so the next call
    // repeats the lookup.
    if (s_Index < 0)
    {
        InitializeBuiltinShaderParamNames();
        int index = -1;
        IsVectorBuiltinParam("orvik_CameraWorldClipPlanes0", &index);
        s_Index = index;
    }
    return s_Index;
}
} // namespace

float Kromel::FloatVal::Get(const PropertySheet* sheet, const ShaderPassContext& context) const
{
    // A name of -1 marks a constant; any other name is looked up through the sheet and the pass
    // context, and val is not consulted.
    if (name == -1)
        return val;
    PropertyLocation location;
    return shaderprops::GetFloat(sheet, context, name, location);
}

Vector4f Kromel::VectorVal::Get(const PropertySheet* sheet, const ShaderPassContext& context) const
{
    // A name for the whole vector wins over the components. Without one, each component resolves
    // by itself, so a vector may mix constants and properties, such as a constant alpha beside
    // three property-driven channels.
    if (name != -1)
    {
        PropertyLocation location;
        return shaderprops::GetVector(sheet, context, name, location);
    }
    return Vector4f(val[0].Get(sheet, context), val[1].Get(sheet, context), val[2].Get(sheet, context), val[3].Get(sheet, context));
}

void SetScreenClearShaderHook(GetScreenClearShaderFunc* hook)
{
    s_GetScreenClearShader = hook;
}

void SetupObjectMatrix(const Matrix4x4f& m, int transformType)
{
    GetGfxDevice().SetWorldMatrixAndType(m, static_cast<TransformType>(transformType));
}

// Sets projection and view so that x and y from 0 to 1 cover the viewport. The world matrix is not
// set here, so a caller that needs identity must set it.
void LoadFullScreenOrthoMatrix(float nearPlane, float farPlane, bool noTexelOffset, GfxDevice& device)
{
    float dx = 0.0f, dy = 0.0f;
    // The window moves by half a pixel on devices that need it: an 800x600 viewport gives dx = 0.5
    // / 800 = 0.000625 and dy = 0.5 / 600, about 0.00083. A zero width or height keeps its offset
    // at 0 instead of dividing by zero. The vertical offset changes sign when no render texture is
    // active.
    if (device.UsesHalfTexelOffset() && !noTexelOffset)
    {
        const RectInt viewport = device.GetViewport();
        if (viewport.width != 0)
            dx = 0.5f / static_cast<float>(viewport.width);
        if (viewport.height != 0)
            dy = 0.5f / static_cast<float>(viewport.height);
        if (device.GetActiveRenderTexture() == nullptr)
            dy = -dy;
    }
    Matrix4x4f matrix;
    matrix.SetOrtho(dx, 1.0f + dx, dy, 1.0f + dy, nearPlane, farPlane);
    device.SetProjectionMatrix(matrix);
    device.SetViewMatrix(Matrix4x4f::CreateIdentity());
}

// Call this after changing the view or projection, since it derives the planes from what the
// device holds at that moment.
void SetClippingPlaneShaderProps(GfxDevice& device)
{
    // Multiplying projection by view gives planes in world space. The device's own form of the
    // projection is used, not the one GetProjectionMatrix returns.
    const Matrix4x4f m = device.GetDeviceProjectionMatrix() * device.GetViewMatrix();
    Plane planes[6];
    ExtractProjectionPlanes(m, planes);
    // The index found is that of the first plane; the other five must follow it directly, as the
    // loop writes first to first + 5. With no index, the built-in values stay as they were.
    const int first = ClipPlaneParamIndex();
    if (first < 0)
        return;
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    for (int i = 0; i < 6; ++i)
        values.SetVectorParam(first + i, Vector4f(planes[i].normal.x, planes[i].normal.y, planes[i].normal.z, planes[i].distance));
}

// Copies the three matrices on construction, so code in the scope may replace them freely. The
// device must outlive this object.
DeviceMVPMatricesState::DeviceMVPMatricesState(GfxDevice& device)
    : m_Device(device), m_World(device.GetWorldMatrix()), m_View(device.GetViewMatrix()), m_Projection(device.GetProjectionMatrix())
{
}

DeviceMVPMatricesState::~DeviceMVPMatricesState()
{
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    m_Device.SetWorldMatrix(m_World);
    // Has to come last: the planes are computed from the matrices just restored, and would
    // otherwise still describe those of the ended scope.
    SetClippingPlaneShaderProps(m_Device);
}

// The world matrix is not saved, so a change made to it within the scope is not undone here.
DeviceViewProjMatricesState::DeviceViewProjMatricesState(GfxDevice& device)
    : m_Device(device), m_View(device.GetViewMatrix()), m_Projection(device.GetProjectionMatrix())
{
}

DeviceViewProjMatricesState::~DeviceViewProjMatricesState()
{
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    SetClippingPlaneShaderProps(m_Device);
}

namespace GraphicsHelper
{
void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil, Kromel::ShaderPassContext&)
{
    GetGfxDevice().Clear(clearFlags, color, depth, stencil);
}

// Clears by drawing, for which the shader must have 8 passes, one for each combination of the
// three low clear flags; flags of 5 select pass 5. Without such a shader nothing is drawn. The
// depth and stencil arguments are not read.
void ClearByDrawingQuad(uint32_t clearFlags, const ColorRGBAf& color, float, uint32_t, Kromel::ShaderPassContext& passContext)
{
    ScreenClearShader* shader = s_GetScreenClearShader != nullptr ? s_GetScreenClearShader() : nullptr;
    if (shader == nullptr || shader->GetPassCount() != 8)
        return;
    const ChannelAssigns* channels = shader->ApplyPass(static_cast<int>(clearFlags & 7), passContext);
    GfxDevice& device = GetGfxDevice();
    const bool wireframe = device.GetWireframe();
    // In wireframe only the quad's edges would be filled, so the mode is switched off for the draw
    // and put back afterwards.
    device.SetWireframe(false);
    const Matrix4x4f world = device.GetWorldMatrix(), view = device.GetViewMatrix(), projection = device.GetProjectionMatrix();
    Matrix4x4f ortho, identity;
    // With a far distance of 100 and an identity view, vertices at z = -100 lie exactly on the far
    // plane, and the 0 to 1 corners span the viewport.
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    identity.SetIdentity();
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);
    device.ImmediateBegin(kPrimitiveQuads, channels);
    device.ImmediateColor(color.r, color.g, color.b, color.a);
    device.ImmediateVertex(0.0f, 0.0f, -100.0f);
    device.ImmediateVertex(0.0f, 1.0f, -100.0f);
    device.ImmediateVertex(1.0f, 1.0f, -100.0f);
    device.ImmediateVertex(1.0f, 0.0f, -100.0f);
    device.ImmediateEnd();
    device.SetWireframe(wireframe);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}

namespace
{
// Prepares the values of the programs into a block from the heap (blocks too
// large for the stack).
void SetShadersFromHeap(GfxThreadableDevice& device, GpuProgram* gpuPrograms[kShaderTypeCount],
                        const GpuProgramParameters* params[kShaderTypeCount], const Kromel::PropertySheet* props,
                        Kromel::ShaderPassContext& passContext)
{
    int offsets[kShaderTypeCount] = {};
    int total = 0;
    for (int i = 0; i < kShaderTypeCount; ++i)
    {
        if (params[i] == nullptr)
            continue;
        offsets[i] = total;
        // Rounding up to 16 keeps each stage's start a multiple of 16 from the block's beginning:
        // a stage of 68 bytes takes 80.
        total += (params[i]->GetValuesSize() + 15) & ~15;
    }
    uint8_t* block = static_cast<uint8_t*>(ORVIK_MALLOC(kMemTempAlloc, total));
    const uint8_t* buffers[kShaderTypeCount] = {};
    for (int i = 0; i < kShaderTypeCount; ++i)
    {
        // A stage without values keeps a null buffer, though its program and table are still
        // passed on.
        if (params[i] == nullptr || params[i]->GetValuesSize() <= 0)
            continue;
        uint8_t* at = block + offsets[i];
        // The same pointer serves as write position and start, since each stage is its own buffer.
        // Without patch info the values are written as they are now and none is recorded for later
        // patching.
        const_cast<GpuProgramParameters*>(params[i])->PrepareValues(props, passContext, at, at, nullptr, nullptr);
        buffers[i] = at;
    }
    device.SetShadersThreadable(gpuPrograms, params, buffers);
    // The block is gone once the device call returns, so the device must have consumed or copied
    // the values by then. The same holds for the stack block in SetShaders.
    ORVIK_FREE(kMemTempAlloc, block);
}
} // namespace

void SetShaders(GfxDevice& device, Kromel::SubProgram* programs[kShaderTypeCount], const Kromel::PropertySheet* props,
                Kromel::ShaderPassContext& passContext)
{
    // This test is also what makes the casts to GfxThreadableDevice below valid.
    if (!device.IsThreadable())
    {
        device.SetShadersMainThread(programs, props, passContext);
        return;
    }
    GpuProgram* gpuPrograms[kShaderTypeCount] = {};
    const GpuProgramParameters* params[kShaderTypeCount] = {};
    const uint8_t* buffers[kShaderTypeCount] = {};
    // Small value blocks (the usual case) are prepared straight into a block
    // on the stack, in one pass over the stages; the block stays under a page,
    // so the frame needs no stack probes.
    alignas(16) uint8_t stackBlock[2048];
    int total = 0;
    bool fits = true;
    for (int i = 0; i < kShaderTypeCount; ++i)
    {
        Kromel::SubProgram* program = programs[i];
        if (program == nullptr)
            continue;
        GpuProgramParameters& table = program->GetParams();
        // A table changed since its last use is sorted and indexed before its size is read or its
        // values are prepared.
        if (table.GetStatus() != GpuProgramParameters::kStatusReady)
            table.MakeReady();
        gpuPrograms[i] = program->GetGpuProgram();
        params[i] = &table;
        const int size = table.GetValuesSize();
        // After an overflow the loop keeps going without preparing values, because the heap path
        // still needs the program and the ready table of each remaining stage.
        if (size <= 0 || !fits)
            continue;
        const int aligned = (size + 15) & ~15;
        // With 1600 bytes used, a stage of 460 rounds to 464 and exceeds the 448 left. What was
        // already written to the stack is then dropped, and the heap path prepares every stage
        // again.
        if (aligned > static_cast<int>(sizeof(stackBlock)) - total)
        {
            fits = false;
            continue;
        }
        uint8_t* at = stackBlock + total;
        table.PrepareValues(props, passContext, at, at, nullptr, nullptr);
        buffers[i] = at;
        total += aligned;
    }
    if (fits)
        static_cast<GfxThreadableDevice&>(device).SetShadersThreadable(gpuPrograms, params, buffers);
    else
        SetShadersFromHeap(static_cast<GfxThreadableDevice&>(device), gpuPrograms, params, props, passContext);
}

// Draws the unit square, so the caller's matrices decide where it lands; those of
// LoadFullScreenOrthoMatrix make it fill the viewport. Colour and texture coordinates come before
// each vertex because a vertex takes the values current when it is issued.
void DrawQuad(GfxDevice& device, const ChannelAssigns* channels, bool flipV, float u, float v)
{
    // a is the coordinate along the bottom edge and b along the top: with v = 1 they are 0 and 1,
    // or 1 and 0 when flipped.
    const float a = flipV ? v : 0.0f, b = flipV ? 0.0f : v;
    device.ImmediateBegin(kPrimitiveQuads, channels);
    device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    device.ImmediateTexCoordAll(0.0f, a, 0.0f);
    device.ImmediateVertex(0.0f, 0.0f, 0.1f);
    device.ImmediateTexCoordAll(0.0f, b, 0.0f);
    device.ImmediateVertex(0.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(u, b, 0.0f);
    device.ImmediateVertex(1.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(u, a, 0.0f);
    device.ImmediateVertex(1.0f, 0.0f, 0.1f);
    device.ImmediateEnd();
}

// Moves the pending load and store actions from the surfaces into the setup. Color slots past the
// clamped count are not written, and a null surface leaves its slot's actions as the setup had
// them.
void FillRenderTargetSetup(GfxRenderTargetSetup& setup, int colorCount, RenderSurfaceHandle* colorSurfaces,
                           RenderSurfaceHandle depthSurface, int mipLevel, CubemapFace face, uint32_t flags, bool colorLoadAction2,
                           bool depthLoadAction2)
{
    if (colorCount < 0)
        colorCount = 0;
    if (colorCount > GfxRenderTargetSetup::kMaxColorSurfaces)
        colorCount = GfxRenderTargetSetup::kMaxColorSurfaces;
    for (int i = 0; i < colorCount; ++i)
    {
        RenderSurfaceBase* surface = static_cast<RenderSurfaceBase*>(colorSurfaces[i].object);
        setup.color[i] = surface;
        if (surface != nullptr)
        {
            setup.colorLoadAction[i] = colorLoadAction2 ? 2 : surface->loadAction;
            setup.colorStoreAction[i] = surface->storeAction;
            // Actions count for one setup only: they return to 0 once copied. A surface given in
            // two slots therefore passes its store action, and a load action that is not forced to
            // 2, only to the first.
            surface->loadAction = surface->storeAction = 0;
        }
    }
    RenderSurfaceBase* depth = static_cast<RenderSurfaceBase*>(depthSurface.object);
    setup.depth = depth;
    if (depth != nullptr)
    {
        setup.depthLoadAction = depthLoadAction2 ? 2 : depth->loadAction;
        setup.depthStoreAction = depth->storeAction;
        depth->loadAction = depth->storeAction = 0;
    }
    setup.colorCount = colorCount;
    setup.mipLevel = mipLevel;
    setup.cubemapFace = face;
    setup.flags = flags;
}

void SetRenderTargets(GfxDevice& device, int colorCount, RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface, int mipLevel,
                      CubemapFace face, uint32_t flags)
{
    GfxRenderTargetSetup setup;
    FillRenderTargetSetup(setup, colorCount, colorSurfaces, depthSurface, mipLevel, face, flags);
    device.SetRenderTargets(setup);
}

// A recording device gets the reference value unresolved, together with the sheet and context;
// otherwise it is resolved here and the device sees a plain float.
void SetBlendState(const DeviceBlendState* state, const Kromel::FloatVal& alphaRef, const Kromel::PropertySheet* props,
                   Kromel::ShaderPassContext& passContext)
{
    GfxDevice& device = GetGfxDevice();
    if (device.IsRecording())
        device.RecordSetBlendState(state, alphaRef, props, passContext);
    else
        device.SetBlendState(state, alphaRef.Get(props, passContext));
}

void SetFFMaterial(const Kromel::VectorVal& ambient, const Kromel::VectorVal& diffuse, const Kromel::VectorVal& specular,
                   const Kromel::VectorVal& emissive, const Kromel::FloatVal& shininess, const Kromel::PropertySheet* props,
                   Kromel::ShaderPassContext& passContext)
{
    GfxDevice& device = GetGfxDevice();
    // Returning here matters: falling through would also resolve the values now and issue the
    // direct call on a recording device.
    if (device.IsRecording())
    {
        device.RecordSetFFMaterial(ambient, diffuse, specular, emissive, shininess, props, passContext);
        return;
    }
    GfxMaterialParams params;
    params.ambient = ambient.Get(props, passContext);
    params.diffuse = diffuse.Get(props, passContext);
    params.specular = specular.Get(props, passContext);
    params.emissive = emissive.Get(props, passContext);
    params.shininess = shininess.Get(props, passContext);
    device.SetFFMaterial(params);
}

void SetFFColor(const Kromel::VectorVal& color, const Kromel::PropertySheet* props, Kromel::ShaderPassContext& passContext)
{
    GfxDevice& device = GetGfxDevice();
    if (device.IsRecording())
    {
        device.RecordSetFFColor(color, props, passContext);
        return;
    }
    const Vector4f c = color.Get(props, passContext);
    device.SetFFColor(ColorRGBAf(c.x, c.y, c.z, c.w));
}

void EnableFFFog(FogMode mode, const Kromel::FloatVal& start, const Kromel::FloatVal& end, const Kromel::FloatVal& density,
                 const Kromel::VectorVal& color, const Kromel::PropertySheet* props, Kromel::ShaderPassContext& passContext)
{
    GfxDevice& device = GetGfxDevice();
    if (device.IsRecording())
    {
        device.RecordEnableFFFog(mode, start, end, density, color, props, passContext);
        return;
    }
    // The resolved vector maps x, y, z, w to red, green, blue, alpha. Start, end and density are
    // all filled in whatever the mode, so the device can pick those it needs.
    const Vector4f c = color.Get(props, passContext);
    GfxFogParams fog;
    fog.mode = mode;
    fog.color = ColorRGBAf(c.x, c.y, c.z, c.w);
    fog.start = start.Get(props, passContext);
    fog.end = end.Get(props, passContext);
    fog.density = density.Get(props, passContext);
    device.EnableFFFog(fog);
}
} // namespace GraphicsHelper
