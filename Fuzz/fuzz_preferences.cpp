// Fuzzes the preference file reader: any bytes (huge lines, NULs, invalid
// UTF-8, keys written twice) are read without a fault, every kept key and
// string is valid UTF-8, and writing what was kept reads back to the same
// values with no malformed line.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "External/CoreFoundation/CFObject.h"
#include "Fuzz/FuzzCheck.h"

namespace
{
bool IsUTF8(const std::string& text)
{
    CFStringRef str = CFStringCreateWithBytesInternal(text.data(), text.size());
    CFRelease(str);
    return str != nullptr;
}

bool Same(const CFPreferenceValue& a, const CFPreferenceValue& b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind)
    {
    case CFPreferenceValue::kInteger:
        return a.integer == b.integer;
    case CFPreferenceValue::kFloat:
    case CFPreferenceValue::kDouble:
        return (std::isnan(a.real) && std::isnan(b.real)) || a.real == b.real;
    default:
        return a.text == b.text;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    std::map<std::string, CFPreferenceValue> values;
    const size_t skipped = CFPreferencesParseInternal(reinterpret_cast<const char*>(data), size, values);
    FuzzCheck(skipped <= size);
    for (const auto& entry : values)
    {
        FuzzCheck(!entry.first.empty() && IsUTF8(entry.first));
        if (entry.second.kind == CFPreferenceValue::kString)
            FuzzCheck(IsUTF8(entry.second.text));
    }
    const std::string written = CFPreferencesFormatInternal(values);
    std::map<std::string, CFPreferenceValue> again;
    FuzzCheck(CFPreferencesParseInternal(written.data(), written.size(), again) == 0);
    FuzzCheck(again.size() == values.size());
    for (const auto& entry : values)
    {
        auto it = again.find(entry.first);
        FuzzCheck(it != again.end() && Same(entry.second, it->second));
    }
    return 0;
}
