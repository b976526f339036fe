// Network views on one manager in this process: the component's stored form,
// its lists, its accessors and its scope and initial-state bits; and state
// between a server here and clients in processes of their own, and through
// the relay proxy between a server and a client in this process.
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "External/RakNet/PeerInterface.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Interfaces/IAnimationStateNetworkProvider.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/ChildProcess.h"
#include "Testing/EngineClasses.h"
#include "Testing/ManualClock.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Testing/TransferTestSupport.h"
#include "Tools/NetworkServices/NetworkServices.h"

namespace
{
void RegisterViewClasses()
{
    RegisterObjectModelClasses();
    RegisterClass_TimeManager();
    RegisterClass_InputManager();
    RegisterClass_NetworkManager();
    RegisterClass_NetworkView();
    RegisterClass_ZeruVizorozud();
    RegisterClass_MonoScript();
    RegisterClass_MonoManager();
}

class NetworkViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterEngineClassesOnce(RegisterViewClasses);
        RakNet::PeerInterface::SetDefaultBindAddress("127.0.0.1");
        m_Manager = ProduceObject<NetworkManager>();
        SetManagerPtrInContext(ManagerContext::kNetworkManager, m_Manager);
    }
    void TearDown() override
    {
        for (int id : m_Objects)
        {
            if (Object* object = Object::IDToPointer(id))
                delete_object_internal(object);
        }
        m_Manager->MainThreadCleanup();
        SetManagerPtrInContext(ManagerContext::kNetworkManager, nullptr);
        DestroySingleObject(m_Manager);
    }

    // A game object with a Transform (when asked) and a network view.
    NetworkView& AddView(bool withTransform = true)
    {
        Orvik::GameObject* go = ProduceObject<Orvik::GameObject>();
        go->Reset();
        m_Objects.push_back(go->GetInstanceID());
        if (withTransform)
            m_Objects.push_back(ProduceAndAddComponent(*go, CLASS_Transform, nullptr)->GetInstanceID());
        NetworkView* view = static_cast<NetworkView*>(ProduceAndAddComponent(*go, CLASS_NetworkView, nullptr));
        EXPECT_NE(view, nullptr);
        m_Objects.insert(m_Objects.begin(), view->GetInstanceID());
        view->AwakeFromLoad(kDefaultAwakeFromLoad);
        return *view;
    }
    static NetworkViewID Scene(uint32_t id)
    {
        NetworkViewID v;
        v.SetSceneID(id);
        return v;
    }

    NetworkManager* m_Manager = nullptr;
    std::vector<int> m_Objects;
};

bool Contains(NetworkManager::NetworkViewList& list, const NetworkView& view)
{
    for (ListNode<NetworkView>& node : list)
        if (node.GetData() == &view)
            return true;
    return false;
}
} // namespace

TEST_F(NetworkViewTest, AFreshViewObservesItsTransformAndKeepsALiveObservedObject)
{
    NetworkView& view = AddView();
    ASSERT_NE(view.GetObserved(), nullptr);
    EXPECT_EQ(view.GetObserved(), view.GetGameObject().QueryComponent<Transform>());
    EXPECT_EQ(view.GetStateSynchronization(), NetworkView::kReliableDeltaCompressed);

    NetworkView& other = AddView();
    view.SetObserved(&other);
    view.Reset();
    EXPECT_EQ(view.GetObserved(), &other) << "a live observed object is kept";

    NetworkView& bare = AddView(false);
    EXPECT_EQ(bare.GetObserved(), nullptr);
}

TEST_F(NetworkViewTest, ListsFollowTheModeAndCleanupUnlinksBoth)
{
    NetworkView& synced = AddView();
    NetworkView& plain = AddView();
    plain.SetStateSynchronization(NetworkView::kNoStateSynch);
    synced.AddToManager();
    plain.AddToManager();
    EXPECT_TRUE(Contains(m_Manager->GetAllSources(), synced));
    EXPECT_TRUE(Contains(m_Manager->GetAllSources(), plain));
    EXPECT_TRUE(Contains(m_Manager->GetSources(), synced));
    EXPECT_FALSE(Contains(m_Manager->GetSources(), plain));
    EXPECT_TRUE(Contains(m_Manager->GetNonSyncSources(), plain));

    // A changed mode moves the view at its next AddToManager only.
    plain.SetStateSynchronization(NetworkView::kUnreliable);
    EXPECT_TRUE(Contains(m_Manager->GetNonSyncSources(), plain));
    plain.AddToManager();
    EXPECT_TRUE(Contains(m_Manager->GetSources(), plain));
    EXPECT_FALSE(Contains(m_Manager->GetNonSyncSources(), plain));

    synced.RemoveFromManager();
    EXPECT_FALSE(Contains(m_Manager->GetSources(), synced));
    EXPECT_TRUE(Contains(m_Manager->GetAllSources(), synced));
    plain.MainThreadCleanup();
    EXPECT_FALSE(Contains(m_Manager->GetSources(), plain));
    EXPECT_FALSE(Contains(m_Manager->GetAllSources(), plain));
}

