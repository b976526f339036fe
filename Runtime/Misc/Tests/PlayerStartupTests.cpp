// Start-up pieces that need no running engine: the first window resolution
// from the preferences and the player settings, and the built-in resource
// path remaps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Settings/PlayerPrefs.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Testing/LogCapture.h"

// The instance GetScreenManager hands out.
extern ScreenManager* gScreenManager;

namespace
{
// A 1920 x 1080 desktop that records the switch it is asked for.
class ResolutionRecordingScreenManager : public ScreenManager
{
public:
    // Shows up in the results only when the desktop's own size is chosen, as "1920x1080".
    Resolution GetCurrentResolution() const override
    {
        Resolution desktop;
        desktop.width = 1920;
        desktop.height = 1080;
        desktop.refreshRate = 60;
        return desktop;
    }
    // Logs a request as, for example, "1280x720 full @0". It is logged even when result is false,
    // so a failed switch can be checked as well.
    bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate) override
    {
        switches.push_back(std::to_string(width) + "x" + std::to_string(height) + (fullscreen ? " full" : " window") + " @" +
                           std::to_string(refreshRate));
        return result;
    }
    void SetShowCursor(bool show) override { shown = show; }

    std::vector<std::string> switches;
    bool result = true;
    bool shown = false;
};

TEST(PlayerStartup, StandaloneResolutionComesFromPreferencesThenPlayerSettings)
{
    ResolutionRecordingScreenManager screen;
    // These globals outlive the test while screen and settings are locals, so all of them are put
    // back before the end.
    ScreenManager* previousScreen = gScreenManager;
    gScreenManager = &screen;
    Object* previousSettings = GetManagerPtrFromContext(ManagerContext::kPlayerSettings);
    Object* previousQuality = GetManagerPtrFromContext(ManagerContext::kQualitySettings);
    SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
    PlayerSettings settings;
    settings.defaultScreenWidth = 1024;
    settings.defaultScreenHeight = 768;
    settings.defaultIsFullScreen = false;
    // Set although the default is windowed: the first switch still asks for 1024x768, so native
    // resolution has no effect on a window.
    settings.defaultIsNativeResolution = true;
    SetPlayerSettingsPtr(&settings);

    // Nothing stored: the player settings' windowed default.
    ASSERT_FALSE(PlayerPrefs::HasKey("Screenmanager Resolution Width"));
    // A stored size would take precedence over the defaults that the first switch is meant to
    // show.
    ASSERT_FALSE(PlayerPrefs::HasKey("Screenmanager Resolution Height"));
    EXPECT_TRUE(SwitchToStandaloneDefaultSettings());
    EXPECT_TRUE(screen.shown);

    // Full screen with only the width stored: the desktop's resolution.
    PlayerPrefs::SetInt("Screenmanager Is Fullscreen mode", 1);
    // A width without a height is not used, so this call asks for 1920x1080 and not for anything
    // 1280 wide.
    PlayerPrefs::SetInt("Screenmanager Resolution Width", 1280);
    EXPECT_TRUE(SwitchToStandaloneDefaultSettings());

    // Both sizes stored: the stored size.
    PlayerPrefs::SetInt("Screenmanager Resolution Height", 720);
    EXPECT_TRUE(SwitchToStandaloneDefaultSettings());

    // The stored mode may be windowed; a switch that fails is reported.
    PlayerPrefs::SetInt("Screenmanager Is Fullscreen mode", 0);
    // The fourth request is still made and logged as "1280x720 window @0"; only the returned value
    // changes.
    screen.result = false;
    EXPECT_FALSE(SwitchToStandaloneDefaultSettings());

    // One entry for each of the four calls, in order. The refresh rate passed is 0 throughout, not
    // the desktop's 60.
    EXPECT_EQ((std::vector<std::string>{"1024x768 window @0", "1920x1080 full @0", "1280x720 full @0", "1280x720 window @0"}),
              screen.switches);

    SetPlayerSettingsPtr(nullptr);
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, previousSettings);
    SetManagerPtrInContext(ManagerContext::kQualitySettings, previousQuality);
    gScreenManager = previousScreen;
}

