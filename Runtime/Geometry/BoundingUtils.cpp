/*
 * Builds frustum corners, bounding spheres, spot light pyramids and clipped hulls, and measures
 * their projected bounds. The frustum functions share one corner order: 0 to 3 ring one end, 4 to
 * 7 the other, and i and i + 4 lie on the same side edge. ClipPolysByPlane is the common step of
 * both hull functions: CalcHullBounds clips by one plane and projects what is left, while
 * CalculateFocusedLightHull clips by the six sides of the scene box and extends the remaining
 * points against the given direction.
 */
#include "Runtime/Geometry/BoundingUtils.h"

#include <cmath>

#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The same ring order as MinMaxAABB::GetVertices. The sphere and hull code index corners by
// number, so reordering this table would break them.
const float kClipCorners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};

// p projected with division by w; (0, 0, 0) when w is within 1e-7 of 0.
Vector3f ProjectPoint(const Matrix4x4f& m, const Vector3f& p)
{
    Vector3f result;
    m.PerspectiveMultiplyPoint3(p, result);
    return result;
}

// Arguments are given row by row. The optional exact output keeps the double value that the float
// return rounds.
float Det4(float a00, float a01, float a02, float a03, float a10, float a11, float a12, float a13, float a20, float a21, float a22,
           float a23, float a30, float a31, float a32, float a33, double* exact = nullptr)
{
    Matrix4x4f m;
    const float rows[4][4] = {{a00, a01, a02, a03}, {a10, a11, a12, a13}, {a20, a21, a22, a23}, {a30, a31, a32, a33}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.Get(r, c) = rows[r][c];
    double det = m.GetDeterminant();
    if (exact != nullptr)
        *exact = det;
    return (float)det;
}
} // namespace

void GetFrustumPoints(const Matrix4x4f& m, Vector3f* frustum)
{
    for (int i = 0; i < 8; ++i)
        frustum[i] = ProjectPoint(m, Vector3f(kClipCorners[i]));
}

// Interpolates along the four side edges, so a = 0 and b = 1 return the input. The output must not
// be the input array, because c[i] is read again after out[i] is written.
void GetFrustumPortion(const Vector3f* c, float a, float b, Vector3f* out)
{
    for (int i = 0; i < 4; ++i)
    {
        out[i] = c[i] * (1.0f - a) + c[i + 4] * a;
        out[i + 4] = c[i] * (1.0f - b) + c[i + 4] * b;
    }
}

void CalculateBoundingSphereFromFrustumPoints(const Vector3f* c, Vector3f& outCenter, float& outRadius)
{
    // Try the spheres on the far and near diagonals before the four-point sphere.
    Vector3f center = (c[5] + c[7]) * 0.5f;
    // Corners 5 and 7 are opposite ends of the far face. If that face measures 8 by 6 the radius
    // is 5, accepted when corners 0 and 3 also lie within 5 of its centre. Squared lengths are
    // compared, so a root is taken only for the chosen sphere.
    float sqrRadius = SqrMagnitude(c[5] - center);
    if (SqrMagnitude(c[0] - center) <= sqrRadius && SqrMagnitude(c[3] - center) <= sqrRadius)
    {
        outCenter = center;
        outRadius = std::sqrt(sqrRadius);
        return;
    }
    center = (c[0] + c[3]) * 0.5f;
    sqrRadius = SqrMagnitude(c[0] - center);
    if (SqrMagnitude(c[5] - center) <= sqrRadius && SqrMagnitude(c[7] - center) <= sqrRadius)
    {
        outCenter = center;
        outRadius = std::sqrt(sqrRadius);
        return;
    }
    const Vector3f points[4] = {c[0], c[3], c[5], c[7]};
    CalculateSphereFrom4Points(points, outCenter, outRadius);
}

