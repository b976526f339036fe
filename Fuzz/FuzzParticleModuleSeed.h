// The particle modules of motion and look as the seed writers of
// fuzz_particlesystem and fuzz_scene set them: every curve in one state
// (optimized or general forms) and both gradients in one state.
#pragma once

#include <vector>

#include "Runtime/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"

// count keys from 0 to 1 (time 0 alone for one key) of a zigzag.
inline void SetSeedCurveKeys(AnimationCurve& curve, int count, float amplitude)
{
    std::vector<AnimationCurve::Keyframe> keys;
    for (int i = 0; i < count; ++i)
    {
        AnimationCurve::Keyframe key(count == 1 ? 0.0f : float(i) / float(count - 1), amplitude * float(i % 3) - 0.5f);
        key.inSlope = key.outSlope = i % 2 == 0 ? 2.0f : -2.0f;
        keys.push_back(key);
    }
    curve.Assign(keys.data(), keys.data() + keys.size());
}

inline void SetSeedGradientKeys(GradientNEW& gradient, int colorKeys, int alphaKeys)
{
    std::vector<GradientNEW::ColorKey> colors;
    std::vector<GradientNEW::AlphaKey> alphas;
    for (int i = 0; i < colorKeys; ++i)
        colors.push_back(GradientNEW::ColorKey(ColorRGBAf(float(i % 2), 0.5f, float(i) / colorKeys, 1.0f), float(i) / (colorKeys - 1)));
    for (int i = 0; i < alphaKeys; ++i)
        alphas.push_back(GradientNEW::AlphaKey(1.0f - float(i) / alphaKeys, float(i) / (alphaKeys - 1)));
    gradient.SetKeys(colors.data(), colorKeys, alphas.data(), alphaKeys);
}

// A curve of the state: two scalars with keys, one or two keyed curves of
// three keys (the optimized forms), or of five (the general ones).
inline MinMaxCurve StateCurve(short state, bool general, float scale)
{
    MinMaxCurve curve;
    curve.minMaxState = state;
    curve.scalar = scale;
    SetSeedCurveKeys(curve.editorCurves.maxCurve, general ? 5 : (state == kMinMaxTwoScalars ? 2 : 3), 1.5f);
    SetSeedCurveKeys(curve.editorCurves.minCurve, general ? 5 : (state == kMinMaxTwoScalars ? 2 : 3), -1.0f);
    return curve;
}

// The gradient of the state, with random colours of their own.
inline MinMaxGradient StateGradient(short state)
{
    MinMaxGradient gradient;
    gradient.minMaxState = state;
    SetSeedGradientKeys(gradient.maxGradient, 4, 3);
    SetSeedGradientKeys(gradient.minGradient, 2, 5);
    gradient.minColor = ColorRGBA32(10, 200, 30, 120);
    gradient.maxColor = ColorRGBA32(250, 60, 180, 255);
    return gradient;
}

// The velocity, limit, force, wind, colour and size modules, every curve in
// `state` (general forms when asked) and both gradients in `gradientState`.
inline void SetMotionAndLookModules(ParticleSystem& s, short state, bool general, short gradientState)
{
    VelocityModule& velocity = s.GetVelocityModule();
    velocity.SetEnabled(true);
    velocity.x = StateCurve(state, general, 2.0f);
    velocity.y = StateCurve(state, general, -1.0f);
    velocity.z = StateCurve(state, general, 0.5f);
    velocity.inWorldSpace = state % 2 == 1;
    ForceModule& force = s.GetForceModule();
    force.SetEnabled(true);
    force.x = StateCurve(state, general, 3.0f);
    force.y = StateCurve(state, general, 1.0f);
    force.z = StateCurve(state, general, -2.0f);
    force.inWorldSpace = state >= 2;
    force.randomizePerFrame = state == kMinMaxTwoCurves;
    ClampVelocityModule& limit = s.GetClampVelocityModule();
    limit.SetEnabled(true);
    limit.x = StateCurve(state, general, 1.0f);
    limit.y = StateCurve(state, general, 2.0f);
    limit.z = StateCurve(state, general, 0.5f);
    limit.magnitude = StateCurve(state, general, 1.5f);
    limit.separateAxis = state % 2 == 0;
    limit.inWorldSpace = state >= 2;
    limit.dampen = 0.4f;
    s.GetExternalForcesModule().SetEnabled(true);
    s.GetExternalForcesModule().multiplier = 1.5f;
    s.GetColorModule().SetEnabled(true);
    s.GetColorModule().gradient = StateGradient(gradientState);
    s.GetColorBySpeedModule().SetEnabled(true);
    s.GetColorBySpeedModule().gradient = StateGradient(gradientState);
    s.GetColorBySpeedModule().range = Vector2f(0.5f, 4.0f);
    s.GetSizeModule().SetEnabled(true);
    s.GetSizeModule().curve = StateCurve(state, general, 1.2f);
    s.GetSizeBySpeedModule().SetEnabled(true);
    s.GetSizeBySpeedModule().curve = StateCurve(state, general, 0.8f);
    s.GetSizeBySpeedModule().range = Vector2f(0.0f, 6.0f);
    s.SetRandomSeed(11u + static_cast<uint32_t>(state));
    s.SetStartLifeTime(2.0f);
}
