// Network managers over real transport peers on 127.0.0.1: several managers
// in this process (each with its own peer), a second process for a server
// that dies, and packets made up by the test for the dispatch and its checks.
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "External/RakNet/PeerInterface.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/Tests/NetworkTestSupport.h"
#include "Testing/ChildProcess.h"
#include "Testing/EngineClasses.h"
#include "Testing/LogCapture.h"
#include "Testing/ManualClock.h"
#include "Testing/TestFiles.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// Runs several NetworkManager objects in one process, each with its own RakNet peer, and checks
// roles, player tables, logs, script messages and the RPC buffer. The script-message hook is not
// told which manager is sending, so Pump and Call set s_Current around the work they do; a message
// raised outside them is filed under null. Dispatch hands made-up packets to a manager without the
// transport, for short, foreign or out-of-place messages. NetworkRPCTest adds handlers that record
// received calls in s_Calls and, at chosen servers, relay them to the other players.
struct ScriptMessage
{
    const NetworkManager* to;
    std::string name;
    int code;
};

// What the script messages of each manager were; the manager being driven
// is the one a message goes to.
std::vector<ScriptMessage> s_Messages;
// Set just while a manager is being driven and null otherwise. Code that makes a manager send
// script messages has to set it first, or Got will not find them.
NetworkManager* s_Current = nullptr;
// Called while the message is still being sent, so a test can look at the manager's state at that
// moment. Empty when no test needs it.
std::function<void(const ScriptMessage&)> s_OnMessage;

// The parameter is read as an int just when its type says so. Messages without an int get -999,
// the value Got takes for any code. The record is stored before s_OnMessage runs.
void RecordMessage(const MessageIdentifier& message, MessageData data)
{
    ScriptMessage m{s_Current, message.messageName, data.type == kMessageParamInt ? data.GetData<int>() : -999};
    s_Messages.push_back(m);
    if (s_OnMessage)
        s_OnMessage(m);
}

// Managers made here live until TearDown, even after they disconnect, and take part in each later
// Pump.
class NetworkManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterEngineClassesOnce(RegisterNetworkTestClasses);
        RakNet::PeerInterface::SetDefaultBindAddress("127.0.0.1");
        SetSendMessageToEveryoneFunction(&RecordMessage);
        s_Messages.clear();
        s_OnMessage = nullptr;
    }
    void TearDown() override
    {
        // Cleanup can still send script messages, so the manager is named as the current one while
        // it shuts down.
        for (NetworkManager* m : m_Managers)
        {
            s_Current = m;
            m->MainThreadCleanup();
            DestroySingleObject(m);
        }
        s_Current = nullptr;
        s_OnMessage = nullptr;
        SetSendMessageToEveryoneFunction(nullptr);
        // The clock hook is shared by all managers; a test that installs a manual clock need not
        // take it out itself.
        NetworkManager::SetClockFunction(nullptr);
    }

    // The fixture owns the result: Pump updates it and TearDown destroys it, so tests must not
    // delete it.
    NetworkManager* Make()
    {
        NetworkManager* m = ProduceObject<NetworkManager>();
        m_Managers.push_back(m);
        return m;
    }
    // Updates every manager until `done`, for at most five seconds.
    bool Pump(const std::function<bool()>& done, unsigned ms = 5000)
    {
        RakNet::Time end = RakNet::GetTime() + ms;
        // Unlike a plain wait loop this updates the managers before it asks `done`. Pumping with a
        // condition that is always true therefore runs exactly one frame, and with one that is
        // always false it runs for the whole of `ms`.
        for (;;)
        {
            for (NetworkManager* m : m_Managers)
            {
                s_Current = m;
                m->NetworkUpdate();
            }
            s_Current = nullptr;
            if (done())
                return true;
            if (RakNet::GetTime() >= end)
                return false;
            RakNet::RakSleep(1);
        }
    }
    // Searches what was recorded since the list was last cleared, not just the newest message.
    // With the default code a message matches whatever parameter it carried.
    static bool Got(const NetworkManager* to, const std::string& name, int code = -999)
    {
        for (const ScriptMessage& m : s_Messages)
            if (m.to == to && m.name == name && (code == -999 || m.code == code))
                return true;
        return false;
    }
    // For direct calls that may send script messages before they return, such as Disconnect or
    // Connect with a host list.
    int Call(NetworkManager* m, const std::function<int()>& call)
    {
        s_Current = m;
        int result = call();
        s_Current = nullptr;
        return result;
    }
    // Port 0 leaves the choice of a free port to the system; tests read it back with GetPort. A
    // failure is an EXPECT, so the caller gets a manager in either case.
    NetworkManager* Server(int connections = 8)
    {
        NetworkManager* server = Make();
        EXPECT_EQ(Call(server, [&] { return server->InitializeServer(connections, 0, false); }), 0);
        return server;
    }
    // A client connected to the server and initialised by it.
    NetworkManager* Client(NetworkManager* server, const std::string& password = std::string())
    {
        // Waits for the client's side alone. Tests that need the server's entry or its
        // OnPlayerConnected message pump for that separately.
        NetworkManager* client = Make();
        EXPECT_EQ(Call(client, [&] { return client->Connect("127.0.0.1", server->GetPort(), 0, password); }), 0);
        EXPECT_TRUE(Pump([&] { return client->IsClient(); }));
        return client;
    }

    std::vector<NetworkManager*> m_Managers;
};

// A packet made up by the test, dispatched as if received from `from`.
void Dispatch(NetworkManager* m, std::vector<unsigned char> data, const RakNet::SystemAddress& from = RakNet::SystemAddress("127.0.0.1", 9))
{
    // The packet borrows `data`, which lives until the call returns. The default sender, port 9,
    // belongs to no connection of these tests, so a handler has to decide by the message and the
    // address alone.
    RakNet::Packet packet;
    packet.systemAddress = from;
    packet.data = data.data();
    packet.length = unsigned(data.size());
    packet.bitSize = packet.length * 8;
    s_Current = m;
    m->DispatchPacket(&packet);
    s_Current = nullptr;
}

// Takes ints so that message constants and values such as 0x80 can be listed together without
// narrowing errors; each is cut to one byte.
void Dispatch(NetworkManager* m, std::initializer_list<int> bytes,
              const RakNet::SystemAddress& from = RakNet::SystemAddress("127.0.0.1", 9))
{
    std::vector<unsigned char> data;
    for (int b : bytes)
        data.push_back(static_cast<unsigned char>(b));
    Dispatch(m, std::move(data), from);
}

std::vector<unsigned char> Bytes(const RakNet::BitStream& stream)
{
    return std::vector<unsigned char>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

// The server's initialisation of a client: player 3 with the given batches.
std::vector<unsigned char> ClientInit(uint32_t batchSize, uint32_t count, const std::vector<uint32_t>& batches)
{
    // The fields are the version 1, the server's index 0, the client's own index 3, the batch
    // size, the batch count and the batch numbers. `count` is written independently of `batches`,
    // so a test can announce more batches than it sends.
    RakNet::BitStream init;
    init.Write(uint8_t(kNetMsgClientInit));
    init.Write(int32_t(1));
    init.Write(int32_t(0));
    init.Write(int32_t(3));
    init.Write(batchSize);
    init.Write(count);
    for (uint32_t batch : batches)
        init.Write(batch);
    return Bytes(init);
}
} // namespace

TEST_F(NetworkManagerTest, ClientsJoinWithIncreasingIndicesAndTheServerInTheirTable)
{
    NetworkManager* server = Server();
    EXPECT_TRUE(Got(server, "OnServerInitialized", 0));
    EXPECT_TRUE(server->IsServer());
    EXPECT_EQ(server->GetPlayerID(), 0);

    NetworkManager* first = Client(server);
    NetworkManager* second = Client(server);
    // Index 0 is the server's, so players start at 1.
    EXPECT_EQ(first->GetPlayerID(), 1);
    EXPECT_EQ(second->GetPlayerID(), 2);
    EXPECT_TRUE(Got(first, "OnConnectedToServer"));
    ASSERT_TRUE(Pump([&] { return Got(server, "OnPlayerConnected", 2); }));
    EXPECT_TRUE(Got(server, "OnPlayerConnected", 1));
    EXPECT_EQ(server->GetConnectionCount(), 2);

    ASSERT_EQ(first->GetConnectionCount(), 1);
    // A client's table holds its server and not the other clients, although two have joined.
    int connections[1] = {-1};
    first->GetConnections(connections);
    EXPECT_EQ(connections[0], 0);
    EXPECT_EQ(first->GetSystemAddressFromIndex(0).port, server->GetPort());
    EXPECT_EQ(server->GetIndexFromSystemAddress(first->GetPlayerAddress()), 1);
    EXPECT_EQ(server->GetGUID(1), first->GetGUID());
    // Two different answers for no GUID: the client's entry for its server gives an empty text, an
    // index that is not in the table gives "0".
    EXPECT_EQ(first->GetGUID(0), "");
    EXPECT_EQ(server->GetGUID(9), "0");
    // On loopback no address translation takes place, so the port the server sees, the external
    // port and the local port are the same.
    EXPECT_EQ(server->GetPort(1), first->GetPort());
    EXPECT_EQ(server->GetIPAddress(1), "127.0.0.1");
    EXPECT_EQ(first->GetExternalPort(), first->GetPort());

    // The client's batches come from the server's init message.
    EXPECT_EQ(first->GetViewIDAllocator().GetBatchSize(), 50);
    EXPECT_EQ(first->GetViewIDAllocator().GetAvailableBatches().size(), 2u);
    // Takes the first ID of the client's first batch and asks both sides for its owner. They must
    // agree, since each works it out from its own allocator.
    NetworkViewID firstOwn;
    firstOwn.SetAllocatedID(first->GetViewIDAllocator().GetAvailableBatches()[0].first);
    EXPECT_EQ(server->GetViewIDAllocator().FindOwner(firstOwn), 1);
    EXPECT_EQ(first->GetViewIDAllocator().FindOwner(firstOwn), 1);
    // There is no ping right after joining; it needs some traffic first.
    EXPECT_TRUE(Pump([&] { return first->GetLastPing(0) >= 0; }));
    EXPECT_NE(server->GetStats(0).find("Player 0\n"), std::string::npos);
    // Two connections make 0 and 1 the valid indices. The count itself, 2, is the first one past
    // the end.
    EXPECT_EQ(server->GetStats(5), "");
    EXPECT_EQ(server->GetStats(-1), "");
    EXPECT_EQ(server->GetStats(server->GetConnectionCount()), "");
    EXPECT_FALSE(first->GetStats(0).empty());
}

