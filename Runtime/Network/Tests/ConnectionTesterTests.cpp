// The connection tester, the relay proxy's answer, punch-through results and
// the ping queue, with managers and a test server of the test's own: a plain
// transport peer on 127.0.0.1 that answers as the connection-test service does.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "External/RakNet/NatTypeDetectionClient.h"
#include "External/RakNet/PeerInterface.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/Tests/NetworkTestSupport.h"
#include "Testing/EngineClasses.h"
#include "Testing/LogCapture.h"
#include "Testing/ManualClock.h"
#include "Testing/TransferTestSupport.h"
#include "Tools/NetworkServices/NetworkServices.h"

namespace connection_tester_tests
{
// Fills the first slot and returns how many are filled. A public address makes the manager report
// status 4 without a test, unless a server is running.
int PublicIPs(char slots[kMaxIPs][kIPTextSize])
{
    std::snprintf(slots[0], kIPTextSize, "203.0.113.7");
    return 1;
}

// A private address sends TestConnection down the NAT-type path, which needs the test server.
int PrivateIPs(char slots[kMaxIPs][kIPTextSize])
{
    std::snprintf(slots[0], kIPTextSize, "192.168.1.20");
    return 1;
}

// The connection-test service's double, which can also hang up on the first request.
struct TestServer : ConnectionTesterDouble
{
    // The request is still counted before the hang-up, so a test can tell that the attempt
    // arrived.
    bool dropOnRequest = false;
    TestServer() { EXPECT_TRUE(Start(0)); }
    // Member initialisers run before the constructor body, so this pointer is taken before
    // Start(0). It relies on the base class holding its peer from construction on.
    RakNet::PeerInterface* const peer = GetPeer();

protected:
    void Handle(RakNet::Packet& packet) override
    {
        const uint8_t id = packet.data[0];
        if (dropOnRequest && (id == RakNet::kIdNatTypeDetectionRequest || id == kNetMsgConnTestRequest))
        {
            ++requests;
            // The true asks for a disconnection notification, so the tester sees its connection
            // end at once instead of waiting for a timeout.
            m_Peer->CloseConnection(packet.systemAddress, true);
            return;
        }
        ConnectionTesterDouble::Handle(packet);
    }
};

class ConnectionTesterTest : public ::testing::Test
{
protected:
    // The hooks set here are global, so they must be in place before the manager is produced and
    // cleared again in TearDown. The manager's clock is manual: its timeouts pass only when a test
    // advances it.
    void SetUp() override
    {
        RegisterEngineClassesOnce(RegisterNetworkTestClasses);
        RakNet::PeerInterface::SetDefaultBindAddress("127.0.0.1");
        SetSendMessageToEveryoneFunction(&RecordNetworkTestMessage);
        NetworkManager::SetClockFunction(&ManualClock::Now);
        ManualClock::Set(1000.0);
        s_NetworkTestMessages.clear();
        m_Manager = ProduceObject<NetworkManager>();
    }
    void TearDown() override
    {
        // Cleanup runs while the clock and message hooks are still set; they are cleared only once
        // the manager is gone.
        m_Manager->MainThreadCleanup();
        DestroySingleObject(m_Manager);
        SetGetIPsFunction(nullptr);
        SetSendMessageToEveryoneFunction(nullptr);
        NetworkManager::SetClockFunction(nullptr);
    }
    // Updates the manager (and the test server) until `done`, for at most five seconds.
    bool Pump(const std::function<bool()>& done, TestServer* server = nullptr)
    {
        // The limit uses real time, since the manual clock stands still while packets travel over
        // real sockets.
        const RakNet::Time end = RakNet::GetTime() + 5000;
        while (!done())
        {
            if (RakNet::GetTime() >= end)
                return false;
            // Manager and server share this thread. Without a server argument nobody serves the
            // requests, which some tests use to keep a test unanswered.
            m_Manager->NetworkUpdate();
            if (server)
                server->Serve();
            // Gives the peers' own network threads time to move packets.
            RakNet::RakSleep(1);
        }
        return true;
    }
    // Not a pure query: when no result is there yet, the call itself starts a test. -1 means that
    // it is still running.
    int Status() { return m_Manager->TestConnection(false, false); }

