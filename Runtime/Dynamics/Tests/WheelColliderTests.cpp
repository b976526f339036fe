// Wheels: the curve and suspension defaults, the tire model read from a
// wheel's two curves (values that are not numbers included), the stored form,
// wheels joining and leaving their body's vehicle, placement and sprung
// masses, the setters, driving and the queries.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxVehicle.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsConversions.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManagerVehicles.h"
#include "Runtime/Dynamics/Dynamics3/WheelCollider.h"
#include "Runtime/Dynamics/Tests/StepTestSupport.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// Tests wheels at three depths: the tire model called as a plain function, wheels whose vehicle
// data is read without a step, and whole cars driven over a ground box. Tire and ExpectNoForce
// serve the first, WheelColliderTest the second, and VehicleStepTest builds on it with a ground
// and MakeCar. A wheel joins the vehicle of the body above it, so the body must exist before the
// wheel is added. The vehicle list, the wheel total and the query block are globals compared with
// exact values, so a test that adds vehicles by hand must also remove them.
struct TireForces
{
    float torque;
    float longitudinal;
    float lateral;
    float aligning;
};

// The tire function is handed only the address of the forward curve, yet the sideways values
// change its results. The two curves must therefore stay next to each other and in this order.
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

// Runs the tire model once with friction from the given curves. The outputs start at 7, so one
// that the model leaves unwritten fails a check for zero. The radius is also passed as its
// reciprocal, which means a radius that is not a number spoils both inputs.
TireForces Tire(const Curves& curves, float longSlip, float latSlip, float load, float radius = 0.5f)
{
    // Inputs the model ignores carry odd values, so that using one shows.
    TireForces out{7.0f, 7.0f, 7.0f, 7.0f};
    VehicleComputeTireForce(&curves.forward, 3.0f, longSlip, latSlip, 0.7f, 11.0f, radius, 1.0f / radius, 123.0f, 9.0f, load, 9.81f,
                            1.0f / 9.81f, out.torque, out.longitudinal, out.lateral, out.aligning);
    return out;
}

// Compares exactly rather than within a tolerance. A result that is not a number fails too, since
// it equals nothing.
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
    // The changed stiffness is a marker: 2 and -1 name no curve type, and a reset to either set of
    // defaults would bring it back to 1.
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
        // At slip 0.2, halfway to the extremum, the force is 625 of 1000 and not 500, so the rise
        // is no straight line. At 0.6, halfway between extremum and asymptote, it is 750, the
        // middle of 1000 and 500. Past 0.8 it stays at 500, and a negative slip mirrors the sign.
        float slip;
        float force;
    } cases[] = {{0.0f, 0.0f}, {0.2f, 625.0f}, {0.4f, 1000.0f}, {0.6f, 750.0f}, {1.0f, 500.0f}, {-0.2f, -625.0f}, {-1.0f, -500.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.slip);
        const TireForces f = Tire(curves, c.slip, 0.0f, 1000.0f, 0.5f);
        EXPECT_NEAR(f.longitudinal, c.force, 0.01f);
        // The torque on the wheel is the reaction to the ground force: 625 at a radius of 0.5
        // gives -312.5.
        EXPECT_NEAR(f.torque, -c.force * 0.5f, 0.01f);
        EXPECT_EQ(f.lateral, 0.0f);
        EXPECT_EQ(f.aligning, 0.0f);
    }
}

TEST(VehicleTireForceTest, TheLateralForceOpposesTheSlipAndScalesWithStiffnessAndLoad)
{
    Curves curves;
    // Only the sideways curve is stiffened, which shows that each direction uses its own
    // stiffness.
    curves.sideways.m_Stiffness = 2.0f;
    // Sideways curve at 0.1: t = 0.5, 0.625 of the extremum value.
    const TireForces right = Tire(curves, 0.0f, 0.1f, 400.0f);
    // 0.625 × 400 × 2 gives 500, with the sign against the slip.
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
    // Each slip alone would give its full 1000. Together they reach √2 times the ellipse's edge,
    // so both forces are divided by √2, to about 707. The torque follows the reduced force: 707 ×
    // 0.3 is about 212.
    const float scaled = 1000.0f / std::sqrt(2.0f);
    EXPECT_NEAR(f.longitudinal, scaled, 0.01f);
    EXPECT_NEAR(f.lateral, -scaled, 0.01f);
    EXPECT_NEAR(f.torque, -scaled * 0.3f, 0.01f);
    // Inside the ellipse nothing is scaled.
    const TireForces inside = Tire(curves, 0.2f, 0.1f, 1000.0f);
    // 0.625² + 0.625² is about 0.78, below 1, so both forces keep their full size.
    EXPECT_NEAR(inside.longitudinal, 625.0f, 0.01f);
    EXPECT_NEAR(inside.lateral, -625.0f, 0.01f);
}

TEST(VehicleTireForceTest, ValuesThatAreNotNumbersAnswerNoForce)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Curves good;
    // Each row spoils one input and leaves the others at values that would give a force, so a zero
    // result can only come from the refusal. Infinite slips and loads are refused like values that
    // are not numbers.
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
    // The member pointers spoil one field at a time, first in the forward and then in the sideways
    // curve. The slips 0.6 and 0.3 lie between extremum and asymptote of their curves (0.4 to 0.8
    // and 0.2 to 0.5), where both ends shape the result.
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
    // With no slip and no peak the share of the ellipse is 0 / 0. The test asks only for finite
    // forces, not for a certain value.
    flat.forward.m_ExtremumValue = 0.0f;
    const TireForces f = Tire(flat, 0.0f, 0.0f, 1000.0f);
    EXPECT_TRUE(std::isfinite(f.longitudinal));
    EXPECT_TRUE(std::isfinite(f.lateral));
    EXPECT_TRUE(std::isfinite(f.torque));
}

