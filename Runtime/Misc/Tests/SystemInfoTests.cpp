/*
 * Pins down the platform numbers, names and groups, and the language numbers that ISO codes map
 * to. The first test asks about the running player; the other two feed tables of inputs through
 * the lookup functions. A failing row prints its input, so it can be found without a debugger.
 */
#include <gtest/gtest.h>

#include "Runtime/Misc/SystemInfo.h"

namespace
{
// Holds only when built for the macOS player. The number and name match row 1 of the table in the
// next test.
TEST(SystemInfo, ThisPlayerIsTheMacPlayer)
{
    EXPECT_EQ(1, systeminfo::GetRuntimePlatform());
    EXPECT_EQ("OSXPlayer", systeminfo::GetRuntimePlatformString());
    EXPECT_TRUE(systeminfo::IsPlatformStandalone(systeminfo::GetRuntimePlatform()));
    EXPECT_FALSE(systeminfo::IsHandheldPlatform());
    EXPECT_FALSE(systeminfo::SupportsAccelerometer());
    EXPECT_FALSE(systeminfo::SupportsLocationService());
    EXPECT_FALSE(systeminfo::SupportsVibration());
}

TEST(SystemInfo, PlatformNamesAndGroups)
{
    struct Case
    {
        int platform;
        const char* name;
        bool standalone;
        bool webPlayer;
    };
    // Numbers without a platform, such as 6, 12 or -1, must give "Unknown" and belong to no group.
    // Editors are in neither group, the dashboard player counts as a web player, and 14 is in
    // neither group despite its name.
    const Case cases[] = {
        {0, "OSXEditor", false, false},       {1, "OSXPlayer", true, false},          {2, "WindowsPlayer", true, false},
        {3, "OSXWebPlayer", false, true},     {4, "OSXDashboardPlayer", false, true}, {5, "WindowsWebPlayer", false, true},
        {6, "Unknown", false, false},         {7, "WindowsEditor", false, false},     {8, "iPhonePlayer", false, false},
        {11, "AndroidPlayer", false, false},  {12, "Unknown", false, false},          {13, "LinuxPlayer", true, false},
        {14, "LinuxWebPlayer", false, false}, {15, "Unknown", false, false},          {16, "LinuxEditor", false, false},
        {17, "WebGL", false, false},          {23, "TizenPlayer", false, false},      {24, "Unknown", false, false},
        {27, "Unknown", false, false},        {28, "SamsungTVPlayer", false, false},  {29, "Unknown", false, false},
        {-1, "Unknown", false, false},
    };
    for (const Case& c : cases)
    {
        // The cast lets the table pass numbers that name no platform.
        RuntimePlatform platform = static_cast<RuntimePlatform>(c.platform);
        EXPECT_EQ(c.name, systeminfo::GetRuntimePlatformString(platform)) << c.platform;
        EXPECT_EQ(c.standalone, systeminfo::IsPlatformStandalone(platform)) << c.platform;
        EXPECT_EQ(c.webPlayer, systeminfo::IsPlatformWebPlayer(platform)) << c.platform;
    }
}

// 42 is the answer when nothing matches, the empty text included. The longer Chinese codes have to
// win over the "zh" they contain: "zh-hans" gives 40, while "zh-Hans" misses that code by its case
// and falls back to 6.
TEST(SystemInfo, ISOToSystemLanguage)
{
    struct Case
    {
        const char* code;
        int language;
    };
    // Case-sensitive; "en" is tested before "de"; a code counts anywhere in
    // the text, not only at its start.
    const Case cases[] = {
        {"af", 0},  {"vi", 39}, {"en-GB", 10}, {"zh", 6},     {"zh-hans", 40}, {"zh-hant", 41}, {"zh-Hans", 6},
        {"EN", 42}, {"", 42},   {"x", 42},     {"de-en", 10}, {"pt-BR", 28},   {"nb", 42},      {"xxnoxx", 26},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.language, systeminfo::ISOToSystemLanguage(c.code)) << c.code;
}
} // namespace
