/*
 * Holds the contents of memory files in two ways: as a table of equal blocks that grows without
 * moving data, or as one contiguous buffer that may belong to someone else. Reads, writes and
 * length changes each take the object's mutex. Lock keeps that mutex until Unlock, so the two must
 * be called as a pair. In both stores, bytes that were skipped over or cut off read as zeros once
 * the length covers them.
 */
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileData.h"

#include <algorithm>
#include <cstring>

// A block size of 0 falls back to the default, since the size is used as a divisor. Only table
// slots are reserved here; blocks are allocated when they are first needed.
MultiBlocksMemoryFileData::MultiBlocksMemoryFileData(MemLabelId label, uint64_t blockSize)
    : m_Label(label), m_BlockSize(blockSize > 0 ? blockSize : kDefaultBlockSize), m_Blocks(label), m_Length(0)
{
    m_Blocks.reserve(kDefaultReservedBlocks);
}

MultiBlocksMemoryFileData::~MultiBlocksMemoryFileData()
{
    for (uint8_t* block : m_Blocks)
    {
        if (block != nullptr)
            ORVIK_FREE(m_Label, block);
    }
}

// Returns with the mutex held, even for an empty file, where the pointer is null. Contents that
// fit one block are handed out directly. Longer ones are gathered into a contiguous copy, and
// changes to that copy do not reach the blocks.
bool MultiBlocksMemoryFileData::Lock(void** data)
{
    m_Mutex.Lock();
    if (m_Length == 0)
    {
        *data = nullptr;
        return true;
    }
    if (m_Length <= m_BlockSize)
    {
        // A file made by SetLength alone has no block yet.
        if (m_Blocks[0] == nullptr)
        {
            m_Blocks[0] = static_cast<uint8_t*>(ORVIK_MALLOC_ALIGNED(m_Label, static_cast<size_t>(m_BlockSize), 16));
            std::memset(m_Blocks[0], 0, static_cast<size_t>(m_BlockSize));
        }
        *data = m_Blocks[0];
        return true;
    }
    void* copy = ORVIK_MALLOC_ALIGNED(m_Label, static_cast<size_t>(m_Length), 16);
    // Read takes m_Mutex again, so this needs a mutex that its owner may lock twice.
    Read(0, m_Length, copy);
    *data = copy;
    return true;
}

void MultiBlocksMemoryFileData::Unlock(void* data)
{
    // Only the gathered copy is freed. It is recognised by not being the first block, which still
    // belongs to the table.
    if (data != nullptr && (m_Blocks.empty() || data != m_Blocks[0]))
        ORVIK_FREE(m_Label, data);
    m_Mutex.Unlock();
}

uint64_t MultiBlocksMemoryFileData::Read(uint64_t position, uint64_t size, void* buffer) const
{
    Mutex::AutoLock lock(m_Mutex);
    if (position >= m_Length)
        return 0;
    const uint64_t count = std::min(size, m_Length - position);
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t done = 0;
    while (done < count)
    {
        const uint64_t at = position + done;
        const uint64_t block = at / m_BlockSize;
        if (block >= m_Blocks.size())
            break;
        const uint64_t offset = at % m_BlockSize;
        const size_t n = static_cast<size_t>(std::min(m_BlockSize - offset, count - done));
        // A null slot is a stretch that was never written; it reads as zeros and takes no memory.
        if (const uint8_t* data = m_Blocks[static_cast<size_t>(block)])
            std::memcpy(out + done, data + offset, n);
        else
            std::memset(out + done, 0, n);
        done += n;
    }
    return done;
}

uint64_t MultiBlocksMemoryFileData::Write(uint64_t position, uint64_t size, const void* data)
{
    // Refuses a range whose end would wrap around 64 bits, which would make the slot count below
    // far too small.
    if (size == 0 || position > UINT64_MAX - size)
        return 0;
    Mutex::AutoLock lock(m_Mutex);
    // With blocks of 1024 bytes, 100 bytes at 1000 end at 1100 and need 1100 / 1024 + 1 = 2 slots;
    // 24 bytes go into the first block and 76 into the second. An end exactly on a boundary adds a
    // slot that stays null.
    const uint64_t slots = (position + size) / m_BlockSize + 1;
    if (slots > m_Blocks.size())
    {
        if (slots > dynamic_array<uint8_t*>::kMaxCount)
            return 0;
        m_Blocks.resize_initialized(static_cast<size_t>(slots), nullptr);
        if (m_Blocks.size() < slots)
            return 0;
    }
    const uint8_t* in = static_cast<const uint8_t*>(data);
    uint64_t done = 0;
    while (done < size)
    {
        const uint64_t at = position + done;
        const size_t block = static_cast<size_t>(at / m_BlockSize);
        const size_t offset = static_cast<size_t>(at % m_BlockSize);
        const size_t n = static_cast<size_t>(std::min<uint64_t>(m_BlockSize - offset, size - done));
        // A reference to the slot, so that a block allocated below lands in the table. It stays
        // valid because the table is not resized inside the loop.
        uint8_t*& target = m_Blocks[block];
        if (target == nullptr)
        {
            target = static_cast<uint8_t*>(ORVIK_MALLOC_ALIGNED(m_Label, static_cast<size_t>(m_BlockSize), 16));
            // What this write does not cover must read as zeros, as it did before.
            std::memset(target, 0, offset);
            std::memset(target + offset + n, 0, static_cast<size_t>(m_BlockSize) - offset - n);
        }
        std::memcpy(target + offset, in + done, n);
        done += n;
    }
    m_Length = std::max(m_Length, position + done);
    return done;
}

