// Network views against raw ENet on the same traffic: one send interval of
// transform state from a server to a client, and scripted calls from a
// client to the server's script, both between managers of this process over
// real peers on 127.0.0.1.
#include <benchmark/benchmark.h>

#include <cstring>
#include <enet/enet.h>
#include <vector>

#include "Benchmarks/BenchScripting.h"
#include "External/RakNet/PeerInterface.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
const int kStateViews = 500;
const int kCalls = 10000;

// Both managers live in one process, but the context has one slot for the current one. Select a
// side here before acting for it; null leaves no manager current.
void Use(NetworkManager* manager)
{
    SetManagerPtrInContext(ManagerContext::kNetworkManager, manager);
}

// A server and a client connected to it; null managers when they could not.
struct Session
{
    NetworkManager* server = nullptr;
    NetworkManager* client = nullptr;

    Session()
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        // The classes are registered only if nothing has done so yet, since the managed runtime's
        // fixture may have started the engine first.
        if (Object::ClassIDToRTTI(CLASS_GameObject) == nullptr)
        {
            RegisterAllClasses();
            Object::InitializeAllClasses();
        }
        SetIsWorldPlaying(true);
        RakNet::PeerInterface::SetDefaultBindAddress("127.0.0.1");
        NetworkManager* s = static_cast<NetworkManager*>(Object::Produce(CLASS_NetworkManager, 0, kMemBaseObject, kCreateRegistered));
        NetworkManager* c = static_cast<NetworkManager*>(Object::Produce(CLASS_NetworkManager, 0, kMemBaseObject, kCreateRegistered));
        Use(s);
        // Port 0 lets the system choose; GetPort below supplies the real one to the client. A
        // nonzero result is an error and leaves both members null.
        if (s->InitializeServer(4, 0, false) != 0)
            return;
        Use(c);
        if (c->Connect("127.0.0.1", s->GetPort(), 0, "") != 0)
            return;
        // The connection needs both ends to be updated in turn, so this pumps them for up to five
        // seconds until the client reports itself connected.
        for (RakNet::Time end = RakNet::GetTime() + 5000; !c->IsClient() && RakNet::GetTime() < end;)
            Pump(s, c);
        if (!c->IsClient())
            return;
        // The periodic send is the benchmark's own.
        s->SetSendRate(0.0f);
        c->SetSendRate(0.0f);
        // The members are set last, after every step has succeeded, so testing one of them for
        // null is enough to know the state of the session.
        server = s;
        client = c;
    }
    // Static with explicit managers because the constructor pumps before the members are set. It
    // leaves the client current, so server work after a pump needs its own Use.
    static void Pump(NetworkManager* s, NetworkManager* c)
    {
        Use(s);
        s->NetworkUpdate();
        Use(c);
        c->NetworkUpdate();
    }
    void Pump() { Pump(server, client); }
};

Session& GetSession()
{
    // One session serves the state and the call benchmarks. It is made on first use, and a failed
    // attempt is kept rather than repeated.
    static Session s_Session;
    return s_Session;
}

// Builds a game object with a transform, a view and one behaviour per script, for whichever
// manager is current, so callers select the side first. Calling it on both sides with the same
// scene ID makes the two ends of one view.
NetworkView& MakeView(uint32_t sceneID, const std::vector<MonoScript*>& scripts = {})
{
    Orvik::GameObject& go = *static_cast<Orvik::GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
    go.Reset();
    go.AwakeFromLoad(kAwakeCreatedFromCode);
    Transform& t = *static_cast<Transform*>(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered));
    t.Reset();
    go.AddComponentInternal(&t);
    NetworkView& view = *static_cast<NetworkView*>(ProduceAndAddComponent(go, CLASS_NetworkView, nullptr));
    view.Reset();
    view.AwakeFromLoad(kDefaultAwakeFromLoad);
    for (MonoScript* script : scripts)
    {
        ZeruVizorozud& behaviour = *static_cast<ZeruVizorozud*>(Object::Produce(CLASS_ZeruVizorozud, 0, kMemBaseObject, kCreateRegistered));
        behaviour.Reset();
        // The script is set before the behaviour is added and awakened, so that it already has its
        // class at that point.
        behaviour.SetScript(script, nullptr);
        go.AddComponentInternal(&behaviour);
        behaviour.AwakeFromLoad(kAwakeCreatedFromCode);
    }
    view.AddToManager();
    NetworkViewID id;
    id.SetSceneID(sceneID);
    view.SetViewID(id);
    return view;
}

