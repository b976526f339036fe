// The real player on the demo game's 2D physics scene: four sprites with 2D
// bodies and colliders (no interpolation, interpolated, extrapolated,
// kinematic) whose script fixes the frame rate to the fixed step and logs
// their positions at each fixed step, falling through a trigger and onto a
// ground of boxes, a ring and a slope, every 2D message logged by the objects
// receiving it. The batch player's log follows the library's fall and the
// contacts; the windowed player (under an Xvfb of the test's own) shows the
// sprites where they fell, with the effectors and joints at the sides (the
// platform, conveyor, fan, magnet, turning gate, rope and cart), in a
// screenshot of a fixed frame matching its golden.
#include <gtest/gtest.h>

#include <cstdlib>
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

// The fixed step of the first logged 2D message of the receiver with the
// other object, or -1.
int FirstMessageStep(const std::string& text, const std::string& receiver, const std::string& message, const std::string& other)
{
    const std::string line = "DemoPhysics2D Demo Physics2D " + receiver + " " + message + " Demo Physics2D " + other + " step ";
    const size_t at = text.find(line);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + line.size());
}
} // namespace

TEST(Physics2DGame, TheBatchPlayerLogsTheFallOfTheBodies)
{
    const std::string& root = Physics2DGameRoot();
    const std::string log = root + "/player.log";
    const int status = RunProgram({root + "/Game/OrvikPlayer", "-batchmode", "-logfile", log}, root + "/output.txt", root);
    const std::string text = ReadText(log);
    EXPECT_EQ(0, status) << text;
    EXPECT_NE(std::string::npos, text.find("DemoPhysics2D quits after 20 logged steps\n")) << text;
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

    // The contacts, each side with the other's name: the first body passes
    // the trigger and lands on the ground, the extrapolated box on the ring,
    // the interpolated circle on the slope; the kinematic circle touches
    // nothing. Steps from the fall (within one for rounding).
    struct Message
    {
        const char* receiver;
        const char* message;
        const char* other;
        int step;
    };
    const Message messages[] = {
        {"None", "OnTriggerEnter2D", "Trigger", 27},        {"Trigger", "OnTriggerEnter2D", "None", 27},
        {"None", "OnTriggerStay2D", "Trigger", 28},         {"Extrapolate", "OnCollisionEnter2D", "Ring", 38},
        {"Ring", "OnCollisionEnter2D", "Extrapolate", 38},  {"Extrapolate", "OnCollisionStay2D", "Ring", 39},
        {"None", "OnTriggerExit2D", "Trigger", 41},         {"Trigger", "OnTriggerExit2D", "None", 41},
        {"Interpolate", "OnCollisionEnter2D", "Slope", 44}, {"Slope", "OnCollisionEnter2D", "Interpolate", 44},
        {"None", "OnCollisionEnter2D", "Ground Left", 49},  {"Ground Left", "OnCollisionEnter2D", "None", 49},
    };
    for (const Message& m : messages)
    {
        SCOPED_TRACE(std::string(m.receiver) + " " + m.message + " " + m.other);
        EXPECT_NEAR(FirstMessageStep(text, m.receiver, m.message, m.other), m.step, 1);
    }
    EXPECT_EQ(std::string::npos, text.find("DemoPhysics2D Demo Physics2D Kinematic On")) << text;

    // The script's 2D calls after the logged steps: the lift risen by 21
    // moves of 0.05, the cart's motor turned the other way, the ray from the
    // first body finding the ground's top under it (the body resting a contact
    // slop into the ground), and its jump off the ground.
    EXPECT_NE(std::string::npos, text.find("DemoPhysics2D lift at 3.00 4.05\n")) << text;
    EXPECT_NE(std::string::npos, text.find("DemoPhysics2D cart motor 180 on 2 wheels\n")) << text;
    EXPECT_NE(std::string::npos, text.find("DemoPhysics2D ground Demo Physics2D Ground Left at -3.00 -2.50 under -1.99\n")) << text;
    const size_t jump = text.find("DemoPhysics2D jump at step ");
    ASSERT_NE(std::string::npos, jump) << text;
    const int jumpStep = std::atoi(text.c_str() + jump + std::string("DemoPhysics2D jump at step ").size());
    EXPECT_NEAR(FirstMessageStep(text, "None", "OnCollisionExit2D", "Ground Left"), jumpStep + 1, 1);
    EXPECT_EQ(std::string::npos, text.find("DemoPhysics2D Demo Physics2D Ground Right On")) << text;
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
