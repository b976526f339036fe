// Text helpers for GLSL programs: array uniforms by the name the driver
// reports, and the per-stage blocks of a combined program source.
#pragma once

#include <cstddef>
#include <string>

// Whether a uniform the driver reports is an array: its reported size is
// above 1, or its name ends in "[0]" (then isArrayName is set too).
bool IsShaderParameterArray(const char* name, size_t nameLength, int reportedArraySize, bool* isArrayName);

namespace glsl
{
// The bodies of every block of source guarded by "#ifdef <defineName>",
// concatenated; remainder (when given) receives the source without them.
std::string ExtractDefineBlock(const std::string& defineName, const std::string& source, std::string* remainder);
} // namespace glsl
