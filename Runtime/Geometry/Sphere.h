// A sphere: centre and radius.
#pragma once

#include <cstddef>

#include "Runtime/Math/Vector3.h"

// Holds a centre and radius that are taken as given or fitted to points about a fixed centre.
class Sphere
{
public:
    Vector3f m_Center;
    float m_Radius;

    Sphere() : m_Radius(0.0f) {}
    Sphere(const Vector3f& center, float radius) : m_Center(center), m_Radius(radius) {}

    const Vector3f& GetCenter() const { return m_Center; }
    float GetRadius() const { return m_Radius; }
    void Set(const Vector3f& center, float radius)
    {
        m_Center = center;
        m_Radius = radius;
    }
    // A sphere about the origin around the points.
    void Set(const Vector3f* points, size_t count)
    {
        // Squared lengths are compared, so one root at the end is enough, and no points give
        // radius 0. Points (3, 0, 0) and (4, 0, 0) give radius 4, not a tight fit.
        float sqrRadius = 0.0f;
        for (size_t i = 0; i < count; ++i)
            sqrRadius = std::max(sqrRadius, SqrMagnitude(points[i]));
        m_Center = Vector3f::zero;
        m_Radius = std::sqrt(sqrRadius);
    }
};
