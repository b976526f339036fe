// Writes the seed corpus of fuzz_master_server: the replies of the master
// server's and the connection-test service's doubles, recorded on a peer
// that asks them over 127.0.0.1 (row IDs, host lists, an unknown game type,
// a redirect, a text; NAT types and a failed port test), each after the byte
// that picks the receiver.
// Usage: make_seeds_master_server <corpus folder>
#include <cstdio>
#include <string>
#include <vector>

#include "External/RakNet/LightweightDatabaseClient.h"
#include "External/RakNet/NatTypeDetectionClient.h"
#include "External/RakNet/PeerInterface.h"
#include "Fuzz/FuzzSeedWriter.h"
#include "Tools/NetworkServices/NetworkServices.h"

namespace
{
// What `peer` receives (application messages only) while `service` serves,
// until `count` have arrived or two seconds passed.
std::vector<std::vector<uint8_t>> Record(RakNet::PeerInterface& peer, NetworkServiceDouble& service, size_t count)
{
    // The service runs on this same thread, so it answers only while the loop calls Serve. The
    // count is checked between rounds and not inside the inner loop, which empties the peer's
    // queue; the result can therefore hold more than `count` messages, or fewer after the timeout.
    std::vector<std::vector<uint8_t>> got;
    const RakNet::Time end = RakNet::GetTime() + 2000;
    while (got.size() < count && RakNet::GetTime() < end)
    {
        service.Serve();
        while (RakNet::Packet* p = peer.Receive())
        {
            // Transport messages are left out of the result, but they are still handed back below:
            // every packet from Receive must be deallocated on the same peer.
            if (!RakNet::IsTransportIdentifier(p->data[0]))
                got.emplace_back(p->data, p->data + p->length);
            peer.DeallocatePacket(p);
        }
        RakNet::RakSleep(1);
    }
    return got;
}

// Starts the connection and then pumps both ends until the peer reports it as made or two seconds
// pass. Packets that arrive meanwhile are dropped, so connection notices do not end up among the
// recorded replies. The state is read once more at the end, so a timeout returns false.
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
    return peer.GetConnectionState(to) == RakNet::kIsConnected;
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
    MasterServerDouble master;
    ConnectionTesterDouble tester;
    RakNet::PeerInterface peer;
    RakNet::SocketDescriptor socket(0, "127.0.0.1");
    // The order matters: both doubles must listen and the peer must be started before Connect can
    // reach them, and the short-circuit stops at the first step that fails.
    if (!master.Start(0) || !tester.Start(0) || peer.Startup(4, 1, &socket, 1) != RakNet::kStarted || !Connect(peer, master) ||
        !Connect(peer, tester))
    {
        std::fprintf(stderr, "the doubles did not start\n");
        return 1;
    }
    RakNet::LightweightDatabaseClient database;
    // The client sends its updates and queries through the peer it is attached to, so this
    // precedes the calls below. It is detached once the master server's replies are recorded.
    peer.AttachPlugin(&database);
    const unsigned char version[3] = {2, 0, 0};
    RakNet::DatabaseCellUpdate cells[3];
    cells[0].SetColumnName("Game name");
    cells[0].columnType = RakNet::DataStructures::Table::STRING;
    cells[0].cellValue.Set("Arena");
    cells[1].SetColumnName("IP address");
    cells[1].columnType = RakNet::DataStructures::Table::BINARY;
    // The explicit length keeps the padding: 8 characters and 8 zero bytes make 16. Built from the
    // pointer alone, the string would end at the first zero.
    cells[1].cellValue.Set(std::string("10.0.0.2\0\0\0\0\0\0\0\0", 16));
    cells[2].SetColumnName("Port");
    cells[2].cellValue.Set(25000.0);
    for (int i = 0; i < 3; ++i)
        database.UpdateRow("Shooter", version, nullptr, RakNet::RUM_UPDATE_OR_ADD_ROW, false, 0, cells, 3, master.Address(), false);
    database.QueryTable("Shooter", version, nullptr, master.Address(), false);
    database.QueryTable("Racer", version, nullptr, master.Address(), false);
    // The peer was bound to port 0, so its real port is known only at run time and has to be asked
    // for here.
    master.SendRedirect(RakNet::SystemAddress("127.0.0.1", peer.GetInternalID().port), RakNet::SystemAddress("127.0.0.1", 23466),
                        RakNet::SystemAddress("127.0.0.1", 50005));
    master.SendText(RakNet::SystemAddress("127.0.0.1", peer.GetInternalID().port), "Welcome");
    // Seven replies are awaited: three row updates, two queries, the redirect and the text.
    std::vector<std::vector<uint8_t>> replies = Record(peer, master, 7);
    peer.DetachPlugin(&database);
    for (int type = 0; type <= 5; ++type)
    {
        // Set before the request goes out, because the double answers during the Record call that
        // follows. Each of the six types gives one reply, prefixed with 1 for the other receiver.
        tester.natType = type;
        const char request = char(RakNet::kIdNatTypeDetectionRequest);
        peer.Send(&request, 1, RakNet::kPriorityHigh, RakNet::kReliable, 0, tester.Address(), false);
        for (std::vector<uint8_t>& r : Record(peer, tester, 1))
        {
            r.insert(r.begin(), 1);
            replies.push_back(r);
        }
    }
    tester.reachable = false;
    const unsigned char portTest[5] = {253, 0, 0, 0x30, 0x39};
    peer.Send(reinterpret_cast<const char*>(portTest), 5, RakNet::kPriorityHigh, RakNet::kReliable, 0, tester.Address(), false);
    for (std::vector<uint8_t>& r : Record(peer, tester, 1))
    {
        r.insert(r.begin(), 1);
        replies.push_back(r);
    }
    int written = 0;
    for (size_t i = 0; i < replies.size(); ++i)
    {
        std::vector<uint8_t> seed = replies[i];
        // The master server's replies are picked by an even first byte.
        if (seed.empty() || seed[0] != 1)
            seed.insert(seed.begin(), 0);
        written += WriteSeedFile(folder + "/reply_" + std::to_string(i), seed) ? 1 : 0;
    }
    std::printf("%d seeds\n", written);
    // The calls to Record ask for 7 + 6 + 1 = 14 messages. Ten written files are enough for
    // success, so a few replies that time out do not fail the run.
    return written >= 10 ? 0 : 1;
}