TEST_F(NetworkViewTest, LookupsAndSceneIDs)
{
    NetworkView& a = AddView();
    NetworkView& b = AddView();
    a.AddToManager();
    b.AddToManager();
    a.SetViewID(Scene(4));
    b.SetViewID(Scene(9));
    EXPECT_EQ(m_Manager->ViewIDToNetworkView(Scene(9)), &b);
    {
        LogCapture log;
        EXPECT_EQ(m_Manager->ViewIDToNetworkView(Scene(5)), nullptr);
        EXPECT_EQ(log.Count("View ID SceneID: 5 Level Prefix: 0 not found during lookup. Strange behaviour may occur"), 1)
            << testing::PrintToString(log.Lines());
    }
    EXPECT_EQ(m_Manager->AllocateSceneViewID(), Scene(10));
    EXPECT_EQ(m_Manager->ValidateSceneViewID(&a, Scene(4)), Scene(4)) << "the view's own ID is no clash";
    LogCapture log;
    EXPECT_EQ(m_Manager->ValidateSceneViewID(&a, Scene(9)), Scene(10));
    EXPECT_EQ(m_Manager->ValidateSceneViewID(&a, Scene(0)), Scene(10));
    EXPECT_EQ(log.Count("Fixing invalid scene view ID SceneID: 9 Level Prefix: 0"), 1) << testing::PrintToString(log.Lines());
}

TEST_F(NetworkViewTest, SetGroupRefusesThirtyTwoAndAbove)
{
    NetworkView& view = AddView();
    view.SetGroup(31);
    LogCapture log;
    view.SetGroup(32);
    view.SetGroup(0xFFFFFFFFu);
    EXPECT_EQ(view.GetGroup(), 31u);
    EXPECT_EQ(log.Count("Groups must be between 0 and 31."), 2);
}

TEST_F(NetworkViewTest, ScopeAndInitialStateBits)
{
    NetworkView& view = AddView();
    LogCapture log(LogCapture::kMessages);
    m_Manager->SetDebugLevel(1);
    // Beyond the set a player counts as in scope and is added so, and the
    // players below it that were never named stay in scope.
    EXPECT_TRUE(view.CheckScope(3));
    EXPECT_TRUE(view.CheckScope(0));
    view.SetScope(1, false);
    EXPECT_FALSE(view.CheckScope(1));
    view.SetScope(6, false);
    EXPECT_FALSE(view.CheckScope(6));
    EXPECT_TRUE(view.CheckScope(5));
    EXPECT_EQ(log.Count("Scope index 1 is now out of scope for AllocatedID: 0"), 1) << testing::PrintToString(log.Lines());
    EXPECT_EQ(log.Count("New scope index 6 is now out of scope for AllocatedID: 0"), 1);

    EXPECT_FALSE(view.GetInitStateStatus(2));
    view.SetInitState(2, false);
    EXPECT_FALSE(view.GetInitStateStatus(2));
    EXPECT_FALSE(view.GetInitStateStatus(0)) << "growing leaves the new players unserved";
    view.SetInitState(2, true);
    EXPECT_TRUE(view.GetInitStateStatus(2));
    EXPECT_EQ(log.Count("Initial state being sent to index 2"), 1) << "logged inside the set only";
    view.SetInitState(9, true);
    EXPECT_TRUE(view.GetInitStateStatus(9));
    EXPECT_FALSE(view.GetInitStateStatus(8));
    view.ClearInitStateAndOwner();
    EXPECT_FALSE(view.GetInitStateStatus(2));
    EXPECT_EQ(view.GetOwnerAddress().binaryAddress, 0u);

    log.Clear();
    EXPECT_FALSE(view.SetPlayerScope(4, false));
    EXPECT_EQ(log.Count("Player index 4 not found when setting scope in network view AllocatedID: 0"), 1)
        << testing::PrintToString(log.Lines());
}

TEST_F(NetworkViewTest, SetViewIDSetsTheOwnerAndWidensTheScope)
{
    ASSERT_EQ(m_Manager->InitializeServer(4, 0, false), 0);
    NetworkView& view = AddView();
    view.SetScope(0, false);
    LogCapture log;
    m_Manager->SetDebugLevel(3);
    view.SetViewID(Scene(2));
    // Scene views belong to the server, which is this peer.
    EXPECT_EQ(view.GetOwnerAddress(), m_Manager->GetPlayerAddress());
    EXPECT_EQ(view.GetViewID(), Scene(2));
    EXPECT_EQ(log.Count("Assigning a view ID: old view ID 'AllocatedID: 0', new view ID 'SceneID: 2 Level Prefix: 0'\n"), 1)
        << testing::PrintToString(log.Lines());
    // The scope set takes the size of the manager's init indices (none yet),
    // so the player once out of scope is new again, and in scope.
    EXPECT_TRUE(view.CheckScope(0));
}

TEST_F(NetworkViewTest, AViewIDOfNoBatchGivesNoOwner)
{
    // Without a session the own player index is -1, as is the owner of a
    // batch nobody was given: that is no owner, not this peer.
    NetworkView& view = AddView();
    NetworkViewID allocated;
    allocated.SetAllocatedID(120);
    EXPECT_FALSE(m_Manager->WasViewIdAllocatedByMe(allocated));
    view.SetViewID(allocated);
    EXPECT_EQ(view.GetOwnerAddress().binaryAddress, 0u);
}

