/*
 * Sends a facilitator a request to reach a peer and turns what comes back into result packets.
 * OpenNAT stores the target, the facilitator and the open-request flag; OnReceive compares
 * incoming packets with them and uses Replace to swap a matching one for its result. Returning
 * true passes the packet on, while false makes the peer free it, which is what happens to a reply
 * whose fields are cut short or whose kind is unknown.
 */
#include "External/RakNet/NatPunchthroughClient.h"

#include <cstring>

#include "External/RakNet/BitStream.h"
#include "External/RakNet/PeerInterface.h"

namespace RakNet
{
bool NatPunchthroughClient::OpenNAT(const RakNetGUID& target, const SystemAddress& facilitator)
{
    if (m_Peer == nullptr)
        return false;
    BitStream request;
    request.Write(uint8_t(kIdNatPunchthroughRequest));
    request.Write(target);
    if (!m_Peer->Send(&request, kPriorityHigh, kReliableOrdered, 0, facilitator, false))
        return false;
    // The state changes only after the send was accepted, so a failed call leaves an earlier
    // request as it was.
    m_Target = target;
    m_Facilitator = facilitator;
    m_Pending = true;
    return true;
}

void NatPunchthroughClient::OnDetach()
{
    m_Pending = false;
    PluginInterface::OnDetach();
}

void NatPunchthroughClient::Replace(Packet*& packet, uint8_t id, const SystemAddress& from, const unsigned char* bytes, unsigned length)
{
    Packet* result = PeerInterface::AllocatePacket(length + 1);
    result->systemAddress = from;
    result->guid = packet->guid;
    result->data[0] = id;
    if (length)
        std::memcpy(result->data + 1, bytes, length);
    // The old packet goes last: `from` may refer to its systemAddress, and its guid is copied
    // above.
    m_Peer->DeallocatePacket(packet);
    packet = result;
}

bool NatPunchthroughClient::OnReceive(Packet*& packet)
{
    if (packet->length == 0)
        return true;
    const uint8_t id = packet->data[0];
    // Without an open request the notification passes through unchanged; with one it is replaced,
    // so the caller sees the result instead of the notification.
    if ((id == kIdDisconnectionNotification || id == kIdConnectionLost) && m_Pending && packet->systemAddress == m_Facilitator)
    {
        // The open request dies with the facilitator's connection.
        m_Pending = false;
        BitStream lost;
        lost.Write(m_Target);
        Replace(packet, kIdNatTargetUnresponsive, packet->systemAddress, lost.GetData(), 8);
        return true;
    }
    if (id != kIdNatPunchthroughReply || packet->systemAddress != m_Facilitator || packet->length < 2)
        return true;
    BitStream in(packet->data + 2, packet->length - 2);
    switch (packet->data[1])
    {
    case kNatReplyTargetNotConnected:
    {
        RakNetGUID target;
        if (!in.Read(target))
            return false;
        m_Pending = false;
        BitStream out;
        out.Write(target);
        Replace(packet, kIdNatTargetNotConnected, packet->systemAddress, out.GetData(), 8);
        return true;
    }
    case kNatReplyPunch:
    {
        SystemAddress other;
        uint8_t initiator = 0;
        if (!in.Read(other) || !in.Read(initiator))
            return false;
        // The punch: a raw datagram to the other side opens our translator's
        // mapping towards it.
        m_Peer->Ping(other.ToString(false).c_str(), other.port, false);
        // Only the side that asked closes its request here; the target may have a request of its
        // own open.
        if (initiator)
            m_Pending = false;
        const unsigned char flag = initiator ? 1 : 0;
        Replace(packet, kIdNatPunchthroughSucceeded, other, &flag, 1);
        return true;
    }
    case kNatReplyFailed:
    {
        uint8_t initiator = 0;
        if (!in.Read(initiator))
            return false;
        if (initiator)
            m_Pending = false;
        const unsigned char flag = initiator ? 0x80 : 0;
        Replace(packet, kIdNatPunchthroughFailed, packet->systemAddress, &flag, 1);
        return true;
    }
    default:
        return false;
    }
}
} // namespace RakNet
