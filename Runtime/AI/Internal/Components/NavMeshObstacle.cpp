/*
 * Keeps one obstacle's shape settings, watches its transform and decides when its carved hole is
 * out of date. Setters, loading, registration and transform messages only set bits in m_Status.
 * UpdateState reads those bits once a frame, compares the transform with the last snapshot through
 * HasMoved, and raises m_CarveVersion when the hole must change. SnapshotTransform stores the new
 * reference and clears the bits, so whatever depends on them has to run before it. GetCarveData is
 * separate from this: it works out the world shape from the live transform, not from the snapshot.
 */
#include "Runtime/AI/Internal/Components/NavMeshObstacle.h"

#include <algorithm>
#include <cmath>

#include "Runtime/AI/Internal/Crowd/ObstacleShapes.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Graphics/GameObjectBounds.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Floor for extents and radii, and also for the movement thresholds that UpdateState passes to
// HasMoved.
const float kMinObstacleExtent = 1e-5f;
const float kMinObstacleHalfHeight = 5e-6f;
// The message bit that asks the physics step for velocity changes.
const int kSupportsVelocityChange = 32;

// Rounds to the nearest thousandth: 0.1237 becomes 0.124, and -0.0016 becomes -0.002.
float Snap(float v)
{
    return std::floor(v / 0.001f + 0.5f) * 0.001f;
}

Vector3f Snap(const Vector3f& v)
{
    return Vector3f(Snap(v.x), Snap(v.y), Snap(v.z));
}

// A floor that also replaces NaN and infinities.
float FiniteAtLeast(float v, float floor)
{
    return std::isfinite(v) && v > floor ? v : floor;
}

float FiniteOrZero(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}
} // namespace

// Half sizes that FitExtents uses when the object gives no bounds: a box of 1 x 1 x 1, and a
// capsule of radius 0.5 and height 2.
const Vector3f NavMeshObstacle::s_DefaultBoxExtents(0.5f, 0.5f, 0.5f);
const Vector3f NavMeshObstacle::s_DefaultCylinderExtents(0.5f, 1.0f, 0.5f);

