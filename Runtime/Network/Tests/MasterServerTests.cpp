// The master-server client against the master server's double on 127.0.0.1,
// with the network manager and the client in the manager context, and
// replies made up by the test for the checks of what arrives.
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "External/RakNet/PeerInterface.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/Tests/NetworkTestSupport.h"
#include "Testing/EngineClasses.h"
#include "Testing/LogCapture.h"
#include "Testing/ManualClock.h"
#include "Testing/TransferTestSupport.h"
#include "Tools/NetworkServices/NetworkServices.h"

namespace master_server_tests
{
using RakNet::DataStructures::Table;

// Runs a real NetworkManager and MasterServerInterface against a MasterServerDouble in one thread,
// so a test decides when requests, replies and script events move. The fixture puts both managers
// into the manager context, hooks the clock, the IP lookup and the script-message sender, and
// takes those hooks out again at the end. Pump and Frames advance the network manager, the client
// and the double in turn, while Dispatch hands made-up bytes straight to ProcessPacket without a
// transport. Events collect in the shared s_NetworkTestMessages, so a test clears it before
// waiting for an event code that may already be recorded.
int TwoIPs(char slots[kMaxIPs][kIPTextSize])
{
    // Two filled slots give a registered row a 32-byte address cell, which the registration test
    // checks. Slots past the second stay as they were, so the caller has to go by the returned
    // count.
    std::snprintf(slots[0], kIPTextSize, "10.1.2.3");
    std::snprintf(slots[1], kIPTextSize, "203.0.113.9");
    return 2;
}

// Callback for RegisterEngineClassesOnce. It adds the master server class to the network test
// classes, because SetUp produces objects of both kinds.
void RegisterClasses()
{
    RegisterNetworkTestClasses();
    RegisterClass_MasterServerInterface();
}

// The raw manager pointers are owned by the fixture: made in SetUp, destroyed in TearDown. The
// double is a plain member, so it is still there while both managers shut down.
class MasterServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterEngineClassesOnce(RegisterClasses);
        // Another test file of this program may have built the registry first.
        if (Object::ClassIDToRTTI(CLASS_MasterServerInterface) == nullptr)
            MasterServerInterface::RegisterClass();
        RakNet::PeerInterface::SetDefaultBindAddress("127.0.0.1");
        SetSendMessageToEveryoneFunction(&RecordNetworkTestMessage);
        SetGetIPsFunction(&TwoIPs);
        NetworkManager::SetClockFunction(&ManualClock::Now);
        // The hooked clock stands still until a test advances it. Pump takes its deadline from
        // RakNet::GetTime instead, so it can time out even when a test never moves this clock.
        ManualClock::Set(5000.0);
        s_NetworkTestMessages.clear();
        ASSERT_TRUE(m_Double.Start(0));
        m_Network = ProduceObject<NetworkManager>();
        m_Master = ProduceObject<MasterServerInterface>();
        SetManagerPtrInContext(ManagerContext::kNetworkManager, m_Network);
        SetManagerPtrInContext(ManagerContext::kMasterServerInterface, m_Master);
        // Points the client at the running double in place of the address it would use otherwise.
        m_Master->SetAddress(m_Double.Address());
    }
    void TearDown() override
    {
        // Both context slots are emptied before either object is destroyed, so a lookup through
        // the context cannot return a deleted manager.
        SetManagerPtrInContext(ManagerContext::kMasterServerInterface, nullptr);
        SetManagerPtrInContext(ManagerContext::kNetworkManager, nullptr);
        m_Master->MainThreadCleanup();
        DestroySingleObject(m_Master);
        m_Network->MainThreadCleanup();
        DestroySingleObject(m_Network);
        // The hooks are process-wide and would stay in place for the next fixture of the program.
        SetGetIPsFunction(nullptr);
        SetSendMessageToEveryoneFunction(nullptr);
        NetworkManager::SetClockFunction(nullptr);
    }
    // Runs frames until `done` holds and returns false after 5000 ms, so callers wrap it in ASSERT
    // or EXPECT. `done` is tested before the first frame: a condition that already holds returns
    // true with no update at all. A second double has to be passed in as `other`, or nothing
    // serves it.
    bool Pump(const std::function<bool()>& done, MasterServerDouble* other = nullptr)
    {
        const RakNet::Time end = RakNet::GetTime() + 5000;
        while (!done())
        {
            if (RakNet::GetTime() >= end)
                return false;
            m_Network->NetworkUpdate();
            m_Master->NetworkUpdate();
            m_Double.Serve();
            if (other)
                other->Serve();
            // Gives the loopback packets a moment to arrive instead of spinning.
            RakNet::RakSleep(1);
        }
        return true;
    }
    // Frames for a while without waiting on anything.
    void Frames(int count)
    {
        // Used to show that something does not happen: 20 frames with their 1 ms sleeps leave
        // about 20 ms or more for an unwanted message to reach the double.
        for (int i = 0; i < count; ++i)
        {
            m_Network->NetworkUpdate();
            m_Master->NetworkUpdate();
            m_Double.Serve();
            RakNet::RakSleep(1);
        }
    }
    // Leaves the host registered, with a row ID other than -1. A failing ASSERT in here returns
    // from this helper alone; the calling test goes on, already marked as failed.
    void Registered()
    {
        ASSERT_EQ(m_Network->InitializeServer(8, 0, false), 0);
        m_Master->RegisterHost("Shooter", "Arena", "come in");
        ASSERT_TRUE(Pump([&] { return m_Master->GetHostDatabaseID() != -1; }));
    }
    // The packet borrows the bytes of the by-value parameter, which live until the call returns.
    // The sender is the double's address, so the reply looks like one from the master server in
    // use.
    void Dispatch(std::vector<unsigned char> bytes)
    {
        RakNet::Packet packet;
        packet.systemAddress = m_Double.Address();
        packet.data = bytes.data();
        packet.length = unsigned(bytes.size());
        m_Master->ProcessPacket(&packet);
    }
    // Builds a row of 13 cells. Cells 4 to 12 are the NAT flag, name, player count, player limit,
    // password flag, addresses, port, comment and GUID; cells 0 to 3 stay unset. The ID goes into
    // several fields so that rows can be told apart: 12 gives port 25012 and "guid12".
    static Table::Row HostRow(uint32_t id, const std::string& name, const std::string& addresses)
    {
        Table::Row row;
        row.rowID = id;
        row.cells.resize(13);
        row.cells[4].Set(1.0);
        row.cells[5].Set(name);
        row.cells[6].Set(3.0);
        row.cells[7].Set(9.0);
        row.cells[8].Set(1.0);
        row.cells[9].Set(addresses);
        row.cells[10].Set(25000.0 + id);
        row.cells[11].Set("note " + name);
        row.cells[12].Set("guid" + std::to_string(id));
        return row;
    }
    // A query reply is the message byte followed by the serialized table. The copy is cut to the
    // bytes in use, without the spare room of the stream's buffer.
    std::vector<unsigned char> Reply(const Table& table)
    {
        RakNet::BitStream out;
        out.Write(uint8_t(RakNet::kIdDatabaseQueryReply));
        RakNet::TableSerializer::SerializeTable(table, out);
        return std::vector<unsigned char>(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
    }

    MasterServerDouble m_Double;
    NetworkManager* m_Network = nullptr;
    MasterServerInterface* m_Master = nullptr;
};

