// The network manager's side of the message protocol: the dispatch of every
// received identifier, the connection handshake on both sides, state
// updates, removal requests, relayed messages and departures. Every fixed
// field a message is read for is checked to be there before it acts.
#include <algorithm>
#include <iterator>
#include <string>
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

// Where the message proper starts: after the timestamp marker and its time.
unsigned MessageStart(const RakNet::Packet& packet)
{
    // The marker takes 1 byte and the time 8, so the identifier sits at byte 9, and 10 bytes are
    // the least that can hold it. A shorter packet gives 0, and its length is then checked from
    // there.
    return packet.length >= 10 && packet.data[0] == RakNet::kIdTimestamp ? 9u : 0u;
}
} // namespace

// Sends whatever m_BitStream holds. That one stream serves both for building and for reading
// messages, so a caller resets and fills it just before, and must be done with anything it was
// still reading from it.
bool NetworkManager::SendStream(const SystemAddress& to)
{
    return m_Peer->Send(&m_BitStream, RakNet::kPriorityHigh, RakNet::kReliableOrdered, 0, to, false);
}

// `bytes` counts from the start of the packet, timestamp included, so callers add the message
// start to what they need. `id` is used only for the log line.
bool NetworkManager::HasBytes(unsigned bytes, uint8_t id) const
{
    if (m_Packet != nullptr && m_Packet->length >= bytes)
        return true;
    NetworkError(nullptr, "Message %d from %s is too short and was dropped.", int(id),
                 m_Packet ? m_Packet->systemAddress.ToString().c_str() : "");
    return false;
}

// Callers pass the identifier of the message that ended the attempt, so the views can tell the
// causes apart.
void NetworkManager::SendFailure(int reason)
{
    SendToAllNetworkViews(kConnectionAttemptFailed, reason);
}

// One received message as its handler sees it: the identifier it was
// dispatched under, its sender (kept, as handlers may release the packet's
// connection) and where the message proper starts.
struct NetworkManager::ReceivedMessage
{
    uint8_t id;
    SystemAddress sender;
    unsigned start;
    // The sender's text, made the first time a handler needs it (most need none).
    mutable std::string senderText;
    // An empty string marks a text not made yet. The pointer leads into this struct and is good
    // only as long as the message is.
    const char* SenderText() const
    {
        if (senderText.empty())
            senderText = sender.ToString();
        return senderText.c_str();
    }
};

