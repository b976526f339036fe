/*
 * Runs test bodies and outside programs in forked children and brings their results back to the
 * parent. A report travels through a pipe: ForkWithReportPipe hands each side its own end, the
 * child finishes in EndChild, and the parent collects in AwaitChild. Programs take a second path,
 * where StartProgram forks and execs and WaitForProgram turns the wait status into one number.
 * Each pid needs exactly one wait, which also reaps the child.
 */
#include "Testing/ChildProcess.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

int ForkWithReportPipe(int& reportFd, std::string& failure)
{
    // Fork copies unflushed stdio buffers, so text left here could be printed by both processes.
    std::fflush(stdout);
    std::fflush(stderr);
    int fds[2];
    if (pipe(fds) != 0)
    {
        failure = "pipe failed";
        return -1;
    }
    const pid_t pid = fork();
    if (pid < 0)
    {
        close(fds[0]);
        close(fds[1]);
        failure = "fork failed";
        return -1;
    }
    if (pid == 0)
    {
        close(fds[0]);
        reportFd = fds[1];
        return 0;
    }
    // The parent must drop its write end, or the read loop in AwaitChild would never see end of
    // file.
    close(fds[1]);
    reportFd = fds[0];
    return pid;
}

void EndChild(int reportFd, const std::string& report)
{
    size_t done = 0;
    while (done < report.size())
    {
        // A write may be partial: if 4096 of 10000 bytes go out, the next call sends the remaining
        // 5904.
        const ssize_t n = write(reportFd, report.data() + done, report.size() - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    _exit(0);
}

ChildResult AwaitChild(int pid, int reportFd)
{
    ChildResult result;
    char buffer[4096];
    ssize_t n;
    // Drain the pipe before waitpid; a child blocked on a full pipe could never exit.
    while ((n = read(reportFd, buffer, sizeof(buffer))) != 0)
    {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        result.report.append(buffer, static_cast<size_t>(n));
    }
    close(reportFd);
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

int CountOpenDescriptors()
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

bool RedirectStdoutTo(const std::string& path)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    const bool ok = dup2(fd, STDOUT_FILENO) >= 0;
    close(fd);
    return ok;
}

int StartProgram(const std::vector<std::string>& args, const std::string& outputPath, const std::string& workingFolder)
{
    if (args.empty())
        return -1;
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0)
    {
        if (!outputPath.empty())
        {
            const int fd = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0 || dup2(fd, STDERR_FILENO) < 0)
                _exit(127);
            close(fd);
        }
        if (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0)
            _exit(127);
        execv(argv[0], argv.data());
        // Reached only when execv fails, so a missing program shows up as exit status 127, not -1.
        _exit(127);
    }
    return pid;
}

int WaitForProgram(int pid)
{
    int status = 0;
    // A negative pid must not reach waitpid, where -1 means any child.
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunProgram(const std::vector<std::string>& args, const std::string& outputPath, const std::string& workingFolder)
{
    return WaitForProgram(StartProgram(args, outputPath, workingFolder));
}
