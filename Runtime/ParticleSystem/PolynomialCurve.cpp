/*
 * Turns animation curves into cubic segments and integrates them in place by rescaling their
 * coefficients. A curve is built first, then integrated once or twice from its plain form, and
 * after that only the evaluator and range search of the matching form give meaningful results. The
 * rescaled coefficients leave out a factor of x or x², which the evaluators multiply back in. What
 * earlier segments contribute comes from velocityValue in the two-segment form and from the two
 * caches in the general form. The range searches find extremes from the cubic root solver for a
 * single integral and by sampling for a double one.
 */
#include "Runtime/ParticleSystem/PolynomialCurve.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The time tolerance of the optimized form's key test.
const float kOptimizedKeyTimeTolerance = 0.0001f;
// The end time of a general curve's last segment: a little past 1, so that
// t = 1 always finds it.
const float kLastSegmentEnd = 1.01f;
// Below these a coefficient counts as zero in the root solver.
const float kRootCoefficientEpsilon = 0.00001f;
const float kCubicLeadingEpsilon = 0.0001f;

// The Hermite cubic from key i to key i + 1, in local time from key i.
void HermiteSegment(const AnimationCurve& curve, int i, Polynomial& out)
{
    AnimationCurve::Cache cache;
    curve.CalculateCacheData(cache, i, i + 1, 0.0f);
    for (int k = 0; k < 4; ++k)
        out.coeff[k] = cache.coeff[k];
}

void Scale(Polynomial& p, float scale)
{
    for (float& c : p.coeff)
        c *= scale;
}

// The integral of the cubic is x · (c0/4·x³ + c1/3·x² + c2/2·x + c3). Only the bracket is stored,
// so coeff[3] stays as it is and the evaluators supply the leading x.
void ToIntegrated(Polynomial& p)
{
    p.coeff[0] *= 0.25f;
    p.coeff[1] /= 3.0f;
    p.coeff[2] *= 0.5f;
}

// Integrating twice gives x² · (c0/20·x³ + c1/12·x² + c2/6·x + c3/2), with the x² left to the
// evaluators. The divisors apply to plain coefficients, not to ones that ToIntegrated has already
// changed.
void ToDoubleIntegrated(Polynomial& p)
{
    p.coeff[0] /= 20.0f;
    p.coeff[1] /= 12.0f;
    p.coeff[2] /= 6.0f;
    p.coeff[3] *= 0.5f;
}

// The first integral of a plain segment over [0, d].
float IntegrateSegment(const Polynomial& p, float d)
{
    // Expects plain coefficients, so callers run it before they convert the segment.
    return d * ((((p.coeff[0] * 0.25f) * d + p.coeff[1] / 3.0f) * d + p.coeff[2] * 0.5f) * d + p.coeff[3]);
}

// The roots of an integrated segment's derivative, that is of the plain cubic.
int DerivativeRoots(const Polynomial& integrated, float* roots)
{
    // The factors 4, 3 and 2 undo the scaling of ToIntegrated. The roots are in the segment's
    // local time.
    return CubicPolynomialRootsGeneric(roots, 4.0 * integrated.coeff[0], 3.0 * integrated.coeff[1], 2.0 * integrated.coeff[2],
                                       integrated.coeff[3]);
}

// a·x² + b·x + c = 0 in single precision: a linear root when a is about zero,
// none when b is too; the number of roots written.
int SolveQuadratic(float* roots, float a, float b, float c)
{
    if (std::fabs(a) < kRootCoefficientEpsilon)
    {
        if (std::fabs(b) > kRootCoefficientEpsilon)
        {
            roots[0] = -c / b;
            return 1;
        }
        return 0;
    }
    // For x² - 3x + 2 the discriminant is 1 and half is 0.5, which gives the roots 2 and 1.
    const float discriminant = b * b - 4.0f * a * c;
    if (discriminant < 0.0f)
        return 0;
    const float s = std::sqrt(discriminant);
    const float half = 0.5f / a;
    roots[0] = (s - b) * half;
    roots[1] = (-s - b) * half;
    return 2;
}
} // namespace

// OptimizedPolynomialCurve ----------------------------------------------------

OptimizedPolynomialCurve::OptimizedPolynomialCurve() : timeValue(1.0f), velocityValue(0.0f)
{
    std::memset(segments, 0, sizeof(segments));
}

