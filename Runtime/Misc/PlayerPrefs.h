// The game's own preferences (the user defaults of its bundle identifier),
// kept in the system preference store. For now only the integer entries the
// engine itself uses.
#pragma once

#include <string>

class PlayerPrefs
{
public:
    // The stored integer, or the default when the key is missing or does not hold an integer.
    static int GetInt(const std::string& key, int defaultValue = 0);
    // Stores the value; every '@' in the key becomes '_'. Returns true.
    static bool SetInt(const std::string& key, int value);
    static bool HasKey(const std::string& key);
    // Writes the preferences to disk.
    static void Sync();
};
