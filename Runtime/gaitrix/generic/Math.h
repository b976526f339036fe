// The animation core's value types and their operations: four-float vectors
// and quaternions (x, y, z, w; w last), transforms (translation, rotation,
// per-axis scale) and the approximations every part of the core shares
// (normalisation, reciprocal, arc tangent, arc sine, sine and cosine). Results
// that are compared with stored data depend on the constants below, so they
// are kept exactly as they are.
#pragma once

#include <cmath>
#include <emmintrin.h>

#include "Runtime/Utilities/SerializationMetaFlags.h"

namespace math
{
// Four floats in one 16-byte aligned vector. A position or direction keeps
// w = 0, a quaternion w last, a scale w = 1.
struct alignas(16) float4
{
    float x, y, z, w;

    constexpr float4() : x(0), y(0), z(0), w(0) {}
    constexpr float4(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}
    explicit float4(__m128 v) { _mm_store_ps(&x, v); }

    __m128 m() const { return _mm_load_ps(&x); }
    float operator[](int i) const { return (&x)[i]; }
    float& operator[](int i) { return (&x)[i]; }

    static const char* GetTypeString() { return "float4"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};

// One float in all four lanes: the scalar argument of some operations.
struct alignas(16) float1
{
    float x, y, z, w;

    explicit float1(float v) : x(v), y(v), z(v), w(v) {}
    __m128 m() const { return _mm_load_ps(&x); }
    float value() const { return x; }
};

// The constants of the approximations.
const float kPi = 3.1415927f;
const float kHalfPi = 1.5707964f;
const float kTwoPi = 6.2831855f;
const float kInverseTwoPi = 0.15915494f;
const float kFloatMax = 3.4028235e38f;
const float kFloatMinNormal = 1.1754944e-38f;

// Lane-wise work on SSE registers. The public functions below wrap these.
namespace simd
{
inline __m128 Splat(float v)
{
    return _mm_set1_ps(v);
}
template <int i> inline __m128 Lane(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(i, i, i, i));
}
// The four-lane dot product in every lane.
inline __m128 Dot(__m128 a, __m128 b)
{
    __m128 m = _mm_mul_ps(a, b);
    __m128 s = _mm_add_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_add_ps(s, _mm_shuffle_ps(s, s, _MM_SHUFFLE(1, 0, 3, 2)));
}
// x, y, z of the cross product; w is 0 for finite inputs.
inline __m128 Cross(__m128 a, __m128 b)
{
    const __m128 a1 = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 b1 = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 c = _mm_sub_ps(_mm_mul_ps(a, b1), _mm_mul_ps(a1, b));
    return _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 0, 2, 1));
}
inline __m128 FlipSigns(__m128 v, float x, float y, float z, float w)
{
    return _mm_xor_ps(v, _mm_set_ps(w, z, y, x));
}
// v / |v|: a reciprocal square root estimate scaled by 0.99999982, capped
// at the largest float, refined by one Newton step.
inline __m128 Normalize(__m128 v)
{
    const __m128 d = Dot(v, v);
    __m128 r = _mm_mul_ps(_mm_rsqrt_ps(d), Splat(0.99999982f));
    r = _mm_min_ps(r, Splat(kFloatMax));
    const __m128 step = _mm_mul_ps(_mm_mul_ps(r, Splat(0.5f)), _mm_sub_ps(Splat(3.0000002f), _mm_mul_ps(d, _mm_mul_ps(r, r))));
    return _mm_mul_ps(v, step);
}
// 1 / x: a reciprocal estimate scaled by 0.99999958, clamped to the finite
// range, refined by one Newton step.
inline __m128 Reciprocal(__m128 x)
{
    __m128 r = _mm_mul_ps(_mm_rcp_ps(x), Splat(0.99999958f));
    r = _mm_max_ps(_mm_min_ps(r, Splat(kFloatMax)), Splat(-kFloatMax));
    return _mm_mul_ps(r, _mm_sub_ps(Splat(2.0f), _mm_mul_ps(x, r)));
}
// The Hamilton product: b applied first, then a.
inline __m128 QuatMul(__m128 a, __m128 b)
{
    const __m128 bw = _mm_shuffle_ps(b, b, _MM_SHUFFLE(0, 1, 2, 3)); // (w, z, y, x)
    const __m128 bz = _mm_shuffle_ps(b, b, _MM_SHUFFLE(1, 0, 3, 2)); // (z, w, x, y)
    const __m128 by = _mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 3, 0, 1)); // (y, x, w, z)
    __m128 r = _mm_mul_ps(Lane<3>(a), b);
    r = _mm_add_ps(r, _mm_mul_ps(Lane<0>(a), FlipSigns(bw, 0.0f, -0.0f, 0.0f, -0.0f)));
    r = _mm_add_ps(r, _mm_mul_ps(Lane<1>(a), FlipSigns(bz, 0.0f, 0.0f, -0.0f, -0.0f)));
    return _mm_add_ps(r, _mm_mul_ps(Lane<2>(a), FlipSigns(by, -0.0f, 0.0f, 0.0f, -0.0f)));
}
inline __m128 QuatConj(__m128 q)
{
    return FlipSigns(q, -0.0f, -0.0f, -0.0f, 0.0f);
}
// c = 2 cross(q.xyz, v); v + q.w c + cross(q.xyz, c).
inline __m128 QuatRotate(__m128 q, __m128 v)
{
    const __m128 c = _mm_mul_ps(Cross(q, v), Splat(2.0f));
    return _mm_add_ps(_mm_add_ps(v, _mm_mul_ps(Lane<3>(q), c)), Cross(q, c));
}
} // namespace simd

