/*
 * Runs one RakNet peer as server or client and ties it to the network views and the player loop.
 * InitializeServer and the Connect overloads start the peer, while connection results arrive later
 * as packets. NetworkUpdate then receives packets, passes them through DispatchPacket to the
 * master server client or to ProcessPacket, and sends view state at the send rate. Handlers read
 * the current packet from m_Packet, which is set only during a dispatch. Disconnect is the common
 * reset of session state, so values meant for a new session have to be stored after it.
 */
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "External/RakNet/PeerInterface.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TransferPPtr.h"
#include "Runtime/Utilities/LogAssert.h"

using RakNet::BitStream;
using RakNet::SystemAddress;

namespace
{
const unsigned short kFacilitatorPort = 50005;
const unsigned short kConnTesterPort = 10737;
const unsigned short kProxyPort = 10746;
// Every connect call: 12 attempts 500 ms apart.
const unsigned kConnectAttempts = 12;
// 12 attempts at 500 ms make about 6 seconds, the same span that NetworkUpdate allows pinged hosts
// to answer.
const unsigned kConnectInterval = 500;
const int kInitialBatchSize = 50;
// The host of the outside services, resolved when their address is 0.
std::string& ServiceHost()
{
    // Built on the first call, so it can be used whatever the order in which static objects are
    // set up.
    static std::string host;
    return host;
}

double DefaultClock()
{
    // Counts whole seconds, so measured spans can be off by almost one: a start at 10.9 reads as
    // 10, and 16.0 then counts as 6 seconds after only 5.1.
    return double(std::time(nullptr));
}

// Shared by all managers. The setters replace null with the default, so both pointers can be
// called without a test.
NetworkManager::ClockFunction* s_Clock = &DefaultClock;
// Read on the ping thread as a ping starts, so a ping already under way keeps the function it
// began with.
NetworkManager::PingFunction* s_PingFunction = &PingImpl;

SystemAddress ServiceAddress(unsigned short port)
{
    SystemAddress address;
    // Binary address 0 marks a host that is still to be looked up; the port is already final.
    address.binaryAddress = 0;
    address.port = port;
    return address;
}

// The built-in calls, on the manager in use.
void HandleNetworkInstantiate(RakNet::RPCParameters* p)
{
    // The transport calls a plain function without an object, so the manager is looked up on each
    // call. With no manager in place the call is dropped.
    if (NetworkManager* m = GetNetworkManagerPtr())
        m->RPCNetworkInstantiate(p);
}
void HandleReceiveViewIDBatch(RakNet::RPCParameters* p)
{
    if (NetworkManager* m = GetNetworkManagerPtr())
        m->RPCReceiveViewIDBatch(p);
}
void HandleRequestViewIDBatch(RakNet::RPCParameters* p)
{
    if (NetworkManager* m = GetNetworkManagerPtr())
        m->RPCRequestViewIDBatch(p);
}
void HandleNetworkDestroy(RakNet::RPCParameters* p)
{
    if (NetworkManager* m = GetNetworkManagerPtr())
        m->RPCNetworkDestroy(p);
}

std::string Formatted(const char* format, va_list args)
{
    // Longer messages are cut to 1023 characters plus the terminator. The argument list is used up
    // here, and ending it stays the caller's job.
    char buffer[1024];
    vsnprintf(buffer, sizeof(buffer), format, args);
    return buffer;
}

void LogAlways(const std::string& text)
{
    // Does not look at m_DebugLevel, so these failures are logged at any setting.
    DebugStringToFile(text.c_str(), 0, "", 0, kError);
}
} // namespace

NetworkManager::NetworkManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_FacilitatorID(ServiceAddress(kFacilitatorPort)),
      m_ConnTesterAddress(ServiceAddress(kConnTesterPort)), m_ProxyAddress(ServiceAddress(kProxyPort))
{
    // The manager owns the peer: it is created here and destroyed in MainThreadCleanup, or in the
    // destructor if that did not run.
    m_Peer = RakNet::CreatePeer();
    m_Peer->RegisterAsRemoteProcedureCall("__RPCNetworkInstantiate", &HandleNetworkInstantiate);
    m_Peer->RegisterAsRemoteProcedureCall("__RPCReceiveViewIDBatch", &HandleReceiveViewIDBatch);
    m_Peer->RegisterAsRemoteProcedureCall("__RPCRequestViewIDBatch", &HandleRequestViewIDBatch);
    m_Peer->RegisterAsRemoteProcedureCall("__RPCNetworkDestroy", &HandleNetworkDestroy);
    // The list is read once, here, and all scripted names share one handler. A name added to the
    // list later is not registered by this loop.
    for (const std::string& name : NetworkView::GetScriptedRPCNames())
        m_Peer->RegisterAsRemoteProcedureCall(name.c_str(), &NetworkView::NetworkViewRPCCallScript);
    // Timestamps need the clock exchange of the occasional ping.
    m_Peer->SetOccasionalPing(true);
    // Gives the session fields their idle values along the same path as a later disconnect. It
    // needs the peer, so it comes after the peer's creation.
    Disconnect(0, true);
}

NetworkManager::~NetworkManager()
{
    // Normally gone with MainThreadCleanup; an object destroyed without it
    // still stops its threads.
    m_PingThread.WaitForExit(true);
    // Queued pings still hold the reference taken in PingWrapper, and no thread will start them
    // any more to release it.
    for (Ping* ping : m_PingQueue)
        ping->Release();
    RakNet::DestroyPeer(m_Peer);
}

void NetworkManager::SetClockFunction(ClockFunction* clock)
{
    s_Clock = clock ? clock : &DefaultClock;
}

double NetworkManager::Clock()
{
    return s_Clock();
}

void NetworkManager::SetServiceHost(const std::string& host)
{
    ServiceHost() = host;
}

const std::string& NetworkManager::GetServiceHost()
{
    return ServiceHost();
}

