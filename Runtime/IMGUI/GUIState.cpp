/*
 * Holds the state GUI controls work against during an event: control IDs, names, keyboard focus,
 * colors and tooltips. GUIState::BeginOnGUI points it at one object's lists and rewinds them,
 * GetControlID then walks them in call order, and EndOnGUI detaches them. Windows and named
 * controls outlive an event: they are handed as bare pointers between GUIKeyboardState, the global
 * GUIState and pushed copies, with the giver set to null so that one owner remains. On a key press
 * the ID lists also note the neighbors of the focused control, which CycleKeyboardFocus uses
 * later.
 */
#include "Runtime/IMGUI/GUIState.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/TextRendering/UTF16String.h"

namespace
{
GUIState* gGUIState = nullptr;
// Made on first use and left alone by CleanupGUIState, so a GUI state created later continues the
// same sequence of IDs.
EternalGUIState* gEternalGUIState = nullptr;
} // namespace

// ---------------------------------------------------------------------------
// Named controls

namespace IMGUI
{
void NamedKeyControlList::AddNamedControl(const std::string& name, int id, int windowID)
{
    // An ID keeps one name: naming control 7 "a" and then "b" drops "a". The loop must stop after
    // the erase, which invalidates the iterator.
    for (auto it = m_Controls.begin(); it != m_Controls.end(); ++it)
    {
        if (it->second.id == id)
        {
            m_Controls.erase(it);
            break;
        }
    }
    // A name already in the list is taken over by the new control.
    NamedControl& control = m_Controls[name];
    control.id = id;
    control.windowID = windowID;
}

// The list is keyed by name, so this searches it entry by entry. An unknown ID gives an empty
// string.
std::string NamedKeyControlList::GetNameOfControl(int id) const
{
    for (const auto& entry : m_Controls)
        if (entry.second.id == id)
            return entry.first;
    return std::string();
}

// The result points into the list, so it must not be kept once the entry is removed or the list
// cleared.
NamedControl* NamedKeyControlList::GetControlNamed(const std::string& name)
{
    auto it = m_Controls.find(name);
    return it != m_Controls.end() ? &it->second : nullptr;
}
} // namespace IMGUI

// ---------------------------------------------------------------------------
// Control IDs

IDList::IDList() : m_IDs(kMemManager)
{
    BeginOnGUI();
}

// The position is rewound but the entries stay, which is how the same controls get the same IDs in
// the next pass. The value -1 means no control found yet.
void IDList::BeginOnGUI()
{
    m_Idx = 0;
    m_FirstKeyboardControl = m_LastKeyboardControl = m_PreviousKeyboardControl = m_NextKeyboardControl = -1;
    m_HasKeyboardControl = false;
    m_KeyboardSearch = 1;
}

// Searches forward from the last match. With hints 5, 8, 5 and IDs 11, 12, 13, asking for 8 gives
// 12, and asking for 5 after that gives 13, not 11. Callers must therefore ask in the same order
// in each pass to keep their IDs.
int IDList::CalculateNextFromHintList(GUIState& state, int hint, bool isKeyboardControl)
{
    const int count = static_cast<int>(m_IDs.size());
    for (int i = m_Idx; i < count; ++i)
    {
        if (m_IDs[i].hint != hint)
            continue;
        m_Idx = i + 1;
        // An entry with ID 0 is not handed out; a new one is appended instead.
        if (m_IDs[i].id != 0)
            return m_IDs[i].id;
        break;
    }
    const int id = state.m_EternalGUIState->GetNextUniqueID();
    // No match: the new entry goes to the end and the position moves past it, so later requests in
    // this pass get new entries too. A width of -1 marks a rectangle not recorded yet, which
    // GetRectOfControl tests for.
    m_IDs.push_back(Entry{hint, id, isKeyboardControl, RectT<float>(-1, -1, -1, -1)});
    m_Idx = static_cast<int>(m_IDs.size());
    return id;
}

