/*
 * Turns stored joint settings into live Box2D joints and keeps the two in step. Loading runs
 * Transfer and then CheckConsistency, so the fields are in range before Create fills a library
 * definition and hands it to FinalizeCreateJoint. After that, m_Joint decides what a setter does:
 * it stores its value first, then returns if there is no live joint, and otherwise updates the
 * joint or rebuilds it through ReCreate. The read-backs answer zero or the inactive state without
 * a joint. Settings are kept in degrees, and the helpers at the top share the clamping, limit and
 * time step rules among the joint types.
 */
#include "Runtime/Physics2D/Joints2D.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Bounds nearly every clamped setting on both sides, so an infinite input ends up as a finite
// 1000000 or -1000000.
constexpr float kMaxJointValue = 1000000.0f;
// Keeps stored distances above zero, since a rod of no length would have no direction to act
// along.
constexpr float kMinJointDistance = 0.005f;

// A value brought into its range; NaN takes the fallback.
float JointClamped(float value, float minimum, float maximum, float fallback)
{
    // NaN has to be caught first: it compares false with everything, so the min and max below
    // would pass it through. Setters give the current value as fallback, so a NaN leaves the
    // setting unchanged, while CheckConsistency gives a fixed default.
    if (std::isnan(value))
        return fallback;
    // Infinities need no special case here: with a range of 0 to 1, positive infinity gives 1 and
    // negative infinity gives 0.
    return std::min(std::max(value, minimum), maximum);
}

// Registers one joint class under its base, class 229. The base is registered on demand, so the
// five class callbacks work in whatever order they run.
void RegisterJoint(int classID, const char* name, size_t size, Object* (*produce)(MemLabelId, ObjectCreationMode))
{
    if (Object::ClassIDToRTTI(229) == nullptr)
        AnchoredJoint2D::RegisterClass();
    Object::RegisterClass(classID, 229, name, size, produce, false, true);
}

// Returns a copy with the speed limited in both directions and the force kept at 0 or more, so a
// force of -5 becomes 0. A NaN speed stops the motor, while a NaN force falls back to 10000.
JointMotor2D ClampedMotor(const JointMotor2D& motor)
{
    JointMotor2D out;
    out.m_MotorSpeed = JointClamped(motor.m_MotorSpeed, -kMaxJointValue, kMaxJointValue, 0.0f);
    out.m_MaximumMotorForce = JointClamped(motor.m_MaximumMotorForce, 0.0f, kMaxJointValue, 10000.0f);
    return out;
}

// The wheel stores what scripts set unclamped; the solver gets no value
// that is not finite.
float FiniteOrZero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

// A rigid rod of the length: the length and both limits at it (the limits
// are set so that neither clamps the other on the way).
void SetRigidLength(b2DistanceJoint& joint, float length)
{
    // For example, shortening a rod from 5 to 2: the library raises a maximum that lies below the
    // current minimum, so setting the maximum to 2 first would leave it at 5. Dropping the minimum
    // to the slop first lets the maximum reach 2, and the minimum then follows it up to 2.
    joint.SetLength(length);
    joint.SetMinLength(b2_linearSlop);
    joint.SetMaxLength(length);
    joint.SetMinLength(length);
}

// A free spring around the length, between the slop and the largest length.
void SetSpringLength(b2DistanceJoint& joint, float length)
{
    // The limits are opened as far as they go, so only stiffness and damping act on the length.
    // Those two are not set here; the caller must see to them.
    joint.SetLength(length);
    joint.SetMinLength(b2_linearSlop);
    joint.SetMaxLength(b2_maxFloat);
}

// The inverse time step of a read-back, or 0 for a step too short to read.
float InverseStep(float timeStep)
{
    // A step of 0.02 gives 50, and one of 0.00005 gives 0. A NaN step fails the comparison and
    // gives 0 as well. Callers treat 0 as "no reading" and do not ask the joint.
    return timeStep >= kMinJointTimeStep2D ? 1.0f / timeStep : 0.0f;
}

// The library keeps the impulse of the last step and multiplies it by the inverse step to get a
// force: an impulse of 2 over a step of 0.02 reads as 100. The caller should therefore pass the
// step that was really simulated.
Vector2f ReactionForce(const b2Joint* joint, float timeStep)
{
    const float inverse = InverseStep(timeStep);
    if (joint == nullptr || inverse == 0.0f)
        return Vector2f(0.0f, 0.0f);
    const b2Vec2 f = joint->GetReactionForce(inverse);
    return Vector2f(f.x, f.y);
}

// Same rule as for the force: no joint or too short a step reads as 0.
float ReactionTorque(const b2Joint* joint, float timeStep)
{
    const float inverse = InverseStep(timeStep);
    return joint != nullptr && inverse != 0.0f ? joint->GetReactionTorque(inverse) : 0.0f;
}

