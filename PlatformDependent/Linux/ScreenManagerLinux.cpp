/*
 * Moves the player between a window, a full-screen window over the desktop and a switched display
 * mode, and keeps the GL context, the default framebuffer and the render manager's window
 * rectangle in step. SetResolutionImmediate drives it: it drops what the old mode left, makes a
 * context for the one SDL window, applies the mode and ends in DidChangeScreenMode, which
 * publishes the final size. When a full-screen window is larger than the requested image, drawing
 * goes to a smaller framebuffer that PreBlit, called through the present hook, scales up to the
 * window. gDefaultFBOGL is the shared state that says where the engine's default drawing lands, so
 * each step that creates or deletes a framebuffer also updates it. The end of the code handles the
 * quit question and the lifetime of the global manager.
 */
#include "PlatformDependent/Linux/ScreenManagerLinux.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <algorithm>

#include "PlatformDependent/Linux/GfxDeviceGL/ContextGL.h"
#include "PlatformDependent/Linux/PlayerWindow.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengl/GLDispatch.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Settings/PlayerPrefs.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"

extern ScreenManager* gScreenManager;

namespace
{
// What the screen manager reads of the player settings and the quality
// level; each reads as the settings' default without them.
bool ReadResizableWindow()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->resizableWindow;
}

// 0 switches the display mode, 1 full-screen window, 2 full-screen window
// with the desktop's panels.
int ReadMacFullscreenMode()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->macFullscreenMode : PlayerSettings().macFullscreenMode;
}

// Every size is supported without player settings.
bool PlayerSettingsSupportResolution(int width, int height)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings == nullptr || settings->DoesSupportResolution(width, height);
}

int ReadVSyncCount()
{
    const QualitySettings::QualitySetting* level = GetCurrentQualitySettingPtr();
    return level != nullptr ? level->vSyncCount : 0;
}

bool IsLinearColorSpace()
{
    return GetActiveColorSpace() == 1;
}

// The display the player's window is on (the first one before it exists).
int CurrentDisplayIndex(SDL_Window* window)
{
    const int index = window != nullptr ? SDL_GetWindowDisplayIndex(window) : 0;
    // SDL reports failure as a negative index; falling back to display 0 keeps the callers from
    // passing an invalid index on.
    return index < 0 ? 0 : index;
}

SDL_Rect DisplayBounds(SDL_Window* window)
{
    SDL_Rect bounds = {0, 0, 0, 0};
    // The size fallback matches GetCurrentResolution: 640 x 480 at the origin without SDL video or
    // when the query fails, so callers can centre against it without a check.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDisplayBounds(CurrentDisplayIndex(window), &bounds) != 0)
    {
        bounds.w = 640;
        bounds.h = 480;
    }
    return bounds;
}

bool IsDirect32BitMode(const SDL_DisplayMode& mode)
{
    // SDL counts only the used bits, so the common 32-bit layout with an unused byte reports 24; a
    // limit of 32 would reject it. A 565 mode reports 16 and is dropped.
    return SDL_BITSPERPIXEL(mode.format) >= 24 && !SDL_ISPIXELFORMAT_INDEXED(mode.format);
}

// Null means that the real message box is shown; AskQuitQuestion looks here first.
bool (*s_QuitQuestionForTesting)() = nullptr;

// The present hook is a plain function without an instance, so it looks the manager up at each
// present. The cast gives null for another kind of manager, or none, and the hook then does
// nothing.
void PreBlitHook()
{
    if (ScreenManagerOSXStandalone* screen = dynamic_cast<ScreenManagerOSXStandalone*>(GetScreenManagerPtr()))
        screen->PreBlit();
}
} // namespace

bool SupportsLionFullscreen()
{
    return IsWindowSystemInitialized();
}

bool MustSwitchResolutionForFullscreenMode()
{
    // Decided at the first call and kept for the life of the process: a later change of the
    // setting has no effect, and the window system has to be up before anyone asks.
    static const bool s_MustSwitch = !SupportsLionFullscreen() || ReadMacFullscreenMode() == 0;
    return s_MustSwitch;
}

bool AllowResizeableWindow()
{
    return ReadResizableWindow() && SupportsLionFullscreen();
}

// Keeps one entry per size. With a preferred rate of 0 the highest rate wins: 1920 x 1080 at 60
// and then at 144 gives 144. With a preferred rate of 60, an entry first seen at 144 changes to 60
// once that mode turns up, and any other rate leaves it alone.
void AddResolutionOrReplace(const ScreenManager::Resolution& resolution, int refreshRate, ScreenManager::Resolutions& list,
                            int preferredRefreshRate)
{
    bool found = false;
    for (ScreenManager::Resolution& entry : list)
    {
        if (entry.width != resolution.width || entry.height != resolution.height)
            continue;
        found = true;
        if (preferredRefreshRate != 0)
        {
            if (refreshRate == preferredRefreshRate)
                entry.refreshRate = preferredRefreshRate;
        }
        else if (refreshRate > entry.refreshRate)
            entry.refreshRate = refreshRate;
    }
    if (!found)
    {
        // A new size is listed at its own rate even if that is not the preferred one, so a size is
        // not lost just because the display lacks that rate for it.
        ScreenManager::Resolution added = resolution;
        added.refreshRate = refreshRate;
        list.push_back(added);
    }
}

