// Joysticks and game pads through SDL's joystick subsystem: the device list
// (rebuilt whenever a device comes or goes), and their buttons, axes and hats
// turned into the input manager's key states and joystick positions once per
// frame. Main thread only.
#pragma once

#include <string>
#include <vector>

union SDL_Event;

// Buttons become key states and axes positions. The subsystem starts on the
// first read; a rebuilt device list makes the next read reset input first.
void InputReadJoysticks();
// Takes the joystick events: hot-plug rebuilds the list, values are queued
// for the next read. False for other events.
bool InputProcessJoystickEvent(const SDL_Event& event);
// Closes the devices and stops the subsystem.
void ShutdownJoysticks();

// The names of the joysticks; entry n names joystick n + 1.
void GetJoystickNames(std::vector<std::string>& names);
// "joystick %d axis %d", or "joystick axis %d" for joystick 0 (any joystick):
// SDL does not name axes.
std::string GetJoystickAxisName(int joystick, int axis);
// The label of a key code: "Left Mouse", "Right Mouse" and "Middle Mouse" for
// mouse buttons 0 to 2, else its name in the key-name table (SDL does not name
// joystick buttons either).
std::string GetNiceKeyname(int key);

// An axis value from its range onto -1 to 1; 0 for an empty range.
float NormalizeJoystickAxis(int value, int min, int max);
// A hat's direction (0 up, clockwise to 7 up-left, 8 and above centred) as
// the positions of its x and y axes; false (nothing to write) when negative.
bool HatToAxes(int value, float& x, float& y);
// SDL's hat bits as that direction.
int SDLHatToDirection(int hat);
