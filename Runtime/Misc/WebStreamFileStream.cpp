/*
 * Turns a web stream's bytes, fed in order from the first one, into separate files in a folder of
 * the memory file system. A compressed stream is LZMA-decoded into an output buffer and an
 * uncompressed one is copied through a staging buffer; both then hand their plain bytes to
 * ProcessPiece. That gathers bytes until the directory at the front can be parsed, then writes one
 * entry after another and publishes each once its file is closed. The bytes written count against
 * a limit shared by all live streams, and Finish compares their CRC with the expected one. An
 * error stays set and makes later Feed calls return at once. The entry list and folder name are
 * guarded by m_EntriesMutex, so other threads can query a stream while it is being fed.
 */
#include "Runtime/Misc/WebStreamFileStream.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "PlatformDependent/Linux/Foundation/MessageDigest.h"
#include "Runtime/Misc/LzmaStreamDecoder.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/CRC.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
const char* const kCantReadDirectory = "Invalid Orvik Web File (Can't read Directory).";
const char* const kCantWriteCacheFile = "Couldn't write to the cache file!";
// Dictionaries above this are refused: no container of ours needs one, and
// the decoder would allocate it whole.
const uint32_t kMaxLzmaDictionarySize = 1u << 30;
// 8 MiB. Only a request of exactly this size is served from the shared buffer.
const size_t kSharedLzmaBufferSize = 0x800000;

// The most bytes the web streams' files may hold, all live streams together;
// what they hold now.
std::atomic<uint64_t> s_WriteLimit{uint64_t(512) << 20};
std::atomic<uint64_t> s_BytesHeld{0};

// Guards the buffer pointer and its in-use flag, which have to change together: the buffer has one
// user at a time.
Mutex s_LZMABufferLock;
void* s_LZMABuffer = nullptr;
bool s_LZMABufferInUse = false;

// Allocation hook of the LZMA decoder. The first decoder to ask for the shared size gets the kept
// buffer, which spares allocating it anew for each stream; a second one asking while it is in use
// gets a block of its own from the heap. A size of zero gives null.
void* SzAlloc(size_t size)
{
    if (size == kSharedLzmaBufferSize)
    {
        Mutex::AutoLock lock(s_LZMABufferLock);
        if (!s_LZMABufferInUse)
        {
            if (s_LZMABuffer == nullptr)
                s_LZMABuffer = ORVIK_MALLOC_ALIGNED(kMemFile, kSharedLzmaBufferSize, 16);
            s_LZMABufferInUse = true;
            return s_LZMABuffer;
        }
    }
    return size == 0 ? nullptr : ORVIK_MALLOC_ALIGNED(kMemFile, size, 16);
}

// Counterpart of SzAlloc. The address tells where the block came from: the shared buffer is just
// marked free and kept for the next decoder, anything else goes back to the heap.
void SzFree(void* address)
{
    if (address == nullptr)
        return;
    {
        Mutex::AutoLock lock(s_LZMABufferLock);
        if (address == s_LZMABuffer)
        {
            s_LZMABufferInUse = false;
            return;
        }
    }
    ORVIK_FREE(kMemFile, address);
}

RegisterRuntimeInitializeAndCleanup s_LZMASharedBufferCleanup(nullptr, CleanupLZMASharedBuffer);

// The directory's numbers are big-endian: bytes 00 00 01 02 give 258.
uint32_t ReadBigEndian32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

} // namespace

// Decides whether an entry name may become a path below the output folder. It has to be relative,
// use '/' as its separator and have no component that is empty, climbs out of the folder or
// collides with the reserved names; "__lock" is the stream's own file there.
bool IsSafeEntryName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos || name.find(':') != std::string::npos)
        return false;
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there and
    // be taken for a control character.
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    size_t start = 0;
    // The bound is <= so that a trailing slash is caught: for "a/" the second round starts at 2,
    // the name's size, and finds an empty component. For "a/b" start ends at 4 and the loop stops.
    while (start <= name.size())
    {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos)
            slash = name.size();
        const std::string component = name.substr(start, slash - start);
        if (component.empty() || component == "." || component == ".." || component == "__lock" || component == "__info")
            return false;
        start = slash + 1;
    }
    return true;
}