namespace
{
// Compared with the whole logged text, so it must match letter for letter, the full stop included.
const char* const kRequiresBody = "WheelCollider requires an attached Rigidbody to function.";
const char* const kTooManyWheels = "Could not create wheel collider.  Maximum number of wheels per actor is 20.";

// A wheel as its stored form lays it out, field by field.
struct StoredWheel
{
    // Left empty, so the wheel read from this form belongs to no object and joins no vehicle.
    PPtr<Object> gameObject;
    // The values from here on differ from a new wheel's, such as radius 0.5, travel 0.3 and mass
    // 20, so a field skipped in reading would show.
    Vector3f center = Vector3f(0.1f, 0.2f, 0.3f);
    float radius = 0.7f;
    JointSpring spring{20000.0f, 1000.0f, 0.25f};
    float suspensionDistance = 0.4f;
    float forcePoint = 0.05f;
    float mass = 30.0f;
    float damping = 0.5f;
    WheelFrictionCurve forward{0.3f, 1.5f, 0.9f, 0.6f, 2.0f};
    WheelFrictionCurve sideways{0.1f, 1.2f, 0.4f, 0.8f, 3.0f};
    bool enabled = false;
    static const char* GetTypeString() { return "WheelCollider"; }
    // The order of these calls is the layout of the bytes. Moving, adding or dropping one shifts
    // whatever follows it, and the wheel would then read wrong values.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(center, "m_Center");
        transfer.Transfer(radius, "m_Radius");
        transfer.Transfer(spring, "m_SuspensionSpring");
        transfer.Transfer(suspensionDistance, "m_SuspensionDistance");
        transfer.Transfer(forcePoint, "m_ForceAppPointDistance");
        transfer.Transfer(mass, "m_Mass");
        transfer.Transfer(damping, "m_WheelDampingRate");
        transfer.Transfer(forward, "m_ForwardFriction");
        transfer.Transfer(sideways, "m_SidewaysFriction");
        transfer.Transfer(enabled, "m_Enabled");
        // Pads after the one-byte flag. Without it the size would differ from that of a form which
        // ends aligned.
        transfer.Align();
    }
};

class WheelColliderTest : public SceneStepTest
{
public:
    // Unlike the base class's set-up this has no guard, so it runs for each suite built on the
    // class and rebuilds the table each time. The registrations have to be complete before the
    // last call.
    static void SetUpTestSuite()
    {
        SceneStepTest::SetUpTestSuite();
        // Building the handler table forgets the registrations it was built
        // from, so every class this suite needs registers again first.
        Rigidbody::InitializeClass();
        Collider::InitializeClass();
        MeshCollider::InitializeClass();
        WheelCollider::InitializeClass();
        GameObject::InitializeMessageHandlers();
    }

protected:
    // Call this before Wheel: a wheel looks for its body when it is added, and logs an error if
    // there is none.
    Rigidbody& Body(GameObject& go, float mass = 1000.0f)
    {
        Rigidbody& body = Add<Rigidbody>(go);
        body.SetMass(mass);
        return body;
    }
    // Parent and position are set before the component is added, because adding it already joins
    // the vehicle and places the wheel from its transform.
    WheelCollider& Wheel(const char* name, Transform& parent, const Vector3f& at)
    {
        GameObject& go = Make(name, &parent);
        go.GetTransform().SetLocalPosition(at);
        return Add<WheelCollider>(go);
    }
    // Null until a wheel has joined and again after the last one has left. Another wheel joining
    // can replace the vehicle, so fetch it anew instead of keeping the pointer across such a
    // change.
    static physx::PxVehicleNoDrive* Vehicle(const Rigidbody& body) { return static_cast<physx::PxVehicleNoDrive*>(body.m_Vehicle); }
};
} // namespace

TEST_F(WheelColliderTest, TheStoredFormHoldsNoMaterialOrTriggerAndReadsInItsOrder)
{
    StoredWheel stored;
    // Made outside Make, so the fixture does not know it and the test has to destroy it itself.
    WheelCollider* wheel = ProduceObject<WheelCollider>();
    ReadObjectFromBytes(*wheel, WriteToBytes(stored));
    ExpectNear(wheel->GetCenter(), stored.center);
    EXPECT_EQ(wheel->GetRadius(), 0.7f);
    EXPECT_EQ(wheel->GetSuspensionSpring().spring, 20000.0f);
    EXPECT_EQ(wheel->GetSuspensionSpring().targetPosition, 0.25f);
    EXPECT_EQ(wheel->GetSuspensionDistance(), 0.4f);
    EXPECT_EQ(wheel->GetForceAppPointDistance(), 0.05f);
    EXPECT_EQ(wheel->GetMass(), 30.0f);
    EXPECT_EQ(wheel->GetWheelDampingRate(), 0.5f);
    EXPECT_EQ(wheel->GetForwardFriction().m_Stiffness, 2.0f);
    EXPECT_EQ(wheel->GetSidewaysFriction().m_ExtremumValue, 1.2f);
    EXPECT_FALSE(wheel->GetEnabled());
    // Equal sizes show that the wheel writes no further field, such as a material or a trigger
    // flag.
    EXPECT_EQ(WriteObjectToBytes(*wheel).size(), WriteToBytes(stored).size());
    EXPECT_EQ(wheel->GetWheelIndex(), -1);
    DestroySingleObject(wheel);
}

