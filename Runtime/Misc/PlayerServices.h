// Small services of the player that other parts call: opening the player
// log, the start-up pause for attaching a debugger and script strings as
// shader property names.
#pragma once

#include <string>

#include "Runtime/Scripting/ICallString.h"

// Opens the player log with the system's default application; nothing
// waits for it and a failure is not reported.
void DeveloperConsole_OpenConsoleFile();
// When "ORVIK_GIVE_CHANCE_TO_ATTACH_DEBUGGER" is set (any value), shows a
// blocking "attach a debugger" alert, once per process.
void GiveDebuggerChanceToAttachIfRequired();
// The interned shader property identifier of a script string; -1 for null.
int ScriptingStringToProperty(ICallString& name);

// Opens the file with the system's default application (xdg-open), the
// path handed over as one argument: no shell sees it. False when the opener
// could not be started.
bool OpenFileWithDefaultApplication(const std::string& path);
