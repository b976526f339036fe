// Opens a path to a peer known by its GUID through a facilitator both are
// connected to. The client asks the facilitator (104, the target GUID); the
// facilitator answers both sides with 105 and a kind byte:
//   0  the target is not connected (then the GUID),
//   1  punch to an address (then the address and 1 on the side that asked),
//   2  the punch-through failed (then 1 on the side that asked).
// Each side sends a raw datagram to the other's address, and the answers are
// handed out as the transport's results: 69 with the GUID, 74 from the other
// side's address with byte 1 set on the side that asked, 73 with the
// initiator in the top bit of byte 1, and 71 with the GUID when the
// facilitator's connection is lost while a request is open.
#pragma once

#include "External/RakNet/PluginInterface.h"
#include "External/RakNet/RakNetTypes.h"

namespace RakNet
{
enum
{
    kIdNatPunchthroughRequest = 104,
    kIdNatPunchthroughReply = 105,
};

enum NatPunchthroughReplyKind
{
    kNatReplyTargetNotConnected = 0,
    kNatReplyPunch = 1,
    kNatReplyFailed = 2,
};

class NatPunchthroughClient : public PluginInterface
{
public:
    // False when the request could not be sent (not attached, or not
    // connected to the facilitator).
    bool OpenNAT(const RakNetGUID& target, const SystemAddress& facilitator);
    // The facilitator whose answers are taken (OpenNAT sets it too); a peer
    // that is only ever a target sets it when it connects there.
    void SetFacilitator(const SystemAddress& facilitator) { m_Facilitator = facilitator; }
    bool OnReceive(Packet*& packet) override;
    void OnDetach() override;

private:
    // Replaces the packet by a result from `from`: the identifier and `bytes`.
    void Replace(Packet*& packet, uint8_t id, const SystemAddress& from, const unsigned char* bytes, unsigned length);

    RakNetGUID m_Target;
    SystemAddress m_Facilitator;
    bool m_Pending = false;
};
} // namespace RakNet
