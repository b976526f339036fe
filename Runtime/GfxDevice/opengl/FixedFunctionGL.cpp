// Fixed-function lighting, materials, fog and texture combiners of the
// OpenGL device, each sent only when it differs from the cached state.
#include "Runtime/GfxDevice/opengl/FixedFunctionGL.h"

#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Shaders/ShaderState/TextureBinding.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The positions in these tables are the field values of a combiner word, so reordering an entry
// changes the meaning of existing words.
const GLenum kCombinerSourceTable[] = {GL_PREVIOUS, GL_TEXTURE, GL_CONSTANT, GL_PRIMARY_COLOR};
const GLenum kCombinerOperandTable[] = {GL_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_SRC_ALPHA};
const GLenum kCombinerAlphaOperandTable[] = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
// Function 3 is addition too (not signed addition).
const GLenum kCombinerFuncTable[] = {GL_REPLACE, GL_MODULATE, GL_ADD, GL_ADD, GL_SUBTRACT, GL_INTERPOLATE, GL_ADD, GL_ADD};
// Indexed by the selector: 0 interpolates, 1 multiplies and adds.
const GLenum kCombinerBlendFuncTableATI[] = {GL_INTERPOLATE, GL_MODULATE_ADD_ATI};
// Entry 0 of this table and of the fog table stands for the disabled mode. SetFFLighting and
// EnableFFFog branch away before they would send it.
const GLenum kColorMatModeGL[] = {0, GL_EMISSION, GL_AMBIENT_AND_DIFFUSE};
const GLenum kFogModeGL[] = {0, GL_LINEAR, GL_EXP, GL_EXP2};

// This bit lies just above the seven function bits that SetCombinerChannel reads, so a two-operand
// function number can't set it by accident.
const uint32_t kCombinerThreeOperand = 1u << 15;

int Selector(uint32_t word)
{
    return static_cast<int>((word >> 13) & 3);
}

bool IsThreeOperand(uint32_t word)
{
    return (word & kCombinerThreeOperand) != 0;
}

// The argument names of one channel (colour or alpha).
struct CombinerParamsGL
{
    GLenum combine;
    // The fourth source and operand are used only by the four-argument NV form.
    GLenum source[4];
    GLenum operand[4];
    GLenum scale;
};

const CombinerParamsGL kColorParams = {GL_COMBINE_RGB,
                                       {GL_SOURCE0_RGB, GL_SOURCE1_RGB, GL_SOURCE2_RGB, GL_SOURCE3_RGB_NV},
                                       {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB, GL_OPERAND3_RGB_NV},
                                       GL_RGB_SCALE};
const CombinerParamsGL kAlphaParams = {GL_COMBINE_ALPHA,
                                       {GL_SOURCE0_ALPHA, GL_SOURCE1_ALPHA, GL_SOURCE2_ALPHA, GL_SOURCE3_ALPHA_NV},
                                       {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA, GL_OPERAND3_ALPHA_NV},
                                       GL_ALPHA_SCALE};

// For alpha any non-zero field means one minus alpha. For colour only the low two bits count, so a
// field of 6 selects entry 2, one minus colour.
GLenum Operand(uint32_t value, bool alpha)
{
    if (alpha)
        return kCombinerAlphaOperandTable[value != 0 ? 1 : 0];
    return kCombinerOperandTable[value & 3];
}

// The top byte is rounded down to a scale GL accepts (1, 2 or 4): 0 and 1 give 1, 3 gives 2, and 4
// or more gives 4.
float Scale(uint32_t word)
{
    const uint32_t scale = word >> 24;
    return scale >= 4 ? 4.0f : (scale >= 2 ? 2.0f : 1.0f);
}

// Whether a word takes the four-argument combiner of the NV extension.
bool UsesCombine4NV(uint32_t word)
{
    // Selector 0 is left out because plain GL_COMBINE can interpolate. The ATI form wins when the
    // driver has both extensions. That NV is there at all is not checked here;
    // IsCombineModeSupported does that at creation.
    return IsThreeOperand(word) && Selector(word) != 0 && !gGraphicsCaps.hasTextureEnvCombine3ATI;
}

