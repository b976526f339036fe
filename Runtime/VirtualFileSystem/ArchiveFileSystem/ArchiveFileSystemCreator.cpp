/*
 * Packs files into one archive while tracking two address spaces: uncompressed offsets, which the
 * items record, and stored offsets, which say where blocks lie behind the data start. AppendFile
 * gathers bytes in m_Input and passes a full buffer to StoreChunk or StoreStream, which write it
 * and move the block starts on. m_DataStart, m_StoredSize and m_UncompressedSize link these steps,
 * so a block must be open before files are added. Finalize stores what is left, adds an end marker
 * and writes the directory behind or ahead of the data.
 */
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystemCreator.h"

#include <algorithm>
#include <cstring>

#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystemStorage.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

namespace
{
const char* const kPlayerVersion = "5.x.x";
const char* const kEngineVersion = "5.0.0f2";
// Equals the bytes WriteHeader emits up to and including this field: 4 + 6 + 8 + 16 + 4 + 4 + 4 =
// 46. The 6 and 8 are the version strings with their terminators, so a string of another length
// changes this value and the 54 in WriteHeader.
const uint32_t kDirectoryOffset = 46;

// The most significant byte goes first whatever the host's order, so 46 becomes 00 00 00 2E.
void PutU32(dynamic_array<uint8_t>& out, uint32_t value)
{
    const uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    out.insert(out.end(), bytes, bytes + 4);
}

void PutU64(dynamic_array<uint8_t>& out, uint64_t value)
{
    PutU32(out, uint32_t(value >> 32));
    PutU32(out, uint32_t(value));
}

void PutString(dynamic_array<uint8_t>& out, const std::string& text)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.c_str());
    // The extra byte is the terminator that c_str() guarantees; WriteHeader counts it as the + 1
    // for each path.
    out.insert(out.end(), bytes, bytes + text.size() + 1);
}
} // namespace

ArchiveFileSystemCreator::ArchiveFileSystemCreator()
    : m_DataStart(0), m_StoredSize(0), m_UncompressedSize(0), m_Reserved(0), m_HeaderLast(true), m_StreamBlock(false),
      m_Compression(kCompressionNone), m_ChunkSize(0), m_Compressor(nullptr), m_Input(kMemFile),
      m_Output(kMemFile), m_CurrentBlock{0, 0, kCompressionNone, 0}, m_BlockOpen(false)
{
}

ArchiveFileSystemCreator::~ArchiveFileSystemCreator()
{
    ReleaseCompressor();
}

void ArchiveFileSystemCreator::ReleaseCompressor()
{
    if (m_Compressor != nullptr)
        ORVIK_DELETE(m_Compressor, kMemFile);
}

bool ArchiveFileSystemCreator::Initialize(const std::string& archivePath, bool headerLast)
{
    m_Hash.Reset();
    m_Reserved = 0;
    m_StoredSize = 0;
    m_UncompressedSize = 0;
    m_DataStart = 0;
    m_ArchivePath = archivePath;
    m_HeaderLast = headerLast;
    const std::string target = headerLast ? archivePath : archivePath + ".tmp";
    if (!m_Accessor.Open(target.c_str(), kReadWritePermission) || !m_Accessor.Seek(0, kBeginning) || !m_Accessor.SetLength(0))
        return false;
    // With the header last, the signature is written now with a placeholder offset, which also
    // sets m_DataStart to 21 so that blocks land behind it. Otherwise m_DataStart stays 0, because
    // the temporary file begins directly with block data.
    return !headerLast || WriteSigAndHeaderOffset(m_Accessor, 0);
}