TEST_F(NetworkManagerTest, DisconnectTellsBothKindsOfPeerAndTheServerForgetsTheClient)
{
    NetworkManager* server = Server();
    NetworkManager* first = Client(server);
    NetworkManager* second = Client(server);
    Call(second,
         [&]
         {
             second->Disconnect(200);
             return 0;
         });
    // Checked without pumping, so the message has to be sent inside Disconnect itself. The code 19
    // marks an orderly disconnect.
    EXPECT_TRUE(Got(second, "OnDisconnectedFromServer", 19));
    EXPECT_EQ(second->GetPeerType(), 0);
    // The server learns of it over the network and needs frames to do so.
    ASSERT_TRUE(Pump([&] { return Got(server, "OnPlayerDisconnected", 2); }));
    EXPECT_EQ(server->GetConnectionCount(), 1);

    LogCapture log;
    Call(server,
         [&]
         {
             server->Disconnect(200);
             return 0;
         });
    EXPECT_TRUE(Got(server, "OnDisconnectedFromServer", 19));
    ASSERT_TRUE(Pump([&] { return Got(first, "OnDisconnectedFromServer", 19); }));
    EXPECT_EQ(first->GetPeerType(), 0);
    EXPECT_EQ(first->GetConnectionCount(), 0);
    EXPECT_TRUE(log.Contains("The server has disconnected from the client. Most likely the server has shut down."));
}

TEST_F(NetworkManagerTest, ALeavingPlayerIsMarkedDuringItsMessageAndFreesItsInitIndex)
{
    NetworkManager* server = Server();
    Client(server);
    NetworkManager* second = Client(server);
    // The three clients have the player indices 1, 2 and 3 and the init indices 0, 1 and 2.
    Client(server);
    ASSERT_TRUE(Pump([&] { return server->GetConnectionCount() == 3; }));
    bool markedDuringTheCall = false;
    s_OnMessage = [&](const ScriptMessage& m)
    {
        if (m.to == server && m.name == "OnPlayerDisconnected")
        {
            // Scripts must still be able to look the player up while they are told of its leaving,
            // so the entry is there but marked; it goes afterwards.
            PlayerTable* entry = server->GetPlayerEntry(m.code);
            markedDuringTheCall = entry != nullptr && entry->isDisconnected;
        }
    };
    Call(second,
         [&]
         {
             second->Disconnect(200);
             return 0;
         });
    ASSERT_TRUE(Pump([&] { return Got(server, "OnPlayerDisconnected", 2); }));
    EXPECT_TRUE(markedDuringTheCall);
    // The callback refers to locals of this test and has done its work.
    s_OnMessage = nullptr;
    NetworkManager* fourth = Client(server);
    // Player indices are not used again: the new client gets 4, not the freed 2. The init index
    // is, so it takes 1, the one the leaving player had.
    EXPECT_EQ(fourth->GetPlayerID(), 4);
    ASSERT_TRUE(Pump([&] { return server->GetPlayerEntry(4) != nullptr; }));
    EXPECT_EQ(server->GetPlayerEntry(4)->initIndex, 1);
    EXPECT_EQ(server->GetPlayerEntry(1)->initIndex, 0);
    EXPECT_EQ(server->GetPlayerEntry(3)->initIndex, 2);
}

TEST_F(NetworkManagerTest, EveryEndOfAnAcceptedConnectionRemovesItsPlayerAndTellsTheScripts)
{
    // The same cleanup has to follow when the client starts over on its connection, when the
    // server closes it with a notice, and when it closes it without one.
    enum How
    {
        kSecondHello,
        kClosedByTheServer,
        kClosedByTheServerWithoutNotice,
    };
    NetworkManager* server = Server();
    NetworkManager* stays = Client(server);
    ASSERT_TRUE(Pump([&] { return server->GetConnectionCount() == 1; }));
    for (How how : {kSecondHello, kClosedByTheServer, kClosedByTheServerWithoutNotice})
    {
        NetworkManager* client = Client(server);
        ASSERT_TRUE(Pump([&] { return server->GetConnectionCount() == 2; })) << how;
        // Remembered while the client is still connected, as the server's messages name the player
        // by it. The rounds give 2, 3 and 4, with 1 held by the client that stays.
        const int index = client->GetPlayerID();
        switch (how)
        {
        case kSecondHello:
            // A client that says hello again on its accepted connection.
            ASSERT_TRUE(client->GetPeer()->SendHelloForTesting(client->GetPlayerEntry(0)->playerAddress));
            break;
        case kClosedByTheServer:
        case kClosedByTheServerWithoutNotice:
            // The flag decides whether the other side is notified. The server's own bookkeeping
            // must come out the same either way.
            server->CloseConnection(index, how == kClosedByTheServer);
            break;
        }
        EXPECT_TRUE(Pump([&] { return Got(server, "OnPlayerDisconnected", index); })) << how;
        EXPECT_EQ(server->GetConnectionCount(), 1) << how;
        EXPECT_EQ(server->GetPlayerEntry(index), nullptr) << how;
        // The client whose connection was replaced has to notice it as well. Code 20 stands for a
        // lost connection, against 19 for an orderly end.
        if (how == kSecondHello)
        {
            EXPECT_TRUE(Pump([&] { return Got(client, "OnDisconnectedFromServer", 20); }));
        }
    }
    EXPECT_NE(server->GetPlayerEntry(stays->GetPlayerID()), nullptr);

    // A client that closes a connection which is not its server's keeps its server.
    RakNet::PeerInterface stranger;
    RakNet::SocketDescriptor socket(0, "");
    ASSERT_EQ(stranger.Startup(1, 1, &socket, 1), RakNet::kStarted);
    // A client that takes no incoming connections would refuse the stranger before the case under
    // test is reached.
    stays->SetMaxConnections(1);
    ASSERT_EQ(stranger.Connect("127.0.0.1", stays->GetPort(), nullptr, 0), RakNet::kConnectionAttemptStarted);
    LogCapture log;
    ASSERT_TRUE(Pump([&] { return log.Contains("New incoming connection but not a server."); }));
    // 200 ms more for a wrong disconnect to show up, since the checks below are about what must
    // not happen.
    Pump([] { return false; }, 200);
    EXPECT_TRUE(stays->IsClient());
    EXPECT_FALSE(Got(stays, "OnDisconnectedFromServer"));
    // The fixture does not know this peer, so the test ends it.
    stranger.Shutdown(0);
}

TEST_F(NetworkManagerTest, RefusedConnectionsReachTheScripts)
{
    // One place in all, which the client with the right password takes further down.
    NetworkManager* server = Server(1);
    Call(server,
         [&]
         {
             server->SetIncomingPassword("letmein");
             return 0;
         });
    EXPECT_TRUE(server->IsPasswordProtected());
    EXPECT_EQ(server->GetIncomingPassword(), "letmein");

    LogCapture log;
    NetworkManager* wrong = Make();
    ASSERT_EQ(Call(wrong, [&] { return wrong->Connect("127.0.0.1", server->GetPort(), 0, "guess"); }), 0);
    ASSERT_TRUE(Pump([&] { return Got(wrong, "OnFailedToConnect"); }));
    EXPECT_TRUE(Got(wrong, "OnFailedToConnect", 23));
    EXPECT_TRUE(
        log.Contains("The remote system is using a password and has refused our connection because we did not set the correct password."));

    Client(server, "letmein");
    NetworkManager* late = Make();
    ASSERT_EQ(Call(late, [&] { return late->Connect("127.0.0.1", server->GetPort(), 0, "letmein"); }), 0);
    ASSERT_TRUE(Pump([&] { return Got(late, "OnFailedToConnect"); }));
    // The password is right this time, and the code 18 differs from the 23 above: the server's
    // single place is taken.
    EXPECT_TRUE(Got(late, "OnFailedToConnect", 18));
    EXPECT_TRUE(log.Contains("The system we attempted to connect to is not accepting new connections."));
}

