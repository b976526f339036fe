// Per-user preferences shared by every game run with this player, kept in the
// system preference store under the player's application identifier.
#pragma once

#include <string>

// The stored text, empty when there is none.
std::string GetGlobalPreference(const char* key);
// True for "yes", false for "no", the default for anything else.
bool GetGlobalBoolPreference(const char* key, bool defaultValue);
// Stores the text and synchronises; returns whether the synchronisation succeeded.
bool SetGlobalPreference(const char* key, const std::string& value);
void SetGlobalBoolPreference(const char* key, bool value);

// Sends the preference store's warnings (unreadable or malformed files) to the
// engine's log; the preference users call it before their first access.
void InstallPreferencesWarningHandler();