// The limit state as the library's older joints kept it: equal limits when
// the range is under twice the slop, else the limit reached, else inactive.
int LimitState(bool enabled, float lower, float upper, float value, float slop)
{
    // The order of the tests matters: a disabled limit is inactive wherever the joint stands, and
    // a narrow range is reported as equal before the value is looked at.
    if (!enabled)
        return kJointLimitInactive2D;
    // With the library's angular slop of 2 degrees, hinge limits of 10 and 13 degrees count as
    // equal at every angle, because 3 is less than 4.
    if (std::fabs(upper - lower) < 2.0f * slop)
        return kJointLimitEqual2D;
    // Touching the limit counts as reaching it, so a value exactly on the bound is not inactive.
    if (value <= lower)
        return kJointLimitAtLower2D;
    if (value >= upper)
        return kJointLimitAtUpper2D;
    return kJointLimitInactive2D;
}

// Body B's angle less body A's, body B fetched first.
float RelativeAngle(b2Body* bodyB, b2Body* bodyA)
{
    // A missing body gives a reference of 0 and is not dereferenced.
    if (bodyA == nullptr || bodyB == nullptr)
        return 0.0f;
    return bodyB->GetAngle() - bodyA->GetAngle();
}
} // namespace

// ---- distance

DistanceJoint2D::DistanceJoint2D(MemLabelId label, ObjectCreationMode mode)
    : AnchoredJoint2D(label, mode), m_Distance(1.0f), m_MaxDistanceOnly(false)
{
}

DistanceJoint2D::~DistanceJoint2D() = default;

// The order of the calls is the stored layout, so fields must not be swapped. The alignment
// follows the bool, which fills only part of a word.
template <class TransferFunction> void DistanceJoint2D::Transfer(TransferFunction& transfer)
{
    AnchoredJoint2D::Transfer(transfer);
    transfer.Transfer(m_Distance, "m_Distance");
    transfer.Transfer(m_MaxDistanceOnly, "m_MaxDistanceOnly");
    transfer.Align();
    // Loaded data may hold anything, so it is brought into range before other code uses it.
    if constexpr (TransferFunction::IsReading())
        CheckConsistency();
}

IMPLEMENT_OBJECT_SERIALIZE(DistanceJoint2D)

Object* DistanceJoint2D::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(DistanceJoint2D, label)(label, mode);
}

void DistanceJoint2D::RegisterClass()
{
    // The class ID is written out here, in the callback registration and in the header's two ID
    // getters; all of them must agree.
    RegisterJoint(232, "DistanceJoint2D", sizeof(DistanceJoint2D), PRODUCE);
}

void RegisterClass_DistanceJoint2D()
{
    RegisterInitializeClassCallback(232, DistanceJoint2D::RegisterClass, nullptr, nullptr, nullptr);
}

// Replaces a NaN distance with the default of 1; a negative or zero distance becomes 0.005.
void DistanceJoint2D::CheckConsistency()
{
    AnchoredJoint2D::CheckConsistency();
    m_Distance = JointClamped(m_Distance, kMinJointDistance, kMaxJointValue, 1.0f);
}

void DistanceJoint2D::Reset()
{
    AnchoredJoint2D::Reset();
    m_Distance = 1.0f;
    m_MaxDistanceOnly = false;
}

// A rod has equal minimum and maximum, while a rope lowers the minimum to the slop so that the
// anchors may come closer. For a distance of 3, the rod is held at 3 and the rope may be anything
// from the slop up to 3.
void DistanceJoint2D::Create()
{
    if (!MayCreate())
        return;
    b2DistanceJointDef def;
    ConvertAnchors(def.localAnchorA, def.localAnchorB);
    def.length = m_Distance;
    def.minLength = m_MaxDistanceOnly ? b2_linearSlop : m_Distance;
    def.maxLength = m_Distance;
    // Zero stiffness makes the library treat the joint as rigid, not as a spring.
    def.stiffness = 0.0f;
    def.damping = 0.0f;
    FinalizeCreateJoint(&def);
}

void DistanceJoint2D::SetDistance(float distance)
{
    // A NaN argument keeps the old distance, since that is the fallback passed in.
    m_Distance = JointClamped(distance, kMinJointDistance, kMaxJointValue, m_Distance);
    if (m_Joint == nullptr)
        return;
    b2DistanceJoint& joint = *static_cast<b2DistanceJoint*>(m_Joint);
    if (m_MaxDistanceOnly)
    {
        // The rope's minimum already lies at the slop from Create, so a shorter maximum is not
        // held up by it and the minimum needs no change.
        joint.SetLength(m_Distance);
        joint.SetMaxLength(m_Distance);
    }
    else
        SetRigidLength(joint, m_Distance);
}