// Applies from the next check on; streams that already hold more keep what they have until they
// ask for further bytes.
void SetWebStreamWriteLimit(uint64_t bytes)
{
    s_WriteLimit.store(bytes);
}

uint64_t GetWebStreamWriteLimit()
{
    return s_WriteLimit.load();
}

uint64_t GetWebStreamBytesHeld()
{
    return s_BytesHeld.load();
}

// Leaves the buffer alone while a decoder still uses it, since SzFree recognises it by its address
// and the decoder would go on reading it.
void CleanupLZMASharedBuffer()
{
    Mutex::AutoLock lock(s_LZMABufferLock);
    if (s_LZMABuffer != nullptr && !s_LZMABufferInUse)
    {
        ORVIK_FREE(kMemFile, s_LZMABuffer);
        s_LZMABuffer = nullptr;
    }
}

// Returns the SHA-1 of the bytes as 40 lowercase hex digits, high half of each byte first: 0xA7
// becomes "a7".
std::string GenerateHash(const uint8_t* bytes, size_t count)
{
    unsigned char digest[20] = {};
    ComputeSHA1Hash(bytes, static_cast<uint32_t>(count), digest);
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(40);
    for (unsigned char byte : digest)
    {
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 15]);
    }
    return out;
}

// ---------------------------------------------------------------------------
// FileStream

FileStream::FileStream() : m_DirectoryBuffer(kMemFile) {}

FileStream::~FileStream()
{
    ReleaseCharge();
}

// Gives this stream's share back to the common count. Setting the share to zero makes a second
// call harmless, which happens when Charge has failed and the destructor runs later.
void FileStream::ReleaseCharge()
{
    s_BytesHeld.fetch_sub(m_BytesCharged);
    m_BytesCharged = 0;
}

// Early refusal by the declared size alone, before anything is written. It doesn't look at what
// other streams hold; Charge does that for each write. A size equal to the limit passes.
bool FileStream::IsDeclaredSizeAllowed(uint64_t size)
{
    const uint64_t limit = GetWebStreamWriteLimit();
    if (size <= limit)
        return true;
    ErrorStringMsg("A web stream declares %llu bytes of files, more than the %llu its files may hold; it is refused.",
                   (unsigned long long)size, (unsigned long long)limit);
    m_Error = Format("The stream declares %llu bytes of files, more than the limit of %llu bytes.", (unsigned long long)size,
                     (unsigned long long)limit);
    return false;
}

// Reserves room for bytes about to be written. On refusal the stream's files are deleted, its
// whole share is returned and m_Error is set, so the caller has to stop without writing.
bool FileStream::Charge(uint64_t bytes)
{
    const uint64_t limit = GetWebStreamWriteLimit();
    // Adding first and checking the result keeps two threads from both taking the last room. With
    // a limit of 100 and 90 held, two requests for 8 see 98 and 106; the second is taken back.
    const uint64_t held = s_BytesHeld.fetch_add(bytes) + bytes;
    if (held <= limit)
    {
        m_BytesCharged += bytes;
        return true;
    }
    s_BytesHeld.fetch_sub(bytes);
    ErrorStringMsg("The web streams' files would hold more than %llu bytes; the stream writing to %s is stopped and its files deleted.",
                   (unsigned long long)limit, m_OutputFolder.c_str());
    m_Error = Format("The web streams' files would hold more than the limit of %llu bytes; the stream's files are deleted.",
                     (unsigned long long)limit);
    // What it wrote goes at once, not when its owner lets go of it.
    DeleteOutput();
    ReleaseCharge();
    return false;
}

// The caller holds m_EntriesMutex. writtenPath stays empty until the entry's file is complete.
void FileStream::AddFile(const std::string& name, uint64_t start, uint64_t end)
{
    Data data;
    data.name = name;
    data.start = start;
    data.end = end;
    m_Entries.push_back(std::move(data));
}