// The search state is 1 until the focused control comes by, 2 right after it, and 3 once its
// successor is known. With controls 10, 11, 12 and the focus on 11, first and previous end as 10,
// next and last as 12. Disabled controls and those that take no keyboard focus are left out.
void IDList::TrackKeyboard(GUIState& state, int id, FocusType focus)
{
    if (state.m_CurrentEvent->type != InputEvent::kKeyDown || state.m_OnGUIState.m_Enabled != 1 || !ShouldBeKeyboardControl(focus))
        return;
    if (m_KeyboardSearch == 2)
    {
        m_NextKeyboardControl = id;
        m_KeyboardSearch = 3;
    }
    else if (m_KeyboardSearch == 1)
    {
        if (m_FirstKeyboardControl == -1)
            m_FirstKeyboardControl = id;
        if (id == state.m_MultiFrameGUIState.m_KeyboardControl)
        {
            m_KeyboardSearch = 2;
            m_HasKeyboardControl = true;
        }
        else
            m_PreviousKeyboardControl = id;
    }
    m_LastKeyboardControl = id;
}

int IDList::GetNext(GUIState& state, int hint, FocusType focus)
{
    // A used event gets -1 and does not advance the list.
    if (state.m_CurrentEvent->type == InputEvent::kUsed)
        return -1;
    const int id = CalculateNextFromHintList(state, hint, ShouldBeKeyboardControl(focus));
    TrackKeyboard(state, id, focus);
    return id;
}

int IDList::GetNext(GUIState& state, int hint, FocusType focus, const RectT<float>& rect)
{
    if (state.m_CurrentEvent->type == InputEvent::kUsed)
        return -1;
    const int id = GetNext(state, hint, focus);
    const int64_t type = state.m_CurrentEvent->type;
    // The entry just returned is at m_Idx - 1, because the search leaves the position one past it.
    // A layout event leaves the rectangle recorded earlier as it was.
    if (type != InputEvent::kLayout && type != InputEvent::kUsed && ShouldBeKeyboardControl(focus) && m_Idx > 0)
        m_IDs[m_Idx - 1].rect = rect;
    return id;
}

// Answers from the focus type the entry was created with; an unknown ID gives false.
bool IDList::CanHaveKeyboardFocus(int id) const
{
    for (const Entry& e : m_IDs)
        if (e.id == id)
            return e.isKeyboardControl;
    return false;
}

bool IDList::GetRectOfControl(int id, RectT<float>& out) const
{
    for (const Entry& e : m_IDs)
    {
        if (e.id == id && e.rect.width != -1)
        {
            out = e.rect;
            return true;
        }
    }
    return false;
}

// An index outside the list is ignored, also one equal to its size.
void IDList::SetSearchIndex(int index)
{
    if (index >= 0 && index < static_cast<int>(m_IDs.size()))
        m_Idx = index;
}

// ---------------------------------------------------------------------------
// The multi-frame and per-call parts

void MultiFrameGUIState::AddNamedControl(std::string& name, int id, IMGUI::GUIWindow* window)
{
    if (m_NamedKeyControlList == nullptr)
        m_NamedKeyControlList = ORVIK_NEW(IMGUI::NamedKeyControlList, kMemManager)();
    // A control outside any window is recorded with window -1, the same value FocusKeyboardControl
    // passes to FocusWindow for an unknown name.
    m_NamedKeyControlList->AddNamedControl(name, id, window != nullptr ? IMGUI::GetWindowID(window) : -1);
}

IMGUI::NamedControl* MultiFrameGUIState::GetControlNamed(const std::string& name)
{
    return m_NamedKeyControlList != nullptr ? m_NamedKeyControlList->GetControlNamed(name) : nullptr;
}

void MultiFrameGUIState::ClearNamedControls()
{
    if (m_NamedKeyControlList != nullptr)
        m_NamedKeyControlList->Clear();
}

// Frees what this state owns but leaves m_KeyboardControl alone. Both callers assign new pointers
// right afterwards.
void MultiFrameGUIState::Reset()
{
    ORVIK_DELETE(m_Windows, kMemManager);
    ORVIK_DELETE(m_NamedKeyControlList, kMemManager);
}

// m_ShowKeyboardControl is not reset, so it carries over from one script to the next. The depth of
// 1 is what a script keeps unless it sets another.
void OnGUIState::BeginOnGUI()
{
    m_Color = m_BackgroundColor = m_ContentColor = ColorRGBAf(1, 1, 1, 1);
    m_Enabled = 1;
    m_Changed = 0;
    m_Depth = 1;
}

// A name no control picked up ends here, so it cannot stick to a control of the next script.
void OnGUIState::EndOnGUI()
{
    ClearNameOfNextKeyboardControl();
    ORVIK_DELETE(m_MouseTooltip, kMemManager);
    ORVIK_DELETE(m_KeyTooltip, kMemManager);
}

