#include "Runtime/Network/Sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <climits>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include "Runtime/Utilities/CRC.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const socklen_t kIPv4AddressLength = sizeof(sockaddr_in);

// The error line of a failed socket call: the message and the error's text
// and number.
void LogSocketError(const char* message, int error, int identifier = 0)
{
    const std::string text = Format("Socket: %s, error: %s(%d)", message, Socket::GetSocketErrorMsg(error), error);
    DebugStringToFile(text.c_str(), 0, "", 0, kError, 0, identifier);
}

// A wait of ms milliseconds; a negative one does not wait.
timespec Milliseconds(long ms)
{
    ms = ms < 0 ? 0 : ms;
    timespec t;
    t.tv_sec = ms / 1000;
    t.tv_nsec = (ms % 1000) * 1000000;
    return t;
}

// Waits for the events on one handle, of any number (a set of descriptors
// holds only those below its size). 1 when the handle is ready, 0 when the
// time ran out, -1 on an error (a handle that is not open included).
int PollOne(int handle, short events, const timespec& wait)
{
    if (handle < 0)
    {
        ErrorString("Socket doesn't exist");
        errno = EBADF;
        return -1;
    }
    pollfd one = {handle, events, 0};
    const int ready = ppoll(&one, 1, &wait, nullptr);
    if (ready == 1 && (one.revents & POLLNVAL) != 0)
    {
        errno = EBADF;
        return -1;
    }
    return ready;
}
} // namespace

Socket::Socket(int family, int type, int protocol) : m_SocketHandle(socket(family, type, protocol))
{
    if (CheckError(m_SocketHandle, "unable to create socket"))
        return;
    SetIgnoreSIGPIPE(true);
}

Socket::Socket(int handle) : m_SocketHandle(handle)
{
    SetIgnoreSIGPIPE(true);
}

Socket::~Socket()
{
    Close(m_SocketHandle);
}

bool Socket::SetBlocking(int handle, bool block)
{
    return fcntl(handle, F_SETFL, block ? 0 : O_NONBLOCK) != -1;
}

bool Socket::SetBlocking(bool block)
{
    return !CheckError(SetBlocking(m_SocketHandle, block) ? 0 : -1, "failed to set blocking mode");
}

bool Socket::SetIgnoreSIGPIPE(bool ignore)
{
    // Linux has no socket option for it: the flag goes with every send.
    if (ignore)
        m_SendRecvFlags |= MSG_NOSIGNAL;
    else
        m_SendRecvFlags &= ~MSG_NOSIGNAL;
    return true;
}

int Socket::SetSocketOption(int level, int option, void* value, size_t length)
{
    return setsockopt(m_SocketHandle, level, option, value, socklen_t(length));
}

int Socket::SetSocketOption(int level, int option, bool value)
{
    int v = value ? 1 : 0;
    return SetSocketOption(level, option, &v, sizeof(v));
}

bool Socket::SetReuseAddress(bool reuse)
{
    if (CheckError(SetSocketOption(SOL_SOCKET, SO_REUSEADDR, reuse), "set reusable addr failed"))
        return false;
    return !CheckError(SetSocketOption(SOL_SOCKET, SO_REUSEPORT, reuse), "set reusable port failed");
}

int Socket::Send(const void* data, size_t length, SendUserData* userData)
{
    ssize_t result;
    if (userData)
        result = sendto(m_SocketHandle, data, length, m_SendRecvFlags | userData->flags, userData->dstAddr, userData->dstLen);
    else
        result = send(m_SocketHandle, data, length, m_SendRecvFlags);
    if (result >= 0)
        errno = 0;
    return int(result);
}

int Socket::Recv(void* data, size_t length, RecvUserData* userData)
{
    ssize_t result;
    if (userData)
        result = recvfrom(m_SocketHandle, data, length, (m_SendRecvFlags & ~MSG_NOSIGNAL) | userData->flags, userData->srcAddr,
                          &userData->srcLen);
    else
        result = recvfrom(m_SocketHandle, data, length, m_SendRecvFlags & ~MSG_NOSIGNAL, nullptr, nullptr);
    if (result >= 0)
        errno = 0;
    return int(result);
}

bool Socket::WaitForAvailableSendBuffer(long milliseconds)
{
    return PollOne(m_SocketHandle, POLLOUT, Milliseconds(milliseconds)) == 1;
}

bool Socket::WaitForAvailableRecvData(long milliseconds)
{
    return PollOne(m_SocketHandle, POLLIN, Milliseconds(milliseconds)) == 1;
}

bool Socket::WouldBlockError()
{
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINPROGRESS;
}

int Socket::GetError()
{
    return errno;
}

void Socket::SetError(int error)
{
    errno = error;
}

