// Helpers between the engine's objects and the animation core.
#pragma once

#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

namespace OrvikEngine
{
namespace Animation
{
// The CRC-32 of the text, recorded in the table of strings under that
// identifier unless the table already has an entry for it (the first one
// stays).
UInt32 ProccessString(std::map<UInt32, OrvikStr>& table, const OrvikStr& text);
// The text recorded under the identifier, or "".
OrvikStr FindString(const std::map<UInt32, OrvikStr>& table, UInt32 id);
// "source -> destination", "Entry" standing for an empty source and "Exit"
// for an empty destination.
OrvikStr BuildTransitionName(const OrvikStr& source, const OrvikStr& destination);
// The last component of a path whose backslashes count as "/"; NoExt also
// drops its extension.
OrvikStr FileName(const OrvikStr& path);
OrvikStr FileNameNoExt(const OrvikStr& path);
} // namespace Animation
} // namespace OrvikEngine
