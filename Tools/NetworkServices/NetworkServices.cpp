#include "Tools/NetworkServices/NetworkServices.h"

#include "External/RakNet/BitStream.h"
#include "External/RakNet/NatPunchthroughClient.h"
#include "External/RakNet/NatTypeDetectionClient.h"
#include "External/RakNet/PeerInterface.h"

namespace
{
// The identifiers of the engine's connection test (its message protocol).
const uint8_t kConnTestRequest = 253;
const uint8_t kConnTestFailed = 254;
} // namespace

NetworkServiceDouble::NetworkServiceDouble() : m_Peer(RakNet::CreatePeer()) {}

NetworkServiceDouble::~NetworkServiceDouble()
{
    RakNet::DestroyPeer(m_Peer);
}

bool NetworkServiceDouble::Start(unsigned short port)
{
    RakNet::SocketDescriptor socket(port, "127.0.0.1");
    if (m_Peer->Startup(32, 1, &socket, 1) != RakNet::kStarted)
        return false;
    m_Peer->SetMaximumIncomingConnections(32);
    return true;
}

void NetworkServiceDouble::Stop()
{
    m_Peer->Shutdown(0);
}

RakNet::SystemAddress NetworkServiceDouble::Address() const
{
    return RakNet::SystemAddress("127.0.0.1", m_Peer->GetInternalID().port);
}

bool NetworkServiceDouble::Logged(const std::string& fragment) const
{
    for (const std::string& line : m_Log)
        if (line.find(fragment) != std::string::npos)
            return true;
    return false;
}

bool NetworkServiceDouble::SendTo(const RakNet::SystemAddress& to, const unsigned char* data, unsigned length)
{
    return m_Peer->Send(reinterpret_cast<const char*>(data), int(length), RakNet::kPriorityHigh, RakNet::kReliableOrdered, 0, to, false);
}

void NetworkServiceDouble::Serve()
{
    while (RakNet::Packet* packet = m_Peer->Receive())
    {
        if (packet->length > 0)
            Handle(*packet);
        m_Peer->DeallocatePacket(packet);
    }
}

void FacilitatorDouble::Handle(RakNet::Packet& packet)
{
    const RakNet::SystemAddress& sender = packet.systemAddress;
    switch (packet.data[0])
    {
    case RakNet::kIdNewIncomingConnection:
        m_Connected[packet.guid.g] = sender;
        Write("connected " + packet.guid.ToString() + " " + sender.ToString());
        break;
    case RakNet::kIdDisconnectionNotification:
    case RakNet::kIdConnectionLost:
        for (auto it = m_Connected.begin(); it != m_Connected.end(); ++it)
            if (it->second == sender)
            {
                m_Connected.erase(it);
                break;
            }
        Write("left " + sender.ToString());
        break;
    case RakNet::kIdNatPunchthroughRequest:
    {
        RakNet::BitStream in(packet.data + 1, packet.length - 1);
        RakNet::RakNetGUID target;
        if (!in.Read(target))
        {
            Write("short request from " + sender.ToString());
            break;
        }
        if (holdRequests)
        {
            Write("held request for " + target.ToString());
            break;
        }
        auto found = m_Connected.find(target.g);
        RakNet::BitStream toSender;
        toSender.Write(uint8_t(RakNet::kIdNatPunchthroughReply));
        if (found == m_Connected.end())
        {
            toSender.Write(uint8_t(RakNet::kNatReplyTargetNotConnected));
            toSender.Write(target);
            Write("unknown target " + target.ToString());
        }
        else if (failPunch)
        {
            toSender.Write(uint8_t(RakNet::kNatReplyFailed));
            toSender.Write(uint8_t(1));
            RakNet::BitStream toTarget;
            toTarget.Write(uint8_t(RakNet::kIdNatPunchthroughReply));
            toTarget.Write(uint8_t(RakNet::kNatReplyFailed));
            toTarget.Write(uint8_t(0));
            SendTo(found->second, toTarget.GetData(), toTarget.GetNumberOfBytesUsed());
            Write("failed " + sender.ToString() + " to " + found->second.ToString());
        }
        else
        {
            toSender.Write(uint8_t(RakNet::kNatReplyPunch));
            toSender.Write(found->second);
            toSender.Write(uint8_t(1));
            RakNet::BitStream toTarget;
            toTarget.Write(uint8_t(RakNet::kIdNatPunchthroughReply));
            toTarget.Write(uint8_t(RakNet::kNatReplyPunch));
            toTarget.Write(sender);
            toTarget.Write(uint8_t(0));
            SendTo(found->second, toTarget.GetData(), toTarget.GetNumberOfBytesUsed());
            Write("introduced " + sender.ToString() + " to " + found->second.ToString());
        }
        SendTo(sender, toSender.GetData(), toSender.GetNumberOfBytesUsed());
        break;
    }
    default:
        break;
    }
}

void ConnectionTesterDouble::Handle(RakNet::Packet& packet)
{
    const uint8_t id = packet.data[0];
    if (id == RakNet::kIdNatTypeDetectionRequest)
    {
        ++requests;
        const unsigned char reply[2] = {RakNet::kIdNatTypeDetectionReply, static_cast<unsigned char>(natType)};
        SendTo(packet.systemAddress, reply, 2);
        Write("nat type " + std::to_string(natType) + " to " + packet.systemAddress.ToString());
    }
    else if (id == kConnTestRequest && packet.length >= 5)
    {
        ++requests;
        RakNet::BitStream in(packet.data + 1, packet.length - 1);
        int32_t port = 0;
        in.Read(port);
        if (reachable && port > 0 && port <= 0xFFFF)
        {
            m_Peer->Connect("127.0.0.1", static_cast<unsigned short>(port), nullptr, 0);
            Write("connecting back to port " + std::to_string(port));
        }
        else
        {
            const unsigned char failed = kConnTestFailed;
            SendTo(packet.systemAddress, &failed, 1);
            Write("port " + std::to_string(port) + " unreachable");
        }
    }
}
