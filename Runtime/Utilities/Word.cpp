/*
 * Provides text helpers: comparison, number parsing and printing, hex, version numbers, splitting,
 * escaping, CFString conversion and a pattern fill. The functions keep no state between calls and
 * work on their arguments alone. Comparison and integer parsing go through small ASCII helpers
 * with fixed ranges, so the locale does not affect them; integers and doubles are printed through
 * PrintToString. C strings passed in must be non-null and terminated, since the loops stop at the
 * terminator.
 */
#include "Runtime/Utilities/Word.h"

#include <cstdarg>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/HexUtility.h"

namespace
{
// Bytes outside A..Z come back unchanged, so non-ASCII letters in UTF-8 match only byte for byte.
inline unsigned char FoldASCII(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

inline bool IsDigitASCII(char c)
{
    return c >= '0' && c <= '9';
}

inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string PrintToString(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats into a small stack buffer first and allocates the exact length only when that was too
// short. A formatting error gives an empty string.
std::string PrintToString(const char* format, ...)
{
    char small[64];
    va_list va;
    va_start(va, format);
    int n = std::vsnprintf(small, sizeof(small), format, va);
    va_end(va);
    if (n < 0)
        return std::string();
    // n leaves out the terminator, so 63 characters still fit and 64 take the second pass.
    if (static_cast<size_t>(n) < sizeof(small))
        return std::string(small, static_cast<size_t>(n));
    std::string result(static_cast<size_t>(n), '\0');
    // The first vsnprintf used up the argument list, so it has to be started again.
    va_start(va, format);
    // The extra byte in the size is the string's own terminator, which vsnprintf overwrites with
    // another zero.
    std::vsnprintf(result.data(), result.size() + 1, format, va);
    va_end(va);
    return result;
}

// Reads blanks and a sign; returns the first digit's position.
const char* SkipBlanksAndSign(const char* text, bool& negative)
{
    negative = false;
    while (IsBlank(*text))
        ++text;
    if (*text == '+' || *text == '-')
    {
        negative = *text == '-';
        ++text;
    }
    return text;
}
} // namespace

// Compares as unsigned bytes, so that non-ASCII bytes sort after ASCII ones whether or not char is
// signed.
int StrCmp(const char* a, const char* b)
{
    const unsigned char* ua = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* ub = reinterpret_cast<const unsigned char*>(b);
    while (*ua && *ua == *ub)
    {
        ++ua;
        ++ub;
    }
    return static_cast<int>(*ua) - static_cast<int>(*ub);
}

int StrNICmp(const char* a, const char* b, size_t n)
{
    const unsigned char* ua = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* ub = reinterpret_cast<const unsigned char*>(b);
    for (size_t i = 0; i < n; ++i)
    {
        unsigned char ca = FoldASCII(ua[i]);
        unsigned char cb = FoldASCII(ub[i]);
        // Two equal zero bytes mean that both strings ended together: the difference returned is
        // 0, and nothing past the terminators is read.
        if (ca != cb || ca == 0)
            return static_cast<int>(ca) - static_cast<int>(cb);
    }
    return 0;
}

int StrICmp(const char* a, const char* b)
{
    // The limit is never the thing that stops the loop; the terminators are.
    return StrNICmp(a, b, SIZE_MAX);
}

bool BeginsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool BeginsWithCaseInsensitive(const char* text, const char* prefix)
{
    return StrNICmp(text, prefix, std::strlen(prefix)) == 0;
}

bool EndsWith(const char* text, size_t length, const char* suffix, size_t suffixLength)
{
    // Has to come first: the lengths are unsigned, and length - suffixLength would wrap round.
    if (suffixLength > length)
        return false;
    return std::memcmp(text + length - suffixLength, suffix, suffixLength) == 0;
}

bool EndsWithCaseInsensitive(const char* text, size_t length, const char* suffix, size_t suffixLength)
{
    if (suffixLength > length)
        return false;
    const char* tail = text + length - suffixLength;
    for (size_t i = 0; i < suffixLength; ++i)
    {
        if (FoldASCII(static_cast<unsigned char>(tail[i])) != FoldASCII(static_cast<unsigned char>(suffix[i])))
            return false;
    }
    return true;
}

// Accepts a sign in first place and a single point or comma anywhere, but needs at least one
// digit: "-1,5" and "5." pass, while "+", "." and "1e5" do not.
bool IsStringNumber(const char* text)
{
    bool digit = false;
    bool separator = false;
    for (const char* p = text; *p; ++p)
    {
        if (IsDigitASCII(*p))
            digit = true;
        else if ((*p == '+' || *p == '-') && p == text)
            continue;
        else if ((*p == '.' || *p == ',') && !separator)
            separator = true;
        else
            return false;
    }
    return digit;
}

int StringToInt(const char* text)
{
    bool negative;
    const char* p = SkipBlanksAndSign(text, negative);
    // The limit is a magnitude, one larger for negative numbers: 2147483648 against 2147483647. It
    // needs 64 bits, as does the negation at the end.
    const int64_t limit = negative ? -static_cast<int64_t>(INT_MIN) : INT_MAX;
    int64_t value = 0;
    for (; IsDigitASCII(*p); ++p)
    {
        value = value * 10 + (*p - '0');
        // Clamping at each digit keeps the next multiplication far from the 64-bit range, however
        // long the text is. Further digits leave the value at the limit, so "-2147483649" gives
        // INT_MIN.
        if (value > limit)
            value = limit;
    }
    return static_cast<int>(negative ? -value : value);
}

uint64_t StringToUInt64(const char* text)
{
    const char* p = text;
    while (IsBlank(*p))
        ++p;
    // A minus sign is not taken, so "-5" stops before any digit and gives 0.
    if (*p == '+')
        ++p;
    uint64_t value = 0;
    for (; IsDigitASCII(*p); ++p)
    {
        uint64_t digit = static_cast<uint64_t>(*p - '0');
        // Tests before multiplying, as unsigned overflow would wrap unnoticed. At
        // 1844674407370955161 a further 5 still fits and gives exactly UINT64_MAX, while a 6
        // saturates. Once there, the value stays there.
        if (value > (UINT64_MAX - digit) / 10)
            value = UINT64_MAX;
        else
            value = value * 10 + digit;
    }
    return value;
}

std::string IntToString(int value)
{
    return PrintToString("%i", value);
}

std::string UnsignedIntToString(unsigned int value)
{
    return PrintToString("%u", value);
}

std::string Int64ToString(long long value)
{
    return PrintToString("%lli", value);
}

std::string UnsignedInt64ToString(unsigned long long value)
{
    return PrintToString("%llu", value);
}

std::string DoubleToString(double value)
{
    return PrintToString("%f", value);
}

std::string FloatToString(float value, const char* format)
{
    // Not-a-number and the infinities get fixed spellings and ignore the caller's format.
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Infinity" : "Infinity";
    char buffer[255];
    // The format must consume exactly one double. Output longer than 254 characters is cut off.
    int n = std::snprintf(buffer, sizeof(buffer), format, static_cast<double>(value));
    if (n < 0)
        return std::string();
    return std::string(buffer);
}

float SimpleStringToFloat(const char* text, int* used)
{
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    double value = 0.0;
    for (; IsDigitASCII(*p); ++p)
        value = value * 10.0 + (*p - '0');
    if (*p == '.')
    {
        ++p;
        double divisor = 10.0;
        for (; IsDigitASCII(*p); ++p)
        {
            value += (*p - '0') / divisor;
            divisor *= 10.0;
        }
    }
    if (used)
        *used = static_cast<int>(p - text);
    return static_cast<float>(negative ? -value : value);
}

// Byte i goes to out + 2 * i, so out needs room for 2 * count characters.
void BytesToHexString(const void* bytes, size_t count, char* out)
{
    const uint8_t* b = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < count; ++i)
        ByteToHexPair(b[i], out + 2 * i);
}

std::string BytesToHexString(const void* bytes, size_t count)
{
    std::string result(2 * count, '\0');
    BytesToHexString(bytes, count, result.data());
    return result;
}

std::string SHA1ToString(const uint8_t bytes[20])
{
    return BytesToHexString(bytes, 20);
}

std::string MD5ToString(const uint8_t bytes[16])
{
    return BytesToHexString(bytes, 16);
}

// Writes count bytes whatever the length of the text, padding with zeros. With count 3, "abc"
// gives 0xAB, 0xC0, 0x00.
void HexStringToBytes(const char* text, size_t count, void* out)
{
    uint8_t* b = static_cast<uint8_t*>(out);
    size_t i = 0;
    // A text shorter than 2 * count ends at its terminator: never read past it.
    for (; i < count && text[2 * i] != '\0' && text[2 * i + 1] != '\0'; ++i)
        b[i] = HexPairToByte(text[2 * i], text[2 * i + 1]);
    // A last lone digit is the high half of its byte.
    if (i < count && text[2 * i] != '\0')
    {
        b[i] = HexPairToByte(text[2 * i], '0');
        ++i;
    }
    for (; i < count; ++i)
        b[i] = 0;
}

TempString FormatBytes(int64_t size)
{
    char buffer[64];
    if (size < 0)
        return TempString("Unknown");
    // Each unit takes over at half its size: 511 prints as "511 B" and 512 as "0.5 KB". The MB and
    // GB branches first divide as integers, which drops the remainder below 1 KB or 1 MB before
    // the fraction is formed.
    if (size < 512)
        std::snprintf(buffer, sizeof(buffer), "%lld B", static_cast<long long>(size));
    else if (size < 512 * 1024)
        std::snprintf(buffer, sizeof(buffer), "%01.1f KB", size / 1024.0);
    else if (size < 512 * 1024 * 1024)
        std::snprintf(buffer, sizeof(buffer), "%01.1f MB", (size / 1024) / 1024.0);
    else
        std::snprintf(buffer, sizeof(buffer), "%01.2f GB", (size / 1048576) / 1024.0);
    return TempString(buffer);
}

// Four bits a field, highest first: major tens and units, minor, fix, release
// type (a 4, b 6, d 2, f/r 8, other letters 0, none 8), then three build digits.
uint32_t GetNumericVersion(const std::string& text)
{
    const size_t n = text.size();
    if (n == 0)
        return 0;
    // A position past the end or holding no digit reads as 0, so absent fields become 0.
    auto digitAt = [&](size_t i) -> uint32_t { return (i < n && IsDigitASCII(text[i])) ? static_cast<uint32_t>(text[i] - '0') : 0u; };

    uint32_t tens = 0;
    uint32_t units = digitAt(0);
    size_t pos = 1;
    if (pos < n && text[pos] >= '0' && text[pos] <= '8')
    {
        tens = units;
        units = digitAt(pos);
        ++pos;
    }

    uint32_t minor = 0;
    uint32_t fix = 0;
    size_t dot = text.find('.', pos);
    if (dot != std::string::npos)
    {
        minor = digitAt(dot + 1);
        pos = dot + 1 + (dot + 1 < n && IsDigitASCII(text[dot + 1]) ? 1 : 0);
        dot = text.find('.', pos);
        if (dot != std::string::npos)
        {
            fix = digitAt(dot + 1);
            pos = dot + 1 + (dot + 1 < n && IsDigitASCII(text[dot + 1]) ? 1 : 0);
        }
    }

    // Kept when the text ends after the numbers, which ranks a plain version with f and r, above
    // d, a and b.
    uint32_t release = 8;
    uint32_t build = 0;
    if (pos < n)
    {
        switch (text[pos])
        {
        case 'a':
        case 'A':
            release = 4;
            break;
        case 'b':
        case 'B':
            release = 6;
            break;
        case 'd':
        case 'D':
            release = 2;
            break;
        case 'f':
        case 'F':
        case 'r':
        case 'R':
            release = 8;
            break;
        default:
            release = 0;
            break;
        }
        ++pos;
        // Stops after three digits, the twelve bits below the release field; a fourth would spill
        // into it.
        for (int i = 0; i < 3 && pos < n && IsDigitASCII(text[pos]); ++i, ++pos)
            build = (build << 4) | static_cast<uint32_t>(text[pos] - '0');
    }
    return (tens << 28) | (units << 24) | (minor << 20) | (fix << 16) | (release << 12) | build;
}

std::string Append(const std::string& a, const std::string& b)
{
    return a + b;
}

std::string Append(const char* a, const std::string& b)
{
    return a + b;
}

std::string Append(const std::string& a, const char* b)
{
    return a + b;
}

// The second argument is a set of characters, not a substring. Text made up only of them gives an
// empty string.
std::string Trim(const std::string& text, const std::string& characters)
{
    size_t first = text.find_first_not_of(characters);
    if (first == std::string::npos)
        return std::string();
    size_t last = text.find_last_not_of(characters);
    return text.substr(first, last - first + 1);
}

namespace
{
// Appends to out without clearing it. Runs of separators give no empty parts, and a maxParts of 0
// or less means no limit.
template <class IsSeparator> void SplitImpl(const std::string& text, IsSeparator isSeparator, std::vector<std::string>& out, int maxParts)
{
    const size_t n = text.size();
    int remaining = maxParts;
    size_t start = 0;
    while (start < n)
    {
        // The last part allowed takes the rest as it stands, separators included: "a,,b,c" split
        // at commas with maxParts 2 gives "a" and ",b,c".
        if (remaining == 1)
        {
            out.push_back(text.substr(start));
            return;
        }
        size_t end = start;
        while (end < n && !isSeparator(text[end]))
            ++end;
        if (end > start)
        {
            out.push_back(text.substr(start, end - start));
            if (remaining > 0)
                --remaining;
        }
        start = end + 1;
    }
}
} // namespace

void Split(const std::string& text, char separator, std::vector<std::string>& out, int maxParts)
{
    SplitImpl(
        text, [separator](char c) { return c == separator; }, out, maxParts);
}

void Split(const std::string& text, const char* separators, std::vector<std::string>& out, int maxParts)
{
    // strchr also finds the terminator of its own string, so without the first test a zero byte
    // inside the text would count as a separator.
    SplitImpl(
        text, [separators](char c) { return c != '\0' && std::strchr(separators, c) != nullptr; }, out, maxParts);
}

// The backslash is escaped as well; otherwise a backslash followed by n in the source text could
// not be told from an encoded newline.
void EncodeStringWithNewlines(std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
    {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    text.swap(out);
}

// Decodes in one pass from left to right, so an escaped backslash followed by n yields a backslash
// and an n, not a newline. Unknown escapes and a lone backslash at the end are kept as they are.
void DecodeStringWithNewlines(std::string& text)
{
    std::string out;
    out.reserve(text.size());
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i)
    {
        char c = text[i];
        if (c == '\\' && i + 1 < n)
        {
            char next = text[i + 1];
            if (next == 'r' || next == 'n' || next == '\\')
            {
                out += next == 'r' ? '\r' : next == 'n' ? '\n' : '\\';
                ++i;
                continue;
            }
        }
        out += c;
    }
    text.swap(out);
}

// The caller owns the returned string and must release it. The text is read as a C string, so it
// ends at the first zero byte, and the result is null when the bytes cannot be converted.
CFStringRef StringToCFString(const std::string& text)
{
    return CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingUTF8);
}

