// The real player on the demo game's terrain scene: two neighbouring terrains
// and a light, the camera flown by its script from near the ground to a high
// view while the script stitches the terrains, raises two hills, paints a
// road, plants ten trees and puts a marker on the ground. The batch player
// runs it to its end without an error line, its log showing the change flags
// each terrain was told of; the windowed player (under an Xvfb of the test's
// own) shows the edits, near patches in their splat layers and far ones with
// the base map in a screenshot matching its golden.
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
    // The script's edits, each told to its terrain with its flags: the west
    // hill moves the trees onto it, the east one is applied after its
    // delayed write, and each of the ten new trees is told of.
    EXPECT_NE(std::string::npos, text.find("DemoTerrain stitched Demo Terrain West to Demo Terrain East\n")) << text;
    const char* const changes[] = {"West changed HeightsChanged\n", "West changed TreesChanged\n", "East changed HeightsChangedDelayed\n",
                                   "East changed TreesChanged\n"};
    size_t previous = 0;
    for (const char* change : changes)
    {
        const size_t at = text.find(std::string("DemoTerrain Demo Terrain ") + change, previous);
        EXPECT_NE(std::string::npos, at) << change << text;
        previous = at != std::string::npos ? at : previous;
    }
    size_t treeChanges = 0;
    for (size_t at = text.find("West changed TreesChanged\n"); at != std::string::npos;
         at = text.find("West changed TreesChanged\n", at + 1))
        ++treeChanges;
    EXPECT_EQ(11u, treeChanges) << text;
    EXPECT_NE(std::string::npos, text.find("DemoTerrain planted 10 trees: 370 in all\n")) << text;
    EXPECT_NE(std::string::npos, text.find("DemoTerrain marker on the ground at height ")) << text;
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
