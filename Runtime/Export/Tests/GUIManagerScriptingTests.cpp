// The GUI manager with C# scripts in the real runtime: the order in which
// scripts and windows see events and repaints, a used mouse-down, keyboard
// focus and Tab, the event queue, the locked pointer, and the window
// functions let go once their windows close.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"

// Runs C# test scripts through the native GUI manager and compares the text they log with the
// expected order of calls. A test adds scripts with AddScript, drives the manager with Send or
// Repaint, then takes the log; taking it also empties it, so each comparison covers only what came
// since the last one. The manager, GUI state and event queue are shared globals, which is why the
// fixture renews or clears them around a test. Tests that loop over cases call TearDown and SetUp
// themselves to give each case the same fresh start.
extern ScreenManager* gScreenManager;

namespace
{
// Replaces the global screen manager for a single event, so that the pointer reads as locked
// without a real window having to lock it.
class LockedScreen : public ScreenManager
{
public:
    CursorLockMode GetLockCursor() const override { return kCursorLocked; }
};

class GUIManagerScripting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lookup of this one managed method tells whether the runtime is there; the skip comes
        // before any global is touched.
        if (GetCommonScriptingClasses().event_Internal_MakeMasterEventCurrent.IsNull())
            GTEST_SKIP() << "the managed runtime did not load";
        CleanupGUIManager();
        InitGUIManager();
        // Clears what an earlier case could have left: a hot control, queued events and log lines
        // would otherwise leak into the first comparison.
        GetEternalGUIState()->m_HotControl = 0;
        GetGUIEventManager().ClearEvents();
        Call("GUIOrderLogger", "TakeLog");
    }
    void TearDown() override
    {
        GetGUIEventManager().ClearEvents();
        for (Orvik::GameObject* go : m_Objects)
            DestroyObjectHighLevel(go, true);
        // The looping tests run TearDown more than once on the same fixture, so the list must be
        // emptied or the next run would destroy the same objects again.
        m_Objects.clear();
        if (GetGUIManagerPtr() != nullptr)
        {
            CleanupGUIManager();
            // The state is made again after the cleanup, so code that uses the global GUI state
            // without a manager still finds one.
            InitGUIState();
        }
        // What the GUI's end let go is collected, so that no style outlives the case.
        Call("GUIStyleWatch", "Collect");
    }
    static std::string Call(const char* klass, const char* method)
    {
        ScriptingInvocation call("Assembly-CSharp.dll", "", klass, method);
        MonoObject* result = call.InvokeChecked();
        // A void method returns null from the runtime, which becomes an empty string here instead
        // of a conversion of null.
        return result != nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(result)) : std::string();
    }
    // A game object with the script; `setting` configures a GUIOrderLogger.
    ZeruVizorozud* AddScript(const char* className, const char* setting = nullptr)
    {
        MonoClass* klass = GetMonoManager().GetMonoClassWithAssemblyName(className, "", "Assembly-CSharp.dll");
        EXPECT_NE(nullptr, klass) << className;
        if (klass == nullptr)
            return nullptr;
        Orvik::GameObject& go = CreateGameObject(className, "Transform", nullptr);
        // Recorded before the component is added, so that TearDown destroys the object even when
        // adding the script fails.
        m_Objects.push_back(&go);
        std::string error;
        ZeruVizorozud* script = dynamic_cast<ZeruVizorozud*>(AddComponent(go, CLASS_ZeruVizorozud, klass, &error));
        EXPECT_NE(nullptr, script) << error;
        if (script != nullptr && setting != nullptr)
        {
            ScriptingInvocation configure("Assembly-CSharp.dll", "", "GUIOrderLogger", "Configure");
            configure.Arguments().AddObject(script->GetInstance());
            configure.Arguments().AddString(setting);
            configure.InvokeChecked();
        }
        return script;
    }
    // Returns the event's type as the manager left it: kUsed once a script has used the event,
    // otherwise the type that was sent. The character is cut to 16 bits.
    static int64_t Send(InputEvent::Type type, Vector2f mouse = Vector2f(50, 50), int character = 0, int modifiers = 0)
    {
        InputEvent e;
        e.Init();
        e.type = type;
        e.mousePosition = mouse;
        e.character = static_cast<uint16_t>(character);
        e.modifiers = modifiers;
        GetGUIManager().DoGUIEvent(e, true);
        return e.type;
    }
    static void Repaint()
    {
        InputEvent e;
        e.Init();
        e.type = InputEvent::kRepaint;
        e.mousePosition = Vector2f(50, 50);
        GetGUIManager().DoGUIEvent(e, false);
    }

    std::vector<Orvik::GameObject*> m_Objects;
};
} // namespace