// Translates one word into texture environment calls for the active unit. For example, colour word
// 0x02010100 has source A previous, source B texture, function 1 and scale 2, so it yields texture
// x previous x 2. The caller must have chosen the unit and the environment mode.
void SetCombinerChannel(const CombinerParamsGL& params, uint32_t word, bool alpha)
{
    const GLenum sourceA = kCombinerSourceTable[word & 3], sourceB = kCombinerSourceTable[(word >> 16) & 3];
    // Alpha operand fields start one bit higher and are one bit narrower than colour ones.
    const uint32_t operandShift = alpha ? 3 : 2;
    const GLenum operandA = Operand((word >> operandShift) & (alpha ? 0x1f : 0x3f), alpha);
    const GLenum operandB = Operand((word >> (16 + operandShift)) & (alpha ? 0x1f : 0x3f), alpha);
    if (!IsThreeOperand(word))
    {
        // A function number past the table falls back to replace, which keeps the index in range.
        // Alpha also turns function 6 into replace, while colour keeps its addition.
        uint32_t function = (word >> 8) & 0x7f;
        if (function > 7)
            function = 0;
        if (alpha && function == 6)
            function = 0;
        gGL.TexEnvi(GL_TEXTURE_ENV, params.combine, kCombinerFuncTable[function]);
        // B goes in as argument 0 and A as argument 1. The order matters: replace outputs B alone,
        // and subtract gives B - A.
        gGL.TexEnvi(GL_TEXTURE_ENV, params.source[0], sourceB);
        gGL.TexEnvi(GL_TEXTURE_ENV, params.operand[0], operandB);
        gGL.TexEnvi(GL_TEXTURE_ENV, params.source[1], sourceA);
        gGL.TexEnvi(GL_TEXTURE_ENV, params.operand[1], operandA);
    }
    else
    {
        // C takes its operand from the alpha table in both channels, so it is a single factor even
        // for colour. Word 0x00018100 blends texture over previous by the texture's alpha;
        // 0x0001A100 has selector 1 and adds previous unscaled.
        const GLenum sourceC = kCombinerSourceTable[(word >> 8) & 3];
        const GLenum operandC = kCombinerAlphaOperandTable[(word >> 11) & 1];
        const int selector = Selector(word);
        if (UsesCombine4NV(word))
        {
            // B x C + A with the four-argument combiner (the fourth is 1).
            gGL.TexEnvi(GL_TEXTURE_ENV, params.combine, GL_ADD);
            // The NV add computes argument 0 x argument 1 + argument 2 x argument 3, so C has to
            // be argument 1 here, unlike in the branch below.
            gGL.TexEnvi(GL_TEXTURE_ENV, params.source[0], sourceB);
            gGL.TexEnvi(GL_TEXTURE_ENV, params.operand[0], operandB);
            gGL.TexEnvi(GL_TEXTURE_ENV, params.source[1], sourceC);
            gGL.TexEnvi(GL_TEXTURE_ENV, params.operand[1], operandC);
            gGL.TexEnvi(GL_TEXTURE_ENV, params.source[2], sourceA);
            gGL.TexEnvi(GL_TEXTURE_ENV, params.operand[2], operandA);
            // One minus a zero source makes the fourth argument 1, which leaves A unscaled.
            gGL.TexEnvi(GL_TEXTURE_ENV, params.source[3], GL_ZERO);
            gGL.TexEnvi(GL_TEXTURE_ENV, params.operand[3], alpha ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE_MINUS_SRC_COLOR);
        }
        else
        {
            // Both functions multiply argument 0 by argument 2, so C goes last and A sits in the
            // middle.
            gGL.TexEnvi(GL_TEXTURE_ENV, params.combine, kCombinerBlendFuncTableATI[selector & 1]);
            gGL.TexEnvi(GL_TEXTURE_ENV, params.source[0], sourceB);
            gGL.TexEnvi(GL_TEXTURE_ENV, params.operand[0], operandB);
            gGL.TexEnvi(GL_TEXTURE_ENV, params.source[1], sourceA);
            gGL.TexEnvi(GL_TEXTURE_ENV, params.operand[1], operandA);
            gGL.TexEnvi(GL_TEXTURE_ENV, params.source[2], sourceC);
            gGL.TexEnvi(GL_TEXTURE_ENV, params.operand[2], operandC);
        }
    }
    gGL.TexEnvf(GL_TEXTURE_ENV, params.scale, Scale(word));
}

