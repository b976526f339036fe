// The network manager (class 149, manager-context slot 13): one transport
// peer through which the game runs as a server or as a client of one server,
// the table of connected players, the view-ID allocator, the connection set-up
// and tear-down, the per-frame receive and dispatch of packets with the
// engine's message protocol, and the network log helpers. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "External/RakNet/BitStream.h"
#include "External/RakNet/NatPunchthroughClient.h"
#include "External/RakNet/PeerInterface.h"
#include "External/RakNet/RakNetTypes.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/dynamic_bitset.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/OrvikGUID.h"

class ConnectionTester;
class NetworkView;
class Ping;
class Transform;
namespace Orvik
{
class GameObject;
}

// The engine's message identifiers, after the transport's own.
enum NetworkMessageID : uint8_t
{
    kNetMsgStateUpdate = 127,
    kNetMsgInitialState = 128,
    kNetMsgClientInit = 129,
    kNetMsgRemoveRPCs = 130,
    kNetMsgRequestInit = 131,
    kNetMsgProxyConnect = 132,
    kNetMsgProxyToServer = 133,
    kNetMsgProxyToClient = 134,
    kNetMsgRelayed = 135,
    kNetMsgProxyInit = 136,
    kNetMsgConnTestRequest = 253,
    kNetMsgConnTestFailed = 254,
};

enum NetworkPeerType
{
    kDisconnected = 0,
    kServer = 1,
    kClient = 2,
};

enum NetworkSimulation
{
    kNoSimulation = 0,
    kBroadbandSimulation = 1,
    kDSLSimulation = 2,
    kISDNSimulation = 3,
    kDialUpSimulation = 4,
};

enum
{
    kAllGroups = 0xFFFFFFFFu,
    // Results of the connection calls.
    kNetworkSuccess = 0,
    kNetworkStartFailed = -2,
    kNetworkConnectRefused = -3,
    kNetworkEmptyHostList = -4,
    kNetworkNoHostAnswered = -5,
};

// How a remote procedure call travels: the low two bits name the audience,
// the bit of 4 keeps it in the server's buffer for players who join later.
enum RPCMode
{
    kRPCToServer = 0,
    kRPCToOthers = 1,
    kRPCToAll = 2,
    kRPCAudienceMask = 3,
    kRPCBuffered = 4,
    kRPCInstantiateMode = kRPCToAll | kRPCBuffered,
};

// A buffered call: replayed, in arrival order, to every player who joins.
struct RPCMsg
{
    std::string name;
    NetworkViewID viewID; // zero for a client's instantiation
    int sender = -1;      // the caller's player index; -1 when unknown
    uint32_t group = 0;
    std::unique_ptr<RakNet::BitStream> stream; // the arguments, byte-aligned
};

// The mask bit of a group; none for a group outside 0 to 31.
inline uint32_t NetworkGroupBit(int group)
{
    return group >= 0 && group < 32 ? 1u << group : 0u;
}

// One connected peer: on a server one per client, on a client its server.
struct PlayerTable
{
    int playerIndex = -1;
    int initIndex = 0;
    RakNet::SystemAddress playerAddress;
    uint32_t receiveEnabled = kAllGroups;
    uint32_t sendEnabled = kAllGroups;
    bool isDisconnected = false;
    bool relayed = false;
    std::string guid;
};

class NetworkManager : public GlobalGameManager
{
public:
    typedef std::map<OrvikGUID, PPtr<Orvik::GameObject>> AssetToPrefab;
    typedef std::map<PPtr<Orvik::GameObject>, OrvikGUID> PrefabToAsset;
    // The whole seconds the host-list window is measured in.
    typedef double ClockFunction();