TEST_F(MasterServerTest, RegistrationIsRefusedWithItsEventWhenIncomplete)
{
    // The event names the first thing missing: 0 for an empty type, 1 for an empty name, 2 when no
    // server is running.
    struct Case
    {
        const char* type;
        const char* name;
        bool running;
        int event;
    };
    for (const Case& c : {Case{"", "Arena", true, 0}, Case{"Shooter", "", true, 1}, Case{"Shooter", "Arena", false, 2}})
    {
        s_NetworkTestMessages.clear();
        // The second case initializes again with no Disconnect in between, and that has to succeed
        // too.
        if (c.running)
            ASSERT_EQ(m_Network->InitializeServer(8, 0, false), 0);
        else
            m_Network->Disconnect(0);
        m_Master->RegisterHost(c.type, c.name, "");
        EXPECT_TRUE(GotNetworkTestMessage("OnMasterServerEvent", c.event)) << c.event;
        EXPECT_FALSE(m_Master->IsRegisterPending());
    }
}

TEST_F(MasterServerTest, AHostRegistersOnceWithinTwoSecondsAndGetsItsRowID)
{
    ASSERT_EQ(m_Network->InitializeServer(8, 0, false), 0);
    // Level 2 lets network messages of every kind through, so the registration text checked below
    // can appear.
    m_Network->SetDebugLevel(2);
    LogCapture log;
    m_Master->RegisterHost("Shooter", "Arena", "come in");
    EXPECT_TRUE(m_Master->IsRegisterPending());
    ASSERT_TRUE(Pump([&] { return GotNetworkTestMessage("OnMasterServerEvent", 3); }));
    EXPECT_EQ(m_Double.updates, 1);
    EXPECT_EQ(m_Master->GetHostDatabaseID(), 1);
    // The numbers 1 and 9 are players and limit. This host is not a dedicated server, so it counts
    // itself: 0 + 1 players and 8 + 1 places.
    EXPECT_TRUE(log.Contains("Sent host registration to master server, registering a non-NAT assisted game as\n \"Arena\", 1, 9, not "
                             "password protected, \"come in\""));
    // 1.5 s is still inside the two-second interval, so the second registration must not be sent;
    // the frames give it time to show up if it were.
    ManualClock::Advance(1.5);
    m_Master->RegisterHost("Shooter", "Arena", "again");
    Frames(20);
    EXPECT_EQ(m_Double.updates, 1);
    // The row holds what was sent, the addresses in 16-byte slots.
    const Table* table = m_Double.Find("Shooter");
    ASSERT_TRUE(table && table->rows.size() == 1);
    // TwoIPs reports two addresses: 2 * 16 = 32 bytes.
    EXPECT_EQ(table->rows[0].cells[9].c.size(), 32u);
    EXPECT_EQ(table->rows[0].cells[10].i, double(m_Network->GetPort()));
    // Unregistering removes the row.
    m_Master->UnregisterHost();
    EXPECT_TRUE(Pump([&] { return m_Double.Logged("removed row 1 of Shooter"); }));
    EXPECT_EQ(m_Master->GetHostDatabaseID(), -1);
}

