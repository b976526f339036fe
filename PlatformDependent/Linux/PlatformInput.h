// The platform side of the input: SDL's keyboard scancodes turned into the
// engine's key codes through one table, SDL's mouse and text events turned
// into the input manager's state and the GUI's events, read once per frame.
// Main thread only.
#pragma once

#include <string>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

struct InputEvent;
struct Touch;
union SDL_Event;

// Fills the key table (the keyboard layout is applied once the window system
// is up) and clears the mouse accumulators.
void InputInit();
void InputShutdown();

// The engine key code of an SDL scancode; 0 for one outside the table or
// unmapped. Applies the keyboard layout first when it can and has not yet.
int MapSDLScancodeToKey(int scancode);
// Sets the character keys from the current keyboard layout (what
// SDL_GetKeyFromScancode says the key prints); needs SDL's video started.
void InputApplyKeyboardLayout();
// SDL's key modifiers as the GUI event's modifier bits.
int ConvertSDLModifiers(unsigned mod);
// An SDL mouse button (1 left, 2 middle, 3 right, 4 and 5 the side buttons,
// further ones in order) as the engine's button number (0 left, 1 right,
// 2 middle, 3, 4, ...); -1 for none.
int ConvertSDLMouseButton(int button);

// Relative pointer movement of one motion event, window pixels, y down.
void InputProcessMouseMove(float dx, float dy);
// Once per frame: the frame's mouse movement into the input manager.
void InputReadMouseState();
// Once per frame: the pointer's place into the input manager (origin at the
// bottom left of the screen).
void InputReadMousePosition();
// Once per frame while active: whether an input method composes, and where
// its candidate window goes.
void InputGetKeyboardIMEMode();
// Nothing to reset: SDL keeps no pending text between events.
inline void ResetUnicodeInput() {}

// The touch and motion interface scripts reach: a desktop has no touch screen
// and no accelerometer. No touches; GetTouch copies nothing and answers false;
// multi-touch stays off.
Vector3f GetAcceleration();
size_t GetTouchCount();
bool GetTouch(unsigned index, Touch& out);
bool IsMultiTouchEnabled();
void SetMultiTouchEnabled(bool enabled);

// The GUI event of an SDL mouse, wheel or key event in a view of the given
// height (pixels, y down). Other events give kIgnore; so does a wheel event
// with no movement.
void InputEventFromSDL(const SDL_Event& event, float viewHeight, InputEvent& out);
// At most maxBytes of text cut back to the last whole UTF-8 character, with
// invalid sequences dropped.
std::string CleanUTF8Text(const char* text, size_t maxBytes);
