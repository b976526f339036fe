// The real batch player on the demo game's animation scene: its script builds
// a humanoid and a generic avatar from the scene's rig at run time and reads
// the avatar the builder stored beside it; every line carries what the
// builder's own avatar gives (its left foot's axis reaching the ground); a
// second script names the four clips stored with the scene; a third finds
// the character's animator, which plays an override of a controller; a
// fourth drives the legacy animations from frame 46 on (a cross-fade to a clip
// it builds, a queued clip, a clip in mirror on layer 1) and logs what it
// reads back; and the player quits with status 0 on SIGTERM. Frame 45 (the
// captured frame rate fixes its time) shows the bobbing cube with its
// animated colour and the skinned cylinder bent by its bone's curve: the
// batch player's twice-size screenshot and the windowed player's (under an
// Xvfb of the test's own) each match a golden, as does the windowed player's
// frame 90, after the cross-fade.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <cmath>
#include <cstdlib>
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

const ::testing::Environment* const s_AnimationXvfb = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

// The rig's left foot stands 0.08 above its root (Tools/DemoGame/DemoAnimation.h).
const char* const kLeftFootLength = "0.0800";
const char* const kScreenshotName = "DemoAnimationScreenshot.png";
const char* const kScreenshotLine = "DemoAnimationEvents asked for a screenshot at frame 45\n";
const char* const kLateScreenshotName = "DemoAnimationFrame90.png";
// What the driver reads back, in order: the cross-fade over half a second
// (the new clip's automatic fade-out over its last half second), its event,
// the queued clip starting once the new clip has stopped, the curve (in
// repeat, so 2 wraps to 0) and the mirrored clip's layer.
const char* const kDriverLines[] = {
    "DemoAnimationDriver frame 46 cross-fades to DemoRise: length 1.00, speed 1.00, normalized time 0.00, clips 2\n",
    "DemoAnimationDriver queued DemoBobCompressed - Queued Clone, playing False\n",
    "DemoAnimationDriver curve keys 3, at 0.25 0.81, at 0.5 1.50, at 2 0.00\n",
    "DemoAnimationDriver mirror plays DemoBobCompressed on layer 1 in Mirror: True\n",
    "DemoAnimationDriver frame 52 weights DemoBob 0.60, DemoRise 0.33, queued playing False\n",
    "DemoAnimationDriver frame 58 weights DemoBob 0.20, DemoRise 0.73, queued playing False\n",
    "DemoAnimationDriver OnRise 0.75 frame 61\n",
    "DemoAnimationDriver frame 64 weights DemoBob 0.00, DemoRise 0.75, queued playing False\n",
    "DemoAnimationDriver frame 70 weights DemoBob 0.00, DemoRise 0.37, queued playing False\n",
    "DemoAnimationDriver frame 76 weights DemoBob 0.00, DemoRise 0.00, queued playing True\n",
    "DemoAnimationDriver frame 82 weights DemoBob 0.00, DemoRise 0.00, queued playing True\n",
};

const std::string& AnimationGameRoot()
{
    return BuiltSceneGameRoot("animationgame", {"--animation-scene"});
}

} // namespace

