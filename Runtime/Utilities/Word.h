// String comparison, number parsing and formatting, hexadecimal and other
// small text encodings. Case folding is ASCII only (A-Z).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "External/CoreFoundation/CoreFoundation.h"
#include "Runtime/Allocator/STLAllocator.h"

// Difference of the first differing bytes as unsigned values; 0 when equal.
int StrCmp(const char* a, const char* b);
int StrICmp(const char* a, const char* b);
int StrNICmp(const char* a, const char* b, size_t n);
inline int StrCmp(const std::string& a, const std::string& b)
{
    return StrCmp(a.c_str(), b.c_str());
}
inline int StrICmp(const std::string& a, const std::string& b)
{
    return StrICmp(a.c_str(), b.c_str());
}

bool BeginsWith(const char* text, const char* prefix);
bool BeginsWithCaseInsensitive(const char* text, const char* prefix);
inline bool BeginsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}
inline bool BeginsWithCaseInsensitive(const std::string& text, const std::string& prefix)
{
    return BeginsWithCaseInsensitive(text.c_str(), prefix.c_str());
}
bool EndsWith(const char* text, size_t length, const char* suffix, size_t suffixLength);
bool EndsWithCaseInsensitive(const char* text, size_t length, const char* suffix, size_t suffixLength);
inline bool EndsWith(const std::string& text, const std::string& suffix)
{
    return EndsWith(text.data(), text.size(), suffix.data(), suffix.size());
}
inline bool EndsWithCaseInsensitive(const std::string& text, const std::string& suffix)
{
    return EndsWithCaseInsensitive(text.data(), text.size(), suffix.data(), suffix.size());
}

// At least one digit, otherwise only a leading sign and at most one "." or ",".
bool IsStringNumber(const char* text);
inline bool IsStringNumber(const std::string& text)
{
    return IsStringNumber(text.c_str());
}

// Decimal values; leading blanks and a sign ("+" only for the unsigned form)
// accepted, parsing stops at the first non-digit (0 when there is none).
// Out-of-range values saturate.
int StringToInt(const char* text);
uint64_t StringToUInt64(const char* text);
inline int StringToInt(const std::string& text)
{
    return StringToInt(text.c_str());
}
inline uint64_t StringToUInt64(const std::string& text)
{
    return StringToUInt64(text.c_str());
}

std::string IntToString(int value);
std::string UnsignedIntToString(unsigned int value);
std::string Int64ToString(long long value);
std::string UnsignedInt64ToString(unsigned long long value);
std::string DoubleToString(double value);
// "NaN", "-Infinity", "Infinity", else the value printed with the format (at
// most 254 characters).
std::string FloatToString(float value, const char* format = "%f");

// [+|-]digits[.digits], no exponent. `used`, when given, receives the number
// of characters consumed.
float SimpleStringToFloat(const char* text, int* used = nullptr);

std::string SHA1ToString(const uint8_t bytes[20]);
std::string MD5ToString(const uint8_t bytes[16]);
// Writes 2 * count lowercase digits (no terminator).
void BytesToHexString(const void* bytes, size_t count, char* out);
std::string BytesToHexString(const void* bytes, size_t count);
// Reads count bytes from 2 * count hexadecimal digits. Stops at a terminating
// zero (the bytes not read become 0); characters that are not hexadecimal
// digits count as 0.
void HexStringToBytes(const char* text, size_t count, void* out);

// "Unknown", "%lld B", "%01.1f KB", "%01.1f MB" or "%01.2f GB".
TempString FormatBytes(int64_t size);

// Packs a version text such as "5.0.0f2" into 0x05008002 (see Word.cpp).
uint32_t GetNumericVersion(const std::string& text);

std::string Append(const std::string& a, const std::string& b);
std::string Append(const char* a, const std::string& b);
std::string Append(const std::string& a, const char* b);

// The text without leading and trailing characters from the set.
std::string Trim(const std::string& text, const std::string& characters);

// Appends the non-empty pieces between separators to out (not cleared). With
// maxParts > 0, the last allowed part is the rest of the text as it stands.
void Split(const std::string& text, char separator, std::vector<std::string>& out, int maxParts = 0);
void Split(const std::string& text, const char* separators, std::vector<std::string>& out, int maxParts = 0);

// "\\" <-> "\\\\", CR <-> "\\r", LF <-> "\\n", in place.
void EncodeStringWithNewlines(std::string& text);
void DecodeStringWithNewlines(std::string& text);

// A new string object (release with CFRelease) from UTF-8 text.
CFStringRef StringToCFString(const std::string& text);
// The UTF-8 text of a string object; empty for null or on failure.
std::string CFStringToString(CFStringRef string);

// Fills byteCount bytes with the repeated 4-byte pattern (in memory order).
void memset32(void* destination, uint32_t pattern, size_t byteCount);
