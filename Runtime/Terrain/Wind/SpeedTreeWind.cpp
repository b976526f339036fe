/*
 * Turns a wind direction and strength into the table of numbers that a tree's wind animation
 * reads, easing every change over time. The setters only record targets and the span of a
 * transition; `Advance` then does the work of a step, in a fixed order: gust, direction, strength,
 * curve lookup, oscillator phases, table. Settings (parameters, anchor, branch length, options)
 * are kept apart from running state, so they can be copied, scaled or hashed without disturbing
 * the motion. Transitions are timed from the last step, so the setters belong between steps, and
 * one random sequence is shared by all models.
 */
#include "Runtime/Terrain/Wind/SpeedTreeWind.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "Runtime/Utilities/CRC.h"

// The sizes also matter to `ComputeHash`, which feeds the parameter block as raw bytes: a new
// field or padding changes the hashes as well as the stored layout.
static_assert(sizeof(SpeedTreeWind::SBranchWindLevel) == 132, "a branch level is stored as 33 floats");
static_assert(sizeof(SpeedTreeWind::SWindGroup) == 224, "a leaf group is stored as 56 floats");
static_assert(sizeof(SpeedTreeWind::SParams) == 1332, "the parameter block is stored as 333 floats");
// The sum is the parameter block, the three anchor floats, the branch length and one byte per
// option: 1332 + 12 + 4 + 28 = 1376.
static_assert(sizeof(SpeedTreeWind::SParams) + 3 * sizeof(float) + sizeof(float) + SpeedTreeWind::NUM_WIND_OPTIONS ==
                  SpeedTreeWind::kSettingsSize,
              "the settings part is stored in 1376 bytes");
static_assert(sizeof(LightweightSTWindInstance) == 11 * sizeof(float), "a tree instance keeps 11 floats");

// The position in this list is the option's number. A surplus name fails to compile, but a missing
// one would only leave a null pointer at the end.
const char* const SpeedTreeWind::kOptionNames[NUM_WIND_OPTIONS] = {
    "GLOBAL_WIND",
    "GLOBAL_PRESERVE_SHAPE",
    "BRANCH_SIMPLE_1",
    "BRANCH_DIRECTIONAL_1",
    "BRANCH_DIRECTIONAL_FROND_1",
    "BRANCH_TURBULENCE_1",
    "BRANCH_WHIP_1",
    "BRANCH_OSC_COMPLEX_1",
    "BRANCH_SIMPLE_2",
    "BRANCH_DIRECTIONAL_2",
    "BRANCH_DIRECTIONAL_FROND_2",
    "BRANCH_TURBULENCE_2",
    "BRANCH_WHIP_2",
    "BRANCH_OSC_COMPLEX_2",
    "LEAF_RIPPLE_VERTEX_NORMAL_1",
    "LEAF_RIPPLE_COMPUTED_1",
    "LEAF_TUMBLE_1",
    "LEAF_TWITCH_1",
    "LEAF_OCCLUSION_1",
    "LEAF_RIPPLE_VERTEX_NORMAL_2",
    "LEAF_RIPPLE_COMPUTED_2",
    "LEAF_TUMBLE_2",
    "LEAF_TWITCH_2",
    "LEAF_OCCLUSION_2",
    "FROND_RIPPLE_ONE_SIDED",
    "FROND_RIPPLE_TWO_SIDED",
    "FROND_RIPPLE_ADJUST_LIGHTING",
    "ROLLING",
};

namespace
{
// The point of a curve below and above the strength and the weight between
// them, shared by every curve of one step.
struct CurveLookup
{
    // Both indices stay within 0 … 9, so a curve needs ten points.
    int lo;
    int hi;
    float f;

