// The game's own preferences (the user defaults of its bundle identifier),
// kept in the system preference store with their types: integers, floats and
// strings. A getter answers its default when the key holds another type.
#pragma once

#include <string>

#include "External/CoreFoundation/CoreFoundation.h"

class PlayerPrefs
{
public:
    // Store the value under the key (every '@' becomes '_'); always true.
    static bool SetInt(const std::string& key, int value);
    static bool SetFloat(const std::string& key, float value);
    static bool SetString(const std::string& key, const std::string& value);

    // The stored value of that type (or the registered default), else the default.
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = std::string());

    // A value of any type, stored or registered, exists for the key.
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes the preferences to disk.
    static void Sync();

    // A value answered while the key holds none; kept in memory only.
    static void RegisterDefaultInt(const std::string& key, int value);
};

// The store's key for an engine key: every '@' becomes '_'. A new string the
// caller releases; null when the key is not UTF-8.
CFStringRef GetPreferencesKey(const std::string& key);
