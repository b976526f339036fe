// The loops of the two screen-space lighting paths. The light pre-pass loop
// (path 2) draws each object's normals into a buffer, adds every visible
// light into a light buffer and draws every object again over it; the
// deferred loop (path 3) draws each object once into four G-buffer targets
// and adds every light into the fourth. Objects whose shader has no pass of
// the path go to forwardObjects, which the dispatch draws with the forward
// loop afterwards. Both read the graphics settings' light shaders; without
// one the deferred loop draws nothing and the pre-pass loop no lighting.
#pragma once

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoopSorters.h"

void DoDeferredRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects,
                          dynamic_array<RenderObjectData>& forwardObjects, RenderTexture*& depthTexture,
                          RenderTexture*& depthNormalsTexture, const ActiveLights& lights, bool linear, bool& depthWasCopied);
void DoPrePassRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects,
                         dynamic_array<RenderObjectData>& forwardObjects, RenderTexture*& depthTexture, RenderTexture*& depthNormalsTexture,
                         const ActiveLights& lights, bool linear, bool& depthWasCopied);

// The orders both loops sort their objects in once: layering, queue,
// lightmaps, static batches (larger first), material; within one material
// the nearer first (a NaN distance counts as the farthest) and, for the
// pre-pass loop, the larger sort priority.
struct RenderPrePassObjectSorter
{
    bool operator()(const RenderObjectData& a, const RenderObjectData& b) const;
};
struct RenderDeferredObjectSorter
{
    bool operator()(const RenderObjectData& a, const RenderObjectData& b) const;
};

// The light materials the loops made from the graphics settings (null until
// made); tests look at them.
Material* GetPrePassLightMaterial();
Material* GetDeferredLightMaterial();
// Destroys both light materials, so that the next frame makes them again.
void ResetDeferredLightMaterialsForTesting();
