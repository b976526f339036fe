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

// The quintic fade makes the first and the second derivative continuous
// where cells meet: one-sided differences on either side of a border agree
// (a cubic fade would leave the second ones apart by several units).
TEST(PerlinNoise, DerivativesAgreeOnEitherSideOfCellBorders)
{
    const double h = 1.0 / 512.0;
    for (int border = 1; border < 8; ++border)
    {
        for (const double other : {0.15, 0.35, 0.55, 0.8})
        {
            for (int axis = 0; axis < 2; ++axis)
            {
                auto noise = [&](double d)
                {
                    const float across = static_cast<float>(border + d);
                    const float along = static_cast<float>(other + border * 0.37);
                    return static_cast<double>(axis == 0 ? PerlinNoise::Noise(across, static_cast<float>(other))
                                                         : PerlinNoise::Noise(along, across));
                };
                const double firstBelow = (noise(0) - noise(-h)) / h;
                const double firstAbove = (noise(h) - noise(0)) / h;
                const double secondBelow = (noise(0) - 2.0 * noise(-h) + noise(-2.0 * h)) / (h * h);
                const double secondAbove = (noise(2.0 * h) - 2.0 * noise(h) + noise(0)) / (h * h);
                EXPECT_NEAR(firstBelow, firstAbove, 2e-3) << border << " " << other << " axis " << axis;
                EXPECT_NEAR(secondBelow, secondAbove, 1.0) << border << " " << other << " axis " << axis;
            }
        }
    }
}

// Coordinates past the int range (a tree far out in damaged data) land in
// the same lattice period as they would counted exactly; those that are not
// numbers count as 0.
TEST(PerlinNoise, HugeAndNonFiniteCoordinatesStayOnTheLattice)
{
    const float huge = 4294967296.0f * 256.0f + 0.0f; // a multiple of 256
    EXPECT_EQ(PerlinNoise::Noise(0.0f, 0.6f), PerlinNoise::Noise(huge, 0.6f));
    EXPECT_EQ(PerlinNoise::Noise(0.3f, 0.0f), PerlinNoise::Noise(0.3f, -huge));
    for (const float bad : {INFINITY, -INFINITY, NAN})
    {
        EXPECT_EQ(PerlinNoise::Noise(0.0f, 0.6f), PerlinNoise::Noise(bad, 0.6f)) << bad;
        EXPECT_EQ(PerlinNoise::Noise(0.3f, 0.0f), PerlinNoise::Noise(0.3f, bad)) << bad;
    }
}
