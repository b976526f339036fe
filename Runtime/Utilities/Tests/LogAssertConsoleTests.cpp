// Where console output goes. The console stream is decided once per process
// and standard output/error are redirected, so each test runs in a child.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>

#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Testing/ChildProcess.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"

namespace
{
// What the loaded player settings would answer; each test runs in a child
// process, so the one value is never shared between tests.
int s_TestUsePlayerLog = -1;

int TestUsePlayerLog()
{
    return s_TestUsePlayerLog;
}

void SetTestUsePlayerLog(int usePlayerLog)
{
    s_TestUsePlayerLog = usePlayerLog;
    SetConsoleUsePlayerLogQuery(TestUsePlayerLog);
}

void WriteRaw(int fd, const char* text)
{
    if (write(fd, text, std::strlen(text)) < 0)
        std::abort();
}

std::string PlayerLogPath(const std::string& home)
{
    return home + "/Library/Logs/Orvik/Player.log";
}

void ExpectChildPassed(const ChildResult& child)
{
    EXPECT_EQ(0, child.exitCode) << "signal " << child.signal;
    EXPECT_EQ("", child.report);
}

TEST(LogAssertConsole, LogfileSwitchSendsStdoutAndStderrIntoTheFile)
{
    ExpectChildPassed(RunInChild(
        []
        {
            ChildReport r;
            std::string dir = MakeTempFolder(GetTestHome(), "logfile");
            std::string path = dir + "/x.log";
            setenv("HOME", dir.c_str(), 1);
            const char* args[] = {"player", "-logfile", path.c_str()};
            SetupArgv(3, args);

            LogOutputToSpecificFile(GetFirstValueForARGV("logfile").c_str());
            printf_console("console line\n");
            WriteRaw(STDOUT_FILENO, "stdout line\n");
            WriteRaw(STDERR_FILENO, "stderr line\n");
            DebugStringToFile("an error", 0, "f.cpp", 4, kError);
            // Loaded settings do not move a console that is already decided.
            SetTestUsePlayerLog(1);
            printf_console("later\n");

            r.Equal(ReadFileContent(path),
                    std::string("console line\nstdout line\nstderr line\nan error\n \n(Filename: f.cpp Line: 4)\n\nlater\n"), "log file");
            r.Equal(GetConsoleLogPath(), path, "console path");
            r.Check(!PathExists(PlayerLogPath(dir)), "no Player.log");
            SetConsoleUsePlayerLogQuery(nullptr);
            return r.Text();
        }));
}

TEST(LogAssertConsole, LogfileWithoutValueSelectsStandardOutput)
{
    const std::vector<std::vector<const char*>> commandLines = {
        {"player", "-logfile"},
        {"player", "-logfile", "-batchmode"},
    };
    for (const std::vector<const char*>& args : commandLines)
    {
        ExpectChildPassed(RunInChild(
            [&args]
            {
                ChildReport r;
                std::string dir = MakeTempFolder(GetTestHome(), "novalue");
                setenv("HOME", dir.c_str(), 1);
                r.Check(RedirectStdoutTo(dir + "/stdout.txt"), "redirect");
                std::vector<const char*> argv = args;
                SetupArgv(static_cast<int>(argv.size()), argv.data());

                LogOutputToSpecificFile(GetFirstValueForARGV("logfile").c_str());
                SetTestUsePlayerLog(1); // would choose Player.log if nothing were decided
                printf_console("to stdout\n");

                r.Equal(ReadFileContent(dir + "/stdout.txt"), std::string("to stdout\n"), "standard output");
                r.Check(!PathExists(PlayerLogPath(dir)), "no Player.log");
                r.Equal(GetConsoleLogPath(), std::string(), "console path");
                SetConsoleUsePlayerLogQuery(nullptr);
                return r.Text();
            }));
    }
}

TEST(LogAssertConsole, PlayerLogDecision)
{
    enum Home
    {
        kHomeSet,
        kHomeEmpty,
        kHomeUnset
    };
    enum Where
    {
        kStdout,
        kPlayerLog,
        kCustomFile,
        kDropped
    };
    struct Case
    {
        bool usePlayerLog;
        Home home;
        bool customFile;
        Where where;
    };
    const Case cases[] = {
        {false, kHomeSet, false, kStdout},   {false, kHomeSet, true, kStdout},    {true, kHomeSet, false, kPlayerLog},
        {true, kHomeSet, true, kCustomFile}, {true, kHomeEmpty, false, kDropped}, {true, kHomeUnset, false, kDropped},
    };
    for (const Case& c : cases)
    {
        ChildResult child = RunInChild(
            [&c]
            {
                ChildReport r;
                std::string dir = MakeTempFolder(GetTestHome(), "playerlog");
                std::string stdoutPath = dir + "/stdout.txt";
                std::string customPath = dir + "/custom.log";
                r.Check(RedirectStdoutTo(stdoutPath), "redirect");
                if (c.home == kHomeSet)
                    setenv("HOME", dir.c_str(), 1);
                else if (c.home == kHomeEmpty)
                    setenv("HOME", "", 1);
                else
                    unsetenv("HOME");
                if (c.customFile)
                    setenv("ORVIK_LOG_FILE", customPath.c_str(), 1);
                else
                    unsetenv("ORVIK_LOG_FILE");

                // Before the settings exist, lines go to standard output.
                printf_console("early\n");
                SetTestUsePlayerLog(c.usePlayerLog ? 1 : 0);
                printf_console("line\n");
                printf_console("line 2\n");
                WriteRaw(STDOUT_FILENO, "raw\n");

                const std::string logged = "line\nline 2\nraw\n";
                switch (c.where)
                {
                case kStdout:
                    r.Equal(ReadFileContent(stdoutPath), "early\n" + logged, "standard output");
                    r.Check(!PathExists(PlayerLogPath(dir)) && !PathExists(customPath), "no log file");
                    r.Equal(GetConsoleLogPath(), std::string(), "console path");
                    break;
                case kPlayerLog:
                    r.Equal(ReadFileContent(stdoutPath), std::string("early\n"), "standard output");
                    r.Equal(ReadFileContent(PlayerLogPath(dir)), logged, "Player.log");
                    r.Equal(GetConsoleLogPath(), PlayerLogPath(dir), "console path");
                    break;
                case kCustomFile:
                    r.Equal(ReadFileContent(stdoutPath), std::string("early\n"), "standard output");
                    r.Equal(ReadFileContent(customPath), logged, "custom log");
                    r.Check(PathExists(dir + "/Library/Logs/Orvik"), "log folder created anyway");
                    r.Check(!PathExists(PlayerLogPath(dir)), "no Player.log");
                    r.Equal(GetConsoleLogPath(), customPath, "console path");
                    break;
                case kDropped:
                    r.Equal(ReadFileContent(stdoutPath), std::string("early\nraw\n"), "standard output");
                    r.Check(!PathExists(dir + "/Library"), "no log folder");
                    r.Equal(GetConsoleLogPath(), std::string(), "console path");
                    break;
                }
                SetConsoleUsePlayerLogQuery(nullptr);
                return r.Text();
            });
        EXPECT_EQ(0, child.exitCode);
        EXPECT_EQ("", child.report) << "usePlayerLog " << c.usePlayerLog << " home " << c.home << " custom " << c.customFile;
    }
}

TEST(LogAssertConsole, FailedLogFileIsRetriedWithoutLeaks)
{
    ExpectChildPassed(RunInChild(
        []
        {
            ChildReport r;
            std::string dir = MakeTempFolder(GetTestHome(), "retry");
            std::string stdoutPath = dir + "/stdout.txt";
            std::string logPath = dir + "/later/log.txt"; // its folder does not exist yet
            r.Check(RedirectStdoutTo(stdoutPath), "redirect");
            setenv("HOME", dir.c_str(), 1);
            setenv("ORVIK_LOG_FILE", logPath.c_str(), 1);
            SetTestUsePlayerLog(1);

            const int before = CountOpenDescriptors();
            for (int i = 0; i < 5; ++i)
                printf_console("lost %d\n", i);
            r.Equal(CountOpenDescriptors(), before, "descriptors after failed opens");

            mkdir((dir + "/later").c_str(), 0700);
            printf_console("kept\n");
            WriteRaw(STDOUT_FILENO, "raw\n");
            r.Equal(ReadFileContent(logPath), std::string("kept\nraw\n"), "log file");
            // The log file and one saved copy of standard output.
            r.Equal(CountOpenDescriptors(), before + 2, "descriptors once opened");

            ResetStdout();
            r.Equal(CountOpenDescriptors(), before + 1, "descriptors after ResetStdout");
            WriteRaw(STDOUT_FILENO, "back\n");
            r.Equal(ReadFileContent(stdoutPath), std::string("back\n"), "standard output: dropped lines never reached it");
            SetConsoleUsePlayerLogQuery(nullptr);
            return r.Text();
        }));
}

TEST(LogAssertConsole, UnopenableLogfileLeavesTheChoiceToPlayerLog)
{
    ExpectChildPassed(RunInChild(
        []
        {
            ChildReport r;
            std::string dir = MakeTempFolder(GetTestHome(), "unopenable");
            std::string stdoutPath = dir + "/stdout.txt";
            r.Check(RedirectStdoutTo(stdoutPath), "redirect");
            setenv("HOME", dir.c_str(), 1);
            unsetenv("ORVIK_LOG_FILE");

            const int before = CountOpenDescriptors();
            LogOutputToSpecificFile((dir + "/missing/x.log").c_str());
            printf_console("a\n");
            SetTestUsePlayerLog(1);
            printf_console("b\n");

            r.Equal(ReadFileContent(stdoutPath), std::string("a\n"), "standard output");
            r.Equal(ReadFileContent(PlayerLogPath(dir)), std::string("b\n"), "Player.log");
            // Standard output is saved once although both paths redirect it.
            r.Equal(CountOpenDescriptors(), before + 2, "descriptors");
            ResetStdout();
            WriteRaw(STDOUT_FILENO, "c\n");
            r.Equal(ReadFileContent(stdoutPath), std::string("a\nc\n"), "standard output restored at its position");
            SetConsoleUsePlayerLogQuery(nullptr);
            return r.Text();
        }));
}

bool RedirectStderrTo(const std::string& path)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const bool redirected = fd >= 0 && dup2(fd, STDERR_FILENO) >= 0;
    if (fd >= 0)
        close(fd);
    return redirected;
}

