// The GUI manager with native handlers in place of scripts: event and
// repaint order by depth with the windows between, used events stop the
// walk, scripts without layout go first, the queue keeps what nobody used,
// Tab focus, the locked cursor, and scripts removed during the walk.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/Tests/IMGUITestSupport.h"
#include "Runtime/Input/GUIEventManager.h"

// The global through which the cursor lock is asked for. One test points it at a local object for
// a single event.
extern ScreenManager* gScreenManager;

using namespace IMGUITests;

namespace
{
// Points to the running test's m_Log between SetUp and TearDown and is null otherwise. DoGUI and
// Run write through it unchecked, so events may only be sent in between.
std::vector<std::string>* s_Log = nullptr;

// Event types without a case share the name "other", so an unexpected type still shows up as a log
// entry and fails the comparison.
const char* TypeName(int64_t type)
{
    switch (type)
    {
    case InputEvent::kMouseDown:
        return "down";
    case InputEvent::kRepaint:
        return "repaint";
    case InputEvent::kLayout:
        return "layout";
    case InputEvent::kKeyDown:
        return "key";
    case InputEvent::kIgnore:
        return "ignore";
    default:
        return "other";
    }
}

// A handler standing in for a script's OnGUI.
struct NativeScript
{
    NativeScript(std::string name_, bool layout_, int depth_, std::function<void(GUIState&)> body_)
        : name(std::move(name_)), layout(layout_), depth(depth_), body(std::move(body_))
    {
    }
    std::string name;
    bool layout;
    int depth;
    std::function<void(GUIState&)> body;
    // The mouse position at the last call, in the coordinates the body sees.
    Vector2f seenMouse = Vector2f(0, 0);

    // Does what a script's OnGUI call does around its body: it loads the object's own GUI state,
    // opens the clip state, runs the body and closes both in reverse order. It is static because
    // the manager calls it through a plain function pointer and hands the script back as object.
    static bool DoGUI(void* object, int layoutType, int skin)
    {
        (void)skin;
        NativeScript& self = *static_cast<NativeScript*>(object);
        GUIState& state = GetGUIState();
        InputEvent& e = *state.m_CurrentEvent;
        // Layout passes are left out of the log, so that the expected lists hold just the event
        // itself, once for each script it reached.
        if (e.type != InputEvent::kLayout)
            s_Log->push_back(self.name + ":" + TypeName(e.type) + (layoutType == 0 ? ":nolayout" : ""));
        // The object's own state comes from the manager and is dereferenced here, so the script
        // must have been added before it is called.
        state.BeginOnGUI(*GetGUIManager().GetObjectGUIState(object));
        state.m_ClipState.BeginOnGUI(e);
        // The wrapper carries no depth. A script sets it while it runs, and the manager learns it
        // from this field.
        state.m_OnGUIState.m_Depth = self.depth;
        // Taken after the clip state has begun, so it is the position after any change made on the
        // way to the handler.
        self.seenMouse = e.mousePosition;
        if (self.body)
            self.body(state);
        state.m_ClipState.EndOnGUI(*state.m_CurrentEvent);
        // EndOnGUI closes the state that holds the depth, so the value is saved and put back for
        // the caller to read after the return.
        const int depth = state.m_OnGUIState.m_Depth;
        state.EndOnGUI();
        state.m_OnGUIState.m_Depth = depth;
        // Reports whether the body used the event. The type is read at the end, since the body
        // changes it in place.
        return state.m_CurrentEvent->type == InputEvent::kUsed;
    }
    static bool UsesLayout(void* object) { return static_cast<NativeScript*>(object)->layout; }