int Socket::Close(int handle)
{
    return handle >= 0 ? close(handle) : -1;
}

const char* Socket::GetSocketErrorMsg(int error)
{
    return strerror(error);
}

bool Socket::CheckError(int result, const char* message, int allowedError, int identifier)
{
    if (result >= 0)
    {
        errno = 0;
        return false;
    }
    const int error = errno;
    if (error == allowedError)
        return false;
    if (message == nullptr)
        return true;
    LogSocketError(message, error, identifier);
    errno = error;
    return true;
}

int Socket::ComputeIdentifier(const sockaddr* address)
{
    if (address == nullptr)
        return 0;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(address);
    // The IPv4 address and four bytes after it, then the port.
    uint32_t crc = CRCBegin();
    crc = CRCFeed(crc, bytes + 4, 8);
    crc = CRCFeed(crc, bytes + 2, 2);
    return int(CRCDone(crc));
}

int Socket::PollAsyncConnection(int handle, long milliseconds)
{
    const timespec wait = milliseconds == 0 ? timespec{0, 10000} : Milliseconds(milliseconds);
    // Writable, or an exceptional condition.
    const int ready = PollOne(handle, POLLOUT | POLLPRI, wait);
    if (ready == 0)
    {
        errno = EINPROGRESS;
        return -1;
    }
    if (ready != 1)
        return -1;
    int pending = 0;
    socklen_t length = sizeof(pending);
    if (getsockopt(handle, SOL_SOCKET, SO_ERROR, &pending, &length) != 0)
        return -1;
    errno = pending;
    return pending == 0 ? 0 : -1;
}

int Socket::Connect(const char* ip, unsigned short port, long timeoutMs, bool silent, bool reportFailure)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = inet_addr(ip ? ip : "");
    return Connect(reinterpret_cast<const sockaddr*>(&address), kIPv4AddressLength, timeoutMs, silent, reportFailure);
}

int Socket::Connect(const sockaddr* address, socklen_t length, long timeoutMs, bool silent, bool reportFailure)
{
    const int identifier = ComputeIdentifier(address);
    const int handle = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (CheckError(handle, silent ? nullptr : "failed to create socket", 0, identifier))
        return -1;
    if (!SetBlocking(handle, false) && !silent)
        CheckError(-1, "unable to set blocking mode", 0, identifier);
    const char* message = reportFailure && !silent ? "connect failed" : nullptr;
    bool failed = CheckError(connect(handle, address, length), message, EINPROGRESS, identifier);
    if (!failed && timeoutMs != -1)
        failed = CheckError(PollAsyncConnection(handle, timeoutMs), message, 0, identifier);
    if (failed)
    {
        if (message)
            DebugStringToFile("connect failed", 0, "", 0, kError, 0, identifier);
        Close(handle);
        return -1;
    }
    RemoveErrorWithIdentifierFromConsole(identifier);
    return handle;
}

// ---- UDP ----

UdpSocket::UdpSocket() : Socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP) {}

bool UdpSocket::Open(const char* ip, int port)
{
    m_IsOpen = false;
    if (m_SocketHandle == -1)
    {
        ErrorString("Socket doesn't exist");
        return false;
    }
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (ip)
    {
        address.sin_addr.s_addr = inet_addr(ip);
        if (address.sin_addr.s_addr == INADDR_NONE)
        {
            ErrorString(Format("Wrong ip address {%s}", ip));
            return false;
        }
    }
    if (!SetBlocking(false))
    {
        ErrorString("Cannot switch socket to unblock mode");
        return false;
    }
    if (CheckError(bind(m_SocketHandle, reinterpret_cast<sockaddr*>(&address), kIPv4AddressLength), "bind failed"))
        return false;
    m_IsOpen = true;
    return true;
}

bool UdpSocket::Send(const void* data, size_t length, sockaddr* to)
{
    m_SendUserData.dstAddr = to;
    m_SendUserData.dstLen = kIPv4AddressLength;
    const int sent = Socket::Send(data, length, &m_SendUserData);
    if (sent > 0)
        return true;
    if (sent < 0 && WouldBlockError())
        return false;
    // Logged here, not through the check: an empty datagram leaves no error set.
    LogSocketError("Cannot send", errno);
    return false;
}

int UdpSocket::Recv(void* buffer, size_t size, sockaddr* from)
{
    m_RecvUserData.srcAddr = from;
    m_RecvUserData.srcLen = kIPv4AddressLength;
    const int received = Socket::Recv(buffer, size, &m_RecvUserData);
    if (received > 0)
        return received;
    if (received < 0 && WouldBlockError())
        return 0;
    // An empty datagram is logged too (with whatever error is set, none).
    LogSocketError("Cannot receive", errno);
    return 0;
}
