#include "Tools/NetworkServices/NetworkServices.h"

#include "External/RakNet/BitStream.h"
#include "External/RakNet/NatPunchthroughClient.h"
#include "External/RakNet/NatTypeDetectionClient.h"
#include "External/RakNet/LightweightDatabaseClient.h"
#include "External/RakNet/PeerInterface.h"
#include "External/RakNet/StringCompressor.h"

namespace
{
// The identifiers of the engine's connection test (its message protocol).
const uint8_t kConnTestRequest = 253;
const uint8_t kConnTestFailed = 254;
const uint8_t kClientInit = 129;
const uint8_t kRequestInit = 131;
const uint8_t kProxyConnect = 132;
const uint8_t kProxyToServer = 133;
const uint8_t kProxyToClient = 134;
const uint8_t kRelayed = 135;
const uint8_t kProxyInit = 136;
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

void ProxyDouble::Relay(const RakNet::SystemAddress& to, uint8_t id, const RakNet::SystemAddress& about, const unsigned char* data,
                        unsigned length)
{
    RakNet::BitStream out;
    out.Write(id);
    out.Write(about);
    if (length)
        out.Write(reinterpret_cast<const char*>(data), length);
    SendTo(to, out.GetData(), out.GetNumberOfBytesUsed());
}

void ProxyDouble::Handle(RakNet::Packet& packet)
{
    const RakNet::SystemAddress& sender = packet.systemAddress;
    const uint8_t id = packet.data[0];
    switch (id)
    {
    case kProxyInit:
    {
        m_Servers.push_back(sender);
        RakNet::BitStream reply;
        reply.Write(kProxyInit);
        reply.Write(proxyVersion);
        reply.Write(uint16_t(refuseRelay ? 0 : relayPort));
        SendTo(sender, reply.GetData(), reply.GetNumberOfBytesUsed());
        Write("relay for server " + sender.ToString() + " port " + std::to_string(refuseRelay ? 0 : relayPort));
        break;
    }
    case kProxyConnect:
    {
        RakNet::BitStream in(packet.data + 1, packet.length - 1);
        int32_t clientProxyVersion = 0;
        RakNet::SystemAddress server;
        bool hasPassword = false;
        if (!in.Read(clientProxyVersion) || !in.Read(server) || !in.Read(hasPassword))
        {
            Write("short 132 from " + sender.ToString());
            break;
        }
        if (hasPassword)
        {
            // The length is bounded by the bytes present.
            uint64_t length = 0;
            if (!in.Read(length) || length > in.GetNumberOfUnreadBits() / 8)
            {
                Write("bad password length from " + sender.ToString());
                break;
            }
            in.IgnoreBits(unsigned(length * 8));
        }
        bool useNat = false;
        int32_t protocolVersion = 0;
        if (!in.Read(useNat) || !in.Read(protocolVersion))
        {
            Write("short 132 from " + sender.ToString());
            break;
        }
        bool known = false;
        for (const RakNet::SystemAddress& s : m_Servers)
            known = known || s == server;
        if (!known)
        {
            Write("no server " + server.ToString() + " for client " + sender.ToString());
            break;
        }
        m_ClientServer[sender] = server;
        RakNet::BitStream init;
        init.Write(kRequestInit);
        init.Write(proxyVersion);
        init.Write(protocolVersion);
        Relay(server, kRelayed, sender, init.GetData(), init.GetNumberOfBytesUsed());
        Write("client " + sender.ToString() + " joins server " + server.ToString());
        break;
    }
    case kProxyToServer:
    {
        auto found = m_ClientServer.find(sender);
        if (found == m_ClientServer.end() || packet.length < 2)
            break;
        const uint8_t inner = packet.data[1] == RakNet::kIdTimestamp && packet.length >= 11 ? packet.data[10] : packet.data[1];
        Relay(found->second, kRelayed, sender, packet.data + 1, packet.length - 1);
        Write("133 from " + sender.ToString() + " as 135 inner " + std::to_string(inner));
        break;
    }
    case kProxyToClient:
    {
        if (packet.length < 8)
            break;
        RakNet::BitStream in(packet.data + 1, packet.length - 1);
        RakNet::SystemAddress client;
        in.Read(client);
        const unsigned char* rest = packet.data + 7;
        const unsigned restLength = packet.length - 7;
        const uint8_t inner = rest[0] == RakNet::kIdTimestamp && restLength >= 10 ? rest[9] : rest[0];
        if (inner == kClientInit)
            SendTo(client, rest, restLength);
        else
            Relay(client, kRelayed, sender, rest, restLength);
        Write("134 to " + client.ToString() + " inner " + std::to_string(inner) + (rest[0] == kClientInit ? " plain" : " as 135"));
        break;
    }
    case RakNet::kIdDisconnectionNotification:
    case RakNet::kIdConnectionLost:
    {
        auto found = m_ClientServer.find(sender);
        if (found == m_ClientServer.end())
            break;
        const unsigned char left = RakNet::kIdDisconnectionNotification;
        Relay(found->second, kRelayed, sender, &left, 1);
        Write("client " + sender.ToString() + " left");
        m_ClientServer.erase(found);
        break;
    }
    default:
        break;
    }
}

using RakNet::DataStructures::Table;

Table MasterServerDouble::NewTable()
{
    Table t;
    t.columns = {{"Row", Table::NUMERIC},
                 {"Sender", Table::STRING},
                 {"Sender port", Table::NUMERIC},
                 {"Updates", Table::NUMERIC},
                 {"NAT", Table::NUMERIC},
                 {"Game name", Table::STRING},
                 {"Connected players", Table::NUMERIC},
                 {"Player limit", Table::NUMERIC},
                 {"Password protected", Table::NUMERIC},
                 {"IP address", Table::BINARY},
                 {"Port", Table::NUMERIC},
                 {"Comment", Table::STRING},
                 {"GUID", Table::STRING}};
    return t;
}

const Table* MasterServerDouble::Find(const std::string& gameType) const
{
    auto it = m_Tables.find(gameType);
    return it == m_Tables.end() ? nullptr : &it->second;
}

void MasterServerDouble::AddRow(const std::string& gameType, const Table::Row& row)
{
    auto it = m_Tables.find(gameType);
    if (it == m_Tables.end())
        it = m_Tables.emplace(gameType, NewTable()).first;
    it->second.rows.push_back(row);
}

void MasterServerDouble::SendRedirect(const RakNet::SystemAddress& to, const RakNet::SystemAddress& master,
                                      const RakNet::SystemAddress& facilitator)
{
    RakNet::BitStream out;
    out.Write(uint8_t(201));
    out.Write(master);
    out.Write(facilitator);
    SendTo(to, out.GetData(), out.GetNumberOfBytesUsed());
}

void MasterServerDouble::SendText(const RakNet::SystemAddress& to, const std::string& text)
{
    RakNet::BitStream out;
    out.Write(uint8_t(202));
    out.Write(uint32_t(text.size()));
    out.Write(text.data(), unsigned(text.size()));
    SendTo(to, out.GetData(), out.GetNumberOfBytesUsed());
}

void MasterServerDouble::Handle(RakNet::Packet& packet)
{
    const uint8_t id = packet.data[0];
    if (id != RakNet::kIdDatabaseUpdateRow && id != RakNet::kIdDatabaseQueryRequest && id != RakNet::kIdDatabaseRemoveRow)
        return;
    RakNet::BitStream in(packet.data + 1, packet.length - 1);
    if (id != RakNet::kIdDatabaseRemoveRow)
        in.IgnoreBits(24); // the version bytes
    char tableName[RakNet::kMaxTableNameLength];
    bool password = false;
    if (!RakNet::StringCompressor::DecodeString(tableName, sizeof(tableName), &in) || !in.Read(password) || password)
    {
        Write("bad request " + std::to_string(id));
        return;
    }
    const std::string type = tableName;
    if (id == RakNet::kIdDatabaseQueryRequest)
    {
        ++queries;
        const Table* table = Find(type);
        RakNet::BitStream out;
        if (table == nullptr)
        {
            out.Write(uint8_t(RakNet::kIdDatabaseUnknownTable));
            Write("query of unknown " + type);
        }
        else
        {
            out.Write(uint8_t(RakNet::kIdDatabaseQueryReply));
            RakNet::TableSerializer::SerializeTable(*table, out);
            Write("query of " + type + " rows " + std::to_string(table->rows.size()));
        }
        SendTo(packet.systemAddress, out.GetData(), out.GetNumberOfBytesUsed());
        return;
    }
    if (id == RakNet::kIdDatabaseRemoveRow)
    {
        uint32_t rowID = 0;
        if (!in.Read(rowID))
            return;
        auto it = m_Tables.find(type);
        if (it != m_Tables.end())
            for (size_t i = 0; i < it->second.rows.size(); ++i)
                if (it->second.rows[i].rowID == rowID)
                {
                    it->second.rows.erase(it->second.rows.begin() + long(i));
                    Write("removed row " + std::to_string(rowID) + " of " + type);
                    break;
                }
        return;
    }
    uint8_t mode = 0;
    bool hasRow = false;
    uint32_t rowID = 0;
    uint8_t count = 0;
    if (!in.Read(mode) || !in.Read(hasRow) || (hasRow && !in.Read(rowID)) || !in.Read(count))
        return;
    ++updates;
    auto it = m_Tables.find(type);
    if (it == m_Tables.end())
        it = m_Tables.emplace(type, NewTable()).first;
    Table& table = it->second;
    Table::Row* row = nullptr;
    for (Table::Row& r : table.rows)
        if (hasRow && r.rowID == rowID)
            row = &r;
    if (row == nullptr)
    {
        table.rows.emplace_back();
        row = &table.rows.back();
        row->rowID = m_NextRow++;
        row->cells.resize(table.columns.size());
    }
    for (unsigned i = 0; i < count; ++i)
    {
        RakNet::DatabaseCellUpdate cell;
        if (!cell.Deserialize(in))
            break;
        for (size_t c = 0; c < table.columns.size(); ++c)
            if (table.columns[c].columnName == cell.columnName && table.columns[c].columnType == cell.columnType)
                row->cells[c] = cell.cellValue;
    }
    row->cells[0].Set(double(row->rowID));
    row->cells[1].Set(packet.systemAddress.ToString(false));
    row->cells[2].Set(double(packet.systemAddress.port));
    row->cells[3].Set(row->cells[3].i + 1);
    row->cells[12].Set(packet.guid.ToString());
    RakNet::BitStream reply;
    reply.Write(uint8_t(200));
    reply.Write(row->rowID);
    SendTo(packet.systemAddress, reply.GetData(), reply.GetNumberOfBytesUsed());
    Write("update row " + std::to_string(row->rowID) + " of " + type + " players " + std::to_string(int(row->cells[6].i)) + " limit " +
          std::to_string(int(row->cells[7].i)));
}
