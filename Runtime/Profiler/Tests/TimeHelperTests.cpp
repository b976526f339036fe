/*
 * Checks the clamp on both sides, the tick conversions and the clock's order.
 */
#include <gtest/gtest.h>

#include "Runtime/Profiler/TimeHelper.h"

TEST(TimeHelper, ConversionsAndClampedSubtraction)
{
    EXPECT_EQ(SubtractAbsoluteTimeClamp(5, 7), 0u);
    EXPECT_EQ(SubtractAbsoluteTimeClamp(7, 5), 2u);
    EXPECT_EQ(ProfileTimeToAbsoluteTime(GetProfileTime(123456789)), 123456789u);
    // 9000 / 3 = 3000, compared in nanoseconds, whatever a tick lasts.
    EXPECT_EQ(GetProfileTime(DivideAbsoluteTime(ProfileTimeToAbsoluteTime(9000), 3)), 3000u);

    ABSOLUTE_TIME first = GetAbsoluteTime();
    ABSOLUTE_TIME second = GetAbsoluteTime();
    EXPECT_GE(second, first); // monotonic
}