// Does not take over the caller's reference to the string. A null string, a failed allocation and
// a failed conversion all give an empty result.
std::string CFStringToString(CFStringRef string)
{
    if (string == nullptr)
        return std::string();
    CFIndex maxSize = CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8);
    // A negative size means that no maximum could be given; LONG_MAX is turned away because the
    // terminator added below would no longer fit in a CFIndex.
    if (maxSize < 0 || maxSize == LONG_MAX)
        return std::string();
    const size_t size = static_cast<size_t>(maxSize) + 1;

    const size_t kStackLimit = 1984;
    char stackBuffer[kStackLimit];
    char* buffer = stackBuffer;
    if (size > kStackLimit)
    {
        buffer = static_cast<char*>(ORVIK_MALLOC_NULL(kMemTempAlloc, size));
        if (buffer == nullptr)
            return std::string();
    }
    std::string result;
    if (CFStringGetCString(string, buffer, static_cast<CFIndex>(size), kCFStringEncodingUTF8))
        result.assign(buffer, strnlen(buffer, size));
    // Only the heap buffer is freed. No path returns between its allocation and this point.
    if (buffer != stackBuffer)
        ORVIK_FREE(kMemTempAlloc, buffer);
    return result;
}

// Copies through memcpy, so the destination needs no alignment. Left-over bytes take the start of
// the pattern in memory order: a byteCount of 7 writes one whole pattern and then its first three
// bytes.
void memset32(void* destination, uint32_t pattern, size_t byteCount)
{
    uint8_t* d = static_cast<uint8_t*>(destination);
    size_t words = byteCount / 4;
    for (size_t i = 0; i < words; ++i)
        std::memcpy(d + 4 * i, &pattern, 4);
    std::memcpy(d + 4 * words, &pattern, byteCount & 3);
}
