// A thin object layer over IPv4 BSD sockets: the base class owns one handle
// and carries the shared error check (errors logged as "Socket: %s, error:
// %s(%d)", tagged with an identifier of the peer's address), and offers a
// non-blocking TCP connect with an optional time-out. No locks; an object is
// used by one thread at a time.
#pragma once

#include <cstddef>
#include <sys/socket.h>

struct SendUserData
{
    int flags = 0;
    const sockaddr* dstAddr = nullptr;
    socklen_t dstLen = 0;
};

struct RecvUserData
{
    int flags = 0;
    sockaddr* srcAddr = nullptr;
    socklen_t srcLen = 0;
};

class Socket
{
public:
    Socket(int family, int type, int protocol);
    explicit Socket(int handle);
    virtual ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool SetBlocking(bool block);
    static bool SetBlocking(int handle, bool block);
    // There is no per-socket option here: every send then passes MSG_NOSIGNAL.
    bool SetIgnoreSIGPIPE(bool ignore);
    int SetSocketOption(int level, int option, void* value, size_t length);
    int SetSocketOption(int level, int option, bool value);
    bool SetReuseAddress(bool reuse);

    int Send(const void* data, size_t length, SendUserData* userData = nullptr);
    int Recv(void* data, size_t length, RecvUserData* userData = nullptr);
    bool WaitForAvailableSendBuffer(long milliseconds);
    bool WaitForAvailableRecvData(long milliseconds);

    int GetHandle() const { return m_SocketHandle; }

    static bool WouldBlockError();
    static int GetError();
    static void SetError(int error);
    static int Close(int handle);
    static const char* GetSocketErrorMsg(int error);
    // True when the call failed (see the source for the rule and its log line).
    static bool CheckError(int result, const char* message = nullptr, int allowedError = 0, int identifier = 0);
    static int Connect(const char* ip, unsigned short port, long timeoutMs = -1, bool silent = false, bool reportFailure = true);
    static int Connect(const sockaddr* address, socklen_t length, long timeoutMs = -1, bool silent = false, bool reportFailure = true);
    static int PollAsyncConnection(int handle, long milliseconds);
    static int ComputeIdentifier(const sockaddr* address);

protected:
    int m_SocketHandle;
    int m_SendRecvFlags = 0;
};

class UdpSocket : public Socket
{
public:
    UdpSocket();
    bool Open(const char* ip, int port);
    bool Send(const void* data, size_t length, sockaddr* to);
    int Recv(void* buffer, size_t size, sockaddr* from);
    bool IsOpen() const { return m_IsOpen; }
    using Socket::WaitForAvailableRecvData;

private:
    bool m_IsOpen = false;
    SendUserData m_SendUserData;
    RecvUserData m_RecvUserData;
};
