// The real player on the demo game's 2D physics scene: four sprites with 2D
// bodies (no interpolation, interpolated, extrapolated, kinematic) whose
// script fixes the frame rate to the fixed step and logs their positions at
// each fixed step. The batch player's log follows the library's fall; the
// windowed player (under an Xvfb of the test's own) shows the sprites where
// they fell in a screenshot matching its golden.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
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

const ::testing::Environment* const s_Physics2DXvfb = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

const std::string& Physics2DGameRoot()
{
    return BuiltSceneGameRoot("physics2dgame", {"--physics2d-scene"});
}

// The logged x, y of the four bodies by step.
std::map<int, std::vector<float>> LoggedSteps(const std::string& text)
{
    std::map<int, std::vector<float>> steps;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
    {
        const std::string prefix = "DemoPhysics2D step ";
        if (line.rfind(prefix, 0) != 0)
            continue;
        std::istringstream values(line.substr(prefix.size()));
        int step = 0;
        values >> step;
        std::vector<float>& row = steps[step];
        for (float value; values >> value;)
            row.push_back(value);
    }
    return steps;
}
} // namespace

TEST(Physics2DGame, TheBatchPlayerLogsTheFallOfTheBodies)
{
    const std::string& root = Physics2DGameRoot();
    const std::string log = root + "/player.log";
    const int status = RunProgram({root + "/Game/OrvikPlayer", "-batchmode", "-logfile", log}, root + "/output.txt", root);
    const std::string text = ReadText(log);
    EXPECT_EQ(0, status) << text;
    EXPECT_NE(std::string::npos, text.find("DemoPhysics2D quits after 20 fixed steps\n")) << text;
    EXPECT_EQ(std::string::npos, text.find("DemoPhysics2D found no")) << text;
    ExpectOnlyScriptMessagesNameASource(text);

    const std::map<int, std::vector<float>> steps = LoggedSteps(text);
    ASSERT_EQ(steps.size(), 20u) << text;
    // The script runs before each step, so step k shows k - 1 steps of fall
    // from y = 3 at 50 Hz: 3 - 9.81 * 0.02² * (k - 1) k / 2 (the library's
    // semi-implicit steps). The interpolated body is one step behind once it
    // blends (from its third step), the extrapolated one shows the last step
    // (the frame's time is the fixed step's), the kinematic one stays.
    struct Row
    {
        int step;
        float fallen;
    };
    const Row table[] = {{1, 3.0f}, {2, 2.9961f}, {3, 2.9882f}, {5, 2.9608f}, {10, 2.8234f}, {19, 2.3290f}, {20, 2.2544f}};
    for (const Row& row : table)
    {
        SCOPED_TRACE(row.step);
        const std::vector<float>& now = steps.at(row.step);
        ASSERT_EQ(now.size(), 8u);
        EXPECT_NEAR(now[0], -3.0f, 1e-4f);
        EXPECT_NEAR(now[1], row.fallen, 2e-4f);
        EXPECT_NEAR(now[5], row.fallen, 2e-4f);
        EXPECT_NEAR(now[6], 3.0f, 1e-4f);
        EXPECT_NEAR(now[7], 3.0f, 1e-4f);
        if (row.step >= 3)
        {
            EXPECT_NEAR(now[3], steps.at(row.step - 1)[1], 2e-4f);
        }
    }
}

TEST(Physics2DGame, TheWindowedPlayerShowsTheSpritesWhereTheyFell)
{
    const std::string& root = Physics2DGameRoot();
    const std::string shot = GameDataFile(root, "DemoPhysics2DScreenshot.png");
    fs::remove(shot);
    const WindowedRun run = RunWindowedGame(root, "physics2d", "-force-gfx-st");
    EXPECT_EQ(0, run.status) << run.text;
    EXPECT_NE(std::string::npos, run.text.find("DemoPhysics2D step 20 ")) << run.text;
    ExpectOnlyScriptMessagesNameASource(run.text);
    EXPECT_EQ("", CompareScreenshotWithGolden(shot, "PlatformDependent/LinuxPlayer/Tests/Data/DemoPhysics2DScreenshot.png", 2, 32));
}
