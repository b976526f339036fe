// Block source over a file: two block buffers filled by asynchronous reads,
// the next block read ahead while the current one is decoded.
#pragma once

#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Serialize/SerializationCaching/CacheReaderBase.h"

class FileCacherRead : public CacheReaderBase
{
public:
    // The cache count is accepted but not used: there are always two buffers.
    FileCacherRead(const std::string& path, size_t cacheSize, size_t cacheCount);
    ~FileCacherRead() override;
    FileCacherRead(const FileCacherRead&) = delete;
    FileCacherRead& operator=(const FileCacherRead&) = delete;

    void DirectRead(void* destination, size_t position, size_t size) override;
    void LockCacheBlock(size_t block, UInt8** begin, UInt8** end) override;
    void UnlockCacheBlock(size_t block) override;
    size_t GetCacheSize() const override { return m_CacheSize; }
    std::string GetPathName() const override { return m_Path; }
    size_t GetFileLength() const override { return m_FileSize; }

private:
    struct Buffer
    {
        UInt8* data = nullptr;
        SInt64 block = -1;
        size_t bytes = 0;
        bool locked = false;
        AsyncReadCommand command;
    };

    bool IsReading(const Buffer& buffer) const { return buffer.command.status == AsyncReadCommand::kReadInProgress; }
    void StartRead(Buffer& buffer, size_t block);
    int RequestBlock(size_t block);

    std::string m_Path;
    size_t m_FileSize;
    size_t m_CacheSize;
    Buffer m_Buffers[2];
    AsyncReadCommand m_DirectCommand;
};