Transform& TransformOf(NetworkView& view)
{
    return *view.GetGameObject().QueryComponent<Transform>();
}

// Two ENet hosts on 127.0.0.1, the client connected to the server.
struct EnetPair
{
    ENetHost* server = nullptr;
    ENetHost* client = nullptr;
    // Non-null only once the connection stands, so users test this alone; the hosts may exist
    // while it is null.
    ENetPeer* peer = nullptr;

    EnetPair()
    {
        enet_initialize();
        ENetAddress address;
        address.port = 0;
        enet_address_set_host(&address, "127.0.0.1");
        // The server is bound to a port chosen by the system. The client gets no address, as it
        // only connects outwards.
        server = enet_host_create(&address, 2, 1, 0, 0);
        client = enet_host_create(nullptr, 1, 1, 0, 0);
        if (server == nullptr || client == nullptr)
            return;
        // The copy brings the server's actual port; the next line sets only the host part.
        ENetAddress target = server->address;
        enet_address_set_host(&target, "127.0.0.1");
        peer = enet_host_connect(client, &target, 1, 0);
        bool connected = false;
        for (int i = 0; i < 5000 && !connected; ++i)
        {
            ENetEvent event;
            while (enet_host_service(client, &event, 0) > 0)
                connected = connected || event.type == ENET_EVENT_TYPE_CONNECT;
            // The server's events are of no interest here, but servicing it is what answers the
            // handshake. The wait of up to 1 ms also paces the 5000 rounds.
            while (enet_host_service(server, &event, 1) > 0)
            {
            }
        }
        // Clearing the peer marks the pair as failed and keeps the destructor from disconnecting
        // it.
        if (!connected)
            peer = nullptr;
    }
    ~EnetPair()
    {
        // Runs from the inside out: the peer belongs to the client host, and both hosts must be
        // gone before the library is shut down.
        if (peer)
            enet_peer_disconnect_now(peer, 0);
        if (client)
            enet_host_destroy(client);
        if (server)
            enet_host_destroy(server);
        enet_deinitialize();
    }
    // The client sends the packets; the server hands each to `receive` as it arrives.
    template <class Receive> void Exchange(const std::vector<std::vector<unsigned char>>& packets, enet_uint32 flags, Receive receive)
    {
        // Needs a connected peer. Packets are copied and queued here, and leave when the client is
        // serviced below.
        for (const std::vector<unsigned char>& p : packets)
            enet_peer_send(peer, 0, enet_packet_create(p.data(), p.size(), flags));
        size_t received = 0;
        // Ends when as many packets have arrived as were given, so the flags must ask for reliable
        // delivery; a dropped packet would never be counted.
        while (received < packets.size())
        {
            ENetEvent event;
            enet_host_service(client, &event, 0);
            while (enet_host_service(server, &event, 0) > 0)
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                {
                    // The data is valid only during this call, as the packet is destroyed right
                    // after it.
                    receive(event.packet->data, event.packet->dataLength);
                    enet_packet_destroy(event.packet);
                    ++received;
                }
        }
    }
};

// ---- network/state_update_500 ----

struct StateFixture
{
    // Both lists run in step: entry i of each has the scene ID 100 + i, one on the server and one
    // on the client.
    std::vector<NetworkView*> sent, mirrored;
    size_t packetBytes = 0;
    bool ready = false;

    StateFixture()
    {
        Session& session = GetSession();
        if (session.server == nullptr)
            return;
        for (int i = 0; i < kStateViews; ++i)
        {
            // The current manager changes with each view, so that the sent one is made for the
            // server and its mirror for the client.
            Use(session.server);
            sent.push_back(&MakeView(uint32_t(100 + i)));
            Use(session.client);
            mirrored.push_back(&MakeView(uint32_t(100 + i)));
        }
        // The initial states go out first; the benchmark sends updates.
        Use(session.server);
        for (NetworkView* view : sent)
            view->SendToAllButOwner();
        // Views are sent in list order, so the last mirror is watched as the sign for the whole
        // batch.
        for (RakNet::Time end = RakNet::GetTime() + 5000; !mirrored.back()->HasReceivedInitialState() && RakNet::GetTime() < end;)
            session.Pump();
        RakNet::BitStream one;
        std::vector<char> record;
        // One update of a moved transform is packed into a scratch stream just to learn its size,
        // which the ENet peer uses as its packet length.
        TransformOf(*sent[0]).SetLocalPosition(Vector3f(1, 0, 0));
        sent[0]->Pack(one, &record, nullptr, 0, kNetMsgStateUpdate);
        packetBytes = one.GetNumberOfBytesUsed();
        ready = mirrored.back()->HasReceivedInitialState();
    }
};

