/*
 * Readings stay whole nanoseconds until the start is subtracted, so the conversion to double loses
 * no precision to the machine's earlier uptime.
 */
#include "PlatformDependent/Linux/Foundation/TimeSinceStartup.h"

#include <cstdint>
#include <ctime>

namespace
{
int64_t MonotonicNanoseconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}
} // namespace

double GetTimeSinceStartup()
{
    // Thread-safe static: the first caller fixes the start.
    static const int64_t s_Start = MonotonicNanoseconds();
    return static_cast<double>(MonotonicNanoseconds() - s_Start) * 1e-9;
}
