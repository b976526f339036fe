// Control IDs from hint lists, named controls, Tab cycling, and the whole
// state parked and restored.
#include <gtest/gtest.h>

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/Tests/IMGUITestSupport.h"
#include "Runtime/TextRendering/UTF16String.h"

using IMGUITests::GUIStateTest;

namespace
{
// The values only have to differ from one another. They are hints for the list search, not IDs:
// the ID returned is the one stored in the list or the next one from the counter.
const int A = 100, B = 200, C = 300, D = 400;
}

// The Layout call fills the list with A, B, C, and each case then opens a new call that searches
// the same list from its start. A case that appends entries changes the list for those after it,
// so the case with D has to stay last.
TEST_F(GUIStateTest, HintListsKeepIDsWhileTheOrderHolds)
{
    // The first call sees A, B, C; later calls ask again in other orders.
    BeginCall(InputEvent::kLayout);
    const int a = State().GetControlID(A, kPassive);
    const int b = State().GetControlID(B, kPassive);
    const int c = State().GetControlID(C, kPassive);
    EndCall();
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, a + 2);

    struct Case
    {
        // Parallel to expected: entry i is the hint of the i-th request, and expected[i] is the ID
        // it must give.
        std::vector<int> hints;
        std::vector<int> expected; // 0: a new ID from the counter
    };
    // In {A, C} the search passes over B and still finds c, so leaving a control out costs no ID.
    // In {A, D, B} A is found, D is not and goes to the end of the list, and B is then looked for
    // behind D, not at its old place.
    const std::vector<Case> cases = {
        {{A, B, C}, {a, b, c}},
        {{A, C}, {a, c}},
        // After D is appended the search stands at the end: B is new too.
        {{A, D, B}, {a, 0, 0}},
    };
    for (const Case& k : cases)
    {
        BeginCall(InputEvent::kRepaint);
        const int before = GetEternalGUIState()->m_UniqueID;
        // fresh predicts the next new ID. It moves on just where a case expects 0: with the
        // counter at 104, D must get 104 and B 105, leaving fresh at 106.
        int fresh = before;
        for (size_t i = 0; i < k.hints.size(); ++i)
        {
            const int id = State().GetControlID(k.hints[i], kPassive);
            EXPECT_EQ(k.expected[i] != 0 ? k.expected[i] : fresh++, id) << "hint " << k.hints[i];
        }
        EndCall();
        // The counter must have moved by exactly the number of zeros in the case. For the first
        // two cases it has not moved, so hints that were found took no ID.
        EXPECT_EQ(fresh, GetEternalGUIState()->m_UniqueID);
    }
}

// With no call open there is no list to remember hint A, so asking twice gives two IDs. The
// request inside the call also takes its ID from that counter, which is why the four results run
// first to first + 3 without a gap.
TEST_F(GUIStateTest, OutsideAnyCallEveryRequestTakesANewIDFromTheSharedCounter)
{
    const int first = State().GetControlID(A, kPassive);
    EXPECT_EQ(first + 1, State().GetControlID(A, kPassive));
    BeginCall(InputEvent::kLayout);
    EXPECT_EQ(first + 2, State().GetControlID(A, kPassive));
    EndCall();
    EXPECT_EQ(first + 3, State().GetControlID(A, kKeyboard, RectT<float>(0, 0, 1, 1)));
}

TEST_F(GUIStateTest, AUsedEventGivesMinusOneAndRecordsNothing)
{
    BeginCall(InputEvent::kUsed);
    // A name is left pending on purpose: the keyboard control requested next would take it if the
    // event were not used up.
    State().m_OnGUIState.SetNameOfNextKeyboardControl("field");
    const int before = GetEternalGUIState()->m_UniqueID;
    EXPECT_EQ(-1, State().GetControlID(A, kKeyboard));
    EXPECT_EQ(-1, State().GetControlID(B, kPassive, RectT<float>(0, 0, 5, 5)));
    // Besides returning -1, neither request may draw from the counter, add a list entry or bind
    // the pending name. An ID drawn here would shift those of later new controls.
    EXPECT_EQ(before, GetEternalGUIState()->m_UniqueID);
    EXPECT_EQ(0, m_Object.m_IDList.GetCount());
    EXPECT_EQ(0, State().GetIDOfNamedControl("field"));
    EndCall();
}

