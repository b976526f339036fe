// Hexadecimal digits of the engine's text forms (hashes, GUIDs, digests,
// escaped path bytes): the one digit table they are written with and the one
// digit reader they are parsed with.
#pragma once

#include <cstdint>

// Digits are written in small letters.
inline constexpr char kHexDigits[] = "0123456789abcdef";

// The value of a hexadecimal digit of either case; -1 for any other character.
constexpr int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// For text forms written in small letters only: there 'A' to 'F' are no digits.
constexpr int LowerHexDigitValue(char c)
{
    return (c >= 'A' && c <= 'F') ? -1 : HexDigitValue(c);
}

// The byte of two digits, the high one first; a character that is no digit
// counts as 0.
constexpr uint8_t HexPairToByte(char high, char low)
{
    const int h = HexDigitValue(high);
    const int l = HexDigitValue(low);
    return static_cast<uint8_t>((h < 0 ? 0 : h) * 16 + (l < 0 ? 0 : l));
}

// Writes the byte as two small-letter digits, the high one first.
inline void ByteToHexPair(uint8_t byte, char* out)
{
    out[0] = kHexDigits[byte >> 4];
    out[1] = kHexDigits[byte & 0xF];
}
