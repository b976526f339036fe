// The deferred and light pre-pass paths' loops. Until they are built they
// draw nothing and hand every record back as one the forward loop draws, as
// they do for objects without their sub-shader, so the scene still shows.
#pragma once

#include "Runtime/Camera/RenderLoops/RenderLoop.h"

void DoDeferredRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects,
                          dynamic_array<RenderObjectData>& forwardObjects, RenderTexture*& depthTexture,
                          RenderTexture*& depthNormalsTexture, const ActiveLights& lights, bool linear, bool& depthWasCopied);
void DoPrePassRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects,
                         dynamic_array<RenderObjectData>& forwardObjects, RenderTexture*& depthTexture, RenderTexture*& depthNormalsTexture,
                         const ActiveLights& lights, bool linear, bool& depthWasCopied);
