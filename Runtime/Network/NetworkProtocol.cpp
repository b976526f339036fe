// The network manager's side of the message protocol: the dispatch of every
// received identifier, the connection handshake on both sides, state
// updates, removal requests, relayed messages and departures. Every fixed
// field a message is read for is checked to be there before it acts.
#include <algorithm>
#include <vector>

#include "External/RakNet/PeerInterface.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Utilities/LogAssert.h"

using RakNet::BitStream;
using RakNet::SystemAddress;

namespace
{
void ProtocolError(const std::string& text)
{
    DebugStringToFile(text.c_str(), 0, "", 0, kError);
}

void ProtocolPlain(const std::string& text)
{
    DebugStringToFile(text.c_str(), 0, "", 0, kLog);
}

// The sender's text, made the first time a message needs it (most need none).
struct LazyAddressText
{
    const SystemAddress& address;
    mutable std::string text;
    const char* c_str() const
    {
        if (text.empty())
            text = address.ToString();
        return text.c_str();
    }
};

// Where the message proper starts: after the timestamp marker and its time.
unsigned MessageStart(const RakNet::Packet& packet)
{
    return packet.length >= 10 && packet.data[0] == RakNet::kIdTimestamp ? 9u : 0u;
}
} // namespace

bool NetworkManager::SendStream(const SystemAddress& to)
{
    return m_Peer->Send(&m_BitStream, RakNet::kPriorityHigh, RakNet::kReliableOrdered, 0, to, false);
}

bool NetworkManager::HasBytes(unsigned bytes, uint8_t id) const
{
    if (m_Packet != nullptr && m_Packet->length >= bytes)
        return true;
    NetworkError(nullptr, "Message %d from %s is too short and was dropped.", int(id),
                 m_Packet ? m_Packet->systemAddress.ToString().c_str() : "");
    return false;
}

void NetworkManager::SendFailure(int reason)
{
    SendToAllNetworkViews(kConnectionAttemptFailed, reason);
}

