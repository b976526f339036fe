// Helpers for tests of process-wide state (the console stream, standard
// output, the start-up registry): such tests run in a forked child so that
// every test starts from a fresh process state, whatever ran before it.
#pragma once

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Runtime/Utilities/LogAssert.h"

namespace logtest
{
struct ChildResult
{
    int exitCode = -1;  // the child's exit status, -1 when it did not exit
    int signal = 0;     // the signal that ended it, 0 when none
    std::string report; // what the child reported; empty when all its checks held
};

// Collects the failed checks of a child.
class Report
{
public:
    void Check(bool ok, const std::string& what)
    {
        if (!ok)
            m_Text += what + "\n";
    }
    template <class A, class B> void Equal(const A& actual, const B& expected, const std::string& what)
    {
        if (!(actual == expected))
        {
            std::ostringstream s;
            s << what << ": got [" << actual << "] expected [" << expected << "]\n";
            m_Text += s.str();
        }
    }
    const std::string& Text() const { return m_Text; }

private:
    std::string m_Text;
};

// Runs body (returning its report text) in a forked child. The child ends with
// _exit, so nothing of the parent's state is flushed or destroyed twice.
template <class Body> ChildResult RunInChild(Body body)
{
    std::fflush(stdout);
    std::fflush(stderr);
    int fds[2];
    ChildResult result;
    if (pipe(fds) != 0)
    {
        result.report = "pipe failed";
        return result;
    }
    pid_t pid = fork();
    if (pid < 0)
    {
        result.report = "fork failed";
        return result;
    }
    if (pid == 0)
    {
        close(fds[0]);
        std::string report = body();
        size_t done = 0;
        while (done < report.size())
        {
            ssize_t n = write(fds[1], report.data() + done, report.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        _exit(0);
    }
    close(fds[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof(buffer))) != 0)
    {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        result.report.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    return result;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool FileExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

inline int CountOpenDescriptors()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd"))
    {
        while (readdir(dir) != nullptr)
            ++count;
        closedir(dir);
    }
    return count;
}

// A fresh folder below the test HOME.
inline std::string MakeTempFolder(const std::string& base, const char* name)
{
    std::string tmpl = base + "/" + name + "-XXXXXX";
    if (mkdtemp(&tmpl[0]) == nullptr)
        return std::string();
    return tmpl;
}

// Points standard output at a file (in a child), so that what reaches it can be read.
inline bool RedirectStdoutTo(const std::string& path)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    bool ok = dup2(fd, STDOUT_FILENO) >= 0;
    close(fd);
    return ok;
}

// Records what reaches the console (type and formatted text) instead of
// writing it, while installed.
struct CapturedLine
{
    LogType type;
    std::string text;
};

class ConsoleCapture
{
public:
    ConsoleCapture()
    {
        Lines().clear();
        SetLogEntryHandler(&ConsoleCapture::Handler);
    }
    ~ConsoleCapture() { SetLogEntryHandler(nullptr); }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    std::vector<CapturedLine> Take()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        std::vector<CapturedLine> lines;
        lines.swap(Lines());
        return lines;
    }

private:
    static std::vector<CapturedLine>& Lines()
    {
        static std::vector<CapturedLine> s_Lines;
        return s_Lines;
    }
    static std::mutex& Mutex()
    {
        static std::mutex s_Mutex;
        return s_Mutex;
    }
    static bool Handler(LogType type, const char* format, va_list args)
    {
        std::string text = VFormat(format, args);
        std::lock_guard<std::mutex> lock(Mutex());
        Lines().push_back({type, text});
        return false;
    }
};
} // namespace logtest