// ---- Logging ----

namespace
{
// One of the manager's messages, logged when the debug level reaches the
// message's own.
void LogNetworkMessage(int debugLevel, int lowestLevel, int mode, const Object* context, const char* format, va_list args)
{
    // Tested before formatting, so a suppressed message costs almost nothing. With a debug level
    // of 1, NetworkInfo (1) is logged and NetworkLog (2) is not.
    if (debugLevel < lowestLevel)
        return;
    const std::string text = Formatted(format, args);
    DebugStringToFile(text.c_str(), 0, "", 0, mode, context ? context->GetInstanceID() : 0);
}
} // namespace

void NetworkManager::NetworkError(const Object* context, const char* format, ...) const
{
    va_list args;
    // The list has to be started and ended in the variadic function itself; the helper only
    // receives it.
    va_start(args, format);
    LogNetworkMessage(m_DebugLevel, 0, kError, context, format, args);
    va_end(args);
}

void NetworkManager::NetworkWarning(const Object* context, const char* format, ...) const
{
    va_list args;
    va_start(args, format);
    LogNetworkMessage(m_DebugLevel, 0, kError, context, format, args);
    va_end(args);
}

void NetworkManager::NetworkInfo(const Object* context, const char* format, ...) const
{
    va_list args;
    va_start(args, format);
    LogNetworkMessage(m_DebugLevel, 1, kLog, context, format, args);
    va_end(args);
}

void NetworkManager::NetworkLog(const Object* context, const char* format, ...) const
{
    va_list args;
    va_start(args, format);
    LogNetworkMessage(m_DebugLevel, 2, kLog, context, format, args);
    va_end(args);
}

int GetInternetReachability()
{
    return 2;
}

// ---- Stored form ----

template <class TransferFunction> void NetworkManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_DebugLevel, "m_DebugLevel");
    transfer.Transfer(m_Sendrate, "m_Sendrate");
    // m_PrefabToAsset is not stored, because it can be derived from this map.
    transfer.Transfer(m_AssetToPrefab, "m_AssetToPrefab", kHideInEditorMask);
}

IMPLEMENT_OBJECT_SERIALIZE(NetworkManager)

void NetworkManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    GlobalGameManager::AwakeFromLoad(mode);
    // Loading writes m_AssetToPrefab directly, past SetAssetToPrefab, so the reverse map has to be
    // rebuilt here.
    RebuildPrefabToAsset();
}

void NetworkManager::SetAssetToPrefab(const AssetToPrefab& map)
{
    // A caller may pass the manager's own map after changing it in place. The copy is then
    // skipped, but the reverse map is still rebuilt.
    if (&map != &m_AssetToPrefab)
        m_AssetToPrefab = map;
    RebuildPrefabToAsset();
}

void NetworkManager::RebuildPrefabToAsset()
{
    m_PrefabToAsset.clear();
    // If two assets name the same prefab, the one visited last wins: A to P and then B to P leaves
    // P to B.
    for (const auto& entry : m_AssetToPrefab)
        m_PrefabToAsset[entry.second] = entry.first;
}

// ---- Life cycle ----

void NetworkManager::MainThreadCleanup()
{
    // The tester was built with a reference to this manager, so it goes before the parts of the
    // manager are taken down.
    m_ConnTester.reset();
    m_PingThread.WaitForExit(true);
    RakNet::DestroyPeer(m_Peer);
    // GetTimestamp, StartPeer, SetUseNat and Disconnect test for null, and the destructor must not
    // get a pointer to a peer already destroyed.
    m_Peer = nullptr;
    for (Ping* ping : m_PingQueue)
        ping->Release();
    // The destructor walks the same queue, so leaving the entries would release their references
    // twice.
    m_PingQueue.clear();
    GlobalGameManager::MainThreadCleanup();
}

void NetworkManager::NetworkOnApplicationQuit()
{
    // The session is left alone unless the input manager confirms that the application is really
    // quitting.
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr || !input->ShouldQuit())
        return;
    Disconnect(100, true);
    // Disconnect leaves the settings that outlast a session, such as the view ID minimum, NAT use,
    // service addresses and proxy, so they are reset here one by one.
    m_MinimumAllocatableViewIDs = 100;
    m_ViewIDAllocator.SetMinAvailableViewIDs(100);
    SetUseNat(false);
    m_FacilitatorID = ServiceAddress(kFacilitatorPort);
    m_ConnTesterAddress = ServiceAddress(kConnTesterPort);
    m_ConnTesterStatus = -1;
    m_ConnTester.reset();
    m_MaxConnections = 0;
    m_PingThread.WaitForExit(true);
    m_ProxyAddress = ServiceAddress(kProxyPort);
    m_UseProxy = false;
    m_ProxyPassword.clear();
}

void NetworkManager::SetMinimumAllocatableViewIDs(int count)
{
    // Kept in two places: the allocator uses the new value at once, and the field supplies it
    // again when InitializeServer clears the allocator.
    m_MinimumAllocatableViewIDs = count;
    m_ViewIDAllocator.SetMinAvailableViewIDs(count);
}

double NetworkManager::GetTime() const
{
    // The timestamp is in milliseconds, so 1500 becomes 1.5 seconds.
    return double(GetTimestamp()) / 1000.0;
}

RakNet::Time NetworkManager::GetTimestamp() const
{
    // After MainThreadCleanup there is no peer, and the library's own clock answers instead.
    return m_Peer ? m_Peer->GetLocalTime() : RakNet::GetTime();
}

// ---- Connections ----

bool NetworkManager::StartPeer(unsigned short slots, int listenPort)
{
    // The range is checked before the cast to 16 bits, which would turn 65536 into 0. Port 0
    // itself is allowed and lets the system choose a free port.
    if (m_Peer == nullptr || listenPort < 0 || listenPort > 0xFFFF)
        return false;
    RakNet::SocketDescriptor socket(static_cast<unsigned short>(listenPort), "");
    // Anything but a fresh start counts as failure, including a peer that is already running.
    // Callers therefore disconnect first or test IsActive.
    return m_Peer->Startup(slots, 1, &socket, 1) == RakNet::kStarted;
}

