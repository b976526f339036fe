// The platform-independent answers about the platform the player runs on:
// which runtime platform this build is, how platform numbers are named and
// grouped, which device features it lacks, and language codes. The answers
// that need the operating system come from the platform layer.
#pragma once

#include <cstdint>
#include <string>

enum RuntimePlatform : int32_t
{
    OSXEditor = 0,
    OSXPlayer = 1,
    WindowsPlayer = 2,
    OSXWebPlayer = 3,
    OSXDashboardPlayer = 4,
    WindowsWebPlayer = 5,
    WindowsEditor = 7,
    iPhonePlayer = 8,
    PS3Player = 9,
    XenonPlayer = 10,
    AndroidPlayer = 11,
    LinuxPlayer = 13,
    LinuxWebPlayer = 14,
    LinuxEditor = 16,
    WebGL = 17,
    MetroPlayerX86 = 18,
    MetroPlayerX64 = 19,
    MetroPlayerARM = 20,
    WP8Player = 21,
    BlackBerryPlayer = 22,
    TizenPlayer = 23,
    SamsungTVPlayer = 28,
};

// Language numbers run from 0 to 42; 42 is an unknown language.
enum
{
    kSystemLanguageChineseSimplified = 40,
    kSystemLanguageChineseTraditional = 41,
    kSystemLanguageUnknown = 42
};

namespace systeminfo
{
// This player build presents itself as the macOS player.
RuntimePlatform GetRuntimePlatform();
std::string GetRuntimePlatformString();
// "Unknown" for numbers without a platform.
std::string GetRuntimePlatformString(RuntimePlatform platform);
bool IsPlatformStandalone(RuntimePlatform platform);
bool IsPlatformWebPlayer(RuntimePlatform platform);
bool IsHandheldPlatform();
bool SupportsAccelerometer();
bool SupportsLocationService();
bool SupportsVibration();
// The language of the first two-letter code found anywhere in the text
// (codes tested in a fixed order, case-sensitive).
int ISOToSystemLanguage(const std::string& code);
} // namespace systeminfo
