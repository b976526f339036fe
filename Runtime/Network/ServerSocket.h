// A listening TCP socket (its address reusable), and the connections it accepts.
#pragma once

#include "Runtime/Network/Sockets.h"

class ServerSocket : public Socket
{
public:
    ServerSocket(int family, int type, int protocol);
    bool StartListening(unsigned short port, bool blocking);
    bool StartListening(const char* ip, unsigned short port, bool blocking);
    bool StartListening(const sockaddr* address, socklen_t length, bool blocking);
    int GetPort();
    // A new handle, or -1 (silent when no connection is pending).
    int Accept();
    int Accept(sockaddr* address, socklen_t* length);
    bool IsListening() const { return m_IsListening; }

private:
    bool m_IsListening = false;
};
