/*
 * Keeps one file open through a heap-allocated entry and accessor: reads and writes go through the
 * accessor, locks through the entry. Opening and closing both pass through Release, which drops a
 * held lock and frees the pair. m_Position is worked out here from the counts the accessor
 * reports, so it follows partial transfers too. No mutex guards this state, so threads sharing a
 * File must take turns.
 */
#include "Runtime/File/File.h"

#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
const int kOpenAttempts = 5;
const double kRetryDelaySeconds = 0.2;
} // namespace

File::File() : m_Entry(nullptr), m_Accessor(nullptr), m_Position(0) {}

File::~File()
{
    Close();
}

void File::Release()
{
    if (m_Entry != nullptr)
    {
        // A lock taken through Lock keeps its own handle in the entry.
        if (m_Entry->m_OpenFile != nullptr && m_Entry->m_Handler != nullptr)
        {
            // The unlock comes first; m_OpenFile is tested again after it in case the handle is
            // already gone by then.
            m_Entry->m_Handler->Lock(*m_Entry, kFileLockUnlock);
            if (m_Entry->m_OpenFile != nullptr && m_Entry->m_AccessorHandler != nullptr)
                m_Entry->m_AccessorHandler->Close(*m_Entry);
        }
        ORVIK_DELETE(m_Entry, kMemResource);
    }
    if (m_Accessor != nullptr)
        ORVIK_DELETE(m_Accessor, kMemResource);
}

bool File::Open(const std::string& path, Permission permission, int behavior)
{
    FileSystemEntry entry(path.c_str());
    return OpenFileSystemEntry(entry, permission, behavior);
}

bool File::OpenFileSystemEntry(const FileSystemEntry& entry, Permission permission, int behavior)
{
    Release();
    m_Position = 0;
    // A private copy, so the caller's entry may be a temporary, as it is in Open.
    m_Entry = ORVIK_NEW(FileSystemEntry, kMemResource)(entry);
    m_Accessor = ORVIK_NEW(FileAccessor, kMemResource)();

    const int attempts = (behavior & kRetryOnOpenFail) ? kOpenAttempts : 1;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        // The delay comes before each retry, not before the first try: five attempts sleep four
        // times, blocking the caller for about 0.8 s.
        if (attempt > 0)
            Thread::Sleep(kRetryDelaySeconds);
        if (m_Accessor->Open(*m_Entry, static_cast<FilePermission>(permission), ::kNormalBehavior))
            return true;
    }
    // Close rather than Release, so that a failing accessor close is still reported; IsValid is
    // false afterwards.
    Close();
    return false;
}

bool File::Close()
{
    bool result = true;
    if (m_Accessor != nullptr)
    {
        // Must run before Release, which deletes the accessor and also the entry whose path the
        // message needs.
        result = m_Accessor->Close();
        if (!result)
            ErrorString(std::string("Closing file ") + (m_Entry ? m_Entry->Path() : ""));
    }
    Release();
    return result;
}

int64_t File::Read(int64_t position, void* buffer, int64_t size)
{
    // Negative values must stop here, since the unsigned casts below would turn them into huge
    // ones; m_Position stays as it was.
    if (m_Accessor == nullptr || position < 0 || size <= 0)
        return 0;
    uint64_t actual = 0;
    m_Accessor->Read(static_cast<uint64_t>(position), static_cast<uint64_t>(size), buffer, actual);
    // Asking for 10 bytes at 100 in a 104-byte file gives actual 4 and position 104.
    m_Position = position + static_cast<int64_t>(actual);
    return static_cast<int64_t>(actual);
}

int64_t File::Read(void* buffer, int64_t size)
{
    if (m_Accessor == nullptr || size <= 0)
        return 0;
    uint64_t actual = 0;
    m_Accessor->Read(static_cast<uint64_t>(size), buffer, actual);
    m_Position += static_cast<int64_t>(actual);
    return static_cast<int64_t>(actual);
}

bool File::Write(const void* buffer, int64_t size)
{
    if (m_Accessor == nullptr || size < 0)
        return false;
    uint64_t written = 0;
    bool ok = m_Accessor->Write(static_cast<uint64_t>(size), buffer, written);
    // Moves on by what was written even when a partial write makes the call return false.
    m_Position += static_cast<int64_t>(written);
    return ok && written == static_cast<uint64_t>(size);
}

bool File::Write(int64_t position, const void* buffer, int64_t size)
{
    if (m_Accessor == nullptr || position < 0 || size < 0)
        return false;
    uint64_t written = 0;
    bool ok = m_Accessor->Write(static_cast<uint64_t>(position), static_cast<uint64_t>(size), buffer, written);
    m_Position = position + static_cast<int64_t>(written);
    return ok && written == static_cast<uint64_t>(size);
}

int64_t File::GetFileLength() const
{
    // Through the accessor, whose stream may still hold unwritten bytes.
    if (m_Accessor != nullptr)
        return static_cast<int64_t>(m_Accessor->Size());
    return m_Entry != nullptr ? static_cast<int64_t>(m_Entry->Size()) : 0;
}

bool File::SetFileLength(int64_t length)
{
    return m_Accessor != nullptr && length >= 0 && m_Accessor->SetLength(static_cast<uint64_t>(length));
}

bool File::Lock(LockMode mode, bool)
{
    return m_Entry != nullptr && m_Entry->Lock(static_cast<FileLockMode>(mode));
}

void File::SetCurrentDirectory(const std::string& directory)
{
    FileSystem::SetCurrentDirectory(directory);
}

std::string File::GetCurrentDirectory()
{
    return FileSystem::CurrentDirectory();
}

void File::CleanupClass()
{
    FileSystem::SetCurrentDirectory(std::string());
}
