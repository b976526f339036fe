#include "Testing/XvfbEnvironment.h"

#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

int StartXvfb(std::string& failure)
{
    int fds[2];
    if (pipe(fds) != 0)
    {
        failure = "pipe failed";
        return -1;
    }
    const std::string fd = std::to_string(fds[1]);
    const pid_t pid = fork();
    if (pid == 0)
    {
        close(fds[0]);
        // A key the tests hold over a few frames must not repeat, however
        // slowly a loaded machine runs those frames: the repeat waits 30 s.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset", "-ardelay",
               "30000", nullptr);
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0)
    {
        close(fds[0]);
        failure = "fork failed";
        return -1;
    }
    // The server writes its display number and a newline once it accepts clients.
    std::string number;
    pollfd wait = {fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&wait, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty())
    {
        failure = "Xvfb did not start";
        StopXvfb(pid);
        return -1;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    return pid;
}

void StopXvfb(int pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}
