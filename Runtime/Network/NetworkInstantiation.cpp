// View-ID batches, network instantiation and destruction on the network
// manager: the server hands out batches of allocated IDs, every peer draws
// the IDs of its new views from its own batches, an instantiated prefab is
// made on every peer with the same IDs, and a view's game object is
// destroyed everywhere by its ID. What a client sends is checked against the
// batches it was given before anything is made, relayed or destroyed.
#include <vector>

#include "External/RakNet/PeerInterface.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/CloneObject.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/RPCArguments.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

using RakNet::BitStream;
using RakNet::SystemAddress;

namespace
{
// Component index that stands for the prefab's game object itself. A real index therefore has to
// lie between 0 and 254, which Instantiate enforces before it narrows the index to uint8_t.
const uint8_t kWholeGameObject = 255;
// A view ID takes at least this many bits in a message.
const uint64_t kMinViewIDBits = 16;

// The fields of an instantiation message ahead of its view IDs.
struct InstantiationHeader
{
    uint32_t group = 0;
    OrvikGUID asset;
    uint8_t componentIndex = kWholeGameObject;
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf rotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    // Number of view IDs that follow the header. On the reading side it is only the sender's claim
    // until CountFits has passed it.
    uint32_t count = 0;
};

// Writes or reads depending on the packer's mode, so both directions share one field order. The
// group has to stay first: RPCNetworkInstantiate reads it alone from the front of the message
// before the rest is parsed.
void SerializeHeader(BitstreamPacker& packer, InstantiationHeader& h)
{
    packer.Serialize(h.group);
    for (uint32_t& word : h.asset.data)
        packer.Serialize(word);
    packer.Serialize(h.componentIndex);
    packer.Serialize(h.position);
    packer.Serialize(h.rotation);
    packer.Serialize(h.count);
}

// The ID count must fit the bits left before any storage is made for it.
bool CountFits(const InstantiationHeader& h, BitStream& stream)
{
    // Widened to 64 bits because a count from the network can be anything: 0x10000000 * 16 would
    // wrap to 0 in 32 bits and pass. With 100 bits left, 6 IDs (96 bits) pass and 7 (112 bits) do
    // not.
    return uint64_t(h.count) * kMinViewIDBits <= stream.GetNumberOfUnreadBits();
}

BitStream ArgumentsOf(const RakNet::RPCParameters& p)
{
    // The payload is measured in bits, so the byte length is rounded up: 13 bits give (13 + 7) / 8
    // = 2 bytes. The write offset then goes back to 13, so the 3 padding bits do not count as
    // unread data.
    BitStream in(p.input, unsigned((p.numberOfBitsOfData + 7) / 8));
    in.SetWriteOffset(p.numberOfBitsOfData);
    return in;
}

// A clone can be a game object or a component, depending on what was cloned; both lead to the
// transform of the game object. The result is null for a null object, a component without a game
// object, or an object of another type.
Transform* TransformOf(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (object->IsDerivedFrom(CLASS_GameObject))
        return static_cast<Orvik::GameObject*>(object)->QueryComponent<Transform>();
    if (object->IsDerivedFrom(CLASS_Component))
    {
        Orvik::GameObject* go = static_cast<Orvik::Component*>(object)->GetGameObjectPtr();
        return go ? go->QueryComponent<Transform>() : nullptr;
    }
    return nullptr;
}

// Takes the first view in component order and does not look at children. An object without a view
// gives the default ID.
NetworkViewID FirstViewIDOf(Orvik::GameObject& go)
{
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        Orvik::Component& c = go.GetComponentAtIndex(i);
        if (c.IsDerivedFrom(CLASS_NetworkView))
            return static_cast<NetworkView&>(c).GetViewID();
    }
    return NetworkViewID();
}
} // namespace

// Works in two passes over the same walk: with assign false it adds the views to count and leaves
// ids alone, with assign true it hands out the IDs and counts down. An object's own components
// come before its children, so position alone pairs IDs with views: a root view and one view in
// each of two children take ids[0], ids[1] and ids[2]. Changing the walk order on one peer would
// mismatch the IDs between peers.
void GetSetNetworkViewIDs(Transform& transform, NetworkViewID*& ids, int& count, bool assign)
{
    Orvik::GameObject& go = transform.GetGameObject();
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        Orvik::Component& component = go.GetComponentAtIndex(i);
        if (!component.IsDerivedFrom(CLASS_NetworkView))
            continue;
        if (!assign)
        {
            ++count;
            continue;
        }
        // Tested before *ids is read, so the pointer never runs past the list. Children are still
        // walked after the break, but each further view ends up here again and count stays -1.
        // Three views with 2 IDs end at -1, two views with 3 IDs end at 1; the caller treats both
        // as a mismatch.
        if (count <= 0)
        {
            count = -1;
            break;
        }
        static_cast<NetworkView&>(component).SetViewID(*ids++);
        --count;
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        GetSetNetworkViewIDs(transform.GetChild(i), ids, count, assign);
}

