// Byte streams over a connected TCP handle: direct (SocketStream), buffered
// through two growing rings that Poll moves to and from the socket
// (BufferedSocketStream), and buffered with a reader and a writer thread
// (ThreadedSocketStream). A buffered stream outlives the peer's close until
// every received byte has been read.
#pragma once

#include <atomic>
#include <cstdint>

#include "PlatformDependent/Linux/Foundation/PlatformSemaphore.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Network/Sockets.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/GrowingRingbuffer.h"
#include "Runtime/Utilities/RingbufferTemplates.h"

namespace RingbufferTemplates
{
// A ring with two events: data available and space available. A side that
// waits clears the event's flag first; the other side posts when it finds the
// flag cleared.
template <class Ring> class RNotificationSupport : public Ring
{
public:
    struct Event
    {
        std::atomic<bool> flag{true};
        PlatformSemaphore semaphore;
    };

    RNotificationSupport(MemLabelId label, uint32_t firstBlockSize, uint32_t maxSize) : Ring(label, firstBlockSize, maxSize)
    {
        m_DataAvailable.semaphore.Create();
        m_SpaceAvailable.semaphore.Create();
    }
    ~RNotificationSupport()
    {
        m_DataAvailable.semaphore.Destroy();
        m_SpaceAvailable.semaphore.Destroy();
    }
    // Sleeps while `condition` holds (see Wait).
    template <class Condition> void WaitForData(Condition condition) { Wait(m_DataAvailable, condition); }
    template <class Condition> void WaitForSpace(Condition condition) { Wait(m_SpaceAvailable, condition); }
    // Wakes every waiter for good (the stream shuts down).
    void ReleaseWaiters()
    {
        for (Event* e : {&m_DataAvailable, &m_SpaceAvailable})
        {
            e->flag = true;
            e->semaphore.Signal();
        }
    }

    // The ring's commits, each followed by its event.
    void WritePtrUpdate(void* ptr, uint32_t bytes)
    {
        Ring::WritePtrUpdate(ptr, bytes);
        Post(m_DataAvailable);
    }
    void ReadPtrUpdate(const void* ptr, uint32_t bytes)
    {
        Ring::ReadPtrUpdate(ptr, bytes);
        Post(m_SpaceAvailable);
    }
    bool IsFull() const { return Ring::GetSize() >= Ring::GetMaxSize(); }

private:
    static void Post(Event& e)
    {
        if (!e.flag.load())
            e.semaphore.Signal();
    }
    template <class Condition> static void Wait(Event& e, Condition condition)
    {
        e.semaphore.Reset();
        e.flag = false;
        if (condition() && !e.flag.load())
            e.semaphore.WaitForSignal();
        e.flag = true;
        e.semaphore.Signal();
    }

    Event m_DataAvailable;
    Event m_SpaceAvailable;
};
} // namespace RingbufferTemplates

class SocketStream : public Socket
{
public:
    SocketStream(int handle, bool blocking);
    virtual int Send(const void* data, unsigned length);
    virtual int Recv(void* data, unsigned length);
    virtual bool IsBlocking() const { return m_IsBlocking; }
    virtual bool IsConnected() const { return m_IsConnected; }
    virtual bool IsArtificiallyConnected() const { return false; }
    virtual bool WouldBlockError() { return Socket::WouldBlockError(); }
    virtual bool Shutdown();
    virtual bool CanSendNonblocking(unsigned) { return true; }
    virtual bool Poll(uint64_t) { return IsConnected(); }
    virtual void OnSocketError();

    bool SendAll(const void* data, unsigned length, long timeoutMs = 0);
    bool RecvAll(void* data, unsigned length, long timeoutMs = 0);

protected:
    bool ShutdownSocket();

    bool m_IsBlocking;
    std::atomic<bool> m_IsConnected{true};
};

class BufferedSocketStream : public SocketStream
{
public:
    typedef RingbufferTemplates::RNotificationSupport<GrowingRingbuffer> Buffer;

    BufferedSocketStream(int handle, unsigned sendBufferSize, unsigned recvBufferSize);
    BufferedSocketStream(int handle, unsigned sendBufferSize, unsigned recvBufferSize, bool blocking);

    int Send(const void* data, unsigned length) override;
    int Recv(void* data, unsigned length) override;
    bool IsBlocking() const override { return false; }
    bool IsConnected() const override;
    bool IsArtificiallyConnected() const override { return m_IsArtificiallyConnected; }
    bool WouldBlockError() override { return IsConnected(); }
    bool Shutdown() override;
    bool CanSendNonblocking(unsigned bytes) override;
    bool Poll(uint64_t milliseconds) override;
    void OnSocketError() override;

    bool FlushSendbuffer();
    bool FillRecvbuffer();
    enum
    {
        kFirstBlockSize = 1024,
    };
    const Buffer& GetSendBuffer() const { return m_SendBuffer; }
    const Buffer& GetRecvBuffer() const { return m_RecvBuffer; }

protected:
    std::atomic<bool> m_IsArtificiallyConnected{false};
    Buffer m_SendBuffer;
    Buffer m_RecvBuffer;
    Mutex m_PollMutex;
};

class ThreadedSocketStream : public BufferedSocketStream
{
public:
    ThreadedSocketStream(int handle, unsigned sendBufferSize, unsigned recvBufferSize);
    ~ThreadedSocketStream() override;
    bool Poll(uint64_t) override { return IsConnected(); }

private:
    static void* ReaderLoop(void* stream);
    static void* WriterLoop(void* stream);

    Thread m_Reader;
    Thread m_Writer;
};
