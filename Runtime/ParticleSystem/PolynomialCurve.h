// Keyed curves over a particle's normalized age turned into piecewise cubics,
// for evaluation with one Horner chain and for closed-form integration
// (position from a velocity curve, from a force curve). Two forms:
// OptimizedPolynomialCurve, two segments split at one time, built only from
// curves of at most three keys spanning exactly 0..1 (the fast path of the
// update loops and of the procedural simulation); PolynomialCurve, up to
// eight segments with explicit end times and integration caches. Both are
// plain values without owned memory, integrated in place once or twice.
#pragma once

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Vector2.h"

// value(x) = ((coeff[0]·x + coeff[1])·x + coeff[2])·x + coeff[3]
struct Polynomial
{
    float coeff[4];

    float Evaluate(float x) const { return ((coeff[0] * x + coeff[1]) * x + coeff[2]) * x + coeff[3]; }
};

struct OptimizedPolynomialCurve
{
    enum
    {
        kSegmentCount = 2
    };

    // Segment 0 covers [0, timeValue] at x = t, segment 1 (timeValue, 1] at
    // x = t - timeValue.
    Polynomial segments[kSegmentCount];
    float timeValue;
    float velocityValue; // from DoubleIntegrate: segment 0's first integral over [0, timeValue]

    OptimizedPolynomialCurve();

    // False, leaving the curve as it was, unless the curve has at most three
    // keys and two or three keys span 0..1 within 0.0001.
    bool BuildOptimizedCurve(const AnimationCurve& curve, float scale);

    void Integrate();
    void DoubleIntegrate();
    // (minimum, maximum) over 0..1 of an integrated or a double-integrated
    // curve; zero is always inside.
    Vector2f FindMinMaxIntegrated() const;
    Vector2f FindMinMaxDoubleIntegrated() const;

    // Segment 0 when t <= timeValue, else segment 1, picked by index rather
    // than by a branch: the update loops meet particle ages in no order.
    float Evaluate(float t) const
    {
        const int k = !(t <= timeValue);
        const float starts[kSegmentCount] = {0.0f, timeValue};
        return segments[k].Evaluate(t - starts[k]);
    }
    float EvaluateIntegrated(float t) const
    {
        const float x0 = t < timeValue ? t : timeValue;
        const float x1 = t - timeValue > 0.0f ? t - timeValue : 0.0f;
        return x0 * segments[0].Evaluate(x0) + x1 * segments[1].Evaluate(x1);
    }
    float EvaluateDoubleIntegrated(float t) const
    {
        const float x0 = t < timeValue ? t : timeValue;
        const float x1 = t - timeValue > 0.0f ? t - timeValue : 0.0f;
        return x0 * x0 * segments[0].Evaluate(x0) + x1 * x1 * segments[1].Evaluate(x1) + velocityValue * x1;
    }
};

struct PolynomialCurve
{
    enum
    {
        kMaxNumSegments = 8
    };

    // Segment i covers (times[i - 1], times[i]] at x = t - times[i - 1]
    // (times[-1] = 0); the last used end time is 1.01.
    Polynomial segments[kMaxNumSegments];
    float integrationCache[kMaxNumSegments];       // entry i: the integral from 0 to segment i's start
    float doubleIntegrationCache[kMaxNumSegments]; // entry i: the double integral from 0 to segment i's start
    float times[kMaxNumSegments];
    int segmentCount;

    PolynomialCurve();

    // Always true. A curve IsValidCurve refuses (more than eight segments)
    // becomes the one zero segment of a curve without keys.
    bool BuildCurve(const AnimationCurve& curve, float scale);
    // Whether BuildCurve fits the curve into eight segments; true without keys.
    static bool IsValidCurve(const AnimationCurve& curve);

    void Integrate();
    void DoubleIntegrate();
    Vector2f FindMinMaxIntegrated() const;
    Vector2f FindMinMaxDoubleIntegrated() const;

    // The values at t; 1.0 past every end time.
    float Evaluate(float t) const;
    float EvaluateIntegrated(float t) const;
    float EvaluateDoubleIntegrated(float t) const;

private:
    // The segment holding t and its local time; false past every end time.
    bool FindSegment(float t, int& segment, float& x) const;
};

void GenerateIntegrationCache(PolynomialCurve& curve);
void GenerateDoubleIntegrationCache(PolynomialCurve& curve);

// The real roots of a·x³ + b·x² + c·x + d into roots (room for three),
// unsorted, a double root twice; their count. A degenerate case can give a
// root that is not a number, which every range test of the callers refuses.
int CubicPolynomialRootsGeneric(float* roots, double a, double b, double c, double d);

// Widens range (x minimum, y maximum) to include value.
void CalculateMinMax(Vector2f& range, float value);

// The optimized form's conditions on an AnimationCurve, and ways to meet them.
bool IsValidPolynomialCurve(const AnimationCurve& curve);
void ConstrainToPolynomialCurve(AnimationCurve& curve);
void SetPolynomialCurveToValue(AnimationCurve& curve, OptimizedPolynomialCurve& optimized, float value);
void SetPolynomialCurveToLinear(AnimationCurve& curve, OptimizedPolynomialCurve& optimized);
