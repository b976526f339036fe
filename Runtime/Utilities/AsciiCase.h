// Case folding of ASCII letters only (A-Z), independent of the locale: for
// keys and paths that must compare the same everywhere.
#pragma once

#include <string>

inline char ToLowerASCII(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string ToLowerASCII(std::string text)
{
    for (char& c : text)
        c = ToLowerASCII(c);
    return text;
}
