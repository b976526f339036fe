/*
 * Checks adding, removing, destroying and unloading components and game objects, above all the
 * order in which the steps are announced. Recorder components write their callbacks to a shared
 * journal, which the tests take and compare line by line. The parts of a destroyed game object are
 * freed on a batch thread, so a test waits for that thread before it looks at the "freed" lines.
 * Refusals are checked through an error text or captured log lines, together with proof that the
 * object is still there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Tests/GameObjectUtilityTestsSupport.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Testing/LogCapture.h"

using Orvik::Component;
using Orvik::GameObject;

namespace
{
typedef std::vector<std::string> Lines;

class GameObjectUtilityTest : public ::testing::Test
{
protected:
    // The journal outlives a single test, so whatever earlier tests left in it is dropped first.
    void SetUp() override { Journal().Take(); }
    void TearDown() override
    {
        // Newest first: a child can only be made after its parent, so it is unloaded before it.
        // Game objects the test has already destroyed give null and are skipped.
        for (auto it = m_GameObjects.rbegin(); it != m_GameObjects.rend(); ++it)
        {
            if (GameObject* go = static_cast<GameObject*>(Object::IDToPointer(*it)))
                UnloadGameObjectAndComponents(*go);
        }
        // The destroyed callback and the destruction ban are process-wide, so both are reset
        // whatever state the test ended in.
        Object::RegisterDestroyedCallback(nullptr);
        SetDisableImmediateDestruction(false);
        // Has to come before the journal is emptied, or the batch thread could still add lines
        // that the next test would see.
        WaitForBatchDelete();
        Journal().Take();
    }

    // An active game object with a transform and the given recorders.
    GameObject& Make(const char* name, GameObject* parent = nullptr, std::vector<std::string> recorders = {})
    {
        GameObject& go = *static_cast<GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
        m_GameObjects.push_back(go.GetInstanceID());
        go.Reset();
        go.SetName(name);
        go.AwakeFromLoad(kAwakeCreatedFromCode);
        // The transform takes index 0, so the recorders start at index 1; the tests fetch them by
        // that number.
        AddComponentUnchecked(go, CLASS_Transform, nullptr, nullptr, nullptr);
        for (const std::string& label : recorders)
            static_cast<UtilityRecorder*>(AddComponentUnchecked(go, kUtilityRecorderClassID, nullptr, nullptr, nullptr))->label = label;
        if (parent != nullptr)
            go.GetTransform().SetParent(&parent->GetTransform(), kKeepLocalValues);
        go.Activate();
        // Discards the lines written by attaching and activating, so a test starts with an empty
        // journal. Lines written by the test before a later Make are lost as well.
        Journal().Take();
        return go;
    }

    static std::vector<std::string> ClassNames(const GameObject& go)
    {
        std::vector<std::string> names;
        for (int i = 0; i < go.GetComponentCount(); ++i)
            names.push_back(go.GetComponentPtrAtIndex(i)->GetClassName());
        return names;
    }

    // Instance IDs are kept instead of pointers, because a pointer would dangle once a test
    // destroys the game object itself.
    std::vector<int> m_GameObjects;
};

// The callback below receives nothing but an instance ID, so the list it fills is a static reached
// through this function. It keeps its contents between uses, and a test has to clear it before
// recording.
std::vector<int>& DestroyedIDs()
{
    static std::vector<int> s_IDs;
    return s_IDs;
}
void RecordDestroyed(int instanceID)
{
    DestroyedIDs().push_back(instanceID);
}
} // namespace

TEST_F(GameObjectUtilityTest, AddComponentAddsWhatTheComponentNeedsFirst)
{
    GameObject& go = Make("go");
    std::string error;
    Component* textMesh = AddComponent(go, CLASS_TextMesh, nullptr, &error);
    ASSERT_NE(textMesh, nullptr) << error;
    EXPECT_EQ(textMesh->GetClassID(), CLASS_TextMesh);
    // The MeshRenderer that TextMesh requires is added ahead of it, so the requirement is already
    // met when the TextMesh joins.
    EXPECT_EQ(ClassNames(go), (std::vector<std::string>{"Transform", "MeshRenderer", "TextMesh"}));

    GameObject& jointed = Make("jointed");
    ASSERT_NE(AddComponent(jointed, CLASS_HingeJoint, nullptr, &error), nullptr) << error;
    ASSERT_NE(AddComponent(jointed, "OrvikEngine.HingeJoint", &error), nullptr) << error;
    // The first joint brings the Rigidbody with it; the second finds that body and adds only
    // itself. The second call also shows that a class name is accepted with its "OrvikEngine."
    // prefix.
    EXPECT_EQ(ClassNames(jointed), (std::vector<std::string>{"Transform", "Rigidbody", "HingeJoint", "HingeJoint"}));
}

TEST_F(GameObjectUtilityTest, AddComponentRefusesWithTheMessagesScriptsShow)
{
    // Each row gives the components put on beforehand, the class asked for and the start of the
    // expected text. The unknown class is requested with a prefix but reported without it.
    struct Case
    {
        const char* name;
        std::vector<int> existing;
        const char* className;
        const char* message;
    } cases[] = {
        {"second rigidbody",
         {CLASS_Rigidbody},
         "Rigidbody",
         "Can't add component 'Rigidbody' to go because such a component is already added to the game object!"},
        {"conflict with an existing component",
         {CLASS_BoxCollider},
         "Rigidbody2D",
         "Can't add component 'Rigidbody2D' to go because it conflicts with the existing 'BoxCollider' derived component!"},
        {"one effector of any kind",
         {CLASS_PointEffector2D},
         "AreaEffector2D",
         "Can't add component 'AreaEffector2D' to go because it conflicts with the existing 'PointEffector2D' derived component!"},
        {"unknown class", {}, "OrvikEngine.Nope", "Can't add component because class 'Nope' doesn't exist!"},
        {"not a component", {}, "Texture2D", "Can't add component because 'Texture2D' is not derived from Component."},
        {"abstract class",
         {},
         "Collider",
         "Cannot add component of type 'Collider' because it is abstract. Add component of type that is derived from 'Collider' instead."},
        {"abstract requirement",
         {},
         "AudioReverbFilter",
         "Adding component failed. Add required component of type 'AudioListener' or 'AudioSource' to the game object 'go' first."},
    };
    for (const Case& c : cases)
    {
        GameObject& go = Make("go");
        for (int classID : c.existing)
            ASSERT_NE(AddComponentUnchecked(go, classID, nullptr, nullptr, nullptr), nullptr) << c.name;
        // Counted after the row's existing components are in place: 2 for the second rigidbody
        // (transform and body), 1 for the unknown class.
        const int before = go.GetComponentCount();
        std::string error;
        EXPECT_EQ(AddComponent(go, c.className, &error), nullptr) << c.name;
        // Compares only as many characters as the expected message has, so the real text may
        // continue after it.
        EXPECT_EQ(error.compare(0, std::strlen(c.message), c.message), 0) << c.name << ": " << error;
        // A refused plan adds nothing, requirements included.
        EXPECT_EQ(go.GetComponentCount(), before) << c.name;
        // Without an error text the answer is the same.
        EXPECT_EQ(AddComponent(go, c.className, nullptr), nullptr) << c.name;
    }
}

TEST_F(GameObjectUtilityTest, AddingATransformReplacesARectTransformAndASecondOneIsRefused)
{
    GameObject& go = Make("go");
    std::string error;
    // Even the unchecked call refuses a second plain Transform, and the error text is filled in.
    EXPECT_EQ(AddComponentUnchecked(go, CLASS_Transform, nullptr, nullptr, &error), nullptr);
    EXPECT_EQ(error, "Can't add a Transform component because one is already added.");

    GameObject& canvas = Make("canvas");
    GameObject& child = Make("child", &canvas);
    // The RectTransform takes over from the Transform: the list still has one entry, and the child
    // now hangs below the new component.
    Component* rect = AddComponentUnchecked(canvas, CLASS_RectTransform, nullptr, nullptr, nullptr);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(ClassNames(canvas), (std::vector<std::string>{"RectTransform"}));
    EXPECT_EQ(child.GetTransform().GetParent(), rect);

    // The ID is saved because rect dangles after the replacement; a null lookup then proves that
    // the old component is gone.
    const int rectID = rect->GetInstanceID();
    Component* plain = AddComponentUnchecked(canvas, CLASS_Transform, nullptr, nullptr, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(Object::IDToPointer(rectID), nullptr);
    EXPECT_EQ(ClassNames(canvas), (std::vector<std::string>{"Transform"}));
    EXPECT_EQ(child.GetTransform().GetParent(), plain);
}

TEST_F(GameObjectUtilityTest, AComponentOthersDependOnCannotBeRemoved)
{
    GameObject& go = Make("go");
    Component* rigidbody = AddComponent(go, CLASS_Rigidbody, nullptr, nullptr);
    std::string error;
    // Nothing depends on the body yet, so the answer is true and the error text stays empty.
    EXPECT_TRUE(CanRemoveComponent(*rigidbody, &error));
    EXPECT_EQ(error, "");

    AddComponent(go, CLASS_HingeJoint, nullptr, nullptr);
    EXPECT_FALSE(CanRemoveComponent(*rigidbody, &error));
    EXPECT_EQ(error, "Can't remove Rigidbody because HingeJoint depends on it");
    AddComponent(go, CLASS_ConstantForce, nullptr, nullptr);
    // A caller that needs no text may pass null and gets the same answer. With text, the
    // dependents are joined by a comma in the order in which they were added.
    EXPECT_FALSE(CanRemoveComponent(*rigidbody, nullptr));
    EXPECT_FALSE(CanRemoveComponent(*rigidbody, &error));
    EXPECT_EQ(error, "Can't remove Rigidbody because HingeJoint, ConstantForce depends on it");

    EXPECT_FALSE(CanRemoveComponent(go.GetTransform(), &error));
    EXPECT_EQ(error, "Can't destroy Transform component of 'go'. If you want to destroy the game object, please call 'Destroy' on the game "
                     "object instead. Destroying the transform component is not allowed.");

    // Not listed by its game object: refused without a message.
    Component& loose = *static_cast<Component*>(Object::Produce(CLASS_BoxCollider, 0, kMemBaseObject, kCreateRegistered));
    // A marker text shows whether the function writes to the string: here the refusal leaves it as
    // it was.
    error = "untouched";
    EXPECT_FALSE(CanRemoveComponent(loose, &error));
    EXPECT_EQ(error, "untouched");
    // Tear-down knows only game objects made by Make, so this component has to be destroyed here.
    DestroyObjectHighLevel(&loose);
}

TEST_F(GameObjectUtilityTest, DestroyingAComponentTellsItAndTheOthers)
{
    GameObject& go = Make("go", nullptr, {"a", "b"});
    Component* a = go.GetComponentPtrAtIndex(1);
    DestroyObjectHighLevel(a);
    // On an active game object the component is deactivated and told of its end, then the
    // remaining recorder hears of the removal, and the memory goes last. The "freed" line is there
    // without a wait, so a single component is not left to the batch thread.
    EXPECT_EQ(Journal().Take(), (Lines{"deactivate a 1", "willdestroy a", "message b OnDidRemoveComponent", "freed a"}));
    EXPECT_EQ(go.GetComponentCount(), 2);

    // With the game object inactive beforehand, the second destruction writes no "deactivate"
    // line.
    go.Deactivate(Orvik::kDeactivateNormal);
    Journal().Take();
    // Removing a moved b down from index 2 to index 1.
    DestroyObjectHighLevel(go.GetComponentPtrAtIndex(1));
    EXPECT_EQ(Journal().Take(), (Lines{"willdestroy b", "freed b"}));
}

TEST_F(GameObjectUtilityTest, DestroyObjectHighLevelRefusesTheIllegalCases)
{
    GameObject& go = Make("go", nullptr, {"a"});
    Component* rigidbody = AddComponent(go, CLASS_Rigidbody, nullptr, nullptr);
    AddComponent(go, CLASS_HingeJoint, nullptr, nullptr);
    Object* bundle = Object::Produce(CLASS_AssetBundle, 0, kMemBaseObject, kCreateRegistered);

    struct Case
    {
        const char* name;
        Object* object;
        bool force;
        bool disableImmediate;
        const char* message;
    } cases[] = {
        {"component during callbacks", go.GetComponentPtrAtIndex(1), false, true,
         "Destroying components immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You "
         "must use "
         "Destroy instead."},
        {"game object during callbacks", &go, false, true,
         "Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You "
         "must "
         "use Destroy instead."},
        {"required component", rigidbody, false, false, "Can't remove Rigidbody because HingeJoint depends on it"},
        {"transform", &go.GetTransform(), false, false, "Can't destroy Transform component of 'go'."},
        {"asset bundle", bundle, false, false,
         "Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an asset bundle."},
    };
    for (const Case& c : cases)
    {
        // Read before the call, so survival can be checked by a lookup without touching an object
        // that might have been freed.
        const int id = c.object->GetInstanceID();
        // A new capture for each row keeps the count of one from including errors of earlier rows.
        LogCapture errors;
        SetDisableImmediateDestruction(c.disableImmediate);
        DestroyObjectHighLevel(c.object, c.force);
        // The ban is lifted again at once, or it would also affect the later rows and the forced
        // destruction below.
        SetDisableImmediateDestruction(false);
        EXPECT_EQ(errors.Count(c.message, LogType_Error), 1) << c.name;
        EXPECT_EQ(Object::IDToPointer(id), c.object) << c.name;
    }
    // The four are the transform, the recorder, the Rigidbody and the HingeJoint: no refused call
    // removed any of them.
    EXPECT_EQ(go.GetComponentCount(), 4);
    // The high-level call has just refused the bundle, and tear-down does not know it, so the
    // lower-level call has to free it.
    DestroySingleObject(bundle);

    // Forced, a required component and even the transform go.
    DestroyObjectHighLevel(rigidbody, true);
    EXPECT_EQ(go.QueryComponent<Component>(), &go.GetTransform());
    Transform* transform = &go.GetTransform();
    const int transformID = transform->GetInstanceID();
    DestroyObjectHighLevel(transform, true);
    EXPECT_EQ(Object::IDToPointer(transformID), nullptr);
    EXPECT_EQ(go.QueryComponentTransform(), nullptr);
}

TEST_F(GameObjectUtilityTest, ARectTransformIsNeverDestroyedAlone)
{
    GameObject& go = Make("go");
    Component* rect = AddComponentUnchecked(go, CLASS_RectTransform, nullptr, nullptr, nullptr);
    // Force makes no difference here, unlike for a plain Transform, which a forced call does
    // remove.
    for (bool force : {false, true})
    {
        LogCapture errors;
        DestroyObjectHighLevel(rect, force);
        EXPECT_EQ(
            errors.Count("Can't destroy RectTransform component of 'go'. If you want to destroy the game object, please call 'Destroy' on "
                         "the game object instead. Destroying the RectTransform component is not allowed.",
                         LogType_Error),
            1);
    }
    EXPECT_EQ(go.QueryComponentTransform(), rect);
}

TEST_F(GameObjectUtilityTest, DestroyingAHierarchyTellsEverythingThenFreesLeavesFirstOnTheBatchThread)
{
    GameObject& holder = Make("holder");
    GameObject& root = Make("root", &holder, {"root.a", "root.b"});
    GameObject& first = Make("first", &root, {"first.a", "first.b"});
    GameObject& second = Make("second", &root, {"second.a", "second.b"});
    std::vector<int> expectedOrder;
    // Builds the expected order: both children before the root, and within each game object the
    // components by index, then the game object itself. With a transform and two recorders that is
    // 4 IDs each, 12 in all.
    for (GameObject* go : {&first, &second, &root})
    {
        for (int i = 0; i < go->GetComponentCount(); ++i)
            expectedOrder.push_back(go->GetComponentPtrAtIndex(i)->GetInstanceID());
        expectedOrder.push_back(go->GetInstanceID());
    }
    DestroyedIDs().clear();
    Object::RegisterDestroyedCallback(RecordDestroyed);

    DestroyObjectHighLevel(&root);
    // The callback can be removed before the wait because the IDs are reported during the call
    // itself; the comparison on the next line already needs the complete list.
    Object::RegisterDestroyedCallback(nullptr);
    EXPECT_EQ(DestroyedIDs(), expectedOrder);
    EXPECT_EQ(holder.GetTransform().GetChildrenCount(), 0);

    WaitForBatchDelete();
    const Lines journal = Journal().Take();
    // Three game objects with two recorders each give six "deactivate" and six "willdestroy"
    // lines, 12 together. Deactivation runs through the children before the root, while the
    // notices start at the root.
    const Lines told(journal.begin(), journal.begin() + 12);
    EXPECT_EQ(told, (Lines{"deactivate first.a 2", "deactivate first.b 2", "deactivate second.a 2", "deactivate second.b 2",
                           "deactivate root.a 2", "deactivate root.b 2", "willdestroy root.a", "willdestroy root.b", "willdestroy first.a",
                           "willdestroy first.b", "willdestroy second.a", "willdestroy second.b"}));
    // The last six lines are one per recorder, with the children freed before the root, as in the
    // ID order above.
    const Lines freed(journal.end() - 6, journal.end());
    EXPECT_EQ(freed, (Lines{"freed first.a", "freed first.b", "freed second.a", "freed second.b", "freed root.a", "freed root.b"}));
    // Thread names are cut to 15 characters.
    EXPECT_EQ(LastDestructorThreadName(), std::string("BatchDeleteObjects").substr(0, 15));
}

TEST_F(GameObjectUtilityTest, DestroyingAGameObjectAgainWhileItIsBeingDestroyedIsRefused)
{
    GameObject& go = Make("go", nullptr, {"a"});
    Make("child", &go, {"child.a"});
    UtilityRecorder& a = static_cast<UtilityRecorder&>(*go.GetComponentPtrAtIndex(1));
    LogCapture errors;
    // The callback runs while go is already being destroyed, so its nested call meets the same
    // game object a second time and must be refused.
    a.onWillDestroy = [&go](UtilityRecorder&) { DestroyObjectHighLevel(&go); };
    DestroyObjectHighLevel(&go);
    EXPECT_EQ(errors.Count("Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.",
                           LogType_Error),
              1);
    WaitForBatchDelete();
    // One line each for a and child.a: the nested call neither stopped the first destruction nor
    // freed anything twice.
    EXPECT_EQ(Journal().Starting("freed").size(), 2u);
}

TEST_F(GameObjectUtilityTest, AGameObjectInAnActivationPassIsNotDestroyed)
{
    GameObject& parent = Make("parent", nullptr, {"parent.a"});
    GameObject& child = Make("child", &parent, {"child.a"});
    UtilityRecorder& childRecorder = static_cast<UtilityRecorder&>(*child.GetComponentPtrAtIndex(1));
    const int childID = child.GetInstanceID();
    {
        LogCapture errors;
        // The callback fires in the middle of the child's own deactivation pass, which is the
        // moment when destroying the child is refused.
        childRecorder.onDeactivate = [&child](UtilityRecorder&) { DestroyObjectHighLevel(&child); };
        child.Deactivate(Orvik::kDeactivateNormal);
        EXPECT_EQ(errors.Count("Cannot destroy GameObject while it is being activated or deactivated.", LogType_Error), 1);
        EXPECT_EQ(Object::IDToPointer(childID), &child);
    }
    {
        // Destroying an ancestor from inside the pass leaves the game object in the
        // pass alive and detached.
        GameObject& grand = Make("grand", nullptr, {"grand.a"});
        parent.GetTransform().SetParent(&grand.GetTransform(), kKeepLocalValues);
        // The first block left the child inactive; it has to be active again, or the next
        // Deactivate would not reach the recorder.
        child.Activate();
        LogCapture errors;
        childRecorder.onDeactivate = [&grand](UtilityRecorder& self)
        {
            self.onDeactivate = nullptr;
            DestroyObjectHighLevel(&grand);
        };
        child.Deactivate(Orvik::kDeactivateNormal);
        WaitForBatchDelete();
        EXPECT_GE(errors.Count("Cannot destroy GameObject while it is being activated or deactivated.", LogType_Error), 1);
        EXPECT_EQ(Object::IDToPointer(childID), &child);
        EXPECT_EQ(child.GetTransform().GetParent(), nullptr);
        // The rest of the hierarchy is freed, lower level first, and child.a is missing from the
        // list because its game object survived.
        EXPECT_EQ(Journal().Starting("freed"), (Lines{"freed parent.a", "freed grand.a"}));
    }
}

TEST_F(GameObjectUtilityTest, DestroyingATransformsChildrenKeepsTheTransform)
{
    GameObject& root = Make("root", nullptr, {"root.a"});
    Make("first", &root, {"first.a"});
    Make("second", &root, {"second.a"});
    DestroyTransformComponentAndChildHierarchy(root.GetTransform());
    WaitForBatchDelete();
    EXPECT_EQ(root.GetTransform().GetChildrenCount(), 0);
    // Only the two child hierarchies are freed, in sibling order. root.a does not appear, so the
    // root keeps its recorder along with its transform.
    EXPECT_EQ(Journal().Starting("freed"), (Lines{"freed first.a", "freed second.a"}));
    EXPECT_EQ(Object::IDToPointer(root.GetInstanceID()), &root);
}

TEST_F(GameObjectUtilityTest, UnloadingFreesAtOnceWithoutMessages)
{
    GameObject& root = Make("root", nullptr, {"root.a"});
    Make("child", &root, {"child.a"});
    // The test unloads both game objects itself, so nothing is left for tear-down to look up.
    m_GameObjects.clear();
    EXPECT_TRUE(UnloadGameObjectHierarchy(root));
    // The child goes first. There are no "deactivate" or "willdestroy" lines, and the "freed"
    // lines are complete without a wait for the batch thread.
    EXPECT_EQ(Journal().Take(), (Lines{"freed child.a", "freed root.a"}));
}
