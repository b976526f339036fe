// Parsing of the container header and directory. The container comes from
// outside: every count is bounded by the bytes that remain, offsets must
// ascend and stay inside the file, entries inside the address space, and
// entry paths relative without "..".
#include <algorithm>
#include <cstring>

#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystemStorage.h"

namespace
{
const char* const kSignatureWeb = "OrvikWeb";
const char* const kSignatureRaw = "OrvikRaw";
const uint64_t kReadAheadSize = 0x10000;
// Smallest encodings: block-layout entry (u64, u64, u32, NUL), stream-layout
// entry (NUL, u32, u32), level (u32, u32), block (u64 start, u64, u32, u32).
const uint64_t kMinNodeSize5 = 21;
const uint64_t kMinNodeSizeStream = 9;
const uint64_t kLevelSize = 8;
const uint64_t kBlockTableRowSize = 24;

// Big-endian reads at a position of the file, through a read-ahead buffer so
// that strings do not cost a file read per byte. Reads count as failed unless
// every byte arrives.
class HeaderCursor
{
public:
    HeaderCursor(FileAccessor& accessor, uint64_t fileSize)
        : m_Accessor(accessor), m_FileSize(fileSize), m_Position(0), m_BufferStart(0), m_Buffer(kMemTempAlloc)
    {
    }

    void Seek(uint64_t position) { m_Position = position; }
    uint64_t Position() const { return m_Position; }
    uint64_t Remaining() const { return m_Position < m_FileSize ? m_FileSize - m_Position : 0; }

    bool ReadBytes(void* out, uint64_t size)
    {
        uint8_t* dst = static_cast<uint8_t*>(out);
        while (size > 0)
        {
            if (!EnsureBuffered())
                return false;
            const uint64_t offset = m_Position - m_BufferStart;
            const uint64_t piece = std::min<uint64_t>(size, m_Buffer.size() - offset);
            std::memcpy(dst, m_Buffer.data() + offset, piece);
            dst += piece;
            size -= piece;
            m_Position += piece;
        }
        return true;
    }

    bool ReadU32(uint32_t& value)
    {
        uint8_t b[4];
        if (!ReadBytes(b, 4))
            return false;
        value = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
        return true;
    }

    bool ReadU64(uint64_t& value)
    {
        uint32_t high, low;
        if (!ReadU32(high) || !ReadU32(low))
            return false;
        value = (uint64_t(high) << 32) | low;
        return true;
    }

    // Bytes up to a NUL, which is consumed and not kept.
    bool ReadString(std::string& value)
    {
        value.reserve(64);
        value.clear();
        for (;;)
        {
            if (!EnsureBuffered())
                return false;
            const uint64_t offset = m_Position - m_BufferStart;
            const char* begin = reinterpret_cast<const char*>(m_Buffer.data()) + offset;
            const size_t available = static_cast<size_t>(m_Buffer.size() - offset);
            const void* nul = std::memchr(begin, 0, available);
            const size_t piece = nul ? static_cast<size_t>(static_cast<const char*>(nul) - begin) : available;
            value.append(begin, piece);
            m_Position += piece;
            if (nul != nullptr)
            {
                ++m_Position;
                return true;
            }
        }
    }

private:
    // At least one byte at the position is buffered.
    bool EnsureBuffered()
    {
        if (m_Position >= m_BufferStart && m_Position < m_BufferStart + m_Buffer.size())
            return true;
        m_Buffer.resize_uninitialized(kReadAheadSize);
        uint64_t got = 0;
        if (!m_Accessor.Read(m_Position, kReadAheadSize, m_Buffer.data(), got) || got == 0)
        {
            m_Buffer.clear();
            return false;
        }
        m_Buffer.resize_uninitialized(static_cast<size_t>(got));
        m_BufferStart = m_Position;
        return true;
    }

    FileAccessor& m_Accessor;
    uint64_t m_FileSize;
    uint64_t m_Position;
    uint64_t m_BufferStart;
    dynamic_array<uint8_t> m_Buffer;
};

// An entry path must stay inside wherever the archive is unpacked or
// mounted: relative, and no ".." component.
bool IsSafeEntryPath(const std::string& path)
{
    if (!path.empty() && (path[0] == '/' || path[0] == '\\'))
        return false;
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = path.size();
        if (end - start == 2 && path[start] == '.' && path[start + 1] == '.')
            return false;
        start = end + 1;
    }
    return true;
}

