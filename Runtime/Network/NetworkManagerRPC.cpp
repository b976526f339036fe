// Remote procedure calls on the network manager: sending a call by its mode
// and group, the server's relaying of clients' calls to the other players,
// and the buffer of calls every newly connected player is sent.
#include "External/RakNet/PeerInterface.h"
#include "Runtime/Network/NetworkManager.h"

using RakNet::BitStream;
using RakNet::ProxyPrefix;
using RakNet::SystemAddress;

namespace
{
// The call itself is addressed to the proxy, so the player it is meant for has to travel along in
// the prefix.
ProxyPrefix ToClient(const SystemAddress& client)
{
    ProxyPrefix prefix;
    prefix.kind = ProxyPrefix::kToClient;
    prefix.client = client;
    return prefix;
}

ProxyPrefix ToServer()
{
    ProxyPrefix prefix;
    prefix.kind = ProxyPrefix::kToServer;
    return prefix;
}
} // namespace

void NetworkManager::RegisterRPC(const char* name, RakNet::RPCFunction handler)
{
    m_Peer->RegisterAsRemoteProcedureCall(name, handler);
}

// The methods below all send through here, reliable and ordered on channel 0, so calls to one
// address arrive in the order they were sent. `to` is the next hop, which is the proxy for a
// relayed player. A false result is left for the caller to log.
bool NetworkManager::SendRPC(const char* name, const BitStream* args, RakNet::PacketPriority priority, const SystemAddress& to,
                             const RakNet::Time* timestamp, const ProxyPrefix& prefix)
{
    return m_Peer->RPC(name, args, priority, RakNet::kReliableOrdered, 0, to, false, timestamp, prefix);
}

// A server sends the call to its players itself and may buffer it. A client only hands it on
// towards its server, and `mode` is not looked at on that path. A peer that is neither does
// nothing.
void NetworkManager::PerformRPC(const std::string& name, int mode, BitStream& args, const NetworkViewID& viewID, uint32_t group)
{
    const RakNet::Time now = GetTimestamp();
    if (IsServer())
    {
        BroadcastRPC(name.c_str(), &args, RakNet::kPriorityHigh, RakNet::UNASSIGNED_SYSTEM_ADDRESS, &now, group);
        NetworkInfo(nullptr, "Sent RPC call '%s' to all connected clients\n", name.c_str());
        // The server buffers under its own m_PlayerID without asking MayBufferFrom, so its calls
        // are counted in a share but not limited by it.
        if ((mode & kRPCBuffered) != 0)
            AddRPC(name, m_PlayerID, viewID, group, args);
        return;
    }
    if (!IsClient())
        return;
    if (m_UseProxy)
    {
        PlayerTable* server = GetPlayerEntry(m_ServerAddress);
        if (server == nullptr)
            NetworkInfo(nullptr, "NetworkPlayer instance not found for address %s, probably not connected",
                        m_ServerAddress.ToString().c_str());
        else if ((server->sendEnabled & NetworkGroupBit(int(group))) != 0)
        {
            NetworkLog(nullptr, "Performing proxied RPC '%s' to server %s", name.c_str(), m_ServerAddress.ToString().c_str());
            if (!SendRPC(name.c_str(), &args, RakNet::kPriorityHigh, m_ProxyAddress, &now, ToServer()))
                NetworkError(nullptr, "Couldn't send proxied RPC function '%s' to proxy server\n", name.c_str());
            return;
        }
    }
    if (!SendRPC(name.c_str(), &args, RakNet::kPriorityHigh, m_ServerAddress, &now, ProxyPrefix()))
        NetworkError(nullptr, "Couldn't send RPC function '%s' to server\n", name.c_str());
}

// Chooses per player between the direct route and the proxy. A failed send is logged and the loop
// goes on with the next player.
void NetworkManager::BroadcastRPC(const char* name, const BitStream* args, RakNet::PacketPriority priority, const SystemAddress& exclude,
                                  const RakNet::Time* timestamp, uint32_t group)
{
    // A copy: a handler run by a failed send may change the table.
    const std::vector<PlayerTable> players = m_Players;
    for (const PlayerTable& player : players)
    {
        if (player.playerAddress == exclude)
            continue;
        // The copy only supplies addresses. The flags are read from the live entry, so a player
        // removed or marked disconnected while the loop runs is skipped.
        PlayerTable* entry = GetPlayerEntry(player.playerAddress);
        if (entry == nullptr || (entry->sendEnabled & NetworkGroupBit(int(group))) == 0 || entry->isDisconnected)
            continue;
        if (entry->relayed)
        {
            if (!SendRPC(name, args, priority, m_ProxyAddress, timestamp, ToClient(entry->playerAddress)))
                NetworkError(nullptr, "Couldn't send RPC function '%s' through proxy\n", name);
        }
        else if (!SendRPC(name, args, priority, entry->playerAddress, timestamp, ProxyPrefix()))
            NetworkError(nullptr, "Couldn't send RPC function '%s'\n", name);
    }
}

