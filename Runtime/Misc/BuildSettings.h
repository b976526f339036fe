// The build settings: for now only what plug-in preloading reads. Start-up
// installs the instance once the project settings are loaded; until then
// there is none.
#pragma once

#include <string>
#include <vector>

class BuildSettings
{
public:
    // Names of the native plug-ins loaded at start-up, in order.
    std::vector<std::string> preloadedPlugins;
};

// The installed settings, or null while none are loaded.
BuildSettings* GetBuildSettingsPtr();
// Installs the settings (null removes them). The caller keeps ownership.
void SetBuildSettingsPtr(BuildSettings* settings);