TEST_F(NetworkManagerTest, TransportFailuresAreLoggedAndReported)
{
    struct Case
    {
        int id;
        const char* text;
        bool reported;
    };
    // One byte is enough for these messages, and the sender in the texts is the default one of
    // Dispatch. The first four end a connection attempt and reach the scripts; the tampered packet
    // is logged without a script message.
    const Case cases[] = {
        {15, "The connection request to 127.0.0.1:9 failed. Are you sure the server can be connected to?", true},
        {16, "Failed to connect to 127.0.0.1:9 because this system is already connected.", true},
        {21, "We preset an RSA public key which does not match what the system we connected to is using.", true},
        {22, "We are banned from the system we attempted to connect to.", true},
        {26, "A packet has been tampered with in transit.", false},
    };
    NetworkManager* m = Make();
    for (const Case& c : cases)
    {
        // Got searches the whole list, so messages of the case before would count for this one.
        s_Messages.clear();
        LogCapture log;
        Dispatch(m, {c.id});
        EXPECT_TRUE(log.Contains(c.text)) << c.id;
        EXPECT_EQ(Got(m, "OnFailedToConnect", c.id), c.reported) << c.id;
    }
    LogCapture log;
    // The top bit of 0x80 is the flag after the message byte. Set, it means this peer started the
    // punchthrough, and the failure goes to the scripts. In the packet without a second byte the
    // peer counts as the target, and the failure is just logged.
    Dispatch(m, {73, 0x80});
    EXPECT_TRUE(log.Contains("Initiating NAT punchthrough attempt to target"));
    EXPECT_TRUE(Got(m, "OnFailedToConnect", 73));
    s_Messages.clear();
    Dispatch(m, {73});
    EXPECT_TRUE(log.Contains("Receiving NAT punchthrough attempt from target"));
    EXPECT_TRUE(s_Messages.empty());
    // The GUID is eight bytes, highest first, which makes it 7.
    Dispatch(m, {69, 0, 0, 0, 0, 0, 0, 0, 7});
    EXPECT_TRUE(log.Contains("NAT target 7 not connected to NAT facilitator 127.0.0.1:9"));
}

TEST_F(NetworkManagerTest, HostListConnectsToTheHostThatAnswersOrGivesUpAfterSixSeconds)
{
    NetworkManager* server = Server();
    NetworkManager* client = Make();
    // The list mixes hosts where no server of this test listens with an empty entry. The client
    // has to get past them to the one host that answers.
    std::vector<std::string> hosts = {"127.0.0.2", "", "127.0.0.1", "127.0.0.3"};
    ASSERT_EQ(Call(client, [&] { return client->Connect(hosts, server->GetPort(), 0, ""); }), 0);
    ASSERT_TRUE(Pump([&] { return client->IsClient(); }));
    EXPECT_EQ(client->GetPlayerID(), 1);

    // From here on the waiting time is counted by hand, so giving up after six seconds does not
    // take six real seconds.
    ManualClock::Set(100.0);
    NetworkManager::SetClockFunction(&ManualClock::Now);
    NetworkManager* lonely = Make();
    LogCapture log;
    std::vector<std::string> silent = {"127.0.0.2", "127.0.0.3"};
    ASSERT_EQ(Call(lonely, [&] { return lonely->Connect(silent, 41234, 0, ""); }), 0);
    // A pong from a host that was not pinged is ignored.
    Dispatch(lonely, {RakNet::kIdPong}, RakNet::SystemAddress("127.0.0.2", 41235));
    EXPECT_FALSE(log.Contains("Received pong from"));
    ManualClock::Advance(5.0);
    // A single frame, so that the manager looks at the moved clock once.
    Pump([] { return true; });
    EXPECT_FALSE(Got(lonely, "OnFailedToConnect"));
    // 105 s was 5 s after the attempt began and too early; 106 s reaches the limit of 6 s and ends
    // it with code -5.
    ManualClock::Advance(1.0);
    Pump([] { return true; });
    EXPECT_TRUE(Got(lonely, "OnFailedToConnect", -5));
    EXPECT_TRUE(log.Contains("Unable to connect internally to NAT target(s), no response."));

    // Refused before anything is sent: the error comes back from the call itself.
    EXPECT_EQ(Call(lonely, [&] { return lonely->Connect(std::vector<std::string>(), 1, 0, ""); }), -4);
    EXPECT_TRUE(log.Contains("Empty host IP list given in Connect\n"));
}

TEST_F(NetworkManagerTest, APongIsLoggedOnlyWhileAPingOfOursToItsSenderIsOutstanding)
{
    const RakNet::SystemAddress pinged("127.0.0.2", 41234), other("127.0.0.3", 41234);
    NetworkManager* m = Make();
    LogCapture log;
    // A hundred pongs from one sender show that repeated packets cannot fill the log.
    auto pongs = [&](const RakNet::SystemAddress& from)
    {
        for (int i = 0; i < 100; ++i)
            Dispatch(m, {RakNet::kIdPong}, from);
    };
    // No ping is outstanding yet, so these leave no line. The check after the next round covers
    // both.
    pongs(pinged);
    std::vector<std::string> hosts = {"127.0.0.2", "127.0.0.4"};
    ASSERT_EQ(Call(m, [&] { return m->Connect(hosts, pinged.port, 0, ""); }), 0);
    pongs(other);
    EXPECT_EQ(log.Count("Received pong from"), 0);
    // The answer of a pinged host is logged once; once it is answered, more are not.
    pongs(pinged);
    // The first pong answers the ping and ends the wait for that host; the other 99 then count as
    // unasked for.
    EXPECT_EQ(log.Count("Received pong from"), 1);
    EXPECT_EQ(log.Count("Received pong from 127.0.0.2:41234"), 1);
}

TEST_F(NetworkManagerTest, ConnectionLimitsSecurityAndSimulation)
{
    NetworkManager* server = Server(4);
    // The peer gets two places more than the connections asked for, 4 + 2 = 6, while the incoming
    // limit stays at 4.
    EXPECT_EQ(server->GetPeer()->GetMaximumNumberOfPeers(), 6);
    EXPECT_EQ(server->GetPeer()->GetMaximumIncomingConnections(), 4);
    Client(server);
    Client(server);
    Client(server);
    ASSERT_TRUE(Pump([&] { return server->GetConnectionCount() == 3; }));
    // -1 means no further players: the limit becomes the number connected now, here 3.
    server->SetMaxConnections(-1);
    EXPECT_EQ(server->GetMaxConnections(), 3);
    EXPECT_EQ(server->GetPeer()->GetMaximumIncomingConnections(), 3);

    LogCapture log;
    // Security has to be set up before anyone connects. With players present the call logs an
    // error and leaves it off.
    server->InitializeSecurity();
    EXPECT_TRUE(log.Contains("You may not be connected when initializing security layer."));
    EXPECT_FALSE(server->GetPeer()->IsSecurityEnabled());
    server->CloseConnection(42, true);
    EXPECT_TRUE(log.Contains("Couldn't close connection because the player is not connected."));

    struct Level
    {
        int level;
        double bitsPerSecond;
        unsigned short ping, variance;
    };
    // Each level sets bandwidth, ping and variance. Level 0 and a level outside the known ones,
    // here 5, both switch the simulation off.
    const Level levels[] = {{0, 0, 0, 0}, {1, 1000000, 20, 0}, {2, 700000, 40, 0}, {3, 128000, 60, 0}, {4, 56000, 150, 100}, {5, 0, 0, 0}};
    for (const Level& l : levels)
    {
        server->SetSimulation(l.level);
        // The starting values differ from the zeros expected for level 0, so a getter that wrote
        // nothing would fail the check.
        double bps = -1;
        unsigned short ping = 1, variance = 1;
        server->GetPeer()->GetNetworkSimulator(&bps, &ping, &variance);
        EXPECT_EQ(bps, l.bitsPerSecond) << l.level;
        EXPECT_EQ(ping, l.ping) << l.level;
        EXPECT_EQ(variance, l.variance) << l.level;
    }
}