bool ArchiveFileSystemCreator::BeginBlock(CompressionType compression, uint64_t chunkSize)
{
    // A chunk of no bytes could never be filled.
    if (chunkSize == 0)
        return false;
    // Bytes gathered under the previous settings must be stored before the compressor and the
    // chunk size change.
    if (m_BlockOpen && !StoreCurrentBlock(true))
        return false;
    if (m_Compressor != nullptr && m_Compressor->GetCompressionType() != compression)
        ReleaseCompressor();
    m_StreamBlock = false;
    m_Compression = compression;
    m_ChunkSize = chunkSize;
    if (m_Compressor == nullptr)
        m_Compressor = CreateCompressor(compression, kMemFile);
    // Having no compressor is accepted for kCompressionNone, where StoreChunk writes the input
    // unchanged.
    if (m_Compressor == nullptr && compression != kCompressionNone)
        return false;
    m_Input.reserve(static_cast<size_t>(chunkSize));
    // Only the first block begins at zero; later ones keep the starts that StoreChunk or
    // StoreStream left in m_CurrentBlock.
    if (m_Blocks.empty())
    {
        m_CurrentBlock.uncompressedStart = 0;
        m_CurrentBlock.storedStart = 0;
    }
    m_CurrentBlock.compression = compression;
    m_CurrentBlock.flags = 0;
    m_BlockOpen = true;
    return true;
}

bool ArchiveFileSystemCreator::BeginStreamBlock(CompressionType compression)
{
    if (m_BlockOpen && !StoreCurrentBlock(true))
        return false;
    if (m_Compressor != nullptr && m_Compressor->GetCompressionType() != compression)
        ReleaseCompressor();
    m_StreamBlock = true;
    m_Compression = compression;
    // AppendFile uses kStreamBufferSize as the buffer limit for stream blocks, so no chunk size
    // applies.
    m_ChunkSize = 0;
    if (m_Compressor == nullptr)
        m_Compressor = CreateCompressor(compression, kMemFile);
    if (m_Compressor == nullptr && compression != kCompressionNone)
        return false;
    // The codec interface compresses whole chunks only: a stream block can
    // be written stored as is, never through a compressor.
    if (m_Compressor != nullptr)
        return false;
    m_Input.reserve(kStreamBufferSize);
    if (m_Blocks.empty())
    {
        m_CurrentBlock.uncompressedStart = 0;
        m_CurrentBlock.storedStart = 0;
    }
    m_CurrentBlock.compression = compression;
    m_CurrentBlock.flags = ArchiveFileSystemStorage::kBlockFlagStream;
    m_BlockOpen = true;
    return true;
}

bool ArchiveFileSystemCreator::AppendFile(const std::string& sourcePath, const std::string& archivePath)
{
    if (!m_BlockOpen || m_Items.find(archivePath) != m_Items.end())
        return false;
    for (const auto& pair : m_Items)
    {
        // Copying the item keeps its offset and size, so both archive paths refer to the same
        // bytes and the source is not read again.
        if (pair.second.sourcePath == sourcePath)
        {
            ArchiveItem shared = pair.second;
            shared.archivePath = archivePath;
            m_Items.emplace(archivePath, shared);
            return true;
        }
    }

    FileSystemEntry entry(sourcePath.c_str());
    ArchiveItem item;
    // Taken before any byte is added, and counted in uncompressed bytes, so it does not depend on
    // how well blocks compress.
    item.offset = m_UncompressedSize;
    item.archivePath = archivePath;
    item.sourcePath = sourcePath;
    if (entry.IsDir())
    {
        item.size = 0;
        item.flags = ArchiveFileSystemStorage::kNodeFlagDirectory;
    }
    else
    {
        item.size = entry.Size();
        item.flags = 0;
        FileAccessor file;
        if (!file.Open(entry, kReadPermission))
            return false;
        const uint64_t limit = m_StreamBlock ? kStreamBufferSize : m_ChunkSize;
        uint64_t left = item.size;
        while (left > 0)
        {
            // Files follow each other without padding and may cross chunks. With a chunk size of
            // 100, a 70-byte file waits in the buffer; a 50-byte file then adds 30, which stores
            // the chunk, and leaves 20 waiting. A full buffer is stored at once, so there is room
            // on the next pass.
            const uint64_t piece = std::min(left, limit - m_Input.size());
            const size_t held = m_Input.size();
            m_Input.resize_uninitialized(held + static_cast<size_t>(piece));
            uint64_t got = 0;
            if (!file.Read(piece, m_Input.data() + held, got) || got != piece)
            {
                // Dropping the unread tail keeps m_Input in step with m_UncompressedSize, which
                // has not yet counted this piece.
                m_Input.resize_uninitialized(held);
                return false;
            }
            // Must grow before the store below, which takes this total as the uncompressed start
            // of the next block.
            m_UncompressedSize += piece;
            left -= piece;
            if (m_Input.size() == limit && !(m_StreamBlock ? StoreStream(false) : StoreChunk()))
                return false;
        }
    }
    m_Items.emplace(archivePath, item);
    return true;
}

