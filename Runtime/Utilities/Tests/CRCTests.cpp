/*
 * Checks the engine's CRC-32 against known values, zlib and a hand-written loop over its own
 * table. A checksum starts with CRCBegin, takes data through CRCFeed and is finished by CRCDone;
 * EngineCRC wraps these steps for one block.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>
#include <zlib.h>

#include "Runtime/Utilities/CRC.h"

namespace
{
uint32_t EngineCRC(const void* data, size_t size)
{
    return CRCDone(CRCFeed(CRCBegin(), data, size));
}

// The same seed gives the same bytes, so a failure can be repeated.
std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed)
{
    std::mt19937 gen(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(gen());
    return bytes;
}
} // namespace

TEST(CRC, CheckValueOfDigitsAndEmptyInput)
{
    EXPECT_EQ(0xCBF43926u, EngineCRC("123456789", 9));
    EXPECT_EQ(0u, CRCDone(CRCBegin()));
    // A null pointer is accepted when the size is 0.
    EXPECT_EQ(0u, EngineCRC(nullptr, 0));
}

TEST(CRC, EqualsZlibOnRandomBuffersWholeAndInPieces)
{
    for (size_t size : {1u, 3u, 7u, 64u, 4095u, 65537u})
    {
        std::vector<uint8_t> data = RandomBytes(size, static_cast<uint32_t>(size));
        const uint32_t expected = static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(size)));
        EXPECT_EQ(expected, EngineCRC(data.data(), size)) << size;

        // Uneven pieces, including empty ones.
        uint32_t crc = CRCBegin();
        size_t pos = 0;
        // Piece sizes run 0, 3, 24, 74, 36 and so on; the step from 0 to 3 keeps the loop moving.
        for (size_t piece = 0; pos < size; piece = (piece * 7 + 3) % 97)
        {
            size_t n = std::min(piece, size - pos);
            crc = CRCFeed(crc, data.data() + pos, n);
            pos += n;
        }
        EXPECT_EQ(expected, CRCDone(crc)) << size;
    }
}

TEST(CRC, TableUpdateRuleGivesTheSameValue)
{
    const uint32_t* table = CRCInit();
    ASSERT_EQ(table, CRCInit()); // built once
    EXPECT_EQ(0u, table[0]);
    EXPECT_EQ(0x77073096u, table[1]);
    EXPECT_EQ(0xEDB88320u, table[128]);

    std::vector<uint8_t> data = RandomBytes(1000, 42);
    uint32_t crc = CRCBegin();
    // The low byte of the state, combined with the data byte, picks the table entry.
    for (uint8_t b : data)
        crc = (crc >> 8) ^ table[(crc ^ b) & 0xFF];
    EXPECT_EQ(EngineCRC(data.data(), data.size()), CRCDone(crc));
}

TEST(CRC, ReflectMirrorsTheLowBits)
{
    struct Case
    {
        uint32_t value;
        int bits;
        uint32_t expected;
    };
    // Bits above the count are dropped: 0x1FF over 8 bits gives 0xFF, and 0x6 over 3 bits turns
    // 110 into 011.
    const Case cases[] = {
        {0x01, 8, 0x80}, {0x80, 8, 0x01}, {0xF0, 8, 0x0F}, {0x1FF, 8, 0xFF}, {0x04C11DB7u, 32, 0xEDB88320u}, {0x1, 1, 0x1}, {0x6, 3, 0x3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, CRCReflect(c.value, c.bits)) << std::hex << c.value << " " << std::dec << c.bits;
}
