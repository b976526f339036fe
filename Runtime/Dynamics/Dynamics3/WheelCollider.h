// The wheel collider (class 146): a collider without a shape. All wheels of
// one rigid body make up that body's vehicle, one slot each, driven, braked
// and steered wheel by wheel; the vehicle layer casts their suspension rays
// and moves them every fixed step. Also the wheel's records (the tire
// friction curve, the ground contact it reports) and the tire model every
// vehicle is given, which reads the forward curve and the sideways curve
// right after it in place. Main thread only.
#pragma once

#include "External/PhysX/PxMathTypes.h"
#include "Runtime/Dynamics/Dynamics3/Collider.h"
#include "Runtime/Dynamics/Dynamics3/Joint.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

namespace physx
{
class PxVehicleNoDrive;
struct PxWheelQueryResult;
} // namespace physx

// Five floats, in this order, as stored and as the tire model reads them.
struct WheelFrictionCurve
{
    enum CurveType
    {
        kForwardCurve = 0,
        kSidewaysCurve = 1
    };

    float m_ExtremumSlip = 0.0f;
    float m_ExtremumValue = 0.0f;
    float m_AsymptoteSlip = 0.0f;
    float m_AsymptoteValue = 0.0f;
    float m_Stiffness = 0.0f;

    // Any other type leaves the curve as it is.
    void SetToDefault(int curveType);
    // Whether every value is a number; a curve that is not never reaches a
    // vehicle.
    bool IsFinite() const;

    static const char* GetTypeString() { return "WheelFrictionCurve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ExtremumSlip, "m_ExtremumSlip");
        transfer.Transfer(m_ExtremumValue, "m_ExtremumValue");
        transfer.Transfer(m_AsymptoteSlip, "m_AsymptoteSlip");
        transfer.Transfer(m_AsymptoteValue, "m_AsymptoteValue");
        transfer.Transfer(m_Stiffness, "m_Stiffness");
    }
};

// Where a wheel touches the ground, filled from its latest report.
struct WheelHit
{
    Vector3f point = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f normal = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f forwardDir = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f sidewaysDir = Vector3f(0.0f, 0.0f, 0.0f);
    float force = 0.0f;
    float forwardSlip = 0.0f;
    float sidewaysSlip = 0.0f;
    Collider* collider = nullptr;
};

// The tire model installed in every vehicle. The shader data is a wheel's
// forward curve followed by its sideways curve. Only the slips, the load and
// the radius are used; a value that is not a number, in the inputs or in the
// curves, answers no force at all.
void VehicleComputeTireForce(const void* shaderData, float tireFriction, float longSlip, float latSlip, float camber, float wheelOmega,
                             float wheelRadius, float recipWheelRadius, float restTireLoad, float normalisedTireLoad, float tireLoad,
                             float gravity, float recipGravity, float& wheelTorque, float& tireLongForceMag, float& tireLatForceMag,
                             float& tireAlignMoment);

class WheelCollider : public Collider
{
public:
    // The most wheels one body carries.
    static const int kMaxWheels = 20;

