/*
 * Binds a game object's navigation settings to a slot in the shared dtCrowd: the settings are
 * clamped, scaled by the transform and pushed into the crowd, and the simulated position and
 * velocity come back to drive the transform. m_AgentHandle joins the two sides and is -1 while
 * there is no slot; queries then give neutral answers such as zero, infinity or an invalid path.
 * The agent has to enter the crowd, through AddToManager, OnNavMeshAdded or Warp, before movement
 * and path calls take effect. Outside changes to the transform travel the other way, through
 * OnTransformChanged.
 */
#include "Runtime/AI/Internal/Components/NavMeshAgent.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshGeometry.h"
#include "Runtime/AI/Internal/NavMeshAreas.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/AI/Internal/NavMeshPath.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Graphics/GameObjectBounds.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Serves two purposes: in m_Yaw it marks a heading that still has to be read from the transform,
// and in query results it stands for a point or distance that does not exist.
const float kAgentInfinity = std::numeric_limits<float>::infinity();
// Lower bound for radius and height, applied to the stored values and again after scaling, so the
// crowd does not receive a zero or negative size.
const float kMinAgentDimension = 1e-5f;
// The square of this cap, 1e30, still fits in a float, whose limit is about 3.4e38, so squaring a
// permitted speed does not overflow.
const float kMaxAgentSpeed = 1e15f;
const float kAgentTwoPi = 6.28318530718f;
const float kAgentPi = 3.14159265359f;

inline Vector3f ToVector(const float* v)
{
    return Vector3f(v[0], v[1], v[2]);
}

// The comparison is false for NaN, so NaN becomes 0 just as a negative value does. Positive
// infinity passes through.
inline float AtLeastZero(float v)
{
    return v > 0.0f ? v : 0.0f;
}

// Written so that NaN fails the comparison and yields the minimum; std::max could hand the NaN
// back, depending on argument order.
inline float AtLeastDimension(float v)
{
    return v > kMinAgentDimension ? v : kMinAgentDimension;
}

// Looked up on each call instead of being cached, so no pointer outlives the manager. Null when
// there is no manager, which callers have to allow for.
dtCrowd* CrowdOf()
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    return manager != nullptr ? manager->GetCrowdSystem() : nullptr;
}
} // namespace

// The setting defaults are repeated in Reset, so a changed default belongs in both places. Both
// handles start at -1, meaning not registered and not in the crowd, and the infinite yaw makes the
// first rotation update start from the transform's own heading.
NavMeshAgent::NavMeshAgent(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Radius(0.5f), m_Height(2.0f), m_BaseOffset(0.0f), m_Speed(3.5f), m_AngularSpeed(120.0f),
      m_Yaw(kAgentInfinity), m_Acceleration(8.0f), m_StoppingDistance(0.0f), m_AgentHandle(-1), m_DeactivatedLinkOwner(0),
      m_DeactivatedLinkPolygon(0), m_ManagerHandle(-1), m_ObstacleAvoidanceType(4), m_WalkableMask(0xFFFFFFFFu), m_AvoidancePriority(50),
      m_AutoTraverseOffMeshLink(true), m_AutoBraking(true), m_AutoRepath(true), m_UpdateFlags(kUpdatePosition | kUpdateRotation),
      m_InternalAnimationPolyRef(0)
{
}

NavMeshAgent::~NavMeshAgent() = default;

void NavMeshAgent::RegisterClass()
{
    // The base class has to be known before a class can be registered as derived from it,
    // whichever order the registration callbacks run in.
    if (Object::ClassIDToRTTI(Behaviour::GetClassIDStatic()) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClass(CLASS_NavMeshAgent, Behaviour::GetClassIDStatic(), "NavMeshAgent", sizeof(NavMeshAgent), PRODUCE, false, false);
}

void NavMeshAgent::OnTransformChangedMessage(void* receiver, int, MessageData& data)
{
    // The receiver arrives as an untyped Component pointer, so it is cast back to Component first
    // and only then down to the agent; going straight from void* would skip any pointer adjustment
    // between the two types.
    static_cast<NavMeshAgent*>(static_cast<Orvik::Component*>(receiver))->OnTransformChanged(data.GetData<int>());
}

void NavMeshAgent::InitializeClass()
{
    // The parameter type declared here has to match the GetData<int> in OnTransformChangedMessage,
    // which passes the value on as the change mask.
    Orvik::GameObject::RegisterMessageHandler(CLASS_NavMeshAgent, kTransformChanged, &NavMeshAgent::OnTransformChangedMessage,
                                              kMessageParamInt);
}

Object* NavMeshAgent::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(NavMeshAgent, label)(label, mode);
}

void RegisterClass_NavMeshAgent()
{
    RegisterInitializeClassCallback(CLASS_NavMeshAgent, NavMeshAgent::RegisterClass, NavMeshAgent::InitializeClass, nullptr, nullptr);
}

// The order of these calls is the order of the fields in binary data, and the strings are their
// names in named data, so changing either breaks what is already stored. m_UpdateFlags is not
// transferred: it comes from the constructor, Reset or the two setters.
template <class TransferFunction> void NavMeshAgent::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    // A pass that only remaps object references has nothing to do here, because the fields below
    // are plain numbers and flags.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_Acceleration, "m_Acceleration");
    transfer.Transfer(m_AvoidancePriority, "avoidancePriority");
    transfer.Transfer(m_AngularSpeed, "m_AngularSpeed");
    transfer.Transfer(m_StoppingDistance, "m_StoppingDistance");
    transfer.Transfer(m_AutoTraverseOffMeshLink, "m_AutoTraverseOffMeshLink");
    transfer.Transfer(m_AutoBraking, "m_AutoBraking");
    transfer.Transfer(m_AutoRepath, "m_AutoRepath");
    // The three bools above can leave the stream off a word boundary. Padding has to follow the
    // last of them, before the next float is transferred.
    transfer.Align();
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_BaseOffset, "m_BaseOffset");
    transfer.Transfer(m_WalkableMask, "m_WalkableMask");
    transfer.Transfer(m_ObstacleAvoidanceType, "m_ObstacleAvoidanceType");
}