TEST_F(NetworkManagerTest, QuitActsOnlyWhenTheQuitWasNotCancelled)
{
    // NetworkOnApplicationQuit learns from the input manager whether the quit still stands, so one
    // has to be in the context.
    InputManager* input = ProduceObject<InputManager>();
    SetManagerPtrInContext(ManagerContext::kInputManager, input);
    NetworkManager* server = Server(4);
    // A value other than the usual 100, so that the reset done by a real quit can be seen.
    server->SetMinimumAllocatableViewIDs(300);
    // Requested and then withdrawn. The notification that follows must leave the server and its
    // settings as they are.
    input->QuitApplication();
    input->CancelQuitApplication();
    Call(server,
         [&]
         {
             server->NetworkOnApplicationQuit();
             return 0;
         });
    EXPECT_TRUE(server->IsServer());
    EXPECT_EQ(server->GetMaxConnections(), 4);
    EXPECT_EQ(server->GetMinimumAllocatableViewIDs(), 300);

    input->QuitApplication();
    Call(server,
         [&]
         {
             server->NetworkOnApplicationQuit();
             return 0;
         });
    // The real quit closes the connection, shuts the transport down and puts the limits back: no
    // connections and 100 view IDs.
    EXPECT_EQ(server->GetPeerType(), 0);
    EXPECT_FALSE(server->GetPeer()->IsActive());
    EXPECT_EQ(server->GetMaxConnections(), 0);
    EXPECT_EQ(server->GetMinimumAllocatableViewIDs(), 100);
    // Taken out of the context before it is destroyed, so TearDown cannot reach a deleted input
    // manager.
    SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
    DestroySingleObject(input);
}

TEST_F(NetworkManagerTest, PeriodicSendTimeMovesOnlyWithPlayersAtTheSendRate)
{
    TimeManager::SetClockForTesting(&ManualClock::Now, &ManualClock::Advance);
    ManualClock::Set(10.0);
    TimeManager* time = ProduceObject<TimeManager>();
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    NetworkManager* server = Server();
    // 2.5 s pass without a player. The last send time keeps its starting value of -1, as there is
    // nobody to send to.
    for (int i = 0; i < 5; ++i)
    {
        ManualClock::Advance(0.5);
        Pump([] { return true; });
    }
    EXPECT_EQ(server->GetLastSendTime(), -1.0f);

    Client(server);
    ASSERT_TRUE(Pump([&] { return server->GetConnectionCount() == 1; }));
    std::vector<float> sends;
    // 40 steps of 0.02 s make 0.8 s. At 15 sends a second the interval is about 0.067 s, so a send
    // is due at the fourth step, after 0.08 s, and about ten fit into the loop.
    for (int i = 0; i < 40; ++i)
    {
        ManualClock::Advance(0.02);
        Call(server,
             [&]
             {
                 server->NetworkUpdate();
                 return 0;
             });
        // Keeps just the changes of the send time, so the list holds one value for each send.
        if (sends.empty() || sends.back() != server->GetLastSendTime())
            sends.push_back(server->GetLastSendTime());
    }
    ASSERT_GE(sends.size(), 3u);
    // Starts at 2 because the first value may date from before the loop and its distance to the
    // next means nothing. The 1e-4 allows for float rounding.
    for (size_t i = 2; i < sends.size(); ++i)
        EXPECT_GT(sends[i] - sends[i - 1], 1.0f / 15.0f - 1e-4f);
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    DestroySingleObject(time);
    TimeManager::SetClockForTesting(nullptr, nullptr);
}

TEST_F(NetworkManagerTest, DefaultServerSendsTwoBatchesOfFiftyInItsInit)
{
    NetworkManager* server = Server();
    // A transport peer without a manager, so that the init message can be read byte for byte
    // instead of being handled.
    RakNet::PeerInterface raw;
    RakNet::SocketDescriptor socket(0, "");
    ASSERT_EQ(raw.Startup(2, 1, &socket, 1), RakNet::kStarted);
    ASSERT_EQ(raw.Connect("127.0.0.1", server->GetPort(), nullptr, 0), RakNet::kConnectionAttemptStarted);
    std::vector<unsigned char> init;
    bool accepted = false;
    ASSERT_TRUE(Pump(
        [&]
        {
            // Pump drives the server alone; the raw peer is emptied here, inside the condition.
            while (RakNet::Packet* p = raw.Receive())
            {
                if (p->data[0] == RakNet::kIdConnectionRequestAccepted)
                {
                    accepted = true;
                    // The transport's accept does not make a player yet. The server sends its init
                    // after this request, which carries the version 1.
                    RakNet::BitStream request;
                    request.Write(uint8_t(kNetMsgRequestInit));
                    request.Write(int32_t(1));
                    raw.Send(&request, RakNet::kPriorityHigh, RakNet::kReliableOrdered, 0, p->systemAddress, false);
                }
                else if (p->data[0] == kNetMsgClientInit)
                    init.assign(p->data, p->data + p->length);
                // Packets go back to the peer that handed them out. The bytes of the init were
                // copied before this.
                raw.DeallocatePacket(p);
            }
            return !init.empty();
        }));
    EXPECT_TRUE(accepted);
    RakNet::BitStream in(init.data(), unsigned(init.size()));
    uint8_t id = 0;
    int32_t version = 0, serverIndex = -1, own = 0;
    // The server index starts at -1 because 0 is the expected value and must really have been
    // read.
    uint32_t batchSize = 0, count = 0, batch1 = 0, batch2 = 0;
    ASSERT_TRUE(in.Read(id) && in.Read(version) && in.Read(serverIndex) && in.Read(own) && in.Read(batchSize) && in.Read(count) &&
                in.Read(batch1) && in.Read(batch2));
    EXPECT_EQ(version, 1);
    EXPECT_EQ(serverIndex, 0);
    EXPECT_EQ(own, 1);
    EXPECT_EQ(batchSize, 50u);
    EXPECT_EQ(count, 2u);
    // Batch numbers count in steps of the batch size: batch 1 holds the IDs 50 to 99 and batch 2
    // holds 100 to 149.
    EXPECT_EQ(batch1, 1u);
    EXPECT_EQ(batch2, 2u);
    EXPECT_EQ(in.GetNumberOfUnreadBits(), 0u);
    EXPECT_EQ(server->GetViewIDAllocator().FindOwner(
                  []
                  {
                      NetworkViewID v;
                      // 120 lies in batch 2, so it must belong to player 1.
                      v.SetAllocatedID(120);
                      return v;
                  }()),
              1);
}

