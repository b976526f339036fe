// Fuzzes what peers send: byte 0 picks the receiver (a server's network
// manager, a client's network manager connected to that server, the
// transport's remote procedure call handler, its control-message parser or
// its datagram intercept), bit 0 of byte 1 puts a timestamp prefix ahead of
// the rest, which is the packet (identifier and payload). The managers run
// over real peers on 127.0.0.1 for the whole run.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "External/RakNet/PeerInterface.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/Network/NetworkManager.h"

namespace
{
NetworkManager* s_Server = nullptr;
NetworkManager* s_Client = nullptr;

void Pump(int rounds)
{
    for (int i = 0; i < rounds; ++i)
    {
        s_Server->NetworkUpdate();
        s_Client->NetworkUpdate();
        if (s_Client->IsClient())
            return;
        RakNet::RakSleep(1);
    }
}

void Initialize()
{
    if (!InitializeFuzzEngine(kFuzzWithClasses))
        return;
    RakNet::PeerInterface::SetDefaultBindAddress("127.0.0.1");
    s_Server = static_cast<NetworkManager*>(Object::Produce(CLASS_NetworkManager, 0, kMemBaseObject, kCreateRegistered));
    s_Client = static_cast<NetworkManager*>(Object::Produce(CLASS_NetworkManager, 0, kMemBaseObject, kCreateRegistered));
    s_Server->InitializeServer(4, 0, false);
    s_Client->Connect("127.0.0.1", s_Server->GetPort(), 0, "");
    Pump(5000);
}

void Dispatch(NetworkManager* to, const RakNet::SystemAddress& from, std::vector<unsigned char>& bytes)
{
    RakNet::Packet packet;
    packet.systemAddress = from;
    packet.data = bytes.data();
    packet.length = unsigned(bytes.size());
    packet.bitSize = packet.length * 8;
    to->DispatchPacket(&packet);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    if (size < 3)
        return 0;
    const uint8_t target = data[0] % 5;
    const bool timestamp = (data[1] & 1) != 0;
    std::vector<unsigned char> bytes;
    if (timestamp)
    {
        bytes.push_back(RakNet::kIdTimestamp);
        bytes.insert(bytes.end(), 8, 0);
    }
    bytes.insert(bytes.end(), data + 2, data + size);
    const RakNet::SystemAddress serverAddress = s_Server->GetPlayerAddress();
    const RakNet::SystemAddress clientAddress = s_Client->GetPlayerAddress();
    switch (target)
    {
    case 0:
        Dispatch(s_Server, clientAddress, bytes);
        break;
    case 1:
        Dispatch(s_Client, serverAddress, bytes);
        break;
    case 2:
        s_Server->GetPeer()->HandleRPCPacket(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()), clientAddress);
        break;
    case 3:
        s_Server->GetPeer()->HandleControlMessageForTesting(bytes.data() + (timestamp ? 9 : 0), bytes.size() - (timestamp ? 9 : 0),
                                                            (data[1] & 2) != 0, (data[1] & 4) != 0);
        break;
    default:
        s_Server->GetPeer()->HandleDatagramForTesting(bytes.data(), bytes.size(), clientAddress);
        break;
    }
    // What the parsers queued is taken, as the update would.
    while (RakNet::Packet* p = s_Server->GetPeer()->Receive())
        s_Server->GetPeer()->DeallocatePacket(p);
    return 0;
}
