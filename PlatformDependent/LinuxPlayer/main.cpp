// Process entry of the player.
#include <csignal>
#include <cstdlib>
#include <execinfo.h>
#include <initializer_list>
#include <unistd.h>

#include "PlatformDependent/LinuxPlayer/PlayerMain.h"

namespace
{
// Room to report a stack overflow from its own stack.
alignas(16) char s_SignalStack[64 * 1024];

void WriteAll(int fd, const char* text, size_t size)
{
    while (size > 0)
    {
        ssize_t n = write(fd, text, size);
        if (n <= 0)
            return;
        text += n;
        size -= static_cast<size_t>(n);
    }
}

// Only async-signal-safe calls: the process state is unknown here.
void HandleFatalSignal(int)
{
    static const char kMessage[] = "Receiving unhandled NULL exception\n";
    WriteAll(STDOUT_FILENO, kMessage, sizeof(kMessage) - 1);
    void* frames[64];
    int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, STDOUT_FILENO);
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

void InstallFatalSignalHandlers()
{
    // backtrace loads its unwinder on first use, which is not safe in a handler.
    void* frame[1];
    backtrace(frame, 1);

    stack_t stack = {};
    stack.ss_sp = s_SignalStack;
    stack.ss_size = sizeof(s_SignalStack);
    sigaltstack(&stack, nullptr);

    struct sigaction action = {};
    action.sa_handler = HandleFatalSignal;
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        sigaction(sig, &action, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    InstallFatalSignalHandlers();
    return PlayerMain(argc, argv);
}
