// network/socket_stream_64mb: 64 MiB through a buffered socket stream polled
// on both ends of a loopback TCP pair, against a plain blocking send/recv
// loop over a pair of the same kind.
#include <benchmark/benchmark.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "Runtime/Network/ServerSocket.h"
#include "Runtime/Network/SocketStreams.h"

namespace
{
const size_t kTotal = size_t(64) << 20;
const unsigned kChunk = 64 * 1024;

// Port 0 lets the system pick a free port, which GetPort then reports. One thread can connect
// first and accept afterwards because the listening socket queues the connection. The struct has
// no destructor, so its descriptors are left to whoever uses the pair.
struct LoopbackPair
{
    int a = -1;
    int b = -1;
    LoopbackPair()
    {
        ServerSocket server(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        server.StartListening("127.0.0.1", 0, true);
        a = Socket::Connect("127.0.0.1", static_cast<unsigned short>(server.GetPort()), 1000);
        b = server.Accept();
    }
};

void SocketStream64MBEngine(benchmark::State& state)
{
    std::vector<char> chunk(kChunk, 'x');
    std::vector<char> in(kChunk);
    for (auto _ : state)
    {
        // A new pair is made in each iteration, so connecting is part of the measured time.
        LoopbackPair pair;
        // Sizes of 1 << 20 are 1 MiB, or 16 chunks of kChunk.
        BufferedSocketStream sender(pair.a, 1 << 20, 1 << 20);
        BufferedSocketStream receiver(pair.b, 1 << 20, 1 << 20);
        size_t sent = 0;
        size_t received = 0;
        while (received < kTotal)
        {
            // Queue as much as the send buffer takes, then move it.
            for (int n = 1; sent < kTotal && n > 0;)
            {
                // The size is capped by what is left, so exactly kTotal bytes are queued. A result
                // of 0 or less ends the filling until the next round.
                n = sender.Send(chunk.data(), unsigned(std::min<size_t>(kChunk, kTotal - sent)));
                if (n > 0)
                    sent += size_t(n);
            }
            sender.Poll(1);
            receiver.Poll(1);
            for (int n; (n = receiver.Recv(in.data(), kChunk)) > 0;)
                received += size_t(n);
        }
        benchmark::DoNotOptimize(in.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTotal));
}

void SocketStream64MBRead(benchmark::State& state)
{
    std::vector<char> chunk(kChunk, 'x');
    std::vector<char> in(kChunk);
    for (auto _ : state)
    {
        LoopbackPair pair;
        // One thread serves both ends, so a blocking send on a full socket would wait for a read
        // that never comes.
        Socket::SetBlocking(pair.a, false);
        Socket::SetBlocking(pair.b, false);
        size_t sent = 0;
        size_t received = 0;
        while (received < kTotal)
        {
            if (sent < kTotal)
            {
                // MSG_NOSIGNAL turns a closed peer into an error result instead of a SIGPIPE. When
                // nothing can be sent, the loop goes on to read, which makes room.
                const ssize_t n = send(pair.a, chunk.data(), std::min<size_t>(kChunk, kTotal - sent), MSG_NOSIGNAL);
                if (n > 0)
                    sent += size_t(n);
            }
            for (ssize_t n; (n = read(pair.b, in.data(), kChunk)) > 0;)
                received += size_t(n);
        }
        benchmark::DoNotOptimize(in.data());
        close(pair.a);
        close(pair.b);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTotal));
}
} // namespace

BENCHMARK(SocketStream64MBEngine)->Name("network/socket_stream_64mb/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(SocketStream64MBRead)->Name("network/socket_stream_64mb/read")->Unit(benchmark::kMillisecond);
