// Geometry helpers of light probes: dropping near-duplicate probe positions,
// and the barycentric coordinates of a point in a triangle in 3D (the outer
// cells of the probe interpolation).
#pragma once

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace LightProbeUtils
{
// Keeps, in order, the positions not within 0.05 of any earlier input
// position (dropped ones included).
void RemoveDuplicateLightProbePositions(const Vector3f* positions, int count, dynamic_array<Vector3f>& out);
// (u, v, w) of `point` against triangle[0..2], by projected areas; u + v + w = 1.
// A degenerate triangle gives equal thirds.
Vector3f BarycentricCoordinates3DTriangle(const Vector3f* triangle, const Vector3f& point);
} // namespace LightProbeUtils
