/*
 * Answers yes-or-no overlap questions between simple shapes, in places with the distances along
 * the ray or the shared region. Short overloads forward to the full ones and drop the extra
 * results. Most volume tests compare squared distances to avoid a square root, and the box tests
 * look for one axis or plane that separates the shapes and stop at the first. Culling planes face
 * inward: a box is dropped when it lies wholly on the negative side of a single plane, either from
 * the plain array or from the four-wide layout packed here.
 */
#include "Runtime/Geometry/Intersection.h"

#include <algorithm>
#include <cmath>
#include <limits>

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    float t;
    return IntersectRayTriangle(ray, a, b, c, &t);
}

// Solves for the barycentric weights u and v of the hit and leaves as soon as one is out of range.
// outT is written only on a hit.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float* outT)
{
    // Möller-Trumbore, both faces.
    const float kEpsilon = 0.000001f;
    Vector3f e1 = b - a;
    Vector3f e2 = c - a;
    Vector3f p = Cross(ray.m_Direction, e2);
    float det = Dot(e1, p);
    // det is near zero when the ray runs parallel to the triangle, and also when the triangle has
    // almost no area; dividing by it would give meaningless weights.
    if (std::fabs(det) < kEpsilon)
        return false;
    float invDet = 1.0f / det;
    Vector3f s = ray.m_Origin - a;
    float u = Dot(s, p) * invDet;
    if (u < 0.0f || u > 1.0f)
        return false;
    Vector3f q = Cross(s, e1);
    float v = Dot(ray.m_Direction, q) * invDet;
    // u + v may not exceed 1, or the point lies beyond the edge from b to c.
    if (v < 0.0f || u + v > 1.0f)
        return false;
    float t = Dot(e2, q) * invDet;
    if (t < 0.0f)
        return false;
    *outT = t;
    return true;
}

bool IntersectRaySphere(const Ray& ray, const Sphere& sphere)
{
    float t0, t1;
    return IntersectRaySphere(ray, sphere, &t0, &t1);
}

bool IntersectRaySphere(const Ray& ray, const Sphere& sphere, float* t0, float* t1)
{
    // tc is the distance along the ray to the point nearest the centre. This and the step below
    // hold only for a unit direction.
    Vector3f l = sphere.m_Center - ray.m_Origin;
    float tc = Dot(l, ray.m_Direction);
    float sqrL = Dot(l, l);
    float sqrR = sphere.m_Radius * sphere.m_Radius;
    // Behind an origin that lies outside the sphere.
    if (tc < 0.0f && sqrL > sqrR)
        return false;
    // By Pythagoras, the squared distance from the centre to the ray's line. With the centre 5
    // ahead on the line and radius 3, sqrD is 0, h is 3 and the hits are at 2 and 8.
    float sqrD = sqrL - tc * tc;
    if (sqrD > sqrR)
        return false;
    float h = std::sqrt(sqrR - sqrD);
    *t0 = tc - h;
    *t1 = tc + h;
    return true;
}

// Intersects the ray's intervals within the three pairs of parallel faces. enter is negative when
// the origin is inside the box, and the outputs are written only on a hit.
bool IntersectRayAABB(const Ray& ray, const AABB& box, float* tEnter, float* tExit)
{
    float enter = -std::numeric_limits<float>::infinity();
    float exit = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i)
    {
        // A zero direction gives infinite slab distances; 0·inf (origin on a
        // slab face) gives NaN, which std::max/min below leave out.
        float k = 1.0f / ray.m_Direction[i];
        float offset = box.m_Center[i] - ray.m_Origin[i];
        float t1 = (offset - box.m_Extent[i]) * k;
        float t2 = (offset + box.m_Extent[i]) * k;
        // min and max order the two distances, since a negative direction meets the far face
        // first. A box from -1 to 1 seen from x = -3 along +x gives 2 and 4.
        enter = std::max(enter, std::min(t1, t2));
        exit = std::min(exit, std::max(t1, t2));
        // An empty interval means the ray leaves one slab before it enters another; a negative
        // exit means the box is behind the origin.
        if (enter > exit || exit < 0.0f)
            return false;
    }
    *tEnter = enter;
    *tExit = exit;
    return true;
}

bool IntersectRayAABB(const Ray& ray, const AABB& box, float* tEnter)
{
    float exit;
    return IntersectRayAABB(ray, box, tEnter, &exit);
}

bool IntersectRayAABB(const Ray& ray, const AABB& box)
{
    float enter, exit;
    return IntersectRayAABB(ray, box, &enter, &exit);
}

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float* t)
{
    float q = Dot(plane.normal, ray.m_Direction);
    if (std::fabs(q) <= 0.000001f)
        return false;
    *t = -(Dot(plane.normal, ray.m_Origin) + plane.distance) / q;
    return *t > 0.0f;
}

