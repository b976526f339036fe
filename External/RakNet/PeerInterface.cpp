/*
 * Runs a message layer over one ENet host: connection handshake, sending, receiving, clock
 * comparison, unconnected pings, a network simulator and remote procedure calls. m_Mutex guards
 * the host, the connection list and the queue of received packets. Both the service thread and
 * Receive drive the host through ServiceLocked, which gives ENet's events to HandleEvent; from
 * there control messages go to HandleControl and application data to Deliver, and both leave
 * packets in m_Received, which Receive passes through the plug-ins. Startup must succeed before
 * connecting or sending, and Shutdown ends the service thread before it destroys the host.
 */
#include "External/RakNet/PeerInterface.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <enet/enet.h>
#include <mutex>
#include <new>
#include <random>

#include "External/RakNet/SocketLayer.h"
#include "External/RakNet/StringCompressor.h"

namespace RakNet
{
namespace
{
// The ENet channel of the layer's own control messages, after the ordering channels.
const unsigned char kControlChannel = PeerInterface::kOrderingChannels;
// One more than the ordering channels. Send accepts channels below kOrderingChannels only, so
// application data cannot land on the control channel.
const size_t kChannelCount = PeerInterface::kOrderingChannels + 1;
// The data of an ENet disconnect that is an orderly close.
const enet_uint32 kOrderlyClose = 0x4F52u;
// On an accepted connection, a disconnect with this value, or with anything else but
// kOrderlyClose, is reported as a lost connection.
const enet_uint32 kRefusedClose = 0x5246u;
const Time kOccasionalPingInterval = 1000;
// How long, in milliseconds, an incoming link may stay unaccepted before ServiceLocked drops it.
const Time kHelloDeadline = 5000;

// The connecting side sends the hello and gets an accept or a refusal back. Pings and pongs are
// ignored until the connection is accepted. These values go over the wire, so both peers must
// agree on them.
enum ControlKind : uint8_t
{
    kControlHello = 1,
    kControlAccept = 2,
    kControlRefuse = 3,
    kControlPing = 4,
    kControlPong = 5,
};

// Unconnected pings and pongs: raw datagrams on the host's socket.
const unsigned char kDatagramMagic[4] = {0x4F, 0x76, 0x4E, 0x50};
// 22 bytes: the magic, the kind, the sender's time, the accepting-only flag and the sender's GUID.
// Pings and pongs share this length, and HandleDatagram ignores the content of any other length.
const size_t kDatagramLength = 4 + 1 + 8 + 1 + 8;

// Intercept and Shutdown take this lock while they hold a peer's m_Mutex. Code that took the two
// in the opposite order could deadlock with them, which is why Startup releases this one before it
// locks m_Mutex.
std::mutex s_HostsMutex;
// Never destroyed: a peer's service thread may still look its host up while
// the process's static objects are destroyed at exit.
std::map<ENetHost*, PeerInterface*>& Hosts()
{
    static auto* const hosts = new std::map<ENetHost*, PeerInterface*>;
    return *hosts;
}

// Guards the default bind address, which the whole process shares and which a Startup on another
// thread may be reading.
std::mutex s_BindMutex;
std::string& DefaultBindAddress()
{
    static std::string address;
    return address;
}

std::once_flag s_EnetOnce;

// Copied without byte swapping, here and in ToEnet: both sides keep the IPv4 address in network
// order and the port in host order.
SystemAddress FromEnet(const ENetAddress& address)
{
    SystemAddress result;
    result.binaryAddress = address.host;
    result.port = address.port;
    return result;
}

ENetAddress ToEnet(const SystemAddress& address)
{
    ENetAddress result;
    result.host = address.binaryAddress;
    result.port = address.port;
    return result;
}

// ENet keeps reliable packets of one channel in order, so kReliable and kReliableOrdered behave
// alike here. With no flag a packet is unreliable but sequenced, so late ones are dropped; the
// remaining kinds may arrive in any order.
enet_uint32 EnetFlags(PacketReliability reliability)
{
    switch (reliability)
    {
    case kReliable:
    case kReliableOrdered:
        return ENET_PACKET_FLAG_RELIABLE;
    case kUnreliableSequenced:
        return 0;
    default:
        return ENET_PACKET_FLAG_UNSEQUENCED;
    }
}
} // namespace

// The state of one link. m_Connections owns it and the ENet peer's data pointer refers to it, so
// the two must be set and cleared together. It starts unaccepted, becomes accepted through the
// hello and accept messages, and turns silent once its end is decided; accepted stays true after
// that, so code looking for a live connection has to test both flags.
struct PeerInterface::Connection
{
    ENetPeer* peer = nullptr;
    SystemAddress address;
    RakNetGUID guid;
    bool outgoing = false;
    bool accepted = false;
    // Its end reports nothing more: never accepted and refused or closed by
    // either side, or accepted and its end already reported (19 or 20).
    bool silent = false;
    // Matters only until the connection is accepted; after that ENet's own timeout decides.
    Time deadline = 0;
    // Kept here during the handshake and handed to ENet when the connection is accepted.
    unsigned timeout = kDefaultTimeoutMilliseconds;
    std::string password;
    // This peer's own address as the other side reported it in its hello or accept.
    SystemAddress external;
    // Round trip in milliseconds, or -1 until the first pong has been taken.
    int lastPing = -1;
    int64_t clockOffset = 0; // the other peer's clock minus ours
    Time nextPing = 0;
    Time acceptedAt = 0;
    RakNetStatistics statistics;
};

// A packet the simulator holds back. It names its target by address and not by pointer, so a
// connection that goes away before the packet is due leaves nothing dangling: the lookup fails and
// the packet is dropped.
struct PeerInterface::Delayed
{
    Time due;
    SystemAddress target;
    std::vector<unsigned char> data;
    PacketReliability reliability;
    unsigned char channel;
};

namespace
{
// A received packet and its bytes in one block, released by DeallocatePacket.
Packet* NewPacket(size_t length)
{
    void* block = ::operator new(sizeof(Packet) + length);
    Packet* packet = new (block) Packet;
    packet->length = unsigned(length);
    packet->bitSize = packet->length * 8;
    // The bytes start right behind the structure, so they live exactly as long as the packet and
    // must not be freed on their own.
    packet->data = reinterpret_cast<unsigned char*>(packet + 1);
    return packet;
}
} // namespace

// A host name longer than the array is cut to fit and still ends in a null character.
SocketDescriptor::SocketDescriptor(unsigned short p, const char* host) : port(p)
{
    if (host)
        std::snprintf(hostAddress, sizeof(hostAddress), "%s", host);
}

void StatisticsToString(const RakNetStatistics* s, char* buffer, size_t bufferSize, int verbosityLevel)
{
    if (buffer == nullptr || bufferSize == 0)
        return;
    // Emptied before the check for null statistics, so that a usable buffer holds a valid string
    // in that case too.
    buffer[0] = '\0';
    if (s == nullptr)
        return;
    if (verbosityLevel <= 0)
        std::snprintf(buffer, bufferSize, "Bytes sent: %llu\nBytes received: %llu\n", (unsigned long long)s->bytesSent,
                      (unsigned long long)s->bytesReceived);
    else
        std::snprintf(buffer, bufferSize,
                      "Bytes sent: %llu\nBytes received: %llu\nMessages sent: %llu\nMessages received: %llu\n"
                      "Messages dropped: %llu\nLast ping: %d ms\nConnected for: %llu ms\n",
                      (unsigned long long)s->bytesSent, (unsigned long long)s->bytesReceived, (unsigned long long)s->messagesSent,
                      (unsigned long long)s->messagesReceived, (unsigned long long)s->messagesDropped, s->lastPing,
                      (unsigned long long)s->connectedFor);
}

// ENet is initialised once per process, by whichever peer is made first. The GUID is 64 random
// bits, kept clear of the value that means unassigned. The same bits, made odd, seed the
// simulator's generator.
PeerInterface::PeerInterface()
{
    std::call_once(s_EnetOnce, [] { enet_initialize(); });
    std::random_device device;
    uint64_t value = (uint64_t(device()) << 32) ^ device();
    if (value == UNASSIGNED_RAKNET_GUID.g)
        value = 1;
    m_GUID = RakNetGUID(value);
    m_RandomState = value | 1;
}

PeerInterface::~PeerInterface()
{
    // The service thread uses this object's members, so it has to be joined before they are
    // destroyed. The 0 means that the other peers are not waited for.
    Shutdown(0);
    if (m_ScratchHost)
        enet_host_destroy(m_ScratchHost);
}

void PeerInterface::SetDefaultBindAddress(const char* dotted)
{
    std::lock_guard<std::mutex> lock(s_BindMutex);
    DefaultBindAddress() = dotted ? dotted : "";
}

// Creates the host and starts the service thread. Only the first descriptor is used, whatever the
// count. An address in it wins over the process-wide default, and with neither the host listens on
// all interfaces. The address must be dotted IPv4, since names are not resolved here. Nothing is
// left behind when it fails.
StartupResult PeerInterface::Startup(unsigned short maxConnections, int threadSleepMilliseconds, const SocketDescriptor* descriptors,
                                     unsigned descriptorCount, int)
{
    if (IsActive())
        return kAlreadyStarted;
    if (descriptors == nullptr || descriptorCount == 0)
        return kInvalidSocketDescriptors;
    static_assert(int(kMaxConnectionSlots) == int(ENET_PROTOCOL_MAXIMUM_PEER_ID), "the slot limit is ENet's");
    if (maxConnections == 0 || maxConnections > kMaxConnectionSlots)
        return kInvalidMaxConnections;
    // The length is bounded by the array, so a host address that fills it without a terminating
    // null is not read past its end.
    std::string bind(descriptors[0].hostAddress, strnlen(descriptors[0].hostAddress, sizeof(descriptors[0].hostAddress)));
    if (bind.empty())
    {
        std::lock_guard<std::mutex> lock(s_BindMutex);
        bind = DefaultBindAddress();
    }
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    address.port = descriptors[0].port;
    if (!bind.empty())
    {
        in_addr in;
        if (inet_pton(AF_INET, bind.c_str(), &in) != 1)
            return kInvalidSocketDescriptors;
        address.host = in.s_addr;
    }
    // The slots are shared by outgoing and incoming connections; SetMaximumIncomingConnections
    // limits only the incoming ones. The two zeros leave the bandwidth unlimited.
    ENetHost* host = enet_host_create(&address, maxConnections, kChannelCount, 0, 0);
    if (host == nullptr)
        return kSocketFailedToBind;
    host->maximumPacketSize = 4 * 1024 * 1024;
    // Lets HandleDatagram see every datagram before ENet parses it, so unconnected pings can share
    // the host's port.
    host->intercept = &PeerInterface::Intercept;
    {
        std::lock_guard<std::mutex> lock(s_HostsMutex);
        // Registered before the service thread runs, because Intercept finds its peer through this
        // map and lets ENet have the datagram when there is no entry.
        Hosts()[host] = this;
    }
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Host = host;
        m_Slots = maxConnections;
        m_ThreadSleep = std::clamp(threadSleepMilliseconds, 0, 1000);
    }
    m_Thread.SetName("OrvikNetPeer");
    m_Thread.Run(&PeerInterface::ServiceThread, this);
    return kStarted;
}