void OnGUIState::SetNameOfNextKeyboardControl(const std::string& name)
{
    ClearNameOfNextKeyboardControl();
    m_NameOfNextKeyboardControl = ORVIK_NEW(std::string, kMemManager)(name);
}

void OnGUIState::ClearNameOfNextKeyboardControl()
{
    ORVIK_DELETE(m_NameOfNextKeyboardControl, kMemManager);
}

void OnGUIState::SetMouseTooltip(const UTF16String& tooltip)
{
    ORVIK_DELETE(m_MouseTooltip, kMemManager);
    m_MouseTooltip = ORVIK_NEW(UTF16String, kMemManager)(tooltip);
}

void OnGUIState::SetKeyTooltip(const UTF16String& tooltip)
{
    ORVIK_DELETE(m_KeyTooltip, kMemManager);
    m_KeyTooltip = ORVIK_NEW(UTF16String, kMemManager)(tooltip);
}

// The target's own strings are freed first, then the pointers change hands and are set to null
// here. Without that, both states would delete the same strings.
void OnGUIState::MoveSettingsTo(OnGUIState& target)
{
    target.EndOnGUI();
    target.m_Color = m_Color;
    target.m_BackgroundColor = m_BackgroundColor;
    target.m_ContentColor = m_ContentColor;
    target.m_Enabled = m_Enabled;
    target.m_Changed = m_Changed;
    target.m_Depth = m_Depth;
    target.m_ShowKeyboardControl = m_ShowKeyboardControl;
    target.m_NameOfNextKeyboardControl = m_NameOfNextKeyboardControl;
    target.m_MouseTooltip = m_MouseTooltip;
    target.m_KeyTooltip = m_KeyTooltip;
    m_NameOfNextKeyboardControl = nullptr;
    m_MouseTooltip = m_KeyTooltip = nullptr;
}

// ---------------------------------------------------------------------------
// The GUI state

EternalGUIState* GetEternalGUIState()
{
    if (gEternalGUIState == nullptr)
        gEternalGUIState = ORVIK_NEW(EternalGUIState, kMemManager)();
    return gEternalGUIState;
}

GUIState::GUIState()
{
    m_OwnEvent = ORVIK_NEW(InputEvent, kMemManager)();
    m_OwnEvent->Init();
    // Points to the own event at first, but a pushed state is later made to point to the global
    // state's event.
    m_CurrentEvent = m_OwnEvent;
}

GUIState::~GUIState()
{
    // Deletes m_OwnEvent, not m_CurrentEvent, which may belong to another GUIState.
    ORVIK_DELETE(m_OwnEvent, kMemManager);
}

// The object's state is borrowed and must stay alive until EndOnGUI. The settings are reset here,
// so no script inherits the color or depth of the one before.
void GUIState::BeginOnGUI(ObjectGUIState& state)
{
    m_ObjectGUIState = &state;
    m_OnGUIState.BeginOnGUI();
    state.BeginOnGUI();
    ++m_OnGUIDepth;
}

void GUIState::EndOnGUI()
{
    m_OnGUIState.EndOnGUI();
    m_ObjectGUIState = nullptr;
    --m_OnGUIDepth;
}

void GUIState::SetEvent(const InputEvent& e)
{
    // The managed call comes first: m_CurrentEvent is read only after it, so e is copied into
    // whichever event is current by then. An exception is logged and does not stop the copy.
    const ScriptingMethodMono& method = GetCommonScriptingClasses().event_Internal_MakeMasterEventCurrent;
    if (!method.IsNull())
    {
        ScriptingInvocation invocation(method);
        MonoException* exception = nullptr;
        invocation.Invoke(&exception);
        if (exception != nullptr)
            Scripting::LogException(exception, 0);
    }
    *m_CurrentEvent = e;
}

int GUIState::FinishControlID(int id, FocusType focus)
{
    // The pending name waits for a control that can take it: native controls and the -1 of a used
    // event leave it in place. Once recorded it is cleared, so it names a single control.
    if (focus == kNative || m_OnGUIState.m_NameOfNextKeyboardControl == nullptr || id == -1)
        return id;
    m_MultiFrameGUIState.AddNamedControl(*m_OnGUIState.m_NameOfNextKeyboardControl, id, IMGUI::GetCurrentWindow());
    m_OnGUIState.ClearNameOfNextKeyboardControl();
    return id;
}

