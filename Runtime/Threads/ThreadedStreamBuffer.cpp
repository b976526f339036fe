#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <new>

#include "PlatformDependent/Linux/Foundation/PlatformSemaphore.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
inline double NowSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

inline void CpuPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Clears a side's waiting flag and tells whether it was set, so that exactly
// one party signals a sleeping side.
inline bool TakeWaitingFlag(std::atomic<int>& flag)
{
    // A plain load first: the common case (nobody sleeps) then leaves the
    // flag's cache line shared instead of taking it with a locked exchange.
    if (flag.load(std::memory_order_seq_cst) != 1)
        return false;
    int expected = 1;
    return flag.compare_exchange_strong(expected, 0, std::memory_order_seq_cst);
}
} // namespace

ThreadedStreamBuffer::ThreadedStreamBuffer() : m_Buffer(nullptr), m_ProducerSemaphore(nullptr), m_ConsumerSemaphore(nullptr)
{
    SetDefaults();
}

ThreadedStreamBuffer::ThreadedStreamBuffer(Mode mode, uint32_t size)
    : m_Buffer(nullptr), m_ProducerSemaphore(nullptr), m_ConsumerSemaphore(nullptr)
{
    SetDefaults();
    Create(mode, size);
}

ThreadedStreamBuffer::~ThreadedStreamBuffer()
{
    Destroy();
}

void ThreadedStreamBuffer::SetDefaults()
{
    m_Mode = kModeReadOnly;
    m_Buffer = nullptr;
    m_BufferSize = 0;
    m_GrowStep = kDefaultGrowStep;
    m_SpinCount = kDefaultSpinCount;
    m_ProducerSemaphore = nullptr;
    m_ConsumerSemaphore = nullptr;
    m_ProducerWaiting.store(0);
    m_ConsumerWaiting.store(0);
    m_ConsumerBlockedSeconds = 0.0;
    m_ProducerBlockedSeconds = 0.0;
    m_Shared.Reset();
    m_Reader.Reset();
    m_Writer.Reset();
    m_ConsumerWaitCallback = nullptr;
    m_ProducerWaitCallback = nullptr;
}

void ThreadedStreamBuffer::Create(Mode mode, uint32_t size)
{
    Destroy();
    m_Mode = mode;
    if (size != 0)
        m_Buffer = static_cast<uint8_t*>(ORVIK_MALLOC_ALIGNED(kMemUtility, size, 64));
    m_BufferSize = size;
    m_Shared.Reset();
    m_Reader.Reset();
    m_Writer.Reset();
    m_Writer.bufferEnd = size;
    if (mode == kModeThreaded)
    {
        m_ProducerSemaphore = new PlatformSemaphore();
        m_ProducerSemaphore->Create();
        m_ConsumerSemaphore = new PlatformSemaphore();
        m_ConsumerSemaphore->Create();
    }
}

void ThreadedStreamBuffer::CreateReadOnly(const void* data, uint32_t size)
{
    // A view made again over other data (a display list replayed through
    // the same view) owns nothing: only its positions start over.
    if (m_Mode == kModeReadOnly)
    {
        m_Shared.readerPosition.store(0, std::memory_order_relaxed);
        m_Reader.Reset();
        m_Writer.Reset();
    }
    else
        Destroy();
    m_Mode = kModeReadOnly;
    m_Buffer = static_cast<uint8_t*>(const_cast<void*>(data));
    m_BufferSize = size;
    m_Shared.writerPosition.store(size, std::memory_order_release);
    m_Reader.bufferEnd = size;
}

void ThreadedStreamBuffer::ResetGrowable()
{
    m_Shared.Reset();
    m_Reader.Reset();
    m_Writer.Reset();
    m_Writer.bufferEnd = m_BufferSize;
}

void ThreadedStreamBuffer::Destroy()
{
    if (m_Mode != kModeReadOnly && m_Buffer != nullptr)
        ORVIK_FREE(kMemUtility, m_Buffer);
    if (m_Mode == kModeThreaded)
    {
        if (m_ProducerSemaphore)
        {
            m_ProducerSemaphore->Destroy();
            delete m_ProducerSemaphore;
        }
        if (m_ConsumerSemaphore)
        {
            m_ConsumerSemaphore->Destroy();
            delete m_ConsumerSemaphore;
        }
    }
    SetDefaults();
}

uint32_t ThreadedStreamBuffer::ClampToBufferSize(int64_t n) const
{
    if (n < 0)
        return 0;
    return n > m_BufferSize ? m_BufferSize : static_cast<uint32_t>(n);
}

void ThreadedStreamBuffer::WriteSubmitData()
{
    // The sequentially consistent store is a full barrier: the data written
    // before it is visible with the position, and the waiting flag read after
    // it cannot miss a consumer that went to sleep having seen the old
    // position (the consumer sets its flag the same way before it looks).
    const uint32_t position = m_Writer.bufferBase + m_Writer.bufferPos;
    if (m_Shared.writerPosition.load(std::memory_order_relaxed) != position)
        m_Shared.writerPosition.store(position, std::memory_order_seq_cst);
    else
        std::atomic_thread_fence(std::memory_order_seq_cst);
    SendWriteSignal();
}

