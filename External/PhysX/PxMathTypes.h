// The kit's small value types: vectors, rotations, poses and bounds.
#pragma once

#include <cmath>

namespace physx
{
class PxVec3
{
public:
    PxVec3() : x(0.0f), y(0.0f), z(0.0f) {}
    PxVec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
    bool operator==(const PxVec3& other) const { return x == other.x && y == other.y && z == other.z; }
    bool operator!=(const PxVec3& other) const { return !(*this == other); }

    PxVec3 operator+(const PxVec3& o) const { return PxVec3(x + o.x, y + o.y, z + o.z); }
    PxVec3 operator-(const PxVec3& o) const { return PxVec3(x - o.x, y - o.y, z - o.z); }
    PxVec3 operator-() const { return PxVec3(-x, -y, -z); }
    PxVec3 operator*(float s) const { return PxVec3(x * s, y * s, z * s); }
    float dot(const PxVec3& o) const { return x * o.x + y * o.y + z * o.z; }
    PxVec3 cross(const PxVec3& o) const { return PxVec3(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x); }
    float magnitude() const { return std::sqrt(dot(*this)); }
    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }

    float x, y, z;
};

// A rotation as a unit quaternion (x, y, z imaginary, w real).
class PxQuat
{
public:
    PxQuat() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    PxQuat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w); }
    // Unit length within the kit's tolerance.
    bool isUnit() const { return isFinite() && std::fabs(x * x + y * y + z * z + w * w - 1.0f) < 1e-3f; }

    PxQuat operator*(const PxQuat& q) const
    {
        return PxQuat(w * q.x + q.w * x + y * q.z - q.y * z, w * q.y + q.w * y + z * q.x - q.z * x, w * q.z + q.w * z + x * q.y - q.x * y,
                      w * q.w - x * q.x - y * q.y - z * q.z);
    }
    PxQuat getConjugate() const { return PxQuat(-x, -y, -z, w); }
    PxVec3 rotate(const PxVec3& v) const
    {
        const PxVec3 u(x, y, z);
        const PxVec3 t = u.cross(v) * 2.0f;
        return v + t * w + u.cross(t);
    }
    PxVec3 rotateInv(const PxVec3& v) const { return getConjugate().rotate(v); }

    float x, y, z, w;
};

// A rotation, then a translation.
class PxTransform
{
public:
    PxTransform() {}
    explicit PxTransform(const PxVec3& position) : p(position) {}
    PxTransform(const PxVec3& position, const PxQuat& rotation) : q(rotation), p(position) {}

    bool isValid() const { return p.isFinite() && q.isUnit(); }
    PxVec3 transform(const PxVec3& v) const { return q.rotate(v) + p; }
    PxVec3 transformInv(const PxVec3& v) const { return q.rotateInv(v - p); }
    PxTransform operator*(const PxTransform& t) const { return PxTransform(transform(t.p), q * t.q); }
    PxTransform getInverse() const { return PxTransform(q.rotateInv(-p), q.getConjugate()); }

    PxQuat q;
    PxVec3 p;
};

// An axis-aligned box by its corners.
class PxBounds3
{
public:
    PxBounds3() {}
    PxBounds3(const PxVec3& minimum_, const PxVec3& maximum_) : minimum(minimum_), maximum(maximum_) {}

    PxVec3 getCenter() const { return (minimum + maximum) * 0.5f; }
    PxVec3 getExtents() const { return (maximum - minimum) * 0.5f; }

    PxVec3 minimum, maximum;
};
} // namespace physx