TEST_F(MasterServerTest, DisconnectingTheServerRemovesItsRow)
{
    Registered();
    ASSERT_TRUE(m_Double.Find("Shooter") && m_Double.Find("Shooter")->rows.size() == 1);
    // UnregisterHost is not called here. Disconnecting the network manager has to bring about the
    // removal of the row by itself.
    m_Network->Disconnect(200);
    EXPECT_TRUE(Pump([&] { return m_Double.Logged("removed row 1 of Shooter"); }));
    EXPECT_FALSE(m_Master->IsRegistered());
}

TEST_F(MasterServerTest, PlayerCountsLeaveOutADedicatedServer)
{
    ASSERT_EQ(m_Network->InitializeServer(8, 0, false), 0);
    std::vector<NetworkManager*> clients;
    for (int i = 0; i < 3; ++i)
    {
        clients.push_back(ProduceObject<NetworkManager>());
        ASSERT_EQ(clients.back()->Connect("127.0.0.1", m_Network->GetPort(), 0, ""), 0);
    }
    // The clients are not part of the fixture's frame, so the condition updates them; without that
    // none of them would finish connecting.
    ASSERT_TRUE(Pump(
        [&]
        {
            for (NetworkManager* c : clients)
                c->NetworkUpdate();
            return m_Network->GetConnectionCount() == 3;
        }));
    // With 3 clients and 8 connections a dedicated server reports 3 of 8, and one that plays along
    // reports 4 of 9. PopulateUpdate returns whether the cells changed: true after each switch,
    // false when it is repeated with nothing new.
    for (bool dedicated : {true, false})
    {
        m_Master->SetDedicatedServer(dedicated);
        EXPECT_TRUE(m_Master->PopulateUpdate());
        EXPECT_EQ(m_Master->GetHostCells()[2].cellValue.i, dedicated ? 3 : 4);
        EXPECT_EQ(m_Master->GetHostCells()[3].cellValue.i, dedicated ? 8 : 9);
        EXPECT_FALSE(m_Master->PopulateUpdate());
    }
    // These managers are this test's own; TearDown knows nothing of them.
    for (NetworkManager* c : clients)
    {
        c->MainThreadCleanup();
        DestroySingleObject(c);
    }
}

