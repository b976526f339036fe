// Scalar float helpers and the half-float conversions.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

constexpr float kPI = 3.14159265358979323846f;

inline float Deg2Rad(float deg)
{
    return deg * (kPI / 180.0f);
}

inline float Rad2Deg(float rad)
{
    return rad * (180.0f / kPI);
}

inline bool CompareApproximately(float a, float b, float epsilon = 0.000001f)
{
    return std::fabs(a - b) <= epsilon;
}

inline float clamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

inline float clamp01(float v)
{
    return clamp(v, 0.0f, 1.0f);
}

inline float Lerp(float from, float to, float t)
{
    return from + (to - from) * t;
}

inline float Sqr(float v)
{
    return v * v;
}

inline uint32_t FloatAsBits(float f)
{
    return std::bit_cast<uint32_t>(f);
}

inline float BitsAsFloat(uint32_t b)
{
    return std::bit_cast<float>(b);
}

// Float to half through two tables indexed by the float's exponent field. The
// mantissa is truncated, not rounded: stored data depends on that exact result.
struct FloatToHalfConverter
{
    uint16_t m_ExponentBase[256];
    uint8_t m_ExponentShift[256];
    bool m_IsInitialized;

    void InitializePrecomputeTables();

    uint16_t Convert(float f)
    {
        if (!__atomic_load_n(&m_IsInitialized, __ATOMIC_ACQUIRE))
            InitializePrecomputeTables();
        uint32_t bits = FloatAsBits(f);
        uint32_t e = (bits >> 23) & 0xFF;
        return (uint16_t)(((bits >> 16) & 0x8000) | m_ExponentBase[e] | ((bits & 0x7FFFFF) >> m_ExponentShift[e]));
    }
};

extern FloatToHalfConverter g_FloatToHalf;

// Whether FloatToHalf converts with the processor's F16C instruction; set
// before main when the processor (and the system) supports it. Until then, and
// on processors without it, the tables convert.
extern bool g_FloatToHalfUseF16C;

#if defined(__x86_64__)
// F16C's conversion truncating toward zero gives the tables' result except at
// the top of the range: magnitudes from 65536 on become infinity through the
// tables but the largest finite half (0x7BFF) here, and NaNs come out quieted
// here while the tables keep the top ten payload bits as they are. So results
// of 0x7BFF and above in magnitude are checked against the float, and from
// 65536 on made as the tables make them. Only for processors with F16C. The
// instruction is written out so that this stays inline (no call per value) in
// code built without -mf16c.
inline uint16_t FloatToHalfF16C(float f)
{
    // The empty statement hides where the value came from, so that the compiler
    // loads it into a vector register only, not into an integer one as well.
    __m128 value = _mm_set_ss(f);
    asm("" : "+x"(value));
    __m128i half;
    asm("vcvtps2ph $3, %1, %0" : "=x"(half) : "x"(value));
    uint32_t h = (uint32_t)_mm_cvtsi128_si32(half);
    if (__builtin_expect((h & 0x7FFF) >= 0x7BFF, 0))
    {
        const uint32_t bits = (uint32_t)_mm_cvtsi128_si32(_mm_castps_si128(value));
        const uint32_t magnitude = bits & 0x7FFFFFFF;
        if (magnitude >= 0x47800000) // 65536 and above, infinity, NaN
            h = ((bits >> 16) & 0x8000) | 0x7C00 | (magnitude >= 0x7F800000 ? (magnitude >> 13) & 0x3FF : 0);
    }
    return (uint16_t)h;
}
#endif

inline uint16_t FloatToHalf(float f)
{
#if defined(__x86_64__)
    if (g_FloatToHalfUseF16C)
        return FloatToHalfF16C(f);
#endif
    return g_FloatToHalf.Convert(f);
}

// Masks rather than branches, so that loops over mixed data do not mispredict
// and can be vectorised. Subnormals (and zero) are m·2^-24, which is exact.
inline float HalfToFloat(uint16_t h)
{
    const uint32_t sign = (uint32_t)(h & 0x8000) << 16;
    const uint32_t m = h & 0x7FFF;
    const uint32_t exponent = m & 0x7C00;
    const uint32_t specialMask = 0u - (uint32_t)(exponent == 0x7C00); // infinity and NaN
    const uint32_t subnormalMask = 0u - (uint32_t)(exponent == 0);
    const uint32_t normal = (m << 13) + 0x38000000 + (specialMask & 0x38000000);
    const uint32_t subnormal = FloatAsBits((float)(int32_t)m * 5.9604644775390625e-8f);
    const uint32_t bits = (normal & ~subnormalMask) | (subnormal & subnormalMask);
    return BitsAsFloat(bits | sign);
}

// Floating-point exceptions stay masked in this build.
void InitFloatExceptions();