StateFixture& GetStateFixture()
{
    static StateFixture s_Fixture;
    return s_Fixture;
}

void StateUpdateEngine(benchmark::State& state)
{
    StateFixture& fixture = GetStateFixture();
    Session& session = GetSession();
    if (!fixture.ready)
    {
        state.SkipWithError("the session or its views did not start");
        return;
    }
    float x = 10.0f;
    for (auto _ : state)
    {
        // Within a run each iteration gives the views a new x, 11, then 12 and so on, which the
        // wait below can tell from the previous one.
        x += 1.0f;
        for (NetworkView* view : fixture.sent)
            TransformOf(*view).SetLocalPosition(Vector3f(x, 0, 0));
        // The last pump left the client current, and the updates must go out from the server.
        Use(session.server);
        for (NetworkView* view : fixture.sent)
            view->SendToAllButOwner();
        // An exact comparison works because these whole numbers are exact as floats. Views are
        // sent in order, so the last mirror stands for the others.
        while (TransformOf(*fixture.mirrored.back()).GetLocalPosition().x != x)
            session.Pump();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kStateViews);
}
BENCHMARK(StateUpdateEngine)->Name("network/state_update_500/engine")->Unit(benchmark::kMicrosecond);

void StateUpdateEnet(benchmark::State& state)
{
    StateFixture& fixture = GetStateFixture();
    EnetPair pair;
    if (!fixture.ready || pair.peer == nullptr)
    {
        state.SkipWithError("the session or the ENet hosts did not start");
        return;
    }
    // Only the number and length of the packets match the engine's traffic; the content is filler.
    std::vector<std::vector<unsigned char>> packets(kStateViews, std::vector<unsigned char>(fixture.packetBytes, 0x5A));
    size_t bytes = 0;
    for (auto _ : state)
        pair.Exchange(packets, ENET_PACKET_FLAG_RELIABLE, [&](const unsigned char*, size_t length) { bytes += length; });
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(int64_t(state.iterations()) * kStateViews);
}
BENCHMARK(StateUpdateEnet)->Name("network/state_update_500/enet")->Unit(benchmark::kMicrosecond);

// ---- network/rpc_10k ----

struct CallFixture
{
    NetworkView* caller = nullptr;
    MonoClass* script = nullptr;
    MonoArray* arguments = nullptr;
    // Keeps the argument array alive for the garbage collector, since otherwise only this native
    // fixture refers to it.
    uint32_t argumentsHandle = 0;
    // For the call used here this comes to 31: 20 bytes of whole fields, and 83 bits of arguments
    // rounded up to 11 bytes.
    size_t packetBytes = 0;
    bool ready = false;