    // From an effective strength already clamped to 0 … 1 (a NaN made 0),
    // so the conversion to an index is always defined.
    explicit CurveLookup(float strength)
    {
        // Ten points span nine intervals. Strength 0.5 gives v = 4.5, so points 4 and 5 are mixed
        // half and half.
        const float v = 9.0f * strength;
        lo = static_cast<int>(v);
        hi = lo + 1;
        f = v - static_cast<float>(lo);
        // Strength 1 gives lo = 9 and hi = 10, one past the last point; both are pulled back to 9.
        if (hi > 9)
        {
            lo = hi = 9;
            f = 0.0f;
        }
        if (lo < 0)
        {
            lo = hi = 0;
            f = 0.0f;
        }
    }
    float operator()(const float* curve) const { return curve[hi] * f + curve[lo] * (1.0f - f); }
};

// 0 … 1, with a NaN counted as 0.
float Clamp01(float v)
{
    // Written as a negated test because every comparison with a NaN is false, which sends it to
    // the 0 branch.
    if (!(v > 0.0f))
        return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

// A double narrowed to float; out-of-range values become the infinities the
// conversion would give, without leaving the defined range.
float ToFloat(double v)
{
    // A NaN fails both range tests and is passed on as a NaN.
    if (v > static_cast<double>(FLT_MAX))
        return INFINITY;
    if (v < -static_cast<double>(FLT_MAX))
        return -INFINITY;
    return static_cast<float>(v);
}

// A zero vector, or one whose length is a NaN, gives zero instead of a division that would spread
// NaNs into the direction.
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    if (!(length > 0.0f))
        return Vector3f::zero;
    return v / length;
}

// The generator every model draws from: xorshift-128 seeded with 0.
struct RandomGeneratorState
{
    uint32_t x, y, z, w;
    RandomGeneratorState() : x(0)
    {
        // Seed 0 leaves x at 0 but makes y = 1. That matters because a xorshift state of all zeros
        // would produce zeros forever. The products wrap modulo 2^32.
        y = 1812433253u * x + 1u;
        z = 1812433253u * y + 1u;
        w = 1812433253u * z + 1u;
    }
    uint32_t Next()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
};
} // namespace

// A last time of -1 marks a model that has not been stepped yet. The transitions start and end at
// the same time, which `Advance` takes as complete.
SpeedTreeWind::SpeedTreeWind()
    : m_afBranchWindAnchor{0.0f, 0.0f, 0.0f}, m_fMaxBranchLevel1Length(0.0f), m_abOptions{}, m_fCurrentStrength(0.0f),
      m_vCurrentDirection(1.0f, 0.0f, 0.0f), m_dLastTime(-1.0), m_dElapsedTime(0.0), m_bGusting(false), m_fGustStrength(0.0f),
      m_dGustTarget(0.0), m_dGustRiseEnd(0.0), m_dGustHoldEnd(0.0), m_dGustFallEnd(0.0), m_dGustStart(0.0), m_dGustStartStrength(1.0),
      m_fTargetStrength(0.0f), m_dStrengthTransitionStart(0.0), m_dStrengthTransitionEnd(0.0), m_fStrengthAtStart(0.0f),
      m_vTargetDirection(1.0f, 0.0f, 0.0f), m_vMiddleDirection(1.0f, 0.0f, 0.0f), m_dDirectionTransitionStart(0.0),
      m_dDirectionTransitionEnd(0.0), m_vDirectionAtStart(1.0f, 0.0f, 0.0f),
      m_fEffectiveStrength(0.0f), m_afOscillationIncrements{}, m_afOscillationPhases{}, m_afShaderTable{}
{
}

// Copies the same four settings that `ComputeHash` covers. Phases, transitions and gusts stay as
// they are, so a running model takes new settings without its oscillators jumping. `other` must
// not be null.
void SpeedTreeWind::CopySettingsFrom(const SpeedTreeWind* other)
{
    m_sParams = other->m_sParams;
    std::memcpy(m_afBranchWindAnchor, other->m_afBranchWindAnchor, sizeof(m_afBranchWindAnchor));
    m_fMaxBranchLevel1Length = other->m_fMaxBranchLevel1Length;
    std::memcpy(m_abOptions, other->m_abOptions, sizeof(m_abOptions));
}

void SpeedTreeWind::SetTreeValues(const Vector3f& anchor, float maxBranchLevel1Length)
{
    m_afBranchWindAnchor[0] = anchor.x;
    m_afBranchWindAnchor[1] = anchor.y;
    m_afBranchWindAnchor[2] = anchor.z;
    m_fMaxBranchLevel1Length = maxBranchLevel1Length;
}

