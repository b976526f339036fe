#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Serialize/TransferUtility.h"
#include "Testing/TransformTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/NearEquality.h"
#include "Testing/TransferTestSupport.h"

namespace
{
std::vector<std::string> ChildNames(const Transform& t)
{
    std::vector<std::string> names;
    for (int i = 0; i < t.GetChildrenCount(); ++i)
        names.push_back(t.GetChild(i).GetName());
    return names;
}

// A parent and a small subtree below it, with messages cleared.
struct Family
{
    TestScene scene;
    Transform& oldParent = scene.Make("oldParent");
    Transform& newParent = scene.Make("newParent");
    Transform& t = scene.Make("t", &oldParent);
    Transform& child = scene.Make("child", &t);
    Transform& grandchild = scene.Make("grandchild", &child);
    Transform& sibling = scene.Make("sibling", &newParent);

    Family()
    {
        oldParent.SetLocalPosition(Vector3f(1, 2, 3));
        newParent.SetLocalTRS(Vector3f(-4, 5, 0.5f), EulerToQuaternion(Vector3f(0.3f, -1.1f, 0.7f)), Vector3f(2, 2, 2));
        t.SetLocalTRS(Vector3f(0.5f, -1, 2), EulerToQuaternion(Vector3f(-0.2f, 0.4f, 1.3f)), Vector3f(1, 1, 1));
        child.SetLocalPosition(Vector3f(0, 1, 0));
        MessageLog().clear();
    }
};
} // namespace

TEST(TransformHierarchy, SetParentKeepingWorldPoseKeepsItAndNotifiesTheSubtree)
{
    Family f;
    const Vector3f position = f.t.GetPosition();
    const Quaternionf rotation = f.t.GetRotation();
    const Vector3f childPosition = f.grandchild.GetPosition();

    ASSERT_TRUE(f.t.SetParent(&f.newParent, kKeepWorldPose));

    EXPECT_VECTOR3_NEAR(f.t.GetPosition(), position, 1e-4f);
    EXPECT_NEAR(std::fabs(Dot(f.t.GetRotation(), rotation)), 1.0f, 1e-5f);
    EXPECT_VECTOR3_NEAR(f.grandchild.GetPosition(), childPosition, 1e-4f);
    EXPECT_VECTOR3_NEAR(f.t.GetWorldScaleLossy(), Vector3f(1, 1, 1), 1e-4f);
    EXPECT_EQ(ChildNames(f.newParent), (std::vector<std::string>{"sibling", "t"}));
    EXPECT_EQ(f.t.GetParent(), &f.newParent);
    EXPECT_EQ(f.oldParent.GetChildrenCount(), 0);

    const std::vector<ReceivedMessage> expected = {
        {"t", "OnBeforeTransformParentChanged", 0},
        {"child", "OnBeforeTransformParentChanged", 0},
        {"grandchild", "OnBeforeTransformParentChanged", 0},
        {"t", "OnTransformChanged", kChangedParent},
        {"t", "OnTransformParentChanged", 0},
        {"child", "OnTransformChanged", kChangedParent | kChangedPosition},
        {"child", "OnTransformParentChanged", 0},
        {"grandchild", "OnTransformChanged", kChangedParent | kChangedPosition},
        {"grandchild", "OnTransformParentChanged", 0},
        {"oldParent", "OnTransformChildrenChanged", 0},
        {"newParent", "OnTransformChildrenChanged", 0},
    };
    EXPECT_EQ(MessageLog(), expected);
}

TEST(TransformHierarchy, SetParentKeepingLocalValuesMovesTheWorldPose)
{
    Family f;
    const Vector3f local = f.t.GetLocalPosition();
    ASSERT_TRUE(f.t.SetParent(&f.newParent, kKeepLocalValues));
    EXPECT_VECTOR3_NEAR(f.t.GetLocalPosition(), local, 0.0f);
    EXPECT_VECTOR3_NEAR(f.t.GetPosition(), f.newParent.TransformPoint(local), 1e-4f);
    const std::vector<ReceivedMessage> changed = MessagesNamed("OnTransformChanged");
    ASSERT_EQ(changed.size(), 3u);
    for (const ReceivedMessage& m : changed)
        EXPECT_EQ(m.mask, kChangedParent | kPositionRotationAndScale) << m.gameObject;
}

