// The master-server client (class 155, manager-context slot 14): a game
// server registers its game (type, name, comment, how to reach it) in the
// master server's table of its game type and keeps the row current over the
// network manager's peer; players ask for the host list of a game type over
// a peer of this manager's own. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "External/RakNet/LightweightDatabaseClient.h"
#include "External/RakNet/RakNetTypes.h"
#include "External/RakNet/TableSerializer.h"
#include "Runtime/BaseClasses/GameManager.h"

namespace RakNet
{
class PeerInterface;
}

// One registered game of a host list.
struct HostData
{
    int usesNat = 0;
    std::string gameType;
    std::string gameName;
    int playerCount = 0;
    int playerLimit = 0;
    std::vector<std::string> addresses;
    int port = 0;
    bool hasPassword = false;
    std::string comment;
    std::string guid;
};

enum
{
    // The master server's own messages after the table service's.
    kMasterServerRowID = 200,
    kMasterServerRedirect = 201,
    kMasterServerText = 202,
    kDefaultMasterServerPort = 23466,
    kHostCellCount = 8,
};

class MasterServerInterface : public GlobalGameManager
{
public:
    MasterServerInterface(MemLabelId label, ObjectCreationMode mode);
    ~MasterServerInterface() override;

    void MainThreadCleanup() override;
    void NetworkOnApplicationQuit() override;
    void NetworkUpdate() override;
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    void RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment);
    void UnregisterHost();
    void QueryHostList(const std::string& gameType);
    void QueryHostList() { QueryHostList(m_GameType); }
    std::vector<HostData> PollHostList() const { return m_HostList; }
    void ClearHostList() { m_HostList.clear(); }
    void SendHostUpdate();
    // Gathers the row's values; false, changing nothing, when none differs
    // from the row as last sent.
    bool PopulateUpdate();
    // A packet from the master server, on either peer.
    void ProcessPacket(RakNet::Packet* packet);
    void ResetHostState();
    void ClientConnect();
    void ServerConnect();
    bool CheckServerConnection();
    void ResolveMasterServerAddress();
    void Disconnect();

    // Settable from scripts.
    std::string GetIPAddress() const { return m_MasterServerID.ToString(false); }
    void SetIPAddress(const std::string& address);
    int GetPort() const { return m_MasterServerID.port; }
    void SetPort(int port) { m_MasterServerID.port = static_cast<uint16_t>(port); }
    const RakNet::SystemAddress& GetAddress() const { return m_MasterServerID; }
    void SetAddress(const RakNet::SystemAddress& address) { m_MasterServerID = address; }
    int GetUpdateRate() const { return m_UpdateRate; }
    void SetUpdateRate(int seconds) { m_UpdateRate = seconds; }
    bool GetDedicatedServer() const { return m_IsDedicatedServer; }
    void SetDedicatedServer(bool dedicated) { m_IsDedicatedServer = dedicated; }

    // State, for tests and the bindings.
    RakNet::PeerInterface* GetPeer() { return m_Peer; }
    int GetHostDatabaseID() const { return m_HostDatabaseID; }
    bool IsRegistered() const { return m_Registered; }
    bool IsRegisterPending() const { return m_PendingRegister; }
    bool IsQueryPending() const { return m_PendingQuery; }
    const RakNet::DatabaseCellUpdate* GetHostCells() const { return m_HostDatabaseCells; }
    // The host of the service when its address is 0; empty by default.
    static void SetDefaultHost(const std::string& host);

    int GetClassIDVirtualInternal() const override { return CLASS_MasterServerInterface; }
    static int GetClassIDStatic() { return CLASS_MasterServerInterface; }
    static void RegisterClass();
    // Fill and clear the frame's stage of the class.
    static void InitializeClass();
    static void CleanupClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

private:
    void ReadHostList(RakNet::BitStream& in);
    void UnknownMessage(const RakNet::Packet& packet, int id);

    RakNet::PeerInterface* m_Peer = nullptr;
    RakNet::LightweightDatabaseClient m_DatabaseClient;
    std::unique_ptr<RakNet::LightweightDatabaseClient> m_UpdateDatabaseClient;
    bool m_PendingRegister = false;
    bool m_PendingQuery = false;
    std::string m_GameType;
    std::string m_GameName;
    std::string m_Comment;
    std::vector<HostData> m_HostList;
    int m_HostDatabaseID = -1;
    bool m_Registered = false;
    double m_LastHostUpdateTime = 0;
    RakNet::SystemAddress m_MasterServerID;
    unsigned char m_Version[3] = {2, 0, 0};
    int m_UpdateRate = 10;
    RakNet::DatabaseCellUpdate m_HostDatabaseCells[kHostCellCount];
    bool m_IsDedicatedServer = false;
    double m_LastHostListRequest = 0;
    // The peer m_UpdateDatabaseClient is attached to.
    RakNet::PeerInterface* m_UpdatePeer = nullptr;
};

MasterServerInterface& GetMasterServerInterface();
MasterServerInterface* GetMasterServerInterfacePtr();
