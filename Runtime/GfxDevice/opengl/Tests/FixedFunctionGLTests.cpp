// Fixed-function lighting, materials, fog and texture combiners of the
// OpenGL device: what reaches GL (read back from Mesa) and what the state
// cache keeps from reaching it (counted).
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/FixedFunctionGL.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// Sends lighting, material, fog and combiner state through the device, then reads GL back or
// counts the calls made. Each test begins by making the device forget its cached state, so the
// first set of a value is sent and a repeat can be expected to cost nothing. Combiner words are
// put together by small helpers and turned into texture environments either directly or through a
// combiners object. The device, the caps and GL's own state outlive a test, so changes made behind
// the cache are undone at the end.
GfxDeviceGL& FFDevice()
{
    GfxDeviceGL& d = UseSharedTestGLDevice();
    d.InvalidateState();
    return d;
}

// Copies the whole caps struct and puts it back on leaving the scope, also when a failed ASSERT
// returns early. Tests can then switch extensions on and off freely.
struct FFCapsScope
{
    GraphicsCaps saved = gGraphicsCaps;
    ~FFCapsScope() { gGraphicsCaps = saved; }
};

GfxMaterialParams Material(float shade)
{
    GfxMaterialParams m;
    m.ambient = Vector4f(shade, 0.1f, 0.1f, 1.0f);
    m.diffuse = Vector4f(0.5f, shade, 0.5f, 1.0f);
    m.specular = Vector4f(0.2f, 0.2f, shade, 1.0f);
    m.emissive = Vector4f(0.0f, 0.0f, 0.0f, shade);
    m.shininess = 0.25f;
    return m;
}

// A spot angle of -1 stands for no cone and makes the light directional; other angles make it a
// spot light.
GfxVertexLight Light(Vector4f position, float spotAngle)
{
    GfxVertexLight light;
    light.position = position;
    light.spotDirection = Vector4f(0.0f, 0.0f, -1.0f, 0.0f);
    light.color = Vector4f(1.0f, 0.5f, 0.25f, 1.0f);
    light.range = 10.0f;
    light.quadAtten = 0.5f;
    light.spotAngle = spotAngle;
    light.type = spotAngle != -1.0f ? kLightSpot : kLightDirectional;
    return light;
}

// Colour word: source A, source B, function, scale 1; operands colour.
uint32_t Combiner(uint32_t sourceA, uint32_t sourceB, uint32_t function)
{
    // Source A starts at bit 0, the function at bit 8, source B at bit 16 and the scale at bit 24.
    // Combiner(3, 1, 3) is 0x01010303.
    return sourceA | (sourceB << 16) | (function << 8) | (1u << 24);
}

// Three-operand form: sources A, B, C and the selector.
uint32_t Combiner3(uint32_t sourceA, uint32_t sourceB, uint32_t sourceC, uint32_t selector)
{
    // Bit 15 marks this form, because source C takes the bits at 8 that hold the function
    // otherwise. Combiner3(3, 1, 2, 1) is 0x0101A203.
    return sourceA | (sourceB << 16) | (1u << 15) | (sourceC << 8) | (selector << 13) | (1u << 24);
}

// Last value sent for each environment name; cleared before a recording starts.
std::map<GLenum, GLint> s_TexEnvs;
// Notes the value as the device sent it, then passes it on to GL with the NV mode replaced by
// plain GL_COMBINE, which Mesa knows.
void GLAPIENTRY RecordTexEnvi(GLenum target, GLenum name, GLint value)
{
    s_TexEnvs[name] = value;
    glTexEnvi(target, name, value == GL_COMBINE4_NV ? GL_COMBINE : value);
}

// Reads from the active texture unit. The initial -1 is no GL enum, so a query that fails cannot
// look like a match.
GLint TexEnv(GLenum name)
{
    GLint value = -1;
    glGetTexEnviv(GL_TEXTURE_ENV, name, &value);
    return value;
}
} // namespace

