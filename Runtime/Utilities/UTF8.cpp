/*
 * Converts text between UTF-8 and UTF-16 and checks UTF-8 for well-formedness. The two
 * pointer-based converters do the work one character at a time; the utf8_detail functions run them
 * leniently over a buffer sized for the worst case, and the bool overloads turn the result into a
 * count. The converters advance the caller's positions only past whole characters, so a stop for
 * any reason leaves both positions at a character boundary. CheckUTF8 decodes on its own, without
 * the tables, because its loose mode accepts values that IsLegalUTF8 refuses. Apart from constant
 * tables there is no shared state.
 */
#include "Runtime/Utilities/UTF8.h"

// The tables and result codes are those of the Unicode Consortium's reference
// converters, so that text converts exactly as other tools of that lineage do.
namespace
{
// Indexed by the lead byte: how many bytes follow it. Continuation bytes 0x80..0xBF also read 0
// here, so the table alone does not prove a lead byte valid; IsLegalUTF8 turns them down
// afterwards, along with the 5- and 6-byte forms that start at 0xF8.
const int trailingBytesForUTF8[256] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x00
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x20
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x40
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x60
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x80
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0xA0
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, // 0xC0
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, // 0xE0
};

// What the lead-byte mark and the continuation marks add to a summed sequence.
const UTF32 offsetsFromUTF8[6] = {0x00000000UL, 0x00003080UL, 0x000E2080UL, 0x03C82080UL, 0xFA082080UL, 0x82082080UL};

// Indexed by the length of the whole sequence, not by the trailing count as the two tables above
// are. Entry 1 is zero, so an ASCII byte is stored unchanged.
const UTF8 firstByteMark[7] = {0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};

const UTF32 kReplacementChar = 0xFFFD;
const UTF32 kMaxBMP = 0xFFFF;
// The highest value a surrogate pair can carry: 0x10000 plus twenty one-bits, 0xFFFFF.
const UTF32 kMaxUTF16 = 0x10FFFF;
const UTF32 kSurHighStart = 0xD800;
const UTF32 kSurHighEnd = 0xDBFF;
const UTF32 kSurLowStart = 0xDC00;
const UTF32 kSurLowEnd = 0xDFFF;
// Each half of a surrogate pair carries ten bits of the value left after kHalfBase is subtracted.
const int kHalfShift = 10;
const UTF32 kHalfBase = 0x10000;
const UTF32 kHalfMask = 0x3FF;

// The sequence of `length` bytes at source, which all lie inside the input.
bool IsLegalUTF8(const UTF8* source, int length)
{
    // Holds the byte checked last. The cases run from the last byte back to the second, so in case
    // 2 it is the second byte, the one whose range depends on the lead byte.
    UTF8 a;
    const UTF8* srcptr = source + length;
    switch (length)
    {
    // Lengths 5 and 6, which the table gives for lead bytes from 0xF8 up, end here.
    default:
        return false;
    case 4:
        if ((a = (*--srcptr)) < 0x80 || a > 0xBF)
            return false;
        [[fallthrough]];
    case 3:
        if ((a = (*--srcptr)) < 0x80 || a > 0xBF)
            return false;
        [[fallthrough]];
    case 2:
        // Every continuation byte lies in 0x80..0xBF, also after 0xED and
        // 0xF4: the narrower ranges below must not let an ASCII byte pass as
        // one (and be swallowed into a character).
        if ((a = (*--srcptr)) < 0x80 || a > 0xBF)
            return false;
        switch (*source)
        {
        // A smaller second byte would encode a value below 0x800, which fits in two bytes: an
        // overlong form.
        case 0xE0:
            if (a < 0xA0)
                return false;
            break;
        // A second byte from 0xA0 up would encode a surrogate, 0xD800..0xDFFF.
        case 0xED:
            if (a > 0x9F)
                return false;
            break;
        // A smaller second byte would encode a value below 0x10000, which fits in three bytes.
        case 0xF0:
            if (a < 0x90)
                return false;
            break;
        // A larger second byte would encode a value past 0x10FFFF.
        case 0xF4:
            if (a > 0x8F)
                return false;
            break;
        default:
            break;
        }
        [[fallthrough]];
    case 1:
        // Refuses a continuation byte in the lead position, and 0xC0 and 0xC1, which could only
        // start overlong forms of ASCII.
        if (*source >= 0x80 && *source < 0xC2)
            return false;
    }
    return *source <= 0xF4;
}
} // namespace