TEST_F(WheelColliderTest, AChildWheelJoinsItsAncestorsVehiclePlacedWithoutTheScalesBetween)
{
    GameObject& car = Make("car");
    // The car stands away from the origin, so an offset measured in world space instead of the
    // body's would show.
    car.GetTransform().SetPosition(Vector3f(5.0f, 2.0f, 0.0f));
    Rigidbody& body = Body(car);
    GameObject& axle = Make("axle", &car.GetTransform());
    axle.GetTransform().SetLocalPosition(Vector3f(1.0f, 0.0f, 2.0f));
    // A quarter turn about the vertical axis takes the wheel's (0, -0.5, 1) to (1, -0.5, 0). With
    // the axle's (1, 0, 2) that makes (2, -0.5, 2).
    axle.GetTransform().SetLocalRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 90.0f * kTestDegree));
    axle.GetTransform().SetLocalScale(Vector3f(3.0f, 3.0f, 3.0f));
    WheelCollider& wheel = Wheel("wheel", axle.GetTransform(), Vector3f(0.0f, -0.5f, 1.0f));

    ASSERT_TRUE(wheel.IsInitialized());
    EXPECT_EQ(wheel.GetRigidbody(), &body);
    EXPECT_EQ(wheel.GetWheelIndex(), 0);
    EXPECT_EQ(body.m_VehicleIndex, 0);
    ASSERT_EQ(gVehicles.size(), 1u);
    EXPECT_EQ(gVehicles[0], Vehicle(body));
    // (1, 0, 2) + the axle's turn of (0, -0.5, 1), unscaled; then the rest
    // position, half of the travel (scaled by the wheel's world scale) down.
    const physx::PxVehicleWheelsSimData& sim = Vehicle(body)->mWheelsSimData;
    ExpectNear(FromPx(sim.getWheelCentreOffset(0)), Vector3f(2.0f, -0.5f - 0.45f, 2.0f));
    // The place ignores the scale of 3, but the wheel's own size does not: 0.5 × 3 = 1.5. The
    // travel grows likewise, to 0.9, and half of it is the droop of 0.45.
    EXPECT_NEAR(sim.getWheelData(0).mRadius, 1.5f, 1e-5f);
    EXPECT_NEAR(sim.getSuspensionData(0).mMaxDroop, 0.45f, 1e-5f);
    // A single wheel carries the body's whole mass.
    EXPECT_NEAR(wheel.GetSprungMass(), 1000.0f, 0.01f);
    // The wheel's ray carries its layer, itself and its vehicle.
    const physx::PxFilterData data = sim.getSceneQueryFilterData(0);
    // The collider's address is split over two words of the filter data and has to be put together
    // again.
    EXPECT_EQ(Collider::WordsToPointer(data.word1, data.word3), &wheel);
    // The upper half of the word holds the vehicle's index plus one, so the first vehicle, index
    // 0, has 1 there.
    EXPECT_EQ(data.word2, 1u << 16);
    // A new layer must reach the ray's filter data at once, without the wheel joining again.
    wheel.GetGameObject().SetLayer(9);
    EXPECT_EQ(Vehicle(body)->mWheelsSimData.getSceneQueryFilterData(0).word0, 9u);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(WheelColliderTest, AWheelWithoutABodyLogsAndReadsNothing)
{
    GameObject& go = Make("loose");
    WheelCollider& wheel = Add<WheelCollider>(go);
    // Every attempt to join logs once.
    log.Clear();
    wheel.SetEnabled(false);
    wheel.SetEnabled(true);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{kRequiresBody});
    EXPECT_FALSE(wheel.IsInitialized());
    // Torque and steering are held by the vehicle, so without one these calls leave nothing behind
    // and the getters answer 0.
    wheel.SetMotorTorque(100.0f);
    wheel.SetSteerAngle(10.0f);
    wheel.SetBrakeTorque(5.0f);
    EXPECT_EQ(wheel.GetMotorTorque(), 0.0f);
    EXPECT_EQ(wheel.GetBrakeTorque(), 0.0f);
    EXPECT_EQ(wheel.GetSteerAngle(), 0.0f);
    EXPECT_EQ(wheel.GetRpm(), 0.0f);
    EXPECT_EQ(wheel.GetSprungMass(), 0.0f);
    EXPECT_FALSE(wheel.IsGrounded());
    WheelHit hit;
    EXPECT_FALSE(wheel.GetGroundHit(hit));
    // The 7s show that the call leaves its output alone when there is no body. The rotation
    // pointer may be null.
    Vector3f position(7.0f, 7.0f, 7.0f);
    wheel.GetWorldPose(&position, nullptr);
    ExpectNear(position, Vector3f(7.0f, 7.0f, 7.0f));
}

TEST_F(WheelColliderTest, TwentyWheelsFillABodyAndAFreedSlotIsTakenWithoutANewVehicle)
{
    GameObject& car = Make("car");
    Rigidbody& body = Body(car);
    std::vector<WheelCollider*> wheels;
    // The wheels stand in a grid of five by four, so no two share a place; number 7 stands at (2,
    // 0, 1).
    for (int i = 0; i < 20; ++i)
        wheels.push_back(&Wheel("wheel", car.GetTransform(), Vector3f(static_cast<float>(i % 5), 0.0f, static_cast<float>(i / 5))));
    EXPECT_EQ(Vehicle(body)->getNbWheels(), 20u);
    EXPECT_EQ(gNumVehicleWheels, 20);
    EXPECT_TRUE(log.Errors().empty());
    // One wheel over the limit is refused and logged, and the twenty already there stay as they
    // are.
    WheelCollider& extra = Wheel("extra", car.GetTransform(), Vector3f());
    EXPECT_GE(log.Count(kTooManyWheels), 1);
    EXPECT_FALSE(extra.IsInitialized());
    EXPECT_EQ(Vehicle(body)->getNbWheels(), 20u);
    EXPECT_EQ(extra.GetMotorTorque(), 0.0f);
    // Attached but not set up: its world pose is the body's.
    car.GetTransform().SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    car.GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 0.5f));
    Vector3f position;
    Quaternionf rotation;
    extra.GetWorldPose(&position, &rotation);
    ExpectNear(position, Vector3f(1.0f, 2.0f, 3.0f));
    ExpectSameRotation(rotation, car.GetTransform().GetRotation());

    // Kept so that the end of the test can tell whether the same vehicle is still in use.
    physx::PxVehicleNoDrive* vehicle = Vehicle(body);
    log.Clear();
    // With others still in the vehicle, a leaving wheel's slot is only marked as disabled. The
    // vehicle is not rebuilt.
    wheels[7]->SetEnabled(false);
    EXPECT_TRUE(vehicle->mWheelsSimData.getIsWheelDisabled(7));
    // The refused wheel does not try again by itself when a slot falls free. Switching it off and
    // on makes it try, and it takes slot 7.
    extra.SetEnabled(false);
    extra.SetEnabled(true);
    EXPECT_EQ(extra.GetWheelIndex(), 7);
    EXPECT_EQ(Vehicle(body), vehicle);
    // The slot must name its new owner, or what is found for it would be credited to the wheel
    // that left.
    EXPECT_EQ(vehicle->mWheelsDynData.getUserData(7), &extra);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(WheelColliderTest, TheLastWheelLeavingTakesTheVehicleAway)
{
    GameObject& car = Make("car");
    Rigidbody& body = Body(car);
    WheelCollider& a = Wheel("a", car.GetTransform(), Vector3f(1.0f, 0.0f, 0.0f));
    WheelCollider& b = Wheel("b", car.GetTransform(), Vector3f(-1.0f, 0.0f, 0.0f));
    EXPECT_EQ(Vehicle(body)->getNbWheels(), 2u);
    // Two wheels count as four, since the total goes up in whole blocks of four.
    EXPECT_EQ(gNumVehicleWheels, 4);
    // Destroying the object and disabling the component are two ways for a wheel to leave; the
    // test uses one for each wheel.
    DestroyObjectHighLevel(&a.GetGameObject());
    EXPECT_NE(Vehicle(body), nullptr);
    EXPECT_EQ(body.m_VehicleIndex, 0);
    b.SetEnabled(false);
    EXPECT_EQ(Vehicle(body), nullptr);
    EXPECT_EQ(body.m_VehicleIndex, -1);
    EXPECT_TRUE(gVehicles.empty());
    EXPECT_EQ(gNumVehicleWheels, 0);
    // The body's reports stay with it for the next vehicle.
    EXPECT_NE(body.m_WheelQueryResults, nullptr);
    // Joining again builds a new vehicle, which takes index 0 as the list is empty.
    b.SetEnabled(true);
    EXPECT_EQ(body.m_VehicleIndex, 0);
}

