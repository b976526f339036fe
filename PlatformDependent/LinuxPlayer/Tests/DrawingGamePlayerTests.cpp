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
        fs::remove(DrawingDataFile("DemoDrawingScreenshot.png"));
        const WindowedRun run = RunWindowedGame(root, "drawing", threading);
        const std::string& text = run.text;
        EXPECT_EQ(0, run.status) << text;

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
        ExpectOnlyScriptMessagesNameASource(text);
        EXPECT_NE(std::string::npos, text.find(DeviceClientLine(threading))) << text;

        shots.push_back(ReadWholeFile(DrawingDataFile("DemoDrawingScreenshot.png")));
        ASSERT_FALSE(shots.back().empty()) << threading << "\n" << text;
        EXPECT_EQ("", CompareScreenshotWithGolden(DrawingDataFile("DemoDrawingScreenshot.png"),
                                                  "PlatformDependent/LinuxPlayer/Tests/Data/DemoDrawingScreenshot.png", 2, 32))
            << threading;
    }
    EXPECT_TRUE(shots[0] == shots[1]) << "the screenshots with and without a render thread differ";
}
