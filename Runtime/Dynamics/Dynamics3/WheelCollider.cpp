#include "Runtime/Dynamics/Dynamics3/WheelCollider.h"

#include <cmath>
#include <type_traits>

#include "External/PhysX/PxVehicle.h"

void WheelFrictionCurve::SetToDefault(int curveType)
{
    if (curveType == kForwardCurve)
    {
        m_ExtremumSlip = 0.4f;
        m_ExtremumValue = 1.0f;
        m_AsymptoteSlip = 0.8f;
        m_AsymptoteValue = 0.5f;
        m_Stiffness = 1.0f;
    }
    else if (curveType == kSidewaysCurve)
    {
        m_ExtremumSlip = 0.2f;
        m_ExtremumValue = 1.0f;
        m_AsymptoteSlip = 0.5f;
        m_AsymptoteValue = 0.75f;
        m_Stiffness = 1.0f;
    }
}

bool WheelFrictionCurve::IsFinite() const
{
    return std::isfinite(m_ExtremumSlip) && std::isfinite(m_ExtremumValue) && std::isfinite(m_AsymptoteSlip) &&
           std::isfinite(m_AsymptoteValue) && std::isfinite(m_Stiffness);
}

namespace
{
// The curve's value at a slip: a cubic rise to the extremum, a smooth step
// down (or up) to the asymptote, then flat.
float EvaluateCurve(float slip, const WheelFrictionCurve& curve)
{
    const float x = std::fabs(slip);
    if (x < curve.m_ExtremumSlip)
    {
        const float t = x / curve.m_ExtremumSlip;
        return (t + t * t - t * t * t) * curve.m_ExtremumValue;
    }
    if (x < curve.m_AsymptoteSlip)
    {
        const float t = (x - curve.m_ExtremumSlip) / (curve.m_AsymptoteSlip - curve.m_ExtremumSlip);
        return curve.m_ExtremumValue + (curve.m_AsymptoteValue - curve.m_ExtremumValue) * (3.0f * t * t - 2.0f * t * t * t);
    }
    return curve.m_AsymptoteValue;
}

float SlipSign(float slip)
{
    return slip < 0.0f ? -1.0f : 1.0f;
}
} // namespace

void VehicleComputeTireForce(const void* shaderData, float, float longSlip, float latSlip, float, float, float wheelRadius, float, float,
                             float, float tireLoad, float, float, float& wheelTorque, float& tireLongForceMag, float& tireLatForceMag,
                             float& tireAlignMoment)
{
    static_assert(std::is_same_v<decltype(&VehicleComputeTireForce), physx::PxVehicleComputeTireForce>);
    wheelTorque = 0.0f;
    tireLongForceMag = 0.0f;
    tireLatForceMag = 0.0f;
    tireAlignMoment = 0.0f;
    if (shaderData == nullptr)
        return;
    const WheelFrictionCurve& forward = static_cast<const WheelFrictionCurve*>(shaderData)[0];
    const WheelFrictionCurve& sideways = static_cast<const WheelFrictionCurve*>(shaderData)[1];
    if (!std::isfinite(longSlip) || !std::isfinite(latSlip) || !std::isfinite(tireLoad) || !std::isfinite(wheelRadius) ||
        !forward.IsFinite() || !sideways.IsFinite())
        return;

    float g = SlipSign(longSlip) * EvaluateCurve(longSlip, forward);
    float h = -SlipSign(latSlip) * EvaluateCurve(latSlip, sideways);
    const float gn = g / forward.m_ExtremumValue;
    const float hn = h / sideways.m_ExtremumValue;
    const float w = gn * gn + hn * hn;
    if (w > 1.0f)
    {
        const float scale = 1.0f / std::sqrt(w);
        g *= scale;
        h *= scale;
    }
    const float longForce = g * tireLoad * forward.m_Stiffness;
    const float latForce = h * tireLoad * sideways.m_Stiffness;
    // A curve whose extremum value is 0 gives 0/0 above; answer no force.
    if (!std::isfinite(longForce) || !std::isfinite(latForce))
        return;
    tireLongForceMag = longForce;
    tireLatForceMag = latForce;
    wheelTorque = -longForce * wheelRadius;
}
