/*
 * Stores colour and alpha keys as 8-bit channels with 16-bit times and blends between neighbouring
 * keys with integer weights from 0 to 256. The two key lists are converted, sorted and padded
 * separately but share m_Keys: colour keys own r, g and b of an entry, alpha keys own a. Evaluate
 * relies on the time order the setters leave, searching linearly for the segment around a time.
 * InitializeOptimized merges both time lists and calls Evaluate once for each distinct time.
 */
#include "Runtime/Math/Gradient.h"

#include <algorithm>
#include <utility>

namespace
{
// Interpolation weight 0..256 of u between the key times t0 and t1.
inline uint32_t InterpolationWeight(uint32_t u, uint32_t t0, uint32_t t1)
{
    if (u <= t0)
        return 0; // also covers keys loaded out of order
    uint32_t range = t1 > t0 ? t1 - t0 : 1;
    // The product fits in 32 bits because u - t0 is at most 65535. With t0 = 0, t1 = 65535 and u =
    // 32768 the first division gives 32768 and the second a weight of 128.
    uint32_t m = ((u - t0) * 65536u / range) / 256u;
    return std::min(m, 256u);
}

// Index of the first key k ≥ 1 whose time is ≥ u, among count keys.
inline int FindKeyAfter(const uint16_t* times, int count, uint32_t u)
{
    for (int k = 1; k < count; ++k)
        if (times[k] >= u)
            return k;
    // No key reaches u, so the last one ends the segment. With two or more keys the result is at
    // least 1, which keeps k - 1 a valid index for the caller.
    return count - 1;
}

inline uint32_t ClampedKeyCount(uint8_t count)
{
    // Keeps loops inside the eight-entry arrays whatever count is stored; two lists clamped this
    // way also fit the 16 entries of OptimizedGradient.
    return std::min<uint32_t>(count, GradientNEW::kMaxNumKeys);
}
} // namespace

GradientNEW::GradientNEW()
{
    for (int i = 0; i < kMaxNumKeys; ++i)
    {
        m_Keys[i] = ColorRGBA32(0, 0, 0, 0);
        m_ColorTimes[i] = 0;
        m_AlphaTimes[i] = 0;
    }
    m_Keys[0] = ColorRGBA32(255, 255, 255, 255);
    m_Keys[1] = ColorRGBA32(255, 255, 255, 255);
    m_ColorTimes[1] = 65535;
    m_AlphaTimes[1] = 65535;
    m_NumColorKeys = 2;
    m_NumAlphaKeys = 2;
}

void GradientNEW::SetKeys(const ColorKey* colorKeys, int numColorKeys, const AlphaKey* alphaKeys, int numAlphaKeys)
{
    SetColorKeys(colorKeys, numColorKeys);
    SetAlphaKeys(alphaKeys, numAlphaKeys);
}

void GradientNEW::SetColorKeys(const ColorKey* keys, int count)
{
    // Keys beyond the eighth are dropped, and a negative count acts as zero.
    int n = std::clamp(count, 0, (int)kMaxNumKeys);
    for (int i = 0; i < n; ++i)
    {
        m_Keys[i].r = NormalizedToByte(keys[i].m_Color.r);
        m_Keys[i].g = NormalizedToByte(keys[i].m_Color.g);
        m_Keys[i].b = NormalizedToByte(keys[i].m_Color.b);
        m_ColorTimes[i] = NormalizedToWord(keys[i].m_Time);
    }
    m_NumColorKeys = (uint8_t)n;

    // Exchange sort that keeps keys with equal times in their order.
    for (int pass = 0; pass < n; ++pass)
        for (int i = 0; i + 1 < n; ++i)
            if (m_ColorTimes[i + 1] < m_ColorTimes[i])
                SwapColorKeys(i, i + 1);

    // With no keys given, entry 0 still holds its earlier colour, and that becomes the constant
    // one.
    if (n < 2)
        ValidateColorKeys();
}

void GradientNEW::SetAlphaKeys(const AlphaKey* keys, int count)
{
    int n = std::clamp(count, 0, (int)kMaxNumKeys);
    for (int i = 0; i < n; ++i)
    {
        m_Keys[i].a = NormalizedToByte(keys[i].m_Alpha);
        m_AlphaTimes[i] = NormalizedToWord(keys[i].m_Time);
    }
    m_NumAlphaKeys = (uint8_t)n;

    for (int pass = 0; pass < n; ++pass)
        for (int i = 0; i + 1 < n; ++i)
            if (m_AlphaTimes[i + 1] < m_AlphaTimes[i])
                SwapAlphaKeys(i, i + 1);

    if (n < 2)
        ValidateAlphaKeys();
}

void GradientNEW::SwapColorKeys(int i, int j)
{
    // Alpha stays where it is, since it follows m_AlphaTimes; swapping whole entries would
    // scramble the alpha list.
    std::swap(m_Keys[i].r, m_Keys[j].r);
    std::swap(m_Keys[i].g, m_Keys[j].g);
    std::swap(m_Keys[i].b, m_Keys[j].b);
    std::swap(m_ColorTimes[i], m_ColorTimes[j]);
}

void GradientNEW::SwapAlphaKeys(int i, int j)
{
    std::swap(m_Keys[i].a, m_Keys[j].a);
    std::swap(m_AlphaTimes[i], m_AlphaTimes[j]);
}

