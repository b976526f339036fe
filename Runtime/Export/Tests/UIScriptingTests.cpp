// The UI canvas seen from the C# probes of UIProbes.cs in the runtime the
// bindings tests start.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"

namespace
{
// Calls the static probes of UIProbes and checks either the text they return or the native object
// behind a wrapper they return. CallUIProbe builds each call, UIProbeText reads a string answer,
// and VertexCountOf reads a renderer's count and then has the script side destroy it. The last
// test runs the other way: a probe subscribes, native code fires the hook, and a second probe
// reports the calls.
MonoObject* CallUIProbe(const char* method, std::initializer_list<int> ints = {}, int flag = -1)
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "UIProbes", method);
    for (int value : ints)
        invocation.Arguments().AddInt(value);
    // The default of -1 adds no argument at all; 0 and above add a bool, after the ints, so a
    // probe has to declare it last.
    if (flag >= 0)
        invocation.Arguments().AddBoolean(flag != 0);
    return invocation.InvokeChecked();
}

std::string UIProbeText(const char* method)
{
    return MonoStringToCppChecked(CallUIProbe(method));
}

class UIScripting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The missing UIVertex class is taken as the sign that no runtime is there.
        if (GetCommonScriptingClasses().uiVertex == nullptr)
            GTEST_SKIP() << "the managed runtime did not load";
    }
    // The vertex count the renderer a probe made holds; the renderer and its
    // object are destroyed then.
    static int VertexCountOf(MonoObject* wrapper)
    {
        UI::CanvasRenderer* renderer = ReadOnlyScriptingObjectOfType<UI::CanvasRenderer>(wrapper).GetPtr();
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value; the -1 below then fails the caller's comparison too.
        EXPECT_NE(nullptr, renderer);
        // Read before the destroy call, after which the renderer is gone.
        const int count = renderer != nullptr ? renderer->GetVertexCount() : -1;
        ScriptingInvocation destroy("Assembly-CSharp.dll", "", "UIProbes", "DestroyWithObject");
        destroy.Arguments().AddObject(wrapper);
        destroy.InvokeChecked();
        return count;
    }
};
} // namespace

TEST_F(UIScripting, SortingOrdersKeepTheirLowSixteenBits)
{
    // For example 70000 - 65536 = 4464, and 40000 - 65536 = -25536: the low sixteen bits, read as
    // signed.
    EXPECT_EQ("4464 -25536", UIProbeText("SortingOrders"));
}

TEST_F(UIScripting, SetAlphaKeepsTheTint)
{
    EXPECT_EQ("0.25 0.5 0.75 0.125 0.125", UIProbeText("AlphaKeepsTheTint"));
}

TEST_F(UIScripting, VertexArraysAndListsNeverReadPastTheirArray)
{
    const struct
    {
        // A size above the length is cut to it (10 to 4); a size or a length of -1 gives 0.
        int length, size, expected;
    } arrays[] = {{4, 4, 4}, {4, 10, 4}, {8, 4, 4}, {4, -1, 0}, {-1, 4, 0}};
    for (const auto& c : arrays)
        EXPECT_EQ(c.expected, VertexCountOf(CallUIProbe("VerticesFromArray", {c.length, c.size}))) << c.length << " " << c.size;
    const struct
    {
        // A forced count of 1000000 stops at the array's four, -5 gives 0, and a dropped array
        // gives 0 whatever the count says.
        int added, forced;
        bool drop;
        int expected;
    } lists[] = {{3, 3, false, 3}, {3, 1000000, false, 4}, {3, -5, false, 0}, {3, 3, true, 0}};
    // A list of three holds an array of four (its capacity).
    for (const auto& c : lists)
        EXPECT_EQ(c.expected, VertexCountOf(CallUIProbe("VerticesFromList", {c.added, c.forced}, c.drop ? 1 : 0)))
            << c.added << " " << c.forced << " " << c.drop;
}

TEST_F(UIScripting, UnattachedRenderersReadMinusOneDepths)
{
    EXPECT_EQ("-1 -1", UIProbeText("UnattachedDepths"));
}

TEST_F(UIScripting, NullAndDestroyedCamerasRaiseNothing)
{
    EXPECT_EQ("ok True ok True", UIProbeText("NullCameras"));
}

TEST_F(UIScripting, DestroyedObjectsRaiseTheEmptyNullReferenceException)
{
    // Nothing follows the colon: the exceptions carry no message.
    const std::string e = "System.NullReferenceException:";
    EXPECT_EQ(e + "|" + e + "|" + e + "|" + e + "|" + e + "|" + e + "|" + e, UIProbeText("DestroyedObjects"));
}

TEST_F(UIScripting, TheFramesHookReachesScriptsEveryCall)
{
    // Subscribes first; the two native calls after it must both arrive.
    CallUIProbe("ListenToWillRenderCanvases");
    ASSERT_NE(nullptr, UI::GetCanvasManager());
    UI::GetCanvasManager()->WillRenderCanvases();
    UI::GetCanvasManager()->WillRenderCanvases();
    EXPECT_EQ("2", UIProbeText("WillRenderCallsText"));
}