void CalculateSphereFrom4Points(const Vector3f* p, Vector3f& outCenter, float& outRadius)
{
    // Cramer's rule on |p_i|² = 2·centre·p_i + k.
    float l[4];
    for (int i = 0; i < 4; ++i)
        l[i] = SqrMagnitude(p[i]);

    // The unknowns are twice the centre and k = radius² - |centre|². For (1,0,0), (0,1,0), (0,0,1)
    // and (-1,0,0) all squared lengths are 1, dx, dy and dz vanish, a is 2 and dk is -2, giving
    // centre 0 and radius 1.
    double exactA;
    float a = Det4(p[0].x, p[0].y, p[0].z, 1, p[1].x, p[1].y, p[1].z, 1, p[2].x, p[2].y, p[2].z, 1, p[3].x, p[3].y, p[3].z, 1, &exactA);
    float dx = Det4(l[0], p[0].y, p[0].z, 1, l[1], p[1].y, p[1].z, 1, l[2], p[2].y, p[2].z, 1, l[3], p[3].y, p[3].z, 1);
    float dy = Det4(p[0].x, l[0], p[0].z, 1, p[1].x, l[1], p[1].z, 1, p[2].x, l[2], p[2].z, 1, p[3].x, l[3], p[3].z, 1);
    float dz = Det4(p[0].x, p[0].y, l[0], 1, p[1].x, p[1].y, l[1], 1, p[2].x, p[2].y, l[2], 1, p[3].x, p[3].y, l[3], 1);
    float dk = Det4(l[0], p[0].x, p[0].y, p[0].z, l[1], p[1].x, p[1].y, p[1].z, l[2], p[2].x, p[2].y, p[2].z, l[3], p[3].x, p[3].y, p[3].z);

    Vector3f center(0.5f * dx / a, 0.5f * dy / a, 0.5f * dz / a);
    // dk has the squared lengths in its first column instead of the last, which flips the sign of
    // the determinant; hence k is -dk / exactA and is subtracted here.
    float radius = std::sqrt((float)(SqrMagnitude(center) - dk / exactA));
    // The divisions above run before this check. A zero determinant, an overflow or the root of a
    // negative number ends up here and falls through to the box.
    if (exactA != 0.0 && IsFinite(center) && std::isfinite(radius))
    {
        outCenter = center;
        outRadius = radius;
        return;
    }

    // Coplanar (or coincident) points: no sphere passes through them. Shadow
    // culling needs a finite volume that holds the points, so take the box's.
    MinMaxAABB box;
    for (int i = 0; i < 4; ++i)
        box.Encapsulate(p[i]);
    // For the corners of a 2 by 2 square this gives its middle and a radius of about 1.414; four
    // equal points give radius 0.
    outCenter = box.GetCenter();
    outRadius = Magnitude(box.GetExtent());
}

void CalculateSpotLightBounds(float range, float cot, const Matrix4x4f& m, SpotLightBounds& out)
{
    // Half the width of the square base at distance range: range 10 and cot 2 give 5. cot must not
    // be zero. The apex is point 0 and the base follows in ring order.
    const float k = range / cot;
    out.points[0] = m.GetPosition();
    out.points[1] = m.MultiplyPoint3(Vector3f(-k, -k, range));
    out.points[2] = m.MultiplyPoint3(Vector3f(k, -k, range));
    out.points[3] = m.MultiplyPoint3(Vector3f(k, k, range));
    out.points[4] = m.MultiplyPoint3(Vector3f(-k, k, range));
}

// Keeps the part on the plane's positive side, points on the plane included. An edge emits at most
// two vertices and one cut point, so out needs room for twice inCount and must not overlap in.
// cutCount is added to, not reset, which lets a caller collect cuts over several polygons.
bool ClipPolysByPlane(int inCount, const Vector3f* in, const Plane& plane, int& outCount, Vector3f* out, int& cutCount, Vector3f* cutPoints)
{
    outCount = 0;
    if (inCount <= 2)
        return false;

    for (int j = 0; j < inCount; ++j)
    {
        const Vector3f& a = in[j];
        const Vector3f& b = in[(j + 1) % inCount];
        bool aInside = plane.GetDistanceToPoint(a) >= 0.0f;
        bool bInside = plane.GetDistanceToPoint(b) >= 0.0f;
        Vector3f crossing;
        if (aInside && bInside)
        {
            // A kept vertex is emitted by the edge that ends at it. A triangle with one corner
            // outside yields four vertices and two cut points.
            out[outCount++] = b;
        }
        else if (aInside)
        {
            if (IntersectSegmentPlane(a, b, plane, &crossing))
            {
                out[outCount++] = crossing;
                cutPoints[cutCount++] = crossing;
            }
        }
        else if (bInside)
        {
            if (IntersectSegmentPlane(a, b, plane, &crossing))
            {
                out[outCount++] = crossing;
                cutPoints[cutCount++] = crossing;
            }
            out[outCount++] = b;
        }
    }
    return outCount != 0;
}

