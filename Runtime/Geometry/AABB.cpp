/*
 * Implements box queries, merging and transforms for the centre-and-extent and corner-to-corner
 * forms. Code that grows a box works on its minimum and maximum and then converts back to centre
 * and half extent. Distance queries share one per-axis clamp. The fast transforms move the centre
 * as a point and get the new extent from absolute matrix terms, while the slow one transforms all
 * eight corners.
 */
#include "Runtime/Geometry/AABB.h"

#include <cmath>

const AABB AABB::zero(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));

// The output needs room for eight points. Index 5 has bits 0 and 2 set and gives (+x, -y, +z). The
// order differs from MinMaxAABB::GetVertices, where index 2 is (+x, +y, -z) instead of (-x, +y,
// -z).
void AABB::GetVertices(Vector3f* out) const
{
    for (int i = 0; i < 8; ++i)
    {
        out[i] = Vector3f(m_Center.x + ((i & 1) ? m_Extent.x : -m_Extent.x), m_Center.y + ((i & 2) ? m_Extent.y : -m_Extent.y),
                          m_Center.z + ((i & 4) ? m_Extent.z : -m_Extent.z));
    }
}

bool AABB::IsInside(const Vector3f& p) const
{
    Vector3f lo = GetMin();
    Vector3f hi = GetMax();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

void AABB::Encapsulate(const Vector3f& p)
{
    // Both corners are computed before either member changes, as each depends on centre and
    // extent. With centre 0, extent 1 and a point at 3, the corners -1 and 3 give centre 1 and
    // extent 2.
    Vector3f lo = Min(p, GetMin());
    Vector3f hi = Max(p, GetMax());
    m_Center = (hi + lo) * 0.5f;
    m_Extent = (hi - lo) * 0.5f;
}

// One corner wholly at infinity is enough, but a single infinite axis is not. A finite box with
// its corners inverted is not empty; IsValid detects that.
bool MinMaxAABB::IsEmpty() const
{
    const float inf = Vector3f::infinity;
    return (m_Min.x == inf && m_Min.y == inf && m_Min.z == inf) || (m_Max.x == -inf && m_Max.y == -inf && m_Max.z == -inf);
}

void MinMaxAABB::GetVertices(Vector3f* out) const
{
    out[0] = Vector3f(m_Min.x, m_Min.y, m_Min.z);
    out[1] = Vector3f(m_Max.x, m_Min.y, m_Min.z);
    out[2] = Vector3f(m_Max.x, m_Max.y, m_Min.z);
    out[3] = Vector3f(m_Min.x, m_Max.y, m_Min.z);
    out[4] = Vector3f(m_Min.x, m_Min.y, m_Max.z);
    out[5] = Vector3f(m_Max.x, m_Min.y, m_Max.z);
    out[6] = Vector3f(m_Max.x, m_Max.y, m_Max.z);
    out[7] = Vector3f(m_Min.x, m_Max.y, m_Max.z);
}

bool MinMaxAABB::IsInside(const Vector3f& p) const
{
    return p.x >= m_Min.x && p.x <= m_Max.x && p.y >= m_Min.y && p.y <= m_Max.y && p.z >= m_Min.z && p.z <= m_Max.z;
}

MinMaxAABB AddAABB(const MinMaxAABB& a, const MinMaxAABB& b)
{
    MinMaxAABB result;
    // Empty inputs are skipped whole, since one with a single infinite corner could still bring in
    // its other corner. Two empty inputs give the empty box.
    if (!a.IsEmpty())
        result = a;
    if (!b.IsEmpty())
    {
        result.Encapsulate(b.m_Min);
        result.Encapsulate(b.m_Max);
    }
    return result;
}

namespace
{
// Squared distance from p to the box, and p clamped onto it, per axis.
inline float SqrDistanceAndClamp(const Vector3f& p, const AABB& box, Vector3f& clamped)
{
    float sqrDistance = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        // Works relative to the centre. With extent 1, an offset of 3 adds (3 - 1)² = 4 and is
        // clamped to 1.
        float d = p[i] - box.m_Center[i];
        float e = box.m_Extent[i];
        if (d < -e)
        {
            sqrDistance += (d + e) * (d + e);
            d = -e;
        }
        else if (d > e)
        {
            sqrDistance += (d - e) * (d - e);
            d = e;
        }
        clamped[i] = d;
    }
    return sqrDistance;
}
} // namespace

