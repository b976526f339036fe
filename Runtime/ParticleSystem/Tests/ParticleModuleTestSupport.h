// What the module tests share: curves as a read would leave them, bare
// particle buffers with chosen ages, speeds and seeds, and matrices of a
// system turned about y.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"

typedef AnimationCurve::Keyframe ModuleKey;

inline ModuleKey ModuleCurveKey(float time, float value, float slope = 0.0f)
{
    ModuleKey key(time, value);
    key.inSlope = key.outSlope = slope;
    return key;
}

// A straight line from (0, a) to (1, b).
inline std::vector<ModuleKey> Line(float a, float b)
{
    return {ModuleCurveKey(0.0f, a, b - a), ModuleCurveKey(1.0f, b, b - a)};
}

// The curve with its polynomial forms built and isOptimizedCurve decided, as
// a read decides it.
inline MinMaxCurve ModuleCurve(short state, float scalar, const std::vector<ModuleKey>& maxKeys = Line(1.0f, 1.0f),
                               const std::vector<ModuleKey>& minKeys = Line(0.0f, 0.0f))
{
    MinMaxCurve curve;
    curve.minMaxState = state;
    curve.scalar = scalar;
    curve.editorCurves.maxCurve.Assign(maxKeys.data(), maxKeys.data() + maxKeys.size());
    curve.editorCurves.minCurve.Assign(minKeys.data(), minKeys.data() + minKeys.size());
    curve.isOptimizedCurve = BuildCurves(curve.polyCurves, curve.editorCurves, curve.scalar, curve.minMaxState);
    return curve;
}

// n particles at the origin at rest, white, size 1, start lifetime 1 and
// normalized age `age`, seeds 1 … n.
inline ParticleSystemParticles ModuleParticles(size_t n, float age = 0.0f, float startLifetime = 1.0f)
{
    ParticleSystemParticles p;
    p.array_resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        p.position[i] = p.velocity[i] = p.animatedVelocity[i] = Vector3f::zero;
        p.rotation[i] = 0.0f;
        p.size[i] = 1.0f;
        p.color[i] = ColorRGBA32(255, 255, 255, 255);
        p.randomSeed[i] = static_cast<uint32_t>(i + 1);
        p.startLifetime[i] = startLifetime;
        p.lifetime[i] = startLifetime * (1.0f - age);
    }
    return p;
}

inline void ExpectVectorNear(const Vector3f& expected, const Vector3f& actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// A rotation about y by the angle in degrees, at the position.
inline Matrix4x4f TurnedAboutY(float degrees, const Vector3f& position = Vector3f::zero)
{
    Matrix4x4f m;
    m.SetTR(position, AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), degrees * 0.017453292f));
    return m;
}
