/*
 * Receives a downloaded web file in pieces and unpacks it on a thread per stream while the
 * download is still running. FeedDownloadData packs the bytes into pooled fixed-size buffers; the
 * thread takes them in order, parses the header from the first one and feeds the rest to a file
 * stream in memory or in the bundle cache. UpdateProgress turns the processed byte count into
 * levels ready to load. The streams mutex guards the list, the reference counts and the
 * replacement of the file stream, a separate mutex guards the buffer queue, and atomics carry
 * state between the threads.
 */
#include "Runtime/Misc/OrvikWebStream.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/CachingFileStreams.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Misc/WebStreamFileStream.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
const char* const kCantParseHeader = "Invalid Orvik Web File (Can't parse header).";
const double kPassSleep = 0.05;
// The longest slice of a wait for the thread between looks for a quit request.
const std::chrono::milliseconds kQuitCheckSlice(50);

Mutex s_OrvikWebStreamsMutex;
OrvikWebStream* s_CurrentStream = nullptr;
std::atomic<bool> s_WakeOnData{true};
// Streams constructed and not yet freed.
std::atomic<int> s_LiveStreams{0};

RegisterRuntimeInitializeAndCleanup s_WebStreamCallbacks(InitializeOrvikWebStreams, CleanupOrvikWebStreams, 0);
RegisterRuntimeInitializeAndCleanup s_DownloadBufferCallbacks(CacheDownloadBuffers::StaticInitialize, CacheDownloadBuffers::StaticDestroy,
                                                              0);

// The sentinel is a bare pair of links: it never runs a thread.
struct ListSentinel
{
    // The tail of the list, with next as its head; both are null when the list is empty.
    OrvikWebStream* previous;
    OrvikWebStream* next;
};
ListSentinel s_Sentinel;
bool s_ListInitialized = false;

void LinkLocked(OrvikWebStream* stream)
{
    if (!s_ListInitialized)
        InitializeOrvikWebStreams();
    stream->m_Previous = s_Sentinel.previous;
    stream->m_Next = nullptr;
    if (s_Sentinel.previous != nullptr)
        s_Sentinel.previous->m_Next = stream;
    else
        s_Sentinel.next = stream;
    s_Sentinel.previous = stream;
}

bool IsLinkedLocked(OrvikWebStream* stream)
{
    // A lone stream has two null links, so only the head pointer tells it from one that was taken
    // out.
    return stream->m_Previous != nullptr || stream->m_Next != nullptr || s_Sentinel.next == stream;
}

void UnlinkLocked(OrvikWebStream* stream)
{
    // UpdateProgress takes out a stream once its levels are all loaded and Release tries again
    // later, so a second call must do nothing.
    if (!IsLinkedLocked(stream))
        return;
    if (stream->m_Previous != nullptr)
        stream->m_Previous->m_Next = stream->m_Next;
    else
        s_Sentinel.next = stream->m_Next;
    if (stream->m_Next != nullptr)
        stream->m_Next->m_Previous = stream->m_Previous;
    else
        s_Sentinel.previous = stream->m_Previous;
    stream->m_Previous = nullptr;
    stream->m_Next = nullptr;
}
} // namespace

Mutex& GetOrvikWebStreamsMutex()
{
    return s_OrvikWebStreamsMutex;
}

void InitializeOrvikWebStreams()
{
    Mutex::AutoLock lock(s_OrvikWebStreamsMutex);
    if (s_ListInitialized)
        return;
    s_Sentinel.previous = nullptr;
    s_Sentinel.next = nullptr;
    s_ListInitialized = true;
}

void CleanupOrvikWebStreams()
{
    Mutex::AutoLock lock(s_OrvikWebStreamsMutex);
    if (!s_ListInitialized)
        return;
    for (OrvikWebStream* stream = s_Sentinel.next; stream != nullptr;)
    {
        OrvikWebStream* next = stream->m_Next;
        stream->AbortThreadDecompression();
        // Streams are detached here, not freed: their references still own them, and with the
        // links cleared a later Release finds nothing to unlink.
        stream->m_Previous = nullptr;
        stream->m_Next = nullptr;
        stream = next;
    }
    s_Sentinel.previous = nullptr;
    s_Sentinel.next = nullptr;
    s_ListInitialized = false;
}

