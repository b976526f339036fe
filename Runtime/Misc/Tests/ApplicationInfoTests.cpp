// The application's identity: read once, replaced by the setters.
#include <gtest/gtest.h>

#include "Runtime/Misc/ApplicationDataPaths.h"
#include "Runtime/Misc/ApplicationInfo.h"
#include "Runtime/Settings/PlayerSettings.h"

namespace
{
TEST(ApplicationInfo, ValuesAreReadOnceAndReplacedBySetters)
{
    EXPECT_EQ(GetMainBundleIdentifier(), ApplicationInfo::GetBundleIdentifier());
    EXPECT_EQ("1.0", ApplicationInfo::GetVersion());
    ApplicationInfo::SetBundleIdentifier("com.example.game");
    ApplicationInfo::SetVersion("2.5");
    EXPECT_EQ("com.example.game", ApplicationInfo::GetBundleIdentifier());
    EXPECT_EQ("2.5", ApplicationInfo::GetVersion());
    // An empty value is read again from the settings.
    ApplicationInfo::SetVersion("");
    EXPECT_EQ("1.0", ApplicationInfo::GetVersion());
    EXPECT_EQ(0, ApplicationInfo::GetInstallMode());
    // This machine shows /bin/bash: not sandboxed.
    EXPECT_EQ(1, ApplicationInfo::GetSandboxType());
}
} // namespace
