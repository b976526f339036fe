/*
 * Runs OnGUI handlers for one event at a time against the shared GUIState. DoGUIEvent moves the
 * parked keyboard state in, gives the event to scripts without automatic layout, sorts the rest by
 * depth in a layout pass, then sends or repaints, and finally parks the keyboard state again.
 * While a handler runs, the scripting host comes back through GUIInterface, whose BeginOnGUI and
 * EndOnGUI bracket the call and pick the ID lists of the script being called. Scripts removed
 * during such a walk are only flagged, because the passes still hold pointers to them.
 * InitGUIManager must run before events are sent, and CleanupGUIManager undoes it.
 */
#include "Runtime/IMGUI/GUIManager.h"

#include <algorithm>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Interfaces/IGUI.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

ZeruVizorozud* (*GUIManager::s_GetAuthorizationDialog)() = nullptr;

namespace
{
bool ScriptDoGUI(void* object, int layoutType, int skin)
{
    return static_cast<ZeruVizorozud*>(object)->DoGUI(layoutType, skin);
}

bool ScriptUsesGUILayout(void* object)
{
    return static_cast<ZeruVizorozud*>(object)->GetUseGUILayout();
}

// The wrapper does not own the behaviour. Its address is also the key by which RemoveGUIObject and
// GetObjectGUIState find the entry.
GUIManager::GUIObjectWrapper WrapScript(ZeruVizorozud& behaviour)
{
    GUIManager::GUIObjectWrapper wrapper;
    wrapper.object = &behaviour;
    wrapper.doGUI = &ScriptDoGUI;
    wrapper.getUseGUILayout = &ScriptUsesGUILayout;
    return wrapper;
}

// No window state at all counts as no modal window.
bool HasModalWindow(GUIState& state)
{
    IMGUI::GUIWindowState* windows = state.m_MultiFrameGUIState.m_Windows;
    return windows != nullptr && windows->m_ModalWindow != nullptr;
}

// What the scripting host reaches of the GUI.
class GUIInterface : public IGUI
{
public:
    void AddGUIScript(ZeruVizorozud& behaviour) override
    {
        // With no manager, before InitGUIManager or after CleanupGUIManager, the call is ignored.
        if (GUIManager* manager = GetGUIManagerPtr())
            manager->AddGUIScript(behaviour);
    }
    void RemoveGUIScript(ZeruVizorozud& behaviour) override
    {
        if (GUIManager* manager = GetGUIManagerPtr())
            manager->RemoveGUIScript(behaviour);
    }
    void BeginOnGUI(ZeruVizorozud& behaviour) override
    {
        GUIManager* manager = GetGUIManagerPtr();
        GUIState* state = GetGUIStatePtr();
        if (manager == nullptr || state == nullptr)
            return;
        // The lists come from the entry the manager is calling, so control IDs carry over from one
        // event to the next. A behaviour called without being listed falls back to m_Unlisted,
        // which such behaviours share.
        ObjectGUIState* objectState = manager->GetObjectGUIState(&behaviour);
        if (objectState == nullptr)
            objectState = &m_Unlisted;
        state->BeginOnGUI(*objectState);
        state->m_ClipState.BeginOnGUI(*state->m_CurrentEvent);
    }
    void EndOnGUI(ZeruVizorozud& behaviour, bool throughException) override
    {
        (void)behaviour;
        GUIState* state = GetGUIStatePtr();
        if (state == nullptr)
            return;
        // The clip state is closed before the GUI state, the reverse of BeginOnGUI. A handler left
        // by an exception may not have closed its own clips, so that case has its own way out.
        if (throughException)
            state->m_ClipState.EndThroughException();
        else
            state->m_ClipState.EndOnGUI(*state->m_CurrentEvent);
        state->EndOnGUI();
    }
    // Gives -1 when there is no GUI state or no current event.
    int GetCurrentEventType() override
    {
        GUIState* state = GetGUIStatePtr();
        return state != nullptr && state->m_CurrentEvent != nullptr ? static_cast<int>(state->m_CurrentEvent->type) : -1;
    }

private:
    ObjectGUIState m_Unlisted;
};

GUIInterface* s_Interface = nullptr;

// The managed GUI's own plain skin and empty style live in statics; at the
// GUI's end they are let go, or their native style records would outlive it.
void ReleaseManagedGUIObjects()
{
    if (!scripting_runtime_is_running())
        return;
    // The managed utility class is reached through its already resolved BeginGUI method. If that
    // method is missing there is nothing to call, and a class without the release method is passed
    // over too.
    const ScriptingMethodMono beginGUI = GetCommonScriptingClasses().guiUtility_BeginGUI;
    if (beginGUI.IsNull())
        return;
    ScriptingInvocation release(scripting_method_get_class(beginGUI), "Internal_ReleaseGUIObjects");
    if (release.HasMethod())
        release.Invoke();
}
} // namespace

