// The input page of the start-up dialog: its rows (the input manager's key
// and joystick axes), the capture of a key, button or joystick axis for a
// new binding with its small panel window, and whether Alt is held at start.
// Main thread only, before the frames start.
#pragma once

#include <string>

class InputAxis;
struct SDL_Window;

// The rows of the input page: every axis of type 0 (keys and buttons) or 2
// (joystick axis) in the manager's order takes one row, and a second one for
// its negative direction when its negative key is set.
int GetInputRowCount();
// The axis of a row and whether the row stands for its negative direction;
// null for a row past the end or without an input manager.
InputAxis* GetRowAxis(int row, bool* negative);

// Whether an Alt key is held now, from the X server's key map; false when
// the window system is not X11.
bool IsOptionKeyHeld();

// One input frame of a capture: ends the input manager's frame, takes the
// queued SDL key, mouse-button and joystick events into it, then reads the
// joysticks and the mouse.
void ReadConfigurationInput();
// Waits until no key goes down any more, then until one does, and returns
// its code (0 without an input manager). Its panel asks "Press the button or
// key for "<name>""; without a panel the capture still runs.
int GetConfigureButton(const std::string& name);
// Waits until no key goes down any more, then until a joystick axis (joystick
// 1 and up) moves more than 0.3 from where it was: true with its joystick and
// axis. Escape or the left mouse button held gives up: false.
bool GetConfigureJoyAxis(const std::string& name, int* joystick, int* axis);

// A centred window of the given size that is drawn through its SDL surface,
// kept in plain X memory (no GL context of SDL's own beside the engine's);
// null without the window system.
SDL_Window* CreateSurfaceWindow(const char* title, int width, int height);

// Called once per pass of the start-up dialog's modal loops ("ScreenSelector"
// and "KeyConfig"), before it waits for events: tests drive the dialog by
// pushing SDL events from it.
typedef void (*ScreenSelectorStepHook)(const char* loop, int step);
void SetScreenSelectorStepHook(ScreenSelectorStepHook hook);
void CallScreenSelectorStepHook(const char* loop, int step);