    NetworkManager* m_Manager = nullptr;
};

TEST_F(ConnectionTesterTest, NATTypesMapToTheirStatusesAndOthersAreErrors)
{
    // Each pair is a NAT type and its status. Types 0 to 4 are known; values on either side, up to
    // the largest a byte can carry, give -2.
    const std::pair<int, int> cases[] = {{0, 2}, {1, 7}, {2, 8}, {3, 5}, {4, 6}, {5, -2}, {-1, -2}, {255, -2}};
    for (const auto& c : cases)
        EXPECT_EQ(ConnectionTester::StatusFromNATType(c.first), c.second) << c.first;
}

TEST_F(ConnectionTesterTest, PublicAddressWithoutServerGivesFourAtOnceUntilForced)
{
    SetGetIPsFunction(&PublicIPs);
    TestServer server;
    m_Manager->SetConnTesterAddress(server.Address());
    EXPECT_EQ(m_Manager->TestConnection(false, false), 4);
    // Asking again gives the same answer, and the request count below shows that the server was
    // never contacted.
    EXPECT_EQ(m_Manager->TestConnection(false, false), 4);
    m_Manager->NetworkUpdate();
    EXPECT_EQ(Status(), 4);
    EXPECT_EQ(server.requests, 0);
    // Forced, behind a private address: the NAT-type test starts.
    SetGetIPsFunction(&PrivateIPs);
    // The second argument forces a test, so the earlier 4 is dropped and the status becomes -1.
    EXPECT_EQ(m_Manager->TestConnection(false, true), -1);
    EXPECT_EQ(m_Manager->GetConnectionTester()->GetTestType(), ConnectionTester::kNATTypeTest);
}

TEST_F(ConnectionTesterTest, NATTypeAnswersOfTheServerBecomeTheStatus)
{
    SetGetIPsFunction(&PrivateIPs);
    struct Case
    {
        int natType;
        int status;
        bool invalidText;
    };
    // Type 3 is valid and maps to 5. Type 7 lies outside 0 to 4, so it must give -2 and the log
    // line.
    for (const Case& c : {Case{3, 5, false}, Case{7, -2, true}})
    {
        TestServer server;
        server.natType = c.natType;
        m_Manager->SetConnTesterAddress(server.Address());
        LogCapture log;
        // This call starts the test; Pump then carries it to its end.
        EXPECT_EQ(Status(), -1);
        EXPECT_TRUE(Pump([&] { return Status() != -1; }, &server)) << c.natType;
        EXPECT_EQ(Status(), c.status);
        EXPECT_EQ(log.Contains("Connection Tester returned invalid NAT type."), c.invalidText);
        // The tester's peer is shut down once a result is in, whether good or bad.
        EXPECT_FALSE(m_Manager->GetConnectionTester()->GetPeer()->IsActive());
        // A failed result blocks retries; the next case moves the clock on.
        ManualClock::Advance(100.0);
    }
}

TEST_F(ConnectionTesterTest, ServerPortReachedGivesTwoAndUnreachedGivesThree)
{
    SetGetIPsFunction(&PublicIPs);
    // With a server running, a public address is no longer answered with 4 at once; the tester
    // asks the service to reach the server's port.
    ASSERT_EQ(m_Manager->InitializeServer(4, 0, false), 0);
    for (bool reachable : {true, false})
    {
        TestServer server;
        server.reachable = reachable;
        // Asking again returns the finished result, as the checks below do. Between the 2 of the
        // first pass and the -1 of the second lies only the new tester address, which makes the
        // next call start over.
        m_Manager->SetConnTesterAddress(server.Address());
        EXPECT_EQ(Status(), -1);
        EXPECT_TRUE(Pump([&] { return Status() != -1; }, &server));
        EXPECT_EQ(Status(), reachable ? 2 : 3);
        EXPECT_EQ(server.requests, 1);
    }
}

// The manual clock is at 1000 when the first test starts, and the steps below are measured from
// there.
TEST_F(ConnectionTesterTest, FailedTestIsNotRetriedForAMinuteAndLongTestsTimeOut)
{
    SetGetIPsFunction(&PrivateIPs);
    TestServer server;
    server.dropOnRequest = true;
    m_Manager->SetConnTesterAddress(server.Address());
    EXPECT_EQ(Status(), -1);
    EXPECT_TRUE(Pump([&] { return Status() != -1; }, &server));
    EXPECT_EQ(Status(), -2);
    // The repeated Status() calls after the failure sent no further request.
    EXPECT_EQ(server.requests, 1);
    // Within 60 s of the failed test's start: no new attempt.
    ManualClock::Advance(59.0);
    // At 1059 the block still holds, and the force flag does not lift it.
    EXPECT_EQ(m_Manager->TestConnection(false, true), -2);
    m_Manager->NetworkUpdate();
    EXPECT_FALSE(m_Manager->GetConnectionTester()->GetPeer()->IsActive());
    // Later: a new test, which this time the server never answers.
    server.dropOnRequest = false;
    server.natType = 3;
    // At 1061 the minute is over. From here on the server is not served, so the new test gets no
    // answer.
    ManualClock::Advance(2.0);
    EXPECT_EQ(m_Manager->TestConnection(false, true), -1);
    EXPECT_TRUE(m_Manager->GetConnectionTester()->GetPeer()->IsActive());
    LogCapture log;
    // The clock goes to 1122, 61 seconds after the second test began, and a single update is
    // enough to end it.
    ManualClock::Advance(61.0);
    m_Manager->NetworkUpdate();
    EXPECT_EQ(Status(), -2);
    EXPECT_TRUE(log.Contains("Timeout during connection test"));
    EXPECT_EQ(m_Manager->GetConnectionTester()->GetTestType(), ConnectionTester::kNoTest);
}

TEST_F(ConnectionTesterTest, PacketsOfOtherSendersAndShortResultsLeaveTheTestRunning)
{
    SetGetIPsFunction(&PrivateIPs);
    TestServer server;
    TestServer other;
    m_Manager->SetConnTesterAddress(server.Address());
    m_Manager->SetDebugLevel(1);
    EXPECT_EQ(Status(), -1);
    ConnectionTester* tester = m_Manager->GetConnectionTester();
    // The tester's peer reaches the other server too, which answers with a type at once.
    tester->GetPeer()->Connect("127.0.0.1", other.Address().port, nullptr, 0);
    EXPECT_TRUE(Pump([&] { return other.peer->NumberOfConnections() == 1; }, &other));
    // Were this accepted, type 3 would turn the status into 5.
    const char reply[2] = {char(RakNet::kIdNatTypeDetectionReply), 3};
    // The message id without the type byte that should follow it.
    const char shortReply[1] = {char(RakNet::kIdNatTypeDetectionReply)};
    LogCapture log;
    // The unassigned address together with the broadcast flag sends to all connected systems.
    other.peer->Send(reply, 2, RakNet::kPriorityHigh, RakNet::kReliable, 0, RakNet::UNASSIGNED_SYSTEM_ADDRESS, true);
    // The real server's connection comes up and it sends a result cut short.
    EXPECT_TRUE(Pump([&] { return server.peer->NumberOfConnections() == 1; }));
    server.peer->Send(shortReply, 1, RakNet::kPriorityHigh, RakNet::kReliable, 0, RakNet::UNASSIGNED_SYSTEM_ADDRESS, true);
    EXPECT_TRUE(Pump([&] { return log.Contains("Received invalid message type 108"); }));
    // Further updates let late packets be handled before the status is checked.
    for (int i = 0; i < 20; ++i)
        m_Manager->NetworkUpdate();
    EXPECT_EQ(Status(), -1);
    EXPECT_EQ(tester->GetTestType(), ConnectionTester::kNATTypeTest);
}

TEST_F(ConnectionTesterTest, DisconnectionsFromTheTesterAreIgnoredByTheManager)
{
    TestServer server;
    m_Manager->SetConnTesterAddress(server.Address());
    // The manager connects to the same address the tester uses, so only the sender's address can
    // make it drop the notification.
    ASSERT_EQ(m_Manager->Connect("127.0.0.1", server.Address().port, 0, ""), 0);
    s_NetworkTestMessages.clear();
    RakNet::Packet packet;
    // The packet only points at this array, which has to live until DispatchPacket returns.
    unsigned char data[1] = {RakNet::kIdDisconnectionNotification};
    packet.systemAddress = server.Address();
    packet.data = data;
    packet.length = 1;
    m_Manager->DispatchPacket(&packet);
    EXPECT_TRUE(s_NetworkTestMessages.empty());
}

TEST_F(ConnectionTesterTest, RelayReplyGrantsAPortOrReportsNoneAndShortRepliesAreDropped)
{
    TestServer proxy;
    m_Manager->SetUseProxy(true);
    m_Manager->SetProxyAddress(proxy.Address());
    ASSERT_EQ(m_Manager->InitializeServer(4, 0, false), 0);
    // Takes the bytes by value so that the packet's pointer stays valid through the dispatch.
    // Clearing the messages first ties each check to its own reply.
    auto reply = [&](std::vector<unsigned char> bytes)
    {
        RakNet::Packet packet;
        packet.systemAddress = proxy.Address();
        packet.data = bytes.data();
        packet.length = unsigned(bytes.size());
        s_NetworkTestMessages.clear();
        m_Manager->DispatchPacket(&packet);
    };
    LogCapture log;
    // The last two bytes are the relay port, high byte first. Zero means no relay: scripts are
    // told -1 and the port stays 0.
    reply({kNetMsgProxyInit, 0, 0, 0, 1, 0, 0});
    EXPECT_TRUE(GotNetworkTestMessage("OnServerInitialized", -1));
    EXPECT_EQ(m_Manager->GetRelayPort(), 0);
    // 0x30 and 0x39 give 48 * 256 + 57 = 12345, and scripts are told -2.
    reply({kNetMsgProxyInit, 0, 0, 0, 1, 0x30, 0x39});
    EXPECT_TRUE(GotNetworkTestMessage("OnServerInitialized", -2));
    EXPECT_EQ(m_Manager->GetRelayPort(), 12345);
    EXPECT_EQ(m_Manager->GetPort(-2), 12345);
    // One byte short of a whole port: logged and dropped, with no message to scripts.
    reply({kNetMsgProxyInit, 0, 0, 0, 1, 0});
    EXPECT_TRUE(s_NetworkTestMessages.empty());
    EXPECT_TRUE(log.Contains("Message 136"));
    // A later refusal does not take back the port already granted.
    reply({kNetMsgProxyInit, 0, 0, 0, 1, 0, 0});
    EXPECT_EQ(m_Manager->GetRelayPort(), 12345);
}

TEST_F(ConnectionTesterTest, PunchThroughSuccessConnectsTheInitiatorOnly)
{
    NetworkManager* server = ProduceObject<NetworkManager>();
    ASSERT_EQ(server->InitializeServer(4, 0, false), 0);
    const RakNet::SystemAddress serverAddress("127.0.0.1", server->GetPeer()->GetInternalID().port);
    // This connect goes to a port that is not the server's, so becoming a client later can only
    // come from the punch-through result.
    ASSERT_EQ(m_Manager->Connect("127.0.0.1", 1, 0, ""), 0);
    m_Manager->SetDebugLevel(1);
    auto dispatch = [&](std::vector<unsigned char> bytes)
    {
        RakNet::Packet packet;
        packet.systemAddress = serverAddress;
        packet.data = bytes.data();
        packet.length = unsigned(bytes.size());
        m_Manager->DispatchPacket(&packet);
    };
    LogCapture log;
    // The byte after the id tells the sides apart: 0 for the one that accepted, 1 for the one that
    // asked. Only the latter goes on to connect.
    dispatch({RakNet::kIdNatPunchthroughSucceeded, 0});
    EXPECT_TRUE(log.Contains("Successfully accepted NAT punchthrough connection from"));
    // Without that byte the side is unknown, so the packet is logged and not acted on.
    dispatch({RakNet::kIdNatPunchthroughSucceeded});
    EXPECT_TRUE(log.Contains("Message 74"));
    dispatch({RakNet::kIdNatPunchthroughSucceeded, 1});
    EXPECT_TRUE(log.Contains("Successfully performed NAT punchthrough to " + serverAddress.ToString()));
    // Pump updates only m_Manager, and here the second manager has to run as well to accept the
    // connection.
    const RakNet::Time end = RakNet::GetTime() + 5000;
    while (!m_Manager->IsClient() && RakNet::GetTime() < end)
    {
        m_Manager->NetworkUpdate();
        server->NetworkUpdate();
        RakNet::RakSleep(1);
    }
    EXPECT_TRUE(m_Manager->IsClient());
    EXPECT_EQ(server->GetConnectionCount(), 1);
    // TearDown knows nothing of this second manager, so the test ends it itself.
    server->MainThreadCleanup();
    DestroySingleObject(server);
}

TEST_F(ConnectionTesterTest, FacilitatorAddressResolvesFromTheServiceHostOnlyWhenZero)
{
    // A numeric host: a machine's host table need not name "localhost".
    NetworkManager::SetServiceHost("127.0.0.1");
    RakNet::SystemAddress zero;
    zero.binaryAddress = 0;
    zero.port = 50005;
    m_Manager->SetFacilitatorAddress(zero);
    // Without the resolve flag the stored address comes back untouched, zero included.
    EXPECT_EQ(m_Manager->GetFacilitatorAddress(false).binaryAddress, 0u);
    // Only the host is filled in from the service host; the port stays the one that was set.
    EXPECT_EQ(m_Manager->GetFacilitatorAddress(true), RakNet::SystemAddress("127.0.0.1", 50005));
    m_Manager->SetFacilitatorAddress(RakNet::SystemAddress("127.0.0.2", 7));
    EXPECT_EQ(m_Manager->GetFacilitatorAddress(true), RakNet::SystemAddress("127.0.0.2", 7));
    NetworkManager::SetServiceHost("");
}

// The ping thread's measurement, held until the test lets it finish; it
// records the order the pings ran in.
std::mutex s_PingMutex;
// Signals both ways: the ping thread tells the test that a ping has begun, and the test tells the
// thread that it may finish. The mutex guards the flag and the list below.
std::condition_variable s_PingChanged;
bool s_PingMayFinish = false;
std::vector<std::string> s_PingsRun;

// Runs on the ping thread in place of a real measurement. The wait gives up the mutex, so the test
// can inspect the list while the ping is held.
void HeldPing(Ping* ping)
{
    std::unique_lock<std::mutex> lock(s_PingMutex);
    s_PingsRun.push_back(ping->GetIP());
    s_PingChanged.notify_all();
    s_PingChanged.wait(lock, [] { return s_PingMayFinish; });
    // Done is set before Release, since that may drop the last reference to the ping.
    ping->SetIsDone(true);
    ping->Release();
}

TEST_F(ConnectionTesterTest, ASecondPingWaitsForTheFirstAndQuitWaitsForTheRunningOne)
{
    NetworkManager::SetPingFunction(&HeldPing);
    s_PingMayFinish = false;
    s_PingsRun.clear();
    // Compared at the end to show that the queue and the thread gave back their references.
    const int before = Ping::LiveCount();
    Ping* first = new Ping("127.0.0.1");
    Ping* second = new Ping("127.0.0.2");
    Ping* third = new Ping("127.0.0.3");
    m_Manager->PingWrapper(first);
    m_Manager->PingWrapper(second);
    // The first ping went straight to the thread, so only the second is queued.
    EXPECT_EQ(m_Manager->GetQueuedPingCount(), 1u);
    m_Manager->NetworkUpdate();
    // An update while the first ping is held must not start the second.
    EXPECT_EQ(m_Manager->GetQueuedPingCount(), 1u);
    {
        std::unique_lock<std::mutex> lock(s_PingMutex);
        s_PingChanged.wait(lock, [] { return !s_PingsRun.empty(); });
        EXPECT_EQ(s_PingsRun.size(), 1u);
        // The flag stays true, so the second ping will pass through without being held.
        s_PingMayFinish = true;
        s_PingChanged.notify_all();
    }
    // A later frame starts the queued one once the first has ended.
    EXPECT_TRUE(Pump([&] { return second->GetIsDone(); }));
    EXPECT_TRUE(first->GetIsDone());
    // The pings ran in the order they were handed in, one after the other.
    EXPECT_EQ(s_PingsRun, (std::vector<std::string>{"127.0.0.1", "127.0.0.2"}));
    // Quit: the running ping is waited for and the queued one released unrun.
    {
        std::lock_guard<std::mutex> lock(s_PingMutex);
        s_PingMayFinish = false;
    }
    m_Manager->PingWrapper(third);
    // Keeps updating in case the third ping had to queue behind the thread that was just ending.
    // The condition takes the mutex because the ping thread appends to the list.
    EXPECT_TRUE(Pump(
        [&]
        {
            std::lock_guard<std::mutex> lock(s_PingMutex);
            return s_PingsRun.size() == 3;
        }));
    // The first ping is reused merely to occupy the queue while the third is held.
    m_Manager->PingWrapper(first);
    EXPECT_EQ(m_Manager->GetQueuedPingCount(), 1u);
    {
        std::lock_guard<std::mutex> lock(s_PingMutex);
        // Must come before the cleanup, which waits for the running ping and would otherwise never
        // return.
        s_PingMayFinish = true;
        s_PingChanged.notify_all();
    }
    m_Manager->MainThreadCleanup();
    EXPECT_TRUE(third->GetIsDone());
    // Still three entries: the queued ping was dropped without running.
    EXPECT_EQ(s_PingsRun.size(), 3u);
    // These release the references the test got from new; those held by the queue and the thread
    // are already gone.
    first->Release();
    second->Release();
    third->Release();
    EXPECT_EQ(Ping::LiveCount(), before);
    NetworkManager::SetPingFunction(nullptr);
}
} // namespace connection_tester_tests

