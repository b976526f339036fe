/*
 * Serves random reads from an archive by mapping offsets in the uncompressed data to blocks. Read
 * splits a request by block and ReadBlock either goes straight to the file or copies from a cache
 * of decoded windows. In a cached block, busy marks one thread's exclusive claim and users counts
 * the readers that keep it from being given to another index. m_CacheMutex guards the cache list,
 * the block indices and the decompressor slots, while m_FileMutex guards the accessor. A
 * successful Initialize has to come before any read.
 */
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystemStorage.h"

#include <algorithm>
#include <cstring>

#include "PlatformDependent/Linux/Foundation/TimeSinceStartup.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

const char* const ArchiveFileSystemStorage::kSignature = "OrvikArchive";

namespace
{
// Pause between checks while another thread fills a chunk block.
const double kBusyWaitSeconds = 0.01;
const uint32_t kDecompressorSlots = 5;
} // namespace

// A new block starts out busy, so its creator already holds the claim when it enters the cache
// list.
ArchiveFileSystemStorage::CachedBlock::CachedBlock()
    : blockIndex(kInvalidBlockIndex), windowStart(kInvalidOffset), window(kMemFile), users(0), busy(1), lastUsed(0.0), streamState(nullptr),
      input(kMemFile), inputPosition(0), storedRead(0)
{
}

ArchiveFileSystemStorage::ArchiveFileSystemStorage() : m_Clock(&GetTimeSinceStartup), m_BytesRead(0), m_CachedBlocks(kMemFile)
{
    std::fill(m_Decompressors, m_Decompressors + kDecompressorSlots, nullptr);
}

// Nothing here waits for readers, so all reads must have ended before the storage is destroyed.
ArchiveFileSystemStorage::~ArchiveFileSystemStorage()
{
    for (Decompressor*& decompressor : m_Decompressors)
    {
        if (decompressor != nullptr)
            ORVIK_DELETE(decompressor, kMemFile);
    }
    for (CachedBlock* block : m_CachedBlocks)
        ORVIK_DELETE(block, kMemFile);
}

bool ArchiveFileSystemStorage::Initialize(const char* path)
{
    return m_Accessor.Open(path, kReadPermission, kNormalBehavior) && ParseHeader() == kParseOK;
}

bool ArchiveFileSystemStorage::Initialize(const FileSystemEntry& entry)
{
    return m_Accessor.Open(entry, kReadPermission, kNormalBehavior) && ParseHeader() == kParseOK;
}

uint64_t ArchiveFileSystemStorage::BlockLength(uint32_t blockIndex) const
{
    // Needs the entry after the block, which the end marker supplies for the last one. Offsets 0,
    // 100, 150 give lengths 100 and 50.
    return m_Header.m_BlockOffsets[blockIndex + 1] - m_Header.m_BlockOffsets[blockIndex];
}

uint64_t ArchiveFileSystemStorage::StoredLength(uint32_t blockIndex) const
{
    return m_Header.m_Blocks[blockIndex + 1].offset - m_Header.m_Blocks[blockIndex].offset;
}

bool ArchiveFileSystemStorage::IsStreamBlock(uint32_t blockIndex) const
{
    return (m_Header.m_Blocks[blockIndex].flags & kBlockFlagStream) != 0;
}

// True when this block and the next are both uncompressed and adjacent in the file, so that one
// file read can cover them.
bool ArchiveFileSystemStorage::IsContiguousStored(uint32_t blockIndex) const
{
    const StorageBlock& block = m_Header.m_Blocks[blockIndex];
    const StorageBlock& next = m_Header.m_Blocks[blockIndex + 1];
    return block.compression == kCompressionNone && next.compression == kCompressionNone &&
           next.offset == block.offset + BlockLength(blockIndex);
}