// Calls the kNetworkInstantiate method on the scripts of this object, then on those of its
// children, so a parent's scripts hear of it first.
void RecursiveOnNetworkInstantiate(Transform& transform, RakNet::Time timestamp, const SystemAddress& sender)
{
    Orvik::GameObject& go = transform.GetGameObject();
    NetworkManager& manager = GetNetworkManager();
    // The local address is matched first because Instantiate names this peer as the sender of the
    // copy it makes for itself. Other addresses go through the player lookup.
    const int senderIndex = sender == manager.GetPlayerAddress() ? manager.GetPlayerID() : manager.GetIndexFromSystemAddress(sender);
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        Orvik::Component& component = go.GetComponentAtIndex(i);
        if (!component.IsDerivedFrom(CLASS_ZeruVizorozud))
            continue;
        ZeruVizorozud& script = static_cast<ZeruVizorozud&>(component);
        // A broken script component is reported and passed over, so the remaining scripts still
        // get their call.
        if (script.GetClass() == nullptr || script.GetScriptCache() == nullptr)
        {
            ErrorStringObject(Format("Network instantiated object, %s, has a missing script component attached", go.GetName()), &go);
            continue;
        }
        ScriptingMethodMono method = script.GetScriptCache()->GetMethod(kNetworkInstantiate);
        // A script without the method is an ordinary case and is skipped without an error.
        if (method.IsNull() || script.GetInstance() == nullptr)
            continue;
        // The call has no payload, hence the empty stream; the sender, the timestamp and the
        // object's first view ID are passed beside it.
        BitStream nothing;
        UnpackAndInvokeRPCMethod(script, method, nothing, senderIndex, FirstViewIDOf(go), timestamp, &script);
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        RecursiveOnNetworkInstantiate(transform.GetChild(i), timestamp, sender);
}

// ---- batches ----

bool NetworkManager::MayGiveBatchTo(int player)
{
    // The first member counts the batches granted, the second remembers that a refusal was
    // reported, so a player that keeps asking causes one error rather than one per request.
    std::pair<int, bool>& given = m_BatchesGiven[player];
    // The next batch is tested before it is allocated, and the grant is counted here rather than
    // after the send, so a true result stands for one AllocateBatch by the caller.
    if (given.first < kMaxBatchesPerPlayer && m_ViewIDAllocator.IsBatchInRange(m_ViewIDAllocator.GetNextBatch()))
    {
        ++given.first;
        return true;
    }
    if (!given.second)
        NetworkError(nullptr,
                     "Player %d has been given the view ID batches it may have (%d per connection, within the allocatable IDs); no "
                     "more batches are sent to it.",
                     player, int(kMaxBatchesPerPlayer));
    given.second = true;
    return false;
}

// Tops up the allocator, then draws one ID. A client's top-up is only a request, answered later
// through RPCReceiveViewIDBatch, so the ID of this call has to come from batches it already holds.
// The server feeds itself at once. With nothing to draw from, an error is logged and the default
// ID is returned.
NetworkViewID NetworkManager::AllocateViewID()
{
    const int missing = m_ViewIDAllocator.ShouldRequestMoreBatches();
    if (IsClient() && missing > 0)
    {
        // Counts the requests as outstanding; RPCReceiveViewIDBatch takes one off per accepted
        // batch. With 2 missing, the count rises by 2, two requests go out, and two answers bring
        // it back down.
        m_ViewIDAllocator.AddRequestedBatches(missing);
        BitStream none;
        for (int i = 0; i < missing; ++i)
            if (!m_Peer->RPC("__RPCRequestViewIDBatch", &none, RakNet::kPriorityHigh, RakNet::kReliableOrdered, 0, m_ServerAddress, false,
                             nullptr))
                NetworkError(nullptr, "Failed to request view id batch");
    }
    else if (IsServer())
    {
        // Stops at the end of the allocatable range even when batches are still missing. The
        // server's batches are allocated under its own player ID.
        for (int i = 0; i < missing && m_ViewIDAllocator.IsBatchInRange(m_ViewIDAllocator.GetNextBatch()); ++i)
            m_ViewIDAllocator.FeedAvailableBatchOnServer(m_ViewIDAllocator.AllocateBatch(m_PlayerID));
    }
    const NetworkViewID id = m_ViewIDAllocator.AllocateViewID();
    if (id == NetworkViewID())
        NetworkError(nullptr,
                     "Failed to allocate view id because no NetworkView's were available to allocate from. You should increase the "
                     "minimum client NetworkViewID count.");
    NetworkInfo(nullptr, "Allocating view ID %s.\n", id.ToString().c_str());
    return id;
}