TEST_F(NetworkViewTest, StoredFormHoldsTheModeTheObservedObjectAndTheViewIDWithoutItsPrefix)
{
    NetworkView& view = AddView();
    NetworkViewID id;
    id.SetSceneID(12);
    id.ReplaceLevelPrefix(3);
    view.SetViewID(id);
    view.SetStateSynchronization(NetworkView::kUnreliable);

    TypeTree tree;
    GenerateObjectTree(view, tree);
    std::string text;
    tree.Root().DebugPrint(text);
    for (const char* field : {"m_StateSynchronization", "m_Observed", "m_ViewID", "m_ID", "m_Type"})
        EXPECT_NE(text.find(field), std::string::npos) << field << "\n" << text;
    EXPECT_EQ(text.find("m_LevelPrefix"), std::string::npos) << text;

    dynamic_array<UInt8> bytes = WriteObjectToBytes(view);
    NetworkView& copy = AddView();
    ReadObjectFromBytes(copy, bytes);
    EXPECT_EQ(copy.GetStateSynchronization(), NetworkView::kUnreliable);
    EXPECT_EQ(copy.GetObserved(), view.GetObserved());
    NetworkViewID expected;
    expected.SetSceneID(12);
    EXPECT_EQ(copy.GetViewID(), expected) << copy.GetViewID().ToString();

    // Loaded from disk, a scene ID takes the manager's level prefix.
    m_Manager->SetLevelPrefix(5);
    copy.AwakeFromLoad(kAwakeLoadedFromDisk);
    expected.ReplaceLevelPrefix(5);
    EXPECT_EQ(copy.GetViewID(), expected);
}

namespace
{
Transform& TransformOf(NetworkView& view)
{
    return *view.GetGameObject().QueryComponent<Transform>();
}

// A state message of `from` as `Pack` writes it, with the stream left after
// the view ID, where `Unpack` starts.
struct StateMessage
{
    RakNet::BitStream stream;
    bool changed = false;
    uint8_t id = 0;
};

void SkipToState(RakNet::BitStream& stream, uint8_t& id)
{
    uint8_t stampID = 0;
    uint64_t stamp = 0;
    NetworkViewID viewID;
    ASSERT_TRUE(stream.Read(stampID));
    ASSERT_EQ(stampID, RakNet::kIdTimestamp);
    ASSERT_TRUE(stream.Read(stamp));
    ASSERT_TRUE(stream.Read(id));
    ASSERT_TRUE(viewID.Read(stream));
}
} // namespace

TEST_F(NetworkViewTest, TransformDriftAndRotationTolerances)
{
    NetworkView& view = AddView();
    Transform& t = TransformOf(view);
    std::vector<char> record;
    auto send = [&]
    {
        RakNet::BitStream stream;
        std::vector<char> next;
        const bool changed = view.Pack(stream, &next, record.data(), int(record.size()), kNetMsgStateUpdate);
        record.swap(next);
        return changed;
    };
    t.SetLocalPosition(Vector3f(0.0f, 2.0f, 3.0f));
    EXPECT_TRUE(send());
    EXPECT_FALSE(send()) << "nothing moved";

    // 0.000005 per send: the second send's drift is still within 0.00001,
    // the third passes it.
    std::vector<bool> sent;
    for (int i = 1; i <= 3; ++i)
    {
        t.SetLocalPosition(Vector3f(i * 0.000005f, 2.0f, 3.0f));
        sent.push_back(send());
    }
    EXPECT_EQ(sent, (std::vector<bool>{false, false, true}));

    const Quaternionf base = t.GetLocalRotation();
    t.SetLocalRotation(Quaternionf(base.x + 0.00005f, base.y + 0.00005f, base.z + 0.00005f, base.w - 0.00005f));
    EXPECT_FALSE(send()) << "0.00005 in every component is within the rotation tolerance";
    t.SetLocalRotation(Quaternionf(base.x + 0.0002f, base.y, base.z, base.w));
    EXPECT_TRUE(send());
}

TEST_F(NetworkViewTest, UpdateBeforeAnyInitialStateIsIgnoredInDeltaModeAndAppliedUnreliably)
{
    NetworkView& sender = AddView();
    TransformOf(sender).SetLocalPosition(Vector3f(4.0f, 5.0f, 6.0f));
    for (int mode : {int(NetworkView::kReliableDeltaCompressed), int(NetworkView::kUnreliable)})
    {
        SCOPED_TRACE(mode);
        sender.SetStateSynchronization(mode);
        NetworkView& receiver = AddView();
        receiver.SetStateSynchronization(mode);
        std::vector<char> record;
        RakNet::BitStream stream;
        const bool delta = mode == NetworkView::kReliableDeltaCompressed;
        sender.Pack(stream, delta ? &record : nullptr, nullptr, 0, kNetMsgStateUpdate);
        uint8_t id = 0;
        SkipToState(stream, id);
        LogCapture log;
        receiver.Unpack(stream, NetworkMessageInfo(), id);
        const bool applied = TransformOf(receiver).GetLocalPosition() == Vector3f(4.0f, 5.0f, 6.0f);
        EXPECT_EQ(applied, !delta);
        EXPECT_EQ(log.Count("but no initial state has ever been sent. Ignoring message."), delta ? 1 : 0);

        // After an initial state the delta updates apply.
        RakNet::BitStream initial;
        std::vector<char> fresh;
        sender.Pack(initial, delta ? &fresh : nullptr, nullptr, 0, kNetMsgInitialState);
        SkipToState(initial, id);
        receiver.Unpack(initial, NetworkMessageInfo(), id);
        EXPECT_TRUE(receiver.HasReceivedInitialState());
        EXPECT_TRUE(TransformOf(receiver).GetLocalPosition() == Vector3f(4.0f, 5.0f, 6.0f));
    }
}

