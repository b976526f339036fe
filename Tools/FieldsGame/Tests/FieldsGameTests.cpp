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

int RunTool(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0)
    {
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Builds the game, runs the player in batch mode for a moment, ends it with
// SIGTERM and returns its log.
std::string RunFieldsGame(const std::string& name, const std::vector<std::string>& builderOptions)
{
    const fs::path root = fs::path(GetTestHome()) / name;
    fs::remove_all(root);
    fs::create_directories(root / "Game");
    fs::copy_file(GetTestPathFromEnvironment("ORVIK_PLAYER_PATH"), root / "Game" / "OrvikPlayer");
    std::vector<std::string> build = {GetTestPathFromEnvironment("ORVIK_FIELDS_GAME_BUILDER_PATH"),
                                      (root / "Game/Contents/Resources/Data").string()};
    build.insert(build.end(), builderOptions.begin(), builderOptions.end());
    EXPECT_EQ(0, RunTool(build));

    const std::string exe = (root / "Game" / "OrvikPlayer").string();
    const std::string log = (root / "player.log").string();
    const std::string output = (root / "output.txt").string();
    std::vector<std::string> args = {exe, "-batchmode", "-logfile", log};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0)
    {
        const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0 || dup2(fd, STDERR_FILENO) < 0 || chdir(root.c_str()) != 0)
            _exit(127);
        close(fd);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    // Up to ten seconds for the first scene, then the quit.
    for (int waited = 0; waited < 10000 && ReadText(log).find("First scene loaded") == std::string::npos; waited += 20)
        usleep(20000);
    usleep(200000);
    kill(pid, SIGTERM);
    int status = 0;
    for (int waited = 0; waited <= 5000; waited += 10)
    {
        if (waitpid(pid, &status, WNOHANG) == pid)
            break;
        usleep(10000);
        if (waited == 5000)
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
