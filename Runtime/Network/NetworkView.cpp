#include "Runtime/Network/NetworkView.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/RPCArguments.h"
#include "Runtime/Network/StatePacking.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TransferPPtr.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// A rigid body is a component by single inheritance, so the component is the
// body; the physics interface takes it by its own type, which is built above.
Rigidbody& AsRigidbody(Component& component)
{
    return *reinterpret_cast<Rigidbody*>(&component);
}

// The same for the legacy animation component and its provider.
Animation& AsAnimation(Component& component)
{
    return *reinterpret_cast<Animation*>(&component);
}

// The stored view ID's meta flags.
const TransferMetaFlags kNetworkViewIDMetaFlags = TransferMetaFlags(16);
} // namespace

NetworkView::NetworkView(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode), m_Node(this), m_AllNode(this)
{
    m_OwnerAddress.binaryAddress = 0;
}

NetworkView::~NetworkView() {}

template <class TransferFunction> void NetworkView::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_StateSynchronization, "m_StateSynchronization");
    transfer.Transfer(m_Observed, "m_Observed");
    transfer.Transfer(m_ViewID, "m_ViewID", kNetworkViewIDMetaFlags);
}

IMPLEMENT_OBJECT_SERIALIZE(NetworkView)

Object* NetworkView::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW_ALIGNED(NetworkView, label, 16)(label, mode);
}

void NetworkView::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_Behaviour) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClass(CLASS_NetworkView, CLASS_Behaviour, "NetworkView", sizeof(NetworkView), PRODUCE, false, false);
}

void RegisterClass_NetworkView()
{
    RegisterInitializeClassCallback(CLASS_NetworkView, NetworkView::RegisterClass, NetworkView::InitializeClass, nullptr, nullptr);
}

// ---- life cycle ----

void NetworkView::MainThreadCleanup()
{
    m_AllNode.RemoveFromList();
    m_Node.RemoveFromList();
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->InvalidateViewLookup();
    Behaviour::MainThreadCleanup();
}

void NetworkView::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Behaviour::AwakeFromLoad(mode);
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager != nullptr)
        manager->AddAllNetworkView(m_AllNode);
    if (GetGameObjectPtr() != nullptr && GetGameObject().IsActive())
        SetupSceneViewID();
    if ((mode & kAwakeLoadedFromDisk) != 0 && m_ViewID.IsSceneID() && manager != nullptr)
        m_ViewID.ReplaceLevelPrefix(uint32_t(manager->GetLevelPrefix()));
    if (manager != nullptr)
        manager->InvalidateViewLookup();
}

void NetworkView::SetupSceneViewID()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (IsWorldPlaying() || manager == nullptr)
        return;
    if (m_ViewID == NetworkViewID())
    {
        if (manager->GetDebugLevel() > 0)
            LogString("Allocating scene view ID to new object");
        m_ViewID = manager->AllocateSceneViewID();
    }
    else
        m_ViewID = manager->ValidateSceneViewID(this, m_ViewID);
}

void NetworkView::AddToManager()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    if (m_StateSynchronization != kNoStateSynch)
        manager->AddNetworkView(m_Node);
    else
        manager->AddNonSyncNetworkView(m_Node);
}

void NetworkView::RemoveFromManager()
{
    m_Node.RemoveFromList();
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->InvalidateViewLookup();
}

void NetworkView::Reset()
{
    Behaviour::Reset();
    if (GetObserved() != nullptr || GetGameObjectPtr() == nullptr)
        return;
    SetObserved(GetGameObject().QueryComponent<Transform>());
}

// ---- accessors ----

Component* NetworkView::GetObserved() const
{
    if (m_Observed.GetInstanceID() == 0)
        return nullptr;
    return dynamic_pptr_cast<Component*>(m_Observed);
}

void NetworkView::SetObserved(Component* component)
{
    m_Observed = PPtr<Component>(component);
}

void NetworkView::SetGroup(unsigned group)
{
    if (group >= 32)
    {
        DebugStringToFile("Groups must be between 0 and 31.", 0, __FILE__, __LINE__, kError, GetInstanceID());
        return;
    }
    m_Group = group;
}

