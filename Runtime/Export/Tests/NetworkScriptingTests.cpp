// The multiplayer layer driven from scripts in the real runtime: the probes of
// NetworkProbes.cs against the network manager of the context (a server on
// 127.0.0.1 with clients of this process) and packers made here.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "External/RakNet/BitStream.h"
#include "External/RakNet/PeerInterface.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"
#include "Tools/NetworkServices/NetworkServices.h"

namespace
{
namespace networkprobes
{
// The callback adds the arguments in the order of the C# parameters, after the invocation is made
// and before it runs. Left out, it is an empty function that tests false, and the probe runs
// without arguments.
MonoObject* Probe(const char* name, const std::function<void(ScriptingArguments&)>& arguments = nullptr)
{
    ScriptingInvocation probe("Assembly-CSharp.dll", "", "NetworkProbes", name);
    if (arguments)
        arguments(probe.Arguments());
    return probe.InvokeChecked();
}
std::string ProbeText(const char* name, const std::function<void(ScriptingArguments&)>& arguments = nullptr)
{
    return MonoStringToCppChecked(Probe(name, arguments));
}

// A managed stream over a packer of the test's.
MonoObject* ManagedStream(BitstreamPacker* packer)
{
    // The pointer is stored in the stream's IntPtr field, and nothing here keeps the packer alive.
    // The tests' packers are locals and have to outlive every probe that uses the stream.
    MonoObject* stream = scripting_object_new(GetCommonScriptingClasses().bitStream);
    ScriptingObjectWithIntPtrField<BitstreamPacker>(stream).SetPtr(packer);
    return stream;
}

class NetworkScripting : public ::testing::Test
{
protected:
    // Runs once for the suite. Managers the context lacks are made here and stay in their slots
    // afterwards, so settings a test changes on them are seen by the tests that follow.
    static void SetUpTestSuite()
    {
        if (GetCommonScriptingClasses().bitStream == nullptr)
            return;
        // Set ahead of the managers so that the peers opened by the tests bind to the loopback
        // address.
        RakNet::PeerInterface::SetDefaultBindAddress("127.0.0.1");
        const std::pair<int, int> slots[] = {{ManagerContext::kNetworkManager, CLASS_NetworkManager},
                                             {ManagerContext::kMasterServerInterface, CLASS_MasterServerInterface}};
        for (const auto& slot : slots)
        {
            if (GetManagerPtrFromContext(slot.first) != nullptr)
                continue;
            Object* manager = Object::Produce(slot.second, 0, kMemBaseObject, kCreateRegistered);
            manager->Reset();
            manager->AwakeFromLoad(kDefaultAwakeFromLoad);
            SetManagerPtrInContext(slot.first, manager);
        }
    }
    void SetUp() override
    {
        if (GetCommonScriptingClasses().bitStream == nullptr || GetNetworkManagerPtr() == nullptr)
            GTEST_SKIP() << "the managed runtime did not load";
    }
    // The clients go first, then the context's manager drops its connections, so the next test
    // starts without a server. This runs after a skipped SetUp as well, when there may be no
    // manager, hence the null check.
    void TearDown() override
    {
        for (NetworkManager* client : m_Clients)
        {
            client->MainThreadCleanup();
            DestroySingleObject(client);
        }
        if (NetworkManager* manager = GetNetworkManagerPtr())
            manager->Disconnect(0, true);
    }

    // Updates the context's manager and the clients until `done`, for at most five seconds.
    bool Pump(const std::function<bool()>& done)
    {
        // Server and clients share this thread, so each turn updates them all before the condition
        // is asked. The condition comes before the deadline, so it is asked at least once and an
        // update that succeeds late still counts. The one millisecond of sleep leaves time for
        // packets to arrive.
        const RakNet::Time end = RakNet::GetTime() + 5000;
        for (;;)
        {
            GetNetworkManager().NetworkUpdate();
            for (NetworkManager* client : m_Clients)
                client->NetworkUpdate();
            if (done())
                return true;
            if (RakNet::GetTime() >= end)
                return false;
            RakNet::RakSleep(1);
        }
    }
    // Needs the context's manager to be running as a server, since it connects to that port. The
    // client is listed before it connects, so that Pump updates it and TearDown destroys it even
    // if an expectation fails. The wait lasts until it is connected and holds at least one batch
    // of view IDs.
    NetworkManager* Client()
    {
        NetworkManager* client = ProduceObject<NetworkManager>();
        m_Clients.push_back(client);
        EXPECT_EQ(0, client->Connect("127.0.0.1", GetNetworkManager().GetPort(), 0, std::string()));
        EXPECT_TRUE(Pump([client] { return client->IsClient() && !client->GetViewIDAllocator().GetAvailableBatches().empty(); }));
        return client;
    }

