/*
 * Stores integers as decimal text in the CoreFoundation preferences of the main bundle identifier.
 * Reads and writes pass the key through the same '@' replacement, so both reach the same entry,
 * and "a@b" shares one with "a_b". SetInt changes the preferences in memory; Sync is what asks the
 * system to write them out.
 */
#include "Runtime/Misc/PlayerPrefs.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "External/CoreFoundation/CoreFoundation.h"
#include "Runtime/Misc/ApplicationDataPaths.h"
#include "Runtime/Utilities/ScopedCFString.h"
#include "Runtime/Utilities/Word.h"

namespace
{
std::string SafeKey(std::string key)
{
    for (char& c : key)
    {
        if (c == '@')
            c = '_';
    }
    return key;
}

// The stored text; false when the key has no entry.
bool GetValue(const std::string& key, std::string& value)
{
    ScopedCFString domain(GetMainBundleIdentifier());
    ScopedCFString cfKey(SafeKey(key));
    if (domain.Get() == nullptr || cfKey.Get() == nullptr)
        return false;
    CFPropertyListRef stored = CFPreferencesCopyAppValue(cfKey.Get(), domain.Get());
    if (stored == nullptr)
        return false;
    value = CFStringToString(static_cast<CFStringRef>(stored));
    // The Copy call handed over a reference, released here once the text has been copied out.
    CFRelease(stored);
    return true;
}
} // namespace

int PlayerPrefs::GetInt(const std::string& key, int defaultValue)
{
    std::string text;
    if (!GetValue(key, text) || text.empty())
        return defaultValue;
    // The file is edited by hand at times: accept only a whole int.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // errno catches text too large for long, the end pointer catches "12abc", and the int bounds
    // catch "3000000000", which a 64-bit long still holds.
    if (errno != 0 || end == text.c_str() || *end != '\0' || value < INT_MIN || value > INT_MAX)
        return defaultValue;
    return static_cast<int>(value);
}

bool PlayerPrefs::SetInt(const std::string& key, int value)
{
    ScopedCFString domain(GetMainBundleIdentifier());
    ScopedCFString cfKey(SafeKey(key));
    ScopedCFString cfValue(std::to_string(value));
    if (domain.Get() == nullptr || cfKey.Get() == nullptr || cfValue.Get() == nullptr)
        return true;
    CFPreferencesSetAppValue(cfKey.Get(), cfValue.Get(), domain.Get());
    return true;
}

// True even for an empty or non-numeric entry, for which GetInt returns the default.
bool PlayerPrefs::HasKey(const std::string& key)
{
    std::string text;
    return GetValue(key, text);
}

void PlayerPrefs::Sync()
{
    ScopedCFString domain(GetMainBundleIdentifier());
    if (domain.Get() != nullptr)
        CFPreferencesAppSynchronize(domain.Get());
}
