/*
 * Runs one connection test at a time over its own peer and keeps the last result as a status.
 * RunTest chooses the kind of test and starts connecting; when Update receives the server's
 * acceptance, HandlePacket calls StartTest, which sends the actual request. A reply, a failure or
 * the timeout ends the test. m_TestType is the running state, and m_Timestamp serves both the time
 * limit and the pause after an error. Update has to be called regularly, because packets and the
 * timeout are handled there.
 */
#include "Runtime/Network/ConnectionTester.h"

#include "External/RakNet/BitStream.h"
#include "External/RakNet/PeerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
void LogPlain(const char* text)
{
    DebugStringToFile(text, 0, "", 0, kLog);
}
} // namespace

ConnectionTester::ConnectionTester(const RakNet::SystemAddress& testServer, NetworkManager& manager)
    : m_Manager(manager), m_Address(testServer)
{
    m_Peer = RakNet::CreatePeer();
    m_NatTypeDetection = new RakNet::NatTypeDetectionClient();
    m_Peer->AttachPlugin(m_NatTypeDetection);
}

ConnectionTester::~ConnectionTester()
{
    // The peer holds a pointer to the plugin, so it is detached before being deleted.
    m_Peer->DetachPlugin(m_NatTypeDetection);
    delete m_NatTypeDetection;
    RakNet::DestroyPeer(m_Peer);
}

void ConnectionTester::ShutdownPeer()
{
    // Allows up to 200 ms for closing the connection. The peer object remains, and RunTest starts
    // it again when needed.
    m_Peer->Shutdown(200, 0, RakNet::kPriorityLow);
}

void ConnectionTester::SetAddress(const RakNet::SystemAddress& address)
{
    m_Address = address;
    // A result for the old address says nothing about the new one. The reset also drops a running
    // test and lifts the pause after an error.
    m_ConnStatus = kConnTestUndetermined;
    m_TestType = kNoTest;
    ShutdownPeer();
}

// The two numberings differ, so each type is mapped by hand: type 0 gives status 2 and type 3
// gives status 5. A type outside 0 to 4 is an error.
int ConnectionTester::StatusFromNATType(int natType)
{
    switch (natType)
    {
    case 0:
        return kConnTestPublicIPIsConnectable;
    case 1:
        return kConnTestNATPunchthroughFullCone;
    case 2:
        return kConnTestNATPunchthroughAddressRestrictedCone;
    case 3:
        return kConnTestLimitedNATPunchthroughPortRestricted;
    case 4:
        return kConnTestLimitedNATPunchthroughSymmetric;
    default:
        return kConnTestError;
    }
}

// Returns at once; kConnTestUndetermined means the test is under way and its result will come
// through Update. An earlier finished result does not block a call, which then starts a new test.
int ConnectionTester::RunTest(bool forceNATType)
{
    if (m_ConnStatus == kConnTestError)
    {
        // An error blocks new attempts for a minute from its test's start.
        if (NetworkManager::Clock() - m_Timestamp <= kRetryDelay)
            return kConnTestError;
        // The pause is over. After an error in a test started at 100 s, a call at 160 s still
        // returns the error and one at 160.5 s gets here.
        m_Timestamp = NetworkManager::Clock();
        m_ConnStatus = kConnTestUndetermined;
    }
    if (m_TestType > kNoTest)
        return kConnTestUndetermined;
    if (!m_Peer->IsActive())
    {
        // Port 0 lets the system pick a free port, so the tester does not compete with the game
        // server for its port.
        RakNet::SocketDescriptor socket(0, "");
        if (m_Peer->Startup(2, 1, &socket, 1) != RakNet::kStarted)
        {
            m_Manager.NetworkError(nullptr, "Failed to initialize network connection before NAT test.");
            m_ConnStatus = kConnTestError;
            return kConnTestError;
        }
    }
    // Taken before connecting, so the time limit covers the connection attempt as well as the
    // test.
    m_Timestamp = NetworkManager::Clock();
    // The text form without the port, which Connect takes separately.
    const std::string host = m_Address.ToString(false);
    if (!CheckForPublicAddress() || forceNATType)
    {
        if (m_Peer->GetConnectionState(m_Address) != RakNet::kIsConnected)
        {
            m_Manager.NetworkInfo(nullptr, "Connecting to connection tester at %s", m_Address.ToString().c_str());
            if (m_Peer->Connect(host.c_str(), m_Address.port, nullptr, 0) != RakNet::kConnectionAttemptStarted)
            {
                m_Manager.NetworkError(nullptr, "Failed to connect to connection tester during NAT test.");
                m_ConnStatus = kConnTestError;
                return kConnTestError;
            }
        }
        // Only noted here; StartTest reads it once the connection is accepted.
        m_TestType = kNATTypeTest;
    }
    else
    {
        m_Manager.NetworkInfo(nullptr, "Starting public address connection test.");
        // With no server running there is nothing to reach, so the answer is known without asking
        // and the peer is shut again.
        if (!m_Manager.IsServer())
        {
            m_ConnStatus = kConnTestPublicIPNoServerStarted;
            ShutdownPeer();
            return m_ConnStatus;
        }
        if (m_Peer->Connect(host.c_str(), m_Address.port, nullptr, 0) != RakNet::kConnectionAttemptStarted)
        {
            m_Manager.NetworkError(nullptr, "Failed to connect the connection tester.");
            m_ConnStatus = kConnTestError;
            return kConnTestError;
        }
        m_TestType = kPublicAddressTest;
    }
    m_ConnStatus = kConnTestUndetermined;
    return m_ConnStatus;
}