namespace connection_tester_tests
{
// A server behind the facilitator and clients that reach it by GUID.
class NatPunchthroughTest : public ConnectionTesterTest
{
protected:
    // The base comes first because it registers the classes and hooks that the second manager
    // needs. The facilitator must be started before its address is handed out.
    void SetUp() override
    {
        ConnectionTesterTest::SetUp();
        ASSERT_TRUE(m_Facilitator.Start(0));
        m_Server = ProduceObject<NetworkManager>();
        m_Server->SetFacilitatorAddress(m_Facilitator.Address());
        m_Manager->SetFacilitatorAddress(m_Facilitator.Address());
    }
    void TearDown() override
    {
        // The server goes first, while the hooks that the base TearDown clears are still set.
        m_Server->MainThreadCleanup();
        DestroySingleObject(m_Server);
        ConnectionTesterTest::TearDown();
    }
    // Like Pump, but it also drives the second manager and the facilitator, since punch-through
    // needs all three to make progress together.
    bool PumpAll(const std::function<bool()>& done, unsigned ms = 5000)
    {
        const RakNet::Time end = RakNet::GetTime() + ms;
        while (!done())
        {
            if (RakNet::GetTime() >= end)
                return false;
            m_Manager->NetworkUpdate();
            m_Server->NetworkUpdate();
            m_Facilitator.Serve();
            RakNet::RakSleep(1);
        }
        return true;
    }
    // Counted on the facilitator's side, so the value rises only once the connection has been
    // accepted there.
    int ConnectedToFacilitator() { return int(m_Facilitator.GetPeer()->NumberOfConnections()); }