IMPLEMENT_OBJECT_SERIALIZE(NavMeshAgent)

void NavMeshAgent::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Behaviour::AwakeFromLoad(mode);
    // Loaded values can be out of range, and an agent already in the crowd still runs on the old
    // ones, so both clamping and forwarding are needed.
    UpdateActiveAgentParameters();
}

// Clamps the stored fields in place. It runs before parameters go to the crowd, both on joining
// and on each update, so a getter later returns the clamped value and not the one that was set.
void NavMeshAgent::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // FillAgentParams subtracts this from 99 and stores the result in an unsigned byte, so the
    // range has to hold.
    m_AvoidancePriority = std::clamp(m_AvoidancePriority, 0, 99);
    // NaN reads as the lower bound.
    m_Speed = m_Speed > 0.0f ? std::min(m_Speed, kMaxAgentSpeed) : 0.0f;
    m_StoppingDistance = AtLeastZero(m_StoppingDistance);
    m_Acceleration = AtLeastZero(m_Acceleration);
    m_AngularSpeed = AtLeastZero(m_AngularSpeed);
    m_Height = AtLeastDimension(m_Height);
    m_Radius = AtLeastDimension(m_Radius);
}

// Changes only the fields. An agent already in the crowd keeps its earlier parameters there until
// UpdateActiveAgentParameters runs, and the handles are left alone so that the slot can still be
// released.
void NavMeshAgent::Reset()
{
    Behaviour::Reset();
    m_Radius = 0.5f;
    m_Height = 2.0f;
    m_BaseOffset = 0.0f;
    m_Speed = 3.5f;
    m_AngularSpeed = 120.0f;
    m_Acceleration = 8.0f;
    m_StoppingDistance = 0.0f;
    m_ObstacleAvoidanceType = 4;
    m_WalkableMask = 0xFFFFFFFFu;
    m_AvoidancePriority = 50;
    m_AutoTraverseOffMeshLink = true;
    m_AutoBraking = true;
    m_AutoRepath = true;
    m_UpdateFlags = kUpdatePosition | kUpdateRotation;
}

// Fits the cylinder to the object's local bounds, measured from its origin to their far side.
// Bounds centred on the origin with extents (0.5, 1, 0.5) give radius 0.5, height 2 and base
// offset 1, which puts the feet one unit below the origin. Without bounds the usual defaults
// apply.
void NavMeshAgent::SmartReset()
{
    Behaviour::SmartReset();
    AABB bounds;
    Orvik::GameObject* go = GetGameObjectPtr();
    if (go != nullptr && CalculateLocalAABB(*go, bounds))
    {
        const Vector3f& center = bounds.GetCenter();
        const Vector3f& extent = bounds.GetExtent();
        SetRadius(std::max(center.x + extent.x, center.z + extent.z));
        SetHeight(2.0f * (center.y + extent.y));
        SetBaseOffset(center.y + extent.y);
    }
    else
    {
        SetRadius(0.5f);
        SetHeight(2.0f);
        SetBaseOffset(0.0f);
    }
    if (InCrowdSystem() && GetUpdatePosition())
        MoveTransformToCrowdPosition();
}

Transform* NavMeshAgent::GetTransformPtr() const
{
    Orvik::GameObject* go = GetGameObjectPtr();
    return go != nullptr ? go->QueryComponentTransform() : nullptr;
}

// Returns the horizontal factor in x and the vertical one in y. The agent is round, so the larger
// of the x and z scales counts, and absolute values keep mirrored objects from getting negative
// sizes: a scale of (-2, 3, 1) gives (2, 3). Without a transform both factors are 1.
Vector2f NavMeshAgent::CalculateDimensionScales() const
{
    const Transform* transform = GetTransformPtr();
    const Vector3f scale = transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1.0f, 1.0f, 1.0f);
    return Vector2f(std::max(std::fabs(scale.x), std::fabs(scale.z)), std::fabs(scale.y));
}

float NavMeshAgent::CalculateScaledRadius() const
{
    return CalculateDimensionScales().x * m_Radius;
}

float NavMeshAgent::CalculateScaledHeight() const
{
    return CalculateDimensionScales().y * m_Height;
}

// Translates the fields into the crowd's terms without changing them; m_Radius and m_Height stay
// unscaled, so a later scale change can be applied afresh.
void NavMeshAgent::FillAgentParams(dtCrowdAgentParams& params) const
{
    // The minimum is applied again because the scale can undo the earlier clamp: a radius of 0.5
    // under a scale of 0 would otherwise reach the crowd as 0.
    params.radius = AtLeastDimension(CalculateScaledRadius());
    params.height = AtLeastDimension(CalculateScaledHeight());
    params.maxAcceleration = m_Acceleration;
    params.maxSpeed = m_Speed;
    params.stoppingDistance = m_StoppingDistance;
    params.areaMask = m_WalkableMask;
    // The crowd's priority runs opposite to the stored one: 0 becomes 99, 50 becomes 49 and 99
    // becomes 0. Clamping first keeps the subtraction within a byte.
    params.crowdPriority = static_cast<uint8_t>(99 - std::clamp(m_AvoidancePriority, 0, 99));
    // The stored type stays as it is; the crowd reads qualities beyond its
    // last set as the last, and a negative type as none.
    params.avoidanceQuality = static_cast<uint8_t>(std::clamp(m_ObstacleAvoidanceType, 0, dtCrowd::kAvoidanceParamSets - 1));
    // These bits are not those of m_UpdateFlags, which decides whether the agent writes the
    // transform and stays on this side. An avoidance type of 0 switches avoidance off altogether
    // through the missing bit, while its quality value is still sent.
    params.updateFlags = static_cast<uint8_t>((m_ObstacleAvoidanceType != 0 ? kCrowdObstacleAvoidance : 0) |
                                              (m_AutoTraverseOffMeshLink ? kCrowdAutoTraverseOffMeshLink : 0) |
                                              (m_AutoBraking ? kCrowdAutoBraking : 0) | (m_AutoRepath ? kCrowdAutoRepath : 0));
}

