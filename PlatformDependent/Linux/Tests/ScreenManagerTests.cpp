// The screen manager base: pending requests, closest resolutions, cursor
// wishes, orientations, the blit texture, and the platform's batch mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlatformDependent/Linux/ScreenManagerLinux.h"
#include "PlatformDependent/Linux/Tests/PlatformTestClasses.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Testing/EngineClasses.h"
#include "Testing/SettingsTestSupport.h"

namespace
{
// GoogleTest runs SetUp() of a global environment before the first test, so the classes are
// registered by the time a test makes an object. The framework takes ownership of the environment
// and deletes it.
class ScreenManagerEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { RegisterEngineClassesOnce(RegisterPlatformTestClasses); }
};
::testing::Environment* const s_ScreenManagerEnvironment = ::testing::AddGlobalTestEnvironment(new ScreenManagerEnvironment);

// Records what the platform would be asked to do.
class RecordingScreenManager : public ScreenManagerOSX
{
public:
    // Writes the inherited fields directly, so a test starts from a known size without a recorded
    // switch.
    RecordingScreenManager(int width, int height, bool fullscreen)
    {
        m_Width = width;
        m_Height = height;
        m_IsFullscreen = fullscreen;
    }

    // Reports failure and leaves the size alone, so values filled in from the current mode stay
    // those given to the constructor.
    bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate) override
    {
        switches.push_back({width, height, fullscreen, refreshRate});
        return false;
    }
    // The rate of 75 is what the tests expect wherever a request names no refresh rate.
    Resolution GetCurrentResolution() const override { return Resolution{m_Width, m_Height, 75}; }
    void SetShowCursor(bool show) override
    {
        // The base still receives the wish, since it is the one that repeats it later. Calls the
        // base makes through the virtual method land in this record too.
        showCalls.push_back(show);
        ScreenManagerOSX::SetShowCursor(show);
    }

    struct Switch
    {
        int width, height;
        bool fullscreen;
        int refreshRate;
        // Compares all four members, which lets EXPECT_EQ check a whole switch at once.
        bool operator==(const Switch&) const = default;
    };
    std::vector<Switch> switches;
    std::vector<bool> showCalls;
};

// Each case starts at 800 x 600 windowed with 75 Hz. A request for full screen alone takes size
// and rate from there and gives 800, 600, true, 75; a request for 640 x 480 with rate -1 keeps its
// size and gets 75.
TEST(ScreenManager, RequestedResolutionFillsMissingValuesFromTheCurrentMode)
{
    typedef RecordingScreenManager::Switch Switch;
    struct Case
    {
        const char* name;
        void (*request)(ScreenManager&);
        Switch expected;
    } cases[] = {
        {"full screen only", [](ScreenManager& s) { s.RequestSetFullscreen(true); }, {800, 600, true, 75}},
        {"windowed only", [](ScreenManager& s) { s.RequestSetFullscreen(false); }, {800, 600, false, 75}},
        {"everything", [](ScreenManager& s) { s.RequestResolution(1024, 768, true, 60); }, {1024, 768, true, 60}},
        {"size, refresh any", [](ScreenManager& s) { s.RequestResolution(640, 480, false, -1); }, {640, 480, false, 75}},
    };
    for (const Case& c : cases)
    {
        RecordingScreenManager screen(800, 600, false);
        EXPECT_FALSE(screen.SetRequestedResolution()) << c.name;
        c.request(screen);
        // True says that a request was pending and has been handed on, not that the switch worked:
        // the recorder returns false for every switch.
        EXPECT_TRUE(screen.SetRequestedResolution()) << c.name;
        ASSERT_EQ(1u, screen.switches.size()) << c.name;
        EXPECT_EQ(c.expected, screen.switches[0]) << c.name;
        // The request is cleared even though the switch failed.
        EXPECT_FALSE(screen.SetRequestedResolution()) << c.name;
        EXPECT_FALSE(screen.HasFullscreenRequested()) << c.name;
    }
}