// `id` is taken from the caller and not read from the packet here. Handlers get at the packet's
// bytes through m_Packet, so it has to stay set until they return.
void NetworkManager::ProcessPacket(uint8_t id)
{
    if (m_Packet == nullptr)
        return;
    // The handler of each message identifier; one handler serves the
    // identifiers that are handled alike.
    using Handler = void (NetworkManager::*)(const ReceivedMessage&);
    struct MessageHandler
    {
        uint8_t id;
        Handler handle;
    };
    // An identifier without a row is logged as unhandled. Handlers that serve several, such as
    // MsgConnectionRefused, tell them apart by message.id, so another row for one of them may need
    // another case there.
    static const MessageHandler kHandlers[] = {
        {RakNet::kIdUnconnectedPing, &NetworkManager::MsgIgnored},
        {RakNet::kIdRemoteProcedureCall, &NetworkManager::MsgRemoteProcedureCall},
        {RakNet::kIdConnectionRequestAccepted, &NetworkManager::MsgConnectionAccepted},
        {RakNet::kIdConnectionAttemptFailed, &NetworkManager::MsgConnectionAttemptFailed},
        {RakNet::kIdAlreadyConnected, &NetworkManager::MsgAlreadyConnected},
        {RakNet::kIdNewIncomingConnection, &NetworkManager::MsgNewIncomingConnection},
        {RakNet::kIdNoFreeIncomingConnections, &NetworkManager::MsgConnectionRefused},
        {RakNet::kIdDisconnectionNotification, &NetworkManager::MsgDisconnection},
        {RakNet::kIdConnectionLost, &NetworkManager::MsgDisconnection},
        {RakNet::kIdPublicKeyMismatch, &NetworkManager::MsgConnectionRefused},
        {RakNet::kIdConnectionBanned, &NetworkManager::MsgConnectionRefused},
        {RakNet::kIdInvalidPassword, &NetworkManager::MsgInvalidPassword},
        {RakNet::kIdModifiedPacket, &NetworkManager::MsgModifiedPacket},
        {RakNet::kIdPong, &NetworkManager::MsgPong},
        {RakNet::kIdNatTargetNotConnected, &NetworkManager::MsgNatTargetFailed},
        {RakNet::kIdNatTargetUnresponsive, &NetworkManager::MsgNatTargetFailed},
        {RakNet::kIdNatPunchthroughFailed, &NetworkManager::MsgNatPunchthroughFailed},
        {RakNet::kIdNatPunchthroughSucceeded, &NetworkManager::MsgNatPunchthroughSucceeded},
        {kNetMsgStateUpdate, &NetworkManager::MsgStateUpdateReceived},
        {kNetMsgInitialState, &NetworkManager::MsgStateUpdateReceived},
        {kNetMsgClientInit, &NetworkManager::MsgClientInitReceived},
        {kNetMsgRemoveRPCs, &NetworkManager::MsgRemoveRPCsReceived},
        {kNetMsgRequestInit, &NetworkManager::MsgRequestInit},
        {kNetMsgRelayed, &NetworkManager::MsgRelayed},
        {kNetMsgProxyInit, &NetworkManager::MsgProxyInitReply},
    };
    const ReceivedMessage message{id, m_Packet->systemAddress, MessageStart(*m_Packet), std::string()};
    const MessageHandler* const end = std::end(kHandlers);
    const MessageHandler* const found = std::find_if(std::begin(kHandlers), end, [id](const MessageHandler& h) { return h.id == id; });
    if (found == end)
    {
        NetworkError(nullptr, "Unhandled message %d from %s", int(id), message.SenderText());
        return;
    }
    (this->*found->handle)(message);
}

void NetworkManager::MsgIgnored(const ReceivedMessage&) {}

void NetworkManager::MsgRemoteProcedureCall(const ReceivedMessage& message)
{
    // HandleRPCPacket gives an error text or null. The text is passed as an argument and not as
    // the format, so a percent sign in it does no harm.
    if (const char* error = m_Peer->HandleRPCPacket(reinterpret_cast<const char*>(m_Packet->data), int(m_Packet->length), message.sender))
        NetworkError(nullptr, "%s", error);
}

// The connection may lead to a facilitator, a proxy or the server, and the sender's address tells
// which. What no branch takes goes on to SendClientInitRequest, and that includes a client's
// connection to its proxy.
void NetworkManager::MsgConnectionAccepted(const ReceivedMessage& message)
{
    const SystemAddress& sender = message.sender;
    const bool fromFacilitator = sender == m_FacilitatorID;
    const bool fromProxy = sender == m_ProxyAddress;
    // For a client the facilitator is only a step on the way: OpenNAT starts the punchthrough to
    // m_ServerGUID, and MsgNatPunchthroughSucceeded then connects to the server itself.
    if (m_UseNat && fromFacilitator && !IsServer())
    {
        NetworkInfo(nullptr, "Connected to facilitator at %s\n", message.SenderText());
        std::string facilitator = m_FacilitatorID.ToString().substr(0, 31);
        NetworkInfo(nullptr, "Doing NAT punch through to %s using %s\n", m_ServerGUID.ToString().c_str(), facilitator.c_str());
        m_NatPunchthrough.OpenNAT(m_ServerGUID, m_FacilitatorID);
        return;
    }
    if (fromFacilitator && IsServer())
    {
        NetworkInfo(nullptr, "Connected to facilitator at %s\n", message.SenderText());
        return;
    }
    if (fromProxy && IsServer())
    {
        if (!m_UseProxy)
        {
            ProtocolError("Connected to proxy server but proxy support not enabled.");
            return;
        }
        // The proxy's answer comes back through MsgProxyInitReply, which takes the relay port from
        // it.
        m_BitStream.Reset();
        m_BitStream.Write(uint8_t(kNetMsgProxyInit));
        m_BitStream.Write(int32_t(1));
        if (SendStream(m_ProxyAddress))
            NetworkInfo(nullptr, "Sending init req. to proxy server at %s", m_ProxyAddress.ToString().c_str());
        else
            ProtocolError("Failed to send server init to proxy server.");
        return;
    }
    SendClientInitRequest(message);
}

