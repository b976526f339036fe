// The forward rendering path's loop: a list of render records drawn with
// their forward base and additive passes.
#pragma once

#include "Runtime/Camera/RenderLoops/RenderLoop.h"

// Not built yet: the loop clears the camera when asked first and draws nothing.
void DoForwardShaderRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, bool opaque,
                               bool disableDynamicBatching, const ActiveLights& lights, bool linear, bool clearFirst);