TEST(TransformHierarchy, SetParentWithoutMessagesOnlyRelinks)
{
    Family f;
    const Vector3f local = f.t.GetLocalPosition();
    const Vector3f before = f.t.GetPosition();
    Matrix4x4f stale;
    f.grandchild.CalculateTransformMatrix(stale);
    ASSERT_TRUE(f.t.SetParent(nullptr, static_cast<SetParentOption>(kNoParentingMessages | kKeepWorldPose)));
    EXPECT_TRUE(MessageLog().empty());
    EXPECT_VECTOR3_NEAR(f.t.GetLocalPosition(), local, 0.0f);
    EXPECT_EQ(f.t.GetParent(), nullptr);
    EXPECT_EQ(f.oldParent.GetChildrenCount(), 0);
    // The caches below are invalidated: the grandchild follows the move.
    EXPECT_FALSE(f.grandchild.HasCachedMatrix());
    EXPECT_VECTOR3_NEAR(f.grandchild.GetLocalToWorldMatrix().GetPosition(), f.grandchild.GetPosition(), 1e-4f);
    EXPECT_GT(Magnitude(before - f.t.GetPosition()), 1.0f);
}

TEST(TransformHierarchy, SetParentRefusals)
{
    Family f;
    LogCapture log;
    // The current parent: accepted, nothing sent.
    EXPECT_TRUE(f.t.SetParent(&f.oldParent, kKeepWorldPose));
    // Itself or a descendant: refused silently.
    EXPECT_FALSE(f.t.SetParent(&f.t, kKeepWorldPose));
    EXPECT_FALSE(f.t.SetParent(&f.grandchild, kKeepWorldPose));
    EXPECT_EQ(f.t.GetParent(), &f.oldParent);
    EXPECT_EQ(ChildNames(f.grandchild), std::vector<std::string>{});
    // A game object being destroyed: refused silently, either side.
    f.sibling.GetGameObject().WillDestroyGameObject();
    EXPECT_FALSE(f.t.SetParent(&f.sibling, kKeepWorldPose));
    EXPECT_FALSE(f.sibling.SetParent(nullptr, kKeepWorldPose));
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_TRUE(MessageLog().empty());
}

TEST(TransformHierarchy, SetParentWhileTheParentIsDeactivatingIsRefusedWithAnError)
{
    Family f;
    f.oldParent.GetGameObject().Activate();
    f.t.GetGameObject().Activate();
    bool result = true;
    DeactivateHook() = [&](TransformListener& listener)
    {
        if (&listener.GetGameObject() == &f.t.GetGameObject())
            result = f.t.SetParent(&f.newParent, kKeepWorldPose);
    };
    LogCapture log;
    f.oldParent.GetGameObject().Deactivate(Orvik::kDeactivateNormal);
    EXPECT_FALSE(result);
    EXPECT_EQ(log.Count("Cannot change GameObject hierarchy while activating or deactivating the parent."), 1);
    EXPECT_EQ(f.t.GetParent(), &f.oldParent);
}

