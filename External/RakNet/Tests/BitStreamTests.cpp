/*
 * Tests the bit stream, the string compressor and the text and wire forms of addresses and GUIDs.
 * Most tests write values into one stream and read them back, often through a second stream built
 * on the first one's bytes. Others compare the bytes with literal arrays, which pins the wire
 * layout itself: a round trip alone would still pass if writer and reader changed together.
 */
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <utility>

#include "External/RakNet/BitStream.h"
#include "External/RakNet/StringCompressor.h"

using namespace RakNet;

TEST(BitStream, TypedValuesRoundTripInNetworkOrderAtAnyBitOffset)
{
    // Leads of 0 to 7 bits start the values at each possible position within a byte, so both the
    // aligned and the straddling paths are used.
    for (int lead = 0; lead < 8; ++lead)
    {
        BitStream out;
        for (int i = 0; i < lead; ++i)
            out.Write(i % 2 == 0);
        out.Write(uint8_t(0xA5));
        out.Write(int16_t(-2));
        out.Write(uint16_t(0x1234));
        // The minimum has only the sign bit set, which shows up any mistake in sign handling.
        out.Write(int32_t(std::numeric_limits<int32_t>::min()));
        out.Write(uint32_t(0xDEADBEEF));
        out.Write(uint64_t(0x0102030405060708ull));
        out.Write(1.5f);
        out.Write(-0.125);
        out.Write(true);
        out.Write("xyz", 3);
        // The values take 289 bits after the lead. With no lead that is 37 bytes with 7 bits of
        // padding; with a lead of 7 it is exactly 37 bytes.
        EXPECT_EQ(out.GetNumberOfBitsUsed(), BitSize_t(lead + 8 + 16 + 16 + 32 + 32 + 64 + 32 + 64 + 1 + 24));

        BitStream in(out.GetData(), out.GetNumberOfBytesUsed());
        for (int i = 0; i < lead; ++i)
        {
            bool bit = false;
            ASSERT_TRUE(in.Read(bit));
            EXPECT_EQ(bit, i % 2 == 0);
        }
        uint8_t u8 = 0;
        int16_t i16 = 0;
        uint16_t u16 = 0;
        int32_t i32 = 0;
        uint32_t u32 = 0;
        uint64_t u64 = 0;
        float f = 0;
        double d = 0;
        bool b = false;
        char text[3] = {};
        ASSERT_TRUE(in.Read(u8) && in.Read(i16) && in.Read(u16) && in.Read(i32) && in.Read(u32) && in.Read(u64) && in.Read(f) &&
                    in.Read(d) && in.Read(b) && in.Read(text, 3))
            << "lead " << lead;
        EXPECT_EQ(u8, 0xA5);
        EXPECT_EQ(i16, -2);
        EXPECT_EQ(u16, 0x1234);
        EXPECT_EQ(i32, std::numeric_limits<int32_t>::min());
        EXPECT_EQ(u32, 0xDEADBEEFu);
        EXPECT_EQ(u64, 0x0102030405060708ull);
        // Exact comparison is right here: 1.5 and -0.125 have exact binary forms and only their
        // bits travel.
        EXPECT_EQ(f, 1.5f);
        EXPECT_EQ(d, -0.125);
        EXPECT_TRUE(b);
        EXPECT_EQ(std::memcmp(text, "xyz", 3), 0);
    }
}

TEST(BitStream, IntegersAreBigEndianAndBitsFillFromTheHighBit)
{
    BitStream out;
    out.Write(uint32_t(0x11223344));
    out.Write1();
    out.Write0();
    out.Write1();
    // The bits 1, 0, 1 fill the fifth byte from the top: 1010 0000 is 0xA0.
    const unsigned char expected[] = {0x11, 0x22, 0x33, 0x44, 0xA0};
    ASSERT_EQ(out.GetNumberOfBytesUsed(), sizeof(expected));
    EXPECT_EQ(std::memcmp(out.GetData(), expected, sizeof(expected)), 0);
}

