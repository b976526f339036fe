// Where the animation core's memory comes from. Every create and destroy
// function of the core takes an Allocator by reference, so the caller picks:
// engine-labelled blocks (GaitrixAllocator), or a chain of blocks that is
// released as a whole (ChainedAllocator, the owner of a loaded blob).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "Runtime/Allocator/MemoryLabels.h"

namespace gaitrix
{
namespace memory
{
// No virtual destructor: allocators are owned by value by whoever creates
// them, never destroyed through this base.
class Allocator
{
public:
    // `size` bytes aligned to `align` (a power of two up to 16), or null when
    // no memory can be had.
    virtual void* Allocate(size_t size, size_t align) = 0;
    // Gives back a block of this allocator; null is allowed.
    virtual void Deallocate(void* pointer) = 0;

protected:
    ~Allocator() = default;
};

// Forwards to the engine's labelled allocation under one label.
class GaitrixAllocator : public Allocator
{
public:
    explicit GaitrixAllocator(MemLabelId label) : m_Label(label) {}

    void* Allocate(size_t size, size_t align) override;
    void Deallocate(void* pointer) override;
    MemLabelId GetLabel() const { return m_Label; }

private:
    MemLabelId m_Label;
};

// Hands out memory from a chain of blocks allocated under kMemAnimation.
// Each block is one allocation (16-byte aligned) of its usable size plus 39
// bytes, starting with three 64-bit words: the next block, the start of the
// usable area (the block's address plus 24, raised to a multiple of 16) and
// the usable capacity. Pieces are never freed alone: the owner releases the
// whole chain.
class ChainedAllocator : public Allocator
{
public:
    static const size_t kDefaultBlockSize = 4096;

    explicit ChainedAllocator(size_t blockSize = kDefaultBlockSize);
    ~ChainedAllocator();
    ChainedAllocator(const ChainedAllocator&) = delete;
    ChainedAllocator& operator=(const ChainedAllocator&) = delete;

    // The first call creates the first block; a request that does not fit
    // the current block (counting align - 1 bytes of slack) chains a block
    // of max(block size, size + align - 1) behind it. Null, with the chain
    // unchanged, when the engine allocation fails.
    void* Allocate(size_t size, size_t align) override;
    void Deallocate(void*) override {}

    // Makes a block able to hold `size` bytes current: exactly `size` as the
    // first block, else max(size, block size) chained behind the current one
    // (whose free tail is then no longer used). 0 does nothing; a failed
    // allocation leaves the allocator as it was.
    void Reserve(size_t size);

    // Frees every block and empties the chain; the block size stays.
    void Release();

    size_t GetBlockSize() const { return m_BlockSize; }
    // The number of blocks in the chain, and the bytes they hold, for
    // inspection.
    size_t GetBlockCount() const;
    size_t GetUsableBytes() const;

private:
    struct Block
    {
        uint64_t next;
        uint64_t start;
        uint64_t capacity;
    };

    // A new block of `capacity` usable bytes, not yet linked; null when the
    // engine allocation fails.
    static Block* CreateBlock(size_t capacity);
    // Links `block` behind the current one (or as the first) and makes it current.
    void MakeCurrent(Block* block);
    static char* Start(const Block* block) { return reinterpret_cast<char*>(block->start); }
    static char* End(const Block* block) { return reinterpret_cast<char*>(block->start + block->capacity); }

    Block* m_Begin;
    Block* m_Current;
    char* m_Cursor;
    size_t m_BlockSize;
};

// Hands out consecutive pieces of one block it does not own, never past its
// end: a request that does not fit gives null and moves nothing. Deallocate
// does nothing.
class InPlaceAllocator : public Allocator
{
public:
    InPlaceAllocator(void* block, size_t size) : m_Position(static_cast<char*>(block)), m_Start(static_cast<char*>(block)), m_Size(size) {}

    void* Allocate(size_t size, size_t align) override;
    void Deallocate(void*) override {}

private:
    char* m_Position;
    char* m_Start;
    size_t m_Size;
};

// A record of type T made in memory of the allocator: default-constructed,
// or null when the allocator has none.
template <class T> T* Construct(Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(T), alignof(T));
    return memory != nullptr ? new (memory) T() : nullptr;
}

// `count` default-constructed elements, null for a count of 0 or when the
// allocator has no memory.
template <class T> T* ConstructArray(size_t count, Allocator& allocator)
{
    if (count == 0 || count > SIZE_MAX / sizeof(T))
        return nullptr;
    void* memory = allocator.Allocate(count * sizeof(T), alignof(T));
    if (memory == nullptr)
        return nullptr;
    T* elements = static_cast<T*>(memory);
    for (size_t i = 0; i < count; ++i)
        new (elements + i) T();
    return elements;
}

// Destroys a record of Construct and gives its memory back; null is ignored.
template <class T> void Destroy(T* record, Allocator& allocator)
{
    if (record == nullptr)
        return;
    record->~T();
    allocator.Deallocate(record);
}
} // namespace memory
} // namespace gaitrix
