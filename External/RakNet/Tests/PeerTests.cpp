#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "External/RakNet/PeerInterface.h"
#include "External/RakNet/StringCompressor.h"
#include "Testing/ChildProcess.h"

using namespace RakNet;

namespace
{
const unsigned kWaitMs = 5000;

struct Received
{
    uint8_t id;
    SystemAddress from;
    std::vector<unsigned char> data;
};

// A started peer on 127.0.0.1 that collects what it receives.
class TestPeer
{
public:
    explicit TestPeer(unsigned short slots = 4, unsigned short incoming = 4)
    {
        PeerInterface::SetDefaultBindAddress("127.0.0.1");
        SocketDescriptor socket(0, "");
        started = peer.Startup(slots, 1, &socket, 1) == kStarted;
        peer.SetMaximumIncomingConnections(incoming);
    }
    unsigned short Port() const { return peer.GetInternalID().port; }
    SystemAddress Address() const { return peer.GetInternalID(); }

    void Drain()
    {
        while (Packet* p = peer.Receive())
        {
            Received r{p->data[0], p->systemAddress, std::vector<unsigned char>(p->data, p->data + p->length)};
            received.push_back(r);
            peer.DeallocatePacket(p);
        }
    }
    // Waits for a packet of `id`; it and everything before it are taken.
    bool WaitFor(uint8_t id, Received* out = nullptr, unsigned ms = kWaitMs)
    {
        Time end = GetTime() + ms;
        for (;;)
        {
            Drain();
            for (size_t i = 0; i < received.size(); ++i)
            {
                if (received[i].id != id)
                    continue;
                if (out)
                    *out = received[i];
                received.erase(received.begin(), received.begin() + long(i) + 1);
                return true;
            }
            if (GetTime() >= end)
                return false;
            RakSleep(1);
        }
    }
    bool WaitUntil(const std::function<bool()>& done, unsigned ms = kWaitMs)
    {
        Time end = GetTime() + ms;
        while (!done())
        {
            if (GetTime() >= end)
                return false;
            RakSleep(1);
        }
        return true;
    }

    PeerInterface peer;
    bool started = false;
    std::vector<Received> received;
};

bool ConnectPair(TestPeer& server, TestPeer& client, const char* password = nullptr)
{
    int length = password ? int(std::strlen(password)) : 0;
    if (client.peer.Connect("127.0.0.1", server.Port(), password, length) != kConnectionAttemptStarted)
        return false;
    return client.WaitFor(kIdConnectionRequestAccepted) && server.WaitFor(kIdNewIncomingConnection);
}

std::vector<unsigned char> Bytes(std::initializer_list<int> values)
{
    std::vector<unsigned char> bytes;
    for (int v : values)
        bytes.push_back(static_cast<unsigned char>(v));
    return bytes;
}

bool SendBytes(TestPeer& from, const SystemAddress& to, const std::vector<unsigned char>& bytes,
               PacketReliability reliability = kReliableOrdered)
{
    return from.peer.Send(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()), kPriorityHigh, reliability, 0, to, false);
}
} // namespace