// Vector operations ------------------------------------------------------------------

inline float4 operator+(const float4& a, const float4& b)
{
    return float4(_mm_add_ps(a.m(), b.m()));
}
inline float4 operator-(const float4& a, const float4& b)
{
    return float4(_mm_sub_ps(a.m(), b.m()));
}
inline float4 operator-(const float4& a)
{
    return float4(simd::FlipSigns(a.m(), -0.0f, -0.0f, -0.0f, -0.0f));
}
inline float4 operator*(const float4& a, const float4& b)
{
    return float4(_mm_mul_ps(a.m(), b.m()));
}
inline float4 operator/(const float4& a, const float4& b)
{
    return float4(_mm_div_ps(a.m(), b.m()));
}
inline float4 operator*(const float4& a, const float1& b)
{
    return float4(_mm_mul_ps(a.m(), b.m()));
}
inline float4 operator*(const float4& a, float b)
{
    return float4(_mm_mul_ps(a.m(), simd::Splat(b)));
}
inline float Dot(const float4& a, const float4& b)
{
    return _mm_cvtss_f32(simd::Dot(a.m(), b.m()));
}
inline float4 Cross(const float4& a, const float4& b)
{
    return float4(simd::Cross(a.m(), b.m()));
}
inline float Length(const float4& a)
{
    return std::sqrt(Dot(a, a));
}
inline float4 Min(const float4& a, const float4& b)
{
    return float4(_mm_min_ps(a.m(), b.m()));
}
inline float4 Max(const float4& a, const float4& b)
{
    return float4(_mm_max_ps(a.m(), b.m()));
}
inline float4 Abs(const float4& a)
{
    return float4(_mm_andnot_ps(simd::Splat(-0.0f), a.m()));
}
// Per lane: b where the mask's lane has its sign bit set, else a.
inline float4 Select(const float4& a, const float4& b, const float4& mask)
{
    const __m128 m = _mm_castsi128_ps(_mm_srai_epi32(_mm_castps_si128(mask.m()), 31));
    return float4(_mm_or_ps(_mm_andnot_ps(m, a.m()), _mm_and_ps(m, b.m())));
}
template <int i> inline float4 Broadcast(const float4& a)
{
    return float4(simd::Lane<i>(a.m()));
}
inline float4 Normalize(const float4& v)
{
    return float4(simd::Normalize(v.m()));
}
inline float4 Reciprocal(const float4& v)
{
    return float4(simd::Reciprocal(v.m()));
}

// Quaternion operations ----------------------------------------------------------------