// The vector holds the direction in xyz and the strength in w. Start, middle and target all become
// the same direction, so the blend in `Advance` yields it whatever its weight, and the direction's
// transition times need no reset.
void SpeedTreeWind::SetInitialDirectionAndStrength(const Vector4f& wind)
{
    const Vector3f direction(wind.x, wind.y, wind.z);
    m_vCurrentDirection = m_vTargetDirection = m_vMiddleDirection = m_vDirectionAtStart = direction;
    m_fCurrentStrength = m_fTargetStrength = m_fStrengthAtStart = wind.w;
    m_dStrengthTransitionStart = m_dStrengthTransitionEnd = m_dLastTime;
}

// Cheap to call with an unchanged wind: a transition restarts only when its target differs, and
// direction and strength are timed independently. A change made halfway through eases on from the
// current value, not from the old start.
void SpeedTreeWind::SetDirectionAndStrength(const Vector4f& wind)
{
    // Exact comparisons: a NaN always counts as a change.
    if (wind.x != m_vTargetDirection.x || wind.y != m_vTargetDirection.y || wind.z != m_vTargetDirection.z)
    {
        const Vector3f direction(wind.x, wind.y, wind.z);
        m_vTargetDirection = direction;
        m_dDirectionTransitionStart = m_dLastTime;
        // 0 for the same direction, 1 for the opposite one: a reversal takes
        // twice as long as a small turn.
        const float a = 1.0f - (Dot(direction, m_vCurrentDirection) + 1.0f) * 0.5f;
        const float response = m_sParams.m_fDirectionResponse;
        // With a response of 4, an unchanged direction would take 2, a quarter turn (a = 0.5) 1 +
        // 2 = 3 and a reversal 4. The range 0 … 1 of a relies on unit-length directions.
        m_dDirectionTransitionEnd = m_dDirectionTransitionStart + (response * 0.5f * (1.0f - a) + a * response);
        m_vDirectionAtStart = m_vCurrentDirection;
        // The turn is led through this halfway direction. For exactly opposite directions the sum
        // is zero; as `Advance` normalizes its blend, the start direction then holds for the first
        // half and the target for the second.
        m_vMiddleDirection = NormalizeOrZero((direction + m_vCurrentDirection) * 0.5f);
    }
    if (wind.w != m_fTargetStrength)
    {
        m_dStrengthTransitionStart = m_dLastTime;
        const float h = std::fabs(wind.w - m_fCurrentStrength);
        const float response = m_sParams.m_fStrengthResponse;
        // The same rule as for the direction, with the size of the change as weight: response 4
        // and a step from 0.2 to 0.7 give 4 * 0.5 * 0.5 + 4 * 0.5 = 3.
        m_dStrengthTransitionEnd = m_dStrengthTransitionStart + (response * 0.5f * (1.0f - h) + response * h);
        m_fStrengthAtStart = m_fCurrentStrength;
        m_fTargetStrength = wind.w;
    }
}

// Looks at the base wind only; a gust in progress does not count. A finished strength transition
// compares equal exactly, because its last blend is 0 times the start plus 1 times the target.
bool SpeedTreeWind::InTransition() const
{
    return m_vCurrentDirection.x != m_vTargetDirection.x || m_vCurrentDirection.y != m_vTargetDirection.y ||
           m_vCurrentDirection.z != m_vTargetDirection.z || m_fCurrentStrength != m_fTargetStrength;
}

// The table of a still tree: direction +x, strength 0, and no distances or phases.
void SpeedTreeWind::WriteCalmTable()
{
    float* t = m_afShaderTable;
    static const int kZero[] = {1,  2,  3,  4,  5,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 20, 21, 22, 24, 25, 26, 28,
                                29, 32, 33, 36, 37, 38, 39, 40, 41, 42, 44, 45, 48, 49, 50, 51, 52, 53, 54, 56, 57, 58};
    for (int i : kZero)
        t[i] = 0.0f;
    t[0] = 1.0f;
    // These entries are an inverse height, an exponent and scalars in the moving table, so their
    // neutral value is 1, not 0.
    t[6] = t[7] = t[34] = t[46] = t[59] = 1.0f;
}