ConversionResult ConvertUTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd, UTF16** targetStart, UTF16* targetEnd,
                                    ConversionFlags flags)
{
    ConversionResult result = conversionOK;
    const UTF8* source = *sourceStart;
    UTF16* target = *targetStart;
    while (source < sourceEnd)
    {
        const int extraBytesToRead = trailingBytesForUTF8[*source];
        // The sequence needs extraBytesToRead + 1 bytes. With two bytes left and lead byte 0xE2, 2
        // >= 2 stops here. This has to come before IsLegalUTF8, which reads the whole sequence
        // without knowing where the input ends.
        if (extraBytesToRead >= sourceEnd - source)
        {
            result = sourceExhausted;
            break;
        }
        if (!IsLegalUTF8(source, extraBytesToRead + 1))
        {
            result = sourceIllegal;
            break;
        }
        // Legal sequences are at most 4 bytes long.
        UTF32 ch = 0;
        // Sums the raw bytes, marks included, shifting by six bits between them; one subtraction
        // then removes all the marks. For 0xC3 0xA9: (0xC3 << 6) + 0xA9 = 0x3169, and 0x3169 -
        // 0x3080 = 0xE9.
        for (int i = 0; i < extraBytesToRead; ++i)
        {
            ch += source[i];
            ch <<= 6;
        }
        ch += source[extraBytesToRead];
        ch -= offsetsFromUTF8[extraBytesToRead];

        if (target >= targetEnd)
        {
            result = targetExhausted;
            break;
        }
        if (ch <= kMaxBMP)
        {
            if (ch >= kSurHighStart && ch <= kSurLowEnd)
            {
                if (flags == strictConversion)
                {
                    result = sourceIllegal;
                    break;
                }
                *target++ = static_cast<UTF16>(kReplacementChar);
            }
            else
            {
                *target++ = static_cast<UTF16>(ch);
            }
        }
        else if (ch > kMaxUTF16)
        {
            if (flags == strictConversion)
            {
                result = sourceIllegal;
                break;
            }
            *target++ = static_cast<UTF16>(kReplacementChar);
        }
        else
        {
            // The pair is written whole or not at all, so a full buffer never ends in half a
            // character.
            if (targetEnd - target < 2)
            {
                result = targetExhausted;
                break;
            }
            // For 0x1F600 this leaves 0xF600: the high ten bits, 0x3D, give 0xD83D and the low
            // ten, 0x200, give 0xDE00.
            ch -= kHalfBase;
            *target++ = static_cast<UTF16>((ch >> kHalfShift) + kSurHighStart);
            *target++ = static_cast<UTF16>((ch & kHalfMask) + kSurLowStart);
        }
        // Reached only once the character's units are written. The breaks above skip it, so the
        // caller's position stays on the character that could not be converted.
        source += extraBytesToRead + 1;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

ConversionResult ConvertUTF16toUTF8(const UTF16** sourceStart, const UTF16* sourceEnd, UTF8** targetStart, UTF8* targetEnd,
                                    ConversionFlags flags)
{
    ConversionResult result = conversionOK;
    const UTF16* source = *sourceStart;
    UTF8* target = *targetStart;
    while (source < sourceEnd)
    {
        // Kept apart from source until the bytes are written, so that a full target does not
        // consume the character, or half of a pair.
        const UTF16* next = source + 1;
        UTF32 ch = *source;
        if (ch >= kSurHighStart && ch <= kSurHighEnd)
        {
            // A high surrogate at the very end is encoded as its own value.
            if (next < sourceEnd)
            {
                const UTF32 ch2 = *next;
                if (ch2 >= kSurLowStart && ch2 <= kSurLowEnd)
                {
                    // Reverses the split made in ConvertUTF8toUTF16: 0xD83D 0xDE00 gives (0x3D <<
                    // 10) + 0x200 + 0x10000 = 0x1F600.
                    ch = ((ch - kSurHighStart) << kHalfShift) + (ch2 - kSurLowStart) + kHalfBase;
                    ++next;
                }
                else if (flags == strictConversion)
                {
                    result = sourceIllegal;
                    break;
                }
            }
        }
        else if (flags == strictConversion && ch >= kSurLowStart && ch <= kSurLowEnd)
        {
            // A low surrogate is consumed together with its high one, so one met here stands
            // alone. In lenient mode it goes on and is encoded in three bytes as its own value.
            result = sourceIllegal;
            break;
        }

        int bytesToWrite;
        if (ch < 0x80)
            bytesToWrite = 1;
        else if (ch < 0x800)
            bytesToWrite = 2;
        else if (ch < 0x10000)
            bytesToWrite = 3;
        else
            bytesToWrite = 4;

        if (targetEnd - target < bytesToWrite)
        {
            result = targetExhausted;
            break;
        }
        // Fills the continuation bytes from the last to the second, six bits each; what remains in
        // ch belongs in the lead byte. For 0x20AC: 0xAC, then 0x82, then 2 | 0xE0 = 0xE2.
        for (int i = bytesToWrite - 1; i > 0; --i)
        {
            target[i] = static_cast<UTF8>((ch & 0x3F) | 0x80);
            ch >>= 6;
        }
        target[0] = static_cast<UTF8>(ch | firstByteMark[bytesToWrite]);
        target += bytesToWrite;
        source = next;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

namespace utf8_detail
{
ptrdiff_t ConvertToUTF16(const char* utf8, size_t n, UTF16* utf16)
{
    const UTF8* source = reinterpret_cast<const UTF8*>(utf8);
    UTF16* target = utf16;
    // An empty input may come with no buffer at all.
    if (n == 0)
        return 0;
    // n units are always enough: sequences of one to three bytes give one unit and those of four
    // give two. An input cut inside a character is not an error here, so the result counts the
    // characters before the cut.
    if (::ConvertUTF8toUTF16(&source, source + n, &target, utf16 + n, lenientConversion) == sourceIllegal)
        return -1;
    return target - utf16;
}

ptrdiff_t ConvertToUTF8(const UTF16* utf16, size_t n, char* utf8)
{
    const UTF16* source = utf16;
    UTF8* begin = reinterpret_cast<UTF8*>(utf8);
    UTF8* target = begin;
    if (n == 0)
        return 0;
    // Four bytes a unit cover the worst case: a unit on its own takes at most three bytes, a
    // surrogate pair four for its two units.
    if (::ConvertUTF16toUTF8(&source, source + n, &target, begin + n * 4, lenientConversion) == sourceIllegal)
        return -1;
    return target - begin;
}
} // namespace utf8_detail

// A negative n counts as an empty input. When false is returned the buffer may already hold the
// units converted before the bad sequence, so go by count.
bool ConvertUTF8toUTF16(const char* utf8, int n, UTF16* utf16, int& count)
{
    ptrdiff_t written = utf8_detail::ConvertToUTF16(utf8, n > 0 ? static_cast<size_t>(n) : 0, utf16);
    count = written < 0 ? 0 : static_cast<int>(written);
    return written >= 0;
}

bool ConvertUTF16toUTF8(const UTF16* utf16, int n, char* utf8, int& count)
{
    ptrdiff_t written = utf8_detail::ConvertToUTF8(utf16, n > 0 ? static_cast<size_t>(n) : 0, utf8);
    count = written < 0 ? 0 : static_cast<int>(written);
    return written >= 0;
}

namespace
{
// Decodes each sequence and compares the value with the smallest one that needs that length.
// Unlike in the converters, a sequence cut off by the end makes the text invalid.
bool CheckUTF8(const char* bytes, int count, bool strict)
{
    if (count <= 0)
        return true;
    const UTF8* p = reinterpret_cast<const UTF8*>(bytes);
    const UTF8* end = p + count;
    while (p < end)
    {
        const UTF8 lead = *p;
        int length;
        UTF32 value;
        UTF32 minimum;
        if (lead < 0x80)
        {
            ++p;
            continue;
        }
        else if ((lead & 0xE0) == 0xC0)
        {
            length = 2;
            value = lead & 0x1F;
            minimum = 0x80;
        }
        else if ((lead & 0xF0) == 0xE0)
        {
            length = 3;
            value = lead & 0x0F;
            minimum = 0x800;
        }
        else if ((lead & 0xF8) == 0xF0)
        {
            length = 4;
            value = lead & 0x07;
            minimum = 0x10000;
        }
        else
        {
            // A continuation byte where a lead byte belongs, or a byte from 0xF8 up.
            return false;
        }
        if (end - p < length)
            return false;
        for (int i = 1; i < length; ++i)
        {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (p[i] & 0x3F);
        }
        // The minimum catches overlong forms: 0xC0 0x80 decodes to 0, below 0x80. The bytes 0xED
        // 0xA0 0x80 decode to 0xD800, which passes the loose check and fails the strict one.
        if (value < minimum || (strict && (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))))
            return false;
        p += length;
    }
    return true;
}
} // namespace

bool IsStringValidUTF8(const char* bytes, int count)
{
    return CheckUTF8(bytes, count, false);
}

bool IsStringStrictUTF8(const char* bytes, int count)
{
    return CheckUTF8(bytes, count, true);
}