// Does nothing without a slot. No change is lost by that, because AddToCrowdSystem fills a
// complete set of parameters from the fields on joining.
void NavMeshAgent::ForwardParameters()
{
    dtCrowd* crowd = CrowdOf();
    if (!InCrowdSystem() || crowd == nullptr)
        return;
    dtCrowdAgentParams params;
    FillAgentParams(params);
    crowd->updateAgentParameters(m_AgentHandle, &params);
}

void NavMeshAgent::UpdateActiveAgentParameters()
{
    // Clamping comes first, since ForwardParameters sends the fields as they are.
    CheckConsistency();
    ForwardParameters();
}

// A script's float that is not finite is refused: the agent keeps its value.
template <class T> bool AgentAccepts(T value)
{
    // The constexpr branch keeps isfinite away from the int, unsigned and bool setters, whose
    // values are always finite.
    if constexpr (std::is_floating_point_v<T>)
        return std::isfinite(value);
    else
        return true;
}

// The raw value is stored first and clamped in the update that follows, so SetSpeed(-2) leaves a
// speed of 0. A refused value returns before anything is stored or forwarded.
#define ORVIK_AGENT_SETTER(Name, Type, Field)                                                                                              \
    void NavMeshAgent::Set##Name(Type value)                                                                                               \
    {                                                                                                                                      \
        if (!AgentAccepts(value))                                                                                                          \
            return;                                                                                                                        \
        Field = value;                                                                                                                     \
        UpdateActiveAgentParameters();                                                                                                     \
    }
ORVIK_AGENT_SETTER(Radius, float, m_Radius)
ORVIK_AGENT_SETTER(Height, float, m_Height)
ORVIK_AGENT_SETTER(Speed, float, m_Speed)
ORVIK_AGENT_SETTER(AngularSpeed, float, m_AngularSpeed)
ORVIK_AGENT_SETTER(Acceleration, float, m_Acceleration)
ORVIK_AGENT_SETTER(StoppingDistance, float, m_StoppingDistance)
ORVIK_AGENT_SETTER(AvoidancePriority, int, m_AvoidancePriority)
ORVIK_AGENT_SETTER(AreaMask, uint32_t, m_WalkableMask)
ORVIK_AGENT_SETTER(ObstacleAvoidanceType, int, m_ObstacleAvoidanceType)
ORVIK_AGENT_SETTER(AutoTraverseOffMeshLink, bool, m_AutoTraverseOffMeshLink)
ORVIK_AGENT_SETTER(AutoBraking, bool, m_AutoBraking)
ORVIK_AGENT_SETTER(AutoRepath, bool, m_AutoRepath)
#undef ORVIK_AGENT_SETTER

void NavMeshAgent::SetBaseOffset(float value)
{
    // The base offset is not among the crowd's parameters. It only places the transform relative
    // to the feet, so a change moves the transform and leaves the simulated position alone.
    // Negative offsets are allowed.
    if (!std::isfinite(value))
        return;
    m_BaseOffset = value;
    if (InCrowdSystem() && GetUpdatePosition())
        MoveTransformToCrowdPosition();
}

// Only the bit changes here. The transform catches up with the simulated position at the next
// update that writes it.
void NavMeshAgent::SetUpdatePosition(bool value)
{
    m_UpdateFlags = value ? static_cast<uint8_t>(m_UpdateFlags | kUpdatePosition) : static_cast<uint8_t>(m_UpdateFlags & ~kUpdatePosition);
}

void NavMeshAgent::SetUpdateRotation(bool value)
{
    m_UpdateFlags = value ? static_cast<uint8_t>(m_UpdateFlags | kUpdateRotation) : static_cast<uint8_t>(m_UpdateFlags & ~kUpdateRotation);
    // The transform may have been turned by other code while rotation updates were off, so the
    // next update has to read the heading again instead of snapping back to the old one.
    if (value)
        m_Yaw = kAgentInfinity;
}

// The offset goes through the full transform, scale and rotation included: with a base offset of 1
// and a vertical scale of 2 the feet lie 2 units below the origin along the object's own up axis.
Vector3f NavMeshAgent::GetFeetPosition() const
{
    const Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return transform->TransformPoint(Vector3f(0.0f, -m_BaseOffset, 0.0f));
}

// The inverse of GetFeetPosition: finds where the transform's origin has to be for its feet to
// land on the given point. Without a transform the feet point itself is returned.
Vector3f NavMeshAgent::TransformPositionForFeet(const Vector3f& feet) const
{
    const Transform* transform = GetTransformPtr();
    return transform != nullptr ? transform->TransformPointWithLocalOffset(feet, Vector3f(0.0f, -m_BaseOffset, 0.0f)) : feet;
}

// The crowd tracks the feet, so npos cannot be assigned as the origin directly; the local offset
// accounts for the base offset under the present rotation and scale.
void NavMeshAgent::MoveTransformToCrowdPosition()
{
    Transform* transform = GetTransformPtr();
    const dtCrowdAgent* agent = GetInternalAgent();
    if (transform != nullptr && agent != nullptr)
        transform->SetPositionWithLocalOffset(ToVector(agent->npos), Vector3f(0.0f, -m_BaseOffset, 0.0f));
}

// Registration and crowd membership are separate. An agent that finds no mesh stays registered
// without a slot, and OnNavMeshAdded can try again later. The handle test prevents a second
// registration when this is called repeatedly.
void NavMeshAgent::AddToManager()
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (manager == nullptr)
        return;
    if (m_ManagerHandle == -1)
        manager->RegisterAgent(*this, m_ManagerHandle);
    AddToCrowdSystem();
}