TEST(ScreenManager, FullScreenImmediateSwitchesOnlyOnChange)
{
    RecordingScreenManager screen(800, 600, false);
    // The screen is windowed already, so asking for windowed again must not reach the platform.
    screen.SetIsFullScreenImmediate(false);
    EXPECT_TRUE(screen.switches.empty());
    screen.SetIsFullScreenImmediate(true);
    ASSERT_EQ(1u, screen.switches.size());
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((RecordingScreenManager::Switch{800, 600, true, 75}), screen.switches[0]);
}

// The result is an index into the list, or -1 when the list is empty. For 1024 x 768 the widths
// 1000 and 1048 are both 24 away, and the earlier entry wins. In the last case the width
// difference is 4294967294, which 32-bit arithmetic would turn into -2 and so make the farthest
// mode look closest.
TEST(ScreenManager, FindClosestResolution)
{
    typedef ScreenManager::Resolutions List;
    struct Case
    {
        List list;
        int width, height, expected;
    } cases[] = {
        {{{800, 600, 60}, {1024, 768, 60}, {1280, 720, 60}}, 1024, 768, 1},
        {{{1000, 768, 60}, {1048, 768, 60}}, 1024, 768, 0},
        {{{800, 600, 0}, {1024, 768, 0}, {1280, 1024, 0}}, 1100, 800, 1},
        {{}, 640, 480, -1},
        // Distances beyond 32 bits do not wrap.
        {{{2147483647, 2147483647, 0}, {0, 0, 0}}, -2147483647, -2147483647, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ScreenManager::FindClosestResolution(c.list, c.width, c.height)) << c.width << "x" << c.height;
}

// Modes of one size give one entry: the preferred refresh rate when a mode
// has it, otherwise the highest; the order of the modes does not matter.
TEST(ScreenManagerOSX, ResolutionListKeepsOneEntryPerSize)
{
    struct Case
    {
        std::vector<int> rates; // of 1024 x 768 modes, in the order listed
        int preferred;
        int expected;
    } cases[] = {
        {{60, 75}, 0, 75}, {{75, 60}, 0, 75}, {{60, 75}, 60, 60}, {{75, 60}, 60, 60}, {{75, 85}, 60, 75},
    };
    for (const Case& c : cases)
    {
        ScreenManager::Resolutions list;
        // The rate is passed beside the resolution and replaces the 0 inside it, so this entry
        // ends up with 60. Having another size in front also shows that replacing the 1024 x 768
        // entry leaves its neighbour and the order alone.
        AddResolutionOrReplace({800, 600, 0}, 60, list, c.preferred);
        for (int rate : c.rates)
            AddResolutionOrReplace({1024, 768, 0}, rate, list, c.preferred);
        // Two modes of equal size must not add up to two entries. With 60 preferred, 60 stays when
        // 75 follows it, and replaces 75 when it comes second.
        ASSERT_EQ(2u, list.size());
        EXPECT_EQ(1024, list[1].width);
        EXPECT_EQ(c.expected, list[1].refreshRate) << c.rates[0] << " then " << c.rates[1] << ", preferred " << c.preferred;
        EXPECT_EQ(60, list[0].refreshRate);
    }
}

TEST(ScreenManager, DisallowingCursorLockReleasesTheLock)
{
    RecordingScreenManager screen(800, 600, false);
    screen.SetLockCursor(kCursorLocked);
    EXPECT_EQ(kCursorLocked, screen.GetLockCursor());
    screen.SetAllowCursorLock(false);
    EXPECT_EQ(kCursorLockNone, screen.GetLockCursor());
    // While disallowed no lock is stored.
    screen.SetLockCursor(kCursorLocked);
    EXPECT_EQ(kCursorLockNone, screen.GetLockCursor());
    screen.SetAllowCursorLock(true);
    // A different lock mode than before, so the value read back cannot be a leftover of the
    // earlier one.
    screen.SetLockCursor(kCursorConfined);
    EXPECT_EQ(kCursorConfined, screen.GetLockCursor());
}

TEST(ScreenManager, CursorWishesAreReapplied)
{
    RecordingScreenManager screen(800, 600, false);
    screen.SetShowCursor(false);
    // Drops the direct call above, so the record holds just the calls the manager makes by itself.
    screen.showCalls.clear();

    screen.SetCursorInsideWindow(true);
    EXPECT_TRUE(screen.GetCursorInsideWindow());
    // Entering the window repeats the stored wish, here hidden, as a single call.
    EXPECT_EQ(std::vector<bool>{false}, screen.showCalls);

    screen.SetAllowCursorHide(true);
    EXPECT_EQ(std::vector<bool>{false}, screen.showCalls);
    // Withdrawing the permission shows the cursor at once, although the stored wish was to hide
    // it; granting it above added no call.
    screen.SetAllowCursorHide(false);
    EXPECT_EQ((std::vector<bool>{false, true}), screen.showCalls);
    EXPECT_FALSE(screen.GetAllowCursorHide());
}

// 99.5 becomes 100, where cutting off the fraction would give 99, and 10.25 becomes 10. The editor
// size has no display mode behind it, so the refresh rate is 0.
TEST(ScreenManager, EditorSizeRoundsToNearestPixel)
{
    ScreenManager screen;
    screen.SetupScreenManagerEditor(99.5f, 10.25f);
    EXPECT_EQ(100, screen.GetWidth());
    EXPECT_EQ(10, screen.GetHeight());
    EXPECT_EQ(100, screen.GetCurrentResolution().width);
    EXPECT_EQ(0, screen.GetCurrentResolution().refreshRate);
}

TEST(ScreenManager, OrientationsFromPlayerSettings)
{
    // Indexed by the setting's number. Landscape right comes before landscape left, so the order
    // matters.
    const ScreenOrientation expected[] = {kPortrait, kPortraitUpsideDown, kLandscapeRight, kLandscapeLeft};
    for (int setting = 0; setting < 4; ++setting)
    {
        ScreenManager screen;
        screen.SetConcreteOrientationFromPlayerSettings(setting);
        EXPECT_EQ(expected[setting], screen.GetScreenOrientation()) << setting;
        // The request is stored apart from the current orientation, and each is read back through
        // its own getter.
        screen.RequestConcreteOrientationFromPlayerSettings(setting);
        EXPECT_EQ(expected[setting], screen.GetRequestedOrientation()) << setting;
    }

    ScreenManager screen;
    screen.SetScreenOrientation(kLandscapeLeft);
    // Neither 5 nor -1 stands for an orientation. Both calls are ignored: the current orientation
    // stays landscape left and the requested one stays unknown.
    screen.SetConcreteOrientationFromPlayerSettings(5);
    screen.RequestConcreteOrientationFromPlayerSettings(-1);
    EXPECT_EQ(kLandscapeLeft, screen.GetScreenOrientation());
    EXPECT_EQ(kScreenOrientationUnknown, screen.GetRequestedOrientation());

    screen.SetIsOrientationEnabled(kAutorotateToLandscapeRight, true);
    screen.SetIsOrientationEnabled(kAutorotateToPortrait, true);
    screen.SetIsOrientationEnabled(kAutorotateToPortrait, false);
    // The enabled orientations are bit flags; switching portrait off again clears its bit and
    // leaves the other one set.
    EXPECT_EQ(kAutorotateToLandscapeRight, screen.GetEnabledOrientations());
}

TEST(ScreenManager, EnabledOrientationsAreThePlayerSettingsAutoRotations)
{
    ScreenManager screen;
    screen.EnableOrientationsFromPlayerSettings();
    EXPECT_EQ(0, screen.GetEnabledOrientations()); // nothing without settings
    ScopedPlayerSettings player;
    // Two of the four rotations are switched off. The expected mask holds the other two, so the
    // test relies on their being on by default.
    player->allowedAutorotateToPortrait = false;
    player->allowedAutorotateToLandscapeLeft = false;
    screen.EnableOrientationsFromPlayerSettings();
    EXPECT_EQ(kAutorotateToPortraitUpsideDown | kAutorotateToLandscapeRight, screen.GetEnabledOrientations());
}

TEST(ScreenManager, BlitTextureIsMadeOnceAndSizedToTheScreen)
{
    ScreenManager screen;
    screen.SetupScreenManagerEditor(320.0f, 200.0f);
    EXPECT_FALSE(screen.HasBlitTexture());
    // No blit-copy shader among the built-in resources yet: no material.
    EXPECT_EQ(nullptr, screen.SetBlitMaterial());
    // Asking for the material creates the texture, even though the material itself came back null.
    ASSERT_TRUE(screen.HasBlitTexture());
    LowerResBlitTexture* texture = screen.GetBlitTexture();
    // A second request returns the same object instead of making another.
    EXPECT_EQ(texture, screen.GetBlitTexture());
    EXPECT_NE(0, texture->GetInstanceID());
    EXPECT_EQ(61, texture->GetHideFlags());
    EXPECT_EQ(320, texture->GetDataWidth());
    EXPECT_EQ(200, texture->GetDataHeight());
    // The texel size is the reciprocal of the data size, so 320 pixels give 0.003125.
    EXPECT_FLOAT_EQ(1.0f / 320.0f, texture->GetTexelSizeX());
    EXPECT_FLOAT_EQ(1.0f / 200.0f, texture->GetTexelSizeY());
    EXPECT_EQ(2, texture->GetDimension());
    EXPECT_FALSE(texture->HasMipMap());
    // At shutdown the object teardown deletes it, not the screen manager.
    delete_object_internal(texture);
}

// Lives outside the test because the callback is a lambda without captures and can reach only
// variables with static storage.
int s_DidSwitchCalls = 0;

// Runs the whole life of the global screen manager: create it, start the graphics device, switch
// to batch mode, then take down the device and the manager in reverse order. The new size has to
// show up in the manager, the render manager's window rectangle and the device's frame statistics
// alike.
TEST(ScreenManagerOSX, BatchModeIsA640By480BufferWithoutWindow)
{
    // Starts without a global manager; the tests above use local ones.
    ASSERT_EQ(nullptr, GetScreenManagerPtr());
    InitScreenManager();
    ASSERT_NE(nullptr, GetScreenManagerPtr());
    ASSERT_NE(nullptr, dynamic_cast<ScreenManagerOSXStandalone*>(GetScreenManagerPtr()));
    ASSERT_TRUE(InitializeGfxDevice());

    ScreenManagerOSX& screen = static_cast<ScreenManagerOSX&>(GetScreenManager());
    screen.RegisterDidSwitchResolutions([] { ++s_DidSwitchCalls; });
    EXPECT_TRUE(screen.SwitchToBatchmode());

    EXPECT_EQ(640, screen.GetWidth());
    EXPECT_EQ(480, screen.GetHeight());
    EXPECT_FALSE(screen.IsFullScreen());
    const Rectf& window = GetRenderManager().GetWindowRect();
    EXPECT_EQ(Rectf(0.0f, 0.0f, 640.0f, 480.0f), window);
    const GfxDeviceStats& stats = GetGfxDevice().GetFrameStats();
    EXPECT_EQ(640, stats.GetScreenWidth());
    EXPECT_EQ(480, stats.GetScreenHeight());
    EXPECT_EQ(4, stats.GetScreenColorBytes());
    EXPECT_EQ(4, stats.GetScreenDepthBytes());
    EXPECT_EQ(4, stats.GetScreenThirdBytes());
    EXPECT_EQ(0, stats.GetScreenSamples());
    // One switch notifies the registered callback exactly once.
    EXPECT_EQ(1, s_DidSwitchCalls);

    // Without a windowing layer other switches report failure.
    EXPECT_FALSE(screen.SetResolutionImmediate(800, 600, false, 0));
    EXPECT_TRUE(screen.GetResolutions(0, false).empty());

    DestroyGfxDevice();
    ReleaseScreenManager();
    EXPECT_EQ(nullptr, GetScreenManagerPtr());
}
} // namespace
