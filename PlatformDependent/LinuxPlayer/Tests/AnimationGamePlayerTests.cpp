// The real batch player on the demo game's animation scene: its script builds
// a humanoid and a generic avatar from the scene's rig at run time and reads
// the avatar the builder stored beside it; every line carries what the
// builder's own avatar gives (its left foot's axis reaching the ground); a
// second script names the four clips stored with the scene; and the player
// quits with status 0 on SIGTERM.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include "PlatformDependent/LinuxPlayer/Tests/DemoGameFolder.h"
#include "PlatformDependent/LinuxPlayer/Tests/PlayerChildHelpers.h"
#include "Testing/ChildProcess.h"
#include "Testing/TestSupport.h"

namespace
{
namespace fs = std::filesystem;
using namespace playerchild;

// The rig's left foot stands 0.08 above its root (Tools/DemoGame/DemoAnimation.h).
const char* const kLeftFootLength = "0.0800";
} // namespace

TEST(AnimationGame, TheBatchPlayerBuildsAvatarsFromTheRigAndReadsTheStoredOne)
{
    const std::string& root = BuiltSceneGameRoot("animationgame", {"--animation-scene"});
    const std::string home = GetTestHome() + "/home-animation-batch";
    fs::create_directories(home);
    const std::string log = home + "/Player.log";
    setenv("HOME", home.c_str(), 1);
    const int pid = StartProgram({root + "/Game/OrvikPlayer", "-batchmode", "-logfile", log}, home + "/output.txt", root);
    ASSERT_GT(pid, 0);
    const bool stored = WaitForLogLine(log, "DemoAvatar stored: ", 60.0);
    const bool clips = WaitForLogLine(log, "DemoClips: ", 30.0);
    kill(pid, SIGTERM);
    EXPECT_EQ(0, WaitForExit(pid, 30.0));
    const std::string text = ReadText(log);
    ASSERT_TRUE(stored) << text;
    // The four clips the builder stored with the scene, reached through the
    // script's fields.
    ASSERT_TRUE(clips) << text;
    EXPECT_NE(std::string::npos, text.find("DemoClips: DemoBob, DemoBobCompressed, DemoWave, DemoHumanPose\n")) << text;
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
}
