/*
 * Publishes a running game server to a master server and fetches lists of hosts from it. Hosting
 * uses the network manager's peer with an update plugin attached, while queries use a peer owned
 * here with a plugin of its own. When the connection is missing, either request is stored behind a
 * pending flag and repeated by ProcessPacket once the connection is accepted. NetworkUpdate, run
 * by the player loop, sends host changes, shuts an idle query peer and drains its packets.
 * Outcomes go out through SendToAllNetworkViews.
 */
#include "Runtime/Network/MasterServerInterface.h"

#include <cstring>

#include "External/RakNet/BitStream.h"
#include "External/RakNet/PeerInterface.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Utilities/LogAssert.h"

using RakNet::DataStructures::Table;

namespace
{
// Names, types and the values in PopulateUpdate share one order and must change together.
// ReadHostList expects the same cells four columns further on: the port is cell 6 here and cell 10
// there.
const char* const kHostColumnNames[kHostCellCount] = {
    "NAT", "Game name", "Connected players", "Player limit", "Password protected", "IP address", "Port", "Comment"};
const Table::ColumnType kHostColumnTypes[kHostCellCount] = {Table::NUMERIC, Table::STRING, Table::NUMERIC, Table::NUMERIC,
                                                            Table::NUMERIC, Table::BINARY, Table::NUMERIC, Table::STRING};
// Connect calls: 12 attempts 500 ms apart.
const unsigned kMasterConnectAttempts = 12;
// In milliseconds, so an unanswered connect gives up after about 12 * 500 ms = 6 s.
const unsigned kMasterConnectInterval = 500;
// The query peer is shut when no query was asked for this long.
const double kQueryPeerIdleSeconds = 20.0;
// Shortest time in seconds between two registrations; RegisterHost ignores calls that come sooner.
const double kRegisterInterval = 2.0;

std::string& MasterDefaultHost()
{
    // Created on first use, so the host can be set before this file's other statics exist.
    static std::string host;
    return host;
}

void MasterError(const std::string& text)
{
    DebugStringToFile(text.c_str(), 0, "", 0, kError);
}

void MasterPlain(const std::string& text)
{
    DebugStringToFile(text.c_str(), 0, "", 0, kLog);
}

// Information and log lines follow the network manager's debug level.
void MasterInfo(const std::string& text)
{
    if (NetworkManager* m = GetNetworkManagerPtr())
        m->NetworkInfo(nullptr, "%s", text.c_str());
}

void MasterLogLine(const std::string& text)
{
    if (NetworkManager* m = GetNetworkManagerPtr())
        m->NetworkLog(nullptr, "%s", text.c_str());
}

bool IsTextCell(const Table::Cell& cell, Table::ColumnType type)
{
    // The type belongs to the column and the emptiness to the cell, so both are needed before the
    // text is used.
    return type == Table::STRING && !cell.isEmpty;
}
} // namespace

