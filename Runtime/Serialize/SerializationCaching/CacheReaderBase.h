// Block sources and destinations of the cached readers and writers. A source
// hands out one block of its bytes at a time (block b covers
// [b * cache size, ...)); the reader keeps one of them locked.
#pragma once

#include <cstddef>
#include <string>

#include "Runtime/Utilities/SerializationMetaFlags.h"

class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() {}

    // Reads bytes bypassing the cache.
    virtual void DirectRead(void* destination, size_t position, size_t size) = 0;
    // Makes block `block` available; a block past the end has a null begin.
    virtual void LockCacheBlock(size_t block, UInt8** begin, UInt8** end) = 0;
    virtual void UnlockCacheBlock(size_t block) = 0;
    virtual size_t GetCacheSize() const = 0;
    virtual std::string GetPathName() const = 0;
    virtual size_t GetFileLength() const = 0;
    // The whole data as one memory range, where the source has one.
    virtual UInt8* GetAddressOfMemory();
};

class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() {}

    // The final length is `size`.
    virtual bool CompleteWriting(size_t size) = 0;
    virtual bool WriteHeaderAndCloseFile(void* header, size_t position, size_t size);
    virtual void LockCacheBlock(size_t block, UInt8** begin, UInt8** end) = 0;
    virtual void UnlockCacheBlock(size_t block) = 0;
    virtual size_t GetCacheSize() const = 0;
    virtual std::string GetPathName() const = 0;
    virtual size_t GetFileLength() const = 0;
    virtual UInt8* GetAddressOfMemory();
};

// Copies any byte range out of a source through its blocks. Blocks shorter
// than the range asks for leave the missing bytes zero.
void ReadFileCache(CacheReaderBase& source, void* destination, size_t position, size_t size);
