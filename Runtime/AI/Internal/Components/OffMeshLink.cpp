/*
 * Keeps one off-mesh connection in step with two transforms and a few settings. A change of area
 * or a moved end leads to Rebuild, which drops the connection named by m_ConnectionRef and asks
 * NavMeshManager for a new one; cost and activation are pushed to the existing connection in
 * place. AddToManager merely registers the link and sets m_NeedsUpdate, so the connection itself
 * follows in UpdateMovedPositions. A ref of 0 means no connection, and a null manager is tolerated
 * throughout.
 */
#include "Runtime/AI/Internal/Components/OffMeshLink.h"

#include <cmath>
#include <limits>

#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const float kLinkInfinity = std::numeric_limits<float>::infinity();
// The built-in area that no agent walks.
const unsigned kNotWalkableArea = 1;
// Areas name one bit of the 32 polygon flags.
const unsigned kLinkAreaCount = 32;
} // namespace

// The link starts unregistered (handle -1) and unconnected (ref 0). The radius of 0.5 holds until
// AddConnection reads the real one back from the manager.
OffMeshLink::OffMeshLink(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_ConnectionRef(0), m_CachedEnd(kLinkInfinity, kLinkInfinity, kLinkInfinity),
      m_CachedStart(kLinkInfinity, kLinkInfinity, kLinkInfinity), m_Radius(0.5f), m_CostOverride(-1.0f), m_AreaIndex(0),
      m_ManagerHandle(-1), m_AutoUpdatePositions(false), m_NeedsUpdate(false), m_BiDirectional(true), m_Activated(true)
{
}

OffMeshLink::~OffMeshLink() = default;

void OffMeshLink::RegisterClass()
{
    // The parent class has to be known before this class names it as its base; the check keeps
    // Behaviour from being registered twice.
    if (Object::ClassIDToRTTI(Behaviour::GetClassIDStatic()) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClass(CLASS_OffMeshLink, Behaviour::GetClassIDStatic(), "OffMeshLink", sizeof(OffMeshLink), PRODUCE, false, false);
}

void OffMeshLink::InitializeClass()
{
    // Data stored under m_NavMeshLayer loads into m_AreaIndex; without this its area would be
    // lost.
    RegisterAllowNameConversion("OffMeshLink", "m_NavMeshLayer", "m_AreaIndex");
}

Object* OffMeshLink::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(OffMeshLink, label)(label, mode);
}

void RegisterClass_OffMeshLink()
{
    RegisterInitializeClassCallback(CLASS_OffMeshLink, OffMeshLink::RegisterClass, OffMeshLink::InitializeClass, nullptr, nullptr);
}

template <class TransferFunction> void OffMeshLink::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the serialized layout, so moving, adding or dropping a field
    // changes the data format.
    Behaviour::Transfer(transfer);
    transfer.SetVersion(3);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        transfer.Transfer(m_AreaIndex, "m_AreaIndex");
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_End, "m_End");
    // A pass that remaps object references needs just the two pointers above.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_CostOverride, "m_CostOverride");
    transfer.Align();
    transfer.Transfer(m_BiDirectional, "m_BiDirectional");
    transfer.Transfer(m_Activated, "m_Activated");
    transfer.Transfer(m_AutoUpdatePositions, "m_AutoUpdatePositions");
}

IMPLEMENT_OBJECT_SERIALIZE(OffMeshLink)

bool OffMeshLink::IsGameObjectActive() const
{
    const Orvik::GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->IsActive();
}

void OffMeshLink::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Behaviour::AwakeFromLoad(mode);
    if (IsGameObjectActive())
        Rebuild();
}

void OffMeshLink::AddToManager()
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (manager == nullptr || m_ManagerHandle != -1)
        return;
    manager->RegisterOffMeshLink(*this, m_ManagerHandle);
    // No connection is built here. The flag makes the next UpdateMovedPositions build it, even
    // with auto-update off.
    m_NeedsUpdate = true;
}

void OffMeshLink::RemoveFromManager()
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (manager == nullptr)
        return;
    RemoveConnection();
    if (m_ManagerHandle != -1)
        manager->UnregisterOffMeshLink(m_ManagerHandle);
}

void OffMeshLink::RemoveConnection()
{
    if (m_ConnectionRef != 0)
    {
        if (NavMeshManager* manager = GetNavMeshManagerPtr())
            manager->RemoveOffMeshConnection(m_ConnectionRef);
    }
    // Cleared even when there is no manager to ask, so that a ref to a vanished connection is not
    // used again.
    m_ConnectionRef = 0;
}

void OffMeshLink::OnNavMeshCleanup()
{
    RemoveConnection();
}

void OffMeshLink::UpdatePositions()
{
    if (IsGameObjectActive())
        Rebuild();
}