MasterServerInterface::MasterServerInterface(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_UpdateDatabaseClient(std::make_unique<RakNet::LightweightDatabaseClient>())
{
    // Only created here; ClientConnect starts it when the first query needs it.
    m_Peer = RakNet::CreatePeer();
    m_MasterServerID.binaryAddress = 0;
    m_MasterServerID.port = kDefaultMasterServerPort;
    // Starts the idle time from now rather than from zero.
    m_LastHostListRequest = NetworkManager::Clock();
    for (int i = 0; i < kHostCellCount; ++i)
    {
        m_HostDatabaseCells[i].SetColumnName(kHostColumnNames[i]);
        m_HostDatabaseCells[i].columnType = kHostColumnTypes[i];
    }
}

MasterServerInterface::~MasterServerInterface()
{
    // The update plugin ends with this object while the network manager's peer can live on, so
    // that peer must let go of it first. After MainThreadCleanup both pointers are null and
    // nothing is left to do here.
    if (m_UpdatePeer)
        m_UpdatePeer->DetachPlugin(m_UpdateDatabaseClient.get());
    if (m_Peer)
    {
        m_Peer->DetachPlugin(&m_DatabaseClient);
        RakNet::DestroyPeer(m_Peer);
    }
}

void MasterServerInterface::SetDefaultHost(const std::string& host)
{
    MasterDefaultHost() = host;
}

void MasterServerInterface::MainThreadCleanup()
{
    if (m_UpdatePeer)
        m_UpdatePeer->DetachPlugin(m_UpdateDatabaseClient.get());
    // Cleared so that the destructor does not detach or destroy a second time; the null m_Peer
    // also makes NetworkUpdate return at once.
    m_UpdatePeer = nullptr;
    if (m_Peer)
    {
        m_Peer->DetachPlugin(&m_DatabaseClient);
        RakNet::DestroyPeer(m_Peer);
    }
    m_Peer = nullptr;
    GlobalGameManager::MainThreadCleanup();
}

void MasterServerInterface::NetworkOnApplicationQuit()
{
    // Only shut, not destroyed, so a later query can start the same peer again.
    if (m_Peer)
        m_Peer->Shutdown(100);
    m_HostList.clear();
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    // Back to the constructor's state, with no address and the default port, so an address set
    // earlier does not outlast the session.
    m_MasterServerID.binaryAddress = 0;
    m_MasterServerID.port = kDefaultMasterServerPort;
    m_PendingRegister = false;
    m_PendingQuery = false;
    m_Registered = false;
    // -1 means that no row identifier has been received from the master server.
    m_HostDatabaseID = -1;
    m_UpdateRate = 10;
    m_IsDedicatedServer = false;
}

void MasterServerInterface::SetIPAddress(const std::string& address)
{
    // Replaces the address alone; the port stays.
    m_MasterServerID.SetBinaryAddress(address.c_str());
}

void MasterServerInterface::ResolveMasterServerAddress()
{
    ResolveAddress(m_MasterServerID, MasterDefaultHost().c_str(), nullptr,
                   "Cannot resolve master server address, you must be connected to the internet before using it or set the address to "
                   "something accessible to you.");
}

void MasterServerInterface::ResetHostState()
{
    m_PendingRegister = false;
    m_Registered = false;
}

// ---- Hosting ----

void MasterServerInterface::RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment)
{
    // Returns without an event while a connection for an earlier call is under way, or within 2 s
    // of the last update sent. ProcessPacket lifts both conditions before it repeats a
    // registration.
    if (m_PendingRegister || NetworkManager::Clock() - m_LastHostUpdateTime < kRegisterInterval)
        return;
    NetworkManager* network = GetNetworkManagerPtr();
    if (gameType.empty())
    {
        MasterError("Empty game type given during host registration, aborting");
        // Listeners tell the outcomes apart by number: 0 to 2 are refused registrations, 3 is a
        // received row identifier and 4 is the end of a host list reply.
        SendToAllNetworkViews(kMasterServerEvent, 0);
        return;
    }
    if (gameName.empty())
    {
        MasterError("Empty game name given during host registration, aborting");
        SendToAllNetworkViews(kMasterServerEvent, 1);
        return;
    }
    // Port 0 is taken to mean that no server is running.
    if (network == nullptr || network->GetPort() == 0)
    {
        MasterError("It's not possible to register a host until it is running.");
        SendToAllNetworkViews(kMasterServerEvent, 2);
        return;
    }
    // Stored before the connection check, because ProcessPacket repeats the call from these
    // members after connecting.
    m_GameType = gameType;
    m_GameName = gameName;
    m_Comment = comment;
    // The plugin works on one peer at a time, so it moves over when the manager's peer is no
    // longer the one it was attached to.
    if (m_UpdatePeer != network->GetPeer())
    {
        if (m_UpdatePeer)
            m_UpdatePeer->DetachPlugin(m_UpdateDatabaseClient.get());
        m_UpdatePeer = network->GetPeer();
        m_UpdatePeer->AttachPlugin(m_UpdateDatabaseClient.get());
    }
    // CheckServerConnection has then begun connecting; if the attempt started, m_PendingRegister
    // is set and the registration resumes on acceptance.
    if (!CheckServerConnection())
        return;
    // The result is ignored because a registration is sent even when no cell changed, unlike a
    // periodic update.
    PopulateUpdate();
    m_LastHostUpdateTime = NetworkManager::Clock();
    // Sent without a row identifier, so the master server is asked to add a row rather than change
    // a known one.
    m_UpdateDatabaseClient->UpdateRow(m_GameType.c_str(), m_Version, nullptr, RakNet::RUM_UPDATE_OR_ADD_ROW, false, 0, m_HostDatabaseCells,
                                      kHostCellCount, m_MasterServerID, false);
    // Asked first to avoid formatting a line that would not be logged.
    if (network->LogsLines())
    {
        const std::string text =
            Format("Sent host registration to master server, registering a %sNAT assisted game as\n \"%s\", %d, %d, %s, \"%s\"",
                   m_HostDatabaseCells[0].cellValue.i != 0 ? "" : "non-", m_GameName.c_str(), int(m_HostDatabaseCells[2].cellValue.i),
                   int(m_HostDatabaseCells[3].cellValue.i),
                   m_HostDatabaseCells[4].cellValue.i != 0 ? "password protected" : "not password protected", m_Comment.c_str());
        MasterLogLine(text);
    }
    // From here on NetworkUpdate sends later changes.
    m_Registered = true;
}