void ConnectionTester::StartTest()
{
    if (m_TestType == kNATTypeTest)
    {
        m_Manager.NetworkInfo(nullptr, "Starting NAT connection test.");
        // The answer comes back as a kIdNatTypeDetectionResult packet.
        m_NatTypeDetection->DetectNATType(m_Address);
        return;
    }
    if (m_TestType != kPublicAddressTest)
        return;
    RakNet::PeerInterface* managerPeer = m_Manager.GetPeer();
    // The port belongs to the manager's peer, not the tester's, since the game server is what must
    // be reachable. It is 0 when that peer is not running.
    const int32_t port = managerPeer && managerPeer->IsActive() ? int32_t(managerPeer->GetInternalID().port) : 0;
    RakNet::BitStream request;
    // The request is the message byte followed by a 32-bit port, 5 bytes in all.
    request.Write(uint8_t(kNetMsgConnTestRequest));
    request.Write(port);
    m_Peer->Send(&request, RakNet::kPriorityHigh, RakNet::kReliable, 0, m_Address, false);
    m_Manager.NetworkInfo(nullptr, "Connection Tester requesting test on external IP and port %d", int(port));
}

void ConnectionTester::FinishTest(int status)
{
    // Clearing the type lets RunTest begin another test, and the shutdown makes the peer inactive,
    // which ends the receive loop in Update.
    m_ConnStatus = status;
    m_TestType = kNoTest;
    ShutdownPeer();
}

// HandlePacket knows only a failure reply for the public address test, so its success has to be
// reported through this call.
void ConnectionTester::ReportTestSucceeded()
{
    FinishTest(kConnTestPublicIPIsConnectable);
}

void ConnectionTester::HandlePacket(const RakNet::Packet& packet)
{
    // Needs at least one byte, which Update checks before calling.
    const uint8_t id = packet.data[0];
    NetworkManager* manager = &m_Manager;
    switch (id)
    {
    case RakNet::kIdConnectionRequestAccepted:
        StartTest();
        break;
    case RakNet::kIdConnectionAttemptFailed:
        m_Manager.NetworkInfo(nullptr, "Failed to connect to connection tester at %s", packet.systemAddress.ToString().c_str());
        FinishTest(kConnTestError);
        break;
    case RakNet::kIdAlreadyConnected:
        manager->NetworkInfo(nullptr, "Already connected to connection tester, attempting to trigger new test.");
        // An existing connection is as good as a new one, so the test starts as it would after an
        // acceptance.
        StartTest();
        break;
    case RakNet::kIdNoFreeIncomingConnections:
        m_Manager.NetworkError(nullptr, "The connection tester is not accepting new connections, test finished.");
        FinishTest(kConnTestError);
        break;
    case RakNet::kIdDisconnectionNotification:
        manager->NetworkInfo(nullptr, "Disconnected from connection tester.");
        FinishTest(kConnTestError);
        break;
    case RakNet::kIdConnectionLost:
        m_Manager.NetworkError(nullptr, "Lost connection to connection tester.");
        FinishTest(kConnTestError);
        break;
    case RakNet::kIdConnectionBanned:
        manager->NetworkInfo(nullptr, "The connection tester has banned this connection.");
        FinishTest(kConnTestError);
        break;
    case RakNet::kIdNatTypeDetectionResult:
    {
        // The type is byte 1; a result without it is no result.
        if (packet.length < 2)
        {
            manager->NetworkInfo(nullptr, "Received invalid message type %d from connection tester at %s", int(id),
                                 packet.systemAddress.ToString().c_str());
            break;
        }
        const int status = StatusFromNATType(packet.data[1]);
        if (status == kConnTestError)
            m_Manager.NetworkError(nullptr, "Connection Tester returned invalid NAT type.");
        FinishTest(status);
        break;
    }
    case kNetMsgConnTestFailed:
        // A blocked port is a result, not an error, so no pause follows it.
        FinishTest(kConnTestPublicIPPortBlocked);
        break;
    default:
        manager->NetworkInfo(nullptr, "Received invalid message type %d from connection tester at %s", int(id),
                             packet.systemAddress.ToString().c_str());
        break;
    }
}

int ConnectionTester::Update()
{
    // Comes before the test for an active peer, so a test without one still ends. The pause counts
    // from the same start: a test begun at 0 s times out at 61 s, when the 60 s are already over,
    // and RunTest may try again at once.
    if (m_TestType > kNoTest && NetworkManager::Clock() - m_Timestamp >= kTestTimeout)
    {
        LogPlain("Timeout during connection test");
        m_TestType = kNoTest;
        m_ConnStatus = kConnTestError;
        return m_ConnStatus;
    }
    if (!m_Peer->IsActive() || m_TestType == kNoTest)
        return m_ConnStatus;
    // Checked on each turn because HandlePacket can finish the test and shut the peer.
    while (m_Peer->IsActive())
    {
        RakNet::Packet* packet = m_Peer->Receive();
        if (packet == nullptr)
            break;
        // Only the test server speaks to the tester's peer.
        if (packet->length > 0 && packet->systemAddress == m_Address)
            HandlePacket(*packet);
        m_Peer->DeallocatePacket(packet);
    }
    return m_ConnStatus;
}
