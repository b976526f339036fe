// Fuzzes what the NAT facilitator answers: a client's network manager asks
// a facilitator of the target's own on 127.0.0.1 (a transport peer) for a
// punch-through to a server known by its GUID; the input after byte 0 is
// sent by the facilitator over that connection, read by the client's
// update through the transport's punch-through plug-in and the manager's
// packet handling. Bit 0 of byte 0 connects the client again first, so that
// the reply finds a request open. The peers are bound to 127.0.0.1, so a
// punch or a connection to an address of the input leaves no machine.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "External/RakNet/PeerInterface.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Network/NetworkManager.h"

namespace
{
NetworkManager* s_Network = nullptr;
RakNet::PeerInterface* s_Facilitator = nullptr;
RakNet::SystemAddress s_Client;
const RakNet::RakNetGUID kServer(0x5EEDFACEull);

RakNet::SystemAddress FacilitatorAddress()
{
    return RakNet::SystemAddress("127.0.0.1", s_Facilitator->GetInternalID().port);
}

// The facilitator's side: remembers the client that connected, and drops
// everything else.
void ServeFacilitator()
{
    while (RakNet::Packet* p = s_Facilitator->Receive())
    {
        if (p->length > 0 && p->data[0] == RakNet::kIdNewIncomingConnection)
            s_Client = p->systemAddress;
        s_Facilitator->DeallocatePacket(p);
    }
}

// Connects the client to the facilitator (its request for the server goes
// out once it is accepted).
void ConnectClient()
{
    s_Client = RakNet::SystemAddress();
    s_Network->SetFacilitatorAddress(FacilitatorAddress());
    s_Network->Connect(kServer, 0, "");
    for (int i = 0; i < 2000 && (s_Client == RakNet::SystemAddress() || s_Network->GetPeer() == nullptr ||
                                 s_Network->GetPeer()->GetConnectionState(FacilitatorAddress()) != RakNet::kIsConnected);
         ++i)
    {
        s_Network->NetworkUpdate();
        ServeFacilitator();
        RakNet::RakSleep(1);
    }
    // The request reaches the facilitator.
    for (int i = 0; i < 3; ++i)
    {
        s_Network->NetworkUpdate();
        ServeFacilitator();
        RakNet::RakSleep(1);
    }
}

void StopPeers()
{
    if (s_Network != nullptr && s_Network->GetPeer() != nullptr)
        s_Network->GetPeer()->Shutdown(0);
    if (s_Facilitator != nullptr)
        s_Facilitator->Shutdown(0);
}

void Initialize()
{
    if (!InitializeFuzzEngine(kFuzzWithClasses))
        return;
    std::atexit(&StopPeers);
    RakNet::PeerInterface::SetDefaultBindAddress("127.0.0.1");
    s_Network = static_cast<NetworkManager*>(Object::Produce(CLASS_NetworkManager, 0, kMemBaseObject, kCreateRegistered));
    SetManagerPtrInContext(ManagerContext::kNetworkManager, s_Network);
    s_Facilitator = RakNet::CreatePeer();
    RakNet::SocketDescriptor socket(0, "127.0.0.1");
    s_Facilitator->Startup(4, 1, &socket, 1);
    s_Facilitator->SetMaximumIncomingConnections(4);
    ConnectClient();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    if (size < 2)
        return 0;
    if ((data[0] & 1) != 0 || s_Network->GetPeer() == nullptr || s_Facilitator->GetConnectionState(s_Client) != RakNet::kIsConnected)
        ConnectClient();
    std::vector<unsigned char> bytes(data + 1, data + size);
    s_Facilitator->Send(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()), RakNet::kPriorityHigh, RakNet::kReliableOrdered, 0,
                        s_Client, false);
    // The client reads what arrives within a few frames.
    for (int i = 0; i < 5; ++i)
    {
        s_Network->NetworkUpdate();
        ServeFacilitator();
        RakNet::RakSleep(1);
    }
    return 0;
}
