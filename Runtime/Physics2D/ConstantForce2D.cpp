/*
 * Turns three serialized values into two forces and a torque on a 2D body, once per fixed step.
 * The base class owns the list node through which the fixed-update manager reaches the behaviour,
 * and the derived class supplies the step itself. Values read from a stream pass through the
 * consistency check first, and registration sees to it that the parent class is known before the
 * child.
 */
#include "Runtime/Physics2D/ConstantForce2D.h"

#include <cmath>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
bool IsFiniteForce(const Vector2f& v)
{
    // Both components must be finite: one NaN or infinity condemns the whole vector.
    return std::isfinite(v.x) && std::isfinite(v.y);
}
} // namespace

// ---- the base

PhysicsUpdateBehaviour2D::PhysicsUpdateBehaviour2D(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_FixedUpdateNode(this)
{
}

PhysicsUpdateBehaviour2D::~PhysicsUpdateBehaviour2D()
{
    // A node still linked here would leave the manager's list pointing into freed memory.
    m_FixedUpdateNode.RemoveFromList();
}

void PhysicsUpdateBehaviour2D::AddToManager()
{
    GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, -1);
}

void PhysicsUpdateBehaviour2D::RemoveFromManager()
{
    GetFixedBehaviourManager().RemoveBehaviour(m_FixedUpdateNode);
}

void PhysicsUpdateBehaviour2D::RegisterClass()
{
    // The parent must have its type entry before class 246 can name it as base, whichever callback
    // happens to run first.
    if (Object::ClassIDToRTTI(8) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClass(246, 8, "PhysicsUpdateBehaviour2D", sizeof(PhysicsUpdateBehaviour2D), nullptr, true, false);
}

void RegisterClass_PhysicsUpdateBehaviour2D()
{
    RegisterInitializeClassCallback(246, PhysicsUpdateBehaviour2D::RegisterClass, nullptr, nullptr, nullptr);
}

// ---- constant force

ConstantForce2D::ConstantForce2D(MemLabelId label, ObjectCreationMode mode)
    : PhysicsUpdateBehaviour2D(label, mode), m_Force(0.0f, 0.0f), m_RelativeForce(0.0f, 0.0f), m_Torque(0.0f)
{
}

ConstantForce2D::~ConstantForce2D() = default;

template <class TransferFunction> void ConstantForce2D::Transfer(TransferFunction& transfer)
{
    PhysicsUpdateBehaviour2D::Transfer(transfer);
    transfer.Transfer(m_Force, "m_Force", kTransferUsingFlowMappingStyle);
    transfer.Transfer(m_RelativeForce, "m_RelativeForce", kTransferUsingFlowMappingStyle);
    transfer.Transfer(m_Torque, "m_Torque");
    if constexpr (TransferFunction::IsReading())
        CheckConsistency();
}

IMPLEMENT_OBJECT_SERIALIZE(ConstantForce2D)

Object* ConstantForce2D::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(ConstantForce2D, label)(label, mode);
}

void ConstantForce2D::RegisterClass()
{
    if (Object::ClassIDToRTTI(246) == nullptr)
        PhysicsUpdateBehaviour2D::RegisterClass();
    Object::RegisterClass(247, 246, "ConstantForce2D", sizeof(ConstantForce2D), PRODUCE, false, true);
}

void RegisterClass_ConstantForce2D()
{
    RegisterInitializeClassCallback(247, ConstantForce2D::RegisterClass, nullptr, nullptr, nullptr);
}

void ConstantForce2D::CheckConsistency()
{
    PhysicsUpdateBehaviour2D::CheckConsistency();
    // A bad component clears the whole vector, so (infinity, 5) becomes (0, 0) rather than (0, 5);
    // the other two values are judged on their own.
    if (!IsFiniteForce(m_Force))
        m_Force = Vector2f(0.0f, 0.0f);
    if (!IsFiniteForce(m_RelativeForce))
        m_RelativeForce = Vector2f(0.0f, 0.0f);
    if (!std::isfinite(m_Torque))
        m_Torque = 0.0f;
}

void ConstantForce2D::Reset()
{
    PhysicsUpdateBehaviour2D::Reset();
    m_Force = Vector2f(0.0f, 0.0f);
    m_RelativeForce = Vector2f(0.0f, 0.0f);
    m_Torque = 0.0f;
}

void ConstantForce2D::FixedUpdate()
{
    // Only the body of this very object is pushed, not one of a parent.
    Rigidbody2D* body = GetGameObject().QueryComponent<Rigidbody2D>();
    // The body is looked up in each step, so one added or removed meanwhile is noticed; without
    // one the step does nothing.
    if (body == nullptr)
        return;
    body->AddForce(m_Force, kForce2D);
    body->AddRelativeForce(m_RelativeForce, kForce2D);
    // The stored torque is in degrees, so 180 reaches the body as about 3.14.
    body->AddTorque(m_Torque * kDegToRad2D, kForce2D);
}
