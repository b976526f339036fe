/*
 * Both dampers update their value in place, so each call continues from the previous result.
 */
#include "Runtime/gaitrix/generic/Damp.h"

#include <cmath>

namespace gaitrix
{
namespace dynamics
{
void ScalDamp::Evaluate(float target, float deltaTime)
{
    if (m_DampTime > 0.0f)
    {
        const float dt = std::fabs(deltaTime);
        // With damp time 0.1 and a step of 0.1 the factor is 0.5, so value 0 and target 10 give 5.
        m_Value += (target - m_Value) * dt / (dt + m_DampTime);
    }
    else
        m_Value = target;
}

void VectorDamp::Evaluate(const math::float4& target, float deltaTime)
{
    if (m_DampTime > 0.0f)
    {
        const float dt = std::fabs(deltaTime);
        m_Value = m_Value + (target - m_Value) * (dt / (dt + m_DampTime));
    }
    else
        m_Value = target;
}
} // namespace dynamics
} // namespace gaitrix
