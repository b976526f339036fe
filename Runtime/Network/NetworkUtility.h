// The network layer's free helpers: the machine's addresses and host name,
// the private-range test, name resolution of the services' hosts, messages
// to every game object, the Internet checksum and ICMP echo pings.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "External/RakNet/RakNetTypes.h"
#include "Runtime/Threads/Mutex.h"

struct sockaddr_in;
class MessageIdentifier;
class Object;
struct MessageData;

// The address GetLocalIP connects a UDP socket to (nothing is sent): a
// documentation address, so that only the routing table decides.
extern const char* const kLocalIPProbeAddress;

enum
{
    kMaxIPs = 10,
    kIPTextSize = 16,
};

bool NetworkInitialize();
void NetworkCleanup();
std::string GetLocalIP();
int GetIPs(char slots[kMaxIPs][kIPTextSize]);
// The source of GetIPs' list: the machine's interfaces, or a function a test
// sets (null sets the interfaces back).
typedef int GetIPsFunction(char slots[kMaxIPs][kIPTextSize]);
void SetGetIPsFunction(GetIPsFunction* function);
std::string GetHostName();
std::string InAddrToIP(const sockaddr_in* address);
// True when the IPv4 address (network byte order) is public.
bool CompareToPrivateRange(uint32_t address);
bool CheckForPublicAddress();
const char* DNSLookup(const char* name);
void ResolveAddress(RakNet::SystemAddress& address, const char* hostName, const char* secondHostName, const char* errorText);

// The player core's broadcast of a message to every game object, installed
// when the classes are registered; without it nothing is sent.
typedef void SendMessageToEveryoneFunction(const MessageIdentifier& message, MessageData data);
void SetSendMessageToEveryoneFunction(SendMessageToEveryoneFunction* function);
void SendToAllNetworkViews(const MessageIdentifier& message, int code);
void SendToAllNetworkViews(const MessageIdentifier& message);

// The player core's destruction of an object at the end of the frame, the
// way a script's destroy does it; installed with the classes. Without it the
// object is logged and kept.
typedef void DestroyObjectDelayedFunction(Object* object, float delay);
void SetNetworkDestroyObjectDelayedFunction(DestroyObjectDelayedFunction* function);
void NetworkDestroyObjectDelayed(Object* object);

uint16_t makeChecksum(const uint16_t* words, size_t length);

// One ICMP echo measurement, shared by the script that asked for it and the
// ping thread; the last Release destroys it.
class Ping
{
public:
    explicit Ping(const std::string& ip);
    Ping(const Ping&) = delete;
    Ping& operator=(const Ping&) = delete;

    std::string GetIP();
    int GetTime();
    bool GetIsDone();
    void SetTime(int milliseconds);
    void SetIsDone(bool done);
    void Retain();
    void Release();

    // The number of pings alive, for tests of their lifetime.
    static int LiveCount();

private:
    ~Ping();

    int m_Time = -1;
    bool m_IsDone = false;
    std::string m_IP;
    std::atomic<int> m_RefCount{1};
    Mutex m_Mutex;
};

// Measures one ping on the calling thread and releases the reference it was handed.
void PingImpl(Ping* ping);
