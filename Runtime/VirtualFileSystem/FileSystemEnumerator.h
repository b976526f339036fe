// Walks directory trees from a list of mount points, handing each directory's
// listing to a callback that decides whether to descend.
#pragma once

#include <string>
#include <vector>

#include "Runtime/VirtualFileSystem/FileEntryData.h"

class FileSystemHandler;

class FileSystemEnumerator
{
public:
    struct MountPoint
    {
        std::string path;
        FileSystemHandler* handler;
    };

    // Returns whether to descend into the listing's subdirectories.
    typedef bool (*Callback)(const FileEntryInfoList& listing, void* userData);

    // A null handler stands for the local handler; the walk itself always
    // goes through the file system's own routing.
    void Mount(const std::string& path, FileSystemHandler* handler = nullptr);
    void Mount(const char* path, FileSystemHandler* handler = nullptr);
    void Clear() { m_MountPoints.clear(); }
    bool Enumerate(Callback callback, void* userData, int flags);
    bool EnumerateDirectory(const char* path, Callback callback, void* userData, int flags);

private:
    std::vector<MountPoint> m_MountPoints;
};
