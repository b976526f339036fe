// Runs the real player on the fields game: its script component logs the
// values its fields were loaded with.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Testing/ChildProcess.h"
#include "Testing/TestSupport.h"

namespace
{
namespace fs = std::filesystem;

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Builds the game, runs the player in batch mode for a moment, ends it with
// SIGTERM and returns its log.
std::string RunFieldsGame(const std::string& name, const std::vector<std::string>& builderOptions)
{
    const fs::path root = fs::path(GetTestHome()) / name;
    fs::remove_all(root);
    fs::create_directories(root / "Game");
    fs::copy_file(GetTestPath("ORVIK_PLAYER_PATH"), root / "Game" / "OrvikPlayer");
    std::vector<std::string> build = {GetTestPath("ORVIK_FIELDS_GAME_BUILDER_PATH"), (root / "Game/Contents/Resources/Data").string()};
    build.insert(build.end(), builderOptions.begin(), builderOptions.end());
    EXPECT_EQ(0, RunProgram(build));

    const std::string exe = (root / "Game" / "OrvikPlayer").string();
    const std::string log = (root / "player.log").string();
    const std::string output = (root / "output.txt").string();
    const pid_t pid = StartProgram({exe, "-batchmode", "-logfile", log}, output, root.string());
    // Up to a minute for the first scene (sanitizer builds on a loaded machine), then the quit.
    for (int waited = 0; waited < 60000 && ReadText(log).find("First scene loaded") == std::string::npos; waited += 20)
        usleep(20000);
    usleep(200000);
    kill(pid, SIGTERM);
    int status = 0;
    for (int waited = 0; waited <= 15000; waited += 10)
    {
        if (waitpid(pid, &status, WNOHANG) == pid)
            break;
        usleep(10000);
        if (waited == 15000)
        {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
    const std::string text = ReadText(log) + ReadText(output);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << text;
    return text;
}
} // namespace

TEST(FieldsGame, StoredFieldValuesReachTheScript)
{
    // The current layout, read as streamed data: every stored value.
    const std::string text = RunFieldsGame("current", {});
    EXPECT_NE(std::string::npos,
              text.find("FieldReporter count=7 ratio%=150 title=stored title values=3,1,4 target=Target inner=deep/2 tags=a|b\n"))
        << text;
}

TEST(FieldsGame, OlderLayoutLoadsByName)
{
    // The count converts from its 16-bit form, the missing ratio keeps the
    // script's default, the field the class no longer has is skipped.
    const std::string text = RunFieldsGame("older", {"--older-layout"});
    EXPECT_NE(std::string::npos,
              text.find("FieldReporter count=7 ratio%=25 title=stored title values=3,1,4 target=Target inner=deep/2 tags=a|b\n"))
        << text;
}
