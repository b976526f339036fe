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
