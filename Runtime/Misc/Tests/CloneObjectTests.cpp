/*
 * Checks that cloning copies an object, or a game object with everything below it, redirects links
 * inside the copied set to the copies and keeps links that leave it. Two small classes serve as
 * subjects: their serialized fields travel to the copy, while unserialized ones record how and
 * when each instance was woken. Tests build a scene through the fixture, clone or instantiate part
 * of it, and compare copy and source by instance ID. Sources and copies are tracked by the scene
 * so that they are destroyed after each test. The last test exercises the block buffer a clone is
 * written to and read back from.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Mono/CloneObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializationCaching/CachedWriter.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/TestHierarchy.h"

using Orvik::Component;
using Orvik::GameObject;

namespace
{
// Each value must match what the class returns as its class ID and what it is registered under,
// because the tests create, find and cast objects by it.
enum
{
    kCloneProbeClassID = 17,
    kCloneAssetClassID = 24,
};

// A component with a link into the hierarchy, a link to an asset and a value.
class CloneProbe : public Component
{
public:
    CloneProbe(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kCloneProbeClassID; }
    // The factory given to RegisterClass, through which an instance can be created from its class
    // ID alone.
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(CloneProbe, label)(label, mode); }
    // Adds an entry per call rather than setting a flag, so a second wake would show up as a
    // longer list.
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        awakeModes.push_back(mode);
        // What the copy sees when it wakes: its link must already be remapped.
        targetAtAwake = m_Target.GetInstanceID();
    }

    DECLARE_OBJECT_SERIALIZE()

    PPtr<GameObject> m_Target;
    PPtr<Object> m_Asset;
    SInt32 m_Value = 0;
    std::vector<SInt32> m_Payload;
    // This list and the field below are left out of Transfer on purpose of the checks: a copy
    // starts with them empty, so what they hold comes from its own waking and not from the source.
    std::vector<int> awakeModes;
    int targetAtAwake = 0;
};

// An asset that may link to itself.
class CloneAsset : public NamedObject
{
public:
    CloneAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kCloneAssetClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(CloneAsset, label)(label, mode); }
    void AwakeFromLoad(AwakeFromLoadMode mode) override { awakeModes.push_back(mode); }

    DECLARE_OBJECT_SERIALIZE()

    PPtr<Object> m_Self;
    PPtr<Object> m_Other;
    SInt32 m_Value = 0;
    std::vector<int> awakeModes;
};

// Fields listed here are the ones carried to the copy. The two PPtr members go through as links,
// which is what lets the clone redirect them; a new field that a copy should keep has to be added
// here.
template <class TransferFunction> void CloneProbe::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_Target, "m_Target");
    transfer.Transfer(m_Asset, "m_Asset");
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Payload, "m_Payload");
}

template <class TransferFunction> void CloneAsset::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Self, "m_Self");
    transfer.Transfer(m_Other, "m_Other");
    transfer.Transfer(m_Value, "m_Value");
}
} // namespace

// Placed after both Transfer bodies, so the templates are defined where the macros use them.
IMPLEMENT_OBJECT_SERIALIZE(CloneProbe)
IMPLEMENT_OBJECT_SERIALIZE(CloneAsset)

namespace
{
class CloneObjectTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // GoogleTest can run the suite setup again in the same process when tests are repeated,
        // and the classes may be registered just once. Both registrations come before
        // InitializeAllClasses.
        static bool s_Registered = false;
        if (s_Registered)
            return;
        s_Registered = true;
        Object::RegisterClass(kCloneProbeClassID, CLASS_Component, "CloneProbe", sizeof(CloneProbe), CloneProbe::PRODUCE, false, false);
        Object::RegisterClass(kCloneAssetClassID, CLASS_NamedObject, "CloneAsset", sizeof(CloneAsset), CloneAsset::PRODUCE, false, false);
        Object::InitializeAllClasses();
    }

    // Whatever was not created through the scene or tracked is not destroyed here, which is why
    // the tests hand over their copies.
    void TearDown() override { m_Scene.DestroyAll(); }

    GameObject& MakeGameObject(const char* name, GameObject* parent = nullptr) { return m_Scene.AddGameObject(name, parent); }
    template <class T> T& Add(GameObject& go, int classID) { return m_Scene.AddComponent<T>(go, classID); }
    CloneAsset& MakeAsset(const char* name)
    {
        CloneAsset& asset = *static_cast<CloneAsset*>(Object::Produce(kCloneAssetClassID, 0, kMemBaseObject, kCreateRegistered));
        asset.SetName(name);
        Track(asset);
        return asset;
    }
    Object& Track(Object& object) { return m_Scene.Track(object); }
    // The copy's root game object is destroyed with the test.
    GameObject& TrackCopy(Object* copy)
    {
        // Cloning a component returns a component, so its game object is looked up first. The root
        // of the hierarchy is tracked, while the game object that was copied is returned. An asset
        // must not be passed here, as it is neither of the two; it goes to Track directly.
        GameObject& go =
            copy->GetClassID() == CLASS_GameObject ? *static_cast<GameObject*>(copy) : static_cast<Component*>(copy)->GetGameObject();
        Track(go.GetTransform().GetRoot().GetGameObject());
        return go;
    }

    TestHierarchy m_Scene;
};

typedef std::vector<int> Modes;

TEST_F(CloneObjectTest, AHierarchyIsCopiedWithLinksInsideItRedirectedAndLinksOutsideKept)
{
    // The probe sits on A and points to Leaf, which lies under the sibling B. Its link therefore
    // crosses branches, and the right target is known only once the whole hierarchy has a copy.
    CloneAsset& asset = MakeAsset("shared");
    GameObject& root = MakeGameObject("Root");
    GameObject& a = MakeGameObject("A", &root);
    GameObject& b = MakeGameObject("B", &root);
    GameObject& leaf = MakeGameObject("Leaf", &b);
    a.GetTransform().SetLocalPosition(Vector3f(1, 2, 3));
    leaf.GetTransform().SetLocalScale(Vector3f(2, 2, 2));
    CloneProbe& probe = Add<CloneProbe>(a, kCloneProbeClassID);
    probe.m_Target = &leaf;
    probe.m_Asset = &asset;
    probe.m_Value = 42;
    // Longer than one 256-byte block of the copy buffer.
    for (SInt32 i = 0; i < 300; ++i)
        probe.m_Payload.push_back(i * 3);
    // Tag and layer are expected on the copy, but hide flags are not: they must come out as 0.
    root.SetTag(7);
    root.SetLayer(3);
    root.SetHideFlags(1);
    // Any wake from building the scene is forgotten, so an empty list at the end proves that
    // cloning did not wake the source.
    probe.awakeModes.clear();

    GameObject& copy = TrackCopy(CloneObject(root));

    ASSERT_NE(&copy, &root);
    EXPECT_STREQ(copy.GetName(), "Root(Clone)");
    EXPECT_STREQ(root.GetName(), "Root");
    EXPECT_EQ(copy.GetTag(), 7);
    EXPECT_EQ(copy.GetLayer(), 3);
    EXPECT_EQ(copy.GetHideFlags(), 0);
    EXPECT_TRUE(copy.IsActive());

    Transform& t = copy.GetTransform();
    EXPECT_EQ(t.GetParent(), nullptr);
    ASSERT_EQ(t.GetChildrenCount(), 2);
    GameObject& copyA = t.GetChild(0).GetGameObject();
    GameObject& copyB = t.GetChild(1).GetGameObject();
    EXPECT_STREQ(copyA.GetName(), "A");
    EXPECT_STREQ(copyB.GetName(), "B");
    // The link must hold in both directions: the copied child names the copied root as its parent,
    // not the source root.
    EXPECT_EQ(t.GetChild(0).GetParent(), &t);
    EXPECT_EQ(copyA.GetTransform().GetLocalPosition(), Vector3f(1, 2, 3));
    ASSERT_EQ(copyB.GetTransform().GetChildrenCount(), 1);
    GameObject& copyLeaf = copyB.GetTransform().GetChild(0).GetGameObject();
    EXPECT_NE(&copyLeaf, &leaf);
    EXPECT_EQ(copyLeaf.GetTransform().GetLocalScale(), Vector3f(2, 2, 2));

    // Same component order, each owned by its own copy.
    ASSERT_EQ(copyA.GetComponentCount(), 2);
    EXPECT_EQ(copyA.GetComponentClassIDAtIndex(0), CLASS_Transform);
    EXPECT_EQ(copyA.GetComponentClassIDAtIndex(1), kCloneProbeClassID);
    CloneProbe& probeCopy = static_cast<CloneProbe&>(copyA.GetComponentAtIndex(1));
    EXPECT_EQ(probeCopy.GetGameObjectPtr(), &copyA);
    // Leaf is inside the copied hierarchy, so the link moves to its copy. The asset checked next
    // is outside and stays shared.
    EXPECT_EQ(probeCopy.m_Target.GetInstanceID(), copyLeaf.GetInstanceID());
    EXPECT_EQ(probeCopy.m_Asset.GetInstanceID(), asset.GetInstanceID());
    EXPECT_EQ(probeCopy.m_Value, 42);
    EXPECT_EQ(probeCopy.m_Payload, probe.m_Payload);
    EXPECT_EQ(probeCopy.GetHideFlags(), 0);

    // Woken once, created from code, with its links already remapped; the source is not woken.
    EXPECT_EQ(probeCopy.awakeModes, Modes{kAwakeCreatedFromCode});
    // The value was recorded during the wake, so it shows that links were redirected before waking
    // and not merely by the end of the call.
    EXPECT_EQ(probeCopy.targetAtAwake, copyLeaf.GetInstanceID());
    EXPECT_TRUE(probe.awakeModes.empty());
    EXPECT_EQ(probe.m_Target.GetInstanceID(), leaf.GetInstanceID());
}

TEST_F(CloneObjectTest, CloningAComponentCopiesItsGameObjectBelowAndNotAbove)
{
    GameObject& root = MakeGameObject("Root");
    root.GetTransform().SetLocalPosition(Vector3f(10, 0, 0));
    GameObject& child = MakeGameObject("Child", &root);
    child.GetTransform().SetLocalPosition(Vector3f(0, 5, 0));
    GameObject& grandChild = MakeGameObject("GrandChild", &child);
    CloneProbe& probe = Add<CloneProbe>(child, kCloneProbeClassID);
    // The probe links upwards to an object that is not copied, while the grandchild's probe links
    // to one that is, so one clone covers both cases.
    probe.m_Target = &root; // outside the island: kept
    Add<CloneProbe>(grandChild, kCloneProbeClassID).m_Target = &child;

    // Passing a component copies its whole game object and the children below, and returns the
    // counterpart of that component.
    Object* copy = CloneObject(probe);
    GameObject& copyGo = TrackCopy(copy);

    ASSERT_EQ(copy->GetClassID(), kCloneProbeClassID);
    EXPECT_NE(copy, &probe);
    EXPECT_STREQ(copyGo.GetName(), "Child(Clone)");
    EXPECT_EQ(copyGo.GetTransform().GetParent(), nullptr);
    // The local position is kept as it stands. The child was at (10, 5, 0) in the world, but its
    // copy has no parent and so ends up at (0, 5, 0).
    EXPECT_EQ(copyGo.GetTransform().GetLocalPosition(), Vector3f(0, 5, 0));
    // The copy is not attached next to the source, so the root still has its single child.
    EXPECT_EQ(root.GetTransform().GetChildrenCount(), 1);
    EXPECT_EQ(static_cast<CloneProbe*>(copy)->m_Target.GetInstanceID(), root.GetInstanceID());
    ASSERT_EQ(copyGo.GetTransform().GetChildrenCount(), 1);
    GameObject& copyGrandChild = copyGo.GetTransform().GetChild(0).GetGameObject();
    EXPECT_EQ(copyGrandChild.QueryComponentImplementation(kCloneProbeClassID) != nullptr, true);
    EXPECT_EQ(static_cast<CloneProbe*>(copyGrandChild.QueryComponentImplementation(kCloneProbeClassID))->m_Target.GetInstanceID(),
              copyGo.GetInstanceID());
}

TEST_F(CloneObjectTest, AnObjectOutsideAnyHierarchyIsCopiedAlone)
{
    CloneAsset& other = MakeAsset("other");
    CloneAsset& asset = MakeAsset("material");
    // A link to itself counts as inside the copied set even when that set is one object, so it
    // must point to the copy, while the link to the other asset is kept.
    asset.m_Self = &asset;
    asset.m_Other = &other;
    asset.m_Value = 9;

    CloneAsset* copy = static_cast<CloneAsset*>(CloneObject(asset));
    ASSERT_NE(copy, nullptr);
    Track(*copy);

    EXPECT_NE(copy, &asset);
    EXPECT_STREQ(copy->GetName(), "material(Clone)");
    EXPECT_EQ(copy->m_Self.GetInstanceID(), copy->GetInstanceID());
    EXPECT_EQ(copy->m_Other.GetInstanceID(), other.GetInstanceID());
    EXPECT_EQ(copy->m_Value, 9);
    EXPECT_EQ(copy->awakeModes, Modes{kAwakeCreatedFromCode});
    EXPECT_EQ(asset.m_Self.GetInstanceID(), asset.GetInstanceID());

    // Instantiating it gives a renamed copy and places nothing.
    CloneAsset* placed = static_cast<CloneAsset*>(InstantiateObject(asset, Vector3f(1, 1, 1), Quaternionf::identity()));
    // An asset has no transform, so the position and rotation given are accepted and have no
    // effect.
    ASSERT_NE(placed, nullptr);
    Track(*placed);
    EXPECT_STREQ(placed->GetName(), "material(Clone)");
}

TEST_F(CloneObjectTest, InstantiatePlacesTheCopyInWorldSpace)
{
    GameObject& root = MakeGameObject("Root");
    // The parent is moved and scaled so that any leak of its transform into the copy would change
    // the results.
    root.GetTransform().SetLocalPosition(Vector3f(10, 0, 0));
    root.GetTransform().SetLocalScale(Vector3f(2, 2, 2));
    GameObject& child = MakeGameObject("Child", &root);
    child.GetTransform().SetLocalPosition(Vector3f(1, 0, 0));
    GameObject& grandChild = MakeGameObject("GrandChild", &child);
    grandChild.GetTransform().SetLocalPosition(Vector3f(0, 3, 0));

    const Quaternionf rotation = AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.5f);
    GameObject& copy = TrackCopy(InstantiateObject(child, Vector3f(4, 5, 6), rotation));

    EXPECT_STREQ(copy.GetName(), "Child(Clone)");
    Transform& t = copy.GetTransform();
    EXPECT_EQ(t.GetParent(), nullptr);
    EXPECT_TRUE(CompareApproximately(t.GetPosition(), Vector3f(4, 5, 6)));
    EXPECT_TRUE(CompareApproximately(t.GetRotation(), rotation));
    // The child keeps its local placement under the placed copy.
    EXPECT_EQ(t.GetChild(0).GetLocalPosition(), Vector3f(0, 3, 0));
    // The copy has no parent, so the root's scale of 2 no longer applies and the grandchild is 3
    // units away, not 6. The rotation is about the y axis and leaves (0, 3, 0) unchanged, which
    // puts it at (4, 8, 6).
    EXPECT_TRUE(CompareApproximately(t.GetChild(0).GetPosition(), Vector3f(4, 5, 6) + RotateVectorByQuat(rotation, Vector3f(0, 3, 0))));
}

TEST_F(CloneObjectTest, WithTheCallersMapTheCopiesWakeOnlyWhenAsked)
{
    GameObject& root = MakeGameObject("Root");
    root.SetTag(9);
    CloneProbe& probe = Add<CloneProbe>(root, kCloneProbeClassID);
    probe.awakeModes.clear();

    TempRemapTable map;
    // With a map supplied by the caller, the copies are created and linked but stay asleep,
    // leaving time to change them before they wake.
    GameObject& copy = TrackCopy(InstantiateObject(root, Vector3f(0, 0, 0), Quaternionf::identity(), map));
    CloneProbe& probeCopy = *static_cast<CloneProbe*>(copy.QueryComponentImplementation(kCloneProbeClassID));

    EXPECT_EQ(map.size(), 3u); // game object, transform, probe
    EXPECT_TRUE(probeCopy.awakeModes.empty());
    // Until the copy wakes, its cached active state is still -1 and it is in no active list.
    EXPECT_EQ(copy.GetIsActiveCached(), -1);
    EXPECT_FALSE(copy.GetActiveGONode().IsInList());

    // The map is what names the objects to wake, so the caller has to keep it until this call.
    AwakeAndActivateClonedObjects(map);
    EXPECT_EQ(probeCopy.awakeModes, Modes{kAwakeCreatedFromCode});
    // An active tagged copy joins the tagged active list when it wakes.
    EXPECT_TRUE(copy.GetActiveGONode().IsInList());
    EXPECT_TRUE(copy.IsActive());
}

TEST_F(CloneObjectTest, AnInactiveSourceGivesAnInactiveCopy)
{
    GameObject& root = MakeGameObject("Root");
    GameObject& child = MakeGameObject("Child", &root);
    // Only the child's own flag is cleared, so the copy has to carry that flag over and still
    // leave its root active.
    child.SetSelfActive(false);

    GameObject& copy = TrackCopy(CloneObject(root));
    GameObject& copyChild = copy.GetTransform().GetChild(0).GetGameObject();
    EXPECT_TRUE(copy.IsActive());
    EXPECT_FALSE(copyChild.IsSelfActive());
    EXPECT_FALSE(copyChild.IsActive());
    EXPECT_FALSE(copyChild.GetActiveGONode().IsInList());
}

TEST(BlockMemoryCacheWriter, KeepsWhatWasWrittenAcrossBlocks)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    std::vector<UInt8> bytes(1000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<UInt8>(i * 7);

    // Used twice, as a clone reuses it for every object: the second, shorter
    // write must read back alone.
    for (size_t length : {size_t(1000), size_t(300)})
    {
        CachedWriter writer;
        writer.InitWrite(blocks);
        writer.Write(bytes.data(), length);
        // Writing has to be completed before the blocks are read. Afterwards no block may remain
        // locked, and the length must be that of this write alone.
        ASSERT_TRUE(writer.CompleteWriting());
        EXPECT_EQ(blocks.GetLockCount(), 0);
        EXPECT_EQ(blocks.GetFileLength(), length);
        // Whole blocks plus one for the remainder: 1000 / 256 + 1 = 4 in the first pass and 300 /
        // 256 + 1 = 2 in the second, so the reused buffer also has to give up blocks. Neither
        // length is a multiple of 256.
        EXPECT_EQ(blocks.GetBlockCount(), length / 256 + 1);

        // The reader is told the block size and must be given the same 256 that the block count
        // above is based on, or offsets would land in the wrong block.
        MemoryCacherReadBlocks source(blocks.GetBlocks(), blocks.GetFileLength(), 256);
        std::vector<UInt8> back(length);
        ReadFileCache(source, back.data(), 0, length);
        EXPECT_EQ(0, std::memcmp(back.data(), bytes.data(), length));
    }
}
} // namespace
