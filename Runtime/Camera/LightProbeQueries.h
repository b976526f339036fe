// What the light selection asks of light probes: whether a renderer is lit
// by them and its interpolated coefficients. Probe lighting is not built yet:
// no renderer uses probes and no coefficients are found.
#pragma once

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/SphericalHarmonics.h"

class BaseRenderer;

inline bool IsUsingLightProbesForRendering(const BaseRenderer& renderer, bool hasTetrahedra, bool probesBaked)
{
    (void)renderer;
    return hasTetrahedra && probesBaked && false;
}

inline bool GetLightProbeCoefficients(const BaseRenderer& renderer, const AABB& worldBounds, SphericalHarmonicsL2& out)
{
    (void)renderer, (void)worldBounds, (void)out;
    return false;
}
