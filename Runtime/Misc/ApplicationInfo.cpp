/*
 * Answers identity queries from process-wide variables that are filled on first use and that the
 * setters overwrite. A value set before the first query therefore replaces the lookup altogether.
 */
#include "Runtime/Misc/ApplicationInfo.h"

#include <cstdio>
#include <sys/stat.h>

#include "Runtime/Misc/ApplicationDataPaths.h"
#include "Runtime/Settings/PlayerSettings.h"

namespace
{
std::string s_BundleIdentifier;
std::string s_Version;
// 0 means not determined yet; GetSandboxType stores 1 or 2, so the file probes run once.
int s_SandboxType = 0;
} // namespace

std::string ApplicationInfo::GetBundleIdentifier()
{
    if (s_BundleIdentifier.empty())
        s_BundleIdentifier = GetMainBundleIdentifier();
    return s_BundleIdentifier;
}

std::string ApplicationInfo::GetVersion()
{
    if (s_Version.empty())
    {
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        // Without player settings, a default-constructed PlayerSettings supplies the version.
        s_Version = settings != nullptr ? settings->bundleVersion : PlayerSettings().bundleVersion;
    }
    return s_Version;
}

int ApplicationInfo::GetSandboxType()
{
    if (s_SandboxType == 0)
    {
        // Sandboxed is assumed until one of the two probes succeeds.
        s_SandboxType = 2;
        struct stat st;
        if (stat("/private/var/lib/", &st) == 0)
            s_SandboxType = 1;
        else if (FILE* shell = std::fopen("/bin/bash", "r"))
        {
            std::fclose(shell);
            s_SandboxType = 1;
        }
    }
    return s_SandboxType;
}

int ApplicationInfo::GetInstallMode()
{
    return 0;
}

void ApplicationInfo::SetBundleIdentifier(const char* identifier)
{
    // Null is stored as an empty string, which counts as not cached, so the next query looks the
    // identifier up again.
    s_BundleIdentifier = identifier != nullptr ? identifier : "";
}

void ApplicationInfo::SetVersion(const char* version)
{
    s_Version = version != nullptr ? version : "";
}
