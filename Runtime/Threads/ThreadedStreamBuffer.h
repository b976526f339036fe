// Single-producer single-consumer byte ring. The producer writes items and
// publishes them with WriteSubmitData; the consumer reads the same sequence of
// sizes and alignments and frees space with ReadReleaseData. A side that finds
// no room (or no data) spins, then sleeps on its own semaphore.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

class PlatformSemaphore;

#if defined(__GNUC__)
#define THREADED_STREAM_INLINE inline __attribute__((always_inline))
#else
#define THREADED_STREAM_INLINE inline
#endif

class ThreadedStreamBuffer
{
public:
    enum Mode
    {
        kModeThreaded = 0,
        kModeReadOnly = 1,
        kModeGrowable = 2,
    };

    // Called with true before a side blocks and with false after it wakes.
    typedef void (*WaitCallback)(bool waiting);
    // Fills up to chunkSize bytes at chunk, stores how many it wrote and
    // returns whether more chunks follow.
    typedef bool (*WriteChunkCallback)(void* userData, void* chunk, uint32_t chunkSize, uint32_t& written);
    typedef void (*ReadChunkCallback)(void* userData, const void* chunk, uint32_t length);

    enum
    {
        kDefaultGrowStep = 8192,
        kDefaultSpinCount = 10000,
        kStreamChunkMarker = 1234,
    };

    ThreadedStreamBuffer();
    ThreadedStreamBuffer(Mode mode, uint32_t size);
    ~ThreadedStreamBuffer();
    ThreadedStreamBuffer(const ThreadedStreamBuffer&) = delete;
    ThreadedStreamBuffer& operator=(const ThreadedStreamBuffer&) = delete;

    void Create(Mode mode, uint32_t size);
    void CreateReadOnly(const void* data, uint32_t size);
    void Destroy();
    void SetDefaults();
    void ResetGrowable();

    Mode GetMode() const { return m_Mode; }
    uint8_t* GetBuffer() const { return m_Buffer; }
    uint32_t GetBufferSize() const { return m_BufferSize; }
    uint32_t GetCurrentSize() const { return m_Mode == kModeGrowable ? m_Writer.bufferPos : m_BufferSize; }
    uint32_t GetMaxNonStreamSize() const { return m_BufferSize / 2; }
    bool HasDataToRead() const
    {
        const uint32_t submitted = m_Shared.writerPosition.load(std::memory_order_acquire);
        return static_cast<int32_t>(submitted - (m_Reader.bufferBase + m_Reader.bufferPos)) > 0;
    }
    uint32_t ClampToBufferSize(int64_t n) const;

    void SetWaitCallbacks(WaitCallback consumer, WaitCallback producer)
    {
        m_ConsumerWaitCallback = consumer;
        m_ProducerWaitCallback = producer;
    }
    double GetConsumerBlockedSeconds() const { return m_ConsumerBlockedSeconds; }
    double GetProducerBlockedSeconds() const { return m_ProducerBlockedSeconds; }

    // Producer side.
    // Inline while the item fits before the writable end; the overflow
    // handling (growing, wrapping, waiting for space) is out of line.
    THREADED_STREAM_INLINE void* GetWriteDataPointer(uint32_t size, uint32_t alignment)
    {
        const uint32_t align = alignment > 4 ? alignment : 4;
        uint32_t start = (m_Writer.bufferPos + align - 1) & ~(align - 1);
        uint32_t end = start + ((size + align - 1) & ~(align - 1));
        if (end > m_Writer.bufferEnd)
            HandleWriteOverflow(start, end);
        m_Writer.bufferPos = end;
        return m_Buffer + start;
    }
    template <class T> void WriteValueType(const T& value, uint32_t alignment = alignof(T))
    {
        std::memcpy(GetWriteDataPointer(sizeof(T), alignment), &value, sizeof(T));
    }
    // A writer that lays out several items itself: when maxBytes fit from
    // the write position before the writable end, returns the buffer and
    // the position; items placed from there by the rules of
    // GetWriteDataPointer land where it would have put them. CommitWrite
    // then moves the write position. Null when they may not fit (the
    // caller then writes item by item).
    THREADED_STREAM_INLINE uint8_t* TryReserveContiguous(uint32_t maxBytes, uint32_t& position)
    {
        if (maxBytes > m_Writer.bufferEnd - m_Writer.bufferPos || m_Writer.bufferPos > m_Writer.bufferEnd)
            return nullptr;
        position = m_Writer.bufferPos;
        return m_Buffer;
    }
    THREADED_STREAM_INLINE void CommitWrite(uint32_t position) { m_Writer.bufferPos = position; }
    void WriteSubmitData();
    void SendWriteSignal();
    void WriteStreamingData(const void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize);
    void WriteStreamingData(WriteChunkCallback callback, void* userData, uint32_t alignment, uint32_t chunkSize);