void GradientNEW::ValidateColorKeys()
{
    // A single key becomes a constant colour over the whole range.
    if (m_NumColorKeys < 2)
    {
        m_NumColorKeys = 2;
        m_Keys[1].r = m_Keys[0].r;
        m_Keys[1].g = m_Keys[0].g;
        m_Keys[1].b = m_Keys[0].b;
        m_ColorTimes[0] = 0;
        m_ColorTimes[1] = 65535;
    }
}

void GradientNEW::ValidateAlphaKeys()
{
    if (m_NumAlphaKeys < 2)
    {
        m_NumAlphaKeys = 2;
        m_Keys[1].a = m_Keys[0].a;
        m_AlphaTimes[0] = 0;
        m_AlphaTimes[1] = 65535;
    }
}

void GradientNEW::SetConstantColor(ColorRGBA32 color)
{
    // Stored with its alpha, where GetConstantColor reads it back. The key times are not touched.
    m_Keys[0] = color;
    m_NumColorKeys = 1;
    m_NumAlphaKeys = 1;
}

ColorRGBA32 GradientNEW::Evaluate(float time) const
{
    const uint32_t u = NormalizedToWord(time);

    uint32_t color = 0xFFFFFFFFu;
    const int colorCount = (int)ClampedKeyCount(m_NumColorKeys);
    if (colorCount >= 2)
    {
        // Times outside the keys take the colour of the nearest end key. The inner max keeps the
        // upper bound from falling below the lower one, which std::clamp requires, even when the
        // stored times are out of order.
        uint32_t cu = std::clamp<uint32_t>(u, m_ColorTimes[0], std::max(m_ColorTimes[0], m_ColorTimes[colorCount - 1]));
        int k = FindKeyAfter(m_ColorTimes, colorCount, cu);
        uint32_t m = InterpolationWeight(cu, m_ColorTimes[k - 1], m_ColorTimes[k]);
        uint32_t c0 = m_Keys[k - 1].AsUInt32();
        uint32_t c1 = m_Keys[k].AsUInt32();
        // Two channels at a time: red and blue in the low word, green and alpha shifted down.
        uint32_t low = (((((c1 & 0xFF00FFu) - (c0 & 0xFF00FFu)) * m) >> 8) + (c0 & 0xFF00FFu)) & 0xFF00FFu;
        // Differences may wrap below zero, but the sums come out right modulo 2^32 and the masks
        // drop what spills between channels. No shift back is needed here: multiplying by a weight
        // out of 256 already moves green and alpha up to their own bits.
        uint32_t high = ((((c1 >> 8) & 0xFF00FFu) - ((c0 >> 8) & 0xFF00FFu)) * m + (c0 & 0xFF00FF00u)) & 0xFF00FF00u;
        color = high | low;
    }

    ColorRGBA32 result(color);
    const int alphaCount = (int)ClampedKeyCount(m_NumAlphaKeys);
    if (alphaCount < 2)
        return result;

    uint32_t au = std::clamp<uint32_t>(u, m_AlphaTimes[0], std::max(m_AlphaTimes[0], m_AlphaTimes[alphaCount - 1]));
    int k = FindKeyAfter(m_AlphaTimes, alphaCount, au);
    int m = (int)InterpolationWeight(au, m_AlphaTimes[k - 1], m_AlphaTimes[k]);
    int a0 = m_Keys[k - 1].a;
    int a1 = m_Keys[k].a;
    // Replaces the alpha that came along with the blended colour. The signed shift rounds down:
    // from 255 to 0 at weight 128, -32640 >> 8 is -128, giving 127.
    result.a = (uint8_t)(a0 + (((a1 - a0) * m) >> 8));
    return result;
}

void GradientNEW::InitializeOptimized(OptimizedGradient& out) const
{
    const uint32_t colorCount = ClampedKeyCount(m_NumColorKeys);
    const uint32_t alphaCount = ClampedKeyCount(m_NumAlphaKeys);
    uint32_t n = 0;
    for (uint32_t i = 0; i < colorCount; ++i)
        out.times[n++] = m_ColorTimes[i];
    for (uint32_t i = 0; i < alphaCount; ++i)
        out.times[n++] = m_AlphaTimes[i];

    for (uint32_t i = 0; i < n; ++i)
    {
        // After a removal k stays put, because the entry moved in from the end has not been
        // compared yet. This breaks the time order, so the sort has to follow.
        for (uint32_t k = i + 1; k < n;)
        {
            if (out.times[i] == out.times[k])
                out.times[k] = out.times[--n];
            else
                ++k;
        }
    }

    for (uint32_t pass = 0; pass < n; ++pass)
        for (uint32_t i = 0; i + 1 < n; ++i)
            if (out.times[i + 1] < out.times[i])
                std::swap(out.times[i], out.times[i + 1]);

    // Dividing by 65535 and rounding again in Evaluate returns the same 16-bit time, so each
    // colour is sampled exactly at its key.
    for (uint32_t i = 0; i < n; ++i)
        out.colors[i] = Evaluate(out.times[i] / 65535.0f);
    out.keyCount = n;

    for (uint32_t i = 1; i < n; ++i)
    {
        uint32_t diff = out.times[i] - out.times[i - 1];
        // Adding one makes the reciprocal times the whole span exceed 2^24 instead of falling
        // short. The default gradient merges to times 0 and 65535, and 16777216 / 65535 + 1 gives
        // 257.
        out.reciprocals[i] = (1u << 24) / (diff != 0 ? diff : 1) + 1;
    }
}
