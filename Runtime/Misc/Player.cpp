#include "Runtime/Misc/Player.h"

#include "Runtime/Utilities/FileVFS.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

std::string FindDataFolder(const std::string& applicationPath, const std::string& applicationFolder)
{
    const std::string candidates[] = {
        AppendPathName(applicationPath, "Contents/Resources/Data"),
        AppendPathName(applicationPath, "Contents/Data"),
        AppendPathName(applicationFolder, "Data"),
    };
    for (const std::string& candidate : candidates)
    {
        if (IsFileCreated(AppendPathName(candidate, "mainData")))
            return candidate;
    }
    return std::string();
}

std::string SelectDataFolder()
{
    // Kept for the process: later calls answer the same even if files change.
    static const std::string s_DataFolder = []
    {
        FileSystem& fileSystem = GetFileSystem();
        std::string applicationPath = fileSystem.GetApplicationPath();
        if (applicationPath.empty())
            return std::string();
        return FindDataFolder(applicationPath, fileSystem.GetApplicationFolder());
    }();
    return s_DataFolder;
}