// Starts the client's half of the handshake, which MsgClientInit finishes. Through a proxy,
// m_ServerAddress must already be set, as it is written into the message to name the server
// wanted. Without one, the sender is the server.
void NetworkManager::SendClientInitRequest(const ReceivedMessage& message)
{
    m_BitStream.Reset();
    bool sent;
    if (m_UseProxy)
    {
        m_BitStream.Write(uint8_t(kNetMsgProxyConnect));
        m_BitStream.Write(int32_t(1));
        m_BitStream.Write(m_ServerAddress);
        // The password goes out as a flag and then, only if there is one, a 64-bit length and the
        // bytes. An empty password writes the flag alone.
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
        // MsgClientInit compares the sender of the initialization with this address, so it has to
        // be stored before the answer can arrive.
        m_ServerAddress = message.sender;
        sent = SendStream(message.sender);
    }
    if (!sent)
        ProtocolError("Failed to send client init to server.");
    NetworkInfo(nullptr, "Connected to %s\n", message.SenderText());
}

void NetworkManager::MsgConnectionAttemptFailed(const ReceivedMessage& message)
{
    if (message.sender == m_FacilitatorID && IsServer() && m_UseNat)
    {
        // A server keeps trying to reach its facilitator; scripts are not told.
        NetworkInfo(nullptr, "Failed to connect to NAT facilitator at %s, trying again.\n", message.SenderText());
        ConnectToServer(m_FacilitatorID.ToString(false).c_str(), m_FacilitatorID.port, std::string());
        return;
    }
    ProtocolError(Format("The connection request to %s failed. Are you sure the server can be connected to?", message.SenderText()));
    SendFailure(message.id);
}

void NetworkManager::MsgAlreadyConnected(const ReceivedMessage& message)
{
    NetworkError(nullptr,
                 "Failed to connect to %s because this system is already connected. This can occur when the network connection is "
                 "disconnected too quickly for the remote system to receive the disconnect notification, for example when using "
                 "Network.Disconnect(0).",
                 message.SenderText());
    SendFailure(message.id);
}

void NetworkManager::MsgNewIncomingConnection(const ReceivedMessage& message)
{
    // The tester is looked for before the role is, so on a server its connection is not reported
    // as a new one.
    if (message.sender == m_ConnTesterAddress && m_ConnTester)
    {
        // The connection tester reached this server's port.
        m_ConnTester->ReportTestSucceeded();
        m_ConnTesterStatus = m_ConnTester->GetStatus();
    }
    else if (IsServer())
        NetworkInfo(nullptr, "New connection established (%s)", message.SenderText());
    else
    {
        // A peer that is not a server has no use for incoming connections, so the connection is
        // closed and not just logged.
        m_Peer->CloseConnection(message.sender, true, 0, RakNet::kPriorityLow);
        NetworkError(nullptr, "New incoming connection but not a server.");
    }
}

void NetworkManager::MsgConnectionRefused(const ReceivedMessage& message)
{
    switch (message.id)
    {
    case RakNet::kIdNoFreeIncomingConnections:
        ProtocolError("The system we attempted to connect to is not accepting new connections.");
        break;
    case RakNet::kIdPublicKeyMismatch:
        ProtocolError("We preset an RSA public key which does not match what the system we connected to is using.");
        break;
    // The handler table sends just three identifiers here, so the default can only be a ban.
    default: // RakNet::kIdConnectionBanned
        ProtocolError("We are banned from the system we attempted to connect to.");
        break;
    }
    SendFailure(message.id);
}

