// The window system under the player: SDL's video layer (X11 under a desktop
// or Xvfb; its offscreen driver where no X server runs). It is started by the
// windowed player before graphics, so that the GL contexts can be made on the
// same display as the windows.
#pragma once

struct SDL_Window;

// Set by "popupwindow": the window has no title bar or frame.
extern bool g_PopUpWindowStyle;

// Starts SDL's video (no signal handlers of its own: SIGTERM and SIGINT stay
// the player's) and, on X11, puts the GL contexts on the window system.
// False (logged) when no video driver starts.
bool InitializeWindowSystem();
bool IsWindowSystemInitialized();
void ShutdownWindowSystem();
// "x11", "offscreen", ...; empty before start.
const char* GetWindowSystemDriver();

// The player window, titled "Orvik Player", with the visual the contexts'
// config needs; null (logged) on failure.
SDL_Window* CreatePlayerWindow(int width, int height, unsigned int flags);
void DestroyPlayerWindow(SDL_Window* window);
// After a change of desktop full screen: without a window manager (Xvfb)
// nobody resizes the window, so the player places it itself over the display
// (full screen) or back at its windowed place and size.
void PlaceFullscreenWindow(SDL_Window* window, bool fullscreen, int x, int y, int width, int height);
// Lets the window system deliver what a window change produced.
void PumpWindowEvents();

// The modal question "Do you really want to quit?" with the buttons "Quit"
// (Return) and "Cancel" (Escape); true for Quit, and when no message box can
// be shown (logged).
bool ShowQuitMessageBox(SDL_Window* parent);
bool IsQuitQuestionOpen();
