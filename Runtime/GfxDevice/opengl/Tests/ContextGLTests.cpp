// The GL context layer over EGL (surfaceless), the dispatch table and its
// counting mode, and the capability probe, against Mesa's real driver. The
// whole suite shares one master context (making one costs ~150 ms).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/GfxDeviceGL/ContextGL.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLDispatch.h"
#include "Testing/LogCapture.h"

namespace
{
// Returns the shared master context and makes it current again if an earlier test left another
// one, or none, current. Null means no context could be had, so callers assert on the result
// before using gGL.
GraphicsContextGL* Master()
{
    GraphicsContextGL* master = GetMasterGraphicsContext();
    if (master != nullptr && GetCurrentPlatformContextGL() != master->context)
        ActivateGraphicsContextGL(master, 0);
    return master;
}

// Sets an environment variable for a scope.
struct ScopedEnv
{
    // An owned copy, because the destructor needs the name again to unset the variable.
    std::string name;
    ScopedEnv(const char* variable, const char* value) : name(variable) { setenv(variable, value, 1); }
    ~ScopedEnv() { unsetenv(name.c_str()); }
};

TEST(ContextGL, MasterIsMadeOnceAndIsCurrentWithAnOffscreenFramebuffer)
{
    GraphicsContextGL* master = Master();
    ASSERT_NE(nullptr, master);
    EXPECT_TRUE(IsMasterGraphicsContextValid());
    EXPECT_EQ(master, GetMasterGraphicsContext());
    // Asking for the master twice must not have added a second context to the list.
    EXPECT_EQ(1u, GetGLContexts().size());
    EXPECT_EQ(master->context, GetCurrentGraphicsContext().context);
    // A surfaceless context has no window framebuffer, so the default target has to be a
    // framebuffer object with a nonzero name.
    EXPECT_NE(0u, gDefaultFBOGL);

    // The offscreen framebuffer takes a clear and gives the pixels back.
    BindDefaultFramebufferGL();
    gGL.Viewport(0, 0, GetDefaultFramebufferWidthGL(), GetDefaultFramebufferHeightGL());
    gGL.ClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    gGL.Clear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    gGL.ReadPixels(3, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(255, pixel[0]);
    // 0.5 * 255 is 127.5, which a driver may store as 127 or 128, hence the tolerance of 1. The
    // other channels are exactly 0 or 1 and are compared exactly.
    EXPECT_NEAR(128, pixel[1], 1);
    EXPECT_EQ(0, pixel[2]);
    EXPECT_EQ(255, pixel[3]);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), gGL.GetError());
}

// Releases the current context, then checks that activating the master brings back the same
// platform context instead of making a new one.
TEST(ContextGL, SwitchingAwayAndBackKeepsTheMaster)
{
    GraphicsContextGL* master = Master();
    ASSERT_NE(nullptr, master);
    ActivateGraphicsContextGL(nullptr, 0);
    EXPECT_EQ(nullptr, GetCurrentPlatformContextGL());
    EXPECT_TRUE(ActivateMasterContextGL());
    EXPECT_EQ(master->context, GetCurrentPlatformContextGL());
    EXPECT_EQ(master, GetMainGraphicsContext());
}

TEST(ContextGL, DestroyingTheMasterIsRefused)
{
    GraphicsContextGL* master = Master();
    ASSERT_NE(nullptr, master);
    LogCapture log;
    // A copy is passed because DestroyContextGL takes the handle's address. Refusal shows in three
    // ways: the copy is not cleared, the master is still registered, and the failed condition is
    // logged as the one error.
    GraphicsContextGL* handle = master;
    DestroyContextGL(&handle);
    EXPECT_EQ(master, handle);
    EXPECT_EQ(master, GetMasterGraphicsContext());
    EXPECT_EQ(std::vector<std::string>{"GetMasterGraphicsContext () == contextHandle"}, log.Errors());
}

