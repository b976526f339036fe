// Start-up pieces that need no running engine: the first window resolution
// from the preferences and the player settings, and the built-in resource
// path remaps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Serialize/PersistentManager.h"

// The instance GetScreenManager hands out.
extern ScreenManager* gScreenManager;

namespace
{
// A 1920 x 1080 desktop that records the switch it is asked for.
class ResolutionRecordingScreenManager : public ScreenManager
{
public:
    Resolution GetCurrentResolution() const override
    {
        Resolution desktop;
        desktop.width = 1920;
        desktop.height = 1080;
        desktop.refreshRate = 60;
        return desktop;
    }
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
    ScreenManager* previousScreen = gScreenManager;
    gScreenManager = &screen;
    Object* previousSettings = GetManagerPtrFromContext(ManagerContext::kPlayerSettings);
    Object* previousQuality = GetManagerPtrFromContext(ManagerContext::kQualitySettings);
    SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
    PlayerSettings settings;
    settings.defaultScreenWidth = 1024;
    settings.defaultScreenHeight = 768;
    settings.defaultIsFullScreen = false;
    settings.defaultIsNativeResolution = true;
    SetPlayerSettingsPtr(&settings);

    // Nothing stored: the player settings' windowed default.
    ASSERT_FALSE(PlayerPrefs::HasKey("Screenmanager Resolution Width"));
    ASSERT_FALSE(PlayerPrefs::HasKey("Screenmanager Resolution Height"));
    EXPECT_TRUE(SwitchToStandaloneDefaultSettings());
    EXPECT_TRUE(screen.shown);

    // Full screen with only the width stored: the desktop's resolution.
    PlayerPrefs::SetInt("Screenmanager Is Fullscreen mode", 1);
    PlayerPrefs::SetInt("Screenmanager Resolution Width", 1280);
    EXPECT_TRUE(SwitchToStandaloneDefaultSettings());

    // Both sizes stored: the stored size.
    PlayerPrefs::SetInt("Screenmanager Resolution Height", 720);
    EXPECT_TRUE(SwitchToStandaloneDefaultSettings());

    // The stored mode may be windowed; a switch that fails is reported.
    PlayerPrefs::SetInt("Screenmanager Is Fullscreen mode", 0);
    screen.result = false;
    EXPECT_FALSE(SwitchToStandaloneDefaultSettings());

    EXPECT_EQ((std::vector<std::string>{"1024x768 window @0", "1920x1080 full @0", "1280x720 full @0", "1280x720 window @0"}),
              screen.switches);

    SetPlayerSettingsPtr(nullptr);
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, previousSettings);
    SetManagerPtrInContext(ManagerContext::kQualitySettings, previousQuality);
    gScreenManager = previousScreen;
}

TEST(PlayerStartup, BuiltinResourcePathsAreRemapped)
{
    const bool hadManager = GetPersistentManagerPtr() != nullptr;
    if (!hadManager)
        InitPathNamePersistentManager();
    PersistentManager& manager = GetPersistentManager();
    manager.SetPathRemap("library/orvik default resources", "");
    manager.SetPathRemap("resources/orvik_builtin_extra", "");

    AddPathRemapsForBuiltinResources("/Games/Demo/Contents");
    EXPECT_EQ("/Games/Demo/Contents/Resources/orvik default resources", manager.RemapToAbsolutePath("library/orvik default resources"));
    // The lower-case name content uses maps to the file in the data folder.
    EXPECT_EQ("Resources/orvik_builtin_extra", manager.RemapToAbsolutePath("resources/orvik_builtin_extra"));

    manager.SetPathRemap("library/orvik default resources", "");
    manager.SetPathRemap("resources/orvik_builtin_extra", "");
    if (!hadManager)
        CleanupPersistentManager();
}
} // namespace
