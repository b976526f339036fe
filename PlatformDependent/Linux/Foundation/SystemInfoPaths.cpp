/*
 * Both paths are built from the environment on each call, without checking that the folder exists;
 * unset variables are caught because a std::string cannot be made from null.
 */
#include <cstdlib>

#include "PlatformDependent/Linux/Foundation/SystemInfo.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace systeminfo
{
std::string GetPersistentDataPath()
{
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0')
        return std::string();
    return AppendPathName(home, "Library/Application Support");
}

std::string GetTemporaryCachePath()
{
    const char* temporary = std::getenv("TMPDIR");
    return temporary != nullptr ? std::string(temporary) : std::string();
}
} // namespace systeminfo
