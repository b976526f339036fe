#include "Runtime/VirtualFileSystem/FileVFS.h"

#include <cerrno>
#include <cstdint>
#include <sys/resource.h>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
std::string Absolute(const std::string& path)
{
    return GetFileSystem().ToAbsolute(path.c_str());
}

// The parent of a path: "/" for a top-level absolute path, empty for a
// single relative component (its parent is the current folder).
std::string ParentOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

void ResizeBuffer(dynamic_array<uint8_t>& buffer, size_t size)
{
    buffer.resize_uninitialized(size);
}

void ResizeBuffer(std::string& buffer, size_t size)
{
    buffer.assign(size, '\0');
}

// Reads the whole file into out; opened tells whether out was touched.
template <class Buffer> bool ReadWholeFile(Buffer& out, const std::string& path, bool& opened)
{
    FileSystemEntry entry(path.c_str());
    const uint64_t size = entry.Size();
    FileAccessor accessor;
    opened = accessor.Open(entry, kReadPermission);
    if (!opened)
        return false;
    bool ok = size <= static_cast<uint64_t>(PTRDIFF_MAX);
    if (ok)
    {
        ResizeBuffer(out, static_cast<size_t>(size));
        ok = out.size() == size;
    }
    if (ok && size > 0)
    {
        uint64_t got = 0;
        // From the start of the freshly opened file: the same bytes as a
        // sequential read, without setting up the stream's buffer.
        ok = accessor.Read(0, size, &out[0], got) && got == size;
    }
    accessor.Close();
    return ok;
}
} // namespace

bool IsDirectoryCreated(const std::string& path)
{
    return FileSystemEntry(Absolute(path).c_str()).FolderExists();
}

bool IsFileCreated(const std::string& path)
{
    FileSystemEntry entry(Absolute(path).c_str());
    return entry.Exists() && !entry.IsDir();
}

bool IsPathCreated(const std::string& path)
{
    return FileSystemEntry(path.c_str()).Exists();
}

bool isHiddenFile(const std::string& path)
{
    return FileSystemEntry(path.c_str()).isHidden();
}

bool IsFileOrDirectoryInUse(const std::string& path)
{
    return FileSystemEntry(path.c_str()).IsLocked();
}

bool IsAbsoluteFilePath(const std::string& path)
{
    return GetFileSystem().IsAbsoluteFilePath(path.c_str());
}

std::string PathToAbsolutePath(const std::string& path)
{
    return Absolute(path);
}

bool GetFolderContentsAtPath(const std::string& path, std::set<std::string>& paths)
{
    FileEntryInfoList listing(kMemDynamicArray);
    GetFileSystem().Enumerate(path.c_str(), listing, false, 0);
    for (const FileEntryInfo& info : listing)
        paths.insert(info.path);
    return true;
}

bool GetDeepFolderContentsAtPath(const std::string& path, std::set<std::string>& paths)
{
    FileEntryInfoList listing(kMemDynamicArray);
    GetFileSystem().Enumerate(path.c_str(), listing, true, 0);
    for (const FileEntryInfo& info : listing)
        paths.insert(info.path);
    return true;
}

size_t GetFileLength(const std::string& path)
{
    return static_cast<size_t>(FileSystemEntry(path.c_str()).Size());
}

bool SetFileFlags(const std::string& path, uint32_t mask, uint32_t flags)
{
    return FileSystemEntry(path.c_str()).SetFlags(mask, flags);
}

bool ReadFromFile(const std::string& path, void* buffer, uint64_t position, uint64_t size)
{
    FileAccessor accessor;
    if (!accessor.Open(path.c_str(), kReadPermission))
        return false;
    uint64_t got = 0;
    // Callers test a file's first bytes: fewer bytes than asked is a failure.
    bool ok = accessor.Read(position, size, buffer, got) && got == size;
    accessor.Close();
    return ok;
}

bool ReadBufferFromFile(dynamic_array<uint8_t>& buffer, const std::string& path)
{
    bool opened = false;
    bool ok = ReadWholeFile(buffer, path, opened);
    if (!ok && opened)
        buffer.clear_dealloc();
    return ok;
}

bool ReadStringFromFile(std::string& data, const std::string& path)
{
    bool opened = false;
    bool ok = ReadWholeFile(data, path, opened);
    if (!ok && opened)
        data.clear();
    return ok;
}

bool WriteBytesToFile(const void* data, size_t size, const std::string& path)
{
    FileAccessor accessor;
    if (!accessor.Open(path.c_str(), kWritePermission))
        return false;
    uint64_t written = 0;
    bool ok = accessor.Write(size, data, written);
    accessor.Close();
    return ok;
}

bool CreateFile(const std::string& path, int, int)
{
    FileSystemEntry parent(DeleteLastPathNameComponent(path).c_str());
    if (!parent.FolderExists())
        return false;
    return FileSystemEntry(path.c_str()).CreateAsFile();
}

bool CreateDirectory(const std::string& path)
{
    if (IsFileCreated(path))
        return false;
    if (IsDirectoryCreated(path))
        return true;
    // Created where the checks above looked: at the absolute path.
    const std::string absolute = Absolute(path);
    if (!FileSystemEntry(absolute.c_str()).CreateAsDir())
    {
        printf_console("CreateDirectory '%s' failed: %s\n", absolute.c_str(), GetFileSystem().LastErrorMessage().c_str());
        return false;
    }
    return true;
}

bool CreateDirectoryRecursive(const std::string& pathIn)
{
    if (pathIn.empty())
        return false;
    if (IsDirectoryCreated(pathIn))
        return true;
    const std::string path = WithoutTrailingSlashes(Absolute(pathIn));
    // Each step goes to a strictly shorter parent, so the recursion ends even
    // when a top-level folder is missing and the current directory is empty.
    const std::string parent = WithoutTrailingSlashes(ParentOf(path));
    if (!parent.empty() && parent != path && !IsDirectoryCreated(parent))
    {
        if (parent.size() >= path.size() || !CreateDirectoryRecursive(parent) || !IsDirectoryCreated(parent))
            return false;
    }
    if (IsFileCreated(path))
        return false;
    return CreateDirectory(path);
}

bool DeleteFile(const std::string& path)
{
    return GetFileSystem().Delete(path.c_str(), false);
}

bool DeleteFileOrDirectory(const std::string& path)
{
    return GetFileSystem().Delete(path.c_str(), true);
}

bool MoveReplaceFile(const std::string& source, const std::string& destination)
{
    if (IsDirectoryCreated(source))
    {
        ErrorString(Format("Path %s is a directory", source.c_str()));
        return false;
    }
    FileSystemEntry from(source.c_str());
    FileSystemEntry to(destination.c_str());
    return from.Move(to);
}

void SetupFileLimits()
{
    struct rlimit limit;
    limit.rlim_cur = 10240;
    limit.rlim_max = 10240;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
        printf_console("setrlimit() failed with errno=%d\n", errno);
}

std::string GetCurrentDirectory()
{
    return FileSystem::CurrentDirectory();
}