TEST_F(NetworkViewTest, UnusableReceivedTransformsAreNotApplied)
{
    struct Case
    {
        const char* name;
        Vector3f position;
        Quaternionf rotation;
        unsigned cutAfterBits; // 0: whole
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"cut after the position", Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), 96},
        {"NaN position", Vector3f(nan, 2, 3), Quaternionf(0, 0, 0, 1), 0},
        {"zero quaternion", Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 0), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NetworkView& sender = AddView();
        sender.SetStateSynchronization(NetworkView::kUnreliable);
        // Written straight, so that values a transform would refuse still travel.
        RakNet::BitStream stream;
        sender.Pack(stream, nullptr, nullptr, 0, kNetMsgStateUpdate);
        uint8_t id = 0;
        SkipToState(stream, id);
        const unsigned stateAt = stream.GetReadOffset();
        stream.SetWriteOffset(stateAt);
        BitstreamPacker writer(stream, false);
        Vector3f position = c.position, scale(1, 1, 1);
        Quaternionf rotation = c.rotation;
        writer.Serialize(position, 0.0f);
        writer.Serialize(rotation, 0.0f);
        writer.Serialize(scale, 0.0f);
        if (c.cutAfterBits != 0)
            stream.SetWriteOffset(stateAt + c.cutAfterBits);

        NetworkView& receiver = AddView();
        receiver.SetStateSynchronization(NetworkView::kUnreliable);
        TransformOf(receiver).SetLocalPosition(Vector3f(7, 7, 7));
        LogCapture log;
        receiver.Unpack(stream, NetworkMessageInfo(), id);
        EXPECT_TRUE(TransformOf(receiver).GetLocalPosition() == Vector3f(7, 7, 7));
        EXPECT_TRUE(TransformOf(receiver).GetLocalScale() == Vector3f(1, 1, 1));
        EXPECT_EQ(log.Count("is incomplete or not a usable transform and was not applied."), 1) << testing::PrintToString(log.Lines());
    }
}

TEST_F(NetworkViewTest, UnsupportedObservedClassIsNamed)
{
    NetworkView& view = AddView();
    NetworkView& other = AddView();
    view.SetObserved(&other);
    LogCapture log;
    RakNet::BitStream stream;
    EXPECT_FALSE(view.Pack(stream, nullptr, nullptr, 0, kNetMsgStateUpdate));
    EXPECT_EQ(log.Count("Network View synchronization of  NetworkView is not supported. Pack the state manually from a script."), 1)
        << testing::PrintToString(log.Lines());
}

namespace
{
// A server (the fixture's manager) and clients over real peers on 127.0.0.1,
// on a clock that moves only when the test pumps. Each manager is put in the
// context while it runs, so its views find it.
class NetworkViewSessionTest : public NetworkViewTest
{
protected:
    void SetUp() override
    {
        NetworkViewTest::SetUp();
        TimeManager::SetClockForTesting(&ManualClock::Now, &ManualClock::Advance);
        ManualClock::Set(10.0);
        m_Time = ProduceObject<TimeManager>();
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        ASSERT_EQ(m_Manager->InitializeServer(8, 0, false), 0);
    }
    void TearDown() override
    {
        for (NetworkManager* client : m_Clients)
        {
            Use(client);
            client->MainThreadCleanup();
            DestroySingleObject(client);
        }
        Use(m_Manager);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroySingleObject(m_Time);
        TimeManager::SetClockForTesting(nullptr, nullptr);
        NetworkViewTest::TearDown();
    }
    static void Use(NetworkManager* manager) { SetManagerPtrInContext(ManagerContext::kNetworkManager, manager); }
    // Updates every manager, the clock a tenth of a second on each round,
    // until `done`, for at most the given time.
    bool Pump(const std::function<bool()>& done, RakNet::Time milliseconds = 5000)
    {
        const RakNet::Time end = RakNet::GetTime() + milliseconds;
        for (;;)
        {
            ManualClock::Advance(0.1);
            Use(m_Manager);
            m_Manager->NetworkUpdate();
            for (NetworkManager* client : m_Clients)
            {
                Use(client);
                client->NetworkUpdate();
            }
            Use(m_Manager);
            if (done())
                return true;
            if (RakNet::GetTime() >= end)
                return false;
            RakNet::RakSleep(1);
        }
    }
    // A client manager, not yet connected: its scene is built before it joins.
    NetworkManager* NewClient()
    {
        NetworkManager* client = ProduceObject<NetworkManager>();
        m_Clients.push_back(client);
        return client;
    }
    void Join(NetworkManager* client)
    {
        Use(client);
        EXPECT_EQ(client->Connect("127.0.0.1", m_Manager->GetPort(), 0, std::string()), 0);
        Use(m_Manager);
        EXPECT_TRUE(Pump([&] { return client->IsClient(); }));
    }
    // A scene view observing its transform, on `manager`.
    NetworkView& SceneView(NetworkManager* manager, uint32_t id)
    {
        Use(manager);
        NetworkView& view = AddView();
        view.AddToManager();
        view.SetViewID(Scene(id));
        Use(m_Manager);
        return view;
    }