bool PeerInterface::IsActive() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Host != nullptr;
}

// Services the host whenever the application does not. For example, with a sleep of 10 ms and one
// Receive every 50 ms, the round after a Receive sees a changed call count and just sleeps, while
// the next round sees the same count and services the host itself. With a sleep of 0 it services
// in every round and only yields in between.
void* PeerInterface::ServiceThread(void* userData)
{
    PeerInterface* self = static_cast<PeerInterface*>(userData);
    uint64_t receiveCalls = 0;
    while (!self->m_Thread.IsQuitSignaled())
    {
        int sleep;
        ENetSocket socket;
        bool callerServices;
        {
            std::lock_guard<std::mutex> lock(self->m_Mutex);
            sleep = self->m_ThreadSleep;
            // A caller that keeps receiving services the host itself; the
            // thread steps in once none has received since its last round.
            callerServices = sleep > 0 && self->m_ReceiveCalls != receiveCalls;
            receiveCalls = self->m_ReceiveCalls;
            if (!callerServices)
                self->ServiceLocked();
            // The host is not null here: Startup sets it before this thread starts, and Shutdown
            // clears it only after the thread has ended.
            socket = self->m_Host->socket;
        }
        if (callerServices)
        {
            RakSleep(unsigned(sleep));
            continue;
        }
        // Until the next service, or sooner when a datagram arrives (the
        // socket lives until this thread has ended).
        enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
        // A failed wait returns at once, so it yields like a sleep of 0 instead of spinning
        // without a pause.
        if (sleep <= 0 || enet_socket_wait(socket, &condition, enet_uint32(sleep)) != 0)
            Thread::YieldProcessor();
    }
    return nullptr;
}

