// Fills a script's List<ReflectionProbeBlendInfo> with the probes that
// reflect on a world box, for the renderer's and the terrain's calls.
#pragma once

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class Transform;

// Raises the null-reference exception for a null list and the argument
// exception for a list of another element type. The list's item array is
// kept when long enough (elements past the count keep what they held),
// otherwise replaced; its count is set and its version incremented.
void FillReflectionProbeBlendInfoList(MonoObject* result, const AABB& bounds, const Transform* anchor, int usage);
