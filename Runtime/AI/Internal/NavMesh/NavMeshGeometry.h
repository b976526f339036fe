// The geometry helpers of the nav mesh queries and the crowd. Positions are
// three floats (x, y, z) with y up; "2D" means the x-z plane.
#pragma once

#include <cmath>

// Squared 3D distance below which two points are the same point (1/16384
// squared).
const float kNavEqualPointDistanceSqr = 1.0f / (16384.0f * 16384.0f);

inline float dtSqr(float v)
{
    return v * v;
}
inline float dtVdistSqr(const float* a, const float* b)
{
    return dtSqr(b[0] - a[0]) + dtSqr(b[1] - a[1]) + dtSqr(b[2] - a[2]);
}
inline float dtVdist(const float* a, const float* b)
{
    return std::sqrt(dtVdistSqr(a, b));
}
inline float dtVdist2DSqr(const float* a, const float* b)
{
    return dtSqr(b[0] - a[0]) + dtSqr(b[2] - a[2]);
}
inline void dtVcopy(float* out, const float* v)
{
    out[0] = v[0];
    out[1] = v[1];
    out[2] = v[2];
}
inline void dtVlerp(float* out, const float* a, const float* b, float t)
{
    out[0] = a[0] + (b[0] - a[0]) * t;
    out[1] = a[1] + (b[1] - a[1]) * t;
    out[2] = a[2] + (b[2] - a[2]) * t;
}
inline bool dtVequal(const float* a, const float* b)
{
    return dtVdistSqr(a, b) < kNavEqualPointDistanceSqr;
}
// Twice the signed 2D area of the triangle abc.
inline float dtTriArea2D(const float* a, const float* b, const float* c)
{
    return (c[0] - a[0]) * (b[2] - a[2]) - (b[0] - a[0]) * (c[2] - a[2]);
}
bool dtVisfinite(const float* v);

// The point of triangle abc closest to p in 3D (vertex, edge and face
// regions in turn).
void dtClosestPtPointTriangle(float* closest, const float* p, const float* a, const float* b, const float* c);
// True, with the surface height, when p lies in triangle abc in 2D (0.0001
// slack on the barycentric bounds).
bool dtClosestHeightPointTriangle(const float* p, const float* a, const float* b, const float* c, float& height);
// Squared distance from pt to segment pq and the parameter of the nearest
// point, in [0, 1] (0 for a segment of length 0).
// (Inline: the path search and the wall searches call them per edge.)
inline float dtDistancePtSegSqr2D(const float* pt, const float* p, const float* q, float& t);
inline float dtDistancePtSegSqr(const float* pt, const float* p, const float* q, float& t);
// Clips segment p0-p1 against a convex polygon: entry and exit parameters
// and edges (-1 for none; edge i runs from vertex i to vertex i + 1). False
// when the segment misses the polygon.
bool dtIntersectSegmentPoly2D(const float* p0, const float* p1, const float* vertices, int count, float& tmin, float& tmax, int& segMin,
                              int& segMax);
// Inside or on the boundary of a convex polygon.
bool dtPointInPolygon(const float* pt, const float* vertices, int count);
// The crossing-number inside test in x and z (any polygon, either winding).
bool dtCrossingPointInPolygon(const float* pt, const float* vertices, int count);
// The same test over the vertices vertexAt(0) ... vertexAt(count - 1).
template <class VertexAt> inline bool dtCrossingPointInPolygonAt(const float* pt, VertexAt&& vertexAt, int count);
// Separating axes over both polygons' edge normals; apart when on some axis
// one projection ends less than 0.0001 beyond the other's start.
bool dtOverlapPolyPoly2D(const float* polyA, int countA, const float* polyB, int countB);
// The 8 corners (24 floats) of an oriented box: corner k takes + along the
// x, y and z axis when bit 0, 1 and 2 of k is set.
void CalculateOrientedBoxCorners(float* corners, const float* center, const float* extents, const float* xAxis, const float* yAxis,
                                 const float* zAxis);

template <class VertexAt> inline bool dtCrossingPointInPolygonAt(const float* pt, VertexAt&& vertexAt, int count)
{
    bool inside = false;
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        const float* vi = vertexAt(i);
        const float* vj = vertexAt(j);
        if ((vi[2] > pt[2]) == (vj[2] > pt[2]))
            continue;
        // A product of 0 over a divisor that is a number gives a quotient of
        // 0 (an edge along z, or the point level with its first vertex), so
        // the crossing lies at the vertex without a division.
        const float product = (vj[0] - vi[0]) * (pt[2] - vi[2]);
        const float divisor = vj[2] - vi[2];
        const float crossing = product == 0.0f && divisor == divisor ? vi[0] : product / divisor + vi[0];
        if (pt[0] < crossing)
            inside = !inside;
    }
    return inside;
}

inline float dtDistancePtSegSqr2D(const float* pt, const float* p, const float* q, float& t)
{
    const float pqx = q[0] - p[0];
    const float pqz = q[2] - p[2];
    float dx = pt[0] - p[0];
    float dz = pt[2] - p[2];
    const float d = pqx * pqx + pqz * pqz;
    t = pqx * dx + pqz * dz;
    if (d > 0.0f)
        t /= d;
    else
        t = 0.0f;
    if (!(t >= 0.0f))
        t = 0.0f;
    else if (t > 1.0f)
        t = 1.0f;
    dx = p[0] + t * pqx - pt[0];
    dz = p[2] + t * pqz - pt[2];
    return dx * dx + dz * dz;
}

inline float dtDistancePtSegSqr(const float* pt, const float* p, const float* q, float& t)
{
    const float pq[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
    const float w[3] = {pt[0] - p[0], pt[1] - p[1], pt[2] - p[2]};
    const float d = pq[0] * pq[0] + pq[1] * pq[1] + pq[2] * pq[2];
    t = pq[0] * w[0] + pq[1] * w[1] + pq[2] * w[2];
    if (d > 0.0f)
        t /= d;
    else
        t = 0.0f;
    if (!(t >= 0.0f))
        t = 0.0f;
    else if (t > 1.0f)
        t = 1.0f;
    float closest[3];
    for (int i = 0; i < 3; ++i)
        closest[i] = p[i] + t * pq[i];
    return dtVdistSqr(pt, closest);
}