void NetworkView::SetViewID(const NetworkViewID& id)
{
    // Without a manager (a tool writing a scene) there is no owner to find.
    if (GetNetworkManagerPtr() == nullptr)
    {
        m_ViewID = id;
        return;
    }
    NetworkManager& manager = GetNetworkManager();
    manager.NetworkLog(this, "Assigning a view ID: old view ID '%s', new view ID '%s'\n", m_ViewID.ToString().c_str(),
                       id.ToString().c_str());
    if (manager.WasViewIdAllocatedByMe(id))
        m_OwnerAddress = manager.GetPlayerAddress();
    else if (manager.IsServer())
        m_OwnerAddress = manager.GetSystemAddressFromIndex(manager.GetNetworkViewIDOwner(id));
    else
        m_OwnerAddress.binaryAddress = 0;
    m_Scope.resize(manager.GetUsedInitIndices().size(), true);
    m_ViewID = id;
    manager.InvalidateViewLookup();
}

void NetworkView::ClearInitStateAndOwner()
{
    m_InitState.resize(0);
    m_OwnerAddress.binaryAddress = 0;
}

// ---- scope and initial state ----

void NetworkView::SetScope(unsigned index, bool inScope)
{
    const char* how = inScope ? "in" : "out of";
    NetworkManager& manager = GetNetworkManager();
    if (index < m_Scope.size())
    {
        m_Scope.set(index, inScope);
        manager.NetworkInfo(this, "Scope index %d is now %s scope for %s", int(index), how, m_ViewID.ToString().c_str());
        return;
    }
    // The players between the old end and the index have never been named:
    // they keep the default, in scope, so that checking a high index first
    // does not put the lower ones out of scope.
    m_Scope.resize(size_t(index) + 1, true);
    if (m_Scope.size() != size_t(index) + 1)
        return; // refused by the bit set (logged there)
    m_Scope.set(index, inScope);
    manager.NetworkInfo(this, "New scope index %d is now %s scope for %s", int(index), how, m_ViewID.ToString().c_str());
}

bool NetworkView::SetPlayerScope(int playerIndex, bool inScope)
{
    NetworkManager& manager = GetNetworkManager();
    for (const PlayerTable& entry : manager.GetPlayerAddresses())
    {
        if (entry.playerIndex != playerIndex)
            continue;
        if (entry.initIndex == -1)
            break;
        SetScope(unsigned(entry.initIndex), inScope);
        return true;
    }
    manager.NetworkError(this, "Player index %d not found when setting scope in network view %s", playerIndex, m_ViewID.ToString().c_str());
    return false;
}

bool NetworkView::CheckScope(unsigned index)
{
    if (index >= m_Scope.size())
    {
        SetScope(index, true);
        return true;
    }
    return m_Scope.test(index);
}

bool NetworkView::GetInitStateStatus(unsigned index) const
{
    return index < m_InitState.size() && m_InitState.test(index);
}

void NetworkView::SetInitState(unsigned index, bool sent)
{
    if (index < m_InitState.size())
    {
        m_InitState.set(index, sent);
        GetNetworkManager().NetworkInfo(this, "Initial state being sent to index %d", int(index));
        return;
    }
    m_InitState.resize(size_t(index) + 1, false);
    if (sent && index < m_InitState.size())
        m_InitState.set(index);
}

// ---- state synchronisation ----

bool NetworkView::Pack(RakNet::BitStream& stream, std::vector<char>* newState, const char* previousState, int previousSize,
                       uint8_t messageID)
{
    NetworkManager& manager = GetNetworkManager();
    stream.Reset();
    if (manager.GetUseProxy() && manager.IsClient())
        stream.Write(uint8_t(kNetMsgProxyToServer));
    stream.Write(uint8_t(RakNet::kIdTimestamp));
    stream.Write(uint64_t(manager.GetTimestamp()));
    stream.Write(messageID);
    m_ViewID.Write(stream);

    Component* observed = GetObserved();
    if (observed == nullptr)
        return false;
    BitstreamPacker packer(stream, newState, previousState, previousSize, false);
    if (observed->IsDerivedFrom(CLASS_Rigidbody))
        return SerializeRigidbody(AsRigidbody(*observed), packer);
    if (observed->IsDerivedFrom(CLASS_Transform))
        return PackTransform(static_cast<Transform&>(*observed), packer);
    if (observed->IsDerivedFrom(CLASS_Animation))
        return SerializeAnimation(AsAnimation(*observed), packer);
    if (observed->IsDerivedFrom(CLASS_ZeruVizorozud))
    {
        NetworkMessageInfo info;
        info.viewID = m_ViewID;
        return SerializeMono(static_cast<ZeruVizorozud&>(*observed), packer, info);
    }
    manager.NetworkError(this, "Network View synchronization of  %s is not supported. Pack the state manually from a script.",
                         observed->GetClassName());
    return false;
}

