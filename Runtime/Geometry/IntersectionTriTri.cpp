// Möller's fast triangle-triangle test with the intersection line ("A Fast
// Triangle-Triangle Intersection Test", 1997), with its epsilon test on.
#include <cmath>
#include <utility>

#include "Runtime/Geometry/Intersection.h"

namespace
{
const float kTriTriEpsilon = 0.000001f;

// The interval on the line L of one triangle: the points where its two edges
// from the lone vertex v0 (the one on the other side of the plane) cross it.
void IntervalAndPoints(const Vector3f& v0, const Vector3f& v1, const Vector3f& v2, float p0, float p1, float p2, float d0, float d1,
                       float d2, float& isect0, float& isect1, Vector3f& point0, Vector3f& point1)
{
    float tmp = d0 / (d0 - d1);
    isect0 = p0 + (p1 - p0) * tmp;
    point0 = v0 + (v1 - v0) * tmp;
    tmp = d0 / (d0 - d2);
    isect1 = p0 + (p2 - p0) * tmp;
    point1 = v0 + (v2 - v0) * tmp;
}

// Returns true when the triangle lies in the other's plane.
bool ComputeIntervals(const Vector3f& v0, const Vector3f& v1, const Vector3f& v2, float p0, float p1, float p2, float d0, float d1,
                      float d2, float d0d1, float d0d2, float& isect0, float& isect1, Vector3f& point0, Vector3f& point1)
{
    if (d0d1 > 0.0f) // v0, v1 on one side: v2 alone (or on the plane)
        IntervalAndPoints(v2, v0, v1, p2, p0, p1, d2, d0, d1, isect0, isect1, point0, point1);
    else if (d0d2 > 0.0f)
        IntervalAndPoints(v1, v0, v2, p1, p0, p2, d1, d0, d2, isect0, isect1, point0, point1);
    else if (d1 * d2 > 0.0f || d0 != 0.0f)
        IntervalAndPoints(v0, v1, v2, p0, p1, p2, d0, d1, d2, isect0, isect1, point0, point1);
    else if (d1 != 0.0f)
        IntervalAndPoints(v1, v0, v2, p1, p0, p2, d1, d0, d2, isect0, isect1, point0, point1);
    else if (d2 != 0.0f)
        IntervalAndPoints(v2, v0, v1, p2, p0, p1, d2, d0, d1, isect0, isect1, point0, point1);
    else
        return true;
    return false;
}

struct Point2
{
    float x, y;
};

float Orient(const Point2& a, const Point2& b, const Point2& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool OnSegment(const Point2& a, const Point2& b, const Point2& p)
{
    return std::fmin(a.x, b.x) <= p.x && p.x <= std::fmax(a.x, b.x) && std::fmin(a.y, b.y) <= p.y && p.y <= std::fmax(a.y, b.y);
}

// Segments ab and cd cross or touch.
bool SegmentsIntersect(const Point2& a, const Point2& b, const Point2& c, const Point2& d)
{
    float o1 = Orient(a, b, c);
    float o2 = Orient(a, b, d);
    float o3 = Orient(c, d, a);
    float o4 = Orient(c, d, b);
    if (((o1 > 0.0f && o2 < 0.0f) || (o1 < 0.0f && o2 > 0.0f)) && ((o3 > 0.0f && o4 < 0.0f) || (o3 < 0.0f && o4 > 0.0f)))
        return true;
    return (o1 == 0.0f && OnSegment(a, b, c)) || (o2 == 0.0f && OnSegment(a, b, d)) || (o3 == 0.0f && OnSegment(c, d, a)) ||
           (o4 == 0.0f && OnSegment(c, d, b));
}

bool PointInTriangle(const Point2& p, const Point2* t)
{
    float d0 = Orient(t[0], t[1], p);
    float d1 = Orient(t[1], t[2], p);
    float d2 = Orient(t[2], t[0], p);
    bool hasNegative = d0 < 0.0f || d1 < 0.0f || d2 < 0.0f;
    bool hasPositive = d0 > 0.0f || d1 > 0.0f || d2 > 0.0f;
    return !(hasNegative && hasPositive);
}

// Both triangles in one plane: test on the coordinate plane where the normal is largest.
bool CoplanarTriTri(const Vector3f& n, const Vector3f* a, const Vector3f* b)
{
    Vector3f an = Abs(n);
    int i0, i1;
    if (an.x > an.y)
    {
        if (an.x > an.z)
            i0 = 1, i1 = 2;
        else
            i0 = 0, i1 = 1;
    }
    else
    {
        if (an.z > an.y)
            i0 = 0, i1 = 1;
        else
            i0 = 0, i1 = 2;
    }
    Point2 pa[3], pb[3];
    for (int i = 0; i < 3; ++i)
    {
        pa[i] = {a[i][i0], a[i][i1]};
        pb[i] = {b[i][i0], b[i][i1]};
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (SegmentsIntersect(pa[i], pa[(i + 1) % 3], pb[j], pb[(j + 1) % 3]))
                return true;
    // No edges cross: one triangle may hold the other.
    return PointInTriangle(pa[0], pb) || PointInTriangle(pb[0], pa);
}

inline float SnapToZero(float d)
{
    return std::fabs(d) < kTriTriEpsilon ? 0.0f : d;
}
} // namespace

bool IntersectTriTri(const Vector3f& a0, const Vector3f& a1, const Vector3f& a2, const Vector3f& b0, const Vector3f& b1, const Vector3f& b2,
                     Vector3f* start, Vector3f* end, bool* coplanar)
{
    *coplanar = false;

    // Plane of triangle a; b's signed distances to it.
    Vector3f n1 = Cross(a1 - a0, a2 - a0);
    float planeD1 = -Dot(n1, a0);
    float du0 = SnapToZero(Dot(n1, b0) + planeD1);
    float du1 = SnapToZero(Dot(n1, b1) + planeD1);
    float du2 = SnapToZero(Dot(n1, b2) + planeD1);
    float du0du1 = du0 * du1;
    float du0du2 = du0 * du2;
    if (du0du1 > 0.0f && du0du2 > 0.0f)
        return false;

    Vector3f n2 = Cross(b1 - b0, b2 - b0);
    float planeD2 = -Dot(n2, b0);
    float dv0 = SnapToZero(Dot(n2, a0) + planeD2);
    float dv1 = SnapToZero(Dot(n2, a1) + planeD2);
    float dv2 = SnapToZero(Dot(n2, a2) + planeD2);
    float dv0dv1 = dv0 * dv1;
    float dv0dv2 = dv0 * dv2;
    if (dv0dv1 > 0.0f && dv0dv2 > 0.0f)
        return false;

    // Project onto the largest axis of the line both planes share.
    Vector3f lineDir = Abs(Cross(n1, n2));
    int index = 0;
    if (lineDir.y > lineDir.x)
        index = 1;
    if (lineDir.z > lineDir[index])
        index = 2;

    float isectA[2], isectB[2];
    Vector3f pointA[2], pointB[2];
    if (ComputeIntervals(a0, a1, a2, a0[index], a1[index], a2[index], dv0, dv1, dv2, dv0dv1, dv0dv2, isectA[0], isectA[1], pointA[0],
                         pointA[1]))
    {
        const Vector3f a[3] = {a0, a1, a2};
        const Vector3f b[3] = {b0, b1, b2};
        *coplanar = true;
        return CoplanarTriTri(n1, a, b);
    }
    ComputeIntervals(b0, b1, b2, b0[index], b1[index], b2[index], du0, du1, du2, du0du1, du0du2, isectB[0], isectB[1], pointB[0],
                     pointB[1]);

    int smallestA = 0, smallestB = 0;
    if (isectA[0] > isectA[1])
    {
        std::swap(isectA[0], isectA[1]);
        smallestA = 1;
    }
    if (isectB[0] > isectB[1])
    {
        std::swap(isectB[0], isectB[1]);
        smallestB = 1;
    }
    if (isectA[1] < isectB[0] || isectB[1] < isectA[0])
        return false;

    // The overlap of the two intervals is the common segment.
    if (isectB[0] < isectA[0])
    {
        *start = pointA[smallestA];
        if (isectB[1] < isectA[1])
            *end = pointB[1 - smallestB];
        else
            *end = pointA[1 - smallestA];
    }
    else
    {
        *start = pointB[smallestB];
        if (isectB[1] > isectA[1])
            *end = pointA[1 - smallestA];
        else
            *end = pointB[1 - smallestB];
    }
    return true;
}
