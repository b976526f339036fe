// The one global state of the immediate-mode GUI: the current event, the
// keyboard focus, the settings of the OnGUI call in progress, the clip stack,
// the named controls, and the control IDs that let a control be recognised
// again from event to event. Main thread only.
#pragma once

#include <map>
#include <string>

#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/dynamic_array.h"

struct UTF16String;
class GUIState;

namespace IMGUI
{
class GUIWindow;
class GUIWindowState;

struct NamedControl
{
    int id = 0;
    // -1 when the control lies outside any window.
    int windowID = -1;
};

// Control names in name order; at most one name maps to an ID.
class NamedKeyControlList
{
public:
    void AddNamedControl(const std::string& name, int id, int windowID);
    std::string GetNameOfControl(int id) const;
    NamedControl* GetControlNamed(const std::string& name);
    void Clear() { m_Controls.clear(); }
    int GetCount() const { return static_cast<int>(m_Controls.size()); }

private:
    std::map<std::string, NamedControl> m_Controls;
};
} // namespace IMGUI

// 0 and 2 never take keyboard focus, 1 does; 2 is never given a pending name.
enum FocusType
{
    kPassive = 0,
    kKeyboard = 1,
    kNative = 2,
};

class IDList
{
public:
    struct Entry
    {
        int hint;
        int id;
        bool isKeyboardControl;
        RectT<float> rect;
    };

    IDList();

    void BeginOnGUI();
    int GetNext(GUIState& state, int hint, FocusType focus);
    int GetNext(GUIState& state, int hint, FocusType focus, const RectT<float>& rect);
    int CalculateNextFromHintList(GUIState& state, int hint, bool isKeyboardControl);
    static bool ShouldBeKeyboardControl(FocusType focus) { return focus != kPassive && focus != kNative; }
    bool CanHaveKeyboardFocus(int id) const;
    bool GetRectOfControl(int id, RectT<float>& out) const;
    void SetSearchIndex(int index);
    int GetSearchIndex() const { return m_Idx; }
    int GetCount() const { return static_cast<int>(m_IDs.size()); }

    int m_KeyboardSearch;
    int m_FirstKeyboardControl;
    int m_LastKeyboardControl;
    int m_PreviousKeyboardControl;
    int m_NextKeyboardControl;
    bool m_HasKeyboardControl;

private:
    void TrackKeyboard(GUIState& state, int id, FocusType focus);

    dynamic_array<Entry> m_IDs;
    int m_Idx;
};

// What a script (or window) keeps between its OnGUI calls.
class ObjectGUIState
{
public:
    void BeginOnGUI() { m_IDList.BeginOnGUI(); }
    IDList m_IDList;
};

struct EternalGUIState
{
    // The next permanent control ID; only grows.
    int m_UniqueID = 1;
    // The control that owns the mouse; 0 for none.
    int m_HotControl = 0;
    bool m_AllowHover = true;

    int GetNextUniqueID() { return m_UniqueID++; }
};

EternalGUIState* GetEternalGUIState();

struct MultiFrameGUIState
{
    int m_KeyboardControl = 0;
    IMGUI::NamedKeyControlList* m_NamedKeyControlList = nullptr;
    IMGUI::GUIWindowState* m_Windows = nullptr;

    MultiFrameGUIState() = default;
    ~MultiFrameGUIState() { Reset(); }
    MultiFrameGUIState(const MultiFrameGUIState&) = delete;
    MultiFrameGUIState& operator=(const MultiFrameGUIState&) = delete;

    void AddNamedControl(std::string& name, int id, IMGUI::GUIWindow* window);
    IMGUI::NamedControl* GetControlNamed(const std::string& name);
    void ClearNamedControls();
    void Reset();
};

struct OnGUIState
{
    ColorRGBAf m_Color = ColorRGBAf(1, 1, 1, 1);
    ColorRGBAf m_BackgroundColor = ColorRGBAf(1, 1, 1, 1);
    ColorRGBAf m_ContentColor = ColorRGBAf(1, 1, 1, 1);
    int m_Enabled = 1;
    int m_Changed = 0;
    int m_Depth = 0;
    int m_ShowKeyboardControl = 1;
    std::string* m_NameOfNextKeyboardControl = nullptr;
    UTF16String* m_MouseTooltip = nullptr;
    UTF16String* m_KeyTooltip = nullptr;

    OnGUIState() = default;
    ~OnGUIState() { EndOnGUI(); }
    OnGUIState(const OnGUIState&) = delete;
    OnGUIState& operator=(const OnGUIState&) = delete;

    void BeginOnGUI();
    void EndOnGUI();
    void SetNameOfNextKeyboardControl(const std::string& name);
    void ClearNameOfNextKeyboardControl();
    void SetMouseTooltip(const UTF16String& tooltip);
    void SetKeyTooltip(const UTF16String& tooltip);
    // Moves the settings with the pending name and the tooltips (the source
    // keeps none).
    void MoveSettingsTo(OnGUIState& target);
};

class GUIState
{
public:
    GUIState();
    ~GUIState();
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;

    void BeginFrame() {}
    void EndFrame() {}
    void BeginOnGUI(ObjectGUIState& state);
    void EndOnGUI();
    void SetEvent(const InputEvent& e);
    void Internal_SetManagedEvent(void* event) { m_CurrentEvent = static_cast<InputEvent*>(event); }

    int GetControlID(int hint, FocusType focus);
    int GetControlID(int hint, FocusType focus, const RectT<float>& rect);

    int GetIDOfNamedControl(const std::string& name) const;
    std::string GetNameOfFocusedControl() const;
    void FocusKeyboardControl(const std::string& name);

    void CycleKeyboardFocus(dynamic_array<IDList*>& lists, bool forward);
    int GetNextKeyboardControlID(dynamic_array<IDList*>& lists, bool forward);

    static GUIState* GetPushState();
    static void PopAndDelete(GUIState* pushed);
    void MoveAllDataTo(GUIState& target, bool keepCurrentEvent);

    MultiFrameGUIState m_MultiFrameGUIState;
    OnGUIState m_OnGUIState;
    ObjectGUIState* m_ObjectGUIState = nullptr;
    GUIClipState m_ClipState;
    int m_MouseUsed = 0;
    EternalGUIState* m_EternalGUIState = nullptr;
    InputEvent* m_CurrentEvent = nullptr;
    InputEvent m_BackupEvent;
    int m_OnGUIDepth = 0;

private:
    int FinishControlID(int id, FocusType focus);
    // The event the state made for itself at start-up.
    InputEvent* m_OwnEvent = nullptr;
};

void InitGUIState();
void CleanupGUIState();
GUIState& GetGUIState();
GUIState* GetGUIStatePtr();

// The parked multi-frame part of the state between events.
struct GUIKeyboardState
{
    int m_KeyboardControl = 0;
    int m_ShowKeyboardControl = 1;
    IMGUI::GUIWindowState* m_Windows = nullptr;
    IMGUI::NamedKeyControlList* m_NamedKeyControlList = nullptr;

    GUIKeyboardState() = default;
    ~GUIKeyboardState() { Reset(); }
    GUIKeyboardState(const GUIKeyboardState&) = delete;
    GUIKeyboardState& operator=(const GUIKeyboardState&) = delete;

    void LoadIntoGUIState(GUIState& state);
    void SaveFromGUIState(GUIState& state);
    void EndFrame();
    void Reset();
};