TEST(FixedFunctionGL, UnchangedMaterialSendsNothingUnlessColourMaterialTracksIt)
{
    GfxDeviceGL& device = FFDevice();
    device.SetFFLighting(true, false, kColorMatDisabled);
    device.SetFFMaterial(Material(0.3f));
    // Counting starts after the first set, which had to send everything because the cache was
    // empty.
    GLCallCountingScope counting;
    device.SetFFMaterial(Material(0.3f));
    device.SetFFLighting(true, false, kColorMatDisabled);
    EXPECT_EQ(0u, GetGLCallCountTotal());
    device.SetFFMaterial(Material(0.4f));
    // One call for each of the four changed colours.
    EXPECT_EQ(4u, GetGLCallCount(kGLEntry_Materialfv));
    float shininess = 0.0f;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    // The material's 0 to 1 shininess is stretched to GL's range of 0 to 128: 0.25 * 128 = 32.
    EXPECT_FLOAT_EQ(32.0f, shininess);

    // While colour material is on, GL overwrites the tracked colours from the vertex colour, so
    // the cached values no longer tell what GL holds. An unchanged material must therefore send
    // the tracked ones again. The set before the reset takes care of what the mode change itself
    // causes.
    device.SetFFLighting(true, false, kColorMatAmbientAndDiffuse);
    device.SetFFMaterial(Material(0.4f));
    ResetGLCallCounts();
    device.SetFFMaterial(Material(0.4f));
    EXPECT_EQ(2u, GetGLCallCount(kGLEntry_Materialfv)) << "ambient and diffuse again";
    // Emission is a single tracked colour, so one call is repeated instead of two.
    device.SetFFLighting(true, false, kColorMatEmission);
    device.SetFFMaterial(Material(0.4f));
    ResetGLCallCounts();
    device.SetFFMaterial(Material(0.4f));
    EXPECT_EQ(1u, GetGLCallCount(kGLEntry_Materialfv)) << "emission again";
    device.SetFFLighting(false, false, kColorMatDisabled);
}

TEST(FixedFunctionGL, LightsReachGLAsTheFixedFunctionWantsThem)
{
    GfxDeviceGL& device = FFDevice();
    // A directional light has w = 0 and reaches GL negated: (0, 1, 0, 0) is read back as (0, -1,
    // 0, 0).
    device.SetLight(0, Light(Vector4f(0.0f, 1.0f, 0.0f, 0.0f), -1.0f));
    float position[4] = {};
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);
    EXPECT_FLOAT_EQ(0.0f, position[0]);
    EXPECT_FLOAT_EQ(-1.0f, position[1]);
    EXPECT_FLOAT_EQ(0.0f, position[2]);
    EXPECT_FLOAT_EQ(0.0f, position[3]);
    float cutoff = 0.0f;
    glGetLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, &cutoff);
    // 180 is GL's special cutoff for a light without a cone.
    EXPECT_FLOAT_EQ(180.0f, cutoff);

    device.SetLight(1, Light(Vector4f(1.0f, 2.0f, 3.0f, 1.0f), 60.0f));
    float exponent = 0.0f, quadratic = 0.0f;
    glGetLightfv(GL_LIGHT1, GL_SPOT_CUTOFF, &cutoff);
    glGetLightfv(GL_LIGHT1, GL_SPOT_EXPONENT, &exponent);
    glGetLightfv(GL_LIGHT1, GL_QUADRATIC_ATTENUATION, &quadratic);
    // GL measures the cutoff from the axis to the edge of the cone, so the full angle of 60
    // degrees becomes 30.
    EXPECT_FLOAT_EQ(30.0f, cutoff);
    EXPECT_FLOAT_EQ(12.0f, exponent);
    EXPECT_FLOAT_EQ(0.5f, quadratic);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));

    // The draw halves the light colour; a second draw sends nothing.
    device.BeforeDrawCall();
    float diffuse[4] = {};
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
    // Light 1 has the colour (1, 0.5, 0.25), which gives 0.5 and 0.25 in the first two components.
    EXPECT_FLOAT_EQ(0.5f, diffuse[0]);
    EXPECT_FLOAT_EQ(0.25f, diffuse[1]);
    {
        GLCallCountingScope counting;
        device.BeforeDrawCall();
        EXPECT_EQ(0u, GetGLCallCountTotal());
    }

    // The argument is the number of lights kept, counted from light 0. Light 1 goes off in GL, and
    // its colour in the built-in shader values turns black too, so that programs stop seeing it.
    device.DisableLights(1);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
    EXPECT_EQ(0.0f, device.GetBuiltinParamValues().GetVectorParam(kShaderVecLight0Diffuse + 1).x);
    {
        LogCapture log;
        // Index 8 is one past the eight lights numbered from 0, and -1 lies below them; each logs
        // one error.
        device.SetLight(8, Light(Vector4f(0.0f, 1.0f, 0.0f, 0.0f), -1.0f));
        device.SetLight(-1, Light(Vector4f(0.0f, 1.0f, 0.0f, 0.0f), -1.0f));
        EXPECT_EQ(2u, log.Errors().size());
    }
    // Keeping zero lights switches off light 0 as well, so the next test starts unlit.
    device.DisableLights(0);
}