// `target` only supplies an address, by which the entry is looked up again. An address no longer
// in the table ends in a log line, a disabled group in a silent return.
void NetworkManager::PerformRPCSpecificTarget(const char* name, PlayerTable* target, BitStream& args, uint32_t group)
{
    if (target == nullptr)
        return;
    const SystemAddress address = target->playerAddress;
    PlayerTable* entry = GetPlayerEntry(address);
    if (entry == nullptr)
    {
        NetworkInfo(nullptr, "NetworkPlayer instance not found for address %s, probably not connected", address.ToString().c_str());
        return;
    }
    if ((entry->sendEnabled & NetworkGroupBit(int(group))) == 0)
        return;
    const RakNet::Time now = GetTimestamp();
    bool sent;
    // The route depends on the role: a server asks whether this player is relayed, a client
    // whether it uses a proxy itself. Otherwise the call goes straight to the target's address.
    if (IsServer() && entry->relayed)
    {
        NetworkLog(nullptr, "Server sending specific target RPC '%s' to %s", name, address.ToString().c_str());
        sent = SendRPC(name, &args, RakNet::kPriorityHigh, m_ProxyAddress, &now, ToClient(address));
    }
    else if (IsClient() && m_UseProxy)
    {
        NetworkLog(nullptr, "Client sending specific target RPC '%s' to %s", name, address.ToString().c_str());
        sent = SendRPC(name, &args, RakNet::kPriorityHigh, m_ProxyAddress, &now, ToServer());
    }
    else
        sent = SendRPC(name, &args, RakNet::kPriorityHigh, address, &now, ProxyPrefix());
    if (!sent)
        NetworkError(nullptr, "Couldn't send RPC function '%s'\n", name);
}

// The audience bits decide whether other players get the call now, and the separate kRPCBuffered
// bit whether it is kept for later ones, so a call that is not relayed can still be buffered. The
// timestamp handed in is passed on instead of the current time.
void NetworkManager::PeformRPCRelayAll(const char* name, int mode, const NetworkViewID& viewID, uint32_t group, RakNet::Time timestamp,
                                       const SystemAddress& sender, BitStream& args)
{
    const int audience = mode & kRPCAudienceMask;
    if (LogsLines())
        NetworkLog(nullptr, "Relay RPC - name: %s - mode %d - sender %s", name, audience, sender.ToString().c_str());
    if (!IsServer())
        return;
    // Both audiences are relayed alike: the sender is excluded, so it does not get its own call
    // back from here.
    if (audience == kRPCToOthers || audience == kRPCToAll)
        BroadcastRPC(name, &args, RakNet::kPriorityHigh, sender, &timestamp, group);
    if ((mode & kRPCBuffered) != 0)
    {
        const int index = GetIndexFromSystemAddress(sender);
        // AddRPC has no limit of its own, so the share must be tested first. A refused call has
        // already been relayed by now.
        if (MayBufferFrom(index, args.GetNumberOfBytesUsed()))
            AddRPC(name, index, viewID, group, args);
    }
}

void NetworkManager::PerformRPCRelaySpecific(const char* name, BitStream* args, int playerIndex)
{
    PlayerTable* entry = GetPlayerEntry(playerIndex);
    if (entry == nullptr)
    {
        NetworkError(nullptr, "Couldn't relay RPC call '%s' because the player %d is not connected", name, playerIndex);
        return;
    }
    const RakNet::Time now = GetTimestamp();
    bool sent;
    if (entry->relayed)
    {
        NetworkLog(nullptr, "Server sending proxied relay specific target RPC '%s' to %s", name, entry->playerAddress.ToString().c_str());
        sent = SendRPC(name, args, RakNet::kPriorityHigh, m_ProxyAddress, &now, ToClient(entry->playerAddress));
    }
    else
        sent = SendRPC(name, args, RakNet::kPriorityHigh, entry->playerAddress, &now, ProxyPrefix());
    if (!sent)
        NetworkError(nullptr, "Couldn't relay RPC call '%s'", name);
}

// Tells whether one more record of `bytes` fits the sender's share. It does not count the record;
// AddRPC does that.
bool NetworkManager::MayBufferFrom(int sender, size_t bytes)
{
    // The server's own calls are exempt. The test for -1 keeps that index from gaining the
    // exemption while m_PlayerID is itself -1.
    if (sender == m_PlayerID && sender != -1)
        return true;
    BufferShare& share = m_RPCBufferShares[sender];
    // The record count must be below its cap, but the bytes may land exactly on theirs: with 100
    // bytes of room left, a 100-byte call fits and a 101-byte one does not.
    if (share.records < kMaxBufferedRPCsPerPlayer && share.bytes + bytes <= kMaxBufferedRPCBytesPerPlayer)
        return true;
    // `refused` keeps the error to one line until RemoveRPCs removes one of the sender's records
    // and clears it.
    if (!share.refused)
        NetworkError(nullptr,
                     "The buffered calls of player %d fill its share of the RPC buffer (%d calls or %d bytes); its further buffered "
                     "calls are relayed but not buffered until some are removed.",
                     sender, int(kMaxBufferedRPCsPerPlayer), int(kMaxBufferedRPCBytesPerPlayer));
    share.refused = true;
    return false;
}

