// Private layout of the stand-in's objects. Every object starts with the same
// header so that CFRetain/CFRelease can work on any of them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "External/CoreFoundation/CoreFoundation.h"

enum CFObjectType : uint32_t
{
    kCFObjectTypeString = 0x43465354, // 'CFST'
    kCFObjectTypeNumber = 0x43464e4d, // 'CFNM'
};

struct CFObjectHeader
{
    uint32_t typeTag;
    mutable std::atomic<long> refCount;
};

struct __CFString : CFObjectHeader
{
    std::string utf8;
    CFIndex utf16Length;
};

struct __CFNumber : CFObjectHeader
{
    CFNumberType type;
    bool isFloat;
    int64_t integer; // when !isFloat
    double real;     // when isFloat
};

// A new string (reference count 1) from UTF-8 bytes; null when they are not
// well-formed UTF-8.
CFStringRef CFStringCreateWithBytesInternal(const char* bytes, size_t size);
// Whether the bytes are well-formed UTF-8.
bool CFIsValidUTF8Internal(const char* bytes, size_t size);
// The UTF-8 text of a string object; null for null or an object of another type.
const std::string* CFStringGetUTF8Internal(CFTypeRef cf);

// One stored preference value: its kind and its text or number.
struct CFPreferenceValue
{
    enum Kind : char
    {
        kString = 's',
        kInteger = 'i',
        kFloat = 'f',
        kDouble = 'd',
    };
    Kind kind = kString;
    std::string text;
    int64_t integer = 0;
    double real = 0.0;
};

// Reads the text of a preference file into key/value pairs; answers how many
// lines were malformed and skipped (a later line for the same key wins).
size_t CFPreferencesParseInternal(const char* data, size_t size, std::map<std::string, CFPreferenceValue>& values);
// The file text of the pairs (what the parser reads back unchanged).
std::string CFPreferencesFormatInternal(const std::map<std::string, CFPreferenceValue>& values);
