// The real player on the demo game's GUI scene, whose script's OnGUI draws a
// box, a label, a toggle, a "Quit" button and a draggable window with a
// button inside, with the built-in skin and font. Windowed under an Xvfb of
// the test's own, real X input (xdotool) clicks the toggle, drags the window
// by its title bar, clicks the window's button and then "Quit"; the
// screenshots the script asks for before and after match their goldens, with
// a render thread and without one. The
// batch player runs the scene and exits by itself.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PlatformDependent/LinuxPlayer/Tests/DemoGameFolder.h"
#include "PlatformDependent/LinuxPlayer/Tests/PlayerChildHelpers.h"
#include "PlatformDependent/LinuxPlayer/Tests/ScreenshotGolden.h"
#include "PlatformDependent/Linux/TimeSinceStartup.h"
#include "Testing/ChildProcess.h"
#include "Testing/TestSupport.h"
#include "Testing/XvfbEnvironment.h"

namespace
{
namespace fs = std::filesystem;
using namespace playerchild;

const ::testing::Environment* const s_Xvfb = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

// The GUI game laid out as <root>/Game/OrvikPlayer with its data; built once.
const std::string& GUIGameRoot()
{
    return BuiltSceneGameRoot("guigame", {"--gui-scene"});
}

std::string DataFile(const std::string& name)
{
    return GameDataFile(GUIGameRoot(), name);
}

bool Xdotool(const std::string& args)
{
    return std::system(("xdotool " + args + " > /dev/null 2>&1").c_str()) == 0;
}

// A click at a point of the player's window, the button held for a moment
// so that the press and the release reach the GUI in different frames.
bool ClickAt(const std::string& window, int x, int y)
{
    return Xdotool("mousemove --sync --window " + window + " " + std::to_string(x) + " " + std::to_string(y)) && usleep(200000) == 0 &&
           Xdotool("mousedown 1") && usleep(200000) == 0 && Xdotool("mouseup 1") && usleep(300000) == 0;
}

// Where the script draws (window coordinates; the window's rectangle starts at (320, 60, 220, 140)).
const int kToggleX = 50, kToggleY = 102;
const int kTitleX = 430, kTitleY = 70;
const int kDragX = 100, kDragY = 50;
const int kInsideX = 320 + kDragX + 110, kInsideY = 60 + kDragY + 76;
const int kQuitX = 90, kQuitY = 196;

// One windowed run of the GUI scene with the given threading option; the
// two screenshots' bytes are returned in `before` and `after`.
void RunWindowedGUIScene(const char* threading, std::string& before, std::string& after)
{
    const std::string& root = GUIGameRoot();
    const std::string home = GetTestHome() + "/home-gui" + (threading + std::strlen("-force-gfx"));
    fs::create_directories(home);
    const std::string log = home + "/Player.log";
    fs::remove(log);
    fs::remove(DataFile("DemoGUIBefore.png"));
    fs::remove(DataFile("DemoGUIAfter.png"));
    // The pointer starts away from where the window opens, so nothing is hovered.
    ASSERT_TRUE(Xdotool("mousemove 0 0"));
    setenv("HOME", home.c_str(), 1);
    const int pid = StartProgram({root + "/Game/OrvikPlayer", "-logfile", log, "-screen-width", "640", "-screen-height", "480",
                                  "-screen-fullscreen", "0", threading},
                                 home + "/output.txt", root);
    ASSERT_GT(pid, 0);
    const bool ready = WaitForLogLine(log, "DemoGUI ready\n");
    const std::string window = CommandOutput("xdotool search --sync --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null | head -1");
    if (!ready || window.empty())
    {
        kill(pid, SIGTERM);
        WaitForExit(pid);
        FAIL() << "the GUI scene did not come up (window '" << window << "')\n" << ReadText(log);
    }

    EXPECT_TRUE(ClickAt(window, kToggleX, kToggleY));
    EXPECT_TRUE(WaitForLogLine(log, "DemoGUI toggle is now True\n", 10.0)) << ReadText(log);
    // The drag: pressed on the title bar, moved in two steps, released.
    EXPECT_TRUE(Xdotool("mousemove --sync --window " + window + " " + std::to_string(kTitleX) + " " + std::to_string(kTitleY)));
    usleep(200000);
    EXPECT_TRUE(Xdotool("mousedown 1"));
    usleep(200000);
    EXPECT_TRUE(Xdotool("mousemove_relative --sync " + std::to_string(kDragX / 2) + " " + std::to_string(kDragY / 2)));
    usleep(200000);
    EXPECT_TRUE(Xdotool("mousemove_relative --sync " + std::to_string(kDragX / 2) + " " + std::to_string(kDragY / 2)));
    usleep(200000);
    EXPECT_TRUE(Xdotool("mouseup 1"));
    EXPECT_TRUE(WaitForLogLine(log, "DemoGUI window moved to (420, 110, 220, 140)\n", 10.0)) << ReadText(log);
    EXPECT_TRUE(ClickAt(window, kInsideX, kInsideY));
    EXPECT_TRUE(WaitForLogLine(log, "DemoGUI window 7 button clicked\n", 10.0)) << ReadText(log);
    EXPECT_TRUE(WaitForLogLine(log, "DemoGUI asked for the screenshot after the drag\n", 10.0)) << ReadText(log);
    usleep(500000);
    EXPECT_TRUE(ClickAt(window, kQuitX, kQuitY));
    EXPECT_EQ(0, WaitForExit(pid)) << ReadText(log);

    const std::string text = ReadText(log);
    EXPECT_NE(std::string::npos, text.find(DeviceClientLine(threading))) << text;
    EXPECT_NE(std::string::npos, text.find("DemoGUI quits from its button\n")) << text;
    // The toggle changed once, and only the drag moved the window.
    EXPECT_EQ(text.find("DemoGUI toggle is now"), text.rfind("DemoGUI toggle is now")) << text;
    EXPECT_EQ(std::string::npos, text.find("DemoGUI window moved to (420, 110, 220, 140)\nDemoGUI window moved")) << text;
    // The GUI's shaders come from the built-in resources file.
    for (const char* shader : {"Internal-GUITextureClip.shader", "Internal-GUITextureClipText.shader"})
        EXPECT_EQ(std::string::npos, text.find(std::string("The resource ") + shader + " could not be loaded")) << text;
    // Before: the controls in their first state; after: the toggle on, the
    // window moved and focused, its button under the pointer.
    EXPECT_EQ("", CompareScreenshotWithGolden(DataFile("DemoGUIBefore.png"), "PlatformDependent/LinuxPlayer/Tests/Data/DemoGUIBefore.png",
                                              2, 32));
    EXPECT_EQ(
        "", CompareScreenshotWithGolden(DataFile("DemoGUIAfter.png"), "PlatformDependent/LinuxPlayer/Tests/Data/DemoGUIAfter.png", 2, 32));
    before = ReadWholeFile(DataFile("DemoGUIBefore.png"));
    after = ReadWholeFile(DataFile("DemoGUIAfter.png"));
}
} // namespace

