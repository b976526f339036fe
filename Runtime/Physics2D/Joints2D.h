// The five concrete 2D joints. The distance joint (232) keeps its anchors at
// a fixed distance, or at most that far apart; the spring joint (231) pulls
// them towards a rest distance through a damped spring; the hinge (233) pins
// them together with an optional motor and angle limits; the slider (234)
// lets the bodies slide along one axis of body A with a motor and limits; the
// wheel (235) holds its connected body on a sprung axis of body A and turns
// it with an optional motor. Each stores and checks its settings, builds its
// library joint when the base asks, writes changes into the live joint where
// the library allows and reads its state back in degrees and degrees per
// second. Main thread only.
#pragma once

#include "Runtime/Physics2D/Joint2D.h"

// Degrees per second to the library's radians per second, and back.
constexpr float kJointDegToRad2D = 0.017453292f;
constexpr float kJointRadToDeg2D = 57.29578f;
// The shortest time step the reaction and motor read-backs accept.
constexpr float kMinJointTimeStep2D = 0.0001f;

// The limit state of a hinge or slider read back (the library keeps none).
enum JointLimitState2D
{
    kJointLimitInactive2D = 0,
    kJointLimitAtLower2D = 1,
    kJointLimitAtUpper2D = 2,
    kJointLimitEqual2D = 3,
};

class DistanceJoint2D : public AnchoredJoint2D
{
public:
    DistanceJoint2D(MemLabelId label, ObjectCreationMode mode);
    ~DistanceJoint2D() override;

    void CheckConsistency() override;
    void Reset() override;
    int GetClassIDVirtualInternal() const override { return 232; }
    static int GetClassIDStatic() { return 232; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    // The anchored fields, "m_Distance", "m_MaxDistanceOnly", alignment.
    DECLARE_OBJECT_SERIALIZE()

    // Without max-distance-only a rigid rod; with it a rope: the library's
    // distance joint with its minimum at the slop and its maximum at the
    // distance, without spring.
    void Create() override;

    float GetDistance() const { return m_Distance; }
    void SetDistance(float distance);
    bool GetMaxDistanceOnly() const { return m_MaxDistanceOnly; }
    void SetMaxDistanceOnly(bool maxDistanceOnly);
    Vector2f GetReactionForce(float timeStep) const;
    float GetReactionTorque(float timeStep) const;
    void AutoCalculateDistance();

private:
    float m_Distance;
    bool m_MaxDistanceOnly;
};

class SpringJoint2D : public AnchoredJoint2D
{
public:
    SpringJoint2D(MemLabelId label, ObjectCreationMode mode);
    ~SpringJoint2D() override;

    void CheckConsistency() override;
    void Reset() override;
    int GetClassIDVirtualInternal() const override { return 231; }
    static int GetClassIDStatic() { return 231; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    // The anchored fields, "m_Distance", "m_DampingRatio", "m_Frequency".
    DECLARE_OBJECT_SERIALIZE()

    // A frequency above 0 makes a spring free between the slop and the
    // library's largest length; 0 a rigid rod of the distance.
    void Create() override;
    void BodyMassChanged() override;

    float GetDistance() const { return m_Distance; }
    void SetDistance(float distance);
    float GetDampingRatio() const { return m_DampingRatio; }
    void SetDampingRatio(float dampingRatio);
    float GetFrequency() const { return m_Frequency; }
    void SetFrequency(float frequency);
    Vector2f GetReactionForce(float timeStep) const;
    float GetReactionTorque(float timeStep) const;

private:
    // The live joint's spring and limits from the stored values.
    void ApplySpring();

    float m_Distance;
    float m_DampingRatio;
    float m_Frequency;
};

class HingeJoint2D : public AnchoredJoint2D
{
public:
    HingeJoint2D(MemLabelId label, ObjectCreationMode mode);
    ~HingeJoint2D() override;

