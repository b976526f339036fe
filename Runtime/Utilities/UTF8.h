// Conversion between UTF-8 (the engine's strings) and UTF-16 (the GUI text
// layer and the platform's text input), and a UTF-8 well-formedness check.
// No byte-order mark is written, expected or removed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Utilities/dynamic_array.h"

typedef unsigned char UTF8;
typedef uint16_t UTF16;
typedef uint32_t UTF32;

enum ConversionResult
{
    conversionOK = 0,    // the whole input was converted
    sourceExhausted = 1, // the input ends inside a character
    targetExhausted = 2, // the output buffer is full
    sourceIllegal = 3    // the input is not well-formed
};

enum ConversionFlags
{
    strictConversion = 0,
    lenientConversion = 1 // surrogates and values above U+10FFFF become U+FFFD / pass through
};

// Core converters. Both positions advance; on return they point just after
// the last character converted completely. Nothing is written at or after
// targetEnd.
ConversionResult ConvertUTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd, UTF16** targetStart, UTF16* targetEnd,
                                    ConversionFlags flags);
ConversionResult ConvertUTF16toUTF8(const UTF16** sourceStart, const UTF16* sourceEnd, UTF8** targetStart, UTF8* targetEnd,
                                    ConversionFlags flags);

// Lenient conversion of n bytes into a buffer of n units. An input that ends
// inside a character converts what comes before it. False (and count 0) only
// when the input is not well-formed.
bool ConvertUTF8toUTF16(const char* utf8, int n, UTF16* utf16, int& count);
// Lenient conversion of n units into a buffer of 4n bytes; false (and count 0)
// when the input is not well-formed.
bool ConvertUTF16toUTF8(const UTF16* utf16, int n, char* utf8, int& count);
// Whether the bytes are well-formed UTF-8 in the loose sense the engine
// accepts: encoded surrogates and values up to 0x1FFFFF pass, overlong forms
// do not. A count of 0 or less is valid.
bool IsStringValidUTF8(const char* bytes, int count);
// Well-formed UTF-8 in the strict sense (what the managed runtime turns into
// a string): no overlong forms, surrogates or values past U+10FFFF.
bool IsStringStrictUTF8(const char* bytes, int count);

namespace utf8_detail
{
// The number of units written, or -1 when the input is not well-formed.
ptrdiff_t ConvertToUTF16(const char* utf8, size_t n, UTF16* utf16);
// The number of bytes written into the 4n-byte buffer, or -1 when the input
// is not well-formed.
ptrdiff_t ConvertToUTF8(const UTF16* utf16, size_t n, char* utf8);
} // namespace utf8_detail

// The string forms size their output once from the input length, convert in
// one pass and shrink once.
template <class Traits, class Alloc>
bool ConvertUTF8toUTF16(const std::basic_string<char, Traits, Alloc>& utf8, dynamic_array<UTF16>& utf16)
{
    utf16.resize_uninitialized(utf8.size());
    ptrdiff_t written = utf8_detail::ConvertToUTF16(utf8.data(), utf8.size(), utf16.data());
    utf16.resize_uninitialized(written < 0 ? 0 : static_cast<size_t>(written));
    return written >= 0;
}

template <class Traits, class Alloc> bool ConvertUTF16toUTF8(const UTF16* utf16, size_t n, std::basic_string<char, Traits, Alloc>& utf8)
{
    utf8.resize(n * 4);
    ptrdiff_t written = utf8_detail::ConvertToUTF8(utf16, n, utf8.data());
    utf8.resize(written < 0 ? 0 : static_cast<size_t>(written));
    return written >= 0;
}

template <class Traits, class Alloc>
bool ConvertUTF16toUTF8(const dynamic_array<UTF16>& utf16, std::basic_string<char, Traits, Alloc>& utf8)
{
    return ConvertUTF16toUTF8(utf16.data(), utf16.size(), utf8);
}

// One unit on its own (a lone surrogate is encoded as its own value).
template <class Traits, class Alloc> bool ConvertUTF16toUTF8(UTF16 utf16, std::basic_string<char, Traits, Alloc>& utf8)
{
    char buffer[4];
    ptrdiff_t written = utf8_detail::ConvertToUTF8(&utf16, 1, buffer);
    if (written < 0)
        return false;
    utf8.assign(buffer, static_cast<size_t>(written));
    return true;
}
