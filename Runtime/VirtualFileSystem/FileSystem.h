// The process-wide virtual file system: the local handler, the memory file
// system rooted at "mem:/" and the ordered list of mounted handlers that may
// claim paths before the local handler does.
#pragma once

#include <shared_mutex>
#include <string>

#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

class LocalFileSystemHandler;
class MemoryFileSystem;

extern const char* const kMemoryFileSystemMountPoint; // "mem:/"

class FileSystem
{
public:
    // Creates the global file system (when there is none yet).
    static void Start();
    // Destroys it; the next GetFileSystem starts a new one.
    static void Shutdown();
    static void StaticInitialize() {}
    static void StaticDestroy() {}

    FileSystem();
    ~FileSystem();
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    // Mounting never takes ownership; a handler may be mounted twice.
    void MountHandler(FileSystemHandler* handler);
    // Removes every occurrence.
    void UnmountHandler(FileSystemHandler* handler);
    void MountMemoryFileSystem();
    bool IsMounted(FileSystemHandler* handler) const;

    // The most recently mounted handler that claims the path, else the local one.
    FileSystemHandler* GetHandlerForPath(const char* path) const;
    LocalFileSystemHandler* LocalFileSystem() const { return m_LocalFileSystem; }
    MemoryFileSystem* GetMemoryFileSystem() const { return m_MemoryFileSystem; }

    bool IsAbsoluteFilePath(const char* path) const;
    std::string ToAbsolute(const char* path) const;
    bool Delete(const char* path, bool recursive);
    bool MoveToTrash(const char* path);
    bool Enumerate(const char* path, FileEntryInfoList& listing, bool recursive, int flags);
    // Creates every missing directory of the path; always true.
    bool CreatePath(const char* path);

    static std::string CurrentDirectory();
    // Returns the previous current directory.
    static std::string SetCurrentDirectory(const std::string& directory);
    static void SetApplicationPath(const std::string& path);

    std::string GetApplicationPath() const;
    std::string GetApplicationFolder() const;
    std::string GetApplicationManagedPath() const;
    std::string GetApplicationContentsPath() const;
    std::string GetUserAppCacheFolder() const;
    std::string GetUserAppDataFolder() const;
    std::string GetUserConfigFolder() const;
    std::string LastErrorMessage() const;
    int LastError() const;
    std::string GetErrorMessage(int) const { return std::string(); }

private:
    LocalFileSystemHandler* m_LocalFileSystem;
    MemoryFileSystem* m_MemoryFileSystem;
    // Read by every thread that binds a path, changed by mount and unmount.
    dynamic_array<FileSystemHandler*> m_MountedHandlers;
    mutable std::shared_mutex m_MountLock;
};

// Whether the global file system exists.
bool FileSystemIsMounted();
// The global file system, started on first use.
FileSystem& GetFileSystem();
