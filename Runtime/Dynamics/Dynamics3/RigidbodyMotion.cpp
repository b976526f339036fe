// How a body is pushed, placed and read: its pose and velocities.
#include "External/PhysX/PxActor.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsConversions.h"
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"

Vector3f Rigidbody::GetPosition() const
{
    return m_Actor != nullptr ? FromPx(m_Actor->getGlobalPose().p) : Vector3f(0.0f, 0.0f, 0.0f);
}

Quaternionf Rigidbody::GetRotation() const
{
    return m_Actor != nullptr ? FromPx(m_Actor->getGlobalPose().q) : Quaternionf::identity();
}

Vector3f Rigidbody::GetVelocity() const
{
    return m_Actor != nullptr ? FromPx(m_Actor->getLinearVelocity()) : Vector3f(0.0f, 0.0f, 0.0f);
}

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setLinearVelocity(ToPx(velocity), true);
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_Actor != nullptr ? FromPx(m_Actor->getAngularVelocity()) : Vector3f(0.0f, 0.0f, 0.0f);
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setAngularVelocity(ToPx(velocity), true);
}
