// Name resolution of the transport's socket layer.
#pragma once

namespace RakNet
{
class SocketLayer
{
public:
    // The dotted IPv4 text of a host name, or null when it cannot be
    // resolved. The text lives until the calling thread's next call.
    static const char* DomainNameToIP(const char* domainName);
};
} // namespace RakNet
