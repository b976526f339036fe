#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "Runtime/Utilities/HexUtility.h"

TEST(HexUtility, DigitValuesAndTheCharactersAroundTheDigitRanges)
{
    struct Case
    {
        char c;
        int value;      // either case
        int lowerValue; // small letters only
    };
    const Case cases[] = {
        {'0', 0, 0},
        {'9', 9, 9},
        {'a', 10, 10},
        {'f', 15, 15},
        {'A', 10, -1},
        {'F', 15, -1},
        {'/', -1, -1},
        {':', -1, -1},
        {'`', -1, -1},
        {'g', -1, -1},
        {'@', -1, -1},
        {'G', -1, -1},
        {'\0', -1, -1},
        {' ', -1, -1},
        {'x', -1, -1},
        {static_cast<char>(0xB0), -1, -1},
        {static_cast<char>(0xFF), -1, -1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.value, HexDigitValue(c.c)) << static_cast<int>(c.c);
        EXPECT_EQ(c.lowerValue, LowerHexDigitValue(c.c)) << static_cast<int>(c.c);
    }
}

TEST(HexUtility, EveryByteRoundTripsThroughItsSmallLetterPair)
{
    for (int byte = 0; byte < 256; ++byte)
    {
        char pair[3] = {'#', '#', '#'};
        ByteToHexPair(static_cast<uint8_t>(byte), pair);
        EXPECT_EQ('#', pair[2]); // exactly two characters written
        for (char c : std::string(pair, 2))
            EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << byte;
        EXPECT_EQ(byte, HexPairToByte(pair[0], pair[1]));
        const char upper[2] = {static_cast<char>(std::toupper(pair[0])), static_cast<char>(std::toupper(pair[1]))};
        EXPECT_EQ(byte, HexPairToByte(upper[0], upper[1]));
    }
}

TEST(HexUtility, PairWithANonDigitCountsItAsZero)
{
    EXPECT_EQ(0x0A, HexPairToByte('z', 'a'));
    EXPECT_EQ(0xB0, HexPairToByte('B', 'g'));
    EXPECT_EQ(0x00, HexPairToByte('\0', '\0'));
}
