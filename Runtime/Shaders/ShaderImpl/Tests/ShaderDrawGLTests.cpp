// Shader assets drawn by the OpenGL device: a GLSL pass coloured from the
// shader's default properties and its keyword variant, a fixed-function pass
// whose blend and depth test come from properties, a shader whose variants
// all fail to compile (the error shader's magenta, then the default runtime
// shader), clears drawn with the built-in clear shader, grab passes whose
// grabbed picture shows in the frame, the frame through the threaded client,
// a device reset between two draws, and passes drawn through a device other
// than the one that made their combiners. Frames match PNGs in the source
// tree.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/GfxDevice/opengl/GLDispatch.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/GrabPass.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderImpl/Program.h"
#include "Testing/EngineClasses.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// The small size keeps goldens small but is also built into the grab shader's text as 16.0 and
// 32.0, so the two must change together. A frame has 1024 pixels; the tolerance is in steps of 255
// per channel and 8 pixels may be off.
const int kFrameSize = 32;
const int kChannelTolerance = 2;
const int kMaxOffPixels = 8;

// The shader classes come on top of the object model ones, and NewShader can only produce a Shader
// once its class is registered.
void RegisterShaderClasses()
{
    RegisterObjectModelClasses();
    RegisterClass_Shader();
    RegisterClass_CGProgram();
    RegisterClass_ScriptMapper();
}

// Binary mode keeps line ends as they are in the tree. A file that cannot be opened gives an empty
// string rather than a failure here.
std::string ReadSource(const std::string& relative)
{
    std::ifstream in(SourceTreePath(relative), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The caller owns the shader and must destroy it. Tests use this directly when the shader has to
// end at a chosen moment, and Make when it may live until TearDown.
Shader* NewShader(const std::string& text)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
    shader->SetScript(text);
    return shader;
}

// Both variants keep their whole GLSL source, vertex and fragment, in the "vp" program; the "fp"
// entries are bare headers with matching keywords. The swizzled variant writes blue, red, green,
// so its output cannot be mistaken for the plain one.
const char* const kUnlitShader = R"(Shader "Test/Unlit Keyword" {
Properties { _Color ("Color", Color) = (0.2, 0.6, 0.9, 1) }
SubShader { Pass {
  Program "vp" {
    SubProgram "opengl " { Bind "vertex" Vertex Vector 0 [_Color] "!!GLSL
#ifdef VERTEX
void main () { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
void main () { gl_FragData[0] = _Color; }
#endif
" }
    SubProgram "opengl " { Keywords { "ORVIK_SWIZZLE" } Bind "vertex" Vertex Vector 0 [_Color] "!!GLSL
#ifdef VERTEX
void main () { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
void main () { gl_FragData[0] = vec4 (_Color.b, _Color.r, _Color.g, 1.0); }
#endif
" }
  }
  Program "fp" { SubProgram "opengl " { "!!GLSL" } SubProgram "opengl " { Keywords { "ORVIK_SWIZZLE" } "!!GLSL" } }
} }
})";

// The blend factors and the depth test are property references, so they reach the device only
// through state blocks built from the property values.
const char* const kBlendFromPropertiesShader = R"(Shader "Test/Blend From Properties" {
Properties { _Src ("Src", Float) = 1  _Dst ("Dst", Float) = 1  _ZTestMode ("ZTest", Float) = 2 }
SubShader { Pass { Lighting Off ZTest [_ZTestMode] Blend [_Src] [_Dst] Color (0.5, 0.25, 0, 1) } }
})";

// Two variants, both broken: the first fails while the shader loads, the second only when a draw
// first compiles it. That gap is what the test of failing variants relies on.
const char* const kBrokenShader = R"(Shader "Test/Broken" {
SubShader { Pass {
  Program "vp" {
    SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
void main () { this does not compile }
#endif
" }
    SubProgram "opengl " { Keywords { "ORVIK_BROKEN_B" } "!!GLSL
#ifdef VERTEX
void main () { nor does this }
#endif
" }
  }
} }
})";

