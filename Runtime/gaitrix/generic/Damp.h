// Dampers that smooth a parameter over time: each step moves the value
// toward its target by dt / (dt + damp time) of the way, dt being the step's
// time (its sign ignored). A damp time of 0 or less jumps to the target.
#pragma once

#include "Runtime/gaitrix/generic/Math.h"

namespace gaitrix
{
namespace dynamics
{
struct ScalDamp
{
    float m_DampTime;
    float m_Value;

    ScalDamp() : m_DampTime(0), m_Value(0) {}

    void Evaluate(float target, float deltaTime);
};

struct VectorDamp
{
    float m_DampTime;
    math::float4 m_Value;

    VectorDamp() : m_DampTime(0) {}

    // One damp time for all four components.
    void Evaluate(const math::float4& target, float deltaTime);
};
} // namespace dynamics
} // namespace gaitrix
