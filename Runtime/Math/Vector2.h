// Two-component float vector.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

// A plain pair of floats. GetPtr and the index operators treat the members as an array that starts
// at x, so y must directly follow x and nothing may be put between them.
struct Vector2f
{
    float x, y;

    // Serialized as "Vector2f" with the fields "x", "y".
    static const char* GetTypeString() { return "Vector2f"; }
    static constexpr bool AllowTransferOptimization() { return true; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.AddMetaFlag(kTransferUsingFlowMappingStyle);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }

    // A default vector is zero rather than uninitialised.
    Vector2f() : x(0.0f), y(0.0f) {}
    constexpr Vector2f(float inX, float inY) : x(inX), y(inY) {}

    void Set(float inX, float inY)
    {
        x = inX;
        y = inY;
    }

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    // The index is not checked: i must be 0 or 1.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    Vector2f& operator+=(const Vector2f& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    Vector2f& operator-=(const Vector2f& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    Vector2f& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    Vector2f& operator/=(float s)
    {
        x /= s;
        y /= s;
        return *this;
    }
    Vector2f operator-() const { return Vector2f(-x, -y); }
    // The comparison is exact: 0.0 equals -0.0, and a vector with a NaN component differs even
    // from itself. CompareApproximately suits computed values better.
    bool operator==(const Vector2f& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vector2f& v) const { return !(*this == v); }

    static constexpr float epsilon = 0.00001f;
    static constexpr float infinity = std::numeric_limits<float>::infinity();
    // These constants can only be declared here, because the struct is still incomplete inside its
    // own braces; their constexpr definitions follow after it.
    static const Vector2f infinityVec;
    static const Vector2f zero;
    static const Vector2f one;
    static const Vector2f xAxis;
    static const Vector2f yAxis;
};

// Being inline, the definitions may appear in every source file that includes this header. Being
// constexpr, they hold their values before any dynamic initialisation runs, so other static
// objects may use them.
inline constexpr Vector2f Vector2f::infinityVec(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());
inline constexpr Vector2f Vector2f::zero(0.0f, 0.0f);
inline constexpr Vector2f Vector2f::one(1.0f, 1.0f);
inline constexpr Vector2f Vector2f::xAxis(1.0f, 0.0f);
inline constexpr Vector2f Vector2f::yAxis(0.0f, 1.0f);

inline Vector2f operator+(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(a.x + b.x, a.y + b.y);
}
inline Vector2f operator-(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(a.x - b.x, a.y - b.y);
}
inline Vector2f operator*(const Vector2f& a, float s)
{
    return Vector2f(a.x * s, a.y * s);
}
inline Vector2f operator*(float s, const Vector2f& a)
{
    return Vector2f(a.x * s, a.y * s);
}
inline Vector2f operator/(const Vector2f& a, float s)
{
    return Vector2f(a.x / s, a.y / s);
}
inline Vector2f Scale(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(a.x * b.x, a.y * b.y);
}
inline float Dot(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.x + a.y * b.y;
}
inline float SqrMagnitude(const Vector2f& v)
{
    return Dot(v, v);
}
inline float Magnitude(const Vector2f& v)
{
    return std::sqrt(Dot(v, v));
}
// The length must not be zero: 0 / 0 makes both components NaN. NormalizeSafe covers that case.
inline Vector2f Normalize(const Vector2f& v)
{
    return v / Magnitude(v);
}
// The vector (3, 4) gives (0.6, 0.8), while (0.000003, 0.000004) has length 0.000005, below
// epsilon, and gives the fallback. A NaN length fails the comparison as well and also ends in the
// fallback.
inline Vector2f NormalizeSafe(const Vector2f& v, const Vector2f& fallback = Vector2f::zero)
{
    float mag = Magnitude(v);
    return mag > Vector2f::epsilon ? v / mag : fallback;
}
// t is not clamped, so values outside 0 to 1 extrapolate: from 2 to 6 with t = 1.5 gives 8.
inline Vector2f Lerp(const Vector2f& from, const Vector2f& to, float t)
{
    return from + (to - from) * t;
}
// Works per component, so the result may equal neither input: (1, 5) and (3, 2) give (1, 2).
inline Vector2f Min(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(std::min(a.x, b.x), std::min(a.y, b.y));
}
inline Vector2f Max(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(std::max(a.x, b.x), std::max(a.y, b.y));
}
// Squared distances are compared to save the square root, and the limit itself still counts as
// equal. Two equal infinite vectors compare as different, because infinity minus infinity is NaN.
inline bool CompareApproximately(const Vector2f& a, const Vector2f& b, float maxDist = Vector2f::epsilon)
{
    return SqrMagnitude(a - b) <= maxDist * maxDist;
}