// m_Status starts with the params bit set, so the first UpdateState takes a real snapshot in place
// of these identity values and moves the carve version from 0 to 1.
NavMeshObstacle::NavMeshObstacle(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_ManagerHandle(-1), m_Shape(kObstacleShapeBox), m_Center(0.0f, 0.0f, 0.0f), m_Extents(0.5f, 1.0f, 0.5f),
      m_Carve(false), m_CarveOnlyStationary(true), m_MoveThreshold(0.1f), m_TimeToStationary(0.5f), m_Velocity(0.0f, 0.0f, 0.0f),
      m_LastPosition(0.0f, 0.0f, 0.0f), m_LastRotation(Quaternionf::identity()), m_LastScale(1.0f, 1.0f, 1.0f), m_LastExtentsSqr(0.0f),
      m_Status(kObstacleParamsChanged), m_Moving(0), m_StationaryTime(0.0f), m_CarveVersion(0)
{
}

NavMeshObstacle::~NavMeshObstacle() = default;

void NavMeshObstacle::RegisterClass()
{
    // The base class must be registered first, because its class ID is passed as the parent below.
    if (Object::ClassIDToRTTI(Behaviour::GetClassIDStatic()) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClass(CLASS_NavMeshObstacle, Behaviour::GetClassIDStatic(), "NavMeshObstacle", sizeof(NavMeshObstacle), PRODUCE, false,
                          false);
}

void NavMeshObstacle::OnTransformChangedMessage(void* receiver, int, MessageData& data)
{
    // The cast goes through Component first, so that the step down to this class is a
    // checked-by-type static_cast rather than a reinterpretation of the raw pointer.
    static_cast<NavMeshObstacle*>(static_cast<Orvik::Component*>(receiver))->OnTransformChanged(data.GetData<int>());
}

void NavMeshObstacle::OnVelocityChangedMessage(void* receiver, int, MessageData& data)
{
    // The message carries a pointer, which OnVelocityChanged dereferences without a null test and
    // copies from, so the sender must supply a valid vector.
    static_cast<NavMeshObstacle*>(static_cast<Orvik::Component*>(receiver))->OnVelocityChanged(data.GetData<Vector3f*>());
}

void NavMeshObstacle::InitializeClass()
{
    // The parameter kinds given here must match what the handlers read with GetData: an int for
    // the transform mask, a vector pointer for the velocity.
    Orvik::GameObject::RegisterMessageHandler(CLASS_NavMeshObstacle, kTransformChanged, &NavMeshObstacle::OnTransformChangedMessage,
                                              kMessageParamInt);
    Orvik::GameObject::RegisterMessageHandler(CLASS_NavMeshObstacle, kDidVelocityChange, &NavMeshObstacle::OnVelocityChangedMessage,
                                              kMessageParamVector3);
}

Object* NavMeshObstacle::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(NavMeshObstacle, label)(label, mode);
}

void RegisterClass_NavMeshObstacle()
{
    RegisterInitializeClassCallback(CLASS_NavMeshObstacle, NavMeshObstacle::RegisterClass, NavMeshObstacle::InitializeClass, nullptr,
                                    nullptr);
}

template <class TransferFunction> void NavMeshObstacle::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(3);
    // A remap pass deals with object references only, and the fields below are plain values, so
    // the base class has done all there is to do.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Shape, "m_Shape");
    transfer.Transfer(m_Extents, "m_Extents");
    transfer.Transfer(m_MoveThreshold, "m_MoveThreshold");
    transfer.Transfer(m_Carve, "m_Carve");
    transfer.Transfer(m_CarveOnlyStationary, "m_CarveOnlyStationary");
    // The two bools before this take one byte each; the padding puts m_Center back on an aligned
    // offset. Adding a field between them and this call changes the layout of stored data.
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_TimeToStationary, "m_TimeToStationary");
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            // The oldest layout held a radius and a full height. A radius of 0.5 and height of 2
            // give extents (0.5, 1, 0.5) and a centre y of 1, so the bottom of the shape lies at
            // local y 0.
            float radius = m_Extents.x;
            float height = m_Extents.y * 2.0f;
            transfer.Transfer(radius, "m_Radius");
            transfer.Transfer(height, "m_Height");
            m_Shape = kObstacleShapeCapsule;
            m_Extents = Vector3f(radius, height * 0.5f, radius);
            m_Center.y = height * 0.5f;
            m_CarveOnlyStationary = false;
        }
        else if (transfer.IsVersionSmallerOrEqual(2))
        {
            Vector3f size = m_Extents * 2.0f;
            transfer.Transfer(size, "m_Size");
            if (m_Shape == kObstacleShapeBox)
                m_Extents = size * 0.5f;
            else if (m_Shape == kObstacleShapeCapsule)
            {
                m_Extents = Vector3f(size.x, size.y * 0.5f, size.z);
                m_Center.y = size.y * 0.5f;
            }
            // Overrides the default of true, so obstacles from version 2 data carve while they
            // move as well as at rest. The version 1 branch does the same.
            m_CarveOnlyStationary = false;
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(NavMeshObstacle)

void NavMeshObstacle::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Behaviour::AwakeFromLoad(mode);
    // Loaded fields bypass the setters, so the change is flagged here.
    m_Status |= kObstacleParamsChanged;
}

void NavMeshObstacle::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // Any stored number other than the box value becomes a capsule, so later code can treat the
    // shape as a choice of two.
    if (m_Shape != kObstacleShapeBox)
        m_Shape = kObstacleShapeCapsule;
    // NaN and infinities from data take the floor (extents) or 0, so that
    // no shape that cannot be ordered reaches the carving.
    m_Extents = Vector3f(FiniteAtLeast(m_Extents.x, kMinObstacleExtent), FiniteAtLeast(m_Extents.y, kMinObstacleExtent),
                         FiniteAtLeast(m_Extents.z, kMinObstacleExtent));
    m_Center = Vector3f(FiniteOrZero(m_Center.x), FiniteOrZero(m_Center.y), FiniteOrZero(m_Center.z));
    m_MoveThreshold = FiniteAtLeast(m_MoveThreshold, 0.0f);
    m_TimeToStationary = FiniteAtLeast(m_TimeToStationary, 0.0f);
}