GUIManager::~GUIManager()
{
    for (GUIScript* script : m_GUIScripts)
        ORVIK_DELETE(script, kMemManager);
}

// Removing first keeps an object listed once. Adding it again therefore moves it to the end of the
// list with fresh ID lists.
void GUIManager::AddGUIObject(const GUIObjectWrapper& wrapper)
{
    RemoveGUIObject(wrapper.object);
    GUIScript* script = ORVIK_NEW(GUIScript, kMemManager)();
    script->wrapper = wrapper;
    m_GUIScripts.push_back(script);
}

void GUIManager::RemoveGUIObject(void* object)
{
    for (size_t i = 0; i < m_GUIScripts.size(); ++i)
    {
        GUIScript* script = m_GUIScripts[i];
        // A flagged entry is passed over, so an object removed and added again during one walk
        // still resolves to its live entry.
        if (script->removed || script->wrapper.object != object)
            continue;
        // During a walk the script may be the one running, and layoutList or m_SortedScripts may
        // point to it. Freeing it here would leave those pointers dangling, so DropRemoved does it
        // later.
        if (m_Walking > 0)
            script->removed = true;
        else
        {
            m_GUIScripts.erase(m_GUIScripts.begin() + i);
            ORVIK_DELETE(script, kMemManager);
        }
        return;
    }
}

void GUIManager::AddGUIScript(ZeruVizorozud& behaviour)
{
    AddGUIObject(WrapScript(behaviour));
}

void GUIManager::RemoveGUIScript(ZeruVizorozud& behaviour)
{
    RemoveGUIObject(&behaviour);
}

// The previous value is put back rather than null, so a handler that causes another script to be
// called is again the one being called when that call returns.
bool GUIManager::CallScript(GUIScript& script, int layoutType)
{
    GUIScript* const previous = m_Calling;
    m_Calling = &script;
    const bool used = script.wrapper.doGUI(script.wrapper.object, layoutType, 0);
    m_Calling = previous;
    return used;
}

ObjectGUIState* GUIManager::GetObjectGUIState(void* object)
{
    // The script being called asks for its own lists: no search.
    if (m_Calling != nullptr && !m_Calling->removed && m_Calling->wrapper.object == object && object != nullptr)
        return &m_Calling->objectGUIState;
    for (GUIScript* script : m_GUIScripts)
        if (!script->removed && script->wrapper.object == object)
            return &script->objectGUIState;
    // The dialog's entry is not in m_GUIScripts, so the search above cannot find it.
    if (m_Dialog.wrapper.object == object && object != nullptr)
        return &m_Dialog.objectGUIState;
    return nullptr;
}

void GUIManager::DropRemoved()
{
    // Walks from the end so that an erase shifts only entries already visited.
    for (size_t i = m_GUIScripts.size(); i-- > 0;)
    {
        if (!m_GUIScripts[i]->removed)
            continue;
        ORVIK_DELETE(m_GUIScripts[i], kMemManager);
        m_GUIScripts.erase(m_GUIScripts.begin() + i);
    }
}

float GUIManager::Realtime() const
{
    const TimeManager* time = static_cast<const TimeManager*>(GetManagerPtrFromContext(ManagerContext::kTimeManager));
    return time != nullptr ? static_cast<float>(time->GetRealtime()) : 0.0f;
}

void GUIManager::ResetCursorFlash()
{
    m_LastInputEventTime = Realtime();
}