void NavMeshAgent::RemoveFromManager()
{
    // The slot is given up first, in the reverse order of AddToManager, and this happens even when
    // the manager is already gone.
    RemoveFromCrowdSystem();
    if (NavMeshManager* manager = GetNavMeshManagerPtr(); manager != nullptr && m_ManagerHandle != -1)
        manager->UnregisterAgent(m_ManagerHandle);
}

// Returns true if the agent has a slot afterwards, including one it had before. A failure is
// logged as a warning and leaves the agent outside the crowd, where the other methods handle it.
bool NavMeshAgent::AddToCrowdSystem()
{
    if (InCrowdSystem())
        return true;
    NavMeshManager* manager = GetNavMeshManagerPtr();
    dtCrowd* crowd = CrowdOf();
    if (manager == nullptr || crowd == nullptr || manager->GetInternalNavMesh() == nullptr || crowd->getNavMesh() == nullptr)
    {
        WarningString("Failed to create agent because there is no valid NavMesh");
        return false;
    }
    dtCrowdAgentParams params;
    // The clamp has to precede FillAgentParams, which copies speed, acceleration and stopping
    // distance unchecked.
    CheckConsistency();
    FillAgentParams(params);
    // The crowd places agents by their feet, so the base offset matters here: an origin floating
    // above the mesh is fine as long as the feet are near it.
    const Vector3f feet = GetFeetPosition();
    const float pos[3] = {feet.x, feet.y, feet.z};
    if (!crowd->addAgent(m_AgentHandle, pos, &params))
    {
        DebugStringToFile("Failed to create agent because it is not close enough to the NavMesh", 0, __FILE__, __LINE__, kScriptingWarning,
                          GetInstanceID());
        return false;
    }
    // Any heading kept from an earlier stay in the crowd may be out of date, so it is read from
    // the transform again.
    m_Yaw = kAgentInfinity;
    float costs[dtCrowd::kAreaCount];
    const NavMeshAreas* areas = GetNavMeshAreasPtr();
    // A new slot starts with the shared area costs, or 1 for each area when there are none. Costs
    // given through SetAreaCost live in the slot alone, so leaving and rejoining, as Warp does,
    // discards them.
    for (int i = 0; i < dtCrowd::kAreaCount; ++i)
        costs[i] = areas != nullptr ? areas->GetAreaCost(static_cast<unsigned>(i)) : 1.0f;
    crowd->initializeAgentFilter(m_AgentHandle, costs, dtCrowd::kAreaCount);
    return true;
}

void NavMeshAgent::RemoveFromCrowdSystem()
{
    if (!InCrowdSystem())
        return;
    if (dtCrowd* crowd = CrowdOf(); crowd != nullptr)
        crowd->removeAgent(m_AgentHandle);
    // Cleared even if the crowd no longer exists, so that a stale handle is not used on a crowd
    // created later.
    m_AgentHandle = -1;
}

// Gives an agent that could not join earlier another attempt; one with a slot keeps it, along with
// its path.
void NavMeshAgent::OnNavMeshAdded()
{
    if (!InCrowdSystem())
        AddToCrowdSystem();
}

// Within the crowd the running animation is the authority, and 0 means there is none. The stored
// copy answers only while the agent has no slot.
PolyRef NavMeshAgent::GetInternalAnimationPolyRef() const
{
    if (!InCrowdSystem())
        return m_InternalAnimationPolyRef;
    const dtCrowd* crowd = CrowdOf();
    const dtCrowdAgentAnimation* animation = crowd != nullptr ? crowd->getAgentAnimation(m_AgentHandle) : nullptr;
    return animation != nullptr ? animation->polyRef : 0;
}

// Stored locally as well as in the crowd, so the value remains readable when the agent has no
// slot.
void NavMeshAgent::SetInternalAnimationPolyRef(PolyRef ref)
{
    m_InternalAnimationPolyRef = ref;
    if (dtCrowd* crowd = CrowdOf(); InCrowdSystem() && crowd != nullptr)
        crowd->setAgentAnimationPolyRef(m_AgentHandle, ref);
}

// Carries outside changes of the transform into the crowd. Bit 1 stands for position, 2 for
// rotation and 8 for scale; the first two are also what UpdateTransformGetMessageMask returns.
void NavMeshAgent::OnTransformChanged(int mask)
{
    dtCrowd* crowd = CrowdOf();
    if (!InCrowdSystem() || crowd == nullptr)
        return;
    // With position updates off, transform and simulation move independently, so the crowd must
    // not follow the transform.
    if ((mask & 1) != 0 && GetUpdatePosition())
    {
        const Vector3f feet = GetFeetPosition();
        const float pos[3] = {feet.x, feet.y, feet.z};
        crowd->updateAgentPosition(m_AgentHandle, pos);
    }
    if ((mask & 2) != 0 && GetUpdateRotation())
        m_Yaw = kAgentInfinity;
    // The radius and height sent to the crowd include the world scale, so they are out of date
    // once it changes.
    if ((mask & 8) != 0)
        UpdateActiveAgentParameters();
}

