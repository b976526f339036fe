// The particle benchmarks' curves: three keys from 0 to 1 with slopes that
// follow their segments, so that the curve takes its polynomial form.
#pragma once

#include "Runtime/ParticleSystem/ParticleSystemCurves.h"

inline MinMaxCurve ThreeKeyBenchCurve(float a, float b, float c)
{
    MinMaxCurve curve;
    curve.minMaxState = kMinMaxCurve;
    curve.scalar = 1.0f;
    Keyframe keys[3] = {Keyframe(0.0f, a), Keyframe(0.5f, b), Keyframe(1.0f, c)};
    keys[0].outSlope = keys[1].inSlope = 2.0f * (b - a);
    keys[1].outSlope = keys[2].inSlope = 2.0f * (c - b);
    curve.editorCurves.maxCurve.Assign(keys, keys + 3);
    curve.isOptimizedCurve = BuildCurves(curve.polyCurves, curve.editorCurves, curve.scalar, curve.minMaxState);
    return curve;
}