// Finds entries whose file has been completely written; one that is still pending or being written
// counts as not found. The entry is copied out under the lock, so the caller's copy doesn't change
// later.
bool FileStream::Find(const std::string& name, Data* out) const
{
    Mutex::AutoLock lock(m_EntriesMutex);
    for (const Data& data : m_Entries)
    {
        if (!data.writtenPath.empty() && data.name == name)
        {
            if (out != nullptr)
                *out = data;
            return true;
        }
    }
    return false;
}

// Returns a copy, so that the caller can walk it without the lock while the stream goes on.
std::vector<FileStream::Data> FileStream::GetEntries() const
{
    Mutex::AutoLock lock(m_EntriesMutex);
    return m_Entries;
}

size_t FileStream::GetEntryCount() const
{
    Mutex::AutoLock lock(m_EntriesMutex);
    return m_Entries.size();
}

std::string FileStream::GetOutputFolder() const
{
    Mutex::AutoLock lock(m_EntriesMutex);
    return m_OutputFolder;
}

// Parses the directory from its first byte on every call, so the caller passes all bytes gathered
// so far. The layout is a 32-bit entry count, then for each entry a NUL-terminated name, a 32-bit
// start counted from the stream's beginning and a 32-bit length. One entry "a" takes 4 + 2 + 8 =
// 14 bytes; with start 14 and length 5 it ends at 19. A totalSize of 0 means unknown and turns off
// the checks against it.
FileStream::DirectoryResult FileStream::ParseDirectoryHeaders(const uint8_t* bytes, size_t count, uint64_t totalSize)
{
    Mutex::AutoLock lock(m_EntriesMutex);
    m_Entries.clear();
    // Used with the lock already held. It leaves no entries behind, so a refused directory is
    // never partly visible.
    auto invalid = [this]()
    {
        m_Entries.clear();
        m_Error = kCantReadDirectory;
        return kDirectoryInvalid;
    };
    if (count < 4)
        return kDirectoryIncomplete;
    const uint64_t entryCount = ReadBigEndian32(bytes);
    // The smallest entry is a one-byte name, its NUL and two words.
    if (totalSize != 0 && 4 + entryCount * 10 > totalSize)
        return invalid();
    size_t position = 4;
    // Collected locally and moved to m_Entries once the whole directory has passed, since an
    // incomplete one is parsed again from the start.
    std::vector<Data> entries;
    std::set<std::string> names;
    for (uint64_t i = 0; i < entryCount; ++i)
    {
        const void* nul = std::memchr(bytes + position, 0, count - position);
        // Running out of bytes means "wait for more" unless the whole stream is already here; then
        // no further byte can complete the directory.
        if (nul == nullptr)
            return totalSize != 0 && count >= totalSize ? invalid() : kDirectoryIncomplete;
        const size_t nameLength = static_cast<const uint8_t*>(nul) - (bytes + position);
        std::string name(reinterpret_cast<const char*>(bytes + position), nameLength);
        position += nameLength + 1;
        if (count - position < 8)
            return totalSize != 0 && count >= totalSize ? invalid() : kDirectoryIncomplete;
        Data data;
        data.name = std::move(name);
        data.start = ReadBigEndian32(bytes + position);
        // The sum is made in 64 bits, so a start and length that together pass 4 GiB don't wrap
        // around.
        data.end = data.start + ReadBigEndian32(bytes + position + 4);
        position += 8;
        // A repeated name is refused too, as both entries would be written to the same path.
        if (!IsSafeEntryName(data.name) || !names.insert(data.name).second)
            return invalid();
        if (totalSize != 0 && data.end > totalSize)
            return invalid();
        entries.push_back(std::move(data));
    }
    // Entries lie after the directory, in directory order, without overlap:
    // one file is open at a time and each is written once.
    uint64_t previousEnd = position;
    for (const Data& data : entries)
    {
        if (data.start < previousEnd)
            return invalid();
        previousEnd = data.end;
    }
    for (const Data& data : entries)
        AddFile(data.name, data.start, data.end);
    return kDirectoryParsed;
}

// An expected CRC of 0 means no check was asked for; all three CRC steps then do nothing and the
// check passes.
void FileStream::BeginCrcCheck()
{
    if (m_ExpectedCRC != 0)
        m_CRC = CRCBegin();
}