// Must run once per step with a time on the same clock as before; everything else in the model
// measures from the time stored here.
void SpeedTreeWind::Advance(bool enabled, double time)
{
    // The first step counts as no time at all; otherwise the oscillators would leap by the whole
    // clock value.
    m_dElapsedTime = m_dLastTime == -1.0 ? 0.0 : time - m_dLastTime;
    m_dLastTime = time;
    // The time has been stored before this exit, so a model switched on again continues from its
    // old phases without catching up on the pause.
    if (!enabled)
    {
        WriteCalmTable();
        return;
    }
    // Comes first because the effective strength below adds the gust. The gust itself still sees
    // the base strength of the previous step.
    if (m_bGusting)
        Gust(time);

    // Direction: start, middle, target, eased.
    float g = 1.0f;
    // A transition of no length keeps g = 1, which also avoids dividing by zero.
    if (m_dDirectionTransitionStart != m_dDirectionTransitionEnd)
    {
        g = ToFloat((time - m_dDirectionTransitionStart) / (m_dDirectionTransitionEnd - m_dDirectionTransitionStart));
        if (g < 0.0f)
            g = 0.0f;
        if (g >= 1.0f)
            g = 1.0f;
    }
    // Half smoothstep, half linear, so the turn starts and ends moving instead of at rest. For g =
    // 0.25 the result is 0.078 + 0.125 = 0.203, about 41% of the way from start to middle.
    const float e = 0.5f * g * g * (3.0f - 2.0f * g) + 0.5f * g;
    Vector3f direction;
    if (e < 0.5f)
    {
        const float w = 2.0f * e;
        direction = m_vDirectionAtStart * (1.0f - w) + m_vMiddleDirection * w;
    }
    else
    {
        const float w = (e - 0.5f) * 2.0f;
        direction = m_vMiddleDirection * (1.0f - w) + m_vTargetDirection * w;
    }
    // A linear mix of two unit vectors is shorter than either, so the length is restored here.
    m_vCurrentDirection = NormalizeOrZero(direction);

    // Strength, smoothstep-weighted. A transition of no length is complete
    // at once, as a direction's is: a strength response of 0 then takes
    // effect at the next step instead of never.
    float a = 1.0f;
    if (m_dStrengthTransitionStart != m_dStrengthTransitionEnd)
    {
        a = ToFloat((time - m_dStrengthTransitionStart) / (m_dStrengthTransitionEnd - m_dStrengthTransitionStart));
        if (a < 0.0f)
            a = 0.0f;
        if (a >= 1.0f)
            a = 1.0f;
    }
    const float b = a * a * (3.0f - 2.0f * a);
    m_fCurrentStrength = (1.0f - b) * m_fStrengthAtStart + m_fTargetStrength * b;

    // The clamp is what `CurveLookup` relies on to stay inside the curves.
    m_fEffectiveStrength = Clamp01(m_fCurrentStrength + m_fGustStrength);
    const CurveLookup curve(m_fEffectiveStrength);

    for (int i = 0; i < kOscillators; ++i)
    {
        // The curve gives a speed, and phases add up speed times elapsed time. Using speed times
        // absolute time would jump whenever the strength changed: at time 100, going from speed 2
        // to 3 would shift the phase by 100.
        m_afOscillationIncrements[i] = ToFloat(static_cast<double>(curve(m_sParams.m_afOscillation[i])) * m_dElapsedTime);
        m_afOscillationPhases[i] += m_afOscillationIncrements[i];
    }

    // The entries go in groups of four. Oscillator 0 drives the global motion, 1 and 2 the branch
    // levels, 3 to 5 ripple, tumble and twitch of the first leaf group, 6 to 8 those of the
    // second, and 9 the fronds.
    const SParams& p = m_sParams;
    float* t = m_afShaderTable;
    t[0] = m_vCurrentDirection.x;
    t[1] = m_vCurrentDirection.y;
    t[2] = m_vCurrentDirection.z;
    t[3] = m_fEffectiveStrength;

    t[4] = m_afOscillationPhases[0];
    t[5] = curve(p.m_afGlobalDistance);
    // Stored as a reciprocal, so a height of 20 becomes 0.05; a height of 0 gets the neutral 1.
    t[6] = p.m_fGlobalHeight == 0.0f ? 1.0f : 1.0f / p.m_fGlobalHeight;
    t[7] = p.m_fGlobalHeightExponent;

    t[8] = m_afOscillationPhases[1];
    t[9] = curve(p.BranchLevel1.m_afDistance);
    t[10] = m_afOscillationPhases[2];
    t[11] = curve(p.BranchLevel2.m_afDistance);

    t[12] = p.BranchLevel1.m_fTwitch;
    t[13] = p.BranchLevel1.m_fTwitchFreqScale;
    t[14] = p.BranchLevel2.m_fTwitch;
    t[15] = p.BranchLevel2.m_fTwitchFreqScale;

    t[16] = curve(p.BranchLevel1.m_afWhip);
    t[17] = curve(p.BranchLevel2.m_afWhip);

    float anchor[3];
    // Reads the current direction, so it has to follow the direction blend above.
    ComputeWindAnchor(anchor);
    const Vector3f anchorPoint(anchor[0], anchor[1], anchor[2]);
    const float anchorDistance = Magnitude(anchorPoint);
    if (anchorDistance > 0.0f)
    {
        // Stored as a unit direction plus a distance; an anchor at the origin has no direction and
        // gives four zeros.
        t[20] = anchorPoint.x / anchorDistance;
        t[21] = anchorPoint.y / anchorDistance;
        t[22] = anchorPoint.z / anchorDistance;
        t[23] = anchorDistance;
    }
    else
    {
        t[20] = t[21] = t[22] = t[23] = 0.0f;
    }

    t[24] = curve(p.m_afGlobalDirectionAdherence);
    t[25] = curve(p.BranchLevel1.m_afDirectionAdherence);
    // With this option the entry grows with the branch length, which `Scale` also multiplies, so a
    // resized tree keeps its bend in proportion.
    if (m_abOptions[BRANCH_DIRECTIONAL_1])
        t[25] *= m_fMaxBranchLevel1Length;
    t[26] = curve(p.BranchLevel2.m_afDirectionAdherence);
    if (m_abOptions[BRANCH_DIRECTIONAL_2])
        t[26] *= m_fMaxBranchLevel1Length;

    t[28] = p.BranchLevel1.m_fTurbulence;
    t[29] = p.BranchLevel2.m_fTurbulence;

    // The twitch sharpness of a leaf group grows as its twitch oscillator
    // slows; a standing one gives 0.
    const float kTwitchFloor = 1.1920929e-7f;
    // The speed curves of the two twitch oscillators, the same ones whose phases go into entries
    // 42 and 54.
    const float twitch1 = curve(p.m_afOscillation[5]);
    const float twitch2 = curve(p.m_afOscillation[8]);

    t[32] = m_afOscillationPhases[3];
    t[33] = curve(p.LeafGroup1.m_afRippleDistance);
    t[34] = p.LeafGroup1.m_fLeewardScalar;

    t[36] = m_afOscillationPhases[4];
    t[37] = curve(p.LeafGroup1.m_afTumbleFlip);
    t[38] = curve(p.LeafGroup1.m_afTumbleTwist);
    t[39] = curve(p.LeafGroup1.m_afTumbleDirectionAdherence);

    t[40] = curve(p.LeafGroup1.m_afTwitchThrow);
    // With a sharpness of 0.4, a speed of 2 gives 0.5 * 0.4 * 10 = 2 and a speed of 4 gives 1. The
    // floor keeps the reciprocal finite.
    t[41] = twitch1 < kTwitchFloor ? 0.0f : (1.0f / twitch1) * p.LeafGroup1.m_fTwitchSharpness * 10.0f;
    t[42] = m_afOscillationPhases[5];

    t[44] = m_afOscillationPhases[6];
    t[45] = curve(p.LeafGroup2.m_afRippleDistance);
    t[46] = p.LeafGroup2.m_fLeewardScalar;

    t[48] = m_afOscillationPhases[7];
    t[49] = curve(p.LeafGroup2.m_afTumbleFlip);
    t[50] = curve(p.LeafGroup2.m_afTumbleTwist);
    t[51] = curve(p.LeafGroup2.m_afTumbleDirectionAdherence);

    t[52] = curve(p.LeafGroup2.m_afTwitchThrow);
    t[53] = twitch2 < kTwitchFloor ? 0.0f : (1.0f / twitch2) * p.LeafGroup2.m_fTwitchSharpness * 10.0f;
    t[54] = m_afOscillationPhases[8];

    t[56] = m_afOscillationPhases[9];
    t[57] = curve(p.m_afFrondRippleDistance);
    t[58] = p.m_fFrondRippleTile;
    t[59] = p.m_fFrondRippleLightingScalar;
}

