// The benchmarks start the engine as the player does: the player's module
// table is handed to the module manager as the program starts, before any
// benchmark registers the engine's classes (the benchmark library's main runs
// them).
#include "Runtime/Export/StaticModules.h"

namespace
{
[[maybe_unused]] const bool s_ModulesInstalled = (ProvideStaticallyLinkedModules(), true);
} // namespace
