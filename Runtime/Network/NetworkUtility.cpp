#include "Runtime/Network/NetworkUtility.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "External/RakNet/SocketLayer.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Utilities/LogAssert.h"

const char* const kLocalIPProbeAddress = "192.0.2.1";

namespace
{
SendMessageToEveryoneFunction* s_SendMessageToEveryone = nullptr;
std::atomic<int> s_LivePings{0};
} // namespace

bool NetworkInitialize()
{
    return true;
}

void NetworkCleanup() {}

std::string GetLocalIP()
{
    int s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s < 0)
    {
        perror("GetLocalIP: Error setting socket");
        return "0.0.0.0";
    }
    sockaddr_in remote;
    std::memset(&remote, 0, sizeof(remote));
    remote.sin_family = AF_INET;
    remote.sin_port = htons(80);
    inet_pton(AF_INET, kLocalIPProbeAddress, &remote.sin_addr);
    const char* failure = nullptr;
    sockaddr_in local;
    socklen_t length = sizeof(local);
    if (connect(s, reinterpret_cast<sockaddr*>(&remote), sizeof(remote)) != 0)
        failure = "GetLocalIP: Error during connect";
    else if (getsockname(s, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        failure = "GetLocalIP: Error using getsockname";
    if (failure)
    {
        perror(failure);
        close(s);
        char slots[kMaxIPs][kIPTextSize];
        return GetIPs(slots) > 0 ? std::string(slots[0]) : std::string("0.0.0.0");
    }
    close(s);
    return InAddrToIP(&local);
}

namespace
{
int InterfaceIPs(char slots[kMaxIPs][kIPTextSize]);
GetIPsFunction* s_GetIPs = &InterfaceIPs;
} // namespace

void SetGetIPsFunction(GetIPsFunction* function)
{
    s_GetIPs = function ? function : &InterfaceIPs;
}

int GetIPs(char slots[kMaxIPs][kIPTextSize])
{
    std::memset(slots, 0, sizeof(char) * kMaxIPs * kIPTextSize);
    return std::clamp(s_GetIPs(slots), 0, int(kMaxIPs));
}

namespace
{
int InterfaceIPs(char slots[kMaxIPs][kIPTextSize])
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
    {
        perror("Error getting interface addresses");
        list = nullptr;
    }
    int count = 0;
    for (ifaddrs* entry = list; entry != nullptr && count < kMaxIPs; entry = entry->ifa_next)
    {
        if (entry->ifa_addr == nullptr || (entry->ifa_flags & IFF_UP) == 0 || entry->ifa_addr->sa_family != AF_INET)
            continue;
        const sockaddr_in* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, slots[count], kIPTextSize) == nullptr)
        {
            printf_console("%s: inet_ntop failed!\n", entry->ifa_name);
            slots[count][0] = '\0';
            continue;
        }
        if (std::strcmp(slots[count], "127.0.0.1") == 0)
        {
            slots[count][0] = '\0';
            continue;
        }
        ++count;
    }
    if (list)
        freeifaddrs(list);
    return count;
}
} // namespace

std::string GetHostName()
{
    char name[128];
    if (gethostname(name, sizeof(name)) != 0)
    {
        printf_console("Failed to get host name - returning IP\n");
        return GetLocalIP();
    }
    name[sizeof(name) - 1] = '\0';
    return name;
}

std::string InAddrToIP(const sockaddr_in* address)
{
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address->sin_addr, text, sizeof(text));
    return text;
}

bool CompareToPrivateRange(uint32_t address)
{
    uint32_t a = ntohl(address);
    auto inside = [a](uint32_t first, uint32_t last) { return a >= first && a <= last; };
    if (inside(0x0A000001u, 0x0AFFFFFEu) || inside(0xA9FE0001u, 0xA9FEFFFEu) || inside(0xAC100001u, 0xAC1FFFFEu) ||
        inside(0xC0A80001u, 0xC0A8FFFEu) || a == 0x7F000001u)
        return false;
    return true;
}

bool CheckForPublicAddress()
{
    char slots[kMaxIPs][kIPTextSize];
    int count = GetIPs(slots);
    bool result = false;
    for (int i = 0; i < count; ++i)
    {
        in_addr in;
        if (inet_pton(AF_INET, slots[i], &in) == 1)
            result = CompareToPrivateRange(in.s_addr);
    }
    return result;
}

const char* DNSLookup(const char* name)
{
    return RakNet::SocketLayer::DomainNameToIP(name);
}

void ResolveAddress(RakNet::SystemAddress& address, const char* hostName, const char*, const char* errorText)
{
    if (address.binaryAddress != 0)
        return;
    const char* resolved = RakNet::SocketLayer::DomainNameToIP(hostName);
    if (resolved == nullptr || !address.SetBinaryAddress(resolved))
        ErrorString(errorText ? errorText : "");
}

