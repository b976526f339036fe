// File streams of web streams: they take the data of a stream-layout
// container after its header, piece by piece on the web stream's
// decompression thread, and write every directory entry out as a file of its
// own ("mem:/<folder>/<name>"), so that each entry can be used while later
// ones still arrive. `CompressedFileStreamMemory` decodes the LZMA data of an
// "OrvikWeb" container, `UncompressedFileStream` takes the stored data of an
// "OrvikRaw" one.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/File/File.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"

struct LzmaStreamDecoder;

class FileStream
{
public:
    // One directory entry: the name inside the container, the written file's
    // full path (empty until the entry is complete) and its data range.
    struct Data
    {
        std::string name;
        std::string writtenPath;
        uint64_t end = 0;
        uint64_t start = 0;
    };

    enum Kind
    {
        kCompressedMemory = 0,
        kCompressedDiskCache = 1,
        kUncompressed = 2,
        kUncompressedDiskCache = 3
    };

    enum DirectoryResult
    {
        kDirectoryParsed,
        kDirectoryIncomplete,
        kDirectoryInvalid
    };

    FileStream();
    virtual ~FileStream();
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    virtual void Feed(const uint8_t* bytes, size_t count) = 0;
    virtual void Finish() = 0;
    virtual void Abort() = 0;
    virtual int GetType() const = 0;
    virtual uint64_t GetTotalSize() const = 0;
    virtual uint64_t GetProcessedBytes() const = 0;
    virtual void AddFile(const std::string& name, uint64_t start, uint64_t end);

    // Whether the entries' files are kept in the memory file system.
    bool IsKeptInMemory() const { return GetType() == kCompressedMemory || GetType() == kUncompressed; }

    // The first complete entry of that name, copied; false when there is none.
    bool Find(const std::string& name, Data* out) const;
    // A copy of the entries, taken under the entries' lock.
    std::vector<Data> GetEntries() const;
    size_t GetEntryCount() const;
    // The folder the entries are written to (empty before the directory is read).
    std::string GetOutputFolder() const;

    // Set on the decompression thread; read there, or by others once the
    // web stream reports its failure.
    const std::string& GetError() const { return m_Error; }
    bool HasError() const { return !m_Error.empty(); }

    void SetExpectedCRC(uint32_t crc) { m_ExpectedCRC = crc; }
    uint32_t GetExpectedCRC() const { return m_ExpectedCRC; }

    // Parses the directory at the start of the data. An incomplete directory
    // sets no error (more bytes may come); a malformed one sets "Invalid Orvik
    // Web File (Can't read Directory)." for good. `totalSize` bounds every
    // entry (0: no bound known).
    DirectoryResult ParseDirectoryHeaders(const uint8_t* bytes, size_t count, uint64_t totalSize);

    void BeginCrcCheck();
    void ContinueCrcCheck(const uint8_t* bytes, size_t count);
    bool FinishCrcCheck();

    // The output folder under `base` for a container whose first entry is
    // `firstName`; empty when none can be made.
    static std::string CreateTempOutputDirectory(const std::string& base, const std::string& firstName);

protected:
    // Whether the stream may write `size` bytes of files (the limit below);
    // sets the error when not.
    bool IsDeclaredSizeAllowed(uint64_t size);
    // Counts bytes about to be written against the limit of all streams; on
    // refusal sets the error and deletes what the stream wrote.
    bool Charge(uint64_t bytes);
    void ReleaseCharge();
    // Writes one piece of the data (directory included) at data offset
    // `position`. Pieces come in order. False on a failure (error set).
    bool ProcessPiece(const uint8_t* piece, uint64_t position, size_t length);
    void SetError(const std::string& error) { m_Error = error; }
    // Closes and deletes the output folder and everything written to it.
    void DeleteOutput();
    // The folder the entries are written to, made once the directory is
    // read; empty on failure (error set). By default a new folder under
    // "mem:/" named after the first entry.
    virtual std::string PrepareOutputFolder(const std::string& firstName);

