/*
 * Checks that the fields of canvases and canvas groups survive being written to bytes and read
 * back, and that their type trees list the expected names and types in order. A test sets values
 * on one object, generates its tree and bytes, then loads a second object of the same class and
 * compares. The canvas is read both directly and by name through the stored tree; the group also
 * shows what the consistency check changes after a load.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/Tests/UITestSupport.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace
{
template <class T> T& Make(UITest::Scene& scene, int classID)
{
    return scene.Produce<T>(classID);
}

// Reads the object by name against the stored tree; the reader's end.
size_t SafeRead(Object& object, const TypeTree& stored, const dynamic_array<UInt8>& bytes)
{
    MemoryCacheReader memory(bytes);
    SafeBinaryRead read;
    CachedReader& reader = read.Init(stored.Root(), 0, static_cast<SInt64>(bytes.size()), kNoTransferInstructionFlags, kMemTempAlloc);
    reader.InitRead(memory, 0, bytes.size());
    object.VirtualRedirectTransfer(read);
    // The position reached equals bytes.size() when the whole stored object was consumed, which is
    // what the caller compares.
    return reader.End();
}

// The names of the tree's fields after the base's, in order.
std::string FieldNames(const TypeTree& tree, int skip)
{
    // Each entry is name, colon, type and a space, so the result ends in a space, as the expected
    // strings do. Fields are counted from 0 and those below skip left out: a skip of 2 starts at
    // the third.
    std::string names;
    const TypeTreeIterator root = tree.Root();
    int i = 0;
    for (TypeTreeIterator child = root.Children(); !child.IsNull(); child = child.Next(), ++i)
        if (i >= skip)
            names += std::string(child.Name()) + ":" + child.Type() + " ";
    return names;
}
} // namespace

TEST(UITransfer, CanvasRoundTripsItsVersionTwoFields)
{
    SetUpUITests();
    UITest::Scene scene;
    UI::Canvas& a = Make<UI::Canvas>(scene, CLASS_Canvas);
    a.SetRenderMode(UI::Canvas::kScreenSpaceCamera);
    a.SetPlaneDistance(42.5f);
    a.SetPixelPerfect(true);
    a.SetReceivesEvents(false);
    a.SetOverridePixelPerfect(true);
    // A negative order shows that the sign survives the SInt16 field.
    a.SetSortingOrder(-7);
    // Only the instance ID is compared after loading; the test never follows the reference to a
    // camera.
    a.SetCamera(PPtr<Camera>(1234));
    TypeTree tree;
    GenerateTypeTree(a, &tree, kNoTransferInstructionFlags);
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    WriteObjectToVector(a, &bytes, kNoTransferInstructionFlags);
    EXPECT_EQ("m_RenderMode:int m_Camera:PPtr<Camera> m_PlaneDistance:float m_PixelPerfect:bool m_ReceivesEvents:bool "
              "m_OverrideSorting:bool m_OverridePixelPerfect:bool m_SortingLayerID:unsigned int m_SortingOrder:SInt16 ",
              FieldNames(tree, 2));
    for (bool safe : {false, true})
    {
        SCOPED_TRACE(safe);
        // A fresh canvas for each way of reading, so values loaded by the first pass cannot
        // satisfy the checks of the second.
        UI::Canvas& b = Make<UI::Canvas>(scene, CLASS_Canvas);
        if (safe)
            EXPECT_EQ(bytes.size(), SafeRead(b, tree, bytes));
        else
            ReadObjectFromVector(&b, bytes, kNoTransferInstructionFlags);
        EXPECT_EQ(UI::Canvas::kScreenSpaceCamera, b.GetStoredRenderMode());
        EXPECT_EQ(42.5f, b.GetPlaneDistance());
        EXPECT_TRUE(b.GetPixelPerfect());
        EXPECT_FALSE(b.GetReceivesEvents());
        EXPECT_TRUE(b.GetOverridePixelPerfect());
        EXPECT_EQ(-7, b.GetSortingOrder());
        EXPECT_EQ(1234, b.GetCamera().GetInstanceID());
    }
}

TEST(UITransfer, CanvasGroupLoadsUnclampedAndConsistencyClamps)
{
    SetUpUITests();
    UITest::Scene scene;
    UI::CanvasGroup& a = Make<UI::CanvasGroup>(scene, CLASS_CanvasGroup);
    // 1.75 has to pass the setter, the write and the read unchanged; only then does the 1.0 at the
    // end show that CheckConsistency did the clamping.
    a.SetAlpha(1.75f);
    a.SetInteractable(false);
    a.SetIgnoreParentGroups(true);
    TypeTree tree;
    GenerateTypeTree(a, &tree, kNoTransferInstructionFlags);
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    WriteObjectToVector(a, &bytes, kNoTransferInstructionFlags);
    EXPECT_EQ("m_Alpha:float m_Interactable:bool m_BlocksRaycasts:bool m_IgnoreParentGroups:bool ", FieldNames(tree, 2));
    UI::CanvasGroup& b = Make<UI::CanvasGroup>(scene, CLASS_CanvasGroup);
    ReadObjectFromVector(&b, bytes, kNoTransferInstructionFlags);
    EXPECT_EQ(1.75f, b.GetAlpha());
    EXPECT_FALSE(b.GetInteractable());
    // Nothing sets this flag on the first group, so true is its default carried through the bytes.
    EXPECT_TRUE(b.GetBlocksRaycasts());
    EXPECT_TRUE(b.GetIgnoreParentGroups());
    b.CheckConsistency();
    EXPECT_EQ(1.0f, b.GetAlpha());
}
