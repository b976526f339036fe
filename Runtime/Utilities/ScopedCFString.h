// Owns one reference to a Core Foundation string made from C text; null when
// the text is null or not valid in the encoding.
#pragma once

#include <string>

#include "External/CoreFoundation/CoreFoundation.h"

class ScopedCFString
{
public:
    explicit ScopedCFString(const char* text, CFStringEncoding encoding = kCFStringEncodingUTF8)
        : m_String(text != nullptr ? CFStringCreateWithCString(kCFAllocatorDefault, text, encoding) : nullptr)
    {
    }
    explicit ScopedCFString(const std::string& text, CFStringEncoding encoding = kCFStringEncodingUTF8)
        : ScopedCFString(text.c_str(), encoding)
    {
    }
    ~ScopedCFString()
    {
        if (m_String != nullptr)
            CFRelease(m_String);
    }
    ScopedCFString(const ScopedCFString&) = delete;
    ScopedCFString& operator=(const ScopedCFString&) = delete;

    CFStringRef Get() const { return m_String; }

private:
    CFStringRef m_String;
};
