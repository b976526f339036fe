// What the tests that start the real player as a child process share: the
// whole of a file as text, waiting for a log line or for the child's exit,
// a command's output, a windowed run of a scene game and the checks every
// scene game's log gets.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/Foundation/TimeSinceStartup.h"
#include "Testing/ChildProcess.h"
#include "Testing/TestSupport.h"

namespace playerchild
{
inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool WaitForLogLine(const std::string& log, const std::string& line, double timeout = 30.0)
{
    const double start = GetTimeSinceStartup();
    while (GetTimeSinceStartup() - start < timeout)
    {
        if (ReadText(log).find(line) != std::string::npos)
            return true;
        usleep(10000);
    }
    return false;
}

// Waits for the player to exit (SIGTERM after the timeout): its exit status, or -1.
inline int WaitForExit(int pid, double timeout = 30.0)
{
    const double start = GetTimeSinceStartup();
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) != pid)
    {
        if (GetTimeSinceStartup() - start > timeout)
        {
            kill(pid, SIGTERM);
            waitpid(pid, &status, 0);
            return -1;
        }
        usleep(10000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The command's standard output without trailing spaces and line ends.
inline std::string CommandOutput(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (fgets(buffer, sizeof(buffer), pipe) != nullptr)
            out += buffer;
        pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

// The line the device client logs for a threading switch: "-force-gfx-mt"
// makes a render thread, "-force-gfx-st" none.
inline std::string DeviceClientLine(const char* threading)
{
    return std::string("GfxDevice: creating device client; threaded=") + (std::strcmp(threading, "-force-gfx-mt") == 0 ? "1" : "0");
}

struct WindowedRun
{
    int status = -1;  // the exit status; -1 when not started or stopped at the timeout
    std::string text; // the log
};

// Runs the game laid out under root (<root>/Game/OrvikPlayer) windowed at
// 640 x 480 with a threading switch (and the extra arguments), its HOME and
// log in <test home>/home-<name>-mt (or -st), until it quits by itself
// (SIGTERM after 60 s).
inline WindowedRun RunWindowedGame(const std::string& root, const std::string& name, const char* threading,
                                   const std::vector<std::string>& extraArgs = {})
{
    const std::string home = GetTestHome() + "/home-" + name + (threading + std::strlen("-force-gfx"));
    std::filesystem::create_directories(home);
    const std::string log = home + "/Player.log";
    std::filesystem::remove(log);
    setenv("HOME", home.c_str(), 1);
    WindowedRun run;
    std::vector<std::string> command = {root + "/Game/OrvikPlayer", "-logfile", log,      "-screen-width", "640", "-screen-height", "480",
                                        "-screen-fullscreen",       "0",        threading};
    command.insert(command.end(), extraArgs.begin(), extraArgs.end());
    const int pid = StartProgram(command, home + "/output.txt", root);
    if (pid > 0)
        run.status = WaitForExit(pid, 60.0);
    run.text = ReadText(log);
    return run;
}

// The only log messages that name their source are the scripts' own (through
// the scripts' log bindings).
inline void ExpectOnlyScriptMessagesNameASource(const std::string& text)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind("(Filename: ", 0) == 0)
        {
            EXPECT_NE(std::string::npos, line.find("ScriptBindings.cpp")) << line << "\n" << text;
        }
    }
}
} // namespace playerchild
