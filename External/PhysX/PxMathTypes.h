// The kit's small value types: vectors, rotations and poses.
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

    PxQuat q;
    PxVec3 p;
};
} // namespace physx
