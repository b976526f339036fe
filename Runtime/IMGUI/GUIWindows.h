// The seams of the GUI windows that the GUI state reaches. No window list is
// ever made yet: focusing and releasing act on nothing, and no window
// function is running.
#pragma once

namespace IMGUI
{
class GUIWindow;

class GUIWindowState
{
public:
    // Lets the windows drop their references to script objects.
    void ReleaseScriptingObjects() {}
};

// Focuses the window with this ID (-1: none).
inline void FocusWindow(int windowID)
{
    (void)windowID;
}
// The window whose function is running, or null.
inline GUIWindow* GetCurrentWindow()
{
    return nullptr;
}
// The ID of a window; -1 for none.
inline int GetWindowID(const GUIWindow* window)
{
    (void)window;
    return -1;
}
} // namespace IMGUI
