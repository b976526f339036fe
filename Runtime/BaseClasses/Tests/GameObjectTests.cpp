/*
 * Exercises activation, layers, tags, component messages, the supported-message mask and component
 * queries on small sets of game objects. Recorder components write what they are told into the
 * shared Journal, and tests compare it as exact sequences, so order counts as much as content.
 * Make ends by clearing the journal, so entries from building an object do not show up in the
 * expectations; tests clear it again where later steps would get in the way. Expected indexes rest
 * on Make putting the transform at 0 and the recorder at 1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Tests/GameObjectTestsSupport.h"
#include "Runtime/BaseClasses/Tests/ObjectTestEnvironment.h"
#include "Testing/LogCapture.h"

using Orvik::GameObject;
using Orvik::GameObjectManager;

namespace
{
// Keeps the journal's order and matches at the start of an entry, so a test can pick one kind,
// such as "mask", or one component's message, such as "message a OnLayersChanged", and ignore the
// rest.
std::vector<std::string> EntriesStartingWith(const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& entry : Journal())
    {
        if (entry.compare(0, prefix.size(), prefix) == 0)
            out.push_back(entry);
    }
    return out;
}

// Gives the names in node order, because the tag test checks positions as well as membership.
std::vector<std::string> Names(GameObjectManager::GameObjectList& list)
{
    std::vector<std::string> out;
    for (ListNode<GameObject>& node : list)
        out.push_back(node.GetData()->GetName());
    return out;
}
} // namespace

// Activate sets the own flag on a persistent game object too, yet IsActive stays false, so
// IsSelfActive and IsActive give different answers for it.
TEST_F(GameObjectTest, IsCreatedInactiveAndAPersistentOneIsNeverActive)
{
    GameObject& go = MakeBare("go");
    EXPECT_FALSE(go.IsActive());
    go.Activate();
    EXPECT_TRUE(go.IsActive());

    GameObject& asset = MakeBare("asset");
    asset.SetIsPersistent(true);
    asset.Activate();
    EXPECT_TRUE(asset.IsSelfActive());
    EXPECT_FALSE(asset.IsActive());
}

// The order of the cases matters: the refused values 32 and -1 come first and must leave the 4 set
// beforehand, then the two ends of the range, 31 and 0, are accepted.
TEST_F(GameObjectTest, SetLayerAcceptsOnlyZeroToThirtyOne)
{
    GameObject& go = Make("go");
    go.SetLayer(4);
    struct
    {
        int layer;
        int expected;
        bool refused;
    } cases[] = {{32, 4, true}, {-1, 4, true}, {31, 31, false}, {0, 0, false}};
    for (const auto& c : cases)
    {
        // Journal and capture start fresh for each case, so the counts below are 0 or 1 and not
        // running totals.
        Journal().clear();
        LogCapture errors;
        go.SetLayer(c.layer);
        EXPECT_EQ(go.GetLayer(), c.expected) << c.layer;
        EXPECT_EQ(errors.Count("A game object can only be in one layer. The layer needs to be in the range [0...31]", LogType_Error),
                  c.refused ? 1 : 0)
            << c.layer;
        // A refused layer must not be announced to the components either.
        EXPECT_EQ(EntriesStartingWith("message go OnLayersChanged").size(), c.refused ? 0u : 1u) << c.layer;
    }
}

// Tag 0 keeps an active game object in the untagged list, the other tags used here in the tagged
// one. A tag change takes the node out and appends it: with a and b both tagged 5, changing a to 7
// turns a, b into b, a.
TEST_F(GameObjectTest, SetTagMovesTheGameObjectToTheEndOfItsActiveList)
{
    GameObjectManager& manager = Orvik::GetGameObjectManager();
    GameObject& a = Make("a");
    GameObject& b = Make("b");
    EXPECT_EQ(Names(manager.m_UntaggedActiveNodes), (std::vector<std::string>{"a", "b"}));

    a.SetTag(5);
    b.SetTag(5);
    EXPECT_EQ(Names(manager.m_TaggedActiveNodes), (std::vector<std::string>{"a", "b"}));
    a.SetTag(7);
    EXPECT_EQ(Names(manager.m_TaggedActiveNodes), (std::vector<std::string>{"b", "a"}));
    // A tag change is announced with the layer message: one entry for tag 5 and one for tag 7.
    EXPECT_EQ(EntriesStartingWith("message a OnLayersChanged").size(), 2u);

    b.SetTag(0);
    EXPECT_EQ(Names(manager.m_TaggedActiveNodes), (std::vector<std::string>{"a"}));
    EXPECT_EQ(Names(manager.m_UntaggedActiveNodes), (std::vector<std::string>{"b"}));

    // a is the last tagged entry, and deactivating it takes it off the list.
    a.Deactivate(Orvik::kDeactivateNormal);
    EXPECT_TRUE(manager.m_TaggedActiveNodes.empty());
}

// G sits under C1, and C1 and C2 under P. Both passes visit children before their parent and
// siblings in order, which gives G, C1, C2, P. The number ending an entry is the operation or
// awake mode the recorder was passed.
TEST_F(GameObjectTest, AHierarchyDeactivatesDeepestFirstAndWakesDescendantsBeforeAncestors)
{
    GameObject& parent = Make("P");
    GameObject& c1 = Make("C1", &parent);
    Make("G", &c1);
    Make("C2", &parent);

    parent.Deactivate(Orvik::kDeactivateNormal);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"deactivate G 0", "deactivate C1 0", "deactivate C2 0", "deactivate P 0"}));
    EXPECT_FALSE(c1.IsActive());

    Journal().clear();
    parent.Activate();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"awake G 8", "awake C1 8", "awake C2 8", "awake P 8"}));
    EXPECT_TRUE(c1.IsActive());

    Journal().clear();
    // Switching C1 off reaches its own subtree: G goes before C1, while C2 and P get no entry.
    c1.SetSelfActive(false);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"deactivate G 0", "deactivate C1 0"}));
}

TEST_F(GameObjectTest, AChildOfAnInactiveParentWakesWhenTheParentIsActivated)
{
    GameObject& parent = Make("P");
    parent.Deactivate(Orvik::kDeactivateNormal);
    // Make calls Activate on the child, but under an inactive parent that sets just the own flag.
    // The awake entry checked below comes when the parent is activated, ahead of the parent's own.
    GameObject& child = Make("C", &parent);
    EXPECT_TRUE(child.IsSelfActive());
    EXPECT_FALSE(child.IsActive());

    parent.Activate();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"awake C 8", "awake P 8"}));
    EXPECT_TRUE(child.IsActive());
}

TEST_F(GameObjectTest, ASwitchFromInsideTheGameObjectsOwnPassIsRefused)
{
    GameObject& go = Make("go");
    Recorder& recorder = static_cast<Recorder&>(*go.GetComponentPtrAtIndex(1));
    // Runs while the SetSelfActive(false) below is still in progress. This inner call has to fail
    // with one error and change nothing, so the game object ends up off.
    recorder.onDeactivate = [&go](Recorder&) { go.SetSelfActive(true); };

    LogCapture errors;
    go.SetSelfActive(false);
    EXPECT_EQ(errors.Count("GameObject is already being activated or deactivated.", LogType_Error), 1);
    EXPECT_FALSE(go.IsSelfActive());
    EXPECT_FALSE(go.IsActive());

    // Outside the pass the switch works again.
    recorder.onDeactivate = nullptr;
    go.SetSelfActive(true);
    EXPECT_TRUE(go.IsActive());
}

TEST_F(GameObjectTest, MessagesReachOnlyTheComponentsWhoseClassHandlesThem)
{
    GameObject& go = Make("go");
    // OtherRecorder derives from Recorder in C++, but handlers go by registered class ID, and its
    // class has none for the layer message. It stays silent between the two recorders that answer.
    go.AddComponentInternal(&MakeComponent<OtherRecorder>(kOtherRecorderClassID, "other"));
    go.AddComponentInternal(&MakeComponent<Recorder>(kRecorderClassID, "second"));
    Journal().clear();

    go.SetLayer(3);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"message go OnLayersChanged", "message second OnLayersChanged"}));
}

// The list starts as transform, first, next, last. While index 1 is handled, first leaves and
// added joins, giving transform, next, last, added. The walk goes on at index 2, so last and added
// get the layer message.
TEST_F(GameObjectTest, AHandlerThatRemovesItselfMovesTheNextEntryIntoItsPlace)
{
    GameObject& go = Make("go");
    Recorder& first = static_cast<Recorder&>(*go.GetComponentPtrAtIndex(1));
    Recorder& next = MakeComponent<Recorder>(kRecorderClassID, "next");
    Recorder& last = MakeComponent<Recorder>(kRecorderClassID, "last");
    Recorder& added = MakeComponent<Recorder>(kRecorderClassID, "added");
    go.AddComponentInternal(&next);
    go.AddComponentInternal(&last);
    first.onMessage = [&](Recorder& self, const char* message)
    {
        if (std::string(message) != "OnLayersChanged")
            return;
        self.onMessage = nullptr;
        go.RemoveComponentAtIndex(go.GetComponentIndex(&self));
        go.AddComponentInternal(&added);
    };
    Journal().clear();

    go.SetLayer(2);
    // "next" took the removed place and is passed over; "added" joined the end and is reached.
    EXPECT_EQ(
        EntriesStartingWith("message"),
        (std::vector<std::string>{"message go OnLayersChanged", "message next OnDidRemoveComponent", "message last OnDidRemoveComponent",
                                  "message next OnDidAddComponent", "message last OnDidAddComponent", "message added OnDidAddComponent",
                                  "message last OnLayersChanged", "message added OnLayersChanged"}));
    // Removal detaches the component without destroying it, so it can still be asked for its
    // owner.
    EXPECT_EQ(first.GetGameObjectPtr(), nullptr);
}

// A new component is woken first and then hears of its own arrival, after the older ones. A
// removed component is not told; those left behind are.
TEST_F(GameObjectTest, AddingAndRemovingComponentsNotifiesTheOthers)
{
    GameObject& active = Make("active");
    Recorder& second = MakeComponent<Recorder>(kRecorderClassID, "second");
    active.AddComponentInternal(&second);
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"awake second 8", "message active OnDidAddComponent", "message second OnDidAddComponent"}));
    EXPECT_EQ(second.GetHideFlags(), active.GetHideFlags());

    Journal().clear();
    active.RemoveComponentAtIndex(active.GetComponentIndex(&second));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"message active OnDidRemoveComponent"}));
    EXPECT_EQ(second.GetGameObjectPtr(), nullptr);

    GameObject& bare = MakeBare("bare");
    Recorder& only = MakeComponent<Recorder>(kRecorderClassID, "only");
    Journal().clear();
    bare.AddComponentInternal(&only);
    // On an inactive game object the component is woken with mode 0, where the active one above
    // passed 8.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"awake only 0", "message only OnDidAddComponent"}));
    Journal().clear();
    bare.RemoveComponentAtIndex(0);
    // The one component has left, so nobody remains to be told.
    EXPECT_TRUE(Journal().empty());
}

TEST_F(GameObjectTest, TheSupportedMessagesMaskIsTheUnionAndStaysZeroWhileDestroying)
{
    GameObject& go = MakeBare("go");
    Recorder& a = MakeComponent<Recorder>(kRecorderClassID, "a");
    Recorder& b = MakeComponent<Recorder>(kRecorderClassID, "b");
    // Set before the components are added, because the mask is worked out as they join.
    a.supportedMask = 2;
    b.supportedMask = 16;
    go.AddComponentInternal(&a);
    go.AddComponentInternal(&b);
    EXPECT_EQ(go.GetSupportedMessages(), 18);
    // Adding a makes the union 2. Adding b makes it 2 | 16 = 18, and that change is reported to
    // both, so a is told twice.
    EXPECT_EQ(EntriesStartingWith("mask"), (std::vector<std::string>{"mask a 2", "mask a 18", "mask b 18"}));

    // Unchanged: nobody is told.
    Journal().clear();
    go.SetSupportedMessagesDirty();
    EXPECT_TRUE(EntriesStartingWith("mask").empty());

    go.WillDestroyGameObject();
    EXPECT_EQ(EntriesStartingWith("willdestroy"), (std::vector<std::string>{"willdestroy a", "willdestroy b"}));
    // The recorders would still answer 2 and 16, but once destruction has been announced the
    // recalculation has to give 0 and tell neither of them.
    go.SetSupportedMessagesDirty();
    EXPECT_EQ(go.GetSupportedMessages(), 0);
    EXPECT_TRUE(EntriesStartingWith("mask").empty());
}

// The list is transform, recorder, other recorder. A query for CLASS_Component accepts derived
// classes and returns the first match, index 0, while the exact query finds index 2. No entry
// derives from Behaviour, so that query gives null.
TEST_F(GameObjectTest, QueriesTestTheStoredClassIDs)
{
    GameObject& go = Make("go");
    go.AddComponentInternal(&MakeComponent<OtherRecorder>(kOtherRecorderClassID, "other"));
    EXPECT_EQ(go.QueryComponentTransform(), go.GetComponentPtrAtIndex(0));
    EXPECT_EQ(go.QueryComponentImplementation(CLASS_Component), go.GetComponentPtrAtIndex(0));
    EXPECT_EQ(go.QueryComponentExactTypeImplementation(kOtherRecorderClassID), go.GetComponentPtrAtIndex(2));
    EXPECT_EQ(go.CountDerivedComponents(CLASS_Component), 3);
    EXPECT_EQ(go.QueryComponentImplementation(CLASS_Behaviour), nullptr);
    EXPECT_EQ(go.GetComponentIndex(nullptr), -1);
}