int NetworkManager::InitializeServer(int connections, int listenPort, bool useNat)
{
    // Passing false keeps the incoming password and the security layer, which have to be set up
    // before the server starts and would otherwise be lost here.
    Disconnect(200, false);
    // Two slots more than the connections, and the transport holds at
    // its most: a negative count or a larger one cannot start.
    const int64_t slots = int64_t(connections) + 2;
    // The sum is made in 64 bits so that a count near the integer maximum cannot overflow, and the
    // test comes before the cast to 16 bits further down.
    if (connections < 0 || slots > RakNet::PeerInterface::kMaxConnectionSlots)
    {
        LogAlways("Failed to initialize network interface. Is the listen port already in use?");
        return kNetworkStartFailed;
    }
    m_MaxConnections = connections;
    SetUseNat(useNat);
    if (!StartPeer(static_cast<unsigned short>(slots), listenPort))
    {
        LogAlways("Failed to initialize network interface. Is the listen port already in use?");
        return kNetworkStartFailed;
    }
    // For 32 connections the peer has 34 slots but admits 32 incoming. The other two stay free for
    // connections it opens itself, such as those to the facilitator and the proxy below.
    m_Peer->SetMaximumIncomingConnections(static_cast<unsigned short>(connections));
    m_PlayerID = 0;
    m_HighestPlayerID = 0;
    // Disconnect set this mask to 0, with which NetworkUpdate would skip the views of all groups.
    m_SendingEnabled = kAllGroups;
    // The allocator is cleared first and then fed a batch for player 0, the server itself, so the
    // server has view IDs without requesting any.
    m_ViewIDAllocator.Clear(kInitialBatchSize, m_MinimumAllocatableViewIDs, 0, -1);
    m_ViewIDAllocator.FeedAvailableBatchOnServer(m_ViewIDAllocator.AllocateBatch(0));
    // Set before the message below, so that view scripts receiving it find the server state in
    // place.
    m_PeerType = kServer;
    NetworkInfo(nullptr, "Running as server. Player ID is 0.");
    // A failure to reach the facilitator is logged but does not stop the server, and the method
    // still reports success.
    if (m_UseNat && m_Peer->GetConnectionState(m_FacilitatorID) != RakNet::kIsConnected)
    {
        ResolveFacilitatorAddress();
        m_NatPunchthrough.SetFacilitator(m_FacilitatorID);
        if (m_Peer->Connect(m_FacilitatorID.ToString(false).c_str(), m_FacilitatorID.port, nullptr, 0, 0, kConnectAttempts,
                            kConnectInterval) != RakNet::kConnectionAttemptStarted)
            LogAlways(Format("Failed to connect to NAT facilitator at %s\n", m_FacilitatorID.ToString().c_str()));
    }
    // With a proxy the message is not sent here, since at this point the connection to the proxy
    // has yet to be started.
    if (!m_UseProxy)
    {
        SendToAllNetworkViews(kServerInitialized, 0);
        return kNetworkSuccess;
    }
    ResolveProxyAddress();
    if (m_Peer->Connect(m_ProxyAddress.ToString(false).c_str(), m_ProxyAddress.port, m_ProxyPassword.data(), int(m_ProxyPassword.size()), 0,
                        kConnectAttempts, kConnectInterval) != RakNet::kConnectionAttemptStarted)
        LogAlways(Format("Failed to connect to proxy server at %s.", m_ProxyAddress.ToString().c_str()));
    return kNetworkSuccess;
}

int NetworkManager::Connect(const std::vector<std::string>& hosts, int remotePort, int listenPort, const std::string& password)
{
    if (hosts.empty())
    {
        LogAlways("Empty host IP list given in Connect\n");
        return kNetworkEmptyHostList;
    }
    // The single-host overload disconnects first and connects directly. The path below only pings
    // the hosts and keeps a peer that is already running.
    if (hosts.size() == 1)
        return Connect(hosts[0], remotePort, listenPort, password);
    // No connection is made here yet, so the password waits in the member. An empty password
    // leaves the stored one unchanged.
    if (!password.empty())
        m_ServerPassword = password;
    for (const std::string& host : hosts)
    {
        if (host.empty())
            continue;
        // The peer is started for the first host that is not empty; for later hosts it is already
        // active.
        if (!m_Peer->IsActive() && !StartPeer(2, listenPort))
        {
            LogAlways("Failed to initialize network connection before connecting.");
            return kNetworkStartFailed;
        }
        m_Peer->Ping(host.c_str(), static_cast<unsigned short>(remotePort), false);
        SystemAddress pinged;
        // A host from which no address can be set has still been pinged, but it is not recorded in
        // m_PingedHosts.
        if (pinged.SetBinaryAddress(host.c_str()))
        {
            pinged.port = static_cast<uint16_t>(remotePort);
            m_PingedHosts.push_back(pinged);
        }
        m_PingConnecting = true;
        // Set again for each host, so the 6 seconds in NetworkUpdate count from the last ping
        // sent.
        m_PingConnectStart = s_Clock();
    }
    return kNetworkSuccess;
}

int NetworkManager::Connect(const std::string& host, int remotePort, int listenPort, const std::string& password)
{
    // Clears the server address and password of the former session, so the overload called below
    // stores the new ones afterwards.
    Disconnect(200, true);
    if (!StartPeer(2, listenPort))
    {
        LogAlways("Failed to initialize network connection before connecting.");
        return kNetworkStartFailed;
    }
    return Connect(host, remotePort, password);
}

