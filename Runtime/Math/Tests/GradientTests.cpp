// Gradients: key conversion and sorting, packed integer evaluation, the optimized form.
#include <gtest/gtest.h>

#include "Runtime/Math/Gradient.h"

namespace
{
// Fills gradients with float keys and checks what is stored and read back: key times as words from
// 0 to 65535, colours as bytes. Colour and alpha keys are separate lists over the same time axis,
// each with its own times. InitializeOptimized merges both into one list of times with ready
// colours and reciprocals, which must agree with Evaluate at those times.
typedef GradientNEW::ColorKey ColorKey;
typedef GradientNEW::AlphaKey AlphaKey;

const ColorRGBA32 kOpaqueWhite(255, 255, 255, 255);
} // namespace

TEST(Gradient, DefaultIsOpaqueWhite)
{
    GradientNEW g;
    for (float t : {-1.0f, 0.0f, 0.3f, 1.0f, 2.0f})
        EXPECT_EQ(kOpaqueWhite, g.Evaluate(t));
    OptimizedGradient o;
    g.InitializeOptimized(o);
    ASSERT_EQ(2u, o.keyCount);
    EXPECT_EQ(0u, o.times[0]);
    EXPECT_EQ(65535u, o.times[1]);
    // The gap of 65535 gives 2^24 / 65535 = 256 in integer division, plus 1.
    EXPECT_EQ(257u, o.reciprocals[1]);
    EXPECT_EQ(kOpaqueWhite, o.colors[0]);
}

TEST(Gradient, KeysAreClampedConvertedKeptToEightAndSorted)
{
    ColorKey keys[10];
    for (int i = 0; i < 10; ++i)
        keys[i] = ColorKey(ColorRGBAf(i * 0.1f, 2.0f, -1.0f), 1.0f - i * 0.1f);
    GradientNEW g;
    // Times run from 1.0 down to 0.1, and the cut to eight comes before the sort: the keys at 0.2
    // and 0.1 are dropped although they would sort first. Green 2 and blue -1 clamp to 255 and 0.
    g.SetColorKeys(keys, 10);
    ASSERT_EQ(8, g.GetNumColorKeys());
    // The first eight (times 1.0 down to 0.3) sorted ascending: the last kept comes first.
    EXPECT_EQ(NormalizedToWord(0.3f), g.GetColorTime(0));
    EXPECT_EQ(65535, g.GetColorTime(7));
    EXPECT_EQ(NormalizedToByte(0.7f), g.GetKey(0).r);
    EXPECT_EQ(0, g.GetKey(7).r);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(255, g.GetKey(i).g);
        EXPECT_EQ(0, g.GetKey(i).b);
    }
    EXPECT_EQ(32768, NormalizedToWord(0.5f));
    EXPECT_EQ(65535, NormalizedToWord(7.0f));
    // Alpha bytes were untouched by the colour keys.
    EXPECT_EQ(255, g.GetKey(0).a);
}

TEST(Gradient, EqualTimesKeepTheirOrder)
{
    ColorKey keys[3] = {ColorKey(ColorRGBAf(1, 0, 0), 0.5f), ColorKey(ColorRGBAf(0, 1, 0), 0.5f), ColorKey(ColorRGBAf(0, 0, 1), 0.2f)};
    GradientNEW g;
    g.SetColorKeys(keys, 3);
    EXPECT_EQ(255, g.GetKey(0).b);
    EXPECT_EQ(255, g.GetKey(1).r);
    EXPECT_EQ(255, g.GetKey(2).g);
    // The two keys at 0.5 meet without dividing by zero.
    ColorRGBA32 c = g.Evaluate(0.5f);
    // At exactly 0.5 the first key of the pair wins, which is red because the sort kept it ahead
    // of green.
    EXPECT_EQ(255, c.r);
    EXPECT_EQ(0, c.g);
}

TEST(Gradient, SingleKeyBecomesConstant)
{
    ColorKey red(ColorRGBAf(1, 0, 0), 0.3f);
    AlphaKey alpha[2] = {AlphaKey(0.0f, 0.0f), AlphaKey(1.0f, 1.0f)};
    GradientNEW g;
    g.SetKeys(&red, 1, alpha, 2);
    // The key is doubled to both ends and its own time 0.3 is given up, so there is a pair to
    // blend.
    ASSERT_EQ(2, g.GetNumColorKeys());
    EXPECT_EQ(0, g.GetColorTime(0));
    EXPECT_EQ(65535, g.GetColorTime(1));
    for (float t : {0.0f, 0.5f, 1.0f})
    {
        ColorRGBA32 c = g.Evaluate(t);
        EXPECT_EQ(255, c.r);
        EXPECT_EQ(0, c.g);
        EXPECT_EQ(0, c.b);
    }
    EXPECT_EQ(0, g.Evaluate(0.0f).a);
    EXPECT_EQ(255, g.Evaluate(1.0f).a);
    EXPECT_NEAR(128, g.Evaluate(0.5f).a, 1);
}