// Other event types, such as a key release, leave the flash time as it was.
void GUIManager::ProcessEventForCursorFlash(const InputEvent& e)
{
    if (e.type == InputEvent::kMouseDown || e.type == InputEvent::kMouseUp || e.type == InputEvent::kKeyDown)
        m_LastInputEventTime = Realtime();
}

void GUIManager::SendQueuedEvents()
{
    GUIEventManager& queue = GetGUIEventManager();
    const int count = queue.GetEventCount();
    // With an empty queue the former event stays, so Repaint keeps the last known mouse position.
    // The newest event counts here even if it is a mouse move, which the loop below skips.
    if (count > 0)
        m_LastEvent = queue.GetEventAtIndex(count - 1);
    dynamic_array<int> used;
    for (int i = 0; i < count; ++i)
    {
        // The handlers work on a copy. DoGUIEvent writes the final type back into it, which is how
        // a used event is recognized below.
        InputEvent copy = queue.GetEventAtIndex(i);
        if (copy.type == InputEvent::kMouseMove)
            continue;
        ProcessEventForCursorFlash(copy);
        DoGUIEvent(copy, true);
        if (copy.type == InputEvent::kUsed)
            used.push_back(i);
    }
    // Removes from the highest index down: with events 1 and 3 used, taking 3 out first leaves 1
    // where it was.
    for (size_t i = used.size(); i-- > 0;)
        queue.RemoveEventAtIndex(used[i]);
}

void GUIManager::Repaint()
{
    // Cleared before the handlers run, so a value set during the repaint stays in force after it.
    if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldInput(false);
    InputEvent copy = m_LastEvent;
    copy.type = InputEvent::kRepaint;
    DoGUIEvent(copy, false);
}

