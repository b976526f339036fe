// The multiplayer layer's internal calls: "OrvikEngine.NetworkPlayer",
// "NetworkViewID", "Ping", "NetworkView", "Network", "BitStream",
// "MasterServer" and "NetworkMessageInfo", 114 names in one table. Nearly
// every call forwards to the network manager, a view, the stream's packer or
// the master-server client; the multiplayer layer reports its own errors.
#include <cstdint>
#include <string>
#include <vector>

#include "External/RakNet/RakNetTypes.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace
{
typedef ReadOnlyScriptingObjectOfType<NetworkView> NetworkViewArg;
typedef ScriptingObjectWithIntPtrField<Ping> PingArg;

static_assert(sizeof(NetworkViewID) == 12, "the managed view ID is three 32-bit fields");

// ---- NetworkPlayer

MonoString* NetworkPlayer_CUSTOM_Internal_GetIPAddress(int player)
{
    return scripting_string_new(GetNetworkManager().GetIPAddress(player));
}
int NetworkPlayer_CUSTOM_Internal_GetPort(int player)
{
    return GetNetworkManager().GetPort(player);
}
MonoString* NetworkPlayer_CUSTOM_Internal_GetExternalIP()
{
    return scripting_string_new(GetNetworkManager().GetExternalIP());
}
int NetworkPlayer_CUSTOM_Internal_GetExternalPort()
{
    return GetNetworkManager().GetExternalPort();
}
MonoString* NetworkPlayer_CUSTOM_Internal_GetLocalIP()
{
    return scripting_string_new(GetLocalIP());
}
int NetworkPlayer_CUSTOM_Internal_GetLocalPort()
{
    return GetNetworkManager().GetPort();
}
int NetworkPlayer_CUSTOM_Internal_GetPlayerIndex()
{
    return GetNetworkManager().GetPlayerID();
}
MonoString* NetworkPlayer_CUSTOM_Internal_GetGUID(int player)
{
    return scripting_string_new(GetNetworkManager().GetGUID(player));
}
MonoString* NetworkPlayer_CUSTOM_Internal_GetLocalGUID()
{
    return scripting_string_new(GetNetworkManager().GetGUID());
}

// ---- NetworkViewID

NetworkViewID NetworkViewID_Get_Custom_PropUnassigned()
{
    return NetworkViewID::GetUnassignedViewID();
}
bool NetworkViewID_CUSTOM_INTERNAL_CALL_Internal_IsMine(const NetworkViewID* id)
{
    return GetNetworkManager().WasViewIdAllocatedByMe(*id);
}
void NetworkViewID_CUSTOM_INTERNAL_CALL_Internal_GetOwner(const NetworkViewID* id, int* player)
{
    *player = GetNetworkManager().GetNetworkViewIDOwner(*id);
}
MonoString* NetworkViewID_CUSTOM_INTERNAL_CALL_Internal_GetString(const NetworkViewID* id)
{
    return scripting_string_new(id->ToString());
}
bool NetworkViewID_CUSTOM_INTERNAL_CALL_Internal_Compare(const NetworkViewID* a, const NetworkViewID* b)
{
    return *a == *b;
}

// ---- Ping: the binding holds one reference of the native ping, the ping
// thread another until it has measured.

void Ping_CUSTOM_Ping(MonoObject* self, MonoString* address)
{
    Ping* ping = new Ping(ICallString(address).AsUTF8());
    PingArg(self).SetPtr(ping);
    GetNetworkManager().PingWrapper(ping);
}
void Ping_CUSTOM_DestroyPing(MonoObject* self)
{
    PingArg arg(self);
    if (Ping* ping = arg.GetPtr())
    {
        arg.SetPtr(nullptr);
        ping->Release();
    }
}
bool Ping_Get_Custom_PropIsDone(MonoObject* self)
{
    Ping* ping = PingArg(self).GetPtr();
    return ping != nullptr && ping->GetIsDone();
}
// A destroyed ping has neither time nor address: the pointer-field exception.
int Ping_Get_Custom_PropTime(MonoObject* self)
{
    return PingArg(self).GetRef().GetTime();
}
MonoString* Ping_Get_Custom_PropIp(MonoObject* self)
{
    Ping& ping = PingArg(self).GetRef();
    return scripting_string_new(ping.GetIP());
}

// ---- NetworkView

void NetworkView_CUSTOM_Internal_RPC(MonoObject* self, MonoString* name, int mode, MonoArray* args)
{
    NetworkView& view = NetworkViewArg(self).GetReference();
    view.RPCCall(ICallString(name).AsUTF8(), mode, args);
}
void NetworkView_CUSTOM_Internal_RPC_Target(MonoObject* self, MonoString* name, int target, MonoArray* args)
{
    NetworkView& view = NetworkViewArg(self).GetReference();
    view.RPCCallSpecificTarget(ICallString(name).AsUTF8(), target, args);
}
MonoObject* NetworkView_Get_Custom_PropObserved(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(NetworkViewArg(self)->GetObserved());
}
void NetworkView_Set_Custom_PropObserved(MonoObject* self, MonoObject* component)
{
    NetworkView& view = NetworkViewArg(self).GetReference();
    view.SetObserved(ReadOnlyScriptingObjectOfType<Orvik::Component>(component).GetPtr());
}
int NetworkView_Get_Custom_PropStateSynchronization(MonoObject* self)
{
    return NetworkViewArg(self)->GetStateSynchronization();
}
void NetworkView_Set_Custom_PropStateSynchronization(MonoObject* self, int mode)
{
    NetworkViewArg(self)->SetStateSynchronization(mode);
}
void NetworkView_CUSTOM_Internal_GetViewID(MonoObject* self, NetworkViewID* id)
{
    *id = NetworkViewArg(self)->GetViewID();
}
void NetworkView_CUSTOM_INTERNAL_CALL_Internal_SetViewID(MonoObject* self, const NetworkViewID* id)
{
    NetworkViewArg(self)->SetViewID(*id);
}
int NetworkView_Get_Custom_PropGroup(MonoObject* self)
{
    return static_cast<int>(NetworkViewArg(self)->GetGroup());
}
void NetworkView_Set_Custom_PropGroup(MonoObject* self, int group)
{
    NetworkViewArg(self)->SetGroup(static_cast<unsigned>(group));
}
bool NetworkView_CUSTOM_SetScope(MonoObject* self, int player, bool relevant)
{
    return NetworkViewArg(self)->SetPlayerScope(player, relevant);
}
MonoObject* NetworkView_CUSTOM_INTERNAL_CALL_Find(const NetworkViewID* id)
{
    return Scripting::ScriptingWrapperFor(GetNetworkManager().ViewIDToNetworkView(*id));
}

// ---- Network

int Network_CUSTOM_InitializeServer(int connections, int port, bool useNat)
{
    return GetNetworkManager().InitializeServer(connections, port, useNat);
}
int Network_CUSTOM_Internal_InitializeServerDeprecated(int connections, int port)
{
    return GetNetworkManager().InitializeServer(connections, port, false);
}
MonoString* Network_Get_Custom_PropIncomingPassword()
{
    return scripting_string_new(GetNetworkManager().GetIncomingPassword());
}
void Network_Set_Custom_PropIncomingPassword(MonoString* password)
{
    GetNetworkManager().SetIncomingPassword(ICallString(password).AsUTF8());
}
int Network_Get_Custom_PropLogLevel()
{
    return GetNetworkManager().GetDebugLevel();
}
void Network_Set_Custom_PropLogLevel(int level)
{
    GetNetworkManager().SetDebugLevel(level);
}
void Network_CUSTOM_InitializeSecurity()
{
    GetNetworkManager().InitializeSecurity();
}
int Network_CUSTOM_Internal_ConnectToSingleIP(MonoString* ip, int remotePort, int listenPort, MonoString* password)
{
    return GetNetworkManager().Connect(ICallString(ip).AsUTF8(), remotePort, listenPort, ICallString(password).AsUTF8());
}
// Text that is no GUID leaves the GUID unassigned, which the manager's
// punch-through path refuses like any unknown server.
int Network_CUSTOM_Internal_ConnectToGuid(MonoString* guid, MonoString* password)
{
    RakNet::RakNetGUID server;
    server.FromString(ICallString(guid).AsUTF8().c_str());
    return GetNetworkManager().Connect(server, 0, ICallString(password).AsUTF8());
}
// A null element is an empty host, which the manager skips.
int Network_CUSTOM_Internal_ConnectToIPs(MonoArray* ips, int remotePort, int listenPort, MonoString* password)
{
    std::vector<std::string> hosts;
    const int count = scripting_array_length_safe(ips);
    hosts.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        hosts.push_back(ICallString(reinterpret_cast<MonoString*>(Scripting::GetScriptingArrayObjectElementNoRefImpl(ips, i))).AsUTF8());
    return GetNetworkManager().Connect(hosts, remotePort, listenPort, ICallString(password).AsUTF8());
}
void Network_CUSTOM_Disconnect(int timeout)
{
    GetNetworkManager().Disconnect(timeout, true);
}
void Network_CUSTOM_CloseConnection(int player, bool sendDisconnectionNotification)
{
    GetNetworkManager().CloseConnection(player, sendDisconnectionNotification);
}
MonoArray* Network_Get_Custom_PropConnections()
{
    NetworkManager& manager = GetNetworkManager();
    const int count = manager.GetConnectionCount();
    MonoArray* players = scripting_array_new(GetCommonScriptingClasses().networkPlayer, sizeof(int), static_cast<uintptr_t>(count));
    if (count > 0)
        manager.GetConnections(scripting_array_elements_safe<int>(players));
    return players;
}
int Network_CUSTOM_Internal_GetPlayer()
{
    return GetNetworkManager().GetPlayerID();
}
void Network_CUSTOM_Internal_AllocateViewID(NetworkViewID* id)
{
    *id = GetNetworkManager().AllocateViewID();
}
MonoObject* Network_CUSTOM_INTERNAL_CALL_Instantiate(MonoObject* prefab, const Vector3f* position, const Quaternionf* rotation, int group)
{
    Object& original = ReadOnlyScriptingObjectOfType<Object>(prefab).GetReference();
    return Scripting::ScriptingWrapperFor(GetNetworkManager().Instantiate(original, *position, *rotation, static_cast<uint32_t>(group)));
}
void Network_CUSTOM_INTERNAL_CALL_Destroy(const NetworkViewID* id)
{
    GetNetworkManager().DestroyDelayed(*id);
}
void Network_CUSTOM_DestroyPlayerObjects(int player)
{
    GetNetworkManager().DestroyPlayerObjects(player);
}
void Network_CUSTOM_INTERNAL_CALL_Internal_RemoveRPCs(int player, const NetworkViewID* id, uint32_t channelMask)
{
    GetNetworkManager().RemoveRPCs(player, *id, channelMask);
}
bool Network_Get_Custom_PropIsClient()
{
    return GetNetworkManager().IsClient();
}
bool Network_Get_Custom_PropIsServer()
{
    return GetNetworkManager().IsServer();
}
int Network_Get_Custom_PropPeerType()
{
    return GetNetworkManager().GetPeerType();
}
void Network_CUSTOM_SetLevelPrefix(int prefix)
{
    GetNetworkManager().SetLevelPrefix(prefix);
}
int Network_CUSTOM_GetLastPing(int player)
{
    return GetNetworkManager().GetLastPing(player);
}
int Network_CUSTOM_GetAveragePing(int player)
{
    return GetNetworkManager().GetAveragePing(player);
}
float Network_Get_Custom_PropSendRate()
{
    return GetNetworkManager().GetSendRate();
}
void Network_Set_Custom_PropSendRate(float rate)
{
    GetNetworkManager().SetSendRate(rate);
}
bool Network_Get_Custom_PropIsMessageQueueRunning()
{
    return GetNetworkManager().GetMessageQueueRunning();
}
void Network_Set_Custom_PropIsMessageQueueRunning(bool run)
{
    GetNetworkManager().SetMessageQueueRunning(run);
}
void Network_CUSTOM_SetReceivingEnabled(int player, int group, bool enabled)
{
    GetNetworkManager().SetReceivingGroupEnabled(player, group, enabled);
}
void Network_CUSTOM_Internal_SetSendingGlobal(int group, bool enabled)
{
    GetNetworkManager().SetSendingGroupEnabled(group, enabled);
}
void Network_CUSTOM_Internal_SetSendingSpecific(int player, int group, bool enabled)
{
    GetNetworkManager().SetSendingGroupEnabled(player, group, enabled);
}
void Network_CUSTOM_Internal_GetTime(double* time)
{
    *time = GetNetworkManager().GetTime();
}
int Network_Get_Custom_PropMinimumAllocatableViewIDs()
{
    return GetNetworkManager().GetMinimumAllocatableViewIDs();
}
// Both the manager's minimum and what its allocator keeps in hand.
void Network_Set_Custom_PropMinimumAllocatableViewIDs(int count)
{
    GetNetworkManager().SetMinimumAllocatableViewIDs(count);
}
bool Network_Get_Custom_PropUseNat()
{
    return GetNetworkManager().GetUseNat();
}
void Network_Set_Custom_PropUseNat(bool useNat)
{
    GetNetworkManager().SetUseNat(useNat);
}
// The address with its port, the default facilitator resolved first.
MonoString* Network_Get_Custom_PropNatFacilitatorIP()
{
    return scripting_string_new(GetNetworkManager().GetFacilitatorAddress(true).ToString(true));
}
void Network_Set_Custom_PropNatFacilitatorIP(MonoString* address)
{
    NetworkManager& manager = GetNetworkManager();
    RakNet::SystemAddress facilitator = manager.GetFacilitatorAddress(false);
    facilitator.SetBinaryAddress(ICallString(address).AsUTF8().c_str());
    manager.SetFacilitatorAddress(facilitator);
}
int Network_Get_Custom_PropNatFacilitatorPort()
{
    return GetNetworkManager().GetFacilitatorAddress(true).port;
}
void Network_Set_Custom_PropNatFacilitatorPort(int port)
{
    NetworkManager& manager = GetNetworkManager();
    RakNet::SystemAddress facilitator = manager.GetFacilitatorAddress(false);
    facilitator.port = static_cast<uint16_t>(port);
    manager.SetFacilitatorAddress(facilitator);
}
int Network_CUSTOM_TestConnection(bool forceTest)
{
    return GetNetworkManager().TestConnection(false, forceTest);
}
int Network_CUSTOM_TestConnectionNAT(bool forceTest)
{
    return GetNetworkManager().TestConnection(true, forceTest);
}
MonoString* Network_Get_Custom_PropConnectionTesterIP()
{
    return scripting_string_new(GetNetworkManager().GetConnTesterAddress().ToString(false));
}
void Network_Set_Custom_PropConnectionTesterIP(MonoString* address)
{
    NetworkManager& manager = GetNetworkManager();
    RakNet::SystemAddress tester = manager.GetConnTesterAddress();
    tester.SetBinaryAddress(ICallString(address).AsUTF8().c_str());
    manager.SetConnTesterAddress(tester);
}
int Network_Get_Custom_PropConnectionTesterPort()
{
    return GetNetworkManager().GetConnTesterAddress().port;
}
void Network_Set_Custom_PropConnectionTesterPort(int port)
{
    NetworkManager& manager = GetNetworkManager();
    RakNet::SystemAddress tester = manager.GetConnTesterAddress();
    tester.port = static_cast<uint16_t>(port);
    manager.SetConnTesterAddress(tester);
}
bool Network_CUSTOM_HavePublicAddress()
{
    return CheckForPublicAddress();
}
int Network_Get_Custom_PropMaxConnections()
{
    return GetNetworkManager().GetMaxConnections();
}
void Network_Set_Custom_PropMaxConnections(int connections)
{
    GetNetworkManager().SetMaxConnections(connections);
}
MonoString* Network_Get_Custom_PropProxyIP()
{
    return scripting_string_new(GetNetworkManager().GetProxyAddress().ToString(false));
}
void Network_Set_Custom_PropProxyIP(MonoString* address)
{
    NetworkManager& manager = GetNetworkManager();
    RakNet::SystemAddress proxy = manager.GetProxyAddress();
    proxy.SetBinaryAddress(ICallString(address).AsUTF8().c_str());
    manager.SetProxyAddress(proxy);
}
int Network_Get_Custom_PropProxyPort()
{
    return GetNetworkManager().GetProxyAddress().port;
}
void Network_Set_Custom_PropProxyPort(int port)
{
    NetworkManager& manager = GetNetworkManager();
    RakNet::SystemAddress proxy = manager.GetProxyAddress();
    proxy.port = static_cast<uint16_t>(port);
    manager.SetProxyAddress(proxy);
}
bool Network_Get_Custom_PropUseProxy()
{
    return GetNetworkManager().GetUseProxy();
}
void Network_Set_Custom_PropUseProxy(bool use)
{
    GetNetworkManager().SetUseProxy(use);
}
MonoString* Network_Get_Custom_PropProxyPassword()
{
    return scripting_string_new(GetNetworkManager().GetProxyPassword());
}
void Network_Set_Custom_PropProxyPassword(MonoString* password)
{
    GetNetworkManager().SetProxyPassword(ICallString(password).AsUTF8());
}

// ---- BitStream: the packer lent for one serialization callback.

BitstreamPacker& PackerOf(MonoObject* self)
{
    BitstreamPacker* packer = ScriptingObjectWithIntPtrField<BitstreamPacker>(self).GetPtr();
    if (packer == nullptr)
        Scripting::RaiseNullException("CHECK_PTR");
    return *packer;
}

void BitStream_CUSTOM_Serializeb(MonoObject* self, int* value)
{
    BitstreamPacker& packer = PackerOf(self);
    bool flag = *value != 0;
    packer.Serialize(flag);
    *value = flag ? 1 : 0;
}
// One byte on the wire: the character's low 8 bits; reading replaces only them.
void BitStream_CUSTOM_Serializec(MonoObject* self, uint16_t* value)
{
    BitstreamPacker& packer = PackerOf(self);
    unsigned char low = static_cast<unsigned char>(*value & 0xFFu);
    packer.Serialize(low);
    *value = static_cast<uint16_t>((*value & 0xFF00u) | low);
}
void BitStream_CUSTOM_Serializes(MonoObject* self, short* value)
{
    PackerOf(self).Serialize(*value);
}
void BitStream_CUSTOM_Serializei(MonoObject* self, int* value)
{
    PackerOf(self).Serialize(*reinterpret_cast<unsigned int*>(value));
}
void BitStream_CUSTOM_Serializef(MonoObject* self, float* value, float maxDelta)
{
    PackerOf(self).Serialize(*value, maxDelta);
}
void BitStream_CUSTOM_INTERNAL_CALL_Serializeq(MonoObject* self, Quaternionf* value, float maxDelta)
{
    PackerOf(self).Serialize(*value, maxDelta);
}
void BitStream_CUSTOM_INTERNAL_CALL_Serializev(MonoObject* self, Vector3f* value, float maxDelta)
{
    PackerOf(self).Serialize(*value, maxDelta);
}
void BitStream_CUSTOM_INTERNAL_CALL_Serializen(MonoObject* self, NetworkViewID* value)
{
    PackerOf(self).Serialize(*value);
}
bool BitStream_Get_Custom_PropIsReading(MonoObject* self)
{
    return PackerOf(self).IsReading();
}
bool BitStream_Get_Custom_PropIsWriting(MonoObject* self)
{
    return !PackerOf(self).IsReading();
}
// The reference may be a field of a heap object: a read string is stored
// through the collector's barrier.
void BitStream_CUSTOM_Serialize(MonoObject* self, MonoString** value)
{
    BitstreamPacker& packer = PackerOf(self);
    if (packer.IsReading())
    {
        std::string text;
        packer.Serialize(text);
        scripting_gc_wbarrier_generic_store(value, reinterpret_cast<MonoObject*>(scripting_string_new(text)));
    }
    else
    {
        std::string text = ICallString(*value).AsUTF8();
        packer.Serialize(text);
    }
}

// ---- MasterServer

MonoString* MasterServer_Get_Custom_PropIpAddress()
{
    return scripting_string_new(GetMasterServerInterface().GetIPAddress());
}
void MasterServer_Set_Custom_PropIpAddress(MonoString* address)
{
    GetMasterServerInterface().SetIPAddress(ICallString(address).AsUTF8());
}
int MasterServer_Get_Custom_PropPort()
{
    return GetMasterServerInterface().GetPort();
}
void MasterServer_Set_Custom_PropPort(int port)
{
    GetMasterServerInterface().SetPort(port);
}
void MasterServer_CUSTOM_RequestHostList(MonoString* gameType)
{
    GetMasterServerInterface().QueryHostList(ICallString(gameType).AsUTF8());
}

// Sets one field of a new host-data object through the runtime's setter
// (which keeps the collector's barrier for references).
void SetHostField(MonoObject* host, const char* name, void* value)
{
    MonoSetObjectField(host, name, value);
}

MonoArray* MasterServer_CUSTOM_PollHostList()
{
    const std::vector<HostData> hosts = GetMasterServerInterface().PollHostList();
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    MonoArray* result = scripting_array_new(common.hostData, sizeof(MonoObject*), hosts.size());
    for (size_t i = 0; i < hosts.size(); ++i)
    {
        const HostData& data = hosts[i];
        MonoObject* host = scripting_object_new(common.hostData);
        int usesNat = data.usesNat;
        int playerCount = data.playerCount;
        int playerLimit = data.playerLimit;
        int port = data.port;
        uint8_t hasPassword = data.hasPassword ? 1 : 0;
        SetHostField(host, "m_Nat", &usesNat);
        SetHostField(host, "m_GameType", scripting_string_new(data.gameType));
        SetHostField(host, "m_GameName", scripting_string_new(data.gameName));
        SetHostField(host, "m_ConnectedPlayers", &playerCount);
        SetHostField(host, "m_PlayerLimit", &playerLimit);
        MonoArray* addresses = scripting_array_new(common.string, sizeof(MonoObject*), data.addresses.size());
        for (size_t a = 0; a < data.addresses.size(); ++a)
            scripting_array_set_reference(addresses, static_cast<int>(a),
                                          reinterpret_cast<MonoObject*>(scripting_string_new(data.addresses[a])));
        SetHostField(host, "m_IP", addresses);
        SetHostField(host, "m_Port", &port);
        SetHostField(host, "m_PasswordProtected", &hasPassword);
        SetHostField(host, "m_Comment", scripting_string_new(data.comment));
        SetHostField(host, "m_GUID", scripting_string_new(data.guid));
        scripting_array_set_reference(result, static_cast<int>(i), host);
    }
    return result;
}
void MasterServer_CUSTOM_RegisterHost(MonoString* gameType, MonoString* gameName, MonoString* comment)
{
    GetMasterServerInterface().RegisterHost(ICallString(gameType).AsUTF8(), ICallString(gameName).AsUTF8(), ICallString(comment).AsUTF8());
}
void MasterServer_CUSTOM_UnregisterHost()
{
    GetMasterServerInterface().UnregisterHost();
}
void MasterServer_CUSTOM_ClearHostList()
{
    GetMasterServerInterface().ClearHostList();
}
int MasterServer_Get_Custom_PropUpdateRate()
{
    return GetMasterServerInterface().GetUpdateRate();
}
void MasterServer_Set_Custom_PropUpdateRate(int seconds)
{
    GetMasterServerInterface().SetUpdateRate(seconds);
}
bool MasterServer_Get_Custom_PropDedicatedServer()
{
    return GetMasterServerInterface().GetDedicatedServer();
}
void MasterServer_Set_Custom_PropDedicatedServer(bool dedicated)
{
    GetMasterServerInterface().SetDedicatedServer(dedicated);
}

// ---- NetworkMessageInfo

// A null reference typed as the managed class of the network view.
MonoObject* NetworkMessageInfo_CUSTOM_NullNetworkView()
{
    return Scripting::ScriptingObjectNULL(ClassIDToScriptingClassOrNull(CLASS_NetworkView));
}

#define ICALL(klass, member, function)                                                                                                     \
    {                                                                                                                                      \
        "OrvikEngine." #klass "::" member, reinterpret_cast<const void*>(&function)                                                        \
    }
#define CUSTOM(klass, member) ICALL(klass, #member, klass##_CUSTOM_##member)
#define GETTER(klass, member, Name) ICALL(klass, "get_" member, klass##_Get_Custom_Prop##Name)
#define ACCESSORS(klass, member, Name) GETTER(klass, member, Name), ICALL(klass, "set_" member, klass##_Set_Custom_Prop##Name)
const Scripting::InternalCall kNetworkInternalCalls[] = {
    CUSTOM(NetworkPlayer, Internal_GetIPAddress),
    CUSTOM(NetworkPlayer, Internal_GetPort),
    CUSTOM(NetworkPlayer, Internal_GetExternalIP),
    CUSTOM(NetworkPlayer, Internal_GetExternalPort),
    CUSTOM(NetworkPlayer, Internal_GetLocalIP),
    CUSTOM(NetworkPlayer, Internal_GetLocalPort),
    CUSTOM(NetworkPlayer, Internal_GetPlayerIndex),
    CUSTOM(NetworkPlayer, Internal_GetGUID),
    CUSTOM(NetworkPlayer, Internal_GetLocalGUID),
    GETTER(NetworkViewID, "unassigned", Unassigned),
    CUSTOM(NetworkViewID, INTERNAL_CALL_Internal_IsMine),
    CUSTOM(NetworkViewID, INTERNAL_CALL_Internal_GetOwner),
    CUSTOM(NetworkViewID, INTERNAL_CALL_Internal_GetString),
    CUSTOM(NetworkViewID, INTERNAL_CALL_Internal_Compare),
    ICALL(Ping, ".ctor", Ping_CUSTOM_Ping),
    CUSTOM(Ping, DestroyPing),
    GETTER(Ping, "isDone", IsDone),
    GETTER(Ping, "time", Time),
    GETTER(Ping, "ip", Ip),
    CUSTOM(NetworkView, Internal_RPC),
    CUSTOM(NetworkView, Internal_RPC_Target),
    ACCESSORS(NetworkView, "observed", Observed),
    ACCESSORS(NetworkView, "stateSynchronization", StateSynchronization),
    CUSTOM(NetworkView, Internal_GetViewID),
    CUSTOM(NetworkView, INTERNAL_CALL_Internal_SetViewID),
    ACCESSORS(NetworkView, "group", Group),
    CUSTOM(NetworkView, SetScope),
    CUSTOM(NetworkView, INTERNAL_CALL_Find),
    CUSTOM(Network, InitializeServer),
    CUSTOM(Network, Internal_InitializeServerDeprecated),
    ACCESSORS(Network, "incomingPassword", IncomingPassword),
    ACCESSORS(Network, "logLevel", LogLevel),
    CUSTOM(Network, InitializeSecurity),
    CUSTOM(Network, Internal_ConnectToSingleIP),
    CUSTOM(Network, Internal_ConnectToGuid),
    CUSTOM(Network, Internal_ConnectToIPs),
    CUSTOM(Network, Disconnect),
    CUSTOM(Network, CloseConnection),
    GETTER(Network, "connections", Connections),
    CUSTOM(Network, Internal_GetPlayer),
    CUSTOM(Network, Internal_AllocateViewID),
    CUSTOM(Network, INTERNAL_CALL_Instantiate),
    CUSTOM(Network, INTERNAL_CALL_Destroy),
    CUSTOM(Network, DestroyPlayerObjects),
    CUSTOM(Network, INTERNAL_CALL_Internal_RemoveRPCs),
    GETTER(Network, "isClient", IsClient),
    GETTER(Network, "isServer", IsServer),
    GETTER(Network, "peerType", PeerType),
    CUSTOM(Network, SetLevelPrefix),
    CUSTOM(Network, GetLastPing),
    CUSTOM(Network, GetAveragePing),
    ACCESSORS(Network, "sendRate", SendRate),
    ACCESSORS(Network, "isMessageQueueRunning", IsMessageQueueRunning),
    CUSTOM(Network, SetReceivingEnabled),
    CUSTOM(Network, Internal_SetSendingGlobal),
    CUSTOM(Network, Internal_SetSendingSpecific),
    CUSTOM(Network, Internal_GetTime),
    ACCESSORS(Network, "minimumAllocatableViewIDs", MinimumAllocatableViewIDs),
    ACCESSORS(Network, "useNat", UseNat),
    ACCESSORS(Network, "natFacilitatorIP", NatFacilitatorIP),
    ACCESSORS(Network, "natFacilitatorPort", NatFacilitatorPort),
    CUSTOM(Network, TestConnection),
    CUSTOM(Network, TestConnectionNAT),
    ACCESSORS(Network, "connectionTesterIP", ConnectionTesterIP),
    ACCESSORS(Network, "connectionTesterPort", ConnectionTesterPort),
    CUSTOM(Network, HavePublicAddress),
    ACCESSORS(Network, "maxConnections", MaxConnections),
    ACCESSORS(Network, "proxyIP", ProxyIP),
    ACCESSORS(Network, "proxyPort", ProxyPort),
    ACCESSORS(Network, "useProxy", UseProxy),
    ACCESSORS(Network, "proxyPassword", ProxyPassword),
    CUSTOM(BitStream, Serializeb),
    CUSTOM(BitStream, Serializec),
    CUSTOM(BitStream, Serializes),
    CUSTOM(BitStream, Serializei),
    CUSTOM(BitStream, Serializef),
    CUSTOM(BitStream, INTERNAL_CALL_Serializeq),
    CUSTOM(BitStream, INTERNAL_CALL_Serializev),
    CUSTOM(BitStream, INTERNAL_CALL_Serializen),
    GETTER(BitStream, "isReading", IsReading),
    GETTER(BitStream, "isWriting", IsWriting),
    CUSTOM(BitStream, Serialize),
    ACCESSORS(MasterServer, "ipAddress", IpAddress),
    ACCESSORS(MasterServer, "port", Port),
    CUSTOM(MasterServer, RequestHostList),
    CUSTOM(MasterServer, PollHostList),
    CUSTOM(MasterServer, RegisterHost),
    CUSTOM(MasterServer, UnregisterHost),
    CUSTOM(MasterServer, ClearHostList),
    ACCESSORS(MasterServer, "updateRate", UpdateRate),
    ACCESSORS(MasterServer, "dedicatedServer", DedicatedServer),
    CUSTOM(NetworkMessageInfo, NullNetworkView),
};
#undef ACCESSORS
#undef GETTER
#undef CUSTOM
#undef ICALL
static_assert(std::size(kNetworkInternalCalls) == 114, "the network bindings' 114 names");
} // namespace

void ExportNetworking()
{
    Scripting::RegisterInternalCalls(kNetworkInternalCalls);
}