// Both end points count as part of the segment. A segment parallel to the plane reports no hit
// even when it lies in it, and point is then left untouched.
bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f* point)
{
    Vector3f ab = b - a;
    float q = Dot(plane.normal, ab);
    if (std::fabs(q) <= 0.000001f)
        return false;
    float s = -(Dot(plane.normal, a) + plane.distance) / q;
    if (s < 0.0f || s > 1.0f)
        return false;
    *point = a + ab * s;
    return true;
}

bool IntersectSphereSphere(const Sphere& a, const Sphere& b)
{
    float r = a.m_Radius + b.m_Radius;
    // Strict comparison: spheres of radius 1 and 2 with centres 3 apart give 9 > 9, which is
    // false.
    return r * r > SqrMagnitude(a.m_Center - b.m_Center);
}

bool IntersectSphereSphereInclusive(const Sphere& a, const Sphere& b)
{
    float r = a.m_Radius + b.m_Radius;
    return r * r >= SqrMagnitude(a.m_Center - b.m_Center);
}

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) < a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) <= a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

bool IntersectAABBAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB* overlap)
{
    for (int i = 0; i < 3; ++i)
        if (a.m_Min[i] > b.m_Max[i] || b.m_Min[i] > a.m_Max[i])
            return false;
    // Filled only once all three axes have passed, so on a miss overlap keeps its old contents.
    if (overlap != nullptr)
    {
        overlap->m_Min = Max(a.m_Min, b.m_Min);
        overlap->m_Max = Min(a.m_Max, b.m_Max);
    }
    return true;
}

bool IntersectAABBSphere(const AABB& box, const Sphere& sphere)
{
    return sphere.m_Radius * sphere.m_Radius > CalculateSqrDistance(sphere.m_Center, box);
}

bool IntersectAABBSphereInclusive(const AABB& box, const Sphere& sphere)
{
    return sphere.m_Radius * sphere.m_Radius >= CalculateSqrDistance(sphere.m_Center, box);
}

// Picks the cheapest test the matrix allows. Non-uniform scale needs the box's world axes,
// possibly sheared; otherwise the sphere stays a sphere in the box's space and a plain box test is
// enough.
bool IntersectTransformedAABBSphere(const AABB& box, const Matrix4x4f& m, int transformType, const Sphere& sphere)
{
    const float r = sphere.m_Radius;
    if (transformType & kTransformNonUniformScale)
    {
        Vector3f delta = sphere.m_Center - m.MultiplyPoint3(box.m_Center);
        // A box centre inside the sphere settles it before any axis is worked out.
        if (r * r > SqrMagnitude(delta))
            return true;

        Vector3f columns[3] = {m.GetAxisX(), m.GetAxisY(), m.GetAxisZ()};
        Vector3f axes[3];
        float scales[3];
        for (int i = 0; i < 3; ++i)
        {
            scales[i] = Magnitude(columns[i]);
            // A column flattened to zero length stays zero instead of being divided by zero.
            axes[i] = scales[i] != 0.0f ? columns[i] / scales[i] : columns[i];
        }
        // The largest cosine between two axes: 0 when all are perpendicular.
        float skew =
            std::max(std::fabs(Dot(axes[0], axes[1])), std::max(std::fabs(Dot(axes[1], axes[2])), std::fabs(Dot(axes[0], axes[2]))));

        if (skew > 0.0001f)
        {
            // A sheared box: separate along its face normals, a conservative answer.
            Matrix4x4f basis, inverse;
            basis.SetBasis(axes[0], axes[1], axes[2]);
            if (!InvertMatrix4x4_General3D(basis.GetPtr(), inverse.GetPtr()))
                return true; // flattened box: nothing to separate by, keep it
            float largestGap = 0.0f;
            for (int i = 0; i < 3; ++i)
            {
                // Row i of the inverse is perpendicular to the other two axes, so it is the normal
                // of face pair i. Only column i then adds to the box's half width along n.
                Vector3f n = Normalize(Vector3f(inverse.Get(i, 0), inverse.Get(i, 1), inverse.Get(i, 2)));
                float gap = std::fabs(Dot(n, delta)) - std::fabs(box.m_Extent[i] * Dot(columns[i], n));
                largestGap = std::max(largestGap, gap);
            }
            // Only face normals are tried, so a sphere close to an edge or corner can be reported
            // as touching when it is not.
            return r > largestGap;
        }

        // Orthogonal axes: the exact distance to the oriented box.
        float sqrDistance = 0.0f;
        for (int i = 0; i < 3; ++i)
        {
            // The part of delta beyond the scaled half size, zero within it. Gaps of 3 and 4 on
            // two axes add up to a squared distance of 25.
            float gap = std::max(0.0f, std::fabs(Dot(axes[i], delta)) - std::fabs(scales[i] * box.m_Extent[i]));
            sqrDistance += gap * gap;
        }
        return sqrDistance < r * r;
    }

    // Rotation and uniform scale: take the sphere into the box's space.
    float f = transformType != kTransformNoScale ? 1.0f / Magnitude(m.GetAxisX()) : 1.0f;
    Vector3f v = sphere.m_Center - m.GetPosition();
    float f2 = f * f;
    // The axes carry the scale, so each dot product holds it twice, hence f squared. At scale 2 a
    // world offset of 4 along x gives 8 * 0.25 = 2 in box units.
    Vector3f local(Dot(m.GetAxisX(), v) * f2, Dot(m.GetAxisY(), v) * f2, Dot(m.GetAxisZ(), v) * f2);
    float localRadius = r * f;
    return CalculateSqrDistance(local, box) < localRadius * localRadius;
}

