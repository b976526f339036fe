// A ray: origin and direction (unit length where a test asks for it).
#pragma once

#include "Runtime/Math/Vector3.h"

class Ray
{
public:
    Vector3f m_Origin;
    Vector3f m_Direction;

    Ray() {}
    Ray(const Vector3f& origin, const Vector3f& direction) : m_Origin(origin), m_Direction(direction) {}

    const Vector3f& GetOrigin() const { return m_Origin; }
    const Vector3f& GetDirection() const { return m_Direction; }
    void SetOrigin(const Vector3f& origin) { m_Origin = origin; }
    void SetDirection(const Vector3f& direction) { m_Direction = direction; }
    Vector3f GetPoint(float t) const { return m_Origin + m_Direction * t; }

    // Squared distance from p to the ray's line (points behind the origin are measured to the line too).
    float SqrDistToPoint(const Vector3f& p) const
    {
        Vector3f v = p - m_Origin;
        float t = Dot(v, m_Direction) / Dot(m_Direction, m_Direction);
        return SqrMagnitude(p - (m_Origin + m_Direction * t));
    }
};