// Stops the thread, closes the connections, destroys the host and frees the packets nobody
// received. With a block time of 0 each disconnect is sent once and not waited for; otherwise the
// host is serviced until all connections have ended or the time is up. Packets already handed out
// by Receive stay with their holder.
void PeerInterface::Shutdown(unsigned blockMilliseconds, unsigned char, PacketPriority)
{
    if (!IsActive())
        return;
    // Joined before m_Mutex is taken: the thread locks it in every round, so waiting for it under
    // the lock would never end.
    m_Thread.WaitForExit(true);
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Pending simulated packets go out first.
    for (Delayed& d : m_Delayed)
        if (Connection* c = Find(d.target))
            SendNow(c->peer, d.data.data(), d.data.size(), d.reliability, d.channel);
    m_Delayed.clear();
    for (auto& c : m_Connections)
    {
        c->silent = true;
        if (blockMilliseconds > 0)
            enet_peer_disconnect_later(c->peer, kOrderlyClose);
        else
            enet_peer_disconnect_now(c->peer, kOrderlyClose);
    }
    if (blockMilliseconds > 0)
    {
        Time end = GetTime() + blockMilliseconds;
        ENetEvent event;
        // This loop handles the events itself instead of using HandleEvent, so data arriving
        // during the close is thrown away and no ends are reported. The lock stays held, which
        // makes other calls on this peer wait up to blockMilliseconds.
        while (!m_Connections.empty() && GetTime() < end)
        {
            int serviced = enet_host_service(m_Host, &event, 1);
            if (serviced < 0)
                break;
            if (serviced > 0)
            {
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                    enet_packet_destroy(event.packet);
                else if (event.type == ENET_EVENT_TYPE_DISCONNECT)
                    RemoveConnection(event.peer);
            }
        }
    }
    m_Connections.clear();
    {
        std::lock_guard<std::mutex> hostsLock(s_HostsMutex);
        // Removed before the host is destroyed, since a later host could be allocated at the same
        // address and would then lead to this peer.
        Hosts().erase(m_Host);
    }
    enet_host_destroy(m_Host);
    m_Host = nullptr;
    for (Packet* p : m_Received)
        DeallocatePacket(p);
    m_Received.clear();
    m_ReceivedBytes = 0;
}

unsigned short PeerInterface::GetMaximumNumberOfPeers() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Host ? m_Slots : 0;
}

// Checked when a hello arrives, so a lower count does not drop connections that are already
// accepted.
void PeerInterface::SetMaximumIncomingConnections(unsigned short count)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_MaxIncoming = count;
}

unsigned short PeerInterface::GetMaximumIncomingConnections() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_MaxIncoming;
}

// Needs m_Mutex held. It also finds connections that are still pending or already silent, so the
// caller must check the flags it cares about. The pointer is valid until RemoveConnection or the
// end of the lock.
PeerInterface::Connection* PeerInterface::Find(const SystemAddress& address) const
{
    for (const auto& c : m_Connections)
        if (c->address == address)
            return c.get();
    return nullptr;
}

// Connections still shaking hands are not counted, which is why the limit is tested at the hello
// and not when ENet connects.
unsigned PeerInterface::AcceptedIncoming() const
{
    unsigned count = 0;
    for (const auto& c : m_Connections)
        if (!c->outgoing && c->accepted && !c->silent)
            ++count;
    return count;
}

// Starts an attempt and returns at once; the outcome arrives later as a packet. The time allowed
// is attempts times interval, so 6 attempts at 500 ms give 3000 ms. The clamps keep the product at
// 6,000,000 or less, far from overflowing 32 bits.
ConnectionAttemptResult PeerInterface::Connect(const char* host, unsigned short remotePort, const char* passwordData,
                                               int passwordDataLength, unsigned, unsigned attempts, unsigned interval, unsigned timeout)
{
    if (host == nullptr || host[0] == '\0' || remotePort == 0 || passwordDataLength < 0)
        return kInvalidParameter;
    SystemAddress target;
    if (!target.SetBinaryAddress(host))
        return kCannotResolveDomainName;
    target.port = remotePort;
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Host == nullptr)
        return kPeerNotStarted;
    if (Connection* existing = Find(target))
    {
        if (!existing->accepted)
            return kConnectionAttemptAlreadyInProgress;
        // An address that is already accepted gets its answer as a packet as well, so the caller
        // handles it in the same place as other outcomes.
        QueuePacket(kIdAlreadyConnected, target, existing->guid, nullptr, 0);
        return kConnectionAttemptStarted;
    }
    ENetAddress address = ToEnet(target);
    ENetPeer* peer = enet_host_connect(m_Host, &address, kChannelCount, 0);
    if (peer == nullptr)
        return kNoFreeConnectionSlot;
    attempts = std::clamp(attempts, 1u, 100u);
    interval = std::clamp(interval, 1u, 60000u);
    enet_uint32 total = attempts * interval;
    // Minimum and maximum are equal, so ENet gives up at about the same time as the deadline set
    // below.
    enet_peer_timeout(peer, ENET_PEER_TIMEOUT_LIMIT, total, total);
    auto connection = std::make_unique<Connection>();
    connection->peer = peer;
    connection->address = target;
    connection->outgoing = true;
    connection->deadline = GetTime() + total;
    connection->timeout = timeout ? timeout : unsigned(kDefaultTimeoutMilliseconds);
    // The hello carries the password's length in 16 bits, so longer passwords are cut to 65,535
    // bytes.
    if (passwordData && passwordDataLength > 0)
        connection->password.assign(passwordData, size_t(std::min(passwordDataLength, 0xFFFF)));
    // Moving the unique_ptr into the vector does not move the Connection itself, so this pointer
    // stays good even when the vector grows.
    peer->data = connection.get();
    m_Connections.push_back(std::move(connection));
    return kConnectionAttemptStarted;
}

// Ends one connection and queues the report at once if it was accepted. With notify the entry
// stays, silent, until ENet signals the disconnect, so packets already queued still go out.
// Without it the entry vanishes immediately and the other side is told nothing, so it notices only
// through its own timeout.
void PeerInterface::CloseConnection(const SystemAddress& target, bool notify, unsigned char, PacketPriority)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Connection* c = Find(target);
    if (c == nullptr)
        return;
    // This side's own close of an accepted connection is an orderly end here too.
    ReportEnd(*c, kIdDisconnectionNotification);
    if (notify)
    {
        c->silent = true;
        enet_peer_disconnect_later(c->peer, kOrderlyClose);
    }
    else
    {
        // Saved first, because RemoveConnection destroys the object behind c.
        ENetPeer* peer = c->peer;
        RemoveConnection(peer);
        enet_peer_reset(peer);
    }
}

ConnectionState PeerInterface::GetConnectionState(const SystemAddress& address) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const Connection* c = Find(address);
    if (c == nullptr)
        return kIsNotConnected;
    // Tested before accepted, which remains true while a connection is closing.
    if (c->silent)
        return kIsDisconnecting;
    return c->accepted ? kIsConnected : kIsPending;
}

unsigned short PeerInterface::NumberOfConnections() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    unsigned short count = 0;
    for (const auto& c : m_Connections)
        if (c->accepted && !c->silent)
            ++count;
    return count;
}

// An unassigned address means all connections. For one that is still pending the value is only
// stored, so that the limit Connect gave the attempt stays in force; HandleControl applies it on
// acceptance.
void PeerInterface::SetTimeoutTime(unsigned milliseconds, const SystemAddress& address)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (auto& c : m_Connections)
    {
        if (address.IsAssigned() && c->address != address)
            continue;
        c->timeout = milliseconds;
        if (c->accepted)
            enet_peer_timeout(c->peer, ENET_PEER_TIMEOUT_LIMIT, milliseconds, milliseconds);
    }
}

// Destroys the Connection, so references to it are dead afterwards. The data pointer is cleared
// first, and later events of this ENet peer are then treated as belonging to no connection. The
// ENet peer itself is not closed here.
void PeerInterface::RemoveConnection(ENetPeer* peer)
{
    peer->data = nullptr;
    m_Connections.erase(std::remove_if(m_Connections.begin(), m_Connections.end(),
                                       [peer](const std::unique_ptr<Connection>& c) { return c->peer == peer; }),
                        m_Connections.end());
}