// The entries lie inside the address space and the blocks' starts and stored
// offsets ascend, the stored data ending inside the file.
bool TablesAreConsistent(const ArchiveFileSystemStorage::Header& header, uint64_t fileSize)
{
    const uint32_t blockCount = header.m_BlockCount;
    uint64_t total = 0;
    if (blockCount != 0)
    {
        for (uint32_t i = 0; i < blockCount; ++i)
        {
            const uint64_t length = header.m_BlockOffsets[i + 1] - header.m_BlockOffsets[i];
            const uint64_t stored = header.m_Blocks[i + 1].offset - header.m_Blocks[i].offset;
            if (header.m_BlockOffsets[i + 1] < header.m_BlockOffsets[i] || header.m_Blocks[i + 1].offset < header.m_Blocks[i].offset)
                return false;
            // A stored block is read in place: it must not reach into the
            // next one. (The single block made up for the stream layout
            // takes its stored end from the level table, which may be 0.)
            if (header.m_Version == 5 && header.m_Blocks[i].compression == kCompressionNone && stored < length)
                return false;
        }
        total = header.m_BlockOffsets[blockCount];
        const uint64_t storedEnd = header.m_Blocks[blockCount].offset;
        if (header.m_DataOffset > fileSize || storedEnd > fileSize - header.m_DataOffset)
            return false;
    }
    for (const ArchiveFileSystemStorage::Node& node : header.m_Nodes)
    {
        if (node.offset > total || node.size > total - node.offset)
            return false;
    }
    return true;
}
} // namespace

