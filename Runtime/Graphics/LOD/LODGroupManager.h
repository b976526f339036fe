// The LOD group manager: per camera, the LOD mask and fade of every LOD group.
// Only the per-renderer fade that culling computes is here so far; groups,
// their registration and the mask selection come with the LOD groups.
#pragma once

#include <cstdint>

class LODGroupManager
{
public:
    // A renderer's signed fade value from its group's entry in the camera's
    // masks and fades: 0 outside LOD groups and for no fade, negative for a
    // percentage fade of one LOD, positive for a cross-fade between two.
    // Pure: any thread may call it.
    static float CalculateLODFade(uint32_t lodGroupIndex, uint32_t rendererLODMask, const uint8_t* masks, const float* fades);
};