TEST_F(GUIManagerScripting, DepthOrdersScriptsWithTheirWindowsBetween)
{
    // The lower depth is in front: depth 0 gets the mouse-down before depth 1, and a repaint runs
    // the other way round so that the front is drawn last and ends up on top.
    AddScript("GUIOrderLogger", "back,1");
    AddScript("GUIOrderLogger", "front,0,window");
    Send(InputEvent::kMouseDown);
    EXPECT_EQ("front:MouseDown window5:MouseDown back:MouseDown", Call("GUIOrderLogger", "TakeLog"));
    Repaint();
    EXPECT_EQ("back:Repaint window5:Repaint front:Repaint", Call("GUIOrderLogger", "TakeLog"));
}

TEST_F(GUIManagerScripting, AtEqualDepthTheWindowGoesFirstAndDrawsLast)
{
    // With both scripts at depth 1 the order of adding decides: the first added sees the event
    // first and draws after the second.
    AddScript("GUIOrderLogger", "one,1,window");
    AddScript("GUIOrderLogger", "two,1");
    Send(InputEvent::kMouseDown);
    EXPECT_EQ("window5:MouseDown one:MouseDown two:MouseDown", Call("GUIOrderLogger", "TakeLog"));
    Repaint();
    EXPECT_EQ("two:Repaint one:Repaint window5:Repaint", Call("GUIOrderLogger", "TakeLog"));
}

TEST_F(GUIManagerScripting, AUsedMouseDownStopsTheOthersAndMarksTheMouseUsed)
{
    AddScript("GUIOrderLogger", "first,0,use");
    AddScript("GUIOrderLogger", "second,1");
    // The script at depth 0 uses the event, so the one at depth 1 logs nothing and the type comes
    // back as kUsed.
    EXPECT_EQ(InputEvent::kUsed, Send(InputEvent::kMouseDown));
    EXPECT_EQ("first:MouseDown", Call("GUIOrderLogger", "TakeLog"));
    EXPECT_TRUE(GetGUIManager().GetMouseUsed());
}

TEST_F(GUIManagerScripting, WindowFunctionsAreLetGoOnceTheirWindowsClose)
{
    ZeruVizorozud* churn = AddScript("GUIWindowChurn");
    ASSERT_NE(nullptr, churn);
    // A thousand windows, each asked for in one layout pass and gone in the next.
    for (int i = 0; i < 1000; ++i)
        Repaint();
    // With the script off no new window is asked for, and the repaints that follow give the last
    // ones a pass in which to close before the collection is counted.
    churn->SetEnabled(false);
    Repaint();
    Repaint();
    const std::string counts = Call("GUIWindowChurn", "Collect");
    // The text is two numbers with a space between, functions made and functions finalized; 1000
    // made, for example, needs at least 998 finalized.
    const int made = std::stoi(counts.substr(0, counts.find(' ')));
    const int finalized = std::stoi(counts.substr(counts.find(' ') + 1));
    EXPECT_GE(made, 1000);
    // Every window function but those a still-open window may hold is collectable.
    EXPECT_GE(finalized, made - 2) << counts;
}

// Without a built-in skin the GUI makes a plain one for itself and keeps it
// while it runs; its end destroys that skin and lets it go, so its styles
// can be finalized (their native records freed) instead of outliving the GUI.
TEST_F(GUIManagerScripting, TheGUIsEndLetsGoOfThePlainSkinItMadeForItself)
{
    AddScript("GUIOrderLogger", "front,0,window");
    Repaint();
    EXPECT_NE(std::string::npos, Call("GUIOrderLogger", "TakeLog").find("window5:Repaint"));
    ASSERT_EQ("plain", Call("GUIStyleWatch", "Watch"));
    Repaint();
    EXPECT_EQ("live same", Call("GUIStyleWatch", "Check"));
    // Watches again just before the manager ends, so the check that follows is about the skin in
    // use at that moment.
    Call("GUIStyleWatch", "Watch");
    CleanupGUIManager();
    InitGUIManager();
    EXPECT_EQ("destroyed new", Call("GUIStyleWatch", "Check"));
}

TEST_F(GUIManagerScripting, AScriptWithoutLayoutGetsEachEventFirst)
{
    // Depth alone would put "laid" (0) before "plain" (1); the expected log shows that having no
    // layout outweighs depth.
    AddScript("GUIOrderLogger", "laid,0");
    AddScript("GUIOrderLogger", "plain,1,nolayout");
    Send(InputEvent::kMouseDown);
    EXPECT_EQ("plain:MouseDown laid:MouseDown", Call("GUIOrderLogger", "TakeLog"));
}

TEST_F(GUIManagerScripting, AScriptDestroyedDuringTheWalkIsSkippedAndTheWalkGoesOn)
{
    AddScript("GUIOrderLogger", "killer,0,kill");
    AddScript("GUIOrderLogger", "victim,1,victim");
    AddScript("GUIOrderLogger", "after,2");
    Send(InputEvent::kMouseDown);
    EXPECT_EQ("killer:MouseDown after:MouseDown", Call("GUIOrderLogger", "TakeLog"));
    // The second pass shows that the victim stays gone and that the other two keep their places,
    // again in reverse for drawing.
    Repaint();
    EXPECT_EQ("after:Repaint killer:Repaint", Call("GUIOrderLogger", "TakeLog"));
}