    CallFixture()
    {
        MonoManager* mono = GetBenchMonoManager();
        if (mono == nullptr)
            return;
        script = mono->GetMonoClassWithAssemblyName("BenchRPC", "", "Assembly-CSharp.dll");
        if (script == nullptr)
            return;
        NetworkView::InitializeClass();
        MonoScript* asset = CreateMonoScriptFromScriptingType(script);
        // The call's name is known before the managers are made, which
        // register every name known.
        Use(nullptr);
        {
            // This object only carries the script so that its call names become known. It gets no
            // view and is not awakened.
            Orvik::GameObject& go =
                *static_cast<Orvik::GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
            go.Reset();
            ZeruVizorozud& first = *static_cast<ZeruVizorozud*>(Object::Produce(CLASS_ZeruVizorozud, 0, kMemBaseObject, kCreateRegistered));
            first.Reset();
            first.SetScript(asset, nullptr);
            go.AddComponentInternal(&first);
        }
        // The session may exist already, as the state benchmarks share it, or be made by this
        // call; the registration below covers the first case.
        Session& session = GetSession();
        if (session.server == nullptr)
            return;
        // Managers made before the name was known learn it here.
        for (NetworkManager* m : {session.server, session.client})
        {
            Use(m);
            NetworkView::RegisterRPC("Take");
        }
        Use(session.server);
        // The server's end receives the calls through its script, so no reference to it is kept.
        // ID 1 stays clear of the state views, which use 100 to 599.
        MakeView(1, {asset});
        Use(session.client);
        caller = &MakeView(1, {asset});
        // The array is built once and passed to every call, which keeps its creation out of the
        // measured time.
        arguments = reinterpret_cast<MonoArray*>(CallStaticMonoMethod(script, "Arguments"));
        if (arguments == nullptr)
            return;
        argumentsHandle = scripting_gchandle_new(reinterpret_cast<MonoObject*>(arguments));
        // The wire size of one call: timestamp, identifier, name, bit count, arguments.
        packetBytes = 1 + 8 + 1 + 2 + std::strlen("Take") + 4 + (16 + 3 + 32 + 32 + 7) / 8;
        ready = true;
    }
    // Unboxes the script's running total of calls received; -1 means the managed method returned
    // nothing.
    int Calls() const
    {
        MonoObject* count = CallStaticMonoMethod(script, "Calls");
        return count ? *static_cast<int*>(scripting_object_unbox(count)) : -1;
    }
};

CallFixture& GetCallFixture()
{
    static CallFixture s_Fixture;
    return s_Fixture;
}

void RPCEngine(benchmark::State& state)
{
    CallFixture& fixture = GetCallFixture();
    Session& session = GetSession();
    if (!fixture.ready)
    {
        state.SkipWithError("the managed runtime or the session did not start");
        return;
    }
    for (auto _ : state)
    {
        // The total carries over between iterations and runs, so the goal is relative: with 20000
        // calls already counted, this iteration waits for 30000.
        const int target = fixture.Calls() + kCalls;
        // The calls leave from the client's view, so its manager must be current when they are
        // made.
        Use(session.client);
        for (int i = 0; i < kCalls; ++i)
            fixture.caller->RPCCall("Take", kRPCToServer, fixture.arguments);
        // The count is read from the script itself, so an iteration ends only after the calls have
        // run there, not merely arrived.
        while (fixture.Calls() < target)
            session.Pump();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCalls);
}
BENCHMARK(RPCEngine)->Name("network/rpc_10k/engine")->Unit(benchmark::kMillisecond);

// The peer's dispatch: the int and the float at their places, summed.
float s_NativeTotal = 0;
void NativeTake(int a, float b)
{
    s_NativeTotal += float(a) + b;
}

void RPCEnet(benchmark::State& state)
{
    // Needed here just for the packet size, though it starts the runtime and the session as well.
    CallFixture& fixture = GetCallFixture();
    EnetPair pair;
    if (!fixture.ready || pair.peer == nullptr)
    {
        state.SkipWithError("the managed runtime, the session or the ENet hosts did not start");
        return;
    }
    std::vector<unsigned char> packet(fixture.packetBytes, 0);
    const int32_t a = 3;
    const float b = 0.5f;
    // The two arguments fill the last 8 bytes, at offsets 23 and 27 of a 31-byte packet; the rest
    // stays zero.
    std::memcpy(&packet[packet.size() - 8], &a, 4);
    std::memcpy(&packet[packet.size() - 4], &b, 4);
    std::vector<std::vector<unsigned char>> packets(kCalls, packet);
    for (auto _ : state)
        pair.Exchange(packets, ENET_PACKET_FLAG_RELIABLE,
                      [](const unsigned char* data, size_t length)
                      {
                          int32_t x;
                          float y;
                          // Copied rather than read through a cast pointer, because offsets such
                          // as 23 are not aligned for an int or a float.
                          std::memcpy(&x, data + length - 8, 4);
                          std::memcpy(&y, data + length - 4, 4);
                          NativeTake(x, y);
                      });
    // Each packet adds 3 + 0.5 to the total; using it here keeps the dispatch from being optimized
    // away.
    benchmark::DoNotOptimize(s_NativeTotal);
    state.SetItemsProcessed(int64_t(state.iterations()) * kCalls);
}
BENCHMARK(RPCEnet)->Name("network/rpc_10k/enet")->Unit(benchmark::kMillisecond);
} // namespace
