/*
 * Simulates a skinned mesh as a PhysX cloth and writes the result over the skinned vertices.
 * Create turns the mesh into particles and builds the kit cloth. On a skinning pass the renderer's
 * buffers go to SetUpSkinnedBuffers, which makes targets, constraints and collision spheres from
 * them; ReadBackSkinnedBuffers later puts the simulated positions into the same buffers.
 * LateUpdate supplies acceleration, fading and waking. m_VertexRemap ties mesh vertices to
 * particles throughout, and m_SuspendCount, shared by enabling and suspending, decides whether the
 * cloth sleeps.
 */
#include "Runtime/Dynamics/Dynamics3/Cloth.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "External/PhysX/PxCloth.h"
#include "External/PhysX/PxPhysics.h"
#include "External/PhysX/PxScene.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Dynamics/Dynamics3/ExtractDataFromMesh.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsConversions.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Dynamics/Dynamics3/PrimitiveColliders.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"

namespace Orvik
{
namespace
{
// The largest float: a coefficient that constrains nothing.
const float kUnconstrained = std::numeric_limits<float>::max();

const char* const kAtLeastZero = "value must be greater than or equal to 0";
const char* const kAtMostOne = "value must be smaller than or equal to 1";
const char* const kAboveZero = "value must be greater than 0";
const char* const kAtLeastOne = "value must be greater than or equal to 1";

// Clamps to 0 … 1 with the two messages.
float UnitValue(float value)
{
    if (value < 0.0f)
    {
        PhysicsErrorString(kAtLeastZero);
        return 0.0f;
    }
    if (value > 1.0f)
    {
        PhysicsErrorString(kAtMostOne);
        return 1.0f;
    }
    return value;
}

// Reports a negative value and uses 0 instead; there is no upper bound.
float NotNegative(float value)
{
    if (value < 0.0f)
    {
        PhysicsErrorString(kAtLeastZero);
        return 0.0f;
    }
    return value;
}

// Carries position and rotation only. Scale has no place in a kit pose, which is why Create puts
// it into the vertices. The rotation is normalised because the kit expects a unit quaternion.
physx::PxTransform RootPose(const Transform& root)
{
    return ToPxPose(root.GetPosition(), NormalizeSafe(root.GetRotation()));
}

// The collider a reference names, when it is alive and of its class.
SphereCollider* Live(const PPtr<SphereCollider>& pointer)
{
    // Gives null for a dead reference or one to another class, so callers test the result.
    return dynamic_pptr_cast<SphereCollider*>(pointer);
}
CapsuleCollider* Live(const PPtr<CapsuleCollider>& pointer)
{
    return dynamic_pptr_cast<CapsuleCollider*>(pointer);
}

// The stride-th record of a skinned buffer.
Vector3f& SkinnedAt(uint8_t* buffer, size_t stride, size_t i)
{
    // The stride is in bytes because a record may hold more than this vector: with a stride of 24,
    // record 2 starts at byte 48.
    return *reinterpret_cast<Vector3f*>(buffer + i * stride);
}
} // namespace

// One generator with a fixed seed serves all cloths, so the numbers a cloth gets depend on how
// many others drew before it.
Rand Cloth::gClothRand(1);

Cloth::Cloth(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Coefficients(label), m_CapsuleColliders(label), m_SphereColliders(label), m_SphereColliderList(label),
      m_CollisionSpheres(label), m_Capsules(label), m_VertexRemap(label), m_Indices(label), m_Vertices(label), m_Normals(label),
      m_LastRootPosition(0.0f, 0.0f, 0.0f), m_LateNode(this)
{
    ResetConfiguration();
}

Cloth::~Cloth() {}

// Shared by the constructor and Reset. It writes members only and leaves coefficients and collider
// references alone.
void Cloth::ResetConfiguration()
{
    m_BendingStiffness = 0.0f;
    m_StretchingStiffness = 1.0f;
    m_UseTethers = true;
    m_UseGravity = true;
    m_Damping = 0.0f;
    m_ExternalAcceleration = Vector3f(0.0f, 0.0f, 0.0f);
    m_RandomAcceleration = Vector3f(0.0f, 0.0f, 0.0f);
    m_WorldVelocityScale = 0.5f;
    m_WorldAccelerationScale = 1.0f;
    m_Friction = 0.5f;
    m_CollisionMassScale = 0.0f;
    m_UseContinuousCollision = true;
    m_UseVirtualParticles = true;
    m_WorldBounds = AABB();
    m_SolverFrequency = 120;
    m_SleepThreshold = 0.1f;
}

void Cloth::Reset()
{
    Behaviour::Reset();
    ResetConfiguration();
}

// Fade state, bounds, particles and kit objects are not stored; they are rebuilt at run time. The
// Align calls pad after runs of bools and after the coefficient array, so the order here is the
// stored layout.
template <class TransferFunction> void Cloth::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_StretchingStiffness, "m_StretchingStiffness");
    transfer.Transfer(m_BendingStiffness, "m_BendingStiffness");
    transfer.Transfer(m_UseTethers, "m_UseTethers");
    transfer.Transfer(m_UseGravity, "m_UseGravity");
    transfer.Align();
    transfer.Transfer(m_Damping, "m_Damping");
    transfer.Transfer(m_ExternalAcceleration, "m_ExternalAcceleration", static_cast<TransferMetaFlags>(0x200000));
    transfer.Transfer(m_RandomAcceleration, "m_RandomAcceleration", static_cast<TransferMetaFlags>(0x200000));
    transfer.Transfer(m_WorldVelocityScale, "m_WorldVelocityScale");
    transfer.Transfer(m_WorldAccelerationScale, "m_WorldAccelerationScale");
    transfer.Transfer(m_Friction, "m_Friction");
    transfer.Transfer(m_CollisionMassScale, "m_CollisionMassScale");
    transfer.Transfer(m_UseContinuousCollision, "m_UseContinuousCollision");
    transfer.Transfer(m_UseVirtualParticles, "m_UseVirtualParticles");
    transfer.Align();
    transfer.Transfer(m_SolverFrequency, "m_SolverFrequency");
    transfer.Transfer(m_SleepThreshold, "m_SleepThreshold");
    transfer.Transfer(m_Coefficients, "m_Coefficients", static_cast<TransferMetaFlags>(1));
    transfer.Align();
    transfer.Transfer(m_CapsuleColliders, "m_CapsuleColliders");
    transfer.Transfer(m_SphereColliders, "m_SphereColliders");
}

