// GUI windows: clicks raise and focus, unrequested windows go with their
// focus, dragging wins once over the script's rectangle, front and back,
// modal windows swallow the mouse, bounds, the matrix after the mouse search,
// and the drawing order. Window functions are native ones here.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/Tests/IMGUITestSupport.h"
#include "Runtime/Input/InputManager.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

using namespace IMGUITests;
using IMGUI::GUIWindow;

namespace
{
typedef std::function<void(GUIState&, GUIWindow&)> WindowFunction;

// Takes the place of script window functions: it claims a function for every window and notes each
// run, so tests can check which windows got an event and in what order.
struct NativeRunner : IMGUI::WindowFunctionRunner
{
    bool HasFunction(const GUIWindow&) const override { return true; }
    void Run(GUIState& state, GUIWindow& window) override
    {
        // The ID is noted before the lookup, so a window without an entry in the map still leaves
        // its trace.
        ran.push_back(window.m_ID);
        auto it = functions.find(window.m_ID);
        if (it != functions.end())
            it->second(state, window);
    }
    std::map<int, WindowFunction> functions;
    std::vector<int> ran;
};

// One DoWindow call made by the test's script. As an aggregate it can be shortened: {1, kFront} is
// an ordinary window with the identity matrix.
struct WindowCall
{
    int id;
    RectT<float> rect;
    bool modal = false;
    Matrix4x4f matrix = Matrix4x4f::identity;
};

// Drives whole window passes with a native runner. The runner is a member handed over by pointer,
// so it is installed after the base set-up and taken out again before the fixture goes.
class GUIWindowsTest : public GUIStateTest
{
protected:
    void SetUp() override
    {
        GUIStateTest::SetUp();
        IMGUI::SetWindowFunctionRunner(&m_Runner);
    }
    void TearDown() override
    {
        IMGUI::SetWindowFunctionRunner(nullptr);
        GUIStateTest::TearDown();
    }

    IMGUI::GUIWindowState* Windows() { return State().m_MultiFrameGUIState.m_Windows; }
    // The null check matters before the first window is opened, when there is no window state yet.
    bool Modal() { return Windows() != nullptr && Windows()->m_ModalWindow != nullptr; }

    // One event the way the manager hands it out: the window pass, one
    // script that opens the windows (and runs `script`), the closing pass.
    // Returns the event type the script saw and fills the returned rects.
    int64_t Pass(InputEvent::Type type, Vector2f mouse, const std::vector<WindowCall>& calls, std::function<void()> script = {})
    {
        InputEvent e;
        e.type = type;
        e.mousePosition = mouse;
        State().SetEvent(e);
        // Modal() is asked again for the closing pass, because the calls in between can open a
        // modal window or leave it out.
        IMGUI::BeginWindows(State(), true, !Modal());
        // Read after BeginWindows, which may already have dealt with the event: a click on a
        // draggable title bar shows up here as kUsed, and one behind a modal window as kIgnore.
        const int64_t seen = Event().type;
        State().BeginOnGUI(m_Object);
        State().m_ClipState.BeginOnGUI(Event());
        m_Returned.clear();
        for (const WindowCall& call : calls)
        {
            // The matrix holds for this one call and goes back to identity after it, so neither
            // the next window nor the script inherits it.
            State().m_ClipState.SetMatrix(Event(), call.matrix);
            m_Returned.push_back(IMGUI::DoWindow(State(), call.id, call.rect, nullptr, m_Title, nullptr, nullptr, false, call.modal));
            State().m_ClipState.SetMatrix(Event(), Matrix4x4f::identity);
        }
        if (script)
            script();
        State().m_ClipState.EndOnGUI(Event());
        State().EndOnGUI();
        // The script's clip state has just been ended, so the closing pass needs a begin and end
        // of its own.
        State().m_ClipState.BeginOnGUI(Event());
        IMGUI::EndWindows(State(), !Modal());
        State().m_ClipState.EndOnGUI(Event());
        return seen;
    }

    NativeRunner m_Runner;
    GUIContent m_Title;
    std::vector<RectT<float>> m_Returned;
};

// The two cover 0 to 100 and 50 to 150 on both axes, so they overlap from 50 to 100.
const RectT<float> kFront(0, 0, 100, 100);
const RectT<float> kBack(50, 50, 100, 100);

void ExpectRect(const RectT<float>& expected, const RectT<float>& actual, const char* what)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x) << what;
    EXPECT_FLOAT_EQ(expected.y, actual.y) << what;
    EXPECT_FLOAT_EQ(expected.width, actual.width) << what;
    EXPECT_FLOAT_EQ(expected.height, actual.height) << what;
}
} // namespace