int GUIState::GetControlID(int hint, FocusType focus)
{
    // Outside an OnGUI call there is no list to match against, so the ID is new each time and a
    // pending name stays pending.
    if (m_ObjectGUIState == nullptr)
        return m_EternalGUIState->GetNextUniqueID();
    return FinishControlID(m_ObjectGUIState->m_IDList.GetNext(*this, hint, focus), focus);
}

int GUIState::GetControlID(int hint, FocusType focus, const RectT<float>& rect)
{
    if (m_ObjectGUIState == nullptr)
        return m_EternalGUIState->GetNextUniqueID();
    return FinishControlID(m_ObjectGUIState->m_IDList.GetNext(*this, hint, focus, rect), focus);
}

// Gives 0 for an unknown name, the same value that stands for no keyboard focus.
int GUIState::GetIDOfNamedControl(const std::string& name) const
{
    if (m_MultiFrameGUIState.m_NamedKeyControlList == nullptr)
        return 0;
    IMGUI::NamedControl* control = m_MultiFrameGUIState.m_NamedKeyControlList->GetControlNamed(name);
    return control != nullptr ? control->id : 0;
}

std::string GUIState::GetNameOfFocusedControl() const
{
    if (m_MultiFrameGUIState.m_NamedKeyControlList == nullptr)
        return std::string();
    return m_MultiFrameGUIState.m_NamedKeyControlList->GetNameOfControl(m_MultiFrameGUIState.m_KeyboardControl);
}

void GUIState::FocusKeyboardControl(const std::string& name)
{
    IMGUI::NamedControl* control = m_MultiFrameGUIState.GetControlNamed(name);
    if (control != nullptr)
    {
        m_MultiFrameGUIState.m_KeyboardControl = control->id;
        IMGUI::FocusWindow(control->windowID);
    }
    else
    {
        m_MultiFrameGUIState.m_KeyboardControl = 0;
        IMGUI::FocusWindow(-1);
    }
}

void GUIState::CycleKeyboardFocus(dynamic_array<IDList*>& lists, bool forward)
{
    m_MultiFrameGUIState.m_KeyboardControl = GetNextKeyboardControlID(lists, forward);
}

// Uses what TrackKeyboard noted during the key event, so the lists must have been walked for that
// event. The result is 0 when no list has a control to focus.
int GUIState::GetNextKeyboardControlID(dynamic_array<IDList*>& lists, bool forward)
{
    const int count = static_cast<int>(lists.size());
    if (count == 0)
        return 0;
    int focused = -1;
    for (int i = 0; i < count; ++i)
    {
        if (lists[i]->m_HasKeyboardControl)
        {
            focused = i;
            break;
        }
    }
    if (forward)
    {
        if (focused != -1 && lists[focused]->m_NextKeyboardControl != -1)
            return lists[focused]->m_NextKeyboardControl;
        // Past the end of the focused list the search goes on with the next one and wraps: with 3
        // lists and the focus in list 2, it starts at (2 + 1) % 3 = 0. Lists without keyboard
        // controls hold -1 and are skipped, and the focused list itself comes last.
        const int start = focused == -1 ? 0 : (focused + 1) % count;
        for (int n = 0; n < count; ++n)
        {
            const int id = lists[(start + n) % count]->m_FirstKeyboardControl;
            if (id != -1)
                return id;
        }
    }
    else
    {
        if (focused != -1 && lists[focused]->m_PreviousKeyboardControl != -1)
            return lists[focused]->m_PreviousKeyboardControl;
        const int start = focused == -1 ? count - 1 : (focused + count - 1) % count;
        for (int n = 0; n < count; ++n)
        {
            // Adding count keeps the index from going negative: start 0, n 1 and count 3 give list
            // 2.
            const int id = lists[(start - n + count) % count]->m_LastKeyboardControl;
            if (id != -1)
                return id;
        }
    }
    return 0;
}

