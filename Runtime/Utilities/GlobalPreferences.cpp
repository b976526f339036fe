/*
 * Reads and writes text preferences through Core Foundation under one fixed application
 * identifier, with booleans layered on top as "yes" and "no". Both text functions install the
 * warning handler before touching the store. A missing value and a null key string both read as
 * empty text, which callers cannot tell from a stored empty string.
 */
#include "Runtime/Utilities/GlobalPreferences.h"

#include "External/CoreFoundation/CoreFoundation.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/ScopedCFString.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kPrefsAppID = "com.orvik.OrvikPlayer";

void LogPreferencesWarning(const char* message)
{
    WarningString(message);
}
} // namespace

void InstallPreferencesWarningHandler()
{
    CFPreferencesSetWarningHandler(LogPreferencesWarning);
}

std::string GetGlobalPreference(const char* key)
{
    InstallPreferencesWarningHandler();
    ScopedCFString appID(kPrefsAppID, kCFStringEncodingASCII);
    ScopedCFString cfKey(key, kCFStringEncodingASCII);
    if (cfKey.Get() == nullptr)
        return std::string();
    CFPropertyListRef value = CFPreferencesCopyAppValue(cfKey.Get(), appID.Get());
    if (value == nullptr)
        return std::string();
    std::string result = CFStringToString(static_cast<CFStringRef>(value));
    // A Core Foundation "Copy" call hands its reference to the caller, so it is released here,
    // after the text has been extracted.
    CFRelease(value);
    return result;
}

bool GetGlobalBoolPreference(const char* key, bool defaultValue)
{
    std::string value = GetGlobalPreference(key);
    if (value == "yes")
        return true;
    if (value == "no")
        return false;
    // The comparison is exact, so "Yes" or "1" also gives the default.
    return defaultValue;
}

bool SetGlobalPreference(const char* key, const std::string& value)
{
    InstallPreferencesWarningHandler();
    ScopedCFString appID(kPrefsAppID, kCFStringEncodingASCII);
    ScopedCFString cfKey(key, kCFStringEncodingASCII);
    ScopedCFString cfValue(value, kCFStringEncodingASCII);
    if (cfKey.Get() == nullptr || cfValue.Get() == nullptr)
        return false;
    // Setting changes the cached value; the synchronisation below writes it to permanent storage.
    CFPreferencesSetAppValue(cfKey.Get(), cfValue.Get(), appID.Get());
    return CFPreferencesAppSynchronize(appID.Get());
}

void SetGlobalBoolPreference(const char* key, bool value)
{
    SetGlobalPreference(key, value ? "yes" : "no");
}