TEST_F(MasterServerTest, PeriodicUpdatesGoOutOnlyForAChangedHostAfterTheRate)
{
    Registered();
    ASSERT_EQ(m_Double.updates, 1);
    // The clock is now 11 s past the registration, more than the rate asks for, but the host is
    // unchanged and so nothing goes out.
    ManualClock::Advance(11.0);
    Frames(20);
    EXPECT_EQ(m_Double.updates, 1);
    // Changed, and the last update is more than 10 s old: it goes out now.
    m_Network->SetMaxConnections(5);
    EXPECT_TRUE(Pump([&] { return m_Double.updates == 2; }));
    // Changed again 5 s later: it waits until 10 s have passed.
    m_Network->SetMaxConnections(4);
    // 5 s after the second update. The 6 s added below make it 11 s, and then the held-back change
    // is sent.
    ManualClock::Advance(5.0);
    Frames(20);
    EXPECT_EQ(m_Double.updates, 2);
    ManualClock::Advance(6.0);
    EXPECT_TRUE(Pump([&] { return m_Double.updates == 3; }));
    // The limit sent is the maximum of connections plus the host itself: 5 gives 6, and 4 gives 5.
    EXPECT_TRUE(m_Double.Logged("update row 1 of Shooter players 1 limit 6"));
    EXPECT_TRUE(m_Double.Logged("update row 1 of Shooter players 1 limit 5"));
    EXPECT_TRUE(m_Double.Logged("update row 1 of Shooter players 1 limit 6"));
    EXPECT_TRUE(m_Double.Logged("update row 1 of Shooter players 1 limit 5"));
}

TEST_F(MasterServerTest, TheHostListArrivesWithEveryFieldAndAPendingQueryIsNotRepeated)
{
    // An address slot is 16 bytes, here 8 characters and 8 NULs. The explicit length keeps the
    // padding; without it the string would end at the first NUL.
    for (uint32_t id : {11u, 12u, 13u})
        m_Double.AddRow("Shooter", HostRow(id, "Game" + std::to_string(id), std::string("10.0.0.5\0\0\0\0\0\0\0\0", 16)));
    m_Master->QueryHostList("Shooter");
    EXPECT_TRUE(m_Master->IsQueryPending());
    m_Master->QueryHostList("Shooter");
    ASSERT_TRUE(Pump([&] { return GotNetworkTestMessage("OnMasterServerEvent", 4); }));
    EXPECT_EQ(m_Double.queries, 1);
    const std::vector<HostData> hosts = m_Master->PollHostList();
    ASSERT_EQ(hosts.size(), 3u);
    // The middle row, ID 12, so that a mix-up between neighbouring rows would show.
    const HostData& h = hosts[1];
    EXPECT_EQ(h.usesNat, 1);
    EXPECT_EQ(h.gameType, "Shooter");
    EXPECT_EQ(h.gameName, "Game12");
    EXPECT_EQ(h.playerCount, 3);
    EXPECT_EQ(h.playerLimit, 9);
    EXPECT_EQ(h.addresses, std::vector<std::string>{"10.0.0.5"});
    EXPECT_EQ(h.port, 25012);
    EXPECT_TRUE(h.hasPassword);
    EXPECT_EQ(h.comment, "note Game12");
    EXPECT_EQ(h.guid, "guid12");
    // Connected now: the next query goes straight out.
    LogCapture log;
    m_Master->QueryHostList("Racer");
    EXPECT_TRUE(Pump([&] { return log.Contains("Unkown game type"); }));
}