    mutable Mutex m_EntriesMutex;
    std::vector<Data> m_Entries;
    std::string m_Error;
    uint32_t m_ExpectedCRC = 0;
    uint32_t m_CRC = 0;

    std::string m_OutputFolder;
    std::string m_OpenName;
    File m_OpenFile;
    File m_LockFile;
    uint64_t m_BytesWritten = 0;
    // Bytes of entry files counted against the limit of all streams.
    uint64_t m_BytesCharged = 0;
    dynamic_array<uint8_t> m_DirectoryBuffer;
    bool m_DirectoryParsed = false;
    // The first entry not complete yet: pieces never reach back before it.
    size_t m_NextEntry = 0;
};

// Decodes the LZMA stream of an "OrvikWeb" container.
class CompressedFileStream : public FileStream
{
public:
    enum
    {
        kOutputBufferSize = 0x40000,
        kLzmaHeaderSize = 13
    };
    CompressedFileStream();
    ~CompressedFileStream() override;

    void Feed(const uint8_t* bytes, size_t count) override;
    void Finish() override;
    void Abort() override;
    uint64_t GetTotalSize() const override { return m_TotalSize; }
    uint64_t GetProcessedBytes() const override { return m_ProcessedBytes.load(std::memory_order_acquire); }

protected:
    // Reads the LZMA header; returns the bytes after it, or null (error set).
    const uint8_t* Init(const uint8_t* bytes, size_t& count);
    void Decompress(const uint8_t* bytes, size_t count);
    void Cleanup();
    virtual bool ProcessDecompressedData(size_t count) = 0;

    bool m_DecoderReady = false;
    LzmaStreamDecoder* m_Decoder = nullptr;
    uint64_t m_TotalSize = 0;
    std::atomic<uint64_t> m_ProcessedBytes{0};
    uint8_t* m_OutputBuffer = nullptr;
    bool m_Aborted = false;
    // Bytes of an LZMA header that arrived in an earlier piece.
    std::vector<uint8_t> m_HeaderBytes;
};

class CompressedFileStreamMemory : public CompressedFileStream
{
public:
    CompressedFileStreamMemory() = default;
    ~CompressedFileStreamMemory() override;
    void Finish() override;
    int GetType() const override { return kCompressedMemory; }

protected:
    bool ProcessDecompressedData(size_t count) override;
};

// Takes the stored data of an "OrvikRaw" container.
class UncompressedFileStream : public FileStream
{
public:
    enum
    {
        kStagingBufferSize = 0x40000
    };
    UncompressedFileStream();
    ~UncompressedFileStream() override;

    void Feed(const uint8_t* bytes, size_t count) override;
    void Finish() override;
    void Abort() override;
    int GetType() const override { return kUncompressed; }
    uint64_t GetTotalSize() const override { return m_TotalSize; }
    uint64_t GetProcessedBytes() const override { return m_ProcessedBytes.load(std::memory_order_acquire); }
    void SetTotalSize(uint64_t size) { m_TotalSize = size; }

protected:
    uint64_t m_TotalSize = 0;
    std::atomic<uint64_t> m_ProcessedBytes{0};
    uint8_t* m_StagingBuffer = nullptr;
    bool m_Aborted = false;
};

// The most bytes the files of web streams may hold, all live streams
// together (512 MiB by default): a stream that declares more is refused at
// its header, and a write that would pass the limit fails the stream, whose
// files are deleted at once. Checked as the bytes are written.
void SetWebStreamWriteLimit(uint64_t bytes);
uint64_t GetWebStreamWriteLimit();
// The bytes the live streams' files hold now.
uint64_t GetWebStreamBytesHeld();

// Whether a directory entry's name may become a file of the stream's folder:
// relative, no empty, "." or ".." component, no backslash, colon or control
// character (a line feed would break the cache's list of files), and no
// component named "__lock" or "__info" (the folder's own files).
bool IsSafeEntryName(const std::string& name);

// The SHA-1 digest of the bytes as 40 lower-case hexadecimal characters.
std::string GenerateHash(const uint8_t* bytes, size_t count);

// The shared 8 MiB decoder buffer, freed at shut-down.
void CleanupLZMASharedBuffer();
