#include "Runtime/Math/PerlinNoise.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(PerlinNoise, ReferenceValuesMirroringAndPeriod)
{
    EXPECT_FLOAT_EQ(-0.25f, PerlinNoise::Noise(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(0.125f, PerlinNoise::Noise(1.5f, 2.5f));
    for (int x = -3; x <= 300; x += 37)
        EXPECT_EQ(0.0f, PerlinNoise::Noise(static_cast<float>(x), static_cast<float>(x * 3))) << x;
    for (const float x : {0.3f, 1.7f, 12.25f})
    {
        EXPECT_EQ(PerlinNoise::Noise(x, 0.6f), PerlinNoise::Noise(-x, 0.6f)) << x;
        EXPECT_EQ(PerlinNoise::Noise(x, 0.6f), PerlinNoise::Noise(x, -0.6f)) << x;
        EXPECT_NEAR(PerlinNoise::Noise(x, 0.6f), PerlinNoise::Noise(x + 256.0f, 0.6f), 1e-4f) << x;
    }
}

TEST(PerlinNoise, StaysWithinOneAndIsContinuousAcrossCellBorders)
{
    for (float x = 0.0f; x < 8.0f; x += 0.0625f)
    {
        for (float y = 0.0f; y < 8.0f; y += 0.0625f)
            ASSERT_LE(std::fabs(PerlinNoise::Noise(x, y)), 1.0f) << x << "," << y;
    }
    // Either side of a cell border the values agree closely.
    EXPECT_NEAR(PerlinNoise::Noise(2.9999f, 0.4f), PerlinNoise::Noise(3.0001f, 0.4f), 1e-3f);
}