TEST_F(MasterServerTest, ABannedQueryFailsAndTheNextQueryConnectsAgain)
{
    m_Double.GetPeer()->SetRefuseAsBanned(true);
    m_Master->QueryHostList("Shooter");
    ASSERT_TRUE(Pump([&] { return GotNetworkTestMessage("OnFailedToConnectToMasterServer", RakNet::kIdConnectionBanned); }));
    // The pending mark has to go with the failure, or the next query would be taken for a repeat
    // and not sent.
    EXPECT_FALSE(m_Master->IsQueryPending());
    m_Double.GetPeer()->SetRefuseAsBanned(false);
    // With its peer shut down, the client has to start it and connect again before the query can
    // go out.
    m_Master->GetPeer()->Shutdown(0);
    m_Master->QueryHostList("Shooter");
    EXPECT_TRUE(m_Master->IsQueryPending());
    EXPECT_TRUE(Pump([&] { return m_Double.queries == 1; }));
}

TEST_F(MasterServerTest, MalformedRowsAreSkippedAndCutAddressSlotsRead)
{
    // Of the five rows two are skipped as malformed: the one without a GUID and the one with port
    // 0. The row with 20 address bytes, which is not a multiple of 16, is kept without addresses,
    // and a missing comment reads as empty text.
    Table table = MasterServerDouble::NewTable();
    table.rows.push_back(HostRow(1, "Good",
                                 std::string("10.0.0.1\0\0\0\0\0\0\0\0"
                                             "1234567890123456",
                                             32)));
    Table::Row noGuid = HostRow(2, "NoGuid", std::string(16, '\0'));
    noGuid.cells[12].Clear();
    Table::Row noPort = HostRow(3, "NoPort", std::string(16, 'x'));
    noPort.cells[10].Set(0.0);
    Table::Row twenty = HostRow(4, "Twenty", std::string(20, '1'));
    Table::Row noComment = HostRow(5, "NoComment", std::string(16, '\0'));
    noComment.cells[11].Clear();
    table.rows = {table.rows[0], noGuid, noPort, twenty, noComment};
    LogCapture log;
    Dispatch(Reply(table));
    const std::vector<HostData> hosts = m_Master->PollHostList();
    ASSERT_EQ(hosts.size(), 3u);
    // The first slot is read up to its NUL, the second fills its 16 bytes and is read whole.
    EXPECT_EQ(hosts[0].addresses, (std::vector<std::string>{"10.0.0.1", "1234567890123456"}));
    EXPECT_EQ(log.Count("Received malformed data in the host list from the master server"), 2);
    EXPECT_EQ(hosts[1].gameName, "Twenty");
    EXPECT_TRUE(hosts[1].addresses.empty());
    EXPECT_TRUE(log.Contains("Malformed data inside IP information packet. Size was 20.000000"));
    EXPECT_EQ(hosts[2].comment, "");
    // A slot with no NUL is cut at its end.
    Table full = MasterServerDouble::NewTable();
    full.rows.push_back(HostRow(6, "Full", "1234567890123456"));
    Dispatch(Reply(full));
    // One host and not four: a reply replaces the list of the reply before it. Polling does not
    // empty the list, as the next line reads it again.
    ASSERT_EQ(m_Master->PollHostList().size(), 1u);
    EXPECT_EQ(m_Master->PollHostList()[0].addresses, std::vector<std::string>{"1234567890123456"});
    // Too few columns, or a column of another kind, is malformed.
    Table narrow = MasterServerDouble::NewTable();
    // The column and the row's last cell go together, so the table still serializes consistently
    // and is refused for its shape alone.
    narrow.columns.pop_back();
    narrow.rows.push_back(HostRow(7, "Narrow", std::string(16, '\0')));
    narrow.rows[0].cells.pop_back();
    Table retyped = MasterServerDouble::NewTable();
    retyped.columns[6].columnType = Table::STRING;
    retyped.rows.push_back(HostRow(8, "Retyped", std::string(16, '\0')));
    retyped.rows[0].cells[6].Set("three");
    for (const Table& bad : {narrow, retyped})
    {
        // Event 4 is already recorded from the earlier replies.
        s_NetworkTestMessages.clear();
        Dispatch(Reply(bad));
        EXPECT_TRUE(m_Master->PollHostList().empty());
        EXPECT_TRUE(GotNetworkTestMessage("OnMasterServerEvent", 4));
    }
    // A table that does not decode: no rows, and the event still goes out.
    std::vector<unsigned char> cut = Reply(full);
    cut.resize(cut.size() / 2);
    s_NetworkTestMessages.clear();
    Dispatch(cut);
    EXPECT_TRUE(m_Master->PollHostList().empty());
    EXPECT_TRUE(GotNetworkTestMessage("OnMasterServerEvent", 4));
}

