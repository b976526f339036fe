// The platform's screen manager. On macOS it talks to the displays
// (ScreenManagerOSX) and owns the player window and its OpenGL contexts
// (ScreenManagerOSXStandalone); here, so far, only the batch-mode set-up
// exists: windows and display modes come with the windowing layer, and
// until then resolution switches report failure.
#pragma once

#include "Runtime/Graphics/ScreenManager.h"

class ScreenManagerOSX : public ScreenManager
{
public:
    // The cursor wishes are only recorded: there is no system cursor yet.
    bool GetShowCursor() const override { return m_ShowCursor; }
    void SetShowCursor(bool show) override { m_ShowCursor = show; }
    CursorLockMode GetLockCursor() const override { return m_LockCursor; }
    // No lock while the base disallows it.
    void SetLockCursor(CursorLockMode mode) override { m_LockCursor = GetAllowCursorLock() ? mode : kCursorLockNone; }

    // The display modes there are; none without a windowing layer.
    virtual Resolutions GetResolutions(int display, bool notLargerThanDesktop) const;
    using ScreenManager::GetResolutions;
    // Gives up the current mode.
    virtual void ReleaseMode() {}

    // A 640 x 480 back buffer without a window; true.
    bool SwitchToBatchmode();

protected:
    bool m_ShowCursor = true;
    CursorLockMode m_LockCursor = kCursorLockNone;
};

class ScreenManagerOSXStandalone : public ScreenManagerOSX
{
};