OrvikWebStream* GetOrvikWebStream()
{
    if (s_CurrentStream == nullptr)
        printf_console("Web Stream is Null\n");
    return s_CurrentStream;
}

void SetOrvikWebStream(OrvikWebStream* stream)
{
    s_CurrentStream = stream;
}

// ---------------------------------------------------------------------------
// Big-endian records

namespace OrvikWebStream_Static
{
bool ReadBigEndian(const uint8_t*& cursor, const uint8_t* end, uint32_t& value)
{
    if (end - cursor < 4)
        return false;
    // Bytes 0, 0, 1, 2 give 1 * 256 + 2 = 258. After a short read the cursor has not moved.
    value = (uint32_t(cursor[0]) << 24) | (uint32_t(cursor[1]) << 16) | (uint32_t(cursor[2]) << 8) | uint32_t(cursor[3]);
    cursor += 4;
    return true;
}

bool ReadString(const uint8_t*& cursor, const uint8_t* end, std::string* value)
{
    const void* nul = std::memchr(cursor, 0, end - cursor);
    if (nul == nullptr)
        return false;
    const uint8_t* stop = static_cast<const uint8_t*>(nul);
    if (value != nullptr)
        value->assign(reinterpret_cast<const char*>(cursor), stop - cursor);
    cursor = stop + 1;
    return true;
}

void WriteBigEndian(std::vector<uint8_t>& bytes, int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    bytes.push_back(uint8_t(v >> 24));
    bytes.push_back(uint8_t(v >> 16));
    bytes.push_back(uint8_t(v >> 8));
    bytes.push_back(uint8_t(v));
}

void WriteString(std::vector<uint8_t>& bytes, const std::string& value)
{
    bytes.insert(bytes.end(), value.begin(), value.end());
    bytes.push_back(0);
}
} // namespace OrvikWebStream_Static

// ---------------------------------------------------------------------------
// Download buffers

CacheDownloadBuffers* CacheDownloadBuffers::m_Singleton = nullptr;

void CacheDownloadBuffers::StaticInitialize()
{
    if (m_Singleton == nullptr)
        m_Singleton = ORVIK_NEW(CacheDownloadBuffers, kMemManager)();
}

void CacheDownloadBuffers::StaticDestroy()
{
    ORVIK_DELETE(m_Singleton, kMemManager);
    m_Singleton = nullptr;
}

CacheDownloadBuffers::~CacheDownloadBuffers()
{
    for (uint8_t* buffer : m_Pool)
        ORVIK_FREE(kMemFile, buffer);
}

uint8_t* CacheDownloadBuffers::AllocateBuffer(std::atomic<int>& count, const std::atomic<bool>& failed, OrvikWebStream* waker)
{
    // The slot is claimed before the test, so callers racing for the last one cannot both pass it;
    // a claim over the limit is withdrawn before waiting.
    ++count;
    while (count.load() > kMaxBuffersPerStream)
    {
        --count;
        // An aborted thread gives no buffer back any more.
        if (failed.load(std::memory_order_acquire) || (waker != nullptr && waker->IsAborting()))
            return nullptr;
        if (waker != nullptr && s_WakeOnData.load(std::memory_order_relaxed))
            waker->WaitForWake(kPassSleep);
        else
            Thread::Sleep(kPassSleep);
        ++count;
    }
    {
        Mutex::AutoLock lock(m_Mutex);
        if (!m_Pool.empty())
        {
            uint8_t* buffer = m_Pool.back();
            m_Pool.pop_back();
            return buffer;
        }
    }
    return static_cast<uint8_t*>(ORVIK_MALLOC_ALIGNED(kMemFile, kBufferSize, 16));
}

void CacheDownloadBuffers::DeallocateBuffer(std::atomic<int>& count, uint8_t* buffer)
{
    --count;
    Mutex::AutoLock lock(m_Mutex);
    if (m_Pool.size() >= kMaxPooledBuffers)
        ORVIK_FREE(kMemFile, buffer);
    else
        m_Pool.push_back(buffer);
}

namespace
{
CacheDownloadBuffers& GetDownloadBuffers()
{
    if (CacheDownloadBuffers::m_Singleton == nullptr)
        CacheDownloadBuffers::StaticInitialize();
    return *CacheDownloadBuffers::m_Singleton;
}
} // namespace

