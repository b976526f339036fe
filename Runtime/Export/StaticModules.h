// The statically linked modules of the player: one ordered table in this
// library, handed to the module manager as a program starts.
#pragma once

// Hands the table to the module manager (ModuleManager::Load registers it);
// called by every program that starts the engine, before anything loads the
// modules: the player entry, and the tools, tests, benchmarks and fuzz
// targets that register the engine's classes or start the player core.
void ProvideStaticallyLinkedModules();
