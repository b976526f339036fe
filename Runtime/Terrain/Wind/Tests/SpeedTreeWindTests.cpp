/*
 * Drives SpeedTreeWind with hand-picked times and compares the outcome with values worked out by
 * hand. The usual path is to fill the parameters, set a direction and strength, call Advance with
 * an absolute time, then read the getters or the shader table by raw index. FillCurves and
 * NumberedSettings store values that reveal which curve point or which parameter a result came
 * from. Each test builds its own models, so no direction, strength or phase carries over. The
 * random generator behind the gusts is common to all models, so gusts are judged by counts and
 * bounds, not by single draws.
 */
#include "Runtime/Terrain/Wind/SpeedTreeWind.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>

namespace
{
// Curve point k of every curve of the model holds base + k, so that a read
// shows which points it blended.
void FillCurves(SpeedTreeWind& wind, float base)
{
    // A reference into the model, so the writes below change its parameters directly and nothing
    // has to be handed back.
    SpeedTreeWind::SParams& p = wind.GetParamsMutable();
    for (int k = 0; k < SpeedTreeWind::kCurvePoints; ++k)
    {
        // With a base of 10 the points hold 10 to 19, so a reading of 14.5 means halfway between
        // points 4 and 5.
        const float v = base + static_cast<float>(k);
        for (auto& curve : p.m_afOscillation)
            curve[k] = v;
        // The members decay to pointers to their first point, which lets arrays from different
        // structs share one loop.
        for (float* curve : {p.m_afGlobalDistance, p.m_afGlobalDirectionAdherence, p.m_afFrondRippleDistance, p.BranchLevel1.m_afDistance,
                             p.BranchLevel2.m_afDistance, p.BranchLevel1.m_afWhip, p.BranchLevel2.m_afWhip, p.LeafGroup1.m_afRippleDistance,
                             p.LeafGroup2.m_afTwitchThrow})
            curve[k] = v;
    }
}

const float* Table(const SpeedTreeWind& wind)
{
    return wind.GetShaderTable();
}
} // namespace

// The first step has no earlier time to measure from, so 42 must not count as 42 seconds of wind.
// Gusting is on with a frequency of 100, which makes a gust all but certain once one is allowed;
// its absence is therefore due to the first step and not to chance.
TEST(SpeedTreeWind, FirstAdvanceHasNoElapsedTimeAndNoGust)
{
    SpeedTreeWind wind;
    FillCurves(wind, 1.0f);
    wind.EnableGusting(true);
    wind.SetGustFrequency(100.0f);
    wind.SetInitialDirectionAndStrength(Vector4f(0, 0, 1, 0.5f));
    wind.Advance(true, 42.0);
    EXPECT_EQ(0.0, wind.GetElapsedTime());
    EXPECT_EQ(0.0f, wind.GetGustStrength());
    EXPECT_EQ(0.0, wind.GetGustRiseEnd());
    for (int i = 0; i < SpeedTreeWind::kOscillators; ++i)
        EXPECT_EQ(0.0f, wind.GetOscillationPhases()[i]) << i;
    EXPECT_EQ(0.0f, Table(wind)[4]);
    // The next step advances each phase by its speed × the elapsed time.
    wind.EnableGusting(false);
    wind.Advance(true, 44.0);
    EXPECT_EQ(2.0, wind.GetElapsedTime());
    // Strength 0.5 reads the curve at 0.5 × 9 = 4.5, between the values 5 and 6, which gives a
    // speed of 5.5. Over the 2 seconds from 42 to 44 the phase grows by 11. A gust would raise the
    // strength and with it the speed, which is why gusting was switched off before this step.
    EXPECT_FLOAT_EQ(2.0f * 5.5f, wind.GetOscillationPhases()[3]);
    // The initialiser sets element 0 to 1 and the rest to 0. ComputeOscillationTimes adds to what
    // it finds, so element 0 ends at 12 and element 9 at 11.
    float phases[SpeedTreeWind::kOscillators] = {1.0f};
    wind.ComputeOscillationTimes(phases);
    EXPECT_FLOAT_EQ(1.0f + 11.0f, phases[0]);
    EXPECT_FLOAT_EQ(11.0f, phases[9]);
}