TEST(Peer, ConnectReportsAcceptedOnBothSidesWithGuidsAndSeenAddresses)
{
    TestPeer server, client;
    ASSERT_TRUE(server.started && client.started);
    server.peer.SetIncomingPassword("secret", 6);
    ASSERT_TRUE(ConnectPair(server, client, "secret"));
    SystemAddress serverAddress("127.0.0.1", server.Port());
    EXPECT_EQ(client.peer.GetConnectionState(serverAddress), kIsConnected);
    EXPECT_EQ(server.peer.NumberOfConnections(), 1);
    EXPECT_EQ(client.peer.GetGuidFromSystemAddress(serverAddress), server.peer.GetMyGUID());
    EXPECT_EQ(client.peer.GetExternalID(serverAddress), client.Address());
    EXPECT_EQ(server.peer.GetGuidFromSystemAddress(client.Address()), client.peer.GetMyGUID());

    // A second connect to a connected address reports 16.
    ASSERT_EQ(client.peer.Connect("127.0.0.1", server.Port(), "secret", 6), kConnectionAttemptStarted);
    Received r;
    ASSERT_TRUE(client.WaitFor(kIdAlreadyConnected, &r));
    EXPECT_EQ(r.from, serverAddress);

    // An orderly close: the other side reports 19, and this side its own
    // close once, at once.
    auto closes = [&]
    {
        client.Drain();
        return std::count_if(client.received.begin(), client.received.end(),
                             [&](const Received& seen) { return seen.id == kIdDisconnectionNotification && seen.from == serverAddress; });
    };
    client.peer.CloseConnection(serverAddress, true);
    EXPECT_EQ(closes(), 1);
    ASSERT_TRUE(server.WaitFor(kIdDisconnectionNotification, &r));
    EXPECT_EQ(r.from, client.Address());
    EXPECT_TRUE(server.WaitUntil([&] { return server.peer.NumberOfConnections() == 0; }));
    client.peer.CloseConnection(serverAddress, true);
    RakSleep(50);
    EXPECT_EQ(closes(), 1);
}

TEST(Peer, RefusalsReportWrongPasswordAndFullServer)
{
    TestPeer server(4, 1), first, second, wrong;
    server.peer.SetIncomingPassword("pw", 2);
    ASSERT_EQ(wrong.peer.Connect("127.0.0.1", server.Port(), "nope", 4), kConnectionAttemptStarted);
    EXPECT_TRUE(wrong.WaitFor(kIdInvalidPassword));
    ASSERT_TRUE(ConnectPair(server, first, "pw"));
    ASSERT_EQ(second.peer.Connect("127.0.0.1", server.Port(), "pw", 2), kConnectionAttemptStarted);
    EXPECT_TRUE(second.WaitFor(kIdNoFreeIncomingConnections));
    // The refused sides never saw an accept, and the server counts one connection.
    server.Drain();
    for (const Received& seen : server.received)
        EXPECT_NE(seen.id, kIdNewIncomingConnection);
    EXPECT_EQ(server.peer.NumberOfConnections(), 1);
}

TEST(Peer, ConnectToAClosedPortFailsAfterItsAttempts)
{
    unsigned short closedPort;
    {
        TestPeer gone;
        closedPort = gone.Port();
    }
    TestPeer client;
    Time start = GetTime();
    ASSERT_EQ(client.peer.Connect("127.0.0.1", closedPort, nullptr, 0, 0, 3, 100), kConnectionAttemptStarted);
    ASSERT_TRUE(client.WaitFor(kIdConnectionAttemptFailed));
    Time elapsed = GetTime() - start;
    // About attempts x interval: 300 ms, and well before the default 12 x 500 ms.
    EXPECT_GE(elapsed, 280u);
    EXPECT_LT(elapsed, 2000u);
}

TEST(Peer, UnconnectedPingIsAnsweredUnlessOnlyAcceptingPeersMayAnswer)
{
    TestPeer host(4, 1), pinger, occupant;
    ASSERT_TRUE(pinger.peer.Ping("127.0.0.1", host.Port(), true));
    Received pong;
    ASSERT_TRUE(pinger.WaitFor(kIdPong, &pong));
    EXPECT_EQ(pong.from, host.Address());
    EXPECT_TRUE(host.WaitFor(kIdUnconnectedPing));

    ASSERT_TRUE(ConnectPair(host, occupant));
    ASSERT_TRUE(pinger.peer.Ping("127.0.0.1", host.Port(), true));
    // The full host answers an unrestricted ping (sent after the restricted
    // one), so once that pong is in, the first would have been too.
    ASSERT_TRUE(pinger.peer.Ping("127.0.0.1", host.Port(), false));
    ASSERT_TRUE(pinger.WaitFor(kIdPong));
    pinger.Drain();
    for (const Received& seen : pinger.received)
        EXPECT_NE(seen.id, kIdPong);
}