int NetworkManager::ConnectToServer(const char* host, int port, const std::string& password)
{
    // Unlike a listening port, a remote port of 0 is refused. The result is a RakNet code rather
    // than one of the manager's, so callers compare it with kConnectionAttemptStarted.
    if (port <= 0 || port > 0xFFFF)
        return RakNet::kInvalidParameter;
    return m_Peer->Connect(host, static_cast<unsigned short>(port), password.data(), int(password.size()), 0, kConnectAttempts,
                           kConnectInterval);
}

int NetworkManager::Connect(const std::string& host, int remotePort, const std::string& password)
{
    // This overload reaches the server directly or through the proxy. Punch-through belongs to the
    // overload that takes a GUID.
    SetUseNat(false);
    if (m_UseProxy)
    {
        ResolveProxyAddress();
        // The proxy gets its own password. The address and password of the real server are kept in
        // members once the attempt has started.
        if (ConnectToServer(m_ProxyAddress.ToString(false).c_str(), m_ProxyAddress.port, m_ProxyPassword) !=
            RakNet::kConnectionAttemptStarted)
        {
            LogAlways(Format("Failed to connect to proxy server at %s\n", m_ProxyAddress.ToString().c_str()));
            return kNetworkStartFailed;
        }
        NetworkInfo(nullptr, "Sent connect request to proxy at %s\n", m_ProxyAddress.ToString().c_str());
        m_ServerAddress.SetBinaryAddress(host.c_str());
        m_ServerAddress.port = static_cast<uint16_t>(remotePort);
        if (!password.empty())
            m_ServerPassword = password;
    }
    else if (ConnectToServer(host.c_str(), remotePort, password) != RakNet::kConnectionAttemptStarted)
    {
        LogAlways("Failed to connect. This is caused by an incorrect parameters, internal error or too many existing connections.");
        return kNetworkConnectRefused;
    }
    NetworkInfo(nullptr, "Running as client. No player ID set yet.");
    // Success means only that an attempt was started; m_PeerType is not set to kClient here.
    return kNetworkSuccess;
}

int NetworkManager::Connect(RakNet::RakNetGUID server, int listenPort, const std::string& password)
{
    // A server behind an address translator is reached through the
    // facilitator, which introduces both sides for the punch-through.
    SetUseNat(true);
    // Leaves m_UseNat alone, so the plugin attached above stays in place for the new session.
    Disconnect(200, true);
    if (!StartPeer(2, listenPort))
    {
        LogAlways("Failed to initialize network connection before connecting.");
        return kNetworkStartFailed;
    }
    RakNet::RakSleep(1);
    ResolveFacilitatorAddress();
    // The facilitator is contacted with an empty password, because the one passed in belongs to
    // the server and is stored below.
    if (ConnectToServer(m_FacilitatorID.ToString(false).c_str(), m_FacilitatorID.port, std::string()) != RakNet::kConnectionAttemptStarted)
    {
        LogAlways(Format("Failed to connect to NAT facilitator at %s\n", m_FacilitatorID.ToString().c_str()));
        return kNetworkStartFailed;
    }
    NetworkInfo(nullptr, "Sent connect request to facilitator at %s\n", m_FacilitatorID.ToString().c_str());
    if (!password.empty())
        m_ServerPassword = password;
    // Kept because this connection goes to the facilitator, which does not yet say which server is
    // wanted.
    m_ServerGUID = server;
    return kNetworkSuccess;
}

void NetworkManager::SetUseNat(bool useNat)
{
    // Without this test, repeated calls would attach the plugin twice or detach one that is not
    // attached.
    if (useNat == m_UseNat)
        return;
    // Recorded even when there is no peer, in which case no plugin is touched.
    m_UseNat = useNat;
    if (m_Peer == nullptr)
        return;
    if (useNat)
        m_Peer->AttachPlugin(&m_NatPunchthrough);
    else
        m_Peer->DetachPlugin(&m_NatPunchthrough);
}

void NetworkManager::ResolveFacilitatorAddress()
{
    ResolveAddress(m_FacilitatorID, ServiceHost().c_str(), nullptr, "Cannot resolve facilitator address");
}

void NetworkManager::ResolveProxyAddress()
{
    ResolveAddress(m_ProxyAddress, ServiceHost().c_str(), nullptr, "Cannot resolve proxy address");
}

SystemAddress NetworkManager::GetFacilitatorAddress(bool resolve)
{
    if (resolve)
        ResolveFacilitatorAddress();
    return m_FacilitatorID;
}

void NetworkManager::SwapFacilitatorID(const SystemAddress& newFacilitator)
{
    m_Peer->CloseConnection(m_FacilitatorID, true, 0, RakNet::kPriorityLow);
    // The state test below asks about the old address after m_FacilitatorID has already been
    // replaced.
    m_OldFacilitatorID = m_FacilitatorID;
    m_FacilitatorID = newFacilitator;
    m_NatPunchthrough.SetFacilitator(newFacilitator);
    // Closing is queued, so a peer that was connected still reports so here.
    if (m_Peer->GetConnectionState(m_OldFacilitatorID) == RakNet::kIsConnected &&
        ConnectToServer(m_FacilitatorID.ToString(false).c_str(), m_FacilitatorID.port, std::string()) != RakNet::kConnectionAttemptStarted)
        NetworkError(nullptr, "Internal problem connecting to new facilitator address");
}

int NetworkManager::TestConnection(bool forceNATType, bool forceTest)
{
    // -1 stands for no result yet. Any other value is returned as it is until forceTest asks for a
    // new run.
    if (m_ConnTesterStatus != -1 && !forceTest)
        return m_ConnTesterStatus;
    if (!m_ConnTester)
    {
        // The tester takes its address when it is built, so the address has to be resolved before
        // that.
        if (m_ConnTesterAddress.binaryAddress == 0)
            ResolveAddress(m_ConnTesterAddress, ServiceHost().c_str(), nullptr,
                           "Cannot resolve connection tester address, you must be connected to the internet before performing this or set "
                           "the address to something accessible to you.");
        m_ConnTester = std::make_unique<ConnectionTester>(m_ConnTesterAddress, *this);
    }
    // The value returned here may be followed by others, because NetworkUpdate refreshes the
    // status each frame while the tester exists. Callers can poll this method.
    m_ConnTesterStatus = m_ConnTester->RunTest(forceNATType);
    return m_ConnTesterStatus;
}

