// The player settings: for now only what the logging and the data paths read.
// Start-up installs the instance once the project settings are loaded; until
// then there is none.
#pragma once

#include <string>

class PlayerSettings
{
public:
    // Whether console output goes to the player log file.
    bool usePlayerLog = true;
    // Name the per-game data and cache folders.
    std::string companyName;
    std::string productName;
    std::string bundleIdentifier = "com.Company.ProductName";
};

// The installed settings, or null while none are loaded.
PlayerSettings* GetPlayerSettingsPtr();
// The installed settings; they must exist.
PlayerSettings& GetPlayerSettings();
// Installs the settings (null removes them). The caller keeps ownership.
void SetPlayerSettingsPtr(PlayerSettings* settings);
