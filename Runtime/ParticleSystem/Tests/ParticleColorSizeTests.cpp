// The per-draw modules: colour over lifetime and by speed, size over
// lifetime and by speed, their precomputed gradients and their place in the
// draw's preparation.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemUtils.h"
#include "Runtime/ParticleSystem/Tests/ParticleModuleTestSupport.h"
#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"

namespace
{
// Opaque, from colour a at time 0 to b at time 1.
GradientNEW TwoKeyGradient(const ColorRGBAf& a, const ColorRGBAf& b)
{
    // Colour and alpha keys are separate lists in a gradient, so the alpha of a and b has to be
    // handed over in keys of its own.
    const GradientNEW::ColorKey colors[] = {GradientNEW::ColorKey(a, 0.0f), GradientNEW::ColorKey(b, 1.0f)};
    const GradientNEW::AlphaKey alphas[] = {GradientNEW::AlphaKey(a.a, 0.0f), GradientNEW::AlphaKey(b.a, 1.0f)};
    GradientNEW gradient;
    gradient.SetKeys(colors, 2, alphas, 2);
    return gradient;
}

const ColorRGBAf kBlack(0, 0, 0, 1);
const ColorRGBAf kWhite(1, 1, 1, 1);

MinMaxGradient BlackToWhite()
{
    MinMaxGradient gradient;
    gradient.minMaxState = kGradientGradient;
    gradient.maxGradient = TwoKeyGradient(kBlack, kWhite);
    return gradient;
}

// Fills the two colours as well as the two gradients, each gradient constant, so one helper serves
// both random states. With black on one side and white on the other, the grey that comes out shows
// the blend weight directly.
MinMaxGradient RandomGreys(short state)
{
    MinMaxGradient gradient;
    gradient.minMaxState = state;
    gradient.minColor = ColorRGBA32(0, 0, 0, 255);
    gradient.maxColor = ColorRGBA32(255, 255, 255, 255);
    gradient.minGradient = TwoKeyGradient(kBlack, kBlack);
    gradient.maxGradient = TwoKeyGradient(kWhite, kWhite);
    return gradient;
}

// The modules multiply into the colours they are given, so starting from white leaves just the
// module's own colour in the result.
std::vector<ColorRGBA32> Whites(size_t n)
{
    return std::vector<ColorRGBA32>(n, ColorRGBA32(255, 255, 255, 255));
}

void ExpectColor(const ColorRGBA32& expected, const ColorRGBA32& actual)
{
    // Comparing the packed value gives one failure per colour; the channels are printed because
    // the packed number is hard to read.
    EXPECT_EQ(expected.AsUInt32(), actual.AsUInt32())
        << int(actual.r) << " " << int(actual.g) << " " << int(actual.b) << " " << int(actual.a);
}

// Particles at rest with these speeds along x (half of each in the animated velocity).
ParticleSystemParticles MovingParticles(const std::vector<float>& speeds)
{
    ParticleSystemParticles p = ModuleParticles(speeds.size(), 0.5f);
    for (size_t i = 0; i < speeds.size(); ++i)
    {
        // The speed is that of both velocities added together. A module that read only one of them
        // would take a speed of 3 for 1.5 and miss the expected colour or size.
        p.velocity[i] = Vector3f(0.5f * speeds[i], 0, 0);
        p.animatedVelocity[i] = Vector3f(0.5f * speeds[i], 0, 0);
    }
    return p;
}
} // namespace

TEST(ColorModule, ABlackToWhiteGradientGivesTheIntegerMiddleAtHalfAge)
{
    ColorModule color;
    color.gradient = BlackToWhite();
    // One span over the whole 16-bit time: its reciprocal 257, so that age
    // 0.5 (t16 32768) weighs (32768 × 257) >> 16 = 128 and the gradient gives
    // (255 × 128) >> 8 = 127; white times it, (255 × 128) >> 8, stays 127.
    OptimizedMinMaxGradient optimized;
    color.gradient.InitializeOptimized(optimized);
    ASSERT_EQ(2u, optimized.max.keyCount);
    EXPECT_EQ(257u, optimized.max.reciprocals[1]);
    ExpectColor(ColorRGBA32(127, 127, 127, 255), EvaluateOptimizedGradient(optimized.max, 0.5f));
    const float ages[] = {0.5f, 0.0f, 1.0f, -3.0f, 7.0f};
    const uint8_t greys[] = {127, 0, 255, 0, 255}; // outside 0..1 the ends
    for (size_t k = 0; k < 5; ++k)
    {
        SCOPED_TRACE(ages[k]);
        ParticleSystemParticles p = ModuleParticles(1);
        // With a start lifetime of 1 the age is 1 minus the remaining lifetime: age -3 needs a
        // lifetime of 4 and age 7 one of -6, both outside what a living particle has.
        p.lifetime[0] = 1.0f - ages[k];
        std::vector<ColorRGBA32> colors = Whites(1);
        color.Update(p, colors.data(), 0, 1);
        ExpectColor(ColorRGBA32(greys[k], greys[k], greys[k], 255), colors[0]);
    }
}

