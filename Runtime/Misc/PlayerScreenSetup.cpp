#include "Runtime/Misc/PlayerScreenSetup.h"

#include "PlatformDependent/Linux/ScreenManagerLinux.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Misc/PlayerServices.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Utilities/LogAssert.h"

void SwitchToBatchmode()
{
    // AwakeFromLoad re-reads the preferred level (clamped to the existing
    // levels) and applies it.
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->AwakeFromLoad(kDefaultAwakeFromLoad);
    if (ScreenManagerOSX* screen = dynamic_cast<ScreenManagerOSX*>(GetScreenManagerPtr()))
        screen->SwitchToBatchmode();
    else
        ErrorString("SwitchToBatchmode: no platform screen manager");
}

namespace
{
bool ReadResizableWindowSetting()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->resizableWindow;
}

int ReadMacFullscreenModeSetting()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->macFullscreenMode : PlayerSettings().macFullscreenMode;
}

bool PlayerSettingsSupportResolution(int width, int height)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings == nullptr || settings->DoesSupportResolution(width, height);
}

int ReadVSyncCountSetting()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().vSyncCount : 0;
}

int ReadActiveColorSpace()
{
    return GetActiveColorSpace();
}

void StorePreferenceInt(const char* key, int value)
{
    PlayerPrefs::SetInt(key, value);
}
} // namespace

void InstallStandaloneScreenServices()
{
    StandaloneScreenServices services;
    services.getResizableWindow = ReadResizableWindowSetting;
    services.getMacFullscreenMode = ReadMacFullscreenModeSetting;
    services.doesSupportResolution = PlayerSettingsSupportResolution;
    services.getVSyncCount = ReadVSyncCountSetting;
    services.getActiveColorSpace = ReadActiveColorSpace;
    services.setIntPreference = StorePreferenceInt;
    SetStandaloneScreenServices(services);
}