// ---------------------------------------------------------------------------
// OrvikWebStream

void OrvikWebStream::SetWakeOnData(bool wake)
{
    // With waking off, the feeder and the thread poll with plain sleeps of kPassSleep, which Wake
    // cannot cut short.
    s_WakeOnData.store(wake);
}

OrvikWebStream::OrvikWebStream(const char* cacheURL, const Hash128& hash, uint32_t expectedCRC)
    : m_CacheURL(cacheURL != nullptr ? cacheURL : ""), m_Caching(!m_CacheURL.empty()), m_Hash(hash), m_ExpectedCRC(expectedCRC)
{
    ++s_LiveStreams;
    m_Thread.SetName("WebStreamDecompression");
    m_Thread.Run(RunDecompression, this, 0, -1);
    Mutex::AutoLock lock(s_OrvikWebStreamsMutex);
    LinkLocked(this);
}

OrvikWebStream::~OrvikWebStream()
{
    // The thread must have ended first, since it uses the file stream and the buffer queue
    // released below.
    AbortThreadDecompression();
    FileStream* fileStream = m_FileStream.exchange(nullptr);
    if (fileStream != nullptr)
        ORVIK_DELETE(fileStream, kMemFile);
    for (auto& buffer : m_BufferQueue)
        GetDownloadBuffers().DeallocateBuffer(m_BuffersInUse, buffer.second);
    m_BufferQueue.clear();
    --s_LiveStreams;
}

void OrvikWebStream::Retain()
{
    Mutex::AutoLock lock(s_OrvikWebStreamsMutex);
    ++m_ReferenceCount;
}

void OrvikWebStream::Release()
{
    s_OrvikWebStreamsMutex.Lock();
    if (--m_ReferenceCount >= 1)
    {
        s_OrvikWebStreamsMutex.Unlock();
        return;
    }
    // Unlinking in the same hold of the lock that drops the last reference means no walk of the
    // list can meet a stream about to be freed.
    UnlinkLocked(this);
    // Unlocked before the delete, because the destructor waits for a thread that may itself need
    // this mutex in CreateCompressedStream.
    s_OrvikWebStreamsMutex.Unlock();
    OrvikWebStream* self = this;
    ORVIK_DELETE(self, kMemFile);
}

void OrvikWebStream::Wake()
{
    {
        std::lock_guard<std::mutex> lock(m_WakeMutex);
        // The flag records a wake that comes before anyone waits; the condition variable alone
        // would lose it.
        m_WakePending = true;
    }
    m_WakeCondition.notify_all();
}

void OrvikWebStream::WaitForWake(double seconds)
{
    std::unique_lock<std::mutex> lock(m_WakeMutex);
    // The feeder and the thread share one flag, and whichever runs first clears it, so the timeout
    // is what makes sure the other looks again.
    m_WakeCondition.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return m_WakePending; });
    m_WakePending = false;
}

// Calls must come one at a time: the last partly filled buffer is taken out of the queue while
// bytes are copied into it, then put back at the end. Feeding one and a half buffers into an empty
// queue leaves a full one and a half-filled one, and the next call tops up the latter.
void OrvikWebStream::FeedDownloadData(const uint8_t* bytes, size_t count, bool complete)
{
    while (count > 0)
    {
        std::pair<uint64_t, uint8_t*> buffer{0, nullptr};
        {
            Mutex::AutoLock lock(m_QueueMutex);
            if (!m_BufferQueue.empty() && m_BufferQueue.back().first < CacheDownloadBuffers::kBufferSize)
            {
                buffer = m_BufferQueue.back();
                m_BufferQueue.pop_back();
            }
        }
        if (buffer.second == nullptr)
        {
            buffer.second = GetDownloadBuffers().AllocateBuffer(m_BuffersInUse, m_Failed, this);
            // No buffer means the stream failed or is aborting; the remaining bytes are dropped,
            // but completion is still signalled below.
            if (buffer.second == nullptr)
                break;
        }
        const size_t piece = std::min<size_t>(count, CacheDownloadBuffers::kBufferSize - buffer.first);
        std::memcpy(buffer.second + buffer.first, bytes, piece);
        buffer.first += piece;
        bytes += piece;
        count -= piece;
        {
            Mutex::AutoLock lock(m_QueueMutex);
            m_BufferQueue.push_back(buffer);
        }
        // A partly filled buffer needs no wake, as the thread leaves it alone until the download
        // is complete.
        if (buffer.first == CacheDownloadBuffers::kBufferSize && s_WakeOnData.load(std::memory_order_relaxed))
            Wake();
    }
    if (complete)
    {
        // Set after the last buffer is queued: a thread that sees the flag can count on finding
        // the remaining data in the queue.
        m_DownloadComplete.store(true, std::memory_order_release);
        Wake();
    }
}

