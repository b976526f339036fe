// The network view component (class 148): a game object's network identity,
// the one component of it whose state is kept in step across the session,
// how that state travels (not at all, reliably with delta records, or
// unreliably), and which players have been sent its initial state and are in
// its scope. The network manager keeps every view in its lists. Main thread only.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "External/RakNet/RakNetTypes.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/dynamic_bitset.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Utilities/LinkedList.h"

namespace Orvik
{
class Component;
}

// What scripts are told about received state and calls.
struct NetworkMessageInfo
{
    double timestamp = -1.0; // seconds; -1 when unknown
    int sender = -1;         // the sender's player index; -1 when unknown
    NetworkViewID viewID;
};

class NetworkView : public Behaviour
{
public:
    enum StateSynchronization
    {
        kNoStateSynch = 0,
        kReliableDeltaCompressed = 1,
        kUnreliable = 2,
    };
    typedef ListNode<NetworkView> NetworkViewNode;

    NetworkView(MemLabelId label = kMemBaseObject, ObjectCreationMode mode = kCreateRegistered);
    ~NetworkView() override;

    int GetClassIDVirtualInternal() const override { return CLASS_NetworkView; }
    static int GetClassIDStatic() { return CLASS_NetworkView; }
    static void RegisterClass();
    // Hands RegisterRPC to the scripting host, which names every RPC method
    // of a script class when it caches the class.
    static void InitializeClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    DECLARE_OBJECT_SERIALIZE()

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Keeps an observed object that exists, else observes the Transform.
    void Reset() override;
    void Update() override {}
    void AddToManager() override;
    void RemoveFromManager() override;
    // Outside play only: a new scene ID for a view without one, else the
    // stored one validated.
    void SetupSceneViewID();

    Orvik::Component* GetObserved() const;
    void SetObserved(Orvik::Component* component);
    int GetStateSynchronization() const { return m_StateSynchronization; }
    // Takes effect at the next AddToManager.
    void SetStateSynchronization(int mode) { m_StateSynchronization = mode; }
    const NetworkViewID& GetViewID() const { return m_ViewID; }
    void SetViewID(const NetworkViewID& id);
    const RakNet::SystemAddress& GetOwnerAddress() const { return m_OwnerAddress; }
    unsigned GetGroup() const { return m_Group; }
    void SetGroup(unsigned group);
    bool HasReceivedInitialState() const { return m_HasReceivedInitialState; }
    void ClearInitStateAndOwner();

    // Scope and initial state, by player init index.
    void SetScope(unsigned index, bool inScope);
    bool SetPlayerScope(int playerIndex, bool inScope);
    bool CheckScope(unsigned index);
    bool GetInitStateStatus(unsigned index) const;
    void SetInitState(unsigned index, bool sent);

    // State synchronisation. Pack writes one state message (after the proxy
    // byte of a proxied client, the timestamp and the identifier, 127 or 128)
    // and gives whether it carries a change.
    bool Pack(RakNet::BitStream& stream, std::vector<char>* newState, const char* previousState, int previousSize, uint8_t messageID);
    // To the players selected by `target` (broadcast: all but it): updates
    // to those served before, the initial state to those in scope for the
    // first time.
    void Send(const RakNet::SystemAddress& target, bool broadcast);
    void SendToAllButOwner() { Send(m_OwnerAddress, true); }
    // Applies a state message positioned after the view ID.
    void Unpack(RakNet::BitStream& stream, const NetworkMessageInfo& info, uint8_t messageID);

    // Remote procedure calls on this view's scripts. The stream holds the
    // view ID, the mode (3 bits), for a call to one player a relay bit (and
    // when set the player index the server passes it on to), then the
    // arguments.
    void RPCCall(const std::string& name, int mode, MonoArray* arguments);
    void RPCCallSpecificTarget(const std::string& name, int playerIndex, MonoArray* arguments);
    // The transport's handler of every scripted call name.
    static void NetworkViewRPCCallScript(RakNet::RPCParameters* parameters);
    // Registers a scripted call name with the network manager (and with
    // every manager made later).
    static void RegisterRPC(const char* name);
    static const std::set<std::string>& GetScriptedRPCNames();

    const NetworkViewNode& GetNode() const { return m_Node; }
    const NetworkViewNode& GetAllNode() const { return m_AllNode; }

private:
    struct Recipient
    {
        RakNet::SystemAddress address;
        bool relayed;
    };
    void SendState(const std::vector<Recipient>& to, RakNet::BitStream& stream, int reliability, bool initial);

    NetworkViewID m_ViewID;
    PPtr<Orvik::Component> m_Observed;
    RakNet::SystemAddress m_OwnerAddress;
    unsigned m_Group = 0;
    int m_StateSynchronization = kReliableDeltaCompressed;
    std::vector<char> m_LastPackState;
    std::vector<char> m_LastUnpackState;
    // Storage the sends and receives reuse: the records being written and the
    // players of one send.
    std::vector<char> m_PackScratch;
    std::vector<char> m_UnpackScratch;
    std::vector<Recipient> m_UpdateScratch;
    std::vector<Recipient> m_InitialScratch;
    dynamic_bitset m_InitState;
    dynamic_bitset m_Scope;
    NetworkViewNode m_Node;
    NetworkViewNode m_AllNode;
    bool m_HasReceivedInitialState = false;
};