TEST_F(GUIWindowsTest, ClicksRaiseAndFocusTheWindowUnderTheMouse)
{
    // The calls keep this order in every pass, so a change in the list's order comes from the
    // clicks and not from the script.
    const std::vector<WindowCall> two = {{1, kFront}, {2, kBack}};
    Pass(InputEvent::kLayout, Vector2f(0, 0), two);
    Pass(InputEvent::kLayout, Vector2f(0, 0), two);
    ASSERT_EQ(2u, Windows()->m_Windows.size());
    EXPECT_EQ(1, Windows()->m_Windows[0]->m_ID) << "the first window opened lies in front";

    struct Case
    {
        const char* what;
        Vector2f mouse;
        int focused, front;
    };
    // The cases build on each other. The first click raises window 2, which is why the overlap at
    // (60, 60) then belongs to it; the click on empty space drops the focus but leaves the order
    // alone; the last one lies in window 1 only.
    const Case cases[] = {
        {"the back window's own part", Vector2f(140, 140), 2, 2},
        {"where both overlap: the front one", Vector2f(60, 60), 2, 2},
        {"empty space", Vector2f(300, 300), -1, 2},
        {"the other window", Vector2f(10, 10), 1, 1},
    };
    for (const Case& c : cases)
    {
        m_Runner.ran.clear();
        Pass(InputEvent::kMouseDown, c.mouse, two);
        EXPECT_EQ(c.focused, Windows()->m_FocusedWindow) << c.what;
        EXPECT_EQ(c.front, Windows()->m_Windows[0]->m_ID) << c.what;
        // Depths are numbered afresh from 0 at the front after each click.
        EXPECT_EQ(0, Windows()->m_Windows[0]->m_Depth) << c.what;
        EXPECT_EQ(1, Windows()->m_Windows[1]->m_Depth) << c.what;
        if (c.focused != -1)
        {
            EXPECT_EQ(std::vector<int>{c.focused}, m_Runner.ran) << c.what << ": only the clicked window gets the event";
        }
    }
}

TEST_F(GUIWindowsTest, AWindowNotRequestedInALayoutPassGoesWithItsFocus)
{
    Pass(InputEvent::kLayout, Vector2f(0, 0), {{1, kFront}, {2, kBack}});
    // (140, 140) lies in window 2 only, which gives it the focus it is to lose below.
    Pass(InputEvent::kMouseDown, Vector2f(140, 140), {{1, kFront}, {2, kBack}});
    ASSERT_EQ(2, Windows()->m_FocusedWindow);
    // A repaint without the call keeps it; only layout decides.
    Pass(InputEvent::kRepaint, Vector2f(0, 0), {});
    EXPECT_EQ(2u, Windows()->m_Windows.size());
    // Window 2 is left out of a layout pass this time, so it goes, and the focus falls back to -1
    // rather than to window 1.
    Pass(InputEvent::kLayout, Vector2f(0, 0), {{1, kFront}});
    ASSERT_EQ(1u, Windows()->m_Windows.size());
    EXPECT_EQ(1, Windows()->m_Windows[0]->m_ID);
    EXPECT_EQ(-1, Windows()->m_FocusedWindow);
    ExpectRect(RectT<float>(0, 0, 0, 0), IMGUI::GetWindowRect(State(), 2), "a gone window has a zero rectangle");
}

