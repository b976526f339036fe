// The real player with "-nscreenid": the owner program (NScreenOwner) makes
// the shared block at the batch screen's size with some input in it; the demo
// game runs its frames and quits by itself, and the block then holds the
// player's last frame and the answers to the input.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <csignal>
#include <sys/wait.h>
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
    const std::string owner = GetTestPath("ORVIK_NSCREEN_OWNER_PATH");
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
    // Rows come bottom first: the bottom row ends on the demo's ground plane
    // under the right camera (a grey, lit or in a shadow, neither the clear
    // nor a sky), and begins on the left camera's view (the ground or, once
    // it has backed away, its sky; never the clear colour or the right
    // camera's sky); the last pixel is the right camera's own sky.
    int r = -1, g = -1, b = -1, a = -1;
    ASSERT_EQ(4, std::sscanf(block["firstRowEnd"].c_str(), "%d,%d,%d,%d", &r, &g, &b, &a)) << block["firstRowEnd"];
    EXPECT_TRUE(a == 255 && r >= 40 && r <= 240 && std::abs(r - g) <= 30 && std::abs(g - b) <= 30) << block["firstRowEnd"];
    EXPECT_NE("51,102,153,255", block["firstRowEnd"]);
    EXPECT_NE("89,98,115,255", block["firstRowEnd"]);
    EXPECT_NE("89,140,230,255", block["firstRowEnd"]);
    EXPECT_NE("", block["first"]);
    EXPECT_NE("51,102,153,255", block["first"]);
    EXPECT_NE("89,98,115,255", block["first"]);
    EXPECT_EQ("89,98,115,255", block["last"]);
}

bool WaitForLogText(const std::string& path, const std::string& text, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 20)
    {
        std::ifstream file(path);
        const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (content.find(text) != std::string::npos)
            return true;
        usleep(20000);
    }
    return false;
}

std::string ReadText(const std::string& path)
{
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A peer that cuts the block or scribbles over every word of it while the
// player runs: the player logs, stops the bridge or goes on, and ends
// normally on SIGTERM.
TEST(NScreenPlayer, AHostilePeerNeitherCrashesNorStopsThePlayer)
{
    const std::string owner = GetTestPath("ORVIK_NSCREEN_OWNER_PATH");
    const fs::path root = fs::path(GetTestHome()) / "nscreen-hostile";
    fs::remove_all(root);
    ASSERT_TRUE(BuildDemoGameFolder(root.string()));
    struct Case
    {
        const char* what;
        std::vector<std::string> peer; // after the block's name
        const char* logLine;           // a line the player must log, or none
    };
    const Case cases[] = {
        {"shrink", {"shrink", "", "100"}, "the shared block was made smaller than the bridge needs"},
        {"scribble", {"scribble", "", "1500", "7"}, nullptr},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string id = std::to_string(800000 + getpid() % 100000) + std::to_string(index++);
        const std::string name = "OrvikRemoteGameNScreen" + id;
        const std::string ownerOutput = (root / "owner.txt").string();
        ASSERT_EQ(0, RunProgram({owner, "create", name, "640", "480"}, ownerOutput));
        const std::string log = (root / "player.log").string();
        fs::remove(log);
        // "-demo-stay": the demo would quit after its frames, perhaps while the peer is at work.
        const int pid = StartProgram({(root / "Game/OrvikPlayer").string(), "-batchmode", "-logfile", log, "-nscreenid", id, "-demo-stay"},
                                     (root / "output.txt").string(), root.string());
        ASSERT_GT(pid, 0);
        const bool started = WaitForLogText(log, "First scene loaded", 30000);
        std::vector<std::string> peer = c.peer;
        peer.insert(peer.begin(), owner);
        peer[2] = name;
        const int peerStatus = RunProgram(peer, ownerOutput);
        if (c.logLine != nullptr)
            WaitForLogText(log, c.logLine, 30000);
        kill(pid, SIGTERM);
        int status = -1;
        for (int waited = 0; waited < 60000 && status == -1; waited += 10)
        {
            int raw = 0;
            if (waitpid(pid, &raw, WNOHANG) == pid)
                status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
            else
                usleep(10000);
        }
        if (status == -1)
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        RunProgram({owner, "remove", name});
        const std::string text = ReadText(log) + ReadText((root / "output.txt").string());
        EXPECT_TRUE(started) << text;
        EXPECT_EQ(0, peerStatus) << ReadText(ownerOutput);
        EXPECT_EQ(0, status) << text;
        if (c.logLine != nullptr)
        {
            EXPECT_NE(std::string::npos, text.find(c.logLine)) << text;
        }
        EXPECT_EQ(std::string::npos, text.find("AddressSanitizer")) << text;
        EXPECT_EQ(std::string::npos, text.find("runtime error:")) << text;
    }
}
} // namespace