// One strength as it is handed to the model, which may lie outside 0 … 1, and the curve reading it
// must lead to.
struct CurveCase
{
    float strength;
    float expected; // of a curve whose point k is 10 + k
};

TEST(SpeedTreeWind, CurvesAreReadAtTheEffectiveStrength)
{
    const CurveCase cases[] = {
        {1.0f, 19.0f},  {0.0f, 10.0f}, {0.5f, 14.5f}, {2.0f, 19.0f}, // clamped to 1
        {-1.0f, 10.0f},
    };
    for (const CurveCase& c : cases)
    {
        SCOPED_TRACE(c.strength);
        SpeedTreeWind wind;
        FillCurves(wind, 10.0f);
        // The initial setter starts no transition, so a single step without elapsed time already
        // shows the full strength.
        wind.SetInitialDirectionAndStrength(Vector4f(1, 0, 0, c.strength));
        wind.Advance(true, 0.0);
        EXPECT_EQ(std::fmin(1.0f, std::fmax(0.0f, c.strength)), Table(wind)[3]);
        // These entries hold plain curve readings, with no further factor, so one expected value
        // serves them all. For 0.5 that is 10 + 4.5 = 14.5.
        for (int i : {5, 9, 11, 16, 17, 24, 33, 52, 57})
            EXPECT_FLOAT_EQ(c.expected, Table(wind)[i]) << i;
    }
}

// A NaN or infinite wind from data reaches the model through the summed
// wind vector: the strength stays within 0 … 1 and every curve is read at a
// point that exists.
TEST(SpeedTreeWind, NonFiniteWindKeepsTheCurveIndexInRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // In turn: everything NaN, an infinite direction with infinite strength, a sound direction
    // with infinite strength, and negative infinity as the strength.
    const Vector4f winds[] = {Vector4f(nan, nan, nan, nan), Vector4f(inf, 0, 0, inf), Vector4f(0, 0, 1, inf), Vector4f(0, 1, 0, -inf)};
    for (const Vector4f& v : winds)
    {
        SpeedTreeWind wind;
        FillCurves(wind, 10.0f);
        // Gives the model a last time of 0 first, so the bad wind arrives as a new target and has
        // to pass through the transition code.
        wind.Advance(true, 0.0);
        wind.SetDirectionAndStrength(v);
        // Several times, since a bad value could surface while the wind is still turning or after
        // it has settled.
        for (double t : {0.5, 1.0, 7.0})
        {
            wind.Advance(true, t);
            const float s = Table(wind)[3];
            // Comparisons with NaN are false, so this form fails for a NaN as well as for a value
            // out of range. Testing for s < 0 or s > 1 instead would let a NaN pass.
            EXPECT_TRUE(s >= 0.0f && s <= 1.0f) << s;
            for (int i : {5, 9, 24, 57})
                EXPECT_TRUE(Table(wind)[i] >= 10.0f && Table(wind)[i] <= 19.0f) << Table(wind)[i];
        }
    }
}

