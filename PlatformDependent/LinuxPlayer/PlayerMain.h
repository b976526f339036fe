// The player's process: start-up switches, the ordered engine start-up, the
// frames and the quit. In batch mode the frames run back to back inside
// PlayerMain until a quit request is accepted.
#pragma once

// Set by "force-gl-ref": the OpenGL pixel format asks for the software renderer.
extern bool g_ForceGLRefDevice;
// Set by "popupwindow": the window has no title bar or frame.
extern bool g_PopUpWindow;
// True while the start-up resolution dialog may be shown.
extern bool gIsConfiguring;

// The whole life of the process; returns only when the frame driver returns.
int PlayerMain(int argc, char** argv);
// Brings the engine up in its fixed order; on failure prints one console
// line and ends the process with status 1.
void SetupOrvikPlayer(bool batchMode, int argc, char** argv);
// Asks the engine to quit: false when a script cancelled the quit, else the
// engine is torn down and the process ends with status 0.
bool DoQuit();