void OrvikWebStream::WaitForThreadDecompression()
{
    {
        std::unique_lock<std::mutex> lock(m_WakeMutex);
        while (!m_ThreadEnded && m_Thread.IsRunning())
        {
            if (IsQuitRequestPending())
            {
                // Wake locks m_WakeMutex, and the thread needs it to report its end, so it cannot
                // be held across the abort.
                lock.unlock();
                AbortThreadDecompression();
                return;
            }
            m_EndedCondition.wait_for(lock, kQuitCheckSlice);
        }
    }
    m_Thread.WaitForExit();
    // With the thread gone the processed count is final, so the levels it finished last are
    // counted now and not at the next frame update.
    UpdateProgress();
}

void OrvikWebStream::AbortThreadDecompression()
{
    m_Abort.store(true, std::memory_order_release);
    Wake();
    m_Thread.WaitForExit();
}

bool OrvikWebStream::IsReadyToPlay() const
{
    // An expected CRC of 0 means no check. Otherwise the stream is not ready until decompression
    // has finished, even if its first levels are already there.
    if (m_ExpectedCRC != 0 && !IsDecompressionFinished())
        return false;
    return m_ReadyToPlay;
}

bool OrvikWebStream::IsFinished() const
{
    return IsFailed() || IsReadyToPlay();
}

bool OrvikWebStream::CanLevelBeLoaded(int level) const
{
    return level != -1 && level < m_LevelsLoaded;
}

float OrvikWebStream::GetProgressForLevel(int level) const
{
    // The level table exists once the thread has parsed the header.
    const int levelCount = IsHeaderParsed() ? int(m_Header.levelRanges.size()) : 0;
    if (level < 0 || level >= levelCount)
    {
        ErrorString("GetProgressForLevel level index is out of range");
        return 0.0f;
    }
    if (level < m_LevelsLoaded)
        return 1.0f;
    // Bytes fed are counted from the end of the header: 250 of 1000 gives 0.25. The clamp covers
    // bytes fed beyond this level before UpdateProgress has counted it as loaded.
    const float progress = float(m_DataBytesFed.load(std::memory_order_acquire)) / float(m_Header.levelRanges[level].first);
    return std::clamp(progress, 0.0f, 1.0f);
}

float OrvikWebStream::GetProgressUntilLoadable() const
{
    if (!IsHeaderParsed())
        return 0.0f;
    return GetProgressForLevel(m_Header.levelsUntilLoadable - 1);
}

uint32_t OrvikWebStream::GetTotalBytesUntilLoadable() const
{
    if (!IsHeaderParsed())
        return 0xFFFFFFFFu;
    const int level = m_Header.levelsUntilLoadable - 1;
    if (level < 0 || level >= int(m_Header.levelRanges.size()))
        return 0;
    return m_Header.levelRanges[level].first;
}