void ThreadedStreamBuffer::SendWriteSignal()
{
    if (m_ConsumerSemaphore && TakeWaitingFlag(m_ConsumerWaiting))
        m_ConsumerSemaphore->Signal();
}

void ThreadedStreamBuffer::ReadReleaseData()
{
    // As WriteSubmitData, for the space given back to the producer.
    const uint32_t position = m_Reader.bufferBase + m_Reader.bufferPos;
    if (m_Shared.readerPosition.load(std::memory_order_relaxed) != position)
        m_Shared.readerPosition.store(position, std::memory_order_seq_cst);
    else
        std::atomic_thread_fence(std::memory_order_seq_cst);
    SendReadSignal();
}

void ThreadedStreamBuffer::SendReadSignal()
{
    if (m_ProducerSemaphore && TakeWaitingFlag(m_ProducerWaiting))
        m_ProducerSemaphore->Signal();
}

void ThreadedStreamBuffer::HandleWriteOverflow(uint32_t& start, uint32_t& end)
{
    if (m_Mode == kModeGrowable)
    {
        uint32_t grow = std::max(m_GrowStep, end - start);
        uint32_t newSize = m_BufferSize + grow;
        m_Buffer = static_cast<uint8_t*>(ORVIK_REALLOC_ALIGNED(kMemUtility, m_Buffer, newSize, 16));
        m_BufferSize = newSize;
        m_Writer.bufferEnd = newSize;
        return;
    }
    if (m_Mode != kModeThreaded || end - start > m_BufferSize)
    {
        // Writing into a read-only view, or an item larger than the ring: a
        // caller's fault that would otherwise corrupt memory or never end.
        ErrorString("ThreadedStreamBuffer: item does not fit in the buffer");
        std::abort();
    }
    if (end > m_BufferSize)
    {
        end -= start;
        start = 0;
        m_Writer.bufferPos = 0;
        m_Writer.bufferBase += m_BufferSize;
    }
    for (uint32_t check = 0;; ++check)
    {
        uint32_t released = m_Shared.readerPosition.load(std::memory_order_seq_cst);
        m_Writer.bufferEnd = ClampToBufferSize(static_cast<int32_t>(released + m_BufferSize - m_Writer.bufferBase));
        if (end <= m_Writer.bufferEnd)
            return;
        if (check < m_SpinCount)
        {
            CpuPause();
            continue;
        }
        BlockProducer(released);
    }
}

void ThreadedStreamBuffer::BlockProducer(uint32_t released)
{
    m_ProducerWaiting.fetch_add(1, std::memory_order_seq_cst);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (m_Shared.readerPosition.load(std::memory_order_seq_cst) != released && TakeWaitingFlag(m_ProducerWaiting))
        m_ProducerSemaphore->Signal();
    if (TakeWaitingFlag(m_ConsumerWaiting))
        m_ConsumerSemaphore->Signal();
    if (m_ProducerWaitCallback)
        m_ProducerWaitCallback(true);
    double before = NowSeconds();
    m_ProducerSemaphore->WaitForSignal();
    m_ProducerBlockedSeconds += static_cast<float>(NowSeconds() - before);
    if (m_ProducerWaitCallback)
        m_ProducerWaitCallback(false);
}

bool ThreadedStreamBuffer::RefreshReadableEnd(uint32_t maxBytes)
{
    if (m_Mode != kModeThreaded || m_Reader.bufferPos > m_BufferSize)
        return false;
    const uint32_t submitted = m_Shared.writerPosition.load(std::memory_order_acquire);
    m_Reader.bufferEnd = ClampToBufferSize(static_cast<int32_t>(submitted - m_Reader.bufferBase));
    return m_Reader.bufferPos <= m_Reader.bufferEnd && maxBytes <= m_Reader.bufferEnd - m_Reader.bufferPos;
}

void ThreadedStreamBuffer::HandleReadOverflow(uint32_t& start, uint32_t& end)
{
    if (end - start > m_BufferSize)
    {
        ErrorString("ThreadedStreamBuffer: item larger than the buffer");
        return;
    }
    if (end > m_BufferSize)
    {
        // The skipped tail holds nothing to read. When everything before it
        // is already released, release the tail too: a producer waiting to
        // place this very item at the start of the lap may need that space,
        // and would otherwise wait for a release that never comes.
        bool allReleased = m_Shared.readerPosition.load(std::memory_order_relaxed) == m_Reader.bufferBase + m_Reader.bufferPos;
        end -= start;
        start = 0;
        m_Reader.bufferPos = 0;
        m_Reader.bufferBase += m_BufferSize;
        if (allReleased && m_Mode == kModeThreaded)
            ReadReleaseData();
    }
    for (uint32_t check = 0;; ++check)
    {
        uint32_t submitted = m_Shared.writerPosition.load(std::memory_order_seq_cst);
        m_Reader.bufferEnd = ClampToBufferSize(static_cast<int32_t>(submitted - m_Reader.bufferBase));
        if (end <= m_Reader.bufferEnd)
            return;
        // Before waiting for data, give back what is read: a writer waiting
        // for space would otherwise never write it.
        if (check == 0 && m_Mode == kModeThreaded)
            ReadReleaseData();
        if (m_Mode != kModeThreaded)
        {
            // Nobody else will ever submit more.
            ErrorString("ThreadedStreamBuffer: read past the end of the data");
            return;
        }
        if (check < m_SpinCount)
        {
            CpuPause();
            continue;
        }
        BlockConsumer(submitted);
    }
}

