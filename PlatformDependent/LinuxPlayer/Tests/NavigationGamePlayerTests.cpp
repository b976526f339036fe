// The real batch player on the demo game's navigation scene (its twenty
// agents, the wall and door obstacles and the ledge link with its two ends
// among the root objects, placed and carved without a message): its script adds
// the neighbour level and the level of other bake settings, the second's
// data is refused with the one engine message of the run, the agents walk to
// their destinations, and the player quits with status 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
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

const ::testing::Environment* const s_NavigationXvfb = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

int CountOf(const std::string& text, const std::string& fragment)
{
    int count = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++count;
    return count;
}
} // namespace

TEST(NavigationGame, TheBatchPlayerAddsTwoLevelsRefusesTheOtherBakeSettingsAndExitsWithStatus0)
{
    const std::string& root = BuiltSceneGameRoot("navigationgame", {"--navigation-scene"});
    const std::string home = GetTestHome() + "/home-navigation-batch";
    fs::create_directories(home);
    const std::string log = home + "/Player.log";
    setenv("HOME", home.c_str(), 1);
    const int pid = StartProgram({root + "/Game/OrvikPlayer", "-batchmode", "-logfile", log}, home + "/output.txt", root);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(0, WaitForExit(pid, 60.0)) << ReadText(log);
    const std::string text = ReadText(log);
    EXPECT_NE(std::string::npos, text.find("First scene loaded: mainData (27 game objects)")) << text;
    for (const char* line :
         {"DemoNavigation loads level 1 additively\n", "DemoNavigation loads level 2 additively\n", "DemoNavigation quits\n"})
        EXPECT_NE(std::string::npos, text.find(line)) << line << text;
    EXPECT_EQ(2, CountOf(text, "DemoNavigation level loaded additively, 4 levels in the build\n")) << text;
    // The script drives the scene: the jump costs twice its 2, the path onto
    // the island is found, the door opens, and every agent arrives within
    // the script's budget of 900 frames.
    for (const char* line : {"DemoNavigation area 2 costs 4\n", "DemoNavigation path to the island: True, status 0, ",
                             "DemoNavigation opens the door at frame 120\n", "DemoNavigation 20 of 20 agents arrived by frame "})
        EXPECT_NE(std::string::npos, text.find(line)) << line << text;
    for (int agent = 0; agent < 20; ++agent)
    {
        const size_t at = text.find("DemoNavigation agent " + std::to_string(agent) + " arrived at frame ");
        ASSERT_NE(std::string::npos, at) << agent << text;
        EXPECT_LT(std::stoi(text.substr(text.find("frame ", at) + 6)), 900) << agent;
    }
    EXPECT_EQ(1, CountOf(text, "Loading additional NavMesh failed. NavMeshes must be baked using identical bake settings.")) << text;
    // Beside the scripts' own messages, the refusal is the only message that
    // names its source.
    std::istringstream lines(text);
    int engineMessages = 0;
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind("(Filename: ", 0) == 0 && line.find("ScriptBindings.cpp") == std::string::npos)
        {
            ++engineMessages;
            EXPECT_NE(std::string::npos, line.find("NavMeshManager.cpp")) << line << "\n" << text;
        }
    }
    EXPECT_EQ(engineMessages, 1) << text;
}

// The windowed player draws the walking agents, the path line onto the
// island and the opened door; its frame 200 matches the golden.
TEST(NavigationGame, TheWindowedPlayerShowsTheAgentsWalkingThePathLineAndTheOpenDoor)
{
    const std::string& root = BuiltSceneGameRoot("navigationgame", {"--navigation-scene"});
    const std::string shot = GameDataFile(root, "DemoNavigationScreenshot.png");
    fs::remove(shot);
    const WindowedRun run = RunWindowedGame(root, "navigation", "-force-gfx-st");
    EXPECT_EQ(0, run.status) << run.text;
    for (const char* line : {"DemoNavigation path to the island: True, status 0, ", "DemoNavigation opens the door at frame 120\n",
                             "DemoNavigation 20 of 20 agents arrived by frame "})
        EXPECT_NE(std::string::npos, run.text.find(line)) << line << run.text;
    EXPECT_EQ("", CompareScreenshotWithGolden(shot, "PlatformDependent/LinuxPlayer/Tests/Data/DemoNavigationScreenshot.png", 2, 32));
}
