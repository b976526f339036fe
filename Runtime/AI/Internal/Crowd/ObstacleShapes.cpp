/*
 * Reduces boxes and capsules to flat shapes in the x-z plane within a height band, and measures
 * how deep an upright cylinder sinks into them. Boxes go through CalculatePointsFromClippedBox,
 * which gathers the points of the slice, and then CalculateConvexHull, which orders them
 * clockwise; the expansion and overlap code depends on that winding. Capsules become one or two
 * circle centres with a common radius in CalculateClippedCapsule. In the flat points y holds the
 * world z.
 */
#include "Runtime/AI/Internal/Crowd/ObstacleShapes.h"

#include <algorithm>
#include <cmath>

namespace
{
// The box edges as corner pairs.
const int kBoxEdges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7}, {7, 6}, {6, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// Positive when the path o, a, b turns counter-clockwise, zero when the points are in line.
inline float HullCross(const Vector2f& o, const Vector2f& a, const Vector2f& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

inline float Cross2(float ax, float az, float bx, float bz)
{
    return ax * bz - az * bx;
}

// The parameter of a height along a capsule's straight part.
inline float CapsuleParameter(float numerator, float denominator)
{
    // A level or zero-length capsule has no height to divide by and yields its upper end. The
    // negated test also catches NaN.
    if (!(denominator > 1e-6f))
        return 1.0f;
    return std::clamp(numerator / denominator, 0.0f, 1.0f);
}

// Takes x, y, z points and writes only x and z.
inline void PointAlong(float* out, const float* a, const float* b, float t)
{
    out[0] = a[0] + (b[0] - a[0]) * t;
    out[1] = a[2] + (b[2] - a[2]) * t;
}
} // namespace

void CalcBoxWorldExtents(float* out, const float* extents, const float* xAxis, const float* yAxis, const float* zAxis)
{
    // Absolute values add up the farthest reach of each axis, whichever corner that is. Half sizes
    // 2 and 1 turned by 45 degrees reach 0.707 * 2 + 0.707 * 1 = 2.12. The axes must have unit
    // length.
    for (int k = 0; k < 3; ++k)
        out[k] = std::fabs(xAxis[k]) * extents[0] + std::fabs(yAxis[k]) * extents[1] + std::fabs(zAxis[k]) * extents[2];
}

// The y extent includes the round cap: (0.5, 2, 0.3) gives radius 0.5 and half length 1.5. When
// the radius exceeds the y extent the half length stops at 0 and a sphere remains.
void FitCapsuleToExtents(float* radius, float* halfLength, const float* extents)
{
    *radius = std::max(extents[0], extents[2]);
    *halfLength = std::max(extents[1] - *radius, 0.0f);
}

void CalcCapsuleWorldExtents(float* out, const float* extents, const float*, const float* yAxis, const float*)
{
    float radius;
    float halfLength;
    FitCapsuleToExtents(&radius, &halfLength, extents);
    for (int k = 0; k < 3; ++k)
        out[k] = std::fabs(yAxis[k]) * halfLength + radius;
}

void CalculatePointsFromClippedBox(dtFootprint& points, const float* corners, int cornerCount, float yMin, float yMax)
{
    points.count = 0;
    if (cornerCount != kBoxCornerCount)
        return;
    for (int i = 0; i < kBoxCornerCount; ++i)
    {
        const float* c = &corners[3 * i];
        // Both limits are strict, so a box whose top just reaches yMin leaves no points.
        if (c[1] > yMin && c[1] < yMax)
            points.points[points.count++] = Vector2f(c[0], c[2]);
    }
    // The table joins corners whose numbers differ in one bit, such as 1 and 3, so the corners
    // must arrive in that order. An edge through the whole band adds two points, one at each
    // limit.
    for (const auto& edge : kBoxEdges)
    {
        const float* lo = &corners[3 * edge[0]];
        const float* hi = &corners[3 * edge[1]];
        if (lo[1] > hi[1])
            std::swap(lo, hi);
        const float span = hi[1] - lo[1];
        for (const float y : {yMax, yMin})
        {
            if (lo[1] < y && y < hi[1] && span > 0.0f)
            {
                // For an edge from height 0 to 4 cut at 1, t is 0.25.
                const float t = (y - lo[1]) / span;
                points.points[points.count++] = Vector2f(lo[0] + (hi[0] - lo[0]) * t, lo[2] + (hi[2] - lo[2]) * t);
            }
        }
    }
}

// Breaking ties on x by y gives the hull's chain a definite order for points in one column.
bool CompareVertices(const Vector2f& a, const Vector2f& b)
{
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

void CalculateConvexHull(dtFootprint& hull, const dtFootprint& points)
{
    hull.count = 0;
    const int n = points.count;
    if (n <= 0)
        return;
    Vector2f sorted[kMaxFootprintPoints];
    std::copy(points.points, points.points + n, sorted);
    std::sort(sorted, sorted + n, CompareVertices);
    // The chain: left to right, then back; only clockwise turns stay.
    Vector2f chain[2 * kMaxFootprintPoints];
    int k = 0;
    for (int i = 0; i < n; ++i)
    {
        // A zero product is dropped as well, which removes duplicates and points in the middle of
        // a side. Points all on one line end up as just the two outer ones.
        while (k >= 2 && HullCross(chain[k - 2], chain[k - 1], sorted[i]) >= 0.0f)
            --k;
        chain[k++] = sorted[i];
    }
    // Keeps the way back from removing the rightmost point, where the first pass ended.
    const int lower = k + 1;
    for (int i = n - 2; i >= 0; --i)
    {
        while (k >= lower && HullCross(chain[k - 2], chain[k - 1], sorted[i]) >= 0.0f)
            --k;
        chain[k++] = sorted[i];
    }
    // The last point closes the chain.
    if (k > 1)
        --k;
    hull.count = std::min(k, static_cast<int>(kMaxFootprintPoints));
    std::copy(chain, chain + hull.count, hull.points);
}

// The points are written as x, y, z at the height yMin. The count may be 1 or 2, as a hull without
// area is not rejected here.
int CalculateClippedBoxConvexHull(float* out, const float* corners, float yMin, float yMax)
{
    dtFootprint points;
    CalculatePointsFromClippedBox(points, corners, kBoxCornerCount, yMin, yMax);
    dtFootprint hull;
    CalculateConvexHull(hull, points);
    for (int i = 0; i < hull.count; ++i)
    {
        out[3 * i + 0] = hull.points[i].x;
        out[3 * i + 1] = yMin;
        out[3 * i + 2] = hull.points[i].y;
    }
    return hull.count;
}

int CalculateExpandedClippedBoxConvexHull(float* segments, float* vertices, const float* corners, float yMin, float yMax, float expand)
{
    dtFootprint points;
    CalculatePointsFromClippedBox(points, corners, kBoxCornerCount, yMin, yMax);
    dtFootprint hull;
    CalculateConvexHull(hull, points);
    if (hull.count < 3)
        return 0;
    for (int c = 0; c < hull.count; ++c)
    {
        const Vector2f& a = hull.points[c];
        const Vector2f& b = hull.points[(c + 1) % hull.count];
        const float dx = b.x - a.x;
        const float dz = b.y - a.y;
        const float length = std::sqrt(dx * dx + dz * dz);
        float nx = 0.0f;
        float nz = 0.0f;
        if (length > 1e-5f)
        {
            // For a clockwise hull this normal points outwards: the edge (0, 0) to (0, 1) has
            // normal (-1, 0). Each edge moves by itself, so neighbouring segments no longer meet
            // at the corners; the unmoved vertices are returned for that reason.
            nx = -dz / length;
            nz = dx / length;
        }
        segments[4 * c + 0] = a.x + nx * expand;
        segments[4 * c + 1] = a.y + nz * expand;
        segments[4 * c + 2] = b.x + nx * expand;
        segments[4 * c + 3] = b.y + nz * expand;
        vertices[2 * c + 0] = a.x;
        vertices[2 * c + 1] = a.y;
    }
    return hull.count;
}

int CalculateClippedCapsule(float* points, float* radius, const float* center, const float* extents, const float* axis, float yMin,
                            float yMax)
{
    float r;
    float h;
    FitCapsuleToExtents(&r, &h, extents);
    float up[3] = {axis[0], axis[1], axis[2]};
    // Flipping the axis makes lower the lower end, which the height tests below rely on.
    if (up[1] < 0.0f)
        for (float& v : up)
            v = -v;
    const float lower[3] = {center[0] - up[0] * h, center[1] - up[1] * h, center[2] - up[2] * h};
    const float upper[3] = {center[0] + up[0] * h, center[1] + up[1] * h, center[2] + up[2] * h};
    const float u = lower[1];
    const float t = upper[1];
    // Zero for an upright capsule and larger the more it leans. It lengthens the kept part,
    // because the side of a leaning capsule enters the band before its centre line does. With rise
    // 0.1, u = 0, t = 1.6 and yMax = 0.7 the upper cut is at 0.8 / 1.6 = 0.5.
    const float rise = (1.0f - up[1]) * r;
    const bool upright = up[1] > 0.99f;
    *radius = 0.0f;
    if (yMax < u)
    {
        // Only the lower cap can dip into the band, and the circle is its slice: radius 0.5 at d =
        // 0.3 gives 0.4.
        const float d = u - yMax;
        if (d > r)
            return 0;
        points[0] = lower[0];
        points[1] = lower[2];
        *radius = std::sqrt(std::max(r * r - d * d, 0.0f));
        if (upright)
            return 1;
        if (r > t - yMax)
        {
            points[2] = upper[0];
            points[3] = upper[2];
        }
        else
            PointAlong(points + 2, lower, upper, CapsuleParameter(rise + d, t - u));
        return 2;
    }
    if (yMin > t)
    {
        const float d = yMin - t;
        if (d > r)
            return 0;
        points[0] = upper[0];
        points[1] = upper[2];
        *radius = std::sqrt(std::max(r * r - d * d, 0.0f));
        if (upright)
            return 1;
        if (r > yMin - u)
        {
            points[2] = lower[0];
            points[3] = lower[2];
        }
        else
            PointAlong(points + 2, lower, upper, CapsuleParameter(yMin - u - rise, t - u));
        return 2;
    }
    // The band meets the straight part, so the full radius applies. An upright capsule gives two
    // nearly equal points here, which callers must accept as a segment of almost no length.
    if (yMin <= u)
    {
        points[0] = lower[0];
        points[1] = lower[2];
    }
    else
        PointAlong(points, lower, upper, CapsuleParameter(yMin - u - rise, t - u));
    if (yMax >= t)
    {
        points[2] = upper[0];
        points[3] = upper[2];
    }
    else
        PointAlong(points + 2, lower, upper, CapsuleParameter(rise + yMax - u, t - u));
    *radius = r;
    return 2;
}

bool CircleHullOverlap(float* depth, const Vector2f* hull, int hullCount, const Vector2f& point, float radius)
{
    *depth = 0.0f;
    if (hullCount <= 0)
        return false;
    float cx = 0.0f;
    float cz = 0.0f;
    for (int i = 0; i < hullCount; ++i)
    {
        cx += hull[i].x;
        cz += hull[i].y;
    }
    cx /= static_cast<float>(hullCount);
    cz /= static_cast<float>(hullCount);
    const float px = point.x - cx;
    const float pz = point.y - cz;
    for (int i = 0; i < hullCount; ++i)
    {
        const Vector2f& a = hull[(i + hullCount - 1) % hullCount];
        const Vector2f& b = hull[i];
        // Finds the edge whose wedge, seen from the hull's centre, contains the point; only that
        // edge is measured. This needs the clockwise order. A point at the centre itself passes
        // with the first edge.
        if (!(Cross2(a.x - cx, a.y - cz, px, pz) <= 0.0f && Cross2(b.x - cx, b.y - cz, px, pz) >= 0.0f))
            continue;
        const float ex = b.x - a.x;
        const float ez = b.y - a.y;
        const float lengthSqr = ex * ex + ez * ez;
        const float s = lengthSqr > 0.0f ? ((point.x - a.x) * ex + (point.y - a.y) * ez) / lengthSqr : 0.0f;
        float qx = a.x;
        float qz = a.y;
        if (lengthSqr > 0.0f && s >= 1.0f)
        {
            qx = b.x;
            qz = b.y;
        }
        else if (lengthSqr > 0.0f && s > 0.0f)
        {
            qx = a.x + ex * s;
            qz = a.y + ez * s;
        }
        const float w = (point.x - qx) * (point.x - qx) + (point.y - qz) * (point.y - qz);
        // Inside, the depth is the way out to the edge plus the radius. For an edge at x = 2 and
        // radius 0.5, a point 0.2 inside has depth 0.7 and one 0.3 outside has 0.2.
        if (Cross2(ex, ez, point.x - a.x, point.y - a.y) < 0.0f)
        {
            *depth = std::sqrt(w) + radius;
            return true;
        }
        if (w >= radius * radius)
            return false;
        *depth = radius - std::sqrt(w);
        return true;
    }
    return false;
}

bool AlignedCylinderOverlapsOrientedBox(float* depth, const float* corners, const float* center, float radius, float yMin, float yMax)
{
    *depth = 0.0f;
    dtFootprint points;
    CalculatePointsFromClippedBox(points, corners, kBoxCornerCount, yMin, yMax);
    dtFootprint hull;
    CalculateConvexHull(hull, points);
    // One or two points enclose no area, so there is nothing to overlap.
    if (hull.count <= 2)
        return false;
    return CircleHullOverlap(depth, hull.points, hull.count, Vector2f(center[0], center[2]), radius);
}

bool AlignedCylinderOverlapsOrientedCapsule(float* depth, const float* center, const float* extents, const float* axis,
                                            const float* cylinderCenter, float radius, float yMin, float yMax)
{
    *depth = 0.0f;
    float points[4];
    float clippedRadius = 0.0f;
    const int count = CalculateClippedCapsule(points, &clippedRadius, center, extents, axis, yMin, yMax);
    if (count == 0)
        return false;
    float nearestX = points[0];
    float nearestZ = points[1];
    if (count == 2)
    {
        float dx = points[2] - points[0];
        float dz = points[3] - points[1];
        const float length = std::sqrt(dx * dx + dz * dz);
        float limit = 1.0f;
        // A unit direction makes s a length, clamped to the segment. Ends that almost coincide are
        // not normalised, and the tiny limit keeps the nearest point at the first one.
        if (length > 1e-5f)
        {
            dx /= length;
            dz /= length;
            limit = length;
        }
        else
            limit = length;
        const float s = std::clamp((cylinderCenter[0] - points[0]) * dx + (cylinderCenter[2] - points[1]) * dz, 0.0f, limit);
        nearestX = points[0] + dx * s;
        nearestZ = points[1] + dz * s;
    }
    const float gap = std::sqrt((cylinderCenter[0] - nearestX) * (cylinderCenter[0] - nearestX) +
                                (cylinderCenter[2] - nearestZ) * (cylinderCenter[2] - nearestZ)) -
                      clippedRadius - radius;
    // Exact contact counts as an overlap of depth 0 here, whereas CircleHullOverlap reports none
    // for a circle that just touches from outside.
    if (gap > 0.0f)
        return false;
    *depth = -gap;
    return true;
}
