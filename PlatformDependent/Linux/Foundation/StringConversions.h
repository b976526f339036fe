// Conversions between the engine's UTF-8 strings and the platform's string
// objects (the Core Foundation stand-in's strings stand in for Cocoa's).
#pragma once

#include <string>

#include "External/CoreFoundation/CoreFoundation.h"

// The UTF-8 text; empty for a null string.
std::string MakeString(CFStringRef string);
// A new string object the caller releases; an empty one when the text is
// null or not valid UTF-8.
CFStringRef MakeNSString(const char* text);
CFStringRef MakeNSString(const std::string& text);
