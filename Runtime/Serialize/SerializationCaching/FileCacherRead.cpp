/*
 * Serves a file to a block reader through two buffers, so that one block can be decoded while the
 * following one is still being loaded. LockCacheBlock finds or starts the wanted block, starts the
 * next one in the other buffer, and only then waits for its own data. Locked buffers are left out
 * of the read-ahead, so each lock needs its UnlockCacheBlock before that buffer serves the next
 * block. DirectRead goes around both buffers with a command of its own and blocks until the bytes
 * have arrived.
 */
#include "Runtime/Serialize/SerializationCaching/FileCacherRead.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

// The file length is taken once here; every later range check and the length of the last block
// rest on it. No read starts yet: both buffers keep block -1, which matches no requested block.
FileCacherRead::FileCacherRead(const std::string& path, size_t cacheSize, size_t) : m_Path(PathToAbsolutePath(path)), m_CacheSize(cacheSize)
{
    m_FileSize = static_cast<size_t>(FileSystemEntry(m_Path.c_str()).Size());
    for (Buffer& buffer : m_Buffers)
    {
        buffer.data = static_cast<UInt8*>(ORVIK_MALLOC_ALIGNED(kMemFile, m_CacheSize, 16));
        buffer.command.fileName = m_Path;
    }
    m_DirectCommand.fileName = m_Path;
}

FileCacherRead::~FileCacherRead()
{
    for (Buffer& buffer : m_Buffers)
    {
        // A read still in flight writes into buffer.data, so it must end before the memory is
        // freed and the file is closed. m_DirectCommand needs no wait here because DirectRead
        // waits for it before returning.
        AsyncReadWaitDone(&buffer.command);
        ORVIK_FREE(kMemFile, buffer.data);
    }
    AsyncReadForceCloseFile(m_Path);
}

void FileCacherRead::StartRead(Buffer& buffer, size_t block)
{
    const size_t start = block * m_CacheSize;
    buffer.block = static_cast<SInt64>(block);
    // The last block may be short and a block past the end is empty. With 256-byte blocks and a
    // 600-byte file, block 2 starts at 512 and gets 88 bytes, while block 3 starts at 768 and gets
    // 0.
    buffer.bytes = start < m_FileSize ? std::min(m_FileSize - start, m_CacheSize) : 0;
    if (buffer.bytes == 0)
    {
        // Nothing is requested for an empty block, so the status is set by hand; a status left
        // from an earlier read would otherwise be taken for this block's result.
        buffer.command.status = AsyncReadCommand::kReadCompleted;
        return;
    }
    buffer.command.buffer = buffer.data;
    buffer.command.offset = start;
    buffer.command.size = buffer.bytes;
    AsyncReadRequest(&buffer.command);
}

// Returns the index of the buffer that holds the block or is loading it. The data may not have
// arrived yet, so the caller has to wait on the buffer's command before using it.
int FileCacherRead::RequestBlock(size_t block)
{
    for (int i = 0; i < 2; ++i)
    {
        if (m_Buffers[i].block == static_cast<SInt64>(block))
            return i;
    }
    int chosen;
    // In a sequential read the buffers alternate: block 0 goes to buffer 1 and block 1 is read
    // ahead into buffer 0. Locking block 1 then finds it there and, once block 0 is unlocked,
    // block 2 replaces it in buffer 1.
    if (!IsReading(m_Buffers[1]) && !m_Buffers[1].locked)
        chosen = 1;
    else if (!IsReading(m_Buffers[0]) && !m_Buffers[0].locked)
        chosen = 0;
    else
    {
        // A nested reader may hold a block of the same file locked: never
        // refill that buffer while the other one can be used.
        chosen = m_Buffers[0].locked && !m_Buffers[1].locked ? 1 : 0;
        AsyncReadWaitDone(&m_Buffers[chosen].command);
    }
    StartRead(m_Buffers[chosen], block);
    return chosen;
}

void FileCacherRead::LockCacheBlock(size_t block, UInt8** begin, UInt8** end)
{
    const int chosen = RequestBlock(block);
    Buffer& other = m_Buffers[1 - chosen];
    const size_t next = block + 1;
    // Started before the wait below, so that both reads can be under way together. It is skipped
    // when the other buffer is busy, locked or already holds the next block, or when the file ends
    // with this block.
    if (!IsReading(other) && !other.locked && other.block != static_cast<SInt64>(next) && next * m_CacheSize < m_FileSize)
        StartRead(other, next);

    Buffer& buffer = m_Buffers[chosen];
    AsyncReadWaitDone(&buffer.command);
    // The lock is set even when the result is empty, so a failed lock must be paired with an
    // unlock as well.
    buffer.locked = true;
    if (buffer.command.status == AsyncReadCommand::kReadFailed || buffer.bytes == 0)
    {
        // A failed read forgets the block so that the next lock tries again;
        // the reader sees no bytes and reports the range as out of bounds.
        if (buffer.bytes != 0)
            ErrorStringMsg("Could not read block %zu of '%s'", block, m_Path.c_str());
        buffer.block = -1;
        *begin = nullptr;
        *end = nullptr;
        return;
    }
    *begin = buffer.data;
    *end = buffer.data + buffer.bytes;
}

void FileCacherRead::UnlockCacheBlock(size_t block)
{
    for (Buffer& buffer : m_Buffers)
    {
        // A lock that gave no bytes has reset its block to -1, so the block number no longer finds
        // it; the second condition releases such a buffer.
        if (buffer.block == static_cast<SInt64>(block) || (buffer.block == -1 && buffer.locked))
            buffer.locked = false;
    }
}

void FileCacherRead::DirectRead(void* destination, size_t position, size_t size)
{
    // The position is compared first because the unsigned subtraction would wrap for a position
    // past the end.
    if (position > m_FileSize || m_FileSize - position < size)
        ErrorString("m_FileSize - position < size");
    m_DirectCommand.buffer = destination;
    m_DirectCommand.offset = position;
    m_DirectCommand.size = size;
    AsyncReadRequest(&m_DirectCommand);
    AsyncReadWaitDone(&m_DirectCommand);
    if (m_DirectCommand.status != AsyncReadCommand::kReadCompleted)
    {
        ErrorStringMsg("Could not read %zu bytes at %zu of '%s'", size, position, m_Path.c_str());
        // After a failed read the caller gets zeros instead of leftover or partly read bytes.
        std::memset(destination, 0, size);
    }
}