void NetworkView::SendState(const std::vector<Recipient>& to, RakNet::BitStream& stream, int reliability, bool initial)
{
    NetworkManager& manager = GetNetworkManager();
    RakNet::PeerInterface* peer = manager.GetPeer();
    const RakNet::PacketReliability how = RakNet::PacketReliability(reliability);
    for (const Recipient& r : to)
    {
        if (r.relayed)
        {
            RakNet::BitStream relay;
            relay.Write(uint8_t(kNetMsgProxyToClient));
            relay.Write(r.address);
            relay.Write(reinterpret_cast<const char*>(stream.GetData()), stream.GetNumberOfBytesUsed());
            if (!peer->Send(&relay, RakNet::kPriorityHigh, how, 0, manager.GetProxyAddress(), false))
                manager.NetworkError(this, initial ? "Failed to send relayed initial update" : "Failed to send relayed state update");
            manager.NetworkLog(this,
                               initial ? "Sending initial state relay message through proxy, destination is %s"
                                       : "Sending state update relay message through proxy, destination is %s",
                               r.address.ToString().c_str());
        }
        else if (!peer->Send(&stream, RakNet::kPriorityHigh, how, 0, r.address, false))
            manager.NetworkError(this, initial ? "Failed to send initial update" : "Failed to send state update");
    }
}

void NetworkView::Send(const RakNet::SystemAddress& target, bool broadcast)
{
    NetworkManager& manager = GetNetworkManager();
    std::vector<Recipient>& update = m_UpdateScratch;
    std::vector<Recipient>& initial = m_InitialScratch;
    update.clear();
    initial.clear();
    // Nothing below changes the table, so no copy of it is needed.
    for (const PlayerTable& entry : manager.GetPlayers())
    {
        if (manager.IsServer())
        {
            const bool matches = broadcast ? !(entry.playerAddress == target) : entry.playerAddress == target;
            if (!matches || !manager.MaySendToPlayer(entry.playerAddress, int(m_Group)))
                continue;
        }
        if (entry.initIndex < 0)
            continue;
        const unsigned index = unsigned(entry.initIndex);
        if (index >= m_Scope.size())
            SetScope(index, true);
        else if (!m_Scope.test(index))
            continue;
        if (GetInitStateStatus(index))
            update.push_back({entry.playerAddress, entry.relayed});
        else
        {
            initial.push_back({entry.playerAddress, entry.relayed});
            SetInitState(index, true);
        }
    }

    const bool delta = m_StateSynchronization == kReliableDeltaCompressed;
    const char* onOff = broadcast ? "on" : "off";
    RakNet::BitStream stream;
    if (!update.empty())
    {
        std::vector<char>& newState = m_PackScratch;
        newState.clear();
        if (Pack(stream, delta ? &newState : nullptr, delta ? m_LastPackState.data() : nullptr, delta ? int(m_LastPackState.size()) : 0,
                 kNetMsgStateUpdate))
        {
            SendState(update, stream, delta ? RakNet::kReliableOrdered : RakNet::kUnreliableSequenced, false);
            if (manager.LogsLines())
                manager.NetworkLog(this, "Sending generic state update, broadcast %s, view ID '%s'\n", onOff, m_ViewID.ToString().c_str());
            m_LastPackState.swap(newState);
        }
    }
    if (!initial.empty())
    {
        std::vector<char>& newState = m_PackScratch;
        newState.clear();
        Pack(stream, delta ? &newState : nullptr, nullptr, 0, kNetMsgInitialState);
        SendState(initial, stream, RakNet::kReliableOrdered, true);
        if (manager.LogsLines())
            manager.NetworkLog(this, "Sending generic initial state update, broadcast %s, view ID '%s'\n", onOff,
                               m_ViewID.ToString().c_str());
        m_LastPackState.swap(newState);
    }
}

