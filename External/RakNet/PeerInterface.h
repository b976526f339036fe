// The transport's peer: one ENet host with a service thread, connections
// with a short control exchange of our own (password, GUIDs, seen addresses),
// unconnected pings, clock exchange for timestamps, remote procedure calls by
// name and a network simulator for outgoing packets.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "External/RakNet/BitStream.h"
#include "External/RakNet/PluginInterface.h"
#include "External/RakNet/RakNetTypes.h"
#include "Runtime/Threads/Thread.h"

struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;

namespace RakNet
{
struct SocketDescriptor
{
    SocketDescriptor() = default;
    SocketDescriptor(unsigned short p, const char* host);
    unsigned short port = 0;
    // Dotted IPv4 text; empty: the layer's default bind address.
    char hostAddress[32] = {};
};

enum StartupResult
{
    kStarted = 0,
    kAlreadyStarted,
    kInvalidSocketDescriptors,
    kInvalidMaxConnections,
    kSocketFailedToBind,
};

enum ConnectionAttemptResult
{
    kConnectionAttemptStarted = 0,
    kInvalidParameter,
    kCannotResolveDomainName,
    kConnectionAttemptAlreadyInProgress,
    kNoFreeConnectionSlot,
    kPeerNotStarted,
};

enum ConnectionState
{
    kIsPending,
    kIsConnected,
    kIsDisconnecting,
    kIsNotConnected,
};

// What goes ahead of a remote procedure call for the relay proxy.
struct ProxyPrefix
{
    enum Kind
    {
        kNone,
        kToServer, // 133
        kToClient, // 134 and the client's address
    };
    Kind kind = kNone;
    SystemAddress client;
};

struct RakNetStatistics
{
    uint64_t bytesSent = 0;
    uint64_t bytesReceived = 0;
    uint64_t messagesSent = 0;
    uint64_t messagesReceived = 0;
    uint64_t messagesDropped = 0;
    int lastPing = -1;
    Time connectedFor = 0;
};

// The statistics as text lines into the caller's buffer (cut to its size).
void StatisticsToString(const RakNetStatistics* statistics, char* buffer, size_t bufferSize, int verbosityLevel);

class PeerInterface
{
public:
    enum
    {
        kOrderingChannels = 32,
        kMaxRPCNameLength = 256,
        kMaxQueuedPackets = 65536,
        kMaxQueuedBytes = 64 * 1024 * 1024,
        kDefaultTimeoutMilliseconds = 10000,
        // The most connection slots a started peer holds (ENet's peer limit).
        kMaxConnectionSlots = 4095,
    };

    PeerInterface();
    ~PeerInterface();
    PeerInterface(const PeerInterface&) = delete;
    PeerInterface& operator=(const PeerInterface&) = delete;

    // The bind address of descriptors that name none ("" binds every local address).
    static void SetDefaultBindAddress(const char* dotted);

    StartupResult Startup(unsigned short maxConnections, int threadSleepMilliseconds, const SocketDescriptor* descriptors,
                          unsigned descriptorCount, int threadPriority = 0);
    bool IsActive() const;
    // Sends pending data for up to `blockMilliseconds`, closes every connection
    // with a notice and stops the socket and the service thread.
    void Shutdown(unsigned blockMilliseconds, unsigned char orderingChannel = 0, PacketPriority priority = kPriorityLow);
    unsigned short GetMaximumNumberOfPeers() const;
    void SetMaximumIncomingConnections(unsigned short count);
    unsigned short GetMaximumIncomingConnections() const;

    // Results arrive as packets: 14 accepted, 15 failed after the attempts,
    // 16 already connected, 18 full, 22 banned, 23 wrong password.
    ConnectionAttemptResult Connect(const char* host, unsigned short remotePort, const char* passwordData, int passwordDataLength,
                                    unsigned socketIndex = 0, unsigned sendConnectionAttemptCount = 12,
                                    unsigned timeBetweenSendConnectionAttemptsMs = 500, unsigned timeoutTimeMs = 0);
    void CloseConnection(const SystemAddress& target, bool sendDisconnectionNotification, unsigned char orderingChannel = 0,
                         PacketPriority priority = kPriorityLow);
    ConnectionState GetConnectionState(const SystemAddress& address) const;
    // Accepted connections.
    unsigned short NumberOfConnections() const;
    // The time without an answer after which an accepted connection is lost
    // (every connection when `address` is unassigned).
    void SetTimeoutTime(unsigned milliseconds, const SystemAddress& address);

    // The oldest received packet, or null; remote procedure calls are not run.
    // Attached plug-ins see it first, in the order they were attached.
    Packet* Receive();
    // Plug-ins stay the caller's; attaching one twice attaches it once. Main
    // thread only, like Receive.
    void AttachPlugin(PluginInterface* plugin);
    void DetachPlugin(PluginInterface* plugin);
    void DeallocatePacket(Packet* packet);
    // A packet of `length` bytes, as Receive hands them out.
    static Packet* AllocatePacket(size_t length);

    // To one accepted connection, or with `broadcast` to all but that one.
    bool Send(const char* data, int length, PacketPriority priority, PacketReliability reliability, char orderingChannel,
              const SystemAddress& address, bool broadcast);
    bool Send(const BitStream* stream, PacketPriority priority, PacketReliability reliability, char orderingChannel,
              const SystemAddress& address, bool broadcast);