// Fed with the bytes written to entry files, in stream order. The directory and gaps between
// entries are not part of the sum.
void FileStream::ContinueCrcCheck(const uint8_t* bytes, size_t count)
{
    if (m_ExpectedCRC != 0)
        m_CRC = CRCFeed(m_CRC, bytes, count);
}

bool FileStream::FinishCrcCheck()
{
    if (m_ExpectedCRC == 0)
        return true;
    const uint32_t calculated = CRCDone(m_CRC);
    if (calculated == m_ExpectedCRC)
        return true;
    m_Error = Format("CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load AssetBundle", m_ExpectedCRC, calculated);
    return false;
}

// Creates a new folder and returns its path, or an empty string when none could be made. A first
// entry whose last component contains one of the known prefixes lends the folder its name; if that
// name is taken, the numbered names are tried from 1 up. An existing folder is never reused.
std::string FileStream::CreateTempOutputDirectory(const std::string& base, const std::string& firstName)
{
    if (!firstName.empty())
    {
        const std::string component = GetLastPathNameComponent(firstName);
        if (component.find("CAB-") != std::string::npos || component.find("BuildPlayer-") != std::string::npos ||
            component.find("CustomAssetBundle-") != std::string::npos)
        {
            const std::string folder = base + component;
            if (!IsFileCreated(folder) && !IsDirectoryCreated(folder) && GetFileSystem().CreatePath(folder.c_str()))
                return folder;
        }
    }
    for (int i = 1; i <= 9999; ++i)
    {
        const std::string folder = AppendPathName(base, Format("OrvikWebStream-%d", i));
        if (!IsFileCreated(folder) && !IsDirectoryCreated(folder) && GetFileSystem().CreatePath(folder.c_str()))
            return folder;
    }
    return std::string();
}

// Takes the next stretch of plain stream bytes, where position is its offset in the whole stream.
// Pieces have to follow each other without gaps, because an open entry continues where the last
// piece ended. Returns false when the stream has to stop, with the reason in m_Error.
bool FileStream::ProcessPiece(const uint8_t* piece, uint64_t position, size_t length)
{
    if (!m_DirectoryParsed)
    {
        if (position == 0 && !IsDeclaredSizeAllowed(GetTotalSize()))
            return false;
        m_DirectoryBuffer.insert(m_DirectoryBuffer.end(), piece, piece + length);
        const DirectoryResult result = ParseDirectoryHeaders(m_DirectoryBuffer.data(), m_DirectoryBuffer.size(), GetTotalSize());
        if (result == kDirectoryInvalid)
            return false;
        if (result == kDirectoryIncomplete)
        {
            // Too short for a directory even with every byte there.
            if (GetTotalSize() != 0 && position + length >= GetTotalSize())
            {
                m_Error = kCantReadDirectory;
                return false;
            }
            return true;
        }
        m_DirectoryParsed = true;
        // Earlier pieces held directory bytes only, or parsing would have succeeded sooner, and
        // entries start after the directory. So no entry data is lost with this buffer; whatever
        // the current piece holds beyond the directory is handled below.
        m_DirectoryBuffer.clear_dealloc();

        std::string firstName;
        {
            Mutex::AutoLock lock(m_EntriesMutex);
            if (!m_Entries.empty())
                firstName = m_Entries[0].name;
        }
        std::string folder = PrepareOutputFolder(firstName);
        if (folder.empty())
        {
            if (m_Error.empty())
                m_Error = "Couldn't create cache directory!";
            return false;
        }
        {
            Mutex::AutoLock lock(m_EntriesMutex);
            m_OutputFolder = folder;
        }
        // The lock file stays open and locked until DeleteOutput closes it.
        if (m_LockFile.Open(AppendPathName(folder, "__lock"), File::kWritePermission))
            m_LockFile.Lock(File::kExclusive, false);
        BeginCrcCheck();
    }

    const uint64_t pieceEnd = position + length;
    for (;;)
    {
        Data entry;
        {
            Mutex::AutoLock lock(m_EntriesMutex);
            if (m_NextEntry >= m_Entries.size())
                return true;
            entry = m_Entries[m_NextEntry];
        }
        // Not reached yet (an empty entry is complete once its start is reached).
        if (entry.start > pieceEnd || (entry.start == pieceEnd && entry.end > entry.start))
            return true;
        const std::string path = AppendPathName(m_OutputFolder, entry.name);
        // A non-empty m_OpenName means the entry's file is still open from an earlier piece and is
        // continued.
        if (m_OpenName.empty())
        {
            if (entry.name.find('/') != std::string::npos)
                GetFileSystem().CreatePath(DeleteLastPathNameComponent(path).c_str());
            if (!m_OpenFile.Open(path, File::kWritePermission, File::kNormalBehavior))
            {
                m_Error = "Couldn't open the cache file!";
                return false;
            }
            m_OpenName = entry.name;
        }
        // Cuts out the overlap of piece and entry. For an entry from 14 to 19, a piece at 0 of
        // length 16 gives file position 0, piece offset 14 and 2 bytes to write; the next piece at
        // 16 of length 10 gives file position 2, offset 0 and the remaining 3 bytes.
        const uint64_t size = entry.end - entry.start;
        const uint64_t filePosition = position > entry.start ? position - entry.start : 0;
        const uint64_t pieceOffset = entry.start > position ? entry.start - position : 0;
        const uint64_t writeLength = filePosition < size ? std::min<uint64_t>(length - pieceOffset, size - filePosition) : 0;
        if (writeLength > 0)
        {
            // Room is reserved before the write, so the shared count is never behind what the
            // files hold.
            if (!Charge(writeLength))
                return false;
            if (!m_OpenFile.Write(static_cast<int64_t>(filePosition), piece + pieceOffset, static_cast<int64_t>(writeLength)))
            {
                m_Error = kCantWriteCacheFile;
                return false;
            }
            m_BytesWritten += writeLength;
            ContinueCrcCheck(piece + pieceOffset, writeLength);
        }
        // The entry goes on in the next piece; its file stays open.
        if (filePosition + writeLength < size)
            return true;
        m_OpenFile.Close();
        m_OpenName.clear();
        // Published after the file is closed, so Find never hands out a path whose contents are
        // still being written. The lock ends with this round of the loop, before the next round
        // takes it again.
        Mutex::AutoLock lock(m_EntriesMutex);
        m_Entries[m_NextEntry].writtenPath = path;
        ++m_NextEntry;
    }
}

