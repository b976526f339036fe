/*
 * Splits, joins, tests and re-encodes path names as plain text. The pointer forms scan a given
 * length and return a position inside the caller's text, while the string forms wrap them or
 * search directly and return new strings. Only the slash counts as a separator, so text with
 * backslashes has to pass through ConvertSeparatorsToOrvik before the other functions can see its
 * components. EncodePath and DecodePath share the "_" plus two hexadecimal digits escape. No state
 * is kept between calls.
 */
#include "Runtime/Utilities/PathNameUtility.h"

#include <cstring>

#include "Runtime/Utilities/AsciiCase.h"
#include "Runtime/Utilities/HexUtility.h"

namespace
{
inline bool IsPathDigitASCII(char c)
{
    return c >= '0' && c <= '9';
}

inline bool IsLetterASCII(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// EncodePath sends "_" itself through here too, so an underscore in its output always starts an
// escape, which is what DecodePath relies on.
void AppendEscapedByte(std::string& out, unsigned char byte)
{
    char digits[2];
    ByteToHexPair(byte, digits);
    out += '_';
    out.append(digits, 2);
}
} // namespace

std::string AppendPathName(const std::string& a, const std::string& b)
{
    // The empty cases must return first, because back() and front() below need at least one
    // character.
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    bool aSlash = a.back() == '/';
    bool bSlash = b.front() == '/';
    if (aSlash && bSlash)
        return a + b.substr(1);
    if (aSlash || bSlash)
        return a + b;
    std::string result;
    result.reserve(a.size() + 1 + b.size());
    result += a;
    result += '/';
    result += b;
    return result;
}

std::string PlatformAppendPathName(const std::string& a, const std::string& b)
{
    return AppendPathName(a, b);
}

std::string AppendPathNameExtension(const std::string& path, const std::string& extension)
{
    if (extension.empty())
        return path;
    return path + "." + extension;
}

const char* GetPathNameExtension(const char* text, size_t length)
{
    // Scans backwards and stops at the first slash, so a dot in a directory name is not taken:
    // "a.b/c" gives an empty extension. For "a/b.tar.gz" the result points at "gz". The index is
    // one past the character tested, which keeps the unsigned counter from going below zero.
    for (size_t i = length; i > 0; --i)
    {
        char c = text[i - 1];
        if (c == '/')
            break;
        if (c == '.')
            return text + i;
    }
    return text + length;
}

std::string GetPathNameExtension(const std::string& path)
{
    const char* ext = GetPathNameExtension(path.data(), path.size());
    return std::string(ext, path.data() + path.size());
}

std::string DeletePathNameExtension(const std::string& path)
{
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos)
        return path;
    // A dot before the last slash belongs to a directory, so "a.b/c" comes back unchanged. A
    // leading dot does count: "dir/.x" becomes "dir/".
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > dot)
        return path;
    return path.substr(0, dot);
}

const char* GetLastPathNameComponent(const char* text, size_t length)
{
    for (size_t i = length; i > 0; --i)
    {
        if (text[i - 1] == '/')
            return text + i;
    }
    return text;
}

std::string GetLastPathNameComponent(const std::string& path)
{
    const char* last = GetLastPathNameComponent(path.data(), path.size());
    return std::string(last, path.data() + path.size());
}

std::string PlatformGetLastPathNameComponent(const std::string& path)
{
    return GetLastPathNameComponent(path);
}

// A trailing slash counts as the last one, so "a/b/" becomes "a/b". A path whose only slash is the
// first character, such as "/a", gives an empty string.
std::string DeleteLastPathNameComponent(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    return path.substr(0, slash);
}

std::string PlatformDeleteLastPathNameComponent(const std::string& path)
{
    return DeleteLastPathNameComponent(path);
}

std::string DeleteFirstPathNameComponent(const std::string& path)
{
    size_t slash = path.find('/');
    if (slash == std::string::npos)
        return std::string();
    return path.substr(slash + 1);
}

std::vector<std::string> FindSeparatedPathComponents(const char* text, size_t length, char separator)
{
    std::vector<std::string> components;
    size_t start = 0;
    // The index runs to length inclusive so that the end of the text closes the last piece like a
    // separator. The end test comes first, so text[length] is not read. "a//b" gives "a" and "b",
    // because the empty piece has i equal to start.
    for (size_t i = 0; i <= length; ++i)
    {
        if (i == length || text[i] == separator)
        {
            if (i > start)
                components.emplace_back(text + start, i - start);
            start = i + 1;
        }
    }
    return components;
}