TEST(SpeedTreeWind, SettingTheCurrentTargetAgainRestartsNothing)
{
    SpeedTreeWind wind;
    // With the last time at 0, the transition ends read below are equal to the durations.
    wind.Advance(true, 0.0);
    wind.SetDirectionAndStrength(Vector4f(0, 0, 1, 0.8f));
    const double directionEnd = wind.GetDirectionTransitionEnd();
    const double strengthEnd = wind.GetStrengthTransitionEnd();
    wind.Advance(true, 1.0);
    // The same target one second into the transition. A restart would count from time 1 and move
    // both ends one second later, so the wind would never arrive if a caller set its target every
    // frame.
    wind.SetDirectionAndStrength(Vector4f(0, 0, 1, 0.8f));
    EXPECT_EQ(directionEnd, wind.GetDirectionTransitionEnd());
    EXPECT_EQ(strengthEnd, wind.GetStrengthTransitionEnd());
    // A turn of 90 degrees takes three quarters of the response; a change of
    // 0.8 in strength 0.1 × 2.5 + 0.8 × 5.
    EXPECT_DOUBLE_EQ(2.5 * 0.75, directionEnd);
    // A weight of 0.2 on half the response and of 0.8 on the full response of 5: 0.5 + 4 = 4.5.
    // The tolerance is there because 0.8f is not exactly 0.8.
    EXPECT_NEAR(5.0 * 0.5 * 0.2 + 5.0 * 0.8, strengthEnd, 1e-6);
}

// The two directions are blended along a straight line and the result is brought back to unit
// length. At 11.2 the fraction is 1.2 / 2.5 = 0.48 and x is 1 − 2 × 0.48 = 0.04, which becomes 1;
// at 11.3 it is −0.04, which becomes −1. At 11.25 the blend is the zero vector, which must stay
// zero and not turn into NaN.
TEST(SpeedTreeWind, AReversalPassesThroughNoDirectionAtItsMiddle)
{
    SpeedTreeWind wind;
    wind.SetInitialDirectionAndStrength(Vector4f(1, 0, 0, 0.5f));
    wind.Advance(true, 10.0);
    wind.SetDirectionAndStrength(Vector4f(-1, 0, 0, 0.5f));
    EXPECT_DOUBLE_EQ(10.0 + 2.5, wind.GetDirectionTransitionEnd());
    struct Step
    {
        double time;
        Vector3f direction;
    };
    // 11.25 and 2.5 are exact in binary, so the middle is hit exactly. The last time is the end
    // itself, where the transition already counts as finished.
    const Step steps[] = {
        {10.5, Vector3f(1, 0, 0)},  {11.2, Vector3f(1, 0, 0)},  {11.25, Vector3f(0, 0, 0)},
        {11.3, Vector3f(-1, 0, 0)}, {12.5, Vector3f(-1, 0, 0)},
    };
    for (const Step& s : steps)
    {
        wind.Advance(true, s.time);
        EXPECT_EQ(s.direction, wind.GetCurrentDirection()) << s.time;
        EXPECT_EQ(s.direction.x, Table(wind)[0]) << s.time;
    }
    EXPECT_FALSE(wind.InTransition());
}

// A response of 0 takes effect at the next step, for the direction and (as
// it does for the direction) for the strength.
TEST(SpeedTreeWind, ZeroResponsesTakeEffectAtTheNextAdvance)
{
    SpeedTreeWind wind;
    wind.GetParamsMutable().m_fDirectionResponse = 0.0f;
    wind.GetParamsMutable().m_fStrengthResponse = 0.0f;
    wind.Advance(true, 3.0);
    wind.SetDirectionAndStrength(Vector4f(0, 1, 0, 1.0f));
    // Setting a target changes nothing until a step is taken, even when the response leaves no
    // time to wait.
    EXPECT_TRUE(wind.InTransition());
    // The same time again, so no time elapses: the transition has to end at its own start time,
    // without dividing by its length of 0.
    wind.Advance(true, 3.0);
    EXPECT_EQ(Vector3f(0, 1, 0), wind.GetCurrentDirection());
    EXPECT_EQ(1.0f, wind.GetCurrentStrength());
    EXPECT_EQ(1.0f, Table(wind)[3]);
    EXPECT_FALSE(wind.InTransition());
}

// What a run of CountGusts saw: the steps at which a gust could begin, those at which one did, and
// the highest strength including gusts.
struct GustCount
{
    int allowed = 0;
    int begun = 0;
    float maxEffective = 0.0f;
};