std::string FileStream::PrepareOutputFolder(const std::string& firstName)
{
    GetFileSystem().MountMemoryFileSystem();
    std::string folder = CreateTempOutputDirectory(kMemoryFileSystemMountPoint, firstName);
    if (!folder.empty())
        SetFileFlags(folder, 3, 3);
    return folder;
}

// Removes the lock file, the finished entry files and then the folder with whatever is left. The
// folder name is taken and cleared under the lock, so a second call, such as the destructor's
// after a failed Charge, finds it empty and returns. The files are closed first so that none is
// open while it is deleted.
void FileStream::DeleteOutput()
{
    m_OpenFile.Close();
    m_LockFile.Close();
    std::string folder;
    std::vector<Data> entries;
    {
        Mutex::AutoLock lock(m_EntriesMutex);
        folder = m_OutputFolder;
        entries = m_Entries;
        m_OutputFolder.clear();
    }
    if (folder.empty())
        return;
    DeleteFile(AppendPathName(folder, "__lock"));
    for (const Data& entry : entries)
        if (!entry.writtenPath.empty())
            DeleteFile(entry.writtenPath);
    GetFileSystem().Delete(folder.c_str(), true);
}

// ---------------------------------------------------------------------------
// CompressedFileStream

CompressedFileStream::CompressedFileStream() {}

CompressedFileStream::~CompressedFileStream()
{
    Cleanup();
}

// Frees the decoder and output buffer. Finish, Abort and the destructor can all come here for one
// stream, hence the resets. With m_DecoderReady cleared a further Feed would read its bytes as a
// new header, so nothing may be fed after Finish.
void CompressedFileStream::Cleanup()
{
    if (m_OutputBuffer != nullptr)
    {
        ORVIK_FREE(kMemFile, m_OutputBuffer);
        m_OutputBuffer = nullptr;
    }
    LzmaStreamDecoder_Destroy(m_Decoder);
    m_Decoder = nullptr;
    m_DecoderReady = false;
}