void MultiBlocksMemoryFileData::SetLength(uint64_t length)
{
    Mutex::AutoLock lock(m_Mutex);
    // Rounds up without adding to length, which could overflow. With blocks of 1000 bytes, 2500
    // keeps 3 blocks and 2000 keeps 2. Growing adds null slots only.
    const uint64_t keep = length / m_BlockSize + (length % m_BlockSize ? 1 : 0);
    if (keep > dynamic_array<uint8_t*>::kMaxCount)
        return;
    for (size_t i = static_cast<size_t>(keep); i < m_Blocks.size(); ++i)
    {
        if (m_Blocks[i] != nullptr)
            ORVIK_FREE(m_Label, m_Blocks[i]);
    }
    m_Blocks.resize_initialized(static_cast<size_t>(keep), nullptr);
    if (m_Blocks.size() != keep)
        return;
    // Bytes cut off in the last kept block read as zeros if the file grows again.
    const uint64_t tail = length % m_BlockSize;
    // For a cut to 2500 with blocks of 1000, this clears bytes 500 to 999 of the third block. A
    // tail other than 0 means that keep is at least 1, so the index cannot wrap.
    if (tail != 0 && length < m_Length && m_Blocks[static_cast<size_t>(keep - 1)] != nullptr)
        std::memset(m_Blocks[static_cast<size_t>(keep - 1)] + tail, 0, static_cast<size_t>(m_BlockSize - tail));
    m_Length = length;
}

uint64_t MultiBlocksMemoryFileData::Size() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Length;
}

// Given data is used in place and counts as contents at once. A size without data only reserves
// capacity, and the length stays 0.
SingleBlockMemoryFileData::SingleBlockMemoryFileData(MemLabelId label, void* data, uint64_t size, bool takeOwnership)
    : m_Label(label), m_Data(nullptr), m_Length(0), m_Capacity(0), m_Owned(true)
{
    if (data != nullptr && size > 0)
    {
        m_Data = static_cast<uint8_t*>(data);
        m_Length = size;
        m_Capacity = size;
        m_Owned = takeOwnership;
    }
    else if (data == nullptr && size > 0)
    {
        m_Data = static_cast<uint8_t*>(ORVIK_MALLOC(m_Label, static_cast<size_t>(size)));
        m_Capacity = size;
    }
}

SingleBlockMemoryFileData::~SingleBlockMemoryFileData()
{
    if (m_Owned && m_Data != nullptr)
        ORVIK_FREE(m_Label, m_Data);
}

// The pointer is good only until Unlock, since a later Write or SetLength may move the buffer.
bool SingleBlockMemoryFileData::Lock(void** data)
{
    m_Mutex.Lock();
    *data = m_Length > 0 ? m_Data : nullptr;
    return true;
}

void SingleBlockMemoryFileData::Unlock(void*)
{
    m_Mutex.Unlock();
}

uint64_t SingleBlockMemoryFileData::Read(uint64_t position, uint64_t size, void* buffer) const
{
    Mutex::AutoLock lock(m_Mutex);
    if (position >= m_Length)
        return 0;
    const uint64_t count = std::min(size, m_Length - position);
    std::memcpy(buffer, m_Data + position, static_cast<size_t>(count));
    return count;
}

// The new buffer is filled before the old one is let go, so a failure leaves the contents as they
// were. A borrowed buffer, which SetLength can bring here, is copied but not freed, and the object
// owns its memory from then on.
bool SingleBlockMemoryFileData::Grow(uint64_t capacity)
{
    if (capacity > SIZE_MAX / 2)
        return false;
    uint8_t* grown = static_cast<uint8_t*>(ORVIK_MALLOC_NULL(m_Label, static_cast<size_t>(capacity)));
    if (grown == nullptr)
        return false;
    if (m_Length > 0)
        std::memcpy(grown, m_Data, static_cast<size_t>(m_Length));
    if (m_Owned && m_Data != nullptr)
        ORVIK_FREE(m_Label, m_Data);
    m_Data = grown;
    m_Capacity = capacity;
    m_Owned = true;
    return true;
}

uint64_t SingleBlockMemoryFileData::Write(uint64_t position, uint64_t size, const void* data)
{
    Mutex::AutoLock lock(m_Mutex);
    if (!m_Owned)
    {
        if (position >= m_Capacity)
            return 0;
        // A borrowed buffer is not grown by writing, so the write is cut to fit: with a capacity
        // of 100, 20 bytes at 90 store 10.
        size = std::min(size, m_Capacity - position);
    }
    if (size == 0 || position > UINT64_MAX - size)
        return 0;
    const uint64_t end = position + size;
    if (end > m_Length)
    {
        // At least doubling keeps a run of small appends from copying everything each time: at
        // capacity 64, a write ending at 70 grows to 128.
        if (end > m_Capacity && !Grow(std::max(end, m_Capacity * 2)))
            return 0;
        // Bytes skipped over read as zeros, never as stale memory.
        if (position > m_Length)
            std::memset(m_Data + m_Length, 0, static_cast<size_t>(position - m_Length));
        m_Length = end;
    }
    std::memcpy(m_Data + position, data, static_cast<size_t>(size));
    return size;
}

void SingleBlockMemoryFileData::SetLength(uint64_t length)
{
    Mutex::AutoLock lock(m_Mutex);
    // Grows to the exact length, without doubling. Shrinking keeps the capacity and leaves old
    // bytes behind the end, which is why growing again has to clear them.
    if (length > m_Capacity && !Grow(length))
        return;
    if (length > m_Length)
        std::memset(m_Data + m_Length, 0, static_cast<size_t>(length - m_Length));
    m_Length = length;
}

uint64_t SingleBlockMemoryFileData::Size() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Length;
}
