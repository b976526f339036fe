/*
 * Serves disk entries with stdio streams and POSIX calls. Open hangs a LocalOpenFile on the entry,
 * the other stream operations find it there, and Close frees it. A positioned read bypasses the
 * stream and only notes where it ended; Stream applies that note before the next operation that
 * depends on the position. Questions about a path, such as Size and IsDir, ask the file system by
 * name and need no open file. The folder getters at the end build on one another, starting from
 * the application path or from HOME.
 */
#include "Runtime/VirtualFileSystem/LocalFileSystem/LocalFileSystemPosix.h"

#include <algorithm>
#include <climits>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <set>
#include <stdio_ext.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

namespace
{
// The open file of an entry: its stdio stream, and the position a positioned
// read left it at, applied to the stream only when something needs it.
struct LocalOpenFile
{
    FILE* stream;
    int64_t pendingPosition; // -1 when the stream is where it should be
};

LocalOpenFile* OpenFileOf(FileEntryData& entry)
{
    return static_cast<LocalOpenFile*>(entry.m_OpenFile);
}

// The stream, positioned where the last operation left the file.
FILE* Stream(FileEntryData& entry)
{
    LocalOpenFile* file = OpenFileOf(entry);
    if (file == nullptr)
        return nullptr;
    // The noted position is applied once and then cleared. A run of positioned reads therefore
    // costs no stream seeks, and only the last end position counts.
    if (file->pendingPosition >= 0)
    {
        fseeko(file->stream, static_cast<off_t>(file->pendingPosition), SEEK_SET);
        file->pendingPosition = -1;
    }
    return file->stream;
}

// Pending buffered output is written first, so that sizes seen through the
// path, and reads past the stream, include what was written through it.
void FlushPendingOutput(FileEntryData& entry)
{
    if (LocalOpenFile* file = OpenFileOf(entry))
    {
        // Counts the bytes waiting in the output buffer. A stream with none, such as one used only
        // for reading, is left alone.
        if (__fpending(file->stream) > 0)
            fflush(file->stream);
    }
}

bool SeekTo(FILE* f, uint64_t position)
{
    // A position above INT64_MAX would turn negative as an off_t, so it is refused before the
    // cast.
    return position <= static_cast<uint64_t>(INT64_MAX) && fseeko(f, static_cast<off_t>(position), SEEK_SET) == 0;
}

bool IsLinkedDirectory(const char* path)
{
    struct stat st;
    // lstat looks at the link itself, the stat below at what it leads to; both are needed to tell
    // a linked folder from a real one. A link whose target is missing gives false.
    if (lstat(path, &st) != 0 || !S_ISLNK(st.st_mode))
        return false;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}
} // namespace

FILE* LocalFileSystemPosix::GetStream(FileEntryData& entry)
{
    return Stream(entry);
}

// An earlier m_OpenFile is overwritten, not closed, so an entry must be closed before it is opened
// again. Both handler fields are set even when opening fails.
bool LocalFileSystemPosix::Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior)
{
    FILE* f = nullptr;
    switch (permission)
    {
    case kReadPermission:
        f = fopen(entry.m_Path, "rb");
        break;
    case kWritePermission:
        f = fopen(entry.m_Path, "wb");
        break;
    case kReadWritePermission:
        // "r+b" keeps the contents of an existing file but cannot create one, while "w+b" creates
        // one but empties what is there. Trying them in this order keeps existing data.
        f = fopen(entry.m_Path, "r+b");
        if (f == nullptr)
            f = fopen(entry.m_Path, "w+b");
        break;
    case kAppendPermission:
        f = fopen(entry.m_Path, "ab");
        // Append mode writes at the end in any case; the seek makes Position report the end before
        // the first write too.
        if (f != nullptr)
            fseeko(f, 0, SEEK_END);
        break;
    default:
        break;
    }
    entry.m_OpenFile = nullptr;
    if (f != nullptr)
        entry.m_OpenFile = ORVIK_NEW(LocalOpenFile, kMemFile){f, -1};
    entry.m_Handler = this;
    entry.m_AccessorHandler = this;
    return f != nullptr;
}