TEST(ColorModule, ThePrecomputedGradientFollowsTheGradientWithinOneStepAndClampsToItsKeys)
{
    // The colour keys and alpha keys lie at different times, but a key of the precomputed gradient
    // holds colour and alpha together. At 0.5, for example, there is a colour key but no alpha
    // key, so the alpha has to be interpolated: 1 - 0.25 / 0.65, about 0.62.
    const GradientNEW::ColorKey colors[] = {GradientNEW::ColorKey(ColorRGBAf(1, 0, 0, 1), 0.25f),
                                            GradientNEW::ColorKey(ColorRGBAf(0, 1, 0.5f, 1), 0.5f),
                                            GradientNEW::ColorKey(ColorRGBAf(0.2f, 0.2f, 1, 1), 0.75f)};
    const GradientNEW::AlphaKey alphas[] = {GradientNEW::AlphaKey(1.0f, 0.25f), GradientNEW::AlphaKey(0.0f, 0.9f)};
    GradientNEW gradient;
    gradient.SetKeys(colors, 3, alphas, 2);
    OptimizedGradient optimized;
    gradient.InitializeOptimized(optimized);
    for (int k = 0; k <= 100; ++k)
    {
        const float t = k / 100.0f;
        SCOPED_TRACE(t);
        const ColorRGBA32 fast = EvaluateOptimizedGradient(optimized, t);
        const ColorRGBA32 exact = gradient.Evaluate(t);
        // The precomputed gradient is evaluated in integers, so a channel may be off by up to 2 of
        // 255 through rounding.
        EXPECT_NEAR(exact.r, fast.r, 2);
        EXPECT_NEAR(exact.g, fast.g, 2);
        EXPECT_NEAR(exact.b, fast.b, 2);
        EXPECT_NEAR(exact.a, fast.a, 2);
    }
    // Times outside the keys read the nearest key, which is at 0.25 or 0.9 here and not at 0 or 1.
    // A NaN has to end at the first key too, although it compares false with every bound.
    ExpectColor(gradient.Evaluate(0.25f), EvaluateOptimizedGradient(optimized, -1.0f));
    ExpectColor(gradient.Evaluate(0.9f), EvaluateOptimizedGradient(optimized, 5.0f));
    ExpectColor(gradient.Evaluate(0.25f), EvaluateOptimizedGradient(optimized, std::numeric_limits<float>::quiet_NaN()));

    // Fewer than two keys: opaque white, whatever the key holds.
    optimized.keyCount = 1;
    optimized.colors[0] = ColorRGBA32(10, 20, 30, 40);
    ExpectColor(ColorRGBA32(255, 255, 255, 255), EvaluateOptimizedGradient(optimized, 0.5f));
}

TEST(ColorBySpeedModule, TheRangeMapsSpeedsToTheGradientClampedToItsEnds)
{
    ColorBySpeedModule color;
    color.gradient = BlackToWhite();
    // Speed 1 maps to (1 - 2) / 2 = -0.5 and is clamped to 0; speed 3 maps to 0.5, the gradient's
    // 127; speed 10 maps to 4 and is clamped to 1.
    color.range = Vector2f(2.0f, 4.0f);
    ParticleSystemParticles p = MovingParticles({1.0f, 3.0f, 10.0f});
    std::vector<ColorRGBA32> colors = Whites(3);
    color.Update(p, colors.data(), 0, 3);
    ExpectColor(ColorRGBA32(0, 0, 0, 255), colors[0]);
    ExpectColor(ColorRGBA32(127, 127, 127, 255), colors[1]);
    ExpectColor(ColorRGBA32(255, 255, 255, 255), colors[2]);
}