// Does more than check: when there is no connection it starts one, and false then means that the
// caller should leave the sending for later.
bool MasterServerInterface::CheckServerConnection()
{
    NetworkManager* network = GetNetworkManagerPtr();
    ResolveMasterServerAddress();
    if (network && network->GetPeer()->IsActive() && network->GetPeer()->GetConnectionState(m_MasterServerID) == RakNet::kIsConnected)
        return true;
    ServerConnect();
    return false;
}

void MasterServerInterface::ServerConnect()
{
    NetworkManager* network = GetNetworkManagerPtr();
    if (network == nullptr)
        return;
    ResolveMasterServerAddress();
    if (network->GetPeer()->Connect(m_MasterServerID.ToString(false).c_str(), m_MasterServerID.port, nullptr, 0, 0, kMasterConnectAttempts,
                                    kMasterConnectInterval) != RakNet::kConnectionAttemptStarted)
    {
        MasterError("Internal error while attempting to connect to master server\n");
        // Negative values mark failures found on this side (-5 here, -2 and -3 for queries), while
        // failures reported by a packet pass its message number, which is not negative.
        SendToAllNetworkViews(kMasterServerConnectionAttemptFailed, -5);
        return;
    }
    MasterInfo(
        Format("Attempting to connect to master server at %s:%d", m_MasterServerID.ToString(false).c_str(), int(m_MasterServerID.port)));
    // Set only after the attempt has started, since a flag left by a failed start would make
    // RegisterHost return early. It also holds back periodic updates while connecting.
    m_PendingRegister = true;
}

void MasterServerInterface::SendHostUpdate()
{
    // The order matters: PopulateUpdate stores the new cells and reports a change only once. Run
    // without a connection, it would use up the change and the next call would find nothing to
    // send.
    if (!CheckServerConnection() || !PopulateUpdate())
        return;
    m_LastHostUpdateTime = NetworkManager::Clock();
    // With an identifier the update names its row; without one the server may add a row, just as
    // for a first registration.
    const bool hasID = m_HostDatabaseID != -1;
    m_UpdateDatabaseClient->UpdateRow(m_GameType.c_str(), m_Version, nullptr, RakNet::RUM_UPDATE_OR_ADD_ROW, hasID,
                                      uint32_t(m_HostDatabaseID), m_HostDatabaseCells, kHostCellCount, m_MasterServerID, false);
    if (hasID)
        MasterInfo(Format("Sent host update to master server with identifier %d", m_HostDatabaseID));
    else
        MasterInfo("Sent new host update to master server");
    // Set here too, because a lost connection or a redirect clears the flag before calling this.
    m_Registered = true;
}

