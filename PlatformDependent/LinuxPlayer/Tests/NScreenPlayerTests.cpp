// The real player with "-nscreenid": the owner program (NScreenOwner) makes
// the shared block at the batch screen's size with some input in it; the demo
// game runs its frames and quits by itself, and the block then holds the
// player's last frame and the answers to the input.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "PlatformDependent/LinuxPlayer/Tests/DemoGameFolder.h"
#include "Testing/ChildProcess.h"
#include "Testing/TestSupport.h"

namespace
{
namespace fs = std::filesystem;

std::map<std::string, std::string> ReadBlock(const std::string& owner, const std::string& name, const std::string& output)
{
    std::map<std::string, std::string> values;
    if (RunProgram({owner, "read", name}, output) != 0)
        return values;
    std::ifstream file(output);
    std::string line;
    while (std::getline(file, line))
    {
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

TEST(NScreenPlayer, TheDemoSendsItsFramesToTheOwnersBlockAndAnswersItsInput)
{
    const std::string owner = GetTestPathFromEnvironment("ORVIK_NSCREEN_OWNER_PATH");
    const fs::path root = fs::path(GetTestHome()) / "nscreen-player";
    fs::remove_all(root);
    ASSERT_TRUE(BuildDemoGameFolder(root.string()));

    const std::string id = std::to_string(700000 + getpid() % 100000);
    const std::string name = "OrvikRemoteGameNScreen" + id;
    const std::string ownerOutput = (root / "owner.txt").string();
    ASSERT_EQ(0, RunProgram({owner, "create", name, "640", "480"}, ownerOutput));
    // A key down, a mouse button pressed and a reset request.
    ASSERT_EQ(0, RunProgram({owner, "set", name, "32=1", "36=97", "164=4", "24=0", "28=0", "12=1"}, ownerOutput));

    const std::string log = (root / "player.log").string();
    const int status = RunProgram({(root / "Game/OrvikPlayer").string(), "-batchmode", "-logfile", log, "-nscreenid", id},
                                  (root / "output.txt").string(), root.string());
    std::map<std::string, std::string> block = ReadBlock(owner, name, ownerOutput);
    RunProgram({owner, "remove", name});

    std::ifstream logFile(log);
    const std::string text((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    EXPECT_EQ(0, status) << text;
    EXPECT_NE(std::string::npos, text.find("DemoDriver quits")) << text;
    // Every pixel of the 640 x 480 frame came, opaque; the input was taken and answered.
    EXPECT_EQ(std::to_string(640 * 480), block["opaque"]);
    EXPECT_EQ("0", block["keyCount"]);
    EXPECT_EQ("0", block["reset"]);
    EXPECT_EQ("2", block["buttonState"]);
    EXPECT_EQ(block["first"], block["last"]) << "one clear colour";
}
} // namespace
