#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Testing/LogCapture.h"

namespace
{
uint32_t Address(const char* dotted)
{
    in_addr in;
    inet_pton(AF_INET, dotted, &in);
    return in.s_addr;
}

// RFC 1071 written out plainly: big sums of bytes paired as they lie in memory.
uint16_t OracleChecksum(const std::vector<unsigned char>& bytes)
{
    uint64_t sum = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    {
        uint16_t word;
        std::memcpy(&word, &bytes[i], 2);
        sum += word;
    }
    if (bytes.size() % 2)
        sum += bytes.back();
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum & 0xFFFF);
}

bool IcmpSocketOpens()
{
    for (int type : {SOCK_DGRAM, SOCK_RAW})
    {
        int s = socket(AF_INET, type, IPPROTO_ICMP);
        if (s >= 0)
        {
            close(s);
            return true;
        }
    }
    return false;
}

std::vector<std::pair<std::string, int>> s_Sent;
void RecordSend(const MessageIdentifier& message, MessageData data)
{
    s_Sent.emplace_back(message.messageName, data.type == kMessageParamInt ? data.GetData<int>() : -999);
}
} // namespace

TEST(NetworkUtility, PrivateRangesAndTheirEdges)
{
    struct Case
    {
        const char* address;
        bool isPublic;
    };
    const Case cases[] = {
        {"172.31.255.254", false}, {"172.32.0.1", true},   {"172.16.0.1", false},  {"127.0.0.2", true},
        {"127.0.0.1", false},      {"10.0.0.0", true},     {"10.0.0.1", false},    {"10.255.255.255", true},
        {"192.168.255.255", true}, {"192.168.0.1", false}, {"169.254.0.1", false}, {"8.8.8.8", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareToPrivateRange(Address(c.address)), c.isPublic) << c.address;
}

TEST(NetworkUtility, ChecksumMatchesTheOracle)
{
    std::vector<std::vector<unsigned char>> inputs = {
        {},
        {0x01},
        {0x45, 0x00, 0x00, 0x73},
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
        std::vector<unsigned char>(64, 0xFF), // carries that need folding twice
        std::vector<unsigned char>(63, 'X'),
    };
    for (const auto& bytes : inputs)
    {
        std::vector<uint16_t> words((bytes.size() + 1) / 2 + 1, 0);
        if (!bytes.empty())
            std::memcpy(words.data(), bytes.data(), bytes.size());
        EXPECT_EQ(makeChecksum(words.data(), bytes.size()), OracleChecksum(bytes)) << bytes.size() << " bytes";
    }
    // A block with its own checksum in it sums to zero.
    std::vector<unsigned char> block = {8, 0, 0, 0, 0, 1, 0, 2, 'a', 'b'};
    uint16_t words[5];
    std::memcpy(words, block.data(), 10);
    words[1] = makeChecksum(words, 10);
    EXPECT_EQ(makeChecksum(words, 10), 0);
}

TEST(NetworkUtility, LocalAddresses)
{
    char slots[kMaxIPs][kIPTextSize];
    int count = GetIPs(slots);
    EXPECT_GE(count, 0);
    EXPECT_LE(count, int(kMaxIPs));
    for (int i = 0; i < count; ++i)
    {
        in_addr in;
        EXPECT_EQ(inet_pton(AF_INET, slots[i], &in), 1) << slots[i];
        EXPECT_STRNE(slots[i], "127.0.0.1");
    }
    std::string local = GetLocalIP();
    in_addr in;
    EXPECT_EQ(inet_pton(AF_INET, local.c_str(), &in), 1) << local;
    EXPECT_FALSE(GetHostName().empty());
    EXPECT_STREQ(DNSLookup("127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(DNSLookup(""), nullptr);
}

TEST(NetworkUtility, ResolveAddressFillsOnlyAnUnsetAddressAndKeepsThePort)
{
    RakNet::SystemAddress unset;
    unset.binaryAddress = 0;
    unset.port = 50005;
    // A numeric host: a machine's host table need not name "localhost".
    ResolveAddress(unset, "127.0.0.1", nullptr, "unused");
    EXPECT_EQ(unset.ToString(), "127.0.0.1:50005");
    RakNet::SystemAddress set("10.1.1.1", 7);
    ResolveAddress(set, "127.0.0.1", nullptr, "unused");
    EXPECT_EQ(set.ToString(), "10.1.1.1:7");
    LogCapture log;
    RakNet::SystemAddress unknown;
    unknown.binaryAddress = 0;
    ResolveAddress(unknown, "", nullptr, "Cannot resolve the test host");
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Cannot resolve the test host"});
}

TEST(NetworkUtility, MessagesGoToEveryGameObjectThroughTheHook)
{
    s_Sent.clear();
    SendToAllNetworkViews(kPlayerConnected, 3);
    EXPECT_TRUE(s_Sent.empty());
    SetSendMessageToEveryoneFunction(&RecordSend);
    SendToAllNetworkViews(kPlayerConnected, 3);
    SendToAllNetworkViews(kConnectedToServer);
    SetSendMessageToEveryoneFunction(nullptr);
    ASSERT_EQ(s_Sent.size(), 2u);
    EXPECT_EQ(s_Sent[0], std::make_pair(std::string("OnPlayerConnected"), 3));
    EXPECT_EQ(s_Sent[1], std::make_pair(std::string("OnConnectedToServer"), -999));
}

TEST(Ping, LoopbackPingIsDoneOrReportsTheSocketFailure)
{
    int before = Ping::LiveCount();
    Ping* ping = new Ping("127.0.0.1");
    ping->Retain();
    if (IcmpSocketOpens())
    {
        PingImpl(ping);
        EXPECT_TRUE(ping->GetIsDone());
        EXPECT_GE(ping->GetTime(), 0);
    }
    else
    {
        // perror writes to standard error: read it back from a file.
        char path[] = "/tmp/orvik-ping-XXXXXX";
        int file = mkstemp(path);
        fflush(stderr);
        int saved = dup(2);
        dup2(file, 2);
        PingImpl(ping);
        fflush(stderr);
        dup2(saved, 2);
        close(saved);
        char text[256] = {};
        pread(file, text, sizeof(text) - 1, 0);
        close(file);
        unlink(path);
        EXPECT_NE(std::strstr(text, "Ping: Error creating socket"), nullptr) << text;
        EXPECT_FALSE(ping->GetIsDone());
        EXPECT_EQ(ping->GetTime(), -1);
    }
    ping->Release();
    EXPECT_EQ(Ping::LiveCount(), before);
}

TEST(Ping, EmptyAddressIsLoggedAndLeftNotDone)
{
    LogCapture log;
    Ping* ping = new Ping("");
    ping->Retain();
    PingImpl(ping);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"No IP present in PingTime structure."});
    EXPECT_FALSE(ping->GetIsDone());
    EXPECT_EQ(ping->GetTime(), -1);
    ping->Release();
}

TEST(Ping, TheThreadsReferenceKeepsThePingAliveAfterTheScriptLetsGo)
{
    int before = Ping::LiveCount();
    Ping* ping = new Ping("127.0.0.1");
    ping->Retain(); // the thread's reference
    std::thread measuring([ping] { PingImpl(ping); });
    ping->Release(); // the script's reference, while the thread may still measure
    measuring.join();
    EXPECT_EQ(Ping::LiveCount(), before);
}