// Red, then a grab, then green, then a second grab of the same kind (both
// named "_Screen" or both unnamed), then a pass that copies the grabbed
// picture of the frame's left half into its right half.
std::string GrabShaderText(const std::string& grabName)
{
    // The two grabs use the same text, so they are either both named alike or both unnamed.
    const std::string grab = grabName.empty() ? "GrabPass { }" : "GrabPass { \"" + grabName + "\" }";
    // An unnamed grab is read through "_GrabTexture", a named one through its own name.
    const std::string sampler = grabName.empty() ? "_GrabTexture" : grabName;
    // The copy pass shifts its sample 16 pixels to the left: the pixel at x 24 has its centre at
    // 24.5, and (24.5 - 16) / 32 is the centre of column 8 in the grabbed picture.
    return "Shader \"Test/Grab\" {\nSubShader {\n"
           "Pass { Lighting Off ZTest Always Color (1, 0, 0, 1) }\n" +
           grab + "\nPass { Lighting Off ZTest Always Color (0, 1, 0, 1) }\n" + grab +
           "\nPass { ZTest Always\n"
           "  Program \"vp\" { SubProgram \"opengl \" { Bind \"vertex\" Vertex \"!!GLSL\n"
           "#ifdef VERTEX\n"
           "void main () { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n"
           "#endif\n"
           "#ifdef FRAGMENT\n"
           "uniform sampler2D " +
           sampler +
           ";\n"
           "void main () { gl_FragData[0] = texture2D (" +
           sampler +
           ", (gl_FragCoord.xy - vec2 (16.0, 0.0)) / 32.0); }\n"
           "#endif\n"
           "\" } }\n"
           "  Program \"fp\" { SubProgram \"opengl \" { SetTexture 0 [" +
           sampler + "] 2D 0 \"!!GLSL\" } }\n} } }";
}

