/*
 * Owns the process-wide file system and decides which handler serves a path. Mounted handlers are
 * asked from the newest to the oldest, and the local handler takes what none of them claims;
 * deleting and creating folders go through a FileSystemEntry, which comes back here for that
 * lookup. The mount list is shared between threads under a reader-writer lock, while the global
 * pointer has a mutex of its own for starting and shutting down. Application folders and the last
 * error come from the local handler alone.
 */
#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "PlatformDependent/Linux/VirtualFileSystem/LocalFileSystemLinux.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"

const char* const kMemoryFileSystemMountPoint = "mem:/";

namespace
{
std::atomic<FileSystem*> s_FileSystem{nullptr};
std::mutex s_StartMutex;
} // namespace

void FileSystem::Start()
{
    // Two threads that both found no file system meet here; the second sees the pointer of the
    // first and creates nothing. The release store pairs with the acquire loads, so whoever gets
    // the pointer also sees the finished object.
    std::lock_guard<std::mutex> lock(s_StartMutex);
    if (s_FileSystem.load(std::memory_order_relaxed) == nullptr)
        s_FileSystem.store(ORVIK_NEW(FileSystem, kMemFile)(), std::memory_order_release);
}

void FileSystem::Shutdown()
{
    std::lock_guard<std::mutex> lock(s_StartMutex);
    // The pointer is taken out before the object is deleted, so a later lookup cannot pick up the
    // dying one. References and handler pointers obtained earlier become invalid, so no other
    // thread may still be using them.
    FileSystem* fileSystem = s_FileSystem.exchange(nullptr, std::memory_order_acq_rel);
    if (fileSystem != nullptr)
        ORVIK_DELETE(fileSystem, kMemFile);
}

bool FileSystemIsMounted()
{
    return s_FileSystem.load(std::memory_order_acquire) != nullptr;
}

FileSystem& GetFileSystem()
{
    FileSystem* fileSystem = s_FileSystem.load(std::memory_order_acquire);
    if (fileSystem == nullptr)
    {
        FileSystem::Start();
        fileSystem = s_FileSystem.load(std::memory_order_acquire);
    }
    return *fileSystem;
}

FileSystem::FileSystem()
    : m_LocalFileSystem(ORVIK_NEW(LocalFileSystemLinux, kMemFile)()),
      m_MemoryFileSystem(ORVIK_NEW(MemoryFileSystem, kMemFile)(kMemoryFileSystemMountPoint)), m_MountedHandlers(kMemFile)
{
}

FileSystem::~FileSystem()
{
    ORVIK_DELETE(m_LocalFileSystem, kMemFile);
    ORVIK_DELETE(m_MemoryFileSystem, kMemFile);
}

void FileSystem::MountHandler(FileSystemHandler* handler)
{
    if (handler == nullptr)
        return;
    std::unique_lock<std::shared_mutex> lock(m_MountLock);
    m_MountedHandlers.push_back(handler);
}

void FileSystem::UnmountHandler(FileSystemHandler* handler)
{
    std::unique_lock<std::shared_mutex> lock(m_MountLock);
    // The remaining handlers keep their order and thus their priority. Entries bound earlier still
    // point to the removed handler, so it must outlive them.
    m_MountedHandlers.erase(std::remove(m_MountedHandlers.begin(), m_MountedHandlers.end(), handler), m_MountedHandlers.end());
}

void FileSystem::MountMemoryFileSystem()
{
    std::unique_lock<std::shared_mutex> lock(m_MountLock);
    // Search and insertion share one exclusive lock, so two callers at once cannot both add it.
    if (std::find(m_MountedHandlers.begin(), m_MountedHandlers.end(), m_MemoryFileSystem) == m_MountedHandlers.end())
        m_MountedHandlers.push_back(m_MemoryFileSystem);
}

bool FileSystem::IsMounted(FileSystemHandler* handler) const
{
    std::shared_lock<std::shared_mutex> lock(m_MountLock);
    return std::find(m_MountedHandlers.begin(), m_MountedHandlers.end(), handler) != m_MountedHandlers.end();
}

FileSystemHandler* FileSystem::GetHandlerForPath(const char* path) const
{
    std::shared_lock<std::shared_mutex> lock(m_MountLock);
    // With A mounted before B, B is asked first. CanHandle runs under the shared lock, so it must
    // not mount or unmount anything: that would wait for this very lock.
    for (size_t i = m_MountedHandlers.size(); i-- > 0;)
    {
        if (m_MountedHandlers[i]->CanHandle(path))
            return m_MountedHandlers[i];
    }
    return m_LocalFileSystem;
}