void NetworkManager::SetConnTesterAddress(const SystemAddress& address)
{
    m_ConnTesterAddress = address;
    if (!m_ConnTester)
        m_ConnTester = std::make_unique<ConnectionTester>(address, *this);
    m_ConnTester->SetAddress(address);
    // Drops the result obtained from the former address.
    m_ConnTesterStatus = -1;
}

void NetworkManager::Disconnect(int blockMilliseconds, bool resetParameters)
{
    if (MasterServerInterface* masterServer = GetMasterServerInterfacePtr())
    {
        masterServer->UnregisterHost();
        masterServer->Disconnect();
    }
    // A negative time is raised to 0, because the unsigned cast would turn -1 into a wait of
    // 4294967295 ms.
    if (m_Peer)
        m_Peer->Shutdown(unsigned(std::max(blockMilliseconds, 0)), 0, RakNet::kPriorityLow);
    // Sent while m_PeerType and the player table still describe the ending session. The test keeps
    // an idle manager, as during construction, from announcing a disconnect that did not happen.
    if (m_PeerType == kServer || m_PeerType == kClient)
        SendToAllNetworkViews(kDisconnectedFromServer, RakNet::kIdDisconnectionNotification);
    if (resetParameters && m_Peer)
    {
        m_Peer->DisableSecurity();
        m_Peer->SetIncomingPassword(nullptr, 0);
    }
    // The per-player marks in the views go together with m_UsedInitIndices below. Otherwise a
    // player given index 0 in the next session would look already served.
    for (ListNode<NetworkView>& node : m_AllSources)
        node.GetData()->ClearInitStateAndOwner();
    m_Players.clear();
    m_RPCBuffer.clear();
    m_RPCBufferShares.clear();
    m_BatchesGiven.clear();
    m_PeerType = kDisconnected;
    m_MessageQueueRunning = true;
    m_SendingEnabled = 0;
    m_LevelPrefix = 0;
    m_ServerAddress = RakNet::UNASSIGNED_SYSTEM_ADDRESS;
    m_ServerPassword.clear();
    m_HighestPlayerID = 0;
    // Player ID 0 belongs to the server, so -1 has to stand for no ID.
    m_PlayerID = -1;
    // Lets the first send happen at once even at time 0: with 15 sends a second, the limit is -1 +
    // 0.067 = -0.933.
    m_LastSendTime = -1.0f;
    m_PingConnecting = false;
    m_PingedHosts.clear();
    m_UsedInitIndices.clear();
}

void NetworkManager::CloseConnection(int playerIndex, bool notify)
{
    SystemAddress address = GetSystemAddressFromIndex(playerIndex);
    // An index that is not in the player table yields the unassigned address.
    if (!address.IsAssigned())
    {
        LogAlways("Couldn't close connection because the player is not connected.");
        return;
    }
    // The entry stays in m_Players at this point; MsgClientDidDisconnect is where it is erased.
    m_Peer->CloseConnection(address, notify, 0, RakNet::kPriorityLow);
}

void NetworkManager::InitializeSecurity()
{
    // RakNet sets up security before the peer starts. A server started next keeps it, while
    // connecting as a client resets it.
    if (m_Peer->IsActive())
    {
        LogAlways("You may not be connected when initializing security layer.");
        return;
    }
    m_Peer->InitializeSecurity();
}

void NetworkManager::SetIncomingPassword(const std::string& password)
{
    // An empty password is passed as null with length 0, which means that no password is required.
    m_Peer->SetIncomingPassword(password.empty() ? nullptr : password.data(), int(password.size()));
}

std::string NetworkManager::GetIncomingPassword() const
{
    int length = 0;
    // The first call, without a buffer, only asks for the length; the second fills a string of
    // that size.
    m_Peer->GetIncomingPassword(nullptr, &length);
    std::string password(size_t(length), '\0');
    m_Peer->GetIncomingPassword(password.data(), &length);
    return password;
}

bool NetworkManager::IsPasswordProtected() const
{
    int length = 0;
    m_Peer->GetIncomingPassword(nullptr, &length);
    return length != 0;
}

void NetworkManager::SetMaxConnections(int connections)
{
    if (connections < -1)
    {
        NetworkError(nullptr, "SetMaxConnections: %d is not a connection count; use -1 or more.", connections);
        return;
    }
    // -1 freezes the limit at the current number: with 3 players connected it becomes 3, so nobody
    // else gets in while they stay.
    if (connections == -1)
        connections = int(m_Players.size());
    // Holds the value in 16 bits before the cast: 70000 becomes 65535 instead of wrapping to 4464.
    connections = std::clamp(connections, 0, 0xFFFF);
    m_Peer->SetMaximumIncomingConnections(static_cast<unsigned short>(connections));
    m_MaxConnections = connections;
}

void NetworkManager::SetSimulation(int level)
{
    switch (level)
    {
    case kBroadbandSimulation:
        // The arguments are the send limit in bits per second, the least extra ping in
        // milliseconds and its random variation. The dial-up case thus adds 150 ms and up to 100
        // more.
        m_Peer->ApplyNetworkSimulator(1000000, 20, 0);
        break;
    case kDSLSimulation:
        m_Peer->ApplyNetworkSimulator(700000, 40, 0);
        break;
    case kISDNSimulation:
        m_Peer->ApplyNetworkSimulator(128000, 60, 0);
        break;
    case kDialUpSimulation:
        m_Peer->ApplyNetworkSimulator(56000, 150, 100);
        break;
    default:
        // Any other level ends up here, and the zeros lift both the limit and the delay.
        m_Peer->ApplyNetworkSimulator(0, 0, 0);
        break;
    }
}