TEST_F(NetworkManagerTest, ShortPacketsAreDroppedBeforeTheyActAndTimestampRuleStays)
{
    NetworkManager* server = Server();
    NetworkManager* client = Make();
    struct Case
    {
        NetworkManager* to;
        std::vector<int> bytes;
    };
    // Each packet ends before the fields its message needs; a request for init, for example, needs
    // four bytes of version. In the timestamped one eight bytes of time follow the 27, and the
    // real message, 131, has one byte of its version.
    const Case cases[] = {
        {server, {131}},
        {server, {131, 0, 0}},
        {server, {27, 0, 0, 0, 0, 0, 0, 0, 0, 131, 0}},
        {server, {130, 0, 0, 0, 1}},
        {client, {69, 1, 2}},
        {client, {71}},
        {client, {74}},
        {client, {129, 0, 0, 0, 1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        s_Messages.clear();
        LogCapture log;
        std::vector<unsigned char> data(c.bytes.begin(), c.bytes.end());
        RakNet::Packet packet;
        packet.systemAddress = RakNet::SystemAddress("127.0.0.1", 9);
        packet.data = data.data();
        packet.length = unsigned(data.size());
        s_Current = c.to;
        c.to->DispatchPacket(&packet);
        s_Current = nullptr;
        // A timestamped packet is reported under the message inside it, at index 9. That takes at
        // least 10 bytes: the 27, eight of time and the inner message byte.
        int id = data[0] == 27 && data.size() >= 10 ? data[9] : data[0];
        EXPECT_TRUE(log.Contains("Message " + std::to_string(id) + " from 127.0.0.1:9 is too short and was dropped.")) << id;
        // Nothing may have reached the scripts before the missing bytes were noticed.
        EXPECT_TRUE(s_Messages.empty()) << id;
    }
    EXPECT_EQ(server->GetConnectionCount(), 0);
    EXPECT_EQ(client->GetPeerType(), 0);

    LogCapture log;
    // Three bytes cannot hold a time and a message, so no inner message is looked for and the
    // packet is handled as message 27 itself.
    Dispatch(server, {27, 1, 2});
    EXPECT_TRUE(log.Contains("Unhandled message 27 from 127.0.0.1:9"));
    // A client's 129 is taken only from the server it connects to.
    Dispatch(client, {129, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 50, 0, 0, 0, 0});
    EXPECT_EQ(client->GetPeerType(), 0);
    // A relayed message needs the proxy, and a request for init needs a server.
    Dispatch(client, {135, 1, 2, 3, 4, 5, 6, 131, 0, 0, 0, 1});
    Dispatch(client, {131, 0, 0, 0, 1});
    EXPECT_EQ(client->GetConnectionCount(), 0);
}

TEST_F(NetworkManagerTest, OnlyAServerAnswersARequestForInitAndOncePerPlayer)
{
    NetworkManager* server = Server();
    NetworkManager* client = Client(server);
    ASSERT_TRUE(Pump([&] { return Got(server, "OnPlayerConnected", 1); }));
    s_Messages.clear();
    LogCapture log;
    // The request is well formed, but the receiver is a client. It must not add a player to its
    // table, which keeps the server alone.
    Dispatch(client, {kNetMsgRequestInit, 0, 0, 0, 1});
    EXPECT_TRUE(log.Contains("Connection request from 127.0.0.1:9 dropped: this peer is not a server."));
    EXPECT_EQ(client->GetConnectionCount(), 1);

    // The same address asking twice is one player with one set of batches.
    const RakNet::SystemAddress twice("127.0.0.1", 9);
    Dispatch(server, {kNetMsgRequestInit, 0, 0, 0, 1}, twice);
    Dispatch(server, {kNetMsgRequestInit, 0, 0, 0, 1}, twice);
    EXPECT_TRUE(log.Contains("Connection request from 127.0.0.1:9 dropped: the player is already connected."));
    // The real client and the made-up address, counted once.
    EXPECT_EQ(server->GetConnectionCount(), 2);
    EXPECT_EQ(server->GetIndexFromSystemAddress(twice), 2);
    EXPECT_EQ(std::count_if(s_Messages.begin(), s_Messages.end(), [](const ScriptMessage& m) { return m.name == "OnPlayerConnected"; }), 1);
    NetworkManager* next = Client(server);
    EXPECT_EQ(next->GetPlayerID(), 3);
    ASSERT_FALSE(next->GetViewIDAllocator().GetAvailableBatches().empty());
    // Two batches go to each player: 1 and 2 to the first client, 3 and 4 to the address that
    // asked twice. The next starts at batch 5, 5 * 50 = 250; batches handed out for the repeated
    // request would have moved it to 350.
    EXPECT_EQ(next->GetViewIDAllocator().GetAvailableBatches()[0].first, 250u);
}

TEST_F(NetworkManagerTest, AnInitIsTakenOnceFromTheServerBeingConnectedToWithBatchesInRange)
{
    const RakNet::SystemAddress serverAddress("127.0.0.1", 40001), other("127.0.0.1", 40002);
    NetworkManager* server = Server();
    NetworkManager* client = Make();
    // The transport's accept makes the sender the server being connected to.
    Dispatch(client, {RakNet::kIdConnectionRequestAccepted}, serverAddress);
    struct Case
    {
        const char* what;
        NetworkManager* to;
        std::vector<unsigned char> bytes;
        RakNet::SystemAddress from;
        bool taken;
    };
    // The cases share one client and their order matters. The refused ones come first and must
    // leave it able to take the valid one, after which a further init from the same server is
    // refused. Batch 10737418 would begin at ID 536870900 and run past the largest ID, 536870911;
    // batch 10737417 ends at 536870899 and fits.
    const Case cases[] = {
        {"a server", server, ClientInit(50, 1, {3}), serverAddress, false},
        {"another host", client, ClientInit(50, 1, {3}), other, false},
        {"batch size 0", client, ClientInit(0, 1, {3}), serverAddress, false},
        {"more batches than sent", client, ClientInit(50, 3, {3, 4}), serverAddress, false},
        {"the most batches", client, ClientInit(50, 0xFFFFFFFFu, {3}), serverAddress, false},
        {"IDs past the largest", client, ClientInit(50, 1, {10737418}), serverAddress, false},
        {"valid, up to the largest ID", client, ClientInit(50, 2, {3, 10737417}), serverAddress, true},
        {"a second init", client, ClientInit(50, 1, {5}), serverAddress, false},
    };
    for (const Case& c : cases)
    {
        s_Messages.clear();
        LogCapture log;
        Dispatch(c.to, c.bytes, c.from);
        EXPECT_EQ(Got(c.to, "OnConnectedToServer"), c.taken) << c.what;
        // A refusal leaves an error in the log, and the accepted init leaves none.
        EXPECT_EQ(log.Errors().empty(), c.taken) << c.what;
    }
    EXPECT_TRUE(server->IsServer());
    EXPECT_EQ(server->GetConnectionCount(), 0);
    EXPECT_TRUE(client->IsClient());
    EXPECT_EQ(client->GetPlayerID(), 3);
    const auto& batches = client->GetViewIDAllocator().GetAvailableBatches();
    ASSERT_EQ(batches.size(), 2u);
    // Batch 3 of size 50 starts at ID 150.
    EXPECT_EQ(batches[0].first, 150u);
    // The last ID of the highest batch that fits, 536870899, is 12 below the largest.
    EXPECT_EQ(batches[1].first + batches[1].count - 1, NetworkViewID::kMaxAllocatedID - 12);
}

TEST_F(NetworkManagerTest, MessagesForAnotherKindOfPeerAreDroppedWithAnError)
{
    NetworkManager* server = Server();
    NetworkManager* client = Client(server);
    // The address of the client's real server, so the messages are refused for what they are and
    // not because the sender is unknown.
    const RakNet::SystemAddress fromServer = client->GetSystemAddressFromIndex(0);
    struct Case
    {
        NetworkManager* to;
        std::vector<unsigned char> bytes;
        const char* text;
    };
    // A removal of the sender's own calls sent to a client; relayed and proxy
    // messages while no proxy is in use.
    const Case cases[] = {
        {client, {kNetMsgRemoveRPCs, 0, 0, 0, 0, 0x40, 0x05, 0, 0, 0, 1}, "to remove the calls of player 0 dropped."},
        {client, {kNetMsgRelayed, 127, 0, 0, 1, 0x9C, 0x41, kNetMsgRequestInit, 0, 0, 0, 1}, "Relayed message from"},
        {server, {kNetMsgRelayed, 127, 0, 0, 1, 0x9C, 0x41, kNetMsgRequestInit, 0, 0, 0, 1}, "Relayed message from"},
        {server, {kNetMsgProxyInit, 0, 0, 0, 1, 0x9C, 0x41}, "Proxy message from"},
    };
    for (const Case& c : cases)
    {
        s_Messages.clear();
        LogCapture log;
        Dispatch(c.to, c.bytes, fromServer);
        // Exactly one error: the message is dropped at the first check and nothing after it
        // complains again.
        EXPECT_EQ(log.Errors().size(), 1u) << c.text;
        EXPECT_TRUE(log.Contains(c.text)) << c.text;
        EXPECT_TRUE(s_Messages.empty()) << c.text;
    }
    EXPECT_EQ(server->GetConnectionCount(), 1);
    EXPECT_EQ(client->GetConnectionCount(), 1);
}

TEST_F(NetworkManagerTest, RelayedMessagesAreTakenOnlyFromTheProxyInUse)
{
    const RakNet::SystemAddress proxy("127.0.0.1", 40010), stranger("127.0.0.1", 40011);
    NetworkManager* server = Server();
    server->SetUseProxy(true);
    server->SetProxyAddress(proxy);
    // A relayed request for init from the client 127.0.0.1:40001.
    const RakNet::SystemAddress client("127.0.0.1", 40001);
    // A relayed message names its original sender after the message byte and then carries that
    // sender's message. The same bytes are sent by the stranger and by the proxy below, so the
    // sender alone decides.
    RakNet::BitStream request;
    request.Write(uint8_t(kNetMsgRelayed));
    request.Write(client);
    request.Write(uint8_t(kNetMsgRequestInit));
    request.Write(int32_t(1));
    request.Write(int32_t(1));
    const std::vector<unsigned char> relayed = Bytes(request);
    s_Messages.clear();
    {
        LogCapture log;
        Dispatch(server, relayed, stranger);
        Dispatch(server, {kNetMsgProxyInit, 0, 0, 0, 1, 0x9C, 0x41}, stranger);
        EXPECT_EQ(log.Count("Relayed message from 127.0.0.1:40011 dropped: it is not from the proxy server in use."), 1);
        EXPECT_EQ(log.Count("Proxy message from 127.0.0.1:40011 dropped: it is not from the proxy server in use."), 1);
    }
    EXPECT_TRUE(s_Messages.empty());
    EXPECT_EQ(server->GetConnectionCount(), 0);
    // The proxy message of the stranger must not have replaced the address in use.
    EXPECT_TRUE(server->GetProxyAddress() == proxy);

    Dispatch(server, relayed, proxy);
    // The player is entered under the client's address from inside the message, not under the
    // proxy's.
    EXPECT_EQ(server->GetIndexFromSystemAddress(client), 1);
    Dispatch(server, {kNetMsgProxyInit, 0, 0, 0, 1, 0x9C, 0x41}, proxy);
    // The last two bytes, 0x9C41, are the port 40001. A server that gets this from its proxy tells
    // the scripts so with the code -2.
    EXPECT_TRUE(Got(server, "OnServerInitialized", -2));
    EXPECT_TRUE(server->GetProxyAddress() == proxy);
}

TEST_F(NetworkManagerTest, GroupsOutsideZeroToThirtyOneAreRefusedAndNeverAllowed)
{
    NetworkManager* server = Server();
    NetworkManager* client = Client(server);
    ASSERT_TRUE(Pump([&] { return server->GetConnectionCount() == 1; }));
    const RakNet::SystemAddress player = server->GetSystemAddressFromIndex(1);
    struct Case
    {
        int group;
        bool valid;
    };
    // The groups are 32 bits of a mask, so 31 is the last valid one. Cut to five bits, 32 would
    // become 0 and -1 would become 31, which is why other groups are looked at after the loop.
    for (const Case c : {Case{31, true}, Case{32, false}, Case{-1, false}})
    {
        LogCapture log;
        server->SetSendingGroupEnabled(c.group, false);
        server->SetSendingGroupEnabled(1, c.group, false);
        server->SetReceivingGroupEnabled(1, c.group, false);
        // Three setters were called, and each refuses a bad group with a line of its own.
        EXPECT_EQ(log.Count("Groups must be between 0 and 31."), c.valid ? 0 : 3) << c.group;
        EXPECT_FALSE(server->MaySend(c.group)) << c.group;
        EXPECT_FALSE(server->MaySendToPlayer(player, c.group)) << c.group;
        EXPECT_FALSE(server->MayReceiveFromPlayer(player, c.group)) << c.group;
        server->SetSendingGroupEnabled(c.group, true);
        server->SetSendingGroupEnabled(1, c.group, true);
        server->SetReceivingGroupEnabled(1, c.group, true);
        // Switching a refused group on must not allow it either: it stays closed in both
        // directions.
        EXPECT_EQ(server->MaySend(c.group), c.valid) << c.group;
        EXPECT_EQ(server->MaySendToPlayer(player, c.group), c.valid) << c.group;
        EXPECT_EQ(server->MayReceiveFromPlayer(player, c.group), c.valid) << c.group;
    }
    // The refused groups changed no other group's bit.
    EXPECT_TRUE(server->MaySend(0));
    EXPECT_TRUE(server->MaySendToPlayer(player, 30));
    EXPECT_TRUE(server->MayReceiveFromPlayer(player, 0));
    EXPECT_TRUE(client->IsClient());
}

TEST_F(NetworkManagerTest, ConnectionCountsBeyondTheTransportAreRefused)
{
    NetworkManager* m = Make();
    // The transport needs two places beyond the connections and allows 4095: 4094 + 2 is one too
    // many, and adding 2 to the largest int would overflow.
    for (int connections : {-1, 4094, std::numeric_limits<int>::max()})
    {
        LogCapture log;
        EXPECT_EQ(Call(m, [&] { return m->InitializeServer(connections, 0, false); }), -2) << connections;
        EXPECT_TRUE(log.Contains("Failed to initialize network interface. Is the listen port already in use?")) << connections;
        EXPECT_FALSE(m->IsServer()) << connections;
        EXPECT_FALSE(m->GetPeer()->IsActive()) << connections;
    }
    // The same manager starts after three refusals, so they left nothing behind that blocks it.
    // 4093 + 2 = 4095 is the largest count that fits.
    ASSERT_EQ(Call(m, [&] { return m->InitializeServer(4093, 0, false); }), 0);
    EXPECT_EQ(m->GetPeer()->GetMaximumNumberOfPeers(), 4095);
    EXPECT_EQ(m->GetPeer()->GetMaximumIncomingConnections(), 4093);

    LogCapture log;
    // -1 has a meaning here and -2 has none, so it is refused with an error and both limits stay.
    m->SetMaxConnections(-2);
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(m->GetMaxConnections(), 4093);
    EXPECT_EQ(m->GetPeer()->GetMaximumIncomingConnections(), 4093);
}

TEST_F(NetworkManagerTest, StateUpdatesForUnknownViewsAreDroppedWithAWarning)
{
    NetworkManager* server = Server();
    LogCapture log;
    Dispatch(server, {127, 0x41, 0x40});
    // The same kind of update behind a timestamp: the 27, eight bytes of time, then the message.
    // It must come to the same check and warning as the plain one, here for view ID 7.
    Dispatch(server, {27, 0, 0, 0, 0, 0, 0, 0, 1, 128, 0x41, 0xC0});
    EXPECT_EQ(log.Count("Received state update for view id' AllocatedID: 5' but the NetworkView doesn't exist"), 1);
    EXPECT_EQ(log.Count("Received state update for view id' AllocatedID: 7' but the NetworkView doesn't exist"), 1);
}

TEST_F(NetworkManagerTest, LogLevelsFilterTheFourHelpers)
{
    NetworkManager* m = Make();
    struct Level
    {
        int level;
        int error, warning, info, log;
    };
    // Errors and warnings are written from level 0, infos from level 1 and log messages from level
    // 2. Level -1 silences all four.
    const Level levels[] = {{-1, 0, 0, 0, 0}, {0, 1, 1, 0, 0}, {1, 1, 1, 1, 0}, {2, 1, 1, 1, 1}};
    for (const Level& l : levels)
    {
        LogCapture log;
        m->SetDebugLevel(l.level);
        m->NetworkError(nullptr, "error %d", 1);
        m->NetworkWarning(nullptr, "warning %d", 2);
        m->NetworkInfo(nullptr, "info %d", 3);
        m->NetworkLog(nullptr, "log %d", 4);
        EXPECT_EQ(log.Count("error 1", LogType_Error), l.error) << l.level;
        // Warnings are written to the log with the error type, so they are counted there.
        EXPECT_EQ(log.Count("warning 2", LogType_Error), l.warning) << l.level;
        EXPECT_EQ(log.Count("info 3", LogType_Log), l.info) << l.level;
        EXPECT_EQ(log.Count("log 4", LogType_Log), l.log) << l.level;
    }
    EXPECT_EQ(GetInternetReachability(), 2);
}

TEST_F(NetworkManagerTest, StoredSettingsAndPrefabMapRoundTripAndDropALaterDuplicate)
{
    NetworkManager* stored = Make();
    stored->SetDebugLevel(2);
    stored->SetSendRate(30.0f);
    NetworkManager::AssetToPrefab map;
    // The GUIDs differ in the last word alone, so the whole value has to survive the round trip to
    // keep them apart.
    const OrvikGUID first(1, 2, 3, 4), second(1, 2, 3, 5);
    map[first] = PPtr<Orvik::GameObject>();
    map[second] = PPtr<Orvik::GameObject>();
    stored->SetAssetToPrefab(map);
    dynamic_array<UInt8> bytes = WriteObjectToBytes(*stored);

    NetworkManager* read = Make();
    NetworkManager::AssetToPrefab old;
    // An entry that is not in the stored bytes. Reading must replace the map and not add to it.
    old[OrvikGUID(9, 9, 9, 9)] = PPtr<Orvik::GameObject>();
    read->SetAssetToPrefab(old);
    // The reader has to use up exactly what the writer produced.
    EXPECT_EQ(ReadObjectFromBytes(*read, bytes), bytes.size());
    read->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(read->GetDebugLevel(), 2);
    EXPECT_EQ(read->GetSendRate(), 30.0f);
    ASSERT_EQ(read->GetAssetToPrefab().size(), 2u);
    EXPECT_EQ(read->GetAssetToPrefab().count(first), 1u);
    EXPECT_EQ(read->GetPrefabToAsset().size(), 1u); // both name the same (null) prefab

    // The second GUID's words made equal to the first's: the later pair is dropped.
    for (size_t i = 0; i + 16 <= bytes.size(); i += 4)
        if (std::memcmp(&bytes[i], second.data, 16) == 0)
            std::memcpy(&bytes[i], first.data, 16);
    NetworkManager* duplicate = Make();
    // No AwakeFromLoad follows, so the duplicate has to be dropped while reading.
    ReadObjectFromBytes(*duplicate, bytes);
    ASSERT_EQ(duplicate->GetAssetToPrefab().size(), 1u);
    EXPECT_EQ(duplicate->GetAssetToPrefab().begin()->first, first);
}

// The server half of the lost-server test, run as its own process: it
// writes its port and waits to be killed.
TEST_F(NetworkManagerTest, DISABLED_ServeUntilKilled)
{
    // The variable is set by the test that starts this process. The test is disabled in normal
    // runs, since it would just serve until its time is up.
    const char* portFile = std::getenv("ORVIK_NETWORK_PORT_FILE");
    ASSERT_NE(portFile, nullptr);
    NetworkManager* server = Server();
    {
        // The port goes to a side file that is renamed once it is complete, so the waiting process
        // never reads half a number. The braces close the file before the rename.
        std::ofstream out(std::string(portFile) + ".part");
        out << server->GetPort() << "\n";
    }
    std::rename((std::string(portFile) + ".part").c_str(), portFile);
    // A limit of 20 s ends this process even if nobody kills it.
    Pump([] { return false; }, 20000);
}

TEST_F(NetworkManagerTest, AKilledServerIsReportedLostToTheClient)
{
    std::string portFile = ScratchFolder("network-lost-server") + "/port";
    // A file left by an earlier run would hand the client the port of a server that is gone.
    std::remove(portFile.c_str());
    setenv("ORVIK_NETWORK_PORT_FILE", portFile.c_str(), 1);
    // Starts this same program again, with the filter picking the serving half. The child inherits
    // the variable set above.
    int pid =
        StartProgram({"/proc/self/exe", "--gtest_also_run_disabled_tests", "--gtest_filter=NetworkManagerTest.DISABLED_ServeUntilKilled"});
    ASSERT_GT(pid, 0);
    int port = 0;
    // Until the child has renamed its file the stream does not open and the read fails, so the
    // loop goes on. On a timeout the port stays 0, which is checked next.
    Pump(
        [&]
        {
            std::ifstream in(portFile);
            return bool(in >> port);
        },
        10000);
    NetworkManager* client = Make();
    // The outcome is kept in a flag instead of an ASSERT, because a return at this point would
    // leave the child running.
    bool connected = port > 0 && Call(client, [&] { return client->Connect("127.0.0.1", port, 0, ""); }) == 0 &&
                     Pump([&] { return client->IsClient(); }, 10000);
    // With a timeout of 300 ms the loss is noticed well within the five seconds that Pump waits.
    if (connected)
        client->GetPeer()->SetTimeoutTime(300, RakNet::UNASSIGNED_SYSTEM_ADDRESS);
    // SIGKILL cannot be caught, so the server sends no goodbye and the client has to find out by
    // the timeout. Waiting for the process then reaps it.
    kill(pid, SIGKILL);
    WaitForProgram(pid);
    ASSERT_TRUE(connected);
    LogCapture log;
    // Code 20, a lost connection; an orderly disconnect would give 19.
    ASSERT_TRUE(Pump([&] { return Got(client, "OnDisconnectedFromServer", 20); }));
    EXPECT_TRUE(log.Contains("The server has disconnected from the client. Most likely the server has shut down."));
    EXPECT_EQ(client->GetPeerType(), 0);
}

namespace
{
// Remote procedure calls as a peer's handlers receive them.
struct ReceivedCall
{
    // The peer that received the call, which tells the managers apart, as they all share one
    // handler.
    RakNet::PeerInterface* at;
    std::string name;
    int32_t value;
    RakNet::Time timestamp;
    RakNet::SystemAddress sender;
};
// The calls at all peers in the order in which the handlers ran. CallsAt picks out those of one
// manager.
std::vector<ReceivedCall> s_Calls;
// The server relays the calls it receives with this mode.
int s_RelayMode = kRPCInstantiateMode;
// Servers listed here pass on what they receive; other servers just record it. The pointers are
// borrowed from the fixture.
std::vector<NetworkManager*> s_RelayingServers;

// Registered under both call names at each manager, so it tells by the recipient where it is
// running. The value is the first int of the arguments, or -1 when there is none.
void RecordCall(RakNet::RPCParameters* p)
{
    // The size comes in bits and is rounded up to whole bytes: 33 bits need 5.
    RakNet::BitStream args(p->input, unsigned((p->numberOfBitsOfData + 7) / 8));
    int32_t value = -1;
    args.Read(value);
    s_Calls.push_back({p->recipient, p->functionName, value, p->remoteTimestamp, p->sender});
    for (NetworkManager* server : s_RelayingServers)
    {
        if (server->GetPeer() != p->recipient)
            continue;
        // Reading the value moved the read position; the relay has to pass the arguments on from
        // their start.
        args.ResetReadPointer();
        server->PeformRPCRelayAll(p->functionName, s_RelayMode, NetworkViewID(), 0, p->remoteTimestamp, p->sender, args);
    }
}

RakNet::BitStream IntArgs(int32_t value)
{
    RakNet::BitStream args;
    args.Write(value);
    return args;
}

// The values keep the order of arrival, so tests can compare sequences and not just counts. An
// empty name takes calls of either name.
std::vector<int32_t> CallsAt(NetworkManager* m, const std::string& name = std::string())
{
    std::vector<int32_t> values;
    for (const ReceivedCall& c : s_Calls)
        if (c.at == m->GetPeer() && (name.empty() || c.name == name))
            values.push_back(c.value);
    return values;
}

class NetworkRPCTest : public NetworkManagerTest
{
protected:
    // The base sets up the hooks first. The statics outlast a test, so relay mode, calls and
    // server list are put back each time.
    void SetUp() override
    {
        NetworkManagerTest::SetUp();
        s_Calls.clear();
        s_RelayMode = kRPCInstantiateMode;
        s_RelayingServers.clear();
    }
    void TearDown() override
    {
        // The list points at managers the base is about to destroy, and their shutdown could still
        // run a handler.
        s_RelayingServers.clear();
        NetworkManagerTest::TearDown();
    }
    NetworkManager* Peer(NetworkManager* m)
    {
        for (const char* name : {"Call", "Other"})
            m->RegisterRPC(name, &RecordCall);
        return m;
    }
    NetworkManager* RelayingServer()
    {
        NetworkManager* server = Peer(Server());
        s_RelayingServers.push_back(server);
        return server;
    }
    // Unlike Client, this registers the handlers before connecting. A server replays its buffered
    // calls as soon as a player joins, and they would find no handler otherwise.
    NetworkManager* Joined(NetworkManager* server)
    {
        NetworkManager* client = Make();
        Peer(client);
        EXPECT_EQ(Call(client, [&] { return client->Connect("127.0.0.1", server->GetPort(), 0, ""); }), 0);
        EXPECT_TRUE(Pump([&] { return client->IsClient(); }));
        return client;
    }
    // The senders in the order of the buffer, which is also the order of a replay.
    static std::vector<int> Senders(NetworkManager* server)
    {
        std::vector<int> senders;
        for (const RPCMsg& record : server->GetRPCBuffer())
            senders.push_back(record.sender);
        return senders;
    }
};

NetworkViewID SceneViewID(uint32_t id)
{
    NetworkViewID v;
    v.SetSceneID(id);
    return v;
}
} // namespace

TEST_F(NetworkRPCTest, BufferedCallsAreKeptUnderTheCallersIndexAndReplayedInOrderWithOneTime)
{
    NetworkManager* server = RelayingServer();
    NetworkManager* client = Joined(server);
    NetworkManager* other = Joined(server);

    RakNet::BitStream first = IntArgs(10);
    // The server performs this call itself, so the record belongs to index 0.
    Call(server,
         [&]
         {
             server->PerformRPC("Call", kRPCToAll | kRPCBuffered, first, SceneViewID(1), 0);
             return 0;
         });
    RakNet::BitStream second = IntArgs(20);
    // The client's call goes to the server, where RecordCall relays it to the other players and
    // has it buffered under the client's index.
    Call(client,
         [&]
         {
             client->PerformRPC("Other", kRPCToAll | kRPCBuffered, second, SceneViewID(2), 0);
             return 0;
         });
    ASSERT_TRUE(Pump([&] { return CallsAt(other).size() == 2; }));
    RakNet::BitStream third = IntArgs(30);
    Call(server,
         [&]
         {
             // Without the buffered flag: the players present get it, but the late one below must
             // not.
             server->PerformRPC("Call", kRPCToOthers, third, SceneViewID(1), 0);
             return 0;
         });
    ASSERT_TRUE(Pump([&] { return CallsAt(other).size() == 3 && CallsAt(client).size() == 2; }));
    EXPECT_EQ(CallsAt(other), (std::vector<int32_t>{10, 20, 30}));
    EXPECT_EQ(CallsAt(client), (std::vector<int32_t>{10, 30})); // its own call is not sent back
    EXPECT_EQ(Senders(server), (std::vector<int>{0, client->GetPlayerID()}));
    EXPECT_EQ(server->GetRPCBuffer()[0].viewID, SceneViewID(1));

    s_Calls.clear();
    NetworkManager* late = Joined(server);
    // 10 and 20 were buffered and 30 was not. Both come with the same timestamp, although they
    // were made at different times.
    ASSERT_TRUE(Pump([&] { return CallsAt(late).size() == 2; }));
    EXPECT_EQ(CallsAt(late), (std::vector<int32_t>{10, 20}));
    EXPECT_EQ(s_Calls[0].timestamp, s_Calls[1].timestamp);
    EXPECT_EQ(server->GetRPCBuffer().size(), 2u); // a replay keeps the records
}

TEST_F(NetworkRPCTest, RemovalByPlayerViewAndGroup)
{
    NetworkManager* server = Server();
    struct Record
    {
        int sender;
        uint32_t view;
        uint32_t group;
    };
    // Sender, view and group of each record; the cases refer to them by position. A view of 0
    // stands for a call without a view ID.
    const std::vector<Record> records = {{0, 1, 0}, {2, 1, 3}, {2, 2, 3}, {2, 2, 4}, {1, 1, 3}, {2, 0, 3}};
    struct Case
    {
        int player;
        uint32_t view;
        uint32_t mask;
        // Player -1 and view 0 match everything, and the mask has a bit for each group. Player 2
        // with group 3 takes records 1, 2 and 5 and leaves 0, 3 and 4; adding view 2 narrows that
        // to record 2.
        std::vector<size_t> kept;
    } cases[] = {
        {-1, 0, kAllGroups, {}},
        {2, 0, 1u << 3, {0, 3, 4}},
        {2, 2, 1u << 3, {0, 1, 3, 4, 5}},
        {-1, 1, kAllGroups, {2, 3, 5}},
        {3, 0, kAllGroups, {0, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases)
    {
        // The buffer is filled afresh for each case and emptied at its end, so the positions stay
        // valid.
        for (const Record& r : records)
        {
            RakNet::BitStream args = IntArgs(int32_t(r.view * 100 + r.group));
            server->AddRPC("Call", r.sender, r.view ? SceneViewID(r.view) : NetworkViewID(), r.group, args);
        }
        LogCapture log;
        // The line with the number of removed calls needs this level to appear.
        server->SetDebugLevel(1);
        server->RemoveRPCs(c.player, c.view ? SceneViewID(c.view) : NetworkViewID(), c.mask);
        // Turns the remaining records back into positions in the table. The three fields compared
        // differ between all the entries, so each matches just one.
        std::vector<size_t> kept;
        for (const RPCMsg& m : server->GetRPCBuffer())
            for (size_t i = 0; i < records.size(); ++i)
                if (m.sender == records[i].sender && m.group == records[i].group &&
                    m.viewID == (records[i].view ? SceneViewID(records[i].view) : NetworkViewID()))
                    kept.push_back(i);
        EXPECT_EQ(kept, c.kept) << c.player << " " << c.view << " " << c.mask;
        EXPECT_EQ(log.Count(std::to_string(records.size() - c.kept.size()) + " RPC function were removed with RemoveRPC"), 1);
        server->RemoveRPCs(-1, NetworkViewID(), kAllGroups);
    }
}

TEST_F(NetworkRPCTest, DisconnectedPlayersAndAServerOnlyRelayGetNothing)
{
    NetworkManager* server = RelayingServer();
    NetworkManager* leaving = Joined(server);
    NetworkManager* staying = Joined(server);
    // Set by hand while the connection is still up, so it is the mark alone that keeps the calls
    // away.
    server->GetPlayerEntry(leaving->GetPlayerID())->isDisconnected = true;
    RakNet::BitStream args = IntArgs(5);
    Call(server,
         [&]
         {
             server->PerformRPC("Call", kRPCToAll, args, SceneViewID(1), 0);
             return 0;
         });
    ASSERT_TRUE(Pump([&] { return CallsAt(staying).size() == 1; }));

    // To the server alone: buffered, sent to nobody.
    s_RelayMode = kRPCToServer | kRPCBuffered;
    RakNet::BitStream own = IntArgs(6);
    Call(staying,
         [&]
         {
             staying->PerformRPC("Other", kRPCToServer, own, NetworkViewID(), 0);
             return 0;
         });
    // Asks for "Other" alone, so calls made by the server under the other name do not count.
    ASSERT_TRUE(Pump([&] { return CallsAt(server, "Other").size() == 1; }));
    // A call after it in the same order shows that nothing of it went out.
    RakNet::BitStream marker = IntArgs(7);
    Call(server,
         [&]
         {
             server->PerformRPC("Call", kRPCToAll, marker, SceneViewID(1), 0);
             return 0;
         });
    ASSERT_TRUE(Pump([&] { return CallsAt(staying).size() == 2; }));
    // 6 is missing between 5 and 7: the call meant for the server did not come back to its sender.
    EXPECT_EQ(CallsAt(staying), (std::vector<int32_t>{5, 7}));
    EXPECT_TRUE(CallsAt(leaving).empty());
    // Just the relayed call was buffered, under the player who made it. The server's own two were
    // sent without the buffered flag.
    EXPECT_EQ(Senders(server), (std::vector<int>{staying->GetPlayerID()}));
}

TEST_F(NetworkRPCTest, AClientRemovesOnlyItsOwnBufferedCalls)
{
    NetworkManager* server = Server();
    NetworkManager* first = Joined(server);
    NetworkManager* second = Joined(server);
    // The records are put straight into the buffer, one for the server and one for each client, so
    // no calls have to travel first.
    for (int sender : {0, first->GetPlayerID(), second->GetPlayerID()})
    {
        RakNet::BitStream args = IntArgs(sender);
        server->AddRPC("Call", sender, NetworkViewID(), 0, args);
    }
    const std::vector<int> all = {0, first->GetPlayerID(), second->GetPlayerID()};
    // Another player's index, and -1 for everyone. Both would take calls that are not the
    // sender's, so the request is dropped with an error and the buffer stays whole.
    for (int named : {first->GetPlayerID(), -1})
    {
        LogCapture log;
        Call(second,
             [&]
             {
                 second->RemoveRPCs(named, NetworkViewID(), kAllGroups);
                 return 0;
             });
        // The request has to travel to the server before the refusal can be logged.
        ASSERT_TRUE(Pump([&] { return !log.Errors().empty(); }));
        EXPECT_EQ(log.Count("to remove the calls of player " + std::to_string(named) + " dropped"), 1);
        EXPECT_EQ(Senders(server), all);
    }
    Call(second,
         [&]
         {
             second->RemoveRPCs(second->GetPlayerID(), NetworkViewID(), kAllGroups);
             return 0;
         });
    ASSERT_TRUE(Pump([&] { return server->GetRPCBuffer().size() == 2; }));
    EXPECT_EQ(Senders(server), (std::vector<int>{0, first->GetPlayerID()}));
}

TEST_F(NetworkRPCTest, AReplayThatCannotReachItsPlayerStopsWithOneLine)
{
    // Requests for init from players whose connections are already gone: one
    // direct, one relayed by the proxy.
    const RakNet::SystemAddress proxy("127.0.0.1", 40010), gone("127.0.0.1", 9), relayedClient("127.0.0.1", 40001);
    RakNet::BitStream relayed;
    relayed.Write(uint8_t(kNetMsgRelayed));
    relayed.Write(relayedClient);
    relayed.Write(uint8_t(kNetMsgRequestInit));
    relayed.Write(int32_t(1));
    relayed.Write(int32_t(1));
    struct Case
    {
        std::vector<unsigned char> request;
        RakNet::SystemAddress from;
        bool proxied;
        const char* line;
    };
    // Neither address has a connection, so the player is entered but nothing can be sent to it,
    // whether directly or through the proxy.
    const Case cases[] = {
        {{kNetMsgRequestInit, 0, 0, 0, 1}, gone, false, "Couldn't send buffered RPCs to client (40 of 40 calls not sent)"},
        {Bytes(relayed), proxy, true, "Couldn't send buffered RPCs to proxied client (40 of 40 calls not sent)"},
    };
    for (const Case& c : cases)
    {
        NetworkManager* server = RelayingServer();
        server->SetUseProxy(c.proxied);
        server->SetProxyAddress(proxy);
        RakNet::BitStream args = IntArgs(7);
        for (int i = 0; i < 40; ++i)
        {
            // One stream is used for all 40 records, so it is rewound each time.
            args.ResetReadPointer();
            server->AddRPC("Call", 0, NetworkViewID(), 0, args);
        }
        LogCapture log;
        Dispatch(server, c.request, c.from);
        EXPECT_EQ(server->GetConnectionCount(), 1) << c.line;
        // The replay ends at the first call that fails and reports the rest in one line. Going on
        // would give up to 40 lines.
        EXPECT_EQ(log.Count("Couldn't send buffered RPCs"), 1) << c.line;
        EXPECT_EQ(log.Count(c.line), 1) << c.line;
    }
}

TEST_F(NetworkRPCTest, AClientsShareOfTheBufferIsCappedButItsCallsStillGoOut)
{
    NetworkManager* server = RelayingServer();
    NetworkManager* client = Joined(server);
    const RakNet::SystemAddress from = server->GetSystemAddressFromIndex(client->GetPlayerID());
    LogCapture log;
    RakNet::BitStream args = IntArgs(1);
    // Runs one time more than the limit, so exactly the last call finds the share full.
    for (int i = 0; i <= NetworkManager::kMaxBufferedRPCsPerPlayer; ++i)
    {
        args.ResetReadPointer();
        server->PeformRPCRelayAll("Call", kRPCToServer | kRPCBuffered, NetworkViewID(), 0, 1, from, args);
    }
    EXPECT_EQ(server->GetRPCBuffer().size(), size_t(NetworkManager::kMaxBufferedRPCsPerPlayer));
    // The refusal is logged once, and the buffer stays at the limit.
    EXPECT_EQ(log.Count("fill its share of the RPC buffer"), 1);
    // The server's own calls are not limited.
    RakNet::BitStream own = IntArgs(2);
    // A client that has filled its share must not keep the server from buffering its own calls, so
    // the buffer grows by one past the client's limit.
    Call(server,
         [&]
         {
             server->PerformRPC("Other", kRPCToServer | kRPCBuffered, own, NetworkViewID(), 0);
             return 0;
         });
    EXPECT_EQ(server->GetRPCBuffer().size(), size_t(NetworkManager::kMaxBufferedRPCsPerPlayer) + 1);
    // Removing some makes room again, and a later refusal is reported anew.
    server->RemoveRPCs(client->GetPlayerID(), NetworkViewID(), kAllGroups);
    args.ResetReadPointer();
    // The client's records are gone, so this call is taken again. It comes after the server's
    // record, which the removal left in place: the senders are 0 and then the client.
    server->PeformRPCRelayAll("Call", kRPCToServer | kRPCBuffered, NetworkViewID(), 0, 1, from, args);
    EXPECT_EQ(Senders(server), (std::vector<int>{0, client->GetPlayerID()}));
}