// Reads the fields in file order from the bytes at hand. Running out of bytes gives
// kHeaderNeedsMoreData and a contradiction gives kHeaderInvalid; in both cases header may be
// partly filled, as parsed is set last. The version decides which optional fields are present:
// fileSize from 2, a skipped word from 3, a 20-byte block from 4.
int OrvikWebStream::ParseStreamHeader(OrvikWebStreamHeader& header, const uint8_t* begin, const uint8_t* end)
{
    using namespace OrvikWebStream_Static;
    const uint8_t* cursor = begin;
    std::string signature;
    if (!ReadString(cursor, end, &signature))
        return kHeaderNeedsMoreData;
    if (signature != "OrvikWeb" && signature != "OrvikRaw")
        return kHeaderInvalid;
    header.compressed = signature == "OrvikWeb";
    if (!ReadBigEndian(cursor, end, header.version) || !ReadString(cursor, end, &header.playerVersion) ||
        !ReadString(cursor, end, &header.engineVersion))
        return kHeaderNeedsMoreData;
    if (header.version < 1 || header.version > 4)
        return kHeaderInvalid;
    if (header.version >= 4)
    {
        // The content hash and the reserved word.
        if (end - cursor < 20)
            return kHeaderNeedsMoreData;
        cursor += 20;
    }
    uint32_t levelsUntilLoadable = 0;
    uint32_t levelCount = 0;
    if (!ReadBigEndian(cursor, end, header.unusedWord) || !ReadBigEndian(cursor, end, header.headerSize))
        return kHeaderNeedsMoreData;
    // From here the whole header is known to be present, which lets ParseOrvikHeaders subtract
    // headerSize without going below zero.
    if (uint64_t(header.headerSize) > uint64_t(end - begin))
        return kHeaderNeedsMoreData;
    if (!ReadBigEndian(cursor, end, levelsUntilLoadable) || !ReadBigEndian(cursor, end, levelCount))
        return kHeaderNeedsMoreData;
    header.levelsUntilLoadable = static_cast<int32_t>(levelsUntilLoadable);
    if (header.levelsUntilLoadable < 0 || levelCount < levelsUntilLoadable)
        return kHeaderInvalid;
    // Checked against the bytes present before anything is allocated.
    if (uint64_t(levelCount) * 8 > uint64_t(end - cursor))
        return kHeaderNeedsMoreData;
    // The product above is taken in 64 bits: 0x20000000 levels times 8 would wrap to 0 in 32 bits
    // and pass the test.
    header.levelRanges.resize(levelCount);
    for (auto& range : header.levelRanges)
    {
        ReadBigEndian(cursor, end, range.first);
        ReadBigEndian(cursor, end, range.second);
    }
    header.fileSize = 0;
    if (header.version >= 2 && !ReadBigEndian(cursor, end, header.fileSize))
        return kHeaderNeedsMoreData;
    if (header.version >= 3)
    {
        if (end - cursor < 4)
            return kHeaderNeedsMoreData;
        cursor += 4;
    }
    // The data may not begin inside the header, nor the file end before it.
    if (uint64_t(header.headerSize) < uint64_t(cursor - begin))
        return kHeaderInvalid;
    // The test above compares with what was really read: a compressed version 1 file with
    // one-letter version strings and two levels uses 49 bytes, so a headerSize of 48 is refused.
    if (header.version >= 2 && header.fileSize < header.headerSize)
        return kHeaderInvalid;
    header.parsed = true;
    return kHeaderParsed;
}

const uint8_t* OrvikWebStream::ParseOrvikHeaders(const uint8_t* bytes, size_t& count)
{
    // Anything but a full parse is final, so the header has to fit in the first buffer handed
    // over; the thread does not gather more bytes and try again.
    if (ParseStreamHeader(m_Header, bytes, bytes + count) != kHeaderParsed)
    {
        Fail(kCantParseHeader);
        m_Abort.store(true, std::memory_order_release);
        return nullptr;
    }
    // Published only after m_Header is filled, since other threads read it once IsHeaderParsed is
    // true.
    m_HeaderParsed.store(true, std::memory_order_release);
    count -= m_Header.headerSize;
    return bytes + m_Header.headerSize;
}

void OrvikWebStream::Fail(const std::string& error)
{
    // The first error is the one kept, and its text is written before the flag is raised, so that
    // whoever sees the flag can read it.
    if (IsFailed())
        return;
    m_Error = error;
    m_Failed.store(true, std::memory_order_release);
}