// Steps a model through 100 seconds in tenths and compares the gust schedule before and after each
// step. The model does not report a new gust, so a changed rise end is taken as the sign of one.
GustCount CountGusts(float frequency)
{
    SpeedTreeWind wind;
    wind.EnableGusting(true);
    wind.SetGustFrequency(frequency);
    // Short rises, so that many steps fall into the holds.
    wind.GetParamsMutable().m_fStrengthResponse = 0.1f;
    wind.SetInitialDirectionAndStrength(Vector4f(1, 0, 0, 0.8f));
    GustCount count;
    for (int step = 0; step < 1000; ++step)
    {
        const double t = step * 0.1;
        // Read before Advance, which overwrites the schedule when it begins a gust.
        const double riseEnd = wind.GetGustRiseEnd();
        // A gust may begin after the last one has fallen, or replace one during its hold, between
        // the rise end and the hold end; not during a rise or a fall. Step 0 is left out because
        // the first advance begins none.
        const bool allowed = step > 0 && (t > wind.GetGustFallEnd() || (t > riseEnd && t < wind.GetGustHoldEnd()));
        wind.Advance(true, t);
        count.allowed += allowed ? 1 : 0;
        count.begun += wind.GetGustRiseEnd() != riseEnd ? 1 : 0;
        count.maxEffective = std::fmax(count.maxEffective, wind.GetEffectiveStrength());
    }
    return count;
}

TEST(SpeedTreeWind, GustsBeginAsOftenAsTheirFrequencyAsksAndNeverLiftAboveOne)
{
    // With no gust begun the schedule never moves on, so nearly all steps are open to one and the
    // count of 0 carries weight. The strength then stays at the 0.8 that was set.
    const GustCount never = CountGusts(0.0f);
    EXPECT_GT(never.allowed, 900);
    EXPECT_EQ(0, never.begun);
    EXPECT_FLOAT_EQ(0.8f, never.maxEffective);

    const GustCount often = CountGusts(100.0f);
    EXPECT_GT(often.allowed, 200);
    EXPECT_LE(often.begun, often.allowed);
    // Leaves one percent for draws that decline a gust: of 250 allowed steps at least 247 must
    // begin one, as the division rounds down.
    EXPECT_GE(often.begun, often.allowed * 99 / 100);
    EXPECT_GT(often.maxEffective, 0.8f);
    EXPECT_LE(often.maxEffective, 1.0f);
}

TEST(SpeedTreeWind, TableHoldsTheComputedEntries)
{
    SpeedTreeWind wind;
    wind.GetParamsMutable().m_fGlobalHeight = 0.0f;
    // All points of a curve get the same value, so the reading does not depend on the strength,
    // which this test leaves at its default.
    for (int k = 0; k < SpeedTreeWind::kCurvePoints; ++k)
    {
        wind.GetParamsMutable().m_afOscillation[5][k] = 0.5f;
        wind.GetParamsMutable().m_afOscillation[8][k] = 1e-8f;
        wind.GetParamsMutable().BranchLevel1.m_afDirectionAdherence[k] = 3.0f;
    }
    wind.SetOption(SpeedTreeWind::BRANCH_DIRECTIONAL_1, true);
    wind.SetTreeValues(Vector3f(0, 1, 0), 2.0f);
    wind.Advance(true, 0.0);
    const float* t = Table(wind);
    EXPECT_EQ(1.0f, t[6]) << "a global height of 0 gives 1, not infinity";
    EXPECT_FLOAT_EQ(400.0f, t[41]) << "(1 / 0.5) × 20 × 10";
    EXPECT_EQ(0.0f, t[53]) << "a twitch oscillator below 2^-23 gives 0";
    EXPECT_EQ(6.0f, t[25]) << "level 1 adherence × the branch length with its option";
    EXPECT_EQ(0.0f, t[26]);
    // Anchor: direction (1, 0, 0) × 2 + (0, 1, 0).
    const float length = std::sqrt(5.0f);
    // The sum is (2, 1, 0) with length √5, about 2.236. Entries 20 to 22 hold it at unit length,
    // about 0.894, 0.447 and 0, and entry 23 the length taken out.
    EXPECT_FLOAT_EQ(2.0f / length, t[20]);
    EXPECT_FLOAT_EQ(1.0f / length, t[21]);
    EXPECT_EQ(0.0f, t[22]);
    EXPECT_FLOAT_EQ(length, t[23]);
    EXPECT_EQ(wind.GetParams().LeafGroup2.m_fLeewardScalar, t[46]);
    EXPECT_EQ(wind.GetParams().m_fFrondRippleTile, t[58]);
}

