/*
 * Keeps one atomic time that all callers share.
 */
#include "Testing/ManualClock.h"

#include <atomic>

namespace
{
std::atomic<double> s_ManualNow{0.0};
} // namespace

double ManualClock::Now()
{
    return s_ManualNow.load();
}

void ManualClock::Set(double seconds)
{
    s_ManualNow.store(seconds);
}

void ManualClock::Advance(double seconds)
{
    double now = s_ManualNow.load();
    // A failed exchange reloads now, so concurrent advances all add up.
    while (!s_ManualNow.compare_exchange_weak(now, now + seconds))
    {
    }
}