// The order of the tests matters. Facilitators, the old master server, the tester and the proxy
// are sorted out first, because a server treats any sender left after them as a departing player
// and would otherwise run MsgClientDidDisconnect for them.
void NetworkManager::MsgDisconnection(const ReceivedMessage& message)
{
    const SystemAddress& sender = message.sender;
    if (((sender == m_OldMasterServerID || sender == m_OldFacilitatorID) && IsServer()) || sender == m_ConnTesterAddress)
        return;
    if (sender == m_FacilitatorID && IsServer())
    {
        if (ConnectToServer(m_FacilitatorID.ToString(false).c_str(), m_FacilitatorID.port, std::string()) ==
            RakNet::kConnectionAttemptStarted)
            ProtocolPlain("Connection lost to NAT facilitator, reconnecting.\n");
        else
            ProtocolError(Format("Failed to reconnect to NAT facilitator at %s\n", message.SenderText()));
        return;
    }
    if (sender == m_ProxyAddress)
    {
        NetworkLog(nullptr, "Lost connection to proxy server at %s", message.SenderText());
        // A server carries on and only logs the loss. Any other peer tells its views, as the proxy
        // was its way to the server.
        if (!IsServer())
            SendToAllNetworkViews(kDisconnectedFromServer, message.id);
        return;
    }
    if (IsServer())
    {
        NetworkInfo(nullptr, "A client has disconnected from this server. Player ID %d, IP %s", GetIndexFromSystemAddress(sender),
                    message.SenderText());
        MsgClientDidDisconnect(sender);
        return;
    }
    // The end of a connection this client closed itself (one that was
    // not its server's) leaves its server's state alone.
    if (!(sender == m_ServerAddress) && !(sender == m_FacilitatorID))
    {
        NetworkLog(nullptr, "Disconnection of %s ignored: it is not the server being connected to.", message.SenderText());
        return;
    }
    // Reached for the facilitator as well as for the server: on a client the loss of either is
    // handled as the end of the connection.
    ProtocolPlain("The server has disconnected from the client. Most likely the server has shut down.");
    ClientConnectionDisconnected(message.id);
}

void NetworkManager::MsgInvalidPassword(const ReceivedMessage& message)
{
    if (message.sender == m_ProxyAddress)
        ProtocolError("The proxy server is using a password and has refused our connection because we did not set it correctly.");
    else
        ProtocolError("The remote system is using a password and has refused our connection because we did not set the correct password.");
    SendFailure(message.id);
}

void NetworkManager::MsgModifiedPacket(const ReceivedMessage&)
{
    ProtocolError("A packet has been tampered with in transit.");
}

void NetworkManager::MsgPong(const ReceivedMessage& message)
{
    // Only an answer to a ping still outstanding is logged and taken up:
    // pongs from anyone else are dropped without a line.
    const SystemAddress& sender = message.sender;
    if (m_PingConnecting && std::find(m_PingedHosts.begin(), m_PingedHosts.end(), sender) != m_PingedHosts.end())
    {
        ProtocolPlain(Format("Received pong from %s", message.SenderText()));
        // Both are cleared before Connect, so the first host to answer is the one used and later
        // pongs find no ping outstanding. `sender` refers to the message's own copy and not into
        // m_PingedHosts, so it outlives the clear.
        m_PingConnecting = false;
        m_PingedHosts.clear();
        Connect(sender.ToString(false), sender.port, m_ServerPassword);
    }
}

void NetworkManager::MsgNatTargetFailed(const ReceivedMessage& message)
{
    const unsigned start = message.start;
    // The identifier takes 1 byte and the GUID 8, so 9 bytes are needed from the message start, or
    // 18 in all behind a timestamp.
    if (!HasBytes(start + 9, message.id))
        return;
    BitStream in(m_Packet->data + start + 1, 8);
    RakNet::RakNetGUID target;
    in.Read(target);
    if (message.id == RakNet::kIdNatTargetNotConnected)
        ProtocolError(Format("NAT target %s not connected to NAT facilitator %s\n", target.ToString().c_str(), message.SenderText()));
    else
        ProtocolError(Format("Connection to target %s lost\n", target.ToString().c_str()));
    SendFailure(message.id);
}

