#include "PlatformDependent/Linux/PlayerWindow.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>

#include "PlatformDependent/Linux/GfxDeviceGL/ContextGL.h"
#include "Runtime/Utilities/LogAssert.h"

bool g_PopUpWindowStyle = false;

namespace
{
bool s_VideoStarted = false;
bool s_QuestionOpen = false;
} // namespace

bool InitializeWindowSystem()
{
    if (s_VideoStarted)
        return true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Closing the player window asks first; it never quits by itself.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        ErrorStringMsg("Could not start the window system: %s", SDL_GetError());
        return false;
    }
    s_VideoStarted = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    printf_console("Window system: %s\n", driver != nullptr ? driver : "none");
    // The contexts go on the X display when there is one; otherwise they stay
    // surfaceless and windows show nothing of their own.
    if (driver != nullptr && std::strcmp(driver, "x11") == 0)
        UseWindowSystemForContextsGL();
    return true;
}

bool IsWindowSystemInitialized()
{
    return s_VideoStarted;
}

void ShutdownWindowSystem()
{
    if (!s_VideoStarted)
        return;
    // All of SDL: its D-Bus connection goes only with the whole library.
    SDL_Quit();
    s_VideoStarted = false;
}

const char* GetWindowSystemDriver()
{
    const char* driver = s_VideoStarted ? SDL_GetCurrentVideoDriver() : nullptr;
    return driver != nullptr ? driver : "";
}

SDL_Window* CreatePlayerWindow(int width, int height, unsigned int flags)
{
    // The window must have the visual of the contexts' config, or no window
    // surface can be made for it.
    const int visual = GetWindowVisualIDGL();
    char visualText[32] = "";
    if (visual != 0)
        std::snprintf(visualText, sizeof(visualText), "%d", visual);
    SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, visualText);
    SDL_Window* window = SDL_CreateWindow("Orvik Player", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (window == nullptr)
        ErrorStringMsg("Could not create the player window: %s", SDL_GetError());
    return window;
}

void DestroyPlayerWindow(SDL_Window* window)
{
    if (window != nullptr)
        SDL_DestroyWindow(window);
}

void PlaceFullscreenWindow(SDL_Window* window, bool fullscreen, int x, int y, int width, int height)
{
    (void)fullscreen;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || width <= 0 || height <= 0 || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0)
        return;
    if (attributes.x == x && attributes.y == y && attributes.width == width && attributes.height == height)
        return;
    XMoveResizeWindow(info.info.x11.display, info.info.x11.window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(info.info.x11.display, False);
}

void PumpWindowEvents()
{
    if (s_VideoStarted)
        SDL_PumpEvents();
}

bool ShowQuitMessageBox(SDL_Window* parent)
{
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Quit"},
    };
    SDL_MessageBoxData data = {};
    data.flags = SDL_MESSAGEBOX_INFORMATION;
    data.window = parent;
    data.title = "Do you really want to quit?";
    data.message = "";
    data.numbuttons = 2;
    data.buttons = buttons;
    int chosen = 0;
    s_QuestionOpen = true;
    const int result = SDL_ShowMessageBox(&data, &chosen);
    s_QuestionOpen = false;
    if (result != 0)
    {
        // Without the question the window could never be closed: the close
        // goes on to the quit, which scripts may still cancel.
        ErrorStringMsg("Could not ask whether to quit: %s", SDL_GetError());
        return true;
    }
    return chosen == 1;
}

bool IsQuitQuestionOpen()
{
    return s_QuestionOpen;
}
