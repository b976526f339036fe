/*
 * Reduces a segment, given as a ray with a length or as two end points, to its start and half
 * vector, so both overloads share one box test.
 */
#include "Runtime/Interfaces/IRaycast.h"

#include <cmath>

#include "Runtime/Geometry/Intersection.h"

namespace
{
bool SegmentBoxOverlapsAny(const Vector3f& start, const Vector3f& half, const AABB* boxes, size_t count)
{
    // Half may be negative, extents must not: from (4,0,0) to (0,0,0), half is (-2,0,0), centre
    // (2,0,0), extent (2,0,0).
    const AABB segment(start + half, Vector3f(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)));
    for (size_t i = 0; i < count; ++i)
    {
        // Compares boxes, not the line itself: a segment from (0,0,0) to (4,4,0) also reports a
        // small box at (3,1,0), which it misses.
        if (IntersectAABBAABBInclusive(segment, boxes[i]))
            return true;
    }
    return false;
}
} // namespace

bool IRaycast::Raycast(const Ray&, float, uint32_t, RaycastHit&) const
{
    return false;
}

int IRaycast::BatchIntersect(const dynamic_array<BatchedRaycast>&, dynamic_array<BatchedRaycastResult>&, uint32_t, bool) const
{
    return 0;
}

bool IRaycast::IntersectAny(const Ray& ray, float length, const AABB* boxes, size_t count) const
{
    return SegmentBoxOverlapsAny(ray.GetOrigin(), ray.GetDirection() * length * 0.5f, boxes, count);
}

bool IRaycast::IntersectAny(const BatchedRaycast& cast, const AABB* boxes, size_t count) const
{
    return SegmentBoxOverlapsAny(cast.start, (cast.end - cast.start) * 0.5f, boxes, count);
}

MinMaxAABB IRaycast::ComputeBatchAABB(const dynamic_array<BatchedRaycast>& casts) const
{
    MinMaxAABB box;
    for (const BatchedRaycast& cast : casts)
    {
        box.Encapsulate(cast.start);
        box.Encapsulate(cast.end);
    }
    return box;
}