void NetworkManager::ProcessPacket(uint8_t id)
{
    if (m_Packet == nullptr)
        return;
    const SystemAddress sender = m_Packet->systemAddress;
    const LazyAddressText senderText{sender, std::string()};
    const unsigned start = MessageStart(*m_Packet);
    switch (id)
    {
    case RakNet::kIdUnconnectedPing:
        break;
    case RakNet::kIdRemoteProcedureCall:
    {
        if (const char* error = m_Peer->HandleRPCPacket(reinterpret_cast<const char*>(m_Packet->data), int(m_Packet->length), sender))
            NetworkError(nullptr, "%s", error);
        break;
    }
    case RakNet::kIdConnectionRequestAccepted:
    {
        const bool fromFacilitator = sender == m_FacilitatorID;
        const bool fromProxy = sender == m_ProxyAddress;
        if (m_UseNat && fromFacilitator && !IsServer())
        {
            NetworkInfo(nullptr, "Connected to facilitator at %s\n", senderText.c_str());
            std::string facilitator = m_FacilitatorID.ToString().substr(0, 31);
            NetworkInfo(nullptr, "Doing NAT punch through to %s using %s\n", m_ServerGUID.ToString().c_str(), facilitator.c_str());
            m_NatPunchthrough.OpenNAT(m_ServerGUID, m_FacilitatorID);
            break;
        }
        if (fromFacilitator && IsServer())
        {
            NetworkInfo(nullptr, "Connected to facilitator at %s\n", senderText.c_str());
            break;
        }
        if (fromProxy && IsServer())
        {
            if (!m_UseProxy)
            {
                ProtocolError("Connected to proxy server but proxy support not enabled.");
                break;
            }
            m_BitStream.Reset();
            m_BitStream.Write(uint8_t(kNetMsgProxyInit));
            m_BitStream.Write(int32_t(1));
            if (SendStream(m_ProxyAddress))
                NetworkInfo(nullptr, "Sending init req. to proxy server at %s", m_ProxyAddress.ToString().c_str());
            else
                ProtocolError("Failed to send server init to proxy server.");
            break;
        }
        m_BitStream.Reset();
        bool sent;
        if (m_UseProxy)
        {
            m_BitStream.Write(uint8_t(kNetMsgProxyConnect));
            m_BitStream.Write(int32_t(1));
            m_BitStream.Write(m_ServerAddress);
            m_BitStream.Write(!m_ServerPassword.empty());
            if (!m_ServerPassword.empty())
            {
                m_BitStream.Write(uint64_t(m_ServerPassword.size()));
                m_BitStream.Write(m_ServerPassword.data(), unsigned(m_ServerPassword.size()));
            }
            m_BitStream.Write(m_UseNat);
            m_BitStream.Write(int32_t(1));
            NetworkInfo(nullptr, "Sending init req. to %s, relayed through proxy", m_ServerAddress.ToString().c_str());
            sent = SendStream(m_ProxyAddress);
        }
        else
        {
            m_BitStream.Write(uint8_t(kNetMsgRequestInit));
            m_BitStream.Write(int32_t(1));
            m_ServerAddress = sender;
            sent = SendStream(sender);
        }
        if (!sent)
            ProtocolError("Failed to send client init to server.");
        NetworkInfo(nullptr, "Connected to %s\n", senderText.c_str());
        break;
    }
    case RakNet::kIdConnectionAttemptFailed:
        if (sender == m_FacilitatorID && IsServer() && m_UseNat)
        {
            // A server keeps trying to reach its facilitator; scripts are not told.
            NetworkInfo(nullptr, "Failed to connect to NAT facilitator at %s, trying again.\n", senderText.c_str());
            ConnectToServer(m_FacilitatorID.ToString(false).c_str(), m_FacilitatorID.port, std::string());
            break;
        }
        ProtocolError(Format("The connection request to %s failed. Are you sure the server can be connected to?", senderText.c_str()));
        SendFailure(id);
        break;
    case RakNet::kIdAlreadyConnected:
        NetworkError(nullptr,
                     "Failed to connect to %s because this system is already connected. This can occur when the network connection is "
                     "disconnected too quickly for the remote system to receive the disconnect notification, for example when using "
                     "Network.Disconnect(0).",
                     senderText.c_str());
        SendFailure(id);
        break;
    case RakNet::kIdNewIncomingConnection:
        if (sender == m_ConnTesterAddress && m_ConnTester)
        {
            // The connection tester reached this server's port.
            m_ConnTester->ReportTestSucceeded();
            m_ConnTesterStatus = m_ConnTester->GetStatus();
        }
        else if (IsServer())
            NetworkInfo(nullptr, "New connection established (%s)", senderText.c_str());
        else
        {
            m_Peer->CloseConnection(sender, true, 0, RakNet::kPriorityLow);
            NetworkError(nullptr, "New incoming connection but not a server.");
        }
        break;
    case RakNet::kIdNoFreeIncomingConnections:
        ProtocolError("The system we attempted to connect to is not accepting new connections.");
        SendFailure(id);
        break;
    case RakNet::kIdDisconnectionNotification:
    case RakNet::kIdConnectionLost:
    {
        if (((sender == m_OldMasterServerID || sender == m_OldFacilitatorID) && IsServer()) || sender == m_ConnTesterAddress)
            break;
        if (sender == m_FacilitatorID && IsServer())
        {
            if (ConnectToServer(m_FacilitatorID.ToString(false).c_str(), m_FacilitatorID.port, std::string()) ==
                RakNet::kConnectionAttemptStarted)
                ProtocolPlain("Connection lost to NAT facilitator, reconnecting.\n");
            else
                ProtocolError(Format("Failed to reconnect to NAT facilitator at %s\n", senderText.c_str()));
            break;
        }
        if (sender == m_ProxyAddress)
        {
            NetworkLog(nullptr, "Lost connection to proxy server at %s", senderText.c_str());
            if (!IsServer())
                SendToAllNetworkViews(kDisconnectedFromServer, id);
            break;
        }
        if (IsServer())
        {
            NetworkInfo(nullptr, "A client has disconnected from this server. Player ID %d, IP %s", GetIndexFromSystemAddress(sender),
                        senderText.c_str());
            MsgClientDidDisconnect(sender);
            break;
        }
        // The end of a connection this client closed itself (one that was
        // not its server's) leaves its server's state alone.
        if (!(sender == m_ServerAddress) && !(sender == m_FacilitatorID))
        {
            NetworkLog(nullptr, "Disconnection of %s ignored: it is not the server being connected to.", senderText.c_str());
            break;
        }
        ProtocolPlain("The server has disconnected from the client. Most likely the server has shut down.");
        ClientConnectionDisconnected(id);
        break;
    }
    case RakNet::kIdPublicKeyMismatch:
        ProtocolError("We preset an RSA public key which does not match what the system we connected to is using.");
        SendFailure(id);
        break;
    case RakNet::kIdConnectionBanned:
        ProtocolError("We are banned from the system we attempted to connect to.");
        SendFailure(id);
        break;
    case RakNet::kIdInvalidPassword:
        if (sender == m_ProxyAddress)
            ProtocolError("The proxy server is using a password and has refused our connection because we did not set it correctly.");
        else
            ProtocolError(
                "The remote system is using a password and has refused our connection because we did not set the correct password.");
        SendFailure(id);
        break;
    case RakNet::kIdModifiedPacket:
        ProtocolError("A packet has been tampered with in transit.");
        break;
    case RakNet::kIdPong:
        // Only an answer to a ping still outstanding is logged and taken up:
        // pongs from anyone else are dropped without a line.
        if (m_PingConnecting && std::find(m_PingedHosts.begin(), m_PingedHosts.end(), sender) != m_PingedHosts.end())
        {
            ProtocolPlain(Format("Received pong from %s", senderText.c_str()));
            m_PingConnecting = false;
            m_PingedHosts.clear();
            Connect(sender.ToString(false), sender.port, m_ServerPassword);
        }
        break;
    case RakNet::kIdNatTargetNotConnected:
    case RakNet::kIdNatTargetUnresponsive:
    {
        if (!HasBytes(start + 9, id))
            break;
        BitStream in(m_Packet->data + start + 1, 8);
        RakNet::RakNetGUID target;
        in.Read(target);
        if (id == RakNet::kIdNatTargetNotConnected)
            ProtocolError(Format("NAT target %s not connected to NAT facilitator %s\n", target.ToString().c_str(), senderText.c_str()));
        else
            ProtocolError(Format("Connection to target %s lost\n", target.ToString().c_str()));
        SendFailure(id);
        break;
    }
    case RakNet::kIdNatPunchthroughFailed:
    {
        bool initiated = m_Packet->length > start + 1 && (m_Packet->data[start + 1] & 0x80) != 0;
        if (initiated)
        {
            ProtocolError(Format("Initiating NAT punchthrough attempt to target %s failed\n", m_Packet->guid.ToString().c_str()));
            SendFailure(id);
        }
        else
            ProtocolError(Format("Receiving NAT punchthrough attempt from target %s failed\n", m_Packet->guid.ToString().c_str()));
        break;
    }
    case RakNet::kIdNatPunchthroughSucceeded:
    {
        if (!HasBytes(start + 2, id))
            break;
        if (m_Packet->data[start + 1] != 0)
        {
            // This peer initiated: the path to the server is open.
            NetworkInfo(nullptr, "Successfully performed NAT punchthrough to %s\n", senderText.c_str());
            m_ServerAddress = sender;
            if (ConnectToServer(sender.ToString(false).c_str(), sender.port, m_ServerPassword) != RakNet::kConnectionAttemptStarted)
                ProtocolError("Failed to connect. This is caused by an incorrect parameters, internal error or too many existing "
                              "connections.");
        }
        else
            NetworkInfo(nullptr, "Successfully accepted NAT punchthrough connection from %s\n", senderText.c_str());
        break;
    }
    case kNetMsgStateUpdate:
    case kNetMsgInitialState:
        m_BitStream.Reset();
        m_BitStream.Write(reinterpret_cast<const char*>(m_Packet->data), m_Packet->length);
        MsgStateUpdate(sender);
        break;
    case kNetMsgClientInit:
        MsgClientInit();
        break;
    case kNetMsgRemoveRPCs:
        MsgRemoveRPCs();
        break;
    case kNetMsgRequestInit:
        MsgNewConnection(RakNet::UNASSIGNED_SYSTEM_ADDRESS);
        break;
    case kNetMsgRelayed:
    {
        // Relayed traffic is taken only from the proxy this peer connected
        // to, so the proxy's address never changes here.
        if (!m_UseProxy || sender != m_ProxyAddress)
        {
            NetworkError(nullptr, "Relayed message from %s dropped: it is not from the proxy server in use.", senderText.c_str());
            break;
        }
        if (!HasBytes(8, id) || (m_Packet->data[7] == RakNet::kIdTimestamp && !HasBytes(17, id)))
            break;
        m_BitStream.Reset();
        m_BitStream.Write(reinterpret_cast<const char*>(m_Packet->data), m_Packet->length);
        m_BitStream.IgnoreBits(8);
        SystemAddress relayed;
        m_BitStream.Read(relayed);
        const unsigned innerAt = m_Packet->data[7] == RakNet::kIdTimestamp ? 16u : 7u;
        const uint8_t inner = m_Packet->data[innerAt];
        const std::string relayedText = relayed.ToString();
        switch (inner)
        {
        case RakNet::kIdRemoteProcedureCall:
            if (const char* error =
                    m_Peer->HandleRPCPacket(reinterpret_cast<const char*>(m_Packet->data + 7), int(m_Packet->length - 7), relayed))
                NetworkError(nullptr, "Error receiving proxy RPC: %s", error);
            break;
        case RakNet::kIdDisconnectionNotification:
            NetworkInfo(nullptr, "A proxied client has disconnected from this server. Player ID %d, IP %s",
                        GetIndexFromSystemAddress(relayed), relayedText.c_str());
            MsgClientDidDisconnect(relayed);
            break;
        case kNetMsgStateUpdate:
        case kNetMsgInitialState:
            NetworkLog(nullptr, "State update from client %s, through proxy", relayedText.c_str());
            // A client hears only its server through the proxy, and knows
            // that server by the proxy's address, not by the one relayed.
            MsgStateUpdate(IsClient() ? m_ServerAddress : relayed);
            break;
        case kNetMsgRequestInit:
        {
            m_BitStream.SetReadOffset((innerAt + 1) * 8);
            int32_t proxyVersion = 0;
            if (!m_BitStream.Read(proxyVersion))
            {
                NetworkError(nullptr, "Message %d from %s is too short and was dropped.", int(id), senderText.c_str());
                break;
            }
            NetworkLog(nullptr, "Proxy version %d", proxyVersion);
            MsgNewConnection(relayed);
            break;
        }
        default:
            NetworkError(nullptr, "Unhandled relayed message %d from %s", int(inner), senderText.c_str());
            break;
        }
        break;
    }
    case kNetMsgProxyInit:
    {
        if (!m_UseProxy || sender != m_ProxyAddress)
        {
            NetworkError(nullptr, "Proxy message from %s dropped: it is not from the proxy server in use.", senderText.c_str());
            break;
        }
        if (!HasBytes(start + 7, id))
            break;
        BitStream in(m_Packet->data + start + 1, m_Packet->length - start - 1);
        int32_t proxyVersion = 0;
        uint16_t relayPort = 0;
        in.Read(proxyVersion);
        in.Read(relayPort);
        NetworkLog(nullptr, "Proxy version %d", proxyVersion);
        if (relayPort != 0)
        {
            m_RelayPort = relayPort;
            NetworkLog(nullptr, "Successfully initialized relay service from proxy server. Using port %u.", unsigned(relayPort));
            SendToAllNetworkViews(kServerInitialized, -2);
        }
        else
        {
            NetworkLog(nullptr, "Failed to initialize relay service from proxy server. No available ports reported.");
            SendToAllNetworkViews(kServerInitialized, -1);
        }
        break;
    }
    default:
        NetworkError(nullptr, "Unhandled message %d from %s", int(id), senderText.c_str());
        break;
    }
}