// Compares bit patterns and stores the new value on a difference. A caller that gets true must
// therefore send the value, or cache and GL drift apart. Zero and minus zero count as different,
// which costs only an extra send.
bool Differs4(float (&cached)[4], const float* value)
{
    if (std::memcmp(cached, value, sizeof(cached)) == 0)
        return false;
    std::memcpy(cached, value, sizeof(cached));
    return true;
}

// Fills the cache with -1, which no ordinary colour matches, so the next Differs4 reports a change
// and the value is sent again.
void Unset4(float (&cached)[4])
{
    cached[0] = cached[1] = cached[2] = cached[3] = -1.0f;
}
} // namespace

// Works on the active texture unit, so the caller must activate the unit that owns the two cached
// words first, as SetTextureCombinersThreadable does.
void ApplyCombinerGL(int& cachedColor, int& cachedAlpha, uint32_t color, uint32_t alpha)
{
    if (cachedColor == static_cast<int>(color) && cachedAlpha == static_cast<int>(alpha))
        return;
    // One mode for both channels: the four-argument one when either needs it.
    gGL.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, UsesCombine4NV(color) || UsesCombine4NV(alpha) ? GL_COMBINE4_NV : GL_COMBINE);
    // Each channel is cached on its own, so a new colour word with an unchanged alpha word sends
    // only the colour arguments.
    if (cachedColor != static_cast<int>(color))
    {
        SetCombinerChannel(kColorParams, color, false);
        cachedColor = static_cast<int>(color);
    }
    if (cachedAlpha != static_cast<int>(alpha))
    {
        SetCombinerChannel(kAlphaParams, alpha, true);
        cachedAlpha = static_cast<int>(alpha);
    }
}

bool GfxDeviceGL::IsCombineModeSupported(unsigned int combiner)
{
    // Two-operand words and selector 0 need nothing beyond GL_COMBINE.
    if (!IsThreeOperand(combiner) || Selector(combiner) == 0)
        return true;
    // Selectors 2 and 3 name no GL function.
    if (Selector(combiner) > 1)
        return false;
    return gGraphicsCaps.hasTextureEnvCombine3ATI || gGraphicsCaps.hasTextureEnvCombine4NV;
}

TextureCombinersHandle CreateTextureCombinersGL(int count, const TextureCombinerStageGL* stages)
{
    // A count of zero is accepted, even with null stages, and gives an object that
    // SetTextureCombinersThreadable uses to clear the units.
    if (count < 0 || count > gGraphicsCaps.maxTexUnits || count > kMaxCombinerStagesGL || (count > 0 && stages == nullptr))
        return TextureCombinersHandle();
    GfxDeviceGL& device = GetRealGfxDeviceGL();
    // All stages are checked before anything is allocated, so a refusal has nothing to free.
    for (int i = 0; i < count; ++i)
        if (!device.IsCombineModeSupported(stages[i].colorCombiner) || !device.IsCombineModeSupported(stages[i].alphaCombiner))
            return TextureCombinersHandle();
    TextureCombinersGL* combiners = ORVIK_NEW(TextureCombinersGL, kMemGfxDevice)();
    combiners->count = count;
    combiners->bindings = nullptr;
    for (int i = 0; i < count; ++i)
        combiners->stages[i] = stages[i];
    return TextureCombinersHandle(combiners);
}