    TimeManager* m_Time = nullptr;
    std::vector<NetworkManager*> m_Clients;
};
} // namespace

namespace
{
// The physics interface as far as rigid-body state goes: hands out the state
// it was given and records what is set.
class RecordingPhysics : public IPhysics
{
public:
    void GetRigidBodyState(Rigidbody& body, RigidBodyState* state) override
    {
        (void)body;
        *state = m_Current;
    }
    void SetRigidBodyState(Rigidbody& body, const RigidBodyState& state) override
    {
        m_SetOn.push_back(&body);
        m_Set.push_back(state);
    }
    RigidBodyState m_Current;
    std::vector<Rigidbody*> m_SetOn;
    std::vector<RigidBodyState> m_Set;
};
} // namespace

TEST_F(NetworkViewTest, RigidBodyStateReachesThePhysicsInterfaceOnTheReceiver)
{
    RecordingPhysics physics;
    physics.m_Current.position = Vector3f(1, 2, 3);
    physics.m_Current.rotation = Quaternionf(0.5f, 0.5f, 0.5f, 0.5f);
    physics.m_Current.velocity = Vector3f(-4, 0, 4);
    physics.m_Current.angularVelocity = Vector3f(0, 9, 0);
    SetIPhysics(&physics);

    auto bodyView = [&]() -> NetworkView&
    {
        NetworkView& view = AddView();
        Component* body = ProduceAndAddComponent(view.GetGameObject(), CLASS_Rigidbody, nullptr);
        EXPECT_NE(body, nullptr);
        m_Objects.insert(m_Objects.begin(), body->GetInstanceID());
        view.SetObserved(body);
        return view;
    };
    NetworkView& sender = bodyView();
    NetworkView& receiver = bodyView();
    RakNet::BitStream stream;
    std::vector<char> record;
    EXPECT_TRUE(sender.Pack(stream, &record, nullptr, 0, kNetMsgInitialState));
    uint8_t id = 0;
    SkipToState(stream, id);
    receiver.Unpack(stream, NetworkMessageInfo(), id);
    SetIPhysics(nullptr);

    ASSERT_EQ(physics.m_Set.size(), 1u);
    EXPECT_EQ(static_cast<void*>(physics.m_SetOn[0]), static_cast<void*>(receiver.GetObserved()));
    EXPECT_TRUE(physics.m_Set[0].position == Vector3f(1, 2, 3));
    EXPECT_TRUE(physics.m_Set[0].rotation == Quaternionf(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(physics.m_Set[0].velocity == Vector3f(-4, 0, 4));
    EXPECT_TRUE(physics.m_Set[0].angularVelocity == Vector3f(0, 9, 0));
}

namespace
{
// The animation-state provider over records the test holds per component.
class RecordingAnimationProvider : public IAnimationStateNetworkProvider
{
public:
    int GetNetworkAnimationStateCount(Animation& animation) override { return int(m_States[&animation].size()); }
    void GetNetworkAnimationState(Animation& animation, AnimationStateForNetwork* out, int count) override
    {
        std::vector<AnimationStateForNetwork>& states = m_States[&animation];
        for (int i = 0; i < count && i < int(states.size()); ++i)
            out[i] = states[i];
    }
    void SetNetworkAnimationState(Animation& animation, const AnimationStateForNetwork* in, int count) override
    {
        std::vector<AnimationStateForNetwork>& states = m_States[&animation];
        for (int i = 0; i < count && i < int(states.size()); ++i)
            states[i] = in[i];
        ++m_Sets;
    }
    std::map<Animation*, std::vector<AnimationStateForNetwork>> m_States;
    int m_Sets = 0;
};

bool SameStates(const std::vector<AnimationStateForNetwork>& a, const std::vector<AnimationStateForNetwork>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].enabled != b[i].enabled || a[i].weight != b[i].weight || a[i].time != b[i].time)
            return false;
    return true;
}
} // namespace

