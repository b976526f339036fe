#include "PlatformDependent/Linux/QuitSignals.h"

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "Runtime/Input/InputManager.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Written by the handler, which may run on any thread, read and cleared on
// the main thread; a lock-free atomic is safe to touch from a handler.
std::atomic<int> s_PendingQuitSignal(0);
static_assert(std::atomic<int>::is_always_lock_free, "the quit flag is set from a signal handler");

bool s_Installed = false;
struct sigaction s_PreviousTerminate;
struct sigaction s_PreviousInterrupt;

extern "C" void HandleQuitSignal(int signalNumber)
{
    // Only async-signal-safe work here: note which signal arrived and end
    // the frame's pacing wait (a lock-free flag too), so that the frame
    // loop reaches the request at once whatever the frame rate.
    s_PendingQuitSignal.store(signalNumber, std::memory_order_relaxed);
    TimeManager::WakeFromFrameWait();
}
} // namespace

bool InstallQuitSignalHandlers()
{
    if (s_Installed)
        return true;
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = HandleQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (sigaction(SIGTERM, &action, &s_PreviousTerminate) != 0)
    {
        ErrorStringMsg("Could not install the SIGTERM handler: %s", std::strerror(errno));
        return false;
    }
    if (sigaction(SIGINT, &action, &s_PreviousInterrupt) != 0)
    {
        ErrorStringMsg("Could not install the SIGINT handler: %s", std::strerror(errno));
        sigaction(SIGTERM, &s_PreviousTerminate, nullptr);
        return false;
    }
    s_Installed = true;
    return true;
}

void UninstallQuitSignalHandlers()
{
    if (!s_Installed)
        return;
    sigaction(SIGTERM, &s_PreviousTerminate, nullptr);
    sigaction(SIGINT, &s_PreviousInterrupt, nullptr);
    s_Installed = false;
}

bool IsQuitSignalPending()
{
    return s_PendingQuitSignal.load(std::memory_order_relaxed) != 0;
}

bool ProcessPendingQuitSignal()
{
    if (s_PendingQuitSignal.load(std::memory_order_relaxed) == 0)
        return false;
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return false;
    const int signalNumber = s_PendingQuitSignal.exchange(0, std::memory_order_relaxed);
    LogStringMsg("Quit requested by signal %d (%s).", signalNumber, signalNumber == SIGTERM ? "SIGTERM" : "SIGINT");
    input->QuitApplication();
    return true;
}