TEST_F(GUIWindowsTest, ADraggedWindowKeepsItsPositionOnceAgainstTheScriptsRectangle)
{
    const RectT<float> start(10, 10, 200, 100);
    // The drag area is in the window's own coordinates: a strip 20 high along its top edge.
    m_Runner.functions[1] = [](GUIState& state, GUIWindow&) { IMGUI::DragWindow(state, RectT<float>(0, 0, 200, 20)); };
    const std::vector<WindowCall> one = {{1, start}};
    Pass(InputEvent::kLayout, Vector2f(0, 0), one);
    // Grab the title bar 5 pixels in, drag 100 right and 50 down, let go;
    // the script passes its first rectangle every time.
    EXPECT_EQ(InputEvent::kUsed, Pass(InputEvent::kMouseDown, Vector2f(15, 15), one)) << "the grab is used";
    EXPECT_NE(0, GetEternalGUIState()->m_HotControl);
    // The grab was at (15, 15), which is (5, 5) inside the window. With the mouse at (115, 65) the
    // corner goes to (115 - 5, 65 - 5) = (110, 60). The window function runs before the script's
    // call, so that call already returns the new place.
    Pass(InputEvent::kMouseDrag, Vector2f(115, 65), one);
    ExpectRect(RectT<float>(110, 60, 200, 100), m_Returned[0], "the call after the drag keeps the dragged place");
    ExpectRect(RectT<float>(110, 60, 200, 100), IMGUI::GetWindowRect(State(), 1), "moved by the drag");
    // Releasing the mouse frees the hot control taken by the grab. The dragged place has been
    // handed back once by now, so the script's unchanged rectangle counts again; a script that
    // wants to keep the move must pass on the returned one.
    Pass(InputEvent::kMouseUp, Vector2f(115, 65), one);
    EXPECT_EQ(0, GetEternalGUIState()->m_HotControl);
    ExpectRect(start, m_Returned[0], "the call after that takes the script's rectangle again");
}

TEST_F(GUIWindowsTest, DraggingFollowsTheWindowsMatrix)
{
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 2, 1));
    m_Runner.functions[1] = [](GUIState& state, GUIWindow&) { IMGUI::DragWindow(state, RectT<float>(0, 0, 50, 50)); };
    const std::vector<WindowCall> one = {{1, RectT<float>(10, 10, 50, 50), false, scale}};
    Pass(InputEvent::kLayout, Vector2f(0, 0), one);
    // The window covers (20, 20) to (120, 120) on screen.
    Pass(InputEvent::kMouseDown, Vector2f(30, 30), one);
    // In window units the grab was at (15, 15), 5 inside the corner, and the mouse is now at (65,
    // 40), so the corner lands on (60, 35).
    Pass(InputEvent::kMouseDrag, Vector2f(130, 80), one);
    // 100 and 50 screen pixels are 50 and 25 window units.
    ExpectRect(RectT<float>(60, 35, 50, 50), m_Returned[0], "moved through the inverse matrix");
}

TEST_F(GUIWindowsTest, FrontAndBackGoBeyondTheCurrentDepths)
{
    // The windows start with depths 0, 1 and 2 in the order they were opened.
    Pass(InputEvent::kLayout, Vector2f(0, 0), {{1, kFront}, {2, kFront}, {3, kFront}});
    IMGUI::BringWindowToFront(State(), 2);
    EXPECT_EQ(-1, Windows()->GetWindow(2)->m_Depth);
    // The deepest window is number 3 at depth 2, so going behind it gives 3.
    IMGUI::BringWindowToBack(State(), 2);
    EXPECT_EQ(3, Windows()->GetWindow(2)->m_Depth);
    IMGUI::BringWindowToFront(State(), 3);
    // Window 3 went in front of window 1's depth 0, so sorting by depth gives 3, 1, 2.
    Windows()->SortWindows();
    EXPECT_EQ(3, Windows()->m_Windows[0]->m_ID);
    EXPECT_EQ(2, Windows()->m_Windows[2]->m_ID);
}

