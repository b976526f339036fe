// The handler of every path under "archive:/": it never opens a file itself
// but rebinds the entry to whoever serves it: the target of a redirect (a
// memory file or a cache file), else the archive handler holding the mounted
// bundle archives, else the local disk. It is in the file system's list only
// while it holds a redirect or an archive.
#pragma once

#include <cstdint>
#include <string>

#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

class ArchiveFileSystem;
class ArchiveFileSystemStorage;

struct djb2_hash_t
{
    size_t operator()(const std::string& text) const
    {
        size_t hash = 5381;
        for (unsigned char c : text)
            hash = hash * 33 + c;
        return hash;
    }
};

class AssetBundleFileSystem : public FileSystemHandler
{
public:
    explicit AssetBundleFileSystem(const char* root);
    ~AssetBundleFileSystem() override;
    AssetBundleFileSystem(const AssetBundleFileSystem&) = delete;
    AssetBundleFileSystem& operator=(const AssetBundleFileSystem&) = delete;

    // Redirects the key of the path to the target (a later target replaces
    // an earlier one).
    void AddPath(const char* path, const char* targetPath);
    void RemovePath(const char* path);
    // The storage stays the caller's.
    bool AddArchive(ArchiveFileSystemStorage* storage);
    // The archive handler opens and owns the storage.
    bool AddArchive(const char* archivePath);
    void RemoveArchive(ArchiveFileSystemStorage* storage);
    void RemoveArchive(const char* archivePath);
    void MountToGlobalFileSystem();
    // Unmounts once no redirect and no archive is left.
    void TryUnmountFromGlobalFileSystem();
    // Where the key of the path begins: past the root and the slashes after it.
    const char* GetRelativeFileSystemPath(const char* path) const;

    bool IsMounted() const;
    bool HasArchiveHandler() const;

    bool Open(FileEntryData&, FilePermission, FileAutoBehavior) override { return false; }
    bool Read(FileEntryData&, uint64_t, uint64_t, void*, uint64_t&) override { return false; }
    bool Read(FileEntryData&, uint64_t, void*, uint64_t&) override { return false; }
    bool Write(FileEntryData&, uint64_t, uint64_t, const void*, uint64_t&) override { return false; }
    bool Write(FileEntryData&, uint64_t, const void*, uint64_t&) override { return false; }
    bool Close(FileEntryData&) override { return false; }
    bool Seek(FileEntryData&, uint64_t, FileOrigin) override { return false; }
    uint64_t Position(FileEntryData&) override { return 0; }
    bool SetLength(FileEntryData&, uint64_t) override { return false; }
    uint64_t Size(FileEntryData&) override { return 0; }

    bool CanHandle(const char* path) override;
    std::string ToAbsolute(const char* path) override;
    bool IsAbsoluteFilePath(const char* path) override;
    void InitializeFileEntry(FileEntryData& entry) override;
    void DestroyFileEntry(FileEntryData&) override {}
    const char* Name() const override { return "ArchiveRedirect"; }
    bool IsDir(FileEntryData&) override { return false; }
    bool CreateAsDir(FileEntryData&) override { return false; }
    bool Delete(FileEntryData&, bool) override { return false; }
    bool Enumerate(const char*, FileEntryInfoList&, bool, void**, int) override { return false; }
    bool Exists(FileEntryData&) override { return false; }

private:
    typedef google::dense_hash_map<std::string, std::string, djb2_hash_t, std::equal_to<std::string>,
                                   stl_allocator<std::pair<const std::string, std::string>, kMemFileId>>
        RedirectMap;

    void MountLocked();
    void TryUnmountLocked();
    void EnsureArchiveHandlerLocked();

    // Path binding reads the table on any thread while bundle loading and
    // unloading change it on the main and loading threads.
    mutable Mutex m_Mutex;
    RedirectMap m_Redirects;
    ArchiveFileSystem* m_ArchiveFileSystem;
    std::string m_Root;
    bool m_Mounted;
};

// The one handler for "archive:/", created on first use.
AssetBundleFileSystem* GetAssetBundleFileSystem();
// Destroys it (runtime shutdown).
void ArchiveRedirectFileSystemStaticDestroy();