bool ArchiveFileSystemStorage::Read(uint64_t offset, uint64_t size, void* buffer, uint64_t& count)
{
    const uint32_t blockCount = m_Header.m_BlockCount;
    if (blockCount == 0)
        return false;
    const uint64_t* starts = m_Header.m_BlockOffsets.data();
    // The result is the block's number counted from 1. With starts 0, 100, 150, offset 120 gives
    // 2, which is the block at index 1.
    uint64_t i = static_cast<uint64_t>(std::upper_bound(starts, starts + blockCount + 1, offset) - starts);
    if (i >= blockCount)
    {
        // The search can also land here for the last block, so its range is checked separately. An
        // offset equal to the total length fails, even for a read of zero bytes.
        if (starts[blockCount - 1] <= offset && offset < starts[blockCount])
            i = blockCount;
        else
            return false;
    }
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t done = 0;
    bool first = true;
    while (done < size && i >= 1 && i <= blockCount)
    {
        const uint32_t block = static_cast<uint32_t>(i - 1);
        // Only the first block can be entered in the middle; later ones are read from their start.
        const uint64_t within = first ? offset - starts[block] : 0;
        first = false;
        uint64_t piece = std::min(size - done, BlockLength(block) - within);
        // Stored blocks that follow each other in the file are read in one go.
        uint32_t last = block;
        // Merging goes on only while the piece reaches exactly to the end of the last block taken.
        // The merged piece may be longer than its first block, which ReadBlock allows for
        // uncompressed data.
        while (done + piece < size && last + 1 < blockCount && within + piece == starts[last + 1] - starts[block] &&
               IsContiguousStored(last))
        {
            ++last;
            piece += std::min(size - done - piece, BlockLength(last));
        }
        if (piece != 0 && !ReadBlock(block, within, piece, out + done))
            return false;
        done += piece;
        // Moves to the block after the last merged one; last counts from 0 and i from 1, hence 2.
        i = uint64_t(last) + 2;
    }
    // A request that runs past the end succeeds with a smaller count: 100 bytes from offset 120 of
    // 150 yield 30. On failure count is left untouched.
    count = done;
    return true;
}

bool ArchiveFileSystemStorage::ReadFromStorage(uint64_t offset, uint64_t size, void* buffer)
{
    uint64_t got = 0;
    bool ok;
    {
        // A seek and a read of the shared accessor are one step.
        Mutex::AutoLock lock(m_FileMutex);
        // Block offsets are relative to the data start, so it is added here.
        ok = m_Accessor.Read(uint64_t(m_Header.m_DataOffset) + offset, size, buffer, got);
    }
    if (!ok || got != size)
        return false;
    // Relaxed order is enough, because nothing here is synchronised through this counter.
    m_BytesRead.fetch_add(size, std::memory_order_relaxed);
    return true;
}

bool ArchiveFileSystemStorage::ReadBlock(uint32_t blockIndex, uint64_t offsetInBlock, uint64_t size, void* buffer)
{
    if (blockIndex >= m_Header.m_BlockCount)
        return false;
    const StorageBlock& block = m_Header.m_Blocks[blockIndex];
    if (block.compression == kCompressionNone)
        return ReadFromStorage(block.offset + offsetInBlock, size, buffer);

    // A miss, or a fill by another thread that failed, leads to a fill by this thread. Either way
    // the block comes back counted as in use and must be released.
    CachedBlock* cached = AcquireCachedBlock(blockIndex, offsetInBlock);
    if (cached == nullptr)
        cached = AcquireAndPrefillUnusedBlock(blockIndex);
    if (cached == nullptr)
        return false;

    const bool stream = IsStreamBlock(blockIndex);
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t done = 0;
    while (done < size)
    {
        const uint64_t p = offsetInBlock + done;
        // Reaching the end of a stream window asks for the next one; a chunk window covers its
        // whole block and needs no refill.
        if (stream && p >= cached->windowStart + cached->window.size())
        {
            if (!FillStreamCachedBlock(cached) || cached->window.empty())
                break;
            continue;
        }
        const uint64_t windowEnd = cached->windowStart + cached->window.size();
        // Leaving the loop instead of returning makes sure the block is released; the incomplete
        // count then reports the failure.
        if (p < cached->windowStart || p >= windowEnd)
            break;
        const uint64_t piece = std::min(size - done, windowEnd - p);
        std::memcpy(out + done, cached->window.data() + (p - cached->windowStart), static_cast<size_t>(piece));
        done += piece;
    }
    ReleaseCachedBlock(cached);
    return done == size;
}