// Queues a packet of this layer's own: the identifier, then the payload, so 8 payload bytes make a
// length of 9. Needs m_Mutex held. When kMaxQueuedPackets are waiting the packet is silently
// dropped, unless whateverWaits is set, as ReportEnd does.
void PeerInterface::QueuePacket(uint8_t id, const SystemAddress& from, const RakNetGUID& guid, const unsigned char* payload, size_t length,
                                bool whateverWaits)
{
    if (m_Received.size() >= kMaxQueuedPackets && !whateverWaits)
        return;
    Packet* packet = NewPacket(length + 1);
    packet->systemAddress = from;
    packet->guid = guid;
    packet->data[0] = id;
    if (length)
        std::memcpy(packet->data + 1, payload, length);
    m_ReceivedBytes += packet->length;
    m_Received.push_back(packet);
}

// Returns the next packet that the plug-ins let through, or null when nothing waits. The caller
// owns it and must give it to DeallocatePacket. A packet refused by a plug-in is freed here and
// the loop goes on to the next one, so a refusal does not look like an empty queue.
Packet* PeerInterface::Receive()
{
    for (;;)
    {
        Packet* packet = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // With nothing waiting, the caller services the host itself: what
            // it sent since goes out now and what has arrived is taken at
            // once, instead of when the service thread next wakes.
            if (m_Received.empty() && m_Host != nullptr)
                ServiceLocked();
            // A caller still taking packets services the host when they run out.
            ++m_ReceiveCalls;
            if (m_Received.empty())
                return nullptr;
            packet = m_Received.front();
            m_Received.pop_front();
            // Subtracted before the plug-ins run, as they may swap the packet for one of another
            // length that was never counted.
            m_ReceivedBytes -= packet->length;
        }
        // Plug-ins may send, so they run outside the lock.
        bool keep = true;
        // The packet goes by reference, so a later plug-in sees what an earlier one put in its
        // place. m_Mutex does not guard m_Plugins, so attaching and detaching belong on the thread
        // that calls Receive.
        for (size_t i = 0; i < m_Plugins.size() && keep; ++i)
            keep = m_Plugins[i]->OnReceive(packet);
        if (keep)
            return packet;
        DeallocatePacket(packet);
    }
}

void PeerInterface::AttachPlugin(PluginInterface* plugin)
{
    // Attaching twice is ignored; otherwise the plug-in would get each packet twice.
    if (plugin == nullptr || std::find(m_Plugins.begin(), m_Plugins.end(), plugin) != m_Plugins.end())
        return;
    m_Plugins.push_back(plugin);
    plugin->OnAttach(this);
}

void PeerInterface::DetachPlugin(PluginInterface* plugin)
{
    auto it = std::find(m_Plugins.begin(), m_Plugins.end(), plugin);
    if (it == m_Plugins.end())
        return;
    // Taken off the list only: the peer does not own its plug-ins and never deletes them.
    m_Plugins.erase(it);
    plugin->OnDetach();
}

Packet* PeerInterface::AllocatePacket(size_t length)
{
    return NewPacket(length);
}

void PeerInterface::DeallocatePacket(Packet* packet)
{
    if (packet == nullptr)
        return;
    // NewPacket built the object in raw memory, so the destructor is called by hand and the block
    // released with the matching operator.
    packet->~Packet();
    ::operator delete(packet);
}

Time PeerInterface::GetLocalTime() const
{
    // The sum is signed, so that a negative offset can turn the clock back.
    return Time(int64_t(GetTime()) + m_ClockOffset);
}

// Hands one message to ENet, which sends it when the host is next serviced or flushed. On success
// ENet owns the packet; on failure it must be destroyed here. The statistics count successful
// sends and payload bytes only, with control messages included.
void PeerInterface::SendNow(ENetPeer* peer, const unsigned char* data, size_t length, PacketReliability reliability, unsigned char channel)
{
    ENetPacket* packet = enet_packet_create(data, length, EnetFlags(reliability));
    if (packet == nullptr)
        return;
    if (enet_peer_send(peer, channel, packet) != 0)
        enet_packet_destroy(packet);
    else if (Connection* c = static_cast<Connection*>(peer->data))
    {
        c->statistics.bytesSent += length;
        c->statistics.messagesSent++;
    }
}

// Sends to one accepted connection or, with broadcast, to all accepted ones except the address
// given: with A, B and C connected, a broadcast naming B reaches A and C. True means that at least
// one connection matched, not that the message arrived. The priority has no effect.
bool PeerInterface::Send(const char* data, int length, PacketPriority, PacketReliability reliability, char orderingChannel,
                         const SystemAddress& address, bool broadcast)
{
    if (data == nullptr || length <= 0 || orderingChannel < 0 || orderingChannel >= kOrderingChannels)
        return false;
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Host == nullptr)
        return false;
    auto isTarget = [&](const Connection& c)
    { return c.accepted && !c.silent && (broadcast ? c.address != address : c.address == address); };
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
    unsigned char channel = static_cast<unsigned char>(orderingChannel);
    bool sent = false;
    if (m_SimulatorBitsPerSecond <= 0 && m_SimulatorPing == 0 && m_SimulatorVariance == 0)
    {
        for (auto& c : m_Connections)
            if (isTarget(*c))
            {
                SendNow(c->peer, bytes, size_t(length), reliability, channel);
                sent = true;
            }
        return sent;
    }
    // The simulator holds packets back in arrival order: extra latency, its
    // variance, and the time the bandwidth cap gives each packet.
    Time now = GetTime();
    for (auto& connection : m_Connections)
    {
        if (!isTarget(*connection))
            continue;
        Connection* c = connection.get();
        sent = true;
        // A linear congruential step. Its low bits are the least random, so the next line uses the
        // high ones; a variance of 50 gives 0 to 50 ms.
        m_RandomState = m_RandomState * 6364136223846793005ull + 1442695040888963407ull;
        Time variance = m_SimulatorVariance ? Time((m_RandomState >> 33) % (m_SimulatorVariance + 1u)) : 0;
        Time due = now + m_SimulatorPing + variance;
        if (m_SimulatorBitsPerSecond > 0)
        {
            // The cap is one shared line that is busy until m_SimulatorNextFree. At 64,000 bits
            // per second a 1000-byte packet takes 1000 * 8000 / 64000 = 125 ms; a second one sent
            // at the same moment starts where the first ends and is due after 250 ms. A broadcast
            // uses up this time once for each target.
            Time start = std::max(now, m_SimulatorNextFree);
            m_SimulatorNextFree = start + Time(double(length) * 8000.0 / m_SimulatorBitsPerSecond);
            due = std::max(due, m_SimulatorNextFree);
        }
        // Due times never fall along the queue, so the order is kept and ServiceLocked can stop at
        // the first packet that is not due yet.
        if (!m_Delayed.empty())
            due = std::max(due, m_Delayed.back().due);
        m_Delayed.push_back(Delayed{due, c->address, std::vector<unsigned char>(bytes, bytes + length), reliability, channel});
    }
    return sent;
}