TEST(AnimationGame, TheBatchPlayerBuildsAvatarsFromTheRigAndReadsTheStoredOne)
{
    const std::string& root = AnimationGameRoot();
    const std::string shot = GameDataFile(root, kScreenshotName);
    fs::remove(shot);
    const std::string home = GetTestHome() + "/home-animation-batch";
    fs::create_directories(home);
    const std::string log = home + "/Player.log";
    setenv("HOME", home.c_str(), 1);
    const int pid = StartProgram({root + "/Game/OrvikPlayer", "-batchmode", "-logfile", log}, home + "/output.txt", root);
    ASSERT_GT(pid, 0);
    const bool stored = WaitForLogLine(log, "DemoAvatar stored: ", 60.0);
    // The bobbing cube's clip (one second in repeat, captured at 30 frames a
    // second) calls its event once per cycle until the driver cross-fades it
    // out: two cycles.
    const bool driven = WaitForLogLine(log, "DemoAnimationDriver frame 82 ", 60.0);
    const bool clips = WaitForLogLine(log, "DemoClips: ", 30.0);
    const bool character = WaitForLogLine(log, "DemoCharacter: ", 30.0);
    kill(pid, SIGTERM);
    EXPECT_EQ(0, WaitForExit(pid, 30.0));
    const std::string text = ReadText(log);
    ASSERT_TRUE(stored) << text;
    ASSERT_TRUE(driven) << text;
    std::vector<int> frames;
    for (size_t at = text.find("DemoAnimationEvents OnBob "); at != std::string::npos; at = text.find("DemoAnimationEvents OnBob ", at + 1))
    {
        const size_t frame = text.find(" frame ", at);
        ASSERT_NE(std::string::npos, frame) << text;
        EXPECT_EQ(text.substr(at, frame - at), "DemoAnimationEvents OnBob 0.50");
        frames.push_back(std::atoi(text.c_str() + frame + 7));
    }
    ASSERT_EQ(frames.size(), 2u) << text;
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_EQ(frames[i] - frames[i - 1], 30) << text;
    // The script field the clip drives is the clip's ramp (2 per second over
    // each second) in the clip's own time, which runs with the captured frame
    // clock from when the animation woke; the script's wake-up time can lie
    // before it, or on the fixed step's clock when the load ends inside a
    // fixed step, so the lag between the two is whatever it is but the same
    // on every line until the driver fades the clip out.
    int checked = 0;
    double firstLag = 0.0;
    const size_t driverStart = text.find(kDriverLines[0]);
    for (size_t at = text.find("DemoAnimated height "); at < driverStart; at = text.find("DemoAnimated height ", at + 1))
    {
        float height = 0.0f, time = 0.0f;
        ASSERT_EQ(2, std::sscanf(text.c_str() + at, "DemoAnimated height %f time %f", &height, &time)) << text;
        double lag = time - height / 2.0;
        lag -= std::floor(lag + 0.5);
        EXPECT_GE(height, 0.0f) << text.substr(at, 60);
        EXPECT_LT(height, 2.0f) << text.substr(at, 60);
        if (checked == 0)
            firstLag = lag;
        EXPECT_NEAR(lag, firstLag, 2e-3) << text.substr(at, 60);
        ++checked;
    }
    EXPECT_GE(checked, 1) << text;
    size_t driverAt = 0;
    for (const char* line : kDriverLines)
    {
        const size_t at = text.find(line, driverAt);
        EXPECT_NE(std::string::npos, at) << line << text;
        driverAt = at == std::string::npos ? driverAt : at;
    }
    // The four clips the builder stored with the scene, reached through the
    // script's fields.
    ASSERT_TRUE(clips) << text;
    EXPECT_NE(std::string::npos, text.find("DemoClips: DemoBob, DemoBobCompressed, DemoWave, DemoHumanPose\n")) << text;
    // The character's animator woke with its override of the controller
    // (a refused controller or clip would log an engine error, checked below).
    ASSERT_TRUE(character) << text;
    EXPECT_NE(std::string::npos, text.find("DemoCharacter: animator True, enabled True\n")) << text;
    const std::string lines[] = {
        std::string("DemoAvatar humanoid: isValid True, isHuman True, left foot axis length ") + kLeftFootLength + "\n",
        "DemoAvatar generic: isValid True, isHuman False\n",
        "DemoAvatar traits: 54 bones, 92 muscles\n",
        std::string("DemoAvatar stored: isValid True, isHuman True, left foot axis length ") + kLeftFootLength + "\n",
    };
    size_t previous = 0;
    for (const std::string& line : lines)
    {
        const size_t at = text.find(line);
        EXPECT_NE(std::string::npos, at) << line << text;
        EXPECT_LE(previous, at) << line << text;
        previous = at == std::string::npos ? previous : at;
    }
    // Up to the quit the signal asks for, nothing but the script's own lines
    // names its source: the avatars built and loaded without an engine message.
    ExpectOnlyScriptMessagesNameASource(text.substr(0, text.find("Quit requested by signal")));
    // Frame 45 at twice the size, long written by frame 82.
    EXPECT_NE(std::string::npos, text.find(kScreenshotLine)) << text;
    EXPECT_EQ("", CompareScreenshotWithGolden(shot, "PlatformDependent/LinuxPlayer/Tests/Data/DemoAnimationBatchScreenshot.png", 2, 32));
}

TEST(AnimationGame, TheWindowedPlayerShowsFrames45And90OfTheAnimations)
{
    const std::string& root = AnimationGameRoot();
    const std::string shot = GameDataFile(root, kScreenshotName);
    const std::string late = GameDataFile(root, kLateScreenshotName);
    fs::remove(shot);
    fs::remove(late);
    const WindowedRun run = RunWindowedGame(root, "animation", "-force-gfx-st");
    EXPECT_EQ(0, run.status) << run.text;
    EXPECT_NE(std::string::npos, run.text.find(kScreenshotLine)) << run.text;
    EXPECT_NE(std::string::npos, run.text.find("DemoAnimationEvents quits\n")) << run.text;
    ExpectOnlyScriptMessagesNameASource(run.text);
    EXPECT_EQ("", CompareScreenshotWithGolden(shot, "PlatformDependent/LinuxPlayer/Tests/Data/DemoAnimationScreenshot.png", 2, 32));
    // After the cross-fade: the cube has risen to its new clip's end and the
    // mirrored cube beside it plays the compressed clip.
    EXPECT_NE(std::string::npos, run.text.find("DemoAnimationEvents asked for a screenshot at frame 90\n")) << run.text;
    EXPECT_EQ("", CompareScreenshotWithGolden(late, "PlatformDependent/LinuxPlayer/Tests/Data/DemoAnimationFrame90Screenshot.png", 2, 32));
    // Half a second into its cycle the cube's colour curve has turned its
    // material (stored blue, green 0.2) cyan: green 0.9 beside blue 0.95.
    ScreenshotPixels pixels;
    ASSERT_TRUE(ReadScreenshotPixels(shot, pixels));
    const std::vector<int> cube = ScreenshotPixelAt(pixels, 215, 240);
    EXPECT_GT(cube[1], cube[2] * 8 / 10) << ScreenshotColourText(cube);
    EXPECT_GT(cube[2], 2 * cube[0]) << ScreenshotColourText(cube);
    // Three quarters into its cycle the cylinder's upper bone leans 40
    // degrees towards the cube: its top has left the column it stands in
    // straight.
    const std::vector<int> leaning = ScreenshotPixelAt(pixels, 365, 289), column = ScreenshotPixelAt(pixels, 430, 319);
    EXPECT_GT(leaning[0], 150) << ScreenshotColourText(leaning);
    EXPECT_LT(column[0], 80) << ScreenshotColourText(column);
}