// Two Disable calls and one IsEnabled call fall inside the counted span, giving 2 + 1 = 3. The
// Disable made after counting is switched off must not show up, and the counts must stay readable
// then. The GL_FALSE answer shows that counted calls still reach the driver.
TEST(GLDispatch, CountingModeCountsEachEntryAndForwards)
{
    ASSERT_NE(nullptr, Master());
    SetGLDispatchCounting(true);
    ResetGLCallCounts();
    gGL.Disable(GL_BLEND);
    gGL.Disable(GL_DEPTH_TEST);
    const GLboolean enabled = gGL.IsEnabled(GL_DEPTH_TEST);
    SetGLDispatchCounting(false);
    gGL.Disable(GL_BLEND);
    EXPECT_EQ(GL_FALSE, enabled);
    EXPECT_EQ(2u, GetGLCallCount(kGLEntry_Disable));
    EXPECT_EQ(1u, GetGLCallCount(kGLEntry_IsEnabled));
    EXPECT_EQ(3u, GetGLCallCountTotal());
    EXPECT_STREQ("glDisable", GetGLEntryName(kGLEntry_Disable));
}

// Present with Apple fences: llvmpipe has none, so the fence entries are
// stand-ins recording what present asks of them.
std::vector<std::string> s_FenceCalls;
// Hands out the fixed name 7, so the calls recorded later can be checked for using the generated
// fence.
void GLAPIENTRY FakeGenFences(GLsizei n, GLuint* fences)
{
    for (GLsizei i = 0; i < n; ++i)
        fences[i] = 7;
    s_FenceCalls.push_back("gen");
}
void GLAPIENTRY FakeSetFence(GLuint fence)
{
    s_FenceCalls.push_back("set " + std::to_string(fence));
}
void GLAPIENTRY FakeFinishFence(GLuint fence)
{
    s_FenceCalls.push_back("finish " + std::to_string(fence));
}
void GLAPIENTRY FakeDeleteFences(GLsizei, const GLuint* fences)
{
    s_FenceCalls.push_back("delete " + std::to_string(fences[0]));
}

// The first present generates a fence and sets it. The second finishes that fence before setting
// it again, which is the wait for the previous frame, and the cleanup deletes it. The expected
// list checks the order as well as the calls.
TEST(ContextGL, PresentWithAppleFencesWaitsForThePreviousFrame)
{
    GraphicsContextGL* master = Master();
    ASSERT_NE(nullptr, master);
    const bool savedFence = gGraphicsCaps.hasAppleFence;
    // Forces the fence path on although the driver lacks the extension, so the four entries must
    // be overridden before the first present.
    gGraphicsCaps.hasAppleFence = true;
    OverrideGLEntryForTesting(kGLEntry_GenFencesAPPLE, reinterpret_cast<void*>(&FakeGenFences));
    OverrideGLEntryForTesting(kGLEntry_SetFenceAPPLE, reinterpret_cast<void*>(&FakeSetFence));
    OverrideGLEntryForTesting(kGLEntry_FinishFenceAPPLE, reinterpret_cast<void*>(&FakeFinishFence));
    OverrideGLEntryForTesting(kGLEntry_DeleteFencesAPPLE, reinterpret_cast<void*>(&FakeDeleteFences));
    s_FenceCalls.clear();

    BindDefaultFramebufferGL();
    PresentContextGL(master);
    PresentContextGL(master);
    CleanupPresentSync(master);
    EXPECT_EQ((std::vector<std::string>{"gen", "set 7", "finish 7", "set 7", "delete 7"}), s_FenceCalls);
    // Present leaves the framebuffer bound that was bound.
    GLint bound = 0;
    gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(static_cast<GLint>(gDefaultFBOGL), bound);

    // The dispatch table and the capabilities are shared by the whole suite, so both the overrides
    // and the flag are undone for the tests that follow.
    for (GLEntryIndex entry : {kGLEntry_GenFencesAPPLE, kGLEntry_SetFenceAPPLE, kGLEntry_FinishFenceAPPLE, kGLEntry_DeleteFencesAPPLE})
        OverrideGLEntryForTesting(entry, nullptr);
    gGraphicsCaps.hasAppleFence = savedFence;
}