void NetworkManager::RPCRequestViewIDBatch(RakNet::RPCParameters* p)
{
    PlayerTable* entry = GetPlayerEntry(p->sender);
    // The player is found by the sender's address and not read from the message, so a request
    // cannot name another player as the owner of the batch. An index of -1 counts as not being in
    // the list.
    if (!IsServer() || entry == nullptr || entry->playerIndex == -1)
    {
        NetworkError(nullptr, "Failed to send RPC batch to because he is not in the player list!");
        return;
    }
    const int player = entry->playerIndex;
    if (!MayGiveBatchTo(player))
        return;
    const uint32_t batch = m_ViewIDAllocator.AllocateBatch(player);
    BitStream out;
    out.Write(batch);
    if (m_Peer->RPC("__RPCReceiveViewIDBatch", &out, RakNet::kPriorityHigh, RakNet::kReliableOrdered, 0, p->sender, false, nullptr))
        NetworkLog(nullptr, "Sent batch %d of size %d to %d\n", int(batch), m_ViewIDAllocator.GetBatchSize(), player);
    else
        NetworkError(nullptr, "Failed to send RPC batch to client!");
}

void NetworkManager::RPCReceiveViewIDBatch(RakNet::RPCParameters* p)
{
    BitStream in = ArgumentsOf(*p);
    uint32_t batch = 0;
    // The read comes first so that a missing number is never used. Only a client takes batches,
    // and only from its server.
    if (!in.Read(batch) || !IsClient() || !(p->sender == m_ServerAddress))
    {
        NetworkError(nullptr, "Failed receiving RPC batch index");
        return;
    }
    // The number comes from the network and IDs are later drawn from the batch, so the range is
    // tested on this side as well before the batch is fed.
    if (!m_ViewIDAllocator.IsBatchInRange(batch))
    {
        NetworkError(nullptr, "View ID batch %u from the server holds IDs past the allocatable ones and was refused.", batch);
        return;
    }
    m_ViewIDAllocator.FeedAvailableBatchOnClient(batch);
    m_ViewIDAllocator.AddRequestedBatches(-1);
}

// ---- instantiation ----