    void RegisterAsRemoteProcedureCall(const char* name, RPCFunction function);
    void UnregisterAsRemoteProcedureCall(const char* name);
    // Sends a call of `name` with `parameters` (all its bits); a timestamp
    // goes ahead of the call, and the proxy prefix ahead of both.
    bool RPC(const char* name, const BitStream* parameters, PacketPriority priority, PacketReliability reliability, char orderingChannel,
             const SystemAddress& address, bool broadcast, const Time* includedTimestamp, const ProxyPrefix& prefix = ProxyPrefix());
    // Runs the call a packet holds: null when it ran, else the reason.
    const char* HandleRPCPacket(const char* data, int length, const SystemAddress& sender);

    // An unconnected ping; the answer arrives as 28 from the host.
    bool Ping(const char* host, unsigned short remotePort, bool onlyReplyOnAcceptingConnections);
    void SetOccasionalPing(bool doPing) { m_OccasionalPing = doPing; }
    int GetLastPing(const SystemAddress& address) const;

    // The bound address (127.0.0.1 when bound to every address).
    SystemAddress GetInternalID() const;
    // This peer's address as `target` reported it (unassigned when unknown;
    // for an unassigned target, as any connection reported it).
    SystemAddress GetExternalID(const SystemAddress& target) const;
    RakNetGUID GetMyGUID() const { return m_GUID; }
    RakNetGUID GetGuidFromSystemAddress(const SystemAddress& address) const;

    void SetIncomingPassword(const char* passwordData, int passwordDataLength);
    // Copies up to *length bytes; *length becomes the password's length.
    void GetIncomingPassword(char* passwordData, int* passwordDataLength) const;

    // Refuses every new incoming connection as banned (22), for test doubles.
    void SetRefuseAsBanned(bool refuse) { m_RefuseAsBanned = refuse; }

    void InitializeSecurity() { m_Security = true; }
    void DisableSecurity() { m_Security = false; }
    bool IsSecurityEnabled() const { return m_Security; }

    void ApplyNetworkSimulator(double maxSendBitsPerSecond, unsigned short minExtraPing, unsigned short extraPingVariance);
    void GetNetworkSimulator(double* maxSendBitsPerSecond, unsigned short* minExtraPing, unsigned short* extraPingVariance) const;
    bool IsNetworkSimulatorActive() const;

    bool GetStatistics(const SystemAddress& address, RakNetStatistics* statistics) const;

    // The peer's clock in milliseconds: the transport clock plus an offset
    // that tests set to stand for another machine's clock.
    Time GetLocalTime() const;
    void SetClockOffset(int64_t milliseconds) { m_ClockOffset = milliseconds; }

    // The parser of the control channel and the datagram intercept, open to
    // the fuzz target. A control message acts on a scratch connection of the
    // given kind (on a host of its own that never sends), forgotten afterwards.
    void HandleControlMessageForTesting(const unsigned char* data, size_t length, bool outgoing, bool accepted);
    bool HandleDatagramForTesting(const unsigned char* data, size_t length, const SystemAddress& sender);
    // Sends the hello of an accepted outgoing connection once more, as a peer
    // that breaks the handshake would; false without such a connection.
    bool SendHelloForTesting(const SystemAddress& target);

private:
    struct Connection;
    struct Delayed;
    static int Intercept(_ENetHost* host, _ENetEvent* event);
    static void* ServiceThread(void* userData);
    void ServiceLocked();
    void HandleEvent(const _ENetEvent& event);
    void HandleControl(Connection& connection, const unsigned char* data, size_t length);
    void Deliver(Connection& connection, const unsigned char* data, size_t length);
    bool HandleDatagram(const unsigned char* data, size_t length, const SystemAddress& sender);
    void SendControl(Connection& connection, const BitStream& stream);
    void SendHello(Connection& connection);
    void Refuse(Connection& connection, uint8_t reason);
    // Reports the end of an accepted connection once (19 or 20); nothing for
    // one never accepted or already reported.
    void ReportEnd(Connection& connection, uint8_t id);
    void PingConnection(Connection& connection, Time now);
    void QueuePacket(uint8_t id, const SystemAddress& from, const RakNetGUID& guid, const unsigned char* payload, size_t length,
                     bool whateverWaits = false);
    void RemoveConnection(_ENetPeer* peer);
    Connection* Find(const SystemAddress& address) const;
    unsigned AcceptedIncoming() const;
    void SendNow(_ENetPeer* peer, const unsigned char* data, size_t length, PacketReliability reliability, unsigned char channel);

    mutable std::mutex m_Mutex;
    Thread m_Thread;
    _ENetHost* m_Host = nullptr;
    _ENetHost* m_ScratchHost = nullptr;
    int m_ThreadSleep = 1;
    // Calls of Receive so far: the service thread sleeps while they go on.
    uint64_t m_ReceiveCalls = 0;
    unsigned short m_MaxIncoming = 0;
    unsigned short m_Slots = 0;
    RakNetGUID m_GUID;
    std::string m_IncomingPassword;
    bool m_Security = false;
    std::atomic<bool> m_RefuseAsBanned{false};
    std::atomic<bool> m_OccasionalPing{false};
    std::atomic<int64_t> m_ClockOffset{0};
    double m_SimulatorBitsPerSecond = 0;
    unsigned short m_SimulatorPing = 0;
    unsigned short m_SimulatorVariance = 0;
    Time m_SimulatorNextFree = 0;
    uint64_t m_RandomState;
    std::vector<std::unique_ptr<Connection>> m_Connections;
    std::deque<Delayed> m_Delayed;
    std::deque<Packet*> m_Received;
    size_t m_ReceivedBytes = 0;
    std::map<std::string, RPCFunction> m_RPCs;
    std::string m_RPCError;
    std::vector<PluginInterface*> m_Plugins;
};

PeerInterface* CreatePeer();
void DestroyPeer(PeerInterface* peer);
} // namespace RakNet
