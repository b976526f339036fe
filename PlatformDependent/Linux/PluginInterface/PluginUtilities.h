// Where a native plug-in's library lives in the game's layout.
#pragma once

#include <string>

// "<application>/Contents/Plugins/<name>.so" when that file exists, else the
// name itself (so that the loader can still try the bare library name).
std::string FindPluginExecutable(const std::string& name);
