// An open file of the virtual file system with a remembered position.
// Positions and sizes are 64-bit, so files beyond 2 GiB read correctly.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/VirtualFileSystem/FileEntryData.h"

class FileAccessor;
class FileSystemEntry;

class File
{
public:
    enum Permission
    {
        kReadPermission = ::kReadPermission,
        kWritePermission = ::kWritePermission,
        kReadWritePermission = ::kReadWritePermission,
        kAppendPermission = ::kAppendPermission
    };
    // A bit set; only kRetryOnOpenFail acts here.
    enum AutoBehavior
    {
        kNormalBehavior = 0,
        kSilentReturnOnOpenFail = 1,
        kRetryOnOpenFail = 2
    };
    enum LockMode
    {
        kShared = kFileLockShared,
        kExclusive = kFileLockExclusive,
        kUnlock = kFileLockUnlock
    };

    File();
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool Open(const std::string& path, Permission permission, int behavior = kNormalBehavior);
    // With kRetryOnOpenFail a failed open is tried up to five times, 0.2 s apart.
    bool OpenFileSystemEntry(const FileSystemEntry& entry, Permission permission, int behavior = kNormalBehavior);
    // Also releases a lock taken through Lock. True when nothing was open.
    bool Close();

    // Returns the count read; the position becomes position + count.
    int64_t Read(int64_t position, void* buffer, int64_t size);
    int64_t Read(void* buffer, int64_t size);
    // True when every byte was written.
    bool Write(const void* buffer, int64_t size);
    bool Write(int64_t position, const void* buffer, int64_t size);

    int64_t GetFileLength() const;
    bool SetFileLength(int64_t length);
    int64_t GetPosition() const { return m_Position; }
    bool IsValid() const { return m_Entry != nullptr && m_Accessor != nullptr; }
    // An advisory lock held by the File's entry until unlocked or closed.
    bool Lock(LockMode mode, bool);

    static void SetCurrentDirectory(const std::string& directory);
    static std::string GetCurrentDirectory();
    static void CleanupClass();

private:
    void Release();

    FileSystemEntry* m_Entry;
    FileAccessor* m_Accessor;
    int64_t m_Position;
};