TEST_F(WheelColliderTest, SprungMassesBalanceTheBodyOrAreSharedEquallyWhenOneWouldBeNegative)
{
    GameObject& car = Make("car");
    // The moments must balance: the front pair's load × 1 equals the rear pair's × 2, and together
    // they make 1200. That gives 800 and 400, so 400 and 200 a wheel.
    Rigidbody& body = Body(car, 1200.0f);
    // Front wheels 1 ahead, rear wheels 2 behind the centre of mass: the
    // front carries two thirds.
    WheelCollider* wheels[] = {
        &Wheel("fl", car.GetTransform(), Vector3f(-1.0f, 0.0f, 1.0f)), &Wheel("fr", car.GetTransform(), Vector3f(1.0f, 0.0f, 1.0f)),
        &Wheel("rl", car.GetTransform(), Vector3f(-1.0f, 0.0f, -2.0f)), &Wheel("rr", car.GetTransform(), Vector3f(1.0f, 0.0f, -2.0f))};
    EXPECT_NEAR(wheels[0]->GetSprungMass(), 400.0f, 0.5f);
    EXPECT_NEAR(wheels[1]->GetSprungMass(), 400.0f, 0.5f);
    EXPECT_NEAR(wheels[2]->GetSprungMass(), 200.0f, 0.5f);
    EXPECT_NEAR(wheels[3]->GetSprungMass(), 200.0f, 0.5f);

    // Three wheels all on one side of the centre of mass.
    GameObject& cart = Make("cart");
    // With every wheel at x of 1 or more, balance about the centre would need a negative load
    // somewhere. The mass is then split evenly: 12 / 3 = 4.
    Body(cart, 12.0f);
    WheelCollider* side[] = {&Wheel("a", cart.GetTransform(), Vector3f(1.0f, 0.0f, 0.0f)),
                             &Wheel("b", cart.GetTransform(), Vector3f(2.0f, 0.0f, 1.0f)),
                             &Wheel("c", cart.GetTransform(), Vector3f(2.0f, 0.0f, -1.0f))};
    for (WheelCollider* wheel : side)
        EXPECT_NEAR(wheel->GetSprungMass(), 4.0f, 1e-4f);

    // The body's mass change shares out again.
    body.SetMass(600.0f);
    // Half the mass with the same places: two thirds of 600 is 400 for the front pair, so 200
    // each.
    EXPECT_NEAR(wheels[0]->GetSprungMass(), 200.0f, 0.5f);
}

TEST_F(WheelColliderTest, SettersStoreTheirValuesAndFeedASetUpWheel)
{
    GameObject& car = Make("car");
    Rigidbody& body = Body(car);
    WheelCollider& wheel = Wheel("wheel", car.GetTransform(), Vector3f(0.0f, 0.0f, 1.0f));
    // The reference stays good through the test because no wheel joins or leaves, so the setters'
    // effect can be read straight from the live vehicle.
    const physx::PxVehicleWheelsSimData& sim = Vehicle(body)->mWheelsSimData;

    // A mass of 0 is raised to a small minimum, and so is the damping rate below. The getter and
    // the vehicle both show the raised value.
    wheel.SetMass(0.0f);
    EXPECT_EQ(wheel.GetMass(), 0.00001f);
    EXPECT_EQ(sim.getWheelData(0).mMass, 0.00001f);
    wheel.SetWheelDampingRate(0.0f);
    EXPECT_EQ(wheel.GetWheelDampingRate(), 0.001f);
    EXPECT_EQ(sim.getWheelData(0).mDampingRate, 0.001f);
    // A usable mass comes back first, as the moment of inertia below is half the mass times the
    // radius squared: 0.5 × 20 × 0.4² = 1.6.
    wheel.SetMass(20.0f);
    wheel.SetRadius(0.4f);
    EXPECT_EQ(sim.getWheelData(0).mRadius, 0.4f);
    EXPECT_NEAR(sim.getWheelData(0).mMOI, 0.5f * 20.0f * 0.16f, 1e-5f);
    wheel.SetForceAppPointDistance(0.1f);
    // Force point: centre + (radius - force point) down.
    EXPECT_NEAR(sim.getSuspForceAppPointOffset(0).y, sim.getWheelCentreOffset(0).y - 0.3f, 1e-5f);
    // A target of 0.25 leaves a quarter of the 0.3 travel, 0.075, as droop and the other 0.225 as
    // compression. The wheel's rest centre therefore lies 0.225 below its own centre.
    JointSpring spring{10000.0f, 800.0f, 0.25f};
    wheel.SetSuspensionSpring(spring);
    EXPECT_EQ(sim.getSuspensionData(0).mSpringStrength, 10000.0f);
    EXPECT_NEAR(sim.getSuspensionData(0).mMaxCompression, 0.75f * 0.3f, 1e-5f);
    EXPECT_NEAR(sim.getSuspensionData(0).mMaxDroop, 0.25f * 0.3f, 1e-5f);
    EXPECT_NEAR(sim.getWheelCentreOffset(0).y, -0.75f * 0.3f, 1e-5f);
    wheel.SetCenter(Vector3f(0.0f, 1.0f, 0.0f));
    // Moving the centre keeps the suspension's share: 1 - 0.225 = 0.775.
    EXPECT_NEAR(sim.getWheelCentreOffset(0).y, 1.0f - 0.75f * 0.3f, 1e-5f);

    // Values that are not numbers never reach the vehicle.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    wheel.SetRadius(nan);
    wheel.SetMass(nan);
    // Only the strength is spoiled here; the vehicle must go on with the 10000 it had.
    spring.spring = nan;
    wheel.SetSuspensionSpring(spring);
    EXPECT_TRUE(std::isfinite(sim.getWheelData(0).mRadius));
    EXPECT_TRUE(std::isfinite(sim.getWheelData(0).mMOI));
    EXPECT_EQ(sim.getSuspensionData(0).mSpringStrength, 10000.0f);
    EXPECT_TRUE(std::isfinite(wheel.GetSprungMass()));
}

