// Helpers between the engine's objects and the animation core.
#pragma once

#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"

namespace OrvikEngine
{
namespace Animation
{
// The CRC-32 of the text, recorded in the table of strings under that
// identifier unless the table already has an entry for it (the first one
// stays).
UInt32 ProccessString(std::map<UInt32, OrvikStr>& table, const OrvikStr& text);
} // namespace Animation
} // namespace OrvikEngine