// Collects the current host data, compares it with the cells last stored and copies it over when
// something differs. False means that there is no network manager or nothing new.
bool MasterServerInterface::PopulateUpdate()
{
    NetworkManager* network = GetNetworkManagerPtr();
    if (network == nullptr)
        return false;
    // The hosting player counts too unless the server is dedicated: with 3 connections of at most
    // 8, a player's host reports 4 of 9 and a dedicated one 3 of 8.
    const int own = m_IsDedicatedServer ? 0 : 1;
    char ips[kMaxIPs][kIPTextSize];
    const int count = GetIPs(ips);
    std::string addresses;
    if (count == 0)
        MasterError("Could not retrieve internal IP address. Host registration failed.");
    // Each address takes a full slot of kIPTextSize bytes, padding included, so that ReadHostList
    // can split the text at fixed steps.
    for (int i = 0; i < count; ++i)
        addresses.append(ips[i], kIPTextSize);
    Table::Cell values[kHostCellCount];
    values[0].Set(network->GetUseNat() ? 1.0 : 0.0);
    values[1].Set(m_GameName);
    values[2].Set(double(network->GetConnectionCount() + own));
    values[3].Set(double(network->GetMaxConnections() + own));
    values[4].Set(network->IsPasswordProtected() ? 1.0 : 0.0);
    values[5].Set(addresses);
    values[6].Set(double(network->GetPort()));
    values[7].Set(m_Comment);
    // An empty address cell means that nothing has been stored yet, which counts as a change
    // without comparing the rest. Otherwise the loop stops at the first difference.
    bool changed = m_HostDatabaseCells[5].cellValue.isEmpty || m_HostDatabaseCells[5].cellValue.c.empty();
    for (int i = 0; i < kHostCellCount && !changed; ++i)
        changed = !(m_HostDatabaseCells[i].cellValue == values[i]);
    if (!changed)
        return false;
    for (int i = 0; i < kHostCellCount; ++i)
        m_HostDatabaseCells[i].cellValue = values[i];
    return true;
}

void MasterServerInterface::UnregisterHost()
{
    NetworkManager* network = GetNetworkManagerPtr();
    // The row can be removed only over a live connection, but the local data below is cleared
    // either way.
    if (network && network->GetPeer() && network->GetPeer()->GetConnectionState(m_MasterServerID) == RakNet::kIsConnected)
    {
        // Without an attached peer the plugin could not send the removal.
        if (m_UpdatePeer == nullptr)
        {
            m_UpdatePeer = network->GetPeer();
            m_UpdatePeer->AttachPlugin(m_UpdateDatabaseClient.get());
        }
        // Must come before the resets below, because it needs the game type and the row
        // identifier.
        m_UpdateDatabaseClient->RemoveRow(m_GameType.c_str(), nullptr, uint32_t(m_HostDatabaseID), m_MasterServerID, false);
        if (network->IsServer() && m_UpdatePeer)
        {
            m_UpdatePeer->DetachPlugin(m_UpdateDatabaseClient.get());
            // A null peer differs from the manager's, so the next RegisterHost attaches the plugin
            // again.
            m_UpdatePeer = nullptr;
        }
    }
    m_HostDatabaseID = -1;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    // Stops the periodic updates.
    m_Registered = false;
}

// ---- Host lists ----