void OffMeshLink::UpdateMovedPositions()
{
    if (!m_NeedsUpdate && !(m_AutoUpdatePositions && HasEndpointsMoved()))
        return;
    // While the game object is inactive m_NeedsUpdate stays set, so the request waits instead of
    // being lost.
    if (IsGameObjectActive())
        Rebuild();
}

bool OffMeshLink::HasEndpointsMoved() const
{
    const Transform* start = GetStartTransform();
    const Transform* end = GetEndTransform();
    if (start == nullptr || end == nullptr)
        return false;
    // An infinite cache (never built) always counts as moved.
    const float r2 = m_Radius * m_Radius;
    // Squared lengths spare the roots: with radius 0.5 the limit is 0.25, so a shift of 0.4 (0.16)
    // is ignored and one of 0.6 (0.36) counts.
    const float ds = SqrMagnitude(start->GetPosition() - m_CachedStart);
    const float de = SqrMagnitude(end->GetPosition() - m_CachedEnd);
    return !(ds <= r2) || !(de <= r2);
}

void OffMeshLink::Rebuild()
{
    // Has to come first: AddConnection can return without touching m_ConnectionRef, which would
    // then still name the old connection.
    RemoveConnection();
    AddConnection();
    m_NeedsUpdate = false;
}

void OffMeshLink::AddConnection()
{
    const Transform* start = GetStartTransform();
    const Transform* end = GetEndTransform();
    if (start == nullptr || end == nullptr || m_AreaIndex == kNotWalkableArea)
        return;
    const Vector3f startPosition = start->GetPosition();
    const Vector3f endPosition = end->GetPosition();
    NavMeshManager* manager = GetNavMeshManagerPtr();
    // An area beyond the flag bits would make no flags: no connection.
    if (manager != nullptr && m_AreaIndex < kLinkAreaCount)
        m_ConnectionRef =
            manager->AddOffMeshConnection(startPosition, endPosition, GetInstanceID(), m_BiDirectional, static_cast<UInt8>(m_AreaIndex));
    // The ends are cached even on failure, so that auto-update tries again after an end moves
    // beyond the radius and not on each frame.
    if (m_ConnectionRef == 0)
    {
        m_CachedStart = startPosition;
        m_CachedEnd = endPosition;
        return;
    }
    // The manager cannot be null here: Rebuild zeroed the ref beforehand, and just the manager
    // call above can have set it.
    manager->SetOffMeshConnectionCostOverride(m_ConnectionRef, m_CostOverride);
    manager->SetOffMeshConnectionActive(m_ConnectionRef, m_Activated);
    // Reads back the ends and radius the manager holds; HasEndpointsMoved measures later movement
    // against these.
    manager->GetOffMeshConnection(m_ConnectionRef, m_CachedStart, m_CachedEnd, m_Radius);
}

void OffMeshLink::SetCostOverride(float cost)
{
    // A cost that is not finite is refused.
    if (!std::isfinite(cost) || cost == m_CostOverride)
        return;
    m_CostOverride = cost;
    // Without a connection the value is merely stored, and AddConnection applies it when one is
    // built.
    if (NavMeshManager* manager = GetNavMeshManagerPtr(); manager != nullptr && m_ConnectionRef != 0)
        manager->SetOffMeshConnectionCostOverride(m_ConnectionRef, cost);
}

void OffMeshLink::SetActivated(bool value)
{
    if (value == m_Activated)
        return;
    m_Activated = value;
    if (NavMeshManager* manager = GetNavMeshManagerPtr(); manager != nullptr && m_ConnectionRef != 0)
        manager->SetOffMeshConnectionActive(m_ConnectionRef, value);
}

void OffMeshLink::SetArea(unsigned area)
{
    if (area == m_AreaIndex)
        return;
    m_AreaIndex = area;
    // The area is handed over when a connection is created, so a change needs a new connection,
    // unlike cost and activation.
    if (IsGameObjectActive())
        Rebuild();
}

bool OffMeshLink::GetOccupied() const
{
    const NavMeshManager* manager = GetNavMeshManagerPtr();
    return manager != nullptr && m_ConnectionRef != 0 && manager->IsOffMeshConnectionOccupied(m_ConnectionRef);
}

Transform* OffMeshLink::GetStartTransform() const
{
    return dynamic_pptr_cast<Transform*>(m_Start);
}

Transform* OffMeshLink::GetEndTransform() const
{
    return dynamic_pptr_cast<Transform*>(m_End);
}

void OffMeshLink::SetStartTransform(Transform* transform)
{
    const PPtr<Transform> value(transform);
    if (value == m_Start)
        return;
    m_Start = value;
    m_NeedsUpdate = m_AutoUpdatePositions;
}

void OffMeshLink::SetEndTransform(Transform* transform)
{
    const PPtr<Transform> value(transform);
    if (value == m_End)
        return;
    m_End = value;
    m_NeedsUpdate = m_AutoUpdatePositions;
}