    void CheckConsistency() override;
    void Reset() override;
    int GetClassIDVirtualInternal() const override { return 233; }
    static int GetClassIDStatic() { return 233; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    // The anchored fields, "m_UseMotor", alignment, "m_Motor", "m_UseLimits",
    // alignment, "m_AngleLimits".
    DECLARE_OBJECT_SERIALIZE()

    void Create() override;
    // Keeps the live joint's reference angle for the next one unless forgetting.
    void Cleanup(bool forget) override;

    bool GetUseMotor() const { return m_UseMotor; }
    void SetUseMotor(bool useMotor);
    bool GetUseLimits() const { return m_UseLimits; }
    void SetUseLimits(bool useLimits);
    JointMotor2D GetMotor() const { return m_Motor; }
    void SetMotor(const JointMotor2D& motor);
    JointAngleLimits2D GetLimits() const { return m_AngleLimits; }
    void SetLimits(const JointAngleLimits2D& limits);

    int GetLimitState() const;
    float GetReferenceAngle() const;
    float GetJointAngle() const;
    float GetJointSpeed() const;
    Vector2f GetReactionForce(float timeStep) const;
    float GetReactionTorque(float timeStep) const;
    float GetMotorTorque(float timeStep) const;

private:
    b2RevoluteJoint* Revolute() const { return static_cast<b2RevoluteJoint*>(m_Joint); }

    bool m_UseMotor;
    JointMotor2D m_Motor;
    bool m_UseLimits;
    JointAngleLimits2D m_AngleLimits;
    bool m_HasSavedReferenceAngle;
    float m_SavedReferenceAngle;
};

class SliderJoint2D : public AnchoredJoint2D
{
public:
    SliderJoint2D(MemLabelId label, ObjectCreationMode mode);
    ~SliderJoint2D() override;

    void CheckConsistency() override;
    void Reset() override;
    int GetClassIDVirtualInternal() const override { return 234; }
    static int GetClassIDStatic() { return 234; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    // Version 2: the anchored fields, "m_Angle", "m_UseMotor", alignment,
    // "m_Motor", "m_UseLimits", alignment, "m_TranslationLimits". Version 1
    // measured the angle 90 degrees further round.
    DECLARE_OBJECT_SERIALIZE()

    void Create() override;
    void Cleanup(bool forget) override;

    float GetAngle() const { return m_Angle; }
    void SetAngle(float angle);
    bool GetUseMotor() const { return m_UseMotor; }
    void SetUseMotor(bool useMotor);
    bool GetUseLimits() const { return m_UseLimits; }
    void SetUseLimits(bool useLimits);
    JointMotor2D GetMotor() const { return m_Motor; }
    void SetMotor(const JointMotor2D& motor);
    JointTranslationLimits2D GetLimits() const { return m_TranslationLimits; }
    void SetLimits(const JointTranslationLimits2D& limits);

    int GetLimitState() const;
    float GetReferenceAngle() const;
    float GetJointTranslation() const;
    float GetJointSpeed() const;
    float GetMotorForce(float timeStep) const;

private:
    b2PrismaticJoint* Prismatic() const { return static_cast<b2PrismaticJoint*>(m_Joint); }

    float m_Angle;
    bool m_UseMotor;
    JointMotor2D m_Motor;
    bool m_UseLimits;
    JointTranslationLimits2D m_TranslationLimits;
    bool m_HasSavedReferenceAngle;
    float m_SavedReferenceAngle;
};

class WheelJoint2D : public AnchoredJoint2D
{
public:
    WheelJoint2D(MemLabelId label, ObjectCreationMode mode);
    ~WheelJoint2D() override;

    void CheckConsistency() override;
    void Reset() override;
    int GetClassIDVirtualInternal() const override { return 235; }
    static int GetClassIDStatic() { return 235; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    // The anchored fields, "m_Suspension", "m_UseMotor", alignment, "m_Motor".
    DECLARE_OBJECT_SERIALIZE()

    // Only with a connected body on an active object: a wheel never hangs
    // from the ground body.
    void Create() override;
    void BodyMassChanged() override;

    JointSuspension2D GetSuspension() const { return m_Suspension; }
    void SetSuspension(const JointSuspension2D& suspension);
    bool GetUseMotor() const { return m_UseMotor; }
    void SetUseMotor(bool useMotor);
    JointMotor2D GetMotor() const { return m_Motor; }
    void SetMotor(const JointMotor2D& motor);

    float GetJointTranslation() const;
    float GetJointSpeed() const;
    float GetMotorTorque(float timeStep) const;

private:
    b2WheelJoint* Wheel() const { return static_cast<b2WheelJoint*>(m_Joint); }

    JointSuspension2D m_Suspension;
    bool m_UseMotor;
    JointMotor2D m_Motor;
};