bool OptimizedPolynomialCurve::BuildOptimizedCurve(const AnimationCurve& curve, float scale)
{
    const int n = curve.GetKeyCount();
    if (n > 3)
        return false;
    if (n >= 2)
    {
        const float first = curve.GetKey(0).time;
        const float last = curve.GetKey(n - 1).time;
        // Written as a negated test so that a key time that is not a number is refused as well.
        if (!(std::fabs(first) <= kOptimizedKeyTimeTolerance && std::fabs(last - 1.0f) <= kOptimizedKeyTimeTolerance))
            return false;
    }
    std::memset(segments, 0, sizeof(segments));
    timeValue = 1.0f;
    velocityValue = 0.0f;
    if (n == 0)
        return true;
    if (n == 1)
    {
        // Both segments get the constant, so the value holds on either side of timeValue.
        segments[0].coeff[3] = segments[1].coeff[3] = curve.GetKey(0).value * scale;
        return true;
    }
    HermiteSegment(curve, 0, segments[0]);
    if (n == 3)
    {
        HermiteSegment(curve, 1, segments[1]);
        timeValue = curve.GetKey(1).time;
    }
    else
        segments[1] = segments[0];
    // Scaling comes last, after a two-key curve has copied segment 0 into segment 1, so each
    // segment is scaled exactly once.
    Scale(segments[0], scale);
    Scale(segments[1], scale);
    return true;
}

void OptimizedPolynomialCurve::Integrate()
{
    for (Polynomial& p : segments)
        ToIntegrated(p);
}

void OptimizedPolynomialCurve::DoubleIntegrate()
{
    // Has to come before the conversion below, since it needs plain coefficients. It is the speed
    // reached at timeValue, which segment 1 carries on as velocityValue · x1.
    velocityValue = IntegrateSegment(segments[0], timeValue);
    for (Polynomial& p : segments)
        ToDoubleIntegrated(p);
}

Vector2f OptimizedPolynomialCurve::FindMinMaxIntegrated() const
{
    Vector2f range(0.0f, 0.0f);
    const float starts[kSegmentCount] = {0.0f, timeValue};
    const float ends[kSegmentCount] = {timeValue, 1.0f};
    for (int k = 0; k < kSegmentCount; ++k)
    {
        float roots[3];
        const int count = DerivativeRoots(segments[k], roots);
        for (int r = 0; r < count; ++r)
        {
            // Roots are local to the segment, so its start is added before the range test. The end
            // is left out there because it is evaluated separately below.
            const float u = roots[r] + starts[k];
            if (starts[k] <= u && u < ends[k])
                CalculateMinMax(range, EvaluateIntegrated(u));
        }
        CalculateMinMax(range, EvaluateIntegrated(ends[k]));
    }
    return range;
}

Vector2f OptimizedPolynomialCurve::FindMinMaxDoubleIntegrated() const
{
    Vector2f range(0.0f, 0.0f);
    float t = 0.0f;
    // Samples 0.05, 0.10 and so on up to about 1 instead of solving for extremes, so a peak
    // between two samples is only approximated.
    for (int i = 0; i < 20; ++i)
    {
        t += 0.05f;
        CalculateMinMax(range, EvaluateDoubleIntegrated(t));
    }
    return range;
}

// PolynomialCurve -------------------------------------------------------------

PolynomialCurve::PolynomialCurve() : segmentCount(0)
{
    std::memset(segments, 0, sizeof(segments));
    std::memset(integrationCache, 0, sizeof(integrationCache));
    std::memset(doubleIntegrationCache, 0, sizeof(doubleIntegrationCache));
    std::memset(times, 0, sizeof(times));
}

bool PolynomialCurve::IsValidCurve(const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return true;
    // Counts the spans between keys plus a flat piece before a first key not at 0 and after a last
    // key not at 1. Keys at 0.2, 0.5 and 1 give 2 + 1 + 0 = 3. The exact comparisons must match
    // those in BuildCurve, which relies on this count to stay inside its arrays.
    const int count = (n - 1) + (curve.GetKey(0).time != 0.0f ? 1 : 0) + (curve.GetKey(n - 1).time != 1.0f ? 1 : 0);
    return count <= kMaxNumSegments;
}

bool PolynomialCurve::BuildCurve(const AnimationCurve& curve, float scale)
{
    // Starts from a single zero segment ending at 1.01, which is also the result for a curve
    // without keys.
    segmentCount = 1;
    std::memset(segments, 0, sizeof(segments));
    std::memset(integrationCache, 0, sizeof(integrationCache));
    std::memset(doubleIntegrationCache, 0, sizeof(doubleIntegrationCache));
    std::memset(times, 0, sizeof(times));
    times[0] = kLastSegmentEnd;

    const int n = curve.GetKeyCount();
    // A curve of more segments than there is room for (read from data) is
    // built as no curve at all rather than past the arrays.
    if (n == 0 || !IsValidCurve(curve))
        return true;
    if (n == 1)
    {
        segments[0].coeff[3] = curve.GetKey(0).value * scale;
        return true;
    }

    segmentCount = n - 1;
    int offset = 0;
    const Keyframe& first = curve.GetKey(0);
    // The first key's value is held flat from 0 to its time. Keys at 0.2 and 0.8 give a flat piece
    // to 0.2, a cubic to 0.8 and a flat piece to the end.
    if (first.time != 0.0f)
    {
        segments[0].coeff[3] = first.value;
        times[0] = first.time;
        offset = 1;
    }
    for (int i = 0; i < n - 1; ++i)
    {
        HermiteSegment(curve, i, segments[offset + i]);
        times[offset + i] = curve.GetKey(i + 1).time;
    }
    segmentCount += offset;
    const Keyframe& last = curve.GetKey(n - 1);
    if (last.time != 1.0f)
    {
        segments[segmentCount].coeff[3] = last.value;
        ++segmentCount;
    }
    // Replaces the last key's time when no flat piece follows, and otherwise sets the end of that
    // piece.
    times[segmentCount - 1] = kLastSegmentEnd;
    for (int i = 0; i < segmentCount; ++i)
        Scale(segments[i], scale);
    return true;
}

