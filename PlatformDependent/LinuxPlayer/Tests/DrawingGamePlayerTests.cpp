// The real player on the demo game's drawing scene, whose script builds a
// mesh for a mesh renderer, tints a second renderer through a property block
// and a third through its own copy of the material, queues a mesh through
// Graphics.DrawMesh every frame, draws an immediate-mode quad after the
// camera renders, turns fog on and lays out a line renderer. Windowed under
// an Xvfb of the test's own, with and without a render thread: the
// screenshot the script asks for matches its golden, both runs give the same
// pixels, and the engine logs no message of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "PlatformDependent/LinuxPlayer/Tests/DemoGameFolder.h"
#include "PlatformDependent/LinuxPlayer/Tests/PlayerChildHelpers.h"
#include "PlatformDependent/LinuxPlayer/Tests/ScreenshotGolden.h"
#include "Testing/ChildProcess.h"
#include "Testing/TestSupport.h"
#include "Testing/XvfbEnvironment.h"

namespace
{
namespace fs = std::filesystem;
using namespace playerchild;

const ::testing::Environment* const s_Xvfb = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

// The drawing game laid out as <root>/Game/OrvikPlayer with its data; built once.
const std::string& DrawingGameRoot()
{
    return BuiltSceneGameRoot("drawinggame", {"--drawing-scene"});
}

std::string DrawingDataFile(const std::string& name)
{
    return GameDataFile(DrawingGameRoot(), name);
}
} // namespace

TEST(DrawingGame, TheScenesScreenshotMatchesItsGoldenWithAndWithoutARenderThread)
{
    const std::string& root = DrawingGameRoot();
    std::vector<std::string> shots;
    for (const char* threading : {"-force-gfx-mt", "-force-gfx-st"})
    {
        const std::string home = GetTestHome() + "/home-drawing" + (threading + std::strlen("-force-gfx"));
        fs::create_directories(home);
        const std::string log = home + "/Player.log";
        fs::remove(log);
        fs::remove(DrawingDataFile("DemoDrawingScreenshot.png"));
        setenv("HOME", home.c_str(), 1);
        const int pid = StartProgram({root + "/Game/OrvikPlayer", "-logfile", log, "-screen-width", "640", "-screen-height", "480",
                                      "-screen-fullscreen", "0", threading},
                                     home + "/output.txt", root);
        ASSERT_GT(pid, 0);
        const int status = WaitForExit(pid, 60.0);
        if (status != 0)
            kill(pid, SIGKILL);
        const std::string text = ReadText(log);
        EXPECT_EQ(0, status) << text;

        // The script built everything (the mesh's bounds recalculated from
        // its corners, the renderer's own material a copy) and drew its quad
        // after every camera render; nothing failed.
        EXPECT_NE(std::string::npos, text.find("DemoDrawing built its meshes (built mesh: 4 vertices, bounds centre 0 0 0 extents 1 1 0; "
                                               "own material True; fog True)\n"))
            << text;
        EXPECT_NE(std::string::npos, text.find("DemoDrawing quits after ")) << text;
        EXPECT_EQ(std::string::npos, text.find("DemoDrawing quits after 0 ")) << text;
        EXPECT_EQ(std::string::npos, text.find("DemoDrawing found no")) << text;
        EXPECT_EQ(std::string::npos, text.find("Exception")) << text;
        // The only messages that name their source are the script's own.
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
        {
            if (line.rfind("(Filename: ", 0) == 0)
            {
                EXPECT_NE(std::string::npos, line.find("ScriptBindings.cpp")) << line << "\n" << text;
            }
        }
        EXPECT_NE(std::string::npos, text.find(std::string("GfxDevice: creating device client; threaded=") +
                                               (std::strcmp(threading, "-force-gfx-mt") == 0 ? "1" : "0")))
            << text;

        shots.push_back(ReadWholeFile(DrawingDataFile("DemoDrawingScreenshot.png")));
        ASSERT_FALSE(shots.back().empty()) << threading << "\n" << text;
        EXPECT_EQ("", CompareScreenshotWithGolden(DrawingDataFile("DemoDrawingScreenshot.png"),
                                                  "PlatformDependent/LinuxPlayer/Tests/Data/DemoDrawingScreenshot.png", 2, 32))
            << threading;
    }
    EXPECT_TRUE(shots[0] == shots[1]) << "the screenshots with and without a render thread differ";
}
