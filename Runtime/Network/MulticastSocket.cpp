/*
 * Sends and receives UDP datagrams through an IPv4 multicast group. Initialize stores the group
 * address and port that Join, Disband and Send read, so it has to run before them. Join binds the
 * socket if needed and then enters the group, while Disband only leaves the group. The setup calls
 * return false when the system call under them fails.
 */
#include "Runtime/Network/MulticastSocket.h"

#include <arpa/inet.h>

MulticastSocket::MulticastSocket() : Socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)
{
    // Set here because address reuse has to be on before the bind in Join to affect it.
    SetReuseAddress(true);
}

bool MulticastSocket::Initialize(const char* groupIp, unsigned short port, bool blocking)
{
    if (!SetBlocking(blocking))
        return false;
    m_GroupAddress.sin_family = AF_INET;
    m_GroupAddress.sin_port = htons(port);
    m_GroupAddress.sin_addr.s_addr = inet_addr(groupIp ? groupIp : "");
    return true;
}

bool MulticastSocket::Join()
{
    // m_Bound is set only after a successful bind, so a failed one is tried again by the next
    // Join, and a Join after Disband skips straight to the membership.
    if (!m_Bound)
    {
        sockaddr_in any = {};
        any.sin_family = AF_INET;
        any.sin_port = m_GroupAddress.sin_port;
        any.sin_addr.s_addr = htonl(INADDR_ANY);
        if (CheckError(bind(m_SocketHandle, reinterpret_cast<sockaddr*>(&any), sizeof(any)), "bind failed"))
            return false;
        m_Bound = true;
    }
    ip_mreq membership = {};
    membership.imr_multiaddr = m_GroupAddress.sin_addr;
    membership.imr_interface.s_addr = htonl(INADDR_ANY);
    return !CheckError(SetSocketOption(IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof(membership)), "unable to join multicast group");
}

bool MulticastSocket::Disband()
{
    ip_mreq membership = {};
    // Leaving names the same group and interface pair that Join used.
    membership.imr_multiaddr = m_GroupAddress.sin_addr;
    membership.imr_interface.s_addr = htonl(INADDR_ANY);
    return !CheckError(SetSocketOption(IPPROTO_IP, IP_DROP_MEMBERSHIP, &membership, sizeof(membership)),
                       "unable to disband multicast group");
}

bool MulticastSocket::SetTTL(unsigned char ttl)
{
    return !CheckError(SetSocketOption(IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof(ttl)), "failed to set TTL");
}

bool MulticastSocket::SetLoop(bool loop)
{
    return !CheckError(SetSocketOption(IPPROTO_IP, IP_MULTICAST_LOOP, loop), "failed to set loop mode");
}

bool MulticastSocket::SetBroadcast(bool broadcast)
{
    return !CheckError(SetSocketOption(SOL_SOCKET, SO_BROADCAST, broadcast), "failed to set broadcast mode");
}

int MulticastSocket::Send(const void* data, size_t length)
{
    SendUserData to;
    // The socket is never connected here, so each datagram carries the group as its destination.
    to.dstAddr = reinterpret_cast<const sockaddr*>(&m_GroupAddress);
    to.dstLen = sizeof(m_GroupAddress);
    return Socket::Send(data, length, &to);
}

int MulticastSocket::Recv(void* data, size_t length, RecvUserData* userData)
{
    return Socket::Recv(data, length, userData);
}