ArchiveFileSystemStorage::CachedBlock* ArchiveFileSystemStorage::AcquireCachedBlock(uint32_t blockIndex, uint64_t offsetInBlock)
{
    const bool stream = IsStreamBlock(blockIndex);
    Mutex::AutoLock lock(m_CacheMutex);
    for (CachedBlock* cached : m_CachedBlocks)
    {
        if (cached->blockIndex != blockIndex)
            continue;
        if (stream)
        {
            int32_t idle = 0;
            if (!cached->busy.compare_exchange_strong(idle, 1))
                continue;
            // The end is included because ReadBlock refills from there. For a window from 1000 to
            // 2000, offset 2000 is accepted, while 999 and 2001 are not.
            if (cached->windowStart <= offsetInBlock && offsetInBlock <= cached->windowStart + cached->window.size())
            {
                cached->users.fetch_add(1);
                return cached;
            }
            cached->busy.store(0);
            continue;
        }
        // A chunk block may still be filling: wait without the cache mutex.
        // Counting ourselves as a user first keeps it from being re-targeted
        // meanwhile.
        cached->users.fetch_add(1);
        // The filling thread needs this mutex in GetDecompressor, so waiting with it held would
        // stall both threads.
        m_CacheMutex.Unlock();
        while (cached->busy.load() != 0)
            Thread::Sleep(kBusyWaitSeconds);
        m_CacheMutex.Lock();
        // A failed fill clears the index, which is why it is checked again. Both outcomes return
        // at once: the list may have grown while unlocked, so the loop must not continue with its
        // old iterator.
        if (cached->blockIndex != blockIndex)
        {
            cached->users.fetch_sub(1);
            return nullptr;
        }
        return cached;
    }
    return nullptr;
}

ArchiveFileSystemStorage::CachedBlock* ArchiveFileSystemStorage::AcquireAndPrefillUnusedBlock(uint32_t blockIndex)
{
    CachedBlock* candidate = nullptr;
    {
        Mutex::AutoLock lock(m_CacheMutex);
        const double now = m_Clock();
        for (CachedBlock* cached : m_CachedBlocks)
        {
            int32_t idle = 0;
            if (!cached->busy.compare_exchange_strong(idle, 1))
                continue;
            const double lastUsed = cached->lastUsed.load();
            // Only blocks without users that have rested long enough qualify, and the least
            // recently used wins. Of two such blocks last used at 3.0 and 1.0, the first is
            // claimed, then given back when the second turns up.
            if (cached->users.load() != 0 || now - lastUsed < kLRUTimeThreshold ||
                (candidate != nullptr && lastUsed >= candidate->lastUsed.load()))
            {
                cached->busy.store(0);
                continue;
            }
            if (candidate != nullptr)
                candidate->busy.store(0);
            candidate = cached;
        }
        // When no block qualifies the cache grows by one instead of waiting.
        if (candidate == nullptr)
        {
            candidate = ORVIK_NEW(CachedBlock, kMemFile)();
            ReinitCachedBlock(candidate, blockIndex);
            m_CachedBlocks.push_back(candidate);
        }
        else
            ReinitCachedBlock(candidate, blockIndex);
        // A plain store is enough: the count is zero here and is only raised under the mutex.
        candidate->users.store(1);
    }

    // Filling happens outside the lock, since GetDecompressor takes the same mutex and other
    // readers can go on meanwhile. The busy claim protects the block until then.
    const bool filled = IsStreamBlock(blockIndex) ? FillStreamCachedBlock(candidate) : FillChunkCachedBlock(candidate);
    if (filled)
    {
        // Readers may share a chunk window; a stream window stays ours.
        if (!IsStreamBlock(blockIndex))
            candidate->busy.store(0);
        return candidate;
    }
    Mutex::AutoLock lock(m_CacheMutex);
    // Clearing the index under the mutex tells waiting readers that the window is unusable; they
    // drop their own count and try a fill themselves.
    candidate->blockIndex = kInvalidBlockIndex;
    candidate->users.fetch_sub(1);
    candidate->busy.store(0);
    return nullptr;
}

void ArchiveFileSystemStorage::ReleaseCachedBlock(CachedBlock* cached)
{
    // Has to be worked out before the user count drops, because an idle chunk block can then be
    // given to another index.
    const bool stream = cached->blockIndex != kInvalidBlockIndex && IsStreamBlock(cached->blockIndex);
    cached->lastUsed.store(m_Clock());
    cached->users.fetch_sub(1);
    if (stream)
        cached->busy.store(0);
}

