/*
 * Forwards each file operation to the accessor handler named in the accessor's own copy of an
 * entry, and builds file copying on top of that. Open makes the copy and has the handler open it;
 * later reads, writes and seeks work on the open-file data kept there. Without an accessor
 * handler, reads, writes and seeks fail and sizes are zero. CopyFileContents opens two accessors
 * and lets CopyFileBytes move the data between them.
 */
#include "Runtime/VirtualFileSystem/FileAccessor.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

namespace
{
const uint64_t kCopyPieceSize = 65536;
} // namespace

FileAccessor::~FileAccessor()
{
    if (m_IsOpen && m_Entry.m_AccessorHandler != nullptr)
        m_Entry.m_AccessorHandler->Close(m_Entry);
}

bool FileAccessor::Open(const FileEntryData& entry, FilePermission permission, FileAutoBehavior behavior)
{
    // Reopening must not leak what the accessor had open.
    if (m_IsOpen && m_Entry.m_AccessorHandler != nullptr)
        m_Entry.m_AccessorHandler->Close(m_Entry);
    m_Entry = entry;
    // Set before the handler is tried and not cleared by Close, so the handler's Close may be
    // called on an entry that failed to open or was closed before, and must cope with both.
    m_IsOpen = true;
    if (m_Entry.m_AccessorHandler == nullptr)
        return false;
    return m_Entry.m_AccessorHandler->Open(m_Entry, permission, behavior);
}

bool FileAccessor::Open(const char* path, FilePermission permission, FileAutoBehavior behavior)
{
    FileSystemEntry entry(path);
    return Open(entry, permission, behavior);
}

bool FileAccessor::Close()
{
    if (!m_IsOpen)
        return true;
    return m_Entry.m_AccessorHandler != nullptr && m_Entry.m_AccessorHandler->Close(m_Entry);
}

bool FileAccessor::Read(uint64_t size, void* buffer, uint64_t& actual)
{
    // Zeroed first so that the caller reads 0, not an old count, when there is no handler to set
    // it.
    actual = 0;
    return m_Entry.m_AccessorHandler != nullptr && m_Entry.m_AccessorHandler->Read(m_Entry, size, buffer, actual);
}

bool FileAccessor::Read(uint64_t position, uint64_t size, void* buffer, uint64_t& actual)
{
    actual = 0;
    return m_Entry.m_AccessorHandler != nullptr && m_Entry.m_AccessorHandler->Read(m_Entry, position, size, buffer, actual);
}

bool FileAccessor::Write(uint64_t size, const void* data, uint64_t& actual)
{
    actual = 0;
    return m_Entry.m_AccessorHandler != nullptr && m_Entry.m_AccessorHandler->Write(m_Entry, size, data, actual);
}

bool FileAccessor::Write(uint64_t position, uint64_t size, const void* data, uint64_t& actual)
{
    actual = 0;
    return m_Entry.m_AccessorHandler != nullptr && m_Entry.m_AccessorHandler->Write(m_Entry, position, size, data, actual);
}

bool FileAccessor::Seek(uint64_t offset, FileOrigin origin)
{
    return m_Entry.m_AccessorHandler != nullptr && m_Entry.m_AccessorHandler->Seek(m_Entry, offset, origin);
}

uint64_t FileAccessor::Position()
{
    return m_Entry.m_AccessorHandler != nullptr ? m_Entry.m_AccessorHandler->Position(m_Entry) : 0;
}

uint64_t FileAccessor::Size()
{
    return m_Entry.m_AccessorHandler != nullptr ? m_Entry.m_AccessorHandler->Size(m_Entry) : 0;
}

bool FileAccessor::SetLength(uint64_t length)
{
    return m_Entry.m_AccessorHandler != nullptr && m_Entry.m_AccessorHandler->SetLength(m_Entry, length);
}

bool CopyFileBytes(FileAccessor& from, FileAccessor& to, uint64_t size)
{
    if (size == 0)
        return true;
    const uint64_t piece = std::min(size, kCopyPieceSize);
    void* buffer = ORVIK_MALLOC(kMemTempAlloc, static_cast<size_t>(piece));
    uint64_t copied = 0;
    bool ok = true;
    // A copy of 150000 bytes goes in pieces of 65536, 65536 and 18928. A read may return less than
    // asked as long as it returns something: only those bytes are written, and the next round asks
    // for the rest.
    while (ok && copied < size)
    {
        uint64_t got = 0;
        // Nothing read before the end is reached: the source is shorter than it was.
        ok = from.Read(std::min(piece, size - copied), buffer, got) && got != 0;
        uint64_t written = 0;
        ok = ok && to.Write(got, buffer, written) && written == got;
        copied += written;
    }
    ORVIK_FREE(kMemTempAlloc, buffer);
    return ok;
}

bool CopyFileContents(const FileEntryData& source, FileEntryData& destination)
{
    FileAccessor from;
    FileAccessor to;
    if (!from.Open(source, kReadPermission) || !to.Open(destination, kWritePermission))
        return false;
    const bool ok = CopyFileBytes(from, to, from.Size());
    // Close stands first in the condition so that it runs even after a failed copy; the
    // destination is then closed before it is deleted below.
    if (to.Close() && ok)
        return true;
    if (destination.m_Handler != nullptr)
        destination.m_Handler->Delete(destination, false);
    return false;
}
