/*
 * Checks the string helpers: comparison, number parsing and formatting, hex and newline encoding,
 * trimming, splitting and CFString conversion. Most tests run a table of inputs with exact
 * expected results, and the edge cases lie in the rows. Buffers are filled with marker bytes where
 * it matters how much a function writes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Utilities/Word.h"

namespace
{
// Reduces a comparison result to -1, 0 or 1 where only its direction matters.
int Sign(int v)
{
    return (v > 0) - (v < 0);
}
} // namespace

TEST(Word, Comparisons)
{
    struct Case
    {
        const char* a;
        const char* b;
        int cmp;  // StrCmp
        int icmp; // StrICmp
    };
    // The result is the difference of the first unequal bytes, with the terminator counting as 0,
    // so "ab" against "abc" gives -99. Ignoring case folds to small letters: "[" against "A" is 91
    // - 65 = 26 with case and 91 - 97 = -6 without.
    const Case cases[] = {
        {"abc", "abc", 0, 0},
        {"abc", "ABC", 'a' - 'A', 0},
        {"abc", "abd", -1, -1},
        {"ab", "abc", -'c', -'c'},
        {"\xE9", "a", 0xE9 - 'a', 0xE9 - 'a'}, // bytes compare as unsigned
        {"[", "a", '[' - 'a', '[' - 'a'},      // "[" sits between the capitals and the small letters
        {"[", "A", '[' - 'A', '[' - 'a'},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.cmp, StrCmp(c.a, c.b)) << c.a << " " << c.b;
        EXPECT_EQ(c.icmp, StrICmp(c.a, c.b)) << c.a << " " << c.b;
    }
    EXPECT_EQ(0, StrNICmp("abcX", "ABCy", 3));
    EXPECT_GT(0, Sign(StrNICmp("abcX", "ABCy", 4)));
    // The limit of 10 lies past both terminators, and the comparison must end there.
    EXPECT_EQ(0, StrNICmp("ab", "AB", 10));

    EXPECT_TRUE(BeginsWith("Library/x", "Library"));
    EXPECT_FALSE(BeginsWith("Lib", "Library"));
    EXPECT_FALSE(BeginsWith("library/x", "Library"));
    EXPECT_TRUE(BeginsWithCaseInsensitive("library/x", "LIBRARY"));
    EXPECT_TRUE(BeginsWith("x", ""));
    EXPECT_TRUE(EndsWith("file.tmp", 8, ".tmp", 4));
    EXPECT_FALSE(EndsWith("file.TMP", 8, ".tmp", 4));
    EXPECT_TRUE(EndsWithCaseInsensitive("file.TMP", 8, ".tmp", 4));
    // A suffix longer than the text cannot match, and the length must be tested before stepping
    // back from the end.
    EXPECT_FALSE(EndsWith("mp", 2, ".tmp", 4));
    EXPECT_FALSE(EndsWithCaseInsensitive(std::string("mp"), std::string(".tmp")));
}

TEST(Word, IsStringNumber)
{
    struct Case
    {
        const char* text;
        bool number;
    };
    // One dot or comma is allowed as the decimal sign, and one leading plus or minus. Exponents,
    // spaces and a text without digits are refused.
    const Case cases[] = {
        {"-1.5", true}, {"1,5", true},  {"+7", true},  {"42", true}, {".5", true},    {"1.2.3", false}, {"+", false},
        {"1-", false},  {"1e5", false}, {" 1", false}, {"", false},  {"1.,2", false}, {"--1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.number, IsStringNumber(c.text)) << c.text;
}

TEST(Word, ParsesIntegersAndSaturates)
{
    struct Case
    {
        const char* text;
        int value;
    };
    // Leading white space is skipped and reading stops at the first character that is not a digit,
    // so "  -17x" is -17. Values out of range stop at the nearest limit and do not wrap.
    const Case ints[] = {
        {"42", 42},
        {"  -17x", -17},
        {"+5", 5},
        {"abc", 0},
        {"", 0},
        {"\t9", 9},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"99999999999999999999", std::numeric_limits<int>::max()},
        {"-99999999999999999999", std::numeric_limits<int>::min()},
    };
    for (const Case& c : ints)
        EXPECT_EQ(c.value, StringToInt(c.text)) << c.text;

    EXPECT_EQ(18446744073709551615ull, StringToUInt64("18446744073709551615"));
    // One more than the largest 64-bit value stays at the largest; a negative number gives 0.
    EXPECT_EQ(18446744073709551615ull, StringToUInt64("18446744073709551616"));
    EXPECT_EQ(12345678901234ull, StringToUInt64(" +12345678901234z"));
    EXPECT_EQ(0u, StringToUInt64("-5"));
}

TEST(Word, FormatsNumbers)
{
    EXPECT_EQ("-12", IntToString(-12));
    EXPECT_EQ("4294967295", UnsignedIntToString(4294967295u));
    EXPECT_EQ("-9223372036854775808", Int64ToString(std::numeric_limits<long long>::min()));
    EXPECT_EQ("18446744073709551615", UnsignedInt64ToString(18446744073709551615ull));
    EXPECT_EQ("1.500000", DoubleToString(1.5));
    const std::string huge = DoubleToString(1e300); // longer than any small fixed buffer
    // 1e300 has 301 digits before the point, then the point and six decimals: 308 characters.
    EXPECT_EQ(308u, huge.size());
    EXPECT_EQ("1000000000000000052", huge.substr(0, 19));
    EXPECT_EQ(".000000", huge.substr(301));

    EXPECT_EQ("NaN", FloatToString(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ("Infinity", FloatToString(std::numeric_limits<float>::infinity()));
    EXPECT_EQ("-Infinity", FloatToString(-std::numeric_limits<float>::infinity()));
    EXPECT_EQ("0.25", FloatToString(0.25f, "%g"));
    // The full text would have 39 digits, a point and 250 decimals, 290 in all; the result is held
    // to 254 characters.
    EXPECT_EQ(254u, FloatToString(3e38f, "%.250f").size());
}

TEST(Word, SimpleStringToFloat)
{
    struct Case
    {
        const char* text;
        float value;
        int used;
    };
    // The used count includes a point without digits, so "." uses 1 and "12." uses 3. Exponents
    // are not read: "1e5" stops after the 1.
    const Case cases[] = {
        {"1.5", 1.5f, 3}, {"-0.25x", -0.25f, 5}, {"+3", 3.0f, 2}, {".", 0.0f, 1}, {"1e5", 1.0f, 1}, {"abc", 0.0f, 0}, {"12.", 12.0f, 3},
    };
    for (const Case& c : cases)
    {
        int used = -1;
        EXPECT_FLOAT_EQ(c.value, SimpleStringToFloat(c.text, &used)) << c.text;
        EXPECT_EQ(c.used, used) << c.text;
    }
    EXPECT_FLOAT_EQ(3.14159f, SimpleStringToFloat("3.14159"));
}

TEST(Word, HexEncodings)
{
    const uint8_t digest[20] = {0x00, 0x01, 0xAB, 0xFF, 0x10, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0xEE};
    EXPECT_EQ("0001abff1005060708090a0b0c0d0e0f101112ee", SHA1ToString(digest));
    // The MD5 form reads only the first 16 of these 20 bytes.
    EXPECT_EQ("0001abff1005060708090a0b0c0d0e0f", MD5ToString(digest));

    char out[7];
    // The marker after six digits shows that no terminator is written, so callers must add their
    // own.
    out[6] = '#';
    BytesToHexString(digest + 1, 3, out);
    EXPECT_EQ("01abff#", std::string(out, 7));

    uint8_t bytes[4] = {9, 9, 9, 9};
    // The count is in output bytes, not digits: six digits fill three bytes and the fourth keeps
    // its 9. Capital and small digits may be mixed.
    HexStringToBytes("0aFf10", 3, bytes);
    EXPECT_EQ((std::vector<uint8_t>{0x0A, 0xFF, 0x10, 9}), std::vector<uint8_t>(bytes, bytes + 4));
}

TEST(Word, HexStringToBytesStopsAtTheEndOfAShortText)
{
    // Exactly sized heap copies: reading past them is reported by AddressSanitizer.
    struct Case
    {
        const char* text;
        std::vector<uint8_t> expected;
    };
    // A single last digit becomes the high half of its byte, so "a" gives 0xA0. Bytes without any
    // digits are set to zero, which the 0x55 fill below makes visible.
    const Case cases[] = {
        {"", {0, 0, 0}}, {"a", {0xA0, 0, 0}}, {"ab", {0xAB, 0, 0}}, {"abc", {0xAB, 0xC0, 0}}, {"abcdef", {0xAB, 0xCD, 0xEF}},
    };
    for (const Case& c : cases)
    {
        const size_t n = std::strlen(c.text) + 1;
        std::unique_ptr<char[]> exact(new char[n]);
        std::memcpy(exact.get(), c.text, n);
        uint8_t bytes[3] = {0x55, 0x55, 0x55};
        HexStringToBytes(exact.get(), 3, bytes);
        EXPECT_EQ(c.expected, std::vector<uint8_t>(bytes, bytes + 3)) << c.text;
    }
}

TEST(Word, FormatBytes)
{
    struct Case
    {
        int64_t size;
        const char* text;
    };
    // The unit changes at half of the next one: 512 bytes is already 0.5 KB. Just below a change
    // the rounding shows: 524287 / 1024 is 511.999, printed as 512.0 KB. Gigabytes have two
    // decimals.
    const Case cases[] = {
        {-1, "Unknown"},    {0, "0 B"},          {511, "511 B"},          {512, "0.5 KB"},        {524287, "512.0 KB"},
        {524288, "0.5 MB"}, {1048576, "1.0 MB"}, {536870911, "512.0 MB"}, {536870912, "0.50 GB"}, {1073741824, "1.00 GB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TempString(c.text), FormatBytes(c.size)) << c.size;
}

TEST(Word, GetNumericVersion)
{
    struct Case
    {
        const char* text;
        uint32_t value;
    };
    // Decimal digits are placed as hex digits, so "5.1.2a12" packs as 05, 1, 2, 4, 012. The
    // letters a, b and f become 4, 6 and 8, a missing letter counts as f, and only the first three
    // digits of the last number are kept.
    const Case cases[] = {
        {"5.0.0f2", 0x05008002u},    {"", 0u},
        {"19.0", 0x01008000u},       {"4.6.1p3", 0x04610003u},
        {"5.1.2a12", 0x05124012u},   {"5.0.0b123x", 0x05006123u},
        {"5.0.0d1", 0x05002001u},    {"5.0.0r4", 0x05008004u},
        {"5.0.0", 0x05008000u},      {"20.1.3f1", 0x20138001u},
        {"5.0.0F1234", 0x05008123u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, GetNumericVersion(c.text)) << c.text;
    // The packed order lets versions be compared as plain integers: the letter outweighs the
    // number after it.
    EXPECT_LT(GetNumericVersion("5.0.0b9"), GetNumericVersion("5.0.0f1"));
    EXPECT_LT(GetNumericVersion("5.0.0f9"), GetNumericVersion("5.1.0a1"));
}

TEST(Word, AppendTrimSplit)
{
    EXPECT_EQ("ab", Append(std::string("a"), std::string("b")));
    EXPECT_EQ("ab", Append("a", std::string("b")));
    EXPECT_EQ("ab", Append(std::string("a"), "b"));

    EXPECT_EQ("a b", Trim("  a b\t ", " \t"));
    EXPECT_EQ("", Trim(" \t ", " \t"));
    EXPECT_EQ("x", Trim("--x++", "-+"));

    struct Case
    {
        const char* text;
        int maxParts;
        std::vector<std::string> pieces;
    };
    // With a positive limit the last piece is the rest of the text as it stands, separators
    // included: "a,,b" with 2 gives "a" and ",b". Zero or less means no limit. Empty pieces are
    // dropped, and so is an empty rest.
    const Case cases[] = {
        {"a,b,c", 2, {"a", "b,c"}},
        {"a,,b", 2, {"a", ",b"}},
        {"a,b", 1, {"a,b"}},
        {",,a,,b,", 0, {"a", "b"}},
        {"a,b,c", -3, {"a", "b", "c"}},
        {"", 0, {}},
        {",,,", 2, {}},
        {"a,b,", 2, {"a", "b,"}},
        {"a,", 2, {"a"}},
    };
    for (const Case& c : cases)
    {
        // The element already present shows that Split appends and does not clear the output.
        std::vector<std::string> out = {"kept"};
        Split(c.text, ',', out, c.maxParts);
        std::vector<std::string> expected = {"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(expected, out) << c.text << " " << c.maxParts;
    }
    std::vector<std::string> out;
    // Each character of the second argument is a separator by itself, not the two together.
    Split("a b;c;;d", " ;", out, 3);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c;;d"}), out);
}

TEST(Word, NewlineEncoding)
{
    struct Case
    {
        const char* plain;
        const char* encoded;
    };
    // The backslash must be encoded as well. Otherwise a text that holds a backslash and an n
    // would decode to a newline, and the round trip would fail.
    const Case cases[] = {{"a\nb", "a\\nb"}, {"a\r\n", "a\\r\\n"}, {"back\\slash", "back\\\\slash"}, {"\\n", "\\\\n"}, {"", ""}};
    for (const Case& c : cases)
    {
        std::string text = c.plain;
        EncodeStringWithNewlines(text);
        EXPECT_EQ(c.encoded, text);
        DecodeStringWithNewlines(text);
        EXPECT_EQ(c.plain, text);
    }
    // Unknown escapes and a trailing backslash stay as they are.
    const Case decodeOnly[] = {{"a\\tb", "a\\tb"}, {"end\\", "end\\"}, {"\\", "\\"}};
    for (const Case& c : decodeOnly)
    {
        std::string text = c.encoded;
        DecodeStringWithNewlines(text);
        EXPECT_EQ(c.plain, text);
    }
}

TEST(Word, Memset32)
{
    uint8_t buffer[9];
    std::memset(buffer, 0xEE, sizeof(buffer));
    const uint8_t pattern[4] = {1, 2, 3, 4};
    uint32_t value;
    // Copying the bytes makes the value's memory order 1, 2, 3, 4 on any machine, so the expected
    // buffer does not depend on byte order.
    std::memcpy(&value, pattern, 4);
    // The size is in bytes and need not be a multiple of four: 6 writes the pattern once and then
    // its first two bytes. The 0xEE bytes on both sides must survive.
    memset32(buffer + 1, value, 6); // unaligned start
    EXPECT_EQ((std::vector<uint8_t>{0xEE, 1, 2, 3, 4, 1, 2, 0xEE, 0xEE}), std::vector<uint8_t>(buffer, buffer + 9));
}

TEST(Word, CFStringRoundTrip)
{
    // The long text ends in a two-byte character, so a conversion that assumes a short length, or
    // one byte per character, would fail here.
    const std::string texts[] = {"", "plain", "caf\xC3\xA9 \xE2\x82\xAC", std::string(5000, 'x') + "\xC3\xA9"};
    for (const std::string& text : texts)
    {
        CFStringRef s = StringToCFString(text);
        ASSERT_NE(nullptr, s);
        EXPECT_EQ(text, CFStringToString(s));
        // The string returned by StringToCFString belongs to the caller, who must release it;
        // reading it back does not.
        CFRelease(s);
    }
    EXPECT_EQ("", CFStringToString(nullptr));
}
