#include "Runtime/Misc/WWWCached.h"

#include <cstdio>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/AssetBundleManager.h"
#include "Runtime/Misc/AssetBundleUtility.h"
#include "Runtime/Misc/OrvikWebStream.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/CRC.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
const TransferInstructionFlags kCachedBundleFileFlags = TransferInstructionFlags(256);
const char* const kDataOnlyAsBundle = "WWWCached data can only be accessed using the assetBundle property!";
const double kBlockSleepSeconds = 0.05;

// Through the engine's sleep: an attached thread sleeps in the managed
// runtime's safe state, so a collection on another thread need not wait for it.
void SleepWhileBlocking()
{
    Thread::Sleep(kBlockSleepSeconds);
}

// The object of the ID when it is an asset bundle (read when not present).
AssetBundle* FindBundleObject(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr)
        object = ReadObjectFromPersistentManager(instanceID);
    if (object == nullptr || !object->IsDerivedFrom(CLASS_AssetBundle))
        return nullptr;
    return static_cast<AssetBundle*>(object);
}
} // namespace

uint32_t ComputeCachedFilesCRC(const std::string& folder, const std::vector<std::string>& names)
{
    std::vector<uint8_t> piece(64 * 1024);
    uint32_t crc = CRCBegin();
    for (const std::string& name : names)
    {
        FILE* file = std::fopen(AppendPathName(folder, name).c_str(), "rb");
        if (file == nullptr)
            continue;
        size_t got;
        while ((got = std::fread(piece.data(), 1, piece.size(), file)) > 0)
            crc = CRCFeed(crc, piece.data(), got);
        std::fclose(file);
    }
    return CRCDone(crc);
}

// ---------------------------------------------------------------------------
// CachedOrvikWebStream

CachedOrvikWebStream::CachedOrvikWebStream(const Hash128& version, const std::vector<std::string>& fileNames, const std::string& folder)
    : m_CacheVersion(version), m_FileNames(fileNames), m_Folder(folder)
{
    m_LockFile.Lock(folder);
}

CachedOrvikWebStream::~CachedOrvikWebStream()
{
    m_LockFile.Release();
}

// ---------------------------------------------------------------------------
// AsyncCachedOrvikWebStream