void CalculateClosestPoint(const Vector3f& p, const AABB& box, Vector3f& outPoint, float& outSqrDistance)
{
    Vector3f clamped;
    outSqrDistance = SqrDistanceAndClamp(p, box, clamped);
    // The clamped value is an offset, so the centre is added back. A point inside or on the box is
    // returned unchanged, free of rounding.
    outPoint = outSqrDistance != 0.0f ? clamped + box.m_Center : p;
}

float CalculateSqrDistance(const Vector3f& p, const AABB& box)
{
    Vector3f clamped;
    return SqrDistanceAndClamp(p, box, clamped);
}

// Each result axis sums the largest reach of the three box axes along it. A unit extent turned 45
// degrees about z becomes about (1.414, 1.414, 1).
Vector3f RotateExtents(const Vector3f& e, const Matrix3x3f& m)
{
    Vector3f result;
    for (int i = 0; i < 3; ++i)
        result[i] = std::fabs(m.Get(i, 0) * e.x) + std::fabs(m.Get(i, 1) * e.y) + std::fabs(m.Get(i, 2) * e.z);
    return result;
}

// Reads only the upper 3x3 part, so scale counts and translation does not.
Vector3f RotateExtents(const Vector3f& e, const Matrix4x4f& m)
{
    Vector3f result;
    for (int i = 0; i < 3; ++i)
        result[i] = std::fabs(m.Get(i, 0) * e.x) + std::fabs(m.Get(i, 1) * e.y) + std::fabs(m.Get(i, 2) * e.z);
    return result;
}

void TransformAABB(const AABB& aabb, const Vector3f& position, const Quaternionf& rotation, AABB& result)
{
    Matrix3x3f m;
    QuaternionToMatrix(rotation, m);
    // Computed before result is written, so result may be the same object as aabb.
    Vector3f extent = RotateExtents(aabb.m_Extent, m);
    result.m_Center = m.MultiplyPoint3(aabb.m_Center) + position;
    result.m_Extent = extent;
}

void TransformAABB(const AABB& aabb, const Matrix4x4f& transform, AABB& result)
{
    Vector3f extent = RotateExtents(aabb.m_Extent, transform);
    result.m_Center = transform.MultiplyPoint3(aabb.m_Center);
    result.m_Extent = extent;
}

// For an affine matrix this matches TransformAABB apart from rounding, at the cost of eight point
// transforms.
void TransformAABBSlow(const AABB& aabb, const Matrix4x4f& transform, AABB& result)
{
    Vector3f corners[8];
    aabb.GetVertices(corners);
    Vector3f lo = Vector3f::infinityVec;
    Vector3f hi = -Vector3f::infinityVec;
    for (const Vector3f& corner : corners)
    {
        Vector3f p = transform.MultiplyPoint3(corner);
        lo = Min(lo, p);
        hi = Max(hi, p);
    }
    result.m_Center = (hi + lo) * 0.5f;
    result.m_Extent = (hi - lo) * 0.5f;
}

// Undoes TransformAABB's steps in reverse: subtract the position, then rotate back. The conjugate
// is the inverse only for a unit quaternion.
void InverseTransformAABB(const AABB& aabb, const Vector3f& position, const Quaternionf& rotation, AABB& result)
{
    Matrix3x3f m;
    QuaternionToMatrix(Conjugate(rotation), m);
    Vector3f extent = RotateExtents(aabb.m_Extent, m);
    result.m_Center = m.MultiplyPoint3(aabb.m_Center - position);
    result.m_Extent = extent;
}

bool IsContainedInAABB(const AABB& inner, const AABB& outer)
{
    Vector3f innerMin = inner.GetMin(), innerMax = inner.GetMax();
    Vector3f outerMin = outer.GetMin(), outerMax = outer.GetMax();
    // Shared faces count as contained. The negated test also rejects NaN coordinates.
    for (int i = 0; i < 3; ++i)
        if (!(outerMin[i] <= innerMin[i] && innerMax[i] <= outerMax[i]))
            return false;
    return true;
}
