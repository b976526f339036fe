// SIGTERM and SIGINT ask the player to quit, as closing the window does: the
// handler only notes the signal, and the frame loop hands it to the input
// manager's quit request once per frame, where a script may still cancel it.
#pragma once

// Installs the handlers for SIGTERM and SIGINT (sigaction). Returns false and
// logs when the system refuses.
bool InstallQuitSignalHandlers();
// Puts back the dispositions that were in place before the install.
void UninstallQuitSignalHandlers();
// True when a quit signal arrived since the last ProcessPendingQuitSignal.
bool IsQuitSignalPending();
// Once per frame on the main thread: a pending signal raises the input
// manager's quit request (the signal stays pending while no input manager
// exists). Returns true when a request was raised.
bool ProcessPendingQuitSignal();