TEST(Peer, ReliableOrderedMessagesArriveInOrderAndComplete)
{
    TestPeer server, client;
    ASSERT_TRUE(ConnectPair(server, client));
    const uint32_t count = 10000;
    for (uint32_t i = 0; i < count; ++i)
    {
        BitStream message;
        message.Write(uint8_t(200));
        message.Write(i);
        ASSERT_TRUE(client.peer.Send(&message, kPriorityHigh, kReliableOrdered, 3, server.Address(), false));
    }
    uint32_t next = 0;
    bool ordered = true;
    server.WaitUntil(
        [&]
        {
            while (Packet* p = server.peer.Receive())
            {
                BitStream in(p->data, p->length);
                uint8_t id = 0;
                uint32_t value = 0;
                if (in.Read(id) && id == 200 && in.Read(value))
                    ordered = ordered && value == next++;
                server.peer.DeallocatePacket(p);
            }
            return next == count;
        },
        20000);
    EXPECT_EQ(next, count);
    EXPECT_TRUE(ordered);
}

TEST(Peer, UnreliableSequencedNeverDeliversAnOlderMessageAfterANewerOne)
{
    TestPeer server, client;
    ASSERT_TRUE(ConnectPair(server, client));
    client.peer.ApplyNetworkSimulator(0, 5, 20);
    for (uint32_t i = 0; i < 300; ++i)
    {
        BitStream message;
        message.Write(uint8_t(201));
        message.Write(i);
        client.peer.Send(&message, kPriorityHigh, kUnreliableSequenced, 1, server.Address(), false);
    }
    BitStream last;
    last.Write(uint8_t(202));
    client.peer.Send(&last, kPriorityHigh, kReliableOrdered, 2, server.Address(), false);
    ASSERT_TRUE(server.WaitUntil(
        [&]
        {
            server.Drain();
            return !server.received.empty() && server.received.back().id == 202;
        }));
    int64_t previous = -1;
    int delivered = 0;
    for (const Received& r : server.received)
    {
        if (r.id != 201)
            continue;
        BitStream in(r.data.data(), unsigned(r.data.size()));
        in.IgnoreBits(8);
        uint32_t value = 0;
        ASSERT_TRUE(in.Read(value));
        EXPECT_GT(int64_t(value), previous);
        previous = value;
        ++delivered;
    }
    EXPECT_GT(delivered, 0);
}

TEST(Peer, TimestampsArriveInTheReceiversClock)
{
    TestPeer server, client;
    const int64_t offset = 1000000;
    client.peer.SetClockOffset(offset);
    ASSERT_TRUE(ConnectPair(server, client));
    SystemAddress serverAddress = server.Address();
    // The server learns the offset from its own ping.
    ASSERT_TRUE(server.WaitUntil([&] { return server.peer.GetLastPing(client.Address()) >= 0; }));
    BitStream message;
    message.Write(uint8_t(kIdTimestamp));
    message.Write(uint64_t(client.peer.GetLocalTime()));
    message.Write(uint8_t(203));
    ASSERT_TRUE(client.peer.Send(&message, kPriorityHigh, kReliableOrdered, 0, serverAddress, false));
    Received r;
    ASSERT_TRUE(server.WaitFor(kIdTimestamp, &r));
    ASSERT_EQ(r.data.size(), 10u);
    EXPECT_EQ(r.data[9], 203);
    BitStream in(r.data.data() + 1, 8);
    uint64_t time = 0;
    in.Read(time);
    int64_t difference = int64_t(server.peer.GetLocalTime()) - int64_t(time);
    EXPECT_GE(difference, -50);
    EXPECT_LT(difference, 1000);

    // Eight bytes or fewer after the marker: delivered as sent.
    std::vector<unsigned char> shortOne = Bytes({kIdTimestamp, 1, 2, 3});
    ASSERT_TRUE(SendBytes(client, serverAddress, shortOne));
    ASSERT_TRUE(server.WaitFor(kIdTimestamp, &r));
    EXPECT_EQ(r.data, shortOne);
}

