/*
 * Opens a listening socket and accepts connections on it. The two port-taking forms of
 * StartListening build an IPv4 address and end in the sockaddr form, which sets the blocking mode,
 * binds and listens in that order. Accept needs that to have succeeded.
 */
#include "Runtime/Network/ServerSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>

#include "Runtime/Utilities/LogAssert.h"

ServerSocket::ServerSocket(int family, int type, int protocol) : Socket(family, type, protocol)
{
    // Must precede bind to have an effect, hence its place in the constructor.
    SetReuseAddress(true);
}

bool ServerSocket::StartListening(unsigned short port, bool blocking)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    return StartListening(reinterpret_cast<const sockaddr*>(&address), sizeof(address), blocking);
}

bool ServerSocket::StartListening(const char* ip, unsigned short port, bool blocking)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = inet_addr(ip ? ip : "");
    return StartListening(reinterpret_cast<const sockaddr*>(&address), sizeof(address), blocking);
}

bool ServerSocket::StartListening(const sockaddr* address, socklen_t length, bool blocking)
{
    if (m_IsListening)
    {
        ErrorString("already listening");
        return false;
    }
    if (!SetBlocking(blocking))
        return false;
    if (CheckError(bind(m_SocketHandle, address, length), "bind failed"))
        return false;
    if (CheckError(listen(m_SocketHandle, 5), "listen failed"))
        return false;
    // Set only after every step has succeeded, so a failed attempt is not refused as "already
    // listening" next time.
    m_IsListening = true;
    return true;
}

int ServerSocket::GetPort()
{
    // Asking the socket gives the real port even when 0 was passed and the system chose one.
    sockaddr_in address = {};
    socklen_t length = sizeof(address);
    if (getsockname(m_SocketHandle, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    return ntohs(address.sin_port);
}

int ServerSocket::Accept()
{
    return Accept(nullptr, nullptr);
}

int ServerSocket::Accept(sockaddr* address, socklen_t* length)
{
    const int handle = accept(m_SocketHandle, address, length);
    // Nothing waiting on a non-blocking socket is normal, so -1 is returned without an error
    // report.
    if (handle < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return -1;
    CheckError(handle, "accept failed");
    return handle;
}