    WheelCollider(MemLabelId label, ObjectCreationMode mode);
    ~WheelCollider() override;

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void SmartReset() override;
    int GetClassIDVirtualInternal() const override { return 146; }
    static int GetClassIDStatic() { return 146; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass() {}
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    // "m_Center", "m_Radius", "m_SuspensionSpring", "m_SuspensionDistance",
    // "m_ForceAppPointDistance", "m_Mass", "m_WheelDampingRate",
    // "m_ForwardFriction", "m_SidewaysFriction", "m_Enabled"; no material,
    // no trigger flag.
    DECLARE_OBJECT_SERIALIZE()

    void Deactivate(Orvik::DeactivateOperation operation) override;
    bool SupportsMaterial() const override { return false; }
    Rigidbody* GetRigidbody() const override { return m_AttachedRigidbody; }
    // Joins the vehicle of the nearest body at or above the wheel, never
    // `ignore`'s.
    void Create(const Rigidbody* ignore) override;
    void ScaleChanged() override {}
    void Cleanup() override;
    void CreatePhysXObjIfNeeded() override;
    void TransformChanged(int mask) override;

    void SetCenter(const Vector3f& centre);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetSuspensionSpring(const JointSpring& spring);
    const JointSpring& GetSuspensionSpring() const { return m_SuspensionSpring; }
    void SetSuspensionDistance(float distance);
    float GetSuspensionDistance() const { return m_SuspensionDistance; }
    void SetForceAppPointDistance(float distance);
    float GetForceAppPointDistance() const { return m_ForceAppPointDistance; }
    void SetMass(float mass);
    float GetMass() const { return m_Mass; }
    void SetWheelDampingRate(float rate);
    float GetWheelDampingRate() const { return m_WheelDampingRate; }
    void SetForwardFriction(const WheelFrictionCurve& curve);
    const WheelFrictionCurve& GetForwardFriction() const { return m_ForwardFriction; }
    void SetSidewaysFriction(const WheelFrictionCurve& curve);
    const WheelFrictionCurve& GetSidewaysFriction() const { return m_SidewaysFriction; }

    // Live only in the vehicle: lost on a wheel that is not set up.
    void SetMotorTorque(float torque);
    float GetMotorTorque() const;
    void SetBrakeTorque(float torque);
    float GetBrakeTorque() const;
    // Degrees.
    void SetSteerAngle(float angle);
    float GetSteerAngle() const;

    bool IsGrounded() const;
    bool GetGroundHit(WheelHit& hit) const;
    float GetRpm() const;
    float GetSprungMass() const;
    // Relative to the body's frame.
    void GetLocalPose(Vector3f* position, Quaternionf* rotation) const;
    void GetWorldPose(Vector3f* position, Quaternionf* rotation) const;
    void ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold, int stepsAboveThreshold);

    bool IsInitialized() const;
    int GetWheelIndex() const { return m_WheelIndex; }
    physx::PxVehicleNoDrive* GetVehicleNoDrive() const;
    bool HasActorRigidBody() const { return m_AttachedRigidbody != nullptr; }
    int CreateWheelIfNeeded();

    // The values the kit is fed, in world scale.
    float GetGlobalRadius() const;
    float GetGlobalSuspensionDistance() const;
    float GetGlobalForceAppPointDistance() const;
    float GetGlobalSpringTargetPosition() const { return m_SuspensionSpring.targetPosition; }
    Vector3f GetGlobalCenter() const;

    // Re-places every enabled wheel of the vehicle and shares the mass out.
    static void UpdateVehicleSpringCMOffsetsAndMasses(Rigidbody* body, physx::PxVehicleNoDrive* vehicle, float mass);
    void RecreateCollider(const Rigidbody* ignore);
    void RigidbodyMassDistributionChanged();
    void SetupLayer();

private:
    void FinalizeCreate(const Rigidbody* ignore);
    void AddWheelToExistingVehicle(Rigidbody* body, physx::PxVehicleNoDrive* vehicle, int slot);
    void AddWheelToRecreatedVehicle(Rigidbody* body);
    // The wheel centre at rest and the force point, in the mass frame.
    void ComputeWheelCentreOfMassOffset(const Rigidbody& body, const Vector3f& direction, float target, float travel, float forcePoint,
                                        float radius, Vector3f& centre, Vector3f& forcePointOffset) const;
    // The unscaled local transforms from the wheel up to (not including) the
    // nearest object with an active body.
    physx::PxTransform FindRigidBodyToWheelTransform(const Rigidbody* ignore) const;
    // The wheel's report of the last step, null when not set up.
    const physx::PxWheelQueryResult* GetQueryResult() const;
    void PushForcePoints();
    void PushSuspension();
    void PushWheelData();
    void WakeUpBody() const;

    Vector3f m_Center;
    float m_Radius;
    JointSpring m_SuspensionSpring;
    float m_SuspensionDistance;
    float m_ForceAppPointDistance;
    float m_Mass;
    float m_WheelDampingRate;
    // The tire model reads these two together, the forward one first.
    WheelFrictionCurve m_ForwardFriction;
    WheelFrictionCurve m_SidewaysFriction;
    int m_WheelIndex;
    Rigidbody* m_AttachedRigidbody;
};

void RegisterClass_WheelCollider();