    FacilitatorDouble m_Facilitator;
    NetworkManager* m_Server = nullptr;
};

TEST_F(NatPunchthroughTest, ServerKeepsItsFacilitatorConnectionAcrossARestartWithoutTellingScripts)
{
    ASSERT_EQ(m_Server->InitializeServer(4, 0, true), 0);
    EXPECT_TRUE(m_Server->GetUseNat());
    ASSERT_TRUE(PumpAll([&] { return ConnectedToFacilitator() == 1; }));
    // Read before the stop, so that the restarted facilitator listens where the server will look
    // for it.
    const unsigned short port = m_Facilitator.Address().port;
    s_NetworkTestMessages.clear();
    m_Facilitator.Stop();
    ASSERT_TRUE(m_Facilitator.Start(port));
    // A longer limit than usual, as the server must first notice the loss and then connect again.
    EXPECT_TRUE(PumpAll([&] { return ConnectedToFacilitator() == 1; }, 8000));
    // Any message recorded during the outage fails the test and is printed with its number.
    for (const auto& m : s_NetworkTestMessages)
        ADD_FAILURE() << m.first << " " << m.second;
    EXPECT_TRUE(m_Server->IsServer());
}

TEST_F(NatPunchthroughTest, ClientReachesTheServerByGUIDAndCompletesTheHandshake)
{
    ASSERT_EQ(m_Server->InitializeServer(4, 0, true), 0);
    // The facilitator can only introduce a target that is already connected to it.
    ASSERT_TRUE(PumpAll([&] { return ConnectedToFacilitator() == 1; }));
    m_Manager->SetDebugLevel(1);
    m_Server->SetDebugLevel(1);
    // Both managers write to this one capture, so the initiator's line and the server's line can
    // both be checked below.
    LogCapture log;
    ASSERT_EQ(m_Manager->Connect(m_Server->GetPeer()->GetMyGUID(), 0, ""), 0);
    EXPECT_TRUE(log.Contains("Sent connect request to facilitator at " + m_Facilitator.Address().ToString()));
    EXPECT_TRUE(PumpAll([&] { return m_Manager->IsClient() && m_Server->GetConnectionCount() == 1; }));
    EXPECT_TRUE(log.Contains("Successfully performed NAT punchthrough to"));
    EXPECT_TRUE(log.Contains("Successfully accepted NAT punchthrough connection from"));
    EXPECT_FALSE(log.Contains("Unhandled message"));
    EXPECT_TRUE(m_Facilitator.Logged("introduced"));
}

TEST_F(NatPunchthroughTest, UnknownTargetsAndALostFacilitatorFailTheConnect)
{
    // Connect returns 0 because the request has merely begun; the failure arrives later as a
    // message carrying the reason.
    ASSERT_EQ(m_Manager->Connect(RakNet::RakNetGUID(12345), 0, ""), 0);
    EXPECT_TRUE(PumpAll([&] { return GotNetworkTestMessage("OnFailedToConnect", RakNet::kIdNatTargetNotConnected); }));
    // Stopped while the request is open: the facilitator never answers it.
    ASSERT_EQ(m_Server->InitializeServer(4, 0, true), 0);
    ASSERT_TRUE(PumpAll([&] { return ConnectedToFacilitator() == 1; }));
    m_Facilitator.holdRequests = true;
    ASSERT_EQ(m_Manager->Connect(m_Server->GetPeer()->GetMyGUID(), 0, ""), 0);
    // Waiting until the request has arrived makes sure the facilitator is lost with the request
    // open, which gives a different reason from an unknown target.
    ASSERT_TRUE(PumpAll([&] { return m_Facilitator.Logged("held request"); }));
    m_Facilitator.Stop();
    EXPECT_TRUE(PumpAll([&] { return GotNetworkTestMessage("OnFailedToConnect", RakNet::kIdNatTargetUnresponsive); }));
    EXPECT_FALSE(m_Manager->IsClient());
}
} // namespace connection_tester_tests

