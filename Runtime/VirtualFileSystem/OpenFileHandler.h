// A handler whose open files are objects of one class, kept in the entry's
// m_OpenFile: reads and writes go straight to that object, and fail when the
// entry has nothing open.
#pragma once

#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

template <class OpenFileT> class OpenFileHandler : public FileSystemHandler
{
public:
    // Defined in OpenFileHandlerImpl.h: the handler's .cpp, which sees the open
    // file's class, includes it and instantiates the handler explicitly.
    bool Read(FileEntryData& entry, uint64_t position, uint64_t size, void* buffer, uint64_t& actual) override;
    bool Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t& actual) override;
    bool Write(FileEntryData& entry, uint64_t position, uint64_t size, const void* data, uint64_t& actual) override;
    bool Write(FileEntryData& entry, uint64_t size, const void* data, uint64_t& actual) override;

protected:
    static OpenFileT* OpenFile(FileEntryData& entry) { return static_cast<OpenFileT*>(entry.m_OpenFile); }
};