inline float4 QuatIdentity()
{
    return float4(0, 0, 0, 1);
}
inline float4 QuatMul(const float4& a, const float4& b)
{
    return float4(simd::QuatMul(a.m(), b.m()));
}
inline float4 QuatConj(const float4& q)
{
    return float4(simd::QuatConj(q.m()));
}
inline float4 QuatRotate(const float4& q, const float4& v)
{
    return float4(simd::QuatRotate(q.m(), v.m()));
}
// The rotation's X axis: (2(x² + w²) - 1, 2(xy + wz), 2(xz - wy), 0).
inline float4 QuatXAxis(const float4& q)
{
    return float4(2.0f * (q.x * q.x + q.w * q.w) - 1.0f, 2.0f * (q.x * q.y + q.w * q.z), 2.0f * (q.x * q.z - q.w * q.y), 0.0f);
}
// A part of the rotation: x, y, z scaled by the weight, w as it is.
inline float4 QuatWeight(const float4& q, const float1& weight)
{
    return Normalize(float4(q.x * weight.x, q.y * weight.x, q.z * weight.x, q.w));
}
// `q` negated when its dot product with the reference has its sign bit set,
// so that blending the two takes the short way.
inline float4 QuatSignAlign(const float4& reference, const float4& q)
{
    const __m128 sign = _mm_and_ps(simd::Dot(reference.m(), q.m()), simd::Splat(-0.0f));
    return float4(_mm_xor_ps(q.m(), sign));
}
// normalise(a + (b' - a) w) with b' the sign-aligned b.
inline float4 QuatLerp(const float4& a, const float4& b, const float1& weight)
{
    const float4 aligned = QuatSignAlign(a, b);
    return Normalize(a + (aligned - a) * weight);
}
// (x / w', y / w', z / w', 0) with w' = w, or 0.000001 when w is exactly 0.
inline float4 QuatToTangent(const float4& q)
{
    const float w = q.w == 0.0f ? 0.000001f : q.w;
    return float4(q.x / w, q.y / w, q.z / w, 0.0f);
}
inline float4 TangentToQuat(const float4& v)
{
    return Normalize(float4(v.x, v.y, v.z, 1.0f));
}

// The rotation whose axes in parent space are the columns X, Y, Z of an
// orthonormal frame: one of four forms, chosen by the signs of X.x and of
// Y.y - Z.z or Y.y + Z.z, then normalised.
inline float4 FrameToQuat(const float4& X, const float4& Y, const float4& Z)
{
    float4 q;
    if (X.x < 0.0f)
    {
        if (Y.y - Z.z >= 0.0f)
            q = float4(X.y + Y.x, 1.0f - X.x + Y.y - Z.z, Y.z + Z.y, Z.x - X.z);
        else
            q = float4(Z.x + X.z, Y.z + Z.y, 1.0f - X.x - Y.y + Z.z, X.y - Y.x);
    }
    else
    {
        if (Y.y + Z.z >= 0.0f)
            q = float4(Y.z - Z.y, Z.x - X.z, X.y - Y.x, 1.0f + X.x + Y.y + Z.z);
        else
            q = float4(1.0f + X.x - Y.y - Z.z, X.y + Y.x, Z.x + X.z, Y.z - Z.y);
    }
    return Normalize(q);
}

// Transforms ---------------------------------------------------------------------------

// Applied to a point p as t + rotate(q, s × p).
struct alignas(16) xform
{
    float4 t;
    float4 q;
    float4 s;

    xform() : t(0, 0, 0, 0), q(0, 0, 0, 1), s(1, 1, 1, 1) {}
    xform(const float4& inT, const float4& inQ, const float4& inS) : t(inT), q(inQ), s(inS) {}

    // Stored as the twelve floats it holds.
    static constexpr size_t kStreamedBytes = 48;

    static const char* GetTypeString() { return "xform"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(t, "t");
        transfer.Transfer(q, "q");
        transfer.Transfer(s, "s");
    }
};
static_assert(sizeof(xform) == xform::kStreamedBytes, "an xform is its three float4s");