namespace connection_tester_tests
{
// Both managers live in one process and share the handler, so each entry keeps the receiving peer
// beside the argument.
std::vector<std::pair<RakNet::PeerInterface*, int32_t>> s_ProxiedCalls;

void RecordProxiedCall(RakNet::RPCParameters* p)
{
    // The bit count is rounded up to whole bytes: 32 bits give (32 + 7) / 8 = 4.
    RakNet::BitStream args(p->input, unsigned((p->numberOfBitsOfData + 7) / 8));
    int32_t value = -1;
    args.Read(value);
    s_ProxiedCalls.emplace_back(p->recipient, value);
}

RakNet::BitStream Int32Args(int32_t value)
{
    RakNet::BitStream args;
    args.Write(value);
    return args;
}

// A server and a client that reach each other only through the proxy.
class RelayProxyTest : public NatPunchthroughTest
{
protected:
    // The proxy is started before its address is given out. Both managers register the call, so
    // either can be the receiver.
    void SetUp() override
    {
        NatPunchthroughTest::SetUp();
        ASSERT_TRUE(m_Proxy.Start(0));
        s_ProxiedCalls.clear();
        for (NetworkManager* m : {m_Manager, m_Server})
        {
            m->SetUseProxy(true);
            m->SetProxyAddress(m_Proxy.Address());
            m->RegisterRPC("ProxiedCall", &RecordProxiedCall);
        }
    }
    // PumpAll evaluates its condition once per round, so the proxy is served from inside the
    // condition.
    bool PumpProxy(const std::function<bool()>& done)
    {
        return PumpAll(
            [&]
            {
                m_Proxy.Serve();
                return done();
            });
    }
    // Counts the calls that arrived at the given manager by matching its peer.
    int32_t Calls(NetworkManager* at)
    {
        int32_t n = 0;
        for (const auto& c : s_ProxiedCalls)
            n += c.first == at->GetPeer();
        return n;
    }

