// The transport's value types: addresses, GUIDs, message identifiers, send
// priorities and reliabilities, received packets and RPC parameters.
#pragma once

#include <cstdint>
#include <string>

namespace RakNet
{
typedef uint64_t Time;
typedef uint32_t BitSize_t;

// Message identifiers the transport itself produces or reads (byte 0 of a packet).
enum MessageIdentifier : uint8_t
{
    kIdUnconnectedPing = 1,
    kIdRemoteProcedureCall = 11,
    kIdConnectionRequestAccepted = 14,
    kIdConnectionAttemptFailed = 15,
    kIdAlreadyConnected = 16,
    kIdNewIncomingConnection = 17,
    kIdNoFreeIncomingConnections = 18,
    kIdDisconnectionNotification = 19,
    kIdConnectionLost = 20,
    kIdPublicKeyMismatch = 21,
    kIdConnectionBanned = 22,
    kIdInvalidPassword = 23,
    kIdModifiedPacket = 26,
    kIdTimestamp = 27,
    kIdPong = 28,
    kIdNatTargetNotConnected = 69,
    kIdNatTargetUnresponsive = 71,
    kIdNatPunchthroughFailed = 73,
    kIdNatPunchthroughSucceeded = 74,
    kIdNatTypeDetectionResult = 108,
};

// True for the identifiers only the transport produces: application data
// that starts with one of them is never delivered.
bool IsTransportIdentifier(uint8_t id);

enum PacketPriority
{
    kPriorityImmediate = 0,
    kPriorityHigh = 1,
    kPriorityMedium = 2,
    kPriorityLow = 3,
};

enum PacketReliability
{
    kUnreliable = 0,
    kUnreliableSequenced = 1,
    kReliable = 2,
    kReliableOrdered = 3,
};

// An IPv4 address (network byte order) and a port (host order).
struct SystemAddress
{
    uint32_t binaryAddress = 0xFFFFFFFFu;
    uint16_t port = 0xFFFF;
    uint16_t systemIndex = 0xFFFF;

    SystemAddress() = default;
    SystemAddress(const char* dotted, uint16_t port);

    // "a.b.c.d" or "a.b.c.d:port".
    std::string ToString(bool writePort = true) const;
    // Reads "a.b.c.d" or "a.b.c.d:port"; false leaves the address unchanged.
    bool FromString(const char* text);
    // The address from dotted text or a host name; false when neither.
    bool SetBinaryAddress(const char* text);
    bool IsAssigned() const { return !(binaryAddress == 0xFFFFFFFFu && port == 0xFFFF); }

    bool operator==(const SystemAddress& o) const { return binaryAddress == o.binaryAddress && port == o.port; }
    bool operator!=(const SystemAddress& o) const { return !(*this == o); }
    bool operator<(const SystemAddress& o) const
    {
        return binaryAddress < o.binaryAddress || (binaryAddress == o.binaryAddress && port < o.port);
    }
};

extern const SystemAddress UNASSIGNED_SYSTEM_ADDRESS;

struct RakNetGUID
{
    uint64_t g = ~uint64_t(0);
    uint16_t systemIndex = 0xFFFF;

    RakNetGUID() = default;
    explicit RakNetGUID(uint64_t value) : g(value) {}

    // The decimal text of the 64-bit value.
    std::string ToString() const;
    // Reads the decimal text; false (and unassigned) when it is not one.
    bool FromString(const char* text);
    bool operator==(const RakNetGUID& o) const { return g == o.g; }
    bool operator!=(const RakNetGUID& o) const { return g != o.g; }
    bool operator<(const RakNetGUID& o) const { return g < o.g; }
};

extern const RakNetGUID UNASSIGNED_RAKNET_GUID;

// A received packet; the peer owns it until it is given back.
struct Packet
{
    SystemAddress systemAddress;
    RakNetGUID guid;
    unsigned int length = 0;
    BitSize_t bitSize = 0;
    unsigned char* data = nullptr;
};

struct RPCParameters
{
    unsigned char* input = nullptr;
    BitSize_t numberOfBitsOfData = 0;
    SystemAddress sender;
    Time remoteTimestamp = 0;
    const char* functionName = nullptr;
    class PeerInterface* recipient = nullptr;
};

typedef void (*RPCFunction)(RPCParameters* parameters);

// The transport's millisecond clock and its sleep.
Time GetTime();
void RakSleep(unsigned int milliseconds);
} // namespace RakNet