TEST(ColorModules, RandomColorsComeFromTheSeedWithADifferentByteInEachModule)
{
    const size_t n = 4096;
    for (short state : {short(kGradientRandomColors), short(kGradientRandomGradients)})
    {
        SCOPED_TRACE(state);
        ColorModule overLifetime;
        overLifetime.gradient = RandomGreys(state);
        ColorBySpeedModule bySpeed;
        bySpeed.gradient = RandomGreys(state);
        ParticleSystemParticles p = ModuleParticles(n, 0.5f);
        // The second half repeats the seeds of the first. Equal seeds must give equal colours
        // whatever the particle's index, or a particle would change colour when it moves within
        // the arrays.
        for (size_t i = n / 2; i < n; ++i)
            p.randomSeed[i] = p.randomSeed[i - n / 2];
        std::vector<ColorRGBA32> a = Whites(n);
        std::vector<ColorRGBA32> b = Whites(n);
        overLifetime.Update(p, a.data(), 0, n);
        bySpeed.Update(p, b.data(), 0, n);
        int highest = 0;
        std::set<int> greys;
        size_t differ = 0;
        for (size_t i = 0; i < n; ++i)
        {
            EXPECT_EQ(a[i].r, a[i].g);
            EXPECT_EQ(255, a[i].a);
            highest = std::max<int>(highest, a[i].r);
            greys.insert(a[i].r);
            differ += a[i].r != b[i].r;
            if (i >= n / 2)
            {
                ExpectColor(a[i - n / 2], a[i]);
                ExpectColor(b[i - n / 2], b[i]);
            }
        }
        // The weight is a byte, so its highest value gives (255 × 255) >> 8 = 254 and pure white
        // is out of reach.
        EXPECT_EQ(254, highest) << "a blend never reaches its second colour";
        EXPECT_GT(greys.size(), 200u);
        // If both modules took the same byte of the seed, no particle would differ; with bytes of
        // their own only chance matches remain.
        EXPECT_GT(differ, n / 2) << "the two modules draw their own bytes";
    }
}