// One gust is a rise, a hold and a fall, described by three end times fixed when it begins; later
// steps only find their place between them.
void SpeedTreeWind::Gust(double time)
{
    const SParams& p = m_sParams;
    // A gust may begin once the last one has fallen, or while it holds.
    if (time > m_dGustFallEnd || (time > m_dGustRiseEnd && time < m_dGustHoldEnd))
    {
        const float r = RandomFloat(0.0f, ToFloat(m_dElapsedTime));
        // Both sides scale with the elapsed time, so it cancels out: a frequency of 5 means about
        // a 5% chance per step, however long the step is. A step of no time starts no gust.
        if (p.m_fGustFrequency * m_dElapsedTime * 0.01 > r)
        {
            m_dGustStart = time;
            // A gust begun while another holds rises or sinks from the strength already reached,
            // without a jump.
            m_dGustStartStrength = m_fGustStrength;
            float target = RandomFloat(p.m_fGustStrengthMin, p.m_fGustStrengthMax);
            // Leaves only the room above the base wind: with a base of 0.7, a drawn 0.5 becomes
            // 0.3.
            if (target > 1.0f - m_fCurrentStrength)
                target = 1.0f - m_fCurrentStrength;
            m_dGustTarget = target;
            const float h = std::fabs(target - m_fCurrentStrength);
            const float v = p.m_fStrengthResponse * 0.5f * (1.0f - h) + p.m_fStrengthResponse * h;
            // A new target below the present gust strength is a descent, so it is timed with the
            // fall scalar.
            const float k = m_dGustTarget > m_fGustStrength ? p.m_fGustRiseScalar : p.m_fGustFallScalar;
            // The rise takes one to two times v and the fall two to three times, before their
            // scalars. With response 4 and h = 0.5, v is 3, giving 3 to 6 for the rise and 6 to 9
            // for the fall.
            m_dGustRiseEnd = time + k * RandomFloat(v, 2.0f * v);
            m_dGustHoldEnd = m_dGustRiseEnd + RandomFloat(p.m_fGustDurationMin, p.m_fGustDurationMax);
            m_dGustFallEnd = m_dGustHoldEnd + p.m_fGustFallScalar * RandomFloat(2.0f * v, 3.0f * v);
        }
    }
    if (time < m_dGustRiseEnd)
    {
        const double u = (time - m_dGustStart) / (m_dGustRiseEnd - m_dGustStart);
        // An S-curve in u: about 0.002 at the start, 0.5 halfway and 0.998 at the end.
        const double w = 1.0 / (1.0 + std::exp(6.0 - 12.0 * u));
        m_fGustStrength = ToFloat(m_dGustStartStrength * (1.0 - w) + m_dGustTarget * w);
    }
    else if (time > m_dGustHoldEnd && m_dGustFallEnd > 0.0 && m_dGustFallEnd > m_dGustHoldEnd)
    {
        const double u = (time - m_dGustHoldEnd) / (m_dGustFallEnd - m_dGustHoldEnd);
        // Half S-curve, half straight line, so the gust already drops noticeably early in the
        // fall.
        const double w = 0.5 / (1.0 + std::exp(6.0 - 12.0 * u)) + 0.5 * u;
        m_fGustStrength = ToFloat(m_dGustTarget * (1.0 - w));
    }
    // Needed after the fall too, since that branch goes on running with u above 1: at u = 2, w is
    // about 1.5 and the product is negative. The clamp holds it at 0 until the next gust.
    m_fGustStrength = Clamp01(m_fGustStrength);
}

