/*
 * Checks searches by tag, for the main camera, down a hierarchy and up through ancestors, together
 * with broadcast messages, tag name lookup and object descriptions. The tests build small
 * hierarchies with the fixture's Make, deactivate or disable parts of them, and compare the names
 * or pointers that come back. Tag and camera searches see game objects in the order in which they
 * became active, so the order of the Make and SetSelfActive calls is part of what is tested.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectSearches.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Tests/GOCreationTestsSupport.h"
#include "Runtime/Misc/Tests/GameObjectUtilityTestsSupport.h"
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Transform/Transform.h"

using Orvik::Component;
using Orvik::GameObject;

namespace
{
// TEST_F takes the suite name from the fixture's name, so the typedef gives these tests a suite of
// their own on the same fixture.
typedef GOCreationTest GameObjectSearchesTest;
typedef std::vector<std::string> Names;

Names NamesOf(const dynamic_array<GameObject*>& gos)
{
    Names names;
    for (GameObject* go : gos)
        names.push_back(go->GetName());
    return names;
}

Names OwnerNamesOf(const dynamic_array<Component*>& components)
{
    Names names;
    for (Component* c : components)
        names.push_back(c->GetGameObject().GetName());
    return names;
}

// Dereferences the result at once, so it relies on the probe class having been registered by the
// fixture's suite set-up.
Component& AddProbe(GameObject& go)
{
    return *AddComponentUnchecked(go, kCreationProbeClassID, nullptr, nullptr, nullptr);
}

TEST_F(GameObjectSearchesTest, TagSearchesFollowTheActiveTaggedList)
{
    GameObject& a = Make("A", 7);
    GameObject& b = Make("B", 7);
    GameObject& other = Make("Other", 8);
    Make("Untagged");
    GameObject& d = Make("D", 7);
    // B leaves from between A and D, which keep their relative order.
    b.SetSelfActive(false);
    (void)other;

    dynamic_array<GameObject*> found;
    FindGameObjectsWithTag(7, found);
    EXPECT_EQ(NamesOf(found), (Names{"A", "D"}));
    EXPECT_EQ(FindGameObjectWithTag(7), &a);

    // Deactivating leaves the list; activating again enters it at the end.
    a.SetSelfActive(false);
    EXPECT_EQ(FindGameObjectWithTag(7), &d);
    a.SetSelfActive(true);
    b.SetSelfActive(true);
    // The searches here start from an emptied array, so that names from the previous search cannot
    // mix with the new ones. With A gone the list held only D; A and then B entered behind it.
    found.clear();
    FindGameObjectsWithTag(7, found);
    EXPECT_EQ(NamesOf(found), (Names{"D", "A", "B"}));

    // Untagged game objects are never in the tagged list.
    EXPECT_EQ(FindGameObjectWithTag(0), nullptr);
    found.clear();
    FindGameObjectsWithTag(0, found);
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(FindGameObjectWithTag(12345), nullptr);
}

TEST_F(GameObjectSearchesTest, TheMainCameraIsTheFirstEnabledCameraTaggedMainCamera)
{
    const UInt32 kMainCamera = 5;
    EXPECT_EQ(FindMainCamera(), nullptr);

    // This game object and the next two each miss one condition: no camera, a disabled camera, and
    // no tag. The search must pass over them all and still give null.
    Make("TaggedWithoutCamera", kMainCamera);
    GameObject& disabled = Make("Disabled", kMainCamera);
    Behaviour& disabledCamera = *static_cast<Behaviour*>(AddComponent(disabled, "Camera", nullptr));
    disabledCamera.SetEnabled(false);
    GameObject& untagged = Make("Untagged");
    AddComponent(untagged, "Camera", nullptr);
    EXPECT_EQ(FindMainCamera(), nullptr);

    GameObject& enabled = Make("Enabled", kMainCamera);
    Component* camera = AddComponent(enabled, "Camera", nullptr);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(FindMainCamera(), camera);

    // Enabling a component does not move its game object in the tagged list. "Disabled" was made
    // before "Enabled", so its camera now comes first.
    disabledCamera.SetEnabled(true);
    EXPECT_EQ(FindMainCamera(), &disabledCamera);
}

TEST_F(GameObjectSearchesTest, ComponentsInChildrenComeParentsFirstAndSkipInactiveOnes)
{
    GameObject& root = Make("Root");
    GameObject& first = Make("First", 0, &root);
    GameObject& firstChild = Make("FirstChild", 0, &first);
    GameObject& second = Make("Second", 0, &root);
    for (GameObject* go : {&root, &first, &firstChild, &second})
        AddProbe(*go);
    // A child's own flag set while its parent is inactive.
    first.SetSelfActive(false);

    dynamic_array<Component*> out;
    // The whole branch of First, FirstChild included, comes before its sibling Second. Passing
    // true takes inactive game objects as well.
    GetComponentsInChildren(root, true, kCreationProbeClassID, out);
    EXPECT_EQ(OwnerNamesOf(out), (Names{"Root", "First", "FirstChild", "Second"}));

    out.clear();
    // FirstChild was never deactivated itself, but it hangs below the inactive First and is
    // skipped with it.
    GetComponentsInChildren(root, false, kCreationProbeClassID, out);
    EXPECT_EQ(OwnerNamesOf(out), (Names{"Root", "Second"}));

    // With the root inactive nothing below it counts as active, so even Second drops out.
    root.SetSelfActive(false);
    out.clear();
    GetComponentsInChildren(root, false, kCreationProbeClassID, out);
    EXPECT_TRUE(out.empty());

    // Derived matching takes every component; exact matching only the class itself.
    out.clear();
    // Four game objects with a transform and a probe each give 4 * 2 = 8. The root is inactive at
    // this point, so the template form does not filter by activity.
    GetComponentsInChildrenImpl<false>(root, CLASS_Component, out);
    EXPECT_EQ(out.size(), 8u);
    out.clear();
    // Every component here belongs to a derived class, so an exact match on the base class finds
    // none.
    GetComponentsInChildrenImpl<true>(root, CLASS_Component, out);
    EXPECT_TRUE(out.empty());
    out.clear();
    GetComponentsInChildrenImpl<true>(root, CLASS_Transform, out);
    EXPECT_EQ(OwnerNamesOf(out), (Names{"Root", "First", "FirstChild", "Second"}));
}

TEST_F(GameObjectSearchesTest, AncestorSearchesStartAtTheGameObjectAndWalkUp)
{
    GameObject& root = Make("Root");
    GameObject& middle = Make("Middle", 0, &root);
    GameObject& leaf = Make("Leaf", 0, &middle);
    Component& rootProbe = AddProbe(root);

    // Neither Leaf nor Middle has a probe yet, so the search climbs two levels to reach the one on
    // Root.
    EXPECT_EQ(FindAncestorComponentImpl(leaf, kCreationProbeClassID), &rootProbe);
    EXPECT_EQ(FindAncestorComponentExactTypeImpl(leaf, kCreationProbeClassID), &rootProbe);
    // Middle is nearer to Leaf than Root is, so its probe now hides the one above it.
    Component& middleProbe = AddProbe(middle);
    EXPECT_EQ(FindAncestorComponentImpl(leaf, kCreationProbeClassID), &middleProbe);
    // The game object itself comes first: its transform derives from Component.
    EXPECT_EQ(FindAncestorComponentImpl(leaf, CLASS_Component), leaf.QueryComponentTransform());
    // The transform matched above only because derivation counts there; the exact form climbs to
    // the root without finding a component of the base class itself.
    EXPECT_EQ(FindAncestorComponentExactTypeImpl(leaf, CLASS_Component), nullptr);
    EXPECT_EQ(FindAncestorComponentImpl(leaf, CLASS_Camera), nullptr);

    // Created with an empty component list, this one has not even a transform. The search
    // therefore has no component to match and no parent to climb to, and must end with null.
    GameObject& bare = Track(CreateGameObjectWithHideFlags("Bare", true, 0, nullptr));
    EXPECT_EQ(FindAncestorComponentImpl(bare, CLASS_Component), nullptr);
}

TEST_F(GameObjectSearchesTest, GetComponentWithScriptNeedsAScriptClassForScriptComponents)
{
    GameObject& go = Make("Holder");
    Component& probe = AddProbe(go);
    // For classes other than the script component class the class ID alone decides, so a null
    // script class is no obstacle.
    EXPECT_EQ(GetComponentWithScript(go, kCreationProbeClassID, nullptr), &probe);
    EXPECT_EQ(GetComponentWithScript(go, CLASS_Transform, nullptr), go.QueryComponentTransform());
    EXPECT_EQ(GetComponentWithScript(go, CLASS_ZeruVizorozud, nullptr), nullptr);
}

TEST_F(GameObjectSearchesTest, EveryActiveGameObjectGetsTheMessageInInstanceIDOrder)
{
    // Made in this order, so their instance IDs descend.
    std::vector<GameObject*> gos;
    std::vector<UtilityRecorder*> recorders;
    for (const char* name : {"g1", "g2", "g3", "g4"})
    {
        GameObject& go = Make(name);
        UtilityRecorder& recorder =
            *static_cast<UtilityRecorder*>(AddComponentUnchecked(go, kUtilityRecorderClassID, nullptr, nullptr, nullptr));
        // The label names the recorder in its journal lines, which is how the receivers are told
        // apart below.
        recorder.label = name;
        gos.push_back(&go);
        recorders.push_back(&recorder);
    }
    gos[3]->SetSelfActive(false);
    // The first receiver deactivates the game object whose turn is next.
    recorders[2]->onMessage = [&](UtilityRecorder&, int) { gos[1]->SetSelfActive(false); };
    // Drops the entries written while the game objects were built and g4 was deactivated.
    Journal().Take();

    MessageData data;
    SendMessageToEveryone(kDidModifyMotion, data);

    Names received;
    for (const std::string& entry : Journal().Starting("message "))
    {
        for (const char* name : {"g1", "g2", "g3", "g4"})
        {
            // The whole line is compared, name and message included, so entries for other messages
            // are not counted.
            if (entry == std::string("message ") + name + " " + kDidModifyMotion.messageName)
                received.push_back(name);
        }
    }
    // Ascending IDs give the order g4, g3, g2, g1. g4 is inactive from the start, g3 receives
    // first and deactivates g2 before its turn, and g1 is still active when its turn comes.
    EXPECT_EQ(received, (Names{"g3", "g1"}));
}

TEST_F(GameObjectSearchesTest, ExtractTagThrowingTranslatesKnownNamesAndRaisesForOthers)
{
    // The context is shared by the whole process, so the manager found there is kept and put back
    // at the end.
    Object* previous = GetManagerPtrFromContext(ManagerContext::kTagManager);
    TagManager& tags = *static_cast<TagManager*>(Object::Produce(CLASS_TagManager, 0, kMemBaseObject, kCreateRegistered));
    tags.RegisterDefaultTagsAndLayerMasks();
    tags.RegisterTag(TagManager::kFirstUserTag, "Enemy");
    SetManagerPtrInContext(ManagerContext::kTagManager, &tags);

    ICallString mainCamera("MainCamera");
    ICallString enemy("Enemy");
    ICallString unknown("Dragon");
    ICallString null(nullptr);
    // MainCamera is one of the default tags and has the number 5, the same one the camera test
    // uses.
    EXPECT_EQ(ExtractTagThrowing(mainCamera), 5u);
    EXPECT_EQ(ExtractTagThrowing(enemy), static_cast<UInt32>(TagManager::kFirstUserTag));
    EXPECT_TRUE(m_Log->Errors().empty());

    // An undefined name is reported in the log and comes back as kUnknownTag; a null name gives
    // the same value with a message of its own.
    EXPECT_EQ(ExtractTagThrowing(unknown), TagManager::kUnknownTag);
    EXPECT_EQ(ErrorCount("Tag: Dragon is not defined."), 1);
    EXPECT_EQ(ExtractTagThrowing(null), TagManager::kUnknownTag);
    EXPECT_EQ(ErrorCount("Tag: tag name is null."), 1);

    // The context is switched back before the temporary manager is destroyed, so it does not point
    // at a freed object in between.
    SetManagerPtrInContext(ManagerContext::kTagManager, previous);
    DestroySingleObject(&tags);
}

TEST_F(GameObjectSearchesTest, ObjectToStringNamesTheObjectAndItsEngineType)
{
    EXPECT_EQ(OrvikObjectToString(nullptr), "null");
    GameObject& crate = Make("Crate");
    Component* box = AddComponent(crate, "BoxCollider", nullptr);
    ASSERT_NE(box, nullptr);
    // A component has no name of its own here: the text starts with the name of its game object,
    // and the component's class follows in brackets.
    EXPECT_EQ(OrvikObjectToString(box), "Crate (OrvikEngine.BoxCollider)");
    EXPECT_EQ(OrvikObjectToString(&crate), "Crate (OrvikEngine.GameObject)");
}
} // namespace
