// Fuzzes what the master server and the connection-test service send: byte 0
// picks the receiver. Even: the rest is a reply handed to the master-server
// client as if its server sent it (host lists, row IDs, redirects, texts and
// the rest). Odd: the rest is sent by a connection-test service's peer over
// 127.0.0.1 to the connection tester's own peer, whose update reads it while
// a NAT-type test runs; a test that ended is started again.
#include <cstdlib>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "External/RakNet/PeerInterface.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"

namespace
{
NetworkManager* s_Network = nullptr;
MasterServerInterface* s_Master = nullptr;
RakNet::PeerInterface* s_Service = nullptr;
double s_Now = 1000.0;

double Clock()
{
    return s_Now;
}

int PrivateIPs(char slots[kMaxIPs][kIPTextSize])
{
    std::snprintf(slots[0], kIPTextSize, "10.0.0.2");
    return 1;
}

RakNet::SystemAddress ServiceAddress()
{
    return RakNet::SystemAddress("127.0.0.1", s_Service->GetInternalID().port);
}

// Runs the tester until its peer is connected to the service, a NAT-type
// test running.
void StartTest()
{
    s_Now += 100.0;
    s_Network->TestConnection(true, true);
    ConnectionTester* tester = s_Network->GetConnectionTester();
    for (int i = 0; i < 2000 && tester->GetPeer()->GetConnectionState(ServiceAddress()) != RakNet::kIsConnected; ++i)
    {
        s_Network->NetworkUpdate();
        while (RakNet::Packet* p = s_Service->Receive())
            s_Service->DeallocatePacket(p);
        RakNet::RakSleep(1);
    }
}

// The peers' service threads stop before the process's static objects go:
// a thread still receiving while they are destroyed would read freed memory.
void StopPeers()
{
    if (ConnectionTester* tester = s_Network != nullptr ? s_Network->GetConnectionTester() : nullptr)
        if (tester->GetPeer() != nullptr)
            tester->GetPeer()->Shutdown(0);
    if (s_Master != nullptr && s_Master->GetPeer() != nullptr)
        s_Master->GetPeer()->Shutdown(0);
    if (s_Network != nullptr && s_Network->GetPeer() != nullptr)
        s_Network->GetPeer()->Shutdown(0);
    if (s_Service != nullptr)
        s_Service->Shutdown(0);
}

void Initialize()
{
    if (!InitializeFuzzEngine(kFuzzWithClasses))
        return;
    std::atexit(&StopPeers);
    RakNet::PeerInterface::SetDefaultBindAddress("127.0.0.1");
    NetworkManager::SetClockFunction(&Clock);
    SetGetIPsFunction(&PrivateIPs);
    s_Network = static_cast<NetworkManager*>(Object::Produce(CLASS_NetworkManager, 0, kMemBaseObject, kCreateRegistered));
    s_Master = static_cast<MasterServerInterface*>(Object::Produce(CLASS_MasterServerInterface, 0, kMemBaseObject, kCreateRegistered));
    SetManagerPtrInContext(ManagerContext::kNetworkManager, s_Network);
    SetManagerPtrInContext(ManagerContext::kMasterServerInterface, s_Master);
    s_Master->SetAddress(RakNet::SystemAddress("127.0.0.1", 9));
    s_Service = RakNet::CreatePeer();
    RakNet::SocketDescriptor socket(0, "127.0.0.1");
    s_Service->Startup(4, 1, &socket, 1);
    s_Service->SetMaximumIncomingConnections(4);
    s_Network->SetConnTesterAddress(ServiceAddress());
    StartTest();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    if (size < 2)
        return 0;
    std::vector<unsigned char> bytes(data + 1, data + size);
    if ((data[0] & 1) == 0)
    {
        RakNet::Packet packet;
        packet.systemAddress = s_Master->GetAddress();
        packet.data = bytes.data();
        packet.length = unsigned(bytes.size());
        packet.bitSize = packet.length * 8;
        s_Master->ProcessPacket(&packet);
        // A redirect moves the client: it keeps talking to the same place.
        s_Master->SetAddress(RakNet::SystemAddress("127.0.0.1", 9));
        s_Master->GetPeer()->Shutdown(0);
        return 0;
    }
    ConnectionTester* tester = s_Network->GetConnectionTester();
    if (tester->GetTestType() == ConnectionTester::kNoTest || !tester->GetPeer()->IsActive())
        StartTest();
    const RakNet::SystemAddress testerAddress("127.0.0.1", tester->GetPeer()->GetInternalID().port);
    s_Service->Send(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()), RakNet::kPriorityHigh, RakNet::kReliableOrdered, 0,
                    testerAddress, false);
    // The tester reads what arrives within a few frames.
    for (int i = 0; i < 5; ++i)
    {
        s_Network->NetworkUpdate();
        while (RakNet::Packet* p = s_Service->Receive())
            s_Service->DeallocatePacket(p);
        RakNet::RakSleep(1);
    }
    return 0;
}
