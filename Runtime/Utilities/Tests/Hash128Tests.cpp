#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "Runtime/Utilities/Hash128.h"

namespace
{
// A copy of text in a heap block of exactly its length, so that AddressSanitizer
// reports any read past it.
std::unique_ptr<char[]> ExactCopy(const std::string& text)
{
    std::unique_ptr<char[]> copy(new char[text.size() ? text.size() : 1]);
    std::memcpy(copy.get(), text.data(), text.size());
    return copy;
}

Hash128 HashOfBytes(std::initializer_list<uint8_t> bytes)
{
    uint8_t raw[16] = {};
    size_t i = 0;
    for (uint8_t b : bytes)
        raw[i++] = b;
    return Hash128(raw, 16);
}
} // namespace

TEST(Hash128, TextRoundTrip)
{
    EXPECT_EQ("01ab" + std::string(28, '0'), Hash128ToString(HashOfBytes({0x01, 0xAB})));

    const Hash128 h = HashOfBytes({0, 1, 2, 0x7F, 0x80, 0xFE, 0xFF, 9, 10, 11, 12, 13, 14, 15, 16, 0xC3});
    const std::string text = Hash128ToString(h);
    EXPECT_EQ("0001027f80feff090a0b0c0d0e0f10c3", text);
    EXPECT_EQ(h, StringToHash128(text));
}

TEST(Hash128, ParsingIsLenientAndBounded)
{
    struct Case
    {
        std::string text;
        Hash128 expected;
    };
    const Case cases[] = {
        {"01AB", HashOfBytes({0x01, 0xAB})},  // capitals parse
        {"01ab5", HashOfBytes({0x01, 0xAB})}, // odd length: last character ignored
        {"0x1z", HashOfBytes({0x00, 0x10})},  // other characters count as 0
        {"", Hash128()},
        {"f", Hash128()},
        {std::string(32, 'f') + "01",
         HashOfBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<char[]> exact = ExactCopy(c.text);
        EXPECT_EQ(c.expected, StringToHash128(exact.get(), c.text.size())) << c.text;
    }
}

TEST(Hash128, SetCopiesAtMost16BytesAndPacks)
{
    uint8_t raw[20];
    for (int i = 0; i < 20; ++i)
        raw[i] = static_cast<uint8_t>(i + 1);
    Hash128 h(raw, 20);
    EXPECT_EQ(0, std::memcmp(raw, h.hashData.bytes, 16));

    h.Set(raw, 3);
    EXPECT_EQ("010203" + std::string(26, '0'), Hash128ToString(h));

    h.Set(raw, 16);
    // Words 0x04030201, 0x08070605, 0x0C0B0A09, 0x100F0E0D.
    EXPECT_EQ(0x10000000u, h.PackToUInt32());
    h.Reset();
    EXPECT_EQ(Hash128(), h);
    EXPECT_EQ(0u, h.PackToUInt32());
}