void GUIState::MoveAllDataTo(GUIState& target, bool keepCurrentEvent)
{
    // The target's windows and names are freed before it takes over the new ones.
    target.m_MultiFrameGUIState.Reset();
    target.m_MultiFrameGUIState.m_KeyboardControl = m_MultiFrameGUIState.m_KeyboardControl;
    target.m_MultiFrameGUIState.m_NamedKeyControlList = m_MultiFrameGUIState.m_NamedKeyControlList;
    target.m_MultiFrameGUIState.m_Windows = m_MultiFrameGUIState.m_Windows;
    m_MultiFrameGUIState.m_NamedKeyControlList = nullptr;
    m_MultiFrameGUIState.m_Windows = nullptr;
    m_OnGUIState.MoveSettingsTo(target.m_OnGUIState);
    // The object's lists are shared, not moved: the pointer stays valid in both states.
    target.m_ObjectGUIState = m_ObjectGUIState;
    target.m_ClipState = m_ClipState;
    target.m_MouseUsed = m_MouseUsed;
    target.m_EternalGUIState = m_EternalGUIState;
    if (keepCurrentEvent)
    {
        // A push shares the event by pointer and also keeps a copy of its contents. The pop writes
        // that copy back, which undoes changes made to the event in between.
        target.m_BackupEvent = *m_CurrentEvent;
        target.m_CurrentEvent = m_CurrentEvent;
    }
    else
        *target.m_CurrentEvent = m_BackupEvent;
}

// The caller must hand the result to PopAndDelete, or the windows and names moved into it stay
// lost to the global state.
GUIState* GUIState::GetPushState()
{
    GUIState* pushed = ORVIK_NEW(GUIState, kMemManager)();
    GetGUIState().MoveAllDataTo(*pushed, true);
    return pushed;
}

void GUIState::PopAndDelete(GUIState* pushed)
{
    if (pushed == nullptr)
        return;
    GUIState& global = GetGUIState();
    // The pointer is set first, because MoveAllDataTo writes the saved contents through it.
    global.m_CurrentEvent = pushed->m_CurrentEvent;
    pushed->MoveAllDataTo(global, false);
    ORVIK_DELETE(pushed, kMemManager);
}

void InitGUIState()
{
    if (gGUIState != nullptr)
        return;
    gGUIState = ORVIK_NEW(GUIState, kMemManager)();
    // GetControlID calls through this pointer, so it must be set before a control asks for an ID.
    gGUIState->m_EternalGUIState = GetEternalGUIState();
    InputManager::s_HasModalWindow = &IMGUI::HasModalWindow;
}

void CleanupGUIState()
{
    ORVIK_DELETE(gGUIState, kMemManager);
}

// Needs InitGUIState to have run; GetGUIStatePtr is for callers that must cope with null.
GUIState& GetGUIState()
{
    return *gGUIState;
}

GUIState* GetGUIStatePtr()
{
    return gGUIState;
}

// ---------------------------------------------------------------------------
// The parked keyboard state

void GUIKeyboardState::LoadIntoGUIState(GUIState& state)
{
    MultiFrameGUIState& target = state.m_MultiFrameGUIState;
    // Frees what the state still holds, then moves the parked windows and names in. This object is
    // empty until SaveFromGUIState, so the two must be paired.
    target.Reset();
    target.m_KeyboardControl = m_KeyboardControl;
    state.m_OnGUIState.m_ShowKeyboardControl = m_ShowKeyboardControl;
    target.m_Windows = m_Windows;
    target.m_NamedKeyControlList = m_NamedKeyControlList;
    m_Windows = nullptr;
    m_NamedKeyControlList = nullptr;
}

void GUIKeyboardState::SaveFromGUIState(GUIState& state)
{
    MultiFrameGUIState& source = state.m_MultiFrameGUIState;
    // Reset also zeroes the focus, so it has to come before the values are copied.
    Reset();
    m_KeyboardControl = source.m_KeyboardControl;
    m_ShowKeyboardControl = state.m_OnGUIState.m_ShowKeyboardControl;
    m_Windows = source.m_Windows;
    m_NamedKeyControlList = source.m_NamedKeyControlList;
    source.m_Windows = nullptr;
    source.m_NamedKeyControlList = nullptr;
}

void GUIKeyboardState::EndFrame()
{
    // Has an effect only after SaveFromGUIState, since the windows belong to the GUI state during
    // the event.
    if (m_Windows != nullptr)
        m_Windows->ReleaseScriptingObjects();
}

void GUIKeyboardState::Reset()
{
    m_KeyboardControl = 0;
    ORVIK_DELETE(m_Windows, kMemManager);
    ORVIK_DELETE(m_NamedKeyControlList, kMemManager);
}
