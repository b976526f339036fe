// The internal calls that reach the player core ("OrvikEngine.GameObject",
// "OrvikEngine.Time", "OrvikEngine.Application") and the services the
// scripting host's bindings call up into: installed before the managed
// runtime starts.
#pragma once

void InstallPlayerCoreBindings();
