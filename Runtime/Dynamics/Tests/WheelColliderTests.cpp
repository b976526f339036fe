// Wheels: the curve and suspension defaults, and the tire model read from a
// wheel's two curves, including values that are not numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Dynamics/Dynamics3/WheelCollider.h"

namespace
{
struct TireForces
{
    float torque;
    float longitudinal;
    float lateral;
    float aligning;
};

struct Curves
{
    WheelFrictionCurve forward;
    WheelFrictionCurve sideways;
    Curves()
    {
        forward.SetToDefault(WheelFrictionCurve::kForwardCurve);
        sideways.SetToDefault(WheelFrictionCurve::kSidewaysCurve);
    }
};

TireForces Tire(const Curves& curves, float longSlip, float latSlip, float load, float radius = 0.5f)
{
    // Inputs the model ignores carry odd values, so that using one shows.
    TireForces out{7.0f, 7.0f, 7.0f, 7.0f};
    VehicleComputeTireForce(&curves.forward, 3.0f, longSlip, latSlip, 0.7f, 11.0f, radius, 1.0f / radius, 123.0f, 9.0f, load, 9.81f,
                            1.0f / 9.81f, out.torque, out.longitudinal, out.lateral, out.aligning);
    return out;
}

void ExpectNoForce(const TireForces& f)
{
    EXPECT_EQ(f.torque, 0.0f);
    EXPECT_EQ(f.longitudinal, 0.0f);
    EXPECT_EQ(f.lateral, 0.0f);
    EXPECT_EQ(f.aligning, 0.0f);
}
} // namespace

TEST(WheelFrictionCurveTest, EachTypeHasItsDefaultsAndAnotherTypeLeavesTheCurve)
{
    WheelFrictionCurve curve;
    curve.SetToDefault(WheelFrictionCurve::kForwardCurve);
    EXPECT_EQ(curve.m_ExtremumSlip, 0.4f);
    EXPECT_EQ(curve.m_ExtremumValue, 1.0f);
    EXPECT_EQ(curve.m_AsymptoteSlip, 0.8f);
    EXPECT_EQ(curve.m_AsymptoteValue, 0.5f);
    EXPECT_EQ(curve.m_Stiffness, 1.0f);
    curve.SetToDefault(WheelFrictionCurve::kSidewaysCurve);
    EXPECT_EQ(curve.m_ExtremumSlip, 0.2f);
    EXPECT_EQ(curve.m_ExtremumValue, 1.0f);
    EXPECT_EQ(curve.m_AsymptoteSlip, 0.5f);
    EXPECT_EQ(curve.m_AsymptoteValue, 0.75f);
    EXPECT_EQ(curve.m_Stiffness, 1.0f);
    curve.m_Stiffness = 2.0f;
    curve.SetToDefault(2);
    curve.SetToDefault(-1);
    EXPECT_EQ(curve.m_ExtremumSlip, 0.2f);
    EXPECT_EQ(curve.m_Stiffness, 2.0f);

    JointSpring spring;
    spring.SetToDefault();
    EXPECT_EQ(spring.spring, 35000.0f);
    EXPECT_EQ(spring.damper, 4500.0f);
    EXPECT_EQ(spring.targetPosition, 0.5f);
}

TEST(VehicleTireForceTest, TheForwardCurveRisesPeaksAndFallsToItsAsymptote)
{
    const Curves curves;
    const struct
    {
        float slip;
        float force;
    } cases[] = {{0.0f, 0.0f}, {0.2f, 625.0f}, {0.4f, 1000.0f}, {0.6f, 750.0f}, {1.0f, 500.0f}, {-0.2f, -625.0f}, {-1.0f, -500.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.slip);
        const TireForces f = Tire(curves, c.slip, 0.0f, 1000.0f, 0.5f);
        EXPECT_NEAR(f.longitudinal, c.force, 0.01f);
        EXPECT_NEAR(f.torque, -c.force * 0.5f, 0.01f);
        EXPECT_EQ(f.lateral, 0.0f);
        EXPECT_EQ(f.aligning, 0.0f);
    }
}