TEST_F(NetworkViewTest, AnimationStatesTravelThroughTheProviderAndAShortUpdateChangesNothing)
{
    RecordingAnimationProvider provider;
    auto animationView = [&]() -> NetworkView&
    {
        NetworkView& view = AddView();
        Component* animation = ProduceAndAddComponent(view.GetGameObject(), CLASS_Animation, nullptr);
        EXPECT_NE(animation, nullptr);
        m_Objects.insert(m_Objects.begin(), animation->GetInstanceID());
        view.SetObserved(animation);
        view.SetStateSynchronization(NetworkView::kUnreliable);
        return view;
    };
    NetworkView& sender = animationView();
    NetworkView& receiver = animationView();
    auto& sent = provider.m_States[reinterpret_cast<Animation*>(sender.GetObserved())];
    auto& received = provider.m_States[reinterpret_cast<Animation*>(receiver.GetObserved())];
    RakNet::BitStream stream;

    // Without a provider, and with no states, nothing is sent.
    EXPECT_FALSE(sender.Pack(stream, nullptr, nullptr, 0, kNetMsgStateUpdate));
    SetIAnimationStateNetworkProvider(&provider);
    EXPECT_FALSE(sender.Pack(stream, nullptr, nullptr, 0, kNetMsgStateUpdate));

    sent = {{true, 0.5f, 1.25f}, {false, 1.0f, 3.0f}};
    received = {{false, 0.0f, 0.0f}, {true, 0.25f, 7.0f}};
    const std::vector<AnimationStateForNetwork> before = received;
    ASSERT_TRUE(sender.Pack(stream, nullptr, nullptr, 0, kNetMsgStateUpdate));
    const unsigned whole = stream.GetNumberOfBitsUsed();

    // Cut inside the second state: not applied, and every state keeps its values.
    RakNet::BitStream cut;
    cut.WriteBits(stream.GetData(), whole - 20, false);
    uint8_t id = 0;
    SkipToState(cut, id);
    {
        LogCapture log;
        receiver.Unpack(cut, NetworkMessageInfo(), id);
        EXPECT_EQ(log.Count("not a usable animation state and was not applied"), 1);
    }
    EXPECT_EQ(provider.m_Sets, 0);
    EXPECT_TRUE(SameStates(received, before));

    SkipToState(stream, id);
    receiver.Unpack(stream, NetworkMessageInfo(), id);
    SetIAnimationStateNetworkProvider(nullptr);
    EXPECT_TRUE(SameStates(received, sent));
}

namespace
{
NetworkViewID OwnID(uint32_t id)
{
    NetworkViewID v;
    v.SetAllocatedID(id);
    return v;
}
bool At(NetworkView& view, const Vector3f& position)
{
    return TransformOf(view).GetLocalPosition() == position;
}
// The first client is player 1 with the batches from 50, the late one player 2 with those from 150.
const uint32_t kFirstOwnID = 50;
const uint32_t kLateOwnID = 150;
const int kLatePlayer = 2;
// The server's view once it has drifted by less than the tolerance.
const Vector3f kDrifted(1.000005f, 2, 3);
} // namespace

// A client of the test below, in a process of its own: "first" joins at once,
// "late" once the first has seen the server's state. Each answers the server
// by moving a view it owns, and runs until the server ends the session.
TEST_F(NetworkViewSessionTest, DISABLED_StateClient)
{
    const char* port = std::getenv("ORVIK_NETWORK_STATE_PORT");
    const char* role = std::getenv("ORVIK_NETWORK_STATE_ROLE");
    ASSERT_NE(port, nullptr);
    ASSERT_NE(role, nullptr);
    const bool first = std::string(role) == "first";
    NetworkManager* client = NewClient();
    NetworkView& mirror = SceneView(client, 1);
    NetworkView& groupMirror = SceneView(client, 2);
    groupMirror.SetGroup(3);
    NetworkView& scopeMirror = SceneView(client, 3);
    Use(client);
    NetworkView& ofFirst = AddView();
    ofFirst.AddToManager();
    NetworkView& ofLate = AddView();
    ofLate.AddToManager();
    // The other client's view is a mirror here.
    (first ? ofLate : ofFirst).SetViewID(OwnID(first ? kLateOwnID : kFirstOwnID));
    ASSERT_EQ(client->Connect("127.0.0.1", std::atoi(port), 0, std::string()), 0);
    Use(m_Manager);
    ASSERT_TRUE(Pump([&] { return client->IsClient(); }, 10000));
    NetworkView& own = first ? ofFirst : ofLate;
    Use(client);
    // Only state travels: the server counts what it sends.
    client->GetPeer()->SetOccasionalPing(false);
    own.SetViewID(OwnID(first ? kFirstOwnID : kLateOwnID));
    EXPECT_EQ(own.GetOwnerAddress(), client->GetPlayerAddress());
    LogCapture log;
    if (first)
    {
        client->SetReceivingGroupEnabled(0, 3, false);
        client->SetDebugLevel(1);
        // Ready for the server's moves.
        TransformOf(own).SetLocalPosition(Vector3f(3, 3, 3));
        Use(m_Manager);
        // The server's move follows at the send rate; its group-3 view's does not.
        EXPECT_TRUE(Pump([&] { return At(mirror, Vector3f(1, 2, 3)) && log.Count("because the channel 3 is disabled") > 0; }, 10000))
            << testing::PrintToString(log.Lines());
        EXPECT_FALSE(At(groupMirror, Vector3f(1, 1, 1)));
        TransformOf(own).SetLocalPosition(Vector3f(8, 8, 8));
        // The server's state for this player's own view is refused here.
        EXPECT_TRUE(Pump(
            [&] { return log.Count("State update for an object this players owns has been received. Packet was ignored.") == 1; }, 20000))
            << testing::PrintToString(log.Lines());
        EXPECT_TRUE(At(own, Vector3f(8, 8, 8)));
        TransformOf(own).SetLocalPosition(Vector3f(6, 6, 6));
    }
    else
    {
        Use(m_Manager);
        // Nothing moved beyond its tolerance since the first client's
        // updates: the whole state still comes, the first client's view
        // forwarded by the server.
        EXPECT_TRUE(Pump([&] { return mirror.HasReceivedInitialState() && At(ofFirst, Vector3f(8, 8, 8)); }, 10000));
        EXPECT_TRUE(At(mirror, kDrifted));
        TransformOf(own).SetLocalPosition(Vector3f(2, 2, 2));
        EXPECT_TRUE(Pump([&] { return At(mirror, Vector3f(4, 5, 6)); }, 10000));
        // Out of this player's scope: neither the initial state nor updates.
        EXPECT_FALSE(scopeMirror.HasReceivedInitialState());
        EXPECT_FALSE(At(scopeMirror, Vector3f(5, 5, 5)));
        // State for a scene view is not this player's to send.
        Use(client);
        TransformOf(mirror).SetLocalPosition(Vector3f(9, 9, 9));
        RakNet::BitStream stream;
        mirror.Pack(stream, nullptr, nullptr, 0, kNetMsgInitialState);
        EXPECT_TRUE(client->GetPeer()->Send(&stream, RakNet::kPriorityHigh, RakNet::kReliableOrdered, 0,
                                            client->GetSystemAddressFromIndex(0), false));
        TransformOf(own).SetLocalPosition(Vector3f(7, 7, 7));
        Use(m_Manager);
    }
    EXPECT_TRUE(Pump([&] { return !client->IsClient(); }, 20000));
}

