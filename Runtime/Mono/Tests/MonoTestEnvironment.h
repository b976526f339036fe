// The runtime of the scripting tests: started once for the whole program (it
// cannot start twice in a process), in a data folder whose Managed/ holds the
// core libraries, the engine assembly and the test scripts; the scripting
// manager has loaded them before the first test.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class MonoManager;

// The console lines of the runtime's start-up and of the assembly loading.
const std::vector<std::string>& MonoStartupLines();
const std::vector<std::string>& MonoLoadingLines();
bool MonoStarted();
MonoManager& TestMonoManager();
// A class of the test scripts (Assembly-CSharp.dll), global namespace.
MonoClass* TestScriptClass(const char* name);