namespace
{
// Squared distance from p to the triangle (base, base + e0, base + e1) by
// Eberly's seven regions of the (s, t) parameter plane. Returns false when the
// triangle is degenerate and the closest point would fall inside it.
bool SqrDistancePointTriangle(const Vector3f& p, const Vector3f& base, const Vector3f& e0, const Vector3f& e1, float& sqrDistance)
{
    // The squared distance is a quadratic in s and t with these coefficients. s and t are left
    // multiplied by det, so the region can be chosen without a division.
    Vector3f diff = base - p;
    float a = Dot(e0, e0);
    float b = Dot(e0, e1);
    float c = Dot(e1, e1);
    float d = Dot(e0, diff);
    float e = Dot(e1, diff);
    float f = Dot(diff, diff);
    float det = std::fabs(a * c - b * b);
    float s = b * e - c * d;
    float t = b * d - a * e;

    auto general = [&](float ss, float tt) { return ss * (a * ss + b * tt + 2.0f * d) + tt * (b * ss + c * tt + 2.0f * e) + f; };
    // Closest point on the edge t = 0, s in [0, 1].
    auto edgeS = [&]()
    {
        if (d >= 0.0f)
            return f;
        if (-d >= a)
            return a + 2.0f * d + f;
        return d * (-d / a) + f;
    };
    // Closest point on the edge s = 0, t in [0, 1].
    auto edgeT = [&]()
    {
        if (e >= 0.0f)
            return f;
        if (-e >= c)
            return c + 2.0f * e + f;
        return e * (-e / c) + f;
    };

    if (s + t <= det)
    {
        if (s < 0.0f)
        {
            if (t < 0.0f) // region 4
                sqrDistance = d < 0.0f ? edgeS() : edgeT();
            else // region 3
                sqrDistance = edgeT();
        }
        else if (t < 0.0f) // region 5
        {
            sqrDistance = edgeS();
        }
        else // region 0: inside
        {
            // With det zero, s and t are both zero here and say nothing about where the closest
            // point lies.
            if (det == 0.0f)
                return false;
            float invDet = 1.0f / det;
            sqrDistance = general(s * invDet, t * invDet);
        }
        return true;
    }

    // The squared length of the edge opposite base, where s + t = 1; dividing numer by it gives
    // the position along that edge.
    float denom = a - 2.0f * b + c;
    if (s < 0.0f) // region 2
    {
        // Region 2 lies past a corner, so either of two edges may be closest. Comparing tmp1 with
        // tmp0 picks the slanted edge or the edge s = 0.
        float tmp0 = b + d;
        float tmp1 = c + e;
        if (tmp1 > tmp0)
        {
            float numer = tmp1 - tmp0;
            if (numer >= denom)
                sqrDistance = a + 2.0f * d + f;
            else
            {
                float ss = numer / denom;
                sqrDistance = general(ss, 1.0f - ss);
            }
        }
        else if (tmp1 <= 0.0f)
            sqrDistance = c + 2.0f * e + f;
        else
            sqrDistance = edgeT();
    }
    else if (t < 0.0f) // region 6
    {
        // Mirror of region 2 with s and t exchanged: the choice is between the slanted edge and
        // the edge t = 0.
        float tmp0 = b + e;
        float tmp1 = a + d;
        if (tmp1 > tmp0)
        {
            float numer = tmp1 - tmp0;
            if (numer >= denom)
                sqrDistance = c + 2.0f * e + f;
            else
            {
                float tt = numer / denom;
                sqrDistance = general(1.0f - tt, tt);
            }
        }
        else if (tmp1 <= 0.0f)
            sqrDistance = a + 2.0f * d + f;
        else
            sqrDistance = edgeS();
    }
    else // region 1
    {
        float numer = c + e - b - d;
        if (numer <= 0.0f)
            sqrDistance = c + 2.0f * e + f;
        else if (numer >= denom)
            sqrDistance = a + 2.0f * d + f;
        else
        {
            float ss = numer / denom;
            sqrDistance = general(ss, 1.0f - ss);
        }
    }
    return true;
}
} // namespace