// Runs the probe against the live context and compares the printed lines with the fields it
// filled. InitGL rewrites the global record, so a copy is kept and put back at the end.
TEST(GraphicsCapsGL, ProbePrintsTheSummaryAndFillsTheRecord)
{
    ASSERT_NE(nullptr, Master());
    const GraphicsCaps saved = gGraphicsCaps;
    LogCapture console(LogCapture::kConsole);
    gGraphicsCaps.InitGL();
    const std::vector<std::string> lines = console.Lines();
    // Fatal on purpose: the checks below index up to lines[6], which needs at least seven lines.
    ASSERT_GE(lines.size(), 7u);
    const std::string version = reinterpret_cast<const char*>(gGL.GetString(GL_VERSION));
    EXPECT_EQ("OpenGL:\n", lines[0]);
    EXPECT_EQ("    Version:  " + gGraphicsCaps.fixedVersionString + "\n", lines[1]);
    // A find result of 0 means the text starts with this prefix; the driver's own version string
    // must then appear in brackets somewhere after it.
    EXPECT_EQ(0u, gGraphicsCaps.fixedVersionString.find("OpenGL "));
    EXPECT_NE(std::string::npos, gGraphicsCaps.fixedVersionString.find("[" + version + "]"));
    EXPECT_EQ("    Renderer: " + gGraphicsCaps.rendererString + "\n", lines[2]);
    EXPECT_EQ("    Vendor:   " + gGraphicsCaps.vendorString + "\n", lines[3]);
    // Expects ORVIK_VIDEO_MEMORY_MB to be unset; the next test shows that the variable changes
    // this figure.
    EXPECT_EQ("    VRAM:     64 MB\n", lines[4]);
    EXPECT_EQ(0u, lines[5].find("    Extensions: GL_"));
    EXPECT_EQ("GL: Detected 64 MB VRAM\n", lines[6]);

    // Versions are held as major * 10 + minor, so 20 stands for 2.0.
    EXPECT_GE(gGraphicsCaps.glVersion, 20);
    EXPECT_EQ(30, gGraphicsCaps.shaderCapsLevel);
    EXPECT_TRUE(gGraphicsCaps.hasRenderToTexture);
    EXPECT_TRUE(gGraphicsCaps.hasFramebufferBlit);
    EXPECT_TRUE(gGraphicsCaps.hasSeparateAlphaBlend);
    EXPECT_FALSE(gGraphicsCaps.hasAppleFence);
    EXPECT_TRUE(gGraphicsCaps.needsDummyColorForDepthTargets);
    EXPECT_GE(gGraphicsCaps.maxTexUnits, 1);
    EXPECT_LE(gGraphicsCaps.maxTexUnits, 32);
    EXPECT_LE(gGraphicsCaps.maxVertexAttribs, 16);
    EXPECT_EQ(gGraphicsCaps.maxTextureSize, gGraphicsCaps.maxRenderTextureSize);
    EXPECT_TRUE(gGraphicsCaps.supportsTextureFormat[6]);
    EXPECT_FALSE(gGraphicsCaps.supportsTextureFormat[22]);
    EXPECT_FALSE(gGraphicsCaps.supportsRenderTextureFormat[10]);
    EXPECT_TRUE(QueryExtensionGL("GL_EXT_framebuffer_object"));
    // The start of a supported extension's name must not count as a match, so the query has to
    // compare whole names.
    EXPECT_FALSE(QueryExtensionGL("GL_EXT_framebuffer"));
    gGraphicsCaps = saved;
}

// 512 is taken as given, while 16 is raised to 32 and reported. Each case has its own scope, so
// its variable and console capture are gone before the next InitGL.
TEST(GraphicsCapsGL, VideoMemoryComesFromTheSettingAndIsRaisedWhenTiny)
{
    ASSERT_NE(nullptr, Master());
    const GraphicsCaps saved = gGraphicsCaps;
    {
        ScopedEnv memory("ORVIK_VIDEO_MEMORY_MB", "512");
        LogCapture console(LogCapture::kConsole);
        gGraphicsCaps.InitGL();
        EXPECT_EQ(512.0f, gGraphicsCaps.videoMemoryMB);
        EXPECT_EQ(1, console.Count("    VRAM:     512 MB\n"));
    }
    {
        ScopedEnv memory("ORVIK_VIDEO_MEMORY_MB", "16");
        LogCapture console(LogCapture::kConsole);
        gGraphicsCaps.InitGL();
        EXPECT_EQ(32.0f, gGraphicsCaps.videoMemoryMB);
        EXPECT_EQ(1, console.Count("GL: VRAM amount suspiciously low (less than 32MB for fragment program card)\n"));
    }
    gGraphicsCaps = saved;
}