// ---- The per-frame update ----

void NetworkManager::PingWrapper(Ping* ping)
{
    if (ping == nullptr)
        return;
    // This reference passes to the ping thread, which releases it.
    ping->Retain();
    // One ping runs at a time, and the others wait for NetworkUpdate to find the thread idle. A
    // ping passed in just after the thread finished can start ahead of queued ones.
    if (!m_PingThread.IsRunning())
    {
        // The previous run has to be waited for before the thread object is started again.
        m_PingThread.WaitForExit(true);
        m_PingThread.SetName("OrvikNetPing");
        m_PingThread.Run(&NetworkManager::PingThreadMain, ping);
    }
    else
        m_PingQueue.push_back(ping);
}

void NetworkManager::SetPingFunction(PingFunction* function)
{
    s_PingFunction = function ? function : &PingImpl;
}

void* NetworkManager::PingThreadMain(void* userData)
{
    // Runs off the main thread, and being static it touches no manager state. The ping comes with
    // the reference that this side must give up.
    s_PingFunction(static_cast<Ping*>(userData));
    return nullptr;
}

void NetworkManager::DispatchPacket(RakNet::Packet* packet)
{
    // Handlers such as MsgClientDidDisconnect take the sender from this member.
    m_Packet = packet;
    // The transport delivers no empty packet; one made elsewhere is dropped.
    if (packet == nullptr || packet->data == nullptr || packet->length == 0)
    {
        m_Packet = nullptr;
        return;
    }
    uint8_t id = packet->data[0];
    // A timestamped packet has its marker in byte 0 and the time in bytes 1 to 8, so the real
    // identifier is byte 9 and at least 10 bytes are needed. A shorter packet keeps the timestamp
    // identifier.
    if (id == RakNet::kIdTimestamp && packet->length >= 10)
        id = packet->data[9];
    // The master server's packets are its client's.
    MasterServerInterface* masterServer = GetMasterServerInterfacePtr();
    if (masterServer && packet->systemAddress == masterServer->GetAddress())
        masterServer->ProcessPacket(packet);
    else
        ProcessPacket(id);
    // NetworkUpdate frees the packet right after this call, so the pointer must not outlive it.
    m_Packet = nullptr;
}

void NetworkManager::NetworkUpdate()
{
    m_Packet = nullptr;
    // While the queue is paused nothing is taken out, and packets wait in the transport.
    RakNet::Packet* packet = m_MessageQueueRunning ? m_Peer->Receive() : nullptr;
    if (m_PingConnecting && s_Clock() - m_PingConnectStart >= 6.0)
    {
        // Cleared before the message goes out, so a script that answers the failure with a new
        // Connect does not have its fresh state wiped.
        m_PingConnecting = false;
        m_PingedHosts.clear();
        NetworkError(nullptr, "Unable to connect internally to NAT target(s), no response.");
        SendToAllNetworkViews(kConnectionAttemptFailed, kNetworkNoHostAnswered);
    }
    if (!m_PingQueue.empty() && !m_PingThread.IsRunning())
    {
        // The thread releases the queue's reference when it is done.
        Ping* ping = m_PingQueue.front();
        m_PingQueue.pop_front();
        m_PingThread.WaitForExit(true);
        m_PingThread.SetName("OrvikNetPing");
        m_PingThread.Run(&NetworkManager::PingThreadMain, ping);
    }
    if (m_ConnTester)
        m_ConnTesterStatus = m_ConnTester->Update();
    while (packet != nullptr)
    {
        DispatchPacket(packet);
        m_Peer->DeallocatePacket(packet);
        // The flag is tested again for each packet, because handling the last one may have paused
        // the queue. The rest then wait for a later frame.
        packet = m_MessageQueueRunning ? m_Peer->Receive() : nullptr;
    }
    m_Packet = nullptr;
    // Tested after the packets, since handling one of them may have shut the peer down.
    if (!m_Peer->IsActive())
        return;
    TimeManager* time = GetTimeManagerPtr();
    float now = time ? float(time->GetRealtime()) : 0.0f;
    // A rate of 0 or less turns state sending off and also keeps the division from meeting zero. A
    // rate of 15 means at least 0.067 seconds between sends.
    if (m_Sendrate > 0.0f && now > m_LastSendTime + 1.0f / m_Sendrate && !m_Players.empty())
    {
        // Each view's group must be enabled for sending; a client sends only
        // the views it owns, to its server.
        for (NetworkViewList::iterator it = m_Sources.begin(); it != m_Sources.end();)
        {
            NetworkView* view = it->GetData();
            // Moved on before the view is used, so a view that leaves the list while sending does
            // not break the loop.
            ++it;
            if ((m_SendingEnabled & NetworkGroupBit(int(view->GetGroup()))) == 0)
                continue;
            if (IsClient())
            {
                if (view->GetOwnerAddress() == m_Peer->GetInternalID())
                    view->Send(m_ServerAddress, false);
            }
            else
                view->SendToAllButOwner();
        }
        // Set to the current frame's time, so intervals round up to whole frames: with 50 ms
        // frames, 15 sends a second (66.7 ms) become one every 100 ms.
        m_LastSendTime = now;
    }
    RakNet::RakSleep(0);
}

// ---- Players and groups ----

PlayerTable* NetworkManager::GetPlayerEntry(int playerIndex)
{
    // The pointer returned leads into m_Players and must not be kept across anything that can add
    // or erase players, including messages to scripts.
    for (PlayerTable& p : m_Players)
        if (p.playerIndex == playerIndex)
            return &p;
    return nullptr;
}

