// The socket wrappers on 127.0.0.1: connects with their logged failures and
// time-outs, UDP binding and receiving, listening and accepting, and
// multicast membership. No managed runtime and no engine objects.
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/resource.h>
#include <sys/select.h>
#include <unistd.h>
#include <vector>

#include "Runtime/Network/MulticastSocket.h"
#include "Runtime/Network/ServerSocket.h"
#include "Runtime/Network/Sockets.h"
#include "Testing/LogCapture.h"

namespace sockets_tests
{
// Port and address are stored in network byte order, so the result can go straight to the system
// calls and to ComputeIdentifier; the empty initializer also zeroes the padding bytes.
sockaddr_in Loopback(unsigned short port)
{
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// A loopback port that was just free: a listener bound to port 0, closed.
unsigned short ClosedPort()
{
    ServerSocket probe(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    EXPECT_TRUE(probe.StartListening("127.0.0.1", 0, false));
    // The port number is read before probe is destroyed. Nothing reserves it afterwards, so the
    // tests use it right away.
    return static_cast<unsigned short>(probe.GetPort());
}

TEST(Sockets, AFailedConnectLogsTwiceUnderTheAddressAndASuccessClearsIt)
{
    const unsigned short port = ClosedPort();
    const sockaddr_in target = Loopback(port);
    const int identifier = Socket::ComputeIdentifier(reinterpret_cast<const sockaddr*>(&target));
    EXPECT_NE(identifier, 0);
    // Opened before the inner capture and kept past it, so the console total can be checked once
    // log is gone.
    LogCapture console(LogCapture::kConsole);
    {
        LogCapture log;
        EXPECT_EQ(Socket::Connect("127.0.0.1", port, 1000, false, true), -1);
        const std::vector<std::string> errors = log.Errors();
        ASSERT_EQ(errors.size(), 2u);
        // rfind with position 0 looks only at the start of the string, so this is a "starts with"
        // test; the error number after the prefix is checked on its own.
        EXPECT_EQ(errors[0].rfind("Socket: connect failed, error: ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(std::to_string(ECONNREFUSED)), std::string::npos);
        EXPECT_EQ(errors[1], "connect failed");
    }
    // Both messages contain "connect failed", the one with the error number and the plain one,
    // which makes 2.
    EXPECT_EQ(console.Count("connect failed"), 2);
    // Now something listens there: the messages of that address go.
    static int s_Removed = 0;
    // The lambda captures nothing; it can write s_Removed because that variable is static.
    RegisterRemoveImportErrorFromConsole([](int id) { s_Removed = id; });
    ServerSocket server(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_TRUE(server.StartListening("127.0.0.1", port, false));
    const int handle = Socket::Connect("127.0.0.1", port, 1000, false, true);
    // Unregistered before the next ASSERT, which returns from the test when it fails and would
    // leave the callback in place for later tests.
    RegisterRemoveImportErrorFromConsole(nullptr);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(s_Removed, identifier);
    Socket::Close(handle);
}

TEST(Sockets, TimeOutsAndSilenceOfConnect)
{
    const unsigned short port = ClosedPort();
    {
        LogCapture log;
        // The same refused connect logs two errors with the flags false, true in the test above.
        // Here true, true and then false, false must each keep it silent.
        EXPECT_EQ(Socket::Connect("127.0.0.1", port, 1000, true, true), -1);
        EXPECT_EQ(Socket::Connect("127.0.0.1", port, 1000, false, false), -1);
        EXPECT_TRUE(log.Lines().empty());
    }
    ServerSocket server(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_TRUE(server.StartListening("127.0.0.1", 0, false));
    const unsigned short open = static_cast<unsigned short>(server.GetPort());
    // -1: the handle of a connect that may still be in progress, non-blocking.
    const int pending = Socket::Connect("127.0.0.1", open, -1, false, true);
    ASSERT_GE(pending, 0);
    // The server never calls Accept. The kernel finishes the handshake from the listen backlog, so
    // the client side still completes and the poll gives 0.
    EXPECT_EQ(Socket::PollAsyncConnection(pending, 1000), 0);
    Socket::Close(pending);
    // 0 waits only 10 microseconds: a datagram socket never becomes writable
    // as a connect; a pending TCP one is reported in progress or done.
    const auto start = std::chrono::steady_clock::now();
    // Either outcome is accepted, a handle or a failure; only the time is bounded, at 500 ms. A
    // returned handle must still be closed.
    const int quick = Socket::Connect("127.0.0.1", open, 0, true, true);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    if (quick >= 0)
        Socket::Close(quick);
}

TEST(Sockets, UdpOpenBindsTheAnyAddressOrRefusesABadOne)
{
    UdpSocket any;
    ASSERT_TRUE(any.Open(nullptr, 0));
    sockaddr_in bound = {};
    socklen_t length = sizeof(bound);
    // Asks the kernel what it really bound: port 0 in Open means "pick one", so the port read back
    // must not be 0.
    ASSERT_EQ(getsockname(any.GetHandle(), reinterpret_cast<sockaddr*>(&bound), &length), 0);
    EXPECT_EQ(bound.sin_addr.s_addr, htonl(INADDR_ANY));
    EXPECT_NE(bound.sin_port, 0);

    LogCapture log;
    UdpSocket bad;
    // 300 does not fit in an address byte, whose largest value is 255. The capture starts after
    // the good Open, so the one expected message can only come from this call.
    EXPECT_FALSE(bad.Open("300.1.1.1", 0));
    EXPECT_FALSE(bad.IsOpen());
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Wrong ip address {300.1.1.1}"});
}

TEST(Sockets, UdpReceiveIsSilentWhenNothingWaitsAndLogsAnEmptyDatagram)
{
    UdpSocket receiver;
    ASSERT_TRUE(receiver.Open("127.0.0.1", 0));
    sockaddr_in self = {};
    socklen_t length = sizeof(self);
    // The kernel chose the port, so it has to be read back before self can serve as a destination.
    getsockname(receiver.GetHandle(), reinterpret_cast<sockaddr*>(&self), &length);
    char buffer[64];
    sockaddr_in from = {};
    LogCapture log;
    // With nothing queued the result is 0 and the log stays empty. The empty datagram below also
    // gives 0 but logs an error, so the return value alone does not tell the two apart.
    EXPECT_EQ(receiver.Recv(buffer, sizeof(buffer), reinterpret_cast<sockaddr*>(&from)), 0);
    EXPECT_TRUE(log.Lines().empty());

    UdpSocket sender;
    ASSERT_TRUE(sender.Open("127.0.0.1", 0));
    EXPECT_TRUE(sender.Send("hello", 5, reinterpret_cast<sockaddr*>(&self)));
    ASSERT_TRUE(receiver.WaitForAvailableRecvData(1000));
    EXPECT_EQ(receiver.Recv(buffer, sizeof(buffer), reinterpret_cast<sockaddr*>(&from)), 5);
    EXPECT_EQ(std::memcmp(buffer, "hello", 5), 0);
    // An empty datagram.
    sendto(sender.GetHandle(), buffer, 0, 0, reinterpret_cast<sockaddr*>(&self), sizeof(self));
    ASSERT_TRUE(receiver.WaitForAvailableRecvData(1000));
    // This datagram went out through plain sendto because UdpSocket::Send fails for 0 bytes, as
    // the next test shows.
    EXPECT_EQ(receiver.Recv(buffer, sizeof(buffer), reinterpret_cast<sockaddr*>(&from)), 0);
    // The capture covers all three Recv calls, so a count of 1 also proves that the 5-byte receive
    // logged nothing.
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0].rfind("Socket: Cannot receive, error: ", 0), 0u);
}

TEST(Sockets, UdpSendOfNothingOrToABadAddressFailsWithItsMessage)
{
    UdpSocket receiver, sender;
    ASSERT_TRUE(receiver.Open("127.0.0.1", 0));
    ASSERT_TRUE(sender.Open("127.0.0.1", 0));
    sockaddr_in self = {};
    socklen_t length = sizeof(self);
    getsockname(receiver.GetHandle(), reinterpret_cast<sockaddr*>(&self), &length);
    sockaddr_in nowhere = self;
    // Only the family differs from the good address, so a failure of this case can only come from
    // the family not matching the IPv4 socket.
    nowhere.sin_family = AF_UNIX;
    struct Case
    {
        size_t bytes;
        sockaddr_in* to;
    };
    for (const Case& c : {Case{0, &self}, Case{5, &nowhere}})
    {
        // A fresh capture for each case keeps the expected count at one error; the streamed byte
        // count tells which case failed.
        LogCapture log;
        EXPECT_FALSE(sender.Send("hello", c.bytes, reinterpret_cast<sockaddr*>(c.to))) << c.bytes;
        ASSERT_EQ(log.Errors().size(), 1u) << c.bytes;
        EXPECT_EQ(log.Errors()[0].rfind("Socket: Cannot send, error: ", 0), 0u) << log.Errors()[0];
    }
}

// 1,100 files held open (the soft limit raised within the hard one while
// they are), so that every later handle is past what a descriptor set holds.
struct ManyOpenFiles
{
    ManyOpenFiles()
    {
        getrlimit(RLIMIT_NOFILE, &saved);
        // Where FD_SETSIZE is 1024 this asks for 1224: room for the 1,100 files, the descriptors
        // already open and the sockets of the test.
        const rlim_t wanted = FD_SETSIZE + 200;
        if (saved.rlim_cur < wanted && saved.rlim_max >= wanted)
        {
            rlimit raised = saved;
            raised.rlim_cur = wanted;
            setrlimit(RLIMIT_NOFILE, &raised);
        }
        while (files.size() < 1100)
        {
            // open returns the lowest free descriptor, so 1,100 held files leave no free number
            // below 1,100 and the next socket lands past 1023.
            const int file = open("/dev/null", O_RDONLY);
            // A failed open ends the loop instead of failing the test; the user of this type
            // checks files.size() and skips.
            if (file < 0)
                break;
            files.push_back(file);
        }
    }
    ~ManyOpenFiles()
    {
        for (int file : files)
            close(file);
        setrlimit(RLIMIT_NOFILE, &saved);
    }
    rlimit saved = {};
    std::vector<int> files;
};

TEST(Sockets, WaitsTakeHandlesPastADescriptorSetAndRefuseNone)
{
    // Declared first and so destroyed last: the files stay open until the sockets and the server
    // of this test are gone.
    ManyOpenFiles many;
    if (many.files.size() < 1100)
        GTEST_SKIP() << "only " << many.files.size() << " files could be opened";
    ServerSocket server(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_TRUE(server.StartListening("127.0.0.1", 0, false));
    const int connected = Socket::Connect("127.0.0.1", static_cast<unsigned short>(server.GetPort()), 1000);
    // Checks the premise of the test. A handle below FD_SETSIZE would fit in a descriptor set and
    // prove nothing about the larger ones.
    ASSERT_GE(connected, FD_SETSIZE);
    Socket near(connected);
    int accepted = -1;
    // Accept does not block here, so it is tried up to 1,000 times with a 1 ms pause, about a
    // second in all.
    for (int i = 0; i < 1000 && accepted < 0; ++i)
    {
        accepted = server.Accept();
        if (accepted < 0)
            usleep(1000);
    }
    ASSERT_GE(accepted, FD_SETSIZE);
    Socket far(accepted);
    // On a fresh connection nothing has arrived, while the send buffer has room; a time-out of 0
    // only asks for the state at this moment.
    EXPECT_FALSE(near.WaitForAvailableRecvData(0));
    EXPECT_TRUE(near.WaitForAvailableSendBuffer(0));
    ASSERT_EQ(far.Send("x", 1), 1);
    EXPECT_TRUE(near.WaitForAvailableRecvData(1000));

    LogCapture log;
    Socket none(-1);
    EXPECT_FALSE(none.WaitForAvailableRecvData(0));
    EXPECT_FALSE(none.WaitForAvailableSendBuffer(0));
    EXPECT_EQ(Socket::PollAsyncConnection(-1, 0), -1);
    // Read straight after the poll, before another call can overwrite errno.
    EXPECT_EQ(errno, EBADF);
    // One message from each of the three calls on the handle -1.
    EXPECT_EQ(log.Errors(), std::vector<std::string>(3, "Socket doesn't exist"));
}

TEST(Sockets, ListeningTwiceIsRefusedAndANonBlockingAcceptWaitsSilently)
{
    ServerSocket server(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_TRUE(server.StartListening("127.0.0.1", 0, false));
    LogCapture log;
    // The false given to StartListening makes Accept return -1 at once when no connection is
    // queued. This is checked before the refused second StartListening adds its line to the log.
    EXPECT_EQ(server.Accept(), -1);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FALSE(server.StartListening("127.0.0.1", 0, false));
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"already listening"});
    // A connection arrives and is accepted.
    const int client = Socket::Connect("127.0.0.1", static_cast<unsigned short>(server.GetPort()), 1000);
    ASSERT_GE(client, 0);
    int accepted = -1;
    for (int i = 0; i < 1000 && accepted < 0; ++i)
    {
        accepted = server.Accept();
        if (accepted < 0)
            usleep(1000);
    }
    EXPECT_GE(accepted, 0);
    Socket::Close(accepted);
    Socket::Close(client);
}

TEST(Sockets, JoiningTwiceBindsOnce)
{
    MulticastSocket group;
    ASSERT_TRUE(group.Initialize("239.255.42.99", 0, false));
    LogCapture log;
    // Join may fail at the membership, for example without a multicast route, and still leave the
    // socket bound. Only a failure without a bind skips the test.
    const bool joined = group.Join();
    if (!joined && !group.IsBound())
        GTEST_SKIP() << "binding the group port is not allowed here";
    EXPECT_TRUE(group.IsBound());
    // The result is ignored on purpose: what counts is that no second bind is tried and the socket
    // stays bound.
    group.Join();
    // The second join fails at the membership, never at a second bind.
    for (const std::string& e : log.Errors())
        EXPECT_EQ(e.find("bind failed"), std::string::npos) << e;
    EXPECT_TRUE(group.IsBound());
}
} // namespace sockets_tests