bool PeerInterface::Send(const BitStream* stream, PacketPriority priority, PacketReliability reliability, char orderingChannel,
                         const SystemAddress& address, bool broadcast)
{
    if (stream == nullptr)
        return false;
    // Whole bytes are sent: a stream of 9 bits goes out as 2 bytes, and the receiver cannot tell
    // the padding from data unless the message says how long it is.
    return Send(reinterpret_cast<const char*>(stream->GetData()), int(stream->GetNumberOfBytesUsed()), priority, reliability,
                orderingChannel, address, broadcast);
}

void PeerInterface::ApplyNetworkSimulator(double maxSendBitsPerSecond, unsigned short minExtraPing, unsigned short extraPingVariance)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // A cap of zero or less means no cap. Packets already held back keep the due times they were
    // given.
    m_SimulatorBitsPerSecond = maxSendBitsPerSecond > 0 ? maxSendBitsPerSecond : 0;
    m_SimulatorPing = minExtraPing;
    m_SimulatorVariance = extraPingVariance;
}

void PeerInterface::GetNetworkSimulator(double* bitsPerSecond, unsigned short* minExtraPing, unsigned short* variance) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (bitsPerSecond)
        *bitsPerSecond = m_SimulatorBitsPerSecond;
    if (minExtraPing)
        *minExtraPing = m_SimulatorPing;
    if (variance)
        *variance = m_SimulatorVariance;
}

bool PeerInterface::IsNetworkSimulatorActive() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_SimulatorBitsPerSecond > 0 || m_SimulatorPing > 0 || m_SimulatorVariance > 0;
}

// Goes past the simulator and the accepted test in Send, since the handshake has to work before
// acceptance. All control messages share one reliable, ordered channel, so they arrive in the
// order sent.
void PeerInterface::SendControl(Connection& connection, const BitStream& stream)
{
    SendNow(connection.peer, stream.GetData(), stream.GetNumberOfBytesUsed(), kReliableOrdered, kControlChannel);
}

// The address written is the one this side dialled, from which the other side learns its external
// address. The password comes last with its length in front, because HandleControl demands that it
// fill the rest of the message exactly.
void PeerInterface::SendHello(Connection& connection)
{
    BitStream hello;
    hello.Write(uint8_t(kControlHello));
    hello.Write(m_GUID);
    hello.Write(connection.address);
    hello.Write(uint16_t(connection.password.size()));
    hello.Write(connection.password.data(), unsigned(connection.password.size()));
    SendControl(connection, hello);
}

void PeerInterface::Refuse(Connection& connection, uint8_t reason)
{
    BitStream refusal;
    refusal.Write(uint8_t(kControlRefuse));
    refusal.Write(reason);
    SendControl(connection, refusal);
    // Silent before the close, so that nothing more from this connection is handled or reported.
    // The delayed disconnect lets the queued refusal go out first.
    connection.silent = true;
    enet_peer_disconnect_later(connection.peer, kRefusedClose);
}

// Does nothing for a connection that was never accepted or is already silent. Setting silent here
// keeps the later ENet disconnect from producing a second report.
void PeerInterface::ReportEnd(Connection& connection, uint8_t id)
{
    if (!connection.accepted || connection.silent)
        return;
    connection.silent = true;
    // One report per connection, so it may pass the cap of what waits: the
    // game must hear of every accepted connection that goes away.
    QueuePacket(id, connection.address, connection.guid, nullptr, 0, true);
}

void PeerInterface::PingConnection(Connection& connection, Time now)
{
    BitStream ping;
    ping.Write(uint8_t(kControlPing));
    // The pong returns this time, so no list of open pings is needed.
    ping.Write(uint64_t(GetLocalTime()));
    SendControl(connection, ping);
    connection.nextPing = now + kOccasionalPingInterval;
}

// One round of work; m_Mutex must be held. Simulated packets that are due go first, then ENet's
// events are handled until none is left, then deadlines and pings are checked. ENet may call
// Intercept from within enet_host_service, on this same thread and under the same lock, so nothing
// reached from there may lock m_Mutex again.
void PeerInterface::ServiceLocked()
{
    Time now = GetTime();
    while (!m_Delayed.empty() && m_Delayed.front().due <= now)
    {
        Delayed& d = m_Delayed.front();
        if (Connection* c = Find(d.target))
            SendNow(c->peer, d.data.data(), d.data.size(), d.reliability, d.channel);
        m_Delayed.pop_front();
    }
    ENetEvent event;
    for (;;)
    {
        int serviced = enet_host_service(m_Host, &event, 0);
        if (serviced <= 0)
            break;
        HandleEvent(event);
    }
    // Read again, since handling the events took time and may have set new deadlines and ping
    // times.
    now = GetTime();
    // Collected first and removed afterwards, as RemoveConnection erases from the vector this loop
    // walks.
    std::vector<ENetPeer*> expired;
    for (auto& c : m_Connections)
    {
        if (!c->accepted && !c->silent && now >= c->deadline)
            expired.push_back(c->peer);
        else if (c->accepted && !c->silent && m_OccasionalPing && now >= c->nextPing)
            PingConnection(*c, now);
    }
    for (ENetPeer* peer : expired)
    {
        Connection* c = static_cast<Connection*>(peer->data);
        // Only an attempt of our own is reported as failed; an incoming link that never got
        // through its hello disappears unnoticed.
        if (c->outgoing)
            QueuePacket(kIdConnectionAttemptFailed, c->address, UNASSIGNED_RAKNET_GUID, nullptr, 0);
        RemoveConnection(peer);
        enet_peer_reset(peer);
    }
    // Sends the pings and answers queued above now instead of in the next round.
    enet_host_flush(m_Host);
}

void PeerInterface::HandleEvent(const ENetEvent& event)
{
    Connection* c = static_cast<Connection*>(event.peer->data);
    switch (event.type)
    {
    case ENET_EVENT_TYPE_CONNECT:
    {
        // No Connection yet means that the other side opened the link. It gets an entry and must
        // send its hello before the deadline. For a link of ours, Connect has already set the
        // pointer, so this side sends the hello.
        if (c == nullptr)
        {
            auto incoming = std::make_unique<Connection>();
            incoming->peer = event.peer;
            incoming->address = FromEnet(event.peer->address);
            incoming->deadline = GetTime() + kHelloDeadline;
            event.peer->data = incoming.get();
            m_Connections.push_back(std::move(incoming));
            break;
        }
        SendHello(*c);
        break;
    }
    case ENET_EVENT_TYPE_RECEIVE:
    {
        if (c != nullptr)
        {
            c->statistics.bytesReceived += event.packet->dataLength;
            // Control messages are passed on before acceptance too, since they bring it about;
            // HandleControl checks the state for each kind.
            if (event.channelID == kControlChannel)
                HandleControl(*c, event.packet->data, event.packet->dataLength);
            else if (c->accepted && !c->silent)
                Deliver(*c, event.packet->data, event.packet->dataLength);
            else
                c->statistics.messagesDropped++;
        }
        // Destroyed in every case, which is fine because Deliver and HandleControl copy what they
        // keep.
        enet_packet_destroy(event.packet);
        break;
    }
    case ENET_EVENT_TYPE_DISCONNECT:
    {
        if (c == nullptr)
            break;
        // The data is the value the other side closed with. A timeout carries none, so it counts
        // as a lost connection.
        if (c->accepted)
            ReportEnd(*c, event.data == kOrderlyClose ? kIdDisconnectionNotification : kIdConnectionLost);
        else if (!c->silent && c->outgoing)
            QueuePacket(kIdConnectionAttemptFailed, c->address, UNASSIGNED_RAKNET_GUID, nullptr, 0);
        RemoveConnection(event.peer);
        break;
    }
    default:
        break;
    }
}