// The caller must hold the busy claim and the cache mutex, as lookups compare blockIndex under
// that mutex.
void ArchiveFileSystemStorage::ReinitCachedBlock(CachedBlock* cached, uint32_t blockIndex)
{
    // Stream states would come from a stream decoder; the codec interface
    // has none, so there is never a state to release.
    cached->streamState = nullptr;
    cached->blockIndex = blockIndex;
    cached->windowStart = 0;
    cached->window.clear();
    cached->input.clear();
    cached->inputPosition = 0;
    cached->storedRead = 0;
}

bool ArchiveFileSystemStorage::FillChunkCachedBlock(CachedBlock* cached)
{
    const uint32_t index = cached->blockIndex;
    const StorageBlock& block = m_Header.m_Blocks[index];
    const uint64_t length = BlockLength(index);
    const uint64_t stored = StoredLength(index);
    Decompressor* decompressor = GetDecompressor(block.compression);
    cached->windowStart = 0;
    // This path needs no decompressor, so the null check comes after it.
    if (stored == length)
    {
        // Stored as is (what the writer does when compression does not pay).
        cached->window.resize_uninitialized(static_cast<size_t>(length));
        return ReadFromStorage(block.offset, length, cached->window.data());
    }
    if (decompressor == nullptr)
        return false;
    cached->input.resize_uninitialized(static_cast<size_t>(stored));
    if (!ReadFromStorage(block.offset, stored, cached->input.data()))
        return false;
    cached->window.resize_uninitialized(static_cast<size_t>(length));
    size_t produced = static_cast<size_t>(length);
    if (!decompressor->Decompress(cached->input.data(), cached->input.size(), cached->window.data(), &produced))
        return false;
    // Output shorter than the block table promises is a failure, as readers take the window to
    // cover the whole block.
    return produced == length;
}

bool ArchiveFileSystemStorage::FillStreamCachedBlock(CachedBlock* cached)
{
    // The codec interface decodes whole chunks only: without a stream decoder
    // no window of a compressed stream block can be produced.
    (void)cached;
    return false;
}

Decompressor* ArchiveFileSystemStorage::GetDecompressor(uint32_t kind)
{
    // The kind comes from the block table and is used as an array index, so it is bounded first.
    if (kind >= kDecompressorSlots)
        return nullptr;
    Mutex::AutoLock lock(m_CacheMutex);
    // Creating under the lock gives one instance per kind, which the storage owns. If creation
    // yields null, the next call tries again.
    if (m_Decompressors[kind] == nullptr)
        m_Decompressors[kind] = CreateDecompressor(static_cast<CompressionType>(kind), kMemFile);
    return m_Decompressors[kind];
}

bool ArchiveFileSystemStorage::Enumerate(const std::string& prefix, FileEntryInfoList* listing, int flags) const
{
    if (listing == nullptr)
        return false;
    bool matched = false;
    for (const Node& node : m_Header.m_Nodes)
    {
        if (!prefix.empty())
        {
            // This is a plain text match, not one by folder: prefix "data" also takes
            // "database.txt". An empty prefix skips the test and considers every entry.
            const bool matches = node.path.compare(0, prefix.size(), prefix) == 0;
            // Matching paths sit together in the sorted directory.
            if (!matches && matched)
                break;
            if (!matches)
                continue;
            matched = true;
        }
        if (IsDroppedByEnumerationFlags(flags, false, false, node.path.c_str()))
            continue;
        FileEntryInfo& info = listing->emplace_back();
        CopyPathCut(info.path, node.path.c_str());
        info.lastModified = DateTime();
        info.isDirectory = false;
        info.isSymLink = false;
        info.isHidden = false;
    }
    return true;
}

// Compares whole paths exactly, including case, one node after another. The result points into the
// header's node list and is valid only while that list stays unchanged.
const ArchiveFileSystemStorage::Node* ArchiveFileSystemStorage::FindNode(const std::string& path) const
{
    for (const Node& node : m_Header.m_Nodes)
    {
        if (node.path == path)
            return &node;
    }
    return nullptr;
}
