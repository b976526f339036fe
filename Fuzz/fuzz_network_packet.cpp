// Fuzzes what peers send: byte 0 picks the receiver (a server's network
// manager, a client's network manager connected to that server, the server's
// or the client's remote procedure call handler, the transport's
// control-message parser or its datagram intercept), bit 0 of byte 1 puts a
// timestamp prefix ahead of the rest, which is the packet (identifier and
// payload). The managers run over real peers on 127.0.0.1 for the whole run,
// each with a scene of network views (a scene view in delta mode, one
// unreliable, one the client owns) and the prefab its instantiations name;
// what an input instantiates is destroyed after it.
#include <cstdlib>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "External/RakNet/PeerInterface.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Transform/Transform.h"

namespace
{
NetworkManager* s_Server = nullptr;
NetworkManager* s_Client = nullptr;

// The prefab's asset as instantiation messages name it.
const OrvikGUID kPrefabAsset(1, 2, 3, 4);
// The objects of the scenes and the prefab: everything else an input leaves
// behind is destroyed after it.
std::set<int> s_Kept;

void Use(NetworkManager* manager)
{
    SetManagerPtrInContext(ManagerContext::kNetworkManager, manager);
}

void Pump(int rounds)
{
    for (int i = 0; i < rounds; ++i)
    {
        Use(s_Server);
        s_Server->NetworkUpdate();
        Use(s_Client);
        s_Client->NetworkUpdate();
        if (s_Client->IsClient())
            return;
        RakNet::RakSleep(1);
    }
}

Orvik::GameObject& MakeObject(bool withView)
{
    Orvik::GameObject& go = *static_cast<Orvik::GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
    go.Reset();
    go.AwakeFromLoad(kDefaultAwakeFromLoad);
    ProduceAndAddComponent(go, CLASS_Transform, nullptr);
    if (withView)
    {
        NetworkView* view = static_cast<NetworkView*>(ProduceAndAddComponent(go, CLASS_NetworkView, nullptr));
        view->Reset();
        view->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    return go;
}

void AddView(const NetworkViewID& id, int mode)
{
    Orvik::GameObject& go = MakeObject(true);
    NetworkView& view = *go.QueryComponent<NetworkView>();
    view.SetStateSynchronization(mode);
    view.AddToManager();
    view.SetViewID(id);
}

// The current manager's scene: scene views 1 (delta) and 2 (unreliable) and
// the client's first allocated ID, 50.
void AddScene()
{
    NetworkViewID scene1, scene2, owned;
    scene1.SetSceneID(1);
    scene2.SetSceneID(2);
    owned.SetAllocatedID(50);
    AddView(scene1, NetworkView::kReliableDeltaCompressed);
    AddView(scene2, NetworkView::kUnreliable);
    AddView(owned, NetworkView::kReliableDeltaCompressed);
}

// Destroys are recorded; the sweep after the input carries them out.
void RecordDestroy(Object*, float) {}

// The peers' service threads stop before the process's static objects go:
// a thread still receiving while they are destroyed would read freed memory.
void StopPeers()
{
    for (NetworkManager* manager : {s_Server, s_Client})
        if (manager != nullptr && manager->GetPeer() != nullptr)
            manager->GetPeer()->Shutdown(0);
}

void Initialize()
{
    if (!InitializeFuzzEngine(kFuzzWithClasses))
        return;
    std::atexit(&StopPeers);
    SetIsWorldPlaying(true);
    SetNetworkDestroyObjectDelayedFunction(&RecordDestroy);
    RakNet::PeerInterface::SetDefaultBindAddress("127.0.0.1");
    s_Server = static_cast<NetworkManager*>(Object::Produce(CLASS_NetworkManager, 0, kMemBaseObject, kCreateRegistered));
    s_Client = static_cast<NetworkManager*>(Object::Produce(CLASS_NetworkManager, 0, kMemBaseObject, kCreateRegistered));
    Orvik::GameObject& prefab = MakeObject(true);
    NetworkManager::AssetToPrefab prefabs;
    prefabs[kPrefabAsset] = PPtr<Orvik::GameObject>(&prefab);
    Use(s_Server);
    s_Server->SetAssetToPrefab(prefabs);
    s_Server->InitializeServer(4, 0, false);
    Use(s_Client);
    s_Client->SetAssetToPrefab(prefabs);
    s_Client->Connect("127.0.0.1", s_Server->GetPort(), 0, "");
    Pump(5000);
    for (NetworkManager* m : {s_Server, s_Client})
    {
        Use(m);
        AddScene();
    }
    std::vector<Object*> objects;
    Object::FindObjectsOfType(CLASS_Object, &objects, false);
    for (Object* o : objects)
        s_Kept.insert(o->GetInstanceID());
}

// Destroys the game objects an input instantiated, with their components.
void Sweep()
{
    std::vector<int> made;
    for (NetworkManager* m : {s_Server, s_Client})
        for (ListNode<NetworkView>& node : m->GetAllSources())
        {
            Orvik::GameObject* go = node.GetData()->GetGameObjectPtr();
            if (go == nullptr || s_Kept.count(go->GetInstanceID()) != 0)
                continue;
            for (int i = 0; i < go->GetComponentCount(); ++i)
                made.push_back(go->GetComponentAtIndex(i).GetInstanceID());
            made.push_back(go->GetInstanceID());
        }
    std::sort(made.begin(), made.end());
    made.erase(std::unique(made.begin(), made.end()), made.end());
    for (bool gameObjects : {false, true})
        for (int id : made)
            if (Object* o = Object::IDToPointer(id); o != nullptr && o->IsDerivedFrom(CLASS_GameObject) == gameObjects)
                delete_object_internal(o);
}

void Dispatch(NetworkManager* to, const RakNet::SystemAddress& from, std::vector<unsigned char>& bytes)
{
    RakNet::Packet packet;
    packet.systemAddress = from;
    packet.data = bytes.data();
    packet.length = unsigned(bytes.size());
    packet.bitSize = packet.length * 8;
    to->DispatchPacket(&packet);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    if (size < 3)
        return 0;
    const uint8_t target = data[0] % 6;
    const bool timestamp = (data[1] & 1) != 0;
    std::vector<unsigned char> bytes;
    if (timestamp)
    {
        bytes.push_back(RakNet::kIdTimestamp);
        bytes.insert(bytes.end(), 8, 0);
    }
    bytes.insert(bytes.end(), data + 2, data + size);
    const RakNet::SystemAddress serverAddress = s_Server->GetPlayerAddress();
    const RakNet::SystemAddress clientAddress = s_Client->GetPlayerAddress();
    switch (target)
    {
    case 0:
        Use(s_Server);
        Dispatch(s_Server, clientAddress, bytes);
        break;
    case 1:
        Use(s_Client);
        Dispatch(s_Client, serverAddress, bytes);
        break;
    case 2:
        Use(s_Server);
        s_Server->GetPeer()->HandleRPCPacket(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()), clientAddress);
        break;
    case 5:
        Use(s_Client);
        s_Client->GetPeer()->HandleRPCPacket(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()),
                                             s_Client->GetPlayerEntry(0) ? s_Client->GetPlayerEntry(0)->playerAddress : serverAddress);
        break;
    case 3:
        s_Server->GetPeer()->HandleControlMessageForTesting(bytes.data() + (timestamp ? 9 : 0), bytes.size() - (timestamp ? 9 : 0),
                                                            (data[1] & 2) != 0, (data[1] & 4) != 0);
        break;
    default:
        s_Server->GetPeer()->HandleDatagramForTesting(bytes.data(), bytes.size(), clientAddress);
        break;
    }
    // What the parsers queued is taken, as the update would.
    while (RakNet::Packet* p = s_Server->GetPeer()->Receive())
        s_Server->GetPeer()->DeallocatePacket(p);
    Sweep();
    return 0;
}
