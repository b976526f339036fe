/*
 * Puts game objects into states where component lists and owner links disagree, runs a repair step
 * over them, and checks the resulting list, the links and the logged errors. Two ways of adding
 * entries create these states: GameObject::AddComponentInternal writes the list entry and the
 * component's link back to its owner, while a push into GetComponentContainerInternal() writes the
 * entry alone. MakeBare, MakeComponent and Track record the objects for deletion in TearDown.
 * Where errors are counted, LogCapture is created after the broken state is built and before the
 * repair, so the counts belong to the repair.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/Tests/GameObjectTestsSupport.h"
#include "Runtime/BaseClasses/Tests/ObjectTestEnvironment.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/LogCapture.h"

using Orvik::Component;
using Orvik::GameObject;

namespace
{
// Reads the class IDs kept in the list entries, not the ones the components report themselves, so
// an entry filed under a wrong ID shows up in the comparison.
std::vector<int> StoredClassIDs(const GameObject& go)
{
    std::vector<int> out;
    for (int i = 0; i < go.GetComponentCount(); ++i)
        out.push_back(go.GetComponentClassIDAtIndex(i));
    return out;
}
} // namespace

// Loaded lists in the states a file can leave them in; each is repaired as
// CheckConsistency says, with its own error line.
TEST_F(GameObjectTest, CheckConsistencyRepairsLoadedComponentLists)
{
    // One broken list. build receives go with its transform already in place, two recorders that
    // belong to nobody yet, and a second bare game object that can act as a rival owner.
    struct Case
    {
        const char* name;
        std::function<void(GameObject& go, Component& a, Component& b, GameObject& other)> build;
        // Null means the repair has to be silent: the test then expects no logged error at all.
        const char* error;
        // Stored class IDs after the repair, after the transform.
        std::vector<int> remaining;
    };
    const Case cases[] = {
        {"duplicate entry",
         [](GameObject& go, Component& a, Component&, GameObject&)
         {
             // The list becomes transform, a, a. The last entry repeats the pointer, and one of
             // the two has to go.
             GameObject::AddComponentInternal(go, a);
             go.GetComponentContainerInternal().push_back(GameObject::ComponentPair(kRecorderClassID, &a));
         },
         "Object GameObject (named 'go') has multiple entries of the same GameObjectTestRecorder component. Removing it!",
         {kRecorderClassID}},
        {"component that cannot be loaded",
         [](GameObject& go, Component&, Component&, GameObject&)
         { go.GetComponentContainerInternal().push_back(GameObject::ComponentPair(kRecorderClassID, nullptr)); },
         "Component GameObjectTestRecorder could not be loaded when loading game object. Cleaning up!",
         {}},
        {"stored class ID differs",
         [](GameObject& go, Component& a, Component&, GameObject&)
         {
             // The entry is filed under 10 while the component reports 7. The check writes 7 back
             // into the entry and keeps the component.
             GameObject::AddComponentInternal(go, a);
             go.GetComponentContainerInternal().back().first = kOtherRecorderClassID;
         },
         nullptr,
         {kRecorderClassID}},
        {"no back link",
         [](GameObject& go, Component& a, Component&, GameObject&)
         { go.GetComponentContainerInternal().push_back(GameObject::ComponentPair(kRecorderClassID, &a)); },
         "Component (GameObjectTestRecorder) has a broken GameObject reference. Fixing!",
         {kRecorderClassID}},
        {"claimed by another game object",
         [](GameObject& go, Component& a, Component& b, GameObject& other)
         {
             // The owner link of a names other, so go's entry for it is the false one. With b
             // added behind it the list is transform, a, b, and the one recorder left has to be b.
             GameObject::AddComponentInternal(other, a);
             go.GetComponentContainerInternal().push_back(GameObject::ComponentPair(kRecorderClassID, &a));
             GameObject::AddComponentInternal(go, b);
         },
         "Failed to load component (GameObjectTestRecorder)! Removing it!",
         {kRecorderClassID}},
    };

    for (const Case& c : cases)
    {
        GameObject& go = MakeBare("go");
        GameObject& other = MakeBare("other");
        Transform& transform = MakeComponent<Transform>(CLASS_Transform);
        // Without a transform the check would add one and log an error for it. The silent case
        // would then fail, and the fixture would not know the added object.
        GameObject::AddComponentInternal(go, transform);
        Component& a = MakeComponent(kRecorderClassID, "a");
        Component& b = MakeComponent(kRecorderClassID, "b");
        c.build(go, a, b, other);

        LogCapture errors;
        go.CheckConsistency();
        if (c.error != nullptr)
            EXPECT_EQ(errors.Count(c.error, LogType_Error), 1) << c.name;
        else
            EXPECT_TRUE(errors.Errors().empty()) << c.name;

        // For the component that cannot be loaded, remaining is empty, so the list has to shrink
        // to the transform alone.
        std::vector<int> expected{CLASS_Transform};
        expected.insert(expected.end(), c.remaining.begin(), c.remaining.end());
        EXPECT_EQ(StoredClassIDs(go), expected) << c.name;
        // Each surviving entry must link back to go. This also tells a from b in the last case,
        // where both have class ID 7 but a belongs to other.
        for (int i = 0; i < go.GetComponentCount(); ++i)
            EXPECT_EQ(go.GetComponentPtrAtIndex(i)->GetGameObjectPtr(), &go) << c.name;
    }
}

// Dropping the entry from go must leave the rightful owner's component alive: a keeps its link to
// other, is still found under its instance ID, and merely receives the hide flags.
TEST_F(GameObjectTest, AComponentClaimedByAnotherGameObjectIsHiddenNotDestroyed)
{
    GameObject& go = MakeBare("go");
    GameObject& other = MakeBare("other");
    GameObject::AddComponentInternal(go, MakeComponent<Transform>(CLASS_Transform));
    Component& a = MakeComponent(kRecorderClassID, "a");
    GameObject::AddComponentInternal(other, a);
    // Pushed straight into the list so that a's owner link stays on other; that mismatch is the
    // state under test.
    go.GetComponentContainerInternal().push_back(GameObject::ComponentPair(kRecorderClassID, &a));

    LogCapture errors;
    go.CheckConsistency();
    EXPECT_EQ(a.GetHideFlags(), kHideAndDontSaveEngineFlags);
    EXPECT_EQ(a.GetGameObjectPtr(), &other);
    EXPECT_EQ(Object::IDToPointer(a.GetInstanceID()), &a);
}

// AwakeFromLoad does the repair here, without a direct CheckConsistency call. The recorder behind
// the bad entry moves up from index 1 to 0, and no transform is added in place of the dropped one.
TEST_F(GameObjectTest, AnEntryThatIsNotAComponentIsDroppedWhenWoken)
{
    GameObject& go = MakeBare("go");
    Object& texture = *Track(Object::Produce(CLASS_TextAsset, 0, kMemBaseObject, kCreateRegistered));
    Component& a = MakeComponent(kRecorderClassID, "a");
    // The entry claims to be a transform, so a query that goes by stored class ID would hand out
    // the text asset if the entry stayed. The null result of QueryComponentTransform below rules
    // that out.
    go.GetComponentContainerInternal().push_back(GameObject::ComponentPair(CLASS_Transform, reinterpret_cast<Component*>(&texture)));
    GameObject::AddComponentInternal(go, a);

    LogCapture errors;
    go.AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_EQ(errors.Count("holds an object of class TextAsset, which is not a Component. Removing it!", LogType_Error), 1);
    EXPECT_EQ(go.GetComponentCount(), 1);
    EXPECT_EQ(go.QueryComponentTransform(), nullptr);
    EXPECT_EQ(go.GetComponentPtrAtIndex(0), &a);
}

// The repair runs from the component's side: its owner link is intact, and CheckConsistency on the
// component follows it to the game object and puts the entry back.
TEST_F(GameObjectTest, AComponentMissingFromItsGameObjectsListIsAddedBack)
{
    GameObject& go = MakeBare("go");
    Component& a = MakeComponent(kRecorderClassID, "a");
    GameObject::AddComponentInternal(go, a);
    // Empties the list without touching a's owner link, so a still names go while go no longer
    // lists a.
    go.GetComponentContainerInternal().clear();

    LogCapture errors;
    a.CheckConsistency();
    EXPECT_EQ(errors.Count("CheckConsistency: GameObject does not reference component GameObjectTestRecorder. Fixing.", LogType_Error), 1);
    EXPECT_EQ(go.GetComponentIndex(&a), 0);
}

// Covers two separate steps: CheckConsistency adds a transform where there is none, and
// EnsureUniqueTransform moves an existing one to index 0.
TEST_F(GameObjectTest, AMissingTransformIsAddedAndTheTransformIsAlwaysFirst)
{
    GameObject& bare = MakeBare("bare");
    GameObject::AddComponentInternal(bare, MakeComponent(kRecorderClassID, "a"));
    {
        LogCapture errors;
        bare.CheckConsistency();
        EXPECT_EQ(errors.Count("Transform component could not be found on game object. Adding one!", LogType_Error), 1);
        // The transform just added must not be reported as a second one.
        EXPECT_EQ(errors.Count("multiple Transform", LogType_Error), 0);
    }
    EXPECT_EQ(StoredClassIDs(bare), (std::vector<int>{CLASS_Transform, kRecorderClassID}));
    // The check itself created this transform, so the fixture has no record of it and has to be
    // told to delete it.
    Track(bare.GetComponentPtrAtIndex(0));

    GameObject& go = MakeBare("go");
    Component& first = MakeComponent(kRecorderClassID, "first");
    Component& second = MakeComponent(kOtherRecorderClassID, "second");
    Transform& transform = MakeComponent<Transform>(CLASS_Transform);
    GameObject::AddComponentInternal(go, first);
    GameObject::AddComponentInternal(go, second);
    GameObject::AddComponentInternal(go, transform);
    // The transform trades places with the entry at index 0: first, second, transform becomes
    // transform, second, first. Shifting the others down would give transform, first, second
    // instead.
    EXPECT_TRUE(go.EnsureUniqueTransform(false, false));
    EXPECT_EQ(go.GetComponentPtrAtIndex(0), &transform);
    EXPECT_EQ(go.GetComponentPtrAtIndex(1), &second);
    EXPECT_EQ(go.GetComponentPtrAtIndex(2), &first);
}

// Runs the four combinations of list order and persistence. The rect transform has to survive
// whichever of the two comes first. On a persistent game object both stay and an error is logged
// instead.
TEST_F(GameObjectTest, ATransformAndARectTransformMergeIntoTheRectTransformUnlessPersistent)
{
    for (bool rectFirst : {true, false})
    {
        for (bool persistent : {false, true})
        {
            GameObject& go = MakeBare("go");
            GameObject& child = MakeBare("child");
            Transform& plain = MakeComponent<Transform>(CLASS_Transform);
            Transform& rect = MakeComponent<Transform>(CLASS_RectTransform);
            Transform& childTransform = MakeComponent<Transform>(CLASS_Transform);
            plain.Reset();
            rect.Reset();
            childTransform.Reset();
            GameObject::AddComponentInternal(child, childTransform);
            GameObject::AddComponentInternal(go, rectFirst ? rect : plain);
            GameObject::AddComponentInternal(go, rectFirst ? plain : rect);
            // The position and the child are given to the plain transform, the one that gets
            // destroyed, so the checks below show that both were carried over to the rect
            // transform.
            plain.SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
            childTransform.SetParent(&plain, kKeepLocalValues);
            go.SetIsPersistent(persistent);
            // Taken before the merge, since plain is a dangling reference once its transform is
            // destroyed. Looking the ID up afterwards is how the test sees the destruction.
            const int plainID = plain.GetInstanceID();

            LogCapture errors;
            go.CheckConsistency();
            const std::string label = std::string(rectFirst ? "rect first" : "plain first") + (persistent ? ", persistent" : "");
            if (persistent)
            {
                EXPECT_EQ(
                    errors.Count("Prefab has multiple Transform components! Removing them automatically would not be safe.", LogType_Error),
                    1)
                    << label;
                EXPECT_EQ(go.GetComponentCount(), 2) << label;
                // Both transforms are still there, so the checks of the merged result do not
                // apply.
                continue;
            }
            EXPECT_EQ(errors.Count("GameObject has multiple Transform components! Merged into single one.", LogType_Error), 1) << label;
            EXPECT_EQ(Object::IDToPointer(plainID), nullptr) << label;
            ASSERT_EQ(go.GetComponentCount(), 1) << label;
            EXPECT_EQ(go.QueryComponentTransform(), &rect) << label;
            EXPECT_EQ(childTransform.GetParent(), &rect) << label;
            EXPECT_EQ(rect.GetChildrenCount(), 1) << label;
            EXPECT_EQ(rect.GetLocalPosition().x, 1.0f) << label;
        }
    }
}

// A loaded file can list one transform under two game objects, while the game
// object that owns it also holds a second transform. Merging the owner's
// transforms destroys one of them; the other game object's list must not be
// left pointing at it, whichever game object is checked first.
TEST_F(GameObjectTest, MergingLoadedTransformsLeavesNoListPointingAtADestroyedOne)
{
    // Both passes add owner to the queue before other. What differs is the order in which the two
    // were created, and the outcome has to be the same.
    for (bool ownerFirst : {true, false})
    {
        SCOPED_TRACE(ownerFirst ? "owner made first" : "owner made second");
        GameObject* owner = nullptr;
        GameObject* other = nullptr;
        if (ownerFirst)
        {
            owner = &MakeBare("owner");
            other = &MakeBare("other");
        }
        else
        {
            other = &MakeBare("other");
            owner = &MakeBare("owner");
        }
        Transform& kept = MakeComponent<Transform>(CLASS_Transform);
        Transform& shared = MakeComponent<Transform>(CLASS_Transform);
        Transform& own = MakeComponent<Transform>(CLASS_Transform);
        // kept and shared both link back to owner, so owner has two transforms to merge.
        GameObject::AddComponentInternal(*owner, kept);
        GameObject::AddComponentInternal(*owner, shared);
        GameObject::AddComponentInternal(*other, own);
        // A raw entry: other now lists own and shared, but shared still links to owner. It has to
        // be dropped here as a foreign component, not merged with own.
        other->GetComponentContainerInternal().push_back(GameObject::ComponentPair(CLASS_Transform, &shared));

        AwakeFromLoadQueue queue(kMemTempAlloc);
        for (Object* object : std::initializer_list<Object*>{owner, other, &kept, &shared, &own})
            queue.Add(*object);
        LogCapture errors;
        queue.PersistentManagerAwakeFromLoad(AwakeFromLoadQueue::kGameObjectAndComponentQueue, kAwakeLoadedFromDisk);

        ASSERT_EQ(other->GetComponentCount(), 1);
        EXPECT_EQ(other->GetComponentPtrAtIndex(0), &own);
        ASSERT_EQ(owner->GetComponentCount(), 1);
        // Which of kept and shared survives is left open; the survivor has to belong to owner.
        EXPECT_EQ(owner->QueryComponentTransform()->GetGameObjectPtr(), owner);
        EXPECT_EQ(errors.Count("Failed to load component (Transform)! Removing it!", LogType_Error), 1);
    }
}