// ---- ScreenManagerOSX ----

ScreenManagerOSX::ScreenManagerOSX()
{
    // Taken before this object has switched any mode, so it stands for the desktop itself. It
    // later limits GetResolutions and sizes ActivateMultiDisplay; if SDL video is not running yet,
    // it is the 640 x 480 at 60 fallback.
    m_DesktopResolution = GetCurrentResolution();
}

ScreenManager::Resolution ScreenManagerOSX::GetCurrentResolution() const
{
    Resolution resolution;
    SDL_DisplayMode mode;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetCurrentDisplayMode(CurrentDisplayIndex(GetModeWindow()), &mode) != 0)
    {
        resolution.width = 640;
        resolution.height = 480;
        resolution.refreshRate = 60;
        return resolution;
    }
    resolution.width = mode.w;
    resolution.height = mode.h;
    resolution.refreshRate = mode.refresh_rate;
    return resolution;
}

// Lists the display's usable modes, one per size and sorted by width and then height, for example
// 1280 x 720, 1280 x 1024, 1920 x 1080. The list is empty without SDL video, and a display that
// reports no modes ends the process.
ScreenManager::Resolutions ScreenManagerOSX::GetResolutions(int preferredRefreshRate, bool notLargerThanDesktop) const
{
    Resolutions list;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return list;
    const int display = CurrentDisplayIndex(GetModeWindow());
    const int count = SDL_GetNumDisplayModes(display);
    if (count <= 0)
    {
        printf_console("Display is invalid\n");
        std::exit(1);
    }
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(display, i, &mode) != 0 || !IsDirect32BitMode(mode))
            continue;
        if (!PlayerSettingsSupportResolution(mode.w, mode.h))
            continue;
        // One larger value is enough to drop a mode: on a 1920 x 1080 desktop at 60, a 1280 x 720
        // mode at 75 is left out because of its rate.
        if (notLargerThanDesktop && (mode.h > m_DesktopResolution.height || mode.w > m_DesktopResolution.width ||
                                     mode.refresh_rate > m_DesktopResolution.refreshRate))
            continue;
        Resolution resolution;
        resolution.width = mode.w;
        resolution.height = mode.h;
        AddResolutionOrReplace(resolution, mode.refresh_rate, list, preferredRefreshRate);
    }
    const Resolution current = GetCurrentResolution();
    // The current mode bypasses the format and desktop limits above. Passing its own rate as the
    // preferred one makes an existing entry of that size take the rate in use now. With an empty
    // list it is added even if the player settings do not support it, so the result has at least
    // one entry.
    if (list.empty() || PlayerSettingsSupportResolution(current.width, current.height))
        AddResolutionOrReplace(current, current.refreshRate, list, current.refreshRate);
    std::stable_sort(list.begin(), list.end(),
                     [](const Resolution& a, const Resolution& b) { return a.width != b.width ? a.width < b.width : a.height < b.height; });
    return list;
}

void ScreenManagerOSX::ReleaseMode()
{
    // The display's own mode comes back when the window leaves the switched
    // mode (SDL restores the desktop mode).
    if (SDL_Window* window = GetModeWindow())
    {
        // SDL_WINDOW_FULLSCREEN_DESKTOP contains the SDL_WINDOW_FULLSCREEN bit plus one of its
        // own. Masking with both and comparing with the plain flag matches only a switched mode,
        // so a full-screen window over the desktop is left as it is.
        if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN)
        {
            SDL_SetWindowFullscreen(window, 0);
            // The rectangle was saved by SetFullscreenMode on the way in. It is applied after
            // leaving full screen, so that it acts on the ordinary window.
            PlaceFullscreenWindow(window, false, m_WindowedRect[0], m_WindowedRect[1], m_WindowedRect[2], m_WindowedRect[3]);
        }
    }
}

// Sets the bookkeeping to a fixed 640 x 480 without touching a window or context, and still tells
// the listeners, so that code which reads the screen size finds a valid one.
bool ScreenManagerOSX::SwitchToBatchmode()
{
    m_IsFullscreen = false;
    m_Width = 640;
    m_Height = 480;
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
    if (IsGfxDevice())
        GetGfxDevice().GetFrameStats().SetScreenParams(640, 480, 4, 4, 4, 0);
    CallDidSwitchResolutions();
    return true;
}

