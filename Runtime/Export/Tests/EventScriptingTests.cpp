// The GUI event from scripts in the real runtime: the probes of
// EventProbes.cs against the GUI state and the event queue.
#include <gtest/gtest.h>

#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace
{
// A null argument means a probe without parameters. Otherwise the long is handed over by its
// address, so the caller's variable has to live until the call returns.
MonoObject* CallEventProbe(const char* method, long long* argument = nullptr)
{
    ScriptingInvocation probe("Assembly-CSharp.dll", "", "EventProbes", method);
    if (argument != nullptr)
        probe.Arguments().AddStruct(argument); // a long, by its address
    return probe.InvokeChecked();
}

// Only for probes that return a string, because the cast is not checked. EventCount returns a
// boxed int and is called through CallEventProbe instead.
std::string EventProbe(const char* method, long long* argument = nullptr)
{
    return MonoStringToCpp(reinterpret_cast<MonoString*>(CallEventProbe(method, argument)));
}

class EventScripting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (GetCommonScriptingClasses().event_Internal_MakeMasterEventCurrent.IsNull())
            GTEST_SKIP() << "the managed runtime did not load";
        // The GUI state is made only if nobody has made it yet, and it stays for later tests; the
        // enabled flag and the event queue are therefore reset for each test.
        if (GetGUIStatePtr() == nullptr)
            InitGUIState();
        GetGUIState().m_OnGUIState.m_Enabled = 1;
        GetGUIEventManager().ClearEvents();
    }
    void TearDown() override
    {
        // One test switches the GUI off, and this undoes it. The null check is needed because
        // TearDown also runs after a skip, when there may be no GUI state.
        if (GetGUIStatePtr() != nullptr)
            GetGUIState().m_OnGUIState.m_Enabled = 1;
    }
};
} // namespace

TEST_F(EventScripting, UseGivesTheUsedRawType)
{
    EXPECT_EQ("12", EventProbe("UseMarksTheEventUsed"));
}

TEST_F(EventScripting, ADisabledGUIIgnoresAMouseDownWhoseRawTypeStays)
{
    // Inside the root region of an OnGUI call the mouse-down passes.
    InputEvent call;
    GetGUIState().m_ClipState.BeginOnGUI(call);
    EXPECT_EQ("0/0", EventProbe("TypesOfAMouseDown"));
    // Changed between two calls of the same probe, inside the same region, so the flag alone
    // accounts for the different answer.
    GetGUIState().m_OnGUIState.m_Enabled = 0;
    EXPECT_EQ("11/0", EventProbe("TypesOfAMouseDown"));
    GetGUIState().m_ClipState.EndOnGUI(call);
}

TEST_F(EventScripting, CommandNamesRoundTripAndReadEmptyWhenUnset)
{
    EXPECT_EQ("[][Copy][][Paste]", EventProbe("CommandNames"));
}

TEST_F(EventScripting, FieldsRoundTripThroughACopy)
{
    EXPECT_EQ("3,4 -1,2 2 5 0.5 2 q 32 True", EventProbe("FieldsRoundTrip"));
}

TEST_F(EventScripting, TheQueueIsPoppedIntoTheEventAndEmptyAfterTheFrame)
{
    EXPECT_EQ("False 5 0", EventProbe("PopFromTheQueue"));
    InputEvent e;
    e.type = InputEvent::kMouseDown;
    GetGUIEventManager().QueueEvent(e);
    // The same variable is queued twice with its type changed in between. The probe then gets 0,
    // the mouse-down, and not 4, the key-down, so the queue must keep copies; the final 1 is the
    // event still waiting.
    e.type = InputEvent::kKeyDown;
    GetGUIEventManager().QueueEvent(e);
    EXPECT_EQ("True 0 1", EventProbe("PopFromTheQueue"));
    // The frame's end empties the queue.
    GetGUIEventManager().ClearEvents();
    EXPECT_EQ(0, *static_cast<int*>(scripting_object_unbox(CallEventProbe("EventCount"))));
}

TEST_F(EventScripting, SetEventFillsTheMasterEventScriptsSee)
{
    InputEvent e;
    e.type = InputEvent::kKeyDown;
    GetGUIState().SetEvent(e);
    // 4 and 7 are the numbers scripts see for kKeyDown and kRepaint. The second SetEvent has to
    // replace what the first one left.
    EXPECT_EQ("4", EventProbe("CurrentRawType"));
    e.type = InputEvent::kRepaint;
    GetGUIState().SetEvent(e);
    EXPECT_EQ("7", EventProbe("CurrentRawType"));
    EXPECT_EQ(InputEvent::kRepaint, GetGUIState().m_CurrentEvent->type);
}

TEST_F(EventScripting, AnEventWithoutARecordRaisesGetRef)
{
    EXPECT_EQ("GetRef GetRef GetRef", EventProbe("NullRecordRaises"));
}

TEST_F(EventScripting, CleanupDeletesOnlyOwnedRecordsAndOnlyOnce)
{
    InputEvent own;
    own.type = InputEvent::kScrollWheel;
    // The record lives on this test's stack and is handed over as a number. A cleanup that deleted
    // it would free memory that was never on the heap; the wrapper may only let go of it, so its
    // next access raises GetRef while the record keeps its type.
    long long record = reinterpret_cast<long long>(&own);
    EXPECT_EQ("6 GetRef", EventProbe("WrappedRecordSurvivesCleanup", &record));
    EXPECT_EQ(InputEvent::kScrollWheel, own.type);
    EXPECT_EQ("GetRef", EventProbe("OwnedRecordsAreReleasedOnce"));
}

TEST_F(EventScripting, AScriptContentIsCopiedSoACollectionCannotTakeItsText)
{
    MonoObject* script = ScriptingInvocation("Assembly-CSharp.dll", "", "GUIContentProbes", "MakeContent").InvokeChecked();
    ASSERT_NE(nullptr, script);
    GUIContent* content = MonoGUIContentToTempNative(script);
    // Drops the last reference held here before Churn runs, because Mono's collector may scan the
    // native stack and a pointer left on it could keep the object alive. The native content then
    // has to live on its own copy of the text.
    script = nullptr;
    ScriptingInvocation("Assembly-CSharp.dll", "", "GUIContentProbes", "Churn").InvokeChecked();
    // The length counts UTF-16 units: "Näme 0" has 6, although it takes 7 bytes in UTF-8.
    ASSERT_EQ(6, content->m_Text.length());
    EXPECT_EQ(UTF16String("Näme 0").text, content->m_Text.text);
    EXPECT_EQ(UTF16String("a tip").text, content->m_Tooltip.text);
    EXPECT_EQ(0, content->m_Image);
}