std::string StandardizePathName(const std::string& path)
{
    if (path.size() > 1 && path[0] == '/' && path[1] != '/')
        return path.substr(1);
    return path;
}

bool IsPathNameVisible(const std::string& path)
{
    if (path.empty())
        return false;
    for (size_t i = 0; i < path.size(); ++i)
    {
        // A dot inside a name is fine: "a/b.c" is visible, while "a/.b" and "../a" are not.
        if (path[i] == '.' && (i == 0 || path[i - 1] == '/'))
            return false;
    }
    return true;
}

bool StartsWithPath(const std::string& path, const std::string& prefix)
{
    if (prefix.size() > path.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
    {
        if (ToLowerASCII(path[i]) != ToLowerASCII(prefix[i]))
            return false;
    }
    // The order of the tests matters: equal sizes return before path[prefix.size()] is read, and
    // an empty prefix before back(). "Assets2/x" does not start with "Assets", since the next
    // character is "2" and not a slash.
    return path.size() == prefix.size() || prefix.empty() || prefix.back() == '/' || path[prefix.size()] == '/';
}

const char* SkipPathPrefix(const char* text, const char* prefix, size_t prefixLength, bool atStart)
{
    const char* p = text;
    if (atStart)
    {
        size_t i = 0;
        // The zero test stops the walk when the text is shorter than the prefix. A partial match
        // leaves p at the start of the text.
        while (i < prefixLength && text[i] != '\0' && text[i] == prefix[i])
            ++i;
        if (i == prefixLength)
            p = text + prefixLength;
    }
    else
    {
        // When the prefix is not found, p stays at the start, and leading slashes are still
        // skipped below.
        const void* found = memmem(text, std::strlen(text), prefix, prefixLength);
        if (found != nullptr)
            p = static_cast<const char*>(found) + prefixLength;
    }
    while (*p == '/')
        ++p;
    return p;
}

void ConvertSeparatorsToOrvik(char* text)
{
    if (text == nullptr)
        return;
    for (char* p = text; *p; ++p)
    {
        if (*p == '\\')
            *p = '/';
    }
}

void ConvertSeparatorsToPlatform(char*) {}

// Letters, digits and spaces pass through, and everything from the first "?" on is dropped. The
// result cannot be fully reversed: a slash turns into "-", which DecodePath leaves alone, whereas
// a "-" in the input is escaped.
std::string EncodePath(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i)
    {
        char c = text[i];
        if (IsLetterASCII(c) || IsPathDigitASCII(c) || c == ' ')
        {
            out += c;
        }
        else if (c == '?')
        {
            break;
        }
        else if (c == '/')
        {
            out += '-';
            // Stops on the last slash of the run, and the loop's own step then moves past it, so
            // "b//c" becomes "b-c".
            while (i + 1 < n && text[i + 1] == '/')
                ++i;
        }
        else if (c == '%' && i + 2 < n)
        {
            // The decoded byte is lowercased, so "%41" gives "a" although a plain "A" keeps its
            // case. A "%" with fewer than two characters after it does not enter this branch and
            // is escaped like other punctuation.
            char decoded = ToLowerASCII(static_cast<char>(HexPairToByte(text[i + 1], text[i + 2])));
            if (decoded == ' ' || IsPathDigitASCII(decoded) || (decoded >= 'a' && decoded <= 'z'))
                out += decoded;
            else if (decoded == '/')
                out += '-';
            else
                AppendEscapedByte(out, static_cast<unsigned char>(decoded));
            i += 2;
        }
        else
        {
            AppendEscapedByte(out, static_cast<unsigned char>(c));
        }
    }
    return out;
}

std::string DecodePath(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n)
    {
        if (text[i] != '_')
        {
            out += text[i++];
            continue;
        }
        // A group is "_" and up to two hexadecimal digits, read only within
        // the text; a group without a digit gives a blank.
        size_t groupEnd = i + 3 < n ? i + 3 : n;
        int value = 0;
        int digits = 0;
        for (size_t j = i + 1; j < groupEnd; ++j)
        {
            int v = HexDigitValue(text[j]);
            if (v < 0)
                break;
            // The first digit is the high one: for "_3a", value goes from 3 to 3 * 16 + 10 = 58,
            // which is ":".
            value = value * 16 + v;
            ++digits;
        }
        out += digits > 0 ? static_cast<char>(value) : ' ';
        i = groupEnd;
    }
    return out;
}
