/*
 * Drives a PhysX distance joint from four stored values: a minimum and maximum distance, a spring
 * and a damper. Create builds the kit joint once, pushes the stored values into it and switches
 * its limits and spring on; later calls reuse the same joint. The setters store their value first
 * and pass it on when a joint exists, so values set earlier are picked up by Create.
 */
#include "Runtime/Dynamics/Dynamics3/SpringJoint.h"

#include "External/PhysX/PxJoint.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
// The cast is unchecked. It holds because Create puts a distance joint, and no other kind, into
// m_Joint.
physx::PxDistanceJoint* Distance(physx::PxJoint* joint)
{
    return static_cast<physx::PxDistanceJoint*>(joint);
}
} // namespace

SpringJoint::SpringJoint(MemLabelId label, ObjectCreationMode mode)
    : Joint(label, mode), m_MinDistance(0.0f), m_MaxDistance(0.0f), m_Spring(10.0f), m_Damper(0.2f)
{
}

SpringJoint::~SpringJoint() {}

template <class TransferFunction> void SpringJoint::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    JointTransferPreNoAxis(transfer);
    transfer.Transfer(m_Spring, "m_Spring");
    transfer.Transfer(m_Damper, "m_Damper");
    transfer.Transfer(m_MinDistance, "m_MinDistance");
    transfer.Transfer(m_MaxDistance, "m_MaxDistance");
    JointTransferPost(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(SpringJoint)

Object* SpringJoint::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(SpringJoint, label)(label, mode);
}

void SpringJoint::RegisterClass()
{
    // The base class must be known before this one names it as its parent.
    if (Object::ClassIDToRTTI(57) == nullptr)
        Joint::RegisterClass();
    Object::RegisterClass(145, 57, "SpringJoint", sizeof(SpringJoint), SpringJoint::PRODUCE, false, true);
}

void SpringJoint::Reset()
{
    // Writes the fields only, with the constructor's defaults; an existing kit joint keeps its
    // values until they are pushed again.
    Joint::Reset();
    m_MinDistance = 0.0f;
    m_MaxDistance = 0.0f;
    m_Spring = 10.0f;
    m_Damper = 0.2f;
}

void SpringJoint::PushDistances()
{
    // Without a joint the distances simply wait in their fields for Create.
    if (m_Joint == nullptr)
        return;
    physx::PxDistanceJoint* joint = Distance(m_Joint);
    if (m_MaxDistance > joint->getMinDistance())
    {
        joint->setMinDistance(m_MinDistance);
        joint->setMaxDistance(m_MaxDistance);
    }
    else
    {
        joint->setMinDistance(m_MaxDistance);
        joint->setMaxDistance(m_MinDistance);
    }
}

void SpringJoint::Create()
{
    // An existing joint is kept and merely given the current values again, so Create can be called
    // repeatedly.
    if (m_Joint == nullptr)
    {
        physx::PxRigidActor* own = PrepareOwnActor();
        if (own == nullptr)
            return;
        m_Joint = physx::PxDistanceJointCreate(*GetDynamicsSDK(), own, physx::PxTransform(), GetConnectedActor(), physx::PxTransform());
        if (m_Joint == nullptr)
            return;
    }
    physx::PxDistanceJoint* joint = Distance(m_Joint);
    joint->setStiffness(m_Spring);
    joint->setDamping(m_Damper);
    PushDistances();
    // The flags are added to those already set. Without the spring flag the kit treats the limits
    // as hard and ignores stiffness and damping.
    joint->setDistanceJointFlags(joint->getDistanceJointFlags() | physx::PxDistanceJointFlag::eMAX_DISTANCE_ENABLED |
                                 physx::PxDistanceJointFlag::eMIN_DISTANCE_ENABLED | physx::PxDistanceJointFlag::eSPRING_ENABLED);
    FinalizeCreate(false);
}

void SpringJoint::ApplySetupAxesToDesc(int flags)
{
    if (IsActiveWithJoint())
        SetupAxes(flags);
}

void SpringJoint::SetSpring(float spring)
{
    // Stored before the test, so a value set without a joint is not lost.
    m_Spring = spring;
    if (m_Joint != nullptr)
        Distance(m_Joint)->setStiffness(spring);
}

void SpringJoint::SetDamper(float damper)
{
    m_Damper = damper;
    if (m_Joint != nullptr)
        Distance(m_Joint)->setDamping(damper);
}

void SpringJoint::SetMinDistance(float distance)
{
    m_MinDistance = distance;
    PushDistances();
}

void SpringJoint::SetMaxDistance(float distance)
{
    m_MaxDistance = distance;
    PushDistances();
}

void RegisterClass_SpringJoint()
{
    RegisterInitializeClassCallback(145, SpringJoint::RegisterClass, nullptr, nullptr, nullptr);
}