// Each test gets the shared device with the built-in error and clear shaders installed. Draw and
// DrawGrabLoop take the device as a parameter, so the same frame can be made directly and through
// a client and then compared.
class ShaderDrawGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come before any shader is made, and does its work once however many tests run.
        RegisterEngineClassesOnce(RegisterShaderClasses);
        Kromel::InitKromel();
        m_Device = SharedTestGLDevice();
        // Skipping here still runs TearDown, which therefore checks the device before it undoes
        // anything.
        if (m_Device == nullptr)
            GTEST_SKIP() << "no GL device";
        Kromel::ShaderPassContextStaticInitialize();
        m_Error = NewShader(ReadSource("Runtime/Shaders/Kromel/Tests/Data/Corpus/Builtin/Internal-ErrorShader.shader"));
        m_Clear = NewShader(ReadSource("Runtime/Shaders/Kromel/Tests/Data/Corpus/Builtin/Internal-Clear.shader"));
        // Installed before a test makes its own shaders, so the error shader is there when one of
        // them fails to compile.
        Shader::SetBuiltinShadersForTesting(m_Error, m_Clear);
        Shader::InstallScreenClearShaderHook();
    }
    void TearDown() override
    {
        if (m_Device == nullptr)
            return;
        // Shaders waiting to move to the default are handled first, while they still exist.
        Shader::HandleShadersWithErrors();
        for (Shader* shader : m_Made)
            DestroySingleObject(shader);
        // The built-in pointers are cleared before the two shaders are destroyed, so that nothing
        // refers to freed shaders.
        Shader::SetBuiltinShadersForTesting(nullptr, nullptr);
        DestroySingleObject(m_Clear);
        DestroySingleObject(m_Error);
        SetScreenClearShaderHook(nullptr);
        // Destroying and making the shared context anew drops keywords and properties a test has
        // set, such as ORVIK_SWIZZLE or _Stencil, which would otherwise change the next test's
        // frames.
        Kromel::ShaderPassContextStaticDestroy();
        Kromel::ShaderPassContextStaticInitialize();
        // Makes the shared device forget its cached state, so the next test does not rely on what
        // this one left bound.
        m_Device->InvalidateState();
    }

    // The shader lives until TearDown. The order of m_Made is the order of the calls, which the
    // grab test uses to find its shaders again.
    Shader* Make(const std::string& text)
    {
        Shader* shader = NewShader(text);
        m_Made.push_back(shader);
        return shader;
    }

    // One frame: a background, then the shader's first pass drawn twice over
    // a centred quad; the material's state key is built as a material would.
    std::vector<uint8_t> Draw(GfxDevice& device, Shader& shader)
    {
        BeginClipSpaceFrame(device, kFrameSize);
        device.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.25f, 0.5f, 1.0f), 1.0f, 0);
        Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
        const Kromel::PropertySheet* sheet = shader.GetShader()->GetDefaultProperties();
        // The key is a hash of the property values that affect state, and the state blocks must
        // exist under it before SetPass is given the same key.
        const uint32_t key = Kromel::ComputeStateBlockValuesHash(shader.GetShader()->GetStateAffectingProperties(), sheet, context);
        shader.GetShader()->CreateStateBlocksForKey(key, sheet, context);
        for (int i = 0; i < 2; ++i)
        {
            // Set again for each of the two draws, at the same depth, so a Less depth test lets
            // only the first through.
            const ChannelAssigns* channels = shader.SetPass(0, 0, key, sheet, context);
            device.ImmediateBegin(kPrimitiveQuads, channels);
            device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
            // Corners at half of clip space cover pixels 8 to 23 of the 32 in each direction,
            // leaving a border of background in the picture.
            device.ImmediateVertex(-0.5f, -0.5f, 0.5f);
            device.ImmediateVertex(-0.5f, 0.5f, 0.5f);
            device.ImmediateVertex(0.5f, 0.5f, 0.5f);
            device.ImmediateVertex(0.5f, -0.5f, 0.5f);
            device.ImmediateEnd();
        }
        std::vector<uint8_t> pixels(kFrameSize * kFrameSize * 4);
        // Read before EndFrame, while the frame's contents are still there.
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, kFrameSize, kFrameSize, pixels.data()));
        device.EndFrame();
        return pixels;
    }

    // One render loop over a grab shader: the given passes in order, the
    // colour passes over the left half of the frame, the last over the right
    // half; the loop's grabs end with the frame.
    // The GL calls that grab are counted when grabs is given (the direct
    // device only).
    std::vector<uint8_t> DrawGrabLoop(GfxDevice& device, Shader& shader, const std::vector<int>& passes, size_t* grabs = nullptr)
    {
        BeginClipSpaceFrame(device, kFrameSize);
        device.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
        Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
        const Kromel::PropertySheet* sheet = shader.GetShader()->GetDefaultProperties();
        // Counting starts after the frame has begun and been cleared, so only calls made by the
        // passes are counted.
        if (grabs != nullptr)
        {
            SetGLDispatchCounting(true);
            ResetGLCallCounts();
        }
        for (size_t i = 0; i < passes.size(); ++i)
        {
            // Key 0 is enough because no state of the grab shader comes from a property. A grab
            // pass does its work inside SetPass and returns no channels, so there is nothing to
            // draw for it.
            const ChannelAssigns* channels = shader.SetPass(0, passes[i], 0, sheet, context);
            if (channels == nullptr)
                continue;
            // The last pass fills x from 0 to 1, the right half; the others fill -1 to 0, the left
            // half.
            const float left = i + 1 == passes.size() ? 0.0f : -1.0f;
            device.ImmediateBegin(kPrimitiveQuads, channels);
            device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
            device.ImmediateVertex(left, -1.0f, 0.5f);
            device.ImmediateVertex(left, 1.0f, 0.5f);
            device.ImmediateVertex(left + 1.0f, 1.0f, 0.5f);
            device.ImmediateVertex(left + 1.0f, -1.0f, 0.5f);
            device.ImmediateEnd();
        }
        if (grabs != nullptr)
        {
            *grabs = GetGLCallCount(kGLEntry_BlitFramebufferEXT) + GetGLCallCount(kGLEntry_CopyTexSubImage2D);
            // The counts are taken before the screenshot, whose own GL calls must not be mistaken
            // for grabs. A grab may go by a blit or by a copy, so both are added up.
            SetGLDispatchCounting(false);
        }
        std::vector<uint8_t> pixels(kFrameSize * kFrameSize * 4);
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, kFrameSize, kFrameSize, pixels.data()));
        // Ends the render loop for named grabs. Without it the next loop would keep this loop's
        // "_Screen" picture.
        Kromel::Pass::ClearGrabPassFrameState();
        device.EndFrame();
        return pixels;
    }

    // Four bytes per pixel, row by row: At(frame, 24, 16) is byte (16 * 32 + 24) * 4 = 2144.
    static const uint8_t* At(const std::vector<uint8_t>& frame, int x, int y) { return frame.data() + (y * kFrameSize + x) * 4; }

    static const uint8_t* Centre(const std::vector<uint8_t>& frame)
    {
        return frame.data() + ((kFrameSize / 2) * kFrameSize + kFrameSize / 2) * 4;
    }

    // Stays null when there is no GL device, which TearDown uses to tell that nothing was set up.
    GfxDeviceGL* m_Device = nullptr;
    Shader* m_Error = nullptr;
    Shader* m_Clear = nullptr;
    // Destroyed in TearDown, before the built-in shaders.
    std::vector<Shader*> m_Made;
};
} // namespace

