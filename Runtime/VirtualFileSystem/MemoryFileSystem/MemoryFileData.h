// Contents of a memory file, shared by reference between the file system's
// tree and every open file, so that a file deleted while open stays readable.
// Every operation takes the data's own (recursive) mutex; Lock keeps it held
// until Unlock.
#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ThreadSharedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

class MemoryFileData : public ThreadSharedObject
{
public:
    virtual bool Lock(void** data) = 0;
    virtual void Unlock(void* data) = 0;
    virtual uint64_t Read(uint64_t position, uint64_t size, void* buffer) const = 0;
    virtual uint64_t Write(uint64_t position, uint64_t size, const void* data) = 0;
    virtual void SetLength(uint64_t length) = 0;
    virtual uint64_t Size() const = 0;
};

// Growable contents in blocks allocated on first write; written bytes never
// move. A block never written reads as zeros.
class MultiBlocksMemoryFileData : public MemoryFileData
{
public:
    static const uint64_t kDefaultBlockSize = 4096;
    static const size_t kDefaultReservedBlocks = 64;

    MultiBlocksMemoryFileData(MemLabelId label, uint64_t blockSize = kDefaultBlockSize);
    ~MultiBlocksMemoryFileData() override;

    // A file longer than one block is copied into a new buffer of its own.
    bool Lock(void** data) override;
    void Unlock(void* data) override;
    uint64_t Read(uint64_t position, uint64_t size, void* buffer) const override;
    uint64_t Write(uint64_t position, uint64_t size, const void* data) override;
    void SetLength(uint64_t length) override;
    uint64_t Size() const override;

private:
    MemLabelId m_Label;
    uint64_t m_BlockSize;
    dynamic_array<uint8_t*> m_Blocks;
    uint64_t m_Length;
    mutable Mutex m_Mutex;
};

// One contiguous buffer, possibly a caller's memory that is read in place.
class SingleBlockMemoryFileData : public MemoryFileData
{
public:
    // With data and size > 0: over the caller's bytes (freed with the label at
    // destruction only when owned). Without data and size > 0: that many bytes
    // reserved, length 0. Otherwise empty.
    SingleBlockMemoryFileData(MemLabelId label, void* data, uint64_t size, bool takeOwnership);
    ~SingleBlockMemoryFileData() override;

    bool Lock(void** data) override;
    void Unlock(void* data) override;
    uint64_t Read(uint64_t position, uint64_t size, void* buffer) const override;
    // Writes to memory not owned are clipped to its capacity.
    uint64_t Write(uint64_t position, uint64_t size, const void* data) override;
    void SetLength(uint64_t length) override;
    uint64_t Size() const override;

private:
    bool Grow(uint64_t capacity);

    MemLabelId m_Label;
    uint8_t* m_Data;
    uint64_t m_Length;
    uint64_t m_Capacity;
    bool m_Owned;
    mutable Mutex m_Mutex;
};
