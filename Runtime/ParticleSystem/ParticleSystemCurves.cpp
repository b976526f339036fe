/*
 * Turns the stored keyed curves into polynomial forms, finds the value ranges of curves and of
 * their integrals, and picks the evaluation mode for the module loops. BuildCurves multiplies the
 * scalar into the polynomials, so ranges taken from them need no further scaling, while FindMinMax
 * searches the raw keys and applies the scalar itself. The integrated ranges integrate a temporary
 * form in place first and search it afterwards.
 */
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
const float kCurveRangeEpsilon = 0.00001f;

// Ranges hold the minimum in x and the maximum in y: (0, 2) and (-1, 1) give (-1, 2).
Vector2f Union(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(std::min(a.x, b.x), std::max(a.y, b.y));
}

inline bool UsesMinCurve(short minMaxState)
{
    return minMaxState == kMinMaxTwoCurves || minMaxState == kMinMaxTwoScalars;
}

// The real roots of a·x² + b·x + c, single precision, a linear root when a is
// about zero; their count.
int CurveExtremaRoots(float* roots, float a, float b, float c)
{
    // A near-zero a would blow up the division by a below, so the expression is treated as b·x +
    // c; with b near zero as well it has no usable root.
    if (std::fabs(a) < kCurveRangeEpsilon)
    {
        if (std::fabs(b) > kCurveRangeEpsilon)
        {
            roots[0] = -c / b;
            return 1;
        }
        return 0;
    }
    const float discriminant = b * b - 4.0f * a * c;
    if (discriminant < 0.0f)
        return 0;
    const float s = std::sqrt(discriminant);
    // The sign of a decides which root is larger, and a zero discriminant yields the same root
    // twice; the range search tolerates both.
    roots[0] = (s - b) * (0.5f / a);
    roots[1] = (-s - b) * (0.5f / a);
    return 2;
}
} // namespace

void MinMaxOptimizedPolyCurves::Integrate()
{
    max.Integrate();
    min.Integrate();
}

void MinMaxOptimizedPolyCurves::DoubleIntegrate()
{
    max.DoubleIntegrate();
    min.DoubleIntegrate();
}

Vector2f MinMaxOptimizedPolyCurves::FindMinMaxIntegrated() const
{
    return Union(max.FindMinMaxIntegrated(), min.FindMinMaxIntegrated());
}

Vector2f MinMaxOptimizedPolyCurves::FindMinMaxDoubleIntegrated() const
{
    return Union(max.FindMinMaxDoubleIntegrated(), min.FindMinMaxDoubleIntegrated());
}

void MinMaxPolyCurves::Integrate()
{
    max.Integrate();
    min.Integrate();
}

void MinMaxPolyCurves::DoubleIntegrate()
{
    max.DoubleIntegrate();
    min.DoubleIntegrate();
}

Vector2f MinMaxPolyCurves::FindMinMaxIntegrated() const
{
    return Union(max.FindMinMaxIntegrated(), min.FindMinMaxIntegrated());
}

Vector2f MinMaxPolyCurves::FindMinMaxDoubleIntegrated() const
{
    return Union(max.FindMinMaxDoubleIntegrated(), min.FindMinMaxDoubleIntegrated());
}

MinMaxCurve::MinMaxCurve() : scalar(1.0f), minMaxState(kMinMaxScalar), isOptimizedCurve(false)
{
    SetPolynomialCurveToValue(editorCurves.maxCurve, polyCurves.max, 1.0f);
    SetPolynomialCurveToValue(editorCurves.minCurve, polyCurves.min, 0.0f);
}

Vector2f MinMaxCurve::FindMinMax() const
{
    // An inverted infinite range lets the first value set both ends.
    const float infinity = std::numeric_limits<float>::infinity();
    Vector2f range(infinity, -infinity);
    CalculateCurveRangesValue(range, editorCurves.maxCurve);
    if (UsesMinCurve(minMaxState))
        CalculateCurveRangesValue(range, editorCurves.minCurve);
    return Vector2f(scalar * range.x, scalar * range.y);
}

