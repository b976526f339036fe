/*
 * Answers questions about the platform the player runs on and translates language codes. The
 * platform is fixed as the OS X player, and the capability queries return constants to match.
 * Names and languages come from two constant tables searched from the top, so there is no state to
 * set up and no order of calls to keep.
 */
#include "Runtime/Misc/SystemInfo.h"

namespace
{
struct PlatformName
{
    RuntimePlatform platform;
    const char* name;
};

const PlatformName kPlatformNames[] = {
    {OSXEditor, "OSXEditor"},
    {OSXPlayer, "OSXPlayer"},
    {WindowsPlayer, "WindowsPlayer"},
    {OSXWebPlayer, "OSXWebPlayer"},
    {OSXDashboardPlayer, "OSXDashboardPlayer"},
    {WindowsWebPlayer, "WindowsWebPlayer"},
    {WindowsEditor, "WindowsEditor"},
    {iPhonePlayer, "iPhonePlayer"},
    {PS3Player, "PS3Player"},
    {XenonPlayer, "XenonPlayer"},
    {AndroidPlayer, "AndroidPlayer"},
    {LinuxPlayer, "LinuxPlayer"},
    {LinuxWebPlayer, "LinuxWebPlayer"},
    {LinuxEditor, "LinuxEditor"},
    {WebGL, "WebGL"},
    {MetroPlayerX86, "MetroPlayerX86"},
    {MetroPlayerX64, "MetroPlayerX64"},
    {MetroPlayerARM, "MetroPlayerARM"},
    {WP8Player, "WP8Player"},
    {BlackBerryPlayer, "BlackBerryPlayer"},
    {TizenPlayer, "TizenPlayer"},
    {SamsungTVPlayer, "SamsungTVPlayer"},
};

struct LanguageCode
{
    // Matched as a substring, not as a whole code.
    const char* code;
    int language;
};

// Tested in this order; the first code found anywhere in the text wins.
const LanguageCode kLanguageCodes[] = {
    {"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"zh", 6},  {"cs", 7},  {"da", 8},  {"nl", 9},
    {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14}, {"de", 15}, {"el", 16}, {"he", 17}, {"hu", 18}, {"is", 19},
    {"id", 20}, {"it", 21}, {"ja", 22}, {"ko", 23}, {"lv", 24}, {"lt", 25}, {"no", 26}, {"pl", 27}, {"pt", 28}, {"ro", 29},
    {"ru", 30}, {"sr", 31}, {"sk", 32}, {"sl", 33}, {"es", 34}, {"sv", 35}, {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39},
};
} // namespace

namespace systeminfo
{
RuntimePlatform GetRuntimePlatform()
{
    return OSXPlayer;
}

std::string GetRuntimePlatformString()
{
    return GetRuntimePlatformString(GetRuntimePlatform());
}

std::string GetRuntimePlatformString(RuntimePlatform platform)
{
    // A platform without an entry falls through to "Unknown", so a new platform value needs a row
    // in the table.
    for (const PlatformName& entry : kPlatformNames)
    {
        if (entry.platform == platform)
            return entry.name;
    }
    return "Unknown";
}

bool IsPlatformStandalone(RuntimePlatform platform)
{
    // Players only: the editor platforms do not count as standalone.
    return platform == OSXPlayer || platform == WindowsPlayer || platform == LinuxPlayer;
}

bool IsPlatformWebPlayer(RuntimePlatform platform)
{
    return platform == OSXWebPlayer || platform == OSXDashboardPlayer || platform == WindowsWebPlayer;
}

bool IsHandheldPlatform()
{
    return false;
}

bool SupportsAccelerometer()
{
    return false;
}

bool SupportsLocationService()
{
    return false;
}

bool SupportsVibration()
{
    return false;
}

// The comparison is case-sensitive and the table is in lower case, so the code should be too.
// "en-us" passes over the rows from "af" to "nl", matches "en" and gives 10.
int ISOToSystemLanguage(const std::string& code)
{
    for (const LanguageCode& entry : kLanguageCodes)
    {
        if (code.find(entry.code) == std::string::npos)
            continue;
        // 6 is the "zh" row. The script part refines it: "zh-hans" gives simplified Chinese,
        // "zh-hant" traditional, and plain "zh" stays 6.
        if (entry.language == 6)
        {
            if (code.find("hans") != std::string::npos)
                return kSystemLanguageChineseSimplified;
            if (code.find("hant") != std::string::npos)
                return kSystemLanguageChineseTraditional;
        }
        return entry.language;
    }
    return kSystemLanguageUnknown;
}
} // namespace systeminfo
