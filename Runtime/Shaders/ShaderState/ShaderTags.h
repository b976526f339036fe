// Shader tag names and values as numbers: one process-wide table that
// compares texts without regard to ASCII case and keeps the spelling of the
// first registration.
#pragma once

#include <string>

namespace Kromel
{
// The id of a text, registering it when new (ids 0, 1, 2, ...).
int GetShaderTagID(const std::string& text);
// The text of an id, or "<unknown tag>".
std::string GetShaderTagName(int id);
// Empties the table; ids start at 0 again.
void ClearShaderTags();
} // namespace Kromel
