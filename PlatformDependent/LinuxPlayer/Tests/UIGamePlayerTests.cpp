// The real player on the demo game's UI scene, whose script fills an overlay,
// a camera and a world canvas through their canvas renderers and lays the
// label's text out from the canvases' willRenderCanvases event every frame.
// Windowed under an Xvfb of the test's own, with and without a render
// thread: the screenshot the script asks for matches its golden; the window
// is then resized from the X server (xdotool), the overlay canvas is laid
// out at the new size and the second screenshot matches its golden; both
// files are the same with and without the render thread. The batch player
// runs the scene (the late UI steps, nothing drawn) and exits by itself.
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

// The UI game laid out as <root>/Game/OrvikPlayer with its data; built once.
const std::string& UIGameRoot()
{
    return BuiltSceneGameRoot("uigame", {"--ui-scene"});
}

std::string DataFile(const std::string& name)
{
    return GameDataFile(UIGameRoot(), name);
}

// What every run of the scene logs: the elements built with the UI's own
// default materials and the test's clipped one, no exception, and no
// message of the engine's own (the only messages that name their source
// are the script's).
void ExpectSceneBuilt(const std::string& text)
{
    ExpectOnlyScriptMessagesNameASource(text);
    EXPECT_NE(std::string::npos,
              text.find("DemoUI built its elements (materials Default UI Material, Default Text Material, DemoUIClipped)\n"))
        << text;
    EXPECT_EQ(std::string::npos, text.find("DemoUI found no")) << text;
    EXPECT_EQ(std::string::npos, text.find("Exception")) << text;
}
} // namespace

TEST(UIGame, TheScenesScreenshotsBeforeAndAfterAResizeMatchTheirGoldensWithAndWithoutARenderThread)
{
    const std::string& root = UIGameRoot();
    std::vector<std::string> before, after;
    for (const char* threading : {"-force-gfx-mt", "-force-gfx-st"})
    {
        const std::string home = GetTestHome() + "/home-ui" + (threading + std::strlen("-force-gfx"));
        fs::create_directories(home);
        const std::string log = home + "/Player.log";
        fs::remove(DataFile("DemoUIScreenshot.png"));
        fs::remove(DataFile("DemoUIResized.png"));
        setenv("HOME", home.c_str(), 1);
        const int pid = StartProgram({root + "/Game/OrvikPlayer", "-logfile", log, "-screen-width", "640", "-screen-height", "480",
                                      "-screen-fullscreen", "0", threading},
                                     home + "/output.txt", root);
        ASSERT_GT(pid, 0);
        const bool ready = WaitForLogLine(log, "DemoUI ready");
        const std::string window =
            CommandOutput("xdotool search --sync --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null | head -1");
        if (!ready || window.empty())
        {
            kill(pid, SIGTERM);
            WaitForExit(pid);
            FAIL() << "the UI scene did not come up (window '" << window << "')\n" << ReadText(log);
        }
        // The first screenshot is written by now (it was asked for before "ready").
        // A new size from the X server: the overlay canvas follows it, the
        // script asks for the second screenshot and quits.
        EXPECT_EQ(0, std::system(("xdotool windowsize " + window + " 800 360 > /dev/null 2>&1").c_str()));
        EXPECT_EQ(0, WaitForExit(pid, 60.0)) << ReadText(log);
        const std::string text = ReadText(log);
        ExpectSceneBuilt(text);
        EXPECT_NE(std::string::npos, text.find("DemoUI overlay canvas is 640 x 480\n")) << text;
        EXPECT_NE(std::string::npos, text.find("DemoUI asked for the screenshot at 800 x 360\n")) << text;
        EXPECT_NE(std::string::npos, text.find("DemoUI quits after the resized screenshot\n")) << text;
        EXPECT_NE(std::string::npos, text.find(DeviceClientLine(threading))) << text;

        before.push_back(ReadWholeFile(DataFile("DemoUIScreenshot.png")));
        after.push_back(ReadWholeFile(DataFile("DemoUIResized.png")));
        ASSERT_FALSE(before.back().empty()) << threading << "\n" << text;
        ASSERT_FALSE(after.back().empty()) << threading << "\n" << text;
        EXPECT_EQ("", CompareScreenshotWithGolden(DataFile("DemoUIScreenshot.png"),
                                                  "PlatformDependent/LinuxPlayer/Tests/Data/DemoUIScreenshot.png", 2, 32))
            << threading;
        EXPECT_EQ("", CompareScreenshotWithGolden(DataFile("DemoUIResized.png"),
                                                  "PlatformDependent/LinuxPlayer/Tests/Data/DemoUIResized.png", 2, 32))
            << threading;
    }
    EXPECT_TRUE(before[0] == before[1]) << "the screenshots with and without a render thread differ";
    EXPECT_TRUE(after[0] == after[1]) << "the resized screenshots with and without a render thread differ";
}

TEST(UIGame, TheBatchPlayerRunsTheLateUIStepsWithoutDrawingAndExitsWithStatus0)
{
    const std::string& root = UIGameRoot();
    const std::string home = GetTestHome() + "/home-ui-batch";
    fs::create_directories(home);
    const std::string log = home + "/Player.log";
    setenv("HOME", home.c_str(), 1);
    const int pid = StartProgram({root + "/Game/OrvikPlayer", "-batchmode", "-logfile", log}, home + "/output.txt", root);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(0, WaitForExit(pid, 60.0)) << ReadText(log);
    const std::string text = ReadText(log);
    ExpectSceneBuilt(text);
    // The script's hook ran every frame after its start, the label's text
    // was laid out (24 characters, four vertices each), and the camera and
    // world canvases were brought up to date (their panels numbered) though
    // nothing was drawn.
    EXPECT_NE(std::string::npos, text.find("DemoUI quits after 30 frames in batch mode (label text updates: 29, label vertices: 76, "
                                           "camera panel depth: 0, world panel depth: 0)\n"))
        << text;
    EXPECT_EQ(std::string::npos, text.find("DemoUIScreenshot")) << text;
}