void NetworkManager::MsgNatPunchthroughFailed(const ReceivedMessage& message)
{
    // The flag is the top bit of the byte after the identifier. A message too short to hold it
    // counts as not initiated, so it is logged but the views are not told of a failure.
    bool initiated = m_Packet->length > message.start + 1 && (m_Packet->data[message.start + 1] & 0x80) != 0;
    if (initiated)
    {
        ProtocolError(Format("Initiating NAT punchthrough attempt to target %s failed\n", m_Packet->guid.ToString().c_str()));
        SendFailure(message.id);
    }
    else
        ProtocolError(Format("Receiving NAT punchthrough attempt from target %s failed\n", m_Packet->guid.ToString().c_str()));
}

void NetworkManager::MsgNatPunchthroughSucceeded(const ReceivedMessage& message)
{
    if (!HasBytes(message.start + 2, message.id))
        return;
    const SystemAddress& sender = message.sender;
    if (m_Packet->data[message.start + 1] != 0)
    {
        // This peer initiated: the path to the server is open.
        NetworkInfo(nullptr, "Successfully performed NAT punchthrough to %s\n", message.SenderText());
        // The address the punchthrough opened becomes the server's. Once the connection to it is
        // accepted, MsgConnectionAccepted takes over.
        m_ServerAddress = sender;
        if (ConnectToServer(sender.ToString(false).c_str(), sender.port, m_ServerPassword) != RakNet::kConnectionAttemptStarted)
            ProtocolError("Failed to connect. This is caused by an incorrect parameters, internal error or too many existing "
                          "connections.");
    }
    else
        NetworkInfo(nullptr, "Successfully accepted NAT punchthrough connection from %s\n", message.SenderText());
}

void NetworkManager::MsgStateUpdateReceived(const ReceivedMessage& message)
{
    // The whole packet goes in, timestamp included, because MsgStateUpdate reads the marker
    // itself.
    m_BitStream.Reset();
    m_BitStream.Write(reinterpret_cast<const char*>(m_Packet->data), m_Packet->length);
    MsgStateUpdate(message.sender);
}

void NetworkManager::MsgClientInitReceived(const ReceivedMessage&)
{
    MsgClientInit();
}

void NetworkManager::MsgRemoveRPCsReceived(const ReceivedMessage&)
{
    MsgRemoveRPCs();
}

void NetworkManager::MsgRequestInit(const ReceivedMessage&)
{
    // The unassigned address tells MsgNewConnection that the client is a direct one, so it takes
    // the address and the version from m_Packet.
    MsgNewConnection(RakNet::UNASSIGNED_SYSTEM_ADDRESS);
}

// Unwraps a message forwarded by the proxy. Byte 0 is the identifier, bytes 1 to 6 are the address
// of the peer concerned, and from byte 7 on comes an ordinary message, with or without a
// timestamp. It is dispatched by the switch here and not through ProcessPacket, so an inner
// identifier without a case is logged and dropped.
void NetworkManager::MsgRelayed(const ReceivedMessage& message)
{
    const uint8_t id = message.id;
    // Relayed traffic is taken only from the proxy this peer connected
    // to, so the proxy's address never changes here.
    if (!m_UseProxy || message.sender != m_ProxyAddress)
    {
        NetworkError(nullptr, "Relayed message from %s dropped: it is not from the proxy server in use.", message.SenderText());
        return;
    }
    // Byte 7 may be read only once 8 bytes are known to be there. If it marks a timestamp, the
    // inner identifier lies at 7 + 1 + 8 = 16, so 17 bytes are needed.
    if (!HasBytes(8, id) || (m_Packet->data[7] == RakNet::kIdTimestamp && !HasBytes(17, id)))
        return;
    m_BitStream.Reset();
    m_BitStream.Write(reinterpret_cast<const char*>(m_Packet->data), m_Packet->length);
    // With the identifier and the address taken out, the stream stands at byte 7, which is where
    // MsgStateUpdate expects a message to begin.
    m_BitStream.IgnoreBits(8);
    SystemAddress relayed;
    m_BitStream.Read(relayed);
    const unsigned innerAt = m_Packet->data[7] == RakNet::kIdTimestamp ? 16u : 7u;
    const uint8_t inner = m_Packet->data[innerAt];
    const std::string relayedText = relayed.ToString();
    switch (inner)
    {
    case RakNet::kIdRemoteProcedureCall:
        // Handed over from byte 7, so a timestamp in front of the call goes along, and under the
        // relayed address, so the call counts as that player's and not as the proxy's.
        if (const char* error =
                m_Peer->HandleRPCPacket(reinterpret_cast<const char*>(m_Packet->data + 7), int(m_Packet->length - 7), relayed))
            NetworkError(nullptr, "Error receiving proxy RPC: %s", error);
        break;
    case RakNet::kIdDisconnectionNotification:
        NetworkInfo(nullptr, "A proxied client has disconnected from this server. Player ID %d, IP %s", GetIndexFromSystemAddress(relayed),
                    relayedText.c_str());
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
        // The offset is in bits: reading goes on at bit 64 when the inner identifier is at byte 7,
        // and at bit 136 when it is at byte 16.
        m_BitStream.SetReadOffset((innerAt + 1) * 8);
        int32_t proxyVersion = 0;
        if (!m_BitStream.Read(proxyVersion))
        {
            NetworkError(nullptr, "Message %d from %s is too short and was dropped.", int(id), message.SenderText());
            break;
        }
        NetworkLog(nullptr, "Proxy version %d", proxyVersion);
        // MsgNewConnection reads the client's own version next from this same stream, so the
        // proxy's version had to be taken out first.
        MsgNewConnection(relayed);
        break;
    }
    default:
        NetworkError(nullptr, "Unhandled relayed message %d from %s", int(inner), message.SenderText());
        break;
    }
}