    std::vector<NetworkManager*> m_Clients;
};

TEST_F(NetworkScripting, AddressSettersChangeOnlyTheAddressAndTheFacilitatorAnswersWithItsPort)
{
    EXPECT_EQ("10.9.8.7:50005 50005 10.4.5.7 10737 10.6.6.7 10746 10.7.7.7 23467", ProbeText("Addresses"));
    EXPECT_EQ("10.4.5.7:10737", GetNetworkManager().GetConnTesterAddress().ToString(true));
    EXPECT_EQ("10.6.6.7:10746", GetNetworkManager().GetProxyAddress().ToString(true));
}

TEST_F(NetworkScripting, EveryStreamMemberWithoutAPackerRaisesCheckPtr)
{
    // Each line is a member, the exception and its message. Eleven members answer, the two
    // direction flags among them, so even asking which way a stream goes needs a packer.
    const std::string expected =
        "b=NullReferenceException:CHECK_PTR\nc=NullReferenceException:CHECK_PTR\ns=NullReferenceException:CHECK_PTR\n"
        "i=NullReferenceException:CHECK_PTR\nf=NullReferenceException:CHECK_PTR\nq=NullReferenceException:CHECK_PTR\n"
        "v=NullReferenceException:CHECK_PTR\nn=NullReferenceException:CHECK_PTR\n"
        "isReading=NullReferenceException:CHECK_PTR\nisWriting=NullReferenceException:CHECK_PTR\n"
        "string=NullReferenceException:CHECK_PTR\n";
    EXPECT_EQ(expected, ProbeText("StreamWithoutPacker"));
}

TEST_F(NetworkScripting, ACharacterTravelsAsItsLowByteAndReadingKeepsTheTargetsHighByte)
{
    // A row gives the character written, the byte it becomes, the character held by the target
    // beforehand and the one it holds after reading.
    struct Case
    {
        const char16_t* written;
        unsigned char wire;
        const char16_t* target;
        const char16_t* read;
    };
    // The read character is the target's high byte with the wire byte below it: 0x2200 and 0x41
    // make 0x2241. U+0141 loses its high byte on the way, so read into B (0x0042) it turns up as A
    // (0x0041).
    const Case cases[] = {
        {u"A", 0x41, u"\u2200", u"\u2241"},
        {u"\u0141", 0x41, u"B", u"A"},
        {u"\u00ff", 0xff, u"\u0100", u"\u01ff"},
        {u"\uffff", 0xff, u"\u1234", u"\u12ff"},
    };
    for (const Case& c : cases)
    {
        // A new stream for each case, so that the 8 bits counted below are this character's alone
        // and the reader begins at its byte.
        RakNet::BitStream stream;
        BitstreamPacker writer(stream, false);
        MonoString* written = scripting_string_new_utf16(reinterpret_cast<const uint16_t*>(c.written));
        MonoObject* writing = ManagedStream(&writer);
        EXPECT_EQ(MonoStringToCpp(written), ProbeText("SerializeChars",
                                                      [&](ScriptingArguments& a)
                                                      {
                                                          a.AddObject(writing);
                                                          a.AddString(written);
                                                      }));
        // One byte per character; checked fatally before the data is indexed.
        ASSERT_EQ(8u, stream.GetNumberOfBitsUsed());
        EXPECT_EQ(c.wire, stream.GetData()[0]);

        BitstreamPacker reader(stream, true);
        MonoObject* reading = ManagedStream(&reader);
        MonoString* target = scripting_string_new_utf16(reinterpret_cast<const uint16_t*>(c.target));
        MonoString* read = scripting_string_new_utf16(reinterpret_cast<const uint16_t*>(c.read));
        EXPECT_EQ(MonoStringToCpp(read), ProbeText("SerializeChars",
                                                   [&](ScriptingArguments& a)
                                                   {
                                                       a.AddObject(reading);
                                                       a.AddString(target);
                                                   }));
    }
}

TEST_F(NetworkScripting, ValuesOfEveryKindRoundTripAndAReadStringReplacesTheField)
{
    RakNet::BitStream stream;
    BitstreamPacker writer(stream, false);
    MonoObject* writing = ManagedStream(&writer);
    MonoObject* full = Probe("NewHolder", [](ScriptingArguments& a) { a.AddBoolean(false); });
    EXPECT_EQ("writing True -3 123456 2.5 1,2,3 h\u00e9llo", ProbeText("SerializeValues",
                                                                       [&](ScriptingArguments& a)
                                                                       {
                                                                           a.AddObject(writing);
                                                                           a.AddObject(full);
                                                                       }));

    BitstreamPacker reader(stream, true);
    MonoObject* reading = ManagedStream(&reader);
    // The second holder is made with the other flag, cleared, so the values it shows after reading
    // have to come from the stream. The two texts differ in their first word alone.
    MonoObject* cleared = Probe("NewHolder", [](ScriptingArguments& a) { a.AddBoolean(true); });
    EXPECT_EQ("reading True -3 123456 2.5 1,2,3 h\u00e9llo", ProbeText("SerializeValues",
                                                                       [&](ScriptingArguments& a)
                                                                       {
                                                                           a.AddObject(reading);
                                                                           a.AddObject(cleared);
                                                                       }));
    EXPECT_TRUE(reader.HasNoErrors());
}

TEST_F(NetworkScripting, ADestroyedPingIsNotDoneAndHasNoTimeNorAddress)
{
    // Asking a destroyed ping whether it is done, even twice, raises nothing, while its time and
    // its address raise with GetRef as the message.
    EXPECT_EQ("isDone=ok\nagain=ok\ntime=NullReferenceException:GetRef\nip=NullReferenceException:GetRef\n", ProbeText("DestroyedPing"));
}

TEST_F(NetworkScripting, TheUnassignedIDFindsNoViewAndAMessageWithoutOneHasNone)
{
    LogCapture log;
    EXPECT_EQ("null null 000 True -1 False", ProbeText("Lookups"));
    EXPECT_EQ(1, log.Count("not found during lookup. Strange behaviour may occur"));
}

TEST_F(NetworkScripting, DestroyedViewsAndNullOrDestroyedPrefabsRaiseTheNullObjectException)
{
    const std::string expected = "group=NullReferenceException:\nsetGroup=NullReferenceException:\nobserved=NullReferenceException:\n"
                                 "rpc=NullReferenceException:\nviewID=NullReferenceException:\nscope=NullReferenceException:\n"
                                 "nullPrefab=NullReferenceException:\ndestroyedPrefab=NullReferenceException:\n";
    EXPECT_EQ(expected, ProbeText("DestroyedObjects"));
    EXPECT_EQ("transform null Unreliable 3", ProbeText("LiveView"));
}

TEST_F(NetworkScripting, AServerWithTwoClientsListsThemAndGivesEachTheBatchesOfItsMinimum)
{
    // The minimum is set before the server starts and the clients join, since it decides how many
    // batches each of them is given.
    Probe("SetMinimumViewIDs", [](ScriptingArguments& a) { a.AddInt(300); });
    EXPECT_EQ(300, GetNetworkManager().GetMinimumAllocatableViewIDs());
    EXPECT_EQ(0, MonoObjectToInt(Probe("StartServer", [](ScriptingArguments& a) { a.AddInt(4); })));
    NetworkManager* first = Client();
    NetworkManager* second = Client();
    ASSERT_TRUE(Pump([] { return GetNetworkManager().GetConnectionCount() == 2; }));
    EXPECT_EQ("[1,2] True Server 0 300", ProbeText("Connections"));
    // 300 IDs in hand in batches of 50.
    EXPECT_EQ(6u, first->GetViewIDAllocator().GetAvailableBatches().size());
    EXPECT_EQ(6u, second->GetViewIDAllocator().GetAvailableBatches().size());
    // The manager is shared by the suite, so the minimum does not stay at 300.
    Probe("SetMinimumViewIDs", [](ScriptingArguments& a) { a.AddInt(100); });
}

TEST_F(NetworkScripting, ConnectingByTextThatIsNoGUIDOrWithANullHostFailsOrSkipsIt)
{
    // The facilitator cannot be asked (port 0): the punch-through path gives
    // up before anything is sent.
    GetNetworkManager().SetFacilitatorAddress(RakNet::SystemAddress("127.0.0.1", 0));
    LogCapture log;
    EXPECT_EQ("StartFailed", ProbeText("ConnectTo",
                                       [](ScriptingArguments& a)
                                       {
                                           a.AddString("guid");
                                           a.AddInt(0);
                                       }));
    EXPECT_EQ(1, log.Count("Failed to connect to NAT facilitator"));
    // The same manager connects again below, so it is first disconnected and taken off NAT.
    GetNetworkManager().Disconnect(0, true);
    GetNetworkManager().SetUseNat(false);

    // The null host is skipped; the other is asked.
    NetworkManager* server = ProduceObject<NetworkManager>();
    // A server kept in the list of clients: Pump has to update it for the connection to come
    // about, and TearDown destroys it with the rest.
    m_Clients.push_back(server);
    // Port 0 leaves the choice of port to the system, so the probe is given the port the server
    // reports.
    ASSERT_EQ(0, server->InitializeServer(2, 0, false));
    EXPECT_EQ("Success", ProbeText("ConnectTo",
                                   [&](ScriptingArguments& a)
                                   {
                                       a.AddString("ips");
                                       a.AddInt(server->GetPort());
                                   }));
    EXPECT_TRUE(Pump([] { return GetNetworkManager().IsClient(); }));
}

// Every field of two hosts from the master-server double, read by the script
// after a forced collection (under the collector's checks in
// bindings_gc_check: every reference was stored through the runtime).
TEST_F(NetworkScripting, HostDataCarriesEveryFieldAndItsAddressesAsAStringArray)
{
    MasterServerDouble master;
    ASSERT_TRUE(master.Start(0));
    MasterServerInterface& client = GetMasterServerInterface();
    client.SetAddress(master.Address());
    // The two rows differ in what comes from the id: id minus 11 is 0 and then 1, read back as
    // False and True, and 25000 plus the id is the port.
    for (uint32_t id : {11u, 12u})
    {
        RakNet::DataStructures::Table::Row row;
        row.rowID = id;
        row.cells.resize(13);
        row.cells[4].Set(double(id - 11));
        row.cells[5].Set("Game" + std::to_string(id));
        row.cells[6].Set(3.0);
        row.cells[7].Set(9.0);
        row.cells[8].Set(double(id - 11));
        // Each address fills 16 bytes, 8 characters and 8 zeros, so two take 32. The length is
        // given because the text would otherwise end at the first zero, and the literal is cut
        // because \0 followed by 10 would be read as one octal escape.
        row.cells[9].Set(std::string("10.0.0.5\0\0\0\0\0\0\0\0"
                                     "10.0.0.6\0\0\0\0\0\0\0\0",
                                     32));
        row.cells[10].Set(25000.0 + id);
        row.cells[11].Set("note " + std::to_string(id));
        row.cells[12].Set("guid" + std::to_string(id));
        master.AddRow("Shooter", row);
    }
    ProbeText("RequestHosts", [](ScriptingArguments& a) { a.AddString("Shooter"); });
    const RakNet::Time end = RakNet::GetTime() + 5000;
    // The double runs on this thread, so the loop has to let it serve between the client's
    // updates. It stops at two hosts or after five seconds.
    while (client.PollHostList().size() < 2 && RakNet::GetTime() < end)
    {
        client.NetworkUpdate();
        master.Serve();
        RakNet::RakSleep(1);
    }
    EXPECT_EQ("False|Shooter|Game11|3|9|10.0.0.5,10.0.0.6|25011|False|note 11|guid11\n"
              "True|Shooter|Game12|3|9|10.0.0.5,10.0.0.6|25012|True|note 12|guid12\n",
              ProbeText("HostList"));
    ProbeText("ClearHosts");
    EXPECT_TRUE(client.PollHostList().empty());
    // Disconnected while the double still exists; it is a local and ends with the test.
    client.Disconnect();
}
} // namespace networkprobes
} // namespace
