// One open file of the virtual file system. Every operation goes to the
// accessor handler of the entry it was opened on.
#pragma once

#include <cstdint>

#include "Runtime/VirtualFileSystem/FileEntryData.h"

class FileAccessor
{
public:
    FileAccessor() : m_IsOpen(false) {}
    virtual ~FileAccessor();
    FileAccessor(const FileAccessor&) = delete;
    FileAccessor& operator=(const FileAccessor&) = delete;

    bool Open(const FileEntryData& entry, FilePermission permission, FileAutoBehavior behavior = kNormalBehavior);
    bool Open(const char* path, FilePermission permission, FileAutoBehavior behavior = kNormalBehavior);
    // The handler's Close; true when never opened. Closing twice is allowed.
    bool Close();

    bool Read(uint64_t size, void* buffer, uint64_t& actual);
    bool Read(uint64_t position, uint64_t size, void* buffer, uint64_t& actual);
    bool Write(uint64_t size, const void* data, uint64_t& actual);
    bool Write(uint64_t position, uint64_t size, const void* data, uint64_t& actual);
    bool Seek(uint64_t offset, FileOrigin origin);
    uint64_t Position();
    uint64_t Size();
    bool SetLength(uint64_t length);

    const FileEntryData& GetEntry() const { return m_Entry; }
    bool IsOpen() const { return m_IsOpen; }

private:
    friend class FileSystemEntry;

    FileEntryData m_Entry;
    bool m_IsOpen;
};

// Copies `size` bytes from the position of `from` to the position of `to`, in
// pieces of at most 64 KiB. Each read asks for no more than is left, so the
// last piece of a file whose size is no multiple of the piece is simply
// shorter, and an empty copy reads nothing. False when a read fails, when the
// source ends before `size` bytes (it was cut meanwhile), or when a write
// takes fewer bytes than it was given.
bool CopyFileBytes(FileAccessor& from, FileAccessor& to, uint64_t size);

// Copies the whole file of `source` into `destination`, which is created or
// emptied; its size is taken once the source is open. False when either cannot
// be opened, the bytes cannot be copied or the destination does not close
// cleanly. A failure after the destination was opened deletes it: a failed
// copy never leaves a cut-off file under the destination's name.
bool CopyFileContents(const FileEntryData& source, FileEntryData& destination);
