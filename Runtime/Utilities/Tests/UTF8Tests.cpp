/*
 * Checks conversion between UTF-8 and UTF-16 and the UTF-8 validity tests. Two helpers run the
 * core routines into a buffer of a chosen size and report the result code, the output and how much
 * input was used; the tables and the full-output test go through them. The convenience forms are
 * called directly. A last test makes random well-formed text and compares both directions with
 * iconv.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <iconv.h>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Utilities/UTF8.h"

namespace
{
typedef std::vector<UTF16> Units;

// Takes ints so that values above 0x7F need no cast at each use. Bytes are appended one by one, so
// a zero byte is kept and does not end the string.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

// Converts with the core routine into an output of `room` units placed right
// before a canary, so that a write past the end shows.
ConversionResult ToUTF16(const std::string& in, size_t room, ConversionFlags flags, Units& out, size_t& consumed)
{
    // The extra last unit is the canary. With a room of 0 the buffer holds nothing else, and its
    // pointer is still valid.
    std::vector<UTF16> buffer(room + 1, 0xBEEF);
    const UTF8* source = reinterpret_cast<const UTF8*>(in.data());
    UTF16* target = buffer.data();
    // The routine moves both pointers forward as it works. Their final positions are the only
    // record of how much was read and written, so they are turned into counts below.
    ConversionResult result = ConvertUTF8toUTF16(&source, source + in.size(), &target, buffer.data() + room, flags);
    EXPECT_EQ(0xBEEF, buffer[room]) << "wrote past the output end";
    consumed = source - reinterpret_cast<const UTF8*>(in.data());
    // Only the units before the final target are copied, so the unused fill never reaches the
    // comparison. Earlier contents of the output are replaced.
    out.assign(buffer.data(), target);
    return result;
}

// The same check in the other direction. Here the room is counted in bytes and the consumed input
// in 16-bit units.
ConversionResult ToUTF8(const Units& in, size_t room, ConversionFlags flags, std::string& out, size_t& consumed)
{
    std::vector<UTF8> buffer(room + 1, 0xAB);
    const UTF16* source = in.data();
    UTF8* target = buffer.data();
    ConversionResult result = ConvertUTF16toUTF8(&source, source + in.size(), &target, buffer.data() + room, flags);
    EXPECT_EQ(0xAB, buffer[room]) << "wrote past the output end";
    consumed = source - in.data();
    out.assign(reinterpret_cast<char*>(buffer.data()), reinterpret_cast<char*>(target));
    return result;
}

TEST(UTF8, UTF8ToUTF16Cases)
{
    // The output and the consumed count are stated for failing cases too, since a failed
    // conversion keeps what came before the bad character and stops at its first byte.
    struct Case
    {
        const char* name;
        std::string in;
        ConversionFlags flags;
        ConversionResult result;
        Units out;
        size_t consumed;
    };
    // The malformed cases ask for lenient conversion, to show that even this mode refuses them.
    // For the pair, F0 9F 98 80 is U+1F600; less 0x10000 that is 0xF600, whose upper ten bits 0x3D
    // give 0xD83D and whose lower ten bits 0x200 give 0xDE00. A form that runs past the input is
    // reported as exhausted before its legality is judged: F8 88 is exhausted, while the full five
    // bytes are illegal.
    const Case cases[] = {
        {"ascii", "Az", strictConversion, conversionOK, {0x41, 0x7A}, 2},
        {"two bytes", Bytes({0xC3, 0xA9}), strictConversion, conversionOK, {0x00E9}, 2},
        {"three bytes", Bytes({0xE2, 0x82, 0xAC}), strictConversion, conversionOK, {0x20AC}, 3},
        {"pair", Bytes({0xF0, 0x9F, 0x98, 0x80}), strictConversion, conversionOK, {0xD83D, 0xDE00}, 4},
        {"largest", Bytes({0xF4, 0x8F, 0xBF, 0xBF}), strictConversion, conversionOK, {0xDBFF, 0xDFFF}, 4},
        {"byte-order mark kept", Bytes({0xEF, 0xBB, 0xBF, 0x41}), strictConversion, conversionOK, {0xFEFF, 0x41}, 4},
        {"NUL converts", Bytes({0x41, 0x00, 0x42}), strictConversion, conversionOK, {0x41, 0x00, 0x42}, 3},
        {"ends inside a character", Bytes({0x41, 0xE2, 0x82}), lenientConversion, sourceExhausted, {0x41}, 1},
        {"lone lead at the end", Bytes({0x41, 0xE2}), lenientConversion, sourceExhausted, {0x41}, 1},
        {"last before the surrogates", Bytes({0xED, 0x9F, 0xBF}), strictConversion, conversionOK, {0xD7FF}, 3},
        {"encoded surrogate", Bytes({0x41, 0xED, 0xA0, 0x80}), lenientConversion, sourceIllegal, {0x41}, 1},
        {"overlong C0", Bytes({0xC0, 0x80}), lenientConversion, sourceIllegal, {}, 0},
        {"overlong C1", Bytes({0xC1, 0x80}), lenientConversion, sourceIllegal, {}, 0},
        {"overlong three bytes", Bytes({0xE0, 0x80, 0xAF}), lenientConversion, sourceIllegal, {}, 0},
        {"overlong four bytes", Bytes({0xF0, 0x8F, 0xBF, 0xBF}), lenientConversion, sourceIllegal, {}, 0},
        {"lone continuation", Bytes({0x41, 0x80, 0x42}), lenientConversion, sourceIllegal, {0x41}, 1},
        {"above U+10FFFF", Bytes({0xF4, 0x90, 0x80, 0x80}), lenientConversion, sourceIllegal, {}, 0},
        {"lead F5", Bytes({0xF5, 0x80, 0x80, 0x80}), lenientConversion, sourceIllegal, {}, 0},
        {"five-byte form", Bytes({0xF8, 0x88, 0x80, 0x80, 0x80}), lenientConversion, sourceIllegal, {}, 0},
        {"five-byte form cut short", Bytes({0xF8, 0x88}), lenientConversion, sourceExhausted, {}, 0},
        {"bad last continuation", Bytes({0xE2, 0x82, 0x41}), lenientConversion, sourceIllegal, {}, 0},
        {"bad first continuation", Bytes({0xC3, 0x41}), lenientConversion, sourceIllegal, {}, 0},
        // ASCII is never a continuation byte, whatever the lead.
        {"ASCII after ED", Bytes({0x41, 0xED, 0x3B, 0x8F}), lenientConversion, sourceIllegal, {0x41}, 1},
        {"ASCII after F4", Bytes({0xF4, 0x2F, 0x80, 0x80}), lenientConversion, sourceIllegal, {}, 0},
    };
    // Sixteen units are more than any row needs, so a full output cannot hide the result under
    // test.
    for (const Case& c : cases)
    {
        Units out;
        size_t consumed = 0;
        EXPECT_EQ(c.result, ToUTF16(c.in, 16, c.flags, out, consumed)) << c.name;
        EXPECT_EQ(c.out, out) << c.name;
        // For 41 ED A0 80 the count is 1: the source pointer stays on ED, so a caller can tell
        // where the bad character begins.
        EXPECT_EQ(c.consumed, consumed) << c.name;
    }
}

TEST(UTF8, UTF16ToUTF8Cases)
{
    // The consumed count is in 16-bit units here, so a surrogate pair adds 2.
    struct Case
    {
        const char* name;
        Units in;
        ConversionFlags flags;
        ConversionResult result;
        std::string out;
        size_t consumed;
    };
    // A surrogate without a partner is written as a three-byte form when it is let through: 0xD800
    // becomes ED A0 80. Strict mode refuses a high surrogate followed by something else, but one
    // at the very end of the input converts in both modes. In the last row the first 0xD800 stands
    // alone, and the second joins 0xDC00 to make U+10000, which is F0 90 80 80.
    const Case cases[] = {
        {"ascii", {0x41, 0x7A}, strictConversion, conversionOK, "Az", 2},
        {"two bytes", {0x00E9}, strictConversion, conversionOK, Bytes({0xC3, 0xA9}), 1},
        {"three bytes", {0xFFFF}, strictConversion, conversionOK, Bytes({0xEF, 0xBF, 0xBF}), 1},
        {"pair", {0xD83D, 0xDE00}, strictConversion, conversionOK, Bytes({0xF0, 0x9F, 0x98, 0x80}), 2},
        {"high surrogate last, strict", {0x41, 0xD800}, strictConversion, conversionOK, Bytes({0x41, 0xED, 0xA0, 0x80}), 2},
        {"high surrogate last, lenient", {0xD800}, lenientConversion, conversionOK, Bytes({0xED, 0xA0, 0x80}), 1},
        {"unpaired high, strict", {0x41, 0xD800, 0x42}, strictConversion, sourceIllegal, "A", 1},
        {"unpaired high, lenient", {0xD800, 0x42}, lenientConversion, conversionOK, Bytes({0xED, 0xA0, 0x80, 0x42}), 2},
        {"lone low, strict", {0x41, 0xDC00}, strictConversion, sourceIllegal, "A", 1},
        {"lone low, lenient", {0xDC00}, lenientConversion, conversionOK, Bytes({0xED, 0xB0, 0x80}), 1},
        {"two highs then low",
         {0xD800, 0xD800, 0xDC00},
         lenientConversion,
         conversionOK,
         Bytes({0xED, 0xA0, 0x80, 0xF0, 0x90, 0x80, 0x80}),
         3},
    };
    for (const Case& c : cases)
    {
        std::string out;
        size_t consumed = 0;
        EXPECT_EQ(c.result, ToUTF8(c.in, 16, c.flags, out, consumed)) << c.name;
        EXPECT_EQ(c.out, out) << c.name;
        EXPECT_EQ(c.consumed, consumed) << c.name;
    }
}

// A full output must leave both pointers at a character boundary, so that a caller can go on with
// a new buffer and neither lose nor repeat anything.
TEST(UTF8, FullOutputStopsBeforeTheCharacterThatDoesNotFit)
{
    // "A", U+00E9, U+1F600: four units.
    const std::string in = Bytes({0x41, 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80});
    Units out;
    size_t consumed = 0;
    EXPECT_EQ(conversionOK, ToUTF16(in, 4, strictConversion, out, consumed));
    EXPECT_EQ(Units({0x41, 0xE9, 0xD83D, 0xDE00}), out);
    // One unit short: the pair does not fit, not even its first half.
    EXPECT_EQ(targetExhausted, ToUTF16(in, 3, strictConversion, out, consumed));
    EXPECT_EQ(Units({0x41, 0xE9}), out);
    // "A" took one byte and U+00E9 took two; the source stays at F0, the first byte of the
    // character that did not fit.
    EXPECT_EQ(3u, consumed);
    EXPECT_EQ(targetExhausted, ToUTF16(in, 0, strictConversion, out, consumed));
    EXPECT_EQ(0u, consumed);

    const Units units = {0x41, 0xE9, 0xD83D, 0xDE00};
    std::string bytes;
    EXPECT_EQ(conversionOK, ToUTF8(units, in.size(), strictConversion, bytes, consumed));
    EXPECT_EQ(in, bytes);
    // The full text needs seven bytes. After the first three, these rooms leave 3, 2 and 1 bytes
    // for a character that needs four, so the result must be the same each time.
    for (size_t room : {6u, 5u, 4u})
    {
        EXPECT_EQ(targetExhausted, ToUTF8(units, room, strictConversion, bytes, consumed)) << room;
        EXPECT_EQ(in.substr(0, 3), bytes) << room;
        EXPECT_EQ(2u, consumed) << room;
    }
}

TEST(UTF8, ConvenienceForms)
{
    // Pointer forms.
    {
        // The trailing E2 begins a character that never ends. This form still succeeds and drops
        // it, unlike an illegal sequence, which makes it fail.
        const std::string in = Bytes({0xF0, 0x9F, 0x98, 0x80, 0xE2});
        // One unit per input byte is always enough, since no UTF-8 form gives more units than it
        // has bytes: four bytes give two units.
        std::vector<UTF16> buffer(in.size());
        int count = -1;
        EXPECT_TRUE(ConvertUTF8toUTF16(in.data(), static_cast<int>(in.size()), buffer.data(), count));
        EXPECT_EQ(2, count);
        // The "A" before the encoded surrogate is legal, yet the count is 0: on failure this form
        // reports no partial output.
        const std::string bad = Bytes({0x41, 0xED, 0xA0, 0x80});
        buffer.assign(bad.size(), 0);
        EXPECT_FALSE(ConvertUTF8toUTF16(bad.data(), static_cast<int>(bad.size()), buffer.data(), count));
        EXPECT_EQ(0, count);
        // A length of zero or less counts as empty input and succeeds, so null pointers are
        // accepted here. The count is still written.
        EXPECT_TRUE(ConvertUTF8toUTF16(nullptr, 0, nullptr, count));
        EXPECT_EQ(0, count);
        EXPECT_TRUE(ConvertUTF8toUTF16("x", -3, nullptr, count));
        EXPECT_EQ(0, count);

        // The last unit is a low surrogate with no partner. Its three-byte form ED B0 80 in the
        // result shows that this call converts leniently.
        const UTF16 units[] = {0x41, 0xD83D, 0xDE00, 0xDC00};
        std::vector<char> bytes(4 * 4);
        EXPECT_TRUE(ConvertUTF16toUTF8(units, 4, bytes.data(), count));
        EXPECT_EQ(Bytes({0x41, 0xF0, 0x9F, 0x98, 0x80, 0xED, 0xB0, 0x80}), std::string(bytes.data(), count));
    }
    // String and array forms.
    {
        // The array is sized to the units written, not to the input: three bytes give two units.
        dynamic_array<UTF16> units;
        EXPECT_TRUE(ConvertUTF8toUTF16(Bytes({0xC3, 0xA9, 0x41}), units));
        ASSERT_EQ(2u, units.size());
        EXPECT_EQ(0xE9, units[0]);
        EXPECT_EQ(0x41, units[1]);

        // Old text in the output shows that the result replaces it and is not appended.
        std::string text = "stale";
        EXPECT_TRUE(ConvertUTF16toUTF8(units, text));
        EXPECT_EQ(Bytes({0xC3, 0xA9, 0x41}), text);

        OrvikStr orvikText;
        EXPECT_TRUE(ConvertUTF16toUTF8(units.data(), units.size(), orvikText));
        EXPECT_EQ(Bytes({0xC3, 0xA9, 0x41}), std::string(orvikText.c_str(), orvikText.size()));

        // The array still holds two units from above, so finding it empty proves that a failed
        // conversion clears it.
        EXPECT_FALSE(ConvertUTF8toUTF16(OrvikStr("\xC0\x80"), units));
        EXPECT_TRUE(units.empty());

        EXPECT_TRUE(ConvertUTF8toUTF16(std::string(), units));
        EXPECT_TRUE(units.empty());
    }
    // Single units.
    {
        // The single-unit form also replaces the old text, and it accepts a lone surrogate.
        std::string text = "previous";
        EXPECT_TRUE(ConvertUTF16toUTF8(UTF16(0x41), text));
        EXPECT_EQ("A", text);
        EXPECT_TRUE(ConvertUTF16toUTF8(UTF16(0xD800), text));
        EXPECT_EQ(Bytes({0xED, 0xA0, 0x80}), text);
    }
}

TEST(UTF8, IsStringValidUTF8)
{
    // The two senses differ only for sequences that are well formed in bytes but name a value
    // outside the Unicode scalar range.
    struct Case
    {
        std::string bytes;
        bool valid;  // in the loose sense
        bool strict; // in the strict sense
    };
    // The loose sense takes any four-byte form up to F7 BF BF BF, while overlong forms fail in
    // both senses: E0 9F BF is 0x7FF, which fits in two bytes, and F0 8F BF BF is 0xFFFF, which
    // fits in three.
    const Case cases[] = {
        {"", true, true},
        {"plain", true, true},
        {Bytes({0xC3, 0xA9}), true, true},
        {Bytes({0xF0, 0x9F, 0x98, 0x80}), true, true},
        {Bytes({0xF4, 0x8F, 0xBF, 0xBF}), true, true},  // U+10FFFF
        {Bytes({0xED, 0xA0, 0x80}), true, false},       // encoded surrogate
        {Bytes({0xF4, 0x90, 0x80, 0x80}), true, false}, // above U+10FFFF
        {Bytes({0xF7, 0xBF, 0xBF, 0xBF}), true, false}, // 0x1FFFFF
        {Bytes({0xC0, 0x80}), false, false},            // overlong
        {Bytes({0xE0, 0x9F, 0xBF}), false, false},      // overlong
        {Bytes({0xF0, 0x8F, 0xBF, 0xBF}), false, false},
        {Bytes({0xE2, 0x82}), false, false}, // runs past the end
        {Bytes({0x80}), false, false},
        {Bytes({0xF8, 0x88, 0x80, 0x80, 0x80}), false, false},
        {Bytes({0xC3, 0x41}), false, false},
    };
    for (const Case& c : cases)
    {
        const int size = static_cast<int>(c.bytes.size());
        EXPECT_EQ(c.valid, IsStringValidUTF8(c.bytes.data(), size)) << testing::PrintToString(c.bytes);
        EXPECT_EQ(c.strict, IsStringStrictUTF8(c.bytes.data(), size)) << testing::PrintToString(c.bytes);
    }
    // The byte 0x80 is invalid at length 1, as the table shows, so these pass only because a
    // length of zero or less means there is nothing to check.
    EXPECT_TRUE(IsStringValidUTF8("\x80", 0));
    EXPECT_TRUE(IsStringValidUTF8("\x80", -1));
}

// glibc's iconv as an independent converter for well-formed text.
std::string Iconv(const char* from, const char* to, const std::string& in)
{
    // iconv_open reports failure as -1 and not as null. EXPECT is used because the fatal ASSERT
    // forms need a function that returns void.
    iconv_t cd = iconv_open(to, from);
    EXPECT_NE(reinterpret_cast<iconv_t>(-1), cd);
    // The input is UTF-32 at four bytes for each code point, and neither target needs more than
    // four, so the output cannot run out.
    std::string out(in.size() * 4 + 16, '\0');
    // iconv takes a pointer to non-const input, hence the cast.
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    EXPECT_NE(static_cast<size_t>(-1), iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft));
    EXPECT_EQ(0u, inLeft);
    iconv_close(cd);
    // iconv lowers outLeft as it writes, so the difference is the number of bytes made and the
    // zero fill is cut off.
    out.resize(out.size() - outLeft);
    return out;
}

TEST(UTF8, AgreesWithIconvOnWellFormedText)
{
    // The fixed seed gives the same texts on every run, so a failing round can be repeated by its
    // number.
    std::mt19937 random(1234);
    // Code points from every encoded length, with the range edges favoured.
    const UTF32 edges[] = {0x0, 0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFEFF, 0xFFFD, 0xFFFF, 0x10000, 0x10FFFF};
    for (int round = 0; round < 300; ++round)
    {
        std::string utf32;
        // Lengths run from 0 to 39, so empty text is covered too.
        int length = static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i)
        {
            UTF32 cp;
            switch (random() % 5)
            {
            case 0:
                cp = edges[random() % (sizeof(edges) / sizeof(edges[0]))];
                break;
            case 1:
                cp = random() % 0x80;
                break;
            case 2:
                cp = 0x80 + random() % (0x800 - 0x80);
                break;
            case 3:
                cp = 0x800 + random() % (0x10000 - 0x800);
                break;
            default:
                cp = 0x10000 + random() % (0x110000 - 0x10000);
                break;
            }
            // Surrogates are not characters and iconv would refuse them. Only the three-byte range
            // above can produce one, and it is replaced with U+FFFD.
            if (cp >= 0xD800 && cp <= 0xDFFF)
                cp = 0xFFFD;
            // The four bytes go in as they lie in memory, which matches the "UTF-32LE" named below
            // on a little-endian machine.
            utf32.append(reinterpret_cast<const char*>(&cp), 4);
        }
        const std::string utf8 = Iconv("UTF-32LE", "UTF-8", utf32);
        // Naming the byte order keeps iconv from putting a byte-order mark in front, which would
        // spoil the comparison.
        const std::string utf16Bytes = Iconv("UTF-32LE", "UTF-16LE", utf32);
        Units expected16(utf16Bytes.size() / 2);
        // An empty vector may return a null pointer, and memcpy must not be given one even for
        // zero bytes.
        if (!utf16Bytes.empty())
            std::memcpy(expected16.data(), utf16Bytes.data(), utf16Bytes.size());

        Units got16;
        size_t consumed = 0;
        // The room is exactly the expected size, so this also proves that the converter does not
        // ask for space it will not use.
        ASSERT_EQ(conversionOK, ToUTF16(utf8, expected16.size(), strictConversion, got16, consumed)) << round;
        EXPECT_EQ(expected16, got16) << round;
        EXPECT_TRUE(IsStringValidUTF8(utf8.data(), static_cast<int>(utf8.size()))) << round;

        std::string got8;
        // The way back starts from iconv's units and not from our own output, so an error in one
        // direction cannot cancel one in the other.
        ASSERT_EQ(conversionOK, ToUTF8(expected16, utf8.size(), strictConversion, got8, consumed)) << round;
        EXPECT_EQ(utf8, got8) << round;
    }
}
} // namespace
