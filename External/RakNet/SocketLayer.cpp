/*
 * Looks a host name up with getaddrinfo and returns the first IPv4 result as text in a per-thread
 * buffer.
 */
#include "External/RakNet/SocketLayer.h"

#include <arpa/inet.h>
#include <cstring>
#include <netdb.h>

namespace RakNet
{
const char* SocketLayer::DomainNameToIP(const char* domainName)
{
    static thread_local char s_Resolved[INET_ADDRSTRLEN];
    if (domainName == nullptr || domainName[0] == '\0')
        return nullptr;
    addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(domainName, nullptr, &hints, &found) != 0 || found == nullptr)
        return nullptr;
    // The AF_INET hint is what makes this cast valid.
    const sockaddr_in* in = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    const char* text = inet_ntop(AF_INET, &in->sin_addr, s_Resolved, sizeof(s_Resolved));
    // The text is already in s_Resolved, so the list can go.
    freeaddrinfo(found);
    return text;
}
} // namespace RakNet
