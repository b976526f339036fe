#include "Runtime/Network/SocketStreams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/Utilities/LogAssert.h"

// ---- SocketStream ----

SocketStream::SocketStream(int handle, bool blocking) : Socket(handle), m_IsBlocking(blocking)
{
    if (!SetBlocking(blocking))
    {
        ErrorString("Unable to set blocking mode for socket stream, shutting down socket!");
        Shutdown();
    }
}

int SocketStream::Send(const void* data, unsigned length)
{
    if (length == 0)
        return 0;
    const int result = Socket::Send(data, length);
    if (result < 0 && !Socket::WouldBlockError())
        OnSocketError();
    return result;
}

int SocketStream::Recv(void* data, unsigned length)
{
    if (length == 0)
        return 0;
    const int result = Socket::Recv(data, length);
    if (result == 0 || (result < 0 && !Socket::WouldBlockError()))
        OnSocketError();
    return result;
}

bool SocketStream::ShutdownSocket()
{
    if (!m_IsConnected)
        return true;
    const bool failed = CheckError(shutdown(m_SocketHandle, SHUT_RDWR), "failed to shutdown stream", ENOTCONN);
    m_IsConnected = false;
    return !failed;
}

bool SocketStream::Shutdown()
{
    return ShutdownSocket();
}

void SocketStream::OnSocketError()
{
    Shutdown();
}

bool SocketStream::SendAll(const void* data, unsigned length, long timeoutMs)
{
    const char* at = static_cast<const char*>(data);
    while (length > 0)
    {
        if (!IsConnected() || IsArtificiallyConnected())
            return false;
        if (timeoutMs > 0 && !WaitForAvailableSendBuffer(timeoutMs))
            return false;
        const int n = Send(at, length);
        if (n > 0)
        {
            at += n;
            length -= unsigned(n);
            continue;
        }
        if (WouldBlockError())
        {
            if (!Poll(1) || IsArtificiallyConnected())
                return false;
            continue;
        }
        if (n < 0)
            return false;
    }
    return true;
}

bool SocketStream::RecvAll(void* data, unsigned length, long timeoutMs)
{
    char* at = static_cast<char*>(data);
    while (length > 0)
    {
        if (!IsConnected())
            return false;
        if (timeoutMs > 0 && !WaitForAvailableRecvData(timeoutMs))
            return false;
        const int n = Recv(at, length);
        if (n > 0)
        {
            at += n;
            length -= unsigned(n);
            continue;
        }
        if (n == 0 || !WouldBlockError() || !Poll(1))
            return false;
    }
    return true;
}

// ---- BufferedSocketStream ----

BufferedSocketStream::BufferedSocketStream(int handle, unsigned sendBufferSize, unsigned recvBufferSize)
    : BufferedSocketStream(handle, sendBufferSize, recvBufferSize, false)
{
}

BufferedSocketStream::BufferedSocketStream(int handle, unsigned sendBufferSize, unsigned recvBufferSize, bool blocking)
    : SocketStream(handle, blocking), m_SendBuffer(kMemNetwork, kFirstBlockSize, sendBufferSize),
      m_RecvBuffer(kMemNetwork, kFirstBlockSize, recvBufferSize)
{
}

bool BufferedSocketStream::IsConnected() const
{
    return (m_IsArtificiallyConnected && !m_RecvBuffer.IsEmpty()) || m_IsConnected;
}

bool BufferedSocketStream::CanSendNonblocking(unsigned bytes)
{
    return m_SendBuffer.GetMaxSize() - std::min(m_SendBuffer.GetSize(), m_SendBuffer.GetMaxSize()) >= bytes;
}

int BufferedSocketStream::Send(const void* data, unsigned length)
{
    if (!IsConnected())
        return -1;
    uint32_t n = length;
    void* to = m_SendBuffer.WritePtr(&n);
    std::memcpy(to, data, n);
    m_SendBuffer.WritePtrUpdate(to, n);
    return int(n);
}

int BufferedSocketStream::Recv(void* data, unsigned length)
{
    if (!IsConnected() && !m_IsArtificiallyConnected)
        return 0;
    uint32_t n = length;
    const void* from = m_RecvBuffer.ReadPtr(&n);
    std::memcpy(data, from, n);
    m_RecvBuffer.ReadPtrUpdate(from, n);
    if (n > 0)
        return int(n);
    if (m_IsArtificiallyConnected)
    {
        Shutdown();
        return 0;
    }
    return -1;
}

