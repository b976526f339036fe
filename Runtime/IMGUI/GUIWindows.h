// Floating GUI windows: the windows scripts open from OnGUI live in the GUI
// state between events, sorted by depth (front first). The window passes
// around each event route it to one window and, on repaint, draw them back to
// front; a layout pass drops the windows nobody asked for. Main thread only.
#pragma once

#include <cstdint>

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace IMGUI
{
class GUIWindow
{
public:
    GUIWindow() = default;
    ~GUIWindow();
    GUIWindow(const GUIWindow&) = delete;
    GUIWindow& operator=(const GUIWindow&) = delete;

    // Runs the window once for the current event.
    void OnGUI(GUIState& state);
    // Frees the window's three script handles.
    void ReleaseScriptingObjects();
    bool HasFunction() const;

    int m_ID = 0;
    ObjectGUIState m_ObjectGUIState;
    RectT<float> m_Position = RectT<float>(0, 0, 0, 0);
    int m_Depth = 0;
    GUIContent m_Title;
    bool m_Used = false;
    bool m_Moved = false;
    bool m_ForceRect = false;
    uint32_t m_Delegate = 0;
    uint32_t m_Skin = 0;
    uint32_t m_Style = 0;
    ColorRGBAf m_Color = ColorRGBAf(1, 1, 1, 1);
    ColorRGBAf m_BackgroundColor = ColorRGBAf(1, 1, 1, 1);
    ColorRGBAf m_ContentColor = ColorRGBAf(1, 1, 1, 1);
    Matrix4x4f m_Matrix = Matrix4x4f::identity;
    bool m_Enabled = true;
};

class GUIWindowState
{
public:
    GUIWindowState() = default;
    ~GUIWindowState();
    GUIWindowState(const GUIWindowState&) = delete;
    GUIWindowState& operator=(const GUIWindowState&) = delete;

    GUIWindow* GetWindow(int id);
    void SortWindows();
    GUIWindow* FindWindowUnderMouse(GUIState& state);
    void ReleaseScriptingObjects();

    // Owned; front first.
    dynamic_array<GUIWindow*> m_Windows;
    int m_FocusedWindow = -1;
    bool m_LayoutNeedsSorting = false;
    // The window whose function is running (not owned).
    GUIWindow* m_CurrentWindow = nullptr;
    // Owned; never in m_Windows.
    GUIWindow* m_ModalWindow = nullptr;
};

struct GUIStatePropertiesCache
{
    Matrix4x4f matrix = Matrix4x4f::identity;
    ColorRGBAf color = ColorRGBAf(1, 1, 1, 1);
    ColorRGBAf contentColor = ColorRGBAf(1, 1, 1, 1);
    ColorRGBAf backgroundColor = ColorRGBAf(1, 1, 1, 1);
    bool enabled = true;
};

// Runs a window's function for the current event. The default calls the
// managed window function; the GUI's own tests put native functions in its
// place. `HasFunction` says whether the window has one to run.
struct WindowFunctionRunner
{
    virtual ~WindowFunctionRunner() {}
    virtual bool HasFunction(const GUIWindow& window) const = 0;
    virtual void Run(GUIState& state, GUIWindow& window) = 0;
};
// Null restores the managed runner.
void SetWindowFunctionRunner(WindowFunctionRunner* runner);

RectT<float> DoWindow(GUIState& state, int id, const RectT<float>& rect, MonoObject* function, GUIContent& title, MonoObject* style,
                      MonoObject* skin, bool forceRect, bool isModal);
void BeginWindows(GUIState& state, bool setupClipping, bool ignoreModalWindow);
void EndWindows(GUIState& state, bool ignoreModalWindow);
void RepaintModalWindow(GUIState& state);
void DragWindow(GUIState& state, const RectT<float>& dragRect);

void FocusWindow(GUIState& state, int id);
GUIWindow* GetFocusedWindow(GUIState& state);
void BringWindowToFront(GUIState& state, int id);
void BringWindowToBack(GUIState& state, int id);
void MoveWindowFromLayout(GUIState& state, int id, const RectT<float>& rect);
RectT<float> GetWindowRect(GUIState& state, int id);
RectT<float> GetWindowsBounds(GUIState& state);

void CacheGUIStateProperties(GUIState& state, GUIStatePropertiesCache& cache);
void RestoreGUIStateProperties(GUIState& state, InputEvent& e, GUIStatePropertiesCache& cache);

// Whether the global GUI state holds a modal window.
bool HasModalWindow();

// Forms on the global GUI state, for the GUI state's named controls.
inline void FocusWindow(int windowID)
{
    FocusWindow(GetGUIState(), windowID);
}
// The window whose function is running, or null.
GUIWindow* GetCurrentWindow();
// The ID of a window; -1 for none.
inline int GetWindowID(const GUIWindow* window)
{
    return window != nullptr ? window->m_ID : -1;
}
} // namespace IMGUI