void NetworkManager::AddRPC(const std::string& name, int sender, const NetworkViewID& viewID, uint32_t group, BitStream& args)
{
    RPCMsg record;
    record.name = name;
    record.viewID = viewID;
    record.sender = sender;
    record.group = group;
    // The arguments are kept in whole bytes, so 13 used bits count as 2. The share grows by the
    // same number, and RemoveRPCs takes it off again from the stored stream.
    record.stream.reset(new BitStream(args.GetData(), args.GetNumberOfBytesUsed()));
    BufferShare& share = m_RPCBufferShares[sender];
    share.records++;
    share.bytes += args.GetNumberOfBytesUsed();
    m_RPCBuffer.push_back(std::move(record));
    NetworkInfo(nullptr, "Added RPC '%s' to buffer.", name.c_str());
}

// A client only asks its server, where MsgRemoveRPCs reads the request; other peers filter their
// own buffer. A record goes when all three filters match. A playerIndex of -1 and a default viewID
// match everything, but a groupMask of 0 matches nothing.
void NetworkManager::RemoveRPCs(int playerIndex, const NetworkViewID& viewID, uint32_t groupMask)
{
    if (IsClient())
    {
        m_BitStream.Reset();
        // MsgRemoveRPCs reads these fields in this order and with these widths, so both must
        // change together.
        m_BitStream.Write(uint8_t(kNetMsgRemoveRPCs));
        m_BitStream.Write(int32_t(playerIndex));
        viewID.Write(m_BitStream);
        m_BitStream.Write(groupMask);
        if (SendStream(m_ServerAddress))
            NetworkInfo(nullptr, "Sent remove RPCs player command to server");
        else
            NetworkError(nullptr, "Failed to send remove RPCs command to network");
        return;
    }
    const NetworkViewID zero;
    int removed = 0;
    size_t kept = 0;
    // Compacts in place and keeps the order. With records A, B and C and only B matching, A stays,
    // C moves to slot 1 and the resize leaves 2.
    for (size_t i = 0; i < m_RPCBuffer.size(); ++i)
    {
        RPCMsg& record = m_RPCBuffer[i];
        const bool match = (NetworkGroupBit(int(record.group)) & groupMask) != 0 && (viewID == zero || record.viewID == viewID) &&
                           (playerIndex == -1 || record.sender == playerIndex);
        if (!match)
        {
            if (kept != i)
                m_RPCBuffer[kept] = std::move(record);
            ++kept;
            continue;
        }
        NetworkInfo(nullptr, "RPC %s with %s, player ID %d and group %d, removed from RPC buffer.", record.name.c_str(),
                    record.viewID.ToString().c_str(), record.sender, int(record.group));
        // Undoes what AddRPC counted for this sender; if the two did not mirror each other, the
        // sender's limit would drift.
        BufferShare& share = m_RPCBufferShares[record.sender];
        share.records--;
        share.bytes -= record.stream->GetNumberOfBytesUsed();
        share.refused = false;
        ++removed;
    }
    m_RPCBuffer.resize(kept);
    NetworkInfo(nullptr, "%d RPC function were removed with RemoveRPC", removed);
}

// Replays the calls in the order they were added, stamped with the time of the replay and not of
// the original calls. The buffer is left as it is for the next player.
void NetworkManager::SendRPCBuffer(PlayerTable& player)
{
    const RakNet::Time now = GetTimestamp();
    size_t sent = 0;
    for (const RPCMsg& record : m_RPCBuffer)
    {
        const bool ok = player.relayed ? SendRPC(record.name.c_str(), record.stream.get(), RakNet::kPriorityHigh, m_ProxyAddress, &now,
                                                 ToClient(player.playerAddress))
                                       : SendRPC(record.name.c_str(), record.stream.get(), RakNet::kPriorityHigh, player.playerAddress,
                                                 &now, ProxyPrefix());
        if (!ok)
        {
            // The player has gone (or cannot be reached): the rest would fail
            // too, so the replay stops with one line for all of it.
            NetworkError(nullptr, "%s (%zu of %zu calls not sent)",
                         player.relayed ? "Couldn't send buffered RPCs to proxied client" : "Couldn't send buffered RPCs to client",
                         m_RPCBuffer.size() - sent, m_RPCBuffer.size());
            return;
        }
        // Counts successes only: if the third of 5 calls fails, `sent` is 2 and the error reports
        // 3 of 5 not sent.
        ++sent;
    }
}