namespace simd
{
// a · b, from and into xform memory.
inline void XformMul(const xform& a, const xform& b, xform& out)
{
    const __m128 as = a.s.m();
    const __m128 aq = a.q.m();
    const __m128 t = _mm_add_ps(a.t.m(), QuatRotate(aq, _mm_mul_ps(as, b.t.m())));
    const __m128 q = Normalize(QuatMul(aq, b.q.m()));
    const __m128 s = _mm_mul_ps(as, b.s.m());
    _mm_store_ps(&out.t.x, t);
    _mm_store_ps(&out.q.x, q);
    _mm_store_ps(&out.s.x, s);
}
// The child's transform relative to its parent.
inline void XformLocalFromGlobal(const xform& child, const xform& parent, xform& out)
{
    const __m128 pq = QuatConj(parent.q.m());
    const __m128 ps = parent.s.m();
    const __m128 t = _mm_div_ps(QuatRotate(pq, _mm_sub_ps(child.t.m(), parent.t.m())), ps);
    const __m128 q = Normalize(QuatMul(pq, child.q.m()));
    const __m128 s = _mm_div_ps(child.s.m(), ps);
    _mm_store_ps(&out.t.x, t);
    _mm_store_ps(&out.q.x, q);
    _mm_store_ps(&out.s.x, s);
}
} // namespace simd

inline xform XformMul(const xform& a, const xform& b)
{
    xform out;
    simd::XformMul(a, b, out);
    return out;
}
// s' = reciprocal(s), q' = conjugate(q), t' = s' × rotate(q', -t).
inline xform XformInvert(const xform& a)
{
    const __m128 s = simd::Reciprocal(a.s.m());
    const __m128 q = simd::QuatConj(a.q.m());
    const __m128 t = _mm_mul_ps(s, simd::QuatRotate(q, simd::FlipSigns(a.t.m(), -0.0f, -0.0f, -0.0f, -0.0f)));
    return xform(float4(t), float4(q), float4(s));
}
// a · inverse(b).
inline xform XformMulInv(const xform& a, const xform& b)
{
    return XformMul(a, XformInvert(b));
}
// t = rotate(conjugate(p.q), c.t - p.t) / p.s; q = normalise(conjugate(p.q) · c.q); s = c.s / p.s.
inline xform XformLocalFromGlobal(const xform& child, const xform& parent)
{
    xform out;
    simd::XformLocalFromGlobal(child, parent, out);
    return out;
}
inline float4 XformMulPoint(const xform& x, const float4& p)
{
    return x.t + QuatRotate(x.q, x.s * p);
}

// Approximations -----------------------------------------------------------------------

// atan2(y, x) from a cubic in the ratio of the smaller to the larger
// magnitude; below 0.0055 radians off.
inline float Atan2(float y, float x)
{
    const float ax = std::fabs(x);
    const float ay = std::fabs(y);
    const float r = std::fmin(ay, ax) / std::fmax(std::fmax(ay, ax), kFloatMinNormal);
    float a = r * (0.970562756f - 0.18951416f * (r * r));
    if (ax < ay)
        a = kHalfPi - a;
    if (x < 0.0f)
        a = kPi - a;
    return std::copysign(a, y);
}

// asin(u) for |u| <= 1; below 0.001 radians off.
inline float Asin(float u)
{
    const float X = std::fmin(std::fabs(u), 1.0f);
    const float a = 1.5704600f - std::sqrt(1.0f - X) * (1.5704600f - 0.20275500f * X + 0.047259599f * (X * X));
    return std::copysign(a, u);
}

// x (6.2831855 - 41.283184 x² + 76.03546 x⁴): sin(2 pi x) on [-0.25, 0.25],
// below 0.0004 off.
inline float SinTurnsPolynomial(float x)
{
    const float x2 = x * x;
    return x * (6.2831855f - 41.283184f * x2 + 76.03546f * (x2 * x2));
}

// The integer nearest to x, ties to even (the processor's rounding).
inline float NearestInteger(float x)
{
    // From 2^23 on every float is an integer.
    if (!(std::fabs(x) < 8388608.0f))
        return x;
    return static_cast<float>(_mm_cvtss_si32(_mm_set_ss(x)));
}

// Sine and cosine of the angle 2 pi h (h in turns).
inline void SinCosTurns(float h, float& sine, float& cosine)
{
    cosine = SinTurnsPolynomial(0.25f - std::fabs(h - NearestInteger(h)));
    const float quarter = h - 0.25f;
    sine = SinTurnsPolynomial(0.25f - std::fabs(quarter - NearestInteger(quarter)));
}
} // namespace math
