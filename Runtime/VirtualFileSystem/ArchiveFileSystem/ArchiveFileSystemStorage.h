// One opened archive container ("OrvikArchive" block layout, or the
// "OrvikWeb"/"OrvikRaw" stream layout) read by offset of its uncompressed
// address space. Reads may come from several threads at once: positioned
// reads of the file are serialised by the file mutex, and windows of
// compressed blocks are shared through a small cache.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/Compression.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

class FileSystemEntry;

class ArchiveFileSystemStorage
{
public:
    static constexpr uint32_t kVersion = 5;
    static const char* const kSignature; // "OrvikArchive"
    static constexpr uint32_t kDefaultChunkSize = 0x40000;
    static constexpr uint32_t kDefaultVolumeSize = 0x20000000;
    static constexpr uint32_t kDefaultCompression = 3;
    static constexpr uint32_t kInvalidOffset = 0xFFFFFFFFu;
    static constexpr uint64_t kInvalidOffset64 = 0xFFFFFFFFFFFFFFFFull;
    static constexpr uint32_t kInvalidIndex = 0xFFFFFFFFu;
    static constexpr uint32_t kInvalidBlockIndex = 0xFFFFFFFFu;
    static constexpr uint32_t kStreamBufferSize = 0x10000;
    static constexpr double kLRUTimeThreshold = 0.5;

    // Entry flag: a folder (no bytes).
    static constexpr uint32_t kNodeFlagDirectory = 1;
    // Block flags: one stream over the whole block; the end marker.
    static constexpr uint32_t kBlockFlagStream = 1;
    static constexpr uint32_t kBlockFlagEndMarker = 0x80000000u;

    // ParseHeader results.
    enum
    {
        kParseOK = 0,
        kParseReadFailed = 1,
        kParseInvalid = 0xFFFFFFFFu
    };

    struct Node
    {
        uint64_t offset; // in the uncompressed address space
        uint64_t size;
        uint32_t flags;
        std::string path;
    };

    struct StorageBlock
    {
        uint64_t offset; // stored offset, relative to the data offset
        uint32_t compression;
        uint32_t flags;
    };

    typedef std::vector<Node, stl_allocator<Node, kMemFileId>> NodeList;
    typedef std::vector<StorageBlock, stl_allocator<StorageBlock, kMemFileId>> BlockList;

    struct Header
    {
        Header()
            : m_Version(0), m_Reserved(0), m_DataSize(0), m_DirectoryOffset(0), m_DataOffset(0), m_NodeCount(0), m_BlockCount(0),
              m_BlockOffsets(kMemFile)
        {
        }

        std::string m_Signature;
        uint32_t m_Version;
        std::string m_PlayerVersion;
        std::string m_EngineVersion;
        Hash128 m_Hash;
        uint32_t m_Reserved;
        uint32_t m_DataSize;
        uint32_t m_DirectoryOffset;
        uint32_t m_DataOffset;
        uint32_t m_NodeCount;
        NodeList m_Nodes;
        uint32_t m_BlockCount;
        dynamic_array<uint64_t> m_BlockOffsets; // B + 1 uncompressed starts
        BlockList m_Blocks;                     // B + 1, the last is the end marker
    };

    // A window of one block's uncompressed bytes, shared between readers.
    struct CachedBlock
    {
        CachedBlock();

        uint32_t blockIndex;
        uint64_t windowStart;
        dynamic_array<uint8_t> window;
        std::atomic<int32_t> users;
        std::atomic<int32_t> busy;
        std::atomic<double> lastUsed; // seconds since start-up at the last release
        void* streamState;
        dynamic_array<uint8_t> input;
        uint64_t inputPosition;
        uint64_t storedRead;
    };

    ArchiveFileSystemStorage();
    ~ArchiveFileSystemStorage();
    ArchiveFileSystemStorage(const ArchiveFileSystemStorage&) = delete;
    ArchiveFileSystemStorage& operator=(const ArchiveFileSystemStorage&) = delete;

    // Open for reading and parse; true only when both succeed.
    bool Initialize(const char* path);
    bool Initialize(const FileSystemEntry& entry);

    // 0 on success, 1 when a read or seek comes back short, 0xFFFFFFFF when
    // the container is not one this reader accepts or its tables are
    // inconsistent (counts beyond the file, offsets out of order or past the
    // file, entries past the address space, entry paths that climb out).
    uint32_t ParseHeader();

    // Copies size bytes from the uncompressed offset on; count is what was
    // copied (fewer when the read runs past the last block).
    bool Read(uint64_t offset, uint64_t size, void* buffer, uint64_t& count);
    bool ReadBlock(uint32_t blockIndex, uint64_t offsetInBlock, uint64_t size, void* buffer);
    bool ReadFromStorage(uint64_t offset, uint64_t size, void* buffer);

    // Appends a record per entry whose path begins with the prefix.
    bool Enumerate(const std::string& prefix, FileEntryInfoList* listing, int flags) const;
    const Node* FindNode(const std::string& path) const;

    const Header& GetHeader() const { return m_Header; }
    // The archive file; ParseHeader reads through it once it is open.
    FileAccessor& GetFileAccessor() { return m_Accessor; }
    // The total size of the uncompressed address space.
    uint64_t GetUncompressedSize() const { return m_Header.m_BlockCount == 0 ? 0 : m_Header.m_BlockOffsets[m_Header.m_BlockCount]; }
    uint64_t GetBytesRead() const { return m_BytesRead.load(std::memory_order_relaxed); }

    // The clock that ages the cached windows: seconds, GetTimeSinceStartup
    // unless another is set (before the first read).
    typedef double ClockFunction();
    void SetClock(ClockFunction* clock) { m_Clock = clock; }

    std::string m_MountPrefix;

private:
    uint64_t BlockLength(uint32_t blockIndex) const;
    uint64_t StoredLength(uint32_t blockIndex) const;
    bool IsStreamBlock(uint32_t blockIndex) const;
    // Both this block and the next are stored as is, the next right behind.
    bool IsContiguousStored(uint32_t blockIndex) const;

    CachedBlock* AcquireCachedBlock(uint32_t blockIndex, uint64_t offsetInBlock);
    CachedBlock* AcquireAndPrefillUnusedBlock(uint32_t blockIndex);
    void ReleaseCachedBlock(CachedBlock* block);
    void ReinitCachedBlock(CachedBlock* block, uint32_t blockIndex);
    bool FillChunkCachedBlock(CachedBlock* block);
    bool FillStreamCachedBlock(CachedBlock* block);
    Decompressor* GetDecompressor(uint32_t kind);

    Header m_Header;
    FileAccessor m_Accessor;
    ClockFunction* m_Clock;
    std::atomic<uint64_t> m_BytesRead;
    Mutex m_FileMutex;
    dynamic_array<CachedBlock*> m_CachedBlocks;
    Mutex m_CacheMutex;
    Decompressor* m_Decompressors[5];
};