TEST(VehicleTireForceTest, TheLateralForceOpposesTheSlipAndScalesWithStiffnessAndLoad)
{
    Curves curves;
    curves.sideways.m_Stiffness = 2.0f;
    // Sideways curve at 0.1: t = 0.5, 0.625 of the extremum value.
    const TireForces right = Tire(curves, 0.0f, 0.1f, 400.0f);
    EXPECT_NEAR(right.lateral, -0.625f * 400.0f * 2.0f, 0.01f);
    EXPECT_EQ(right.longitudinal, 0.0f);
    EXPECT_EQ(right.torque, 0.0f);
    EXPECT_NEAR(Tire(curves, 0.0f, -0.1f, 400.0f).lateral, 500.0f, 0.01f);
    // Past the asymptote the value stays flat.
    EXPECT_NEAR(Tire(curves, 0.0f, 3.0f, 400.0f).lateral, -0.75f * 400.0f * 2.0f, 0.01f);
}

TEST(VehicleTireForceTest, BothSlipsAtTheirExtremumShareTheFrictionEllipse)
{
    const Curves curves;
    const TireForces f = Tire(curves, 0.4f, 0.2f, 1000.0f, 0.3f);
    const float scaled = 1000.0f / std::sqrt(2.0f);
    EXPECT_NEAR(f.longitudinal, scaled, 0.01f);
    EXPECT_NEAR(f.lateral, -scaled, 0.01f);
    EXPECT_NEAR(f.torque, -scaled * 0.3f, 0.01f);
    // Inside the ellipse nothing is scaled.
    const TireForces inside = Tire(curves, 0.2f, 0.1f, 1000.0f);
    EXPECT_NEAR(inside.longitudinal, 625.0f, 0.01f);
    EXPECT_NEAR(inside.lateral, -625.0f, 0.01f);
}

TEST(VehicleTireForceTest, ValuesThatAreNotNumbersAnswerNoForce)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Curves good;
    const struct
    {
        float longSlip, latSlip, load, radius;
    } inputs[] = {{nan, 0.1f, 1000.0f, 0.5f},  {0.1f, nan, 1000.0f, 0.5f}, {0.1f, 0.1f, nan, 0.5f},   {inf, 0.1f, 1000.0f, 0.5f},
                  {0.1f, -inf, 1000.0f, 0.5f}, {0.1f, 0.1f, inf, 0.5f},    {0.1f, 0.1f, 1000.0f, nan}};
    for (const auto& in : inputs)
    {
        SCOPED_TRACE(testing::Message() << in.longSlip << " " << in.latSlip << " " << in.load << " " << in.radius);
        ExpectNoForce(Tire(good, in.longSlip, in.latSlip, in.load, in.radius));
    }

    // A curve with a value that is not a number, in either curve, gives none.
    float WheelFrictionCurve::*fields[] = {&WheelFrictionCurve::m_ExtremumSlip, &WheelFrictionCurve::m_ExtremumValue,
                                           &WheelFrictionCurve::m_AsymptoteSlip, &WheelFrictionCurve::m_AsymptoteValue,
                                           &WheelFrictionCurve::m_Stiffness};
    for (float WheelFrictionCurve::*field : fields)
    {
        Curves bad;
        bad.forward.*field = nan;
        ExpectNoForce(Tire(bad, 0.6f, 0.3f, 1000.0f));
        Curves badSide;
        badSide.sideways.*field = nan;
        ExpectNoForce(Tire(badSide, 0.6f, 0.3f, 1000.0f));
    }

    // An extremum value of 0 would divide 0 by 0 in the ellipse.
    Curves flat;
    flat.forward.m_ExtremumValue = 0.0f;
    const TireForces f = Tire(flat, 0.0f, 0.0f, 1000.0f);
    EXPECT_TRUE(std::isfinite(f.longitudinal));
    EXPECT_TRUE(std::isfinite(f.lateral));
    EXPECT_TRUE(std::isfinite(f.torque));
}