// The state is shared by every model, so the values one model gets depend on how many draws the
// others made before.
float SpeedTreeWind::RandomFloat(float a, float b) const
{
    // Created at its first use (a guarded static), stepped without a lock:
    // the models live on the main thread.
    static RandomGeneratorState RandomGenerator;
    const float r = static_cast<float>(RandomGenerator.Next() & 0x7FFFFFu) * 1.1920930376e-7f;
    // The ends are swapped, r = 0 giving b and r = 1 giving a; the range is the same.
    return a * r + b * (1.0f - r);
}

// Lets a caller keep phases of its own while sharing this model's speeds. It adds the increments
// of the last step, so call it once after each `Advance`, with room for `kOscillators` floats.
void SpeedTreeWind::ComputeOscillationTimes(float* phases) const
{
    for (int i = 0; i < kOscillators; ++i)
        phases[i] += m_afOscillationIncrements[i];
}

void SpeedTreeWind::ComputeWindAnchor(float* out)
{
    // The offset tilts the direction upwards before normalizing. Direction +x with an offset of 1
    // gives (0.71, 0.71, 0); a length of 4 and a distance scale of 0.5 then move the anchor by
    // (1.41, 1.41, 0).
    const Vector3f d =
        NormalizeOrZero(Vector3f(m_vCurrentDirection.x, m_vCurrentDirection.y + m_sParams.m_fAnchorOffset, m_vCurrentDirection.z));
    const float scale = m_fMaxBranchLevel1Length * m_sParams.m_fAnchorDistanceScale;
    out[0] = d.x * scale + m_afBranchWindAnchor[0];
    out[1] = d.y * scale + m_afBranchWindAnchor[1];
    out[2] = d.z * scale + m_afBranchWindAnchor[2];
}