// Reduces the pass's bindings to plain stages, lets CreateTextureCombinersGL validate them, then
// records the object in the device's set, from which DeleteTextureCombiners removes it.
TextureCombinersHandle GfxDeviceGL::CreateTextureCombiners(int count, const Kromel::TextureBinding* texEnvs, const Kromel::PropertySheet*,
                                                           bool, bool)
{
    // Bounds the count before the fixed stack array is filled; the texture unit limit is checked
    // later.
    if (count < 0 || count > kMaxCombinerStagesGL || (count > 0 && texEnvs == nullptr))
        return TextureCombinersHandle();
    TextureCombinerStageGL stages[kMaxCombinerStagesGL];
    for (int i = 0; i < count; ++i)
        stages[i] = TextureCombinerStageGL{texEnvs[i].combColor, texEnvs[i].combAlpha, texEnvs[i].texGen != 0};
    TextureCombinersHandle handle = CreateTextureCombinersGL(count, stages);
    if (handle.IsValid())
    {
        TextureCombinersGL* combiners = static_cast<TextureCombinersGL*>(handle.object);
        // Only the pointer is kept, so the bindings must outlive this object: SetTextureCombiners
        // reads them again on each call.
        combiners->bindings = texEnvs;
        m_TextureCombiners.insert(combiners);
    }
    return handle;
}

// Resolves the pass's bindings against the property sheet into three parallel arrays, one entry
// per stage, and hands them to SetTextureCombinersThreadable, which does the GL work.
void GfxDeviceGL::SetTextureCombiners(TextureCombinersHandle textureCombiners, const Kromel::PropertySheet* props,
                                      Kromel::ShaderPassContext& passContext)
{
    // The values come from the stages given at creation.
    const TextureCombinersGL* combiners = static_cast<const TextureCombinersGL*>(textureCombiners.object);
    if (combiners == nullptr)
        return;
    TexEnvData data[kMaxCombinerStagesGL];
    Vector4f scaleOffsets[kMaxCombinerStagesGL];
    ColorRGBAf colors[kMaxCombinerStagesGL];
    const int count = combiners->count;
    if (combiners->bindings != nullptr)
        Kromel::PrepareTextureCombinerValues(combiners->bindings, count, props, passContext, data, scaleOffsets, colors);
    SetTextureCombinersThreadable(textureCombiners, data, scaleOffsets, colors);
}

void GfxDeviceGL::DeleteTextureCombiners(TextureCombinersHandle& textureCombiners)
{
    TextureCombinersGL* combiners = static_cast<TextureCombinersGL*>(textureCombiners.object);
    if (combiners != nullptr)
    {
        // The pointer leaves the set before the object is freed, so the set never holds a dangling
        // entry. A null handle skips both steps and is just reset.
        m_TextureCombiners.erase(combiners);
        ORVIK_DELETE(combiners, kMemGfxDevice);
    }
    textureCombiners.Reset();
}

