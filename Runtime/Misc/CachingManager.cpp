/*
 * Keeps downloaded bundles on disk below the user's cache root, one folder per cache and one
 * subfolder per entry. An entry's "__info" file holds its last use and file names, and a locked
 * file inside marks it as in use. CachingManager owns the current Cache, whose thread lists the
 * entries oldest first so that FreeSpace can evict from the front. GlobalCachingManager walks the
 * caches under the root and removes expired ones. Each Cache guards its list, byte count and
 * loaded folders with m_Mutex; a separate mutex guards the two singletons.
 */
#include "Runtime/Misc/CachingManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PlatformDependent/Linux/Foundation/MessageDigest.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Interfaces/ICachingManager.h"
#include "Runtime/Misc/ApplicationDataPaths.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Misc/WebStreamFileStream.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/OrvikGUID.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kInfoFileName = "__info";
const char* const kLockFileName = "__lock";
const char* const kTempFolderName = "Temp";

CachingManager* s_CachingManager = nullptr;
GlobalCachingManager* s_GlobalCachingManager = nullptr;
std::mutex s_CachingSingletonMutex;

// Non-empty pieces between line feeds.
std::vector<std::string> SplitInfoLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // The bound includes the end of the text, where one last empty piece is found and dropped. For
    // "-1\n5\n" the pieces are "-1" and "5"; the third round starts at 5, finds nothing and moves
    // start to 6, which ends the loop.
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A directory of this user's own, itself and not through a symbolic link:
// the cache works only in such folders, so that it never reaches out of its
// root or into another user's files.
bool IsDirectory(const std::string& path)
{
    struct stat st;
    return !path.empty() && lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
}

// Whether every component of `relative` below `root` that exists is such a
// directory (the rest may still be created).
bool IsOwnedPathBelow(const std::string& root, const std::string& relative)
{
    size_t start = 0;
    while (start < relative.size())
    {
        size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        // Tests each prefix in turn: "Library/Caches" checks "Library" first and then
        // "Library/Caches", so a link in the middle is found and not only one at the end.
        const std::string path = AppendPathName(root, relative.substr(0, end));
        struct stat st;
        // A missing component ends the walk with success, because nothing below it can exist.
        // Other errors, such as a folder that may not be searched, count as refusal.
        if (lstat(path.c_str(), &st) != 0)
            return errno == ENOENT;
        if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid())
            return false;
        start = end + 1;
    }
    return true;
}

// Whether a folder is an entry the cache made: a directory of its own whose
// information file reads back (format marker and time).
bool IsRecognisedEntry(const std::string& folder)
{
    // The marker of an entry is negative while a cache's own "__info" starts with its expiry time,
    // so a cache folder is not mistaken for an entry. File names are not asked for, so the marker
    // and time are enough.
    struct stat st;
    const std::string info = AppendPathName(folder, kInfoFileName);
    return IsDirectory(folder) && lstat(info.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           CachingManager::ReadInfoFile(folder, nullptr, nullptr);
}

// Exchanged when the warning is logged, so that it appears once per process even if several
// threads ask for the path.
std::atomic<bool> s_ReportedRoot{false};

// Whether another open file description holds a lock on the file.
bool IsFileLockedByOther(const std::string& path)
{
    // A file that cannot be opened counts as unlocked. Such a lock belongs to the open file
    // description, so one held by this same process through another descriptor is noticed too.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!locked)
        flock(fd, LOCK_UN);
    close(fd);
    return locked;
}

// A relative cache path strictly inside the root.
bool IsCachePathInsideRoot(const std::string& path)
{
    if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos || path.find('\0') != std::string::npos)
        return false;
    // Refuses empty, "." and ".." components, so "a//b", "a/" and "a/../b" all fail. The loop
    // includes the end of the path, which is how the empty piece after a trailing slash is caught.
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string component = path.substr(start, end - start);
        if (component.empty() || component == "." || component == "..")
            return false;
        start = end + 1;
    }
    return true;
}
} // namespace

// ---------------------------------------------------------------------------
// Path helpers

std::string GetPlatformCachePath()
{
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0')
        return std::string();
    // A root that is a link, or not a folder of this user's own, is refused
    // (caching is then off, as without HOME).
    if (!IsOwnedPathBelow(home, "Library/Caches"))
    {
        if (!s_ReportedRoot.exchange(true))
            WarningStringMsg("The bundle cache's folder %s/Library/Caches is a link or not a folder of this user's own; caching is off.",
                             home);
        return std::string();
    }
    return AppendPathName(home, "Library/Caches");
}