Object* NetworkManager::Instantiate(Object& prefab, const Vector3f& position, const Quaternionf& rotation, uint32_t group)
{
    // The order of the steps matters: the prefab is resolved before any view ID is allocated, the
    // IDs are allocated before the message is written, and the local copy is made last, from that
    // message.
    if (m_PeerType == kDisconnected)
    {
        NetworkError(nullptr, "Failed Network.Instantiate because we are not connected.");
        return nullptr;
    }
    // Values above 31 are passed on as 32, which is still out of range. A plain cast could turn a
    // large group negative: 4294967295 would become -1.
    if (RefuseGroup(int(group > 31 ? 32 : group)))
        return nullptr;
    Orvik::GameObject* go = nullptr;
    InstantiationHeader header;
    header.group = group;
    if (prefab.IsDerivedFrom(CLASS_GameObject))
        go = static_cast<Orvik::GameObject*>(&prefab);
    else if (prefab.IsDerivedFrom(CLASS_Component) && static_cast<Orvik::Component&>(prefab).GetGameObjectPtr() != nullptr)
    {
        // A component is sent as the asset of its game object plus its index there, from which the
        // receiver finds the matching component in its own prefab.
        Orvik::Component& component = static_cast<Orvik::Component&>(prefab);
        go = component.GetGameObjectPtr();
        const int index = go->GetComponentIndex(&component);
        // An index that does not fit beside the whole-object marker clears go, which leads to the
        // error below.
        if (index < 0 || index >= kWholeGameObject)
            go = nullptr;
        else
            header.componentIndex = uint8_t(index);
    }
    if (go == nullptr)
    {
        NetworkError(nullptr, "The prefab '%s' reference must be a component or game object.", prefab.GetName());
        return nullptr;
    }
    // Other peers know a prefab by its asset GUID, so an object outside this table cannot be named
    // in the message.
    PrefabToAsset::const_iterator asset = m_PrefabToAsset.find(PPtr<Orvik::GameObject>(go));
    if (asset == m_PrefabToAsset.end())
    {
        NetworkError(nullptr, "The object %s must be a prefab in the project view.", go->GetName());
        return nullptr;
    }
    header.asset = asset->second;
    header.position = position;
    header.rotation = rotation;

    std::vector<NetworkViewID> ids;
    if (Transform* transform = go->QueryComponent<Transform>())
    {
        int count = 0;
        NetworkViewID* none = nullptr;
        // This pass only counts, so the null pointer is never read. A prefab without a transform
        // skips the block and sends no IDs.
        GetSetNetworkViewIDs(*transform, none, count, false);
        ids.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            ids.push_back(AllocateViewID());
    }
    // Has to equal the number of IDs written below, since the receiver reads exactly that many.
    header.count = uint32_t(ids.size());

    BitStream message;
    BitstreamPacker packer(message, false);
    SerializeHeader(packer, header);
    for (NetworkViewID& id : ids)
        packer.Serialize(id);
    PerformRPC("__RPCNetworkInstantiate", kRPCInstantiateMode, message, ids.empty() ? NetworkViewID() : ids[0], group);
    // The local copy is made by reading back the message just sent, so it gets the same IDs by the
    // same path as the copies on other peers. Reading has to start at the front again.
    message.ResetReadPointer();
    return NetworkInstantiateImpl(message, GetPlayerAddress(), GetTimestamp());
}

// A trial read on the server, run before anything is made or relayed. It creates nothing, but it
// moves the read position, so the caller has to rewind afterwards.
bool NetworkManager::CheckInstantiation(BitStream& stream, int sender)
{
    // The caller has already read the group, and the header is parsed from its start.
    stream.ResetReadPointer();
    BitstreamPacker packer(stream, true);
    InstantiationHeader header;
    SerializeHeader(packer, header);
    if (!packer.HasNoErrors() || !CountFits(header, stream))
    {
        NetworkError(nullptr, "Network.Instantiate from player %d is too short for what it holds and was refused.", sender);
        return false;
    }
    for (uint32_t i = 0; i < header.count; ++i)
    {
        NetworkViewID id;
        packer.Serialize(id);
        // The read error is tested first, since an ID that was not fully read means nothing. A
        // message from player 2 holding one ID owned by player 3 is refused whole, even if its
        // other IDs are player 2's own.
        if (!packer.HasNoErrors() || id.IsSceneID() || GetNetworkViewIDOwner(id) != sender)
        {
            NetworkError(nullptr, "Network.Instantiate from player %d names view ID %s, which is not one of its own, and was refused.",
                         sender, id.ToString().c_str());
            return false;
        }
    }
    return true;
}

void NetworkManager::RPCNetworkInstantiate(RakNet::RPCParameters* p)
{
    BitStream in = ArgumentsOf(*p);
    if (IsClient() && !(p->sender == m_ServerAddress))
    {
        NetworkError(nullptr, "Network.Instantiate from %s, which is not the server, was refused.", p->sender.ToString().c_str());
        return;
    }
    if (!IsClient() && !IsServer())
        return;
    uint32_t group = 0;
    // The range is settled before the group reaches NetworkGroupBit below.
    if (!in.Read(group) || group > 31)
    {
        NetworkError(nullptr, "Network.Instantiate from %s has no group between 0 and 31 and was refused.", p->sender.ToString().c_str());
        return;
    }
    PlayerTable* entry = GetPlayerEntry(p->sender);
    // If the sender is unknown or the group is switched off for it, the message is dropped before
    // the relay, so the server does not pass it on either.
    if (entry == nullptr || (entry->receiveEnabled & NetworkGroupBit(int(group))) == 0)
    {
        NetworkInfo(nullptr, "Network.Instantiate was ignored since the group of the network view is disabled.");
        return;
    }
    // Only the server tests who owns the IDs. A client has already limited itself to messages from
    // the server.
    if (IsServer() && !CheckInstantiation(in, entry->playerIndex))
        return;
    // The group, and on the server the whole message, has been read by now.
    in.ResetReadPointer();
    NetworkInstantiateImpl(in, p->sender, p->remoteTimestamp);
    // The copy was made by reading through the stream, so it is rewound before it is handed to the
    // relay.
    in.ResetReadPointer();
    PeformRPCRelayAll(p->functionName, kRPCInstantiateMode, NetworkViewID(), group, p->remoteTimestamp, p->sender, in);
}