bool ArchiveFileSystemCreator::StoreCurrentBlock(bool final)
{
    if (!m_BlockOpen)
        return true;
    // The final flag matters to streams only: a chunk buffer becomes a block whenever it is
    // stored, full or not.
    return m_StreamBlock ? StoreStream(final) : StoreChunk();
}

bool ArchiveFileSystemCreator::WriteAt(uint64_t position, const void* data, uint64_t size)
{
    uint64_t written = 0;
    // A short write counts as a failure, since later block starts assume that every byte arrived.
    return m_Accessor.Write(position, size, data, written) && written == size;
}

bool ArchiveFileSystemCreator::StoreChunk()
{
    // Nothing gathered means no block, so chunk mode adds no zero-length entries to the table.
    if (m_Input.empty())
        return true;
    const void* data = m_Input.data();
    uint64_t length = m_Input.size();
    if (m_Compressor != nullptr)
    {
        m_Output.resize_uninitialized(m_Input.size());
        size_t produced = m_Output.size();
        // Output that does not shrink is stored as is; readers recognise it
        // by equal stored and uncompressed lengths.
        if (m_Compressor->Compress(m_Input.data(), m_Input.size(), m_Output.data(), &produced) && produced < m_Input.size())
        {
            data = m_Output.data();
            length = produced;
        }
    }
    if (!WriteAt(m_DataStart + m_StoredSize, data, length))
        return false;
    m_StoredSize += length;
    m_Input.clear();
    // The block is recorded with the starts set when the one before it ended. If a first chunk of
    // 100 bytes shrinks to 60, it is listed at 0 and 0, and the next one starts at 100
    // uncompressed and 60 stored.
    m_Blocks.push_back(m_CurrentBlock);
    m_CurrentBlock.uncompressedStart = m_UncompressedSize;
    m_CurrentBlock.storedStart = m_StoredSize;
    return true;
}

// A full buffer is written without ending the block, so one stream block can span many buffers.
// Only the final call lists it, even when no bytes were added.
bool ArchiveFileSystemCreator::StoreStream(bool final)
{
    if (!m_Input.empty())
    {
        if (!WriteAt(m_DataStart + m_StoredSize, m_Input.data(), m_Input.size()))
            return false;
        m_StoredSize += m_Input.size();
        m_Input.clear();
    }
    if (final)
    {
        m_Blocks.push_back(m_CurrentBlock);
        m_CurrentBlock.uncompressedStart = m_UncompressedSize;
        m_CurrentBlock.storedStart = m_StoredSize;
    }
    return true;
}

bool ArchiveFileSystemCreator::Finalize()
{
    if (m_BlockOpen)
    {
        if (!StoreCurrentBlock(true))
            return false;
        m_BlockOpen = false;
    }
    // By now the current block's starts equal the two totals. Listing them once more lets a reader
    // get the last real block's length by subtracting neighbouring starts.
    StorageBlock endMarker = m_CurrentBlock;
    endMarker.compression = kCompressionNone;
    endMarker.flags = ArchiveFileSystemStorage::kBlockFlagEndMarker;
    m_Blocks.push_back(endMarker);

    if (m_HeaderLast)
    {
        // The header goes behind the data, then the placeholder at the front is overwritten with
        // its real position: 1000 stored bytes put the header at 1021.
        const bool ok = m_Accessor.Seek(m_DataStart + m_StoredSize, kBeginning) && WriteHeader(m_Accessor) &&
                        m_Accessor.Seek(0, kBeginning) && WriteSigAndHeaderOffset(m_Accessor, m_StoredSize + m_DataStart);
        // Closing flushes: the archive is complete once this returns.
        return m_Accessor.Close() && ok;
    }

    FileAccessor archive;
    if (!archive.Open(m_ArchivePath.c_str(), kWritePermission))
        return false;
    // The signature has to come first, because passing 0 sets m_DataStart, from which WriteHeader
    // works out the data offset. The rewind lets the copy begin at the first stored block.
    if (!WriteSigAndHeaderOffset(archive, 0) || !WriteHeader(archive) || !m_Accessor.Seek(0, kBeginning))
        return false;
    // The temporary file holds the stored blocks only.
    const bool ok = CopyFileBytes(m_Accessor, archive, m_StoredSize);
    if (!ok || !m_Accessor.Close())
        return false;
    // Reached only after the copy succeeded and the temporary file was closed.
    GetFileSystem().Delete((m_ArchivePath + ".tmp").c_str(), true);
    return archive.Close();
}