// Draws the same shader twice, with only a keyword changed between the frames, so a difference can
// come only from the chosen variant.
TEST_F(ShaderDrawGLTest, AGlslPassIsColouredFromTheDefaultPropertiesAndAKeywordPicksTheOtherVariant)
{
    KeepGfxDevices keep;
    Shader* shader = Make(kUnlitShader);
    ASSERT_TRUE(shader->IsSupported());
    const std::vector<uint8_t> plain = Draw(*m_Device, *shader);
    EXPECT_MATCHES_GOLDEN("Runtime/Shaders/ShaderImpl/Tests/Data/UnlitDefaultColor.png", plain.data(), kFrameSize, kFrameSize,
                          kChannelTolerance, kMaxOffPixels);
    // The default color is 0.2, 0.6, 0.9: red is 0.2 * 255 = 51 and blue 0.9 * 255 = 229.5, about
    // 230.
    EXPECT_NEAR(51, Centre(plain)[0], 2);
    EXPECT_NEAR(230, Centre(plain)[2], 2);

    // Enabled in the shared context, which SetPass reads. The second variant is compiled during
    // this draw, not at load.
    Kromel::GetSharedPassContext().keywords.Enable(keywords::Create("ORVIK_SWIZZLE"));
    const std::vector<uint8_t> swizzled = Draw(*m_Device, *shader);
    EXPECT_MATCHES_GOLDEN("Runtime/Shaders/ShaderImpl/Tests/Data/UnlitKeywordVariant.png", swizzled.data(), kFrameSize, kFrameSize,
                          kChannelTolerance, kMaxOffPixels);
    // The swizzled variant puts blue into red, so red goes from 51 to about 230.
    EXPECT_NEAR(230, Centre(swizzled)[0], 2);
}

// Shows that property values reach the blend and depth states: wrong blend factors or a wrong
// depth test would each change the centre color.
TEST_F(ShaderDrawGLTest, AFixedFunctionPassTakesItsBlendAndDepthTestFromProperties)
{
    KeepGfxDevices keep;
    Shader* shader = Make(kBlendFromPropertiesShader);
    ASSERT_TRUE(shader->IsSupported());
    // Additive blending (One One from the properties); the second draw at the
    // same depth fails the Less test.
    const std::vector<uint8_t> frame = Draw(*m_Device, *shader);
    EXPECT_MATCHES_GOLDEN("Runtime/Shaders/ShaderImpl/Tests/Data/BlendFromProperties.png", frame.data(), kFrameSize, kFrameSize,
                          kChannelTolerance, kMaxOffPixels);
    // The background 0, 0.25, 0.5 plus the pass's 0.5, 0.25, 0 gives 0.5 in each channel, about
    // 128. Had the second draw passed too, red would be 1.0, or 255.
    EXPECT_NEAR(128, Centre(frame)[0], 2);
    EXPECT_NEAR(128, Centre(frame)[1], 2);
    EXPECT_NEAR(128, Centre(frame)[2], 2);
}

// Follows a shader through its stages: the first variant fails at load, the second at the first
// draw, that draw shows the error shader, and the shader moves to the default only when pending
// errors are handled.
TEST_F(ShaderDrawGLTest, VariantsThatFailToCompileDrawTheErrorShaderAndMoveToTheDefault)
{
    KeepGfxDevices keep;
    Shader* shader = nullptr;
    {
        // The compile errors are expected, so both the console and the log messages are captured
        // to keep them out of the test's output.
        LogCapture quiet(LogCapture::kConsole);
        LogCapture messages;
        shader = Make(kBrokenShader);
    }
    // These checks make sure the error shader itself is usable, so that a wrong picture below
    // points at the switch and not at a missing error shader.
    ASSERT_NE(nullptr, shader->GetShader());
    ASSERT_NE(nullptr, m_Error->GetShader());
    ASSERT_EQ(0, m_Error->GetActiveSubShaderIndex());
    ASSERT_NE(nullptr, m_Error->GetShader()->GetSubShader(0).GetPass(0)->GetState().programs[kShaderVertex]);
    EXPECT_EQ(1u, m_Error->GetShader()->GetSubShader(0).GetPass(0)->GetState().programs[kShaderVertex]->GetVariantCount());
    EXPECT_TRUE(shader->IsSupported()) << "the second variant is only compiled at its first draw";
    std::vector<uint8_t> frame;
    {
        LogCapture quiet(LogCapture::kConsole);
        LogCapture messages;
        frame = Draw(*m_Device, *shader);
    }
    EXPECT_MATCHES_GOLDEN("Runtime/Shaders/ShaderImpl/Tests/Data/ErrorShaderMagenta.png", frame.data(), kFrameSize, kFrameSize,
                          kChannelTolerance, kMaxOffPixels);
    // Magenta is exact: channels of 0 and 1 leave no rounding to allow for.
    EXPECT_EQ(255, Centre(frame)[0]);
    EXPECT_EQ(0, Centre(frame)[1]);
    EXPECT_EQ(255, Centre(frame)[2]);
    // The draw alone does not replace the runtime shader; this call does, and after it the shader
    // no longer counts as supported.
    Shader::HandleShadersWithErrors();
    EXPECT_EQ(Shader::GetDefaultRuntimeShader(), shader->GetShader());
    EXPECT_FALSE(shader->IsSupported());
}

