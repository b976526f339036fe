// Writes the seed corpus of fuzz_natfacilitator: the facilitator double's
// answers (Tools/NetworkServices) recorded on two peers that connect to it
// over 127.0.0.1, one asking for the other: a punch on both sides, a target
// that is not connected, and a failed punch on both sides; each once after a
// byte that keeps the client's connection and once after one that connects
// it again.
// Usage: make_seeds_natfacilitator <corpus folder>
#include <cstdio>
#include <string>
#include <vector>

#include "External/RakNet/BitStream.h"
#include "External/RakNet/NatPunchthroughClient.h"
#include "External/RakNet/PeerInterface.h"
#include "Fuzz/FuzzSeedWriter.h"
#include "Tools/NetworkServices/NetworkServices.h"

namespace
{
// What the peers receive (application messages only) while the facilitator
// serves, until `count` have arrived or two seconds passed.
std::vector<std::vector<uint8_t>> Record(std::vector<RakNet::PeerInterface*> peers, NetworkServiceDouble& service, size_t count)
{
    std::vector<std::vector<uint8_t>> got;
    const RakNet::Time end = RakNet::GetTime() + 2000;
    while (got.size() < count && RakNet::GetTime() < end)
    {
        service.Serve();
        for (RakNet::PeerInterface* peer : peers)
            while (RakNet::Packet* p = peer->Receive())
            {
                if (p->length > 0 && !RakNet::IsTransportIdentifier(p->data[0]))
                    got.emplace_back(p->data, p->data + p->length);
                peer->DeallocatePacket(p);
            }
        RakNet::RakSleep(1);
    }
    return got;
}

bool Connect(RakNet::PeerInterface& peer, NetworkServiceDouble& service)
{
    const RakNet::SystemAddress to = service.Address();
    peer.Connect("127.0.0.1", to.port, nullptr, 0);
    const RakNet::Time end = RakNet::GetTime() + 2000;
    while (peer.GetConnectionState(to) != RakNet::kIsConnected && RakNet::GetTime() < end)
    {
        service.Serve();
        while (RakNet::Packet* p = peer.Receive())
            peer.DeallocatePacket(p);
        RakNet::RakSleep(1);
    }
    // The facilitator takes the connection in.
    for (int i = 0; i < 20; ++i)
    {
        service.Serve();
        RakNet::RakSleep(1);
    }
    return peer.GetConnectionState(to) == RakNet::kIsConnected;
}

void Ask(RakNet::PeerInterface& peer, const RakNet::SystemAddress& facilitator, const RakNet::RakNetGUID& target)
{
    RakNet::BitStream request;
    request.Write(uint8_t(RakNet::kIdNatPunchthroughRequest));
    request.Write(target);
    peer.Send(&request, RakNet::kPriorityHigh, RakNet::kReliableOrdered, 0, facilitator, false);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    RakNet::PeerInterface::SetDefaultBindAddress("127.0.0.1");
    FacilitatorDouble facilitator;
    RakNet::PeerInterface client, server;
    RakNet::SocketDescriptor clientSocket(0, "127.0.0.1"), serverSocket(0, "127.0.0.1");
    if (!facilitator.Start(0) || client.Startup(4, 1, &clientSocket, 1) != RakNet::kStarted ||
        server.Startup(4, 1, &serverSocket, 1) != RakNet::kStarted || !Connect(client, facilitator) || !Connect(server, facilitator))
    {
        std::fprintf(stderr, "the facilitator double did not start\n");
        return 1;
    }
    std::vector<std::vector<uint8_t>> replies;
    for (bool fail : {false, true})
    {
        facilitator.failPunch = fail;
        Ask(client, facilitator.Address(), server.GetMyGUID());
        for (std::vector<uint8_t>& r : Record({&client, &server}, facilitator, 2))
            replies.push_back(r);
    }
    Ask(client, facilitator.Address(), RakNet::RakNetGUID(0x1234));
    for (std::vector<uint8_t>& r : Record({&client}, facilitator, 1))
        replies.push_back(r);
    int written = 0;
    for (size_t i = 0; i < replies.size(); ++i)
        for (uint8_t reconnect : {0, 1})
        {
            std::vector<uint8_t> seed = replies[i];
            seed.insert(seed.begin(), reconnect);
            written += WriteSeedFile(folder + "/reply_" + std::to_string(i) + (reconnect ? "_reconnect" : ""), seed) ? 1 : 0;
        }
    client.Shutdown(0);
    server.Shutdown(0);
    facilitator.Stop();
    std::printf("%d seeds\n", written);
    return written >= 8 ? 0 : 1;
}