// Reads the LZMA header: one properties byte, a 32-bit dictionary size and a 64-bit output size,
// both little-endian. On success it returns the first compressed byte and lowers count by the
// header; on failure it returns null with the error set.
const uint8_t* CompressedFileStream::Init(const uint8_t* bytes, size_t& count)
{
    if (count < kLzmaHeaderSize)
    {
        SetError(Format("Invalid Orvik Web File (LZMA header to short, got %d, needed %d).", int(count), int(kLzmaHeaderSize)));
        return nullptr;
    }
    const uint32_t dictionarySize =
        uint32_t(bytes[1]) | (uint32_t(bytes[2]) << 8) | (uint32_t(bytes[3]) << 16) | (uint32_t(bytes[4]) << 24);
    // The whole 8-byte size: a size above 4 GiB is refused, never cut to its
    // low word.
    uint64_t outputSize = 0;
    // Runs from the highest byte down. Bytes 5 to 7 of 00 00 10 with zeros after them give
    // 0x100000, 1 MiB; a declared 8 MiB dictionary would then be cut to 1 MiB.
    for (int i = 12; i >= 5; --i)
        outputSize = (outputSize << 8) | bytes[i];
    // The decoder never looks back further than it has written: a dictionary
    // larger than the whole output is cut to it (at least 4 KiB).
    const uint32_t usedDictionary = uint32_t(std::max<uint64_t>(std::min<uint64_t>(dictionarySize, outputSize), 4096));
    // The decoder gets the header's first byte unchanged and the reduced dictionary size in the
    // same little-endian form.
    unsigned char properties[5] = {bytes[0], uint8_t(usedDictionary), uint8_t(usedDictionary >> 8), uint8_t(usedDictionary >> 16),
                                   uint8_t(usedDictionary >> 24)};
    // Preset so that a dictionary over the limit, for which no decoder is created, still reports
    // an error code.
    int result = kLzmaStreamErrorUnsupported;
    if (dictionarySize <= kMaxLzmaDictionarySize)
        m_Decoder = LzmaStreamDecoder_Create(properties, SzAlloc, SzFree, &result);
    if (m_Decoder == nullptr)
    {
        SetError(Format("Invalid Orvik Web File (Couldn't Decode LZMA Header, Error %d, props: %02x%02x%02x%02x%02x)", int(result),
                        bytes[0], bytes[1], bytes[2], bytes[3], bytes[4]));
        return nullptr;
    }
    // Eight 0xFF bytes are LZMA's mark for a size not known in advance. This is checked before the
    // size limit, which would otherwise report it as an enormous stream.
    bool unknownSize = true;
    for (int i = 5; i < 13; ++i)
        unknownSize = unknownSize && bytes[i] == 0xFF;
    if (unknownSize)
    {
        SetError("Invalid Orvik Web File (LZMA stream of unknown size).");
        return nullptr;
    }
    if (!IsDeclaredSizeAllowed(outputSize))
        return nullptr;
    m_TotalSize = outputSize;
    m_OutputBuffer = static_cast<uint8_t*>(ORVIK_MALLOC_ALIGNED(kMemFile, kOutputBufferSize, 16));
    m_DecoderReady = true;
    count -= kLzmaHeaderSize;
    return bytes + kLzmaHeaderSize;
}

void CompressedFileStream::Feed(const uint8_t* bytes, size_t count)
{
    if (m_Aborted || HasError())
        return;
    if (!m_DecoderReady)
    {
        // The header must come whole with the first piece.
        bytes = Init(bytes, count);
        if (bytes == nullptr)
            return;
    }
    Decompress(bytes, count);
}

