// The clamps every particle value read from data passes, and the one way the
// particle code turns a float into an integer: NaN never slips through a
// comparison into a division or a conversion.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

// A setting clamped into [lowest, highest]; NaN takes lowest.
inline float ClampParticleSetting(float value, float lowest, float highest)
{
    if (!(value > lowest))
        return lowest;
    return value < highest ? value : highest;
}

// A setting raised to at least lowest; NaN takes lowest.
inline float RaiseParticleSetting(float value, float lowest)
{
    return value > lowest ? value : lowest;
}

// A float turned into an integer type: truncated toward zero inside the
// type's range, its ends beyond (infinities included), 0 for NaN. Every
// float-to-integer conversion of the particle code goes through it.
template <class Int, class Float> inline Int ClampedFloatToInteger(Float value)
{
    static_assert(std::is_integral_v<Int> && std::is_floating_point_v<Float>, "an integer from a float");
    const double v = static_cast<double>(value);
    if (std::isnan(v))
        return 0;
    // Both bounds are powers of two (or 0), exact in a double.
    constexpr double kLowest = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double kAbove = 2.0 * static_cast<double>(std::numeric_limits<Int>::max() / 2 + 1);
    if (v <= kLowest)
        return std::numeric_limits<Int>::min();
    if (v >= kAbove)
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(v);
}

inline int32_t ClampedFloatToInt32(float value)
{
    return ClampedFloatToInteger<int32_t>(value);
}

inline uint32_t ClampedFloatToUInt32(float value)
{
    return ClampedFloatToInteger<uint32_t>(value);
}

inline size_t ClampedFloatToSize(double value)
{
    return ClampedFloatToInteger<size_t>(value);
}
