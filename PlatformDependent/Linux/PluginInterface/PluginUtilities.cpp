#include "PlatformDependent/Linux/PluginInterface/PluginUtilities.h"

#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/PathNameUtility.h"

std::string FindPluginExecutable(const std::string& name)
{
    if (name.empty())
        return name;
    // Shared libraries stand in for plug-in bundles: the library itself is
    // the executable.
    std::string path = AppendPathName(AppendPathName(GetApplicationPath(), "Contents/Plugins"), name) + ".so";
    if (IsFileCreated(path))
        return path;
    return name;
}