void CalcHullBounds(const Vector3f* points, const int* counts, int polygonCount, const Plane& plane, const Matrix4x4f& matrix,
                    MinMaxAABB& bounds)
{
    // Each polygon is clipped into a scratch area sized for the worst case of
    // its own vertex count; the totals are held to the hull's work areas so
    // that a caller past them is reported and stopped, never overrun.
    Vector3f clipped[2 * kHullMaxClippedVertices];
    Vector3f cut[kHullMaxCutPoints];
    int totalClipped = 0;
    int totalCut = 0;

    if (polygonCount > kHullMaxPolygons)
    {
        AssertString(Format("CalcHullBounds: %d polygons exceed the limit of %d", polygonCount, (int)kHullMaxPolygons));
        polygonCount = kHullMaxPolygons;
    }

    const Vector3f* polygon = points;
    for (int k = 0; k < polygonCount; ++k)
    {
        const int n = counts[k];
        if (n > kHullMaxClippedVertices)
        {
            AssertString(Format("CalcHullBounds: a polygon of %d vertices exceeds the limit of %d", n, (int)kHullMaxClippedVertices));
            // Later polygons are left out too; the bounds keep what earlier ones added and are
            // still clamped below.
            break;
        }
        int outCount = 0;
        int cutCount = 0;
        ClipPolysByPlane(n, polygon, plane, outCount, clipped, cutCount, cut);
        // Tested before the bounds grow, so a polygon that would pass a limit contributes nothing.
        if (totalClipped + outCount > kHullMaxClippedVertices || totalCut + cutCount > kHullMaxCutPoints)
        {
            AssertString(Format("CalcHullBounds: clipped hull exceeds %d vertices or %d cut points", (int)kHullMaxClippedVertices,
                                (int)kHullMaxCutPoints));
            break;
        }
        totalClipped += outCount;
        totalCut += cutCount;
        // Projection comes after clipping, so points on the negative side never reach the division
        // by w.
        for (int i = 0; i < outCount; ++i)
            bounds.Encapsulate(ProjectPoint(matrix, clipped[i]));
        // The vertices are packed without gaps, so a polygon of one or two points is stepped over
        // although it adds nothing.
        polygon += n > 0 ? n : 0;
    }

    // Only x and y are limited to the -1 to 1 range; z stays as found. Bounds that were empty and
    // received no point remain empty.
    bounds.m_Min.x = std::max(bounds.m_Min.x, -1.0f);
    bounds.m_Min.y = std::max(bounds.m_Min.y, -1.0f);
    bounds.m_Max.x = std::min(bounds.m_Max.x, 1.0f);
    bounds.m_Max.y = std::min(bounds.m_Max.y, 1.0f);
}

namespace
{
// Slab test of a ray against a box; 1e30 stands for an unbounded distance.
bool RayBoxSlabs(const Vector3f& origin, const Vector3f& direction, const Vector3f& lo, const Vector3f& hi, float& tNear, float& tFar)
{
    tNear = -1e30f;
    tFar = 1e30f;
    for (int i = 0; i < 3; ++i)
    {
        // A nearly parallel ray cannot cross this pair of faces, so it only has to start between
        // them; this also avoids dividing by almost zero.
        if (std::fabs(direction[i]) <= 1e-10f)
        {
            if (origin[i] < lo[i] || origin[i] > hi[i])
                return false;
            continue;
        }
        float t1 = (lo[i] - origin[i]) / direction[i];
        float t2 = (hi[i] - origin[i]) / direction[i];
        // A negative direction meets the high face first, so the swap keeps t1 as the entry. For a
        // start at 0, direction 1 and faces at 2 and 5, the interval is 2 to 5.
        if (t1 > t2)
            std::swap(t1, t2);
        tNear = std::max(tNear, t1);
        tFar = std::min(tFar, t2);
        if (tNear > tFar)
            return false;
    }
    return true;
}

struct HullPolygon
{
    int first;
    int count;
};
} // namespace

