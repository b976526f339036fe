/*
 * Holds the friction and bounciness of a 2D surface and keeps both usable numbers on each way in.
 * Loading replaces NaN with the defaults, CheckConsistency also limits the range, and the setters
 * limit it but keep the old value on NaN. The class is registered under id 62, with PRODUCE as its
 * factory.
 */
#include "Runtime/Physics2D/Physics2DMaterial.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
constexpr float kDefaultFriction = 0.4f;
constexpr float kDefaultBounciness = 0.0f;

float ClampValue(float value, float fallback)
{
    // Tested first because NaN compares false with everything and would pass through both std::max
    // and std::min. Otherwise -2 becomes 0, and 250000 or infinity becomes 100000.
    if (std::isnan(value))
        return fallback;
    return std::min(std::max(value, 0.0f), PhysicsMaterial2D::kMaxValue);
}
} // namespace

PhysicsMaterial2D::PhysicsMaterial2D(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Friction(kDefaultFriction), m_Bounciness(kDefaultBounciness)
{
}

PhysicsMaterial2D::~PhysicsMaterial2D() {}

template <class TransferFunction> void PhysicsMaterial2D::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Friction, "friction");
    transfer.Transfer(m_Bounciness, "bounciness");
    // Applies only when reading, so saving never alters the fields. The range is not limited here
    // but in CheckConsistency.
    if constexpr (TransferFunction::IsReading())
    {
        // A value that is not a number is the default.
        m_Friction = std::isnan(m_Friction) ? kDefaultFriction : m_Friction;
        m_Bounciness = std::isnan(m_Bounciness) ? kDefaultBounciness : m_Bounciness;
    }
}

IMPLEMENT_OBJECT_SERIALIZE(PhysicsMaterial2D)

void PhysicsMaterial2D::CheckConsistency()
{
    NamedObject::CheckConsistency();
    m_Friction = ClampValue(m_Friction, kDefaultFriction);
    m_Bounciness = ClampValue(m_Bounciness, kDefaultBounciness);
}

void PhysicsMaterial2D::Reset()
{
    NamedObject::Reset();
    m_Friction = kDefaultFriction;
    m_Bounciness = kDefaultBounciness;
}

void PhysicsMaterial2D::SetFriction(float friction)
{
    // The current value is the fallback, so NaN leaves the friction as it was.
    m_Friction = ClampValue(friction, m_Friction);
}

void PhysicsMaterial2D::SetBounciness(float bounciness)
{
    m_Bounciness = ClampValue(bounciness, m_Bounciness);
}

Object* PhysicsMaterial2D::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(PhysicsMaterial2D, label)(label, mode);
}

void PhysicsMaterial2D::RegisterClass()
{
    // The base class has to be known before a class can be registered as derived from it.
    if (Object::ClassIDToRTTI(CLASS_NamedObject) == nullptr)
        NamedObject::RegisterClass();
    Object::RegisterClass(62, CLASS_NamedObject, "PhysicsMaterial2D", sizeof(PhysicsMaterial2D), PRODUCE, false, false);
}

void RegisterClass_PhysicsMaterial2D()
{
    // Hands RegisterClass over as a callback under the same id instead of running it here.
    RegisterInitializeClassCallback(62, PhysicsMaterial2D::RegisterClass, nullptr, nullptr, nullptr);
}
