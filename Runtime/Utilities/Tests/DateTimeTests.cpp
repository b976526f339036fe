/*
 * Compares DateTime with the C library's calendar and checks its text parsing, calendar helpers,
 * ordering, memory layout and byte swapping. A value has three parts: highSeconds, fraction and
 * lowSeconds. Building one from calendar fields puts the seconds since 1970, modulo 2^32, into
 * lowSeconds and leaves the other two at 0, so most checks come down to that one number.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

#include "Runtime/Utilities/DateTime.h"

namespace
{
// The seconds of a UTC date as the C library computes them.
uint32_t LibcSeconds(int year, int month, int day, int hour, int minute, int second)
{
    struct tm t = {};
    // struct tm counts years from 1900 and months from 0.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // Times before 1970 are negative; the unsigned casts reduce them modulo 2^32, so -1 becomes
    // 4294967295.
    return static_cast<uint32_t>(static_cast<uint64_t>(timegm(&t)));
}
} // namespace

TEST(DateTime, DatesAgreeWithTheCLibrary)
{
    EXPECT_EQ(0u, DateTime(1970, 1, 1, 0, 0, 0).lowSeconds);
    EXPECT_EQ(86400u, DateTime(2000, 1, 1, 0, 0, 0).lowSeconds - DateTime(1999, 12, 31, 0, 0, 0).lowSeconds);

    struct Case
    {
        int year, month, day, hour, minute, second;
    };
    // The 2038 entry is exactly 2^31 seconds, and the 2106 entry is exactly 2^32, which leaves 0.
    const Case cases[] = {
        {2000, 2, 29, 12, 0, 0},   {2000, 3, 1, 0, 0, 0},      {1900, 3, 1, 0, 0, 0},
        {2100, 2, 28, 23, 59, 59}, {2024, 12, 31, 23, 59, 59}, {1969, 12, 31, 23, 59, 59}, // before 1970: taken modulo 2^32
        {2038, 1, 19, 3, 14, 8},                                                           // past the signed 32-bit range
        {2106, 2, 7, 6, 28, 16},                                                           // wraps
        {1601, 1, 1, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        DateTime d(c.year, c.month, c.day, c.hour, c.minute, c.second);
        EXPECT_EQ(LibcSeconds(c.year, c.month, c.day, c.hour, c.minute, c.second), d.lowSeconds)
            << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(0, d.highSeconds);
        EXPECT_EQ(0, d.fraction);
    }
    // A month out of range (from outside text) carries into the year.
    EXPECT_EQ(DateTime(2001, 1, 1, 0, 0, 0), DateTime(2000, 13, 1, 0, 0, 0));
    // Month 0 is December of the year before.
    EXPECT_EQ(DateTime(1999, 12, 1, 0, 0, 0), DateTime(2000, 0, 1, 0, 0, 0));
}

TEST(DateTime, ParsesISO8601)
{
    struct Case
    {
        const char* text;
        DateTime expected;
    };
    // Missing parts, and a month or day of 0, fall back to 1 January and midnight. Out-of-range
    // numbers are handed on unchanged, so parser and constructor must agree on the carry.
    const Case cases[] = {
        {"2015-06-30T23:59:58", DateTime(2015, 6, 30, 23, 59, 58)},
        {"2015-06-30", DateTime(2015, 6, 30, 0, 0, 0)},
        {"2015", DateTime(2015, 1, 1, 0, 0, 0)},
        {"2015-00-00T01:02:03", DateTime(2015, 1, 1, 1, 2, 3)},
        {"", DateTime(0, 1, 1, 0, 0, 0)},
        {"2015-99-99T99:99:99", DateTime(2015, 99, 99, 99, 99, 99)}, // no out-of-range indexing
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, DateTime::FromISO8601DateTimeString(c.text)) << c.text;
}

TEST(DateTime, CalendarRules)
{
    struct Year
    {
        int year;
        bool leap;
    };
    // Century years are leap years only when divisible by 400, hence 1900 and 2100 against 2000
    // and 2400.
    const Year years[] = {{1900, false}, {2000, true}, {2004, true}, {2100, false}, {2023, false}, {2400, true}};
    for (const Year& y : years)
    {
        EXPECT_EQ(y.leap, DateTime::IsLeapYear(y.year)) << y.year;
        EXPECT_EQ(y.leap ? 366 : 365, DateTime::GetDaysInYear(y.year)) << y.year;
    }
    // Indexed by month, with -1 at 0 and 13 for months that do not exist. The function takes no
    // year, so February has 28 days.
    const int days[] = {-1, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31, -1};
    for (int month = 0; month <= 13; ++month)
        EXPECT_EQ(days[month], DateTime::GetDaysInMonth(month)) << month;
    EXPECT_EQ(-1, DateTime::GetDaysInMonth(-5));
}

TEST(DateTime, OrderingAndUnixTime)
{
    DateTime a = DateTime::FromSecondsSinceEpoch(100);
    DateTime b = DateTime::FromSecondsSinceEpoch(200);
    EXPECT_TRUE(a < b && b > a && a <= a && a >= a && a != b);

    DateTime c = b;
    c.fraction = 1;
    EXPECT_TRUE(b < c); // the low-order part breaks ties
    // d has the smaller lowSeconds, 100 against 200, so its high part alone must put it after c.
    DateTime d = a;
    d.highSeconds = 1;
    EXPECT_TRUE(c < d); // the high part is compared first

    DateTime out;
    UnixTimeToOrvikTime(1234567890, out);
    EXPECT_EQ(DateTime(2009, 2, 13, 23, 31, 30), out);

    // The whole value is the seconds shifted left by 32.
    uint64_t whole;
    // The seconds land in the upper half because lowSeconds is the last part in memory and the
    // byte order is little-endian.
    std::memcpy(&whole, &out, sizeof(whole));
    EXPECT_EQ(uint64_t(1234567890) << 32, whole);

    // The clock is read on both sides, so a second that ticks over during the test does no harm.
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    const DateTime now = GetCurrentTimeAsDateTime();
    const int64_t after = static_cast<int64_t>(std::time(nullptr));
    EXPECT_LE(before, now.lowSeconds);
    EXPECT_GE(after, now.lowSeconds);
}

TEST(DateTime, ByteSwapSwapsEachPart)
{
    DateTime d;
    d.highSeconds = 0x0102;
    d.fraction = 0x0304;
    d.lowSeconds = 0x05060708;
    // Bytes are reversed within each part; the parts do not change places.
    ByteSwapDateTime(d);
    EXPECT_EQ(0x0201, d.highSeconds);
    EXPECT_EQ(0x0403, d.fraction);
    EXPECT_EQ(0x08070605u, d.lowSeconds);
}