// Switches the display to exactly this size and rate; it does not look for a near match, which is
// the job of SetFullscreenResolutionRobustly. The context is not used. On failure it logs and
// returns false, and the caller picks another mode or a window.
bool ScreenManagerOSX::SetFullscreenMode(GraphicsContextGL*, int width, int height, int refreshRate)
{
    printf_console("Switching to %dx%d fullscreen\n", width, height);
    SDL_Window* window = GetModeWindow();
    const int display = CurrentDisplayIndex(window);
    const int count = SDL_GetNumDisplayModes(display);
    int chosen = -1;
    SDL_DisplayMode mode = {};
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode candidate;
        if (SDL_GetDisplayMode(display, i, &candidate) == 0 && candidate.w == width && candidate.h == height &&
            candidate.refresh_rate == refreshRate && IsDirect32BitMode(candidate))
        {
            // The search goes on after a match, so among modes that differ only in pixel format
            // the last one is taken.
            chosen = i;
            mode = candidate;
        }
    }
    if (chosen < 0 || window == nullptr)
    {
        ErrorString("Could not find requested mode.\n");
        return false;
    }
    // Saved only when coming from a window. Going from one full-screen mode to another would
    // otherwise overwrite the windowed rectangle with a full-screen one, and ReleaseMode would
    // restore that.
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) == 0)
    {
        SDL_GetWindowPosition(window, &m_WindowedRect[0], &m_WindowedRect[1]);
        SDL_GetWindowSize(window, &m_WindowedRect[2], &m_WindowedRect[3]);
    }
    // The display mode is set first because SDL uses the window's stored mode at the moment it
    // enters full screen.
    if (SDL_SetWindowDisplayMode(window, &mode) != 0 || SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0)
    {
        ErrorStringMsg("%s\n", SDL_GetError());
        return false;
    }
    const SDL_Rect bounds = DisplayBounds(window);
    PlaceFullscreenWindow(window, true, bounds.x, bounds.y, width, height);
    return true;
}

// Tries the listed mode closest to the request, and after each failure removes it and tries the
// next closest. Every round either returns or shortens the list, so the loop ends. Width and
// height receive the mode really set and are left alone when false is returned. A refresh rate of
// 0 selects the highest rate listed for each size.
bool ScreenManagerOSX::SetFullscreenResolutionRobustly(int& width, int& height, int refreshRate, bool flag, GraphicsContextGL* context)
{
    // The display's modes (the const list; the engine-facing one is empty).
    Resolutions list = static_cast<const ScreenManagerOSX*>(this)->GetResolutions(refreshRate, flag);
    for (;;)
    {
        const int i = FindClosestResolution(list, width, height);
        if (i < 0)
            return false;
        if (SetFullscreenMode(context, list[i].width, list[i].height, list[i].refreshRate))
        {
            width = list[i].width;
            height = list[i].height;
            return true;
        }
        printf_console("Switching to %d x%d failed! Trying second best guess.\n", width, height);
        list.erase(list.begin() + i);
    }
}

// Publishes a finished switch. The context is made current first because every GL call below acts
// on the current one, and the size and full-screen fields are stored before the cursor update and
// the listeners, which may read them.
void ScreenManagerOSX::DidChangeScreenMode(int width, int height, bool fullscreen, GraphicsContextGL* context)
{
    ActivateGraphicsContext(context, false, 0);
    SetMainGraphicsContext(context);
    // The back buffer of the new context: its window (framebuffer 0), or its
    // own offscreen framebuffer without a window system.
    gDefaultFBOGL = context != nullptr ? context->framebuffer : 0;
    BindDefaultFramebufferGL();
    SetDefaultFramebufferSizeGL(width, height);
    m_IsFullscreen = fullscreen;
    m_Width = width;
    m_Height = height;
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));
    // Read after the default framebuffer is bound, since GL reports the sample count of the bound
    // framebuffer. It stays 0 without multisample support.
    GLint samples = 0;
    if (gGraphicsCaps.hasMultiSample)
        gGL.GetIntegerv(GL_SAMPLES_ARB, &samples);
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        device.GetFrameStats().SetScreenParams(width, height, 4, 4, 4, samples);
        // Applies the stored wish again, because the result depends on the full-screen state that
        // has just changed: a hidden cursor outside a window is shown, but in full screen it stays
        // hidden.
        SetShowCursor(m_ShowCursor);
        device.SetViewport(RectT<int>(0, 0, width, height));
        device.Clear(kGfxClearAll, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0);
    }
    CallDidSwitchResolutions();
}

// Keeps the wish in m_ShowCursor apart from the real state in m_CursorShown. A wish to hide is
// overruled when hiding is not allowed, or when the player is windowed and the cursor is outside
// the window, so that the user does not lose it over the desktop.
void ScreenManagerOSX::SetShowCursor(bool show)
{
    m_ShowCursor = show;
    bool visible = show || !GetAllowCursorHide();
    if (!IsFullScreen() && !GetCursorInsideWindow())
        visible = true;
    if (visible == m_CursorShown)
        return;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    m_CursorShown = visible;
}