void GUIManager::DoGUIEvent(InputEvent& e, bool isEvent)
{
    GUIState& state = GetGUIState();
    // From here the handlers change the state's own event, not e. e keeps its original type until
    // the end, and SendEventToScripts relies on that.
    state.SetEvent(e);
    m_MasterGUIState.LoadIntoGUIState(state);
    state.BeginFrame();
    InputEvent& current = *state.m_CurrentEvent;

    ZeruVizorozud* dialog = s_GetAuthorizationDialog != nullptr ? s_GetAuthorizationDialog() : nullptr;
    if (m_GUIScripts.empty() && dialog == nullptr)
    {
        // Even with nobody to call, the keyboard state must be parked again: LoadIntoGUIState
        // emptied the master state, and the next load would free the windows and names left in the
        // GUI state.
        m_MouseUsed = false;
        m_MasterGUIState.SaveFromGUIState(state);
        e.type = current.type;
        return;
    }
    ScreenManager* screen = GetScreenManagerPtr();
    // A locked cursor is put far outside the screen so that controls do not react to a position
    // under it.
    if (screen != nullptr && screen->GetLockCursor() != kCursorLockNone)
        current.mousePosition = Vector2f(-10000, -10000);

    int tabDirection = 0;
    // The direction comes from the Shift modifier, not from the character: 25 without Shift still
    // goes forward.
    if (current.type == InputEvent::kKeyDown && (current.character == 9 || current.character == 25))
        tabDirection = (current.modifiers & InputEvent::kShift) != 0 ? -1 : 1;

    // The scripts with automatic layout; those without get the event now.
    dynamic_array<GUIScript*> layoutList;
    bool used = false;
    if (dialog != nullptr)
    {
        // Another dialog object starts with empty ID lists instead of taking over those of the
        // former one. While a dialog shows, the listed scripts are not called.
        if (m_Dialog.wrapper.object != dialog)
        {
            m_Dialog.wrapper = WrapScript(*dialog);
            m_Dialog.objectGUIState = ObjectGUIState();
        }
        layoutList.push_back(&m_Dialog);
    }
    else
    {
        ++m_Walking;
        // The count is taken before the calls, so a script added by a handler waits for the next
        // event. Indexing also survives a reallocation of the list by such an add.
        const size_t count = m_GUIScripts.size();
        for (size_t i = 0; i < count; ++i)
        {
            GUIScript* script = m_GUIScripts[i];
            if (script->removed)
                continue;
            if (script->wrapper.getUseGUILayout(script->wrapper.object))
                layoutList.push_back(script);
            else if (!used && CallScript(*script, 0))
                used = true;
        }
        --m_Walking;
    }
    // The layout pass still runs for a used event and puts this type back afterwards, so
    // SendEventToScripts then calls no script.
    if (used)
        current.type = InputEvent::kUsed;

    // Scripts removed by a call are skipped from here on.
    auto alive = [](const GUIScript* script) { return !script->removed; };
    // Read once, so that the BeginWindows and EndWindows calls of the passes agree even if a
    // handler opens or closes a modal window.
    const bool modal = HasModalWindow(state);
    m_SortedScripts.clear();
    ++m_Walking;
    if (!layoutList.empty())
        RunLayoutPass(state, current, layoutList, modal);

    // Windows go before the first script behind depth 0 (or the last one).
    size_t windowPosition = m_SortedScripts.empty() ? 0 : m_SortedScripts.size() - 1;
    // Depths -1, 0, 1 give position 2, while -2, -1 keep the last one, 1. A script that sets no
    // depth has 1 and so counts as behind the windows.
    for (size_t i = 0; i < m_SortedScripts.size(); ++i)
        if (m_SortedScripts[i].depth > 0)
        {
            windowPosition = i;
            break;
        }

    if (isEvent)
        SendEventToScripts(state, e, modal, windowPosition);
    else
        RepaintScripts(state, modal, windowPosition);

    if (tabDirection != 0 && state.m_CurrentEvent->type != InputEvent::kUsed && !m_SortedScripts.empty())
    {
        dynamic_array<IDList*> lists;
        // A focused window keeps the Tab key among its own controls. Otherwise the lists go in
        // depth order, front script first.
        if (IMGUI::GUIWindow* focused = IMGUI::GetFocusedWindow(state))
            lists.push_back(&focused->m_ObjectGUIState.m_IDList);
        else
            for (const SortedScript& sorted : m_SortedScripts)
                if (alive(sorted.script))
                    lists.push_back(&sorted.script->objectGUIState.m_IDList);
        state.CycleKeyboardFocus(lists, tabDirection == 1);
    }
    --m_Walking;
    // Emptied before DropRemoved, which may free scripts these entries point to.
    m_SortedScripts.clear();
    if (m_Walking == 0)
        DropRemoved();

    // The windows go back to the master state first, since EndFrame releases the scripting objects
    // of the windows parked there.
    m_MasterGUIState.SaveFromGUIState(state);
    m_MasterGUIState.EndFrame();
    m_MouseUsed = state.m_MouseUsed != 0;
    e.type = state.m_CurrentEvent->type;
}

// The layout pass of the scripts with automatic layout (current is the
// event the pass began with), which sorts them by depth.
void GUIManager::RunLayoutPass(GUIState& state, InputEvent& current, const dynamic_array<GUIScript*>& layoutList, bool modal)
{
    // The real type is held here while the handlers see a layout event, and is restored at the
    // end.
    const int64_t type = current.type;
    current.type = InputEvent::kLayout;
    IMGUI::BeginWindows(state, true, !modal);
    for (GUIScript* script : layoutList)
    {
        if (script->removed)
            continue;
        CallScript(*script, 1);
        // The depth must be read right after the call, because the next script's BeginOnGUI sets
        // it back to 1.
        m_SortedScripts.push_back(SortedScript{state.m_OnGUIState.m_Depth, script});
    }
    // Windows run outside a script's own BeginOnGUI and EndOnGUI, so the clip state is opened and
    // closed around them here.
    state.m_ClipState.BeginOnGUI(*state.m_CurrentEvent);
    IMGUI::EndWindows(state, !modal);
    state.m_ClipState.EndOnGUI(*state.m_CurrentEvent);
    // Stable, so equal depths keep their list order: scripts A, B, C with depths 1, 0, 1 become B,
    // A, C.
    std::stable_sort(m_SortedScripts.begin(), m_SortedScripts.end(),
                     [](const SortedScript& a, const SortedScript& b) { return a.depth < b.depth; });
    state.m_CurrentEvent->type = type;
}