    // Registers the script by its bare address. It must therefore stay where it is, neither moved
    // nor destroyed, while events are being sent.
    GUIManager::GUIObjectWrapper Wrapper()
    {
        GUIManager::GUIObjectWrapper wrapper;
        wrapper.object = this;
        wrapper.doGUI = &DoGUI;
        wrapper.getUseGUILayout = &UsesLayout;
        return wrapper;
    }
};

// Takes the place of the script side of windows. Each window's turn goes into the same log as the
// scripts, which lets one list show the order among both.
struct LoggingRunner : IMGUI::WindowFunctionRunner
{
    // Yes for each window, so that Run is reached and can log even though the tests open windows
    // without a script function.
    bool HasFunction(const IMGUI::GUIWindow&) const override { return true; }
    void Run(GUIState& state, IMGUI::GUIWindow& window) override
    {
        if (state.m_CurrentEvent->type != InputEvent::kLayout)
            s_Log->push_back("window" + std::to_string(window.m_ID) + ":" + TypeName(state.m_CurrentEvent->type));
        if (use)
            state.m_CurrentEvent->type = InputEvent::kUsed;
    }
    bool use = false;
};

// Reports a locked cursor whatever the real state is; everything else is the normal screen
// manager.
class LockedScreen : public ScreenManager
{
public:
    CursorLockMode GetLockCursor() const override { return kCursorLocked; }
};

// Gives each test a fresh GUI manager, an empty event queue and the logging runner. The tests add
// scripts, send events through the manager and compare the log with the order they expect.
class GUIManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterIMGUITestClasses();
        // Clears away a manager that an earlier test may have left before a new one is made.
        CleanupGUIManager();
        InitGUIManager();
        InitGUIEventManager();
        GetGUIEventManager().ClearEvents();
        // The hot control is in the global state and outlives the manager, so one left by another
        // test would hide events from the controls here.
        GetEternalGUIState()->m_HotControl = 0;
        IMGUI::SetWindowFunctionRunner(&m_Runner);
        s_Log = &m_Log;
    }
    void TearDown() override
    {
        // The runner is a member of this fixture, so the global pointer is cleared before the
        // fixture goes away.
        IMGUI::SetWindowFunctionRunner(nullptr);
        GetGUIEventManager().ClearEvents();
        CleanupGUIManager();
        s_Log = nullptr;
    }

    void Add(NativeScript& script) { GetGUIManager().AddGUIObject(script.Wrapper()); }
    // Opens a window over (0, 0, 100, 100) from the script.
    static void OpenWindow(GUIState& state)
    {
        static GUIContent title;
        IMGUI::DoWindow(state, 5, RectT<float>(0, 0, 100, 100), nullptr, title, nullptr, nullptr, false, false);
    }
    // Sends one input event and returns its type afterwards. The manager works on e itself, so
    // kUsed here means that a script or window took it.
    int64_t Send(InputEvent::Type type, Vector2f mouse = Vector2f(50, 50), int character = 0, int modifiers = 0)
    {
        InputEvent e;
        e.type = type;
        e.mousePosition = mouse;
        e.character = static_cast<uint16_t>(character);
        e.modifiers = modifiers;
        // Input passes true where Repaint passes false. The two walk in opposite directions: input
        // from front to back, repaint from back to front.
        GetGUIManager().DoGUIEvent(e, true);
        return e.type;
    }
    void Repaint(Vector2f mouse = Vector2f(50, 50))
    {
        InputEvent e;
        e.type = InputEvent::kRepaint;
        e.mousePosition = mouse;
        GetGUIManager().DoGUIEvent(e, false);
    }

    std::vector<std::string> m_Log;
    LoggingRunner m_Runner;
};

// The lists in the checks stand in extra parentheses, because the macro would otherwise split its
// arguments at the commas inside the braces.
typedef std::vector<std::string> Log;
} // namespace

TEST_F(GUIManagerTest, DepthOrdersEventsFrontToBackAndRepaintBackToFrontWithTheWindowsBetween)
{
    NativeScript front{"front", true, 0, &OpenWindow};
    NativeScript back{"back", true, 1, nullptr};
    // Added in the opposite order to the one expected, so the result can only come from the
    // depths.
    Add(back);
    Add(front);
    Send(InputEvent::kKeyDown);
    EXPECT_EQ((Log{"front:key", "back:key"}), m_Log) << "no focused window: keys reach only the scripts";
    m_Log.clear();
    Send(InputEvent::kMouseDown);
    // The default mouse position (50, 50) is inside the window, which takes its turn behind the
    // script at depth 0 and before the one at depth 1.
    EXPECT_EQ((Log{"front:down", "window5:down", "back:down"}), m_Log);
    m_Log.clear();
    Repaint();
    EXPECT_EQ((Log{"back:repaint", "window5:repaint", "front:repaint"}), m_Log);
}

