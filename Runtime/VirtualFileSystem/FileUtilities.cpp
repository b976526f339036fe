#include "Runtime/VirtualFileSystem/FileUtilities.h"

#include "Runtime/Utilities/AsciiCase.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/OrvikGUID.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

bool IsParentDirectoryCreated(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return true;
    // "/name": the parent is the root, not an empty path.
    std::string parent = slash == 0 ? std::string("/") : path.substr(0, slash);
    return FileSystemEntry(parent.c_str()).FolderExists();
}

bool MoveFileOrDirectory(const std::string& from, const std::string& to)
{
    if (!IsParentDirectoryCreated(to))
        return false;
    FileSystemEntry target(to.c_str());
    if (target.FolderExists() && StrICmp(from, to) != 0)
        return false;
    return FileSystemEntry(from.c_str()).Move(target);
}

std::string GetUniqueTempPath(const std::string& prefix)
{
    for (;;)
    {
        OrvikGUID guid;
        guid.Init();
        std::string path = prefix + GUIDToString(guid);
        if (!FileSystemEntry(path.c_str()).Exists())
            return path;
    }
}

std::string GetUniqueTempPathInProject()
{
    return GetUniqueTempPath("Temp/OrvikTempFile-");
}

bool IsDirectoryWritable(const std::string& prefix)
{
    FileSystemEntry entry(GetUniqueTempPath(prefix).c_str());
    bool created = entry.CreateAsFile();
    if (created)
        entry.Delete(false);
    return created;
}

std::string GetProjectRelativePath(const std::string& path)
{
    const std::string folder = ToLowerASCII(GetCurrentDirectory()) + "/";
    if (folder.size() <= 1 || ToLowerASCII(path).compare(0, folder.size(), folder) != 0)
        return std::string();
    return StandardizePathName(path.substr(folder.size()));
}

DateTime GetContentModificationDate(const std::string& path)
{
    return FileSystemEntry(path.c_str()).LastModified();
}

bool SetContentModificationDateToCurrentTime(const std::string& path)
{
    return FileSystemEntry(path.c_str()).Touch();
}

std::string ResolveSymlinks(const std::string& path)
{
    if (path.empty())
        return path;
    FileSystemEntry entry(path.c_str());
    FileSystemEntry target;
    if (entry.IsSymLink() && entry.Target(target))
        return target.Path();
    return path;
}

bool IsSymlink(const std::string& path)
{
    return FileSystemEntry(path.c_str()).IsSymLink();
}

bool ShouldIgnoreFile(const char* name, size_t length)
{
    if (name == nullptr || length == 0)
        return true;
    if (name[0] == '.' || name[length - 1] == '~')
        return true;
    if (length == 3 && StrNICmp(name, "cvs", 3) == 0)
        return true;
    return EndsWithCaseInsensitive(name, length, ".tmp", 4);
}

std::string GetApplicationPath()
{
    return GetFileSystem().GetApplicationPath();
}

void SetApplicationPath(const std::string& path)
{
    GetFileSystem().SetApplicationPath(path);
}

std::string GetApplicationFolder()
{
    return GetFileSystem().GetApplicationFolder();
}

std::string GetApplicationContentsPath()
{
    return GetFileSystem().GetApplicationContentsPath();
}

std::string GetApplicationManagedPath()
{
    return GetFileSystem().GetApplicationManagedPath();
}

std::string GetUserAppDataFolder()
{
    return GetFileSystem().GetUserAppDataFolder();
}

std::string GetUserAppCacheFolder()
{
    return GetFileSystem().GetUserAppCacheFolder();
}

std::string GetUserConfigFolder()
{
    return GetFileSystem().GetUserConfigFolder();
}