// Passing the address of a uint32_t as bytes gives the low byte first only on a little-endian
// host, which the expected arrays assume. Take 0x1234 in 14 bits: the low byte 0x34 goes out
// whole, then the low six bits of 0x12, 010010, move to the top of the next byte and give 0x48.
TEST(BitStream, WriteBitsLaysOutTheLittleEndianBytesOfAValue)
{
    struct Case
    {
        uint32_t value;
        BitSize_t bits;
        unsigned char bytes[4];
    };
    // Whole low bytes first, then the remaining low bits of the next byte at the top of a byte.
    const Case cases[] = {
        {0x5, 3, {0xA0}},  {0x3FFF, 14, {0xFF, 0xFC}}, {0x1234, 14, {0x34, 0x48}}, {0x1ABCDEF, 29, {0xEF, 0xCD, 0xAB, 0x08}},
        {0xFF, 8, {0xFF}},
    };
    for (const Case& c : cases)
    {
        BitStream out;
        out.WriteBits(reinterpret_cast<const unsigned char*>(&c.value), c.bits, true);
        ASSERT_EQ(out.GetNumberOfBitsUsed(), c.bits);
        // Rounds up to whole bytes, so the padding bits of the last byte must be zero as well: 14
        // bits compare 2 bytes.
        EXPECT_EQ(std::memcmp(out.GetData(), c.bytes, (c.bits + 7) / 8), 0) << std::hex << c.value;
        // One or two leading bits push the value off the byte boundary; IgnoreBits then skips them
        // so that the read starts at the value.
        for (int shift = 0; shift < 3; ++shift)
        {
            BitStream shifted;
            for (int i = 0; i < shift; ++i)
                shifted.Write1();
            shifted.WriteBits(reinterpret_cast<const unsigned char*>(&c.value), c.bits, true);
            shifted.IgnoreBits(BitSize_t(shift));
            // Starts at zero so that bytes a short value does not fill compare equal to the zero
            // upper bytes of the original.
            uint32_t back = 0;
            ASSERT_TRUE(shifted.ReadBits(reinterpret_cast<unsigned char*>(&back), c.bits, true));
            EXPECT_EQ(back, c.value) << "shift " << shift;
        }
    }
}

TEST(BitStream, ShortReadsFailWithoutMovingAndResetLeavesNoStaleBits)
{
    BitStream out;
    out.Write(uint16_t(0xFFFF));
    out.Write1();
    // The reader gets only the two 0xFF bytes, 16 bits, so both a 32-bit read and one of 17 bits,
    // a single bit too many, must fail.
    BitStream in(out.GetData(), 2);
    // A value other than zero shows that a failed read leaves its target untouched.
    uint32_t wide = 99;
    EXPECT_FALSE(in.Read(wide));
    EXPECT_EQ(wide, 99u);
    EXPECT_EQ(in.GetReadOffset(), 0u);
    unsigned char bits[4] = {};
    EXPECT_FALSE(in.ReadBits(bits, 17));

    // The first byte held 0xFF before the reset. Two zero bits and six more from the zeroed `bits`
    // fill it again, so a one left over from the old content would show.
    out.Reset();
    out.Write0();
    out.Write0();
    out.WriteBits(bits, 6, true);
    EXPECT_EQ(out.GetData()[0], 0);
}

TEST(BitStream, CopiesAndMovesKeepEveryByteOfShortAndLongStreams)
{
    // Short streams stay inside the stream, long ones do not; both must
    // survive copies, moves and assignments, and keep growing afterwards.
    for (unsigned count : {3u, 60u, 61u, 500u})
    {
        SCOPED_TRACE(count);
        BitStream original;
        for (unsigned i = 0; i < count; ++i)
            original.Write(uint8_t(i * 7 + 1));
        // A fatal assertion leaves only this lambda, so the test goes on to the next check. The
        // read pointer is reset first because a stream may be checked more than once, as
        // `original` could be.
        auto check = [count](BitStream& s)
        {
            ASSERT_EQ(s.GetNumberOfBytesUsed(), count);
            s.ResetReadPointer();
            for (unsigned i = 0; i < count; ++i)
            {
                uint8_t value = 0;
                ASSERT_TRUE(s.Read(value));
                ASSERT_EQ(value, uint8_t(i * 7 + 1)) << "byte " << i;
            }
        };
        BitStream copied(original);
        check(copied);
        BitStream assigned;
        // Old content makes sure that assignment replaces the bytes instead of appending to them.
        assigned.Write(uint32_t(0xDEADBEEF));
        assigned = copied;
        check(assigned);
        BitStream moved(std::move(copied));
        check(moved);
        BitStream moveAssigned;
        // 100 bytes are more than the streams of 3, 60 and 61 hold and fewer than the 500, so the
        // move replaces both longer and shorter content.
        for (int i = 0; i < 100; ++i)
            moveAssigned.Write(uint8_t(0xEE));
        moveAssigned = std::move(moved);
        check(moveAssigned);
        // The source of a move is left empty and usable.
        moved.Reset();
        moved.Write(uint16_t(0x1234));
        uint16_t back = 0;
        ASSERT_TRUE(moved.Read(back));
        EXPECT_EQ(back, 0x1234);
        // Growing a copy leaves the original alone.
        for (int i = 0; i < 300; ++i)
            assigned.Write(uint8_t(0xAB));
        // `assigned` descends from `original` through `copied`, so a buffer shared anywhere along
        // that chain would show here.
        check(original);
    }
}

