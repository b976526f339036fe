// Network views on one manager in this process: the component's stored form,
// its lists, its accessors and its scope and initial-state bits.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "External/RakNet/PeerInterface.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/EngineClasses.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

namespace
{
void RegisterViewClasses()
{
    RegisterObjectModelClasses();
    RegisterClass_TimeManager();
    RegisterClass_InputManager();
    RegisterClass_NetworkManager();
    RegisterClass_NetworkView();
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
