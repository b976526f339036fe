/*
 * Provides two independent geometry helpers that keep no state: a pairwise distance filter over
 * positions, and barycentric weights computed from a triangle projected onto an axis plane.
 */
#include "Runtime/Camera/LightProbeUtils.h"

#include <cmath>

namespace LightProbeUtils
{
void RemoveDuplicateLightProbePositions(const Vector3f* positions, int count, dynamic_array<Vector3f>& out)
{
    out.clear_dealloc();
    // One float step above the float nearest 0.05 squared.
    const float threshold = 0.05f * 0.05f;
    for (int i = 0; i < count; ++i)
    {
        bool duplicate = false;
        // Comparing with inputs rather than kept positions lets drops chain: for x = 0, 0.04 and
        // 0.08, the third goes because of the second, although the second was dropped itself.
        for (int j = 0; j < i && !duplicate; ++j)
        {
            const float dx = positions[i].x - positions[j].x;
            const float dy = positions[i].y - positions[j].y;
            const float dz = positions[i].z - positions[j].z;
            duplicate = (dy * dy + dx * dx) + dz * dz < threshold;
        }
        if (!duplicate)
            out.push_back(positions[i]);
    }
}

Vector3f BarycentricCoordinates3DTriangle(const Vector3f* triangle, const Vector3f& point)
{
    const Vector3f& a = triangle[0];
    const Vector3f& b = triangle[1];
    const Vector3f& c = triangle[2];
    const Vector3f n = Cross(b - a, c - a);
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // The plane coordinates (s, t) of the projection that keeps the most area.
    int s, t;
    // The divisor is the normal's largest component, signed to match area() in that plane; y is
    // negated because the (x, z) order flips the orientation.
    float denominator;
    if (ax >= ay && ax >= az)
        s = 1, t = 2, denominator = n.x;
    else if (ay >= ax && ay >= az)
        s = 0, t = 2, denominator = -n.y;
    else
        s = 0, t = 1, denominator = n.z;
    // A degenerate triangle has no area to divide by.
    if (denominator == 0.0f)
        return Vector3f(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f);
    auto area = [s, t](const Vector3f& p, const Vector3f& q, const Vector3f& r)
    { return (p[s] - q[s]) * (q[t] - r[t]) - (q[s] - r[s]) * (p[t] - q[t]); };
    // For (0,0,0), (1,0,0), (0,1,0) and point (0.25, 0.25, 0), the divisor is 1, u = 0.5, v = 0.25
    // and w = 0.25.
    const float u = area(point, b, c) / denominator;
    const float v = area(point, c, a) / denominator;
    return Vector3f(u, v, 1.0f - u - v);
}
} // namespace LightProbeUtils
