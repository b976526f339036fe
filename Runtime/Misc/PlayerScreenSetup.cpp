#include "Runtime/Misc/PlayerScreenSetup.h"

#include "PlatformDependent/Linux/ScreenManagerLinux.h"
#include "Runtime/Settings/QualitySettings.h"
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