TEST(SpeedTreeWind, DisabledAdvanceWritesExactlyTheCalmTable)
{
    SpeedTreeWind wind;
    FillCurves(wind, 3.0f);
    wind.SetTreeValues(Vector3f(0, 1, 0), 2.0f);
    wind.GetParamsMutable().LeafGroup1.m_fLeewardScalar = 7.0f;
    wind.SetInitialDirectionAndStrength(Vector4f(0, 0, 1, 0.6f));
    wind.Advance(true, 1.0);
    // The second step is the one with elapsed time. It moves the phases off 0, so the check at the
    // end can tell a kept phase from one that was reset.
    wind.Advance(true, 2.0);
    float before[SpeedTreeWind::kShaderTableSize];
    // A copy, because the next step writes the table anew and a pointer would show the new values.
    std::memcpy(before, Table(wind), sizeof(before));
    const float phase = wind.GetOscillationPhases()[0];
    // If entry 23 were 0, keeping it could not be told from clearing it.
    ASSERT_NE(0.0f, before[23]);

    wind.Advance(false, 3.0);
    // A calm table has three kinds of entry: those set to 1, those left as the last enabled step
    // wrote them, and the rest, which become 0.
    const std::set<int> ones = {0, 6, 7, 34, 46, 59};
    const std::set<int> kept = {18, 19, 23, 27, 30, 31, 35, 43, 47, 55};
    for (int i = 0; i < SpeedTreeWind::kShaderTableSize; ++i)
    {
        if (ones.count(i))
            EXPECT_EQ(1.0f, Table(wind)[i]) << i;
        else if (kept.count(i))
            EXPECT_EQ(before[i], Table(wind)[i]) << i;
        else
            EXPECT_EQ(0.0f, Table(wind)[i]) << i;
    }
    // The disabled step changes the table but not the wind behind it: direction, strength and
    // phases are still there when the wind is enabled again.
    EXPECT_EQ(Vector3f(0, 0, 1), wind.GetCurrentDirection());
    EXPECT_EQ(0.6f, wind.GetCurrentStrength());
    EXPECT_EQ(phase, wind.GetOscillationPhases()[0]);
}

TEST(SpeedTreeWind, HashesFollowTheSettingsOnly)
{
    SpeedTreeWind a;
    SpeedTreeWind b;
    FillCurves(a, 2.0f);
    FillCurves(b, 2.0f);
    // From here b differs from a in wind, gusting and elapsed time but not in settings. None of
    // that may enter a hash, or models with equal settings would stop matching as soon as they
    // ran.
    b.SetInitialDirectionAndStrength(Vector4f(0, 1, 0, 0.9f));
    b.EnableGusting(true);
    b.Advance(true, 1.0);
    b.Advance(true, 5.0);
    EXPECT_EQ(a.ComputeHash(), b.ComputeHash());
    EXPECT_EQ(a.ComputeGlobalWindHash(), b.ComputeGlobalWindHash());

    // An option counts in the full hash but not in the global one.
    b.SetOption(SpeedTreeWind::ROLLING, true);
    EXPECT_NE(a.ComputeHash(), b.ComputeHash());
    EXPECT_EQ(a.ComputeGlobalWindHash(), b.ComputeGlobalWindHash());
    // Taken back first, so the next difference stems from the curve point alone. That one belongs
    // to both hashes.
    b.SetOption(SpeedTreeWind::ROLLING, false);
    b.GetParamsMutable().m_afOscillation[0][3] = 99.0f;
    EXPECT_NE(a.ComputeHash(), b.ComputeHash());
    EXPECT_NE(a.ComputeGlobalWindHash(), b.ComputeGlobalWindHash());

    SpeedTreeWind c;
    c.CopySettingsFrom(&b);
    EXPECT_EQ(b.ComputeHash(), c.ComputeHash());
    // b has run to time 5, but c is still a model that has never advanced: the copy takes the
    // settings and leaves the clock.
    EXPECT_EQ(-1.0, c.GetLastTime());
}