// A server here and two clients in processes of their own, scripted in one
// run: moves that follow, a late joiner's whole state, a client-owned view
// forwarded and refused back, scope, a disabled group and state from a
// player that does not own the view.
TEST_F(NetworkViewSessionTest, StateTravelsBetweenAServerAndTwoClientProcesses)
{
    NetworkView& served = SceneView(m_Manager, 1);
    NetworkView& grouped = SceneView(m_Manager, 2);
    grouped.SetGroup(3);
    NetworkView& scoped = SceneView(m_Manager, 3);
    NetworkView& ofFirst = AddView();
    ofFirst.AddToManager();
    NetworkView& ofLate = AddView();
    ofLate.AddToManager();

    const std::string folder = ScratchFolder("network-state-processes");
    setenv("ORVIK_NETWORK_STATE_PORT", std::to_string(m_Manager->GetPort()).c_str(), 1);
    std::vector<std::pair<std::string, int>> children;
    auto start = [&](const char* role)
    {
        setenv("ORVIK_NETWORK_STATE_ROLE", role, 1);
        const std::string output = folder + "/" + role + ".log";
        children.emplace_back(output, StartProgram({"/proc/self/exe", "--gtest_also_run_disabled_tests",
                                                    "--gtest_filter=NetworkViewSessionTest.DISABLED_StateClient"},
                                                   output));
        return children.back().second > 0;
    };
    LogCapture log;
    bool ok = start("first") && Pump([&] { return m_Manager->GetConnectionCount() == 1; }, 10000);
    EXPECT_TRUE(ok) << "the first client joins";
    ofFirst.SetViewID(OwnID(kFirstOwnID));
    ok = ok && Pump([&] { return At(ofFirst, Vector3f(3, 3, 3)); }, 10000);
    EXPECT_TRUE(ok) << "the first client's own view";
    TransformOf(served).SetLocalPosition(Vector3f(1, 2, 3));
    TransformOf(grouped).SetLocalPosition(Vector3f(1, 1, 1));
    // Its own view's state is applied here once it has seen the move.
    ok = ok && Pump([&] { return At(ofFirst, Vector3f(8, 8, 8)); }, 10000);
    EXPECT_TRUE(ok) << "the first client saw the move";
    // A drift within the tolerance sends the first client nothing.
    m_Manager->GetPeer()->SetOccasionalPing(false);
    TransformOf(served).SetLocalPosition(kDrifted);
    RakNet::RakNetStatistics before, after;
    const RakNet::SystemAddress firstAddress = ofFirst.GetOwnerAddress();
    ASSERT_TRUE(m_Manager->GetPeer()->GetStatistics(firstAddress, &before));
    int rounds = 0;
    Pump([&] { return ++rounds == 10; });
    ASSERT_TRUE(m_Manager->GetPeer()->GetStatistics(firstAddress, &after));
    EXPECT_EQ(after.messagesSent, before.messagesSent);

    // No sends while the late one joins, so its scope is set before the first.
    m_Manager->SetSendRate(0.0f);
    ok = ok && start("late") && Pump([&] { return m_Manager->GetConnectionCount() == 2; }, 10000);
    EXPECT_TRUE(ok) << "the late client joins";
    EXPECT_TRUE(scoped.SetPlayerScope(kLatePlayer, false));
    ofLate.SetViewID(OwnID(kLateOwnID));
    m_Manager->SetSendRate(15.0f);
    ok = ok && Pump([&] { return At(ofLate, Vector3f(2, 2, 2)); }, 10000);
    EXPECT_TRUE(ok) << "the late client's whole state";
    TransformOf(served).SetLocalPosition(Vector3f(4, 5, 6));
    TransformOf(scoped).SetLocalPosition(Vector3f(5, 5, 5));
    ok = ok && Pump([&] { return At(ofLate, Vector3f(7, 7, 7)) && log.Count("which does not own it, was dropped.") == 1; }, 10000);
    EXPECT_TRUE(ok) << testing::PrintToString(log.Lines());
    EXPECT_TRUE(At(served, Vector3f(4, 5, 6)));

    // State for the first client's view, sent back to its owner.
    TransformOf(ofFirst).SetLocalPosition(Vector3f(0, 1, 0));
    RakNet::BitStream stream;
    ofFirst.Pack(stream, nullptr, nullptr, 0, kNetMsgInitialState);
    EXPECT_TRUE(m_Manager->GetPeer()->Send(&stream, RakNet::kPriorityHigh, RakNet::kReliableOrdered, 0, ofFirst.GetOwnerAddress(), false));
    ok = ok && Pump([&] { return At(ofFirst, Vector3f(6, 6, 6)); }, 10000);
    EXPECT_TRUE(ok) << "the first client refused the state of its own view";

    // The session ends; each client's checks are its exit status.
    m_Manager->Disconnect(100);
    for (const auto& child : children)
    {
        const std::string& output = child.first;
        const int pid = child.second;
        if (pid <= 0)
            continue;
        int status = -1;
        const bool exited = Pump([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 20000);
        if (!exited)
        {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        std::ifstream in(output);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_TRUE(exited && WIFEXITED(status) && WEXITSTATUS(status) == 0) << output << ":\n" << text.str();
    }
}

namespace
{
// The session above with a server and a client that reach each other only
// through the relay proxy's double.
class ProxiedStateTest : public NetworkViewSessionTest
{
protected:
    void SetUp() override
    {
        NetworkViewSessionTest::SetUp();
        ASSERT_TRUE(m_Proxy.Start(0));
        m_Manager->SetUseProxy(true);
        m_Manager->SetProxyAddress(m_Proxy.Address());
        ASSERT_EQ(m_Manager->InitializeServer(8, 0, false), 0);
        ASSERT_TRUE(PumpProxy([&] { return m_Manager->GetRelayPort() != 0; }));
    }
    bool PumpProxy(const std::function<bool()>& done)
    {
        return Pump(
            [&]
            {
                m_Proxy.Serve();
                return done();
            });
    }

    ProxyDouble m_Proxy;
};
} // namespace

// State of a view the client owns goes up through the proxy and is applied
// on the server as relayed; the server's scene view comes back through it.
TEST_F(ProxiedStateTest, StateTravelsBothWaysThroughTheProxy)
{
    NetworkView& served = SceneView(m_Manager, 1);
    NetworkManager* client = NewClient();
    NetworkView& mirror = SceneView(client, 1);
    Use(client);
    NetworkView& own = AddView();
    own.AddToManager();
    client->SetUseProxy(true);
    client->SetProxyAddress(m_Proxy.Address());
    ASSERT_EQ(client->Connect("127.0.0.1", m_Manager->GetPeer()->GetInternalID().port, 0, std::string()), 0);
    Use(m_Manager);
    ASSERT_TRUE(PumpProxy([&] { return client->IsClient() && m_Manager->GetConnectionCount() == 1; }));
    ASSERT_TRUE(m_Manager->GetPlayers()[0].relayed);
    const std::string clientAddress = client->GetPeer()->GetInternalID().ToString();

    NetworkView& ofClient = AddView();
    ofClient.AddToManager();
    ofClient.SetViewID(OwnID(kFirstOwnID));
    Use(client);
    own.SetViewID(OwnID(kFirstOwnID));
    TransformOf(own).SetLocalPosition(Vector3f(3, 3, 3));
    Use(m_Manager);
    EXPECT_TRUE(PumpProxy([&] { return At(ofClient, Vector3f(3, 3, 3)); }));
    EXPECT_TRUE(m_Proxy.Logged("133 from " + clientAddress + " as 135 inner " + std::to_string(kNetMsgInitialState)));
    // A later move is an update of the state the server already holds.
    Use(client);
    TransformOf(own).SetLocalPosition(Vector3f(8, 8, 8));
    Use(m_Manager);
    EXPECT_TRUE(PumpProxy([&] { return At(ofClient, Vector3f(8, 8, 8)); }));
    EXPECT_TRUE(m_Proxy.Logged("133 from " + clientAddress + " as 135 inner " + std::to_string(kNetMsgStateUpdate)));

    TransformOf(served).SetLocalPosition(Vector3f(1, 2, 3));
    EXPECT_TRUE(PumpProxy([&] { return At(mirror, Vector3f(1, 2, 3)); }));
    EXPECT_TRUE(m_Proxy.Logged("134 to " + clientAddress + " inner " + std::to_string(kNetMsgInitialState) + " as 135"));
    TransformOf(served).SetLocalPosition(Vector3f(4, 5, 6));
    EXPECT_TRUE(PumpProxy([&] { return At(mirror, Vector3f(4, 5, 6)); }));
    EXPECT_TRUE(m_Proxy.Logged("134 to " + clientAddress + " inner " + std::to_string(kNetMsgStateUpdate) + " as 135"));
    // The client's own view is not sent back to it.
    EXPECT_TRUE(At(own, Vector3f(8, 8, 8)));
}