// Handles one message of the control channel. Each kind first checks direction and state, so only
// the accepting side takes a hello, and only the connecting side takes an accept or a refusal. A
// silent connection is finished, and its messages are ignored.
void PeerInterface::HandleControl(Connection& c, const unsigned char* data, size_t length)
{
    if (length == 0 || length > 4096 || c.silent)
        return;
    BitStream in(data, unsigned(length));
    uint8_t kind = 0;
    in.Read(kind);
    Time now = GetTime();
    switch (kind)
    {
    case kControlHello:
    {
        RakNetGUID guid;
        SystemAddress seen;
        uint16_t passwordLength = 0;
        if (c.accepted)
        {
            // A hello on an accepted connection breaks the handshake: the
            // connection ends as lost, and the game hears of it.
            ReportEnd(c, kIdConnectionLost);
            enet_peer_disconnect_later(c.peer, kRefusedClose);
            return;
        }
        // The reads run from left to right and stop at the first that fails. The password must
        // fill the rest exactly: a length of 5 needs 40 unread bits, neither more nor fewer.
        if (c.outgoing || !in.Read(guid) || !in.Read(seen) || !in.Read(passwordLength) ||
            BitSize_t(passwordLength) * 8 != in.GetNumberOfUnreadBits())
        {
            c.silent = true;
            enet_peer_disconnect_later(c.peer, kRefusedClose);
            return;
        }
        std::string password(passwordLength, '\0');
        in.Read(password.data(), passwordLength);
        // The order decides which reason is heard: a ban comes before a full server, and a full
        // server before a wrong password.
        if (m_RefuseAsBanned)
            return Refuse(c, kIdConnectionBanned);
        if (AcceptedIncoming() >= m_MaxIncoming)
            return Refuse(c, kIdNoFreeIncomingConnections);
        // Must match exactly, so with no incoming password set, a hello that brings one is refused
        // as well.
        if (password != m_IncomingPassword)
            return Refuse(c, kIdInvalidPassword);
        c.accepted = true;
        c.guid = guid;
        c.external = seen;
        c.acceptedAt = now;
        enet_peer_timeout(c.peer, ENET_PEER_TIMEOUT_LIMIT, c.timeout, c.timeout);
        BitStream accept;
        accept.Write(uint8_t(kControlAccept));
        accept.Write(m_GUID);
        accept.Write(c.address);
        SendControl(c, accept);
        // Sent after the accept on the same ordered channel; had it arrived first, the other side
        // would ignore it as not yet accepted. This first ping goes out even when occasional pings
        // are off.
        PingConnection(c, now);
        QueuePacket(kIdNewIncomingConnection, c.address, c.guid, nullptr, 0);
        return;
    }
    case kControlAccept:
    {
        RakNetGUID guid;
        SystemAddress seen;
        if (!c.outgoing || c.accepted || !in.Read(guid) || !in.Read(seen))
            return;
        c.accepted = true;
        c.guid = guid;
        c.external = seen;
        c.acceptedAt = now;
        enet_peer_timeout(c.peer, ENET_PEER_TIMEOUT_LIMIT, c.timeout, c.timeout);
        PingConnection(c, now);
        QueuePacket(kIdConnectionRequestAccepted, c.address, c.guid, nullptr, 0);
        return;
    }
    case kControlRefuse:
    {
        uint8_t reason = 0;
        if (!c.outgoing || c.accepted || !in.Read(reason))
            return;
        // An unknown reason is replaced, so that the remote byte cannot become some unrelated
        // identifier in the packet queued below.
        if (reason != kIdNoFreeIncomingConnections && reason != kIdInvalidPassword && reason != kIdConnectionBanned)
            reason = kIdNoFreeIncomingConnections;
        // Keeps the disconnect that follows from adding a failed-attempt packet to this one.
        c.silent = true;
        QueuePacket(reason, c.address, UNASSIGNED_RAKNET_GUID, nullptr, 0);
        return;
    }
    case kControlPing:
    {
        uint64_t sent = 0;
        if (!c.accepted || !in.Read(sent))
            return;
        BitStream pong;
        pong.Write(uint8_t(kControlPong));
        pong.Write(sent);
        pong.Write(uint64_t(GetLocalTime()));
        SendControl(c, pong);
        return;
    }
    case kControlPong:
    {
        uint64_t sent = 0, remote = 0;
        if (!c.accepted || !in.Read(sent) || !in.Read(remote))
            return;
        const uint64_t local = GetLocalTime();
        // Only an answer to a ping of ours, sent no more than a minute ago.
        if (sent > local || local - sent > 60000)
            return;
        // Assumes that both directions take equally long. With sent 1000, local 1080 and remote
        // 5040, the round trip is 80, the pong was written at about 1040 on our clock, and the
        // offset is 5040 - 1040 = 4000.
        const uint64_t roundTrip = local - sent;
        c.lastPing = int(roundTrip);
        c.statistics.lastPing = c.lastPing;
        // The difference of the clocks, in wrapping arithmetic: any remote value is defined.
        c.clockOffset = int64_t(remote - (sent + roundTrip / 2));
        return;
    }
    default:
        return;
    }
}

// Turns application data into a queued packet, in a copy of its own. A timestamped message has the
// timestamp identifier, 8 bytes of time and then its real identifier at index 9, and it is that
// one which is checked. Needs m_Mutex held.
void PeerInterface::Deliver(Connection& c, const unsigned char* data, size_t length)
{
    if (length == 0)
        return;
    uint8_t id = data[0];
    size_t timestampEnd = 1 + sizeof(uint64_t);
    bool timestamped = id == kIdTimestamp;
    if (timestamped && length > timestampEnd)
        id = data[timestampEnd];
    // Such identifiers stand for this layer's own results, so a message from the other side may
    // not bring one in, with or without a timestamp in front.
    if (IsTransportIdentifier(id))
    {
        c.statistics.messagesDropped++;
        return;
    }
    c.statistics.messagesReceived++;
    // What waits for the main thread is bounded in packets and in bytes.
    if (m_Received.size() >= kMaxQueuedPackets || m_ReceivedBytes + length > kMaxQueuedBytes)
    {
        c.statistics.messagesDropped++;
        return;
    }
    Packet* packet = NewPacket(length);
    packet->systemAddress = c.address;
    packet->guid = c.guid;
    std::memcpy(packet->data, data, length);
    if (timestamped && length >= timestampEnd)
    {
        // The sender's clock becomes ours.
        BitStream in(data + 1, sizeof(uint64_t));
        uint64_t remote = 0;
        in.Read(remote);
        BitStream out;
        // With an offset of 4000, a remote time of 5040 becomes 1040. Until the first pong the
        // offset is 0 and the time passes unchanged.
        out.Write(uint64_t(remote - uint64_t(c.clockOffset)));
        std::memcpy(packet->data + 1, out.GetData(), sizeof(uint64_t));
    }
    m_ReceivedBytes += packet->length;
    m_Received.push_back(packet);
}