// Sets up texture, matrix, constant colour and combiner for each stage, then clears the units left
// over from earlier passes. The arrays need one entry per stage and may be null only when the
// count is zero.
void GfxDeviceGL::SetTextureCombinersThreadable(TextureCombinersHandle textureCombiners, const TexEnvData* texEnvData,
                                                const Vector4f* scaleOffsets, const ColorRGBAf* constantColors)
{
    const TextureCombinersGL* combiners = static_cast<const TextureCombinersGL*>(textureCombiners.object);
    if (combiners == nullptr || (combiners->count > 0 && (texEnvData == nullptr || scaleOffsets == nullptr || constantColors == nullptr)))
        return;
    // An object may hold up to eight stages, but only the first four are applied.
    const int stages = combiners->count < 4 ? combiners->count : 4;
    gGL.MatrixMode(GL_TEXTURE);
    // Rebuilt from zero each time, so no bit survives from the previous combiners. Lightmap stages
    // 0 and 2 give mask 5.
    m_State.lightmapUnitMask = 0;
    for (int i = 0; i < stages; ++i)
    {
        const TexEnvData& tex = texEnvData[i];
        SetTexture(kShaderFragment, i, i, tex.textureID, static_cast<TextureDimension>(tex.texDim), tex.mipBias);
        // The matrix, environment colour and combiner calls below all act on the active unit, so
        // this has to come before them.
        ActivateTextureUnitGL(i);
        const Vector4f& so = scaleOffsets[i];
        // Column-major, with the scale on the diagonal and the offset in the last column. A
        // scaleOffset of (2, 3, 0.5, 0.25) maps s to 2s + 0.5 and t to 3t + 0.25 when q is 1.
        const float matrix[16] = {so.x, 0, 0, 0, 0, so.y, 0, 0, 0, 0, 1, 0, so.z, so.w, 0, 1};
        gGL.LoadMatrixf(matrix);
        const TextureCombinerStageGL& stage = combiners->stages[i];
        if (stage.lightmap)
            m_State.lightmapUnitMask |= 1u << i;
        TextureUnitStateGL& unit = m_State.textures[i];
        const float color[4] = {constantColors[i].r, constantColors[i].g, constantColors[i].b, constantColors[i].a};
        // The colour is stored for the unit but sent without comparing, unlike the combiner words.
        std::memcpy(unit.color, color, sizeof(color));
        gGL.TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, color);
        ApplyCombinerGL(unit.combColor, unit.combAlpha, stage.colorCombiner, stage.alphaCombiner);
    }
    // Leaves modelview as the current matrix mode, so later matrix calls don't land in a texture
    // matrix.
    gGL.MatrixMode(GL_MODELVIEW);
    for (int i = stages; i < gGraphicsCaps.maxTexUnits && i < kMaxTextureUnitsGL; ++i)
        ClearTextureUnitGL(m_State, i);
    // Unit 0 is left active, whichever unit was touched last.
    ActivateTextureUnitGL(0);
}

// The cached switches are ints compared with 0 or 1, so any other cached value matches neither and
// forces a send.
void GfxDeviceGL::SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial)
{
    if (m_State.lighting != static_cast<int>(on))
    {
        if (on)
            gGL.Enable(GL_LIGHTING);
        else
            gGL.Disable(GL_LIGHTING);
        m_State.lighting = on;
    }
    if (m_State.separateSpecular != static_cast<int>(separateSpecular))
    {
        gGL.LightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, separateSpecular ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
        if (separateSpecular)
            gGL.Enable(GL_COLOR_SUM);
        else
            gGL.Disable(GL_COLOR_SUM);
        m_State.separateSpecular = separateSpecular;
    }
    // An unknown mode becomes disabled, which also keeps the index into kColorMatModeGL in range.
    if (colorMaterial < kColorMatDisabled || colorMaterial > kColorMatAmbientAndDiffuse)
        colorMaterial = kColorMatDisabled;
    if (m_State.colorMaterial != colorMaterial)
    {
        if (colorMaterial == kColorMatDisabled)
        {
            gGL.Disable(GL_COLOR_MATERIAL);
            // While tracking was on, GL overwrote material colours with vertex colours, so the
            // cached values no longer describe GL. Unsetting them makes the next SetFFMaterial
            // send everything.
            Unset4(m_State.matAmbient);
            Unset4(m_State.matDiffuse);
            Unset4(m_State.matSpecular);
            Unset4(m_State.matEmissive);
            m_State.matShininess = -1.0f;
        }
        else
        {
            // The mode is set before enabling because GL copies the current colour into the
            // tracked material as soon as tracking is enabled. The other order could overwrite a
            // property that should not be tracked.
            gGL.ColorMaterial(GL_FRONT_AND_BACK, kColorMatModeGL[colorMaterial]);
            gGL.Enable(GL_COLOR_MATERIAL);
        }
        m_State.colorMaterial = colorMaterial;
    }
}