void NetworkManager::MsgNewConnection(const SystemAddress& relayedSender)
{
    const bool relayed = relayedSender.IsAssigned();
    const SystemAddress player = relayed ? relayedSender : m_Packet->systemAddress;
    // Only a server hands out player indices, once per player.
    if (!IsServer() || GetPlayerEntry(player) != nullptr)
    {
        NetworkError(nullptr, "Connection request from %s dropped: %s.", player.ToString().c_str(),
                     IsServer() ? "the player is already connected" : "this peer is not a server");
        return;
    }
    int32_t version = 0;
    if (relayed)
    {
        if (!m_BitStream.Read(version))
        {
            NetworkError(nullptr, "Message %d from %s is too short and was dropped.", int(kNetMsgRequestInit), player.ToString().c_str());
            return;
        }
    }
    else
    {
        const unsigned at = MessageStart(*m_Packet) + 1;
        if (!HasBytes(at + 4, kNetMsgRequestInit))
            return;
        BitStream in(m_Packet->data + at, 4);
        in.Read(version);
    }
    const int newIndex = ++m_HighestPlayerID;
    NetworkLog(nullptr, "Network protocol version %d connected", version);
    m_BitStream.Reset();

    PlayerTable entry;
    entry.playerIndex = newIndex;
    entry.initIndex = GetValidInitIndex();
    entry.guid = m_Packet->guid.ToString();
    entry.playerAddress = player;
    entry.relayed = relayed;
    if (relayed)
    {
        NetworkInfo(nullptr, "Registering new proxied client %s", relayedSender.ToString().c_str());
        m_BitStream.Write(uint8_t(kNetMsgProxyToClient));
        m_BitStream.Write(relayedSender);
    }
    m_Players.push_back(entry);

    const int batchSize = m_ViewIDAllocator.GetBatchSize();
    const uint32_t wanted = uint32_t(std::max(m_MinimumAllocatableViewIDs - 1, 0) / batchSize + 1);
    std::vector<uint32_t> given;
    for (uint32_t i = 0; i < wanted && MayGiveBatchTo(newIndex); ++i)
        given.push_back(m_ViewIDAllocator.AllocateBatch(newIndex));
    const uint32_t batches = uint32_t(given.size());
    m_BitStream.Write(uint8_t(kNetMsgClientInit));
    m_BitStream.Write(int32_t(1));
    m_BitStream.Write(int32_t(m_PlayerID));
    m_BitStream.Write(int32_t(newIndex));
    m_BitStream.Write(uint32_t(batchSize));
    m_BitStream.Write(batches);
    for (uint32_t batch : given)
        m_BitStream.Write(batch);
    NetworkLog(nullptr, "Allocated %d batches of size %d for player %d", int(batches), batchSize, newIndex);
    if (SendStream(m_Packet->systemAddress))
        NetworkInfo(nullptr, "Sent initalization to player %d", newIndex);
    else
        ProtocolError("Failed to send initialization message to new client");
    SendRPCBuffer(m_Players.back());
    SendToAllNetworkViews(kPlayerConnected, newIndex);
}

