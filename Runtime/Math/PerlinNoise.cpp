#include "Runtime/Math/PerlinNoise.h"

#include <algorithm>
#include <cmath>

namespace
{
// The published improved-noise permutation, twice in a row.
const int kPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142, 8,   99,  37,  240,
    21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,
    237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111,
    229, 122, 60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,
    209, 76,  132, 187, 208, 89,  18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217,
    226, 250, 124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189, 28,  42,
    223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,   129, 22,  39,  253, 19,  98,
    108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,  242, 193, 238, 210, 144, 12,  191, 179, 162, 241,
    81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,  181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,
    150, 254, 138, 236, 205, 93,  222, 114, 67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180,
};

int Permuted(int index)
{
    return kPermutation[index & 255];
}

float Fade(float w)
{
    return w * w * w * (w * (w * 6.0f - 15.0f) + 10.0f);
}

// The improved-noise gradients with their z component 0, by the hash's low
// four bits: the factors of u and of v (each -1, 0 or 1). A lookup instead of
// the usual chain of tests, whose branches on a random hash mispredict; the
// products are exact, so the sums are those of the tests.
constexpr float kGradientU[16] = {1, -1, 1, -1, 1, -1, 1, -1, 0, 0, 0, 0, 1, 0, -1, 0};
constexpr float kGradientV[16] = {1, 1, -1, -1, 0, 0, 0, 0, 1, -1, 1, -1, 1, -1, 1, -1};

float Gradient(int hash, float u, float v)
{
    const int h = hash & 15;
    return kGradientU[h] * u + kGradientV[h] * v;
}
} // namespace

float PerlinNoise::Noise(float x, float y)
{
    x = std::fabs(x);
    y = std::fabs(y);
    // The lattice repeats every 256 cells: a coordinate past the int range
    // is brought into one period first (exactly, so that the cell and its
    // fraction stay those it had), and one that is not a number counts as 0.
    const float kIntLimit = 2147483520.0f;
    if (!(x < kIntLimit))
        x = std::isfinite(x) ? std::fmod(x, 256.0f) : 0.0f;
    if (!(y < kIntLimit))
        y = std::isfinite(y) ? std::fmod(y, 256.0f) : 0.0f;
    int cellX = static_cast<int>(x);
    int cellY = static_cast<int>(y);
    const float xf = x - static_cast<float>(cellX);
    const float yf = y - static_cast<float>(cellY);
    cellX &= 255;
    cellY &= 255;
    const int a = Permuted(cellX) + cellY;
    const int b = Permuted(cellX + 1) + cellY;
    const float g00 = Gradient(Permuted(Permuted(a)), xf, yf);
    const float g10 = Gradient(Permuted(Permuted(b)), xf - 1.0f, yf);
    const float g01 = Gradient(Permuted(Permuted(a + 1)), xf, yf - 1.0f);
    const float g11 = Gradient(Permuted(Permuted(b + 1)), xf - 1.0f, yf - 1.0f);
    const float s = Fade(std::min(1.0f, xf));
    const float t = Fade(std::min(1.0f, yf));
    const float l1 = g00 + (g10 - g00) * s;
    const float l2 = g01 + (g11 - g01) * s;
    return l1 + (l2 - l1) * t;
}
