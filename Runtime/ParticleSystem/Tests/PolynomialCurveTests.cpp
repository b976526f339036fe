/*
 * Checks the two piecewise cubic forms of an animation curve, a small optimized one with two
 * segments and a general one with up to eight, against a slow reference in double precision. A
 * test builds a keyed curve, converts it, copies the result and integrates the copies once or
 * twice in place, because the plain, integrated and doubly integrated evaluations each need
 * coefficients in their own state. Integrals are compared with Simpson sums, and range searches
 * with dense sampling. The cubic root solver and the helpers that reshape keyed curves are tested
 * on their own. Random inputs come from fixed seeds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Runtime/ParticleSystem/PolynomialCurve.h"

namespace
{
// The default slopes are flat, so a segment between two equal values is constant and one between
// different values still meets both keys exactly.
Keyframe Key(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    Keyframe k(time, value);
    k.inSlope = inSlope;
    k.outSlope = outSlope;
    return k;
}

AnimationCurve Curve(const std::vector<Keyframe>& keys)
{
    AnimationCurve curve;
    // An empty vector gives an empty range and so a curve without keys, which one of the cases
    // below needs.
    curve.Assign(keys.data(), keys.data() + keys.size());
    return curve;
}

// The keyed curve in double precision: the Hermite cubic of each segment,
// the first and last values held outside the keys.
struct ReferenceCurve
{
    // Needs at least one key, in ascending order with distinct times: Value reads the front and
    // back keys and divides by powers of the segment's length.
    std::vector<Keyframe> keys;
    double scale;

    double Value(double t) const
    {
        if (keys.size() == 1 || t <= keys.front().time)
            return keys.front().value * scale;
        if (t >= keys.back().time)
            return keys.back().value * scale;
        size_t i = 0;
        // Cannot run past the last key, because t is below its time here. A t exactly on a key is
        // taken from the segment that ends there.
        while (t > keys[i + 1].time)
            ++i;
        const Keyframe& a = keys[i];
        const Keyframe& b = keys[i + 1];
        const double dx = double(b.time) - a.time;
        const double dv = double(b.value) - a.value;
        const double m1 = a.outSlope, m2 = b.inSlope;
        const double c0 = (dx * m1 + m2 * dx - 2 * dv) / (dx * dx * dx);
        const double c1 = (3 * dv - 2 * dx * m1 - m2 * dx) / (dx * dx);
        const double x = t - a.time;
        return (((c0 * x + c1) * x + m1) * x + a.value) * scale;
    }

    // The pieces of [0, t] on which the curve is one cubic.
    std::vector<double> Breaks(double t) const
    {
        // Keys at 0, 0.25 and 1 with t = 0.5 give 0, 0.25, 0.5. Keys at or before 0 and at or past
        // t are left out, so for a positive t no piece is empty. The held values before the first
        // and after the last key form pieces of their own.
        std::vector<double> breaks{0.0};
        for (const Keyframe& k : keys)
            if (k.time > 0.0 && k.time < t)
                breaks.push_back(k.time);
        breaks.push_back(t);
        return breaks;
    }

    // Simpson on each cubic piece, exact for cubics.
    double Integral(double t) const
    {
        const std::vector<double> b = Breaks(t);
        double sum = 0;
        for (size_t i = 0; i + 1 < b.size(); ++i)
            sum += (b[i + 1] - b[i]) / 6.0 * (Value(b[i]) + 4 * Value((b[i] + b[i + 1]) / 2) + Value(b[i + 1]));
        return sum;
    }

    // The double integral as ∫ (t - s) f(s) ds: composite Simpson, 64 panels a piece.
    double DoubleIntegral(double t) const
    {
        const std::vector<double> b = Breaks(t);
        double sum = 0;
        for (size_t i = 0; i + 1 < b.size(); ++i)
        {
            // The weight (t - s) raises the cubic to degree four, for which Simpson is no longer
            // exact, hence the many small panels. The weight turns two nested integrals into one:
            // a constant 6 up to t = 1 gives 6 * 1/2 = 3.
            const int panels = 64;
            const double h = (b[i + 1] - b[i]) / panels;
            for (int p = 0; p < panels; ++p)
            {
                const double s0 = b[i] + p * h, s1 = s0 + h, sm = s0 + h / 2;
                sum += h / 6.0 * ((t - s0) * Value(s0) + 4 * (t - sm) * Value(sm) + (t - s1) * Value(s1));
            }
        }
        return sum;
    }
};

// Random keys spanning 0..1 (optimized form) or anything the general form
// holds: a leading and a trailing constant when they fit.
std::vector<Keyframe> RandomKeys(std::mt19937& engine, int count, bool spanUnit)
{
    std::uniform_real_distribution<float> value(-2.0f, 2.0f), slope(-3.0f, 3.0f), unit(0.0f, 1.0f);
    // The general form holds eight segments. Keys give count - 1 of them and each held end adds
    // one, so seven keys can have both ends (6 + 2) while eight keys have room for a trailing
    // constant only (7 + 1).
    const bool lead = !spanUnit && count <= 7 && unit(engine) < 0.5f;
    const bool trail = !spanUnit && count - 1 + (lead ? 1 : 0) < 8 && unit(engine) < 0.5f;
    const float first = lead ? 0.05f + 0.15f * unit(engine) : 0.0f;
    const float last = trail ? 0.8f + 0.15f * unit(engine) : 1.0f;
    std::vector<Keyframe> keys;
    for (int i = 0; i < count; ++i)
    {
        // Evenly spread with some jitter: segments stay longer than 0.02.
        float t = first + (last - first) * float(i) / float(count - 1);
        // Inner keys move by at most a fifth of the spacing, so neighbours stay at least 0.6 of it
        // apart and in order. The end keys stay put, which keeps the span exact. The count must be
        // at least 2, as the spacing divides by count - 1.
        if (i > 0 && i + 1 < count)
            t += (unit(engine) - 0.5f) * 0.4f * (last - first) / float(count - 1);
        keys.push_back(Key(t, value(engine), slope(engine), slope(engine)));
    }
    return keys;
}

void ExpectClose(double reference, float actual, const std::string& what)
{
    // The tolerance is absolute up to a magnitude of 1 and relative above it: a reference of 5
    // allows an error of 5e-4. A NaN result fails, since it compares false.
    EXPECT_LE(std::fabs(actual - reference), 1e-4 * std::max(1.0, std::fabs(reference))) << what << ": " << actual << " vs " << reference;
}

bool Contains(const Vector2f& range, float value)
{
    return range.x <= value && value <= range.y;
}
} // namespace

// Each row is built in both forms. The expected segment count is that of the general form: keys
// minus one, plus one for a first key after 0 and one for a last key before 1. Two keys at 0 and
// 0.5 thus give two segments, and eight keys from 0.1 to 0.9 would need nine, which is refused. A
// single key is one constant segment wherever it lies.
TEST(PolynomialCurve, TheFormsHandleTheirEdgeCases)
{
    struct Case
    {
        const char* name;
        std::vector<Keyframe> keys;
        float scale;
        bool optimized;
        bool valid;
        int segmentCount;
        std::vector<std::pair<float, float>> values; // plain values of every form that was built
        std::function<void(const OptimizedPolynomialCurve&, const PolynomialCurve&)> more;
    };
    const std::vector<Case> cases = {
        {"one key",
         {Key(0.3f, 2.0f)},
         3.0f,
         true,
         true,
         1,
         {{0.0f, 6.0f}, {0.5f, 6.0f}, {1.0f, 6.0f}},
         [](const OptimizedPolynomialCurve& o, const PolynomialCurve&)
         {
             // Both segments must hold the constant, since either may be asked. Coefficients run
             // from the highest power down: coeff[3] is the constant term, here the value 2 times
             // the scale 3.
             for (const Polynomial& s : o.segments)
             {
                 EXPECT_EQ(0.0f, s.coeff[0]);
                 EXPECT_EQ(6.0f, s.coeff[3]);
             }
         }},
        {"two keys",
         {Key(0, 1, 0, 2), Key(1, 3, 2, 0)},
         1.0f,
         true,
         true,
         1,
         {{0.0f, 1.0f}, {1.0f, 3.0f}},
         [](const OptimizedPolynomialCurve& o, const PolynomialCurve&)
         {
             // With two keys the split time is 1 and the second segment repeats the first, so the
             // form needs no special case for a missing middle key.
             EXPECT_EQ(1.0f, o.timeValue);
             for (int k = 0; k < 4; ++k)
                 EXPECT_EQ(o.segments[0].coeff[k], o.segments[1].coeff[k]);
             // Integrated past 1 it runs on along segment 1 from local time 0.
             OptimizedPolynomialCurve integrated = o;
             // Integrating leaves one factor of local time out of the stored polynomial, which is
             // why the expected value multiplies the segment's result by 0.2 again.
             integrated.Integrate();
             EXPECT_FLOAT_EQ(integrated.EvaluateIntegrated(1.0f) + 0.2f * integrated.segments[1].Evaluate(0.2f),
                             integrated.EvaluateIntegrated(1.2f));
         }},
        {"three keys",
         {Key(0, 0), Key(0.25f, 4), Key(1, 1)},
         2.0f,
         true,
         true,
         2,
         {{0.25f, 8.0f}, {1.0f, 2.0f}},
         [](const OptimizedPolynomialCurve& o, const PolynomialCurve&) { EXPECT_EQ(0.25f, o.timeValue); }},
        {"four keys spanning 0..1", {Key(0, 0), Key(0.3f, 1), Key(0.6f, 2), Key(1, 3)}, 1.0f, false, true, 3, {{0.6f, 2.0f}}, nullptr},
        {"first key just after 0",
         {Key(0.00005f, 1), Key(1, 1)},
         1.0f,
         true,
         true,
         2,
         {{0.0f, 1.0f}, {0.5f, 1.0f}},
         [](const OptimizedPolynomialCurve&, const PolynomialCurve& g)
         {
             // The general form compares with 0 exactly and adds a constant lead.
             EXPECT_EQ(0.00005f, g.times[0]);
         }},
        {"last key before 1", {Key(0, 1), Key(0.5f, 3)}, 1.0f, false, true, 2, {{0.5f, 3.0f}, {0.9f, 3.0f}, {1.0f, 3.0f}}, nullptr},
        {"eight keys 0.1 to 0.9",
         {Key(0.1f, 1), Key(0.2f, 1), Key(0.3f, 1), Key(0.4f, 1), Key(0.5f, 1), Key(0.6f, 1), Key(0.7f, 1), Key(0.9f, 1)},
         1.0f,
         false,
         false,
         1,
         {{0.5f, 0.0f}},
         nullptr},
        {"eight keys 0 to 1",
         {Key(0, 1), Key(0.2f, 1), Key(0.3f, 1), Key(0.4f, 1), Key(0.5f, 1), Key(0.6f, 1), Key(0.7f, 1), Key(1, 2)},
         1.0f,
         false,
         true,
         7,
         {{0.45f, 1.0f}, {1.0f, 2.0f}},
         nullptr},
        {"no keys", {}, 1.0f, true, true, 1, {{0.0f, 0.0f}, {1.0f, 0.0f}}, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const AnimationCurve curve = Curve(c.keys);
        OptimizedPolynomialCurve optimized;
        // A marker that no row would produce, to tell a refused build that wrote nothing from one
        // that wrote part of a curve.
        optimized.segments[0].coeff[3] = 99.0f;
        EXPECT_EQ(c.optimized, optimized.BuildOptimizedCurve(curve, c.scale));
        EXPECT_EQ(c.optimized, IsValidPolynomialCurve(curve));
        if (!c.optimized)
        {
            EXPECT_EQ(99.0f, optimized.segments[0].coeff[3]) << "a refused curve is left as it was";
        }
        EXPECT_EQ(c.valid, PolynomialCurve::IsValidCurve(curve));
        PolynomialCurve general;
        // True even for the row that IsValidCurve refuses: that curve becomes a single segment of
        // zero, so the return value does not tell whether the keys fitted.
        EXPECT_TRUE(general.BuildCurve(curve, c.scale));
        EXPECT_EQ(c.segmentCount, general.segmentCount);
        // The last end time lies a little past 1, so that t = 1 still falls inside the last
        // segment.
        EXPECT_EQ(1.01f, general.times[general.segmentCount - 1]);
        for (const auto& [t, value] : c.values)
        {
            EXPECT_NEAR(value, general.Evaluate(t), 1e-5f) << "general at " << t;
            if (c.optimized)
            {
                EXPECT_NEAR(value, optimized.Evaluate(t), 1e-5f) << "optimized at " << t;
            }
        }
        // Every range search holds zero, even of a curve positive everywhere.
        PolynomialCurve integrated = general, doubled = general;
        integrated.Integrate();
        doubled.DoubleIntegrate();
        // An integral from 0 starts at 0, so zero belongs to its range whatever the curve does.
        EXPECT_TRUE(Contains(integrated.FindMinMaxIntegrated(), 0.0f));
        EXPECT_TRUE(Contains(doubled.FindMinMaxDoubleIntegrated(), 0.0f));
        if (c.optimized)
        {
            OptimizedPolynomialCurve oi = optimized, od = optimized;
            oi.Integrate();
            od.DoubleIntegrate();
            EXPECT_TRUE(Contains(oi.FindMinMaxIntegrated(), 0.0f));
            EXPECT_TRUE(Contains(od.FindMinMaxDoubleIntegrated(), 0.0f));
        }
        if (c.more)
            c.more(optimized, general);
    }
    // Past every end time the general form answers 1.
    PolynomialCurve general;
    // The curve is 5 throughout, so an answer of 1 cannot come from its segments. NaN ends up
    // there too, because it compares false with every end time.
    general.BuildCurve(Curve({Key(0, 5), Key(1, 5)}), 1.0f);
    EXPECT_EQ(1.0f, general.Evaluate(1.02f));
    EXPECT_EQ(1.0f, general.EvaluateIntegrated(2.0f));
    EXPECT_EQ(1.0f, general.EvaluateDoubleIntegrated(std::numeric_limits<float>::quiet_NaN()));
}

TEST(PolynomialCurve, IntegralsOfRandomCurvesMatchSimpsonOnTheKeyedCurve)
{
    std::mt19937 engine(20240611);
    for (int trial = 0; trial < 60; ++trial)
    {
        const bool optimizedForm = trial % 2 == 0;
        // Optimized trials alternate between two and three keys, general ones go through two to
        // eight: trial 5 gives 2 + 2 % 7 = 4 keys, trial 6 gives 2 + 3 % 2 = 3.
        const int count = optimizedForm ? 2 + trial / 2 % 2 : 2 + trial / 2 % 7;
        const std::vector<Keyframe> keys = RandomKeys(engine, count, optimizedForm);
        const float scale = 1.5f;
        // Takes the same scale as the builds below and applies it to each value, so the integrals
        // on both sides are scaled alike.
        const ReferenceCurve reference{keys, scale};
        const AnimationCurve curve = Curve(keys);
        const std::string what = std::string(optimizedForm ? "optimized" : "general") + " curve " + std::to_string(trial) + " of " +
                                 std::to_string(count) + " keys";
        if (optimizedForm)
        {
            OptimizedPolynomialCurve once, twice;
            ASSERT_TRUE(once.BuildOptimizedCurve(curve, scale)) << what;
            // Copied before the first integration; a copy taken after it would be integrated three
            // times in all.
            twice = once;
            once.Integrate();
            twice.DoubleIntegrate();
            for (float t = 0.05f; t <= 1.0f; t += 0.05f)
            {
                ExpectClose(reference.Integral(t), once.EvaluateIntegrated(t), what + " integrated at " + std::to_string(t));
                ExpectClose(reference.DoubleIntegral(t), twice.EvaluateDoubleIntegrated(t), what + " double at " + std::to_string(t));
            }
        }
        else
        {
            ASSERT_TRUE(PolynomialCurve::IsValidCurve(curve)) << what;
            PolynomialCurve once, twice;
            once.BuildCurve(curve, scale);
            twice = once;
            once.Integrate();
            twice.DoubleIntegrate();
            for (float t = 0.05f; t <= 1.0f; t += 0.05f)
            {
                ExpectClose(reference.Integral(t), once.EvaluateIntegrated(t), what + " integrated at " + std::to_string(t));
                ExpectClose(reference.DoubleIntegral(t), twice.EvaluateDoubleIntegrated(t), what + " double at " + std::to_string(t));
            }
        }
    }
}

TEST(PolynomialCurve, RangeSearchesAgreeWithDenseSampling)
{
    std::mt19937 engine(77);
    for (int trial = 0; trial < 40; ++trial)
    {
        const bool optimizedForm = trial % 2 == 0;
        const int count = optimizedForm ? 2 + trial / 2 % 2 : 2 + trial / 2 % 7;
        const AnimationCurve curve = Curve(RandomKeys(engine, count, optimizedForm));
        std::function<float(float)> integrated, doubled;
        Vector2f range, doubleRange;
        // Declared outside the branches because the lambdas capture them by reference and are
        // called after the branches have ended.
        OptimizedPolynomialCurve oi, od;
        PolynomialCurve gi, gd;
        // The general form's last segment reaches 1.01, and its search with it.
        const float end = optimizedForm ? 1.0f : 1.01f;
        if (optimizedForm)
        {
            ASSERT_TRUE(oi.BuildOptimizedCurve(curve, 1.0f));
            od = oi;
            oi.Integrate();
            od.DoubleIntegrate();
            range = oi.FindMinMaxIntegrated();
            doubleRange = od.FindMinMaxDoubleIntegrated();
            integrated = [&oi](float t) { return oi.EvaluateIntegrated(t); };
            doubled = [&od](float t) { return od.EvaluateDoubleIntegrated(t); };
        }
        else
        {
            gi.BuildCurve(curve, 1.0f);
            gd = gi;
            gi.Integrate();
            gd.DoubleIntegrate();
            range = gi.FindMinMaxIntegrated();
            doubleRange = gd.FindMinMaxDoubleIntegrated();
            integrated = [&gi](float t) { return gi.EvaluateIntegrated(t); };
            doubled = [&gd](float t) { return gd.EvaluateDoubleIntegrated(t); };
        }
        // Starts from zero as the searches do. A curve that is positive throughout has an integral
        // whose minimum is its start at 0.
        Vector2f dense(0.0f, 0.0f), denseDouble(0.0f, 0.0f);
        for (int i = 0; i <= 4000; ++i)
        {
            const float t = end * float(i) / 4000.0f;
            CalculateMinMax(dense, integrated(t));
            CalculateMinMax(denseDouble, doubled(t));
        }
        SCOPED_TRACE(std::string(optimizedForm ? "optimized" : "general") + " curve " + std::to_string(trial));
        // The roots of the derivative find the extremes between samples.
        EXPECT_NEAR(dense.x, range.x, 1e-4f);
        EXPECT_NEAR(dense.y, range.y, 1e-4f);
        // Twenty samples never leave the curve's own range.
        EXPECT_GE(doubleRange.x, denseDouble.x - 1e-4f);
        EXPECT_LE(doubleRange.y, denseDouble.y + 1e-4f);
        // The value at 1 must be among the samples. As the range also holds zero, shrinking the
        // value slightly towards zero keeps it inside and absorbs rounding: 2 becomes 1.9998.
        EXPECT_TRUE(Contains(doubleRange, doubled(1.0f) * 0.9999f));
    }
}

TEST(PolynomialCurve, CubicRootsSolveTheCubicInDoublePrecision)
{
    // The error is measured against the size of the terms, so large coefficients or roots are not
    // judged more strictly. For 2x - 4 at 2.001 it is 0.002 / 8.002, about 0.00025. The lower
    // limit on the size avoids dividing zero by zero.
    auto residual = [](double a, double b, double c, double d, double x)
    {
        const double value = ((a * x + b) * x + c) * x + d;
        const double size = std::fabs(a * x * x * x) + std::fabs(b * x * x) + std::fabs(c * x) + std::fabs(d);
        return std::fabs(value) / std::max(size, 1e-12);
    };
    std::mt19937 engine(5);
    std::uniform_real_distribution<double> u(-2.0, 2.0), lead(0.5, 3.0);
    for (int trial = 0; trial < 300; ++trial)
    {
        double a, b, c, d;
        std::vector<double> known;
        if (trial % 2 == 0)
        {
            // Three real roots at least 0.2 apart.
            known = {u(engine), u(engine), u(engine)};
            // Once sorted, the two neighbouring gaps are enough to prove all three roots apart.
            // Sets that lie too close are skipped, since nearly equal roots are hard to resolve to
            // the tolerance used below.
            std::sort(known.begin(), known.end());
            if (known[1] - known[0] < 0.2 || known[2] - known[1] < 0.2)
                continue;
            // The trial number alternates the sign of the leading coefficient, whose size stays at
            // 0.5 or more, well clear of the threshold below which a cubic is solved as a
            // quadratic.
            a = (trial % 4 == 0 ? 1 : -1) * lead(engine);
            // Multiplies out a(x - r0)(x - r1)(x - r2). For a = 1 and roots -1, 1 and 2 this gives
            // b = -2, c = -1 and d = 2, that is x³ - 2x² - x + 2.
            b = -a * (known[0] + known[1] + known[2]);
            c = a * (known[0] * known[1] + known[0] * known[2] + known[1] * known[2]);
            d = -a * known[0] * known[1] * known[2];
        }
        else
        {
            a = (trial % 4 == 1 ? 1 : -1) * lead(engine);
            b = u(engine);
            c = u(engine);
            d = u(engine);
        }
        float roots[3] = {0, 0, 0};
        const int count = CubicPolynomialRootsGeneric(roots, a, b, c, d);
        ASSERT_GE(count, 1) << "a cubic has a real root";
        ASSERT_LE(count, 3);
        for (int i = 0; i < count; ++i)
        {
            // A NaN is tolerated here, but not where the roots are known: it is close to no
            // number, so the search below would report the root it stands in for as not found.
            if (std::isnan(roots[i]))
                continue;
            EXPECT_LT(residual(a, b, c, d, roots[i]), 1e-4) << trial << ": root " << roots[i];
        }
        if (!known.empty())
        {
            ASSERT_EQ(3, count) << trial;
            for (double k : known)
            {
                // Looks through all three entries because the solver's order is not relied on; the
                // count asserted above ensures that each was filled.
                const bool found = std::any_of(roots, roots + 3, [k](float r) { return std::fabs(r - k) < 1e-3; });
                EXPECT_TRUE(found) << trial << ": root " << k;
            }
        }
    }
}

// In the first row the dropped cubic term moves the roots near 1 and -1 by only about 5e-5, well
// within the tolerance. The full cubic has a third root near -10101, which the quadratic does not
// report.
TEST(PolynomialCurve, CubicRootsOfDegenerateCubicsFallBackToLowerDegrees)
{
    struct Case
    {
        double a, b, c, d;
        std::vector<float> roots;
    };
    const Case cases[] = {
        {0.99e-4, 1.0, 0.0, -1.0, {1.0f, -1.0f}}, // just below the cubic threshold: the quadratic, at most two roots
        {0.0, 0.0, 2.0, -4.0, {2.0f}},            // linear
        {0.0, 0.0, 0.0, 3.0, {}},                 // constant
        {0.0, 1.0, 0.0, 1.0, {}},                 // x² + 1
        {1.0, 0.0, 1.0, 1.0, {-0.6823278f}},      // one real root, the quadratic left has none
    };
    for (const Case& c : cases)
    {
        // Filled with a value that is no expected root, so an entry that is counted but never
        // written shows up as a mismatch.
        float roots[3] = {7, 7, 7};
        const int count = CubicPolynomialRootsGeneric(roots, c.a, c.b, c.c, c.d);
        // Asserted before the comparison, which walks both lists by the same index. Both are
        // sorted first, so the order in which roots are found does not matter.
        ASSERT_EQ(static_cast<int>(c.roots.size()), count) << c.a << " " << c.b << " " << c.c << " " << c.d;
        std::vector<float> got(roots, roots + count);
        std::vector<float> want = c.roots;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR(want[i], got[i], 2e-3f) << c.a << " " << c.b << " " << c.c << " " << c.d;
    }
    // A triple root is the degenerate case of the closed form (u = 0): its
    // roots are not numbers, which every range test of the callers refuses.
    float roots[3];
    ASSERT_EQ(3, CubicPolynomialRootsGeneric(roots, 1.0, -3.0, 3.0, -1.0));
    for (float r : roots)
        EXPECT_FALSE(0.0f <= r || r < 1.0f) << r;
}

TEST(PolynomialCurve, TheShapingHelpersMakeCurvesTheOptimizedFormTakes)
{
    AnimationCurve curve = Curve({Key(-0.5f, 1), Key(0.2f, 2), Key(0.7f, 3), Key(2.0f, 4), Key(3.0f, 5)});
    EXPECT_FALSE(IsValidPolynomialCurve(curve));
    // Five keys become three: the ends move to exactly 0 and 1, and the key at 0.2 keeps its time.
    // Keys outside 0..1 or beyond the third do not survive, so the optimized form then accepts the
    // curve.
    ConstrainToPolynomialCurve(curve);
    ASSERT_EQ(3, curve.GetKeyCount());
    EXPECT_EQ(0.0f, curve.GetKey(0).time);
    EXPECT_EQ(0.2f, curve.GetKey(1).time);
    EXPECT_EQ(1.0f, curve.GetKey(2).time);
    EXPECT_TRUE(IsValidPolynomialCurve(curve));

    OptimizedPolynomialCurve optimized;
    // Rewrites the keyed curve and the optimized form together. The three keys from before are
    // replaced by two, so nothing of the old shape remains.
    SetPolynomialCurveToValue(curve, optimized, 2.5f);
    ASSERT_EQ(2, curve.GetKeyCount());
    EXPECT_EQ(2.5f, curve.Evaluate(0.3f));
    EXPECT_EQ(2.5f, optimized.Evaluate(0.7f));

    SetPolynomialCurveToLinear(curve, optimized);
    // The inner times matter as much as the ends: with flat slopes both ends would still fit, but
    // 0.25 would give 0.15625 instead of 0.25.
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f})
    {
        EXPECT_NEAR(t, curve.Evaluate(t), 1e-6f);
        EXPECT_NEAR(t, optimized.Evaluate(t), 1e-6f);
    }
    // The range is only ever widened, so it has to start from a real value. From (1, 1), -2 lowers
    // the minimum, while 0.5 lies inside and changes nothing.
    Vector2f range(1.0f, 1.0f);
    CalculateMinMax(range, -2.0f);
    CalculateMinMax(range, 0.5f);
    EXPECT_EQ(Vector2f(-2.0f, 1.0f), range);
}
