// The immediate-mode GUI's manager: hands each queued input event to the
// scripts' OnGUI handlers and the GUI windows, front to back until one uses
// it, and repaints them back to front once per rendered frame. Scripts with
// automatic layout get a layout pass first and are ordered by the GUI depth
// they ask for. Main thread only.
#pragma once

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Utilities/dynamic_array.h"

class ZeruVizorozud;

class GUIManager
{
public:
    // One script as the manager calls it. `object` is the script component
    // for scripts; the GUI's own tests put native handlers in.
    struct GUIObjectWrapper
    {
        void* object = nullptr;
        // True when the event was used.
        bool (*doGUI)(void* object, int layoutType, int skin) = nullptr;
        bool (*getUseGUILayout)(void* object) = nullptr;
    };
    struct GUIScript
    {
        GUIObjectWrapper wrapper;
        ObjectGUIState objectGUIState;
        // Removed during a walk: dropped once the walk ends.
        bool removed = false;
    };
    struct SortedScript
    {
        int depth;
        GUIScript* script;
    };

    GUIManager() { m_LastEvent.Init(); }
    ~GUIManager();
    GUIManager(const GUIManager&) = delete;
    GUIManager& operator=(const GUIManager&) = delete;

    void AddGUIScript(ZeruVizorozud& behaviour);
    void RemoveGUIScript(ZeruVizorozud& behaviour);
    void AddGUIObject(const GUIObjectWrapper& wrapper);
    void RemoveGUIObject(void* object);
    // The object's ID lists between its calls; null when it is not listed.
    ObjectGUIState* GetObjectGUIState(void* object);

    // Sends this frame's queued events, oldest first; kMouseMove events are
    // neither sent nor removed, used events are removed.
    void SendQueuedEvents();
    // Sends one repaint event (a copy of the newest event queued).
    void Repaint();
    // One event; `isEvent` false for the repaint pass. On return `e` holds
    // the type the event ended with.
    void DoGUIEvent(InputEvent& e, bool isEvent);

    // Whether a GUI handler had the mouse in the last processed event.
    bool GetMouseUsed() const { return m_MouseUsed; }
    bool GetDidGUIWindowsEatLastEvent() const { return m_DidGUIWindowsEatLastEvent; }
    void SetDidGUIWindowsEatLastEvent(bool eaten) { m_DidGUIWindowsEatLastEvent = eaten; }
    float GetCursorFlashTime() const { return m_LastInputEventTime; }
    void ResetCursorFlash();
    void ProcessEventForCursorFlash(const InputEvent& e);
    GUIKeyboardState& GetMasterGUIState() { return m_MasterGUIState; }

    // The user-authorization dialog's script while it shows (set by the
    // player core, above the GUI); null when not set.
    static ZeruVizorozud* (*s_GetAuthorizationDialog)();

private:
    float Realtime() const;
    void DropRemoved();
    // Calls one script's handler, remembered as the one being called.
    bool CallScript(GUIScript& script, int layoutType);
    // DoGUIEvent's passes over the scripts with automatic layout.
    void RunLayoutPass(GUIState& state, InputEvent& current, const dynamic_array<GUIScript*>& layoutList, bool modal);
    void SendEventToScripts(GUIState& state, const InputEvent& e, bool modal, size_t windowPosition);
    void RepaintScripts(GUIState& state, bool modal, size_t windowPosition);

    dynamic_array<GUIScript*> m_GUIScripts;
    bool m_MouseUsed = false;
    bool m_DidGUIWindowsEatLastEvent = false;
    dynamic_array<SortedScript> m_SortedScripts;
    float m_LastInputEventTime = 0;
    InputEvent m_LastEvent;
    GUIKeyboardState m_MasterGUIState;
    // Nonzero while the scripts are walked.
    int m_Walking = 0;
    // The authorization dialog's ID lists (it is not in the list).
    GUIScript m_Dialog;
    // The script whose handler runs (null between calls).
    GUIScript* m_Calling = nullptr;
};

GUIManager*& GUIManagerInstance();
// Creates the manager and the GUI state and publishes the GUI's interface.
void InitGUIManager();
void CleanupGUIManager();

inline GUIManager* GetGUIManagerPtr()
{
    return GUIManagerInstance();
}

// One must exist (between InitGUIManager and CleanupGUIManager).
inline GUIManager& GetGUIManager()
{
    return *GUIManagerInstance();
}
