/*
 * Checks how behaviours enter the update lists, leave them and are called from them. A test
 * behaviour writes its joins, leaves and calls into one shared journal, and an optional hook lets
 * a test change the lists from inside a call. The fixture owns a private manager, and Pass runs
 * one update on it and returns the entries that update made. Some tests link nodes directly
 * through Join, which bypasses game objects and the added flag; others go through a game object
 * and check when it joins or removes the behaviour.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

using Orvik::GameObject;

namespace
{
const int kTestBehaviourClassID = 16;

// Function-local, so the journal is built at its first use. Pass and TearDown empty it, which
// keeps one test's entries out of the next.
std::vector<std::string>& BehaviourJournal()
{
    static std::vector<std::string> s_Journal;
    return s_Journal;
}

// Joins one manager with its own execution order and records what it is told.
class TestBehaviour final : public Behaviour
{
public:
    // The node carries a pointer back to this object; CommonUpdate reads it through GetData to
    // know whom to call.
    TestBehaviour(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode), m_Node(this) {}
    int GetClassIDVirtualInternal() const override { return kTestBehaviourClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(TestBehaviour, label)(label, mode); }
    static void RegisterClass()
    {
        Object::RegisterClass(kTestBehaviourClassID, CLASS_Behaviour, "TestBehaviour", sizeof(TestBehaviour), PRODUCE, false, false);
    }

    void Update() override { Called("update"); }
    void FixedUpdate() override { Called("fixed"); }
    void LateUpdate() override { Called("late"); }
    void AddToManager() override
    {
        // Records the flag as it stands on entry, so a test can check that it is already set here
        // and already cleared in RemoveFromManager.
        BehaviourJournal().push_back("add " + label + (IsAddedToManager() ? " flag" : " noflag"));
        manager->AddBehaviour(m_Node, executionOrder);
    }
    void RemoveFromManager() override
    {
        BehaviourJournal().push_back("remove " + label + (IsAddedToManager() ? " flag" : " noflag"));
        manager->RemoveBehaviour(m_Node);
    }

    std::string label;
    int executionOrder = -1;
    BaseBehaviourManager* manager = &GetBehaviourManager();
    std::function<void(TestBehaviour&)> onUpdate;
    BaseBehaviourManager::BehaviourListNode m_Node;

private:
    void Called(const char* what)
    {
        // The entry is written before the hook runs because the hook may delete this object; no
        // member is touched after the hook returns.
        BehaviourJournal().push_back(label);
        (void)what;
        if (onUpdate)
            onUpdate(*this);
    }
};

// Prepares the object model once, before the first test. The test class hands in its callback
// ahead of InitializeAllClasses, so that MakeBehaviour can later produce it by ID.
class BehaviourEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        RegisterObjectModelClasses();
        RegisterInitializeClassCallback(kTestBehaviourClassID, TestBehaviour::RegisterClass, nullptr, nullptr, nullptr);
        Object::InitializeAllClasses();
        GameObject::InitializeMessageIdentifiers();
        Object::CallInitializeClass();
        GameObject::InitializeMessageHandlers();
    }
};
::testing::Environment* const s_BehaviourEnvironment = ::testing::AddGlobalTestEnvironment(new BehaviourEnvironment);

class BehaviourTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // IDs are kept instead of pointers because a test may already have destroyed an object;
        // its ID then yields null and is skipped.
        for (int id : m_Objects)
        {
            if (Object* object = Object::IDToPointer(id))
                delete_object_internal(object);
        }
        // Emptied after the deletions, so that entries made while behaviours are destroyed do not
        // reach the next test.
        BehaviourJournal().clear();
    }

    // Produces a behaviour without joining it. The manager is replaced at once because the member
    // starts out pointing at the global one, which AddToManager would otherwise use.
    TestBehaviour& MakeBehaviour(const char* label, BaseBehaviourManager& manager, int executionOrder = -1)
    {
        TestBehaviour& b =
            *static_cast<TestBehaviour*>(Track(Object::Produce(kTestBehaviourClassID, 0, kMemBaseObject, kCreateRegistered)));
        b.label = label;
        b.manager = &manager;
        b.executionOrder = executionOrder;
        return b;
    }
    // Joins the manager directly, as AddToManager does.
    TestBehaviour& Join(const char* label, int executionOrder = -1)
    {
        TestBehaviour& b = MakeBehaviour(label, m_Manager, executionOrder);
        m_Manager.AddBehaviour(b.m_Node, executionOrder);
        return b;
    }
    // The game object stays inactive until a test calls Activate. Its transform is added first and
    // takes index 0, so behaviours added later start at index 1.
    GameObject& MakeGameObject(const char* name)
    {
        GameObject& go = *static_cast<GameObject*>(Track(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered)));
        go.Reset();
        go.SetName(name);
        go.AwakeFromLoad(kAwakeCreatedFromCode);
        Transform& t = *static_cast<Transform*>(Track(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered)));
        t.Reset();
        go.AddComponentInternal(&t);
        return go;
    }
    Object* Track(Object* object)
    {
        m_Objects.push_back(object->GetInstanceID());
        return object;
    }
    // Clearing first drops entries left by joining, so the result holds only what this update
    // caused. The journal is empty again on return.
    std::vector<std::string> Pass()
    {
        BehaviourJournal().clear();
        m_Manager.Update();
        std::vector<std::string> result = BehaviourJournal();
        BehaviourJournal().clear();
        return result;
    }

    BehaviourManager m_Manager;
    std::vector<int> m_Objects;
};

typedef std::vector<std::string> Calls;
} // namespace

TEST_F(BehaviourTest, ABehaviourIsInItsListsExactlyWhileEnabledOnAnActiveGameObject)
{
    GameObject& go = MakeGameObject("go");
    TestBehaviour& b = MakeBehaviour("b", m_Manager);
    b.SetEnabled(false);
    go.AddComponentInternal(&b);
    EXPECT_TRUE(BehaviourJournal().empty());

    // Enabling on an inactive game object only sets the flag.
    b.SetEnabled(true);
    EXPECT_TRUE(b.GetEnabled());
    EXPECT_TRUE(BehaviourJournal().empty());

    // Activation wakes it into its list; the flag is set before the subclass runs.
    go.Activate();
    EXPECT_EQ(BehaviourJournal(), (Calls{"add b flag"}));
    EXPECT_TRUE(b.IsAddedToManager());

    BehaviourJournal().clear();
    b.SetEnabled(true);
    EXPECT_TRUE(BehaviourJournal().empty());
    b.SetEnabled(false);
    EXPECT_EQ(BehaviourJournal(), (Calls{"remove b noflag"}));
    b.SetEnabled(true);
    go.Deactivate(Orvik::kDeactivateNormal);
    // The three entries come from disabling, enabling again and deactivating; the repeated
    // SetEnabled(true) before them added none.
    EXPECT_EQ(BehaviourJournal(), (Calls{"remove b noflag", "add b flag", "remove b noflag"}));
    EXPECT_FALSE(b.IsAddedToManager());
    EXPECT_TRUE(Pass().empty());
}

// Buckets run in ascending key order, here -5, -1, 0, whatever the order of joining. The second
// pass shows that moving each node back before its call keeps the order.
TEST_F(BehaviourTest, BucketsRunByExecutionOrderAndEachInJoiningOrder)
{
    Join("zero", 0);
    Join("minus-one-a", -1);
    Join("minus-five", -5);
    Join("minus-one-b", -1);
    const Calls expected{"minus-five", "minus-one-a", "minus-one-b", "zero"};
    EXPECT_EQ(Pass(), expected);
    EXPECT_EQ(Pass(), expected);
}

// The pending lists were merged before the pass began, so a node added by a hook waits there until
// the next Update.
TEST_F(BehaviourTest, ABehaviourJoiningDuringAPassIsUpdatedFromTheNextPass)
{
    TestBehaviour& a = Join("a");
    TestBehaviour& late = MakeBehaviour("late", m_Manager);
    a.onUpdate = [&](TestBehaviour&) { m_Manager.AddBehaviour(late.m_Node, -1); };
    EXPECT_EQ(Pass(), (Calls{"a"}));
    a.onUpdate = nullptr;
    EXPECT_EQ(Pass(), (Calls{"a", "late"}));
}

// While a runs, b is still waiting in the iteration list; unlinking it there makes c the next
// node. On rejoining, b goes behind c.
TEST_F(BehaviourTest, ABehaviourRemovedBeforeItsTurnIsNotCalled)
{
    TestBehaviour& a = Join("a");
    TestBehaviour& b = Join("b");
    Join("c");
    a.onUpdate = [&](TestBehaviour&) { m_Manager.RemoveBehaviour(b.m_Node); };
    EXPECT_EQ(Pass(), (Calls{"a", "c"}));
    a.onUpdate = nullptr;
    EXPECT_EQ(Pass(), (Calls{"a", "c"}));
    m_Manager.AddBehaviour(b.m_Node, -1);
    EXPECT_EQ(Pass(), (Calls{"a", "c", "b"}));
}

TEST_F(BehaviourTest, APassGoesOnFromWhateverFollowsAfterEachCall)
{
    // b destroys the behaviour right behind it; d removes everything after
    // it, so the pass ends early; a re-joined e is not called again.
    Join("a");
    TestBehaviour& b = Join("b");
    TestBehaviour& c = Join("c");
    TestBehaviour& d = Join("d");
    TestBehaviour& e = Join("e");
    TestBehaviour& f = Join("f");
    b.onUpdate = [&](TestBehaviour&) { delete_object_internal(&c); };
    d.onUpdate = [&](TestBehaviour&)
    {
        m_Manager.RemoveBehaviour(f.m_Node);
        m_Manager.RemoveBehaviour(e.m_Node);
        m_Manager.AddBehaviour(e.m_Node, -1);
    };
    // After d's call the iteration list is empty: c is destroyed, f removed and e pending. The
    // next pass merges e behind a, b and d.
    EXPECT_EQ(Pass(), (Calls{"a", "b", "d"}));
    b.onUpdate = nullptr;
    d.onUpdate = nullptr;
    EXPECT_EQ(Pass(), (Calls{"a", "b", "d", "e"}));
}

// The node of b is back on the active list before its call, so its destruction does not disturb
// the iteration list, where c is next.
TEST_F(BehaviourTest, ABehaviourDestroyedInItsOwnUpdateLeavesThePassIntact)
{
    Join("a");
    TestBehaviour& b = Join("b");
    Join("c");
    b.onUpdate = [](TestBehaviour& self) { delete_object_internal(&self); };
    EXPECT_EQ(Pass(), (Calls{"a", "b", "c"}));
    EXPECT_EQ(Pass(), (Calls{"a", "c"}));
}

TEST_F(BehaviourTest, ABehaviourThatLeavesAndRejoinsInItsOwnUpdateMovesBehindItsBucket)
{
    TestBehaviour& a = Join("a");
    Join("b");
    a.onUpdate = [&](TestBehaviour& self)
    {
        m_Manager.RemoveBehaviour(self.m_Node);
        m_Manager.AddBehaviour(self.m_Node, -1);
        // Assigning null destroys the closure that is running, so this comes last, after its
        // captures have been used.
        self.onUpdate = nullptr;
    };
    EXPECT_EQ(Pass(), (Calls{"a", "b"}));
    EXPECT_EQ(Pass(), (Calls{"b", "a"}));
}

TEST_F(BehaviourTest, EachManagerCallsItsOwnOperation)
{
    struct
    {
        BaseBehaviourManager* manager;
        const char* label;
    } cases[] = {{&GetBehaviourManager(), "update"},
                 {&GetFixedBehaviourManager(), "fixed"},
                 {&GetLateBehaviourManager(), "late"},
                 {&GetUpdateManager(), "update4"}};
    for (const auto& c : cases)
    {
        TestBehaviour& b = MakeBehaviour(c.label, *c.manager);
        std::string called;
        b.onUpdate = [&called](TestBehaviour& self) { called = self.label; };
        c.manager->AddBehaviour(b.m_Node, -1);
        for (const auto& other : cases)
            other.manager->Update();
        EXPECT_EQ(called, c.label);
        // These managers outlive the test, and the hook refers to a local of this loop turn. A
        // node left linked would be called in the next turn with that reference dangling.
        c.manager->RemoveBehaviour(b.m_Node);
    }
}

TEST_F(BehaviourTest, SwappingComponentsPutsEnabledBehavioursBehindTheirBucket)
{
    GameObject& go = MakeGameObject("go");
    go.Activate();
    TestBehaviour& first = MakeBehaviour("first", m_Manager);
    TestBehaviour& second = MakeBehaviour("second", m_Manager);
    TestBehaviour& third = MakeBehaviour("third", m_Manager);
    go.AddComponentInternal(&first);
    go.AddComponentInternal(&second);
    go.AddComponentInternal(&third);
    EXPECT_EQ(Pass(), (Calls{"first", "second", "third"}));

    // Both swapped behaviours leave the list and rejoin, while third keeps its node in place and
    // so moves to the front.
    go.SwapComponents(1, 2);
    EXPECT_EQ(go.GetComponentPtrAtIndex(1), &second);
    // The behaviour now at 1, then the one now at 2, rejoin in that order.
    EXPECT_EQ(Pass(), (Calls{"third", "second", "first"}));
}