Object* NetworkManager::NetworkInstantiateImpl(BitStream& stream, const SystemAddress& sender, RakNet::Time timestamp)
{
    // Both the local Instantiate and the received message end up here. Up to InstantiateObject, a
    // bad message or prefab returns null with nothing made; after it, a wrong number of IDs is
    // only reported and the clone is kept and returned.
    BitstreamPacker packer(stream, true);
    InstantiationHeader header;
    SerializeHeader(packer, header);
    if (!packer.HasNoErrors() || !CountFits(header, stream))
    {
        NetworkError(nullptr, "Network.Instantiate message from %s is too short for what it holds.", sender.ToString().c_str());
        return nullptr;
    }
    std::vector<NetworkViewID> ids(header.count);
    for (NetworkViewID& id : ids)
        packer.Serialize(id);
    // CountFits is only a lower bound of 16 bits per ID, so longer IDs can still run out of data
    // while being read.
    if (!packer.HasNoErrors())
    {
        NetworkError(nullptr, "Network.Instantiate message from %s is too short for what it holds.", sender.ToString().c_str());
        return nullptr;
    }
    AssetToPrefab::const_iterator asset = m_AssetToPrefab.find(header.asset);
    if (asset == m_AssetToPrefab.end())
    {
        NetworkError(nullptr, "Network.Instantiate on the receiving client failed because the asset couldn't be found in the project");
        return nullptr;
    }
    Orvik::GameObject* go = asset->second;
    // The table can hold an entry whose prefab does not resolve to an object.
    if (go == nullptr)
    {
        NetworkError(nullptr, "Network.Instantiate sent component but found asset is not a prefab.");
        return nullptr;
    }
    Object* source = go;
    if (header.componentIndex != kWholeGameObject)
    {
        // The index is the sender's, so it is tested against the prefab on this peer: index 5 is
        // refused when the prefab here has 3 components.
        if (header.componentIndex >= go->GetComponentCount())
        {
            NetworkError(nullptr, "Network.Instantiate component index is out of bounds.");
            return nullptr;
        }
        source = &go->GetComponentAtIndex(header.componentIndex);
    }
    TempRemapTable cloned;
    Object* clone = InstantiateObject(*source, header.position, header.rotation, cloned);
    Transform* transform = TransformOf(clone);
    if (transform != nullptr)
    {
        NetworkViewID* next = ids.data();
        int count = int(ids.size());
        // The IDs are assigned before the clones are awakened, so code that runs on awake already
        // finds them on the views. The network callback follows once the whole hierarchy is awake.
        GetSetNetworkViewIDs(*transform, next, count, true);
        if (count != 0)
            NetworkError(nullptr, "Network.Instantiate received non-matching number of view id's as contained in prefab");
    }
    AwakeAndActivateClonedObjects(cloned);
    if (transform != nullptr)
        RecursiveOnNetworkInstantiate(*transform, timestamp, sender);
    return clone;
}

// ---- destruction ----

NetworkViewID NetworkManager::NetworkViewToViewID(const NetworkView* view) const
{
    // A null view is allowed and gives the default ID.
    return view ? view->GetViewID() : NetworkViewID();
}