bool PolynomialCurve::FindSegment(float t, int& segment, float& x) const
{
    for (int i = 0; i < segmentCount; ++i)
    {
        // A time equal to an end belongs to the earlier segment. With ends 0.2, 0.8 and 1.01, t =
        // 0.5 gives segment 1 and x = 0.3. A t that is not a number matches no segment.
        if (t <= times[i])
        {
            segment = i;
            x = t - (i > 0 ? times[i - 1] : 0.0f);
            return true;
        }
    }
    return false;
}

float PolynomialCurve::Evaluate(float t) const
{
    int i;
    float x;
    if (!FindSegment(t, i, x))
        return 1.0f;
    return segments[i].Evaluate(x);
}

float PolynomialCurve::EvaluateIntegrated(float t) const
{
    int i;
    float x;
    if (!FindSegment(t, i, x))
        return 1.0f;
    return integrationCache[i] + x * segments[i].Evaluate(x);
}

float PolynomialCurve::EvaluateDoubleIntegrated(float t) const
{
    int i;
    float x;
    if (!FindSegment(t, i, x))
        return 1.0f;
    // The sum of the double integral up to the segment's start, the speed reached there times x,
    // and the segment's own part.
    return doubleIntegrationCache[i] + integrationCache[i] * x + x * x * segments[i].Evaluate(x);
}

// Adds up the areas of the segments before each start, so the segments must still be plain. The
// last segment's area is not needed because nothing starts after it.
void GenerateIntegrationCache(PolynomialCurve& curve)
{
    curve.integrationCache[0] = 0.0f;
    float previous = 0.0f;
    for (int i = 0; i < curve.segmentCount - 1; ++i)
    {
        const float d = curve.times[i] - previous;
        curve.integrationCache[i + 1] = curve.integrationCache[i] + IntegrateSegment(curve.segments[i], d);
        previous = curve.times[i];
    }
}

void GenerateDoubleIntegrationCache(PolynomialCurve& curve)
{
    curve.doubleIntegrationCache[0] = 0.0f;
    float previous = 0.0f;
    for (int i = 0; i < curve.segmentCount - 1; ++i)
    {
        // End times that run backwards count as an empty span here.
        const float d = std::max(0.0f, curve.times[i] - previous);
        curve.doubleIntegrationCache[i + 1] =
            curve.doubleIntegrationCache[i] + d * d * curve.segments[i].Evaluate(d) + curve.integrationCache[i] * d;
        previous = curve.times[i];
    }
}

void PolynomialCurve::Integrate()
{
    GenerateIntegrationCache(*this);
    for (int i = 0; i < segmentCount; ++i)
        ToIntegrated(segments[i]);
}

void PolynomialCurve::DoubleIntegrate()
{
    // The order is fixed: the first cache reads plain coefficients, the second reads converted
    // ones together with the first cache.
    GenerateIntegrationCache(*this);
    for (int i = 0; i < segmentCount; ++i)
        ToDoubleIntegrated(segments[i]);
    GenerateDoubleIntegrationCache(*this);
}

Vector2f PolynomialCurve::FindMinMaxIntegrated() const
{
    Vector2f range(0.0f, 0.0f);
    float start = 0.0f;
    for (int i = 0; i < segmentCount; ++i)
    {
        float roots[3];
        const int count = DerivativeRoots(segments[i], roots);
        for (int r = 0; r < count; ++r)
        {
            const float u = start + roots[r];
            if (start <= u && u < times[i])
                CalculateMinMax(range, EvaluateIntegrated(u));
        }
        start = times[i];
        CalculateMinMax(range, EvaluateIntegrated(start));
    }
    return range;
}

Vector2f PolynomialCurve::FindMinMaxDoubleIntegrated() const
{
    Vector2f range(0.0f, 0.0f);
    float t = 0.0f;
    for (int i = 0; i < 20; ++i)
    {
        t += 0.05f;
        CalculateMinMax(range, EvaluateDoubleIntegrated(t));
    }
    return range;
}

