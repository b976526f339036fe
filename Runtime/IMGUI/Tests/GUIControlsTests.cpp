// The event filters and the native controls' event handling: clicks need
// press and release inside, keys need focus, a disabled GUI or a mouse
// outside the clip region hides input, labels only set tooltips.
#include <gtest/gtest.h>

#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/Tests/IMGUITestSupport.h"
#include "Testing/LogCapture.h"

using namespace IMGUITests;

namespace
{
// The button covers x from 10 to 60 and y from 10 to 30, so kIn is over it and kOut is clear of it
// on both axes.
const RectT<float> kButton(10, 10, 50, 20);
const Vector2f kIn(20, 20);
const Vector2f kOut(100, 100);

// Sends single events through one control and keeps what the call left behind. Hot control,
// keyboard focus and the changed flag live in the shared GUI state, so they carry over from one
// call to the next unless a test resets them.
class GUIControlsTest : public GUIStateTest
{
protected:
    // One event through a button (with a stable ID); returns the result.
    bool Button(InputEvent::Type type, Vector2f mouse, int keycode = 0)
    {
        BeginCall(type, mouse);
        Event().keycode = static_cast<uint16_t>(keycode);
        const bool clicked = IMGUI::GUIButton(State(), kButton, m_Content, m_Style);
        // Event type and ID are saved before EndCall, while the call's event and state are still
        // the ones the button worked on.
        m_LastType = Event().type;
        m_LastID = lastID();
        EndCall();
        return clicked;
    }
    int lastID()
    {
        // The button's ID: the only entry of the list.
        return State().m_EternalGUIState->m_UniqueID - 1;
    }

    GUIContent m_Content;
    GUIStyle m_Style;
    int64_t m_LastType = 0;
    int m_LastID = 0;
};
} // namespace

// Each case is a full press, drag and release. A press inside makes the button hot, and from then
// on it takes the drag and the release wherever the mouse is; a press outside leaves the later
// events to others.
TEST_F(GUIControlsTest, AClickNeedsPressAndReleaseInside)
{
    struct Case
    {
        const char* what;
        Vector2f down, up;
        bool clicked, releaseUsed;
    };
    const Case cases[] = {
        {"inside", kIn, kIn, true, true},
        {"press inside, release outside", kIn, kOut, false, true},
        {"press outside, release inside", kOut, kIn, false, false},
    };
    for (const Case& c : cases)
    {
        // Cleared for each case, or the click of the first case would still show in the flag when
        // the next two expect 0.
        State().m_OnGUIState.m_Changed = 0;
        EXPECT_FALSE(Button(InputEvent::kMouseDown, c.down)) << c.what;
        // The drag while pressed belongs to the button.
        Button(InputEvent::kMouseDrag, c.up);
        EXPECT_EQ(c.releaseUsed ? InputEvent::kUsed : InputEvent::kMouseDrag, m_LastType) << c.what;
        // For a release outside after a press inside the result is false although the event is
        // used: the button ends its press without reporting a click.
        EXPECT_EQ(c.clicked, Button(InputEvent::kMouseUp, c.up)) << c.what;
        EXPECT_EQ(c.releaseUsed ? InputEvent::kUsed : InputEvent::kMouseUp, m_LastType) << c.what;
        // Holds for all three cases: a button left hot would go on hiding the mouse from other
        // controls.
        EXPECT_EQ(0, GetEternalGUIState()->m_HotControl) << c.what;
        // Changed only by a click (EndCall resets nothing here: it is read
        // from the state the call left).
        EXPECT_EQ(c.clicked ? 1 : 0, State().m_OnGUIState.m_Changed) << c.what;
    }
}

TEST_F(GUIControlsTest, SpaceClicksOnlyWithKeyboardFocus)
{
    Button(InputEvent::kLayout, kOut); // learns the ID
    const int id = m_LastID;
    // The first key press comes without focus, so it must return false and leave the event type
    // alone for whoever does have the focus.
    EXPECT_FALSE(Button(InputEvent::kKeyDown, kOut, 32));
    EXPECT_EQ(InputEvent::kKeyDown, m_LastType);
    // Focus is given by writing the ID straight into the state, which is why the ID had to be
    // learned from a call first.
    State().m_MultiFrameGUIState.m_KeyboardControl = id;
    EXPECT_FALSE(Button(InputEvent::kKeyDown, kOut, 'a'));
    EXPECT_TRUE(Button(InputEvent::kKeyDown, kOut, 32));
    EXPECT_EQ(InputEvent::kUsed, m_LastType);
}