PlayerTable* NetworkManager::GetPlayerEntry(const SystemAddress& address)
{
    for (PlayerTable& p : m_Players)
        if (p.playerAddress == address)
            return &p;
    return nullptr;
}

SystemAddress NetworkManager::GetSystemAddressFromIndex(int playerIndex)
{
    PlayerTable* p = GetPlayerEntry(playerIndex);
    return p ? p->playerAddress : RakNet::UNASSIGNED_SYSTEM_ADDRESS;
}

int NetworkManager::GetIndexFromSystemAddress(const SystemAddress& address)
{
    PlayerTable* p = GetPlayerEntry(address);
    return p ? p->playerIndex : -1;
}

void NetworkManager::GetConnections(int* out) const
{
    // The caller provides room for at least as many integers as there are players, as no size is
    // checked or returned.
    for (size_t i = 0; i < m_Players.size(); ++i)
        out[i] = m_Players[i].playerIndex;
}

namespace
{
bool IsGroup(int group)
{
    return group >= 0 && group < 32;
}
} // namespace

bool NetworkManager::RefuseGroup(int group) const
{
    // True means refused, so callers leave when they get it. The error has then been reported
    // already.
    if (IsGroup(group))
        return false;
    NetworkError(nullptr, "Groups must be between 0 and 31.");
    return true;
}

bool NetworkManager::MaySend(int group) const
{
    // Tests the manager's own mask, while MaySendToPlayer tests the mask of one player. Neither
    // checks the range, so the group must already be 0 to 31.
    return (m_SendingEnabled & NetworkGroupBit(group)) != 0;
}

bool NetworkManager::MaySendToPlayer(const SystemAddress& address, int group)
{
    PlayerTable* p = GetPlayerEntry(address);
    if (p == nullptr)
    {
        NetworkInfo(nullptr, "NetworkPlayer instance not found for address %s, probably not connected", address.ToString().c_str());
        return false;
    }
    return (p->sendEnabled & NetworkGroupBit(group)) != 0;
}

bool NetworkManager::MayReceiveFromPlayer(const SystemAddress& address, int group)
{
    PlayerTable* p = GetPlayerEntry(address);
    // An unknown sender is refused without a message, whereas MaySendToPlayer logs one.
    return p != nullptr && (p->receiveEnabled & NetworkGroupBit(group)) != 0;
}

void NetworkManager::SetSendingGroupEnabled(int group, bool enabled)
{
    if (RefuseGroup(group))
        return;
    if (enabled)
        m_SendingEnabled |= NetworkGroupBit(group);
    else
        m_SendingEnabled &= ~NetworkGroupBit(group);
}

void NetworkManager::SetSendingGroupEnabled(int playerIndex, int group, bool enabled)
{
    if (RefuseGroup(group))
        return;
    PlayerTable* p = GetPlayerEntry(playerIndex);
    if (p == nullptr)
    {
        LogAlways("SetSendingEnabled failed because the player is not connected.");
        return;
    }
    NetworkInfo(nullptr, enabled ? "Enabling sending group %d for player %d" : "Disabling sending group %d for player %d", group,
                playerIndex);
    if (enabled)
        p->sendEnabled |= NetworkGroupBit(group);
    else
        p->sendEnabled &= ~NetworkGroupBit(group);
}

void NetworkManager::SetReceivingGroupEnabled(int playerIndex, int group, bool enabled)
{
    if (RefuseGroup(group))
        return;
    PlayerTable* p = GetPlayerEntry(playerIndex);
    if (p == nullptr)
    {
        LogAlways("SetReceivingEnabled failed because the player is not connected.");
        return;
    }
    if (enabled)
        p->receiveEnabled |= NetworkGroupBit(group);
    else
        p->receiveEnabled &= ~NetworkGroupBit(group);
}

int NetworkManager::GetValidInitIndex()
{
    // A reused index is a new player to every view: not yet served, in scope.
    for (size_t i = 0; i < m_UsedInitIndices.size(); ++i)
    {
        // Takes the lowest free index: with 0, 1 and 2 in use, the index of a player who leaves
        // from 1 goes to the next one who joins.
        if (!m_UsedInitIndices.test(i))
        {
            m_UsedInitIndices.set(i);
            for (ListNode<NetworkView>& node : m_AllSources)
            {
                node.GetData()->SetInitState(unsigned(i), false);
                node.GetData()->SetScope(unsigned(i), true);
            }
            return int(i);
        }
    }
    size_t index = m_UsedInitIndices.size();
    // An index past the end has not been given out since the set was last cleared, so the views
    // hold no marks of an earlier player to reset.
    m_UsedInitIndices.resize(index + 1);
    m_UsedInitIndices.set(index);
    return int(index);
}

void NetworkManager::MsgClientDidDisconnect()
{
    // This form works only while a packet is being dispatched; at other times there is no sender
    // and nothing happens.
    if (m_Packet)
        MsgClientDidDisconnect(m_Packet->systemAddress);
}

void NetworkManager::MsgClientDidDisconnect(const SystemAddress& address)
{
    PlayerTable* p = GetPlayerEntry(address);
    // An entry with index -1 has no player ID, so there is no player to announce.
    if (p == nullptr || p->playerIndex == -1)
    {
        LogAlways("A client which was not in the connected player list disconnected. ???");
        return;
    }
    // Marked before the message, since the entry is still in the table while the scripts run.
    p->isDisconnected = true;
    // Copied because p may no longer be valid once the scripts have run.
    int playerIndex = p->playerIndex;
    SendToAllNetworkViews(kPlayerDisconnected, playerIndex);
    // The scripts may have changed the table: find the entry again.
    auto it =
        std::find_if(m_Players.begin(), m_Players.end(), [playerIndex](const PlayerTable& e) { return e.playerIndex == playerIndex; });
    if (it == m_Players.end())
        return;
    // Frees the index for GetValidInitIndex. The bounds are tested because the entry may have no
    // index and the scripts may have emptied the set.
    if (it->initIndex >= 0 && size_t(it->initIndex) < m_UsedInitIndices.size())
        m_UsedInitIndices.reset(size_t(it->initIndex));
    m_Players.erase(it);
}