bool ArchiveFileSystemCreator::WriteSigAndHeaderOffset(FileAccessor& accessor, uint64_t headerOffset)
{
    const size_t signatureLength = std::strlen(ArchiveFileSystemStorage::kSignature) + 1;
    // Zero means that the header follows directly: 13 bytes of signature with terminator plus 8
    // for the offset give 21. The same value becomes m_DataStart, a side effect both layouts rely
    // on.
    if (headerOffset == 0)
    {
        headerOffset = signatureLength + 8;
        m_DataStart = headerOffset;
    }
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    PutString(bytes, ArchiveFileSystemStorage::kSignature);
    PutU64(bytes, headerOffset);
    uint64_t written = 0;
    return accessor.Write(bytes.size(), bytes.data(), written) && written == bytes.size();
}

bool ArchiveFileSystemCreator::WriteHeader(FileAccessor& accessor)
{
    // The map keeps the items in ascending byte order of their paths.
    const uint32_t blockCount = m_Blocks.size() < 2 ? 0 : static_cast<uint32_t>(m_Blocks.size() - 1);
    uint64_t dataOffset = m_DataStart;
    if (!m_HeaderLast)
    {
        // The fixed fields take 54 bytes and the block count 4; an item takes 20 plus its path and
        // terminator, a block 24 over both tables. One item "a.txt" and one block with its end
        // marker give 58 + 26 + 48 = 132, so the data starts at 21 + 132 = 153.
        uint64_t directory = 54 + 4;
        for (const auto& pair : m_Items)
            directory += 20 + pair.first.size() + 1;
        // The tables exist only when there is a block; counting them
        // otherwise would put the data offset past the end of the file.
        if (blockCount != 0)
            directory += 24 * m_Blocks.size();
        dataOffset = m_DataStart + directory;
    }

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    PutU32(bytes, ArchiveFileSystemStorage::kVersion);
    PutString(bytes, kPlayerVersion);
    PutString(bytes, kEngineVersion);
    bytes.insert(bytes.end(), m_Hash.hashData.bytes, m_Hash.hashData.bytes + 16);
    PutU32(bytes, m_Reserved);
    PutU32(bytes, static_cast<uint32_t>(m_StoredSize));
    PutU32(bytes, kDirectoryOffset);
    PutU32(bytes, static_cast<uint32_t>(dataOffset));
    PutU32(bytes, static_cast<uint32_t>(m_Items.size()));
    for (const auto& pair : m_Items)
    {
        PutU64(bytes, pair.second.offset);
        PutU64(bytes, pair.second.size);
        PutU32(bytes, pair.second.flags);
        PutString(bytes, pair.first);
    }
    PutU32(bytes, blockCount);
    if (blockCount != 0)
    {
        for (const StorageBlock& block : m_Blocks)
            PutU64(bytes, block.uncompressedStart);
        for (const StorageBlock& block : m_Blocks)
        {
            PutU64(bytes, block.storedStart);
            PutU32(bytes, block.compression);
            PutU32(bytes, block.flags);
        }
    }
    uint64_t written = 0;
    return accessor.Write(bytes.size(), bytes.data(), written) && written == bytes.size();
}

uint64_t ArchiveFileSystemCreator::EstimateHeaderSize(uint64_t a, uint64_t b, uint64_t c)
{
    // The division rounds down, and a zero c drops that term: a = 1050, b = 2, c = 100 gives 4096
    // + 640 + 1152 = 5888.
    return b * 2048 + (c != 0 ? a / c : 0) * 64 + 1152;
}

void ArchiveFileSystemCreator::AlignIndexFilePos(uint64_t& position, uint64_t alignment)
{
    // Rounds up to the next multiple: with alignment 16, 21 becomes 32 and 32 stays 32. An
    // alignment of zero leaves the position alone.
    if (alignment != 0)
        position = (position + alignment - 1) / alignment * alignment;
}