TEST_F(GUIWindowsTest, AModalWindowSwallowsTheMouseAndRefusesASecondOne)
{
    std::vector<int64_t> scriptSaw;
    // The modal window covers 200 to 250 on both axes. The click at (60, 60) is outside it and
    // inside window 1, so only the modal rule can send it to window 9.
    const std::vector<WindowCall> calls = {{1, kBack}, {9, RectT<float>(200, 200, 50, 50), true}};
    Pass(InputEvent::kLayout, Vector2f(0, 0), calls);
    ASSERT_TRUE(Modal());
    EXPECT_EQ(1u, Windows()->m_Windows.size()) << "the modal window is not listed";

    m_Runner.ran.clear();
    const int64_t seen = Pass(InputEvent::kMouseDown, Vector2f(60, 60), calls);
    EXPECT_EQ(InputEvent::kIgnore, seen) << "scripts behind a modal window never see the click";
    EXPECT_EQ(std::vector<int>{9}, m_Runner.ran) << "the click goes to the modal window, not the window under it";
    EXPECT_EQ(9, Windows()->m_FocusedWindow);
    IMGUI::FocusWindow(State(), 1);
    EXPECT_EQ(9, Windows()->m_FocusedWindow) << "no other window takes focus";

    LogCapture log;
    const RectT<float> other(5, 6, 7, 8);
    // A direct call outside a pass, with the modal flag set while window 9 still holds that role.
    // It is refused with a log line and leaves no window 10 behind.
    const RectT<float> got = IMGUI::DoWindow(State(), 10, other, nullptr, m_Title, nullptr, nullptr, true, true);
    EXPECT_EQ(1, log.Count("You cannot show two modal windows at once"));
    ExpectRect(other, got, "the rectangle passed comes back");
    EXPECT_EQ(nullptr, Windows()->GetWindow(10));

    // Not requested again: modal no more.
    Pass(InputEvent::kLayout, Vector2f(0, 0), {{1, kBack}});
    EXPECT_FALSE(Modal());
}

TEST_F(GUIWindowsTest, TheModalRuleOfTheTextFieldKeyPress)
{
    InputManager& input = *ProduceObject<InputManager>();
    m_Made.push_back(&input);
    // With the stored setting off, a true answer below can only come from the modal window.
    input.m_EatKeyPressOnTextFieldFocus = false;
    EXPECT_FALSE(input.GetEatKeyPressOnTextFieldFocus());
    Pass(InputEvent::kLayout, Vector2f(0, 0), {{1, kBack}});
    EXPECT_FALSE(input.GetEatKeyPressOnTextFieldFocus()) << "an ordinary window changes nothing";
    // The same ID as before, now asked for as modal.
    Pass(InputEvent::kLayout, Vector2f(0, 0), {{1, kBack, true}});
    EXPECT_TRUE(input.GetEatKeyPressOnTextFieldFocus());
    Pass(InputEvent::kLayout, Vector2f(0, 0), {});
    EXPECT_FALSE(input.GetEatKeyPressOnTextFieldFocus()) << "the modal window is gone";
}

TEST_F(GUIWindowsTest, MisuseIsLoggedAndChangesNothing)
{
    // Starts as a non-zero rectangle, so the zero one checked below must have come from the
    // refused call.
    RectT<float> inner(1, 1, 1, 1);
    m_Runner.functions[1] = [&](GUIState& state, GUIWindow&)
    { inner = IMGUI::DoWindow(state, 2, kBack, nullptr, m_Title, nullptr, nullptr, false, false); };
    LogCapture log;
    Pass(InputEvent::kLayout, Vector2f(0, 0), {{1, kFront}});
    EXPECT_EQ(1, log.Count("You called GUI.Window inside a another window's function"));
    ExpectRect(RectT<float>(0, 0, 0, 0), inner, "a window inside a window");
    EXPECT_EQ(nullptr, Windows()->GetWindow(2));

    // The mouse is inside the drag area, so the missing window function is what keeps the hot
    // control at 0.
    BeginCall(InputEvent::kMouseDown, Vector2f(1, 1));
    IMGUI::DragWindow(State(), RectT<float>(0, 0, 100, 100));
    EndCall();
    EXPECT_EQ(1, log.Count("Dragwindow can only be called within a window callback"));
    EXPECT_EQ(0, GetEternalGUIState()->m_HotControl);
}

TEST_F(GUIWindowsTest, BoundsOfTheWindows)
{
    ExpectRect(RectT<float>(0, 0, 0, 0), IMGUI::GetWindowsBounds(State()), "no window state");
    Pass(InputEvent::kLayout, Vector2f(0, 0), {{1, RectT<float>(-200, -200, 50, 50)}});
    // The window's right and bottom edges are at -150 and count as 0, so the size is 0 - (-200) =
    // 200.
    ExpectRect(RectT<float>(-200, -200, 200, 200), IMGUI::GetWindowsBounds(State()), "edges never below 0");
    Pass(InputEvent::kLayout, Vector2f(0, 0), {{1, RectT<float>(10, 20, 50, 50)}, {2, RectT<float>(100, 5, 10, 10), true}});
    // The left and top edges are the smallest, 10 and 5, and the right and bottom ones the
    // largest, 10 + 100 = 110 and 20 + 50 = 70, which gives 100 by 65.
    ExpectRect(RectT<float>(10, 5, 100, 65), IMGUI::GetWindowsBounds(State()), "with the modal window");
    Pass(InputEvent::kLayout, Vector2f(0, 0), {});
    // A window state without windows does not give the zero rectangle of the first check. The left
    // edge stays at the largest float, and the width is 0 minus that, so callers must not take the
    // result for a real area.
    const RectT<float> none = IMGUI::GetWindowsBounds(State());
    EXPECT_FLOAT_EQ(3.4028235e38f, none.x);
    EXPECT_FLOAT_EQ(-3.4028235e38f, none.width);
}

