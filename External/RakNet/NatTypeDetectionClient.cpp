/*
 * Sends a one-byte request and relabels the server's reply in place as the result identifier, so
 * the type byte and the sender's address reach the caller unchanged.
 */
#include "External/RakNet/NatTypeDetectionClient.h"

#include "External/RakNet/PeerInterface.h"

namespace RakNet
{
bool NatTypeDetectionClient::DetectNATType(const SystemAddress& server)
{
    if (m_Peer == nullptr)
        return false;
    const char request = char(kIdNatTypeDetectionRequest);
    return m_Peer->Send(&request, 1, kPriorityHigh, kReliable, 0, server, false);
}

bool NatTypeDetectionClient::OnReceive(Packet*& packet)
{
    if (packet->length >= 1 && packet->data[0] == kIdNatTypeDetectionReply)
        packet->data[0] = kIdNatTypeDetectionResult;
    return true;
}
} // namespace RakNet