void ScreenManagerOSX::SetLockCursor(CursorLockMode mode)
{
    // When locking is not allowed, a request for any mode counts as none, which also releases a
    // lock already held once this is called again.
    const CursorLockMode effective = GetAllowCursorLock() ? mode : kCursorLockNone;
    if (effective == m_LockCursor)
        return;
    m_LockCursor = effective;
    const bool video = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (effective == kCursorLocked)
    {
        if (video)
        {
            // The position was computed by the derived SetLockCursor just before. The cursor is
            // moved there before relative mode starts, because from then on SDL reports motion
            // instead of moving the pointer.
            SDL_WarpMouseGlobal(m_LockCursorPosition[0], m_LockCursorPosition[1]);
            SDL_SetRelativeMouseMode(SDL_TRUE);
        }
        // SetShowCursor overwrites m_ShowCursor, so the wish is put back after the forced hide.
        // With a wish of true, locking hides the cursor and unlocking shows it again through the
        // branch below.
        const bool wish = m_ShowCursor;
        SetShowCursor(false);
        m_ShowCursor = wish;
    }
    else
    {
        if (video)
            SDL_SetRelativeMouseMode(SDL_FALSE);
        SetShowCursor(m_ShowCursor);
    }
}

// Returns the horizontal density; 0 means unknown, either without SDL video or when the display
// does not report it.
float ScreenManagerOSX::GetDPI() const
{
    float dpi = 0.0f;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDisplayDPI(CurrentDisplayIndex(GetModeWindow()), nullptr, &dpi, nullptr) != 0)
        return 0.0f;
    return dpi;
}

// ---- ScreenManagerOSXStandalone ----

ScreenManagerOSXStandalone::~ScreenManagerOSXStandalone()
{
    // The mode goes first: its framebuffers can only be deleted while the main context lives, and
    // ReleaseWindow destroys that context together with the window.
    ReleaseMode();
    ReleaseWindow();
}