TEST_F(WheelColliderTest, DrivingLivesInTheVehicleAndReadsBackInDegreesAndRpm)
{
    GameObject& car = Make("car");
    Rigidbody& body = Body(car);
    WheelCollider& wheel = Wheel("wheel", car.GetTransform(), Vector3f(0.0f, 0.0f, 1.0f));
    wheel.SetSteerAngle(90.0f);
    EXPECT_NEAR(wheel.GetSteerAngle(), 90.0f, 1e-4f);
    // The component speaks in degrees and the vehicle in radians: 90 degrees are π / 2.
    EXPECT_NEAR(Vehicle(body)->getSteerAngle(0), 1.5707963f, 1e-6f);
    wheel.SetMotorTorque(250.0f);
    wheel.SetBrakeTorque(40.0f);
    EXPECT_EQ(wheel.GetMotorTorque(), 250.0f);
    EXPECT_EQ(wheel.GetBrakeTorque(), 40.0f);
    // 2π radians a second are one turn a second, so 60 a minute.
    Vehicle(body)->mWheelsDynData.setWheelRotationSpeed(0, 6.2831853f);
    EXPECT_NEAR(wheel.GetRpm(), 60.0f, 1e-4f);

    // A torque given before the wheel is set up is gone once it is.
    WheelCollider& late = Wheel("late", car.GetTransform(), Vector3f(0.0f, 0.0f, -1.0f));
    // The wheel is taken out first, so that the torque is given while there is no slot to hold it.
    late.SetEnabled(false);
    late.SetMotorTorque(300.0f);
    late.SetEnabled(true);
    ASSERT_TRUE(late.IsInitialized());
    EXPECT_EQ(late.GetMotorTorque(), 0.0f);
    // The rebuilt vehicle carries the first wheel's spin over.
    EXPECT_NEAR(wheel.GetRpm(), 60.0f, 1e-4f);
}

TEST_F(WheelColliderTest, SubStepsAreSetForTheWholeVehicleOrRefused)
{
    GameObject& car = Make("car");
    Rigidbody& body = Body(car);
    WheelCollider& wheel = Wheel("wheel", car.GetTransform(), Vector3f());
    const physx::PxVehicleWheelsSimData& sim = Vehicle(body)->mWheelsSimData;
    EXPECT_EQ(sim.getSubStepThreshold(), 5.0f);
    EXPECT_EQ(sim.getSubStepsBelow(), 5u);
    EXPECT_EQ(sim.getSubStepsAbove(), 1u);
    wheel.ConfigureVehicleSubsteps(8.0f, 10, 2);
    EXPECT_EQ(sim.getSubStepThreshold(), 8.0f);
    EXPECT_EQ(sim.getSubStepsBelow(), 10u);
    // Each row has one value that is not allowed, next to others that differ from the 8, 10 and 2
    // in force. Had a refused call stored part of its values, the checks below would show it.
    const struct
    {
        float threshold;
        int below, above;
    } bad[] = {{0.0f, 3, 1}, {5.0f, 0, 1}, {5.0f, 3, 0}};
    for (const auto& c : bad)
        wheel.ConfigureVehicleSubsteps(c.threshold, c.below, c.above);
    EXPECT_EQ(log.Count("Invalid configuration of vehicle substeps."), 3);
    EXPECT_EQ(sim.getSubStepThreshold(), 8.0f);
    EXPECT_EQ(sim.getSubStepsAbove(), 2u);
}

TEST_F(WheelColliderTest, AWheelMovedUnderAnotherBodyJoinsThatOnesVehicle)
{
    GameObject& first = Make("first");
    Rigidbody& a = Body(first);
    GameObject& second = Make("second");
    Rigidbody& b = Body(second);
    WheelCollider& wheel = Wheel("wheel", first.GetTransform(), Vector3f());
    EXPECT_EQ(wheel.GetRigidbody(), &a);
    // The change of parent alone has to do it: the wheel leaves the first body's vehicle, which is
    // empty then and goes away, and joins one on the second body.
    wheel.GetGameObject().GetTransform().SetParent(&second.GetTransform(), kKeepLocalValues);
    EXPECT_EQ(wheel.GetRigidbody(), &b);
    EXPECT_EQ(Vehicle(a), nullptr);
    EXPECT_NE(Vehicle(b), nullptr);
    // Index 0 again, since the first body's vehicle no longer takes up a place in the list.
    EXPECT_EQ(b.m_VehicleIndex, 0);
}

namespace
{
// A 1000 kg car: a 2 × 0.5 × 4 box on four wheels 0.3 below its centre,
// radius 0.35; at rest its centre stands 0.8 above the ground.
const float kCarRestHeight = 0.8f;

// Plain pointers to objects that the fixture destroys. The wheels come front pair first, then rear
// pair, left before right in each.
struct Car
{
    Rigidbody* body = nullptr;
    WheelCollider* wheels[4] = {};
};
} // namespace