TEST_F(MasterServerTest, ShortRepliesAreDroppedAndTextsLoggedWhole)
{
    struct Case
    {
        std::vector<unsigned char> bytes;
        const char* expected;
    };
    // After the message byte come four-byte fields, highest byte first. The length 0x20000001
    // promises far more text than the four characters sent; times 8 it would wrap to 8 in a 32-bit
    // bit count and look small enough. That case logs nothing, and the last one sets row ID 9.
    const Case cases[] = {
        {{200, 0, 0, 1}, "Unknown message from master server"},
        {{201, 1, 2, 3, 4, 5, 6, 7}, "Unknown message from master server"},
        {{202, 0, 0}, "Unknown message from master server"},
        {{202, 0x20, 0, 0, 1, 'a', 'b', 'c', 'd'}, nullptr},
        {{202, 0, 0, 0, 3, 'h', 'e', 'y'}, "Message from master server: hey"},
        {{200, 0, 0, 0, 9}, nullptr},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        Dispatch(c.bytes);
        if (c.expected)
            EXPECT_TRUE(log.Contains(c.expected)) << int(c.bytes[0]) << " " << c.bytes.size();
        else
            EXPECT_TRUE(log.Lines().empty()) << int(c.bytes[0]) << " " << c.bytes.size();
    }
    EXPECT_EQ(m_Master->GetHostDatabaseID(), 9);
}

TEST_F(MasterServerTest, ARedirectMovesQueriesAndHostUpdatesToTheNewServer)
{
    MasterServerDouble second;
    ASSERT_TRUE(second.Start(0));
    // A client: the query goes again to the new server.
    m_Master->QueryHostList("Shooter");
    ASSERT_TRUE(Pump([&] { return m_Double.queries == 1; }));
    const RakNet::SystemAddress facilitator("127.0.0.1", 9);
    // The test does not query again. The client itself has to repeat its query at the second
    // double and pass the facilitator on to the network manager.
    m_Double.SendRedirect(m_Master->GetPeer()->GetInternalID(), second.Address(), facilitator);
    EXPECT_TRUE(Pump([&] { return second.queries == 1; }, &second));
    EXPECT_EQ(m_Master->GetAddress(), second.Address());
    EXPECT_EQ(m_Network->GetFacilitatorAddress(false), facilitator);
    // A server: the host update goes to the new server.
    m_Master->SetAddress(m_Double.Address());
    Registered();
    // For a host the redirect goes to the network manager's own port, not to the client's separate
    // peer as above.
    const RakNet::SystemAddress serverAddress("127.0.0.1", uint16_t(m_Network->GetPort()));
    m_Double.SendRedirect(serverAddress, second.Address(), facilitator);
    EXPECT_TRUE(Pump([&] { return second.updates == 1; }, &second));
    EXPECT_EQ(m_Master->GetAddress(), second.Address());
}
} // namespace master_server_tests
