// File streams of downloads made for the bundle cache: the entries are
// written into a new folder under the cache's "Temp" (locked with its
// "__lock" file), and once all data arrived and passed the CRC check the
// folder gets its "__info" file and moves into the cache as a new entry.
#pragma once

#include <string>

#include "Runtime/Misc/WebStreamFileStream.h"
#include "Runtime/Utilities/Hash128.h"

// "OrvikWeb" data.
class CompressedFileStreamDiskCache : public CompressedFileStreamMemory
{
public:
    CompressedFileStreamDiskCache(const std::string& url, const Hash128& version);
    ~CompressedFileStreamDiskCache() override;
    void Finish() override;
    int GetType() const override { return kCompressedDiskCache; }

protected:
    std::string PrepareOutputFolder(const std::string& firstName) override;

private:
    std::string m_Url;
    Hash128 m_Version;
};

// "OrvikRaw" data.
class UncompressedFileStreamDiskCache : public UncompressedFileStream
{
public:
    UncompressedFileStreamDiskCache(const std::string& url, const Hash128& version);
    ~UncompressedFileStreamDiskCache() override;
    void Finish() override;
    int GetType() const override { return kUncompressedDiskCache; }

protected:
    std::string PrepareOutputFolder(const std::string& firstName) override;

private:
    std::string m_Url;
    Hash128 m_Version;
};

// The common steps of both kinds (the stream's error set on failure).
namespace CachingFileStreams
{
// Deletes an existing entry for the URL and version, takes a new temporary
// folder and makes room for `needed` bytes.
std::string PrepareFolder(const std::string& url, const Hash128& version, uint64_t needed, std::string& error);
// Writes the "__info" file, moves the folder into the cache (the lock held
// until it is in place) and adds the entry to the index.
bool MoveFilesToCachePath(const std::string& url, const Hash128& version, const std::string& folder,
                          const std::vector<FileStream::Data>& entries, uint64_t& bytesWritten, File& lockFile, std::string& error);
} // namespace CachingFileStreams