    // Consumer side. A read past the data of a buffer that is not threaded
    // logs an error and yields null (a zero value for ReadValueType).
    THREADED_STREAM_INLINE const void* GetReadDataPointer(uint32_t size, uint32_t alignment)
    {
        const uint32_t align = alignment > 4 ? alignment : 4;
        uint32_t start = (m_Reader.bufferPos + align - 1) & ~(align - 1);
        uint32_t end = start + ((size + align - 1) & ~(align - 1));
        if (end > m_Reader.bufferEnd)
        {
            HandleReadOverflow(start, end);
            if (end > m_Reader.bufferEnd)
                return nullptr;
        }
        m_Reader.bufferPos = end;
        return m_Buffer + start;
    }
    // The reader's side of TryReserveContiguous: when maxBytes were handed
    // over from the read position, returns the buffer and the position;
    // items taken from there by the rules of GetReadDataPointer are where it
    // would have found them. CommitRead then moves the read position. Null
    // when they may not all be there yet (the caller then reads item by
    // item, waiting as needed).
    THREADED_STREAM_INLINE const uint8_t* TryReadContiguous(uint32_t maxBytes, uint32_t& position)
    {
        if (maxBytes > m_Reader.bufferEnd - m_Reader.bufferPos || m_Reader.bufferPos > m_Reader.bufferEnd)
        {
            if (!RefreshReadableEnd(maxBytes))
                return nullptr;
        }
        position = m_Reader.bufferPos;
        return m_Buffer;
    }
    THREADED_STREAM_INLINE void CommitRead(uint32_t position) { m_Reader.bufferPos = position; }
    template <class T> T ReadValueType(uint32_t alignment = alignof(T))
    {
        T value{};
        if (const void* p = GetReadDataPointer(sizeof(T), alignment))
            std::memcpy(&value, p, sizeof(T));
        return value;
    }
    void ReadReleaseData();
    // Bytes read (consumer side) since the last ReadReleaseData.
    uint32_t GetUnreleasedReadBytes() const
    {
        return m_Reader.bufferBase + m_Reader.bufferPos - m_Shared.readerPosition.load(std::memory_order_relaxed);
    }
    void SendReadSignal();
    // Bytes handed over (WriteSubmitData) that the consumer has not given
    // back yet (ReadReleaseData), the skipped end of a lap included: a
    // snapshot either side may take.
    uint32_t GetPendingBytes() const
    {
        return m_Shared.writerPosition.load(std::memory_order_acquire) - m_Shared.readerPosition.load(std::memory_order_acquire);
    }
    // destination may be null to skip the block.
    void ReadStreamingData(void* destination, uint32_t size, uint32_t alignment, uint32_t chunkSize);
    // Returns the total length handed to the callback.
    uint32_t ReadStreamingData(ReadChunkCallback callback, void* userData, uint32_t alignment, uint32_t chunkSize);

    void HandleWriteOverflow(uint32_t& start, uint32_t& end);
    void HandleReadOverflow(uint32_t& start, uint32_t& end);

private:
    struct BufferState
    {
        uint32_t bufferPos;
        uint32_t bufferEnd;
        uint32_t bufferBase;
        void Reset() { bufferPos = bufferEnd = bufferBase = 0; }
    };
    struct SharedState
    {
        alignas(64) std::atomic<uint32_t> readerPosition;
        alignas(64) std::atomic<uint32_t> writerPosition;
        void Reset()
        {
            readerPosition.store(0, std::memory_order_relaxed);
            writerPosition.store(0, std::memory_order_relaxed);
        }
    };

    uint32_t StreamChunkSize(uint32_t chunkSize) const;
    // Takes in what the producer has handed over since the readable end was
    // last computed, without waiting; true when maxBytes now follow the read
    // position before the end.
    bool RefreshReadableEnd(uint32_t maxBytes);
    void BlockProducer(uint32_t released);
    void BlockConsumer(uint32_t submitted);

    // Set when the buffer is made (and by a growable buffer's only thread):
    // both sides read these, neither writes them while the other runs.
    Mode m_Mode;
    uint8_t* m_Buffer;
    uint32_t m_BufferSize;
    uint32_t m_GrowStep;
    uint32_t m_SpinCount;
    PlatformSemaphore* m_ProducerSemaphore;
    PlatformSemaphore* m_ConsumerSemaphore;
    WaitCallback m_ConsumerWaitCallback;
    WaitCallback m_ProducerWaitCallback;
    // Changed only when a side goes to sleep or wakes the other.
    std::atomic<int> m_ProducerWaiting;
    std::atomic<int> m_ConsumerWaiting;
    SharedState m_Shared;
    // Each side's own state on a cache line of its own: the producer writes
    // its position with every item and the consumer its own with every read,
    // and neither may take the other's line away each time.
    alignas(64) BufferState m_Reader;
    double m_ConsumerBlockedSeconds;
    alignas(64) BufferState m_Writer;
    // (The buffer's alignment rounds its size up to whole lines, so nothing
    // that follows it shares this line either.)
    double m_ProducerBlockedSeconds;
};
