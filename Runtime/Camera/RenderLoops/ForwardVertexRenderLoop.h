// The vertex-lit rendering path's loop: a list of render records drawn with
// their shader's vertex-lit sub-shader, lit by up to eight fixed-function
// vertex lights and lightmaps. No pixel lights, shadows, spherical harmonics
// or reflection probes. Per-object light lists live in one flat buffer, the
// passes are two-word records sorted by the vertex-lit sorters, and equal
// consecutive states are drawn through the batch renderer. Main thread only.
#pragma once

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoopSorters.h"

class LightmapSettings;

// Whether a pass of the light mode is drawn by the vertex-lit loop: "ALWAYS";
// "VERTEX" for an object without lightmap; for a lightmapped one
// "VERTEXLMRGBM" when the device takes RGBM lightmaps, else "VERTEXLM".
bool IsVertexLitPassUsable(int lightMode, bool lightmapped, bool rgbmLightmaps);

// Whether the static lightmap index names an entry of the settings' lightmap
// list whose lightmap is set (an index past the list is not lightmapped).
bool HasVertexLitLightmap(const LightmapSettings* settings, UInt16 staticLightmapIndex);

// The device takes RGBM lightmaps: 3 or more fixed-function texture units and
// the capability set.
bool DeviceUsesRGBMLightmaps();

// Draws the list: every record with the vertex-lit sub-shader of its shader
// (chosen here when the record has none), its usable passes sorted opaque or
// transparent, the camera cleared first when asked.
void DoForwardVertexRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, bool opaque,
                               const ActiveLights& lights, bool linear, bool clearFirst);