void DistanceJoint2D::SetMaxDistanceOnly(bool maxDistanceOnly)
{
    // Leaves early when nothing changes, which avoids a needless rebuild of the live joint.
    if (maxDistanceOnly == m_MaxDistanceOnly)
        return;
    m_MaxDistanceOnly = maxDistanceOnly;
    if (m_Joint != nullptr)
        ReCreate(false);
}

Vector2f DistanceJoint2D::GetReactionForce(float timeStep) const
{
    return ReactionForce(m_Joint, timeStep);
}

float DistanceJoint2D::GetReactionTorque(float timeStep) const
{
    return ReactionTorque(m_Joint, timeStep);
}

// Measures the gap between the two anchors in world space, ignoring z: anchors at (0, 0) and (3,
// 4) give 5. The distance stays at 1 if there is no connected body or this component has no game
// object. Only the stored field is written; a live joint is not touched here.
void DistanceJoint2D::AutoCalculateDistance()
{
    m_Distance = 1.0f;
    const Rigidbody2D* connected = ResolveConnectedBody();
    if (connected == nullptr || GetGameObjectPtr() == nullptr)
        return;
    const Vector3f a = GetTransform().TransformPoint(Vector3f(m_Anchor.x, m_Anchor.y, 0.0f));
    const Vector3f b = connected->GetTransform().TransformPoint(Vector3f(m_ConnectedAnchor.x, m_ConnectedAnchor.y, 0.0f));
    m_Distance = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

// ---- spring

SpringJoint2D::SpringJoint2D(MemLabelId label, ObjectCreationMode mode)
    : AnchoredJoint2D(label, mode), m_Distance(1.0f), m_DampingRatio(0.0f), m_Frequency(1.0f)
{
}

SpringJoint2D::~SpringJoint2D() = default;

template <class TransferFunction> void SpringJoint2D::Transfer(TransferFunction& transfer)
{
    AnchoredJoint2D::Transfer(transfer);
    transfer.Transfer(m_Distance, "m_Distance");
    transfer.Transfer(m_DampingRatio, "m_DampingRatio");
    transfer.Transfer(m_Frequency, "m_Frequency");
    if constexpr (TransferFunction::IsReading())
        CheckConsistency();
}

IMPLEMENT_OBJECT_SERIALIZE(SpringJoint2D)

Object* SpringJoint2D::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(SpringJoint2D, label)(label, mode);
}

void SpringJoint2D::RegisterClass()
{
    RegisterJoint(231, "SpringJoint2D", sizeof(SpringJoint2D), PRODUCE);
}

void RegisterClass_SpringJoint2D()
{
    RegisterInitializeClassCallback(231, SpringJoint2D::RegisterClass, nullptr, nullptr, nullptr);
}

// The damping ratio stays between 0 and 1. A negative frequency becomes 0, which selects the rigid
// rod, but a NaN frequency becomes 1 and so remains a spring.
void SpringJoint2D::CheckConsistency()
{
    AnchoredJoint2D::CheckConsistency();
    m_Distance = JointClamped(m_Distance, kMinJointDistance, kMaxJointValue, 1.0f);
    m_DampingRatio = JointClamped(m_DampingRatio, 0.0f, 1.0f, 0.0f);
    m_Frequency = JointClamped(m_Frequency, 0.0f, kMaxJointValue, 1.0f);
}

void SpringJoint2D::Reset()
{
    AnchoredJoint2D::Reset();
    m_Distance = 1.0f;
    m_DampingRatio = 0.0f;
    m_Frequency = 1.0f;
}

void SpringJoint2D::Create()
{
    if (!MayCreate())
        return;
    b2DistanceJointDef def;
    ConvertAnchors(def.localAnchorA, def.localAnchorB);
    def.length = m_Distance;
    if (m_Frequency > 0.0f)
    {
        def.minLength = b2_linearSlop;
        def.maxLength = b2_maxFloat;
        // The stiffness for a given frequency depends on the bodies, so both must be fetched
        // before the definition is complete.
        b2Body* bodyB = FetchBodyB();
        b2Body* bodyA = FetchBodyA();
        SpringStiffness2D(m_Frequency, m_DampingRatio, bodyA, bodyB, def.stiffness, def.damping);
    }
    else
    {
        def.minLength = m_Distance;
        def.maxLength = m_Distance;
        def.stiffness = 0.0f;
        def.damping = 0.0f;
    }
    FinalizeCreateJoint(&def);
}

// Brings a live joint in line after a change of frequency or damping. The length limits are set
// again as well, because a frequency moving to or from 0 switches between rod and spring: going
// from 2 to 0 closes the open range down to the stored distance.
void SpringJoint2D::ApplySpring()
{
    if (m_Joint == nullptr)
        return;
    BodyMassChanged();
    b2DistanceJoint& joint = *static_cast<b2DistanceJoint*>(m_Joint);
    if (m_Frequency > 0.0f)
        SetSpringLength(joint, m_Distance);
    else
        SetRigidLength(joint, m_Distance);
}

