// The GUI and GUI-utility calls from scripts in the real runtime: the probes
// of GUIProbes.cs against the global GUI state.
#include <gtest/gtest.h>

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace
{
// Calls static C# probe methods that exercise the GUI bindings and return their findings as one
// string, which each test compares whole. The probes work on the process-wide GUI state, so SetUp
// makes one only if none exists, and a test that changes it natively has to put it back.
class GUIScripting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (GetCommonScriptingClasses().event_Internal_MakeMasterEventCurrent.IsNull())
            GTEST_SKIP() << "the managed runtime did not load";
        if (GetGUIStatePtr() == nullptr)
            InitGUIState();
    }
    static std::string Probe(const char* method)
    {
        ScriptingInvocation probe("Assembly-CSharp.dll", "", "GUIProbes", method);
        // The result is converted without a null check, so a probe must return a string.
        return MonoStringToCpp(reinterpret_cast<MonoString*>(probe.InvokeChecked()));
    }
};
} // namespace

TEST_F(GUIScripting, ASetTooltipIsReadBackAndAnEmptyOneReadsNull)
{
    EXPECT_EQ("hint hint null", Probe("Tooltips"));
}

TEST_F(GUIScripting, PermanentControlIDsFollowOneAnother)
{
    EXPECT_EQ("1", Probe("PermanentIDsCount"));
}

TEST_F(GUIScripting, OnlyTheFirstBuiltinSkinSlotCanHoldASkin)
{
    EXPECT_EQ("null null null null", Probe("BuiltinSkins"));
}

TEST_F(GUIScripting, StateWritesReachTheGUIStateAndReadBack)
{
    EXPECT_EQ("0.5,0.25 True 3 42 7 False", Probe("StateRoundTrips"));
    // Checked after the probe has returned: depth 0 and red 1 mean that later tests inherit
    // neither a depth nor a tint from it.
    EXPECT_EQ(0, GetGUIState().m_OnGUIState.m_Depth);
    EXPECT_FLOAT_EQ(1.0f, GetGUIState().m_OnGUIState.m_Color.r);
}

TEST_F(GUIScripting, AControlWithoutAStylePointerRaisesGetRef)
{
    EXPECT_EQ("NullReferenceException:GetRef", Probe("NullStylePointerRaises"));
}

TEST_F(GUIScripting, WindowRectanglesComeBackByValue)
{
    GUIState& state = GetGUIState();
    // The first probe needs a state without windows, and the assignment further down would
    // otherwise overwrite a list that belongs to someone else.
    ASSERT_EQ(nullptr, state.m_MultiFrameGUIState.m_Windows);
    EXPECT_EQ("0,0,0,0 0,0,0,0 0,0", Probe("WindowRectangles"));
    IMGUI::GUIWindowState* windows = ORVIK_NEW(IMGUI::GUIWindowState, kMemManager)();
    IMGUI::GUIWindow* window = ORVIK_NEW(IMGUI::GUIWindow, kMemManager)();
    window->m_ID = 1;
    // The right edge lies at -200 + 50 = -150, which is raised to 0, so the first rectangle
    // expected below is 200 wide, not 50; the height follows likewise.
    window->m_Position = RectT<float>(-200, -200, 50, 50);
    windows->m_Windows.push_back(window);
    state.m_MultiFrameGUIState.m_Windows = windows;
    const std::string rectangles = Probe("WindowRectangles");
    // Detached before the delete and before the comparison, so the global state never points at
    // freed windows.
    state.m_MultiFrameGUIState.m_Windows = nullptr;
    ORVIK_DELETE(windows, kMemManager);
    // The right and bottom edges never start below 0; an unknown window is empty.
    EXPECT_EQ("-200,-200,200,200 -200,-200,50,50 0,0", rectangles);
}

TEST_F(GUIScripting, PageScrollbarsAreOnWithoutTheSystemPreference)
{
    EXPECT_EQ("True 2", Probe("UsePageScrollbars"));
}
