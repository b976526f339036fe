// Runs the real player in batch mode on the start-up game (Tools/StartupGame):
// its probe's start-up method runs once, after the first scene woke and before
// its first frame, and its scripts use the managed class library, in a game
// without a runtime configuration of its own and in one with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

#include "Testing/ChildProcess.h"
#include "Testing/TestSupport.h"

namespace
{
namespace fs = std::filesystem;

std::string ReadStartupGameText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The index of the first line that starts with the text, or -1.
int LineStartingWith(const std::vector<std::string>& lines, const std::string& text)
{
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (lines[i].compare(0, text.size(), text) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

int CountLinesStartingWith(const std::vector<std::string>& lines, const std::string& text)
{
    int count = 0;
    for (const std::string& line : lines)
        count += line.compare(0, text.size(), text) == 0 ? 1 : 0;
    return count;
}

// Builds the game under the test home, its data in Game/Contents/Data, whose
// "Managed/etc" is then the runtime's configuration folder; writes the game's
// runtime configuration there unless it is empty; runs the player until the
// probe quits it (ended after two minutes) and returns the lines of its log.
std::vector<std::string> RunStartupGame(const std::string& name, const std::string& runtimeConfiguration)
{
    const fs::path root = fs::path(GetTestHome()) / name;
    fs::remove_all(root);
    fs::create_directories(root / "Game");
    const fs::path data = root / "Game/Contents/Data";
    EXPECT_EQ(0, RunProgram({GetTestPath("ORVIK_STARTUP_GAME_BUILDER_PATH"), data.string()}, (root / "builder.txt").string()));
    EXPECT_FALSE(fs::exists(data / "Managed/etc"));
    if (!runtimeConfiguration.empty())
    {
        fs::create_directories(data / "Managed/etc/mono");
        std::ofstream(data / "Managed/etc/mono/config") << runtimeConfiguration;
    }
    fs::copy_file(GetTestPath("ORVIK_PLAYER_PATH"), root / "Game/OrvikPlayer");

    const fs::path log = root / "player.log";
    const pid_t pid = StartProgram({(root / "Game/OrvikPlayer").string(), "-batchmode", "-logfile", log.string()},
                                   (root / "output.txt").string(), root.string());
    int status = 0;
    bool exited = false;
    for (int waited = 0; waited < 120000 && !exited; waited += 20)
    {
        exited = waitpid(pid, &status, WNOHANG) == pid;
        if (!exited)
            usleep(20000);
    }
    if (!exited)
    {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    const std::string text = ReadStartupGameText(log) + ReadStartupGameText(root / "output.txt");
    EXPECT_TRUE(exited && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << text;
    return SplitLines(text);
}

// The probe's lines of the managed class library, the last one the call into
// the native library that only the game's own configuration names.
std::vector<std::string> ClassLibraryLines(const std::string& nativeResult)
{
    return {"ClassLibrary floats: 1.1 0.667 0.10|1.2E+004 (1.2, -0.5, 2.0)",
            "ClassLibrary parsing: 2.75 True -0.0015 False",
            "ClassLibrary time: True True Local",
            "ClassLibrary utf8: 11 C3-B8-E2-82-AC True",
            "ClassLibrary dictionary: 2 7 False",
            "ClassLibrary linq: 4,16,36,64,100 3",
            "ClassLibrary regex: a1b2c3 True",
            "ClassLibrary native: " + nativeResult};
}

void ExpectClassLibraryLines(const std::vector<std::string>& lines, const std::string& nativeResult)
{
    for (const std::string& expected : ClassLibraryLines(nativeResult))
        EXPECT_EQ(1, std::count(lines.begin(), lines.end(), expected)) << expected << "\n" << ::testing::PrintToString(lines);
}

// The probe's start-up method logs once (the class listed before it is
// missing and skipped without a message): after the scene's objects woke,
// before the first frame.
void ExpectStartupMethodOrder(const std::vector<std::string>& lines)
{
    EXPECT_EQ(1, CountLinesStartingWith(lines, "StartupProbe start-up method call ")) << ::testing::PrintToString(lines);
    const int awake = LineStartingWith(lines, "StartupProbe Awake");
    const int enabled = LineStartingWith(lines, "StartupProbe OnEnable");
    const int startup = LineStartingWith(lines, "StartupProbe start-up method call 1");
    const int loaded = LineStartingWith(lines, "First scene loaded: mainData");
    const int start = LineStartingWith(lines, "StartupProbe Start");
    ASSERT_TRUE(awake >= 0 && enabled >= 0 && startup >= 0 && loaded >= 0 && start >= 0) << ::testing::PrintToString(lines);
    EXPECT_LT(awake, enabled);
    EXPECT_LT(enabled, startup);
    EXPECT_LT(startup, loaded);
    EXPECT_LT(loaded, start);
}

TEST(StartupGame, WithoutARuntimeConfigurationOfItsOwn)
{
    const std::vector<std::string> lines = RunStartupGame("no-configuration", "");
    ExpectStartupMethodOrder(lines);
    // The native library only a game's configuration names is not found.
    ExpectClassLibraryLines(lines, "DllNotFoundException");
}

TEST(StartupGame, WithItsOwnRuntimeConfiguration)
{
    const std::string configuration = "<configuration>\n"
                                      "  <dllmap dll=\"OrvikStartupNative\" target=\"libc.so.6\" os=\"!windows\"/>\n"
                                      "</configuration>\n";
    const std::vector<std::string> lines = RunStartupGame("game-configuration", configuration);
    ExpectStartupMethodOrder(lines);
    ExpectClassLibraryLines(lines, "42");
}
} // namespace