    ProxyDouble m_Proxy;
};

TEST_F(RelayProxyTest, TheRelayPortIsGrantedOrRefused)
{
    m_Proxy.refuseRelay = true;
    ASSERT_EQ(m_Server->InitializeServer(4, 0, false), 0);
    EXPECT_TRUE(PumpProxy([&] { return GotNetworkTestMessage("OnServerInitialized", -1); }));
    EXPECT_EQ(m_Server->GetRelayPort(), 0);
    m_Proxy.refuseRelay = false;
    // Initialised a second time without an explicit shutdown, so the grant has to replace the
    // earlier refusal.
    ASSERT_EQ(m_Server->InitializeServer(4, 0, false), 0);
    EXPECT_TRUE(PumpProxy([&] { return GotNetworkTestMessage("OnServerInitialized", -2); }));
    EXPECT_EQ(m_Server->GetRelayPort(), 10000);
    EXPECT_EQ(m_Server->GetPort(-2), 10000);
}

TEST_F(RelayProxyTest, AClientJoinsThroughTheProxyAndItsTrafficIsRelayed)
{
    ASSERT_EQ(m_Server->InitializeServer(4, 0, false), 0);
    // The relay has to be granted before the client tries to join.
    ASSERT_TRUE(PumpProxy([&] { return GotNetworkTestMessage("OnServerInitialized", -2); }));
    const int serverPort = m_Server->GetPeer()->GetInternalID().port;
    // The client names the server's own address; the proxy setting is what routes the connection
    // through the proxy.
    ASSERT_EQ(m_Manager->Connect("127.0.0.1", serverPort, 0, ""), 0);
    ASSERT_TRUE(PumpProxy([&] { return m_Manager->IsClient() && m_Server->GetConnectionCount() == 1; }));
    EXPECT_TRUE(m_Proxy.Logged("134 to " + m_Manager->GetPeer()->GetInternalID().ToString() + " inner 129 plain"));
    // The server marks the player as relayed, so that its traffic goes back by way of the proxy.
    EXPECT_TRUE(m_Server->GetPlayers()[0].relayed);

    RakNet::BitStream up = Int32Args(5);
    m_Manager->PerformRPC("ProxiedCall", kRPCToServer, up, NetworkViewID(), 0);
    EXPECT_TRUE(PumpProxy([&] { return Calls(m_Server) == 1; }));
    EXPECT_TRUE(m_Proxy.Logged("133 from"));
    RakNet::BitStream down = Int32Args(6);
    m_Server->PerformRPC("ProxiedCall", kRPCToOthers, down, NetworkViewID(), 0);
    // The downward call is confirmed from the proxy's log, not from the client's handler.
    EXPECT_TRUE(PumpProxy([&] { return m_Proxy.Logged("inner 11 as 135"); }));

    // The proxy goes away: the client is told it is disconnected.
    s_NetworkTestMessages.clear();
    m_Proxy.Stop();
    // Uses PumpAll because the stopped proxy is no longer to be served.
    EXPECT_TRUE(PumpAll([&] { return GotNetworkTestMessage("OnDisconnectedFromServer", RakNet::kIdDisconnectionNotification); }));
}
} // namespace connection_tester_tests