TEST(Peer, SimulatorAtTheSlowestLevelDelaysEveryPacket)
{
    TestPeer server, client;
    ASSERT_TRUE(ConnectPair(server, client));
    client.peer.ApplyNetworkSimulator(56000, 150, 100);
    // Sent together, each arrives at least the extra latency after it left.
    std::vector<Time> sent;
    for (int i = 0; i < 5; ++i)
    {
        sent.push_back(GetTime());
        ASSERT_TRUE(SendBytes(client, server.Address(), Bytes({204, i})));
    }
    for (int i = 0; i < 5; ++i)
    {
        Received r;
        ASSERT_TRUE(server.WaitFor(204, &r));
        EXPECT_GE(GetTime() - sent[size_t(r.data[1])], 150u);
        EXPECT_EQ(r.data[1], i);
    }
}

TEST(Peer, TransportIdentifiersFromAPeerAreNeverDelivered)
{
    TestPeer server, client;
    ASSERT_TRUE(ConnectPair(server, client));
    const int spoofed[] = {1, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 26, 28, 69, 71, 73, 74, 108};
    for (int id : spoofed)
    {
        ASSERT_TRUE(SendBytes(client, server.Address(), Bytes({id, 7})));
        ASSERT_TRUE(SendBytes(client, server.Address(), Bytes({kIdTimestamp, 0, 0, 0, 0, 0, 0, 0, 0, id})));
    }
    ASSERT_TRUE(SendBytes(client, server.Address(), Bytes({205})));
    ASSERT_TRUE(server.WaitFor(205));
    for (const Received& r : server.received)
    {
        EXPECT_FALSE(IsTransportIdentifier(r.id)) << int(r.id);
        EXPECT_NE(r.id, kIdTimestamp);
    }
    EXPECT_TRUE(server.received.empty());
}

namespace
{
std::vector<unsigned char> s_CallArguments;
BitSize_t s_CallBits;
Time s_CallTime;
void RecordCall(RPCParameters* parameters)
{
    s_CallArguments.assign(parameters->input, parameters->input + (parameters->numberOfBitsOfData + 7) / 8);
    s_CallBits = parameters->numberOfBitsOfData;
    s_CallTime = parameters->remoteTimestamp;
}
} // namespace