TEST_F(GUIControlsTest, ADisabledButtonIgnoresInput)
{
    Button(InputEvent::kLayout, kOut);
    // With focus on the button and the mouse over it, both events below would have an effect on an
    // enabled button, so only the disabled flag can stop them.
    State().m_MultiFrameGUIState.m_KeyboardControl = m_LastID;
    for (InputEvent::Type type : {InputEvent::kMouseDown, InputEvent::kKeyDown})
    {
        BeginCall(type, kIn);
        Event().keycode = 32;
        State().m_OnGUIState.m_Enabled = 0;
        EXPECT_FALSE(IMGUI::GUIButton(State(), kButton, m_Content, m_Style));
        // The type must come through unchanged: a disabled button neither uses the event nor
        // leaves its own type change in it.
        EXPECT_EQ(type, Event().type);
        EndCall();
        EXPECT_EQ(0, GetEternalGUIState()->m_HotControl);
    }
}

TEST_F(GUIControlsTest, WhileAnotherControlIsHotOnlyTheVisiblePartTakesTheMouse)
{
    for (bool visible : {true, false})
    {
        // 999 stands for some other control. It is set again on each pass because the visible case
        // replaces it with the button's own ID.
        GetEternalGUIState()->m_HotControl = 999;
        // Both points are over the button, which spans x from 10 to 60. The region ends at x = 40,
        // so 15 is over the visible part and 55 over the part that is cut away.
        BeginCall(InputEvent::kMouseDown, visible ? Vector2f(15, 15) : Vector2f(55, 15));
        // A region that shows the button's left part only.
        State().m_ClipState.Push(Event(), RectT<float>(0, 0, 40, 100), Vector2f(0, 0), Vector2f(0, 0), false);
        IMGUI::GUIButton(State(), kButton, m_Content, m_Style);
        EXPECT_EQ(visible ? InputEvent::kUsed : InputEvent::kMouseDown, Event().type) << visible;
        // A press on the visible part takes the hot state over from the other control; on the
        // hidden part 999 must survive.
        EXPECT_EQ(visible, GetEternalGUIState()->m_HotControl != 999) << visible;
        State().m_ClipState.Pop(Event());
        EndCall();
    }
}

TEST_F(GUIControlsTest, AToggleClickedTwiceReturnsToItsValue)
{
    bool value = false;
    for (int click = 0; click < 2; ++click)
    {
        State().m_OnGUIState.m_Changed = 0;
        for (InputEvent::Type type : {InputEvent::kMouseDown, InputEvent::kMouseUp})
        {
            BeginCall(type, kIn);
            // The result is fed back in as the next value, as a script does. If press and release
            // both flipped it, the first click would end at false again and the check below would
            // fail.
            value = IMGUI::GUIToggle(State(), kButton, value, m_Content, m_Style);
            EndCall();
        }
        EXPECT_EQ(click == 0, value);
        EXPECT_EQ(1, State().m_OnGUIState.m_Changed);
    }
}

