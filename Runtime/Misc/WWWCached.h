// Cached downloads: an asset bundle asked for by URL and version is restored
// from the bundle disk cache when it is there, downloaded into the cache and
// restored from it when it is not, and downloaded into memory when caching
// fails. Restoring runs on the loading thread (AsyncCachedOrvikWebStream); a
// bundle restored that way holds a CachedOrvikWebStream, which keeps the
// entry's "__lock" file locked until the bundle goes away.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/WWW.h"
#include "Runtime/Utilities/Hash128.h"

class AssetBundle;

// The cache entry a restored bundle reads its files from.
class CachedOrvikWebStream
{
public:
    // Takes the entry's lock (never waiting).
    CachedOrvikWebStream(const Hash128& version, const std::vector<std::string>& fileNames, const std::string& folder);
    // Releases the lock and deletes the lock file.
    ~CachedOrvikWebStream();
    CachedOrvikWebStream(const CachedOrvikWebStream&) = delete;
    CachedOrvikWebStream& operator=(const CachedOrvikWebStream&) = delete;

    Hash128 m_CacheVersion;
    std::vector<std::string> m_FileNames;
    std::string m_Folder;
    CacheFolderLock m_LockFile;
};

// Restores a bundle from its cache entry on the loading thread.
class AsyncCachedOrvikWebStream : public PreloadManagerOperation
{
public:
    AsyncCachedOrvikWebStream(const std::string& url, const Hash128& version, uint32_t crc);
    ~AsyncCachedOrvikWebStream() override;

    void Perform() override;
    void IntegrateMainThread() override;
    bool HasIntegrateMainThread() const { return true; }

    // Read these once the operation is done.
    int GetAssetBundleInstanceID() const { return m_AssetBundleInstanceID; }
    const std::string& GetError() const { return m_Error; }
    bool IsFileAlreadyLoaded() const { return m_FileAlreadyLoaded; }

private:
    void LoadCachedOrvikWebStream();

    int m_AssetBundleInstanceID = 0;
    std::string m_Url;
    std::string m_Error;
    Hash128 m_CacheVersion;
    uint32_t m_RequestedCRC;
    bool m_FileAlreadyLoaded = false;
};

// The CRC-32 of the files, read from the folder in order (a file that cannot
// be opened adds nothing).
uint32_t ComputeCachedFilesCRC(const std::string& folder, const std::vector<std::string>& names);

class WWWCached : public WWW
{
public:
    // Starts restoring (caching enabled) or downloading. One reference.
    WWWCached(const char* url, const Hash128& version, uint32_t crc);
    ~WWWCached() override;

    const uint8_t* GetData() override;
    const uint8_t* GetPartialData() const override;
    size_t GetSize() override;
    size_t GetPartialSize() const override;
    double GetETA() const override;
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override;
    float GetProgress() const override;
    float GetUploadProgress() const override { return 0.0f; }
    std::string GetError() override;
    const char* GetUrl() const override { return m_Url.c_str(); }
    std::string GetResponseHeaders() override { return m_ResponseHeaders; }
    bool HasDownloadedOrMayBlock() override;
    void BlockUntilDone() override;
    int GetType() const override { return kWWWTypeCached; }
    void SetThreadPriority(ThreadPriority priority) override;
    bool IsDownloadingDone() const override { return const_cast<WWWCached*>(this)->IsDoneImpl(); }

    // Null when there is none (the error says why).
    AssetBundle* GetAssetBundle();

private:
    // Main thread: advances the state machine; true once done.
    bool IsDoneImpl();
    void StartDownload(bool intoCache);
    void ReleaseDownload();
    void ReleaseCacheLoad();
    AssetBundle* FindRestoredBundle() const;

    std::string m_Url;
    bool m_DownloadedToCache = false;
    bool m_Done = false;
    WWW* m_Download = nullptr;
    AsyncCachedOrvikWebStream* m_CacheLoad = nullptr;
    bool m_AssetBundleTaken = false;
};
