// The handler of the local disk. It claims every path and answers the
// questions only the disk can: where the application and the user's folders
// are. It keeps the process-wide current directory (used to make relative
// paths absolute) and application path.
#pragma once

#include <string>

#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

class LocalFileSystemHandler : public FileSystemHandler
{
public:
    static void SetApplicationPath(const std::string& path);
    static std::string ApplicationPath();
    static std::string CurrentDirectory();
    // Returns the previous current directory.
    static std::string SetCurrentDirectory(const std::string& directory);

    bool CanHandle(const char*) override { return true; }
    std::string ToAbsolute(const char* path) override;
    bool IsAbsoluteFilePath(const char* path) override { return path != nullptr && path[0] == '/'; }
    void InitializeFileEntry(FileEntryData& entry) override;
    void DestroyFileEntry(FileEntryData&) override {}
    const char* Name() const override { return "Local"; }
    bool MakeLocal(FileEntryData& entry, bool flag) override { return !flag && Exists(entry); }

    virtual std::string GetApplicationPath() = 0;
    virtual std::string GetApplicationFolder() = 0;
    virtual std::string GetApplicationManagedPath() { return std::string(); }
    virtual std::string GetApplicationContentsPath() { return std::string(); }
    virtual std::string GetUserAppCacheFolder() { return std::string(); }
    virtual std::string GetUserAppDataFolder() { return std::string(); }
    virtual std::string GetUserConfigFolder() { return std::string(); }
    virtual std::string LastErrorMessage() { return std::string(); }
    virtual int LastError() { return 0; }
};