TEST_F(GUIStateTest, NamesGoToTheNextControlThatMayHaveOne)
{
    BeginCall(InputEvent::kLayout);
    State().m_OnGUIState.SetNameOfNextKeyboardControl("field");
    // A native control cannot take the name, so "field" stays pending and goes to the passive
    // control after it.
    const int native = State().GetControlID(A, kNative);
    const int named = State().GetControlID(B, kPassive);
    // 0 is the answer for an unknown name, which works because 0 also stands for no control.
    EXPECT_EQ(0, State().GetIDOfNamedControl("missing"));
    EXPECT_EQ(named, State().GetIDOfNamedControl("field"));
    EXPECT_NE(native, named);

    // A second name for the same ID replaces the first.
    State().m_MultiFrameGUIState.m_KeyboardControl = named;
    std::string other = "other";
    State().m_MultiFrameGUIState.AddNamedControl(other, named, nullptr);
    EXPECT_EQ(0, State().GetIDOfNamedControl("field"));
    // The focused control's name is found through m_KeyboardControl, set to named above, so the
    // lookup runs from ID to name.
    EXPECT_EQ("other", State().GetNameOfFocusedControl());
    // The same name for a new ID moves it.
    State().m_MultiFrameGUIState.AddNamedControl(other, native, nullptr);
    EXPECT_EQ(native, State().GetIDOfNamedControl("other"));
    // The focus is still on named, whose name has just moved to native. A focused control without
    // a name gives an empty string.
    EXPECT_EQ("", State().GetNameOfFocusedControl());

    State().FocusKeyboardControl("other");
    EXPECT_EQ(native, State().m_MultiFrameGUIState.m_KeyboardControl);
    // An unknown name resolves to 0, and that is stored as the focus. Asking for a control that
    // does not exist therefore clears the focus and does not leave it on native.
    State().FocusKeyboardControl("nobody");
    EXPECT_EQ(0, State().m_MultiFrameGUIState.m_KeyboardControl);
    EndCall();
    // The call's end drops a name still pending.
    EXPECT_EQ(nullptr, State().m_OnGUIState.m_NameOfNextKeyboardControl);
}

TEST_F(GUIStateTest, TabCyclesThroughTheKeyboardControlsOfEveryList)
{
    // Two scripts with keyboard controls {5, 6} and {9}, seen by a key-down.
    // Drive real lists: each list hands out its own IDs, so the expected
    // values are the IDs the lists gave.
    ObjectGUIState scriptA, scriptB;
    // Every run of call writes these again, and the cases point at them, so a case compares
    // against the IDs of the latest call and not against copies.
    int a5 = 0, a6 = 0, b9 = 0;
    // Plays one key-down event through both scripts. The order of requests is the same each time,
    // so the lists find their entries again and the IDs stay the same from one run to the next.
    auto call = [&](int focus)
    {
        State().m_MultiFrameGUIState.m_KeyboardControl = focus;
        InputEvent e;
        e.type = InputEvent::kKeyDown;
        State().SetEvent(e);
        State().BeginOnGUI(scriptA);
        a5 = State().GetControlID(A, kKeyboard);
        State().GetControlID(B, kPassive); // never focusable
        a6 = State().GetControlID(C, kKeyboard);
        State().EndOnGUI();
        State().BeginOnGUI(scriptB);
        // Hint A is used in scriptA as well. Each script searches its own list, so the two
        // controls get different IDs.
        b9 = State().GetControlID(A, kKeyboard);
        State().EndOnGUI();
    };
    call(0);
    // The order of this array is the Tab order between scripts: the last control of one list leads
    // to the first of the next, and the end wraps to the beginning.
    dynamic_array<IDList*> lists;
    lists.push_back(&scriptA.m_IDList);
    lists.push_back(&scriptB.m_IDList);

    struct Case
    {
        int* focus; // null: none
        bool forward;
        int* expected;
    };
    // The ring is a5, a6, b9. Forward from a6 crosses into the second list, forward from b9 wraps
    // to a5, and backward from a5 wraps to b9. With no focus, forward starts at the first control
    // and backward at the last. The passive control between a5 and a6 is never landed on.
    const Case cases[] = {
        {&a6, true, &b9},      {&b9, true, &a5}, {&a5, false, &b9}, {nullptr, true, &a5},
        {nullptr, false, &b9}, {&a5, true, &a6}, {&a6, false, &a5},
    };
    for (const Case& c : cases)
    {
        call(c.focus != nullptr ? *c.focus : 0);
        State().CycleKeyboardFocus(lists, c.forward);
        EXPECT_EQ(*c.expected, State().m_MultiFrameGUIState.m_KeyboardControl)
            << "from " << (c.focus != nullptr ? *c.focus : 0) << (c.forward ? " forward" : " backward");
    }

    // No keyboard controls anywhere: focus cleared.
    ObjectGUIState empty;
    State().BeginOnGUI(empty);
    State().GetControlID(D, kPassive);
    State().EndOnGUI();
    dynamic_array<IDList*> none;
    none.push_back(&empty.m_IDList);
    // The focus starts on a real ID so that the 0 expected below can only come from the cycling.
    State().m_MultiFrameGUIState.m_KeyboardControl = a5;
    State().CycleKeyboardFocus(none, true);
    EXPECT_EQ(0, State().m_MultiFrameGUIState.m_KeyboardControl);
}