void NetworkManager::MsgClientInit()
{
    const SystemAddress sender = m_Packet->systemAddress;
    const unsigned start = MessageStart(*m_Packet);
    if (!HasBytes(start + 21, kNetMsgClientInit))
        return;
    // Only the server this client connected to initialises it, once.
    const bool fromServer = sender == m_ServerAddress || (m_UseProxy && sender == m_ProxyAddress);
    if (IsServer() || IsClient() || !fromServer)
    {
        NetworkError(nullptr, "Initialization message from %s dropped: it is not from the server being connected to.",
                     sender.ToString().c_str());
        return;
    }
    m_BitStream.Reset();
    m_BitStream.Write(reinterpret_cast<const char*>(m_Packet->data + start), m_Packet->length - start);
    m_BitStream.IgnoreBits(8);
    int32_t version = 0, serverIndex = 0, ownIndex = 0;
    uint32_t batchSize = 0, count = 0;
    m_BitStream.Read(version);
    m_BitStream.Read(serverIndex);
    m_BitStream.Read(ownIndex);
    m_BitStream.Read(batchSize);
    m_BitStream.Read(count);
    // The batches must be there and their IDs representable.
    if (batchSize == 0 || batchSize > NetworkViewID::kMaxAllocatedID || uint64_t(count) * 32 > m_BitStream.GetNumberOfUnreadBits())
    {
        NetworkError(nullptr, "Message %d from %s has an invalid batch size or count and was dropped.", int(kNetMsgClientInit),
                     sender.ToString().c_str());
        return;
    }
    std::vector<uint32_t> batches(count);
    for (uint32_t& batch : batches)
    {
        m_BitStream.Read(batch);
        if ((uint64_t(batch) + 1) * batchSize - 1 > NetworkViewID::kMaxAllocatedID)
        {
            NetworkError(nullptr, "Message %d from %s has an invalid batch size or count and was dropped.", int(kNetMsgClientInit),
                         sender.ToString().c_str());
            return;
        }
    }
    m_PlayerID = ownIndex;
    m_ViewIDAllocator.Clear(int(batchSize), m_MinimumAllocatableViewIDs, serverIndex, m_PlayerID);
    for (uint32_t batch : batches)
        m_ViewIDAllocator.FeedAvailableBatchOnClient(batch);

    PlayerTable server;
    server.playerIndex = serverIndex;
    server.initIndex = 0;
    server.playerAddress = sender;
    m_Players.push_back(server);

    m_PeerType = kClient;
    m_SendingEnabled = kAllGroups;
    if (m_UseProxy)
        m_ServerAddress = m_ProxyAddress;
    SendToAllNetworkViews(kConnectedToServer);
    NetworkInfo(nullptr, "Set player ID to %d\n", m_PlayerID);
}

