// The animatable numbers of the particle modules: a MinMaxCurve is a
// constant, a keyed curve, a random value between two keyed curves or between
// two constants. The keyed curves are what is stored; their two-segment
// polynomial forms (already multiplied by the scalar) are the fast path of the
// module loops, which specialise once per call for one evaluation mode. Each
// particle's random values come from its seed plus a fixed offset per
// property (RandomFromSeed), so it keeps its random choices for life.
#pragma once

#include <cstdint>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Random/Random.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/PolynomialCurve.h"

enum MinMaxCurveState
{
    kMinMaxScalar = 0,
    kMinMaxCurve = 1,
    kMinMaxTwoCurves = 2,
    kMinMaxTwoScalars = 3,
};

// One specialised loop body per mode (see GetCurveEvalMode).
enum ParticleSystemCurveEvalMode
{
    kCurveEvalScalar = 0,
    kCurveEvalOptimized = 1,
    kCurveEvalOptimizedMinMax = 2,
    kCurveEvalSlow = 3,
};

struct MinMaxAnimationCurves
{
    AnimationCurve maxCurve;
    AnimationCurve minCurve;
};

struct MinMaxOptimizedPolyCurves
{
    OptimizedPolynomialCurve max;
    OptimizedPolynomialCurve min;

    void Integrate();
    void DoubleIntegrate();
    // The union of both members' ranges.
    Vector2f FindMinMaxIntegrated() const;
    Vector2f FindMinMaxDoubleIntegrated() const;

    float Evaluate(float t, float r) const { return (1.0f - r) * min.Evaluate(t) + max.Evaluate(t) * r; }
};

struct MinMaxPolyCurves
{
    PolynomialCurve max;
    PolynomialCurve min;

    void Integrate();
    void DoubleIntegrate();
    Vector2f FindMinMaxIntegrated() const;
    Vector2f FindMinMaxDoubleIntegrated() const;
};

// One of the two is filled, by the optimized flag of the curve it stands for.
struct DualMinMaxPolyCurves
{
    MinMaxOptimizedPolyCurves optimized;
    MinMaxPolyCurves general;
};

struct DualMinMax3DPolyCurves
{
    MinMaxOptimizedPolyCurves optimizedX;
    MinMaxOptimizedPolyCurves optimizedY;
    MinMaxOptimizedPolyCurves optimizedZ;
    MinMaxPolyCurves x;
    MinMaxPolyCurves y;
    MinMaxPolyCurves z;
};

class MinMaxCurve
{
public:
    // Scalar 1, state kMinMaxScalar, the keyed curves constant 1 (max) and 0
    // (min) with their polynomial forms; not optimized until read.
    MinMaxCurve();

    // (minimum, maximum) of the keyed curves times the scalar, in that order
    // whatever the scalar's sign.
    Vector2f FindMinMax() const;
    // The range over 0..1 of the first or second integral of both bounds.
    Vector2f FindMinMaxIntegrated() const;
    Vector2f FindMinMaxDoubleIntegrated() const;