TEST_F(GUIManagerTest, AtEqualDepthAWindowGetsEventsFirstAndDrawsOnTop)
{
    // Both scripts are at depth 1, so no script stands in front of the window as in the test
    // above. Between the two, the one added first gets events first and is drawn last.
    NativeScript one{"one", true, 1, &OpenWindow};
    NativeScript two{"two", true, 1, nullptr};
    Add(one);
    Add(two);
    Send(InputEvent::kMouseDown);
    EXPECT_EQ((Log{"window5:down", "one:down", "two:down"}), m_Log);
    m_Log.clear();
    Repaint();
    EXPECT_EQ((Log{"two:repaint", "one:repaint", "window5:repaint"}), m_Log);
}

TEST_F(GUIManagerTest, AUsedMouseDownStopsTheRestAndAnUnusedOneClearsKeyboardFocus)
{
    // Only the mouse press is used; the layout pass must come through untouched for the second
    // script.
    NativeScript first{"first", true, 0,
                       [](GUIState& state)
                       {
                           if (state.m_CurrentEvent->type == InputEvent::kMouseDown)
                               state.m_CurrentEvent->type = InputEvent::kUsed;
                       }};
    NativeScript second{"second", true, 1, nullptr};
    Add(first);
    Add(second);
    EXPECT_EQ(InputEvent::kUsed, Send(InputEvent::kMouseDown));
    EXPECT_EQ((Log{"first:down"}), m_Log);
    EXPECT_TRUE(GetGUIManager().GetMouseUsed());

    // From here on nobody uses the press. 42 is just a focus that is not zero, so that its removal
    // can be seen.
    first.body = nullptr;
    GetGUIManager().GetMasterGUIState().m_KeyboardControl = 42;
    // A repaint works out the mouse-used flag anew for the pointer's position. Without it the flag
    // would still be true from the press above.
    Repaint(Vector2f(50, 50));
    EXPECT_FALSE(GetGUIManager().GetMouseUsed()) << "nothing under the pointer";
    EXPECT_EQ(InputEvent::kMouseDown, Send(InputEvent::kMouseDown));
    EXPECT_EQ(0, GetGUIManager().GetMasterGUIState().m_KeyboardControl);
    EXPECT_FALSE(GetGUIManager().GetMouseUsed());
}

TEST_F(GUIManagerTest, AScriptWithoutLayoutGoesFirstAndTakesNoTabFocus)
{
    NativeScript plain{"plain", false, 1, [](GUIState& state) { state.GetControlID(1, kKeyboard); }};
    NativeScript laid{"laid", true, 1, nullptr};
    Add(laid);
    Add(plain);
    Send(InputEvent::kMouseDown);
    // The script without layout was added second at the same depth, so its flag alone puts it in
    // front.
    EXPECT_EQ((Log{"plain:down:nolayout", "laid:down"}), m_Log);
    // Character 9 is the tab. The plain script does ask for a keyboard control, yet the focus must
    // stay at 0, since only scripts with layout take part in the cycle.
    Send(InputEvent::kKeyDown, Vector2f(0, 0), 9);
    EXPECT_EQ(0, GetGUIManager().GetMasterGUIState().m_KeyboardControl) << "the only keyboard control is not cycled";
}

TEST_F(GUIManagerTest, TabAndShiftTabMoveTheFocus)
{
    std::vector<int> ids(3, 0);
    // Makes three keyboard controls below each other with the same hint, told apart by their
    // order. Each pass writes the IDs again, so the checks compare the focus with those of the
    // latest pass.
    NativeScript fields{"fields", true, 1,
                        [&ids](GUIState& state)
                        {
                            for (int i = 0; i < 3; ++i)
                                ids[i] = state.GetControlID(7, kKeyboard, RectT<float>(0, float(i * 20), 100, 20));
                        }};
    Add(fields);
    // With no focus yet, the first tab goes to the first control, the second moves on by one and
    // shift goes back by one.
    Send(InputEvent::kKeyDown, Vector2f(0, 0), 9);
    const int first = GetGUIManager().GetMasterGUIState().m_KeyboardControl;
    EXPECT_EQ(ids[0], first);
    Send(InputEvent::kKeyDown, Vector2f(0, 0), 9);
    EXPECT_EQ(ids[1], GetGUIManager().GetMasterGUIState().m_KeyboardControl);
    Send(InputEvent::kKeyDown, Vector2f(0, 0), 9, InputEvent::kShift);
    EXPECT_EQ(ids[0], GetGUIManager().GetMasterGUIState().m_KeyboardControl);
}