// With a render thread and without one the run gives the same log lines and
// screenshot files identical to each other, each matching its golden.
TEST(GUIGame, ClicksAndADragFromTheXServerReachTheScriptsOnGUIAndQuitEndsThePlayerWithAndWithoutARenderThread)
{
    std::vector<std::string> before, after;
    for (const char* threading : {"-force-gfx-mt", "-force-gfx-st"})
    {
        SCOPED_TRACE(threading);
        before.emplace_back();
        after.emplace_back();
        RunWindowedGUIScene(threading, before.back(), after.back());
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_FALSE(before.back().empty());
        ASSERT_FALSE(after.back().empty());
    }
    EXPECT_TRUE(before[0] == before[1]) << "the screenshots before the drag differ with and without a render thread";
    EXPECT_TRUE(after[0] == after[1]) << "the screenshots after the drag differ with and without a render thread";
}

TEST(GUIGame, TheBatchPlayerRunsTheSceneAndExitsWithStatus0)
{
    const std::string& root = GUIGameRoot();
    const std::string home = GetTestHome() + "/home-gui-batch";
    fs::create_directories(home);
    const std::string log = home + "/Player.log";
    setenv("HOME", home.c_str(), 1);
    const int pid = StartProgram({root + "/Game/OrvikPlayer", "-batchmode", "-logfile", log}, home + "/output.txt", root);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(0, WaitForExit(pid, 60.0)) << ReadText(log);
    const std::string text = ReadText(log);
    EXPECT_NE(std::string::npos, text.find("First scene loaded: mainData (1 game objects)")) << text;
    EXPECT_NE(std::string::npos, text.find("DemoGUI ready\n")) << text;
    EXPECT_NE(std::string::npos, text.find("DemoGUI quits after 30 frames in batch mode\n")) << text;
    EXPECT_EQ(std::string::npos, text.find("DemoGUI toggle")) << text;
}