bool OrvikWebStream::CreateCompressedStream()
{
    Mutex::AutoLock lock(s_OrvikWebStreamsMutex);
    FileStream* stream = nullptr;
    // A stream with a URL writes its files into the bundle cache.
    if (m_Header.compressed)
        stream = m_CacheURL.empty() ? ORVIK_NEW(CompressedFileStreamMemory, kMemFile)()
                                    : ORVIK_NEW(CompressedFileStreamDiskCache, kMemFile)(m_CacheURL, m_Hash);
    else
    {
        UncompressedFileStream* raw = m_CacheURL.empty() ? ORVIK_NEW(UncompressedFileStream, kMemFile)()
                                                         : ORVIK_NEW(UncompressedFileStreamDiskCache, kMemFile)(m_CacheURL, m_Hash);
        uint64_t total = 0;
        // Versions from 2 state the file size, so 1000 bytes with a 60-byte header leave 940.
        // Version 1 does not, and the furthest level end stands in.
        if (m_Header.version >= 2)
            total = uint64_t(m_Header.fileSize) - m_Header.headerSize;
        else
            for (const auto& range : m_Header.levelRanges)
                total = std::max<uint64_t>(total, range.first);
        raw->SetTotalSize(total);
        stream = raw;
    }
    stream->SetExpectedCRC(m_ExpectedCRC);
    m_FileStream.store(stream, std::memory_order_release);
    return true;
}

bool OrvikWebStream::DecompressBuffer(const uint8_t* bytes, size_t count)
{
    if (!IsHeaderParsed())
    {
        bytes = ParseOrvikHeaders(bytes, count);
        if (bytes == nullptr)
            return false;
    }
    // True just for the first data, when nothing has been consumed yet. Later the earlier bytes
    // are gone and a new file stream could not be started from the beginning, so an error then
    // ends the stream.
    const bool created = GetFileStream() == nullptr;
    if (created)
        CreateCompressedStream();
    FileStream* fileStream = GetFileStream();
    fileStream->Feed(bytes, count);
    if (fileStream->HasError() && created && !m_CacheURL.empty())
    {
        // Writing into the bundle cache failed with the first data: the
        // stream keeps its files in memory instead, from the same bytes.
        fileStream->Abort();
        {
            // UpdateProgress uses the file stream under this mutex, so the old one cannot be
            // deleted beneath it. Clearing the URL makes the next CreateCompressedStream choose
            // memory.
            Mutex::AutoLock lock(s_OrvikWebStreamsMutex);
            m_FileStream.store(nullptr, std::memory_order_release);
            ORVIK_DELETE(fileStream, kMemFile);
            m_CacheURL.clear();
            m_Caching.store(false, std::memory_order_release);
        }
        CreateCompressedStream();
        fileStream = GetFileStream();
        fileStream->Feed(bytes, count);
    }
    if (fileStream->HasError())
    {
        Fail(fileStream->GetError());
        fileStream->Abort();
        return false;
    }
    m_DataBytesFed.fetch_add(count, std::memory_order_acq_rel);
    return true;
}

bool OrvikWebStream::CheckCompletedStreamForError()
{
    FileStream* fileStream = GetFileStream();
    const uint64_t processed = fileStream != nullptr ? fileStream->GetProcessedBytes() : 0;
    // With no file stream, 0 is compared with 1, so a download that brought no data counts as a
    // bad length.
    const uint64_t total = fileStream != nullptr ? fileStream->GetTotalSize() : 1;
    if (processed != total && !IsFailed())
    {
        Fail("Bad file length.");
        m_DecompressionFinished.store(true, std::memory_order_release);
        if (fileStream != nullptr)
            fileStream->Abort();
        return true;
    }
    return false;
}

void OrvikWebStream::FinishDecompression(OrvikWebStream& stream)
{
    FileStream* fileStream = stream.GetFileStream();
    if (fileStream != nullptr)
    {
        fileStream->Finish();
        if (fileStream->HasError())
            stream.Fail(fileStream->GetError());
    }
    // Set after a failure is recorded, so a reader who sees the end also sees the error.
    stream.m_DecompressionFinished.store(true, std::memory_order_release);
}

bool OrvikWebStream::TakeOldestBuffer(bool onlyFull, std::pair<uint64_t, uint8_t*>& buffer)
{
    Mutex::AutoLock lock(m_QueueMutex);
    if (m_BufferQueue.empty())
        return false;
    // Bytes go in at the back, so a partial buffer at the front is the only one queued, and the
    // feeder may still top it up.
    if (onlyFull && m_BufferQueue.front().first < CacheDownloadBuffers::kBufferSize)
        return false;
    buffer = m_BufferQueue.front();
    m_BufferQueue.pop_front();
    return true;
}