bool LocalFileSystemPosix::Read(FileEntryData& entry, uint64_t position, uint64_t size, void* buffer, uint64_t& actual)
{
    actual = 0;
    LocalOpenFile* file = OpenFileOf(entry);
    if (file == nullptr)
        return false;
    if (position > static_cast<uint64_t>(INT64_MAX))
        return false;
    // Read past the stream in one call; the stream is moved to the end of
    // the range only when a later operation needs its position.
    FlushPendingOutput(entry);
    const int fd = fileno(file->stream);
    char* out = static_cast<char*>(buffer);
    // pread may return less than asked, so it is repeated until the range is full or the file
    // ends. In a file of 100 bytes, a read of 20 at 90 gets 10 bytes, then 0 at 100: actual is 10,
    // the pending position 100 and the result true.
    while (actual < size)
    {
        const uint64_t at = position + actual;
        if (at > static_cast<uint64_t>(INT64_MAX))
            break;
        // The size is capped because the count comes back as an ssize_t. pread leaves the
        // descriptor's own offset, which the stream relies on, where it is.
        ssize_t got = pread(fd, out + actual, static_cast<size_t>(std::min<uint64_t>(size - actual, SSIZE_MAX)), static_cast<off_t>(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            // A file that cannot seek cannot serve a read at a position.
            entry.m_Error = errno;
            return false;
        }
        if (got == 0)
            break;
        actual += static_cast<uint64_t>(got);
    }
    file->pendingPosition = static_cast<int64_t>(position + actual);
    entry.m_Error = 0;
    return true;
}

bool LocalFileSystemPosix::Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t& actual)
{
    actual = 0;
    FILE* f = Stream(entry);
    if (f == nullptr)
        return false;
    // A stream is used by one thread at a time: no stream lock needed.
    actual = fread_unlocked(buffer, 1, size, f);
    // m_Error receives the stream's error flag, not an errno value. A read at the end of the file
    // also returns false, but with m_Error at 0.
    entry.m_Error = ferror_unlocked(f);
    return actual > 0 && entry.m_Error == 0;
}

bool LocalFileSystemPosix::Write(FileEntryData& entry, uint64_t position, uint64_t size, const void* data, uint64_t& actual)
{
    actual = 0;
    // Going through Stream also clears a pending position. Otherwise the Write called below would
    // apply it after the seek and put the data in the wrong place.
    FILE* f = Stream(entry);
    if (f == nullptr)
        return false;
    if (!SeekTo(f, position))
    {
        entry.m_Error = errno;
        return false;
    }
    return Write(entry, size, data, actual);
}

bool LocalFileSystemPosix::Write(FileEntryData& entry, uint64_t size, const void* data, uint64_t& actual)
{
    actual = 0;
    FILE* f = Stream(entry);
    if (f == nullptr)
        return false;
    // Success means that the stream took the bytes, perhaps only into its buffer. A full disk may
    // not show until they are written out, at the latest in Close.
    actual = fwrite_unlocked(data, 1, size, f);
    entry.m_Error = ferror_unlocked(f);
    return entry.m_Error == 0;
}

bool LocalFileSystemPosix::Close(FileEntryData& entry)
{
    LocalOpenFile* file = OpenFileOf(entry);
    if (file == nullptr)
        return true;
    FILE* f = file->stream;
    // The entry is cleared before fclose because the stream is gone even when fclose fails. A
    // second Close then finds nothing open and returns true.
    ORVIK_DELETE(file, kMemFile);
    entry.m_Error = 0;
    entry.m_OpenFile = nullptr;
    // Reset so that the value read after a failed fclose cannot be left over from an earlier call.
    errno = 0;
    if (fclose(f) == 0)
        return true;
    entry.m_Error = errno;
    return errno == 0;
}

bool LocalFileSystemPosix::Seek(FileEntryData& entry, uint64_t offset, FileOrigin origin)
{
    // Stream applies a pending position first, which kCurrent depends on: after a positioned read
    // that ended at 100, an offset of -4 leads to 96. The -4 arrives as 2^64 - 4, and the signed
    // cast below turns it back.
    FILE* f = Stream(entry);
    if (f == nullptr)
        return false;
    int whence = origin == kEnd ? SEEK_END : (origin == kCurrent ? SEEK_CUR : SEEK_SET);
    return fseeko(f, static_cast<off_t>(static_cast<int64_t>(offset)), whence) == 0;
}

uint64_t LocalFileSystemPosix::Position(FileEntryData& entry)
{
    FILE* f = Stream(entry);
    if (f == nullptr)
        return 0;
    off_t position = ftello(f);
    return position < 0 ? 0 : static_cast<uint64_t>(position);
}

bool LocalFileSystemPosix::SetLength(FileEntryData& entry, uint64_t length)
{
    if (length > static_cast<uint64_t>(INT64_MAX))
        return false;
    // Without the flush, bytes still buffered would be written after the cut and could lengthen
    // the file again. The stream's position is not moved.
    FlushPendingOutput(entry);
    return truncate(entry.m_Path, static_cast<off_t>(length)) == 0;
}

