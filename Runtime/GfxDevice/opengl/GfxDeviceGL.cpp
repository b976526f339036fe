/*
 * Turns the engine's device calls into OpenGL calls through the gGL table, dropping those that
 * would repeat what GL already holds. State descriptions are range-checked once, when the state
 * objects are made, so the setters can index the enum tables directly. Setters compare against
 * m_State, which must change together with GL; code that alters GL by another route has to correct
 * or invalidate the matching entry. Creation runs in a fixed order: context, entry points,
 * capabilities, default framebuffer, then the device, whose constructor already issues GL calls.
 * Thread ownership and pixel readback work on whichever context and framebuffer are current.
 */
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"

#include <cstring>
#include <limits>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "PlatformDependent/Linux/GfxDeviceGL/ContextGL.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/FixedFunctionGL.h"
#include "Runtime/GfxDevice/opengl/GlslGpuProgram.h"
#include "Runtime/GfxDevice/opengl/RenderSurfacesGL.h"
#include "Runtime/GfxDevice/DrawImmediate.h"
#include "Runtime/Graphics/Mesh/VertexData/GenericDynamicVBO.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Engine enumerations → GL. Indices come from data: the state objects are
// checked against these sizes when they are made.
const GLenum kCmpFuncGL[] = {GL_NEVER, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// Indexed by the stencil operation fields; entry 0, GL_KEEP, is the fallback CreateStencilState
// uses for a bad value.
const GLenum kStencilOpGL[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
// Eleven entries, so valid indices are 0 to 10. Source 5 with destination 10, for instance, gives
// GL_SRC_ALPHA and GL_ONE_MINUS_SRC_ALPHA, ordinary transparency.
const GLenum kBlendModeGL[] = {GL_ZERO,
                               GL_ONE,
                               GL_DST_COLOR,
                               GL_SRC_COLOR,
                               GL_ONE_MINUS_DST_COLOR,
                               GL_SRC_ALPHA,
                               GL_ONE_MINUS_SRC_COLOR,
                               GL_DST_ALPHA,
                               GL_ONE_MINUS_DST_ALPHA,
                               GL_SRC_ALPHA_SATURATE,
                               GL_ONE_MINUS_SRC_ALPHA};
// The order matters beyond the lookup: SetBlendState treats indices 1 and 2 as needing subtract
// support and 3 and up as needing min/max support.
const GLenum kBlendFuncGL[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};

// N is deduced from the array itself, so a table that grows widens its accepted range without
// another edit.
template <class T, size_t N> bool FitsTable(int index, const T (&)[N])
{
    return index >= 0 && static_cast<size_t>(index) < N;
}

// A field outside its table is logged and replaced by the default.
template <class Field, class T, size_t N> void CheckField(Field& field, Field fallback, const T (&table)[N], const char* what)
{
    // The field is widened to int first, so a negative int8_t such as a depthFunc of -1 stays
    // negative and is rejected.
    if (!FitsTable(static_cast<int>(field), table))
    {
        ErrorStringMsg("GL: %s %d is out of range; using %d", what, static_cast<int>(field), static_cast<int>(fallback));
        field = fallback;
    }
}

void SetEnabled(GLenum cap, bool on)
{
    if (on)
        gGL.Enable(cap);
    else
        gGL.Disable(cap);
}
} // namespace

// Makes the next setter call reach GL whatever value it brings, by storing values that no real
// setting equals. It issues no GL calls itself; GfxDeviceGL::InvalidateState follows it with the
// calls that bring part of GL to a known state.
void DeviceStateGL::Invalidate()
{
    depthFunc = depthWrite = blending = -1;
    // Converted to the unsigned GLenum, -1 becomes 0xFFFFFFFF, which matches no entry of the blend
    // tables.
    srcBlend = destBlend = srcBlendAlpha = destBlendAlpha = static_cast<GLenum>(-1);
    blendOp = blendOpAlpha = static_cast<GLenum>(-1);
    alphaFunc = -1;
    alphaValue = -1.0f;
    culling = -1;
    scissor = -1;
    // Minus one is a plausible depth offset, so the unset marker lies much further out.
    offsetFactor = offsetUnits = -1000.0f;
    colorWriteMask = -1;
    polygonOffsetFill = -1;
    stencilRef = -1;
    // The setters return early on an unchanged state pointer, so these must be cleared along with
    // the values; otherwise setting the same object again would skip the comparison of its fields.
    blendState = nullptr;
    depthState = nullptr;
    stencilState = nullptr;
    rasterState = nullptr;
    arrayBuffer = static_cast<GLuint>(-1);
    elementArrayBuffer = static_cast<GLuint>(-1);
    activeTextureUnit = -1;
    program = static_cast<GLuint>(-1);
    shaderEnabled = -1;
    for (TextureUnitStateGL& unit : textures)
        unit.Invalidate();
    // NaN compares unequal to everything, itself included, so a comparison with any new colour
    // finds a difference.
    for (float(&color)[4] : lightColors)
        color[0] = color[1] = color[2] = color[3] = std::numeric_limits<float>::quiet_NaN();
    lighting = separateSpecular = colorMaterial = -1;
    for (float* color : {matAmbient, matDiffuse, matSpecular, matEmissive, ambient})
        color[0] = color[1] = color[2] = color[3] = -1.0f;
    matShininess = -1.0f;
    for (int i = 0; i < kMaxLightsGL; ++i)
    {
        vertexLights[i].enabled = -1;
        vertexLights[i].attenQuad = -1.0f;
        vertexLights[i].spotAngle = -1000.0f;
        lightTypes[i] = 1;
    }
    activeLights = 0;
    lightmapUnitMask = 0;
    InvalidateVertexAttribs();
}

GfxDeviceGL::GfxDeviceGL()
{
    // Bytewise clearing works because the record holds plain data only; a member with a
    // constructor or a virtual function would be corrupted here. The unset markers come later,
    // from InvalidateState.
    std::memset(&m_State, 0, sizeof(m_State));
    OnCreate();
    m_Renderer = kGfxRendererOpenGL;
    m_UsesOpenGLTextureCoords = true;
    m_UsesHalfTexelOffset = false;
    m_GlobalDepthBias = 0.0f;
    m_GlobalSlopeDepthBias = 0.0f;
    m_FramebufferDepthFormat = kDepthFormat24;
    m_IsThreadable = true;
    m_MaxBufferedFrames = -1;
    m_WorldMatrix.SetIdentity();
    // This already calls GL and reads gGraphicsCaps, so a context must be current, the dispatch
    // table loaded and the capabilities probed before the device is constructed.
    InvalidateState();
    // The back buffer surfaces are owned by the device and freed in the destructor. They become
    // the active targets below, so drawing has a destination before anyone sets one.
    m_BackBufferColor = CreateBackBufferColorSurfaceGL();
    m_BackBufferDepth = CreateBackBufferDepthSurfaceGL();
    ResetActiveRenderTargetsGL();
    SetRenderTargetGL(1, &m_BackBufferColor, m_BackBufferDepth, 0, -1, 0);
}

GfxDeviceGL::~GfxDeviceGL()
{
    // The buffers the base keeps are GL buffers: release them while this
    // class's operations still run.
    OnDelete();
    for (auto& entry : m_ComputeBuffers)
        DeleteComputeBufferGL(entry.second);
    m_ComputeBuffers.clear();
    // Whatever DeleteTextureCombiners has not removed from the set by now is freed here.
    for (TextureCombinersGL* combiners : m_TextureCombiners)
        ORVIK_DELETE(combiners, kMemGfxDevice);
    m_TextureCombiners.clear();
    GfxDisplayGL_Exit(m_Displays);
    CleanupSharedBuffers();
    m_VertexDeclarations.Clear();
    // The active-target record may still point at the back buffer, so it is reset before the
    // surface is freed and cannot be left dangling.
    if (GetActiveRenderColorSurfaceGL(0) == m_BackBufferColor)
        ResetActiveRenderTargetsGL();
    ORVIK_DELETE(m_BackBufferColor, kMemGfxDevice);
    ORVIK_DELETE(m_BackBufferDepth, kMemGfxDevice);
    m_BackBufferColor = m_BackBufferDepth = nullptr;
    // Zero means the framebuffer was never needed and so never made.
    if (m_RenderTargetFBO != 0)
        gGL.DeleteFramebuffersEXT(1, &m_RenderTargetFBO);
    if (m_AuxFBO != 0)
        gGL.DeleteFramebuffersEXT(1, &m_AuxFBO);
}

GfxDeviceGL& GetRealGfxDeviceGL()
{
    return static_cast<GfxDeviceGL&>(GetRealGfxDevice());
}

DeviceStateGL& GetDeviceStateGL()
{
    return GetRealGfxDeviceGL().GetState();
}

// Forgets the cached values, then sets a baseline in GL and records it. The cache is invalidated
// first; done afterwards, it would wipe the values stored below, such as program 0 and texture
// unit 0.
void GfxDeviceGL::InvalidateState()
{
    GfxDevice::InvalidateState();
    m_State.Invalidate();
    gGL.UseProgram(0);
    m_State.program = 0;
    m_CurrentProgram = nullptr;
    m_CurrentProgramParams = nullptr;
    gGL.Hint(GL_FOG_HINT, GL_NICEST);
    gGL.LightModelf(GL_LIGHT_MODEL_LOCAL_VIEWER, 1.0f);
    // Modelview stays the selected matrix mode between calls. SetWorldMatrix and SetViewMatrix
    // load without selecting a mode, and SetProjectionMatrix switches back when it is done.
    gGL.MatrixMode(GL_MODELVIEW);
    gGL.LoadIdentity();
    m_WorldMatrix.SetIdentity();
    Matrix4x4f identity;
    identity.SetIdentity();
    m_BuiltinParamValues.SetMatrixParam(kShaderMatView, identity);
    m_BuiltinParamValues.SetMatrixParam(kShaderMatProj, identity);
    m_BuiltinParamValues.SetMatrixParam(kShaderMatViewProj, identity);
    gGL.ActiveTexture(GL_TEXTURE0);
    m_State.activeTextureUnit = 0;
    UnbindVertexBuffersGL();
    if (gGraphicsCaps.hasSeamlessCubeMap)
        gGL.Enable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    // Has GL renormalise normals after the modelview transform, so a scaled world matrix does not
    // change fixed-function lighting.
    gGL.Enable(GL_NORMALIZE);
    // Winding has no entry in m_State; it is derived from two device flags and therefore issued
    // again outright.
    ApplyFrontFace();
    gGL.Fogf(GL_FOG_DENSITY, 0.0f);
    gGL.Disable(GL_FOG);
    // Mode and density record what GL was just given. Start, end and colour were not sent, so they
    // take -1 as a marker.
    m_FogParams.mode = 0;
    m_FogParams.density = 0.0f;
    m_FogParams.start = m_FogParams.end = -1.0f;
    m_FogParams.color = ColorRGBAf(-1.0f, -1.0f, -1.0f, -1.0f);
}

bool GfxDeviceGL::IsActiveRenderTargetWithColor() const
{
    return IsActiveRenderTargetWithColorGL();
}

// Clears only the buffers asked for, and colour only when the active target has it. GL applies the
// write masks to clears too, so the colour and depth masks are opened first.
void GfxDeviceGL::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    GLbitfield bits = 0;
    if ((clearFlags & kGfxClearColor) && IsActiveRenderTargetWithColor())
    {
        if (m_State.colorWriteMask != 15)
        {
            gGL.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            m_State.colorWriteMask = 15;
            // Dropping the recorded state makes the next SetBlendState run in full, even for the
            // same object, and so restore the mask that was just overridden.
            m_State.blendState = nullptr;
        }
        gGL.ClearColor(color.r, color.g, color.b, color.a);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearDepth)
    {
        gGL.DepthMask(GL_TRUE);
        m_State.depthWrite = 1;
        // As with colour, this lets a depth state with writes off take effect again after the
        // clear.
        m_State.depthState = nullptr;
        gGL.ClearDepth(depth);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearStencil)
    {
        gGL.ClearStencil(static_cast<GLint>(stencil));
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    if (bits != 0)
        gGL.Clear(bits);
}

// Checks a copy, leaving the caller's description untouched, and hands it to the base to make the
// object. The fallbacks describe plain opaque drawing: factors one and zero, add, no alpha test.
DeviceBlendState* GfxDeviceGL::CreateBlendState(const GfxBlendState& state)
{
    GfxBlendState checked = state;
    CheckField<uint8_t>(checked.srcBlend, 1, kBlendModeGL, "blend mode");
    CheckField<uint8_t>(checked.dstBlend, 0, kBlendModeGL, "blend mode");
    CheckField<uint8_t>(checked.srcBlendAlpha, 1, kBlendModeGL, "blend mode");
    CheckField<uint8_t>(checked.dstBlendAlpha, 0, kBlendModeGL, "blend mode");
    CheckField<uint8_t>(checked.blendOp, 0, kBlendFuncGL, "blend operation");
    CheckField<uint8_t>(checked.blendOpAlpha, 0, kBlendFuncGL, "blend operation");
    CheckField<uint8_t>(checked.alphaTest, 0, kCmpFuncGL, "compare function");
    // Only the four channel bits are kept, so 0xFF becomes 15, the value Clear compares with for a
    // fully open mask.
    checked.renderTargetWriteMask &= 15;
    return GfxDeviceNull::CreateBlendState(checked);
}

DeviceDepthState* GfxDeviceGL::CreateDepthState(const GfxDepthState& state)
{
    GfxDepthState checked = state;
    // Fallback 4 is GL_LEQUAL. Index 0 passes the check as well, and SetDepthState takes it to
    // mean that the depth test is off.
    CheckField<int8_t>(checked.depthFunc, 4, kCmpFuncGL, "compare function");
    return GfxDeviceNull::CreateDepthState(checked);
}

DeviceStencilState* GfxDeviceGL::CreateStencilState(const GfxStencilState& state)
{
    GfxStencilState checked = state;
    // Fallback 8 is GL_ALWAYS and fallback operation 0 is GL_KEEP, so a field replaced here
    // neither rejects pixels nor alters the stencil buffer.
    CheckField<uint8_t>(checked.stencilFuncFront, 8, kCmpFuncGL, "compare function");
    CheckField<uint8_t>(checked.stencilFuncBack, 8, kCmpFuncGL, "compare function");
    for (uint8_t* op : {&checked.stencilPassOpFront, &checked.stencilFailOpFront, &checked.stencilZFailOpFront, &checked.stencilPassOpBack,
                        &checked.stencilFailOpBack, &checked.stencilZFailOpBack})
        CheckField<uint8_t>(*op, 0, kStencilOpGL, "stencil operation");
    return GfxDeviceNull::CreateStencilState(checked);
}

DeviceRasterState* GfxDeviceGL::CreateRasterState(const GfxRasterState& state)
{
    GfxRasterState checked = state;
    if (checked.cullMode < kCullOff || checked.cullMode > kCullBack)
    {
        ErrorStringMsg("GL: cull mode %d is out of range; using %d", checked.cullMode, static_cast<int>(kCullBack));
        checked.cullMode = kCullBack;
    }
    return GfxDeviceNull::CreateRasterState(checked);
}

// Applies a blend state field by field, sending only differences. State objects are compared by
// address, so their contents must not change after creation. A null state is recorded but leaves
// GL as it was.
void GfxDeviceGL::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    if (state == m_State.blendState && alphaRef == m_State.alphaValue)
        return;
    m_State.blendState = state;
    if (state == nullptr)
        return;
    const GfxBlendState& desc = state->sourceState;

    // The mask depends on the target as well as on the state, and is zero without a colour target.
    // After a change of target it is recomputed only if the recorded blendState was cleared or the
    // arguments differ.
    const int mask = IsActiveRenderTargetWithColor() ? desc.renderTargetWriteMask : 0;
    if (mask != m_State.colorWriteMask)
    {
        // Bit 8 is red, 4 green, 2 blue and 1 alpha: a mask of 9 writes red and alpha only.
        gGL.ColorMask((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0);
        m_State.colorWriteMask = mask;
    }

    // Only the enable is switched here. GL keeps its factors and equations while blending is off,
    // so their cached values stay valid and returning to the earlier blend costs one call.
    if (desc.srcBlend == 1 && desc.dstBlend == 0 && desc.srcBlendAlpha == 1 && desc.dstBlendAlpha == 0)
    {
        if (m_State.blending != 0)
        {
            gGL.Disable(GL_BLEND);
            m_State.blending = 0;
        }
    }
    else
    {
        const GLenum src = kBlendModeGL[desc.srcBlend], dst = kBlendModeGL[desc.dstBlend];
        const GLenum srcA = kBlendModeGL[desc.srcBlendAlpha], dstA = kBlendModeGL[desc.dstBlendAlpha];
        if (src != m_State.srcBlend || dst != m_State.destBlend || srcA != m_State.srcBlendAlpha || dstA != m_State.destBlendAlpha)
        {
            if (gGraphicsCaps.hasSeparateAlphaBlend)
                gGL.BlendFuncSeparateEXT(src, dst, srcA, dstA);
            else
                gGL.BlendFunc(src, dst);
            m_State.srcBlend = src;
            m_State.destBlend = dst;
            m_State.srcBlendAlpha = srcA;
            m_State.destBlendAlpha = dstA;
        }
        const GLenum op = kBlendFuncGL[desc.blendOp], opA = kBlendFuncGL[desc.blendOpAlpha];
        if (op != m_State.blendOp || opA != m_State.blendOpAlpha)
        {
            auto supported = [](uint8_t blendOp)
            {
                if (blendOp >= 3)
                    return gGraphicsCaps.hasBlendMinMax;
                if (blendOp >= 1)
                    return gGraphicsCaps.hasBlendSub;
                return true;
            };
            // When the hardware lacks either operation, GL keeps its previous equation and the
            // cache is left alone too, so the two still agree.
            if (supported(desc.blendOp) && supported(desc.blendOpAlpha))
            {
                if (gGraphicsCaps.hasSeparateAlphaBlend)
                    gGL.BlendEquationSeparateEXT(op, opA);
                else
                    gGL.BlendEquation(op);
                m_State.blendOp = op;
                m_State.blendOpAlpha = opA;
            }
        }
        if (m_State.blending != 1)
        {
            gGL.Enable(GL_BLEND);
            m_State.blending = 1;
        }
    }

    if (desc.alphaTest != m_State.alphaFunc || alphaRef != m_State.alphaValue)
    {
        // Function 0 means no alpha test, so its table entry, GL_NEVER, is not used here.
        if (desc.alphaTest == 0)
            gGL.Disable(GL_ALPHA_TEST);
        else
        {
            gGL.AlphaFunc(kCmpFuncGL[desc.alphaTest], alphaRef);
            gGL.Enable(GL_ALPHA_TEST);
        }
        m_State.alphaFunc = desc.alphaTest;
        m_State.alphaValue = alphaRef;
    }
}

void GfxDeviceGL::ApplyCullMode(int mode)
{
    if (mode == m_State.culling)
        return;
    if (mode == kCullBack)
    {
        gGL.CullFace(GL_BACK);
        gGL.Enable(GL_CULL_FACE);
    }
    else if (mode == kCullFront)
    {
        gGL.CullFace(GL_FRONT);
        gGL.Enable(GL_CULL_FACE);
    }
    else
        gGL.Disable(GL_CULL_FACE);
    m_State.culling = mode;
}

// Has no early return for an unchanged state, because the global depth biases and the forced cull
// mode can change the outcome for the same object. The recorded object must stay alive, since
// SetForceCullMode reads it later.
void GfxDeviceGL::SetRasterState(const DeviceRasterState* state)
{
    if (state == nullptr)
    {
        m_State.rasterState = nullptr;
        return;
    }
    m_State.rasterState = state;
    const GfxRasterState& desc = state->sourceState;
    ApplyCullMode(m_ForceCullMode != kCullUnknown ? m_ForceCullMode : desc.cullMode);
    // The state's bias and the device-wide bias add up: a slope of 1 with a global slope of 0.5
    // gives a factor of 1.5. Offsetting is disabled only when both sums are zero.
    const float factor = desc.slopeScaledDepthBias + m_GlobalSlopeDepthBias;
    const float units = static_cast<float>(desc.sliceDepthBias) + m_GlobalDepthBias;
    if (factor != m_State.offsetFactor || units != m_State.offsetUnits)
    {
        gGL.PolygonOffset(factor, units);
        SetEnabled(GL_POLYGON_OFFSET_FILL, factor != 0.0f || units != 0.0f);
        m_State.offsetFactor = factor;
        m_State.offsetUnits = units;
    }
}

// Overrides the cull mode of raster states until kCullUnknown is passed, which brings back the
// recorded state's own mode. With no raster state recorded, the change waits for the next
// SetRasterState.
void GfxDeviceGL::SetForceCullMode(CullMode mode)
{
    if (mode == m_ForceCullMode)
        return;
    m_ForceCullMode = mode;
    if (m_State.rasterState != nullptr)
        ApplyCullMode(mode != kCullUnknown ? mode : m_State.rasterState->sourceState.cullMode);
}

void GfxDeviceGL::SetDepthState(const DeviceDepthState* state)
{
    if (state == m_State.depthState)
        return;
    m_State.depthState = state;
    if (state == nullptr)
        return;
    const GfxDepthState& desc = state->sourceState;
    // Function 0 disables the test instead of selecting GL_NEVER. GL also writes no depth while
    // the test is disabled, whatever the mask says.
    if (desc.depthFunc != m_State.depthFunc)
    {
        if (desc.depthFunc == 0)
            gGL.Disable(GL_DEPTH_TEST);
        else
        {
            gGL.DepthFunc(kCmpFuncGL[desc.depthFunc]);
            gGL.Enable(GL_DEPTH_TEST);
        }
        m_State.depthFunc = desc.depthFunc;
    }
    if (static_cast<int>(desc.depthWrite) != m_State.depthWrite)
    {
        gGL.DepthMask(desc.depthWrite ? GL_TRUE : GL_FALSE);
        m_State.depthWrite = desc.depthWrite ? 1 : 0;
    }
}

// The reference value is passed along with the compare functions, so a new reference alone resends
// everything. Front and back have their own functions and operations but share the read and write
// masks.
void GfxDeviceGL::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    if (state == m_State.stencilState && stencilRef == m_State.stencilRef)
        return;
    m_State.stencilState = state;
    m_State.stencilRef = stencilRef;
    if (state == nullptr)
        return;
    const GfxStencilState& desc = state->sourceState;
    SetEnabled(GL_STENCIL_TEST, desc.stencilEnable);
    gGL.StencilFuncSeparate(GL_FRONT, kCmpFuncGL[desc.stencilFuncFront], stencilRef, desc.readMask);
    gGL.StencilOpSeparate(GL_FRONT, kStencilOpGL[desc.stencilFailOpFront], kStencilOpGL[desc.stencilZFailOpFront],
                          kStencilOpGL[desc.stencilPassOpFront]);
    gGL.StencilFuncSeparate(GL_BACK, kCmpFuncGL[desc.stencilFuncBack], stencilRef, desc.readMask);
    gGL.StencilOpSeparate(GL_BACK, kStencilOpGL[desc.stencilFailOpBack], kStencilOpGL[desc.stencilZFailOpBack],
                          kStencilOpGL[desc.stencilPassOpBack]);
    gGL.StencilMask(desc.writeMask);
}