void NetworkManager::MsgProxyInitReply(const ReceivedMessage& message)
{
    if (!m_UseProxy || message.sender != m_ProxyAddress)
    {
        NetworkError(nullptr, "Proxy message from %s dropped: it is not from the proxy server in use.", message.SenderText());
        return;
    }
    // The identifier takes 1 byte, the version 4 and the port 2, which makes 7, so the two
    // unchecked reads below have their data.
    if (!HasBytes(message.start + 7, message.id))
        return;
    BitStream in(m_Packet->data + message.start + 1, m_Packet->length - message.start - 1);
    int32_t proxyVersion = 0;
    uint16_t relayPort = 0;
    in.Read(proxyVersion);
    in.Read(relayPort);
    NetworkLog(nullptr, "Proxy version %d", proxyVersion);
    // Port 0 means that no relay is available. The views get kServerInitialized either way, with
    // -2 when there is a port and -1 when there is none, and m_RelayPort keeps its earlier value
    // in the second case.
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
}

// Registers a player and answers with the fields MsgClientInit reads. An assigned relayedSender
// means the request came through the proxy, and m_BitStream must then stand at the client's
// version. Otherwise the packet itself is read.
void NetworkManager::MsgNewConnection(const SystemAddress& relayedSender)
{
    const bool relayed = relayedSender.IsAssigned();
    // For a relayed client the packet's address is the proxy's, so the player's own has to come
    // from the argument.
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
    // Taken only after all the checks, so a dropped request uses up no index.
    const int newIndex = ++m_HighestPlayerID;
    NetworkLog(nullptr, "Network protocol version %d connected", version);
    // This cannot come sooner, as a relayed client's version is read from this same stream.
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
        // The answer to a relayed client is sent to the proxy, so a header with the client's
        // address goes in front of it.
        m_BitStream.Write(uint8_t(kNetMsgProxyToClient));
        m_BitStream.Write(relayedSender);
    }
    m_Players.push_back(entry);

    const int batchSize = m_ViewIDAllocator.GetBatchSize();
    // Rounds up and asks for at least one batch. With a batch size of 50, a minimum of 100 gives
    // 99 / 50 + 1 = 2, 101 gives 3 and 0 gives 1. The batch size must not be 0.
    const uint32_t wanted = uint32_t(std::max(m_MinimumAllocatableViewIDs - 1, 0) / batchSize + 1);
    std::vector<uint32_t> given;
    // MayGiveBatchTo can end this early, so the message carries the number of batches given and
    // not the number wanted.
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
    // The buffered calls follow the initialization on the same ordered channel, so the client has
    // its index and its server entry before the first of them arrives.
    SendRPCBuffer(m_Players.back());
    SendToAllNetworkViews(kPlayerConnected, newIndex);
}

