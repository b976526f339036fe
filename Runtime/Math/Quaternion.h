// Rotation quaternion (x, y, z, w), w the scalar part.
#pragma once

#include <cmath>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

// Nothing here enforces unit length: sums, differences and scaling leave it, and the caller must
// normalise before using the result as a rotation.
struct Quaternionf
{
    // The order matters: GetPtr and operator[] count from x, so index 3 is w, and
    // MatrixToQuaternion writes through a pointer to x.
    float x, y, z, w;

    // Serialized as "Quaternionf" with the fields "x", "y", "z", "w".
    static const char* GetTypeString() { return "Quaternionf"; }
    static constexpr bool AllowTransferOptimization() { return true; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.AddMetaFlag(kTransferUsingFlowMappingStyle);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }

    // The default is the identity rotation, not four zeros, so a fresh value can be used or
    // normalised at once.
    Quaternionf() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    void Set(float inX, float inY, float inZ, float inW)
    {
        x = inX;
        y = inY;
        z = inZ;
        w = inW;
    }

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    // The index must be 0 to 3; it is not checked.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    Quaternionf& operator+=(const Quaternionf& q)
    {
        x += q.x;
        y += q.y;
        z += q.z;
        w += q.w;
        return *this;
    }
    Quaternionf& operator-=(const Quaternionf& q)
    {
        x -= q.x;
        y -= q.y;
        z -= q.z;
        w -= q.w;
        return *this;
    }
    Quaternionf& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
        return *this;
    }
    Quaternionf& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        w /= s;
        return *this;
    }
    Quaternionf& operator*=(const Quaternionf& q);
    // Negating all four components gives the same rotation, which Slerp and Lerp use to pick the
    // shorter arc. The opposite rotation is Conjugate or Inverse.
    Quaternionf operator-() const { return Quaternionf(-x, -y, -z, -w); }
    // Exact comparison: q and -q differ here although they rotate alike, and a NaN component makes
    // a value unequal to itself.
    bool operator==(const Quaternionf& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quaternionf& q) const { return !(*this == q); }

    static Quaternionf identity() { return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f); }
};

inline Quaternionf operator+(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
inline Quaternionf operator-(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
inline Quaternionf operator*(const Quaternionf& a, float s)
{
    return Quaternionf(a.x * s, a.y * s, a.z * s, a.w * s);
}
inline Quaternionf operator*(float s, const Quaternionf& a)
{
    return a * s;
}
inline Quaternionf operator/(const Quaternionf& a, float s)
{
    return Quaternionf(a.x / s, a.y / s, a.z / s, a.w / s);
}
// Hamilton product: b acts first.
inline Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
    // Swapping the factors changes the result in general. A quarter turn about z (z = w = 0.7071)
    // times itself gives w = 0.5 - 0.5 = 0 and z = 0.5 + 0.5 = 1, a half turn.
    return Quaternionf(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                       a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}
// q goes on the right, so it acts before the rotation already held. The product is complete before
// the assignment, so q may be this same object.
inline Quaternionf& Quaternionf::operator*=(const Quaternionf& q)
{
    *this = *this * q;
    return *this;
}

// For unit quaternions this is the cosine of half the angle between the two rotations, up to sign.
inline float Dot(const Quaternionf& a, const Quaternionf& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline float SqrMagnitude(const Quaternionf& q)
{
    return Dot(q, q);
}
inline float Magnitude(const Quaternionf& q)
{
    return std::sqrt(Dot(q, q));
}
// The length must not be zero, or the division yields NaN; NormalizeSafe returns the identity for
// such input.
inline Quaternionf Normalize(const Quaternionf& q)
{
    return q / Magnitude(q);
}
inline Quaternionf NormalizeSafe(const Quaternionf& q)
{
    float mag = Magnitude(q);
    return mag < Vector3f::epsilon ? Quaternionf::identity() : q / mag;
}
inline Quaternionf Conjugate(const Quaternionf& q)
{
    return Quaternionf(-q.x, -q.y, -q.z, q.w);
}
// Also right for quaternions that are not unit length, but not for zero: (0, 0, 0, 2) gives 2 / 4
// = 0.5 in w. For unit length Conjugate alone gives the same result without the division.
inline Quaternionf Inverse(const Quaternionf& q)
{
    return Conjugate(q) / SqrMagnitude(q);
}
// Rotates v by the unit quaternion q (q·v·q⁻¹).
inline Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    // Two cross products replace two full quaternion products. For a quarter turn about z and v =
    // (1, 0, 0), t = (0, 1.414, 0), and the sum is (1, 1, 0) + (-1, 0, 0) = (0, 1, 0).
    Vector3f u(q.x, q.y, q.z);
    Vector3f t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
}
// The angle is in radians and the axis must be unit length, or the result is not a unit
// quaternion.
inline Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle)
{
    float half = angle * 0.5f;
    float s = std::sin(half);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
}
// Squares both sides to avoid a square root. q and -q are far apart by this measure;
// AngularDistance treats them as equal.
inline bool CompareApproximately(const Quaternionf& a, const Quaternionf& b, float maxDist = Vector3f::epsilon)
{
    return SqrMagnitude(a - b) <= maxDist * maxDist;
}

// Shorter-arc spherical interpolation; t is not clamped.
Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t);
// Normalised linear interpolation along the shorter arc.
Quaternionf Lerp(const Quaternionf& a, const Quaternionf& b, float t);
// The result is in radians, from 0 to pi.
float AngularDistance(const Quaternionf& a, const Quaternionf& b);

// Angles are in radians. The turn about z acts first, then x, then y.
Quaternionf EulerToQuaternion(const Vector3f& angles);
Vector3f QuaternionToEuler(const Quaternionf& q);
void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m);
void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m);
// The component the result is worked out from comes out positive, so a round trip through a matrix
// may return -q for q.
void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q);
void MatrixToQuaternion(const Matrix4x4f& m, Quaternionf& q);
// Returns false and leaves *q unchanged when no look matrix can be built from view and up.
bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf* q);
Quaternionf FromToQuaternionSafe(const Vector3f& from, const Vector3f& to);
Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to);
