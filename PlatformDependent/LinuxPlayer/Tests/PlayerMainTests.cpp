// Runs the player executable, copied into temporary game folders laid out as
// <root>/Game/OrvikPlayer (the application folder is the executable's folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Testing/TestSupport.h"

namespace
{
namespace fs = std::filesystem;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A game folder holding a copy of the player and "mainData" in the given
// folders (relative to the root).
std::string MakeGame(const std::string& name, const std::vector<std::string>& dataFolders)
{
    fs::path root = fs::path(GetTestHome()) / name;
    fs::remove_all(root);
    fs::create_directories(root / "Game");
    fs::copy_file(ORVIK_PLAYER_PATH, root / "Game" / "OrvikPlayer");
    for (const std::string& folder : dataFolders)
    {
        fs::create_directories(root / folder);
        std::ofstream(root / folder / "mainData") << "data";
    }
    return root.string();
}

// Starts the player with its output (stdout and stderr) sent to outputPath, in
// the root folder.
pid_t StartPlayer(const std::string& root, const std::vector<std::string>& args, const std::string& outputPath)
{
    std::string exe = root + "/Game/OrvikPlayer";
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0)
    {
        int fd = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0 || dup2(fd, STDERR_FILENO) < 0 || chdir(root.c_str()) != 0)
            _exit(127);
        close(fd);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

// Runs the player; returns its exit status, or -1 when it did not exit.
int RunPlayer(const std::string& root, const std::vector<std::string>& args, const std::string& outputPath)
{
    pid_t pid = StartPlayer(root, args, outputPath);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PlayerMain, DataFolderIsRequired)
{
    struct Case
    {
        std::vector<std::string> dataFolders;
        int exitCode;
        std::string output;
    };
    const Case cases[] = {
        {{}, 1, "Failed to locate data folder\n"},
        {{"Game/Contents"}, 1, "Failed to locate data folder\n"},
        {{"Game/Contents/Resources/Data"}, 0, ""},
        {{"Game/Contents/Data"}, 0, ""},
        {{"Data"}, 0, ""},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        std::string root = MakeGame("game" + std::to_string(index++), c.dataFolders);
        std::string output = root + "/output.txt";
        EXPECT_EQ(c.exitCode, RunPlayer(root, {}, output)) << "case " << index;
        EXPECT_EQ(c.output, ReadFile(output)) << "case " << index;
    }
}

TEST(PlayerMain, LogfileSwitchReceivesTheConsole)
{
    std::string root = MakeGame("logged", {});
    std::string output = root + "/output.txt";
    std::string log = root + "/player.log";
    std::string cleaned = root + "/cleaned.log";
    EXPECT_EQ(1, RunPlayer(root, {"-logfile", log, "-cleanedLogFile", cleaned}, output));
    EXPECT_EQ("Failed to locate data folder\n", ReadFile(log));
    EXPECT_EQ("", ReadFile(output));
    EXPECT_TRUE(fs::exists(cleaned));

    // Without a value the console is standard output.
    EXPECT_EQ(1, RunPlayer(root, {"-LOGFILE", "-batchmode"}, output));
    EXPECT_EQ("Failed to locate data folder\n", ReadFile(output));
}

// The process state letter from /proc/<pid>/stat, 0 when unreadable.
char ProcessState(pid_t pid)
{
    std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : 0;
}

TEST(PlayerMain, FatalSignalPrintsAReportAndAborts)
{
    // Opening a FIFO as the log file blocks the player inside start-up, after
    // its handlers are installed; the signal is then sent from outside.
    std::string root = MakeGame("crash", {});
    std::string fifo = root + "/fifo";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    std::string output = root + "/output.txt";
    pid_t pid = StartPlayer(root, {"-logfile", fifo}, output);
    ASSERT_GT(pid, 0);
    for (int i = 0; i < 1000 && ProcessState(pid) != 'S'; ++i)
        usleep(10000);
    ASSERT_EQ('S', ProcessState(pid));
    kill(pid, SIGSEGV);
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
    std::string text = ReadFile(output);
    EXPECT_EQ(0u, text.find("Receiving unhandled NULL exception\n")) << text;
    EXPECT_NE(std::string::npos, text.find("OrvikPlayer")) << "stack trace: " << text;
}
} // namespace