// The stored frequency and damping ratio stay the same while the bodies change, so the library's
// stiffness and damping must be worked out again from them. ApplySpring uses this same step.
void SpringJoint2D::BodyMassChanged()
{
    if (m_Joint == nullptr)
        return;
    b2DistanceJoint& joint = *static_cast<b2DistanceJoint*>(m_Joint);
    float stiffness;
    float damping;
    SpringStiffness2D(m_Frequency, m_DampingRatio, joint.GetBodyA(), joint.GetBodyB(), stiffness, damping);
    joint.SetStiffness(stiffness);
    joint.SetDamping(damping);
}

void SpringJoint2D::SetDistance(float distance)
{
    m_Distance = JointClamped(distance, kMinJointDistance, kMaxJointValue, m_Distance);
    if (m_Joint == nullptr)
        return;
    b2DistanceJoint& joint = *static_cast<b2DistanceJoint*>(m_Joint);
    // A spring's limits are already wide open, so only its rest length moves. A rod has to move
    // both limits too, or it would hold its old length.
    if (m_Frequency > 0.0f)
        joint.SetLength(m_Distance);
    else
        SetRigidLength(joint, m_Distance);
}

void SpringJoint2D::SetDampingRatio(float dampingRatio)
{
    m_DampingRatio = JointClamped(dampingRatio, 0.0f, 1.0f, m_DampingRatio);
    ApplySpring();
}

void SpringJoint2D::SetFrequency(float frequency)
{
    m_Frequency = JointClamped(frequency, 0.0f, kMaxJointValue, m_Frequency);
    ApplySpring();
}

Vector2f SpringJoint2D::GetReactionForce(float timeStep) const
{
    return ReactionForce(m_Joint, timeStep);
}

float SpringJoint2D::GetReactionTorque(float timeStep) const
{
    return ReactionTorque(m_Joint, timeStep);
}

// ---- hinge

HingeJoint2D::HingeJoint2D(MemLabelId label, ObjectCreationMode mode)
    : AnchoredJoint2D(label, mode), m_UseMotor(false), m_UseLimits(false), m_HasSavedReferenceAngle(false), m_SavedReferenceAngle(0.0f)
{
}

HingeJoint2D::~HingeJoint2D() = default;

// The saved reference angle is not written: it belongs to the running joint and does not survive a
// save and load.
template <class TransferFunction> void HingeJoint2D::Transfer(TransferFunction& transfer)
{
    AnchoredJoint2D::Transfer(transfer);
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_AngleLimits, "m_AngleLimits");
    if constexpr (TransferFunction::IsReading())
        CheckConsistency();
}

IMPLEMENT_OBJECT_SERIALIZE(HingeJoint2D)

Object* HingeJoint2D::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(HingeJoint2D, label)(label, mode);
}

void HingeJoint2D::RegisterClass()
{
    RegisterJoint(233, "HingeJoint2D", sizeof(HingeJoint2D), PRODUCE);
}

void RegisterClass_HingeJoint2D()
{
    RegisterInitializeClassCallback(233, HingeJoint2D::RegisterClass, nullptr, nullptr, nullptr);
}

// The two angles are clamped separately and may stay in reverse order; Create and SetLimits sort
// them when they pass them to the library.
void HingeJoint2D::CheckConsistency()
{
    AnchoredJoint2D::CheckConsistency();
    m_Motor = ClampedMotor(m_Motor);
    m_AngleLimits.m_LowerAngle = JointClamped(m_AngleLimits.m_LowerAngle, -kMaxJointValue, kMaxJointValue, 0.0f);
    m_AngleLimits.m_UpperAngle = JointClamped(m_AngleLimits.m_UpperAngle, -kMaxJointValue, kMaxJointValue, 359.0f);
}

// Restores the serialized settings only. The saved reference angle stays until Cleanup is told to
// forget.
void HingeJoint2D::Reset()
{
    AnchoredJoint2D::Reset();
    m_UseMotor = false;
    m_Motor = JointMotor2D();
    m_UseLimits = false;
    m_AngleLimits = JointAngleLimits2D();
}