// Works in place, so calls multiply up: a factor of 2 applied twice gives 4. Lengths are
// multiplied, per-length values divided, and strengths, speeds and adherences left alone.
void SpeedTreeWind::Scale(float factor)
{
    SParams& p = m_sParams;
    for (int k = 0; k < kCurvePoints; ++k)
    {
        p.m_afGlobalDistance[k] *= factor;
        p.m_afFrondRippleDistance[k] *= factor;
        p.BranchLevel1.m_afDistance[k] *= factor;
        p.BranchLevel2.m_afDistance[k] *= factor;
        p.LeafGroup1.m_afRippleDistance[k] *= factor;
        p.LeafGroup2.m_afRippleDistance[k] *= factor;
    }
    p.m_fGlobalHeight *= factor;
    // The anchor distance scale stays untouched because it multiplies this length; scaling both
    // would apply the factor twice.
    m_fMaxBranchLevel1Length *= factor;
    p.m_fAnchorOffset *= factor;
    for (float& a : m_afBranchWindAnchor)
        a *= factor;
    // The inverse-scaled fields keep their value for a factor of 0 instead
    // of becoming infinite.
    if (factor != 0.0f)
    {
        p.LeafGroup1.m_fRollSeparation /= factor;
        p.LeafGroup2.m_fRollSeparation /= factor;
        p.m_fRollingBranchLightingAdjust /= factor;
    }
}

// Running state is left out, so two models with equal settings match however far each has moved.
// Bytes are compared, not values: 0.0 and -0.0 give different hashes.
uint32_t SpeedTreeWind::ComputeHash() const
{
    uint32_t crc = CRCBegin();
    crc = CRCFeed(crc, &m_sParams, sizeof(m_sParams));
    crc = CRCFeed(crc, m_afBranchWindAnchor, sizeof(m_afBranchWindAnchor));
    crc = CRCFeed(crc, &m_fMaxBranchLevel1Length, sizeof(m_fMaxBranchLevel1Length));
    crc = CRCFeed(crc, m_abOptions, sizeof(m_abOptions));
    return CRCDone(crc);
}

// Covers just what table entries 4 to 7 and 24 are built from, plus the two global options. Trees
// that differ only in branch, leaf or frond settings therefore get the same value.
uint32_t SpeedTreeWind::ComputeGlobalWindHash() const
{
    uint32_t crc = CRCBegin();
    crc = CRCFeed(crc, &m_sParams.m_fGlobalHeight, sizeof(float));
    crc = CRCFeed(crc, &m_sParams.m_fGlobalHeightExponent, sizeof(float));
    crc = CRCFeed(crc, m_sParams.m_afGlobalDistance, sizeof(m_sParams.m_afGlobalDistance));
    crc = CRCFeed(crc, m_sParams.m_afGlobalDirectionAdherence, sizeof(m_sParams.m_afGlobalDirectionAdherence));
    crc = CRCFeed(crc, m_sParams.m_afOscillation[0], sizeof(m_sParams.m_afOscillation[0]));
    crc = CRCFeed(crc, &m_abOptions[GLOBAL_WIND], 1);
    crc = CRCFeed(crc, &m_abOptions[GLOBAL_PRESERVE_SHAPE], 1);
    return CRCDone(crc);
}