AsyncCachedOrvikWebStream* CachingManager::LoadCached(const std::string& url, const Hash128& version, uint32_t crc)
{
    AsyncCachedOrvikWebStream* operation = new AsyncCachedOrvikWebStream(url, version, crc);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

AsyncCachedOrvikWebStream::AsyncCachedOrvikWebStream(const std::string& url, const Hash128& version, uint32_t crc)
    : m_Url(url), m_CacheVersion(version), m_RequestedCRC(crc)
{
}

AsyncCachedOrvikWebStream::~AsyncCachedOrvikWebStream() = default;

void AsyncCachedOrvikWebStream::Perform()
{
    LoadCachedOrvikWebStream();
    SetProgress(1.0f);
}

void AsyncCachedOrvikWebStream::LoadCachedOrvikWebStream()
{
    CachingManager& caching = GetCachingManager();
    Cache& cache = caching.GetCurrentCache();
    const std::string folder = caching.IsAvailable() ? cache.GetFolder(Cache::URLToPath(m_Url, m_CacheVersion), false) : std::string();
    if (folder.empty())
    {
        m_Error = "Cannot find cache folder for " + m_Url;
        return;
    }
    std::vector<std::string> names;
    if (!CachingManager::ReadInfoFile(folder, nullptr, &names) || names.empty())
    {
        m_Error = "Could not read __info file.";
        return;
    }
    const int64_t now = CachingManager::GenerateTimeStamp();
    CachingManager::WriteInfoFile(folder, names, now);
    cache.UpdateTimestamp(folder, now);

    if (m_RequestedCRC != 0)
    {
        const uint32_t calculated = ComputeCachedFilesCRC(folder, names);
        if (calculated != m_RequestedCRC)
        {
            // The files of an entry a bundle still reads from (here or in
            // another process) stay; only the restore fails.
            if (!cache.IsLoaded(folder) && !IsCacheFolderInUse(folder))
                DeleteFileOrDirectory(folder);
            m_Error = Format("CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load cached AssetBundle",
                             m_RequestedCRC, calculated);
            return;
        }
    }

    const std::string prefix = GetAbsoluteAssetBundlePrefix(names[0]);
    PersistentManager& manager = GetPersistentManager();
    std::vector<std::string> loaded;
    manager.Lock();
    for (const std::string& name : names)
    {
        const std::string path = prefix + name;
        if (!IsSerializedFileAssetFilePath(path))
            continue;
        if (manager.IsStreamLoaded(path))
        {
            manager.Unlock();
            UnloadAssetBundleFileStreams(loaded);
            m_Error = "Cannot load cached AssetBundle. A file of the same name is already loaded from another AssetBundle.";
            m_FileAlreadyLoaded = true;
            return;
        }
        if (!manager.LoadFileStream(path, AppendPathName(folder, name), kCachedBundleFileFlags))
        {
            manager.Unlock();
            m_Error = "Cannot load cached AssetBundle.";
            UnloadAssetBundleFileStreams(loaded);
            return;
        }
        loaded.push_back(path);
        if (!TestAssetBundleCompatibility(path, m_Url, m_Error))
        {
            manager.Unlock();
            UnloadAssetBundleFileStreams(loaded);
            return;
        }
    }
    manager.Unlock();

    const std::string mainPath = prefix + names[0];
    const int fileID = manager.GetClassIDFromPathAndFileID(mainPath, 1) == CLASS_PreloadData ? 2 : 1;
    if (manager.GetClassIDFromPathAndFileID(mainPath, fileID) != CLASS_AssetBundle)
    {
        m_Error = "Cannot load cached AssetBundle. Cached file does not contain AssetBundle data.";
        UnloadAssetBundleFileStreams(loaded);
        return;
    }
    const int instanceID = manager.GetInstanceIDFromPathAndFileID(mainPath, fileID);
    LockObjectCreation();
    Object* object = Object::IDToPointer(instanceID);
    UnlockObjectCreation();
    if (object == nullptr || !object->IsDerivedFrom(CLASS_AssetBundle))
        object = manager.ReadObjectThreaded(instanceID);
    if (object == nullptr || !object->IsDerivedFrom(CLASS_AssetBundle))
    {
        m_Error = "Cannot load cached AssetBundle. Unable to read AssetBundle object.";
        UnloadAssetBundleFileStreams(loaded);
        return;
    }
    AssetBundle* bundle = static_cast<AssetBundle*>(object);
    m_AssetBundleInstanceID = instanceID;
    bundle->m_CachedWebStream = ORVIK_NEW(CachedOrvikWebStream, kMemFile)(m_CacheVersion, names, folder);
    cache.DidLoadAssetBundle(folder);
    GetAssetBundleManager().RegisterAssetBundle(bundle);
}

void AsyncCachedOrvikWebStream::IntegrateMainThread()
{
    if (m_AssetBundleInstanceID == 0)
        return;
    if (FindBundleObject(m_AssetBundleInstanceID) == nullptr)
        m_Error = "Cannot load cached AssetBundle. Unable to integrate AssetBundle object.";
}

// ---------------------------------------------------------------------------
// WWWCached

WWWCached::WWWCached(const char* url, const Hash128& version, uint32_t crc) : WWW(false, version, crc), m_Url(url != nullptr ? url : "")
{
    CachingManager& caching = GetCachingManager();
    // Without a cache root or folder nothing is looked up or written.
    if (caching.GetEnabled() && caching.IsAvailable())
    {
        m_CacheLoad = caching.LoadCached(m_Url, version, crc);
        return;
    }
    StartDownload(false);
}

WWWCached::~WWWCached()
{
    ReleaseCacheLoad();
    ReleaseDownload();
}

void WWWCached::ReleaseDownload()
{
    if (m_Download != nullptr)
        m_Download->Release();
    m_Download = nullptr;
}

void WWWCached::ReleaseCacheLoad()
{
    if (m_CacheLoad != nullptr)
        m_CacheLoad->Release();
    m_CacheLoad = nullptr;
}

void WWWCached::StartDownload(bool intoCache)
{
    ReleaseDownload();
    printf_console("starting www download: %s\n", m_Url.c_str());
    m_Download = WWW::Create(m_Url.c_str(), nullptr, -1, WWWHeaders(), intoCache, m_CacheVersion, m_RequestedCRC);
    m_Download->SetThreadPriority(m_ThreadPriority.load());
}

AssetBundle* WWWCached::FindRestoredBundle() const
{
    if (m_CacheLoad == nullptr)
        return nullptr;
    return FindBundleObject(m_CacheLoad->GetAssetBundleInstanceID());
}

bool WWWCached::IsDoneImpl()
{
    if (m_Done)
        return true;
    if (m_Download != nullptr)
    {
        if (!m_Download->IsDone())
            return false;
        const bool cached = m_Download->IsCached();
        const std::string error = m_Download->GetError();
        if (!cached)
        {
            if (error.empty())
                return true;
            SetError(error);
            m_Done = true;
            ReleaseDownload();
            return false;
        }
        if (!error.empty())
        {
            OrvikWebStream* stream = m_Download->GetOrvikWebStream();
            if (stream != nullptr && stream->IsFailed())
            {
                // Writing the cache failed: fetch the bundle again without it.
                StartDownload(false);
                return false;
            }
            SetError(error);
            m_Done = true;
            ReleaseDownload();
            return false;
        }
        m_DownloadedToCache = true;
        printf_console("loading from cache: %s\n", m_Url.c_str());
        ReleaseCacheLoad();
        m_CacheLoad = GetCachingManager().LoadCached(m_Url, m_CacheVersion, m_RequestedCRC);
        ReleaseDownload();
        return false;
    }
    if (m_CacheLoad != nullptr)
    {
        if (!m_CacheLoad->IsDone())
            return false;
        if (m_CacheLoad->GetAssetBundleInstanceID() != 0)
        {
            AssetBundle* bundle = FindRestoredBundle();
            if (bundle == nullptr)
                return true;
            std::string error;
            if (TestAssetBundleCompatibility(*bundle, m_Url, error))
                return true;
            SetError(error);
            m_Done = true;
            return false;
        }
        if (m_CacheLoad->IsFileAlreadyLoaded())
        {
            SetError(m_CacheLoad->GetError());
            m_Done = true;
        }
        else if (m_DownloadedToCache)
            StartDownload(false);
        else
        {
            CachingManager& caching = GetCachingManager();
            StartDownload(caching.IsAvailable() && caching.GetIsReady());
        }
        ReleaseCacheLoad();
        return false;
    }
    return false;
}

AssetBundle* WWWCached::GetAssetBundle()
{
    BlockUntilDone();
    if (m_Download != nullptr && !m_Download->IsCached())
        return ExtractAssetBundle(*m_Download);
    // A restore still running (the wait ended for a quit) has nothing yet.
    if (m_CacheLoad == nullptr || !m_CacheLoad->IsDone())
        return nullptr;
    m_AssetBundleTaken = true;
    return FindRestoredBundle();
}

void WWWCached::BlockUntilDone()
{
    // The player is quitting: the download stops there (a download the quit
    // cut short is not followed by another one), and a restore still running
    // is left to the loading thread's shutdown.
    const auto stopForQuit = [this]
    {
        if (!IsQuitRequestPending())
            return false;
        if (m_Download != nullptr)
            m_Download->Cancel();
        m_Done = true;
        return true;
    };
    while (!IsDone() && !stopForQuit())
    {
        if (m_Download != nullptr)
        {
            m_Download->BlockUntilDone();
            if (stopForQuit())
                return;
            continue;
        }
        if (m_CacheLoad != nullptr && !m_CacheLoad->IsDone())
            GetPreloadManager().UpdatePreloading();
        if (!IsDone())
            SleepWhileBlocking();
    }
}

void WWWCached::Cancel()
{
    if (m_Download != nullptr)
        m_Download->Cancel();
    if (m_CacheLoad != nullptr && !m_AssetBundleTaken)
    {
        while (!m_CacheLoad->IsDone() && !IsQuitRequestPending())
        {
            GetPreloadManager().UpdatePreloading();
            if (!m_CacheLoad->IsDone())
                SleepWhileBlocking();
        }
        // A quit leaves a restore still running to the loading thread's shutdown.
        AssetBundle* bundle = m_CacheLoad->IsDone() ? FindRestoredBundle() : nullptr;
        if (bundle != nullptr)
            UnloadAssetBundle(*bundle, true);
    }
    m_Done = true;
}

bool WWWCached::HasDownloadedOrMayBlock()
{
    const std::string error = GetError();
    if (!error.empty())
    {
        ErrorStringMsg("You are trying to load data from a www stream which had the following error when downloading.\n%s", error.c_str());
        return false;
    }
    if (m_Download != nullptr)
        return m_Download->HasDownloadedOrMayBlock();
    return true;
}

std::string WWWCached::GetError()
{
    std::string error = GetSetError();
    if (!error.empty())
        return error;
    if (m_Download != nullptr)
        return m_Download->GetError();
    return std::string();
}

float WWWCached::GetProgress() const
{
    if (m_DownloadedToCache && m_Download == nullptr)
        return 1.0f;
    if (m_CacheLoad != nullptr && m_CacheLoad->IsDone() && m_CacheLoad->GetAssetBundleInstanceID() != 0)
        return 1.0f;
    if (m_Download != nullptr)
        return m_Download->GetProgress();
    return 0.0f;
}

double WWWCached::GetETA() const
{
    if (m_DownloadedToCache && m_Download == nullptr)
        return 0.0;
    if (m_CacheLoad != nullptr && m_CacheLoad->IsDone() && m_CacheLoad->GetAssetBundleInstanceID() != 0)
        return 0.0;
    if (m_Download != nullptr)
        return m_Download->GetETA();
    return 0.0;
}

void WWWCached::SetThreadPriority(ThreadPriority priority)
{
    if (m_Download != nullptr)
        m_Download->SetThreadPriority(priority);
}

const uint8_t* WWWCached::GetData()
{
    ErrorString(kDataOnlyAsBundle);
    return nullptr;
}

const uint8_t* WWWCached::GetPartialData() const
{
    ErrorString(kDataOnlyAsBundle);
    return nullptr;
}

size_t WWWCached::GetSize()
{
    ErrorString(kDataOnlyAsBundle);
    return 0;
}

size_t WWWCached::GetPartialSize() const
{
    ErrorString(kDataOnlyAsBundle);
    return 0;
}