void HingeJoint2D::Create()
{
    if (!MayCreate())
        return;
    b2RevoluteJointDef def;
    def.enableMotor = m_UseMotor;
    def.motorSpeed = m_Motor.m_MotorSpeed * kJointDegToRad2D;
    def.maxMotorTorque = m_Motor.m_MaximumMotorForce;
    def.enableLimit = m_UseLimits;
    // The library expects lower no greater than upper, so stored limits of 90 and -30 are passed
    // on as -30 to 90, in radians.
    def.lowerAngle = std::min(m_AngleLimits.m_LowerAngle, m_AngleLimits.m_UpperAngle) * kJointDegToRad2D;
    def.upperAngle = std::max(m_AngleLimits.m_LowerAngle, m_AngleLimits.m_UpperAngle) * kJointDegToRad2D;
    // A rebuilt joint goes on measuring from its first pose. If body B has turned 30 degrees since
    // then, the joint angle still reads 30; a fresh reference would make it read 0 and shift the
    // limits by the same 30 degrees.
    if (m_HasSavedReferenceAngle)
        def.referenceAngle = m_SavedReferenceAngle;
    else
    {
        // C++ does not fix the order in which arguments are evaluated, so the local makes sure
        // body B is fetched before body A.
        b2Body* bodyB = FetchBodyB();
        def.referenceAngle = RelativeAngle(bodyB, FetchBodyA());
    }
    ConvertAnchors(def.localAnchorA, def.localAnchorB);
    FinalizeCreateJoint(&def);
}

// The angle must be read before the base cleans up, while the live joint can still be asked. If
// there is no joint and nothing is to be forgotten, an angle saved earlier is kept.
void HingeJoint2D::Cleanup(bool forget)
{
    if (forget)
        m_HasSavedReferenceAngle = false;
    else if (m_Joint != nullptr)
    {
        m_SavedReferenceAngle = Revolute()->GetReferenceAngle();
        m_HasSavedReferenceAngle = true;
    }
    AnchoredJoint2D::Cleanup(forget);
}

void HingeJoint2D::SetUseMotor(bool useMotor)
{
    m_UseMotor = useMotor;
    if (m_Joint != nullptr)
        Revolute()->EnableMotor(useMotor);
}

void HingeJoint2D::SetUseLimits(bool useLimits)
{
    m_UseLimits = useLimits;
    if (m_Joint != nullptr)
        Revolute()->EnableLimit(useLimits);
}

// Giving a motor also switches it on, so a caller who only wants to store the values must call
// SetUseMotor(false) afterwards.
void HingeJoint2D::SetMotor(const JointMotor2D& motor)
{
    m_Motor = ClampedMotor(motor);
    m_UseMotor = true;
    if (m_Joint == nullptr)
        return;
    Revolute()->EnableMotor(true);
    Revolute()->SetMotorSpeed(m_Motor.m_MotorSpeed * kJointDegToRad2D);
    Revolute()->SetMaxMotorTorque(m_Motor.m_MaximumMotorForce);
}

// Switches the limits on as a side effect. Each angle has its own fallback, so a NaN in one keeps
// that old angle while the other is still updated.
void HingeJoint2D::SetLimits(const JointAngleLimits2D& limits)
{
    m_AngleLimits.m_LowerAngle = JointClamped(limits.m_LowerAngle, -kMaxJointValue, kMaxJointValue, m_AngleLimits.m_LowerAngle);
    m_AngleLimits.m_UpperAngle = JointClamped(limits.m_UpperAngle, -kMaxJointValue, kMaxJointValue, m_AngleLimits.m_UpperAngle);
    m_UseLimits = true;
    if (m_Joint == nullptr)
        return;
    Revolute()->EnableLimit(true);
    Revolute()->SetLimits(std::min(m_AngleLimits.m_LowerAngle, m_AngleLimits.m_UpperAngle) * kJointDegToRad2D,
                          std::max(m_AngleLimits.m_LowerAngle, m_AngleLimits.m_UpperAngle) * kJointDegToRad2D);
}

// Works in radians throughout, since the limits, the angle and the slop all come from the library.
int HingeJoint2D::GetLimitState() const
{
    if (m_Joint == nullptr)
        return kJointLimitInactive2D;
    const b2RevoluteJoint& joint = *Revolute();
    return LimitState(joint.IsLimitEnabled(), joint.GetLowerLimit(), joint.GetUpperLimit(), joint.GetJointAngle(), b2_angularSlop);
}

float HingeJoint2D::GetReferenceAngle() const
{
    return m_Joint != nullptr ? Revolute()->GetReferenceAngle() * kJointRadToDeg2D : 0.0f;
}

// Measured from the reference angle, not from the world. Without a joint the result is 0, which
// cannot be told from a joint standing at 0.
float HingeJoint2D::GetJointAngle() const
{
    return m_Joint != nullptr ? Revolute()->GetJointAngle() * kJointRadToDeg2D : 0.0f;
}

float HingeJoint2D::GetJointSpeed() const
{
    return m_Joint != nullptr ? Revolute()->GetJointSpeed() * kJointRadToDeg2D : 0.0f;
}

Vector2f HingeJoint2D::GetReactionForce(float timeStep) const
{
    return ReactionForce(m_Joint, timeStep);
}

float HingeJoint2D::GetReactionTorque(float timeStep) const
{
    return ReactionTorque(m_Joint, timeStep);
}

