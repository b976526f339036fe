/*
 * Fills an RGBA8 image pixel by pixel by blending two colours with a weight that depends on the
 * pattern, position, time and seed. Gradient and checker derive the weight from position and time,
 * while noise interpolates hashed lattice values. The results go through one float-to-byte
 * conversion, and no state is kept between calls, so equal arguments give equal pixels.
 */
#include "External/Substance/SubstanceKitPatterns.h"

#include <cmath>

uint8_t SubstanceUnitToByte(float value)
{
    // Written as a negated comparison so that NaN also becomes 0 instead of reaching the cast.
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    // Adding a half rounds to nearest: 0.5 gives 128 and 0.25 gives 64.
    return static_cast<uint8_t>(value * 255.0f + 0.5f);
}

float SubstanceLatticeValue(uint32_t x, uint32_t y, uint32_t seed)
{
    // Unsigned products wrap by definition, so any coordinate is valid, including ones wrapped
    // from negatives.
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xFFFFu) / 65535.0f;
}

namespace
{
void Mix(const float* a, const float* b, float t, uint8_t* out)
{
    for (int c = 0; c < 4; ++c)
        out[c] = SubstanceUnitToByte(a[c] + (b[c] - a[c]) * t);
}

float Fraction(float v)
{
    // Uses floor rather than truncation, so negative values wrap upwards too: -0.25 gives 0.75.
    return v - std::floor(v);
}
} // namespace

void SubstanceRenderPattern(const SubstancePatternParams& params, int width, int height, float time, uint32_t seed, uint8_t* rgba)
{
    // Zero cells would make the checker and noise flat, so it counts as one.
    const uint32_t cells = params.cells == 0 ? 1u : params.cells;
    const int shift = static_cast<int>(std::floor(time));
    for (int y = 0; y < height; ++y)
    {
        uint8_t* row = rgba + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
        for (int x = 0; x < width; ++x)
        {
            uint8_t* out = row + static_cast<size_t>(x) * 4;
            switch (params.pattern)
            {
            case kSubstancePatternGradient:
                // Sampled at pixel centres: at width 8 and time 0 the first pixel's weight is
                // 0.0625.
                Mix(params.colorA, params.colorB, Fraction((static_cast<float>(x) + 0.5f) / static_cast<float>(width) + time), out);
                break;
            case kSubstancePatternChecker:
            {
                const uint64_t cx = static_cast<uint64_t>(x) * cells / static_cast<uint64_t>(width);
                const uint64_t cy = static_cast<uint64_t>(y) * cells / static_cast<uint64_t>(height);
                // Only parity matters, and converting a negative shift to 64 unsigned bits keeps
                // it. With width 8 and 4 cells, x = 2 falls in column 1, so row 0 shows colour B
                // there at time 0.
                Mix(params.colorA, params.colorB, ((cx + cy + static_cast<uint64_t>(shift)) & 1u) ? 1.0f : 0.0f, out);
                break;
            }
            case kSubstancePatternNoise:
            {
                // Bilinear value noise over a cells x cells lattice, moved by the time.
                const float fx = (static_cast<float>(x) + 0.5f) * static_cast<float>(cells) / static_cast<float>(width) + time;
                const float fy = (static_cast<float>(y) + 0.5f) * static_cast<float>(cells) / static_cast<float>(height);
                const float ix = std::floor(fx), iy = std::floor(fy);
                const float tx = fx - ix, ty = fy - iy;
                // Goes through a signed integer because casting a negative float straight to
                // unsigned is undefined.
                const uint32_t x0 = static_cast<uint32_t>(static_cast<int64_t>(ix)), y0 = static_cast<uint32_t>(static_cast<int64_t>(iy));
                const float v00 = SubstanceLatticeValue(x0, y0, seed), v10 = SubstanceLatticeValue(x0 + 1, y0, seed);
                const float v01 = SubstanceLatticeValue(x0, y0 + 1, seed), v11 = SubstanceLatticeValue(x0 + 1, y0 + 1, seed);
                const float top = v00 + (v10 - v00) * tx, bottom = v01 + (v11 - v01) * tx;
                Mix(params.colorA, params.colorB, top + (bottom - top) * ty, out);
                break;
            }
            default:
                // Solid fills with colour A; the image pattern ends here as well.
                Mix(params.colorA, params.colorA, 0.0f, out);
                break;
            }
        }
    }
}
