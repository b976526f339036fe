// What the tests that start the real player as a child process share: the
// whole of a file as text, waiting for a log line or for the child's exit,
// and a command's output.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "PlatformDependent/Linux/TimeSinceStartup.h"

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
        usleep(50000);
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
        usleep(50000);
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
} // namespace playerchild
