/*
 * Checks how an identifier of four 32-bit words converts to 32 lowercase hex digits and back,
 * which bits a fresh one carries, and how two compare. Two orders exist: CompareGUIDStringLess
 * follows the text, operator< the numeric words. They can disagree because a word's text starts at
 * its lowest digit: 0x10 is written 01000000 and 0x2 is written 20000000, so the text puts 0x10
 * first and the words put 0x2 first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "Runtime/Utilities/OrvikGUID.h"

TEST(OrvikGUID, TextFormWritesEachWordFromItsLowestDigit)
{
    EXPECT_EQ("1" + std::string(31, '0'), GUIDToString(OrvikGUID(1, 0, 0, 0)));
    EXPECT_EQ("87654321" + std::string(16, '0') + "0000000f", GUIDToString(OrvikGUID(0x12345678, 0, 0, 0xF0000000u)));
    EXPECT_EQ(std::string(32, '0'), GUIDToString(OrvikGUID()));

    char buffer[33];
    buffer[32] = '#';
    GUIDToString(OrvikGUID(0xFFFFFFFFu, 0, 0xABCDEF01u, 0), buffer);
    EXPECT_EQ('#', buffer[32]); // exactly 32 characters written
    // The buffer form adds no terminator, so the string must be built with an explicit length.
    EXPECT_EQ("ffffffff0000000010fedcba00000000", std::string(buffer, 32));
}

TEST(OrvikGUID, ParsesItsOwnTextAndRefusesMalformedText)
{
    const OrvikGUID guid(0x12345678u, 0x9ABCDEF0u, 1, 0x80000000u);
    EXPECT_EQ(guid, StringToGUID(GUIDToString(guid)));
    EXPECT_EQ(OrvikGUID(1, 0, 0, 0), StringToGUID("1" + std::string(31, '0')));

    // Refused text yields the zero identifier, the same value that 32 zeros stand for, so a caller
    // cannot tell the two apart by the result.
    const std::string good = GUIDToString(guid);
    const std::string bad[] = {
        good.substr(0, 31),       // 31 characters
        good + "0",               // 33 characters
        "A" + good.substr(1),     // capital letter
        good.substr(0, 31) + "g", // not a digit
        good.substr(0, 16) + " " + good.substr(17),
        std::string(),
    };
    for (const std::string& text : bad)
        EXPECT_EQ(OrvikGUID(), StringToGUID(text)) << text;

    // The length is checked before any character is read.
    std::unique_ptr<char[]> exact(new char[31]);
    std::memcpy(exact.get(), good.data(), 31);
    EXPECT_EQ(OrvikGUID(), StringToGUID(exact.get(), 31));
}

TEST(OrvikGUID, InitMakesDistinctVersion4Identifiers)
{
    std::set<OrvikGUID> seen;
    for (int i = 0; i < 200; ++i)
    {
        OrvikGUID guid;
        guid.Init();
        EXPECT_NE(OrvikGUID(), guid);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(guid.data);
        // The high half of byte 6 holds the version, 4, and the top two bits of byte 8 are binary
        // 10, which leaves that byte between 0x80 and 0xBF.
        EXPECT_EQ(0x40, bytes[6] & 0xF0);
        EXPECT_EQ(0x80, bytes[8] & 0xC0);
        EXPECT_TRUE(seen.insert(guid).second);
    }
}

TEST(OrvikGUID, StringOrderMatchesTextComparison)
{
    std::mt19937 gen(7);
    for (int i = 0; i < 500; ++i)
    {
        // Few distinct digits so that long shared prefixes occur.
        auto word = [&]() { return static_cast<uint32_t>(gen() & 0x11111111u) * static_cast<uint32_t>(1 + gen() % 15); };
        OrvikGUID a(word(), word(), word(), word());
        // Every third pair starts equal and every fifth has one bit of the last word flipped. At i
        // = 3 the two are identical and neither may be less; at i = 15 they differ only within the
        // last eight characters.
        OrvikGUID b = (i % 3 == 0) ? a : OrvikGUID(word(), word(), word(), word());
        if (i % 5 == 0)
            b.data[3] ^= 1u << (gen() % 32);
        EXPECT_EQ(GUIDToString(a) < GUIDToString(b), CompareGUIDStringLess(a, b)) << GUIDToString(a) << " " << GUIDToString(b);
    }
}

TEST(OrvikGUID, EqualityAndOrderingByWords)
{
    EXPECT_TRUE(OrvikGUID(1, 2, 3, 4) == OrvikGUID(1, 2, 3, 4));
    EXPECT_TRUE(OrvikGUID(1, 2, 3, 4) != OrvikGUID(1, 2, 3, 5));
    EXPECT_TRUE(OrvikGUID(1, 9, 9, 9) < OrvikGUID(2, 0, 0, 0));
    EXPECT_TRUE(OrvikGUID(1, 2, 3, 4) < OrvikGUID(1, 2, 3, 5));
    EXPECT_FALSE(OrvikGUID(1, 2, 3, 4) < OrvikGUID(1, 2, 3, 4));
}