// Restores the settings to the constructor's values. The snapshot, moving state and carve version
// are left as they are.
void NavMeshObstacle::Reset()
{
    Behaviour::Reset();
    m_Shape = kObstacleShapeBox;
    m_Extents = Vector3f(0.5f, 1.0f, 0.5f);
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_MoveThreshold = 0.1f;
    m_TimeToStationary = 0.5f;
    m_Carve = false;
    m_CarveOnlyStationary = true;
}

void NavMeshObstacle::SmartReset()
{
    Behaviour::SmartReset();
    FitExtents();
}

int NavMeshObstacle::CalculateSupportedMessages()
{
    return kSupportsVelocityChange;
}

void NavMeshObstacle::AddToManager()
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (manager == nullptr || m_ManagerHandle != -1)
        return;
    manager->RegisterObstacle(*this, m_ManagerHandle);
    // The last snapshot may be old by now; this bit makes the next UpdateState replace it whatever
    // distance was covered.
    m_Status |= kObstacleParamsChanged;
}

// This method does not assign m_ManagerHandle itself, and AddToManager registers again only once
// it is back at -1.
void NavMeshObstacle::RemoveFromManager()
{
    if (NavMeshManager* manager = GetNavMeshManagerPtr(); manager != nullptr && m_ManagerHandle != -1)
        manager->UnregisterObstacle(m_ManagerHandle);
}

void NavMeshObstacle::OnNavMeshInitialize() {}

void NavMeshObstacle::OnNavMeshCleanup() {}

void NavMeshObstacle::FitExtents()
{
    if (m_Shape != kObstacleShapeBox && m_Shape != kObstacleShapeCapsule)
    {
        DebugStringToFile("Unknown NavMeshObstacle shape", 0, __FILE__, __LINE__, kError, GetInstanceID());
        return;
    }
    AABB bounds;
    Orvik::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !CalculateLocalAABB(*go, bounds))
    {
        m_Center = Vector3f(0.0f, 0.0f, 0.0f);
        m_Extents = m_Shape == kObstacleShapeBox ? s_DefaultBoxExtents : s_DefaultCylinderExtents;
    }
    else if (m_Shape == kObstacleShapeBox)
    {
        m_Center = Snap(bounds.GetCenter());
        m_Extents = Snap(bounds.GetExtent());
    }
    else
    {
        const Vector3f& e = bounds.GetExtent();
        m_Center = Snap(bounds.GetCenter());
        // The wider horizontal side sets the radius, so half sizes of (0.3, 1, 0.4) give extents
        // (0.4, 1, 0.4).
        const float r = Snap(std::max(Snap(e.x), Snap(e.z)));
        m_Extents = Vector3f(r, Snap(Snap(e.y)), r);
    }
    m_Status |= kObstacleParamsChanged;
}

void NavMeshObstacle::SetCarving(bool carve)
{
    // Setting the same value again must not raise the flag, as that would cost a new carve version
    // and a needless rebuild.
    if (carve == m_Carve)
        return;
    m_Carve = carve;
    m_Status |= kObstacleParamsChanged;
}

void NavMeshObstacle::SetCarveOnlyStationary(bool value)
{
    if (value == m_CarveOnlyStationary)
        return;
    m_CarveOnlyStationary = value;
    m_Status |= kObstacleParamsChanged;
}

// A script's value that is not finite is refused: the obstacle keeps its
// shape and thresholds.
void NavMeshObstacle::SetMoveThreshold(float value)
{
    // No status bit is needed: UpdateState reads the threshold afresh each frame, and the hole's
    // shape does not depend on it.
    if (std::isfinite(value) && value != m_MoveThreshold)
        m_MoveThreshold = value;
}

void NavMeshObstacle::SetTimeToStationary(float value)
{
    if (std::isfinite(value) && value != m_TimeToStationary)
        m_TimeToStationary = value;
}

// A change of shape refits the centre and extents to the object's bounds and overwrites earlier
// values, so callers should set the shape first and the dimensions after it.
void NavMeshObstacle::SetShape(NavMeshObstacleShape shape)
{
    if (shape == m_Shape)
        return;
    m_Shape = shape;
    FitExtents();
    m_Status |= kObstacleParamsChanged;
}

void NavMeshObstacle::SetCenter(const Vector3f& center)
{
    if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z))
        return;
    m_Center = center;
    m_Status |= kObstacleParamsChanged;
}