// An input event, front to back until a script or a window uses it; windows
// take it at the script windowPosition (the first with a modal window).
void GUIManager::SendEventToScripts(GUIState& state, const InputEvent& e, bool modal, size_t windowPosition)
{
    // Carries the mouse use over from the previous event; a repaint clears it.
    state.m_MouseUsed = m_MouseUsed ? 1 : 0;
    for (size_t i = 0; i < m_SortedScripts.size() && state.m_CurrentEvent->type != InputEvent::kUsed; ++i)
    {
        GUIScript* script = m_SortedScripts[i].script;
        const bool windowsHere = modal ? i == 0 : i == windowPosition;
        if (windowsHere)
        {
            IMGUI::BeginWindows(state, true, !modal);
            if (state.m_CurrentEvent->type == InputEvent::kUsed)
            {
                // BeginWindows is paired with EndWindows even when a window used the event and the
                // script behind is not called.
                IMGUI::EndWindows(state, !modal);
                break;
            }
        }
        // A removed script is not called, but its place in the order still serves the windows.
        if (!script->removed && CallScript(*script, 1))
            state.m_CurrentEvent->type = InputEvent::kUsed;
        if (windowsHere)
            IMGUI::EndWindows(state, !modal);
    }
    // Taken from e, because the state's event may read kUsed by now.
    const int64_t type = e.type;
    const bool eventUsed = state.m_CurrentEvent->type == InputEvent::kUsed;
    // A press that nothing used takes the keyboard focus away from whichever control had it.
    if (type == InputEvent::kMouseDown && !eventUsed)
        state.m_MultiFrameGUIState.m_KeyboardControl = 0;
    if ((type == InputEvent::kMouseDown || type == InputEvent::kMouseUp) && eventUsed)
        state.m_MouseUsed = 1;
}

// The repaint, back to front, the windows drawn after the script
// windowPosition and a modal window last.
void GUIManager::RepaintScripts(GUIState& state, bool modal, size_t windowPosition)
{
    state.m_MouseUsed = 0;
    m_MouseUsed = false;
    IMGUI::BeginWindows(state, true, !modal);
    // The order is the reverse of the event pass, so the script that is asked first is drawn on
    // top. The handlers' results are ignored: a repaint is not stopped by one of them.
    for (size_t i = m_SortedScripts.size(); i-- > 0;)
    {
        GUIScript* script = m_SortedScripts[i].script;
        if (!script->removed)
            CallScript(*script, 1);
        if (i == windowPosition)
        {
            state.m_ClipState.BeginOnGUI(*state.m_CurrentEvent);
            IMGUI::EndWindows(state, !modal);
            state.m_ClipState.EndOnGUI(*state.m_CurrentEvent);
        }
    }
    if (modal)
    {
        state.m_ClipState.BeginOnGUI(*state.m_CurrentEvent);
        IMGUI::RepaintModalWindow(state);
        state.m_ClipState.EndOnGUI(*state.m_CurrentEvent);
    }
}

// Returns a reference to the pointer, so that InitGUIManager can set it and CleanupGUIManager can
// delete through it.
GUIManager*& GUIManagerInstance()
{
    static GUIManager* s_Instance = nullptr;
    return s_Instance;
}

void InitGUIManager()
{
    // A second call does nothing.
    if (GUIManagerInstance() != nullptr)
        return;
    GUIManagerInstance() = ORVIK_NEW(GUIManager, kMemManager)();
    InitGUIState();
    GUIStyle::SetDefaultFont(nullptr);
    InstallGUIStyleScriptFieldTransfer();
    s_Interface = ORVIK_NEW(GUIInterface, kMemManager)();
    SetIGUI(s_Interface);
}

void CleanupGUIManager()
{
    // The managed objects go first, while the GUI state and the manager still exist.
    ReleaseManagedGUIObjects();
    // Withdrawn only if it is still ours, so an interface installed by someone else stays.
    if (GetIGUI() == s_Interface)
        SetIGUI(nullptr);
    ORVIK_DELETE(s_Interface, kMemManager);
    CleanupGUIState();
    ORVIK_DELETE(GUIManagerInstance(), kMemManager);
}