// Points are appended, never cleared, and a corner shared by several faces appears once for each.
// Nothing is added when the frustum misses the scene box.
void CalculateFocusedLightHull(const Vector3f* c, const Vector3f& dir, const AABB& sceneBounds, dynamic_array<Vector3f>& points)
{
    const Vector3f lo = sceneBounds.GetMin();
    const Vector3f hi = sceneBounds.GetMax();
    // The normals point into the box. With lo.y = -2 and hi.y = 3 the first two planes keep y + 2
    // >= 0 and 3 - y >= 0.
    const Plane planes[6] = {Plane(Vector3f(0, 1, 0), -lo.y), Plane(Vector3f(0, -1, 0), hi.y), Plane(Vector3f(1, 0, 0), -lo.x),
                             Plane(Vector3f(-1, 0, 0), hi.x), Plane(Vector3f(0, 0, 1), -lo.z), Plane(Vector3f(0, 0, -1), hi.z)};
    static const int kFaces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4}, {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};

    // Polygons as ranges of one vertex array, rebuilt per plane.
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    dynamic_array<HullPolygon> polygons(kMemTempAlloc);
    for (int f = 0; f < 6; ++f)
    {
        polygons.push_back({(int)vertices.size(), 4});
        for (int i = 0; i < 4; ++i)
            vertices.push_back(c[kFaces[f][i]]);
    }

    dynamic_array<Vector3f> nextVertices(kMemTempAlloc);
    dynamic_array<HullPolygon> nextPolygons(kMemTempAlloc);
    dynamic_array<Vector3f> cut(kMemTempAlloc);
    for (int p = 0; p < 6 && !polygons.empty(); ++p)
    {
        nextVertices.clear();
        nextPolygons.clear();
        int cutCount = 0;
        size_t totalVertices = vertices.size();
        // Each edge is cut at most once and there are as many edges as vertices, so this size is
        // enough for all polygons together.
        cut.resize_uninitialized(totalVertices);
        for (const HullPolygon& poly : polygons)
        {
            int first = (int)nextVertices.size();
            // Reserves the clipper's worst case, then shrinks to what was used so that the next
            // polygon follows directly. The data pointer is taken after this call because growing
            // may move the array.
            nextVertices.resize_uninitialized(first + 2 * poly.count);
            int outCount = 0;
            ClipPolysByPlane(poly.count, vertices.data() + poly.first, planes[p], outCount, nextVertices.data() + first, cutCount,
                             cut.data());
            nextVertices.resize_uninitialized(first + outCount);
            if (outCount > 0)
                nextPolygons.push_back({first, outCount});
        }
        // The cut closes the hull again, except after the last plane.
        if (p < 5 && cutCount > 0)
        {
            // Without this new face, later planes would have nothing to cut at the opening, and
            // scene box corners inside the frustum would be lost. After the last plane it is not
            // needed, as the cut points are already in the clipped polygons.
            nextPolygons.push_back({(int)nextVertices.size(), cutCount});
            for (int i = 0; i < cutCount; ++i)
                nextVertices.push_back(cut[i]);
        }
        vertices.swap(nextVertices);
        polygons.swap(nextPolygons);
    }

    if (polygons.empty())
        return;

    size_t total = 0;
    for (const HullPolygon& poly : polygons)
        total += poly.count;
    // Each vertex gives at most two points: itself and its extension.
    points.reserve(points.size() + 2 * total);
    for (const HullPolygon& poly : polygons)
    {
        for (int i = 0; i < poly.count; ++i)
        {
            const Vector3f& v = vertices[poly.first + i];
            points.push_back(v);
            float tNear, tFar;
            // The ray runs against dir to where it leaves the box. For dir (0, -1, 0), a vertex at
            // y = 2 and a box top at 10, tFar is 8 and the added point lies at y = 10. A miss,
            // which rounding at a face can cause, leaves just the vertex.
            if (!RayBoxSlabs(v, -dir, lo, hi, tNear, tFar))
                continue;
            if (tFar >= 0.0f)
                points.push_back(v - dir * tFar);
            else if (tNear >= 0.0f)
                points.push_back(v - dir * tNear);
        }
    }
}