// The torque the motor really applied in the step, which may be less than the configured maximum.
float HingeJoint2D::GetMotorTorque(float timeStep) const
{
    const float inverse = InverseStep(timeStep);
    return m_Joint != nullptr && inverse != 0.0f ? Revolute()->GetMotorTorque(inverse) : 0.0f;
}

// ---- slider

SliderJoint2D::SliderJoint2D(MemLabelId label, ObjectCreationMode mode)
    : AnchoredJoint2D(label, mode), m_Angle(0.0f), m_UseMotor(false), m_UseLimits(false), m_HasSavedReferenceAngle(false),
      m_SavedReferenceAngle(0.0f)
{
}

SliderJoint2D::~SliderJoint2D() = default;

template <class TransferFunction> void SliderJoint2D::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    AnchoredJoint2D::Transfer(transfer);
    transfer.Transfer(m_Angle, "m_Angle");
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        // Version 1 measured the axis from body A's y axis.
        if (transfer.IsVersionSmallerOrEqual(1))
            m_Angle += 90.0f;
    }
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_TranslationLimits, "m_TranslationLimits");
    if constexpr (TransferFunction::IsReading())
        CheckConsistency();
}

IMPLEMENT_OBJECT_SERIALIZE(SliderJoint2D)

Object* SliderJoint2D::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(SliderJoint2D, label)(label, mode);
}

void SliderJoint2D::RegisterClass()
{
    RegisterJoint(234, "SliderJoint2D", sizeof(SliderJoint2D), PRODUCE);
}

void RegisterClass_SliderJoint2D()
{
    RegisterInitializeClassCallback(234, SliderJoint2D::RegisterClass, nullptr, nullptr, nullptr);
}

void SliderJoint2D::CheckConsistency()
{
    AnchoredJoint2D::CheckConsistency();
    m_Angle = JointClamped(m_Angle, -kMaxJointValue, kMaxJointValue, 0.0f);
    m_Motor = ClampedMotor(m_Motor);
    JointTranslationLimits2D& limits = m_TranslationLimits;
    limits.m_LowerTranslation = JointClamped(limits.m_LowerTranslation, -kMaxJointValue, kMaxJointValue, 0.0f);
    limits.m_UpperTranslation = JointClamped(limits.m_UpperTranslation, -kMaxJointValue, kMaxJointValue, 0.0f);
    // Unlike the hinge, the slider repairs crossed limits in storage by raising the upper one: 3
    // and 1 become 3 and 3, not 1 and 3.
    limits.m_UpperTranslation = std::max(limits.m_UpperTranslation, limits.m_LowerTranslation);
}

void SliderJoint2D::Reset()
{
    AnchoredJoint2D::Reset();
    m_Angle = 0.0f;
    m_UseMotor = false;
    m_Motor = JointMotor2D();
    m_UseLimits = false;
    m_TranslationLimits = JointTranslationLimits2D();
}

void SliderJoint2D::Create()
{
    if (!MayCreate())
        return;
    b2PrismaticJointDef def;
    def.enableMotor = m_UseMotor;
    def.maxMotorForce = m_Motor.m_MaximumMotorForce;
    def.motorSpeed = m_Motor.m_MotorSpeed * kJointDegToRad2D;
    def.enableLimit = m_UseLimits;
    def.lowerTranslation = std::min(m_TranslationLimits.m_LowerTranslation, m_TranslationLimits.m_UpperTranslation);
    def.upperTranslation = std::max(m_TranslationLimits.m_LowerTranslation, m_TranslationLimits.m_UpperTranslation);
    // The slider holds the bodies at this relative angle, so a rebuild that took the present angle
    // would lock in whatever rotation had crept in since.
    if (m_HasSavedReferenceAngle)
        def.referenceAngle = m_SavedReferenceAngle;
    else
    {
        b2Body* bodyB = FetchBodyB();
        def.referenceAngle = RelativeAngle(bodyB, FetchBodyA());
    }
    // The axis is a unit vector in body A's own frame, so it turns with the body: 0 degrees gives
    // (1, 0) and 90 gives (0, 1), up to rounding.
    const float theta = m_Angle * kJointDegToRad2D;
    def.localAxisA = b2Vec2(std::cos(theta), std::sin(theta));
    ConvertAnchors(def.localAnchorA, def.localAnchorB);
    FinalizeCreateJoint(&def);
}

// Follows the hinge's rule: save the angle from the live joint first, then let the base clean up.
void SliderJoint2D::Cleanup(bool forget)
{
    if (forget)
        m_HasSavedReferenceAngle = false;
    else if (m_Joint != nullptr)
    {
        m_SavedReferenceAngle = Prismatic()->GetReferenceAngle();
        m_HasSavedReferenceAngle = true;
    }
    AnchoredJoint2D::Cleanup(forget);
}

