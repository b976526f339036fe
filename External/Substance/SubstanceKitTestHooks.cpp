/*
 * Counts calls by function name and decides whether a given call should fail. EnterCall bumps the
 * counter and compares it with an armed threshold, which substanceKitTestFailCall sets relative to
 * the calls already counted. The state is one process-wide record behind a mutex, so it carries
 * over between tests until it is reset.
 */
#include "External/Substance/SubstanceKitTestHooks.h"

#include <map>
#include <mutex>
#include <string>

namespace
{
struct Hooks
{
    std::mutex mutex;
    std::map<std::string, int> counts;
    std::string failing;
    int failAt = 0;
    bool failEvery = false;
};

Hooks& GetHooks()
{
    static Hooks hooks;
    return hooks;
}
} // namespace

namespace substancekit
{
bool EnterCall(const char* function)
{
    Hooks& hooks = GetHooks();
    std::lock_guard<std::mutex> lock(hooks.mutex);
    const int count = ++hooks.counts[function];
    if (hooks.failAt == 0 || hooks.failing != function)
        return false;
    // The count was already raised, so the failing call is itself counted.
    return hooks.failEvery ? count >= hooks.failAt : count == hooks.failAt;
}
} // namespace substancekit

extern "C"
{
    int substanceKitTestCallCount(const char* function)
    {
        Hooks& hooks = GetHooks();
        std::lock_guard<std::mutex> lock(hooks.mutex);
        auto found = hooks.counts.find(function);
        return found != hooks.counts.end() ? found->second : 0;
    }

    void substanceKitTestFailCall(const char* function, int nth, bool everyCall)
    {
        Hooks& hooks = GetHooks();
        std::lock_guard<std::mutex> lock(hooks.mutex);
        hooks.failing = function != nullptr ? function : "";
        // Turns a relative number into an absolute count: after 3 calls, nth 2 gives 5. The name
        // must be stored first because it selects the counter. Arming again replaces the previous
        // choice.
        hooks.failAt = nth <= 0 ? 0 : nth + hooks.counts[hooks.failing];
        hooks.failEvery = everyCall;
    }

    void substanceKitTestReset()
    {
        Hooks& hooks = GetHooks();
        std::lock_guard<std::mutex> lock(hooks.mutex);
        hooks.counts.clear();
        hooks.failing.clear();
        hooks.failAt = 0;
        hooks.failEvery = false;
    }
}
