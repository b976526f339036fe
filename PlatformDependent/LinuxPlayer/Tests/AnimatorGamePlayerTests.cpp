// The real player on the demo game's animator scene (captured at 50 frames a
// second, frames counted from the scene's wake-up), driven by its script's
// animator calls: the batch player logs the trigger set at frame 20 and the
// state change it starts (the state behaviour entering "Turn" that frame,
// the script seeing the transition at frame 21), the bobber's clip event at
// the top of its "Bob" clip, the lamp its clip drives through the binding
// cache, where the walker stands at frame 30 after walking by root motion,
// the current state by its full-path hash, the cross-fade back at frame 40
// and the walker playing the override's clip at frame 51; and it quits by
// itself with status 0. The windowed player (under an Xvfb of the test's
// own) shows frame 25, the bobber turning, as a golden does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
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

const ::testing::Environment* const s_AnimatorXvfb = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

const char* const kScreenshotName = "DemoAnimatorFrame25.png";
const float kFrameTime = 1.0f / 50.0f;

const std::string& AnimatorGameRoot()
{
    return BuiltSceneGameRoot("animatorgame", {"--animator-scene"});
}

// The frame number a line of the log names after `prefix`, or -1.
int FrameOf(const std::string& text, const std::string& prefix)
{
    const size_t at = text.find(prefix);
    if (at == std::string::npos)
        return -1;
    int frame = -1;
    return std::sscanf(text.c_str() + at + prefix.size(), "%d", &frame) == 1 ? frame : -1;
}
} // namespace

TEST(AnimatorGame, TheBatchPlayerLogsTheEventTheBehaviourAndTheWalker)
{
    const std::string& root = AnimatorGameRoot();
    const std::string home = GetTestHome() + "/home-animator-batch";
    fs::create_directories(home);
    const std::string log = home + "/Player.log";
    setenv("HOME", home.c_str(), 1);
    const int pid = StartProgram({root + "/Game/OrvikPlayer", "-batchmode", "-logfile", log}, home + "/output.txt", root);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(0, WaitForExit(pid, 60.0));
    const std::string text = ReadText(log);
    ASSERT_NE(std::string::npos, text.find("DemoAnimatorScene quits\n")) << text;
    // What the clips and the script's calls give, the animators evaluating
    // from the wake-up frame on: the trigger's transition starts "Turn" in the
    // frame the trigger is set, and "Bob", still playing while it hands over,
    // reaches its event at 0.5 s.
    const struct
    {
        const char* prefix;
        int frame;
    } lines[] = {
        {"DemoAnimatorEvents OnBobTop 0.50 frame ", int(std::lround(0.5f / kFrameTime))},
        {"DemoStateLogger OnStateEnter layer 0 frame ", 20},
    };
    for (const auto& line : lines)
        EXPECT_EQ(line.frame, FrameOf(text, line.prefix)) << line.prefix << text;
    for (const char* line :
         {"DemoAnimatorScene frame 20 trigger Turn\n", "DemoAnimatorScene frame 21 state change to Base Layer.Turn True\n",
          "DemoAnimatorScene frame 30 state Base Layer.Turn True\n", "DemoAnimatorScene frame 40 cross-fade to Base Layer.Bob\n",
          "DemoAnimatorScene frame 51 walker plays Turn through DemoWalkingTurns\n"})
        EXPECT_NE(std::string::npos, text.find(line)) << line << text;
    // The lamp at the top of the clip's intensity curve (0.5, 2, 0.5), four
    // fifths into the 0.1 s hand-over to "Turn", which leaves the lamp at its
    // bound value 0.5: 0.2 x 2 + 0.8 x 0.5.
    float lamp = 0.0f;
    const size_t lampAt = text.find("DemoAnimatorScene frame 25 lamp ");
    ASSERT_NE(std::string::npos, lampAt) << text;
    ASSERT_EQ(1, std::sscanf(text.c_str() + lampAt, "DemoAnimatorScene frame 25 lamp %f", &lamp)) << text;
    EXPECT_NEAR(0.8f, lamp, 0.05f) << text;
    // The walker (at z -1, scale 0.6) has walked 31 steps of the clip's
    // speed of 1, scaled by its own size; x and y stay.
    float x = 0.0f, y = 0.0f, z = 0.0f;
    const size_t walkerAt = text.find("DemoAnimatorScene frame 30 walker ");
    ASSERT_NE(std::string::npos, walkerAt) << text;
    ASSERT_EQ(3, std::sscanf(text.c_str() + walkerAt, "DemoAnimatorScene frame 30 walker %f %f %f", &x, &y, &z)) << text;
    EXPECT_NEAR(1.0f, x, 1e-3f) << text;
    EXPECT_NEAR(0.5f, y, 1e-3f) << text;
    EXPECT_NEAR(-1.0f + 0.6f * 1.0f * 31.0f * kFrameTime, z, 5e-3f) << text;
    ExpectOnlyScriptMessagesNameASource(text);
}

TEST(AnimatorGame, TheWindowedPlayerShowsFrame25)
{
    const std::string& root = AnimatorGameRoot();
    const std::string shot = GameDataFile(root, kScreenshotName);
    fs::remove(shot);
    const WindowedRun run = RunWindowedGame(root, "animator", "-force-gfx-st");
    EXPECT_EQ(0, run.status) << run.text;
    EXPECT_NE(std::string::npos, run.text.find("DemoAnimatorScene asked for a screenshot at frame 25\n")) << run.text;
    EXPECT_EQ("", CompareScreenshotWithGolden(shot, "PlatformDependent/LinuxPlayer/Tests/Data/DemoAnimatorScreenshot.png", 2, 32));
}