TEST(LogAssertConsole, UnopenableLogfileSaysWhyOnStandardError)
{
    struct Case
    {
        std::string name; // relative to the test folder
        std::string reason;
    };
    const Case cases[] = {
        {"missing/x.log", "No such file or directory"},
        {"folder", "Is a directory"},
        {std::string(300, 'a') + ".log", "File name too long"},
    };
    for (const Case& c : cases)
    {
        ExpectChildPassed(RunInChild(
            [&c]
            {
                ChildReport r;
                std::string dir = MakeTempFolder(GetTestHome(), "unopenablewhy");
                mkdir((dir + "/folder").c_str(), 0700);
                r.Check(RedirectStdoutTo(dir + "/stdout.txt"), "redirect stdout");
                r.Check(RedirectStderrTo(dir + "/stderr.txt"), "redirect stderr");
                setenv("HOME", dir.c_str(), 1);
                unsetenv("ORVIK_LOG_FILE");

                const std::string path = dir + "/" + c.name;
                LogOutputToSpecificFile(path.c_str());
                SetTestUsePlayerLog(1);
                printf_console("b\n");

                // One line, then the fallback as before.
                r.Equal(ReadFileContent(dir + "/stderr.txt"),
                        "Could not open the log file " + path + " (" + c.reason + "): the default console is used instead.\n", "stderr");
                r.Equal(ReadFileContent(PlayerLogPath(dir)), std::string("b\n"), "Player.log");
                SetConsoleUsePlayerLogQuery(nullptr);
                return r.Text();
            }));
    }
}