void GfxDeviceGL::SetSRGBWrite(bool enable)
{
    if (gGraphicsCaps.hasSRGBReadWrite)
        SetEnabled(GL_FRAMEBUFFER_SRGB_EXT, enable);
}

// Asks GL rather than a cache, as SetSRGBWrite records nothing; it therefore needs a current
// context when the capability is present.
bool GfxDeviceGL::GetSRGBWrite()
{
    return gGraphicsCaps.hasSRGBReadWrite && gGL.IsEnabled(GL_FRAMEBUFFER_SRGB_EXT);
}

void GfxDeviceGL::ApplyFrontFace()
{
    // The two flags cancel out: both off or both on gives clockwise front faces, exactly one on
    // gives counter-clockwise.
    gGL.FrontFace(m_DeviceBackface == m_UserBackfaceMode ? GL_CW : GL_CCW);
}

void GfxDeviceGL::SetUserBackfaceMode(bool enable)
{
    if (enable == m_UserBackfaceMode)
        return;
    m_UserBackfaceMode = enable;
    ApplyFrontFace();
}

void GfxDeviceGL::SetBackfaceMode(bool backface)
{
    if (backface == m_DeviceBackface)
        return;
    m_DeviceBackface = backface;
    ApplyFrontFace();
}

void GfxDeviceGL::SetWireframe(bool wire)
{
    // Polygons drawn as lines take their depth offset from this enable, not from the fill one that
    // SetRasterState controls.
    SetEnabled(GL_POLYGON_OFFSET_LINE, wire);
    gGL.PolygonMode(GL_FRONT_AND_BACK, wire ? GL_LINE : GL_FILL);
    m_Wireframe = wire;
}

