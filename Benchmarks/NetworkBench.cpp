// The transport against raw ENet on the same traffic, and bit streams against
// a plain big-endian byte buffer on the same values.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <enet/enet.h>
#include <vector>

#include "External/RakNet/BitStream.h"
#include "External/RakNet/PeerInterface.h"
#include "Runtime/Network/NetworkViewID.h"

namespace
{
// One iteration is the delivery of this whole batch, not of one message; SetItemsProcessed turns
// the time into a rate per message.
const int kMessages = 10000;
const int kMessageBytes = 64;

// ---- network/reliable_10k ----

void ReliableEngine(benchmark::State& state)
{
    // Set before either Startup so that both sockets bind to the loopback address.
    RakNet::PeerInterface::SetDefaultBindAddress("127.0.0.1");
    RakNet::PeerInterface sender, receiver;
    // Both peers can share this descriptor because port 0 lets the system give each its own port;
    // the receiver's is read back for Connect.
    RakNet::SocketDescriptor socket(0, "");
    if (sender.Startup(2, 1, &socket, 1) != RakNet::kStarted || receiver.Startup(2, 1, &socket, 1) != RakNet::kStarted)
    {
        state.SkipWithError("the peers could not start");
        return;
    }
    // The receiver needs room for one incoming connection before the sender asks for it.
    receiver.SetMaximumIncomingConnections(1);
    sender.Connect("127.0.0.1", receiver.GetInternalID().port, nullptr, 0);
    RakNet::SystemAddress to;
    bool accepted = false;
    // Polls for at most five seconds. The sender has a single connection, so the address of the
    // packets it gets is the receiver's, which Send needs below.
    for (RakNet::Time end = RakNet::GetTime() + 5000; !accepted && RakNet::GetTime() < end;)
    {
        while (RakNet::Packet* p = sender.Receive())
        {
            accepted = accepted || p->data[0] == RakNet::kIdConnectionRequestAccepted;
            to = p->systemAddress;
            sender.DeallocatePacket(p);
        }
    }
    if (!accepted)
    {
        state.SkipWithError("the peers could not connect");
        return;
    }
    // Empties the receiver of what the handshake left, so that timing begins with an empty queue.
    while (RakNet::Packet* p = receiver.Receive())
        receiver.DeallocatePacket(p);
    char message[kMessageBytes];
    std::memset(message, 0x5A, sizeof(message));
    // The first byte is the message identifier. The receiving loop counts only packets that begin
    // with 200, so the two values must change together or the loop never reaches its count.
    message[0] = char(200);
    for (auto _ : state)
    {
        for (int i = 0; i < kMessages; ++i)
            sender.Send(message, kMessageBytes, RakNet::kPriorityHigh, RakNet::kReliableOrdered, 0, to, false);
        int received = 0;
        // The iteration ends when the full batch has arrived, which relies on reliable sending: a
        // message lost for good would keep the loop waiting.
        while (received < kMessages)
        {
            RakNet::Packet* p = receiver.Receive();
            if (p == nullptr)
            {
                // Gives up the time slice while nothing is queued, so that other threads can move
                // the traffic.
                RakNet::RakSleep(0);
                continue;
            }
            received += p->data[0] == 200;
            receiver.DeallocatePacket(p);
        }
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}

void ReliableEnet(benchmark::State& state)
{
    enet_initialize();
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    enet_address_set_host(&address, "127.0.0.1");
    address.port = 0;
    // Each host allows 2 peers and 33 channels; the two zeros leave the bandwidth unlimited. Port
    // 0 gives each host its own port.
    ENetHost* server = enet_host_create(&address, 2, 33, 0, 0);
    ENetHost* client = enet_host_create(&address, 2, 33, 0, 0);
    if (server == nullptr || client == nullptr)
    {
        state.SkipWithError("the hosts could not start");
        return;
    }
    // The created host's address holds the port the system chose, unlike the requested address,
    // whose port is still 0.
    ENetAddress target = server->address;
    ENetPeer* peer = enet_host_connect(client, &target, 33, 0);
    ENetEvent event;
    bool connected = false, accepted = false;
    // ENet has no thread of its own, so the handshake advances only while both hosts are serviced
    // here. The server's wait of up to 1 ms bounds idle rounds to about five seconds in total.
    // Each side reports its connection separately, hence two flags.
    for (int i = 0; i < 5000 && !(connected && accepted); ++i)
    {
        while (enet_host_service(client, &event, 0) > 0)
            connected = connected || event.type == ENET_EVENT_TYPE_CONNECT;
        while (enet_host_service(server, &event, 1) > 0)
            accepted = accepted || event.type == ENET_EVENT_TYPE_CONNECT;
    }
    if (!connected || !accepted)
    {
        state.SkipWithError("the hosts could not connect");
        return;
    }
    unsigned char message[kMessageBytes];
    std::memset(message, 0x5A, sizeof(message));
    for (auto _ : state)
    {
        // Sending only queues the packet and hands it over to ENet; it reaches the socket when the
        // client is serviced below.
        for (int i = 0; i < kMessages; ++i)
            enet_peer_send(peer, 0, enet_packet_create(message, kMessageBytes, ENET_PACKET_FLAG_RELIABLE));
        int received = 0;
        while (received < kMessages)
        {
            // This one call per round sends queued packets and takes in acknowledgements. Without
            // it the server would have nothing to receive and the loop would not end.
            enet_host_service(client, &event, 0);
            while (enet_host_service(server, &event, 0) > 0)
            {
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                {
                    ++received;
                    // A received packet belongs to the application, which must destroy it.
                    enet_packet_destroy(event.packet);
                }
            }
        }
    }
    // Disconnects at once without waiting for an answer or raising a local event, so the hosts can
    // be destroyed directly after.
    enet_peer_disconnect_now(peer, 0);
    enet_host_destroy(client);
    enet_host_destroy(server);
    state.SetItemsProcessed(state.iterations() * kMessages);
}

// ---- network/bitstream_1m ----

const int kValues = 1000000;

// The values, five kinds in turn: a bit, a 16-bit and a 32-bit integer, a
// float and a view ID (allocated, small or large).
struct Values
{
    std::vector<uint32_t> numbers;
    Values()
    {
        numbers.resize(kValues);
        // A fixed start gives both contenders the same numbers in every run. The product wraps
        // modulo 2^32, which is defined for unsigned integers: the first number is 87628868.
        uint32_t x = 12345;
        for (uint32_t& n : numbers)
        {
            x = x * 1664525u + 1013904223u;
            n = x;
        }
    }
};

const Values& TheValues()
{
    // Built on the first call. Both benchmarks call this before their timed loop, so the
    // generation is not measured.
    static Values values;
    return values;
}

uint32_t ViewNumber(uint32_t n)
{
    // The lowest bit chooses 14 or 20 bits of the number. 0x12345601 is odd and gives 0x3456
    // (13398); 0x12345600 is even and gives 0x23456 (144470). An even number can still give a
    // small result, so sizes must be chosen from the result, not from the bit.
    return (n >> 8) & ((n & 1) ? 0x3FFFu : 0xFFFFFu);
}

void BitStreamEngine(benchmark::State& state)
{
    const std::vector<uint32_t>& numbers = TheValues().numbers;
    for (auto _ : state)
    {
        // A new stream per iteration keeps its growth in the measured time, as the byte vector's
        // growth is for the naive peer.
        RakNet::BitStream stream;
        for (int i = 0; i < kValues; ++i)
        {
            const uint32_t n = numbers[size_t(i)];
            // The position alone decides the kind, and nothing in the stream records it. The
            // reading loop must therefore follow the same i % 5 order with the same types.
            switch (i % 5)
            {
            case 0:
                // The comparison yields a bool, which selects the overload that writes a single
                // bit.
                stream.Write((n & 1) != 0);
                break;
            case 1:
                stream.Write(uint16_t(n));
                break;
            case 2:
                stream.Write(n);
                break;
            case 3:
                stream.Write(float(n));
                break;
            default:
            {
                NetworkViewID id;
                id.SetAllocatedID(ViewNumber(n));
                id.Write(stream);
                break;
            }
            }
        }
        uint64_t sum = 0;
        for (int i = 0; i < kValues; ++i)
        {
            switch (i % 5)
            {
            case 0:
            {
                bool b = false;
                stream.Read(b);
                sum += b;
                break;
            }
            case 1:
            {
                uint16_t v = 0;
                stream.Read(v);
                sum += v;
                break;
            }
            case 2:
            {
                uint32_t v = 0;
                stream.Read(v);
                sum += v;
                break;
            }
            case 3:
            {
                float v = 0;
                stream.Read(v);
                // A large number can round up to 4294967296 as a float, which would not fit 32
                // bits but does fit the 64-bit sum.
                sum += uint64_t(v);
                break;
            }
            default:
            {
                NetworkViewID id;
                id.Read(stream);
                sum += id.m_ID;
                break;
            }
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

// The same values appended as whole big-endian bytes (a bit as one byte, a
// view ID as its two- or four-byte number) and read back.
void BitStreamNaive(benchmark::State& state)
{
    const std::vector<uint32_t>& numbers = TheValues().numbers;
    for (auto _ : state)
    {
        std::vector<uint8_t> bytes;
        auto put = [&bytes](uint32_t v, int size)
        {
            // Highest byte first: put(0x1234, 2) appends 0x12, then 0x34.
            for (int b = size - 1; b >= 0; --b)
                bytes.push_back(uint8_t(v >> (8 * b)));
        };
        for (int i = 0; i < kValues; ++i)
        {
            const uint32_t n = numbers[size_t(i)];
            switch (i % 5)
            {
            case 0:
                bytes.push_back(uint8_t(n & 1));
                break;
            case 1:
                put(n & 0xFFFF, 2);
                break;
            case 2:
                put(n, 4);
                break;
            case 3:
            {
                float f = float(n);
                uint32_t u;
                // Copies the float's bit pattern, so that put can shift it like an integer without
                // breaking the aliasing rules.
                std::memcpy(&u, &f, 4);
                put(u, 4);
                break;
            }
            default:
            {
                const uint32_t id = ViewNumber(n);
                // 16383 is the largest 14-bit number. The reader below must use the same limit, or
                // all later reads would start at the wrong byte.
                put(id, id <= 16383 ? 2 : 4);
                break;
            }
            }
        }
        size_t at = 0;
        auto get = [&bytes, &at](int size)
        {
            uint32_t v = 0;
            // Rebuilds the number from its highest byte, so 0x12 and 0x34 give 0x1234. At the end
            // of the buffer it stops and returns what it has.
            for (int b = 0; b < size && at < bytes.size(); ++b)
                v = (v << 8) | bytes[at++];
            return v;
        };
        uint64_t sum = 0;
        for (int i = 0; i < kValues; ++i)
        {
            switch (i % 5)
            {
            case 0:
                sum += get(1);
                break;
            case 1:
                sum += get(2);
                break;
            case 2:
                sum += get(4);
                break;
            case 3:
            {
                uint32_t u = get(4);
                float f;
                std::memcpy(&f, &u, 4);
                sum += uint64_t(f);
                break;
            }
            default:
            {
                // The buffer does not tell the width of an ID, so it is worked out again from the
                // source number.
                const uint32_t id = ViewNumber(numbers[size_t(i)]);
                sum += get(id <= 16383 ? 2 : 4);
                break;
            }
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}
} // namespace

// Wall time is used because waiting for delivery, and work done on other threads, would not appear
// in this thread's CPU time.
BENCHMARK(ReliableEngine)->Name("network/reliable_10k/engine")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReliableEnet)->Name("network/reliable_10k/enet")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BitStreamEngine)->Name("network/bitstream_1m/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(BitStreamNaive)->Name("network/bitstream_1m/naive")->Unit(benchmark::kMillisecond);