bool FileSystem::IsAbsoluteFilePath(const char* path) const
{
    {
        std::shared_lock<std::shared_mutex> lock(m_MountLock);
        for (FileSystemHandler* handler : m_MountedHandlers)
        {
            if (handler->IsAbsoluteFilePath(path))
                return true;
        }
    }
    return m_LocalFileSystem->IsAbsoluteFilePath(path);
}

std::string FileSystem::ToAbsolute(const char* path) const
{
    if (path == nullptr)
        return std::string();
    {
        std::shared_lock<std::shared_mutex> lock(m_MountLock);
        // A path that a mounted handler regards as absolute is returned unchanged; the local
        // handler resolves the others.
        for (FileSystemHandler* handler : m_MountedHandlers)
        {
            if (handler->IsAbsoluteFilePath(path))
                return path;
        }
    }
    return m_LocalFileSystem->ToAbsolute(path);
}

bool FileSystem::Delete(const char* path, bool recursive)
{
    FileSystemEntry entry(path);
    return entry.Delete(recursive);
}

bool FileSystem::MoveToTrash(const char* path)
{
    FileSystemEntry entry(path);
    return entry.MoveToTrash();
}

bool FileSystem::Enumerate(const char* path, FileEntryInfoList& listing, bool recursive, int flags)
{
    FileSystemHandler* handler = GetHandlerForPath(path);
    FileEntryData record;
    CopyPathCut(record.m_Path, path);
    handler->InitializeFileEntry(record);
    if (record.m_Handler == nullptr)
        return false;
    void* cookie = nullptr;
    // Binding may have put another handler into the record than the lookup chose, so the record is
    // asked and not the handler found above.
    return record.m_Handler->Enumerate(record.m_Path, listing, recursive, &cookie, flags);
}

bool FileSystem::CreatePath(const char* path)
{
    if (path == nullptr)
        return true;
    std::vector<std::string> components = FindSeparatedPathComponents(path, std::strlen(path), '/');
    const bool absolute = IsAbsoluteFilePath(path);
    if (absolute && FileSystemEntry(path).CreateAsDir())
        return true;
    // "/a/b" is built up as "/", "/a" and "/a/b", and "a/b" as "a" and "a/b". The results of the
    // steps are ignored, so a folder that already exists does not stop the ones below it.
    std::string accumulated(absolute ? 1 : 0, '/');
    if (absolute)
        FileSystemEntry("/").CreateAsDir();
    for (const std::string& component : components)
    {
        // No separator goes before the first component: a relative path must not become absolute,
        // nor "/" grow into "//".
        const bool separate = !accumulated.empty() && accumulated.back() != '/';
        accumulated = accumulated + (separate ? "/" : "") + component;
        FileSystemEntry(accumulated.c_str()).CreateAsDir();
    }
    return true;
}

std::string FileSystem::CurrentDirectory()
{
    return LocalFileSystemHandler::CurrentDirectory();
}

std::string FileSystem::SetCurrentDirectory(const std::string& directory)
{
    return LocalFileSystemHandler::SetCurrentDirectory(directory);
}

void FileSystem::SetApplicationPath(const std::string& path)
{
    LocalFileSystemHandler::SetApplicationPath(path);
}

std::string FileSystem::GetApplicationPath() const
{
    return m_LocalFileSystem->GetApplicationPath();
}

std::string FileSystem::GetApplicationFolder() const
{
    return m_LocalFileSystem->GetApplicationFolder();
}

std::string FileSystem::GetApplicationManagedPath() const
{
    return m_LocalFileSystem->GetApplicationManagedPath();
}

std::string FileSystem::GetApplicationContentsPath() const
{
    return m_LocalFileSystem->GetApplicationContentsPath();
}

std::string FileSystem::GetUserAppCacheFolder() const
{
    return m_LocalFileSystem->GetUserAppCacheFolder();
}

std::string FileSystem::GetUserAppDataFolder() const
{
    return m_LocalFileSystem->GetUserAppDataFolder();
}

std::string FileSystem::GetUserConfigFolder() const
{
    return m_LocalFileSystem->GetUserConfigFolder();
}

std::string FileSystem::LastErrorMessage() const
{
    return m_LocalFileSystem->LastErrorMessage();
}

int FileSystem::LastError() const
{
    return m_LocalFileSystem->LastError();
}