// Loading the view and then multiplying by the world matrix leaves view * world in GL, so vertices
// are transformed by the world matrix first.
void GfxDeviceGL::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_WorldMatrix = matrix;
    gGL.LoadMatrixf(GetViewMatrix().GetPtr());
    gGL.MultMatrixf(matrix.GetPtr());
}

// Replaces the whole modelview matrix, which discards the world transform, so the stored world
// matrix goes back to identity and has to be set after the view.
void GfxDeviceGL::SetViewMatrix(const Matrix4x4f& matrix)
{
    gGL.LoadMatrixf(matrix.GetPtr());
    m_BuiltinParamValues.SetMatrixParam(kShaderMatView, matrix);
    // The product uses the projection held at this moment. SetProjectionMatrix does not recompute
    // it, so the projection should be set before the view.
    m_BuiltinParamValues.SetMatrixParam(kShaderMatViewProj, GetProjectionMatrix() * matrix);
    m_WorldMatrix.SetIdentity();
}

void GfxDeviceGL::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_BuiltinParamValues.SetMatrixParam(kShaderMatProj, matrix);
    gGL.MatrixMode(GL_PROJECTION);
    gGL.LoadMatrixf(matrix.GetPtr());
    gGL.MatrixMode(GL_MODELVIEW);
}