void MasterServerInterface::QueryHostList(const std::string& gameType)
{
    // Renewed even when the call returns early, so repeated asking keeps NetworkUpdate from
    // shutting the query peer as idle.
    m_LastHostListRequest = NetworkManager::Clock();
    if (m_PendingQuery)
        return;
    if (gameType.empty())
    {
        MasterError("Empty game type given in QueryHostList(), aborting query.");
        return;
    }
    // Kept for two later uses: the acceptance handler repeats the query with it, and ReadHostList
    // gives it to each host in the reply.
    m_GameType = gameType;
    ResolveMasterServerAddress();
    if (m_Peer->IsActive() && m_Peer->GetConnectionState(m_MasterServerID) == RakNet::kIsConnected)
    {
        // The list is not ready on return; it arrives later as a kIdDatabaseQueryReply packet.
        m_DatabaseClient.QueryTable(m_GameType.c_str(), m_Version, nullptr, m_MasterServerID, false);
        return;
    }
    ClientConnect();
    // ProcessPacket clears this when the connection is accepted and then sends the query. Until
    // then further calls only renew the request time.
    m_PendingQuery = true;
}

void MasterServerInterface::ClientConnect()
{
    ResolveMasterServerAddress();
    if (!m_Peer->IsActive())
    {
        RakNet::SocketDescriptor socket(0, "");
        // One connection is enough, since this peer talks to the master server alone. Port 0
        // leaves the choice of local port to the system.
        if (m_Peer->Startup(1, 30, &socket, 1) != RakNet::kStarted)
        {
            SendToAllNetworkViews(kMasterServerConnectionAttemptFailed, -2);
            return;
        }
    }
    m_Peer->AttachPlugin(&m_DatabaseClient);
    if (m_Peer->Connect(m_MasterServerID.ToString(false).c_str(), m_MasterServerID.port, nullptr, 0, 0, kMasterConnectAttempts,
                        kMasterConnectInterval) != RakNet::kConnectionAttemptStarted)
    {
        // Tells a full peer from other causes for the log only; listeners get -3 in both cases.
        if (m_Peer->NumberOfConnections() >= m_Peer->GetMaximumNumberOfPeers())
            MasterError("Internal error while connecting to master server. Too many connected peers.");
        else
            MasterError("Internal error while attempting to connect to master server.");
        SendToAllNetworkViews(kMasterServerConnectionAttemptFailed, -3);
    }
}

void MasterServerInterface::Disconnect()
{
    if (m_Peer == nullptr)
        return;
    // Waits up to 200 ms for the connection to close. The peer object stays, so ClientConnect can
    // start it again.
    m_Peer->Shutdown(200);
    m_Peer->DetachPlugin(&m_DatabaseClient);
}

void MasterServerInterface::NetworkUpdate()
{
    if (m_Peer == nullptr)
        return;
    const double now = NetworkManager::Clock();
    // A rate of 0 or less turns periodic updates off. With a rate of 10 and the last update at 100
    // s, the first frame after 110 s tries to send. When nothing has changed the time stays at
    // 100, so each later frame checks again and a change goes out without another wait.
    if (m_UpdateRate > 0 && m_Registered && now - m_LastHostUpdateTime > m_UpdateRate && m_GameName.size() >= 2 && !m_PendingRegister)
        SendHostUpdate();
    // Placed after the host update, which uses the manager's peer and must not depend on the query
    // peer running.
    if (!m_Peer->IsActive())
        return;
    // The query peer is kept while a host is registered or registering, and otherwise shut 20 s
    // after the last request.
    if (!m_Registered && !m_PendingRegister && now - m_LastHostListRequest > kQueryPeerIdleSeconds)
        m_Peer->Shutdown(50);
    // Tested again after each packet, because a redirect handled in ProcessPacket shuts this peer.
    while (m_Peer->IsActive())
    {
        RakNet::Packet* packet = m_Peer->Receive();
        if (packet == nullptr)
            break;
        // Only the master server speaks to the query peer.
        if (packet->systemAddress == m_MasterServerID)
            ProcessPacket(packet);
        m_Peer->DeallocatePacket(packet);
    }
}