namespace
{
// Each float of the parameter block set to its index + 1, with the anchor and
// branch length after it.
SpeedTreeWind NumberedSettings()
{
    SpeedTreeWind wind;
    // Treats the block as one array of floats, which holds as long as SParams has nothing but
    // floats in it. A member of another type would break this and the comparison in the scale
    // test.
    float* f = reinterpret_cast<float*>(&wind.GetParamsMutable());
    for (size_t i = 0; i < sizeof(SpeedTreeWind::SParams) / sizeof(float); ++i)
        f[i] = static_cast<float>(i + 1);
    wind.SetTreeValues(Vector3f(-1, 2, -3), 4.0f);
    return wind;
}
} // namespace

TEST(SpeedTreeWind, ScaleRescalesTheDistancesAndNothingElse)
{
    // 2 keeps products and quotients exact, so equality can be asked for. With 0 the distances
    // become 0, while the values that would be divided have to stay as they were.
    for (const float factor : {2.0f, 0.0f})
    {
        SCOPED_TRACE(factor);
        const SpeedTreeWind original = NumberedSettings();
        SpeedTreeWind scaled = original;
        scaled.Scale(factor);
        const SpeedTreeWind::SParams& p = original.GetParams();
        // Fields are known by their address in the unscaled model, so the loop below can look each
        // one up by position. A parameter added later falls under "unchanged" until it is listed
        // here or among the divided ones.
        std::set<const float*> multiplied = {&p.m_fGlobalHeight, &p.m_fAnchorOffset};
        for (int k = 0; k < SpeedTreeWind::kCurvePoints; ++k)
        {
            for (const float* curve : {p.m_afGlobalDistance, p.m_afFrondRippleDistance, p.BranchLevel1.m_afDistance,
                                       p.BranchLevel2.m_afDistance, p.LeafGroup1.m_afRippleDistance, p.LeafGroup2.m_afRippleDistance})
                multiplied.insert(curve + k);
        }
        const std::set<const float*> divided = {&p.LeafGroup1.m_fRollSeparation, &p.LeafGroup2.m_fRollSeparation,
                                                &p.m_fRollingBranchLightingAdjust};
        const float* from = reinterpret_cast<const float*>(&p);
        const float* to = reinterpret_cast<const float*>(&scaled.GetParams());
        for (size_t i = 0; i < sizeof(SpeedTreeWind::SParams) / sizeof(float); ++i)
        {
            // The float at index 4 holds 5: for a factor of 2 it must come out as 10 if
            // multiplied, 2.5 if divided and 5 otherwise.
            if (multiplied.count(from + i))
                EXPECT_EQ(from[i] * factor, to[i]) << i;
            else if (divided.count(from + i) && factor != 0.0f)
                EXPECT_EQ(from[i] / factor, to[i]) << i;
            else
                EXPECT_EQ(from[i], to[i]) << i;
        }
        // Anchor and branch length lie outside the parameter block, so the loop above does not see
        // them.
        EXPECT_EQ(Vector3f(-1, 2, -3) * factor, scaled.GetBranchAnchor());
        EXPECT_EQ(4.0f * factor, scaled.GetMaxBranchLength());
    }
}
