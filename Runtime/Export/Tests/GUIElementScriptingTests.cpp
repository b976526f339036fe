// The legacy screen GUI seen from the C# probes of GUIElementProbes.cs in the
// runtime the bindings tests start, in a 200 x 100 window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/Internal/BucketAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Mono/RectOffset.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Testing/GLTestSupport.h"

namespace
{
MonoObject* CallGUIElementProbe(const char* method, std::vector<int> ints = {})
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "GUIElementProbes", method);
    for (int value : ints)
        invocation.Arguments().AddInt(value);
    return invocation.InvokeChecked();
}

std::string GUIElementProbeText(const char* method)
{
    return MonoStringToCppChecked(CallGUIElementProbe(method));
}

// The engine allocator that serves a native record (small records come from
// the shared buckets); null when the system allocator serves every label.
BaseAllocator* AllocatorOfRecord(const void* record)
{
    BucketAllocator* buckets = GetMemoryManager().GetBucketAllocator();
    if (buckets != nullptr && buckets->IsInLargeBlocks(record))
        return buckets;
    return GetMemoryManager().GetAllocatorContainingPtr(record);
}

class GUIElementScripting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (GetCommonScriptingClasses().rectOffset == nullptr || GetCommonScriptingClasses().camera == nullptr)
            GTEST_SKIP() << "the managed runtime did not load";
        m_Window = GetRenderManager().GetWindowRect();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 200.0f, 100.0f));
    }
    void TearDown() override
    {
        if (!IsSkipped())
            GetRenderManager().SetWindowRect(m_Window);
    }

    Rectf m_Window;
};
} // namespace

TEST_F(GUIElementScripting, HitTestsIgnoreZAndUseTheWindowWithoutACamera)
{
    // Per z: (100, 50) against the window and the quarter camera, (50, 25)
    // the same, then (100, 50) with a destroyed camera (the window).
    EXPECT_EQ("75,37.5,50,25 37.5,18.75,25,12.5;0:True,False,False,True,True;100:True,False,False,True,True;-5:True,False,False,True,True;"
              "True,False,False;System.NullReferenceException:,System.NullReferenceException:",
              GUIElementProbeText("HitTests"));
}

TEST_F(GUIElementScripting, BorderIsANewCopyAndSetBorderLooksAtTheOffsetFirst)
{
    const std::string getRef = "System.NullReferenceException:GetRef";
    EXPECT_EQ("1,2,3,4 False 1 9,-1 " + getRef + ";" + getRef + ";System.NullReferenceException:;System.NullReferenceException:",
              GUIElementProbeText("Borders"));
}

TEST_F(GUIElementScripting, BorderCopiesAreFreedWithTheirManagedObjects)
{
    const int kCopies = 3000;
    const void* record = ScriptingObjectWithIntPtrField<RectOffset>(CallGUIElementProbe("SampleBorder")).GetPtr();
    ASSERT_NE(nullptr, record);
    BaseAllocator* allocator = AllocatorOfRecord(record);
    if (allocator == nullptr)
        GTEST_SKIP() << "the system allocator serves every label: no engine allocator counts the records";
    // Records of other garbage are given back first: the buckets are shared.
    CallGUIElementProbe("Collect");
    const uint32_t before = allocator->GetNumberOfAllocations();
    EXPECT_EQ(2 * kCopies, *static_cast<int*>(scripting_object_unbox(CallGUIElementProbe("HoldBorders", {kCopies}))));
    // Each copy the script holds is a live native record.
    EXPECT_GE(allocator->GetNumberOfAllocations(), before + kCopies * 9 / 10);
    CallGUIElementProbe("ReleaseBorders");
    // Collected, each managed object's clean-up gave its record back.
    EXPECT_LT(allocator->GetNumberOfAllocations(), before + kCopies / 10);
}

TEST_F(GUIElementScripting, TheLayersHitTestFindsTheElementAndNothingOverEmptySpace)
{
    CallGUIElementProbe("MakeLayerScene");
    // The element joins the layer's set when the layer next looks at it.
    GUILayer::CountElements();
    EXPECT_EQ("layer element,layer element,null,null,System.NullReferenceException:", GUIElementProbeText("LayerHits"));
}

TEST_F(GUIElementScripting, TextureSettingsRoundTripAndAGoneTextureClears)
{
    KeepGfxDevices keep;
    if (SharedTestGLDevice() == nullptr)
        GTEST_SKIP() << "no GL device";
    RenderBufferManager::InitRenderBufferManager();
    EXPECT_EQ("0.25,0.5,1,0.75 -4,2,8,-6 True True", GUIElementProbeText("TextureSettings"));
    UseSharedTestGLDevice().InvalidateState();
}
