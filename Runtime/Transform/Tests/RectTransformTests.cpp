#include <gtest/gtest.h>

#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Testing/TransformTestSupport.h"
#include "Testing/NearEquality.h"

using UI::RectTransform;

namespace
{
void ExpectRect(const Rectf& r, float x, float y, float width, float height)
{
    EXPECT_FLOAT_EQ(r.x, x);
    EXPECT_FLOAT_EQ(r.y, y);
    EXPECT_FLOAT_EQ(r.width, width);
    EXPECT_FLOAT_EQ(r.height, height);
}

// A root whose rectangle is (-100, -50, 200, 100).
struct Canvas
{
    TestScene scene;
    RectTransform& root = scene.MakeRect("root");
    Canvas()
    {
        root.SetSizeDelta(Vector2f(200, 100));
        MessageLog().clear();
    }
    RectTransform& Child(const char* name, Vector2f anchorMin, Vector2f anchorMax, Vector2f sizeDelta, Vector2f pivot,
                         Transform* parent = nullptr)
    {
        RectTransform& r = scene.MakeRect(name, parent != nullptr ? parent : &root);
        r.SetAnchorMin(anchorMin);
        r.SetAnchorMax(anchorMax);
        r.SetSizeDelta(sizeDelta);
        r.SetPivot(pivot);
        return r;
    }
};
} // namespace

TEST(RectTransform, NewRectTransformWithoutParent)
{
    TestScene scene;
    RectTransform& r = scene.MakeRect("r");
    ExpectRect(r.CalculateRectInParentSpace(), -50, -50, 100, 100);
    EXPECT_EQ(r.GetLocalPosition(), Vector3f(0, 0, 0));
    ExpectRect(r.GetRect(), -50, -50, 100, 100);
    Vector3f corners[4];
    r.GetLocalCorners(corners);
    EXPECT_EQ(corners[0], Vector3f(-50, -50, 0));
    EXPECT_EQ(corners[1], Vector3f(-50, 50, 0));
    EXPECT_EQ(corners[2], Vector3f(50, 50, 0));
    EXPECT_EQ(corners[3], Vector3f(50, -50, 0));
}

TEST(RectTransform, ChildRectanglesFollowTheirAnchors)
{
    Canvas c;
    ExpectRect(c.root.GetRect(), -100, -50, 200, 100);
    RectTransform& stretch = c.Child("stretch", Vector2f(0, 0), Vector2f(1, 1), Vector2f(0, 0), Vector2f(0.5f, 0.5f));
    ExpectRect(stretch.CalculateRectInParentSpace(), -100, -50, 200, 100);
    EXPECT_EQ(stretch.GetLocalPosition(), Vector3f(0, 0, 0));
    ExpectRect(stretch.GetRect(), -100, -50, 200, 100);

    RectTransform& corner = c.Child("corner", Vector2f(0, 0), Vector2f(0, 0), Vector2f(20, 10), Vector2f(0, 0));
    ExpectRect(corner.CalculateRectInParentSpace(), -100, -50, 20, 10);
    EXPECT_EQ(corner.GetLocalPosition(), Vector3f(-100, -50, 0));
    ExpectRect(corner.GetRect(), 0, 0, 20, 10);
}

TEST(RectTransform, MovingTheLocalPositionMovesTheAnchoredPosition)
{
    Canvas c;
    RectTransform& stretch = c.Child("stretch", Vector2f(0, 0), Vector2f(1, 1), Vector2f(0, 0), Vector2f(0.5f, 0.5f));
    stretch.SetLocalPosition(stretch.GetLocalPosition() + Vector3f(5, 0, 0));
    EXPECT_FLOAT_EQ(stretch.GetAnchoredPosition().x, 5);
    EXPECT_FLOAT_EQ(stretch.GetAnchoredPosition().y, 0);
    EXPECT_FLOAT_EQ(stretch.GetLocalPosition().x, 5);
    ExpectRect(stretch.GetRect(), -100, -50, 200, 100);

    // A rotation changes neither the anchored position nor the rectangle.
    stretch.SetLocalRotation(EulerToQuaternion(Vector3f(0, 0, 0.5f)));
    EXPECT_FLOAT_EQ(stretch.GetAnchoredPosition().x, 5);
    ExpectRect(stretch.GetRect(), -100, -50, 200, 100);

    // The anchored position moves the local position back the other way.
    stretch.SetAnchoredPosition(Vector2f(-10, 3));
    EXPECT_EQ(stretch.GetLocalPosition(), Vector3f(-10, 3, 0));
}

TEST(RectTransform, DimensionChangesAreAnnouncedDeepestFirstAndOnlyWhereTheSizeFollows)
{
    Canvas c;
    RectTransform& stretch = c.Child("stretch", Vector2f(0, 0), Vector2f(1, 1), Vector2f(0, 0), Vector2f(0.5f, 0.5f));
    c.Child("inner", Vector2f(0, 0), Vector2f(1, 1), Vector2f(-10, -10), Vector2f(0.5f, 0.5f), &stretch);
    c.Child("point", Vector2f(0.5f, 0.5f), Vector2f(0.5f, 0.5f), Vector2f(10, 10), Vector2f(0.5f, 0.5f));
    Transform& plain = c.scene.Make("plain", &c.root);
    c.Child("belowPlain", Vector2f(0, 0), Vector2f(1, 1), Vector2f(0, 0), Vector2f(0.5f, 0.5f), &plain);
    MessageLog().clear();

    c.root.SetSizeDelta(Vector2f(300, 100));
    const std::vector<ReceivedMessage> expected = {{"inner", "OnRectTransformDimensionsChange", 0},
                                                   {"stretch", "OnRectTransformDimensionsChange", 0},
                                                   {"root", "OnRectTransformDimensionsChange", 0}};
    EXPECT_EQ(MessagesNamed("OnRectTransformDimensionsChange"), expected);
    ExpectRect(stretch.GetRect(), -150, -50, 300, 100);
}

