// Writes an "OrvikArchive" container (block layout, version 5) from files
// found through the virtual file system: Initialize, then any sequence of
// BeginBlock / BeginStreamBlock and AppendFile, then Finalize. With the
// header first the data goes to "<archive>.tmp" and is copied behind the
// header at the end.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Utilities/Compression.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

class ArchiveFileSystemCreator
{
public:
    static constexpr uint32_t kStreamBufferSize = 0x800000;

    struct ArchiveItem
    {
        uint64_t offset;
        uint64_t size;
        uint32_t flags; // 1 for a folder
        std::string archivePath;
        std::string sourcePath;
    };

    struct StorageBlock
    {
        uint64_t uncompressedStart;
        uint64_t storedStart; // relative to the data offset
        uint32_t compression;
        uint32_t flags; // 1 stream block, 0 chunk block, 0x80000000 end marker
    };

    ArchiveFileSystemCreator();
    ~ArchiveFileSystemCreator();
    ArchiveFileSystemCreator(const ArchiveFileSystemCreator&) = delete;
    ArchiveFileSystemCreator& operator=(const ArchiveFileSystemCreator&) = delete;

    bool Initialize(const std::string& archivePath, bool headerLast);
    // A series of chunk blocks of at most chunkSize input bytes each.
    bool BeginBlock(CompressionType compression, uint64_t chunkSize);
    // One block compressed as a single stream.
    bool BeginStreamBlock(CompressionType compression);
    // A file or folder; the same source twice shares its bytes.
    bool AppendFile(const std::string& sourcePath, const std::string& archivePath);
    bool StoreCurrentBlock(bool final);
    bool Finalize();

    bool WriteSigAndHeaderOffset(FileAccessor& accessor, uint64_t headerOffset);
    bool WriteHeader(FileAccessor& accessor);

    static uint64_t EstimateHeaderSize(uint64_t a, uint64_t b, uint64_t c);
    static void AlignIndexFilePos(uint64_t& position, uint64_t alignment);

private:
    typedef std::map<std::string, ArchiveItem, std::less<>, stl_allocator<std::pair<const std::string, ArchiveItem>, kMemFileId>> ItemMap;

    bool StoreChunk();
    bool StoreStream(bool final);
    bool WriteAt(uint64_t position, const void* data, uint64_t size);
    void ReleaseCompressor();

    std::string m_ArchivePath;
    ItemMap m_Items;
    std::vector<StorageBlock, stl_allocator<StorageBlock, kMemFileId>> m_Blocks;
    FileAccessor m_Accessor;
    uint64_t m_DataStart;
    uint64_t m_StoredSize;
    uint64_t m_UncompressedSize;
    Hash128 m_Hash;
    uint32_t m_Reserved;
    bool m_HeaderLast;
    bool m_StreamBlock;
    CompressionType m_Compression;
    uint64_t m_ChunkSize;
    Compressor* m_Compressor;
    dynamic_array<uint8_t> m_Input;
    dynamic_array<uint8_t> m_Output;
    StorageBlock m_CurrentBlock;
    bool m_BlockOpen;
};
