// Asks a connection-test server what kind of address translator this peer
// sits behind. The request and the answer are application messages of ours;
// the answer is handed out as the transport's result 108 with the type in
// byte 1 (0 none, 1 full cone, 2 address restricted, 3 port restricted,
// 4 symmetric; the server may send anything).
#pragma once

#include "External/RakNet/PluginInterface.h"
#include "External/RakNet/RakNetTypes.h"

namespace RakNet
{
enum
{
    // What the client sends to the server, and what the server answers
    // with the type in byte 1.
    kIdNatTypeDetectionRequest = 106,
    kIdNatTypeDetectionReply = 107,
};

class NatTypeDetectionClient : public PluginInterface
{
public:
    // Sends the request to a server this peer is connected to; false when it
    // could not be sent (not attached, not connected).
    bool DetectNATType(const SystemAddress& server);
    bool OnReceive(Packet*& packet) override;
};
} // namespace RakNet
