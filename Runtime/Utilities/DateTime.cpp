/*
 * Turns calendar fields, ISO 8601 text or the system clock into the 32-bit second count a DateTime
 * stores, and answers small calendar questions. Text goes through the field constructor, which
 * normalises the month and calls DaysFromCivil; the clock goes through FromSecondsSinceEpoch. Both
 * paths keep the low 32 bits of the count and leave the 16-bit parts zero.
 */
#include "Runtime/Utilities/DateTime.h"

#include <cstdio>
#include <ctime>

namespace
{
int64_t FloorDiv(int64_t a, int64_t b)
{
    // Division truncates toward zero, so a negative inexact quotient is lowered by one:
    // FloorDiv(-1, 12) is -1, not 0.
    int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Days from 1970-01-01 to the date in the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day)
{
    // Count years from March so that the leap day is the year's last day.
    year -= month <= 2 ? 1 : 0;
    const int64_t era = FloorDiv(year, 400);
    const int64_t yearOfEra = year - era * 400;
    const int64_t monthFromMarch = month > 2 ? month - 3 : month + 9;
    // Gives the days before each month counted from March: April (1) yields 155 / 5 = 31, May (2)
    // yields 308 / 5 = 61.
    const int64_t dayOfYear = (153 * monthFromMarch + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days, and 719468 is the day count of 1970-01-01 from
    // 0000-03-01, so that date gives 0.
    return era * 146097 + dayOfEra - 719468;
}
} // namespace

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second) : highSeconds(0), fraction(0), lowSeconds(0)
{
    // Dates can come from outside text: carry months outside 1-12 into the
    // year rather than trusting them.
    int64_t y = year;
    int64_t m0 = static_cast<int64_t>(month) - 1;
    // Month 14 of 2020 has m0 = 13 and becomes February 2021; month 0 has m0 = -1 and becomes
    // December of the year before.
    y += FloorDiv(m0, 12);
    m0 -= FloorDiv(m0, 12) * 12;
    int64_t days = DaysFromCivil(y, m0 + 1, day);
    int64_t value = days * 86400 + static_cast<int64_t>(hour) * 3600 + static_cast<int64_t>(minute) * 60 + second;
    lowSeconds = static_cast<uint32_t>(static_cast<uint64_t>(value));
}

DateTime DateTime::FromSecondsSinceEpoch(int64_t seconds)
{
    DateTime result;
    result.lowSeconds = static_cast<uint32_t>(static_cast<uint64_t>(seconds));
    return result;
}

DateTime DateTime::FromISO8601DateTimeString(const char* text)
{
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // Parsing stops at the first mismatch and leaves later fields zero, so "2020-05" becomes
    // midnight on 1 May 2020.
    if (text != nullptr)
        std::sscanf(text, "%4u-%2u-%2uT%2u:%2u:%2u", &year, &month, &day, &hour, &minute, &second);
    if (month == 0)
        month = 1;
    if (day == 0)
        day = 1;
    return DateTime(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day), static_cast<int>(hour),
                    static_cast<int>(minute), static_cast<int>(second));
}

bool DateTime::IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DateTime::GetDaysInYear(int year)
{
    return IsLeapYear(year) ? 366 : 365;
}

int DateTime::GetDaysInMonth(int month)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return -1;
    return kDays[month - 1];
}

void UnixTimeToOrvikTime(int64_t seconds, DateTime& out)
{
    out = DateTime::FromSecondsSinceEpoch(seconds);
}

DateTime GetCurrentTimeAsDateTime()
{
    return DateTime::FromSecondsSinceEpoch(static_cast<int64_t>(std::time(nullptr)));
}

void ByteSwapDateTime(DateTime& value)
{
    value.highSeconds = __builtin_bswap16(value.highSeconds);
    value.fraction = __builtin_bswap16(value.fraction);
    value.lowSeconds = __builtin_bswap32(value.lowSeconds);
}
