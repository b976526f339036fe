/*
 * Answers the file system's local file requests with POSIX calls and works out the folders the
 * player uses. The file methods report failure by returning false, and for many of them errno then
 * holds the cause that LastErrorMessage puts into words. The folder methods build on one another:
 * the contents, managed and parent folders all derive from GetApplicationPath, and the user
 * folders from HOME.
 */
#include "PlatformDependent/Linux/VirtualFileSystem/LocalFileSystemLinux.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

namespace
{
// UTF-16 units of a UTF-8 text: one per code point, two above U+FFFF.
size_t UTF16Length(const char* text)
{
    size_t units = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    {
        // Continuation bytes have the form 10xxxxxx and are skipped, so lead bytes are what is
        // counted. A lead byte from 0xF0 starts a four-byte character, which needs a surrogate
        // pair: "a" counts 1, a two-byte "é" 1 and an emoji 2.
        if ((*p & 0xC0) != 0x80)
            units += *p >= 0xF0 ? 2 : 1;
    }
    return units;
}

std::string ExecutableFolder()
{
    std::vector<char> buffer(4096);
    for (;;)
    {
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return std::string();
        // readlink cuts a long path without an error and adds no terminator. A result that fills
        // the buffer may therefore be cut, so the buffer doubles from 4096 bytes up to 1 MiB
        // before giving up.
        if (static_cast<size_t>(n) < buffer.size())
            return DeleteLastPathNameComponent(std::string(buffer.data(), static_cast<size_t>(n)));
        if (buffer.size() >= (1u << 20))
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

std::string UnderHome(const char* relative)
{
    const char* home = std::getenv("HOME");
    // Without HOME the result is empty rather than a path relative to the current folder.
    if (home == nullptr || home[0] == '\0')
        return std::string();
    return AppendPathName(home, relative);
}

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        // write may take fewer bytes than asked, so the loop goes on with the rest. An interrupted
        // call is repeated; a result of 0 counts as failure, as it would otherwise loop forever.
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}
} // namespace

bool LocalFileSystemLinux::IsHidden(FileEntryData& entry)
{
    struct stat st;
    return stat(entry.m_Path, &st) == 0 && Filename(entry)[0] == '.';
}

bool LocalFileSystemLinux::SetFlags(FileEntryData& entry, uint32_t, uint32_t)
{
    struct stat st;
    return stat(entry.m_Path, &st) == 0;
}

bool LocalFileSystemLinux::CreateAsFile(FileEntryData& entry)
{
    if (UTF16Length(Filename(entry)) >= 255)
    {
        ErrorString("str.length >= 255");
        return false;
    }
    // An existing file is emptied, not refused. The mode 0644 is further narrowed by the process's
    // umask.
    int fd = open(ToAbsolute(entry.m_Path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

bool LocalFileSystemLinux::MoveToTrash(FileEntryData& entry)
{
    // There is no trash to restore from: the entry goes straight to Delete.
    return Delete(entry, false);
}

bool LocalFileSystemLinux::Target(FileEntryData& entry, FileSystemEntry& target)
{
    // With a null buffer realpath allocates the result with malloc, hence the free below. It fails
    // when a part of the path does not exist.
    char* resolved = realpath(ToAbsolute(entry.m_Path).c_str(), nullptr);
    if (resolved == nullptr)
        return false;
    target.Set(resolved);
    std::free(resolved);
    return true;
}

bool LocalFileSystemLinux::Lock(FileEntryData& entry, FileLockMode mode)
{
    if (mode == kFileLockUnlock)
    {
        if (entry.m_OpenFile == nullptr)
            return false;
        if (flock(fileno(GetStream(entry)), LOCK_UN) != 0)
            return false;
        // Unlocking also closes the stream that Lock may have opened, so the entry can't be read
        // through it afterwards.
        return Close(entry);
    }
    if (mode != kFileLockShared && mode != kFileLockExclusive)
        return false;
    if (entry.m_OpenFile == nullptr && !Open(entry, kReadWritePermission, kSilentReturnOnOpenFail))
        return false;
    // The mode goes to flock as it is, so the enum's shared and exclusive values must equal
    // LOCK_SH and LOCK_EX. LOCK_NB makes a conflicting lock fail at once.
    if (flock(fileno(GetStream(entry)), static_cast<int>(mode) | LOCK_NB) == 0)
        return true;
    Close(entry);
    return false;
}

bool LocalFileSystemLinux::Copy(FileEntryData& source, FileEntryData& destination)
{
    const std::string from = ToAbsolute(source.m_Path);
    const std::string to = ToAbsolute(destination.m_Path);
    struct stat st;
    // lstat looks at the link itself; stat would follow it and the link would be copied as a file.
    if (lstat(from.c_str(), &st) != 0)
        return false;
    if (S_ISLNK(st.st_mode))
    {
        // One byte more than the reported length leaves room for the terminator: a target of 11
        // bytes gets 12. A result that fills all of it means the target grew meanwhile, and the
        // copy is refused. Some file systems report length 0, so PATH_MAX stands in.
        std::vector<char> link(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        ssize_t n = readlink(from.c_str(), link.data(), link.size());
        if (n < 0 || static_cast<size_t>(n) >= link.size())
            return false;
        link[static_cast<size_t>(n)] = '\0';
        return symlink(link.data(), to.c_str()) == 0;
    }
    if (!S_ISREG(st.st_mode))
        return false;
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0)
    {
        close(in);
        return false;
    }
    bool ok = true;
    char buffer[64 * 1024];
    for (;;)
    {
        ssize_t got = read(in, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
        {
            // Zero bytes mean the end of the file, a negative count an error.
            ok = got == 0;
            break;
        }
        if (!WriteAll(out, buffer, static_cast<size_t>(got)))
        {
            ok = false;
            break;
        }
    }
    close(in);
    // Some file systems report a failed write at close, so its result counts as well.
    if (close(out) != 0)
        ok = false;
    // As every file copy of the file system: a failed copy leaves no cut-off file behind.
    if (!ok)
        unlink(to.c_str());
    return ok;
}

bool LocalFileSystemLinux::Touch(FileEntryData& entry)
{
    return utime(entry.m_Path, nullptr) == 0;
}

std::string LocalFileSystemLinux::GetApplicationPath()
{
    // Asked on each call, so a path set later still takes effect. The executable's folder is
    // looked up once and kept, also when the lookup came back empty.
    std::string path = ApplicationPath();
    if (!path.empty())
        return path;
    static std::once_flag s_Once;
    static std::string s_ExecutableFolder;
    std::call_once(s_Once, [] { s_ExecutableFolder = ExecutableFolder(); });
    return s_ExecutableFolder;
}

std::string LocalFileSystemLinux::GetApplicationFolder()
{
    // For an executable /opt/game/player with no path set, the application path is /opt/game, this
    // folder is /opt and the managed path is /opt/game/Contents/Resources/Data/Managed.
    return DeleteLastPathNameComponent(GetApplicationPath());
}

std::string LocalFileSystemLinux::GetApplicationContentsPath()
{
    return AppendPathName(GetApplicationPath(), "Contents");
}

std::string LocalFileSystemLinux::GetApplicationManagedPath()
{
    return AppendPathName(GetApplicationContentsPath(), "Resources/Data/Managed");
}

std::string LocalFileSystemLinux::GetUserAppDataFolder()
{
    return UnderHome("Library/Application Support");
}

std::string LocalFileSystemLinux::GetUserAppCacheFolder()
{
    return UnderHome("Library/Caches");
}

std::string LocalFileSystemLinux::LastErrorMessage()
{
    // errno belongs to the calling thread and later calls may overwrite it, so ask right after the
    // failure.
    return std::strerror(errno);
}
