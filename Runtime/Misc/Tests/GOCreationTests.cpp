/*
 * Checks how game objects and primitives are created from code and how a component is reset. The
 * fixture's probe component logs its wakes with their numeric mode, so comparing the ordered log
 * shows in which state the probe joined its game object. Created game objects are handed to Track
 * for destruction at tear-down, while unknown component names and missing meshes are counted as
 * error lines in the fixture's log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/Tests/GOCreationTestsSupport.h"
#include "Runtime/Transform/Transform.h"

using Orvik::GameObject;

namespace
{
typedef std::vector<std::string> Calls;
typedef std::vector<int> ClassIDs;

Calls Wakes(const CreationProbe& probe)
{
    Calls wakes;
    for (const std::string& call : probe.calls)
    {
        // The six characters include the space after the word, so "reset" and "smartreset" entries
        // are left out.
        if (call.compare(0, 6, "awake ") == 0)
            wakes.push_back(call);
    }
    return wakes;
}

ClassIDs ClassIDsOf(const GameObject& go)
{
    ClassIDs ids;
    for (int i = 0; i < go.GetComponentCount(); ++i)
        ids.push_back(go.GetComponentClassIDAtIndex(i));
    return ids;
}

TEST_F(GOCreationTest, CreateGameObjectIsActiveBeforeItsComponentsJoinAndSkipsUnknownNames)
{
    // The list of component names ends at nullptr. The unknown name in the middle is logged and
    // skipped, and the BoxCollider after it is still added.
    GameObject& go = Track(CreateGameObject("Hero", "CreationProbe", "NoSuchComponent", "BoxCollider", nullptr));

    EXPECT_STREQ(go.GetName(), "Hero");
    EXPECT_TRUE(go.IsActive());
    EXPECT_NE(go.QueryComponentTransform(), nullptr);
    ASSERT_NE(go.QueryComponentImplementation(CLASS_BoxCollider), nullptr);
    CreationProbe* probe = static_cast<CreationProbe*>(go.QueryComponentImplementation(kCreationProbeClassID));
    ASSERT_NE(probe, nullptr);
    // Attached to an active game object (8), then finished as created from code (4).
    EXPECT_EQ(Wakes(*probe), (Calls{"awake 8", "awake 4"}));
    EXPECT_EQ(ErrorCount("NoSuchComponent"), 1);
}

TEST_F(GOCreationTest, CreateGameObjectWithHideFlagsCanLeaveItInactive)
{
    GameObject& go = Track(CreateGameObjectWithHideFlags("Hidden", false, 61, "CreationProbe", nullptr));

    EXPECT_FALSE(go.IsActive());
    EXPECT_FALSE(go.GetActiveGONode().IsInList());
    EXPECT_EQ(go.GetHideFlags(), 61);
    CreationProbe* probe = static_cast<CreationProbe*>(go.QueryComponentImplementation(kCreationProbeClassID));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->GetHideFlags(), 61);
    // Joining an inactive game object wakes the probe with 0 instead of 8; the created-from-code
    // wake (4) follows in both cases.
    EXPECT_EQ(Wakes(*probe), (Calls{"awake 0", "awake 4"}));

    GameObject& shown = Track(CreateGameObjectWithHideFlags("Shown", true, 0, nullptr));
    EXPECT_TRUE(shown.IsActive());
}

TEST_F(GOCreationTest, SmartResetObjectResetsTwiceThenWakesWithoutReason)
{
    GameObject& go = Track(CreateGameObject("Holder", "CreationProbe", nullptr));
    CreationProbe& probe = *static_cast<CreationProbe*>(go.QueryComponentImplementation(kCreationProbeClassID));
    // Creation has already logged two wakes, which would otherwise stand before the three entries
    // expected here.
    probe.calls.clear();
    SmartResetObject(probe);
    EXPECT_EQ(probe.calls, (Calls{"reset", "smartreset", "awake 0"}));
}

TEST_F(GOCreationTest, PrimitivesHaveTheirNameFilterColliderAndRenderer)
{
    struct Case
    {
        int type;
        const char* name;
        int collider;
        const char* mesh;
    };
    const Case cases[] = {
        {kPrimitiveSphere, "Sphere", CLASS_SphereCollider, "New-Sphere.fbx"},
        {kPrimitiveCapsule, "Capsule", CLASS_CapsuleCollider, "New-Capsule.fbx"},
        {kPrimitiveCylinder, "Cylinder", CLASS_CapsuleCollider, "New-Cylinder.fbx"},
        {kPrimitiveCube, "Cube", CLASS_BoxCollider, "Cube.fbx"},
        {kPrimitivePlane, "Plane", CLASS_MeshCollider, "New-Plane.fbx"},
        {kPrimitiveQuad, "Quad", CLASS_MeshCollider, "Quad.fbx"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cleared for each primitive, so the error count below covers this creation alone.
        m_Log->Clear();
        GameObject* go = CreatePrimitive(c.type);
        ASSERT_NE(go, nullptr);
        Track(*go);
        EXPECT_STREQ(go->GetName(), c.name);
        EXPECT_TRUE(go->IsActive());
        // The comparison fixes the order as well as the set: the collider sits between the mesh
        // filter and the renderer. A cylinder gets a capsule collider, and a plane or quad gets a
        // mesh collider.
        EXPECT_EQ(ClassIDsOf(*go), (ClassIDs{CLASS_Transform, CLASS_MeshFilter, c.collider, CLASS_MeshRenderer}));
        // No built-in resource file is readable yet: the mesh is reported missing.
        EXPECT_EQ(ErrorCount(std::string("The resource ") + c.mesh + " could not be loaded from the resource file!"), 1);
    }

    GameObject* named = CreatePrimitive("Crate", kPrimitiveCube);
    ASSERT_NE(named, nullptr);
    Track(*named);
    EXPECT_STREQ(named->GetName(), "Crate");

    // Types outside the known primitives, on either side of the range, give null with or without a
    // name, so there is nothing to track.
    EXPECT_EQ(CreatePrimitive(6), nullptr);
    EXPECT_EQ(CreatePrimitive(-1), nullptr);
    EXPECT_EQ(CreatePrimitive("Nothing", 6), nullptr);
}
} // namespace