void NetworkView::Unpack(RakNet::BitStream& stream, const NetworkMessageInfo& info, uint8_t messageID)
{
    NetworkManager& manager = GetNetworkManager();
    const bool delta = m_StateSynchronization == kReliableDeltaCompressed;
    if (messageID == kNetMsgInitialState)
    {
        m_HasReceivedInitialState = true;
        m_LastUnpackState.clear();
    }
    else if (delta && !m_HasReceivedInitialState)
    {
        manager.NetworkError(this, "Received state update for view ID %s but no initial state has ever been sent. Ignoring message.\n",
                             m_ViewID.ToString().c_str());
        return;
    }
    std::vector<char>& newState = m_UnpackScratch;
    newState.clear();
    if (delta)
        newState.assign(m_LastUnpackState.size(), 0);
    BitstreamPacker packer(stream, delta ? &newState : nullptr, delta ? m_LastUnpackState.data() : nullptr,
                           delta ? int(m_LastUnpackState.size()) : 0, true);
    Component* observed = GetObserved();
    if (observed == nullptr)
        manager.NetworkLog(this, "Receiving state for an object whose network view exists but the observed object no longer exists");
    else if (observed->IsDerivedFrom(CLASS_Rigidbody))
    {
        bool unusable = false;
        SerializeRigidbody(AsRigidbody(*observed), packer, &unusable);
        if (unusable)
            manager.NetworkError(this, "Received state for view ID %s is incomplete or not a usable rigid body state and was not applied.",
                                 m_ViewID.ToString().c_str());
    }
    else if (observed->IsDerivedFrom(CLASS_Transform))
    {
        if (!UnpackTransform(static_cast<Transform&>(*observed), packer))
            manager.NetworkError(this, "Received state for view ID %s is incomplete or not a usable transform and was not applied.",
                                 m_ViewID.ToString().c_str());
    }
    else if (observed->IsDerivedFrom(CLASS_Animation))
    {
        bool unusable = false;
        SerializeAnimation(AsAnimation(*observed), packer, &unusable);
        if (unusable)
            manager.NetworkError(this, "Received state for view ID %s is incomplete or not a usable animation state and was not applied.",
                                 m_ViewID.ToString().c_str());
    }
    else if (observed->IsDerivedFrom(CLASS_ZeruVizorozud))
    {
        NetworkMessageInfo received = info;
        SerializeMono(static_cast<ZeruVizorozud&>(*observed), packer, received);
    }
    else
        manager.NetworkError(
            this, "Network View synchronization error. Received packet but the observed class is not supported as a synchronization type");
    if (manager.LogsLines())
        manager.NetworkLog(this, "Received state update for view ID %s\n", m_ViewID.ToString().c_str());
    m_LastUnpackState.swap(newState);
}

// ---- remote procedure calls ----

namespace
{
std::set<std::string>& ScriptedRPCNames()
{
    static std::set<std::string> names;
    return names;
}

const unsigned kModeBits = 3;
} // namespace

void NetworkView::InitializeClass()
{
    RegisterMonoRPC(&NetworkView::RegisterRPC);
}

void NetworkView::RegisterRPC(const char* name)
{
    if (name == nullptr)
        return;
    ScriptedRPCNames().insert(name);
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->RegisterRPC(name, &NetworkView::NetworkViewRPCCallScript);
}

const std::set<std::string>& NetworkView::GetScriptedRPCNames()
{
    return ScriptedRPCNames();
}

void NetworkView::RPCCall(const std::string& name, int mode, MonoArray* arguments)
{
    NetworkManager& manager = GetNetworkManager();
    if (manager.GetPeerType() == kDisconnected)
    {
        manager.NetworkError(this, "Can't send RPC function since no connection was started.");
        return;
    }
    if (!manager.MaySend(int(m_Group)))
    {
        manager.NetworkInfo(this, "RPC %s is ignored since the group of its network view is disabled.", name.c_str());
        return;
    }
    RakNet::BitStream stream;
    m_ViewID.Write(stream);
    stream.WriteRun(uint64_t(mode) & 7u, kModeBits);
    const RakNet::BitSize_t argumentsStart = stream.GetNumberOfBitsUsed();
    if (!PackRPCParameters(GetGameObject(), name.c_str(), stream, arguments, this))
        return;
    if ((mode & kRPCAudienceMask) == kRPCToAll)
    {
        stream.SetReadOffset(argumentsStart);
        UnpackAndInvokeRPCMethod(GetGameObject(), name.c_str(), stream, manager.GetPlayerID(), m_ViewID, manager.GetTimestamp(), this);
    }
    manager.PerformRPC(name, mode, stream, m_ViewID, m_Group);
}

