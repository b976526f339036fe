/*
 * Applies stored force and torque settings to a sibling rigid body at each fixed step. The setters
 * and Transfer only fill the four vectors, and nothing reaches the body until FixedUpdate reads
 * them, so a changed value takes effect at the next step. FixedUpdate runs through the fixed
 * behaviour manager, which the object joins and leaves through its own list node.
 */
#include "Runtime/Dynamics/Dynamics3/ConstantForce.h"

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
// The force mode that scales by the body's mass over the step.
const int kForceModeForce = 0;
} // namespace

ConstantForce::ConstantForce(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Force(0.0f, 0.0f, 0.0f), m_RelativeForce(0.0f, 0.0f, 0.0f), m_Torque(0.0f, 0.0f, 0.0f),
      m_RelativeTorque(0.0f, 0.0f, 0.0f), m_FixedNode(this)
{
}

ConstantForce::~ConstantForce() {}

void ConstantForce::Reset()
{
    Behaviour::Reset();
    m_Force = m_RelativeForce = m_Torque = m_RelativeTorque = Vector3f(0.0f, 0.0f, 0.0f);
}

// The quoted names are the keys of the stored data, so renaming one orphans the values already
// saved under it. The base class's fields go first.
template <class TransferFunction> void ConstantForce::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Force, "m_Force");
    transfer.Transfer(m_RelativeForce, "m_RelativeForce");
    transfer.Transfer(m_Torque, "m_Torque");
    transfer.Transfer(m_RelativeTorque, "m_RelativeTorque");
}

IMPLEMENT_OBJECT_SERIALIZE(ConstantForce)

Object* ConstantForce::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(ConstantForce, label)(label, mode);
}

void ConstantForce::RegisterClass()
{
    // The parent class, 8, has to be known before class 75 is registered as its child. The lookup
    // keeps it from being registered twice.
    if (Object::ClassIDToRTTI(8) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClass(75, 8, "ConstantForce", sizeof(ConstantForce), ConstantForce::PRODUCE, false, false);
}

void ConstantForce::AddToManager()
{
    GetFixedBehaviourManager().AddBehaviour(m_FixedNode, -1);
}

void ConstantForce::RemoveFromManager()
{
    GetFixedBehaviourManager().RemoveBehaviour(m_FixedNode);
}

void ConstantForce::FixedUpdate()
{
    Orvik::GameObject* go = GetGameObjectPtr();
    // The body is looked up anew at each step instead of being cached, so one added or removed
    // between steps is noticed. A component without a game object takes the same error path as a
    // missing body.
    Rigidbody* body =
        go != nullptr ? static_cast<Rigidbody*>(go->QueryComponentExactTypeImplementation(Rigidbody::GetClassIDStatic())) : nullptr;
    if (body == nullptr)
    {
        PhysicsErrorString("ConstantForce requires a Rigidbody component, but non is present.", GetInstanceID());
        return;
    }
    body->AddForce(m_Force, kForceModeForce);
    body->AddRelativeForce(m_RelativeForce, kForceModeForce);
    body->AddTorque(m_Torque, kForceModeForce);
    body->AddRelativeTorque(m_RelativeTorque, kForceModeForce);
}

void RegisterClass_ConstantForce()
{
    RegisterInitializeClassCallback(75, ConstantForce::RegisterClass, nullptr, nullptr, nullptr);
}
