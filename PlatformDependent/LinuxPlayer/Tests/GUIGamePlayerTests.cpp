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
#include "PlatformDependent/Linux/Foundation/TimeSinceStartup.h"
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

// "(x, y)" as the script logs a point of the window.
std::string Point(int x, int y)
{
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// The pointer moved to a point of the player's window. The player sees a
// move without a button held with the next press (it carries the point); one
// with the button held (by the offset from the point it is at) is waited for.
bool MoveTo(const std::string& window, int x, int y)
{
    return Xdotool("mousemove --sync --window " + window + " " + std::to_string(x) + " " + std::to_string(y));
}

bool DragTo(const std::string& log, int x, int y, int fromX, int fromY)
{
    return Xdotool("mousemove_relative --sync " + std::to_string(x - fromX) + " " + std::to_string(y - fromY)) &&
           WaitForLogLine(log, "DemoGUI pointer at " + Point(x, y) + "\n", 10.0);
}

// The button pressed or released at the point, once the script has seen it.
bool Button(const std::string& log, const char* action, int x, int y)
{
    return Xdotool(std::string("mouse") + action + " 1") &&
           WaitForLogLine(log, std::string("DemoGUI mouse ") + action + " at " + Point(x, y) + "\n", 10.0);
}

// A click at a point of the player's window: the move, the press and the
// release each reach the GUI in a frame of their own.
bool ClickAt(const std::string& log, const std::string& window, int x, int y)
{
    return MoveTo(window, x, y) && Button(log, "down", x, y) && Button(log, "up", x, y);
}

// Whether the PNG file is whole (ends with its end chunk).
bool IsWholePng(const std::string& path)
{
    static const std::string kEnd("IEND\xae\x42\x60\x82", 8);
    const std::string bytes = ReadText(path);
    return bytes.size() >= kEnd.size() && bytes.compare(bytes.size() - kEnd.size(), kEnd.size(), kEnd) == 0;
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

    EXPECT_TRUE(ClickAt(log, window, kToggleX, kToggleY)) << ReadText(log);
    EXPECT_TRUE(WaitForLogLine(log, "DemoGUI toggle is now True\n", 10.0)) << ReadText(log);
    // The drag: pressed on the title bar, moved in two steps, released.
    const int halfX = kTitleX + kDragX / 2, halfY = kTitleY + kDragY / 2;
    const int endX = halfX + kDragX / 2, endY = halfY + kDragY / 2;
    EXPECT_TRUE(MoveTo(window, kTitleX, kTitleY));
    EXPECT_TRUE(Button(log, "down", kTitleX, kTitleY)) << ReadText(log);
    EXPECT_TRUE(DragTo(log, halfX, halfY, kTitleX, kTitleY)) << ReadText(log);
    EXPECT_TRUE(DragTo(log, endX, endY, halfX, halfY)) << ReadText(log);
    EXPECT_TRUE(Xdotool("mouseup 1"));
    EXPECT_TRUE(WaitForLogLine(log, "DemoGUI window moved to (420, 110, 220, 140)\n", 10.0)) << ReadText(log);
    EXPECT_TRUE(ClickAt(log, window, kInsideX, kInsideY)) << ReadText(log);
    EXPECT_TRUE(WaitForLogLine(log, "DemoGUI window 7 button clicked\n", 10.0)) << ReadText(log);
    EXPECT_TRUE(WaitForLogLine(log, "DemoGUI asked for the screenshot after the drag\n", 10.0)) << ReadText(log);
    // The screenshot is written before the quit's click.
    for (int i = 0; i < 1000 && !IsWholePng(DataFile("DemoGUIAfter.png")); ++i)
        usleep(10000);
    EXPECT_TRUE(ClickAt(log, window, kQuitX, kQuitY)) << ReadText(log);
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