TEST(TransformHierarchy, HierarchyActivatesChildrenFirstAndDeactivatesDeepestFirst)
{
    TestScene scene;
    Transform& root = scene.Make("root");
    Transform& a = scene.Make("a", &root);
    Transform& b = scene.Make("b", &a);
    Transform& c = scene.Make("c", &root);
    // Children of an inactive parent wake nothing when switched on.
    b.GetGameObject().Activate();
    a.GetGameObject().Activate();
    c.GetGameObject().Activate();
    MessageLog().clear();
    EXPECT_FALSE(b.GetGameObject().IsActive());

    root.GetGameObject().Activate();
    const std::vector<ReceivedMessage> awake = MessagesNamed("Awake");
    const std::vector<ReceivedMessage> expectedAwake = {{"b", "Awake", kAwakeActivated},
                                                        {"a", "Awake", kAwakeActivated},
                                                        {"c", "Awake", kAwakeActivated},
                                                        {"root", "Awake", kAwakeActivated}};
    EXPECT_EQ(awake, expectedAwake);
    EXPECT_TRUE(b.GetGameObject().IsActive());

    MessageLog().clear();
    root.GetGameObject().Deactivate(Orvik::kDeactivateNormal);
    const std::vector<ReceivedMessage> expectedDeactivate = {
        {"b", "Deactivate", 0}, {"a", "Deactivate", 0}, {"c", "Deactivate", 0}, {"root", "Deactivate", 0}};
    EXPECT_EQ(MessagesNamed("Deactivate"), expectedDeactivate);
    EXPECT_FALSE(b.GetGameObject().IsActive());
}

TEST(TransformHierarchy, ReparentingUnderAnInactiveParentDeactivates)
{
    TestScene scene;
    Transform& active = scene.Make("active");
    Transform& inactive = scene.Make("inactive");
    Transform& t = scene.Make("t", &active);
    active.GetGameObject().Activate();
    t.GetGameObject().Activate();
    ASSERT_TRUE(t.GetGameObject().IsActive());
    MessageLog().clear();
    t.SetParent(&inactive, kKeepWorldPose);
    EXPECT_FALSE(t.GetGameObject().IsActive());
    EXPECT_EQ(MessagesNamed("Deactivate").size(), 1u);
}

TEST(TransformHierarchy, RemoveFromParentDetachesWithMessagesAndKeepsTheFatherLink)
{
    Family f;
    Transform& last = f.scene.Make("last", &f.oldParent);
    MessageLog().clear();
    last.RemoveFromParent(true);
    f.t.RemoveFromParent(true);
    EXPECT_EQ(f.oldParent.GetChildrenCount(), 0);
    EXPECT_EQ(f.t.GetParent(), &f.oldParent);
    EXPECT_EQ(MessagesNamed("OnTransformChildrenChanged").size(), 2u);
    const std::vector<ReceivedMessage> changed = MessagesNamed("OnTransformChanged");
    ASSERT_EQ(changed.size(), 4u);
    EXPECT_EQ(changed[1].mask, kChangedParent);
    EXPECT_EQ(changed[2].mask, kChangedParent | kChangedPosition);
    // Without messages nothing is sent.
    Transform& quiet = f.scene.Make("quiet", &f.newParent);
    MessageLog().clear();
    quiet.RemoveFromParent(false);
    EXPECT_TRUE(MessageLog().empty());
    EXPECT_EQ(ChildNames(f.newParent), std::vector<std::string>{"sibling"});
}

TEST(TransformHierarchy, SiblingIndex)
{
    struct Case
    {
        const char* mover;
        int index;
        std::vector<std::string> order;
        bool notified;
    };
    const Case cases[] = {
        {"a", 0, {"a", "b", "c"}, false}, {"c", 0, {"c", "a", "b"}, true},          {"a", 7, {"b", "c", "a"}, true},
        {"a", -1, {"b", "c", "a"}, true}, {"a", 2147483647, {"b", "c", "a"}, true}, {"c", 1, {"a", "c", "b"}, true},
    };
    for (const Case& c : cases)
    {
        TestScene scene;
        Transform& parent = scene.Make("parent");
        Transform* movers[3] = {&scene.Make("a", &parent), &scene.Make("b", &parent), &scene.Make("c", &parent)};
        Transform& mover = *movers[c.mover[0] - 'a'];
        MessageLog().clear();
        mover.SetSiblingIndexInternal(c.index, true);
        EXPECT_EQ(ChildNames(parent), c.order) << c.mover << " " << c.index;
        EXPECT_EQ(mover.GetOrder(), static_cast<int>(std::find(c.order.begin(), c.order.end(), c.mover) - c.order.begin()));
        if (c.notified)
        {
            // The sibling-order change reaches the mover as parent-changed too.
            const std::vector<ReceivedMessage> expected = {{c.mover, "OnTransformChanged", kChangedSiblingOrder},
                                                           {c.mover, "OnTransformParentChanged", 0}};
            EXPECT_EQ(MessageLog(), expected) << c.mover << " " << c.index;
        }
        else
            EXPECT_TRUE(MessageLog().empty());
    }
}

