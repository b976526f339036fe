// Axis-aligned boxes in two forms: centre and half extent (AABB), and minimum
// and maximum corner (MinMaxAABB).
#pragma once

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class MinMaxAABB;

class AABB
{
public:
    Vector3f m_Center;
    Vector3f m_Extent;

    // Serialized as "AABB": "m_Center", "m_Extent".
    static const char* GetTypeString() { return "AABB"; }
    static constexpr bool AllowTransferOptimization() { return true; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Center, "m_Center");
        transfer.Transfer(m_Extent, "m_Extent");
    }

    AABB() {}
    AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}
    explicit AABB(const MinMaxAABB& box);

    void SetCenterAndExtent(const Vector3f& center, const Vector3f& extent)
    {
        m_Center = center;
        m_Extent = extent;
    }
    Vector3f& GetCenter() { return m_Center; }
    Vector3f& GetExtent() { return m_Extent; }
    const Vector3f& GetCenter() const { return m_Center; }
    const Vector3f& GetExtent() const { return m_Extent; }
    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }

    // Corners by bits: bit 0 set = +x, bit 1 = +y, bit 2 = +z.
    void GetVertices(Vector3f* outVertices) const;
    // Closed box: points on a face are inside.
    bool IsInside(const Vector3f& p) const;
    void Encapsulate(const Vector3f& p);
    void Expand(float amount) { m_Extent += Vector3f(amount, amount, amount); }
    bool IsFinite() const { return ::IsFinite(m_Center) && ::IsFinite(m_Extent); }

    bool operator==(const AABB& b) const { return m_Center == b.m_Center && m_Extent == b.m_Extent; }
    bool operator!=(const AABB& b) const { return !(*this == b); }

    static const AABB zero;
};

class MinMaxAABB
{
public:
    Vector3f m_Min;
    Vector3f m_Max;

    // The empty box: growing it by any point yields that point.
    MinMaxAABB() { Init(); }
    MinMaxAABB(const Vector3f& min, const Vector3f& max) : m_Min(min), m_Max(max) {}
    explicit MinMaxAABB(const AABB& box) : m_Min(box.GetMin()), m_Max(box.GetMax()) {}

    void Init()
    {
        m_Min = Vector3f::infinityVec;
        m_Max = -Vector3f::infinityVec;
    }
    void Encapsulate(const Vector3f& p)
    {
        m_Min = Min(m_Min, p);
        m_Max = Max(m_Max, p);
    }
    void Encapsulate(const MinMaxAABB& other)
    {
        m_Min = Min(m_Min, other.m_Min);
        m_Max = Max(m_Max, other.m_Max);
    }
    const Vector3f& GetMin() const { return m_Min; }
    const Vector3f& GetMax() const { return m_Max; }
    Vector3f GetCenter() const { return (m_Min + m_Max) * 0.5f; }
    Vector3f GetExtent() const { return (m_Max - m_Min) * 0.5f; }
    Vector3f GetSize() const { return m_Max - m_Min; }

    // Empty when all of m_Min is +inf or all of m_Max is -inf.
    bool IsEmpty() const;
    bool IsValid() const { return !(m_Min.x > m_Max.x || m_Min.y > m_Max.y || m_Min.z > m_Max.z); }

    // Corners in ring order: the low-z face counter-clockwise from (-,-), then the high-z face.
    void GetVertices(Vector3f* outVertices) const;
    bool IsInside(const Vector3f& p) const;
};

inline AABB::AABB(const MinMaxAABB& box) : m_Center(box.GetCenter()), m_Extent(box.GetExtent()) {}

MinMaxAABB AddAABB(const MinMaxAABB& a, const MinMaxAABB& b);

void CalculateClosestPoint(const Vector3f& p, const AABB& box, Vector3f& outPoint, float& outSqrDistance);
float CalculateSqrDistance(const Vector3f& p, const AABB& box);

Vector3f RotateExtents(const Vector3f& extent, const Matrix3x3f& rotation);
Vector3f RotateExtents(const Vector3f& extent, const Matrix4x4f& rotation);

void TransformAABB(const AABB& aabb, const Vector3f& position, const Quaternionf& rotation, AABB& result);
void TransformAABB(const AABB& aabb, const Matrix4x4f& transform, AABB& result);
void TransformAABBSlow(const AABB& aabb, const Matrix4x4f& transform, AABB& result);
void InverseTransformAABB(const AABB& aabb, const Vector3f& position, const Quaternionf& rotation, AABB& result);

bool IsContainedInAABB(const AABB& inner, const AABB& outer);