IMPLEMENT_OBJECT_SERIALIZE(Cloth)

Object* Cloth::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(Cloth, label)(label, mode);
}

void Cloth::RegisterClass()
{
    // The base class must exist in the registry before this class names it as parent.
    if (Object::ClassIDToRTTI(8) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClass(183, 8, "Cloth", sizeof(Cloth), Cloth::PRODUCE, false, true);
}

// ---- settings

bool Cloth::KitClothAlive() const
{
    return m_Cloth != nullptr;
}

// Like the other setters that reach the kit, this stores the corrected value even without a kit
// cloth; ApplyConfiguration pushes it once there is one.
void Cloth::SetBendingStiffness(float value)
{
    m_BendingStiffness = UnitValue(value);
    if (!KitClothAlive())
        return;
    physx::PxClothStretchConfig config = m_Cloth->getStretchConfig(physx::PxClothFabricPhaseType::eBENDING);
    config.stiffness = m_BendingStiffness;
    m_Cloth->setStretchConfig(physx::PxClothFabricPhaseType::eBENDING, config);
}

void Cloth::SetStretchingStiffness(float value)
{
    if (value <= 0.0f)
    {
        PhysicsErrorString(kAboveZero);
        value = 0.0f;
    }
    else if (value > 1.0f)
    {
        PhysicsErrorString(kAtMostOne);
        value = 1.0f;
    }
    m_StretchingStiffness = value;
    if (!KitClothAlive())
        return;
    // Vertical and horizontal threads share one stiffness. The configuration is read first so that
    // only the stiffness changes. Bending has its own setter.
    for (physx::PxClothFabricPhaseType::Enum type : {physx::PxClothFabricPhaseType::eVERTICAL, physx::PxClothFabricPhaseType::eHORIZONTAL})
    {
        physx::PxClothStretchConfig config = m_Cloth->getStretchConfig(type);
        config.stiffness = m_StretchingStiffness;
        m_Cloth->setStretchConfig(type, config);
    }
}

// Tethers hold particles to fixed ones, so without a fixed particle their stiffness is set to 0
// even when they are wanted. Create must have worked out m_HasFixedParticles before this runs.
void Cloth::SetUseTethers(bool value)
{
    m_UseTethers = value;
    if (KitClothAlive())
        m_Cloth->setTetherConfig(physx::PxClothTetherConfig(m_UseTethers && m_HasFixedParticles ? 1.0f : 0.0f, 1.0f));
}

// The kit flag means the opposite of the setting, hence the negation.
void Cloth::SetUseGravity(bool value)
{
    m_UseGravity = value;
    if (KitClothAlive())
        m_Cloth->setActorFlag(physx::PxActorFlag::eDISABLE_GRAVITY, !m_UseGravity);
}

void Cloth::SetDamping(float value)
{
    m_Damping = UnitValue(value);
    if (KitClothAlive())
        m_Cloth->setDampingCoefficient(physx::PxVec3(m_Damping, m_Damping, m_Damping));
}

// Nothing is pushed here, since LateUpdate reads the member every time it runs. A sleeping cloth
// would not react to the new value, so a change asks for a wake-up; setting the same value again
// does not.
void Cloth::SetExternalAcceleration(const Vector3f& value)
{
    if (value != m_ExternalAcceleration)
        m_WakeRequested = true;
    m_ExternalAcceleration = value;
}

void Cloth::SetRandomAcceleration(const Vector3f& value)
{
    if (value != m_RandomAcceleration)
        m_WakeRequested = true;
    m_RandomAcceleration = value;
}

void Cloth::SetWorldVelocityScale(float value)
{
    if (value != m_WorldVelocityScale)
        m_WakeRequested = true;
    m_WorldVelocityScale = value;
}

// Unlike the velocity scale, which LateUpdate applies itself, this one is handled by the kit as
// its inertia scale.
void Cloth::SetWorldAccelerationScale(float value)
{
    m_WorldAccelerationScale = value;
    if (KitClothAlive())
        m_Cloth->setInertiaScale(m_WorldAccelerationScale);
}

void Cloth::SetFriction(float value)
{
    m_Friction = UnitValue(value);
    if (KitClothAlive())
        m_Cloth->setFrictionCoefficient(m_Friction);
}

void Cloth::SetCollisionMassScale(float value)
{
    m_CollisionMassScale = NotNegative(value);
    if (KitClothAlive())
        m_Cloth->setCollisionMassScale(m_CollisionMassScale);
}

void Cloth::SetUseContinuousCollision(bool value)
{
    m_UseContinuousCollision = value;
    if (KitClothAlive())
        m_Cloth->setClothFlag(physx::PxClothFlag::eSWEPT_CONTACT, m_UseContinuousCollision);
}

void Cloth::SetUseVirtualParticles(bool value)
{
    m_UseVirtualParticles = value;
    if (!KitClothAlive())
        return;
    // One particle at each triangle's centroid.
    const physx::PxVec3 weights(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f);
    const uint32_t triangles = static_cast<uint32_t>(m_Indices.size() / 3);
    if (!m_UseVirtualParticles || triangles == 0)
    {
        // A count of 0 removes virtual particles set earlier.
        m_Cloth->setVirtualParticles(0, nullptr, 1, &weights);
        return;
    }
    // Each virtual particle takes four numbers: three particle indices and the row of the weight
    // table. There is only one row, so triangle 4, 7, 9 becomes 4, 7, 9, 0.
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    indices.resize_uninitialized(triangles * 4);
    for (uint32_t t = 0; t < triangles; ++t)
    {
        indices[t * 4] = m_Indices[t * 3];
        indices[t * 4 + 1] = m_Indices[t * 3 + 1];
        indices[t * 4 + 2] = m_Indices[t * 3 + 2];
        indices[t * 4 + 3] = 0;
    }
    m_Cloth->setVirtualParticles(triangles, indices.data(), 1, &weights);
}

// Zero steps per second could not advance the cloth, so 0 is reported and replaced by 1.
void Cloth::SetSolverFrequency(unsigned int value)
{
    if (value == 0)
    {
        PhysicsErrorString(kAtLeastOne);
        value = 1;
    }
    m_SolverFrequency = value;
    if (KitClothAlive())
        m_Cloth->setSolverFrequency(static_cast<float>(m_SolverFrequency));
}

void Cloth::SetSleepThreshold(float value)
{
    m_SleepThreshold = NotNegative(value);
    if (KitClothAlive())
        m_Cloth->setSleepLinearVelocity(m_SleepThreshold);
}

// The caller must supply at least as many entries as are copied, which is the smaller of the
// stored count and the particle count. The next SetUpSkinnedBuffers turns them into constraints;
// which particles have zero inverse mass was settled in Create and is not redone here.
void Cloth::SetCoefficients(const ClothConstrainCoefficients* coefficients)
{
    if (coefficients != nullptr && !m_Coefficients.empty())
        std::copy(coefficients, coefficients + std::min<size_t>(m_Coefficients.size(), m_NumParticles), m_Coefficients.begin());
}

// Runs the stored values through their own setters, which also corrects loaded values that are out
// of range. External and random acceleration and the velocity scale are missing because LateUpdate
// reads those members directly.
void Cloth::ApplyConfiguration()
{
    SetBendingStiffness(m_BendingStiffness);
    SetStretchingStiffness(m_StretchingStiffness);
    SetUseTethers(m_UseTethers);
    SetUseGravity(m_UseGravity);
    SetDamping(m_Damping);
    SetWorldAccelerationScale(m_WorldAccelerationScale);
    SetFriction(m_Friction);
    SetCollisionMassScale(m_CollisionMassScale);
    SetUseContinuousCollision(m_UseContinuousCollision);
    SetUseVirtualParticles(m_UseVirtualParticles);
    SetSolverFrequency(m_SolverFrequency);
    SetSleepThreshold(m_SleepThreshold);
}

// ---- frame, enabling and sleep

SkinnedMeshRenderer* Cloth::GetRenderer() const
{
    return QueryComponent<SkinnedMeshRenderer>();
}

Vector3f Cloth::GetRootPosition() const
{
    SkinnedMeshRenderer* renderer = GetRenderer();
    return renderer != nullptr ? renderer->GetActualRootBone().GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

void Cloth::LateUpdate()
{
    if (m_Cloth != nullptr)
    {
        Vector3f a;
        for (int axis = 0; axis < 3; ++axis)
        {
            // The low 23 bits times 1/2^23 give r from 0 up to but not including 1, so the factor
            // 1 - 2r lies above -1 and up to 1. With r = 0.25 and a random acceleration of 4, this
            // axis gains 2.
            const float r = static_cast<float>(gClothRand.Get() & 0x7fffff) * (1.0f / 8388608.0f);
            a[axis] = m_ExternalAcceleration[axis] + m_RandomAcceleration[axis] * (1.0f - 2.0f * r);
        }
        const Vector3f position = GetRootPosition();
        if (m_HasFixedParticles)
        {
            // Last minus current position gives a velocity against the root's motion, and
            // multiplying by its own length makes the drag grow with the square of the speed. A
            // root moving 0.1 in 0.02 seconds gives v = -5, and with a scale of 0.5 an
            // acceleration of -12.5.
            const TimeManager* time = GetTimeManagerPtr();
            const Vector3f v = (m_LastRootPosition - position) * (time != nullptr ? time->GetInvDeltaTime() : 0.0f);
            a += v * Magnitude(v) * m_WorldVelocityScale;
        }
        // Updated even when no drag was added, so the next difference covers one update only.
        m_LastRootPosition = position;
        m_Cloth->setExternalAcceleration(ToPx(a));
    }
    if (m_FadeWeight != m_FadeTarget)
    {
        // A fade time of 0 jumps straight to the target, which also avoids dividing by zero below.
        if (m_FadeTime == 0.0f)
            m_FadeWeight = m_FadeTarget;
        else
        {
            const TimeManager* time = GetTimeManagerPtr();
            // The weight moves linearly: 0.02 seconds of a 0.1 second fade is a step of 0.2, so
            // five updates complete it. The min and max stop it exactly on the target, which lets
            // the inequality test above end the fade.
            const float step = (time != nullptr ? time->GetDeltaTime() : 0.0f) / m_FadeTime;
            m_FadeWeight =
                m_FadeTarget > m_FadeWeight ? std::min(m_FadeTarget, m_FadeWeight + step) : std::max(m_FadeTarget, m_FadeWeight - step);
        }
        // A fade-out leaves the component enabled until the weight reaches 0; only then is it
        // really disabled.
        if (m_FadeWeight == 0.0f && m_FadeTarget == 0.0f)
            SetEnabled(false);
    }
    // A wake request made while the cloth is held asleep by suspension is dropped, not kept for
    // later. UpdateSleep wakes the cloth itself when the suspension ends.
    if (m_Cloth != nullptr && m_WakeRequested && !m_PutToSleep)
        m_Cloth->wakeUp();
    m_WakeRequested = false;
}

// Brings the kit cloth in line with m_SuspendCount. m_PutToSleep remembers that suspension caused
// the sleep, so a cloth that had already come to rest by itself is not woken when the count
// returns to 0.
void Cloth::UpdateSleep()
{
    if (m_Cloth == nullptr)
        return;
    if (m_SuspendCount > 0 && !m_Cloth->isSleeping())
    {
        m_PutToSleep = true;
        m_Cloth->putToSleep();
    }
    else if (m_SuspendCount == 0 && m_PutToSleep)
    {
        m_PutToSleep = false;
        m_Cloth->wakeUp();
    }
}

void Cloth::SetEnabled(bool enabled)
{
    // Beyond saving work, this keeps the count balanced: a repeated call would otherwise add or
    // remove a suspension twice.
    if (enabled == GetEnabled())
        return;
    Behaviour::SetEnabled(enabled);
    // Being disabled counts as one suspension. A cloth that is both disabled and suspended has a
    // count of 2 and stays asleep until both are undone.
    m_SuspendCount += enabled ? -1 : 1;
    UpdateSleep();
    SkinnedMeshRenderer* renderer = GetRenderer();
    if (enabled)
    {
        // Enabling starts at the skinned pose and blends the simulation in over 0.1 seconds. The
        // pending reset makes the next hand-over place the particles on the skin, so the cloth
        // does not resume from an old shape.
        m_FadeWeight = 0.0f;
        m_FadeTarget = 1.0f;
        m_FadeTime = 0.1f;
        m_ResetPending = true;
        if (renderer != nullptr && renderer->GetCloth() != this)
            renderer->SetCloth(this);
        // Without this, the distance the root travelled while disabled would appear as a huge
        // velocity in the next LateUpdate.
        m_LastRootPosition = GetRootPosition();
    }
    else if (renderer != nullptr && renderer->GetCloth() == this)
        renderer->SetCloth(nullptr);
}

// SetEnabled goes first because it writes its own fade values, which are then replaced by the
// target and time given here. Fading out only sets the target; LateUpdate does the disabling at
// the end.
void Cloth::SetEnabledFading(bool enabled, float time)
{
    if (enabled && !GetEnabled())
        SetEnabled(true);
    m_FadeTarget = enabled ? 1.0f : 0.0f;
    m_FadeTime = time;
}

// Calls nest, so each true needs a matching false. An extra false would take the count below what
// the enabled state put there.
void Cloth::SetSuspended(bool suspended)
{
    m_SuspendCount += suspended ? 1 : -1;
    UpdateSleep();
}

// For teleports. The kit pose is set directly rather than as a target, so the jump is not
// simulated as motion, and the remembered root position follows so that LateUpdate adds no drag
// for it.
void Cloth::ClearTransformMotion()
{
    SkinnedMeshRenderer* renderer = GetRenderer();
    if (renderer == nullptr)
        return;
    Transform& root = renderer->GetActualRootBone();
    if (m_Cloth != nullptr)
        m_Cloth->setGlobalPose(RootPose(root));
    m_LastRootPosition = root.GetPosition();
}

void Cloth::AddToManager()
{
    GetLateBehaviourManager().AddBehaviour(m_LateNode, -1);
}

void Cloth::RemoveFromManager()
{
    GetLateBehaviourManager().RemoveBehaviour(m_LateNode);
}

void Cloth::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // An existing cloth gets its reloaded settings from ApplyConfiguration and is only woken, not
    // rebuilt. An active object without a cloth builds one, and an inactive one gives its cloth
    // up.
    Behaviour::AwakeFromLoad(mode);
    ApplyConfiguration();
    if (GetGameObjectPtr() != nullptr && IsActive())
    {
        if (m_Cloth != nullptr)
            m_WakeRequested = true;
        else
            Create();
    }
    else
        ReleaseKitCloth();
    // The count starts afresh from the enabled flag alone. UpdateSleep comes after it so that a
    // cloth just created for a disabled component is put to sleep.
    m_SuspendCount = GetEnabled() ? 0 : 1;
    UpdateSleep();
}

void Cloth::ReleaseKitCloth()
{
    if (m_Cloth != nullptr)
    {
        // The fabric is fetched while the cloth still exists and released after it, because the
        // cloth uses it. Create keeps no other pointer to the fabric, so this is where it is
        // freed.
        physx::PxClothFabric* fabric = m_Cloth->getFabric();
        m_Cloth->release();
        if (fabric != nullptr)
            fabric->release();
        m_Cloth = nullptr;
    }
    m_ClothScene = nullptr;
    // The flag described the released cloth; a new one has not been put to sleep yet.
    m_PutToSleep = false;
    ForgetSkinnedBuffers();
}

void Cloth::Deactivate(DeactivateOperation operation)
{
    Behaviour::Deactivate(operation);
    MainThreadCleanup();
}

void Cloth::MainThreadCleanup()
{
    ReleaseKitCloth();
    // The component may have no game object at this point, so that is tested before the renderer
    // is looked up. The renderer is detached only if it still refers to this cloth, so another
    // cloth's registration survives.
    SkinnedMeshRenderer* renderer = GetGameObjectPtr() != nullptr ? GetRenderer() : nullptr;
    if (renderer != nullptr && renderer->GetCloth() == this)
        renderer->SetCloth(nullptr);
    m_NumParticles = 0;
    m_NumMeshVertices = 0;
}

// ---- building the kit cloth

void Cloth::UpdateNormals()
{
    m_Normals.resize_initialized(m_NumParticles, Vector3f(0.0f, 0.0f, 0.0f));
    // Clears the sums of the previous call, since the array is reused.
    std::fill(m_Normals.begin(), m_Normals.end(), Vector3f(0.0f, 0.0f, 0.0f));
    for (size_t t = 0; t + 2 < m_Indices.size(); t += 3)
    {
        const uint16_t a = m_Indices[t], b = m_Indices[t + 1], c = m_Indices[t + 2];
        // The cross product is left at full length, twice the triangle's area, so large triangles
        // weigh more in the vertex normal. Corners (0,0,0), (1,0,0) and (0,2,0) give a length of
        // 2.
        const Vector3f normal = Cross(m_Vertices[b] - m_Vertices[a], m_Vertices[c] - m_Vertices[a]);
        m_Normals[a] += normal;
        m_Normals[b] += normal;
        m_Normals[c] += normal;
    }
    for (Vector3f& normal : m_Normals)
    {
        // Particles whose triangle normals cancel out, or that no triangle uses, get a zero normal
        // instead of a division by almost nothing.
        const float length = Magnitude(normal);
        normal = length > 0.00001f ? normal / length : Vector3f(0.0f, 0.0f, 0.0f);
    }
}

// Rebuilds from nothing. Each early return leaves m_Cloth null, a state the other methods test
// for, so a failed build simply leaves the skinned mesh without simulation.
void Cloth::Create()
{
    ReleaseKitCloth();
    SkinnedMeshRenderer* renderer = GetRenderer();
    m_NumParticles = 0;
    m_NumMeshVertices = 0;
    if (renderer == nullptr || gPhysicsSDK == nullptr)
        return;
    // Registering makes the renderer skin and hand its buffers over at once:
    // those wait until the cloth is built.
    m_Creating = true;
    if (renderer->GetCloth() != this)
        renderer->SetCloth(this);
    m_Creating = false;
    Mesh* mesh = renderer->GetMesh();
    if (mesh == nullptr)
        return;
    Transform& root = renderer->GetActualRootBone();
    m_LastRootPosition = root.GetPosition();
    // Coefficients are stored per particle and mean nothing on another mesh, so a change of mesh
    // drops them. On the first build there is no cached mesh, and coefficients that came from
    // loading are kept.
    Object* cached = m_CachedMesh != 0 ? Object::IDToPointer(m_CachedMesh) : nullptr;
    if (cached != nullptr && cached != mesh)
        m_Coefficients.clear();
    m_CachedMesh = mesh->GetInstanceID();

    if (!ExtractDataFromMesh(*mesh, m_Vertices, m_Indices, m_VertexRemap))
        return;
    // Particles can be fewer than mesh vertices, because several vertices may map to the same
    // particle. The remap has one entry per mesh vertex; the triangle indices refer to particles.
    m_NumParticles = static_cast<unsigned int>(m_Vertices.size());
    m_NumMeshVertices = static_cast<unsigned int>(m_VertexRemap.size());
    // Removes triangles that use a particle twice. The last triangle moves into the gap and t
    // stays put, so the moved one is tested too: with nine indices and a bad second triangle,
    // indices 6 to 8 move to 3 to 5 and six remain. Triangle order is therefore not kept.
    for (size_t t = 0; t + 2 < m_Indices.size();)
    {
        const uint16_t a = m_Indices[t], b = m_Indices[t + 1], c = m_Indices[t + 2];
        if (a == b || b == c || a == c)
        {
            const size_t last = m_Indices.size() - 3;
            m_Indices[t] = m_Indices[last];
            m_Indices[t + 1] = m_Indices[last + 1];
            m_Indices[t + 2] = m_Indices[last + 2];
            m_Indices.resize_uninitialized(last);
            continue;
        }
        t += 3;
    }
    UpdateNormals();

    PhysicsManager* manager = GetPhysicsManagerPtr();
    physx::PxScene* scene = manager != nullptr ? manager->GetClothingScene() : nullptr;
    if (scene == nullptr)
        return;
    m_ClothScene = scene;
    // The cloth's points are in the root's rotated space, so world gravity is turned into that
    // space before the fabric is built from it.
    const Quaternionf rotation = NormalizeSafe(root.GetRotation());
    const Vector3f gravity = RotateVectorByQuat(Inverse(rotation), FromPx(scene->getGravity()));

    // Existing coefficients stay and new ones constrain nothing: with 10 stored and 14 particles,
    // the last 4 are unconstrained. Surplus entries are cut off.
    const size_t previous = m_Coefficients.size();
    m_Coefficients.resize_uninitialized(m_NumParticles);
    for (size_t i = previous; i < m_Coefficients.size(); ++i)
        m_Coefficients[i] = ClothConstrainCoefficients{kUnconstrained, kUnconstrained};
    m_HasFixedParticles = false;

    // Scale goes into the vertices because the kit pose cannot hold it. Particle positions are
    // thus in world-sized units, rotated and placed by the root.
    const Matrix3x3f scale = root.GetWorldScale();
    for (Vector3f& vertex : m_Vertices)
        vertex = scale.MultiplyVector3(vertex);

    dynamic_array<physx::PxClothParticle> particles(kMemTempAlloc);
    particles.resize_uninitialized(m_NumParticles);
    bool anyFree = false;
    for (unsigned int i = 0; i < m_NumParticles; ++i)
    {
        // A maximum distance of 0 pins the particle to the skin: its inverse mass becomes 0, which
        // the solver cannot move. A single such particle is enough to enable tethers and root
        // drag.
        const bool free = m_Coefficients[i].maxDistance > 0.0f;
        particles[i] = physx::PxClothParticle(ToPx(m_Vertices[i]), free ? 1.0f : 0.0f);
        anyFree |= free;
        m_HasFixedParticles |= !free;
    }
    // A cloth with nothing to move is not built. This also stops an empty particle list, for which
    // the address of the first particle taken below would not exist.
    if (!anyFree)
        return;

    physx::PxClothMeshDesc desc;
    desc.points.count = m_NumParticles;
    // Positions and inverse weights are read from the same particle array, hence the equal
    // strides.
    desc.points.stride = sizeof(physx::PxClothParticle);
    desc.points.data = particles.data();
    desc.invMasses.stride = sizeof(physx::PxClothParticle);
    desc.invMasses.data = &particles[0].invWeight;
    desc.triangles.count = static_cast<uint32_t>(m_Indices.size() / 3);
    desc.triangles.stride = sizeof(uint16_t) * 3;
    desc.triangles.data = m_Indices.data();
    desc.flags = physx::PxMeshFlag::e16_BIT_INDICES;
    physx::PxClothFabric* fabric = physx::PxClothFabricCreate(*gPhysicsSDK, desc, ToPx(gravity), true);
    if (fabric == nullptr)
        return;
    m_Cloth = gPhysicsSDK->createCloth(physx::PxTransform(), *fabric, particles.data(), 0);
    if (m_Cloth == nullptr)
    {
        // With no cloth to reach it through, ReleaseKitCloth could not find this fabric later, so
        // it is freed here.
        fabric->release();
        return;
    }
    SetupColliders();
    m_Cloth->userData = this;
    scene->addActor(*m_Cloth);

    ForgetSkinnedBuffers();
    // The factor 1 leaves the bounds uninflated.
    const physx::PxBounds3 bounds = m_Cloth->getWorldBounds(1.0f);
    m_WorldBounds = AABB(FromPx(bounds.getCenter()), FromPx(bounds.getExtents()));
    // Comes last because the setters only reach a live cloth, and the tether setter needs the
    // fixed-particle result from above.
    ApplyConfiguration();
}

// ---- colliders

void Cloth::SetupColliders()
{
    if (m_Cloth == nullptr)
        return;
    // The sphere array starts with the distinct sphere colliders, followed by two end spheres for
    // each live capsule collider. m_Capsules holds pairs of indices into that array, so
    // UpdateColliders must fill it in the same order.
    m_SphereColliderList.clear();
    m_Capsules.clear();
    // Returns the sphere's existing place or appends it, so a sphere shared by several pairs is
    // sent once and can join them in a chain.
    const auto indexOf = [this](SphereCollider* collider) -> uint32_t
    {
        for (size_t i = 0; i < m_SphereColliderList.size(); ++i)
        {
            if (Live(m_SphereColliderList[i]) == collider)
                return static_cast<uint32_t>(i);
        }
        m_SphereColliderList.push_back(PPtr<SphereCollider>(collider));
        return static_cast<uint32_t>(m_SphereColliderList.size() - 1);
    };
    for (const SphereColliderPair& pair : m_SphereColliders)
    {
        SphereCollider* first = Live(pair.first);
        SphereCollider* second = Live(pair.second);
        // The 0 for a missing sphere is only a filler: the indices are used only when both spheres
        // are alive.
        const uint32_t a = first != nullptr ? indexOf(first) : 0;
        const uint32_t b = second != nullptr ? indexOf(second) : 0;
        // A pair with one live sphere, or the same sphere twice, collides as a plain sphere with
        // no connecting capsule.
        if (first != nullptr && second != nullptr && first != second)
        {
            m_Capsules.push_back(a);
            m_Capsules.push_back(b);
        }
    }
    const uint32_t k = static_cast<uint32_t>(m_SphereColliderList.size());
    uint32_t n = 0;
    for (const PPtr<CapsuleCollider>& capsule : m_CapsuleColliders)
    {
        if (Live(capsule) == nullptr)
            continue;
        // With 3 spheres, the second live capsule (n = 1) takes indices 5 and 6.
        m_Capsules.push_back(k + 2 * n);
        m_Capsules.push_back(k + 2 * n + 1);
        ++n;
    }
    // Must be stored before UpdateColliders, which compares these counts with what it finds and
    // calls back here on a difference. Storing them afterwards would make the two methods call
    // each other without end.
    m_RecordedSphereColliders = k;
    m_RecordedCapsuleColliders = n;
    UpdateColliders();
    // The cast relies on Vector4f having the kit sphere's layout: centre in x, y, z and radius in
    // w. Capsules are added after the spheres because they refer to them by index.
    m_Cloth->setCollisionSpheres(reinterpret_cast<const physx::PxClothCollisionSphere*>(m_CollisionSpheres.data()),
                                 static_cast<uint32_t>(m_CollisionSpheres.size()));
    for (size_t i = 0; i + 1 < m_Capsules.size(); i += 2)
        m_Cloth->addCollisionCapsule(m_Capsules[i], m_Capsules[i + 1]);
}

void Cloth::UpdateColliders()
{
    // Fills only the member array; the callers send it to the kit.
    m_CollisionSpheres.clear();
    SkinnedMeshRenderer* renderer = GetRenderer();
    if (renderer == nullptr)
        return;
    // The matrix leaves scale out because particle positions already contain it. Scaling the
    // collider centres here would put them in different units.
    const Matrix4x4f toCloth = renderer->GetActualRootBone().GetWorldToLocalMatrixNoScale();
    size_t liveSpheres = 0;
    for (const PPtr<SphereCollider>& pointer : m_SphereColliderList)
    {
        SphereCollider* sphere = Live(pointer);
        if (sphere == nullptr)
            continue;
        const Vector3f centre = toCloth.MultiplyPoint3(sphere->GetGlobalCenter());
        m_CollisionSpheres.push_back(Vector4f(centre.x, centre.y, centre.z, sphere->GetScaledRadius(Vector3f(1.0f, 1.0f, 1.0f))));
        ++liveSpheres;
    }
    size_t liveCapsules = 0;
    for (const PPtr<CapsuleCollider>& pointer : m_CapsuleColliders)
    {
        CapsuleCollider* capsule = Live(pointer);
        if (capsule == nullptr)
            continue;
        const Vector2f extents = capsule->GetGlobalExtents(Vector3f(1.0f, 1.0f, 1.0f));
        const Matrix4x4f transform = capsule->CalculateTransform();
        const float r = extents.x, h = extents.y;
        // The capsule's axis is its local X, with the end spheres half the cylinder height either
        // side of the centre: a height of 2 puts them at 1 and -1. The positive end comes first,
        // matching the index pairs.
        for (float end : {h * 0.5f, -h * 0.5f})
        {
            const Vector3f centre = toCloth.MultiplyPoint3(transform.MultiplyPoint3(Vector3f(end, 0.0f, 0.0f)));
            m_CollisionSpheres.push_back(Vector4f(centre.x, centre.y, centre.z, r));
        }
        ++liveCapsules;
    }
    // A collider that died since the capsules were recorded shifts the
    // sphere positions after it: record them again.
    if (m_Cloth != nullptr && (liveSpheres != m_RecordedSphereColliders || liveCapsules != m_RecordedCapsuleColliders))
        SetupColliders();
}

// ---- skinning hand-over

void Cloth::ForgetSkinnedBuffers()
{
    // The buffers belong to the renderer, so they are forgotten, not freed. With the vertex
    // pointer null, ReadBackSkinnedBuffers does nothing.
    m_SkinnedVertices = nullptr;
    m_SkinnedNormals = nullptr;
    m_SkinnedStride = 0;
}

void Cloth::SetUpSkinnedBuffers(void* vertices, void* normals, void*, size_t stride)
{
    // Create registers with the renderer, which can call back into this method before the new
    // cloth exists; the flag stops that nested call.
    if (m_Creating || vertices == nullptr)
        return;
    SkinnedMeshRenderer* renderer = GetRenderer();
    if (renderer == nullptr)
        return;
    Mesh* mesh = renderer->GetMesh();
    // A changed mesh or vertex count makes the remap useless, so the cloth is rebuilt. The test
    // after it is still needed, because Create may fail or still not match the vertex count.
    if (mesh == nullptr || mesh->GetInstanceID() != m_CachedMesh || mesh->GetVertexCount() != m_NumMeshVertices)
        Create();
    if (m_Cloth == nullptr || mesh == nullptr || mesh->GetVertexCount() != m_NumMeshVertices)
        return;
    uint8_t* skinned = static_cast<uint8_t*>(vertices);
    uint8_t* skinnedNormals = static_cast<uint8_t*>(normals);
    Transform& root = renderer->GetActualRootBone();
    const physx::PxTransform pose = RootPose(root);
    // As a target, the new pose counts as motion over the coming step, so the cloth feels the
    // root's movement.
    m_Cloth->setTargetPose(pose);

    // Puts the particles exactly on the skin after enabling, and on every pass while the world is
    // not playing.
    if (m_ResetPending || !IsWorldPlaying())
    {
        m_ResetPending = false;
        dynamic_array<physx::PxClothParticle> particles(kMemTempAlloc);
        particles.resize_uninitialized(m_NumParticles);
        physx::PxClothParticleData* data = m_Cloth->lockParticleData(physx::PxDataAccessFlag::eREADABLE);
        if (data != nullptr)
        {
            // The current particles are copied first to keep their inverse weights; only positions
            // are replaced. The lock is given back before setParticles writes to the cloth.
            std::memcpy(particles.data(), data->particles, sizeof(physx::PxClothParticle) * m_NumParticles);
            data->unlock();
            for (unsigned int i = 0; i < m_NumMeshVertices; ++i)
                particles[m_VertexRemap[i]].pos = ToPx(SkinnedAt(skinned, stride, i));
            // Passing the same array as current and previous positions leaves the particles
            // without velocity. Setting the pose directly and clearing the interpolation likewise
            // removes motion left from the old pose.
            m_Cloth->setParticles(particles.data(), particles.data());
            m_Cloth->setGlobalPose(pose);
            m_Cloth->clearInterpolation();
        }
    }

    // Coefficients are in mesh units and particles in world units, so distances are multiplied by
    // the mean scale: axes of 2, 2 and 5 give 3, and a distance of 0.1 becomes 0.3.
    const Vector3f lossy = root.GetWorldScaleLossy();
    const float s = (lossy.x + lossy.y + lossy.z) / 3.0f;
    {
        dynamic_array<physx::PxClothParticleMotionConstraint> motion(kMemTempAlloc);
        motion.resize_initialized(m_NumParticles, physx::PxClothParticleMotionConstraint());
        bool anyFinite = false;
        for (unsigned int i = 0; i < m_NumMeshVertices; ++i)
        {
            const uint16_t p = m_VertexRemap[i];
            const float maxDistance = m_Coefficients[p].maxDistance;
            motion[p].pos = ToPx(SkinnedAt(skinned, stride, i));
            // The unconstrained value is passed on as it is, since multiplying the largest float
            // by a scale above 1 would overflow to infinity.
            motion[p].radius = maxDistance == kUnconstrained ? kUnconstrained : maxDistance * s;
            anyFinite |= maxDistance != kUnconstrained;
        }
        // Without a finite distance the constraints can go, which saves solver work. During a fade
        // they are sent anyway, because ReadBackSkinnedBuffers takes the skinned positions to
        // blend with from them.
        m_Cloth->setMotionConstraints(anyFinite || m_FadeWeight != 1.0f ? motion.data() : nullptr);
    }

    bool anySeparation = false;
    if (skinnedNormals != nullptr)
    {
        const float u = Magnitude(mesh->GetLocalAABB().GetExtent());
        dynamic_array<physx::PxClothParticleSeparationConstraint> separation(kMemTempAlloc);
        separation.resize_initialized(m_NumParticles, physx::PxClothParticleSeparationConstraint());
        for (unsigned int i = 0; i < m_NumMeshVertices; ++i)
        {
            const uint16_t p = m_VertexRemap[i];
            const ClothConstrainCoefficients& c = m_Coefficients[p];
            // The box extent caps the sphere size; for an unconstrained particle, doubling the
            // distance overflows to infinity and the cap is taken. At scale 1, a maximum distance
            // of 0.1 and a collision distance of 0.05 give d = 0.2 and f = 0.25, so the sphere's
            // surface lies 0.05 behind the skin.
            const float d = std::min(u, 2.0f * c.maxDistance);
            const float f = c.collisionSphereDistance + d;
            // In float the unconstrained value plus D rounds back to itself:
            // only a distance below it counts as finite.
            const bool finite = c.collisionSphereDistance < kUnconstrained;
            const Vector3f normal = SkinnedAt(skinnedNormals, stride, i);
            separation[p].pos = ToPx(SkinnedAt(skinned, stride, i) - normal * f);
            separation[p].radius = finite ? d * s : d;
            anySeparation |= finite;
        }
        if (anySeparation)
            m_Cloth->setSeparationConstraints(separation.data());
    }
    // Null removes constraints left from an earlier pass, whether normals are missing or no
    // distance is finite.
    if (!anySeparation)
        m_Cloth->setSeparationConstraints(nullptr);

    // Kept for ReadBackSkinnedBuffers, so the renderer's buffers must stay valid until that has
    // run.
    m_SkinnedVertices = skinned;
    m_SkinnedNormals = skinnedNormals;
    m_SkinnedStride = stride;
    // May rebuild m_Capsules if a collider has died, so it has to run before the loop below reads
    // them.
    UpdateColliders();
    if (!m_CollisionSpheres.empty())
        m_Cloth->setCollisionSpheres(reinterpret_cast<const physx::PxClothCollisionSphere*>(m_CollisionSpheres.data()),
                                     static_cast<uint32_t>(m_CollisionSpheres.size()));
    // New spheres drop the kit's capsules: they go back on.
    for (size_t i = 0; !m_CollisionSpheres.empty() && i + 1 < m_Capsules.size(); i += 2)
        m_Cloth->addCollisionCapsule(m_Capsules[i], m_Capsules[i + 1]);
}

void Cloth::ReadBackSkinnedBuffers()
{
    // Does nothing unless SetUpSkinnedBuffers has accepted buffers for the present cloth.
    if (m_SkinnedVertices == nullptr || m_Cloth == nullptr)
        return;
    physx::PxClothParticleData* data = m_Cloth->lockParticleData(physx::PxDataAccessFlag::eREADABLE);
    if (data == nullptr)
        return;
    const float w = m_FadeWeight;
    dynamic_array<physx::PxClothParticleMotionConstraint> motion(kMemTempAlloc);
    // Blending needs the skinned positions, which are held as the centres of the motion
    // constraints. With none set, the simulated positions are used unblended.
    const bool blend = w != 1.0f && m_Cloth->getNbMotionConstraints() != 0;
    if (blend)
    {
        motion.resize_uninitialized(m_NumParticles);
        m_Cloth->getMotionConstraints(motion.data());
    }
    for (unsigned int i = 0; i < m_NumMeshVertices; ++i)
    {
        const uint16_t p = m_VertexRemap[i];
        // A weight of 1 is pure simulation and 0 pure skinning: at 0.25, a simulated 4 and a
        // skinned 0 give 1. Mesh vertices that share a particle all receive its position, which
        // keeps seams closed.
        Vector3f position = FromPx(data->particles[p].pos);
        if (blend)
            position = position * w + FromPx(motion[p].pos) * (1.0f - w);
        // UpdateNormals reads m_Vertices, so the blended position is stored there as well as in
        // the renderer's buffer.
        m_Vertices[p] = position;
        SkinnedAt(m_SkinnedVertices, m_SkinnedStride, i) = position;
    }
    if (m_SkinnedNormals != nullptr)
    {
        // Normals are computed from the final blended shape, after the loop above has written all
        // positions. Vertices that share a particle get the same normal.
        UpdateNormals();
        for (unsigned int i = 0; i < m_NumMeshVertices; ++i)
            SkinnedAt(m_SkinnedNormals, m_SkinnedStride, i) = m_Normals[m_VertexRemap[i]];
    }
    // The particle data is only valid while locked, so this follows the last use of data; the null
    // return above needs no unlock.
    data->unlock();
    const physx::PxBounds3 bounds = m_Cloth->getWorldBounds(1.0f);
    m_WorldBounds = AABB(FromPx(bounds.getCenter()), FromPx(bounds.getExtents()));
}
} // namespace Orvik

void RegisterClass_Cloth()
{
    RegisterInitializeClassCallback(183, Orvik::Cloth::RegisterClass, nullptr, nullptr, nullptr);
}
