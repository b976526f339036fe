// Start and shutdown of the managed runtime, and the script classes the
// engine calls by name. The runtime is not embedded yet: start-up reports that
// it did not start and the engine runs without scripts.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

// Prints the assembly search folders and the configuration folder, then
// starts the runtime; false when it did not start (start-up goes on).
bool InitializeMonoFromMain(const std::vector<std::string>& assemblyFolders, const std::string& configFolder, int argc, const char** argv,
                            bool enableDebugger);
// Shuts the runtime down; nothing to do when it never started.
void CleanupMono();
bool IsMonoInitialized();

// Script classes resolved when the runtime starts; null while it is absent.
struct CommonScriptingClasses
{
    // "SendMouseEvents", whose "DoSendMouseEvents" the frame calls.
    MonoClass* sendMouseEvents = nullptr;
};

const CommonScriptingClasses& GetCommonScriptingClasses();
