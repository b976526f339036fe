/*
 * Keeps the current directory and the application path in two fixed buffers behind one mutex, and
 * makes relative paths absolute against the first. The getters return copies made under the lock,
 * so no caller holds a pointer into a buffer that another thread may rewrite.
 */
#include "Runtime/VirtualFileSystem/LocalFileSystem/LocalFileSystemHandler.h"

#include <mutex>

#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
// Written at start-up, read by every thread afterwards; tests change them
// while other threads may read, so they are guarded.
std::mutex s_PathsMutex;
char s_CurrentDirectory[kMaxPathLength];
char s_ApplicationPath[kMaxPathLength];
} // namespace

void LocalFileSystemHandler::SetApplicationPath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(s_PathsMutex);
    CopyPathCut(s_ApplicationPath, path.c_str());
}

std::string LocalFileSystemHandler::ApplicationPath()
{
    std::lock_guard<std::mutex> lock(s_PathsMutex);
    return s_ApplicationPath;
}

std::string LocalFileSystemHandler::CurrentDirectory()
{
    std::lock_guard<std::mutex> lock(s_PathsMutex);
    return s_CurrentDirectory;
}

std::string LocalFileSystemHandler::SetCurrentDirectory(const std::string& directory)
{
    // One lock spans the read and the write, so the returned directory is exactly the one
    // replaced, even when two threads change it at once.
    std::lock_guard<std::mutex> lock(s_PathsMutex);
    std::string previous = s_CurrentDirectory;
    CopyPathCut(s_CurrentDirectory, directory.c_str());
    return previous;
}

std::string LocalFileSystemHandler::ToAbsolute(const char* path)
{
    if (path == nullptr)
        return CurrentDirectory();
    if (IsAbsoluteFilePath(path))
        return path;
    // CurrentDirectory takes the mutex itself, so it must not be held here. With "/work" as the
    // current directory, "a/b" becomes "/work/a/b".
    return AppendPathName(CurrentDirectory(), path);
}

void LocalFileSystemHandler::InitializeFileEntry(FileEntryData& entry)
{
    entry.m_Handler = this;
    entry.m_AccessorHandler = this;
}