TEST(Peer, RemoteProcedureCallsCarryProxyPrefixesAndTheHandlerChecksTheCall)
{
    TestPeer server, client;
    ASSERT_TRUE(ConnectPair(server, client));
    server.peer.RegisterAsRemoteProcedureCall("Recorded", &RecordCall);
    BitStream arguments;
    arguments.Write(uint16_t(0xBEEF));
    arguments.Write1();
    Time stamp = client.peer.GetLocalTime();
    SystemAddress serverAddress = server.Address();

    ASSERT_TRUE(client.peer.RPC("Recorded", &arguments, kPriorityHigh, kReliableOrdered, 0, serverAddress, false, &stamp));
    Received plain;
    ASSERT_TRUE(server.WaitFor(kIdTimestamp, &plain));
    EXPECT_EQ(plain.data[9], kIdRemoteProcedureCall);
    ASSERT_EQ(server.peer.HandleRPCPacket(reinterpret_cast<const char*>(plain.data.data()), int(plain.data.size()), client.Address()),
              nullptr);
    EXPECT_EQ(s_CallBits, 17u);
    ASSERT_EQ(s_CallArguments.size(), 3u);
    EXPECT_EQ(s_CallArguments[0], 0xBE);
    EXPECT_EQ(s_CallArguments[1], 0xEF);
    EXPECT_EQ(s_CallArguments[2], 0x80);
    EXPECT_LE(s_CallTime, server.peer.GetLocalTime());

    ProxyPrefix toServer;
    toServer.kind = ProxyPrefix::kToServer;
    ASSERT_TRUE(client.peer.RPC("Recorded", &arguments, kPriorityHigh, kReliableOrdered, 0, serverAddress, false, nullptr, toServer));
    Received proxied;
    ASSERT_TRUE(server.WaitFor(133, &proxied));
    EXPECT_EQ(proxied.data[1], kIdRemoteProcedureCall);

    ProxyPrefix toClient;
    toClient.kind = ProxyPrefix::kToClient;
    toClient.client = SystemAddress("10.1.2.3", 4567);
    ASSERT_TRUE(client.peer.RPC("Recorded", &arguments, kPriorityHigh, kReliableOrdered, 0, serverAddress, false, &stamp, toClient));
    ASSERT_TRUE(server.WaitFor(134, &proxied));
    BitStream in(proxied.data.data() + 1, unsigned(proxied.data.size() - 1));
    SystemAddress target;
    ASSERT_TRUE(in.Read(target));
    EXPECT_EQ(target, toClient.client);
    EXPECT_EQ(proxied.data[7], kIdTimestamp);
    EXPECT_EQ(proxied.data[16], kIdRemoteProcedureCall);

    // An unregistered name and an argument count past the data are refused.
    BitStream unknown;
    unknown.Write(uint8_t(kIdRemoteProcedureCall));
    StringCompressor::EncodeString("Missing", 256, &unknown);
    unknown.Write(uint32_t(0));
    const char* error = server.peer.HandleRPCPacket(reinterpret_cast<const char*>(unknown.GetData()), int(unknown.GetNumberOfBytesUsed()),
                                                    client.Address());
    ASSERT_NE(error, nullptr);
    EXPECT_NE(std::string(error).find("Missing"), std::string::npos);
    BitStream overlong;
    overlong.Write(uint8_t(kIdRemoteProcedureCall));
    StringCompressor::EncodeString("Recorded", 256, &overlong);
    overlong.Write(uint32_t(33));
    overlong.Write(uint32_t(1));
    s_CallBits = 0;
    EXPECT_NE(server.peer.HandleRPCPacket(reinterpret_cast<const char*>(overlong.GetData()), int(overlong.GetNumberOfBytesUsed()),
                                          client.Address()),
              nullptr);
    EXPECT_EQ(s_CallBits, 0u);
}

// The other half of the lost-connection test, started as its own process.
TEST(Peer, DISABLED_ConnectAndWaitToBeKilled)
{
    const char* port = std::getenv("ORVIK_PEER_TEST_PORT");
    ASSERT_NE(port, nullptr);
    TestPeer client;
    ASSERT_TRUE(client.started);
    ASSERT_EQ(client.peer.Connect("127.0.0.1", static_cast<unsigned short>(std::atoi(port)), nullptr, 0), kConnectionAttemptStarted);
    ASSERT_TRUE(client.WaitFor(kIdConnectionRequestAccepted));
    // Bounded: the parent kills this process long before.
    client.WaitUntil([] { return false; }, 20000);
}

TEST(Peer, AKilledPeerProcessIsReportedLostAfterTheTimeout)
{
    TestPeer server;
    ASSERT_TRUE(server.started);
    setenv("ORVIK_PEER_TEST_PORT", std::to_string(server.Port()).c_str(), 1);
    int pid = StartProgram({"/proc/self/exe", "--gtest_also_run_disabled_tests", "--gtest_filter=Peer.DISABLED_ConnectAndWaitToBeKilled"});
    ASSERT_GT(pid, 0);
    Received accepted;
    bool connected = server.WaitFor(kIdNewIncomingConnection, &accepted, 10000);
    if (connected)
        server.peer.SetTimeoutTime(300, accepted.from);
    kill(pid, SIGKILL);
    WaitForProgram(pid);
    ASSERT_TRUE(connected);
    Time killed = GetTime();
    Received lost;
    ASSERT_TRUE(server.WaitFor(kIdConnectionLost, &lost, 5000));
    EXPECT_EQ(lost.from, accepted.from);
    EXPECT_GE(GetTime() - killed, 200u);
}