bool ScreenManagerOSXStandalone::IsWindowFullscreenStyle() const
{
    // Both bits have to be set; a switched mode has only the plain full-screen bit and therefore
    // gives false.
    return m_Window != nullptr && (SDL_GetWindowFlags(m_Window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void ScreenManagerOSXStandalone::SetLionFullscreen(bool fullscreen)
{
    if (m_Window == nullptr || IsWindowFullscreenStyle() == fullscreen)
        return;
    // WindowDidResize returns at once while this is set, so size reports caused by the change do
    // not start a second mode switch inside this one.
    m_ApplyingMode = true;
    if (fullscreen)
    {
        // The window's place has to be read before the switch; afterwards SDL would report the
        // full-screen rectangle, and leaving full screen could not restore the old one.
        SDL_GetWindowPosition(m_Window, &m_WindowedRect[0], &m_WindowedRect[1]);
        SDL_GetWindowSize(m_Window, &m_WindowedRect[2], &m_WindowedRect[3]);
    }
    SDL_SetWindowFullscreen(m_Window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    const SDL_Rect display = DisplayBounds(m_Window);
    if (fullscreen)
        PlaceFullscreenWindow(m_Window, true, display.x, display.y, display.w, display.h);
    else
        PlaceFullscreenWindow(m_Window, false, m_WindowedRect[0], m_WindowedRect[1], m_WindowedRect[2], m_WindowedRect[3]);
    m_ApplyingMode = false;
}

namespace
{
// A mode switch makes GL calls on the main thread: with a render thread it
// holds the device's thread binding meanwhile (the render thread has then
// executed everything before, and takes the new main context back after).
struct RenderThreadDeviceScope
{
    // The device is null unless the threaded mode is in use, and then both ends of the scope do
    // nothing. Scopes nest: SetResolutionImmediate holds one while ReleaseMode opens another.
    RenderThreadDeviceScope() : device(GetGfxThreadingMode() == kGfxThreadingModeThreaded ? GetUncheckedGfxDevice() : nullptr)
    {
        if (device != nullptr)
            device->AcquireThreadOwnership();
    }
    ~RenderThreadDeviceScope()
    {
        if (device != nullptr)
            device->ReleaseThreadOwnership();
    }
    // A copy would release the same ownership a second time.
    RenderThreadDeviceScope(const RenderThreadDeviceScope&) = delete;
    RenderThreadDeviceScope& operator=(const RenderThreadDeviceScope&) = delete;
    GfxDevice* device;
};
} // namespace

// Performs the whole switch and returns false if no window or context could be made, or without a
// window system. The new context is complete before the old main one is destroyed, so a failure in
// between leaves the old one in place. Width, height and fullscreen change on the way to what was
// really achieved, and those values are saved and published.
bool ScreenManagerOSXStandalone::SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate)
{
    if (IsGfxDevice())
        GetGfxDevice().FinishRendering();
    if (IsBatchmode() || !IsWindowSystemInitialized())
        return false;
    RenderThreadDeviceScope deviceScope;
    // Sizes come from scripts and preferences: a window is at least 1 x 1
    // and at most what a framebuffer holds.
    width = std::clamp(width, 1, 16384);
    height = std::clamp(height, 1, 16384);
    const bool mustSwitch = MustSwitchResolutionForFullscreenMode();
    // The full-screen window style is entered or left first, so the steps below find the window in
    // its final style. It does not apply when full screen means switching the display mode.
    if (SupportsLionFullscreen() && !mustSwitch && IsWindowFullscreenStyle() != fullscreen)
        SetLionFullscreen(fullscreen);

    // Must come before the new context: the smaller framebuffer's GL names belong to the old
    // context, which is still the main one here.
    ReleaseMode();

    // A window context draws through its window's surface: the window is made
    // before the context (it is kept across modes).
    if (m_Window == nullptr)
        CreateAndShowWindow(width, height, false);
    if (m_Window == nullptr)
        return false;
    int samples = -1;
    GraphicsContextGL* context = nullptr;
    if (IsWindowSystemContextGL())
    {
        // SDL fills the window info only if the version field is set beforehand. The GL context is
        // made on the X11 window itself, so any other subsystem counts as a failure.
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        context = ORVIK_NEW(GraphicsContextGL, kMemGfxDevice)();
        if (!SDL_GetWindowWMInfo(m_Window, &info) || info.subsystem != SDL_SYSWM_X11 ||
            !MakeWindowContextGL(context, static_cast<unsigned long>(info.info.x11.window), width, height))
        {
            ORVIK_DELETE(context, kMemGfxDevice);
            return false;
        }
    }
    else
    {
        context = MakeNewContext(width, height, fullscreen && mustSwitch, true, false, kDepthFormat24, &samples);
        if (context == nullptr)
            return false;
    }
    SetSyncToVBL(context, ReadVSyncCount());

    if (fullscreen && mustSwitch)
    {
        // Width and height come back as the mode that was chosen, which may differ from the
        // request; the later steps use those.
        if (!SetFullscreenResolutionRobustly(width, height, refreshRate, false, context))
        {
            // The mode could not be set: give the display back and go on in
            // a window.
            ScreenManagerOSX::ReleaseMode();
            fullscreen = false;
        }
    }
    if (!fullscreen || !mustSwitch)
    {
        CreateAndShowWindow(width, height, fullscreen);
        // The window manager may grant another size than requested, so the real one is read back.
        // In a full-screen window the request is kept, as it may be meant to be smaller than the
        // display.
        if (!fullscreen)
            SDL_GetWindowSize(m_Window, &width, &height);
    }
    m_IsFullscreen = fullscreen;

    // The previous context goes only now, and m_WindowContext is replaced right after so that it
    // does not keep pointing at the destroyed one.
    DestroyMainContextGL();
    m_WindowContext = context;

    // Stored after the mode is settled, so the preferences hold the size and state that worked,
    // not the ones asked for.
    PlayerPrefs::SetInt("Screenmanager Resolution Width", width);
    PlayerPrefs::SetInt("Screenmanager Resolution Height", height);
    PlayerPrefs::SetInt("Screenmanager Is Fullscreen mode", fullscreen ? 1 : 0);

    DidChangeScreenMode(width, height, fullscreen, context);

    gDefaultFBOGL = context->framebuffer;
    BindDefaultFramebufferGL();
    SetPresentHookGL(PreBlitHook);

    if (fullscreen && !mustSwitch)
    {
        const SDL_Rect bounds = DisplayBounds(m_Window);
        // A 1280 x 720 request on a 1920 x 1080 display gets its own framebuffer; a 1920 x 1080
        // request draws straight to the window. This has to follow DidChangeScreenMode, which
        // points gDefaultFBOGL back at the context's own framebuffer.
        if (bounds.w != width || bounds.h != height)
            SetupDownscaledFullscreenFBO(width, height);
    }
    return true;
}

ScreenManager::Resolutions ScreenManagerOSXStandalone::GetResolutions(int preferredRefreshRate, bool notLargerThanDesktop) const
{
    // A full-screen window cannot exceed the desktop, so larger modes are offered only when full
    // screen switches the display mode.
    return ScreenManagerOSX::GetResolutions(preferredRefreshRate, notLargerThanDesktop || !MustSwitchResolutionForFullscreenMode());
}

void ScreenManagerOSXStandalone::ReleaseMode()
{
    RenderThreadDeviceScope deviceScope;
    // GL names can only be deleted with a context. Without one the deletes are skipped, and the
    // fields are still cleared below.
    if (IsGfxDevice() && GetMainGraphicsContext() != nullptr)
    {
        gGL.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        if (m_DownscaledFramebuffer != 0)
            gGL.DeleteFramebuffersEXT(1, &m_DownscaledFramebuffer);
        if (m_MultisampleFramebuffer != 0)
            gGL.DeleteFramebuffersEXT(1, &m_MultisampleFramebuffer);
        if (m_MultisampleColorbuffer != 0)
            gGL.DeleteRenderbuffersEXT(1, &m_MultisampleColorbuffer);
        if (m_DepthStencilbuffer != 0)
            gGL.DeleteRenderbuffersEXT(1, &m_DepthStencilbuffer);
        if (m_DownscaledTexture != 0)
        {
            // The engine's texture ID is unmapped before its GL texture is deleted, so that it
            // does not lead to a dead name, or to another texture that GL later gives the same
            // name.
            if (HasBlitTexture())
                TextureIdMap::RemoveTexture(GetBlitTexture()->GetTextureID());
            gGL.DeleteTextures(1, &m_DownscaledTexture);
        }
    }
    // Zero means that no such object exists. It makes a second release harmless and makes PreBlit
    // return early.
    m_DownscaledFramebuffer = m_MultisampleFramebuffer = m_MultisampleColorbuffer = m_DepthStencilbuffer = m_DownscaledTexture = 0;
    // If drawing was directed to the framebuffer just deleted, it goes back to the context's own.
    if (gDefaultFBOGL != 0 && m_WindowContext != nullptr && gDefaultFBOGL != m_WindowContext->framebuffer)
        gDefaultFBOGL = m_WindowContext->framebuffer;
    ScreenManagerOSX::ReleaseMode();
}

void ScreenManagerOSXStandalone::CreateAndShowWindow(int width, int height, bool fullscreen)
{
    const SDL_Rect display = DisplayBounds(m_Window);
    // The window is made once and then reused across modes, so the resizable and borderless flags
    // are read only here and later setting changes do not reach an existing window.
    if (m_Window == nullptr)
    {
        Uint32 flags = SDL_WINDOW_SHOWN;
        if (AllowResizeableWindow())
            flags |= SDL_WINDOW_RESIZABLE;
        if (g_PopUpWindowStyle)
            flags |= SDL_WINDOW_BORDERLESS;
        m_Window = CreatePlayerWindow(width, height, flags);
        if (m_Window == nullptr)
            return;
        // Centred, its top 50 below the display's top when there is room.
        int frameWidth = width, frameHeight = height;
        SDL_GetWindowSize(m_Window, &frameWidth, &frameHeight);
        // On a display 1080 high, a window 720 high leaves 360 and is placed 50 down; one 1040
        // high leaves 40 and sits at the very top.
        int room = display.h - frameHeight;
        if (room > 60)
            room = 50;
        else
            room = 0;
        SDL_SetWindowPosition(m_Window, display.x + (display.w - frameWidth) / 2, display.y + room);
    }
    if (!fullscreen)
    {
        int contentWidth = 0, contentHeight = 0;
        SDL_GetWindowSize(m_Window, &contentWidth, &contentHeight);
        // Resizing only on a real difference avoids needless size events; the flag keeps
        // WindowDidResize from answering the ones it does cause.
        if (contentWidth != width || contentHeight != height)
        {
            m_ApplyingMode = true;
            SDL_SetWindowSize(m_Window, width, height);
            m_ApplyingMode = false;
        }
    }
    if (SupportsLionFullscreen() && !MustSwitchResolutionForFullscreenMode())
        SetLionFullscreen(fullscreen);
    PumpWindowEvents();
}

void ScreenManagerOSXStandalone::ReleaseWindow()
{
    if (m_Window == nullptr)
        return;
    RenderThreadDeviceScope deviceScope;
    // The window's surface goes with its contexts, before the window.
    if (m_WindowContext != nullptr && GetMainGraphicsContext() == m_WindowContext)
        DestroyMainContextGL();
    m_WindowContext = nullptr;
    // The hook would otherwise run PreBlit for a window that no longer exists.
    SetPresentHookGL(nullptr);
    DestroyPlayerWindow(m_Window);
    m_Window = nullptr;
}

// Makes the smaller image as a texture with a depth and stencil buffer, and redirects default
// drawing to it. It needs the new context to be current and the old objects released, since the
// member names are overwritten.
void ScreenManagerOSXStandalone::SetupDownscaledFullscreenFBO(int width, int height)
{
    // The GL dispatch has no multisampled renderbuffer storage: the smaller
    // image is drawn without anti-aliasing.
    // The blit texture carries the engine-side size of the image; its GL
    // texture is this framebuffer's colour.
    LowerResBlitTexture* blit = GetBlitTexture();
    blit->SetDataSize(width, height);
    // In linear colour space the sRGB format lets GL encode on write and decode on sampling, which
    // keeps precision in dark tones with 8 bits per channel.
    const GLenum internalFormat = IsLinearColorSpace() ? GL_SRGB8_ALPHA8_EXT : GL_RGBA8;
    gGL.GenTextures(1, &m_DownscaledTexture);
    gGL.BindTexture(GL_TEXTURE_2D, m_DownscaledTexture);
    gGL.TexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // GL's default minification filter expects mipmaps; with only level 0 the texture would be
    // incomplete and could not be sampled. Linear filtering also smooths the enlargement.
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gGL.BindTexture(GL_TEXTURE_2D, 0);
    gGL.GenFramebuffersEXT(1, &m_DownscaledFramebuffer);
    gGL.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, m_DownscaledFramebuffer);
    gGL.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, m_DownscaledTexture, 0);
    // The blit material samples the engine's texture ID, and this mapping makes that ID resolve to
    // the framebuffer's colour.
    TextureIdMap::UpdateTexture(blit->GetTextureID(), static_cast<intptr_t>(m_DownscaledTexture));
    gDefaultFBOGL = m_DownscaledFramebuffer;
    gGL.GenRenderbuffersEXT(1, &m_DepthStencilbuffer);
    gGL.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, m_DepthStencilbuffer);
    gGL.RenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH24_STENCIL8_EXT, width, height);
    // One packed buffer serves both depth and stencil, so it is attached at both points.
    gGL.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, m_DepthStencilbuffer);
    gGL.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, m_DepthStencilbuffer);
    gGL.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    // The frame begins white in the smaller image as it does in a window.
    gGL.Viewport(0, 0, width, height);
    gGL.ClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    gGL.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // The raw GL calls above bypassed the device, so its cached bindings and viewport no longer
    // match GL and have to be forgotten.
    if (IsGfxDevice())
        GetGfxDevice().InvalidateState();
}