TEST(TransformHierarchy, MoveAfterAndPreviousSibling)
{
    TestScene scene;
    Transform& parent = scene.Make("parent");
    Transform& a = scene.Make("a", &parent);
    Transform& b = scene.Make("b", &parent);
    Transform& c = scene.Make("c", &parent);
    Transform& inner = scene.Make("inner", &a);

    a.MoveAfter(&c);
    EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"b", "c", "a"}));
    a.MoveAfter(&b);
    EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"b", "a", "c"}));
    a.MoveAfter(nullptr);
    EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"a", "b", "c"}));
    // Moving after a descendant, or a lone child, does nothing.
    MessageLog().clear();
    a.MoveAfter(&inner);
    inner.MoveAfter(&b);
    EXPECT_TRUE(MessageLog().empty());
    EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(c.FindPreviousSibling(), &b);
    EXPECT_EQ(a.FindPreviousSibling(), nullptr);
    EXPECT_EQ(&inner.GetRoot(), &parent);
    EXPECT_EQ(GetTransformDepth(inner), 2);
    EXPECT_TRUE(IsChildOrSameTransform(inner, parent));
    EXPECT_FALSE(IsChildOrSameTransform(parent, inner));
}

TEST(TransformHierarchy, ScaleClassification)
{
    struct Case
    {
        Vector3f scale;
        int type;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {{1, 1.00005f, 1}, 0}, {{2, 2, 2}, 1}, {{1, 2, 1}, 2}, {{-2, -2, -2}, 6}, {{-1, -1, 1}, 2}, {{-1, 1, 1}, 6}, {{nan, 1, 1}, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalculateTransformTypeFromScale(c.scale), c.type) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
}

TEST(TransformHierarchy, ChangeNotificationMergesPendingBitsAndSkipsSilentTransforms)
{
    TestScene scene;
    Transform& root = scene.Make("root");
    Transform& mute = scene.Make("mute", &root, false);
    Transform& leaf = scene.Make("leaf", &mute);
    MessageLog().clear();

    leaf.SetLocalRotationOnCompareWithoutNotification(EulerToQuaternion(Vector3f(0, 1, 0)));
    root.SetLocalPositionOnCompareWithoutNotification(Vector3f(0, 0, 1));
    EXPECT_TRUE(MessageLog().empty());
    EXPECT_EQ(leaf.GetPendingChanges(), kChangedRotation);

    root.SendTransformChangedToModifiedTransforms();
    const std::vector<ReceivedMessage> expected = {{"root", "OnTransformChanged", kChangedPosition},
                                                   {"leaf", "OnTransformChanged", kChangedPosition | kChangedRotation}};
    EXPECT_EQ(MessageLog(), expected);
    EXPECT_EQ(leaf.GetPendingChanges(), 0);
    EXPECT_FALSE(mute.GetSupportsTransformChanged());
    EXPECT_TRUE(leaf.GetSupportsTransformChanged());
}

TEST(TransformHierarchy, TheSweepFromAnUnchangedRootReachesEveryModifiedTransformInOrder)
{
    TestScene scene;
    Transform& root = scene.Make("root");
    Transform& listener = scene.Make("listener", &root);
    Transform& mute = scene.Make("mute", &root, false);
    Transform& quietParent = scene.Make("quietParent", &root, false);
    Transform& deep = scene.Make("deep", &quietParent);
    Transform& movedParent = scene.Make("movedParent", &root, false);
    Transform& below = scene.Make("below", &movedParent);
    root.SendTransformChangedToModifiedTransforms();
    for (Transform* t : {&root, &listener, &mute, &quietParent, &deep, &movedParent, &below})
    {
        t->SetHasChanged(false);
        t->GetLocalToWorldMatrix();
    }
    MessageLog().clear();

    listener.SetLocalRotationOnCompareWithoutNotification(EulerToQuaternion(Vector3f(0, 1, 0)));
    mute.SetLocalPositionOnCompareWithoutNotification(Vector3f(0, 0, 1));
    deep.SetLocalScaleOnCompareWithoutNotification(Vector3f(2, 2, 2));
    movedParent.SetLocalRotationOnCompareWithoutNotification(EulerToQuaternion(Vector3f(1, 0, 0)));
    root.SendTransformChangedToModifiedTransforms();

    const std::vector<ReceivedMessage> expected = {{"listener", "OnTransformChanged", kChangedRotation},
                                                   {"deep", "OnTransformChanged", kChangedScale},
                                                   {"below", "OnTransformChanged", kChangedPosition | kChangedRotation}};
    EXPECT_EQ(MessageLog(), expected);
    for (Transform* t : {&listener, &mute, &deep, &movedParent, &below})
    {
        EXPECT_EQ(0, t->GetPendingChanges()) << t->GetName();
        EXPECT_TRUE(t->GetHasChanged()) << t->GetName();
        EXPECT_FALSE(t->HasCachedMatrix()) << t->GetName();
    }
    EXPECT_FALSE(root.GetHasChanged());
    EXPECT_FALSE(quietParent.GetHasChanged());
    EXPECT_TRUE(quietParent.HasCachedMatrix());
}

TEST(TransformHierarchy, CheckConsistencyRepairsValuesAndChildLists)
{
    TestScene scene;
    Transform& parent = scene.Make("parent");
    Transform& a = scene.Make("a", &parent);
    Transform& b = scene.Make("b", &parent);
    Transform& stranger = scene.Make("stranger");

    parent.SetLocalPosition(Vector3f(std::numeric_limits<float>::quiet_NaN(), 2, 3));
    parent.SetLocalRotation(Quaternionf(0, 0, 0, 0));
    Transform::TransformComList& children = parent.GetChildrenInternal();
    children.push_back(&a);
    children.push_back(&stranger);
    children.push_back(nullptr);
    children.push_back(&a);
    // b claims the parent but is missing from its list.
    children.erase(children.begin() + 1);

    LogCapture log;
    parent.CheckConsistency();
    b.CheckConsistency();
    EXPECT_EQ(parent.GetLocalPosition(), Vector3f(0, 2, 3));
    EXPECT_EQ(parent.GetLocalRotation(), Quaternionf::identity());
    EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(log.Count("CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent"), 1);
    EXPECT_EQ(log.Count("CheckConsistency: Transform child has another parent"), 1);
    EXPECT_EQ(log.Count("CheckConsistency: Transform child can't be loaded"), 1);
    EXPECT_EQ(log.Errors().size(), 3u);
}

namespace
{
// The streamed bytes of a transform: identity values, the given references.
dynamic_array<UInt8> TransformBytes(const std::vector<int>& children, int father)
{
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    auto put = [&](const void* p, size_t n) { bytes.insert(bytes.end(), static_cast<const UInt8*>(p), static_cast<const UInt8*>(p) + n); };
    auto putReference = [&](int id)
    {
        const SInt32 fileID = id;
        const SInt64 pathID = 0;
        put(&fileID, 4);
        put(&pathID, 8);
    };
    const SInt32 noGameObject = 0;
    put(&noGameObject, 4);
    put(&noGameObject, 4);
    put(&noGameObject, 4);
    const float values[10] = {0, 0, 0, 1, 0, 0, 0, 1, 1, 1};
    put(values, sizeof(values));
    const SInt32 count = static_cast<SInt32>(children.size());
    put(&count, 4);
    for (int id : children)
        putReference(id);
    putReference(father);
    return bytes;
}

Transform& ReadTransform(TestScene& scene, const std::vector<int>& children, int father)
{
    Transform& t = scene.Produce<Transform>(CLASS_Transform);
    ReadObjectFromVector(&t, TransformBytes(children, father), kNoTransferInstructionFlags);
    return t;
}
} // namespace

TEST(TransformHierarchy, StreamedLayoutRoundTrips)
{
    Family f;
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    WriteObjectToVector(f.t, &bytes, kNoTransferInstructionFlags);
    // Component reference, 4 + 3 + 3 floats, one child, the father.
    EXPECT_EQ(bytes.size(), 12u + 40u + 4u + 12u + 12u);

    Transform& copy = f.scene.Produce<Transform>(CLASS_Transform);
    ReadObjectFromVector(&copy, bytes, kNoTransferInstructionFlags);
    EXPECT_EQ(copy.GetLocalPosition(), f.t.GetLocalPosition());
    EXPECT_EQ(copy.GetLocalRotation(), f.t.GetLocalRotation());
    EXPECT_EQ(copy.GetParent(), &f.oldParent);
    ASSERT_EQ(copy.GetChildrenCount(), 1);
    EXPECT_EQ(&copy.GetChild(0), &f.child);
    EXPECT_EQ(copy.GetLocalTransformType(), kTransformNoScale);

    dynamic_array<UInt8> copied(kMemTempAlloc);
    WriteObjectToVector(f.t, &copied, kCopySerializedMode);
    EXPECT_EQ(copied.size(), 40u);
}

// A child reference that names nothing (0, or an object that is not there)
// leaves no null entry for the walks down the hierarchy to follow.
TEST(TransformHierarchy, LoadedChildReferencesThatNameNothingAreDropped)
{
    TestScene scene;
    Transform& realChild = scene.Make("realChild", nullptr, false);
    LogCapture log;
    Transform& t = ReadTransform(scene, {0, realChild.GetInstanceID(), 987654321}, 0);
    EXPECT_EQ(log.Count("CheckConsistency: Transform child can't be loaded"), 2);
    ASSERT_EQ(t.GetChildrenCount(), 1);
    EXPECT_EQ(&t.GetChild(0), &realChild);
}

TEST(TransformHierarchy, LoadedReferencesThatAreNotTransformsAreDropped)
{
    TestScene scene;
    Orvik::GameObject& notATransform = scene.Produce<Orvik::GameObject>(CLASS_GameObject);
    Transform& realChild = scene.Make("realChild", nullptr, false);
    LogCapture log;
    // Dropped as soon as they are read: a game object woken before its
    // transform may already walk up through the father.
    Transform& t = ReadTransform(scene, {notATransform.GetInstanceID(), realChild.GetInstanceID()}, notATransform.GetInstanceID());
    EXPECT_EQ(log.Count("Transform parent is not a Transform"), 1);
    EXPECT_EQ(log.Count("Transform child is not a Transform"), 1);
    EXPECT_EQ(t.GetParent(), nullptr);
    ASSERT_EQ(t.GetChildrenCount(), 1);
    EXPECT_EQ(&t.GetChild(0), &realChild);

    // Waking finds nothing more to drop; the child's link is repaired.
    realChild.GetParentPtrInternal() = &t;
    t.AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_EQ(log.Errors().size(), 2u);
    EXPECT_VECTOR3_NEAR(realChild.GetPosition(), Vector3f(0, 0, 0), 1e-4f);

    // A child that names another father is dropped when woken.
    Transform& u = ReadTransform(scene, {realChild.GetInstanceID()}, 0);
    u.AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_EQ(log.Count("CheckConsistency: Transform child has another parent"), 1);
    EXPECT_EQ(u.GetChildrenCount(), 0);
}

TEST(TransformHierarchy, LoadedParentCycleIsBrokenWithAnError)
{
    TestScene scene;
    // a -> b -> c -> a, each listing the next as its child; d hangs below c.
    Transform& a = scene.Produce<Transform>(CLASS_Transform);
    Transform& b = scene.Produce<Transform>(CLASS_Transform);
    Transform& c = scene.Produce<Transform>(CLASS_Transform);
    Transform& d = scene.Produce<Transform>(CLASS_Transform);
    ReadObjectFromVector(&a, TransformBytes({c.GetInstanceID()}, b.GetInstanceID()), kNoTransferInstructionFlags);
    ReadObjectFromVector(&b, TransformBytes({a.GetInstanceID()}, c.GetInstanceID()), kNoTransferInstructionFlags);
    ReadObjectFromVector(&c, TransformBytes({b.GetInstanceID(), d.GetInstanceID()}, a.GetInstanceID()), kNoTransferInstructionFlags);
    ReadObjectFromVector(&d, TransformBytes({}, c.GetInstanceID()), kNoTransferInstructionFlags);

    LogCapture log;
    // The first to wake is below the loop, not on it: the loop is cut anyway.
    d.AwakeFromLoad(kAwakeLoadedFromDisk);
    a.AwakeFromLoad(kAwakeLoadedFromDisk);
    b.AwakeFromLoad(kAwakeLoadedFromDisk);
    c.AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_EQ(log.Count("parent cycle"), 1);
    // Every chain now ends at a root, and the lists agree with the links.
    for (Transform* t : {&a, &b, &c, &d})
    {
        EXPECT_LE(GetTransformDepth(*t), 3);
        if (Transform* father = t->GetParent())
        {
            EXPECT_NE(father->Find(t), father->end());
        }
    }
}

TEST(TransformHierarchy, ALoopMadeByReadingAgainIsFoundToo)
{
    TestScene scene;
    Transform& top = scene.Produce<Transform>(CLASS_Transform);
    Transform& below = scene.Produce<Transform>(CLASS_Transform);
    ReadObjectFromVector(&top, TransformBytes({below.GetInstanceID()}, 0), kNoTransferInstructionFlags);
    ReadObjectFromVector(&below, TransformBytes({}, top.GetInstanceID()), kNoTransferInstructionFlags);
    below.AwakeFromLoad(kAwakeLoadedFromDisk);
    top.AwakeFromLoad(kAwakeLoadedFromDisk);

    // The top is read again, now naming its own child as its father.
    LogCapture log;
    ReadObjectFromVector(&top, TransformBytes({below.GetInstanceID()}, below.GetInstanceID()), kNoTransferInstructionFlags);
    top.AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_EQ(log.Count("parent cycle"), 1);
    EXPECT_EQ(top.GetParent(), nullptr);
    EXPECT_EQ(below.GetParent(), &top);
}

TEST(TransformHierarchy, PathLookup)
{
    TestScene scene;
    Transform& root = scene.Make("root");
    Transform& a = scene.Make("a", &root);
    Transform& ab = scene.Make("ab", &root);
    Transform& b = scene.Make("b", &a);
    Transform& hidden = scene.Make("hidden", &root);
    Transform& other = scene.Make("a");
    Transform& otherChild = scene.Make("c", &other);
    for (Transform* t : {&root, &a, &ab, &b, &other, &otherChild})
        t->GetGameObject().Activate();

    struct Case
    {
        const char* path;
        bool onlyActive;
        Transform* expected;
    };
    const Case relative[] = {
        {"", false, &root},     {"a", false, &a},           {"a/b", false, &b},        {"ab", false, &ab},      {"a/c", false, nullptr},
        {"..", false, nullptr}, {"hidden", false, &hidden}, {"hidden", true, nullptr}, {"a/../ab", false, &ab}, {"abc", false, nullptr},
    };
    for (const Case& c : relative)
        EXPECT_EQ(FindRelativeTransformWithPath(root, c.path, c.onlyActive), c.expected) << c.path;
    EXPECT_EQ(FindRelativeTransformWithPath(b, "..", false), &a);
    EXPECT_EQ(FindRelativeTransformWithPath(a, "../ab", false), &ab);

    EXPECT_EQ(FindActiveTransformWithPath("/a/b"), nullptr);
    EXPECT_EQ(FindActiveTransformWithPath("/root/a/b"), &b);
    EXPECT_EQ(FindActiveTransformWithPath("a/b"), &b);
    EXPECT_EQ(FindActiveTransformWithPath("/a/c"), &otherChild);
    EXPECT_EQ(FindActiveTransformWithPath("ab/c"), nullptr);
    EXPECT_EQ(FindActiveTransformWithPath("/"), nullptr);

    EXPECT_EQ(CalculateTransformPath(b, nullptr), "root/a/b");
    EXPECT_EQ(CalculateTransformPath(b, &root), "a/b");
    EXPECT_EQ(CalculateTransformPath(b, &b), "");
    EXPECT_EQ(FindTransformWithName(&root, "b"), &b);
    EXPECT_EQ(FindTransformWithName(&root, "c"), nullptr);
}

TEST(TransformHierarchy, MakeNiceRoundsNearIntegers)
{
    const Vector3f nice = MakeNice(Vector3f(2.000001f, -2.999999f, 0.5f));
    EXPECT_EQ(nice, Vector3f(2, -3, 0.5f));
    EXPECT_EQ(MakeNice(Vector3f(1e-8f, 3e7f, -1e-9f)), Vector3f(0, 3e7f, 0));
}

TEST(TransformHierarchy, MergingATransformIntoARectTransformMovesLinksAndValues)
{
    TestScene scene;
    Transform& father = scene.Make("father");
    Transform& before = scene.Make("before", &father);
    Transform& src = scene.Make("src", &father);
    Transform& after = scene.Make("after", &father);
    Transform& c1 = scene.Make("c1", &src);
    Transform& c2 = scene.Make("c2", &src);
    src.SetLocalTRS(Vector3f(3, 4, 5), EulerToQuaternion(Vector3f(0, 0.5f, 0)), Vector3f(2, 1, 1));
    UI::RectTransform& dst = scene.Produce<UI::RectTransform>(CLASS_RectTransform);
    dst.Reset();
    MessageLog().clear();

    MergeTransformComponents(src, dst, true);
    EXPECT_TRUE(MessageLog().empty());
    EXPECT_EQ(dst.GetParent(), &father);
    EXPECT_EQ(src.GetParent(), nullptr);
    ASSERT_EQ(father.GetChildrenCount(), 3);
    EXPECT_EQ(&father.GetChild(0), &before);
    EXPECT_EQ(&father.GetChild(1), &dst);
    EXPECT_EQ(&father.GetChild(2), &after);
    EXPECT_EQ(src.GetChildrenCount(), 0);
    ASSERT_EQ(dst.GetChildrenCount(), 2);
    EXPECT_EQ(c1.GetParent(), &dst);
    EXPECT_EQ(c2.GetParent(), &dst);
    EXPECT_EQ(dst.GetAnchoredPosition(), Vector2f(3, 4));
    EXPECT_EQ(dst.GetLocalPosition(), Vector3f(3, 4, 5));
    EXPECT_EQ(dst.GetLocalRotation(), src.GetLocalRotation());
    EXPECT_EQ(dst.GetLocalTransformType(), kTransformNonUniformScale);
    EXPECT_EQ(dst.GetPendingChanges() & (kChangedPosition | kChangedRotation | kChangedScale),
              kChangedPosition | kChangedRotation | kChangedScale);

    // A destination that already has a father only drops the source's entry.
    Transform& other = scene.Make("other", &after);
    MergeTransformComponents(dst, other, false);
    EXPECT_EQ(father.GetChildrenCount(), 2);
    EXPECT_EQ(other.GetParent(), &after);
    EXPECT_EQ(c1.GetParent(), &other);
    EXPECT_EQ(other.GetLocalPosition(), Vector3f(0, 0, 0));
}
