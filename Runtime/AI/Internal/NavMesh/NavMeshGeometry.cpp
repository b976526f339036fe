/*
 * Answers the geometric questions of the nav mesh code on raw arrays of three floats per vertex:
 * nearest points, heights, clipping and overlap. The functions keep no state and allocate nothing;
 * results go to the caller's buffers and references. Loops over a polygon's edges run as pairs (j,
 * i) with i one ahead of j, starting with the edge that closes the outline. Clipping and overlap
 * rest on convex input, and small tolerances settle parallel edges and touching outlines.
 */
#include "Runtime/AI/Internal/NavMesh/NavMeshGeometry.h"

#include <cfloat>
#include <cmath>

namespace
{
const float kHeightSlack = 0.0001f;
// Compared with a cross product that grows with the length of both the segment and the edge, so it
// is not an angle.
const float kParallelEpsilon = 1e-8f;
const float kOverlapEpsilon = 0.0001f;

float Dot3(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The sign tells on which side of u the vector v lies, and 0 means parallel: u = (0, 0, 1) and v =
// (1, 0, 0) give 1, swapped they give -1.
float Perp2D(const float* u, const float* v)
{
    return u[2] * v[0] - u[0] * v[2];
}

// The range starts from vertex 0, so count must be at least 1.
void ProjectPolygon(const float* axis, const float* vertices, int count, float& lo, float& hi)
{
    lo = hi = axis[0] * vertices[0] + axis[2] * vertices[2];
    for (int i = 1; i < count; ++i)
    {
        const float d = axis[0] * vertices[3 * i] + axis[2] * vertices[3 * i + 2];
        lo = std::fmin(lo, d);
        hi = std::fmax(hi, d);
    }
}

bool Separated(const float* edgesOf, int edgeCount, const float* polyA, int countA, const float* polyB, int countB)
{
    for (int i = 0, j = edgeCount - 1; i < edgeCount; j = i++)
    {
        const float* va = &edgesOf[3 * j];
        const float* vb = &edgesOf[3 * i];
        // The edge turned by a quarter in x-z. It is not scaled to length 1, so both projections
        // carry the edge's length as the same factor.
        const float axis[3] = {vb[2] - va[2], 0.0f, -(vb[0] - va[0])};
        float aMin, aMax, bMin, bMax;
        ProjectPolygon(axis, polyA, countA, aMin, aMax);
        ProjectPolygon(axis, polyB, countB, bMin, bMax);
        // Outlines that merely touch count as apart: with A over 1 to 2 and B over 0 to 1, 1 +
        // 0.0001 > 1 holds.
        if (aMin + kOverlapEpsilon > bMax || aMax - kOverlapEpsilon < bMin)
            return true;
    }
    return false;
}
} // namespace

bool dtVisfinite(const float* v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

void dtClosestPtPointTriangle(float* closest, const float* p, const float* a, const float* b, const float* c)
{
    float ab[3], ac[3], ap[3];
    for (int i = 0; i < 3; ++i)
    {
        ab[i] = b[i] - a[i];
        ac[i] = c[i] - a[i];
        ap[i] = p[i] - a[i];
    }
    // d1 to d6 project p, seen from a, b and c in turn, onto ab and ac. Their signs pick the
    // region, and the later tests rely on the earlier ones having returned.
    const float d1 = Dot3(ab, ap);
    const float d2 = Dot3(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
    {
        dtVcopy(closest, a);
        return;
    }
    const float bp[3] = {p[0] - b[0], p[1] - b[1], p[2] - b[2]};
    const float d3 = Dot3(ab, bp);
    const float d4 = Dot3(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
    {
        dtVcopy(closest, b);
        return;
    }
    // vc, vb and va are the unscaled barycentric weights of c, b and a. A weight of zero or less
    // puts p on or beyond the edge opposite that corner.
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
    {
        // The divisor is the squared length of ab, so it is 0 when a and b coincide and the result
        // is then a. With a = (0, 0, 0), b = (1, 0, 0) and p at x = 0.25, d1 = 0.25 and d3 = -0.75
        // give v = 0.25.
        const float v = d1 - d3 != 0.0f ? d1 / (d1 - d3) : 0.0f;
        for (int i = 0; i < 3; ++i)
            closest[i] = a[i] + v * ab[i];
        return;
    }
    const float cp[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
    const float d5 = Dot3(ab, cp);
    const float d6 = Dot3(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
    {
        dtVcopy(closest, c);
        return;
    }
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
    {
        const float w = d2 - d6 != 0.0f ? d2 / (d2 - d6) : 0.0f;
        for (int i = 0; i < 3; ++i)
            closest[i] = a[i] + w * ac[i];
        return;
    }
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && d4 - d3 >= 0.0f && d5 - d6 >= 0.0f)
    {
        const float denominator = (d4 - d3) + (d5 - d6);
        const float w = denominator != 0.0f ? (d4 - d3) / denominator : 0.0f;
        for (int i = 0; i < 3; ++i)
            closest[i] = b[i] + w * (c[i] - b[i]);
        return;
    }
    const float sum = va + vb + vc;
    // The weights add up to 0 for a triangle without area; corner a is the answer then, as there
    // is nothing to divide by.
    if (!(sum != 0.0f))
    {
        dtVcopy(closest, a);
        return;
    }
    const float v = vb / sum;
    const float w = vc / sum;
    for (int i = 0; i < 3; ++i)
        closest[i] = a[i] + ab[i] * v + ac[i] * w;
}

bool dtClosestHeightPointTriangle(const float* p, const float* a, const float* b, const float* c, float& height)
{
    // u will be the weight of c and v the weight of b. The dot products leave out y, so p's own
    // height has no influence.
    const float v0[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const float v1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float v2[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
    const float dot00 = v0[0] * v0[0] + v0[2] * v0[2];
    const float dot01 = v0[0] * v1[0] + v0[2] * v1[2];
    const float dot02 = v0[0] * v2[0] + v0[2] * v2[2];
    const float dot11 = v1[0] * v1[0] + v1[2] * v1[2];
    const float dot12 = v1[0] * v2[0] + v1[2] * v2[2];
    const float denominator = dot00 * dot11 - dot01 * dot01;
    // A triangle without area in 2D holds no point.
    if (!(std::fabs(denominator) > 0.0f))
        return false;
    const float inverse = 1.0f / denominator;
    const float u = (dot11 * dot02 - dot01 * dot12) * inverse;
    const float v = (dot00 * dot12 - dot01 * dot02) * inverse;
    // Height is written only on success. For a = (0, 0, 0), b = (1, 2, 0), c = (0, 4, 1) and p at
    // x = 0.25, z = 0.5, u = 0.5 and v = 0.25, so the height is 4 * 0.5 + 2 * 0.25 = 2.5.
    if (u >= -kHeightSlack && v >= -kHeightSlack && u + v <= 1.0f + kHeightSlack)
    {
        height = a[1] + v0[1] * u + v1[1] * v;
        return true;
    }
    return false;
}

bool dtIntersectSegmentPoly2D(const float* p0, const float* p1, const float* vertices, int count, float& tmin, float& tmax, int& segMin,
                              int& segMax)
{
    tmin = 0.0f;
    tmax = 1.0f;
    segMin = -1;
    segMax = -1;
    const float dir[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        const float* vj = &vertices[3 * j];
        const float* vi = &vertices[3 * i];
        const float edge[3] = {vi[0] - vj[0], vi[1] - vj[1], vi[2] - vj[2]};
        const float diff[3] = {p0[0] - vj[0], p0[1] - vj[1], p0[2] - vj[2]};
        // The inner side of an edge is where n is positive, which fixes the winding: (0, 0), (0,
        // 1), (1, 1), (1, 0) in x and z. A segment from x = -1 to x = 3 at z = 0.5 enters that
        // square through edge 0 at -1 / -4 = 0.25 and leaves through edge 2 at 2 / 4 = 0.5.
        const float n = Perp2D(edge, diff);
        const float d = Perp2D(dir, edge);
        if (std::fabs(d) < kParallelEpsilon)
        {
            // Parallel to the edge: outside it, the segment misses.
            if (n < 0.0f)
                return false;
            continue;
        }
        const float t = n / d;
        // A negative d means the segment heads inward across this edge. The latest entry and the
        // earliest exit win, and once they cross no part of the segment is inside.
        if (d < 0.0f)
        {
            if (t > tmin)
            {
                tmin = t;
                segMin = j;
                if (tmin > tmax)
                    return false;
            }
        }
        else if (t < tmax)
        {
            tmax = t;
            segMax = j;
            if (tmax < tmin)
                return false;
        }
    }
    return true;
}

bool dtPointInPolygon(const float* pt, const float* vertices, int count)
{
    // Either winding: the point is outside when some edge has it strictly on
    // the side opposite to another's.
    bool positive = false;
    bool negative = false;
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        // A point on an edge's line has area 0 and sets neither flag, which is how the boundary
        // counts as inside.
        const float area = dtTriArea2D(&vertices[3 * j], &vertices[3 * i], pt);
        positive = positive || area > 0.0f;
        negative = negative || area < 0.0f;
    }
    return count >= 3 && !(positive && negative);
}

bool dtCrossingPointInPolygon(const float* pt, const float* vertices, int count)
{
    return dtCrossingPointInPolygonAt(
        pt, [vertices](int i) { return &vertices[3 * i]; }, count);
}

bool dtOverlapPolyPoly2D(const float* polyA, int countA, const float* polyB, int countB)
{
    // Both passes are needed, since the separating axis may belong to either polygon's edges.
    return !Separated(polyA, countA, polyA, countA, polyB, countB) && !Separated(polyB, countB, polyA, countA, polyB, countB);
}

void CalculateOrientedBoxCorners(float* corners, const float* center, const float* extents, const float* xAxis, const float* yAxis,
                                 const float* zAxis)
{
    for (int k = 0; k < 8; ++k)
    {
        // Extents are half sizes, measured from the center. Corner 5 (binary 101) takes +x, -y and
        // +z.
        const float sx = (k & 1) != 0 ? extents[0] : -extents[0];
        const float sy = (k & 2) != 0 ? extents[1] : -extents[1];
        const float sz = (k & 4) != 0 ? extents[2] : -extents[2];
        for (int i = 0; i < 3; ++i)
            corners[3 * k + i] = center[i] + sx * xAxis[i] + sy * yAxis[i] + sz * zAxis[i];
    }
}