class VehicleStepTest : public WheelColliderTest
{
protected:
    // The base set-up goes first, as it makes the job system and the time manager. The ground is 1
    // thick and centred at -0.5, which puts its top at height 0.
    void SetUp() override
    {
        WheelColliderTest::SetUp();
        m_Ground = &Make("ground");
        m_Ground->GetTransform().SetPosition(Vector3f(0.0f, -0.5f, 0.0f));
        Add<BoxCollider>(*m_Ground).SetSize(Vector3f(200.0f, 1.0f, 200.0f));
    }
    // Builds the car around the point given. Standing on its wheels it has its centre at 0.3 to
    // the wheel objects, plus 0.15 of half the travel, plus the radius of 0.35, which makes 0.8.
    // The body is added before the wheels, so that they find it.
    Car MakeCar(const Vector3f& at)
    {
        Car car;
        GameObject& go = Make("car");
        go.GetTransform().SetPosition(at);
        Add<BoxCollider>(go).SetSize(Vector3f(2.0f, 0.5f, 4.0f));
        car.body = &Body(go);
        // Symmetric about the centre, so each wheel carries a quarter of the mass, 250 kg. Forward
        // is towards positive z.
        const Vector3f corners[] = {{-0.9f, -0.3f, 1.5f}, {0.9f, -0.3f, 1.5f}, {-0.9f, -0.3f, -1.5f}, {0.9f, -0.3f, -1.5f}};
        for (int i = 0; i < 4; ++i)
        {
            car.wheels[i] = &Wheel("wheel", go.GetTransform(), corners[i]);
            car.wheels[i]->SetRadius(0.35f);
        }
        return car;
    }
    // Each step is 0.02 s, so 50 steps make one second.
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            manager->FixedUpdate();
    }
    GameObject* m_Ground = nullptr;
};

TEST_F(VehicleStepTest, ACarSettlesAtItsSuspensionsRestAndAMotorDrivesItForward)
{
    // Starts 0.05 too high, so the suspension has to bring the car down to its rest height.
    Car car = MakeCar(Vector3f(0.0f, kCarRestHeight + 0.05f, 0.0f));
    Steps(150);
    const Vector3f rest = car.body->GetPosition();
    // Within 2 % of the suspension's travel of the rest position.
    EXPECT_NEAR(rest.y, kCarRestHeight, 0.02f * 0.3f);
    EXPECT_NEAR(rest.x, 0.0f, 1e-3f);
    EXPECT_NEAR(rest.z, 0.0f, 1e-3f);
    float load = 0.0f;
    for (WheelCollider* wheel : car.wheels)
    {
        EXPECT_TRUE(wheel->IsGrounded());
        WheelHit hit;
        ASSERT_TRUE(wheel->GetGroundHit(hit));
        EXPECT_EQ(hit.collider, m_Ground->QueryComponent<Collider>());
        ExpectNear(hit.normal, Vector3f(0.0f, 1.0f, 0.0f));
        ExpectNear(hit.forwardDir, Vector3f(0.0f, 0.0f, 1.0f), 1e-3f);
        load += hit.force;
    }
    // At rest the four wheels together carry the weight, 9810 N, whatever the split between them.
    EXPECT_NEAR(load, 1000.0f * 9.81f, 0.02f * 1000.0f * 9.81f);
    // The world pose of a wheel at rest: its centre 0.15 below its object.
    Vector3f position;
    Quaternionf rotation;
    car.wheels[0]->GetWorldPose(&position, &rotation);
    ExpectNear(position, Vector3f(-0.9f, rest.y - 0.45f, 1.5f), 0.01f);

    // Only the rear pair is driven.
    car.wheels[2]->SetMotorTorque(400.0f);
    car.wheels[3]->SetMotorTorque(400.0f);
    Steps(50);
    const Vector3f velocity = car.body->GetVelocity();
    // 800 / 0.35 is about 2290 N, which would bring 1000 kg to about 2.3 m/s in a second. The
    // bound leaves ample room for slip and for the spin of the wheels.
    EXPECT_GT(velocity.z, 0.5f);
    EXPECT_NEAR(velocity.x, 0.0f, 0.05f);
    EXPECT_GT(car.wheels[2]->GetRpm(), 0.0f);
    EXPECT_GT(car.body->GetPosition().z, 0.1f);
    EXPECT_NEAR(car.body->GetPosition().y, kCarRestHeight, 0.05f);

    // Brakes stop the wheels and then the car.
    for (WheelCollider* wheel : car.wheels)
    {
        // The motor torque stays set until changed, so it has to be taken off or it would work
        // against the brakes.
        wheel->SetMotorTorque(0.0f);
        wheel->SetBrakeTorque(1500.0f);
    }
    Steps(100);
    EXPECT_NEAR(car.body->GetVelocity().z, 0.0f, 0.05f);
    EXPECT_NEAR(car.wheels[2]->GetRpm(), 0.0f, 1.0f);
}

TEST_F(VehicleStepTest, TheWheelTotalCountsEachVehicleInFours)
{
    // Bare vehicles without a body suit this test because it only counts and never steps. Both
    // share one array of reports, whose contents are not read.
    physx::PxVehicleNoDrive* three = physx::PxVehicleNoDrive::allocate(3);
    physx::PxVehicleNoDrive* five = physx::PxVehicleNoDrive::allocate(5);
    physx::PxWheelQueryResult reports[5];
    EXPECT_EQ(AddVehicle(three, 3, reports), 0);
    EXPECT_EQ(gNumVehicleWheels, 4);
    EXPECT_EQ(AddVehicle(five, 5, reports), 1);
    // Three wheels round up to 4 and five to 8, so the total is 12 and not the 8 wheels there are.
    EXPECT_EQ(gNumVehicleWheels, 12);
    // Removing index 0 moves the last vehicle into the gap. Its entry in the query results has to
    // move along, which the count of 5 shows.
    RemoveVehicle(three, 0);
    EXPECT_EQ(gNumVehicleWheels, 8);
    ASSERT_EQ(gVehicles.size(), 1u);
    EXPECT_EQ(gVehicles[0], five);
    EXPECT_EQ(gVehicleWheelQueryResults[0].wheelCount, 5u);
    RemoveVehicle(five, 0);
    EXPECT_EQ(gNumVehicleWheels, 0);
    // Removing a vehicle takes it off the list but does not release it, so that is left to whoever
    // allocated it.
    three->free();
    five->free();
}

