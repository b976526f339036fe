// The display list, secondary outputs of the OpenGL device and contexts made
// after the master, against Mesa through EGL.
#include <gtest/gtest.h>

#include <vector>

#include "Testing/GLTestSupport.h"
#include "PlatformDependent/Linux/GfxDeviceGL/ContextGL.h"
#include "PlatformDependent/Linux/GfxDeviceGL/DisplayManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Math/Color.h"
#include "Testing/LogCapture.h"
#include "Testing/SettingsTestSupport.h"

namespace
{
// Feeds the display list made-up screens or the platform's own, then follows one secondary output
// from activation through drawing to read-back, and makes extra contexts beside the master. The
// display list, the shared device, the graphics caps and the current context are process-wide, so
// what one test leaves behind is what the next one finds. That is why contexts are switched back
// to the master before they are released, and why the tests that change the list or the caps
// through a two-screen setup or a lower interval put them back at the end.
GfxDeviceGL& DisplayDeviceGL()
{
    return UseSharedTestGLDevice();
}

// Screen i differs from its neighbours in id, place and size, so a shifted or mixed-up record
// shows: screen 1 has id 101, x 640 and 33 x 17 pixels. Screen 0 is the main one.
std::vector<DisplayScreenInfo> Screens(int count)
{
    std::vector<DisplayScreenInfo> screens;
    for (int i = 0; i < count; ++i)
        screens.push_back(DisplayScreenInfo{static_cast<uint32_t>(100 + i), 640 * i, 10, 32 + i, 16 + i, i == 0});
    return screens;
}

TEST(DisplayManager, ListHoldsAtMostEightScreens)
{
    // The counts lie on both sides of the limit: 8 screens are listed in full, while 9 and 12 are
    // cut to 8.
    const struct
    {
        int screens;
        int listed;
    } cases[] = {{0, 0}, {1, 1}, {3, 3}, {8, 8}, {9, 8}, {12, 8}};
    for (const auto& c : cases)
    {
        const std::vector<DisplayScreenInfo> screens = Screens(c.screens);
        // Each call replaces the list of the round before; appending would give 4 instead of 3 in
        // the third round.
        InitializeDisplayDevices(screens.data(), c.screens);
        EXPECT_EQ(c.listed, _OrvikDisplayManager_DisplayCount()) << c.screens;
        // Index c.listed is one past the end. With 9 screens given it is 8, so the ninth must be
        // refused even though the caller supplied it.
        EXPECT_EQ(nullptr, _OrvikDisplayManager_GetDisplayDeviceAt(c.listed)) << c.screens;
        EXPECT_FALSE(_OrvikDisplayManager_DisplayAvailable(c.listed)) << c.screens;
        EXPECT_FALSE(_OrvikDisplayManager_DisplayActive(c.listed)) << c.screens;
        for (int i = 0; i < c.listed; ++i)
        {
            const DisplayDevice* record = _OrvikDisplayManager_GetDisplayDeviceAt(i);
            ASSERT_NE(nullptr, record);
            EXPECT_EQ(100u + i, record->displayId);
            EXPECT_EQ(i, record->index);
            EXPECT_EQ(640 * i, record->x);
            EXPECT_EQ(32 + i, record->systemWidth);
            // The rendering size starts out equal to the system size.
            EXPECT_EQ(32 + i, record->renderingWidth);
            EXPECT_EQ(16 + i, record->renderingHeight);
            EXPECT_TRUE(record->available);
            EXPECT_EQ(i == 0, record->active);
            EXPECT_EQ(i == 0, record->mainScreen);
        }
    }
    EXPECT_EQ(nullptr, _OrvikDisplayManager_GetDisplayDeviceAt(-1));
}

TEST(DisplayManager, TheHeadlessPlatformListsOneVirtualScreen)
{
    // Asks the platform again, which drops whatever screens an earlier test put in the list.
    _OrvikDisplayManager_Initialize();
    ASSERT_EQ(1, _OrvikDisplayManager_DisplayCount());
    const DisplayDevice* screen = _OrvikDisplayManager_GetDisplayDeviceAt(0);
    EXPECT_TRUE(screen->mainScreen);
    EXPECT_TRUE(screen->active);
    EXPECT_EQ(GetDefaultFramebufferWidthGL(), screen->systemWidth);
    EXPECT_EQ(GetDefaultFramebufferHeightGL(), screen->systemHeight);
    // The 7s show that the call really writes both coordinates, since zero is also the expected
    // answer.
    int x = 7, y = 7;
    EXPECT_EQ(0, _OrvikDisplayManager_RelativeMouseAt(100, 100, &x, &y));
    EXPECT_EQ(0, x);
    EXPECT_EQ(0, y);
    EXPECT_FALSE(_OrvikDisplayManager_SetDisplayParam(0, 1, 1));
}

TEST(DisplayManager, SecondaryOutputDrawsIntoItsOwnFramebuffer)
{
    GfxDeviceGL& device = DisplayDeviceGL();
    const std::vector<DisplayScreenInfo> screens = Screens(2);
    InitializeDisplayDevices(screens.data(), 2);

    // The main screen counts as activated already, so this succeeds without making an output for
    // it. Index 2 is past the two listed screens and fails without activating screen 1.
    EXPECT_TRUE(_OrvikDisplayManager_ActivateDisplay(0));
    EXPECT_FALSE(device.IsDisplayActiveGL(0)) << "the main screen has no secondary output";
    EXPECT_FALSE(_OrvikDisplayManager_ActivateDisplay(2));
    EXPECT_FALSE(_OrvikDisplayManager_DisplayActive(1));
    ASSERT_TRUE(_OrvikDisplayManager_ActivateDisplay(1));
    EXPECT_TRUE(_OrvikDisplayManager_DisplayActive(1));
    EXPECT_EQ(GetMainGraphicsContext()->context, GetCurrentPlatformContextGL());

    // Blue goes to the main screen and red to the secondary one afterwards. If both shared a
    // framebuffer, the red would replace the blue that is read back further down.
    device.SetDisplayTarget(0);
    device.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    device.SetDisplayTarget(1);
    EXPECT_NE(GetMainGraphicsContext()->context, GetCurrentPlatformContextGL());
    // Switching the target also switches the viewport: screen 1 is 32 + 1 = 33 pixels wide.
    EXPECT_EQ(33, device.GetViewport().width);
    device.Clear(kGfxClearAll, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    uint8_t secondary[4] = {};
    // Pixel (32, 16) is the far corner of a 33 x 17 output and would lie outside one made with the
    // 32 x 16 of screen 0.
    glReadPixels(32, 16, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, secondary);
    EXPECT_EQ(255, secondary[0]);
    EXPECT_EQ(0, secondary[2]);

    device.SetDisplayTarget(0);
    EXPECT_EQ(GetMainGraphicsContext()->context, GetCurrentPlatformContextGL());
    uint8_t main[4] = {};
    device.CaptureScreenshot(0, 0, 1, 1, main);
    EXPECT_EQ(0, main[0]);
    EXPECT_EQ(255, main[2]);
    device.PresentFrame();
    EXPECT_EQ(GetMainGraphicsContext()->context, GetCurrentPlatformContextGL());
    // Puts the platform's own list back in place of the two made-up screens.
    _OrvikDisplayManager_Initialize();
}

TEST(ContextGL, NewContextsShareObjectsAndHaveAFramebuffer)
{
    DisplayDeviceGL();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // A generated name becomes a texture object when it is first bound; without this glIsTexture
    // would be false in any context.
    glBindTexture(GL_TEXTURE_2D, texture);
    void* master = GetCurrentPlatformContextGL();
    int samples = 0;
    GraphicsContextGL* context = MakeNewContext(20, 10, false, true, false, kDepthFormat16, &samples);
    ASSERT_NE(nullptr, context);
    EXPECT_EQ(0, samples);
    // Making a context leaves the caller's context current, so the switch to the new one is
    // explicit.
    EXPECT_EQ(master, GetCurrentPlatformContextGL());
    ASSERT_TRUE(SetCurrentPlatformContextGL(context->context));
    EXPECT_TRUE(glIsTexture(texture));
    // The status query looks at the framebuffer bound in the current context, so both the switch
    // and this bind have to come first.
    BindContextFramebufferGL(context);
    EXPECT_EQ(static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_EXT), glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT));
    // The master is made current again before the release, so the context being released is not in
    // use. The release leaves the struct itself to be deleted by the caller.
    SetCurrentPlatformContextGL(master);
    ReleaseNewContextGL(context);
    EXPECT_EQ(master, GetCurrentPlatformContextGL());
    ORVIK_DELETE(context, kMemGfxDevice);
    glDeleteTextures(1, &texture);