Vector2f MinMaxCurve::FindMinMaxIntegrated() const
{
    if (isOptimizedCurve)
    {
        // Integration overwrites the polynomials, so it runs on a copy and polyCurves stays fit
        // for Evaluate.
        MinMaxOptimizedPolyCurves curves = polyCurves;
        curves.Integrate();
        return curves.FindMinMaxIntegrated();
    }
    MinMaxPolyCurves curves;
    BuildCurves(curves, editorCurves, scalar, minMaxState);
    curves.Integrate();
    return curves.FindMinMaxIntegrated();
}

Vector2f MinMaxCurve::FindMinMaxDoubleIntegrated() const
{
    if (isOptimizedCurve)
    {
        MinMaxOptimizedPolyCurves curves = polyCurves;
        curves.DoubleIntegrate();
        return curves.FindMinMaxDoubleIntegrated();
    }
    MinMaxPolyCurves curves;
    BuildCurves(curves, editorCurves, scalar, minMaxState);
    curves.DoubleIntegrate();
    return curves.FindMinMaxDoubleIntegrated();
}

bool BuildCurves(MinMaxOptimizedPolyCurves& polyCurves, const MinMaxAnimationCurves& editorCurves, float scalar, short minMaxState)
{
    if (!polyCurves.max.BuildOptimizedCurve(editorCurves.maxCurve, scalar))
        return false;
    // With one curve in use min repeats max, so blending the two by a random value gives back that
    // same curve.
    const AnimationCurve& min = UsesMinCurve(minMaxState) ? editorCurves.minCurve : editorCurves.maxCurve;
    return polyCurves.min.BuildOptimizedCurve(min, scalar);
}

void BuildCurves(MinMaxPolyCurves& polyCurves, const MinMaxAnimationCurves& editorCurves, float scalar, short minMaxState)
{
    polyCurves.max.BuildCurve(editorCurves.maxCurve, scalar);
    const AnimationCurve& min = UsesMinCurve(minMaxState) ? editorCurves.minCurve : editorCurves.maxCurve;
    polyCurves.min.BuildCurve(min, scalar);
}

bool CurvesSupportProcedural(const MinMaxAnimationCurves& editorCurves, short minMaxState)
{
    if (!PolynomialCurve::IsValidCurve(editorCurves.maxCurve))
        return false;
    return !UsesMinCurve(minMaxState) || PolynomialCurve::IsValidCurve(editorCurves.minCurve);
}

// Between two keys the curve is a cubic in the time since the left key, so its extremes lie at the
// segment's ends or where the derivative is zero. For x² - x over a length of 1, the derivative 2x
// - 1 has its root at 0.5, and the value there, -0.25, widens the range.
void CalculateCurveRangesValue(Vector2f& range, const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return;
    CalculateMinMax(range, curve.GetKey(0).value);
    for (int i = 0; i + 1 < n; ++i)
    {
        AnimationCurve::Cache cache;
        curve.CalculateCacheData(cache, i, i + 1, 0.0f);
        const float* c = cache.coeff;
        auto value = [c](float x) { return ((c[0] * x + c[1]) * x + c[2]) * x + c[3]; };
        const float start = curve.GetKey(i).time;
        const float end = curve.GetKey(i + 1).time;
        float roots[2];
        const int count = CurveExtremaRoots(roots, 3.0f * c[0], 2.0f * c[1], c[2]);
        for (int r = 0; r < count; ++r)
        {
            // Roots count from the left key; one outside the segment is no part of the curve, and
            // one at its end is covered by the end value below.
            if (roots[r] >= 0.0f && start + roots[r] < end)
                CalculateMinMax(range, value(roots[r]));
        }
        CalculateMinMax(range, value(end - start));
    }
}

ParticleSystemCurveEvalMode GetCurveEvalMode(const MinMaxCurve& curve)
{
    // Tested first, because reading may set isOptimizedCurve for a scalar curve too.
    if (curve.minMaxState == kMinMaxScalar)
        return kCurveEvalScalar;
    if (!curve.isOptimizedCurve)
        return kCurveEvalSlow;
    if (!UsesMinCurve(curve.minMaxState))
        return kCurveEvalOptimized;
    return kCurveEvalOptimizedMinMax;
}