// Turns a connected peer into a client. The fields are read and checked before the player ID, the
// allocator, the player table or the peer type is touched, so a dropped message leaves those as
// they were.
void NetworkManager::MsgClientInit()
{
    const SystemAddress sender = m_Packet->systemAddress;
    const unsigned start = MessageStart(*m_Packet);
    // The identifier takes 1 byte and the five fields after it 4 each, which makes 21, so their
    // reads below need no checks of their own.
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
    // The count was held against the unread bits, 32 for each batch, so what is allocated here is
    // bounded by the length of the packet.
    std::vector<uint32_t> batches(count);
    for (uint32_t& batch : batches)
    {
        m_BitStream.Read(batch);
        // Works out the highest ID of the batch: batch 3 of size 50 ends at 4 * 50 - 1 = 199. It
        // is done in 64 bits because a 32-bit product could wrap round and pass the test.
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
    // When the message came from the proxy this is the proxy's address, which m_ServerAddress also
    // takes below, so a lookup by m_ServerAddress finds this entry.
    server.playerAddress = sender;
    m_Players.push_back(server);

    // The role changes only once the IDs and the server's entry are in place, and the views are
    // told after that, so whatever they do on connecting finds a working client.
    m_PeerType = kClient;
    m_SendingEnabled = kAllGroups;
    if (m_UseProxy)
        m_ServerAddress = m_ProxyAddress;
    SendToAllNetworkViews(kConnectedToServer);
    NetworkInfo(nullptr, "Set player ID to %d\n", m_PlayerID);
}

// Reads from wherever m_BitStream stands, so the caller must have left it at the timestamp marker
// or the identifier. `sender` is the peer the update counts for, which differs from the packet's
// address when a client's update was relayed.
void NetworkManager::MsgStateUpdate(const SystemAddress& sender)
{
    uint8_t id = 0;
    if (!m_BitStream.Read(id))
        return;
    // Stays at -1 for a message without a timestamp. Otherwise milliseconds become seconds, so a
    // stamp of 2500 gives 2.5.
    double time = -1.0;
    if (id == RakNet::kIdTimestamp)
    {
        uint64_t stamp = 0;
        // The second read replaces the marker in `id` with the real identifier, which Unpack is
        // given at the end.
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
    // A sender without a player entry is turned away here together with a disabled group. The
    // group is the view's own, as the message does not carry one.
    if (entry == nullptr || (entry->receiveEnabled & NetworkGroupBit(int(view->GetGroup()))) == 0)
    {
        NetworkInfo(view, "Received state update for view '%s' and ignored it because the channel %d is disabled.\n",
                    viewID.ToString().c_str(), int(view->GetGroup()));
        return;
    }
    if (IsClient())
    {
        // On a client, a view whose owner address is set takes no state from the network.
        if (view->GetOwnerAddress().binaryAddress != 0)
        {
            NetworkError(view, "State update for an object this players owns has been received. Packet was ignored.");
            return;
        }
        // MsgRelayed passes m_ServerAddress as the sender on a client, so comparing `sender` would
        // prove nothing there; the packet's own address is compared instead.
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
        // On a server only the owner may update a view. A relayed owner passes too, since `sender`
        // is then its relayed address and not the proxy's.
        NetworkError(view, "State update for view ID %s from %s, which does not own it, was dropped.", viewID.ToString().c_str(),
                     sender.ToString().c_str());
        return;
    }
    // The stream now stands just behind the view ID, where the state itself begins.
    view->Unpack(m_BitStream, info, id);
}

void NetworkManager::MsgRemoveRPCs()
{
    const SystemAddress sender = m_Packet->systemAddress;
    const unsigned start = MessageStart(*m_Packet);
    // That is 11 bytes, with 2 of them for the view ID. The reads below are checked as well, so a
    // message that still ends early is dropped.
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
    // The role was checked above, so this filters the server's own buffer and does not send a
    // further request.
    RemoveRPCs(player, viewID, groups);
}