void* OrvikWebStream::RunDecompression(void* userData)
{
    OrvikWebStream& stream = *static_cast<OrvikWebStream*>(userData);
    stream.RunDecompressionLoop();
    // The flag changes under the mutex that WaitForThreadDecompression checks it with, so the
    // waiter cannot miss the notification.
    std::lock_guard<std::mutex> lock(stream.m_WakeMutex);
    stream.m_ThreadEnded = true;
    stream.m_EndedCondition.notify_all();
    return nullptr;
}

void OrvikWebStream::RunDecompressionLoop()
{
    while (!m_Abort.load(std::memory_order_acquire))
    {
        // Read before the queue is drained. Read afterwards, it could turn true just after the
        // last look at the queue, and the final buffers would be left behind.
        const bool complete = m_DownloadComplete.load(std::memory_order_acquire);
        std::pair<uint64_t, uint8_t*> buffer;
        while (!m_Abort.load(std::memory_order_acquire) && TakeOldestBuffer(!complete, buffer))
        {
            const bool ok = DecompressBuffer(buffer.second, static_cast<size_t>(buffer.first));
            GetDownloadBuffers().DeallocateBuffer(m_BuffersInUse, buffer.second);
            // The feeder may be waiting in AllocateBuffer for the slot just freed.
            if (s_WakeOnData.load(std::memory_order_relaxed))
                Wake();
            if (!ok)
                return;
        }
        if (complete && !m_Abort.load(std::memory_order_acquire))
        {
            if (CheckCompletedStreamForError())
                return;
            FinishDecompression(*this);
            return;
        }
        if (s_WakeOnData.load(std::memory_order_relaxed))
            WaitForWake(kPassSleep);
        else
            Thread::Sleep(kPassSleep);
    }
    if (FileStream* fileStream = GetFileStream())
        fileStream->Abort();
}

void OrvikWebStream::UpdateProgress()
{
    // The main thread's frame update and a waiting loader may both advance it.
    Mutex::AutoLock lock(s_OrvikWebStreamsMutex);
    FileStream* fileStream = GetFileStream();
    if (IsFailed() || fileStream == nullptr || m_LevelsLoaded >= int(m_Header.levelRanges.size()))
        return;
    const uint64_t processed = fileStream->GetProcessedBytes();
    // With level ends at 100, 250 and 400 and 300 bytes processed, the count comes to two.
    int level = m_LevelsLoaded;
    while (level < int(m_Header.levelRanges.size()) && int64_t(processed) >= int64_t(int32_t(m_Header.levelRanges[level].second)))
        ++level;
    if (level == m_LevelsLoaded)
        return;
    // Files in memory can be used level by level, others only when decompression has finished.
    // Until then the count stays, and a later call works it out again.
    if (fileStream->IsKeptInMemory())
        m_LevelsLoaded = level;
    else if (IsDecompressionFinished())
        m_LevelsLoaded = level;
    m_ReadyToPlay = m_LevelsLoaded >= m_Header.levelsUntilLoadable;
    // Nothing is left to follow: the stream leaves the list but lives on until its last reference
    // goes.
    if (m_LevelsLoaded >= int(m_Header.levelRanges.size()))
        UnlinkLocked(this);
}

void OrvikWebStream::UpdateAllOrvikWebStreams()
{
    Mutex::AutoLock lock(s_OrvikWebStreamsMutex);
    for (OrvikWebStream* stream = s_Sentinel.next; stream != nullptr;)
    {
        // Taken first, as UpdateProgress may unlink the stream and clear its m_Next. That call
        // locks the mutex again, so the mutex has to be recursive.
        OrvikWebStream* next = stream->m_Next;
        stream->UpdateProgress();
        stream = next;
    }
}

int OrvikWebStream::GetLiveStreamCount()
{
    // Also counts streams already out of the list, which GetStreamCount does not.
    return s_LiveStreams.load();
}

int OrvikWebStream::GetStreamCount()
{
    Mutex::AutoLock lock(s_OrvikWebStreamsMutex);
    int count = 0;
    for (OrvikWebStream* stream = s_Sentinel.next; stream != nullptr; stream = stream->m_Next)
        ++count;
    return count;
}
