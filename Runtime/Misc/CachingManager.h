// The asset-bundle disk cache: a cache folder per application under
// "$HOME/Library/Caches", an entry folder per cached bundle (named by the
// SHA-1 of the URL's file name and the version), "__info" files describing
// caches and entries, "__lock" files held with flock while a folder is in use,
// expiry, a quota with least-recently-used eviction, and the shared "Temp"
// folder where new entries are written before they move into place.
//
// With HOME unset or empty, or with no cache folder name, caching is
// disabled: nothing is scanned, evicted or deleted.
#pragma once

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Hash128.h"

class AsyncCachedOrvikWebStream;

// "$HOME/Library/Caches"; empty when HOME is unset or empty.
std::string GetPlatformCachePath();
// The root joined with the relative path (created with its parents when
// create is set); empty when there is no root or the folder cannot be made.
std::string GetCachingManagerPath(const std::string& relativePath, bool create);
// legacy: "Orvik/<company>_<product>" from the player settings; otherwise the
// application's bundle identifier.
std::string GetDefaultApplicationIdentifierForCache(bool legacy);
// The bytes of the files below the folder; 0 when it is not a folder.
uint64_t GetFolderSizeRecursive(const std::string& path);
// Whether the name may name a file inside an entry folder: a web stream's
// entry name (IsSafeEntryName: no control character, not "__lock" or
// "__info", ...) without any '/'.
bool IsValidCacheEntryName(const std::string& name);
// Whether any file below the folder (or the file) is locked by another holder.
bool IsCacheFolderInUse(const std::string& path);

// The two "__info" forms from their text. An entry's names that could reach
// outside its folder are refused (logged with the folder) and fail the read.
bool ParseCacheEntryInfo(const std::string& text, int64_t* lastUse, std::vector<std::string>* names, const std::string& folder);
// A cache's: the expiry (line 1) is set whenever there is a line; false when
// the rest is malformed.
bool ParseCacheInfo(const std::string& text, int64_t& expires);

// An exclusive flock on "<folder>/__lock", created when missing, held until
// Release (which closes and deletes the file).
class CacheFolderLock
{
public:
    CacheFolderLock() = default;
    ~CacheFolderLock() { Release(); }
    CacheFolderLock(const CacheFolderLock&) = delete;
    CacheFolderLock& operator=(const CacheFolderLock&) = delete;

    // Never waits: false when another holder has it.
    bool Lock(const std::string& folder);
    void Release();
    bool IsLocked() const { return m_Fd >= 0; }

private:
    int m_Fd = -1;
    std::string m_Path;
};

class Cache
{
public:
    enum
    {
        kMaxExpirationDelay = 12960000
    };
    struct CachedFile
    {
        std::string path;
        int64_t size;
        int64_t timestamp;
    };

    Cache() = default;
    ~Cache();
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    static std::string URLToPath(const std::string& url, const Hash128& version);
    // The cache folder joined with the name; empty when caching is disabled.
    std::string GetFolder(const std::string& name, bool create) const;
    bool ReadCacheIndex(const std::string& path, bool threaded);
    void AddToCache(const std::string& entryFolder, int64_t size);
    void UpdateTimestamp(const std::string& entryFolder, int64_t time);
    // Evicts least recently used entries (not in use, not loaded here) until
    // the quota leaves the bytes free. A quota below the bytes used counts as
    // no room.
    bool FreeSpace(uint64_t bytes);
    bool CleanCache();
    void SetExpirationDelay(int seconds);
    void WriteCacheInfoFile(bool renewExpiry);
    bool ReadCacheInfoFile();

    void DidLoadAssetBundle(const std::string& entryFolder);
    void DidUnloadAssetBundle(const std::string& entryFolder);
    bool IsLoaded(const std::string& entryFolder);

    const std::string& GetPath() const { return m_Path; }
    int64_t GetExpires() const { return m_Expires.load(); }
    uint64_t GetBytesUsed();
    int64_t GetMaximumDiskSpace() const { return m_MaximumDiskSpace.load(); }
    void SetMaximumDiskSpace(int64_t bytes) { m_MaximumDiskSpace.store(bytes); }
    int GetExpirationDelay() const { return m_ExpirationDelay; }
    bool IsReady() const { return m_IndexReady.load(std::memory_order_acquire); }
    // Waits for the index thread.
    void WaitForIndex();
    // A copy of the index, least recently used first.
    std::vector<CachedFile> GetEntries();

private:
    static void* ReadCacheIndexThreaded(void* cache);
    void ReadIndexEntries();
    bool FreeSpaceLocked(uint64_t bytes);