// Runs at present time and copies the smaller image to the window. It does nothing when drawing
// already goes to framebuffer 0 or no smaller framebuffer exists.
void ScreenManagerOSXStandalone::PreBlit()
{
    if (gDefaultFBOGL == 0 || m_DownscaledFramebuffer == 0)
        return;
    const unsigned int entry = gDefaultFBOGL;
    if (m_MultisampleFramebuffer != 0)
    {
        gGL.BindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, m_MultisampleFramebuffer);
        gGL.BindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, m_DownscaledFramebuffer);
        gGL.BlitFramebufferEXT(0, 0, m_Width, m_Height, 0, 0, m_Width, m_Height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    // While the quad is drawn, the default framebuffer has to mean the window. The saved value
    // returns at the end, so the next frame is drawn into the smaller image again.
    gDefaultFBOGL = 0;
    // The smaller image scaled up to the whole window, filtered.
    int windowWidth = m_Width, windowHeight = m_Height;
    if (m_Window != nullptr)
        SDL_GetWindowSize(m_Window, &windowWidth, &windowHeight);
    // A scissor rectangle left over from the frame would cut off the quad and the blit alike, so
    // the test is off for the copy and restored only if it was on.
    GLboolean scissor = gGL.IsEnabled(GL_SCISSOR_TEST);
    if (scissor)
        gGL.Disable(GL_SCISSOR_TEST);
    gGL.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    GfxDevice* real = GetUncheckedRealGfxDevice();
    if (m_BlitMaterial != nullptr && real != nullptr)
    {
        // One quad over the window with the blit material the present made
        // current (it samples the blit texture, this framebuffer's colour).
        GfxDevice& device = *real;
        Matrix4x4f projection, identity;
        // Maps 0 to 1 on both axes onto the viewport, so a quad of size 1 x 1 fills the window
        // whatever its size.
        projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
        identity.SetIdentity();
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(identity);
        device.SetWorldMatrix(identity);
        device.SetViewport(RectT<int>(0, 0, windowWidth, windowHeight));
        // Sampling the sRGB texture yields linear values, so they are encoded again on the way to
        // the window; the switch is turned off afterwards so it does not affect later draws.
        if (IsLinearColorSpace())
            device.SetSRGBWrite(true);
        GraphicsHelper::DrawQuad(device, nullptr, false, 1.0f, 1.0f);
        if (IsLinearColorSpace())
            device.SetSRGBWrite(false);
    }
    else
    {
        // Without the blit material (no built-in resources), a plain
        // filtered copy.
        gGL.BindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, m_DownscaledFramebuffer);
        gGL.BindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, 0);
        if (IsLinearColorSpace())
            gGL.Enable(GL_FRAMEBUFFER_SRGB_EXT);
        // Source and target sizes differ here, for example 1280 x 720 to 1920 x 1080, so the
        // linear filter does the scaling.
        gGL.BlitFramebufferEXT(0, 0, m_Width, m_Height, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        if (IsLinearColorSpace())
            gGL.Disable(GL_FRAMEBUFFER_SRGB_EXT);
        gGL.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    }
    if (scissor)
        gGL.Enable(GL_SCISSOR_TEST);
    gDefaultFBOGL = entry;
}