    NetworkManager(MemLabelId label, ObjectCreationMode mode);
    ~NetworkManager() override;

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }
    void NetworkOnApplicationQuit() override;
    void NetworkUpdate() override;

    // Connection set-up and tear-down: 0, or a negative result code.
    int InitializeServer(int connections, int listenPort, bool useNat);
    int Connect(const std::vector<std::string>& hosts, int remotePort, int listenPort, const std::string& password);
    int Connect(const std::string& host, int remotePort, int listenPort, const std::string& password);
    int Connect(const std::string& host, int remotePort, const std::string& password);
    int Connect(RakNet::RakNetGUID server, int listenPort, const std::string& password);
    void Disconnect(int blockMilliseconds, bool resetParameters = true);
    void CloseConnection(int playerIndex, bool sendDisconnectionNotification);
    void InitializeSecurity();
    void SetIncomingPassword(const std::string& password);
    std::string GetIncomingPassword() const;
    bool IsPasswordProtected() const;
    void SetMaxConnections(int connections);
    int GetMaxConnections() const { return m_MaxConnections; }

    void SetMessageQueueRunning(bool run) { m_MessageQueueRunning = run; }
    bool GetMessageQueueRunning() const { return m_MessageQueueRunning; }
    void SetLevelPrefix(int prefix) { m_LevelPrefix = prefix; }
    int GetLevelPrefix() const { return m_LevelPrefix; }
    int GetPeerType() const { return m_PeerType; }
    bool IsServer() const { return m_PeerType == kServer; }
    bool IsClient() const { return m_PeerType == kClient; }
    int GetPlayerID() const { return m_PlayerID; }
    double GetTime() const;
    RakNet::Time GetTimestamp() const;
    void SetDebugLevel(int level) { m_DebugLevel = level; }
    // Whether information (level 1) or log lines (level 2) are written: hot
    // paths check first, so the texts of their arguments are not made.
    bool LogsInfo() const { return m_DebugLevel >= 1; }
    bool LogsLines() const { return m_DebugLevel >= 2; }
    int GetDebugLevel() const { return m_DebugLevel; }
    void SetSimulation(int level);
    RakNet::PeerInterface* GetPeer() { return m_Peer; }
    float GetSendRate() const { return m_Sendrate; }
    void SetSendRate(float rate) { m_Sendrate = rate; }
    int GetMinimumAllocatableViewIDs() const { return m_MinimumAllocatableViewIDs; }
    void SetMinimumAllocatableViewIDs(int count);
    float GetLastSendTime() const { return m_LastSendTime; }
    const NetworkViewIDAllocator& GetViewIDAllocator() const { return m_ViewIDAllocator; }
    // The relay proxy the scripts choose: whether traffic goes through it, and where it is.
    void SetUseProxy(bool use) { m_UseProxy = use; }
    bool GetUseProxy() const { return m_UseProxy; }
    void SetProxyAddress(const RakNet::SystemAddress& address) { m_ProxyAddress = address; }
    const RakNet::SystemAddress& GetProxyAddress() const { return m_ProxyAddress; }
    void SetProxyPassword(const std::string& password) { m_ProxyPassword = password; }
    const std::string& GetProxyPassword() const { return m_ProxyPassword; }
    uint16_t GetRelayPort() const { return m_RelayPort; }

    // The NAT facilitator: whether servers keep a connection to it, and where
    // it is (its host resolved first when asked and the address is 0).
    void SetUseNat(bool useNat);
    bool GetUseNat() const { return m_UseNat; }
    RakNet::SystemAddress GetFacilitatorAddress(bool resolve);
    void SetFacilitatorAddress(const RakNet::SystemAddress& address) { m_FacilitatorID = address; }
    void ResolveFacilitatorAddress();
    void ResolveProxyAddress();
    // The master-server client moves this peer to another master server and
    // facilitator; notices from the old ones are then ignored by a server.
    void SwapFacilitatorID(const RakNet::SystemAddress& newFacilitator);
    void SetOldMasterServerAddress(const RakNet::SystemAddress& address) { m_OldMasterServerID = address; }
    // The host of the outside services when their address is 0; empty by
    // default, so such an address stays unresolved with an error.
    static void SetServiceHost(const std::string& host);
    static const std::string& GetServiceHost();

    // The connection test: the status kept until forced or the tester's
    // address changes (see ConnectionTester.h for the values).
    int TestConnection(bool forceNATType, bool forceTest);
    void SetConnTesterAddress(const RakNet::SystemAddress& address);
    const RakNet::SystemAddress& GetConnTesterAddress() const { return m_ConnTesterAddress; }
    ConnectionTester* GetConnectionTester() { return m_ConnTester.get(); }

    const AssetToPrefab& GetAssetToPrefab() const { return m_AssetToPrefab; }
    void SetAssetToPrefab(const AssetToPrefab& map);
    const PrefabToAsset& GetPrefabToAsset() const { return m_PrefabToAsset; }

    // The network log helpers: errors and warnings from level 0, information
    // from 1, log lines from 2; a negative level silences them all.
    void NetworkError(const Object* context, const char* format, ...) const __attribute__((format(printf, 3, 4)));
    void NetworkWarning(const Object* context, const char* format, ...) const __attribute__((format(printf, 3, 4)));
    void NetworkInfo(const Object* context, const char* format, ...) const __attribute__((format(printf, 3, 4)));
    void NetworkLog(const Object* context, const char* format, ...) const __attribute__((format(printf, 3, 4)));

    // The message protocol.
    void ProcessPacket(uint8_t id);
    void MsgNewConnection(const RakNet::SystemAddress& relayedSender);
    void MsgClientInit();
    void MsgStateUpdate(const RakNet::SystemAddress& sender);
    void MsgRemoveRPCs();
    void MsgClientDidDisconnect();
    void MsgClientDidDisconnect(const RakNet::SystemAddress& address);
    void ClientConnectionDisconnected(int reason);
    // Dispatches one received packet as the update does (its identifier, the
    // timestamp rule); the packet stays the caller's.
    void DispatchPacket(RakNet::Packet* packet);

    // Players and groups.
    PlayerTable* GetPlayerEntry(int playerIndex);
    PlayerTable* GetPlayerEntry(const RakNet::SystemAddress& address);
    RakNet::SystemAddress GetSystemAddressFromIndex(int playerIndex);
    int GetIndexFromSystemAddress(const RakNet::SystemAddress& address);
    int GetConnectionCount() const { return int(m_Players.size()); }
    void GetConnections(int* out) const;
    std::vector<PlayerTable> GetPlayerAddresses() const { return m_Players; }
    // The table itself, for loops that do not change it.
    const std::vector<PlayerTable>& GetPlayers() const { return m_Players; }
    bool MaySend(int group) const;
    bool MaySendToPlayer(const RakNet::SystemAddress& address, int group);
    bool MayReceiveFromPlayer(const RakNet::SystemAddress& address, int group);
    void SetSendingGroupEnabled(int group, bool enabled);
    void SetSendingGroupEnabled(int playerIndex, int group, bool enabled);
    void SetReceivingGroupEnabled(int playerIndex, int group, bool enabled);
    int GetValidInitIndex();

    // Own identity and the players'.
    RakNet::SystemAddress GetPlayerAddress() const;
    std::string GetIPAddress() const;
    int GetPort() const;
    std::string GetExternalIP() const;
    int GetExternalPort() const;
    std::string GetGUID() const;
    std::string GetIPAddress(int playerIndex);
    int GetPort(int playerIndex);
    std::string GetGUID(int playerIndex);
    int GetLastPing(int playerIndex);
    int GetAveragePing(int playerIndex);
    std::string GetStats(int position);

    // Network views: the synchronised ones, the others, and all of them.
    // Each call unlinks the node first and appends it at the end.
    typedef List<NetworkView> NetworkViewList;
    void AddNetworkView(ListNode<NetworkView>& node)
    {
        m_Sources.push_back(node);
        m_ViewLookupValid = false;
    }
    void AddNonSyncNetworkView(ListNode<NetworkView>& node)
    {
        m_NonSyncSources.push_back(node);
        m_ViewLookupValid = false;
    }
    // Views tell when they leave the lists or change their ID.
    void InvalidateViewLookup() { m_ViewLookupValid = false; }
    void AddAllNetworkView(ListNode<NetworkView>& node) { m_AllSources.push_back(node); }
    NetworkViewList& GetSources() { return m_Sources; }
    NetworkViewList& GetNonSyncSources() { return m_NonSyncSources; }
    NetworkViewList& GetAllSources() { return m_AllSources; }
    const dynamic_bitset& GetUsedInitIndices() const { return m_UsedInitIndices; }
    // The first view with the ID among the synchronised views, then the
    // others; null, with an error, when there is none.
    NetworkView* ViewIDToNetworkView(const NetworkViewID& id);
    // Scene IDs: one past the largest scene number of all views; a stored ID
    // kept unless it is zero or another listed view has it.
    NetworkViewID AllocateSceneViewID();
    NetworkViewID ValidateSceneViewID(NetworkView* view, NetworkViewID id);
    // The player index of an ID's owner, from the allocator.
    int GetNetworkViewIDOwner(const NetworkViewID& id) const { return m_ViewIDAllocator.FindOwner(id); }
    // An ID without an owner (-1) belongs to nobody, not even a peer whose own index is still -1.
    bool WasViewIdAllocatedByMe(const NetworkViewID& id) const { return WasViewIdAllocatedByPlayer(id, m_PlayerID); }
    bool WasViewIdAllocatedByPlayer(const NetworkViewID& id, int player) const
    {
        const int owner = GetNetworkViewIDOwner(id);
        return owner != -1 && owner == player;
    }

    // Remote procedure calls: their routing by mode and group, the server's
    // relaying of clients' calls, and the buffer every new player is sent.
    void RegisterRPC(const char* name, RakNet::RPCFunction handler);
    void PerformRPC(const std::string& name, int mode, RakNet::BitStream& args, const NetworkViewID& viewID, uint32_t group);
    void PerformRPCSpecificTarget(const char* name, PlayerTable* target, RakNet::BitStream& args, uint32_t group);
    void BroadcastRPC(const char* name, const RakNet::BitStream* args, RakNet::PacketPriority priority,
                      const RakNet::SystemAddress& exclude, const RakNet::Time* timestamp, uint32_t group);
    void PeformRPCRelayAll(const char* name, int mode, const NetworkViewID& viewID, uint32_t group, RakNet::Time timestamp,
                           const RakNet::SystemAddress& sender, RakNet::BitStream& args);
    void PerformRPCRelaySpecific(const char* name, RakNet::BitStream* args, int playerIndex);
    void AddRPC(const std::string& name, int sender, const NetworkViewID& viewID, uint32_t group, RakNet::BitStream& args);
    void RemoveRPCs(int playerIndex, const NetworkViewID& viewID, uint32_t groupMask);
    void SendRPCBuffer(PlayerTable& player);
    const std::vector<RPCMsg>& GetRPCBuffer() const { return m_RPCBuffer; }
    // What the server keeps at most of one client's buffered calls; the
    // server's own are not limited.
    enum
    {
        kMaxBufferedRPCsPerPlayer = 65536,
        kMaxBufferedRPCBytesPerPlayer = 16 * 1024 * 1024,
    };

    // View-ID batches, network instantiation and destruction. A new ID tops
    // up the batches first (a client asks the server; the zero ID when none
    // is in hand). The server gives one player at most kMaxBatchesPerPlayer
    // batches over its connection, never one past the allocatable IDs.
    enum
    {
        kMaxBatchesPerPlayer = 2048,
    };
    NetworkViewID AllocateViewID();
    Object* Instantiate(Object& prefab, const Vector3f& position, const Quaternionf& rotation, uint32_t group);
    Object* NetworkInstantiateImpl(RakNet::BitStream& stream, const RakNet::SystemAddress& sender, RakNet::Time timestamp);
    void DestroyDelayed(const NetworkViewID& id);
    void DestroyPlayerObjects(int playerIndex);
    NetworkViewID NetworkViewToViewID(const NetworkView* view) const;
    // The built-in calls.
    void RPCNetworkInstantiate(RakNet::RPCParameters* parameters);
    void RPCRequestViewIDBatch(RakNet::RPCParameters* parameters);
    void RPCReceiveViewIDBatch(RakNet::RPCParameters* parameters);
    void RPCNetworkDestroy(RakNet::RPCParameters* parameters);

    // A script's ping: measured at once on the ping thread when it is free,
    // else queued; pings run one at a time in request order, each holding a
    // reference until it has run.
    void PingWrapper(Ping* ping);
    size_t GetQueuedPingCount() const { return m_PingQueue.size(); }
    // What the ping thread runs on each ping (PingImpl; tests hold it up).
    typedef void PingFunction(Ping* ping);
    static void SetPingFunction(PingFunction* function);

    static void SetClockFunction(ClockFunction* clock);
    // Seconds of the settable clock the waits of the services are measured in.
    static double Clock();

    int GetClassIDVirtualInternal() const override { return CLASS_NetworkManager; }
    static int GetClassIDStatic() { return CLASS_NetworkManager; }
    static void RegisterClass();
    // Fill and clear the frame's stage of the class.
    static void InitializeClass();
    static void CleanupClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

