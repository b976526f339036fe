// A point in time as stored by the engine: a 16-bit high part, a 16-bit
// low-order part and 32-bit seconds since 1970-01-01 00:00:00 UTC, in that
// memory order. Values made by the engine have both 16-bit parts zero.
#pragma once

#include <cstdint>

struct DateTime
{
    uint16_t highSeconds;
    uint16_t fraction;
    uint32_t lowSeconds;

    DateTime() : highSeconds(0), fraction(0), lowSeconds(0) {}
    // Gregorian date and time, no time zone; seconds taken modulo 2^32.
    // Months outside 1-12 carry into the year; other fields add linearly.
    DateTime(int year, int month, int day, int hour, int minute, int second);

    static DateTime FromSecondsSinceEpoch(int64_t seconds);
    // "%4u-%2u-%2uT%2u:%2u:%2u"; a missing or zero month or day counts as 1,
    // other missing fields as 0.
    static DateTime FromISO8601DateTimeString(const char* text);

    static bool IsLeapYear(int year);
    static int GetDaysInYear(int year);
    // February always 28; -1 outside 1-12.
    static int GetDaysInMonth(int month);

    bool operator==(const DateTime& o) const
    {
        return highSeconds == o.highSeconds && lowSeconds == o.lowSeconds && fraction == o.fraction;
    }
    bool operator!=(const DateTime& o) const { return !(*this == o); }
    // High part, then seconds, then the low-order part.
    bool operator<(const DateTime& o) const
    {
        if (highSeconds != o.highSeconds)
            return highSeconds < o.highSeconds;
        if (lowSeconds != o.lowSeconds)
            return lowSeconds < o.lowSeconds;
        return fraction < o.fraction;
    }
    bool operator>(const DateTime& o) const { return o < *this; }
    bool operator<=(const DateTime& o) const { return !(o < *this); }
    bool operator>=(const DateTime& o) const { return !(*this < o); }
};

void UnixTimeToOrvikTime(int64_t seconds, DateTime& out);
// The current system time in whole seconds.
DateTime GetCurrentTimeAsDateTime();
// Swaps the bytes of each of the three parts separately, in place.
void ByteSwapDateTime(DateTime& value);
