// The real player on the demo game's terrain scene: two neighbouring terrains
// and a light, the camera flown by its script from near the ground to a high
// view. The batch player runs it to its end without an error line; the
// windowed player (under an Xvfb of the test's own) shows near patches in
// their splat layers and far ones with the base map in a screenshot matching
// its golden.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

const ::testing::Environment* const s_TerrainXvfb = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

const std::string& TerrainGameRoot()
{
    return BuiltSceneGameRoot("terraingame", {"--terrain-scene"});
}
} // namespace

TEST(TerrainGame, TheBatchPlayerFliesTheCameraToItsEndWithoutErrors)
{
    const std::string& root = TerrainGameRoot();
    const std::string log = root + "/player.log";
    const int status = RunProgram({root + "/Game/OrvikPlayer", "-batchmode", "-logfile", log}, root + "/output.txt", root);
    const std::string text = ReadText(log);
    EXPECT_EQ(0, status) << text;
    // A fixed step a frame: frame 20 is 20 steps from the start.
    EXPECT_NE(std::string::npos, text.find("DemoTerrain frame 20 70.0 135.0 50.0\n")) << text;
    EXPECT_NE(std::string::npos, text.find("DemoTerrain quits after 25 frames\n")) << text;
    EXPECT_EQ(std::string::npos, text.find("Unable to find shaders used for the terrain engine")) << text;
    ExpectOnlyScriptMessagesNameASource(text);
}

TEST(TerrainGame, TheWindowedPlayerShowsBothTerrainsNearAndFar)
{
    const std::string& root = TerrainGameRoot();
    const std::string shot = GameDataFile(root, "DemoTerrainScreenshot.png");
    fs::remove(shot);
    const WindowedRun run = RunWindowedGame(root, "terrain", "-force-gfx-st");
    EXPECT_EQ(0, run.status) << run.text;
    EXPECT_NE(std::string::npos, run.text.find("DemoTerrain quits after 25 frames\n")) << run.text;
    ExpectOnlyScriptMessagesNameASource(run.text);
    EXPECT_EQ("", CompareScreenshotWithGolden(shot, "PlatformDependent/LinuxPlayer/Tests/Data/DemoTerrainScreenshot.png", 2, 32));
}
