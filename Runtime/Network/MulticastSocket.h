// A UDP socket in a multicast group: bound once to the group's port on any
// address, joined to and dropped from the group, with its TTL, loop and
// broadcast settings.
#pragma once

#include <netinet/in.h>

#include "Runtime/Network/Sockets.h"

class MulticastSocket : public Socket
{
public:
    MulticastSocket();
    bool Initialize(const char* groupIp, unsigned short port, bool blocking = false);
    bool Join();
    bool Disband();
    bool SetTTL(unsigned char ttl);
    bool SetLoop(bool loop);
    bool SetBroadcast(bool broadcast);
    int Send(const void* data, size_t length);
    int Recv(void* data, size_t length, RecvUserData* userData = nullptr);
    bool IsBound() const { return m_Bound; }

private:
    bool m_Bound = false;
    sockaddr_in m_GroupAddress = {};
};
