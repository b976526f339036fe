// Three-component float vector and the vector operations that carry decisions
// (orthonormalisation, rotation towards a target, robust normalisation).
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

// Three floats that GetPtr and the index operators address as an array starting at x. The members
// must stay adjacent and in this order, and no other member may come between them.
struct Vector3f
{
    float x, y, z;

    // Serialized as "Vector3f" with the fields "x", "y", "z".
    static const char* GetTypeString() { return "Vector3f"; }
    static constexpr bool AllowTransferOptimization() { return true; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.AddMetaFlag(kTransferUsingFlowMappingStyle);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }

    Vector3f() : x(0.0f), y(0.0f), z(0.0f) {}
    constexpr Vector3f(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}
    // Reads three consecutive floats, so v must point to at least that many. It is explicit so
    // that a float pointer does not turn into a vector unnoticed.
    explicit Vector3f(const float* v) : x(v[0]), y(v[1]), z(v[2]) {}

    void Set(float inX, float inY, float inZ)
    {
        x = inX;
        y = inY;
        z = inZ;
    }

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    // The index is not checked: i must be 0, 1 or 2.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    Vector3f& operator+=(const Vector3f& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vector3f& operator-=(const Vector3f& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vector3f& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    // s is passed by value, so v /= v.x divides all three components by the old x even though x
    // changes first.
    Vector3f& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    Vector3f operator-() const { return Vector3f(-x, -y, -z); }
    // Exact per component, so rounding differences count and a NaN component makes a vector
    // unequal to itself.
    bool operator==(const Vector3f& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vector3f& v) const { return !(*this == v); }

    // An absolute length, not a relative one. It is the default tolerance of the comparisons below
    // and the limit under which NormalizeSafe and the orthonormalising functions treat a vector as
    // having no direction.
    static constexpr float epsilon = 0.00001f;
    static constexpr float infinity = std::numeric_limits<float>::infinity();
    // Only declared here, as a struct cannot hold constexpr members of its own, still incomplete
    // type; the definitions follow below.
    static const Vector3f infinityVec;
    static const Vector3f zero;
    static const Vector3f one;
    static const Vector3f xAxis;
    static const Vector3f yAxis;
    static const Vector3f zAxis;
};

// inline permits the definition in every including source file, and constexpr fixes the value at
// compile time, independent of the order in which static objects are initialised.
inline constexpr Vector3f Vector3f::infinityVec(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                                                std::numeric_limits<float>::infinity());
inline constexpr Vector3f Vector3f::zero(0.0f, 0.0f, 0.0f);
inline constexpr Vector3f Vector3f::one(1.0f, 1.0f, 1.0f);
inline constexpr Vector3f Vector3f::xAxis(1.0f, 0.0f, 0.0f);
inline constexpr Vector3f Vector3f::yAxis(0.0f, 1.0f, 0.0f);
inline constexpr Vector3f Vector3f::zAxis(0.0f, 0.0f, 1.0f);

inline Vector3f operator+(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline Vector3f operator-(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline Vector3f operator*(const Vector3f& a, float s)
{
    return Vector3f(a.x * s, a.y * s, a.z * s);
}
inline Vector3f operator*(float s, const Vector3f& a)
{
    return Vector3f(a.x * s, a.y * s, a.z * s);
}
inline Vector3f operator/(const Vector3f& a, float s)
{
    return Vector3f(a.x / s, a.y / s, a.z / s);
}
// Multiplies matching components and returns a vector; Dot is the one that sums these products.
inline Vector3f Scale(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z);
}
inline float Dot(const Vector3f& a, const Vector3f& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Follows the right-hand rule: xAxis and yAxis give zAxis, and swapping the arguments flips the
// sign. Parallel vectors give zero, so the result needs a length check before it serves as an
// axis.
inline Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
// The squares overflow to infinity once a component reaches about 1.8e19, which affects Magnitude
// and Normalize as well. NormalizeRobust divides by the largest component first for this reason.
inline float SqrMagnitude(const Vector3f& v)
{
    return Dot(v, v);
}
inline float Magnitude(const Vector3f& v)
{
    return std::sqrt(Dot(v, v));
}
// Precondition: v is not zero, since 0 / 0 would make every component NaN.
inline Vector3f Normalize(const Vector3f& v)
{
    return v / Magnitude(v);
}
// Normalises, or returns the fallback when v is shorter than Vector3f::epsilon.
inline Vector3f NormalizeSafe(const Vector3f& v, const Vector3f& fallback = Vector3f::zero)
{
    // Written as "greater than", the test also sends a NaN length to the fallback.
    float mag = Magnitude(v);
    return mag > Vector3f::epsilon ? v / mag : fallback;
}
// t is used as given, so values below 0 or above 1 extrapolate beyond the end points.
inline Vector3f Lerp(const Vector3f& from, const Vector3f& to, float t)
{
    return from + (to - from) * t;
}
inline Vector3f Abs(const Vector3f& v)
{
    return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
}
// Chosen per component, so together with Max this yields the two corners of the box around a and
// b: (1, 5, 0) and (3, 2, 4) give (1, 2, 0) here and (3, 5, 4) there.
inline Vector3f Min(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}
inline Vector3f Max(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}
// Tests whether b lies within a sphere of radius maxDist around a, surface included. Squaring both
// sides spares the root but drops the sign of maxDist, which should therefore not be negative.
inline bool CompareApproximately(const Vector3f& a, const Vector3f& b, float maxDist = Vector3f::epsilon)
{
    return SqrMagnitude(a - b) <= maxDist * maxDist;
}
// The tolerance applies to the squared length, which strays from 1 about twice as far as the
// length does: a length of 1.00001 squares to about 1.00002. In terms of length, the default
// therefore allows about 0.000005.
inline bool IsNormalized(const Vector3f& v, float epsilon = Vector3f::epsilon)
{
    return CompareApproximately(SqrMagnitude(v), 1.0f, epsilon);
}
// False as soon as one component is infinite or NaN, so infinityVec fails.
inline bool IsFinite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A unit vector orthogonal to the unit vector n.
Vector3f OrthoNormalVectorFast(const Vector3f& n);

// Gram-Schmidt with fall-backs for degenerate input.
void OrthoNormalize(Vector3f* u, Vector3f* v);
// The arguments are in order of priority: u keeps its direction, v is adjusted to u, and w to
// both.
void OrthoNormalize(Vector3f* u, Vector3f* v, Vector3f* w);
// The same without any length test or fall-back.
void OrthoNormalizeFast(Vector3f* u, Vector3f* v, Vector3f* w);

// Takes a straight step of at most maxDistanceDelta, and returns target itself once it is within
// that distance.
Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDistanceDelta);
// The angle, in radians, and the length are limited independently of each other in one call.
Vector3f RotateTowards(const Vector3f& from, const Vector3f& to, float maxRadiansDelta, float maxMagnitudeDelta);
// Turns a's direction towards b's and interpolates the length.
Vector3f Slerp(const Vector3f& a, const Vector3f& b, float t);

// Normalisation that stays accurate for tiny and huge vectors; the zero vector gives (0, 1, 0).
Vector3f NormalizeRobust(const Vector3f& v);
// Also hands back 1 / length, for example 0.2 for (0, 3, 4), or 0 when v counts as zero.
// Components of magnitude 0.00001 or less are taken as zero beforehand.
Vector3f NormalizeRobust(const Vector3f& v, float& invOriginalLength);
