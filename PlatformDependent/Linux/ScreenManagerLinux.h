// The platform's screen manager. ScreenManagerOSX talks to the displays
// (display modes, the mode switch, cursor visibility and lock, DPI, batch
// mode) through SDL's video layer; ScreenManagerOSXStandalone adds the player
// window and the OpenGL context of each mode: a display-mode switch, a
// full-screen window (rendering through a smaller offscreen framebuffer that
// is scaled up when the sizes differ) or a plain window. Without the window
// system (batch mode, tests) only the batch set-up works and resolution
// switches report failure.
#pragma once

#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Math/Vector2.h"

struct GraphicsContextGL;
struct SDL_Window;

// Whether the system has window full screen (SDL's desktop full screen: always
// once the window system is up). Cached.
bool SupportsLionFullscreen();
// True when full screen switches the display mode (no window full screen, or
// "macFullscreenMode" 0). Cached on the first call.
bool MustSwitchResolutionForFullscreenMode();
// "resizableWindow" and window full screen.
bool AllowResizeableWindow();

// Adds a mode to a resolution list, or updates the refresh rate of the entry
// of the same size (the preferred rate wins; without one the higher).
void AddResolutionOrReplace(const ScreenManager::Resolution& resolution, int refreshRate, ScreenManager::Resolutions& list,
                            int preferredRefreshRate);

class ScreenManagerOSX : public ScreenManager
{
public:
    ScreenManagerOSX();

    Resolution GetCurrentResolution() const override;
    bool GetShowCursor() const override { return m_ShowCursor; }
    void SetShowCursor(bool show) override;
    CursorLockMode GetLockCursor() const override { return m_LockCursor; }
    void SetLockCursor(CursorLockMode mode) override;
    float GetDPI() const override;

    // The display modes (32-bit, sorted by width then height); with
    // notLargerThanDesktop only those within the desktop's mode.
    virtual Resolutions GetResolutions(int preferredRefreshRate, bool notLargerThanDesktop) const;
    using ScreenManager::GetResolutions;
    // Gives up the current mode: the display's own mode comes back.
    virtual void ReleaseMode();

    // A 640 x 480 back buffer without a window; true.
    bool SwitchToBatchmode();

    // Switches the window to the exact display mode; false (logged) when the
    // display has no such mode.
    bool SetFullscreenMode(GraphicsContextGL* context, int width, int height, int refreshRate);
    // Tries the closest modes in turn; width and height become the mode set.
    bool SetFullscreenResolutionRobustly(int& width, int& height, int refreshRate, bool flag, GraphicsContextGL* context);
    // Adopts a new mode: context, size, statistics, cursor, the white clear.
    void DidChangeScreenMode(int width, int height, bool fullscreen, GraphicsContextGL* context);

    const Resolution& GetDesktopResolution() const { return m_DesktopResolution; }

protected:
    // The window the display mode is switched for (null: none yet).
    virtual SDL_Window* GetModeWindow() const { return nullptr; }

    bool m_ShowCursor = true;
    CursorLockMode m_LockCursor = kCursorLockNone;
    bool m_CursorShown = true;
    Resolution m_DesktopResolution;
    int m_LockCursorPosition[2] = {0, 0};
    // Where the window was before it went full screen (x, y, width, height).
    int m_WindowedRect[4] = {0, 0, 0, 0};
};

class ScreenManagerOSXStandalone : public ScreenManagerOSX
{
public:
    ~ScreenManagerOSXStandalone() override;

    bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate) override;
    Resolutions GetResolutions(int preferredRefreshRate, bool notLargerThanDesktop) const override;
    using ScreenManagerOSX::GetResolutions;
    void ReleaseMode() override;
    void SetLockCursor(CursorLockMode mode) override;
    void SetCursorInsideWindow(bool inside) override;
    bool IsMultiDisplayEnabled() const override { return m_MultiDisplayEnabled; }

    // The window: made on first use, resized when windowed, its full-screen
    // state set.
    void CreateAndShowWindow(int width, int height, bool fullscreen);
    void ReleaseWindow();
    SDL_Window* GetWindow() const { return m_Window; }
    // Desktop full screen on or off when the window's state differs.
    void SetLionFullscreen(bool fullscreen);
    bool IsWindowFullscreenStyle() const;

    // Renders width x height into an offscreen framebuffer scaled up to the
    // window at present time.
    void SetupDownscaledFullscreenFBO(int width, int height);
    // The present step's scale-up (the context's present hook).
    void PreBlit();
    bool HasDownscaledFramebuffer() const { return m_DownscaledFramebuffer != 0; }

    Vector2f GetMouseScale() const;
    Vector2f GetMouseOrigin() const;
    bool ActivateMultiDisplay();

    // The user resized the window (the application loop routes the event);
    // ignored in full screen.
    void WindowDidResize(int width, int height);

protected:
    SDL_Window* GetModeWindow() const override { return m_Window; }

private:
    SDL_Window* m_Window = nullptr;
    GraphicsContextGL* m_WindowContext = nullptr;
    unsigned int m_DownscaledFramebuffer = 0;
    unsigned int m_DownscaledTexture = 0;
    unsigned int m_MultisampleFramebuffer = 0;
    unsigned int m_MultisampleColorbuffer = 0;
    unsigned int m_DepthStencilbuffer = 0;
    bool m_MultiDisplayEnabled = false;
    // True while the window's own full-screen change is applied (its
    // resize events are the change's, not the user's).
    bool m_ApplyingMode = false;
};

// Asks "Do you really want to quit?" (Quit / Cancel) over the window; true
// for Quit. Tests replace the question with an answer of their own.
bool AskQuitQuestion(SDL_Window* window);
void SetQuitQuestionForTesting(bool (*answer)());
// The user closed the window: input is reset and, when the answer is Quit,
// the input manager's quit request is raised (the next frame quits).
void HandleWindowCloseRequest();