TEST_F(GUIWindowsTest, AControlBehindWindowsWithOtherMatricesStillGetsItsClick)
{
    Matrix4x4f scale, shift;
    scale.SetScale(Vector3f(2, 2, 1));
    shift.SetTranslate(Vector3f(300, 0, 0));
    // On screen the scaled window covers 0 to 80 on both axes, and the shifted one 300 to 340
    // across and 0 to 40 down. The two moves land in one each, the button in neither.
    const std::vector<WindowCall> calls = {{1, RectT<float>(0, 0, 40, 40), false, scale}, {2, RectT<float>(0, 0, 40, 40), false, shift}};
    Pass(InputEvent::kLayout, Vector2f(0, 0), calls);
    Pass(InputEvent::kMouseMove, Vector2f(50, 50), calls);
    Pass(InputEvent::kMouseMove, Vector2f(310, 10), calls);
    // Press and release on a button below the windows; the script's own
    // window pass searches them without resetting the clip stack.
    GUIStyle style;
    GUIContent content;
    const RectT<float> button(100, 200, 50, 20);
    bool clicked = false;
    for (InputEvent::Type type : {InputEvent::kMouseDown, InputEvent::kMouseUp})
    {
        BeginCall(type, Vector2f(110, 210));
        IMGUI::BeginWindows(State(), false, true);
        // The button is called first in the expression, so it sees both events; with clicked in
        // front, a true value would skip the call.
        clicked = IMGUI::GUIButton(State(), button, content, style, 77) || clicked;
        IMGUI::EndWindows(State(), true);
        EndCall();
    }
    EXPECT_TRUE(clicked);

    // Whatever the pass, the script goes on with its own matrix.
    for (InputEvent::Type type : {InputEvent::kRepaint, InputEvent::kMouseMove, InputEvent::kScrollWheel})
    {
        BeginCall(type, Vector2f(400, 400));
        IMGUI::BeginWindows(State(), false, true);
        // Window 1's matrix left behind would give 2 here, and window 2's would give 300 in the
        // next check.
        EXPECT_FLOAT_EQ(1, State().m_ClipState.GetMatrix().Get(0, 0)) << type;
        EXPECT_FLOAT_EQ(0, State().m_ClipState.GetMatrix().Get(0, 3)) << type;
        IMGUI::EndWindows(State(), true);
        EndCall();
    }
}

TEST_F(GUIWindowsTest, RepaintDrawsBackToFrontWithHoverOnlyUnderTheMouse)
{
    std::map<int, bool> hover;
    for (int id : {1, 2, 3})
        m_Runner.functions[id] = [&hover, id](GUIState& state, GUIWindow&) { hover[id] = state.m_EternalGUIState->m_AllowHover; };
    const std::vector<WindowCall> calls = {
        {1, RectT<float>(0, 0, 10, 10)}, {2, RectT<float>(50, 50, 10, 10)}, {3, RectT<float>(100, 0, 10, 10)}};
    Pass(InputEvent::kLayout, Vector2f(0, 0), calls);
    // Forgets the layout runs, so that only the drawing order is compared.
    m_Runner.ran.clear();
    Pass(InputEvent::kRepaint, Vector2f(55, 55), calls);
    // Window 1 was opened first and lies in front, so it is drawn last, over the others.
    EXPECT_EQ((std::vector<int>{3, 2, 1}), m_Runner.ran);
    // (55, 55) is inside window 2 only, which covers 50 to 60 on both axes.
    EXPECT_EQ((std::map<int, bool>{{1, false}, {2, true}, {3, false}}), hover);
    // The flag is switched per window while drawing and must be on again for the controls that
    // follow.
    EXPECT_TRUE(GetEternalGUIState()->m_AllowHover);
}
