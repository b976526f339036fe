// The forwarding bodies of OpenFileHandler, for the .cpp that instantiates it.
#pragma once

#include "Runtime/VirtualFileSystem/OpenFileHandler.h"

template <class OpenFileT>
bool OpenFileHandler<OpenFileT>::Read(FileEntryData& entry, uint64_t position, uint64_t size, void* buffer, uint64_t& actual)
{
    // Cleared before the lookup, so a caller finds 0 rather than an old count when nothing is
    // open.
    actual = 0;
    OpenFileT* file = OpenFile(entry);
    return file != nullptr && file->Read(position, size, buffer, actual);
}

// With no position given, the open file object decides where to read from.
template <class OpenFileT> bool OpenFileHandler<OpenFileT>::Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t& actual)
{
    actual = 0;
    OpenFileT* file = OpenFile(entry);
    return file != nullptr && file->Read(size, buffer, actual);
}

// False has two sources, nothing open or the file's own refusal, and the result does not tell them
// apart.
template <class OpenFileT>
bool OpenFileHandler<OpenFileT>::Write(FileEntryData& entry, uint64_t position, uint64_t size, const void* data, uint64_t& actual)
{
    actual = 0;
    OpenFileT* file = OpenFile(entry);
    return file != nullptr && file->Write(position, size, data, actual);
}

// As with the matching Read, the place to write is left to the open file object.
template <class OpenFileT> bool OpenFileHandler<OpenFileT>::Write(FileEntryData& entry, uint64_t size, const void* data, uint64_t& actual)
{
    actual = 0;
    OpenFileT* file = OpenFile(entry);
    return file != nullptr && file->Write(size, data, actual);
}