void NetworkManager::ClientConnectionDisconnected(int reason)
{
    SendToAllNetworkViews(kDisconnectedFromServer, reason);
    // Changed after the message, so scripts still see the client state. A later Disconnect then
    // finds kDisconnected and does not announce the loss a second time.
    m_PeerType = kDisconnected;
    m_Players.clear();
}

// ---- Identity ----

SystemAddress NetworkManager::GetPlayerAddress() const
{
    return m_Peer->GetInternalID();
}

std::string NetworkManager::GetIPAddress() const
{
    return m_Peer->IsActive() ? m_Peer->GetInternalID().ToString(false) : std::string();
}

int NetworkManager::GetPort() const
{
    return m_Peer->IsActive() ? m_Peer->GetInternalID().port : 0;
}

std::string NetworkManager::GetExternalIP() const
{
    // This is the address under which others see the peer. It is unknown until a remote system has
    // reported it, and the result is then empty.
    SystemAddress external = m_Peer->GetExternalID(RakNet::UNASSIGNED_SYSTEM_ADDRESS);
    return external.IsAssigned() ? external.ToString(false) : std::string();
}

int NetworkManager::GetExternalPort() const
{
    SystemAddress external = m_Peer->GetExternalID(RakNet::UNASSIGNED_SYSTEM_ADDRESS);
    return external.IsAssigned() ? external.port : 0;
}

std::string NetworkManager::GetGUID() const
{
    return m_Peer->GetMyGUID().ToString();
}

std::string NetworkManager::GetIPAddress(int playerIndex)
{
    // Index -2 is not looked up in the player table here: on a server that uses the proxy, it asks
    // for the proxy's address.
    if (playerIndex == -2 && IsServer() && m_UseProxy)
        return m_ProxyAddress.ToString(false);
    PlayerTable* p = GetPlayerEntry(playerIndex);
    return p ? p->playerAddress.ToString(false) : std::string();
}

int NetworkManager::GetPort(int playerIndex)
{
    if (playerIndex == -2 && IsServer() && m_UseProxy)
        return m_RelayPort;
    PlayerTable* p = GetPlayerEntry(playerIndex);
    return p ? p->playerAddress.port : 0;
}

std::string NetworkManager::GetGUID(int playerIndex)
{
    if (playerIndex == -2 && IsServer() && m_UseProxy)
        return m_Peer->GetGuidFromSystemAddress(m_ProxyAddress).ToString();
    PlayerTable* p = GetPlayerEntry(playerIndex);
    // An unknown player yields the text 0 here, while GetIPAddress returns an empty string.
    return p ? p->guid : std::string("0");
}

int NetworkManager::GetLastPing(int playerIndex)
{
    return m_Peer->GetLastPing(GetSystemAddressFromIndex(playerIndex));
}

int NetworkManager::GetAveragePing(int playerIndex)
{
    return m_Peer->GetLastPing(GetSystemAddressFromIndex(playerIndex));
}

std::string NetworkManager::GetStats(int position)
{
    RakNet::RakNetStatistics statistics;
    char buffer[8000];
    if (IsClient())
    {
        // A client has one link to report, the one to its server, so the position is ignored.
        if (!m_Peer->GetStatistics(m_ServerAddress, &statistics))
            return std::string();
        RakNet::StatisticsToString(&statistics, buffer, sizeof(buffer), 1);
        return buffer;
    }
    // The position counts table entries and is not a player index: with players 1 and 4 connected,
    // position 1 is player 4.
    if (!IsServer() || position < 0 || size_t(position) >= m_Players.size())
        return std::string();
    if (!m_Peer->GetStatistics(m_Players[size_t(position)].playerAddress, &statistics))
        return std::string();
    RakNet::StatisticsToString(&statistics, buffer, sizeof(buffer), 1);
    return Format("Player %d\n", position) + buffer;
}

// ---- Registration ----

Object* NetworkManager::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(NetworkManager, label)(label, mode);
}

void NetworkManager::RegisterClass()
{
    // The base class is named as parent below, so it has to be registered first. The test avoids
    // registering it twice.
    if (Object::ClassIDToRTTI(CLASS_GlobalGameManager) == nullptr)
        GlobalGameManager::RegisterClass();
    Object::RegisterClass(CLASS_NetworkManager, CLASS_GlobalGameManager, "NetworkManager", sizeof(NetworkManager), PRODUCE, false, false);
}

namespace
{
void ForwardNetworkUpdate()
{
    // The stage can run while no manager exists, and the frame then does nothing here.
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->NetworkUpdate();
}
} // namespace

// The frame's network stage runs the manager's update once per frame.
void NetworkManager::InitializeClass()
{
    gPlayerLoopModuleStages.NetworkManagerUpdate = &ForwardNetworkUpdate;
}

void NetworkManager::CleanupClass()
{
    // Empties the stage so that the loop no longer calls into this class after its cleanup.
    gPlayerLoopModuleStages.NetworkManagerUpdate = nullptr;
}

void RegisterClass_NetworkManager()
{
    RegisterInitializeClassCallback(CLASS_NetworkManager, NetworkManager::RegisterClass, NetworkManager::InitializeClass, nullptr,
                                    NetworkManager::CleanupClass);
}

NetworkManager& GetNetworkManager()
{
    return static_cast<NetworkManager&>(GetManagerFromContext(ManagerContext::kNetworkManager));
}

NetworkManager* GetNetworkManagerPtr()
{
    // The result can be null, and callers in the callbacks above test for it. The reference form
    // is for places where the manager must exist.
    return static_cast<NetworkManager*>(GetManagerPtrFromContext(ManagerContext::kNetworkManager));
}
