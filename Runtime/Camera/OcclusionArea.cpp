/*
 * Holds a box in the local space of its transform and works out the world centre and half-size on
 * each call, so a moved transform needs no notice here. The three fields are also what
 * serialization carries, and the class registers under the component class so that objects of it
 * can be produced by class ID.
 */
#include "Runtime/Camera/OcclusionArea.h"

#include <cmath>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"

// Starts as a zero-size box that is no view volume; the unit box comes from Reset.
OcclusionArea::OcclusionArea(MemLabelId label, ObjectCreationMode mode)
    : Orvik::Component(label, mode), m_Size(0.0f, 0.0f, 0.0f), m_Center(0.0f, 0.0f, 0.0f), m_IsViewVolume(false)
{
}

OcclusionArea::~OcclusionArea() {}

void OcclusionArea::Reset()
{
    Orvik::Component::Reset();
    m_Size = Vector3f(1.0f, 1.0f, 1.0f);
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_IsViewVolume = true;
}

Vector3f OcclusionArea::GetGlobalCenter() const
{
    const Transform* transform = QueryTransform();
    return transform != nullptr ? transform->TransformPoint(m_Center) : m_Center;
}

Vector3f OcclusionArea::GetGlobalExtents() const
{
    const Transform* transform = QueryTransform();
    const Vector3f scale = transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1.0f, 1.0f, 1.0f);
    // Rotation plays no part in the extents. Size (2, 4, 6) under scale (-1, 1, 2) gives (-1, 2,
    // 6) here, and the absolute values below turn it into (1, 2, 6), so a mirrored transform
    // cannot yield a negative extent.
    Vector3f extents = Scale(m_Size * 0.5f, scale);
    return Vector3f(std::fabs(extents.x), std::fabs(extents.y), std::fabs(extents.z));
}

template <class TransferFunction> void OcclusionArea::Transfer(TransferFunction& transfer)
{
    Orvik::Component::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_IsViewVolume, "m_IsViewVolume");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(OcclusionArea)

Object* OcclusionArea::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(OcclusionArea, label)(label, mode);
}

void OcclusionArea::RegisterClass()
{
    // Registration names the component class as parent, so that class is registered first, unless
    // it already is.
    if (Object::ClassIDToRTTI(CLASS_Component) == nullptr)
        Orvik::Component::RegisterClass();
    Object::RegisterClass(CLASS_OcclusionArea, CLASS_Component, "OcclusionArea", sizeof(OcclusionArea), PRODUCE, false, false);
}

void RegisterClass_OcclusionArea()
{
    RegisterInitializeClassCallback(CLASS_OcclusionArea, OcclusionArea::RegisterClass, nullptr, nullptr, nullptr);
}