TEST(SizeModules, TheCurveScalesTheDrawnSizeNeverBelowZeroInEveryMode)
{
    struct Case
    {
        const char* name;
        MinMaxCurve curve;
        float age;
        float expected; // for a particle of size 2
    };
    // Four keys that still form the straight line value = time, so the expected size stays easy to
    // compute while the curve has more than one segment. The ages 0.25 and 0.6 used with it fall
    // exactly on inner keys, where one segment hands over to the next.
    const std::vector<ModuleKey> wavy = {ModuleCurveKey(0.0f, 0.0f, 1.0f), ModuleCurveKey(0.25f, 0.25f, 1.0f),
                                         ModuleCurveKey(0.6f, 0.6f, 1.0f), ModuleCurveKey(1.0f, 1.0f, 1.0f)};
    // The expected size is 2 × scalar × curve(age), cut off at zero. Line(-1, 1) at 0.25 is -0.5,
    // so its size becomes 0 and not -1; the equal curves with scalar 2 give 2 × 2 × 0.25 = 1. Two
    // equal curves make the result independent of the seed, so a random mode can be checked
    // exactly.
    const Case cases[] = {
        {"linear", ModuleCurve(kMinMaxCurve, 1.0f, Line(0.0f, 1.0f)), 0.25f, 0.5f},
        {"negative", ModuleCurve(kMinMaxCurve, 1.0f, Line(-1.0f, 1.0f)), 0.25f, 0.0f},
        {"scalar", ModuleCurve(kMinMaxScalar, 1.5f), 0.25f, 3.0f},
        {"negative scalar", ModuleCurve(kMinMaxScalar, -1.5f), 0.25f, 0.0f},
        {"equal curves", ModuleCurve(kMinMaxTwoCurves, 2.0f, Line(0.0f, 1.0f), Line(0.0f, 1.0f)), 0.25f, 1.0f},
        {"four keys", ModuleCurve(kMinMaxCurve, 1.0f, wavy), 0.25f, 0.5f},
        {"equal four-key curves", ModuleCurve(kMinMaxTwoCurves, 1.0f, wavy, wavy), 0.6f, 1.2f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SizeModule size;
        size.curve = c.curve;
        ParticleSystemParticles p = ModuleParticles(3, c.age);
        std::vector<float> sizes(3, 2.0f);
        size.Update(p, sizes.data(), 0, 3);
        for (float s : sizes)
            EXPECT_NEAR(c.expected, s, 1e-5f);
    }

    // Two different curves: each particle between them, by its seed.
    SizeModule size;
    // The curves are constant at 1 and 3 and the starting size is 1, so each size is the blended
    // factor itself. A spread of more than 1 shows that the seeds take part.
    size.curve = ModuleCurve(kMinMaxTwoCurves, 1.0f, Line(1.0f, 1.0f), Line(3.0f, 3.0f));
    ParticleSystemParticles p = ModuleParticles(64, 0.5f);
    std::vector<float> sizes(64, 1.0f);
    size.Update(p, sizes.data(), 0, 64);
    const auto range = std::minmax_element(sizes.begin(), sizes.end());
    EXPECT_LE(1.0f, *range.first);
    EXPECT_GE(3.0f, *range.second);
    EXPECT_GT(*range.second - *range.first, 1.0f);
}

TEST(SizeBySpeedModule, TheRangeMapsSpeedsToTheCurveClampedToItsEnds)
{
    SizeBySpeedModule size;
    size.curve = ModuleCurve(kMinMaxCurve, 1.0f, Line(0.0f, 1.0f));
    size.range = Vector2f(0.0f, 10.0f);
    ParticleSystemParticles p = MovingParticles({5.0f, 20.0f, 0.0f});
    std::vector<float> sizes(3, 4.0f);
    // Starting from size 4, speed 5 reads the curve at 0.5 and gives 2, speed 20 is clamped to the
    // curve's end and keeps 4, and speed 0 gives 0.
    size.Update(p, sizes.data(), 0, 3);
    EXPECT_NEAR(2.0f, sizes[0], 1e-5f);
    EXPECT_NEAR(4.0f, sizes[1], 1e-5f);
    EXPECT_NEAR(0.0f, sizes[2], 1e-5f);
}

TEST(BySpeedModules, RangesAreKeptApartAndRangesWithoutAWidthMapEverySpeedToTimeZero)
{
    struct Case
    {
        Vector2f stored;
        Vector2f checked;
    };
    // The upper bound stays and the lower one is put 0.001 below it. A reversed range is not
    // exchanged: (1, 0) becomes (-0.001, 0).
    const Case kept[] = {{Vector2f(5, 5), Vector2f(4.999f, 5)}, {Vector2f(1, 0), Vector2f(-0.001f, 0)}, {Vector2f(2, 4), Vector2f(2, 4)}};
    for (const Case& c : kept)
    {
        ColorBySpeedModule color;
        color.range = c.stored;
        color.CheckConsistency();
        EXPECT_EQ(c.checked, color.range);
        SizeBySpeedModule size;
        size.range = c.stored;
        size.CheckConsistency();
        EXPECT_EQ(c.checked, size.range);
    }

    // Bounds the rule cannot move apart, and bounds set without the rule:
    // every speed reads the start.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Odd
    {
        Vector2f range;
        bool checked;
    };
    // At 1e38 subtracting 0.001 changes nothing in a float, so the width stays zero; the infinite
    // range has no finite width; NaN fails every comparison; and the reciprocal of 1e-40 overflows
    // to infinity. In each case a plain division would spread infinities or NaN.
    const Odd odd[] = {{Vector2f(1e38f, 1e38f), true},
                       {Vector2f(-inf, inf), true},
                       {Vector2f(nan, 1), false},
                       {Vector2f(1, nan), false},
                       {Vector2f(0, 1e-40f), false}};
    for (const Odd& c : odd)
    {
        SCOPED_TRACE(testing::Message() << c.range.x << " " << c.range.y);
        ColorBySpeedModule color;
        color.gradient = BlackToWhite();
        color.range = c.range;
        SizeBySpeedModule size;
        // The curve starts at 0.5 rather than 0, so reading it at time zero gives size 1, which
        // cannot be mistaken for a size lost to clamping.
        size.curve = ModuleCurve(kMinMaxCurve, 1.0f, Line(0.5f, 1.0f));
        size.range = c.range;
        if (c.checked)
        {
            color.CheckConsistency();
            size.CheckConsistency();
        }
        EXPECT_EQ(Vector2f(0, 0), CalculateInverseLerpOffsetScale(size.range)) << "no scale, no offset";
        // The square of 1e30 does not fit in a float, so a length computed from it overflows. Even
        // then the modules have to give the start of the gradient and of the curve.
        ParticleSystemParticles p = MovingParticles({0.0f, 3.0f, 1e30f});
        std::vector<ColorRGBA32> colors = Whites(3);
        std::vector<float> sizes(3, 2.0f);
        color.Update(p, colors.data(), 0, 3);
        size.Update(p, sizes.data(), 0, 3);
        for (size_t i = 0; i < 3; ++i)
        {
            ExpectColor(ColorRGBA32(0, 0, 0, 255), colors[i]);
            EXPECT_NEAR(1.0f, sizes[i], 1e-6f);
        }
    }
}

TEST(ParticleDrawModules, TheDrawsCopiesGoThroughTheModulesInOrderAndTheStoredParticlesStay)
{
    ParticleTestWorld world;
    ParticleSystem& system = world.MakePlayingSystem();
    system.SetStartSize(2.0f);
    system.SetStartLifeTime(4.0f);
    system.Emit(6);
    ParticleSystemParticles& particles = system.GetParticles();
    for (size_t i = 0; i < 6; ++i)
    {
        particles.lifetime[i] = 2.0f; // age 0.5
        particles.color[i] = ColorRGBA32(200, 100, 50, 255);
        // Particle i moves at speed i, so its place in the speed ranges below follows from its
        // index.
        particles.velocity[i] = Vector3f(0, 0, float(i));
        particles.animatedVelocity[i] = Vector3f::zero;
    }
    std::vector<ColorRGBA32> colors(6);
    std::vector<float> sizes(6);
    ParticleSystemParticlesTempData temp;
    // The arrays in temp are indexed like the particles, not from the start of the range, so they
    // need room for all six even when only 2 to 6 is updated.
    temp.color = colors.data();
    temp.size = sizes.data();
    temp.particleCount = 6;

    // Enabled at their defaults the four modules change nothing.
    system.GetColorModule().SetEnabled(true);
    system.GetColorBySpeedModule().SetEnabled(true);
    system.GetSizeModule().SetEnabled(true);
    system.GetSizeBySpeedModule().SetEnabled(true);
    // The buffers do not hold the particles' values yet: the call first copies stored colour and
    // size into temp, then lets the modules work on the copies.
    ParticleSystem::UpdateModulesNonIncremental(system, particles, temp, 0, 6);
    for (size_t i = 0; i < 6; ++i)
    {
        ExpectColor(ColorRGBA32(200, 100, 50, 255), colors[i]);
        EXPECT_EQ(2.0f, sizes[i]);
    }

    // Red over lifetime, grey by speed (range 0..5), half size over
    // lifetime, a third by speed; red and blue exchanged after them.
    system.GetColorModule().gradient.minMaxState = kGradientColor;
    system.GetColorModule().gradient.maxColor = ColorRGBA32(255, 0, 0, 255);
    system.GetColorBySpeedModule().gradient = BlackToWhite();
    system.GetColorBySpeedModule().range = Vector2f(0.0f, 5.0f);
    system.GetSizeModule().curve = ModuleCurve(kMinMaxScalar, 0.5f);
    system.GetSizeBySpeedModule().curve = ModuleCurve(kMinMaxCurve, 1.0f, Line(0.0f, 1.0f));
    system.GetSizeBySpeedModule().range = Vector2f(0.0f, 3.0f);
    // The caps are global and shared with other tests, so the old value is put back right after
    // the call and before any check can leave the test.
    const bool swizzle = gGraphicsCaps.needsVertexColorSwizzle;
    gGraphicsCaps.needsVertexColorSwizzle = true;
    ParticleSystem::UpdateModulesNonIncremental(system, particles, temp, 2, 6);
    gGraphicsCaps.needsVertexColorSwizzle = swizzle;
    EXPECT_EQ(2.0f, sizes[0]) << "before the range: untouched";
    // Speed 5: the gradient's white, so red (200, 0, 0) ends in the blue byte.
    ExpectColor(ColorRGBA32(0, 0, 200, 255), colors[5]);
    // Particle 5 is faster than the size range's end, so its factor is clamped to 1: 2 × 0.5 × 1 =
    // 1. Particle 2 reads the curve at 2/3: 2 × 0.5 × 2/3.
    EXPECT_NEAR(1.0f, sizes[5], 1e-6f);
    EXPECT_NEAR(2.0f / 3.0f, sizes[2], 1e-6f);
    for (size_t i = 0; i < 6; ++i)
    {
        ExpectColor(ColorRGBA32(200, 100, 50, 255), particles.color[i]);
        EXPECT_EQ(2.0f, particles.size[i]);
    }
}