TEST(StringCompressor, CutsAtTheLimitAndRefusesMalformedInput)
{
    BitStream out;
    // The limit counts the terminator, so 5 leaves four characters.
    StringCompressor::EncodeString("networking", 5, &out);
    char text[32];
    BitStream in(out.GetData(), out.GetNumberOfBytesUsed());
    ASSERT_TRUE(StringCompressor::DecodeString(text, sizeof(text), &in));
    EXPECT_STREQ(text, "netw");

    BitStream longer;
    // Here the stream holds all ten characters and the reader's buffer of 4 does the cutting. No
    // unread bits afterwards means that the dropped characters were consumed too.
    StringCompressor::EncodeString("networking", 64, &longer);
    BitStream cut(longer.GetData(), longer.GetNumberOfBytesUsed());
    ASSERT_TRUE(StringCompressor::DecodeString(text, 4, &cut));
    EXPECT_STREQ(text, "net");
    EXPECT_EQ(cut.GetNumberOfUnreadBits(), 0u);

    struct Bad
    {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    // In turn: a length of 9 with two bytes behind it, one byte where the length needs two, and a
    // complete text of 3 with a NUL in the middle.
    const Bad bad[] = {
        {"length past the end", {0x00, 0x09, 'a', 'b'}},
        {"half a length", {0x00}},
        {"NUL inside", {0x00, 0x03, 'a', 0, 'b'}},
    };
    for (const Bad& b : bad)
    {
        BitStream s(b.bytes.data(), unsigned(b.bytes.size()));
        // Old text in the buffer proves that a refused read empties the output.
        std::strcpy(text, "old");
        EXPECT_FALSE(StringCompressor::DecodeString(text, sizeof(text), &s)) << b.what;
        EXPECT_STREQ(text, "") << b.what;
        EXPECT_EQ(s.GetReadOffset(), 0u) << b.what;
    }
    BitStream other(out.GetData(), out.GetNumberOfBytesUsed());
    EXPECT_FALSE(StringCompressor::DecodeString(text, sizeof(text), &other, 1));
}

TEST(SystemAddress, TextFormsRoundTripAndBadTextIsRefused)
{
    SystemAddress a("192.168.7.9", 25000);
    EXPECT_EQ(a.ToString(), "192.168.7.9:25000");
    EXPECT_EQ(a.ToString(false), "192.168.7.9");
    SystemAddress b;
    ASSERT_TRUE(b.FromString(a.ToString().c_str()));
    EXPECT_EQ(b, a);
    SystemAddress c;
    // Text without a port must leave this 77 in place.
    c.port = 77;
    ASSERT_TRUE(c.FromString("10.0.0.1"));
    EXPECT_EQ(c.ToString(), "10.0.0.1:77");
    // The port cases cover an empty port, one above 65535 and one that is not a number; the others
    // have no address, too few parts or too many.
    for (const char* bad : {"", "10.0.0", "10.0.0.1:", "10.0.0.1:70000", "10.0.0.1:x", "1.2.3.4.5"})
    {
        SystemAddress d = a;
        EXPECT_FALSE(d.FromString(bad)) << bad;
        EXPECT_EQ(d, a) << bad;
    }
    EXPECT_FALSE(UNASSIGNED_SYSTEM_ADDRESS.IsAssigned());

    BitStream wire;
    wire.Write(a);
    // On the wire each address byte is inverted, so 192 becomes 63, while the port stays plain
    // with its high byte first: 25000 is 0x61A8.
    const unsigned char expected[] = {uint8_t(~192), uint8_t(~168), uint8_t(~7), uint8_t(~9), 0x61, 0xA8};
    ASSERT_EQ(wire.GetNumberOfBytesUsed(), sizeof(expected));
    EXPECT_EQ(std::memcmp(wire.GetData(), expected, sizeof(expected)), 0);
    SystemAddress back;
    ASSERT_TRUE(wire.Read(back));
    EXPECT_EQ(back, a);

    // One below the all-ones unassigned value, this is the largest GUID that counts as assigned,
    // and it needs all 20 digits.
    RakNetGUID guid(18446744073709551614ull);
    RakNetGUID parsed;
    ASSERT_TRUE(parsed.FromString(guid.ToString().c_str()));
    EXPECT_EQ(parsed, guid);
    // Leading digits are not enough, and the failure discards the GUID parsed before.
    EXPECT_FALSE(parsed.FromString("12ab"));
    EXPECT_EQ(parsed, UNASSIGNED_RAKNET_GUID);
}
