// Renderers, property blocks and the small drawing components seen from the
// C# probes of RendererProbes.cs in the runtime the bindings tests start, on
// the GL device (the probes' materials and textures need one).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Filters/Misc/LineRenderer.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Export/Tests/ScriptingTestFixtures.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
MonoObject* CallRendererProbe(const char* method, std::vector<MonoObject*> objects = {})
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "RendererProbes", method);
    for (MonoObject* object : objects)
        invocation.Arguments().AddObject(object);
    return invocation.InvokeChecked();
}

std::string RendererProbeText(const char* method, std::vector<MonoObject*> objects = {})
{
    return MonoStringToCppChecked(CallRendererProbe(method, objects));
}

class RendererScripting : public ScriptingGLTest
{
};
} // namespace

TEST_F(RendererScripting, OwnCopiesComeOnlyFromTheNonSharedMembersAndArraysSetTheSlotCount)
{
    // Empty renderer; material copied once and then shared; set_material on
    // three slots and set_materials with one; null and destroyed elements;
    // a null array raises its message even on a destroyed renderer.
    EXPECT_EQ("True True 0;other same same 1;3 same same;3 other same;1;3 same True True;"
              "System.NullReferenceException:material array is null;System.NullReferenceException:material array is null;"
              "System.NullReferenceException",
              RendererProbeText("MaterialSlots"));
}

TEST_F(RendererScripting, SubsetIndexGrowsTheMaterialsToTheIndexAndRefusesAnIndexWithNoRoomAfterIt)
{
    // Two slots grow to five and never shrink; the largest index has no
    // count after it and changes nothing; a negative one grows nothing.
    EXPECT_EQ("5;5;System.ArgumentException:Material index 2147483647 is out of range.;5;ok 5", RendererProbeText("SubsetIndices"));
}

TEST_F(RendererScripting, ShadowLightProbeAndSortingFieldsFollowTheirRules)
{
    MonoObject* wrapper = CallRendererProbe("NewLine", {reinterpret_cast<MonoObject*>(MonoStringNew("rules"))});
    LineRenderer* line = ReadOnlyScriptingObjectOfType<LineRenderer>(wrapper).GetPtr();
    ASSERT_NE(nullptr, line);
    line->SetLightProbeUsage(2);
    EXPECT_EQ("True 1 True 0 False;False 4464;3 8;same same;True True", RendererProbeText("ShadowsProbesAndSorting", {wrapper}));
    EXPECT_EQ(0, line->GetShadowCastingMode());
    EXPECT_EQ(0, line->GetLightProbeUsage());
    EXPECT_EQ(70000 & 0xFFFF, line->GetSortingOrder());
    EXPECT_EQ(0, line->GetProbeAnchor().GetInstanceID());
}

TEST_F(RendererScripting, BoundsMatricesAndLightmapIndexReachScripts)
{
    // The bounds come back by value; -1 is "no lightmap".
    EXPECT_EQ("2 2 3;1 -2;3 -1", RendererProbeText("Placement"));
}

TEST_F(RendererScripting, PropertyBlockGettersFallBackAndClearEmptiesTheBlock)
{
    // Missing names: 0, the zero vector, the identity, null; set replaces,
    // add keeps the first; a texture round-trips; Clear forgets everything.
    EXPECT_EQ("0 0000 111100 True;3 4 4 7;same;0 0 0 True", RendererProbeText("BlockFallbacks"));
}

TEST_F(RendererScripting, AddAppendsEveryTimeWhileSetReplaces)
{
    MonoObject* wrapper = CallRendererProbe("NewBlock");
    const MaterialPropertyBlock* block = ScriptingObjectWithIntPtrField<MaterialPropertyBlock>(wrapper).GetPtr();
    ASSERT_NE(nullptr, block);
    CallRendererProbe("AddTwiceSetTwice", {wrapper});
    EXPECT_EQ(3u, block->GetPropertyCount());
    CallRendererProbe("Release", {wrapper});
    EXPECT_EQ(nullptr, ScriptingObjectWithIntPtrField<MaterialPropertyBlock>(wrapper).GetPtr());
}

TEST_F(RendererScripting, SetFloatOverwritesOnlyAFirstRecordOfItsShape)
{
    LogCapture log;
    // A vector of the name is reported and kept; of two added floats the
    // first takes the value.
    EXPECT_EQ("0 1 7", RendererProbeText("SetFloatOverOtherRecords"));
    EXPECT_EQ(1, log.Count("The material property is different from already stored property.", LogType_Error));
}

TEST_F(RendererScripting, AReleasedBlockRaisesGetRefButABadTextureOnlyLogs)
{
    LogCapture log;
    EXPECT_EQ("ok;ok;System.NullReferenceException:GetRef;System.NullReferenceException:GetRef;ok;"
              "System.NullReferenceException:dest property block is null;"
              "System.NullReferenceException:dest property block is null;System.NullReferenceException",
              RendererProbeText("ReleasedBlock"));
    EXPECT_EQ(1, log.Count("Invalid argument for SetTexture()", LogType_Error));
    EXPECT_EQ(1, log.Count("Invalid argument for AddTexture()", LogType_Error));
}

TEST_F(RendererScripting, TheRendererKeepsACopyOfTheBlockAndANullBlockClearsIt)
{
    MonoObject* wrapper = CallRendererProbe("NewLine", {reinterpret_cast<MonoObject*>(MonoStringNew("blocks"))});
    LineRenderer* line = ReadOnlyScriptingObjectOfType<LineRenderer>(wrapper).GetPtr();
    ASSERT_NE(nullptr, line);
    // The copy ignores later changes and outlives the script's block; the
    // destination loses its own values.
    EXPECT_EQ("0.25 0;0 0;0.5", RendererProbeText("RendererBlocks", {wrapper}));
    EXPECT_FALSE(line->HasPropertyBlock());
}

TEST_F(RendererScripting, LineColoursClampAndRoundEachChannelToAByte)
{
    MonoObject* wrapper = CallRendererProbe("NewLine", {reinterpret_cast<MonoObject*>(MonoStringNew("colours"))});
    LineRenderer* line = ReadOnlyScriptingObjectOfType<LineRenderer>(wrapper).GetPtr();
    ASSERT_NE(nullptr, line);
    CallRendererProbe("SetLineColors", {wrapper});
    const ColorRGBA32 start = line->GetParameters().m_StartColor;
    const ColorRGBA32 end = line->GetParameters().m_EndColor;
    EXPECT_EQ((std::vector<int>{255, 0, 128, 255, 0, 64, 255, 1}),
              (std::vector<int>{start.r, start.g, start.b, start.a, end.r, end.g, end.b, end.a}));
}

TEST_F(RendererScripting, ClosestProbesFillTheListAndKeepALongEnoughArray)
{
    struct Case
    {
        const char* probe;
        const char* seen;
    };
    // Count, array kept, nearest probe first, weights summing to one, the
    // old elements past the count, then the count with probes off.
    const Case cases[] = {
        {"ClosestProbesIntoLongList", "2 same same True 1;9 9 9 ;0"},
        {"ClosestProbesIntoShortList", "2 other same True 1;;0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.seen, RendererProbeText(c.probe)) << c.probe;
}

TEST_F(RendererScripting, SmallComponentsKeepWhatTheyAreGiven)
{
    // Projector fields unchecked, trail and flare fields, occlusion box and
    // portal, the skybox material; a destroyed material reads as null.
    EXPECT_EQ("5 1 True -1 same;-2 True 3;4 0.25 True;3 -4;False True;same True True;False", RendererProbeText("SmallComponents"));
}
