// The real batch player on the demo game's real-time GI scene: the run-time
// initialisation makes the runtime GI manager, which sets up its worker
// threads once and adds both systems without a complaint; asked to quit
// (the scene runs until then), the player quits promptly with status 0.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <regex>
#include <string>

#include "PlatformDependent/LinuxPlayer/Tests/DemoGameFolder.h"
#include "PlatformDependent/LinuxPlayer/Tests/PlayerChildHelpers.h"
#include "Testing/ChildProcess.h"
#include "Testing/TestSupport.h"

namespace
{
namespace fs = std::filesystem;
using namespace playerchild;
} // namespace

TEST(RealtimeGIGame, TheBatchPlayerSetsUpTheWorkersOnceAndQuits)
{
    const std::string& root = BuiltSceneGameRoot("realtimegigame", {"--gi-scene"});
    const std::string home = GetTestHome() + "/home-realtime-gi-batch";
    fs::create_directories(home);
    const std::string log = home + "/Player.log";
    setenv("HOME", home.c_str(), 1);
    const int pid = StartProgram({root + "/Game/OrvikPlayer", "-batchmode", "-logfile", log}, home + "/output.txt", root);
    ASSERT_GT(pid, 0);
    // The scene's script moves its light for as long as the player runs.
    EXPECT_TRUE(WaitForLogLine(log, " worker threads for Enlighten.\n", 60.0)) << ReadText(log);
    kill(pid, SIGTERM);
    EXPECT_EQ(0, WaitForExit(pid, 10.0)) << ReadText(log);
    const std::string text = ReadText(log);
    const std::regex setup("Setting up [0-9]+ worker threads for Enlighten\\.\n");
    EXPECT_EQ(1, std::distance(std::sregex_iterator(text.begin(), text.end(), setup), std::sregex_iterator())) << text;
    for (const char* fragment : {"Error adding system", "Failed loading system data", "does not fit its atlas"})
        EXPECT_EQ(std::string::npos, text.find(fragment)) << fragment << "\n" << text;
}
