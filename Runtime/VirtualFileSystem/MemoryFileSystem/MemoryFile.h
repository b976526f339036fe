// One open memory file: a reference to the shared contents, the permission it
// was opened with and its own position.
#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/VirtualFileSystem/FileEntryData.h"

class MemoryFileData;

class MemoryFile
{
public:
    // Takes a reference to the data; without data a new empty growable one.
    MemoryFile(MemoryFileData* data, FilePermission permission, MemLabelId label);
    virtual ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    virtual bool IsOpen() const { return m_Data != nullptr; }
    virtual bool Close();
    virtual bool Read(uint64_t position, uint64_t size, void* buffer, uint64_t& actual);
    virtual bool Read(uint64_t size, void* buffer, uint64_t& actual);
    virtual bool Write(uint64_t position, uint64_t size, const void* data, uint64_t& actual);
    virtual bool Write(uint64_t size, const void* data, uint64_t& actual);
    // kEnd counts the offset back from the end; a target past the end fails.
    virtual bool Seek(uint64_t offset, FileOrigin origin);
    virtual uint64_t Position() const { return m_Position; }
    virtual bool SetLength(uint64_t length);
    virtual uint64_t Size() const;
    virtual bool Flush() { return true; }

    MemoryFileData* GetData() const { return m_Data; }

private:
    MemoryFileData* m_Data;
    FilePermission m_Permission;
    MemLabelId m_Label;
    uint64_t m_Position;
};