void GfxDeviceGL::SetFFMaterial(const GfxMaterialParams& params)
{
    if (Differs4(m_State.matAmbient, params.ambient.GetPtr()))
        gGL.Materialfv(GL_FRONT, GL_AMBIENT, params.ambient.GetPtr());
    if (Differs4(m_State.matDiffuse, params.diffuse.GetPtr()))
        gGL.Materialfv(GL_FRONT, GL_DIFFUSE, params.diffuse.GetPtr());
    if (Differs4(m_State.matSpecular, params.specular.GetPtr()))
        gGL.Materialfv(GL_FRONT, GL_SPECULAR, params.specular.GetPtr());
    if (Differs4(m_State.matEmissive, params.emissive.GetPtr()))
        gGL.Materialfv(GL_FRONT, GL_EMISSION, params.emissive.GetPtr());
    float shininess = params.shininess;
    // NaN fails both comparisons and passes through the clamp, so the self-comparison below
    // catches it and uses 0.
    shininess = shininess < 0.0f ? 0.0f : (shininess > 1.0f ? 1.0f : shininess);
    if (!(shininess == shininess))
        shininess = 0.0f;
    if (m_State.matShininess != shininess)
    {
        // Maps 0 to 1 onto GL's exponent range of 0 to 128, so 0.5 is sent as 64. The cache holds
        // the unscaled value.
        gGL.Materialf(GL_FRONT, GL_SHININESS, shininess * 128.0f);
        m_State.matShininess = shininess;
    }
    // Colour material overwrites the tracked colours.
    if (m_State.colorMaterial == kColorMatAmbientAndDiffuse)
    {
        // The cache must not claim values that vertex colours replace, so while tracking is on
        // these are sent again on each call.
        Unset4(m_State.matAmbient);
        Unset4(m_State.matDiffuse);
    }
    else if (m_State.colorMaterial == kColorMatEmission)
        Unset4(m_State.matEmissive);
}

// Sent on each call without a cache. With colour material enabled, this colour also feeds the
// tracked material properties.
void GfxDeviceGL::SetFFColor(const ColorRGBAf& color)
{
    const float c[4] = {color.r, color.g, color.b, color.a};
    gGL.Color4fv(c);
}

void GfxDeviceGL::SetAmbient(const ColorRGBAf& ambient)
{
    const float c[4] = {ambient.r, ambient.g, ambient.b, ambient.a};
    if (Differs4(m_State.ambient, c))
        gGL.LightModelfv(GL_LIGHT_MODEL_AMBIENT, c);
}

void GfxDeviceGL::EnableFFFog(const GfxFogParams& fog)
{
    // Any mode outside linear to exp2 turns fog off, so the table lookup below stays in range.
    if (fog.mode < kFogLinear || fog.mode > kFogExp2)
    {
        DisableFFFog();
        return;
    }
    // GL_FOG is enabled only when the mode changes. That suffices because DisableFFFog sets the
    // cached mode to disabled, so the next valid mode always differs.
    if (m_FogParams.mode != fog.mode)
    {
        gGL.Fogi(GL_FOG_MODE, static_cast<GLint>(kFogModeGL[fog.mode]));
        gGL.Enable(GL_FOG);
        m_FogParams.mode = fog.mode;
    }
    if (m_FogParams.start != fog.start)
    {
        gGL.Fogf(GL_FOG_START, fog.start);
        m_FogParams.start = fog.start;
    }
    if (m_FogParams.end != fog.end)
    {
        gGL.Fogf(GL_FOG_END, fog.end);
        m_FogParams.end = fog.end;
    }
    if (m_FogParams.density != fog.density)
    {
        gGL.Fogf(GL_FOG_DENSITY, fog.density);
        m_FogParams.density = fog.density;
    }
    if (!(m_FogParams.color == fog.color))
    {
        const float c[4] = {fog.color.r, fog.color.g, fog.color.b, fog.color.a};
        gGL.Fogfv(GL_FOG_COLOR, c);
        m_FogParams.color = fog.color;
    }
}

void GfxDeviceGL::DisableFFFog()
{
    if (m_FogParams.mode == kFogDisabled)
        return;
    // Density goes to zero in GL and in the cache together, so a later non-zero density is sent
    // again. Start, end and colour stay cached, since GL keeps them while fog is off.
    gGL.Fogf(GL_FOG_DENSITY, 0.0f);
    gGL.Disable(GL_FOG);
    m_FogParams.mode = kFogDisabled;
    m_FogParams.density = 0.0f;
}

