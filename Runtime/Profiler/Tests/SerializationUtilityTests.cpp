/*
 * Checks how strings and int arrays are laid out in an int buffer and read back. A string takes
 * strlen / 4 + 1 ints, so its terminator fits and the tail is zero. An array is stored without its
 * length, so the reader has to ask for the same counts in the same order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Profiler/SerializationUtility.h"

TEST(SerializationUtility, WriteStringPadsWithZerosToWholeIntegers)
{
    struct Case
    {
        const char* text;
        size_t ints;
    };
    for (Case c : {Case{"", 1}, Case{"abc", 1}, Case{"abcd", 2}, Case{"abcdefg", 2}, Case{"abcdefgh", 3}})
    {
        SCOPED_TRACE(c.text);
        dynamic_array<int, 4ul> array;
        // A leading element shows that writing appends and leaves earlier data alone.
        array.push_back(-1);
        WriteString(array, c.text);
        ASSERT_EQ(array.size(), 1 + c.ints);
        EXPECT_EQ(array[0], -1);
        std::vector<char> expected(c.ints * 4, 0);
        std::memcpy(expected.data(), c.text, std::strlen(c.text));
        EXPECT_EQ(std::memcmp(array.data() + 1, expected.data(), expected.size()), 0);
    }
}

TEST(SerializationUtility, IntArraysRoundTripThroughTheStream)
{
    const int first[] = {1, -2, 3};
    const int second[] = {0x7fffffff};
    dynamic_array<int, 4ul> array;
    WriteIntArray(array, first, 3);
    WriteIntArray(array, second, 0);
    // Counts of zero or less add nothing: 3 + 0 + 0 + 1 + 1 = 5 ints.
    WriteIntArray(array, second, -5);
    WriteString(array, "ab");
    WriteIntArray(array, second, 1);
    ASSERT_EQ(array.size(), 5u);

    const int* cursor = array.data();
    int readFirst[3] = {};
    ReadIntArray(&cursor, readFirst, 3);
    EXPECT_EQ(std::vector<int>(readFirst, readFirst + 3), std::vector<int>(first, first + 3));
    EXPECT_STREQ(reinterpret_cast<const char*>(cursor), "ab");
    cursor += 1;
    int readSecond = 0;
    ReadIntArray(&cursor, &readSecond, 0);
    EXPECT_EQ(cursor, array.data() + 4);
    ReadIntArray(&cursor, &readSecond, 1);
    EXPECT_EQ(readSecond, 0x7fffffff);
    EXPECT_EQ(cursor, array.data() + 5);
}
