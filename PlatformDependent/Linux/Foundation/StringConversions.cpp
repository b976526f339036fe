#include "PlatformDependent/Linux/Foundation/StringConversions.h"

#include "Runtime/Utilities/Word.h"

std::string MakeString(CFStringRef string)
{
    return CFStringToString(string);
}

CFStringRef MakeNSString(const char* text)
{
    CFStringRef string = text != nullptr ? CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8) : nullptr;
    return string != nullptr ? string : CFStringCreateWithCString(kCFAllocatorDefault, "", kCFStringEncodingUTF8);
}

CFStringRef MakeNSString(const std::string& text)
{
    // Text with a NUL inside is not one C string: refused like invalid UTF-8.
    if (text.find('\0') != std::string::npos)
        return MakeNSString("");
    return MakeNSString(text.c_str());
}