void SliderJoint2D::SetAngle(float angle)
{
    m_Angle = JointClamped(angle, -kMaxJointValue, kMaxJointValue, m_Angle);
    // The library offers no way to change the axis of an existing prismatic joint, so a new angle
    // needs a new joint.
    if (m_Joint != nullptr)
        ReCreate(true);
}

void SliderJoint2D::SetUseMotor(bool useMotor)
{
    m_UseMotor = useMotor;
    if (m_Joint != nullptr)
        Prismatic()->EnableMotor(useMotor);
}

void SliderJoint2D::SetUseLimits(bool useLimits)
{
    m_UseLimits = useLimits;
    if (m_Joint != nullptr)
        Prismatic()->EnableLimit(useLimits);
}

void SliderJoint2D::SetMotor(const JointMotor2D& motor)
{
    m_Motor = ClampedMotor(motor);
    m_UseMotor = true;
    if (m_Joint == nullptr)
        return;
    Prismatic()->EnableMotor(true);
    Prismatic()->SetMotorSpeed(m_Motor.m_MotorSpeed * kJointDegToRad2D);
    Prismatic()->SetMaxMotorForce(m_Motor.m_MaximumMotorForce);
}

// Upper is raised to lower after both have been clamped, so the pair is in order and can go to the
// library without sorting. As with SetMotor, the feature is switched on too.
void SliderJoint2D::SetLimits(const JointTranslationLimits2D& limits)
{
    JointTranslationLimits2D& stored = m_TranslationLimits;
    stored.m_LowerTranslation = JointClamped(limits.m_LowerTranslation, -kMaxJointValue, kMaxJointValue, stored.m_LowerTranslation);
    stored.m_UpperTranslation = JointClamped(limits.m_UpperTranslation, -kMaxJointValue, kMaxJointValue, stored.m_UpperTranslation);
    stored.m_UpperTranslation = std::max(stored.m_UpperTranslation, stored.m_LowerTranslation);
    m_UseLimits = true;
    if (m_Joint == nullptr)
        return;
    Prismatic()->EnableLimit(true);
    Prismatic()->SetLimits(stored.m_LowerTranslation, stored.m_UpperTranslation);
}

// The equal state needs a range under twice the linear slop, which is a length here, not an angle
// as on the hinge.
int SliderJoint2D::GetLimitState() const
{
    if (m_Joint == nullptr)
        return kJointLimitInactive2D;
    const b2PrismaticJoint& joint = *Prismatic();
    return LimitState(joint.IsLimitEnabled(), joint.GetLowerLimit(), joint.GetUpperLimit(), joint.GetJointTranslation(), b2_linearSlop);
}

float SliderJoint2D::GetReferenceAngle() const
{
    return m_Joint != nullptr ? Prismatic()->GetReferenceAngle() * kJointRadToDeg2D : 0.0f;
}

float SliderJoint2D::GetJointTranslation() const
{
    return m_Joint != nullptr ? Prismatic()->GetJointTranslation() : 0.0f;
}

float SliderJoint2D::GetJointSpeed() const
{
    return m_Joint != nullptr ? Prismatic()->GetJointSpeed() * kJointRadToDeg2D : 0.0f;
}

float SliderJoint2D::GetMotorForce(float timeStep) const
{
    const float inverse = InverseStep(timeStep);
    return m_Joint != nullptr && inverse != 0.0f ? Prismatic()->GetMotorForce(inverse) : 0.0f;
}

// ---- wheel

WheelJoint2D::WheelJoint2D(MemLabelId label, ObjectCreationMode mode) : AnchoredJoint2D(label, mode), m_UseMotor(false) {}

WheelJoint2D::~WheelJoint2D() = default;

template <class TransferFunction> void WheelJoint2D::Transfer(TransferFunction& transfer)
{
    AnchoredJoint2D::Transfer(transfer);
    transfer.Transfer(m_Suspension, "m_Suspension");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    if constexpr (TransferFunction::IsReading())
        CheckConsistency();
}

IMPLEMENT_OBJECT_SERIALIZE(WheelJoint2D)

Object* WheelJoint2D::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(WheelJoint2D, label)(label, mode);
}

void WheelJoint2D::RegisterClass()
{
    RegisterJoint(235, "WheelJoint2D", sizeof(WheelJoint2D), PRODUCE);
}

void RegisterClass_WheelJoint2D()
{
    RegisterInitializeClassCallback(235, WheelJoint2D::RegisterClass, nullptr, nullptr, nullptr);
}