bool BufferedSocketStream::FlushSendbuffer()
{
    if (m_SendBuffer.IsEmpty())
    {
        if (!m_IsBlocking)
            return false;
        m_SendBuffer.WaitForData([this] { return m_SendBuffer.IsEmpty() && m_IsConnected; });
    }
    uint32_t n = m_SendBuffer.GetSize();
    const void* from = m_SendBuffer.ReadPtr(&n);
    int sent = 0;
    if (n > 0)
    {
        sent = Socket::Send(from, n);
        if (sent < 0)
        {
            if (!Socket::WouldBlockError())
                OnSocketError();
            return false;
        }
    }
    m_SendBuffer.ReadPtrUpdate(from, uint32_t(sent));
    return true;
}

bool BufferedSocketStream::FillRecvbuffer()
{
    if (m_RecvBuffer.IsFull())
    {
        if (!m_IsBlocking)
            return false;
        m_RecvBuffer.WaitForSpace([this] { return m_RecvBuffer.IsFull() && m_IsConnected; });
    }
    uint32_t n = m_RecvBuffer.GetMaxSize() - std::min(m_RecvBuffer.GetSize(), m_RecvBuffer.GetMaxSize());
    void* to = m_RecvBuffer.WritePtr(&n);
    if (n == 0)
        return false;
    const int received = Socket::Recv(to, n);
    if (received == 0 || (received < 0 && !Socket::WouldBlockError()))
    {
        OnSocketError();
        return false;
    }
    if (received < 0)
        return false;
    m_RecvBuffer.WritePtrUpdate(to, uint32_t(received));
    return true;
}

bool BufferedSocketStream::Poll(uint64_t milliseconds)
{
    if (!m_IsConnected)
        return false;
    Mutex::AutoLock lock(m_PollMutex);
    const uint64_t start = GetProfileTime(GetAbsoluteTime());
    while (GetProfileTime(GetAbsoluteTime()) - start < milliseconds * 1000000ull)
    {
        const bool flushed = FlushSendbuffer();
        const bool filled = FillRecvbuffer();
        if ((!flushed && !filled) || !m_IsConnected)
            break;
    }
    return m_IsConnected;
}

void BufferedSocketStream::OnSocketError()
{
    m_IsArtificiallyConnected = !m_RecvBuffer.IsEmpty();
    ShutdownSocket();
}

bool BufferedSocketStream::Shutdown()
{
    const bool ok = ShutdownSocket();
    m_IsArtificiallyConnected = false;
    m_SendBuffer.ReleaseWaiters();
    m_RecvBuffer.ReleaseWaiters();
    return ok;
}

// ---- ThreadedSocketStream ----

ThreadedSocketStream::ThreadedSocketStream(int handle, unsigned sendBufferSize, unsigned recvBufferSize)
    : BufferedSocketStream(handle, sendBufferSize, recvBufferSize)
{
    m_Reader.SetName("OrvikSocketReader");
    m_Reader.Run(&ReaderLoop, this, 0, -1);
    m_Writer.SetName("OrvikSocketWriter");
    m_Writer.Run(&WriterLoop, this, 0, -1);
}

ThreadedSocketStream::~ThreadedSocketStream()
{
    Shutdown();
    m_Reader.WaitForExit();
    m_Writer.WaitForExit();
}

void* ThreadedSocketStream::ReaderLoop(void* data)
{
    ThreadedSocketStream* stream = static_cast<ThreadedSocketStream*>(data);
    while (stream->m_IsConnected)
        if (stream->WaitForAvailableRecvData(10))
            stream->FillRecvbuffer();
    return nullptr;
}

void* ThreadedSocketStream::WriterLoop(void* data)
{
    ThreadedSocketStream* stream = static_cast<ThreadedSocketStream*>(data);
    while (stream->m_IsConnected)
    {
        if (stream->m_SendBuffer.IsEmpty())
            stream->m_SendBuffer.WaitForData([stream] { return stream->m_SendBuffer.IsEmpty() && stream->m_IsConnected; });
        if (stream->WaitForAvailableSendBuffer(10))
            stream->FlushSendbuffer();
    }
    return nullptr;
}