// Decodes until the decoder gives no more output. The loop doesn't stop when count reaches 0,
// because the decoder may still hold output that didn't fit into the buffer.
void CompressedFileStream::Decompress(const uint8_t* bytes, size_t count)
{
    while (!HasError())
    {
        const uint64_t processed = m_ProcessedBytes.load(std::memory_order_relaxed);
        size_t room = kOutputBufferSize;
        int finishAtEnd = 0;
        // The last round offers just the bytes still missing and asks the decoder to finish there.
        // With 250 bytes in total and a 100-byte buffer, full rounds offer 100, 100 and then 50.
        // When the total is reached, room is 0 and the loop ends.
        if (processed + kOutputBufferSize > m_TotalSize)
        {
            room = static_cast<size_t>(m_TotalSize - processed);
            finishAtEnd = 1;
        }
        size_t consumed = count;
        const int result = LzmaStreamDecoder_Decode(m_Decoder, m_OutputBuffer, &room, bytes, &consumed, finishAtEnd);
        if (result != kLzmaStreamOK)
        {
            SetError("Invalid Orvik Web File (Decompression Failure).");
            return;
        }
        bytes += consumed;
        count -= consumed;
        if (room == 0)
            return;
        if (!ProcessDecompressedData(room))
            return;
        // Advanced after the piece is processed, because ProcessDecompressedData reads this value
        // as the piece's position. The release order lets a thread that loads the count with
        // acquire also see the work behind it.
        m_ProcessedBytes.store(processed + room, std::memory_order_release);
    }
}

// A CRC mismatch is reported through m_Error; the buffers then stay until the destructor frees
// them.
void CompressedFileStream::Finish()
{
    if (!m_Aborted && !HasError() && FinishCrcCheck())
        Cleanup();
}

void CompressedFileStream::Abort()
{
    m_Aborted = true;
    Cleanup();
}

// ---------------------------------------------------------------------------
// CompressedFileStreamMemory

CompressedFileStreamMemory::~CompressedFileStreamMemory()
{
    DeleteOutput();
}

void CompressedFileStreamMemory::Finish()
{
    CompressedFileStream::Finish();
}

// Passes the decoded bytes on at their place in the plain stream, cut so that they never reach
// past the declared total.
bool CompressedFileStreamMemory::ProcessDecompressedData(size_t count)
{
    const uint64_t processed = m_ProcessedBytes.load(std::memory_order_relaxed);
    if (processed + count > m_TotalSize)
        count = static_cast<size_t>(m_TotalSize - processed);
    return ProcessPiece(m_OutputBuffer, processed, count);
}

// ---------------------------------------------------------------------------
// UncompressedFileStream

UncompressedFileStream::UncompressedFileStream()
{
    m_DirectoryBuffer.reserve(1024);
}

UncompressedFileStream::~UncompressedFileStream()
{
    DeleteOutput();
    if (m_StagingBuffer != nullptr)
        ORVIK_FREE(kMemFile, m_StagingBuffer);
}

// Splits the input into pieces of at most the staging buffer's size. The count is published after
// each processed piece, so on a failure it stays at the end of the last good one.
void UncompressedFileStream::Feed(const uint8_t* bytes, size_t count)
{
    if (m_Aborted || HasError())
        return;
    uint64_t processed = m_ProcessedBytes.load(std::memory_order_relaxed);
    if (processed > m_TotalSize)
    {
        ErrorStringMsg("Processing more than expected, %d < %d", int(m_TotalSize), int(processed));
        return;
    }
    if (m_StagingBuffer == nullptr)
        m_StagingBuffer = static_cast<uint8_t*>(ORVIK_MALLOC_ALIGNED(kMemFile, kStagingBufferSize, 16));
    while (count > 0)
    {
        const size_t piece = std::min<size_t>(count, kStagingBufferSize);
        std::memcpy(m_StagingBuffer, bytes, piece);
        if (!ProcessPiece(m_StagingBuffer, processed, piece))
            return;
        processed += piece;
        m_ProcessedBytes.store(processed, std::memory_order_release);
        bytes += piece;
        count -= piece;
    }
}

// The result of the check isn't needed here: a mismatch sets m_Error.
void UncompressedFileStream::Finish()
{
    if (!m_Aborted && !HasError())
        FinishCrcCheck();
}

// Later Feed and Finish calls do nothing; the files already written stay until the destructor
// deletes them.
void UncompressedFileStream::Abort()
{
    m_Aborted = true;
}