// ENet calls this for each datagram it receives. Returning 1 marks the datagram as dealt with, and
// 0 leaves it to ENet's own protocol.
int PeerInterface::Intercept(ENetHost* host, ENetEvent*)
{
    PeerInterface* self;
    {
        std::lock_guard<std::mutex> lock(s_HostsMutex);
        auto it = Hosts().find(host);
        if (it == Hosts().end())
            return 0;
        self = it->second;
    }
    // Called from enet_host_service, under the peer's lock.
    return self->HandleDatagram(host->receivedData, host->receivedDataLength, FromEnet(host->receivedAddress)) ? 1 : 0;
}

// True means the datagram was ours and ENet must not see it. The magic alone decides that, so one
// with the magic but a wrong length is swallowed without effect. Runs under m_Mutex.
bool PeerInterface::HandleDatagram(const unsigned char* data, size_t length, const SystemAddress& sender)
{
    if (length < sizeof(kDatagramMagic) || std::memcmp(data, kDatagramMagic, sizeof(kDatagramMagic)) != 0)
        return false;
    if (length != kDatagramLength)
        return true;
    BitStream in(data + sizeof(kDatagramMagic), unsigned(length - sizeof(kDatagramMagic)));
    uint8_t kind = 0, onlyAccepting = 0;
    uint64_t sent = 0;
    RakNetGUID guid;
    in.Read(kind);
    in.Read(sent);
    in.Read(onlyAccepting);
    in.Read(guid);
    // The payload of the queued packet is the ping's time in network order. A pong carries the
    // time back, so whoever pinged can work out the round trip from it.
    BitStream time;
    time.Write(sent);
    if (kind == kIdUnconnectedPing)
    {
        // When no incoming slot is free, a ping that asks only for accepting peers is neither
        // answered nor reported.
        if (onlyAccepting && AcceptedIncoming() >= m_MaxIncoming)
            return true;
        BitStream pong;
        pong.Write(reinterpret_cast<const char*>(kDatagramMagic), sizeof(kDatagramMagic));
        pong.Write(uint8_t(kIdPong));
        pong.Write(sent);
        pong.Write(uint8_t(0));
        pong.Write(m_GUID);
        // HandleDatagramForTesting can get here before Startup, when there is no socket to answer
        // on.
        if (m_Host)
        {
            ENetAddress to = ToEnet(sender);
            ENetBuffer buffer;
            buffer.data = pong.GetData();
            buffer.dataLength = pong.GetNumberOfBytesUsed();
            enet_socket_send(m_Host->socket, &to, &buffer, 1);
        }
        QueuePacket(kIdUnconnectedPing, sender, guid, time.GetData(), time.GetNumberOfBytesUsed());
    }
    else if (kind == kIdPong)
        QueuePacket(kIdPong, sender, guid, time.GetData(), time.GetNumberOfBytesUsed());
    return true;
}

// Sends one raw datagram straight through the socket, with no connection needed. True means that
// the socket took it, not that it arrived; a reply appears later as a pong packet.
// NatPunchthroughClient uses this as its punch.
bool PeerInterface::Ping(const char* host, unsigned short remotePort, bool onlyReplyOnAcceptingConnections)
{
    SystemAddress target;
    if (host == nullptr || !target.SetBinaryAddress(host))
        return false;
    target.port = remotePort;
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Host == nullptr)
        return false;
    BitStream ping;
    ping.Write(reinterpret_cast<const char*>(kDatagramMagic), sizeof(kDatagramMagic));
    ping.Write(uint8_t(kIdUnconnectedPing));
    ping.Write(uint64_t(GetLocalTime()));
    ping.Write(uint8_t(onlyReplyOnAcceptingConnections ? 1 : 0));
    ping.Write(m_GUID);
    ENetAddress to = ToEnet(target);
    ENetBuffer buffer;
    buffer.data = ping.GetData();
    buffer.dataLength = ping.GetNumberOfBytesUsed();
    return enet_socket_send(m_Host->socket, &to, &buffer, 1) >= 0;
}

int PeerInterface::GetLastPing(const SystemAddress& address) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const Connection* c = Find(address);
    return c ? c->lastPing : -1;
}

SystemAddress PeerInterface::GetInternalID() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Host == nullptr)
        return UNASSIGNED_SYSTEM_ADDRESS;
    SystemAddress address = FromEnet(m_Host->address);
    // A host bound to all interfaces has no single address to name, so the loopback address stands
    // in for it.
    if (address.binaryAddress == ENET_HOST_ANY)
        address.binaryAddress = htonl(INADDR_LOOPBACK);
    return address;
}

SystemAddress PeerInterface::GetExternalID(const SystemAddress& target) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const Connection* c = Find(target);
    // An unassigned target takes the first accepted connection that reported an address. If there
    // is none, the result is the unassigned address.
    if (!target.IsAssigned())
    {
        // Any connection's report will do.
        for (const auto& each : m_Connections)
            if (each->accepted && each->external.IsAssigned())
                return each->external;
    }
    return c && c->accepted ? c->external : UNASSIGNED_SYSTEM_ADDRESS;
}

RakNetGUID PeerInterface::GetGuidFromSystemAddress(const SystemAddress& address) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const Connection* c = Find(address);
    return c && c->accepted ? c->guid : UNASSIGNED_RAKNET_GUID;
}

// Applies to hellos that arrive from now on. It is cut at 65,535 bytes, the most that a hello can
// carry.
void PeerInterface::SetIncomingPassword(const char* passwordData, int passwordDataLength)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (passwordData == nullptr || passwordDataLength <= 0)
        m_IncomingPassword.clear();
    else
        m_IncomingPassword.assign(passwordData, size_t(std::min(passwordDataLength, 0xFFFF)));
}

// The length goes both ways: room in, full size out. With room for 4 bytes and a password of 6, it
// copies 4 and reports 6, so the caller can tell that it was cut. No null is added, and a null
// buffer just asks for the size.
void PeerInterface::GetIncomingPassword(char* passwordData, int* passwordDataLength) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (passwordDataLength == nullptr)
        return;
    int room = *passwordDataLength;
    if (passwordData && room > 0)
        std::memcpy(passwordData, m_IncomingPassword.data(), std::min(size_t(room), m_IncomingPassword.size()));
    *passwordDataLength = int(m_IncomingPassword.size());
}