// Free functions ----------------------------------------------------------------

int CubicPolynomialRootsGeneric(float* roots, double a, double b, double c, double d)
{
    // A leading coefficient near zero would blow up the divisions below, so the cubic is treated
    // as a quadratic.
    if (std::fabs(a) < static_cast<double>(kCubicLeadingEpsilon))
        return SolveQuadratic(roots, static_cast<float>(b), static_cast<float>(c), static_cast<float>(d));

    const double third = 1.0 / 3.0;
    // Substituting x = y - f removes the square term and leaves y³ + 3g·y + 2q = 0. The sign of q²
    // + g³ then picks the method: negative means three distinct real roots.
    const double ca = c / a;
    const double f = (b / a) * third;
    const double g = ca * third - f * f;
    const double q = (d / a) * 0.5 + (f * f * f - ca * f * 0.5);
    const double discriminant = q * q + g * g * g;
    double root;
    if (discriminant >= 0.0)
    {
        const double s = std::sqrt(discriminant) - q;
        // std::pow gives no real result for a negative base with a fractional exponent, so the
        // cube root is taken of the magnitude and the sign put back.
        const double u = s > 0.0 ? std::pow(s, third) : -std::pow(-s, third);
        root = -f - g / u + u;
    }
    else
    {
        // The trigonometric form avoids the square root of a negative number. For x³ - 6x² + 11x -
        // 6, f is -2, g is -1/3 and q is 0, and the root found is 3.
        const double rho = std::sqrt(-(g * g * g));
        const double theta = std::acos(-q / rho);
        const double rhoRoot = std::pow(rho, third);
        root = std::cos(theta * third) * (rhoRoot - g / rhoRoot) - f;
    }
    const float h = static_cast<float>(root);
    roots[0] = h;

    // The quadratic left once that root is divided out.
    const double hd = h;
    // Synthetic division by (x - h), using the rounded root that was stored. In the example above
    // it leaves x² - 3x + 2, so the roots come out as 3, 2 and 1.
    const float a2 = static_cast<float>(a);
    const float b2 = static_cast<float>(hd * a + b);
    const float c2 = static_cast<float>(hd * b + c + hd * (hd * a));
    return 1 + SolveQuadratic(roots + 1, a2, b2, c2);
}

void CalculateMinMax(Vector2f& range, float value)
{
    // The argument order matters: with range first, a value that is not a number leaves the bound
    // unchanged.
    range.x = std::min(range.x, value);
    range.y = std::max(range.y, value);
}

// These conditions have to stay in step with the checks in BuildOptimizedCurve.
bool IsValidPolynomialCurve(const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n <= 1)
        return true;
    if (n > 3)
        return false;
    return std::fabs(curve.GetKey(0).time) <= kOptimizedKeyTimeTolerance &&
           std::fabs(curve.GetKey(n - 1).time - 1.0f) <= kOptimizedKeyTimeTolerance;
}

void ConstrainToPolynomialCurve(AnimationCurve& curve)
{
    AnimationCurve::KeyframeContainer& keys = curve.GetKeys();
    // Keeps the first three keys, and the third is then moved to time 1. Keys at 0, 0.3, 0.6 and 1
    // become 0, 0.3 and 1, with the last value taken from the key at 0.6.
    if (keys.size() > 3)
        curve.RemoveKeys(keys.begin() + 3, keys.end());
    if (keys.size() >= 2)
    {
        keys.front().time = 0.0f;
        keys.back().time = 1.0f;
    }
    // The times were written straight into the key container, so data cached from the old keys
    // must be dropped.
    curve.InvalidateCache();
}

void SetPolynomialCurveToValue(AnimationCurve& curve, OptimizedPolynomialCurve& optimized, float value)
{
    // Keys at exactly 0 and 1 meet the span test, so the build below succeeds.
    const Keyframe keys[2] = {Keyframe(0.0f, value), Keyframe(1.0f, value)};
    curve.Assign(keys, keys + 2);
    optimized.BuildOptimizedCurve(curve, 1.0f);
}

void SetPolynomialCurveToLinear(AnimationCurve& curve, OptimizedPolynomialCurve& optimized)
{
    // The slopes facing each other are both 1, equal to the rise over the span, which makes the
    // cubic a straight line from 0 to 1.
    Keyframe keys[2] = {Keyframe(0.0f, 0.0f), Keyframe(1.0f, 1.0f)};
    keys[0].inSlope = 0.0f;
    keys[0].outSlope = 1.0f;
    keys[1].inSlope = 1.0f;
    keys[1].outSlope = 0.0f;
    curve.Assign(keys, keys + 2);
    optimized.BuildOptimizedCurve(curve, 1.0f);
}