// Turns the transform towards the direction of travel, about the vertical axis only. m_Yaw holds
// the heading in radians between calls, which spares converting the rotation to Euler angles each
// time.
void NavMeshAgent::UpdateRotation(Transform& transform, float deltaTime)
{
    if (m_Yaw == kAgentInfinity)
        m_Yaw = QuaternionToEuler(transform.GetRotation()).y;
    const dtCrowdAgent* agent = GetInternalAgent();
    if (agent != nullptr)
    {
        const float vx = agent->vel[0];
        const float vz = agent->vel[2];
        const float speedSqr = vx * vx + vz * vz;
        // Below a speed of about 0.03 the direction of the velocity is mostly noise, so the agent
        // keeps its heading instead of twitching.
        if (speedSqr > 0.001f)
        {
            // The arguments are x then z, so yaw 0 faces along +z and a velocity along +x gives a
            // quarter turn.
            const float target = std::atan2(vx, vz);
            float d = target - m_Yaw;
            // Brings the difference into the range from -pi to pi so that the agent turns the
            // short way. With a yaw of 3 and a target of -3, d is -6; the floor gives -1 and d
            // becomes 0.28, a small turn across the seam instead of nearly a full circle back.
            d = d - std::floor(d / kAgentTwoPi) * kAgentTwoPi;
            if (d > kAgentPi)
                d -= kAgentTwoPi;
            // The rate is the smaller of the angular speed, converted from degrees (120 gives
            // about 2.09 radians per second), and a term that shrinks with the remaining angle,
            // which eases the turn out. At speed 3.5 with 0.1 left, the second term gives 0.45 and
            // wins.
            const float limit = std::min(m_AngularSpeed / 360.0f * kAgentTwoPi, (std::sqrt(speedSqr) + 1.0f) * std::fabs(d)) * deltaTime;
            // A long frame could otherwise turn past the target and make the agent swing back and
            // forth.
            const float step = std::min(limit, std::fabs(d));
            m_Yaw += d < 0.0f ? -step : step;
        }
    }
    // Written without notification because OnTransformChanged would reset m_Yaw on a rotation
    // change. The rotation is built from yaw alone, so pitch and roll are dropped, even while the
    // agent stands still.
    transform.SetRotationWithoutNotification(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), m_Yaw));
}

// Copies the simulated state to the transform and returns the change bits instead of sending a
// message, leaving that to the caller. The out pointer is set in all cases and can be null, in
// which case the mask is 0.
int NavMeshAgent::UpdateTransformGetMessageMask(float deltaTime, Transform** transformOut)
{
    Transform* transform = GetTransformPtr();
    *transformOut = transform;
    const dtCrowdAgent* agent = GetInternalAgent();
    if (transform == nullptr || agent == nullptr)
        return 0;
    int mask = 0;
    if (GetUpdatePosition())
    {
        // A notifying setter would come back through OnTransformChanged and push the crowd's own
        // position into it again.
        transform->SetPositionWithoutNotification(TransformPositionForFeet(ToVector(agent->npos)));
        mask |= 1;
    }
    if (GetUpdateRotation())
    {
        UpdateRotation(*transform, deltaTime);
        mask |= 2;
    }
    return mask;
}

// For operations that are an error without a slot: logs the operation's name and returns null.
// Queries that merely lack an answer go through GetInternalAgent instead, which stays silent.
dtCrowd* NavMeshAgent::RequireCrowd(const char* operation) const
{
    if (dtCrowd* crowd = InCrowdSystem() ? CrowdOf() : nullptr)
        return crowd;
    DebugStringToFile(
        (std::string("\"") + operation + "\" can only be called on an active agent that has been placed on a NavMesh.").c_str(), 0,
        __FILE__, __LINE__, kError, GetInstanceID());
    return nullptr;
}

// A non-null result proves that both a slot and a crowd exist, which is why callers that have
// tested it use CrowdOf() without a check of their own.
const dtCrowdAgent* NavMeshAgent::GetInternalAgent() const
{
    const dtCrowd* crowd = CrowdOf();
    return InCrowdSystem() && crowd != nullptr ? crowd->getAgent(m_AgentHandle) : nullptr;
}

// Belongs to the crowd as a whole, so it can be non-null for an agent without a slot; callers test
// the agent separately.
const dtNavMesh* NavMeshAgent::GetInternalNavMesh() const
{
    const dtCrowd* crowd = CrowdOf();
    return crowd != nullptr ? crowd->getNavMesh() : nullptr;
}

const dtQueryFilter* NavMeshAgent::GetFilter() const
{
    const dtCrowd* crowd = CrowdOf();
    return InCrowdSystem() && crowd != nullptr ? crowd->getAgentFilter(m_AgentHandle) : nullptr;
}

dtCrowd* NavMeshAgent::GetCrowdSystem() const
{
    return CrowdOf();
}

bool NavMeshAgent::SetDestination(const Vector3f& target)
{
    dtCrowd* crowd = RequireCrowd("SetDestination");
    if (crowd == nullptr)
        return false;
    const float pos[3] = {target.x, target.y, target.z};
    return crowd->requestMoveTarget(m_AgentHandle, pos);
}

Vector3f NavMeshAgent::GetDestination() const
{
    // Infinity cannot be mistaken for a real target, whereas the origin could be.
    if (GetInternalAgent() == nullptr)
        return Vector3f(kAgentInfinity, kAgentInfinity, kAgentInfinity);
    float out[3];
    CrowdOf()->getMoveTarget(m_AgentHandle, out);
    return ToVector(out);
}

// Reads the end of the corridor the agent holds now, while GetDestination asks for the requested
// target. The two can differ, for example when a path is only partial.
Vector3f NavMeshAgent::GetEndPositionOfCurrentPath() const
{
    // Without a slot there is no path to end anywhere.
    const dtCrowdAgent* agent = GetInternalAgent();
    return agent != nullptr ? ToVector(agent->corridor.getTarget()) : Vector3f(kAgentInfinity, kAgentInfinity, kAgentInfinity);
}