bool PeerInterface::GetStatistics(const SystemAddress& address, RakNetStatistics* statistics) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const Connection* c = Find(address);
    if (c == nullptr || statistics == nullptr)
        return false;
    *statistics = c->statistics;
    // Worked out at the time of the call and not stored in the connection's own statistics.
    statistics->connectedFor = c->accepted ? GetTime() - c->acceptedAt : 0;
    return true;
}

// A second registration under the same name replaces the first.
void PeerInterface::RegisterAsRemoteProcedureCall(const char* name, RPCFunction function)
{
    if (name && function)
        m_RPCs[name] = function;
}

void PeerInterface::UnregisterAsRemoteProcedureCall(const char* name)
{
    if (name)
        m_RPCs.erase(name);
}

// Writes an optional prefix, an optional timestamp, the call identifier, the name, the argument
// size in bits and the arguments. HandleRPCPacket does not read the prefix, so it must be taken
// off before the call gets there. A name needs room for its terminating null in the receiver's
// buffer, hence the strict length limit.
bool PeerInterface::RPC(const char* name, const BitStream* parameters, PacketPriority priority, PacketReliability reliability,
                        char orderingChannel, const SystemAddress& address, bool broadcast, const Time* includedTimestamp,
                        const ProxyPrefix& prefix)
{
    if (name == nullptr || std::strlen(name) >= kMaxRPCNameLength)
        return false;
    BitStream call;
    if (prefix.kind == ProxyPrefix::kToServer)
        call.Write(uint8_t(133));
    else if (prefix.kind == ProxyPrefix::kToClient)
    {
        call.Write(uint8_t(134));
        call.Write(prefix.client);
    }
    if (includedTimestamp)
    {
        call.Write(uint8_t(kIdTimestamp));
        call.Write(uint64_t(*includedTimestamp));
    }
    call.Write(uint8_t(kIdRemoteProcedureCall));
    StringCompressor::EncodeString(name, kMaxRPCNameLength, &call);
    // Counted in bits, so the receiver can tell arguments that end within a byte from the padding
    // behind them.
    BitSize_t bits = parameters ? parameters->GetNumberOfBitsUsed() : 0;
    call.Write(uint32_t(bits));
    if (parameters)
        call.Write(*parameters);
    return Send(&call, priority, reliability, orderingChannel, address, broadcast);
}

// Decodes a call and runs the registered function on the calling thread. Null means that it ran;
// otherwise the result is an error text. The text for an unregistered name lives in m_RPCError and
// lasts only until the next such error.
const char* PeerInterface::HandleRPCPacket(const char* data, int length, const SystemAddress& sender)
{
    if (data == nullptr || length <= 0)
        return "Remote procedure call packet is empty";
    BitStream in(reinterpret_cast<const unsigned char*>(data), unsigned(length));
    uint8_t id = 0;
    in.Read(id);
    Time timestamp = 0;
    if (id == kIdTimestamp)
    {
        uint64_t time = 0;
        if (!in.Read(time) || !in.Read(id))
            return "Remote procedure call packet has a short timestamp";
        timestamp = time;
    }
    if (id != kIdRemoteProcedureCall)
        return "Packet is not a remote procedure call";
    char name[kMaxRPCNameLength];
    uint32_t bits = 0;
    if (!StringCompressor::DecodeString(name, kMaxRPCNameLength, &in) || !in.Read(bits))
        return "Remote procedure call packet has no name or argument count";
    if (bits > in.GetNumberOfUnreadBits())
        return "Remote procedure call arguments pass the end of the packet";
    auto it = m_RPCs.find(name);
    if (it == m_RPCs.end())
    {
        m_RPCError = std::string("Remote procedure call to unregistered function ") + name;
        return m_RPCError.c_str();
    }
    // Small argument lists, the common case, stay on the stack.
    const size_t argumentBytes = (size_t(bits) + 7) / 8 + 1;
    unsigned char local[256];
    std::vector<unsigned char> large;
    unsigned char* arguments = local;
    // One byte more than the arguments is reserved, so up to 2040 bits, 255 bytes plus that one,
    // fit in the local buffer.
    if (argumentBytes > sizeof(local))
    {
        large.resize(argumentBytes);
        arguments = large.data();
    }
    // Leaves the spare byte zero behind the arguments. For 12 bits, 3 bytes are cleared and the
    // read fills the first one and a half.
    std::memset(arguments, 0, argumentBytes);
    // Without right alignment the last partial byte keeps its bits at the top, the layout a
    // BitStream over these bytes expects.
    in.ReadBits(arguments, bits, false);
    RPCParameters parameters;
    parameters.input = bits ? arguments : nullptr;
    parameters.numberOfBitsOfData = bits;
    parameters.sender = sender;
    parameters.remoteTimestamp = timestamp;
    parameters.functionName = it->first.c_str();
    parameters.recipient = this;
    // The arguments live in this call's buffers, so the function must copy what it wants to keep.
    it->second(&parameters);
    return nullptr;
}

// Runs HandleControl on a temporary connection that is not in m_Connections. Its ENet peer belongs
// to a separate host that is never serviced and stays unconnected, so answers fail to send and are
// discarded. Packets queued on the way do land in the real queue.
void PeerInterface::HandleControlMessageForTesting(const unsigned char* data, size_t length, bool outgoing, bool accepted)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_ScratchHost == nullptr)
        m_ScratchHost = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
    if (m_ScratchHost == nullptr)
        return;
    ENetAddress nowhere;
    nowhere.host = htonl(INADDR_LOOPBACK);
    nowhere.port = 9;
    ENetPeer* peer = enet_host_connect(m_ScratchHost, &nowhere, kChannelCount, 0);
    if (peer == nullptr)
        return;
    Connection scratch;
    scratch.peer = peer;
    scratch.address = FromEnet(nowhere);
    scratch.outgoing = outgoing;
    scratch.accepted = accepted;
    HandleControl(scratch, data, length);
    peer->data = nullptr;
    // Frees the scratch host's only slot for the next call.
    enet_peer_reset(peer);
}

// Repeats the hello on an accepted connection, which the other side answers by ending it as lost.
bool PeerInterface::SendHelloForTesting(const SystemAddress& target)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Connection* c = Find(target);
    if (c == nullptr || !c->outgoing || !c->accepted || c->silent)
        return false;
    SendHello(*c);
    return true;
}

bool PeerInterface::HandleDatagramForTesting(const unsigned char* data, size_t length, const SystemAddress& sender)
{
    // HandleDatagram expects the lock that ServiceLocked's caller normally holds.
    std::lock_guard<std::mutex> lock(m_Mutex);
    return HandleDatagram(data, length, sender);
}

PeerInterface* CreatePeer()
{
    return new PeerInterface;
}

// Deleting runs Shutdown(0), so a peer that is still active is closed without waiting.
void DestroyPeer(PeerInterface* peer)
{
    delete peer;
}
} // namespace RakNet
