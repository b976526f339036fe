#include "Runtime/VirtualFileSystem/FileSystemEnumerator.h"

#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem/LocalFileSystemHandler.h"

void FileSystemEnumerator::Mount(const std::string& path, FileSystemHandler* handler)
{
    Mount(path.c_str(), handler);
}

void FileSystemEnumerator::Mount(const char* path, FileSystemHandler* handler)
{
    if (handler == nullptr)
        handler = GetFileSystem().LocalFileSystem();
    m_MountPoints.push_back(MountPoint{path ? path : "", handler});
}

bool FileSystemEnumerator::Enumerate(Callback callback, void* userData, int flags)
{
    for (const MountPoint& mountPoint : m_MountPoints)
        EnumerateDirectory(mountPoint.path.c_str(), callback, userData, flags);
    return true;
}

bool FileSystemEnumerator::EnumerateDirectory(const char* path, Callback callback, void* userData, int flags)
{
    FileEntryInfoList listing(kMemDynamicArray);
    if (!GetFileSystem().Enumerate(path, listing, false, flags))
        return false;
    if (!callback(listing, userData))
        return true;
    for (const FileEntryInfo& member : listing)
    {
        if (member.isDirectory && !EnumerateDirectory(member.path, callback, userData, flags))
            return false;
    }
    return true;
}
