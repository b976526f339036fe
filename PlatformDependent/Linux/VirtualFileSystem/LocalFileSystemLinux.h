// The local file handler the player uses on Linux: the POSIX handler with
// advisory locks (flock), touching, link resolution and the application and
// user folders of the Linux layout (the application path is the
// executable's folder unless set; user folders live under HOME).
#pragma once

#include "Runtime/VirtualFileSystem/LocalFileSystem/LocalFileSystemPosix.h"

class LocalFileSystemLinux : public LocalFileSystemPosix
{
public:
    // Names beginning with '.' are hidden on this platform.
    bool IsHidden(FileEntryData& entry) override;
    // Linux has no hidden flag to set: true when the entry exists.
    bool SetFlags(FileEntryData& entry, uint32_t mask, uint32_t flags) override;
    // Refuses (with an error) a name of 255 or more UTF-16 units.
    bool CreateAsFile(FileEntryData& entry) override;
    bool MoveToTrash(FileEntryData& entry) override;
    // The path with every symbolic link resolved; false when that fails.
    bool Target(FileEntryData& entry, FileSystemEntry& target) override;
    // Takes or releases an flock on the entry's own stream, never waiting.
    bool Lock(FileEntryData& entry, FileLockMode mode) override;
    // Copies a file's bytes and mode (its own loop: the destination is created
    // with the mode); a symbolic link is copied as a link. A failed copy
    // deletes the destination.
    bool Copy(FileEntryData& source, FileEntryData& destination) override;
    bool Touch(FileEntryData& entry) override;

    std::string GetApplicationPath() override;
    std::string GetApplicationFolder() override;
    std::string GetApplicationContentsPath() override;
    std::string GetApplicationManagedPath() override;
    std::string GetUserAppDataFolder() override;
    std::string GetUserAppCacheFolder() override;
    std::string LastErrorMessage() override;
};