void NetworkManager::MsgStateUpdate(const SystemAddress& sender)
{
    uint8_t id = 0;
    if (!m_BitStream.Read(id))
        return;
    double time = -1.0;
    if (id == RakNet::kIdTimestamp)
    {
        uint64_t stamp = 0;
        if (!m_BitStream.Read(stamp) || !m_BitStream.Read(id))
        {
            NetworkError(nullptr, "Message %d from %s is too short and was dropped.", int(kNetMsgStateUpdate), sender.ToString().c_str());
            return;
        }
        time = double(stamp) / 1000.0;
    }
    NetworkViewID viewID;
    if (!viewID.Read(m_BitStream))
    {
        NetworkError(nullptr, "Message %d from %s is too short and was dropped.", int(id), sender.ToString().c_str());
        return;
    }
    NetworkMessageInfo info;
    info.timestamp = time;
    info.sender = GetIndexFromSystemAddress(sender);
    info.viewID = viewID;
    NetworkView* view = ViewIDToNetworkView(viewID);
    if (view == nullptr)
    {
        NetworkWarning(nullptr, "Received state update for view id' %s' but the NetworkView doesn't exist", viewID.ToString().c_str());
        return;
    }
    const PlayerTable* entry = GetPlayerEntry(sender);
    if (entry == nullptr || (entry->receiveEnabled & NetworkGroupBit(int(view->GetGroup()))) == 0)
    {
        NetworkInfo(view, "Received state update for view '%s' and ignored it because the channel %d is disabled.\n",
                    viewID.ToString().c_str(), int(view->GetGroup()));
        return;
    }
    if (IsClient())
    {
        if (view->GetOwnerAddress().binaryAddress != 0)
        {
            NetworkError(view, "State update for an object this players owns has been received. Packet was ignored.");
            return;
        }
        const SystemAddress actual = m_Packet != nullptr ? m_Packet->systemAddress : sender;
        if (!(actual == (m_UseProxy ? m_ProxyAddress : m_ServerAddress)))
        {
            NetworkError(view, "State update was received from someone else than the server. Packet was ignored. Sender was %s",
                         actual.ToString().c_str());
            return;
        }
    }
    else if (IsServer() && !(sender == view->GetOwnerAddress()))
    {
        NetworkError(view, "State update for view ID %s from %s, which does not own it, was dropped.", viewID.ToString().c_str(),
                     sender.ToString().c_str());
        return;
    }
    view->Unpack(m_BitStream, info, id);
}

void NetworkManager::MsgRemoveRPCs()
{
    const SystemAddress sender = m_Packet->systemAddress;
    const unsigned start = MessageStart(*m_Packet);
    if (!HasBytes(start + 1 + 4 + 2 + 4, kNetMsgRemoveRPCs))
        return;
    m_BitStream.Reset();
    m_BitStream.Write(reinterpret_cast<const char*>(m_Packet->data + start), m_Packet->length - start);
    m_BitStream.IgnoreBits(8);
    int32_t player = 0;
    NetworkViewID viewID;
    uint32_t groups = 0;
    if (!m_BitStream.Read(player) || !viewID.Read(m_BitStream) || !m_BitStream.Read(groups))
    {
        NetworkError(nullptr, "Message %d from %s is too short and was dropped.", int(kNetMsgRemoveRPCs), sender.ToString().c_str());
        return;
    }
    // A client removes only its own buffered calls, and only on the server.
    if (!IsServer() || player != GetIndexFromSystemAddress(sender))
    {
        NetworkError(nullptr, "Request from %s to remove the calls of player %d dropped.", sender.ToString().c_str(), int(player));
        return;
    }
    RemoveRPCs(player, viewID, groups);
}