// Reads the matrix back from GL into one static object. The returned reference changes with the
// next call, so copy it to keep a value.
const Matrix4x4f& GfxDeviceGL::GetWorldViewMatrix() const
{
    static Matrix4x4f worldView;
    gGL.GetFloatv(GL_MODELVIEW_MATRIX, worldView.GetPtr());
    return worldView;
}

const Matrix4x4f& GfxDeviceGL::GetViewMatrix() const
{
    return m_BuiltinParamValues.GetMatrixParam(kShaderMatView);
}

const Matrix4x4f& GfxDeviceGL::GetProjectionMatrix() const
{
    return m_BuiltinParamValues.GetMatrixParam(kShaderMatProj);
}

void GfxDeviceGL::SetViewport(const RectT<int>& rect)
{
    m_Viewport = rect;
    gGL.Viewport(rect.x, rect.y, rect.width, rect.height);
}

void GfxDeviceGL::SetScissorRect(const RectT<int>& rect)
{
    // After an invalidation the flag is -1, which differs from both 0 and 1, so either scissor
    // function then issues its call.
    if (m_State.scissor != 1)
    {
        gGL.Enable(GL_SCISSOR_TEST);
        m_State.scissor = 1;
    }
    m_ScissorRect = rect;
    gGL.Scissor(rect.x, rect.y, rect.width, rect.height);
}