// Destroys the local object first and then tells the others. An ID without a view on this peer is
// logged and nothing is sent.
void NetworkManager::DestroyDelayed(const NetworkViewID& id)
{
    if (m_DebugLevel > 0)
        LogString(Format("Destroying object with view ID '%s'", id.ToString().c_str()));
    NetworkView* view = ViewIDToNetworkView(id);
    if (view == nullptr)
    {
        LogString("Couldn't destroy object because the associate network view was not found");
        return;
    }
    // Read before the destroy because the message below still needs it and the view belongs to the
    // object being destroyed.
    const uint32_t group = view->GetGroup();
    NetworkDestroyObjectDelayed(view->GetGameObjectPtr());
    // The stream is a member that is used again and again, so old contents have to be cleared
    // before the ID is written.
    m_BitStream.Reset();
    id.Write(m_BitStream);
    // A client sends to player entry 0 alone, and the server's RPCNetworkDestroy checks the
    // request before passing it on. The server broadcasts directly. In neither role, the destroy
    // stays local.
    if (IsClient())
        PerformRPCSpecificTarget("__RPCNetworkDestroy", GetPlayerEntry(0), m_BitStream, group);
    else if (IsServer())
        BroadcastRPC("__RPCNetworkDestroy", &m_BitStream, RakNet::kPriorityHigh, RakNet::UNASSIGNED_SYSTEM_ADDRESS, nullptr, group);
}

void NetworkManager::RPCNetworkDestroy(RakNet::RPCParameters* p)
{
    BitStream in = ArgumentsOf(*p);
    NetworkViewID id;
    if (!id.Read(in))
    {
        NetworkError(nullptr, "Network.Destroy from %s is too short and was dropped.", p->sender.ToString().c_str());
        return;
    }
    NetworkLog(nullptr, "Network destroying view ID '%s'", id.ToString().c_str());
    if (IsClient() && !(p->sender == m_ServerAddress))
    {
        NetworkError(nullptr, "Network.Destroy of view ID %s from %s, which is not the server, was refused.", id.ToString().c_str(),
                     p->sender.ToString().c_str());
        return;
    }
    if (IsServer())
    {
        // A client destroys only what it instantiated; scene views are the server's.
        const int senderIndex = GetIndexFromSystemAddress(p->sender);
        // An unknown sender is ruled out by -1 before owners are compared. Player 2 asking to
        // destroy a view owned by player 1 is refused here, before any local destroy or broadcast.
        if (senderIndex == -1 || id.IsSceneID() || GetNetworkViewIDOwner(id) != senderIndex)
        {
            NetworkError(nullptr, "Network.Destroy of view ID %s from player %d, which does not own it, was refused.",
                         id.ToString().c_str(), senderIndex);
            return;
        }
    }
    else if (!IsClient())
        return;
    // Stays 0 when the view is not found. That case is reported, but the server still broadcasts
    // the message, using group 0.
    uint32_t group = 0;
    if (NetworkView* view = ViewIDToNetworkView(id))
    {
        group = view->GetGroup();
        NetworkDestroyObjectDelayed(view->GetGameObjectPtr());
    }
    else
        NetworkError(nullptr, "Couldn't perform remote Network.Destroy because the network view '%s' could not be located.",
                     id.ToString().c_str());
    if (IsServer())
    {
        // The ID was read from this stream above, so it is rewound before it is sent on.
        in.ResetReadPointer();
        BroadcastRPC(p->functionName, &in, RakNet::kPriorityHigh, p->sender, nullptr, group);
    }
}

void NetworkManager::DestroyPlayerObjects(int playerIndex)
{
    // The server may name any player, a client only itself.
    if (IsClient() && playerIndex != m_PlayerID)
    {
        NetworkError(nullptr, "A client can only destroy his own player objects, %d is a remote player", playerIndex);
        return;
    }
    NetworkInfo(nullptr, "Destroying objects belonging to player %d", playerIndex);
    // The views by instance ID, looked up again one by one: a destroy may
    // take any view out of the lists while the walk goes on.
    std::vector<int> views;
    for (NetworkViewList* list : {&m_Sources, &m_NonSyncSources})
        for (ListNode<NetworkView>& node : *list)
            views.push_back(node.GetData()->GetInstanceID());
    int destroyed = 0;
    for (int instanceID : views)
    {
        Object* object = Object::IDToPointer(instanceID);
        // A view that has gone since the list was gathered gives null and is passed over.
        if (object == nullptr || !object->IsDerivedFrom(CLASS_NetworkView))
            continue;
        // Held by value, so the ID does not depend on the view while DestroyDelayed destroys its
        // object and then writes the ID to the message.
        const NetworkViewID id = static_cast<NetworkView*>(object)->GetViewID();
        if (GetNetworkViewIDOwner(id) != playerIndex)
            continue;
        DestroyDelayed(id);
        ++destroyed;
    }
    // Finding nothing to destroy is only logged, not raised as an error.
    if (destroyed == 0)
        LogString(Format("No objects for the given player ID were deleted %d", playerIndex));
}
