// Private layout of the stand-in's objects. Every object starts with the same
// header so that CFRetain/CFRelease can work on any of them.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

#include "External/CoreFoundation/CoreFoundation.h"

enum CFObjectType : uint32_t
{
    kCFObjectTypeString = 0x43465354, // 'CFST'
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

// A new string (reference count 1) from UTF-8 bytes; null when they are not
// well-formed UTF-8.
CFStringRef CFStringCreateWithBytesInternal(const char* bytes, size_t size);
// The UTF-8 text of a string object; null for null or an object of another type.
const std::string* CFStringGetUTF8Internal(CFTypeRef cf);
