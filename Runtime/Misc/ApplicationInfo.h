// The application's identity as scripts see it: bundle identifier and version
// (the player settings stand in for the application bundle's Info.plist),
// sandbox state and install mode. Each value is read on its first query and
// kept until it is replaced.
#pragma once

#include <string>

class ApplicationInfo
{
public:
    static std::string GetBundleIdentifier();
    static std::string GetVersion();
    // 1 not sandboxed, 2 sandboxed (neither /private/var/lib/ nor /bin/bash can be seen).
    static int GetSandboxType();
    // 0: no install mode is reported on this platform.
    static int GetInstallMode();
    static void SetBundleIdentifier(const char* identifier);
    static void SetVersion(const char* version);
};
