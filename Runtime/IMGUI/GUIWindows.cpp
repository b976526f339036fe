/*
 * Keeps GUI windows alive between events and decides which window's script callback sees which
 * event. DoWindow runs no callback: it records the window's rectangle, title, script objects and
 * GUI settings in the GUIWindowState held by GUIState. BeginWindows then hands an input event to
 * one target window, while EndWindows runs the layout pass and paints the ordinary windows;
 * RepaintModalWindow paints the modal one. The window list is sorted front to back, so hit tests
 * walk it forwards and painting walks it backwards. During layout BeginWindows clears the used
 * marks, DoWindow sets them and EndWindows deletes windows left unmarked, so the three must run in
 * that order.
 */
#include "Runtime/IMGUI/GUIWindows.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIUtility.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/LogAssert.h"

namespace IMGUI
{
namespace
{
// Set when DragWindow takes a mouse-down and used until release. It holds the mouse's distance
// from the window's transformed origin, not the mouse position. Being shared by the windows, it
// serves one drag at a time.
Vector2f s_DragStartPos(0, 0);
// The size at the start of the drag, written back with each move so that dragging does not resize
// the window.
Vector2f s_DragStartSize(0, 0);

// Calls "CallWindowDelegate" of the managed GUI class.
struct ManagedWindowFunctionRunner : WindowFunctionRunner
{
    // Handle 0 means no callback. Handles are zeroed after most events, so a window cannot run
    // again until DoWindow supplies a new delegate.
    bool HasFunction(const GUIWindow& window) const override { return window.m_Delegate != 0; }
    void Run(GUIState& state, GUIWindow& window) override
    {
        (void)state;
        const ScriptingMethodMono method = GetCommonScriptingClasses().gui_CallWindowDelegate;
        if (method.IsNull())
            return;
        // Value arguments are passed to the managed call by address, so these copies must stay
        // alive until it returns.
        int32_t id = window.m_ID;
        int32_t forceRect = window.m_ForceRect ? 1 : 0;
        float width = window.m_Position.width;
        float height = window.m_Position.height;
        // The order has to match the parameters of the managed method. The handles are turned into
        // objects here, just before the call.
        void* arguments[7] = {scripting_gchandle_get_target(window.m_Delegate),
                              &id,
                              scripting_gchandle_get_target(window.m_Skin),
                              &forceRect,
                              &width,
                              &height,
                              scripting_gchandle_get_target(window.m_Style)};
        MonoException* exception = nullptr;
        scripting_method_invoke(method, nullptr, arguments, &exception);
        if (exception == nullptr)
            return;
        // An exception that serves to end the GUI pass is consumed here; others are logged.
        // Neither leaves this method, so OnGUI still undoes its clip and state changes.
        const bool handled = EndGUIFromException(exception);
        if (!handled)
            Scripting::LogException(exception, 0);
    }
};

ManagedWindowFunctionRunner s_ManagedRunner;
// Does not become null: SetWindowFunctionRunner turns a null into the managed runner. The pointer
// is not owned, so a runner set there must outlive its use.
WindowFunctionRunner* s_Runner = &s_ManagedRunner;

// DoWindow calls this for each window on each event. The old handle is freed first, since
// overwriting it would leak it and keep its object alive.
void ReplaceHandle(uint32_t& handle, MonoObject* object)
{
    scripting_gchandle_free(handle);
    handle = scripting_gchandle_new(object);
}

void FreeHandle(uint32_t& handle)
{
    scripting_gchandle_free(handle);
    // Zero marks the handle as empty, so HasFunction reports false and a second release, such as
    // the destructor's, does not free the same handle again.
    handle = 0;
}

// Null until the first DoWindow call creates the state, so callers outside a running window check
// the result.
GUIWindowState* GetWindowState(GUIState& state)
{
    return state.m_MultiFrameGUIState.m_Windows;
}

// Goes from the handle to the managed style and from there to its native GUIStyle. An empty target
// gives null, and the window is then drawn without a frame.
GUIStyle* ResolveStyle(uint32_t handle)
{
    MonoObject* object = scripting_gchandle_get_target(handle);
    return object != nullptr ? ScriptingObjectWithIntPtrField<GUIStyle>(object).GetPtr() : nullptr;
}

// Events that a modal window withholds from the GUI beneath it in every case.
bool IsMouseClassOrScroll(int64_t type)
{
    return type == InputEvent::kMouseDown || type == InputEvent::kScrollWheel;
}

// Events that a modal window withholds only while no control holds the mouse.
bool IsMouseMoveClass(int64_t type)
{
    return type == InputEvent::kMouseUp || type == InputEvent::kMouseMove || type == InputEvent::kMouseDrag;
}

void DeleteWindow(GUIWindow* window)
{
    ORVIK_DELETE(window, kMemManager);
}
} // namespace

void SetWindowFunctionRunner(WindowFunctionRunner* runner)
{
    s_Runner = runner != nullptr ? runner : &s_ManagedRunner;
}

// ---- GUIWindow

GUIWindow::~GUIWindow()
{
    ReleaseScriptingObjects();
}

// Drops the delegate, skin and style so that they are not kept alive between events. The window
// itself, with its position and focus, remains.
void GUIWindow::ReleaseScriptingObjects()
{
    FreeHandle(m_Delegate);
    FreeHandle(m_Skin);
    FreeHandle(m_Style);
}

bool GUIWindow::HasFunction() const
{
    return s_Runner->HasFunction(*this);
}

// Runs one window for the current event: applies the settings saved by DoWindow, draws the frame
// on repaint, then calls the script inside the window's own clip and object state. Colours,
// enabled flag and matrix are left changed; BeginWindows, EndWindows and RepaintModalWindow put
// them back.
void GUIWindow::OnGUI(GUIState& state)
{
    InputEvent& e = *state.m_CurrentEvent;
    GUIWindowState& windows = *GetWindowState(state);
    OnGUIState& settings = state.m_OnGUIState;
    settings.m_Color = m_Color;
    settings.m_BackgroundColor = m_BackgroundColor;
    settings.m_ContentColor = m_ContentColor;
    settings.m_Enabled = m_Enabled ? 1 : 0;
    // Must precede the hit test below, because setting the matrix also converts the event's mouse
    // position into this window's space.
    state.m_ClipState.SetMatrix(e, m_Matrix);
    // Marks the window as running, which lets DragWindow find it and makes DoWindow refuse a
    // nested window.
    windows.m_CurrentWindow = this;

    const bool focused = windows.m_FocusedWindow == m_ID;
    const bool mouseInside = RectContains(m_Position, e.mousePosition);
    if (e.type == InputEvent::kRepaint && mouseInside)
        state.m_MouseUsed = 1;
    const int savedShowKeyboard = settings.m_ShowKeyboardControl;
    settings.m_ShowKeyboardControl = settings.m_ShowKeyboardControl && focused ? 1 : 0;
    if (e.type == InputEvent::kRepaint)
    {
        // The frame is drawn before the clip is pushed, because m_Position is in the surrounding
        // coordinates. Focus is passed as the style's on flag.
        if (GUIStyle* style = ResolveStyle(m_Style))
            style->Draw(state, m_Position, m_Title, mouseInside, false, focused, false);
    }
    // From here on coordinates are relative to the window, so the callback draws from its top left
    // corner.
    state.m_ClipState.Push(e, m_Position, Vector2f(0, 0), Vector2f(0, 0), false);

    ObjectGUIState* savedObject = state.m_ObjectGUIState;
    // Each window has its own object state, which keeps its controls apart from those of the
    // surrounding GUI. The previous pointer is put back after the callback.
    state.BeginOnGUI(m_ObjectGUIState);
    // Inside the window, focus alone decides this. The frame above also needed the surrounding GUI
    // to have it on.
    settings.m_ShowKeyboardControl = focused ? 1 : 0;
    s_Runner->Run(state, *this);
    state.EndOnGUI();
    state.m_ObjectGUIState = savedObject;
    // Takes the state's current event again instead of the reference from before the callback.
    state.m_ClipState.Pop(*state.m_CurrentEvent);
    windows.m_CurrentWindow = nullptr;
    settings.m_ShowKeyboardControl = savedShowKeyboard;
}

// ---- GUIWindowState

GUIWindowState::~GUIWindowState()
{
    // The state owns its windows. A window is either in the list or in m_ModalWindow, not both, so
    // none is deleted twice.
    for (GUIWindow* window : m_Windows)
        DeleteWindow(window);
    m_Windows.clear();
    if (m_ModalWindow != nullptr)
        DeleteWindow(m_ModalWindow);
    m_ModalWindow = nullptr;
}

// Looks through the ordinary windows and then the modal one; null when the id is unknown.
GUIWindow* GUIWindowState::GetWindow(int id)
{
    for (GUIWindow* window : m_Windows)
        if (window->m_ID == id)
            return window;
    if (m_ModalWindow != nullptr && m_ModalWindow->m_ID == id)
        return m_ModalWindow;
    return nullptr;
}

void GUIWindowState::SortWindows()
{
    // Stable, so that windows of equal depth keep their order from pass to
    // pass.
    std::stable_sort(m_Windows.begin(), m_Windows.end(), [](const GUIWindow* a, const GUIWindow* b) { return a->m_Depth < b->m_Depth; });
    // Renumbering from 0 keeps -1 free to mean in front of everything. With A 0, B 1 and C 2,
    // setting C to -1 and sorting gives C 0, A 1, B 2.
    for (size_t i = 0; i < m_Windows.size(); ++i)
        m_Windows[i]->m_Depth = static_cast<int>(i);
    m_LayoutNeedsSorting = false;
}

// Returns the frontmost window at the mouse, or null. It relies on a sorted list and changes the
// clip state's matrix, which callers set back.
GUIWindow* GUIWindowState::FindWindowUnderMouse(GUIState& state)
{
    const InputEvent& e = *state.m_CurrentEvent;
    if (m_ModalWindow != nullptr && RectContains(m_ModalWindow->m_Position, e.mousePosition))
        return m_ModalWindow;
    for (GUIWindow* window : m_Windows)
    {
        // Each window has its own matrix. The copy takes the converted mouse position, so the real
        // event is not altered by the search.
        InputEvent copy = e;
        state.m_ClipState.SetMatrix(copy, window->m_Matrix);
        if (RectContains(window->m_Position, copy.mousePosition))
            return window;
    }
    return nullptr;
}

void GUIWindowState::ReleaseScriptingObjects()
{
    for (GUIWindow* window : m_Windows)
        window->ReleaseScriptingObjects();
    if (m_ModalWindow != nullptr)
        m_ModalWindow->ReleaseScriptingObjects();
}

// ---- settings

void CacheGUIStateProperties(GUIState& state, GUIStatePropertiesCache& cache)
{
    // These are the settings that GUIWindow::OnGUI overwrites. Pair this with
    // RestoreGUIStateProperties around code that runs windows.
    cache.matrix = state.m_ClipState.GetMatrix();
    cache.color = state.m_OnGUIState.m_Color;
    cache.contentColor = state.m_OnGUIState.m_ContentColor;
    cache.backgroundColor = state.m_OnGUIState.m_BackgroundColor;
    cache.enabled = state.m_OnGUIState.m_Enabled != 0;
}

void RestoreGUIStateProperties(GUIState& state, InputEvent& e, GUIStatePropertiesCache& cache)
{
    // The event is passed along so that its mouse position goes back to the restored matrix as
    // well.
    state.m_ClipState.SetMatrix(e, cache.matrix);
    state.m_OnGUIState.m_Color = cache.color;
    state.m_OnGUIState.m_ContentColor = cache.contentColor;
    state.m_OnGUIState.m_BackgroundColor = cache.backgroundColor;
    state.m_OnGUIState.m_Enabled = cache.enabled ? 1 : 0;
}

// ---- the window call

RectT<float> DoWindow(GUIState& state, int id, const RectT<float>& rect, MonoObject* function, GUIContent& title, MonoObject* style,
                      MonoObject* skin, bool forceRect, bool isModal)
{
    // A reference to the pointer, so the state created below is stored in GUIState and lasts
    // across events.
    GUIWindowState*& windows = state.m_MultiFrameGUIState.m_Windows;
    if (windows == nullptr)
        windows = ORVIK_NEW(GUIWindowState, kMemManager)();
    // Windows do not nest: a call from inside a window's callback logs an error and returns an
    // empty rect. This also keeps the window list from changing while it is walked.
    if (windows->m_CurrentWindow != nullptr)
    {
        ErrorString("GUI Error: You called GUI.Window inside a another window's function. Ensure to call it in a OnGUI code path.");
        return RectT<float>(0, 0, 0, 0);
    }
    GUIWindow* window = windows->GetWindow(id);
    if (window == nullptr)
    {
        // A second new modal window is refused before anything is created, and the caller gets its
        // own rect back.
        if (isModal && windows->m_ModalWindow != nullptr)
        {
            ErrorString("You cannot show two modal windows at once");
            return rect;
        }
        window = ORVIK_NEW(GUIWindow, kMemManager)();
        window->m_ID = id;
        // Sorted depths start at 0, so -1 puts a new window in front at the next sort.
        window->m_Depth = -1;
        if (isModal)
            windows->m_ModalWindow = window;
        else
        {
            windows->m_Windows.push_back(window);
            windows->m_LayoutNeedsSorting = true;
        }
    }
    else if (isModal && window != windows->m_ModalWindow)
    {
        if (windows->m_ModalWindow == nullptr)
        {
            // An existing ordinary window turns modal: it leaves the list as it enters
            // m_ModalWindow, so it keeps a single owner.
            windows->m_Windows.erase(std::find(windows->m_Windows.begin(), windows->m_Windows.end(), window));
            windows->m_ModalWindow = window;
            windows->m_LayoutNeedsSorting = true;
        }
        else
            ErrorString("Attempting to show modal windows at once; the newer windows will not be modal");
    }

    // After a drag or a layout move the script's rect is out of date, so it is ignored once. If
    // the script passes x 10 and a drag has moved the window to 60, this call keeps and returns 60
    // for the script to pass next time.
    if (window->m_Moved)
        window->m_Moved = false;
    else
        window->m_Position = rect;
    window->m_Title = title;
    ReplaceHandle(window->m_Style, style);
    ReplaceHandle(window->m_Delegate, function);
    ReplaceHandle(window->m_Skin, skin);
    // Saves the window from deletion at the end of a layout pass.
    window->m_Used = true;
    // The settings in force at this call are kept, since the callback runs later, when they may
    // have changed.
    window->m_Enabled = state.m_OnGUIState.m_Enabled != 0;
    window->m_Color = state.m_OnGUIState.m_Color;
    window->m_BackgroundColor = state.m_OnGUIState.m_BackgroundColor;
    window->m_ContentColor = state.m_OnGUIState.m_ContentColor;
    window->m_Matrix = state.m_ClipState.GetMatrix();
    window->m_ForceRect = forceRect;
    return window->m_Position;
}

// ---- the window passes

void BeginWindows(GUIState& state, bool setupClipping, bool ignoreModalWindow)
{
    GUIWindowState* windows = GetWindowState(state);
    if (windows == nullptr)
        return;
    InputEvent& e = *state.m_CurrentEvent;
    GUIStatePropertiesCache cache;
    // Saved before clipping or any window changes the settings.
    CacheGUIStateProperties(state, cache);
    if (setupClipping)
        state.m_ClipState.BeginOnGUI(e);
    // The hit tests below need the front window first.
    if (windows->m_LayoutNeedsSorting)
        windows->SortWindows();

    const bool modal = !ignoreModalWindow && windows->m_ModalWindow != nullptr;
    EternalGUIState& eternal = *state.m_EternalGUIState;
    GUIWindow* target = nullptr;
    switch (e.type)
    {
    case InputEvent::kMouseDown:
        // Focus is cleared first, so a click outside the windows leaves none focused.
        windows->m_FocusedWindow = -1;
        target = modal ? windows->m_ModalWindow : windows->FindWindowUnderMouse(state);
        if (target != nullptr)
        {
            // Depth -1 followed by a sort brings the clicked window to the front before its
            // callback runs.
            target->m_Depth = -1;
            windows->m_FocusedWindow = target->m_ID;
            windows->SortWindows();
        }
        break;
    case InputEvent::kMouseUp:
    case InputEvent::kMouseMove:
    case InputEvent::kMouseDrag:
        // While a control holds the mouse, the focused window gets these events even when the
        // mouse has left it, so a drag is not cut off at the edge.
        if (modal)
            target = windows->m_ModalWindow;
        else if (eternal.m_HotControl != 0)
            target = GetFocusedWindow(state);
        else
            target = windows->FindWindowUnderMouse(state);
        break;
    case InputEvent::kScrollWheel:
    case InputEvent::kDragUpdated:
    case InputEvent::kDragPerform:
    case InputEvent::kContextClick:
        target = modal ? windows->m_ModalWindow : windows->FindWindowUnderMouse(state);
        break;
    case InputEvent::kRepaint:
        if (modal)
            eternal.m_AllowHover = false;
        else
        {
            // The GUI behind the windows may show hover effects only where no window covers the
            // mouse.
            eternal.m_AllowHover = windows->FindWindowUnderMouse(state) == nullptr;
            // The search leaves the last window's matrix behind.
            state.m_ClipState.SetMatrix(e, cache.matrix);
        }
        return;
    case InputEvent::kLayout:
        // Starts the count of live windows: DoWindow marks those the script still asks for, and
        // EndWindows deletes the rest.
        for (GUIWindow* window : windows->m_Windows)
            window->m_Used = false;
        if (modal)
            windows->m_ModalWindow->m_Used = false;
        break;
    default:
        // Other events, which have no place on screen to test, go to the focused window, or to the
        // modal one if there is one.
        target = modal ? windows->m_ModalWindow : GetFocusedWindow(state);
        break;
    }

    // The search may have left another window's matrix behind.
    state.m_ClipState.SetMatrix(e, cache.matrix);
    if (target != nullptr && target->HasFunction())
        target->OnGUI(state);
    InputEvent& current = *state.m_CurrentEvent;
    // With a modal window open, mouse events that are still unused become ignored, so the controls
    // beneath do not react. Moves, drags and releases pass while a control is hot, so that it can
    // finish.
    if (modal && (IsMouseClassOrScroll(current.type) || (IsMouseMoveClass(current.type) && eternal.m_HotControl == 0)))
        current.type = InputEvent::kIgnore;

    RestoreGUIStateProperties(state, current, cache);
    if (setupClipping)
        state.m_ClipState.EndOnGUI(current);
}

void EndWindows(GUIState& state, bool ignoreModalWindow)
{
    GUIWindowState* windows = GetWindowState(state);
    if (windows == nullptr)
        return;
    InputEvent& e = *state.m_CurrentEvent;
    GUIStatePropertiesCache cache;
    CacheGUIStateProperties(state, cache);
    const bool modal = !ignoreModalWindow && windows->m_ModalWindow != nullptr;
    EternalGUIState& eternal = *state.m_EternalGUIState;

    if (e.type == InputEvent::kRepaint)
    {
        // With a modal window, no ordinary window may show hover effects.
        GUIWindow* mouseWindow = modal ? windows->m_ModalWindow : windows->FindWindowUnderMouse(state);
        state.m_ClipState.SetMatrix(e, cache.matrix);
        // Paints from the back to the front. The test decrements the unsigned index after
        // comparing, so the loop ends after 0 and an empty list is not entered.
        for (size_t i = windows->m_Windows.size(); i-- > 0;)
        {
            GUIWindow* window = windows->m_Windows[i];
            eternal.m_AllowHover = window == mouseWindow && !modal;
            if (window->HasFunction())
                window->OnGUI(state);
        }
        eternal.m_AllowHover = !modal;
    }
    else if (e.type == InputEvent::kLayout)
    {
        // Going backwards means an erase shifts only entries already visited.
        for (size_t i = windows->m_Windows.size(); i-- > 0;)
        {
            GUIWindow* window = windows->m_Windows[i];
            if (window->m_Used)
                continue;
            windows->m_Windows.erase(windows->m_Windows.begin() + i);
            DeleteWindow(window);
            windows->m_LayoutNeedsSorting = true;
        }
        if (modal && !windows->m_ModalWindow->m_Used)
        {
            DeleteWindow(windows->m_ModalWindow);
            windows->m_ModalWindow = nullptr;
        }
        bool focusRemains = false;
        for (GUIWindow* window : windows->m_Windows)
            focusRemains |= window->m_ID == windows->m_FocusedWindow;
        // The focused id is dropped when no window in the list has it any more.
        if (!focusRemains)
            windows->m_FocusedWindow = -1;
        if (windows->m_LayoutNeedsSorting)
            windows->SortWindows();
        if (modal && windows->m_ModalWindow != nullptr && windows->m_ModalWindow->HasFunction())
            windows->m_ModalWindow->OnGUI(state);
        // Callbacks cannot add or remove windows here: DoWindow refuses nested calls, and
        // BringWindowToFront and BringWindowToBack change a depth without moving entries.
        for (size_t i = 0; i < windows->m_Windows.size(); ++i)
            if (windows->m_Windows[i]->HasFunction())
                windows->m_Windows[i]->OnGUI(state);
    }

    InputEvent& current = *state.m_CurrentEvent;
    RestoreGUIStateProperties(state, current, cache);
    // With a modal window the handles must stay, because RepaintModalWindow still needs its
    // delegate and style and releases them itself.
    if (current.type != InputEvent::kLayout && !modal)
        windows->ReleaseScriptingObjects();
}

void RepaintModalWindow(GUIState& state)
{
    GUIWindowState* windows = GetWindowState(state);
    if (windows == nullptr)
        return;
    InputEvent& e = *state.m_CurrentEvent;
    if (windows->m_ModalWindow == nullptr)
    {
        // Without a modal window there is nothing to paint, but the handles are still let go.
        windows->ReleaseScriptingObjects();
        return;
    }
    if (e.type == InputEvent::kRepaint)
    {
        // EndWindows turned hover off for the ordinary windows; the modal one may show it.
        state.m_EternalGUIState->m_AllowHover = true;
        GUIStatePropertiesCache cache;
        CacheGUIStateProperties(state, cache);
        if (windows->m_ModalWindow->HasFunction())
            windows->m_ModalWindow->OnGUI(state);
        RestoreGUIStateProperties(state, *state.m_CurrentEvent, cache);
    }
    // Handles stay after a layout event and are released after others. The type is read again,
    // since the callback may have used the event.
    if (state.m_CurrentEvent->type != InputEvent::kLayout)
        windows->ReleaseScriptingObjects();
}

void DragWindow(GUIState& state, const RectT<float>& dragRect)
{
    GUIWindowState* windows = GetWindowState(state);
    GUIWindow* window = windows != nullptr ? windows->m_CurrentWindow : nullptr;
    if (window == nullptr)
    {
        ErrorString("Dragwindow can only be called within a window callback");
        return;
    }
    InputEvent& e = *state.m_CurrentEvent;
    EternalGUIState& eternal = *state.m_EternalGUIState;
    // Requested on every event, before looking at its type, so the id sequence does not depend on
    // the event.
    const int id = state.GetControlID(0, kNative);
    // The absolute position is needed because the window's own coordinates move along with it
    // during a drag.
    const Vector2f absolute = state.m_ClipState.GetAbsoluteMousePosition();
    switch (GetEventTypeForControl(state, e, id))
    {
    case InputEvent::kMouseDown:
        if (RectContains(dragRect, e.mousePosition))
        {
            eternal.m_HotControl = id;
            // Keeps the grabbed point under the mouse. With an identity matrix, a window at (100,
            // 50) grabbed at (120, 60) gives (20, 10); when the mouse reaches (150, 80) the window
            // goes to (130, 70).
            s_DragStartPos = absolute - GUIClipMultiplyPoint(window->m_Matrix, Vector2f(window->m_Position.x, window->m_Position.y));
            s_DragStartSize = Vector2f(window->m_Position.width, window->m_Position.height);
            e.type = InputEvent::kUsed;
        }
        break;
    case InputEvent::kMouseDrag:
        if (eternal.m_HotControl == id)
        {
            // The drag is worked out in absolute coordinates, while m_Position lies before the
            // window's matrix, so the result is mapped back through the inverse.
            Matrix4x4f inverse;
            InvertMatrix4x4_Full(window->m_Matrix.GetPtr(), inverse.GetPtr());
            const Vector2f position = GUIClipMultiplyPoint(inverse, absolute - s_DragStartPos);
            window->m_Position = RectT<float>(position.x, position.y, s_DragStartSize.x, s_DragStartSize.y);
            // Makes the next DoWindow keep this position instead of the rect the script passes.
            window->m_Moved = true;
            e.type = InputEvent::kUsed;
        }
        break;
    case InputEvent::kMouseUp:
        // Only the control that took the mouse may release it.
        if (eternal.m_HotControl == id)
        {
            eternal.m_HotControl = 0;
            e.type = InputEvent::kUsed;
        }
        break;
    default:
        break;
    }
}

// ---- focus, order and rectangles

void FocusWindow(GUIState& state, int id)
{
    GUIWindowState* windows = GetWindowState(state);
    if (windows == nullptr)
        return;
    // An open modal window keeps other ids from taking focus. The id is not checked against
    // existing windows.
    if (windows->m_ModalWindow == nullptr || windows->m_ModalWindow->m_ID == id)
        windows->m_FocusedWindow = id;
}

GUIWindow* GetFocusedWindow(GUIState& state)
{
    GUIWindowState* windows = GetWindowState(state);
    // A focused id of -1, or one whose window is gone, normally finds nothing and gives null.
    return windows != nullptr ? windows->GetWindow(windows->m_FocusedWindow) : nullptr;
}

void BringWindowToFront(GUIState& state, int id)
{
    GUIWindowState* windows = GetWindowState(state);
    if (windows == nullptr)
        return;
    GUIWindow* chosen = nullptr;
    int smallest = 0;
    for (GUIWindow* window : windows->m_Windows)
    {
        smallest = std::min(smallest, window->m_Depth);
        if (window->m_ID == id)
            chosen = window;
    }
    if (chosen == nullptr)
        return;
    // One less than the smallest depth: among 0, 1 and 2 the chosen window gets -1. An unknown or
    // modal id is not in the list and changes nothing.
    chosen->m_Depth = smallest - 1;
    // The list is sorted later, by BeginWindows or the layout pass, so a callback may call this
    // while the windows are being walked.
    windows->m_LayoutNeedsSorting = true;
}

void BringWindowToBack(GUIState& state, int id)
{
    GUIWindowState* windows = GetWindowState(state);
    if (windows == nullptr)
        return;
    GUIWindow* chosen = nullptr;
    int largest = 0;
    for (GUIWindow* window : windows->m_Windows)
    {
        largest = std::max(largest, window->m_Depth);
        if (window->m_ID == id)
            chosen = window;
    }
    if (chosen == nullptr)
        return;
    // The mirror of BringWindowToFront: among depths 0, 1 and 2 the chosen window gets 3, and the
    // next sort numbers them from 0 again.
    chosen->m_Depth = largest + 1;
    windows->m_LayoutNeedsSorting = true;
}

void MoveWindowFromLayout(GUIState& state, int id, const RectT<float>& rect)
{
    GUIWindowState* windows = GetWindowState(state);
    GUIWindow* window = windows != nullptr ? windows->GetWindow(id) : nullptr;
    if (window == nullptr)
        return;
    const RectT<float>& p = window->m_Position;
    // An unchanged rect must not set m_Moved, or the next DoWindow would ignore a new rect from
    // the script.
    if (p.x != rect.x || p.y != rect.y || p.width != rect.width || p.height != rect.height)
    {
        window->m_Position = rect;
        window->m_Moved = true;
    }
}

RectT<float> GetWindowRect(GUIState& state, int id)
{
    GUIWindowState* windows = GetWindowState(state);
    GUIWindow* window = windows != nullptr ? windows->GetWindow(id) : nullptr;
    // An unknown id gives an empty rect at the origin, the same as a window that really has that
    // rect.
    return window != nullptr ? window->m_Position : RectT<float>(0, 0, 0, 0);
}

RectT<float> GetWindowsBounds(GUIState& state)
{
    GUIWindowState* windows = GetWindowState(state);
    if (windows == nullptr)
        return RectT<float>(0, 0, 0, 0);
    // The largest finite float, so the first window's left and top edges replace it.
    const float big = 3.4028235e38f;
    // Right and bottom edges start at 0.
    float left = big, top = big, right = 0, bottom = 0;
    auto add = [&](const RectT<float>& r)
    {
        left = std::min(left, r.x);
        top = std::min(top, r.y);
        right = std::max(right, r.x + r.width);
        bottom = std::max(bottom, r.y + r.height);
    };
    for (GUIWindow* window : windows->m_Windows)
        add(window->m_Position);
    if (windows->m_ModalWindow != nullptr)
        add(windows->m_ModalWindow->m_Position);
    // Without windows the result has its corner at the largest float and negative sizes, which
    // tells it apart from real bounds.
    if (windows->m_Windows.empty() && windows->m_ModalWindow == nullptr)
        return RectT<float>(big, big, -big, -big);
    return RectT<float>(left, top, right - left, bottom - top);
}

bool HasModalWindow()
{
    GUIState* state = GetGUIStatePtr();
    GUIWindowState* windows = state != nullptr ? GetWindowState(*state) : nullptr;
    return windows != nullptr && windows->m_ModalWindow != nullptr;
}

// Set only while a window's OnGUI runs; null between windows and when there is no GUI state.
GUIWindow* GetCurrentWindow()
{
    GUIState* state = GetGUIStatePtr();
    GUIWindowState* windows = state != nullptr ? GetWindowState(*state) : nullptr;
    return windows != nullptr ? windows->m_CurrentWindow : nullptr;
}
} // namespace IMGUI