void ThreadedStreamBuffer::BlockConsumer(uint32_t submitted)
{
    m_ConsumerWaiting.fetch_add(1, std::memory_order_seq_cst);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (m_Shared.writerPosition.load(std::memory_order_seq_cst) != submitted && TakeWaitingFlag(m_ConsumerWaiting))
        m_ConsumerSemaphore->Signal();
    if (TakeWaitingFlag(m_ProducerWaiting))
        m_ProducerSemaphore->Signal();
    if (m_ConsumerWaitCallback)
        m_ConsumerWaitCallback(true);
    double before = NowSeconds();
    m_ConsumerSemaphore->WaitForSignal();
    m_ConsumerBlockedSeconds += static_cast<float>(NowSeconds() - before);
    if (m_ConsumerWaitCallback)
        m_ConsumerWaitCallback(false);
}

uint32_t ThreadedStreamBuffer::StreamChunkSize(uint32_t chunkSize) const
{
    // A chunk and its marker must fit in the ring together, or neither side
    // could ever make progress. Both sides compute the same value.
    uint32_t limit = GetMaxNonStreamSize();
    if (m_Mode == kModeThreaded && chunkSize > limit)
        chunkSize = limit;
    return chunkSize < 4 ? 4 : chunkSize & ~3u;
}

void ThreadedStreamBuffer::WriteStreamingData(const void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize)
{
    chunkSize = StreamChunkSize(chunkSize);
    WriteValueType<uint32_t>(size);
    const uint8_t* source = static_cast<const uint8_t*>(data);
    for (uint32_t done = 0; done < size;)
    {
        uint32_t length = std::min(chunkSize, size - done);
        std::memcpy(GetWriteDataPointer(length, alignment), source + done, length);
        WriteValueType<uint32_t>(kStreamChunkMarker);
        WriteSubmitData();
        done += length;
    }
    WriteSubmitData();
}

void ThreadedStreamBuffer::ReadStreamingData(void* destination, uint32_t size, uint32_t alignment, uint32_t chunkSize)
{
    chunkSize = StreamChunkSize(chunkSize);
    ReadValueType<uint32_t>();
    uint8_t* target = static_cast<uint8_t*>(destination);
    for (uint32_t done = 0; done < size;)
    {
        uint32_t length = std::min(chunkSize, size - done);
        const void* chunk = GetReadDataPointer(length, alignment);
        if (chunk == nullptr)
            return;
        if (target)
            std::memcpy(target + done, chunk, length);
        if (ReadValueType<uint32_t>() != kStreamChunkMarker)
            ErrorString("ThreadedStreamBuffer: streamed data out of step with its writer");
        ReadReleaseData();
        done += length;
    }
}

void ThreadedStreamBuffer::WriteStreamingData(WriteChunkCallback callback, void* userData, uint32_t alignment, uint32_t chunkSize)
{
    chunkSize = StreamChunkSize(chunkSize);
    for (bool more = true; more;)
    {
        uint32_t* length = static_cast<uint32_t*>(GetWriteDataPointer(sizeof(uint32_t), alignof(uint32_t)));
        void* chunk = GetWriteDataPointer(chunkSize, alignment);
        uint32_t written = 0;
        more = callback(userData, chunk, chunkSize, written);
        *length = std::min(written, chunkSize);
        WriteValueType<uint32_t>(kStreamChunkMarker);
        uint32_t flag = more ? 1 : 0;
        WriteValueType<uint32_t>(flag);
        WriteSubmitData();
    }
}

uint32_t ThreadedStreamBuffer::ReadStreamingData(ReadChunkCallback callback, void* userData, uint32_t alignment, uint32_t chunkSize)
{
    chunkSize = StreamChunkSize(chunkSize);
    uint32_t total = 0;
    for (bool more = true; more;)
    {
        uint32_t length = ReadValueType<uint32_t>();
        const void* chunk = GetReadDataPointer(chunkSize, alignment);
        if (chunk == nullptr)
            break;
        if (length > chunkSize)
        {
            ErrorString("ThreadedStreamBuffer: streamed chunk longer than its slot");
            length = chunkSize;
        }
        callback(userData, chunk, length);
        total += length;
        if (ReadValueType<uint32_t>() != kStreamChunkMarker)
            ErrorString("ThreadedStreamBuffer: streamed data out of step with its writer");
        more = (ReadValueType<uint32_t>() & 0xFF) != 0;
        ReadReleaseData();
    }
    return total;
}
