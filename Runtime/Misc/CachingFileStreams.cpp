/*
 * Prepares and completes cache entries for two kinds of download stream that differ only in their
 * base class. PrepareFolder clears the way for the entry and returns a temporary folder for the
 * output; after the CRC check, Finish calls MoveFilesToCachePath, which turns that folder into the
 * entry. Both helpers report failure through the error string, which is the stream's own m_Error.
 */
#include "Runtime/Misc/CachingFileStreams.h"

#include "Runtime/Misc/CachingManager.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

std::string CachingFileStreams::PrepareFolder(const std::string& url, const Hash128& version, uint64_t needed, std::string& error)
{
    CachingManager& manager = GetCachingManager();
    if (!manager.IsAvailable())
    {
        error = "Couldn't create cache directory!";
        return std::string();
    }
    Cache& cache = manager.GetCurrentCache();
    // Only works out the name, without creating the folder: the finished temporary folder is moved
    // to this path later.
    const std::string entryFolder = cache.GetFolder(Cache::URLToPath(url, version), false);
    // An entry that a bundle of this process, or another process, still uses
    // stays.
    if (IsDirectoryCreated(entryFolder) &&
        (cache.IsLoaded(entryFolder) || IsCacheFolderInUse(entryFolder) || !DeleteFileOrDirectory(entryFolder)))
    {
        error = "Couldn't remove existing cached file.";
        return std::string();
    }
    // Taken before space is freed, so the failure branch below has to delete it again; otherwise
    // each refused download would leave an empty folder behind.
    const std::string folder = manager.GetTempFolder();
    if (!cache.FreeSpace(needed))
    {
        if (!folder.empty())
            DeleteFileOrDirectory(folder);
        error = "Not enough space in cache to write file.";
        return std::string();
    }
    if (folder.empty() || !IsDirectoryCreated(folder))
    {
        error = "Couldn't create cache directory!";
        return std::string();
    }
    return folder;
}

bool CachingFileStreams::MoveFilesToCachePath(const std::string& url, const Hash128& version, const std::string& folder,
                                              const std::vector<FileStream::Data>& entries, uint64_t& bytesWritten, File& lockFile,
                                              std::string& error)
{
    CachingManager& manager = GetCachingManager();
    Cache& cache = manager.GetCurrentCache();
    // Creates the cache's own folder if it is missing, so the move below has a parent to move
    // into.
    cache.GetFolder("", true);
    std::vector<std::string> names;
    for (const FileStream::Data& entry : entries)
        names.push_back(entry.name);
    // Written before the move, so the entry already has its information file when it appears in
    // the cache. AddToCache also reads the entry's time from it.
    const int infoSize = CachingManager::WriteInfoFile(folder, names);
    if (infoSize == 0)
    {
        error = "Couldn't write cache header file.";
        return false;
    }
    // The information file counts towards the entry's size: 1000 bytes of data and a file of 40
    // give 1040, the size that is indexed below.
    bytesWritten += uint64_t(infoSize);
    const std::string entryFolder = cache.GetFolder(Cache::URLToPath(url, version), false);
    // Moved while still locked, so no other process clears it on the way;
    // the lock file goes once the entry is in place.
    const bool moved = !entryFolder.empty() && manager.MoveTempFolder(folder, entryFolder);
    // The lock file has moved along with the folder, so it is deleted in the entry on success and
    // in the temporary folder on failure.
    lockFile.Close();
    DeleteFile(AppendPathName(moved ? entryFolder : folder, "__lock"));
    if (!moved)
    {
        error = "Couldn't move cache data into place.";
        return false;
    }
    printf_console("%s cached to %s\n", url.c_str(), entryFolder.c_str());
    cache.AddToCache(entryFolder, int64_t(bytesWritten));
    return true;
}

// ---------------------------------------------------------------------------

CompressedFileStreamDiskCache::CompressedFileStreamDiskCache(const std::string& url, const Hash128& version)
    : m_Url(url), m_Version(version)
{
}

CompressedFileStreamDiskCache::~CompressedFileStreamDiskCache()
{
    DeleteOutput();
}

std::string CompressedFileStreamDiskCache::PrepareOutputFolder(const std::string&)
{
    // The first name is ignored, as the folder depends only on the URL and version. m_TotalSize is
    // the room asked for.
    return CachingFileStreams::PrepareFolder(m_Url, m_Version, m_TotalSize, m_Error);
}

void CompressedFileStreamDiskCache::Finish()
{
    // The order matters: an aborted or failed stream leaves before its CRC check is finished, and
    // a failed check leaves before anything enters the cache.
    if (m_Aborted || HasError() || !FinishCrcCheck())
        return;
    // The byte count, lock and error go by reference, so a failure here is seen as the stream's
    // own error and Cleanup is not reached.
    if (!CachingFileStreams::MoveFilesToCachePath(m_Url, m_Version, GetOutputFolder(), GetEntries(), m_BytesWritten, m_LockFile, m_Error))
        return;
    Cleanup();
}

UncompressedFileStreamDiskCache::UncompressedFileStreamDiskCache(const std::string& url, const Hash128& version)
    : m_Url(url), m_Version(version)
{
}

UncompressedFileStreamDiskCache::~UncompressedFileStreamDiskCache()
{
    DeleteOutput();
}

std::string UncompressedFileStreamDiskCache::PrepareOutputFolder(const std::string&)
{
    return CachingFileStreams::PrepareFolder(m_Url, m_Version, m_TotalSize, m_Error);
}

void UncompressedFileStreamDiskCache::Finish()
{
    if (m_Aborted || HasError() || !FinishCrcCheck())
        return;
    CachingFileStreams::MoveFilesToCachePath(m_Url, m_Version, GetOutputFolder(), GetEntries(), m_BytesWritten, m_LockFile, m_Error);
}