// Answers from the simulation, converted from the feet to the origin, so it can differ from the
// transform's position while position updates are off.
Vector3f NavMeshAgent::GetPosition() const
{
    const dtCrowdAgent* agent = GetInternalAgent();
    if (agent != nullptr)
        return TransformPositionForFeet(ToVector(agent->npos));
    const Transform* transform = GetTransformPtr();
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

void NavMeshAgent::SetPosition(const Vector3f& position)
{
    dtCrowd* crowd = CrowdOf();
    Transform* transform = GetTransformPtr();
    if (GetInternalAgent() == nullptr || transform == nullptr)
        return;
    // The feet point of the transform moved to the position.
    const Vector3f feet = position + (GetFeetPosition() - transform->GetPosition());
    // With the origin at (0, 1, 0) and the feet at (0, 0, 0), a position of (5, 1, 0) sends the
    // feet to (5, 0, 0).
    const float pos[3] = {feet.x, feet.y, feet.z};
    crowd->moveAgent(m_AgentHandle, pos);
    // The transform is set from the crowd's result and not from the argument, so it shows where
    // the agent really ended up.
    if (GetUpdatePosition())
        MoveTransformToCrowdPosition();
}

// The point on the mesh, without the base offset that GetPosition adds.
Vector3f NavMeshAgent::GetGroundPosition() const
{
    const dtCrowdAgent* agent = GetInternalAgent();
    return agent != nullptr ? ToVector(agent->npos) : GetFeetPosition();
}

Vector3f NavMeshAgent::GetVelocity() const
{
    const dtCrowdAgent* agent = GetInternalAgent();
    return agent != nullptr ? ToVector(agent->prevPos) : Vector3f(0.0f, 0.0f, 0.0f);
}

void NavMeshAgent::SetVelocity(const Vector3f& velocity)
{
    if (GetInternalAgent() == nullptr)
        return;
    const float vel[3] = {velocity.x, velocity.y, velocity.z};
    CrowdOf()->updateAgentVelocity(m_AgentHandle, vel);
}

Vector3f NavMeshAgent::GetDesiredVelocity() const
{
    const dtCrowdAgent* agent = GetInternalAgent();
    return agent != nullptr ? ToVector(agent->nvel) : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f NavMeshAgent::GetSteeringTarget() const
{
    // Without a slot the agent's own position is returned, so a direction computed towards the
    // steering target comes out as zero.
    if (GetInternalAgent() == nullptr)
    {
        const Transform* transform = GetTransformPtr();
        return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    }
    float out[3];
    CrowdOf()->getSteerTarget(m_AgentHandle, out);
    return ToVector(out);
}

float NavMeshAgent::GetRemainingDistance()
{
    // Infinity keeps a comparison with the stopping distance from reporting an arrival for an
    // agent that is not on a mesh.
    if (!RequireSlot("GetRemainingDistance"))
        return kAgentInfinity;
    return CrowdOf()->CalculateRemainingPath(m_AgentHandle);
}

bool NavMeshAgent::IsOnOffMeshLink() const
{
    const dtCrowdAgent* agent = GetInternalAgent();
    return agent != nullptr && agent->state == kCrowdAgentStateOffMesh;
}

bool NavMeshAgent::GetCurrentOffMeshLinkData(OffMeshLinkData& data) const
{
    // Cleared up front so that a false return does not leave the values of an earlier link behind.
    data = OffMeshLinkData();
    if (!IsOnOffMeshLink())
        return false;
    const dtCrowdAgentAnimation* animation = CrowdOf()->getAgentAnimation(m_AgentHandle);
    const dtNavMesh* mesh = GetInternalNavMesh();
    const dtOffMeshConnection* connection = mesh != nullptr ? mesh->getOffMeshConnection(animation->polyRef) : nullptr;
    if (connection == nullptr)
        return false;
    data.valid = 1;
    // A connection counts as active while it has any flags set; GetNextOffMeshLinkData uses the
    // same rule.
    data.activated = connection->flags != 0 ? 1 : 0;
    data.instanceID = static_cast<int>(connection->userId);
    data.linkType = connection->linkType;
    data.startPos = ToVector(animation->startPos);
    data.endPos = ToVector(animation->endPos);
    return true;
}

// Looks ahead along the corridor for the nearest link, so it can answer before the agent reaches
// it. Unlike GetCurrentOffMeshLinkData it takes the end points from the mesh, as no animation is
// needed yet.
bool NavMeshAgent::GetNextOffMeshLinkData(OffMeshLinkData& data) const
{
    data = OffMeshLinkData();
    const dtCrowdAgent* agent = GetInternalAgent();
    const dtNavMesh* mesh = GetInternalNavMesh();
    if (agent == nullptr || mesh == nullptr || !agent->corridor.isPathValid())
        return false;
    const PolyRef* path = agent->corridor.getPath();
    // Starts at 1 because the end points of a link are looked up with the polygon before it in the
    // path.
    for (int i = 1; i < agent->corridor.getPathCount(); ++i)
    {
        if (!IsConnectionRef(path[i]))
            continue;
        const dtOffMeshConnection* connection = mesh->getOffMeshConnection(path[i]);
        float start[3];
        float end[3];
        // The first link found decides the result: if it cannot be resolved, later ones are not
        // tried, since they would not be the next link.
        if (connection == nullptr || !NavStatusSucceeded(mesh->getOffMeshConnectionEndPoints(path[i - 1], path[i], start, end)))
            return false;
        data.valid = 1;
        data.activated = connection->flags != 0 ? 1 : 0;
        data.instanceID = static_cast<int>(connection->userId);
        data.linkType = connection->linkType;
        data.startPos = ToVector(start);
        data.endPos = ToVector(end);
        return true;
    }
    return false;
}

// Has an effect only while the agent is on a link. Switching off records the link's polygon, and
// switching on acts on that record, so activating with nothing recorded changes nothing.
void NavMeshAgent::ActivateCurrentOffMeshLink(bool activated)
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (!IsOnOffMeshLink() || manager == nullptr)
        return;
    if (!activated)
    {
        const dtCrowdAgentAnimation* animation = CrowdOf()->getAgentAnimation(m_AgentHandle);
        uint32_t owner = 0;
        const dtNavMesh* mesh = GetInternalNavMesh();
        if (mesh != nullptr)
            mesh->getOffMeshConnectionUserId(animation->polyRef, &owner);
        m_DeactivatedLinkPolygon = animation->polyRef;
        m_DeactivatedLinkOwner = static_cast<int>(owner);
    }
    // The link component keeps no activation of its own yet: the
    // connection itself is switched.
    if (m_DeactivatedLinkPolygon != 0)
        manager->SetOffMeshConnectionActive(m_DeactivatedLinkPolygon, activated);
    // Cleared only after the connection has been switched back on, as the call above still needs
    // the polygon.
    if (activated)
    {
        m_DeactivatedLinkOwner = 0;
        m_DeactivatedLinkPolygon = 0;
    }
}

void NavMeshAgent::CompleteOffMeshLink()
{
    if (RequireSlot("CompleteOffMeshLink"))
        CrowdOf()->completeOffMeshLink(m_AgentHandle, true);
}

// The origin is placed at the position and the agent joins the crowd anew from there. If no mesh
// is near enough it returns false, with the transform moved and the agent left without a slot.
bool NavMeshAgent::Warp(const Vector3f& position)
{
    // Leaving first means the move below finds no slot in OnTransformChanged and is not applied to
    // the old one.
    RemoveFromCrowdSystem();
    if (Transform* transform = GetTransformPtr(); transform != nullptr)
        transform->SetPosition(position);
    return AddToCrowdSystem();
}

void NavMeshAgent::Move(const Vector3f& offset)
{
    if (!RequireSlot("Move"))
        return;
    const dtCrowdAgent* agent = GetInternalAgent();
    // The offset is added to the simulated feet and not to the transform, so it also works while
    // position updates are off.
    const float pos[3] = {agent->npos[0] + offset.x, agent->npos[1] + offset.y, agent->npos[2] + offset.z};
    CrowdOf()->moveAgent(m_AgentHandle, pos);
    if (GetUpdatePosition())
        MoveTransformToCrowdPosition();
}

// Uses the same switch as Resume and does not reset the path; ResetPath is the call for that.
void NavMeshAgent::Stop()
{
    if (RequireSlot("Stop"))
        CrowdOf()->stopExplicit(m_AgentHandle, true);
}

void NavMeshAgent::Resume()
{
    if (RequireSlot("Resume"))
        CrowdOf()->stopExplicit(m_AgentHandle, false);
}

void NavMeshAgent::ResetPath()
{
    if (RequireSlot("ResetPath"))
        CrowdOf()->resetAgentPath(m_AgentHandle);
}

// Hands a precomputed path to the agent. An unusable path, whether null, invalid or empty, also
// drops the path the agent had before returning false.
bool NavMeshAgent::SetPath(const NavMeshPath* path)
{
    if (!RequireSlot("SetPath"))
        return false;
    dtCrowd* crowd = CrowdOf();
    if (path == nullptr || path->GetStatus() == kPathInvalid || path->GetPolygonCount() == 0)
    {
        crowd->resetAgentPath(m_AgentHandle);
        return false;
    }
    const Vector3f& start = path->GetSourcePosition();
    const Vector3f& end = path->GetTargetPosition();
    const float s[3] = {start.x, start.y, start.z};
    const float e[3] = {end.x, end.y, end.z};
    crowd->setAgentPath(m_AgentHandle, s, e, path->GetPolygons(), path->GetPolygonCount(), path->GetStatus() == kPathPartial);
    // The crowd may not take over the whole path, so success means that the corridor ends in the
    // polygon the given path ends in.
    return GetInternalAgent()->corridor.getLastPoly() == path->GetPolygons()[path->GetPolygonCount() - 1];
}

// Without a slot the output becomes an empty, invalid path, so the caller does not go on with old
// contents.
void NavMeshAgent::CopyPath(NavMeshPath* path) const
{
    if (path == nullptr)
        return;
    const dtCrowdAgent* agent = GetInternalAgent();
    if (agent == nullptr)
    {
        path->SetPolygonCount(0);
        path->SetStatus(kPathInvalid);
        return;
    }
    const dtPathCorridor& corridor = agent->corridor;
    // Storage and count have to be set before the copy, which writes straight into the path's
    // buffer.
    path->ReservePolygons(corridor.getPathCount());
    path->SetPolygonCount(corridor.getPathCount());
    std::copy(corridor.getPath(), corridor.getPath() + corridor.getPathCount(), path->GetPolygonData());
    path->SetSourcePosition(ToVector(corridor.getPos()));
    path->SetTargetPosition(ToVector(corridor.getTarget()));
    // Validity is tested first because a corridor that is no longer valid should not be reported
    // as partial or complete. GetPathStatus follows the same order.
    path->SetStatus(!corridor.isPathValid() ? kPathInvalid : (corridor.isPathPartial() ? kPathPartial : kPathComplete));
}

// Searches with the agent's own filter from its corridor position and writes only to the given
// path; the agent does not start to follow it. Returns 0 if the search cannot be started.
int NavMeshAgent::CalculatePolygonPath(const Vector3f& target, NavMeshPath* path)
{
    if (!RequireSlot("CalculatePolygonPath") || path == nullptr)
        return 0;
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z))
        return 0;
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (manager == nullptr)
        return 0;
    return manager->CalculatePolygonPath(*path, ToVector(GetInternalAgent()->corridor.getPos()), target, *GetFilter());
}

