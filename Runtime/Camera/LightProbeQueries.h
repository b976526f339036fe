// What the light selection and the render loops ask of light probes for one
// renderer: whether it is lit by them, its interpolated (or fixed) probe
// lighting, and the spherical harmonics it is drawn with.
#pragma once

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/SphericalHarmonics.h"

class BaseRenderer;
struct VisibleNode;

// True when the renderer's probe usage is 1 (blend probes) and blendProbes
// is on, or 2 (one fixed probe) and fixedProbe is on, and it has neither a
// static nor a real-time lightmap.
bool IsUsingLightProbesForRendering(const BaseRenderer& renderer, bool blendProbes, bool fixedProbe);

// Usage 2: the fixed probe (false when it does not exist). Usage 1: the
// probes interpolated at the anchor's position, or at the bounds' centre when
// the anchor does not resolve to a transform; the renderer's last
// tetrahedron is read and updated. Any other usage: false, out untouched.
bool GetLightProbeCoefficients(BaseRenderer& renderer, const AABB& worldBounds, SphericalHarmonicsL2& out);

// With useProbes on and probe lighting found for the node's renderer (from
// its world bounds), that lighting; otherwise a copy of the ambient probe.
void GetAmbientAndLightProbeSHConstants(const VisibleNode& node, const SphericalHarmonicsL2& ambient, bool useProbes,
                                        SphericalHarmonicsL2& out);
