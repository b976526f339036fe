// The generator every model shares is never reset: these tests run in a
// process of their own (the "wind_random" test), before any other draw.
#include "Runtime/Terrain/Wind/SpeedTreeWind.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(SpeedTreeWindRandom, FirstDrawsFollowTheSeededXorshift)
{
    // xorshift-128 from the seed 0, its words made by 1812433253 × previous + 1.
    uint32_t x = 0, y = 1, z = 1812433254u, w = 1900727103u;
    const SpeedTreeWind wind;
    const SpeedTreeWind other;
    for (int i = 0; i < 10; ++i)
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        const float r = static_cast<float>(w & 0x7FFFFF) * 1.1920930376e-7f;
        // Alternating models: the generator is one for all of them.
        const SpeedTreeWind& model = (i % 2) == 0 ? wind : other;
        EXPECT_EQ(0.0f * r + 1.0f * (1.0f - r), model.RandomFloat(0.0f, 1.0f)) << i;
    }
}