void GfxDeviceGL::DisableScissor()
{
    if (m_State.scissor != 0)
    {
        gGL.Disable(GL_SCISSOR_TEST);
        m_State.scissor = 0;
    }
}

void GfxDeviceGL::UseProgramGL(GLuint program)
{
    if (m_State.program != program)
    {
        gGL.UseProgram(program);
        m_State.program = program;
    }
}

// GL may hand a deleted name to a new program. If the old name stayed cached, UseProgramGL would
// take the new program for the one in use and skip binding it.
void GfxDeviceGL::ForgetProgramGL(GLuint program)
{
    if (m_State.program == program)
        m_State.program = static_cast<GLuint>(-1);
    if (m_CurrentProgram != nullptr && m_CurrentProgram->GetProgramName() == program)
    {
        m_CurrentProgram = nullptr;
        m_CurrentProgramParams = nullptr;
        m_State.shaderEnabled = -1;
    }
}

void GfxDeviceGL::ImmediateTexCoordAll(float x, float y, float z)
{
    m_Immediate->TexCoordAll(x, y, z);
}

void GfxDeviceGL::ImmediateTexCoord(int unit, float x, float y, float z)
{
    m_Immediate->TexCoord(unit, x, y, z);
}

void GfxDeviceGL::ImmediateBegin(GfxPrimitiveType type, const ChannelAssigns* channels)
{
    m_Immediate->Begin(type, channels);
}

