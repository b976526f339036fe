// Facts about the machine the player runs on.
#pragma once

#include <string>

namespace systeminfo
{
// Processors the process may run on (its affinity mask), or 1 when unknown.
int GetNumberOfCores();
// Physical memory in megabytes, or 0 when unknown.
int GetPhysicalMemoryMB();

// $HOME joined with "Library/Application Support"; empty when HOME is unset or empty.
std::string GetPersistentDataPath();
// The value of TMPDIR; empty when it is unset.
std::string GetTemporaryCachePath();
} // namespace systeminfo