void MasterServerInterface::UnknownMessage(const RakNet::Packet& packet, int id)
{
    MasterError(Format("Unknown message from master server (%s) %d", packet.systemAddress.ToString().c_str(), id));
}

void MasterServerInterface::ReadHostList(RakNet::BitStream& in)
{
    // The old list goes even when the reply cannot be read. Event 4 is sent in that case too, and
    // listeners then find an empty list.
    m_HostList.clear();
    Table table;
    if (RakNet::TableSerializer::DeserializeTable(in, table))
    {
        const size_t columns = table.columns.size();
        for (const Table::Row& row : table.rows)
        {
            auto type = [&](size_t c) { return table.columns[c].columnType; };
            auto number = [&](size_t c) { return type(c) == Table::NUMERIC && !row.cells[c].isEmpty; };
            // Columns 0 to 3 are the service's own; the host's start at 4.
            const bool wellFormed = columns >= 13 && row.cells.size() >= 13 && IsTextCell(row.cells[5], type(5)) && number(4) &&
                                    number(6) && number(7) && number(8) && number(10) && type(9) == Table::BINARY &&
                                    !row.cells[9].isEmpty && !row.cells[9].c.empty() && row.cells[10].i != 0 &&
                                    (type(11) == Table::STRING) && IsTextCell(row.cells[12], type(12));
            // One bad row is dropped and the others stay. The size tests lead the condition, so a
            // shorter row is rejected before its cells are indexed. Port 0 is refused, and of the
            // host's cells only the comment may be empty.
            if (!wellFormed)
            {
                MasterError("Received malformed data in the host list from the master server\n");
                continue;
            }
            HostData host;
            host.usesNat = int(row.cells[4].i);
            // Taken from the query, since no cell read here carries it.
            host.gameType = m_GameType;
            host.gameName = row.cells[5].c;
            host.playerCount = int(row.cells[6].i);
            host.playerLimit = int(row.cells[7].i);
            host.hasPassword = row.cells[8].i != 0;
            host.port = int(row.cells[10].i);
            host.comment = row.cells[11].isEmpty ? std::string() : row.cells[11].c;
            host.guid = row.cells[12].c;
            const std::string& slots = row.cells[9].c;
            // A size that is not a whole number of slots would shift the addresses, so none are
            // read; the host is still listed, with an empty address list.
            if (slots.size() % kIPTextSize != 0)
                MasterError(Format("Malformed data inside IP information packet. Size was %f", double(slots.size())));
            else
                for (size_t at = 0; at < slots.size(); at += kIPTextSize)
                {
                    // A slot without a NUL is cut at its end.
                    const char* slot = slots.data() + at;
                    const std::string text(slot, strnlen(slot, kIPTextSize));
                    // The first empty slot ends the list, even if others follow.
                    if (text.empty())
                        break;
                    host.addresses.push_back(text);
                }
            m_HostList.push_back(host);
        }
    }
    SendToAllNetworkViews(kMasterServerEvent, 4);
}

