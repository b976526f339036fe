#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
struct OrderedCallback
{
    int order;
    RegisterRuntimeInitializeAndCleanup::CallbackFunction* init;
    RegisterRuntimeInitializeAndCleanup::CallbackFunction* cleanup;
    bool done;
};

// Constant-initialised, so registrations from any static initialiser find the
// table ready whatever the order of the program's static initialisers.
OrderedCallback gCallbacks[RegisterRuntimeInitializeAndCleanup::kMaxCallbacks];
int gNumRegisteredCallbacks = 0;
} // namespace

RegisterRuntimeInitializeAndCleanup::RegisterRuntimeInitializeAndCleanup(CallbackFunction* initialize, CallbackFunction* cleanup, int order)
{
    if (gNumRegisteredCallbacks >= kMaxCallbacks)
    {
        // Before main nothing else could tell why the process ended.
        std::fprintf(stderr, "Too many runtime initialize and cleanup callbacks registered (the maximum is %d)\n", kMaxCallbacks);
        std::fflush(stderr);
        if (IsDebuggerPresent())
            std::raise(SIGTRAP);
        std::exit(-1);
    }
    OrderedCallback& entry = gCallbacks[gNumRegisteredCallbacks++];
    entry.order = order;
    entry.init = initialize;
    entry.cleanup = cleanup;
    entry.done = false;
}

void RegisterRuntimeInitializeAndCleanup::ExecuteInitializations()
{
    if (gNumRegisteredCallbacks == 0)
        return;

    // Stable, so that entries of equal order keep their registration order.
    std::stable_sort(gCallbacks, gCallbacks + gNumRegisteredCallbacks,
                     [](const OrderedCallback& a, const OrderedCallback& b) { return a.order < b.order; });

    // The count is read again each time: initialisers may register new entries,
    // which are run in this same walk.
    for (int i = 0; i < gNumRegisteredCallbacks; ++i)
    {
        OrderedCallback& entry = gCallbacks[i];
        if (entry.init != nullptr && !entry.done)
            entry.init();
        gCallbacks[i].done = true;
    }
}

void RegisterRuntimeInitializeAndCleanup::ExecuteCleanup()
{
    for (int i = gNumRegisteredCallbacks - 1; i >= 0; --i)
    {
        if (gCallbacks[i].cleanup != nullptr)
            gCallbacks[i].cleanup();
    }
}