void GfxDeviceGL::ImmediateEnd()
{
    m_Immediate->End();
}

DynamicVBO* GfxDeviceGL::CreateDynamicVBO()
{
    return ORVIK_NEW(GenericDynamicVBO, kMemGfxDevice)(*this, kGfxBufferModeClientMemory, 0, 0);
}

void GfxDeviceGL::PresentFrame()
{
    PresentContextGL(GetMainGraphicsContext());
    GfxDisplayGL_Present(m_Displays);
}

void GfxDeviceGL::ActivateDisplay(uint32_t displayId)
{
    GfxDisplayGL_Activate(m_Displays, displayId);
}

// Display 0 is the main context with its default framebuffer, and the viewport is reset to cover
// it. Other ids are handled by the display list.
void GfxDeviceGL::SetDisplayTarget(uint32_t displayId)
{
    if (displayId == 0)
    {
        ActivateGraphicsContext(GetMainGraphicsContext(), true, 0);
        BindDefaultFramebufferGL();
        SetViewport(RectT<int>(0, 0, GetDefaultFramebufferWidthGL(), GetDefaultFramebufferHeightGL()));
        return;
    }
    GfxDisplayGL_Setup(m_Displays, this, displayId);
}

namespace
{
// Per thread, whether each open acquisition made the context current (and
// so its release unbinds it); a thread that already held the context keeps
// it.
const int kMaxOwnershipDepth = 16;
thread_local bool t_OwnershipBound[kMaxOwnershipDepth];
thread_local int t_OwnershipDepth = 0;
} // namespace

