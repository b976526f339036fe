/*
 * Converts IPv4 addresses and GUIDs to and from text, sorts message identifiers and supplies the
 * millisecond clock and sleep. An address built from text goes through SetBinaryAddress, which
 * falls back to a name lookup in SocketLayer, whereas FromString accepts numeric text only and
 * never resolves. Binary addresses stay in network byte order throughout, the form inet_pton and
 * inet_ntop use.
 */
#include "External/RakNet/RakNetTypes.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sched.h>

#include "External/RakNet/SocketLayer.h"

namespace RakNet
{
// Both default constructors are constant expressions, so these are initialised before any dynamic
// static constructor can use them.
const SystemAddress UNASSIGNED_SYSTEM_ADDRESS;
const RakNetGUID UNASSIGNED_RAKNET_GUID;

bool IsTransportIdentifier(uint8_t id)
{
    // Covers 14 to 23 in one test. Identifiers 11 and 27 are in neither this range nor the switch,
    // so they return false.
    if (id >= kIdConnectionRequestAccepted && id <= kIdInvalidPassword)
        return true;
    switch (id)
    {
    case kIdUnconnectedPing:
    case kIdModifiedPacket:
    case kIdPong:
    case kIdNatTargetNotConnected:
    case kIdNatTargetUnresponsive:
    case kIdNatPunchthroughFailed:
    case kIdNatPunchthroughSucceeded:
    case kIdNatTypeDetectionResult:
        return true;
    default:
        return false;
    }
}

SystemAddress::SystemAddress(const char* dotted, uint16_t p)
{
    SetBinaryAddress(dotted);
    port = p;
}

std::string SystemAddress::ToString(bool writePort) const
{
    in_addr in;
    in.s_addr = binaryAddress;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &in, text, sizeof(text));
    if (!writePort)
        return text;
    char withPort[INET_ADDRSTRLEN + 8];
    std::snprintf(withPort, sizeof(withPort), "%s:%u", text, unsigned(port));
    return withPort;
}

bool SystemAddress::FromString(const char* text)
{
    if (text == nullptr)
        return false;
    char host[INET_ADDRSTRLEN] = {};
    const char* colon = std::strchr(text, ':');
    size_t hostLength = colon ? size_t(colon - text) : std::strlen(text);
    if (hostLength == 0 || hostLength >= sizeof(host))
        return false;
    std::memcpy(host, text, hostLength);
    in_addr in;
    if (inet_pton(AF_INET, host, &in) != 1)
        return false;
    // Text without a colon keeps the port already held.
    unsigned long parsedPort = port;
    if (colon)
    {
        char* end = nullptr;
        errno = 0;
        parsedPort = std::strtoul(colon + 1, &end, 10);
        // An empty port needs its own test: strtoul would return 0 with `end` at the terminator,
        // just as for a valid number.
        if (colon[1] == '\0' || *end != '\0' || errno != 0 || parsedPort > 0xFFFF)
            return false;
    }
    binaryAddress = in.s_addr;
    port = uint16_t(parsedPort);
    return true;
}

bool SystemAddress::SetBinaryAddress(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return false;
    in_addr in;
    if (inet_pton(AF_INET, text, &in) == 1)
    {
        binaryAddress = in.s_addr;
        return true;
    }
    const char* resolved = SocketLayer::DomainNameToIP(text);
    if (resolved == nullptr || inet_pton(AF_INET, resolved, &in) != 1)
        return false;
    binaryAddress = in.s_addr;
    return true;
}

std::string RakNetGUID::ToString() const
{
    char text[24];
    std::snprintf(text, sizeof(text), "%llu", static_cast<unsigned long long>(g));
    return text;
}

bool RakNetGUID::FromString(const char* text)
{
    g = UNASSIGNED_RAKNET_GUID.g;
    // strtoull itself would skip blanks and accept a sign, turning "-1" into the all-ones
    // unassigned value.
    if (text == nullptr || *text < '0' || *text > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long value = std::strtoull(text, &end, 10);
    if (*end != '\0' || errno != 0)
        return false;
    g = value;
    return true;
}

Time GetTime()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // 12 s and 345678901 ns give 12345.
    return Time(now.tv_sec) * 1000u + Time(now.tv_nsec) / 1000000u;
}

void RakSleep(unsigned int milliseconds)
{
    if (milliseconds == 0)
    {
        sched_yield();
        return;
    }
    timespec span;
    span.tv_sec = milliseconds / 1000;
    span.tv_nsec = long(milliseconds % 1000) * 1000000L;
    // An interrupted nanosleep stores the time left in `span`, so the loop sleeps only the
    // remainder.
    while (nanosleep(&span, &span) != 0 && errno == EINTR)
    {
    }
}
} // namespace RakNet