// Position and spot direction are sent on each call, as GL transforms them by the modelview matrix
// current at that moment. An unchanged light still needs them after the view moves, and the right
// matrix must be loaded first.
void GfxDeviceGL::SetLight(int light, const GfxVertexLight& data)
{
    if (light < 0 || light >= kMaxLightsGL || light >= gGraphicsCaps.maxLights)
    {
        ErrorStringMsg("GL: light index %d is out of range", light);
        return;
    }
    VertexLightStateGL& state = m_State.vertexLights[light];
    const GLenum name = GL_LIGHT0 + light;
    m_State.lightTypes[light] = data.type;
    if (state.enabled != 1)
    {
        gGL.Enable(name);
        state.enabled = 1;
    }
    if (data.position.w != 0.0f)
        gGL.Lightfv(name, GL_POSITION, data.position.GetPtr());
    else
    {
        // With w at 0 GL expects a vector towards the light, so the stored direction is negated:
        // (0, -1, 0, 0) is sent as (0, 1, 0, 0).
        const float direction[4] = {-data.position.x, -data.position.y, -data.position.z, 0.0f};
        gGL.Lightfv(name, GL_POSITION, direction);
    }
    // A spot angle of exactly -1 marks a light that is not a spot.
    if (data.spotAngle != -1.0f)
        gGL.Lightfv(name, GL_SPOT_DIRECTION, data.spotDirection.GetPtr());
    gGL.Lightfv(name, GL_DIFFUSE, data.color.GetPtr());
    gGL.Lightfv(name, GL_SPECULAR, data.color.GetPtr());
    const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Lights add no ambient of their own; the scene's ambient goes through SetAmbient.
    gGL.Lightfv(name, GL_AMBIENT, black);
    if (state.attenQuad != data.quadAtten)
    {
        // With the linear term at GL's initial 0, the falloff is 1 / (1 + quadAtten x d x d): a
        // quadAtten of 0.25 halves the light at distance 2.
        gGL.Lightf(name, GL_CONSTANT_ATTENUATION, 1.0f);
        gGL.Lightf(name, GL_QUADRATIC_ATTENUATION, data.quadAtten);
        state.attenQuad = data.quadAtten;
    }
    if (state.spotAngle != data.spotAngle)
    {
        if (data.spotAngle != -1.0f)
        {
            // GL takes the half angle. A 60 degree spot gets cutoff 30 and exponent 12, so wider
            // cones have a softer falloff towards the edge.
            gGL.Lightf(name, GL_SPOT_CUTOFF, data.spotAngle * 0.5f);
            gGL.Lightf(name, GL_SPOT_EXPONENT, 18.0f - data.spotAngle * 0.1f);
        }
        else
            gGL.Lightf(name, GL_SPOT_CUTOFF, 180.0f);
        state.spotAngle = data.spotAngle;
    }
    // The colours sent at draw time come from the built-in light values.
    std::memcpy(m_State.lightColors[light], data.color.GetPtr(), sizeof(m_State.lightColors[light]));
    SetupVertexLightParams(light, data);
}

// Turns off the lights from startLight up and records how many remain. With 8 lights, a start of 3
// disables 3 to 7 and leaves 3 active; a start of 12 is clamped to 8 and disables nothing.
void GfxDeviceGL::DisableLights(int startLight)
{
    const int maxLights = gGraphicsCaps.maxLights < kMaxLightsGL ? gGraphicsCaps.maxLights : kMaxLightsGL;
    if (startLight < 0)
        startLight = 0;
    const int first = startLight < maxLights ? startLight : maxLights;
    const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = first; i < maxLights; ++i)
    {
        VertexLightStateGL& state = m_State.vertexLights[i];
        if (state.enabled != 0)
        {
            gGL.Lightfv(GL_LIGHT0 + i, GL_DIFFUSE, black);
            gGL.Disable(GL_LIGHT0 + i);
            state.enabled = 0;
        }
        // Cleared even for lights already off, so shaders reading the built-in values see black.
        // The index arithmetic needs the lights' diffuse parameters to be consecutive.
        m_BuiltinParamValues.SetVectorParam(kShaderVecLight0Diffuse + i, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    }
    m_State.activeLights = first;
}