void MasterServerInterface::ProcessPacket(RakNet::Packet* packet)
{
    // The message number is the first byte, so an empty packet has nothing to dispatch on.
    if (packet == nullptr || packet->data == nullptr || packet->length == 0)
        return;
    NetworkManager* network = GetNetworkManagerPtr();
    const uint8_t id = packet->data[0];
    const std::string sender = packet->systemAddress.ToString();
    switch (id)
    {
    case RakNet::kIdConnectionRequestAccepted:
        MasterInfo(Format("Connected to master server at %s", sender.c_str()));
        if (m_PendingRegister)
        {
            // The flag and the time are reset before the call, because RegisterHost would
            // otherwise return at its first test and the registration would be lost.
            m_PendingRegister = false;
            m_LastHostUpdateTime = 0;
            RegisterHost(m_GameType, m_GameName, m_Comment);
        }
        if (m_PendingQuery)
        {
            // Cleared first for the same reason: QueryHostList returns early while a query is
            // pending.
            m_PendingQuery = false;
            QueryHostList(m_GameType);
        }
        break;
    case RakNet::kIdConnectionAttemptFailed:
        MasterError(Format("Failed to connect to master server at %s", sender.c_str()));
        SendToAllNetworkViews(kMasterServerConnectionAttemptFailed, id);
        // Both requests are given up, so nothing is retried until the caller asks again.
        m_PendingRegister = false;
        m_PendingQuery = false;
        m_Registered = false;
        break;
    case RakNet::kIdAlreadyConnected:
        MasterError("Already connected to the master server, the server probably hasn't cleaned up because of an abrupt disconnection.");
        SendToAllNetworkViews(kMasterServerConnectionAttemptFailed, id);
        m_PendingQuery = false;
        break;
    case RakNet::kIdDisconnectionNotification:
        MasterInfo("Disconnected from master server");
        SendToAllNetworkViews(kDisconnectedFromMasterServer, id);
        m_PendingQuery = false;
        break;
    case RakNet::kIdConnectionLost:
        if (network && network->IsServer())
        {
            MasterInfo("Lost connection to master server, reconnecting and resending host info");
            m_PendingRegister = false;
            m_Registered = false;
            // With the connection gone, this starts a new one through CheckServerConnection and
            // sets the pending flag; the acceptance packet then leads to a full registration.
            SendHostUpdate();
        }
        else
        {
            MasterError("Connection with master server lost");
            SendToAllNetworkViews(kDisconnectedFromMasterServer, id);
            m_PendingQuery = false;
        }
        break;
    case RakNet::kIdConnectionBanned:
        MasterError("Temporarily banned from the master server");
        SendToAllNetworkViews(kMasterServerConnectionAttemptFailed, id);
        m_PendingQuery = false;
        break;
    case RakNet::kIdDatabaseQueryReply:
    {
        MasterInfo("Incoming host list query response from master server.");
        // Skips the message byte, leaving the stream at the start of the table.
        RakNet::BitStream in(packet->data + 1, packet->length - 1);
        ReadHostList(in);
        break;
    }
    case RakNet::kIdDatabaseUnknownTable:
        MasterError("Unkown game type");
        break;
    case RakNet::kIdDatabaseIncorrectPassword:
        MasterError("Incorrect master server password");
        break;
    case kMasterServerRowID:
    {
        // One message byte and a 32-bit identifier make 5 bytes.
        if (packet->length < 5)
        {
            UnknownMessage(*packet, id);
            break;
        }
        RakNet::BitStream in(packet->data + 1, packet->length - 1);
        uint32_t rowID = 0;
        in.Read(rowID);
        MasterInfo(Format("Received identifier %u from master server", rowID));
        SendToAllNetworkViews(kMasterServerEvent, 3);
        // Later updates and the removal use it to name this host's row.
        m_HostDatabaseID = int(rowID);
        break;
    }
    case kMasterServerRedirect:
    {
        RakNet::BitStream in(packet->data + 1, packet->length - 1);
        RakNet::SystemAddress master;
        RakNet::SystemAddress facilitator;
        // Both addresses are read before anything changes, so a message cut short leaves the
        // current servers in place.
        if (!in.Read(master) || !in.Read(facilitator))
        {
            UnknownMessage(*packet, id);
            break;
        }
        // Copied before it is overwritten, because the old connection still has to be closed by
        // its address.
        const RakNet::SystemAddress old = m_MasterServerID;
        if (network)
        {
            network->SwapFacilitatorID(facilitator);
            network->SetOldMasterServerAddress(old);
        }
        m_MasterServerID = master;
        m_PendingRegister = false;
        m_Registered = false;
        if (network && network->IsServer())
        {
            network->GetPeer()->CloseConnection(old, true, 0, RakNet::kPriorityLow);
            MasterInfo(Format("Redirecting master server host updates to %s", master.ToString().c_str()));
            MasterInfo(Format("Changing facilitator location to %s", facilitator.ToString().c_str()));
            // There is normally no connection to the new server yet, so this call begins one and
            // the registration follows on acceptance.
            SendHostUpdate();
        }
        else
        {
            MasterInfo(Format("Redirecting master server host list queries to %s", master.ToString().c_str()));
            MasterInfo(Format("Changing facilitator location to %s", facilitator.ToString().c_str()));
            // The query peer was started with a single connection, so the old one has to go before
            // the new server can be reached.
            m_Peer->Shutdown(200);
            m_Peer->DetachPlugin(&m_DatabaseClient);
            // Cleared so that the query below is not taken for one already waiting; it then
            // connects to the new address and sets the flag again.
            m_PendingQuery = false;
            QueryHostList(m_GameType);
        }
        break;
    }
    case kMasterServerText:
    {
        // The smallest message is the type byte and a 32-bit text length.
        if (packet->length < 5)
        {
            UnknownMessage(*packet, id);
            break;
        }
        RakNet::BitStream in(packet->data + 1, packet->length - 1);
        uint32_t length = 0;
        in.Read(length);
        // Compared in 64 bits: the length in bits wraps in 32 for large ones.
        if (length > 0 && uint64_t(length) * 8 <= uint64_t(in.GetNumberOfUnreadBits()))
        {
            // Allocated only after the length has been checked against the bits that remain: a
            // length of 5 needs 40 unread bits.
            std::string text(length, '\0');
            in.Read(text.data(), length);
            // Going through c_str cuts the text at its first NUL.
            MasterPlain(Format("Message from master server: %s", std::string(text.c_str()).c_str()));
        }
        break;
    }
    default:
        UnknownMessage(*packet, id);
        break;
    }
}