TEST_F(VehicleStepTest, TheQueryBlockGrowsToTheWheelTotalAndNeverShrinks)
{
    // A scene's block as it is made.
    ReleaseVehicleCompanions();
    CreateVehicleCompanions(gPhysicsScene);
    ASSERT_EQ(gVehicleSceneQueryData->capacity, kVehicleQueryCapacity);
    std::vector<physx::PxVehicleNoDrive*> vehicles;
    physx::PxWheelQueryResult reports[20];
    for (int i = 0; i < 10; ++i)
    {
        vehicles.push_back(physx::PxVehicleNoDrive::allocate(20));
        AddVehicle(vehicles.back(), 20, reports);
    }
    EXPECT_EQ(gNumVehicleWheels, 200);
    // Adding vehicles only raises the total. The block is still too small for 200 wheels here and
    // grows in the next step, before any ray is cast.
    EXPECT_EQ(gVehicleSceneQueryData->capacity, 128u);
    Steps(1);
    EXPECT_EQ(gVehicleSceneQueryData->capacity, 232u);
    ASSERT_NE(gVehicleBatchedSceneQuery, nullptr);
    EXPECT_EQ(gVehicleBatchedSceneQuery->getDesc().maxRaycasts, 232u);
    // The batched query has to be made again with the block, or it would write its results to the
    // old array.
    EXPECT_EQ(gVehicleBatchedSceneQuery->getDesc().raycastResults, gVehicleSceneQueryData->raycastResults);
    // Goes from the back because a removal moves the last vehicle into the gap. Taken from the
    // front, index i would soon no longer belong to vehicle i.
    for (int i = 9; i >= 0; --i)
        RemoveVehicle(vehicles[i], i);
    Steps(1);
    EXPECT_EQ(gVehicleSceneQueryData->capacity, 232u);
    for (physx::PxVehicleNoDrive* vehicle : vehicles)
        vehicle->free();
}

TEST_F(VehicleStepTest, TheLastVehicleTakesAFreedIndexAndItsWheelsStillPassThroughItsOwnShapes)
{
    Car cars[] = {MakeCar(Vector3f(-10.0f, kCarRestHeight, 0.0f)), MakeCar(Vector3f(0.0f, kCarRestHeight, 0.0f)),
                  MakeCar(Vector3f(10.0f, kCarRestHeight, 0.0f))};
    EXPECT_EQ(cars[2].body->m_VehicleIndex, 2);
    Steps(1);
    // The cars have indices 0, 1 and 2. When the first goes, the last takes index 0 and the middle
    // one keeps its own.
    DestroyObjectHighLevel(&cars[0].body->GetGameObject());
    EXPECT_EQ(cars[2].body->m_VehicleIndex, 0);
    EXPECT_EQ(cars[1].body->m_VehicleIndex, 1);
    ASSERT_EQ(gVehicles.size(), 2u);
    EXPECT_EQ(gVehicles[0], Vehicle(*cars[2].body));
    EXPECT_EQ(gVehicleWheelQueryResults[0].wheelQueryResults, cars[2].body->m_WheelQueryResults);
    Steps(10);
    const physx::PxShape* own = cars[2].body->GetGameObject().QueryComponent<Collider>()->GetShape();
    // The car's number in its shapes changes with its index, from 3 to 1, and its wheels' rays
    // must carry the same one. If only one side changed, the rays would stop at the car's own box
    // instead of passing through to the ground.
    EXPECT_EQ(own->getQueryFilterData().word2 >> 16, 1u);
    for (WheelCollider* wheel : cars[2].wheels)
    {
        EXPECT_EQ(Vehicle(*cars[2].body)->mWheelsSimData.getSceneQueryFilterData(wheel->GetWheelIndex()).word2 >> 16, 1u);
        WheelHit hit;
        ASSERT_TRUE(wheel->GetGroundHit(hit));
        EXPECT_EQ(hit.collider, m_Ground->QueryComponent<Collider>());
    }
    EXPECT_NEAR(cars[2].body->GetPosition().y, kCarRestHeight, 0.01f);

    // Without its wheels a body's vehicle is neither cast nor updated.
    for (WheelCollider* wheel : cars[1].wheels)
        wheel->SetEnabled(false);
    // The array stays with the body after its vehicle is gone, so a marker in it shows whether a
    // step still writes there.
    cars[1].body->m_WheelQueryResults[0].suspJounce = 123.0f;
    Steps(1);
    EXPECT_EQ(cars[1].body->m_WheelQueryResults[0].suspJounce, 123.0f);
}

TEST_F(VehicleStepTest, SuspensionRaysPassTriggersTheirOwnBodyIgnoredLayersAndDisabledColliders)
{
    Car car = MakeCar(Vector3f(0.0f, kCarRestHeight, 0.0f));
    Steps(1);
    const physx::PxFilterData wheel =
        Vehicle(*car.body)->mWheelsSimData.getSceneQueryFilterData(static_cast<uint32_t>(car.wheels[0]->GetWheelIndex()));
    // Sets the layer before the collider is added, so the shape starts out with it. The boxes all
    // sit at the origin, which does no harm as no step follows.
    auto box = [this](const char* name, int layer) -> BoxCollider&
    {
        GameObject& go = Make(name);
        go.SetLayer(layer);
        return Add<BoxCollider>(go);
    };
    BoxCollider& plain = box("plain", 0);
    BoxCollider& trigger = box("trigger", 0);
    trigger.SetIsTrigger(true);
    // A setting for a whole pair of layers; the end of the test switches it back.
    manager->IgnoreCollision(0, 9, true);
    BoxCollider& ignoredLayer = box("ignored layer", 9);
    BoxCollider& disabled = box("disabled", 0);
    Add<Rigidbody>(disabled.GetGameObject()).SetDetectCollisions(false);
    BoxCollider& ignoredPair = box("ignored pair", 0);
    // Both sides, as an ignored pair is kept (the manager's form wants two shapes).
    car.wheels[0]->IgnoreCollision(ignoredPair, true);
    ignoredPair.IgnoreCollision(*car.wheels[0], true);
    // The filter is asked directly, without casting a ray. The plain box is the control: it shows
    // that the other answers come from what is special about each collider.
    const struct
    {
        const Collider* collider;
        physx::PxQueryHitType::Enum expected;
    } cases[] = {{&plain, physx::PxQueryHitType::eBLOCK},
                 {&trigger, physx::PxQueryHitType::eNONE},
                 {car.body->GetGameObject().QueryComponent<Collider>(), physx::PxQueryHitType::eNONE},
                 {&ignoredLayer, physx::PxQueryHitType::eNONE},
                 {&disabled, physx::PxQueryHitType::eNONE},
                 {&ignoredPair, physx::PxQueryHitType::eNONE}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.collider->GetGameObject().GetName());
        ASSERT_NE(c.collider->GetShape(), nullptr);
        physx::PxHitFlags flags = 0;
        EXPECT_EQ(VehicleWheelRaycastPreFilter(wheel, c.collider->GetShape()->getQueryFilterData(), nullptr, 0, flags), c.expected);
    }
    EXPECT_TRUE(log.Errors().empty());
    // A layer number past 31 is logged and collides.
    physx::PxFilterData strange = plain.GetShape()->getQueryFilterData();
    // The low byte of the word holds the layer. Only that byte is replaced, and in a copy, so the
    // shape itself keeps layer 0.
    strange.word0 = (strange.word0 & ~0xFFu) | 40;
    physx::PxHitFlags flags = 0;
    EXPECT_EQ(VehicleWheelRaycastPreFilter(wheel, strange, nullptr, 0, flags), physx::PxQueryHitType::eBLOCK);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"layer numbers must be between 0 and 31"});
    manager->IgnoreCollision(0, 9, false);
}