TEST(FixedFunctionGL, FogAndAmbientAreSentOnChange)
{
    GfxDeviceGL& device = FFDevice();
    GfxFogParams fog = {kFogExp2, ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f), 1.0f, 10.0f, 0.25f};
    device.EnableFFFog(fog);
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    GLint mode = 0;
    glGetIntegerv(GL_FOG_MODE, &mode);
    EXPECT_EQ(GL_EXP2, mode);
    {
        GLCallCountingScope counting;
        device.EnableFFFog(fog);
        device.SetAmbient(ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f));
        device.SetAmbient(ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f));
        // The one call is the first SetAmbient; the repeated fog and the repeated ambient colour
        // add nothing.
        EXPECT_EQ(1u, GetGLCallCountTotal());
        // With one distance changed, a single glFogf is sent and the other fog values stay as they
        // are.
        fog.end = 20.0f;
        device.EnableFFFog(fog);
        EXPECT_EQ(1u, GetGLCallCount(kGLEntry_Fogf));
    }
    device.DisableFFFog();
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    // A new scope is needed because the earlier one switched counting off when it ended.
    GLCallCountingScope counting;
    device.DisableFFFog();
    EXPECT_EQ(0u, GetGLCallCountTotal());
}

// Function 3 adds; three-operand forms take the ATI function where there
// is one and GL_COMBINE4_NV otherwise; selectors 2 and 3 are never made.
TEST(FixedFunctionGL, CombinerWordsBecomeTextureEnvironments)
{
    GfxDeviceGL& device = FFDevice();
    FFCapsScope caps;
    // These hold the words last applied, and ApplyCombinerGL updates them and skips a word that is
    // unchanged. -1 equals none of the words used here, so the first call sends both.
    int color = -1, alpha = -1;
    glActiveTexture(GL_TEXTURE0);
    // Source 3 comes out as the texture and source 1 as the primary colour, in the order A, B.
    ApplyCombinerGL(color, alpha, Combiner(3, 1, 3), Combiner(0, 1, 6));
    EXPECT_EQ(GL_COMBINE, TexEnv(GL_TEXTURE_ENV_MODE));
    EXPECT_EQ(GL_ADD, TexEnv(GL_COMBINE_RGB));
    EXPECT_EQ(GL_TEXTURE, TexEnv(GL_SOURCE0_RGB));
    EXPECT_EQ(GL_PRIMARY_COLOR, TexEnv(GL_SOURCE1_RGB));
    EXPECT_EQ(GL_REPLACE, TexEnv(GL_COMBINE_ALPHA)) << "alpha function 6 is replace";
    {
        GLCallCountingScope counting;
        ApplyCombinerGL(color, alpha, Combiner(3, 1, 3), Combiner(0, 1, 6));
        EXPECT_EQ(0u, GetGLCallCountTotal());
    }
    gGraphicsCaps.hasTextureEnvCombine3ATI = true;
    // The ATI function computes source 0 * source 2 + source 1, so C (2, the constant) lands in
    // slot 2 and A and B keep their slots.
    ApplyCombinerGL(color, alpha, Combiner3(3, 1, 2, 1), Combiner(0, 1, 0));
    EXPECT_EQ(GL_MODULATE_ADD_ATI, TexEnv(GL_COMBINE_RGB));
    EXPECT_EQ(GL_CONSTANT, TexEnv(GL_SOURCE2_RGB));
    // Mesa has no GL_NV_texture_env_combine4: its environment is recorded.
    gGraphicsCaps.hasTextureEnvCombine3ATI = false;
    gGraphicsCaps.hasTextureEnvCombine4NV = true;
    s_TexEnvs.clear();
    // The words are the same as in the ATI call. Without this reset they would count as already
    // applied and nothing would be recorded.
    color = alpha = -1;
    OverrideGLEntryForTesting(kGLEntry_TexEnvi, reinterpret_cast<void*>(&RecordTexEnvi));
    ApplyCombinerGL(color, alpha, Combiner3(3, 1, 2, 1), Combiner(0, 1, 0));
    OverrideGLEntryForTesting(kGLEntry_TexEnvi, nullptr);
    EXPECT_EQ(GL_COMBINE4_NV, s_TexEnvs[GL_TEXTURE_ENV_MODE]);
    // The NV add computes slot 0 * slot 1 + slot 2 * slot 3. A * C.alpha fills the first product,
    // so B moves to slot 2, and slot 3 is zero inverted, which is 1: texture * constant alpha +
    // primary colour * 1.
    EXPECT_EQ(GL_ADD, s_TexEnvs[GL_COMBINE_RGB]);
    EXPECT_EQ(GL_TEXTURE, s_TexEnvs[GL_SOURCE0_RGB]);
    EXPECT_EQ(GL_CONSTANT, s_TexEnvs[GL_SOURCE1_RGB]);
    EXPECT_EQ(GL_SRC_ALPHA, s_TexEnvs[GL_OPERAND1_RGB]);
    EXPECT_EQ(GL_PRIMARY_COLOR, s_TexEnvs[GL_SOURCE2_RGB]);
    EXPECT_EQ(GL_ZERO, s_TexEnvs[GL_SOURCE3_RGB_NV]);
    EXPECT_EQ(GL_ONE_MINUS_SRC_COLOR, s_TexEnvs[GL_OPERAND3_RGB_NV]);
    // Back to GL's default mode, since the calls above bypassed the device.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    // Two-operand words and selector 0 work without extensions, and selector 1 needs either of the
    // two. Selectors 2 and 3 are refused even with both present.
    struct Case
    {
        uint32_t word;
        bool ati, nv, supported;
    } cases[] = {
        {Combiner(0, 1, 1), false, false, true},      {Combiner3(0, 1, 2, 0), false, false, true},
        {Combiner3(0, 1, 2, 1), false, false, false}, {Combiner3(0, 1, 2, 1), true, false, true},
        {Combiner3(0, 1, 2, 1), false, true, true},   {Combiner3(0, 1, 2, 2), true, true, false},
        {Combiner3(0, 1, 2, 3), true, true, false},
    };
    for (const Case& c : cases)
    {
        gGraphicsCaps.hasTextureEnvCombine3ATI = c.ati;
        gGraphicsCaps.hasTextureEnvCombine4NV = c.nv;
        EXPECT_EQ(c.supported, device.IsCombineModeSupported(c.word)) << std::hex << c.word;
        // The alpha word is a plain one, so the colour word alone decides whether the object can
        // be made. The support query and the creation have to agree.
        TextureCombinerStageGL stage = {c.word, Combiner(0, 1, 0), false};
        TextureCombinersHandle handle = CreateTextureCombinersGL(1, &stage);
        EXPECT_EQ(c.supported, handle.IsValid()) << std::hex << c.word;
        // Deleting takes an invalid handle as well, and leaves a valid one invalid.
        device.DeleteTextureCombiners(handle);
        EXPECT_FALSE(handle.IsValid());
    }
}