// Computes the centre before the base class warps the cursor to it. The values are desktop
// coordinates: a window at 100, 50 of size 1280 x 720 gives 740, 410.
void ScreenManagerOSXStandalone::SetLockCursor(CursorLockMode mode)
{
    if (mode == kCursorLocked)
    {
        if (m_Window != nullptr)
        {
            int x = 0, y = 0, w = 0, h = 0;
            SDL_GetWindowPosition(m_Window, &x, &y);
            SDL_GetWindowSize(m_Window, &w, &h);
            m_LockCursorPosition[0] = x + w / 2;
            m_LockCursorPosition[1] = y + h / 2;
        }
        else
        {
            const SDL_Rect display = DisplayBounds(nullptr);
            m_LockCursorPosition[0] = display.x + display.w / 2;
            m_LockCursorPosition[1] = display.y + display.h / 2;
        }
    }
    ScreenManagerOSX::SetLockCursor(mode);
}

void ScreenManagerOSXStandalone::SetCursorInsideWindow(bool inside)
{
    // While the quit question is open the cursor counts as outside, so in windowed mode
    // SetShowCursor keeps it visible for answering.
    ScreenManager::SetCursorInsideWindow(IsQuitQuestionOpen() ? false : inside);
}

// Converts window coordinates to image coordinates. With a 1280 x 720 image in a 1920 x 1080
// window the factor is about 0.667, so window x 960 becomes 640. A switched display mode, a
// missing window or an empty size gives 1.
Vector2f ScreenManagerOSXStandalone::GetMouseScale() const
{
    if (!MustSwitchResolutionForFullscreenMode() && m_Window != nullptr)
    {
        int w = 0, h = 0;
        SDL_GetWindowSize(m_Window, &w, &h);
        if (w > 0 && h > 0)
            return Vector2f(static_cast<float>(m_Width) / static_cast<float>(w), static_cast<float>(m_Height) / static_cast<float>(h));
    }
    return Vector2f(1.0f, 1.0f);
}