// Each case first clears to black with depth 0.5 and stencil 0, then draws a clear of red and
// depth 1.0, so every value the pass writes differs from what was there.
TEST_F(ShaderDrawGLTest, ClearingByDrawingWritesWhatThePassOfTheFlagsWrites)
{
    KeepGfxDevices keep;
    // The stencil value comes from this property: the call below passes 0, yet 5 is expected where
    // the stencil is written.
    Kromel::GetSharedPassContext().properties.SetFloat(Kromel::FastPropertyName("_Stencil").index, 5.0f);
    struct Case
    {
        uint32_t flags;
        float depth;
        int stencil;
    } const cases[] = {{7, 1.0f, 5}, {9, 0.5f, 0}};
    // Flags 7 change color, depth and stencil, so 1.0 and 5 are expected; flags 9 change only the
    // color of these, so depth 0.5 and stencil 0 remain.
    for (const Case& c : cases)
    {
        BeginClipSpaceFrame(*m_Device, kFrameSize);
        m_Device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 0.5f, 0);
        GraphicsHelper::ClearByDrawingQuad(c.flags, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0, Kromel::GetSharedPassContext());
        std::vector<uint8_t> pixels(kFrameSize * kFrameSize * 4);
        ASSERT_TRUE(m_Device->CaptureScreenshot(0, 0, kFrameSize, kFrameSize, pixels.data()));
        // The starting values match no expected result, so a read that writes nothing fails the
        // test.
        float depth = -1.0f;
        uint8_t stencil = 255;
        // Depth and stencil are read at the centre pixel before the frame ends, the stencil even
        // though it is only checked where the device has one.
        gGL.ReadPixels(kFrameSize / 2, kFrameSize / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        gGL.ReadPixels(kFrameSize / 2, kFrameSize / 2, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
        m_Device->EndFrame();
        EXPECT_EQ(255, Centre(pixels)[0]) << "flags " << c.flags;
        EXPECT_NEAR(c.depth, depth, 0.01f) << "flags " << c.flags;
        if (gGraphicsCaps.hasStencil)
        {
            EXPECT_EQ(c.stencil, stencil) << "flags " << c.flags;
        }
    }
}

// Runs the five passes red, grab, green, grab, copy. The right half tells which grab was the last
// to take a picture: red if only the first did, green if the second did too.
TEST_F(ShaderDrawGLTest, GrabPassesOfOneNameGrabOncePerRenderLoopAndUnnamedOnesEachTime)
{
    KeepGfxDevices keep;
    if (!gGraphicsCaps.hasRenderToTexture)
        GTEST_SKIP() << "no render-to-texture";
    struct Case
    {
        const char* name;
        const char* golden;
        int grabsPerLoop;
        uint8_t copiedRed;
        uint8_t copiedGreen;
    } const cases[] = {
        // The second grab of "_Screen" keeps the red picture of the first.
        {"_Screen", "Runtime/Shaders/ShaderImpl/Tests/Data/GrabNamedOnce.png", 1, 255, 0},
        // The second unnamed grab takes the green picture again.
        {"", "Runtime/Shaders/ShaderImpl/Tests/Data/GrabUnnamedTwice.png", 2, 0, 255},
    };
    const std::vector<int> allPasses = {0, 1, 2, 3, 4};
    for (const Case& c : cases)
    {
        Shader* shader = Make(GrabShaderText(c.name));
        ASSERT_TRUE(shader->IsSupported()) << c.name;
        ASSERT_EQ(5, shader->GetShader()->GetSubShader(0).GetPassCount()) << c.name;
        size_t grabs = 0;
        std::vector<uint8_t> frame = DrawGrabLoop(*m_Device, *shader, allPasses, &grabs);
        // The count backs up the picture: a named grab repeated with the same result would look
        // right but still cost a second copy.
        EXPECT_EQ(size_t(c.grabsPerLoop), grabs) << "grabs of the loop, name '" << c.name << "'";
        EXPECT_MATCHES_GOLDEN(c.golden, frame.data(), kFrameSize, kFrameSize, kChannelTolerance, kMaxOffPixels);
        // Pixel 8, 16 is in the left half and 24, 16 in the right; the copy pass reads the first
        // to fill the second.
        EXPECT_EQ(0, At(frame, 8, 16)[0]) << "the left half ends green";
        EXPECT_EQ(255, At(frame, 8, 16)[1]);
        EXPECT_EQ(c.copiedRed, At(frame, 24, 16)[0]) << "the right half shows the grabbed picture, name '" << c.name << "'";
        EXPECT_EQ(c.copiedGreen, At(frame, 24, 16)[1]) << c.name;

        // The next loop grabs again, even under the same name: green from
        // the start, grabbed once, copied.
        frame = DrawGrabLoop(*m_Device, *shader, {2, 1, 4}, &grabs);
        EXPECT_EQ(1u, grabs) << c.name;
        EXPECT_EQ(0, At(frame, 24, 16)[0]) << "a new loop grabs anew, name '" << c.name << "'";
        EXPECT_EQ(255, At(frame, 24, 16)[1]) << c.name;
    }

    // The same frames through the threaded client with its render thread.
    std::vector<uint8_t> direct[2];
    // Shaders 0 and 1 of m_Made are those of the two cases in order, since this test makes no
    // others. These frames are drawn directly, for comparison with the client's.
    for (int i = 0; i < 2; ++i)
        direct[i] = DrawGrabLoop(*m_Device, *m_Made[size_t(i)], allPasses);
    // The pooled grab textures belong to the direct device, so the pool is emptied before another
    // device takes over.
    Kromel::DestroyGrabPassPool();
    InstallGLGfxDeviceFactory();
    GfxDevice* client = nullptr;
    {
        LogCapture console(LogCapture::kConsole);
        client = CreateClientGfxDevice(kGfxRendererOpenGL, kGfxCreateThreaded);
    }
    ASSERT_NE(nullptr, client);
    SetGfxDevice(client);
    for (int i = 0; i < 2; ++i)
    {
        // Made anew under the client rather than reused, and destroyed while the client is still
        // the current device.
        Shader* threaded = NewShader(GrabShaderText(cases[i].name));
        const std::vector<uint8_t> through = DrawGrabLoop(*client, *threaded, allPasses);
        DestroySingleObject(threaded);
        EXPECT_TRUE(through == direct[i]) << "through the render thread, name '" << cases[i].name << "'";
    }
    // The client's grab textures go before the client does. After that the current device is
    // cleared, so nothing points at the deleted client, and the shared device is put back for the
    // tests that follow.
    Kromel::DestroyGrabPassPool();
    ORVIK_DELETE(client, kMemGfxDevice);
    SetGfxDevice(nullptr);
    SetGfxThreadingMode(kGfxThreadingModeDirect);
    UseSharedTestGLDevice();
}

// Draws direct frames first and then expects identical bytes, with no tolerance, after a reset and
// through the render thread.
TEST_F(ShaderDrawGLTest, TheSameFrameComesThroughTheRenderThreadAndAfterADeviceReset)
{
    KeepGfxDevices keep;
    Shader* shader = Make(kUnlitShader);
    const std::vector<uint8_t> direct = Draw(*m_Device, *shader);
    Shader* fixedFunction = Make(kBlendFromPropertiesShader);
    const std::vector<uint8_t> directFixed = Draw(*m_Device, *fixedFunction);

    // A device reset between two draws.
    std::vector<int> ids;
    // The runtime shaders go but the Shader objects stay, waiting for a parse. The ids collected
    // here are what RecreateAllShaders needs to find them again.
    Shader::DeleteAllShaders(ids);
    EXPECT_EQ(nullptr, shader->GetShader());
    EXPECT_TRUE(shader->GetParsePending());
    // The default shader is reloaded before the others are recreated, so that it is there if one
    // of them needs it.
    Shader::UnloadDefaultKromelShader();
    Shader::LoadDefaultKromelShader();
    Shader::RecreateAllShaders(ids);
    ASSERT_NE(nullptr, shader->GetShader());
    EXPECT_TRUE(Draw(*m_Device, *shader) == direct) << "after the reset";

    InstallGLGfxDeviceFactory();
    GfxDevice* client = nullptr;
    {
        LogCapture console(LogCapture::kConsole);
        client = CreateClientGfxDevice(kGfxRendererOpenGL, kGfxCreateThreaded);
    }
    ASSERT_NE(nullptr, client);
    SetGfxDevice(client);
    // The client gets its own shader, since the runtime objects of the first were made on the
    // direct device.
    Shader* threaded = NewShader(kUnlitShader);
    const std::vector<uint8_t> through = Draw(*client, *threaded);
    DestroySingleObject(threaded);
    EXPECT_TRUE(through == direct) << "through the render thread";
    // The fixed-function state travels too.
    Shader* threadedFixed = NewShader(kBlendFromPropertiesShader);
    const std::vector<uint8_t> throughFixed = Draw(*client, *threadedFixed);
    DestroySingleObject(threadedFixed);
    EXPECT_TRUE(throughFixed == directFixed) << "the fixed-function pass through the render thread";
    ORVIK_DELETE(client, kMemGfxDevice);
    SetGfxDevice(nullptr);
    SetGfxThreadingMode(kGfxThreadingModeDirect);
    UseSharedTestGLDevice();
}

// The combiner count of the direct device shows who holds what. A pass destroyed under its maker
// lowers the count; one destroyed while another device is current must leave it alone.
TEST_F(ShaderDrawGLTest, APassLetsItsCombinersGoThroughTheDeviceThatMadeThemAndLeavesOtherDevicesAlone)
{
    KeepGfxDevices keep;
    const size_t start = m_Device->GetTextureCombinersCountGL();
    Shader* own = NewShader(kBlendFromPropertiesShader);
    const std::vector<uint8_t> frame = Draw(*m_Device, *own);
    // Drawing the one fixed-function pass creates one combiner set, however many times the pass is
    // drawn.
    EXPECT_EQ(start + 1, m_Device->GetTextureCombinersCountGL()) << "one fixed-function pass";
    DestroySingleObject(own);
    EXPECT_EQ(start, m_Device->GetTextureCombinersCountGL()) << "released with the pass";

    // Runs once with a client that works directly and once with a render thread.
    for (const bool threaded : {false, true})
    {
        own = NewShader(kBlendFromPropertiesShader);
        ASSERT_TRUE(Draw(*m_Device, *own) == frame);
        // Read anew in each round, because the set kept by the round before is still counted.
        // Starting from 10, the first round holds 11 and the second 12.
        const size_t held = m_Device->GetTextureCombinersCountGL();
        InstallGLGfxDeviceFactory();
        GfxDevice* client = nullptr;
        {
            LogCapture console(LogCapture::kConsole);
            client = CreateClientGfxDevice(kGfxRendererOpenGL, threaded ? kGfxCreateThreaded : 0);
        }
        ASSERT_NE(nullptr, client);
        SetGfxDevice(client);
        // A second shader, so that the client has a pass with combiners of its own beside the
        // direct device's.
        Shader* clients = NewShader(kBlendFromPropertiesShader);
        EXPECT_TRUE(Draw(*client, *clients) == frame) << (threaded ? "through the render thread" : "through the client");
        // The direct device's pass ends under the client: its combiners stay
        // with their maker until it ends.
        DestroySingleObject(own);
        EXPECT_EQ(held, m_Device->GetTextureCombinersCountGL()) << "threaded " << threaded;
        // The client ends before its pass, and takes the combiners with it
        // (the real device's too); the pass then ends on the direct device.
        ORVIK_DELETE(client, kMemGfxDevice);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        UseSharedTestGLDevice();
        DestroySingleObject(clients);
        // The count is still the direct device's own: the client's pass has taken nothing from it.
        EXPECT_EQ(held, m_Device->GetTextureCombinersCountGL()) << "threaded " << threaded;
    }
}
