/*
 * Passes the portal's effective open state on to the scene's occlusion gate with the same index
 * when the flag is set, the component awakes or it is deactivated. The gate index is run-time
 * state and is not serialized; while it is -1 changes stay in m_Open alone. SetPortalIndex does
 * not push the state itself.
 */
#include "Runtime/Camera/OcclusionPortal.h"

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Camera/OrvikScene.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
void SetGateState(int portalIndex, bool open)
{
    // Without this test -1 would be cast to a huge unsigned gate index.
    if (portalIndex == -1)
        return;
    if (Orvik::Scene* scene = Orvik::GetScenePtr())
        scene->SetOcclusionPortalEnabled(static_cast<unsigned>(portalIndex), open);
}
} // namespace

OcclusionPortal::OcclusionPortal(MemLabelId label, ObjectCreationMode mode)
    : Orvik::Component(label, mode), m_Center(0.0f, 0.0f, 0.0f), m_Size(1.0f, 1.0f, 1.0f), m_PortalIndex(-1), m_Open(true)
{
}

OcclusionPortal::~OcclusionPortal() {}

bool OcclusionPortal::CalculatePortalEnabled() const
{
    const Orvik::GameObject* go = GetGameObjectPtr();
    // A gate is closed in one case alone: an active game object whose m_Open is false.
    return go == nullptr || !go->IsActive() || m_Open;
}

void OcclusionPortal::SetIsOpen(bool open)
{
    m_Open = open;
    SetGateState(m_PortalIndex, CalculatePortalEnabled());
}

void OcclusionPortal::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Orvik::Component::AwakeFromLoad(mode);
    SetGateState(m_PortalIndex, CalculatePortalEnabled());
}

void OcclusionPortal::Deactivate(Orvik::DeactivateOperation operation)
{
    Orvik::Component::Deactivate(operation);
    // The gate is forced open but m_Open keeps its value, so a closed portal closes its gate again
    // at the next AwakeFromLoad.
    SetGateState(m_PortalIndex, true);
}

template <class TransferFunction> void OcclusionPortal::Transfer(TransferFunction& transfer)
{
    Orvik::Component::Transfer(transfer);
    transfer.Transfer(m_Open, "m_Open");
    // Pads after the bool, so the vectors that follow start aligned.
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Size, "m_Size");
}

IMPLEMENT_OBJECT_SERIALIZE(OcclusionPortal)

Object* OcclusionPortal::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(OcclusionPortal, label)(label, mode);
}

void OcclusionPortal::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_Component) == nullptr)
        Orvik::Component::RegisterClass();
    Object::RegisterClass(CLASS_OcclusionPortal, CLASS_Component, "OcclusionPortal", sizeof(OcclusionPortal), PRODUCE, false, false);
}

void RegisterClass_OcclusionPortal()
{
    RegisterInitializeClassCallback(CLASS_OcclusionPortal, OcclusionPortal::RegisterClass, nullptr, nullptr, nullptr);
}
