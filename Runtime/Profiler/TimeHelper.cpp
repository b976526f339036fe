/*
 * Reads a monotonic clock as a nanosecond count and converts between ticks and nanoseconds through
 * one shared ratio, which the division uses in both directions.
 */
#include "Runtime/Profiler/TimeHelper.h"

#include <time.h>

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
// Ticks are nanoseconds here; the conversions keep the general form of a
// counter with its own time base.
struct TimeBase
{
    uint64_t numerator;
    uint64_t denominator;
};
const TimeBase kTimeBase = {1, 1};
} // namespace

ABSOLUTE_TIME GetAbsoluteTime()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<ABSOLUTE_TIME>(ts.tv_sec) * 1000000000ull + static_cast<ABSOLUTE_TIME>(ts.tv_nsec);
}

uint64_t GetProfileTime(ABSOLUTE_TIME ticks)
{
    return ticks * kTimeBase.numerator / kTimeBase.denominator;
}

ABSOLUTE_TIME ProfileTimeToAbsoluteTime(uint64_t nanoseconds)
{
    return nanoseconds * kTimeBase.denominator / kTimeBase.numerator;
}

ABSOLUTE_TIME DivideAbsoluteTime(ABSOLUTE_TIME ticks, int n)
{
    // Catches zero before the division, and negatives before the cast makes them huge: -1 would
    // become 2^64 - 1.
    if (n <= 0)
        return ticks;
    return ProfileTimeToAbsoluteTime(GetProfileTime(ticks) / static_cast<uint64_t>(n));
}

ABSOLUTE_TIME SubtractAbsoluteTimeClamp(ABSOLUTE_TIME a, ABSOLUTE_TIME b)
{
    // The type is unsigned, so 5 - 7 would wrap to 2^64 - 2.
    return b > a ? 0 : a - b;
}

size_t GetUsedHeapSize()
{
    return GetMemoryManager().GetTotalAllocatedMemory();
}

void SharkBeginRemoteProfiling() {}

void SharkEndRemoteProfiling() {}