// Takes half sizes: a box 2 units wide has an x of 1.
void NavMeshObstacle::SetExtents(const Vector3f& extents)
{
    if (!std::isfinite(extents.x) || !std::isfinite(extents.y) || !std::isfinite(extents.z))
        return;
    m_Extents = extents;
    m_Status |= kObstacleParamsChanged;
}

void NavMeshObstacle::SetRadius(float radius)
{
    if (!std::isfinite(radius))
        return;
    // x and z are written together, which keeps a capsule round and gives a box a square
    // footprint.
    const float r = std::max(radius, kMinObstacleExtent);
    m_Extents.x = r;
    m_Extents.z = r;
    m_Status |= kObstacleParamsChanged;
}

void NavMeshObstacle::SetHeight(float height)
{
    if (!std::isfinite(height))
        return;
    // Stored as a half height: 2 becomes 1, while zero or a negative height becomes 5e-6, half of
    // the smallest height.
    m_Extents.y = height > kMinObstacleExtent ? height * 0.5f : kMinObstacleHalfHeight;
    m_Status |= kObstacleParamsChanged;
}

// Only collects bits, which add up over several messages until SnapshotTransform clears them. The
// transform is not read here, so many moves in one frame stay cheap.
void NavMeshObstacle::OnTransformChanged(int mask)
{
    if ((mask & kChangedPosition) != 0)
        m_Status |= kObstaclePositionChanged;
    if ((mask & kChangedRotation) != 0)
        m_Status |= kObstacleRotationChanged;
    if ((mask & kChangedScale) != 0)
        m_Status |= kObstacleScaleChanged;
}

const Transform* NavMeshObstacle::GetTransformPtr() const
{
    const Orvik::GameObject* go = GetGameObjectPtr();
    return go != nullptr ? go->QueryComponentTransform() : nullptr;
}

void NavMeshObstacle::ReadTransform(Vector3f& position, Quaternionf& rotation, Vector3f& scale) const
{
    if (const Transform* transform = GetTransformPtr())
    {
        position = transform->GetPosition();
        rotation = transform->GetRotation();
        scale = transform->GetWorldScaleLossy();
        return;
    }
    position = Vector3f(0.0f, 0.0f, 0.0f);
    rotation = Quaternionf::identity();
    scale = Vector3f(1.0f, 1.0f, 1.0f);
}

Vector3f NavMeshObstacle::WorldExtentsFor(const Vector3f& scale) const
{
    // Mirrored objects have negative scales, and a half size must not be negative.
    const Vector3f s(std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z));
    if (m_Shape == kObstacleShapeCapsule)
    {
        // A capsule takes the larger horizontal scale and ignores m_Extents.z. Scale (2, 1, -3)
        // with extents (0.5, 1, 0.5) gives (1.5, 1, 1.5).
        const float m = std::max(s.x, s.z);
        return Vector3f(m_Extents.x * m, s.y * m_Extents.y, m_Extents.x * m);
    }
    return Vector3f(s.x * m_Extents.x, s.y * m_Extents.y, s.z * m_Extents.z);
}

Vector3f NavMeshObstacle::GetWorldCenter() const
{
    const Transform* transform = GetTransformPtr();
    return transform != nullptr ? transform->TransformPoint(m_Center) : m_Center;
}

Vector3f NavMeshObstacle::GetWorldExtents() const
{
    Vector3f position, scale;
    Quaternionf rotation;
    ReadTransform(position, rotation, scale);
    return WorldExtentsFor(scale);
}

void NavMeshObstacle::GetWorldCenterAndAxes(Vector3f& center, Vector3f& xAxis, Vector3f& yAxis, Vector3f& zAxis) const
{
    Vector3f position, scale;
    Quaternionf rotation;
    ReadTransform(position, rotation, scale);
    center = GetWorldCenter();
    // The axes come from the rotation alone, so they carry no scale; the scale is already in
    // GetWorldExtents.
    xAxis = RotateVectorByQuat(rotation, Vector3f(1.0f, 0.0f, 0.0f));
    yAxis = RotateVectorByQuat(rotation, Vector3f(0.0f, 1.0f, 0.0f));
    zAxis = RotateVectorByQuat(rotation, Vector3f(0.0f, 0.0f, 1.0f));
}

