// Start and stop of the platform's input devices (keyboard, mouse and
// joysticks). Devices are not read yet: there is nothing to open or close.
#pragma once

inline void InputInit() {}
inline void InputShutdown() {}