int NavMeshAgent::GetPathStatus() const
{
    const dtCrowdAgent* agent = GetInternalAgent();
    if (agent == nullptr || !agent->corridor.isPathValid())
        return kPathInvalid;
    return agent->corridor.isPathPartial() ? kPathPartial : kPathComplete;
}

bool NavMeshAgent::PathPending() const
{
    const dtCrowdAgent* agent = GetInternalAgent();
    return agent != nullptr && (agent->flags & kCrowdAgentTargetValid) != 0;
}

// The first test guards the second, which uses the crowd without checking it.
bool NavMeshAgent::HasPath() const
{
    return GetInternalAgent() != nullptr && CrowdOf()->hasPath(m_AgentHandle);
}

bool NavMeshAgent::IsPathValid() const
{
    const dtCrowdAgent* agent = GetInternalAgent();
    return agent != nullptr && agent->corridor.isPathValid();
}

bool NavMeshAgent::IsPathPartial() const
{
    const dtCrowdAgent* agent = GetInternalAgent();
    return agent != nullptr && agent->corridor.isPathPartial();
}

// False also for an agent without a slot, so it does not by itself mean that there is a usable
// path; IsPathValid tells that.
bool NavMeshAgent::IsPathStale() const
{
    const dtCrowdAgent* agent = GetInternalAgent();
    return agent != nullptr && agent->corridor.isPathStale();
}