TEST_F(GUIStateTest, RectanglesAreRecordedForKeyboardControlsOutsideLayout)
{
    // Layout hands out the ID but does not keep the rectangle, so the lookup after it fails even
    // though the list already has the entry.
    BeginCall(InputEvent::kLayout);
    const int id = State().GetControlID(A, kKeyboard, RectT<float>(1, 2, 3, 4));
    EndCall();
    RectT<float> out;
    EXPECT_FALSE(m_Object.m_IDList.GetRectOfControl(id, out));
    BeginCall(InputEvent::kRepaint);
    // The hint finds the entry made during Layout. The ID stays the same while its rectangle is
    // now filled in.
    EXPECT_EQ(id, State().GetControlID(A, kKeyboard, RectT<float>(1, 2, 3, 4)));
    EndCall();
    ASSERT_TRUE(m_Object.m_IDList.GetRectOfControl(id, out));
    EXPECT_EQ(RectT<float>(1, 2, 3, 4), out);
    EXPECT_TRUE(m_Object.m_IDList.CanHaveKeyboardFocus(id));

    // The list holds one control, so index 0 is its only entry. -1, the count itself (1) and 5
    // must all leave the search at 0, which is set again before each try.
    for (int index : {-1, 1, 5})
    {
        m_Object.m_IDList.SetSearchIndex(0);
        m_Object.m_IDList.SetSearchIndex(index);
        EXPECT_EQ(0, m_Object.m_IDList.GetSearchIndex()) << index;
    }
}

TEST_F(GUIStateTest, PushedStateTakesEverythingAndGivesItBack)
{
    BeginCall(InputEvent::kMouseDown, Vector2f(7, 8));
    State().m_MultiFrameGUIState.m_KeyboardControl = 42;
    std::string name = "kept";
    State().m_MultiFrameGUIState.AddNamedControl(name, 42, nullptr);
    State().m_OnGUIState.SetMouseTooltip(UTF16String("tip"));
    State().m_OnGUIState.m_Depth = 3;
    State().m_MouseUsed = 1;

    // The pointers move into the pushed state and the live ones become null, so each named list
    // and tooltip has one owner. The current event is kept too, in m_BackupEvent.
    GUIState* pushed = GUIState::GetPushState();
    EXPECT_EQ(nullptr, State().m_MultiFrameGUIState.m_NamedKeyControlList);
    EXPECT_EQ(nullptr, State().m_OnGUIState.m_MouseTooltip);
    EXPECT_EQ(42, pushed->m_MultiFrameGUIState.m_KeyboardControl);
    EXPECT_EQ(InputEvent::kMouseDown, pushed->m_BackupEvent.type);

    // A nested GUI changes the event meanwhile; popping restores it.
    Event().type = InputEvent::kRepaint;
    // This call also deletes the pushed object, so pushed must not be used from here on.
    GUIState::PopAndDelete(pushed);
    EXPECT_EQ(42, State().GetIDOfNamedControl("kept"));
    ASSERT_NE(nullptr, State().m_OnGUIState.m_MouseTooltip);
    EXPECT_EQ(3, State().m_OnGUIState.m_MouseTooltip->length());
    EXPECT_EQ(3, State().m_OnGUIState.m_Depth);
    EXPECT_EQ(1, State().m_MouseUsed);
    EXPECT_EQ(InputEvent::kMouseDown, Event().type);
    // The call opened before the push has its object back, which the EndCall that follows relies
    // on.
    EXPECT_EQ(&m_Object, State().m_ObjectGUIState);
    EndCall();
}

TEST_F(GUIStateTest, TheKeyboardStateParksTheMultiFramePart)
{
    GUIKeyboardState parked;
    std::string name = "field";
    State().m_MultiFrameGUIState.AddNamedControl(name, 7, nullptr);
    State().m_MultiFrameGUIState.m_KeyboardControl = 7;
    // This flag belongs to the per-call state, yet it is parked together with the multi-frame
    // part.
    State().m_OnGUIState.m_ShowKeyboardControl = 0;
    parked.SaveFromGUIState(State());
    EXPECT_EQ(nullptr, State().m_MultiFrameGUIState.m_NamedKeyControlList);
    EXPECT_EQ(7, parked.m_KeyboardControl);
    EXPECT_EQ(0, parked.m_ShowKeyboardControl);
    parked.EndFrame(); // no windows: nothing to release

    // The live ID is cleared first, so the 7 read back must come from the parked copy.
    State().m_MultiFrameGUIState.m_KeyboardControl = 0;
    parked.LoadIntoGUIState(State());
    EXPECT_EQ(7, State().m_MultiFrameGUIState.m_KeyboardControl);
    EXPECT_EQ(7, State().GetIDOfNamedControl("field"));
    // Loading hands the named list back and does not share it. If both sides kept the pointer, two
    // owners would hold one list.
    EXPECT_EQ(nullptr, parked.m_NamedKeyControlList);
    parked.Reset();
    EXPECT_EQ(0, parked.m_KeyboardControl);
}
