// The connection tester: a peer of its own that asks a connection-test
// server whether this machine's address is public and its server's port
// reachable, or what kind of address translator it sits behind. Driven by
// the network manager on the main thread.
#pragma once

#include "External/RakNet/NatTypeDetectionClient.h"
#include "External/RakNet/RakNetTypes.h"

class NetworkManager;
namespace RakNet
{
class PeerInterface;
}

// What a test found, as the scripts are told.
enum ConnectionTesterStatus
{
    kConnTestError = -2,
    kConnTestUndetermined = -1,
    kConnTestPublicIPIsConnectable = 2,
    kConnTestPublicIPPortBlocked = 3,
    kConnTestPublicIPNoServerStarted = 4,
    kConnTestLimitedNATPunchthroughPortRestricted = 5,
    kConnTestLimitedNATPunchthroughSymmetric = 6,
    kConnTestNATPunchthroughFullCone = 7,
    kConnTestNATPunchthroughAddressRestrictedCone = 8,
};

class ConnectionTester
{
public:
    enum TestType
    {
        kNoTest = 0,
        kNATTypeTest = 1,
        kPublicAddressTest = 2,
    };
    // How long an error blocks a new attempt, and how long a test may run.
    static constexpr double kRetryDelay = 60.0;
    static constexpr double kTestTimeout = 61.0;

    // The manager it reports to and whose server it tests.
    ConnectionTester(const RakNet::SystemAddress& testServer, NetworkManager& manager);
    ~ConnectionTester();
    ConnectionTester(const ConnectionTester&) = delete;
    ConnectionTester& operator=(const ConnectionTester&) = delete;

    void SetAddress(const RakNet::SystemAddress& address);
    int RunTest(bool forceNATType);
    int Update();
    void StartTest();
    void FinishTest(int status);
    void ReportTestSucceeded();

    int GetStatus() const { return m_ConnStatus; }
    int GetTestType() const { return m_TestType; }
    const RakNet::SystemAddress& GetAddress() const { return m_Address; }
    RakNet::PeerInterface* GetPeer() { return m_Peer; }

    // The connection-test status of a NAT type from the detection result.
    static int StatusFromNATType(int natType);

private:
    void ShutdownPeer();
    // Handles one packet of the tester's peer.
    void HandlePacket(const RakNet::Packet& packet);

    NetworkManager& m_Manager;
    int m_ConnStatus = kConnTestUndetermined;
    int m_TestType = kNoTest;
    RakNet::PeerInterface* m_Peer = nullptr;
    RakNet::NatTypeDetectionClient* m_NatTypeDetection = nullptr;
    RakNet::SystemAddress m_Address;
    double m_Timestamp = 0;
};