// Stored sizes that are no window size fall back to the settings' default,
// with a warning naming the preference.
TEST(PlayerStartup, UnusableStoredSizesFallBackToTheDefault)
{
    ResolutionRecordingScreenManager screen;
    ScreenManager* previousScreen = gScreenManager;
    gScreenManager = &screen;
    Object* previousSettings = GetManagerPtrFromContext(ManagerContext::kPlayerSettings);
    Object* previousQuality = GetManagerPtrFromContext(ManagerContext::kQualitySettings);
    SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
    PlayerSettings settings;
    settings.defaultScreenWidth = 1024;
    settings.defaultScreenHeight = 768;
    settings.defaultIsFullScreen = false;
    SetPlayerSettingsPtr(&settings);

    struct Case
    {
        const char* width; // stored as an integer unless it is "text"
        const char* height;
        const char* expected;
    };
    // Width and height fall back separately: 800 with 100000 gives 800x768, keeping the usable
    // half, while -5 with -1 gives the full default of 1024x768.
    const Case cases[] = {
        {"0", "600", "1024x600 window @0"},    {"-5", "-1", "1024x768 window @0"},          {"800", "100000", "800x768 window @0"},
        {"text", "600", "1024x600 window @0"}, {"2147483647", "480", "1024x480 window @0"},
    };
    for (const Case& c : cases)
    {
        const auto store = [](const char* key, const char* value)
        {
            // The text reads as a usable width, yet the expected result is 1024: a value stored as
            // a string does not count as a size.
            if (std::string(value) == "text")
                PlayerPrefs::SetString(key, "1280");
            else
                PlayerPrefs::SetInt(key, std::atoi(value));
        };
        store("Screenmanager Resolution Width", c.width);
        store("Screenmanager Resolution Height", c.height);
        PlayerPrefs::SetInt("Screenmanager Is Fullscreen mode", 0);
        // The recorder is shared by all cases, so earlier requests are dropped before the next one
        // is counted.
        screen.switches.clear();
        // Created anew for each case, so a warning from one case cannot satisfy the check of the
        // next.
        LogCapture log(LogCapture::kMessages);
        EXPECT_TRUE(SwitchToStandaloneDefaultSettings());
        // An ASSERT because the next line reads the first entry, which has to exist.
        ASSERT_EQ(1u, screen.switches.size());
        EXPECT_EQ(c.expected, screen.switches[0]) << c.width << " " << c.height;
        EXPECT_FALSE(log.Lines().empty()) << c.width << " " << c.height;
    }
    // The keys go to the preference store and would otherwise stay there, where the test above
    // requires that no size is stored.
    PlayerPrefs::DeleteKey("Screenmanager Resolution Width");
    PlayerPrefs::DeleteKey("Screenmanager Resolution Height");
    PlayerPrefs::DeleteKey("Screenmanager Is Fullscreen mode");

    SetPlayerSettingsPtr(nullptr);
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, previousSettings);
    SetManagerPtrInContext(ManagerContext::kQualitySettings, previousQuality);
    gScreenManager = previousScreen;
}

TEST(PlayerStartup, BuiltinResourcePathsAreRemapped)
{
    // Another test may have created the manager already; only one created here is cleaned up at
    // the end.
    const bool hadManager = GetPersistentManagerPtr() != nullptr;
    if (!hadManager)
        InitPathNamePersistentManager();
    PersistentManager& manager = GetPersistentManager();
    manager.SetPathRemap("library/orvik default resources", "");
    manager.SetPathRemap("resources/orvik_builtin_extra", "");

    AddPathRemapsForBuiltinResources("/Games/Demo/Contents");
    // The "library/" prefix is replaced by the given folder plus "/Resources/". The second name
    // below stays a relative path, without that folder in front.
    EXPECT_EQ("/Games/Demo/Contents/Resources/orvik default resources", manager.RemapToAbsolutePath("library/orvik default resources"));
    // The lower-case name content uses maps to the file in the data folder.
    EXPECT_EQ("Resources/orvik_builtin_extra", manager.RemapToAbsolutePath("resources/orvik_builtin_extra"));

    manager.SetPathRemap("library/orvik default resources", "");
    manager.SetPathRemap("resources/orvik_builtin_extra", "");
    if (!hadManager)
        CleanupPersistentManager();
}
} // namespace
