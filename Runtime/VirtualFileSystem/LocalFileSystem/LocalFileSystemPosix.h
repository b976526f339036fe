// The local handler over POSIX and C stdio: an open file is a stdio stream
// (reads at a position go past it, straight to the file).
#pragma once

#include <cstdio>

#include "Runtime/VirtualFileSystem/LocalFileSystem/LocalFileSystemHandler.h"

class LocalFileSystemPosix : public LocalFileSystemHandler
{
public:
    bool Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior behavior) override;
    // A seek that fails fails the read; a short read at the end succeeds.
    bool Read(FileEntryData& entry, uint64_t position, uint64_t size, void* buffer, uint64_t& actual) override;
    // True only when at least one byte was read.
    bool Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t& actual) override;
    bool Write(FileEntryData& entry, uint64_t position, uint64_t size, const void* data, uint64_t& actual) override;
    bool Write(FileEntryData& entry, uint64_t size, const void* data, uint64_t& actual) override;
    bool Close(FileEntryData& entry) override;
    // The offset is signed for kEnd and kCurrent.
    bool Seek(FileEntryData& entry, uint64_t offset, FileOrigin origin) override;
    uint64_t Position(FileEntryData& entry) override;
    bool SetLength(FileEntryData& entry, uint64_t length) override;
    uint64_t Size(FileEntryData& entry) override;

    bool Parent(FileEntryData& entry, std::string& parent) override;
    const char* Filename(FileEntryData& entry) override;
    bool IsDir(FileEntryData& entry) override;
    bool IsHidden(FileEntryData&) override { return false; }
    bool IsSymLink(FileEntryData& entry) override;
    DateTime LastModified(FileEntryData& entry) override;
    bool IsLocked(FileEntryData& entry) override;
    bool SetFlags(FileEntryData&, uint32_t, uint32_t) override { return true; }
    bool CreateAsFile(FileEntryData& entry) override;
    bool CreateAsDir(FileEntryData& entry) override;
    // A symbolic link is removed itself, never what it points to.
    bool Delete(FileEntryData& entry, bool recursive) override;
    bool Target(FileEntryData& entry, FileSystemEntry& target) override;
    bool Lock(FileEntryData&, FileLockMode) override { return true; }
    bool Copy(FileEntryData& source, FileEntryData& destination) override;
    bool AtomicMove(FileEntryData& source, FileEntryData& destination) override;
    // A recursive listing does not descend into linked directories, so a
    // link to an ancestor cannot make it loop.
    bool Enumerate(const char* path, FileEntryInfoList& listing, bool recursive, void** cookie, int flags) override;
    bool Exists(FileEntryData& entry) override;

    std::string GetApplicationPath() override;
    std::string GetApplicationFolder() override;
    std::string GetApplicationContentsPath() override;
    std::string GetApplicationManagedPath() override;
    std::string GetUserConfigFolder() override;
    std::string GetUserAppDataFolder() override;
    std::string GetUserAppCacheFolder() override;

protected:
    // The entry's open stream, placed where the last operation left the
    // file; null when nothing is open.
    static FILE* GetStream(FileEntryData& entry);
};
