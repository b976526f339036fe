// Web streams: containers of the stream layout ("OrvikWeb", "OrvikRaw")
// turned into files while their bytes still arrive. A feeder queues the raw
// bytes in 128 KiB buffers; the stream's "WebStreamDecompression" thread
// parses the header, hands the data to a file stream that decodes it and
// writes every directory entry under "mem:/"; the main thread advances the
// count of complete levels once per frame.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Hash128.h"

class FileStream;

struct OrvikWebStreamHeader
{
    uint32_t version = 0;
    std::string playerVersion;
    std::string engineVersion;
    uint32_t unusedWord = 0;
    uint32_t headerSize = 0;
    uint32_t fileSize = 0;
    int32_t levelsUntilLoadable = 0;
    // Per level: stored end, uncompressed end (counted from the header size).
    std::vector<std::pair<uint32_t, uint32_t>> levelRanges;
    bool parsed = false;
    bool compressed = false;
};

// The pool of 128 KiB download buffers (at most 4 kept spare).
class CacheDownloadBuffers
{
public:
    enum
    {
        kBufferSize = 0x20000,
        kMaxBuffersPerStream = 9,
        kMaxPooledBuffers = 4
    };
    static void StaticInitialize();
    static void StaticDestroy();
    static CacheDownloadBuffers* m_Singleton;

    // Waits while the stream holds the most buffers it may; null when the
    // stream failed meanwhile.
    uint8_t* AllocateBuffer(std::atomic<int>& count, const std::atomic<bool>& failed, class OrvikWebStream* waker);
    void DeallocateBuffer(std::atomic<int>& count, uint8_t* buffer);
    ~CacheDownloadBuffers();

private:
    Mutex m_Mutex;
    std::vector<uint8_t*> m_Pool;
};

class OrvikWebStream
{
public:
    enum HeaderResult
    {
        kHeaderParsed = 0,
        kHeaderNeedsMoreData = 1,
        kHeaderInvalid = 2
    };

    OrvikWebStream(const char* cacheURL, const Hash128& hash, uint32_t expectedCRC);

    void Retain();
    void Release();

    void FeedDownloadData(const uint8_t* bytes, size_t count, bool complete);
    // Waits until the thread has ended. A quit request ends the wait too: the
    // decompression is then aborted (a stream whose data never completes
    // would otherwise hold the wait forever).
    void WaitForThreadDecompression();
    void AbortThreadDecompression();
    bool IsAborting() const { return m_Abort.load(std::memory_order_acquire); }

    bool IsReadyToPlay() const;
    bool IsFinished() const;
    bool IsFailed() const { return m_Failed.load(std::memory_order_acquire); }
    bool IsDecompressionFinished() const { return m_DecompressionFinished.load(std::memory_order_acquire); }
    // Valid once the stream failed.
    const std::string& GetError() const { return m_Error; }
    bool CanLevelBeLoaded(int level) const;
    float GetProgressForLevel(int level) const;
    float GetProgressUntilLoadable() const;
    uint32_t GetTotalBytesUntilLoadable() const;
    int GetLevelsLoaded() const { return m_LevelsLoaded; }
    // The stream writes its files into the bundle cache (false again once
    // writing there failed and the stream fell back to memory).
    bool IsCaching() const { return m_Caching.load(std::memory_order_acquire); }
    bool IsHeaderParsed() const { return m_HeaderParsed.load(std::memory_order_acquire); }
    // Valid once the header is parsed.
    const OrvikWebStreamHeader& GetHeader() const { return m_Header; }

    // The file stream (null before the header is parsed). Take it under the
    // streams' mutex (GetOrvikWebStreamsMutex) when the thread may still run.
    FileStream* GetFileStream() const { return m_FileStream.load(std::memory_order_acquire); }

    void SetAssetBundleInstanceID(int instanceID) { m_AssetBundleInstanceID = instanceID; }
    int GetAssetBundleInstanceID() const { return m_AssetBundleInstanceID; }
    Thread& GetDecompressionThread() { return m_Thread; }

    // Main thread: advances the count of complete levels.
    void UpdateProgress();
    static void UpdateAllOrvikWebStreams();
    // The number of live streams still being updated.
    static int GetStreamCount();
    // The number of streams not yet freed (by their last Release).
    static int GetLiveStreamCount();

    const uint8_t* ParseOrvikHeaders(const uint8_t* bytes, size_t& count);
    static int ParseStreamHeader(OrvikWebStreamHeader& header, const uint8_t* begin, const uint8_t* end);
    static void FinishDecompression(OrvikWebStream& stream);

    // Wakes the decompression thread (data arrived, a buffer came back).
    void Wake();
    // Waits at most the given time for a wake-up.
    void WaitForWake(double seconds);
    // When false the thread sleeps its fixed 0.05 s between passes and feeders
    // poll for buffers, ignoring wake-ups (kept for comparison in benchmarks).
    static void SetWakeOnData(bool wake);

    // Streams are freed by their last Release.
    ~OrvikWebStream();

private:
    static void* RunDecompression(void* userData);
    void RunDecompressionLoop();
    bool DecompressBuffer(const uint8_t* bytes, size_t count);
    bool CreateCompressedStream();
    bool CheckCompletedStreamForError();
    bool TakeOldestBuffer(bool onlyFull, std::pair<uint64_t, uint8_t*>& buffer);
    void Fail(const std::string& error);

public:
    OrvikWebStream* m_Previous = nullptr;
    OrvikWebStream* m_Next = nullptr;

private:
    std::atomic<int> m_BuffersInUse{0};
    // Read and emptied on the decompression thread only.
    std::string m_CacheURL;
    std::atomic<bool> m_Caching{false};
    Hash128 m_Hash;
    std::atomic<int> m_LevelsLoaded{0};
    int m_ReferenceCount = 1;
    std::atomic<uint64_t> m_DataBytesFed{0};
    int m_AssetBundleInstanceID = 0;
    uint32_t m_ExpectedCRC = 0;
    std::atomic<bool> m_ReadyToPlay{false};
    std::atomic<bool> m_HeaderParsed{false};
    std::atomic<bool> m_Abort{false};
    std::atomic<bool> m_DownloadComplete{false};
    std::atomic<bool> m_DecompressionFinished{false};
    std::atomic<bool> m_Failed{false};
    std::string m_Error;
    OrvikWebStreamHeader m_Header;
    Thread m_Thread;
    std::atomic<FileStream*> m_FileStream{nullptr};
    std::deque<std::pair<uint64_t, uint8_t*>> m_BufferQueue;
    Mutex m_QueueMutex;

    std::mutex m_WakeMutex;
    std::condition_variable m_WakeCondition;
    bool m_WakePending = false;
    // Set under the wake mutex when the thread's loop has returned.
    std::condition_variable m_EndedCondition;
    bool m_ThreadEnded = false;
};

// Guards the list of live streams, every reference count and the
// replacement of a stream's file stream.
Mutex& GetOrvikWebStreamsMutex();
void InitializeOrvikWebStreams();
void CleanupOrvikWebStreams();

OrvikWebStream* GetOrvikWebStream();
void SetOrvikWebStream(OrvikWebStream* stream);

namespace OrvikWebStream_Static
{
bool ReadBigEndian(const uint8_t*& cursor, const uint8_t* end, uint32_t& value);
bool ReadString(const uint8_t*& cursor, const uint8_t* end, std::string* value);
void WriteBigEndian(std::vector<uint8_t>& bytes, int32_t value);
void WriteString(std::vector<uint8_t>& bytes, const std::string& value);
} // namespace OrvikWebStream_Static