std::string GetCachingManagerPath(const std::string& relativePath, bool create)
{
    const std::string root = GetPlatformCachePath();
    if (root.empty())
        return std::string();
    if (relativePath.empty() && !create)
        return root;
    const std::string path = AppendPathName(root, relativePath);
    // With create set, the path is returned only if it ends up as a directory of this user; the
    // last test looks again after creation. Without create the path is only composed, and may not
    // exist.
    if (create && (!IsOwnedPathBelow(root, relativePath) || (!IsDirectory(path) && !CreateDirectoryRecursive(path)) || !IsDirectory(path)))
        return std::string();
    return path;
}

std::string GetDefaultApplicationIdentifierForCache(bool legacy)
{
    // Gives the folder name of the current cache. The legacy form is nested, so company "A" and
    // product "B" give "Orvik/A_B"; Reset prefers it when that folder already exists.
    if (!legacy)
        return GetMainBundleIdentifier();
    std::string company, product;
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
    {
        company = settings->companyName;
        product = settings->productName;
    }
    ConvertToLegalPathNameBroken(company);
    ConvertToLegalPathNameBroken(product);
    return AppendPathName("Orvik", company + "_" + product);
}

uint64_t GetFolderSizeRecursive(const std::string& path)
{
    DIR* folder = path.empty() ? nullptr : opendir(path.c_str());
    if (folder == nullptr)
        return 0;
    // One stat per member, relative to the open folder; links are not
    // followed, so a link to a parent cannot make the walk endless.
    const int fd = dirfd(folder);
    // Members that vanish during the walk are skipped, and a folder that cannot be opened adds 0.
    // Each level keeps its folder open while it descends.
    uint64_t size = 0;
    while (const dirent* member = readdir(folder))
    {
        if (std::strcmp(member->d_name, ".") == 0 || std::strcmp(member->d_name, "..") == 0)
            continue;
        struct stat st;
        if (fstatat(fd, member->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            size += GetFolderSizeRecursive(AppendPathName(path, member->d_name));
        else if (S_ISREG(st.st_mode))
            size += uint64_t(st.st_size);
    }
    // Also closes fd, which belongs to the folder handle and must not be closed separately.
    closedir(folder);
    return size;
}

bool IsValidCacheEntryName(const std::string& name)
{
    // The web streams' rule for a directory entry, in one folder.
    return IsSafeEntryName(name) && name.find('/') == std::string::npos;
}

bool IsCacheFolderInUse(const std::string& path)
{
    // A path that is not a directory of this user is tested as a file, so a link to a folder is
    // not walked. One locked file at any depth marks the whole tree as in use; a missing path or
    // an empty folder does not.
    if (!IsDirectory(path))
        return IsFileLockedByOther(path);
    std::set<std::string> members;
    GetFolderContentsAtPath(path, members);
    for (const std::string& member : members)
        if (IsCacheFolderInUse(member))
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// CacheFolderLock

bool CacheFolderLock::Lock(const std::string& folder)
{
    // Drops an earlier lock first, so one object holds at most one folder. The members are set
    // only after the lock succeeds; otherwise Release would delete a file that another holder has
    // locked.
    Release();
    const std::string path = AppendPathName(folder, kLockFileName);
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        close(fd);
        return false;
    }
    m_Fd = fd;
    m_Path = path;
    return true;
}

void CacheFolderLock::Release()
{
    if (m_Fd < 0)
        return;
    // Deleted while still locked, so no other holder locks the old file.
    unlink(m_Path.c_str());
    close(m_Fd);
    m_Fd = -1;
    m_Path.clear();
}

// ---------------------------------------------------------------------------
// Cache

Cache::~Cache()
{
    // Setting the flag tells the loop in ReadIndexEntries to stop, as does the quit signal. The
    // wait must come before the members are destroyed, because the thread uses them until it
    // returns.
    m_IndexReady.store(true, std::memory_order_release);
    m_IndexThread.SignalQuit();
    m_IndexThread.WaitForExit();
}

std::string Cache::URLToPath(const std::string& url, const Hash128& version)
{
    // An entry's folder name depends on the last part of the URL without its query, and on the
    // version: "a/b/x.bundle?v=2" becomes "x.bundle". The same file name and version from two
    // hosts therefore share an entry. A version that is not zero adds 32 hex digits, and the SHA-1
    // of the result is written as 40.
    size_t slash = url.rfind('/');
    std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
    size_t query = name.find('?');
    if (query != std::string::npos)
        name.resize(query);
    if (version.hashData.u64[0] != 0 || version.hashData.u64[1] != 0)
    {
        char hex[3];
        for (uint8_t byte : version.hashData.bytes)
        {
            std::snprintf(hex, sizeof(hex), "%02hhx", byte);
            name += hex;
        }
    }
    unsigned char digest[20];
    ComputeSHA1Hash(reinterpret_cast<const unsigned char*>(name.data()), name.size(), digest);
    std::string result;
    char hex[3];
    for (unsigned char byte : digest)
    {
        std::snprintf(hex, sizeof(hex), "%02x", byte);
        result += hex;
    }
    return result;
}

std::string Cache::GetFolder(const std::string& name, bool create) const
{
    // An empty m_Path means that caching is off. Without this test, GetFolder("") would name the
    // root shared by the caches.
    if (m_Path.empty())
        return std::string();
    return GetCachingManagerPath(AppendPathName(m_Path, name), create);
}

bool Cache::ReadCacheIndex(const std::string& path, bool threaded)
{
    m_Path = path;
    // A default that the cache's own file replaces if it can be read. A cache without such a file
    // therefore expires one delay from now, not at once.
    m_Expires = CachingManager::GenerateTimeStamp() + m_ExpirationDelay;
    ReadCacheInfoFile();
    // When not threaded, only the expiry is read: the entries stay unlisted and the index counts
    // as ready.
    if (!threaded || m_Path.empty() || GetPlatformCachePath().empty())
    {
        m_IndexReady.store(true, std::memory_order_release);
        return true;
    }
    // Must be false before the thread starts, since its loop takes true as a request to stop.
    m_IndexReady.store(false, std::memory_order_release);
    {
        Mutex::AutoLock lock(m_Mutex);
        m_BytesUsed = 0;
        m_Entries.clear();
    }
    m_IndexThread.SetName("ReadCacheIndex");
    m_IndexThread.Run(ReadCacheIndexThreaded, this);
    return true;
}

void* Cache::ReadCacheIndexThreaded(void* userData)
{
    static_cast<Cache*>(userData)->ReadIndexEntries();
    return nullptr;
}

void Cache::ReadIndexEntries()
{
    const std::string folder = GetFolder("", false);
    std::set<std::string> members;
    if (IsDirectory(folder))
        GetFolderContentsAtPath(folder, members);
    for (const std::string& member : members)
    {
        // Checked between members, so a stop request takes effect after the entry being measured,
        // not in the middle of it.
        if (m_IndexReady.load(std::memory_order_acquire) || m_IndexThread.IsQuitSignaled())
            break;
        // A folder the cache did not make is neither counted nor ever deleted.
        if (IsRecognisedEntry(member))
            AddToCache(member, int64_t(GetFolderSizeRecursive(member)));
    }
    // Taken only after the loop, because AddToCache locks the same mutex for each entry. The file
    // is written without renewing the expiry, so merely listing a cache does not prolong its life.
    Mutex::AutoLock lock(m_Mutex);
    WriteCacheInfoFile(false);
    m_IndexReady.store(true, std::memory_order_release);
}

void Cache::WaitForIndex()
{
    m_IndexThread.WaitForExit();
}

void Cache::AddToCache(const std::string& entryFolder, int64_t size)
{
    int64_t time = 0;
    CachingManager::ReadInfoFile(entryFolder, &time, nullptr);
    // An expired entry is deleted instead of listed: with a delay of 100 at time 1000, one last
    // used at 899 goes and one at 900 stays. Time 0, left when the file cannot be read, is not
    // treated as expired.
    if (time > 0 && time < CachingManager::GenerateTimeStamp() - m_ExpirationDelay)
    {
        DeleteFileOrDirectory(entryFolder);
        return;
    }
    Mutex::AutoLock lock(m_Mutex);
    m_BytesUsed += uint64_t(size);
    CachedFile entry{entryFolder, size, time};
    // Keeps the list sorted by last use, oldest first, with equal times in order of arrival.
    // FreeSpaceLocked evicts from the front and WriteCacheInfoFile takes the first time as the
    // oldest, so both depend on this order.
    auto at = std::upper_bound(m_Entries.begin(), m_Entries.end(), entry,
                               [](const CachedFile& a, const CachedFile& b) { return a.timestamp < b.timestamp; });
    m_Entries.insert(at, entry);
}

void Cache::UpdateTimestamp(const std::string& entryFolder, int64_t time)
{
    Mutex::AutoLock lock(m_Mutex);
    auto found = std::find_if(m_Entries.begin(), m_Entries.end(), [&](const CachedFile& entry) { return entry.path == entryFolder; });
    if (found == m_Entries.end())
        return;
    // Taken out and inserted again, since changing the time in place would break the sort order.
    // The size is unchanged, so the byte count is left alone.
    CachedFile entry = *found;
    entry.timestamp = time;
    m_Entries.erase(found);
    auto at = std::upper_bound(m_Entries.begin(), m_Entries.end(), entry,
                               [](const CachedFile& a, const CachedFile& b) { return a.timestamp < b.timestamp; });
    m_Entries.insert(at, entry);
}

bool Cache::FreeSpace(uint64_t bytes)
{
    Mutex::AutoLock lock(m_Mutex);
    return FreeSpaceLocked(bytes);
}

// The caller must hold m_Mutex. Evicts the oldest entries until the request fits: with a limit of
// 100, 70 used and 50 wanted, removing an entry of 25 leaves 45 used and 55 free, and the loop
// stops. Entries already removed stay removed even if the request fails in the end.
bool Cache::FreeSpaceLocked(uint64_t bytes)
{
    auto hasRoom = [&]
    {
        // Computed as signed, because a lowered limit can lie below the bytes in use. The negative
        // case is ruled out before the conversion to unsigned, where it would look like a huge
        // amount of room.
        const int64_t free = m_MaximumDiskSpace.load() - int64_t(m_BytesUsed);
        return free >= 0 && uint64_t(free) >= bytes;
    };
    if (hasRoom())
        return true;
    if (GetPlatformCachePath().empty() || m_Path.empty())
        return false;
    for (auto entry = m_Entries.begin(); entry != m_Entries.end() && !hasRoom();)
    {
        // Checked again: the folder may have changed since it was indexed.
        if (!IsOwnedPathBelow(GetPlatformCachePath(), m_Path) || !IsRecognisedEntry(entry->path) || IsCacheFolderInUse(entry->path) ||
            m_LoadedFolders.count(entry->path) != 0 || !DeleteFileOrDirectory(entry->path))
        {
            ++entry;
            continue;
        }
        // The minimum keeps the unsigned count from wrapping below zero.
        m_BytesUsed -= std::min<uint64_t>(m_BytesUsed, uint64_t(entry->size));
        entry = m_Entries.erase(entry);
    }
    return hasRoom();
}

bool Cache::CleanCache()
{
    // A running index thread is stopped first, or it would go on listing folders that are being
    // deleted. The wait has to come before m_Mutex is taken, as the thread needs that mutex to
    // finish.
    if (!IsReady())
    {
        m_IndexThread.SignalQuit();
        m_IndexThread.WaitForExit();
    }
    Mutex::AutoLock lock(m_Mutex);
    bool cleaned = GetCachingManager().CleanCache(m_Path);
    // If the folder was refused or could not be deleted, the list and the byte count stay as they
    // were.
    if (cleaned)
    {
        m_BytesUsed = 0;
        m_Entries.clear();
    }
    return cleaned;
}

void Cache::SetExpirationDelay(int seconds)
{
    m_ExpirationDelay = seconds;
    // Larger delays are reported and cut to the maximum; either way the file then gets a new
    // expiry, counted from now with the delay in force.
    if (seconds > kMaxExpirationDelay)
    {
        ErrorStringMsg("Cache expiration may not be higher then %d", int(kMaxExpirationDelay));
        m_ExpirationDelay = kMaxExpirationDelay;
    }
    WriteCacheInfoFile(true);
}

void Cache::WriteCacheInfoFile(bool renewExpiry)
{
    const std::string folder = GetFolder("", false);
    if (!IsDirectory(folder))
        return;
    if (renewExpiry)
        m_Expires = CachingManager::GenerateTimeStamp() + m_ExpirationDelay;
    char text[96];
    // An empty list writes 0 as the oldest use.
    const unsigned long long oldest = m_Entries.empty() ? 0ull : (unsigned long long)m_Entries.front().timestamp;
    const int length = std::snprintf(text, sizeof(text), "%llu\n%d\n%llu\n", (unsigned long long)m_Expires.load(), 1, oldest);
    const std::string path = AppendPathName(folder, kInfoFileName);
    // Written beside the real file and renamed over it, so a reader finds either the old text or
    // the new one, not a half-written file.
    const std::string temporary = path + ".new";
    if (WriteBytesToFile(text, size_t(length), temporary))
        rename(temporary.c_str(), path.c_str());
}

bool Cache::ReadCacheInfoFile()
{
    const std::string folder = GetFolder("", false);
    std::string text;
    if (folder.empty() || !ReadStringFromFile(text, AppendPathName(folder, kInfoFileName)))
        return false;
    // The expiry is taken even when the rest of the file does not read.
    int64_t expires = m_Expires.load();
    const bool complete = ParseCacheInfo(text, expires);
    m_Expires.store(expires);
    return complete;
}

void Cache::DidLoadAssetBundle(const std::string& entryFolder)
{
    Mutex::AutoLock lock(m_Mutex);
    // Folders in this set are passed over by FreeSpaceLocked, and PrepareFolder refuses to replace
    // them.
    m_LoadedFolders.insert(entryFolder);
}

void Cache::DidUnloadAssetBundle(const std::string& entryFolder)
{
    Mutex::AutoLock lock(m_Mutex);
    m_LoadedFolders.erase(entryFolder);
}

bool Cache::IsLoaded(const std::string& entryFolder)
{
    Mutex::AutoLock lock(m_Mutex);
    return m_LoadedFolders.count(entryFolder) != 0;
}

uint64_t Cache::GetBytesUsed()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_BytesUsed;
}

std::vector<Cache::CachedFile> Cache::GetEntries()
{
    // Returns a copy, so the caller can walk it while the index thread or an eviction changes the
    // real list.
    Mutex::AutoLock lock(m_Mutex);
    return m_Entries;
}

// ---------------------------------------------------------------------------
// CachingManager

CachingManager& GetCachingManager()
{
    // Held during construction as well, and it is not recursive: code reached from the constructor
    // must not call GetCachingManager or GetGlobalCachingManager, or it would block on itself.
    std::lock_guard<std::mutex> lock(s_CachingSingletonMutex);
    if (s_CachingManager == nullptr)
        s_CachingManager = ORVIK_NEW(CachingManager, kMemFile)();
    return *s_CachingManager;
}

void DestroyCachingManager()
{
    // The pointer is taken out under the mutex and the object deleted outside it, so waiting for
    // an index thread does not hold up the singletons. The global manager goes second, because the
    // destructor of the first still uses it through Dispose.
    CachingManager* manager;
    {
        std::lock_guard<std::mutex> lock(s_CachingSingletonMutex);
        manager = s_CachingManager;
        s_CachingManager = nullptr;
    }
    if (manager != nullptr)
        ORVIK_DELETE(manager, kMemFile);
    GlobalCachingManager* global;
    {
        std::lock_guard<std::mutex> lock(s_CachingSingletonMutex);
        global = s_GlobalCachingManager;
        s_GlobalCachingManager = nullptr;
    }
    if (global != nullptr)
        ORVIK_DELETE(global, kMemFile);
}

CachingManager::CachingManager()
{
    m_CurrentCache = ORVIK_NEW(Cache, kMemFile)();
    Reset();
}

CachingManager::~CachingManager()
{
    Dispose();
}

void CachingManager::Dispose()
{
    // Reads the pointer directly instead of calling the getter, which would create a manager just
    // to empty it and would lock a mutex that may already be held during construction.
    if (s_GlobalCachingManager != nullptr)
        s_GlobalCachingManager->Dispose();
    if (m_CurrentCache != nullptr)
        ORVIK_DELETE(m_CurrentCache, kMemFile);
    m_CurrentCache = nullptr;
}

bool CachingManager::IsAvailable() const
{
    // Worked out again on each call, so caching goes off if the root stops being a folder of this
    // user.
    return !GetPlatformCachePath().empty() && m_CurrentCache != nullptr && !m_CurrentCache->GetPath().empty();
}

void CachingManager::Reset()
{
    Dispose();
    std::string path = GetDefaultApplicationIdentifierForCache(true);
    const std::string root = GetPlatformCachePath();
    if (root.empty() || !IsDirectory(AppendPathName(root, path)))
        path = GetDefaultApplicationIdentifierForCache(false);
    // A folder name that would reach outside its own folder disables caching.
    if (!IsCachePathInsideRoot(path) || path == kTempFolderName)
        path.clear();
    // Comes before the sweep below: opening an existing cache renews its expiry, so a cache unused
    // for long is not deleted just as it comes into use again.
    SetCurrentCache(path, INT64_MAX);
    if (!root.empty())
    {
        std::vector<Cache*> list;
        // Read only for its side effect, the deletion of expired caches; the objects it lists are
        // thrown away at once.
        GlobalCachingManager::ReadCacheIndices(list, false);
        for (Cache* cache : list)
            ORVIK_DELETE(cache, kMemFile);
        ClearTempFolder();
    }
    m_Enabled.store(true);
}

void CachingManager::SetCurrentCache(const std::string& path, int64_t maximumSpace)
{
    if (m_CurrentCache != nullptr)
        ORVIK_DELETE(m_CurrentCache, kMemFile);
    // A Cache object is made even when the path is refused. It then has an empty path, which
    // IsAvailable reports as no caching.
    m_CurrentCache = ORVIK_NEW(Cache, kMemFile)();
    const std::string root = GetPlatformCachePath();
    bool usable = !root.empty() && IsCachePathInsideRoot(path);
    if (usable && !IsOwnedPathBelow(root, path))
    {
        WarningStringMsg("The bundle cache %s is a link or not a folder of this user's own; caching is off.",
                         AppendPathName(root, path).c_str());
        usable = false;
    }
    const std::string cachePath = usable ? path : std::string();
    if (usable && IsDirectory(AppendPathName(root, path)))
    {
        // This first read takes only the path and expiry, so that the next line can write a
        // renewed expiry. The threaded read below then picks the new value up from the file and
        // lists the entries.
        m_CurrentCache->ReadCacheIndex(cachePath, false);
        m_CurrentCache->WriteCacheInfoFile(true);
    }
    m_CurrentCache->SetMaximumDiskSpace(maximumSpace);
    m_CurrentCache->ReadCacheIndex(cachePath, usable);
}

bool CachingManager::IsCached(const std::string& url, const Hash128& version)
{
    if (!IsAvailable())
        return false;
    std::vector<std::string> names;
    const std::string folder = m_CurrentCache->GetFolder(Cache::URLToPath(url, version), false);
    // Asking for the names makes the parser check the whole list, not just the marker and time.
    // Whether the listed files exist is not tested.
    return IsDirectory(folder) && ReadInfoFile(folder, nullptr, &names);
}

bool CachingManager::MarkAsUsed(const std::string& url, const Hash128& version)
{
    if (!IsAvailable())
        return false;
    std::vector<std::string> names;
    const std::string folder = m_CurrentCache->GetFolder(Cache::URLToPath(url, version), false);
    if (!ReadInfoFile(folder, nullptr, &names))
        return false;
    const int64_t now = GenerateTimeStamp();
    // The new time goes both to disk and into the list: the file carries it to the next start, and
    // the list decides the order of eviction in this run.
    WriteInfoFile(folder, names, now);
    m_CurrentCache->UpdateTimestamp(folder, now);
    return true;
}

bool CachingManager::CleanCache(const std::string& path)
{
    // An empty path fails the second test, so this call cannot delete the root itself.
    if (GetPlatformCachePath().empty() || !IsCachePathInsideRoot(path) || !IsOwnedPathBelow(GetPlatformCachePath(), path))
        return false;
    const std::string folder = GetCachingManagerPath(path, false);
    if (IsCacheFolderInUse(folder))
        return false;
    // The global manager's caches may have threads reading this folder; deleting them waits for
    // those threads. Its list is built again on the next request.
    if (s_GlobalCachingManager != nullptr)
        s_GlobalCachingManager->Dispose();
    return DeleteFileOrDirectory(folder);
}

bool ParseCacheEntryInfo(const std::string& text, int64_t* lastUse, std::vector<std::string>* names, const std::string& folder)
{
    const std::vector<std::string> lines = SplitInfoLines(text);
    // The layout is a negative marker, the last use, the number of names, then the names.
    // "-1\n500\n2\na\nb\n" gives time 500 and the files "a" and "b".
    if (lines.empty() || StringToInt(lines[0]) >= 0 || lines.size() < 2)
        return false;
    // Stored before the names are checked, so the caller may receive a time even when the result
    // is false.
    if (lastUse != nullptr)
        *lastUse = int64_t(StringToInt(lines[1]));
    if (names == nullptr)
        return true;
    // When names are wanted a fourth line is required, so an entry that lists no file is not
    // accepted.
    if (lines.size() < 4)
        return false;
    const int count = StringToInt(lines[2]);
    // The negative case is tested first, because converted to unsigned it would be huge. With 5
    // lines at most 2 names fit; a count of 3 is refused instead of reading past the end.
    if (count < 0 || size_t(count) > lines.size() - 3)
        return false;
    names->clear();
    for (int i = 0; i < count; ++i)
    {
        const std::string& name = lines[3 + size_t(i)];
        if (!IsValidCacheEntryName(name))
        {
            ErrorStringMsg("The cached file list of '%s' names a file outside its folder; the entry is not used.", folder.c_str());
            names->clear();
            return false;
        }
        names->push_back(name);
    }
    return true;
}

bool ParseCacheInfo(const std::string& text, int64_t& expires)
{
    const std::vector<std::string> lines = SplitInfoLines(text);
    if (lines.empty())
        return false;
    // Set as soon as there is a first line, whatever the result. "900\n1\n300\n" and "900" alone
    // both succeed, while "900\n1" returns false and still sets 900.
    expires = int64_t(StringToInt(lines[0]));
    if (lines.size() >= 2 && (StringToInt(lines[1]) < 1 || lines.size() < 3))
        return false;
    return true;
}

bool CachingManager::ReadInfoFile(const std::string& folder, int64_t* lastUse, std::vector<std::string>* names)
{
    std::string text;
    if (folder.empty() || !ReadStringFromFile(text, AppendPathName(folder, kInfoFileName)))
        return false;
    return ParseCacheEntryInfo(text, lastUse, names, folder);
}

int CachingManager::WriteInfoFile(const std::string& folder, const std::vector<std::string>& names, int64_t time)
{
    // All names are checked before anything is written, so a bad name leaves an existing file as
    // it was.
    for (const std::string& name : names)
    {
        if (!IsValidCacheEntryName(name))
        {
            ErrorStringMsg("The cached file list of '%s' names a file outside its folder; the entry is not written.", folder.c_str());
            return 0;
        }
    }
    std::string text = "-1\n" + std::to_string(int32_t(time)) + "\n" + std::to_string(names.size()) + "\n";
    for (const std::string& name : names)
        text += name + "\n";
    if (!WriteBytesToFile(text.data(), text.size(), AppendPathName(folder, kInfoFileName)))
        return 0;
    // The size of the text, which callers can add to the entry's bytes: "-1\n500\n1\na\n" gives
    // 11. Zero is free to mean failure, as the text is not empty.
    return int(text.size());
}

int CachingManager::WriteInfoFile(const std::string& folder, const std::vector<std::string>& names)
{
    return WriteInfoFile(folder, names, GenerateTimeStamp());
}

std::string CachingManager::GetTempFolder()
{
    if (GetPlatformCachePath().empty())
        return std::string();
    // A random name lets several downloads and processes share the "Temp" folder without meeting
    // in the same subfolder.
    std::random_device random;
    OrvikGUID guid(random(), random(), random(), random());
    return GetCachingManagerPath(AppendPathName(kTempFolderName, GUIDToString(guid)), true);
}

void CachingManager::ClearTempFolder()
{
    const std::string root = GetPlatformCachePath();
    if (root.empty())
        return;
    const std::string temp = AppendPathName(root, kTempFolderName);
    if (!IsDirectory(temp))
        return;
    std::set<std::string> members;
    GetFolderContentsAtPath(temp, members);
    // Folders with a locked file belong to downloads still running, perhaps in another process,
    // and are left alone.
    for (const std::string& member : members)
        if (!IsCacheFolderInUse(member))
            DeleteFileOrDirectory(member);
}

bool CachingManager::MoveTempFolder(const std::string& from, const std::string& to)
{
    return MoveFileOrDirectory(from, to);
}

int64_t CachingManager::GenerateTimeStamp()
{
    // Whole seconds, so expiry delays count in seconds too.
    return int64_t(std::time(nullptr));
}

// ---------------------------------------------------------------------------
// GlobalCachingManager

GlobalCachingManager& GetGlobalCachingManager()
{
    std::lock_guard<std::mutex> lock(s_CachingSingletonMutex);
    if (s_GlobalCachingManager == nullptr)
        s_GlobalCachingManager = ORVIK_NEW(GlobalCachingManager, kMemFile)();
    return *s_GlobalCachingManager;
}

std::vector<Cache*>& GlobalCachingManager::GetCacheIndices()
{
    // Built on first use and kept until Dispose. CachingManager::CleanCache and
    // CachingManager::Dispose both trigger that, so the returned reference and its pointers must
    // not be kept across them.
    if (m_Caches == nullptr)
    {
        m_Caches = ORVIK_NEW(std::vector<Cache*>, kMemFile)();
        ReadCacheIndices(*m_Caches, true);
    }
    return *m_Caches;
}

void GlobalCachingManager::ReadCacheIndices(std::vector<Cache*>& list, bool threaded)
{
    // The list owns its caches, so earlier ones are deleted before it is filled again.
    for (Cache* cache : list)
        ORVIK_DELETE(cache, kMemFile);
    list.clear();
    const std::string root = GetPlatformCachePath();
    if (!IsDirectory(root))
        return;
    std::set<std::string> members;
    GetFolderContentsAtPath(root, members);
    const int64_t now = CachingManager::GenerateTimeStamp();
    for (const std::string& member : members)
    {
        const std::string name = GetLastPathNameComponent(member);
        if (name == kTempFolderName || !IsDirectory(member))
            continue;
        Cache* cache = ORVIK_NEW(Cache, kMemFile)();
        cache->ReadCacheIndex(name, threaded);
        // A cache with expiry 900 is expired at 1000. Its object goes first, which ends its thread
        // before the folder is deleted. If a file inside is locked the folder stays on disk, but
        // the cache is not listed.
        if (cache->GetExpires() < now)
        {
            ORVIK_DELETE(cache, kMemFile);
            if (!IsCacheFolderInUse(member))
                DeleteFileOrDirectory(member);
            continue;
        }
        list.push_back(cache);
    }
}

void GlobalCachingManager::Dispose()
{
    if (m_Caches == nullptr)
        return;
    for (Cache* cache : *m_Caches)
        ORVIK_DELETE(cache, kMemFile);
    ORVIK_DELETE(m_Caches, kMemFile);
    // Null makes the next GetCacheIndices read the folders afresh.
    m_Caches = nullptr;
}

void GlobalCachingManager::ClearAllExpiredCaches()
{
    std::vector<Cache*> list;
    // Reading the indices already deletes the expired folders. A local list is used, so the one
    // from GetCacheIndices is not disturbed.
    ReadCacheIndices(list, false);
    for (Cache* cache : list)
        ORVIK_DELETE(cache, kMemFile);
}

namespace
{
// What the procedural materials' texture cache asks of the current cache.
class ProceduralTextureCaching : public ICachingManager
{
public:
    std::string GetCurrentCacheFolder(const std::string& name, bool create) override
    {
        // The current cache is looked up on each call, because SetCurrentCache deletes the old
        // object and makes another.
        return GetCachingManager().GetCurrentCache().GetFolder(name, create);
    }
    bool FreeSpace(uint64_t bytes) override { return GetCachingManager().GetCurrentCache().FreeSpace(bytes); }
    void UpdateTimestamp(const std::string& folder, int64_t time) override
    {
        GetCachingManager().GetCurrentCache().UpdateTimestamp(folder, time);
    }
    bool ReadInfoFile(const std::string& folder, std::vector<std::string>& names) override
    {
        // Reading can fail before the list is touched, for example when the file is missing, so
        // old names are removed first.
        names.clear();
        if (CachingManager::ReadInfoFile(folder, nullptr, &names))
            return true;
        names.clear();
        return false;
    }
    int WriteInfoFile(const std::string& folder, const std::vector<std::string>& names, int64_t time) override
    {
        return CachingManager::WriteInfoFile(folder, names, time);
    }
    int64_t GenerateTimeStamp() override { return CachingManager::GenerateTimeStamp(); }
};

// Has no data of its own and lives as long as the program, so the published pointer stays valid
// after the caching managers are destroyed.
ProceduralTextureCaching s_ProceduralTextureCaching;
} // namespace

void PublishCachingManagerInterface()
{
    SetICachingManager(&s_ProceduralTextureCaching);
}
