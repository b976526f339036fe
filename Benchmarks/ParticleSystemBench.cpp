// A three-key two-curve MinMaxCurve evaluated at 100,000 (t, r) pairs through
// its polynomial forms, against the keyed curves evaluated and blended by r
// in a plain loop (particlesystem/minmax_curve_100k).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Runtime/ParticleSystem/ParticleSystemCurves.h"

namespace
{
const int kPairs = 100000;

struct Pairs
{
    std::vector<float> t;
    std::vector<float> r;
};

// The particles' normalized ages and random values, the same for both sides.
const Pairs& CurvePairs()
{
    static Pairs pairs;
    if (pairs.t.empty())
    {
        std::mt19937 engine(11);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int i = 0; i < kPairs; ++i)
        {
            pairs.t.push_back(unit(engine));
            pairs.r.push_back(unit(engine));
        }
    }
    return pairs;
}

void SetThreeKeys(AnimationCurve& curve, float a, float b, float c)
{
    Keyframe keys[3] = {Keyframe(0.0f, a), Keyframe(0.4f, b), Keyframe(1.0f, c)};
    keys[0].outSlope = 2.0f;
    keys[1].inSlope = keys[1].outSlope = -1.0f;
    keys[2].inSlope = 0.5f;
    curve.Assign(keys, keys + 3);
}

MinMaxCurve TwoCurves()
{
    MinMaxCurve curve;
    curve.minMaxState = kMinMaxTwoCurves;
    curve.scalar = 1.5f;
    SetThreeKeys(curve.editorCurves.maxCurve, 1.0f, 3.0f, 2.0f);
    SetThreeKeys(curve.editorCurves.minCurve, -1.0f, 0.5f, 0.0f);
    // As reading the curve from data decides it.
    curve.isOptimizedCurve = BuildCurves(curve.polyCurves, curve.editorCurves, curve.scalar, curve.minMaxState);
    return curve;
}

void MinMaxCurveEngine(benchmark::State& state)
{
    const MinMaxCurve curve = TwoCurves();
    if (!curve.isOptimizedCurve)
    {
        state.SkipWithError("the curve did not take its polynomial forms");
        return;
    }
    const Pairs& pairs = CurvePairs();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kPairs; ++i)
            sum += Evaluate(curve, pairs.t[i], pairs.r[i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPairs);
}

void MinMaxCurveNaive(benchmark::State& state)
{
    const MinMaxCurve source = TwoCurves();
    AnimationCurveTpl<float> maxCurve = source.editorCurves.maxCurve;
    AnimationCurveTpl<float> minCurve = source.editorCurves.minCurve;
    const float scalar = source.scalar;
    const Pairs& pairs = CurvePairs();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kPairs; ++i)
        {
            const float t = pairs.t[i];
            const float r = pairs.r[i];
            sum += maxCurve.Evaluate(t) * scalar * r + minCurve.Evaluate(t) * scalar * (1.0f - r);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPairs);
}
} // namespace

BENCHMARK(MinMaxCurveEngine)->Name("particlesystem/minmax_curve_100k/engine");
BENCHMARK(MinMaxCurveNaive)->Name("particlesystem/minmax_curve_100k/naive");