TEST_F(GUIManagerTest, TheQueueKeepsMovesAndWhatNobodyUsed)
{
    NativeScript user{"user", true, 1,
                      [](GUIState& state)
                      {
                          // Uses just the key with character 'b', so one event in the middle of
                          // the queue is taken and its neighbours have to close up in order.
                          if (state.m_CurrentEvent->type == InputEvent::kKeyDown && state.m_CurrentEvent->character == 'b')
                              state.m_CurrentEvent->type = InputEvent::kUsed;
                      }};
    Add(user);
    GUIEventManager& queue = GetGUIEventManager();
    for (char c : {'a', 'b', 'c'})
    {
        InputEvent e;
        e.type = InputEvent::kKeyDown;
        e.character = static_cast<uint16_t>(c);
        queue.QueueEvent(e);
    }
    InputEvent move;
    move.type = InputEvent::kMouseMove;
    queue.QueueEvent(move);
    GetGUIManager().SendQueuedEvents();
    // Four events went in and one was used. An assertion, because the lines below read by index.
    ASSERT_EQ(3, queue.GetEventCount());
    EXPECT_EQ('a', queue.GetEventAtIndex(0).character);
    EXPECT_EQ('c', queue.GetEventAtIndex(1).character);
    EXPECT_EQ(InputEvent::kMouseMove, queue.GetEventAtIndex(2).type);
    EXPECT_EQ((Log{"user:key", "user:key", "user:key"}), m_Log) << "the move is never sent";
}

TEST_F(GUIManagerTest, ALockedCursorIsFarOutside)
{
    NativeScript script{"script", true, 1, nullptr};
    Add(script);
    ScreenManager* saved = gScreenManager;
    LockedScreen locked;
    // The global points to a local object from here on and is put back right after the event,
    // before that object is destroyed.
    gScreenManager = &locked;
    Send(InputEvent::kMouseDown, Vector2f(10, 10));
    gScreenManager = saved;
    // The event was sent at (10, 10). The handler must see a place that no control can cover, so
    // nothing reacts to a hidden pointer.
    EXPECT_FLOAT_EQ(-10000, script.seenMouse.x);
    EXPECT_FLOAT_EQ(-10000, script.seenMouse.y);
}

TEST_F(GUIManagerTest, AScriptRemovedDuringTheWalkIsSkippedAndTheWalkGoesOn)
{
    NativeScript second{"second", true, 1, nullptr};
    NativeScript third{"third", true, 1, nullptr};
    // The body runs in each pass, the unlogged layout too, so second may already be gone before
    // the press arrives. In the later passes the same removal is asked for again and must do no
    // harm.
    NativeScript first{"first", true, 1, [&second](GUIState&) { GetGUIManager().RemoveGUIObject(&second); }};
    Add(first);
    Add(second);
    Add(third);
    Send(InputEvent::kMouseDown);
    // The third script shows that the walk did not lose its place or stop when the entry after the
    // current one went away.
    EXPECT_EQ((Log{"first:down", "third:down"}), m_Log);
    EXPECT_EQ(nullptr, GetGUIManager().GetObjectGUIState(&second));
    m_Log.clear();
    Repaint();
    EXPECT_EQ((Log{"third:repaint", "first:repaint"}), m_Log);
}

TEST_F(GUIManagerTest, AModalWindowGetsTheMouseBeforeAnyScriptAndIsDrawnLast)
{
    NativeScript opener{"opener", true, 0,
                        [](GUIState& state)
                        {
                            static GUIContent title;
                            // The window lies at (200, 200), well away from the mouse at (10, 10)
                            // used below, so it gets the press for being modal and not for being
                            // under the pointer.
                            IMGUI::DoWindow(state, 8, RectT<float>(200, 200, 50, 50), nullptr, title, nullptr, nullptr, true, true);
                        }};
    NativeScript other{"other", true, 1, nullptr};
    Add(opener);
    Add(other);
    // The first pass opens the window.
    Repaint();
    m_Log.clear();
    Send(InputEvent::kMouseDown, Vector2f(10, 10));
    // The scripts still run after the window, but with the type kIgnore, so their controls keep
    // their order while none of them can react to the press.
    EXPECT_EQ((Log{"window8:down", "opener:ignore", "other:ignore"}), m_Log);
    m_Log.clear();
    Repaint();
    EXPECT_EQ((Log{"other:repaint", "opener:repaint", "window8:repaint"}), m_Log);
}