    std::string m_Path;
    std::atomic<int64_t> m_Expires{2147483647};
    uint64_t m_BytesUsed = 0;
    std::atomic<int64_t> m_MaximumDiskSpace{INT64_MAX};
    int m_ExpirationDelay = kMaxExpirationDelay;
    Thread m_IndexThread;
    Mutex m_Mutex;
    std::atomic<bool> m_IndexReady{false};
    // Ordered by last use; equal times keep their insertion order.
    std::vector<CachedFile> m_Entries;
    std::set<std::string> m_LoadedFolders;
};

class CachingManager
{
public:
    CachingManager();
    ~CachingManager();

    void Reset();
    void Dispose();
    void SetCurrentCache(const std::string& path, int64_t maximumSpace);
    Cache& GetCurrentCache() { return *m_CurrentCache; }
    void SetEnabled(bool enabled) { m_Enabled.store(enabled); }
    bool GetEnabled() const { return m_Enabled.load(); }
    // False when there is no cache root or no cache folder name.
    bool IsAvailable() const;

    int64_t GetCachingDiskSpaceUsed() { return int64_t(m_CurrentCache->GetBytesUsed()); }
    int64_t GetCachingDiskSpaceFree() { return m_CurrentCache->GetMaximumDiskSpace() - GetCachingDiskSpaceUsed(); }
    int64_t GetMaximumDiskSpaceAvailable() { return m_CurrentCache->GetMaximumDiskSpace(); }
    void SetMaximumDiskSpaceAvailable(int64_t bytes) { m_CurrentCache->SetMaximumDiskSpace(bytes); }
    int GetExpirationDelay() { return m_CurrentCache->GetExpirationDelay(); }
    bool GetIsReady() { return m_CurrentCache->IsReady(); }

    bool IsCached(const std::string& url, const Hash128& version);
    bool MarkAsUsed(const std::string& url, const Hash128& version);
    // A restore of the entry, queued on the loading thread; the caller holds
    // one reference.
    AsyncCachedOrvikWebStream* LoadCached(const std::string& url, const Hash128& version, uint32_t crc);
    // Deletes a cache folder by name (strictly inside the cache root).
    bool CleanCache(const std::string& path);

    // The entry information file of a folder. Names that could reach outside
    // the folder are refused (logged) and fail the read.
    static bool ReadInfoFile(const std::string& folder, int64_t* lastUse, std::vector<std::string>* names);
    // The bytes written, 0 on failure (or for names that could reach outside
    // the folder).
    static int WriteInfoFile(const std::string& folder, const std::vector<std::string>& names, int64_t time);
    static int WriteInfoFile(const std::string& folder, const std::vector<std::string>& names);

    // A new folder "Temp/<32 hex digits>" under the cache root; empty on failure.
    std::string GetTempFolder();
    // Deletes the temporary folders no other holder has locked.
    void ClearTempFolder();
    bool MoveTempFolder(const std::string& from, const std::string& to);
    static int64_t GenerateTimeStamp();

    void DidLoadAssetBundle(const std::string& folder) { m_CurrentCache->DidLoadAssetBundle(folder); }
    void DidUnloadAssetBundle(const std::string& folder) { m_CurrentCache->DidUnloadAssetBundle(folder); }

private:
    Cache* m_CurrentCache = nullptr;
    std::atomic<bool> m_Enabled{false};
};

// The singleton, made (with Reset) on first use.
CachingManager& GetCachingManager();
// Destroys the singleton (tests, shutdown); the next use makes a new one.
void DestroyCachingManager();

class GlobalCachingManager
{
public:
    ~GlobalCachingManager() { Dispose(); }
    std::vector<Cache*>& GetCacheIndices();
    // Opens every cache folder under the root (not "Temp"); deletes those
    // whose expiry lies in the past.
    static void ReadCacheIndices(std::vector<Cache*>& list, bool threaded);
    void RebuildAllCaches() { Dispose(); }
    void Dispose();
    void ClearAllExpiredCaches();

private:
    std::vector<Cache*>* m_Caches = nullptr;
};

GlobalCachingManager& GetGlobalCachingManager();

// Publishes the caching manager's ICachingManager: the procedural materials'
// texture cache then reaches the current cache's folders, space and
// information files (called once at start-up).
void PublishCachingManagerInterface();
