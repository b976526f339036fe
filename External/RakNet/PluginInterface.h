// A plug-in of a peer: it sees every packet before Receive hands it out and
// may rewrite it, replace it (freeing the old one with the peer's
// DeallocatePacket, making the new one with AllocatePacket), or keep it from
// the caller. Plug-ins run on the thread that calls Receive.
#pragma once

namespace RakNet
{
class PeerInterface;
struct Packet;

class PluginInterface
{
public:
    virtual ~PluginInterface() = default;
    virtual void OnAttach(PeerInterface* peer) { m_Peer = peer; }
    virtual void OnDetach() { m_Peer = nullptr; }
    // False keeps the packet from the caller (the peer frees it).
    virtual bool OnReceive(Packet*& packet)
    {
        (void)packet;
        return true;
    }
    PeerInterface* GetPeer() const { return m_Peer; }

protected:
    PeerInterface* m_Peer = nullptr;
};
} // namespace RakNet