TEST(RectTransform, PropertyWithinToleranceChangesNothing)
{
    Canvas c;
    c.root.SetAnchorMin(Vector2f(0.5f + 5e-5f, 0.5f));
    EXPECT_EQ(c.root.GetAnchorMin(), Vector2f(0.5f, 0.5f));
    c.root.SetSizeDelta(Vector2f(200.00015f, 100));
    EXPECT_EQ(c.root.GetSizeDelta(), Vector2f(200, 100));
    EXPECT_TRUE(MessageLog().empty());
    c.root.SetAnchorMin(Vector2f(0.5f + 2e-4f, 0.5f));
    EXPECT_FLOAT_EQ(c.root.GetAnchorMin().x, 0.5f + 2e-4f);
}

TEST(RectTransform, ReparentingKeepingTheWorldPoseKeepsTheWorldRectangle)
{
    TestScene scene;
    RectTransform& a = scene.MakeRect("a");
    a.SetSizeDelta(Vector2f(200, 100));
    RectTransform& b = scene.MakeRect("b");
    b.SetSizeDelta(Vector2f(50, 40));
    b.SetAnchoredPosition(Vector2f(30, 10));
    b.SetLocalScale(Vector3f(2, 2, 2));
    RectTransform& child = scene.MakeRect("child", &a);
    child.SetAnchorMin(Vector2f(0, 0));
    child.SetAnchorMax(Vector2f(1, 1));
    child.SetSizeDelta(Vector2f(-20, -20));

    Vector3f before[4];
    child.GetWorldCorners(before);
    ASSERT_TRUE(child.SetParent(&b, kKeepWorldPose));
    Vector3f after[4];
    child.GetWorldCorners(after);
    for (int i = 0; i < 4; ++i)
        EXPECT_VECTOR3_NEAR(after[i], before[i], 1e-3f);
    // The local scale takes up the parent's scale; the rectangle keeps its size.
    EXPECT_VECTOR3_NEAR(child.GetLocalScale(), Vector3f(0.5f, 0.5f, 0.5f), 1e-5f);
    ExpectRect(child.GetRect(), -90, -40, 180, 80);
}

TEST(RectTransform, DestroyingTheComponentTellsTheSubtree)
{
    Canvas c;
    RectTransform& child = c.Child("child", Vector2f(0, 0), Vector2f(1, 1), Vector2f(0, 0), Vector2f(0.5f, 0.5f));
    MessageLog().clear();
    c.root.Deactivate(Orvik::kDeactivateDestroyComponent);
    c.root.Deactivate(Orvik::kDeactivateNormal);
    child.Deactivate(Orvik::kDeactivateNormal);
    const std::vector<ReceivedMessage> expected = {{"root", "OnRectTransformRemoved", 0}, {"child", "OnRectTransformRemoved", 0}};
    EXPECT_EQ(MessageLog(), expected);
}

TEST(RectTransform, StreamedLayoutAppendsTenFloats)
{
    Canvas c;
    c.root.SetPivot(Vector2f(0.25f, 0.75f));
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    WriteObjectToVector(c.root, &bytes, kNoTransferInstructionFlags);
    ASSERT_EQ(bytes.size(), 12u + 40u + 4u + 12u + 40u);
    RectTransform& copy = c.scene.Produce<RectTransform>(CLASS_RectTransform);
    ReadObjectFromVector(&copy, bytes, kNoTransferInstructionFlags);
    EXPECT_EQ(copy.GetPivot(), Vector2f(0.25f, 0.75f));
    EXPECT_EQ(copy.GetSizeDelta(), Vector2f(200, 100));
    copy.AwakeFromLoad(kAwakeLoadedFromDisk);
    ExpectRect(copy.GetRect(), -50, -75, 200, 100);
}

TEST(RectTransform, DataThatNamesTheFieldPositionFillsTheAnchoredPosition)
{
    Canvas c;
    c.root.SetAnchoredPosition(Vector2f(7, -3));
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    WriteObjectToVector(c.root, &bytes, kNoTransferInstructionFlags);
    TypeTree stored;
    GenerateTypeTree(c.root, &stored, kNoTransferInstructionFlags);
    const TypeTreeIterator field = FindAttributeInTypeTreeNoArrays(stored.Root(), "m_AnchoredPosition");
    ASSERT_FALSE(field.IsNull());
    stored.AssignNameString(field, "m_Position");

    RectTransform& copy = c.scene.Produce<RectTransform>(CLASS_RectTransform);
    MemoryCacheReader memory(bytes);
    SafeBinaryRead read;
    CachedReader& reader = read.Init(stored.Root(), 0, static_cast<SInt64>(bytes.size()), kNoTransferInstructionFlags, kMemTempAlloc);
    reader.InitRead(memory, 0, bytes.size());
    copy.VirtualRedirectTransfer(read);
    reader.End();
    EXPECT_EQ(copy.GetAnchoredPosition(), Vector2f(7, -3));
    EXPECT_EQ(copy.GetSizeDelta(), Vector2f(200, 100));
}
