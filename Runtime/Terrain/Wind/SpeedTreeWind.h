// The wind model of a tree: its settings (the parameter block, the branch
// anchor, the longest first-level branch and 28 options) and a small
// time-stepped state: direction and strength moving smoothly towards their
// targets, optional random gusts and ten oscillators whose phases grow at
// speeds read from curves over the wind strength. Each Advance condenses it
// into 60 floats, fifteen four-component shader properties. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class SpeedTreeWind
{
public:
    enum
    {
        kCurvePoints = 10,
        kOscillators = 10,
        kShaderTableSize = 60,
        // The bytes of the settings part, as stored, hashed and copied.
        kSettingsSize = 1376
    };

    // One branch level; its curves are read at the effective strength.
    struct SBranchWindLevel
    {
        float m_afDistance[kCurvePoints] = {};
        float m_afDirectionAdherence[kCurvePoints] = {};
        float m_afWhip[kCurvePoints] = {};
        float m_fTurbulence = 0.3f;
        float m_fTwitch = 0.75f;
        float m_fTwitchFreqScale = 0.3f;

        static const char* GetTypeString() { return "SBranchWindLevel"; }
        static constexpr bool MightContainPPtr() { return false; }
        // Defined with the asset, which alone stores them.
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };

    // One leaf group. The roll fields are carried, not put into the table.
    struct SWindGroup
    {
        float m_afRippleDistance[kCurvePoints] = {};
        float m_afTumbleFlip[kCurvePoints] = {};
        float m_afTumbleTwist[kCurvePoints] = {};
        float m_afTumbleDirectionAdherence[kCurvePoints] = {};
        float m_afTwitchThrow[kCurvePoints] = {};
        float m_fTwitchSharpness = 20.0f;
        float m_fRollMaxScale = 1.0f;
        float m_fRollMinScale = 1.0f;
        float m_fRollSpeed = 0.3f;
        float m_fRollSeparation = 0.005f;
        float m_fLeewardScalar = 1.0f;

        static const char* GetTypeString() { return "SWindGroup"; }
        static constexpr bool MightContainPPtr() { return false; }
        // Defined with the asset, which alone stores them.
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };

    // 333 floats in stored order. The rolling-noise fields are carried only.
    struct SParams
    {
        float m_fStrengthResponse = 5.0f;
        float m_fDirectionResponse = 2.5f;
        float m_fAnchorOffset = 0.0f;
        float m_fAnchorDistanceScale = 1.0f;
        // Oscillator i's speed at strength k / 9 ("Oscillation<i>_<k>").
        float m_afOscillation[kOscillators][kCurvePoints] = {};
        float m_fGlobalHeight = 50.0f;
        float m_fGlobalHeightExponent = 2.0f;
        float m_afGlobalDistance[kCurvePoints] = {};
        float m_afGlobalDirectionAdherence[kCurvePoints] = {};
        SBranchWindLevel BranchLevel1;
        SBranchWindLevel BranchLevel2;
        SWindGroup LeafGroup1;
        SWindGroup LeafGroup2;
        float m_afFrondRippleDistance[kCurvePoints] = {};
        float m_fFrondRippleTile = 10.0f;
        float m_fFrondRippleLightingScalar = 1.0f;
        float m_fRollingNoiseSize = 0.005f;
        float m_fRollingNoiseTwist = 9.0f;
        float m_fRollingNoiseTurbulence = 32.0f;
        float m_fRollingNoisePeriod = 0.4f;
        float m_fRollingNoiseSpeed = 0.05f;
        float m_fRollingBranchFieldMin = 0.5f;
        float m_fRollingBranchLightingAdjust = 0.5f;
        float m_fRollingBranchVerticalOffset = -0.5f;
        float m_fRollingLeafRippleMin = 0.5f;
        float m_fRollingLeafTumbleMin = 0.5f;
        float m_fGustFrequency = 0.0f;
        float m_fGustStrengthMin = 0.5f;
        float m_fGustStrengthMax = 1.0f;
        float m_fGustDurationMin = 1.0f;
        float m_fGustDurationMax = 4.0f;
        float m_fGustRiseScalar = 1.0f;
        float m_fGustFallScalar = 1.0f;

        static const char* GetTypeString() { return "SParams"; }
        static constexpr bool MightContainPPtr() { return false; }
        // Defined with the asset, which alone stores them.
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };

    enum EOptions
    {
        GLOBAL_WIND,
        GLOBAL_PRESERVE_SHAPE,
        BRANCH_SIMPLE_1,
        BRANCH_DIRECTIONAL_1,
        BRANCH_DIRECTIONAL_FROND_1,
        BRANCH_TURBULENCE_1,
        BRANCH_WHIP_1,
        BRANCH_OSC_COMPLEX_1,
        BRANCH_SIMPLE_2,
        BRANCH_DIRECTIONAL_2,
        BRANCH_DIRECTIONAL_FROND_2,
        BRANCH_TURBULENCE_2,
        BRANCH_WHIP_2,
        BRANCH_OSC_COMPLEX_2,
        LEAF_RIPPLE_VERTEX_NORMAL_1,
        LEAF_RIPPLE_COMPUTED_1,
        LEAF_TUMBLE_1,
        LEAF_TWITCH_1,
        LEAF_OCCLUSION_1,
        LEAF_RIPPLE_VERTEX_NORMAL_2,
        LEAF_RIPPLE_COMPUTED_2,
        LEAF_TUMBLE_2,
        LEAF_TWITCH_2,
        LEAF_OCCLUSION_2,
        FROND_RIPPLE_ONE_SIDED,
        FROND_RIPPLE_TWO_SIDED,
        FROND_RIPPLE_ADJUST_LIGHTING,
        ROLLING,
        NUM_WIND_OPTIONS
    };
    // The stored name of each option, by index.
    static const char* const kOptionNames[NUM_WIND_OPTIONS];

    SpeedTreeWind();

    void SetParams(const SParams& params) { m_sParams = params; }
    const SParams& GetParams() const { return m_sParams; }
    SParams& GetParamsMutable() { return m_sParams; }
    // The settings part only, none of the state.
    void CopySettingsFrom(const SpeedTreeWind* other);
    void SetTreeValues(const Vector3f& anchor, float maxBranchLevel1Length);
    Vector3f GetBranchAnchor() const { return Vector3f(m_afBranchWindAnchor[0], m_afBranchWindAnchor[1], m_afBranchWindAnchor[2]); }
    float GetMaxBranchLength() const { return m_fMaxBranchLevel1Length; }
    void SetOption(EOptions option, bool enabled) { m_abOptions[option] = enabled; }
    bool IsOptionEnabled(EOptions option) const { return m_abOptions[option]; }
    void EnableGusting(bool enabled) { m_bGusting = enabled; }
    void SetGustFrequency(float frequency) { m_sParams.m_fGustFrequency = frequency; }

    // Jumps to the direction (x, y, z) and strength (w), no transition.
    void SetInitialDirectionAndStrength(const Vector4f& wind);
    // Starts transitions towards a unit direction (x, y, z) and strength (w);
    // a component equal to its target leaves that transition running.
    void SetDirectionAndStrength(const Vector4f& wind);
    // Steps to `time` seconds and rewrites the table; disabled, it writes
    // the calm table and changes nothing else.
    void Advance(bool enabled, double time);
    void Gust(double time);
    bool InTransition() const;

    const float* GetShaderTable() const { return m_afShaderTable; }
    // Adds the last step's oscillator increments to ten phases.
    void ComputeOscillationTimes(float* phases) const;
    // The branch anchor point for the current direction.
    void ComputeWindAnchor(float* out);
    // Rescales the distance-like settings for a tree scaled by `factor`.
    void Scale(float factor);

    // The settings part, stored as "SpeedTreeWind" (defined with the asset,
    // which alone stores it).
    static const char* GetTypeString() { return "SpeedTreeWind"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // CRC-32 of the settings part as stored.
    uint32_t ComputeHash() const;
    // CRC-32 of what the whole-tree sway reads.
    uint32_t ComputeGlobalWindHash() const;

    // a × r + b × (1 − r), r from the generator every model shares.
    float RandomFloat(float a, float b) const;

    // Read access to the state, for the manager and tests.
    float GetCurrentStrength() const { return m_fCurrentStrength; }
    float GetTargetStrength() const { return m_fTargetStrength; }
    float GetEffectiveStrength() const { return m_fEffectiveStrength; }
    float GetGustStrength() const { return m_fGustStrength; }
    Vector3f GetCurrentDirection() const { return m_vCurrentDirection; }
    Vector3f GetTargetDirection() const { return m_vTargetDirection; }
    double GetLastTime() const { return m_dLastTime; }
    double GetElapsedTime() const { return m_dElapsedTime; }
    double GetDirectionTransitionEnd() const { return m_dDirectionTransitionEnd; }
    double GetStrengthTransitionEnd() const { return m_dStrengthTransitionEnd; }
    double GetGustRiseEnd() const { return m_dGustRiseEnd; }
    double GetGustHoldEnd() const { return m_dGustHoldEnd; }
    double GetGustFallEnd() const { return m_dGustFallEnd; }
    const float* GetOscillationIncrements() const { return m_afOscillationIncrements; }
    const float* GetOscillationPhases() const { return m_afOscillationPhases; }

    // The settings part, in stored order.
    SParams m_sParams;
    float m_afBranchWindAnchor[3];
    float m_fMaxBranchLevel1Length;
    bool m_abOptions[NUM_WIND_OPTIONS];

private:
    void WriteCalmTable();

    float m_fCurrentStrength;
    Vector3f m_vCurrentDirection;
    double m_dLastTime;
    double m_dElapsedTime;
    bool m_bGusting;
    float m_fGustStrength;
    double m_dGustTarget;
    double m_dGustRiseEnd;
    double m_dGustHoldEnd;
    double m_dGustFallEnd;
    double m_dGustStart;
    double m_dGustStartStrength;
    float m_fTargetStrength;
    double m_dStrengthTransitionStart;
    double m_dStrengthTransitionEnd;
    float m_fStrengthAtStart;
    Vector3f m_vTargetDirection;
    Vector3f m_vMiddleDirection;
    double m_dDirectionTransitionStart;
    double m_dDirectionTransitionEnd;
    Vector3f m_vDirectionAtStart;
    float m_fEffectiveStrength;
    float m_afOscillationIncrements[kOscillators];
    float m_afOscillationPhases[kOscillators];
    float m_afShaderTable[kShaderTableSize];
};

// What one rendered tree keeps of the wind: the manager time at which it last
// took the increments, and its own ten phases. All 0 when new.
struct LightweightSTWindInstance
{
    float m_fLastTickTime = 0.0f;
    float m_afOscillationPhases[SpeedTreeWind::kOscillators] = {};

    void Reset() { *this = LightweightSTWindInstance(); }
};