TEST(Gradient, InterpolatesEveryChannelLikeFloatLerp)
{
    ColorKey keys[2] = {ColorKey(ColorRGBAf(0.0f, 1.0f, 0.2f), 0.0f), ColorKey(ColorRGBAf(1.0f, 0.0f, 0.8f), 1.0f)};
    AlphaKey alphas[3] = {AlphaKey(1.0f, 0.0f), AlphaKey(0.0f, 0.5f), AlphaKey(1.0f, 1.0f)};
    GradientNEW g;
    g.SetKeys(keys, 2, alphas, 3);
    for (float t = 0.0f; t <= 1.0f; t += 0.05f)
    {
        ColorRGBA32 c = g.Evaluate(t);
        // The ends are rounded to bytes first, as the stored keys are, so the tolerance covers
        // only the blend.
        ColorRGBA32 a = ToColorRGBA32(ColorRGBAf(0, 1, 0.2f)), b = ToColorRGBA32(ColorRGBAf(1, 0, 0.8f));
        // Integer weights of 1/256 steps: within two units of the exact blend.
        EXPECT_NEAR(a.r + (b.r - a.r) * t, c.r, 2.0f) << t;
        EXPECT_NEAR(a.g + (b.g - a.g) * t, c.g, 2.0f) << t;
        EXPECT_NEAR(a.b + (b.b - a.b) * t, c.b, 2.0f) << t;
        float expectedAlpha = t < 0.5f ? 255.0f * (1.0f - 2.0f * t) : 255.0f * (2.0f * t - 1.0f);
        EXPECT_NEAR(expectedAlpha, c.a, 2.0f) << t;
    }
    EXPECT_EQ(g.Evaluate(0.0f), g.Evaluate(-1.0f));
    EXPECT_EQ(g.Evaluate(1.0f), g.Evaluate(2.0f));
}

TEST(Gradient, ConstantColorForm)
{
    GradientNEW g;
    g.SetConstantColor(ColorRGBA32(10, 20, 30, 40));
    EXPECT_EQ(ColorRGBA32(10, 20, 30, 40), g.GetConstantColor());
    // The constant colour does not reach Evaluate yet; it shows there once the two Validate calls
    // have turned it into two colour keys and two alpha keys.
    EXPECT_EQ(kOpaqueWhite, g.Evaluate(0.5f));
    g.ValidateColorKeys();
    g.ValidateAlphaKeys();
    EXPECT_EQ(2, g.GetNumColorKeys());
    EXPECT_EQ(2, g.GetNumAlphaKeys());
    EXPECT_EQ(ColorRGBA32(10, 20, 30, 40), g.Evaluate(0.7f));
}

TEST(Gradient, OptimizedFormMergesTimes)
{
    ColorKey keys[3] = {ColorKey(ColorRGBAf(1, 0, 0), 0.0f), ColorKey(ColorRGBAf(0, 1, 0), 0.5f), ColorKey(ColorRGBAf(0, 0, 1), 1.0f)};
    AlphaKey alphas[3] = {AlphaKey(1.0f, 0.0f), AlphaKey(0.5f, 0.25f), AlphaKey(1.0f, 1.0f)};
    GradientNEW g;
    g.SetKeys(keys, 3, alphas, 3);
    OptimizedGradient o;
    g.InitializeOptimized(o);
    // Six key times collapse to four, since 0 and 1 occur in both lists.
    ASSERT_EQ(4u, o.keyCount);
    const uint32_t expected[4] = {0, NormalizedToWord(0.25f), 32768, 65535};
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(expected[i], o.times[i]);
        EXPECT_EQ(g.Evaluate(expected[i] / 65535.0f), o.colors[i]);
        if (i > 0)
        {
            // Each reciprocal belongs to the gap ending at its key, so entry 0 is skipped. The
            // last gap is 65535 - 32768 = 32767, giving 512 + 1 = 513.
            EXPECT_EQ((1u << 24) / (expected[i] - expected[i - 1]) + 1, o.reciprocals[i]);
        }
    }
}
