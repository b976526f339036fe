// The real player on the demo game's settings scene, windowed under an Xvfb
// of the test's own: the script's Screen.SetResolution resizes the window,
// the next frame's Screen.width reading the new size, and the quality level
// it switches to is the one the next run of the player starts with (the
// preferences kept in the test's HOME); the second run has a render thread.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "PlatformDependent/LinuxPlayer/Tests/DemoGameFolder.h"
#include "PlatformDependent/LinuxPlayer/Tests/PlayerChildHelpers.h"
#include "Testing/ChildProcess.h"
#include "Testing/TestSupport.h"
#include "Testing/XvfbEnvironment.h"

namespace
{
namespace fs = std::filesystem;
using namespace playerchild;

const ::testing::Environment* const s_Xvfb = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

// The settings game laid out as <root>/Game/OrvikPlayer with its data; built once.
const std::string& SettingsGameRoot()
{
    return BuiltSceneGameRoot("settingsgame", {"--settings-scene"});
}

// The window's size as X reports it ("WIDTHxHEIGHT"), empty when unknown.
std::string WindowSize(int pid)
{
    const std::string window = CommandOutput("xdotool search --sync --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null | head -1");
    if (window.empty())
        return std::string();
    std::istringstream geometry(CommandOutput("xdotool getwindowgeometry " + window + " 2>/dev/null"));
    std::string word;
    while (geometry >> word)
    {
        if (word == "Geometry:" && geometry >> word)
            return word;
    }
    return std::string();
}

// One windowed run in `home` with the given threading option until the
// script quits (told so once the window was looked at); the log's text.
std::string RunSettingsScene(const std::string& home, const char* threading, std::string* windowAfterResize)
{
    const std::string& root = SettingsGameRoot();
    const std::string log = home + "/Player.log";
    fs::remove(log);
    // The script looks for it in Application.dataPath.
    const std::string seen = root + "/Game/Contents/DemoSettingsSeen";
    fs::remove(seen);
    setenv("HOME", home.c_str(), 1);
    const int pid = StartProgram({root + "/Game/OrvikPlayer", "-logfile", log, "-screen-width", "800", "-screen-height", "600",
                                  "-screen-fullscreen", "0", threading},
                                 home + "/output.txt", root);
    EXPECT_GT(pid, 0);
    if (pid <= 0)
        return std::string();
    if (WaitForLogLine(log, "DemoSettings switched to quality", 30.0) && windowAfterResize != nullptr)
        *windowAfterResize = WindowSize(pid);
    std::ofstream(seen).put('\n');
    const int status = WaitForExit(pid, 30.0);
    if (status != 0)
        kill(pid, SIGKILL);
    EXPECT_EQ(0, status) << ReadText(log);
    return ReadText(log);
}
} // namespace

TEST(SettingsGame, SetResolutionResizesTheWindowAndAQualitySwitchSurvivesARestart)
{
    const std::string home = GetTestHome() + "/home-settings";
    fs::remove_all(home);
    fs::create_directories(home);

    std::string window;
    const std::string first = RunSettingsScene(home, "-force-gfx-st", &window);
    ASSERT_FALSE(HasFatalFailure());
    // The project's own level first: the last, "Fantastic".
    EXPECT_NE(std::string::npos, first.find("DemoSettings ready: 800x600, quality 5 Fantastic\n")) << first;
    EXPECT_NE(std::string::npos, first.find("DemoSettings lists modes: True, the current one among them: True\n")) << first;
    EXPECT_NE(std::string::npos, first.find("DemoSettings asked for 640x480 while 800x600\n")) << first;
    EXPECT_NE(std::string::npos, first.find("DemoSettings the next frame reads 640x480 full screen False\n")) << first;
    EXPECT_NE(std::string::npos, first.find("DemoSettings switched to quality 2\n")) << first;
    EXPECT_NE(std::string::npos, first.find("DemoSettings quits\n")) << first;
    EXPECT_EQ("640x480", window);

    // The same HOME, now with a render thread: the saved level is where the
    // run starts, and the resize goes through the thread alike.
    window.clear();
    const std::string second = RunSettingsScene(home, "-force-gfx-mt", &window);
    EXPECT_NE(std::string::npos, second.find("GfxDevice: creating device client; threaded=1")) << second;
    EXPECT_NE(std::string::npos, second.find(", quality 2 Simple\n")) << second;
    EXPECT_NE(std::string::npos, second.find("DemoSettings the next frame reads 640x480 full screen False\n")) << second;
    EXPECT_EQ("640x480", window);
}