TEST_F(VehicleStepTest, ACurveOrRadiusThatIsNotANumberNeverReachesTheCar)
{
    Car car = MakeCar(Vector3f(0.0f, kCarRestHeight, 0.0f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Changes a copy of the wheel's own curve, so that the extremum value is the only thing wrong
    // with it.
    WheelFrictionCurve curve = car.wheels[0]->GetForwardFriction();
    curve.m_ExtremumValue = nan;
    car.wheels[0]->SetForwardFriction(curve);
    car.wheels[1]->SetRadius(nan);
    // All four wheels are driven, so that the tire model has a slip to work on. One bad force
    // would spread to the body and to the other wheels within the 50 steps.
    for (WheelCollider* wheel : car.wheels)
        wheel->SetMotorTorque(200.0f);
    Steps(50);
    const Vector3f position = car.body->GetPosition();
    EXPECT_TRUE(std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z));
    EXPECT_TRUE(std::isfinite(car.wheels[0]->GetRpm()));
    EXPECT_TRUE(std::isfinite(car.wheels[1]->GetRpm()));
    WheelHit hit;
    ASSERT_TRUE(car.wheels[0]->GetGroundHit(hit));
    EXPECT_TRUE(std::isfinite(hit.force));
    EXPECT_TRUE(std::isfinite(hit.forwardSlip));
}

TEST_F(VehicleStepTest, ACarLeftOnASlopeRollsDownItOnItsWheels)
{
    // The turn tips the ramp's upward direction towards negative z, so that is the way down.
    const Quaternionf slope = AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), -9.0f * kTestDegree);
    GameObject& ramp = Make("ramp");
    ramp.GetTransform().SetPosition(Vector3f(0.0f, 2.0f, 0.0f));
    ramp.GetTransform().SetRotation(slope);
    Add<BoxCollider>(ramp).SetSize(Vector3f(4.0f, 0.2f, 20.0f));
    const Vector3f up = RotateVectorByQuat(slope, Vector3f(0.0f, 1.0f, 0.0f));
    // From the ramp's centre it is 0.1 to its surface, half its thickness, and from there the
    // car's rest height, both measured along the ramp's upward direction and not straight up.
    Car car = MakeCar(Vector3f(0.0f, 2.0f, 0.0f) + up * (0.1f + kCarRestHeight));
    car.body->GetGameObject().GetTransform().SetRotation(slope);
    const float startZ = car.body->GetPosition().z;
    Steps(50);
    // g sin 9° over one second, less what the wheels' spin takes.
    EXPECT_LT(car.body->GetPosition().z, startZ - 0.5f);
    EXPECT_LT(car.body->GetVelocity().z, -0.8f);
    for (WheelCollider* wheel : car.wheels)
    {
        EXPECT_TRUE(wheel->IsGrounded());
        // The car faces up the slope and rolls backwards, so its wheels turn the negative way.
        EXPECT_LT(wheel->GetRpm(), 0.0f);
    }
    // Still upright on the slope.
    const Vector3f carUp = RotateVectorByQuat(car.body->GetRotation(), Vector3f(0.0f, 1.0f, 0.0f));
    // On a slope of 9° an upright car has cos 9°, about 0.988, here; the bound allows a tilt of
    // roughly 11°.
    EXPECT_GT(carUp.y, 0.98f);
}

TEST_F(WheelColliderTest, AWheelTakesNoMaterialAndFollowsItsScale)
{
    GameObject& car = Make("car");
    Rigidbody& body = Body(car);
    WheelCollider& wheel = Wheel("wheel", car.GetTransform(), Vector3f());
    EXPECT_FALSE(wheel.SupportsMaterial());
    log.Clear();
    wheel.SetMaterial(PPtr<PhysicMaterial>());
    EXPECT_EQ(log.Errors(),
              std::vector<std::string>{"Setting the Material property is not supported for Colliders of type WheelCollider."});
    // A larger scale makes a larger wheel with a longer travel.
    wheel.GetGameObject().GetTransform().SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    const physx::PxVehicleWheelsSimData& sim = Vehicle(body)->mWheelsSimData;
    // Scale 2 doubles the radius from 0.5 to 1 and the travel from 0.3 to 0.6, half of which is
    // 0.3. The mass stays at 20, so the inertia grows only through the radius, to 10.
    EXPECT_NEAR(sim.getWheelData(0).mRadius, 1.0f, 1e-5f);
    EXPECT_NEAR(sim.getWheelData(0).mMOI, 0.5f * 20.0f * 1.0f, 1e-4f);
    EXPECT_NEAR(sim.getSuspensionData(0).mMaxCompression, 0.3f, 1e-5f);
    EXPECT_NEAR(sim.getWheelCentreOffset(0).y, -0.3f, 1e-5f);
}

TEST_F(VehicleStepTest, WithoutVehiclesNothingIsCast)
{
    ASSERT_TRUE(gVehicles.empty());
    // Its address serves as a mark that no cast would write. If it is still there after two steps,
    // the first entry was left alone.
    int marker = 0;
    gVehicleSceneQueryData->raycastResults[0].userData = &marker;
    Steps(2);
    EXPECT_EQ(gVehicleSceneQueryData->raycastResults[0].userData, &marker);
    // A car's first wheel casts into the first entry.
    Car car = MakeCar(Vector3f(0.0f, kCarRestHeight, 0.0f));
    Steps(1);
    // Each result names the vehicle it was cast for, and the car's own takes the place of the
    // marker.
    EXPECT_EQ(gVehicleSceneQueryData->raycastResults[0].userData, Vehicle(*car.body));
    EXPECT_TRUE(gVehicleSceneQueryData->raycastResults[0].hasBlock);
}