    // Stored as "scalar", "maxCurve", "minCurve", "minMaxState", then aligned;
    // every read decides isOptimizedCurve by building the polynomial forms.
    static const char* GetTypeString() { return "MinMaxCurve"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // Rebuilt by setters and consistency checks (BuildCurves) without
    // changing isOptimizedCurve.
    MinMaxOptimizedPolyCurves polyCurves;
    float scalar;
    int16_t minMaxState;
    bool isOptimizedCurve;
    MinMaxAnimationCurves editorCurves;
};

// The max form from maxCurve with the scalar (false, the min form untouched,
// when it cannot be built), then the min form from minCurve in the two-curve
// and two-scalar states, else from maxCurve; its success is the answer.
bool BuildCurves(MinMaxOptimizedPolyCurves& polyCurves, const MinMaxAnimationCurves& editorCurves, float scalar, short minMaxState);
// The same pair in the general form.
void BuildCurves(MinMaxPolyCurves& polyCurves, const MinMaxAnimationCurves& editorCurves, float scalar, short minMaxState);
// Whether the general form can hold the curves the state uses.
bool CurvesSupportProcedural(const MinMaxAnimationCurves& editorCurves, short minMaxState);
// Widens range by the exact extremes of a keyed curve over its keys.
void CalculateCurveRangesValue(Vector2f& range, const AnimationCurve& curve);

ParticleSystemCurveEvalMode GetCurveEvalMode(const MinMaxCurve& curve);

// A keyed curve's value through its evaluation cache, which is scratch: the
// curves of one system are evaluated by its own job only.
inline float EvaluateKeyedCurve(const AnimationCurve& curve, float t)
{
    return const_cast<AnimationCurve&>(curve).Evaluate(t);
}

// The first key's value of the two-scalar state; 0, as the curve evaluates,
// for a curve read without keys.
inline float FirstKeyValue(const AnimationCurve& curve)
{
    return curve.GetKeyCount() > 0 ? curve.GetKey(0).value : 0.0f;
}

// The value at curve time t with the random value r in [0, 1]. A state that
// is none of the four behaves as kMinMaxCurve.
inline float Evaluate(const MinMaxCurve& curve, float t, float r)
{
    if (curve.minMaxState == kMinMaxTwoScalars)
        return curve.scalar * FirstKeyValue(curve.editorCurves.maxCurve) * r +
               FirstKeyValue(curve.editorCurves.minCurve) * curve.scalar * (1.0f - r);
    if (curve.minMaxState == kMinMaxScalar)
        return curve.scalar;
    if (curve.isOptimizedCurve)
        return curve.polyCurves.Evaluate(t, r);
    const float v = EvaluateKeyedCurve(curve.editorCurves.maxCurve, t) * curve.scalar;
    if (curve.minMaxState == kMinMaxTwoCurves)
        return v * r + EvaluateKeyedCurve(curve.editorCurves.minCurve, t) * curve.scalar * (1.0f - r);
    return v;
}

// The per-particle value of one evaluation mode, for loops specialised on it.
template <ParticleSystemCurveEvalMode kMode> inline float EvaluateCurveInMode(const MinMaxCurve& curve, float t, float r)
{
    if constexpr (kMode == kCurveEvalScalar)
        return curve.scalar;
    else if constexpr (kMode == kCurveEvalOptimized)
        return curve.polyCurves.max.Evaluate(t);
    else if constexpr (kMode == kCurveEvalOptimizedMinMax)
        return curve.polyCurves.Evaluate(t, r);
    else
    {
        const float v = EvaluateKeyedCurve(curve.editorCurves.maxCurve, t) * curve.scalar;
        if (curve.minMaxState == kMinMaxTwoCurves)
            return r * v + (1.0f - r) * EvaluateKeyedCurve(curve.editorCurves.minCurve, t) * curve.scalar;
        return v;
    }
}

// The generator's output after one step from the seed seed + offset (mod 2³²).
inline uint32_t RandomWordFromSeed(uint32_t seed, uint32_t offset)
{
    Rand random(seed + offset);
    return random.Get();
}

// A particle's random value of one property: in [0, 1].
inline float RandomFromSeed(uint32_t seed, uint32_t offset)
{
    return Rand::GetFloatFromInt(RandomWordFromSeed(seed, offset));
}

// Three components from further steps of the same generator.
inline Vector3f Random3FromSeed(uint32_t seed, uint32_t offset)
{
    Rand random(seed + offset);
    const float x = random.GetFloat();
    const float y = random.GetFloat();
    const float z = random.GetFloat();
    return Vector3f(x, y, z);
}

// The random byte of colour blends: bits 15 to 22 of the first output, the
// random value × 256 rounded down.
inline uint32_t RandomByteFromSeed(uint32_t seed, uint32_t offset)
{
    return (RandomWordFromSeed(seed, offset) >> 15) & 255u;
}

template <class TransferFunction> void MinMaxCurve::Transfer(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        transfer.Transfer(scalar, "scalar");
        transfer.Transfer(editorCurves.maxCurve, "maxCurve");
        transfer.Transfer(editorCurves.minCurve, "minCurve");
        transfer.Transfer(minMaxState, "minMaxState");
        transfer.Align();
        if (transfer.IsReading())
            isOptimizedCurve = BuildCurves(polyCurves, editorCurves, scalar, minMaxState);
    }
}