// Five stages on a device of four units make no combiners object.
TEST(FixedFunctionGL, MoreStagesThanUnitsMakeNoCombiners)
{
    FFDevice();
    FFCapsScope caps;
    // Four stages fill the units exactly and are accepted, so the limit is inclusive.
    gGraphicsCaps.maxTexUnits = 4;
    std::vector<TextureCombinerStageGL> stages(5, TextureCombinerStageGL{Combiner(0, 1, 1), Combiner(0, 1, 1), false});
    EXPECT_FALSE(CreateTextureCombinersGL(5, stages.data()).IsValid());
    TextureCombinersHandle four = CreateTextureCombinersGL(4, stages.data());
    EXPECT_TRUE(four.IsValid());
    GetRealGfxDeviceGL().DeleteTextureCombiners(four);
}

// A stage marked as lightmap takes the lightmap scale and offset as its
// texture matrix at draw time (only without a program).
TEST(FixedFunctionGL, LightmapStagesTakeTheLightmapMatrixAtDrawTime)
{
    GfxDeviceGL& device = FFDevice();
    TextureID texture = device.CreateTextureID();
    const uint8_t texel[4] = {255, 255, 255, 255};
    device.UploadTexture2D(texture, kTexDim2D, texel, 4, 1, 1, kTexFormatRGBA32, 1, 0, kTexUsageNone, kTexColorSpaceLinear);
    TextureCombinerStageGL stages[2] = {{Combiner(3, 1, 1), Combiner(3, 1, 1), false}, {Combiner(0, 1, 1), Combiner(0, 1, 1), true}};
    TextureCombinersHandle handle = CreateTextureCombinersGL(2, stages);
    ASSERT_TRUE(handle.IsValid());
    TexEnvData tex[2] = {{texture, 0.0f, kTexDim2D, 0}, {texture, 0.0f, kTexDim2D, 0}};
    // The second stage's own entry is the identity. If the lightmap values were not used, its
    // matrix would show 1 and 0.
    const Vector4f scaleOffsets[2] = {Vector4f(2.0f, 3.0f, 0.5f, 0.25f), Vector4f(1.0f, 1.0f, 0.0f, 0.0f)};
    const ColorRGBAf colors[2] = {ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f), ColorRGBAf(0.5f, 0.6f, 0.7f, 0.8f)};
    device.SetTextureCombinersThreadable(handle, tex, scaleOffsets, colors);
    // Set after the combiners, so the value has to be picked up by the draw and not when the
    // stages are bound.
    device.SetFFLightmapScaleOffset(Vector4f(0.5f, 0.25f, 0.125f, 0.0625f));
    device.BeforeDrawCall();
    float matrix[16] = {};
    glActiveTexture(GL_TEXTURE0);
    // GL matrices are stored by columns: the scale is at 0 and 5, the offset at 12 and 13. Stage 0
    // keeps its own (2, 3, 0.5, 0.25), hence 2 at 0 and 0.25 at 13.
    glGetFloatv(GL_TEXTURE_MATRIX, matrix);
    EXPECT_FLOAT_EQ(2.0f, matrix[0]);
    EXPECT_FLOAT_EQ(0.25f, matrix[13]);
    float color[4] = {};
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, color);
    EXPECT_FLOAT_EQ(0.2f, color[1]);
    glActiveTexture(GL_TEXTURE1);
    glGetFloatv(GL_TEXTURE_MATRIX, matrix);
    // The queries do not depend on the matrix mode, but the glLoadIdentity calls below do. They
    // clear unit 1 first and then unit 0, before the mode returns to modelview.
    glMatrixMode(GL_TEXTURE);
    EXPECT_FLOAT_EQ(0.5f, matrix[0]);
    EXPECT_FLOAT_EQ(0.25f, matrix[5]);
    EXPECT_FLOAT_EQ(0.125f, matrix[12]);
    EXPECT_FLOAT_EQ(0.0625f, matrix[13]);
    glLoadIdentity();
    glActiveTexture(GL_TEXTURE0);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    device.DeleteTextureCombiners(handle);
    device.DeleteTexture(texture);
    // The units and matrices were changed by direct GL calls, so the cache must not be believed
    // any longer.
    device.InvalidateState();
}