TEST_F(GUIControlsTest, EventFiltersHideInputFromADisabledGUIAndOutsideTheRegion)
{
    struct Case
    {
        InputEvent::Type type;
        bool enabled, insideRegion;
        // Kept apart from the real IDs used below, so that the table reads as none, this control
        // or another one.
        int hot; // 0, or the control itself (1) or another (2)
        int expected;
    };
    const int I = InputEvent::kIgnore;
    // A disabled GUI hides mouse, key and scroll events, even from the hot control, but lets
    // repaint, layout and used events through. Outside the region with nothing hot, the button
    // events are hidden while moves and keys pass. Once a control is hot, it still gets its
    // release and keys from outside, and another control gets neither.
    const Case cases[] = {
        {InputEvent::kMouseDown, false, true, 0, I},
        {InputEvent::kRepaint, false, true, 0, InputEvent::kRepaint},
        {InputEvent::kLayout, false, true, 0, InputEvent::kLayout},
        {InputEvent::kUsed, false, true, 0, InputEvent::kUsed},
        {InputEvent::kKeyDown, false, true, 0, I},
        {InputEvent::kMouseDown, true, false, 0, I},
        {InputEvent::kMouseUp, true, false, 0, I},
        {InputEvent::kUnnamedMouseType, true, false, 0, I},
        {InputEvent::kMouseMove, true, false, 0, InputEvent::kMouseMove},
        {InputEvent::kKeyDown, true, false, 0, InputEvent::kKeyDown},
        {InputEvent::kMouseUp, true, false, 1, InputEvent::kMouseUp},
        {InputEvent::kMouseUp, true, false, 2, I},
        {InputEvent::kMouseDrag, false, true, 1, I},
        {InputEvent::kKeyDown, true, false, 2, I},
        {InputEvent::kKeyDown, true, false, 1, InputEvent::kKeyDown},
        {InputEvent::kScrollWheel, false, true, 1, I},
        {InputEvent::kRepaint, false, false, 2, InputEvent::kRepaint},
    };
    const int self = 7;
    for (const Case& c : cases)
    {
        // The region pushed next is 10 by 10 at the origin, so (5, 5) is inside and (50, 5)
        // outside. Only the mouse moves between cases; the region stays the same.
        BeginCall(c.type, c.insideRegion ? Vector2f(5, 5) : Vector2f(50, 5));
        State().m_ClipState.Push(Event(), RectT<float>(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
        State().m_OnGUIState.m_Enabled = c.enabled ? 1 : 0;
        // Maps the table's 0, 1 and 2 to no control, ID 7 and ID 8.
        GetEternalGUIState()->m_HotControl = c.hot == 0 ? 0 : c.hot == 1 ? self : self + 1;
        // Asked while the region is pushed, since the answer depends on whether the mouse is
        // inside it.
        EXPECT_EQ(c.expected, IMGUI::GetEventTypeForControl(State(), Event(), self))
            << "type " << c.type << " enabled " << c.enabled << " inside " << c.insideRegion << " hot " << c.hot;
        State().m_ClipState.Pop(Event());
        EndCall();
    }
}

TEST_F(GUIControlsTest, ALabelSetsItsTooltipOnlyOnRepaintOverItsVisiblePart)
{
    m_Content.m_Tooltip = UTF16String("tip");
    struct Case
    {
        InputEvent::Type type;
        Vector2f mouse;
        bool set;
    };
    // The case that sets the tooltip comes first, so the others also show that a tooltip does not
    // stay behind from an earlier call.
    const Case cases[] = {
        {InputEvent::kRepaint, Vector2f(15, 15), true},
        {InputEvent::kMouseMove, Vector2f(15, 15), false},
        {InputEvent::kRepaint, Vector2f(100, 15), false}, // outside the label
        {InputEvent::kRepaint, Vector2f(55, 15), false},  // over the label, outside the region
    };
    for (const Case& c : cases)
    {
        BeginCall(c.type, c.mouse);
        // Cuts the label, which spans x from 10 to 60, at x = 40. The mouse at 55 is therefore
        // over the label's rectangle but not over anything visible.
        State().m_ClipState.Push(Event(), RectT<float>(0, 0, 40, 100), Vector2f(0, 0), Vector2f(0, 0), false);
        IMGUI::GUILabel(State(), kButton, m_Content, m_Style);
        EXPECT_EQ(c.set, State().m_OnGUIState.m_MouseTooltip != nullptr) << c.type << " at " << c.mouse.x;
        EXPECT_EQ(c.type, Event().type); // a label never takes events
        State().m_ClipState.Pop(Event());
        EndCall();
    }
}

TEST_F(GUIControlsTest, ANullScriptContentIsReportedAndDrawnEmpty)
{
    // Has to exist before the conversion, as it counts the messages logged during its lifetime.
    LogCapture log;
    GUIContent* content = MonoGUIContentToTempNative(nullptr);
    // A null script object still gives a usable native content with no text and no image, so
    // drawing code needs no null check. An assertion, because the next lines dereference the
    // pointer.
    ASSERT_NE(nullptr, content);
    EXPECT_EQ(0, content->m_Text.length());
    EXPECT_EQ(0, content->m_Image);
    EXPECT_EQ(1, log.Count("GUIContent is null. Use GUIContent.none."));
}