bool NavMeshAgent::DistanceToEdge(NavMeshHit* hit)
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (!RequireSlot("DistanceToEdge") || hit == nullptr || manager == nullptr)
        return false;
    return manager->DistanceToEdge(*hit, ToVector(GetInternalAgent()->corridor.getPos()), *GetFilter());
}

bool NavMeshAgent::Raycast(const Vector3f& target, NavMeshHit* hit)
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (!RequireSlot("Raycast") || hit == nullptr || manager == nullptr)
        return false;
    // The ray starts at the corridor's position, which is on the mesh, and not at the transform's
    // origin, which the base offset can lift off it.
    return manager->Raycast(*hit, ToVector(GetInternalAgent()->corridor.getPos()), target, *GetFilter());
}

uint32_t NavMeshAgent::GetCurrentPolygonMask() const
{
    const dtCrowdAgent* agent = GetInternalAgent();
    const dtNavMesh* mesh = GetInternalNavMesh();
    if (agent == nullptr || mesh == nullptr)
        return 0;
    // While crossing a link the agent stands on the link's own polygon, which the animation knows;
    // the first corridor polygon would be a different one.
    const PolyRef ref =
        agent->state == kCrowdAgentStateOffMesh ? CrowdOf()->getAgentAnimation(m_AgentHandle)->polyRef : agent->corridor.getFirstPoly();
    return ref != 0 ? mesh->getPolyFlags(ref) : 0;
}

// Walks up to maxDistance along the corners the agent currently holds, casting a ray over each
// leg. True means something blocked the way, with the place in hit. Anything beyond the held
// corners is not examined.
bool NavMeshAgent::SamplePathPosition(int areaMask, float maxDistance, NavMeshHit* hit)
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (!RequireSlot("SamplePathPosition") || hit == nullptr || manager == nullptr)
        return false;
    const dtCrowdAgent* agent = GetInternalAgent();
    const dtPathCorridor& corridor = agent->corridor;
    auto stopAt = [&](bool hitSomething)
    {
        hit->position = ToVector(corridor.getPos());
        hit->normal = Vector3f(0.0f, 0.0f, 0.0f);
        hit->distance = 0.0f;
        hit->mask = static_cast<int>(GetCurrentPolygonMask());
        hit->hit = hitSomething;
        return hitSomething;
    };
    // Negating the comparison also catches a NaN distance, which a plain test for zero or less
    // would let through.
    if (agent->ncorners == 0 || !(maxDistance > 0.0f))
        return stopAt(false);
    // Works on a copy, so the agent's own filter is unchanged. The mask can only narrow what the
    // agent may enter, not widen it.
    dtQueryFilter filter = *GetFilter();
    filter.setIncludeFlags(filter.getIncludeFlags() & static_cast<uint32_t>(areaMask));
    const dtNavMesh* mesh = GetInternalNavMesh();
    // Standing on an excluded polygon counts as blocked at distance 0, without casting any ray.
    if (mesh == nullptr || !filter.passFilter(mesh->getPolyFlags(corridor.getFirstPoly())))
        return stopAt(true);
    Vector3f from = ToVector(corridor.getPos());
    float walked = 0.0f;
    bool result = false;
    for (int i = 0; i < agent->ncorners; ++i)
    {
        Vector3f to = ToVector(&agent->cornerVerts[3 * i]);
        const float remaining = maxDistance - walked;
        const float length = Magnitude(to - from);
        const bool last = length >= remaining;
        // Shortens the leg on which the distance runs out. With legs of 3 and 4 and a maximum of
        // 5, 2 remain on the second leg, so it is cut to 2/4 of its length. The length test avoids
        // dividing by zero on coinciding corners.
        if (last && length > 0.0f)
            to = from + (to - from) * (remaining / length);
        result = manager->Raycast(*hit, from, to, filter);
        if (result)
        {
            // Each ray measures from the start of its own leg: a hit 1 unit into the second leg,
            // after a first leg of 3, is reported as 4.
            hit->distance += walked;
            return true;
        }
        if (last)
        {
            hit->distance = maxDistance;
            return false;
        }
        walked += length;
        from = to;
    }
    return result;
}

// Affects this agent only and lasts as long as its crowd slot.
void NavMeshAgent::SetAreaCost(unsigned area, float cost)
{
    if (!RequireSlot("SetAreaCost"))
        return;
    // The index is unsigned, so a negative number converted by a caller becomes very large and is
    // caught by this single test.
    if (area >= static_cast<unsigned>(dtCrowd::kAreaCount))
    {
        DebugStringToFile("Area index out of bounds", 0, __FILE__, __LINE__, kError, GetInstanceID());
        return;
    }
    CrowdOf()->updateAgentFilterCost(m_AgentHandle, static_cast<int>(area), cost);
}

// Reads the cost from the agent's filter, so it reflects SetAreaCost and not just the shared
// values. A result of 0 also stands for a missing slot or a bad index.
float NavMeshAgent::GetAreaCost(unsigned area)
{
    if (!RequireSlot("GetAreaCost"))
        return 0.0f;
    if (area >= static_cast<unsigned>(dtCrowd::kAreaCount))
    {
        DebugStringToFile("Area index out of bounds", 0, __FILE__, __LINE__, kError, GetInstanceID());
        return 0.0f;
    }
    return GetFilter()->getAreaCost(static_cast<int>(area));
}
