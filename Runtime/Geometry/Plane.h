// A plane keeps the side where normal·p + distance ≥ 0 (the inside).
#pragma once

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

class Plane
{
public:
    Vector3f normal;
    float distance;

    Plane() : distance(0.0f) {}
    Plane(const Vector3f& inNormal, float inDistance) : normal(inNormal), distance(inDistance) {}

    void SetABCD(float a, float b, float c, float d)
    {
        normal.Set(a, b, c);
        distance = d;
    }
    void SetNormalAndPosition(const Vector3f& inNormal, const Vector3f& point)
    {
        normal = inNormal;
        distance = -Dot(inNormal, point);
    }
    // Plane through three points; the normal follows a→b→c by the right-hand rule.
    void Set3Points(const Vector3f& a, const Vector3f& b, const Vector3f& c)
    {
        normal = Normalize(Cross(b - a, c - a));
        distance = -Dot(normal, a);
    }

    const Vector3f& GetNormal() const { return normal; }
    float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }
    bool GetSide(const Vector3f& p) const { return GetDistanceToPoint(p) > 0.0f; }

    // Divides normal and distance by the normal's length (no guard for zero).
    void NormalizeUnsafe()
    {
        float inv = 1.0f / Magnitude(normal);
        normal *= inv;
        distance *= inv;
    }
};

// Frustum plane order of a plane array.
enum FrustumPlanes
{
    kPlaneFrustumLeft,
    kPlaneFrustumRight,
    kPlaneFrustumBottom,
    kPlaneFrustumTop,
    kPlaneFrustumNear,
    kPlaneFrustumFar,
    kPlaneFrustumNum,
};

// The six frustum planes of a (view-)projection matrix, inward and unit length.
void ExtractProjectionPlanes(const Matrix4x4f& m, Plane* planes);