void NetworkView::RPCCallSpecificTarget(const std::string& name, int playerIndex, MonoArray* arguments)
{
    NetworkManager& manager = GetNetworkManager();
    if (manager.GetPeerType() == kDisconnected)
    {
        manager.NetworkError(this, "Can't send RPC function since no connection was started.");
        return;
    }
    if (!manager.MaySend(int(m_Group)))
    {
        manager.NetworkInfo(this, "RPC %s is ignored since the group of its network view is disabled.", name.c_str());
        return;
    }
    RakNet::BitStream stream;
    m_ViewID.Write(stream);
    stream.WriteRun(3, kModeBits);
    PlayerTable* target = manager.GetPlayerEntry(playerIndex);
    if (target != nullptr)
        stream.Write0();
    else if (manager.IsClient())
    {
        stream.Write1();
        stream.Write(int32_t(playerIndex));
        target = manager.GetPlayerEntry(0);
    }
    else
    {
        manager.NetworkError(this, "Can't send RPC function because the target is not connected to the server.");
        return;
    }
    if (!PackRPCParameters(GetGameObject(), name.c_str(), stream, arguments, this))
        return;
    manager.PerformRPCSpecificTarget(name.c_str(), target, stream, m_Group);
}

void NetworkView::NetworkViewRPCCallScript(RakNet::RPCParameters* parameters)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr || parameters == nullptr)
        return;
    const char* name = parameters->functionName ? parameters->functionName : "";
    const RakNet::BitSize_t bits = parameters->numberOfBitsOfData;
    RakNet::BitStream in(parameters->input, unsigned((bits + 7) / 8));
    in.SetWriteOffset(bits);
    NetworkViewID viewID;
    uint64_t mode = 0;
    if (!viewID.Read(in) || !in.ReadRun(mode, kModeBits))
    {
        manager->NetworkError(nullptr, "Received RPC '%s' from %s is too short and was dropped.", name,
                              parameters->sender.ToString().c_str());
        return;
    }
    if (manager->LogsLines())
        manager->NetworkLog(nullptr, "Received RPC '%s'- mode %d - sender %s", name, int(mode & kRPCAudienceMask),
                            parameters->sender.ToString().c_str());
    if ((mode & kRPCAudienceMask) == 3)
    {
        bool relay = false;
        if (!in.Read(relay))
        {
            manager->NetworkError(nullptr, "Received RPC '%s' from %s is too short and was dropped.", name,
                                  parameters->sender.ToString().c_str());
            return;
        }
        if (relay)
        {
            int32_t playerIndex = 0;
            // Only the server passes a call on to one of its players.
            if (!manager->IsServer() || !in.Read(playerIndex))
            {
                manager->NetworkError(nullptr, "Relay request for RPC '%s' from %s dropped.", name, parameters->sender.ToString().c_str());
                return;
            }
            manager->NetworkLog(nullptr, "Relay RPC to specifc target - player ID %s", std::to_string(playerIndex).c_str());
            RakNet::BitStream out;
            viewID.Write(out);
            out.WriteRun(mode, kModeBits);
            out.Write0();
            while (in.GetNumberOfUnreadBits() >= 8)
            {
                uint8_t byte = 0;
                in.Read(byte);
                out.Write(byte);
            }
            bool bit = false;
            while (in.Read(bit))
                out.Write(bit);
            manager->PerformRPCRelaySpecific(name, &out, playerIndex);
            return;
        }
    }
    NetworkView* view = manager->ViewIDToNetworkView(viewID);
    if (view == nullptr)
    {
        manager->NetworkWarning(nullptr, "Could't invoke RPC function '%s' because the networkView '%s' doesn't exist", name,
                                viewID.ToString().c_str());
        return;
    }
    if (!manager->MayReceiveFromPlayer(parameters->sender, int(view->m_Group)))
    {
        manager->NetworkInfo(view, "RPC %s is ignored since the group of the network view is disabled.", name);
        return;
    }
    // A call for the server alone and not buffered goes nowhere further.
    if (manager->IsServer() && (mode & (kRPCAudienceMask | kRPCBuffered)) != kRPCToServer)
    {
        RakNet::BitStream whole(parameters->input, unsigned((bits + 7) / 8));
        whole.SetWriteOffset(bits);
        manager->PeformRPCRelayAll(name, int(mode), viewID, view->m_Group, parameters->remoteTimestamp, parameters->sender, whole);
    }
    // The relay may have run scripts that destroyed the view.
    view = manager->ViewIDToNetworkView(viewID);
    if (view == nullptr || view->GetGameObjectPtr() == nullptr)
        return;
    UnpackAndInvokeRPCMethod(view->GetGameObject(), name, in, manager->GetIndexFromSystemAddress(parameters->sender), view->GetViewID(),
                             parameters->remoteTimestamp, view);
}