// Applies to loaded and checked values only; the setters store what they are given. The fallbacks
// for NaN are a damping ratio of 0.7, a frequency of 2 and an angle of 90, which is body A's y
// axis.
void WheelJoint2D::CheckConsistency()
{
    AnchoredJoint2D::CheckConsistency();
    m_Suspension.m_DampingRatio = JointClamped(m_Suspension.m_DampingRatio, 0.0f, 1.0f, 0.7f);
    m_Suspension.m_Frequency = JointClamped(m_Suspension.m_Frequency, 0.0f, kMaxJointValue, 2.0f);
    m_Suspension.m_Angle = JointClamped(m_Suspension.m_Angle, -kMaxJointValue, kMaxJointValue, 90.0f);
    m_Motor = ClampedMotor(m_Motor);
}

void WheelJoint2D::Reset()
{
    AnchoredJoint2D::Reset();
    m_Suspension = JointSuspension2D();
    m_UseMotor = false;
    m_Motor = JointMotor2D();
}

void WheelJoint2D::Create()
{
    if (!MayCreate())
        return;
    // A wheel needs a connected body on an active object.
    const Rigidbody2D* connected = ResolveConnectedBody();
    // Leaving here creates no joint, so later setters just store their values until a Create gets
    // through.
    if (connected == nullptr || connected->GetGameObjectPtr() == nullptr || !connected->GetGameObject().IsActive())
        return;
    b2WheelJointDef def;
    def.enableMotor = m_UseMotor;
    def.maxMotorTorque = FiniteOrZero(m_Motor.m_MaximumMotorForce);
    // The check is made on the converted product, so a speed that is infinite or NaN reaches the
    // solver as 0 and the motor holds still.
    def.motorSpeed = FiniteOrZero(m_Motor.m_MotorSpeed * kJointDegToRad2D);
    b2Body* bodyB = FetchBodyB();
    b2Body* bodyA = FetchBodyA();
    SpringStiffness2D(m_Suspension.m_Frequency, m_Suspension.m_DampingRatio, bodyA, bodyB, def.stiffness, def.damping);
    // Degrees to radians: 90 / 360 * 2 * pi is about 1.5708, which makes the axis (0, 1). An angle
    // that is not finite counts as 0 and gives body A's x axis.
    const float theta = FiniteOrZero(m_Suspension.m_Angle) / 360.0f * 2.0f * 3.1415927f;
    def.localAxisA = b2Vec2(std::cos(theta), std::sin(theta));
    ConvertAnchors(def.localAnchorA, def.localAnchorB);
    FinalizeCreateJoint(&def);
}

// The suspension is tuned by frequency, so its stiffness has to be derived again when a mass
// changes. The bodies are taken from the live joint, which is sure to have both.
void WheelJoint2D::BodyMassChanged()
{
    if (m_Joint == nullptr)
        return;
    float stiffness;
    float damping;
    SpringStiffness2D(m_Suspension.m_Frequency, m_Suspension.m_DampingRatio, m_Joint->GetBodyA(), m_Joint->GetBodyB(), stiffness, damping);
    Wheel()->SetStiffness(stiffness);
    Wheel()->SetDamping(damping);
}

void WheelJoint2D::SetSuspension(const JointSuspension2D& suspension)
{
    m_Suspension = suspension;
    // The suspension includes the axis angle, which the library cannot change on a live wheel
    // joint, so the joint is rebuilt as a whole.
    if (m_Joint != nullptr)
        ReCreate(false);
}

void WheelJoint2D::SetUseMotor(bool useMotor)
{
    m_UseMotor = useMotor;
    if (m_Joint != nullptr)
        Wheel()->EnableMotor(useMotor);
}

// Keeps the motor as given, so GetMotor returns exactly what was set; only the values passed to
// the live joint are filtered.
void WheelJoint2D::SetMotor(const JointMotor2D& motor)
{
    m_Motor = motor;
    m_UseMotor = true;
    if (m_Joint == nullptr)
        return;
    Wheel()->EnableMotor(true);
    Wheel()->SetMotorSpeed(FiniteOrZero(m_Motor.m_MotorSpeed * kJointDegToRad2D));
    Wheel()->SetMaxMotorTorque(FiniteOrZero(m_Motor.m_MaximumMotorForce));
}

float WheelJoint2D::GetJointTranslation() const
{
    return m_Joint != nullptr ? Wheel()->GetJointTranslation() : 0.0f;
}

// Reads the spin of the wheel relative to body A, not its movement along the suspension axis.
float WheelJoint2D::GetJointSpeed() const
{
    return m_Joint != nullptr ? Wheel()->GetJointAngularSpeed() * kJointRadToDeg2D : 0.0f;
}

// Needs both a live joint and a step of at least 0.0001; otherwise it reads 0.
float WheelJoint2D::GetMotorTorque(float timeStep) const
{
    const float inverse = InverseStep(timeStep);
    return m_Joint != nullptr && inverse != 0.0f ? Wheel()->GetMotorTorque(inverse) : 0.0f;
}