Object* MasterServerInterface::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(MasterServerInterface, label)(label, mode);
}

void MasterServerInterface::RegisterClass()
{
    // The base class must be known before a class derived from it is registered; the test avoids
    // registering it twice.
    if (Object::ClassIDToRTTI(CLASS_GlobalGameManager) == nullptr)
        GlobalGameManager::RegisterClass();
    Object::RegisterClass(CLASS_MasterServerInterface, CLASS_GlobalGameManager, "MasterServerInterface", sizeof(MasterServerInterface),
                          PRODUCE, false, false);
}

namespace
{
void ForwardMasterServerUpdate()
{
    // The manager may not exist when the stage runs, hence the pointer form and the test.
    if (MasterServerInterface* masterServer = GetMasterServerInterfacePtr())
        masterServer->NetworkUpdate();
}
} // namespace

// The frame's master-server stage runs the interface's update once per frame.
void MasterServerInterface::InitializeClass()
{
    gPlayerLoopModuleStages.MasterServerInterfaceUpdate = &ForwardMasterServerUpdate;
}

void MasterServerInterface::CleanupClass()
{
    // Takes the callback out of the player loop, so the update no longer runs once the class is
    // cleaned up.
    gPlayerLoopModuleStages.MasterServerInterfaceUpdate = nullptr;
}

void RegisterClass_MasterServerInterface()
{
    // Only hands over the callbacks; registration and the player loop hook happen when they are
    // called.
    RegisterInitializeClassCallback(CLASS_MasterServerInterface, MasterServerInterface::RegisterClass,
                                    MasterServerInterface::InitializeClass, nullptr, MasterServerInterface::CleanupClass);
}

MasterServerInterface& GetMasterServerInterface()
{
    return static_cast<MasterServerInterface&>(GetManagerFromContext(ManagerContext::kMasterServerInterface));
}

MasterServerInterface* GetMasterServerInterfacePtr()
{
    // For callers that can run without the manager and test for null, as the player loop callback
    // does.
    return static_cast<MasterServerInterface*>(GetManagerPtrFromContext(ManagerContext::kMasterServerInterface));
}