// The combined version is major * 10 + minor: "4.5 (Compatibility..." gives 45, and the third
// number in "3.3.0" is ignored. A minor that is absent or not a digit counts as 0, so "1a" gives
// 10 and "2.x" gives 20. Empty text gives 0 throughout.
TEST(GraphicsCapsGL, VersionTextsParse)
{
    struct Case
    {
        const char* text;
        int version, major, minor;
    } cases[] = {{"2.1 Mesa 9.0", 21, 2, 1},
                 {"3.3.0 NVIDIA", 33, 3, 3},
                 {"1a", 10, 1, 0},
                 {"4.5 (Compatibility Profile) Mesa 22.3.6", 45, 4, 5},
                 {"", 0, 0, 0},
                 {"2.x", 20, 2, 0}};
    for (const Case& c : cases)
    {
        // Started at -1, a value no case expects, so the checks also prove that the parser writes
        // both outputs even for empty text.
        int major = -1, minor = -1;
        EXPECT_EQ(c.version, ParseGLVersion(c.text, major, minor)) << c.text;
        EXPECT_EQ(c.major, major) << c.text;
        EXPECT_EQ(c.minor, minor) << c.text;
    }
}

// Fills in local records by hand instead of probing, so each workaround can be triggered by
// strings the real driver would not report, and the global capabilities stay untouched.
TEST(GraphicsCapsGL, WorkaroundsByRendererAndVendor)
{
    GraphicsCaps caps;
    caps.rendererString = "NVIDIA GeForce GT 650M OpenGL Engine";
    caps.maxTextureSize = caps.maxRenderTextureSize = 16384;
    caps.videoMemoryMB = 1024.0f;
    caps.DetectDriverBugsGL();
    // Just the plain texture limit drops from 16384 to 4096; the render texture limit set to the
    // same value must survive.
    EXPECT_EQ(4096, caps.maxTextureSize);
    EXPECT_EQ(16384, caps.maxRenderTextureSize);

    // A fresh record keeps the renderer string and limits of the previous case from influencing
    // this one.
    caps = GraphicsCaps();
    caps.vendorString = "ATI Technologies Inc.";
    // Set directly, because InitGL is not run on this record. Together with packed depth stencil
    // support it should raise both flags checked below.
    caps.isATI = true;
    caps.hasPackedDepthStencil = true;
    caps.videoMemoryMB = 256.0f;
    {
        LogCapture console(LogCapture::kConsole);
        caps.DetectDriverBugsGL();
        EXPECT_EQ(1, console.Count("GL: buggy packed depth stencil; Deferred rendering will use slower rendering path\n"));
    }
    EXPECT_TRUE(caps.buggyPackedDepthStencil);
    EXPECT_TRUE(caps.buggyDeferredGBuffer);

    // An old SiS driver's version is not believed.
    caps = GraphicsCaps();
    caps.vendorString = "SiS";
    caps.rendererString = "SiS 630/730";
    int version = 21, major = 2, minor = 1;
    caps.AdjustBuggyVersionGL(version, major, minor);
    // The combined number and its two parts must change together, from 21 with 2 and 1 to 11 with
    // 1 and 1.
    EXPECT_EQ(11, version);
    EXPECT_EQ(1, major);
    EXPECT_EQ(1, minor);
}

// Uses inputs that trigger workarounds in the tests above, the vendor whose version is lowered to
// 11 and a tiny amount of video memory, and expects 21 and 8 MB to come through unchanged.
TEST(GraphicsCapsGL, TheEnvironmentSwitchesEveryWorkaroundOff)
{
    ScopedEnv off("ORVIK_DISABLE_GRAPHICS_DRIVER_WORKAROUNDS", "YES");
    GraphicsCaps caps;
    caps.vendorString = "SiS";
    caps.rendererString = "NVIDIA GeForce GT 650M OpenGL Engine Compatible VGA";
    caps.maxTextureSize = 16384;
    caps.videoMemoryMB = 8.0f;
    LogCapture console(LogCapture::kConsole);
    int version = 21, major = 2, minor = 1;
    caps.AdjustBuggyVersionGL(version, major, minor);
    caps.DetectDriverBugsGL();
    EXPECT_EQ(21, version);
    EXPECT_EQ(8.0f, caps.videoMemoryMB);
    EXPECT_FALSE(caps.needsDummyColorForDepthTargets);
    // Each of the two calls reads the switch and reports it for itself, so the message appears
    // twice and nothing else is printed.
    EXPECT_EQ((std::vector<std::string>{"GL: disabling graphics workarounds\n", "GL: disabling graphics workarounds\n"}), console.Lines());
}
} // namespace
