// Scalar float helpers and the half-float conversions.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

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

inline uint16_t FloatToHalf(float f)
{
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