uint32_t ArchiveFileSystemStorage::ParseHeader()
{
    if (!m_Accessor.Seek(0, kBeginning))
        return kParseInvalid;
    const uint64_t fileSize = m_Accessor.Size();
    HeaderCursor in(m_Accessor, fileSize);
    Header& h = m_Header;

    if (!in.ReadString(h.m_Signature))
        return kParseReadFailed;
    const bool isArchive = h.m_Signature == kSignature;
    const bool isWeb = h.m_Signature == kSignatureWeb;
    if (!isArchive && !isWeb && h.m_Signature != kSignatureRaw)
        return kParseInvalid;

    uint64_t headerOffset = 0;
    if (isArchive)
    {
        if (!in.ReadU64(headerOffset))
            return kParseReadFailed;
        if (headerOffset > fileSize)
            return kParseInvalid;
        in.Seek(headerOffset);
    }

    if (!in.ReadU32(h.m_Version))
        return kParseReadFailed;
    if (h.m_Version > kVersion)
        return kParseInvalid;
    if (!in.ReadString(h.m_PlayerVersion) || !in.ReadString(h.m_EngineVersion))
        return kParseReadFailed;
    if (h.m_Version >= 4)
    {
        if (!in.ReadBytes(h.m_Hash.hashData.bytes, 16) || !in.ReadU32(h.m_Reserved))
            return kParseReadFailed;
    }
    if (!in.ReadU32(h.m_DataSize) || !in.ReadU32(h.m_DirectoryOffset))
        return kParseReadFailed;

    if (h.m_Version == 5)
    {
        if (h.m_DirectoryOffset > fileSize - headerOffset)
            return kParseInvalid;
        in.Seek(headerOffset + h.m_DirectoryOffset);
        if (!in.ReadU32(h.m_DataOffset) || !in.ReadU32(h.m_NodeCount))
            return kParseReadFailed;
        if (h.m_DataOffset > fileSize)
            return kParseInvalid;
        // Each entry takes at least 21 bytes and the block count follows.
        if (uint64_t(h.m_NodeCount) * kMinNodeSize5 + 4 > in.Remaining())
            return kParseInvalid;
        h.m_Nodes.reserve(h.m_NodeCount);
        for (uint32_t i = 0; i < h.m_NodeCount; ++i)
        {
            Node node;
            if (!in.ReadU64(node.offset) || !in.ReadU64(node.size) || !in.ReadU32(node.flags) || !in.ReadString(node.path))
                return kParseReadFailed;
            if (!IsSafeEntryPath(node.path))
                return kParseInvalid;
            h.m_Nodes.push_back(std::move(node));
        }
        if (!in.ReadU32(h.m_BlockCount))
            return kParseReadFailed;
        if (h.m_BlockCount != 0)
        {
            // B + 1 rows; 64-bit so that B = 0xFFFFFFFF cannot wrap.
            const uint64_t rows = uint64_t(h.m_BlockCount) + 1;
            if (rows * kBlockTableRowSize > in.Remaining())
                return kParseInvalid;
            h.m_BlockOffsets.resize_uninitialized(static_cast<size_t>(rows));
            for (uint64_t i = 0; i < rows; ++i)
            {
                if (!in.ReadU64(h.m_BlockOffsets[i]))
                    return kParseReadFailed;
            }
            h.m_Blocks.reserve(static_cast<size_t>(rows));
            for (uint64_t i = 0; i < rows; ++i)
            {
                StorageBlock block;
                if (!in.ReadU64(block.offset) || !in.ReadU32(block.compression) || !in.ReadU32(block.flags))
                    return kParseReadFailed;
                h.m_Blocks.push_back(block);
            }
        }
    }
    else
    {
        uint32_t levelsUntilLoadable = 0;
        uint32_t levelCount = 0;
        if (!in.ReadU32(levelsUntilLoadable) || !in.ReadU32(levelCount))
            return kParseReadFailed;
        if (uint64_t(levelCount) * kLevelSize > in.Remaining())
            return kParseInvalid;
        uint32_t lastStoredEnd = 0;
        for (uint32_t i = 0; i < levelCount; ++i)
        {
            uint32_t storedEnd, uncompressedEnd;
            if (!in.ReadU32(storedEnd) || !in.ReadU32(uncompressedEnd))
                return kParseReadFailed;
            lastStoredEnd = storedEnd;
        }
        if (h.m_DirectoryOffset > fileSize - headerOffset)
            return kParseInvalid;
        in.Seek(headerOffset + h.m_DirectoryOffset);
        h.m_DataOffset = h.m_DirectoryOffset;
        if (!in.ReadU32(h.m_NodeCount))
            return kParseReadFailed;
        if (uint64_t(h.m_NodeCount) * kMinNodeSizeStream > in.Remaining())
            return kParseInvalid;
        h.m_Nodes.reserve(h.m_NodeCount);
        uint64_t base = 0;
        uint64_t total = 0;
        for (uint32_t i = 0; i < h.m_NodeCount; ++i)
        {
            Node node;
            uint32_t offset, size;
            if (!in.ReadString(node.path) || !in.ReadU32(offset) || !in.ReadU32(size))
                return kParseReadFailed;
            if (!IsSafeEntryPath(node.path))
                return kParseInvalid;
            if (i == 0)
                base = offset;
            // The first entry is the base of the address space.
            if (offset < base)
                return kParseInvalid;
            node.offset = offset - base;
            node.size = size;
            node.flags = 0;
            total += size;
            h.m_Nodes.push_back(std::move(node));
        }
        if (lastStoredEnd < base || uint64_t(h.m_DataOffset) + base > 0xFFFFFFFFu)
            return kParseInvalid;
        h.m_DataOffset = static_cast<uint32_t>(h.m_DataOffset + base);
        h.m_BlockCount = 1;
        h.m_BlockOffsets.push_back(0);
        h.m_BlockOffsets.push_back(total);
        h.m_Blocks.push_back(StorageBlock{0, isWeb ? uint32_t(kCompressionLzma) : uint32_t(kCompressionNone), kBlockFlagStream});
        h.m_Blocks.push_back(StorageBlock{lastStoredEnd - base, kCompressionNone, kBlockFlagEndMarker});
    }

    if (!TablesAreConsistent(h, fileSize))
        return kParseInvalid;
    m_BytesRead.store(h.m_DataOffset, std::memory_order_relaxed);
    return kParseOK;
}