// Which of a script's three keyboard controls has the focus, as its repaint
// sees it after each step: 't' Tab, 'T' shift-Tab, 'd' a mouse-down nobody uses.
TEST_F(GUIManagerScripting, KeyboardFocusFollowsTabAndAnUnusedMouseDown)
{
    // Each character in steps yields one entry in repaints, so the two must have the same length.
    // For "ttT" the focus goes from none to 0, on to 1, and back to 0.
    struct Case
    {
        const char* name;
        std::vector<const char*> scripts;
        const char* steps;
        std::vector<std::string> repaints;
    };
    const Case cases[] = {
        {"tab and shift-tab", {"f,1,fields"}, "ttT", {"f:Repaint:focus0", "f:Repaint:focus1", "f:Repaint:focus0"}},
        {"tab wraps", {"f,1,fields"}, "tttt", {"f:Repaint:focus0", "f:Repaint:focus1", "f:Repaint:focus2", "f:Repaint:focus0"}},
        {"unused mouse-down", {"f,1,fields"}, "td", {"f:Repaint:focus0", "f:Repaint:focus-1"}},
        {"no layout, no tab focus",
         {"plain,1,fields,nolayout", "laid,1,fields"},
         "tt",
         {"plain:Repaint:focus-1 laid:Repaint:focus0", "plain:Repaint:focus-1 laid:Repaint:focus1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The first case repeats the fixture's own SetUp; later ones need it, since focus left by
        // the case before would shift every expected index.
        TearDown();
        SetUp();
        for (const char* setting : c.scripts)
            AddScript("GUIOrderLogger", setting);
        // One repaint before the first step lets the scripts lay out their controls; its log is
        // dropped because only repaints after a step are compared.
        Repaint();
        Call("GUIOrderLogger", "TakeLog");
        std::vector<std::string> seen;
        for (const char* step = c.steps; *step != 0; ++step)
        {
            if (*step == 'd')
                EXPECT_EQ(InputEvent::kMouseDown, Send(InputEvent::kMouseDown));
            else
                Send(InputEvent::kKeyDown, Vector2f(0, 0), 9, *step == 'T' ? InputEvent::kShift : 0);
            // Drops what the step itself logged, so that the entry kept below holds the repaint
            // alone.
            Call("GUIOrderLogger", "TakeLog");
            Repaint();
            seen.push_back(Call("GUIOrderLogger", "TakeLog"));
        }
        EXPECT_EQ(c.repaints, seen);
    }
}

TEST_F(GUIManagerScripting, TheQueueKeepsMovesAndWhatNobodyUsed)
{
    AddScript("GUIOrderLogger", "keyer,1,keys");
    GUIEventManager& queue = GetGUIEventManager();
    InputEvent move;
    move.Init();
    move.type = InputEvent::kMouseMove;
    queue.QueueEvent(move);
    for (char c : {'a', 'b', 'c'})
    {
        InputEvent e;
        e.Init();
        e.type = InputEvent::kKeyDown;
        e.character = static_cast<uint16_t>(c);
        queue.QueueEvent(e);
    }
    GetGUIManager().SendQueuedEvents();
    EXPECT_EQ("keyer:KeyDown:a keyer:KeyDown:b keyer:KeyDown:c", Call("GUIOrderLogger", "TakeLog")) << "the move is never sent";
    // Four events were queued and three remain: the move, 'a' and 'c', in their old order. The
    // missing one is 'b', the key the script used. The count is asserted first because the indexes
    // below rely on it.
    ASSERT_EQ(3, queue.GetEventCount());
    EXPECT_EQ(InputEvent::kMouseMove, queue.GetEventAtIndex(0).type);
    EXPECT_EQ('a', queue.GetEventAtIndex(1).character);
    EXPECT_EQ('c', queue.GetEventAtIndex(2).character);
}

TEST_F(GUIManagerScripting, ALockedPointerReadsFarOutside)
{
    struct Case
    {
        bool locked;
        const char* seen;
    };
    for (const Case& c : {Case{true, "looker:MouseDown:-10000,-10000"}, Case{false, "looker:MouseDown:10,10"}})
    {
        SCOPED_TRACE(c.locked ? "locked" : "free");
        TearDown();
        SetUp();
        AddScript("GUIOrderLogger", "looker,1,mouse");
        ScreenManager* saved = gScreenManager;
        LockedScreen locked;
        if (c.locked)
            gScreenManager = &locked;
        Send(InputEvent::kMouseDown, Vector2f(10, 10));
        // The replacement lives on the stack of this loop pass, so the global must point back to
        // the real manager before the pass ends and before TearDown runs.
        gScreenManager = saved;
        EXPECT_EQ(c.seen, Call("GUIOrderLogger", "TakeLog"));
    }
}