// Binds the main context only if this thread has none, and pushes whether it did so. On a thread
// without a context, an outer acquire pushes true and a nested one false; the nested release then
// leaves the context bound and the outer one unbinds it.
void GfxDeviceGL::AcquireThreadOwnership()
{
    GraphicsContextGL* main = GetMainGraphicsContext();
    bool bound = false;
    if (main != nullptr && GetCurrentPlatformContextGL() == nullptr)
        bound = SetCurrentPlatformContextGL(main->context);
    // Acquisitions nested deeper than 16 are counted but not recorded; their releases count as not
    // having bound anything.
    if (t_OwnershipDepth < kMaxOwnershipDepth)
        t_OwnershipBound[t_OwnershipDepth] = bound;
    ++t_OwnershipDepth;
}

void GfxDeviceGL::ReleaseThreadOwnership()
{
    // With no acquisition open, a release still unbinds the current context, which lets a thread
    // give up one it got by other means.
    bool bound = true;
    if (t_OwnershipDepth > 0)
    {
        --t_OwnershipDepth;
        bound = t_OwnershipDepth < kMaxOwnershipDepth ? t_OwnershipBound[t_OwnershipDepth] : false;
    }
    if (bound && GetCurrentPlatformContextGL() != nullptr)
    {
        // Submits queued commands before the context leaves this thread, so another thread taking
        // it over does not depend on work still held back.
        gGL.Flush();
        SetCurrentPlatformContextGL(nullptr);
    }
}