uint64_t LocalFileSystemPosix::Size(FileEntryData& entry)
{
    FlushPendingOutput(entry);
    struct stat st;
    // Folders and devices have no length of their own.
    if (stat(entry.m_Path, &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return static_cast<uint64_t>(st.st_size);
}

// Trailing separators are dropped first, so "/a/b/" gives "/a" and not "/a/b". Backslashes count
// as separators. A lone name such as "a" returns false and leaves the output untouched.
bool LocalFileSystemPosix::Parent(FileEntryData& entry, std::string& parent)
{
    std::string path = entry.m_Path;
    std::replace(path.begin(), path.end(), '\\', '/');
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return false;
    parent = path.substr(0, slash);
    return true;
}

// The result points into entry.m_Path and is good only while that buffer is unchanged. A backslash
// counts only when the path has no '/', and a path that ends in its separator gives an empty name.
const char* LocalFileSystemPosix::Filename(FileEntryData& entry)
{
    const char* slash = std::strrchr(entry.m_Path, '/');
    if (slash == nullptr)
        slash = std::strrchr(entry.m_Path, '\\');
    return slash ? slash + 1 : entry.m_Path;
}

bool LocalFileSystemPosix::IsDir(FileEntryData& entry)
{
    struct stat st;
    // stat follows links, so a link to a folder counts as a folder; Delete relies on IsSymLink to
    // tell them apart.
    return stat(entry.m_Path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool LocalFileSystemPosix::IsSymLink(FileEntryData& entry)
{
    struct stat st;
    return lstat(entry.m_Path, &st) == 0 && S_ISLNK(st.st_mode);
}

DateTime LocalFileSystemPosix::LastModified(FileEntryData& entry)
{
    DateTime time;
    struct stat st;
    if (stat(entry.m_Path, &st) == 0)
        UnixTimeToOrvikTime(static_cast<int64_t>(st.st_mtime), time);
    return time;
}

// A folder counts as locked when one of its members does. A file is tested by trying to take an
// exclusive lock on it. A path that stat cannot find is not locked.
bool LocalFileSystemPosix::IsLocked(FileEntryData& entry)
{
    struct stat st;
    if (stat(entry.m_Path, &st) != 0)
        return false;
    if (S_ISDIR(st.st_mode))
    {
        FileEntryInfoList listing(kMemDynamicArray);
        Enumerate(entry.m_Path, listing, false, nullptr, 0);
        std::set<std::string> members;
        for (const FileEntryInfo& info : listing)
            members.insert(info.path);
        for (const std::string& member : members)
        {
            // A linked folder may lead back up the tree.
            if (IsLinkedDirectory(member.c_str()))
                continue;
            if (FileSystemEntry(member.c_str()).IsLocked())
                return true;
        }
        return false;
    }
    // The trial opens a stream of its own on a copy, so the caller's stream is not disturbed. A
    // file that cannot be opened for reading counts as locked.
    FileEntryData copy(entry);
    if (!Open(copy, kReadPermission, kNormalBehavior))
        return true;
    int fd = fileno(GetStream(copy));
    // A flock lock belongs to the open file, not to the process, so one held through another open
    // in this same process is noticed too. LOCK_NB makes the call return at once instead of
    // waiting.
    bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!locked)
        flock(fd, LOCK_UN | LOCK_NB);
    Close(copy);
    return locked;
}

bool LocalFileSystemPosix::CreateAsFile(FileEntryData& entry)
{
    // Mode "w" empties a file that already exists.
    FILE* f = fopen(entry.m_Path, "w");
    if (f == nullptr)
        return false;
    fclose(f);
    return true;
}

bool LocalFileSystemPosix::CreateAsDir(FileEntryData& entry)
{
    // Makes the last folder only: it fails when the parent is missing or the path already exists.
    return mkdir(entry.m_Path, 0755) == 0;
}

bool LocalFileSystemPosix::Delete(FileEntryData& entry, bool recursive)
{
    if (!IsDir(entry))
        return unlink(entry.m_Path) == 0;
    const bool isLink = IsSymLink(entry);
    if (recursive && !isLink)
    {
        // The members are listed in full before the first is deleted, so the directory is not read
        // while it changes. Their results are not checked; whatever stays behind makes the rmdir
        // below fail.
        FileEntryInfoList listing(kMemDynamicArray);
        Enumerate(entry.m_Path, listing, false, nullptr, 0);
        for (const FileEntryInfo& info : listing)
            FileSystemEntry(info.path).Delete(true);
    }
    // IsDir follows links, so a linked folder gets this far. rmdir refuses a link, while unlink
    // removes it and leaves the folder it leads to.
    if (isLink)
        return unlink(entry.m_Path) == 0;
    return rmdir(entry.m_Path) == 0;
}

bool LocalFileSystemPosix::Target(FileEntryData& entry, FileSystemEntry& target)
{
    if (!IsSymLink(entry))
    {
        target.Set(entry.m_Path);
        return true;
    }
    char buffer[1024];
    // readlink adds no terminator and cuts silently. A result that fills the buffer may be cut, so
    // it is refused; the longest target accepted is 1023 bytes, which leaves room for the zero.
    ssize_t n = readlink(entry.m_Path, buffer, sizeof(buffer));
    if (n < 0 || static_cast<size_t>(n) >= sizeof(buffer))
        return false;
    buffer[n] = '\0';
    target.Set(buffer);
    return true;
}

bool LocalFileSystemPosix::Copy(FileEntryData& source, FileEntryData& destination)
{
    return CopyFileContents(source, destination);
}

bool LocalFileSystemPosix::AtomicMove(FileEntryData& source, FileEntryData& destination)
{
    // rename replaces an existing destination file in one step but cannot cross file systems.
    // ToAbsolute resolves relative paths against the handler's current directory, where rename
    // alone would use that of the process.
    return rename(ToAbsolute(source.m_Path).c_str(), ToAbsolute(destination.m_Path).c_str()) == 0;
}

bool LocalFileSystemPosix::Enumerate(const char* path, FileEntryInfoList& listing, bool recursive, void** cookie, int flags)
{
    DIR* dir = opendir(path);
    if (dir == nullptr)
        return false;
    std::string prefix = path;
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';
    bool ok = true;
    while (dirent* e = readdir(dir))
    {
        const char* name = e->d_name;
        // Descending into these would list the folder itself again or climb out of it.
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        FileEntryInfo& info = listing.emplace_back();
        std::snprintf(info.path, sizeof(info.path), "%s%s", prefix.c_str(), name);
        info.isDirectory = false;
        info.isSymLink = false;
        info.lastModified = DateTime();
        struct stat st;
        // For a link whose target is missing stat fails, and the entry stays listed as a
        // non-folder with a default time.
        if (stat(info.path, &st) == 0)
        {
            info.isDirectory = S_ISDIR(st.st_mode);
            UnixTimeToOrvikTime(static_cast<int64_t>(st.st_mtime), info.lastModified);
        }
        info.isHidden = name[0] == '.';
        // The entry is built in place and taken back when the flags reject it. A rejected folder
        // is not descended into.
        if (IsDroppedByEnumerationFlags(flags, info.isDirectory, info.isHidden, info.path))
        {
            listing.pop_back();
            continue;
        }
        if (recursive && info.isDirectory)
        {
            // Copied: the listing may move while it grows.
            char memberPath[kMaxPathLength];
            CopyPathCut(memberPath, info.path);
            if (IsLinkedDirectory(memberPath))
                continue;
            // A subfolder that cannot be opened ends the whole listing with false, but the entries
            // gathered so far stay in it. The info reference must not be used after this call,
            // since the array may have moved.
            if (!Enumerate(memberPath, listing, recursive, cookie, flags))
            {
                ok = false;
                break;
            }
        }
    }
    closedir(dir);
    return ok;
}

bool LocalFileSystemPosix::Exists(FileEntryData& entry)
{
    // access follows links, so a link whose target is missing does not exist by this test,
    // although IsSymLink still reports it.
    return access(entry.m_Path, F_OK) == 0;
}

std::string LocalFileSystemPosix::GetApplicationPath()
{
    return ApplicationPath();
}

std::string LocalFileSystemPosix::GetApplicationFolder()
{
    return DeleteLastPathNameComponent(GetApplicationPath());
}

std::string LocalFileSystemPosix::GetApplicationContentsPath()
{
    return AppendPathName(GetApplicationFolder(), "Data");
}

// The getters stack up: the application "/opt/game/player" has the folder "/opt/game", the
// contents path "/opt/game/Data" and this path, "/opt/game/Data/Managed".
std::string LocalFileSystemPosix::GetApplicationManagedPath()
{
    return AppendPathName(GetApplicationContentsPath(), "Managed");
}

// Gives an empty string when HOME is unset or empty. The mkdir results are not checked, so a
// returned path does not prove that the folder exists.
std::string LocalFileSystemPosix::GetUserConfigFolder()
{
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0')
        return std::string();
    std::string folder = AppendPathName(home, ".config/orvik3d");
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    {
        printf_console("Creating user config folder: %s\n", folder.c_str());
        // A fresh home has no ".config" yet; without it the folder could not be made.
        mkdir(AppendPathName(home, ".config").c_str(), 0700);
        mkdir(folder.c_str(), 0700);
    }
    return folder;
}

std::string LocalFileSystemPosix::GetUserAppDataFolder()
{
    return GetUserConfigFolder();
}

std::string LocalFileSystemPosix::GetUserAppCacheFolder()
{
    std::string data = GetUserAppDataFolder();
    // Without a home there is nothing to build on, so the empty result is passed on and no folder
    // is created.
    if (data.empty())
        return std::string();
    std::string caches = AppendPathName(data, "Caches");
    CreateDirectory(caches);
    return caches;
}