private:
    bool StartPeer(unsigned short slots, int listenPort);
    int ConnectToServer(const char* host, int port, const std::string& password);
    bool SendStream(const RakNet::SystemAddress& to);
    // Whether the server may give the player one more batch (an error, once
    // per player, when not).
    bool MayGiveBatchTo(int player);
    // Checks an instantiation message from a client before anything is made.
    bool CheckInstantiation(RakNet::BitStream& stream, int sender);
    // Whether a client's buffered call of `bytes` argument bytes still fits
    // its share of the buffer (one error when it first does not).
    bool MayBufferFrom(int sender, size_t bytes);
    bool SendRPC(const char* name, const RakNet::BitStream* args, RakNet::PacketPriority priority, const RakNet::SystemAddress& to,
                 const RakNet::Time* timestamp, const RakNet::ProxyPrefix& prefix);
    // False, with an error naming the identifier, when the packet is shorter.
    bool HasBytes(unsigned bytes, uint8_t id) const;
    void SendFailure(int reason);
    // The handlers of ProcessPacket's table, one per received message (or
    // per group of messages handled alike), and the client's init request
    // that an accepted connection sends.
    struct ReceivedMessage;
    void MsgIgnored(const ReceivedMessage& message);
    void MsgRemoteProcedureCall(const ReceivedMessage& message);
    void MsgConnectionAccepted(const ReceivedMessage& message);
    void SendClientInitRequest(const ReceivedMessage& message);
    void MsgConnectionAttemptFailed(const ReceivedMessage& message);
    void MsgAlreadyConnected(const ReceivedMessage& message);
    void MsgNewIncomingConnection(const ReceivedMessage& message);
    void MsgConnectionRefused(const ReceivedMessage& message);
    void MsgDisconnection(const ReceivedMessage& message);
    void MsgInvalidPassword(const ReceivedMessage& message);
    void MsgModifiedPacket(const ReceivedMessage& message);
    void MsgPong(const ReceivedMessage& message);
    void MsgNatTargetFailed(const ReceivedMessage& message);
    void MsgNatPunchthroughFailed(const ReceivedMessage& message);
    void MsgNatPunchthroughSucceeded(const ReceivedMessage& message);
    void MsgStateUpdateReceived(const ReceivedMessage& message);
    void MsgClientInitReceived(const ReceivedMessage& message);
    void MsgRemoveRPCsReceived(const ReceivedMessage& message);
    void MsgRequestInit(const ReceivedMessage& message);
    void MsgRelayed(const ReceivedMessage& message);
    void MsgProxyInitReply(const ReceivedMessage& message);
    // True, with an error, for a group outside 0 to 31.
    bool RefuseGroup(int group) const;
    void RebuildPrefabToAsset();
    static void* PingThreadMain(void* userData);

    bool m_MessageQueueRunning = true;
    float m_Sendrate = 15.0f;
    float m_LastSendTime = -1.0f;
    int m_PeerType = kDisconnected;
    int m_PlayerID = -1;
    int m_HighestPlayerID = 0;
    int m_MinimumAllocatableViewIDs = 100;
    RakNet::PeerInterface* m_Peer = nullptr;
    RakNet::Packet* m_Packet = nullptr;
    int m_LevelPrefix = 0;
    RakNet::BitStream m_BitStream;
    RakNet::SystemAddress m_ServerAddress;
    std::string m_ServerPassword;
    RakNet::RakNetGUID m_ServerGUID;
    std::vector<PlayerTable> m_Players;
    int m_DebugLevel = 0;
    NetworkViewIDAllocator m_ViewIDAllocator;
    uint32_t m_SendingEnabled = 0;
    bool m_UseNat = false;
    // Attached to the peer while m_UseNat is set.
    RakNet::NatPunchthroughClient m_NatPunchthrough;
    RakNet::SystemAddress m_FacilitatorID;
    bool m_PingConnecting = false;
    // The hosts a host-list connect pinged; only their pongs connect.
    std::vector<RakNet::SystemAddress> m_PingedHosts;
    double m_PingConnectStart = 0;
    RakNet::SystemAddress m_OldMasterServerID;
    RakNet::SystemAddress m_OldFacilitatorID;
    dynamic_bitset m_UsedInitIndices;
    int m_ConnTesterStatus = -1;
    RakNet::SystemAddress m_ConnTesterAddress;
    std::unique_ptr<ConnectionTester> m_ConnTester;
    int m_MaxConnections = 0;
    Thread m_PingThread;
    std::deque<Ping*> m_PingQueue;
    RakNet::SystemAddress m_ProxyAddress;
    bool m_UseProxy = false;
    std::string m_ProxyPassword;
    uint16_t m_RelayPort = 0;
    AssetToPrefab m_AssetToPrefab;
    PrefabToAsset m_PrefabToAsset;
    NetworkViewList m_Sources;
    NetworkViewList m_NonSyncSources;
    NetworkViewList m_AllSources;
    // A hint for ViewIDToNetworkView: the instance ID of the first listed
    // view under each key of an ID, rebuilt after a list or an ID changed. A
    // hit counts only for a live view still listed with the whole ID; anything
    // else falls back to the walk of the lists.
    std::unordered_map<uint64_t, int> m_ViewLookup;
    bool m_ViewLookupValid = false;
    void RebuildViewLookup();
    std::vector<RPCMsg> m_RPCBuffer;
    struct BufferShare
    {
        size_t records = 0;
        size_t bytes = 0;
        bool refused = false;
    };
    std::map<int, BufferShare> m_RPCBufferShares;
    // The batches given to each player over its connection, and whether it
    // was told it has had all it gets.
    std::map<int, std::pair<int, bool>> m_BatchesGiven;
};

// The views of a hierarchy in order (the game object's components, then
// each child's hierarchy): counted, or given the next ID of `ids` each
// (`count` ends at 0 for an exact match, -1 when the IDs ran out).
void GetSetNetworkViewIDs(Transform& transform, NetworkViewID*& ids, int& count, bool assign);
// Calls "OnNetworkInstantiate" on every script of the hierarchy.
void RecursiveOnNetworkInstantiate(Transform& transform, RakNet::Time timestamp, const RakNet::SystemAddress& sender);

NetworkManager& GetNetworkManager();
NetworkManager* GetNetworkManagerPtr();
// The internet reachability the application reports: always 2.
int GetInternetReachability();