void SetSendMessageToEveryoneFunction(SendMessageToEveryoneFunction* function)
{
    s_SendMessageToEveryone = function;
}

namespace
{
DestroyObjectDelayedFunction* s_DestroyObjectDelayed = nullptr;
}

void SetNetworkDestroyObjectDelayedFunction(DestroyObjectDelayedFunction* function)
{
    s_DestroyObjectDelayed = function;
}

void NetworkDestroyObjectDelayed(Object* object)
{
    if (object == nullptr)
        return;
    if (s_DestroyObjectDelayed)
        s_DestroyObjectDelayed(object, 0.0f);
    else
        ErrorString("Network destroy of an object without the player core's delayed destroy; the object is kept.");
}

void SendToAllNetworkViews(const MessageIdentifier& message, int code)
{
    MessageData data;
    data.SetData(code, kMessageParamInt);
    if (s_SendMessageToEveryone)
        s_SendMessageToEveryone(message, data);
}

void SendToAllNetworkViews(const MessageIdentifier& message)
{
    if (s_SendMessageToEveryone)
        s_SendMessageToEveryone(message, MessageData());
}

uint16_t makeChecksum(const uint16_t* words, size_t length)
{
    uint32_t sum = 0;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(words);
    for (; length > 1; length -= 2, bytes += 2)
    {
        uint16_t word;
        std::memcpy(&word, bytes, 2);
        sum += word;
    }
    if (length == 1)
        sum += *bytes;
    sum = (sum >> 16) + (sum & 0xFFFFu);
    sum += sum >> 16;
    return static_cast<uint16_t>(~sum);
}

Ping::Ping(const std::string& ip) : m_IP(ip)
{
    s_LivePings.fetch_add(1);
}

Ping::~Ping()
{
    s_LivePings.fetch_sub(1);
}

int Ping::LiveCount()
{
    return s_LivePings.load();
}

std::string Ping::GetIP()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_IP;
}

int Ping::GetTime()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Time;
}

bool Ping::GetIsDone()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_IsDone;
}

void Ping::SetTime(int milliseconds)
{
    Mutex::AutoLock lock(m_Mutex);
    m_Time = milliseconds;
}

void Ping::SetIsDone(bool done)
{
    Mutex::AutoLock lock(m_Mutex);
    m_IsDone = done;
}

void Ping::Retain()
{
    Mutex::AutoLock lock(m_Mutex);
    m_RefCount.fetch_add(1, std::memory_order_seq_cst);
}

void Ping::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        delete this;
}

void PingImpl(Ping* ping)
{
    ping->SetTime(-1);
    ping->SetIsDone(false);
    std::string ip = ping->GetIP();
    if (ip.empty())
    {
        ErrorString("No IP present in PingTime structure.");
        ping->Release();
        return;
    }
    // The ICMP datagram socket needs no privileges where the system allows
    // it to the process's group; otherwise a raw socket, whose replies carry
    // their IP header.
    bool raw = false;
    int s = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (s < 0)
    {
        s = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
        raw = s >= 0;
    }
    if (s < 0)
    {
        perror("Ping: Error creating socket");
        ping->Release();
        return;
    }
    timeval timeout = {1, 0};
    if (setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout)) != 0)
    {
        perror("Ping: Error setting socket options");
        close(s);
        ping->Release();
        return;
    }
    sockaddr_in target;
    std::memset(&target, 0, sizeof(target));
    target.sin_family = AF_INET;
    if (inet_pton(AF_INET, ip.c_str(), &target.sin_addr) != 1 || connect(s, reinterpret_cast<sockaddr*>(&target), sizeof(target)) != 0)
    {
        perror("Ping: Error during connect");
        close(s);
        ping->Release();
        return;
    }
    uint16_t words[32];
    unsigned char* request = reinterpret_cast<unsigned char*>(words);
    std::memset(request, 0, 64);
    request[0] = 8;
    std::memset(request + 8, 'X', 55);
    uint16_t checksum = makeChecksum(words, 64);
    std::memcpy(request + 2, &checksum, 2);

    RakNet::Time start = RakNet::GetTime();
    if (send(s, request, 64, 0) < 64)
    {
        perror("Ping: Error sending ICMP packet");
        close(s);
        ping->Release();
        return;
    }
    unsigned char reply[64 + 60];
    ssize_t received = recv(s, reply, raw ? sizeof(reply) : 64, 0);
    int time = -1;
    if (received < 0)
        perror("Ping: Error receiving ICMP packet response. Possibly a timeout.");
    else if (received == 0 || (raw && received <= (reply[0] & 0x0F) * 4))
    {
        printf_console("Ping: Nothing to receive");
        close(s);
        ping->Release();
        return;
    }
    else
        time = int(RakNet::GetTime() - start);
    if (close(s) != 0)
        perror("Ping: Error closing socket");
    ping->SetTime(time);
    ping->SetIsDone(true);
    ping->Release();
}
