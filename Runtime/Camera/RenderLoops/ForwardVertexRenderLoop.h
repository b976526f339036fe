// The vertex-lit rendering path's loop: a list of render records drawn with
// their vertex-lit sub-shader.
#pragma once

#include "Runtime/Camera/RenderLoops/RenderLoop.h"

// Not built yet: the loop clears the camera when asked first and draws nothing.
void DoForwardVertexRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, bool opaque,
                               const ActiveLights& lights, bool linear, bool clearFirst);