void NavMeshObstacle::GetCarveData(NavMeshCarveData& data) const
{
    data.shape = m_Shape;
    GetWorldCenterAndAxes(data.position, data.xAxis, data.yAxis, data.zAxis);
    data.extents = GetWorldExtents();
    float half[3];
    if (m_Shape == kObstacleShapeCapsule)
        CalcCapsuleWorldExtents(half, data.extents.GetPtr(), data.xAxis.GetPtr(), data.yAxis.GetPtr(), data.zAxis.GetPtr());
    else
        CalcBoxWorldExtents(half, data.extents.GetPtr(), data.xAxis.GetPtr(), data.yAxis.GetPtr(), data.zAxis.GetPtr());
    const Vector3f h(half[0], half[1], half[2]);
    data.bounds = MinMaxAABB(data.position - h, data.position + h);
}

void NavMeshObstacle::SnapshotTransform()
{
    ReadTransform(m_LastPosition, m_LastRotation, m_LastScale);
    // Kept with the snapshot so that HasMoved can weigh turns and scale changes by the obstacle's
    // size without working it out again.
    m_LastExtentsSqr = SqrMagnitude(WorldExtentsFor(m_LastScale));
    m_Status = 0;
}

bool NavMeshObstacle::HasMoved(float threshold) const
{
    if (m_Status == 0)
        return false;
    if ((m_Status & kObstacleParamsChanged) != 0)
        return true;
    Vector3f position, scale;
    Quaternionf rotation;
    ReadTransform(position, rotation, scale);
    const float t2 = threshold * threshold;
    if ((m_Status & kObstaclePositionChanged) != 0 && SqrMagnitude(position - m_LastPosition) > t2)
        return true;
    if ((m_Status & kObstacleRotationChanged) != 0)
    {
        // The angle is weighted by size, since the same turn sweeps the edge of a large obstacle
        // further than that of a small one.
        const float a = AngularDistance(m_LastRotation, rotation);
        if (a * a * SqrMagnitude(m_LastScale) * m_LastExtentsSqr > t2)
            return true;
    }
    if ((m_Status & kObstacleScaleChanged) != 0 && SqrMagnitude(m_LastScale - scale) * m_LastExtentsSqr > t2)
        return true;
    return false;
}

void NavMeshObstacle::UpdateState()
{
    // The snapshot clears m_Status, so the HasMoved calls below return false this frame and one
    // change raises the version once, not twice.
    if ((m_Status & kObstacleParamsChanged) != 0)
    {
        ++m_CarveVersion;
        SnapshotTransform();
    }
    const float t = std::max(m_MoveThreshold, kMinObstacleExtent);
    // With carving at rest only switched off, each move past the threshold asks for a new hole.
    // The moving state is held at 0, so switching the option on later starts from rest.
    if (!m_CarveOnlyStationary)
    {
        if (HasMoved(t))
        {
            ++m_CarveVersion;
            SnapshotTransform();
        }
        m_Moving = 0;
        m_StationaryTime = 0.0f;
        return;
    }
    if (m_Moving == 0)
    {
        // Leaving rest raises the version once; further movement does not, which avoids a rebuild
        // on every frame of a long move.
        if (HasMoved(t))
        {
            m_Moving = 1;
            m_StationaryTime = 0.0f;
            ++m_CarveVersion;
            SnapshotTransform();
        }
        return;
    }
    // While moving, a tenth of the threshold is enough to restart the rest timer: 0.01 for the
    // default of 0.1. An obstacle that creeps along therefore does not settle.
    if (HasMoved(std::max(0.1f * m_MoveThreshold, kMinObstacleExtent)))
    {
        m_StationaryTime = 0.0f;
        SnapshotTransform();
        return;
    }
    const TimeManager* time = GetTimeManagerPtr();
    // Without a time manager no time is added, so the obstacle stays in the moving state.
    m_StationaryTime += time != nullptr ? time->GetDeltaTime() : 0.0f;
    // With the default of 0.5 and frames of 0.2, the timer reads 0.2, 0.4, then 0.6, so the third
    // still frame brings the obstacle to rest and raises the version again. No snapshot is taken
    // here, so any small drift since the last one counts towards the next move.
    if (m_StationaryTime > m_TimeToStationary)
    {
        m_Moving = 0;
        ++m_CarveVersion;
    }
}