    LogCapture log;
    // A zero width gives null and exactly one logged error.
    EXPECT_EQ(nullptr, MakeNewContext(0, 10, false, true, false, kDepthFormat16, &samples));
    EXPECT_EQ(1u, log.Lines(LogType_Error).size());
}

// Anti-aliased contexts: the count asked for, or below 0 the quality
// level's, lowered to what fits the video memory; the framebuffer is
// multisampled and complete.
TEST(ContextGL, NewContextsAreMultisampledAsAskedOrAsTheQualityLevelSays)
{
    DisplayDeviceGL();
    ASSERT_TRUE(gGraphicsCaps.hasMultiSample);
    ScopedQualityLevel quality;
    // No row asks for 2, so a result of 2 can come from nowhere but the quality level.
    quality.Level().antiAliasing = 2;
    struct Case
    {
        // The count asked for goes in and the expected one comes back through the same pointer.
        // One sample is no anti-aliasing and becomes 0; 2048 x 2048 with 8 samples needs 128 MiB
        // for four-byte colour alone and falls to 0.
        int width, height, asked, expected;
    } cases[] = {{32, 16, 4, 4}, {32, 16, -1, 2}, {32, 16, 1, 0}, {2048, 2048, 8, 0}};
    void* master = GetCurrentPlatformContextGL();
    for (const Case& c : cases)
    {
        int samples = c.asked;
        GraphicsContextGL* context = MakeNewContext(c.width, c.height, false, true, false, kDepthFormat24, &samples);
        ASSERT_NE(nullptr, context) << c.asked;
        EXPECT_EQ(c.expected, samples) << c.asked;
        ASSERT_TRUE(SetCurrentPlatformContextGL(context->context));
        BindContextFramebufferGL(context);
        EXPECT_EQ(static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_EXT), glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT)) << c.asked;
        GLint stored = -1;
        glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, context->colorBuffer);
        glGetRenderbufferParameterivEXT(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_SAMPLES_EXT, &stored);
        // GL may allocate more samples than requested, so at least the expected count is accepted.
        // With 0 expected the right side must be false, which means the buffer stores no samples.
        EXPECT_EQ(c.expected > 0, stored >= c.expected && stored > 0) << c.asked;
        SetCurrentPlatformContextGL(master);
        ReleaseNewContextGL(context);
        ORVIK_DELETE(context, kMemGfxDevice);
    }
}

TEST(ContextGL, SwapIntervalIsCappedByTheDevice)
{
    DisplayDeviceGL();
    GraphicsContextGL context;
    const int saved = gGraphicsCaps.maxVSyncInterval;
    // With a limit of 1, an interval of 2 becomes 1, and 0 stays 0 because the cap is no lower
    // bound. The caps are global, hence the saved value.
    gGraphicsCaps.maxVSyncInterval = 1;
    SetSyncToVBL(&context, 2);
    EXPECT_EQ(1, context.swapInterval);
    SetSyncToVBL(&context, 0);
    EXPECT_EQ(0, context.swapInterval);
    gGraphicsCaps.maxVSyncInterval = saved;
}
} // namespace