bool IntersectSphereTriangle(const Sphere& sphere, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    const float sqrRadius = sphere.m_Radius * sphere.m_Radius;
    // The corners come first: they are cheap, and they still find a hit on a degenerate triangle
    // for which the distance routine gives up.
    if (SqrMagnitude(b - sphere.m_Center) <= sqrRadius || SqrMagnitude(c - sphere.m_Center) <= sqrRadius ||
        SqrMagnitude(a - sphere.m_Center) <= sqrRadius)
        return true;
    float sqrDistance;
    if (!SqrDistancePointTriangle(sphere.m_Center, a, b - a, c - a, sqrDistance))
        return false;
    // Rounding can push a distance near zero slightly below it, hence the absolute value.
    return sqrRadius >= std::fabs(sqrDistance);
}

namespace
{
// True when the plane has the whole box on its negative side. The operation
// order matches the packed form exactly so that both give the same answer.
inline bool PlaneRejectsBox(const Plane& p, const Vector3f& c, const Vector3f& e)
{
    float dist = p.normal.x * c.x + p.normal.y * c.y + p.normal.z * c.z + p.distance;
    // How far the box reaches along the normal from its centre. For normal (1,0,0), distance 0 and
    // centre x = -3, an extent of 2 gives -1 and rejects; an extent of 3 gives 0 and keeps.
    float radius = std::fabs(p.normal.x) * e.x + std::fabs(p.normal.y) * e.y + std::fabs(p.normal.z) * e.z;
    return dist + radius < 0.0f;
}
} // namespace

bool IntersectAABBFrustum(const AABB& box, const Plane* planes, unsigned int mask)
{
    // Bit i of mask selects planes[i], so mask 5 tests planes 0 and 2, and mask 0 accepts every
    // box. The check for bit != 0 ends the loop when the top bit is set, as the shift then wraps
    // to 0 and would stay below mask forever.
    for (unsigned int i = 0, bit = 1; bit != 0 && bit <= mask; ++i, bit <<= 1)
        if ((mask & bit) && PlaneRejectsBox(planes[i], box.m_Center, box.m_Extent))
            return false;
    return true;
}

bool IntersectAABBFrustumFull(const AABB& box, const Plane* planes)
{
    return IntersectAABBPlaneBounds(box, planes, 6);
}

// Conservative: a box outside near a corner of the volume is kept if no single plane has all of it
// behind.
bool IntersectAABBPlaneBounds(const AABB& box, const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i)
        if (PlaneRejectsBox(planes[i], box.m_Center, box.m_Extent))
            return false;
    return true;
}

bool TestPlanesAABB(const Plane* planes, int count, const AABB& box)
{
    return IntersectAABBPlaneBounds(box, planes, count);
}

int PrepareOptimizedPlanes(const Plane* planes, int count, float* packed)
{
    const int rounded = GetOptimizedPlaneCount(count);
    for (int group = 0; group < rounded; group += 4)
    {
        // group advances by 4 planes and each plane takes 4 floats, so the second group starts at
        // float 16. Five planes fill two groups, with slots 5 to 7 repeating plane 4.
        float* out = packed + group * 4;
        for (int lane = 0; lane < 4; ++lane)
        {
            // Padding repeats the last plane, which never rejects what the real planes keep.
            const Plane& p = planes[std::min(group + lane, count - 1)];
            out[lane] = p.normal.x;
            out[4 + lane] = p.normal.y;
            out[8 + lane] = p.normal.z;
            out[12 + lane] = p.distance;
        }
    }
    return rounded;
}

float PointDistanceToFrustum(const Vector4f& point, const Plane* planes, int count)
{
    Vector3f p(point.x, point.y, point.z);
    float smallestViolation = -std::numeric_limits<float>::infinity();
    bool outside = false;
    for (int i = 0; i < count; ++i)
    {
        float distance = planes[i].GetDistanceToPoint(p);
        if (distance < 0.0f)
        {
            outside = true;
            // Distances here are negative, so the maximum is the one nearest zero: -3 and -1 give
            // a result of 1.
            smallestViolation = std::max(smallestViolation, distance);
        }
    }
    // Without the flag, a point inside would return the infinite start value. w of the point plays
    // no part.
    return outside ? -smallestViolation : 0.0f;
}