// The buffer must hold four bytes per pixel: 640 by 480 needs 1,228,800 bytes.
bool GfxDeviceGL::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    GLReadPixelsWrapper(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
    return true;
}

void GfxDeviceGL::SetActiveContext(void* context)
{
    ActivateGraphicsContextGL(static_cast<GraphicsContextGL*>(context), kGLContextBareSwitch);
}

void GLReadPixelsWrapper(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* data)
{
    GLint bound = 0;
    gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    // Direct reading serves both the window's own framebuffer and any other bound framebuffer
    // object; only the offscreen default takes the longer path below.
    if (gDefaultFBOGL == 0 || static_cast<GLuint>(bound) != gDefaultFBOGL)
    {
        gGL.ReadPixels(x, y, width, height, format, type, data);
        return;
    }
    if (!gGraphicsCaps.hasFramebufferBlit)
    {
        ErrorString("Cannot read from image without framebuffer blit extension!");
        return;
    }
    if (type == GL_FLOAT && !gGraphicsCaps.supportsTextureFormat[kTexFormatARGBFloat])
    {
        ErrorString("Cannot read from image without floating texture extension!");
        return;
    }
    // The binding is saved and put back because m_State is not told about the temporary texture.
    GLint boundTexture = 0;
    gGL.GetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    GLuint texture = 0, framebuffer = 0;
    gGL.GenTextures(1, &texture);
    gGL.BindTexture(GL_TEXTURE_2D, texture);
    // A float read goes through a float texture, since an ordinary RGBA one would clamp values to
    // the range 0 to 1 and lose precision.
    gGL.TexImage2D(GL_TEXTURE_2D, 0, type == GL_FLOAT ? GL_RGBA32F_ARB : GL_RGBA, width, height, 0, GL_RGBA,
                   type == GL_FLOAT ? GL_FLOAT : GL_UNSIGNED_BYTE, nullptr);
    // The texture has a single level; without this limit GL's default mipmapped filter would leave
    // it incomplete.
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gGL.GenFramebuffersEXT(1, &framebuffer);
    gGL.BindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, framebuffer);
    gGL.FramebufferTexture2DEXT(GL_DRAW_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
    gGL.BindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, gDefaultFBOGL);
    // Moves the rectangle to the origin at the same size: x 10 with width 100 copies columns 10 to
    // 110 onto 0 to 100. The read below therefore starts at 0, 0.
    gGL.BlitFramebufferEXT(x, y, x + width, y + height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Binds the temporary framebuffer for reading as well; until now it was bound for drawing
    // only.
    gGL.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    gGL.ReadPixels(0, 0, width, height, format, type, data);
    // Both bindings are restored before the temporary objects are deleted, because deleting a
    // bound object makes GL fall back to name 0.
    gGL.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture));
    gGL.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, gDefaultFBOGL);
    gGL.DeleteFramebuffersEXT(1, &framebuffer);
    gGL.DeleteTextures(1, &texture);
}

// The limits are process-wide, not per device. Both byte counts fit the int mallopt takes; under
// other C libraries this does nothing.
void KeepFreedHeapForGL()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kGLLargeBlockMappedBytes));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kGLKeptFreedHeapBytes));
#endif
}

// Returns null without a master context or when the entry points fail to load; in the latter case
// the master context stays activated and set as main. The caller receives ownership of the device.
GfxDeviceGL* CreateGLGfxDevice()
{
    GraphicsContextGL* master = GetMasterGraphicsContext();
    if (master == nullptr)
        return nullptr;
    ActivateGraphicsContext(master, true, 0);
    SetMainGraphicsContext(master);
    if (!LoadGLDispatch())
        return nullptr;
    // Must come after loading the entry points and before the constructor, which reads these
    // capabilities to decide on seamless cube maps.
    gGraphicsCaps.InitGL();
    initDebugOutputGL();
    KeepFreedHeapForGL();
    InstallGlslGpuProgramFactory();
    BindDefaultFramebufferGL();
    GfxDeviceGL* device = ORVIK_NEW(GfxDeviceGL, kMemGfxDevice)();
    device->SetViewport(RectT<int>(0, 0, GetDefaultFramebufferWidthGL(), GetDefaultFramebufferHeightGL()));
    return device;
}

namespace
{
GfxDevice* MakeOpenGLDevice()
{
    return CreateGLGfxDevice();
}
} // namespace

// Only registers the function; no context is touched until the factory is called.
void InstallGLGfxDeviceFactory()
{
    SetOpenGLGfxDeviceFactory(MakeOpenGLDevice);
}
