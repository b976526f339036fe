// The growing ring and the socket streams over a loopback TCP pair.
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <unistd.h>
#include <vector>

#include "Runtime/Network/ServerSocket.h"
#include "Runtime/Network/SocketStreams.h"
#include "Testing/LogCapture.h"

namespace socket_streams_tests
{
// Two connected ends of a loopback TCP connection.
struct TcpPair
{
    int a = -1;
    int b = -1;
    TcpPair()
    {
        ServerSocket server(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        EXPECT_TRUE(server.StartListening("127.0.0.1", 0, true));
        a = Socket::Connect("127.0.0.1", static_cast<unsigned short>(server.GetPort()), 1000);
        b = server.Accept();
        EXPECT_GE(a, 0);
        EXPECT_GE(b, 0);
    }
};

TEST(GrowingRingbuffer, BlocksDoubleAsTheyFillAndDrainedOnesAreReleased)
{
    GrowingRingbuffer ring(kMemNetwork, 1024, 1 << 20);
    std::vector<char> bytes(1024, 'x');
    uint32_t n = 1024;
    void* to = ring.WritePtr(&n);
    ASSERT_EQ(n, 1024u);
    std::memcpy(to, bytes.data(), n);
    ring.WritePtrUpdate(to, n);
    EXPECT_EQ(ring.GetCapacity(), 2048u);
    EXPECT_EQ(GrowingRingbuffer::NextBlockSize(ring.GetCapacity(), ring.GetMaxSize()), 2048u);
    // Draining the first block gives it back; the last is kept.
    n = 1024;
    const void* from = ring.ReadPtr(&n);
    ASSERT_EQ(n, 1024u);
    ring.ReadPtrUpdate(from, n);
    EXPECT_EQ(ring.GetCapacity(), 1024u);
    // A single block is never given back.
    n = 10;
    to = ring.WritePtr(&n);
    ring.WritePtrUpdate(to, n);
    from = ring.ReadPtr(&n);
    ring.ReadPtrUpdate(from, n);
    EXPECT_EQ(ring.GetCapacity(), 1024u);
    EXPECT_TRUE(ring.IsEmpty());
}

TEST(GrowingRingbuffer, GrowthStopsBeforeTheCapacityPassesTwoGiB)
{
    // Counted, not written: a 3 GiB maximum doubles the capacity up to 2^31
    // bytes and then appends nothing, where 32-bit sizes would wrap.
    const uint64_t max = 3ull << 30;
    uint64_t capacity = 1024;
    int blocks = 1;
    while (uint64_t next = GrowingRingbuffer::NextBlockSize(capacity, max))
    {
        EXPECT_EQ(next, capacity);
        capacity += next;
        ++blocks;
        ASSERT_LT(blocks, 64);
    }
    EXPECT_EQ(capacity, 1ull << 31);
    // A small maximum never grows past its first block.
    EXPECT_EQ(GrowingRingbuffer::NextBlockSize(1024, 100), 0u);
}

TEST(BufferedSocketStream, AFullSendBufferTakesNothingUntilPollFlushesIt)
{
    TcpPair pair;
    BufferedSocketStream stream(pair.a, 100, 1024);
    std::vector<char> data(150, 'a');
    EXPECT_EQ(stream.Send(data.data(), 150), 100);
    EXPECT_EQ(stream.Send(data.data(), 10), 0);
    EXPECT_FALSE(stream.CanSendNonblocking(1));
    // Poll(0) moves nothing.
    EXPECT_TRUE(stream.Poll(0));
    EXPECT_EQ(stream.GetSendBuffer().GetSize(), 100u);
    EXPECT_TRUE(stream.Poll(10));
    EXPECT_EQ(stream.GetSendBuffer().GetSize(), 0u);
    EXPECT_TRUE(stream.CanSendNonblocking(100));
    char got[200];
    size_t total = 0;
    while (total < 100)
    {
        const ssize_t r = read(pair.b, got, sizeof(got));
        ASSERT_GT(r, 0);
        total += size_t(r);
    }
    EXPECT_EQ(total, 100u);
    close(pair.b);
}

TEST(BufferedSocketStream, BytesBufferedBeforeThePeerClosedAreStillRead)
{
    TcpPair pair;
    BufferedSocketStream stream(pair.a, 1024, 1024);
    char buffer[64];
    // Connected and empty: no data yet.
    EXPECT_EQ(stream.Recv(buffer, sizeof(buffer)), -1);
    EXPECT_TRUE(stream.WouldBlockError());
    ASSERT_EQ(write(pair.b, "0123456789", 10), 10);
    close(pair.b);
    for (int i = 0; i < 1000 && !stream.IsArtificiallyConnected(); ++i)
    {
        stream.Poll(1);
        usleep(1000);
    }
    ASSERT_TRUE(stream.IsArtificiallyConnected());
    EXPECT_TRUE(stream.IsConnected());
    EXPECT_EQ(stream.Recv(buffer, sizeof(buffer)), 10);
    EXPECT_EQ(std::memcmp(buffer, "0123456789", 10), 0);
    EXPECT_EQ(stream.Recv(buffer, sizeof(buffer)), 0);
    EXPECT_FALSE(stream.IsConnected());
    EXPECT_FALSE(stream.IsArtificiallyConnected());
}

TEST(ThreadedSocketStream, CarriesBytesBothWaysAndStopsWithDataQueued)
{
    TcpPair pair;
    auto stream = std::make_unique<ThreadedSocketStream>(pair.a, 1 << 16, 1 << 16);
    std::vector<char> out(5000);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = char(i * 7);
    ASSERT_TRUE(stream->SendAll(out.data(), unsigned(out.size()), 1000));
    std::vector<char> in(out.size());
    size_t total = 0;
    while (total < in.size())
    {
        const ssize_t r = read(pair.b, in.data() + total, in.size() - total);
        ASSERT_GT(r, 0);
        total += size_t(r);
    }
    EXPECT_EQ(in, out);
    ASSERT_EQ(write(pair.b, "pong", 4), 4);
    char reply[4];
    // The reader thread takes the socket's data: wait on the buffer, not the socket.
    EXPECT_TRUE(stream->RecvAll(reply, 4, 0));
    EXPECT_EQ(std::memcmp(reply, "pong", 4), 0);
    // Queued data that the peer never reads: destruction still ends both
    // threads and frees every block.
    std::vector<char> big(1 << 15, 'q');
    stream->Send(big.data(), unsigned(big.size()));
    stream.reset();
    close(pair.b);
}
} // namespace socket_streams_tests