TEST(LogAssertConsole, DroppedConsoleLinesAreReportedOnce)
{
    // No usable home: console lines stay dropped, and standard error says so
    // once, however many lines follow.
    for (bool homeIsAFile : {false, true})
    {
        ExpectChildPassed(RunInChild(
            [homeIsAFile]
            {
                ChildReport r;
                std::string dir = MakeTempFolder(GetTestHome(), "dropped");
                std::string stdoutPath = dir + "/stdout.txt";
                std::string stderrPath = dir + "/stderr.txt";
                std::string home = dir + "/home";
                r.Check(RedirectStdoutTo(stdoutPath), "redirect stdout");
                r.Check(RedirectStderrTo(stderrPath), "redirect stderr");
                if (homeIsAFile)
                {
                    WriteFileContent(home, "not a folder");
                    setenv("HOME", home.c_str(), 1);
                }
                else
                    unsetenv("HOME");
                unsetenv("ORVIK_LOG_FILE");

                SetTestUsePlayerLog(1);
                for (int i = 0; i < 3; ++i)
                    printf_console("dropped %d\n", i);

                r.Equal(ReadFileContent(stdoutPath), std::string(), "standard output");
                const std::string expected =
                    homeIsAFile
                        ? "Could not open the player log " + home +
                              "/Library/Logs/Orvik/Player.log (Not a directory): console lines are dropped until it can be opened.\n"
                        : std::string("No player log: HOME is not set, so console lines are dropped.\n");
                r.Equal(ReadFileContent(stderrPath), expected, "stderr");
                SetConsoleUsePlayerLogQuery(nullptr);
                return r.Text();
            }));
    }
}

TEST(LogAssertConsole, ThreadsRacingToDecideOpenOneLogFile)
{
    ExpectChildPassed(RunInChild(
        []
        {
            ChildReport r;
            std::string dir = MakeTempFolder(GetTestHome(), "race");
            setenv("HOME", dir.c_str(), 1);
            unsetenv("ORVIK_LOG_FILE");
            SetTestUsePlayerLog(1);

            const int before = CountOpenDescriptors();
            const int kThreads = 8, kLines = 50;
            std::atomic<bool> go{false};
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t)
            {
                threads.emplace_back(
                    [t, &go]
                    {
                        while (!go.load())
                        {
                        }
                        for (int i = 0; i < kLines; ++i)
                            printf_console("t%d line %d\n", t, i);
                    });
            }
            go = true;
            for (std::thread& t : threads)
                t.join();

            std::string content = ReadFileContent(PlayerLogPath(dir));
            size_t lines = 0;
            for (char ch : content)
                lines += ch == '\n';
            r.Equal(lines, static_cast<size_t>(kThreads * kLines), "lines in Player.log");
            for (int t = 0; t < kThreads; ++t)
                r.Check(content.find("t" + std::to_string(t) + " line " + std::to_string(kLines - 1) + "\n") != std::string::npos,
                        "last line of thread " + std::to_string(t));
            r.Equal(CountOpenDescriptors(), before + 2, "descriptors: one log file, one saved stdout");
            SetConsoleUsePlayerLogQuery(nullptr);
            return r.Text();
        }));
}
} // namespace
