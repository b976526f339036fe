// Test doubles of the services that help peers find each other: each is a
// transport peer on 127.0.0.1 (port 0 picks one; Address reads it back) that
// answers what it receives on Serve and logs what it did, for tests to read.
// They run on the thread that calls Serve.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "External/RakNet/RakNetTypes.h"
#include "External/RakNet/TableSerializer.h"

namespace RakNet
{
class PeerInterface;
}

class NetworkServiceDouble
{
public:
    NetworkServiceDouble();
    virtual ~NetworkServiceDouble();
    NetworkServiceDouble(const NetworkServiceDouble&) = delete;
    NetworkServiceDouble& operator=(const NetworkServiceDouble&) = delete;

    // Listens on 127.0.0.1:port; false when the port is taken.
    bool Start(unsigned short port);
    void Stop();
    RakNet::SystemAddress Address() const;
    RakNet::PeerInterface* GetPeer() { return m_Peer; }
    // Handles everything received so far.
    void Serve();
    const std::vector<std::string>& Log() const { return m_Log; }
    bool Logged(const std::string& fragment) const;

protected:
    virtual void Handle(RakNet::Packet& packet) = 0;
    void Write(const std::string& line) { m_Log.push_back(line); }
    bool SendTo(const RakNet::SystemAddress& to, const unsigned char* data, unsigned length);

    RakNet::PeerInterface* m_Peer;
    std::vector<std::string> m_Log;
};

// Introduces two connected peers to each other by GUID.
class FacilitatorDouble : public NetworkServiceDouble
{
public:
    // Answers every request with a failure instead of introducing.
    bool failPunch = false;
    // Leaves requests unanswered (logged as held).
    bool holdRequests = false;

protected:
    void Handle(RakNet::Packet& packet) override;

private:
    std::map<uint64_t, RakNet::SystemAddress> m_Connected;
};

// Answers NAT-type requests with `natType`, and a port test (253) by
// connecting back to the named port on 127.0.0.1 or, when `reachable` is
// false, with 254.
class ConnectionTesterDouble : public NetworkServiceDouble
{
public:
    int natType = 0;
    bool reachable = true;
    int requests = 0;

protected:
    void Handle(RakNet::Packet& packet) override;
};

// The relay proxy: grants servers a relay port (136), joins a client to the
// server its 132 names (as a relayed 131 with the proxy's version, then the
// client's protocol version), forwards a client's 133 messages to its server
// as 135 with the client's address, passes a server's 134 to the named
// client (an inner 129 as the plain 129, anything else as 135 with the
// server's address), and tells the server of a client that left (a relayed
// 19).
class ProxyDouble : public NetworkServiceDouble
{
public:
    uint16_t relayPort = 10000;
    // Answers 136 with port 0.
    bool refuseRelay = false;
    int32_t proxyVersion = 1;

protected:
    void Handle(RakNet::Packet& packet) override;

private:
    void Relay(const RakNet::SystemAddress& to, uint8_t id, const RakNet::SystemAddress& about, const unsigned char* data, unsigned length);

    std::vector<RakNet::SystemAddress> m_Servers;
    std::map<RakNet::SystemAddress, RakNet::SystemAddress> m_ClientServer;
};

// The master server: a table per game type whose rows have four columns of
// the service's own (row, sender's address, its port, update count), the
// host's eight cells by name, and the sender's GUID. A row update is
// answered with 200 and the row ID, a query with 78 and the table (79 for
// an unknown game type); removals delete the row. Tests send redirects (201)
// and texts (202), and refuse connections as banned through the peer.
class MasterServerDouble : public NetworkServiceDouble
{
public:
    void SendRedirect(const RakNet::SystemAddress& to, const RakNet::SystemAddress& master, const RakNet::SystemAddress& facilitator);
    void SendText(const RakNet::SystemAddress& to, const std::string& text);
    // Adds a row made by the test to the table of the game type.
    void AddRow(const std::string& gameType, const RakNet::DataStructures::Table::Row& row);
    // The table of a game type; null when there is none.
    const RakNet::DataStructures::Table* Find(const std::string& gameType) const;
    // The columns every table has.
    static RakNet::DataStructures::Table NewTable();
    int updates = 0;
    int queries = 0;

protected:
    void Handle(RakNet::Packet& packet) override;

private:
    std::map<std::string, RakNet::DataStructures::Table> m_Tables;
    uint32_t m_NextRow = 1;
};