Vector2f ScreenManagerOSXStandalone::GetMouseOrigin() const
{
    if (m_Window == nullptr)
        return Vector2f(0.0f, 0.0f);
    int x = 0, y = 0;
    SDL_GetWindowPosition(m_Window, &x, &y);
    // SDL's coordinates already have their origin at the top left.
    return Vector2f(static_cast<float>(x), static_cast<float>(y));
}

bool ScreenManagerOSXStandalone::ActivateMultiDisplay()
{
    // Success is remembered and later calls do nothing; after a failure the next call tries again.
    if (m_MultiDisplayEnabled)
        return true;
    m_MultiDisplayEnabled = SetResolutionImmediate(m_DesktopResolution.width, m_DesktopResolution.height, true, 0);
    return m_MultiDisplayEnabled;
}

void ScreenManagerOSXStandalone::WindowDidResize(int width, int height)
{
    // Full screen (a window over the display, or a switched mode) takes no
    // size from its window.
    if (m_ApplyingMode || m_Window == nullptr || (SDL_GetWindowFlags(m_Window) & SDL_WINDOW_FULLSCREEN) != 0)
        return;
    // SetResolutionImmediate stores the size it reached, so a later event that reports that same
    // size ends here instead of starting another switch.
    if (width == m_Width && height == m_Height)
        return;
    SetResolutionImmediate(width, height, IsFullScreen(), 0);
}

// ---- the quit question ----

void SetQuitQuestionForTesting(bool (*answer)())
{
    s_QuitQuestionForTesting = answer;
}

// Returns true when the player should quit. A test answer replaces the message box entirely, and
// setting it back to null brings the box back.
bool AskQuitQuestion(SDL_Window* window)
{
    if (s_QuitQuestionForTesting != nullptr)
        return s_QuitQuestionForTesting();
    return ShowQuitMessageBox(window);
}

// Input is reset before the question, so that axes held at that moment do not carry over while the
// box waits for an answer. Only a yes with an input manager present raises the quit request.
void HandleWindowCloseRequest()
{
    InputManager* input = GetInputManagerPtr();
    if (input != nullptr)
        input->ResetInputAxes();
    ScreenManagerOSXStandalone* screen = dynamic_cast<ScreenManagerOSXStandalone*>(GetScreenManagerPtr());
    if (AskQuitQuestion(screen != nullptr ? screen->GetWindow() : nullptr) && input != nullptr)
        input->QuitApplication();
}

void InitScreenManager()
{
    // A repeated call keeps the existing manager, and with it the window and context it owns.
    if (gScreenManager != nullptr)
        return;
    gScreenManager = ORVIK_NEW(ScreenManagerOSXStandalone, kMemManager)();
}

void ReleaseScreenManager()
{
    // The destructor still uses the GL context and the SDL window, so this has to run before SDL
    // shuts down.
    ORVIK_DELETE(gScreenManager, kMemManager);
}
